#include "base/Sauvegardes.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/OuvertureBase.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "runtime/Arbres.h"
#include "runtime/Dialogues.h"
#include "runtime/Unites.h"
#include "runtime/VxDirectory.h"
#include "runtime/VxPath.h"

TypeParametresSauvegarde ParametresSauvegarde;
TypeParametresArchivage ParametresArchivage;

namespace {

// Two instants closer than this are the same.
constexpr TypeDateHeure UneMilliseconde = 1.0 / 86400000.0;
constexpr TypeDateHeure HuitHeures = 8.0 / 24.0;

}  // namespace

TypeDateHeure MaintenantBoucle() {
  const plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  return Boucle ? Boucle->DateHeure() : plateforme::DateHeureLocale();
}

void DossiersSauvegardeParDefaut(const std::string& NomBase, TypeParametresSauvegarde& Sauvegarde,
                                 TypeParametresArchivage& Archivage, TypeDateHeure Maintenant) {
  const size_t Separateur = NomBase.find_last_of("/\\");
  const std::string Dossier = Separateur == std::string::npos ? std::string() : NomBase.substr(0, Separateur + 1);
  const std::string Nom = ChangerExtension(NomBase.substr(Dossier.size()), "");
  Sauvegarde.Active = true;
  Sauvegarde.FrequenceHeures = 4;
  Sauvegarde.Repertoire = Dossier + TraduireCle("EcrArchivageEtSauvegardeRepSauvegarde") + Nom;
  Sauvegarde.ProchaineSauvegarde = Maintenant + 4.0 / 24.0;
  Archivage.Active = true;
  Archivage.Heure = HuitHeures;
  Archivage.NombreArchives = 15;
  Archivage.Repertoire = Dossier + TraduireCle("EcrArchivageEtSauvegardeRepArchive") + Nom;
  const TypeDateHeure Aujourdhui8h = std::trunc(Maintenant) + HuitHeures;
  Archivage.ProchainArchivage = Aujourdhui8h - Maintenant > UneMilliseconde ? Aujourdhui8h : Aujourdhui8h + 1;
}

void DossiersSauvegardeParDefaut() {
  DossiersSauvegardeParDefaut(NomBaseCourante, ParametresSauvegarde, ParametresArchivage, MaintenantBoucle());
}

namespace {

void Signaler(const std::string& Texte) {
  AfficherMessageTemporise(Texte, "", DelaiMessagesSauvegardeMs, TypeGenreMessage::GM_Erreur, BoutonOk);
}

// A number of 1 to MaxChiffres digits at the start of Texte, taken off it; -1 without one.
int LireNombre(std::string_view& Texte, size_t MaxChiffres) {
  size_t n = 0;
  int Valeur = 0;
  while (n < Texte.size() && n < MaxChiffres && Texte[n] >= '0' && Texte[n] <= '9')
    Valeur = Valeur * 10 + (Texte[n++] - '0');
  if (n == 0) return -1;
  Texte.remove_prefix(n);
  return Valeur;
}

// The day a folder named "m-d-yyyy" stands for; False for any other name.
bool DateDossierArchive(std::string_view Nom, TypeDateHeure& Date) {
  const int Mois = LireNombre(Nom, 2);
  if (Mois < 0 || Nom.empty() || Nom.front() != '-') return false;
  Nom.remove_prefix(1);
  const int Jour = LireNombre(Nom, 2);
  if (Jour < 0 || Nom.empty() || Nom.front() != '-') return false;
  Nom.remove_prefix(1);
  if (Nom.size() != 4) return false;
  const int Annee = LireNombre(Nom, 4);
  return Annee >= 0 && Nom.empty() && EssayerEncoderDate(Annee, Mois, Jour, Date);
}

std::string NomDossierArchive(TypeDateHeure Jour) {
  int Annee = 0, Mois = 0, Quantieme = 0;
  DecoderDate(Jour, Annee, Mois, Quantieme);
  return std::to_string(Mois) + "-" + std::to_string(Quantieme) + "-" + std::to_string(Annee);
}

// The base's file name with Suffixe in place of its extension.
std::string NomCopie(const char* Suffixe) {
  return ChangerExtension(TPath::ExtraireNomFichier(NomBaseCourante), "") + Suffixe;
}

// An archive of a day is written whole into "<date>.en-cours" beside its dated folder, its files
// flushed, then put in that folder's place by one rename (an exchange with the day's former
// archive, which then goes): the dated folder holds the former archive or the new one, whole,
// never files of both. Neither name below is a date, so no count of the archives takes it for one.
constexpr char SuffixeArchiveEnCours[] = ".en-cours";
// Where the day's former archive waits while the new one is renamed in, on a file system that
// cannot exchange two folders: put back at its place when a stop came before the new one was.
constexpr char SuffixeArchiveRemplacee[] = ".remplacee";

// Removes the folder (or the link or file) Nom of the archive folder Racine; False, told, on failure.
bool SupprimerEntreeArchive(plateforme::TDossierOuvert& Ouvert, const std::string& Racine,
                            const plateforme::TypeEntreeDossier& Entree) {
  if (!Entree.Dossier || S_ISLNK(Entree.Mode)) return Ouvert.SupprimerFichier(Entree.Nom);
  if (TErreur* Erreur = TDirectory::Supprimer(TPath::Combiner(Racine, Entree.Nom), true)) {
    TracerTables(Erreur->Message());
    return false;
  }
  return true;
}

// What an archive cut short left in the archive folder Racine, said in the trace: a folder
// "<date>.en-cours" (an archive being written, or the day's former archive it replaced) is removed;
// a folder "<date>.remplacee" is put back as "<date>" when that is missing (the new archive never
// took its place), else removed. A link is never followed.
void NettoyerArchivesInterrompues(const std::string& Racine) {
  plateforme::TDossierOuvert Ouvert;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Ouvert.Ouvrir(Racine) || !Ouvert.Lister(Entrees)) return;
  bool Change = false;
  for (const auto& Entree : Entrees) {
    const std::string_view Nom = Entree.Nom;
    const size_t Point = Nom.find('.');
    TypeDateHeure Date = 0;
    if (Point == std::string_view::npos || !DateDossierArchive(Nom.substr(0, Point), Date)) continue;
    const std::string_view Suffixe = Nom.substr(Point);
    const std::string Chemin = TPath::Combiner(Racine, Entree.Nom);
    const std::string Jour = TPath::Combiner(Racine, std::string(Nom.substr(0, Point)));
    struct stat Etat {};
    if (Suffixe == SuffixeArchiveRemplacee && ::lstat(Jour.c_str(), &Etat) != 0 && errno == ENOENT) {
      if (::rename(Chemin.c_str(), Jour.c_str()) == 0) {
        TracerTables("Archive " + Jour + " remise en place : l'archivage qui la rempla\xE7" "ait a \xE9t\xE9 interrompu.");
        Change = true;
      }
      continue;
    }
    if (Suffixe != SuffixeArchiveEnCours && Suffixe != SuffixeArchiveRemplacee) continue;
    if (SupprimerEntreeArchive(Ouvert, Racine, Entree)) {
      TracerTables("Archivage interrompu : " + Chemin + " supprim\xE9.");
      Change = true;
    } else {
      TracerTables("Archivage interrompu : " + Chemin + " non supprim\xE9.");
    }
  }
  if (Change) plateforme::SynchroniserDossierDe(TPath::Combiner(Racine, SuffixeArchiveEnCours));
}

// Puts the archive written in the folder EnCours in the place of the dated folder Dossier, then
// makes the change reach the disk: a rename when the day has no archive yet, else an exchange of
// the two folders, the former archive then removed from EnCours. False, with Motif, when it cannot
// be made: Dossier is then as it was.
bool MettreArchiveEnPlace(const std::string& EnCours, const std::string& Dossier, std::string& Motif) {
  struct stat Etat {};
  const bool Existe = ::lstat(Dossier.c_str(), &Etat) == 0;
  int Fait = Existe ? ::renameat2(AT_FDCWD, EnCours.c_str(), AT_FDCWD, Dossier.c_str(), RENAME_EXCHANGE)
                    : ::rename(EnCours.c_str(), Dossier.c_str());
  std::string Ancienne = EnCours;
  if (Fait != 0 && Existe && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
    // No exchange here: the former archive steps aside first, put back by the next archive if a
    // stop comes before the new one is in.
    Ancienne = Dossier + SuffixeArchiveRemplacee;
    Fait = ::rename(Dossier.c_str(), Ancienne.c_str());
    if (Fait == 0) {
      Fait = ::rename(EnCours.c_str(), Dossier.c_str());
      if (Fait != 0) {
        const int Erreur = errno;
        ::rename(Ancienne.c_str(), Dossier.c_str());
        errno = Erreur;
      }
    }
  }
  if (Fait != 0) {
    Motif = plateforme::TexteErreurSysteme(errno);
    return false;
  }
  if (!plateforme::SynchroniserDossierDe(Dossier)) {
    Motif = "dossier non synchronis\xE9";
    return false;
  }
  if (Existe) {
    if (TErreur* Erreur = TDirectory::Supprimer(Ancienne, true)) TracerTables(Erreur->Message());
    plateforme::SynchroniserDossierDe(Ancienne);
  }
  return true;
}

}  // namespace

bool SupprimerAnciennesArchives() {
  const std::string& Racine = ParametresArchivage.Repertoire;
  struct TypeArchive {
    TypeDateHeure Date;
    std::string Nom;
    bool Lien;
  };
  std::vector<TypeArchive> Archives;
  plateforme::TDossierOuvert Dossier;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Dossier.Ouvrir(Racine) || !Dossier.Lister(Entrees)) {
    TracerTables("Dossier d'archivage " + Racine + " illisible.");
    Signaler(TraduireCle("SupArchivageEtSauvegardePbSurvenuLorsDestruction"));
    return false;
  }
  for (const auto& Entree : Entrees) {
    const bool Lien = S_ISLNK(Entree.Mode);
    TypeDateHeure Date = 0;
    if ((Entree.Dossier || Lien) && DateDossierArchive(Entree.Nom, Date))
      Archives.push_back({Date, Entree.Nom, Lien});
  }
  // The system lists in no order: the oldest first, equal days in name order, for the same answer
  // on every disk.
  std::sort(Archives.begin(), Archives.end(), [](const TypeArchive& A, const TypeArchive& B) {
    return A.Date != B.Date ? A.Date < B.Date : A.Nom < B.Nom;
  });
  const size_t Garder = static_cast<size_t>(std::max<int32_t>(ParametresArchivage.NombreArchives, 1));
  bool Echec = false;
  for (size_t i = 0; i + Garder < Archives.size(); ++i) {
    const TypeArchive& A = Archives[i];
    bool Supprime = false;
    if (A.Lien) {
      Supprime = Dossier.SupprimerFichier(A.Nom);
    } else {
      TErreur* Erreur = TDirectory::Supprimer(TPath::Combiner(Racine, A.Nom), true);
      Supprime = Erreur == nullptr;
      if (Erreur) TracerTables(Erreur->Message());
    }
    if (!Supprime) {
      TracerTables("Archive " + TPath::Combiner(Racine, A.Nom) +
                   " non supprim\xE9"
                   "e.");
      Echec = true;
    }
  }
  if (Echec) Signaler(TraduireCle("SupArchivageEtSauvegardePbSurvenuLorsDestruction"));
  return !Echec;
}

bool SauvegarderOuArchiverBase(bool Sauvegarde) {
  if (NomBaseCourante.empty()) return false;
  const std::string Cle = Sauvegarde ? "SupArchivageEtSauvegardeRepertoireDeSauvegarde"
                                     : "SupArchivageEtSauvegardeRepertoireDArchivage";
  const std::string& Repertoire =
      Sauvegarde ? ParametresSauvegarde.Repertoire : ParametresArchivage.Repertoire;
  if (Repertoire.empty()) {
    Signaler(TraduireCle(Cle) + " " + TraduireCle("SupArchivageEtSauvegardeNEstPasRenseigne"));
    return false;
  }
  std::string Dossier = Repertoire;
  if (!plateforme::CreerDossiers(Dossier)) {
    Signaler(TraduireCle(Cle) + " " + Dossier + " " + TraduireCle("SupArchivageEtSauvegardeNAPuEtreCree"));
    return false;
  }
  // An archive is written whole into a folder of its own beside its dated folder, then put in that
  // folder's place at once: the dated folder holds one archive whole, never part of two.
  std::string EnCours;
  if (!Sauvegarde) {
    NettoyerArchivesInterrompues(Repertoire);
    Dossier = TPath::Combiner(Repertoire, NomDossierArchive(MaintenantBoucle()));
    EnCours = Dossier + SuffixeArchiveEnCours;
    if (!plateforme::CreerDossiers(EnCours)) {
      Signaler(TraduireCle(Cle) + " " + EnCours + " " + TraduireCle("SupArchivageEtSauvegardeNAPuEtreCree"));
      return false;
    }
  }
  const std::string Cible = TPath::Combiner(Dossier, NomCopie(Sauvegarde ? "_SAUV.SMP" : "_ARCH.SMP"));
  const std::string Genre = Sauvegarde ? "Sauvegarde" : "Archivage";
  TracerTables(Genre + " de la base vers " + Cible + ".");
  // The outcome traced too: an operator (and the power-loss trials) can tell a copy made whole,
  // its files flushed, from one cut short.
  bool Faite = CopierBase(Sauvegarde ? Cible : TPath::Combiner(EnCours, TPath::ExtraireNomFichier(Cible)), false,
                          TraduireCle("SupArchivageEtSauvegardeTitreMssg"),
                          TraduireCle("SupArchivageEtSauvegardeArchivaheImpossiblePlusPlace"),
                          DelaiMessagesSauvegardeMs);
  if (!Sauvegarde) {
    std::string Motif;
    if (Faite && !MettreArchiveEnPlace(EnCours, Dossier, Motif)) {
      TracerTables("Archive " + Dossier + " non mise en place : " + Motif + ".");
      Signaler(TraduireCle("SupEnregistrementBaseImpossible") + " " + Cible);
      Faite = false;
    }
    if (!Faite) NettoyerArchivesInterrompues(Repertoire);
    // The day's archive counts among those kept.
    if (Faite) SupprimerAnciennesArchives();
  }
  TracerTables(Genre + " de la base vers " + Cible + (Faite ? " : faite." : " : \xE9" "chou\xE9" "e."));
  return Faite;
}

void InitialiserUniteSauvegardes() {
  TracerModule("Initialisation du module Sauvegardes.");
  ParametresSauvegarde = {};
  ParametresArchivage = {};
}

void FinaliserUniteSauvegardes() { TracerModule("Finalisation du module Sauvegardes."); }

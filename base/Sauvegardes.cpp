#include "base/Sauvegardes.h"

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
  if (!Sauvegarde) {
    Dossier = TPath::Combiner(Repertoire, NomDossierArchive(MaintenantBoucle()));
    if (!plateforme::CreerDossiers(Dossier)) {
      Signaler(TraduireCle(Cle) + " " + Dossier + " " + TraduireCle("SupArchivageEtSauvegardeNAPuEtreCree"));
      return false;
    }
    SupprimerAnciennesArchives();
  }
  const std::string Cible = TPath::Combiner(Dossier, NomCopie(Sauvegarde ? "_SAUV.SMP" : "_ARCH.SMP"));
  const std::string Genre = Sauvegarde ? "Sauvegarde" : "Archivage";
  TracerTables(Genre + " de la base vers " + Cible + ".");
  // The outcome traced too: an operator (and the power-loss trials) can tell a copy made whole,
  // its files flushed, from one cut short.
  const bool Faite = CopierBase(Cible, false, TraduireCle("SupArchivageEtSauvegardeTitreMssg"),
                                TraduireCle("SupArchivageEtSauvegardeArchivaheImpossiblePlusPlace"),
                                DelaiMessagesSauvegardeMs);
  TracerTables(Genre + " de la base vers " + Cible + (Faite ? " : faite." : " : \xE9" "chou\xE9" "e."));
  return Faite;
}

void InitialiserUniteSauvegardes() {
  TracerModule("Initialisation du module Sauvegardes.");
  ParametresSauvegarde = {};
  ParametresArchivage = {};
}

void FinaliserUniteSauvegardes() { TracerModule("Finalisation du module Sauvegardes."); }

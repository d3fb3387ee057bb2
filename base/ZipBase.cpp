#include "base/ZipBase.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/ConversionInterrompue.h"
#include "base/OuvertureBase.h"
#include "base/TablesBase.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/ArchiveZip.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Registre.h"
#include "runtime/Unites.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"

std::string FichierACompacter;
std::string ArchiveZipACreer;
std::string ArchiveZipARecuperer;
std::string NomBaseRecuperee;
std::string BaseAOuvrir;
std::function<void()> SurProgressionZip;

namespace {

constexpr char NomReglageTailleMaxMo[] = "Taille Max Restauration Mo";

void Avancer() {
  if (SurProgressionZip) SurProgressionZip();
}

int32_t Demander(const std::string& Texte, int32_t Defaut, const std::string& SansPersonne) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.TexteSansPersonne = SansPersonne;
  Demande.Genre = TypeGenreMessage::GM_Confirmation;
  Demande.Boutons = BoutonOui | BoutonNon;
  Demande.ReponseParDefaut = Defaut;
  return AfficherMessage(Demande);
}

std::string Majuscules(std::string Texte) {
  for (char& c : Texte)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Texte;
}

// The last component of a member's name (either separator), or empty when it is no file name this
// folder may take.
std::string NomMembreSur(const std::string& Stocke) {
  const size_t Separateur = Stocke.find_last_of("/\\");
  std::string Nom = Separateur == std::string::npos ? Stocke : Stocke.substr(Separateur + 1);
  if (Nom.empty() || Nom == "." || Nom == "..") return {};
  for (const unsigned char c : Nom)
    if (c < 0x20 || c == 0x7F) return {};
  return Nom;
}

// Whether a member's name (its last component) ends with the extension of one of a base's files: its
// header (".NPR" in old archives), a table file or the printing settings. Nothing else an archive
// holds is restored: it would land in the target's folder under a name the archive chose, or
// replace a file there named after the new base.
bool FichierDeBase(const std::string& Nom) {
  const size_t Point = Nom.find_last_of('.');
  if (Point == std::string::npos) return false;
  const std::string Extension = Majuscules(Nom.substr(Point));
  if (Extension == ".NPR" || Extension == ExtensionParametresImpression) return true;
  for (const char* E : ListeExtensionsEntete)
    if (Extension == E) return true;
  for (const char* E : ListeExtensionsTables)
    if (Extension == E) return true;
  return false;
}

std::string Dossier(const std::string& Chemin) {
  const size_t Separateur = Chemin.find_last_of('/');
  return Separateur == std::string::npos ? std::string(".") : Chemin.substr(0, Separateur == 0 ? 1 : Separateur);
}

std::string NomSansDossier(const std::string& Chemin) {
  const size_t Separateur = Chemin.find_last_of('/');
  return Separateur == std::string::npos ? Chemin : Chemin.substr(Separateur + 1);
}

// A temporary folder beside Cible, emptied and removed when destroyed.
class TDossierTemporaire {
 public:
  explicit TDossierTemporaire(const std::string& Parent) {
    std::string Modele = Parent + "/.restauration.XXXXXX";
    if (::mkdtemp(Modele.data())) FChemin = Modele;
  }
  ~TDossierTemporaire() {
    if (FChemin.empty()) return;
    plateforme::TDossierOuvert D;
    std::vector<plateforme::TypeEntreeDossier> Entrees;
    if (D.Ouvrir(FChemin) && D.Lister(Entrees))
      for (const auto& E : Entrees) D.SupprimerFichier(E.Nom);
    plateforme::SupprimerDossierVide(FChemin);
  }
  TDossierTemporaire(const TDossierTemporaire&) = delete;
  TDossierTemporaire& operator=(const TDossierTemporaire&) = delete;
  const std::string& Chemin() const { return FChemin; }

 private:
  std::string FChemin;
};

void ImpossibleRestaurer(const std::string& Raison) {
  TracerTables("R\xE9" "cup\xE9ration de l'archive " + ArchiveZipARecuperer + " impossible : " + Raison + ".");
}

bool Compacter(const std::string& Source, const std::string& Destination, bool BaseCourante) {
  const std::string Base = TFile::CheminComplet(Source);
  const std::string Archive = TFile::CheminComplet(Destination);
  bool Verrouillee = false;
  if (BaseCourante) {
    // Rows still waiting reach the files first.
    FermerFichiersBase(true);
  } else if (plateforme::FichierExiste(Base)) {
    if (!VerrouBaseDetenu(Base)) {
      if (!PrendreVerrouBase(Base, 0)) {
        AfficherErreur(TraduireCle("EcrAffEnvoiBaseAssistanceBaseEnCoursDUtilisation"),
                       TraduireCle("EcrZipArchivageImpossible"));
        return false;
      }
      Verrouillee = true;
    }
  }
  // A conversion cut short leaves files of two layouts that only the base's next opening puts back:
  // an archive of them could never be opened again. Checked under the lock, which every conversion
  // holds, so that no mark appears meanwhile.
  if (!BaseCourante && ConversionInterrompue(Base)) {
    if (Verrouillee) LibererVerrouBase(Base);
    TracerTables("Archivage de " + Base + " refus\xE9 : sa conversion a \xE9t\xE9 interrompue.");
    AfficherErreur(TraduireCle("EcrZipArchivageImpossibleConversionInterrompue"),
                   TraduireCle("EcrZipArchivageImpossible"));
    return false;
  }
  // A new archive under a temporary name, renamed over the chosen one once whole.
  const std::string Temporaire = Archive + ".tmp~";
  plateforme::SupprimerFichier(Temporaire);
  bool Reussi = AjouterBaseZip(Base, Temporaire, Avancer);
  if (Reussi && ::rename(Temporaire.c_str(), Archive.c_str()) != 0) {
    TracerTables("Archive " + Archive + " : " + plateforme::TexteErreurSysteme(errno) + ".");
    Reussi = false;
  }
  // The new name reaches the disk before the archive is said made (its bytes already did).
  if (Reussi && !plateforme::SynchroniserDossierDe(Archive)) {
    TracerTables("Archive " + Archive + " : " + plateforme::TexteErreurSysteme(errno) + ".");
    Reussi = false;
  }
  if (!Reussi) plateforme::SupprimerFichier(Temporaire);
  if (Verrouillee) LibererVerrouBase(Base);
  if (BaseCourante && !OuvrirFichiersBase(false, 1)) {
    TracerTables("La base " + NomBaseCourante + " ne se rouvre pas apr\xE8s son archivage.");
    Reussi = false;
  }
  return Reussi;
}

bool Restaurer(const std::string& Source) {
  const std::string Cible = TFile::CheminComplet(NomBaseRecuperee);
  const std::string Dossier_ = Dossier(Cible);
  if (BaseChargee && NomsEgauxSansCasse(ChangerExtension(Cible, ExtensionBase), NomBaseCourante)) {
    ImpossibleRestaurer("la base cible est la base ouverte");
    AfficherErreur(TraduireCle(CLE("EcrZipRecuperationSurBaseOuverte")),
                   TraduireCle("EcrZipRecuperationImpossible"));
    return false;
  }
  if (VerrouBaseTenuAilleurs(Cible)) {
    ImpossibleRestaurer("la base cible est ouverte ailleurs");
    AfficherErreur(FormaterTexte(TraduireCle(CLE("EcrZipRecuperationBaseOuverteAilleurs")), {Cible}),
                   TraduireCle("EcrZipRecuperationImpossible"));
    return false;
  }
  plateforme::TArchiveZip Archive;
  const int64_t Nombre = Archive.OuvrirLecture(TFile::CheminComplet(Source)) ? Archive.NombreMembres() : 0;
  if (Nombre <= 0) {
    if (Archive.Ouverte()) ImpossibleRestaurer("archive vide");
    else ImpossibleRestaurer(Archive.Raison());
    AfficherErreur(TraduireCle("EcrZipDossierCompacteVide"), TraduireCle("EcrZipRecuperationImpossible"));
    BaseAOuvrir.clear();
    return false;
  }
  if (Nombre > NombreMaxMembresRestauration) {
    ImpossibleRestaurer(std::to_string(Nombre) + " membres");
    return false;
  }
  // What to restore, under which name: the first member of a name wins.
  struct TypeRestitution {
    uint64_t Index;
    std::string Sortie;
  };
  std::vector<TypeRestitution> Restitutions;
  std::set<std::string> Sorties;
  uint64_t Total = 0;
  for (int64_t i = 0; i < Nombre; ++i) {
    plateforme::TypeMembreZip Membre;
    if (!Archive.Membre(static_cast<uint64_t>(i), Membre)) {
      ImpossibleRestaurer(Archive.Raison());
      return false;
    }
    const std::string Nom = NomMembreSur(Membre.Nom);
    if (Nom.empty() || Membre.Dossier || Membre.Lien || Membre.Chiffre) {
      TracerTables("Membre \"" + Membre.Nom + "\" de l'archive " + ArchiveZipARecuperer + " ignor\xE9.");
      continue;
    }
    if (!FichierDeBase(Nom)) {
      TracerTables("Membre \"" + Membre.Nom + "\" de l'archive " + ArchiveZipARecuperer +
                   " ignor\xE9 : ce n'est pas un fichier de base.");
      continue;
    }
    std::string Sortie;
    const size_t Point = Nom.find_last_of('.');
    if (Point != std::string::npos && Majuscules(Nom.substr(Point)) == ".NPR") {
      Sortie = Cible;
    } else {
      TypeEntreeRestauree Entree{Nom, {}};
      NomFichierRestaure(Entree, Cible);
      Sortie = Entree.NomSortie.find('/') == std::string::npos ? Dossier_ + "/" + Entree.NomSortie : Entree.NomSortie;
      // A file kept under its own name never replaces a file of the folder that is not the base's.
      if (Entree.NomSortie == Nom && plateforme::FichierExiste(Sortie)) {
        TracerTables("Membre \"" + Membre.Nom + "\" ignor\xE9 : " + Sortie + " existe.");
        continue;
      }
    }
    if (!Sorties.insert(Sortie).second) continue;
    Total += Membre.Taille;
    Restitutions.push_back({static_cast<uint64_t>(i), Sortie});
  }
  const uint64_t Borne = TailleMaxRestauration();
  if (Total > Borne || Total > EspaceLibreDisque(Cible)) {
    ImpossibleRestaurer(std::to_string(Total) + " octets \xE0 d\xE9" "compacter");
    return false;
  }
  if (Restitutions.empty()) {
    ImpossibleRestaurer("aucun fichier");
    return false;
  }
  // Everything inflated and checked beside the target, then moved into place.
  const TDossierTemporaire Temporaire(Dossier_);
  if (Temporaire.Chemin().empty()) {
    ImpossibleRestaurer("pas de dossier temporaire dans " + Dossier_);
    return false;
  }
  std::vector<std::string> Inflates;
  for (size_t k = 0; k < Restitutions.size(); ++k) {
    Inflates.push_back(Temporaire.Chemin() + "/" + std::to_string(k));
    if (!Archive.ExtraireMembre(Restitutions[k].Index, Inflates.back(), Borne)) {
      ImpossibleRestaurer(Archive.Raison());
      return false;
    }
    Avancer();
  }
  for (size_t k = 0; k < Restitutions.size(); ++k) {
    if (::rename(Inflates[k].c_str(), Restitutions[k].Sortie.c_str()) != 0) {
      ImpossibleRestaurer(Restitutions[k].Sortie + " : " + plateforme::TexteErreurSysteme(errno));
      return false;
    }
  }
  // The restored names reach the disk (the members' bytes did as they were inflated): a power cut
  // after the restoration was told leaves the restored base, not the files it replaced.
  if (!plateforme::SynchroniserDossierDe(Cible)) {
    ImpossibleRestaurer(Dossier_ + " : " + plateforme::TexteErreurSysteme(errno));
    return false;
  }
  BaseAOuvrir = NomBaseRecuperee;
  return true;
}

}  // namespace

uint64_t TailleMaxRestauration() {
  const int32_t Mo = TRegistre(CheminReglagesFichiers)
                         .LireEntierBorne(NomReglageTailleMaxMo, static_cast<int32_t>(TailleMaxRestaurationParDefaut >> 20),
                                          1, 1 << 30);
  return static_cast<uint64_t>(Mo) << 20;
}

std::string ArchiveProposee(const std::string& Base) {
  if (Base.size() < 4) return Base + ".zip";
  return Base.substr(0, Base.size() - 4) + "(" + Base.substr(Base.size() - 3) + ").zip";
}

std::string BaseRestaureeProposee(const std::string& Archive) {
  return (Archive.size() < 4 ? Archive : Archive.substr(0, Archive.size() - 4)) + TraduireCle("EcrZipArchive") + "smp";
}

bool ChoisirBaseACompacter(const std::string& Source, bool& BaseCourante) {
  if (!BaseChargee || NomSansDossier(ChangerExtension(TFile::CheminComplet(Source), ExtensionBase)) !=
                          NomSansDossier(ChangerExtension(NomBaseCourante, ExtensionBase)))
    return true;
  BaseCourante = true;
  if (ConsoleBase().BaseAEnregistrer() &&
      Demander(TraduireCle("EcrZipDesirezEnregistrerBase"), ReponseOui,
               TraduireCle(CLE("EcrZipEnregistrerSansPersonne"))) == ReponseOui)
    SauverBase(false);
  return true;
}

bool ChoisirArchiveACreer(const std::string& Archive) {
  if (!plateforme::FichierExiste(Archive)) return true;
  return Demander(FormaterTexte(TraduireCle("EcrZipEstPresentSurDisqueDesirezEcraser"), {Archive}), ReponseNon,
                  FormaterTexte(TraduireCle(CLE("EcrZipEcraserSansPersonne")), {Archive})) == ReponseOui;
}

bool ExecuterZip(const std::string& Source, const std::string& Destination, uint8_t Operation, bool BaseCourante) {
  // The extensions of a base are those of its registered tables.
  if (!BaseChargee) EnregistrerTablesBase();
  if (Operation == OperationCompactage) {
    FichierACompacter = Source;
    ArchiveZipACreer = Destination;
    return Compacter(Source, Destination, BaseCourante);
  }
  if (Operation == OperationRestauration) {
    ArchiveZipARecuperer = Source;
    if (!Destination.empty()) NomBaseRecuperee = Destination;
    BaseAOuvrir.clear();
    return Restaurer(Source);
  }
  return false;
}

namespace {

void OublierChoix() {
  FichierACompacter.clear();
  ArchiveZipACreer.clear();
  ArchiveZipARecuperer.clear();
  NomBaseRecuperee.clear();
  BaseAOuvrir.clear();
}

}  // namespace

void InitialiserUniteZipBase() {
  TracerModule("Initialisation du module ZipBase.");
  OublierChoix();
}

void FinaliserUniteZipBase() {
  TracerModule("Finalisation du module ZipBase.");
  OublierChoix();
  SurProgressionZip = nullptr;
}

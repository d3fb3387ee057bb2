/*
 * Installs and removes the system service of the served planning and tells the outcome in message
 * boxes. The commands share one path: the profiles table is put on the served row, the
 * preconditions are checked, the application object does the waiting work, and its service state
 * is then read again to choose the message. LireEtatServicesMenus takes a separate snapshot for
 * the menus. The served planning is known through the global NumeroProfilCourant, and the table's
 * position is global too, which is why TSurProfilServi guards it.
 */
#include "server/console/CommandesServiceConsole.h"

#include <filesystem>
#include <system_error>

#include "base/Sauvegardes.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/Dialogues.h"
#include "runtime/ServiceNT.h"
#include "server/ApplicationServeur.h"
#include "server/FormServeurPrincipal.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace {

constexpr char TitreCreationTerminee[] = "ApplicationKYCreationServiceNTTerminee";
constexpr char TitreCreationImpossible[] = "ApplicationKYCreationServiceNTImpossible";
constexpr char TitreSuppressionImpossible[] = "ApplicationKYSuppressionServiceNTImpossible";

// Titre may be null: the box then gets an empty title instead of a translated one.
void Dire(const char* Cle, const char* Titre, TypeGenreMessage Genre) {
  AfficherMessageOk(TraduireCle(Cle), Genre, Titre ? TraduireCle(Titre) : std::string());
}

// The application as the common class, null when there is none of that kind.
TApplicationCommuneVelto* Application() {
  // The cast of a null pointer is null as well, so callers need one test for both "no application
  // yet" and "another kind of application".
  return dynamic_cast<TApplicationCommuneVelto*>(InstanceApplication);
}

// The profiles table on the served planning's row for the life of the object, put back after.
class TSurProfilServi {
 public:
  // FPosition takes the table's position in the initialiser list, before the search in the body
  // moves the row; the other order would save the wrong row.
  TSurProfilServi() : FPosition(TableProfilsServeurs) {
    FTrouve = TableProfilsServeurs && NumeroProfilCourant != 0 && TrouverProfilServeurParNumero(NumeroProfilCourant);
  }
  bool Trouve() const { return FTrouve; }

 private:
  TPositionTable FPosition;
  bool FTrouve = false;
};

// A folder lies where its nearest existing parent lies: one not made yet would be made there.
bool DossierSurReseau(const std::string& Dossier) {
  std::error_code Erreur;
  // Made absolute first, so that climbing through the parents ends at the root, where
  // has_relative_path is false. With only /mnt/nas existing, /mnt/nas/a/b climbs two levels and
  // /mnt/nas/ is what gets judged. A path that cannot be made absolute counts as local.
  std::filesystem::path Chemin = std::filesystem::absolute(Dossier, Erreur);
  if (Erreur) return false;
  while (!std::filesystem::exists(Chemin, Erreur) && Chemin.has_relative_path()) Chemin = Chemin.parent_path();
  return SurSystemeFichiersReseau((Chemin / "").string());
}

// A service cannot stand in for itself: its removal is refused while the program runs as one.
bool RefuserEnModeService(TApplicationCommuneVelto& A) {
  if (!A.EstService()) return false;
  Dire("KyServeurPrincipalNouveauNTMessage8", TitreSuppressionImpossible, TypeGenreMessage::GM_Avertissement);
  return true;
}

}  // namespace

TypeEtatServicesMenus LireEtatServicesMenus() {
  TypeEtatServicesMenus Etat;
  Etat.Disponible = TServiceControlManager::AdvapiDisponible();
  // Without a service manager the defaults stand: state 0 and no service found.
  if (!Etat.Disponible) return Etat;
  if (InstanceApplication) Etat.EtatService = InstanceApplication->EtatService();
  Etat.ServicesKY = TServiceControlManager::ServiceExiste("KY", "");
  return Etat;
}

bool VerifierServicePossible(TFormServeurPrincipalNouveau& Serveur) {
  // The checks run from the base name to the folders and stop at the first refusal, so the person
  // sees a single message.
  const std::string& Base = Serveur.ServeurDonnees().NomBase();
  if (Base.empty()) {
    Dire("KyServeurPrincipalNouveauNTMessage1", TitreCreationTerminee, TypeGenreMessage::GM_Information);
    return false;
  }
  if (SurSystemeFichiersReseau(Base)) {
    Dire("KyServeurPrincipalNouveauNTMessage2", TitreCreationImpossible, TypeGenreMessage::GM_Avertissement);
    return false;
  }
  // A folder is judged only when its automatic task is on; a network folder left in a disabled
  // setting does not prevent the service.
  if ((ParametresSauvegarde.Active && DossierSurReseau(ParametresSauvegarde.Repertoire)) ||
      (ParametresArchivage.Active && DossierSurReseau(ParametresArchivage.Repertoire))) {
    Dire("KyServeurPrincipalNouveauNTMessage4", TitreCreationImpossible, TypeGenreMessage::GM_Avertissement);
    return false;
  }
  return true;
}

void CommandeEnregistrerLeService(TFormServeurPrincipalNouveau& Serveur) {
  TSurProfilServi Position;
  if (!VerifierServicePossible(Serveur)) return;
  TApplicationCommuneVelto* A = Application();
  if (!A) return;
  A->InstallerServiceAvecAttente();
  // State 1 is the stopped one, as in CleEtatApresSuppression: a service just made is expected to
  // be installed and not yet started.
  if (A->EtatService() == 1)
    Dire("KyServeurPrincipalNouveauNTMessage5", TitreCreationTerminee, TypeGenreMessage::GM_Information);
  else
    Dire("ApplicationKySystemeExploitationSansServicesNT", TitreCreationImpossible,
         TypeGenreMessage::GM_Avertissement);
}

const char* CleEtatApresSuppression(int32_t Etat) {
  switch (Etat) {
    case 0: return "KyServeurPrincipalNouveauNTMessage9";
    case 1: return "SupConstLe_service_\xE0_\xE9t\xE9_stopp\xE9,_vous_devez_soit14";
    case 2: return "SupConstLe_service_est_en_cours_de_d\xE9marrage_...12";
    case 3: return "SupConstLe_service_est_en_cours_darret_...10";
    case 4: return "SupConstLe_service_est_lanc\xE9_...9";
    case 5: return "SupConstLe_service_est_en_cours_de_red\xE9marrage_.10";
    case 6: return "SupConstLe_service_est_en_cours_de_pause_...11";
    default: return "KyServeurPrincipalNouveauNTMessage16";
  }
}

void CommandeDesEnregistrerLeService() {
  TSurProfilServi Position;
  TApplicationCommuneVelto* A = Application();
  if (!A || RefuserEnModeService(*A)) return;
  A->DesinstallerServiceAvecAttente();
  // Read once, after the wait, so that the text and the icon speak of the same state.
  const int32_t Etat = A->EtatService();
  Dire(CleEtatApresSuppression(Etat), nullptr,
       Etat == 0 ? TypeGenreMessage::GM_Information : TypeGenreMessage::GM_Avertissement);
}

void CommandeDesEnregistrerLesServices() {
  TSurProfilServi Position;
  TApplicationCommuneVelto* A = Application();
  if (!A || RefuserEnModeService(*A)) return;
  A->SupprimerServicesAvecAttente("KY");
}

std::string NomProfilServi() {
  TSurProfilServi Position;
  // The name is copied into the result before Position is destroyed and the table leaves this row.
  return Position.Trouve() ? TableProfilsServeurs->Nom() : std::string();
}

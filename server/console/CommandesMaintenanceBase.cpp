#include "server/console/CommandesMaintenanceBase.h"

#include <string>

#include "base/EnvoiBaseAssistance.h"
#include "base/OuvertureBase.h"
#include "base/VerificationBase.h"
#include "base/ZipBase.h"
#include "fenetres/Connexion.h"
#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/FicheZip.h"
#include "ui/Saisies.h"
#include "users/DroitsUtilisateur.h"

namespace {

// The support service's working folder made; else the person told.
bool DossierAssistancePret() {
  if (plateforme::CreerDossiers(RepertoireEnvoiBaseAssistance())) return true;
  TypeDemandeMessage Demande;
  Demande.Texte = TraduireCle("EcrMenusPbEcritureSurC");
  Demande.Genre = TypeGenreMessage::GM_Information;
  Demande.Boutons = BoutonOui;
  Demande.ReponseParDefaut = ReponseOui;
  AfficherMessage(Demande);
  return false;
}

// What a repair leaves: the copy of the base before it and the error log, or why it was not made.
void AnnoncerReparation() {
  const TypeEtatVerification& Etat = EtatVerification();
  if (!Etat.SansReparation.empty()) {
    AfficherErreur(FormaterTexte(TraduireCle(CLE("EcrMenusReparationImpossible")), {Etat.SansReparation}));
    return;
  }
  std::string Texte = TraduireCle(CLE("EcrMenusReparationFaite"));
  if (!Etat.Copie.empty()) Texte += "\n" + FormaterTexte(TraduireCle(CLE("EcrMenusReparationCopie")), {Etat.Copie});
  Texte += "\n" + TraduireCle(CLE("EcrMenusReparationJournal"));
  AfficherMessageOk(Texte, TypeGenreMessage::GM_Information);
}

}  // namespace

bool CommandeVerifierBase() {
  if (!BaseChargee) return false;
  if (!VerifierBase(1, true, nullptr)) {
    AfficherMessageOk(TraduireCle("EcrMenusAucunDefautsDetectes"), TypeGenreMessage::GM_Information);
    return false;
  }
  TypeDemandeMessage Question;
  Question.Texte = TraduireCle("EcrMenusDefautsDetectes") + "\n" + TraduireCle("EcrMenusVoulezVousReparerBase");
  Question.Genre = TypeGenreMessage::GM_Confirmation;
  Question.Boutons = BoutonOui | BoutonNon;
  // Nobody to answer: the base stays as it is, its defects in the report.
  Question.ReponseParDefaut = ReponseNon;
  if (AfficherMessage(Question) != ReponseOui) return false;
  VerifierBase(0, true, nullptr);
  SauverBase(false);
  AnnoncerReparation();
  return true;
}

bool CommandeArchiverCompacter(TFormServeurPrincipalNouveau& Form, int32_t Tag) {
  if (EntreeEnCours() || !DossierAssistancePret()) return false;
  const uint8_t Operation = Tag == 1 ? OperationRestauration : OperationCompactage;
  if (!CompacterOuRecupererBase(Operation, false)) return false;
  if (Operation == OperationRestauration && !BaseAOuvrir.empty()) Form.OuvrirBase(BaseAOuvrir);
  return true;
}

bool CommandeEnvoiBaseAssistance(TFormServeurPrincipalNouveau& Form, bool MenuDebut) {
  if (EntreeEnCours()) return false;
  // Nobody can type a password without the console's routine.
  if (!Form.SurConfirmerMotDePasse) return false;
  const bool Accepte = MenuDebut || NumeroProfilCourant != 0
                           ? Form.SurConfirmerMotDePasse(ConfirmationAdministrateurPlanning, NumeroProfilCourant)
                           : Form.SurConfirmerMotDePasse(ConfirmationAdministrateur, 0);
  if (!Accepte || !DossierAssistancePret()) return false;
  // One mail at a time: the archive of a second would replace the one still being sent.
  if (NombreEnvoisBaseAssistance() > 0) {
    AfficherMessageOk(TraduireCle(CLE("EcrMenusEnvoiBaseAssistanceEnCours")), TypeGenreMessage::GM_Information);
    return false;
  }
  return EnvoyerBaseAssistance();
}

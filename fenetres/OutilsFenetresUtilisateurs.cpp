/*
 * Small helpers around the shared assignments table, the message boxes, the Enter keys and panel
 * creation; they hold no state of their own.
 */
#include "fenetres/OutilsFenetresUtilisateurs.h"

#include <QKeyEvent>

#include "runtime/Dialogues.h"
#include "ui/Panneaux.h"
#include "users/BaseUtilisateurs.h"

bool TrouverAffectationUtilisateur(int32_t NumeroUtilisateur, int32_t NumeroProfil) {
  if (!TableAffectationsUtilisateurs) return false;
  // Both parts of the key are written before the search, which reads them from the table. The
  // outcome is in the shared XiResultat, so it is tested before another table call can replace it.
  TableAffectationsUtilisateurs->SetProfil(NumeroProfil);
  TableAffectationsUtilisateurs->SetUtilisateur(NumeroUtilisateur);
  XiChercher(TableAffectationsUtilisateurs, 2);
  return XiResultat == XiCleEgale;
}

void InformerUtilisateur(const std::string& Texte, const std::string& Titre) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Titre = Titre;
  Demande.Genre = TypeGenreMessage::GM_Information;
  Demande.Boutons = BoutonOk;
  AfficherMessage(Demande);
}

bool ConfirmerUtilisateur(const std::string& Texte, const std::string& Titre) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Titre = Titre;
  Demande.Genre = TypeGenreMessage::GM_Confirmation;
  Demande.Boutons = BoutonOui | BoutonNon;
  // No is the default, so a confirmation needs an explicit yes.
  Demande.ReponseParDefaut = ReponseNon;
  return AfficherMessage(Demande) == ReponseOui;
}

bool EstEntree(const QKeyEvent& E) { return E.key() == Qt::Key_Return || E.key() == Qt::Key_Enter; }

TTyxPanel* PanneauSansBiseau(QWidget* Parent, const char* Nom) {
  auto* P = new TTyxPanel(Parent);
  P->setObjectName(Nom);
  P->DefinirBevelOuter(TypeBiseau::bvNone);
  return P;
}

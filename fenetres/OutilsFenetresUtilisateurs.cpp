#include "fenetres/OutilsFenetresUtilisateurs.h"

#include "runtime/Dialogues.h"
#include "users/BaseUtilisateurs.h"

bool TrouverAffectationUtilisateur(int32_t NumeroUtilisateur, int32_t NumeroProfil) {
  if (!TableAffectationsUtilisateurs) return false;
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
  Demande.ReponseParDefaut = ReponseNon;
  return AfficherMessage(Demande) == ReponseOui;
}

#include "server/console/FormParametresBase.h"

#include <QLabel>
#include <algorithm>

#include "base/OuvertureBase.h"
#include "fenetres/Connexion.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "model/tables/FichiersBase.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/BoutonsVerts.h"
#include "server/console/FicheArchivageEtSauvegarde.h"
#include "server/console/FicheGlobalesConsole.h"
#include "server/console/FicheParametresAutorisations.h"
#include "server/console/FicheRechercherBase.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "ui/Alignement.h"
#include "ui/BoutonRapide.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Ressources.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"

namespace {

TFormParametresBase* Fiche = nullptr;
TypeEtatPanneauBase Etat;
TypeActionsPanneauBase Actions;

constexpr int LargeurBouton = 200;
constexpr int HauteurBouton = 40;
constexpr int MargeGauche = 12;
constexpr int GroupeSousPanneaux = 1;

// A running in-place entry is ended first; False when it would not end.
bool SaisieTerminee() {
  if (!EntreeEnCours()) return true;
  TerminerSaisie(false);
  return !EntreeEnCours();
}

bool ServeurActif() {
  return ServeurDonnees && ServeurDonnees->Actif();
}

void Appeler(const std::function<void()>& Routine) {
  if (Routine) Routine();
}

TTyxSpeedButton* NouveauBouton(QWidget* Parent, const char* Nom, const std::string& Caption) {
  return NouveauBoutonVert(Parent, Nom, Caption, 13, LargeurBouton, HauteurBouton);
}

void MarquerBouton(TTyxSpeedButton& Bouton, bool Enfonce) {
  MarquerBoutonVert(Bouton, Enfonce, 13);
}

}  // namespace

TFormParametresBase::TFormParametresBase() {
  setObjectName("FormParametresBase");
  resize(760, 420);
  FDisposition = new TDispositionAlignee(this);
  PanelPrincipal = new TTyxPanel(this);
  PanelPrincipal->setObjectName("PanelPrincipal");
  PanelPrincipal->DefinirBevelOuter(TypeBiseau::bvNone);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
  ImageFond = new QLabel(PanelPrincipal);
  ImageFond->setObjectName("ImageFond");
  ImageFond->setScaledContents(true);
  BtnCreerNouvelleBase = NouveauBouton(PanelPrincipal, "BtnCreerNouvelleBase",
                                       TraduireCle("KyServeurPrincipalNouveauCreerNouvelleBase"));
  BtnOuvrirBase = NouveauBouton(PanelPrincipal, "BtnOuvrirBase",
                                TraduireCle("KyServeurPrincipalNouveauOuvrirBaseExistante"));
  BtnRechercherBase = NouveauBouton(PanelPrincipal, "BtnRechercherBase",
                                    TraduireCle("KyServeurPrincipalNouveauRechercherBase"));
  BtnAfficherUtilisateursConnectes = NouveauBouton(PanelPrincipal, "BtnAfficherUtilisateursConnectes",
                                                   TraduireCle("SupConstClients_connect\xE9s3"));
  BtnParametrerSauvegardeArchivage = NouveauBouton(PanelPrincipal, "BtnParametrerSauvegardeArchivage",
                                                   TraduireCle("SupConstParam\xE8tres_de_sauvegarde4"));
  for (TTyxSpeedButton* B : {BtnAfficherUtilisateursConnectes, BtnParametrerSauvegardeArchivage}) {
    B->DefinirGroupIndex(GroupeSousPanneaux);
    B->DefinirAllowAllUp(true);
  }
  EdTPanelAffichage = new TTyxPanel(PanelPrincipal);
  EdTPanelAffichage->setObjectName("EdTPanelAffichage");
  EdTPanelAffichage->DefinirBevelOuter(TypeBiseau::bvNone);
}

TFormParametresBase::~TFormParametresBase() {
  if (Fiche == this) Fiche = nullptr;
}

void TFormParametresBase::FormCreate() {
  const auto Fond = ChargerImageRessource<TJPEGImage>("FONDECRANSERVEUR");
  ImageFond->setPixmap(QPixmap::fromImage(Fond->Image));
  ImageFond->lower();
  EdTPanelAffichage->hide();
  BtnCreerNouvelleBase->OnClick = [this](TTyxSpeedButton&) { BtnCreerNouvelleBaseClick(); };
  BtnOuvrirBase->OnClick = [this](TTyxSpeedButton&) { BtnOuvrirBaseClick(); };
  BtnRechercherBase->OnClick = [this](TTyxSpeedButton&) { BtnRechercherBaseClick(); };
  BtnAfficherUtilisateursConnectes->OnClick = [this](TTyxSpeedButton&) {
    BtnAfficherUtilisateursConnectesClick();
  };
  BtnParametrerSauvegardeArchivage->OnClick = [this](TTyxSpeedButton&) {
    BtnParametrerSauvegardeArchivageClick();
  };
  PanelPrincipal->OnPostResize = [this](TTyxCustomPanel&) { PanelPrincipalPostResize(); };
  PanelPrincipalPostResize();
}

void TFormParametresBase::resizeEvent(QResizeEvent* Evenement) {
  TFiche::resizeEvent(Evenement);
  PanelPrincipalPostResize();
}

void TFormParametresBase::PanelPrincipalPostResize() {
  const int Largeur = PanelPrincipal->width();
  const int Hauteur = PanelPrincipal->height();
  ImageFond->setGeometry(0, 0, Largeur, Hauteur);
  const int Gauche = MargeGauche;
  const int Bouton = BtnCreerNouvelleBase->height();
  // Too low a panel puts the buttons one under the other from the top.
  const int Ecart = std::max((Hauteur - 5 * Bouton) / 6, 0);
  int Haut = Ecart;
  for (TTyxSpeedButton* B : {BtnCreerNouvelleBase, BtnOuvrirBase, BtnRechercherBase,
                             BtnAfficherUtilisateursConnectes, BtnParametrerSauvegardeArchivage}) {
    B->move(Gauche, Haut);
    Haut += B->height() + Ecart;
  }
  const int Debut = BtnCreerNouvelleBase->width() + 2 * Gauche;
  EdTPanelAffichage->setGeometry(Debut, 0, std::max(Largeur - Debut, 0), Hauteur);
}

void TFormParametresBase::Rafraichir() {
  const bool Actif = ServeurActif();
  BtnCreerNouvelleBase->setEnabled(!Actif);
  BtnOuvrirBase->setEnabled(!Actif);
  BtnRechercherBase->setEnabled(!Actif);
  BtnAfficherUtilisateursConnectes->setEnabled(Actif);
  if (!Actif) {
    BtnAfficherUtilisateursConnectes->SetDown(false);
    MasquerUtilisateursConnectes();
    Etat.UtilisateursConnectes = false;
  }
  BtnParametrerSauvegardeArchivage->setEnabled(BaseChargee);
  if (!BaseChargee) {
    MasquerParametresSauvegarde();
    Etat.ParametresSauvegarde = false;
  }
  if (!Etat.UtilisateursConnectes && !Etat.ParametresSauvegarde) {
    Etat.SousPanneau = false;
    EdTPanelAffichage->hide();
  }
  ActualiserParametresSauvegarde();
  RafraichirUtilisateursConnectes();
  MettreAJourBoutons();
}

void TFormParametresBase::MettreAJourBoutons() {
  MarquerBouton(*BtnAfficherUtilisateursConnectes, Etat.UtilisateursConnectes);
  MarquerBouton(*BtnParametrerSauvegardeArchivage, Etat.ParametresSauvegarde);
}

void TFormParametresBase::MasquerSousPanneau() {
  MasquerParametresSauvegarde();
  MasquerUtilisateursConnectes();
  Etat.SousPanneau = Etat.UtilisateursConnectes = Etat.ParametresSauvegarde = false;
  EdTPanelAffichage->hide();
}

void TFormParametresBase::BtnCreerNouvelleBaseClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  if (ParametrerGrilleHoraire()) {
    const std::string Cible =
        FicheGlobalesConsole() ? FicheGlobalesConsole()->DemanderNouvelleBase() : std::string();
    if (!Cible.empty()) CreerNouvelleBase(Cible);
  }
  Appeler(Actions.RafraichirPanneaux);
  RafraichirPanneauBase();
}

void TFormParametresBase::BtnOuvrirBaseClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  const std::string Fichier =
      FicheGlobalesConsole() ? FicheGlobalesConsole()->DemanderOuvrirBase() : std::string();
  if (!Fichier.empty() && Actions.OuvrirBase) Actions.OuvrirBase(Fichier);
  Appeler(Actions.RafraichirPanneaux);
  RafraichirPanneauBase();
}

void TFormParametresBase::BtnRechercherBaseClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  Appeler(Actions.RechercherBase);
}

void TFormParametresBase::BtnAfficherUtilisateursConnectesClick() {
  if (!SaisieTerminee()) return;
  if (!Etat.UtilisateursConnectes) {
    MasquerSousPanneau();
    Etat.SousPanneau = Etat.UtilisateursConnectes = true;
    EdTPanelAffichage->show();
    AfficherUtilisateursConnectes(*EdTPanelAffichage);
  }
  MettreAJourBoutons();
}

void TFormParametresBase::BtnParametrerSauvegardeArchivageClick() {
  if (!SaisieTerminee()) return;
  TAppel Appel(this);
  if (!Etat.ParametresSauvegarde) {
    const bool Accepte =
        Actions.ConfirmerSauvegarde
            ? Actions.ConfirmerSauvegarde()
            : ConfirmerMotDePasseUtilisateur(NumeroProfilCourant, ConfirmationAdministrateurPlanning);
    // The password dialog ran the loop: the panel may have gone.
    if (Accepte && Fiche == this && BaseChargee) {
      MasquerSousPanneau();
      Etat.SousPanneau = Etat.ParametresSauvegarde = true;
      EdTPanelAffichage->show();
      AfficherParametresSauvegarde(*EdTPanelAffichage);
    }
  }
  if (Fiche == this) MettreAJourBoutons();
}

void TFormParametresBase::RendrePanneau() {
  if (PanelPrincipal->parentWidget() == this) return;
  if (QWidget* Hote = PanelPrincipal->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelPrincipal);
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

// ---------------------------------------------------------------------------- routines

const TypeEtatPanneauBase& EtatPanneauBase() {
  return Etat;
}

TFormParametresBase* FormParametresBase() {
  return Etat.Affiche ? Fiche : nullptr;
}

void AfficherPanneauBase(TTyxCustomPanel& Hote, TypeActionsPanneauBase NouvellesActions) {
  if (Etat.Affiche && Fiche) return;
  LibererFichesDifferees();
  Actions = std::move(NouvellesActions);
  Fiche = TFiche::Creer<TFormParametresBase>();
  Etat = TypeEtatPanneauBase{};
  Etat.Affiche = true;
  Fiche->Rafraichir();
  Fiche->MettreAJourBoutons();
  Hote.Disposition().Ajouter(Fiche->PanelPrincipal, TypeAlignement::alClient);
  Fiche->PanelPrincipal->show();
  Fiche->PanelPrincipalPostResize();
}

void AfficherPanneauBase(TTyxCustomPanel& Hote, TFormServeurPrincipalNouveau& Serveur,
                         std::function<void()> RafraichirPanneaux) {
  AfficherPanneauBase(Hote, TypeActionsPanneauBase{[&Serveur](const std::string& Fichier) {
                                                     return Serveur.OuvrirBase(Fichier);
                                                   },
                                                   [&Serveur] { OuvrirRechercheBase(Serveur); },
                                                   std::move(RafraichirPanneaux),
                                                   {}});
}

void MasquerPanneauBase() {
  if (!Fiche || !Etat.Affiche) return;
  Fiche->RendrePanneau();
  MasquerParametresSauvegarde();
  MasquerUtilisateursConnectes();
  Etat = TypeEtatPanneauBase{};
  // Each showing gives its own actions: none outlives the panel.
  Actions = TypeActionsPanneauBase{};
  DifferLiberationFiche(Fiche);
  Fiche = nullptr;
}

void RafraichirPanneauBase() {
  if (Fiche && Etat.Affiche && !Fiche->EnDestruction()) Fiche->Rafraichir();
}

bool OuvrirBaseSiPlanningSansBase() {
  if (!Fiche || !Etat.Affiche || BaseChargee || NumeroProfilCourant == 0 || !TableProfilsServeurs)
    return false;
  {
    TPositionTable Position(TableProfilsServeurs);
    if (!TrouverProfilServeurParNumero(NumeroProfilCourant) || !TableProfilsServeurs->FichierBase().empty())
      return false;
  }
  if (!Fiche->BtnOuvrirBase->isVisibleTo(Fiche->PanelPrincipal) || !Fiche->BtnOuvrirBase->isEnabled())
    return false;
  Fiche->BtnOuvrirBaseClick();
  return true;
}

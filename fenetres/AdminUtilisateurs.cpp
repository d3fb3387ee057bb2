#include "fenetres/AdminUtilisateurs.h"

#include <QLayout>
#include <QTabWidget>

#include "fenetres/Administrant.h"
#include "fenetres/ListeUtilisateurs.h"
#include "fenetres/ListesAffectationUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "ui/Alignement.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

TFicheAdminUtilisateurs* Fiche = nullptr;

TTyxPanel* Panneau(QWidget* Parent, const char* Nom) {
  auto* P = new TTyxPanel(Parent);
  P->setObjectName(Nom);
  P->DefinirBevelOuter(TypeBiseau::bvNone);
  return P;
}

// A tab page holding one panel across it.
QWidget* Page(const char* Nom, TTyxPanel*& Contenu, const char* NomContenu) {
  auto* P = new QWidget;
  P->setObjectName(Nom);
  auto* Disposition = new TDispositionAlignee(P);
  Contenu = Panneau(P, NomContenu);
  Disposition->Ajouter(Contenu, TypeAlignement::alClient);
  return P;
}

}  // namespace

TFicheAdminUtilisateurs::TFicheAdminUtilisateurs() {
  resize(900, 600);
  FDisposition = new TDispositionAlignee(this);
  PanelPrincipal = Panneau(this, "PanelPrincipal");
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
  PanelOption = Panneau(PanelPrincipal, "PanelOption");
  PanelPrincipal->Disposition().Ajouter(PanelOption, TypeAlignement::alClient);
  OngletAdminUtilisateurs = new QTabWidget(PanelOption);
  OngletAdminUtilisateurs->setObjectName("OngletAdminUtilisateurs");
  PanelOption->Disposition().Ajouter(OngletAdminUtilisateurs, TypeAlignement::alClient);
  TabUtilisateurs = Page("TabUtilisateurs", PanelUtilisateurs, "PanelUtilisateurs");
  TabProfils = Page("TabProfils", PanelProfils, "PanelProfils");
  TabAffectation = Page("TabAffectation", PanelAffectation, "PanelAffectation");
  for (QWidget* P : {TabUtilisateurs, TabProfils, TabAffectation})
    OngletAdminUtilisateurs->addTab(P, QString());
}

TFicheAdminUtilisateurs::~TFicheAdminUtilisateurs() {
  if (Fiche == this) Fiche = nullptr;
}

void TFicheAdminUtilisateurs::FormCreate() {
  const char* Cles[] = {"AdministrationUtilisateursEcrAdminUtilisateursListeUtilisateurs",
                        "AdministrationUtilisateursEcrAdminUtilisateursProfilsUtilisateurs",
                        "AdministrationUtilisateursEcrAdminUtilisateursAffectationUtilisateursProfils"};
  for (int i = 0; i < 3; ++i) OngletAdminUtilisateurs->setTabText(i, VersQString(TraduireCle(Cles[i])));
  QObject::connect(OngletAdminUtilisateurs, &QTabWidget::currentChanged, this,
                   [this](int) { ExecuterProtege([this] { OngletAdminUtilisateursChange(); }); });
}

void TFicheAdminUtilisateurs::DefinirAdministrant(int32_t NumeroUtilisateur) {
  ::DefinirAdministrant(NumeroUtilisateur);
  if (OngletAdminUtilisateurs->currentIndex() != 0) {
    // The change of tab fills the page.
    OngletAdminUtilisateurs->setCurrentIndex(0);
    return;
  }
  OngletAdminUtilisateursChange();
}

void TFicheAdminUtilisateurs::FermerPages() {
  FermerListeUtilisateurs();
  if (FermerProfils) FermerProfils();
  FermerListesAffectation();
}

void TFicheAdminUtilisateurs::OngletAdminUtilisateursChange() {
  FermerPages();
  // The closed pages' forms go now: only the shown page's form lives.
  LibererFichesDifferees();
  switch (OngletAdminUtilisateurs->currentIndex()) {
    case 0:
      OuvrirListeUtilisateurs(*PanelUtilisateurs);
      break;
    case 1:
      if (OuvrirProfils) OuvrirProfils(*PanelProfils);
      break;
    case 2:
      OuvrirListesAffectation(*PanelAffectation, CouleurTitres);
      break;
    default:
      break;
  }
}

void TFicheAdminUtilisateurs::RendrePanneau() {
  if (PanelPrincipal->parentWidget() == this) return;
  if (QWidget* Hote = PanelPrincipal->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelPrincipal);
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

TFicheAdminUtilisateurs* FicheAdminUtilisateurs() {
  return Fiche;
}

void OuvrirAdministrationUtilisateurs(TTyxCustomPanel& Hote, int32_t NumeroUtilisateur,
                                      TypeOuvrirPage OuvrirProfils, TCouleur Couleur,
                                      TypeActionPage RafraichirProfils, TypeActionPage FermerProfils) {
  if (Fiche) return;
  LibererFichesDifferees();
  Fiche = TFiche::Creer<TFicheAdminUtilisateurs>();
  Fiche->OuvrirProfils = std::move(OuvrirProfils);
  Fiche->RafraichirProfils = std::move(RafraichirProfils);
  Fiche->FermerProfils = std::move(FermerProfils);
  Fiche->CouleurTitres = Couleur;
  Hote.Disposition().Ajouter(Fiche->PanelPrincipal, TypeAlignement::alClient);
  Fiche->PanelPrincipal->show();
  Fiche->DefinirAdministrant(NumeroUtilisateur);
}

void FermerAdministrationUtilisateurs() {
  if (!Fiche) return;
  Fiche->FermerPages();
  Fiche->RendrePanneau();
  ::DefinirAdministrant(0);
  DifferLiberationFiche(Fiche);
  Fiche = nullptr;
}

void RafraichirAdministrationUtilisateurs() {
  if (!Fiche) return;
  RafraichirListeUtilisateurs();
  if (Fiche->RafraichirProfils) Fiche->RafraichirProfils();
  RafraichirListesAffectation();
}

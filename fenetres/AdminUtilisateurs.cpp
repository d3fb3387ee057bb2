/*
 * Builds the administration form, lends its main panel to a host panel and fills one tab at a
 * time. Opening stores the caller's routines, moves the panel into the host, then sets the
 * administering user, which leads to the first page being filled. Each change of tab goes through
 * OngletAdminUtilisateursChange, which closes the pages before opening the selected one. Closing
 * goes the other way: pages, panel, administering user, then deferred release of the form.
 */
#include "fenetres/AdminUtilisateurs.h"

#include <QLayout>
#include <QTabWidget>

#include "fenetres/Administrant.h"
#include "fenetres/ListeUtilisateurs.h"
#include "fenetres/ListesAffectationUtilisateurs.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "ui/Alignement.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

// Non-null exactly while the administration is open, apart from the moment of its making; the
// open, close and refresh functions test it.
TFicheAdminUtilisateurs* FicheAdmin = nullptr;

// A tab page holding one panel across it.
QWidget* Page(const char* Nom, TTyxPanel*& Contenu, const char* NomContenu) {
  auto* P = new QWidget;
  P->setObjectName(Nom);
  auto* Disposition = new TDispositionAlignee(P);
  // Contenu refers to the caller's pointer, so this assignment fills the form's own panel member.
  Contenu = PanneauSansBiseau(P, NomContenu);
  Disposition->Ajouter(Contenu, TypeAlignement::alClient);
  return P;
}

}  // namespace

TFicheAdminUtilisateurs::TFicheAdminUtilisateurs() {
  resize(900, 600);
  FDisposition = new TDispositionAlignee(this);
  PanelPrincipal = PanneauSansBiseau(this, "PanelPrincipal");
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
  PanelOption = PanneauSansBiseau(PanelPrincipal, "PanelOption");
  PanelPrincipal->Disposition().Ajouter(PanelOption, TypeAlignement::alClient);
  OngletAdminUtilisateurs = new QTabWidget(PanelOption);
  OngletAdminUtilisateurs->setObjectName("OngletAdminUtilisateurs");
  PanelOption->Disposition().Ajouter(OngletAdminUtilisateurs, TypeAlignement::alClient);
  TabUtilisateurs = Page("TabUtilisateurs", PanelUtilisateurs, "PanelUtilisateurs");
  TabProfils = Page("TabProfils", PanelProfils, "PanelProfils");
  TabAffectation = Page("TabAffectation", PanelAffectation, "PanelAffectation");
  // The order here fixes the tab indexes 0, 1 and 2 that FormCreate uses for the titles and
  // OngletAdminUtilisateursChange for its cases. Titles stay empty until FormCreate translates
  // them.
  for (QWidget* P : {TabUtilisateurs, TabProfils, TabAffectation})
    OngletAdminUtilisateurs->addTab(P, QString());
}

TFicheAdminUtilisateurs::~TFicheAdminUtilisateurs() {
  // Release is deferred, so another form may already be open when this one is destroyed; the test
  // keeps its pointer from being cleared.
  if (FicheAdmin == this) FicheAdmin = nullptr;
}

void TFicheAdminUtilisateurs::FormCreate() {
  const char* Cles[] = {"AdministrationUtilisateursEcrAdminUtilisateursListeUtilisateurs",
                        "AdministrationUtilisateursEcrAdminUtilisateursProfilsUtilisateurs",
                        "AdministrationUtilisateursEcrAdminUtilisateursAffectationUtilisateursProfils"};
  for (int i = 0; i < 3; ++i) OngletAdminUtilisateurs->setTabText(i, VersQString(TraduireCle(Cles[i])));
  // Connected only now, after the constructor has added the tabs: adding the first tab changes the
  // current index and would already have tried to fill a page.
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
  // Tab 0 is already current, so Qt would emit no currentChanged and the page has to be filled
  // directly.
  OngletAdminUtilisateursChange();
}

void TFicheAdminUtilisateurs::FermerPages() {
  FermerListeUtilisateurs();
  // The caller may give no routine, and calling an empty std::function throws.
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
  // A panel already at home needs nothing. Otherwise it leaves the host's layout before changing
  // parent, and becomes a child of this form again so that it is destroyed with it and not left in
  // the host.
  if (PanelPrincipal->parentWidget() == this) return;
  if (QWidget* Hote = PanelPrincipal->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelPrincipal);
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

TFicheAdminUtilisateurs* FicheAdminUtilisateurs() {
  return FicheAdmin;
}

void OuvrirAdministrationUtilisateurs(TTyxCustomPanel& Hote, int32_t NumeroUtilisateur,
                                      TypeOuvrirPage OuvrirProfils, TCouleur Couleur,
                                      TypeActionPage RafraichirProfils, TypeActionPage FermerProfils) {
  if (FicheAdmin) return;
  LibererFichesDifferees();
  FicheAdmin = TFiche::Creer<TFicheAdminUtilisateurs>();
  // The routines must be in place before DefinirAdministrant below, which closes the pages through
  // FermerProfils before filling the first.
  FicheAdmin->OuvrirProfils = std::move(OuvrirProfils);
  FicheAdmin->RafraichirProfils = std::move(RafraichirProfils);
  FicheAdmin->FermerProfils = std::move(FermerProfils);
  FicheAdmin->CouleurTitres = Couleur;
  Hote.Disposition().Ajouter(FicheAdmin->PanelPrincipal, TypeAlignement::alClient);
  FicheAdmin->PanelPrincipal->show();
  FicheAdmin->DefinirAdministrant(NumeroUtilisateur);
}

void FermerAdministrationUtilisateurs() {
  if (!FicheAdmin) return;
  // The panel goes back before the form is queued, and the pointer is cleared last so that a new
  // opening makes a new form even if this one still awaits release.
  FicheAdmin->FermerPages();
  FicheAdmin->RendrePanneau();
  ::DefinirAdministrant(0);
  DifferLiberationFiche(FicheAdmin);
  FicheAdmin = nullptr;
}

void RafraichirAdministrationUtilisateurs() {
  if (!FicheAdmin) return;
  RafraichirListeUtilisateurs();
  if (FicheAdmin->RafraichirProfils) FicheAdmin->RafraichirProfils();
  RafraichirListesAffectation();
}

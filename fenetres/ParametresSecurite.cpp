/*
 * Builds the client/server security settings page in Qt and converts between its controls and one
 * text of settings. ChargerTexte parses that text into the level slider, the option buttons and
 * FPlages, and TexteParametres writes it back; the address lists are views over FPlages, filtered
 * by kind. A user's change reaches Notifier, which hands the new text to the SurModification
 * handler and reloads FTexteEnVigueur if the handler throws. AfficherParametresSecurite creates
 * the form and puts its main panel in a host, BrancherParametresSecurite then plugs it to a
 * settings object, and MasquerParametresSecurite unplugs it and defers its release.
 */
#include "fenetres/ParametresSecurite.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>
#include <charconv>
#include <numeric>

#include "network/BlackListageClientServeur.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "runtime/Dialogues.h"
#include "runtime/ErreurConversion.h"
#include "ui/Alignement.h"
#include "ui/Canevas.h"
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"
#include "users/ParametreSecuriteClientServeur.h"

// The single current form, or null when there is none. AfficherParametresSecurite replaces it, so
// a pointer copied from here must not be kept across that call.
TFicheParametreSecuriteClientServeur* FicheParametreSecuriteClientServeur = nullptr;

namespace {

constexpr TCouleur VertSecurite = CouleurRvb(0, 0x99, 0);  // the title's 0x9900
constexpr TCouleur VertPlage = CouleurRvb(0, 0x80, 0);
constexpr TCouleur GrisPlage = CouleurRvb(0x80, 0x80, 0x80);
constexpr int HauteurPages = 229, HauteurPagesConnexions = 329;

// Keys are whole CLE literals, so that the keys' check finds each in the language module.
std::string TexteSecurite(const char* Cle) {
  return TraduireCle(Cle);
}

// Takes the text before the first separator and removes it, with the separator, from Reste.
// "IP:a:b" cut at ':' returns "IP" and leaves "a:b". Without a separator the whole text is
// returned and Reste becomes empty, so repeated calls end up giving empty parts instead of
// failing.
std::string CouperSecurite(std::string& Reste, char Separateur) {
  const size_t Position = Reste.find(Separateur);
  std::string Partie = Reste.substr(0, Position);
  Reste.erase(0, Position == std::string::npos ? Reste.size() : Position + 1);
  return Partie;
}

// The links of the five check boxes, in their order.
constexpr uint8_t LiensSecurite[5][2] = {{AdresseServeur, AdresseServeurHttp},
                                         {AdresseServeur, AdresseClient},
                                         {AdresseServeur, AdresseServiceWeb},
                                         {AdresseServeurHttp, AdresseClient},
                                         {AdresseServiceWeb, AdresseClient}};

QLabel* LibelleSecurite(QWidget* Parent, QRect Place) {
  auto* L = new QLabel(Parent);
  L->setTextFormat(Qt::PlainText);
  L->setWordWrap(true);
  L->setGeometry(Place);
  return L;
}

// Sets the visible text through whichever of three Qt base classes the widget has; check boxes and
// radio buttons both go through QAbstractButton. A widget of another type is left unchanged,
// without an error.
void Texte(QWidget* W, const std::string& T) {
  if (auto* L = dynamic_cast<QLabel*>(W))
    L->setText(VersQString(T));
  else if (auto* G = dynamic_cast<QGroupBox*>(W))
    G->setTitle(VersQString(T));
  else if (auto* B = dynamic_cast<QAbstractButton*>(W))
    B->setText(VersQString(T));
}

}  // namespace

TFicheParametreSecuriteClientServeur::TFicheParametreSecuriteClientServeur() {
  resize(720, 450);
  TyxPanelPrincipal = new TTyxPanel(this);
  TyxPanelPrincipal->DefinirBevelOuter(TypeBiseau::bvNone);
  TyxPanelPrincipal->setGeometry(0, 0, 720, 450);
  TyxPanelTitre = new TTyxPanel(TyxPanelPrincipal);
  TyxPanelTitre->setGeometry(0, 0, 720, 24);
  TyxPanelTitre->DefinirBevelOuter(TypeBiseau::bvNone);
  TyxPanelTitre->DefinirAlignment(TypeAlignementTexte::taLeftJustify);

  GroupBoxNiveauSecurite = new QGroupBox(TyxPanelPrincipal);
  GroupBoxNiveauSecurite->setGeometry(4, 28, 712, 150);
  TrackBarNiveauSecurite = new QSlider(Qt::Horizontal, GroupBoxNiveauSecurite);
  // The slider value is the stored level itself, from 1 to 4. Qt clamps to this range, so a level
  // of 9 read from a text becomes 4.
  TrackBarNiveauSecurite->setRange(1, 4);
  TrackBarNiveauSecurite->setPageStep(1);
  TrackBarNiveauSecurite->setTickPosition(QSlider::TicksBelow);
  TrackBarNiveauSecurite->setGeometry(12, 24, 240, 30);
  TTyxPanel** Niveaux[] = {&TyxPanelTexteNiveauDesactive, &TyxPanelTexteNiveauFaible,
                           &TyxPanelTexteNiveauMoyen, &TyxPanelTexteNiveauEleve};
  // The four captions are 64 pixels wide and start at 4, 68, 132 and 196, which spreads them below
  // the slider in the order of its levels.
  int X = 4;
  for (TTyxPanel** P : Niveaux) {
    *P = new TTyxPanel(GroupBoxNiveauSecurite);
    (*P)->DefinirBevelOuter(TypeBiseau::bvNone);
    (*P)->setGeometry(X, 58, 64, 20);
    X += 64;
  }
  LabelTitreTexteNiveauSecurite = LibelleSecurite(GroupBoxNiveauSecurite, {270, 20, 430, 18});
  LabelTitreTexteNiveauSecurite->setFont(PoliceKy{"Arial", 13, true}.VersQFont());
  LabelProtectionDesIdentifiants = LibelleSecurite(GroupBoxNiveauSecurite, {270, 42, 430, 32});
  LabeljournalisationSaturation = LibelleSecurite(GroupBoxNiveauSecurite, {270, 76, 430, 32});
  LabelLimitationDuNombreDeTentative = LibelleSecurite(GroupBoxNiveauSecurite, {270, 110, 430, 32});
  TyxPanelEspaceSurSecurite = new TTyxPanel(TyxPanelPrincipal);
  TyxPanelEspaceSurSecurite->DefinirBevelOuter(TypeBiseau::bvNone);
  TyxPanelEspaceSurSecurite->setGeometry(0, 178, 720, 8);

  PageControlSecurite = new QTabWidget(TyxPanelPrincipal);
  PageControlSecurite->setGeometry(4, 188, 712, HauteurPages);
  TabSheetTouteConnexion = new QWidget;
  TabSheetVoirLesConnexions = new QWidget;
  PageControlSecurite->addTab(TabSheetTouteConnexion, QString());
  PageControlSecurite->addTab(TabSheetVoirLesConnexions, QString());
  PanelVoirLesConnexions = new QWidget(TabSheetVoirLesConnexions);
  PanelVoirLesConnexions->setGeometry(0, 0, 706, HauteurPagesConnexions - 30);

  QWidget* Page = TabSheetTouteConnexion;
  // Each list made here gets its columns and callbacks from DefinirListe at once, so a list is
  // never left without its painters.
  const auto NouvelleListe = [this](QWidget* Parent, QRect Place) {
    auto* L = new TTyxStringList(Parent);
    L->setGeometry(Place);
    DefinirListe(*L);
    return L;
  };
  GroupBoxPrivilegiees = new QGroupBox(Page);
  GroupBoxPrivilegiees->setGeometry(4, 2, 226, 192);
  LabelPrivilegiees = LibelleSecurite(GroupBoxPrivilegiees, {6, 16, 214, 30});
  TyxStringListAdressesPrivilegieesClient = NouvelleListe(GroupBoxPrivilegiees, {6, 48, 214, 138});

  GroupBoxAddressesControlees = new QGroupBox(Page);
  GroupBoxAddressesControlees->setGeometry(234, 2, 226, 192);
  RadioButtonadresseinterdiction = new QRadioButton(GroupBoxAddressesControlees);
  RadioButtonadresseinterdiction->setGeometry(6, 16, 214, 18);
  RadioButtonadresseautorisation = new QRadioButton(GroupBoxAddressesControlees);
  RadioButtonadresseautorisation->setGeometry(6, 34, 214, 18);
  // Both radio buttons share a parent, so Qt keeps them exclusive: checking one unchecks the
  // other. One must start checked, because the rest of the code tests the interdiction button
  // alone and takes unchecked to mean authorisation.
  RadioButtonadresseinterdiction->setChecked(true);
  LabelControleesHaut = LibelleSecurite(GroupBoxAddressesControlees, {6, 52, 214, 28});
  TyxStringListAdresseInterditeCLient = NouvelleListe(GroupBoxAddressesControlees, {6, 80, 214, 78});
  LabelControleesBas = LibelleSecurite(GroupBoxAddressesControlees, {6, 160, 214, 28});

  GroupBoxadressecorvalanet = new QGroupBox(Page);
  GroupBoxadressecorvalanet->setGeometry(464, 2, 238, 192);
  CheckBoxFiltrageDesApplications = new QCheckBox(GroupBoxadressecorvalanet);
  CheckBoxFiltrageDesApplications->setGeometry(6, 16, 226, 18);
  Labelautorisercorvalanet = LibelleSecurite(GroupBoxadressecorvalanet, {6, 34, 226, 16});
  TyxStringListSaisissezIPPosteNet = NouvelleListe(GroupBoxadressecorvalanet, {6, 50, 214, 50});
  CheckBoxcorvalaNetInterdireClient = new QCheckBox(GroupBoxadressecorvalanet);
  CheckBoxcorvalaNetInterdireClient->setGeometry(6, 100, 226, 18);
  Labelautoriserserviceweb = LibelleSecurite(GroupBoxadressecorvalanet, {6, 118, 226, 16});
  TyxStringListSaisissezIPPosteServiceweb = NouvelleListe(GroupBoxadressecorvalanet, {6, 134, 214, 36});
  CheckBoxServicewebInterdireClient = new QCheckBox(GroupBoxadressecorvalanet);
  CheckBoxServicewebInterdireClient->setGeometry(6, 170, 226, 18);

  GroupBoxAdresseServeur = new QGroupBox(Page);
  // This group has the same place and size as GroupBoxPrivilegiees. FormCreate hides it, but its
  // list and boxes still exist and still take part in loading and writing the settings.
  GroupBoxAdresseServeur->setGeometry(4, 2, 226, 192);
  LabelAutoriserserveur = LibelleSecurite(GroupBoxAdresseServeur, {6, 16, 214, 16});
  TyxStringListSaisissezIPPosteServeur = NouvelleListe(GroupBoxAdresseServeur, {6, 32, 214, 90});
  CheckBoxcorvalaNetPourServeurServeurhttp = new QCheckBox(GroupBoxAdresseServeur);
  CheckBoxcorvalaNetPourServeurServeurhttp->setGeometry(6, 124, 214, 18);
  CheckBoxcorvalaNetPourServeurClient = new QCheckBox(GroupBoxAdresseServeur);
  CheckBoxcorvalaNetPourServeurClient->setGeometry(6, 144, 214, 18);
  CheckBoxcorvalaNetPourServeurInterdireServiceweb = new QCheckBox(GroupBoxAdresseServeur);
  CheckBoxcorvalaNetPourServeurInterdireServiceweb->setGeometry(6, 164, 214, 18);

  // The connections come after the controls are built, so the range, the initial radio state and
  // the first tab set above trigger no handler. valueChanged also fires when code sets the slider,
  // which is why ChargerTexte needs the FChargement flag.
  QObject::connect(TrackBarNiveauSecurite, &QSlider::valueChanged, this,
                   [this](int) { ExecuterProtege([this] { NiveauChange(); }); });
  // Qt emits clicked for user actions but not for setChecked, so boxes filled by ChargerTexte do
  // not come back through CaseCliquee as if the user had changed them.
  for (QAbstractButton* B : std::initializer_list<QAbstractButton*>{
           CheckBoxFiltrageDesApplications, RadioButtonadresseinterdiction, RadioButtonadresseautorisation,
           CheckBoxcorvalaNetPourServeurServeurhttp, CheckBoxcorvalaNetPourServeurClient,
           CheckBoxcorvalaNetPourServeurInterdireServiceweb, CheckBoxcorvalaNetInterdireClient,
           CheckBoxServicewebInterdireClient})
    QObject::connect(B, &QAbstractButton::clicked, this,
                     [this] { ExecuterProtege([this] { CaseCliquee(); }); });
  QObject::connect(PageControlSecurite, &QTabWidget::currentChanged, this,
                   [this](int Page) { ExecuterProtege([this, Page] { ChangerPage(Page); }); });
}

// Gives a list its two address columns and the callbacks that paint, edit and delete ranges. The
// list holds no ranges of its own: painting reads a snapshot of FPlages, and edits and deletions
// change FPlages and then refresh the lists.
void TFicheParametreSecuriteClientServeur::DefinirListe(TTyxStringList& Liste) {
  Liste.SetTyxOptions(TTyxOptions{TTyxOption::AvecCreation, TTyxOption::AvecSuppression});
  Liste.SetFixedCols(0);
  // Two rows stand above the ranges, and the title painter fills only row 0. RafraichirListes adds
  // the same 2 to its row count, so both numbers must change together.
  Liste.SetFixedRows(2);
  Liste.SetDefaultRowHeight(18);
  TTyxStringList* L = &Liste;
  for (int Colonne = 1; Colonne <= 2; ++Colonne) {
    // Colonne is captured by value because the callbacks run long after this loop has ended. Here
    // it counts from 1: column 1 is the start of the range and column 2 its end.
    auto Titre = [Colonne](TTyxStringList& Emetteur, int, int Ligne, uint8_t, const QRect& R) {
      if (Ligne != 0) return;
      TCanevas& C = Emetteur.Canevas();
      C.Pinceau.Couleur = Emetteur.FixedColor();
      C.Pinceau.Vide = false;
      C.Remplir(R);
      C.Police.Gras = true;
      C.Pinceau.Vide = true;
      C.TexteDans(R,
                  TexteSecurite(Colonne == 1 ? CLE("EcrParametreSecuriteClientServeurDe")
                                             : CLE("EcrParametreSecuriteClientServeurA")),
                  Qt::AlignCenter);
    };
    // Shows the first address while the second is awaited. Only column 1 has something to show,
    // since the second address is stored together with the first as a finished range.
    auto Creation = [this, Colonne](TTyxStringList& Emetteur, int, int, uint8_t, const QRect& R) {
      if (Colonne != 1 || FAdresseEnAttente.empty()) return;
      TCanevas& C = Emetteur.Canevas();
      C.Police.Gras = true;
      C.Pinceau.Vide = true;
      C.TexteDans(R.adjusted(2, 0, 0, 0), FAdresseEnAttente, Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto Donnees = [this, Colonne](TTyxStringList& Emetteur, int, int, uint8_t, const QRect& R) {
      // The cursor can pass the end of the snapshot when there are more rows to paint than ranges,
      // so the cell is then left blank.
      if (FPlaceParcours >= FParcours.size()) return;
      const TypePlageSecurite& P = FParcours[FPlaceParcours];
      TCanevas& C = Emetteur.Canevas();
      C.Police.Gras = true;
      // Controlled ranges are green, privileged ones blue and forbidden ones red. The application
      // lists fall in the default case and turn grey while filtering is unticked, to show that
      // their ranges are kept but their filter is off.
      switch (P.Genre) {
        case AdresseControlee:
          C.Police.Couleur = VertPlage;
          break;
        case AdressePrivilegiee:
          C.Police.Couleur = clBlue;
          break;
        case AdresseInderdite:
          C.Police.Couleur = clRed;
          break;
        default:
          C.Police.Couleur = CheckBoxFiltrageDesApplications->isChecked() ? VertPlage : GrisPlage;
      }
      C.Pinceau.Vide = true;
      C.TexteDans(R.adjusted(2, 0, 0, 0), Colonne == 1 ? P.De : P.A, Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto Edition = [this, L](TTyxStringList&, int C, int Ligne, bool& Continuer, TypeToucheDeValidation&) {
      EditerCellule(*L, C, Ligne, Continuer);
    };
    Liste.AjouterColonne(Colonne == 1 ? "ColIp1" : "ColIp2", 100, Titre, Creation, Donnees, Edition, "");
  }
  // Starts a painting pass by copying the ranges this list shows and placing the cursor on the
  // first row asked for. NumeroElement counts from 1 and the vector from 0, so element 3 gives
  // index 2. The clamp stops a negative result from becoming a huge size_t.
  Liste.SurAccederAuPremier = [this, L](TTyxCustomList&, TypeCellule Cellule) {
    FParcours = PlagesListe(*L);
    FPlaceParcours = static_cast<size_t>(std::max(0, L->NumeroElement(Cellule.Ligne) - 1));
  };
  Liste.SurAvancer = [this](TTyxCustomList&, TypeCellule) { ++FPlaceParcours; };
  Liste.SurSuppression = [this, L](TTyxCustomList&) {
    // SupprimerPlage takes a position in the shown list, and each removal shifts the positions
    // after it. Walking the selection backwards keeps the remaining positions right as long as the
    // elements are in rising order.
    for (int N = L->NombreElements(); N >= 1; --N) SupprimerPlage(*L, L->Element(N));
  };
}

// Edits one cell of the creation row. Colonne counts from 0 here, while ValiderAdresse counts from
// 1, hence the Colonne + 1 below.
void TFicheParametreSecuriteClientServeur::EditerCellule(TTyxStringList& Liste, int Colonne, int Ligne,
                                                         bool& Continuer) {
  // The second cell starts from the first address, so a range with close ends needs only a few
  // characters changed, and a single address is entered by confirming it twice.
  std::string Saisi = Colonne == 1 ? FAdresseEnAttente : std::string();
  TypeToucheDeValidation Touche = TypeToucheDeValidation::tvRetour;
  // A false return stops the entry before ValiderAdresse, so nothing is stored and no change is
  // notified.
  if (!SaisirDansCellule(Liste, TypeDonneeSaisie::tdsTexte, Colonne, Ligne,
                         static_cast<int>(TypePlageSecurite::LongueurAdresse), 0, false, {}, Touche, Saisi)) {
    Continuer = false;
    return;
  }
  // A valid first address goes on to the second; anything else ends the row.
  const bool Valide = ValiderAdresse(Liste, Colonne + 1, Saisi);
  Continuer = Valide && Colonne == 0;
}

// Sets the captions and the starting state. The lists, level, activation rule and reference text
// are settled at the end in that order, as the text is computed from the final state of the
// controls.
void TFicheParametreSecuriteClientServeur::FormCreate() {
  TyxPanelTitre->DefinirCaption(" " +
                                TexteSecurite(CLE("EcrParametreSecuriteClientServeurParametreDeSecurite")));
  TyxPanelTitre->DefinirColor(VertSecurite);
  PoliceKy Titre{"Arial", 14, true};
  Titre.Couleur = clWhite;
  TyxPanelTitre->DefinirPolice(Titre);
  Texte(GroupBoxNiveauSecurite,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurControleAdresseIPNonPrivilegiees")));
  TyxPanelTexteNiveauDesactive->DefinirCaption(
      TexteSecurite(CLE("EcrParametreSecuriteClientServeurDesactive")));
  TyxPanelTexteNiveauFaible->DefinirCaption(TexteSecurite(CLE("EcrParametreSecuriteClientServeurFaible")));
  TyxPanelTexteNiveauMoyen->DefinirCaption(TexteSecurite(CLE("EcrParametreSecuriteClientServeurMoyen")));
  TyxPanelTexteNiveauEleve->DefinirCaption(TexteSecurite(CLE("EcrParametreSecuriteClientServeurEleve")));
  Texte(CheckBoxcorvalaNetInterdireClient,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurInterdireAdressesKYClient")));
  Texte(CheckBoxServicewebInterdireClient,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurInterdireAdressesKYClient")));
  PageControlSecurite->setTabText(
      0, VersQString(TexteSecurite(CLE("EcrParametreSecuriteClientServeurGestionAdresse"))));
  PageControlSecurite->setTabText(
      1, VersQString(TexteSecurite(CLE("EcrParametreSecuriteClientServeurVoirLesConnexions"))));
  // The literal is split because a hexadecimal escape takes in every hex digit that follows:
  // joined to "es", the second \xE9 would swallow the 'e'. The first one is followed by 'g', which
  // ends it.
  Texte(GroupBoxPrivilegiees, TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdressesPrivil\xE9gi\xE9"
                                                "es")));
  Texte(LabelPrivilegiees,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdressesPeuventToujoursConnecterServeur")));
  for (QWidget* W : std::initializer_list<QWidget*>{GroupBoxAdresseServeur, CheckBoxFiltrageDesApplications,
                                                    GroupBoxadressecorvalanet})
    Texte(W, TexteSecurite(CLE("EcrParametreSecuriteClientServeurFiltragesDesApplications")));
  Texte(LabelAutoriserserveur,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurConnecterKYServeurUniquementDepuis")));
  Texte(Labelautorisercorvalanet,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurConnecterKYnetUniquementDepuis")));
  Texte(Labelautoriserserviceweb,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurConnecterKYServiceWebUniquement")));
  Texte(RadioButtonadresseautorisation,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurGereradressesParAutorisation")));
  Texte(RadioButtonadresseinterdiction,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurGereradressesParInterdiction")));
  Texte(GroupBoxAddressesControlees,
        TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdressesControlees")));
  GroupBoxAdresseServeur->hide();
  FTextesNiveaux = {TexteSecurite(CLE("EcrParametreSecuriteClientServeurDesactive")),
                    TexteSecurite(CLE("EcrParametreSecuriteClientServeurNiveauFaible")),
                    TexteSecurite(CLE("EcrParametreSecuriteClientServeurNiveauMoyen")),
                    TexteSecurite(CLE("EcrParametreSecuriteClientServeurNiveauEleve"))};
  RafraichirListes();
  // Signals are blocked so that setting level 3 does not run NiveauChange, which is then called
  // once explicitly. The captions are thus filled even if the slider already stood at 3.
  TrackBarNiveauSecurite->blockSignals(true);
  TrackBarNiveauSecurite->setValue(3);
  TrackBarNiveauSecurite->blockSignals(false);
  NiveauChange();
  AppliquerRegleActivation();
  // Gives Notifier a text to return to if the very first change is refused.
  FTexteEnVigueur = TexteParametres();
}

void TFicheParametreSecuriteClientServeur::FormDestroy() {
  FPlages.clear();
}

int32_t TFicheParametreSecuriteClientServeur::Niveau() const {
  return TrackBarNiveauSecurite->value();
}

// Redraws the captions and the description for the current level, then notifies. It also runs
// while a text is being loaded, where Notifier returns at once because FChargement is set.
void TFicheParametreSecuriteClientServeur::NiveauChange() {
  const int32_t N = Niveau();
  TTyxPanel* Panneaux[] = {TyxPanelTexteNiveauDesactive, TyxPanelTexteNiveauFaible, TyxPanelTexteNiveauMoyen,
                           TyxPanelTexteNiveauEleve};
  for (int I = 0; I < 4; ++I) {
    PoliceKy P = Panneaux[I]->Police();
    // Panels count from 0 and levels from 1: at level 3 the panel of index 2 is bold. The first
    // panel turns red only when it is the chosen one.
    P.Gras = I + 1 == N;
    P.Couleur = I == 0 && N == 1 ? clRed : clBlack;
    Panneaux[I]->DefinirPolice(P);
  }
  const std::string P =
      TexteSecurite(CLE("EcrParametreSecuriteClientServeurProtectionIdentifiantsMotPasseUtilisateurs"));
  const std::string L = TexteSecurite(CLE("EcrParametreSecuriteClientServeurLimitationNombreTentatives"));
  std::string Titre, Protection, Journal, Tentatives;
  // The default branch serves level 4, the top of the slider's range. The attempt figures fall
  // from 200 to 100 to 50 as the level rises; they are display text here, and what is handed on is
  // the level number.
  switch (N) {
    case 1:
      Titre = TexteSecurite(CLE("EcrParametreSecuriteClientServeurDesactive"));
      Protection =
          TexteSecurite(CLE("EcrParametreSecuriteClientServeurSRVAucuneProtectionIdentifiantsMotsPasse"));
      Journal =
          TexteSecurite(CLE("EcrParametreSecuriteClientServeurSRVAucuneJournalisationSaturationServeur"));
      Tentatives = TexteSecurite(
          CLE("EcrParametreSecuriteClientServeurSRVAucuneProtectionContreTentativesSaturationServeur"));
      break;
    case 2:
      Titre = TexteSecurite(CLE("EcrParametreSecuriteClientServeurNiveauFaible"));
      Protection =
          P + " (" + TexteSecurite(CLE("EcrParametreSecuriteClientServeur1MinuteBlocage5essais")) + ")";
      Journal = TexteSecurite(CLE("EcrParametreSecuriteClientServeurJournalisationSaturationServeur30"));
      Tentatives = L + " (200)";
      break;
    case 3:
      Titre = TexteSecurite(CLE("EcrParametreSecuriteClientServeurNiveauMoyen"));
      Protection =
          P + " (" + TexteSecurite(CLE("EcrParametreSecuriteClientServeur1MinuteBlocage3essais")) + ")";
      Journal = TexteSecurite(CLE("EcrParametreSecuriteClientServeurJournalisationSaturationServeur30"));
      Tentatives = L + " (100)";
      break;
    default:
      Titre = TexteSecurite(CLE("EcrParametreSecuriteClientServeurNiveauEleve"));
      Protection =
          P + " (" + TexteSecurite(CLE("EcrParametreSecuriteClientServeur5MinuteBlocage3essais")) + ")";
      Journal = TexteSecurite(CLE("EcrParametreSecuriteClientServeurJournalisationSaturationServeur10"));
      Tentatives = L + " (50)";
  }
  Texte(LabelTitreTexteNiveauSecurite, Titre);
  Texte(LabelProtectionDesIdentifiants, "- " + Protection);
  Texte(LabeljournalisationSaturation, "- " + Journal);
  Texte(LabelLimitationDuNombreDeTentative, "- " + Tentatives);
  Notifier();
}

// Offers the current state to the handler. Without a handler, or during a load, it does nothing,
// so filling the controls from a text cannot send that text back to its owner.
void TFicheParametreSecuriteClientServeur::Notifier() {
  if (!SurModification || FChargement) return;
  const std::string Nouveau = TexteParametres();
  try {
    SurModification(*this, Nouveau);
    // Reached only when the handler has returned normally, so FTexteEnVigueur never holds a
    // refused text.
    FTexteEnVigueur = Nouveau;
  } catch (const std::exception& E) {
    // The owner did not take it: back to what is in force.
    InformerUtilisateur(E.what());
    ChargerTexte(FTexteEnVigueur);
  }
}

// Adds a range unless an equal one is already there, and returns whether it was added. Insertion
// order is kept, as Ordre1 uses it between ranges of the same kind.
bool TFicheParametreSecuriteClientServeur::Inserer(const TypePlageSecurite& Plage) {
  if (std::find(FPlages.begin(), FPlages.end(), Plage) != FPlages.end()) return false;
  FPlages.push_back(Plage);
  return true;
}

// Returns indices into FPlages sorted by kind, leaving FPlages as it is. The sort is stable: kinds
// 4, 2, 4 give indices 1, 0, 2. Display, deletion and writing share this order, which is what
// makes a position in a list point to the right range. The indices are stale once FPlages changes.
std::vector<size_t> TFicheParametreSecuriteClientServeur::Ordre1() const {
  std::vector<size_t> Rangs(FPlages.size());
  std::iota(Rangs.begin(), Rangs.end(), 0);
  std::stable_sort(Rangs.begin(), Rangs.end(),
                   [this](size_t A, size_t B) { return FPlages[A].Genre < FPlages[B].Genre; });
  return Rangs;
}

// Replaces the ranges and links with those of the text and applies the level and options it names.
// A text with another version header leaves the ranges and links empty and the other controls as
// they were.
void TFicheParametreSecuriteClientServeur::ChargerTexte(const std::string& Nouveau) {
  const bool ChargementAvant = FChargement;
  FChargement = true;
  // Restores the flag on every way out, including the exception for a bad level; left set, it
  // would silence Notifier for good. The earlier value is restored rather than false, so a nested
  // load does not end the outer one's protection.
  struct TFin {
    bool& Drapeau;
    bool Avant;
    ~TFin() { Drapeau = Avant; }
  } Fin{FChargement, ChargementAvant};
  // The text names ticked links only, so a missing link means an unticked box and the boxes must
  // start cleared.
  for (QCheckBox* C : CasesLiens()) C->setChecked(false);
  FPlages.clear();
  // Parsing consumes this copy. Nouveau may be FTexteEnVigueur itself, as when Notifier goes back
  // to it, so it must stay intact until the last line.
  std::string Reste = Nouveau;
  if (CouperSecurite(Reste, ';') == "version 1.0") {
    for (;;) {
      std::string Item = CouperSecurite(Reste, ';');
      // An empty item ends the list. TexteParametres closes with ";;" to produce one, and a text
      // that simply runs out gives one too.
      if (Item.empty()) break;
      const std::string Mot = CouperSecurite(Item, ':');
      if (Mot == "BOOLEAN") {
        const std::string Nom = CouperSecurite(Item, ':');
        if (Nom == "FiltrageDesApplications")
          CheckBoxFiltrageDesApplications->setChecked(Item == "1");
        else if (Nom == "GererParInterdiction")
          (Item == "1" ? RadioButtonadresseinterdiction : RadioButtonadresseautorisation)->setChecked(true);
      } else if (Mot == "IP") {
        TypePlageSecurite P;
        P.De = CouperSecurite(Item, ':').substr(0, TypePlageSecurite::LongueurAdresse);
        P.A = CouperSecurite(Item, ':').substr(0, TypePlageSecurite::LongueurAdresse);
        P.Genre = TClassParametreSecuriteClientServeur::GenreAdresseDepuisNom(CouperSecurite(Item, ':'));
        P.Genre2 = TClassParametreSecuriteClientServeur::GenreAdresseDepuisNom(CouperSecurite(Item, ':'));
        // "IP:::X:Y" has both addresses empty and stands for a link between two kinds of program,
        // not a range. Its two kinds are looked up in LiensSecurite to find the box to tick; a
        // pair not in the table ticks none.
        const bool Lien = P.De.empty() && P.A.empty();
        // A range is a range whatever its second name says: it shows in its list and is written back.
        if (!Lien) P.Genre2 = AdresseAucune;
        Inserer(P);
        if (Lien) {
          const std::vector<QCheckBox*> Cases = CasesLiens();
          for (size_t I = 0; I < Cases.size(); ++I)
            if (LiensSecurite[I][0] == P.Genre && LiensSecurite[I][1] == P.Genre2) Cases[I]->setChecked(true);
        }
      } else if (Mot == "NiveauSecurite") {
        int32_t Valeur = 0;
        // The whole item must be a number: from_chars stops at the first character it cannot use,
        // so "3x" leaves Ptr short of the end and is refused, as are "+3" and an empty item.
        const auto [Ptr, Erreur] = std::from_chars(Item.data(), Item.data() + Item.size(), Valeur);
        if (Item.empty() || Erreur != std::errc() || Ptr != Item.data() + Item.size())
          throw EErreurConversion("'" + Item + "' n'est pas un entier valide");
        TrackBarNiveauSecurite->setValue(Valeur);
      }
    }
  }
  RafraichirListes();
  AppliquerRegleActivation();
  FTexteEnVigueur = Nouveau;
}

// Gives the name under which a kind is written. Kind 0 is handled apart, so kinds 1 to 9 use index
// Genre - 1: kind 2 gives the AdresseControlee name. ChargerTexte reads these names back through
// GenreAdresseDepuisNom, so both sides must keep the same spelling.
std::string TFicheParametreSecuriteClientServeur::NomGenre(uint8_t Genre) {
  if (Genre == 0) return "ParametreSecuriteClientServeur_Erreur";
  static constexpr const char* Noms[] = {"ParametreSecuriteClientServeur_Aucune",
                                         "ParametreSecuriteClientServeur_AdresseControlee",
                                         "ParametreSecuriteClientServeur_AdressePrivilegiee",
                                         "ParametreSecuriteClientServeur_AdresseInderdite",
                                         "ParametreSecuriteClientServeur_AdresseServeur",
                                         "ParametreSecuriteClientServeur_AdresseServeurHttp",
                                         "ParametreSecuriteClientServeur_AdresseRelais",
                                         "ParametreSecuriteClientServeur_AdresseServiceWeb",
                                         "ParametreSecuriteClientServeur_AdresseClient"};
  return Genre <= 9 ? Noms[Genre - 1] : "Erreur";
}

// Writes the state of the controls in the form ChargerTexte reads. Level 3, management by
// interdiction, no filtering and no ranges or links give "version
// 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;;".
std::string TFicheParametreSecuriteClientServeur::TexteParametres() const {
  std::string T =
      "version 1.0;NiveauSecurite:" + std::to_string(Niveau()) +
      ";BOOLEAN:GererParInterdiction:" + (RadioButtonadresseinterdiction->isChecked() ? "1" : "0") +
      ";BOOLEAN:FiltrageDesApplications:" + (CheckBoxFiltrageDesApplications->isChecked() ? "1" : "0") + ";";
  for (size_t Rang : Ordre1()) {
    const TypePlageSecurite& P = FPlages[Rang];
    // Links loaded from a text also sit in FPlages, with empty addresses. They are skipped here
    // because the boxes decide which links are written below; otherwise an unticked link would
    // come back.
    if (P.De.empty() || P.A.empty()) continue;
    T += "IP:" + P.De + ":" + P.A + ":" + NomGenre(P.Genre) + ":" + NomGenre(P.Genre2) + ";";
  }
  const std::vector<QCheckBox*> Cases = CasesLiens();
  for (size_t I = 0; I < Cases.size(); ++I)
    if (Cases[I]->isChecked())
      T += "IP:::" + NomGenre(LiensSecurite[I][0]) + ":" + NomGenre(LiensSecurite[I][1]) + ";";
  return T + ";";
}

std::vector<TTyxStringList*> TFicheParametreSecuriteClientServeur::Listes() const {
  return {TyxStringListAdressesPrivilegieesClient, TyxStringListAdresseInterditeCLient,
          TyxStringListSaisissezIPPosteNet, TyxStringListSaisissezIPPosteServiceweb,
          TyxStringListSaisissezIPPosteServeur};
}

// The order must match the rows of LiensSecurite, since loading and writing pair the two by index.
std::vector<QCheckBox*> TFicheParametreSecuriteClientServeur::CasesLiens() const {
  return {CheckBoxcorvalaNetPourServeurServeurhttp, CheckBoxcorvalaNetPourServeurClient,
          CheckBoxcorvalaNetPourServeurInterdireServiceweb, CheckBoxcorvalaNetInterdireClient,
          CheckBoxServicewebInterdireClient};
}

// Finds the kind of range a list shows and creates. For the controlled list it depends on the
// radio buttons, so switching them shows another set; the ranges of the other kind stay in FPlages
// and are still written.
uint8_t TFicheParametreSecuriteClientServeur::GenreListe(const TTyxStringList& Liste) const {
  if (&Liste == TyxStringListAdressesPrivilegieesClient) return AdressePrivilegiee;
  if (&Liste == TyxStringListAdresseInterditeCLient)
    return RadioButtonadresseinterdiction->isChecked() ? AdresseInderdite : AdresseControlee;
  if (&Liste == TyxStringListSaisissezIPPosteNet) return AdresseServeurHttp;
  if (&Liste == TyxStringListSaisissezIPPosteServiceweb) return AdresseServiceWeb;
  if (&Liste == TyxStringListSaisissezIPPosteServeur) return AdresseServeur;
  return AdresseErreur;
}

// Returns copies of the ranges a list shows, in display order. Links of the same kind are left out
// by their second kind, and SupprimerPlage must apply the same test for its positions to agree.
std::vector<TypePlageSecurite> TFicheParametreSecuriteClientServeur::PlagesListe(
    const TTyxStringList& Liste) const {
  const uint8_t Genre = GenreListe(Liste);
  std::vector<TypePlageSecurite> Resultat;
  for (size_t Rang : Ordre1())
    if (FPlages[Rang].Genre == Genre && FPlages[Rang].Genre2 == AdresseAucune)
      Resultat.push_back(FPlages[Rang]);
  return Resultat;
}

void TFicheParametreSecuriteClientServeur::RafraichirListes() {
  for (TTyxStringList* L : Listes()) {
    // Three ranges give five rows, the first two being those above the data. The repaint is asked
    // for explicitly because the contents may change while the count stays the same.
    L->SetRowCount(2 + static_cast<int>(PlagesListe(*L).size()));
    L->viewport()->update();
  }
}

// Enables the application lists and link boxes according to the filter box, and words the
// controlled group's labels for the chosen radio button. It also requires the filter box to be
// enabled, so a load while the page is locked does not reopen these controls.
void TFicheParametreSecuriteClientServeur::AppliquerRegleActivation() {
  const bool Filtrage =
      CheckBoxFiltrageDesApplications->isChecked() && CheckBoxFiltrageDesApplications->isEnabled();
  for (QWidget* W :
       std::initializer_list<QWidget*>{TyxStringListSaisissezIPPosteServeur, TyxStringListSaisissezIPPosteNet,
                                       TyxStringListSaisissezIPPosteServiceweb})
    W->setEnabled(Filtrage);
  for (QCheckBox* C : CasesLiens()) C->setEnabled(Filtrage);
  if (RadioButtonadresseinterdiction->isChecked()) {
    Texte(LabelControleesHaut,
          TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdressesConnecterServeur")));
    Texte(LabelControleesBas,
          TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdressesAutoriseesControleur")));
  } else {
    Texte(LabelControleesHaut,
          TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdressesSoumisesServeur")));
    Texte(LabelControleesBas,
          TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdressesInterditesPrivilegiees")));
  }
}

// Disables the input controls. The rule runs first to bring the labels up to date; the lines after
// it also cover the slider, radio buttons and address lists that the rule does not handle.
void TFicheParametreSecuriteClientServeur::VerrouillerSaisie() {
  AppliquerRegleActivation();
  TrackBarNiveauSecurite->setEnabled(false);
  RadioButtonadresseinterdiction->setEnabled(false);
  RadioButtonadresseautorisation->setEnabled(false);
  for (TTyxStringList* L : Listes()) L->setEnabled(false);
  CheckBoxFiltrageDesApplications->setEnabled(false);
  for (QCheckBox* C : CasesLiens()) C->setEnabled(false);
}

void TFicheParametreSecuriteClientServeur::DeverrouillerSaisie() {
  TrackBarNiveauSecurite->setEnabled(true);
  RadioButtonadresseinterdiction->setEnabled(true);
  RadioButtonadresseautorisation->setEnabled(true);
  for (TTyxStringList* L : Listes()) L->setEnabled(true);
  CheckBoxFiltrageDesApplications->setEnabled(true);
  for (QCheckBox* C : CasesLiens()) C->setEnabled(true);
  // Must come after the filter box is enabled again, as the rule treats a disabled box as no
  // filtering. It then disables the lists and link boxes once more if the box is unticked.
  AppliquerRegleActivation();
}

bool TFicheParametreSecuriteClientServeur::AdresseSaisieValide(std::string_view Texte) {
  int Points = 0;
  for (char C : Texte) {
    if (C == '.')
      ++Points;
    else if (C < '0' || C > '9')
      return false;
  }
  if (Points != 3) return false;
  size_t Debut = 0;
  for (int Partie = 0; Partie < 4; ++Partie) {
    // The last part has no point after it and runs to the end of the text.
    const size_t Fin = Partie < 3 ? Texte.find('.', Debut) : Texte.size();
    const std::string_view Morceau = Texte.substr(Debut, Fin - Debut);
    // More than three digits is refused before being read as a number.
    if (Morceau.empty() || Morceau.size() > 3) return false;
    int Valeur = 0;
    for (char C : Morceau) Valeur = Valeur * 10 + (C - '0');
    if (Valeur > 255) return false;
    Debut = Fin + 1;
  }
  return true;
}

// Handles one confirmed address, with Colonne counted from 1. The first is kept in
// FAdresseEnAttente; the second completes the range, stores it and notifies. Returns false when
// the address is refused or a second one comes with no first.
bool TFicheParametreSecuriteClientServeur::ValiderAdresse(TTyxStringList& Liste, int Colonne,
                                                          const std::string& Saisi) {
  if (!AdresseSaisieValide(Saisi)) {
    // A bad second address also drops the first, so the entry starts again from an empty row. The
    // state is reset and a repaint requested before the message is shown.
    FAdresseEnAttente.clear();
    Liste.SetCreationEnCours(false);
    Liste.viewport()->update();
    InformerUtilisateur(TexteSecurite(CLE("EcrParametreSecuriteClientServeurAdresseInvalide")));
    return false;
  }
  if (Colonne == 1) {
    FAdresseEnAttente = Saisi;
    Liste.SetCreationEnCours(true);
    Liste.viewport()->update();
    return true;
  }
  if (FAdresseEnAttente.empty()) return false;
  // The pending address is copied into the range before being cleared. The kind is read now, so it
  // follows the radio buttons as they stand when the range is completed.
  const TypePlageSecurite Plage{FAdresseEnAttente, Saisi, GenreListe(Liste), AdresseAucune};
  FAdresseEnAttente.clear();
  Liste.SetCreationEnCours(false);
  // A duplicate is not added, but the lists are refreshed and the handler is notified all the
  // same. If the handler throws, Notifier reloads the former text and the new range disappears
  // with it.
  Inserer(Plage);
  RafraichirListes();
  Notifier();
  return true;
}

// Removes the range at a position, counted from 1, in what the list shows. A position beyond the
// last matching range removes nothing.
void TFicheParametreSecuriteClientServeur::SupprimerPlage(TTyxStringList& Liste, int Element) {
  const uint8_t Genre = GenreListe(Liste);
  int Place = 0;
  for (size_t Rang : Ordre1()) {
    const TypePlageSecurite& P = FPlages[Rang];
    // Only the ranges the list shows count, not the links of the same kind.
    if (P.Genre != Genre || P.Genre2 != AdresseAucune) continue;
    if (++Place == Element) {
      FPlages.erase(FPlages.begin() + static_cast<std::ptrdiff_t>(Rang));
      // The loop must stop here: the erase invalidates P and shifts the ranges after it, so the
      // indices still to come would no longer be right.
      break;
    }
  }
  RafraichirListes();
  Notifier();
}

// The rule and the lists are applied after Notifier so that they follow the final state, including
// boxes put back by a refused change.
void TFicheParametreSecuriteClientServeur::CaseCliquee() {
  Notifier();
  AppliquerRegleActivation();
  RafraichirListes();
}

// Page 1 hides the level group and moves the tabs up to 28 with a height of 329; page 0 puts them
// back at 188 with a height of 229. SurVoirConnexions, if set, is called once the page is laid
// out.
void TFicheParametreSecuriteClientServeur::ChangerPage(int Page) {
  const bool Connexions = Page == 1;
  GroupBoxNiveauSecurite->setVisible(!Connexions);
  TyxPanelEspaceSurSecurite->setVisible(!Connexions);
  PageControlSecurite->setGeometry(4, Connexions ? 28 : 188, 712,
                                   Connexions ? HauteurPagesConnexions : HauteurPages);
  // When the tab signal leads here the index already matches, so nothing is emitted again; the
  // test serves direct calls.
  if (PageControlSecurite->currentIndex() != Page) PageControlSecurite->setCurrentIndex(Page);
  if (Connexions && SurVoirConnexions) SurVoirConnexions(*this);
}

// Always starts from a new form, destroying an earlier one first. Hote must not be null, as its
// rectangle and layout are read.
void AfficherParametresSecurite(QWidget* Hote) {
  if (TFicheParametreSecuriteClientServeur* Ancienne = FicheParametreSecuriteClientServeur) {
    // MasquerParametresSecurite may have left a release pending, so it is cancelled before the
    // form is destroyed here.
    AnnulerLiberationFiche(FicheParametreSecuriteClientServeur);
    // Destroying the form deletes its Qt children. The panel may still belong to the former host,
    // so it is brought back first or it would stay there without its form.
    Ancienne->TyxPanelPrincipal->setParent(Ancienne);
    Ancienne->Detruire();
    FicheParametreSecuriteClientServeur = nullptr;
  }
  CreerFicheGeree(FicheParametreSecuriteClientServeur);
  TFicheParametreSecuriteClientServeur& F = *FicheParametreSecuriteClientServeur;
  F.FPrete = true;
  // Hidden while it changes parent and size, so it first appears at its final place. The layout
  // step applies only to a host with a TDispositionAlignee; otherwise the panel keeps the
  // rectangle set once here.
  F.TyxPanelPrincipal->hide();
  F.TyxPanelPrincipal->setParent(Hote);
  F.TyxPanelPrincipal->setGeometry(Hote->rect());
  if (auto* Disposition = dynamic_cast<TDispositionAlignee*>(Hote->layout()))
    Disposition->Ajouter(F.TyxPanelPrincipal, TypeAlignement::alClient);
  F.TyxPanelPrincipal->show();
}

void MasquerParametresSecurite() {
  TFicheParametreSecuriteClientServeur* F = FicheParametreSecuriteClientServeur;
  // FPrete is cleared at the end, so a second call does not ask for another release.
  if (!F || !F->FPrete) return;
  F->TyxPanelPrincipal->hide();
  // Takes the panel out of the host, whose destruction would otherwise delete it while the form
  // still points to it.
  F->TyxPanelPrincipal->setParent(F);
  // The handlers are dropped now because the form lives on until the deferred release, and they
  // may refer to objects that go away before then.
  F->SurModification = nullptr;
  F->SurVoirConnexions = nullptr;
  DifferLiberationFiche(FicheParametreSecuriteClientServeur);
  // F is still used after the release is requested, which holds only because that release is
  // deferred.
  F->FPrete = false;
}

// Loads the settings into the form, then sends later changes to Parametres. An exception from
// Appliquer is caught by Notifier, which shows its message and restores the former text.
void BrancherParametresSecurite(TFicheParametreSecuriteClientServeur& Fiche,
                                TClassParametreSecuriteClientServeur& Parametres) {
  // A handler from an earlier plugging is removed before the load, so the old settings object
  // cannot receive the new one's text.
  Fiche.SurModification = nullptr;
  Fiche.ChargerTexte(Parametres.Texte);
  // Parametres is captured by reference, so it must outlive this handler, which stays until
  // MasquerParametresSecurite or another call here clears it.
  Fiche.SurModification = [&Parametres](TFicheParametreSecuriteClientServeur&, const std::string& Texte) {
    Parametres.Appliquer(Texte);
  };
}

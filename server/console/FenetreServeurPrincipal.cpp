/*
 * Builds and drives the server console's main window: title column, header buttons, menus and one
 * panel at a time in the central area. State changes of the main object arrive through EtatChange,
 * which asks for a deferred repaint; RafraichirFenetre then derives every button, label, picture
 * and menu from the server's state, the served planning number and the link. Handlers end any open
 * entry first, ask for an administrator where needed, act on FServeur and request a new repaint.
 * FPanneau names the panel on show, and the buttons' marks follow it. The same window can also be
 * built over a main object it owns, for the gallery.
 */
#include "server/console/FenetreServeurPrincipal.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "base/ConsoleBase.h"
#include "fenetres/AdminUtilisateurs.h"
#include "fenetres/Connexion.h"
#include "fenetres/EcranMotDePasse.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "fenetres/PanneauControleSecurite.h"
#include "fenetres/ParametresSecurite.h"
#include "fenetres/ProfilsUtilisateurs.h"
#include "model/tables/FichiersBase.h"
#include "network/TraceProtocole.h"
#include "network/VxClient.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "runtime/Registre.h"
#include "server/ApplicationServeur.h"
#include "server/FormServeurPrincipal.h"
#include "server/NotificationServeur.h"
#include "server/console/AboutBox.h"
#include "server/console/BoutonsVerts.h"
#include "server/console/FicheExportationAutoQuivel.h"
#include "server/console/FicheListeProfilsServeur.h"
#include "server/console/FicheLoginControleur.h"
#include "server/console/FicheMessagerieElectronique.h"
#include "server/console/FicheRechercherBase.h"
#include "server/console/FicheUniteSystemd.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "server/console/FormParametresBase.h"
#include "server/console/MenusServeurPrincipal.h"
#include "server/console/PlacementControles.h"
#include "server/console/CommandesMaintenanceBase.h"
#include "server/console/SaisiePort.h"
#include "ui/Alignement.h"
#include "ui/BoutonRapide.h"
#include "ui/FichesGerees.h"
#include "ui/ImagesDessinees.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/Ressources.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"
#include "users/ParametreSecuriteClientServeur.h"

namespace {

using E = TypeEtatServeurPrincipal;
using P = TypePanneauPrincipal;

// The window in charge, set by FormCreate. One created later takes its place and hands it back
// through FFenetreAvant; RafraichirFenetre does nothing for a window that is not this one.
TFenetreServeurPrincipal* Fenetre = nullptr;
// The password window, a managed form: its variable outlives its entry.
TEcranMotDePasse* EcranMotDePasse = nullptr;

constexpr TCouleur Vert = CouleurRvb(0, 153, 0);
constexpr TCouleur VertClair = CouleurRvb(153, 255, 153);
constexpr int HauteurEntete = 44;
constexpr int LargeurTitre = 230;
// The lent panels keep their own layout (the security settings are 720 pixels wide): the window gives
// them that room beside the title column.
constexpr int LargeurPanneauxPretes = 720;
constexpr int LargeurFenetre = 960, HauteurFenetre = 600;
constexpr int EcartBoutons = 5;
constexpr uint32_t PeriodeAnimationMs = 20;
// 200 steps of 20 ms: the band crosses its frame in about four seconds.
constexpr int PositionsAnimation = 200;

// A caption written bottom to top.
class TLibelleTourne : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter Peintre(this);
    Peintre.setFont(font());
    Peintre.setPen(palette().color(QPalette::WindowText));
    // The origin goes to the bottom left corner before the quarter turn, so width and height
    // change places: a label 34 wide and 200 high draws its text in a rectangle of 200 by 34.
    Peintre.translate(0, height());
    Peintre.rotate(-90);
    Peintre.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
  }
};

TTyxSpeedButton* NouveauBouton(QWidget* Parent, const char* Nom, const std::string& Caption, int Largeur) {
  return NouveauBoutonVert(Parent, Nom, Caption, 12, Largeur, HauteurEntete - 8);
}

void MarquerBouton(TTyxSpeedButton& Bouton, bool Enfonce) {
  MarquerBoutonVert(Bouton, Enfonce, 12);
}

TTyxPanel* NouveauPanneau(QWidget* Parent, const char* Nom, TCouleur Couleur) {
  auto* Panneau = new TTyxPanel(Parent);
  Panneau->setObjectName(Nom);
  Panneau->DefinirBevelOuter(TypeBiseau::bvNone);
  Panneau->DefinirColor(Couleur);
  // The window is disabled while a login is asked: its titles are white on its green, which stays.
  Panneau->DefinirDisabledColor(clNone);
  return Panneau;
}

QLabel* NouveauLibelle(QWidget* Parent, const char* Nom, QColor Couleur = Qt::black) {
  auto* Libelle = new QLabel(Parent);
  Libelle->setObjectName(Nom);
  Libelle->setTextFormat(Qt::PlainText);
  QPalette Palette = Libelle->palette();
  Palette.setColor(QPalette::WindowText, Couleur);
  Libelle->setPalette(Palette);
  return Libelle;
}

// Whether the link is stopped: neither searching nor connected, nor about to be.
bool LienArrete(TFormServeurPrincipalNouveau& Serveur) {
  const E Etat = Serveur.Etat();
  // The state alone is not enough: it can already say suspended while the client is still active,
  // and the connection settings must not change under it.
  return (Etat == E::SuspendreRecherche || Etat == E::RechercheSuspendue) &&
         !Serveur.ClientControleur().Actif();
}

// The link as its item and button tell it, Lien telling whether it is up.
TypeEtatLienMenu EtatLien(TFormServeurPrincipalNouveau& Serveur, bool Lien) {
  if (Lien) return TypeEtatLienMenu::LM_Connecte;
  const E Etat = Serveur.Etat();
  // Either suspended state reads as stopped here, even while the client is still active;
  // LienArrete is stricter and stays false until the client has ended too.
  if (!LienArrete(Serveur) && Etat != E::SuspendreRecherche && Etat != E::RechercheSuspendue)
    return TypeEtatLienMenu::LM_Recherche;
  return TypeEtatLienMenu::LM_Arrete;
}

}  // namespace

bool AdresseControleurValide(std::string_view Adresse) {
  if (Adresse.empty() || Adresse.size() > 253) return false;
  // Text made only of digits and dots is held to the numeric form: "1.2.3" is refused and never
  // tried as a host name.
  const bool Chiffres =
      std::all_of(Adresse.begin(), Adresse.end(), [](char C) { return (C >= '0' && C <= '9') || C == '.'; });
  if (Chiffres) {
    // Four numbers of 0 to 255, each of 1 to 3 digits.
    int Nombres = 0;
    size_t Debut = 0;
    while (Debut <= Adresse.size()) {
      const size_t Fin = std::min(Adresse.find('.', Debut), Adresse.size());
      const std::string_view Partie = Adresse.substr(Debut, Fin - Debut);
      // The length is tested before the conversion, so stoi sees one to three digits and cannot
      // throw: "256" is converted and refused, "0001" is refused by its length.
      if (Partie.empty() || Partie.size() > 3 || std::stoi(std::string(Partie)) > 255) return false;
      ++Nombres;
      Debut = Fin + 1;
    }
    return Nombres == 4;
  }
  // A host name: labels of letters, digits and '-', neither starting nor ending with '-'.
  size_t Debut = 0;
  // The same walk as for the numbers, so an empty label is refused wherever it stands: "a..b",
  // ".a" and "a." all fail.
  while (Debut <= Adresse.size()) {
    const size_t Fin = std::min(Adresse.find('.', Debut), Adresse.size());
    const std::string_view Etiquette = Adresse.substr(Debut, Fin - Debut);
    if (Etiquette.empty() || Etiquette.size() > 63 || Etiquette.front() == '-' || Etiquette.back() == '-')
      return false;
    for (char C : Etiquette)
      if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-'))
        return false;
    Debut = Fin + 1;
  }
  return true;
}

// The band travels the frame's width plus its own, so that it enters and leaves out of sight. With
// a frame of 142 and a band of 30, position 0 gives -30, position 100 gives 86 - 30 = 56 and
// position 199 gives 171 - 30 = 141. The product is made in 64 bits so that it cannot overflow
// before the division.
int BordGaucheBandeAnimation(int32_t Position, int LargeurCadre, int LargeurBande) {
  return static_cast<int>(static_cast<int64_t>(Position) * (LargeurCadre + LargeurBande) /
                          PositionsAnimation) -
         LargeurBande;
}

TFenetreServeurPrincipal* FormServeurPrincipalNouveau() {
  return Fenetre;
}

bool TFenetreServeurPrincipal::LienActif() {
  // A window that owns its main object judges the link by the state it was given, since a state
  // shown in the gallery has no connection behind it; the program's own window asks the TCP
  // client.
  if (FLienSelonEtat) return FServeur.Etat() >= E::ConnecteAuControleur;
  return FServeur.ClientControleur().TcpActif();
}

TFenetreServeurPrincipal::TFenetreServeurPrincipal(std::unique_ptr<TFormServeurPrincipalNouveau> Serveur,
                                                   TVxServeurDonnees* ServeurAvant, int32_t ProfilServi)
    : TFenetreServeurPrincipal(*Serveur) {
  // The delegated constructor has already bound FServeur to this object. Moving the pointer
  // changes the owner and not the address, so the reference stays good.
  FServeurPossede = std::move(Serveur);
  FServeurDonneesAvant = ServeurAvant;
  FLienSelonEtat = true;
  FFenetreAvant = Fenetre;
  // Zero leaves the served number alone. Any other value replaces the global for the life of the
  // window, and the destructor puts the old one back.
  if (ProfilServi != 0) {
    FProfilPrete = true;
    FProfilAvant = NumeroProfilCourant;
    NumeroProfilCourant = ProfilServi;
  }
}

namespace {

// The gallery's main object takes the program's served base as its own: its name, and, when the
// program's data server listens, a listening of its own on a loopback port the system picks, so that
// the window says "in service" as the program's does. Its callbacks are the main object's, which
// would tell the controller and switch write-through: a picture must change nothing, so they are
// left out of that activation.
void ReprendreBaseServie(TVxServeurDonnees& S, const TVxServeurDonnees* Programme) {
  // With no base served by the program there is nothing to take over. When the program has a base
  // but does not listen, only the name is taken, and the window shows the planning as stopped.
  if (!Programme || Programme->NomBase().empty()) return;
  S.SetNomBase(Programme->NomBase());
  if (!Programme->Actif() || !S.TcpServeur()) return;
  // Both callbacks are taken out before Activer and put back after it; the address, the port and
  // the UDP choice must also be set before that call for the activation to use them.
  const auto Demande = std::exchange(S.SurRequeteActivationTcp, nullptr);
  const auto Activation = std::exchange(S.SurActivationTcp, nullptr);
  S.UtiliserUdp = false;
  S.TcpServeur()->AdresseLiaison = "127.0.0.1";
  S.SetPortTcpServeur("0");
  S.Activer(MasqueTcp);
  S.SurRequeteActivationTcp = Demande;
  S.SurActivationTcp = Activation;
}

}  // namespace

TFenetreServeurPrincipal* CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal Etat,
                                                              TypePanneauPrincipal Panneau) {
  // Both globals are read before the second main object and its window exist: creating the window
  // changes Fenetre, and Avant is what the destructor writes back into ServeurDonnees.
  TVxServeurDonnees* Avant = ServeurDonnees;
  TFenetreServeurPrincipal* Programme = Fenetre;
  auto Serveur = std::make_unique<TFormServeurPrincipalNouveau>(*plateforme::BoucleCourante());
  // The operator's login: the planning rows he administers are his to change.
  if (Programme) Serveur->Login = Programme->Serveur().Login;
  // The program's served planning with its base, when it has one; otherwise no profile row carries
  // the number taken as served: the planning's labels stay empty, and no base is asked for.
  const bool BaseServie = NumeroProfilCourant != 0 && BaseChargee;
  // The base panel is dropped by RafraichirFenetre when the served number is 0. A number that is
  // not zero but has no row keeps the panel open with empty labels.
  const int32_t ProfilServi = Panneau == P::PP_Base && !BaseServie ? std::numeric_limits<int32_t>::max() : 0;
  auto* Fiche = TFiche::Creer<TFenetreServeurPrincipal>(std::move(Serveur), Avant, ProfilServi);
  if (BaseServie) ReprendreBaseServie(Fiche->Serveur().ServeurDonnees(), Avant);
  // The state change only queues a repaint; the direct call after it paints at once and clears the
  // request, so the queued one finds nothing to do.
  Fiche->Serveur().ChangerEtat(Etat);
  Fiche->RafraichirFenetre();
  if (Panneau == P::PP_Base) {
    // Shown first: a window shown while the link is down opens on the connection settings.
    Fiche->show();
    Fiche->AfficherPanneauBase();
  } else if (Panneau == P::PP_Plannings) {
    Fiche->show();
    Fiche->BasculerSurLOngletPlannings();
  } else if (Panneau == P::PP_Utilisateurs || Panneau == P::PP_Securite) {
    Fiche->show();
    // Nobody types a password in the gallery.
    Fiche->Serveur().SurConfirmerMotDePasse = [](int32_t, int32_t) { return true; };
    if (Panneau == P::PP_Utilisateurs)
      Fiche->BtnGererUtilisateursClick();
    else
      Fiche->BtnParametrerSecuriteClick();
  } else {
    Fiche->AfficherParametresConnexion();
  }
  return Fiche;
}

// Only creates and arranges the controls. Texts, pictures and handlers come in FormCreate, and
// positions inside the panels in Placer.
TFenetreServeurPrincipal::TFenetreServeurPrincipal(TFormServeurPrincipalNouveau& Serveur)
    : FServeur(Serveur), FVivant(std::make_shared<bool>(true)) {
  setObjectName("FormServeurPrincipalNouveau");
  setMinimumSize(LargeurTitre + LargeurPanneauxPretes, HauteurFenetre);
  resize(LargeurFenetre, HauteurFenetre);
  auto* Disposition = new TDispositionAlignee(this);
  // The menus span the whole width, above the title area.
  BarreMenus = new QWidget(this);
  BarreMenus->setObjectName("BarreMenus");
  FMenus = std::make_unique<TMenusServeurPrincipal>(*BarreMenus);
  // Measured on one bar once the menus exist; Placer then gives both bars this same height.
  BarreMenus->setFixedHeight(FMenus->MenuCharge->sizeHint().height());
  // The order of the Ajouter calls shapes the window: the menus take the full width first, then
  // the title column the left side, then the header the top of what remains, and the main panel
  // the rest.
  Disposition->Ajouter(BarreMenus, TypeAlignement::alTop);
  PanelTitre = NouveauPanneau(this, "PanelTitre", Vert);
  PanelTitre->setFixedWidth(LargeurTitre);
  Disposition->Ajouter(PanelTitre, TypeAlignement::alLeft);
  PanelEntete = NouveauPanneau(this, "PanelEntete", Vert);
  PanelEntete->setFixedHeight(HauteurEntete);
  Disposition->Ajouter(PanelEntete, TypeAlignement::alTop);
  PanelPrincipal = NouveauPanneau(this, "PanelPrincipal", clBtnFace);
  Disposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);

  // Title area.
  LabelServeur = new TLibelleTourne(PanelTitre);
  LabelServeur->setObjectName("LabelServeur");
  LabelCorvala = new TLibelleTourne(PanelTitre);
  LabelCorvala->setObjectName("LabelCorvala");
  PanelPlanning = NouveauPanneau(PanelTitre, "PanelPlanning", VertClair);
  LabelPlanning = NouveauLibelle(PanelPlanning, "LabelPlanning");
  PanelBase = NouveauPanneau(PanelTitre, "PanelBase", VertClair);
  LabelBase = NouveauLibelle(PanelBase, "LabelBase");
  BtnChargerPlanning =
      NouveauBouton(PanelTitre, "BtnChargerPlanning", "Charger le planning s\xE9lectionn\xE9", 180);
  BtnMettreEnServiceBase =
      NouveauBouton(PanelTitre, "BtnMettreEnServiceBase", "Mettre la base en service", 180);
  ImageControleur = new QLabel(PanelTitre);
  ImageControleur->setObjectName("ImageControleur");
  ImageEtat = new QLabel(PanelTitre);
  ImageEtat->setObjectName("ImageEtat");
  CadreAnimation = new QWidget(PanelTitre);
  CadreAnimation->setObjectName("CadreAnimation");
  CadreAnimation->setAutoFillBackground(true);
  CadreAnimation->setPalette(QPalette(QColor(0, 90, 0)));
  // A child of the frame, so Qt clips it at the frame's edges; BordGaucheBandeAnimation relies on
  // this when it gives a negative position.
  BandeAnimation = new QWidget(CadreAnimation);
  BandeAnimation->setObjectName("BandeAnimation");
  BandeAnimation->setAutoFillBackground(true);
  BandeAnimation->setPalette(QPalette(QColor(255, 60, 0)));

  // Header.
  BtnParametrerConnexion = NouveauBouton(PanelEntete, "BtnParametrerConnexion", "", 140);
  BtnParametrerSecurite = NouveauBouton(PanelEntete, "BtnParametrerSecurite", "", 120);
  BtnParametrerBase = NouveauBouton(PanelEntete, "BtnParametrerBase", "", 130);
  BtnGererUtilisateurs = NouveauBouton(PanelEntete, "BtnGererUtilisateurs", "", 110);
  BtnGererPlannings = NouveauBouton(PanelEntete, "BtnGererPlannings", "", 110);
  // One group, all up allowed: the down one is the panel on show, set by MettreAJourBoutons.
  for (TTyxSpeedButton* B : {BtnParametrerConnexion, BtnParametrerSecurite, BtnParametrerBase,
                             BtnGererUtilisateurs, BtnGererPlannings}) {
    B->DefinirGroupIndex(1);
    B->DefinirAllowAllUp(true);
  }

  // The controller connection settings.
  PanelConnexion = NouveauPanneau(PanelPrincipal, "PanelConnexion", clBtnFace);
  CheckRechercheUdp = new QCheckBox(PanelConnexion);
  CheckRechercheUdp->setObjectName("CheckRechercheUdp");
  LabelPortUdp = NouveauLibelle(PanelConnexion, "LabelPortUdp");
  BtnPortUdp = new QPushButton(PanelConnexion);
  BtnPortUdp->setObjectName("BtnPortUdp");
  LabelAdresse = NouveauLibelle(PanelConnexion, "LabelAdresse");
  EditAdresse = new QLineEdit(PanelConnexion);
  EditAdresse->setObjectName("EditAdresse");
  EditAdresse->setMaxLength(253);
  LabelPortTcp = NouveauLibelle(PanelConnexion, "LabelPortTcp");
  BtnPortTcp = new QPushButton(PanelConnexion);
  BtnPortTcp->setObjectName("BtnPortTcp");
  BtnLienControleur = new QPushButton(PanelConnexion);
  BtnLienControleur->setObjectName("BtnLienControleur");
  PanelConnexion->hide();

  // Created stopped; DefinirAnimation starts it when a search begins.
  FTimerK2000 = plateforme::BoucleCourante()->CreerMinuterie([this] { TimerK2000Timer(); });
}

TFenetreServeurPrincipal::~TFenetreServeurPrincipal() {
  *FVivant = false;
  // Detached only if this window is still the display, so that another one registered since is
  // left in place.
  if (&FServeur.Affichage() == this) FServeur.DefinirAffichage(nullptr);
  if (Fenetre == this) Fenetre = FFenetreAvant.data();
  if (FServeurPossede) {
    // The order matters: the served number comes back first, then the owned main object goes, and
    // the global data server is set last, so that it ends on the earlier server whatever that
    // destruction did to it. FServeur must not be used after the reset.
    if (FProfilPrete) NumeroProfilCourant = FProfilAvant;
    FServeurPossede.reset();
    ServeurDonnees = FServeurDonneesAvant;
  }
}

void TFenetreServeurPrincipal::FormCreate() {
  // Set before anything else, since the first RafraichirFenetre at the end of this method is
  // ignored for a window not in charge.
  Fenetre = this;
  // Title area.
  DefinirTitre(TraduireCle("NomCourtKYServeur"));
  LabelServeur->setText(VersQString(TraduireCle("SupConstServeur1")));
  LabelCorvala->setText(VersQString(TraduireCle("SupConstCorvala2")));
  for (QLabel* L : {LabelServeur, LabelCorvala}) {
    QPalette Palette = L->palette();
    Palette.setColor(QPalette::WindowText, Qt::white);
    L->setPalette(Palette);
    QFont Police = L->font();
    Police.setPointSize(18);
    Police.setBold(true);
    L->setFont(Police);
  }
  PanelPlanning->DefinirCaption("");
  PanelBase->DefinirCaption("");
  LabelPlanning->setText(VersQString(TraduireCle("KyServeurPrincipalNouveauPlanning")));
  LabelBase->setText(VersQString(TraduireCle("KyServeurPrincipalNouveauBase")));
  // Header buttons.
  BtnParametrerConnexion->DefinirCaption(TraduireCle("SupConstParam\xE8tres_de_connexion4"));
  BtnParametrerSecurite->DefinirCaption(TraduireCle("KYServeurPrincipalNouveauParametresSecurite"));
  BtnParametrerSecurite->DefinirGlyph(*ImageDessinee("BTN_SECURITE_SERVEUR"));
  // The literal is cut in two because "e" is a hexadecimal digit: written in one piece, the \xE9
  // escape would swallow it and the key would change.
  BtnParametrerBase->DefinirCaption(
      TraduireCle("SupConstBase_de_donn\xE9"
                  "es4"));
  BtnGererUtilisateurs->DefinirCaption(TraduireCle("SupConstUtilisateurs1"));
  BtnGererPlannings->DefinirCaption(TraduireCle("SupConstPlannings1"));
  // The controller pictures; the state ones.
  ImageControleur->setPixmap(QPixmap::fromImage(*ImageDessinee("RECH_CONTR_SUSPENDUE")));
  ImageEtat->setPixmap(QPixmap::fromImage(*ImageDessinee("BOUTONGRIS")));
  PositionAnimation = 0;
  // Settings panel.
  CheckRechercheUdp->setText(VersQString(TraduireCle("KyServeurPrincipalNouveauActiverRechercheUdp")));
  LabelPortUdp->setText(VersQString(TraduireCle("KyServeurPrincipalNouveauPortUdpControleur")));
  LabelAdresse->setText(VersQString(TraduireCle("KyServeurPrincipalNouveauAdresseControleur")));
  LabelPortTcp->setText(VersQString(TraduireCle("KyServeurPrincipalNouveauPortTcpControleur")));

  BtnParametrerConnexion->OnClick = [this](TTyxSpeedButton&) { BtnParametrerConnexionClick(); };
  BtnParametrerBase->OnClick = [this](TTyxSpeedButton&) { BtnParametrerBaseClick(); };
  BtnGererPlannings->OnClick = [this](TTyxSpeedButton&) { BtnGererPlanningsClick(); };
  BtnGererUtilisateurs->OnClick = [this](TTyxSpeedButton&) { BtnGererUtilisateursClick(); };
  BtnParametrerSecurite->OnClick = [this](TTyxSpeedButton&) { BtnParametrerSecuriteClick(); };
  BtnChargerPlanning->OnClick = [this](TTyxSpeedButton&) { BtnChargerPlanningClick(); };
  BtnMettreEnServiceBase->OnClick = [this](TTyxSpeedButton&) { BtnMettreEnServiceBaseClick(); };
  // The clicked signal answers the person only. The setChecked of RafraichirParametresConnexion
  // does not emit it, so a repaint does not write the settings.
  QObject::connect(CheckRechercheUdp, &QCheckBox::clicked, this, [this] { CheckRechercheUdpClick(); });
  // Emitted on Enter and on loss of focus, so EditAdresseValide also runs when nothing was typed
  // and has to recognise an unchanged address.
  QObject::connect(EditAdresse, &QLineEdit::editingFinished, this, [this] { EditAdresseValide(); });
  QObject::connect(BtnPortUdp, &QPushButton::clicked, this, [this] { SaisirPort(false); });
  QObject::connect(BtnPortTcp, &QPushButton::clicked, this, [this] { SaisirPort(true); });
  QObject::connect(BtnLienControleur, &QPushButton::clicked, this, [this] { BtnLienControleurClick(); });

  BrancherMenus();
  RafraichirMenusBasesRecentes();
  // Read before the repaint below, which puts it into the menus through SituationMenus.
  FEtatServices = LireEtatServicesMenus();

  // The person at the console confirms with the login window, unless someone bound another way.
  if (!FServeur.SurConfirmerMotDePasse) {
    FServeur.SurConfirmerMotDePasse = [](int32_t Mode, int32_t Profil) {
      // The two sides take their arguments in opposite order: the hook receives mode then profile,
      // the window wants profile then mode.
      return ConfirmerMotDePasseUtilisateur(Profil, Mode);
    };
    // Remembers that the hook is this window's, so that FormDestroy removes it and leaves alone
    // one bound by somebody else.
    FConfirmationLiee = true;
  }
  FServeur.DefinirAffichage(this);
  Placer();
  RafraichirFenetre();
}

void TFenetreServeurPrincipal::FormShow() {
  FServeur.Tracer("TFormServeurPrincipalNouveau.FormShow () -->");
  Placer();
  // The window opens on the start menu; FichierBaseChange switches the bars later, when a base is
  // loaded or closed.
  FMenus->DefinirCharge(false);
  if (!LienActif()) AfficherParametresConnexion();
  FServeur.Tracer("<-- TFormServeurPrincipalNouveau.FormShow ()");
}

void TFenetreServeurPrincipal::FormDestroy() {
  // The timer and the lent panels are stopped while the window's controls still exist; the panels
  // are children of PanelPrincipal and call back into this object.
  FTimerK2000->Arreter();
  MasquerPanneaux();
  ImageEtat->clear();
  ImageControleur->clear();
  FermerTraceProtocole();
  // Headless again: nobody to type a password.
  if (FConfirmationLiee) FServeur.SurConfirmerMotDePasse = nullptr;
  FConfirmationLiee = false;
  FServeur.DefinirAffichage(nullptr);
  if (Fenetre == this) Fenetre = FFenetreAvant.data();
}

void TFenetreServeurPrincipal::resizeEvent(QResizeEvent* Evenement) {
  TFiche::resizeEvent(Evenement);
  Placer();
}

void TFenetreServeurPrincipal::Placer() {
  // Both bars occupy the same rectangle, so either can be shown without another layout.
  for (QMenuBar* Barre : {FMenus->MenuDebut, FMenus->MenuCharge})
    Barre->setGeometry(0, 0, BarreMenus->width(), BarreMenus->height());
  // Header buttons from the right edge leftwards.
  QWidget* Precedent = nullptr;
  for (TTyxSpeedButton* B : {BtnParametrerConnexion, BtnParametrerSecurite, BtnParametrerBase,
                             BtnGererUtilisateurs, BtnGererPlannings}) {
    AlignerControleAvant(*B, Precedent, EcartBoutons);
    B->move(B->x(), 4);
    Precedent = B;
  }
  // Title area, top to bottom.
  LabelServeur->setGeometry(6, 10, 34, 200);
  LabelCorvala->setGeometry(40, 10, 34, 200);
  // 230 - 80 - 8 leaves 142 pixels beside the two rotated captions, which use the first 74.
  const int Gauche = 80, Largeur = LargeurTitre - Gauche - 8;
  ImageControleur->setGeometry(Gauche, 14, 50, 48);
  ImageEtat->setGeometry(Gauche + 60, 30, 16, 16);
  CadreAnimation->setGeometry(Gauche, 70, Largeur, 8);
  // Computed from the current position, so that resizing during a search does not send the band
  // back to its start.
  BandeAnimation->setGeometry(BordGaucheBandeAnimation(PositionAnimation, Largeur, 30), 0, 30, 8);
  PanelPlanning->setGeometry(Gauche, 90, Largeur, 40);
  LabelPlanning->setGeometry(4, 2, Largeur - 8, 36);
  LabelPlanning->setWordWrap(true);
  BtnChargerPlanning->setGeometry(Gauche, 136, Largeur, 36);
  PanelBase->setGeometry(Gauche, 182, Largeur, 40);
  LabelBase->setGeometry(4, 2, Largeur - 8, 36);
  LabelBase->setWordWrap(true);
  BtnMettreEnServiceBase->setGeometry(Gauche, 228, Largeur, 36);
  // The settings panel.
  PanelConnexion->setGeometry(0, 0, PanelPrincipal->width(), PanelPrincipal->height());
  CheckRechercheUdp->setGeometry(20, 20, 300, 24);
  LabelPortUdp->setGeometry(20, 56, 180, 24);
  BtnPortUdp->setGeometry(210, 56, 140, 24);
  LabelAdresse->setGeometry(20, 92, 180, 24);
  EditAdresse->setGeometry(210, 92, 200, 24);
  LabelPortTcp->setGeometry(20, 128, 180, 24);
  BtnPortTcp->setGeometry(210, 128, 140, 24);
  BtnLienControleur->setGeometry(20, 172, 330, 28);
}

// ---- IAffichageServeur ------------------------------------------------------------------------------

void TFenetreServeurPrincipal::DefinirFenetresConnexion(TFicheLoginControleur* Login,
                                                        TFichePatienceConnexion* Patience) {
  // Either pointer may be null: EtatChange tests each of them before use.
  FFicheLogin = Login;
  FFichePatience = Patience;
}

void TFenetreServeurPrincipal::EtatChange(TypeEtatServeurPrincipal Ancien, TypeEtatServeurPrincipal Nouveau) {
  // Only queued: the painting happens at a later turn of the loop and shows the state reached by
  // then, so a quick run of changes costs one repaint.
  Rafraichir();
  if (EnDestruction()) return;
  // The link lost (or given up) with no planning served: what can mend it is the connection settings.
  const bool LienPerdu = (Nouveau == E::DeconnecteDuControleur || Nouveau == E::SuspendreRecherche) &&
                         Ancien > E::EnRechercheDuControleur;
  // With a planning served, the panel stays and the entry goes on. Without one, the open entry is
  // abandoned before its panel disappears.
  if (LienPerdu && NumeroProfilCourant == 0) {
    TerminerSaisie(false);
    AfficherParametresConnexion();
  }
  const auto Login = [this](bool Visible) {
    if (FFicheLogin) FFicheLogin->setVisible(Visible);
    if (Visible && FFicheLogin) {
      FFicheLogin->raise();
      FFicheLogin->activateWindow();
    }
  };
  const auto Patience = [this](bool Visible) {
    if (!FFichePatience) return;
    if (Visible)
      FFichePatience->Afficher(TraduireCle("EcrParamConnexionAuControleurEnCours"));
    else
      FFichePatience->hide();
  };
  // From the moment the controller is found until the login is over, the window is disabled, so
  // that no command starts in the middle of the connection. The patience window and the login
  // window take turns and are not shown together.
  switch (Nouveau) {
    case E::ControleurTrouve:
      setEnabled(false);
      Login(false);
      Patience(true);
      break;
    case E::ConnexionPrete:
      setEnabled(false);
      Patience(false);
      // A login already known is used without asking, and the login window stays hidden.
      Login(!FServeur.LoginConnu);
      break;
    case E::LoginSaisi:
    case E::EnCoursDeLogin:
      setEnabled(false);
      Login(false);
      Patience(false);
      break;
    // These three states leave the windows as the previous state put them.
    case E::EnCoursDeConnexion:
    case E::ConnecteAuControleur:
    case E::EnCoursDeSaisieDuLogin:
      break;
    // Any state not listed gives the window back, which also covers a connection that fails
    // halfway.
    default:
      setEnabled(true);
      Login(false);
      Patience(false);
      break;
  }
}

void TFenetreServeurPrincipal::Rafraichir() {
  // FPerime means a repaint is already queued, so further requests before it runs add nothing.
  if (FPerime || EnDestruction()) return;
  FPerime = true;
  // The queued call can outlive the window. It holds a weak reference to the flag and tests it
  // before touching any member; the destructor sets the flag to false and releases it.
  std::weak_ptr<bool> Vivant = FVivant;
  plateforme::BoucleCourante()->Differer([this, Vivant] {
    const auto Drapeau = Vivant.lock();
    // A direct repaint meanwhile served it.
    if (!Drapeau || !*Drapeau || !FPerime) return;
    RafraichirFenetre();
  });
}

void TFenetreServeurPrincipal::BasculerSurLOngletPlannings() {
  // The list already on show is kept as it is, with its selection, instead of being rebuilt.
  if (PanneauAffiche() == P::PP_Plannings) {
    MettreAJourBoutons();
    return;
  }
  // An open entry that cannot be ended keeps its panel, and the change of panel is given up.
  if (!SaisieTerminee()) return;
  MasquerPanneaux();
  // Stays 0 when the login matches no user; the list is opened all the same with that number.
  int32_t Utilisateur = 0;
  if (TrouverUtilisateurParCode(FServeur.Login)) Utilisateur = TableUtilisateurs->Numero;
  AfficherListeProfilsServeur(
      *PanelPrincipal, Utilisateur, Vert, [this] { Rafraichir(); },
      [this](int32_t Numero) { return FServeur.ChargerPlanning(Numero); },
      [this] { return FServeur.DechargerPlanning(); }, clNavy);
  // FPanneau is set only if the list really exists. Otherwise it keeps the PP_Aucun left by
  // MasquerPanneaux, and no button is marked.
  if (FicheListeProfilsServeur()) FPanneau = P::PP_Plannings;
  MettreAJourBoutons();
  Rafraichir();
}

void TFenetreServeurPrincipal::AfficherPanneauBase() {
  if (PanneauAffiche() != P::PP_Base) {
    MasquerPanneaux();
    ::AfficherPanneauBase(*PanelPrincipal, FServeur, [this] { RafraichirPanneaux(); });
    if (FormParametresBase()) FPanneau = P::PP_Base;
  }
  MettreAJourBoutons();
  // Also reached when the panel was already on show, so asking for it again offers the opening of
  // a base again.
  OuvrirBaseSiPlanningSansBase();
}

// ---- panels -----------------------------------------------------------------------------------------

void TFenetreServeurPrincipal::MasquerPanneaux() {
  MasquerListeProfilsServeur();
  MasquerPanneauBase();
  FermerAdministrationUtilisateurs();
  // The control panel lives inside the settings' page: it goes first.
  FermerPanneauControleSecurite();
  MasquerParametresSecurite();
  PanelConnexion->hide();
  // Leaves no panel named: whoever opens one must set FPanneau afterwards, not before this call.
  FPanneau = P::PP_Aucun;
}

void TFenetreServeurPrincipal::AfficherParametresConnexion() {
  // Rebuilt only when another panel is on show; the values and the marks are brought up to date in
  // both cases.
  if (PanneauAffiche() != P::PP_Connexion) {
    MasquerPanneaux();
    PanelConnexion->setGeometry(0, 0, PanelPrincipal->width(), PanelPrincipal->height());
    PanelConnexion->show();
    PanelConnexion->raise();
    FPanneau = P::PP_Connexion;
  }
  RafraichirParametresConnexion();
  MettreAJourBoutons();
}

// The marks are derived from FPanneau and not from the click. Handlers that refuse a click call
// this too, so that the button pressed does not look like the panel on show.
void TFenetreServeurPrincipal::MettreAJourBoutons() {
  MarquerBouton(*BtnGererPlannings, FPanneau == P::PP_Plannings);
  MarquerBouton(*BtnGererUtilisateurs, FPanneau == P::PP_Utilisateurs);
  MarquerBouton(*BtnParametrerBase, FPanneau == P::PP_Base);
  MarquerBouton(*BtnParametrerSecurite, FPanneau == P::PP_Securite);
  MarquerBouton(*BtnParametrerConnexion, FPanneau == P::PP_Connexion);
}

void TFenetreServeurPrincipal::RafraichirPanneaux() {
  {
    // The panels are refreshed with the table on the served planning's row. The block ends before
    // the connection settings, which do not need it, and gives the table back its position.
    TPositionTable Position(TableProfilsServeurs);
    if (TableProfilsServeurs) TrouverProfilServeurParNumero(NumeroProfilCourant);
    RafraichirPanneauBase();
    RafraichirListeProfils();
    RafraichirAdministrationUtilisateurs();
  }
  if (FPanneau == P::PP_Connexion) RafraichirParametresConnexion();
}

void TFenetreServeurPrincipal::RafraichirFenetre() {
  if (Fenetre != this || EnDestruction()) return;
  // Lowered before the work: a Rafraichir asked for while painting raises it again and is served
  // afterwards instead of being lost.
  FPerime = false;
  ++FRafraichissements;
  TVxServeurDonnees& S = FServeur.ServeurDonnees();
  const bool Lien = LienActif();
  const bool PlanningServi = NumeroProfilCourant != 0;
  // 1. Header buttons; a panel whose button went gives way to the connection settings.
  BtnGererPlannings->setEnabled(Lien);
  BtnGererUtilisateurs->setEnabled(Lien);
  BtnParametrerSecurite->setEnabled(Lien);
  BtnParametrerBase->setEnabled(PlanningServi);
  BtnParametrerConnexion->setEnabled(true);
  // Plannings, users and security depend on the link, the base panel on a planning being served.
  // Losing the link while a planning is served therefore leaves the base panel open.
  const bool PerduPlannings = FPanneau == P::PP_Plannings && !Lien;
  const bool PerduUtilisateurs = (FPanneau == P::PP_Utilisateurs || FPanneau == P::PP_Securite) && !Lien;
  const bool PerduBase = FPanneau == P::PP_Base && !PlanningServi;
  if (PerduPlannings || PerduUtilisateurs || PerduBase) {
    // The entry belongs to a panel about to close, so it is abandoned and not validated.
    if (EntreeEnCours()) TerminerSaisie(false);
    AfficherParametresConnexion();
  }
  // 2. Title and labels.
  std::string Planning, Base, Chemin;
  {
    TPositionTable Position(TableProfilsServeurs);
    // A served number whose row is not found leaves the three texts empty and the general title,
    // as when nothing is served.
    if (PlanningServi && TableProfilsServeurs && TrouverProfilServeurParNumero(NumeroProfilCourant)) {
      Planning = TableProfilsServeurs->Nom();
      DefinirTitre(Planning);
      // Added after the title is set: the window's title keeps the bare name, and only the label
      // says whether the base is in service. Without a loaded base the label shows the name alone.
      if (BaseChargee)
        Planning += "  " + TraduireCle(S.Actif() ? "KyServeurPrincipalNouveauEnService"
                                                 : "KyServeurPrincipalNouveauArrete");
      Chemin = S.NomBase();
      Base = std::filesystem::path(Chemin).filename().string();
    } else {
      DefinirTitre(TraduireCle("NomCourtKYServeur"));
    }
  }
  PanelPlanning->setToolTip({});
  LabelPlanning->setText(VersQString(Planning));
  LabelBase->setText(VersQString(Base));
  LabelBase->setToolTip(VersQString(Chemin).toHtmlEscaped());
  // 3.
  RafraichirPanneaux();
  // 4. The controller picture by state.
  const E Etat = FServeur.Etat();
  const char* Image = "CONNEXION_CONTROLEUR";
  bool Recherche = false, Connecte = false;
  // The comparisons rely on the order of the states: before the search, the suspended picture;
  // from the search up to ConnecteAuControleur included, the searching one; beyond, the connected
  // one. ConnecteAuControleur therefore still animates, although LienActif by state already counts
  // it as up.
  if (Etat < E::EnRechercheDuControleur) {
    Image = "RECH_CONTR_SUSPENDUE";
  } else if (Etat <= E::ConnecteAuControleur) {
    Image = "RECHERCHE_CONTROLEUR";
    Recherche = true;
  } else {
    Connecte = true;
  }
  ImageControleur->setPixmap(QPixmap::fromImage(*ImageDessinee(Image)));
  ImageControleur->setProperty("Image", Image);
  ImageControleur->setToolTip(
      Connecte ? VersQString(TraduireCle("SupConstConnect\xE9_au_contr\xF4leur_corvala8")) : QString());
  ImageEtat->setPixmap(QPixmap::fromImage(*ImageDessinee(S.Actif() ? "BOUTONROUGE" : "BOUTONGRIS")));
  BtnChargerPlanning->setVisible(Connecte);
  BtnMettreEnServiceBase->setVisible(Connecte);
  DefinirAnimation(Recherche);
  // 5. "Load the selected planning".
  if (FPanneau == P::PP_Plannings && FicheListeProfilsServeur()) {
    bool Possible = false;
    const int32_t Numero = FicheListeProfilsServeur()->ProfilSelectionne();
    TPositionTable Position(TableProfilsServeurs);
    // A planning can be chosen when it is not marked as loaded, or when it is the one served here.
    // Number 0 means that nothing is selected.
    if (Numero != 0 && TrouverProfilServeurParNumero(Numero))
      Possible = !TableProfilsServeurs->Charge() || Numero == NumeroProfilCourant;
    BtnChargerPlanning->setEnabled(Possible);
    BtnChargerPlanning->DefinirCaption(TraduireCle("ListeSimpleProfilsServeurLancerServeur"));
  } else {
    BtnChargerPlanning->setEnabled(true);
    BtnChargerPlanning->DefinirCaption(TraduireCle(PlanningServi ? "KyServeurPrincipalChargerUnAutrePlanning"
                                                                 : "KyServeurPrincipalChargerUnPlanning"));
  }
  // Placed after both branches so that it overrides whatever they allowed; the button is hidden as
  // well.
  if (!Connecte) BtnChargerPlanning->setEnabled(false);
  // 6. "Put the base in service".
  if (S.Actif()) {
    // Stopping is open whenever the base is in service; starting also needs a loaded base and the
    // link.
    BtnMettreEnServiceBase->setEnabled(true);
    BtnMettreEnServiceBase->DefinirCaption(TraduireCle("SupConstArr\xEAter_la_mise_en_service6"));
  } else {
    BtnMettreEnServiceBase->setEnabled(BaseChargee && Lien);
    BtnMettreEnServiceBase->DefinirCaption(TraduireCle("KyServeurPrincipalNouveauMettreEnServicePlanning"));
  }
  if (!Connecte) BtnMettreEnServiceBase->setEnabled(false);
  // 7. The menus.
  MettreAJourMenus();
  // 8. No security setting changes under a running service.
  VerrouillerParametresSecurite();
  // Done last, because the steps above may have changed the panel on show.
  MettreAJourBoutons();
  // 9. Whoever waits for the console to serve (a service manager, a test) is told once it is seen,
  // drawn at once that first time only.
  if (Etat == E::ServeurActif && isVisible() && !FPretAnnonce) {
    // Raised before the immediate drawing, so that a refresh started from it cannot announce the
    // server a second time.
    FPretAnnonce = true;
    repaint();
    NotifierServeurPret();
  }
}

// ---- the menus --------------------------------------------------------------------------------------

void TFenetreServeurPrincipal::BrancherMenus() {
  TMenusServeurPrincipal& M = *FMenus;
  // Each name gets its own copy of the routine, so the start menu and the loaded menu can share a
  // command. All of them go through ExecuterProtege, then CommandeMenu, which asks for the
  // repaint.
  const auto Brancher = [this, &M](std::initializer_list<const char*> Noms, std::function<void()> Routine) {
    for (const char* Nom : Noms)
      M.Brancher(Nom, [this, Routine] { ExecuterProtege([&] { CommandeMenu(Routine); }); });
  };
  Brancher({"NouvelleBaseDebut", "CmdNouvelleBase"}, [] { CommandeNouvelleBase(); });
  Brancher({"ChargerBaseDebut", "CmdChargerBase"}, [this] { CommandeOuvrirBase(FServeur); });
  Brancher({"RechercherBase2", "RechercherBase"}, [this] { CmdRechercherBaseClick(); });
  Brancher({"ConvertirUneBaseDebut", "CmdConvertirunebase"}, [] { CommandeConvertirBase(); });
  Brancher({"CmdEnregistrer"}, [] { ConsoleBase().CommandeEnregistrer(); });
  Brancher({"CmdEnregistrerSous"}, [] { CommandeEnregistrerSous(); });
  Brancher({"CmdCreerCopieBase"}, [] { CommandeCopieBase(); });
  Brancher({"CmdCreerRaccourci"}, [] { CreerRaccourciProfilServeur(NumeroProfilCourant); });
  Brancher({"ExportAutoQuivel"}, [] { ParametrerExportAutoQuivel(); });
  Brancher({"CmdEnregistrerLeService"}, [this] { CmdEnregistrerLeServiceClick(); });
  Brancher({"CmdDesEnregistrerLeService"}, [this] { CmdDesEnregistrerLeServiceClick(); });
  Brancher({"CmdDesEnregistrerLesServices"}, [this] { CmdDesEnregistrerLesServicesClick(); });
  Brancher({"CmdUniteSystemd"}, [this] { AfficherUniteSystemd(FServeur); });
  Brancher({"CmdModifierMotDePasseDebut", "CmdModifierMotDePasse"}, [this] { CmdModifierMotDePasseClick(); });
  Brancher({"CmdActiverRechercheControleur2", "CmdActiverRechercheControleur"},
           [this] { BtnLienControleurClick(); });
  Brancher({"QuitterDebut", "CmdQuitter"}, [this] { close(); });
  Brancher({"CmdMessagerieElectroniqueDebut", "CmdMessagerieElectronique"},
           [] { OuvrirMessagerieElectronique(); });
  Brancher({"AproposDebut", "Apropos1"}, [] { AfficherAPropos(); });
  Brancher({"CmdAfficherSuiviConnectionsDebut", "CmdAfficherSuiviConnections"},
           [this] { CmdAfficherSuiviConnectionsClick(); });
  Brancher({"CmdVerifierBase"}, [this] { CmdVerifierBaseClick(); });
  // Archive (tag 0) and restore (tag 1) share their handler.
  for (const char* Nom : {"CmdArchiverCompacterDebut", "CmdArchiverCompacter", "CmdRecupererBaseDebut", "CmdRecupererBase"}) {
    // The tag is read once, here, from the item's property, and kept in the closure; an item that
    // is not found gives 0.
    const int32_t Tag = M.Item(Nom) ? M.Item(Nom)->property("Tag").toInt() : 0;
    Brancher({Nom}, [this, Tag] { CmdArchiverCompacterClick(Tag); });
  }
  // The two items differ only in this flag, which decides whose password the command accepts.
  Brancher({"CmdEnvoiBaseAssistanceDebut"}, [this] { CmdEnvoiBaseAssistanceClick(true); });
  Brancher({"CmdEnvoiBaseAssistance"}, [this] { CmdEnvoiBaseAssistanceClick(false); });
}

void TFenetreServeurPrincipal::CmdVerifierBaseClick() {
  CommandeVerifierBase();
}

void TFenetreServeurPrincipal::CmdArchiverCompacterClick(int32_t Tag) {
  CommandeArchiverCompacter(FServeur, Tag);
}

void TFenetreServeurPrincipal::CmdEnvoiBaseAssistanceClick(bool MenuDebut) {
  CommandeEnvoiBaseAssistance(FServeur, MenuDebut);
}

// Common frame of the menu commands: a repaint is requested after the routine, whatever it
// changed. If it throws, the request is skipped and the error goes up to the caller.
void TFenetreServeurPrincipal::CommandeMenu(const std::function<void()>& Routine) {
  TAppel Appel(this);
  Routine();
  Rafraichir();
}

void TFenetreServeurPrincipal::CmdRechercherBaseClick() {
  // A search window still queued for release would refuse the new one.
  LibererFichesDifferees();
  OuvrirRechercheBase(FServeur);
}

void TFenetreServeurPrincipal::CmdModifierMotDePasseClick() {
  // A reference to the global pointer and not a copy: the test after the modal wait must see it
  // become null if the form was destroyed meanwhile. The release is deferred, so the form is not
  // deleted here.
  TEcranMotDePasse*& Fiche = EcranMotDePasse;
  CreerFicheGeree(Fiche);
  Fiche->MontrerModal();
  if (Fiche) DifferLiberationFiche(Fiche);
}

void TFenetreServeurPrincipal::CmdAfficherSuiviConnectionsClick() {
  if (FServeur.VerifierLoginAdministrateur(true, 0)) AfficherTraceProtocole();
}

void TFenetreServeurPrincipal::CmdEnregistrerLeServiceClick() {
  CommandeEnregistrerLeService(FServeur);
  // A command may have changed the services, and the menus show a stored snapshot; it is read
  // again after each of the three commands, refused or not.
  RafraichirMenusServices();
}

void TFenetreServeurPrincipal::CmdDesEnregistrerLeServiceClick() {
  CommandeDesEnregistrerLeService();
  RafraichirMenusServices();
}

void TFenetreServeurPrincipal::CmdDesEnregistrerLesServicesClick() {
  CommandeDesEnregistrerLesServices();
  RafraichirMenusServices();
}

void TFenetreServeurPrincipal::RafraichirMenusServices() {
  // Ordinary repaints reuse FEtatServices, so the service manager is questioned only at the
  // window's creation and here.
  FEtatServices = LireEtatServicesMenus();
  MettreAJourMenus();
}

TypeSituationMenus TFenetreServeurPrincipal::SituationMenus() {
  TVxServeurDonnees& S = FServeur.ServeurDonnees();
  TypeSituationMenus Situation;
  Situation.PlanningServi = NumeroProfilCourant != 0;
  Situation.ServeurActif = S.Actif();
  Situation.ModeExclusif = S.ModeExclusif();
  Situation.ModeService = FServeur.ModeService;
  Situation.Lien = EtatLien(FServeur, LienActif());
  Situation.Services = FEtatServices;
  return Situation;
}

void TFenetreServeurPrincipal::MettreAJourMenus() {
  if (EnDestruction()) return;
  FMenus->Appliquer(SituationMenus());
}

void TFenetreServeurPrincipal::FichierBaseChange(bool Charge) {
  if (EnDestruction()) return;
  // The bar is switched first, then the items receive the current situation.
  FMenus->DefinirCharge(Charge);
  MettreAJourMenus();
}

void TFenetreServeurPrincipal::RafraichirMenusBasesRecentes() {
  if (EnDestruction()) return;
  // The path is the one the entry hands over at the click, and the opening runs inside the same
  // protection and repaint as the items wired in BrancherMenus.
  FMenus->RafraichirMenusBasesRecentes([this](int32_t, const std::string& Chemin) {
    ExecuterProtege([&] { CommandeMenu([&] { CommandeBaseRecente(FServeur, Chemin); }); });
  });
}

// ---- the search animation ---------------------------------------------------------------------------

void TFenetreServeurPrincipal::DefinirAnimation(bool Active) {
  // Repaints call this often; acting only on a change avoids starting again a timer that already
  // runs.
  if (Active != FAnimation) {
    FAnimation = Active;
    if (Active)
      FTimerK2000->Demarrer(PeriodeAnimationMs, true);
    else
      FTimerK2000->Arreter();
  }
  CadreAnimation->setVisible(Active);
}

void TFenetreServeurPrincipal::TimerK2000Timer() {
  // After 199 comes 0: the band, then almost entirely out on the right, starts again hidden on the
  // left.
  PositionAnimation = (PositionAnimation + 1) % PositionsAnimation;
  BandeAnimation->move(
      BordGaucheBandeAnimation(PositionAnimation, CadreAnimation->width(), BandeAnimation->width()), 0);
}

// ---- handlers ---------------------------------------------------------------------------------------

void TFenetreServeurPrincipal::BtnParametrerConnexionClick() {
  TAppel Appel(this);
  if (!SaisieTerminee()) {
    MettreAJourBoutons();
    return;
  }
  AfficherParametresConnexion();
}

void TFenetreServeurPrincipal::BtnParametrerBaseClick() {
  TAppel Appel(this);
  // The refused click and the click on the panel already open end the same way: nothing is
  // reopened and the marks are set back.
  if (!SaisieTerminee() || FPanneau == P::PP_Base) {
    MettreAJourBoutons();
    return;
  }
  AfficherPanneauBase();
}

void TFenetreServeurPrincipal::BtnGererPlanningsClick() {
  TAppel Appel(this);
  if (!SaisieTerminee() || FPanneau == P::PP_Plannings) {
    MettreAJourBoutons();
    return;
  }
  // Raising this flag makes the check ask again instead of relying on an earlier login. The
  // profile 0 given below means that the question is not tied to the served planning.
  FServeur.DemanderLoginAdministrateur = true;
  if (FServeur.VerifierLoginAdministrateur(false, 0)) BasculerSurLOngletPlannings();
  MettreAJourBoutons();
}

void TFenetreServeurPrincipal::BtnGererUtilisateursClick() {
  TAppel Appel(this);
  if (!SaisieTerminee() || FPanneau == P::PP_Utilisateurs) {
    MettreAJourBoutons();
    return;
  }
  FServeur.DemanderLoginAdministrateur = true;
  if (FServeur.VerifierLoginAdministrateur(false, NumeroProfilCourant)) {
    // The administrator has just answered, so the flag is lowered again. A refusal skips this line
    // and leaves it raised for the next command.
    FServeur.DemanderLoginAdministrateur = false;
    MasquerPanneaux();
    int32_t Utilisateur = 0;
    // As in BasculerSurLOngletPlannings, a login that matches no user leaves the number at 0.
    if (TrouverUtilisateurParCode(FServeur.Login)) Utilisateur = TableUtilisateurs->Numero;
    OuvrirAdministrationUtilisateurs(*PanelPrincipal, Utilisateur, OuvrirProfilsUtilisateurs, Vert,
                                     RafraichirProfilsUtilisateurs, FermerProfilsUtilisateurs);
    if (FicheAdminUtilisateurs()) FPanneau = P::PP_Utilisateurs;
  }
  MettreAJourBoutons();
}

// Reopens a panel by its name, following the same path as the person's click. PP_Aucun and unknown
// values do nothing.
void TFenetreServeurPrincipal::RendrePanneau(TypePanneauPrincipal Panneau) {
  switch (Panneau) {
    case P::PP_Connexion:
      AfficherParametresConnexion();
      break;
    case P::PP_Plannings:
      BasculerSurLOngletPlannings();
      break;
    case P::PP_Base:
      AfficherPanneauBase();
      break;
    case P::PP_Utilisateurs:
    case P::PP_Securite: {
      // Both click handlers ask for a password, so the hook is replaced by one that says yes for
      // the length of the call and is then put back; later commands ask as before.
      const auto Confirmer = FServeur.SurConfirmerMotDePasse;
      FServeur.SurConfirmerMotDePasse = [](int32_t, int32_t) { return true; };
      if (Panneau == P::PP_Utilisateurs)
        BtnGererUtilisateursClick();
      else
        BtnParametrerSecuriteClick();
      FServeur.SurConfirmerMotDePasse = Confirmer;
      break;
    }
    default:
      break;
  }
}

void TFenetreServeurPrincipal::BtnParametrerSecuriteClick() {
  TAppel Appel(this);
  if (!SaisieTerminee() || FPanneau == P::PP_Securite) {
    MettreAJourBoutons();
    return;
  }
  // The profile decides the question: with a planning served, its administrator must confirm; with
  // 0, any administrator may. Without a hook the answer is no and the panel does not open.
  const int32_t Profil = NumeroProfilCourant;
  // Nobody can type a password without the console's routine.
  const bool Accepte =
      FServeur.SurConfirmerMotDePasse &&
      FServeur.SurConfirmerMotDePasse(Profil != 0 ? ConfirmationAdministrateurPlanning : ConfirmationAdministrateur,
                                      Profil);
  if (Accepte) {
    MasquerPanneaux();
    AfficherParametresSecurite(PanelPrincipal);
    // The settings form is reached through its global, which may still be null after the call.
    // FPanneau then keeps the PP_Aucun set by MasquerPanneaux.
    if (TFicheParametreSecuriteClientServeur* Fiche = FicheParametreSecuriteClientServeur) {
      OuvrirPanneauControleSecurite(Fiche->PanelVoirLesConnexions);
      if (FichePanneauControleSecuriteClientServeur)
        FichePanneauControleSecuriteClientServeur->SurRafraichir = [this] {
          ExecuterProtege([this] { RemplirPanneauControle(false); });
        };
      // Unhooked while the text in force is loaded, so that the loading is not taken for a
      // modification and applied back to the server; the real handler is set just after.
      Fiche->SurModification = nullptr;
      if (ParametreSecuriteClientServeur) Fiche->ChargerTexte(ParametreSecuriteClientServeur->Texte);
      // A text refused raises: the settings tell it and show the text in force again.
      Fiche->SurModification = [this](TFicheParametreSecuriteClientServeur&, const std::string& Texte) {
        FServeur.AppliquerParametresSecurite(Texte);
      };
      Fiche->SurVoirConnexions = [this](TFicheParametreSecuriteClientServeur&) {
        ExecuterProtege([this] { RemplirPanneauControle(true); });
      };
      FPanneau = P::PP_Securite;
      VerrouillerParametresSecurite();
    }
  }
  // Whatever came of it, the next command asks again.
  FServeur.DemanderLoginAdministrateur = true;
  MettreAJourBoutons();
}

void TFenetreServeurPrincipal::RemplirPanneauControle(bool DepuisParametres) {
  TFichePanneauControleSecuriteClientServeur* Panneau = FichePanneauControleSecuriteClientServeur;
  const TClassParametreSecuriteClientServeur* Parametres = ParametreSecuriteClientServeur;
  if (!Panneau || !Parametres) return;
  // The security level is taken from the settings only when the person opens the panel from them.
  // A refresh from the panel itself keeps the level it has, replaces the text and redraws.
  if (DepuisParametres) Panneau->NiveauSecurite = Parametres->NiveauSecurite;
  Panneau->Remplir(TexteControleSecurite(*Parametres));
  if (!DepuisParametres) Panneau->update();
}

void TFenetreServeurPrincipal::VerrouillerParametresSecurite() {
  TFicheParametreSecuriteClientServeur* Fiche = FicheParametreSecuriteClientServeur;
  if (FPanneau != P::PP_Securite || !Fiche) return;
  // Called again at each repaint, so the settings lock or unlock by themselves when the service
  // starts or stops with the panel open.
  if (FServeur.ServeurDonnees().Actif())
    Fiche->VerrouillerSaisie();
  else
    Fiche->DeverrouillerSaisie();
}

bool TFenetreServeurPrincipal::FormCloseQuery() {
  TAppel Appel(this);
  // An entry that cannot be ended keeps the window open, before any question is asked.
  if (!SaisieTerminee()) return false;
  TVxServeurDonnees& S = FServeur.ServeurDonnees();
  if (S.TcpActif()) {
    size_t Connectes = 0;
    if (TCommunicationTcpServeur* Tcp = S.TcpServeur())
      for (const TypeConnexionAffichee& Connexion : ConnexionsServeur(*Tcp))
        if (Connexion.Identifiee) ++Connectes;
    if (Connectes == 0) {
      TypeDemandeMessage Demande;
      Demande.Texte = TraduireCle("KYServeurPrincipalConfirmerQuitter");
      Demande.Genre = TypeGenreMessage::GM_Confirmation;
      Demande.Boutons = BoutonOui | BoutonNon;
      // Nobody to answer: the server goes on serving.
      Demande.ReponseParDefaut = ReponseNon;
      if (AfficherMessage(Demande) != ReponseOui) return false;
    }
  }
  // Out of service too: closing stops the server, which is the administrator's to decide.
  FServeur.DemanderLoginAdministrateur = true;
  // The last word on the closing: a refused or cancelled login keeps the server running. The flag
  // raised above makes sure the question is put again.
  return FServeur.VerifierLoginAdministrateur(false, NumeroProfilCourant);
}

void TFenetreServeurPrincipal::BtnChargerPlanningClick() {
  TAppel Appel(this);
  // The routine handed over is the way to the plannings list, behind a fresh administrator login
  // not tied to a planning. It ends in the same place as BtnGererPlanningsClick.
  ChargerPlanningSelectionne(FServeur, [this] {
    FServeur.DemanderLoginAdministrateur = true;
    if (FServeur.VerifierLoginAdministrateur(false, 0)) BasculerSurLOngletPlannings();
  });
  Rafraichir();
}

void TFenetreServeurPrincipal::BtnMettreEnServiceBaseClick() {
  // A second click while the confirmation is open starts nothing: the deactivation asks it inside
  // this call, the activation at the sequence's next step.
  const E Etat = FServeur.Etat();
  if (FConfirmationOuverte || EntreeEnCours() || Etat == E::ServeurAActiver ||
      Etat == E::EnCoursDActivation || Etat == E::EnCoursDeReactivation)
    return;
  TAppel Appel(this);
  FConfirmationOuverte = true;
  // The destructor lowers the flag on every way out, exceptions included. BtnLienControleurClick
  // uses the same flag, so while a confirmation is open on one of the two buttons, the other does
  // nothing either.
  struct TFin {
    bool& Drapeau;
    ~TFin() { Drapeau = false; }
  } Fin{FConfirmationOuverte};
  FServeur.DemanderLoginAdministrateur = true;
  TVxServeurDonnees& S = FServeur.ServeurDonnees();
  if (S.Actif()) {
    // The stop goes straight to the data server, whereas the start below only moves the state, and
    // the main object's sequence does the rest.
    S.Desactiver(MDA_DeconnexionParAdministrateur);
  } else if (LienActif()) {
    bool Trouve = false;
    {
      // The served planning must still have its row. The inner block gives the table back its
      // position before the state changes and other code uses the table.
      TPositionTable Position(TableProfilsServeurs);
      Trouve = NumeroProfilCourant != 0 && TableProfilsServeurs &&
               TrouverProfilServeurParNumero(NumeroProfilCourant);
    }
    if (Trouve)
      FServeur.ChangerEtat(E::ServeurAActiver);
    else
      AfficherMessageOk(TraduireCle("KYServeurPrincipalServeurProfilInconnuNePeutPublierBase"),
                        TypeGenreMessage::GM_Avertissement);
  } else {
    AfficherMessageOk(TraduireCle("KYServeurPrincipalServeurNePeutPublierBase"),
                      TypeGenreMessage::GM_Avertissement);
  }
  Rafraichir();
}

// ---- the controller connection settings ---------------------------------------------------------------

void TFenetreServeurPrincipal::RafraichirParametresConnexion() {
  TVxClient& C = FServeur.ClientControleur();
  const bool Arrete = LienArrete(FServeur);
  CheckRechercheUdp->setChecked(FServeur.RechercheUdp);
  BtnPortUdp->setText(VersQString(C.PortUdpServeur()));
  // The field being typed in is left alone, or a repaint in the middle of the typing would erase
  // it.
  if (!EditAdresse->hasFocus()) EditAdresse->setText(VersQString(C.AdresseIpServeur()));
  BtnPortTcp->setText(VersQString(C.PortTcpServeur()));
  // The four settings can be changed only while the link is stopped. The link button is not in the
  // list, since it is what stops the link.
  for (QWidget* W : std::initializer_list<QWidget*>{CheckRechercheUdp, BtnPortUdp, EditAdresse, BtnPortTcp})
    W->setEnabled(Arrete);
  BtnLienControleur->setText(VersQString(TraduireCle(CleLienControleur(EtatLien(FServeur, LienActif())))));
}

void TFenetreServeurPrincipal::EcrireParametres() {
  TRegistre Reglages(CleRegistreServeur);
  FServeur.EcrireParametres(Reglages);
}

void TFenetreServeurPrincipal::CheckRechercheUdpClick() {
  // Qt has already toggled the box when the click arrives, so a refusal must set it back from the
  // stored value.
  if (!LienArrete(FServeur)) {
    RafraichirParametresConnexion();
    return;
  }
  FServeur.RechercheUdp = CheckRechercheUdp->isChecked();
  EcrireParametres();
}

void TFenetreServeurPrincipal::EditAdresseValide() {
  TVxClient& C = FServeur.ClientControleur();
  const std::string Adresse = DepuisQString(EditAdresse->text());
  // Nothing to write when the field was only left. This also accepts an address in force that the
  // check below would refuse.
  if (Adresse == C.AdresseIpServeur()) return;
  if (!LienArrete(FServeur) || !AdresseControleurValide(Adresse)) {
    // Refused: the address in force is shown again.
    EditAdresse->setText(VersQString(C.AdresseIpServeur()));
    return;
  }
  C.SetAdresseIpServeur(Adresse);
  EcrireParametres();
}

void TFenetreServeurPrincipal::SaisirPort(bool Tcp) {
  if (!LienArrete(FServeur)) return;
  TAppel Appel(this);
  TVxClient& C = FServeur.ClientControleur();
  QPushButton& Bouton = Tcp ? *BtnPortTcp : *BtnPortUdp;
  // The entry works on a copy: the client's port changes only if it is validated and the link is
  // still stopped when it ends.
  std::string Texte = Tcp ? C.PortTcpServeur() : C.PortUdpServeur();
  bool Resultat = false;
  SaisirPortRectangle(Texte, Tcp ? ProtocolePortTcp : ProtocolePortUdp, *PanelConnexion, 0, Resultat,
                      Bouton.geometry());
  // The link may have started meanwhile.
  if (!Resultat || !LienArrete(FServeur)) {
    RafraichirParametresConnexion();
    return;
  }
  if (Tcp)
    C.SetPortTcpServeur(Texte);
  else
    C.SetPortUdpServeur(Texte);
  EcrireParametres();
  RafraichirParametresConnexion();
}

void TFenetreServeurPrincipal::BtnLienControleurClick() {
  // The password question keeps the loop running, so the button can be clicked again while it is
  // open; such a click ends here.
  if (FConfirmationOuverte) return;
  TAppel Appel(this);
  FConfirmationOuverte = true;
  struct TFin {
    bool& Drapeau;
    ~TFin() { Drapeau = false; }
  } Fin{FConfirmationOuverte};
  FServeur.DemanderLoginAdministrateur = true;
  // Checked against the served planning, or with 0 when there is none. The flag raised just before
  // makes the question appear at each click, for stopping as well as for starting.
  if (!FServeur.VerifierLoginAdministrateur(false, NumeroProfilCourant)) return;
  // One button for both directions: a link searching, connected or still ending is suspended, and
  // only a fully stopped one is sent back into the state sequence through DeconnecteDuControleur.
  if (!LienArrete(FServeur))
    FServeur.SuspendreParOperateur();
  else
    FServeur.ChangerEtat(E::DeconnecteDuControleur);
  Rafraichir();
}

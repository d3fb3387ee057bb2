#include "fenetres/FicheProtocole.h"

#include <QPushButton>
#include <QResizeEvent>

#include "platform/Boucle.h"
#include "runtime/DateHeure.h"
#include "ui/Canevas.h"
#include "ui/ListeTriee.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

struct TypeColonneTrace {
  const char* Titre;
  int Largeur;
};
constexpr TypeColonneTrace ColonnesTrace[] = {{"Heure", 50},  {"Ordre", 220}, {"Sens", 50},
                                              {"Proto.", 70}, {"IP", 100},    {"Processus", 100}};

constexpr int HauteurPanelBas = 36;

void DessinerTexteCelluleTrace(TTyxStringList& Liste, const QRect& Rectangle, const std::string& Texte,
                               bool Titre) {
  TCanevas& C = Liste.Canevas();
  C.Pinceau.Couleur = Titre ? Liste.FixedColor() : clWindow;
  C.Pinceau.Vide = false;
  C.Remplir(Rectangle);
  C.Police.Gras = Titre;
  C.Pinceau.Vide = true;
  C.TexteDans(Rectangle.adjusted(2, 0, -2, 0), Texte, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

TFicheProtocole::TFicheProtocole() {
  setWindowFlags(Qt::Window);
  resize(600, 400);
  ListeTraces = new TTyxSortedStringList(this);
  PanelBas = new QWidget(this);
  BoutonFermer = new QPushButton(PanelBas);
  QObject::connect(BoutonFermer, &QPushButton::clicked, this,
                   [this] { ExecuterProtege([this] { hide(); }); });
}

void TFicheProtocole::FormCreate() {
  DefinirTitre("Trace protocole de communication");
  BoutonFermer->setText(VersQString("Fermer"));
  TTyxStringList& L = ListeTraces->Liste();
  L.SetFixedCols(0);
  L.SetFixedRows(1);
  L.SetTyxOptions(TTyxOptions{TTyxOption::SansSelection});
  int Numero = 0;
  for (const TypeColonneTrace& Colonne : ColonnesTrace) {
    const int Indice = ++Numero;
    const std::string Titre = Colonne.Titre;
    ListeTraces->AjouterColonne(
        Titre, Colonne.Largeur,
        [Titre](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
          DessinerTexteCelluleTrace(Liste, R, Titre, true);
        },
        nullptr,
        [this, Indice](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
          const auto& Lignes = LignesTraceProtocole();
          DessinerTexteCelluleTrace(
              Liste, R, FIndice < Lignes.size() ? TexteCellule(Lignes[FIndice], Indice) : "", false);
        },
        nullptr, "");
  }
  // Each drawn row is the trace row of the same place, oldest first.
  ListeTraces->SurAccederAuPremier = [this](TTyxSortedStringList& Liste, TypeCellule Cellule) {
    FIndice = static_cast<size_t>(Liste.Liste().NumeroElement(Cellule.Ligne) - 1);
  };
  ListeTraces->SurAvancer = [this](TTyxSortedStringList& Liste, TypeCellule Cellule) {
    FIndice = static_cast<size_t>(Liste.Liste().NumeroElement(Cellule.Ligne) - 1);
  };
  Disposer();
  RafraichirLignes();
}

void TFicheProtocole::FormShow() {
  Disposer();
  RafraichirLignes();
}

void TFicheProtocole::resizeEvent(QResizeEvent* Evenement) {
  TFiche::resizeEvent(Evenement);
  Disposer();
}

void TFicheProtocole::Disposer() {
  const int Largeur = ListeTraces->LargeurTotale() + 10;
  if (width() != Largeur) resize(Largeur, height());
  const int Bas = std::max(0, height() - HauteurPanelBas);
  ListeTraces->setGeometry(0, 0, width(), Bas);
  PanelBas->setGeometry(0, Bas, width(), HauteurPanelBas);
  BoutonFermer->setGeometry((width() - 90) / 2, 5, 90, 26);
}

std::string TFicheProtocole::TexteCellule(const TypeLigneTraceProtocole& Ligne, int Colonne) {
  switch (Colonne) {
    case 1:
      return FormaterDateHeure("hh:nn:ss", Ligne.Heure);
    case 2:
      return Ligne.Nom + " (" + std::to_string(Ligne.Code) + ")";
    case 3:
      return Ligne.Emission ? "-->" : "<--";
    case 4:
      return "???";
    case 5:
      return TexteIpDeSocket(Ligne.AdresseSocket);
    case 6:
      return std::to_string(Ligne.IdentConnexion);
    default:
      return {};
  }
}

void TFicheProtocole::Signaler() {
  if (!isVisible() || FPerime) return;
  FPerime = true;
  std::weak_ptr<bool> Vivante = FVivante;
  plateforme::BoucleCourante()->Differer([this, Vivante] {
    const auto V = Vivante.lock();
    if (!V || !*V) return;
    if (FPerime && isVisible()) RafraichirLignes();
    FPerime = false;
  });
}

void TFicheProtocole::RafraichirLignes() {
  FPerime = false;
  ++FRafraichissements;
  ListeTraces->ChargerLignes(static_cast<int>(LignesTraceProtocole().size()), 0, 0);
  ListeTraces->Invalidate();
}

TAffichageTraceProtocole::~TAffichageTraceProtocole() {
  if (FFiche) FFiche->Detruire();
}

void TAffichageTraceProtocole::Afficher() {
  if (!FFiche) FFiche = TFiche::Creer<TFicheProtocole>();
  FFiche->show();
}

void TAffichageTraceProtocole::Fermer() {
  if (FFiche && FFiche->isVisible()) FFiche->hide();
}

void TAffichageTraceProtocole::Rafraichir() {
  if (FFiche) FFiche->Signaler();
}

namespace {

std::unique_ptr<TAffichageTraceProtocole> AffichageInstalle;
IAffichageTraceProtocole* AffichageAvant = nullptr;

}  // namespace

void InstallerAffichageTraceProtocole() {
  if (AffichageInstalle) return;
  AffichageInstalle = std::make_unique<TAffichageTraceProtocole>();
  AffichageAvant = DefinirAffichageTraceProtocole(AffichageInstalle.get());
}

void RetirerAffichageTraceProtocole() {
  if (!AffichageInstalle) return;
  DefinirAffichageTraceProtocole(AffichageAvant);
  AffichageAvant = nullptr;
  AffichageInstalle.reset();
}

/*
 * Shows the program's protocol trace in a list of six columns, and plugs that window into the
 * trace as its display. The window keeps no copy of the lines: the list's callbacks set FIndice
 * for the row being drawn, and the cells read LignesTraceProtocole() at that place. New lines
 * arrive through Rafraichir and Signaler, which gathers a burst of them into one reload on the
 * program's loop. TAffichageTraceProtocole creates the window when first asked to show it, and the
 * two functions at the end put this display in place and later restore the one before it.
 */
#include "fenetres/FicheProtocole.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "runtime/DateHeure.h"
#include "ui/Canevas.h"
#include "ui/ListeTriee.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

// The columns: their heading's key and what their widest cell holds, so that each is as wide as its
// heading and its contents. The message column holds the widest translated name of a message.
struct TypeColonneTrace {
  // Also serves as the column's name in the list, and its address is how LargeurColonne recognises
  // two of the columns.
  const char* CleTitre;
  // Null where the widest text depends on the translation and has to be measured.
  const char* Exemple;
};
// The order matters: entry n - 1 is column n of TexteCellule, and LargeurColonne names entries 1
// and 2 by their place. Moving a line means changing both.
constexpr TypeColonneTrace ColonnesTrace[] = {{"TraceProtocoleHeure", "00:00:00"},
                                              {"TraceProtocoleMessage", nullptr},
                                              {"TraceProtocoleSens", nullptr},
                                              {"TraceProtocoleCode", "0x000000"},
                                              {"TraceProtocoleAdresse", "255.255.255.255"},
                                              {"TraceProtocoleConnexion", "0000000"}};

// The codes that have a translated name ("TraceProtocoleMessage" and the code in hexadecimal).
constexpr uint32_t CodesMessagesNommes[] = {
    0x1,     0x2,     0x3,     0x6,     0x12,     0x10002,  0x10004,  0x10005,  0x10006,  0x10008,  0x10009,
    0x10010, 0x40001, 0x40002, 0x40003, 0x40101,  0x40102,  0x40103,  0x40104,  0x50001,  0x50002,  0x50003,
    0x50004, 0x50005, 0x50006, 0x60001, 0x60002,  0x60003,  0x60004,  0x60005,  0x60011,  0x70001,  0x70002,
    0x70003, 0x70004, 0x70010, 0x70011, 0x80001,  0x90001,  0x90002,  0x90003,  0x90004,  0xA0001,  0xA0002,
    0xC0001, 0xC0002, 0xC0003, 0xD0001, 0xD0002,  0xD0003,  0xD0004,  0xD0005,  0xD0006,  0xE0001,  0xE0002,
    0xE0003, 0xE0004, 0xF0002, 0xF0004, 0xF0005,  0xF0006,  0x100001, 0x100002, 0x110001, 0x110002, 0x120001,
    0x120002};

// Capitals and no leading zeros, as the translation keys expect: 0xA0001 gives "A0001". Eight
// digits at most, so the buffer is large enough.
std::string Hexadecimal(uint32_t Code) {
  char Texte[16];
  std::snprintf(Texte, sizeof Texte, "%X", Code);
  return Texte;
}

constexpr int HauteurPanelBas = 36;
constexpr int MargeCellule = 3;

// Fills the cell first, then empties the brush so that the text goes over the fill. The bold flag
// is set at each call because headings and cells share one canvas.
void DessinerTexteCelluleTrace(TTyxStringList& Liste, const QRect& Rectangle, const std::string& Texte,
                               bool Titre) {
  TCanevas& C = Liste.Canevas();
  C.Pinceau.Couleur = Titre ? Liste.FixedColor() : clWindow;
  C.Pinceau.Vide = false;
  C.Remplir(Rectangle);
  C.Police.Gras = Titre;
  C.Pinceau.Vide = true;
  C.TexteDans(Rectangle.adjusted(MargeCellule, 0, -MargeCellule, 0), Texte, Qt::AlignLeft | Qt::AlignVCenter);
}

// The width a column needs for its heading (bold) and its widest cell, margins included.
int LargeurColonne(const PoliceKy& Police, const TypeColonneTrace& Colonne) {
  PoliceKy Gras = Police;
  Gras.Gras = true;
  int Largeur = QFontMetrics(Gras.VersQFont()).horizontalAdvance(VersQString(TraduireCle(Colonne.CleTitre)));
  const QFontMetrics Mesures(Police.VersQFont());
  std::vector<std::string> Cellules;
  if (Colonne.Exemple) Cellules.push_back(Colonne.Exemple);
  // Compares addresses, not texts, which works because the column given comes from ColonnesTrace
  // itself.
  if (Colonne.CleTitre == ColonnesTrace[1].CleTitre) {
    for (uint32_t Code : CodesMessagesNommes) Cellules.push_back(NomMessageTrace(Code));
    // 0 is not among the named codes; it brings in the width of the name given to a message
    // without a translation.
    Cellules.push_back(NomMessageTrace(0));
  }
  if (Colonne.CleTitre == ColonnesTrace[2].CleTitre)
    Cellules = {TraduireCle("TraceProtocoleRecu"), TraduireCle("TraceProtocoleEnvoye")};
  for (const std::string& Texte : Cellules) Largeur = std::max(Largeur, Mesures.horizontalAdvance(VersQString(Texte)));
  // Two margins of 3 and 4 pixels to spare: a widest text of 50 pixels gives a column of 60.
  return Largeur + 2 * MargeCellule + 4;
}

}  // namespace

TFicheProtocole::TFicheProtocole() {
  setWindowFlags(Qt::Window);
  resize(600, 400);
  ListeTraces = new TTyxSortedStringList(this);
  PanelBas = new QWidget(this);
  BoutonFermer = new QPushButton(PanelBas);
  DefinirBoutonAnnuler(BoutonFermer);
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
    // Each lambda needs a number of its own, from 1 to 6; capturing Numero by reference would
    // leave them a variable that changes and then disappears.
    const int Indice = ++Numero;
    const std::string Titre = TraduireCle(Colonne.CleTitre);
    ListeTraces->AjouterColonne(
        Colonne.CleTitre, LargeurColonne(L.Police(), Colonne),
        [Titre](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
          DessinerTexteCelluleTrace(Liste, R, Titre, true);
        },
        nullptr,
        [this, Indice](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
          // The trace may have changed since the rows were loaded, so the index is tested at each
          // drawing and a row that no longer exists is left blank.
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
  // Comes after the columns, since the window takes its width from their total.
  Disposer();
  RafraichirLignes();
}

// Signals are ignored while the window is hidden, so the lines received meanwhile are loaded here.
void TFicheProtocole::FormShow() {
  Disposer();
  RafraichirLignes();
}

void TFicheProtocole::resizeEvent(QResizeEvent* Evenement) {
  TFiche::resizeEvent(Evenement);
  Disposer();
}

// The width follows the columns and only the height is free. The resize may bring this method back
// through resizeEvent; the width then matches and it goes no further. A height of 400 gives the
// list 364 and the panel the last 36.
void TFicheProtocole::Disposer() {
  const int Largeur = ListeTraces->LargeurTotale() + 10;
  if (width() != Largeur) resize(Largeur, height());
  const int Bas = std::max(0, height() - HauteurPanelBas);
  ListeTraces->setGeometry(0, 0, width(), Bas);
  PanelBas->setGeometry(0, Bas, width(), HauteurPanelBas);
  BoutonFermer->setGeometry((width() - 90) / 2, 5, 90, 26);
}

// Relies on TraduireCle answering an empty text for a key it does not have.
std::string NomMessageTrace(uint32_t Code) {
  std::string Nom = TraduireCle("TraceProtocoleMessage" + Hexadecimal(Code));
  return Nom.empty() ? TraduireCle("TraceProtocoleMessageInconnu") : Nom;
}

// Columns are numbered from 1, and a number outside 1 to 6 gives an empty text.
std::string TFicheProtocole::TexteCellule(const TypeLigneTraceProtocole& Ligne, int Colonne) {
  switch (Colonne) {
    case 1:
      return FormaterDateHeure("hh:nn:ss", Ligne.Heure);
    case 2:
      return NomMessageTrace(Ligne.Code);
    case 3:
      return TraduireCle(Ligne.Emission ? "TraceProtocoleEnvoye" : "TraceProtocoleRecu");
    case 4:
      return "0x" + Hexadecimal(Ligne.Code);
    case 5:
      return TexteIpDeSocket(Ligne.AdresseSocket);
    case 6:
      return std::to_string(Ligne.IdentConnexion);
    default:
      return {};
  }
}

// FPerime means that a reload is already waiting: fifty signals before the loop's next turn cause
// one reload, not fifty.
void TFicheProtocole::Signaler() {
  if (!isVisible() || FPerime) return;
  FPerime = true;
  std::weak_ptr<bool> Vivante = FVivante;
  plateforme::BoucleCourante()->Differer([this, Vivante] {
    // The window may be destroyed before the loop runs this, so nothing of it may be read until
    // the flag it shares has answered.
    const auto V = Vivante.lock();
    if (!V || !*V) return;
    // Nothing to do if a showing has reloaded the lines meanwhile, or if the window was hidden,
    // since the next showing loads them.
    if (FPerime && isVisible()) RafraichirLignes();
    // Reset even when nothing was reloaded, otherwise later signals would all be refused.
    FPerime = false;
  });
}

void TFicheProtocole::RafraichirLignes() {
  FPerime = false;
  ++FRafraichissements;
  ListeTraces->ChargerLignes(static_cast<int>(LignesTraceProtocole().size()), 0, 0);
  // The number of rows may be the same while their contents differ, so a repaint is asked for in
  // any case.
  ListeTraces->Invalidate();
}

// The window belongs to this object, which destroys it if it was ever created.
TAffichageTraceProtocole::~TAffichageTraceProtocole() {
  if (FFiche) FFiche->Detruire();
}

void TAffichageTraceProtocole::Afficher() {
  if (!FFiche) FFiche = TFiche::Creer<TFicheProtocole>();
  FFiche->show();
}

// Hides without destroying, so that the next Afficher finds the same window.
void TAffichageTraceProtocole::Fermer() {
  if (FFiche && FFiche->isVisible()) FFiche->hide();
}

// Before the first showing there is no window to tell, and the call does nothing.
void TAffichageTraceProtocole::Rafraichir() {
  if (FFiche) FFiche->Signaler();
}

namespace {

std::unique_ptr<TAffichageTraceProtocole> AffichageInstalle;
// The display that was in place before, kept to be put back; it is not owned here.
IAffichageTraceProtocole* AffichageAvant = nullptr;

}  // namespace

// A second call does nothing; otherwise the display remembered as the earlier one would be our
// own.
void InstallerAffichageTraceProtocole() {
  if (AffichageInstalle) return;
  AffichageInstalle = std::make_unique<TAffichageTraceProtocole>();
  AffichageAvant = DefinirAffichageTraceProtocole(AffichageInstalle.get());
}

void RetirerAffichageTraceProtocole() {
  if (!AffichageInstalle) return;
  // The earlier display goes back before ours is freed, so that the trace does not keep a pointer
  // to a destroyed object.
  DefinirAffichageTraceProtocole(AffichageAvant);
  AffichageAvant = nullptr;
  AffichageInstalle.reset();
}

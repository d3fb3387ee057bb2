/*
 * Builds the wait windows in code and runs blocking work behind them. For the picture windows, a
 * guard object creates the window, which is shown and repainted before the routine runs, and takes
 * it down on the way out. The progress window is driven by its caller instead, through
 * AjouterTrace and then TerminerTraitement, which pumps events until the button sets Interrompu.
 * Disabling the other windows hangs on the show and hide events, so the window must be shown
 * before the work starts. The banner's picture is shared by the file's functions and exists
 * between InitialiserUnitePatienc3 and FinaliserUnitePatienc3.
 */
#include "ui/Patience.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "platform/Boucle.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/Dialogues.h"
#include "runtime/Unites.h"
#include "ui/Alignement.h"
#include "ui/BoutonRapide.h"
#include "ui/ImagesDessinees.h"
#include "ui/Libelle.h"
#include "ui/Panneaux.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"

namespace {

QImage GImagePatience2;

// The order of calls matters: panels aligned to the same edge stack in the order they are added
// here, the first one nearest the edge.
TTyxPanel* NouveauPanneau(QWidget* Parent, TypeAlignement Alignement, TDispositionAlignee& Disposition) {
  auto* Panneau = new TTyxPanel(Parent);
  Panneau->DefinirBevelOuter(TypeBiseau::bvNone);
  Disposition.Ajouter(Panneau, Alignement);
  return Panneau;
}

// A null Image still gives a label, only an empty one, so callers can place and clear it without a
// test.
QLabel* NouvelleImage(QWidget* Parent, const QImage& Image) {
  auto* Etiquette = new QLabel(Parent);
  Etiquette->setAlignment(Qt::AlignCenter);
  if (!Image.isNull()) Etiquette->setPixmap(QPixmap::fromImage(Image));
  return Etiquette;
}

// Sets two palette roles because labels draw with WindowText and text editors with Text; the one
// helper serves both kinds.
void Colorer(QWidget& Widget, TCouleur Couleur) {
  QPalette Palette = Widget.palette();
  Palette.setColor(QPalette::WindowText, CouleurQt(Couleur));
  Palette.setColor(QPalette::Text, CouleurQt(Couleur));
  Widget.setPalette(Palette);
}

// Lays the form's aligned children out now, before it shows, so that they can be measured.
void Disposer(QWidget& Fiche) {
  if (QLayout* Disposition = Fiche.layout()) Disposition->setGeometry(Fiche.rect());
}

// The window of one call: hidden (the other windows enabled again) and freed when the call ends,
// also by an exception.
template <class T>
struct TFenetreDunAppel {
  // A routine that pumps events may see the window destroyed before it returns; the pointer is
  // then null and the destructor does nothing.
  QPointer<T> Fenetre;
  explicit TFenetreDunAppel(T* F) : Fenetre(F) {}
  ~TFenetreDunAppel() {
    if (!Fenetre) return;
    // Hiding sends the hide event at once, so the other windows are enabled before the window is
    // given up.
    Fenetre->hide();
    Fenetre->Image1->clear();
    Fenetre->Detruire();
  }
};

// T needs a constructor taking the text and an Image1 label. The explicit repaint is required:
// show() leaves painting to the event loop, which does not run while Routine blocks.
template <class T>
void ExecuterSous(std::string_view Texte, const std::function<void()>& Routine) {
  TFenetreDunAppel<T> Fenetre(TFiche::Creer<T>(Texte));
  Fenetre.Fenetre->show();
  Fenetre.Fenetre->repaint();
  Routine();
}

}  // namespace

// ---- TFenetreAttente ------------------------------------------------------------------------------

TFenetreAttente::~TFenetreAttente() {
  // Serves a window destroyed while still shown: once this destructor has run, a hide event no
  // longer reaches the override below. After an ordinary hide the list is already empty.
  ReactiverFenetres(FDesactivees);
}

void TFenetreAttente::showEvent(QShowEvent* Evenement) {
  // A second show event with no hide between keeps the first list; taking a new one would
  // overwrite the record of the windows to enable again.
  if (!FDesactive) {
    FDesactive = true;
    FDesactivees = DesactiverAutresFenetres(this);
  }
  TFiche::showEvent(Evenement);
}

void TFenetreAttente::hideEvent(QHideEvent* Evenement) {
  TFiche::hideEvent(Evenement);
  // Resetting the flag lets a later show disable the others again, and clearing the list keeps the
  // destructor from enabling them twice.
  if (FDesactive) {
    FDesactive = false;
    ReactiverFenetres(FDesactivees);
    FDesactivees.clear();
  }
}

// ---- TPatienter -----------------------------------------------------------------------------------

TPatienter::TPatienter(std::string_view Libelle) {
  setObjectName("Patienter");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  DefinirTitre("Patientez");
  resize(172, 203);
  auto* Disposition = new TDispositionAlignee(this);
  Panel1 = new TTyxPanel(this);
  Panel1->DefinirBevelWidth(2);
  Panel1->DefinirColor(clWhite);
  Disposition->Ajouter(Panel1, TypeAlignement::alClient);
  // A drawing that is not found leaves the picture area empty; the window still opens.
  const QImage* Dessin = ImageDessinee("FENETREPATIENCE");
  Image1 = NouvelleImage(Panel1, Dessin ? *Dessin : QImage());
  Texte = new TGraphicPanel(Panel1);
  Texte->DefinirBevelOuter(TypeBiseau::bvNone);
  Texte->DefinirColor(clNavy);
  Texte->DefinirCaption("Loading...");
  Texte->DefinirPolice(PoliceKy{"Arial", 13, true, clWhite});
  Texte->setFixedHeight(31);
  Panel1->Disposition().Ajouter(Texte, TypeAlignement::alBottom);
  Panel1->Disposition().Ajouter(Image1, TypeAlignement::alClient);
  // From the outside in: the first call sizes Panel1, and only then can the second give Texte the
  // width tested below.
  Disposer(*this);
  Disposer(*Panel1);
  // Ten points make (10 * 96 + 36) / 72 = 13 pixels, the size and weight of Texte's own font, so
  // the measure matches what is drawn.
  const int Largeur = QFontMetrics(PoliceKy{"Arial", PoliceKy::PixelsDePoints(10), true}.VersQFont())
                          .horizontalAdvance(VersQString(Libelle));
  // With Texte 168 wide, a 164-pixel text still fits, while one of 165 widens the window to 181.
  // The height stays.
  if (Texte->width() < Largeur + 4) resize(Largeur + 16, height());
  Texte->DefinirCaption(Libelle);
}

// ---- TPatience2 -----------------------------------------------------------------------------------

TPatience2::TPatience2(std::string_view Libelle) {
  setObjectName("Patience2");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  DefinirTitre("Patientez 2");
  resize(218, 49);
  auto* Disposition = new TDispositionAlignee(this);
  Panel1 = new TTyxPanel(this);
  Panel1->DefinirBevelInner(TypeBiseau::bvLowered);
  Panel1->DefinirColor(clBlue);
  Disposition->Ajouter(Panel1, TypeAlignement::alClient);
  // Panel1 needs its final height now, since the text is centred in it by hand below.
  Disposer(*this);
  Texte = new TLibelle(Panel1);
  Texte->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Texte->setWordWrap(true);
  Texte->setFont(PoliceKy{"Arial", 13, true}.VersQFont());
  Colorer(*Texte, clWhite);
  Image1 = NouvelleImage(Panel1, ImagePatience2());
  Image1->setGeometry(3, 8, 38, 32);
  // Font, wrapping and text must all be set before heightForWidth, whose answer depends on them.
  Texte->DefinirTexte(Libelle);
  // Sized to its text on 160 pixels, centred in height when lower than the panel.
  const int Hauteur = Texte->heightForWidth(160);
  // On a panel 49 high, a text of 30 starts at (49 - 30) / 2 = 9. A text of 60 starts at 0 and is
  // cut off at the panel's bottom, as the window does not grow.
  const int Haut = Hauteur < Panel1->height() ? (Panel1->height() - Hauteur) / 2 : 0;
  Texte->setGeometry(48, Haut, 160, Hauteur);
}

// ---- TFichePatience -------------------------------------------------------------------------------

TFichePatience::TFichePatience() {
  setObjectName("FichePatience");
  // CustomizeWindowHint drops the default decorations and WindowTitleHint brings back the title
  // alone, so the title bar offers no close button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  DefinirTitre("Patientez");
  resize(590, 450);
  const PoliceKy Police{"Arial", 16, true, clBlack};
  setFont(Police.VersQFont());
  auto* Disposition = new TDispositionAlignee(this);
  PanelPere = NouveauPanneau(this, TypeAlignement::alClient, *Disposition);
  PanelPere->DefinirBorderWidth(10);
  TDispositionAlignee& Pere = PanelPere->Disposition();
  PanelTexte = NouveauPanneau(PanelPere, TypeAlignement::alTop, Pere);
  PanelTexte->setFixedHeight(41);
  PanelTexte->DefinirPolice(Police);
  PanelTexte->DefinirCaption("Chargement...");
  // The bottom panels from the bottom up: the button's, then the gauge's above it.
  PanelBouton = NouveauPanneau(PanelPere, TypeAlignement::alBottom, Pere);
  PanelBouton->setFixedHeight(45);
  PanelGauge = NouveauPanneau(PanelPere, TypeAlignement::alBottom, Pere);
  PanelGauge->setFixedHeight(44);
  PanelGauge->DefinirBorderWidth(4);
  PanelTrace = NouveauPanneau(PanelPere, TypeAlignement::alClient, Pere);
  PanelTrace->DefinirBorderWidth(4);

  Memo1 = new QPlainTextEdit(PanelTrace);
  Memo1->setReadOnly(true);
  Memo1->setFont(PoliceKy{"Arial", 11, false, clBlack}.VersQFont());
  Colorer(*Memo1, clBlack);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  PanelTrace->Disposition().Ajouter(Memo1, TypeAlignement::alClient);

  ProgressBar = new QProgressBar(PanelGauge);
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setFixedHeight(16);
  PanelGauge->Disposition().Ajouter(ProgressBar, TypeAlignement::alTop);
  PanelPourcent = NouveauPanneau(PanelGauge, TypeAlignement::alTop, PanelGauge->Disposition());
  PanelPourcent->setFixedHeight(26);
  PanelPourcent->DefinirPolice(Police);
  PanelPourcent->DefinirCaption("0%");

  BtnInterrompre = new TTyxSpeedButton(PanelBouton);
  BtnInterrompre->DefinirCaption("  Interrompre");
  BtnInterrompre->DefinirPolice(PoliceKy{"Arial", 13, true, clBlack});
  BtnInterrompre->OnClick = [this](TTyxSpeedButton&) { InterrompreClick(); };
  // Anchored on its four sides: it keeps its margins as the panel's size changes.
  BtnInterrompre->setGeometry(10, 6, 550, 32);
  // The margins are those of the starting geometry: a panel of 570 by 45 gives 570 - 20 = 550 and
  // 45 - 13 = 32. The floor at 0 avoids negative sizes on a tiny panel.
  PanelBouton->OnPostResize = [this](TTyxCustomPanel& Panneau) {
    BtnInterrompre->setGeometry(10, 6, std::max(0, Panneau.width() - 20), std::max(0, Panneau.height() - 13));
  };
}

// Tests isHidden() and not isVisible(), which is false for children as long as their window is not
// shown. A report, with its button disabled and no gauge, gets 300 + 51 = 351 pixels; an
// interruptible window with gauge and trace gets 440.
void TFichePatience::FormShow() {
  const int Hauteur = 45 * (BtnInterrompre->isEnabled() ? 1 : 0) + 44 * (PanelGauge->isHidden() ? 0 : 1) +
                      300 * (PanelTrace->isHidden() ? 0 : 1) + 51;
  const int Mesure =
      QFontMetrics(PanelTexte->Police().VersQFont()).horizontalAdvance(VersQString(PanelTexte->Caption())) +
      2 * PanelPere->BorderWidth() + 10;
  // Without a trace, a 300-pixel caption gives 300 + 2 * 10 + 10 = 330; with one, the window stays
  // at 590 until the caption needs more.
  const int Largeur = std::max(Mesure, PanelTrace->isHidden() ? 250 : 590);
  resize(Largeur, Hauteur);
}

// No line break is added, so callers end their lines themselves; carriage returns are dropped to
// leave "\n" alone. Each call rewrites the whole text, so its cost grows with the trace.
void TFichePatience::AjouterTrace(std::string_view Texte) {
  std::string Ajout(Texte);
  std::erase(Ajout, '\r');
  const QString Ancien = Memo1->toPlainText();
  const QString Nouveau = VersQString(Ajout);
  Memo1->setPlainText(TraceAuDebut ? Nouveau + Ancien : Ancien + Nouveau);
  // setPlainText puts the view back at the top, so appended text has to be scrolled to.
  if (!TraceAuDebut) Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
  Memo1->repaint();
}

void TFichePatience::TerminerTraitement() {
  Termine = true;
  // A press made during the work would otherwise end the wait below at once.
  Interrompu = false;
  BtnInterrompre->setEnabled(true);
  BtnInterrompre->DefinirCaption("Fermer");
  AjouterTrace("Fin de traitement\n");
  // Events handled during the wait may destroy the window, so the condition tests Garde before
  // reading Interrompu, and no member is touched afterwards. Without a current loop the method
  // returns immediately.
  const QPointer<TFichePatience> Garde(this);
  // A stop of the program ends the wait too: nobody would be left to press the button.
  if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante())
    Boucle->PomperEtAttendre([&Garde] { return !Garde || Garde->Interrompu; }, 0);
}

// Only raises the flag. During the work it is a request that the caller has to poll; after
// TerminerTraitement it ends the wait.
void TFichePatience::InterrompreClick() {
  Interrompu = true;
}

// The visibility and enabled states are set before the window is shown because FormShow computes
// the size from them.
TFichePatience* CreerFichePatience(std::string_view Titre, std::string_view Texte, bool AvecJauge,
                                   bool Interruptible, bool AvecTrace, bool TraceAuDebut) {
  auto* Fiche = TFiche::Creer<TFichePatience>();
  Fiche->DefinirTitre(Titre);
  Fiche->PanelTexte->DefinirCaption(Texte);
  Fiche->PanelGauge->setVisible(AvecJauge);
  Fiche->BtnInterrompre->setEnabled(Interruptible);
  Fiche->PanelBouton->setVisible(AvecTrace || Interruptible);
  Fiche->Termine = !Interruptible;
  Fiche->PanelTrace->setVisible(AvecTrace);
  Fiche->TraceAuDebut = TraceAuDebut;
  if (Fiche->Termine) Fiche->BtnInterrompre->DefinirCaption("Fermer");
  return Fiche;
}

// ---- The entries ----------------------------------------------------------------------------------

void ExecuterAvecFenetrePatienter(std::string_view Texte, const std::function<void()>& Routine) {
  ExecuterSous<TPatienter>(Texte, Routine);
}

void CrochetPatienceConsole(std::string_view Texte, const std::function<void()>& Routine) {
  if (!PeutDemander()) {
    Routine();
    return;
  }
  ExecuterSous<TPatience2>(Texte, Routine);
}

bool AfficherRapportFenetre(std::string_view Titre, std::string_view Texte) {
  if (!PeutDemander()) return false;
  const std::string Programme = InstanceApplication ? InstanceApplication->NomProgramme() : std::string();
  QPointer<TFichePatience> Fiche = CreerFichePatience(Programme, Titre, false, false, true, false);
  // Declared after Fiche, so it is destroyed first, while the pointer it refers to still exists.
  // It hides and frees the window on return or exception, unless the window went during the wait.
  const std::unique_ptr<QPointer<TFichePatience>, void (*)(QPointer<TFichePatience>*)> Liberation(
      &Fiche, [](QPointer<TFichePatience>* F) {
        if (!*F) return;
        (*F)->hide();
        (*F)->Detruire();
      });
  Fiche->show();
  Fiche->repaint();
  Fiche->AjouterTrace(Texte);
  Fiche->TerminerTraitement();
  return true;
}

// ---- The unit Patienc3 ----------------------------------------------------------------------------

const QImage& ImagePatience2() {
  return GImagePatience2;
}

void InitialiserUnitePatienc3() {
  TracerModule("Initialisation du module Patienc3.");
  TBitmap Image;
  // A picture that cannot be made leaves the banner without one.
  GImagePatience2 = ChargerImageDans(Image, "PATIENCE2", TBitmap::Extension) ? Image.Image : QImage();
}

// Labels already made keep the pixmap converted for them; only banners created later go without a
// picture.
void FinaliserUnitePatienc3() {
  TracerModule("Finalisation du module Patienc3.");
  GImagePatience2 = QImage();
}

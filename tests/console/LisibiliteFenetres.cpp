#include "tests/console/LisibiliteFenetres.h"

#include <cxxabi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextItem>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>

#include "objectdb/localisation/Traduction.h"
#include "ui/BoutonRapide.h"
#include "ui/CadreFenetre.h"
#include "ui/ListeTyx.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"

namespace {

// A text as drawn: its box and the clip in the painter's coordinates, the box in its widget's.
struct TypeTexteDessine {
  QWidget* Widget = nullptr;
  QString Texte;
  QRectF Boite;
  QRectF Coupe;  // empty without clipping
  QRectF DansWidget;
  QColor Stylo;
};

// Records the texts; draws nothing else.
class TMoteurTextes : public QPaintEngine {
 public:
  TMoteurTextes() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawTextItem(const QPointF& Point, const QTextItem& Element) override {
    QPainter* Peintre = painter();
    TypeTexteDessine T;
    T.Widget = dynamic_cast<QWidget*>(Peintre->device());
    T.Texte = Element.text();
    T.Boite = QRectF(Point.x(), Point.y() - Element.ascent(), Element.width(), Element.ascent() + Element.descent());
    if (Peintre->hasClipping()) T.Coupe = Peintre->clipBoundingRect();
    T.DansWidget = Peintre->transform().mapRect(T.Boite);
    T.Stylo = Peintre->pen().color();
    Textes.push_back(std::move(T));
  }
  Type type() const override { return QPaintEngine::User; }

  std::vector<TypeTexteDessine> Textes;
};

class TPeripheriqueTextes : public QPaintDevice {
 public:
  TPeripheriqueTextes(QSize Taille, int Dpi) : FTaille(Taille), FDpi(Dpi) {}
  ~TPeripheriqueTextes() override = default;
  QPaintEngine* paintEngine() const override { return &FMoteur; }
  std::vector<TypeTexteDessine>& Textes() { return FMoteur.Textes; }

 protected:
  int metric(PaintDeviceMetric Mesure) const override {
    switch (Mesure) {
      case PdmWidth:
        return FTaille.width();
      case PdmHeight:
        return FTaille.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return FDpi;
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return 0x7FFFFFFF;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  QSize FTaille;
  int FDpi;
  mutable TMoteurTextes FMoteur;
};

std::string Utf8(const QString& Texte) { return Texte.toStdString(); }

std::string NomClasse(const QObject& Objet) {
  int Statut = 0;
  std::unique_ptr<char, void (*)(void*)> Nom(abi::__cxa_demangle(typeid(Objet).name(), nullptr, nullptr, &Statut),
                                              std::free);
  return Statut == 0 && Nom ? Nom.get() : typeid(Objet).name();
}

QString TexteControle(const QWidget& W) {
  if (auto* L = qobject_cast<const QLabel*>(&W)) return L->text();
  if (auto* B = qobject_cast<const QAbstractButton*>(&W)) return B->text();
  if (auto* B = dynamic_cast<const TTyxSpeedButton*>(&W)) return VersQString(B->Caption());
  if (auto* P = dynamic_cast<const TTyxCustomPanel*>(&W)) return VersQString(P->Caption());
  return {};
}

// "Classe 'nom' «texte»", the parts it has.
std::string NomControle(const QWidget& W) {
  std::string Nom = NomClasse(W);
  if (!W.objectName().isEmpty()) Nom += " '" + Utf8(W.objectName()) + "'";
  QString Texte = TexteControle(W).simplified();
  if (Texte.size() > 40) Texte = Texte.left(40) + "...";
  if (!Texte.isEmpty()) Nom += " \xC2\xAB" + Utf8(Texte) + "\xC2\xBB";
  return Nom;
}

// Qt's own parts (scroll bars' containers, a tab widget's frame) are Qt's business.
bool PartieDeQt(const QWidget& W) { return W.objectName().startsWith("qt_"); }

// A picture that fills its parent: the background the other controls lie on.
bool Fond(const QWidget& W) {
  auto* Image = qobject_cast<const QLabel*>(&W);
  return Image && Image->text().isEmpty() && W.parentWidget() && W.geometry() == W.parentWidget()->rect();
}

// What holds no text nor any control (a band, a picture, a spacer): it may slide past its frame, as
// an animation's band does.
bool Decor(const QWidget& W) {
  if (!TexteControle(W).isEmpty() || !W.findChildren<QWidget*>().isEmpty()) return false;
  const char* Classe = W.metaObject()->className();
  return qstrcmp(Classe, "QWidget") == 0 || qstrcmp(Classe, "QLabel") == 0 || qstrcmp(Classe, "QFrame") == 0 ||
         dynamic_cast<const TTyxCustomPanel*>(&W);
}

// A frameless entry field laid over a drop-down list's text, where the pattern is typed.
bool SaisieSurListe(const QWidget& Liste, const QWidget& Saisie) {
  auto* Champ = qobject_cast<const QLineEdit*>(&Saisie);
  return Champ && !Champ->hasFrame() && qobject_cast<const QComboBox*>(&Liste) &&
         Liste.geometry().contains(Saisie.geometry());
}

// The scroll area whose viewport W is, if it is one.
QAbstractScrollArea* ZoneDeVue(QWidget* W) {
  auto* Zone = W ? qobject_cast<QAbstractScrollArea*>(W->parentWidget()) : nullptr;
  return Zone && Zone->viewport() == W ? Zone : nullptr;
}

// Inside a scrolled area's contents (a place the area scrolls to, not a place it cuts).
bool DansContenuDefilant(const QWidget& W, const QWidget& Fenetre) {
  for (const QWidget* P = W.parentWidget(); P && P != &Fenetre; P = P->parentWidget())
    if (ZoneDeVue(const_cast<QWidget*>(P))) return true;
  return false;
}

double Luminance(const QColor& C) {
  const auto Canal = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
  return 0.2126 * Canal(C.redF()) + 0.7152 * Canal(C.greenF()) + 0.0722 * Canal(C.blueF());
}

// The colour most pixels of the rectangle have: the background under a line of text.
QColor CouleurDominante(const QImage& Image, QRect Rectangle) {
  Rectangle &= Image.rect();
  std::map<QRgb, int> Comptes;
  for (int Y = Rectangle.top(); Y <= Rectangle.bottom(); ++Y)
    for (int X = Rectangle.left(); X <= Rectangle.right(); ++X) ++Comptes[Image.pixel(X, Y) | 0xFF000000u];
  if (Comptes.empty()) return {};
  return QColor::fromRgb(
      std::max_element(Comptes.begin(), Comptes.end(), [](auto& A, auto& B) { return A.second < B.second; })->first);
}

// A key of the language module, or a text made like one: one word of letters, digits and "_",
// with an "_" or two changes from lower to upper case ("EcrParamConnexion", "CM_ENVOYER").
bool RessembleACle(const QString& Texte) {
  const QString T = Texte.trimmed();
  if (T.contains("???")) return true;
  if (T.size() < 6) return false;
  static const QRegularExpression Mot("^[A-Za-z][A-Za-z0-9_]*$");
  if (!Mot.match(T).hasMatch()) return false;
  if (T.contains('_') && T.size() >= 6) return true;
  int Changements = 0;
  for (int i = 1; i < T.size(); ++i) Changements += T[i - 1].isLower() && T[i].isUpper();
  if (Changements >= 2) return true;
  return !TraduireCle(DepuisQString(T)).empty();
}

// Gives every list with rows a selected row, so that the selection's colours are drawn.
void SelectionnerUneLigne(QWidget& Fenetre) {
  // The list has no meta-object of its own: findChildren<TTyxCustomList*> would take any scroll area
  // for one, so each is checked by its real type.
  for (QAbstractScrollArea* Zone : Fenetre.findChildren<QAbstractScrollArea*>()) {
    auto* Liste = dynamic_cast<TTyxCustomList*>(Zone);
    if (!Liste || !Liste->isVisibleTo(&Fenetre) || Liste->RowCount() <= Liste->FixedRows() || Liste->NombreElements() > 0)
      continue;
    Liste->SelectionnerLigne({Liste->FixedCols(), Liste->FixedRows()});
  }
  for (QAbstractItemView* Vue : Fenetre.findChildren<QAbstractItemView*>()) {
    if (qobject_cast<QHeaderView*>(Vue) || !Vue->isVisibleTo(&Fenetre) || !Vue->model() || !Vue->selectionModel())
      continue;
    if (Vue->model()->rowCount() == 0 || Vue->selectionModel()->hasSelection()) continue;
    Vue->selectionModel()->select(Vue->model()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

class TVerificateur {
 public:
  explicit TVerificateur(QWidget& Fenetre) : FFenetre(Fenetre) {}

  std::vector<std::string> Verifier() {
    SelectionnerUneLigne(FFenetre);
    // The selection as drawn with the focus elsewhere (the inactive selection), then with the focus
    // in each list that has one; the focus is given back after.
    const QPointer<QWidget> FocusAvant = FFenetre.focusWidget();
    if (FocusAvant) FocusAvant->clearFocus();
    LireTextes();
    for (QWidget* Liste : ListesAvecSelection()) {
      Liste->setFocus(Qt::OtherFocusReason);
      LireTextes();
      Liste->clearFocus();
    }
    if (FocusAvant) FocusAvant->setFocus(Qt::OtherFocusReason);
    VerifierPalettesSelection();
    // A dialog, or a box that draws its own title bar, shows its window title.
    // The bar has no meta-object of its own: each child is checked by its real type.
    const QObjectList& Enfants = FFenetre.children();
    const bool BandeTitre = std::any_of(Enfants.begin(), Enfants.end(),
                                        [](QObject* O) { return dynamic_cast<TBandeTitre*>(O) != nullptr; });
    if ((FFenetre.windowType() == Qt::Dialog || BandeTitre) && FFenetre.windowTitle().trimmed().isEmpty())
      Ajouter(NomControle(FFenetre) + ": texte vide (la fen\xC3\xAAtre n'a pas de titre)");
    VerifierEnfants(FFenetre);
    return std::move(FDefauts);
  }

 private:
  // Every text of the window as drawn now, each checked.
  void LireTextes() {
    const QImage Image = FFenetre.grab().toImage().convertToFormat(QImage::Format_RGB32);
    TPeripheriqueTextes Peripherique(FFenetre.size(), FFenetre.logicalDpiY());
    {
      QPainter Peintre(&Peripherique);
      FFenetre.render(&Peintre);
    }
    for (const TypeTexteDessine& T : Peripherique.Textes()) VerifierTexte(T, Image);
  }

  // The visible lists, ours and Qt's, with a selected row.
  std::vector<QWidget*> ListesAvecSelection() {
    std::vector<QWidget*> Listes;
    for (QAbstractScrollArea* Zone : FFenetre.findChildren<QAbstractScrollArea*>()) {
      if (!Zone->isVisibleTo(&FFenetre) || qobject_cast<QHeaderView*>(Zone)) continue;
      if (auto* Liste = dynamic_cast<TTyxCustomList*>(Zone); Liste && Liste->NombreElements() > 0)
        Listes.push_back(Zone);
      else if (auto* Vue = qobject_cast<QAbstractItemView*>(Zone); Vue && Vue->selectionModel() &&
                                                                    Vue->selectionModel()->hasSelection())
        Listes.push_back(Zone);
    }
    return Listes;
  }

  // Qt's lists draw their selection from their palette, in the inactive colours while their window
  // is not the active one: both pairs must read.
  void VerifierPalettesSelection() {
    for (QAbstractItemView* Vue : FFenetre.findChildren<QAbstractItemView*>()) {
      if (qobject_cast<QHeaderView*>(Vue) || !Vue->isVisibleTo(&FFenetre)) continue;
      for (const auto& [Groupe, Nom] : {std::pair{QPalette::Active, "active"}, std::pair{QPalette::Inactive, "inactive"}}) {
        const QColor Texte = Vue->palette().color(Groupe, QPalette::HighlightedText);
        const QColor Fond = Vue->palette().color(Groupe, QPalette::Highlight);
        const double Rapport = ContrasteCouleurs(Texte, Fond);
        if (Rapport < 4.5)
          Ajouter(NomControle(*Vue) + ": contraste " + std::to_string(Rapport).substr(0, 4) + ":1 (" +
                  Utf8(Texte.name()) + " sur " + Utf8(Fond.name()) + ") de la s\xC3\xA9lection " + Nom);
      }
    }
  }

  void Ajouter(std::string Defaut) {
    if (FVus.insert(Defaut).second) FDefauts.push_back(std::move(Defaut));
  }

  void VerifierTexte(const TypeTexteDessine& T, const QImage& Image) {
    QWidget* W = T.Widget;
    if (!W || T.Texte.trimmed().isEmpty()) return;
    if (W != &FFenetre && !W->isVisibleTo(&FFenetre)) return;
    QWidget* Controle = W;
    if (QAbstractScrollArea* Zone = ZoneDeVue(W)) Controle = Zone;
    std::string Nom = NomControle(*Controle);
    if (T.Texte.simplified() != TexteControle(*Controle).simplified())
      Nom += " \xC2\xAB" + Utf8(T.Texte.simplified().left(40)) + "\xC2\xBB";
    const bool DonneesVue = qobject_cast<QAbstractItemView*>(Controle) && !qobject_cast<QHeaderView*>(Controle);
    if (!DonneesVue && RessembleACle(T.Texte)) Ajouter(Nom + ": cl\xC3\xA9 de langue");
    // Entry fields scroll their text.
    if (qobject_cast<QLineEdit*>(Controle) || qobject_cast<QTextEdit*>(Controle) ||
        qobject_cast<QPlainTextEdit*>(Controle))
      return;
    bool Entete = true;
    bool Selectionnee = false;
    bool Donnees = false;
    const QPoint Centre = T.DansWidget.center().toPoint();
    if (auto* Liste = dynamic_cast<TTyxCustomList*>(Controle)) {
      const TypeCellule Cellule = Liste->CelluleEn(Centre);
      Entete = Cellule.Ligne < Liste->FixedRows();
      // A column past the right edge of a list that scrolls sideways is scrolled to, not cut.
      if (Entete && Liste->horizontalScrollBar()->maximum() > 0 && T.DansWidget.right() >= W->width() - 1) Entete = false;
      Selectionnee = !Entete && Liste->EstSelectionne(Cellule.Ligne);
      Donnees = !Entete && Cellule.Ligne >= Liste->FixedRows();
    } else if (auto* Vue = qobject_cast<QAbstractItemView*>(Controle); Vue && !qobject_cast<QHeaderView*>(Vue)) {
      const QModelIndex Index = Vue->indexAt(Centre);
      Entete = false;
      Donnees = Index.isValid();
      Selectionnee = Index.isValid() && Vue->selectionModel() && Vue->selectionModel()->isSelected(Index);
    } else if (ZoneDeVue(W) && !qobject_cast<QHeaderView*>(Controle)) {
      Entete = false;
    }
    if (Entete) {
      constexpr double ToleranceX = 1, ToleranceY = 2;
      const auto Deborde = [&](const QRectF& Boite, const QRectF& Cadre) {
        return Boite.left() < Cadre.left() - ToleranceX || Boite.right() > Cadre.right() + ToleranceX ||
               Boite.top() < Cadre.top() - ToleranceY || Boite.bottom() > Cadre.bottom() + ToleranceY;
      };
      if (T.Texte.contains(QChar(0x2026)) || (!T.Coupe.isEmpty() && Deborde(T.Boite, T.Coupe)) ||
          Deborde(T.DansWidget, QRectF(W->rect())))
        Ajouter(Nom + ": texte coup\xC3\xA9");
    }
    // A list's row marked by a colour, the selection's or a dark one of its own (the served
    // planning's), is held to the contrast; a coloured text on the list's light background is a
    // signal, not a marked row.
    if (Donnees) {
      const QRect Boite = T.DansWidget.toAlignedRect().translated(W->mapTo(&FFenetre, QPoint(0, 0)));
      const QColor Fond = CouleurDominante(Image, Boite);
      const bool Sombre = Fond.isValid() && ContrasteCouleurs(Fond, Qt::white) > ContrasteCouleurs(Fond, Qt::black);
      const double Rapport = ContrasteCouleurs(T.Stylo, Fond);
      if (Fond.isValid() && (Selectionnee || Sombre) && Rapport < 4.5)
        Ajouter(Nom + ": contraste " + std::to_string(Rapport).substr(0, 4) + ":1 (" + Utf8(T.Stylo.name()) +
                " sur " + Utf8(Fond.name()) + ") sur la ligne " +
                (Selectionnee ? "s\xC3\xA9lectionn\xC3\xA9" "e" : "marqu\xC3\xA9" "e"));
    }
    // A caption in a colour of its own (the white titles over the main window's green) reads on what
    // lies under it, at least 3:1 as large text must; the grey of a disabled caption is its state.
    if (qobject_cast<QLabel*>(Controle)) {
      const QPalette Palette = QApplication::palette(Controle);
      if (T.Stylo != Palette.color(QPalette::Active, QPalette::WindowText) &&
          T.Stylo != Palette.color(QPalette::Disabled, QPalette::WindowText)) {
        const QRect Boite = T.DansWidget.toAlignedRect().translated(W->mapTo(&FFenetre, QPoint(0, 0)));
        const QColor Fond = CouleurDominante(Image, Boite);
        const double Rapport = ContrasteCouleurs(T.Stylo, Fond);
        if (Fond.isValid() && Rapport < 3)
          Ajouter(Nom + ": contraste " + std::to_string(Rapport).substr(0, 4) + ":1 (" + Utf8(T.Stylo.name()) +
                  " sur " + Utf8(Fond.name()) + ") du libell\xC3\xA9");
      }
    }
  }

  void VerifierEnfants(QWidget& Parent) {
    std::vector<QWidget*> Visibles;
    for (QObject* Objet : Parent.children()) {
      auto* W = qobject_cast<QWidget*>(Objet);
      if (!W || W->isWindow() || W->isHidden() || !W->isVisibleTo(&FFenetre)) continue;
      Visibles.push_back(W);
      VerifierEnfants(*W);
    }
    const bool Contenu = ZoneDeVue(&Parent) || DansContenuDefilant(Parent, FFenetre) || qobject_cast<QTabWidget*>(&Parent);
    if (Contenu) return;
    for (QWidget* W : Visibles) {
      if (PartieDeQt(*W)) continue;
      VerifierVide(*W);
      if (!Parent.rect().contains(W->geometry()) && !Decor(*W))
        Ajouter(NomControle(*W) + ": hors de sa fen\xC3\xAAtre (" + Rectangle(W->geometry()) + " dans " +
                NomControle(Parent) + " " + Rectangle(Parent.rect()) + ")");
    }
    for (size_t i = 0; i < Visibles.size(); ++i)
      for (size_t j = i + 1; j < Visibles.size(); ++j) {
        QWidget& A = *Visibles[i];
        QWidget& B = *Visibles[j];
        if (PartieDeQt(A) || PartieDeQt(B) || Fond(A) || Fond(B) || !A.geometry().intersects(B.geometry()) ||
            SaisieSurListe(A, B) || SaisieSurListe(B, A))
          continue;
        Ajouter(NomControle(A) + " " + Rectangle(A.geometry()) + ": chevauche " + NomControle(B) + " " +
                Rectangle(B.geometry()));
      }
  }

  void VerifierVide(QWidget& W) {
    bool Vide = false;
    if (auto* B = qobject_cast<QAbstractButton*>(&W)) {
      auto* Outil = qobject_cast<QToolButton*>(&W);
      Vide = B->text().trimmed().isEmpty() && B->icon().isNull() && !(Outil && Outil->arrowType() != Qt::NoArrow);
    } else if (auto* B = dynamic_cast<TTyxSpeedButton*>(&W)) {
      Vide = B->Caption().empty() && B->Glyph().isNull();
    }
    if (Vide) Ajouter(NomControle(W) + ": texte vide");
  }

  static std::string Rectangle(const QRect& R) {
    return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) + "x" +
           std::to_string(R.height());
  }

  QWidget& FFenetre;
  std::vector<std::string> FDefauts;
  std::set<std::string> FVus;
};

}  // namespace

double ContrasteCouleurs(const QColor& A, const QColor& B) {
  const double La = Luminance(A), Lb = Luminance(B);
  return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

std::vector<std::string> DefautsLisibilite(QWidget& Fenetre) { return TVerificateur(Fenetre).Verifier(); }

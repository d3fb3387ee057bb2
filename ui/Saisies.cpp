/*
 * Runs a typed entry as an ordinary call that returns once the entry is over. Each of the four
 * Saisir calls passes SaisieRefusee, makes its field with CreerChamp, sets it up and hands it to
 * ExecuterSaisie, which pumps the loop until GEtat leaves 0. Keys, loss of focus, exceptions and
 * TerminerSaisie end an entry by writing GEtat; ExecuterSaisie then hides the field, judges the
 * state and deletes the field. GEtat, GEnCours and GChamp are shared by all entries, so
 * SaisieRefusee must come before CreerChamp, which resets the state.
 */
#include "ui/Saisies.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QValidator>
#include <cstdio>
#include <utility>

#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "runtime/EvenementException.h"
#include "runtime/Unites.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

// Null before InitialiserUniteSaisies and after FinaliserUniteSaisies; EntreeEnCours takes null as
// no entry.
TypeRoutineEntreeEnCours RoutineEntreeEnCours = nullptr;

namespace {

// The one state byte, the loop running and its field, and the field of each kind.
uint8_t GEtat = 0;
// Stays true from the start of ExecuterSaisie until its field is deleted, so for a while after
// GEtat has left 0. New entries are refused during that time too.
bool GEnCours = false;
// These pointers turn null by themselves when the field is destroyed, even by its parent, which is
// why GSimple and GImage are not reset anywhere.
QPointer<TChampsSaisie> GChamp;
QPointer<TChampsSaisieSimple> GSimple;
QPointer<TChampsSaisieImage> GImage;

bool EntreeEnCoursSaisies() { return GEnCours; }

bool EstDansWindows1252(QChar C) {
  if (C.unicode() < 0x80) return true;
  const QString Seul(C);
  // Converts the character to the system's text and back: one the page lacks does not come back
  // the same.
  return VersQString(DepuisQString(Seul)) == Seul;
}

// Refuses what the system cannot hold or the data type does not allow; upper-cases when asked. A
// character is mapped to one character only, so the caret stays where it was.
class TValidateurSaisie : public QValidator {
 public:
  TValidateurSaisie(QObject* Parent, TypeDonneeSaisie Donnee, TypeOptionSaisie Options)
      : QValidator(Parent), FDonnee(Donnee), FOptions(Options) {}

  // The upper-casing comes first, so that the tests below judge the text that will stay in the
  // field.
  State validate(QString& Texte, int&) const override {
    if (FOptions & osMajuscules)
      for (QChar& C : Texte) C = C.toUpper();
    for (QChar C : Texte)
      if (!EstDansWindows1252(C)) return Invalid;
    if (FDonnee == TypeDonneeSaisie::tdsEntier) {
      // Empty text and a lone "-" match, because typing "-12" passes through them; "1-2" does not.
      static const QRegularExpression Entier("^-?[0-9]*$");
      if (!Entier.match(Texte).hasMatch()) return Invalid;
    }
    // A time is not judged here, since half-typed text would be refused; Validable checks it when
    // the entry is to end.
    return Acceptable;
  }

 private:
  TypeDonneeSaisie FDonnee;
  TypeOptionSaisie FOptions;
};

// "*" as the password character, whatever the style draws by default.
class TStyleMotDePasse : public QProxyStyle {
 public:
  int styleHint(StyleHint Indice, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Retour) const override {
    if (Indice == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(Indice, Option, Widget, Retour);
  }
};

// The constructor of TChampsSaisie stores this result, so later comparisons meet one of the three
// known values.
TypeDonneeSaisie DonneeConnue(TypeDonneeSaisie Donnee) {
  switch (Donnee) {
    case TypeDonneeSaisie::tdsEntier:
    case TypeDonneeSaisie::tdsHeure:
      return Donnee;
    default:
      return TypeDonneeSaisie::tdsTexte;
  }
}

// The application's exception event for the length of an entry: an exception marks the entry, which
// ends, and is shown as before (the former event, else the message box). Put back on every path.
class TGardeExceptionSaisie {
 public:
  TGardeExceptionSaisie() {
    // The capture is evaluated before the new event is set, so Avant is the event that was in
    // place and the handler does not call itself.
    FAvant = DefinirEvenementExceptionApplication(
        [Avant = EvenementExceptionApplication()](TObjetInterfacable* Emetteur, const std::exception& E) {
          // Added to the bits already there. From 0 the state becomes 0x04, which ends the loop
          // and, without 0x01, counts as failed; an entry already validated with 0x09 becomes 0x0D
          // and still succeeds.
          GEtat |= EtatSaisieException;
          // An EAbort ends the entry like any exception but shows no message.
          if (dynamic_cast<const EAbort*>(&E)) return;
          if (Avant)
            Avant(Emetteur, E);
          else
            AfficherErreur(E.what());
        });
  }
  ~TGardeExceptionSaisie() { DefinirEvenementExceptionApplication(std::move(FAvant)); }
  TGardeExceptionSaisie(const TGardeExceptionSaisie&) = delete;
  TGardeExceptionSaisie& operator=(const TGardeExceptionSaisie&) = delete;

 private:
  TypeEvenementException FAvant;
};

// Ends a running entry with validation, or refuses to ask during a request or without a loop: True
// when the call must answer False without opening a field.
bool SaisieRefusee(TypeToucheDeValidation& Validation) {
  // Cleared before any refusal, so that a caller does not act on the key of an earlier entry.
  Validation = TypeToucheDeValidation::tvAucune;
  // The running entry's call lies deeper on this same stack and cannot finish until we return. It
  // can only be marked as ended here, and the new one refused.
  if (TerminerSaisie(false)) return true;
  if (RequeteEnExecution()) {
    TracerLigneDialogues("Saisie non ouverte pendant une requete");
    return true;
  }
  // ExecuterSaisie calls through this pointer without testing it, so a missing loop has to be
  // caught here.
  return plateforme::BoucleCourante() == nullptr;
}

// 40 stays 40, while 0, -1 and 300 all give 255.
int LongueurValide(int LongueurMax) { return LongueurMax >= 1 && LongueurMax <= 255 ? LongueurMax : 255; }

template <class T>
T* CreerChamp(QWidget& Parent, TypeDonneeSaisie Donnee, TypeOptionSaisie Options, bool Obligatoire,
              const TypeRoutineTouche& RoutineTouche) {
  // Opens a new entry: from here a state other than 0 means that this entry has ended.
  GEtat = 0;
  // The parent owns the field until ExecuterSaisie deletes it; whichever comes first, the
  // QPointers notice.
  auto* Champ = new T(&Parent, Donnee, Options);
  Champ->Obligatoire = Obligatoire;
  // DemanderRoutine calls the routine without testing it, and calling an empty std::function
  // throws.
  Champ->RoutineTouche = RoutineTouche ? RoutineTouche : TypeRoutineTouche(ToucheValidationRetour);
  Champ->setTextMargins(2, 0, 2, 0);
  // An explicit hide also keeps the field from appearing with its parent before ExecuterSaisie has
  // placed it.
  Champ->hide();
  return Champ;
}

// A cell's field: the list's font in black, no border, as high as the row.
QRect PreparerChampCellule(TChampsSaisie& Champ, IListeSaisie& Liste, int Colonne, int Ligne) {
  Champ.setFrame(false);
  Champ.setFont(Liste.PoliceSaisie().VersQFont());
  QPalette Palette = Champ.palette();
  Palette.setColor(QPalette::Text, Qt::black);
  Champ.setPalette(Palette);
  QRect Rectangle = Liste.RectangleCellule(Colonne, Ligne);
  // An empty rectangle must stay empty, as it tells ExecuterSaisie that the cell is not visible; a
  // height given to it could make it look usable.
  if (!Rectangle.isEmpty()) Rectangle.setHeight(Liste.HauteurLigne(Ligne));
  return Rectangle;
}

// The loop shared by the four calls, from the field made to its end (see the header's paragraph).
bool ExecuterSaisie(TChampsSaisie* Champ, const QRect& Rectangle, TypeToucheDeValidation& Validation,
                    std::string& Texte) {
  // The loop may destroy the parent and the field with it. After pumping, Champ may be used only
  // while Garde is not null.
  const QPointer<TChampsSaisie> Garde(Champ);
  struct TFin {
    QPointer<TChampsSaisie> Champ;
    // Runs on every way out, an exception included. If the parent has already destroyed the field,
    // data() is null and the delete does nothing.
    ~TFin() {
      GEnCours = false;
      GChamp = nullptr;
      delete Champ.data();
    }
  } Fin{Garde};
  // Set before the field is shown and focused, because its event handlers compare GChamp with
  // themselves to know that their entry runs.
  GChamp = Champ;
  GEnCours = true;
  {
    // Lives for this block only, so the former exception event is back before the result is
    // judged.
    TGardeExceptionSaisie Exceptions;
    if (Rectangle.isEmpty()) {
      Champ->hide();
    } else {
      // A cell of 100 by 20 gets a field of 99 by 19, which leaves its last column and row of
      // pixels uncovered.
      Champ->setGeometry(Rectangle.x(), Rectangle.y(), Rectangle.width() - 1, Rectangle.height() - 1);
      Champ->show();
      Champ->raise();
      Champ->setFocus(Qt::OtherFocusReason);
    }
    // Both conditions are needed: a field destroyed with its parent can no longer write GEtat, and
    // the wait would go on without the test of Garde.
    const bool Fini = plateforme::BoucleCourante()->PomperEtAttendre([&Garde] { return !Garde || GEtat != 0; }, 0);
    // A stop, a wait refused for depth or the field gone with its parent: cancelled.
    if (GEtat == 0 || !Fini || !Garde) GEtat |= EtatSaisieValidee | EtatSaisieAnnulee;
    // GEtat is no longer 0 here, so the loss of focus caused by hiding does not change the
    // outcome.
    if (Garde) Champ->hide();
  }
  // Champ dangles in this case; Validation keeps the tvAucune set by SaisieRefusee.
  if (!Garde) return false;
  // Read before the success test, so a cancelled entry reports its key too.
  Validation = Champ->ToucheValidation;
  // The key paths test Validable before they write the state, but leaving the field does not, so
  // it is tested here: 0x19 with an invalid text becomes 0x1B and fails.
  if ((GEtat & EtatSaisieQuittee) && !Champ->Validable()) GEtat |= EtatSaisieAnnulee;
  if (!SaisieReussie(GEtat)) return false;
  Texte = DepuisQString(Champ->text());
  return true;
}

}  // namespace

uint8_t EtatSaisie() { return GEtat; }

bool HeureSaisieValide(std::string_view Texte) {
  // Index 0 is the hours and 1 the minutes. "9:05" gives 9 and 5 and passes; "24:00" is out of
  // range, ":30" has no hour digit and "123:0" has one digit too many.
  int Parties[2] = {0, 0}, Chiffres[2] = {0, 0}, Partie = 0;
  for (char C : Texte) {
    if (C == ' ') continue;
    if (C == ':') {
      // Returning at a second colon also keeps Partie within the two-element arrays.
      if (++Partie > 1) return false;
    } else if (C >= '0' && C <= '9') {
      if (++Chiffres[Partie] > 2) return false;
      Parties[Partie] = Parties[Partie] * 10 + (C - '0');
    } else {
      return false;
    }
  }
  return Partie == 1 && Chiffres[0] > 0 && Chiffres[1] > 0 && Parties[0] <= 23 && Parties[1] <= 59;
}

std::string TexteHeureSaisie(TypeDateHeure Heure) {
  int H = 0, M = 0, S = 0, Ms = 0;
  DecoderHeure(Heure, H, M, S, Ms);
  char Texte[8];
  // 9 hours 5 minutes gives "09:05", six bytes with the final zero. The remainder by 100 holds
  // larger values to two digits.
  std::snprintf(Texte, sizeof Texte, "%02d:%02d", H % 100, M % 100);
  return Texte;
}

TypeDateHeure LireHeureSaisie(std::string_view Texte) {
  int Parties[2] = {0, 0}, Partie = 0;
  for (const char C : Texte) {
    if (C == ':') Partie = 1;
    // Nothing is checked here: the text must have passed HeureSaisieValide, which limits colons
    // and digits. A blank time, which Validable accepts, would read as midnight, so a caller that
    // needs the difference must test for it first.
    if (C >= '0' && C <= '9') Parties[Partie] = Parties[Partie] * 10 + (C - '0');
  }
  return EncoderHeure(Parties[0], Parties[1], 0, 0);
}

bool ToucheValidationRetour(int Touche, Qt::KeyboardModifiers, bool, TypeToucheDeValidation& Validation, bool) {
  // Qt names the main Enter key Key_Return and the keypad's Key_Enter. Validation is left
  // untouched for any other key.
  if (Touche != Qt::Key_Return && Touche != Qt::Key_Enter) return false;
  Validation = TypeToucheDeValidation::tvRetour;
  return true;
}

bool ToucheValidationTabulationRetour(int Touche, Qt::KeyboardModifiers Modificateurs, bool CurseurAuDebut,
                                      TypeToucheDeValidation& Validation, bool CurseurALaFin) {
  // Shift+Tab normally arrives as Key_Backtab, which this routine does not take.
  if (Touche == Qt::Key_Tab) {
    Validation = TypeToucheDeValidation::tvTabulationAvant;
    return true;
  }
  return ToucheValidationRetour(Touche, Modificateurs, CurseurAuDebut, Validation, CurseurALaFin);
}

TChampsSaisie::TChampsSaisie(QWidget* Parent, TypeDonneeSaisie Donnee, TypeOptionSaisie Options)
    : QLineEdit(Parent), FDonnee(DonneeConnue(Donnee)) {
  // The validator is a child of the field and is destroyed with it. It receives FDonnee, already
  // reduced to a known type.
  setValidator(new TValidateurSaisie(this, FDonnee, Options));
}

bool TChampsSaisie::Validable() const {
  bool Vide = text().isEmpty();
  // Under a mask, text() keeps the separators: an untouched "99:99" reads ":" and is not empty. A
  // letter or digit is therefore what counts as content.
  if (!inputMask().isEmpty()) {
    Vide = true;
    for (QChar C : text())
      if (C.isLetterOrNumber()) Vide = false;
  }
  if (Obligatoire && Vide) return false;
  // A blank time passes here, because the line above has already refused it when the field is
  // Obligatoire.
  return FDonnee != TypeDonneeSaisie::tdsHeure || Vide || HeureSaisieValide(DepuisQString(text()));
}

bool TChampsSaisie::DemanderRoutine(QKeyEvent& Evenement) {
  // A selection turns both caret flags off. In an empty text the caret is at the start and at the
  // end at once.
  const bool SansSelection = !hasSelectedText();
  const int Caret = cursorPosition();
  if (!RoutineTouche(Evenement.key(), Evenement.modifiers(), SansSelection && Caret == 0, ToucheValidation,
                     SansSelection && Caret == static_cast<int>(text().size())))
    return false;
  // With a text that is not Validable the state stays 0 and the entry goes on, yet the key still
  // counts as taken and does not reach the line edit.
  if (Validable()) GEtat = EtatSaisieValidee | EtatSaisieToucheValidation;
  return true;
}

bool TChampsSaisie::event(QEvent* Evenement) {
  // Tab reaches the key routine before it moves the focus: a routine that takes it ends the entry there.
  if (Evenement->type() == QEvent::KeyPress && GChamp == this && GEtat == 0) {
    auto& Touche = static_cast<QKeyEvent&>(*Evenement);
    if (Touche.key() == Qt::Key_Tab || Touche.key() == Qt::Key_Backtab) {
      bool Prise = false;
      ExecuterProtege([&] { Prise = DemanderRoutine(Touche); });
      // If the routine throws, Prise stays false but the exception event has marked GEtat; Tab
      // must not move the focus then either.
      if (Prise || GEtat != 0) return true;
    }
  }
  // Escape and Enter belong to the field while its entry runs, not to a shortcut of its window.
  if (Evenement->type() == QEvent::ShortcutOverride && GChamp == this && GEtat == 0) {
    const int Touche = static_cast<QKeyEvent&>(*Evenement).key();
    if (Touche == Qt::Key_Escape || Touche == Qt::Key_Return || Touche == Qt::Key_Enter) {
      // Accepting the override makes Qt send the key to the field as an ordinary key press, which
      // keyPressEvent then handles.
      Evenement->accept();
      return true;
    }
  }
  return QLineEdit::event(Evenement);
}

void TChampsSaisie::keyPressEvent(QKeyEvent* Evenement) {
  // Outside its own running entry the field behaves as a plain line edit.
  if (GChamp != this || GEtat != 0) {
    QLineEdit::keyPressEvent(Evenement);
    return;
  }
  ExecuterProtege([this, Evenement] {
    // Tested before the key routine, so a routine cannot take Escape or prevent the cancelling.
    if (Evenement->key() == Qt::Key_Escape) {
      GEtat = EtatSaisieAnnulee;
      return;
    }
    if (DemanderRoutine(*Evenement)) return;
    if (Evenement->key() == Qt::Key_Return || Evenement->key() == Qt::Key_Enter) {
      // Gives 0x01 without 0x08, since the routine did not take the key. An invalid text leaves
      // the entry running.
      if (Validable()) GEtat = EtatSaisieValidee;
      return;
    }
    QLineEdit::keyPressEvent(Evenement);
  });
}

void TChampsSaisie::focusOutEvent(QFocusEvent* Evenement) {
  // The state is written below only if it is still 0, so an entry already ended by a key keeps its
  // own bits. Whether the text is valid is left to ExecuterSaisie.
  QLineEdit::focusOutEvent(Evenement);
  // A context menu of the field is not leaving it.
  if (GChamp == this && GEtat == 0 && Evenement->reason() != Qt::PopupFocusReason)
    GEtat = EtatSaisieValidee | EtatSaisieToucheValidation | EtatSaisieQuittee;
}

TChampsSaisieSimple* ChampsSaisieSimple() { return GSimple.data(); }
TChampsSaisieImage* ChampsSaisieImage() { return GImage.data(); }

bool SaisirDansCellule(IListeSaisie& Liste, TypeDonneeSaisie Donnee, int Colonne, int Ligne, int LongueurMax,
                       TypeOptionSaisie Options, bool Obligatoire, const TypeRoutineTouche& RoutineTouche,
                       TypeToucheDeValidation& Validation, std::string& Texte) {
  if (SaisieRefusee(Validation)) return false;
  auto* Champ = CreerChamp<TChampsSaisieSimple>(Liste.WidgetSaisie(), Donnee, Options, Obligatoire, RoutineTouche);
  GSimple = Champ;
  const QRect Rectangle = PreparerChampCellule(*Champ, Liste, Colonne, Ligne);
  // The limit is set before the text, so a starting text that is too long is cut to it.
  Champ->setMaxLength(LongueurValide(LongueurMax));
  Champ->setText(VersQString(Texte));
  return ExecuterSaisie(Champ, Rectangle, Validation, Texte);
}

bool SaisirDansRectangle(QWidget& Controle, TypeDonneeSaisie Donnee, const QRect& Rectangle, int LongueurMax,
                         TypeOptionSaisie Options, bool Obligatoire, bool AvecBordure,
                         const TypeRoutineTouche& RoutineTouche, TypeToucheDeValidation& Validation,
                         std::string& Texte) {
  if (SaisieRefusee(Validation)) return false;
  auto* Champ = CreerChamp<TChampsSaisieSimple>(Controle, Donnee, Options, Obligatoire, RoutineTouche);
  GSimple = Champ;
  Champ->setFrame(AvecBordure);
  Champ->setFont(Controle.font());
  Champ->setMaxLength(LongueurValide(LongueurMax));
  Champ->setText(VersQString(Texte));
  return ExecuterSaisie(Champ, Rectangle, Validation, Texte);
}

bool SaisirMotDePasseDansCellule(IListeSaisie& Liste, TypeDonneeSaisie Donnee, int Colonne, int Ligne,
                                 int LongueurMax, bool Obligatoire, const TypeRoutineTouche& RoutineTouche,
                                 TypeToucheDeValidation& Validation, std::string& Texte) {
  if (SaisieRefusee(Validation)) return false;
  // Options are 0, so a password is not upper-cased as it is typed.
  auto* Champ = CreerChamp<TChampsSaisieSimple>(Liste.WidgetSaisie(), Donnee, 0, Obligatoire, RoutineTouche);
  GSimple = Champ;
  const QRect Rectangle = PreparerChampCellule(*Champ, Liste, Colonne, Ligne);
  auto* Style = new TStyleMotDePasse;
  // setStyle does not take ownership; as a child of the field, the style is destroyed with it.
  Style->setParent(Champ);
  Champ->setStyle(Style);
  // Password mode itself keeps the text from being copied or dragged out.
  Champ->setEchoMode(QLineEdit::Password);
  Champ->setContextMenuPolicy(Qt::NoContextMenu);
  Champ->setMaxLength(LongueurValide(LongueurMax));
  Champ->setText(VersQString(Texte));
  return ExecuterSaisie(Champ, Rectangle, Validation, Texte);
}

bool SaisirImageDansRectangle(QWidget& Controle, TypeDonneeSaisie Donnee, const QRect& Rectangle,
                              std::string_view Masque, TypeOptionSaisie Options, bool Obligatoire,
                              const TypeRoutineTouche& RoutineTouche, TypeToucheDeValidation& Validation,
                              std::string& Texte) {
  if (SaisieRefusee(Validation)) return false;
  auto* Champ = CreerChamp<TChampsSaisieImage>(Controle, Donnee, Options, Obligatoire, RoutineTouche);
  GImage = Champ;
  Champ->setFont(Controle.font());
  // A mask given by the caller wins over the one for a time.
  if (!Masque.empty())
    Champ->setInputMask(VersQString(Masque));
  else if (Champ->Donnee() == TypeDonneeSaisie::tdsHeure)
    Champ->setInputMask("99:99");
  // Set after the mask, so that the starting text is fitted into it; "09:05" then puts the caret
  // at 5.
  Champ->setText(VersQString(Texte));
  Champ->setCursorPosition(static_cast<int>(Champ->text().size()));
  return ExecuterSaisie(Champ, Rectangle, Validation, Texte);
}

bool EntreeEnCours() { return RoutineEntreeEnCours && RoutineEntreeEnCours(); }

// Writes the state and returns at once: the field exists until the loop in ExecuterSaisie sees the
// change. An entry that has already ended keeps its state, and the answer is still True until its
// field is deleted.
bool TerminerSaisie(bool Annuler) {
  if (!GEnCours) return false;
  if (GEtat == 0)
    GEtat = Annuler ? EtatSaisieValidee | EtatSaisieAnnulee
                    : EtatSaisieValidee | EtatSaisieToucheValidation | EtatSaisieQuittee;
  return true;
}

bool SaisieTerminee() {
  if (!EntreeEnCours()) return true;
  TerminerSaisie(false);
  // Called from inside the entry's own loop, this answers False even though the entry has just
  // been marked, because GEnCours falls only when ExecuterSaisie returns. The caller has to ask
  // again later.
  return !EntreeEnCours();
}

void InitialiserUniteSaisies() {
  TracerModule("Initialisation du module Saisies.");
  RoutineEntreeEnCours = EntreeEnCoursSaisies;
}

void FinaliserUniteSaisies() {
  // Marks a running entry as cancelled; its own call still has to return to delete the field. With
  // the routine removed next, EntreeEnCours answers False even before that.
  TerminerSaisie(true);
  RoutineEntreeEnCours = nullptr;
  TracerModule("Finalisation du module Saisies.");
}

// In-place entry fields: a value typed straight over a list cell or a rectangle of a window.
//
// An entry call creates a field over the cell, gives it the focus and pumps the program's loop
// (PomperEtAttendre) until the entry ends, so the caller reads the result on the next line while
// timers, sockets and requests go on meanwhile. One state byte serves the whole program, and at most
// one field of each kind exists: every entry call therefore first ends a running entry, validating
// it, and answers False without opening a field, so that an entry started from a timer or a socket
// event never shares the state of the one running. No field waits on a person during a request, and a
// stop of the program, or a wait refused for depth, ends the entry as cancelled.
//
// The fields hold Windows-1252 text: a character that page cannot hold is refused as it is typed.
// Failure: the calls answer False and leave the caller's text as it was; an exception raised while
// the entry runs reaches the application's exception event (through ours, which marks the entry and
// shows it), and the entry ends.
#pragma once

#include <QLineEdit>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/DateHeure.h"
#include "ui/Police.h"

class QWidget;

// The key that ended an entry, for a list to move to the next cell.
enum class TypeToucheDeValidation : uint8_t {
  tvAucune,
  tvRetour,
  tvTabulationAvant,
  tvTabulationArriere,
  tvFlecheHaut,
  tvFlecheBas,
  tvDebut,
  tvFin,
  tvPageHaut,
  tvPageBas,
  tvFlecheGauche,
  tvFlecheDroite,
};

// The entry state: 0 while an entry runs (set to 0 when a field is created), then these bits.
inline constexpr uint8_t EtatSaisieValidee = 0x01;
inline constexpr uint8_t EtatSaisieAnnulee = 0x02;
inline constexpr uint8_t EtatSaisieException = 0x04;
inline constexpr uint8_t EtatSaisieToucheValidation = 0x08;
inline constexpr uint8_t EtatSaisieQuittee = 0x10;
// Validated and not cancelled.
constexpr bool SaisieReussie(uint8_t Etat) {
  return (Etat & EtatSaisieValidee) && !(Etat & EtatSaisieAnnulee);
}
// The state of the running entry, or of the last one.
uint8_t EtatSaisie();

// What a field accepts. Any value not listed is text.
enum class TypeDonneeSaisie : uint8_t {
  tdsTexte = 0,
  tdsEntier = 1,  // digits, with a leading minus
  tdsHeure = 2,   // "hh:mm" under the mask "99:99"; validated only when blank or HeureSaisieValide
};
// Options of an entry, as flags.
using TypeOptionSaisie = uint32_t;
inline constexpr TypeOptionSaisie osMajuscules = 0x01;  // letters upper-cased as typed

// "hh:mm" with hours 0 to 23 and minutes 0 to 59 (one-digit parts allowed, spaces ignored).
bool HeureSaisieValide(std::string_view Texte);
// A time of day as such a field shows it, "hh:mm".
std::string TexteHeureSaisie(TypeDateHeure Heure);
// The time of day of a text HeureSaisieValide accepted.
TypeDateHeure LireHeureSaisie(std::string_view Texte);

// The key routine of a field, asked at each key down: Touche a Qt::Key, the caret at the start (or
// at the end) of the text with nothing selected. True: the key validates the entry, whose validation
// key it sets.
using TypeRoutineTouche = std::function<bool(int Touche, Qt::KeyboardModifiers Modificateurs, bool CurseurAuDebut,
                                             TypeToucheDeValidation& Validation, bool CurseurALaFin)>;
// The default routine: Enter validates (tvRetour).
bool ToucheValidationRetour(int Touche, Qt::KeyboardModifiers Modificateurs, bool CurseurAuDebut,
                            TypeToucheDeValidation& Validation, bool CurseurALaFin);
// Tab validates (tvTabulationAvant), and Enter (tvRetour).
bool ToucheValidationTabulationRetour(int Touche, Qt::KeyboardModifiers Modificateurs, bool CurseurAuDebut,
                                      TypeToucheDeValidation& Validation, bool CurseurALaFin);

// What an entry over a cell needs of its list; the list control implements it.
class IListeSaisie {
 public:
  virtual ~IListeSaisie() = default;
  // The widget the field is made on (its coordinates are those of the rectangles).
  virtual QWidget& WidgetSaisie() = 0;
  // The rectangle of a cell, empty when the cell is not visible.
  virtual QRect RectangleCellule(int Colonne, int Ligne) = 0;
  virtual int HauteurLigne(int Ligne) = 0;
  virtual PoliceKy PoliceSaisie() = 0;
};

// The fields. While their entry runs: Escape cancels; the key routine is asked at each key down (Tab
// included, before it moves the focus) and a key it takes validates; Enter the routine declines
// validates too; leaving the field validates it (0x01, 0x08, 0x10). A text that cannot be validated (see
// Validable) ignores the validating keys and is cancelled when left.
class TChampsSaisie : public QLineEdit {
 public:
  TChampsSaisie(QWidget* Parent, TypeDonneeSaisie Donnee, TypeOptionSaisie Options);

  bool Obligatoire = false;
  TypeRoutineTouche RoutineTouche;
  TypeToucheDeValidation ToucheValidation = TypeToucheDeValidation::tvAucune;
  TypeDonneeSaisie Donnee() const { return FDonnee; }
  // Whether the text may be validated: not empty when Obligatoire, a valid time or blank for a time.
  bool Validable() const;

 protected:
  bool event(QEvent* Evenement) override;
  void keyPressEvent(QKeyEvent* Evenement) override;
  void focusOutEvent(QFocusEvent* Evenement) override;

 private:
  // Asks the key routine; True when the key was taken (validated, or refused for the text).
  bool DemanderRoutine(QKeyEvent& Evenement);
  TypeDonneeSaisie FDonnee;
};
class TChampsSaisieSimple : public TChampsSaisie {
 public:
  using TChampsSaisie::TChampsSaisie;
};
class TChampsSaisieImage : public TChampsSaisie {
 public:
  using TChampsSaisie::TChampsSaisie;
};
// The field of each kind, while an entry runs (null otherwise).
TChampsSaisieSimple* ChampsSaisieSimple();
TChampsSaisieImage* ChampsSaisieImage();

// An entry over a cell of Liste: no border, the list's font in black, as high as the row. A
// LongueurMax outside 1 to 255 gives 255. True and the new text when the entry succeeds; the
// validation key in every case. RoutineTouche empty: ToucheValidationRetour.
bool SaisirDansCellule(IListeSaisie& Liste, TypeDonneeSaisie Donnee, int Colonne, int Ligne, int LongueurMax,
                       TypeOptionSaisie Options, bool Obligatoire, const TypeRoutineTouche& RoutineTouche,
                       TypeToucheDeValidation& Validation, std::string& Texte);
// The same over a rectangle of Controle, with its font, framed when AvecBordure.
bool SaisirDansRectangle(QWidget& Controle, TypeDonneeSaisie Donnee, const QRect& Rectangle, int LongueurMax,
                         TypeOptionSaisie Options, bool Obligatoire, bool AvecBordure,
                         const TypeRoutineTouche& RoutineTouche, TypeToucheDeValidation& Validation,
                         std::string& Texte);
// As SaisirDansCellule, the text shown as "*" and never copied out of the field.
bool SaisirMotDePasseDansCellule(IListeSaisie& Liste, TypeDonneeSaisie Donnee, int Colonne, int Ligne,
                                 int LongueurMax, bool Obligatoire, const TypeRoutineTouche& RoutineTouche,
                                 TypeToucheDeValidation& Validation, std::string& Texte);
// A field with a picture mask over a rectangle of Controle, the caret after the text. Masque is in
// Qt's input-mask syntax ("99:99": two digits, a colon, two digits; "9" a digit, "A" a letter, "N" a
// letter or digit, ">" upper-cases what follows); empty: none, or "99:99" for a time.
bool SaisirImageDansRectangle(QWidget& Controle, TypeDonneeSaisie Donnee, const QRect& Rectangle,
                              std::string_view Masque, TypeOptionSaisie Options, bool Obligatoire,
                              const TypeRoutineTouche& RoutineTouche, TypeToucheDeValidation& Validation,
                              std::string& Texte);

// True while an in-place field is shown, through the routine the unit sets when it starts (False
// before).
using TypeRoutineEntreeEnCours = bool (*)();
extern TypeRoutineEntreeEnCours RoutineEntreeEnCours;
bool EntreeEnCours();

// Ends a running entry: cancelled (0x01 and 0x02) when Annuler, else validated and left (0x01, 0x08,
// 0x10; an empty Obligatoire field is then cancelled). Answers whether an entry was running.
bool TerminerSaisie(bool Annuler);
// Validates and leaves a running in-place entry (`TerminerSaisie`): True when none runs afterwards.
bool SaisieTerminee();

void InitialiserUniteSaisies();
void FinaliserUniteSaisies();

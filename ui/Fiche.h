// The base of every form.
//
// A modal form never runs a loop of its own (no QDialog::exec, QEventLoop, QMessageBox or native
// dialog): MontrerModal shows it application-modal and pumps the program's loop with
// PomperEtAttendre, so that timers, sockets and requests go on while it is open. It answers the
// ModalResult set meanwhile, or 2 when the form was hidden or closed, a stop was asked, or the wait
// was refused for depth. During a request nobody may be asked: it answers 2 at once, with a trace line.
// Enter, Escape and the captions' accelerators go to the form's buttons (TTyxSpeedButton) before
// FormKeyDown. Handlers run protected (ui/Protection.h): an exception in one reaches the application's exception
// event and the form keeps working.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPushButton;
class TCanevas;

inline constexpr int32_t mrNone = 0;
inline constexpr int32_t mrOk = 1;
inline constexpr int32_t mrCancel = 2;
inline constexpr int32_t mrYes = 6;
inline constexpr int32_t mrNo = 7;

class TFiche : public QWidget {
 public:
  explicit TFiche(QWidget* Parent = nullptr);
  ~TFiche() override;

  // Makes the form, then runs its FormCreate (protected): forms are made through Creer.
  template <class T, class... A>
  static T* Creer(A&&... Arguments) {
    T* Fiche = new T(std::forward<A>(Arguments)...);
    static_cast<TFiche*>(Fiche)->LancerCreation();
    return Fiche;
  }
  // Runs FormDestroy, then deletes the form at once.
  void Detruire();

  int32_t ModalResult() const { return FModalResult; }
  void DefinirModalResult(int32_t Resultat) { FModalResult = Resultat; }
  // See the paragraph above.
  int32_t MontrerModal();

  // The button Escape presses (a box's Cancel), as in a dialog box; null for none.
  void DefinirBoutonAnnuler(QAbstractButton* Bouton) { FBoutonAnnuler = Bouton; }
  void DefinirTitre(std::string_view Titre);
  std::string Titre() const;
  // Between the start of its destruction and its end.
  bool EnDestruction() const { return FEnDestruction; }

  // A handler of the form, or its modal wait, is running: the form is on the call stack and must
  // not be freed under it (ui/FichesGerees.h waits for it to return).
  bool EnAppel() const { return FAppels > 0; }
  // Marks the form as on the call stack for its life (the form may go meanwhile). For handlers that
  // run outside the form's own events, as its buttons' clicks.
  class TAppel {
   public:
    explicit TAppel(TFiche* Fiche);
    ~TAppel();
    TAppel(const TAppel&) = delete;
    TAppel& operator=(const TAppel&) = delete;

   private:
    QPointer<TFiche> FFiche;
  };

 protected:
  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormDestroy() {}
  virtual void FormKeyDown(QKeyEvent& Evenement) { QWidget::keyPressEvent(&Evenement); }
  virtual void FormMouseDown(QMouseEvent& Evenement) { QWidget::mousePressEvent(&Evenement); }
  // Draws the form's own background; the default fills it with the button face.
  virtual void FormPaint(TCanevas& Canevas);

  bool event(QEvent* Evenement) override;
  void showEvent(QShowEvent* Evenement) override;
  void keyPressEvent(QKeyEvent* Evenement) override;
  void mousePressEvent(QMouseEvent* Evenement) override;
  void paintEvent(QPaintEvent* Evenement) override;

 private:
  void LancerCreation();
  void Centrer();
  // The push button Enter presses, as in a dialog box (a QPushButton does so only inside a QDialog):
  // the one that has the focus, else the form's default button; null for another key or none.
  QPushButton* BoutonDeLEntree(const QKeyEvent& Touche);

  int32_t FModalResult = mrNone;
  QPointer<QAbstractButton> FBoutonAnnuler;
  bool FEnDestruction = false;
  bool FDetruite = false;
  bool FMontree = false;
  int FAppels = 0;
};

// The main form (null when none): the one forms centre on, and the one whose destruction the
// debugging hooks ask about. Not owned.
TFiche* FichePrincipale();
void DefinirFichePrincipale(TFiche* Fiche);

// Disables every visible top-level window but Sauf and answers those it disabled; ReactiverFenetres
// enables those still alive again. For windows that must keep the others still without being modal.
using TypeFenetresDesactivees = std::vector<QPointer<QWidget>>;
TypeFenetresDesactivees DesactiverAutresFenetres(QWidget* Sauf);
void ReactiverFenetres(const TypeFenetresDesactivees& Fenetres);

// For the unit: the debugging hook's question "is the main form being destroyed?" follows FichePrincipale.
void InstallerTestFichePrincipale();
void RetirerTestFichePrincipale();

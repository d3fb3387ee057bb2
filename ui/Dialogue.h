// The system's message box.
//
// A box is never opened directly: each request goes into a queue, and the queue is shown one box at a
// time, oldest first, each box modal on the program's loop (TFiche::MontrerModal). A box requested
// while another is open waits its turn: its caller is answered the call site's default at once and
// the box follows as a notice, which tells the answer taken. The caller of a box that was shown gets
// that box's own answer, whatever was queued while it was open.
//
// Each box is a fresh TTyxMessageForm built from the parts of one designed form, TTyxMessageJPEG,
// made once when the unit starts and lending its panels to each box.
//
// TDialoguesConsole is the console's side of the seam (runtime/Dialogues.h): the console registers it
// when its windows open.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Dialogues.h"
#include "ui/Fiche.h"

class QScrollBar;
class TLibelle;
class TTyxPanel;
class TTyxSpeedButton;

// The designed form whose parts every box borrows.
class TTyxMessageJPEG : public TFiche {
 public:
  TTyxMessageJPEG();

  TTyxPanel* PanelPourLesImages;
  QWidget* ImageInformationND;
  QWidget* ImageConfirmationND;
  QWidget* ImageAideND;
  TTyxPanel* PanelTitreTexteScrollbar;
  QWidget* PanelTitreEtTexte;
  TLibelle* LabelTitre;
  TLibelle* LabelTexte;
  QScrollBar* ScrollBarTitreEtTexte;
  TTyxPanel* PanelPourLesBoutons;
  TTyxSpeedButton* BoutonMDBYes;
  TTyxSpeedButton* BoutonMDBNo;
  TTyxSpeedButton* BoutonMDBCancel;
  TTyxSpeedButton* BoutonMDBOk;
  TTyxSpeedButton* BoutonMDBYesToAll;
  TTyxSpeedButton* BoutonMDBNoToAll;
  // The width already taken by placed buttons, from the right edge.
  int LargeurUtilisee = 0;

  // Shows the button left of those already placed.
  void PlacerBouton(TTyxSpeedButton& Bouton);
  void ScrollBarTitreEtTexteChange();
};

// One box, for one showing.
class TTyxMessageForm : public TFiche {
 public:
  TTyxMessageForm();
};

// The designed form (null outside the unit's life).
TTyxMessageJPEG* FicheMessageJPEG();

// The Part's default routine: with display off, 1 when the buttons hold OK, else 6, nothing queued.
// Otherwise the box is queued; Immediat shows the queue and answers this box's own answer, unless
// the queue is being shown already (answer: ReponseParDefaut, the box follows as a notice). Not
// Immediat: ReponseParDefaut, the box waits for the queue's next showing.
int32_t AfficherMessageParDefaut(const TypeDemandeMessage& Demande, QWidget* Controle = nullptr);
// A box showing Controle instead of its text; the control goes back to its parent afterwards.
int32_t AfficherMessage(const TypeDemandeMessage& Demande, QWidget* Controle);

// Queues a request and answers its sequence number. Avis: a notice whose caller was answered
// Demande.ReponseParDefaut already.
int32_t EmpilerMessage(const TypeDemandeMessage& Demande, QWidget* Controle, bool Avis);
// Shows the queue, oldest first, until it is empty, and answers the answer of the box numbered
// Sequence (2 when it was not shown). Already showing: 2 at once.
int32_t TraiterFileMessages(int32_t Sequence);
bool AffichageMessageEnCours();
// Requests still waiting.
int32_t NombreMessagesEnFile();

// Builds the box for a request (the parts of TTyxMessageJPEG move onto it until it is given back).
TTyxMessageForm* ConstruireFicheMessage(std::string_view Texte, std::string_view Titre, uint8_t Genre,
                                        int32_t Delai, QWidget* Controle, uint8_t Boutons);
// Gives the borrowed panels back to the designed form.
void RendrePanneauxMessage();

// The kinds of box: caption word, picture (null: none) and colour of the window and side panels.
struct TypeGenreBoite {
  std::string Mot;
  QWidget* Image;
  uint32_t Couleur;
};
TypeGenreBoite GenreBoite(uint8_t Genre, uint8_t Boutons);

// The console's box: see the paragraph at the top.
class TDialoguesConsole final : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override;
  void ExecuterAvecPatience(std::string_view Texte, const std::function<void()>& Routine) override;
  void AfficherMessageDiffere(const TypeDemandeMessage& Demande, int32_t Reponse) override;

 private:
  static void PlanifierAffichage();
};

void InitialiserUniteDialogue();
void FinaliserUniteDialogue();

// The message box and the wait screen: the one seam through which every layer asks a person.
//
// Every layer shows messages, so the seam sits at the bottom; the console registers the box and the
// wait form when it starts, tests plug fakes. The server must never hang on a question: with no
// implementation registered, in daemon mode, when the caller turned display off, and always while a
// request is executing (a predicate that the command stack sets), `AfficherMessage` does not ask. It
// writes the text to the trace and answers the call site's default, which the call site chooses so
// that going on loses nothing. `ExecuterAvecPatience` then just runs the routine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

// The kind of a box: its picture, colour and caption word. GM_Standard informs when the box has the
// OK button alone and asks otherwise; GM_Erreur is the red alert. A value above 5 is shown with an
// empty caption, no picture and the standard colour.
enum class TypeGenreMessage : uint8_t {
  GM_Standard = 0,
  GM_Confirmation = 1,
  GM_Avertissement = 2,
  GM_Information = 3,
  GM_Aide = 4,
  GM_Erreur = 5,
};

// Buttons offered, as bits. OK with Cancel (12) captions OK "Validate".
inline constexpr int32_t BoutonOui = 0x01;
inline constexpr int32_t BoutonNon = 0x02;
inline constexpr int32_t BoutonAnnuler = 0x04;
inline constexpr int32_t BoutonOk = 0x08;
inline constexpr int32_t BoutonOuiPourTous = 0x40;
inline constexpr int32_t BoutonNonPourTous = 0x80;

// The button pressed.
inline constexpr int32_t ReponseOk = 1;
inline constexpr int32_t ReponseAnnuler = 2;
inline constexpr int32_t ReponseOui = 6;
inline constexpr int32_t ReponseNon = 7;
inline constexpr int32_t ReponseNonPourTous = 9;
inline constexpr int32_t ReponseOuiPourTous = 10;

// One question or notice.
struct TypeDemandeMessage {
  std::string Texte;
  std::string Titre;
  TypeGenreMessage Genre = TypeGenreMessage::GM_Information;
  int32_t Boutons = BoutonOk;
  // The answer when nobody can be asked: chosen by the call site so that going on loses nothing.
  int32_t ReponseParDefaut = ReponseOk;
  // What the trace says instead of a question when nobody can be asked: what ReponseParDefaut did
  // and why, stated. Empty: the text, then the answer taken.
  std::string TexteSansPersonne;
  // A temporary box closes by itself after this many milliseconds, answering ReponseParDefaut;
  // 0: the box waits for a button.
  int32_t DelaiFermetureMs = 0;
  // False: nobody is asked, as when the server runs without a display.
  bool Afficher = true;
  // False: the box waits its turn in the queue and its caller is answered ReponseParDefaut at once.
  bool Immediat = true;
};

// What the console implements.
class IDialogues {
 public:
  virtual ~IDialogues() = default;
  // Shows the box and answers the button pressed (ReponseParDefaut when a temporary box closes).
  virtual int32_t AfficherMessage(const TypeDemandeMessage& Demande) = 0;
  // Runs the routine while the wait form shows the text.
  virtual void ExecuterAvecPatience(std::string_view Texte, const std::function<void()>& Routine) = 0;
  // A box asked during a request, whose caller was already answered Reponse: shown after the request,
  // as a notice. Nothing by default.
  virtual void AfficherMessageDiffere(const TypeDemandeMessage& Demande, int32_t Reponse) {
    static_cast<void>(Demande);
    static_cast<void>(Reponse);
  }
};

// Registers the implementation (null: none) and answers the previous one, for the caller to
// restore. Not owned.
IDialogues* EnregistrerDialogues(IDialogues* Dialogues);
IDialogues* DialoguesEnregistres();

// Daemon mode: nobody sits at the server; boxes only reach the trace.
void DefinirModeDemon(bool Demon);
bool ModeDemon();

// Whether a request is executing (no box while one runs). Null: never. Answers the previous one.
using TypePredicatRequeteEnCours = bool (*)();
TypePredicatRequeteEnCours DefinirPredicatRequeteEnCours(TypePredicatRequeteEnCours Predicat);
// What that predicate answers now; False without one. The programs hand it to their event loop, which
// holds keys and clicks back while it holds.
bool RequeteEnExecution();

// Where unasked boxes are written, one line each. Null: the server's trace file (a daemon adds its
// operator log here). Answers the previous one.
using TypeTraceDialogues = void (*)(std::string_view Ligne);
TypeTraceDialogues DefinirTraceDialogues(TypeTraceDialogues Trace);
// Writes one line there: what the windows did not show or could not find.
void TracerLigneDialogues(std::string_view Ligne);

// True when a box would be shown to a person now.
bool PeutDemander();

// Asks, or, when nobody can be asked, traces "<title> : <text>" (or its TexteSansPersonne; line breaks and control
// characters as spaces) and answers Demande.ReponseParDefaut. Never blocks in that case. During a
// request, with a box registered and not in daemon mode, the box is also handed over to be shown
// after the request (`IDialogues::AfficherMessageDiffere`).
int32_t AfficherMessage(const TypeDemandeMessage& Demande);

// A box that closes by itself after DelaiMs milliseconds; nobody waits for an answer.
void AfficherMessageTemporise(const std::string& Texte, const std::string& Titre, int32_t DelaiMs,
                              TypeGenreMessage Genre, int32_t Boutons, bool Immediat = true);

// A box of that kind with the OK button alone (answered OK when nobody can be asked).
void AfficherMessageOk(const std::string& Texte, TypeGenreMessage Genre, const std::string& Titre = {});
// An error told so.
void AfficherErreur(const std::string& Texte, const std::string& Titre = {});

// Runs the routine under the wait form, or just runs it when nobody can be asked.
void ExecuterAvecPatience(std::string_view Texte, const std::function<void()>& Routine);

// The replaceable wait-screen hook: AppelerCrochetPatience calls it with the text and the routine.
// Null: ExecuterAvecPatience. Answers the previous one.
using TypeCrochetPatience = void (*)(std::string_view Texte, const std::function<void()>& Routine);
TypeCrochetPatience DefinirCrochetPatience(TypeCrochetPatience Crochet);
void AppelerCrochetPatience(std::string_view Texte, const std::function<void()>& Routine);

// The same for a method of an object: Objet outlives the call.
template <class T>
void ExecuterMethodeAvecPatience(std::string_view Texte, T& Objet, void (T::*Methode)()) {
  ExecuterAvecPatience(Texte, [&Objet, Methode] { (Objet.*Methode)(); });
}

// The same hook for a routine with its one parameter.
template <class P>
void AppelerCrochetPatienceParametre(std::string_view Texte, void (*Routine)(P), std::type_identity_t<P> Parametre) {
  AppelerCrochetPatience(Texte, [Routine, &Parametre] { Routine(Parametre); });
}

/*
 * Decides for every message and wait screen whether a person can be asked now, and otherwise goes
 * on without waiting. The registered box, the daemon flag, the request predicate, the trace and
 * the wait hook are process-wide variables, read again at each call. The notice helpers all end in
 * AfficherMessage, which hands the request to the registered box when PeutDemander agrees and
 * otherwise has LigneTrace make one line for the trace. The wait screen passes the same test but
 * leaves no trace line.
 */
#include "runtime/Dialogues.h"

#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/TraceSimple.h"

namespace {

// A question nobody could answer states the answer taken for it.
TypeChaineRessource Dialogues_RS_ReponseSansPersonne{"Dialogues_RS_ReponseSansPersonne",
                                                    "(personne pour r\xE9pondre : r\xE9ponse %s)"};
TypeChaineRessource Dialogues_RS_Oui{"Dialogues_RS_Oui", "oui"};
TypeChaineRessource Dialogues_RS_Non{"Dialogues_RS_Non", "non"};
TypeChaineRessource Dialogues_RS_Annuler{"Dialogues_RS_Annuler", "annuler"};

// Constant-initialised: no work before the units start.
IDialogues* GDialogues = nullptr;
bool GModeDemon = false;
TypePredicatRequeteEnCours GPredicatRequete = nullptr;
TypeTraceDialogues GTrace = nullptr;
TypeCrochetPatience GCrochetPatience = nullptr;

void TracerDansFichierServeur(std::string_view Ligne) {
  // Written whatever the trace's level: an unasked question is always worth its line.
  TTraceSimple Trace("Dialogues", CheminTraceServeur(), true, 0, false);
  Trace.Ecrire(Ligne);
}

// One line of the trace: a box's text may hold line breaks, and a peer's text anything.
std::string LigneTrace(const TypeDemandeMessage& Demande) {
  std::string Ligne;
  Ligne.reserve(Demande.Titre.size() + Demande.Texte.size() + 3);
  if (!Demande.Titre.empty()) {
    Ligne += Demande.Titre;
    Ligne += " : ";
  }
  Ligne += Demande.TexteSansPersonne.empty() ? Demande.Texte : Demande.TexteSansPersonne;
  // A box that offered a choice asked a question: the line says what was answered for it.
  if (Demande.Boutons != BoutonOk && Demande.TexteSansPersonne.empty()) {
    // Just yes, no and cancel have a word here. With another default, such as OK on an OK and
    // Cancel box (mask 12), Mot stays null and the line ends with the text. A yes/no box titled
    // "Base" with text "Continuer ?" and default ReponseNon gives "Base : Continuer ? (personne
    // pour répondre : réponse non)".
    const TypeChaineRessource* Mot = Demande.ReponseParDefaut == ReponseOui   ? &Dialogues_RS_Oui
                                     : Demande.ReponseParDefaut == ReponseNon ? &Dialogues_RS_Non
                                     : Demande.ReponseParDefaut == ReponseAnnuler ? &Dialogues_RS_Annuler
                                                                                  : nullptr;
    if (Mot)
      Ligne += " " + FormaterTexte(ChargerChaineRessource(Dialogues_RS_ReponseSansPersonne),
                                   {ChargerChaineRessource(*Mot)});
  }
  // The cast keeps accented letters: é is 0xE9, negative where char is signed, and would otherwise
  // pass for a control character. Each control byte becomes one space, so "\r\n" leaves two.
  for (char& C : Ligne)
    if (static_cast<unsigned char>(C) < 0x20 || C == '\x7F') C = ' ';
  return Ligne;
}

}  // namespace

// Dialogues must stay alive until another pointer or null replaces it. Nested replacements are
// undone in reverse order, each putting back the pointer it received.
IDialogues* EnregistrerDialogues(IDialogues* Dialogues) {
  IDialogues* Precedent = GDialogues;
  GDialogues = Dialogues;
  return Precedent;
}

IDialogues* DialoguesEnregistres() { return GDialogues; }

void DefinirModeDemon(bool Demon) { GModeDemon = Demon; }
bool ModeDemon() { return GModeDemon; }

TypePredicatRequeteEnCours DefinirPredicatRequeteEnCours(TypePredicatRequeteEnCours Predicat) {
  TypePredicatRequeteEnCours Precedent = GPredicatRequete;
  GPredicatRequete = Predicat;
  return Precedent;
}

TypeTraceDialogues DefinirTraceDialogues(TypeTraceDialogues Trace) {
  TypeTraceDialogues Precedente = GTrace;
  GTrace = Trace;
  return Precedente;
}

bool RequeteEnExecution() { return GPredicatRequete && GPredicatRequete(); }

void TracerLigneDialogues(std::string_view Ligne) { (GTrace ? GTrace : TracerDansFichierServeur)(Ligne); }

// The predicate comes last, so it is called only when a box is registered and daemon mode is off.
bool PeutDemander() { return GDialogues != nullptr && !GModeDemon && !RequeteEnExecution(); }

int32_t AfficherMessage(const TypeDemandeMessage& Demande) {
  if (Demande.Afficher && PeutDemander()) return GDialogues->AfficherMessage(Demande);
  // Reached with display off, no box registered, daemon mode on or a request running; only the
  // last case can go on to the deferred box below.
  TracerLigneDialogues(LigneTrace(Demande));
  // Nobody may wait during a request, but the operator still sees the box once it is over.
  if (Demande.Afficher && GDialogues != nullptr && !GModeDemon && RequeteEnExecution())
    GDialogues->AfficherMessageDiffere(Demande, Demande.ReponseParDefaut);
  return Demande.ReponseParDefaut;
}

// The default answer is OK whatever Boutons offers, so a box with other buttons that nobody sees
// is traced without an answer. The button pressed is dropped.
void AfficherMessageTemporise(const std::string& Texte, const std::string& Titre, int32_t DelaiMs,
                              TypeGenreMessage Genre, int32_t Boutons, bool Immediat) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Titre = Titre;
  Demande.Genre = Genre;
  Demande.Boutons = Boutons;
  Demande.DelaiFermetureMs = DelaiMs;
  Demande.ReponseParDefaut = ReponseOk;
  Demande.Immediat = Immediat;
  AfficherMessage(Demande);
}

void AfficherMessageOk(const std::string& Texte, TypeGenreMessage Genre, const std::string& Titre) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Titre = Titre;
  Demande.Genre = Genre;
  Demande.Boutons = BoutonOk;
  Demande.ReponseParDefaut = ReponseOk;
  AfficherMessage(Demande);
}

void AfficherErreur(const std::string& Texte, const std::string& Titre) {
  AfficherMessageOk(Texte, TypeGenreMessage::GM_Erreur, Titre);
}

// Without a person to show it to, Texte is dropped and Routine runs directly in the caller, its
// exceptions passing through.
void ExecuterAvecPatience(std::string_view Texte, const std::function<void()>& Routine) {
  if (PeutDemander())
    GDialogues->ExecuterAvecPatience(Texte, Routine);
  else
    Routine();
}

TypeCrochetPatience DefinirCrochetPatience(TypeCrochetPatience Crochet) {
  TypeCrochetPatience Precedent = GCrochetPatience;
  GCrochetPatience = Crochet;
  return Precedent;
}

// A hook may call ExecuterAvecPatience for the usual wait form, as that function does not look at
// the hook; calling AppelerCrochetPatience from the hook would enter it again.
void AppelerCrochetPatience(std::string_view Texte, const std::function<void()>& Routine) {
  (GCrochetPatience ? GCrochetPatience : ExecuterAvecPatience)(Texte, Routine);
}

/*
 * Translates code addresses into module, line and routine names, prints call stacks with them, and
 * installs a handler on the application's exception event. The symbol tables are loaded on the
 * first lookup, from the executable or a substituted source, and kept in one shared state. A
 * lookup turns the address into an offset from the start of the code, then searches sorted tables
 * by halving; the text of a call combines the results with the bytes saved from its frame.
 * Finalisation gives the exception event back before it empties the tables.
 */
#include "runtime/Debug.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/PileAppels.h"
#include "platform/SymbolesDwarf.h"
#include "runtime/Unites.h"

namespace {

// Formats in two passes, one to measure and one to write. The first pass consumes its argument
// list, hence the copy. A formatting error or an empty result gives an empty string.
__attribute__((format(printf, 1, 2))) std::string Formater(const char* Modele, ...) {
  va_list Arguments;
  va_start(Arguments, Modele);
  va_list Copie;
  va_copy(Copie, Arguments);
  const int Longueur = std::vsnprintf(nullptr, 0, Modele, Copie);
  va_end(Copie);
  std::string Texte(Longueur > 0 ? static_cast<size_t>(Longueur) : 0, '\0');
  // The extra byte is for the terminator, which lands on the one the string already keeps after
  // its last character.
  if (Longueur > 0) std::vsnprintf(Texte.data(), Texte.size() + 1, Modele, Arguments);
  va_end(Arguments);
  return Texte;
}

// The tables grow to max(1000, 2 × count) entries when full.
template <class T>
void AjouterEnCroissant(std::vector<T>& Table, T&& Element) {
  // Reserving only when full keeps additions cheap: capacity goes from 0 to 1000, then 2000 once
  // 1000 entries are in.
  if (Table.size() == Table.capacity()) Table.reserve(std::max<size_t>(1000, 2 * Table.size()));
  Table.push_back(std::move(Element));
}

// Verrou protects the loading and replacement of the symbols (Charge, Symboles, Source). Charge
// tells whether Symboles reflects the current Source.
struct TEtatDebug {
  std::mutex Verrou;
  bool Charge = false;
  TSymbolesDebug Symboles;
  TypeSourceSymboles Source;  // null: the executable's DWARF
  TypeTestFichePrincipaleDetruite FichePrincipaleDetruite;
  std::unique_ptr<TErreurDExecution> ErreurDExecution;
};

// Built on first use, so the functions here can be called before the unit is initialised.
TEtatDebug& Etat() {
  static TEtatDebug E;
  return E;
}

// The tables, loaded on the first call. They change only when the source is replaced or the unit
// stops, both on the main thread.
const TSymbolesDebug& Symboles() {
  // The lock covers the loading only. Callers go on using the returned reference after it is
  // released, so the tables must not be replaced while a lookup is under way.
  TEtatDebug& E = Etat();
  std::lock_guard<std::mutex> Garde(E.Verrou);
  if (!E.Charge) {
    // The source runs with the lock held: it must not call the lookup functions or
    // DefinirSourceSymboles, which take the same non-recursive mutex.
    E.Symboles = E.Source ? E.Source() : SymbolesExecutable();
    // A unit without entries covers nothing and would break the search.
    std::erase_if(E.Symboles.Unites, [](const TInfosDebugUnite& U) { return U.Lignes.empty(); });
    // Set last, so that a source that throws leaves the tables marked as not loaded and the next
    // lookup tries again.
    E.Charge = true;
  }
  return E.Symboles;
}

// The offset of Adresse from the start of the code; False at or before the start and outside.
bool DecalageDe(const TSymbolesDebug& S, uintptr_t Adresse, uint32_t& Decalage) {
  // Offsets are kept on 32 bits, so an address too far from the start is refused instead of being
  // cut short. With code starting at 0x1000, address 0x1010 gives offset 16.
  if (Adresse <= S.DebutCode || Adresse >= S.FinCode || Adresse - S.DebutCode > UINT32_MAX) return false;
  Decalage = static_cast<uint32_t>(Adresse - S.DebutCode);
  return true;
}

// Binary search over ranges [Premier(e), Dernier(e)] ascending and not overlapping.
template <class T, class FPremier, class FDernier>
const T* Chercher(const std::vector<T>& Table, uint32_t Decalage, FPremier Premier, FDernier Dernier) {
  // The candidates are always the half-open interval from Bas to Haut. Both ends of an entry's
  // range belong to it, and an offset falling in a gap between two entries ends with an empty
  // interval and null.
  size_t Bas = 0, Haut = Table.size();
  while (Bas < Haut) {
    const size_t Milieu = Bas + (Haut - Bas) / 2;
    if (Decalage < Premier(Table[Milieu])) {
      Haut = Milieu;
    } else if (Decalage > Dernier(Table[Milieu])) {
      Bas = Milieu + 1;
    } else {
      return &Table[Milieu];
    }
  }
  return nullptr;
}

// A unit extends from its first line entry to its last, so its lines must be in ascending order
// and not empty; Symboles removes the empty units beforehand.
const TInfosDebugUnite* UniteDe(const TSymbolesDebug& S, uint32_t Decalage) {
  return Chercher(
      S.Unites, Decalage, [](const TInfosDebugUnite& U) { return U.Lignes.front().Decalage; },
      [](const TInfosDebugUnite& U) { return U.Lignes.back().Decalage; });
}

const TInfosDebugRoutine* RoutineDe(const TSymbolesDebug& S, uint32_t Decalage) {
  return Chercher(
      S.Routines, Decalage, [](const TInfosDebugRoutine& R) { return R.Premier; },
      [](const TInfosDebugRoutine& R) { return R.Dernier; });
}

// The parameters block of a call: each on its line, a frame-relative one with its bytes in lines of
// sixteen. Its bytes run from its own offset up to the previous one's (the frame address for the
// first), read only inside the saved copy.
std::string TexteParametres(const TInfosDebugRoutine& Routine, const std::vector<uint8_t>& Octets) {
  // The accented letter is a single byte, so the length in bytes is also the width in columns: L
  // is 14, the indentation of the following parameters.
  const std::string Entete = Formater("%1s Param\xE8" "tres : ", "");
  const int L = static_cast<int>(Entete.size());
  int N = 0;
  // The longest name sets the width of the name column, which aligns the equals signs.
  for (const TParametreRoutine& P : Routine.Parametres) N = std::max(N, static_cast<int>(P.Nom.size()));
  const int64_t Taille = static_cast<int64_t>(Octets.size());
  std::string Texte = Entete;
  int32_t Precedent = 0;
  bool Premier = true;
  for (const TParametreRoutine& P : Routine.Parametres) {
    if (!Premier) Texte += "\r\n" + std::string(static_cast<size_t>(L), ' ');
    Premier = false;
    if (P.Genre == GPR_RelatifAuCadre) {
      Texte += Formater("[ebp-%.8X] %-*s", static_cast<uint32_t>(P.Decalage), N, P.Nom.c_str());
      Texte += " = ";
      // The saved copy ends at the frame address, so a negative offset counts back from its end.
      // With 32 bytes saved, a first parameter at -8 covers indexes 24 to 31, and a next one at
      // -12 covers 20 to 23. Both bounds are clipped to the copy, and an inverted pair prints no
      // bytes.
      const int64_t Debut = std::max<int64_t>(0, Taille + P.Decalage);
      const int64_t Fin = std::min<int64_t>(Taille, Taille + Precedent);
      for (int64_t i = Debut; i < Fin; ++i) {
        // Starts a new row every sixteen bytes, each headed by its index in the saved copy. The 18
        // added to L and N is the bracketed offset with its space (15) and the " = " (3), so rows
        // line up under the first.
        if ((i - Debut) % 16 == 0)
          Texte += i == Debut ? Formater("%.8X   ", static_cast<uint32_t>(i))
                              : "\r\n" + Formater("%-*s%.8X   ", L + N + 18, "", static_cast<uint32_t>(i));
        Texte += Formater(" %.2X", Octets[static_cast<size_t>(i)]);
      }
    } else {
      // The 14 blanks match the width of the bracketed offset printed for frame-relative
      // parameters.
      Texte += Formater("%14s %-*s", "", N, P.Nom.c_str());
      Texte += " = ??";
    }
    Precedent = P.Decalage;
  }
  return Texte;
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------------------

std::string TInfosDebugUnite::TexteLigne(uint32_t Decalage) const {
  // Finds the entry at or before the offset: with entries at 0, 10 and 20, offset 15 answers the
  // line of the entry at 10. An offset before the first entry has no line and gives an empty text.
  if (Lignes.empty() || Decalage < Lignes.front().Decalage) return std::string();
  size_t Bas = 0, Haut = Lignes.size() - 1;
  while (Bas + 1 < Haut) {
    const size_t Milieu = Bas + (Haut - Bas) / 2;
    if (Decalage == Lignes[Milieu].Decalage) {
      // An exact match closes the interval on itself, which ends the loop with Bas on that entry.
      Bas = Haut = Milieu;
    } else if (Decalage < Lignes[Milieu].Decalage) {
      Haut = Milieu;
    } else {
      Bas = Milieu;
    }
  }
  return std::to_string(Lignes[Bas].Ligne);
}

// Copies the platform's description into this unit's own tables, moving the names out of the local
// source. The order of units, lines and routines is kept as received, and the searches depend on
// it being ascending.
TSymbolesDebug SymbolesExecutable() {
  plateforme::TSymbolesSource Source = plateforme::LireSymbolesExecutable();
  TSymbolesDebug S;
  S.DebutCode = Source.Zone.Debut;
  S.FinCode = Source.Zone.Fin;
  for (plateforme::TUniteSource& U : Source.Unites) {
    TInfosDebugUnite Unite;
    Unite.Nom = std::move(U.Nom);
    Unite.Lignes.reserve(U.Lignes.size());
    for (const plateforme::TLigneSource& L : U.Lignes) Unite.Lignes.push_back({L.Decalage, L.Ligne});
    AjouterEnCroissant(S.Unites, std::move(Unite));
  }
  for (plateforme::TRoutineSource& R : Source.Routines) {
    TInfosDebugRoutine Routine;
    Routine.Nom = std::move(R.Nom);
    Routine.Premier = R.Premier;
    Routine.Dernier = R.Dernier;
    for (plateforme::TVariableSource& V : R.Variables)
      Routine.Parametres.push_back(
          {std::move(V.Nom), V.RelativeAuCadre ? GPR_RelatifAuCadre : GPR_Autre, V.RelativeAuCadre ? V.Decalage : 0});
    AjouterEnCroissant(S.Routines, std::move(Routine));
  }
  return S;
}

// Answers the former source so that the caller can put it back; a null source means the executable
// again. The tables are emptied at once and reloaded by the next lookup, so pointers obtained from
// RoutineDAdresse no longer hold.
TypeSourceSymboles DefinirSourceSymboles(TypeSourceSymboles Source) {
  TEtatDebug& E = Etat();
  std::lock_guard<std::mutex> Garde(E.Verrou);
  E.Charge = false;
  E.Symboles = TSymbolesDebug();
  return std::exchange(E.Source, std::move(Source));
}

// An address outside the code and one that no unit covers both give an empty name.
std::string UniteDAdresse(uintptr_t Adresse) {
  const TSymbolesDebug& S = Symboles();
  uint32_t Decalage = 0;
  const TInfosDebugUnite* U = DecalageDe(S, Adresse, Decalage) ? UniteDe(S, Decalage) : nullptr;
  return U ? U->Nom : std::string();
}

std::string LigneDAdresse(uintptr_t Adresse) {
  const TSymbolesDebug& S = Symboles();
  uint32_t Decalage = 0;
  const TInfosDebugUnite* U = DecalageDe(S, Adresse, Decalage) ? UniteDe(S, Decalage) : nullptr;
  return U ? U->TexteLigne(Decalage) : std::string();
}

// The result points into the shared tables: it is valid only until the source is replaced or the
// unit is finalised, and must not be freed.
const TInfosDebugRoutine* RoutineDAdresse(uintptr_t Adresse) {
  const TSymbolesDebug& S = Symboles();
  uint32_t Decalage = 0;
  return DecalageDe(S, Adresse, Decalage) ? RoutineDe(S, Decalage) : nullptr;
}

// ---- Calls ---------------------------------------------------------------------------------------

TAppel::TAppel(uintptr_t Adresse, uintptr_t Debut, std::vector<uint8_t> Octets)
    : FAdresse(Adresse), FDebut(Debut), FOctets(std::move(Octets)) {}

// W1 and W2 are the column widths of the module name and line number; zero or less leaves the
// column out. An address outside the code gives the address alone.
std::string TAppel::Texte(int32_t W1, int32_t W2) const {
  std::string Texte = Formater("@%.8" PRIXPTR, FAdresse);
  const TSymbolesDebug& S = Symboles();
  uint32_t Decalage = 0;
  if (!DecalageDe(S, FAdresse, Decalage)) return Texte;
  const TInfosDebugUnite* Unite = UniteDe(S, Decalage);
  // Without a unit, blanks of the same total width are written, so the routine column stays
  // aligned from one call to the next.
  if (W1 > 0)
    Texte += Unite ? Formater(" Module %-*s", W1, Unite->Nom.c_str()) : Formater("        %-*s", W1, "");
  if (W2 > 0)
    Texte += Unite ? Formater(" (%*s)", W2, Unite->TexteLigne(Decalage).c_str()) : Formater("  %*s ", W2, "");
  const TInfosDebugRoutine* Routine = RoutineDe(S, Decalage);
  Texte += Routine ? " Routine " + Routine->Nom : std::string(" (pas d'info de debug)");
  // The parameters need all of these: a known unit and routine, at least one parameter, and bytes
  // saved from the frame.
  if (Unite && Routine && !Routine->Parametres.empty() && !FOctets.empty())
    Texte += "\r\n" + TexteParametres(*Routine, FOctets);
  return Texte;
}

// Not inlined: the capture skips this constructor's own frame.
__attribute__((noinline)) TPileDAppel::TPileDAppel(int32_t Sauter) {
  const TypeTestFichePrincipaleDetruite& Test = Etat().FichePrincipaleDetruite;
  // Once the test reports the main form destroyed, nothing is captured and the stack stays empty.
  if (Test && Test()) return;
  // A negative Sauter counts as 0; the 1 added is for this constructor's own frame.
  std::vector<plateforme::TCadreAppel> Cadres =
      plateforme::CapturerPile(static_cast<size_t>(std::max(0, Sauter)) + 1);
  FAppels.reserve(Cadres.size());
  for (plateforme::TCadreAppel& C : Cadres) FAppels.emplace_back(C.Adresse, C.Debut, std::move(C.Octets));
}

TPileDAppel::TPileDAppel(std::vector<TAppel> Appels) : FAppels(std::move(Appels)) {}

// Goes over the calls twice: first to find the widest module name and line number, then to write
// each call with those widths. Calls are numbered from 1, and an empty stack gives just a line
// break.
std::string TPileDAppel::Texte() const {
  int32_t W1 = 0, W2 = 0;
  for (const TAppel& A : FAppels) {
    W1 = std::max(W1, static_cast<int32_t>(UniteDAdresse(A.Adresse()).size()));
    W2 = std::max(W2, static_cast<int32_t>(LigneDAdresse(A.Adresse()).size()));
  }
  std::string Texte = "\r\n";
  int32_t k = 0;
  for (const TAppel& A : FAppels) Texte += Formater("%2d", ++k) + " : " + A.Texte(W1, W2) + "\r\n";
  return Texte;
}

TypeTestFichePrincipaleDetruite DefinirTestFichePrincipaleDetruite(TypeTestFichePrincipaleDetruite Test) {
  return std::exchange(Etat().FichePrincipaleDetruite, std::move(Test));
}

// ---- Exception hook ------------------------------------------------------------------------------

TErreurDExecution::TErreurDExecution(TypeRoutine Routine) : FRoutine(std::move(Routine)) {}

// The installed hook captures this object, so the event is given back before the object
// disappears.
TErreurDExecution::~TErreurDExecution() { DefinirActive(false); }

void TErreurDExecution::DefinirActive(bool Active) {
  // Activating twice would save the object's own hook as the former one, and the real former
  // handler would be lost.
  if (Active == FActive) return;
  if (Active) {
    FPrecedent = DefinirEvenementExceptionApplication(
        [this](TObjetInterfacable* Emetteur, const std::exception& E) { GererException(Emetteur, E); });
  } else {
    // Kept: called while inactive, the hook still hands exceptions on to it.
    DefinirEvenementExceptionApplication(FPrecedent);
  }
  FActive = Active;
}

// While active with a routine, it replaces the former handler, which is not called, and EAbort is
// dropped silently. While inactive or without a routine, it passes everything on, EAbort included.
void TErreurDExecution::GererException(TObjetInterfacable* Emetteur, const std::exception& E) {
  if (FActive && FRoutine) {
    if (!dynamic_cast<const EAbort*>(&E)) FRoutine(Emetteur, E);
  } else if (FPrecedent) {
    FPrecedent(Emetteur, E);
  }
}

void ActiverErreurDExecution(TErreurDExecution::TypeRoutine Routine) {
  std::unique_ptr<TErreurDExecution>& Singleton = Etat().ErreurDExecution;
  // A former one gives the event back first, so that the new one saves the same.
  Singleton.reset();
  // The object lives on the heap at a fixed address, as its hook requires, and is created
  // inactive; the next call installs it.
  Singleton = std::make_unique<TErreurDExecution>(std::move(Routine));
  Singleton->DefinirActive(true);
}

// Null until ActiverErreurDExecution is called, and again after the unit is initialised or
// finalised. The state keeps ownership.
TErreurDExecution* ErreurDExecution() { return Etat().ErreurDExecution.get(); }

// ---- Unit ----------------------------------------------------------------------------------------

void InitialiserDebug() {}

void InitialiserUniteDebug() {
  TracerModule("Initialisation du module Debug.");
  TEtatDebug& E = Etat();
  std::lock_guard<std::mutex> Garde(E.Verrou);
  // Forces a reload at the next lookup; a source already substituted is kept.
  E.Charge = false;
  E.ErreurDExecution.reset();
}

void FinaliserUniteDebug() {
  TracerModule("Finalisation du module Debug.");
  TEtatDebug& E = Etat();
  // The handler goes first, so the event no longer leads into this unit when the tables are
  // emptied. The source is kept, so a later lookup would load them again.
  E.ErreurDExecution.reset();
  std::lock_guard<std::mutex> Garde(E.Verrou);
  E.Symboles = TSymbolesDebug();
  E.Charge = false;
}

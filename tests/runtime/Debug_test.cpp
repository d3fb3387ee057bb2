/*
 * Checks call-chain capture, its rendering as text, and the hook that diverts the application's
 * exception event. Some tests capture real chains and look their addresses up in this executable's
 * debug information, or skip when it has none. Others build calls by hand and install small symbol
 * tables, so that the whole text, columns included, can be compared exactly. The hook tests record
 * each handler call in a TJournal and read the order of the entries. Most tests use the Debug
 * fixture, because the symbol source, the main-form test and the exception event are shared state.
 */
#include "runtime/Debug.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/SymbolesDwarf.h"
#include "runtime/Objet.h"
#include "tests/platform/InfosDebugEssai.h"

namespace {

// Each test leaves the symbol source, the main-form test and the application's exception event as
// it found them.
class Debug : public testing::Test {
 protected:
  // Runs after the test body. The saved values are moved because the fixture has no further use
  // for them.
  void TearDown() override {
    DefinirSourceSymboles(std::move(FSource));
    DefinirTestFichePrincipaleDetruite(std::move(FTest));
    DefinirEvenementExceptionApplication(std::move(FEvenement));
  }
  void Symboles(TSymbolesDebug S) {
    // The tables are copied into the function, so the caller's tables need not outlive this call.
    FSource = DefinirSourceSymboles([S] { return S; });
  }

 private:
  // These initialisers run as the fixture is built: each one installs null and keeps what the
  // setter returns, so a test body starts with none of the three set.
  TypeSourceSymboles FSource = DefinirSourceSymboles(nullptr);
  TypeTestFichePrincipaleDetruite FTest = DefinirTestFichePrincipaleDetruite(nullptr);
  TypeEvenementException FEvenement = DefinirEvenementExceptionApplication(nullptr);
};

// ---- A real chain, named from this executable's DWARF ----------------------------------------------

int LigneInterieure = 0, LigneExterieure = 0;

// Must not be inlined, or its frame would vanish from the chain and every index used below would
// shift.
__attribute__((noinline)) std::unique_ptr<TPileDAppel> PileInterieure() {
  // The capture and __LINE__ must share one source line, since the test compares this number with
  // the one found from the captured address.
  std::unique_ptr<TPileDAppel> Pile(new TPileDAppel(0)); LigneInterieure = __LINE__;
  __asm__ volatile("" ::: "memory");
  return Pile;
}

__attribute__((noinline)) std::unique_ptr<TPileDAppel> PileExterieure() {
  // Same constraint: the call and the record of its line stay together.
  std::unique_ptr<TPileDAppel> Pile = PileInterieure(); LigneExterieure = __LINE__;
  // Something after the call, so that it is not a jump that leaves no frame.
  __asm__ volatile("" ::: "memory");
  return Pile;
}

TEST_F(Debug, ChaineDeDeuxRoutinesNommeesDeLInterieureALExterieure) {
  if (!ExecutableAvecInfosDebug()) GTEST_SKIP() << SansInfosDebug;
  const std::unique_ptr<TPileDAppel> Pile = PileExterieure();
  // At least the inner routine, the outer one and this test.
  ASSERT_GE(Pile->Nombre(), 3);
  struct Attendu {
    const char* Routine;
    int Ligne;
  };
  const Attendu Appels[] = {{"PileInterieure", LigneInterieure}, {"PileExterieure", LigneExterieure}};
  for (int i = 0; i < 2; ++i) {
    const uintptr_t Adresse = Pile->Appel(i).Adresse();
    EXPECT_EQ(UniteDAdresse(Adresse), "Debug_test.cpp") << i;
    const std::string Ligne = LigneDAdresse(Adresse);
    ASSERT_FALSE(Ligne.empty()) << i;
    // One line of tolerance, since a captured address may be attributed to a neighbouring line.
    EXPECT_NEAR(std::stoi(Ligne), Appels[i].Ligne, 1) << i;
    const TInfosDebugRoutine* Routine = RoutineDAdresse(Adresse);
    ASSERT_NE(Routine, nullptr) << i;
    // A search and not an equality, because the name may carry more than the bare identifier, such
    // as a namespace or a parameter list.
    EXPECT_NE(Routine->Nom.find(Appels[i].Routine), std::string::npos) << Routine->Nom;
  }
  // The text: one line per call, numbered from 1, the first two naming this file and the routines.
  const std::string Texte = Pile->Texte();
  ASSERT_EQ(Texte.substr(0, 2), "\r\n");
  const std::regex Interieure(" 1 : @[0-9A-F]{8,} Module Debug_test\\.cpp *\\( *[0-9]+\\) Routine [^\r]*PileInterieure");
  const std::regex Exterieure("\r\n 2 : @[0-9A-F]{8,} Module Debug_test\\.cpp *\\( *[0-9]+\\) Routine [^\r]*PileExterieure");
  EXPECT_TRUE(std::regex_search(Texte, Interieure)) << Texte;
  EXPECT_TRUE(std::regex_search(Texte, Exterieure)) << Texte;
}

TEST_F(Debug, SauterOmetLesAppelsInterieurs) {
  const std::unique_ptr<TPileDAppel> Pile = PileExterieure();
  const TPileDAppel Sautee(1);
  // Pile: PileInterieure, PileExterieure, this test, its caller... Sautee skips this test.
  ASSERT_GE(Pile->Nombre(), 4);
  ASSERT_GE(Sautee.Nombre(), 1);
  // In Pile, 0 and 1 are the two helpers, 2 is this test and 3 its caller. Sautee is captured
  // directly in the test and skips one call, so its call 0 is that same caller and it is three
  // calls shorter.
  EXPECT_EQ(Sautee.Appel(0).Adresse(), Pile->Appel(3).Adresse());
  EXPECT_EQ(Sautee.Nombre(), Pile->Nombre() - 3);
}

// A local that the build keeps on the stack shows its bytes, read from the frame's copy.
__attribute__((noinline)) std::unique_ptr<TPileDAppel> PileAvecMarqueur() {
  // volatile makes the compiler really write these bytes, and the read after the capture keeps the
  // array in use until then.
  volatile uint8_t Marqueur[8] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18};
  std::unique_ptr<TPileDAppel> Pile(new TPileDAppel(0));
  static_cast<void>(Marqueur[0]);
  return Pile;
}

TEST_F(Debug, LocalSurLaPileMontreSesOctets) {
  if (!ExecutableAvecInfosDebug()) GTEST_SKIP() << SansInfosDebug;
  const std::unique_ptr<TPileDAppel> Pile = PileAvecMarqueur();
  ASSERT_GE(Pile->Nombre(), 1);
  const TAppel& Appel = Pile->Appel(0);
  const TInfosDebugRoutine* Routine = RoutineDAdresse(Appel.Adresse());
  ASSERT_NE(Routine, nullptr);
  const TParametreRoutine* Marqueur = nullptr;
  for (const TParametreRoutine& P : Routine->Parametres)
    if (P.Nom == "Marqueur") Marqueur = &P;
  ASSERT_NE(Marqueur, nullptr);
  if (Marqueur->Genre != GPR_RelatifAuCadre) GTEST_SKIP() << "the compiler did not keep it at a fixed place";
  // The copy ends at the frame address, so a negative offset counts back from its end: with 32
  // bytes, an offset of -4 is index 28.
  const int64_t Index = Appel.Taille() + Marqueur->Decalage;
  ASSERT_GE(Index, 0);
  // All eight bytes must lie inside the copy before iterators are formed from this index.
  ASSERT_LE(Index + 8, Appel.Taille());
  const std::vector<uint8_t> Attendu = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18};
  EXPECT_EQ(std::vector<uint8_t>(Appel.Octets().begin() + Index, Appel.Octets().begin() + Index + 8), Attendu);
  const std::string Texte = Pile->Texte();
  EXPECT_NE(Texte.find("  Param\xE8" "tres : "), std::string::npos) << Texte;
  // The bytes appear in memory order. The number after the equals sign is only matched by shape,
  // since it depends on the size of the frame.
  const std::regex Ligne("\\[ebp-[0-9A-F]{8}\\] Marqueur *= [0-9A-F]{8}    A1 B2 C3 D4 E5 F6 07 18");
  EXPECT_TRUE(std::regex_search(Texte, Ligne)) << Texte;
}

// ---- The layout, from tables given by hand -------------------------------------------------------

TSymbolesDebug SymbolesEssai() {
  TSymbolesDebug S;
  S.DebutCode = 0x10000;
  S.FinCode = 0x20000;
  // Offsets count from DebutCode. Address 0x10025 is offset 0x25, between the entries 0x20 and
  // 0x40, so its line is 345; it also falls in Essai(int), which covers 0x10 to 0x3F.
  S.Unites.push_back({"Essai.cpp", {{0x10, 12}, {0x20, 345}, {0x40, 350}, {0x50, 350}}});
  S.Routines.push_back({"Essai(int)", 0x10, 0x3F,
                        {{"A", GPR_RelatifAuCadre, -4}, {"Bb", GPR_RelatifAuCadre, -24}, {"C", GPR_Autre, 0}}});
  // Offsets outside the copy: below its start, and above the frame address (stack arguments).
  S.Routines.push_back({"Loin()", 0x40, 0x4F, {{"Bas", GPR_RelatifAuCadre, -100}, {"Haut", GPR_RelatifAuCadre, 8}}});
  return S;
}

std::vector<uint8_t> Octets(size_t Nombre) {
  std::vector<uint8_t> O(Nombre);
  // Each byte holds its own index, so the bytes shown in a text also tell where in the copy they
  // were read.
  for (size_t i = 0; i < Nombre; ++i) O[i] = static_cast<uint8_t>(i);
  return O;
}

TEST_F(Debug, TexteDUneChaineAuxLargeursCommunes) {
  Symboles(SymbolesEssai());
  std::vector<TAppel> Appels;
  Appels.emplace_back(0x10025, 0x7000, Octets(32));  // unit, line, routine and parameters
  Appels.emplace_back(0x10100, 0x7020, Octets(8));   // in the code, covered by nothing
  Appels.emplace_back(0x5, 0, std::vector<uint8_t>());  // before the code
  const std::string Attendu =
      "\r\n"
      " 1 : @00010025 Module Essai.cpp (345) Routine Essai(int)\r\n"
      "  Param\xE8" "tres : [ebp-FFFFFFFC] A  = 0000001C    1C 1D 1E 1F\r\n"
      "               [ebp-FFFFFFE8] Bb = 00000008    08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17\r\n"
      "                                   00000018    18 19 1A 1B\r\n"
      "                              C  = ??\r\n"
      " 2 : @00010100" + std::string(8 + 9, ' ') + std::string(2 + 3 + 1, ' ') + " (pas d'info de debug)\r\n" +
      " 3 : @00000005\r\n";
  EXPECT_EQ(TPileDAppel(std::move(Appels)).Texte(), Attendu);
}

TEST_F(Debug, OctetsLusDansLaCopieSeulement) {
  Symboles(SymbolesEssai());
  std::vector<TAppel> Appels;
  Appels.emplace_back(0x10045, 0x7000, Octets(20));
  // Bas would start at 20 - 100 = -80, so it is shown from index 0 up to the end of the copy. Haut
  // would start at 20 + 8 = 28, past the end, so no byte is shown.
  const std::string Attendu =
      "\r\n"
      " 1 : @00010045 Module Essai.cpp (350) Routine Loin()\r\n"
      "  Param\xE8" "tres : [ebp-FFFFFF9C] Bas  = 00000000    00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n"
      "                                     00000010    10 11 12 13\r\n"
      "               [ebp-00000008] Haut = \r\n";
  EXPECT_EQ(TPileDAppel(std::move(Appels)).Texte(), Attendu);
}

TEST_F(Debug, SansSymbolesChaqueAppelEstSansInfoDeDebug) {
  Symboles({0x1000, 0x100000, {}, {}});
  std::vector<TAppel> Appels;
  // The last address is the final one below the end of the code, 0x100000. With no unit names at
  // all, no padding is inserted before the remark.
  for (uintptr_t Adresse : {0x2000, 0x3004, 0xFFFFF}) Appels.emplace_back(Adresse, 0, Octets(16));
  EXPECT_EQ(TPileDAppel(std::move(Appels)).Texte(),
            "\r\n"
            " 1 : @00002000 (pas d'info de debug)\r\n"
            " 2 : @00003004 (pas d'info de debug)\r\n"
            " 3 : @000FFFFF (pas d'info de debug)\r\n");
}

TEST_F(Debug, ExecutableSansSymbolesCaptureQuandMeme) {
  const plateforme::TZoneCode Zone = plateforme::ZoneCodeExecutable();
  // The real code range with empty tables: addresses of this program are recognised as its own but
  // cannot be named.
  Symboles({Zone.Debut, Zone.Fin, {}, {}});
  const std::string Texte = PileExterieure()->Texte();
  // Calls in this program say they have no debug information; those in libraries are bare addresses.
  const std::regex Ligne("^( [1-9]|[1-9][0-9]+) : @[0-9A-F]{8,}( \\(pas d'info de debug\\))?$");
  // Starts at 2 to pass over the line break that opens the text; each turn then takes one line up
  // to its own break.
  size_t Debut = 2, SansInfo = 0;
  for (size_t Fin; (Fin = Texte.find("\r\n", Debut)) != std::string::npos; Debut = Fin + 2) {
    const std::string L = Texte.substr(Debut, Fin - Debut);
    EXPECT_TRUE(std::regex_match(L, Ligne)) << L;
    SansInfo += L.find("pas d'info") != std::string::npos;
  }
  // The two helpers and this test are in the program itself, which makes at least three such
  // lines.
  EXPECT_GE(SansInfo, 3u) << Texte;
}

TEST(DebugLignes, RechercheDansLaTableDesLignes) {
  const TInfosDebugUnite Unite{"U.cpp", {{16, 100}, {32, 200}, {48, 300}}};
  struct Cas {
    uint32_t Decalage;
    const char* Ligne;
  };
  // An offset takes the line of the last entry at or below it, and one before the first entry
  // gives nothing. The final entry of a longer table only closes the range: 48 and 60 still give
  // 200, not 300. A table with a single entry does give its own line, as the check with 99 shows.
  for (const Cas& c : {Cas{0, ""}, Cas{15, ""}, Cas{16, "100"}, Cas{20, "100"}, Cas{31, "100"}, Cas{32, "200"},
                       Cas{47, "200"}, Cas{48, "200"}, Cas{60, "200"}})
    EXPECT_EQ(Unite.TexteLigne(c.Decalage), c.Ligne) << c.Decalage;
  EXPECT_EQ((TInfosDebugUnite{"U.cpp", {{16, 7}}}).TexteLigne(99), "7");
  EXPECT_EQ((TInfosDebugUnite{"U.cpp", {}}).TexteLigne(99), "");
}

TEST_F(Debug, RienNEstCaptureQuandLaFichePrincipaleEstDetruite) {
  DefinirTestFichePrincipaleDetruite([] { return true; });
  const TPileDAppel Pile(0);
  EXPECT_EQ(Pile.Nombre(), 0);
  // Even an empty chain keeps the opening line break.
  EXPECT_EQ(Pile.Texte(), "\r\n");
  DefinirTestFichePrincipaleDetruite([] { return false; });
  // Captures again once the test answers false, which shows that the predicate is consulted at
  // each capture.
  EXPECT_GT(TPileDAppel(0).Nombre(), 0);
}

// ---- The exception hook --------------------------------------------------------------------------

struct TJournal {
  std::vector<std::string> Lignes;
  // Returns a handler that holds a pointer to this journal, so the journal must still exist
  // whenever the handler is called. Qui tells in the entries which handler ran.
  TErreurDExecution::TypeRoutine Noter(std::string Qui) {
    return [this, Qui](TObjetInterfacable* Emetteur, const std::exception& E) {
      Lignes.push_back(Qui + (Emetteur ? " objet " : " ") + E.what());
    };
  }
};

TEST_F(Debug, ErreurDExecutionDetourneLEvenementPuisLeRend) {
  TJournal Journal;
  DefinirEvenementExceptionApplication(Journal.Noter("precedent"));
  TObjetInterfacable Objet;
  const std::runtime_error Erreur("panne");
  {
    // The inner block ends the hook's life while it is active, so the signal after it shows what
    // the destructor restored.
    TErreurDExecution Crochet(Journal.Noter("routine"));
    Crochet.GererException(&Objet, Erreur);  // inactive: the saved event (none yet)
    Crochet.DefinirActive(true);
    // Reports true although nothing is written: the active hook takes the abort exception and
    // keeps it from the routine.
    EXPECT_TRUE(SignalerExceptionApplication(&Objet, EAbort()));  // silent
    EXPECT_TRUE(SignalerExceptionApplication(&Objet, Erreur));
    Crochet.DefinirActive(false);
    EXPECT_TRUE(SignalerExceptionApplication(nullptr, Erreur));  // the former event is back
    Crochet.GererException(nullptr, EAbort());                   // inactive: handed on, EAbort too
    Crochet.DefinirActive(true);
  }  // freed while active: gives the event back
  EXPECT_TRUE(SignalerExceptionApplication(nullptr, Erreur));
  // In order: the signal while active, the one after deactivation, the abort exception given
  // directly to the inactive hook, and the one after the hook was destroyed. The first direct call
  // left no entry.
  EXPECT_EQ(Journal.Lignes, (std::vector<std::string>{"routine objet panne", "precedent panne",
                                                      "precedent Operation aborted", "precedent panne"}));
}

TEST_F(Debug, ErreurDExecutionSansRoutineRendLaMain) {
  TJournal Journal;
  DefinirEvenementExceptionApplication(Journal.Noter("precedent"));
  // Active but with no routine to call, so the exception goes on to the former event and is not
  // lost.
  TErreurDExecution Crochet(nullptr);
  Crochet.DefinirActive(true);
  SignalerExceptionApplication(nullptr, std::runtime_error("x"));
  EXPECT_EQ(Journal.Lignes, std::vector<std::string>{"precedent x"});
}

TEST_F(Debug, SingletonActiveEtLibereParLArretDeLUnite) {
  TJournal Journal;
  DefinirEvenementExceptionApplication(Journal.Noter("precedent"));
  ActiverErreurDExecution(Journal.Noter("un"));
  // The second activation replaces the routine and keeps the event saved by the first, so "x" is
  // written once, by "deux", and "y" goes to "precedent".
  ActiverErreurDExecution(Journal.Noter("deux"));
  ASSERT_NE(ErreurDExecution(), nullptr);
  EXPECT_TRUE(ErreurDExecution()->Active());
  SignalerExceptionApplication(nullptr, std::runtime_error("x"));
  FinaliserUniteDebug();
  EXPECT_EQ(ErreurDExecution(), nullptr);
  SignalerExceptionApplication(nullptr, std::runtime_error("y"));
  // Initialises the unit again after the explicit shutdown above, for whatever test runs next.
  InitialiserUniteDebug();
  EXPECT_EQ(Journal.Lignes, (std::vector<std::string>{"deux x", "precedent y"}));
}

TEST(EvenementException, SansEvenementRienNEstSignale) {
  // This test does not use the fixture, so it saves the event and puts it back itself.
  const TypeEvenementException Avant = DefinirEvenementExceptionApplication(nullptr);
  EXPECT_FALSE(SignalerExceptionApplication(nullptr, std::runtime_error("x")));
  DefinirEvenementExceptionApplication(Avant);
}

}  // namespace

/*
 * Answers questions on week sets and turns them into French period texts, month masks and digit
 * strings. PremiereSuite is the common step: ElargirDomaine and TexteDomaine take the first run of
 * weeks, handle it, remove it and start again until nothing is left. For a text, TextePeriode
 * strips the format word, LireLettres counts the date letters that remain, and TexteDate rebuilds
 * a date model from those counts. The routines keep no state between calls; they share just the
 * three linking words, which InitialiserUniteDomaine registers.
 */
#include "runtime/Domaine.h"

#include <algorithm>

#include "runtime/Unites.h"

TypeChaineRessource RS_DomaineDu{"Domaine_RS_DomaineDu", "du"};
TypeChaineRessource RS_DomaineLe{"Domaine_RS_DomaineLe", "le"};
TypeChaineRessource RS_DomaineAu{"Domaine_RS_DomaineAu", "au"};

namespace {

using Domaine = TypeDomaineHebdomadaire;
constexpr int SemaineMin = Domaine::SemaineMin;
constexpr int SemaineMax = Domaine::SemaineMax;

// Drops leading and trailing blanks and control characters.
std::string Rogner(std::string_view Texte) {
  // The unsigned cast keeps bytes from 0x80 up, such as accented letters at either end. A text of
  // blanks alone comes back empty, because the second loop stops at Debut.
  size_t Debut = 0, Fin = Texte.size();
  while (Debut < Fin && static_cast<unsigned char>(Texte[Debut]) <= ' ') ++Debut;
  while (Fin > Debut && static_cast<unsigned char>(Texte[Fin - 1]) <= ' ') --Fin;
  return std::string(Texte.substr(Debut, Fin - Debut));
}

// ASCII letters only: format words and date letters are ASCII.
std::string Minuscules(std::string_view Texte) {
  std::string Resultat(Texte);
  for (char& c : Resultat)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Resultat;
}

bool Contient(const std::string& Texte, std::string_view Mot) {
  return Texte.find(Mot) != std::string::npos;
}

// Drops the run of Lettre at the start of Format and the blanks after it; answers its length.
int Prendre(std::string& Format, char Lettre) {
  size_t n = 0;
  while (n < Format.size() && Format[n] == Lettre) ++n;
  Format = Rogner(std::string_view(Format).substr(n));
  return static_cast<int>(n);
}

// The letters a period format asks for: J day names, D days, M months, Y years; AnneesSiChangement:
// years only when the period crosses a year ("fyy").
struct TypeLettresDate {
  int J = 0, D = 0, M = 0, Y = 0;
  bool AnneesSiChangement = false;
};

// Letters are read in the fixed order j, d, m, y, each run from the start of what remains. "dd
// mmmm yyyy" gives D 2, M 4, Y 4, but in "mmmm dd" the days come too late and D stays 0. "fyy"
// leaves Y at 0 for TextePeriode to settle.
TypeLettresDate LireLettres(std::string Format) {
  TypeLettresDate L;
  Format = Rogner(Format);
  if (Contient(Format, "j")) L.J = Prendre(Format, 'j');
  L.D = Prendre(Format, 'd');
  L.M = Prendre(Format, 'm');
  L.AnneesSiChangement = Format.starts_with("fyy");
  if (!L.AnneesSiChangement && Contient(Format, "y")) L.Y = Prendre(Format, 'y');
  return L;
}

// One date of a period: the day name, day, month and year parts the counts ask for, the parts
// separated by "/" when the month is numeric, else by spaces.
std::string TexteDate(const TypeLettresDate& L, TypeDateHeure Date, const TypeReglagesDates& R) {
  const char Separateur = L.M == 2 ? '/' : ' ';
  // Day names use the letter d in the model, so J 4 becomes "dddd". With D 2, M 2 and Y 0 the
  // model is " dd/mm/", then "dd/mm" once the blank and the final slash are gone.
  std::string Modele(static_cast<size_t>(L.J), 'd');
  Modele += ' ';
  Modele.append(static_cast<size_t>(L.D), 'd');
  Modele += Separateur;
  Modele.append(static_cast<size_t>(L.M), 'm');
  Modele += Separateur;
  Modele.append(static_cast<size_t>(L.Y), 'y');
  Modele = Rogner(Modele);
  if (!Modele.empty() && Modele.back() == '/') Modele.pop_back();
  return Rogner(FormaterDateHeure(Modele, Date, R));
}

}  // namespace

int TMethodesDomaine::PremiereSemaine(const Domaine& D) {
  for (int w = SemaineMin; w <= SemaineMax; ++w)
    if (D.Contient(w)) return w;
  return 0;
}

int TMethodesDomaine::DerniereSemaine(const Domaine& D) {
  for (int w = SemaineMax; w >= SemaineMin; --w)
    if (D.Contient(w)) return w;
  return 0;
}

// Counts through Contient over weeks 1 to 52 rather than over whole bytes: a stray bit would break
// the comparison with the run length in PremiereSuite.
int TMethodesDomaine::NombreSemaines(const Domaine& D) {
  int n = 0;
  for (int w = SemaineMin; w <= SemaineMax; ++w) n += D.Contient(w) ? 1 : 0;
  return n;
}

// The set holding the later week sorts first: for {1,5} against {1,7}, week 7 is only in B and the
// result is 1.
int TMethodesDomaine::ComparerDomaines(const Domaine& A, const Domaine& B) {
  for (int w = SemaineMax; w >= 0; --w) {
    const int Ecart = static_cast<int>(B.Contient(w)) - static_cast<int>(A.Contient(w));
    if (Ecart != 0) return Ecart;
  }
  return 0;
}

Domaine TMethodesDomaine::PremieresSemaines(const Domaine& D, int N) {
  Domaine Resultat;
  for (int w = SemaineMin; w <= SemaineMax && N > 0; ++w)
    if (D.Contient(w)) {
      Resultat.Inclure(w);
      --N;
    }
  return Resultat;
}

void TMethodesDomaine::PremiereSuite(const Domaine& D, int& Premiere, bool& Seule, int& Derniere) {
  Premiere = PremiereSemaine(D);
  Derniere = Premiere;
  if (Premiere == 0) {
    Seule = true;
    return;
  }
  while (Derniere < SemaineMax && D.Contient(Derniere + 1)) ++Derniere;
  // The run is alone when it accounts for every week: {3,4,5,9} has 4 weeks but its first run 3 to
  // 5 only 3, so Seule is false.
  Seule = NombreSemaines(D) == Derniere - Premiere + 1;
}

void TMethodesDomaine::RetirerSemaines(int A, int B, Domaine& D) {
  for (int w = std::max(A, 0); w <= std::min(B, Domaine::BitMax); ++w) D.Exclure(w);
}

// Each run is widened in turn and everything covered so far leaves Reste. With Avant 0 and Apres
// 2, {5,6,8} gives 5 to 8: week 8 is already covered, so it is not widened to 10.
bool TMethodesDomaine::ElargirDomaine(int Avant, int Apres, Domaine& Resultat, const Domaine& Source) {
  Avant = std::max(Avant, 0);
  Apres = std::max(Apres, 0);
  Domaine Reste = Source;
  Domaine Elargi;
  bool Seule = false;
  // Every pass removes at least the run it widened, so the loop ends within 26 passes.
  while (!Reste.EstVide() && !Seule) {
    int Premiere = 0, Derniere = 0;
    PremiereSuite(Reste, Premiere, Seule, Derniere);
    // Avant equal to Premiere would give 0, which is no week, hence the strict comparison.
    Premiere = Avant < Premiere ? Premiere - Avant : SemaineMin;
    Derniere = std::min(Derniere + Apres, SemaineMax);
    Elargi = Elargi | Domaine::Semaines(Premiere, Derniere);
    Reste = Reste - Elargi;
  }
  Resultat = Elargi;
  // Resultat and Source must be distinct objects, since the comparison follows the write. It
  // covers all 56 bits, so a Source with stray bits never equals the result.
  return Resultat == Source;
}

// Weeks 1, 2, 3 and 7 give "[1..3,7]"; a Maximum of 0 or less gives "[]". The size test in Present
// precedes the indexing, so a short Ensemble is not read past its end.
std::string TMethodesDomaine::DomaineEnTexte(std::span<const uint8_t> Ensemble, int Maximum) {
  const auto Present = [&](int n) {
    return static_cast<size_t>(n / 8) < Ensemble.size() && (Ensemble[n / 8] >> (n % 8) & 1) != 0;
  };
  const int Max = std::min(Maximum, 255);
  std::string Texte = "[";
  for (int n = 1; n <= Max; ++n) {
    if (!Present(n)) continue;
    int Fin = n;
    while (Fin < Max && Present(Fin + 1)) ++Fin;
    if (Texte.size() > 1) Texte += ',';
    Texte += std::to_string(n);
    if (Fin > n) Texte += ".." + std::to_string(Fin);
    // The loop's increment then skips Fin + 1, already known to be absent or above Max.
    n = Fin;
  }
  return Texte + "]";
}

// Only the first and last weeks count here, so gaps between them do not show; TexteDomaine passes
// one run at a time for that reason.
std::string TMethodesDomaine::TextePeriode(const Domaine& D, int PremierJour, TypeDateHeure W1,
                                           int DernierJour, std::string_view Format,
                                           const TypeReglagesDates& Reglages) {
  if (D.EstVide()) return "?";
  const bool UnJour = NombreSemaines(D) == 1 && PremierJour == DernierJour;

  std::string F = Rogner(Minuscules(Format));
  std::string Prefixe, Milieu;
  bool Tiret = false;
  // The word is removed by its length from the front, so it must open the format. "au" is tested
  // first because "duau" holds both words.
  if (Contient(F, "au")) {
    if (!UnJour) Milieu = ChargerChaineRessource(RS_DomaineAu);
    if (Contient(F, "du")) {
      Prefixe = ChargerChaineRessource(UnJour ? RS_DomaineLe : RS_DomaineDu);
      F.erase(0, 4);
    } else {
      F.erase(0, 2);
    }
  } else if (Contient(F, "tiret")) {
    Tiret = true;
    if (!UnJour) Milieu = "-";
    F.erase(0, 5);
  }
  if (!Prefixe.empty()) Prefixe += ' ';
  if (!Milieu.empty()) Milieu = ' ' + Milieu + ' ';

  TypeLettresDate L = LireLettres(F);
  // With W1 on 18 September, weeks 1 to 3 and days 0 to 4, the offsets are 0 and 14 + 4 = 18 days:
  // 18 September and 6 October.
  const TypeDateHeure Debut = JourDeDate(W1 + 7.0 * (PremiereSemaine(D) - 1) + PremierJour);
  const TypeDateHeure Fin = JourDeDate(W1 + 7.0 * (DerniereSemaine(D) - 1) + DernierJour);

  std::string Texte1, Texte2;
  if (UnJour) {
    Texte1 = TexteDate(L, Debut, Reglages);
  } else {
    int AnDebut, MoisDebut, JourDebut, AnFin, MoisFin, JourFin;
    DecoderDate(Debut, AnDebut, MoisDebut, JourDebut);
    DecoderDate(Fin, AnFin, MoisFin, JourFin);
    if (L.AnneesSiChangement && L.Y == 0 && AnDebut != AnFin) L.Y = 2;
    // The end date is written first, while L still holds all its counts; the start date may then
    // lose some.
    Texte2 = TexteDate(L, Fin, Reglages);
    // The start date leaves out what the end date already says (its year, or its month and year),
    // unless the two are joined by a dash and read as two separate dates.
    if (!Tiret) {
      // The year must go before the month, because clearing L.M first would make this test fail.
      // "duau dd mmmm yyyy" within one October gives "du 04 au 15 octobre 2023"; numeric months (M
      // 2) keep both dates whole.
      if (L.Y > 0 && L.M > 2 && AnDebut == AnFin) L.Y = 0;
      if (L.M > 2 && AnDebut == AnFin && MoisDebut == MoisFin) L.M = 0;
    }
    Texte1 = TexteDate(L, Debut, Reglages);
  }
  return Rogner(Prefixe + Texte1 + Milieu + Texte2);
}

std::string TMethodesDomaine::TexteDomaine(const Domaine& D, int PremierJour, TypeDateHeure W1,
                                           int DernierJour, std::string_view Format,
                                           const TypeReglagesDates& Reglages) {
  Domaine Reste = D;
  std::string Texte;
  while (!Reste.EstVide()) {
    int Premiere = 0, Derniere = 0;
    bool Seule = false;
    PremiereSuite(Reste, Premiere, Seule, Derniere);
    const Domaine Suite = Domaine::Semaines(Premiere, Derniere);
    // Each run brings its own words: weeks 1 to 3 and 10 from 18 September, days 0 to 4, with
    // "duau dd mmmm" give "du 18 septembre au 06 octobre du 20 au 24 novembre".
    Texte = Rogner(Texte + ' ' + TextePeriode(Suite, PremierJour, W1, DernierJour, Format, Reglages));
    Reste = Reste - Suite;
  }
  return Texte;
}

uint16_t TMethodesDomaine::MoisDuDomaine(const Domaine& D, TypeDateHeure W1) {
  int An0, Mois0, Jour;
  DecoderDate(W1, An0, Mois0, Jour);
  uint16_t Mois = 0;
  for (int w = SemaineMin; w <= SemaineMax; ++w) {
    if (!D.Contient(w)) continue;
    int An, M;
    DecoderDate(W1 + 7.0 * (w - 1), An, M, Jour);
    // Only the first day of each week counts. From W1 on 18 September, week 17 starts on 8
    // January: 12 + 1 - 9 + 1 = 5, the fifth month. Week 52 starts in the next September and gives
    // 13, apart from bit 1.
    int k = (An - An0) * 12 + M - Mois0 + 1;
    if (w == SemaineMax && k == 1) k = 13;
    if (k >= 0 && k <= 15) Mois |= static_cast<uint16_t>(1u << k);
  }
  return Mois;
}

std::string TMethodesDomaine::DomaineEnChaineBinaire(const Domaine& D) {
  std::string Texte(SemaineMax, '0');
  for (int w = SemaineMin; w <= SemaineMax; ++w)
    if (D.Contient(w)) Texte[w - 1] = '1';
  return Texte;
}

void InitialiserUniteDomaine() {
  TracerModule("Initialisation du module Domaine.");
  // A word added to this unit must be listed here too in order to be registered.
  static TypeChaineRessource* const Chaines[] = {&RS_DomaineDu, &RS_DomaineLe, &RS_DomaineAu};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteDomaine() { TracerModule("Finalisation du module Domaine."); }

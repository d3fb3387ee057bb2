/*
 * Edits and queries the holiday intervals through one shared working record: a search key is
 * written into a field of that record, an index is searched, and the row found is read, changed or
 * deleted through the same record. Requests enter by ExecuterCommandeJoursFeries, which reads
 * their dates and calls the single-day, range or bulk operation. Range operations repeat the
 * single-day one, and an added day that changes the table ends in a merge of touching intervals.
 * The date queries save the current row before they overwrite the record and restore it
 * afterwards. The conversions carry rows between the record and their disk form once
 * InscrireJoursFeries has registered them.
 */
#include "model/tables/JoursFeries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/tables/JoursOuvres.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Calendrier.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// `constinit` has it initialised at compile time, so no other unit's start-up code can meet it
// before it is built.
constinit TTableUnite<TypeJourFerie> TableJoursFeries(CT_JRF);

namespace {

uint8_t GTamponJoursFeries[TailleLigneJourFerie];

// Bases older than 2.0.14: one day a row; the intervals after.
constexpr TypeBorneVersion BornesJoursFeries[] = {{2, 0, 14}};

// A reference, not a copy: moving to another row or preparing a search key overwrites what it
// shows. Callers that need the old values afterwards copy them first.
TypeJourFerie& JourFerieCourant() { return TableJoursFeries.Ligne(); }
void* MagasinJoursFeries() { return TableJoursFeries.Magasin(); }

// A row read from a file is kept only as an interval of calendar dates.
bool IntervalleValide(double Debut, double Fin) {
  return EstDateCalendrier(Debut) && EstDateCalendrier(Fin) && Debut <= Fin;
}

// Fills the working record only once the dates are accepted; on False it is left as it was.
bool Lire(double Debut, double Fin, uint32_t Ident) {
  if (!IntervalleValide(Debut, Fin)) return false;
  JourFerieCourant() = TypeJourFerie{static_cast<int32_t>(Ident), 0, Debut, Fin};
  return true;
}

// One stored day becomes an interval that begins and ends on it. Neighbouring days stay separate
// rows here; FusionnerJoursFeries joins them.
bool ConvertirLectureAncienneJoursFeries(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const double Jour = LireDoubleLE(Tampon);
  return Lire(Jour, Jour, Ident);
}

bool ConvertirLectureJoursFeries(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  return Lire(LireDoubleLE(Tampon), LireDoubleLE(Tampon + 8), Ident);
}

// A deletion leaves Tampon untouched. Otherwise the slot is also copied into the record: a row
// starts in Inserer with Ident 0, and Changer and SupprimerLigneJourFerie later name the row by
// its Ident.
bool ConvertirEcritureJoursFeries(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  EcrireDoubleLE(Tampon, JourFerieCourant().Debut);
  EcrireDoubleLE(Tampon + 8, JourFerieCourant().Fin);
  JourFerieCourant().Ident = static_cast<int32_t>(Ident);
  return true;
}

// Positions the table on the first interval whose `Fin` is not below X; False when none.
bool AllerAuPremierFinissantApres(double X) {
  // The key goes into the working record itself, so the current row's Fin is lost even when
  // nothing is found. A position past the last row means that every interval ends before X.
  JourFerieCourant().Fin = X;
  const uint32_t Position = XiChercher(MagasinJoursFeries(), IndexFinJourFerie);
  return Position >= 1 && Position <= static_cast<uint32_t>(TableJoursFeries.NombreLignes());
}

// The current row takes [Debut, Fin], written through.
bool Changer(double Debut, double Fin) {
  // Must run with the row to change current, since its Ident names the slot to write. The bounds
  // come by value, so a caller may pass the record's own Debut or Fin.
  JourFerieCourant().Debut = Debut;
  JourFerieCourant().Fin = Fin;
  return TableJoursFeries.Modifier(static_cast<uint32_t>(JourFerieCourant().Ident));
}

bool Inserer(double Debut, double Fin) {
  JourFerieCourant() = TypeJourFerie{0, 0, Debut, Fin};
  return TableJoursFeries.Inserer();
}

bool SupprimerLigneJourFerie() {
  return TableJoursFeries.Supprimer(static_cast<uint32_t>(JourFerieCourant().Ident));
}

// Callback of the full walk: the constant False lets the walk go on, whatever the deletion
// answered.
bool SupprimerSansArreterJoursFeries(void*) {
  SupprimerLigneJourFerie();
  return false;
}

// A request's range of whole days (the reader refuses what is not a date), accepted when it spans at
// most NombreMaximalJoursParRequete days (an empty range, Premier after Dernier, included).
bool LirePlage(TLecteurRequete& Lecteur, double& Premier, double& Dernier) {
  // The first date in the data is Premier, the second Dernier. The strict comparison counts both
  // ends: days 1 to 366 differ by 365 and pass, days 1 to 367 differ by 366 and are refused.
  Premier = Lecteur.DateHeure();
  Dernier = Lecteur.DateHeure();
  return std::trunc(Dernier) - std::trunc(Premier) < NombreMaximalJoursParRequete;
}

// Runs Operation on every whole day of Premier .. Dernier under Code.
template <class F>
void PourChaqueJour(CodeCommandeModification Code, double Premier, double Dernier, F&& Operation) {
  // Code stays pushed around the whole range while each Operation pushes its own above it. Times
  // of day are dropped at both ends: 10.75 to 12.25 runs days 10, 11 and 12. The answers of
  // Operation are ignored, so a day that changes nothing does not stop the rest.
  EmpilerCommande(Code);
  for (double Jour = std::trunc(Premier); Jour <= std::trunc(Dernier); ++Jour) Operation(Jour);
  DepilerCommande();
}

// The weeks 1 to 52 of a domain: the first one (0 when none) and how many.
std::pair<int32_t, int32_t> SemainesDuDomaine(const TypeDomaineHebdomadaire& Domaine) {
  // Weeks 3, 5 and 6 give {3, 3}: the count is of the weeks contained, not of the span from first
  // to last.
  int32_t Premiere = 0, Nombre = 0;
  for (int32_t n = TypeDomaineHebdomadaire::SemaineMin; n <= TypeDomaineHebdomadaire::SemaineMax; ++n) {
    if (!Domaine.Contient(n)) continue;
    if (Premiere == 0) Premiere = n;
    ++Nombre;
  }
  return {Premiere, Nombre};
}

}  // namespace

void LibererTableJoursFeries() { TableJoursFeries.Liberer(); }

void CreerTableJoursFeries() {
  if (!TableJoursFeries.Creer(3)) return;
  TableJoursFeries.DefinirIndex(IndexIdentJourFerie, false, offsetof(TypeJourFerie, Ident), 4, ComparerEntier);
  TableJoursFeries.DefinirIndex(IndexDebutJourFerie, true, offsetof(TypeJourFerie, Debut), 8, ComparerReels);
  // Not unique, unlike Debut: a merge stretches an interval to its neighbour's Fin before deleting
  // that neighbour, so two rows share one Fin for a moment.
  TableJoursFeries.DefinirIndex(IndexFinJourFerie, false, offsetof(TypeJourFerie, Fin), 8, ComparerReels);
}

void EmpilerJourFerieCourant() { TableJoursFeries.Empiler(); }
void DepilerJourFerieCourant() { TableJoursFeries.Depiler(); }

bool TrouverJourFerie(uint32_t Ident) {
  return TableJoursFeries.TrouverIdent(IndexIdentJourFerie, offsetof(TypeJourFerie, Ident), Ident);
}

void CreerJoursFeriesParDefaut() {
  EmpilerCommande(CM_CREER_JOURS_FERIES_PAR_DEFAUT);
  DepilerCommande();
}

// Works from the first interval ending on or after X, the only one that can already hold X. X must
// be a whole day, as the tests for adjacent days compare exactly.
bool AjouterJourFerie(double X) {
  if (!TableJoursFeries.Existe()) return false;
  EmpilerCommande(CM_AJOUTER_UN_JOUR_FERIE);
  bool Change = false;
  if (AllerAuPremierFinissantApres(X)) {
    // With [20, 22] found: 18 gets a row of its own, 19 stretches it to [19, 22], and 21 matches
    // neither test because it is already inside, so the answer is False.
    if (X + 1 < JourFerieCourant().Debut)
      Change = Inserer(X, X);
    else if (X + 1 == JourFerieCourant().Debut)
      Change = Changer(X, JourFerieCourant().Fin);
  } else if (!XiAllerAuDernier(MagasinJoursFeries(), IndexFinJourFerie) || X - 1 > JourFerieCourant().Fin) {
    // Every interval ends before X, or there is none. After a last interval [10, 12], day 14
    // leaves a gap and gets its own row.
    Change = Inserer(X, X);
  } else if (X - 1 == JourFerieCourant().Fin) {
    // Day 13 after a last interval [10, 12] makes it [10, 13].
    Change = Changer(JourFerieCourant().Debut, X);
  }
  // The steps above look at one neighbour only, so the day may now touch the interval before it.
  // With [10, 12] and [14, 16], adding 13 first gives [13, 16], which the merge joins into [10,
  // 16].
  if (Change) FusionnerJoursFeries();
  DepilerCommande();
  return Change;
}

void FusionnerJoursFeries() {
  if (TableJoursFeries.NombreLignes() < 2) return;
  // The intervals do not overlap: by `Fin` they come in the order of their days. An interval that
  // has taken its next one's days is looked at again with its new next one.
  for (uint32_t p = 1; p < static_cast<uint32_t>(TableJoursFeries.NombreLignes());) {
    // The next interval is read first and copied, with its record number, because going back to
    // position p overwrites the working record.
    XiPositionner(MagasinJoursFeries(), IndexFinJourFerie, p + 1);
    const TypeJourFerie Suivant = JourFerieCourant();
    const uint32_t NumeroSuivant = TableJoursFeries.NumeroCourant();
    XiPositionner(MagasinJoursFeries(), IndexFinJourFerie, p);
    // The earlier interval grows before the later one is deleted, so no day is missing in between.
    // Both then have the same Fin, so the later one is reached by record number rather than by
    // position. Days 5, 6 and 7 become [5, 6] and 7, then [5, 7], with p still 1. Any step that
    // fails moves p on, which keeps the loop finite.
    if (Suivant.Debut != JourFerieCourant().Fin + 1 || !Changer(JourFerieCourant().Debut, Suivant.Fin) ||
        !XiAllerA(MagasinJoursFeries(), NumeroSuivant) || !SupprimerLigneJourFerie())
      ++p;
  }
}

bool RetirerJourFerie(double X) {
  if (!TableJoursFeries.Existe()) return false;
  EmpilerCommande(CM_SUPPRIMER_UN_JOUR_FERIE);
  bool Change = false;
  // If the first interval ending on or after X begins after X, then X falls in a gap and nothing
  // changes.
  if (AllerAuPremierFinissantApres(X) && X >= JourFerieCourant().Debut) {
    // Copied because Changer overwrites the record, and a split still needs the old Fin: removing
    // 12 from [10, 14] shortens the row to [10, 11], then inserts [13, 14].
    const double Debut = JourFerieCourant().Debut, Fin = JourFerieCourant().Fin;
    if (X == Debut && X == Fin)
      Change = SupprimerLigneJourFerie();
    else if (X == Debut)
      Change = Changer(X + 1, Fin);
    else if (X == Fin)
      Change = Changer(Debut, X - 1);
    else
      Change = Changer(Debut, X - 1) && Inserer(X + 1, Fin);
  }
  DepilerCommande();
  return Change;
}

void AjouterJoursFeries(double Premier, double Dernier) {
  PourChaqueJour(CM_AJOUTER_JOURS_FERIES, Premier, Dernier, AjouterJourFerie);
}

void RetirerJoursFeries(double Premier, double Dernier) {
  PourChaqueJour(CM_SUPPRIMER_JOURS_FERIES, Premier, Dernier, RetirerJourFerie);
}

bool SupprimerJourFerieDIdent(uint32_t Ident) {
  return TableJoursFeries.AppliquerDIdent(TrouverJourFerie, Ident, [] {
    EmpilerCommande(CM_SUPPRIMER_JOUR_FERIE);
    const bool Succes = SupprimerLigneJourFerie();
    DepilerCommande();
    return Succes;
  });
}

void LimiterJoursFeries(double F, double L) {
  if (!TableJoursFeries.Existe()) return;
  // Whole days, as every interval holds: a first date with a time of day must not clip an interval
  // to part of a day.
  F = std::trunc(F);
  L = std::trunc(L);
  EmpilerCommande(CM_SUPPRIMER_JOURS_FERIES_HORS_DATES);
  // In the order of `Debut`; a changed interval is looked at again, a deleted one's place holds the
  // next. What lies before the position is inside F .. L and no change after it can move it.
  for (uint32_t p = 1; XiPositionner(MagasinJoursFeries(), IndexDebutJourFerie, p);) {
    // Intervals wholly outside go first, so a clip never leaves Debut after Fin. One that
    // overhangs both ends takes two passes: with F = 10 and L = 20, [5, 30] becomes [10, 30], then
    // [10, 20]. With F after L, every interval ends up deleted, a straddling one after its clip to
    // F.
    const double Debut = JourFerieCourant().Debut, Fin = JourFerieCourant().Fin;
    bool Change = false;
    if (Fin < F || Debut > L)
      Change = SupprimerLigneJourFerie();
    else if (Debut < F)
      Change = Changer(F, Fin);
    else if (Fin > L)
      Change = Changer(Debut, L);
    // A change that fails counts as none, so the loop passes over that row instead of retrying it
    // for ever.
    if (!Change) ++p;
  }
  DepilerCommande();
}

void SupprimerTousJoursFeries() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_JOURS_FERIES);
  TableJoursFeries.Parcourir(SupprimerSansArreterJoursFeries, nullptr);
  DepilerCommande();
}

bool EstJourFerie(TypeDateHeure Date) {
  // NaN compares false with everything and has no place in an index order, so it is turned away
  // before the search.
  if (TableJoursFeries.NombreLignes() == 0 || std::isnan(Date)) return false;
  EmpilerJourFerieCourant();
  JourFerieCourant().Debut = Date;
  const uint32_t Position = XiChercher(MagasinJoursFeries(), IndexDebutJourFerie);
  // An exact hit means Date is the first day of an interval. Otherwise only the interval just
  // before the search position can contain it, and its Fin decides.
  bool Ferie = XiResultat == XiCleEgale;
  // Else the interval with the greatest `Debut` below Date.
  if (!Ferie && Position > 1 && XiPositionner(MagasinJoursFeries(), IndexDebutJourFerie, Position - 1))
    Ferie = Date <= JourFerieCourant().Fin;
  DepilerJourFerieCourant();
  return Ferie;
}

void DomaineJoursFeries(int32_t Jour, const TypeDomaineHebdomadaire& Semaines, TypeDomaineHebdomadaire& Domaine,
                        TypeDateHeure DateDebut) {
  // Emptied before Semaines is read: the two must not be the same object.
  Domaine = TypeDomaineHebdomadaire{};
  for (int32_t n = TypeDomaineHebdomadaire::SemaineMin; n <= TypeDomaineHebdomadaire::SemaineMax; ++n)
    if (Semaines.Contient(n) && EstJourFerie(TJourKY::DateJourSemaine(Jour, n, DateDebut))) Domaine.Inclure(n);
}

int32_t CompterJoursFeriesDuJour(int32_t Jour, const TypeDomaineHebdomadaire& Semaines, uint8_t JoursActifs,
                                 TypeDateHeure DateDebut) {
  // The range test comes first because Jour is used as a shift count. With JoursActifs 0x3E, Jour
  // 3 gives 7, whose low bit is 1: active.
  if (Jour < 1 || Jour > 7 || (JoursActifs >> Jour & 1) == 0) return 0;
  const TypeDateHeure D = TJourKY::DateDuJour(Jour, DateDebut);
  int32_t Nombre = 0;
  for (int32_t n = TypeDomaineHebdomadaire::SemaineMin; n <= TypeDomaineHebdomadaire::SemaineMax; ++n)
    Nombre += Semaines.Contient(n) && EstJourFerie(D + 7.0 * (n - 1));
  return Nombre;
}

int32_t CompterJoursFeriesOuvres(const TypeDomaineHebdomadaire& Domaine, TypeDateHeure DateDebut,
                                 TypeDateHeure DateFin) {
  const auto [Premiere, Semaines] = SemainesDuDomaine(Domaine);
  // These exits come before the current row is pushed, so they need no matching pop.
  if (Semaines == 0 || TableJoursFeries.NombreLignes() == 0 || !ParametresBase || !EstDateCalendrier(DateDebut) ||
      !EstDateCalendrier(DateFin))
    return 0;
  const double Origine = std::trunc(DateDebut);
  const double Limite = std::trunc(DateFin);
  // Only the days of Domaine's weeks can count: from its first week to the end of week 52.
  const double PremierJour = Origine + 7.0 * (Premiere - 1);
  // For Origine 100 and a first week 3, the days kept run from 114 to 463, the last day of week
  // 52.
  const double DernierJour = Origine + 7.0 * TypeDomaineHebdomadaire::SemaineMax - 1;
  int32_t Nombre = 0;
  EmpilerJourFerieCourant();
  // From the first interval that reaches the first week, the one that straddles its start included.
  const uint32_t Lignes = static_cast<uint32_t>(TableJoursFeries.NombreLignes());
  // Set after the push, so the caller's row is safe from this search key.
  JourFerieCourant().Fin = PremierJour;
  for (uint32_t p = XiChercher(MagasinJoursFeries(), IndexFinJourFerie);
       p <= Lignes && XiPositionner(MagasinJoursFeries(), IndexFinJourFerie, p); ++p) {
    // Disjoint intervals ordered by Fin are also ordered by Debut, so none further on can begin by
    // Limite. The test is on the beginning only: an interval that begins in time is counted past
    // Limite, up to DernierJour.
    if (JourFerieCourant().Debut > Limite) break;
    const double Fin = std::min(JourFerieCourant().Fin, DernierJour);
    // An interval [110, 116] with a first week starting at 114 is counted from 114. Each day must
    // pass both tests: its week is in Domaine and its weekday is a working day.
    for (double d = std::max(JourFerieCourant().Debut, PremierJour); d <= Fin; ++d)
      Nombre += Domaine.Contient(TMethodesCalendrier::NumeroSemaine(false, d, DateDebut)) &&
                ParametresBase->EstJourOuvreDate(d);
  }
  DepilerJourFerieCourant();
  // Two weeks of five working days can never give more than 10.
  return std::min(Nombre, Semaines * ParametresBase->NombreJoursOuvres());
}

void InscrireJoursFeries() {
  // Bases below the bound 2.0.14 are read with the 8-byte row and its own conversion; writing has
  // the current layout only.
  static constexpr TTableUniteBase::TypeDispositionAncienne Anciennes[] = {
      {BornesJoursFeries[0], TailleLigneJourFerieAncienne, ConvertirLectureAncienneJoursFeries}};
  TableJoursFeries.Inscrire(".JRF", GTamponJoursFeries, TailleLigneJourFerie, ConvertirLectureJoursFeries,
                            ConvertirEcritureJoursFeries, nullptr, TrouverJourFerie, Anciennes);
}

// The single-day and identifier codes answer whether the table changed. The range and bulk codes
// answer True once their data is accepted, even when no row changed.
bool ExecuterCommandeJoursFeries(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  double Premier = 0, Dernier = 0;
  switch (Requete) {
    case CM_CREER_JOURS_FERIES_PAR_DEFAUT:
      CreerJoursFeriesParDefaut();
      return true;
    case CM_AJOUTER_UN_JOUR_FERIE:
      // The time of day is dropped here because AjouterJourFerie takes X as it comes and would
      // store a fraction.
      return AjouterJourFerie(std::trunc(Lecteur.DateHeure()));
    case CM_AJOUTER_JOURS_FERIES:
      if (!LirePlage(Lecteur, Premier, Dernier)) return false;
      AjouterJoursFeries(Premier, Dernier);
      return true;
    case CM_SUPPRIMER_JOUR_FERIE:
      return SupprimerJourFerieDIdent(Valeur);
    case CM_SUPPRIMER_UN_JOUR_FERIE:
      return RetirerJourFerie(std::trunc(Lecteur.DateHeure()));
    case CM_SUPPRIMER_JOURS_FERIES:
      if (!LirePlage(Lecteur, Premier, Dernier)) return false;
      RetirerJoursFeries(Premier, Dernier);
      return true;
    // No limit on the span, unlike the ranges above: the work goes by interval, not by day.
    case CM_SUPPRIMER_JOURS_FERIES_HORS_DATES: {
      Premier = Lecteur.DateHeure();
      Dernier = Lecteur.DateHeure();
      LimiterJoursFeries(Premier, Dernier);
      return true;
    }
    case CM_SUPPRIMER_TOUS_JOURS_FERIES:
      SupprimerTousJoursFeries();
      return true;
    default:
      return false;
  }
}

void InitialiserUniteJoursFeries() {
  TracerModule("Initialisation du module JoursFeries.");
  TableJoursFeries.Demarrer();
}

void FinaliserUniteJoursFeries() {
  TracerModule("Finalisation du module JoursFeries.");
  TableJoursFeries.Arreter();
}

#include "model/resources/Charges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "model/resources/CumulsFamilles.h"
#include "model/resources/GroupesSalles.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ToutesTables.h"
#include "runtime/DateHeure.h"
#include "runtime/MulDiv.h"
#include "runtime/Services.h"
#include "runtime/Unites.h"

namespace {

std::vector<uint32_t> GMotsPlaces;

// The drain of the resources to update, one step per turn of the application's loop.
class TServiceChargesRessources final : public TServiceVelto {
 public:
  // The set's label.
  TServiceChargesRessources() : TServiceVelto("mettre \xE0 jour", 1) {}

 protected:
  TErreur* ExecuterService() override {
    MettreAJourRessourcesEnAttente();
    return nullptr;
  }
};

std::unique_ptr<TServiceChargesRessources> GService;
TypeMettreAJourRessource GMiseAJourAvant = nullptr;

int32_t Borner(int64_t Valeur) {
  return static_cast<int32_t>(std::clamp<int64_t>(Valeur, INT32_MIN, INT32_MAX));
}

bool CompterJoursFeries() {
  return BlocOptionsPlacement.GarderJoursFeries == 0;
}

// The course is on a place of the grid.
bool EstPlaceDansGrille(const TypeCours& C) {
  return C.Place >= 0 && C.Place < PlaceNonPlacee && C.Place < NombrePlaces;
}

// Minutes of one occurrence of the course.
int64_t MinutesOccurrence(const TypeCours& C) {
  return NombrePasParHeure > 0 ? int64_t{C.Duree} * 60 / NombrePasParHeure : 0;
}

// The minutes of a course not placed over its weeks: its occurrences' total T and its weeks h.
struct TypeRepartition {
  int64_t Total = 0;
  int32_t Semaines = 0;
};
TypeRepartition Repartition(const TypeCours& C) {
  // Unsigned in the stored arithmetic: a negative count of weeks from a file is a large one.
  const uint64_t T = static_cast<uint64_t>(MinutesOccurrence(C)) * static_cast<uint32_t>(C.NombreSemaines);
  return {static_cast<int64_t>(std::min<uint64_t>(T, INT32_MAX)),
          TMethodesDomaine::NombreSemaines(C.Semaines)};
}

TypeDateHeure PremiereDate() {
  return ParametresBase ? ParametresBase->PremiereDate() : 0;
}

// The weekday of the course's place.
int32_t JourDuCours(const TypeCours& C) {
  return ParametresBase ? ParametresBase->JourDePlace(C.Place) : 1;
}

int32_t CompterSemaines(const TypeDomaineHebdomadaire& D) {
  return std::popcount(D.Bits());
}

// For each weekday (1 to 7), the weeks 1 to 52 whose day of that weekday, counted from the week of
// `PremiereDate`, is a public holiday: what `CompterJoursFeriesDuJour` and `DomaineJoursFeries` ask
// date by date, taken from the intervals once for a resource's computation.
struct TypeFeriesParJour {
  std::array<TypeDomaineHebdomadaire, 8> Semaines{};
  bool Aucun = true;
};
TypeFeriesParJour FeriesParJour() {
  TypeFeriesParJour F;
  if (!ParametresBase || !TableJoursFeries.Existe() || TableJoursFeries.NombreLignes() == 0) return F;
  const TypeDateHeure Premiere = ParametresBase->PremiereDate();
  TRetourPosition Retour(TableJoursFeries);
  for (const uint32_t N : TableJoursFeries.Tous()) {
    if (!XiAllerA(TableJoursFeries.Magasin(), N)) continue;
    const double Debut = TableJoursFeries.Ligne().Debut, Fin = TableJoursFeries.Ligne().Fin;
    for (int32_t Jour = 1; Jour <= 7; ++Jour) {
      const TypeDateHeure Base = TJourKY::DateDuJour(Jour, Premiere);
      const double Premier = std::max(1.0, std::floor((Debut - Base) / 7) + 1);
      const double Dernier = std::min(52.0, std::floor((Fin - Base) / 7) + 1);
      // The bounds by division, each week then checked as the date-by-date question would.
      for (double n = Premier; n <= Dernier; ++n) {
        const TypeDateHeure Date = Base + 7.0 * (n - 1);
        if (Debut <= Date && Date <= Fin) {
          F.Semaines[static_cast<size_t>(Jour)].Inclure(static_cast<int>(n));
          F.Aucun = false;
        }
      }
    }
  }
  return F;
}
// What stays the same over a computation of workloads, read from the tables once: the holidays per
// weekday, the weightings' values, whether each subject accumulates.
struct TypeContexteCharges {
  TypeFeriesParJour Feries = FeriesParJour();
  // By record; -1 for a record that is no row.
  std::vector<int64_t> Ponderations = [] {
    std::vector<int64_t> V;
    if (!TablePonderations.Existe()) return V;
    TRetourPosition Retour(TablePonderations);
    for (const uint32_t P : TablePonderations.Tous()) {
      if (!XiAllerA(TablePonderations.Magasin(), P)) continue;
      if (V.size() <= P) V.resize(P + 1, -1);
      V[P] = TablePonderations.Ligne().Valeur;
    }
    return V;
  }();
  // By subject record: 0 not asked yet, 1 no, 2 yes.
  std::vector<uint8_t> Matieres;
};
// The computation in progress, null outside one.
TypeContexteCharges* GContexte = nullptr;

// Makes a context for its life unless one is in use.
class TContexteEnCours {
 public:
  TContexteEnCours() {
    if (GContexte) return;
    FContexte = std::make_unique<TypeContexteCharges>();
    GContexte = FContexte.get();
  }
  ~TContexteEnCours() {
    if (FContexte) GContexte = nullptr;
  }
  TContexteEnCours(const TContexteEnCours&) = delete;
  TContexteEnCours& operator=(const TContexteEnCours&) = delete;

 private:
  std::unique_ptr<TypeContexteCharges> FContexte;
};

TypeDomaineHebdomadaire SemainesFeriees(int32_t Jour) {
  if (Jour < 1 || Jour > 7) return {};
  if (GContexte) return GContexte->Feries.Semaines[static_cast<size_t>(Jour)];
  return FeriesParJour().Semaines[static_cast<size_t>(Jour)];
}

bool MatiereCumuleeContexte(uint32_t Matiere) {
  if (!GContexte) return MatiereCumulee(Matiere);
  std::vector<uint8_t>& M = GContexte->Matieres;
  if (M.size() <= Matiere) M.resize(Matiere + 1, 0);
  if (M[Matiere] == 0) M[Matiere] = MatiereCumulee(Matiere) ? 2 : 1;
  return M[Matiere] == 2;
}

// The value of weighting record Ponderation; False when it is no row.
bool ValeurPonderation(uint32_t Ponderation, int32_t& Valeur) {
  if (GContexte) {
    const std::vector<int64_t>& V = GContexte->Ponderations;
    if (Ponderation >= V.size() || V[Ponderation] < 0) return false;
    Valeur = static_cast<int32_t>(V[Ponderation]);
    return true;
  }
  if (!TablePonderations.Existe() || Ponderation == 0) return false;
  TRetourPosition Retour(TablePonderations);
  if (!XiAllerA(TablePonderations.Magasin(), Ponderation)) return false;
  Valeur = static_cast<int32_t>(TablePonderations.Ligne().Valeur);
  return true;
}
// The same, the weightings' row 1 standing for a row that is gone, and one hour when it is gone too.
int32_t ValeurPonderationOuPremiere(uint32_t Ponderation) {
  int32_t Valeur = 0;
  if (ValeurPonderation(Ponderation, Valeur) || ValeurPonderation(1, Valeur)) return Valeur;
  return UnitePonderation;
}
int32_t ValeurPonderationOuZero(uint32_t Ponderation) {
  int32_t Valeur = 0;
  return ValeurPonderation(Ponderation, Valeur) ? Valeur : 0;
}

// The month (1 to 13) of each week w when the year's months are spread from day Jour of each week, as
// `RepartirSurMoisDuJour` counts them; kept for the year's first date it was made for.
struct TypeMoisDesSemaines {
  TypeDateHeure Premiere = -1;
  std::array<std::array<int8_t, 53>, 8> Mois{};
};
const std::array<int8_t, 53>& MoisDesSemaines(int32_t Jour) {
  static TypeMoisDesSemaines Cache;
  const TypeDateHeure Premiere = PremiereDate();
  if (Cache.Premiere != Premiere) {
    for (int32_t J = 1; J <= 7; ++J) {
      const TypeDateHeure Debut = Premiere + (J - 1);
      int Annee0 = 0, Mois0 = 0, Jour0 = 0;
      DecoderDate(Debut, Annee0, Mois0, Jour0);
      for (int w = 1; w <= 52; ++w) {
        int Annee = 0, Mois = 0, JourW = 0;
        DecoderDate(Debut + 7.0 * (w - 1), Annee, Mois, JourW);
        const int m = (Annee - Annee0) * 12 + Mois - Mois0 + 1;
        Cache.Mois[static_cast<size_t>(J)][static_cast<size_t>(w)] =
            static_cast<int8_t>(m >= 1 && m <= 13 ? m : 0);
      }
    }
    Cache.Premiere = Premiere;
  }
  return Cache.Mois[static_cast<size_t>(std::clamp(Jour, 1, 7))];
}

// A course's values as plain cells: week w in cell w − 1, month m in cell m − 1.
struct TypeValeursBrutes {
  std::array<int32_t, 52> Hebdo1{}, Hebdo2{};
  std::array<int32_t, 13> Mensuel1{}, Mensuel2{};
};
int32_t Additionner(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}
// Value a on the weeks of W in Hebdo and, spread from day Jour, in Mensuel (added to what is there).
void PoserCharge(int32_t a, const TypeDomaineHebdomadaire& W, int32_t Jour, std::array<int32_t, 52>& Hebdo,
           std::array<int32_t, 13>& Mensuel) {
  const std::array<int8_t, 53>& Mois = MoisDesSemaines(Jour);
  for (uint64_t Bits = W.Bits(); Bits != 0; Bits &= Bits - 1) {
    const int w = std::countr_zero(Bits);
    Hebdo[static_cast<size_t>(w - 1)] = Additionner(Hebdo[static_cast<size_t>(w - 1)], a);
    if (const int m = Mois[static_cast<size_t>(w)]; m != 0)
      Mensuel[static_cast<size_t>(m - 1)] = Additionner(Mensuel[static_cast<size_t>(m - 1)], a);
  }
}

// The two arrays of a course handed to the accumulations.
struct TypeValeursCours {
  TFixedArrayOfValeurHebdomadaire Hebdo1, Hebdo2;
  TFixedArrayOfValeurMensuelleKY Mensuel1, Mensuel2;
};

// `MinutesSemainesCoursCourant` of course row C.
int64_t MinutesSemainesCours(const TypeCours& C, const TypeDomaineHebdomadaire& D, bool CompterNonPlaces) {
  if ((C.Etat == EC_Echec || C.Etat == EC_APoser || C.Etat == EC_NonPlacable) && !CompterNonPlaces) return 0;
  int64_t e = 0, f = 0, g = 0;
  if (C.Place < PlaceNonPlacee) {
    f = CompterSemaines(D & C.SemainesPlacees);
    e = MinutesOccurrence(C);
  } else if (const int32_t n = CompterSemaines(D); n != 0) {
    const TypeRepartition R = Repartition(C);
    if (R.Semaines == 0) return 0;
    e = R.Total / R.Semaines;
    const int32_t u = static_cast<int32_t>(R.Total % R.Semaines);
    g = u == 0 ? 0 : CompterSemaines(D & TMethodesDomaine::PremieresSemaines(C.Semaines, u));
    f = n - g;
  }
  if (f == 0 && g == 0) return 0;
  // The holidays of the weeks the course is held on at its place, not of every week of D: a week
  // that holds no occurrence has none to lose. A day that is no working day has none.
  if (EstEtatPlace(C.Etat) && EstPlaceDansGrille(C) && CompterJoursFeries() && ParametresBase &&
      !(GContexte && GContexte->Feries.Aucun)) {
    const int32_t Jour = JourDuCours(C);
    if (Jour >= 1 && Jour <= 7 && (ParametresBase->JoursOuvres() >> Jour & 1) != 0)
      f = std::max<int64_t>(0, f - CompterSemaines(D & C.SemainesPlacees & SemainesFeriees(Jour)));
  }
  return e * f + g * (e + 1);
}

// `ValeursHebdomadairesEtMensuellesCoursCourant` of course row C into plain cells, all set.
void ValeursCours(const TypeCours& C, const TypeDomaineHebdomadaire& D, TypeValeursBrutes& V) {
  V = TypeValeursBrutes{};
  TypeDomaineHebdomadaire W, Feries;
  int64_t m = MinutesOccurrence(C), Surplus = 0;
  int32_t Jour = 1;
  if (C.Place < PlaceNonPlacee) {
    W = D & C.SemainesPlacees;
    if (EstPlaceDansGrille(C)) {
      Jour = JourDuCours(C);
      Feries = W & SemainesFeriees(Jour);
    }
  } else if (C.Flottant != 0) {
    W = D & C.Semaines;
    const TypeRepartition R = Repartition(C);
    m = R.Semaines == 0 ? 0 : R.Total / R.Semaines;
    Surplus = R.Semaines == 0 ? 0 : R.Total % R.Semaines;
  } else {
    W = D & C.SemainesPlacees;
  }
  if (CompterJoursFeries()) W = W - Feries;
  // A course not placed is spread from the first day of its weeks: its months are those of its weeks.
  const TypeDomaineHebdomadaire X = TMethodesDomaine::PremieresSemaines(W, static_cast<int>(Surplus));
  if (!X.EstVide()) {
    const int32_t a = MulDiv(Borner(m + 1), ValeurPonderationOuZero(C.Ponderation), UnitePonderation);
    const int32_t b = MulDiv(a, ValeurPonderationOuZero(C.Ponderation2), UnitePonderation);
    PoserCharge(a, X, Jour, V.Hebdo1, V.Mensuel1);
    PoserCharge(b, X, Jour, V.Hebdo2, V.Mensuel2);
    W = W - X;
  }
  const int32_t a = MulDiv(Borner(m), ValeurPonderationOuPremiere(C.Ponderation), UnitePonderation);
  const int32_t b = MulDiv(a, ValeurPonderationOuPremiere(C.Ponderation2), UnitePonderation);
  PoserCharge(a, W, Jour, V.Hebdo1, V.Mensuel1);
  PoserCharge(b, W, Jour, V.Hebdo2, V.Mensuel2);
}

template <size_t N>
void Copier(const std::array<int32_t, N>& Source, TFixedArrayOfInteger& Cible) {
  for (size_t i = 0; i < N; ++i) Cible.SetCellule(Source[i], static_cast<int32_t>(i));
}

void ValeursCours(const TypeCours& C, const TypeDomaineHebdomadaire& D, TFixedArrayOfValeurHebdomadaire& Hebdo1,
                  TFixedArrayOfValeurHebdomadaire& Hebdo2, TFixedArrayOfValeurMensuelleKY& Mensuel1,
                  TFixedArrayOfValeurMensuelleKY& Mensuel2) {
  TypeValeursBrutes V;
  ValeursCours(C, D, V);
  Copier(V.Hebdo1, Hebdo1);
  Copier(V.Hebdo2, Hebdo2);
  Copier(V.Mensuel1, Mensuel1);
  Copier(V.Mensuel2, Mensuel2);
}

// `AjouterCoursALaCharge` of course row C on a relation row of weeks Relation. Without Cumuler, a
// teacher's course is not handed to the family accumulations: the answer says whether it would be
// (the caller hands it later, with Cumuler, the teacher current, its sums thrown away).
bool AjouterCours(const TypeCours& C, const TypeDomaineHebdomadaire& Relation, TypeSommesCharge& Sommes,
                  bool Cumuler = true) {
  if (C.GenreCours == GC_Parent) return false;
  const TypeDomaineHebdomadaire D2 = Relation & C.Semaines;
  const TypeDomaineHebdomadaire D1 = DomaineToutesSemaines & D2;
  const bool CompterNonPlaces = BlocOptionsPlacement.CompterCoursNonPlaces != 0;
  const int64_t m1 = MinutesSemainesCours(C, D1, CompterNonPlaces);
  // The two sets differ only by bits outside weeks 1 to 52 of a row read from a file.
  const int64_t m2 = D2 == D1 ? m1 : MinutesSemainesCours(C, D2, CompterNonPlaces);
  Sommes.S1 += m1;
  Sommes.S2 += m2;
  if (!Sommes.Professeur) return false;
  const int32_t v = ValeurPonderationOuPremiere(C.Ponderation);
  const int32_t p1 = MulDiv(Borner(m1), v, UnitePonderation), p2 = MulDiv(Borner(m2), v, UnitePonderation);
  Sommes.W1 += p1;
  Sommes.W2 += p2;
  // The values go nowhere else: a subject no accumulated family holds needs none.
  if (!MatiereCumuleeContexte(C.Matiere)) return false;
  if (!Cumuler) return true;
  TypeValeursCours V;
  ValeursCours(C, D2, V.Hebdo1, V.Hebdo2, V.Mensuel1, V.Mensuel2);
  CumulerCoursFamilles(C.Matiere, V.Hebdo1, V.Hebdo2, V.Mensuel1, V.Mensuel2, Borner(m1), p1, Borner(m2), p2);
  return true;
}

}  // namespace

int64_t MinutesSemainesCoursCourant(const TypeDomaineHebdomadaire& D, bool CompterNonPlaces) {
  return MinutesSemainesCours(TableCours.Ligne(), D, CompterNonPlaces);
}

void ValeursHebdomadairesEtMensuellesCoursCourant(const TypeDomaineHebdomadaire& D,
                                                  TFixedArrayOfValeurHebdomadaire& Hebdo1,
                                                  TFixedArrayOfValeurHebdomadaire& Hebdo2,
                                                  TFixedArrayOfValeurMensuelleKY& Mensuel1,
                                                  TFixedArrayOfValeurMensuelleKY& Mensuel2) {
  ValeursCours(TableCours.Ligne(), D, Hebdo1, Hebdo2, Mensuel1, Mensuel2);
}

bool AjouterCoursALaCharge(void* Argument) {
  AjouterCours(TableCours.Ligne(), TableRelationsCours.Ligne().Semaines, *static_cast<TypeSommesCharge*>(Argument));
  return false;
}

namespace {

// Every row of resource record Ressource whose course exists, by the relations' index 1, the row and
// its course current at each call of `AjouterCoursALaCharge` (over all weeks, as
// `ParcourirCoursDeRessource` with every week visits them): the action reads and changes no row of
// either table, so the rows are stepped over in place. Both positions are put back.
void AjouterCoursDeRessource(uint32_t Ressource, TypeSommesCharge& Sommes) {
  if (!TableRelationsCours.Existe() || !TableCours.Existe()) return;
  TRetourPosition RetourRelations(TableRelationsCours), RetourCours(TableCours);
  void* T = TableRelationsCours.Magasin();
  TypeRelationCours& L = TableRelationsCours.Ligne();
  L = TypeRelationCours{};
  L.Ressource = Ressource;
  const uint32_t Nombre = static_cast<uint32_t>(TableRelationsCours.NombreLignes());
  uint32_t P = XiChercher(T, IndexRessourceRelationCours);
  if (P == 0 || P > Nombre || !XiPositionner(T, IndexRessourceRelationCours, P)) return;
  for (; L.Ressource == Ressource; ++P) {
    if (XiAllerA(TableCours.Magasin(), L.Cours)) AjouterCoursALaCharge(&Sommes);
    if (P == Nombre || !XiAllerAuSuivant(T, IndexRessourceRelationCours)) break;
  }
}

// The four values of the current resource, record Ressource, changed in the store only; Ajouter(Sommes)
// adds its courses. The caller keeps every table's position.
template <class FAjouter>
void MettreAJourCharge(uint32_t Ressource, FAjouter&& Ajouter) {
  RetirerRessourceCourante();
  const TypeRessource& R = TableRessources.Ligne();
  const uint8_t Genre = R.Genre;
  int64_t Charge = R.Charge, Charge2 = R.Charge2, Ponderee = R.ChargePonderee, Ponderee2 = R.ChargePonderee2;
  if (Genre == GR_Salle && R.NombreSalles > 1) {
    Charge = OccupationMaximale(DomaineToutesSemaines);
  } else {
    TypeSommesCharge Sommes;
    Sommes.Professeur = Genre == GR_Professeur;
    // Only teachers add rows; a record given to another resource since must not keep a teacher's.
    ViderCumulsRessourceCourante();
    Ajouter(Sommes);
    const bool Annuel = static_cast<bool>(ApportProfesseurAnnuel);
    Charge = Annuel ? Sommes.S2 : Sommes.S1;
    Charge2 = Annuel ? Sommes.S1 : Sommes.S2;
    if (Sommes.Professeur) {
      Ponderee = Annuel ? Sommes.W2 : Sommes.W1;
      Ponderee2 = Annuel ? Sommes.W1 : Sommes.W2;
    }
    if (Genre == GR_Salle) {
      // The place-weeks of the year, less the working days that are public holidays: a holiday on a
      // day the grid does not hold has no place to take away.
      int64_t Base = int64_t{52} * NombrePlaces;
      if (CompterJoursFeries() && ParametresBase)
        Base -= int64_t{CompterJoursFeriesOuvres(DomaineToutesSemaines, ParametresBase->PremiereDate(),
                                                 ParametresBase->DerniereDate())} *
                NombrePlacesParJour;
      const int64_t PlacesSemaines = Sommes.S1 * NombrePasParHeure / 60;
      Charge = Base <= 0 ? 100 : PlacesSemaines * 100 / Base;
    }
  }
  // Most recomputations find the values as they were: the row is neither loaded again nor its keys
  // encoded again.
  const auto* Stockee = static_cast<const TypeRessource*>(XiEnregistrementStocke(TableRessources.Magasin(), Ressource));
  if (Stockee == nullptr) return;
  if (Stockee->Charge == Borner(Charge) && Stockee->Charge2 == Borner(Charge2) &&
      Stockee->ChargePonderee == Borner(Ponderee) && Stockee->ChargePonderee2 == Borner(Ponderee2))
    return;
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return;
  TypeRessource& L = TableRessources.Ligne();
  L.Charge = Borner(Charge);
  L.Charge2 = Borner(Charge2);
  L.ChargePonderee = Borner(Ponderee);
  L.ChargePonderee2 = Borner(Ponderee2);
  // Memory only: never written through nor broadcast.
  XiModifier(TableRessources.Magasin());
}

}  // namespace

void MettreAJourChargeRessourceCourante() {
  EmpilerToutesTables();
  struct TypeDepiler {
    ~TypeDepiler() { DepilerToutesTables(); }
  } Depiler;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (Ressource == 0) {
    RetirerRessourceCourante();
    return;
  }
  TContexteEnCours Contexte;
  MettreAJourCharge(Ressource, [&](TypeSommesCharge& Sommes) { AjouterCoursDeRessource(Ressource, Sommes); });
}

// Every resource's sums in one walk of the course-resource rows in course order, each course read
// once where it is stored, where walking them resource by resource jumps over the whole table at
// every row. The rows whose course a teacher hands to the
// family accumulations are kept, by resource then course (the relations' index 1), and handed with
// the teacher current, as `MettreAJourChargeRessourceCourante` does: the sums and accumulations add
// the same values, in an order that changes no total.
void CalculerChargesRessources() {
  if (!TableRessources.Existe()) return;
  ListerFamillesCumulees();
  TContexteEnCours Contexte;
  EmpilerToutesTables();
  struct TypeDepiler {
    ~TypeDepiler() { DepilerToutesTables(); }
  } Depiler;
  const std::vector<uint32_t> Ressources = TableRessources.Tous();
  const size_t Taille = Ressources.empty() ? 0 : size_t{Ressources.back()} + 1;
  std::vector<TypeSommesCharge> Sommes(Taille);
  std::vector<uint8_t> Additionnee(Taille, 0);  // a resource whose rows are summed
  for (const uint32_t R : Ressources)
    if (const auto* L = static_cast<const TypeRessource*>(XiEnregistrementStocke(TableRessources.Magasin(), R))) {
      Additionnee[R] = !(L->Genre == GR_Salle && L->NombreSalles > 1);
      Sommes[R].Professeur = L->Genre == GR_Professeur;
    }
  struct TypeACumuler {
    uint32_t Ressource, Cours;
    TypeDomaineHebdomadaire Semaines;
  };
  std::vector<TypeACumuler> ACumuler;
  if (TableRelationsCours.Existe() && TableCours.Existe()) {
    // The rows summed, by course then record number (a counting sort of a compact copy): each course
    // is read once and the courses in the order they are stored, where the rows' record order reads
    // them scattered over the table, a cache miss at nearly every row of a large base.
    struct TypeLigneSommee {
      uint32_t Ressource, Cours;
      TypeDomaineHebdomadaire Semaines;
    };
    const void* const Relations = TableRelationsCours.Magasin();
    const auto NombreRelations = static_cast<size_t>(std::max(XiNombreEnregistrements(Relations), 0));
    std::vector<TypeLigneSommee> Lignes;
    Lignes.reserve(NombreRelations);
    uint32_t CoursMaximal = 0;
    // Every record in number order, up to the last one in use.
    size_t Vues = 0;
    for (uint32_t N = 1; Vues < NombreRelations && N != 0; ++N) {
      const auto* L = static_cast<const TypeRelationCours*>(XiEnregistrementStocke(Relations, N));
      if (L == nullptr) continue;
      ++Vues;
      if (L->Ressource >= Taille || !Additionnee[L->Ressource]) continue;
      Lignes.push_back({L->Ressource, L->Cours, L->Semaines});
      CoursMaximal = std::max(CoursMaximal, L->Cours);
    }
    std::vector<uint32_t> Debuts(size_t{CoursMaximal} + 2, 0);
    for (const TypeLigneSommee& L : Lignes) ++Debuts[size_t{L.Cours} + 1];
    for (size_t c = 1; c < Debuts.size(); ++c) Debuts[c] += Debuts[c - 1];
    std::vector<TypeLigneSommee> ParCours(Lignes.size());
    for (const TypeLigneSommee& L : Lignes) ParCours[Debuts[L.Cours]++] = L;
    const void* const Cours = TableCours.Magasin();
    for (const TypeLigneSommee& L : ParCours) {
      const auto* C = static_cast<const TypeCours*>(XiEnregistrementStocke(Cours, L.Cours));
      if (C != nullptr && AjouterCours(*C, L.Semaines, Sommes[L.Ressource], false))
        ACumuler.push_back({L.Ressource, L.Cours, L.Semaines});
    }
    std::stable_sort(ACumuler.begin(), ACumuler.end(), [](const TypeACumuler& A, const TypeACumuler& B) {
      return A.Ressource != B.Ressource ? A.Ressource < B.Ressource : A.Cours < B.Cours;
    });
  }
  size_t k = 0;
  for (const uint32_t Ressource : Ressources) {
    if (!XiAllerA(TableRessources.Magasin(), Ressource)) continue;
    while (k < ACumuler.size() && ACumuler[k].Ressource < Ressource) ++k;
    MettreAJourCharge(Ressource, [&](TypeSommesCharge& S) {
      S = Sommes[Ressource];
      for (size_t i = k; i < ACumuler.size() && ACumuler[i].Ressource == Ressource; ++i) {
        TypeSommesCharge Jetees;
        Jetees.Professeur = true;
        if (const void* C = XiEnregistrementStocke(TableCours.Magasin(), ACumuler[i].Cours))
          AjouterCours(*static_cast<const TypeCours*>(C), ACumuler[i].Semaines, Jetees);
      }
    });
  }
}

void CreerMotsPlacesCharges(int32_t NombrePlaces) {
  GMotsPlaces.assign(static_cast<size_t>(std::max(NombrePlaces, 0)), 0);
}

void LibererMotsPlacesCharges() {
  GMotsPlaces.clear();
  GMotsPlaces.shrink_to_fit();
}

int32_t NombreMotsPlacesCharges() {
  return static_cast<int32_t>(GMotsPlaces.size());
}

TServiceVelto* ServiceChargesRessources() {
  return GService.get();
}

void InitialiserUniteCharges() {
  TracerModule("Initialisation du module Charges.");
  GMiseAJourAvant = DefinirMiseAJourRessource(MettreAJourChargeRessourceCourante);
  GService = std::make_unique<TServiceChargesRessources>();
  TServicesApplication::EnregistrerService(GService.get());
}

void FinaliserUniteCharges() {
  TracerModule("Finalisation du module Charges.");
  // Out of the registry without a last step: the tables may be going.
  GService.reset();
  DefinirMiseAJourRessource(GMiseAJourAvant);
  GMiseAJourAvant = nullptr;
  LibererMotsPlacesCharges();
}

#include "model/resources/Charges.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "model/resources/CumulsFamilles.h"
#include "model/resources/GroupesSalles.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ToutesTables.h"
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
bool EstPlace(const TypeCours& C) {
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

// The value of weighting record Ponderation; False when it is no row.
bool ValeurPonderation(uint32_t Ponderation, int32_t& Valeur) {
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

TypeDateHeure PremiereDate() {
  return ParametresBase ? ParametresBase->PremiereDate() : 0;
}

// The weekday of the course's place.
int32_t JourDuCours(const TypeCours& C) {
  return ParametresBase ? ParametresBase->JourDePlace(C.Place) : 1;
}

// Months 1 to 13 as a set (bit m).
constexpr uint16_t TousLesMois = 0x3FFE;

// The two arrays of a course handed to the accumulations.
struct TypeValeursCours {
  TFixedArrayOfValeurHebdomadaire Hebdo1, Hebdo2;
  TFixedArrayOfValeurMensuelleKY Mensuel1, Mensuel2;
};

}  // namespace

int64_t MinutesSemainesCoursCourant(const TypeDomaineHebdomadaire& D, bool CompterNonPlaces) {
  const TypeCours& C = TableCours.Ligne();
  if ((C.Etat == EC_Echec || C.Etat == EC_APoser || C.Etat == EC_NonPlacable) && !CompterNonPlaces) return 0;
  int64_t e = 0, f = 0, g = 0;
  if (C.Place < PlaceNonPlacee) {
    f = TMethodesDomaine::NombreSemaines(D & C.SemainesPlacees);
    e = MinutesOccurrence(C);
  } else if (const int32_t n = TMethodesDomaine::NombreSemaines(D); n != 0) {
    const TypeRepartition R = Repartition(C);
    if (R.Semaines == 0) return 0;
    e = R.Total / R.Semaines;
    const int32_t u = static_cast<int32_t>(R.Total % R.Semaines);
    g = u == 0 ? 0 : TMethodesDomaine::NombreSemaines(D & TMethodesDomaine::PremieresSemaines(C.Semaines, u));
    f = n - g;
  }
  if (f == 0 && g == 0) return 0;
  // The holidays of the weeks the course is held on at its place, not of every week of D: a week
  // that holds no occurrence has none to lose.
  if (EstEtatPlace(C.Etat) && EstPlace(C) && CompterJoursFeries() && ParametresBase)
    f = std::max<int64_t>(0, f - CompterJoursFeriesDuJour(JourDuCours(C), D & C.SemainesPlacees,
                                                          ParametresBase->JoursOuvres(), PremiereDate()));
  return e * f + g * (e + 1);
}

void ValeursHebdomadairesEtMensuellesCoursCourant(const TypeDomaineHebdomadaire& D,
                                                  TFixedArrayOfValeurHebdomadaire& Hebdo1,
                                                  TFixedArrayOfValeurHebdomadaire& Hebdo2,
                                                  TFixedArrayOfValeurMensuelleKY& Mensuel1,
                                                  TFixedArrayOfValeurMensuelleKY& Mensuel2) {
  const TypeCours C = TableCours.Ligne();
  TypeDomaineHebdomadaire W, Feries;
  int64_t m = MinutesOccurrence(C), Surplus = 0;
  int32_t Jour = 1;
  if (C.Place < PlaceNonPlacee) {
    W = D & C.SemainesPlacees;
    if (EstPlace(C)) {
      Jour = JourDuCours(C);
      DomaineJoursFeries(Jour, W, Feries, PremiereDate());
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
  const TypeDomaineHebdomadaire X = TMethodesDomaine::PremieresSemaines(W, static_cast<int>(Surplus));
  const TypeDateHeure Debut = PremiereDate();
  // A course not placed is spread from the first day of its weeks: its months are those of its weeks.
  TypeValeursCours Surplus1;
  if (!X.EstVide()) {
    const int32_t a = MulDiv(Borner(m + 1), ValeurPonderationOuZero(C.Ponderation), UnitePonderation);
    const int32_t b = MulDiv(a, ValeurPonderationOuZero(C.Ponderation2), UnitePonderation);
    Surplus1.Hebdo1.AffecterSurDomaine(a, X);
    Surplus1.Mensuel1.RepartirSurMoisDuJour(a, X, Debut, Jour, false);
    Surplus1.Hebdo2.AffecterSurDomaine(b, X);
    Surplus1.Mensuel2.RepartirSurMoisDuJour(b, X, Debut, Jour, false);
    W = W - X;
  }
  const int32_t a = MulDiv(Borner(m), ValeurPonderationOuPremiere(C.Ponderation), UnitePonderation);
  const int32_t b = MulDiv(a, ValeurPonderationOuPremiere(C.Ponderation2), UnitePonderation);
  Hebdo1.AffecterSurDomaine(a, W);
  Mensuel1.RepartirSurMoisDuJour(a, W, Debut, Jour, false);
  Hebdo2.AffecterSurDomaine(b, W);
  Mensuel2.RepartirSurMoisDuJour(b, W, Debut, Jour, false);
  if (X.EstVide()) return;
  TFixedArrayOfValeurHebdomadaire::AjouterValeursHebdomadairesSurDomaine(Hebdo1, Surplus1.Hebdo1, X);
  TFixedArrayOfValeurHebdomadaire::AjouterValeursHebdomadairesSurDomaine(Hebdo2, Surplus1.Hebdo2, X);
  // The months X's weeks fall in: the surplus arrays are 0 elsewhere.
  TFixedArrayOfValeurMensuelle::AjouterValeursMensuellesSurMois(Mensuel1, Surplus1.Mensuel1, TousLesMois);
  TFixedArrayOfValeurMensuelle::AjouterValeursMensuellesSurMois(Mensuel2, Surplus1.Mensuel2, TousLesMois);
}

bool AjouterCoursALaCharge(void* Argument) {
  auto& Sommes = *static_cast<TypeSommesCharge*>(Argument);
  const TypeCours& C = TableCours.Ligne();
  if (C.GenreCours == GC_Parent) return false;
  const TypeDomaineHebdomadaire Relation = TableRelationsCours.Ligne().Semaines;
  const TypeDomaineHebdomadaire D2 = Relation & C.Semaines;
  const TypeDomaineHebdomadaire D1 = DomaineToutesSemaines & D2;
  const bool CompterNonPlaces = BlocOptionsPlacement.CompterCoursNonPlaces != 0;
  const int64_t m1 = MinutesSemainesCoursCourant(D1, CompterNonPlaces);
  const int64_t m2 = MinutesSemainesCoursCourant(D2, CompterNonPlaces);
  Sommes.S1 += m1;
  Sommes.S2 += m2;
  if (!Sommes.Professeur) return false;
  const int32_t v = ValeurPonderationOuPremiere(C.Ponderation);
  const int32_t p1 = MulDiv(Borner(m1), v, UnitePonderation), p2 = MulDiv(Borner(m2), v, UnitePonderation);
  Sommes.W1 += p1;
  Sommes.W2 += p2;
  TypeValeursCours V;
  ValeursHebdomadairesEtMensuellesCoursCourant(D2, V.Hebdo1, V.Hebdo2, V.Mensuel1, V.Mensuel2);
  CumulerCoursFamilles(C.Matiere, V.Hebdo1, V.Hebdo2, V.Mensuel1, V.Mensuel2, Borner(m1), p1, Borner(m2), p2);
  return false;
}

void MettreAJourChargeRessourceCourante() {
  EmpilerToutesTables();
  struct TypeDepiler {
    ~TypeDepiler() { DepilerToutesTables(); }
  } Depiler;
  RetirerRessourceCourante();
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (Ressource == 0) return;
  const TypeRessource R = TableRessources.Ligne();
  int64_t Charge = R.Charge, Charge2 = R.Charge2, Ponderee = R.ChargePonderee, Ponderee2 = R.ChargePonderee2;
  if (R.Genre == GR_Salle && R.NombreSalles > 1) {
    Charge = OccupationMaximale(DomaineToutesSemaines);
  } else {
    TypeSommesCharge Sommes;
    Sommes.Professeur = R.Genre == GR_Professeur;
    // Only teachers add rows; a record given to another resource since must not keep a teacher's.
    ViderCumulsRessourceCourante();
    ParcourirCoursDeRessource(AjouterCoursALaCharge, &Sommes, true, true, false, DomaineToutesSemaines);
    const bool Annuel = static_cast<bool>(ApportProfesseurAnnuel);
    Charge = Annuel ? Sommes.S2 : Sommes.S1;
    Charge2 = Annuel ? Sommes.S1 : Sommes.S2;
    if (Sommes.Professeur) {
      Ponderee = Annuel ? Sommes.W2 : Sommes.W1;
      Ponderee2 = Annuel ? Sommes.W1 : Sommes.W2;
    }
    if (R.Genre == GR_Salle) {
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
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return;
  TypeRessource& L = TableRessources.Ligne();
  L.Charge = Borner(Charge);
  L.Charge2 = Borner(Charge2);
  L.ChargePonderee = Borner(Ponderee);
  L.ChargePonderee2 = Borner(Ponderee2);
  // Memory only: never written through nor broadcast.
  XiModifier(TableRessources.Magasin());
}

void CalculerChargesRessources() {
  if (!TableRessources.Existe()) return;
  ListerFamillesCumulees();
  TRetourPosition Retour(TableRessources);
  for (const uint32_t R : TableRessources.Tous())
    if (XiAllerA(TableRessources.Magasin(), R)) MettreAJourChargeRessourceCourante();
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

/*
 * Works out, for the current resource, which places of the weekly grid are taken in each week by
 * unavailabilities and courses, and answers whether the user may change such places.
 * CalculerEtatsPlacesDomaine drives the work: it clears the shared grid, lets the unavailability
 * walk write whole words, has the courses put their value in the low bits, then for a room group
 * keeps each place's highest count in array 0. The order matters, as marking an unavailability
 * wipes the value. Results stay in EtatsPlaces until the next computation, so a nested one needs a
 * TEtatsPlacesMisDeCote around it.
 */
#include "model/tables/EtatsPlaces.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/RelationsCours.h"
#include "runtime/Memoire.h"
#include "runtime/Unites.h"

std::unique_ptr<TEtatsPlaces> EtatsPlaces;

namespace {

// The grid that takes the shared one's place while it is set aside.
std::unique_ptr<TEtatsPlaces> GReserve;

size_t TailleMots() {
  return static_cast<size_t>(std::max(NombrePlaces, 0)) * sizeof(uint32_t);
}
size_t TailleBits() {
  return static_cast<size_t>(std::max(NombreMotsPlaces, 0)) * sizeof(uint32_t);
}

// The places Debut to Fin, cut to the grid's last place; Fin < Debut when none.
struct TypePlages {
  int32_t Debut, Fin;
};
// Takes 64-bit bounds so that a start plus a duration cannot overflow before the cut. With 10
// places, 8 to 12 gives 8 to 9, and 12 to 15 gives 10 to 9, which is empty and leaves the callers
// nothing to mark.
TypePlages Plages(int64_t Debut, int64_t Fin, int32_t Places) {
  return {static_cast<int32_t>(std::clamp<int64_t>(Debut, 0, Places)),
          static_cast<int32_t>(std::min<int64_t>(Fin, Places - 1))};
}

// The action of the unavailability walk of `CalculerEtatsPlacesDomaine`, on the current row.
bool MarquerIndisponibilite(void* Comptage) {
  TEtatsPlaces& G = *EtatsPlaces;
  const TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
  const uint64_t Domaine = G.Domaine.Bits();
  const uint64_t Semaines = Domaine & I.Domaine.Bits();
  // B needs the row to hold every week of the domain: for weeks 3 and 4, a row of weeks 2 to 5
  // gives A and B, a row of week 3 alone gives only A.
  const bool Toutes = (Domaine & ~I.Domaine.Bits()) == 0;
  const TypePlages P = Plages(I.PlaceDebut, I.PlaceFin, G.NombrePlaces());
  if (P.Fin < P.Debut) return false;
  const uint32_t Mot = EtatPlaceA | (Toutes ? EtatPlaceB : 0);
  for (uint64_t S = Semaines; S != 0; S &= S - 1) {
    uint32_t* const Mots = G.Semaine(std::countr_zero(S));
    // A plain assignment: the value falls to 0 and a later row replaces the flags of an earlier
    // one, so courses can only be marked afterwards.
    std::fill(Mots + P.Debut, Mots + P.Fin + 1, Mot);
  }
  if (*static_cast<const bool*>(Comptage)) {
    const uint32_t Drapeaux = I.Genre == GenreIndispoStricte ? Mot : EtatPlaceC | (Toutes ? EtatPlaceD : 0);
    uint32_t* const Resume = G.Semaine(0);
    for (int32_t p = P.Debut; p <= P.Fin; ++p) Resume[p] |= Drapeaux;
  }
  return false;
}

bool MarquerCours(void* Comptage) {
  MarquerCoursEtatsPlaces(*static_cast<const bool*>(Comptage));
  return false;
}

}  // namespace

uint32_t CoderEtatPlace(bool A, bool B, bool C, bool D, uint32_t Valeur) {
  uint32_t Mot = Valeur & MasqueValeurPlace;
  if (A) Mot |= EtatPlaceA | (B ? EtatPlaceB : 0);
  if (C) Mot |= EtatPlaceC | (D ? EtatPlaceD : 0);
  return Mot;
}

bool DecoderEtatPlace(uint32_t Mot, uint32_t& Valeur, bool& A, bool& B, bool& C, bool& D) {
  Valeur = Mot & MasqueValeurPlace;
  A = (Mot & EtatPlaceA) != 0;
  B = A && (Mot & EtatPlaceB) != 0;
  C = (Mot & EtatPlaceC) != 0;
  D = C && (Mot & EtatPlaceD) != 0;
  return D;
}

uint32_t* AllouerMotsPlaces() {
  return static_cast<uint32_t*>(AllouerMemoireZero(TailleMots()));
}
void LibererMotsPlaces(uint32_t*& Tableau) {
  void* Bloc = Tableau;
  LibererMemoire(Bloc, TailleMots());
  Tableau = nullptr;
}
void ViderMotsPlaces(uint32_t* Tableau) {
  if (Tableau) std::memset(Tableau, 0, TailleMots());
}
void CopierMotsPlaces(const uint32_t* Source, uint32_t* Destination) {
  if (Source && Destination) std::memcpy(Destination, Source, TailleMots());
}
uint32_t* AllouerBitsPlaces() {
  return static_cast<uint32_t*>(AllouerMemoireZero(TailleBits()));
}
void LibererBitsPlaces(uint32_t*& Tableau) {
  void* Bloc = Tableau;
  LibererMemoire(Bloc, TailleBits());
  Tableau = nullptr;
}
void ViderBitsPlaces(uint32_t* Tableau) {
  if (Tableau) std::memset(Tableau, 0, TailleBits());
}

// At least one place is kept, so 0 gives 53 words. FNombrePlaces is declared before FMots in the
// class and is therefore set first; the size of FMots relies on that.
TEtatsPlaces::TEtatsPlaces(int32_t NombrePlaces)
    : FNombrePlaces(std::max(NombrePlaces, 1)),
      FMots(std::make_unique<uint32_t[]>(static_cast<size_t>(NombreTableaux) * static_cast<size_t>(FNombrePlaces))) {}

void TEtatsPlaces::Vider() {
  std::fill_n(FMots.get(), static_cast<size_t>(NombreTableaux) * static_cast<size_t>(FNombrePlaces), 0u);
}

void PreparerEtatsPlaces() {
  // The same floor of 1 as in the constructor; without it a base of 0 places would get a new grid
  // at each call.
  if (EtatsPlaces && EtatsPlaces->NombrePlaces() == std::max(NombrePlaces, 1)) {
    EtatsPlaces->Vider();
    EtatsPlaces->Domaine = {};
  } else {
    EtatsPlaces = std::make_unique<TEtatsPlaces>(NombrePlaces);
  }
}

void LibererEtatsPlaces() {
  EtatsPlaces.reset();
}

// The move leaves GReserve null, so inside a nested instance EtatsPlaces is null until
// PreparerEtatsPlaces makes a grid.
TEtatsPlacesMisDeCote::TEtatsPlacesMisDeCote() : FMis(std::move(EtatsPlaces)) {
  EtatsPlaces = std::move(GReserve);
}

TEtatsPlacesMisDeCote::~TEtatsPlacesMisDeCote() {
  // The temporary grid must be saved before the next line overwrites EtatsPlaces, or it would be
  // freed.
  GReserve = std::move(EtatsPlaces);
  EtatsPlaces = std::move(FMis);
}

void CalculerEtatsPlacesDomaine(bool AvecIndisponibilites, const TypeDomaineHebdomadaire& Domaine,
                                TypeMarquageEtatsPlaces Action) {
  PreparerEtatsPlaces();
  TEtatsPlaces& G = *EtatsPlaces;
  G.Domaine = Domaine;
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return;
  bool Comptage = EstSalleMultiple();
  if (AvecIndisponibilites) {
    ParcourirIndisponibilitesRessourceCourante(MarquerIndisponibilite, &Comptage, GenreIndispoStricte, Domaine, false);
    ParcourirIndisponibilitesRessourceCourante(MarquerIndisponibilite, &Comptage, GenreIndispoPreference, Domaine,
                                               false);
  }
  // Action is called once for the whole resource, whereas MarquerCours is called by the walk on
  // each course row.
  if (Action)
    Action(Comptage);
  else if (Comptage)
    ParcourirCoursDeSalleOuGroupe(MarquerCours, &Comptage, true, false, false, Domaine);
  else
    ParcourirCoursDeRessource(MarquerCours, &Comptage, true, false, false, Domaine);
  if (!Comptage) return;
  const uint64_t Semaines = Domaine.Bits();
  uint32_t* const Resume = G.Semaine(0);
  // Only the 26 value bits are compared and copied: counts of 2 in week 3 and 1 in week 4 give 2
  // in the summary, whose flags stay.
  for (uint64_t S = Semaines; S != 0; S &= S - 1) {
    const uint32_t* const Mots = G.Semaine(std::countr_zero(S));
    for (int32_t p = 0; p < G.NombrePlaces(); ++p)
      if ((Mots[p] & MasqueValeurPlace) > (Resume[p] & MasqueValeurPlace))
        Resume[p] = (Resume[p] & ~MasqueValeurPlace) | (Mots[p] & MasqueValeurPlace);
  }
}

void MarquerCoursEtatsPlaces(bool Comptage) {
  if (!EtatsPlaces || !TableCours.Existe() || TableCours.NumeroCourant() == 0 || !TableRelationsCours.Existe())
    return;
  TEtatsPlaces& G = *EtatsPlaces;
  const TypeCours& C = TableCours.Ligne();
  // A place outside the grid is no place (a course of another grid's store).
  if (C.GenreCours == GC_Parent || C.Place == PlaceNonPlacee || C.Duree <= 0 || C.Place < 0 ||
      C.Place >= G.NombrePlaces())
    return;
  // A course placed in weeks 3 to 5, in a domain of weeks 4 to 8 and with a row of week 5 only, is
  // marked in week 5 alone.
  const uint64_t Semaines = C.SemainesPlacees.Bits() & G.Domaine.Bits() & TableRelationsCours.Ligne().Semaines.Bits();
  const TypePlages P = Plages(C.Place, int64_t{C.Place} + C.Duree - 1, G.NombrePlaces());
  const uint32_t Numero = TableCours.NumeroCourant() & MasqueValeurPlace;
  for (uint64_t S = Semaines; S != 0; S &= S - 1) {
    uint32_t* const Mots = G.Semaine(std::countr_zero(S));
    for (int32_t p = P.Debut; p <= P.Fin; ++p) {
      // Masking the sum keeps it off the flag bits. Without Comptage, a later course on the same
      // place and week replaces the earlier number.
      const uint32_t Valeur = Comptage ? ((Mots[p] & MasqueValeurPlace) + 1) & MasqueValeurPlace : Numero;
      Mots[p] = (Mots[p] & ~MasqueValeurPlace) | Valeur;
    }
  }
}

void CreerEtatsPlacesGrille(int32_t NombrePlaces) {
  EtatsPlaces = std::make_unique<TEtatsPlaces>(NombrePlaces);
  GReserve = std::make_unique<TEtatsPlaces>(NombrePlaces);
}

void LibererEtatsPlacesGrille() {
  EtatsPlaces.reset();
  GReserve.reset();
}

bool PlacesRessourceCouranteModifiables() {
  if (TableRessources.Existe() && TableRessources.NumeroCourant() != 0 && TableRessources.Ligne().Genre == GR_Salle)
    return !RessourceCouranteInaccessible() &&
           (DroitsRequete().PeutGererSallesDesCoursProteges() || !CoursCourantInaccessible());
  return !CoursCourantInaccessible();
}

// Differs from PlacesRessourceCouranteModifiables in one case, an accessible course with a refused
// room: True here, False there.
bool PlacesCoursModifiablesPourRessource() {
  if (TableRessources.Existe() && TableRessources.NumeroCourant() != 0 && TableRessources.Ligne().Genre == GR_Salle)
    return !CoursCourantInaccessible() ||
           (!RessourceCouranteInaccessible() && DroitsRequete().PeutGererSallesDesCoursProteges());
  return !CoursCourantInaccessible();
}

bool RessourceBloqueCoursCourant(uint32_t Ressource) {
  if (!TableRessources.Existe()) return false;
  // Retour puts the resource table back on leaving, after the result is computed. A record that is
  // not found answers False before the rights are tested.
  TRetourPosition Retour(TableRessources);
  return XiAllerA(TableRessources.Magasin(), Ressource) && !PlacesCoursModifiablesPourRessource();
}

void InitialiserUniteEtatsPlaces() {
  TracerModule("Initialisation du module EtatsPlaces.");
}

void FinaliserUniteEtatsPlaces() {
  TracerModule("Finalisation du module EtatsPlaces.");
  LibererEtatsPlacesGrille();
}

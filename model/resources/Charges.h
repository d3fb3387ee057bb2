// The workloads and the room occupancy: the derived time values each resource row carries in memory
// (`Charge`, `Charge2`, `ChargePonderee`, `ChargePonderee2`; never written to the file nor broadcast).
//
// Times are minutes and week-minutes (minutes times weeks); weightings are in 1/36000 hour, 36000
// leaving a time as it is. For any resource but a room, `Charge` and `Charge2` are the week-minutes of
// its courses over weeks 1 to 52 and over every week its rows name, in the order
// `ApportProfesseurAnnuel` chooses; a teacher also gets them weighted by the courses' first
// weighting, and its courses' weighted week and month values go to the family accumulations
// (model/resources/CumulsFamilles.h). A single room's `Charge` is its occupancy in percent of the
// year's place-weeks (less the working days that are public holidays unless `GarderJoursFeries`); a
// room standing for several rooms gets in `Charge` the most of its rooms in use at one place.
//
// The values are computed for every resource once a base is read (`CalculerChargesRessources`, the
// last upgrade step of a loaded base), then again for each resource the operations queue in
// `RessourcesAMettreAJour` (model/tables/RelationsRessources.h): this unit installs
// `MettreAJourChargeRessourceCourante` as that set's routine and registers a service that drains the
// set at each turn of the application's loop, outside any request.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "model/tables/ValeursHebdomadaires.h"
#include "model/tables/ValeursMensuelles.h"
#include "runtime/Domaine.h"

class TServiceVelto;

// The ratio of a weighting value: 36000 is one hour.
inline constexpr int32_t UnitePonderation = 36000;

// The sums of one resource's courses, filled by `AjouterCoursALaCharge`.
struct TypeSommesCharge {
  int64_t S1 = 0, S2 = 0;  // week-minutes over weeks 1 to 52 / over every week of the rows
  int64_t W1 = 0, W2 = 0;  // the same weighted (teachers only)
  bool Professeur = false;
};

// What `MettreAJourChargeRessourceCourante` gives every resource, in record-number order, after listing
// the accumulated families again, in one walk of the course-resource rows. Every table's position is
// kept.
void CalculerChargesRessources();
// Recomputes the four fields of the current resource, changed in the store only, and takes it out of
// `RessourcesAMettreAJour`. Every table's position is kept. Nothing without a current resource.
void MettreAJourChargeRessourceCourante();
// The action of the walk over the current resource's courses (the course and its relation row
// current): adds the course to the TypeSommesCharge at Sommes, and for a teacher to its family
// accumulations. A split's parent counts nothing: its pieces do. Never stops the walk.
bool AjouterCoursALaCharge(void* Sommes);
// The week-minutes of the current course over the weeks of D: a placed course's minutes on its
// placed weeks of D, less its public holidays on its weekday there (unless `GarderJoursFeries`); a
// course not placed spreads its `Duree` x `NombreSemaines` over its weeks, the first ones taking a
// minute more when it does not divide. 0 for a failed, to-place or kept-out course unless
// CompterNonPlaces.
int64_t MinutesSemainesCoursCourant(const TypeDomaineHebdomadaire& D, bool CompterNonPlaces);
// The current course's minutes over the weeks of D weighted week by week (Hebdo1 by `Ponderation`,
// Hebdo2 again by `Ponderation2`) and spread month by month the same way; every array is set whole.
// A weighting row that does not exist weighs 0 on the weeks that take one minute more and as the
// weightings' row 1 (or one hour when that is gone too) on the others.
void ValeursHebdomadairesEtMensuellesCoursCourant(const TypeDomaineHebdomadaire& D,
                                                  TFixedArrayOfValeurHebdomadaire& Hebdo1,
                                                  TFixedArrayOfValeurHebdomadaire& Hebdo2,
                                                  TFixedArrayOfValeurMensuelleKY& Mensuel1,
                                                  TFixedArrayOfValeurMensuelleKY& Mensuel2);

// The per-place words made with the tables (the grid-sized structures' pair); nothing reads them.
void CreerMotsPlacesCharges(int32_t NombrePlaces);
void LibererMotsPlacesCharges();
int32_t NombreMotsPlacesCharges();

// The service draining `RessourcesAMettreAJour`, alive between the unit's start and stop.
TServiceVelto* ServiceChargesRessources();

void InitialiserUniteCharges();
void FinaliserUniteCharges();

/*
 * Holds the half-board settings and sends each change through ChangerParametre with its command
 * code and an immediate header write. The dispatcher unpacks a request and calls the same setters.
 * InitialiserDemiPension instead assigns the globals directly from the grid, so the grid's
 * dimensions must be set before it runs.
 */
#include "model/tables/DemiPension.h"

#include "model/tables/ChangementParametre.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/LecteurRequete.h"
#include "runtime/Unites.h"

TypeBooleen ActivationDemiPension = false;
int32_t DebutDemiPension = 0;
int32_t FinDemiPension = 0;
int32_t DureeServiceDemiPension = 0;
uint8_t GenresRessourcesDemiPension = GenresRessourcesDemiPensionParDefaut;

namespace {

// The place is also passed as the command's value, with no data, the form the dispatcher reads.
bool ChangerPlace(int32_t& Champ, int32_t Valeur, uint32_t Code) {
  return ChangerParametre(Champ, Valeur, Code, Valeur, {}, TypeEcritureEntete::Immediate);
}

}  // namespace

bool SetActivationDemiPension(TypeBooleen Valeur) {
  const uint8_t Donnee = Valeur.Octet();
  return ChangerParametre(ActivationDemiPension, Valeur, CM_MODIFIER_ACTIVATIONDEMIPENSION, 0, {&Donnee, 1},
                          TypeEcritureEntete::Immediate);
}

bool SetDebutDemiPension(int32_t Valeur) {
  return ChangerPlace(DebutDemiPension, Valeur, CM_MODIFIER_DEBUTDEMIPENSION);
}
bool SetFinDemiPension(int32_t Valeur) {
  return ChangerPlace(FinDemiPension, Valeur, CM_MODIFIER_FINDEMIPENSION);
}
bool SetDureeServiceDemiPension(int32_t Valeur) {
  return ChangerPlace(DureeServiceDemiPension, Valeur, CM_MODIFIER_DUREESERVICEDEMIPENSION);
}

bool SetGenresRessourcesDemiPension(uint8_t Valeur) {
  return ChangerParametre(GenresRessourcesDemiPension, Valeur, CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION, 0,
                          {&Valeur, 1}, TypeEcritureEntete::Immediate,
                          [Valeur] { ActivationDemiPension = Valeur != 0; });
}

// The setters' answers are dropped: True means that the code belongs here, even when the value was
// already held and nothing changed.
bool ExecuterCommandeDemiPension(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto Place = static_cast<int32_t>(Valeur);
  switch (Requete) {
    case CM_MODIFIER_ACTIVATIONDEMIPENSION:
      SetActivationDemiPension(Lecteur.Booleen());
      return true;
    case CM_MODIFIER_DEBUTDEMIPENSION:
      SetDebutDemiPension(Place);
      return true;
    case CM_MODIFIER_FINDEMIPENSION:
      SetFinDemiPension(Place);
      return true;
    case CM_MODIFIER_DUREESERVICEDEMIPENSION:
      SetDureeServiceDemiPension(Place);
      return true;
    case CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION:
      SetGenresRessourcesDemiPension(Lecteur.Octet());
      return true;
    default:
      return false;
  }
}

void InitialiserDemiPension(bool Verifier) {
  const int32_t P = NombrePlacesParJour;
  const int32_t S = NombrePasParHeure;
  if (!Verifier) ActivationDemiPension = false;
  // A start before the day (which a damaged header may hold) is repaired like a start at 0.
  if (!Verifier || DebutDemiPension <= 0 || DebutDemiPension > P - 2) {
    // The latest start kept, P - 2, leaves a later place for the end. With 20 places and 2 steps
    // an hour, midday is 10 and the start becomes 8; the hour is taken off only if the start stays
    // above 0.
    DebutDemiPension = P / 2;
    if (S < P / 2) DebutDemiPension = P / 2 - S;
  }
  // Tested once the start is settled, since a repaired start can overtake a stored end.
  if (!Verifier || DebutDemiPension >= FinDemiPension || FinDemiPension >= P) {
    FinDemiPension = P / 2 + S;
    // A late start that was kept needs more: with 20 places and 2 steps, start 18 gives end 12,
    // then 20, which is past the day, then 19.
    if (DebutDemiPension >= FinDemiPension) FinDemiPension = DebutDemiPension + S;
    if (FinDemiPension >= P) FinDemiPension = DebutDemiPension + 1;
  }
  // So is a service of no length or of a negative one.
  if (!Verifier || DureeServiceDemiPension <= 0 ||
      FinDemiPension - DebutDemiPension < DureeServiceDemiPension) {
    DureeServiceDemiPension = S;
    if (FinDemiPension - DebutDemiPension < S) {
      // When an hour does not fit, half the period is used: from 18 to 19 the half is 0, raised to
      // 1.
      DureeServiceDemiPension = (FinDemiPension - DebutDemiPension) / 2;
      if (DureeServiceDemiPension == 0) DureeServiceDemiPension = 1;
    }
  }
  if (!Verifier) GenresRessourcesDemiPension = GenresRessourcesDemiPensionParDefaut;
}

void InitialiserUniteDemiPension() {
  TracerModule("Initialisation du module DemiPension.");
  InitialiserDemiPension(false);
}

void FinaliserUniteDemiPension() {
  TracerModule("Finalisation du module DemiPension.");
}

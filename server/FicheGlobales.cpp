/*
 * Tracks whether the open base needs saving and runs the weekly closing on a loop timer. The
 * modified state is split between `FichierTyx` and the base parameters, so it is read and cleared
 * in both. The closing sustains itself: when its timer fires, `ProgrammerClotureAuto` locks the
 * elapsed weeks and arms the next one.
 */
#include "server/FicheGlobales.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/tables/FichiersTables.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "runtime/Calendrier.h"

TFicheGlobales::TFicheGlobales(plateforme::IBoucle& Boucle) : FBoucle(Boucle) {
  FTimerClotureAuto = FBoucle.CreerMinuterie([this] {
    FTimerClotureAuto->Arreter();
    ProgrammerClotureAuto();
  });
  FTimerJournal = FBoucle.CreerMinuterie([this] {
    // The routine is looked up at firing time, so it can be set after construction.
    FTimerJournal->Arreter();
    if (FSurTimerJournal) FSurTimerJournal();
  });
}

TFicheGlobales::~TFicheGlobales() = default;

void TFicheGlobales::MarquerBaseModifiee() {
  // With write-through every change is already on disk: nothing is left to save.
  if (!EcritureImmediate) FichierTyx.SetModifie(true);
}

void TFicheGlobales::ProgrammerExportAutomatique() {
  if (FSurProgrammerExport) FSurProgrammerExport();
}

void TFicheGlobales::MarquerBaseNonModifiee() {
  FichierTyx.SetModifie(false);
  if (ParametresBase) ParametresBase->SetModifie(false);
}

bool TFicheGlobales::BaseAEnregistrer() const {
  return FichierTyx.Charge() && (FichierTyx.Modifie() || (ParametresBase && ParametresBase->EstModifie()));
}

TypeDateHeure TFicheGlobales::DateClotureAuto() const {
  const TypeDateHeure Aujourdhui = std::floor(FBoucle.DateHeure());
  const TypeDateHeure Premiere = ParametresBase ? ParametresBase->PremiereDate() : Aujourdhui;
  const int32_t Semaine = TMethodesCalendrier::NumeroSemaine(false, Aujourdhui, Premiere);
  // Adding 1 to the largest int32_t would overflow, hence the fallback to week 1.
  const int32_t Suivante = Semaine >= std::numeric_limits<int32_t>::max() ? 1 : Semaine + 1;
  return std::floor(TJourKY::DateJourSemaine(1, Suivante, Premiere));
}

void TFicheGlobales::ProgrammerClotureAuto() {
  FTimerClotureAuto->Arreter();
  const TypeDateHeure Maintenant = FBoucle.DateHeure();
  if (ParametresBase) ParametresBase->VerrouillerSemainesPassees(std::floor(Maintenant));
  // Dates count in days, so 1/24 is one hour: from Wednesday 12:00 to Monday 01:00 is 109 hours,
  // or 392400000 ms.
  const double Ms = (DateClotureAuto() + 1.0 / 24.0 - Maintenant) * 86400000.0;
  // Clamping keeps the conversion to uint32_t defined for negative or oversized delays.
  FTimerClotureAuto->Demarrer(static_cast<uint32_t>(std::clamp(std::round(Ms), 0.0, 4294967295.0)), false);
}

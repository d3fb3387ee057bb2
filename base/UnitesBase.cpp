/*
 * Lists the units of the base layer with their start and stop routines, and builds the full
 * sequence of layers beneath and including it. Nothing is started here: the caller does that with
 * the filled sequence.
 */
#include "base/UnitesBase.h"

#include "base/DBase.h"
#include "base/EnteteBase.h"
#include "base/EnvoiBaseAssistance.h"
#include "base/ExportQuivel.h"
#include "base/JournalModifications.h"
#include "base/Sauvegardes.h"
#include "base/TablesBase.h"
#include "base/VerificationBase.h"
#include "base/ZipBase.h"
#include "containers/UnitesContainers.h"
#include "model/UnitesModel.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"

std::span<const TypeUnite> UnitesBase() {
  // Static because the returned span only points at the array, which must outlive the call. The
  // order of the entries is the order in which the units are handed over.
  static const TypeUnite Unites[] = {
      {"TablesBase", InitialiserUniteTablesBase, FinaliserUniteTablesBase},
      {"Sauvegardes", InitialiserUniteSauvegardes, FinaliserUniteSauvegardes},
      {"JournalModifications", InitialiserUniteJournalModifications, FinaliserUniteJournalModifications},
      {"EnteteBase", InitialiserUniteEnteteBase, FinaliserUniteEnteteBase},
      {"ZipBase", InitialiserUniteZipBase, FinaliserUniteZipBase},
      {"EnvoiBaseAssistance", InitialiserUniteEnvoiBaseAssistance, FinaliserUniteEnvoiBaseAssistance},
      {"DBase", InitialiserUniteDBase, FinaliserUniteDBase},
      {"ExportQuivel", InitialiserUniteExportQuivel, FinaliserUniteExportQuivel},
      {"VerificationBase", InitialiserUniteVerificationBase, FinaliserUniteVerificationBase},
  };
  return Unites;
}

// Appends to what Sequence already holds, lowest layer first, since each layer may rely on those
// before it.
void AjouterUnitesJusquABase(TSequenceUnites& Sequence) {
  Sequence.Ajouter(UnitesRuntime());
  Sequence.Ajouter(UnitesContainers());
  Sequence.Ajouter(UnitesObjectDB());
  Sequence.Ajouter(UnitesModel());
  Sequence.Ajouter(UnitesBase());
}

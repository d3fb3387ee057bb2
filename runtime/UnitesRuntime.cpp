/*
 * Gathers the start and stop routines of the runtime layer into one ordered table. A
 * TSequenceUnites copies the rows, runs the start routines from top to bottom and the stop
 * routines from bottom to top. A row's place is therefore its dependency rule: a unit can rely on
 * the units above it both while it starts and while it stops. When a start routine throws, only
 * the units above it are stopped later.
 */
#include "runtime/UnitesRuntime.h"

#include "runtime/Abonnement.h"
#include "runtime/Arbres.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Chiffrement.h"
#include "runtime/Classes.h"
#include "runtime/Comparable.h"
#include "runtime/Debug.h"
#include "runtime/Domaine.h"
#include "runtime/EgaCoule.h"
#include "runtime/Memoire.h"
#include "runtime/Noyau.h"
#include "runtime/Objet.h"
#include "runtime/Protocole.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Registre.h"
#include "runtime/Serialisation.h"
#include "runtime/Services.h"
#include "runtime/Tracable.h"
#include "runtime/TraceSimple.h"
#include "runtime/Verification.h"
#include "runtime/VxDirectory.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"
#include "runtime/VxStream.h"
#include "runtime/Xi.h"

std::span<const TypeUnite> UnitesRuntime() {
  // Moving a row changes both orders at once. TraceSimple, for example, starts after Protocole and
  // before Debug, so its stop, which deletes the traces still alive, runs once Noyau and Debug
  // have stopped and before Protocole does. A null stop routine is skipped, yet its unit still
  // counts as started.
  static const TypeUnite Unites[] = {
      {"Memoire", InitialiserUniteMemoire, FinaliserUniteMemoire},
      // Before every unit that registers resource strings; stopped after them.
      {"ChainesRessources", InitialiserUniteChainesRessources, FinaliserUniteChainesRessources},
      {"ChaineUnicode", InitialiserUniteChaineUnicode, FinaliserUniteChaineUnicode},
      {"Domaine", InitialiserUniteDomaine, FinaliserUniteDomaine},
      {"Xi", InitialiserUniteXi, FinaliserUniteXi},
      {"Objet", InitialiserUniteObjet, FinaliserUniteObjet},
      {"Abonnement", InitialiserUniteAbonnement, FinaliserUniteAbonnement},
      {"Comparable", InitialiserUniteComparable, nullptr},
      // Stopped after every unit started later: its stop runs the finalisable classes.
      {"Classes", InitialiserUniteClasses, FinaliserUniteClasses},
      {"Tracable", InitialiserUniteTracable, FinaliserUniteTracable},
      {"Serialisation", InitialiserUniteSerialisation, FinaliserUniteSerialisation},
      {"VxStream", InitialiserUniteVxStream, FinaliserUniteVxStream},
      // Their event identifiers are drawn in this order.
      {"Services", InitialiserUniteServices, FinaliserUniteServices},
      {"RamasseMiettes", InitialiserUniteRamasseMiettes, FinaliserUniteRamasseMiettes},
      {"Arbres", InitialiserUniteArbres, FinaliserUniteArbres},
      {"Verification", InitialiserUniteVerification, FinaliserUniteVerification},
      {"VxPath", InitialiserUniteVxPath, FinaliserUniteVxPath},
      {"VxFile", InitialiserUniteVxFile, FinaliserUniteVxFile},
      {"VxDirectory", InitialiserUniteVxDirectory, FinaliserUniteVxDirectory},
      {"Chiffrement", InitialiserUniteChiffrement, FinaliserUniteChiffrement},
      {"Registre", InitialiserUniteRegistre, FinaliserUniteRegistre},
      {"Protocole", InitialiserUniteProtocole, FinaliserUniteProtocole},
      {"TraceSimple", InitialiserUniteTraceSimple, FinaliserUniteTraceSimple},
      {"Debug", InitialiserUniteDebug, FinaliserUniteDebug},
      {"EgaCoule", InitialiserUniteEgaCoule, nullptr},
      {"Noyau", InitialiserUniteNoyau, FinaliserUniteNoyau},
  };
  // The span owns nothing: it points into the table, which must stay static to outlive this call.
  return Unites;
}

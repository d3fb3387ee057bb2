#include "model/tables/Voisinage.h"

#include <algorithm>
#include <utility>

#include "model/tables/EcritureLignes.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/TraceSimple.h"

namespace {

TypeTraceTables GTrace = nullptr;
IServeurDonnees* GServeur = nullptr;
IFicheGlobales* GFiche = nullptr;

}  // namespace

TypeTraceTables DefinirTraceTables(TypeTraceTables Trace) { return std::exchange(GTrace, Trace); }

void TracerTables(std::string_view Ligne) {
  if (GTrace) {
    GTrace(Ligne);
    return;
  }
  // Written whatever the trace's level: a refused row or an interrupted load is always worth its line.
  TTraceSimple Trace("FichiersTables", CheminTraceServeur(), true, 0, false);
  Trace.Ecrire(Ligne);
}

IServeurDonnees* EnregistrerServeurDonnees(IServeurDonnees* Serveur) { return std::exchange(GServeur, Serveur); }
IFicheGlobales* EnregistrerFicheGlobales(IFicheGlobales* Fiche) { return std::exchange(GFiche, Fiche); }
IServeurDonnees* ServeurDonneesEnregistre() { return GServeur; }
IFicheGlobales* FicheGlobales() { return GFiche; }

bool OrdreModificationDiffuse(uint8_t Operation, int32_t NumeroTable, uint32_t Ident, std::span<const uint8_t> Ligne) {
  return GServeur && GServeur->OrdreModificationDiffuse(Operation, NumeroTable, Ident, Ligne);
}

void DiffuserModification(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees, bool Force) {
  if (GServeur) GServeur->DiffuserModification(Code, Valeur, Donnees, Force);
}

void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t> Donnees, bool Force) {
  if (!GServeur || (!Force && ProfondeurCommandes() != 1)) return;
  PointSynchronisation();
  GServeur->RepondreRequete(Code, Statut, Donnees, Force);
  if (Force) ReinitialiserProfondeurCommandes();
}

bool SynchronisationsDifferees() { return GServeur && GServeur->SynchronisationsDifferees(); }

void MarquerBaseModifiee() {
  if (GFiche) GFiche->MarquerBaseModifiee();
}

void ProgrammerExportAutomatique() {
  if (GFiche) GFiche->ProgrammerExportAutomatique();
}

std::vector<uint8_t> ComposerOrdreModification(uint8_t Operation, int32_t NumeroTable, uint32_t Ident,
                                               std::span<const uint8_t> Ligne) {
  std::vector<uint8_t> Ordre(DecalageOrdreLigne + Ligne.size());
  Ordre[DecalageOrdreOperation] = Operation;
  EcrireLE<int32_t>(Ordre.data() + DecalageOrdreNumeroTable, NumeroTable);
  EcrireLE<uint32_t>(Ordre.data() + DecalageOrdreIdent, Ident);
  std::copy(Ligne.begin(), Ligne.end(), Ordre.begin() + DecalageOrdreLigne);
  return Ordre;
}

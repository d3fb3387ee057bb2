#include "model/tables/Voisinage.h"

#include <algorithm>
#include <utility>

#include "model/tables/AnnulationRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/TraceSimple.h"

namespace {

TypeTraceTables GTrace = nullptr;
IServeurDonnees* GServeur = nullptr;
IFicheGlobales* GFiche = nullptr;

// What a request that may still be undone tells, in order: its row orders, and the parameter
// changes that come after one of them (so that clients get both in the request's order).
struct TypeDiffusionRetenue {
  bool Ligne;
  uint8_t Operation;
  int32_t NumeroTable;  // or the parameter's value
  uint32_t Code;        // or the row's identifier
  bool Force;
  size_t Debut, Taille;
};
bool GRetenir = false;
std::vector<TypeDiffusionRetenue> GRetenues;
std::vector<uint8_t> GOctetsRetenus;

void Retenir(const TypeDiffusionRetenue& Diffusion, std::span<const uint8_t> Octets) {
  GRetenues.push_back(Diffusion);
  GRetenues.back().Debut = GOctetsRetenus.size();
  GRetenues.back().Taille = Octets.size();
  GOctetsRetenus.insert(GOctetsRetenus.end(), Octets.begin(), Octets.end());
}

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
  if (!GServeur) return false;
  if (!GRetenir) return GServeur->OrdreModificationDiffuse(Operation, NumeroTable, Ident, Ligne);
  Retenir({true, Operation, NumeroTable, Ident, false, 0, 0}, Ligne);
  return true;
}

void DiffuserModification(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees, bool Force) {
  if (!GServeur) return;
  // A parameter lives in the header, outside the rows an undo puts back: told as it changes, after
  // the rows the request changed before it.
  if (GRetenues.empty()) {
    GServeur->DiffuserModification(Code, Valeur, Donnees, Force);
    return;
  }
  Retenir({false, 0, Valeur, Code, Force, 0, 0}, Donnees);
}

void RetenirDiffusions(bool Retenir) { GRetenir = Retenir; }

void EnvoyerDiffusionsRetenues() {
  // Taken first: a send may reach code that broadcasts again.
  std::vector<TypeDiffusionRetenue> Liste;
  std::vector<uint8_t> Octets;
  Liste.swap(GRetenues);
  Octets.swap(GOctetsRetenus);
  for (const TypeDiffusionRetenue& D : Liste) {
    if (!GServeur) break;
    const std::span<const uint8_t> Donnees(Octets.data() + D.Debut, D.Taille);
    if (D.Ligne)
      GServeur->OrdreModificationDiffuse(D.Operation, D.NumeroTable, D.Code, Donnees);
    else
      GServeur->DiffuserModification(D.Code, D.NumeroTable, Donnees, D.Force);
  }
  // Their storage serves the next request.
  if (GRetenues.empty()) {
    Liste.clear();
    Octets.clear();
    GRetenues.swap(Liste);
    GOctetsRetenus.swap(Octets);
  }
}

void OublierDiffusionsRetenues() { OublierDiffusionsRetenuesDepuis(0); }

size_t DiffusionsRetenues() { return GRetenues.size(); }

void OublierDiffusionsRetenuesDepuis(size_t Nombre) {
  if (Nombre >= GRetenues.size()) return;
  // The parameters among them stay told: an undo does not put them back.
  std::vector<TypeDiffusionRetenue> Parametres;
  std::vector<uint8_t> Octets;
  for (size_t i = Nombre; i < GRetenues.size(); ++i) {
    const TypeDiffusionRetenue& D = GRetenues[i];
    if (D.Ligne) continue;
    Parametres.push_back(D);
    Parametres.back().Debut = Octets.size();
    Octets.insert(Octets.end(), GOctetsRetenus.begin() + static_cast<ptrdiff_t>(D.Debut),
                  GOctetsRetenus.begin() + static_cast<ptrdiff_t>(D.Debut + D.Taille));
  }
  GOctetsRetenus.resize(GRetenues[Nombre].Debut);
  GRetenues.resize(Nombre);
  for (TypeDiffusionRetenue& D : Parametres) {
    D.Debut += GOctetsRetenus.size();
    GRetenues.push_back(D);
  }
  GOctetsRetenus.insert(GOctetsRetenus.end(), Octets.begin(), Octets.end());
}

void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t> Donnees, bool Force) {
  if (!GServeur || (!Force && ProfondeurCommandes() != 1)) return;
  // What the request changed until its answer is kept: the requester is told it is done.
  ValiderRequeteEnCours();
  PointSynchronisation();
  EnvoyerDiffusionsRetenues();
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

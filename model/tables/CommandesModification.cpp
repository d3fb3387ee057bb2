/*
 * Routes a modification request to the function of its family and guards the state around that
 * call. `ExecuterCommandeModification` notes the command stack's depth and opens an undo scope.
 * `ExecuterSelonFamille` then picks the function: a replacement kept in this unit's globals when
 * there is one, else the entry of the constant table. A normal return validates the scope; an
 * exception undoes the changes, then restores the depth. Family 0x26 goes one step further,
 * through an interface pointer registered at run time.
 */
#include "model/tables/CommandesModification.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "model/placement/ModificationPeriode.h"
#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/CommandesCours.h"
#include "model/resources/CommandesEleves.h"
#include "model/resources/CommandesRessources.h"
#include "model/resources/CompositionGroupes.h"
#include "model/resources/GroupesSalles.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/AnnulationRequete.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/Civilites.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/Cursus.h"
#include "model/tables/DemiPension.h"
#include "model/tables/Familles.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/Libelles.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SaisieIndisponibilites.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Formatage.h"

namespace {

// Null until someone registers. Calls go straight through this pointer, so the registrant must put
// the previous value back before its object dies.
ICommandesVerificationBase* GVerificationBase = nullptr;

// A free function, because the constant table can only hold plain function pointers. The pointer
// is looked up at each call, so a registration made later takes effect without touching the table.
bool ExecuterCommandeVerificationBase(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  return GVerificationBase && GVerificationBase->ExecuterCommandeVerificationBase(Requete, Valeur, Taille, Parametre);
}

// Each family's unit fills its own entry with its dispatcher as it is written.
constexpr TypeFamilleCommandes Familles[] = {
    {0x00010000, "ParametresGeneraux", ExecuterCommandeParametresGeneraux, nullptr},
    {0x00020000, "JoursOuvresBase", ExecuterCommandeJoursOuvresBase, nullptr},
    {0x00030000, "DemiPension", ExecuterCommandeDemiPension, nullptr},
    {0x00040000, "LibellesHeures", ExecuterCommandeLibellesHeures, nullptr},
    {0x00050000, "Options", ExecuterCommandeOptions, nullptr},
    {0x00060000, "Civilites", ExecuterCommandeCivilites, nullptr},
    {0x00070000, "Ponderations", ExecuterCommandePonderations, nullptr},
    {0x00080000, "Calendriers", ExecuterCommandeCalendriers, nullptr},
    {0x00090000, "JoursFeries", ExecuterCommandeJoursFeries, nullptr},
    {0x000A0000, "Disciplines", nullptr, nullptr},  // names only: never an operation
    {0x000B0000, "Familles", ExecuterCommandeFamilles, nullptr},
    {0x000C0000, "SousFamilles", ExecuterCommandeSousFamilles, nullptr},
    {0x000D0000, "TypologiesCours", ExecuterCommandeTypologiesCours, nullptr},
    {0x000E0000, "Matieres", ExecuterCommandeMatieres, nullptr},
    {0x000F0000, "RelationsMatieres", ExecuterCommandeRelationsMatieres, nullptr},
    {0x00100000, "Cursus", ExecuterCommandeCursus, nullptr},
    {0x00110000, "Ressources", ExecuterCommandeRessources, nullptr},
    {0x00120000, "Partitions", ExecuterCommandePartitions, nullptr},
    {0x00130000, "RelationsFamille", ExecuterCommandeRelationsFamille, nullptr},
    {0x00140000, "RelationsRessources", ExecuterCommandeRelationsRessources, nullptr},
    {0x00150000, "RelationsPartition", ExecuterCommandeRelationsPartition, nullptr},
    {0x00160000, "ApportsMatiere", ExecuterCommandeApportsMatiere, nullptr},
    {0x00170000, "LibellesClasse", ExecuterCommandeLibellesClasses, nullptr},
    {0x00180000, "RegroupementsCours", ExecuterCommandeRegroupementsCours, nullptr},
    {0x00190000, "Cours", ExecuterCommandeCours, nullptr},
    {0x001A0000, "RelationsCours", ExecuterCommandeRelationsCours, nullptr},
    {0x001B0000, "RelationsParenteCours", ExecuterCommandeRelationsParenteCours, nullptr},
    {0x001C0000, "Periodes", ExecuterCommandePeriodes, nullptr},
    {0x001D0000, "IndisponibilitesRessources", ExecuterCommandeIndisponibilitesRessources, nullptr},
    {0x001E0000, "IndisponibilitesCours", ExecuterCommandeIndisponibilitesCours, nullptr},
    {0x001F0000, "Indisponibilites", ExecuterCommandeIndisponibilites, nullptr},
    {0x00200000, "AccesLimitesRessources", ExecuterCommandeAccesLimitesRessources, nullptr},
    {0x00210000, "AccesLimitesCours", ExecuterCommandeAccesLimitesCours, nullptr},
    {0x00220000, "QuotitesProfesseurs", ExecuterCommandeQuotitesProfesseurs, nullptr},
    {0x00230000, "CompositionGroupes", ExecuterCommandeCompositionGroupes, nullptr},
    {0x00240000, "GroupesDeSalles", ExecuterCommandeGroupesDeSalles, nullptr},
    {0x00250000, "StatutsProfesseur", ExecuterCommandeStatutsProfesseurs, nullptr},
    {0x00260000, "VerificationBase", ExecuterCommandeVerificationBase, nullptr},
    {0x00270000, "MemosCours", ExecuterCommandeMemos, nullptr},
    {0x00280000, "Pays", ExecuterCommandePays, nullptr},
    {0x00290000, "Lieux", ExecuterCommandeLieux, nullptr},
    {0x002A0000, "Eleves", ExecuterCommandeEleves, nullptr},
    {0x002B0000, "RelationsRessourceEleve", ExecuterCommandeRelationsRessourceEleve, nullptr},
    {0x002C0000, "LibellesSalle", ExecuterCommandeLibellesSalles, nullptr},
    {0x002D0000, "PublicationSurInternet", ExecuterCommandePublicationSurInternet, nullptr},
    {0x002E0000, "ModalitesAdmission", ExecuterCommandeModesAdmission, nullptr},
    {0x002F0000, "LiensPartie", ExecuterCommandeLiensPartie, nullptr},
    // The three families of the sites go to one dispatcher, which is given the family.
    {0x00300000, "Sites", nullptr, ExecuterCommandeSites},
    {0x00310000, "TrajetsSite", nullptr, ExecuterCommandeSites},
    {0x00320000, "ParametresSites", nullptr, ExecuterCommandeSites},
    {0x00330000, "RelationsRessourceMatiere", ExecuterCommandeRelationsRessourceMatiere, nullptr},
    {0x00340000, "Modules", ExecuterCommandeModules, nullptr},
    {0x00350000, "RelationsCursusModule", ExecuterCommandeRelationsCursusModule, nullptr},
    {0x00360000, "RelationsApportPeriode", ExecuterCommandeRelationsApportPeriode, nullptr},
};

// Number of the last family, and so the table's size. A new family needs its row and this bound
// raised together, or the assertion below stops the build.
constexpr uint32_t FamilleMax = 0x36;
// Both ends are included: 0x30, 0x31 and 0x32 are the families whose function also receives the
// family.
constexpr uint32_t PremiereFamilleSites = 0x30, DerniereFamilleSites = 0x32;

// Checks at compile time that each row sits where its value says. Row i = 6 must hold 7 << 16,
// which is 0x00070000.
constexpr bool FamillesEnOrdre() {
  for (uint32_t i = 0; i < std::size(Familles); ++i) {
    if (Familles[i].Famille != (i + 1) << 16) return false;
    const bool Sites = i + 1 >= PremiereFamilleSites && i + 1 <= DerniereFamilleSites;
    // Rejects only a pointer in the wrong column. A row with both pointers null passes, as family
    // 0x0A does.
    if (Sites ? Familles[i].Executer != nullptr : Familles[i].ExecuterSites != nullptr) return false;
  }
  return true;
}
// `ExecuterSelonFamille` indexes the table without comparing the family it finds there, so a row
// out of place would send requests to another family's dispatcher.
static_assert(std::size(Familles) == FamilleMax && FamillesEnOrdre(),
              "entry k is family k + 1; only the sites families take the sites dispatcher");

// Indexed by the family number itself, unlike the table, which uses the number less one. Slot 0
// therefore stays unused, and a null slot means that the table's own dispatcher applies.
std::array<TypeExecuterCommande, FamilleMax + 1> GRemplacements{};
// A single slot for the three sites families, which share one dispatcher.
TypeExecuterCommandeSites GRemplacementSites = nullptr;

// Picks the function at each call, a replacement winning over the table. Code 0x00070003 gives
// family 0x00070000 and number 7, so slot 7 of the replacements, then row 6 of the table.
bool ExecuterSelonFamille(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  const uint32_t Famille = FamilleCommande(Requete);
  const uint32_t Numero = Famille >> 16;
  // Must come before the subtraction below: number 0 would wrap around and index far outside the
  // table.
  if (Numero == 0 || Numero > FamilleMax) return false;
  const TypeFamilleCommandes& Entree = Familles[Numero - 1];
  // Sites families consult only `GRemplacementSites`; a slot of `GRemplacements` filled for one of
  // them has no effect here.
  if (Numero >= PremiereFamilleSites && Numero <= DerniereFamilleSites) {
    const TypeExecuterCommandeSites Sites = GRemplacementSites ? GRemplacementSites : Entree.ExecuterSites;
    return Sites && Sites(Famille, Requete, Valeur, Taille, Parametre);
  }
  // Both sources may be null, as for family 0x0A without a replacement; the answer is then False
  // and nothing runs.
  const TypeExecuterCommande Dispatcher = GRemplacements[Numero] ? GRemplacements[Numero] : Entree.Executer;
  return Dispatcher && Dispatcher(Requete, Valeur, Taille, Parametre);
}

}  // namespace

bool ExecuterCommandeModification(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  // Read before anything is pushed, so that it is the depth to return to. It may be above 0 when
  // the call is made inside another command.
  const uint32_t Profondeur = ProfondeurCommandes();
  // Declared outside the try block so that both handlers can still reach it.
  TRequeteAnnulable Annulable;
  try {
    const bool Resultat = ExecuterSelonFamille(Requete, Valeur, Taille, Parametre);
    // Reached on False as well as True. A dispatcher that answers False keeps what it has already
    // changed; only an exception undoes it.
    Annulable.Valider();
    return Resultat;
  } catch (const EErreurRequete& Erreur) {
    // Undone before the depth comes back: its return to 0 is a sync point.
    Annulable.Annuler();
    RestaurerProfondeurCommandes(Profondeur);
    // The text is in Latin-1. The literal is cut after \xE9 because a hexadecimal escape takes
    // every hex digit that follows, and the next letter, e, is one.
    TracerTables(FormaterTexte("Requ\xEAte %.8x refus\xE9" "e (%u octet(s) de donn\xE9" "es) : %s",
                               {Requete, Taille, Erreur.what()}));
    return false;
  } catch (...) {
    // Same order as in the handler above, for the same reason. The bare `throw` then passes on the
    // original exception with its own type.
    Annulable.Annuler();
    RestaurerProfondeurCommandes(Profondeur);
    throw;
  }
}

// The span views a constant of static storage, so it stays valid for the whole run. Replacements
// do not show in it.
std::span<const TypeFamilleCommandes> FamillesCommandes() { return Familles; }

ICommandesVerificationBase* EnregistrerCommandesVerificationBase(ICommandesVerificationBase* Commandes) {
  // Handing back the old pointer lets registrations nest, each one restoring what it found.
  return std::exchange(GVerificationBase, Commandes);
}

bool CommandesVerificationBaseDisponibles() {
  // The replacement counts because `ExecuterSelonFamille` prefers it to the table's function. The
  // slot is 0x00260000 >> 16, that is 0x26 or 38.
  return GVerificationBase != nullptr || GRemplacements[FamilleCommande(0x00260000) >> 16] != nullptr;
}

TypeExecuterCommande RemplacerExecuteurFamille(uint32_t Famille, TypeExecuterCommande Executer) {
  // The mask also accepts a full command code: 0x00070003 reaches slot 7, like 0x00070000.
  const uint32_t Numero = FamilleCommande(Famille) >> 16;
  // Null here means an unknown family, but it is also the answer when no replacement was in place;
  // the caller cannot tell them apart.
  if (Numero == 0 || Numero > FamilleMax) return nullptr;
  return std::exchange(GRemplacements[Numero], Executer);
}

TypeExecuterCommandeSites RemplacerExecuteurSites(TypeExecuterCommandeSites Executer) {
  // Acts on the three sites families at once. Null gives each of them back its own table entry.
  return std::exchange(GRemplacementSites, Executer);
}

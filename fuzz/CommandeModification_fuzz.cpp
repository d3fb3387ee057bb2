// Arbitrary modification requests, as a hostile or broken client would send them, run through the
// central dispatcher on a small base in a temporary folder: each input starts from a new base with
// its default rows, then runs its requests one after another. The base is made once (its files are
// made to reach the disk, which costs a hundred syncs); after each input the tables whose rows it
// changed (every change is broadcast) get back their store, their file's bytes and free slots from a
// copy in memory, the other stores their current row, and the header's values are read back when
// they changed: each input meets the same base.
//
// A request is: a selector byte, two bytes of operation, four bytes of value, a size byte and that
// many bytes of data. The selector's bit 7 clear sends the request to one of the families written so
// far (by its six low bits, modulo the number of entries: the weightings 0x07, the sites 0x30, the
// journeys 0x31, the site settings 0x32, the general parameters 0x01, the working days 0x02, the holidays
// 0x09, the half-board 0x03, the hour labels 0x04, the placement options 0x05, the civilities 0x06, the
// calendars 0x08, the course groupings 0x18, the teacher quotas 0x22, the teacher statuses 0x25, the
// countries 0x28, the places 0x29, the admission modes 0x2E, the families 0x0B, the sub-families 0x0C,
// the family assignments 0x13, the typologies 0x0D, the cursus 0x10, the modules 0x34, the
// cursus-module relations 0x35, the subject contributions 0x16, the contributions per period 0x36,
// the unavailabilities of resources 0x1D and of courses 0x1E and by table 0x1F, the students 0x2A,
// their memberships 0x2B, the links between parts 0x2F, the resources of the courses 0x1A, the
// courses 0x19, the partition relations 0x15 and the access grants 0x20 and 0x21), which
// so get most of the requests; set,
// to the family (selector
// mod 0x37); its bit 6 makes the value a row
// identifier of the family's table (row size × (value mod 64); value mod 64 for the settings) so
// that requests name rows that exist. The seeds hold requests of every family of the table, those
// that have no operation yet (0x0A, 0x1C, 0x26) and those the selector reaches only by its bit 7
// (the parent relations 0x1B, the memos 0x27, the publication 0x2D) included.
//
// After each request the command stack must be empty, and after each input every table's file must
// hold exactly the rows of its store, each in the slot its identifier names, every journey must
// join two sites that exist, the holidays must be maximal runs of days: no two overlapping or
// touching, every link between parts must have its reverse with the same flag, and every row of the
// resources of the courses must name a course and a resource that exist, a course holding one row per
// resource but for room groups; a relation from a group must name a class or a part, one from a room
// group a room, and no room may be in two room groups; no parent relation, unavailability or access grant may
// name a course that does not exist, no row of any table may name a resource that is gone (a deletion's
// cascade missed it), and every split course's weeks and placed weeks must be the unions of its pieces'.
// Any crash, leak, undefined behaviour, exception or disagreement is a finding.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/EnteteBase.h"
#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "model/UnitesModel.h"
#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Cours.h"
#include "model/resources/Eleves.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/Civilites.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/Cursus.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Familles.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/UnitesRuntime.h"
#include "tests/generateur/ReferencesRessourcesEssai.h"
#include "tests/model/IndisponibilitesEssai.h"

namespace {

// The tables whose rows the running input changed, from their broadcasts.
std::set<int32_t> GTouchees;

// Answers must carry what their code promises: a creation its 4-byte identifier.
class TServeurFuzz final : public IServeurDonnees {
 public:
  bool OrdreModificationDiffuse(uint8_t Operation, int32_t NumeroTable, uint32_t, std::span<const uint8_t>) override {
    if (Operation > OperationSuppression || NumeroTable < 1 || NumeroTable > NombreTablesInscrites) std::abort();
    GTouchees.insert(NumeroTable);
    return true;
  }
  void DiffuserModification(uint32_t, int32_t, std::span<const uint8_t>, bool) override {}
  void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t> Donnees, bool) override {
    if (Code == CM_CREER_PONDERATION && (Donnees.size() != 4 || Statut > 1)) std::abort();
  }
};

void SansTrace(std::string_view) {}

std::string GDossier;
TServeurFuzz* GServeur = nullptr;

std::string LireFichier(const std::string& Nom) {
  std::ifstream Flux(Nom, std::ios::binary | std::ios::ate);
  std::string Octets(static_cast<size_t>(std::max<std::streamoff>(Flux.tellg(), 0)), '\0');
  if (!Flux || !Flux.seekg(0).read(Octets.data(), static_cast<std::streamsize>(Octets.size()))) std::abort();
  return Octets;
}

// The bytes of table Code's file.
std::string LireFichierTable(int32_t Code) {
  const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)]);
  if (!D) std::abort();
  return LireFichier(NomFichierTable(*D));
}

// The store's rows and the file's live slots agree: same count, and each row's value in its slot.
void VerifierFichierPonderations() {
  const std::string Octets = LireFichierTable(CT_PON);
  const auto* Fichier = reinterpret_cast<const uint8_t*>(Octets.data());
  const size_t Slots = Octets.size() / TailleLignePonderation;
  size_t Vivantes = 0;
  for (size_t k = 1; k < Slots; ++k)
    if (LireLE<uint32_t>(Fichier + k * TailleLignePonderation) != 0xFFFFFFFF) ++Vivantes;
  void* T = TablePonderations.Magasin();
  if (static_cast<size_t>(XiNombreEnregistrements(T)) != Vivantes) std::abort();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    const TypePonderation& P = TablePonderations.Ligne();
    const size_t Slot = static_cast<uint32_t>(P.Ident) / TailleLignePonderation;
    if (P.Ident % TailleLignePonderation || Slot == 0 || Slot >= Slots ||
        LireLE<uint32_t>(Fichier + Slot * TailleLignePonderation) != P.Valeur)
      std::abort();
  }
}

// The same for the holidays, and their intervals in the order of their days are maximal runs.
void VerifierJoursFeries() {
  const std::string Octets = LireFichierTable(CT_JRF);
  const auto* Fichier = reinterpret_cast<const uint8_t*>(Octets.data());
  const size_t Slots = Octets.size() / TailleLigneJourFerie;
  size_t Vivantes = 0;
  for (size_t k = 1; k < Slots; ++k)
    if (LireLE<uint64_t>(Fichier + k * TailleLigneJourFerie) != ~uint64_t{0}) ++Vivantes;
  void* T = TableJoursFeries.Magasin();
  const auto Lignes = static_cast<size_t>(XiNombreEnregistrements(T));
  if (Lignes != Vivantes) std::abort();
  double FinPrecedente = -1e300;
  size_t Vus = 0;
  for (bool Ok = XiAllerAuPremier(T, IndexDebutJourFerie); Ok && Vus < Lignes; Ok = XiAllerAuSuivant(T, IndexDebutJourFerie), ++Vus) {
    const TypeJourFerie& J = TableJoursFeries.Ligne();
    const size_t Slot = static_cast<uint32_t>(J.Ident) / TailleLigneJourFerie;
    if (J.Ident % TailleLigneJourFerie || Slot == 0 || Slot >= Slots ||
        LireDoubleLE(Fichier + Slot * TailleLigneJourFerie) != J.Debut ||
        LireDoubleLE(Fichier + Slot * TailleLigneJourFerie + 8) != J.Fin)
      std::abort();
    if (J.Debut > J.Fin || J.Debut != std::trunc(J.Debut) || J.Fin != std::trunc(J.Fin) || J.Debut <= FinPrecedente + 1)
      std::abort();
    FinPrecedente = J.Fin;
  }
}

// The live slots of a file of Slots slots of Taille bytes: those not all 0xFF, the header's aside.
size_t SlotsVivants(const uint8_t* Fichier, size_t Slots, uint32_t Taille) {
  size_t Vivants = 0;
  for (size_t k = 1; k < Slots; ++k)
    if (std::any_of(Fichier + k * Taille, Fichier + (k + 1) * Taille, [](uint8_t O) { return O != 0xFF; })) ++Vivants;
  return Vivants;
}

// The same for a table whose rows start with their record number and store their `Ident` first in
// the file (the sites, the journeys); Verifier checks each row against its file row.
template <class R, class V>
void VerifierFichierAIdent(int32_t Code, TTableUnite<R>& Table, uint32_t Taille, V&& Verifier) {
  const std::string Octets = LireFichierTable(Code);
  const auto* Fichier = reinterpret_cast<const uint8_t*>(Octets.data());
  const size_t Slots = Octets.size() / Taille;
  const size_t Vivantes = SlotsVivants(Fichier, Slots, Taille);
  void* T = Table.Magasin();
  if (static_cast<size_t>(XiNombreEnregistrements(T)) != Vivantes) std::abort();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    const R& L = Table.Ligne();
    const size_t Slot = L.NumeroEnregistrement / Taille;
    if (L.NumeroEnregistrement % Taille || Slot == 0 || Slot >= Slots ||
        LireLE<int32_t>(Fichier + Slot * Taille) != L.Ident || !Verifier(L, Fichier + Slot * Taille))
      std::abort();
  }
}

void VerifierFichiersSites() {
  VerifierFichierAIdent(CT_SIT, TableSites, TailleLigneSite, [](const TypeSite& S, const uint8_t* Ligne) {
    return LireLE<uint32_t>(Ligne + DecalageSiteCouleur) == S.Couleur &&
           std::memcmp(Ligne + DecalageSiteNom, S.Nom, LongueurNomSite + 1) == 0;
  });
  const auto Trajet = [](const TypeTrajetSite& T, const uint8_t* Ligne) {
    const TSites& Sites = InstanceSites();
    const int32_t Ident1 = Sites.IdentSite(T.Site1), Ident2 = Sites.IdentSite(T.Site2);
    return Ident1 != 0 && Ident2 != 0 && LireLE<int32_t>(Ligne + DecalageTrajetSite1) == Ident1 &&
           LireLE<int32_t>(Ligne + DecalageTrajetSite2) == Ident2 &&
           LireLE<int32_t>(Ligne + DecalageTrajetDuree) == T.Duree;
  };
  VerifierFichierAIdent(CT_TSI, TableTrajetsSites, TailleLigneTrajetSite, Trajet);
}

// One table of the base as made once: a copy of its store and its current row, its file's slots and
// bytes.
struct TypeTableSauvee {
  void* Magasin = nullptr;
  uint32_t Courant = 0;
  TypeEnsembleTrie Libres, Refuses;
  uint32_t Emplacements = 0;
  std::string Fichier;
};
// By table number − 1; no store for a placeholder. On the heap, never freed: the stores it holds stay
// reachable while the fuzzer leaves through exit().
std::vector<TypeTableSauvee>& GTables = *new std::vector<TypeTableSauvee>;
TypeEnteteBase GEntete;
std::vector<uint8_t> GImageEntete;

// The header's values in memory replaced by those of GImageEntete, read as a new base's header is: its
// table files are not asked about on disk.
void RelireEntete() {
  CreationBaseEnCours = true;
  TFluxMemoire Flux(GImageEntete.data(), GImageEntete.size());
  LireEnteteBase(Flux);
  CreationBaseEnCours = false;
  if (ChargementInterrompu) std::abort();
}

void Sauver() {
  // The values as a header read back gives them (a new base's backup frequency 0 reads as 1), so
  // that reading the image back gives them again.
  GImageEntete = EncoderEnteteBase(EnteteDepuisGlobales());
  RelireEntete();
  GEntete = EnteteDepuisGlobales();
  GImageEntete = EncoderEnteteBase(GEntete);
  GTables.resize(static_cast<size_t>(NombreTablesInscrites));
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable& D = *DescripteurTable(n);
    if (EstInscriptionReservee(D) || !D.Table || !*D.Table) continue;
    TypeTableSauvee& S = GTables[static_cast<size_t>(n - 1)];
    XiDupliquer(static_cast<const void*>(*D.Table), S.Magasin);
    if (!S.Magasin) std::abort();
    S.Courant = XiNumeroCourant(*D.Table);
    EnsembleCopier(D.EmplacementsLibres, S.Libres);
    EnsembleCopier(D.EmplacementsRefuses, S.Refuses);
    S.Emplacements = D.NombreEmplacements;
    S.Fichier = LireFichier(NomFichierTable(D));
  }
}

// The base back as Sauver found it. A table no broadcast named whose rows or slots changed anyway is
// put back too.
void Retablir() {
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    DescripteurFichierTable& D = *DescripteurTable(n);
    const TypeTableSauvee& S = GTables[static_cast<size_t>(n - 1)];
    if (!S.Magasin) continue;
    const bool Changee = GTouchees.count(n) != 0 ||
                         XiNombreEnregistrements(*D.Table) != XiNombreEnregistrements(S.Magasin) ||
                         D.NombreEmplacements != S.Emplacements || D.EmplacementsLibres.Nombre != S.Libres.Nombre;
    if (!Changee) {
      XiAllerA(*D.Table, S.Courant);
      continue;
    }
    AbandonnerEcritures(D);
    XiLiberer(*D.Table);
    XiDupliquer(static_cast<const void*>(S.Magasin), *D.Table);
    if (!*D.Table) std::abort();
    EnsembleCopier(S.Libres, D.EmplacementsLibres);
    EnsembleCopier(S.Refuses, D.EmplacementsRefuses);
    D.NombreEmplacements = S.Emplacements;
    OublierNumerosLus(n);
    std::ofstream Fichier(NomFichierTable(D), std::ios::binary | std::ios::trunc);
    if (!Fichier.write(S.Fichier.data(), static_cast<std::streamsize>(S.Fichier.size()))) std::abort();
  }
  GTouchees.clear();
  if (EnteteDepuisGlobales() != GEntete) RelireEntete();
  if (EnteteDepuisGlobales() != GEntete) std::abort();
}

// The families written so far, and the row size of their tables (0: no rows, the settings).
constexpr struct {
  uint32_t Famille;
  uint32_t TailleLigne;
} FamillesEcrites[] = {
    {0x07, TailleLignePonderation},
    {0x30, TailleLigneSite},
    {0x31, TailleLigneTrajetSite},
    {0x32, 0},
    {0x01, 0},
    {0x02, 0},
    {0x09, TailleLigneJourFerie},
    {0x07, TailleLignePonderation},
    {0x03, 0},
    {0x04, 0},
    {0x05, 0},
    {0x01, 0},
    {0x0D, TailleLigneTypologieCours},
    {0x10, TailleLigneCursus},
    {0x34, TailleLigneCursus},
    {0x35, TailleLigneRelationCursusModule},
    {0x06, TailleLigneCivilite},
    {0x08, TailleLigneCalendrier},
    {0x18, TailleLigneRegroupementCours},
    {0x22, TailleLigneQuotitesProfesseur},
    {0x25, TailleLigneStatutProfesseur},
    {0x28, TailleLignePays},
    {0x29, TailleLigneLieu},
    {0x2E, TailleLigneModalite},
    {0x0B, TailleLigneFamille},
    {0x0C, TailleLigneSousFamille},
    {0x13, TailleLigneRelationFamille},
    // The unavailabilities name their resources (0x1D, 0x1F) or courses (0x1E) by identifier.
    {0x1D, TailleLigneRessource},
    {0x1E, TailleLigneCours},
    {0x1F, TailleLigneRessource},
    {0x16, TailleLigneApportMatiere},
    {0x36, TailleLigneRelationApportPeriode},
    {0x2A, TailleLigneEleve},
    {0x2B, TailleLigneRelationRessourceEleve},
    {0x2F, TailleLigneLienPartie},
    {0x0E, TailleLigneMatiere},
    {0x0F, TailleLigneRelationMatieres},
    {0x33, TailleLigneRelationRessourceMatiere},
    // The resources' fields, their relations, the class and room labels and the partitions.
    {0x11, TailleLigneRessource},
    {0x14, TailleLigneRelationRessources},
    {0x17, TailleLigneLibelle},
    {0x2C, TailleLigneLibelle},
    {0x12, TailleLignePartition},
    // The resources of the courses: a row by its identifier, courses and resources in the data.
    {0x1A, TailleLigneRelationCours},
    // The courses: a course by its identifier in the value.
    {0x19, TailleLigneCours},
    // The composition of groups and the room groups: resources and courses by identifier.
    {0x23, TailleLigneRessource},
    {0x24, TailleLigneRessource},
    // The partition relations and the access grants to rooms and courses: grants by identifier.
    {0x15, TailleLigneRelationPartition},
    {0x20, TailleLigneAccesLimite},
    {0x21, TailleLigneAccesLimiteCours}};
static_assert(std::size(FamillesEcrites) <= 64, "the selector's six low bits pick the entry");

// The reference tables, the families and the assignments, the typologies, cursus, modules, their
// relations, the subject contributions and the contributions per period, the students, their
// memberships and the links between parts, the subjects and their relations, the resources, their
// relations, labels and partitions: each checked through the offset of its `Ident`.
constexpr int32_t TablesReference[] = {CT_CIV, CT_CAL, CT_RGC, CT_APP, CT_STP, CT_PAY, CT_LIE, CT_MAD, CT_FMR,
                                       CT_SFM, CT_RFM, CT_TYP, CT_CUR, CT_MDL, CT_RCM, CT_PAM, CT_RAP,
                                       CT_ELE, CT_RRE, CT_LPP, CT_MAT, CT_RLM, CT_RRM, CT_RES, CT_RLR,
                                       CT_LCL, CT_LSL, CT_PRT, CT_RLC};

// The links between parts: the row (A, B) exists exactly when (B, A) does, with the same flag.
void VerifierLiensPartie() {
  std::set<std::pair<uint32_t, uint32_t>> Obligatoires, Facultatifs;
  void* T = TableLiensPartie.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    const TypeLienPartie& L = TableLiensPartie.Ligne();
    if (L.Ressource1 == L.Ressource2) std::abort();
    (L.Obligatoire ? Obligatoires : Facultatifs).emplace(L.Ressource1, L.Ressource2);
  }
  for (const auto* Paires : {&Obligatoires, &Facultatifs})
    for (const auto& [A, B] : *Paires)
      if (Paires->count({B, A}) == 0) std::abort();
}

// Every row of the resources of the courses names a course and a resource that exist, of the kind it
// keeps; a course holds one row per resource, but for a room group (a room whose room count is not 1).
void VerifierRelationsCours() {
  std::set<std::pair<uint32_t, uint32_t>> Couples;
  void* T = TableRelationsCours.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    const TypeRelationCours L = TableRelationsCours.Ligne();
    if (!XiAllerA(TableCours.Magasin(), L.Cours) || !XiAllerA(TableRessources.Magasin(), L.Ressource)) std::abort();
    const TypeRessource& R = TableRessources.Ligne();
    if (R.Genre != L.GenreRessource) std::abort();
    const bool GroupeDeSalles = R.Genre == GR_Salle && R.NombreSalles != 1;
    if (!Couples.emplace(L.Cours, L.Ressource).second && !GroupeDeSalles) std::abort();
  }
}

// The compositions the walks trust: a relation from a group to another resource names a class or a
// part, one from a room to another resource names a room, and no room is in two room groups.
void VerifierRelationsRessources() {
  std::set<uint32_t> SallesGroupees;
  void* T = TableRelationsRessources.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    const TypeRelationRessources L = TableRelationsRessources.Ligne();
    if (L.Ressource1 == L.Ressource2) continue;
    if (!XiAllerA(TableRessources.Magasin(), L.Ressource2)) std::abort();
    const uint8_t Genre2 = TableRessources.Ligne().Genre;
    if (!XiAllerA(TableRessources.Magasin(), L.Ressource1)) std::abort();
    const uint8_t Genre1 = TableRessources.Ligne().Genre;
    if (Genre1 == GR_Groupe && Genre2 != GR_Classe && !EstPartie(Genre2)) std::abort();
    if (Genre1 == GR_Salle && (Genre2 != GR_Salle || !SallesGroupees.insert(L.Ressource2).second))
      std::abort();
  }
}

// No row of the parent relations or of the access grants names a course that does not exist, and a
// parent's weeks and placed weeks are the unions of its pieces'.
void VerifierCours() {
  struct TypeUnion {
    TypeDomaineHebdomadaire Semaines, SemainesPlacees;
  };
  std::map<uint32_t, TypeUnion> Unions;
  void* T = TableRelationsParenteCours.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    const TypeRelationParenteCours L = TableRelationsParenteCours.Ligne();
    if (!XiAllerA(TableCours.Magasin(), L.Parent) || TableCours.Ligne().GenreCours != GC_Parent) std::abort();
    if (!XiAllerA(TableCours.Magasin(), L.Fils)) std::abort();
    TypeUnion& U = Unions[L.Parent];
    U.Semaines = U.Semaines | TableCours.Ligne().Semaines;
    U.SemainesPlacees = U.SemainesPlacees | TableCours.Ligne().SemainesPlacees;
  }
  void* A = TablePRC.Magasin();
  for (bool Ok = XiAllerAuPremier(A, 0); Ok; Ok = XiAllerAuSuivant(A, 0))
    if (!XiAllerA(TableCours.Magasin(), TablePRC.Ligne().Cours)) std::abort();
  for (const auto& [Parent, U] : Unions) {
    if (!XiAllerA(TableCours.Magasin(), Parent)) std::abort();
    const TypeCours& C = TableCours.Ligne();
    if (!(C.Semaines == U.Semaines) || !(C.SemainesPlacees == U.SemainesPlacees)) std::abort();
  }
}

// Table Code's file holds exactly its store's rows: as many live slots as rows, and in the slot each
// row's `Ident` names the bytes the table's save converter makes of it now.
void VerifierFichierTable(int32_t Code) {
  DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)]);
  if (!D || !D->Table || !*D->Table || D->TailleLigne == 0) std::abort();
  const uint32_t Taille = D->TailleLigne;
  const std::string Octets = LireFichierTable(Code);
  const auto* Fichier = reinterpret_cast<const uint8_t*>(Octets.data());
  const size_t Slots = Octets.size() / Taille;
  const size_t Vivantes = SlotsVivants(Fichier, Slots, Taille);
  void* T = *D->Table;
  if (static_cast<size_t>(XiNombreEnregistrements(T)) != Vivantes) std::abort();
  std::vector<uint8_t> Image(Taille);
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    const uint32_t Ident = LireLE<uint32_t>(static_cast<const uint8_t*>(T) + D->DecalageIdent);
    const size_t Slot = Ident / Taille;
    std::fill(Image.begin(), Image.end(), 0);
    if (Ident % Taille || Slot == 0 || Slot >= Slots ||
        !D->ConvertirEcriture(T, Image.data(), Ident, OperationModification) ||
        std::memcmp(Image.data(), Fichier + Slot * Taille, Taille) != 0)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesModel()});
  EnregistrerDialogues(nullptr);
  DefinirTraceTables(SansTrace);
  // Rows reach the file at once; the disk's syncs would only slow the run.
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);
  std::string Modele = (std::filesystem::temp_directory_path() / "ky-fuzz-XXXXXX").string();
  if (!mkdtemp(Modele.data())) std::abort();
  GDossier = Modele;
  NomBaseCourante = GDossier + "/Fuzz.SMP";
  GServeur = new TServeurFuzz;  // lives to the end: the fuzzer leaves through exit()
  EnregistrerServeurDonnees(GServeur);
  std::atexit([] {
    std::error_code Erreur;
    std::filesystem::remove_all(GDossier, Erreur);
  });
  CreerToutesTables();
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n)
    if (!CreerFichierTable(n)) std::abort();
  CreerStructuresParDefaut();
  // A header naming no HTML root page leaves the name in memory as it is: the base names one, so
  // that reading its header back gives it back whatever an input left.
  if (!SetFichierRacineHTML("index.htm")) std::abort();
  Sauver();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  size_t i = 0;
  while (i + 8 <= Taille) {
    const uint8_t Selecteur = Donnees[i];
    const auto& Ecrite = FamillesEcrites[(Selecteur & 63) % std::size(FamillesEcrites)];
    const uint32_t Famille = Selecteur & 0x80 ? Selecteur % 0x37 : Ecrite.Famille;
    const uint32_t Operation = static_cast<uint32_t>(Donnees[i + 1]) << 8 | Donnees[i + 2];
    uint32_t Valeur = LireLE<uint32_t>(Donnees + i + 3);
    if (Selecteur & 0x40) Valeur = (Ecrite.TailleLigne ? Ecrite.TailleLigne : 1) * (Valeur % 64);
    const size_t N = std::min<size_t>(Donnees[i + 7], Taille - i - 8);
    const uint8_t* Parametre = N ? Donnees + i + 8 : nullptr;
    i += 8 + N;
    ExecuterCommandeModification(0x80000000u | Famille << 16 | Operation, Valeur, static_cast<uint32_t>(N), Parametre);
    if (ProfondeurCommandes() != 0) std::abort();
  }
  VerifierFichierPonderations();
  VerifierFichiersSites();
  VerifierJoursFeries();
  for (const int32_t Code : TablesReference) VerifierFichierTable(Code);
  for (const int32_t Code : {CT_IRS, CT_ICR, CT_CRS, CT_RPC, CT_PRC, CT_RRU}) VerifierFichierTable(Code);
  // Each element's rows stay apart and merged, and name an element that exists.
  for (const std::string& Defaut : {essai_tables::DefautIndisponibilites(TableIndisponibilitesRessources, TableRessources),
                                    essai_tables::DefautIndisponibilites(TableIndisponibilitesICR, TableCours)})
    if (!Defaut.empty()) {
      std::fprintf(stderr, "%s\n", Defaut.c_str());
      std::abort();
    }
  VerifierLiensPartie();
  // No row of any table names a resource that is gone.
  for (const std::string& Faute : essai_references::RessourcesAbsentesNommees()) {
    std::fprintf(stderr, "%s\n", Faute.c_str());
    std::abort();
  }
  VerifierRelationsCours();
  VerifierRelationsRessources();
  VerifierCours();
  Retablir();
  return 0;
}

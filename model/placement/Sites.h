// Sites, the journeys between them and the site settings.
//
// An establishment may teach on several sites. The base keeps the sites (file ".SIT"), the journeys
// between pairs of sites (file ".TSI", each with the time it takes or the rule that forbids it) and
// a settings record of 36 bytes kept in the base's header: whether the site rules apply, up to three
// pauses of the day during which a resource may change site, and the most site changes a day.
// `TSites` (one object, `InstanceSites`) is the way every other part reaches them; the two stores
// follow the table-unit pattern (model/tables/TablesUnite.h), one unit for both tables.
//
// A row is known by its record number, the identifier its slot in the file gives it (requests,
// broadcasts and journeys name sites by it); a site or journey also carries its own `Ident`, taken
// from its counter in `CompteursTables`, which is what the file of journeys stores for its sites.
// The default site is the one named by the current language's text of "SupEtatNomSiteDefaut": it
// cannot be renamed or deleted.
//
// How it fails. A command whose row does not exist, whose insert meets a duplicate (a site's name,
// ignoring case, or a journey's ordered pair) or that targets the default site changes nothing and
// answers False (status 0); list commands go on with the other rows. Request data are read whole
// before anything changes (model/tables/LecteurRequete.h): a short request changes nothing. Deleting
// a site first gives its courses no site and moves its rooms to their default site, each through its
// own unit's operation under the deletion's command; a site still named after that (no such
// operation installed) is not deleted (see `DefinirControleSiteNomme`), so that no reference is left
// dangling.
//
// Main thread only, one request at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"
#include "runtime/Flux.h"

class TUsedSites;
class TUsedTrajetsSites;

// ---- Rows -------------------------------------------------------------------------------------------

// The longest name of a site.
inline constexpr uint32_t LongueurNomSite = 30;

// A site in memory. `Nom` is a short string: a length byte, then the characters, zeros after them.
struct TypeSite {
  uint32_t NumeroEnregistrement;  // the slot identifier; index 2, not unique
  int32_t Ident;                  // index 1, unique
  uint8_t Nom[LongueurNomSite + 1];  // index 3, unique, in the user's locale, ignoring case
  uint8_t Reserve;
  uint32_t Couleur;
};
static_assert(sizeof(TypeSite) == 44 && offsetof(TypeSite, Ident) == 4 && offsetof(TypeSite, Nom) == 8 &&
              offsetof(TypeSite, Couleur) == 40);

// A journey in memory: from site row `Site1` to site row `Site2`, its code `Duree` (below).
struct TypeTrajetSite {
  uint32_t NumeroEnregistrement;  // index 2, not unique
  int32_t Ident;                  // index 1, unique
  uint32_t Site1;                 // index 3: (Site1, Site2), unique
  uint32_t Site2;                 // index 4: (Site2, Site1), not unique
  int32_t Duree;
};
static_assert(sizeof(TypeTrajetSite) == 20 && offsetof(TypeTrajetSite, Site1) == 8 &&
              offsetof(TypeTrajetSite, Duree) == 16);

inline constexpr int32_t IndexIdentSite = 1, IndexNumeroSite = 2, IndexNomSite = 3;
inline constexpr int32_t IndexIdentTrajet = 1, IndexNumeroTrajet = 2, IndexSitesTrajet = 3,
                         IndexSitesInversesTrajet = 4;

// The file rows. ".SIT", 40 bytes: Int32 `Ident` at 0, `Nom` (length byte and 30 characters) at 4, a
// reserved zero byte at 35, Int32 `Couleur` at 36. ".TSI", 16 bytes: Int32 `Ident`, the `Ident` of
// `Site1`, that of `Site2`, `Duree`.
inline constexpr uint32_t TailleLigneSite = 40;
inline constexpr uint32_t DecalageSiteIdent = 0, DecalageSiteNom = 4, DecalageSiteReserve = 35,
                          DecalageSiteCouleur = 36;
static_assert(DecalageSiteNom + LongueurNomSite + 1 == DecalageSiteReserve &&
              DecalageSiteReserve + 1 == DecalageSiteCouleur && DecalageSiteCouleur + 4 == TailleLigneSite);
inline constexpr uint32_t TailleLigneTrajetSite = 16;
inline constexpr uint32_t DecalageTrajetIdent = 0, DecalageTrajetSite1 = 4, DecalageTrajetSite2 = 8,
                          DecalageTrajetDuree = 12;
static_assert(DecalageTrajetDuree + 4 == TailleLigneTrajetSite);

// A journey's code. 0 or more: its time in minutes. -1: the two sites not on the same day. -n (2 ≤ n <
// 2147483645): not within n days. The three lowest: not within the same week, 2 weeks, 4 weeks. Below
// them nothing is a code (its opposite is no Int32).
inline constexpr int32_t TrajetPasLaMemeSemaine = -2147483647;
inline constexpr int32_t TrajetPasEnDeuxSemaines = -2147483646;
inline constexpr int32_t TrajetPasEnQuatreSemaines = -2147483645;
constexpr bool EstCodeTrajet(int32_t Duree) { return Duree >= TrajetPasLaMemeSemaine; }

// The colour of a new default site (the system's button face).
inline constexpr uint32_t CouleurSiteParDefaut = 0xFF00000F;

// The stores; `Ligne()` is each one's working record.
extern TTableUnite<TypeSite> TableSites;
extern TTableUnite<TypeTrajetSite> TableTrajetsSites;

// ---- Settings ---------------------------------------------------------------------------------------

struct TypePauseSite {
  uint8_t Active;    // not 0: resources may change site during it
  int32_t Position;  // the place of the day
  bool operator==(const TypePauseSite&) const = default;
};

// `ParametresSites`, stored as 36 bytes in the base's header (offsets below). The block is stored as
// it is: its 12 reserved bytes (the 3 after the activation byte and after each pause's byte) are kept
// as read and written back, 0 in the defaults.
inline constexpr uint32_t NombreOctetsReservesSites = 12;
struct TypeParametresSites {
  uint8_t ActivationSites;  // 0 sites not managed, 1 managed, 2 managed with pauses
  TypePauseSite Pauses[3];
  int32_t MaxChangementsProfesseurs;  // site changes a day of a teacher
  int32_t MaxChangementsEleves;       // of groups, classes and parts
  std::array<uint8_t, NombreOctetsReservesSites> Reserve{};  // offsets 1-3, 5-7, 13-15, 21-23
  bool operator==(const TypeParametresSites&) const = default;
};
inline constexpr uint32_t TailleParametresSites = 36;
inline constexpr uint32_t DecalageActivationSites = 0, DecalagePausesSites = 4, TaillePauseSite = 8,
                          DecalagePositionPause = 4, DecalageMaxChangementsProfesseurs = 28,
                          DecalageMaxChangementsEleves = 32;
static_assert(DecalagePausesSites + 3 * TaillePauseSite == DecalageMaxChangementsProfesseurs &&
              DecalageMaxChangementsEleves + 4 == TailleParametresSites);

// ---- The facade -------------------------------------------------------------------------------------

class TSites {
 public:
  TSites();
  TSites(const TSites&) = delete;
  TSites& operator=(const TSites&) = delete;

  // The stores' lifecycle, which needs no facade (the all-tables routines call it at any time).
  // Frees any stores and makes both, empty (sites 3 orderings, journeys 4). / Frees them.
  static void CreerTables();
  static void LibererTables();
  // Registers ".SIT" then ".TSI": their table numbers follow one another.
  static void InscrireTables();
  // Push / pop the current rows of both tables.
  static void EmpilerPositions();
  static void DepilerPositions();

  // The settings back to their defaults, from `NombrePlacesParJour`: no site rule, pauses off at
  // places 1, day / 2 (3 for a day under 8 places) and max(that + 3, day) − 1, 3 changes a day.
  void Reinitialiser();
  // Read / write the 36 bytes of the settings at the stream's position, little-endian, the reserved
  // bytes as read. A stream that ends first throws EErreurLectureFlux, the settings kept; one
  // that refuses the write throws EErreurEcritureFlux.
  void LireParametres(TFlux& Flux);
  void EcrireParametres(TFlux& Flux) const;
  const TypeParametresSites& ParametresSites() const { return FParametres; }

  // The dispatcher of families 0x30 (sites), 0x31 (journeys) and 0x32 (settings): Famille is the
  // request's family in place. False for any other family and for a code the family does not have.
  bool ExecuterCommande(uint32_t Famille, uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

  // The settings as the placement reads them. `PauseActive`: False for N outside 1 to 3;
  // `PositionPause`: `NombrePlacesParJour` − 1 for N outside 1 to 3. `MaxChangements` by resource
  // kind: a teacher (0) the teachers' maximum, kinds 1 to 4 the students', others `NombrePlacesParJour`.
  uint8_t Activation() const { return FParametres.ActivationSites; }
  bool SitesGeres() const { return FParametres.ActivationSites != 0; }
  bool AvecPauses() const { return FParametres.ActivationSites == 2; }
  bool PauseActive(int32_t N) const;
  int32_t PositionPause(int32_t N) const;
  int32_t MaxChangements(uint8_t Genre) const;

  // The site a new element of kind Genre gets: none (0) for a group (kind 1), else the default site's
  // row, 0 when it is missing. The current rows do not move.
  uint32_t SiteParDefaut(uint8_t Genre) const;
  // Site row Site's `Ident`, 0 when no such row.
  int32_t IdentSite(uint32_t Site) const;
  // True with Site := the row of that `Ident`; else False with Site := SiteParDefaut(Genre).
  bool SiteOuDefaut(int32_t Ident, uint32_t& Site, uint8_t Genre) const;
  // Site row Site's name, empty when no such row.
  std::string NomSite(uint32_t Site) const;
  // The row of the site of that `Ident` / name (compared as the index does), 0 when none.
  uint32_t SiteDIdent(int32_t Ident) const;
  uint32_t SiteDeNom(std::string_view Nom) const;
  // The default site's name: the current language's text, cut to 30 characters.
  static std::string NomSiteParDefaut();

  // ---- Operations (each pushes its command code; see the table of codes) -----------------------
  // `CM_CREER_SITES_PAR_DEFAUT`: inserts the default site (refused when it exists).
  void CreerSitesParDefaut();
  // `CM_CREER_SITE`: a site of that name and colour, `Ident` := counter + 1, then a journey of code 0
  // each way between it and every other site; all or nothing (the counters back as they were).
  // Answers the client its status and the new row. True when made.
  bool CreerSite(std::string_view Nom, uint32_t Couleur);
  // `CM_MODIFIER_NOM_SITE` / `CM_MODIFIER_COULEUR_SITE` of row Site; the default site keeps its name.
  bool ModifierNomSite(uint32_t Site, std::string_view Nom);
  bool ModifierCouleurSite(uint32_t Site, uint32_t Couleur);
  // The list forms: each row in turn; False when one failed.
  bool ModifierNomSites(std::string_view Nom, const std::vector<int32_t>& Sites);
  bool ModifierCouleurSites(uint32_t Couleur, const std::vector<int32_t>& Sites);
  // `CM_SUPPRIMER_SITE`: refused for the default site; its courses get no site, its rooms move to
  // the rooms' default site, every journey from or to it goes, then the site. Refused, those changes
  // kept, when something still names it (see `DefinirControleSiteNomme`).
  bool SupprimerSite(uint32_t Site);
  // `CM_SUPPRIMER_SITES_DU_TABLEAU`: answers status 1 and the set of the rows deleted; the set.
  std::vector<int32_t> SupprimerSites(const std::vector<int32_t>& Sites);
  // `CM_SUPPRIMER_TOUS_LES_SITES`: every site but the default one, then the default site when it is
  // missing. False when a site stayed.
  bool SupprimerTousLesSites();

  // `CM_CREER_TRAJETSITE` from the site of `Ident` Ident1 to that of Ident2: refused when either is
  // missing, the pair exists or Duree is no code. Answers its status and the new row.
  bool CreerTrajet(int32_t Ident1, int32_t Ident2, int32_t Duree);
  // `CM_MODIFIER_DUREETRAJET_TRAJETSITE` of row Trajet, and its list form.
  bool ModifierDureeTrajet(uint32_t Trajet, int32_t Duree);
  bool ModifierDureeTrajets(int32_t Duree, const std::vector<int32_t>& Trajets);
  // `CM_SUPPRIMER_TRAJETSITE`, `CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU` (answers status 1 and the rows
  // deleted), `CM_SUPPRIMER_TOUS_LES_TRAJETSSITE`.
  bool SupprimerTrajet(uint32_t Trajet);
  std::vector<int32_t> SupprimerTrajets(const std::vector<int32_t>& Trajets);
  void SupprimerTousLesTrajets();

  // Family 0x32. A value equal to the stored one changes nothing (True); otherwise it is stored, the
  // header rewritten, the base marked modified and the change broadcast. Refused: N outside 1 to 3, a
  // position outside the day (0 to `NombrePlacesParJour` − 1), a maximum below 0.
  bool ModifierActivation(uint8_t Activation);
  bool ModifierActivationPause(int32_t N, uint8_t Active);
  bool ModifierPositionPause(int32_t N, int32_t Position);
  bool ModifierMaxChangementsProfesseurs(int32_t Maximum);
  bool ModifierMaxChangementsEleves(int32_t Maximum);

  // ---- The placement's view (model/placement/SitesUtilises.h) ------------------------------------
  // Utilises := a new set over Semaines (remembering the rooms when AvecUtilisateurs) of the sites
  // the current course uses: its own site, on its placed weeks (SemainesPlacees) or its weeks, and
  // True; else the site of each of its rooms on that room's relation weeks, and whether no two of
  // them share a week. The current rows are put back.
  bool SitesUtilises(std::unique_ptr<TUsedSites>& Utilises, const TypeDomaineHebdomadaire& Semaines,
                     bool AvecUtilisateurs, bool SemainesPlacees) const;
  // Stores into Trajets every journey leaving (direction 1) or reaching (direction 0) one of its used
  // sites. The current rows are put back.
  void RemplirTrajets(TUsedTrajetsSites& Trajets) const;

 private:
  TypeParametresSites FParametres{};
};

// The facade, made on first use (the unit's start makes it), and its release at the unit's stop.
TSites& InstanceSites();
void LibererInstanceSites();

// ---- Whether a course or a resource names a site ------------------------------------------------------

// Answers whether an element of its kind still names site row Site. The units of the resources and
// of the courses install theirs; with none installed, nothing names a site.
using TypeSiteNomme = bool (*)(uint32_t Site);
enum TypeNommeurSite : int32_t { NS_Cours = 0, NS_Ressources = 1 };
// Installs the routine of that kind and answers the previous one, for the caller to put back.
TypeSiteNomme DefinirControleSiteNomme(TypeNommeurSite Nommeur, TypeSiteNomme Controle);
// Whether any installed routine says that site row Site is named; whether that of one kind says so.
bool SiteNomme(uint32_t Site);
bool SiteNommePar(TypeNommeurSite Nommeur, uint32_t Site);
// Moves the rooms of a site being deleted to site row Remplacante (the rooms' default site), through
// the resources' own operation. The resources' field operations install it; while none is, a site a
// room names is not deleted. Answers the previous one, for the caller to put back.
using TypeReporterSite = void (*)(uint32_t Supprime, uint32_t Remplacant);
TypeReporterSite DefinirReportSiteSalles(TypeReporterSite Reporter);

// Gives the courses on a site being deleted no site, through the courses' own operation. The
// courses' unit installs it; while none is, a site a course names is not deleted. Answers the
// previous one, for the caller to put back.
using TypeReporterSiteCours = void (*)(uint32_t Supprime);
TypeReporterSiteCours DefinirReportSiteCours(TypeReporterSiteCours Reporter);

// ---- Merging a base with journeys (base/OuvertureBase.h) ------------------------------------------

// A journey of the open base set aside while another base is merged: its sites by `Ident`, which
// the merge keeps, while the rows they are known by may change.
struct TypeTrajetDeCote {
  int32_t Ident;
  int32_t IdentSite1, IdentSite2;
  int32_t Duree;
};
// Takes every journey out of the store, without writing the file (the merge holds the write-through
// off), and answers them.
std::vector<TypeTrajetDeCote> MettreTrajetsDeCote();
// After the merged journeys are read: whether each journey set aside can come back: no merged
// journey holds its `Ident` or its pair of sites, and both its sites are there.
bool TrajetsDeCoteDisjoints(const std::vector<TypeTrajetDeCote>& DeCote);
// Once every site has its row again (the merged base saved), puts the journeys back on the rows of
// their sites, then a journey of code 0 each way between every two sites that have none (a site of
// the open base and a merged one), as `CreerSite` makes them; the journeys' counter past the
// highest. False when one could not be put back.
bool RemettreTrajets(const std::vector<TypeTrajetDeCote>& DeCote);

// ---- Durations --------------------------------------------------------------------------------------

// H half-places as hours, Separateur, minutes, after the grid's steps per hour (1, 2, 4 or 6): with 6,
// minutes 5 × (H mod 12) of H div 12 hours; with 4, "00" "07" "15" "22" "30" "37" "45" "52" by H mod 8;
// with 2, "00" "15" "30" "45" by H mod 4; with 1, "00" or "30". When the separator then stands at the
// second character, a space goes in front. Empty for other steps and for H below 0. The separator
// defaults to the current language's text of "SupConstH".
std::string TexteDureePlaces(int32_t H);
std::string TexteDureePlaces(int32_t H, std::string_view Separateur);

// ---- The unit, as the all-tables routines and the dispatcher call it ----------------------------------

void CreerTablesSites();
void LibererTablesSites();
void CreerSitesParDefaut();
void EmpilerPositionsSites();
void DepilerPositionsSites();
void InscrireTablesSites();
bool ExecuterCommandeSites(uint32_t Famille, uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InitialiserUniteSites();
void FinaliserUniteSites();

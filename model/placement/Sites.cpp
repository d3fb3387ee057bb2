/*
 * Keeps two in-memory tables, sites and directed journeys between them, together with the pause
 * and change-limit settings, and carries out the commands that alter them. ExecuterCommande
 * decodes a request and calls the matching method, which works between EmpilerCommande and
 * DepilerCommande. Each table has one shared current row: a Trouver function moves it, and the
 * code then reads or edits it in place, so a search changes what the next line sees. In memory a
 * journey names its sites by row number, on disk by their Ident, so the sites must be loaded
 * before the journeys.
 */
#include "model/placement/Sites.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "model/tables/AnnulationRequete.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeSite> TableSites(CT_SIT);
constinit TTableUnite<TypeTrajetSite> TableTrajetsSites(CT_TSI);

namespace {

// The command families ExecuterCommande accepts; it also requires the family derived from the
// request code to be the one passed in.
constexpr uint32_t FamilleSites = 0x00300000, FamilleTrajets = 0x00310000, FamilleParametres = 0x00320000;

// One file row each, handed to Inscrire together with the matching row size.
uint8_t GTamponSite[TailleLigneSite];
uint8_t GTamponTrajet[TailleLigneTrajetSite];
std::unique_ptr<TSites> GInstance;
// Indexed by TypeNommeurSite. An empty slot counts as "does not name the site", and `.at()` throws
// on an index past the two slots.
std::array<TypeSiteNomme, 2> GControles{};
// The rooms' kind of resource, whose default site the rooms of a deleted site take.
constexpr uint8_t GenreSalle = 5;
// Both hooks may stay null. SupprimerSite then skips the move and refuses the deletion if the site
// is still named.
TypeReporterSite GReporterSalles = nullptr;
TypeReporterSiteCours GReporterCoursSites = nullptr;

// A reference to the current row, not a copy: moving the table's position changes what it shows,
// so copy a field out before the next search if it is needed later.
TypeSite& SiteCourant() { return TableSites.Ligne(); }
TypeTrajetSite& Trajet() { return TableTrajetsSites.Ligne(); }

// A short string of at most 30 characters, zeros after the text, so that equal names are equal bytes.
void EcrireNom(uint8_t (&Nom)[LongueurNomSite + 1], std::string_view Texte) {
  EcrireChaineCourte(Nom, LongueurNomSite, Texte);
}

std::string LireNom(const uint8_t (&Nom)[LongueurNomSite + 1]) { return std::string(VueChaineCourte(Nom)); }

// Positions the stores; True on an exact hit, the former current row kept otherwise. Row 0 is none.
bool TrouverSite(uint32_t Numero) {
  return Numero != 0 &&
         TableSites.TrouverIdent(IndexNumeroSite, offsetof(TypeSite, NumeroEnregistrement), Numero);
}
bool TrouverSiteDIdent(int32_t Ident) {
  // The cast just carries the bits through the unsigned parameter; the index itself was defined
  // with ComparerEntier on the signed field.
  return TableSites.TrouverIdent(IndexIdentSite, offsetof(TypeSite, Ident), static_cast<uint32_t>(Ident));
}
bool TrouverSiteDeNom(std::string_view Nom) {
  if (!TableSites.Existe()) return false;
  const uint32_t Avant = TableSites.NumeroCourant();
  // The store searches with the key held in the row itself, so the wanted name is written over the
  // current row first. On a miss, XiAllerA goes back to the record remembered in Avant.
  EcrireNom(SiteCourant().Nom, Nom);
  XiChercher(TableSites.Magasin(), IndexNomSite);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableSites.Magasin(), Avant);
  return false;
}
bool TrouverTrajet(uint32_t Numero) {
  return Numero != 0 &&
         TableTrajetsSites.TrouverIdent(IndexNumeroTrajet, offsetof(TypeTrajetSite, NumeroEnregistrement), Numero);
}

// The current site is the default one: its name compares equal, as the name index compares.
bool EstSiteParDefautCourant() {
  // No flag marks the default site; it is known by its translated name alone. The zeroed row gives
  // the comparison a key built by the same EcrireNom as the stored names.
  TypeSite Defaut{};
  EcrireNom(Defaut.Nom, TSites::NomSiteParDefaut());
  return ComparerChainesCourtes(SiteCourant().Nom, Defaut.Nom, LongueurNomSite + 1) == 0;
}

// The record numbers of every row of a store, in record-number order.
template <class R>
std::vector<uint32_t> NumerosDe(TTableUnite<R>& Table) {
  // The list is a snapshot, so a caller can insert or delete rows while going through it without
  // disturbing a walk of the store.
  std::vector<uint32_t> Numeros;
  if (!Table.Existe()) return Numeros;
  // Saves the caller's current row, which the walk below moves; Depiler brings it back.
  Table.Empiler();
  for (bool Ok = XiAllerAuPremier(Table.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(Table.Magasin(), 0))
    Numeros.push_back(Table.Ligne().NumeroEnregistrement);
  Table.Depiler();
  return Numeros;
}

// An insert with its `Ident` from the counter, which rises only when the row is in.
template <class R>
bool InsererAvecCompteur(TTableUnite<R>& Table, int32_t Compteur) {
  uint32_t& Valeur = CompteursTables[static_cast<size_t>(Compteur)];
  // With the counter at 7, the row is offered as 8. If Inserer fails, the counter stays at 7 and
  // the next attempt offers 8 again.
  Table.Ligne().Ident = static_cast<int32_t>(Valeur + 1);
  if (!Table.Inserer()) return false;
  Valeur = static_cast<uint32_t>(Table.Ligne().Ident);
  return true;
}

bool InsererSite(std::string_view Nom, uint32_t Couleur) {
  if (!TableSites.Existe()) return false;
  // Clears what the former current row left behind, its record number and Ident included, before
  // the new values go in.
  SiteCourant() = TypeSite{};
  EcrireNom(SiteCourant().Nom, Nom);
  SiteCourant().Couleur = Couleur;
  return InsererAvecCompteur(TableSites, CompteurSites);
}

// Site1 and Site2 are row numbers, not Idents; CreerTrajet translates before calling. The duration
// is not checked here, so callers pass 0 or a code already tested with EstCodeTrajet.
bool InsererTrajet(uint32_t Site1, uint32_t Site2, int32_t Duree) {
  if (!TableTrajetsSites.Existe()) return false;
  // The two zeros are the record number and the Ident; the latter is filled in by
  // InsererAvecCompteur just below.
  Trajet() = TypeTrajetSite{0, 0, Site1, Site2, Duree};
  return InsererAvecCompteur(TableTrajetsSites, CompteurTrajets);
}

// Deletes the current journey / site, written through.
bool SupprimerTrajetCourant() { return TableTrajetsSites.Supprimer(Trajet().NumeroEnregistrement); }
bool SupprimerSiteCourant() { return TableSites.Supprimer(SiteCourant().NumeroEnregistrement); }

// Deletes every journey from or to site row Numero.
void SupprimerTrajetsDuSite(uint32_t Numero) {
  // Both ends are tested, as a site is the start of some journeys and the end of others. The
  // callback returns false so that the walk goes on to the next row after a deletion.
  TableTrajetsSites.Parcourir(
      [](void* Argument) {
        const uint32_t S = *static_cast<const uint32_t*>(Argument);
        if (Trajet().Site1 == S || Trajet().Site2 == S) SupprimerTrajetCourant();
        return false;
      },
      &Numero);
}

// Lays out a list as a little-endian count followed by the values, 4 bytes each: {5, 9} gives 12
// bytes, holding 2, 5 and 9. An empty list is still 4 bytes, with a count of 0.
std::vector<uint8_t> Ensemble(const std::vector<int32_t>& Valeurs) {
  std::vector<uint8_t> Octets(4 + 4 * Valeurs.size());
  EcrireLE<int32_t>(Octets.data(), static_cast<int32_t>(Valeurs.size()));
  for (size_t i = 0; i < Valeurs.size(); ++i) EcrireLE<int32_t>(Octets.data() + 4 + 4 * i, Valeurs[i]);
  return Octets;
}

// The answer of a creation: its status, then the new row (4 zero bytes on failure).
void RepondreCreation(CodeCommandeModification Code, bool Succes, uint32_t Numero) {
  std::array<uint8_t, 4> Octets{};
  if (Succes) EcrireLE<uint32_t>(Octets.data(), Numero);
  RepondreRequete(Code, Succes ? 1 : 0, Octets, false);
}

// ---- File rows ----

// A row that no write of a site makes (one torn by a power cut, say) is refused rather than served:
// an identifier below 1, which no site is given, or a name whose length byte runs past its 30
// characters. Its identifier raises the counter even so, so that none on disk is given again.
bool LireSite(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion takes nothing from the row, so the buffer is not looked at.
  if (Operation == OperationSuppression) return true;
  const int32_t IdentSite = LireLE<int32_t>(Tampon + DecalageSiteIdent);
  uint32_t& Compteur = CompteursTables[CompteurSites];
  // The sign is tested before the cast: -1 read as unsigned is 4294967295 and would push the
  // counter to its top. With the counter at 4, a row holding 9 lifts it to 9 even if the row is
  // then refused.
  if (IdentSite > 0) Compteur = std::max(Compteur, static_cast<uint32_t>(IdentSite));
  if (IdentSite <= 0 || Tampon[DecalageSiteNom] > LongueurNomSite) return false;
  TypeSite& S = SiteCourant();
  S = TypeSite{};
  // The parameter Ident is the row number given by the caller; the site's own identifier is
  // IdentSite, read from the buffer. The two must not be swapped, as journeys point at the former
  // in memory and at the latter on disk.
  S.NumeroEnregistrement = Ident;
  S.Ident = IdentSite;
  CopierChaineCourte(S.Nom, Tampon + DecalageSiteNom, LongueurNomSite);
  S.Couleur = LireLE<uint32_t>(Tampon + DecalageSiteCouleur);
  return true;
}

bool EcrireSite(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeSite& S = SiteCourant();
  EcrireLE<int32_t>(Tampon + DecalageSiteIdent, S.Ident);
  CopierChaineCourte(Tampon + DecalageSiteNom, S.Nom, LongueurNomSite);
  EcrireLE<uint32_t>(Tampon + DecalageSiteCouleur, S.Couleur);
  // The row takes the number it is written under. InsererSite clears this field, and CreerSite
  // reads it after the insert to link the new journeys.
  S.NumeroEnregistrement = Ident;
  return true;
}

// A journey is loaded only when both its sites are (the sites' file is read first) and its code is
// one; its `Ident` raises the counter even so, so that no identifier on disk is given again.
bool LireTrajet(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const int32_t IdentTrajet = LireLE<int32_t>(Tampon + DecalageTrajetIdent);
  uint32_t& Compteur = CompteursTables[CompteurTrajets];
  if (IdentTrajet > 0) Compteur = std::max(Compteur, static_cast<uint32_t>(IdentTrajet));
  const TSites& Sites = InstanceSites();
  // The file holds site Idents, and the row in memory wants row numbers. SiteDIdent gives 0 for a
  // site that was not loaded, which makes the test below drop the journey.
  const uint32_t Site1 = Sites.SiteDIdent(LireLE<int32_t>(Tampon + DecalageTrajetSite1));
  const uint32_t Site2 = Sites.SiteDIdent(LireLE<int32_t>(Tampon + DecalageTrajetSite2));
  const int32_t Duree = LireLE<int32_t>(Tampon + DecalageTrajetDuree);
  if (Site1 == 0 || Site2 == 0 || !EstCodeTrajet(Duree)) return false;
  Trajet() = TypeTrajetSite{Ident, IdentTrajet, Site1, Site2, Duree};
  return true;
}

bool EcrireTrajet(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeTrajetSite& T = Trajet();
  const TSites& Sites = InstanceSites();
  EcrireLE<int32_t>(Tampon + DecalageTrajetIdent, T.Ident);
  // Turns row numbers back into Idents, the form LireTrajet resolves; a row number written as it
  // stands would be read back as some other site's Ident.
  EcrireLE<int32_t>(Tampon + DecalageTrajetSite1, Sites.IdentSite(T.Site1));
  EcrireLE<int32_t>(Tampon + DecalageTrajetSite2, Sites.IdentSite(T.Site2));
  EcrireLE<int32_t>(Tampon + DecalageTrajetDuree, T.Duree);
  T.NumeroEnregistrement = Ident;
  return true;
}

// A new table of sites gets the default site; a table read with rows keeps them as they are.
void CreerSiteParDefautSiVide() {
  // The row count is the test, not the presence of the default name: a loaded table holding other
  // sites gets nothing added.
  if (TableSites.Existe() && TableSites.NombreLignes() == 0) CreerSitesParDefaut();
}
bool CompleterSitesApresLecture() { return CompleterTableApresLecture(CreerSiteParDefautSiVide); }

// ---- Settings ----

// A setting changed by a command of family 0x32: stored, the header rewritten, the base marked and
// the change broadcast, unless the value is the stored one. EnDonnee: the new value goes as one byte
// of data, else in the value field.
template <class T>
bool ChangerParametre(CodeCommandeModification Code, T& Champ, T Valeur, bool EnDonnee) {
  EmpilerCommande(Code);
  if (Champ != Valeur) {
    // Champ refers to the setting itself, so it must change before the preferences are written, or
    // the old value would go to the header.
    Champ = Valeur;
    EcrirePreferences();
    MarquerBaseModifiee();
    if (EnDonnee) {
      const uint8_t Octet = static_cast<uint8_t>(Valeur);
      // The span points at the local Octet and is good for the length of this call.
      DiffuserModification(Code, 0, std::span<const uint8_t>(&Octet, 1), false);
    } else {
      DiffuserModification(Code, static_cast<int32_t>(Valeur), {}, false);
    }
  }
  // An unchanged value also ends in true: the setting is as asked, though nothing was written or
  // broadcast.
  DepilerCommande();
  return true;
}

}  // namespace

// ---- The facade ----

TSites::TSites() { Reinitialiser(); }

void TSites::CreerTables() {
  // The number given to Creer matches the indexes defined below, 3 for sites and 4 for journeys;
  // adding an index means raising it. The indexes are defined only when Creer returns true.
  if (TableSites.Creer(3)) {
    TableSites.DefinirIndex(IndexIdentSite, true, offsetof(TypeSite, Ident), 4, ComparerEntier);
    TableSites.DefinirIndex(IndexNumeroSite, false, offsetof(TypeSite, NumeroEnregistrement), 4, ComparerCardinal);
    TableSites.DefinirIndex(IndexNomSite, true, offsetof(TypeSite, Nom), LongueurNomSite + 1, ComparerChainesCourtes);
  }
  if (TableTrajetsSites.Creer(4)) {
    void* T = TableTrajetsSites.Magasin();
    TableTrajetsSites.DefinirIndex(IndexIdentTrajet, true, offsetof(TypeTrajetSite, Ident), 4, ComparerEntier);
    TableTrajetsSites.DefinirIndex(IndexNumeroTrajet, false, offsetof(TypeTrajetSite, NumeroEnregistrement), 4,
                                   ComparerCardinal);
    // Two-part keys over the same pair, in opposite orders: a journey from row 3 to row 5 is filed
    // under (3, 5) in the first index and (5, 3) in the second. The key parts are addresses inside
    // the current row, so this comes after Creer.
    XiDefinirIndex(T, IndexSitesTrajet, 2, true);
    XiDefinirPartieCle(T, IndexSitesTrajet, 1, &Trajet().Site1, 4, ComparerCardinal);
    XiDefinirPartieCle(T, IndexSitesTrajet, 2, &Trajet().Site2, 4, ComparerCardinal);
    XiDefinirIndex(T, IndexSitesInversesTrajet, 2, false);
    XiDefinirPartieCle(T, IndexSitesInversesTrajet, 1, &Trajet().Site2, 4, ComparerCardinal);
    XiDefinirPartieCle(T, IndexSitesInversesTrajet, 2, &Trajet().Site1, 4, ComparerCardinal);
  }
}

void TSites::LibererTables() {
  // Journeys go first, the reverse of CreerTables, since they refer to rows of the sites' table.
  TableTrajetsSites.Liberer();
  TableSites.Liberer();
}

void TSites::InscrireTables() {
  TableSites.Inscrire(".SIT", GTamponSite, TailleLigneSite, LireSite, EcrireSite, CompleterSitesApresLecture,
                      TrouverSite);
  // Registered after the sites because LireTrajet looks both ends up among the loaded sites. The
  // null is where the sites pass their completion step; an empty journeys table is left empty.
  TableTrajetsSites.Inscrire(".TSI", GTamponTrajet, TailleLigneTrajetSite, LireTrajet, EcrireTrajet, nullptr,
                             TrouverTrajet);
}

// Saves the current row of both tables. Each call needs its DepilerPositions, which unwinds in the
// reverse order.
void TSites::EmpilerPositions() {
  TableSites.Empiler();
  TableTrajetsSites.Empiler();
}

void TSites::DepilerPositions() {
  TableTrajetsSites.Depiler();
  TableSites.Depiler();
}

void TSites::Reinitialiser() {
  const int32_t Jour = NombrePlacesParJour;
  // Sets the three pauses, all inactive, at place 1, mid-day and the last place. A day of 20
  // places gives 1, 10 and 19. Below 8 places the middle is fixed at 3 and the last is at least 5:
  // a day of 6 gives 1, 3 and 5. The grid is read at this moment, so a later change of grid does
  // not move the pauses.
  const int32_t Pause2 = Jour < 8 ? 3 : Jour / 2;
  FParametres = TypeParametresSites{0, {{0, 1}, {0, Pause2}, {0, std::max(Pause2 + 3, Jour) - 1}}, 3, 3};
}

namespace {

// The offset in the settings block of reserved byte i: three after the activation byte, then three
// after each pause's byte.
constexpr uint32_t OctetReserveSites(uint32_t i) {
  // Example: i = 7 belongs to the second pause, since 7 / 3 - 1 = 1, and is the second byte of its
  // three, since 7 % 3 = 1. With the pauses at 4 and 8 bytes each, that is 4 + 8 + 1 + 1 = 14.
  return i < 3 ? DecalageActivationSites + 1 + i : DecalagePausesSites + (i / 3 - 1) * TaillePauseSite + 1 + i % 3;
}
// Pins the block layout at build time: a changed offset or pause size that moves one of these
// bytes stops the compilation.
static_assert(OctetReserveSites(0) == 1 && OctetReserveSites(3) == 5 && OctetReserveSites(6) == 13 &&
              OctetReserveSites(11) == 23);

}  // namespace

void TSites::LireParametres(TFlux& Flux) {
  uint8_t Octets[TailleParametresSites];
  // A short read throws here, before FParametres is touched.
  if (Flux.Lire(Octets, sizeof Octets) != sizeof Octets) throw EErreurLectureFlux("Erreur de lecture du flux");
  TypeParametresSites P{};
  P.ActivationSites = Octets[DecalageActivationSites];
  for (uint32_t i = 0; i < 3; ++i) {
    const uint8_t* Pause = Octets + DecalagePausesSites + i * TaillePauseSite;
    P.Pauses[i] = TypePauseSite{Pause[0], LireLE<int32_t>(Pause + DecalagePositionPause)};
  }
  P.MaxChangementsProfesseurs = LireLE<int32_t>(Octets + DecalageMaxChangementsProfesseurs);
  P.MaxChangementsEleves = LireLE<int32_t>(Octets + DecalageMaxChangementsEleves);
  // The reserved bytes are carried along so that EcrireParametres can put them back unchanged.
  for (uint32_t i = 0; i < NombreOctetsReservesSites; ++i) P.Reserve[i] = Octets[OctetReserveSites(i)];
  // Replaced in one go, once the whole block is decoded.
  FParametres = P;
}

void TSites::EcrireParametres(TFlux& Flux) const {
  // Zeroed first, so a byte of the block that no line below sets goes out as 0 rather than as
  // stack content.
  uint8_t Octets[TailleParametresSites] = {};
  Octets[DecalageActivationSites] = FParametres.ActivationSites;
  for (uint32_t i = 0; i < 3; ++i) {
    uint8_t* Pause = Octets + DecalagePausesSites + i * TaillePauseSite;
    Pause[0] = FParametres.Pauses[i].Active;
    EcrireLE<int32_t>(Pause + DecalagePositionPause, FParametres.Pauses[i].Position);
  }
  EcrireLE<int32_t>(Octets + DecalageMaxChangementsProfesseurs, FParametres.MaxChangementsProfesseurs);
  EcrireLE<int32_t>(Octets + DecalageMaxChangementsEleves, FParametres.MaxChangementsEleves);
  for (uint32_t i = 0; i < NombreOctetsReservesSites; ++i) Octets[OctetReserveSites(i)] = FParametres.Reserve[i];
  if (Flux.Ecrire(Octets, sizeof Octets) != sizeof Octets)
    throw EErreurEcritureFlux("Erreur d'\xE9" "criture dans le flux");
}

// Pauses are numbered from 1 to 3 here and stored from 0 to 2. Any other number reads as inactive.
bool TSites::PauseActive(int32_t N) const { return N >= 1 && N <= 3 && FParametres.Pauses[N - 1].Active != 0; }

int32_t TSites::PositionPause(int32_t N) const {
  // An unknown pause number gives the last place of the day, so the caller gets a place index, not
  // an error.
  return N >= 1 && N <= 3 ? FParametres.Pauses[N - 1].Position : NombrePlacesParJour - 1;
}

int32_t TSites::MaxChangements(uint8_t Genre) const {
  // Genre 0 takes the teachers' limit and 1 to 4 the pupils'. Others, rooms (5) among them, get
  // the number of places in a day instead of a setting.
  if (Genre == 0) return FParametres.MaxChangementsProfesseurs;
  if (Genre >= 1 && Genre <= 4) return FParametres.MaxChangementsEleves;
  return NombrePlacesParJour;
}

std::string TSites::NomSiteParDefaut() {
  std::string Nom = TraduireCle("SupEtatNomSiteDefaut");
  // Cut to what a row can hold, so that the name searched for and the name stored are the same
  // bytes even when the translation is longer than 30.
  if (Nom.size() > LongueurNomSite) Nom.resize(LongueurNomSite);
  return Nom;
}

// Genre 1 has no default site. For the others, 0 means that no site bears the default name at
// present.
uint32_t TSites::SiteParDefaut(uint8_t Genre) const { return Genre == 1 ? 0 : SiteDeNom(NomSiteParDefaut()); }

int32_t TSites::IdentSite(uint32_t Numero) const {
  // Stays 0 when the row is not found, because the callback does not run then.
  int32_t Ident = 0;
  TableSites.AppliquerDIdent(TrouverSite, Numero, [&] {
    Ident = SiteCourant().Ident;
    return true;
  });
  return Ident;
}

bool TSites::SiteOuDefaut(int32_t Ident, uint32_t& Numero, uint8_t Genre) const {
  // Numero is set in both outcomes: false means that Ident is unknown and that the default was put
  // there instead, which may itself be 0.
  Numero = SiteDIdent(Ident);
  if (Numero != 0) return true;
  Numero = SiteParDefaut(Genre);
  return false;
}

std::string TSites::NomSite(uint32_t Numero) const {
  std::string Nom;
  TableSites.AppliquerDIdent(TrouverSite, Numero, [&] {
    Nom = LireNom(SiteCourant().Nom);
    return true;
  });
  return Nom;
}

uint32_t TSites::SiteDIdent(int32_t Ident) const {
  if (!TableSites.Existe()) return 0;
  TableSites.Empiler();
  // The number is copied out before Depiler, which makes the caller's former row current again.
  const uint32_t Numero = TrouverSiteDIdent(Ident) ? SiteCourant().NumeroEnregistrement : 0;
  TableSites.Depiler();
  return Numero;
}

uint32_t TSites::SiteDeNom(std::string_view Nom) const {
  if (!TableSites.Existe()) return 0;
  TableSites.Empiler();
  const uint32_t Numero = TrouverSiteDeNom(Nom) ? SiteCourant().NumeroEnregistrement : 0;
  TableSites.Depiler();
  return Numero;
}

// ---- Sites ----

void TSites::CreerSitesParDefaut() {
  EmpilerCommande(CM_CREER_SITES_PAR_DEFAUT);
  // The outcome is not returned; ExecuterCommande finds it by comparing the number of rows before
  // and after.
  InsererSite(NomSiteParDefaut(), CouleurSiteParDefaut);
  DepilerCommande();
}

bool TSites::CreerSite(std::string_view Nom, uint32_t Couleur) {
  EmpilerCommande(CM_CREER_SITE);
  // Both counters are noted before the first insert, so that a failed creation can give back the
  // identifiers it used.
  const uint32_t CompteurSitesAvant = CompteursTables[CompteurSites];
  const uint32_t CompteurTrajetsAvant = CompteursTables[CompteurTrajets];
  // Taken before the insert, so the new site is not in the list and gets no journey to itself.
  const std::vector<uint32_t> Autres = NumerosDe(TableSites);
  bool Succes = InsererSite(Nom, Couleur);
  const uint32_t Nouveau = Succes ? SiteCourant().NumeroEnregistrement : 0;
  std::vector<uint32_t> Trajets;
  for (size_t i = 0; Succes && i < Autres.size(); ++i) {
    // One journey each way for every other site, with code 0: adding a site to three existing ones
    // makes 6 journeys.
    for (const auto& [De, Vers] : {std::pair{Nouveau, Autres[i]}, std::pair{Autres[i], Nouveau}}) {
      Succes = InsererTrajet(De, Vers, 0);
      if (!Succes) break;
      // Remembered by record number, which is what the undo below searches by.
      Trajets.push_back(Trajet().NumeroEnregistrement);
    }
  }
  if (!Succes && Nouveau != 0) {
    // All or nothing: the journeys made and the site go again, and their identifiers with them.
    for (const uint32_t T : Trajets)
      if (TrouverTrajet(T)) SupprimerTrajetCourant();
    // The site goes after its journeys, so no journey is left pointing at a missing row. If the
    // site's own insert failed, this whole block is skipped, as there is nothing to undo.
    if (TrouverSite(Nouveau)) SupprimerSiteCourant();
    CompteursTables[CompteurSites] = CompteurSitesAvant;
    CompteursTables[CompteurTrajets] = CompteurTrajetsAvant;
  }
  RepondreCreation(CM_CREER_SITE, Succes, Nouveau);
  // The new site is left as the current row of its table.
  if (Succes) TrouverSite(Nouveau);
  DepilerCommande();
  return Succes;
}

bool TSites::ModifierNomSite(uint32_t Numero, std::string_view Nom) {
  EmpilerCommande(CM_MODIFIER_NOM_SITE);
  const bool Succes = TableSites.AppliquerDIdent(TrouverSite, Numero, [&] {
    // The default site keeps its name because SiteParDefaut finds it by that name; renamed, it
    // would no longer be found and courses or rooms could not fall back on it.
    if (EstSiteParDefautCourant()) return false;
    EcrireNom(SiteCourant().Nom, Nom);
    return TableSites.Modifier(Numero);
  });
  DepilerCommande();
  return Succes;
}

bool TSites::ModifierCouleurSite(uint32_t Numero, uint32_t Couleur) {
  EmpilerCommande(CM_MODIFIER_COULEUR_SITE);
  const bool Succes = TableSites.AppliquerDIdent(TrouverSite, Numero, [&] {
    // No test for the default site here: its colour plays no part in recognising it, so it may
    // change.
    SiteCourant().Couleur = Couleur;
    return TableSites.Modifier(Numero);
  });
  DepilerCommande();
  return Succes;
}

bool TSites::ModifierNomSites(std::string_view Nom, const std::vector<int32_t>& Sites) {
  EmpilerCommande(CM_MODIFIER_NOM_TABLEAU_SITES);
  bool Succes = true;
  // The call stands to the left of `&&`, so a failure does not stop the rest. The list holds row
  // numbers, not Idents.
  for (const int32_t S : Sites) Succes = ModifierNomSite(static_cast<uint32_t>(S), Nom) && Succes;
  DepilerCommande();
  return Succes;
}

bool TSites::ModifierCouleurSites(uint32_t Couleur, const std::vector<int32_t>& Sites) {
  EmpilerCommande(CM_MODIFIER_COULEUR_TABLEAU_SITES);
  bool Succes = true;
  // For {4, 0, 6} the result is false, as row 0 is none, yet row 6 is still tried.
  for (const int32_t S : Sites) Succes = ModifierCouleurSite(static_cast<uint32_t>(S), Couleur) && Succes;
  DepilerCommande();
  return Succes;
}

bool TSites::SupprimerSite(uint32_t Numero) {
  EmpilerCommande(CM_SUPPRIMER_SITE);
  const bool Succes = TableSites.AppliquerDIdent(TrouverSite, Numero, [&] {
    // The courses lose the site, the rooms move to their default site.
    if (EstSiteParDefautCourant()) return false;
    // Refused when a room or course keeps it (a move refused): what moved goes back.
    TPointReprise Avant;
    // The hook runs only when a course names the site. SiteNommePar and SiteNomme must therefore
    // report truthfully for the move and the check after it to work.
    if (GReporterCoursSites && SiteNommePar(NS_Cours, Numero)) GReporterCoursSites(Numero);
    if (GReporterSalles && SiteNommePar(NS_Ressources, Numero))
      GReporterSalles(Numero, SiteParDefaut(GenreSalle));
    // Asks again after the moves, over both controls. A site still named, because a hook is
    // missing or refused, brings the restore point into play and the deletion fails as a whole.
    if (SiteNomme(Numero)) {
      Avant.Revenir();
      return false;
    }
    // Journeys hold the site's row number, so they go while that row still exists.
    SupprimerTrajetsDuSite(Numero);
    // Searched again because the steps above may have moved the current row, and
    // SupprimerSiteCourant deletes whichever row is current.
    return TrouverSite(Numero) && SupprimerSiteCourant();
  });
  DepilerCommande();
  return Succes;
}

std::vector<int32_t> TSites::SupprimerSites(const std::vector<int32_t>& Sites) {
  EmpilerCommande(CM_SUPPRIMER_SITES_DU_TABLEAU);
  std::vector<int32_t> Supprimes;
  for (const int32_t S : Sites)
    if (SupprimerSite(static_cast<uint32_t>(S))) Supprimes.push_back(S);
  // The status is 1 even when nothing could be deleted; the list tells which sites went, and an
  // empty one is sent as a count of 0.
  RepondreRequete(CM_SUPPRIMER_SITES_DU_TABLEAU, 1, Ensemble(Supprimes), false);
  DepilerCommande();
  return Supprimes;
}

bool TSites::SupprimerTousLesSites() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_LES_SITES);
  const uint32_t Defaut = SiteParDefaut(0);
  bool Succes = true;
  // Works on a snapshot, since SupprimerSite removes rows as the loop goes. If there is no default
  // site, Defaut is 0 and every row is tried.
  for (const uint32_t S : NumerosDe(TableSites))
    if (S != Defaut) Succes = SupprimerSite(S) && Succes;
  // Makes sure that a default site exists at the end, whether or not some deletions were refused.
  if (SiteParDefaut(0) == 0) CreerSitesParDefaut();
  DepilerCommande();
  return Succes;
}

// ---- Journeys ----

bool TSites::CreerTrajet(int32_t Ident1, int32_t Ident2, int32_t Duree) {
  EmpilerCommande(CM_CREER_TRAJETSITE);
  // Takes site Idents, unlike the change and deletion methods, which take row numbers. An unknown
  // Ident gives 0 and fails the test below.
  const uint32_t Site1 = SiteDIdent(Ident1), Site2 = SiteDIdent(Ident2);
  const bool Succes = Site1 != 0 && Site2 != 0 && EstCodeTrajet(Duree) && InsererTrajet(Site1, Site2, Duree);
  // The row number is read only on success; otherwise the current row may be some other journey.
  RepondreCreation(CM_CREER_TRAJETSITE, Succes, Succes ? Trajet().NumeroEnregistrement : 0);
  DepilerCommande();
  return Succes;
}

bool TSites::ModifierDureeTrajet(uint32_t Numero, int32_t Duree) {
  // Tested before the command is pushed, so this early return leaves nothing on the command stack.
  if (!EstCodeTrajet(Duree)) return false;
  EmpilerCommande(CM_MODIFIER_DUREETRAJET_TRAJETSITE);
  const bool Succes = TableTrajetsSites.AppliquerDIdent(TrouverTrajet, Numero, [&] {
    Trajet().Duree = Duree;
    return TableTrajetsSites.Modifier(Numero);
  });
  DepilerCommande();
  return Succes;
}

bool TSites::ModifierDureeTrajets(int32_t Duree, const std::vector<int32_t>& Trajets) {
  // Tested once for the list, so a bad code gives false even with no journeys, while a good code
  // with an empty list gives true.
  if (!EstCodeTrajet(Duree)) return false;
  EmpilerCommande(CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE);
  bool Succes = true;
  for (const int32_t T : Trajets) Succes = ModifierDureeTrajet(static_cast<uint32_t>(T), Duree) && Succes;
  DepilerCommande();
  return Succes;
}

bool TSites::SupprimerTrajet(uint32_t Numero) {
  EmpilerCommande(CM_SUPPRIMER_TRAJETSITE);
  // The finder makes the row current first, which is what SupprimerTrajetCourant relies on.
  const bool Succes = TableTrajetsSites.AppliquerDIdent(TrouverTrajet, Numero, SupprimerTrajetCourant);
  DepilerCommande();
  return Succes;
}

std::vector<int32_t> TSites::SupprimerTrajets(const std::vector<int32_t>& Trajets) {
  EmpilerCommande(CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU);
  std::vector<int32_t> Supprimes;
  for (const int32_t T : Trajets)
    if (SupprimerTrajet(static_cast<uint32_t>(T))) Supprimes.push_back(T);
  // As for sites, the status is 1 in any case and the list holds the journeys that really went.
  RepondreRequete(CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU, 1, Ensemble(Supprimes), false);
  DepilerCommande();
  return Supprimes;
}

void TSites::SupprimerTousLesTrajets() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_LES_TRAJETSSITE);
  TableTrajetsSites.Parcourir(
      [](void*) {
        SupprimerTrajetCourant();
        return false;
      },
      nullptr);
  DepilerCommande();
}

// ---- Settings ----

bool TSites::ModifierActivation(uint8_t Activation) {
  return ChangerParametre(CM_MODIFIER_ACTIVATIONSITE, FParametres.ActivationSites, Activation, true);
}

bool TSites::ModifierActivationPause(int32_t N, uint8_t Active) {
  if (N < 1 || N > 3) return false;
  // The command code is built from the pause number: pause 2 gives the first code plus 1. The
  // three codes must stay consecutive, as ExecuterCommande does the reverse sum.
  return ChangerParametre(CM_MODIFIER_ACTIVATIONPAUSESITE1 + static_cast<uint32_t>(N - 1),
                          FParametres.Pauses[N - 1].Active, Active, true);
}

bool TSites::ModifierPositionPause(int32_t N, int32_t Position) {
  if (N < 1 || N > 3) return false;
  // N must be checked before this line, since N - 1 indexes the array. Example for the test below:
  // with 11 stored and a day now of 10 places, 11 is accepted without effect and 12 is refused.
  int32_t& Champ = FParametres.Pauses[N - 1].Position;
  // The same value changes nothing, even one a smaller grid has left outside the day.
  if (Position != Champ && (Position < 0 || Position >= NombrePlacesParJour)) return false;
  // Sent in the value field, not as data, which is also where ExecuterCommande reads a position
  // from.
  return ChangerParametre(CM_MODIFIER_POSITIONPAUSESITE1 + static_cast<uint32_t>(N - 1), Champ, Position, false);
}

bool TSites::ModifierMaxChangementsProfesseurs(int32_t Maximum) {
  // Zero is accepted, and there is no upper limit.
  if (Maximum < 0) return false;
  return ChangerParametre(CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, FParametres.MaxChangementsProfesseurs, Maximum, false);
}

bool TSites::ModifierMaxChangementsEleves(int32_t Maximum) {
  if (Maximum < 0) return false;
  return ChangerParametre(CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, FParametres.MaxChangementsEleves, Maximum, false);
}

// ---- Requests ----

bool TSites::ExecuterCommande(uint32_t Famille, uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                              const void* Parametre) {
  // Another family is turned away before the parameters are read, as is a request whose code
  // belongs to a different family than the one given.
  if (Famille != FamilleSites && Famille != FamilleTrajets && Famille != FamilleParametres) return false;
  if (FamilleCommande(Requete) != Famille) return false;
  TLecteurRequete Lecteur(Parametre, Taille);
  const int32_t ValeurEntiere = static_cast<int32_t>(Valeur);
  switch (Requete) {
    case CM_CREER_SITES_PAR_DEFAUT: {
      const int32_t Avant = TableSites.NombreLignes();
      CreerSitesParDefaut();
      return TableSites.NombreLignes() > Avant;
    }
    case CM_CREER_SITE: {
      // Read into a local first: each read moves the reader on, and C++ does not fix the order in
      // which a call's arguments are evaluated. The other cases with several reads do the same.
      const std::string Nom = Lecteur.ChaineCourteEntiere(LongueurNomSite, true);
      // The name takes 31 bytes, its length byte and 30 characters; this one byte of padding
      // brings the reader to 32.
      Lecteur.Bloc(1);  // the colour is at offset 32
      return CreerSite(Nom, Lecteur.Cardinal());
    }
    case CM_MODIFIER_NOM_SITE:
      return ModifierNomSite(Valeur, Lecteur.ChaineCourteEntiere(LongueurNomSite, false));
    case CM_MODIFIER_NOM_TABLEAU_SITES: {
      const std::string Nom = Lecteur.ChaineCourteEntiere(LongueurNomSite, true);
      return ModifierNomSites(Nom, Lecteur.Ensemble());
    }
    case CM_MODIFIER_COULEUR_SITE:
      return ModifierCouleurSite(Valeur, Lecteur.Cardinal());
    case CM_MODIFIER_COULEUR_TABLEAU_SITES: {
      const uint32_t Couleur = Lecteur.Cardinal();
      return ModifierCouleurSites(Couleur, Lecteur.Ensemble());
    }
    case CM_SUPPRIMER_SITE:
      return SupprimerSite(Valeur);
    case CM_SUPPRIMER_SITES_DU_TABLEAU:
      // True whatever could be deleted; the answer sent by SupprimerSites carries the detail.
      SupprimerSites(Lecteur.Ensemble());
      return true;
    case CM_SUPPRIMER_TOUS_LES_SITES:
      return SupprimerTousLesSites();

    case CM_CREER_TRAJETSSITE_PAR_DEFAUT:
      return true;  // there are no default journeys
    case CM_CREER_TRAJETSITE: {
      // The identifiers are read in two separate statements to keep their order; the last read may
      // stand in the call, as no other read competes with it.
      const int32_t Ident1 = Lecteur.Entier();
      const int32_t Ident2 = Lecteur.Entier();
      return CreerTrajet(Ident1, Ident2, Lecteur.Entier());
    }
    case CM_MODIFIER_DUREETRAJET_TRAJETSITE:
      return ModifierDureeTrajet(Valeur, Lecteur.Entier());
    case CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE: {
      const int32_t Duree = Lecteur.Entier();
      return ModifierDureeTrajets(Duree, Lecteur.Ensemble());
    }
    case CM_SUPPRIMER_TRAJETSITE:
      return SupprimerTrajet(Valeur);
    case CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU:
      SupprimerTrajets(Lecteur.Ensemble());
      return true;
    case CM_SUPPRIMER_TOUS_LES_TRAJETSSITE:
      SupprimerTousLesTrajets();
      return true;

    case CM_MODIFIER_ACTIVATIONSITE:
      return ModifierActivation(Lecteur.Octet());
    case CM_MODIFIER_ACTIVATIONPAUSESITE1:
    case CM_MODIFIER_ACTIVATIONPAUSESITE2:
    case CM_MODIFIER_ACTIVATIONPAUSESITE3:
      // Turns the code back into a pause number: the third code is the first plus 2, hence pause
      // 3.
      return ModifierActivationPause(static_cast<int32_t>(Requete - CM_MODIFIER_ACTIVATIONPAUSESITE1) + 1,
                                     Lecteur.Octet());
    case CM_MODIFIER_POSITIONPAUSESITE1:
    case CM_MODIFIER_POSITIONPAUSESITE2:
    case CM_MODIFIER_POSITIONPAUSESITE3:
      return ModifierPositionPause(static_cast<int32_t>(Requete - CM_MODIFIER_POSITIONPAUSESITE1) + 1, ValeurEntiere);
    case CM_MODIFIER_MAXCHANGEMENTSPROFSSITE:
      return ModifierMaxChangementsProfesseurs(ValeurEntiere);
    case CM_MODIFIER_MAXCHANGEMENTSELEVESSITE:
      return ModifierMaxChangementsEleves(ValeurEntiere);
    default:
      return false;
  }
}

// ---- The instance, the naming check and the unit ----

TSites& InstanceSites() {
  // Made at the first call. The constructor sets the default settings from the grid as it is then.
  if (!GInstance) GInstance = std::make_unique<TSites>();
  return *GInstance;
}

// A reference got earlier from InstanceSites dangles after this, and the next call builds a new
// instance with default settings.
void LibererInstanceSites() { GInstance.reset(); }

TypeSiteNomme DefinirControleSiteNomme(TypeNommeurSite Nommeur, TypeSiteNomme Controle) {
  // Returns the former control, so that a caller can put it back later; null removes the control.
  return std::exchange(GControles.at(static_cast<size_t>(Nommeur)), Controle);
}

bool SiteNommePar(TypeNommeurSite Nommeur, uint32_t Numero) {
  const TypeSiteNomme C = GControles.at(static_cast<size_t>(Nommeur));
  return C && C(Numero);
}

TypeReporterSiteCours DefinirReportSiteCours(TypeReporterSiteCours Reporter) {
  return std::exchange(GReporterCoursSites, Reporter);
}

TypeReporterSite DefinirReportSiteSalles(TypeReporterSite Reporter) {
  // Passing null removes the hook, and the former one is returned, as for the courses above.
  return std::exchange(GReporterSalles, Reporter);
}

bool SiteNomme(uint32_t Numero) {
  // Stops at the first control that names the site.
  return std::any_of(GControles.begin(), GControles.end(), [&](TypeSiteNomme C) { return C && C(Numero); });
}

std::string TexteDureePlaces(int32_t H) { return TexteDureePlaces(H, TraduireCle("SupConstH")); }

std::string TexteDureePlaces(int32_t H, std::string_view Separateur) {
  // Minutes by quarter and by eighth of an hour; the eighths are cut to whole minutes, so 7.5
  // shows as 07 and 37.5 as 37.
  static constexpr const char* Quarts[] = {"00", "15", "30", "45"};
  static constexpr const char* Huitiemes[] = {"00", "07", "15", "22", "30", "37", "45", "52"};
  if (H < 0) return {};
  int32_t Heures;
  std::string Minutes;
  // H counts half steps, so an hour is twice NombrePasParHeure. With 4 steps an hour, H = 13 is 13
  // / 8 = 1 hour and entry 5 of the eighths, 37 minutes.
  switch (NombrePasParHeure) {
    case 6: {
      Heures = H / 12;
      // Half steps of 5 minutes: H = 17 gives 1 hour and 5 * 5 = 25. The two digits are built
      // apart, so 5 minutes shows as 05.
      const int32_t M = 5 * (H % 12);
      Minutes = {static_cast<char>('0' + M / 10), static_cast<char>('0' + M % 10)};
      break;
    }
    case 4:
      Heures = H / 8;
      Minutes = Huitiemes[H % 8];
      break;
    case 2:
      Heures = H / 4;
      Minutes = Quarts[H % 4];
      break;
    case 1:
      Heures = H / 2;
      Minutes = H % 2 ? "30" : "00";
      break;
    // A grid with another number of steps has no text, and the result is empty, as for a negative
    // H.
    default:
      return {};
  }
  std::string Texte = std::to_string(Heures);
  Texte.append(Separateur);
  Texte += Minutes;
  // A separator at position 1 means a one-digit hour, which gets a leading space so that it lines
  // up with two-digit ones: with "h", " 1h37" beside "12h37".
  if (!Separateur.empty() && Texte.find(Separateur) == 1) Texte.insert(0, 1, ' ');
  return Texte;
}

void CreerTablesSites() { TSites::CreerTables(); }
void LibererTablesSites() { TSites::LibererTables(); }
void CreerSitesParDefaut() { InstanceSites().CreerSitesParDefaut(); }
void EmpilerPositionsSites() { TSites::EmpilerPositions(); }
void DepilerPositionsSites() { TSites::DepilerPositions(); }
void InscrireTablesSites() { TSites::InscrireTables(); }

bool ExecuterCommandeSites(uint32_t Famille, uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                           const void* Parametre) {
  return InstanceSites().ExecuterCommande(Famille, Requete, Valeur, Taille, Parametre);
}

void InitialiserUniteSites() {
  TracerModule("Initialisation du module Sites.");
  // The tables start before the instance is made; FinaliserUniteSites undoes this in the reverse
  // order.
  TableSites.Demarrer();
  TableTrajetsSites.Demarrer();
  InstanceSites();
}

void FinaliserUniteSites() {
  TracerModule("Finalisation du module Sites.");
  LibererInstanceSites();
  TableTrajetsSites.Arreter();
  TableSites.Arreter();
}

// ---- Merging a base with journeys -------------------------------------------------------------------

std::vector<TypeTrajetDeCote> MettreTrajetsDeCote() {
  std::vector<TypeTrajetDeCote> DeCote;
  if (!TableTrajetsSites.Existe()) return DeCote;
  const TSites& S = InstanceSites();
  // By the store's own records: rows read or made while the write-through is held off have no slot.
  void* T = TableTrajetsSites.Magasin();
  // The records are listed first and deleted in a second loop, so that a deletion does not upset
  // the walk.
  std::vector<uint32_t> Enregistrements;
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) Enregistrements.push_back(XiNumeroCourant(T));
  for (const uint32_t E : Enregistrements) {
    if (!XiAllerA(T, E)) continue;
    // The sites are kept by Ident, since row numbers need not be the same once another base is
    // merged in. The row is copied before XiSupprimer removes it.
    DeCote.push_back({Trajet().Ident, S.IdentSite(Trajet().Site1), S.IdentSite(Trajet().Site2), Trajet().Duree});
    XiSupprimer(T);
  }
  return DeCote;
}

bool TrajetsDeCoteDisjoints(const std::vector<TypeTrajetDeCote>& DeCote) {
  // With nothing set aside there is nothing to clash, even when the tables do not exist.
  if (DeCote.empty()) return true;
  if (!TableTrajetsSites.Existe() || !TableSites.Existe()) return false;
  const TSites& S = InstanceSites();
  // The merged journeys' identifiers and pairs of sites, by the sites' identifiers.
  std::set<int32_t> Idents;
  // The pairs are directed: (2, 5) in the store does not clash with (5, 2) set aside.
  std::set<std::pair<int32_t, int32_t>> Paires;
  {
    // Puts the journeys' position back at the end of this block; the guard on the sites below does
    // the same for the searches by Ident.
    TRetourPosition Garde(TableTrajetsSites);
    void* T = TableTrajetsSites.Magasin();
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
      Idents.insert(Trajet().Ident);
      Paires.emplace(S.IdentSite(Trajet().Site1), S.IdentSite(Trajet().Site2));
    }
  }
  TRetourPosition Garde(TableSites);
  for (const TypeTrajetDeCote& T : DeCote)
    if (Idents.contains(T.Ident) || Paires.contains({T.IdentSite1, T.IdentSite2}) ||
        !TrouverSiteDIdent(T.IdentSite1) || !TrouverSiteDIdent(T.IdentSite2))
      return false;
  return true;
}

bool RemettreTrajets(const std::vector<TypeTrajetDeCote>& DeCote) {
  if (!TableTrajetsSites.Existe() || !TableSites.Existe()) return DeCote.empty();
  const TSites& S = InstanceSites();
  // These rows keep the Ident they had, so they do not go through InsererAvecCompteur and the
  // counter is raised by hand. With the counter at 12, a journey 20 lifts it to 20, and one of 5
  // leaves it.
  uint32_t& Compteur = CompteursTables[static_cast<size_t>(CompteurTrajets)];
  for (const TypeTrajetDeCote& T : DeCote) {
    // Looked up afresh, as the row numbers may differ from those before the merge.
    const uint32_t Site1 = S.SiteDIdent(T.IdentSite1), Site2 = S.SiteDIdent(T.IdentSite2);
    if (Site1 == 0 || Site2 == 0) return false;
    Trajet() = TypeTrajetSite{0, T.Ident, Site1, Site2, T.Duree};
    // A false from here or from the line above leaves the journeys already put back in the table.
    if (!TableTrajetsSites.Inserer()) return false;
    Compteur = std::max(Compteur, static_cast<uint32_t>(T.Ident));
  }
  // The pairs that meet for the first time.
  const std::vector<uint32_t> Sites = NumerosDe(TableSites);
  std::set<std::pair<uint32_t, uint32_t>> Paires;
  // Collected after the journeys are put back, so their pairs count as present and are not created
  // twice.
  void* T = TableTrajetsSites.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) Paires.emplace(Trajet().Site1, Trajet().Site2);
  // Each ordered pair of different sites ends up with a journey, the added ones with code 0. Three
  // sites make 6 pairs; if 1 to 2 and 2 to 1 are there, 4 are added.
  for (const uint32_t A : Sites)
    for (const uint32_t B : Sites)
      if (A != B && !Paires.contains({A, B}) && !InsererTrajet(A, B, 0)) return false;
  return true;
}

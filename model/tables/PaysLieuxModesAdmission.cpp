/*
 * Holds three small tables, countries, places and admission modes, and carries out the commands
 * that change them. A command reaches a dispatcher, which decodes its argument, positions the
 * table on the row of the given identifier and calls an operation that works on the current row.
 * The operations run between a push and a pop of their command code, and the conversion routines
 * translate between the working row and its disk layout. Places refer to countries by record
 * number in memory and by identifier on disk, so countries must be loaded first. A deletion first
 * hands the references to the row to a routine installed by another unit, and goes on only when
 * nothing names the row any more.
 */
#include "model/tables/PaysLieuxModesAdmission.h"

#include <string>
#include <utility>

#include "model/resources/Eleves.h"
#include "model/resources/ParcoursRessources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// With `constinit` the tables are built at compile time, so code run by the static initialisation
// of other units can't meet them half constructed.
constinit TTableUnite<TypePays> TablePays(CT_PAY);
constinit TTableUnite<TypeLieu> TableLieux(CT_LIE);
constinit TTableUnite<TypeModaliteAdmission> TableModesAdmission(CT_MAD);

namespace {

// One disk row for each table, handed to `Inscrire` with the same size constant. Static storage
// lets them outlive the registering call.
uint8_t GTamponPays[TailleLignePays];
uint8_t GTamponLieu[TailleLigneLieu];
uint8_t GTamponModalite[TailleLigneModalite];
// Null until a `DefinirReport...` call installs a routine. They are read at the moment of a
// deletion, so a newly installed routine counts from the next deletion on.
TypeReporterReferences GReporterPays = nullptr, GReporterLieu = nullptr, GReporterModalite = nullptr;

TypePays& PaysCourant() { return TablePays.Ligne(); }
TypeLieu& LieuCourant() { return TableLieux.Ligne(); }
TypeModaliteAdmission& ModaliteCourante() { return TableModesAdmission.Ligne(); }

// Fills the working row from a disk row. The identifier comes from the caller because the 66 bytes
// hold none, and a suppression returns before the buffer or the row is touched.
bool LirePays(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypePays& P = PaysCourant();
  // The whole row is cleared first, so that the bytes beyond a short name and the padding don't
  // keep what the previous row left there.
  P = TypePays{};
  P.Ident = static_cast<int32_t>(Ident);
  // Each field is a length byte followed by its characters: the code takes bytes 0 to 3, the name
  // 4 to 34, the nationality 35 to 65, which makes the 66 bytes of the row.
  CopierChaineCourte(P.Code, Tampon + DecalagePaysCode, LongueurCodePays);
  CopierChaineCourte(P.Nom, Tampon + DecalagePaysNom, LongueurNomPays);
  CopierChaineCourte(P.Nationalite, Tampon + DecalagePaysNationalite, LongueurNationalite);
  return true;
}

// The reverse of `LirePays`. It also stores the caller's identifier in the working row: the
// fillers of the creations set none, and the disk row has no field for it.
bool EcrirePays(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypePays& P = PaysCourant();
  CopierChaineCourte(Tampon + DecalagePaysCode, P.Code, LongueurCodePays);
  CopierChaineCourte(Tampon + DecalagePaysNom, P.Nom, LongueurNomPays);
  CopierChaineCourte(Tampon + DecalagePaysNationalite, P.Nationalite, LongueurNationalite);
  P.Ident = static_cast<int32_t>(Ident);
  return true;
}

// Turns the country's identifier on disk into a record number. If bytes 32 to 35 hold 7 and the
// country of identifier 7 is record 3, `Pays` becomes 3, and `EcrireLieu` later writes 7 again.
bool LireLieu(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  // Looked up before the working record is filled: the country table is another store.
  const uint32_t Pays = ChercherPays(LireLE<uint32_t>(Tampon + DecalageLieuPays));
  TypeLieu& L = LieuCourant();
  L = TypeLieu{};
  L.Ident = static_cast<int32_t>(Ident);
  // An identifier that matches no country has given 0 here, so the place is still read.
  L.Pays = Pays;
  CopierChaineCourte(L.Nom, Tampon + DecalageLieuNom, LongueurNomLieu);
  return true;
}

bool EcrireLieu(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeLieu& L = LieuCourant();
  // The name's field ends at byte 30 and the country starts at 32, which keeps the number aligned
  // on four bytes; byte 31 is the padding between them.
  CopierChaineCourte(Tampon + DecalageLieuNom, L.Nom, LongueurNomLieu);
  // The record number must not reach the disk, since `LireLieu` takes these four bytes for an
  // identifier.
  EcrireLE<int32_t>(Tampon + DecalageLieuPays, IdentPays(L.Pays));
  L.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool LireModalite(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeModaliteAdmission& M = ModaliteCourante();
  M = TypeModaliteAdmission{};
  M.Ident = static_cast<int32_t>(Ident);
  // The label is the whole disk row, one length byte and 60 characters, hence no offset constant.
  CopierChaineCourte(M.Libelle, Tampon, LongueurLibelleModalite);
  return true;
}

bool EcrireModalite(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  CopierChaineCourte(Tampon, ModaliteCourante().Libelle, LongueurLibelleModalite);
  ModaliteCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

// The walk of ParcourirLieuxDuPays: the filter keeps the places of one country.
struct TypeLieuxDuPays {
  // A record number, not an identifier: it is compared directly with the `Pays` field of the
  // places in memory.
  uint32_t Pays;
};
// Judges the place that is current when it is called, so the walk must have positioned the table
// on the candidate first. A `Pays` of 0 matches the places without country.
bool EstLieuDuPays(void* Argument) { return LieuCourant().Pays == static_cast<TypeLieuxDuPays*>(Argument)->Pays; }

// Some student names record Enregistrement of Table: Parcourir, the walk over the students of the
// table's current row, meets one. The table's current row is kept.
template <class R>
bool EleveNommant(TTableUnite<R>& Table, uint32_t Enregistrement, bool (*Parcourir)(TypeRoutineXi, void*)) {
  // Record 0 stands for no row, and a table without a store has no row that could be named.
  if (!Table.Existe() || Enregistrement == 0) return false;
  // Must come before the move on the next line, otherwise the position saved would be that of the
  // record examined.
  TRetourPosition Retour(Table);
  // The action answers True at once, so the walk stops at the first student it meets and its True
  // means that there is at least one. A record that can't be reached counts as not named.
  return XiAllerA(Table.Magasin(), Enregistrement) && Parcourir([](void*) { return true; }, nullptr);
}

// The deletion of the current row of Table under Code: the rows naming it handed to Reporter (no
// replacement: they lose it), then Avant(the row's record) when nothing names it any more, then the row.
template <class R>
bool SupprimerNomme(TTableUnite<R>& Table, CodeCommandeModification Code, TypeReporterReferences Reporter,
                    bool (*Nomme)(uint32_t), void (*Avant)(uint32_t) = nullptr) {
  // The record number is taken before the other routines run, so the row to delete stays fixed
  // even if they move the table. Without a current row nothing has been pushed yet, and leaving
  // here keeps the push and pop balanced.
  const uint32_t Supprime = Table.NumeroCourant();
  if (Supprime == 0) return false;
  EmpilerCommande(Code);
  bool Succes = ReporterReferences(Reporter, Nomme, Supprime, 0);
  // Runs only once the references are gone: a refused deletion of a country leaves its places
  // attached to it.
  if (Succes && Avant) Avant(Supprime);
  // The result is carried in `Succes` rather than returned early, so that the pop below is reached
  // on failure too.
  Succes = Succes && Table.SupprimerEnregistrement(Supprime);
  DepilerCommande();
  return Succes;
}

// The places of country record Pays lose it, each through `CM_MODIFIER_PAYS_LIEU`.
void RetirerPaysDesLieux(uint32_t Pays) {
  ParcourirLieuxDuPays(
      Pays,
      [](void*) {
        // Identifier 0 stands for no country, so the place ends with `Pays` at 0. The action
        // answers False whatever the change gave, so one failure doesn't keep the remaining places
        // from being visited.
        ModifierPaysLieu(0);
        return false;
      },
      nullptr);
}

}  // namespace

void LibererTablePays() { TablePays.Liberer(); }
void LibererTableLieux() { TableLieux.Liberer(); }
void LibererTableModesAdmission() { TableModesAdmission.Liberer(); }

void CreerTablePays() {
  // The argument equals the number of indexes defined below, as do the 3 and the 2 of the next two
  // tables; an index added here needs it raised. When the creation fails no index is defined.
  if (!TablePays.Creer(4)) return;
  // The second argument marks a unique index. It is true for the name and the nationality, so two
  // countries can share a code but not a name.
  TablePays.DefinirIndex(IndexIdentPays, false, offsetof(TypePays, Ident), 4, ComparerEntier);
  // Key lengths of strings are one more than the character count, because the key includes the
  // length byte: 4 bytes for a code of 3.
  TablePays.DefinirIndex(IndexCodePays, false, offsetof(TypePays, Code), LongueurCodePays + 1, ComparerChainesCourtes);
  TablePays.DefinirIndex(IndexNomPays, true, offsetof(TypePays, Nom), LongueurNomPays + 1, ComparerChainesCourtes);
  TablePays.DefinirIndex(IndexNationalitePays, true, offsetof(TypePays, Nationalite), LongueurNationalite + 1,
                         ComparerChainesCourtes);
}

void CreerTableLieux() {
  if (!TableLieux.Creer(3)) return;
  // Record numbers are unsigned and identifiers signed, hence `ComparerCardinal` here and
  // `ComparerEntier` on the next line.
  TableLieux.DefinirIndex(IndexPaysLieu, false, offsetof(TypeLieu, Pays), 4, ComparerCardinal);
  TableLieux.DefinirIndex(IndexIdentLieu, false, offsetof(TypeLieu, Ident), 4, ComparerEntier);
  TableLieux.DefinirIndex(IndexNomLieu, true, offsetof(TypeLieu, Nom), LongueurNomLieu + 1, ComparerChainesCourtes);
}

void CreerTableModesAdmission() {
  if (!TableModesAdmission.Creer(2)) return;
  TableModesAdmission.DefinirIndex(IndexIdentModalite, false, offsetof(TypeModaliteAdmission, Ident), 4,
                                   ComparerEntier);
  TableModesAdmission.DefinirIndex(IndexLibelleModalite, true, offsetof(TypeModaliteAdmission, Libelle),
                                   LongueurLibelleModalite + 1, ComparerChainesCourtes);
}

void EmpilerPaysCourant() { TablePays.Empiler(); }
void DepilerPaysCourant() { TablePays.Depiler(); }
void EmpilerLieuCourant() { TableLieux.Empiler(); }
void DepilerLieuCourant() { TableLieux.Depiler(); }
void EmpilerModaliteAdmissionCourante() { TableModesAdmission.Empiler(); }
void DepilerModaliteAdmissionCourante() { TableModesAdmission.Depiler(); }

// These three find routines serve both the registrations and the dispatchers, which position the
// table through them before an operation on the current row.
bool TrouverPays(uint32_t Ident) { return TablePays.TrouverIdent(IndexIdentPays, offsetof(TypePays, Ident), Ident); }
bool TrouverLieu(uint32_t Ident) { return TableLieux.TrouverIdent(IndexIdentLieu, offsetof(TypeLieu, Ident), Ident); }
bool TrouverModaliteAdmission(uint32_t Ident) {
  return TableModesAdmission.TrouverIdent(IndexIdentModalite, offsetof(TypeModaliteAdmission, Ident), Ident);
}

int32_t IdentPays(uint32_t Enregistrement) { return TablePays.IdentDe(Enregistrement, offsetof(TypePays, Ident)); }
int32_t IdentLieu(uint32_t Enregistrement) { return TableLieux.IdentDe(Enregistrement, offsetof(TypeLieu, Ident)); }
int32_t IdentModaliteAdmission(uint32_t Enregistrement) {
  return TableModesAdmission.IdentDe(Enregistrement, offsetof(TypeModaliteAdmission, Ident));
}

uint32_t ChercherPays(uint32_t Ident) {
  return TablePays.ChercherIdent(IndexIdentPays, offsetof(TypePays, Ident), Ident);
}
uint32_t ChercherLieu(uint32_t Ident) {
  return TableLieux.ChercherIdent(IndexIdentLieu, offsetof(TypeLieu, Ident), Ident);
}
uint32_t ChercherModaliteAdmission(uint32_t Ident) {
  return TableModesAdmission.ChercherIdent(IndexIdentModalite, offsetof(TypeModaliteAdmission, Ident), Ident);
}

bool ParcourirLieuxDuPays(uint32_t Pays, TypeRoutineXi Action, void* Argument) {
  if (!TableLieux.Existe()) return false;
  // The filter's argument lives in this frame, so it is valid only until the walk returns.
  TypeLieuxDuPays Filtre{Pays};
  return XiParcourir(TableLieux.Magasin(), IndexPaysLieu, Action, Argument, EstLieuDuPays, &Filtre, true);
}

bool ParcourirLieuxDuPaysCourant(TypeRoutineXi Action, void* Argument) {
  // The test for 0 matters: passed on, record 0 would walk the places without country instead of
  // none.
  const uint32_t Pays = TablePays.NumeroCourant();
  return Pays != 0 && ParcourirLieuxDuPays(Pays, Action, Argument);
}

void CreerPaysParDefaut() {
  EmpilerCommande(CM_CREER_PAYS_PAR_DEFAUT);
  DepilerCommande();
}

void CreerLieuxParDefaut() {
  EmpilerCommande(CM_CREER_LIEUX_PAR_DEFAUT);
  DepilerCommande();
}

void CreerModesAdmissionParDefaut() {
  EmpilerCommande(CM_CREER_MODALITE_PAR_DEFAUT);
  DepilerCommande();
}

// The filler receives the new row and sets its three strings, each limited to its field: a code
// "ABCD" is kept as "ABC". A code already in use is accepted, since its index is not unique.
bool CreerPays(std::string_view Code, std::string_view Nom, std::string_view Nationalite) {
  return TablePays.CreerLigne(CM_CREER_PAYS, [&](TypePays& P) {
    EcrireChaineCourte(P.Code, LongueurCodePays, Code);
    EcrireChaineCourte(P.Nom, LongueurNomPays, Nom);
    EcrireChaineCourte(P.Nationalite, LongueurNationalite, Nationalite);
  });
}

// The filler gives no country; one is set afterwards through `ModifierPaysLieu`.
bool CreerLieu(std::string_view Nom) {
  return TableLieux.CreerLigne(CM_CREER_LIEU, [&](TypeLieu& L) { EcrireChaineCourte(L.Nom, LongueurNomLieu, Nom); });
}

bool CreerModaliteAdmission(std::string_view Libelle) {
  return TableModesAdmission.CreerLigne(CM_CREER_MODALITE, [&](TypeModaliteAdmission& M) {
    EcrireChaineCourte(M.Libelle, LongueurLibelleModalite, Libelle);
  });
}

bool ModifierPaysLieu(uint32_t IdentPaysLieu) {
  if (TableLieux.NumeroCourant() == 0) return false;
  // The country is resolved before the code is pushed and before the place's row is touched. An
  // unknown identifier is not a failure: it gives 0, and the place is then modified to have no
  // country.
  const uint32_t Pays = ChercherPays(IdentPaysLieu);
  EmpilerCommande(CM_MODIFIER_PAYS_LIEU);
  LieuCourant().Pays = Pays;
  // The row is stored under the identifier it already has, so whatever names the place by
  // identifier still finds it.
  const bool Succes = TableLieux.Modifier(static_cast<uint32_t>(LieuCourant().Ident));
  DepilerCommande();
  return Succes;
}

// `Ligne` carries no length, so the caller must supply at least `TailleLignePays` bytes. The row's
// identifier is left alone, as the disk layout has none to give.
bool ModifierPays(const uint8_t* Ligne) {
  return TablePays.ModifierLigne(CM_MODIFIER_PAYS, [Ligne](TypePays& P) {
    CopierChaineCourte(P.Code, Ligne + DecalagePaysCode, LongueurCodePays);
    CopierChaineCourte(P.Nom, Ligne + DecalagePaysNom, LongueurNomPays);
    CopierChaineCourte(P.Nationalite, Ligne + DecalagePaysNationalite, LongueurNationalite);
  });
}

// Single-field changes leave the other strings of the row as they are, unlike `ModifierPays`,
// which replaces all three.
bool ModifierCodePays(std::string_view Code) {
  return TablePays.ModifierLigne(CM_MODIFIER_CODE_PAYS, [Code](TypePays& P) { EcrireChaineCourte(P.Code, Code); });
}

bool ModifierNomPays(std::string_view Nom) {
  return TablePays.ModifierLigne(CM_MODIFIER_NOM_PAYS, [Nom](TypePays& P) { EcrireChaineCourte(P.Nom, Nom); });
}

bool ModifierNationalitePays(std::string_view Nationalite) {
  return TablePays.ModifierLigne(CM_MODIFIER_NATIONALITE_PAYS,
                                 [Nationalite](TypePays& P) { EcrireChaineCourte(P.Nationalite, Nationalite); });
}

bool ModifierLibelleLieu(std::string_view Nom) {
  return TableLieux.ModifierLigne(CM_MODIFIER_LIBELLE_LIEU, [Nom](TypeLieu& L) { EcrireChaineCourte(L.Nom, Nom); });
}

// `Ligne` must point to `TailleLigneModalite` bytes. The label is the one field besides the
// identifier, so this changes the same field as `ModifierNomModaliteAdmission`, but from a short
// string and under another code.
bool ModifierModaliteAdmission(const uint8_t* Ligne) {
  return TableModesAdmission.ModifierLigne(CM_MODIFIER_MODALITE, [Ligne](TypeModaliteAdmission& M) {
    CopierChaineCourte(M.Libelle, Ligne, LongueurLibelleModalite);
  });
}

bool ModifierNomModaliteAdmission(std::string_view Libelle) {
  return TableModesAdmission.ModifierLigne(CM_MODIFIER_NOM_MODALITE,
                                           [Libelle](TypeModaliteAdmission& M) { EcrireChaineCourte(M.Libelle, Libelle); });
}

// Looks at the students only. Places in the country don't count as naming it, because
// `SupprimerPaysCourant` detaches them itself.
bool PaysNomme(uint32_t Enregistrement) { return EleveNommant(TablePays, Enregistrement, ParcourirElevesDuPays); }

bool LieuNomme(uint32_t Enregistrement) {
  // A place can be named in three ways: by a student through either of two walks, or by a resource
  // through its `Ville`. The first one found settles the answer.
  return EleveNommant(TableLieux, Enregistrement, ParcourirElevesDuLieu) ||
         EleveNommant(TableLieux, Enregistrement, ParcourirElevesDeLaVille) ||
         RessourceNommant(&TypeRessource::Ville, Enregistrement);
}

bool ModaliteAdmissionNommee(uint32_t Enregistrement) {
  return EleveNommant(TableModesAdmission, Enregistrement, ParcourirElevesDeModaliteAdmission);
}

bool SupprimerPaysCourant() {
  // The only one of the three deletions with a preliminary step: `RetirerPaysDesLieux` clears the
  // record number in the places, which would otherwise point to a deleted record.
  return SupprimerNomme(TablePays, CM_SUPPRIMER_PAYS, GReporterPays, PaysNomme, RetirerPaysDesLieux);
}

bool SupprimerLieuCourant() { return SupprimerNomme(TableLieux, CM_SUPPRIMER_LIEU, GReporterLieu, LieuNomme); }

bool SupprimerModaliteAdmissionCourante() {
  return SupprimerNomme(TableModesAdmission, CM_SUPPRIMER_MODALITE, GReporterModalite, ModaliteAdmissionNommee);
}

void SupprimerTousPays() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_PAYS);
  // The deletions push their own code inside the code pushed here. The walk has no filter, and a
  // country that is still named is passed over without ending it.
  if (TablePays.Existe())
    XiParcourir(TablePays.Magasin(), IndexIdentPays, SansArreter<SupprimerPaysCourant>, nullptr, nullptr, nullptr, true);
  DepilerCommande();
}

void SupprimerTousLesLieux() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_LES_LIEUX);
  TableLieux.Parcourir(SansArreter<SupprimerLieuCourant>, nullptr);
  // Called before the pop, so its code is pushed within that of the whole deletion.
  CreerLieuxParDefaut();
  DepilerCommande();
}

void SupprimerToutesModalitesAdmission() {
  EmpilerCommande(CM_SUPPRIMER_TOUTES_MODALITES);
  if (TableModesAdmission.Existe())
    XiParcourir(TableModesAdmission.Magasin(), IndexIdentModalite, SansArreter<SupprimerModaliteAdmissionCourante>,
                nullptr, nullptr, nullptr, true);
  DepilerCommande();
}

// Passing null takes the installed routine out again.
TypeReporterReferences DefinirReportPaysEleves(TypeReporterReferences Reporter) {
  return std::exchange(GReporterPays, Reporter);
}
TypeReporterReferences DefinirReportLieu(TypeReporterReferences Reporter) {
  return std::exchange(GReporterLieu, Reporter);
}
TypeReporterReferences DefinirReportModaliteEleves(TypeReporterReferences Reporter) {
  return std::exchange(GReporterModalite, Reporter);
}

// `Valeur` is the identifier of the row for the changes and the deletion of one country; the
// creations and the deletion of all ignore it. The other arguments are read from `Parametre`
// through `Lecteur`.
bool ExecuterCommandePays(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // Joins the two halves of a command: `TrouverPays` selects the row of identifier `Valeur`, then
  // `Operation` works on the current row without needing to know the identifier.
  const auto SurLaLigne = [Valeur](auto&& Operation) { return TablePays.AppliquerDIdent(TrouverPays, Valeur, Operation); };
  switch (Requete) {
    case CM_CREER_PAYS_PAR_DEFAUT:
      CreerPaysParDefaut();
      return true;
    case CM_CREER_PAYS: {
      // The argument is a whole row in the disk layout, so its fields are taken at the same
      // offsets that `LirePays` uses.
      const uint8_t* Ligne = Lecteur.Bloc(TailleLignePays).data();
      return CreerPays(VueChaineCourte(Ligne + DecalagePaysCode, LongueurCodePays),
                       VueChaineCourte(Ligne + DecalagePaysNom, LongueurNomPays),
                       VueChaineCourte(Ligne + DecalagePaysNationalite, LongueurNationalite));
    }
    case CM_MODIFIER_PAYS: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLignePays).data();
      return SurLaLigne([Ligne] { return ModifierPays(Ligne); });
    }
    case CM_MODIFIER_CODE_PAYS: {
      const std::string Code = Lecteur.ChaineCourte(LongueurCodePays);
      // Capturing by reference is enough here because the operation runs before this statement
      // ends, while the string is still alive.
      return SurLaLigne([&Code] { return ModifierCodePays(Code); });
    }
    case CM_MODIFIER_NOM_PAYS: {
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomPays);
      return SurLaLigne([&Nom] { return ModifierNomPays(Nom); });
    }
    case CM_MODIFIER_NATIONALITE_PAYS: {
      const std::string Nationalite = Lecteur.ChaineCourte(LongueurNationalite);
      return SurLaLigne([&Nationalite] { return ModifierNationalitePays(Nationalite); });
    }
    case CM_SUPPRIMER_PAYS:
      return SurLaLigne(SupprimerPaysCourant);
    case CM_SUPPRIMER_TOUS_PAYS:
      SupprimerTousPays();
      return true;
    default:
      return false;
  }
}

bool ExecuterCommandeLieux(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto SurLaLigne = [Valeur](auto&& Operation) { return TableLieux.AppliquerDIdent(TrouverLieu, Valeur, Operation); };
  switch (Requete) {
    case CM_CREER_LIEUX_PAR_DEFAUT:
      CreerLieuxParDefaut();
      return true;
    case CM_CREER_LIEU:
      // The string read is a temporary that lasts until the call is over, which is as long as
      // `CreerLieu` needs its view.
      return CreerLieu(Lecteur.ChaineCourte(LongueurNomLieu));
    case CM_MODIFIER_LIBELLE_LIEU: {
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomLieu);
      return SurLaLigne([&Nom] { return ModifierLibelleLieu(Nom); });
    }
    case CM_MODIFIER_PAYS_LIEU: {
      // Two identifiers are involved: `Valeur` names the place and the argument its country. With
      // `Valeur` 12 and an argument of 7, place 12 moves to country 7; an argument of 0 leaves it
      // without one.
      const uint32_t Pays = Lecteur.Cardinal();
      return SurLaLigne([Pays] { return ModifierPaysLieu(Pays); });
    }
    case CM_SUPPRIMER_LIEU:
      return SurLaLigne(SupprimerLieuCourant);
    case CM_SUPPRIMER_TOUS_LES_LIEUX:
      SupprimerTousLesLieux();
      return true;
    default:
      return false;
  }
}

bool ExecuterCommandeModesAdmission(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto SurLaLigne = [Valeur](auto&& Operation) {
    return TableModesAdmission.AppliquerDIdent(TrouverModaliteAdmission, Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_MODALITE_PAR_DEFAUT:
      CreerModesAdmissionParDefaut();
      return true;
    case CM_CREER_MODALITE:
      return CreerModaliteAdmission(Lecteur.ChaineCourte(LongueurLibelleModalite));
    case CM_MODIFIER_MODALITE: {
      // This code brings a whole disk row, the one for the name below a short string; both end up
      // changing the label of the row that `Valeur` identifies.
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneModalite).data();
      return SurLaLigne([Ligne] { return ModifierModaliteAdmission(Ligne); });
    }
    case CM_MODIFIER_NOM_MODALITE: {
      const std::string Libelle = Lecteur.ChaineCourte(LongueurLibelleModalite);
      return SurLaLigne([&Libelle] { return ModifierNomModaliteAdmission(Libelle); });
    }
    case CM_SUPPRIMER_MODALITE:
      return SurLaLigne(SupprimerModaliteAdmissionCourante);
    case CM_SUPPRIMER_TOUTES_MODALITES:
      SupprimerToutesModalitesAdmission();
      return true;
    default:
      return false;
  }
}

void InscrireModesAdmission() {
  // The buffer, the size and the two conversion routines must belong to the same row type, since
  // the conversions use fixed offsets without checking any length.
  TableModesAdmission.Inscrire(".MAD", GTamponModalite, TailleLigneModalite, LireModalite, EcrireModalite, nullptr,
                               TrouverModaliteAdmission);
}

void InscrirePays() {
  TablePays.Inscrire(".PAY", GTamponPays, TailleLignePays, LirePays, EcrirePays, nullptr, TrouverPays);
}

void InscrireLieux() {
  // `LireLieu` and `EcrireLieu` consult the country table, so that table must be available
  // whenever places are read or written.
  TableLieux.Inscrire(".LIE", GTamponLieu, TailleLigneLieu, LireLieu, EcrireLieu, nullptr, TrouverLieu);
}

void InitialiserUnitePaysLieuxModesAdmission() {
  TracerModule("Initialisation du module PaysLieuxModesAdmission.");
  TablePays.Demarrer();
  TableLieux.Demarrer();
  TableModesAdmission.Demarrer();
}

void FinaliserUnitePaysLieuxModesAdmission() {
  TracerModule("Finalisation du module PaysLieuxModesAdmission.");
  // Stopped in the reverse order of the start: the places, which depend on the countries for their
  // identifiers, go before them.
  TableModesAdmission.Arreter();
  TableLieux.Arreter();
  TablePays.Arreter();
}

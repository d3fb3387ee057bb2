/*
 * Keeps the families in a table with two indexes, by kind and name and by identifier, and carries
 * out the requests that create, rename, change or delete them. InscrireFamilles hands the table
 * its read and write conversions; while a base is read, LireFamille turns each stored row into the
 * current one and notes those named "LUXO", and afterwards CompleterFamillesApresLecture sees to
 * the default family. Changes and single deletions act on the current row, so a caller positions
 * it first, as ExecuterCommandeFamilles does from the request's identifier.
 */
#include "model/tables/Familles.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/tables/ChampsDisque.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/SousFamilles.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeFamille> TableFamilles(CT_FMR);

namespace {

uint8_t GTamponFamilles[TailleLigneFamille];

TypeFamille& FamilleCourante() {
  return TableFamilles.Ligne();
}

// The identifiers of the families read under the name "LUXO", whose sub-families' old names are
// converted: the default rows rename the subjects' one "CFA" before the sub-families are read.
std::vector<int32_t> GFamillesLUXO;

// How a base's version converts the stored kind and name.
enum class TypeConversionGenre : uint8_t {
  Aucune,       // as stored
  TableM,       // by the table M
  Avant203,     // 0 gives 1, 2 gives 2, 5 gives 4, others by M
  Trois2Quatre4  // 3 gives 2, 4 gives 4, others by M
};
// The high bit is dropped before the lookup: 0x85 becomes 5 and gives 4. From 7 on, past the end
// of M, the answer is 0.
uint8_t TableM(uint8_t Stocke) {
  static constexpr uint8_t M[] = {0, 1, 2, 3, 1, 4, 1};
  const uint8_t b = Stocke & 0x7F;
  return b < std::size(M) ? M[b] : 0;
}
uint8_t ConvertirGenre(uint8_t b, TypeConversionGenre Conversion) {
  switch (Conversion) {
    case TypeConversionGenre::Aucune: return b;
    case TypeConversionGenre::Avant203:
      // Without this case M would leave 0 as 0.
      if (b == 0) return 1;
      if (b == 2) return 2;
      if (b == 5) return 4;
      return TableM(b);
    case TypeConversionGenre::Trois2Quatre4:
      // M alone would give 3 for 3 and 1 for 4.
      if (b == 3) return 2;
      if (b == 4) return 4;
      return TableM(b);
    case TypeConversionGenre::TableM: return TableM(b);
  }
  return b;
}

// Shared by the three read conversions, which differ in how the kind is converted and which old
// name is replaced. An empty AncienNomCFA renames nothing. The identifier comes from the caller,
// since the file row does not hold it.
bool LireFamille(const uint8_t* Tampon, uint32_t Ident, int32_t Operation, TypeConversionGenre Conversion,
                 std::string_view AncienNomCFA) {
  if (Operation == OperationSuppression) return true;
  TypeFamille& F = FamilleCourante();
  F = TypeFamille{};
  F.Ident = static_cast<int32_t>(Ident);
  F.Genre = ConvertirGenre(Tampon[DecalageFamilleGenre], Conversion);
  CopierChaineCourte(F.Nom, Tampon + DecalageFamilleNom);
  if (!AncienNomCFA.empty() && NomsEgauxSansCasse(VueChaineCourte(F.Nom), AncienNomCFA))
    EcrireChaineCourte(F.Nom, NomFamilleProtegee);
  if (NomsEgauxSansCasse(VueChaineCourte(F.Nom), "LUXO")) GFamillesLUXO.push_back(F.Ident);
  return true;
}
bool ConvertirLectureFamilles(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LireFamille(Tampon, Ident, Operation, TypeConversionGenre::Aucune, {});
}
template <TypeConversionGenre Conversion>
bool ConvertirLectureAncienneFamilles(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LireFamille(Tampon, Ident, Operation, Conversion, {});
}
template <TypeConversionGenre Conversion, const char* AncienNom>
bool ConvertirLectureRenommeeFamilles(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LireFamille(Tampon, Ident, Operation, Conversion, AncienNom);
}
// Named arrays, because a string literal cannot be a template argument. In the table below, a row
// serves the versions before its own number: 2.0.90 is past 2.0.86, so it falls under 2.0.103,
// whose conversion turns "cfa" into "CFA" and a stored kind 3 into 2.
constexpr char Faf[] = "faf", Cfa[] = "cfa";
using G = TypeConversionGenre;
// One row size in every version; the kinds and names of the older ones are converted.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesFamilles[] = {
    {{2, 0, 3}, TailleLigneFamille, ConvertirLectureAncienneFamilles<G::Avant203>},
    {{2, 0, 86}, TailleLigneFamille, ConvertirLectureRenommeeFamilles<G::Trois2Quatre4, Faf>},
    {{2, 0, 103}, TailleLigneFamille, ConvertirLectureRenommeeFamilles<G::Trois2Quatre4, Cfa>},
    {{4, 0, 3}, TailleLigneFamille, ConvertirLectureAncienneFamilles<G::Trois2Quatre4>},
    {{4, 0, 99}, TailleLigneFamille, ConvertirLectureAncienneFamilles<G::TableM>},
};

bool ConvertirEcritureFamilles(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  Tampon[DecalageFamilleGenre] = FamilleCourante().Genre;
  PoserChaineCourte(Tampon + DecalageFamilleNom, FamilleCourante().Nom);
  // The slot identifier is handed over at the write, so this is where the row of a new family
  // receives its Ident.
  FamilleCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

}  // namespace

void LibererTableFamilles() {
  TableFamilles.Liberer();
}

void CreerTableFamilles() {
  if (!TableFamilles.Creer(2)) return;
  void* T = TableFamilles.Magasin();
  XiDefinirIndex(T, IndexNomFamille, 2, true);
  // The key parts are addresses inside the current row, so a search reads its key there:
  // TrouverFamilleParNom fills Genre and Nom before calling XiChercher. The name part is one byte
  // longer than the 13 characters, for the length byte.
  XiDefinirPartieCle(T, IndexNomFamille, 1, &FamilleCourante().Genre, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexNomFamille, 2, FamilleCourante().Nom, LongueurNomFamille + 1,
                     ComparerChainesCourtes);
  TableFamilles.DefinirIndex(IndexIdentFamille, false, offsetof(TypeFamille, Ident), 4, ComparerEntier);
}

void ViderFamilleCourante() {
  if (TableFamilles.Existe()) FamilleCourante() = TypeFamille{};
}

void EmpilerFamilleCourante() {
  TableFamilles.Empiler();
}
void DepilerFamilleCourante() {
  TableFamilles.Depiler();
}

bool TrouverFamille(uint32_t Ident) {
  return TableFamilles.TrouverIdent(IndexIdentFamille, offsetof(TypeFamille, Ident), Ident);
}

bool TrouverFamilleParNom(std::string_view Nom, uint8_t Genre) {
  if (!TableFamilles.Existe()) return false;
  // The key is written over the current row's fields, so the former record number is noted and, on
  // a miss, gone back to, which restores them.
  const uint32_t Avant = TableFamilles.NumeroCourant();
  FamilleCourante().Genre = Genre;
  EcrireChaineCourte(FamilleCourante().Nom, Nom);
  XiChercher(TableFamilles.Magasin(), IndexNomFamille);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableFamilles.Magasin(), Avant);
  return false;
}

bool ParcourirFamilles(TypeRoutineXi Action, void* Argument, bool Preserver) {
  return TableFamilles.Existe() &&
         XiParcourir(TableFamilles.Magasin(), 0, Action, Argument, nullptr, nullptr, Preserver);
}

// The kind is not tested: a family of this exact name is protected whatever its kind, while "cfa"
// is not.
bool FamilleProtegee() {
  return TableFamilles.NumeroCourant() != 0 && VueChaineCourte(FamilleCourante().Nom) == NomFamilleProtegee;
}

bool CreerFamille(uint8_t Genre, std::string_view Nom) {
  EmpilerCommande(CM_CREER_FAMILLE);
  // Cleared first so that the Ident of the row that was current does not go into the new one.
  ViderFamilleCourante();
  if (TableFamilles.Existe()) {
    FamilleCourante().Genre = Genre;
    EcrireChaineCourte(FamilleCourante().Nom, Nom);
  }
  const bool Succes = TableFamilles.Inserer();
  TableFamilles.RepondreCreation(CM_CREER_FAMILLE, Succes);
  DepilerCommande();
  return Succes;
}

bool ModifierFamille(uint8_t Genre, std::string_view Nom) {
  if (TableFamilles.NumeroCourant() == 0) return false;
  // The lambda stops at the first assignment, so True from the walk means that there is at least
  // one. An unchanged kind skips the walk.
  if (Genre != FamilleCourante().Genre &&
      ParcourirRelationsDeFamilleCourante([](void*) { return true; }, nullptr))
    return false;
  EmpilerCommande(CM_MODIFIER_FAMILLE);
  FamilleCourante().Genre = Genre;
  EcrireChaineCourte(FamilleCourante().Nom, Nom);
  const bool Succes = TableFamilles.Modifier(static_cast<uint32_t>(FamilleCourante().Ident));
  DepilerCommande();
  return Succes;
}

void CreerFamillesParDefaut() {
  EmpilerCommande(CM_CREER_FAMILLES_PAR_DEFAUT);
  EmpilerFamilleCourante();
  // The search ignores case, so "Luxo" is renamed too. The kind passed is the row's own, so
  // existing assignments do not block the change.
  if (TrouverFamilleParNom("LUXO", GenreFamilleMatieres))
    ModifierFamille(GenreFamilleMatieres, NomFamilleProtegee);
  else
    CreerFamille(GenreFamilleMatieres, NomFamilleProtegee);  // refused when "CFA" is there already
  DepilerFamilleCourante();
  DepilerCommande();
}

bool ModifierNomFamille(std::string_view Nom) {
  return TableFamilles.ModifierLigne(CM_MODIFIER_NOM_FAMILLE, [Nom](TypeFamille& F) { EcrireChaineCourte(F.Nom, Nom); });
}

bool SupprimerFamilleCourante() {
  const uint32_t Supprimee = TableFamilles.NumeroCourant();
  if (Supprimee == 0 || FamilleProtegee()) return false;
  EmpilerCommande(CM_SUPPRIMER_FAMILLE);
  // Both walks start from the current family, so its own row goes last. The record number noted at
  // the start names the row to delete, wherever the walks leave the table.
  ParcourirRelationsDeFamilleCourante(SansArreter<SupprimerRelationFamilleCourante>, nullptr);
  ParcourirSousFamillesDeFamilleCourante(SansArreter<SupprimerSousFamilleCourante>, nullptr, true);
  const bool Succes = TableFamilles.SupprimerEnregistrement(Supprimee);
  DepilerCommande();
  return Succes;
}

void SupprimerToutesFamilles() {
  EmpilerCommande(CM_SUPPRIMER_TOUTES_FAMILLES);
  // SupprimerFamilleCourante answers True after a deletion, which would end the walk at the first
  // row deleted; SansArreter lets it go on.
  TableFamilles.Parcourir(SansArreter<SupprimerFamilleCourante>, nullptr);
  DepilerCommande();
}

std::vector<int32_t> SupprimerFamilles(const std::vector<int32_t>& Idents) {
  return SupprimerEnsemble(TableFamilles, CM_SUPPRIMER_TABLEAU_FAMILLES, TrouverFamille, Idents,
                           SupprimerFamilleCourante);
}

bool ExecuterCommandeFamilles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto SurLaLigne = [Valeur](auto&& Operation) {
    return TableFamilles.AppliquerDIdent(TrouverFamille, Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_FAMILLES_PAR_DEFAUT:
      CreerFamillesParDefaut();
      return true;
    case CM_CREER_FAMILLE: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneFamille).data();
      // The length byte is held to 13, so that a larger one cannot make the name run past the 15
      // bytes of the row.
      return CreerFamille(Ligne[DecalageFamilleGenre], VueChaineCourte(Ligne + DecalageFamilleNom, LongueurNomFamille));
    }
    case CM_MODIFIER_FAMILLE: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneFamille).data();
      return SurLaLigne([Ligne] {
        return ModifierFamille(Ligne[DecalageFamilleGenre], VueChaineCourte(Ligne + DecalageFamilleNom, LongueurNomFamille));
      });
    }
    case CM_MODIFIER_NOM_FAMILLE: {
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomFamille);
      return SurLaLigne([&Nom] { return ModifierNomFamille(Nom); });
    }
    case CM_SUPPRIMER_FAMILLE:
      // Found is the answer: "CFA" stays without an error.
      return SurLaLigne([] {
        SupprimerFamilleCourante();
        return true;
      });
    case CM_SUPPRIMER_TOUTES_FAMILLES:
      SupprimerToutesFamilles();
      return true;
    case CM_SUPPRIMER_TABLEAU_FAMILLES:
      SupprimerFamilles(Lecteur.Ensemble());
      return true;
    default:
      return false;
  }
}

bool CompleterFamillesApresLecture() {
  return CompleterTableApresLecture(CreerFamillesParDefaut);
}

// Still answers True once the family has been renamed "CFA", as the list holds identifiers and not
// names.
bool FamilleLueSousLeNomLUXO(uint32_t Ident) {
  return std::find(GFamillesLUXO.begin(), GFamillesLUXO.end(), static_cast<int32_t>(Ident)) != GFamillesLUXO.end();
}

void InscrireFamilles() {
  // Emptied so that identifiers noted for an earlier base do not pass for families of the next
  // one.
  GFamillesLUXO.clear();
  TableFamilles.Inscrire(".FMR", GTamponFamilles, TailleLigneFamille, ConvertirLectureFamilles,
                         ConvertirEcritureFamilles, CompleterFamillesApresLecture, TrouverFamille,
                         AnciennesFamilles);
}

void InitialiserUniteFamilles() {
  TracerModule("Initialisation du module Familles.");
  TableFamilles.Demarrer();
}

void FinaliserUniteFamilles() {
  TracerModule("Finalisation du module Familles.");
  TableFamilles.Arreter();
}

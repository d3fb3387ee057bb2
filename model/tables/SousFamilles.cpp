/*
 * Keeps the table of sub-families: creation, search, change, deletion, conversion to and from disk
 * lines, and the client commands. A row refers to its family by record number in memory but by
 * identifier on disk and in requests, so each crossing goes through NumeroFamille or IdentFamille
 * and needs the families' table to be loaded. The operations work on the current row of
 * TableSousFamilles, whose buffer also serves as the search key, so a search overwrites it.
 * CreerTableSousFamilles must run before rows are used, and InscrireSousFamilles hands the
 * conversions to the table.
 */
#include "model/tables/SousFamilles.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/tables/ChampsDisque.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Familles.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeSousFamille> TableSousFamilles(CT_SFM);

namespace {

uint8_t GTamponSousFamilles[TailleLigneSousFamille];

// Serves twice: these are the names CreerSousFamillesParDefaut creates and the ones
// SousFamilleProtegee keeps from deletion.
constexpr std::array<std::string_view, 5> NomsProteges = {"T1", "T2", "T3", "A1", "A2"};

// The same buffer is the row just read, the row about to be inserted and the key of the next
// search, so copy what you need before a search or a move.
TypeSousFamille& SousFamilleCourante() {
  return TableSousFamilles.Ligne();
}

// The family's identifier of a record number, 0 when it is no family; the families' position kept.
uint32_t IdentFamille(uint32_t Numero) {
  // Record 0 is answered without a move. CreerSousFamille and ModifierSousFamille use the 0 result
  // as their test that a family exists.
  if (!TableFamilles.Existe() || Numero == 0) return 0;
  EmpilerFamilleCourante();
  const uint32_t Ident =
      XiAllerA(TableFamilles.Magasin(), Numero) ? static_cast<uint32_t>(TableFamilles.Ligne().Ident) : 0;
  DepilerFamilleCourante();
  return Ident;
}

// The record number of the family of identifier Ident, 0 when none; the families' position kept.
uint32_t NumeroFamille(uint32_t Ident) {
  EmpilerFamilleCourante();
  const uint32_t Numero = TrouverFamille(Ident) ? TableFamilles.NumeroCourant() : 0;
  DepilerFamilleCourante();
  return Numero;
}

bool ConvertirLectureSousFamilles(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  // Resolved before the row is cleared, so a line whose family is unknown is rejected with the
  // current row untouched. The families must therefore be loaded before their sub-families.
  const uint32_t Famille = NumeroFamille(LireLE<uint32_t>(Tampon + DecalageSousFamilleFamille));
  if (Famille == 0) return false;
  SousFamilleCourante() = TypeSousFamille{};
  SousFamilleCourante().Ident = static_cast<int32_t>(Ident);
  SousFamilleCourante().Famille = Famille;
  CopierChaineCourte(SousFamilleCourante().Nom, Tampon + DecalageSousFamilleNom);
  return true;
}

// The sub-families of the family once named "LUXO" had other names in bases older than 2.0.91.
struct TypeRenommage {
  std::string_view Ancien, Nouveau;
};
constexpr TypeRenommage RenommagesAvant286[] = {{"oui", "T1"}, {"non", "T2"}};
constexpr TypeRenommage RenommagesAvant291[] = {{"faf (a1)", "T1"}, {"activ. 2 (a2)", "T2"}, {"autre (a3)", "T3"}};
// One function is produced for each list, because the table of old layouts takes a plain function
// with no room for the list as an argument.
template <const auto& Renommages>
bool ConvertirLectureRenommeeSousFamilles(const uint8_t* Tampon, void* Arg, uint32_t Ident,
                                          int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  if (!ConvertirLectureSousFamilles(Tampon, Arg, Ident, Operation)) return false;
  // The identifier is taken from the disk line, since the row now holds the family's record number
  // instead.
  if (!FamilleLueSousLeNomLUXO(LireLE<uint32_t>(Tampon + DecalageSousFamilleFamille))) return true;
  // At most one renaming is applied: "oui" becomes "T1" whatever its case, and a name absent from
  // the list stays as it was read.
  for (const TypeRenommage& R : Renommages)
    if (NomsEgauxSansCasse(VueChaineCourte(SousFamilleCourante().Nom), R.Ancien)) {
      EcrireChaineCourte(SousFamilleCourante().Nom, R.Nouveau);
      break;
    }
  return true;
}
// Both old layouts have the current line size, so only the names need converting.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesSousFamilles[] = {
    {{2, 0, 86}, TailleLigneSousFamille, ConvertirLectureRenommeeSousFamilles<RenommagesAvant286>},
    {{2, 0, 91}, TailleLigneSousFamille, ConvertirLectureRenommeeSousFamilles<RenommagesAvant291>}};

bool ConvertirEcritureSousFamilles(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  // Writes the family's identifier in place of its record number, the reverse of what
  // ConvertirLectureSousFamilles does.
  EcrireLE<uint32_t>(Tampon + DecalageSousFamilleFamille, IdentFamille(SousFamilleCourante().Famille));
  PoserChaineCourte(Tampon + DecalageSousFamilleNom, SousFamilleCourante().Nom);
  SousFamilleCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

// The record numbers of family record Famille's sub-families in name order.
std::vector<uint32_t> SousFamillesDe(uint32_t Famille) {
  std::vector<uint32_t> Numeros;
  void* T = TableSousFamilles.Magasin();
  // The index orders by family, then by name, so the family with an empty name is a key that comes
  // before its named sub-families. The search moves the position, and callers that need the old
  // one must note it first.
  SousFamilleCourante() = TypeSousFamille{};
  SousFamilleCourante().Famille = Famille;
  XiChercher(T, IndexNomSousFamille);
  for (uint32_t N = XiNumeroCourant(T); N != 0 && SousFamilleCourante().Famille == Famille;) {
    Numeros.push_back(N);
    // Stops at the end of the index, or when the walk is back on its first record, which would
    // otherwise add the same numbers without end.
    if (!XiAllerAuSuivant(T, IndexNomSousFamille) || XiNumeroCourant(T) == Numeros.front()) break;
    N = XiNumeroCourant(T);
  }
  return Numeros;
}

}  // namespace

void LibererTableSousFamilles() {
  TableSousFamilles.Liberer();
}

void CreerTableSousFamilles() {
  // No index is defined when the creation does not succeed.
  if (!TableSousFamilles.Creer(2)) return;
  void* T = TableSousFamilles.Magasin();
  XiDefinirIndex(T, IndexNomSousFamille, 2, true);
  // The family must be the first part of the key: that keeps its sub-families next to each other,
  // which SousFamillesDe relies on to stop at the first row of another family.
  XiDefinirPartieCle(T, IndexNomSousFamille, 1, &SousFamilleCourante().Famille, 4, ComparerCardinal);
  // One byte more than the longest name, for the length byte at the head of a short string.
  XiDefinirPartieCle(T, IndexNomSousFamille, 2, SousFamilleCourante().Nom, LongueurNomSousFamille + 1,
                     ComparerChainesCourtes);
  TableSousFamilles.DefinirIndex(IndexIdentSousFamille, false, offsetof(TypeSousFamille, Ident), 4,
                                 ComparerEntier);
}

void ViderSousFamilleCourante() {
  if (TableSousFamilles.Existe()) SousFamilleCourante() = TypeSousFamille{};
}

void EmpilerSousFamilleCourante() {
  TableSousFamilles.Empiler();
}
void DepilerSousFamilleCourante() {
  TableSousFamilles.Depiler();
}

bool TrouverSousFamille(uint32_t Ident) {
  return TableSousFamilles.TrouverIdent(IndexIdentSousFamille, offsetof(TypeSousFamille, Ident), Ident);
}

bool TrouverNiemeSousFamille(int32_t N, uint32_t Famille) {
  if (!TableSousFamilles.Existe()) return false;
  const uint32_t Avant = TableSousFamilles.NumeroCourant();
  const std::vector<uint32_t> Numeros = SousFamillesDe(Famille);
  // N counts from 1 in name order: with three sub-families, 1 to 3 are found, 0 and 4 are not. N
  // >= 1 is tested first, so a negative number is never converted to size_t.
  const bool Trouvee = N >= 1 && static_cast<size_t>(N) <= Numeros.size();
  // When there is no such sub-family, the position noted before the search is taken up again.
  XiAllerA(TableSousFamilles.Magasin(), Trouvee ? Numeros[static_cast<size_t>(N) - 1] : Avant);
  return Trouvee;
}

bool ParcourirSousFamilles(TypeRoutineXi Action, void* Argument) {
  return TableSousFamilles.Parcourir(Action, Argument);
}

bool ParcourirSousFamillesDeFamilleCourante(TypeRoutineXi Action, void* Argument, bool Preserver) {
  if (!TableSousFamilles.Existe() || TableFamilles.NumeroCourant() == 0) return false;
  const uint32_t Avant = TableSousFamilles.NumeroCourant();
  void* T = TableSousFamilles.Magasin();
  bool Arrete = false;
  // The numbers are collected before the first action, so an action may delete the current row
  // without upsetting the walk.
  for (const uint32_t N : SousFamillesDe(TableFamilles.NumeroCourant())) {
    if (!XiAllerA(T, N)) continue;  // deleted by an earlier action
    if ((Arrete = Action(Argument))) break;
  }
  // The walk stays on the record where the action stopped only when Preserver is False; a walk
  // that was not stopped goes back to where it began.
  if (Preserver || !Arrete) XiAllerA(T, Avant);
  return Arrete;
}

bool SousFamilleProtegee() {
  if (TableSousFamilles.NumeroCourant() == 0) return false;
  const std::string_view Nom = VueChaineCourte(SousFamilleCourante().Nom);
  // The comparison is exact, case included. The name alone does not protect: "T1" in a family
  // other than NomFamilleProtegee can be deleted.
  if (std::find(NomsProteges.begin(), NomsProteges.end(), Nom) == NomsProteges.end()) return false;
  if (!TableFamilles.Existe()) return false;
  EmpilerFamilleCourante();
  const bool DansCFA = XiAllerA(TableFamilles.Magasin(), SousFamilleCourante().Famille) &&
                       VueChaineCourte(TableFamilles.Ligne().Nom) == NomFamilleProtegee;
  DepilerFamilleCourante();
  return DansCFA;
}

bool CreerSousFamille(std::string_view Nom, uint32_t Famille) {
  EmpilerCommande(CM_CREER_SOUS_FAMILLE);
  bool Succes = false;
  // With an unknown family nothing is inserted and no creation is answered; the caller only gets
  // False.
  if (TableSousFamilles.Existe() && IdentFamille(Famille) != 0) {
    // Clears the row first, so that nothing of the previously current sub-family passes into the
    // new one.
    ViderSousFamilleCourante();
    SousFamilleCourante().Famille = Famille;
    EcrireChaineCourte(SousFamilleCourante().Nom, Nom);
    Succes = TableSousFamilles.Inserer();
    TableSousFamilles.RepondreCreation(CM_CREER_SOUS_FAMILLE, Succes);
  }
  DepilerCommande();
  return Succes;
}

void CreerSousFamillesParDefaut() {
  EmpilerCommande(CM_CREER_SOUS_FAMILLES_PAR_DEFAUT);
  EmpilerFamilleCourante();
  if (TrouverFamilleParNom(NomFamilleProtegee, GenreFamilleMatieres)) {
    const uint32_t Famille = TableFamilles.NumeroCourant();
    // The results are not looked at, so one name that cannot be created does not stop the
    // following ones.
    for (const std::string_view Nom : NomsProteges) CreerSousFamille(Nom, Famille);
  }
  DepilerFamilleCourante();
  DepilerCommande();
}

bool ModifierSousFamille(uint32_t Famille, std::string_view Nom) {
  if (TableSousFamilles.NumeroCourant() == 0 || IdentFamille(Famille) == 0) return false;
  // The action returns True at the first relation, so the walk only tells whether one exists. A
  // sub-family in use may be renamed, but not moved to another family.
  if (Famille != SousFamilleCourante().Famille &&
      ParcourirRelationsDeSousFamilleCourante([](void*) { return true; }, nullptr))
    return false;
  return TableSousFamilles.ModifierLigne(CM_MODIFIER_SOUS_FAMILLE, [&](TypeSousFamille& S) {
    S.Famille = Famille;
    EcrireChaineCourte(S.Nom, Nom);
  });
}

bool ModifierNomSousFamille(std::string_view Nom) {
  return TableSousFamilles.ModifierLigne(CM_MODIFIER_NOM_SOUS_FAMILLE,
                                         [Nom](TypeSousFamille& S) { EcrireChaineCourte(S.Nom, Nom); });
}

bool SupprimerSousFamilleCourante() {
  // Noted before the relations are walked, so the deletion names its record whatever the position
  // has become by then.
  const uint32_t Supprimee = TableSousFamilles.NumeroCourant();
  if (Supprimee == 0 || SousFamilleProtegee()) return false;
  EmpilerCommande(CM_SUPPRIMER_SOUS_FAMILLE);
  // The relations go before the record they refer to; in the other order, they would for a time
  // point to a deleted sub-family.
  ParcourirRelationsDeSousFamilleCourante(SansArreter<SupprimerRelationFamilleCourante>, nullptr);
  const bool Succes = TableSousFamilles.SupprimerEnregistrement(Supprimee);
  DepilerCommande();
  return Succes;
}

void SupprimerToutesSousFamilles() {
  EmpilerCommande(CM_SUPPRIMER_TOUTES_SOUS_FAMILLES);
  // Goes through the single deletion, so protected sub-families stay and the others lose their
  // relations as well.
  ParcourirSousFamilles(SansArreter<SupprimerSousFamilleCourante>, nullptr);
  DepilerCommande();
}

std::vector<int32_t> SupprimerSousFamilles(const std::vector<int32_t>& Idents) {
  return SupprimerEnsemble(TableSousFamilles, CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES, TrouverSousFamille, Idents,
                           SupprimerSousFamilleCourante);
}

bool ExecuterCommandeSousFamilles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // Moves to the sub-family whose identifier is Valeur and runs the operation there; shared by the
  // commands on a single sub-family.
  const auto SurLaLigne = [Valeur](auto&& Operation) {
    return TableSousFamilles.AppliquerDIdent(TrouverSousFamille, Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_SOUS_FAMILLES_PAR_DEFAUT:
      CreerSousFamillesParDefaut();
      return true;
    case CM_CREER_SOUS_FAMILLE: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneSousFamille).data();
      // The client sends a line in the disk layout, where the family is an identifier. One that
      // matches no family gives 0, and the command answers False without creating anything.
      const uint32_t Famille = NumeroFamille(LireLE<uint32_t>(Ligne + DecalageSousFamilleFamille));
      return Famille != 0 &&
             CreerSousFamille(VueChaineCourte(Ligne + DecalageSousFamilleNom, LongueurNomSousFamille), Famille);
    }
    case CM_MODIFIER_SOUS_FAMILLE: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneSousFamille).data();
      const uint32_t Famille = NumeroFamille(LireLE<uint32_t>(Ligne + DecalageSousFamilleFamille));
      const std::string_view Nom = VueChaineCourte(Ligne + DecalageSousFamilleNom, LongueurNomSousFamille);
      return Famille != 0 && SurLaLigne([&] { return ModifierSousFamille(Famille, Nom); });
    }
    case CM_MODIFIER_NOM_SOUS_FAMILLE: {
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomSousFamille);
      return SurLaLigne([&Nom] { return ModifierNomSousFamille(Nom); });
    }
    case CM_SUPPRIMER_SOUS_FAMILLE:
      // Found is the answer: a protected sub-family stays without an error.
      return SurLaLigne([] {
        // The result is dropped on purpose, as True here says only that the identifier was found.
        SupprimerSousFamilleCourante();
        return true;
      });
    case CM_SUPPRIMER_TOUTES_SOUS_FAMILLES:
      SupprimerToutesSousFamilles();
      return true;
    case CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES:
      SupprimerSousFamilles(Lecteur.Ensemble());
      return true;
    default:
      return false;
  }
}

bool CompleterSousFamillesApresLecture() {
  // The default sub-families belong to a family looked up by name, so the families must be
  // complete before this runs.
  return CompleterTableApresLecture(CreerSousFamillesParDefaut);
}

void InscrireSousFamilles() {
  TableSousFamilles.Inscrire(".SFM", GTamponSousFamilles, TailleLigneSousFamille,
                             ConvertirLectureSousFamilles, ConvertirEcritureSousFamilles,
                             CompleterSousFamillesApresLecture, TrouverSousFamille, AnciennesSousFamilles);
}

void InitialiserUniteSousFamilles() {
  TracerModule("Initialisation du module SousFamilles.");
  TableSousFamilles.Demarrer();
}

void FinaliserUniteSousFamilles() {
  TracerModule("Finalisation du module SousFamilles.");
  TableSousFamilles.Arreter();
}

/*
 * Adds up the values of a teacher's courses by family and sub-family in an in-memory store.
 * CreerCumulsFamilles must come before ListerFamillesCumulees, since creating the store empties
 * the family list. For one teacher, made the current resource, ViderCumulsRessourceCourante zeroes
 * the existing rows and CumulerCoursFamilles then adds one course per call; without the first step
 * a new computation would add to the old sums. The store's single working record serves as search
 * key, as current row and as buffer for a new row, so its content changes with each search or
 * move.
 */
#include "model/resources/CumulsFamilles.h"

#include <algorithm>
#include <cmath>

#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Familles.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "runtime/Unites.h"
#include "runtime/Xi.h"

namespace {

// Null while there is no store; the functions that search or change rows test it first.
void* GCumuls = nullptr;
// Record numbers of the accumulating families. ListerFamillesCumulees stops at its first match, so
// the list holds one entry at most, though the code that reads it loops.
std::vector<uint32_t> GFamilles;

// The reference is to the working record itself, not to a copy: what is read through it must be
// saved before the next search or move.
TypeCumulFamille& Courant() {
  return *static_cast<TypeCumulFamille*>(GCumuls);
}

// Keeps the store's current row for its life (the record engine's own stack).
class TPositionCumuls {
 public:
  // Push and pop must pair up exactly, which is why copying is forbidden: a copy would pop a
  // second time.
  TPositionCumuls() { XiEmpiler(GCumuls); }
  ~TPositionCumuls() { XiDepiler(GCumuls); }
  TPositionCumuls(const TPositionCumuls&) = delete;
  TPositionCumuls& operator=(const TPositionCumuls&) = delete;
};

// The working record emptied and given that key: to search it, or to insert a new row.
TypeCumulFamille& CleCumul(uint8_t Genre, uint32_t Element, uint32_t Famille, uint32_t SousFamille) {
  TypeCumulFamille& L = Courant();
  // Clears totals and arrays as well as the key. AjouterALaLigneT1 depends on it, since it inserts
  // a row without setting the four totals.
  L = TypeCumulFamille{};
  L.Genre = Genre;
  L.Element = Element;
  L.Famille = Famille;
  L.SousFamille = SousFamille;
  return L;
}

// Positions the store on the row of that key; False when there is none.
bool TrouverCumul(uint8_t Genre, uint32_t Element, uint32_t Famille, uint32_t SousFamille) {
  if (!GCumuls) return false;
  // Writing the key overwrites whatever the working record held, so pending changes to a row must
  // be stored before calling this.
  CleCumul(Genre, Element, Famille, SousFamille);
  XiChercher(GCumuls, IndexElementCumulFamille);
  // A search can stop beside the wanted key, so only an exact match counts as found.
  return XiResultat == XiCleEgale;
}

template <size_t N>
void Ajouter(std::array<int32_t, N>& A, const TFixedArrayOfInteger& B) {
  // Added as unsigned so that an overflow wraps round instead of being undefined: 2147483647 + 1
  // gives -2147483648.
  for (size_t i = 0; i < N; ++i)
    A[i] = static_cast<int32_t>(static_cast<uint32_t>(A[i]) +
                                static_cast<uint32_t>(B.GetCellule(static_cast<int32_t>(i))));
}
template <size_t N>
void Ajouter(std::array<int32_t, N>& A, const std::array<int32_t, N>& B) {
  // Same wrapping sum, for arrays already scaled by Echelonner.
  for (size_t i = 0; i < N; ++i)
    A[i] = static_cast<int32_t>(static_cast<uint32_t>(A[i]) + static_cast<uint32_t>(B[i]));
}
template <size_t N>
std::array<int32_t, N> Copie(const TFixedArrayOfInteger& B) {
  // Adding to an array of zeros amounts to a plain copy of the N cells.
  std::array<int32_t, N> A{};
  Ajouter(A, B);
  return A;
}
// Each value times Rapport, to the nearest integer (halves to even, the default rounding mode), held
// within the 32-bit range.
template <size_t N>
std::array<int32_t, N> Echelonner(const TFixedArrayOfInteger& B, double Rapport) {
  std::array<int32_t, N> A{};
  // With a ratio of 0.5, 3 gives 1.5 and becomes 2, while 5 gives 2.5 and also becomes 2. The
  // clamp comes before the cast because converting a double outside the integer range is
  // undefined.
  for (size_t i = 0; i < N; ++i)
    A[i] = static_cast<int32_t>(std::clamp(std::nearbyint(B.GetCellule(static_cast<int32_t>(i)) * Rapport),
                                           double{INT32_MIN}, double{INT32_MAX}));
  return A;
}

// Single-value form of the wrapping sum in Ajouter, used for the totals.
int32_t Somme(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}

// The sub-family of subject Matiere in family Famille, 0 when it is not assigned to it. The
// assignments' position is kept.
uint32_t SousFamilleDeMatiere(uint32_t Matiere, uint32_t Famille) {
  if (!TableRelationsFamilles.Existe()) return 0;
  TRetourPosition Retour(TableRelationsFamilles);
  TypeRelationFamille& L = TableRelationsFamilles.Ligne();
  // Emptied before the two key fields are set, so that nothing of the former current row remains
  // in the search key.
  L = TypeRelationFamille{};
  L.Element = Matiere;
  L.Famille = Famille;
  XiChercher(TableRelationsFamilles.Magasin(), IndexElementRFM);
  if (TableRelationsFamilles.NumeroCourant() == 0) return 0;
  const TypeRelationFamille& R = TableRelationsFamilles.Ligne();
  // The search may leave a neighbouring row current, hence the check of both fields. An assignment
  // to sub-family 0 reads the same as no assignment, which keeps 0 free for the scaled row.
  return R.Element == Matiere && R.Famille == Famille ? R.SousFamille : 0;
}

bool SousFamilleNommeeT1(uint32_t SousFamille) {
  if (!TableSousFamilles.Existe()) return false;
  TRetourPosition Retour(TableSousFamilles);
  // The match is exact: "t1" or "T1 " does not count.
  return XiAllerA(TableSousFamilles.Magasin(), SousFamille) &&
         VueChaineCourte(TableSousFamilles.Ligne().Nom) == NomSousFamilleCumulT1;
}

// The larger of the subject's coefficient / 10000 (0 when the subject is not found) and the ratio of
// the current resource's status.
double RapportCumulT1(uint32_t Matiere) {
  // A coefficient of 15000 gives 1.5, which wins over a status ratio of 1.2. If neither the
  // subject nor the status is found the result is 0, and the scaled values add nothing.
  double Coefficient = 0;
  if (TableMatieres.Existe()) {
    TRetourPosition Retour(TableMatieres);
    if (XiAllerA(TableMatieres.Magasin(), Matiere))
      Coefficient = TableMatieres.Ligne().CoefficientLUXO / 10000.0;
  }
  double Statut = 0;
  if (TableStatutsProfesseurs.Existe() && TableRessources.NumeroCourant() != 0) {
    // RapportStatutProfesseur takes no argument and reads the current status, so the teacher's
    // status row is made current first and the former position is restored afterwards.
    TRetourPosition Retour(TableStatutsProfesseurs);
    if (XiAllerA(TableStatutsProfesseurs.Magasin(), TableRessources.Ligne().Statut))
      Statut = RapportStatutProfesseur();
  }
  return std::max(Coefficient, Statut);
}

// Adds the arrays and totals to the row of that key, made when missing.
void AjouterALaLigne(uint32_t Element, uint32_t Famille, uint32_t SousFamille,
                     const TFixedArrayOfValeurHebdomadaire& Hebdo1,
                     const TFixedArrayOfValeurHebdomadaire& Hebdo2,
                     const TFixedArrayOfValeurMensuelle& Mensuel1,
                     const TFixedArrayOfValeurMensuelle& Mensuel2, const std::array<int32_t, 4>& Totaux) {
  // A successful search has loaded the row into the working record, so the sums are made there and
  // written back by XiModifier.
  if (TrouverCumul(GenreCumulProfesseur, Element, Famille, SousFamille)) {
    TypeCumulFamille& L = Courant();
    Ajouter(L.Hebdo1, Hebdo1);
    Ajouter(L.Hebdo2, Hebdo2);
    Ajouter(L.Mensuel1, Mensuel1);
    Ajouter(L.Mensuel2, Mensuel2);
    L.Total1 = Somme(L.Total1, Totaux[0]);
    L.Total2 = Somme(L.Total2, Totaux[1]);
    L.Total3 = Somme(L.Total3, Totaux[2]);
    L.Total4 = Somme(L.Total4, Totaux[3]);
    XiModifier(GCumuls);
    return;
  }
  // After the failed search the working record cannot be relied on, so the key is set again on an
  // emptied record before inserting.
  TypeCumulFamille& L = CleCumul(GenreCumulProfesseur, Element, Famille, SousFamille);
  L.Total1 = Totaux[0];
  L.Total2 = Totaux[1];
  L.Total3 = Totaux[2];
  L.Total4 = Totaux[3];
  L.Hebdo1 = Copie<TFixedArrayOfValeurHebdomadaire::NombreSemaines>(Hebdo1);
  L.Hebdo2 = Copie<TFixedArrayOfValeurHebdomadaire::NombreSemaines>(Hebdo2);
  L.Mensuel1 = Copie<TFixedArrayOfValeurMensuelle::NombreMois>(Mensuel1);
  L.Mensuel2 = Copie<TFixedArrayOfValeurMensuelle::NombreMois>(Mensuel2);
  XiInserer(GCumuls);
}

// The scaled row (1, Element, Famille, 0): Hebdo2 and Mensuel2 times Rapport added to its `Hebdo1` and
// `Mensuel1`, and as they are to its `Hebdo2` and `Mensuel2`, so that these hold every course's.
void AjouterALaLigneT1(uint32_t Element, uint32_t Famille, const TFixedArrayOfValeurHebdomadaire& Hebdo2,
                       const TFixedArrayOfValeurMensuelle& Mensuel2, double Rapport) {
  // Rounding is done course by course, before the sum: two courses of 1 at a ratio of 0.5 each
  // round to 0 and add 0, not 1.
  const auto HebdoEchelonne = Echelonner<TFixedArrayOfValeurHebdomadaire::NombreSemaines>(Hebdo2, Rapport);
  const auto MensuelEchelonne = Echelonner<TFixedArrayOfValeurMensuelle::NombreMois>(Mensuel2, Rapport);
  // Sub-family 0 cannot collide with a row made by AjouterALaLigne, because CumulerCoursFamilles
  // skips a subject whose sub-family is 0.
  if (TrouverCumul(GenreCumulProfesseur, Element, Famille, 0)) {
    TypeCumulFamille& L = Courant();
    Ajouter(L.Hebdo1, HebdoEchelonne);
    Ajouter(L.Mensuel1, MensuelEchelonne);
    Ajouter(L.Hebdo2, Hebdo2);
    Ajouter(L.Mensuel2, Mensuel2);
    XiModifier(GCumuls);
    return;
  }
  TypeCumulFamille& L = CleCumul(GenreCumulProfesseur, Element, Famille, 0);
  L.Hebdo1 = HebdoEchelonne;
  L.Hebdo2 = Copie<TFixedArrayOfValeurHebdomadaire::NombreSemaines>(Hebdo2);
  L.Mensuel1 = MensuelEchelonne;
  L.Mensuel2 = Copie<TFixedArrayOfValeurMensuelle::NombreMois>(Mensuel2);
  XiInserer(GCumuls);
}

}  // namespace

void CreerCumulsFamilles(int32_t) {
  LibererCumulsFamilles();
  XiCreer(GCumuls, 0, static_cast<int32_t>(sizeof(TypeCumulFamille)), 2);
  if (!GCumuls) return;
  // The key parts below are declared by the address of fields in the working record, so the store
  // must exist before this reference is taken.
  TypeCumulFamille& L = Courant();
  // Genre and Element lead the key so that a teacher's rows stand together in the index;
  // ViderCumulsRessourceCourante walks them as one run.
  XiDefinirIndex(GCumuls, IndexElementCumulFamille, 4, true);
  XiDefinirPartieCle(GCumuls, IndexElementCumulFamille, 1, &L.Genre, 1, ComparerOctet);
  XiDefinirPartieCle(GCumuls, IndexElementCumulFamille, 2, &L.Element, 4, ComparerCardinal);
  XiDefinirPartieCle(GCumuls, IndexElementCumulFamille, 3, &L.Famille, 4, ComparerCardinal);
  XiDefinirPartieCle(GCumuls, IndexElementCumulFamille, 4, &L.SousFamille, 4, ComparerCardinal);
  // Not unique, since several teachers can have rows for the same family and sub-family.
  XiDefinirIndex(GCumuls, IndexFamilleCumulFamille, 2, false);
  XiDefinirPartieCle(GCumuls, IndexFamilleCumulFamille, 1, &L.Famille, 4, ComparerCardinal);
  XiDefinirPartieCle(GCumuls, IndexFamilleCumulFamille, 2, &L.SousFamille, 4, ComparerCardinal);
}

void LibererCumulsFamilles() {
  XiLiberer(GCumuls);
  // The list goes with the store, so it has to be filled again after a new creation before any
  // course is accumulated.
  GFamilles.clear();
}

void* MagasinCumulsFamilles() {
  return GCumuls;
}

int32_t NombreCumulsFamilles() {
  return XiNombreEnregistrements(GCumuls);
}

// For callers that must keep the position beyond one scope; each push needs its matching
// DepilerCumulFamilleCourant. Inside this unit TPositionCumuls does the pairing.
void EmpilerCumulFamilleCourant() {
  XiEmpiler(GCumuls);
}

void DepilerCumulFamilleCourant() {
  XiDepiler(GCumuls);
}

bool LireCumulFamille(uint8_t Genre, uint32_t Element, uint32_t Famille, uint32_t SousFamille,
                      TypeCumulFamille& Ligne) {
  if (!GCumuls) return false;
  TPositionCumuls Position;
  if (!TrouverCumul(Genre, Element, Famille, SousFamille)) return false;
  // Copied out before Position returns to the former row and the working record changes. Ligne is
  // left untouched when the key is not found.
  Ligne = Courant();
  return true;
}

const std::vector<uint32_t>& FamillesCumulees() {
  return GFamilles;
}

void ListerFamillesCumulees() {
  GFamilles.clear();
  if (!TableFamilles.Existe()) return;
  TRetourPosition Retour(TableFamilles);
  for (const uint32_t F : TableFamilles.Tous())
    if (XiAllerA(TableFamilles.Magasin(), F) && FamilleProtegee()) {
      GFamilles.push_back(F);
      return;
    }
}

bool MatiereCumulee(uint32_t Matiere) {
  if (!GCumuls || GFamilles.empty() || !TableFamilles.Existe()) return false;
  TRetourPosition Retour(TableFamilles);
  // Applies the same conditions as CumulerCoursFamilles, and the two must stay in step, or a
  // course could be reported as having values and then add none.
  for (const uint32_t F : GFamilles)
    if (XiAllerA(TableFamilles.Magasin(), F) && TableFamilles.Ligne().Genre == GenreFamilleMatieres &&
        SousFamilleDeMatiere(Matiere, F) != 0)
      return true;
  return false;
}

void ViderCumulsRessourceCourante() {
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (!GCumuls || Ressource == 0) return;
  TPositionCumuls Position;
  TypeCumulFamille& L = Courant();
  // Famille and SousFamille stay 0, the lowest unsigned values, so the search lands on the
  // teacher's first row.
  L = TypeCumulFamille{};
  L.Genre = GenreCumulProfesseur;
  L.Element = Ressource;
  // With rows (1, 7, 3, 0), (1, 7, 3, 2) and (1, 8, 3, 2), clearing teacher 7 starts at the first,
  // empties two and stops at the third, where Element changes. The test on P ends the loop at once
  // when the search gives no position.
  for (uint32_t P = XiChercher(GCumuls, IndexElementCumulFamille);
       P >= 1 && XiPositionner(GCumuls, IndexElementCumulFamille, P) && L.Genre == GenreCumulProfesseur &&
       L.Element == Ressource;
       ++P) {
    // The rest of the key is saved because the next line empties the working record, which is the
    // row itself.
    const uint32_t Famille = L.Famille, SousFamille = L.SousFamille;
    L = TypeCumulFamille{};
    L.Genre = GenreCumulProfesseur;
    L.Element = Ressource;
    L.Famille = Famille;
    L.SousFamille = SousFamille;
    // The key is unchanged: the row keeps its place in the index.
    XiModifier(GCumuls);
  }
}

void CumulerCoursFamilles(uint32_t Matiere, const TFixedArrayOfValeurHebdomadaire& Hebdo1,
                          const TFixedArrayOfValeurHebdomadaire& Hebdo2,
                          const TFixedArrayOfValeurMensuelle& Mensuel1,
                          const TFixedArrayOfValeurMensuelle& Mensuel2, int32_t Total1, int32_t Total2,
                          int32_t Total3, int32_t Total4) {
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (!GCumuls || Ressource == 0 || !TableFamilles.Existe()) return;
  TPositionCumuls Position;
  TRetourPosition RetourFamilles(TableFamilles);
  const std::array<int32_t, 4> Totaux{Total1, Total2, Total3, Total4};
  for (const uint32_t F : GFamilles) {
    // A listed family that no longer exists, or is not a family of subjects, is passed over
    // without stopping the others.
    if (!XiAllerA(TableFamilles.Magasin(), F) || TableFamilles.Ligne().Genre != GenreFamilleMatieres)
      continue;
    // Read while F is the current family, before the calls that search other tables.
    const bool Protegee = FamilleProtegee();
    const uint32_t S = SousFamilleDeMatiere(Matiere, F);
    if (S == 0) continue;
    AjouterALaLigne(Ressource, F, S, Hebdo1, Hebdo2, Mensuel1, Mensuel2, Totaux);
    // For teacher 7 and family 3 with sub-family 5 named "T1", row (1, 7, 3, 5) receives the
    // course as it is. Row (1, 7, 3, 0) is then added to as well: at a ratio of 1.5, a Hebdo2
    // value of 60 adds 90 to its Hebdo1 and 60 to its Hebdo2.
    if (Protegee && SousFamilleNommeeT1(S))
      AjouterALaLigneT1(Ressource, F, Hebdo2, Mensuel2, RapportCumulT1(Matiere));
  }
}

// Only writes a trace; the store itself waits for CreerCumulsFamilles.
void InitialiserUniteCumulsFamilles() {
  TracerModule("Initialisation du module CumulsFamilles.");
}

void FinaliserUniteCumulsFamilles() {
  TracerModule("Finalisation du module CumulsFamilles.");
  // Frees a store that is still there when the unit ends.
  LibererCumulsFamilles();
}

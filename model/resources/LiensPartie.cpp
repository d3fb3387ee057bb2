/*
 * Keeps the links between classes and parts as mirrored rows (A, B) and (B, A) in one table, and
 * carries them to and from the file form, where resource identifiers take the place of record
 * numbers. Lookups, inserts and flag changes all work through the table's single current row,
 * which serves as search key and as result, so the public operations save the position first and
 * put it back after. Creation passes through a compatibility test that ends with a routine
 * registered from outside. Walks gather the linked resources before acting on them, and the
 * deletion of a resource's links relies on that.
 */
#include "model/resources/LiensPartie.h"

#include <algorithm>
#include <vector>

#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeLienPartie> TableLiensPartie(CT_LPP);

namespace {

uint8_t GTamponLiensPartie[TailleLigneLienPartie];
TypeRessourcesCompatibles GRessourcesCompatibles = nullptr;

// The reference is to the table's own row buffer: its content changes with each positioning, so a
// value needed after another search must be copied first.
TypeLienPartie& LienPartieCourant() {
  return TableLiensPartie.Ligne();
}


bool ConvertirLectureLiensPartie(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion needs nothing from the file row, so it is accepted before the two resources are
  // looked up; they may be gone already.
  if (Operation == OperationSuppression) return true;
  const uint32_t R1 = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalageLienRessource1));
  const uint32_t R2 = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalageLienRessource2));
  if (R1 == 0 || R2 == 0) return false;
  TypeLienPartie& L = LienPartieCourant();
  L = TypeLienPartie{};
  L.Ident = static_cast<int32_t>(Ident);
  L.Ressource1 = R1;
  L.Ressource2 = R2;
  L.Obligatoire = Tampon[DecalageLienObligatoire];
  return true;
}

bool ConvertirEcritureLiensPartie(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeLienPartie& L = LienPartieCourant();
  // Record numbers are only valid in memory, so the resources' identifiers are written, the
  // reverse of the lookup made at reading.
  EcrireLE<int32_t>(Tampon + DecalageLienRessource1, IdentRessource(L.Ressource1));
  EcrireLE<int32_t>(Tampon + DecalageLienRessource2, IdentRessource(L.Ressource2));
  Tampon[DecalageLienObligatoire] = L.Obligatoire;
  L.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterLiensPartieApresLecture() {
  return CompleterTableApresLecture(CreerLiensPartieParDefaut);
}

bool PorteEleves(uint32_t Ressource) {
  const uint8_t Genre = GenreDeRessource(Ressource);
  return Genre == GR_Classe || EstPartie(Genre);
}

// Positions the table on the row (A, B) by index 1; otherwise the current row stays.
bool PositionnerLienPaire(uint32_t A, uint32_t B) {
  if (!TableLiensPartie.Existe()) return false;
  const uint32_t Avant = TableLiensPartie.NumeroCourant();
  // The index parts were defined on the addresses of these fields, so filling the row is what sets
  // the search key. This overwrites the current row, hence the number noted before and the return
  // to it when no equal key is found.
  TypeLienPartie& L = LienPartieCourant();
  L = TypeLienPartie{};
  L.Ressource1 = A;
  L.Ressource2 = B;
  XiChercher(TableLiensPartie.Magasin(), IndexPaireLien);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableLiensPartie.Magasin(), Avant);
  return false;
}

// The row (A, B) with both ends holding students carries Obligatoire.
bool PaireA(uint32_t A, uint32_t B, uint8_t Obligatoire) {
  // Moves the table when the row is found, so callers save the position beforehand.
  return TrouverLienPartie(A, B, true) && LienPartieCourant().Obligatoire == Obligatoire;
}

bool InsererPaire(uint32_t A, uint32_t B, uint8_t Obligatoire) {
  TypeLienPartie& L = LienPartieCourant();
  L = TypeLienPartie{};
  L.Ressource1 = A;
  L.Ressource2 = B;
  L.Obligatoire = Obligatoire;
  return TableLiensPartie.Inserer();
}

// The flag of the row (A, B), when it exists between classes and parts and differs; answers whether it
// was changed.
bool FixerObligatoire(uint32_t A, uint32_t B, uint8_t Obligatoire, bool& Tente) {
  // Tente is set only when a write is attempted, never cleared, so the caller starts it at False.
  // It separates a False meaning nothing to change from a False meaning the write failed.
  if (!TrouverLienPartie(A, B, true) || LienPartieCourant().Obligatoire == Obligatoire) return false;
  Tente = true;
  LienPartieCourant().Obligatoire = Obligatoire;
  return TableLiensPartie.Modifier(static_cast<uint32_t>(LienPartieCourant().Ident));
}

// Deletes the current link row.
bool SupprimerCourant() {
  return TableLiensPartie.Supprimer(static_cast<uint32_t>(LienPartieCourant().Ident));
}

}  // namespace

void LibererTableLiensPartie() {
  TableLiensPartie.Liberer();
}

void CreerTableLiensPartie() {
  // The 3 matches the indexes defined below. They are set only once the store exists, since they
  // are attached to it and to the fields of its row.
  if (!TableLiensPartie.Creer(3)) return;
  void* T = TableLiensPartie.Magasin();
  TypeLienPartie& L = LienPartieCourant();
  XiDefinirIndex(T, IndexPaireLien, 2, true);
  XiDefinirPartieCle(T, IndexPaireLien, 1, &L.Ressource1, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexPaireLien, 2, &L.Ressource2, 4, ComparerCardinal);
  XiDefinirIndex(T, IndexPaireInverseLien, 2, false);
  XiDefinirPartieCle(T, IndexPaireInverseLien, 1, &L.Ressource2, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexPaireInverseLien, 2, &L.Ressource1, 4, ComparerCardinal);
  TableLiensPartie.DefinirIndex(IndexIdentLien, false, offsetof(TypeLienPartie, Ident), 4, ComparerEntier);
}

void EmpilerLienPartieCourant() {
  TableLiensPartie.Empiler();
}
void DepilerLienPartieCourant() {
  TableLiensPartie.Depiler();
}

bool TrouverLienPartieParLigne(uint32_t Ident) {
  return TableLiensPartie.TrouverIdent(IndexIdentLien, offsetof(TypeLienPartie, Ident), Ident);
}

bool TrouverLienPartie(uint32_t A, uint32_t B, bool VerifierGenres) {
  // The kinds are tested before any search, so a refusal on them leaves the current row untouched.
  if (VerifierGenres && (!PorteEleves(A) || !PorteEleves(B))) return false;
  return PositionnerLienPaire(A, B);
}

bool LienPartieExiste(uint32_t A, uint32_t B, uint8_t& Obligatoire) {
  Obligatoire = 0;
  if (!TableLiensPartie.Existe()) return false;
  EmpilerLienPartieCourant();
  // One direction is enough, as both rows carry the same flag. The flag must be read before the
  // position is popped, because the pop brings back another row.
  const bool Existe = TrouverLienPartie(A, B, true) || TrouverLienPartie(B, A, true);
  if (Existe) Obligatoire = LienPartieCourant().Obligatoire;
  DepilerLienPartieCourant();
  return Existe;
}

// Hands back the routine it replaces, so a caller can put it back later. Registering null makes
// every pair compatible again.
TypeRessourcesCompatibles DefinirRessourcesCompatibles(TypeRessourcesCompatibles Routine) {
  const TypeRessourcesCompatibles Avant = GRessourcesCompatibles;
  GRessourcesCompatibles = Routine;
  return Avant;
}

bool RessourcesCompatibles(uint32_t A, uint32_t B) {
  return !GRessourcesCompatibles || GRessourcesCompatibles(A, B);
}

bool RessourcesDansUnGroupeCommun(uint32_t A, uint32_t B) {
  std::vector<uint32_t> GA = GroupesDeRessource(A), GB = GroupesDeRessource(B);
  // Only the first list is sorted, as the binary search requires; the second is merely scanned.
  // With groups {7, 3} and {9, 7}, the first becomes {3, 7}, 9 is not found, 7 is, and the answer
  // is True. An empty list on either side gives False.
  std::sort(GA.begin(), GA.end());
  for (const uint32_t G : GB)
    if (std::binary_search(GA.begin(), GA.end(), G)) return true;
  return false;
}

int32_t CompatibiliteLienPartie(uint32_t A, uint32_t B) {
  // The first test that applies decides the code. A class and its own part that also share a
  // course therefore give `CL_MemeEnsemble`, not `CL_CoursCommun`. Two parts of one class are not
  // refused for that alone, since neither is attached to the other.
  if (A == B || !RessourceExiste(A) || !RessourceExiste(B)) return CL_PasRessources;
  if (!PorteEleves(A) || !PorteEleves(B)) return CL_GenreInterdit;
  if (RessourceDeRattachementDe(A) == B || RessourceDeRattachementDe(B) == A) return CL_MemeEnsemble;
  if (RessourcesDansUnGroupeCommun(A, B)) return CL_MemeEnsemble;
  if (!RessourcesCompatibles(A, B)) return CL_CoursCommun;
  return CL_Compatibles;
}

bool CreerLienPartie(uint32_t A, uint32_t B, uint8_t Obligatoire) {
  if (A == B) return false;
  // A class is never linked to its own parts.
  const uint32_t RA = RessourceDeRattachementDe(A), RB = RessourceDeRattachementDe(B);
  if (RA == RB && (GenreDeRessource(A) == GR_Classe || GenreDeRessource(B) == GR_Classe)) return false;
  // Done before the existing link is looked at, so a mandatory request on such a part also never
  // turns its optional link into a mandatory one.
  if (GenreDeRessource(A) == GR_Partie2 || GenreDeRessource(B) == GR_Partie2) Obligatoire = 0;
  EmpilerCommande(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES);
  EmpilerRessourceCourante();
  bool Succes = false;
  if (TableLiensPartie.Existe() && CompatibiliteLienPartie(A, B) == CL_Compatibles) {
    uint8_t Existant = 0;
    if (LienPartieExiste(A, B, Existant)) {
      // The flag only rises here: asking 1 on a link at 0 changes it, while asking 0 on a link at
      // 1 leaves it mandatory and still answers True.
      if (Obligatoire == 1 && Existant == 0) ModifierObligatoireLienPartie(A, B, 1);
      Succes = true;
    } else {
      // Each insert builds its row in the current row, so the caller's position is saved around
      // the two.
      EmpilerLienPartieCourant();
      InsererPaire(A, B, Obligatoire);
      Succes = InsererPaire(B, A, Obligatoire);
      DepilerLienPartieCourant();
    }
  }
  DepilerRessourceCourante();
  DepilerCommande();
  return Succes;
}

bool ModifierObligatoireLienPartie(uint32_t A, uint32_t B, uint8_t Obligatoire) {
  if (!TableLiensPartie.Existe()) return false;
  EmpilerLienPartieCourant();
  // When both rows already hold the flag, no command is pushed and the answer is False.
  const bool DejaFait = PaireA(A, B, Obligatoire) && PaireA(B, A, Obligatoire);
  bool Succes = false;
  if (!DejaFait) {
    EmpilerCommande(CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE);
    bool Tente = false;
    const bool Premier = FixerObligatoire(A, B, Obligatoire, Tente);
    bool TenteSecond = false;
    const bool Second = FixerObligatoire(B, A, Obligatoire, TenteSecond);
    // The answer is that of the last write attempted. With both rows at 0 and 1 asked, the second
    // write decides; if (B, A) was already at 1, only the first was tried and it decides. With no
    // rows at all, nothing is tried and the answer is False.
    Succes = TenteSecond ? Second : Premier;
    DepilerCommande();
  }
  DepilerLienPartieCourant();
  return Succes;
}

bool SupprimerLienPartie(uint32_t A, uint32_t B, bool Toujours) {
  EmpilerCommande(CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES);
  EmpilerLienPartieCourant();
  // The kinds are not checked, so a link can be removed whatever its ends are now. The answer
  // stays True when a mandatory link is found and kept, so True does not prove a deletion.
  bool Trouve = TrouverLienPartie(A, B, false);
  // A mandatory link stays unless asked always; its other direction then stays too.
  if (Trouve && (Toujours || LienPartieCourant().Obligatoire == 0) && SupprimerCourant())
    Trouve = TrouverLienPartie(B, A, false) && SupprimerCourant();
  DepilerLienPartieCourant();
  DepilerCommande();
  return Trouve;
}

void SupprimerLiensPartieDeRessource(uint32_t A) {
  EmpilerCommande(CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE);
  // A must still exist, so this has to run before its record is deleted. The loop goes over a
  // finished list, which lets each turn delete rows without disturbing the walk.
  if (RessourceExiste(A))
    for (const uint32_t B : PartiesLieesDe(A)) SupprimerLienPartie(A, B, true);
  DepilerCommande();
}

void CreerLiensPartieParDefaut() {
  EmpilerCommande(CM_CREER_LIENS_PARTIE_PAR_DEFAUT);
  DepilerCommande();
}

bool PartiesOntElevesEnCommun(uint32_t A, uint32_t B, std::set<uint32_t>& ElevesA, std::set<uint32_t>& ElevesB) {
  // The sets are added to, not emptied: students already in them count in the answer, so the
  // caller passes empty sets. With {4, 9} and {9, 12} the answer is True, by 9.
  for (const uint32_t E : ElevesDeRessource(A)) ElevesA.insert(E);
  for (const uint32_t E : ElevesDeRessource(B)) ElevesB.insert(E);
  for (const uint32_t E : ElevesA)
    if (ElevesB.count(E) != 0) return true;
  return false;
}

bool ParcourirPartiesLieesDe(uint32_t A, TypeRoutineXi Action, void* Argument, bool AutreClasse, bool MemeClasse) {
  if (!TableLiensPartie.Existe() || !TableRessources.Existe() || A == 0) return false;
  EmpilerLienPartieCourant();
  TypeLienPartie& L = LienPartieCourant();
  // With `Ressource2` at 0 the key comes ahead of A's rows in index 1, as (12, 0) comes before
  // (12, 5); the condition then keeps to the rows whose first end is A.
  L = TypeLienPartie{};
  L.Ressource1 = A;
  std::vector<uint32_t> Autres;
  for (const uint32_t N : TableLiensPartie.Collecter(IndexPaireLien, [A](const TypeLienPartie& R) {
         return R.Ressource1 == A;
       }))
    if (XiAllerA(TableLiensPartie.Magasin(), N)) Autres.push_back(LienPartieCourant().Ressource2);
  // The link position is given back before any action runs, so actions see the caller's current
  // link and may change or delete links freely, the list being complete.
  DepilerLienPartieCourant();
  const uint32_t Classe = (MemeClasse || AutreClasse) ? RessourceDeRattachementDe(A) : 0;
  // Put back also when an action throws.
  TRetourPosition Retour(TableRessources);
  bool Arrete = false;
  for (size_t i = 0; i < Autres.size() && !Arrete; ++i) {
    const uint32_t B = Autres[i];
    // Existence is tested at each turn, since an earlier action may have removed a resource that
    // was in the list.
    if (B == A || !RessourceExiste(B)) continue;
    if (MemeClasse || AutreClasse) {
      // With both filters set, a resource of the same class fails one and a resource of another
      // class fails the other, so no resource is visited. With neither set, the class is not
      // looked at.
      const bool Meme = RessourceDeRattachementDe(B) == Classe;
      if ((MemeClasse && !Meme) || (AutreClasse && Meme)) continue;
    }
    if (XiAllerA(TableRessources.Magasin(), B)) Arrete = Action(Argument);
  }
  return Arrete;
}

std::vector<uint32_t> PartiesLieesDe(uint32_t A) {
  std::vector<uint32_t> Autres;
  ParcourirPartiesLieesDe(A, NoterRessourceCourante, &Autres, false, false);
  return Autres;
}

bool ParcourirPartiesLiees(TypeRoutineXi Action, void* Argument, bool MemeClasse, bool AutreClasse) {
  // The two flags change places here because the two functions take them in opposite order. Both
  // are bool, so the compiler does not notice a swap. With no current resource the record is 0 and
  // the answer is False.
  return ParcourirPartiesLieesDe(TableRessources.NumeroCourant(), Action, Argument, AutreClasse, MemeClasse);
}

bool LienEntreClassesDifferentes(void*) {
  if (TableLiensPartie.NumeroCourant() == 0) return false;
  const TypeLienPartie L = LienPartieCourant();
  return RessourceDeRattachementDe(L.Ressource1) != RessourceDeRattachementDe(L.Ressource2);
}

bool LienDansClasse(void* Argument) {
  if (TableLiensPartie.NumeroCourant() == 0 || !Argument) return false;
  const TypeLienPartie L = LienPartieCourant();
  // Argument must point to a 32-bit class record; a null one matches no link.
  const uint32_t Classe = *static_cast<const uint32_t*>(Argument);
  return RessourceDeRattachementDe(L.Ressource1) == Classe && RessourceDeRattachementDe(L.Ressource2) == Classe;
}

bool SupprimerLienCourant(void*) {
  // The two ends are passed by value, so they survive the search that overwrites the row they came
  // from. The constant False lets a walk go on to the next link.
  if (TableLiensPartie.NumeroCourant() != 0)
    SupprimerLienPartie(LienPartieCourant().Ressource1, LienPartieCourant().Ressource2, true);
  return false;
}

bool ModifierObligatoireLienCourant(void* Argument) {
  // Argument must point to a single byte. A walk that meets both rows of a pair does the work
  // once: at the second, both flags already agree and nothing is written.
  if (TableLiensPartie.NumeroCourant() != 0 && Argument)
    ModifierObligatoireLienPartie(LienPartieCourant().Ressource1, LienPartieCourant().Ressource2,
                                  *static_cast<const uint8_t*>(Argument));
  return false;
}

void InscrireLiensPartie() {
  // The one static buffer serves both conversions, so it holds a single file row at a time.
  TableLiensPartie.Inscrire(".LPP", GTamponLiensPartie, TailleLigneLienPartie, ConvertirLectureLiensPartie,
                            ConvertirEcritureLiensPartie, CompleterLiensPartieApresLecture,
                            TrouverLienPartieParLigne);
}

void InitialiserUniteLiensPartie() {
  TracerModule("Initialisation du module LiensPartie.");
  TableLiensPartie.Demarrer();
}

void FinaliserUniteLiensPartie() {
  TracerModule("Finalisation du module LiensPartie.");
  // The registered routine is forgotten with the unit, so after a new start it has to be
  // registered again before shared courses can refuse a link.
  GRessourcesCompatibles = nullptr;
  TableLiensPartie.Arreter();
}

/*
 * Holds the course memos in their table, converts rows to and from the disk layout, and links a
 * memo to the current course. Creation, change and deletion work on the table's current row: the
 * dispatcher finds it by `Numero`, the course routines by the record number kept in the course,
 * and the routine then runs between the push and the pop of its command. The counter in
 * `CompteursTables` links loading to creation, since each row read may raise it and a new memo is
 * numbered from it.
 */
#include "model/resources/MemosCours.h"

#include "model/resources/Cours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeMemoCours> TableMemosCours(CT_MCR);

namespace {

uint8_t GTamponMemosCours[TailleLigneMemoCours];

TypeMemoCours& MemoCoursCourant() { return TableMemosCours.Ligne(); }
uint32_t& CompteurTableMemosCours() { return CompteursTables[CompteurMemosCours]; }

// Decodes one file row into the table's current row. A deletion brings nothing to decode and is
// accepted at once.
bool ConvertirLectureMemosCours(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeMemoCours& M = MemoCoursCourant();
  // Clearing the row first keeps nothing of its former content in bytes the copies below do not
  // write.
  M = TypeMemoCours{};
  M.Ident = static_cast<int32_t>(Ident);
  M.Numero = LireLE<uint32_t>(Tampon + DecalageMemoNumero);
  CopierChaineCourte(M.Texte, Tampon + DecalageMemoTexte);
  // Rows may come in any order: from a counter of 5, reading numbers 3, 9 and 7 leaves 9, and the
  // next memo created takes 10.
  if (CompteurTableMemosCours() < M.Numero) CompteurTableMemosCours() = M.Numero;
  return true;
}

bool ConvertirEcritureMemosCours(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeMemoCours& M = MemoCoursCourant();
  EcrireLE<uint32_t>(Tampon + DecalageMemoNumero, M.Numero);
  PoserChaineCourte(Tampon + DecalageMemoTexte, M.Texte);
  // The row takes its slot identifier here; the change and the deletion pass it back to the table
  // to name the row.
  M.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterMemosCoursApresLecture() { return CompleterTableApresLecture(CreerMemosParDefaut); }

}  // namespace

void LibererTableMemosCours() { TableMemosCours.Liberer(); }

void CreerTableMemosCours() {
  // Three is the number of indexes defined below; without a store none is defined.
  if (!TableMemosCours.Creer(3)) return;
  TableMemosCours.DefinirIndex(IndexNumeroMemo, true, offsetof(TypeMemoCours, Numero), 4, ComparerCardinal);
  TableMemosCours.DefinirIndex(IndexIdentMemo, false, offsetof(TypeMemoCours, Ident), 4, ComparerEntier);
  // The key spans the length byte and the 255 characters, 256 bytes in all.
  TableMemosCours.DefinirIndex(IndexTexteMemo, false, offsetof(TypeMemoCours, Texte), LongueurTexteMemo + 1,
                               ComparerChainesCourtes);
}

void EmpilerMemoCourant() { TableMemosCours.Empiler(); }
void DepilerMemoCourant() { TableMemosCours.Depiler(); }

bool TrouverMemo(uint32_t Numero) {
  // The number is the unique key's one part: the same search as by identifier.
  return TableMemosCours.TrouverIdent(IndexNumeroMemo, offsetof(TypeMemoCours, Numero), Numero);
}

bool TrouverMemoDIdent(uint32_t Ident) {
  return TableMemosCours.TrouverIdent(IndexIdentMemo, offsetof(TypeMemoCours, Ident), Ident);
}

uint32_t ChercherMemo(uint32_t Numero) {
  return TableMemosCours.ChercherIdent(IndexNumeroMemo, offsetof(TypeMemoCours, Numero), Numero);
}

uint32_t NumeroMemo(uint32_t Memo) {
  return static_cast<uint32_t>(TableMemosCours.IdentDe(Memo, offsetof(TypeMemoCours, Numero)));
}

void CreerMemosParDefaut() {
  EmpilerCommande(CM_CREER_MEMOS_PAR_DEFAUT);
  DepilerCommande();
}

bool CreerMemo(std::string_view Texte) {
  EmpilerCommande(CM_CREER_MEMO);
  bool Succes = false;
  if (TableMemosCours.Existe()) {
    MemoCoursCourant() = TypeMemoCours{};
    MemoCoursCourant().Numero = CompteurTableMemosCours() + 1;
    EcrireChaineCourte(MemoCoursCourant().Texte, Texte);
    Succes = TableMemosCours.Inserer();
    // Raised only after the insertion, so a refused row uses up no number: with the counter at 9,
    // a refused memo 10 leaves 10 for the next attempt.
    if (Succes) ++CompteurTableMemosCours();
  }
  DepilerCommande();
  return Succes;
}

bool ModifierMemoCourant(std::string_view Texte) {
  // Tested before the push, so this early return leaves the command stack balanced.
  if (TableMemosCours.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_MEMO);
  EcrireChaineCourte(MemoCoursCourant().Texte, Texte);
  const bool Succes = TableMemosCours.Modifier(static_cast<uint32_t>(MemoCoursCourant().Ident));
  DepilerCommande();
  return Succes;
}

bool SupprimerMemoCourant() {
  if (TableMemosCours.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_MEMO);
  const bool Succes = TableMemosCours.Supprimer(static_cast<uint32_t>(MemoCoursCourant().Ident));
  DepilerCommande();
  return Succes;
}

bool ExecuterCommandeMemos(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_MEMOS_PAR_DEFAUT:
      CreerMemosParDefaut();
      return true;
    case CM_CREER_MEMO:
      return CreerMemo(Lecteur.ChaineCourte(LongueurTexteMemo));
    case CM_MODIFIER_MEMO: {
      const std::string Texte = Lecteur.ChaineCourte(LongueurTexteMemo);
      // The search passed in is `TrouverMemo`, so `Valeur` is a memo's `Numero` here and not a
      // slot identifier, whatever the helper's name suggests.
      return TableMemosCours.AppliquerDIdent(TrouverMemo, Valeur, [&] { return ModifierMemoCourant(Texte); });
    }
    case CM_SUPPRIMER_MEMO:
      return TableMemosCours.AppliquerDIdent(TrouverMemo, Valeur, SupprimerMemoCourant);
    default:
      return false;
  }
}

void ModifierMemoCoursCourant(std::string_view Texte) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0 || !TableMemosCours.Existe()) return;
  TypeCours& C = TableCours.Ligne();
  if (C.Memo != 0) {
    if (!XiAllerA(TableMemosCours.Magasin(), C.Memo)) {
      // This branch ends here even when a text was given: a memo is created only by a call that
      // finds `Memo` already 0.
      C.Memo = 0;
    } else if (Texte.empty()) {
      SupprimerMemoCourant();
      C.Memo = 0;
    } else {
      C.Memo = ModifierMemoCourant(Texte) ? TableMemosCours.NumeroCourant() : 0;
    }
  } else if (!Texte.empty()) {
    C.Memo = CreerMemo(Texte) ? TableMemosCours.NumeroCourant() : 0;
  }
}

std::string TexteMemoCoursCourant() {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0 || !TableMemosCours.Existe()) return {};
  const uint32_t Memo = TableCours.Ligne().Memo;
  if (Memo == 0) return {};
  // Reading a text must not move the current memo, so the position is saved around the jump; the
  // text is copied into a string before the former row comes back.
  EmpilerMemoCourant();
  std::string Texte;
  if (XiAllerA(TableMemosCours.Magasin(), Memo))
    Texte = std::string(VueChaineCourte(MemoCoursCourant().Texte));
  DepilerMemoCourant();
  return Texte;
}

void InscrireMemosCours() {
  TableMemosCours.Inscrire(".MCR", GTamponMemosCours, TailleLigneMemoCours, ConvertirLectureMemosCours,
                           ConvertirEcritureMemosCours, CompleterMemosCoursApresLecture, TrouverMemoDIdent);
}

void InitialiserUniteMemosCours() {
  TracerModule("Initialisation du module MemosCours.");
  TableMemosCours.Demarrer();
}

void FinaliserUniteMemosCours() {
  TracerModule("Finalisation du module MemosCours.");
  TableMemosCours.Arreter();
}

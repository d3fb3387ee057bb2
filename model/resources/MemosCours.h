// The course memos: numbered free texts of at most 255 characters; a course points to at most one.
//
// Table ".MCR", family 0x27, on the table-unit design of model/tables/TablesUnite.h; no default rows.
// A memo is known on disk by its `Numero`, unique and never reused: the last one given is entry
// `CompteurMemosCours` of `CompteursTables` (saved in the base's header), a new memo takes it + 1,
// and reading a row raises it to the row's number. File rows of 264 bytes: 4 bytes not read (0 when
// written), `Numero` at 4, `Texte` (length byte and 255 characters) at 8. Every row is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/TablesUnite.h"

inline constexpr uint32_t LongueurTexteMemo = 255;

// The in-memory row.
struct TypeMemoCours {
  int32_t Ident;  // the row's slot identifier
  uint32_t Numero;
  uint8_t Texte[LongueurTexteMemo + 1];
};
static_assert(sizeof(TypeMemoCours) == 264 && offsetof(TypeMemoCours, Numero) == 4 &&
              offsetof(TypeMemoCours, Texte) == 8);

inline constexpr uint32_t TailleLigneMemoCours = 264;
inline constexpr uint32_t DecalageMemoNumero = 4, DecalageMemoTexte = 8;
static_assert(DecalageMemoTexte + LongueurTexteMemo + 1 == TailleLigneMemoCours);

// Index 1: `Numero`, unique. Index 2: `Ident`. Index 3: `Texte` in the user's locale, without case.
inline constexpr int32_t IndexNumeroMemo = 1, IndexIdentMemo = 2, IndexTexteMemo = 3;

extern TTableUnite<TypeMemoCours> TableMemosCours;

void LibererTableMemosCours();
void CreerTableMemosCours();
void EmpilerMemoCourant();
void DepilerMemoCourant();
// Positions the table on the memo numbered Numero: True when found; otherwise the row that was
// current stays current.
bool TrouverMemo(uint32_t Numero);
// The same by the row's identifier (the registry's find routine).
bool TrouverMemoDIdent(uint32_t Ident);
// The record number of the memo numbered Numero, 0 when none; the current row stays current.
uint32_t ChercherMemo(uint32_t Numero);
// The `Numero` of record Memo, 0 when none; the current row stays current.
uint32_t NumeroMemo(uint32_t Memo);

// `CM_CREER_MEMOS_PAR_DEFAUT`: no default rows; push and pop only.
void CreerMemosParDefaut();
// `CM_CREER_MEMO`: a memo of that text (cut to 255) numbered counter + 1; the counter moves only when
// the row went in. The new memo is current. Answers whether it went in.
bool CreerMemo(std::string_view Texte);
// `CM_MODIFIER_MEMO`: the current memo takes Texte. False without a current memo.
bool ModifierMemoCourant(std::string_view Texte);
// `CM_SUPPRIMER_MEMO`: deletes the current memo. True when deleted.
bool SupprimerMemoCourant();
// The family 0x27 dispatcher: creation (data: a short string), change (value: `Numero`; data: a
// short string), deletion (value: `Numero`); False for an unknown memo or code. Answers nothing of
// its own: the client gets the bare status.
bool ExecuterCommandeMemos(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// The memo of the current course. An empty text deletes the course's memo (`Memo` := 0) and does
// nothing for a course without one; another text replaces the memo's or creates one; `Memo` := the
// memo's record number on success, else 0. A memo the course names that no longer exists leaves
// `Memo` 0. The course row is not written: the caller writes it.
void ModifierMemoCoursCourant(std::string_view Texte);
// The text of the current course's memo, empty when it has none or the row is missing.
std::string TexteMemoCoursCourant();

void InscrireMemosCours();

void InitialiserUniteMemosCours();
void FinaliserUniteMemosCours();

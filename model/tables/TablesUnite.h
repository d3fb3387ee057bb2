// What every table unit shares.
//
// A table unit owns one table of the base: its Xi store (the address of the store is its working
// record, the current row as a plain record), a stack of saved positions, the registration of its
// file and its operations. About forty units follow one design, so the design is written here once:
// a unit declares a `TTableUnite<Row>` for its table and writes only its rows, its indexes, its disk
// layouts, its default rows and its rules.
//
// The shape of a modification operation, which every unit follows:
//   1. `EmpilerCommande` with the operation's code (model/tables/PileCommandes.h);
//   2. the new values into the working record (`Vider<X>Courant` first for an insert; a whole-row
//      change puts the row's `Ident` back);
//   3. the store operation (`Inserer`, `Modifier`, `Supprimer` below), which on success only writes
//      the row through (model/tables/EcritureLignes.h; a deleted row before it leaves the store) and
//      marks the base modified; a unique index refusing a duplicate fails it and nothing is written;
//   4. a creation answers with its status and the new row's 4-byte `Ident` (`RepondreCreation`),
//      which reaches the client only from the outermost command of a nest;
//   5. `DepilerCommande`.
// Routines that act on a row given by its identifier save the position, find the row, act and put
// the position back (`AppliquerDIdent`); walks note the next row before the action, which may delete
// the current one (`Parcourir`).
//
// Main thread only, one request at a time (the stores are used without locks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "model/tables/CodesCommandes.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Stockage.h"
#include "runtime/Xi.h"

// The state of one table unit, whatever its row: the store, the position stack and the table's
// code. Constant-initialised; the unit's start makes the stack (`Demarrer`), its stop frees both.
class TTableUniteBase {
 public:
  constexpr explicit TTableUniteBase(int32_t CodeTable) : FCodeTable(CodeTable) {}
  TTableUniteBase(const TTableUniteBase&) = delete;
  TTableUniteBase& operator=(const TTableUniteBase&) = delete;

  // The store variable, null while the store does not exist (the registry is given its address).
  void*& Magasin() { return FTable; }
  bool Existe() const { return FTable != nullptr; }
  int32_t CodeTable() const { return FCodeTable; }
  // The table number the registration gave (0 before it).
  int32_t Numero() const { return NumerosFichiersTables[static_cast<size_t>(FCodeTable)]; }
  // Rows of the store (0 without store) and the current record number (0: none).
  int32_t NombreLignes() const { return XiNombreEnregistrements(FTable); }
  uint32_t NumeroCourant() const { return FTable ? XiNumeroCourant(FTable) : 0; }

  // The unit's start: the position stack. Its stop: the store, then the stack.
  void Demarrer();
  void Arreter();

  // `LibererTable<T>`: frees the store; nothing without one.
  void Liberer();
  // `Empiler<X>Courant` / `Depiler<X>Courant`: pushes the current record number (nothing without a
  // store) / pops one and goes to it (nothing without a store or with an empty stack; a record gone
  // meanwhile leaves no current row).
  void Empiler();
  void Depiler();
  // `Parcourir<T>`: Action(Argument) on every row in record-number order until one answers True,
  // the position saved and put back; rows the action deletes are not visited, rows it adds are not
  // either. Answers whether an action stopped the walk (False without a store).
  bool Parcourir(TypeRoutineXi Action, void* Argument);
  // Positions the store on the row of identifier Ident by index Index, whose one key part is the
  // row's `Ident` at DecalageIdent. True on an exact hit; otherwise the row current before is
  // current again. False without a store.
  bool TrouverIdent(int32_t Index, uint32_t DecalageIdent, uint32_t Ident);
  // `Chercher<X>`: the record number of the row of identifier Ident (as TrouverIdent finds it), 0
  // when none; the current row stays current.
  uint32_t ChercherIdent(int32_t Index, uint32_t DecalageIdent, uint32_t Ident);
  // `Ident<X>`: the identifier (at DecalageIdent) of record Enregistrement, 0 when it does not exist;
  // the current row stays current.
  int32_t IdentDe(uint32_t Enregistrement, uint32_t DecalageIdent);
  // `<Operation><X>DIdent`: saves the position, finds the row with Trouver, runs Operation on it
  // and puts the position back, even when Operation throws. False when the row is not found.
  template <class F>
  bool AppliquerDIdent(TypeTrouver Trouver, uint32_t Ident, F&& Operation) {
    TPositionSauvee Sauvee(*this);
    return Trouver(Ident) && Operation();
  }

  // The store operations of the shape above. Inserer: inserts the working record, then writes it
  // through as an insert (its `Ident` given there). Modifier: replaces the current row by the
  // working record, then writes it through as the change of row Ident; a refusal reloads the
  // current row, so that the working record still holds what the store holds. Supprimer: writes the
  // deletion of row Ident through, then deletes the current row. Each marks the base modified on
  // success and answers it; all answer False without a store. A row whose disk image would be all
  // 0xFF, the mark of a free slot, is refused by Inserer and Modifier: it would read back as no row
  // and its slot would be given to another.
  bool Inserer();
  bool Modifier(uint32_t Ident);
  bool Supprimer(uint32_t Ident);
  // The answer of a creation: its status, then the first 4 bytes of the working record (the new
  // row's `Ident`) on success, 4 zero bytes on failure. Only the outermost command answers.
  void RepondreCreation(CodeCommandeModification Code, bool Succes) const;

  // `Inscrire<T>`: registers the table's file with the unit's store; the number is kept in
  // `NumerosFichiersTables` at the table's code and answered.
  int32_t Inscrire(TypeInscriptionTable Inscription);
  // The same for the common case: the file's extension and row size, the unit's disk-row buffer of
  // that size, its two converters, its post-load routine (may be null) and its find routine.
  int32_t Inscrire(const char* Extension, uint8_t* Tampon, uint32_t TailleLigne, TypeConvertirLecture Lire,
                   TypeConvertirEcriture Ecrire, TypeCompleterApresLecture Completer, TypeTrouver Trouver);
  // The same for a table with older disk layouts (oldest first): while `BaseAConvertir` is set, the
  // first one whose bound the base's version is older than gives the row size and the load converter
  // (`ChoisirDisposition`); else the current ones of Inscription stay. The save converter is always
  // the current one, and Inscription's buffer must hold the largest of the rows. Answers the table
  // number; Choisie receives the layout's position, Anciennes.size() for the current one.
  struct TypeDispositionAncienne {
    TypeBorneVersion Borne;
    uint32_t TailleLigne;
    TypeConvertirLecture ConvertirLecture;
  };
  int32_t Inscrire(TypeInscriptionTable Inscription, std::span<const TypeDispositionAncienne> Anciennes,
                   size_t* Choisie = nullptr);
  // The common case with older layouts.
  int32_t Inscrire(const char* Extension, uint8_t* Tampon, uint32_t TailleLigne, TypeConvertirLecture Lire,
                   TypeConvertirEcriture Ecrire, TypeCompleterApresLecture Completer, TypeTrouver Trouver,
                   std::span<const TypeDispositionAncienne> Anciennes);

 protected:
  // The working record's disk image, by the registered save converter, is the free-slot mark.
  bool ImageDisqueLibre(int32_t Operation);

  // Saves the position for its life (`Empiler` / `Depiler`).
  class TPositionSauvee {
   public:
    explicit TPositionSauvee(TTableUniteBase& Unite) : FUnite(Unite) { FUnite.Empiler(); }
    ~TPositionSauvee() { FUnite.Depiler(); }
    TPositionSauvee(const TPositionSauvee&) = delete;
    TPositionSauvee& operator=(const TPositionSauvee&) = delete;

   private:
    TTableUniteBase& FUnite;
  };

  void* FTable = nullptr;
  // The saved numbers; they keep their room when the last is taken back, since a routine that saves
  // every table's position around each row of a walk would otherwise allocate and free it each time.
  std::unique_ptr<std::vector<uint32_t>> FPositions;
  int32_t FCodeTable;
};

// Keeps a unit's current record number for its life and goes back to it at the end (to no current
// row when there was none), even when an exception leaves the scope; changes made meanwhile to the
// working record are lost. Nothing is allocated, unlike the unit's position stack: the walks, entered
// thousands of times by one request, keep their positions with it.
class TRetourPosition {
 public:
  explicit TRetourPosition(TTableUniteBase& Unite) : FUnite(Unite), FNumero(Unite.NumeroCourant()) {}
  ~TRetourPosition() {
    if (FUnite.Existe()) XiAllerA(FUnite.Magasin(), FNumero);
  }
  TRetourPosition(const TRetourPosition&) = delete;
  TRetourPosition& operator=(const TRetourPosition&) = delete;

  // The record number kept.
  uint32_t Numero() const { return FNumero; }

 private:
  TTableUniteBase& FUnite;
  uint32_t FNumero;
};

// A table unit whose in-memory row is R, a plain record.
template <class R>
requires std::is_trivially_copyable_v<R> && std::is_standard_layout_v<R>
class TTableUnite : public TTableUniteBase {
 public:
  using TTableUniteBase::TTableUniteBase;

  // The working record; the store must exist.
  R& Ligne() const { return *static_cast<R*>(FTable); }
  // `CreerTable<T>`: frees any store, then makes an empty one of unlimited capacity with
  // NombreIndex indexes to define (`DefinirIndex`). False when the engine refused.
  bool Creer(int32_t NombreIndex) {
    Liberer();
    XiCreer(FTable, 0, static_cast<int32_t>(sizeof(R)), NombreIndex);
    return FTable != nullptr;
  }
  // The creation shape: pushes Code, clears the working record and lets Remplir fill it, inserts it
  // (written through), answers the creation, pops Code. Answers whether the row was inserted.
  template <class F>
  bool CreerLigne(CodeCommandeModification Code, F&& Remplir) {
    EmpilerCommande(Code);
    if (FTable) {
      Ligne() = R{};
      Remplir(Ligne());
    }
    const bool Succes = Inserer();
    RepondreCreation(Code, Succes);
    DepilerCommande();
    return Succes;
  }
  // The change shape on the current row: pushes Code, lets Changer change the working record (the
  // row's `Ident` put back after it), stores it (written through on success), pops Code. False
  // without a current row or when the store refused (a duplicate in a unique index).
  template <class F>
  bool ModifierLigne(CodeCommandeModification Code, F&& Changer) {
    if (NumeroCourant() == 0) return false;
    EmpilerCommande(Code);
    const auto Ident = Ligne().Ident;
    Changer(Ligne());
    Ligne().Ident = Ident;
    const bool Succes = Modifier(static_cast<uint32_t>(Ident));
    DepilerCommande();
    return Succes;
  }
  // The deletion shape on the current row: pushes Code, deletes it (written through), pops Code.
  bool SupprimerLigne(CodeCommandeModification Code) {
    if (NumeroCourant() == 0) return false;
    EmpilerCommande(Code);
    const bool Succes = Supprimer(static_cast<uint32_t>(Ligne().Ident));
    DepilerCommande();
    return Succes;
  }
  // Goes back to record Enregistrement (another unit's operations may have moved the table) and
  // deletes it, written through. False when it is gone.
  bool SupprimerEnregistrement(uint32_t Enregistrement) {
    return FTable && XiAllerA(FTable, Enregistrement) && Supprimer(static_cast<uint32_t>(Ligne().Ident));
  }
  // The record numbers met by index Index from the working record's key, in index order, while
  // Garder(row) holds; the table is left on the last row met.
  template <class F>
  std::vector<uint32_t> Collecter(int32_t Index, F&& Garder) {
    std::vector<uint32_t> Numeros;
    if (!FTable) return Numeros;
    const uint32_t Debut = XiChercher(FTable, Index);
    for (uint32_t P = Debut; P >= 1 && XiPositionner(FTable, Index, P) && Garder(Ligne()); ++P)
      Numeros.push_back(XiNumeroCourant(FTable));
    return Numeros;
  }
  // Every record in record-number order.
  std::vector<uint32_t> Tous() {
    std::vector<uint32_t> Numeros;
    if (!FTable) return Numeros;
    for (bool Ok = XiAllerAuPremier(FTable, 0); Ok && XiNumeroCourant(FTable) != 0; Ok = XiAllerAuSuivant(FTable, 0)) {
      if (!Numeros.empty() && XiNumeroCourant(FTable) <= Numeros.back()) break;  // wrapped round
      Numeros.push_back(XiNumeroCourant(FTable));
    }
    return Numeros;
  }
  // The records whose row Garder admits, in record-number order; the position kept.
  template <class F>
  std::vector<uint32_t> LignesSi(F&& Garder) {
    std::vector<uint32_t> Numeros;
    if (!FTable) return Numeros;
    TRetourPosition Retour(*this);
    for (const uint32_t N : Tous())
      if (XiAllerA(FTable, N) && Garder(Ligne())) Numeros.push_back(N);
    return Numeros;
  }
  // Defines index I on the one field of Taille bytes at Decalage in the row.
  bool DefinirIndex(int32_t I, bool Unique, size_t Decalage, int32_t Taille, TypeComparaisonXi Comparer) {
    XiDefinirIndex(FTable, I, 1, Unique);
    if (XiResultat != XiReussi) return false;
    XiDefinirPartieCle(FTable, I, 1, static_cast<uint8_t*>(FTable) + Decalage, Taille, Comparer);
    return XiResultat == XiReussi;
  }
};

// ---- Rows of other tables that name a row being deleted --------------------------------------------
//
// A row that rows of other tables name leaves only once none names it any more: its deletion hands
// them to the routine that the unit owning them installs, which moves them to a replacement through
// that unit's own operations (each written through and broadcast). While none is installed, a named
// row is not deleted: its record number, freed and given to the next row created, would make them
// name that one.

// Moves the rows that name record Supprimee of the deleting table to record Remplacante (0: none).
using TypeReporterReferences = void (*)(uint32_t Supprimee, uint32_t Remplacante);
// Reporter(Supprimee, Remplacante) when Nommee(Supprimee) and Reporter is not null; answers whether
// nothing names Supprimee any more. When something still does, the rows Reporter moved go back
// (inside a request: model/tables/AnnulationRequete.h), the deletion being refused.
bool ReporterReferences(TypeReporterReferences Reporter, bool (*Nommee)(uint32_t), uint32_t Supprimee,
                        uint32_t Remplacante);

// The answer of a deletion by set: status True, then the set Idents (Int32 count, then each Int32).
void RepondreEnsemble(CodeCommandeModification Code, const std::vector<int32_t>& Idents);

// The action of a walk that runs Operation on each row and never stops the walk.
template <bool (*Operation)()>
bool SansArreter(void*) {
  Operation();
  return false;
}

// A deletion by set: pushes Code, runs Supprimer on each row of identifier in Idents that Trouver
// finds (the table's position kept), answers status True with the identifiers that named no row (the
// answer of `RepondreEnsemble`), pops Code and returns them. Nothing, no answer, for an empty set.
std::vector<int32_t> SupprimerEnsemble(TTableUniteBase& Table, CodeCommandeModification Code, TypeTrouver Trouver,
                                       const std::vector<int32_t>& Idents, bool (*Supprimer)());

// `Completer<T>ApresLecture`, the post-load routine of every table with default rows: the default
// rows, unless the table was read for a merge. Answers False: the load goes on.
bool CompleterTableApresLecture(void (*CreerParDefaut)());

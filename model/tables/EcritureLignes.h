// Write-through of single rows: every insertion, change or deletion of a row of a table passes
// through `EcrireModificationLigne`, which writes the row into its slot of the table file and hands
// the same bytes to the data server for every client. This is where the server's promise that a
// change is kept, and seen by all, is made.
//
// Durability. A row is one positioned write of S bytes at slot × S: a crash of the process never
// tears a row. When the rows reach the disk is a setting (`SynchronisationEcritures`, read at start):
// per request (the default) syncs each file written since the last sync point once, at the sync
// points: before an answer leaves (`RepondreRequete`, model/tables/Voisinage.h), when the outermost
// command pops, before the base's files are closed, and at once for a row written with no command
// on the stack. The data server holds the answers and broadcasts of the requests of a turn of its
// loop and makes one sync point for all of them before they leave (`SynchronisationsDifferees`):
// the sync points of the requests then wait for it, so that many requests share one sync, and no
// answer nor broadcast leaves before its rows are durable. Per row syncs each row before its
// broadcast; none leaves it to the system (a crash of the process loses nothing, a power loss may).
// With the write-ahead log (`DefinirJournalEcritures`, model/tables/JournalEcritures.h) the sync
// point logs the rows since the last one as one batch and flushes the log instead of the tables,
// then writes them in place: a request cut by a crash or a power loss is whole after the next
// opening's replay, or absent. A table's file stays open
// from its first row written until the base's files close (`TerminerEcrituresBase`), so that a
// request pays neither an open nor a lock.
//
// How it fails. Nothing is thrown into the request and no row is forgotten: a file that cannot be
// opened (after the bounded retry of model/tables/FichiersBase.h), written or synced keeps the row's
// image in a waiting set of its table (latest image of a slot wins), the base is marked modified,
// the failure is traced once per table until a write succeeds again, and the waiting rows are
// written first at the table's next write-through and at every sync point. The broadcast still
// goes: clients follow the server's memory.
//
// Slots. An insert takes the smallest free slot, else the slot after the file's last one; slot 0,
// the filler row, is never written, nor a slot whose row the load refused. An identifier that names
// no slot of the file (not k × S with 1 ≤ k ≤ the file's slots: a row made while write-through was
// off has 0) is written into a fresh slot as an insert and takes its identifier; its deletion writes
// nothing. Both are traced.
#pragma once

#include <cstddef>
#include <cstdint>

// Where the server's settings live (machine level) and the name of the sync policy's value.
inline constexpr char CheminReglagesServeur[] = "SOFTWARE\\Veltoria\\Corvala\\Serveur";
inline constexpr char NomReglageSynchronisationEcritures[] = "SynchronisationEcritures";

// When rows reach the disk (see the head of this file); the setting's numbers.
enum class TypeSynchronisationEcritures : int32_t {
  SE_Aucune = 0,
  SE_ParRequete = 1,
  SE_ParLigne = 2,
};

// The policy in force; per request until the unit's start reads the setting.
TypeSynchronisationEcritures SynchronisationEcritures();
// Sets the policy (the unit's start, tests, benchmarks); answers the previous one.
TypeSynchronisationEcritures DefinirSynchronisationEcritures(TypeSynchronisationEcritures Mode);
// The policy the settings ask for: per request when the value is missing or not 0, 1 or 2 (traced).
TypeSynchronisationEcritures LireReglageSynchronisationEcritures();

// Passes the change of one row of table NumeroTable through to its file and to the clients.
// Operation: 0 insert, 1 change, 2 delete (`OperationInsertion`...). The table's store must be
// positioned on the row (for a deletion, before the row leaves the store); Ident is the row's
// identifier (any value for an insert). In order: the table's `AvantModification`; nothing more
// while `EcritureImmediate` is off, or, stopping there, without a save converter; the slot is found
// (see the head of this file) and kept in `EmplacementsLibres`; the row is made (S bytes 0xFF for a
// deletion; else the save converter over a zeroed buffer, and the working record, which now holds
// its new identifier, stored back); written at slot × S; broadcast; last the table's
// `ApresModification`, given the new identifier when a slot was written, else Ident. A change or
// deletion of a free slot writes and broadcasts nothing. Never throws for a file that fails; an
// exception of the table's own routines goes to the caller with the free slots unchanged.
void EcrireModificationLigne(int32_t Operation, int32_t NumeroTable, uint32_t Ident);

// A sync point: writes the waiting rows and syncs the files written since the last sync point as
// the policy asks. Never throws; failures go to the waiting set.
void SynchroniserEcritures();
// The sync point of a request: `SynchroniserEcritures`, unless the data server makes it itself
// (`SynchronisationsDifferees`, model/tables/Voisinage.h).
void PointSynchronisation();
// A sync point, then every table's file closed (a later row opens it again).
void FermerFichiersEcritures();
// Before the base's files are closed: a sync point, the files closed, after which the rows still
// waiting cannot be written to this base any more; they are forgotten, traced with their count,
// and the count is answered (0: everything the tables changed is in their files).
int32_t TerminerEcrituresBase();
// The rows waiting to be written, over every table (the console shows it).
int32_t EcrituresEnAttente();

// Whether rows go through the base's write-ahead log (model/tables/JournalEcritures.h): each turn's
// rows reach the log as one batch, flushed, before they are written in place (under policy 0, which
// flushes nothing per turn, they are written in place at the checkpoint, once the log is flushed);
// the table files are flushed only at checkpoints. Off until the program asks (the server does at its start). Answers
// the previous choice.
bool DefinirJournalEcritures(bool Actif);
// A checkpoint: the turn's rows logged and written in place, every table file flushed, the log
// emptied. Before a copy of the base; the close makes one and removes the log.
void PointControleEcritures();
// Under policy 0 a sync point leaves the turn's rows in memory until the log reaches the disk (at a
// checkpoint): a row in place before its batch could outlive it in a power cut. Writes them now,
// the log flushed first: before anything reads the table files of the open base.
void EcrireLignesEnPlace();
// A checkpoint when the log holds batches and none came for DepuisMs (the server's idle timer).
void PointControleSiInactif(uint32_t DepuisMs);
// A checkpoint when the log holds rows. Before the write-through's record of the rows written in
// place since the last checkpoint goes (a table rewritten whole, the tables registered anew): the
// log must not be emptied later over rows whose files were never flushed.
void PointControleSiJournal();

// A request that can be undone (model/tables/AnnulationRequete.h, which calls these). From
// `OuvrirEcrituresAnnulables`, its rows wait with the turn's (log or not) and what each takes or
// gives of its table's slots is noted; the sync points of the request wait for its end.
// `ValiderEcrituresAnnulables` keeps what it did so far (Fermer: and ends it), after which the
// caller makes the sync point; `AnnulerEcrituresAnnulables` drops its rows from the turn and the
// log's batch and gives the slots back, as if it had written nothing, and ends it. Irreversible: some
// of its rows had to be written out before its end (a checkpoint or a table rewritten inside it), so
// an undo cannot leave the files as before.
void OuvrirEcrituresAnnulables();
void ValiderEcrituresAnnulables(bool Fermer);
void AnnulerEcrituresAnnulables();
bool EcrituresIrreversibles();
// A point of the running request, and the way back to it (its rows after it dropped, their slots
// given back). False, nothing done, outside a request, when irreversible, or when its rows so far
// were kept (its answer) or written out since the mark.
struct TypeMarqueEcritures {
  uint64_t Epoque = 0;
  size_t Differees = 0, OctetsJournal = 0;
  uint32_t LignesJournal = 0;
  size_t Notes = 0;
};
TypeMarqueEcritures MarqueEcritures();
bool RevenirEcrituresA(const TypeMarqueEcritures& Marque);

void InitialiserUniteEcritureLignes();
void FinaliserUniteEcritureLignes();

// A request whose execution throws half-way is undone: memory and disk as before it.
//
// A request may change many rows (a site and its journeys, a course and its resource rows, a
// deletion and its cascade) before one of its steps throws. Answering False is not enough: the rows
// it changed would stay changed in memory, reach the files and the clients, and contradict each
// other. While a request runs through `ExecuterCommandeModification`, the record engine tells every
// change of a base table's record (runtime/Xi.h, `XiDefinirSurChangement`) and the change's
// before-image is kept: the record's bytes before, or that its number was free; the tables'
// stable-number counters are kept as the request found them. The request's rows
// wait with the turn's (model/tables/EcritureLignes.h), and what it tells the clients waits too
// (model/tables/Voisinage.h). When it throws, its changes are put back through the engine, the last
// first (so indexes follow their records and unique keys never clash), its rows leave the turn and
// the log's batch, its slots are given back, and nothing of it is broadcast.
//
// What it cannot undo it says. A base table freed or registered anew, or rows of the request written
// out before its end (a save or a whole rewrite inside it), make it irreversible: it is then kept as
// far as it went, as before, and traced. What lives outside the tables' records (the parameters of
// the header and their broadcasts, counters, caches, the modification journal's lines) is not taken
// back.
//
// The answer of a request keeps what it did until then: the requester is told. Main thread only;
// one request at a time (a request that runs another inside it is one).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersTables.h"

// The request running through the dispatcher, undone or kept whole. Only the outermost of nested
// ones acts; the others are inert.
class TRequeteAnnulable {
 public:
  TRequeteAnnulable();
  // Kept, as `Valider`, unless ended before.
  ~TRequeteAnnulable();
  TRequeteAnnulable(const TRequeteAnnulable&) = delete;
  TRequeteAnnulable& operator=(const TRequeteAnnulable&) = delete;

  // Keeps what the request did: its broadcasts leave and, outside any command, its sync point comes.
  void Valider();
  // Undoes what the request did since it began or since its answer (see the head of this file).
  // Answers False when it could not (irreversible: then kept as `Valider` does), traced.
  bool Annuler();

 private:
  bool FActive = false;
};

// A point of the running request to come back to: what a step that must be all or nothing takes
// before it changes rows, and goes back to when it is refused after some (a deletion whose
// references could not all be moved). Outside a request it does nothing.
class TPointReprise {
 public:
  TPointReprise();
  // Undoes what the request did since the point: records, counters, rows, slots and broadcasts.
  // False, nothing undone, outside a request, when the request answered since, or when its rows had
  // to be written out since (irreversible).
  bool Revenir();

 private:
  uint64_t FEpoque;
  size_t FChangements;
  std::array<uint32_t, NombreCodesTables> FCompteurs;
  TypeMarqueEcritures FEcritures;
  size_t FDiffusions;
};

// True while a request can be undone.
bool RequeteAnnulableEnCours();
// What the running request changed until now is kept (its answer leaves); later changes can still
// be undone. Nothing outside a request.
void ValiderRequeteEnCours();

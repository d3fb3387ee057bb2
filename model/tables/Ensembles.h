// Sets of rows as requests give them and answers carry them: an Int32 count, then one Int32
// identifier per row; some requests put the set's length in bytes before it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/tables/LecteurRequete.h"
#include "model/tables/TablesUnite.h"

// A set preceded by its length in bytes as an Int32, read from the request: the length must be the
// set's own (`EErreurRequete` otherwise).
std::vector<int32_t> LireEnsembleBorne(TLecteurRequete& Lecteur);
// A set as it travels; with Borne, preceded by its length in bytes.
std::vector<uint8_t> OctetsEnsemble(const std::vector<int32_t>& Idents, bool Borne = false);
// A set of a request as records of a table (Chercher turns an identifier into one, 0 for none): the
// members that name no row dropped, ascending, once each.
std::vector<uint32_t> EnregistrementsEnsemble(const std::vector<int32_t>& Idents, uint32_t (*Chercher)(uint32_t));
// The identifiers of records (Ident gives one), for an answer.
std::vector<int32_t> IdentsEnsemble(const std::vector<uint32_t>& Numeros, int32_t (*Ident)(uint32_t));

// Runs Operation(record) on each record of Numeros still in Table, the table on it; the position kept.
// Answers Operation's last result (False when none ran).
template <class F>
bool SurChaqueLigne(TTableUniteBase& Table, const std::vector<uint32_t>& Numeros, F&& Operation) {
  if (!Table.Existe()) return false;
  TRetourPosition Retour(Table);
  bool Dernier = false;
  for (const uint32_t N : Numeros)
    if (XiAllerA(Table.Magasin(), N)) Dernier = Operation(N);
  return Dernier;
}

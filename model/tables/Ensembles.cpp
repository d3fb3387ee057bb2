/*
 * Converts sets of rows between request bytes, identifiers and record numbers. A request's set is
 * read into identifiers, then resolved to records; an answer goes the other way, from records to
 * identifiers to bytes. Nothing is kept between calls.
 */
#include "model/tables/Ensembles.h"

#include <algorithm>
#include <cstddef>

#include "runtime/Octets.h"

std::vector<int32_t> LireEnsembleBorne(TLecteurRequete& Lecteur) {
  const uint32_t Longueur = Lecteur.Cardinal();
  // Parsing inside the announced bytes alone lets the check below catch a set shorter than its
  // length.
  TLecteurRequete Bloc(Lecteur.Bloc(Longueur).data(), Longueur);
  std::vector<int32_t> Valeurs = Bloc.Ensemble();
  if (Bloc.Restant() != 0) throw EErreurRequete("longueur d'ensemble incoh\xE9rente");
  return Valeurs;
}

std::vector<uint8_t> OctetsEnsemble(const std::vector<int32_t>& Idents, bool Borne) {
  const size_t Debut = Borne ? 4 : 0;
  std::vector<uint8_t> Octets(Debut + 4 + 4 * Idents.size());
  // The length excludes its own 4 bytes: two identifiers give 16 bytes, prefixed with 12.
  if (Borne) EcrireLE<uint32_t>(Octets.data(), static_cast<uint32_t>(Octets.size() - 4));
  EcrireLE<int32_t>(Octets.data() + Debut, static_cast<int32_t>(Idents.size()));
  for (size_t i = 0; i < Idents.size(); ++i) EcrireLE<int32_t>(Octets.data() + Debut + 4 + 4 * i, Idents[i]);
  return Octets;
}

std::vector<uint32_t> EnregistrementsEnsemble(const std::vector<int32_t>& Idents, uint32_t (*Chercher)(uint32_t)) {
  std::vector<uint32_t> R;
  for (const int32_t Ident : Idents)
    if (const uint32_t N = Chercher(static_cast<uint32_t>(Ident)); N != 0) R.push_back(N);
  // `std::unique` drops only adjacent equals, so sorting comes first.
  std::sort(R.begin(), R.end());
  R.erase(std::unique(R.begin(), R.end()), R.end());
  return R;
}

std::vector<int32_t> IdentsEnsemble(const std::vector<uint32_t>& Numeros, int32_t (*Ident)(uint32_t)) {
  std::vector<int32_t> R;
  R.reserve(Numeros.size());
  for (const uint32_t N : Numeros) R.push_back(Ident(N));
  return R;
}

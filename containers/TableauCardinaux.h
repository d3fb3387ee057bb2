// A small growable list of unsigned 32-bit values indexed from 1 (the rooms of a room group).
//
// Every index, count or capacity out of range raises ETableauCardinauxError with a translated text;
// callers let it reach the request, which then answers a failure. Capacity grows by a quarter above
// 64 entries, by 16 from 9 to 64, by 4 below.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "runtime/ChainesRessources.h"

class ETableauCardinauxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern TypeChaineRessource TableauCardinaux_RS_IndiceHorsLimites_D;
extern TypeChaineRessource TableauCardinaux_RS_CapaciteHorsLimites_D;
extern TypeChaineRessource TableauCardinaux_RS_CompteHorsLimites_D;

class TTableauCardinaux {
 public:
  // A count and a capacity of more than this are refused.
  static constexpr int32_t CapaciteMaximum = 0x7FFFFFF;

  TTableauCardinaux() = default;
  virtual ~TTableauCardinaux() = default;
  TTableauCardinaux(const TTableauCardinaux&) = delete;
  TTableauCardinaux& operator=(const TTableauCardinaux&) = delete;

  // Entry Indice, 1 to Nombre().
  uint32_t Get(int32_t Indice) const;
  void Put(int32_t Indice, uint32_t Valeur);
  int32_t Nombre() const { return FNombre; }
  int32_t Capacite() const { return static_cast<int32_t>(FListe.size()); }
  // The first entry; null while the capacity is 0.
  uint32_t* Liste() { return FListe.empty() ? nullptr : FListe.data(); }

  // N from Nombre() to CapaciteMaximum; the entries kept.
  void SetCapacite(int32_t N);
  // N from 0 to CapaciteMaximum; the capacity raised to N when smaller, new entries 0.
  void SetNombre(int32_t N);
  // Count then capacity 0.
  void Vider();

  virtual void Grandir();
  // Raises ETableauCardinauxError with Message formatted with Valeur (one %d).
  [[noreturn]] virtual void Erreur(const TypeChaineRessource& Message, int32_t Valeur) const;

 private:
  std::vector<uint32_t> FListe;
  int32_t FNombre = 0;
};

void InitialiserUniteTableauCardinaux();
void FinaliserUniteTableauCardinaux();

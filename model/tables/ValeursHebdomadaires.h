// Values per week of the school year: an array of week sets (`TTableauDomaine`) and an array of one
// signed value per week (`TFixedArrayOfValeurHebdomadaire`, weeks 1 to 52).
//
// Both are filled from rows and requests, so neither lets an index reach outside its cells: a
// `TTableauDomaine` index out of range throws std::out_of_range, and a week outside 1 to 52 reads 0
// and is not written.
#pragma once

#include <cstdint>
#include <vector>

#include "containers/ArrayOfNombres.h"
#include "runtime/Domaine.h"

// An array of week sets, cells numbered from 0.
class TTableauDomaine {
 public:
  // Taille cells (none for 0 or less), each the empty set.
  explicit TTableauDomaine(int32_t Taille);

  int32_t Taille() const { return static_cast<int32_t>(FDomaines.size()); }
  // Cell Indice; std::out_of_range outside 0 to Taille() − 1.
  void Lire(int32_t Indice, TypeDomaineHebdomadaire& Domaine) const;
  void Ecrire(int32_t Indice, const TypeDomaineHebdomadaire& Domaine);
  // Every cell := Domaine.
  void Remplir(const TypeDomaineHebdomadaire& Domaine);

 private:
  std::vector<TypeDomaineHebdomadaire> FDomaines;
};

// One signed 32-bit value per week, cell w − 1 holding week w.
class TFixedArrayOfValeurHebdomadaire : public TFixedArrayOfInteger {
  KY_CLASSE(TFixedArrayOfValeurHebdomadaire, TFixedArrayOfInteger)
 public:
  static constexpr int32_t NombreSemaines = 52;

  // 52 cells, all 0.
  TFixedArrayOfValeurHebdomadaire() : TFixedArrayOfInteger(NombreSemaines) {}

  // The value of week Semaine, its top bit ignored (a flag some callers carry there); 0 outside 1
  // to 52.
  int32_t GetValeurSemaine(uint8_t Semaine) const;
  // Week Semaine := Valeur; nothing outside 1 to 52.
  void SetValeurSemaine(uint8_t Semaine, int32_t Valeur);
  // Each week 1 to 52 := Valeur when in Domaine, else 0.
  void AffecterSurDomaine(int32_t Valeur, const TypeDomaineHebdomadaire& Domaine);

  // For each week of Domaine, A's value += B's (modulo 2^32, as 32-bit values add).
  static void AjouterValeursHebdomadairesSurDomaine(TFixedArrayOfValeurHebdomadaire& A,
                                                    const TFixedArrayOfValeurHebdomadaire& B,
                                                    const TypeDomaineHebdomadaire& Domaine);
  // Domaine := the weeks of Filtre whose value in Valeurs is above 0.
  static void DomaineDesValeursPositives(const TFixedArrayOfValeurHebdomadaire& Valeurs,
                                         const TypeDomaineHebdomadaire& Filtre, TypeDomaineHebdomadaire& Domaine);
};

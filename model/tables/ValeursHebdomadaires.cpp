/*
 * Stores and combines per-week data, either whole week sets by index or one number per week. The
 * set array rejects a bad index with an exception, while the number array reads a missing week as
 * 0, so its sums and filters can run over all 52 weeks without testing the array's length. Week w
 * sits in cell w − 1 throughout.
 */
#include "model/tables/ValeursHebdomadaires.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr int SemaineMin = TypeDomaineHebdomadaire::SemaineMin, SemaineMax = TypeDomaineHebdomadaire::SemaineMax;

bool SemaineValide(int Semaine) { return Semaine >= SemaineMin && Semaine <= SemaineMax; }

// Week w's value; 0 for a cell the array lacks (an array resized or assigned from a shorter one).
int32_t Valeur(const TFixedArrayOfValeurHebdomadaire& Tableau, int w) {
  return w - 1 < Tableau.GetNombreTotalElements() ? Tableau.GetCellule(w - 1) : 0;
}

}  // namespace

// A negative size is raised to 0 before the cast, which would otherwise turn −1 into a huge
// unsigned count.
TTableauDomaine::TTableauDomaine(int32_t Taille) : FDomaines(static_cast<size_t>(std::max(Taille, 0))) {}

void TTableauDomaine::Lire(int32_t Indice, TypeDomaineHebdomadaire& Domaine) const {
  if (Indice < 0 || Indice >= Taille())
    throw std::out_of_range("TTableauDomaine : indice " + std::to_string(Indice) + " hors de 0 .. " +
                            std::to_string(Taille() - 1));
  Domaine = FDomaines[static_cast<size_t>(Indice)];
}

void TTableauDomaine::Ecrire(int32_t Indice, const TypeDomaineHebdomadaire& Domaine) {
  if (Indice < 0 || Indice >= Taille())
    throw std::out_of_range("TTableauDomaine : indice " + std::to_string(Indice) + " hors de 0 .. " +
                            std::to_string(Taille() - 1));
  FDomaines[static_cast<size_t>(Indice)] = Domaine;
}

void TTableauDomaine::Remplir(const TypeDomaineHebdomadaire& Domaine) { std::fill(FDomaines.begin(), FDomaines.end(), Domaine); }

int32_t TFixedArrayOfValeurHebdomadaire::GetValeurSemaine(uint8_t Semaine) const {
  const int w = Semaine & 0x7F;
  return SemaineValide(w) ? Valeur(*this, w) : 0;
}

// The top bit is not masked here as it is in GetValeurSemaine: 0x83 (131) reads week 3 but writes
// nothing.
void TFixedArrayOfValeurHebdomadaire::SetValeurSemaine(uint8_t Semaine, int32_t Valeur) {
  if (SemaineValide(Semaine)) SetCellule(Valeur, Semaine - 1);
}

void TFixedArrayOfValeurHebdomadaire::AffecterSurDomaine(int32_t Valeur, const TypeDomaineHebdomadaire& Domaine) {
  for (int w = SemaineMin; w <= SemaineMax; ++w) SetCellule(Domaine.Contient(w) ? Valeur : 0, w - 1);
}

void TFixedArrayOfValeurHebdomadaire::AjouterValeursHebdomadairesSurDomaine(TFixedArrayOfValeurHebdomadaire& A,
                                                                            const TFixedArrayOfValeurHebdomadaire& B,
                                                                            const TypeDomaineHebdomadaire& Domaine) {
  // The sum is made on unsigned numbers because signed overflow is undefined in C++: 2147483647 +
  // 1 gives −2147483648.
  for (int w = SemaineMin; w <= SemaineMax; ++w)
    if (Domaine.Contient(w))
      A.SetCellule(static_cast<int32_t>(static_cast<uint32_t>(Valeur(A, w)) + static_cast<uint32_t>(Valeur(B, w))),
                   w - 1);
}

void TFixedArrayOfValeurHebdomadaire::DomaineDesValeursPositives(const TFixedArrayOfValeurHebdomadaire& Valeurs,
                                                                 const TypeDomaineHebdomadaire& Filtre,
                                                                 TypeDomaineHebdomadaire& Domaine) {
  // Emptied before Filtre is read, so Domaine must not be the same object as Filtre: the result
  // would be empty.
  Domaine = TypeDomaineHebdomadaire{};
  for (int w = SemaineMin; w <= SemaineMax; ++w)
    if (Filtre.Contient(w) && Valeur(Valeurs, w) > 0) Domaine.Inclure(w);
}

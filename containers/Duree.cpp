#include "containers/Duree.h"

#include <algorithm>
#include <cmath>

#include "runtime/TexteReel.h"

namespace {

int8_t ComparerTolerant(double A, double B) {
  const double Tolerance = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
  // Written as "not beyond" so that a NaN difference counts as within the tolerance.
  if (!(std::fabs(A - B) > Tolerance)) return 0;
  return A < B ? -1 : 1;
}

}  // namespace

double DureeEnReel(const TypeDureeStockee& Duree) {
  return Duree.Jours;
}

void DureeDepuisReel(double Jours, TypeDureeStockee& Duree) {
  Duree.Jours = Jours;
}

void CopierJours(const TypeDureeStockee& Source, TypeDureeStockee& Destination) {
  Destination.Jours = Source.Jours;
}

void CopierDuree(const TypeDureeStockee& Source, TypeDureeStockee& Destination) {
  Destination.Jours = Source.Jours;
  Destination.Reserve = nullptr;
}

double MultiplierDuree(const TypeDureeStockee& Duree, int32_t Facteur) {
  return Duree.Jours * Facteur;
}

bool DureeEstInfinie(const TypeDureeStockee& Duree) {
  return std::isinf(Duree.Jours);
}

bool DureeEstNan(const TypeDureeStockee& Duree) {
  return std::isnan(Duree.Jours);
}

int8_t ComparerDurees(const TypeDureeStockee& A, const TypeDureeStockee& B) {
  return ComparerTolerant(A.Jours, B.Jours);
}

int8_t ComparerDureeReel(const TypeDureeStockee& A, double B) {
  return ComparerTolerant(A.Jours, B);
}

bool DureeEgaleReel(const TypeDureeStockee& A, double B) {
  return ComparerDureeReel(A, B) == 0;
}

bool DureeSuperieureReel(const TypeDureeStockee& A, double B) {
  return ComparerDureeReel(A, B) == 1;
}

std::string TFormateurDureePourDebogage::EnChaine(const TypeDureeStockee& Duree) const {
  if (DureeEstNan(Duree)) return "NAN";
  if (DureeEstInfinie(Duree)) return DureeSuperieureReel(Duree, 0) ? "+ infini" : "- infini";
  if (DureeEgaleReel(Duree, 0)) return "0";

  double Reste = Duree.Jours;
  std::string Texte = ReelEnTexte(Reste, '.') + " soit";
  if (Reste < 0) {
    Texte += "- ";
    Reste = -Reste;
  }
  struct Unite {
    double Facteur;
    const char* Singulier;
    const char* Pluriel;
  };
  static constexpr Unite Unites[] = {{1, "jour", "jours"},
                                     {24, "heure", "heures"},
                                     {60, "minute", "minutes"},
                                     {60, "seconde", "secondes"},
                                     {1000, "milli-seconde", "milli-secondes"}};
  for (const Unite& U : Unites) {
    Reste *= U.Facteur;
    // Beyond 2^31 days the count saturates rather than wrapping: such durations are outside what
    // this text shows.
    const int32_t n = Reste >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(Reste);
    if (n == 1) {
      Texte += " 1 ";
      Texte += U.Singulier;
    } else if (n != 0) {
      Texte += ' ';
      Texte += std::to_string(n);
      Texte += ' ';
      Texte += U.Pluriel;
    }
    Reste -= n;
  }
  return Texte;
}

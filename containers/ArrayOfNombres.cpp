/*
 * Compiles the arrays of numbers, Booleans and dates, and holds the element methods too long or
 * too dependent on the array classes to sit in the header. Double, Real and Single each bring
 * their own tolerant comparison, and that choice decides which values their arrays treat as equal.
 * Single also narrows the doubles of the stream back to floats. The factories create plain arrays,
 * and the initialisation function registers every class by storage.
 */
#include "containers/ArrayOfNombres.h"

#include <cfloat>
#include <cmath>

#include "runtime/TexteReel.h"
#include "runtime/Unites.h"

// Eight element types times four templates, each matched by an extern template declaration in the
// header. A new type needs its lines in both places, and its three public classes in the
// registration below.
template class _CUSTOM_ARRAY_CLASS_<TMethodesCardinal>;
template class _ARRAY_CLASS_<TMethodesCardinal>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesInteger>;
template class _ARRAY_CLASS_<TMethodesInteger>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesInt64>;
template class _ARRAY_CLASS_<TMethodesInt64>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesBooleen>;
template class _ARRAY_CLASS_<TMethodesBooleen>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesDouble>;
template class _ARRAY_CLASS_<TMethodesDouble>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesReal>;
template class _ARRAY_CLASS_<TMethodesReal>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesSingle>;
template class _ARRAY_CLASS_<TMethodesSingle>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesTDateTime>;
template class _ARRAY_CLASS_<TMethodesTDateTime>;
template class _PAGED_ARRAY_CLASS_<TMethodesCardinal>;
template class _FIXED_ARRAY_CLASS_<TMethodesCardinal>;
template class _PAGED_ARRAY_CLASS_<TMethodesInteger>;
template class _FIXED_ARRAY_CLASS_<TMethodesInteger>;
template class _PAGED_ARRAY_CLASS_<TMethodesInt64>;
template class _FIXED_ARRAY_CLASS_<TMethodesInt64>;
template class _PAGED_ARRAY_CLASS_<TMethodesBooleen>;
template class _FIXED_ARRAY_CLASS_<TMethodesBooleen>;
template class _PAGED_ARRAY_CLASS_<TMethodesDouble>;
template class _FIXED_ARRAY_CLASS_<TMethodesDouble>;
template class _PAGED_ARRAY_CLASS_<TMethodesReal>;
template class _FIXED_ARRAY_CLASS_<TMethodesReal>;
template class _PAGED_ARRAY_CLASS_<TMethodesSingle>;
template class _FIXED_ARRAY_CLASS_<TMethodesSingle>;
template class _PAGED_ARRAY_CLASS_<TMethodesTDateTime>;
template class _FIXED_ARRAY_CLASS_<TMethodesTDateTime>;

// Defined here because the array class is only forward-declared where the element methods are
// declared. The result is the plain storage, even though the paged and fixed arrays use the same
// element methods. The two Booleans are adjacent, so swapping them would still compile.
std::unique_ptr<TArrayOfCardinal> TMethodesCardinal::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                  bool LibererElements) {
  return std::make_unique<TArrayOfCardinal>(ElementsParPage, Dynamique, LibererElements);
}

std::unique_ptr<TArrayOfInteger> TMethodesInteger::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                bool LibererElements) {
  return std::make_unique<TArrayOfInteger>(ElementsParPage, Dynamique, LibererElements);
}

std::unique_ptr<TArrayOfInt64> TMethodesInt64::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                            bool LibererElements) {
  return std::make_unique<TArrayOfInt64>(ElementsParPage, Dynamique, LibererElements);
}

std::unique_ptr<TArrayOfBooleen> TMethodesBooleen::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                bool LibererElements) {
  return std::make_unique<TArrayOfBooleen>(ElementsParPage, Dynamique, LibererElements);
}

// --- Double ---------------------------------------------------------------------------------------

int8_t TMethodesDouble::Comparer(double A, double B, TypeParametreComparaison, int32_t) {
  // The tolerance is absolute, so equality does not chain: 0 equals 8e-10 and 8e-10 equals 1.6e-9,
  // yet 0 comes before 1.6e-9. From 8388608 up, neighbouring doubles are more than 1e-9 apart and
  // the test amounts to exact equality.
  if (std::fabs(A - B) <= 1e-9) return 0;
  // A NaN fails both this test and the one above, so it answers 1 whichever side it is on.
  return A < B ? -1 : 1;
}

std::string TMethodesDouble::EnChaine(double Valeur) {
  return ReelEnTexte(Valeur);
}

std::unique_ptr<TArrayOfDouble> TMethodesDouble::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                              bool LibererElements) {
  return std::make_unique<TArrayOfDouble>(ElementsParPage, Dynamique, LibererElements);
}

// --- Real -----------------------------------------------------------------------------------------

int8_t TMethodesReal::Comparer(double A, double B, TypeParametreComparaison, int32_t) {
  // Scales with the smaller magnitude, which gives the same tolerance when A and B are swapped.
  // Near 1000000 it is 1e-6, so a gap of 5e-7 counts as equal, where TMethodesDouble would tell
  // the two apart. Once either magnitude is below 1 the floor of 1e-12 applies; without it,
  // nothing but 0 would equal 0.
  const double Tolerance = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
  if (std::fabs(A - B) <= Tolerance) return 0;
  return A < B ? -1 : 1;
}

std::string TMethodesReal::EnChaine(double Valeur) {
  return ReelEnTexte(Valeur);
}

// Real and Double hold the same C++ type; the separate array class is what carries the relative
// tolerance instead of the fixed one.
std::unique_ptr<TArrayOfReal> TMethodesReal::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                          bool LibererElements) {
  return std::make_unique<TArrayOfReal>(ElementsParPage, Dynamique, LibererElements);
}

// --- Single ---------------------------------------------------------------------------------------

int8_t TMethodesSingle::Comparer(float A, float B, TypeParametreComparaison, int32_t) {
  // Widening a float is exact, so the gap is measured without first rounding it to single
  // precision. Between floats of 0.015625 or more, distinct values are already over 1e-9 apart,
  // and only identical ones are equal.
  const long double a = A;
  const long double b = B;
  if (std::fabs(a - b) <= 1e-9L) return 0;
  return a < b ? -1 : 1;
}

std::string TMethodesSingle::EnChaine(float Valeur) {
  // A float widens exactly to a double, which has digits enough for the 15 shown.
  return ReelEnTexte(static_cast<double>(Valeur));
}

// A finite float written by Ecrire was widened exactly, so it returns unchanged through the final
// cast. The range test matters for doubles that no float can hold.
float TMethodesSingle::Lire(IFormatter& Formatter, const TClasse*) {
  const double Valeur = TMethodesLectureFlux::LireDouble(Formatter);
  // Past FLT_MAX by half a unit in the last place, the nearest single is an infinity; the
  // conversion is left to the values it is defined for.
  constexpr double Limite = 3.4028235677973366e38;
  // Infinities and NaN skip this branch, as the plain cast carries them over.
  if (std::isfinite(Valeur) && std::fabs(Valeur) > FLT_MAX) {
    // Rounds by hand on the magnitude: 3.4028235e38 is just past FLT_MAX but under the limit and
    // gives FLT_MAX, while 1e39 gives infinity. A value exactly at the limit also goes to
    // infinity, as rounding to nearest even would have it.
    const float Bord = std::fabs(Valeur) >= Limite ? HUGE_VALF : FLT_MAX;
    // The sign set aside by fabs is put back, so -1e39 becomes minus infinity.
    return Valeur < 0 ? -Bord : Bord;
  }
  // The magnitude is now within the float range or the value is not finite. Precision can still be
  // lost: 0.1 becomes about 0.100000001490116, and 1e-50 becomes 0.
  return static_cast<float>(Valeur);
}

std::unique_ptr<TArrayOfSingle> TMethodesSingle::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                              bool LibererElements) {
  return std::make_unique<TArrayOfSingle>(ElementsParPage, Dynamique, LibererElements);
}

std::unique_ptr<TArrayOfTDateTime> TMethodesTDateTime::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                    bool LibererElements) {
  return std::make_unique<TArrayOfTDateTime>(ElementsParPage, Dynamique, LibererElements);
}

void InitialiserUniteArrayOfNombres() {
  TracerModule("Initialisation du module ArrayOfNombres.");
  EnregistrerClasseSerialisable<TArrayOfCardinal>();
  EnregistrerClasseSerialisable<TArrayOfInteger>();
  EnregistrerClasseSerialisable<TArrayOfInt64>();
  EnregistrerClasseSerialisable<TArrayOfBooleen>();
  EnregistrerClasseSerialisable<TArrayOfDouble>();
  EnregistrerClasseSerialisable<TArrayOfReal>();
  EnregistrerClasseSerialisable<TArrayOfSingle>();
  EnregistrerClasseSerialisable<TArrayOfTDateTime>();
  // The paged and fixed variants are classes of their own, so registering the plain array does not
  // cover them.
  EnregistrerClasseSerialisable<TPagedArrayOfCardinal>();
  EnregistrerClasseSerialisable<TFixedArrayOfCardinal>();
  EnregistrerClasseSerialisable<TPagedArrayOfInteger>();
  EnregistrerClasseSerialisable<TFixedArrayOfInteger>();
  EnregistrerClasseSerialisable<TPagedArrayOfInt64>();
  EnregistrerClasseSerialisable<TFixedArrayOfInt64>();
  EnregistrerClasseSerialisable<TPagedArrayOfBooleen>();
  EnregistrerClasseSerialisable<TFixedArrayOfBooleen>();
  EnregistrerClasseSerialisable<TPagedArrayOfDouble>();
  EnregistrerClasseSerialisable<TFixedArrayOfDouble>();
  EnregistrerClasseSerialisable<TPagedArrayOfReal>();
  EnregistrerClasseSerialisable<TFixedArrayOfReal>();
  EnregistrerClasseSerialisable<TPagedArrayOfSingle>();
  EnregistrerClasseSerialisable<TFixedArrayOfSingle>();
  EnregistrerClasseSerialisable<TPagedArrayOfTDateTime>();
  EnregistrerClasseSerialisable<TFixedArrayOfTDateTime>();
}

void FinaliserUniteArrayOfNombres() {
  TracerModule("Finalisation du module ArrayOfNombres.");
}

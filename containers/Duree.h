// Durations: a floating-point number of days (1 is one day, 1/24 one hour), stored as a record.
//
// NaN (undefined), +infinity and -infinity are valid durations. Comparisons use a relative
// tolerance, so that durations computed along different paths still meet: A and B are equal when
// |A - B| <= max(min(|A|, |B|) x 1e-12, 1e-12). A comparison involving a NaN answers "equal" (the
// difference is not a number and is not held to exceed the tolerance); so does the difference of
// two equal infinities.
//
// The debugging text of a duration is a diagnostic form (traces, the text of duration columns),
// never stored. It is written and read with "." as the decimal separator whatever the settings,
// and reading it back keeps only its leading number (the duration to 15 significant digits).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Arbres.h"
#include "runtime/ChainesRessources.h"

// A stored duration: the days, then a reserved reference that nothing sets and that stays null.
struct TypeDureeStockee {
  double Jours = 0;
  const void* Reserve = nullptr;
};

// The days of a stored duration.
double DureeEnReel(const TypeDureeStockee& Duree);
// Sets the days of Duree, leaving its reserved reference.
void DureeDepuisReel(double Jours, TypeDureeStockee& Duree);
// Copies the days of Source into Destination, leaving Destination's reserved reference.
void CopierJours(const TypeDureeStockee& Source, TypeDureeStockee& Destination);
// Copies the days and clears Destination's reserved reference.
void CopierDuree(const TypeDureeStockee& Source, TypeDureeStockee& Destination);
// The days times Facteur, as a plain duration.
double MultiplierDuree(const TypeDureeStockee& Duree, int32_t Facteur);
bool DureeEstInfinie(const TypeDureeStockee& Duree);
bool DureeEstNan(const TypeDureeStockee& Duree);
// -1, 0 or 1 by value, within the tolerance (NaN: 0). Opposite infinities are ordered by sign.
int8_t ComparerDurees(const TypeDureeStockee& A, const TypeDureeStockee& B);
int8_t ComparerDureeReel(const TypeDureeStockee& A, double B);
// ComparerDureeReel answers 0, resp. 1.
bool DureeEgaleReel(const TypeDureeStockee& A, double B);
bool DureeSuperieureReel(const TypeDureeStockee& A, double B);

// The message of a text that is not a duration, where %s stands for the text.
extern TypeChaineRessource FormateurDuree_RS_ErreurChaineEnDuree_S;

// The error of a text that is not a duration. Built like any error (handed to the collector, see
// runtime/Arbres.h); read from a stream, by its class name, it is its reader's.
class TErreurChaineEnDuree : public TErreur {
  KY_CLASSE_FABRIQUE(TErreurChaineEnDuree, TErreur, &FabriqueSansRamasseMiettes<TErreurChaineEnDuree>)
 public:
  // The message FormateurDuree_RS_ErreurChaineEnDuree_S formatted with Chaine, then a blank and Complement
  // when Complement is not empty.
  explicit TErreurChaineEnDuree(std::string_view Chaine, std::string_view Complement = {});
  explicit TErreurChaineEnDuree(TypeSansRamasseMiettes) : TErreur(SansRamasseMiettes) {}
};

// Turns durations into text and back. Holds no state; only the days are read or written, the
// reserved reference is left alone.
class TCustomFormateurDuree {
 public:
  virtual ~TCustomFormateurDuree() = default;
  // The text of the duration's days.
  virtual std::string EnChaine(const TypeDureeStockee& Duree) const = 0;
  // Sets the days of Duree from Texte: null on success; otherwise the days are NaN and the answer is
  // a new error, the caller's to keep or leave to the collector. Never throws for a bad text.
  virtual TErreurChaineEnDuree* DepuisChaine(std::string_view Texte, TypeDureeStockee& Duree) const = 0;
};

// The debugging text: "NAN", "+ infini", "- infini", "0", or the days in the general float text
// with "." whatever the locale, " soit", "- " for a negative duration, then its days, hours,
// minutes, seconds and milliseconds that are not zero ("1.5 soit 1 jour 12 heures"). Days of 2^31
// or more, in absolute value, are shown as the number alone.
class TFormateurDureePourDebogage : public TCustomFormateurDuree {
 public:
  std::string EnChaine(const TypeDureeStockee& Duree) const override;
  // Exactly "NAN", "+ infini" or "- infini" (case-sensitive); otherwise the part of Texte before its
  // first blank must be a decimal number with "." as separator and an optional exponent ("-1.5",
  // "1E-6"), within the range of a double; whatever follows the blank is ignored.
  TErreurChaineEnDuree* DepuisChaine(std::string_view Texte, TypeDureeStockee& Duree) const override;
};

// Registers TErreurChaineEnDuree by class name.
void InitialiserUniteDuree();
void FinaliserUniteDuree();

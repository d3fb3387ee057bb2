/*
 * Compares, prints and parses durations counted in days. The comparisons share ComparerTolerant.
 * The debugging formatter sorts out the special values before it splits a number into units, and
 * its parser reads back the special words or the leading number. A failed parse yields an error
 * object whose text comes from the resource string that InitialiserUniteDuree registers.
 */
#include "containers/Duree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/Formatage.h"
#include "runtime/TexteReel.h"
#include "runtime/Unites.h"

// The literal is split after \xE9 because a hex escape takes in the hex digits that follow it, and
// the next letter, "e", is one.
TypeChaineRessource FormateurDuree_RS_ErreurChaineEnDuree_S{
    "FormateurDuree_RS_ErreurChaineEnDuree_S",
    "Impossible de convertir en dur\xE9"
    "e la cha\xEE"
    "ne \"%s\"."};

namespace {

int8_t ComparerTolerant(double A, double B) {
  // The tolerance of an infinity is infinite: without this, +infinity would equal -infinity.
  if (std::isinf(A) && std::isinf(B) && A != B) return A < B ? -1 : 1;
  // The smaller magnitude sets the scale: near 1000 days a gap of 1e-9 is tolerated, while near 0
  // the floor of 1e-12 applies. With a single infinity the tolerance stays finite, so the two
  // values are still ordered.
  const double Tolerance = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
  // Written as "not beyond" so that a NaN difference counts as within the tolerance.
  if (!(std::fabs(A - B) > Tolerance)) return 0;
  return A < B ? -1 : 1;
}

std::string MessageErreurChaineEnDuree(std::string_view Chaine, std::string_view Complement) {
  std::string Message = FormaterTexte(ChargerChaineRessource(FormateurDuree_RS_ErreurChaineEnDuree_S), {Chaine});
  if (!Complement.empty()) {
    Message += ' ';
    Message += Complement;
  }
  return Message;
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

// An infinite duration times 0 gives NaN, not 0.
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
  // NaN must go first: it compares equal to 0 and would otherwise print as "0".
  if (DureeEstNan(Duree)) return "NAN";
  if (DureeEstInfinie(Duree)) return DureeSuperieureReel(Duree, 0) ? "+ infini" : "- infini";
  if (DureeEgaleReel(Duree, 0)) return "0";

  double Reste = Duree.Jours;
  // The unit parts count whole days in 32 bits: beyond, they would tell nothing true.
  if (std::fabs(Reste) >= 2147483648.0) return ReelEnTexte(Reste, '.');
  std::string Texte = ReelEnTexte(Reste, '.') + " soit";
  // The counts below need a positive value: with -1 the singular test n == 1 would fail.
  if (Reste < 0) {
    Texte += "- ";
    Reste = -Reste;
  }
  struct Unite {
    double Facteur;
    const char* Singulier;
    const char* Pluriel;
  };
  // Each factor counts its unit in the one before, so the order matters. For 1.5 days, n is 1 and
  // 0.5 remains; 0.5 x 24 gives 12 hours and 0 remains, so the later units are skipped.
  static constexpr Unite Unites[] = {{1, "jour", "jours"},
                                     {24, "heure", "heures"},
                                     {60, "minute", "minutes"},
                                     {60, "seconde", "secondes"},
                                     {1000, "milli-seconde", "milli-secondes"}};
  for (const Unite& U : Unites) {
    Reste *= U.Facteur;
    // Below 2^31 days, each remainder is below its next factor: the count fits.
    const int32_t n = static_cast<int32_t>(Reste);
    if (n == 1) {
      Texte += " 1 ";
      Texte += U.Singulier;
    } else if (n != 0) {
      Texte += ' ';
      Texte += std::to_string(n);
      Texte += ' ';
      Texte += U.Pluriel;
    }
    // Keeps the fraction for the next unit; what is left after the milliseconds is dropped, not
    // rounded.
    Reste -= n;
  }
  return Texte;
}

TErreurChaineEnDuree* TFormateurDureePourDebogage::DepuisChaine(std::string_view Texte,
                                                                TypeDureeStockee& Duree) const {
  if (Texte == "NAN") {
    Duree.Jours = std::numeric_limits<double>::quiet_NaN();
    return nullptr;
  }
  // Matched whole, before the cut at the first blank would reduce them to a bare sign.
  if (Texte == "+ infini" || Texte == "- infini") {
    Duree.Jours =
        Texte[0] == '+' ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return nullptr;
  }
  std::string_view Nombre = Texte.substr(0, Texte.find(' '));
  const bool Negatif = !Nombre.empty() && Nombre[0] == '-';
  // from_chars does not accept a leading "+", so the sign is taken off here and a minus is put
  // back on the result.
  if (!Nombre.empty() && (Nombre[0] == '+' || Nombre[0] == '-')) Nombre.remove_prefix(1);
  // Digits or "." first: no second sign, and none of the conversion's words ("inf", "nan").
  double Jours = 0;
  if (!Nombre.empty() && ((Nombre[0] >= '0' && Nombre[0] <= '9') || Nombre[0] == '.')) {
    const char* Fin = Nombre.data() + Nombre.size();
    const std::from_chars_result Resultat = std::from_chars(Nombre.data(), Fin, Jours);
    // Both tests are needed: ec catches "1E999", out of range, and Fin catches "1.5x", where
    // parsing stops early.
    if (Resultat.ec == std::errc{} && Resultat.ptr == Fin) {
      Duree.Jours = Negatif ? -Jours : Jours;
      return nullptr;
    }
  }
  Duree.Jours = std::numeric_limits<double>::quiet_NaN();
  return new TErreurChaineEnDuree(Texte);
}

TErreurChaineEnDuree::TErreurChaineEnDuree(std::string_view Chaine, std::string_view Complement)
    : TErreur(MessageErreurChaineEnDuree(Chaine, Complement)) {}

void InitialiserUniteDuree() {
  TracerModule("Initialisation du module Duree.");
  EnregistrerClasseSerialisable<TErreurChaineEnDuree>();
  static TypeChaineRessource* const Chaines[] = {&FormateurDuree_RS_ErreurChaineEnDuree_S};
  EnregistrerChainesRessources(Chaines);
}

// Only traces: the registrations made by InitialiserUniteDuree are not undone here.
void FinaliserUniteDuree() {
  TracerModule("Finalisation du module Duree.");
}

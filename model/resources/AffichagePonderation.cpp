/*
 * Turns a weighting's stored integer into display text, working on the value given, the table's
 * current row or a record number. The record variant moves the table to the row and hands over to
 * the current-row variant, which handles the empty cases and then calls the formatter. Only the
 * formatter knows the modes, so a new mode needs a case there alone.
 */
#include "model/resources/AffichagePonderation.h"

#include <cmath>

#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"

uint8_t ModeAffichagePonderationParDefaut = ModeAffichagePonderationInitial;

namespace {

constexpr uint32_t UneHeure = 36000;

// V/36000 with both terms divided by 2, then 3, then 5, as long as both are divisible by it.
void ReduireFraction(uint32_t V, uint32_t& Numerateur, uint32_t& Denominateur) {
  Numerateur = V;
  Denominateur = UneHeure;
  // 36000 has no prime factors but 2, 3 and 5, so the result is fully reduced. 54000 ends as 3/2,
  // and 0 ends as 0/1 because zero stays divisible until the denominator reaches 1.
  for (const uint32_t Facteur : {2u, 3u, 5u})
    while (Numerateur % Facteur == 0 && Denominateur % Facteur == 0) {
      Numerateur /= Facteur;
      Denominateur /= Facteur;
    }
}

std::string Formater(const char* Cle, std::initializer_list<TypeArgumentFormat> Arguments) {
  return FormaterTexte(TraduireCle(Cle), Arguments);
}

}  // namespace

void TexteValeurPonderation(const TypePonderation& Ponderation, uint8_t Mode, std::string& Texte) {
  const uint32_t V = Ponderation.Valeur;
  // Replaced once only: a default of 0 or above 10 reaches the last case and leaves Texte
  // unchanged.
  if (Mode == 0) Mode = ModeAffichagePonderationParDefaut;
  switch (Mode) {
    case 1:
      Texte = std::to_string(V);
      break;
    case 2:
      // 64-bit: V × 60 passes 32 bits from about 20 hours on.
      Texte = std::to_string(uint64_t{V} * 60 / UneHeure);
      break;
    case 3:
    case 4: {
      // Each division truncates and passes its remainder on: 54321 gives 1 h, 30 min, 32 s and 1
      // tenth.
      const int64_t H = V / UneHeure;
      const int64_t M = (V - H * UneHeure) / 600;
      const int64_t Dixiemes = V - H * UneHeure - M * 600;
      const int64_t S = Dixiemes / 10, D = Dixiemes % 10;
      if (Mode == 3 && D != 0)
        Texte = Formater(CLE("SupAffPonderationFormatHMSD"), {H, M, S, D});
      else if (Mode == 3 && S != 0)
        Texte = Formater(CLE("SupAffPonderationFormatHMS"), {H, M, S});
      else if (M == 0)
        Texte = Formater(CLE("SupAffPonderationFormatH"), {H});
      else
        Texte = Formater(CLE("SupAffPonderationFormatHM"), {H, M});
      break;
    }
    case 5:
      Texte = std::to_string(V) + "/36000";
      break;
    case 6:
    case 7:
    case 8: {
      uint32_t N, D;
      ReduireFraction(V, N, D);
      if (Mode == 6)
        Texte = D == 1 ? std::to_string(N) : std::to_string(N) + "/" + std::to_string(D);
      else
        Texte = std::to_string(Mode == 7 ? N : D);
      break;
    }
    case 9:
    case 10: {
      Texte = FormaterTexte("%.3f", {double(V) / UneHeure});
      const double Milliemes = double(V) * 1000 / UneHeure;
      // An inexact value is at least 1/36 of a thousandth over, well above the tolerance: 12000
      // gives 333.33 and gets the suffix, 54000 gives 1500 and does not.
      if (Mode == 10 && Milliemes - std::floor(Milliemes) > 0.0001) Texte += SuffixeValeurArrondie;
      break;
    }
    default:
      break;
  }
}

void TexteValeurPonderationCourante(uint8_t Mode, bool SansHeureEntiere, std::string& Texte) {
  if (TablePonderations.NumeroCourant() == 0) {
    Texte.clear();
    return;
  }
  const TypePonderation& P = TablePonderations.Ligne();
  if (SansHeureEntiere && P.Valeur == UneHeure)
    Texte.clear();
  else
    TexteValeurPonderation(P, Mode, Texte);
}

void TexteValeurPonderationDeLigne(uint32_t Enregistrement, uint8_t Mode, bool SansHeureEntiere,
                                   std::string& Texte) {
  Texte.clear();
  if (!TablePonderations.Existe() || Enregistrement == 0) return;
  // Restores the caller's current row on every exit, even when the move fails.
  TRetourPosition Retour(TablePonderations);
  if (XiAllerA(TablePonderations.Magasin(), Enregistrement))
    TexteValeurPonderationCourante(Mode, SansHeureEntiere, Texte);
}

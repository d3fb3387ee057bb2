/*
 * Describes an array as text and reads values from a stream, refusing one that is cut short.
 * Fixed-width reads go through one template that checks the byte count after reading. String reads
 * instead look ahead at the length and compare it with what remains before reading the text.
 * Either failure ends in Refuser, which throws.
 */
#include "containers/CustomArray.h"

#include "runtime/Unites.h"

std::string TCustomArray::DecrireTableau(const TCustomArray* Tableau, bool Complet) {
  if (!Tableau) return "NULL";
  if (!Complet) return {};
  // An array that does not answer to ITracable gives the empty text rather than an error.
  const ITracable* Tracable = Interroger<const ITracable>(Tableau);
  return Tracable ? Tracable->Tracer(false, nullptr) : std::string();
}

// --- checked reads -------------------------------------------------------------------------------

void TMethodesLectureFlux::Refuser(std::string_view Raison) {
  throw EErreurLectureFlux("Erreur de lecture du flux : " + std::string(Raison));
}

namespace {

// A fixed-width value read by the formatter's Operation, refused when the stream ends before it.
template <class T>
T LireVerifie(IFormatter& Formatter, int32_t (IFormatter::*Operation)(T&)) {
  T Valeur{};
  // The operation's result is compared with the width of T, so an Int64 that yields 4 instead of 8
  // is refused and the partial value never reaches the caller.
  if ((Formatter.*Operation)(Valeur) != static_cast<int32_t>(sizeof(T)))
    TMethodesLectureFlux::Refuser("fin du flux avant la valeur");
  return Valeur;
}

// The Int32 length of the string at the position, which stays where it was.
int32_t LongueurAVenir(IFormatter& Formatter) {
  const int64_t Debut = Formatter.GetPosition();
  const int32_t Longueur = TMethodesLectureFlux::LireEntier(Formatter);
  // Rewinds because the formatter's own string read starts at the length again.
  Formatter.SetPosition(Debut);
  return Longueur;
}

}  // namespace

int32_t TMethodesLectureFlux::LireEntier(IFormatter& Formatter) {
  return LireVerifie(Formatter, &IFormatter::LireEntier);
}

uint32_t TMethodesLectureFlux::LireCardinal(IFormatter& Formatter) {
  return LireVerifie(Formatter, &IFormatter::LireCardinal);
}

int64_t TMethodesLectureFlux::LireInt64(IFormatter& Formatter) {
  return LireVerifie(Formatter, &IFormatter::LireInt64);
}

double TMethodesLectureFlux::LireDouble(IFormatter& Formatter) {
  return LireVerifie(Formatter, &IFormatter::LireDouble);
}

bool TMethodesLectureFlux::LireBooleen(IFormatter& Formatter) {
  return static_cast<bool>(LireBooleenStocke(Formatter));
}

TypeBooleen TMethodesLectureFlux::LireBooleenStocke(IFormatter& Formatter) {
  return LireVerifie(Formatter, &IFormatter::LireBooleen);
}

std::string TMethodesLectureFlux::LireChaine(IFormatter& Formatter) {
  const int32_t Longueur = LongueurAVenir(Formatter);
  // The position is back before the length, so Restant still counts its 4 bytes: with 13 left, a
  // length of 9 passes and 10 is refused.
  if (Longueur > Formatter.Restant() - 4) Refuser("cha\xEEne au-del\xE0 de la fin du flux");
  std::string Valeur;
  Formatter.LireChaine(Valeur);
  return Valeur;
}

std::u16string TMethodesLectureFlux::LireChaineUnicode(IFormatter& Formatter) {
  const int32_t Longueur = LongueurAVenir(Formatter);
  // Each character takes two bytes; widening before doubling keeps a length such as 1500000000
  // from overflowing 32 bits.
  if (2 * static_cast<int64_t>(Longueur) > Formatter.Restant() - 4)
    Refuser("cha\xEEne au-del\xE0 de la fin du flux");
  std::u16string Valeur;
  Formatter.LireChaineUnicode(Valeur);
  return Valeur;
}

void InitialiserUniteCustomArray() {
  TracerModule("Initialisation du module CustomArray.");
  // Assigner queries its copy parameter for this interface.
  EnregistrerInterface<IIndiceAssignation>();
}

void FinaliserUniteCustomArray() {
  TracerModule("Finalisation du module CustomArray.");
}

#include "containers/CustomArray.h"

#include "runtime/Unites.h"

std::string TCustomArray::DecrireTableau(const TCustomArray* Tableau, bool Complet) {
  if (!Tableau) return "NULL";
  if (!Complet) return {};
  const ITracable* Tracable = Interroger<const ITracable>(Tableau);
  return Tracable ? Tracable->Tracer(false, nullptr) : std::string();
}

// --- checked reads -------------------------------------------------------------------------------

void TMethodesLectureFlux::Refuser(std::string_view Raison) {
  throw EErreurLectureFlux("Erreur de lecture du flux : " + std::string(Raison));
}

namespace {

void Verifier(int32_t Lus, int32_t Attendus) {
  if (Lus != Attendus) TMethodesLectureFlux::Refuser("fin du flux avant la valeur");
}

// The Int32 length of the string at the position, which stays where it was.
int32_t LongueurAVenir(IFormatter& Formatter) {
  const int64_t Debut = Formatter.GetPosition();
  const int32_t Longueur = TMethodesLectureFlux::LireEntier(Formatter);
  Formatter.SetPosition(Debut);
  return Longueur;
}

}  // namespace

int32_t TMethodesLectureFlux::LireEntier(IFormatter& Formatter) {
  int32_t Valeur = 0;
  Verifier(Formatter.LireEntier(Valeur), 4);
  return Valeur;
}

uint32_t TMethodesLectureFlux::LireCardinal(IFormatter& Formatter) {
  uint32_t Valeur = 0;
  Verifier(Formatter.LireCardinal(Valeur), 4);
  return Valeur;
}

int64_t TMethodesLectureFlux::LireInt64(IFormatter& Formatter) {
  int64_t Valeur = 0;
  Verifier(Formatter.LireInt64(Valeur), 8);
  return Valeur;
}

double TMethodesLectureFlux::LireDouble(IFormatter& Formatter) {
  double Valeur = 0;
  Verifier(Formatter.LireDouble(Valeur), 8);
  return Valeur;
}

bool TMethodesLectureFlux::LireBooleen(IFormatter& Formatter) {
  bool Valeur = false;
  Verifier(Formatter.LireBooleen(Valeur), 1);
  return Valeur;
}

std::string TMethodesLectureFlux::LireChaine(IFormatter& Formatter) {
  const int32_t Longueur = LongueurAVenir(Formatter);
  if (Longueur > Formatter.Restant() - 4) Refuser("chaine au-dela de la fin du flux");
  std::string Valeur;
  Formatter.LireChaine(Valeur);
  return Valeur;
}

std::u16string TMethodesLectureFlux::LireChaineUnicode(IFormatter& Formatter) {
  const int32_t Longueur = LongueurAVenir(Formatter);
  if (2 * static_cast<int64_t>(Longueur) > Formatter.Restant() - 4)
    Refuser("chaine au-dela de la fin du flux");
  std::u16string Valeur;
  Formatter.LireChaineUnicode(Valeur);
  return Valeur;
}

void InitialiserUniteCustomArray() {
  TracerModule("Initialisation du module CustomArray.");
  EnregistrerInterface<IIndiceAssignation>();
}

void FinaliserUniteCustomArray() {
  TracerModule("Finalisation du module CustomArray.");
}

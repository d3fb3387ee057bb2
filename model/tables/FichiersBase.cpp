#include "model/tables/FichiersBase.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/FluxFichier.h"
#include "runtime/Registre.h"
#include "runtime/VxFile.h"

std::string NomBaseCourante;

namespace {

constexpr int32_t DelaiOuvertureMaximalMs = 600000;

void Dormir(uint32_t Millisecondes) { std::this_thread::sleep_for(std::chrono::milliseconds(Millisecondes)); }

TypePauseReessai GPause = nullptr;
TypeSynchroniserFichier GSynchroniser = nullptr;

// Offset of the extension's dot in Nom, or Nom's size when its last component has none.
size_t DebutExtension(std::string_view Nom) {
  const size_t Separateur = Nom.find_last_of('/');
  const size_t Point = Nom.find_last_of('.');
  if (Point == std::string_view::npos || (Separateur != std::string_view::npos && Point < Separateur)) return Nom.size();
  return Point;
}

}  // namespace

int32_t ModeOuvertureFichier(int32_t Mode) {
  return Mode == 1 ? plateforme::ModeLectureEcriture | plateforme::PartageExclusif
                   : plateforme::ModeLecture | plateforme::PartageRefusEcriture;
}

uint32_t DelaiOuvertureFichiers() {
  TRegistre Registre;
  Registre.SetRacine(CheminReglagesFichiers);
  const int32_t Lu = Registre.LireEntier(NomReglageDelaiOuverture, -1, 1);
  return Lu >= 0 && Lu <= DelaiOuvertureMaximalMs ? static_cast<uint32_t>(Lu) : DelaiOuvertureParDefautMs;
}

TypePauseReessai DefinirPauseReessai(TypePauseReessai Pause) { return std::exchange(GPause, Pause); }

TypeSynchroniserFichier DefinirSynchronisationFichier(TypeSynchroniserFichier Synchroniser) {
  return std::exchange(GSynchroniser, Synchroniser);
}

void SynchroniserFichier(plateforme::TFluxFichier& Flux) {
  if (GSynchroniser)
    GSynchroniser(Flux);
  else
    Flux.SynchroniserDonnees();
}

bool OuvrirFichierAvecReessai(const std::string& Nom, int32_t ModeFichier, int32_t TailleLigne,
                              TypeFichierEnregistrements& Fichier, bool Reessayer, std::string* Raison) {
  OuvrirFichierEnregistrements(Nom, ModeFichier, TailleLigne, Fichier);
  int Code = ErreurFichierEnregistrements ? errno : 0;
  if (ErreurFichierEnregistrements && Reessayer) {
    // Read only when the first try failed: a load of 42 tables reads no setting when all goes well.
    const uint32_t Essais = DelaiOuvertureFichiers() / PauseReessaiMs;
    for (uint32_t i = 0; i < Essais && ErreurFichierEnregistrements; ++i) {
      (GPause ? GPause : Dormir)(PauseReessaiMs);
      OuvrirFichierEnregistrements(Nom, ModeFichier, TailleLigne, Fichier);
      Code = ErreurFichierEnregistrements ? errno : 0;
    }
  }
  if (ErreurFichierEnregistrements && Raison)
    *Raison = TailleLigne <= 0 ? std::string("taille de ligne nulle") : plateforme::TexteErreurSysteme(Code);
  return !ErreurFichierEnregistrements;
}

std::string ChangerExtension(std::string_view Nom, std::string_view Extension) {
  std::string Resultat(Nom.substr(0, DebutExtension(Nom)));
  Resultat += Extension;
  return Resultat;
}

std::string NomFichierAncien(std::string_view Nom) {
  const size_t Point = DebutExtension(Nom);
  std::string Resultat(Nom.substr(0, Point));
  Resultat += "_ancien";
  Resultat += Nom.substr(Point);
  return TFile::CheminComplet(Resultat);
}

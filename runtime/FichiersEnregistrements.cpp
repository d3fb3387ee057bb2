/*
 * Reads, writes and seeks whole records through a stream owned by the record file. Opening leaves
 * that stream null on failure, and the later operations check it through one helper, which throws
 * when the file is closed. The two thread flags carry the outcome of opening and reading.
 */
#include "runtime/FichiersEnregistrements.h"

#include <stdexcept>
#include <vector>

thread_local bool ErreurFichierEnregistrements = false;
thread_local bool FinFichierEnregistrements = false;

namespace {

// A longer buffer is accepted, since only the first TailleEnregistrement bytes are transferred.
void ExigerTaille(const TypeFichierEnregistrements& Fichier, size_t Taille) {
  if (Taille < static_cast<size_t>(Fichier.TailleEnregistrement))
    throw std::invalid_argument("tampon plus court que les enregistrements du fichier");
}

plateforme::TFluxFichier& Flux(TypeFichierEnregistrements& Fichier) {
  if (!Fichier.Flux) throw plateforme::EErreurFlux("Erreur de flux : le fichier d'enregistrements est ferm\xE9");
  return *Fichier.Flux;
}

}  // namespace

void OuvrirFichierEnregistrements(const std::string& Nom, int32_t Mode, int32_t Taille,
                                  TypeFichierEnregistrements& Fichier) {
  // The former file is released before the new one is opened, so reopening the same name does not
  // meet its own lock.
  Fichier.Flux.reset();
  Fichier.TailleEnregistrement = Taille;
  Fichier.ModeOuverture = Mode;
  auto Flux = std::make_unique<plateforme::TFluxFichier>();
  // The size is tested first: with a size of 0 or less, the file is not touched.
  ErreurFichierEnregistrements = Taille <= 0 || !Flux->Ouvrir(Nom, Mode);
  if (!ErreurFichierEnregistrements) Fichier.Flux = std::move(Flux);
}

void CreerFichierEnregistrements(const std::string& Nom, int32_t Mode, int32_t Taille,
                                 TypeFichierEnregistrements& Fichier) {
  Fichier.Flux.reset();
  plateforme::TFluxFichier Creation;
  // The creation mode serves only to make or empty the file, through a separate local stream.
  if (Taille <= 0 || !Creation.Ouvrir(Nom, plateforme::ModeCreation)) {
    Fichier.TailleEnregistrement = Taille;
    Fichier.ModeOuverture = Mode;
    ErreurFichierEnregistrements = true;
    return;
  }
  // Closed before the reopening, which could otherwise conflict with this handle; the second open
  // also sets the error flag.
  Creation.Fermer();
  OuvrirFichierEnregistrements(Nom, Mode, Taille, Fichier);
}

void FermerFichierEnregistrements(TypeFichierEnregistrements& Fichier) {
  Fichier.Flux.reset();
  ErreurFichierEnregistrements = false;
}

void EcrireEnregistrementFichier(TypeFichierEnregistrements& Fichier,
                                 std::span<const uint8_t> Enregistrement) {
  ExigerTaille(Fichier, Enregistrement.size());
  Flux(Fichier).Ecrire(Enregistrement.data(), static_cast<size_t>(Fichier.TailleEnregistrement));
}

void LireEnregistrementFichier(TypeFichierEnregistrements& Fichier, std::span<uint8_t> Enregistrement) {
  ExigerTaille(Fichier, Enregistrement.size());
  const size_t Taille = static_cast<size_t>(Fichier.TailleEnregistrement);
  // Read aside, so that a truncated last record leaves the caller's record as it was.
  thread_local std::vector<uint8_t> Tampon;
  Tampon.resize(Taille);
  const size_t Lus = Flux(Fichier).Lire(Tampon.data(), Taille);
  // With 100-byte records in a 250-byte file, the third read gets 50 bytes and sets the flag.
  FinFichierEnregistrements = Lus < Taille;
  if (!FinFichierEnregistrements) std::copy(Tampon.begin(), Tampon.end(), Enregistrement.begin());
}

void PositionnerFichierEnregistrements(TypeFichierEnregistrements& Fichier, int32_t Origine, int32_t N) {
  // Widened before multiplying: record 30,000,000 of 100 bytes lies at 3,000,000,000, beyond 32
  // bits.
  Flux(Fichier).Positionner(static_cast<int64_t>(N) * Fichier.TailleEnregistrement, Origine);
}

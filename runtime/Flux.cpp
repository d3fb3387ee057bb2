/*
 * Implements the streams over memory and over platform files. The shared helpers use only the
 * virtual read, write, move and size operations, so copying works between the two kinds. Both
 * kinds turn a move into a base plus an offset and check it before changing the position.
 */
#include "runtime/Flux.h"

#include <algorithm>
#include <cstring>

// --- TFlux ---------------------------------------------------------------------------------------

int64_t TFlux::Restant() {
  // The position may lie past the end: size 10 and position 15 give -5, answered as 0.
  const int64_t Reste = Taille() - Position();
  return Reste > 0 ? Reste : 0;
}

int64_t TFlux::CopierDe(TFlux& Source, int64_t Nombre) {
  if (Nombre == 0) {
    Source.SetPosition(0);
    Nombre = Source.Taille();
  }
  constexpr size_t TaillePiece = 64 * 1024;
  // A negative count gives an empty buffer and no loop turn. Copying 150,000 bytes takes pieces of
  // 65,536, 65,536 and 18,928.
  std::vector<uint8_t> Piece(
      static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(Nombre, 0), TaillePiece)));
  int64_t Copies = 0;
  while (Copies < Nombre) {
    const size_t Demande = static_cast<size_t>(std::min<int64_t>(Nombre - Copies, TaillePiece));
    const size_t Lus = Source.Lire(Piece.data(), Demande);
    const size_t Ecrits = Lus ? Ecrire(Piece.data(), Lus) : 0;
    Copies += static_cast<int64_t>(Ecrits);
    // A short read means the source has ended. After a short write, the source has already moved
    // past the bytes that were not written.
    if (Lus < Demande || Ecrits < Lus) break;
  }
  return Copies;
}

// --- TFluxMemoire --------------------------------------------------------------------------------

TFluxMemoire::TFluxMemoire(const void* Octets, size_t Taille)
    : FOctets(static_cast<const uint8_t*>(Octets), static_cast<const uint8_t*>(Octets) + Taille) {}

size_t TFluxMemoire::Lire(void* Tampon, size_t Taille) {
  const int64_t Reste = Restant();
  const size_t Nombre = static_cast<size_t>(std::min<int64_t>(Reste, static_cast<int64_t>(Taille)));
  if (Nombre > 0) std::memcpy(Tampon, FOctets.data() + FPosition, Nombre);
  FPosition += static_cast<int64_t>(Nombre);
  return Nombre;
}

size_t TFluxMemoire::Ecrire(const void* Tampon, size_t Taille) {
  // An empty write past the end must not extend the stream.
  if (Taille == 0) return 0;
  const size_t Fin = static_cast<size_t>(FPosition) + Taille;
  // The resize zeroes any gap: with size 4 and position 10, writing 2 bytes gives size 12, bytes 4
  // to 9 being zero.
  if (Fin > FOctets.size()) FOctets.resize(Fin);
  std::memcpy(FOctets.data() + FPosition, Tampon, Taille);
  FPosition = static_cast<int64_t>(Fin);
  return Taille;
}

int64_t TFluxMemoire::Positionner(int64_t Decalage, TypeOrigineFlux Origine) {
  // Base is never negative, so negating it below cannot overflow. From position 10, an offset of
  // -11 is refused.
  const int64_t Base = Origine == OF_Debut ? 0 : Origine == OF_Courante ? FPosition : Taille();
  // Decalage comes from callers reading streams: keep the sum from overflowing.
  if (Decalage < -Base) return -1;
  if (Decalage > INT64_MAX - Base) return -1;
  FPosition = Base + Decalage;
  return FPosition;
}

void TFluxMemoire::SetTaille(int64_t Taille) {
  FOctets.resize(static_cast<size_t>(std::max<int64_t>(Taille, 0)));
}

void TFluxMemoire::Vider() {
  // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
  std::vector<uint8_t>().swap(FOctets);
  FPosition = 0;
}

void TFluxMemoire::RetirerDebut(size_t Nombre) {
  Nombre = std::min(Nombre, FOctets.size());
  FOctets.erase(FOctets.begin(), FOctets.begin() + static_cast<ptrdiff_t>(Nombre));
  // Keeps the position on the same byte: 8 becomes 3 after removing 5, while a position inside the
  // removed part becomes 0.
  FPosition = std::max<int64_t>(FPosition - static_cast<int64_t>(Nombre), 0);
}

// --- File streams -----------------------------------------------------------------------------

TFluxDisque::TFluxDisque(const std::string& Chemin, int32_t Mode) : TFluxSurFichier(FFichierPropre) {
  if (!FFichierPropre.Ouvrir(Chemin, Mode))
    throw EErreurFluxFichier((Mode == plateforme::ModeCreation ? "Impossible de cr\xE9"
                                                                 "er le fichier "
                                                               : "Impossible d'ouvrir le fichier ") +
                             Chemin + " : " + FFichierPropre.Raison());
}

size_t TFluxSurFichier::Lire(void* Tampon, size_t Taille) {
  return FFichier.Lire(Tampon, Taille);
}

size_t TFluxSurFichier::Ecrire(const void* Tampon, size_t Taille) {
  // Throws unless everything was written, so answering Taille below is exact.
  FFichier.Ecrire(Tampon, Taille);
  return Taille;
}

int64_t TFluxSurFichier::Positionner(int64_t Decalage, TypeOrigineFlux Origine) {
  const int64_t Base = Origine == OF_Debut ? 0 : Origine == OF_Courante ? FFichier.Position() : Taille();
  if (Decalage < -Base || Decalage > INT64_MAX - Base) return -1;
  // Base already includes the origin, hence the move from the start.
  return FFichier.Positionner(Base + Decalage, plateforme::OrigineDebut);
}

// Arbitrary bytes arriving on one connection, as a hostile peer sends them, cut into reads at
// points the input chooses, then cut into frames and checked against every code of the protocol.
//
// The first byte gives the number of cuts (low 3 bits) and the largest accepted body (bit 3: the
// bound before authentication, else 10 MiB); then two bytes per cut give its position in the rest.
// The rest is the stream. It is read twice: by a connection receiving clear frames, and by one
// keyed under a fixed key text. The component knows every code of the protocol with its payload
// bounds. Any crash, leak, undefined behaviour or large allocation is a finding, and so is a broken
// rule of the frame layer:
// - a frame not complete yet consumes nothing, a fault empties the buffer, nothing else fails;
// - a frame taken out consumes bytes, so no input makes the reader turn for ever;
// - a handler gets only a code of the protocol, with a payload within that code's bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "network/BlackListageClientServeur.h"
#include "network/CommunicationIp.h"
#include "network/CommunicationTcpServeur.h"
#include "network/TraceProtocole.h"
#include "network/UnitesNetwork.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/Octets.h"
#include "runtime/UnitesRuntime.h"

namespace {

// The key text of the keyed connection: the seeds' enciphered frames are made under it.
constexpr char ClefFuzz[] = "clef-de-session-fuzz";

class TComposantFuzz : public TCommunicationIp {
 public:
  TComposantFuzz() {
    for (const TypeCodeMessage& Ligne : CodesMessages)
      EnregistrerMessage(
          Ligne.Code, Ligne.Nom,
          [&Ligne](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t Code,
                   const uint8_t* Donnees, size_t Taille) {
            if (Code != Ligne.Code || Taille < Ligne.TailleMin || Taille > Ligne.TailleMax) __builtin_trap();
            // Every byte handed over is read, so that one beyond the payload is seen.
            uint8_t Somme = 0;
            for (size_t i = 0; i < Taille; ++i) Somme = static_cast<uint8_t>(Somme + Donnees[i]);
            // A handler answering False leaves the frames behind for the next read.
            return Somme != 0xFF;
          },
          Ligne.TailleMax, Ligne.TailleMin);
  }
};

void Lire(TComposantFuzz& Composant, const std::vector<size_t>& Coupes, const uint8_t* Flux, size_t Taille,
          const TypeInfosConnexion& Infos, uint32_t Borne) {
  const auto Socket = AdresseSocketIPv4(0x0A000001, 49300);
  TBufferDynamique Tampon;
  size_t Debut = 0;
  for (size_t k = 0; k <= Coupes.size(); ++k) {
    const size_t Fin = k < Coupes.size() ? Coupes[k] : Taille;
    Tampon.Ajouter(Flux + Debut, Fin - Debut);
    Debut = Fin;
    TypeMessageRecu Message;
    for (;;) {
      const size_t Avant = Tampon.Taille();
      if (!Composant.ExtraireMessage(Tampon, Socket, Infos, Message, Borne)) {
        if (Tampon.Taille() != Avant && !Tampon.EstVide()) __builtin_trap();
        break;
      }
      if (Tampon.Taille() >= Avant) __builtin_trap();
      if (!Composant.Dispatcher(Socket, Message.AdresseEmetteur, Message.Code, Message.Donnees.data(),
                                Message.Donnees.size()))
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesNetwork()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille < 1) return 0;
  const uint8_t Choix = Donnees[0];
  const size_t NombreCoupes = Choix & 7;
  const uint32_t Borne = (Choix & 8) ? TypeLimitesConnexions{}.TailleTrameAvantAuthentification : TailleMaxMessage;
  if (Taille < 1 + 2 * NombreCoupes) return 0;
  const uint8_t* Flux = Donnees + 1 + 2 * NombreCoupes;
  const size_t TailleFlux = Taille - 1 - 2 * NombreCoupes;
  std::vector<size_t> Coupes;
  for (size_t k = 0; k < NombreCoupes; ++k) Coupes.push_back(LireLE<uint16_t>(Donnees + 1 + 2 * k) % (TailleFlux + 1));
  std::sort(Coupes.begin(), Coupes.end());

  TClassBlackListageClientServeur Liste;
  Liste.DefinirCategorie(CategorieEchangeDonnees, 0, 1, 500, 0);
  TComposantFuzz Composant;
  Composant.DefinirBlackListage(&Liste);
  Lire(Composant, Coupes, Flux, TailleFlux, TypeInfosConnexion{}, Borne);
  Lire(Composant, Coupes, Flux, TailleFlux, TypeInfosConnexion{ModeConnexionChiffre, ClefFuzz}, Borne);
  ViderTraceProtocole();
  return 0;
}

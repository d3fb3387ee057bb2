// Arbitrary bytes arriving on a connection of the TCP server end, as a hostile peer would send them:
// cut into frames under the connection's bound, each sender checked against the socket, then the
// server's own handlers (host record, secondary connections, client text, long operation, stream
// saving, version, disconnection) and those of the TCP base.
//
// The first byte chooses the connection's state (bit 0: logged in; bit 1: keyed both ways under
// "K") and how the rest arrives (bits 2-3: in one, two or three reads). A second connection is
// always there, logged in, so that messages naming it are tried. Any crash, leak, undefined
// behaviour or large allocation is a finding.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "network/BlackListageClientServeur.h"
#include "network/CommunicationTcpServeur.h"
#include "network/TraceProtocole.h"
#include "network/UnitesNetwork.h"
#include "objectdb/UnitesObjectDB.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/UnitesRuntime.h"

namespace {

class TServeurFuzz : public TCommunicationTcpServeur {
 public:
  using TCommunicationTcpServeur::TCommunicationTcpServeur;
  using TCommunicationTcpServeur::SurConnexion;
  using TCommunicationTcpServeur::TraiterTamponConnexion;
};

struct TEnvironnement {
  plateforme::TBoucleFactice Boucle;
  TClassBlackListageClientServeur Liste;
  TServeurFuzz Serveur{Boucle};
  int32_t Derniere = 0;

  TEnvironnement() {
    plateforme::DefinirBoucle(&Boucle);
    EnregistrerDialogues(nullptr);
    Liste.DefinirCategorie("Connexion", 0, 0, 25, 0);
    Liste.DefinirCategorie(CategorieEchangeDonnees, 0, 1, 500, 0);
    Liste.SeuilIp = 2000000000;
    Serveur.DefinirBlackListage(&Liste);
    Serveur.PortLocal = "0";
    Serveur.AdresseLiaison = "127.0.0.1";
    Serveur.SurConnexionDeconnexion = [this](TCommunicationTcpServeur&, int32_t Ident, int32_t) { Derniere = Ident; };
    Serveur.SurTraitementRequeteAutorise = [](TCommunicationTcpServeur&, int32_t, uint32_t) { return true; };
    Serveur.Ouvrir();
  }

  // A connection over a socketpair, its far end returned (to be closed by the caller); 0 when none.
  int32_t Connecter(uint32_t Ip, int& Autre) {
    int Paire[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Paire) != 0) return 0;
    TConnexionTcp Nouvelle;
    Nouvelle.Socket = plateforme::TSocket(Paire[0]);
    Nouvelle.AdresseSocket = AdresseSocketIPv4(Ip, 49300);
    Autre = Paire[1];
    Derniere = 0;
    Serveur.SurConnexion(Nouvelle);
    return Derniere;
  }
  TypeClient* Client(int32_t Ident) { return Serveur.TrouverClient(Ident) ? Serveur.EnregistrementCourant() : nullptr; }
};

TEnvironnement* GEnvironnement = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesNetwork()});
  GEnvironnement = new TEnvironnement;  // lives to the end: the fuzzer leaves through exit()
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille < 1) return 0;
  const uint8_t Choix = Donnees[0];
  ++Donnees;
  --Taille;
  TEnvironnement& E = *GEnvironnement;

  int AutreVoisin = -1, AutreFuzz = -1;
  const int32_t Voisin = E.Connecter(0x0A000002, AutreVoisin);
  const int32_t Ident = E.Connecter(0x0A000001, AutreFuzz);
  if (TypeClient* C = E.Client(Voisin)) C->StatutConnexion = AutoriseModif;
  if (TypeClient* C = E.Client(Ident)) {
    if (Choix & 1) C->StatutConnexion = AutoriseConsult;
    if (Choix & 2) E.Serveur.EcrireInfosClient(Ident, {ModeConnexionChiffre, "K"}, {ModeConnexionChiffre, "K"});
  }

  const size_t Lectures = 1 + ((Choix >> 2) & 3) % 3;
  size_t Debut = 0;
  for (size_t i = 1; i <= Lectures; ++i) {
    const size_t Fin = Taille * i / Lectures;
    TypeClient* C = E.Client(Ident);
    if (!C || !C->Socket.Ouverte() || C->EnFermeture()) break;
    C->TamponEntree.Ajouter(Donnees + Debut, Fin - Debut);
    E.Serveur.TraiterTamponConnexion(*C, C->TamponEntree, C->InfosReception);
    Debut = Fin;
  }

  E.Serveur.DeconnecterIdent(Ident, 0, 0);
  E.Serveur.DeconnecterIdent(Voisin, 0, 0);
  if (AutreFuzz >= 0) close(AutreFuzz);
  if (AutreVoisin >= 0) close(AutreVoisin);
  // The records taken out are freed by the next turn's deferred call.
  E.Boucle.TraiterTour(false);
  ViderTraceProtocole();
  return 0;
}

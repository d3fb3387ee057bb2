/*
 * Runs one end of a message link that holds a single peer: it either dials a distant address or
 * listens and keeps the first caller, and both paths end in the same connection object. The loop's
 * watches complete the link, and the handlers set up at construction then receive the peer's
 * messages. A synchronous request sends its message and pumps the loop until a handler, a
 * deactivation or the delay ends the wait, so callbacks can run in the middle of a call. All such
 * exchanges share one answer flag and one verdict. The connection number is zero after activation
 * until the server gives it, and the version check follows from that. In the login challenge,
 * identification must come before the scattering of bytes, which uses the positions it drew.
 */
#include "network/CommunicationTcpClient.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "network/CryptageClientServeur.h"
#include "network/EnvoiHost.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Cryptographie.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Flux.h"
#include "runtime/Octets.h"
#include "runtime/Registre.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Serialisation.h"
#include "users/SerialisationUtilisateurs.h"

using plateforme::TypeErreurSocket;
using plateforme::TypeTransfertSocket;

namespace {

// Drops the space character wherever it stands, not just at the ends, so "80 80" becomes "8080".
// Tabs and other blanks stay.
std::string SansEspaces(std::string_view Texte) {
  std::string Resultat;
  for (char c : Texte)
    if (c != ' ') Resultat += c;
  return Resultat;
}

// Empty text is not a number, and neither is one with a sign. The comparison with '0' and '9'
// keeps the test free of the locale.
bool EstNumerique(std::string_view Texte) {
  return !Texte.empty() && std::all_of(Texte.begin(), Texte.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A uniform draw among 0..n-1 (n at most 256) from the cryptographic generator: bytes above the
// last whole multiple of n are drawn again, so no value is favoured.
uint8_t TirageUniforme(unsigned n) {
  // With n = 14, 256 % 14 is 4 and the limit is 252, so 252 to 255 are drawn again. With n = 32
  // the limit is 256 and no byte is refused. n must not be zero.
  const unsigned Limite = 256 - 256 % n;
  for (;;) {
    uint8_t Octet = 0;
    plateforme::OctetsAleatoires(&Octet, 1);
    if (Octet < Limite) return static_cast<uint8_t>(Octet % n);
  }
}

// The separator follows each piece, the last one included, so that "ab" then "c" does not give the
// same text as "a" then "bc". The prefix is joined to the first piece without one.
std::string CleTexte(const char* Debut, std::initializer_list<std::string_view> Pieces) {
  std::string Texte = Debut;
  for (std::string_view Piece : Pieces) {
    Texte += Piece;
    Texte += SeparateurCleTexte;
  }
  return Texte;
}

}  // namespace

// The lower bound is 1 because AttendreReponse reads a delay of zero as a request for the default.
uint32_t LireDelaiReponseParDefaut() {
  return TRegistre(CheminReglagesReseau)
      .LireEntierBorne(NomReglageDelaiReponse, DelaiReponseParDefautMs, 1, DelaiReponseMaximalMs);
}

// The answer delay is read from the settings once, at construction, not at each wait. A message
// code handled by this class needs its line here to reach its method.
TCommunicationTcpClient::TCommunicationTcpClient(plateforme::IBoucle& Boucle)
    : TCommunicationTcp(Boucle),
      DelaiReponseParDefaut(LireDelaiReponseParDefaut()) {
  EnregistrerTraitement(CM_ENVOYER_IDENT_CONNEXION, &TCommunicationTcpClient::TraiterEnvoyerIdentConnexion);
  EnregistrerTraitement(CM_DEBUT_REQUETE, &TCommunicationTcpClient::TraiterDebutRequete);
  EnregistrerTraitement(CM_FIN_REQUETE, &TCommunicationTcpClient::TraiterFinRequete);
  EnregistrerTraitement(CM_REPONDRE_ORDRE_UTIL, &TCommunicationTcpClient::TraiterRepondreOrdreUtil);
  EnregistrerTraitement(CM_TRAITEMENT_LONG_MODIFIE, &TCommunicationTcpClient::TraiterTraitementLongModifie);
  EnregistrerTraitement(CM_REPONSE_HTTP_VIDE, &TCommunicationTcpClient::TraiterReponseHttpVide);
  // Two answers of a wait are taken at any size: a wrong size must fail the wait at once, not leave
  // it to its delay. The handlers check the size and score the fault as the registry would.
  const auto Large = [this](uint32_t Code, bool (TCommunicationTcpClient::*Methode)(
                                               const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                               const uint8_t*, size_t)) {
    // The table entry is used without a test, so a code given to Large must be one that the
    // message table knows.
    EnregistrerMessage(
        Code, TrouverCodeMessage(Code)->Nom,
        [this, Methode](const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& Adresse, uint32_t,
                        const uint8_t* Donnees, size_t Taille) {
          return (this->*Methode)(AdresseSocket, Adresse, Donnees, Taille);
        },
        TailleMaxMessage, 0);
  };
  Large(CM_ENVOYER_INFOS_VERSION, &TCommunicationTcpClient::TraiterEnvoyerInfosVersion);
  Large(CM_REPONDRE_TRAITEMENT_LONG, &TCommunicationTcpClient::TraiterRepondreTraitementLong);
}

TCommunicationTcpClient::~TCommunicationTcpClient() {
  // Deferred work refers to this object and is dropped before anything else is taken down.
  OublierDifferes();
  // The owner may be half gone: a destruction closes without telling anyone.
  SurDeconnexionClient = nullptr;
  // Closing here still ends a pending wait and releases the sockets and watches. The qualified
  // name fixes the version that runs: no override of a derived class can take part any more.
  if (Actif()) TCommunicationTcpClient::Desactiver(0);
}

// The port is read back from the socket rather than from PortLocal, so it is the number really
// bound, even where the system chose it. Zero means that nothing listens or that the address could
// not be read.
uint16_t TCommunicationTcpClient::PortEcoute() const {
  if (!FEcoute.Ouverte()) return 0;
  const auto Adresse = plateforme::AdresseLocale(FEcoute.Socket());
  return Adresse ? Adresse->Port : 0;
}

// --- Activation ------------------------------------------------------------------------------------

bool TCommunicationTcpClient::Activer() {
  // A number kept from an earlier session could equal the new one, and
  // TraiterEnvoyerIdentConnexion would then drop the announcement as a repeat.
  FIdentConnexion = 0;
  // Another server may answer this time: its version is asked again.
  FVersionServeur = {};
  FConnectee = false;
  return ModeConnexion == ModeConnexionEcouter ? ActiverEcoute() : ActiverConnexion();
}

// An opening failure is reported with no connection, since none exists yet. The watch comes after
// the opening because it needs the descriptor of the open socket.
bool TCommunicationTcpClient::ActiverEcoute() {
  const TypeErreurSocket Erreur = FEcoute.Ouvrir(SansEspaces(PortLocal), AdresseLiaison);
  if (Erreur != TypeErreurSocket::Aucune) {
    SignalerErreurSocket(nullptr, TypeErreurEvenement::EE_Generale, static_cast<int32_t>(Erreur));
    return false;
  }
  FVeilleEcoute = Boucle().Veiller(FEcoute.Socket().Descripteur(), plateforme::TypeSensVeille::Lecture,
                                   [this] { SurAcceptation(); });
  return true;
}

// Success means that the dialling has begun, not that the peer has answered: the outcome comes
// through SurConnexionTerminee. The port is settled first, so an unknown service name fails
// without any host lookup, and an address written as digits needs no lookup either.
bool TCommunicationTcpClient::ActiverConnexion() {
  const std::string Port = SansEspaces(PortDistant);
  const std::string Hote = SansEspaces(AdresseDistante);
  plateforme::TypeAdresseSocket Distante;
  TypeErreurSocket Erreur = TypeErreurSocket::Aucune;
  // A service name is looked up for "tcp", as a number is read.
  const std::optional<uint16_t> NumeroPort = plateforme::PortDeTexte(Port, "tcp");
  if (!NumeroPort) {
    Erreur = TypeErreurSocket::ResolutionImpossible;
  } else if (const auto Adresse = plateforme::LireAdresseIp(Hote)) {
    Distante = {*Adresse, *NumeroPort};
  } else {
    // Only the configured address is ever resolved here, never a text from a peer.
    Distante.Port = *NumeroPort;
    Erreur = plateforme::ResoudreNomHote(Hote, Distante.Adresse);
  }
  if (Erreur == TypeErreurSocket::Aucune) {
    Erreur = plateforme::ConnecterTcp(Distante, nullptr, FConnexion.Socket);
    // A connection in progress is the normal case for a socket that does not block. Its real
    // result is read when the socket becomes writable.
    if (Erreur == TypeErreurSocket::EnCours) Erreur = TypeErreurSocket::Aucune;
  }
  if (Erreur != TypeErreurSocket::Aucune) {
    // The socket may have been opened before the failure. Left open, it would make
    // ConnexionParIdent and Destinataires offer a connection that leads nowhere.
    FConnexion.Socket.Fermer();
    SignalerErreurSocket(nullptr, Erreur == TypeErreurSocket::ResolutionImpossible ? TypeErreurEvenement::EE_Recherche
                                                                                    : TypeErreurEvenement::EE_Connexion,
                         static_cast<int32_t>(Erreur));
    return false;
  }
  FConnexion.AdresseSocket = AdresseSocketIPv4(Distante.Adresse, Distante.Port);
  // The test looks at the text after its spaces are gone: "8080" or "80 80" asks for keep-alive, a
  // service name such as "http" does not.
  if (EstNumerique(Port)) plateforme::DefinirKeepAlive(FConnexion.Socket, true);
  // Connected at once or not, the write watch tells it at the next turn, once the end is active.
  FVeilleConnexion = Boucle().Veiller(FConnexion.Socket.Descripteur(), plateforme::TypeSensVeille::Ecriture,
                                      [this] { SurConnexionTerminee(); });
  return true;
}

void TCommunicationTcpClient::SurConnexionTerminee() {
  // One notice is enough. A connected socket stays writable nearly all the time, so a watch left
  // in place would call this method again and again.
  FVeilleConnexion.reset();
  const TypeErreurSocket Erreur = plateforme::ResultatConnexion(FConnexion.Socket);
  if (Erreur != TypeErreurSocket::Aucune) {
    EchecConnexion(Erreur);
    return;
  }
  // Raised before the connection is plugged in and announced: until then EnvoyerBrut answers that
  // it would block, and nothing the owner sends from its callback could leave.
  FConnectee = true;
  Brancher(FConnexion);
  SurConnexion(FConnexion);
}

// The error is reported before the closing, while the connection still exists to be named. The
// state is tested afterwards because the end may have been deactivated in the meantime.
void TCommunicationTcpClient::EchecConnexion(TypeErreurSocket Erreur) {
  SignalerErreurSocket(&FConnexion, TypeErreurEvenement::EE_Connexion, static_cast<int32_t>(Erreur));
  // Nothing can come of this socket: the end is told inactive, so that its session may try again.
  if (Actif()) Fermer(true, 0);
}

// One notice can stand for several waiting callers, so the loop accepts until the queue is empty,
// which shows as Bloquant. Another error is reported and ends this round, but the listening watch
// stays.
void TCommunicationTcpClient::SurAcceptation() {
  for (;;) {
    plateforme::TSocket Socket;
    plateforme::TypeAdresseSocket Pair;
    const TypeErreurSocket Erreur = FEcoute.Accepter(Socket, Pair);
    if (Erreur == TypeErreurSocket::Bloquant) return;
    if (Erreur == TypeErreurSocket::TropDeDescripteurs) continue;
    if (Erreur != TypeErreurSocket::Aucune) {
      SignalerErreurSocket(nullptr, TypeErreurEvenement::EE_Acceptation, static_cast<int32_t>(Erreur));
      return;
    }
    // Only the first peer is taken; the later ones are closed at once.
    if (FConnectee || FConnexion.Socket.Ouverte()) continue;
    FConnexion.Socket = std::move(Socket);
    FConnexion.AdresseSocket = AdresseSocketIPv4(Pair.Adresse, Pair.Port);
    // From here on a further caller in the same loop is turned away, even if the callbacks below
    // have closed the socket without deactivating this end.
    FConnectee = true;
    Brancher(FConnexion);
    SurConnexion(FConnexion);
    // The owner's connection callback may have deactivated this end, which closes the listening
    // socket. Another turn would accept on a closed one.
    if (!Actif()) return;
  }
}

// The connected state is copied first because it is cleared on the way and still decides the last
// step. The base call precedes the notice so that SurDeconnexion finds the end inactive and tells
// the owner instead of closing again.
void TCommunicationTcpClient::Desactiver(uint8_t Raison) {
  const bool EtaitConnectee = FConnectee;
  TCommunicationTcp::Desactiver(Raison);
  FVeilleConnexion.reset();
  // Each watch goes before the socket it looks at: once closed, a descriptor number can be given
  // by the system to another socket.
  FVeilleEcoute.reset();
  FEcoute.Fermer();
  Debrancher(FConnexion);
  FConnectee = false;
  FConnexion.TamponEntree.Vider();
  FConnexion.TamponSortie.Vider();
  FConnexion.StreamEnvoi = {};
  FConnexion.StreamReception = {};
  FConnexion.InfosEmission = {};
  FConnexion.InfosReception = {};
  // No answer can arrive any more. Without this, a caller in AttendreReponse would pump the loop
  // until its delay ran out.
  if (!FReponseRecue) TerminerAttente(false);
  // The owner is told last, when buffers and streams are already empty, and not at all if the link
  // was never made, as after a failed dialling.
  if (EtaitConnectee) SurDeconnexion(FConnexion);
}

// The number handed over is normally still zero, because the server's announcement comes later as
// a message. The timer starts only if the callback has left this end active.
void TCommunicationTcpClient::SurConnexion(TConnexionTcp&) {
  EffacerCodeErreur();
  if (SurConnexionClient) SurConnexionClient(*this, FIdentConnexion, 0);
  if (Actif()) RelancerMinuterie();
}

// Reached by two paths. If the peer leaves while this end is active, Fermer deactivates it, and
// that comes back here inactive to tell the owner. The second state test then stops the first call
// from telling it again.
void TCommunicationTcpClient::SurDeconnexion(TConnexionTcp&) {
  if (Actif()) {
    // Deactivation tells the disconnection itself.
    Fermer(true, 0);
    if (!Actif()) return;
  }
  if (SurDeconnexionClient) SurDeconnexionClient(*this, FIdentConnexion, 0);
}

void TCommunicationTcpClient::SurMinuterie() { EnvoyerKeepAlive(); }

// With a single peer, disconnecting the client means closing this whole end. When it is already
// inactive, the connection is just unplugged.
void TCommunicationTcpClient::DeconnecterClient(TConnexionTcp& Connexion, uint8_t Raison) {
  if (Actif())
    Fermer(true, Raison);
  else
    Debrancher(Connexion);
}

// --- Addresses and settings ------------------------------------------------------------------------

TypeAdresseConnexion TCommunicationTcpClient::AdresseParDefaut() const { return {FIdentConnexion, 2}; }
TypeAdresseConnexion TCommunicationTcpClient::AdresseTous() const { return {FIdentConnexion, 2}; }

// Zero stands for this connection's own number. Another number is kept as given, so that an order
// can concern another client of the server.
TypeAdresseConnexion TCommunicationTcpClient::AdresseClient(int32_t IdentConnexion) const {
  return {IdentConnexion != 0 ? IdentConnexion : FIdentConnexion, 2};
}

// The number is ignored, here and in EcrireInfosClient, as there is one connection to speak of.
// Its records can be read even while it is closed.
bool TCommunicationTcpClient::LireInfosClient(int32_t, TypeInfosConnexion& Emission, TypeInfosConnexion& Reception) {
  Emission = FConnexion.InfosEmission;
  Reception = FConnexion.InfosReception;
  return true;
}

bool TCommunicationTcpClient::EcrireInfosClient(int32_t, const TypeInfosConnexion& Emission,
                                                const TypeInfosConnexion& Reception) {
  FConnexion.InfosEmission = Emission;
  FConnexion.InfosReception = Reception;
  return true;
}

// A frame with an addressing mode other than 2 is dropped without an error, since Destinataires
// would find no connection for it.
void TCommunicationTcpClient::EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) {
  if (Adresse.ModeAdressage != 2) return;
  TCommunicationTcp::EnvoyerTrame(Adresse, Trame);
}

// The open socket is what counts, not the number or the finished connection: a connection still
// being dialled is returned too.
TConnexionTcp* TCommunicationTcpClient::ConnexionParIdent(int32_t) {
  return FConnexion.Socket.Ouverte() ? &FConnexion : nullptr;
}

void TCommunicationTcpClient::Destinataires(const TypeAdresseConnexion& Adresse,
                                            std::vector<TConnexionTcp*>& Connexions) {
  if (Adresse.ModeAdressage == 2 && FConnexion.Socket.Ouverte()) Connexions.push_back(&FConnexion);
}

// Here the number matters, unlike in Destinataires. With number 7, a closing addressed to 7 or 0
// takes this connection, while one addressed to 9 concerns another client and must leave the link
// open.
void TCommunicationTcpClient::ConnexionsFermees(const TypeAdresseConnexion& Adresse,
                                                std::vector<TConnexionTcp*>& Connexions) {
  if (Adresse.IdentConnexion == 0 || Adresse.IdentConnexion == FIdentConnexion) Destinataires(Adresse, Connexions);
}

TypeTransfertSocket TCommunicationTcpClient::EnvoyerBrut(TConnexionTcp& Connexion, const uint8_t* Donnees,
                                                         size_t Taille) {
  // During dialling the socket is open but cannot carry data. The answer is that of a full socket,
  // zero bytes taken, so the caller sees a delay and not a failure.
  if (!FConnectee) return {TypeErreurSocket::Bloquant, 0};
  return TCommunicationTcp::EnvoyerBrut(Connexion, Donnees, Taille);
}

// --- Host records, streams, requests ---------------------------------------------------------------

bool TCommunicationTcpClient::TraiterEnvoyerHost(const TypeOctetsAdresseSocket&,
                                                 const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                                 size_t Taille) {
  const auto Hote = LireEnvoiHostServeur(Donnees, Taille);
  if (!Hote) return true;  // a client's record, or a record of no known size
  if (!SurReceptionHostServeur) return true;
  // Handed on in the 361-byte form, every text clamped to its field.
  uint8_t Record[TailleEnvoiHostServeur];
  EcrireEnvoiHostServeur(*Hote, Record);
  return SurReceptionHostServeur(*this, AdresseEmetteur, {Record, sizeof Record});
}

bool TCommunicationTcpClient::TraiterDemanderHost(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                                  const uint8_t*, size_t) {
  RepondreHostClient();
  return true;
}

bool TCommunicationTcpClient::RepondreHostClient() {
  TypeEnvoiHostClient Hote;
  Hote.GenreProcess = GenreProcess;
  // The name is cut to the width of its field before it is encoded.
  Hote.Nom = NomOrdinateurLocal().substr(0, TailleNomEnvoiHostClient);
  std::vector<uint8_t> Record(TailleEnvoiHostClient);
  EcrireEnvoiHostClient(Hote, Record.data());
  if (RemplirHostClient) {
    RemplirHostClient(*this, Record);
    // The callback receives the vector itself and may change its length. The record has a fixed
    // size on the wire: a longer one is cut and a shorter one is filled with zeros.
    Record.resize(TailleEnvoiHostClient);
  }
  return EnvoyerMessageReseau(AdresseParDefaut(), CM_ENVOYER_HOST, 0, Record.data(), Record.size());
}

bool TCommunicationTcpClient::DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre) {
  // The base stream opens a local request. The other kinds are refused while FinRequete runs its
  // callback, so that the end of a request does not start new transfers.
  if (Genre == StreamBase)
    DebutRequete();
  else if (FFinRequeteEnCours)
    return false;
  return TCommunicationTcp::DemanderStream(Adresse, Genre);
}

// The release of a sending stream also counts as the successful answer of a pending wait. With no
// wait running, the verdict is left alone.
void TCommunicationTcpClient::LibererStreamEnvoi(int32_t IdentConnexion) {
  TCommunicationTcp::LibererStreamEnvoi(IdentConnexion);
  if (!FReponseRecue) TerminerAttente(true);
}

void TCommunicationTcpClient::DebutRequete() {
  FRequeteEnCours = true;
  if (SurDebutRequeteLocale) SurDebutRequeteLocale(*this);
}

void TCommunicationTcpClient::FinRequete() {
  FFinRequeteEnCours = true;
  // A guard lowers both flags on the way out, even if the callback throws. Otherwise
  // DemanderStream would go on refusing its streams.
  struct TGarde {
    TCommunicationTcpClient& Client;
    ~TGarde() {
      Client.FFinRequeteEnCours = false;
      Client.FRequeteEnCours = false;
    }
  } Garde{*this};
  if (SurFinRequeteLocale) SurFinRequeteLocale(*this);
}

// --- Synchronous exchange --------------------------------------------------------------------------

void TCommunicationTcpClient::TerminerAttente(bool Ok) {
  FReponseOk = Ok;
  FReponseRecue = true;
}

// Pumps the loop, so handlers, timers and owner callbacks run before this returns, and the caller
// must not assume that its state is unchanged. If the answer is already there, it returns at once,
// even on an inactive end.
bool TCommunicationTcpClient::AttendreReponse(uint32_t DelaiMs) {
  if (FReponseRecue) return FReponseOk;
  if (!Actif()) {
    TerminerAttente(false);
    return false;
  }
  // Zero selects the setting, and the built-in constant if the setting is zero too. With a setting
  // of 20000, a delay of 0 waits up to 20 seconds and a delay of 500 stays at half a second.
  if (DelaiMs == 0) DelaiMs = DelaiReponseParDefaut != 0 ? DelaiReponseParDefaut : DelaiReponseParDefautMs;
  // False: the delay passed, the loop stops, or waits are nested too deep.
  if (!Boucle().PomperEtAttendre([this] { return FReponseRecue; }, DelaiMs)) TerminerAttente(false);
  return FReponseOk;
}

// The message has a fixed size of 202 bytes: the action, the length, then 200 bytes of text padded
// with zeros. "maintenance" gives a length of 11 and fills bytes 2 to 12. A longer text is cut at
// 200, which fits the length byte. The return value tells of the sending, not of the server's
// consent.
bool TCommunicationTcpClient::DemanderModeExclusif(uint8_t Action, std::string_view Description) {
  constexpr size_t Longueur = 200;
  std::array<uint8_t, 2 + Longueur> Donnees{};
  const size_t Taille = std::min(Description.size(), Longueur);
  Donnees[0] = Action;
  Donnees[1] = static_cast<uint8_t>(Taille);
  std::copy_n(Description.begin(), Taille, Donnees.begin() + 2);
  return EnvoyerMessageReseau(AdresseParDefaut(), CM_DEMANDER_MODE_EXCLUSIF, 0, Donnees.data(), Donnees.size());
}

bool TCommunicationTcpClient::EnvoyerEtAttendre(const TypeAdresseConnexion& Adresse, uint32_t Code, uint8_t Protocole,
                                                uint32_t DelaiMs) {
  return EnvoyerDonneesEtAttendre(Adresse, Code, Protocole, DelaiMs, {});
}

bool TCommunicationTcpClient::EnvoyerDonneesEtAttendre(const TypeAdresseConnexion& Adresse, uint32_t Code,
                                                       uint8_t Protocole, uint32_t DelaiMs,
                                                       std::span<const uint8_t> Donnees) {
  // An outer exchange still waits: its answer comes first, within the default delay.
  if (!FReponseRecue) AttendreReponse(0);
  // This may be the verdict of an outer exchange whose AttendreReponse is still on the stack and
  // reads it once this call returns. If the outer answer was true and the inner exchange fails,
  // the restored value lets the outer one still return true.
  const bool Sauve = FReponseOk;
  // Lowered before the sending, because a deactivation during the sending may already end the
  // wait. Lowered afterwards, it would wipe that out and the wait would run to its delay.
  FReponseRecue = false;
  bool Resultat = false;
  if (!Actif() || !EnvoyerMessageReseau(Adresse, Code, Protocole, Donnees.data(), Donnees.size()))
    TerminerAttente(false);
  else
    Resultat = AttendreReponse(DelaiMs);
  FReponseOk = Sauve;
  return Resultat;
}

void TCommunicationTcpClient::SignalerFinInfosUtilisateurs() {
  // This flag sets the end of the list apart from other events that end a wait with success. It is
  // raised before the wait is released because DemanderInfosUtilisateurs tests it right after.
  FFinInfosUtilisateurs = true;
  TerminerAttente(true);
}

// --- Users-base orders -----------------------------------------------------------------------------

bool TCommunicationTcpClient::EnvoyerOrdreUtil(int32_t Connexion, uint32_t Code, std::span<const uint8_t> Donnees,
                                               bool Attendre) {
  // Without waiting, the result says whether the message was sent. With waiting, it says whether
  // the order was answered and its result byte was not zero.
  const TypeAdresseConnexion Adresse = AdresseClient(Connexion);
  if (!Attendre) return EnvoyerMessageReseau(Adresse, Code, 0, Donnees.data(), Donnees.size());
  // A result left by an earlier answer must not pass for this one's.
  FResultatOrdreUtil = 0;
  FValeurOrdreUtil = 0;
  // Lets TraiterRepondreOrdreUtil accept an answer that bears the number the order was sent for,
  // even if it is not this connection's own. It goes back to -1 once the wait is over.
  FConnexionOrdreUtil = Adresse.IdentConnexion;
  // Both conditions are needed: the wait can end well through another event, such as the release
  // of a stream, which leaves the result at zero.
  const bool Ok = EnvoyerDonneesEtAttendre(Adresse, Code, 0, 0, Donnees) && FResultatOrdreUtil != 0;
  FConnexionOrdreUtil = -1;
  return Ok;
}

bool TCommunicationTcpClient::EnvoyerOrdreUtilCreation(int32_t Connexion, uint32_t Code,
                                                       std::span<const uint8_t> Donnees, bool Attendre,
                                                       int32_t& Ident) {
  // An answer with the bytes 1, 42, 0, 0, 0 gives result 1 and value 42, so Ident becomes 42.
  // Without waiting, Ident is zero even when the call succeeds, because the new number is not
  // known yet.
  const bool Ok = EnvoyerOrdreUtil(Connexion, Code, Donnees, Attendre);
  Ident = Ok && Attendre ? FValeurOrdreUtil : 0;
  return Ok;
}

bool TCommunicationTcpClient::EnvoyerCreerUtilisateur(std::string_view Code, bool Attendre, int32_t& Ident,
                                                      int32_t Connexion) {
  // One length byte and up to three characters: the size of the array and the limit passed below
  // must change together.
  uint8_t Octets[4];
  EcrireChaineCourte(std::string(Code), 3, Octets);
  return EnvoyerOrdreUtilCreation(Connexion, CM_CREER_UTILISATEUR, Octets, Attendre, Ident);
}

bool TCommunicationTcpClient::EnvoyerModifierUtilisateur(const TypeUtilisateur& Utilisateur, bool Attendre,
                                                         int32_t Connexion) {
  TSerializationTypeUtilisateurCrypte Enregistrement;
  CoderUtilisateur(Utilisateur, Enregistrement);
  // The serialised form is used within this one expression, so even as a temporary it lasts
  // through the sending and the wait.
  return EnvoyerOrdreUtil(Connexion, CM_MODIFIER_UTILISATEUR, FormeSerialisee<TBinaryFormatter>(Enregistrement),
                          Attendre);
}

bool TCommunicationTcpClient::EnvoyerSupprimerUtilisateur(int32_t Ident, bool Attendre, int32_t Connexion) {
  uint8_t Octets[4];
  // The number travels as four bytes, lowest first: 258 gives 2, 1, 0, 0. The other deletion
  // orders use the same form.
  EcrireLE<int32_t>(Octets, Ident);
  return EnvoyerOrdreUtil(Connexion, CM_SUPPRIMER_UTILISATEUR, Octets, Attendre);
}

bool TCommunicationTcpClient::EnvoyerCreerProfilUtil(std::string_view Nom, bool Attendre, int32_t& Ident,
                                                     int32_t Connexion) {
  // A length byte and up to 32 characters of the name.
  uint8_t Octets[33];
  EcrireChaineCourte(std::string(Nom), 32, Octets);
  return EnvoyerOrdreUtilCreation(Connexion, CM_CREER_PROFIL_UTIL, Octets, Attendre, Ident);
}

bool TCommunicationTcpClient::EnvoyerModifierProfilUtil(const TypeGroupeUtilisateurs& Groupe, bool Attendre,
                                                        int32_t Connexion) {
  TSerializationTypeGroupeUtilisateursCrypte Enregistrement;
  CoderGroupeUtilisateurs(Groupe, Enregistrement);
  // Groups go through their own formatter, not the one used for users. Swapping them would change
  // the bytes that the server has to read.
  return EnvoyerOrdreUtil(Connexion, CM_MODIFIER_PROFIL_UTIL,
                          FormeSerialisee<TFormatterGroupeUtilisateursCrypte>(Enregistrement), Attendre);
}

bool TCommunicationTcpClient::EnvoyerSupprimerProfilUtil(int32_t Ident, bool Attendre, int32_t Connexion) {
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, Ident);
  return EnvoyerOrdreUtil(Connexion, CM_SUPPRIMER_PROFIL_UTIL, Octets, Attendre);
}

bool TCommunicationTcpClient::EnvoyerCreerProfilSrv(const TypeProfilServeur& Profil, bool Attendre, int32_t& Ident,
                                                    int32_t Connexion) {
  // The profile is sent in the byte form it already holds, with no encoding step. The assignments
  // below are handled the same way.
  return EnvoyerOrdreUtilCreation(Connexion, CM_CREER_PROFIL_SRV, Profil.Octets, Attendre, Ident);
}

bool TCommunicationTcpClient::EnvoyerModifierProfilSrv(const TypeProfilServeur& Profil, bool Attendre,
                                                       int32_t Connexion) {
  return EnvoyerOrdreUtil(Connexion, CM_MODIFIER_PROFIL_SRV, Profil.Octets, Attendre);
}

bool TCommunicationTcpClient::EnvoyerSupprimerProfilSrv(int32_t Numero, bool Attendre, int32_t Connexion) {
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, Numero);
  return EnvoyerOrdreUtil(Connexion, CM_SUPPRIMER_PROFIL_SRV, Octets, Attendre);
}

bool TCommunicationTcpClient::EnvoyerCreerAffectationUtil(const TypeAffectationUtilisateur& Affectation, bool Attendre,
                                                          int32_t& Ident, int32_t Connexion) {
  return EnvoyerOrdreUtilCreation(Connexion, CM_CREER_AFFECTATION_UTIL, Affectation.Octets, Attendre, Ident);
}

bool TCommunicationTcpClient::EnvoyerModifierAffectationUtil(const TypeAffectationUtilisateur& Affectation,
                                                             bool Attendre, int32_t Connexion) {
  return EnvoyerOrdreUtil(Connexion, CM_MODIFIER_AFFECTATION_UTIL, Affectation.Octets, Attendre);
}

bool TCommunicationTcpClient::EnvoyerSupprimerAffectationUtil(int32_t Ident, bool Attendre, int32_t Connexion) {
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, Ident);
  return EnvoyerOrdreUtil(Connexion, CM_SUPPRIMER_AFFECTATION_UTIL, Octets, Attendre);
}

// --- Other requests --------------------------------------------------------------------------------

bool TCommunicationTcpClient::DemanderProfilsSrv() {
  // The local list is emptied before the request, so after a failure the old profiles are gone.
  // DemanderInfosUtilisateurs, in contrast, keeps its rows until the new list is complete.
  SupprimerProfilsServeurs();
  return EnvoyerEtAttendre(AdresseParDefaut(), CM_DEMANDER_PROFILS_SRV, 0, 0);
}

bool TCommunicationTcpClient::DemanderInfosUtilisateurs(uint32_t DelaiMs) {
  // The marks are cleared first so that, after a complete answer, a row still unmarked is one the
  // server no longer has. If users 1, 2 and 3 are held and the list brings 1 and 3, user 2 is
  // removed at the end.
  DemarquerUtilisateurs();
  DemarquerGroupesUtilisateurs();
  DemarquerAffectationsUtilisateurs();
  FFinInfosUtilisateurs = false;
  // A successful wait is not enough, as another answer could have ended it. Only
  // SignalerFinInfosUtilisateurs raises the second flag, and a removal based on a partial list
  // would lose valid rows.
  const bool Ok = EnvoyerEtAttendre(AdresseParDefaut(), CM_DEMANDER_INFOS_UTILISATEURS, 0, DelaiMs) && FFinInfosUtilisateurs;
  FFinInfosUtilisateurs = false;
  // A list cut short says nothing of the rows it did not bring: they stay.
  if (!Ok) return false;
  SupprimerUtilisateursNonMarques();
  SupprimerGroupesUtilisateursNonMarques();
  SupprimerAffectationsUtilisateursNonMarquees();
  return true;
}

bool TCommunicationTcpClient::EnvoyerEntier(const TypeAdresseConnexion& Adresse, uint32_t Code, int32_t Valeur) {
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, Valeur);
  return EnvoyerMessageReseau(Adresse, Code, 0, Octets, sizeof Octets);
}

bool TCommunicationTcpClient::DemanderIdentConnexion(int32_t Valeur) {
  return EnvoyerEntier(AdresseParDefaut(), CM_DEMANDER_IDENT_CONNEXION, Valeur);
}

bool TCommunicationTcpClient::DemanderLogin(const TypeAdresseConnexion& Adresse, int32_t Valeur1, int32_t Valeur2) {
  // Two little-endian integers side by side, Valeur1 in bytes 0 to 3 and Valeur2 in bytes 4 to 7.
  uint8_t Octets[8];
  EcrireLE<int32_t>(Octets, Valeur1);
  EcrireLE<int32_t>(Octets + 4, Valeur2);
  return EnvoyerMessageReseau(Adresse, CM_DEMANDER_LOGIN, 0, Octets, sizeof Octets);
}

bool TCommunicationTcpClient::AnnulerLogin(const TypeAdresseConnexion& Adresse) {
  const bool Ok = EnvoyerMessageVide(Adresse, CM_ANNULER_LOGIN, 0);
  // The exclusive lock and mode are given up whether or not the message could be sent. The result
  // speaks of the sending alone.
  SetVerrouModeExclusif(false);
  SetModeExclusif(false);
  return Ok;
}

// The version 0.0.0 stands for "not known yet". Once a real version has arrived, later calls copy
// it without touching the network, until the next activation clears it.
bool TCommunicationTcpClient::DemanderInfosVersion(TypeVersion& Version) {
  if (FVersionServeur.Majeur == 0 && FVersionServeur.Mineur == 0 && FVersionServeur.Release == 0 &&
      !EnvoyerEtAttendre(AdresseParDefaut(), CM_DEMANDER_INFOS_VERSION, 0, DelaiInfosVersionMs)) {
    FVersionServeur = {};
    Version = {};
    return false;
  }
  Version = FVersionServeur;
  return true;
}

// --- Handlers --------------------------------------------------------------------------------------

bool TCommunicationTcpClient::TraiterDeconnexion(const TypeOctetsAdresseSocket& AdresseSocket,
                                                 const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                                 size_t Taille) {
  const int32_t Ident = AdresseEmetteur.IdentConnexion;
  TCommunicationTcp::TraiterDeconnexion(AdresseSocket, AdresseEmetteur, Donnees, Taille);
  // True just when the notice concerned another client's number and this connection is still open
  // and not closing. With number 7, a notice for 9 can give true, one for 7 or 0 gives false.
  return Ident != 0 && Ident != FIdentConnexion && Actif() && FConnexion.Socket.Ouverte() &&
         !FConnexion.EnFermeture();
}

bool TCommunicationTcpClient::TraiterEnvoyerIdentConnexion(const TypeOctetsAdresseSocket&,
                                                           const TypeAdresseConnexion& AdresseEmetteur,
                                                           const uint8_t* Donnees, size_t) {
  // Two little-endian integers: Valeur in bytes 0 to 3, Numero in bytes 4 to 7.
  const int32_t Valeur = LireLE<int32_t>(Donnees);
  const int32_t Numero = LireLE<int32_t>(Donnees + 4);
  // This connection's number arrives once.
  if (Valeur == 0 && Numero == FIdentConnexion) return true;
  // A zero Valeur marks the announcement of this connection's own number, which is taken from the
  // sender's address. Another Valeur leaves the number as it is and is just passed on to the
  // owner.
  if (Valeur == 0) FIdentConnexion = AdresseEmetteur.IdentConnexion;
  // The rest may wait for the version answer, which the loop has to deliver, so it runs after this
  // handler has returned. The two integers are captured by value because the message bytes may be
  // gone by then.
  DiffererSiVivant([Valeur, Numero](TCommunicationTcp& Tcp) {
    auto& Client = static_cast<TCommunicationTcpClient&>(Tcp);
    if (Client.Actif()) Client.ApresIdentConnexion(Valeur, Numero);
  });
  return true;
}

// Each callback may deactivate this end, so its state is tested again before the next step. The
// host record goes out before the version exchange, and just for this connection's own number.
void TCommunicationTcpClient::ApresIdentConnexion(int32_t Valeur, int32_t Numero) {
  if (SurIdentConnexion) SurIdentConnexion(*this, Valeur, Numero);
  if (SurCommunicationPrete && Actif()) SurCommunicationPrete(*this);
  if (Valeur == 0 && Actif()) RepondreHostClient();
  if (!SurVersionRecue || !Actif()) return;
  bool Acceptee = true;
  // The block writes to a local by reference and its verdict is read right after the call, so it
  // has to run before the hook returns. If it does not run, the version counts as accepted.
  AppelerCrochetPatience(TraduireCle(CLE("VclTcpRecuperationVersionServeur")), [&] {
    TypeVersion Version;
    DemanderInfosVersion(Version);  // a failure gives the empty version
    Acceptee = SurVersionRecue(*this, Version);
  });
  if (!Acceptee && Actif()) Fermer(true, MDA_VersionsIncompatibles);
}

bool TCommunicationTcpClient::TraiterEnvoyerInfosVersion(const TypeOctetsAdresseSocket& AdresseSocket,
                                                         const TypeAdresseConnexion&, const uint8_t* Donnees,
                                                         size_t Taille) {
  if (Taille != TailleVersion) {
    SignalerFaute(AdresseSocket);
    TerminerAttente(false);
    return true;
  }
  // Stored before the wait is released, since DemanderInfosVersion copies it as soon as its
  // exchange returns.
  FVersionServeur = LireVersion(Donnees);
  TerminerAttente(true);
  return true;
}

bool TCommunicationTcpClient::TraiterDebutRequete(const TypeOctetsAdresseSocket&,
                                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t*, size_t) {
  if (SurDebutRequeteServeur) SurDebutRequeteServeur(*this, AdresseEmetteur.IdentConnexion);
  return true;
}

bool TCommunicationTcpClient::TraiterFinRequete(const TypeOctetsAdresseSocket&,
                                                const TypeAdresseConnexion& AdresseEmetteur, const uint8_t*, size_t) {
  if (SurFinRequeteServeur) SurFinRequeteServeur(*this, AdresseEmetteur.IdentConnexion);
  return true;
}

bool TCommunicationTcpClient::TraiterRepondreOrdreUtil(const TypeOctetsAdresseSocket&,
                                                       const TypeAdresseConnexion& AdresseEmetteur,
                                                       const uint8_t* Donnees, size_t) {
  const int32_t Ident = AdresseEmetteur.IdentConnexion;
  // Byte 0 is the result and bytes 1 to 4 the value, lowest byte first. For a creation order, that
  // value is the new number.
  const uint8_t Resultat = Donnees[0];
  const int32_t Valeur = LireLE<int32_t>(Donnees + 1);
  // An answer for another number is another client's (a server relays them): it neither ends this
  // connection's wait nor passes for its result.
  if (Ident == 0 || Ident == FIdentConnexion || Ident == FConnexionOrdreUtil) {
    FResultatOrdreUtil = Resultat;
    FValeurOrdreUtil = Valeur;
    TerminerAttente(true);
  }
  // The owner hears of the answers meant for other numbers too, and of those to orders sent
  // without waiting.
  if (SurReponseOrdreUtil) SurReponseOrdreUtil(*this, Ident, Resultat, Valeur);
  return true;
}

bool TCommunicationTcpClient::TraiterRepondreTraitementLong(const TypeOctetsAdresseSocket& AdresseSocket,
                                                            const TypeAdresseConnexion&, const uint8_t* Donnees,
                                                            size_t Taille) {
  if (Taille != 1) {
    SignalerFaute(AdresseSocket);
    // Zeroed so that the value of an earlier answer cannot pass for this one's after a fault.
    FReponseTraitementLong = 0;
    TerminerAttente(false);
    return true;
  }
  FReponseTraitementLong = Donnees[0];
  TerminerAttente(true);
  return true;
}

bool TCommunicationTcpClient::TraiterTraitementLongModifie(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                                           const uint8_t* Donnees, size_t Taille) {
  if (OnTraitementLongChange) OnTraitementLongChange(*this, {Donnees, Taille});
  return true;
}

// The message needs no action, but having a handler makes its code a known one.
bool TCommunicationTcpClient::TraiterReponseHttpVide(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                                     const uint8_t*, size_t) {
  return true;
}

// --- Login challenge -------------------------------------------------------------------------------

std::string TCommunicationTcpClient::CleTexteIdentification(std::string_view Code, std::string_view Nom) {
  // The code is cut to 3 characters and the name to 30 before they enter the key text. The peer
  // must cut them in the same way, or the two keys will differ.
  return CleTexte(DebutCleIdentification, {Code.substr(0, 3), Nom.substr(0, 30)});
}

std::string TCommunicationTcpClient::CleTexteAuthentification(std::string_view Code, std::string_view MotDePasse,
                                                              std::string_view Login, std::string_view MotDePasse2) {
  // The two passwords enter at full length, unlike the code and the login. The order of the pieces
  // is part of the key.
  return CleTexte(DebutCleAuthentification, {Code.substr(0, 3), MotDePasse, Login.substr(0, 30), MotDePasse2});
}

std::string TCommunicationTcpClient::CleTexteReponse(std::string_view Code, std::string_view MotDePasse,
                                                     std::string_view Login, std::string_view MotDePasse2) {
  // Same pieces, cuts and order as for the authentication key. Only the prefix differs.
  return CleTexte(DebutCleReponse, {Code.substr(0, 3), MotDePasse, Login.substr(0, 30), MotDePasse2});
}

bool TCommunicationTcpClient::DemanderIdentification(const TypeAdresseConnexion& Adresse, std::string_view Code,
                                                     std::string_view Nom) {
  // Draws distinct positions: Libres holds the values not yet taken, and its first Restants
  // entries are the ones still free.
  uint8_t Libres[TailleBlocDisperse];
  for (size_t i = 0; i < TailleBlocDisperse; ++i) Libres[i] = static_cast<uint8_t>(i);
  unsigned Restants = TailleBlocDisperse;
  for (uint8_t& Position : FPositions) {
    const uint8_t k = TirageUniforme(Restants);
    uint8_t Haut = 0;
    plateforme::OctetsAleatoires(&Haut, 1);
    // The low five bits carry the position and the three high bits are random filler. This suits a
    // block of 32 bytes, where the remainder removes the filler: 0xA5 % 32 is 5.
    Position = static_cast<uint8_t>(Libres[k] | (Haut & 0xE0));
    // The last free value fills the gap left by the one drawn. If 5 is drawn first from 0 to 31,
    // entry 5 becomes 31 and 31 entries remain, so 5 cannot come out twice.
    Libres[k] = Libres[--Restants];
  }
  // The positions go to the peer encrypted and also stay in the object for DisperserOctets.
  // Another identification request replaces them, so both ends must use the latest set.
  const std::vector<uint8_t> Corps =
      ChiffrerCorpsAES(CleTexteIdentification(Code, Nom), FPositions.data(), FPositions.size());
  return EnvoyerMessageReseau(Adresse, CM_DEMANDER_IDENTIFICATION, 0, Corps.data(), Corps.size());
}

void TCommunicationTcpClient::DisperserOctets(std::span<const uint8_t, NombrePositionsDispersion> Source,
                                              std::span<uint8_t, TailleBlocDisperse> Destination) const {
  // The random fill comes first, as it would otherwise erase the source bytes. These land on
  // distinct places, so none overwrites another: with a first position of 0xA5 and a block of 32,
  // Source[0] goes to Destination[5].
  plateforme::OctetsAleatoires(Destination.data(), Destination.size());
  for (size_t i = 0; i < NombrePositionsDispersion; ++i) Destination[FPositions[i] % TailleBlocDisperse] = Source[i];
}

bool TCommunicationTcpClient::DemanderAuthentification(const TypeAdresseConnexion& Adresse,
                                                       std::span<const uint8_t, TailleBlocDisperse> Bloc,
                                                       std::string_view Code, std::string_view MotDePasse,
                                                       std::string_view Login, std::string_view MotDePasse2) {
  // Fresh random bytes for each request. They follow the block in the clear text and also stay in
  // the object after the message has gone.
  plateforme::OctetsAleatoires(FAlea.data(), FAlea.size());
  std::array<uint8_t, TailleBlocDisperse + TailleAleaAuthentification> Clair;
  std::copy(Bloc.begin(), Bloc.end(), Clair.begin());
  std::copy(FAlea.begin(), FAlea.end(), Clair.begin() + TailleBlocDisperse);
  const std::vector<uint8_t> Corps =
      ChiffrerCorpsAES(CleTexteAuthentification(Code, MotDePasse, Login, MotDePasse2), Clair.data(), Clair.size());
  // The clear text holds the block and the random bytes, and is overwritten as soon as the
  // encrypted body exists. FAlea keeps its own copy.
  Clair.fill(0);
  return EnvoyerMessageReseau(Adresse, CM_DEMANDER_AUTHENTIFICATION, 0, Corps.data(), Corps.size());
}

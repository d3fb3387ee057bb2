/*
 * Runs the server end of a TCP message link. Activer opens the listening socket, Accepter takes
 * waiting sockets, SurConnexion admits them into the FClients table, and TraiterTamponConnexion
 * cuts the received bytes into messages whose sender it verifies before dispatch. A record is
 * either a primary, which owns a socket, or a secondary, a logical connection carried by a
 * primary's socket. FCourant is a shared cursor that many methods move, so its value must not be
 * relied on across calls. Removal goes through Retirer, which parks the record until
 * LibererRetires can free it, because callers further up the stack may still hold a reference.
 */
#include "network/CommunicationTcpServeur.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "network/BlackListageClientServeur.h"
#include "network/Horloge.h"
#include "platform/Cryptographie.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Octets.h"
#include "runtime/Registre.h"
#include "runtime/Unites.h"
#include "users/BaseUtilisateurs.h"

using plateforme::TypeErreurSocket;

// A process kind outside the five listed gives AdresseErreur, which TraiterEnvoyerHost treats as a
// refusal.
TypeGenreAdresseSecurite GenreAdressePourProcess(uint8_t Genre) {
  switch (Genre) {
    case GP_Serveur: return AdresseServeur;
    case GP_Client: return TypeGenreAdresseSecurite::AdresseClient;
    case GP_ServeurHttp: return AdresseServeurHttp;
    case GP_Relais: return AdresseRelais;
    case GP_ServiceWeb: return AdresseServiceWeb;
    default: return AdresseErreur;
  }
}

TypeChaineRessource CommunicationTcpServeur_RS_PortInconnu_S{
    "CommunicationTcpServeur_RS_PortInconnu_S",
    "Impossible d'activer le serveur sur le port '%s'. V\xE9rifier votre configuration r\xE9seau ou essayer avec "
    "le n\xB0 de port correspondant."};
TypeChaineRessource CommunicationTcpServeur_RS_PortUtilise_S{
    "CommunicationTcpServeur_RS_PortUtilise_S",
    "Impossible d'activer le serveur sur le port %s. V\xE9rifier qu'il n'est pas d\xE9j\xE0 utilis\xE9 par une "
    "autre application."};

namespace {

constexpr char CategorieConnexion[] = "Connexion";
constexpr int32_t DelaiBoiteActivationMs = 5000;

// The lock the client tables change under; made by the unit's start.
std::unique_ptr<std::recursive_mutex> GVerrouClients;

// Scope guard for the client tables. The mutex is recursive, so a thread already holding it may
// open another guard. Without a mutex the guard does nothing. Constructor and destructor each test
// the pointer, so the unit must not be started or ended while a guard is alive, or lock and unlock
// would not pair up.
class TVerrouClients {
 public:
  TVerrouClients() {
    if (GVerrouClients) GVerrouClients->lock();
  }
  ~TVerrouClients() {
    if (GVerrouClients) GVerrouClients->unlock();
  }
};

// An address that cannot be read gives 0, so all such connections are counted together as one
// address by the limits and the eviction.
uint32_t IpDe(const TypeOctetsAdresseSocket& Octets) {
  const auto Adresse =
      plateforme::LireAdresseSocket(std::span<const uint8_t, plateforme::TailleAdresseSocketOctets>(Octets));
  return Adresse ? Adresse->Adresse : 0;
}

// Modes 2 and 3 are the ones accepted as ciphered. The request and order permissions ask this of
// both directions.
bool ModeChiffre(const TypeInfosConnexion& Infos) { return Infos.Mode == 2 || Infos.Mode == 3; }

void MontrerErreur(std::string Texte) {
  TypeDemandeMessage Demande;
  Demande.Texte = std::move(Texte);
  Demande.Genre = TypeGenreMessage::GM_Erreur;
  Demande.DelaiFermetureMs = DelaiBoiteActivationMs;
  AfficherMessage(Demande);
}

}  // namespace

// Layout: the flag in byte 0, then the description as a short string from byte 1.
// LireEtatTraitementLong reads the same layout, so both must change together.
void EcrireEtatTraitementLong(const TypeEtatTraitementLong& Etat, uint8_t (&Octets)[TailleEtatTraitementLong]) {
  Octets[0] = Etat.Drapeau;
  EcrireChaineCourte(Etat.Description, TailleMaxDescriptionTraitementLong, Octets + 1);
}

TypeEtatTraitementLong LireEtatTraitementLong(const uint8_t* Octets) {
  return {Octets[0], LireChaineCourte(Octets + 1, TailleMaxDescriptionTraitementLong)};
}

TypeLimitesConnexions LireLimitesConnexions() {
  TypeLimitesConnexions Limites;
  TRegistre Registre(CheminReglagesConnexionsServeur);
  // The field's present value is handed over as the default, so the defaults live in
  // TypeLimitesConnexions and not here. The accepted range starts at 1: a limit of 0 would shut
  // every connection out or expire every delay at once.
  const auto Lire = [&](const char* Nom, auto& Valeur) {
    Valeur = Registre.LireEntierBorne(Nom, Valeur, 1, std::numeric_limits<int32_t>::max());
  };
  Lire(NomReglageConnexionsMax, Limites.ConnexionsMax);
  Lire(NomReglageNonIdentifieesMax, Limites.NonIdentifieesMax);
  Lire(NomReglageNonIdentifieesParAdresse, Limites.NonIdentifieesParAdresseMax);
  Lire(NomReglageDelaiLogin, Limites.DelaiLoginMs);
  Lire(NomReglageDelaiTrame, Limites.DelaiTrameMs);
  Lire(NomReglageTailleTrameAvantAuthentification, Limites.TailleTrameAvantAuthentification);
  Lire(NomReglageTailleTamponsNonIdentifiees, Limites.TailleTamponsNonIdentifiees);
  return Limites;
}

TypeClient::TypeClient() : MotDePasse1(std::make_unique<TMotDePasse>()), MotDePasse2(std::make_unique<TMotDePasse>()) {}
TypeClient::~TypeClient() = default;

// --- Life ------------------------------------------------------------------------------------------

TCommunicationTcpServeur::TCommunicationTcpServeur(plateforme::IBoucle& Boucle)
    : TCommunicationTcp(Boucle), Limites(LireLimitesConnexions()) {
  GenreProcess = GP_Serveur;
  // These handlers are bound by message code here. The other Traiter methods below, such as
  // TraiterEnvoyerHost and TraiterDeconnexion, are not in this list; TraiterDeconnexion calls its
  // base class counterpart.
  EnregistrerTraitement(CM_DEMANDER_INFOS_VERSION, &TCommunicationTcpServeur::TraiterDemanderInfosVersion);
  EnregistrerTraitement(CM_DEMANDER_IDENT_CONNEXION, &TCommunicationTcpServeur::TraiterDemanderIdentConnexion);
  EnregistrerTraitement(CM_ENVOYER_INFO_CLIENT_CONNECTE, &TCommunicationTcpServeur::TraiterEnvoyerInfoClientConnecte);
  EnregistrerTraitement(CM_ENVOYER_TRAITEMENT_LONG, &TCommunicationTcpServeur::TraiterEnvoyerTraitementLong);
  EnregistrerTraitement(CM_SAUVER_STREAM, &TCommunicationTcpServeur::TraiterSauverStream);
  EnregistrerTraitement(CM_REQUETE_HTTP_VIDE, &TCommunicationTcpServeur::TraiterRequeteHttpVide);
}

TCommunicationTcpServeur::~TCommunicationTcpServeur() {
  // Whoever listens is going away with the component: the last closings are told to nobody.
  SurChangementClientsConnectes = nullptr;
  SurConnexionDeconnexion = nullptr;
  SurLiberationPair = nullptr;
  OnChangementModeExclusif = nullptr;
  OnChangementVerrouModeExclusif = nullptr;
  // Has to come after the callbacks are cleared, since it empties the table and signals changes.
  // Its removals may also plan a LibererRetires pass; FRetires is emptied by hand below instead.
  if (Actif()) Desactiver(0);
  OublierDifferes();
  FCourant = nullptr;
  FVeilleEcoute.reset();
  TVerrouClients Verrou;
  FClients.clear();
  FRetires.clear();
}

TypeVersion TCommunicationTcpServeur::VersionIntegree() { return {"KyServeur", 5, 0, 0, 0}; }

// Calling it again while listening is harmless and returns true. Otherwise it resolves the port
// text, opens the listening socket, notes the port really bound and starts the watch last. If
// either of the first two steps fails, a message is shown and no watch exists, so a later call can
// try again.
bool TCommunicationTcpServeur::Activer() {
  if (FVeilleEcoute) return true;
  SignalerChangementClients(0);
  const std::optional<uint16_t> Port = plateforme::PortDeTexte(PortLocal, "tcp");
  if (!Port) {
    MontrerErreur(FormaterTexte(ChargerChaineRessource(CommunicationTcpServeur_RS_PortInconnu_S), {PortLocal}));
    return false;
  }
  if (FEcoute.Ouvrir(std::to_string(*Port), AdresseLiaison) != TypeErreurSocket::Aucune) {
    MontrerErreur(FormaterTexte(ChargerChaineRessource(CommunicationTcpServeur_RS_PortUtilise_S), {PortLocal}));
    return false;
  }
  const auto Locale = plateforme::AdresseLocale(FEcoute.Socket());
  // The socket is asked for its port because binding to port 0 lets the system choose one. The
  // requested number is the fallback when the local address cannot be read.
  FPortLie = Locale ? Locale->Port : *Port;
  FVeilleEcoute =
      Boucle().Veiller(FEcoute.Socket().Descripteur(), plateforme::TypeSensVeille::Lecture, [this] { Accepter(); });
  return true;
}

// The base class is shut down first, then the table is emptied, and the change is signalled once
// it is empty. FVeilleEcoute is dropped before FEcoute closes, so the loop never watches a closed
// descriptor. Resetting FTraitementLongEnCours lets the next activation start with no long
// treatment pending.
void TCommunicationTcpServeur::Desactiver(uint8_t Raison) {
  TCommunicationTcp::Desactiver(Raison);
  ViderTable();
  SignalerChangementClients(0);
  FVeilleEcoute.reset();
  FEcoute.Fermer();
  FPortLie = 0;
  FTraitementLongEnCours = 0;
}

// Gives the bound port while the server listens and the configured text otherwise.
std::string TCommunicationTcpServeur::LirePort() const {
  return FPortLie != 0 ? std::to_string(FPortLie) : PortLocal;
}

// Primaries are listed by number first, because disconnecting changes FClients while it would be
// iterated. Each number is looked up again, as an earlier removal may have taken that record away.
// The last loop ends because Retirer erases the row it is given.
void TCommunicationTcpServeur::ViderTable() {
  std::vector<int32_t> Principales;
  for (const auto& [Ident, Client] : FClients)
    if (Client->Principale()) Principales.push_back(Ident);
  for (const int32_t Ident : Principales)
    if (TypeClient* Client = ClientParIdent(Ident)) {
      if (Client->Socket.Ouverte())
        TCommunicationTcp::DeconnecterClient(*Client, 0);
      else
        Retirer(*Client, true);
    }
  // Secondaries whose primary is gone.
  while (!FClients.empty()) Retirer(*FClients.begin()->second, false);
  FCourant = nullptr;
}

// --- The client table ------------------------------------------------------------------------------

TypeClient* TCommunicationTcpServeur::EnregistrementCourant() {
  // The lock covers the reading of the pointer, not the use of the record afterwards. Retirer sets
  // FCourant to null when the current record leaves the table.
  TVerrouClients Verrou;
  return FCourant;
}

// Retired records have already left FClients, so they are not found here even while they still
// exist in FRetires.
TypeClient* TCommunicationTcpServeur::ClientParIdent(int32_t IdentConnexion) const {
  const auto Ligne = FClients.find(IdentConnexion);
  return Ligne == FClients.end() ? nullptr : Ligne->second.get();
}

// Climbs IdentPrincipal until it reaches a primary. Chains can be longer than one link because a
// secondary may itself ask for a secondary: if 12 hangs on 9 and 9 on 7, asking for 12 passes
// through 9 and returns 7. A broken link gives null, and so does a chain that exceeds the bound
// without meeting a primary.
TypeClient* TCommunicationTcpServeur::PrincipalDe(int32_t IdentConnexion) const {
  TypeClient* Cible = ClientParIdent(IdentConnexion);
  // Bounded: a chain never holds more links than the table has records.
  for (size_t n = 0; Cible && !Cible->Principale() && n <= FClients.size(); ++n)
    Cible = ClientParIdent(Cible->IdentPrincipal);
  return Cible && Cible->Principale() ? Cible : nullptr;
}

// Used by the handlers that serve logged-in senders only. An unknown number and a connection not
// logged in both give null.
TypeClient* TCommunicationTcpServeur::ClientIdentifie(int32_t IdentConnexion) const {
  TypeClient* Trouve = ClientParIdent(IdentConnexion);
  return Trouve && Trouve->Identifiee() ? Trouve : nullptr;
}

// Moves FCourant even on failure: an unknown number leaves it null, not on the previous record.
bool TCommunicationTcpServeur::TrouverClient(int32_t IdentConnexion) {
  FCourant = ClientParIdent(IdentConnexion);
  return FCourant != nullptr;
}

// Leaves FCourant on the first match in number order, or null if there is none. The table is
// iterated directly, so Critere must not add or remove clients; ParcourirClients is the one that
// tolerates this.
bool TCommunicationTcpServeur::TrouverPremier(const std::function<bool(const TypeClient& Client)>& Critere) {
  FCourant = nullptr;
  for (const auto& [Ident, Client] : FClients)
    if (Critere(*Client)) {
      FCourant = Client.get();
      break;
    }
  return FCourant != nullptr;
}

bool TCommunicationTcpServeur::TrouverClientParSocket(int Descripteur) {
  return TrouverPremier(
      [&](const TypeClient& Client) { return Client.Socket.Ouverte() && Client.Socket.Descripteur() == Descripteur; });
}

// Secondaries carry a copy of their socket's address, so several records can match. The primary
// was numbered before its secondaries and is therefore found first.
bool TCommunicationTcpServeur::TrouverClientParAdresse(const TypeOctetsAdresseSocket& AdresseSocket) {
  return TrouverPremier([&](const TypeClient& Client) { return Client.AdresseSocket == AdresseSocket; });
}

bool TCommunicationTcpServeur::TrouverClientParIdentServeur(int32_t IdentConnexionServeur) {
  return TrouverPremier([&](const TypeClient& Client) { return Client.IdentConnexionServeur == IdentConnexionServeur; });
}

// Calls Action on each client until it returns true, and returns whether that happened. It works
// from a snapshot of the numbers, so Action may remove clients: those gone are skipped, and those
// added meanwhile are not visited.
bool TCommunicationTcpServeur::ParcourirClients(const std::function<bool(TypeClient& Client)>& Action) {
  const int32_t Sauve = FCourant ? FCourant->IdentConnexion : 0;
  std::vector<int32_t> Idents;
  Idents.reserve(FClients.size());
  for (const auto& Ligne : FClients) Idents.push_back(Ligne.first);
  bool Fin = false;
  for (const int32_t Ident : Idents) {
    TypeClient* Trouve = ClientParIdent(Ident);
    if (Trouve && Action(*Trouve)) {
      Fin = true;
      break;
    }
  }
  // FCourant is restored through its number and not its pointer, since Action may have retired
  // that record. It then becomes null.
  FCourant = ClientParIdent(Sauve);
  return Fin;
}

// --- Accept ----------------------------------------------------------------------------------------

void TCommunicationTcpServeur::Accepter() {
  // A bounded batch per notification: the other sockets get their turn.
  for (int n = 0; n < 64; ++n) {
    TConnexionTcp Nouvelle;
    plateforme::TypeAdresseSocket Pair;
    const TypeErreurSocket Erreur = FEcoute.Accepter(Nouvelle.Socket, Pair);
    // Both end the batch without an error: either nothing is waiting, or no descriptor is free to
    // take it with. The watch stays in place, so a later notification tries again.
    if (Erreur == TypeErreurSocket::Bloquant || Erreur == TypeErreurSocket::TropDeDescripteurs) return;
    // This peer gave up before being accepted. That says nothing about the listening socket, so
    // the next one is tried, though the turn still counts towards the 64.
    if (Erreur == TypeErreurSocket::ConnexionAbandonnee || Erreur == TypeErreurSocket::ConnexionReinitialisee) continue;
    if (Erreur != TypeErreurSocket::Aucune) {
      SignalerErreurSocket(nullptr, TypeErreurEvenement::EE_Acceptation, static_cast<int32_t>(Erreur));
      return;
    }
    Nouvelle.AdresseSocket = AdresseSocketIPv4(Pair.Adresse, Pair.Port);
    SurConnexion(Nouvelle);
    // A socket the server did not take is closed here.
  }
}

// Does nothing when there is no blacklist or when the address has no text form.
void TCommunicationTcpServeur::Noter(const char* Categorie, const TypeOctetsAdresseSocket& AdresseSocket) {
  const std::string Ip = TexteIpDeSocket(AdresseSocket);
  if (BlackListage() && !Ip.empty()) BlackListage()->Signaler(Categorie, Ip, true);
}

// Each boolean adds 0 or 1. Secondaries are left out because they own no socket, and closing
// connections because they are already on their way out and should not block a newcomer.
size_t TCommunicationTcpServeur::NombreNonIdentifiees() const {
  size_t Nombre = 0;
  for (const auto& [Ident, Client] : FClients)
    Nombre += Client->Principale() && !Client->Identifiee() && !Client->EnFermeture();
  return Nombre;
}

size_t TCommunicationTcpServeur::NombreNonIdentifieesDe(uint32_t Ip) const {
  size_t Nombre = 0;
  for (const auto& [Ident, Client] : FClients)
    Nombre += Client->Principale() && !Client->Identifiee() && !Client->EnFermeture() &&
              IpDe(Client->AdresseSocket) == Ip;
  return Nombre;
}

// Frees one place among the connections not logged in. It keeps the least advanced stage, picks
// the address holding the most connections there and closes its oldest one. Example: 10 from A, 11
// and 12 from B, all silent, and 13 from C that has sent a message. The stage is 0, A counts 1 and
// B counts 2, so 11 is closed and 13 is not considered.
void TCommunicationTcpServeur::EvincerNonIdentifiee() {
  // Those that came least far go first: under a flood of silent sockets from many addresses, a
  // client still logging in (it spoke the protocol, maybe keyed its ciphers) would otherwise soon be
  // the oldest and be dropped for the flood's sake.
  const auto Avancement = [](const TypeClient& Client) {
    return Client.Authentifiee() ? 2 : Client.FMessageRecu ? 1 : 0;
  };
  const auto Candidat = [](const TypeClient& Client) {
    return Client.Principale() && !Client.Identifiee() && !Client.EnFermeture();
  };
  // Starts above the highest stage, 2. With no candidate it stays at 3, Comptes stays empty and
  // nothing is closed.
  int PlusBas = 3;
  for (const auto& [Ident, Client] : FClients)
    if (Candidat(*Client)) PlusBas = std::min(PlusBas, Avancement(*Client));
  struct TypeCompte {
    size_t Nombre = 0;
    TypeClient* PlusAncien = nullptr;
  };
  std::map<uint32_t, TypeCompte> Comptes;
  for (const auto& [Ident, Client] : FClients) {
    if (!Candidat(*Client) || Avancement(*Client) != PlusBas) continue;
    TypeCompte& Compte = Comptes[IpDe(Client->AdresseSocket)];
    ++Compte.Nombre;
    if (!Compte.PlusAncien) Compte.PlusAncien = Client.get();  // the table is in order of age
  }
  // On equal counts the address with the older connection is chosen. If A holds 10 and 14 while B
  // holds 11 and 12, both count 2 and 10 is closed.
  const TypeCompte* Choisi = nullptr;
  for (const auto& [Ip, Compte] : Comptes)
    if (!Choisi || Compte.Nombre > Choisi->Nombre ||
        (Compte.Nombre == Choisi->Nombre && Compte.PlusAncien->IdentConnexion < Choisi->PlusAncien->IdentConnexion))
      Choisi = &Compte;
  if (!Choisi) return;
  TypeClient& Evince = *Choisi->PlusAncien;
  // Noted before the closing, while the connection is still in its normal state. The base class is
  // then called directly with reason 0, so no farewell message is sent.
  Noter(CategorieConnexion, Evince.AdresseSocket);
  TCommunicationTcp::DeconnecterClient(Evince, 0);
}

// Decides whether a fresh socket becomes a client. The gates run in order: server active, the
// listener's veto, the limits, then room made by eviction. A return before the socket is moved out
// of Nouvelle leaves it with Accepter, which closes it.
void TCommunicationTcpServeur::SurConnexion(TConnexionTcp& Nouvelle) {
  if (!Actif()) return;
  if (SurRequeteConnexion && !SurRequeteConnexion(*this, Nouvelle.AdresseSocket)) return;
  const uint32_t Ip = IpDe(Nouvelle.AdresseSocket);
  // The total includes secondaries. These two limits refuse the newcomer itself, so one address
  // cannot push out others by reconnecting. The counts are taken before adding: with a limit of 4
  // per address, the fourth connection passes and the fifth is refused.
  if (FClients.size() >= Limites.ConnexionsMax || NombreNonIdentifieesDe(Ip) >= Limites.NonIdentifieesParAdresseMax) {
    Noter(CategorieConnexion, Nouvelle.AdresseSocket);
    return;
  }
  // Unlike the limits above, this one closes an existing connection and lets the newcomer in.
  if (NombreNonIdentifiees() >= Limites.NonIdentifieesMax) EvincerNonIdentifiee();

  TypeClient* Client = nullptr;
  try {
    auto Nouveau = std::make_unique<TypeClient>();
    Nouveau->IdentConnexion = FProchainIdent;
    // Pointing at its own number is what makes the record a primary; a secondary gets the number
    // of the record that asked for it.
    Nouveau->IdentPrincipal = FProchainIdent;
    Nouveau->AdresseSocket = Nouvelle.AdresseSocket;
    Nouveau->HeureConnexion = HorlogeReseau().DateHeureCourante();
    TVerrouClients Verrou;
    Client = FClients.emplace(FProchainIdent, std::move(Nouveau)).first->second.get();
  } catch (const std::bad_alloc&) {
    Noter(CategorieConnexion, Nouvelle.AdresseSocket);
    return;
  }
  // The socket moves only once the record is in the table, so a failed allocation above leaves it
  // in Nouvelle to be closed. The number is likewise spent only on success.
  Client->Socket = std::move(Nouvelle.Socket);
  ++FProchainIdent;
  Brancher(*Client);

  const std::string TexteIp = TexteIpDeSocket(Client->AdresseSocket);
  // Tested after the record exists, because giving the reason needs a client that messages can be
  // addressed to. The return skips the timers and the creation callbacks.
  if (BlackListage() && !BlackListage()->AdresseAutorisee(TexteIp)) {
    FCourant = Client;
    DeconnecterCourant(MDA_AdresseIpInterdite, 0);
    return;
  }
  // An admitted connection is noted as well, under the same category as a refused one.
  Noter(CategorieConnexion, Client->AdresseSocket);

  // The timer callbacks keep this raw pointer. That holds because Retirer destroys both timers
  // before the record can be freed.
  TypeClient* Cible = Client;
  Client->FMinuterieLogin = Boucle().CreerMinuterie([this, Cible] {
    // Logged in meanwhile: the session layer rules it from now on.
    if (!Cible->FRetire && !Cible->Identifiee()) TCommunicationTcp::DeconnecterClient(*Cible, 0);
  });
  Client->FMinuterieLogin->Demarrer(Limites.DelaiLoginMs, false);
  // Only created here. TraiterTamponConnexion starts it when bytes remain in the input buffer and
  // stops it when the buffer is empty.
  Client->FMinuterieTrame = Boucle().CreerMinuterie([this, Cible] {
    if (!Cible->FRetire && !Cible->TamponEntree.EstVide()) TCommunicationTcp::DeconnecterClient(*Cible, 0);
  });

  // Kept as a number because the callbacks may disconnect the client, which is why the record is
  // looked up again before SurCommunicationPrete.
  const int32_t Ident = Client->IdentConnexion;
  if (SurCreationClient) SurCreationClient(*this, Ident);
  if (SurConnexionDeconnexion) SurConnexionDeconnexion(*this, Ident, 0);
  if (SurCommunicationPrete && ClientParIdent(Ident)) SurCommunicationPrete(*this, Ident);
  SignalerChangementClients(0);
}

// --- Removal ---------------------------------------------------------------------------------------

void TCommunicationTcpServeur::DeconnecterClient(TConnexionTcp& Connexion, uint8_t Raison) {
  // The cast requires that connections passed here be TypeClient records. The temporary
  // TConnexionTcp of Accepter is not one and goes to SurConnexion only.
  TypeClient& Cible = static_cast<TypeClient&>(Connexion);
  if (Cible.FRetire) return;
  FCourant = &Cible;
  DeconnecterCourant(Raison, 0);
}

void TCommunicationTcpServeur::DeconnecterIdent(int32_t IdentConnexion, uint8_t Raison, double Parametre) {
  if (TrouverClient(IdentConnexion)) DeconnecterCourant(Raison, Parametre);
}

// Ends the connection FCourant points at; null or retired is ignored. A secondary is told if there
// is a reason, then removed at once, and its socket stays open for the others. For a primary with
// a reason, the disconnection message is sent instead of calling Retirer here; reason 0 goes
// straight to the base class closing.
void TCommunicationTcpServeur::DeconnecterCourant(uint8_t Raison, double Parametre) {
  TypeClient* Cible = FCourant;
  if (!Cible || Cible->FRetire) return;
  if (!Cible->Principale()) {
    // A logical connection on a socket that stays: told, then forgotten.
    if (Raison != 0) {
      uint8_t Octets[TailleDeconnexion];
      EcrireDeconnexion({Raison, Parametre}, Octets);
      EnvoyerMessageReseau(AdresseClient(Cible->IdentConnexion), CM_DECONNEXION, 0, Octets, sizeof Octets);
    }
    const uint32_t Profil = Cible->IdentProfilServeur;
    Retirer(*Cible, true);
    SignalerChangementClients(Profil);
    return;
  }
  // The base class is named explicitly in the other branch because this class's DeconnecterClient
  // leads back here and would recurse without end.
  if (Raison != 0)
    EnvoyerDeconnexion(AdresseClient(Cible->IdentConnexion), Raison, Parametre);
  else
    TCommunicationTcp::DeconnecterClient(*Cible, 0);
}

// Does the table's share of a socket closing. A record already retired is left alone, so its
// removal is not signalled twice.
void TCommunicationTcpServeur::SurDeconnexion(TConnexionTcp& Connexion) {
  TypeClient& Cible = static_cast<TypeClient&>(Connexion);
  if (Cible.FRetire) return;
  const uint32_t Profil = Cible.IdentProfilServeur;
  Retirer(Cible, true);
  SignalerChangementClients(Profil);
}

// Takes a record and everything hanging on it out of the table. Secondaries go first and
// recursively: with 12 under 9 and 9 under 7, removing 7 retires 12, then 9, then 7. They are
// collected before removal because each call erases from FClients. They go with Notifier false, so
// SurLiberationPair is not called for them.
void TCommunicationTcpServeur::Retirer(TypeClient& Cible, bool Notifier) {
  if (Cible.FRetire) return;
  std::vector<TypeClient*> Secondaires;
  for (const auto& [Ident, Client] : FClients)
    if (!Client->Principale() && Client->IdentPrincipal == Cible.IdentConnexion) Secondaires.push_back(Client.get());
  for (TypeClient* Secondaire : Secondaires) Retirer(*Secondaire, false);

  const int32_t Ident = Cible.IdentConnexion;
  const int32_t IdentServeur = Cible.IdentConnexionServeur;
  const bool Serveur = Cible.GenreProcess == GP_Serveur;
  const uint32_t Profil = Cible.IdentProfilServeur;
  if (Cible.Socket.Ouverte()) Debrancher(Cible);
  // Their callbacks refer to this record, so they must not outlive its place in the table.
  Cible.FMinuterieLogin.reset();
  Cible.FMinuterieTrame.reset();
  Cible.FRetire = true;
  if (FCourant == &Cible) FCourant = nullptr;
  {
    TVerrouClients Verrou;
    const auto Ligne = FClients.find(Ident);
    // Only ownership moves and the record keeps its address, so Cible and the pointers held by
    // callers stay valid until LibererRetires runs.
    FRetires.push_back(std::move(Ligne->second));
    FClients.erase(Ligne);
  }
  // One deferred pass serves any number of removals. The flag keeps a primary with many
  // secondaries from planning one pass each.
  if (!FLiberationPrevue) {
    FLiberationPrevue = true;
    DiffererSiVivant([](TCommunicationTcp& Tcp) { static_cast<TCommunicationTcpServeur&>(Tcp).LibererRetires(); });
  }
  if (!Notifier) return;
  // A data server that goes away no longer serves its planning.
  if (Serveur && Profil != 0 && TrouverProfilServeurParNumero(static_cast<int32_t>(Profil)) &&
      TableProfilsServeurs->Charge()) {
    // The changes are made on a copy, which is then handed to ModifierProfilServeur.
    TypeProfilServeur Copie = *TableProfilsServeurs;
    Copie.SetCharge(false);
    Copie.SetPublie(false);
    ModifierProfilServeur(Copie);
  }
  // Called last, when the record has left the table, so it receives numbers and not the record.
  if (SurLiberationPair) SurLiberationPair(*this, Ident, IdentServeur);
}

// Frees the parked records, except those whose buffer is still being read further up the stack
// (FEnTraitement above 0). Those go back into FRetires and another pass is planned.
void TCommunicationTcpServeur::LibererRetires() {
  FLiberationPrevue = false;
  std::vector<std::unique_ptr<TypeClient>> Gardes;
  std::vector<std::unique_ptr<TypeClient>> Liberes;
  for (auto& Client : FRetires) (Client->FEnTraitement > 0 ? Gardes : Liberes).push_back(std::move(Client));
  // FRetires is put back in order before the others are destroyed, so the list is already
  // consistent when their destructors run.
  FRetires = std::move(Gardes);
  Liberes.clear();
  if (!FRetires.empty() && !FLiberationPrevue) {
    FLiberationPrevue = true;
    DiffererSiVivant([](TCommunicationTcp& Tcp) { static_cast<TCommunicationTcpServeur&>(Tcp).LibererRetires(); });
  }
}

// The exclusive mode is recalculated first, since an arrival, a login or a removal can change it,
// and the listener should see the new state. Callers pass 0 when no particular server profile is
// concerned.
void TCommunicationTcpServeur::SignalerChangementClients(uint32_t IdentProfilServeur) {
  RecalculerModeExclusif();
  if (SurChangementClientsConnectes) SurChangementClientsConnectes(*this, IdentProfilServeur);
}

// --- Reading ---------------------------------------------------------------------------------------

bool TCommunicationTcpServeur::LireInfosConnexion(TConnexionTcp& Connexion, int Sens, TypeInfosConnexion*& Infos,
                                                  TBufferDynamique*& Tampon) {
  // Besides fetching the connection's settings, this makes it the current one. AdresseIpAutorisee
  // disconnects whatever is current, so it depends on FCourant pointing at the connection
  // concerned. A retired record returns false and leaves the outputs untouched.
  TypeClient& Cible = static_cast<TypeClient&>(Connexion);
  if (Cible.FRetire) return false;
  FCourant = &Cible;
  return TCommunicationTcp::LireInfosConnexion(Connexion, Sens, Infos, Tampon);
}

// Without a blacklist every address passes. A refusal also disconnects the current client, so this
// is more than a question.
bool TCommunicationTcpServeur::AdresseIpAutorisee(const std::string& AdresseIp) {
  if (!BlackListage() || BlackListage()->AdresseAutorisee(AdresseIp)) return true;
  DeconnecterCourant(MDA_AdresseIpBlacklistee, BlackListage()->DureeBlacklistageNom);
  return false;
}

// Reads all complete messages out of a socket's buffer, checks who claims to send each one and
// dispatches it. It then sets the frame timer according to what is left and checks the memory held
// by connections not logged in.
void TCommunicationTcpServeur::TraiterTamponConnexion(TConnexionTcp& Connexion, TBufferDynamique& Tampon,
                                                      const TypeInfosConnexion& InfosReception) {
  TypeClient& Socket = static_cast<TypeClient&>(Connexion);
  // A handler may retire this very record. While the count is above 0, LibererRetires keeps it, so
  // Socket stays valid to the end of the method.
  ++Socket.FEnTraitement;
  TypeMessageRecu Message;
  // The conditions and the size limit are evaluated again on each turn, because a dispatched
  // message can retire, close or authenticate the connection. Messages behind an authentication in
  // the same buffer then get the larger limit.
  while (!Socket.FRetire && !Socket.EnFermeture() && !Tampon.EstVide()) {
    // Until authentication only the small login messages have any business here.
    const uint32_t Borne =
        Socket.Authentifiee() ? TailleMaxMessage : std::min<uint32_t>(Limites.TailleTrameAvantAuthentification, TailleMaxMessage);
    // False with bytes still in the buffer means the frame is incomplete: the loop stops and waits
    // for more data.
    if (!ExtraireMessage(Tampon, Socket.AdresseSocket, InfosReception, Message, Borne)) {
      // A broken frame (scored, buffer emptied): nothing after it can be trusted to start a frame.
      if (Tampon.EstVide()) TCommunicationTcp::DeconnecterClient(Socket, 0);
      break;
    }
    // An empty message of code 0 is dropped before the sender check and does not set FMessageRecu.
    if (Message.Code == 0 && Message.Donnees.empty()) continue;
    // The sender is the socket: its own number (0 reads as it) or one of its secondaries.
    int32_t& Ident = Message.AdresseEmetteur.IdentConnexion;
    // Ident refers into Message, so handlers see the corrected number. Take a socket owned by 7,
    // with 9 under 7 and 12 under 9: 0 becomes 7, while 7, 9 and 12 pass. Another primary 20 is
    // refused, and so is its secondary 21, whose chain ends at 20.
    if (Ident == 0) {
      Ident = Socket.IdentConnexion;
    } else if (Ident != Socket.IdentConnexion) {
      const TypeClient* Emetteur = ClientParIdent(Ident);
      if (!Emetteur || Emetteur->Principale()) {
        // The fault is charged to the socket's address and only this message is skipped; the frame
        // itself was well formed, so reading goes on.
        SignalerFaute(Socket.AdresseSocket);
        continue;
      }
      // Follow the chain up to the primary: it must be this socket's.
      if (PrincipalDe(Emetteur->IdentConnexion) != &Socket) {
        SignalerFaute(Socket.AdresseSocket);
        continue;
      }
    }
    // Set only once the sender is verified. It lifts the connection from stage 0 to stage 1 in
    // EvincerNonIdentifiee, so silent sockets are closed before it.
    Socket.FMessageRecu = true;
    // A handler returning false stops the reading and leaves the remaining bytes in the buffer.
    if (!Dispatcher(Socket.AdresseSocket, Message.AdresseEmetteur, Message.Code, Message.Donnees.data(),
                    Message.Donnees.size()))
      break;
  }
  // Remaining bytes put the connection under the DelaiTrameMs delay: if the buffer is still not
  // empty when the timer fires, the connection is closed. This keeps a peer from holding memory
  // with a frame it never finishes.
  if (!Socket.FRetire && Socket.FMinuterieTrame) {
    if (Tampon.EstVide())
      Socket.FMinuterieTrame->Arreter();
    else
      Socket.FMinuterieTrame->Demarrer(Limites.DelaiTrameMs, false);
  }
  --Socket.FEnTraitement;
  if (!Socket.FRetire && !Socket.Identifiee()) ControlerTamponsNonIdentifiees();
}

// Limits the memory that connections not logged in hold together, input and output buffers added.
// When the sum is over the limit, the largest are closed first until it fits. With a limit of 100
// and sizes 60, 50 and 20, the sum is 130; closing the 60 leaves 70 and the other two stay.
void TCommunicationTcpServeur::ControlerTamponsNonIdentifiees() {
  std::vector<std::pair<size_t, TypeClient*>> Tailles;
  size_t Total = 0;
  for (const auto& [Ident, Client] : FClients) {
    if (!Client->Principale() || Client->Identifiee() || !Client->Socket.Ouverte()) continue;
    const size_t Taille = Client->TamponEntree.Taille() + Client->TamponSortie.Taille();
    Total += Taille;
    // Empty connections are not candidates, as closing them would free nothing.
    if (Taille > 0) Tailles.emplace_back(Taille, Client.get());
  }
  if (Total <= Limites.TailleTamponsNonIdentifiees) return;
  std::sort(Tailles.begin(), Tailles.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
  // The pointers stay usable while connections are being closed, because retired records are freed
  // by a deferred pass and not on the spot.
  for (const auto& [Taille, Client] : Tailles) {
    if (Total <= Limites.TailleTamponsNonIdentifiees) break;
    Total -= Taille;
    Noter(CategorieConnexion, Client->AdresseSocket);
    TCommunicationTcp::DeconnecterClient(*Client, 0);
  }
}

// --- Sending ---------------------------------------------------------------------------------------

TConnexionTcp* TCommunicationTcpServeur::ConnexionParIdent(int32_t IdentConnexion) { return ClientParIdent(IdentConnexion); }

// Turns an address into sockets. Modes 0 and 3 reach all open primaries, 1 and 4 only those logged
// in; IdentConnexion is then the one left out. Mode 2 reaches the socket carrying IdentConnexion,
// climbing from a secondary to its primary. So {7, 1} means every logged-in client except 7, and
// {7, 2} means 7 alone. An unknown mode reaches nobody.
void TCommunicationTcpServeur::Destinataires(const TypeAdresseConnexion& Adresse,
                                             std::vector<TConnexionTcp*>& Connexions) {
  const auto Joignable = [](const TypeClient& Client) {
    return Client.Principale() && Client.Socket.Ouverte() && !Client.EnFermeture();
  };
  switch (Adresse.ModeAdressage) {
    case 0:
    case 1:
    case 3:
    case 4:
      for (const auto& [Ident, Client] : FClients)
        if (Ident != Adresse.IdentConnexion && Joignable(*Client) &&
            (Adresse.ModeAdressage == 0 || Adresse.ModeAdressage == 3 || Client->Identifiee()))
          Connexions.push_back(Client.get());
      break;
    case 2: {
      TypeClient* Cible = PrincipalDe(Adresse.IdentConnexion);
      if (Cible && Joignable(*Cible)) Connexions.push_back(Cible);
      break;
    }
    default: break;
  }
}

void TCommunicationTcpServeur::EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) {
  TCommunicationTcp::EnvoyerTrame(Adresse, Trame);
  // Only a frame that may have reached a connection not logged in can push their buffers over.
  bool VersNonIdentifiee = Adresse.ModeAdressage == 0 || Adresse.ModeAdressage == 3;
  // Looked up after the sending, which may have closed the target. In that case there is nothing
  // to check.
  if (Adresse.ModeAdressage == 2) {
    const TypeClient* Cible = PrincipalDe(Adresse.IdentConnexion);
    VersNonIdentifiee = Cible && !Cible->Identifiee();
  }
  if (VersNonIdentifiee) ControlerTamponsNonIdentifiees();
}

// Eight bytes, little-endian: Valeur at 0 and the new number at 4. Valeur is what the client put
// in its request, returned unchanged so that it can match the answer to it.
bool TCommunicationTcpServeur::EnvoyerIdentConnexion(int32_t IdentConnexion, int32_t Valeur, int32_t Nouveau) {
  uint8_t Octets[TailleEnvoyerIdentConnexion];
  EcrireLE<int32_t>(Octets, Valeur);
  EcrireLE<int32_t>(Octets + 4, Nouveau);
  return EnvoyerMessageReseau(AdresseClient(IdentConnexion), CM_ENVOYER_IDENT_CONNEXION, 0, Octets, sizeof Octets);
}

// Mode 1 with a number: every logged-in client is told except IdentExclu. EnvoyerFinRequete
// addresses the same set, so both should be given the same number.
bool TCommunicationTcpServeur::EnvoyerDebutRequete(int32_t IdentExclu) {
  return EnvoyerMessageVide({IdentExclu, 1}, CM_DEBUT_REQUETE, 0);
}

bool TCommunicationTcpServeur::EnvoyerFinRequete(int32_t IdentExclu) {
  return EnvoyerMessageVide({IdentExclu, 1}, CM_FIN_REQUETE, 0);
}

// No client has the number 0 as sender, so {0, 1} leaves nobody out and reaches all who are logged
// in.
bool TCommunicationTcpServeur::DiffuserOrdreModif(std::span<const uint8_t> Donnees) {
  return EnvoyerMessageReseau({0, 1}, CM_ENVOYER_ORDRE_MODIF, 0, Donnees.data(), Donnees.size());
}

// Tous selects mode 0, which also reaches connections that have not logged in yet; otherwise mode
// 1 keeps to those that have.
bool TCommunicationTcpServeur::DiffuserOrdreModifUtil(std::span<const uint8_t> Donnees, bool Tous) {
  return EnvoyerMessageReseau({0, static_cast<uint8_t>(Tous ? 0 : 1)}, CM_ENVOYER_ORDRE_MODIF_UTIL, 0, Donnees.data(),
                              Donnees.size());
}

bool TCommunicationTcpServeur::EnvoyerReconnexion(int32_t IdentConnexion) {
  return EnvoyerMessageVide(AdresseClient(IdentConnexion), CM_RECONNEXION, 0);
}

bool TCommunicationTcpServeur::RepondreLogin(int32_t IdentConnexion, uint8_t Statut, uint8_t Resultat) {
  const uint8_t Octets[2] = {Statut, Resultat};
  return EnvoyerMessageReseau(AdresseClient(IdentConnexion), CM_REPONDRE_LOGIN, 0, Octets, sizeof Octets);
}

// On a refusal the first byte is forced to 0 whatever the caller put there, so the data cannot
// announce a success. The change is made on a copy. An unknown client gives false and nothing is
// sent.
bool TCommunicationTcpServeur::RepondreIdentification(int32_t IdentConnexion, bool Ok, std::span<const uint8_t> Donnees) {
  if (!ClientParIdent(IdentConnexion)) return false;
  std::vector<uint8_t> Octets(Donnees.begin(), Donnees.end());
  if (!Ok && !Octets.empty()) Octets[0] = 0;
  return EnvoyerMessageReseau(AdresseClient(IdentConnexion), CM_REPONDRE_IDENTIFICATION, 0, Octets.data(),
                              Octets.size());
}

// Unless Garder is set, the random part of the answer is drawn afresh just before sending. Data
// too short to contain that whole part is sent as it stands, which keeps the write inside the
// buffer.
bool TCommunicationTcpServeur::RepondreAuthentification(int32_t IdentConnexion, std::span<const uint8_t> Donnees,
                                                        bool Garder) {
  if (!ClientParIdent(IdentConnexion)) return false;
  std::vector<uint8_t> Octets(Donnees.begin(), Donnees.end());
  if (!Garder && Octets.size() >= DebutAleaReponseAuthentification + TailleAleaReponseAuthentification)
    plateforme::OctetsAleatoires(Octets.data() + DebutAleaReponseAuthentification, TailleAleaReponseAuthentification);
  return EnvoyerMessageReseau(AdresseClient(IdentConnexion), CM_REPONDRE_AUTHENTIFICATION, 0, Octets.data(),
                              Octets.size());
}

bool TCommunicationTcpServeur::RepondreDemModeExclusif(const TypeAdresseConnexion& Adresse, bool Ok) {
  const uint8_t Octet = Ok ? 1 : 0;
  return EnvoyerMessageReseau(Adresse, CM_REPONDRE_DEM_MODE_EXCLUSIF, 0, &Octet, 1);
}

bool TCommunicationTcpServeur::RepondreLibModeExclusif(const TypeAdresseConnexion& Adresse, bool Ok) {
  const uint8_t Octet = Ok ? 1 : 0;
  return EnvoyerMessageReseau(Adresse, CM_REPONDRE_LIB_MODE_EXCLUSIF, 0, &Octet, 1);
}

bool TCommunicationTcpServeur::EnvoyerProfilServeur(const TypeAdresseConnexion& Adresse, const TypeProfilServeur& Profil) {
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_PROFIL_SRV, 0, Profil.Octets, TypeProfilServeur::Taille);
}

bool TCommunicationTcpServeur::EnvoyerFinProfilsServeurs(const TypeAdresseConnexion& Adresse) {
  return EnvoyerMessageVide(Adresse, CM_FIN_ENVOI_PROFILS_SRV, 0);
}

bool TCommunicationTcpServeur::EnvoyerProfilsUtilisateurs(const TypeAdresseConnexion& Adresse,
                                                          std::span<const uint8_t> Groupe) {
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_PROFIL_UTIL, 0, Groupe.data(), Groupe.size());
}

bool TCommunicationTcpServeur::EnvoyerUtilisateurs(const TypeAdresseConnexion& Adresse,
                                                   std::span<const uint8_t> Utilisateur) {
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_UTILISATEUR, 0, Utilisateur.data(), Utilisateur.size());
}

bool TCommunicationTcpServeur::EnvoyerAffectation(const TypeAdresseConnexion& Adresse,
                                                  const TypeAffectationUtilisateur& Affectation) {
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_AFFECTATION_UTIL, 0, Affectation.Octets,
                              TypeAffectationUtilisateur::Taille);
}

bool TCommunicationTcpServeur::EnvoyerFinInfosUtilisateurs(const TypeAdresseConnexion& Adresse) {
  return EnvoyerMessageVide(Adresse, CM_FIN_ENVOI_INFOS_UTILISATEURS, 0);
}

// Byte 0 is the result and the number follows in little-endian from byte 1, unaligned.
bool TCommunicationTcpServeur::RepondreOrdreUtil(const TypeAdresseConnexion& Adresse, bool Ok, int32_t Ident) {
  uint8_t Octets[TailleRepondreOrdreUtil];
  Octets[0] = Ok ? 1 : 0;
  EcrireLE<int32_t>(Octets + 1, Ident);
  return EnvoyerMessageReseau(Adresse, CM_REPONDRE_ORDRE_UTIL, 0, Octets, sizeof Octets);
}

// Describes this server to a client. The port is the one really bound, and the version comes from
// the program's hook if set, else from the built-in one. SurRemplirHostServeur runs last and can
// therefore replace any field before encoding.
bool TCommunicationTcpServeur::RepondreHostServeur(const TypeAdresseConnexion& Adresse) {
  TypeEnvoiHostServeur Hote;
  Hote.NomPoste = plateforme::NomMachine().substr(0, TailleNomPosteEnvoiHost);
  Hote.PortTcp = FPortLie;
  Hote.Version = CrochetVersionProgramme ? CrochetVersionProgramme() : VersionIntegree();
  if (SurRemplirHostServeur) SurRemplirHostServeur(Hote);
  uint8_t Octets[TailleEnvoiHostServeur];
  EcrireEnvoiHostServeur(Hote, Octets);
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_HOST, 0, Octets, sizeof Octets);
}

bool TCommunicationTcpServeur::DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre) {
  return TCommunicationTcp::DemanderStream(Adresse, Genre);
}

// --- Sessions' questions ---------------------------------------------------------------------------

bool TCommunicationTcpServeur::LireInfosClient(int32_t IdentConnexion, TypeInfosConnexion& Emission,
                                               TypeInfosConnexion& Reception) {
  const TypeClient* Cible = ClientParIdent(IdentConnexion);
  if (!Cible) return false;
  Emission = Cible->InfosEmission;
  Reception = Cible->InfosReception;
  return true;
}

bool TCommunicationTcpServeur::EcrireInfosClient(int32_t IdentConnexion, const TypeInfosConnexion& Emission,
                                                 const TypeInfosConnexion& Reception) {
  TypeClient* Cible = ClientParIdent(IdentConnexion);
  // Must precede the assignments below, which overwrite the old keys. An unchanged key keeps its
  // prepared ciphers.
  if (!Cible) return false;
  // The ciphers prepared for keys the connection no longer uses go with them.
  if (Cible->InfosEmission.Clef != Emission.Clef) OublierClef(Cible->InfosEmission.Clef);
  if (Cible->InfosReception.Clef != Reception.Clef) OublierClef(Cible->InfosReception.Clef);
  Cible->InfosEmission = Emission;
  // The minimum makes resize shorten only: a key within the limit keeps its length and is never
  // padded.
  Cible->InfosEmission.Clef.resize(std::min(Emission.Clef.size(), TailleMaxClefConnexion));
  Cible->InfosReception = Reception;
  Cible->InfosReception.Clef.resize(std::min(Reception.Clef.size(), TailleMaxClefConnexion));
  return true;
}

// Everything must agree: a known client, ciphered modes both ways, a listener installed and its
// consent. With no listener the answer is no.
bool TCommunicationTcpServeur::RequeteAutorisee(int32_t IdentConnexion, uint32_t CodeRequete) {
  const TypeClient* Cible = ClientParIdent(IdentConnexion);
  return Cible && ModeChiffre(Cible->InfosEmission) && ModeChiffre(Cible->InfosReception) &&
         SurTraitementRequeteAutorise && SurTraitementRequeteAutorise(*this, IdentConnexion, CodeRequete);
}

// Same conditions as RequeteAutorisee. The name is cut to its maximum length before the listener
// sees it.
bool TCommunicationTcpServeur::OrdreReseauAutorise(int32_t IdentConnexion, const std::string& NomOrdre) {
  const TypeClient* Cible = ClientParIdent(IdentConnexion);
  return Cible && ModeChiffre(Cible->InfosEmission) && ModeChiffre(Cible->InfosReception) && SurOrdreReseauAutorise &&
         SurOrdreReseauAutorise(*this, IdentConnexion, NomOrdre.substr(0, TailleMaxNomOrdre));
}

// --- Exclusive mode --------------------------------------------------------------------------------

bool TCommunicationTcpServeur::SetModeExclusifClient(bool Valeur, int32_t IdentConnexion) {
  // False covers an unknown client, a value already set and a locked mode. Only the client's own
  // flag changes here; the server's mode follows when RecalculerModeExclusif next runs.
  TypeClient* Cible = ClientParIdent(IdentConnexion);
  if (!Cible || Cible->ModeExclusifClient == Valeur || VerrouModeExclusif()) return false;
  Cible->ModeExclusifClient = Valeur;
  return true;
}

void TCommunicationTcpServeur::DiffuserModeExclusif(bool Valeur, TypeGenreProcess Genre,
                                                    const TypeAdresseConnexion& Adresse) {
  TCommunicationTcp::DiffuserModeExclusif(Valeur, Genre, Adresse);
  if (Genre == GP_Client) RecalculerModeExclusif();
}

// The server is in exclusive mode as long as at least one logged-in client asks for it, so the
// mode ends by itself when the last such client leaves.
void TCommunicationTcpServeur::RecalculerModeExclusif() {
  bool Exclusif = false;
  for (const auto& [Ident, Client] : FClients) Exclusif |= Client->Identifiee() && Client->ModeExclusifClient;
  ChangerModeExclusif(Exclusif, GP_Serveur, 0);
}

// IdentConnexion 0 addresses all clients. Only logged-in ones of kind GP_Client are altered, but
// the overall lock is recomputed from every record. If 7 and 9 both hold it, releasing 7 returns
// true while the lock stays on because of 9.
bool TCommunicationTcpServeur::SetVerrouModeExclusifClient(bool Valeur, int32_t IdentConnexion) {
  bool Change = false;
  bool Verrouille = false;
  for (const auto& [Ident, Client] : FClients) {
    if ((IdentConnexion == 0 || Ident == IdentConnexion) && Client->Identifiee() && Client->GenreProcess == GP_Client &&
        Client->VerrouModeExclusifClient != Valeur) {
      Client->VerrouModeExclusifClient = Valeur;
      Change = true;
    }
    Verrouille |= Client->VerrouModeExclusifClient;
  }
  ChangerVerrouModeExclusif(Verrouille, GP_Serveur, 0);
  return Change;
}

// --- Handlers --------------------------------------------------------------------------------------

bool TCommunicationTcpServeur::TraiterEnvoyerHost(const TypeOctetsAdresseSocket&,
                                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                                  size_t Taille) {
  // Takes in what a client says about itself. A message that cannot be read, or from an unknown
  // sender, is ignored and reading continues. A kind its address may not have leads to
  // disconnection, and the false result stops the reading of that socket.
  TypeClient* Emetteur = ClientParIdent(AdresseEmetteur.IdentConnexion);
  const std::optional<TypeEnvoiHostClient> Hote = LireEnvoiHostClient(Donnees, Taille);
  if (!Emetteur || !Hote) return true;
  const int32_t Ident = Emetteur->IdentConnexion;
  const TypeGenreAdresseSecurite Genre = GenreAdressePourProcess(Hote->GenreProcess);
  // Secondaries too: a logical connection may not announce what its address may not be.
  const bool Ok = Genre != AdresseErreur &&
                  (!BlackListage() ||
                   BlackListage()->AdresseAutoriseePourGenre(TexteIpDeSocket(Emetteur->AdresseSocket), Genre));
  if (Ok) {
    // The record is filled only after the kind has been accepted, so a refused client keeps its
    // former kind.
    Emetteur->GenreProcess = Hote->GenreProcess;
    Emetteur->NomHote = Hote->Nom.substr(0, TailleMaxNomHoteClient);
    Emetteur->VersionHote = Hote->Version;
    SignalerChangementClients(Emetteur->IdentProfilServeur);
    if (SurReceptionHostClient) SurReceptionHostClient(*this, AdresseEmetteur, {Donnees, Taille});
  } else {
    FCourant = Emetteur;
    DeconnecterCourant(MDA_AdresseIpInterditeACeTypeDeClient, 0);
  }
  // Looked up again because the signals and the disconnection above may have removed the record.
  // Secondaries get no answer, since the primary receives it for the socket.
  Emetteur = ClientParIdent(Ident);
  if (Emetteur && Emetteur->Principale()) RepondreHostServeur(AdresseClient(Ident));
  return Ok;
}

bool TCommunicationTcpServeur::TraiterDemanderHost(const TypeOctetsAdresseSocket&,
                                                   const TypeAdresseConnexion& AdresseEmetteur, const uint8_t*, size_t) {
  RepondreHostServeur(AdresseClient(AdresseEmetteur.IdentConnexion));
  return true;
}

bool TCommunicationTcpServeur::TraiterDeconnexion(const TypeOctetsAdresseSocket& AdresseSocket,
                                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                                  size_t Taille) {
  const TypeClient* Emetteur = ClientParIdent(AdresseEmetteur.IdentConnexion);
  if (!Emetteur) return false;
  // A logical connection leaving keeps its socket: the frames behind it are read now, not at the
  // socket's next data, which may never come.
  const bool Secondaire = !Emetteur->Principale();
  // Secondaire is worked out before this call, which may retire the sender.
  TCommunicationTcp::TraiterDeconnexion(AdresseSocket, AdresseEmetteur, Donnees, Taille);
  return Secondaire;
}

bool TCommunicationTcpServeur::TraiterDemanderInfosVersion(const TypeOctetsAdresseSocket&,
                                                           const TypeAdresseConnexion& AdresseEmetteur, const uint8_t*,
                                                           size_t) {
  uint8_t Octets[TailleVersion];
  EcrireVersion(CrochetVersionProgramme ? CrochetVersionProgramme() : VersionIntegree(), Octets);
  EnvoyerMessageReseau(AdresseClient(AdresseEmetteur.IdentConnexion), CM_ENVOYER_INFOS_VERSION, 0, Octets,
                       sizeof Octets);
  return true;
}

bool TCommunicationTcpServeur::TraiterDemanderIdentConnexion(const TypeOctetsAdresseSocket& AdresseSocket,
                                                             const TypeAdresseConnexion& AdresseEmetteur,
                                                             const uint8_t* Donnees, size_t) {
  // Opens a logical connection on the sender's socket and sends back its number. A refusal gets no
  // reply, and each path returns true so that the socket's other messages are still read.
  TypeClient* Emetteur = ClientParIdent(AdresseEmetteur.IdentConnexion);
  if (!Emetteur) return true;
  // Login is judged on the primary at the top of the chain, so a secondary may ask without being
  // logged in itself.
  const TypeClient* Principal = PrincipalDe(Emetteur->IdentConnexion);
  // Logical connections are for a session already logged in, and count among the connections.
  if (!Principal || !Principal->Identifiee()) return true;
  if (FClients.size() >= Limites.ConnexionsMax) {
    Noter(CategorieConnexion, AdresseSocket);
    return true;
  }
  const int32_t Valeur = LireLE<int32_t>(Donnees);
  const int32_t Nouveau = FProchainIdent;
  try {
    auto Secondaire = std::make_unique<TypeClient>();
    Secondaire->IdentConnexion = Nouveau;
    // The parent is the sender itself, not the top of the chain. This is what makes chains of
    // several links, which PrincipalDe and Retirer follow.
    Secondaire->IdentPrincipal = Emetteur->IdentConnexion;
    Secondaire->AdresseSocket = Emetteur->AdresseSocket;
    Secondaire->HeureConnexion = HorlogeReseau().DateHeureCourante();
    Secondaire->ConnexionPrincipale = Emetteur->OctetCreation;
    Secondaire->IdentProfilServeur = Emetteur->IdentProfilServeur;
    TVerrouClients Verrou;
    FClients.emplace(Nouveau, std::move(Secondaire));
  } catch (const std::bad_alloc&) {
    return true;
  }
  ++FProchainIdent;
  // Copied before the callback, which may disconnect the sender.
  const int32_t IdentEmetteur = Emetteur->IdentConnexion;
  const uint32_t Profil = Emetteur->IdentProfilServeur;
  if (SurCreationClient) SurCreationClient(*this, Nouveau);
  EnvoyerIdentConnexion(IdentEmetteur, Valeur, Nouveau);
  SignalerChangementClients(Profil);
  return true;
}

bool TCommunicationTcpServeur::TraiterEnvoyerInfoClientConnecte(const TypeOctetsAdresseSocket&,
                                                                const TypeAdresseConnexion& AdresseEmetteur,
                                                                const uint8_t* Donnees, size_t) {
  TypeClient* Emetteur = ClientIdentifie(AdresseEmetteur.IdentConnexion);
  if (!Emetteur) return true;
  Emetteur->InfosClient = LireChaineCourte(Donnees, TailleMaxInfosClient);
  // Copies for the callback at the end: the signal in between may lead to this client's removal.
  const int32_t Ident = Emetteur->IdentConnexion;
  const std::string Infos = Emetteur->InfosClient;
  SignalerChangementClients(Emetteur->IdentProfilServeur);
  if (SurReceptionInfosClient) SurReceptionInfosClient(*this, Ident, Infos);
  return true;
}

bool TCommunicationTcpServeur::TraiterEnvoyerTraitementLong(const TypeOctetsAdresseSocket&,
                                                            const TypeAdresseConnexion& AdresseEmetteur,
                                                            const uint8_t* Donnees, size_t) {
  const TypeClient* Emetteur = ClientIdentifie(AdresseEmetteur.IdentConnexion);
  if (!Emetteur) return true;
  const int32_t Ident = Emetteur->IdentConnexion;
  const TypeEtatTraitementLong Etat = LireEtatTraitementLong(Donnees);
  // A flag equal to the current one is refused with 0. From 0, a first client sending 1 gets 1
  // back and the others are told; a second one sending 1 gets 0. Going back to 0 is accepted and
  // also answered with 0, so that byte alone does not tell a release from a refusal.
  if (Etat.Drapeau == FTraitementLongEnCours) {
    const uint8_t Refus = 0;
    EnvoyerMessageReseau(AdresseClient(Ident), CM_REPONDRE_TRAITEMENT_LONG, 0, &Refus, 1);
    return true;
  }
  FTraitementLongEnCours = Etat.Drapeau;
  EnvoyerMessageReseau(AdresseClient(Ident), CM_REPONDRE_TRAITEMENT_LONG, 0, &Etat.Drapeau, 1);
  uint8_t Octets[TailleEtatTraitementLong];
  EcrireEtatTraitementLong(Etat, Octets);
  // Mode 4 with the sender's number: the other logged-in clients are told, while the sender
  // already has its answer.
  EnvoyerMessageReseau({Ident, 4}, CM_TRAITEMENT_LONG_MODIFIE, 0, Octets, sizeof Octets);
  return true;
}

bool TCommunicationTcpServeur::TraiterSauverStream(const TypeOctetsAdresseSocket&,
                                                   const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                                   size_t) {
  const TypeClient* Emetteur = ClientIdentifie(AdresseEmetteur.IdentConnexion);
  // StreamInfosUtilisateur is the highest kind accepted; larger values are ignored without an
  // answer. The server then asks the client for the stream in return.
  if (Emetteur && Donnees[0] <= StreamInfosUtilisateur) DemanderStream(AdresseClient(Emetteur->IdentConnexion), Donnees[0]);
  return true;
}

bool TCommunicationTcpServeur::TraiterRequeteHttpVide(const TypeOctetsAdresseSocket&,
                                                      const TypeAdresseConnexion& AdresseEmetteur, const uint8_t*,
                                                      size_t) {
  EnvoyerMessageVide(AdresseClient(AdresseEmetteur.IdentConnexion), CM_REPONSE_HTTP_VIDE, 0);
  return true;
}

// --- Unit ------------------------------------------------------------------------------------------

void InitialiserUniteCommunicationTcpServeur() {
  TracerModule("Initialisation du module CommunicationTcpServeur.");
  // Until this runs, TVerrouClients locks nothing, so it has to come before clients are used from
  // several threads.
  GVerrouClients = std::make_unique<std::recursive_mutex>();
  static TypeChaineRessource* const Chaines[] = {&CommunicationTcpServeur_RS_PortInconnu_S,
                                                 &CommunicationTcpServeur_RS_PortUtilise_S};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteCommunicationTcpServeur() {
  // From here on the guards lock nothing again. No guard may be alive at this point, because its
  // destructor would find no mutex to unlock.
  GVerrouClients.reset();
  TracerModule("Finalisation du module CommunicationTcpServeur.");
}

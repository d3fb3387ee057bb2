// The server end of the TCP protocol: it listens on the planning's port, keeps one record per
// connection, admits or refuses peers, routes every outgoing frame to the connections an address
// designates (enciphered for each), and answers the transport messages (host records, version,
// secondary connections, long operations, stream saving). The sessions stand on it.
//
// It is the front line, so what it lets in, and for how long, bounds what a hostile peer can do:
// - the sender is the socket, not the header: a message's connection number must be the socket's
//   own (0 reads as it) or one of its secondary connections; any other is dropped and scored
//   "EchangeDonnées", so no client speaks, logs in or out as another;
// - connections are capped (`TypeLimitesConnexions`, from the settings store): in all, not logged
//   in, and not logged in per address; past the global cap of connections not logged in, the oldest
//   one of the address holding the most is dropped, so neither one address nor a thousand can lock
//   the others out; each refusal is scored "Connexion";
// - a primary connection that has not logged in within its deadline is dropped (a person may be
//   typing a password), and so is one whose started frame gets no byte for its own deadline;
// - before authentication a frame body is small (the login messages are under 1 KiB), and the
//   buffers of every connection not logged in together stay under a budget;
// - a secondary connection is made only for a logged-in primary and its host record is checked
//   like a primary's; the long-operation notice, the client text and the stream saving are taken
//   only from logged-in connections.
//
// A secondary connection is a logical connection carried by the socket of a primary one: it has
// its own number and record but no socket, and its frames go out on its primary's socket with the
// primary's cipher. Connection numbers start at 1 and are never given twice while the component
// lives.
//
// The client table keeps its records in connection-number order, which is the order of their
// creation and of every walk. Routines that look a record up position the table's current record
// (`EnregistrementCourant`); walks save and restore it. A record leaves the table when its socket
// closes (its secondaries first) but is freed only from a deferred call, never while one of its
// notifications runs. Main thread only; the table also changes under the unit's lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/BlackListageClientServeur.h"
#include "network/CommunicationTcp.h"
#include "network/EnvoiHost.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Protocole.h"
#include "runtime/Version.h"

struct TypeProfilServeur;
struct TypeAffectationUtilisateur;

// The session state of a connection; below `DemandeModif` the connection is logged in.
enum TypeStatutConnection : uint8_t {
  AutoriseModif,
  AutoriseModifRestreinte,
  AutoriseConsult,
  DemandeModif,
  DemandeModifRestreinte,
  DemandeConsult,
  NonAutorise,
  DemandeInvite,
  DemandeAdmin,
  DemandeAutomatique,
};

inline constexpr size_t TailleMaxNomHoteClient = 40;
inline constexpr size_t TailleMaxInfosClient = 100;
inline constexpr size_t TailleInfosClientConnecte = 101;
inline constexpr size_t TailleDonneesSession = 32;

// CM_ENVOYER_TRAITEMENT_LONG and CM_TRAITEMENT_LONG_MODIFIE: byte 0 the flag, 1..201 the description
// (ShortString[200]).
inline constexpr size_t TailleEtatTraitementLong = 202;
inline constexpr size_t TailleMaxDescriptionTraitementLong = 200;
struct TypeEtatTraitementLong {
  uint8_t Drapeau = 0;
  std::string Description;  // at most 200
};
void EcrireEtatTraitementLong(const TypeEtatTraitementLong& Etat, uint8_t (&Octets)[TailleEtatTraitementLong]);
TypeEtatTraitementLong LireEtatTraitementLong(const uint8_t* Octets);

// CM_ENVOYER_IDENT_CONNEXION: the value the client chose, then the new number.
inline constexpr size_t TailleEnvoyerIdentConnexion = 8;
// CM_REPONDRE_ORDRE_UTIL: the result byte, then an Int32.
inline constexpr size_t TailleRepondreOrdreUtil = 5;
// CM_REPONDRE_AUTHENTIFICATION: the payload bytes made random unless kept.
inline constexpr size_t DebutAleaReponseAuthentification = 33;
inline constexpr size_t TailleAleaReponseAuthentification = 16;

// The address kind a process kind is held to; AdresseErreur for a kind no peer may announce.
TypeGenreAdresseSecurite GenreAdressePourProcess(uint8_t Genre);

// The bounds the server holds its peers to. Read from the settings store (`LireLimitesConnexions`);
// a missing or non-positive setting keeps its default.
struct TypeLimitesConnexions {
  size_t ConnexionsMax = 1024;                 // records, secondaries included
  size_t NonIdentifieesMax = 256;              // primary connections not logged in
  size_t NonIdentifieesParAdresseMax = 16;     // of them from one IPv4 address
  uint32_t DelaiLoginMs = 120000;              // to log in, from the accept
  uint32_t DelaiTrameMs = 30000;               // between two bytes of a started frame
  uint32_t TailleTrameAvantAuthentification = 64 * 1024;  // largest frame body before authentication
  size_t TailleTamponsNonIdentifiees = 64u * 1024 * 1024;  // input and output of those not logged in
};
// Where the limits are read: machine level, then user level.
inline constexpr char CheminReglagesConnexionsServeur[] = "SOFTWARE\\Veltoria\\Corvala\\Serveur\\Connexion";
inline constexpr char NomReglageConnexionsMax[] = "Connexions Max";
inline constexpr char NomReglageNonIdentifieesMax[] = "Connexions Non Identifiees Max";
inline constexpr char NomReglageNonIdentifieesParAdresse[] = "Connexions Non Identifiees Par Adresse";
inline constexpr char NomReglageDelaiLogin[] = "Delai Login";
inline constexpr char NomReglageDelaiTrame[] = "Delai Trame";
inline constexpr char NomReglageTailleTrameAvantAuthentification[] = "Taille Trame Avant Authentification";
inline constexpr char NomReglageTailleTamponsNonIdentifiees[] = "Taille Tampons Non Identifiees";
// Each a 32-bit number: the machine level, else the user level; one that is missing, not a number
// or not above 0 keeps its default.
TypeLimitesConnexions LireLimitesConnexions();

// The record of a connection.
class TypeClient : public TConnexionTcp {
 public:
  TypeClient();
  ~TypeClient();

  TypeGenreProcess GenreProcess = GP_Inconnu;  // announced by the host record
  std::string NomHote;                         // announced, at most 40 bytes
  TypeVersion VersionHote;                     // announced
  int32_t IdentPrincipal = 0;                  // equal to IdentConnexion for a primary connection
  int32_t IdentConnexionServeur = 0;           // this connection on the controller link (sessions)
  uint32_t IdentProfilServeur = 0;             // the server profile the session works on (sessions)
  uint8_t EtatSession = 1;
  uint8_t StatutConnexion = NonAutorise;       // a TypeStatutConnection
  uint8_t OctetSession = 0;                    // sessions
  std::string CodeUtilisateur;                 // at most 3
  std::unique_ptr<TMotDePasse> MotDePasse1;    // the coded login holder
  std::array<uint8_t, TailleDonneesSession> DonneesSession{};
  std::unique_ptr<TMotDePasse> MotDePasse2;    // the coded password holder
  double HeureConnexion = 0;                   // date and time of the accept
  bool ModeExclusifClient = false;
  bool VerrouModeExclusifClient = false;
  std::string InfosClient;                     // sent by the client, at most 100 bytes
  std::unique_ptr<plateforme::IMinuterie> Minuterie;  // UDP peers only
  uint8_t ConnexionPrincipale = 1;             // 1 for an accepted connection
  uint8_t OctetCreation = 1;                   // sessions
  // What the sessions keep besides.
  std::string LoginEtendu;      // at most 30
  int32_t IdentifiantEtendu = 0;
  bool StreamRefuse = false;

  bool Principale() const { return IdentConnexion == IdentPrincipal; }
  bool Identifiee() const { return StatutConnexion < DemandeModif; }
  // Both cipher settings keyed: the authentication is done.
  bool Authentifiee() const { return InfosEmission.Mode >= 2 && InfosReception.Mode >= 2; }

 private:
  friend class TCommunicationTcpServeur;
  std::unique_ptr<plateforme::IMinuterie> FMinuterieLogin;
  std::unique_ptr<plateforme::IMinuterie> FMinuterieTrame;
  bool FRetire = false;     // out of the table, waiting to be freed
  bool FMessageRecu = false;  // a well-formed message came: a peer that speaks the protocol
  int FEnTraitement = 0;    // its frames are being handled: not freed meanwhile
};

class TCommunicationTcpServeur : public TCommunicationTcp {
 public:
  // A record changed: the profile number of the record, 0 when none or many.
  using TypeSurChangementClientsConnectes = std::function<void(TCommunicationTcpServeur& Emetteur, uint32_t IdentProfilServeur)>;
  // May this connection run this request / network order?
  using TypeSurTraitementRequeteAutorise =
      std::function<bool(TCommunicationTcpServeur& Emetteur, int32_t IdentConnexion, uint32_t CodeRequete)>;
  using TypeSurOrdreReseauAutorise =
      std::function<bool(TCommunicationTcpServeur& Emetteur, int32_t IdentConnexion, const std::string& NomOrdre)>;
  // The text a client sent about itself (at most 100 bytes, as sent).
  using TypeSurReceptionInfosClient =
      std::function<void(TCommunicationTcpServeur& Emetteur, int32_t IdentConnexion, const std::string& Infos)>;
  // A connection was accepted: its number, 0.
  using TypeSurConnexionDeconnexion =
      std::function<void(TCommunicationTcpServeur& Emetteur, int32_t IdentConnexion, int32_t IdentAutre)>;
  using TypeSurCommunicationPrete = std::function<void(TCommunicationTcpServeur& Emetteur, int32_t IdentConnexion)>;
  // A connection's record was made: a connection accepted (and allowed), or a secondary one.
  using TypeSurCreationClient = std::function<void(TCommunicationTcpServeur& Emetteur, int32_t IdentConnexion)>;
  using TypeSurRemplirHostServeur = std::function<void(TypeEnvoiHostServeur& Hote)>;
  using TypeVersionProgramme = std::function<TypeVersion()>;

  // Inactive, no table; the limits read from the settings store.
  explicit TCommunicationTcpServeur(plateforme::IBoucle& Boucle);
  ~TCommunicationTcpServeur() override;

  TypeLimitesConnexions Limites;

  TypeSurChangementClientsConnectes SurChangementClientsConnectes;
  TypeSurTraitementRequeteAutorise SurTraitementRequeteAutorise;
  TypeSurOrdreReseauAutorise SurOrdreReseauAutorise;
  TypeSurReceptionInfosClient SurReceptionInfosClient;
  TypeSurConnexionDeconnexion SurConnexionDeconnexion;
  TypeSurCommunicationPrete SurCommunicationPrete;
  TypeSurCreationClient SurCreationClient;
  // Fills the host record answered to clients (created with this machine's name, the bound port
  // and the program's version).
  TypeSurRemplirHostServeur SurRemplirHostServeur;
  // The program's version record answered to CM_DEMANDER_INFOS_VERSION; empty: the built-in one.
  TypeVersionProgramme CrochetVersionProgramme;
  static TypeVersion VersionIntegree();

  // The port the listening socket is bound to; 0 while inactive.
  uint16_t PortLie() const { return FPortLie; }
  uint8_t TraitementLongEnCours() const { return FTraitementLongEnCours; }
  // Records in the table, secondaries included.
  size_t NombreClients() const { return FClients.size(); }

  // --- The client table

  // The current record (null when none), read under the unit's lock.
  TypeClient* EnregistrementCourant();
  // Each positions the current record; False (no current record) when none matches.
  bool TrouverClient(int32_t IdentConnexion);
  bool TrouverClientParSocket(int Descripteur);
  bool TrouverClientParAdresse(const TypeOctetsAdresseSocket& AdresseSocket);
  bool TrouverClientParIdentServeur(int32_t IdentConnexionServeur);
  // Calls Action on each record in table order until it answers True (then True); the current
  // record is the same after. Records removed meanwhile are skipped.
  bool ParcourirClients(const std::function<bool(TypeClient& Client)>& Action);

  // --- Disconnections

  // The connection of that number (see DeconnecterCourant); nothing when unknown.
  void DeconnecterIdent(int32_t IdentConnexion, uint8_t Raison, double Parametre);
  // The current record: with a reason, CM_DECONNEXION (reason, parameter) is sent to it. A primary
  // connection then stops reading and closes once its queue is drained, or after a second; without
  // a reason it closes at once. A secondary connection leaves the table (its primary stays).
  void DeconnecterCourant(uint8_t Raison, double Parametre);

  // --- Send routines
  bool EnvoyerIdentConnexion(int32_t IdentConnexion, int32_t Valeur, int32_t Nouveau);
  // To every logged-in connection but IdentExclu.
  bool EnvoyerDebutRequete(int32_t IdentExclu = 0);
  bool EnvoyerFinRequete(int32_t IdentExclu = 0);
  // To every logged-in connection.
  bool DiffuserOrdreModif(std::span<const uint8_t> Donnees);
  // To every connection when Tous, else to every logged-in one.
  bool DiffuserOrdreModifUtil(std::span<const uint8_t> Donnees, bool Tous);
  bool EnvoyerReconnexion(int32_t IdentConnexion);
  bool RepondreLogin(int32_t IdentConnexion, uint8_t Statut, uint8_t Resultat);
  // To a known connection only; the first payload byte is 0 when not Ok.
  bool RepondreIdentification(int32_t IdentConnexion, bool Ok, std::span<const uint8_t> Donnees);
  // To a known connection only; payload bytes 33..48 random unless Garder.
  bool RepondreAuthentification(int32_t IdentConnexion, std::span<const uint8_t> Donnees, bool Garder);
  bool RepondreDemModeExclusif(const TypeAdresseConnexion& Adresse, bool Ok);
  bool RepondreLibModeExclusif(const TypeAdresseConnexion& Adresse, bool Ok);
  bool EnvoyerProfilServeur(const TypeAdresseConnexion& Adresse, const TypeProfilServeur& Profil);
  bool EnvoyerFinProfilsServeurs(const TypeAdresseConnexion& Adresse);
  // One coded group record, one coded user record (users/SerialisationUtilisateurs.h).
  bool EnvoyerProfilsUtilisateurs(const TypeAdresseConnexion& Adresse, std::span<const uint8_t> Groupe);
  bool EnvoyerUtilisateurs(const TypeAdresseConnexion& Adresse, std::span<const uint8_t> Utilisateur);
  bool EnvoyerAffectation(const TypeAdresseConnexion& Adresse, const TypeAffectationUtilisateur& Affectation);
  bool EnvoyerFinInfosUtilisateurs(const TypeAdresseConnexion& Adresse);
  bool RepondreOrdreUtil(const TypeAdresseConnexion& Adresse, bool Ok, int32_t Ident);
  // The server's host record to the address.
  bool RepondreHostServeur(const TypeAdresseConnexion& Adresse);

  // --- What the sessions call
  TypeAdresseConnexion AdresseTous() const override { return {0, 1}; }
  TypeAdresseConnexion AdresseClient(int32_t IdentConnexion) const override { return {IdentConnexion, 2}; }
  TypeAdresseConnexion AdresseParDefaut() const override { return {0, 0}; }
  bool LireInfosClient(int32_t IdentConnexion, TypeInfosConnexion& Emission, TypeInfosConnexion& Reception) override;
  bool EcrireInfosClient(int32_t IdentConnexion, const TypeInfosConnexion& Emission,
                         const TypeInfosConnexion& Reception) override;
  bool DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre) override;
  using TCommunicationTcp::CreerStreamEnvoi;
  using TCommunicationTcp::CreerStreamReception;
  using TCommunicationTcp::LibererStreamEnvoi;
  using TCommunicationTcp::LibererStreamReception;
  using TCommunicationTcp::LireEtatStreamEnvoi;
  using TCommunicationTcp::LireEtatStreamReception;
  // Exclusive mode. A client's flag: refused for an unknown connection, an unchanged flag or while
  // the mode is locked. A client's lock: for that logged-in client connection, or for every one
  // when IdentConnexion is 0; the server's lock then follows whether any client locks.
  bool SetModeExclusifClient(bool Valeur, int32_t IdentConnexion) override;
  bool SetVerrouModeExclusifClient(bool Valeur, int32_t IdentConnexion) override;

 protected:
  bool Activer() override;
  void Desactiver(uint8_t Raison) override;
  std::string LirePort() const override;

  // After a client's flag changed, the server's mode follows its logged-in clients.
  void DiffuserModeExclusif(bool Valeur, TypeGenreProcess Genre, const TypeAdresseConnexion& Adresse) override;

  bool LireInfosConnexion(TConnexionTcp& Connexion, int Sens, TypeInfosConnexion*& Infos,
                          TBufferDynamique*& Tampon) override;
  bool RequeteAutorisee(int32_t IdentConnexion, uint32_t CodeRequete) override;
  bool OrdreReseauAutorise(int32_t IdentConnexion, const std::string& NomOrdre) override;
  bool AdresseIpAutorisee(const std::string& AdresseIp) override;
  // Takes an accepted socket (from Nouvelle) into a new record, or leaves it there to be closed.
  void SurConnexion(TConnexionTcp& Nouvelle) override;
  void SurDeconnexion(TConnexionTcp& Connexion) override;
  void DeconnecterClient(TConnexionTcp& Connexion, uint8_t Raison) override;

  TConnexionTcp* ConnexionParIdent(int32_t IdentConnexion) override;
  void Destinataires(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Connexions) override;
  void TraiterTamponConnexion(TConnexionTcp& Connexion, TBufferDynamique& Tampon,
                              const TypeInfosConnexion& InfosReception) override;
  void EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) override;

  bool TraiterEnvoyerHost(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                          const uint8_t* Donnees, size_t Taille) override;
  bool TraiterDemanderHost(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                           const uint8_t* Donnees, size_t Taille) override;
  // A logical connection leaving leaves its socket open: the frames behind its notice are read at
  // once. A primary's own notice stops the reading.
  bool TraiterDeconnexion(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                          const uint8_t* Donnees, size_t Taille) override;

 private:
  using TypeTable = std::map<int32_t, std::unique_ptr<TypeClient>>;

  bool TraiterDemanderInfosVersion(const TypeOctetsAdresseSocket& AdresseSocket,
                                   const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool TraiterDemanderIdentConnexion(const TypeOctetsAdresseSocket& AdresseSocket,
                                     const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerInfoClientConnecte(const TypeOctetsAdresseSocket& AdresseSocket,
                                        const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                        size_t Taille);
  bool TraiterEnvoyerTraitementLong(const TypeOctetsAdresseSocket& AdresseSocket,
                                    const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool TraiterSauverStream(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                           const uint8_t* Donnees, size_t Taille);
  bool TraiterRequeteHttpVide(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                              const uint8_t* Donnees, size_t Taille);

  // The record of a number still in the table; null otherwise. Does not move the current record.
  TypeClient* ClientParIdent(int32_t IdentConnexion) const;
  // The primary connection a number leads to through IdentPrincipal; null when none.
  TypeClient* PrincipalDe(int32_t IdentConnexion) const;
  // Makes the first record that meets Critere the current one.
  bool TrouverPremier(const std::function<bool(const TypeClient& Client)>& Critere);
  // The logged-in record of the sender, null when unknown or not logged in.
  TypeClient* ClientIdentifie(int32_t IdentConnexion) const;
  // Accepts the waiting connections.
  void Accepter();
  // Scores a category against the IP of a socket address (nothing without a black list).
  void Noter(const char* Categorie, const TypeOctetsAdresseSocket& AdresseSocket);
  // Primary connections not logged in: in all, and from the IP of this address.
  size_t NombreNonIdentifiees() const;
  size_t NombreNonIdentifieesDe(uint32_t Ip) const;
  // Drops the oldest connection not logged in of the address holding the most.
  void EvincerNonIdentifiee();
  // Drops connections not logged in, largest buffers first, while theirs pass the budget.
  void ControlerTamponsNonIdentifiees();
  // Takes a record out of the table (its secondaries first when Secondaires): the records are
  // freed later; the peer-freed event fires for it when Notifier.
  void Retirer(TypeClient& Client, bool Notifier);
  // Frees the records taken out, except those whose frames are being handled.
  void LibererRetires();
  // Recomputes the server's exclusive mode, then fires the clients-changed event.
  void SignalerChangementClients(uint32_t IdentProfilServeur);
  void RecalculerModeExclusif();
  // Closes every primary socket and empties the table.
  void ViderTable();

  TypeTable FClients;
  TypeClient* FCourant = nullptr;
  std::vector<std::unique_ptr<TypeClient>> FRetires;
  bool FLiberationPrevue = false;
  int32_t FProchainIdent = 1;
  uint8_t FTraitementLongEnCours = 0;
  plateforme::TEcouteTcp FEcoute;
  std::unique_ptr<plateforme::IVeille> FVeilleEcoute;
  uint16_t FPortLie = 0;
};

extern TypeChaineRessource CommunicationTcpServeur_RS_PortInconnu_S;
extern TypeChaineRessource CommunicationTcpServeur_RS_PortUtilise_S;

void InitialiserUniteCommunicationTcpServeur();
void FinaliserUniteCommunicationTcpServeur();

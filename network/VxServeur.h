// The server end of the sessions: the component that turns a TCP connection into a logged-in
// client. It owns a UDP server (presence) and a TCP server (connections) and the black list they
// share, and handles identification, authentication, login and logout, the lists of the users
// base, and the exclusive-mode messages (answered by the data server, which derives from it).
//
// With a partner (the controller link), identification, authentication, login and logout are the
// controller's: they are sent on to the controller for the connection's number on that link, and
// the controller link brings the answers back. A connection that has no number on the link yet is
// not relayed (number 0 is the link's own session at the controller). The relayed login always
// names the profile the partner serves, whatever the client named.
//
// Without a partner the component decides a login itself from the user's group on the profile and
// the kind of session asked (`DeciderLogin`); this is how a server alone, and the stand-in
// controller for its client connections, decide.
//
// What a connection may have:
// - a stream only once logged in (state below 3) on a keyed connection (both cipher settings in
//   mode 2 or 3), whatever the kind of stream;
// - the server profiles without a login, for the process kinds 2 to 6;
// - the users base once logged in: with every password only a server-kind peer (kinds 2, 4, 5, 6)
//   whose address lies in a range of the black list's lists for its kind (a peer's kind is only
//   its own claim); any other gets the client's rule: every user, with a password only for its
//   own user, unless its user is an administrator.
// Session keys, passwords and coded holders are never traced.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "network/BlackListageClientServeur.h"
#include "network/CommunicationTcpServeur.h"
#include "network/CommunicationUdpServeur.h"
#include "network/VxClientServeur.h"

// The reason byte of a login answer.
enum TypeResultatReponseLogin : uint8_t {
  LoginOk,
  UtilisateurDejaLogue,
  LoginDejaConnecte,
  MotDePasseIncorrect,
  LoginInconnu,
  GroupeInconnu,
  SessionNonPermise,
  ConnexionInternetInterdite,
  ConnexionRefusee,
  ConnexionPointNetRefusee,
};
// The reason of a login answer in words (Windows-1252), from the language module; empty for a
// reason this list does not know.
std::string TexteRaisonLogin(uint8_t Raison);

// The black-list categories of the sessions, with their penalty and their bonus.
inline constexpr char CategorieIdentification[] = "Identification";
inline constexpr char CategorieAuthentification[] = "Authentification";

// CM_DEMANDER_LOGIN: Int32 server-profile number, byte asked state, 3 bytes without meaning.
inline constexpr size_t TailleDemanderLogin = 8;

// The options of a server (the component reads none; the console keeps them).
enum TOption : uint8_t { TrayIcon, ChargementBase, SPRObligatoire, IpMail };
using TypeOptions = uint8_t;  // bit n: option n
inline constexpr TypeOptions BitOption(TOption Option) { return static_cast<TypeOptions>(1u << Option); }

class TVxServeur : public TVxClientServeur {
  KY_CLASSE(TVxServeur, TVxClientServeur)
 public:
  using TypeSurNotificationServeur = std::function<void(TVxServeur& Emetteur)>;
  // The connected clients changed: the number of the server profile concerned (0 none or many).
  using TSurChangementClientsConnectes = std::function<void(TVxServeur& Emetteur, uint32_t IdentProfilServeur)>;
  // Fills the host record this server answers with (TCP port set before, profile after).
  using TRemplirHostServeur = std::function<void(TVxServeur& Emetteur, TypeEnvoiHostServeur& Hote)>;
  // A client's host record arrived (its bytes as received).
  using TSurReceptionHostClient =
      std::function<void(TVxServeur& Emetteur, int32_t IdentConnexion, std::span<const uint8_t> Hote)>;
  using TSurTraitementRequeteAutorise =
      std::function<bool(TVxServeur& Emetteur, int32_t IdentConnexion, uint32_t CodeRequete)>;
  using TSurTraitementOrdreReseauAutorise =
      std::function<bool(TVxServeur& Emetteur, int32_t IdentConnexion, const std::string& NomOrdre)>;
  // A guest's access check: the connection's extended identifier; sets the reason, True accepts.
  using TOnVerifierAccesInvite =
      std::function<bool(TVxServeur& Emetteur, int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat)>;
  // A client's record was made, for the console to show it: a peer of the UDP server (its peer
  // number), or a connection of the TCP server, accepted or secondary (its connection number).
  using TSurDemandeCreationClient = std::function<void(TVxServeur& Emetteur, int32_t IdentConnexion)>;

  // GP_Serveur, UDP and TCP used, no base loaded; the black list with its four categories, a UDP
  // server and a TCP server on the loop, both given the black list; the ports reset.
  explicit TVxServeur(plateforme::IBoucle& Boucle);
  // Saved ports cleared, protocol window closed, then the communications closed and freed.
  ~TVxServeur() override;

  TCommunicationUdpServeur* UdpServeur() const { return FUdpServeur; }
  TCommunicationTcpServeur* TcpServeur() const { return FTcpServeur; }
  TClassBlackListageClientServeur& BlackListage() { return FBlackListage; }

  // --- Fields and properties
  bool UtiliserUdp = true;
  bool UtiliserTcp = true;
  bool BaseChargee() const { return FBaseChargee; }
  // Unchanged: nothing. False deactivates (MDA_Silencieux, both); then OnBaseChargeeChange.
  void SetBaseChargee(bool Valeur);
  const std::string& NomBase() const { return FNomBase; }
  // Stores it and fires OnNomBaseChange.
  void SetNomBase(std::string_view Nom);
  // The port texts restored by ReinitialiserPorts; "0" until the console's settings are loaded.
  std::string PortUdpInitial = "0";
  std::string PortTcpInitial = "0";
  // The loaded settings' ports become the ones restored.
  void MemoriserPortsInitiaux();
  TypeOptions Options = 0;
  // The local port texts of the UDP and TCP servers.
  std::string PortUdpServeur() const;
  std::string PortTcpServeur() const;
  void SetPortUdpServeur(std::string_view Port) { SetPortUdpLocal(Port); }
  void SetPortTcpServeur(std::string_view Port) { SetPortTcpLocal(Port); }

  // --- Events
  TypeSurNotificationServeur OnNomBaseChange;
  TypeSurNotificationServeur OnBaseChargeeChange;
  TypeSurNotificationServeur SurChangementClientsPresents;  // the UDP server's peers changed
  TSurChangementClientsConnectes SurChangementClientsConnectes;
  // The UDP server's peers that told who they are (their host record) changed: the clients this
  // server may contact.
  TypeSurNotificationServeur SurChangementClientsAContacter;
  TSurDemandeCreationClient SurDemandeCreationClientPresent;   // a peer of the UDP server
  TSurDemandeCreationClient SurDemandeCreationClientConnecte;  // a connection of the TCP server
  // Stored in the UDP server.
  void SetSurDetectionServeurPresent(TCommunicationUdpServeur::TypeSurDetectionServeurPresent Evenement);
  TRemplirHostServeur RemplirHost;
  TSurReceptionHostClient SurReceptionHostClient;
  TSurTraitementRequeteAutorise SurTraitementRequeteAutorise;
  TSurTraitementOrdreReseauAutorise SurTraitementOrdreReseauAutorise;
  TOnVerifierAccesInvite SurVerifierAccesServeur, SurVerifierAccesServeurHttp, SurVerifierAccesRelais,
      SurVerifierAccesEtendu;

  // --- Operations
  using TVxClientServeur::Activer;
  // UDP then TCP as used and not active; a TCP that fails closes the UDP again (reason 0). Never
  // raises: any failure leaves both closed. True when what is used is active.
  bool Activer();
  bool RepondreLogin(int32_t IdentConnexion, uint8_t Etat, uint8_t Raison);
  // Positions the client table; True when found.
  bool ClientExiste(int32_t IdentConnexion);
  bool ClientExisteParConnexionRelais(int32_t IdentConnexionServeur);
  // The current client changed: the connected-clients event with its profile; when Diffuser and
  // the server is in exclusive mode, that client is told the mode again.
  void NotifierChangementClients(bool Diffuser);
  // The host record's filler of both communications: TCP port, RemplirHost, the version text
  // emptied, the served profile.
  void RemplirHostServeur(TypeEnvoiHostServeur& Hote);
  void DeconnecterClient(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Raison);
  void AfficherTraceProtocole();
  // CM_RECONNEXION to one connection: its client link identifies itself again.
  bool DemanderReconnexion(int32_t IdentConnexion);
  bool DemandeStreamAutorisee(const TypeAdresseConnexion& Adresse, uint8_t Genre) override;
  // A logged-in connection, then SurTraitementRequeteAutorise (accepting when unassigned).
  bool TraitementRequeteAutorise(int32_t IdentConnexion, uint32_t CodeRequete);
  bool TraitementOrdreReseauAutorise(int32_t IdentConnexion, const std::string& NomOrdre);
  // The connection's number on the controller link; 0 when unknown or none yet.
  int32_t ConnexionRelais(int32_t IdentConnexion) override;
  // The local ports to their saved texts, the remote ones to "0", the options emptied.
  void ReinitialiserPorts() override;
  void ConfigurerUdp() override;
  void ConfigurerTcp() override;

  // --- Requests and broadcasts
  // Runs a request as the requesting connection's user: CodeUtilisateurCourant set to the code of
  // its record, CM_DEBUT_REQUETE to every logged-in connection, the inherited execution (the
  // request event in link mode 0), CM_FIN_REQUETE, the code put back; the closing notice and the
  // code are also done when the execution throws. The whole runs in a group of sends: each
  // connection gets its frames of the request in one send at the end, the requester's with its
  // answer (see `TGroupeEnvois`).
  void ExecuterRequete(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                       std::span<const uint8_t> Parametre) override;
  // CM_ENVOYER_ORDRE_MODIF with the payload, to every logged-in connection.
  bool DiffuserOrdreModif(std::span<const uint8_t> Donnees);
  // CM_ENVOYER_ORDRE_MODIF_UTIL: the kind of change (written only for the three kinds, else 0), the
  // table kind, the row's number, then the row; to every connection when TousLesClients, else to
  // every logged-in one.
  bool DiffuserOrdreModifUtil(uint8_t GenreModif, int32_t Table, int32_t Ident, std::span<const uint8_t> Ligne,
                              bool TousLesClients);
  // The same order to one connection.
  bool EnvoyerOrdreModifUtil(int32_t IdentConnexion, uint8_t GenreModif, int32_t Table, int32_t Ident,
                             std::span<const uint8_t> Ligne);
  // A request (code, value, data) to every logged-in connection, requester included (number 0).
  bool EnvoyerMessageATous(uint32_t CodeRequete, int32_t Valeur, std::span<const uint8_t> Donnees);
  // CM_REPONDRE_REQUETE with the payload to one connection.
  bool EnvoyerMessageAuClient(int32_t IdentConnexion, std::span<const uint8_t> Donnees);
  bool DiffuserDebutRequete();
  bool DiffuserFinRequete();

  // The login decision without a partner, for the current client (the table positioned on it):
  // the state stored, the code cleared when not logged in, the change notified, the answer sent.
  void DeciderLogin(uint32_t NumeroProfil, uint8_t EtatDemande);

  // A connection that says it leaves is disconnected (no reason sent): a primary one closes at
  // once, a secondary one leaves the table, its socket staying; then the inherited event.
  void NotifierDeconnexionApplicatif(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Mode,
                                     TypeDateHeure Date) override;

  // --- Virtual operations added, in their order
  virtual void NotifierChangementClientsConnectes(uint32_t IdentProfilServeur);
  virtual void NotifierReceptionHostClient(int32_t IdentConnexion, std::span<const uint8_t> Hote);
  virtual bool TraiterDemanderModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterQuitterModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  // The users-base changes sent by clients: nothing here (the data server relays them).
  virtual bool TraiterCreerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterModifierUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterSupprimerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterCreerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterModifierProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterSupprimerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterCreerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterModifierProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterSupprimerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterCreerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterModifierAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterSupprimerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);

  // The guest checks; an unassigned event accepts with LoginOk.
  bool VerifierAccesServeur(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat);
  bool VerifierAccesEtendu(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat);
  bool VerifierAccesServeurHttp(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat);
  bool VerifierAccesRelais(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat);

 protected:
  std::string CodeUtilisateurConnexion(int32_t IdentConnexion) override;
  // Sends a message to the controller for a connection's number on the link; False (nothing sent)
  // without a partner whose TCP is active, or when the connection has no number there.
  bool RelayerAuControleur(int32_t IdentConnexion, uint32_t Code, const uint8_t* Donnees, size_t Taille);
  // Whether a logged-in connection gets the users' passwords masked (all but its own user's): not
  // for a trusted server-kind peer, nor for a client whose user is an administrator.
  bool MotsDePasseMasques(const TypeClient& Client);

  // The session messages; a component that answers them itself (the stand-in controller) overrides
  // the first three and the logout.
  virtual bool TraiterDemanderIdentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterDemanderAuthentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterDemanderLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterAnnulerLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterDemanderProfilsSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterDemanderInfosUtilisateurs(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);

 private:
  // An unassigned check accepts with LoginOk.
  bool VerifierAcces(const TOnVerifierAccesInvite& Evenement, int32_t IdentifiantEtendu,
                     TypeResultatReponseLogin& Resultat);
  // May this logged-in connection have the passwords of every user?
  bool PeerDeConfiance(const TypeClient& Client);

  TClassBlackListageClientServeur FBlackListage;
  TCommunicationUdpServeur* FUdpServeur = nullptr;  // owned by the base
  TCommunicationTcpServeur* FTcpServeur = nullptr;  // owned by the base
  bool FBaseChargee = false;
  std::string FNomBase;
};

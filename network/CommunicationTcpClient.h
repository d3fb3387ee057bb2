// The client end of the TCP protocol: one connection to a server (the server's own link to the
// controller, the test client against the server).
//
// The end opens its connection, learns the number the server gives it (CM_ENVOYER_IDENT_CONNEXION),
// announces itself with its host record, checks the server's version, and offers synchronous
// exchanges: a message is sent and the caller waits for the matching answer by pumping the event
// loop (platform/Boucle.h), so timers, socket events and other handlers run meanwhile.
//
// No wait is unbounded. A wait ends on its answer, its delay, the deactivation of the end or a stop
// of the loop, whichever comes first; "no delay" means `DelaiReponseParDefaut` (a setting, 30 s), and
// an exchange started while another one's answer is pending first waits for that one, bounded the
// same way. A wait that ends without its answer fails, and a late answer only sets the flags.
//
// The loop never hands a socket's own read notification to a wait nested inside it, so an exchange
// started from a handler of this connection could not read its answer: the work that follows the
// numbering (the events, the host record, the version check) runs from a deferred call, outside the
// read notification.
//
// Everything the server sends is read with its sizes checked: version texts and host records are
// clamped to their fields, an answer of the wrong size fails the wait it answers. A host name in the
// remote address is resolved only at activation, from the configured address, never from a peer.
// Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "network/CommunicationTcp.h"
#include "runtime/Version.h"
#include "users/BaseUtilisateurs.h"

// How the end gets its connection.
inline constexpr uint8_t ModeConnexionConnecter = 0;  // connects to the remote address and port
inline constexpr uint8_t ModeConnexionEcouter = 1;    // listens on the local port, takes the first peer

// The wait of an exchange said to have no delay: the setting below, else 30 s.
inline constexpr uint32_t DelaiReponseParDefautMs = 30000;
inline constexpr uint32_t DelaiReponseMaximalMs = 3600000;
inline constexpr char CheminReglagesReseau[] = "Software\\Veltoria\\Corvala\\Reseau";
inline constexpr char NomReglageDelaiReponse[] = "Delai Reponse";
// The setting in ms, read through the registry (the machine level, else the user level); a value
// outside 1 to DelaiReponseMaximalMs, or none, gives DelaiReponseParDefautMs.
uint32_t LireDelaiReponseParDefaut();
// The wait of the version request.
inline constexpr uint32_t DelaiInfosVersionMs = 180000;
// The login challenge: 16 positions among 32 bytes.
inline constexpr size_t NombrePositionsDispersion = 16;
inline constexpr size_t TailleBlocDisperse = 32;
inline constexpr size_t TailleAleaAuthentification = 16;

class TCommunicationTcpClient : public TCommunicationTcp {
 public:
  // Connection and disconnection: (Self, IdentConnexion, 0).
  using TypeSurConnexionClient = std::function<void(TCommunicationTcpClient& Emetteur, int32_t IdentConnexion, int32_t Code)>;
  // A begin-request or end-request notice of the server: the sender's number.
  using TypeSurNoticeRequete = std::function<void(TCommunicationTcpClient& Emetteur, int32_t IdentEmetteur)>;
  // CM_ENVOYER_IDENT_CONNEXION: the value (0 for this connection) and the number.
  using TypeSurIdentConnexion = std::function<void(TCommunicationTcpClient& Emetteur, int32_t Valeur, int32_t Numero)>;
  using TypeSurCommunicationPrete = std::function<void(TCommunicationTcpClient& Emetteur)>;
  // The server's version; False refuses it (the end deactivates with MDA_VersionsIncompatibles).
  using TypeSurVersionRecue = std::function<bool(TCommunicationTcpClient& Emetteur, const TypeVersion& Version)>;
  // A users-base answer: the sender's number, the result byte and the value.
  using TypeSurReponseOrdreUtil =
      std::function<void(TCommunicationTcpClient& Emetteur, int32_t IdentEmetteur, uint8_t Resultat, int32_t Valeur)>;
  // The local begin and end of a request.
  using TypeSurRequeteLocale = std::function<void(TCommunicationTcpClient& Emetteur)>;

  // Inactive, in mode 0, both cipher settings in mode 1, nothing pending.
  explicit TCommunicationTcpClient(plateforme::IBoucle& Boucle);
  // Closes an active end without firing its events.
  ~TCommunicationTcpClient() override;

  // --- State
  uint8_t ModeConnexion = ModeConnexionConnecter;
  // The number the server gave this connection; 0 until then (and from each activation).
  int32_t IdentConnexion() const { return FIdentConnexion; }
  // Connected (mode 0) or a peer taken (mode 1).
  bool Connectee() const { return FConnectee; }
  // Mode 1: the port the end listens on; 0 otherwise.
  uint16_t PortEcoute() const;
  // Empty until asked, and from each activation.
  const TypeVersion& VersionServeur() const { return FVersionServeur; }
  bool RequeteEnCours() const { return FRequeteEnCours; }
  bool FinRequeteEnCours() const { return FFinRequeteEnCours; }
  // No answer pending: True; the outcome of the last one.
  bool ReponseRecue() const { return FReponseRecue; }
  bool ReponseOk() const { return FReponseOk; }
  uint8_t ResultatOrdreUtil() const { return FResultatOrdreUtil; }
  int32_t ValeurOrdreUtil() const { return FValeurOrdreUtil; }
  uint8_t ReponseTraitementLong() const { return FReponseTraitementLong; }
  // The positions drawn by the last identification request, as sent (high bits random).
  const std::array<uint8_t, NombrePositionsDispersion>& PositionsDispersion() const { return FPositions; }
  // The random bytes of the last authentication request.
  const std::array<uint8_t, TailleAleaAuthentification>& AleaAuthentification() const { return FAlea; }
  // The cipher settings of the connection.
  const TypeInfosConnexion& InfosEmission() const { return FConnexion.InfosEmission; }
  const TypeInfosConnexion& InfosReception() const { return FConnexion.InfosReception; }
  // The wait of an exchange without delay, in ms (0 counts as DelaiReponseParDefautMs); read from
  // the setting at creation.
  uint32_t DelaiReponseParDefaut = DelaiReponseParDefautMs;

  // --- Events
  TypeSurConnexionClient SurConnexionClient;
  TypeSurConnexionClient SurDeconnexionClient;
  TypeSurNoticeRequete SurDebutRequeteServeur;
  TypeSurNoticeRequete SurFinRequeteServeur;
  TypeSurIdentConnexion SurIdentConnexion;
  TypeSurCommunicationPrete SurCommunicationPrete;
  TypeSurVersionRecue SurVersionRecue;
  TypeSurReponseOrdreUtil SurReponseOrdreUtil;
  TypeSurRequeteLocale SurDebutRequeteLocale;
  TypeSurRequeteLocale SurFinRequeteLocale;

  // --- Synchronous exchange
  // Pumps the loop until the pending answer arrives, DelaiMs passes (0: the default delay), the end
  // is deactivated or the loop stops; the last three fail the answer. The answer's outcome.
  bool AttendreReponse(uint32_t DelaiMs);
  // Waits first for an answer still pending, sends the message and waits for its answer; the outcome,
  // `ReponseOk` being given back the value it had before. False at once when the message cannot go.
  bool EnvoyerEtAttendre(const TypeAdresseConnexion& Adresse, uint32_t Code, uint8_t Protocole, uint32_t DelaiMs);
  bool EnvoyerDonneesEtAttendre(const TypeAdresseConnexion& Adresse, uint32_t Code, uint8_t Protocole,
                                uint32_t DelaiMs, std::span<const uint8_t> Donnees);
  // Asks the server for the exclusive mode (`CM_DEMANDER_MODE_EXCLUSIF`): the action byte, then the
  // requester's description, cut to 200 characters. Its answer comes as
  // `CM_REPONDRE_DEM_MODE_EXCLUSIF`. False when the message cannot go.
  bool DemanderModeExclusif(uint8_t Action, std::string_view Description);
  // An answer arrived (the session's handlers call it for the answers they take): ends the pending
  // wait with that outcome.
  void TerminerAttente(bool Ok);
  // The users-base list ended with its end message: ends the wait of `DemanderInfosUtilisateurs`.
  void SignalerFinInfosUtilisateurs();

  // --- Users-base orders, for the connection of that number on the server (0: this one). Attendre:
  // synchronous without delay, True only when the answer came with a true result byte (an answer
  // for a number that is neither this connection's nor the one awaited is another client's: it does
  // not end the wait); otherwise True once the message is sent. A creation's new number comes back in Ident (0 when none).
  bool EnvoyerCreerUtilisateur(std::string_view Code, bool Attendre, int32_t& Ident, int32_t Connexion = 0);
  bool EnvoyerModifierUtilisateur(const TypeUtilisateur& Utilisateur, bool Attendre, int32_t Connexion = 0);
  bool EnvoyerSupprimerUtilisateur(int32_t Ident, bool Attendre, int32_t Connexion = 0);
  bool EnvoyerCreerProfilUtil(std::string_view Nom, bool Attendre, int32_t& Ident, int32_t Connexion = 0);
  bool EnvoyerModifierProfilUtil(const TypeGroupeUtilisateurs& Groupe, bool Attendre, int32_t Connexion = 0);
  bool EnvoyerSupprimerProfilUtil(int32_t Ident, bool Attendre, int32_t Connexion = 0);
  bool EnvoyerCreerProfilSrv(const TypeProfilServeur& Profil, bool Attendre, int32_t& Ident, int32_t Connexion = 0);
  bool EnvoyerModifierProfilSrv(const TypeProfilServeur& Profil, bool Attendre, int32_t Connexion = 0);
  bool EnvoyerSupprimerProfilSrv(int32_t Numero, bool Attendre, int32_t Connexion = 0);
  bool EnvoyerCreerAffectationUtil(const TypeAffectationUtilisateur& Affectation, bool Attendre, int32_t& Ident,
                                   int32_t Connexion = 0);
  bool EnvoyerModifierAffectationUtil(const TypeAffectationUtilisateur& Affectation, bool Attendre,
                                      int32_t Connexion = 0);
  bool EnvoyerSupprimerAffectationUtil(int32_t Ident, bool Attendre, int32_t Connexion = 0);

  // --- Other requests
  // Empties the local server-profile table, then asks the list and waits for its end.
  bool DemanderProfilsSrv();
  // Unmarks every user, group and assignment, asks the list and waits for its end; only a list that
  // ended with its end message deletes the rows it did not mark again (a failed wait deletes nothing).
  bool DemanderInfosUtilisateurs(uint32_t DelaiMs = 0);
  bool DemanderIdentConnexion(int32_t Valeur);
  bool DemanderLogin(const TypeAdresseConnexion& Adresse, int32_t Valeur1, int32_t Valeur2);
  // Sends CM_ANNULER_LOGIN and clears the exclusive mode and its lock.
  bool AnnulerLogin(const TypeAdresseConnexion& Adresse);
  // The server's version, asked (180 s) only while its first three numbers are 0; a failure empties it.
  bool DemanderInfosVersion(TypeVersion& Version);
  // Sends the client host record (CM_ENVOYER_HOST, 305 bytes).
  bool RepondreHostClient();

  // --- Login challenge
  // Draws 16 distinct positions among 0..31 (each uniformly among those left, in a byte whose three
  // high bits are random), keeps them, and sends them enciphered under the identification key text.
  bool DemanderIdentification(const TypeAdresseConnexion& Adresse, std::string_view Code, std::string_view Nom);
  // Fills Destination with random bytes, then puts Source[i] at the kept position i (modulo 32).
  void DisperserOctets(std::span<const uint8_t, NombrePositionsDispersion> Source,
                       std::span<uint8_t, TailleBlocDisperse> Destination) const;
  // Draws and keeps 16 random bytes and sends the 32 given bytes followed by them, enciphered under
  // the authentication key text. The passwords go as the session gives them, upper-cased.
  bool DemanderAuthentification(const TypeAdresseConnexion& Adresse, std::span<const uint8_t, TailleBlocDisperse> Bloc,
                                std::string_view Code, std::string_view MotDePasse, std::string_view Login,
                                std::string_view MotDePasse2);
  // The key texts (runtime/ProfilProtocole.h): the code cut to 3 characters, the login to 30.
  static std::string CleTexteIdentification(std::string_view Code, std::string_view Nom);
  static std::string CleTexteAuthentification(std::string_view Code, std::string_view MotDePasse,
                                              std::string_view Login, std::string_view MotDePasse2);
  // The key text of the server's identification and authentication answers.
  static std::string CleTexteReponse(std::string_view Code, std::string_view MotDePasse, std::string_view Login,
                                     std::string_view MotDePasse2);

  // --- The TCP operations the session layer calls
  // Addressing mode 2, to the number given or, for 0, to this connection's.
  TypeAdresseConnexion AdresseParDefaut() const override;
  TypeAdresseConnexion AdresseTous() const override;
  TypeAdresseConnexion AdresseClient(int32_t IdentConnexion) const override;
  // Both cipher settings of the connection (the number is not looked at: there is one).
  bool LireInfosClient(int32_t IdentConnexion, TypeInfosConnexion& Emission, TypeInfosConnexion& Reception) override;
  bool EcrireInfosClient(int32_t IdentConnexion, const TypeInfosConnexion& Emission,
                         const TypeInfosConnexion& Reception) override;
  // StreamBase runs the local begin of a request first; another kind is refused while the local end
  // of a request is being told.
  bool DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre) override;
  // Also ends a pending wait as successful.
  void LibererStreamEnvoi(int32_t IdentConnexion) override;
  // `RequeteEnCours` and the local begin event; the end sets `FinRequeteEnCours`, tells the local end
  // event, then clears both.
  void DebutRequete() override;
  void FinRequete() override;

 protected:
  // Mode 1: listens on the local port. Mode 0: the remote port (a number or a service name) and
  // address (spaces removed; dotted, or a host name resolved here), then a non-blocking connection,
  // with TCP keep-alive for a numeric port. False, after the error was reported, on a failure.
  bool Activer() override;
  // Sends CM_DECONNEXION when Raison is not 0, closes every socket, puts both cipher settings back to
  // mode 1, forgets the buffers and streams, fails a pending wait; the disconnection event when a
  // connection was made.
  void Desactiver(uint8_t Raison) override;
  void SurConnexion(TConnexionTcp& Connexion) override;
  void SurDeconnexion(TConnexionTcp& Connexion) override;
  // The keep-alive: an empty message with code 0 to the server.
  void SurMinuterie() override;
  // Deactivation with the reason.
  void DeconnecterClient(TConnexionTcp& Connexion, uint8_t Raison) override;
  // Only mode-2 addresses leave.
  void EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) override;
  bool RequeteAutorisee(int32_t, uint32_t) override { return true; }
  bool OrdreReseauAutorise(int32_t, const std::string&) override { return true; }
  bool AdresseIpAutorisee(const std::string&) override { return true; }
  bool TraiterEnvoyerHost(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                          const uint8_t* Donnees, size_t Taille) override;
  bool TraiterDemanderHost(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                           const uint8_t* Donnees, size_t Taille) override;
  TConnexionTcp* ConnexionParIdent(int32_t IdentConnexion) override;
  void Destinataires(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Connexions) override;
  // A disconnection notice for another number (one of the partner's clients carried by the link)
  // leaves the link open: the frames behind it are read at once. One for the link itself stops
  // the reading, the link being on its way out.
  bool TraiterDeconnexion(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                          const uint8_t* Donnees, size_t Taille) override;
  // Only a disconnection of the link itself closes it: one sent for another client number (a server
  // telling its controller that one of its clients left) travels on the link and leaves it open.
  void ConnexionsFermees(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Connexions) override;
  // Nothing leaves before the connection is made: the bytes wait in the output buffer.
  plateforme::TypeTransfertSocket EnvoyerBrut(TConnexionTcp& Connexion, const uint8_t* Donnees, size_t Taille) override;

 private:
  bool TraiterEnvoyerIdentConnexion(const TypeOctetsAdresseSocket& AdresseSocket,
                                    const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerInfosVersion(const TypeOctetsAdresseSocket& AdresseSocket,
                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool TraiterDebutRequete(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                           const uint8_t* Donnees, size_t Taille);
  bool TraiterFinRequete(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                         const uint8_t* Donnees, size_t Taille);
  bool TraiterRepondreOrdreUtil(const TypeOctetsAdresseSocket& AdresseSocket,
                                const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool TraiterRepondreTraitementLong(const TypeOctetsAdresseSocket& AdresseSocket,
                                     const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                     size_t Taille);
  bool TraiterTraitementLongModifie(const TypeOctetsAdresseSocket& AdresseSocket,
                                    const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                    size_t Taille);
  bool TraiterReponseHttpVide(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                              const uint8_t* Donnees, size_t Taille);
  // What follows the numbering, from a deferred call.
  void ApresIdentConnexion(int32_t Valeur, int32_t Numero);
  bool ActiverEcoute();
  bool ActiverConnexion();
  void SurConnexionTerminee();
  void SurAcceptation();
  // A connection that could not be made: reported, then the end deactivates.
  void EchecConnexion(plateforme::TypeErreurSocket Erreur);
  // A users-base order, synchronous or not (see above).
  bool EnvoyerOrdreUtil(int32_t Connexion, uint32_t Code, std::span<const uint8_t> Donnees, bool Attendre);
  bool EnvoyerOrdreUtilCreation(int32_t Connexion, uint32_t Code, std::span<const uint8_t> Donnees, bool Attendre,
                                int32_t& Ident);
  bool EnvoyerEntier(const TypeAdresseConnexion& Adresse, uint32_t Code, int32_t Valeur);

  TConnexionTcp FConnexion;
  plateforme::TEcouteTcp FEcoute;
  std::unique_ptr<plateforme::IVeille> FVeilleEcoute;
  std::unique_ptr<plateforme::IVeille> FVeilleConnexion;
  bool FConnectee = false;
  int32_t FIdentConnexion = 0;
  TypeVersion FVersionServeur;
  bool FRequeteEnCours = false;
  bool FFinRequeteEnCours = false;
  bool FReponseRecue = true;
  bool FReponseOk = true;
  bool FFinInfosUtilisateurs = false;
  uint8_t FResultatOrdreUtil = 0;
  int32_t FValeurOrdreUtil = 0;
  int32_t FConnexionOrdreUtil = -1;  // the number whose users-base answer is awaited; -1 none
  uint8_t FReponseTraitementLong = 0;
  std::array<uint8_t, NombrePositionsDispersion> FPositions{};
  std::array<uint8_t, TailleAleaAuthentification> FAlea{};
};

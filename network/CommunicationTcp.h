// The TCP end common to the server and the client: the messages that carry the system's work
// (requests, network orders, streams, the exclusive mode, disconnection and text notices) and the
// socket plumbing under them, on the event loop's watches and timers.
//
// An end keeps its connections as `TConnexionTcp` records (the server one per client, the client
// one) and names them here through a few virtual operations; this class reads and writes their
// sockets. Every socket is non-blocking and every call returns at once:
// - a read notification takes at most 256 KiB, so a fast peer cannot starve the others, and stops at
//   the first short read (the socket is empty: a further read would only say so), appends it
//   to the connection's input buffer and cuts the frames there;
// - a send goes straight to the socket while nothing waits before it, the rest is queued in order
//   and sent when the socket is writable again (the write watch is on only while bytes wait); a
//   queue above 0xA00000 bytes drops the connection;
// - while a group of sends is open (a request running on the server), frames to a connection with
//   nothing waiting are held in its queue and leave together when the group closes: one send call
//   where there were one per frame, the same bytes in the same order (see `TGroupeEnvois`);
// - a disconnection notice stops reading, queues CM_DECONNEXION and closes the socket once the
//   queue is drained, or after a second at most, never sleeping;
// - socket errors are stored, then reported through the `SurErreurSocket` event or, without it, as
//   a temporary box of the message-box seam (runtime/Dialogues.h), which never waits.
// Records are never freed here: an end frees one only from a deferred call, never while one of its
// notifications runs. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/CommunicationIp.h"
#include "network/MessagesTcp.h"
#include "platform/Boucle.h"
#include "platform/Sockets.h"

// The kind of a socket error.
enum class TypeErreurEvenement : uint8_t {
  EE_Generale,
  EE_Envoi,
  EE_Lecture,
  EE_Connexion,
  EE_Deconnexion,
  EE_Acceptation,
  EE_Recherche,
};

inline constexpr size_t TailleMaxFileSortie = 0xA00000;
// Past this many bytes held for one connection in a group of sends, they leave at once: a request
// that changes much must not make a reader that keeps up look stalled.
inline constexpr size_t TailleMaxEnvoiRetenu = 64 * 1024;
inline constexpr size_t TailleMaxLecture = 256 * 1024;
inline constexpr uint32_t DelaiKeepAliveMs = 60000;
inline constexpr uint32_t DelaiMaxFermetureMs = 1000;
inline constexpr int32_t DelaiBoiteErreurSocketMs = 5000;
inline constexpr uint32_t TailleMaxStreamParDefaut = 256u * 1024 * 1024;

// The outgoing stream of a connection: the compressed bytes and the position last served.
struct TypeEtatStreamEnvoi {
  bool EnCours = false;
  uint8_t Genre = StreamBase;
  std::vector<uint8_t> Octets;
  uint32_t Position = 0;
};

// The incoming stream of a connection: the announced total, the bytes received so far, and what
// they inflated to, each block as it came.
struct TypeEtatStreamReception {
  bool EnCours = false;
  uint8_t Genre = StreamBase;
  uint32_t Total = 0;
  uint32_t Recus = 0;
  std::unique_ptr<TInflateurBorne> Inflateur;  // made at the first block
};

// One TCP connection of an end.
class TConnexionTcp {
 public:
  TConnexionTcp() = default;
  TConnexionTcp(const TConnexionTcp&) = delete;
  TConnexionTcp& operator=(const TConnexionTcp&) = delete;

  int32_t IdentConnexion = 0;
  plateforme::TSocket Socket;
  TypeOctetsAdresseSocket AdresseSocket{};
  TypeInfosConnexion InfosEmission;
  TypeInfosConnexion InfosReception;
  TBufferDynamique TamponEntree;
  TBufferDynamique TamponSortie;
  TypeEtatStreamEnvoi StreamEnvoi;
  TypeEtatStreamReception StreamReception;

  // A disconnection is draining its queue: nothing more is read.
  bool EnFermeture() const { return FFermeture; }
  // Watched by its end (between `Brancher` and the closing).
  bool Branchee() const { return FVeilleLecture != nullptr; }
  // Its queue holds frames of an open group of sends, not yet tried on the socket.
  bool EnvoiRetenu() const { return FEnvoiRetenu; }

 private:
  friend class TCommunicationTcp;
  std::unique_ptr<plateforme::IVeille> FVeilleLecture;
  std::unique_ptr<plateforme::IVeille> FVeilleEcriture;
  std::unique_ptr<plateforme::IMinuterie> FMinuterieFermeture;
  bool FFermeture = false;
  bool FEnvoiRetenu = false;
};

class TCommunicationTcp : public TCommunicationIp {
 public:
  // Events.
  using TypeOnStreamEvent = std::function<bool(TCommunicationTcp& Emetteur, std::vector<uint8_t>& Donnees,
                                               uint8_t Genre, std::string_view CodeUtilisateur)>;
  using TypeOnExecutionRequete =
      std::function<void(TCommunicationTcp& Emetteur, const TypeAdresseConnexion& AdresseEmetteur,
                         uint32_t CodeRequete, int32_t Valeur, std::span<const uint8_t> Donnees)>;
  using TypeOnExecutionOrdreReseau =
      std::function<void(TCommunicationTcp& Emetteur, const TypeAdresseConnexion& AdresseEmetteur,
                         const std::string& NomOrdre, std::span<const uint8_t> Donnees)>;
  using TypeOnReceptionReponseRequete = std::function<void(
      TCommunicationTcp& Emetteur, const TypeAdresseConnexion& AdresseEmetteur, std::span<const uint8_t> Reponse)>;
  using TypeOnReceptionReponseOrdre =
      std::function<void(TCommunicationTcp& Emetteur, const TypeAdresseConnexion& AdresseEmetteur,
                         const std::string& NomOrdre, std::span<const uint8_t> Donnees)>;
  using TypeOnTraitementLongChange =
      std::function<void(TCommunicationTcp& Emetteur, std::span<const uint8_t> Etat)>;
  using TypeOnReceptionMessageAttente =
      std::function<void(TCommunicationTcp& Emetteur, std::span<const uint8_t> Notice)>;
  // Decides what a socket error does instead of the report; Code may be cleared.
  using TypeSocketErrorEvent = std::function<void(TCommunicationTcp& Emetteur, TConnexionTcp* Connexion,
                                                  TypeErreurEvenement Evenement, int32_t& Code)>;
  using TypeSurDeconnexionApplicatif = std::function<void(
      TCommunicationTcp& Emetteur, const TypeAdresseConnexion& AdresseEmetteur, uint8_t Cause, double Parametre)>;
  using TypeOnChangementModeExclusif = std::function<void(
      TCommunicationTcp& Emetteur, bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion,
      bool ValiderModeExclusif, uint8_t ActionExclusive, int32_t IdentDemandeur, const std::string& InfosDemandeur)>;
  using TypeOnChangementVerrouModeExclusif = std::function<void(
      TCommunicationTcp& Emetteur, bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion)>;
  // Progress of an incoming stream.
  using TypeOnProgressionStream =
      std::function<void(TCommunicationTcp& Emetteur, uint8_t Genre, uint32_t Total, uint32_t Recus)>;
  // The session's stream reader: an incoming stream, inflated.
  using TypeOnLireStream = std::function<void(TCommunicationTcp& Emetteur, int32_t IdentConnexion, uint8_t Genre,
                                              std::vector<uint8_t>& Donnees)>;

  // Inactive, the keep-alive timer stopped; the handlers of every component and of TCP registered.
  explicit TCommunicationTcp(plateforme::IBoucle& Boucle);
  ~TCommunicationTcp() override;

  // --- Published properties
  int32_t CodeErreur() const { return FCodeErreur; }
  TypeErreurEvenement ErreurEvenement() const { return FErreurEvenement; }
  TypeOnStreamEvent OnPreparerEnvoiStream;
  TypeOnExecutionRequete ExecuterRequete;
  TypeOnExecutionOrdreReseau ExecuterOrdreReseau;
  TypeOnReceptionReponseRequete OnReceptionReponseRequete;
  TypeOnReceptionReponseOrdre OnReceptionReponseOrdre;
  TypeOnTraitementLongChange OnTraitementLongChange;
  TypeOnReceptionMessageAttente OnReceptionMessageAttente;
  TypeSocketErrorEvent SurErreurSocket;
  TypeSurDeconnexionApplicatif OnDeconnexionApplicatif;

  TypeOnChangementModeExclusif OnChangementModeExclusif;
  TypeOnChangementVerrouModeExclusif OnChangementVerrouModeExclusif;
  TypeOnProgressionStream OnProgressionStream;
  TypeOnLireStream OnLireStream;

  // --- Exclusive mode
  bool ModeExclusif() const { return FModeExclusif; }
  bool VerrouModeExclusif() const { return FVerrouModeExclusif; }
  uint8_t ActionExclusive = 0;
  int32_t IdentDemandeur = 0;
  const std::string& InfosDemandeur() const { return FInfosDemandeur; }
  void DefinirInfosDemandeur(std::string_view Infos) {
    FInfosDemandeur = std::string(Infos.substr(0, TailleMaxInfosDemandeur));
  }
  bool ValiderModeExclusif = false;
  // GP_Serveur: the component's own mode, told to every connection; GP_Client: one connection's
  // flag. True when it changed: the change event fired and, while active, the change was sent.
  bool ChangerModeExclusif(bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion);
  bool ChangerVerrouModeExclusif(bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion);
  // Tells the address this end's exclusive mode again (a client whose session changed).
  void RenvoyerModeExclusif(const TypeAdresseConnexion& Adresse) {
    TCommunicationTcp::DiffuserModeExclusif(FModeExclusif, GP_Serveur, Adresse);
  }

  // --- Keep-alive
  bool KeepSocketTcpAlive() const { return FKeepSocketTcpAlive; }
  void DefinirKeepSocketTcpAlive(bool Actif);
  // The 60000 ms timer, for the tests.
  bool MinuterieActive() const { return FMinuterie->Active(); }

  // The largest stream accepted from a peer (a setting; 256 MiB by default): its compressed size
  // as announced, and what it may inflate to.
  uint32_t TailleMaxStream = TailleMaxStreamParDefaut;

  // --- Send routines
  bool EnvoyerRequete(const TypeAdresseConnexion& Adresse, uint32_t CodeRequete, std::span<const uint8_t> Donnees,
                      int32_t Valeur);
  bool RepondreRequete(const TypeAdresseConnexion& Adresse, std::span<const uint8_t> Reponse);
  bool EnvoyerOrdreReseau(const TypeAdresseConnexion& Adresse, std::string_view NomOrdre,
                          std::span<const uint8_t> Donnees);
  bool RepondreOrdreReseau(const TypeAdresseConnexion& Adresse, std::string_view NomOrdre,
                           std::span<const uint8_t> Donnees);
  // Queues CM_DECONNEXION to the connections of the address, which stop reading and close once it
  // has left, or after DelaiMaxFermetureMs.
  bool EnvoyerDeconnexion(const TypeAdresseConnexion& Adresse, uint8_t Cause, double Parametre);
  bool EnvoyerTexte(const TypeAdresseConnexion& Adresse, const TypeMessageStr& Message);
  bool EnvoyerStreamPret(const TypeAdresseConnexion& Adresse, uint8_t Genre, uint32_t Total);
  bool EnvoyerStreamRefuse(const TypeAdresseConnexion& Adresse, uint8_t Genre);
  bool DemanderStreamSuivant(const TypeAdresseConnexion& Adresse, uint8_t Genre, uint32_t Position);
  // The block of Nombre bytes (at most 4096) of Stream from Position; an empty block past the end.
  bool EnvoyerBlocStream(const TypeAdresseConnexion& Adresse, uint8_t Genre, uint32_t Nombre, uint32_t Position,
                         std::span<const uint8_t> Stream);
  // A received CM_ENVOYER_STREAM payload, sent on as it is.
  bool RelayerBlocStream(const TypeAdresseConnexion& Adresse, std::span<const uint8_t> Bloc);
  bool EnvoyerStreamBienRecu(const TypeAdresseConnexion& Adresse, uint8_t Genre);

  // --- Stream transfer, protocol side (the session's handlers call these)
  // Provider, on CM_DEMANDER_STREAM once the session allows it: fills the outgoing stream through
  // OnPreparerEnvoiStream, compresses it and answers CM_STREAM_PRET; CM_STREAM_REFUSE when the
  // event is missing or declines, or the stream is too large to send.
  bool PreparerStream(int32_t IdentConnexion, uint8_t Genre, std::string_view CodeUtilisateur);
  // Provider, on CM_DEMANDER_STREAM_SUIVANT: serves at most 4096 bytes from the position asked, an
  // empty block past the end. A kind with no stream in progress is a data-exchange fault.
  bool ServirStreamSuivant(int32_t IdentConnexion, const TypeTransfertStream& Demande);
  // Provider, on CM_STREAM_BIEN_RECU: frees the outgoing stream.
  void TerminerStreamEnvoi(int32_t IdentConnexion, uint8_t Genre);
  // Compresses a stream's content at the default level. False when it cannot be done or the result
  // would not fit the 32-bit size of the transfer.
  static bool CompresserStream(const std::vector<uint8_t>& Clair, std::vector<uint8_t>& Compresse);
  // True while a stream of that kind was asked of a peer (CM_DEMANDER_STREAM sent) and its
  // transfer has not started or been refused: only such a stream is taken.
  bool StreamDemande(uint8_t Genre) const { return FStreamsDemandes.count(Genre) != 0; }
  void OublierDemandeStream(uint8_t Genre) { FStreamsDemandes.erase(Genre); }
  // Requester, on CM_STREAM_PRET: refuses a total above TailleMaxStream (the transfer ends),
  // otherwise starts the incoming stream and asks the first block.
  bool RecevoirStreamPret(int32_t IdentConnexion, const TypeTransfertStream& Pret);
  // Requester, on CM_ENVOYER_STREAM: appends the block and asks the next one, or, once the total
  // is in, sends CM_STREAM_BIEN_RECU, inflates the stream (at most TailleMaxStream bytes; past it,
  // or corrupt, a data-exchange fault) and hands it to OnLireStream. A block over
  // 4096, one running past the total, or one for a kind with no transfer in progress ends the
  // transfer as a data-exchange fault.
  bool RecevoirBlocStream(int32_t IdentConnexion, const TypeTransfertStream& Bloc);

  // --- Connections
  // Starts watching an open connection: reading on, writing only while bytes wait; its sends leave
  // at once, never held back to fill a segment.
  void Brancher(TConnexionTcp& Connexion);
  // Stops watching and closes the socket; the record stays to its end.
  void Debrancher(TConnexionTcp& Connexion);
  // Sends bytes on the connection, in order after whatever waits (see above).
  void EnvoyerSurSocket(TConnexionTcp& Connexion, const uint8_t* Donnees, size_t Taille);

  // --- Grouped sends
  // While at least one group is open, a connection whose queue is empty keeps the frames sent to
  // it in its queue instead of sending each at once. Closing a group sends every such queue, in
  // as few send calls as its bytes need; what the socket does not take waits for the write watch
  // as any queue does. Groups nest, and each close sends what was held. Held bytes also leave
  // early: past TailleMaxEnvoiRetenu for that connection, with an answer to a request (the
  // requester waits for it), when the connection is closed after its queue, and at the loop's
  // next turn (a wait inside the group must not hold them back). A connection dropped meanwhile
  // gets nothing more.
  //
  // A group may last the rest of the loop's turn (`RetenirTour`): the data server runs every
  // request that came in one turn, then makes their rows durable once and only then lets their
  // answers and broadcasts go, one send a connection. While such a group is open, neither an answer
  // nor the close of another group sends what is held; the turn's end, a wait, the bound or a
  // connection's closing still do.
  //
  // Before held bytes leave, whatever way, `AvantEnvoiRetenus` runs: what they tell must be
  // durable first (the data server syncs the rows its requests wrote); it also runs when the last
  // open group closes, held bytes or not.
  void OuvrirGroupeEnvois() { ++FGroupesEnvois; }
  void FermerGroupeEnvois();
  bool GroupeEnvoisOuvert() const { return FGroupesEnvois > 0; }
  // Opens a group closed by a call deferred to the end of this turn of the loop, unless one is
  // open already. Before it closes, outside any wait, the connections that have bytes to read by
  // then are read once more: requests that came in while the turn's requests ran join them, under
  // one sync and in the same sends, instead of making a turn and a sync of their own.
  void RetenirTour();
  bool TourRetenu() const { return FTourRetenu; }
  std::function<void()> AvantEnvoiRetenus;
  // Sends what is held for every connection now; the groups stay open.
  void EnvoyerRetenus();
  // Sends what is held for the connections of the address now.
  void EnvoyerRetenus(const TypeAdresseConnexion& Adresse);
  // Stores and reports a socket error (see above). Connexion may be null (a listening socket).
  void SignalerErreurSocket(TConnexionTcp* Connexion, TypeErreurEvenement Evenement, int32_t Code);
  // The text of a socket error's report.
  static std::string TexteErreurSocket(TypeErreurEvenement Evenement, std::string_view Adresse);

  plateforme::IBoucle& Boucle() const { return FBoucle; }

 protected:
  // The TCP operations, in their order; empty or False here unless said.
  virtual bool SetModeExclusifClient(bool Valeur, int32_t IdentConnexion);
  // Refused (False) while locked or when unchanged.
  virtual bool SetModeExclusif(bool Valeur);
  virtual void NotifierChangementModeExclusif(bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion);
  virtual void DiffuserModeExclusif(bool Valeur, TypeGenreProcess Genre, const TypeAdresseConnexion& Adresse);
  virtual bool SetVerrouModeExclusifClient(bool Valeur, int32_t IdentConnexion);
  // False when unchanged.
  virtual bool SetVerrouModeExclusif(bool Valeur);
  virtual void NotifierChangementVerrouModeExclusif(bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion);
  virtual void DiffuserVerrouModeExclusif(bool Valeur, TypeGenreProcess Genre, const TypeAdresseConnexion& Adresse);
  // Sens 1: the reception setting and the input buffer; 0: the emission setting and the output
  // buffer. Here those of the record. False: the connection is unknown.
  virtual bool LireInfosConnexion(TConnexionTcp& Connexion, int Sens, TypeInfosConnexion*& Infos,
                                  TBufferDynamique*& Tampon);
  virtual bool RequeteAutorisee(int32_t IdentConnexion, uint32_t CodeRequete);
  virtual bool OrdreReseauAutorise(int32_t IdentConnexion, const std::string& NomOrdre);
  virtual bool AdresseIpAutorisee(const std::string& AdresseIp);
  virtual void SurConnexion(TConnexionTcp& Connexion);
  virtual void SurDeconnexion(TConnexionTcp& Connexion);
  // Drops the connection: here `Debrancher`, then `SurDeconnexion`. Nothing for a closed one.
  virtual void DeconnecterClient(TConnexionTcp& Connexion, uint8_t Raison);
  // The keep-alive timer's expiry: nothing here (the client end sends an empty message).
  virtual void SurMinuterie();
  virtual TypeAdresseConnexion AdresseTous() const { return {0, 0}; }
  virtual TypeAdresseConnexion AdresseClient(int32_t IdentConnexion) const { return {IdentConnexion, 2}; }
  virtual bool LireInfosClient(int32_t IdentConnexion, TypeInfosConnexion& Emission, TypeInfosConnexion& Reception);
  virtual bool EcrireInfosClient(int32_t IdentConnexion, const TypeInfosConnexion& Emission,
                                 const TypeInfosConnexion& Reception);
  // Sends CM_DEMANDER_STREAM.
  virtual bool DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre);
  // The stream states of a connection (those of its record here; null when unknown).
  virtual TypeEtatStreamEnvoi* CreerStreamEnvoi(int32_t IdentConnexion);
  virtual TypeEtatStreamEnvoi* LireEtatStreamEnvoi(int32_t IdentConnexion);
  virtual void LibererStreamEnvoi(int32_t IdentConnexion);
  virtual TypeEtatStreamReception* CreerStreamReception(int32_t IdentConnexion);
  virtual TypeEtatStreamReception* LireEtatStreamReception(int32_t IdentConnexion);
  virtual void LibererStreamReception(int32_t IdentConnexion);
  virtual void DebutRequete();
  virtual void FinRequete();

  // What the ends add: the record of a connection number (null: none), and the records an address
  // reaches.
  virtual TConnexionTcp* ConnexionParIdent(int32_t IdentConnexion);
  virtual void Destinataires(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Connexions);
  // The records a disconnection sent to the address closes: here its recipients.
  virtual void ConnexionsFermees(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Connexions);
  // Cuts and dispatches the frames of a connection's input buffer after a read: here
  // `TraiterTampon` with the connection's address. An end that holds several logical connections
  // on one socket checks each sender against it here.
  virtual void TraiterTamponConnexion(TConnexionTcp& Connexion, TBufferDynamique& Tampon,
                                      const TypeInfosConnexion& InfosReception);
  // One send call on the socket (the tests give a socket that takes less).
  virtual plateforme::TypeTransfertSocket EnvoyerBrut(TConnexionTcp& Connexion, const uint8_t* Donnees,
                                                      size_t Taille);

  // Overrides of the frame layer.
  void EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) override;
  bool TraiterDeconnexion(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                          const uint8_t* Donnees, size_t Taille) override;
  // Stops the timer, clears the exclusive mode.
  void Desactiver(uint8_t Raison) override;

  // The socket notifications.
  void SurLecture(TConnexionTcp& Connexion);
  void SurEcriture(TConnexionTcp& Connexion);
  // Stops the timer; restarts it when KeepSocketTcpAlive (the end of a notification).
  void ArreterMinuterie();
  void RelancerMinuterie();
  // An empty message with code 0 to AdresseParDefaut: what the client end's keep-alive sends.
  void EnvoyerKeepAlive();
  // Clears the last socket error (a connection was made).
  void EffacerCodeErreur() { FCodeErreur = 0; }

  // Runs Routine at the loop's next turn, unless the end is gone or going by then.
  void DiffererSiVivant(std::function<void(TCommunicationTcp&)> Routine);
  // The second look of a held turn (see `RetenirTour`).
  void LireArriveesDuTour();
  // From here on, no deferred call reaches the end: a destructor calls it before its members go.
  void OublierDifferes() { FVivant.reset(); }

 private:
  bool TraiterEnvoyerRequete(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                             const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerOrdreReseau(const TypeOctetsAdresseSocket& AdresseSocket,
                                 const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool TraiterRepondreRequete(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                              const uint8_t* Donnees, size_t Taille);
  bool TraiterRepondreOrdreReseau(const TypeOctetsAdresseSocket& AdresseSocket,
                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees, size_t Taille);
  bool EnvoyerTransfert(const TypeAdresseConnexion& Adresse, uint32_t Code, const TypeTransfertStream& Transfert);
  // Closes the connection once its queue is drained, or after DelaiMaxFermetureMs.
  void FermerApresEnvoi(TConnexionTcp& Connexion);
  // Holds the connection's next frames in its queue, the group being open and its queue empty.
  void Retenir(TConnexionTcp& Connexion);
  // Sends the connection's held bytes now; nothing when none are held.
  void EnvoyerRetenus(TConnexionTcp& Connexion);
  // `AvantEnvoiRetenus`, unless the sends under way ran it already.
  void PreparerEnvoiRetenus();
  // `AvantEnvoiRetenus` once, then Envoi, which runs it no more.
  void EnvoyerApresPreparation(const std::function<void()>& Envoi);
  // Tries the queue on the socket: the write watch on while bytes remain, an error reported, a
  // closing connection closed once its queue is drained.
  void ViderFileSortie(TConnexionTcp& Connexion, TBufferDynamique& Tampon);
  // Ends an incoming transfer on a peer's fault.
  void AbandonnerStreamReception(int32_t IdentConnexion);

  plateforme::IBoucle& FBoucle;
  std::unique_ptr<plateforme::IMinuterie> FMinuterie;
  std::vector<uint8_t> FTamponLecture;
  int32_t FCodeErreur = 0;
  TypeErreurEvenement FErreurEvenement = TypeErreurEvenement::EE_Generale;
  bool FModeExclusif = false;
  bool FVerrouModeExclusif = false;
  std::string FInfosDemandeur;
  bool FKeepSocketTcpAlive = false;
  std::set<uint8_t> FStreamsDemandes;
  int FGroupesEnvois = 0;
  // The connections holding bytes, by number: a record may leave meanwhile.
  std::vector<int32_t> FRetenues;
  bool FEnvoiRetenusPrevu = false;
  bool FTourRetenu = false;
  // `AvantEnvoiRetenus` ran for the sends under way.
  bool FAvantEnvoiFait = false;
  // What deferred calls check the end by (see `DiffererSiVivant`).
  std::shared_ptr<TCommunicationTcp*> FVivant;

  // The client/server component drives the stream transfer and addresses through these operations.
  friend class TVxClientServeur;
  // Closes a group without sending (its destructor).
  friend class TGroupeEnvois;
};

// A group of sends on an end (none when the end is null) for the guard's life. `Fermer` closes it
// and sends what was held; a guard left without `Fermer` (an exception) only closes it, and the
// held bytes leave at the loop's next turn, as the end promises.
class TGroupeEnvois {
 public:
  explicit TGroupeEnvois(TCommunicationTcp* Tcp) : FTcp(Tcp) {
    if (FTcp) FTcp->OuvrirGroupeEnvois();
  }
  TGroupeEnvois(const TGroupeEnvois&) = delete;
  TGroupeEnvois& operator=(const TGroupeEnvois&) = delete;
  ~TGroupeEnvois();
  void Fermer();

 private:
  TCommunicationTcp* FTcp;
};

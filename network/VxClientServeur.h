// The client/server component both session ends are built on: it owns one UDP and one TCP
// communication, turns their callbacks into its own events, and executes, relays or ignores the
// requests, network orders and streams that arrive, by its link mode:
// - 0 (`ModeLienExecution`): the work is done here (the data server);
// - 1 (`ModeLienControleur`): the link to the controller, which does nothing with them here;
// - 2 (`ModeLienRelais`): they are forwarded through the partner's TCP communication to the
//   connection `ConnexionRelais` gives, and their answers come back the same way.
//
// A synchronous network order sends the order and pumps the event loop until its answer arrives,
// the TCP communication goes down, the loop stops or the default answer delay (the "Delai Reponse"
// setting, 30 s) passes; without an answer the result is the error "... BufferReponse = NIL". A
// second synchronous order from inside the wait returns null at once. The application may hook the
// wait (`SurAttenteOrdre`) to disable its other commands meanwhile.
//
// Streams: an incoming stream is taken only while the end asked for it, its sizes are checked
// before use, and it is inflated to at most the TCP communication's `TailleMaxStream`: past that,
// or corrupt, the transfer ends as a data-exchange fault and `LireStream` is not called.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/CommunicationTcp.h"
#include "network/CommunicationUdp.h"
#include "network/InterfacesReseau.h"
#include "runtime/DateHeure.h"
#include "runtime/Objet.h"
#include "users/BaseUtilisateurs.h"

inline constexpr uint8_t ModeLienExecution = 0;
inline constexpr uint8_t ModeLienControleur = 1;
inline constexpr uint8_t ModeLienRelais = 2;

// `Activer` and `Desactiver` masks.
inline constexpr uint8_t MasqueUdp = 1;
inline constexpr uint8_t MasqueTcp = 2;
inline constexpr uint8_t MasqueParDefaut = MasqueUdp | MasqueTcp;

class TOrdreReseau;

class TVxClientServeur : public TObjetInterfacable, public IInterlocuteurReseau {
  KY_CLASSE(TVxClientServeur, TObjetInterfacable)
 public:
  using TypeSurRequeteActivation = std::function<bool(TVxClientServeur& Emetteur)>;
  using TypeSurActivation = std::function<void(TVxClientServeur& Emetteur)>;
  // A connection established or lost: its number and its number on the server.
  using TypeSurConnexionDeconnexion =
      std::function<void(TVxClientServeur& Emetteur, int32_t IdentConnexion, int32_t IdentServeur)>;
  using TypeSurCommunicationPrete = std::function<void(TVxClientServeur& Emetteur, int32_t IdentConnexion)>;
  // A stream to write (SurPreparerStream), a received one (SurLireStream, inflated) or a refusal
  // (SurStreamRefuse, no stream): the bytes, the kind, the user code of the connection.
  using TypeOnStreamEvent = std::function<bool(TVxClientServeur& Emetteur, std::vector<uint8_t>* Stream,
                                               uint8_t Genre, std::string_view CodeUtilisateur)>;
  using TypeOnProgressEvent =
      std::function<void(TVxClientServeur& Emetteur, uint8_t Genre, uint32_t Position, uint32_t Taille)>;
  using TypeOnModificationBaseUtilisateurs = std::function<void(TypeGenreModif Genre, int32_t Numero)>;
  // The requester's description is at most 200 characters.
  using TypeOnChangementModeExclusif =
      std::function<void(TVxClientServeur& Emetteur, bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion,
                         bool ValiderModeExclusif, uint8_t ActionExclusive, int32_t IdentDemandeur,
                         const std::string& InfosDemandeur)>;
  using TypeOnChangementVerrouModeExclusif =
      std::function<void(TVxClientServeur& Emetteur, bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion)>;
  using TypeSurDeconnexionApplicatif = std::function<void(TVxClientServeur& Emetteur, int32_t IdentConnexion,
                                                          TypeModeDeconnexionApplicatif Mode, TypeDateHeure Date)>;
  using TypeOnExecutionRequete =
      std::function<void(TVxClientServeur& Emetteur, int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                         std::span<const uint8_t> Parametre)>;
  // Around the wait of a synchronous order: True when it starts, False when it ends.
  using TypeSurAttenteOrdre = std::function<void(TVxClientServeur& Emetteur, bool Debut)>;

  // GP_Client, no name, no events, no communications; the users-base notifiers registered.
  TVxClientServeur();
  // Both communications closed (reason 0) and freed; the notifiers removed.
  ~TVxClientServeur() override;

  // --- Communications (owned); setting one configures it.
  void SetUdp(std::unique_ptr<TCommunicationUdp> Udp);
  void SetTcp(std::unique_ptr<TCommunicationTcp> Tcp);
  TCommunicationUdp* Udp() const { return FUdp.get(); }
  TCommunicationTcp* Tcp() const { return FTcp.get(); }

  // --- Properties
  TypeGenreProcess GenreApplication() const { return FGenreApplication; }
  // Also that of both communications.
  void SetGenreApplication(TypeGenreProcess Genre);
  const std::string& NomApplication() const { return FNomApplication; }
  // At most 10 characters, copied to both communications.
  void SetNomApplication(std::string_view Nom);
  bool KeepSocketTcpAlive() const { return FTcp && FTcp->KeepSocketTcpAlive(); }
  void SetKeepSocketTcpAlive(bool Valeur);
  uint8_t ModeLien = ModeLienExecution;
  TVxClientServeur* Partenaire = nullptr;  // not owned
  uint32_t IdentProfilServeur() const { return FIdentProfilServeur; }
  void SetIdentProfilServeur(uint32_t Numero);
  bool OrdreEnCours() const { return FOrdreEnCours; }
  bool ReponseRecue() const { return FReponseRecue; }
  uint8_t StatutReponse() const { return FStatutReponse; }
  // The answer's data while an order or request waits (empty when none).
  const std::vector<uint8_t>& BufferReponse() const { return FBufferReponse; }
  int32_t TailleReponse() const { return static_cast<int32_t>(FBufferReponse.size()); }
  // The longest wait of a synchronous order, in ms: the "Delai Reponse" setting read at creation.
  uint32_t DelaiReponseOrdre;

  // --- Events
  TypeSurRequeteActivation SurRequeteActivationUdp, SurRequeteDesactivationUdp, SurRequeteActivationTcp,
      SurRequeteDesactivationTcp;
  TypeSurActivation SurActivationUdp, SurDesactivationUdp, SurActivationTcp, SurDesactivationTcp;
  TypeSurConnexionDeconnexion SurConnexionServeur, SurDeconnexionServeur;
  TypeSurCommunicationPrete SurCommunicationPrete;
  TypeOnStreamEvent SurPreparerStream, SurLireStream, SurStreamRefuse;
  // A stream to send made compressed already (one zlib stream), kept from one request to the next
  // by whoever makes it: when assigned and answering True its bytes go as they are, without
  // SurPreparerStream; False leaves the stream to SurPreparerStream.
  TypeOnStreamEvent SurPreparerStreamCompresse;
  TypeOnProgressEvent SurProgressionStream;
  TypeOnModificationBaseUtilisateurs SurChangementUtilisateurs, SurChangementGroupesUtilisateurs,
      SurChangementProfilsServeurs, SurChangementAffectationsUtilisateurs;
  TypeOnChangementModeExclusif SurChangementModeExclusif;
  TypeOnChangementVerrouModeExclusif SurChangementVerrouModeExclusif;
  TypeSurDeconnexionApplicatif DeconnexionApplicatif;
  TypeOnExecutionRequete ExecuterRequeteEvenement;  // the published `ExecuterRequete` event
  TypeSurAttenteOrdre SurAttenteOrdre;
  // Stored in the communications (now, and when one is set later).
  void SetSurErreurSocketTcp(TCommunicationTcp::TypeSocketErrorEvent Evenement);
  void SetSurReceptionMessageUdp(TCommunicationIp::TypeSurReceptionMessage Evenement);
  void SetSurReceptionMessageTcp(TCommunicationIp::TypeSurReceptionMessage Evenement);

  // --- State
  bool Actif() const;
  bool TcpActif() const { return FTcp && FTcp->Actif(); }
  bool ModeExclusif() const { return FTcp && FTcp->ModeExclusif(); }
  bool VerrouModeExclusif() const { return FTcp && FTcp->VerrouModeExclusif(); }
  // Bit 0 opens UDP, bit 1 then TCP (when the UDP step, if asked, succeeded); a TCP that fails to
  // open closes the UDP again (reason 0). True when every asked communication is active.
  bool Activer(uint8_t Masque);
  // An empty mask means MasqueParDefaut. Bit 0 closes UDP with the reason; bit 1 closes TCP with
  // it when bit 0 was not set or the UDP is no longer active.
  void Desactiver(TypeModeDeconnexionApplicatif Raison, uint8_t Masque = 0, int32_t Valeur = 0);

  // --- Sending
  // CM_ENVOYER_MESSAGE (288 bytes, zero-filled): kind, sending time, text (255 at most), value.
  bool EnvoyerMessage(const TypeAdresseConnexion& Adresse, uint8_t Genre, std::string_view Texte, int32_t Valeur);
  bool EnvoyerDeconnexion(const TypeAdresseConnexion& Adresse, TypeModeDeconnexionApplicatif Raison);
  // Asks the peer for a stream of that kind (CM_DEMANDER_STREAM); its CM_STREAM_PRET is then taken.
  bool DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre);
  // The server profiles (CM_ENVOYER_PROFIL_SRV each, in the order of their first key), then
  // CM_FIN_ENVOI_PROFILS_SRV. False when this end is not a server.
  bool EnvoyerProfilsServeurs(const TypeAdresseConnexion& Adresse);
  // The users base: every group (coded), every user (coded; when MasquerMotsDePasse, only the user
  // whose code is Code keeps his password), every assignment, each table in the order of its first
  // key and left where it was, then CM_FIN_ENVOI_INFOS_UTILISATEURS. False when not a server.
  bool EnvoyerBaseUtilisateurs(const TypeAdresseConnexion& Adresse, bool MasquerMotsDePasse, std::string_view Code);

  // --- Ports (texts of the communications)
  void SetPortUdpLocal(std::string_view Port);
  void SetPortUdpDistant(std::string_view Port);
  void SetPortTcpLocal(std::string_view Port);
  void SetPortTcpDistant(std::string_view Port);

  // --- Network orders (IInterlocuteurReseau)
  TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau& Ordre) override;
  void EnvoyerOrdreReseau(TOrdreReseau& Ordre) override;
  void EnvoyerReponseOrdreReseau(TOrdreReseau& Ordre, int32_t IdentConnexion);

  // --- Virtual operations
  // Ends a pending wait, then SurDesactivationTcp.
  virtual void NotifierDesactivationTcp();
  // SurLireStream with the code cut to 3 characters; always True.
  virtual bool LireStream(std::vector<uint8_t>& Stream, std::string_view CodeUtilisateur, uint8_t Genre);
  // The answer of a request: ignored unless an order waits; the status (first byte) and the rest.
  virtual void RecevoirReponseRequete(int32_t IdentConnexion, std::span<const uint8_t> Donnees);
  virtual void NotifierChangementProfilsServeurs(TypeGenreModif Genre, int32_t Numero);
  virtual bool TraiterFinEnvoiProfilsSrv() { return true; }
  virtual void NotifierChangementUtilisateurs(TypeGenreModif Genre, int32_t Numero);
  virtual bool TraiterFinEnvoiInfosUtilisateurs() { return true; }
  virtual void NotifierChangementGroupesUtilisateurs(TypeGenreModif Genre, int32_t Numero);
  virtual void NotifierChangementAffectationsUtilisateurs(TypeGenreModif Genre, int32_t Numero);
  virtual bool TraiterStreamBienRecu(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual void ConfigurerUdp();
  virtual void ConfigurerTcp();
  virtual void NotifierConnexionServeur(int32_t IdentConnexion, int32_t IdentServeur);
  virtual void NotifierDeconnexionServeur(int32_t IdentConnexion, int32_t IdentServeur);
  virtual void NotifierDeconnexionApplicatif(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Mode,
                                             TypeDateHeure Date);
  virtual void NotifierCommunicationPrete(int32_t IdentConnexion);
  // Link mode 0 or 2, a partner whose TCP is active and a connection: CM_DECONNEXION (MDA_Silencieux)
  // through the partner to that connection.
  virtual void RelayerDeconnexion(int32_t IdentConnexion);
  // May this connection have a stream of that kind? False here.
  virtual bool DemandeStreamAutorisee(const TypeAdresseConnexion& Adresse, uint8_t Genre);
  virtual void IdentProfilServeurChange() {}
  virtual void ExecuterRequete(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                               std::span<const uint8_t> Parametre);
  virtual void ExecuterOrdreReseau(int32_t IdentConnexion, std::span<const uint8_t> Donnees,
                                   std::string_view NomClasse);
  virtual void TraiterReponseRequete(int32_t IdentConnexion, std::span<const uint8_t> Donnees);
  virtual void TraiterReponseOrdreReseau(int32_t IdentConnexion, std::string_view NomClasse,
                                         std::span<const uint8_t> Donnees);
  // The connection on the partner's side that a connection of this one stands for; 0 here.
  virtual int32_t ConnexionRelais(int32_t IdentConnexion);
  // All four ports "0".
  virtual void ReinitialiserPorts();

 protected:
  // The user code of a connection, as streams are told it; empty here.
  virtual std::string CodeUtilisateurConnexion(int32_t IdentConnexion);
  // The connection whose stream `LireStream` is given (0 outside it).
  int32_t ConnexionStreamRecu() const { return FConnexionStreamRecu; }
  // Registers the TCP handler of a protocol message under its name and size bounds
  // (network/CodesMessages.h); the handler is given the sender's connection number.
  using TypeTraitementConnexion = std::function<void(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille)>;
  void EnregistrerTraitement(uint32_t Code, TypeTraitementConnexion Traitement);
  // The same with a handler of this component (or of a derived class T).
  template <class T>
  void EnregistrerMethode(uint32_t Code, bool (T::*Traitement)(int32_t, const uint8_t*, size_t)) {
    EnregistrerTraitement(Code, [this, Traitement](int32_t Ident, const uint8_t* Donnees, size_t Taille) {
      (static_cast<T*>(this)->*Traitement)(Ident, Donnees, Taille);
    });
  }
  // The stream handlers, by the exact sizes of their messages.
  bool TraiterDemanderStream(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  void EnvoyerStream(int32_t IdentConnexion, uint8_t Genre);
  bool TraiterStreamPret(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterDemanderStreamSuivant(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerStream(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterStreamRefuse(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);

 private:
  int32_t FConnexionStreamRecu = 0;
  // Link mode 2: the message sent on through the partner to the relay connection. False when it
  // could not go.
  bool Relayer(int32_t IdentConnexion, uint32_t Code, const uint8_t* Donnees, size_t Taille);
  // A stream message of exactly TailleAttendue bytes, in link mode 0: True, to be handled here. In
  // link mode 2 it is relayed; in mode 1, or of another size, it is left.
  bool StreamATraiter(int32_t IdentConnexion, uint32_t Code, const uint8_t* Donnees, size_t Taille,
                      size_t TailleAttendue);
  // The order in request mode, to every peer (number 0).
  bool EmettreOrdre(TOrdreReseau& Ordre);

  std::unique_ptr<TCommunicationUdp> FUdp;
  std::unique_ptr<TCommunicationTcp> FTcp;
  TypeGenreProcess FGenreApplication = GP_Client;
  std::string FNomApplication;
  uint32_t FIdentProfilServeur = 0;
  bool FOrdreEnCours = false;
  bool FReponseRecue = false;
  uint8_t FStatutReponse = 0;
  std::vector<uint8_t> FBufferReponse;
  std::string FNomReponse;
  TCommunicationTcp::TypeSocketErrorEvent FSurErreurSocketTcp;
  TCommunicationIp::TypeSurReceptionMessage FSurReceptionMessageUdp;
  TCommunicationIp::TypeSurReceptionMessage FSurReceptionMessageTcp;
};

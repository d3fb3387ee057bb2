/*
 * Carries frames between the network layer's messages and TCP sockets, and leaves to derived ends
 * which connections exist and who is allowed to ask for what. Incoming bytes go from SurLecture to
 * the connection's input buffer, then to the registered handlers; outgoing frames go from
 * EnvoyerTrame to EnvoyerSurSocket, which writes them at once, holds them for a group or queues
 * them until the socket is writable. Groups share one counter, one list of held connections and a
 * preparation hook that runs before held bytes leave. Streams are pulled: the receiver asks for
 * each compressed block by position and inflates it on arrival. Brancher must run before a
 * connection is served by the loop, and Debrancher undoes it.
 */
#include "network/CommunicationTcp.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "network/BlackListageClientServeur.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"

using plateforme::TypeErreurSocket;
using plateforme::TypeTransfertSocket;

// FVivant exists so that routines deferred to the loop can hold a weak reference to this object
// and do nothing once it is gone. EnregistrerTraitement takes each code's name and bounds from the
// protocol's code table and dereferences the row directly, so a code registered here must have a
// row there.
TCommunicationTcp::TCommunicationTcp(plateforme::IBoucle& Boucle)
    : FBoucle(Boucle), FMinuterie(Boucle.CreerMinuterie([this] { SurMinuterie(); })),
      FVivant(std::make_shared<TCommunicationTcp*>(this)) {
  EnregistrerMessagesCommuns();
  EnregistrerTraitement(CM_ENVOYER_REQUETE, &TCommunicationTcp::TraiterEnvoyerRequete);
  EnregistrerTraitement(CM_REPONDRE_REQUETE, &TCommunicationTcp::TraiterRepondreRequete);
  EnregistrerTraitement(CM_ENVOYER_OrdreReseau, &TCommunicationTcp::TraiterEnvoyerOrdreReseau);
  EnregistrerTraitement(CM_REPONDRE_OrdreReseau, &TCommunicationTcp::TraiterRepondreOrdreReseau);
}

TCommunicationTcp::~TCommunicationTcp() {
  // The ends' operations are gone by now: only what this class holds is closed.
  OublierDifferes();
  // Virtual calls no longer reach a derived class at this point, hence the explicit qualification.
  // Reason 0 makes the base class close without sending a disconnection notice.
  if (Actif()) TCommunicationTcp::Desactiver(0);
}

// --- Exclusive mode --------------------------------------------------------------------------------

bool TCommunicationTcp::ChangerModeExclusif(bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion) {
  // The order is state, then local event, then network message, so a listener already sees the new
  // mode when it is called. A Genre other than server or client changes nothing and gives False.
  bool Change = false;
  TypeAdresseConnexion Destination;
  if (Genre == GP_Serveur) {
    Change = SetModeExclusif(Valeur);
    Destination = AdresseTous();
  } else if (Genre == GP_Client) {
    Change = SetModeExclusifClient(Valeur, IdentConnexion);
    Destination = AdresseClient(IdentConnexion);
  }
  // A refused or unchanged value stops here: neither the event nor the message goes out, so
  // setting the same mode twice tells the peers once.
  if (!Change) return false;
  NotifierChangementModeExclusif(Valeur, Genre, IdentConnexion);
  DiffuserModeExclusif(Valeur, Genre, Destination);
  return true;
}

// Follows the same three steps as ChangerModeExclusif, with the lock in place of the mode.
bool TCommunicationTcp::ChangerVerrouModeExclusif(bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion) {
  bool Change = false;
  TypeAdresseConnexion Destination;
  if (Genre == GP_Serveur) {
    Change = SetVerrouModeExclusif(Valeur);
    Destination = AdresseTous();
  } else if (Genre == GP_Client) {
    Change = SetVerrouModeExclusifClient(Valeur, IdentConnexion);
    // A client lock with connection number 0 names no particular client, so the message goes to
    // the default address instead.
    Destination = IdentConnexion != 0 ? AdresseClient(IdentConnexion) : AdresseParDefaut();
  }
  if (!Change) return false;
  NotifierChangementVerrouModeExclusif(Valeur, Genre, IdentConnexion);
  DiffuserVerrouModeExclusif(Valeur, Genre, Destination);
  return true;
}

// With this body the client branch of ChangerModeExclusif ends without an event or a message.
bool TCommunicationTcp::SetModeExclusifClient(bool, int32_t) { return false; }

// The lock freezes the mode in both directions. With the lock set and the mode True, asking for
// False is refused and the mode stays True until the lock is lifted or Desactiver clears it.
bool TCommunicationTcp::SetModeExclusif(bool Valeur) {
  if (FVerrouModeExclusif || Valeur == FModeExclusif) return false;
  FModeExclusif = Valeur;
  return true;
}

void TCommunicationTcp::NotifierChangementModeExclusif(bool Valeur, TypeGenreProcess Genre, int32_t IdentConnexion) {
  if (OnChangementModeExclusif)
    OnChangementModeExclusif(*this, Valeur, Genre, IdentConnexion, ValiderModeExclusif, ActionExclusive,
                             IdentDemandeur, FInfosDemandeur);
}

// While the communication is inactive nothing is sent, but the state set before this call and its
// event stand.
void TCommunicationTcp::DiffuserModeExclusif(bool Valeur, TypeGenreProcess Genre, const TypeAdresseConnexion& Adresse) {
  if (!Actif()) return;
  uint8_t Octets[TailleModeExclusifModifie];
  EcrireModeExclusifModifie({Genre, Valeur, ValiderModeExclusif, ActionExclusive, IdentDemandeur, FInfosDemandeur},
                            Octets);
  EnvoyerMessageReseau(Adresse, CM_MODE_EXCLUSIF_MODIFIE, 0, Octets, sizeof Octets);
}

bool TCommunicationTcp::SetVerrouModeExclusifClient(bool, int32_t) { return false; }

// The lock can be changed whatever the present mode is, and changing it leaves the mode as it was.
bool TCommunicationTcp::SetVerrouModeExclusif(bool Valeur) {
  if (Valeur == FVerrouModeExclusif) return false;
  FVerrouModeExclusif = Valeur;
  return true;
}

void TCommunicationTcp::NotifierChangementVerrouModeExclusif(bool Valeur, TypeGenreProcess Genre,
                                                             int32_t IdentConnexion) {
  if (OnChangementVerrouModeExclusif) OnChangementVerrouModeExclusif(*this, Valeur, Genre, IdentConnexion);
}

void TCommunicationTcp::DiffuserVerrouModeExclusif(bool Valeur, TypeGenreProcess Genre,
                                                   const TypeAdresseConnexion& Adresse) {
  if (!Actif()) return;
  // Two bytes on the wire: the kind of process, then the lock written as exactly 0 or 1.
  const uint8_t Octets[TailleVerrouModeExclusifModifie] = {static_cast<uint8_t>(Genre), Valeur ? uint8_t{1} : uint8_t{0}};
  EnvoyerMessageReseau(Adresse, CM_VERROU_MODE_EXCLUSIF_MODIFIE, 0, Octets, sizeof Octets);
}

// --- Operations the ends give ----------------------------------------------------------------------

bool TCommunicationTcp::LireInfosConnexion(TConnexionTcp& Connexion, int Sens, TypeInfosConnexion*& Infos,
                                           TBufferDynamique*& Tampon) {
  // Sens 1 selects the receiving settings with the input buffer; any other value selects the
  // sending settings with the output buffer. The pointers refer into the connection, so they are
  // good only as long as it lives.
  if (Sens == 1) {
    Infos = &Connexion.InfosReception;
    Tampon = &Connexion.TamponEntree;
  } else {
    Infos = &Connexion.InfosEmission;
    Tampon = &Connexion.TamponSortie;
  }
  return true;
}

// Authorisation defaults to no: with these bodies a request is answered by the refusal byte, a
// network order is dropped, and SurLecture disconnects a peer before reading from it.
bool TCommunicationTcp::RequeteAutorisee(int32_t, uint32_t) { return false; }
bool TCommunicationTcp::OrdreReseauAutorise(int32_t, const std::string&) { return false; }
bool TCommunicationTcp::AdresseIpAutorisee(const std::string&) { return false; }
void TCommunicationTcp::SurConnexion(TConnexionTcp&) {}
void TCommunicationTcp::SurDeconnexion(TConnexionTcp&) {}

// The open test makes a second call harmless, which matters because a send error, a read and a
// closing timer can each reach this for one connection. The socket is closed before SurDeconnexion
// runs, so a nested call made from there returns at once.
void TCommunicationTcp::DeconnecterClient(TConnexionTcp& Connexion, uint8_t) {
  if (!Connexion.Socket.Ouverte()) return;
  Debrancher(Connexion);
  SurDeconnexion(Connexion);
}

void TCommunicationTcp::SurMinuterie() {}
bool TCommunicationTcp::LireInfosClient(int32_t, TypeInfosConnexion&, TypeInfosConnexion&) { return false; }
bool TCommunicationTcp::EcrireInfosClient(int32_t, const TypeInfosConnexion&, const TypeInfosConnexion&) {
  return false;
}

// The kind is remembered only once its request was built and handed over; Desactiver forgets them
// all.
bool TCommunicationTcp::DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre) {
  TypeTransfertStream Transfert;
  Transfert.Genre = Genre;
  if (!EnvoyerTransfert(Adresse, CM_DEMANDER_STREAM, Transfert)) return false;
  FStreamsDemandes.insert(Genre);
  return true;
}

// A connection has one outgoing stream slot. Creating a stream discards the one in progress, and
// the pointer returned leads into the connection itself.
TypeEtatStreamEnvoi* TCommunicationTcp::CreerStreamEnvoi(int32_t IdentConnexion) {
  TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion);
  if (!Connexion) return nullptr;
  Connexion->StreamEnvoi = {};
  Connexion->StreamEnvoi.EnCours = true;
  return &Connexion->StreamEnvoi;
}

// Null stands both for an unknown connection and for one with no stream running, so callers need a
// single test.
TypeEtatStreamEnvoi* TCommunicationTcp::LireEtatStreamEnvoi(int32_t IdentConnexion) {
  TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion);
  return Connexion && Connexion->StreamEnvoi.EnCours ? &Connexion->StreamEnvoi : nullptr;
}

void TCommunicationTcp::LibererStreamEnvoi(int32_t IdentConnexion) {
  if (TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion)) Connexion->StreamEnvoi = {};
}

// As for sending, there is one slot per connection: a new reception drops the former one with its
// counters and its inflater.
TypeEtatStreamReception* TCommunicationTcp::CreerStreamReception(int32_t IdentConnexion) {
  TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion);
  if (!Connexion) return nullptr;
  Connexion->StreamReception = {};
  Connexion->StreamReception.EnCours = true;
  return &Connexion->StreamReception;
}

TypeEtatStreamReception* TCommunicationTcp::LireEtatStreamReception(int32_t IdentConnexion) {
  TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion);
  return Connexion && Connexion->StreamReception.EnCours ? &Connexion->StreamReception : nullptr;
}

void TCommunicationTcp::LibererStreamReception(int32_t IdentConnexion) {
  if (TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion)) Connexion->StreamReception = {};
}

void TCommunicationTcp::DebutRequete() {}
void TCommunicationTcp::FinRequete() {}
// This class knows of no connection. Until an end supplies them, stream calls find no state and
// EnvoyerTrame has no recipient.
TConnexionTcp* TCommunicationTcp::ConnexionParIdent(int32_t) { return nullptr; }
void TCommunicationTcp::Destinataires(const TypeAdresseConnexion&, std::vector<TConnexionTcp*>&) {}

// The connections to close after a disconnection notice are by default the ones that received it.
void TCommunicationTcp::ConnexionsFermees(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Connexions) {
  Destinataires(Adresse, Connexions);
}

void TCommunicationTcp::TraiterTamponConnexion(TConnexionTcp& Connexion, TBufferDynamique& Tampon,
                                               const TypeInfosConnexion& InfosReception) {
  // No size is passed, so the default largest body applies; an end that wants a lower limit before
  // authentication has to pass it itself.
  TraiterTampon(Tampon, Connexion.AdresseSocket, InfosReception);
}

TypeTransfertSocket TCommunicationTcp::EnvoyerBrut(TConnexionTcp& Connexion, const uint8_t* Donnees, size_t Taille) {
  return plateforme::Envoyer(Connexion.Socket, Donnees, Taille);
}

// --- Send routines ---------------------------------------------------------------------------------

bool TCommunicationTcp::EnvoyerRequete(const TypeAdresseConnexion& Adresse, uint32_t CodeRequete,
                                       std::span<const uint8_t> Donnees, int32_t Valeur) {
  const std::vector<uint8_t> Octets = EcrireRequeteModification({CodeRequete, Adresse, Valeur, Donnees});
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_REQUETE, 0, Octets.data(), Octets.size());
}

bool TCommunicationTcp::RepondreRequete(const TypeAdresseConnexion& Adresse, std::span<const uint8_t> Reponse) {
  // The answer takes the ordinary send path first, so it is queued behind whatever was already
  // held for the same connection and the order is kept.
  const bool Ok = EnvoyerMessageReseau(Adresse, CM_REPONDRE_REQUETE, 0, Reponse.data(), Reponse.size());
  // The requester waits for this answer: it leaves now with what was held before it, unless the
  // turn holds it with the others'.
  if (!FRetenues.empty() && !FTourRetenu) EnvoyerRetenus(Adresse);
  return Ok;
}

bool TCommunicationTcp::EnvoyerOrdreReseau(const TypeAdresseConnexion& Adresse, std::string_view NomOrdre,
                                           std::span<const uint8_t> Donnees) {
  const std::vector<uint8_t> Octets = EcrireMessageOrdreReseau({Adresse, std::string(NomOrdre), Donnees});
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_OrdreReseau, 0, Octets.data(), Octets.size());
}

bool TCommunicationTcp::RepondreOrdreReseau(const TypeAdresseConnexion& Adresse, std::string_view NomOrdre,
                                            std::span<const uint8_t> Donnees) {
  const std::vector<uint8_t> Octets = EcrireReponseOrdreReseau(NomOrdre, Donnees);
  return EnvoyerMessageReseau(Adresse, CM_REPONDRE_OrdreReseau, 0, Octets.data(), Octets.size());
}

bool TCommunicationTcp::EnvoyerDeconnexion(const TypeAdresseConnexion& Adresse, uint8_t Cause, double Parametre) {
  uint8_t Octets[TailleDeconnexion];
  EcrireDeconnexion({Cause, Parametre}, Octets);
  // The connections are closed whatever Ok says: a notice that could not be built does not keep
  // them open. FermerApresEnvoi lets a queued notice leave before the socket closes.
  const bool Ok = EnvoyerMessageReseau(Adresse, CM_DECONNEXION, 0, Octets, sizeof Octets);
  std::vector<TConnexionTcp*> Connexions;
  ConnexionsFermees(Adresse, Connexions);
  for (TConnexionTcp* Connexion : Connexions) FermerApresEnvoi(*Connexion);
  return Ok;
}

bool TCommunicationTcp::EnvoyerTexte(const TypeAdresseConnexion& Adresse, const TypeMessageStr& Message) {
  uint8_t Octets[TailleMessageStr];
  EcrireMessageStr(Message, Octets);
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_MESSAGE, 0, Octets, sizeof Octets);
}

bool TCommunicationTcp::EnvoyerTransfert(const TypeAdresseConnexion& Adresse, uint32_t Code,
                                         const TypeTransfertStream& Transfert) {
  const std::vector<uint8_t> Octets = EcrireTransfertStream(Code, Transfert);
  return EnvoyerMessageReseau(Adresse, Code, 0, Octets.data(), Octets.size());
}

bool TCommunicationTcp::EnvoyerStreamPret(const TypeAdresseConnexion& Adresse, uint8_t Genre, uint32_t Total) {
  TypeTransfertStream Transfert;
  Transfert.Genre = Genre;
  Transfert.Total = Total;
  return EnvoyerTransfert(Adresse, CM_STREAM_PRET, Transfert);
}

bool TCommunicationTcp::EnvoyerStreamRefuse(const TypeAdresseConnexion& Adresse, uint8_t Genre) {
  TypeTransfertStream Transfert;
  Transfert.Genre = Genre;
  return EnvoyerTransfert(Adresse, CM_STREAM_REFUSE, Transfert);
}

// Position is an offset in the compressed stream, not in the inflated data. A full block is asked
// for even near the end; the sender shortens the last one.
bool TCommunicationTcp::DemanderStreamSuivant(const TypeAdresseConnexion& Adresse, uint8_t Genre, uint32_t Position) {
  TypeTransfertStream Transfert;
  Transfert.Genre = Genre;
  Transfert.Position = Position;
  Transfert.Nombre = TailleBlocStream;
  return EnvoyerTransfert(Adresse, CM_DEMANDER_STREAM_SUIVANT, Transfert);
}

bool TCommunicationTcp::EnvoyerBlocStream(const TypeAdresseConnexion& Adresse, uint8_t Genre, uint32_t Nombre,
                                          uint32_t Position, std::span<const uint8_t> Stream) {
  TypeTransfertStream Transfert;
  Transfert.Genre = Genre;
  // Testing Position first keeps the subtraction from wrapping below zero. With a 10-byte stream,
  // position 8 and 100 bytes asked, 2 bytes remain, so the block holds at most 2. A position at or
  // past the end gives an empty block of count 0, which the receiver refuses if it still expects
  // bytes.
  if (Position < Stream.size()) {
    Transfert.Bloc = Stream.subspan(Position, std::min<size_t>({Nombre, TailleBlocStream, Stream.size() - Position}));
    Transfert.Nombre = static_cast<uint32_t>(Transfert.Bloc.size());
  }
  return EnvoyerTransfert(Adresse, CM_ENVOYER_STREAM, Transfert);
}

// The payload is passed on as received, without being decoded. Only one of exactly the fixed
// block-message size is accepted; any other gives False and nothing is sent.
bool TCommunicationTcp::RelayerBlocStream(const TypeAdresseConnexion& Adresse, std::span<const uint8_t> Bloc) {
  if (Bloc.size() != TailleEnvoyerStream) return false;
  return EnvoyerMessageReseau(Adresse, CM_ENVOYER_STREAM, 0, Bloc.data(), Bloc.size());
}

bool TCommunicationTcp::EnvoyerStreamBienRecu(const TypeAdresseConnexion& Adresse, uint8_t Genre) {
  TypeTransfertStream Transfert;
  Transfert.Genre = Genre;
  return EnvoyerTransfert(Adresse, CM_STREAM_BIEN_RECU, Transfert);
}

// --- Stream transfer -------------------------------------------------------------------------------

bool TCommunicationTcp::CompresserStream(const std::vector<uint8_t>& Clair, std::vector<uint8_t>& Compresse) {
  // zlib counts in uLong, which is 32 bits wide on some platforms: a larger input is refused
  // rather than cut by the casts below.
  if (Clair.size() > std::numeric_limits<uLong>::max()) return false;
  uLongf Taille = compressBound(static_cast<uLong>(Clair.size()));
  Compresse.resize(Taille);
  // Taille goes in as the room available and comes back as the size really used. The result must
  // also fit in 32 bits, because the ready message announces it in a uint32_t.
  const bool Ok = compress2(Compresse.data(), &Taille, Clair.data(), static_cast<uLong>(Clair.size()),
                            Z_DEFAULT_COMPRESSION) == Z_OK &&
                  Taille <= std::numeric_limits<uint32_t>::max();
  // The buffer was sized for the worst case: it is cut to the real size, or emptied on failure so
  // that no partial stream is left behind.
  Compresse.resize(Ok ? Taille : 0);
  return Ok;
}

bool TCommunicationTcp::PreparerStream(int32_t IdentConnexion, uint8_t Genre, std::string_view CodeUtilisateur) {
  // The whole stream is made and compressed here, before anything is announced; the blocks are
  // later cut from Etat->Octets as the peer asks for them.
  const TypeAdresseConnexion Adresse = AdresseClient(IdentConnexion);
  std::vector<uint8_t> Clair;
  TypeEtatStreamEnvoi* Etat = CreerStreamEnvoi(IdentConnexion);
  // For an unknown connection the test stops at Etat, so the event is not asked to prepare data
  // nobody could receive.
  bool Ok = Etat && OnPreparerEnvoiStream && OnPreparerEnvoiStream(*this, Clair, Genre, CodeUtilisateur);
  if (Ok) Ok = CompresserStream(Clair, Etat->Octets);
  if (!Ok) {
    // The requester waits for an answer: a stream that cannot be made is refused, not left silent.
    if (Etat) LibererStreamEnvoi(IdentConnexion);
    EnvoyerStreamRefuse(Adresse, Genre);
    return false;
  }
  Etat->Genre = Genre;
  Etat->Position = 0;
  // The total announced is the compressed size, the one the receiver counts its blocks against.
  return EnvoyerStreamPret(Adresse, Genre, static_cast<uint32_t>(Etat->Octets.size()));
}

// The receiver sets the pace and the position, so a block can be asked for again. The compressed
// bytes stay until the stream is released or replaced.
bool TCommunicationTcp::ServirStreamSuivant(int32_t IdentConnexion, const TypeTransfertStream& Demande) {
  TypeEtatStreamEnvoi* Etat = LireEtatStreamEnvoi(IdentConnexion);
  // A request without a stream in progress, or for another kind than the one prepared, is scored
  // as a data-exchange fault and gets no answer.
  if (!Etat || Etat->Genre != Demande.Genre) {
    if (TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion)) SignalerFaute(Connexion->AdresseSocket);
    return false;
  }
  Etat->Position = Demande.Position;
  return EnvoyerBlocStream(AdresseClient(IdentConnexion), Demande.Genre, Demande.Nombre, Demande.Position,
                           Etat->Octets);
}

// An ending that names another kind is ignored: it must not free a stream that has since taken the
// slot.
void TCommunicationTcp::TerminerStreamEnvoi(int32_t IdentConnexion, uint8_t Genre) {
  TypeEtatStreamEnvoi* Etat = LireEtatStreamEnvoi(IdentConnexion);
  if (Etat && Etat->Genre == Genre) LibererStreamEnvoi(IdentConnexion);
}

// The reception is released before the fault is scored, so the slot is already empty whatever
// scoring leads to.
void TCommunicationTcp::AbandonnerStreamReception(int32_t IdentConnexion) {
  LibererStreamReception(IdentConnexion);
  if (TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion)) SignalerFaute(Connexion->AdresseSocket);
}

bool TCommunicationTcp::RecevoirStreamPret(int32_t IdentConnexion, const TypeTransfertStream& Pret) {
  // An announcement above the limit also drops any reception in progress. Nothing is asked for, so
  // no block should follow.
  if (Pret.Total > TailleMaxStream) {
    LibererStreamReception(IdentConnexion);
    return false;
  }
  TypeEtatStreamReception* Etat = CreerStreamReception(IdentConnexion);
  if (!Etat) return false;
  Etat->Genre = Pret.Genre;
  Etat->Total = Pret.Total;
  if (OnProgressionStream) OnProgressionStream(*this, Pret.Genre, Pret.Total, 0);
  if (Pret.Total == 0) {
    // Nothing to ask: an empty block would only say so.
    TypeTransfertStream Fin;
    // The made-up block has count 0 while both Recus and Total are 0, so it passes the checks of
    // RecevoirBlocStream and takes the normal end path: acknowledgement, release, then
    // OnLireStream with empty data.
    Fin.Genre = Pret.Genre;
    return RecevoirBlocStream(IdentConnexion, Fin);
  }
  return DemanderStreamSuivant(AdresseClient(IdentConnexion), Pret.Genre, 0);
}

// Counts one block, asks for the next, inflates this one and finishes the stream on the last. The
// room reserved after the first block is an estimate: 1,000 bytes that inflate to 4,000, in a
// stream of 10,000, give 4,000 / 1,000 x 10,000 x 1.25 = 50,000 bytes.
bool TCommunicationTcp::RecevoirBlocStream(int32_t IdentConnexion, const TypeTransfertStream& Bloc) {
  TypeEtatStreamReception* Etat = LireEtatStreamReception(IdentConnexion);
  // These checks keep Recus at or below Total, so the subtraction cannot wrap. With a total of
  // 1,000 and 900 received, a count of 150 is refused and 100 ends the stream. An empty block
  // before the end is refused because it would make the same position be asked for again without
  // end.
  if (!Etat || Etat->Genre != Bloc.Genre || Bloc.Nombre > TailleBlocStream || Bloc.Nombre > Bloc.Bloc.size() ||
      Bloc.Nombre > Etat->Total - Etat->Recus || (Bloc.Nombre == 0 && Etat->Recus < Etat->Total)) {
    AbandonnerStreamReception(IdentConnexion);
    return false;
  }
  Etat->Recus += Bloc.Nombre;
  // The count and the address are copied now because the state is looked up again after the send.
  const uint32_t Recus = Etat->Recus;
  const TypeAdresseConnexion Adresse = AdresseClient(IdentConnexion);
  // The next block is asked for before this one is inflated: the inflation runs while the request
  // and the block travel, where each block waited for the one before to be inflated. The send may
  // have closed the connection, and its stream with it.
  const bool Demande = Recus < Etat->Total && DemanderStreamSuivant(Adresse, Bloc.Genre, Recus);
  Etat = LireEtatStreamReception(IdentConnexion);
  if (!Etat) return false;
  // Inflated as it comes: the stream is whole as soon as its last block is in.
  const bool Premier = !Etat->Inflateur;
  // The limit here applies to the inflated size, whereas RecevoirStreamPret applied the same limit
  // to the announced compressed size.
  if (Premier) Etat->Inflateur = std::make_unique<TInflateurBorne>(TailleMaxStream);
  // A stream that does not inflate is still received to its end and acknowledged, then refused as a
  // fault, as when it was inflated whole: the inflater keeps its failure and frees what it held.
  const bool Inflation = Etat->Inflateur->Ajouter(Bloc.Bloc.data(), Bloc.Nombre);
  // The whole inflated as the first block did, with a margin: its room is reserved once (within
  // the limit; pages the stream does not fill are never touched).
  if (Inflation && Premier && Bloc.Nombre > 0 && Etat->Total > Bloc.Nombre)
    Etat->Inflateur->Prevoir(static_cast<size_t>(static_cast<double>(Etat->Inflateur->Sortie().size()) /
                                                  Bloc.Nombre * Etat->Total * 1.25));
  const uint32_t Total = Etat->Total;
  if (OnProgressionStream) OnProgressionStream(*this, Bloc.Genre, Total, Recus);
  // Before the last block, the result is that of the request for the next one: False when it could
  // not be built and the transfer cannot go on.
  if (Recus < Total) return Demande;
  EnvoyerStreamBienRecu(Adresse, Bloc.Genre);
  // An empty stream has nothing to inflate.
  const bool Ok = Recus == 0 || Etat->Inflateur->Fini();
  std::vector<uint8_t> Inflate;
  // The data and the kind are taken out first, because the release resets the whole slot, inflater
  // included. Releasing before OnLireStream lets its handler start another reception on this
  // connection.
  if (Ok && Recus > 0) Inflate = std::move(Etat->Inflateur->Sortie());
  const uint8_t Genre = Etat->Genre;
  LibererStreamReception(IdentConnexion);
  if (!Ok) {
    if (TConnexionTcp* Connexion = ConnexionParIdent(IdentConnexion)) SignalerFaute(Connexion->AdresseSocket);
    return false;
  }
  if (OnLireStream) OnLireStream(*this, IdentConnexion, Genre, Inflate);
  // Receiving this kind of stream also ends a request, after its handler has had the data.
  if (Genre == StreamInfosUtilisateur) FinRequete();
  return true;
}

// --- Handlers --------------------------------------------------------------------------------------

bool TCommunicationTcp::TraiterEnvoyerRequete(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion& AdresseEmetteur,
                                              const uint8_t* Donnees, size_t Taille) {
  // An unreadable request and a forbidden one get the same answer, the single byte 0, so the
  // requester does not wait in vain. For an accepted request, answering is left to
  // ExecuterRequete. True in both cases lets the following frames be handled.
  TypeRequeteModification Requete;
  const bool Lue = LireRequeteModification({Donnees, Taille}, Requete);
  if (Lue && RequeteAutorisee(AdresseEmetteur.IdentConnexion, Requete.CodeRequete)) {
    if (ExecuterRequete) ExecuterRequete(*this, AdresseEmetteur, Requete.CodeRequete, Requete.Valeur, Requete.Donnees);
  } else {
    const uint8_t Refus = 0;
    RepondreRequete(AdresseClient(AdresseEmetteur.IdentConnexion), {&Refus, 1});
  }
  return true;
}

// Unlike a request, an order that is unreadable, forbidden or without an executor is dropped
// without any answer.
bool TCommunicationTcp::TraiterEnvoyerOrdreReseau(const TypeOctetsAdresseSocket&,
                                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                                  size_t Taille) {
  TypeMessageOrdreReseau Ordre;
  if (LireMessageOrdreReseau({Donnees, Taille}, Ordre) &&
      OrdreReseauAutorise(AdresseEmetteur.IdentConnexion, Ordre.NomOrdre) && ExecuterOrdreReseau)
    ExecuterOrdreReseau(*this, AdresseEmetteur, Ordre.NomOrdre, Ordre.Donnees);
  return true;
}

// The payload goes to the event undecoded, as a view into the received message: a listener that
// needs it after returning must copy it.
bool TCommunicationTcp::TraiterRepondreRequete(const TypeOctetsAdresseSocket&,
                                               const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                               size_t Taille) {
  if (OnReceptionReponseRequete) OnReceptionReponseRequete(*this, AdresseEmetteur, {Donnees, Taille});
  return true;
}

bool TCommunicationTcp::TraiterRepondreOrdreReseau(const TypeOctetsAdresseSocket&,
                                                   const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                                   size_t Taille) {
  // Reponse is a view into the payload, so it too is valid only during the event.
  std::string NomOrdre;
  std::span<const uint8_t> Reponse;
  if (LireReponseOrdreReseau({Donnees, Taille}, NomOrdre, Reponse) && OnReceptionReponseOrdre)
    OnReceptionReponseOrdre(*this, AdresseEmetteur, NomOrdre, Reponse);
  return true;
}

bool TCommunicationTcp::TraiterDeconnexion(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion& AdresseEmetteur,
                                           const uint8_t* Donnees, size_t Taille) {
  // LireDeconnexion receives a pointer without a size, so the length is checked first. A payload
  // of another length raises no event but is still treated as a disconnection by the result below.
  if (Taille == TailleDeconnexion && OnDeconnexionApplicatif) {
    const TypeDeconnexion Deconnexion = LireDeconnexion(Donnees);
    OnDeconnexionApplicatif(*this, AdresseEmetteur, Deconnexion.Cause, Deconnexion.Parametre);
  }
  return false;
}

// --- Activation and keep-alive ---------------------------------------------------------------------

void TCommunicationTcp::Desactiver(uint8_t Raison) {
  // The base class goes first because it may still send the disconnection notice, which needs the
  // communication active. The exclusive mode is cleared directly, so a lock does not prevent it;
  // the lock itself keeps its value.
  TCommunicationIp::Desactiver(Raison);
  FStreamsDemandes.clear();
  FMinuterie->Arreter();
  FModeExclusif = false;
}

// The parameter hides the method Actif(): the timer starts according to the setting alone, whether
// or not the communication is open.
void TCommunicationTcp::DefinirKeepSocketTcpAlive(bool Actif) {
  FKeepSocketTcpAlive = Actif;
  if (Actif)
    RelancerMinuterie();
  else
    FMinuterie->Arreter();
}

void TCommunicationTcp::ArreterMinuterie() { FMinuterie->Arreter(); }

// Does nothing when keep-alive is off. SurLecture and SurEcriture stop the timer and then restart
// it through here, so the delay runs from the last socket activity.
void TCommunicationTcp::RelancerMinuterie() {
  if (FKeepSocketTcpAlive) FMinuterie->Demarrer(DelaiKeepAliveMs, true);
}

// A message of code 0 without a payload passes the receiver's registry without effect: it only
// puts traffic on the connection.
void TCommunicationTcp::EnvoyerKeepAlive() { EnvoyerMessageVide(AdresseParDefaut(), 0, 0); }

// --- Sockets ---------------------------------------------------------------------------------------

void TCommunicationTcp::Brancher(TConnexionTcp& Connexion) {
  const int Descripteur = Connexion.Socket.Descripteur();
  // The watches keep the connection's address, so the object must neither move nor be destroyed
  // before Debrancher has dropped them.
  TConnexionTcp* Cible = &Connexion;
  Connexion.FFermeture = false;
  Connexion.FEnvoiRetenu = false;
  // Frames leave whole and at once: a burst of small ones (a request's notices and answer) must not
  // wait for the peer's delayed acknowledgement. Not a TCP socket (a test's socketpair): unchanged.
  plateforme::DefinirEnvoiImmediat(Connexion.Socket, true);
  Connexion.FVeilleLecture =
      FBoucle.Veiller(Descripteur, plateforme::TypeSensVeille::Lecture, [this, Cible] { SurLecture(*Cible); });
  // The write watch starts active only when output is already waiting. On an empty queue it would
  // fire at every turn, since an idle socket is nearly always writable.
  Connexion.FVeilleEcriture = FBoucle.Veiller(Descripteur, plateforme::TypeSensVeille::Ecriture,
                                              [this, Cible] { SurEcriture(*Cible); }, !Connexion.TamponSortie.EstVide());
}

void TCommunicationTcp::Debrancher(TConnexionTcp& Connexion) {
  // The watches go before the socket closes: the system can reuse a closed descriptor's number,
  // and an old watch would then fire for another connection. This may run from within the callback
  // of one of these watches or of the closing timer.
  Connexion.FVeilleLecture.reset();
  Connexion.FVeilleEcriture.reset();
  Connexion.FMinuterieFermeture.reset();
  Connexion.FFermeture = false;
  Connexion.FEnvoiRetenu = false;
  Connexion.Socket.Fermer();
  OublierClef(Connexion.InfosEmission.Clef);
  OublierClef(Connexion.InfosReception.Clef);
}

void TCommunicationTcp::FermerApresEnvoi(TConnexionTcp& Connexion) {
  // A close already under way is left alone, so its timer is not started again.
  if (!Connexion.Socket.Ouverte() || Connexion.FFermeture) return;
  // The disconnection notice leaves now, as it would outside a group.
  EnvoyerRetenus(Connexion);
  // Sending the held bytes may have met an error and disconnected the peer.
  if (!Connexion.Socket.Ouverte()) return;
  Connexion.FFermeture = true;
  // From here only output matters: nothing more is read from the peer, while the write watch
  // continues to empty the queue.
  if (Connexion.FVeilleLecture) Connexion.FVeilleLecture->Desactiver();
  if (Connexion.TamponSortie.EstVide()) {
    DeconnecterClient(Connexion, 0);
    return;
  }
  TConnexionTcp* Cible = &Connexion;
  // ViderFileSortie disconnects as soon as the queue is empty. This timer covers the peer that
  // stops reading and would otherwise keep the connection open indefinitely.
  Connexion.FMinuterieFermeture = FBoucle.CreerMinuterie([this, Cible] { DeconnecterClient(*Cible, 0); });
  Connexion.FMinuterieFermeture->Demarrer(DelaiMaxFermetureMs, false);
}

void TCommunicationTcp::SurLecture(TConnexionTcp& Connexion) {
  // The keep-alive is stopped while the data is handled, then restarted at the end only if a
  // handler has not deactivated the communication.
  FMinuterie->Arreter();
  TypeInfosConnexion* Infos = nullptr;
  TBufferDynamique* Tampon = nullptr;
  if (Connexion.FFermeture || !LireInfosConnexion(Connexion, 1, Infos, Tampon) ||
      !AdresseIpAutorisee(TexteIpDeSocket(Connexion.AdresseSocket))) {
    // Unread bytes would wake this watch at every turn: a peer that may not speak is dropped.
    if (!Connexion.FFermeture) DeconnecterClient(Connexion, 0);
    return;
  }
  // At most TailleMaxLecture per notification: the other connections get their turn.
  if (FTamponLecture.size() < TailleMaxLecture) FTamponLecture.resize(TailleMaxLecture);
  size_t Lus = 0;
  bool Fermee = false;
  TypeErreurSocket Erreur = TypeErreurSocket::Aucune;
  while (Lus < TailleMaxLecture) {
    const TypeTransfertSocket Recu =
        plateforme::Recevoir(Connexion.Socket, FTamponLecture.data() + Lus, TailleMaxLecture - Lus);
    if (Recu.Erreur != TypeErreurSocket::Aucune) {
      // A socket with nothing left to read is the normal end of the loop, so that code is not kept
      // as an error.
      if (Recu.Erreur != TypeErreurSocket::Bloquant) Erreur = Recu.Erreur;
      break;
    }
    // Zero bytes without an error means that the peer has closed its sending side.
    if (Recu.Octets == 0) {
      Fermee = true;
      break;
    }
    // Lus now includes this read, so the test below takes it off again to find what was asked for.
    // With a limit of 1,000 and 600 already read, 400 are asked for; if 150 arrive, 1,000 - (750 -
    // 150) = 400 is more than 150 and the loop stops.
    Lus += Recu.Octets;
    // A short read emptied the socket: asking again would only answer "would block", one system
    // call a notification for nothing; bytes or a close that come later wake the watch again.
    if (Recu.Octets < TailleMaxLecture - (Lus - Recu.Octets)) break;
  }
  // What arrived before an error or a close is handled first, so a peer's last frames are not lost
  // with its connection.
  if (Lus > 0) {
    // The read buffer is shared by all connections, so the bytes go into this connection's own
    // buffer before any handler runs and possibly causes another read.
    Tampon->Ajouter(FTamponLecture.data(), Lus);
    TraiterTamponConnexion(Connexion, *Tampon, *Infos);
  }
  if (Erreur != TypeErreurSocket::Aucune) {
    SignalerErreurSocket(&Connexion, TypeErreurEvenement::EE_Lecture, static_cast<int32_t>(Erreur));
  } else if (Fermee) {
    // A handler may already have closed the connection; DeconnecterClient then finds the socket
    // closed and does nothing.
    DeconnecterClient(Connexion, 0);
  }
  if (Actif()) RelancerMinuterie();
}

namespace {

// The socket as the output buffer sees it, through the end's one send call.
class TCanalConnexion : public ICanalOctets {
 public:
  TCanalConnexion(std::function<TypeTransfertSocket(const uint8_t*, size_t)> Envoi) : FEnvoi(std::move(Envoi)) {}
  // The channel serves for output alone: it reports nothing to read and fails any attempt to
  // receive.
  size_t OctetsEnAttente() override { return 0; }
  int64_t Recevoir(uint8_t*, size_t) override { return -1; }
  // Translates the socket's result for the buffer: 0 for a full socket, so the bytes stay queued,
  // and -1 for a real error. The error code is kept aside because the buffer's interface has no
  // place for it.
  int64_t Envoyer(const uint8_t* Source, size_t Taille) override {
    const TypeTransfertSocket Envoi = FEnvoi(Source, Taille);
    if (Envoi.Erreur == TypeErreurSocket::Bloquant) return 0;
    if (Envoi.Erreur != TypeErreurSocket::Aucune) {
      Erreur = Envoi.Erreur;
      return -1;
    }
    return static_cast<int64_t>(Envoi.Octets);
  }
  TypeErreurSocket Erreur = TypeErreurSocket::Aucune;

 private:
  std::function<TypeTransfertSocket(const uint8_t*, size_t)> FEnvoi;
};

}  // namespace

void TCommunicationTcp::SurEcriture(TConnexionTcp& Connexion) {
  FMinuterie->Arreter();
  TypeInfosConnexion* Infos = nullptr;
  TBufferDynamique* Tampon = nullptr;
  if (LireInfosConnexion(Connexion, 0, Infos, Tampon)) {
    // While a group is open the queue may hold what a running turn told: it is made durable first.
    if (FGroupesEnvois > 0) PreparerEnvoiRetenus();
    // Held bytes are first in the queue: they go with the rest.
    Connexion.FEnvoiRetenu = false;
    ViderFileSortie(Connexion, *Tampon);
  }
  if (Actif()) RelancerMinuterie();
}

// Sends what the socket accepts, with three outcomes. An error is reported, an emptied queue
// switches the write watch off and completes a pending close, and a remainder switches the watch
// on so that SurEcriture carries on.
void TCommunicationTcp::ViderFileSortie(TConnexionTcp& Connexion, TBufferDynamique& Tampon) {
  TCanalConnexion Canal([this, &Connexion](const uint8_t* Donnees, size_t Taille) {
    return EnvoyerBrut(Connexion, Donnees, Taille);
  });
  Tampon.EnvoyerVers(Canal);
  if (Canal.Erreur != TypeErreurSocket::Aucune) {
    // Reporting may disconnect the peer, so nothing touches the connection after this.
    SignalerErreurSocket(&Connexion, TypeErreurEvenement::EE_Envoi, static_cast<int32_t>(Canal.Erreur));
  } else if (Tampon.EstVide()) {
    if (Connexion.FVeilleEcriture) Connexion.FVeilleEcriture->Desactiver();
    if (Connexion.FFermeture) DeconnecterClient(Connexion, 0);
  } else if (Connexion.FVeilleEcriture) {
    Connexion.FVeilleEcriture->Activer();
  }
}

// --- Grouped sends ---------------------------------------------------------------------------------

void TCommunicationTcp::Retenir(TConnexionTcp& Connexion) {
  Connexion.FEnvoiRetenu = true;
  // The list holds connection numbers rather than pointers: one that has gone by the time of
  // sending is simply not found.
  FRetenues.push_back(Connexion.IdentConnexion);
  // One deferred routine serves every connection held until it runs.
  if (FEnvoiRetenusPrevu) return;
  FEnvoiRetenusPrevu = true;
  // A wait inside the group turns the loop: what was held before it must not wait with it.
  DiffererSiVivant([](TCommunicationTcp& Tcp) {
    // Cleared before sending, because sending may hold new bytes, which then need a deferred
    // routine of their own.
    Tcp.FEnvoiRetenusPrevu = false;
    Tcp.EnvoyerRetenus();
  });
}

// The loop keeps only a weak reference. If this object is destroyed first, the lock fails and the
// routine is skipped instead of running on freed memory.
void TCommunicationTcp::DiffererSiVivant(std::function<void(TCommunicationTcp&)> Routine) {
  FBoucle.Differer([Vivant = std::weak_ptr<TCommunicationTcp*>(FVivant), Routine = std::move(Routine)] {
    if (const auto Tcp = Vivant.lock()) Routine(**Tcp);
  });
}

// The hook runs before held bytes leave, except inside EnvoyerApresPreparation, which has just run
// it for the whole batch.
void TCommunicationTcp::PreparerEnvoiRetenus() {
  if (!FAvantEnvoiFait && AvantEnvoiRetenus) AvantEnvoiRetenus();
}

// Prepares once, then marks the preparation as done for each send made inside Envoi. The former
// value is put back rather than False, so a nested call that finds True leaves it True for the
// outer one; an exception restores it too.
void TCommunicationTcp::EnvoyerApresPreparation(const std::function<void()>& Envoi) {
  PreparerEnvoiRetenus();
  const bool Fait = std::exchange(FAvantEnvoiFait, true);
  try {
    Envoi();
  } catch (...) {
    FAvantEnvoiFait = Fait;
    throw;
  }
  FAvantEnvoiFait = Fait;
}

// Does nothing when the connection holds no bytes. A number still in FRetenues after an early
// send, or listed twice, therefore costs one test and sends nothing again.
void TCommunicationTcp::EnvoyerRetenus(TConnexionTcp& Connexion) {
  if (!Connexion.FEnvoiRetenu) return;
  PreparerEnvoiRetenus();
  // Cleared before writing, so a send made while the queue empties is not taken for a held one.
  Connexion.FEnvoiRetenu = false;
  TypeInfosConnexion* Infos = nullptr;
  TBufferDynamique* Tampon = nullptr;
  if (!LireInfosConnexion(Connexion, 0, Infos, Tampon) || !Connexion.Socket.Ouverte()) return;
  ViderFileSortie(Connexion, *Tampon);
}

void TCommunicationTcp::EnvoyerRetenus() {
  if (FRetenues.empty()) return;
  EnvoyerApresPreparation([this] {
    // Sending may reach handlers that send again: they hold into a fresh list.
    std::vector<int32_t> Liste;
    Liste.swap(FRetenues);
    for (const int32_t Ident : Liste)
      if (TConnexionTcp* Connexion = ConnexionParIdent(Ident)) EnvoyerRetenus(*Connexion);
    // When sending has held new bytes, FRetenues already contains them and must not be replaced.
    if (FRetenues.empty()) {
      // Its storage serves the next group.
      Liste.clear();
      FRetenues.swap(Liste);
    }
  });
}

// Opens a group that lasts until the loop runs its deferred routines. That routine first reads the
// connections that already have data, so their answers join the same batch, then closes the group.
void TCommunicationTcp::RetenirTour() {
  // A second call within the same turn must not raise the counter, since a single deferred routine
  // lowers it.
  if (FTourRetenu) return;
  FTourRetenu = true;
  ++FGroupesEnvois;
  DiffererSiVivant([](TCommunicationTcp& Tcp) {
    try {
      Tcp.LireArriveesDuTour();
    } catch (...) {
      Tcp.FTourRetenu = false;
      Tcp.FermerGroupeEnvois();
      throw;
    }
    // This flag must fall before the group closes: FermerGroupeEnvois returns without sending
    // while it is set.
    Tcp.FTourRetenu = false;
    Tcp.FermerGroupeEnvois();
  });
}

void TCommunicationTcp::LireArriveesDuTour() {
  // Inside a wait the loop holds back the watch whose callback waits: no read behind its back.
  if (FBoucle.Profondeur() != 0) return;
  std::vector<TConnexionTcp*> Connexions;
  Destinataires({0, 0}, Connexions);
  const auto Veillee = [](const TConnexionTcp& Connexion) {
    return !Connexion.FFermeture && Connexion.Socket.Ouverte() && Connexion.FVeilleLecture &&
           Connexion.FVeilleLecture->Active();
  };
  // Filtering comes before the socket list is built, so both lists have the same order and length
  // and an index given by SocketsLisibles serves for either.
  std::erase_if(Connexions, [&](const TConnexionTcp* Connexion) { return !Veillee(*Connexion); });
  std::vector<const plateforme::TSocket*> Sockets;
  Sockets.reserve(Connexions.size());
  for (const TConnexionTcp* Connexion : Connexions) Sockets.push_back(&Connexion->Socket);
  // The connection pointers are used across several reads, so a handler may close a connection
  // during this loop but must not destroy it.
  for (const size_t i : plateforme::SocketsLisibles(Sockets))
    // One read before it may have closed it.
    if (Veillee(*Connexions[i])) SurLecture(*Connexions[i]);
}

void TCommunicationTcp::EnvoyerRetenus(const TypeAdresseConnexion& Adresse) {
  std::vector<TConnexionTcp*> Connexions;
  Destinataires(Adresse, Connexions);
  for (TConnexionTcp* Connexion : Connexions) EnvoyerRetenus(*Connexion);
}

void TCommunicationTcp::FermerGroupeEnvois() {
  // An inner group that closes still sends what is held. Going from 2 open groups to 1 runs the
  // hook only if the list is not empty; going from 1 to 0 runs it in any case.
  if (FGroupesEnvois > 0) --FGroupesEnvois;
  // While a turn is held its own closing will send everything, so groups closed meanwhile only
  // lower the counter.
  if (FTourRetenu) return;
  // The last group closes: what it covered is made durable, whether anybody hears of it or not.
  if (FGroupesEnvois == 0)
    EnvoyerApresPreparation([this] { EnvoyerRetenus(); });
  else
    EnvoyerRetenus();
}

// Leaving the scope without Fermer, as an exception does, lowers the counter but sends nothing
// here. Bytes already held leave by the routine that Retenir deferred.
TGroupeEnvois::~TGroupeEnvois() {
  if (FTcp && FTcp->FGroupesEnvois > 0) --FTcp->FGroupesEnvois;
}

void TGroupeEnvois::Fermer() {
  if (!FTcp) return;
  TCommunicationTcp* Tcp = FTcp;
  // Detached before closing, so if the closing throws, the destructor does not lower the counter a
  // second time.
  FTcp = nullptr;
  Tcp->FermerGroupeEnvois();
}

// Keeps the bytes of a connection in order along three paths: held while a group is open, written
// straight to the socket when nothing waits, and otherwise added behind what is already queued.
void TCommunicationTcp::EnvoyerSurSocket(TConnexionTcp& Connexion, const uint8_t* Donnees, size_t Taille) {
  TypeInfosConnexion* Infos = nullptr;
  TBufferDynamique* Tampon = nullptr;
  if (!LireInfosConnexion(Connexion, 0, Infos, Tampon)) return;
  // Holding starts only on an empty queue. A connection that already waits for its peer to read
  // keeps its active write watch, and the new bytes join that queue.
  if (FGroupesEnvois > 0 && !Connexion.FEnvoiRetenu && Tampon->EstVide() && Connexion.Socket.Ouverte())
    Retenir(Connexion);
  if (Connexion.FEnvoiRetenu) {
    Tampon->Ajouter(Donnees, Taille);
    // Small frames gather up to this size and then leave together, so a long group cannot hold an
    // unlimited amount.
    if (Tampon->Taille() < TailleMaxEnvoiRetenu) return;
    EnvoyerRetenus(Connexion);
    // What the socket did not take is still queued. Past this limit the peer reads too slowly, and
    // it is dropped rather than left to use ever more memory.
    if (Tampon->Taille() > TailleMaxFileSortie) DeconnecterClient(Connexion, 0);
    return;
  }
  size_t Envoyes = 0;
  if (Tampon->EstVide() && Connexion.Socket.Ouverte()) {
    // Straight to the socket while nothing waits before these bytes.
    while (Envoyes < Taille) {
      const size_t Tranche = std::min(Taille - Envoyes, TBufferDynamique::TailleTrancheEnvoi);
      const TypeTransfertSocket Envoi = EnvoyerBrut(Connexion, Donnees + Envoyes, Tranche);
      if (Envoi.Erreur != TypeErreurSocket::Aucune && Envoi.Erreur != TypeErreurSocket::Bloquant) {
        SignalerErreurSocket(&Connexion, TypeErreurEvenement::EE_Envoi, static_cast<int32_t>(Envoi.Erreur));
        return;
      }
      Envoyes += Envoi.Octets;
      // A short write means that the socket is full: the remainder goes to the queue below instead
      // of being tried again at once.
      if (Envoi.Octets < Tranche) break;
    }
  }
  // Queues only the part not yet written. If 3,000 of 10,000 bytes went out, the last 7,000 are
  // added and the frame continues where it stopped.
  if (Envoyes < Taille) Tampon->Ajouter(Donnees + Envoyes, Taille - Envoyes);
  if (Tampon->EstVide()) return;
  if (Tampon->Taille() > TailleMaxFileSortie) {
    DeconnecterClient(Connexion, 0);
    return;
  }
  if (Connexion.FVeilleEcriture) Connexion.FVeilleEcriture->Activer();
}

void TCommunicationTcp::EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) {
  std::vector<TConnexionTcp*> Connexions;
  Destinataires(Adresse, Connexions);
  // Must stay alive through the loop, because it owns the enciphered bytes. EnvoyerSurSocket
  // either writes them or adds them to the connection's buffer before it returns.
  TTramesEnvoyees Envois(*this, Trame);
  for (TConnexionTcp* Connexion : Connexions) {
    const std::span<const uint8_t> Octets = Envois.Pour(Connexion->InfosEmission);
    EnvoyerSurSocket(*Connexion, Octets.data(), Octets.size());
  }
}

std::string TCommunicationTcp::TexteErreurSocket(TypeErreurEvenement Evenement, std::string_view Adresse) {
  // The key for an unknown error serves for an event that has no case below.
  const char* Cle = CLE("VclCommTcpErreurInconnue");
  switch (Evenement) {
    case TypeErreurEvenement::EE_Generale: Cle = CLE("VclCommTcpErreurGenerale"); break;
    case TypeErreurEvenement::EE_Envoi: Cle = CLE("VclCommTcpErreurEnvoi"); break;
    case TypeErreurEvenement::EE_Lecture: Cle = CLE("VclCommTcpErreurLecture"); break;
    case TypeErreurEvenement::EE_Connexion: Cle = CLE("VclCommTcpErreurConnexion"); break;
    case TypeErreurEvenement::EE_Deconnexion: Cle = CLE("VclCommTcpErreurFermetureConnexion"); break;
    case TypeErreurEvenement::EE_Acceptation: Cle = CLE("VclCommTcpErreurAcceptationConnexion"); break;
    default: break;
  }
  return FormaterTexte(TraduireCle(CLE("VclCommTcpErreurReseauFormat")), {TraduireCle(Cle), Adresse}) +
         "\r\n" + TraduireCle(CLE("VclTcpIpV"));
}

void TCommunicationTcp::SignalerErreurSocket(TConnexionTcp* Connexion, TypeErreurEvenement Evenement, int32_t Code) {
  FCodeErreur = Code;
  FErreurEvenement = Evenement;
  // A listener takes over completely: the connection is not closed here and no box appears, so
  // closing it is up to the listener.
  if (SurErreurSocket) {
    SurErreurSocket(*this, Connexion, Evenement, Code);
    return;
  }
  // Without a connection, the configured remote address is the one shown.
  const std::string Adresse = Connexion ? TexteIpDeSocket(Connexion->AdresseSocket) : AdresseDistante;
  // A failed connection attempt is not disconnected here. For the other events the peer goes
  // before the box is shown.
  if (Connexion && Evenement != TypeErreurEvenement::EE_Connexion) DeconnecterClient(*Connexion, 0);
  if (Evenement == TypeErreurEvenement::EE_Deconnexion) return;
  // Once the program is asked to stop, its peers go too (a Ctrl-C reaches every program of the
  // terminal): what that cuts is no network fault to report.
  if (FBoucle.ArretDemande()) return;
  TypeDemandeMessage Demande;
  Demande.Texte = TexteErreurSocket(Evenement, Adresse);
  Demande.Genre = TypeGenreMessage::GM_Erreur;
  Demande.Boutons = BoutonOk;
  Demande.ReponseParDefaut = ReponseOk;
  // The box closes by itself after this delay, so an unattended program is not left waiting for an
  // answer.
  Demande.DelaiFermetureMs = DelaiBoiteErreurSocketMs;
  AfficherMessage(Demande);
}

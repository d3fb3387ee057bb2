/*
 * Connects to a controller, logs in, and mirrors its users base in the local tables. A host record
 * heard over UDP gives the address and port for TCP; on that link the login goes through
 * identification, a deciphered challenge, authentication, a session key and the login answer. When
 * the partner is a server, the same handlers also carry the controller's answers to that server's
 * clients, told apart by connection number. Work that closes sockets or waits for an answer is put
 * off to the event loop, because handlers run inside the socket's own notification.
 */
#include "network/VxClient.h"

#include <cstring>
#include <exception>
#include <vector>

#include "network/AdresseSocket.h"
#include "network/CodesMessages.h"
#include "network/CryptageClientServeur.h"
#include "network/VxServeur.h"
#include "platform/Cryptographie.h"
#include "runtime/Flux.h"
#include "runtime/Octets.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Xi.h"
#include "users/SerialisationUtilisateurs.h"

namespace {

// The 16 bytes of a session key as the cipher settings take it: 32 upper-case hexadecimal characters.
TypeInfosConnexion InfosCleSession(const uint8_t* Cle) {
  static const char Chiffres[] = "0123456789ABCDEF";
  TypeInfosConnexion Infos;
  Infos.Mode = ModeConnexionChiffre;
  Infos.Clef.reserve(TailleTexteCleSession);
  for (int i = 0; i < TailleCleSession; ++i) {
    // The high half of the byte comes first: 0x3F gives '3' (0x3F >> 4 is 3), then 'F' (0x3F &
    // 0x0F is 15).
    Infos.Clef += Chiffres[Cle[i] >> 4];
    Infos.Clef += Chiffres[Cle[i] & 0x0F];
  }
  return Infos;
}

// clear() alone leaves the old bytes in the vector's storage, so they are overwritten before the
// size drops to zero. Used for challenges and session keys.
void Effacer(std::vector<uint8_t>& Octets) {
  std::fill(Octets.begin(), Octets.end(), uint8_t{0});
  Octets.clear();
}

// The numbers of the server profiles, in the order of their first key.
std::vector<int32_t> NumerosProfils() {
  // The numbers are copied out first so that DemanderProfilsServeurs can delete rows afterwards,
  // with no walk of the table in progress. Without a table the list is empty.
  std::vector<int32_t> Numeros;
  if (!TableProfilsServeurs) return Numeros;
  XiParcourir(
      TableProfilsServeurs, 1,
      [](void* Argument) {
        static_cast<std::vector<int32_t>*>(Argument)->push_back(TableProfilsServeurs->Numero());
        return false;
      },
      &Numeros, nullptr, nullptr, true);
  return Numeros;
}

// Applies a change order to a table of fixed rows (profiles, groups, assignments); the table's
// current row is the same after.
template <class TLigne>
bool AppliquerLigneFixe(TLigne* Table, uint8_t Operation, int32_t Numero, std::span<const uint8_t> Ligne,
                        bool (*Trouver)(int32_t), bool (*Ajouter)(const TLigne&), bool (*Modifier)(const TLigne&),
                        bool (*Supprimer)(), const std::function<void()>& Avant, const std::function<void()>& Apres) {
  if (!Table) return false;
  // A deletion carries no row, so only a creation or a modification must bring Taille bytes. A
  // longer row is accepted and its tail ignored, since exactly Taille bytes are copied.
  if (Operation != GM_Suppression && Ligne.size() < static_cast<size_t>(TLigne::Taille)) return false;
  // Trouver and the change itself move the current row; the position saved here is put back by
  // XiDepiler. No return may be added between the two, or the saved position would stay on the
  // stack.
  XiEmpiler(Table);
  bool Ok = false;
  // A creation needs no existing row. For the other operations Trouver must succeed, and it also
  // makes current the row that Supprimer, which takes no argument, deletes. An unknown number
  // calls neither hook.
  if (Operation == GM_Creation || Trouver(Numero)) {
    Avant();
    TLigne Copie{};
    if (Operation != GM_Suppression) {
      std::memcpy(Copie.Octets, Ligne.data(), TLigne::Taille);
      // The row changed is the one the order names.
      if (Operation == GM_Modification) Copie.SetNumero(Numero);
    }
    // Apres runs whether or not the change succeeded, so it always pairs with Avant; only Ok tells
    // the result.
    Ok = Operation == GM_Creation ? Ajouter(Copie) : Operation == GM_Modification ? Modifier(Copie) : Supprimer();
    Apres();
  }
  XiDepiler(Table);
  return Ok;
}

}  // namespace

// FVivant is a shared cell holding this object's address, which deferred routines consult before
// touching the client. Ownership of both communications passes to the base class; FUdpClient and
// FTcpClient only keep their concrete types within reach. ReinitialiserPorts comes last because it
// also sets the connection mode through FTcpClient.
TVxClient::TVxClient(plateforme::IBoucle& Boucle) : FVivant(std::make_shared<TVxClient*>(this)) {
  auto Udp = std::make_unique<TCommunicationUdpClient>(Boucle);
  auto Tcp = std::make_unique<TCommunicationTcpClient>(Boucle);
  FUdpClient = Udp.get();
  FTcpClient = Tcp.get();
  SetUdp(std::move(Udp));
  SetTcp(std::move(Tcp));
  SurReponseLogin = nullptr;
  ConnexionTcpAutomatique = true;
  ReinitialiserPorts();
}

// The shared cell is emptied first, so a deferred routine that runs while the communications are
// closing finds no client and does nothing.
TVxClient::~TVxClient() {
  *FVivant = nullptr;
  // The communications call back into this component: they go while it is whole.
  if (Udp()) Udp()->Fermer(true, 0);
  if (Tcp()) Tcp()->Fermer(true, 0);
  SetUdp(nullptr);
  SetTcp(nullptr);
  // These two do not own what they point at, so they are emptied along with the owners; methods
  // such as LienActif and ConnexionPropre test them before use.
  FUdpClient = nullptr;
  FTcpClient = nullptr;
}

// --- Properties ------------------------------------------------------------------------------------

std::string TVxClient::PortUdpServeur() const { return Udp() ? Udp()->PortDistant : std::string(); }
std::string TVxClient::PortTcpServeur() const { return Tcp() ? Tcp()->PortDistant : std::string(); }
std::string TVxClient::AdresseIpServeur() const { return Tcp() ? Tcp()->AdresseDistante : std::string(); }
void TVxClient::SetAdresseIpServeur(std::string_view Adresse) {
  if (Tcp()) Tcp()->AdresseDistante = std::string(Adresse);
}

// The number the controller gave to this link, or 0 when there is no TCP component.
int32_t TVxClient::ConnexionPropre() const { return FTcpClient ? FTcpClient->IdentConnexion() : 0; }

// Tells the link's own messages from those meant for a client of the partner server. With own
// number 7, the numbers 0 and 7 are the link's; 12 belongs to a relayed client.
bool TVxClient::EstPropre(int32_t IdentConnexion) const {
  return IdentConnexion == 0 || IdentConnexion == ConnexionPropre();
}

bool TVxClient::LienActif() const { return FTcpClient && FTcpClient->Actif(); }

// Null when there is no partner or when it is not a server. Relaying needs a server, so each relay
// path tests this result.
TVxServeur* TVxClient::Serveur() const { return dynamic_cast<TVxServeur*>(Partenaire); }

// Runs Routine from the event loop, outside the current notification. Only a weak reference to the
// shared cell is captured, never the client's address: lock() fails once the client is gone, and
// an empty cell means its destruction has begun. Without a TCP component there is no loop to use
// and the routine is dropped.
void TVxClient::Differer(std::function<void(TVxClient&)> Routine) {
  if (!FTcpClient) return;
  std::weak_ptr<TVxClient*> Vivant = FVivant;
  FTcpClient->Boucle().Differer([Vivant, Routine = std::move(Routine)] {
    const auto Client = Vivant.lock();
    if (Client && *Client) Routine(**Client);
  });
}

void TVxClient::ReinitialiserPorts() {
  // The base class sets its defaults first and the client's values then replace them. A local port
  // of "0" leaves the choice to the system, so several clients can run on one machine; the remote
  // ports are the controller's defaults.
  TVxClientServeur::ReinitialiserPorts();
  SetPortUdpLocal("0");
  SetPortUdpDistant(PortUdpControleurParDefaut);
  SetPortTcpLocal("0");
  SetPortTcpDistant(PortTcpControleurParDefaut);
  if (FTcpClient) FTcpClient->ModeConnexion = ModeConnexionConnecter;
}

// --- Configuration ---------------------------------------------------------------------------------

void TVxClient::ConfigurerUdp() {
  // The base class wires its part first. The callbacks capture this object directly, which holds
  // because the destructor closes and releases the communications before the client is gone.
  TVxClientServeur::ConfigurerUdp();
  if (!FUdpClient) return;
  // The source address is passed on because the UDP path connects TCP to the machine that sent the
  // record.
  FUdpClient->SurReceptionHostServeur = [this](const TypeOctetsAdresseSocket& Source, const uint8_t* Hote,
                                               size_t Taille) {
    return TraiterReceptionHostServeur({Hote, Taille}, Source, true);
  };
  FUdpClient->SurChangementPairs = [this] {
    if (SurChangementServeursPresents) SurChangementServeursPresents(*this);
  };
  FUdpClient->SurRemplirHostClient = [this](TypeEnvoiHostClient& Hote) { RemplirHostClient(Hote); };
}

void TVxClient::ConfigurerTcp() {
  TVxClientServeur::ConfigurerTcp();
  if (!FTcpClient) return;
  // This local name hides the Tcp() accessor for the rest of the method.
  TCommunicationTcpClient& Tcp = *FTcpClient;
  // The numbering: the link's own, or a number the controller gives one of the partner's clients.
  Tcp.SurCommunicationPrete = nullptr;
  // Valeur says whom the number is for. (0, 7) means the link itself is connection 7; (3, 12)
  // means the partner's client with local connection 3 is known to the controller as 12.
  Tcp.SurIdentConnexion = [this](TCommunicationTcpClient&, int32_t Valeur, int32_t Numero) {
    if (Valeur == 0)
      NotifierCommunicationPrete(Numero);
    else
      AffecterConnexionRelais(Valeur, Numero);
  };
  // Answers to the link's own orders are not handled here; only those carrying another
  // connection's number go back to the partner's client.
  Tcp.SurReponseOrdreUtil = [this](TCommunicationTcpClient&, int32_t Ident, uint8_t Resultat, int32_t Valeur) {
    if (!EstPropre(Ident)) RelayerReponseOrdreUtil(Ident, Resultat, Valeur);
  };
  // The record is decoded from the outgoing bytes, completed, and written back over the same
  // bytes. When it cannot be decoded, the bytes are left as they were.
  Tcp.RemplirHostClient = [this](TCommunicationIp&, std::vector<uint8_t>& Octets) {
    auto Hote = LireEnvoiHostClient(Octets.data(), Octets.size());
    if (!Hote) return;
    RemplirHostClient(*Hote);
    EcrireEnvoiHostClient(*Hote, Octets.data());
  };
  // No source address is given here: it is used only on the UDP path, and the TCP peer is already
  // the one connected to.
  Tcp.SurReceptionHostServeur = [this](TCommunicationIp&, const TypeAdresseConnexion&, std::span<const uint8_t> Hote) {
    return TraiterReceptionHostServeur(Hote, {}, false);
  };
  Tcp.SurDebutRequeteServeur = [this](TCommunicationTcpClient&, int32_t Ident) { NotifierDebutRequete(Ident); };
  Tcp.SurFinRequeteServeur = [this](TCommunicationTcpClient&, int32_t Ident) { NotifierFinRequete(Ident); };
  Tcp.OnTraitementLongChange = [this](TCommunicationTcp&, std::span<const uint8_t> Etat) { NotifierTraitementLong(Etat); };

  // Handlers share one form: connection number, data, size. An answer for a relayed client arrives
  // under the same message code as the link's own, so the login handlers begin by asking EstPropre
  // which of the two it is.
  EnregistrerMethode(CM_RECONNEXION, &TVxClient::TraiterReconnexion);
  EnregistrerMethode(CM_ENVOYER_PROFIL_SRV, &TVxClient::TraiterEnvoyerProfilSrv);
  EnregistrerMethode(CM_FIN_ENVOI_PROFILS_SRV, &TVxClient::TraiterFinEnvoiProfilsSrvRecu);
  EnregistrerMethode(CM_ENVOYER_PROFIL_UTIL, &TVxClient::TraiterEnvoyerProfilUtil);
  EnregistrerMethode(CM_ENVOYER_UTILISATEUR, &TVxClient::TraiterEnvoyerUtilisateur);
  EnregistrerMethode(CM_ENVOYER_AFFECTATION_UTIL, &TVxClient::TraiterEnvoyerAffectationUtil);
  EnregistrerMethode(CM_FIN_ENVOI_INFOS_UTILISATEURS, &TVxClient::TraiterFinEnvoiInfosUtilisateursRecu);
  EnregistrerMethode(CM_REPONDRE_IDENTIFICATION, &TVxClient::TraiterRepondreIdentification);
  EnregistrerMethode(CM_REPONDRE_AUTHENTIFICATION, &TVxClient::TraiterRepondreAuthentification);
  EnregistrerMethode(CM_REPONDRE_LOGIN, &TVxClient::TraiterRepondreLogin);
  EnregistrerMethode(CM_ENVOYER_ORDRE_MODIF, &TVxClient::TraiterEnvoyerOrdreModif);
  EnregistrerMethode(CM_ENVOYER_ORDRES_MODIFS, &TVxClient::TraiterEnvoyerOrdresModifs);
  EnregistrerMethode(CM_ENVOYER_ORDRE_MODIF_UTIL, &TVxClient::TraiterEnvoyerOrdreModifUtil);
  EnregistrerMethode(CM_REPONDRE_DEM_MODE_EXCLUSIF, &TVxClient::TraiterRepondreDemModeExclusif);
  EnregistrerMethode(CM_REPONDRE_LIB_MODE_EXCLUSIF, &TVxClient::TraiterRepondreLibModeExclusif);
  EnregistrerMethode(CM_MODE_EXCLUSIF_MODIFIE, &TVxClient::TraiterModeExclusifModifie);
  EnregistrerMethode(CM_VERROU_MODE_EXCLUSIF_MODIFIE, &TVxClient::TraiterVerrouModeExclusifModifie);
}

// --- Finding the controller ------------------------------------------------------------------------

bool TVxClient::TraiterReceptionHostServeur(std::span<const uint8_t> Hote, const TypeOctetsAdresseSocket& Source,
                                            bool ParUdp) {
  // A record that cannot be decoded is ignored with the answer true, so it does not count as a
  // refusal of the server.
  const auto Record = LireEnvoiHostServeur(Hote.data(), Hote.size());
  if (!Record) return true;
  // With automatic connection, a UDP record only serves to locate the server: its port and the
  // sender's address become the TCP target. The version is not compared here but when the host
  // record comes over TCP.
  if (ParUdp && ConnexionTcpAutomatique) {
    SetPortTcpDistant(std::to_string(Record->PortTcp));
    SetAdresseIpServeur(TexteIpDeSocket(Source));
    // Not from inside the UDP socket's own notification: the next turn opens TCP and closes UDP.
    Differer([](TVxClient& Client) {
      // If TCP cannot be opened, UDP stays up, so a later record can start another attempt. A link
      // already active is not opened a second time, and UDP is then closed.
      if (!Client.TcpActif() && !Client.Activer(MasqueTcp)) return;
      Client.Desactiver(MDA_Aucun, MasqueUdp);
    });
    return true;
  }
  // Refusing takes two steps: false is answered at once, and the link is closed on a later turn of
  // the loop with the reason MDA_VersionsIncompatibles, if it is still active by then.
  if (!ParUdp && !VerifierVersionServeur(Record->Version)) {
    Differer([](TVxClient& Client) {
      if (Client.TcpActif()) Client.Desactiver(MDA_VersionsIncompatibles, MasqueTcp);
    });
    return false;
  }
  // Reached by TCP records of an accepted version, and by UDP records when automatic connection is
  // off. With no handler installed the server is accepted.
  return !SurReceptionHostServeur || SurReceptionHostServeur(*this, Hote);
}

bool TVxClient::VerifierVersionServeur(const TypeVersion& Version) {
  // An installed check decides alone and replaces the comparison below. When VersionProgramme is
  // not set, a default-built version stands for the program's.
  if (OnVerifierVersionServeur) return OnVerifierVersionServeur(Version);
  const TypeVersion Programme = VersionProgramme ? VersionProgramme() : TypeVersion{};
  return NumerosVersionEgaux(Programme, Version, 3);
}

void TVxClient::RemplirHostClient(TypeEnvoiHostClient& Hote) {
  // The process kind is set before the handler runs, so the handler sees it and may change it.
  Hote.GenreProcess = GenreApplication();
  if (RemplirHost) RemplirHost(*this, Hote);
}

// --- Own login -------------------------------------------------------------------------------------

void TVxClient::DefinirIdentifiants(int32_t Connexion, std::string_view Code, std::string_view MotDePasse2,
                                    std::string_view Login, std::string_view MotDePasse) {
  // Only the link's own credentials are kept in this object; a call for another connection changes
  // nothing.
  if (Connexion != ConnexionPropre()) return;
  // The code is cut to 3 bytes and the login to 30: "ABCDE" is kept as "ABC". A shorter text is
  // kept whole.
  FCode = std::string(Code.substr(0, 3));
  // An empty password is stored as a marker, so the key built by CleReponse and the authentication
  // request both use the marker in its place. The second password follows the same rule.
  FMotDePasse.SetTexte(MotDePasse.empty() ? std::string_view(MarqueurSansMotDePasse) : MotDePasse);
  FLogin = std::string(Login.substr(0, 30));
  FMotDePasse2.SetTexte(MotDePasse2.empty() ? std::string_view(MarqueurSansMotDePasse) : MotDePasse2);
}

bool TVxClient::Identifier(int32_t Connexion, std::string_view Code, std::string_view MotDePasse2,
                           std::string_view Login, std::string_view MotDePasse) {
  DefinirIdentifiants(Connexion, Code, MotDePasse2, Login, MotDePasse);
  // A new attempt forgets what the controller said about the previous refusal, so old waiting
  // times are not shown against new credentials.
  if (Connexion == ConnexionPropre()) FRefusMotDePasse = {};
  // The credentials are stored before this test: an attempt made while the link is down returns
  // false but leaves them ready for TraiterReconnexion.
  if (!LienActif()) return false;
  return FTcpClient->DemanderIdentification(FTcpClient->AdresseClient(Connexion), FCode, FLogin);
}

bool TVxClient::AnnulerLogin(int32_t Connexion) {
  return FTcpClient && FTcpClient->AnnulerLogin(FTcpClient->AdresseClient(Connexion));
}

// Builds the key text that opens both the challenge and the session key. The passwords are put in
// upper case here exactly as in the authentication request; changing one place without the other
// would make the two disagree.
std::string TVxClient::CleReponse() const {
  return TCommunicationTcpClient::CleTexteReponse(FCode, Majuscules1252(FMotDePasse.GetTexte()), FLogin,
                                                 Majuscules1252(FMotDePasse2.GetTexte()));
}

bool TVxClient::TraiterReconnexion(int32_t IdentConnexion, const uint8_t*, size_t) {
  // When the controller asks for a reconnection, the login starts again from identification with
  // the stored credentials. A request numbered for a relayed client is ignored.
  if (!EstPropre(IdentConnexion) || !LienActif()) return true;
  FTcpClient->DemanderIdentification(FTcpClient->AdresseParDefaut(), FCode, FLogin);
  return true;
}

bool TVxClient::TraiterRepondreIdentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // The fields are at fixed places: a number at 32 to 35, the status at 36, the enciphered body
  // from 37, with the last two bytes left out of it. The smallest accepted size, 41, therefore
  // gives a body of 2 bytes (41 - 39), at 37 and 38.
  if (Taille <= 40) return true;
  const uint8_t Statut = Donnees[36];
  if (!EstPropre(IdentConnexion)) {
    // The answer is for a client of the partner server. Finding the client by its controller
    // number makes its record current, which is why EnregistrementCourant can be read just after.
    TVxServeur* S = Serveur();
    if (!S || !S->ClientExisteParConnexionRelais(IdentConnexion)) return true;
    TypeClient& Client = *S->TcpServeur()->EnregistrementCourant();
    // The local number is copied out now because the calls below work by number and do not depend
    // on which record is still current.
    const int32_t Local = Client.IdentConnexion;
    // A successful answer begins with the user's code, of at most 3 characters, which is kept in
    // the client's record.
    if (Statut == 0) Client.CodeUtilisateur = LireChaineCourte(Donnees, 3);
    // Both outcomes are reported to the blacklisting against the client's own address, not the
    // controller's: true stands for a failure.
    S->BlackListage().Signaler(CategorieIdentification, TexteIpDeSocket(Client.AdresseSocket), Statut != 0);
    S->TcpServeur()->RepondreIdentification(Local, Statut == 0, {Donnees, Taille});
    return true;
  }
  // Status 4 is reported as an unknown login and ends the attempt; any other status but 0 is
  // dropped without calling the handler.
  if (Statut == 4) {
    if (SurReponseLogin) SurReponseLogin(*this, ConnexionPropre(), 0, NonAutorise, LoginInconnu);
    return true;
  }
  if (Statut != 0) return true;
  // Kept now and handed to SurReponseLogin once the login answer comes, two exchanges later.
  IdentEtendu = LireLE<int32_t>(Donnees + 32);
  std::vector<uint8_t> Defi;
  // Both tests are needed: deciphering may succeed and still give a body of the wrong length,
  // which is treated as a challenge that was not opened.
  if (!DechiffrerCorpsAES(CleReponse(), Donnees + 37, Taille - 39, Defi) || Defi.size() != TailleDefiIdentification) {
    Effacer(Defi);
    // A well-formed challenge that this password cannot open: the password is wrong. The
    // authentication still goes, with a challenge that cannot match, so that the controller scores
    // the failure and answers it (status 3) instead of leaving the login to wait.
    if (!TClassCryptageClientServeur::CorpsValide(Donnees + 37, Taille - 39)) return true;
    // Effacer left the vector empty, so it is resized before being filled with random bytes. From
    // here on, both cases have a challenge of the same length.
    Defi.resize(TailleDefiIdentification);
    plateforme::OctetsAleatoires(Defi.data(), Defi.size());
  }
  // The first NombrePositionsDispersion bytes of the challenge are scattered over the block. The
  // span has a fixed length, so the challenge must never be shorter than that; both paths above
  // leave it at TailleDefiIdentification bytes.
  std::array<uint8_t, TailleBlocDisperse> Bloc{};
  FTcpClient->DisperserOctets(std::span<const uint8_t, NombrePositionsDispersion>(Defi.data(), NombrePositionsDispersion),
                              Bloc);
  FTcpClient->DemanderAuthentification(FTcpClient->AdresseParDefaut(), Bloc, FCode,
                                       Majuscules1252(FMotDePasse.GetTexte()), FLogin,
                                       Majuscules1252(FMotDePasse2.GetTexte()));
  // The block holds the challenge in another layout, so it is wiped too once the request has been
  // handed over.
  Bloc.fill(0);
  Effacer(Defi);
  return true;
}

bool TVxClient::TraiterRepondreAuthentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  const uint8_t Statut = Donnees[0];
  if (!EstPropre(IdentConnexion)) {
    TVxServeur* S = Serveur();
    if (!S || !S->ClientExisteParConnexionRelais(IdentConnexion)) return true;
    const TypeClient& Client = *S->TcpServeur()->EnregistrementCourant();
    const int32_t Local = Client.IdentConnexion;
    // The outcome is reported against the relayed client's address, as for identification, but in
    // the authentication category.
    S->BlackListage().Signaler(CategorieAuthentification, TexteIpDeSocket(Client.AdresseSocket), Statut != 0);
    if (Statut == 0) {
      // The key is the client's session's; the client reads it from its own enciphered copy.
      const TypeInfosConnexion Infos = InfosCleSession(Donnees + DebutAleaReponseAuthentification);
      // The answer is handed over before the session settings are written, because the client
      // learns the key only from this answer; switching first would put the answer under a key the
      // client does not have yet.
      S->TcpServeur()->RepondreAuthentification(Local, {Donnees, Taille}, false);
      S->TcpServeur()->EcrireInfosClient(Local, Infos, Infos);
    } else if (Statut == 3) {
      // A refused password is passed on whole, with the controller's waiting details. Other
      // failures are counted by the blacklisting but not sent to the client.
      S->TcpServeur()->RepondreAuthentification(Local, {Donnees, Taille}, false);
    }
    return true;
  }
  if (Statut == 3) {
    // The controller's word on when it checks again: a figure past a day, or an answer too short to
    // hold one, tells nothing.
    FRefusMotDePasse = {};
    // The answer must reach past the OctetNonVerifie position before its optional fields are read.
    // A wait is kept only from 1 to AttenteRefusMaximaleS; 0, a negative or a larger figure leaves
    // the default set just above.
    if (Taille > static_cast<size_t>(OctetNonVerifieRefusAuthentification)) {
      const int32_t Attente = LireLE<int32_t>(Donnees + DebutAttenteRefusAuthentification);
      if (Attente > 0 && Attente <= AttenteRefusMaximaleS) FRefusMotDePasse.Attente = Attente;
      FRefusMotDePasse.NonVerifie = Donnees[OctetNonVerifieRefusAuthentification] == 1;
    }
    // FRefusMotDePasse is filled before the handler is called, so the handler can already consult
    // it.
    if (SurReponseLogin) SurReponseLogin(*this, ConnexionPropre(), 0, NonAutorise, MotDePasseIncorrect);
    return true;
  }
  if (Statut != 0) return true;
  const int32_t n = LireLE<int32_t>(Donnees + 52);
  if (n < 0 || static_cast<size_t>(n) > Taille - 56) return true;
  std::vector<uint8_t> Cle;
  // The key must come out at exactly TailleCleSession bytes, because InfosCleSession reads that
  // many without checking. Otherwise what was deciphered is wiped and no session settings are
  // written.
  if (!DechiffrerCorpsAES(CleReponse(), Donnees + 56, static_cast<size_t>(n), Cle) || Cle.size() != TailleCleSession) {
    Effacer(Cle);
    return true;
  }
  const TypeInfosConnexion Infos = InfosCleSession(Cle.data());
  Effacer(Cle);
  // The session settings are written before the login request is made, so that the request goes
  // out under the new key. Connection 0 stands for the link itself.
  FTcpClient->EcrireInfosClient(0, Infos, Infos);
  FTcpClient->DemanderLogin(FTcpClient->AdresseParDefaut(), static_cast<int32_t>(IdentProfilServeur()), EtatDemande);
  return true;
}

bool TVxClient::TraiterRepondreLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // The answer is exactly two bytes, the state granted and the reason; any other size is ignored.
  if (Taille != 2) return true;
  const uint8_t Etat = Donnees[0];
  const uint8_t Raison = Donnees[1];
  if (!EstPropre(IdentConnexion)) {
    TVxServeur* S = Serveur();
    if (!S || !S->ClientExisteParConnexionRelais(IdentConnexion)) return true;
    TypeClient& Client = *S->TcpServeur()->EnregistrementCourant();
    const int32_t Local = Client.IdentConnexion;
    // The relayed client's record takes the state the controller granted before the answer goes
    // out, so the server and its client agree on it.
    Client.StatutConnexion = Etat;
    Client.StreamRefuse = false;
    S->RepondreLogin(Local, Etat, Raison);
    // Sending the answer may have removed the client, so it is looked up again by its local number
    // and the earlier reference is not used any more.
    if (S->ClientExiste(Local)) S->NotifierChangementClients(Etat < DemandeModif);
    return true;
  }
  // The users base is asked by a wait, which cannot run inside this socket's own notification.
  Differer([Etat, Raison](TVxClient& Client) {
    // The users base is fetched before the login is reported, so the handler can already look up
    // the user. State and reason were captured by value, since the message's bytes need not
    // outlive the notification.
    if (Raison == LoginOk) Client.DemanderBaseUtilisateurs();
    if (Client.SurReponseLogin) Client.SurReponseLogin(Client, Client.ConnexionPropre(), Client.IdentEtendu, Etat, Raison);
  });
  return true;
}

void TVxClient::NotifierDeconnexionApplicatif(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Mode,
                                              TypeDateHeure Date) {
  // Before the link knows its own number, or without a server whose clients it relays, the
  // disconnection can only be the link's own: a server refusing it at once names its number.
  if (EstPropre(IdentConnexion) || ConnexionPropre() == 0 || !Serveur()) {
    // The base class reports the disconnection at once; closing TCP waits for the next turn of the
    // loop, because this runs inside the link's own notification. The link may be closed by then,
    // hence the test in the routine.
    TVxClientServeur::NotifierDeconnexionApplicatif(IdentConnexion, Mode, Date);
    Differer([](TVxClient& Client) {
      if (Client.TcpActif()) Client.Desactiver(MDA_Aucun, MasqueTcp);
    });
    return;
  }
  TVxServeur* S = Serveur();
  if (!S || !S->TcpActif() || !S->ClientExisteParConnexionRelais(IdentConnexion)) return;
  // The controller's number means nothing to the client, so the disconnection is sent under the
  // client's local number, with the mode and date unchanged.
  const int32_t Local = S->TcpServeur()->EnregistrementCourant()->IdentConnexion;
  S->TcpServeur()->EnvoyerDeconnexion(S->TcpServeur()->AdresseClient(Local), Mode, Date);
}

// --- The partner's clients -------------------------------------------------------------------------

int32_t TVxClient::ConnexionRelais(int32_t IdentConnexion) {
  TVxServeur* S = Serveur();
  // Turns a controller number into the partner server's local number. The answer 0 means nobody:
  // no server, number 0, or no client holding that number.
  if (!S || IdentConnexion == 0 || !S->ClientExisteParConnexionRelais(IdentConnexion)) return 0;
  return S->TcpServeur()->EnregistrementCourant()->IdentConnexion;
}

void TVxClient::AffecterConnexionRelais(int32_t IdentLocal, int32_t Numero) {
  TVxServeur* S = Serveur();
  if (!S) return;
  // A number that stands for the link itself, or for another client, would let this client speak
  // as them at the controller.
  if (Numero <= 0 || Numero == ConnexionPropre()) return;
  // If client 3 already holds number 12, giving 12 to client 5 is refused; giving it to client 3
  // again is accepted.
  if (S->ClientExisteParConnexionRelais(Numero) && S->TcpServeur()->EnregistrementCourant()->IdentConnexion != IdentLocal)
    return;
  if (!S->ClientExiste(IdentLocal)) {
    // The client left before its number came: the controller forgets the number, or it would hold
    // a connection for nobody as long as the link lives, and a flood of short connections would
    // fill its table.
    if (FTcpClient && LienActif())
      FTcpClient->EnvoyerDeconnexion(FTcpClient->AdresseClient(Numero), MDA_Silencieux, 0.0);
    return;
  }
  // ClientExiste has just made this client current. That lookup must stay after the one by
  // controller number, which may have moved to another client's record.
  S->TcpServeur()->EnregistrementCourant()->IdentConnexionServeur = Numero;
  S->NotifierChangementClients(false);
  // The client may speak now: it is told its number.
  S->TcpServeur()->EnvoyerIdentConnexion(IdentLocal, 0, IdentLocal);
}

void TVxClient::RelayerReponseOrdreUtil(int32_t IdentConnexion, uint8_t Resultat, int32_t Valeur) {
  TVxServeur* S = Serveur();
  if (!S || !S->TcpActif()) return;
  // The client may have left while its order was being handled; the answer is then dropped.
  const int32_t Local = ConnexionRelais(IdentConnexion);
  if (Local == 0) return;
  S->TcpServeur()->RepondreOrdreUtil(S->TcpServeur()->AdresseClient(Local), Resultat != 0, Valeur);
}

void TVxClient::NotifierDebutRequete(int32_t IdentEmetteur) {
  if (TraiterDebutRequete) TraiterDebutRequete(*this, IdentEmetteur);
}

void TVxClient::NotifierFinRequete(int32_t IdentEmetteur) {
  if (TraiterFinRequete) TraiterFinRequete(*this, IdentEmetteur);
}

void TVxClient::NotifierTraitementLong(std::span<const uint8_t> Etat) {
  // Only a state of the exact size is accepted. It is copied to a local array so the handler gets
  // a buffer of known length, valid for the duration of the call.
  if (Etat.size() != TailleEtatTraitementLong) return;
  uint8_t Copie[TailleEtatTraitementLong];
  std::memcpy(Copie, Etat.data(), sizeof Copie);
  if (SurModificationTraitementLong) SurModificationTraitementLong(*this, ConnexionPropre(), Copie);
}

bool TVxClient::DemandeStreamAutorisee(const TypeAdresseConnexion&, uint8_t Genre) {
  // User information streams are allowed at any time; every other kind requires the link to hold
  // exclusive mode.
  return Genre == StreamInfosUtilisateur || (FTcpClient && FTcpClient->ModeExclusif());
}

// --- Users base ------------------------------------------------------------------------------------

bool TVxClient::DemanderProfilsServeurs() {
  if (!LienActif()) return false;
  // The table must exist before the request, because the rows are stored as they arrive, during
  // the wait.
  CreerTableProfilsServeurs();
  // Both traces of an earlier request are cleared before sending; otherwise an old end marker
  // could make an incomplete list look complete.
  FProfilsRecus.clear();
  FFinProfils = false;
  // Two conditions must hold: the wait succeeded, and the end-of-list message was really received.
  // A wait ended for another reason leaves FFinProfils false.
  const bool Ok =
      FTcpClient->EnvoyerEtAttendre(FTcpClient->AdresseParDefaut(), CM_DEMANDER_PROFILS_SRV, 0, DelaiListesMs) &&
      FFinProfils;
  FFinProfils = false;
  // A list cut short says nothing of the profiles it did not bring: they stay.
  if (Ok) {
    // Removes the profiles the controller no longer has. With local numbers 1, 2 and 5 and rows
    // received for 1 and 5, only 2 is deleted. The lookup makes the row current for the deletion.
    for (int32_t Numero : NumerosProfils())
      if (!FProfilsRecus.count(Numero) && TrouverProfilServeurParNumero(Numero)) SupprimerProfilServeurCourant();
  }
  FProfilsRecus.clear();
  return Ok;
}

bool TVxClient::DemanderBaseUtilisateurs() {
  // This waits for the whole list, so it must not be called from a message handler;
  // TraiterRepondreLogin defers it for that reason.
  return LienActif() && FTcpClient->DemanderInfosUtilisateurs(DelaiListesMs);
}

bool TVxClient::TraiterEnvoyerProfilSrv(int32_t, const uint8_t* Donnees, size_t Taille) {
  if (Taille != TypeProfilServeur::Taille) return true;
  // The number, in the first four bytes, is noted so that DemanderProfilsServeurs does not delete
  // this profile at the end of the list.
  FProfilsRecus.insert(LireLE<int32_t>(Donnees));
  RecevoirProfilServeur({Donnees, Taille});
  if (OnChangementUtilisateur) OnChangementUtilisateur(*this);
  return true;
}

bool TVxClient::TraiterFinEnvoiProfilsSrvRecu(int32_t, const uint8_t*, size_t) {
  // The marker is set and the end-of-list work done before the wait is released, because
  // DemanderProfilsServeurs tests the marker as soon as its wait returns.
  FFinProfils = true;
  TraiterFinEnvoiProfilsSrv();
  if (FTcpClient) FTcpClient->TerminerAttente(true);
  return true;
}

bool TVxClient::TraiterEnvoyerUtilisateur(int32_t, const uint8_t* Donnees, size_t Taille) {
  TSerializationTypeUtilisateurCrypte Enregistrement;
  // A record that cannot be read changes nothing.
  if (!LireEnregistrement<TBinaryFormatter>({Donnees, Taille}, Enregistrement)) return true;
  // The record read is decoded into a plain table row and marked as received before it is stored.
  // The handler is called after the table has changed, so it sees the new row.
  TypeUtilisateur Ligne{};
  DecoderUtilisateur(Enregistrement, Ligne);
  Ligne.Recu = 1;
  RecevoirUtilisateur(Ligne);
  if (OnChangementUtilisateur) OnChangementUtilisateur(*this);
  return true;
}

bool TVxClient::TraiterEnvoyerProfilUtil(int32_t, const uint8_t* Donnees, size_t Taille) {
  TSerializationTypeGroupeUtilisateursCrypte Enregistrement;
  // Groups have their own formatter; reading one with the binary formatter used for users would
  // not match its layout. An unreadable record is ignored here too.
  if (!LireEnregistrement<TFormatterGroupeUtilisateursCrypte>({Donnees, Taille}, Enregistrement)) return true;
  TypeGroupeUtilisateurs Ligne{};
  DecoderGroupeUtilisateurs(Enregistrement, Ligne);
  Ligne.SetRecu(1);
  RecevoirGroupeUtilisateurs(Ligne);
  if (OnChangementGroupeUtilisateurs) OnChangementGroupeUtilisateurs(*this);
  return true;
}

bool TVxClient::TraiterEnvoyerAffectationUtil(int32_t, const uint8_t* Donnees, size_t Taille) {
  // Assignments travel as the raw row, without a serialised record, so the exact size is the only
  // test before the copy.
  if (Taille != TypeAffectationUtilisateur::Taille) return true;
  TypeAffectationUtilisateur Ligne;
  std::memcpy(Ligne.Octets, Donnees, sizeof Ligne.Octets);
  Ligne.SetRecu(1);
  RecevoirAffectationUtilisateur(Ligne.Octets);
  if (OnChangementUtilisateur) OnChangementUtilisateur(*this);
  return true;
}

bool TVxClient::TraiterFinEnvoiInfosUtilisateursRecu(int32_t, const uint8_t*, size_t) {
  // The tables are finished first and only then is the link told the list is complete, so whoever
  // waited for it finds them in their final state.
  TraiterFinEnvoiInfosUtilisateurs();
  if (FTcpClient) FTcpClient->SignalerFinInfosUtilisateurs();
  return true;
}

bool TVxClient::AppliquerOrdreModifUtil(std::span<const uint8_t> Donnees) {
  // The header holds the operation in byte 0, the table in bytes 1 to 4 and the row number in
  // bytes 5 to 8, both little-endian; the row follows. Shorter data is refused before any field is
  // read.
  if (Donnees.size() < TailleEnteteOrdreModifUtil) return false;
  const uint8_t Operation = Donnees[0];
  // GM_Suppression is the highest operation code; beyond it the order is refused, since the code
  // below treats whatever is neither a creation nor a modification as a deletion.
  if (Operation > GM_Suppression) return false;
  const int32_t Genre = LireLE<int32_t>(Donnees.data() + 1);
  const int32_t Numero = LireLE<int32_t>(Donnees.data() + 5);
  const std::span<const uint8_t> Ligne = Donnees.subspan(TailleEnteteOrdreModifUtil);
  // The hooks are optional and are given the table and the operation. Both helpers run them only
  // around a change that is really attempted.
  const auto Avant = [&] {
    if (CrochetAvantOrdreModifUtil) CrochetAvantOrdreModifUtil(Genre, Operation);
  };
  const auto Apres = [&] {
    if (CrochetApresOrdreModifUtil) CrochetApresOrdreModifUtil(Genre, Operation);
  };
  switch (Genre) {
    // Profiles, groups and assignments are fixed-size rows and share one helper; only their table
    // and functions differ. Users leave the switch because their row comes as a serialised record.
    case GenreTableProfilsServeurs:
      return AppliquerLigneFixe<TypeProfilServeur>(TableProfilsServeurs, Operation, Numero, Ligne,
                                                   &TrouverProfilServeurParNumero, &AjouterProfilServeur,
                                                   &ModifierProfilServeur, &SupprimerProfilServeurCourant, Avant, Apres);
    case GenreTableGroupesUtilisateurs:
      return AppliquerLigneFixe<TypeGroupeUtilisateurs>(
          TableGroupesUtilisateurs, Operation, Numero, Ligne, &TrouverGroupeUtilisateurs, &AjouterGroupeUtilisateurs,
          &ModifierGroupeUtilisateurs, &SupprimerGroupeUtilisateursCourant, Avant, Apres);
    case GenreTableAffectations:
      return AppliquerLigneFixe<TypeAffectationUtilisateur>(
          TableAffectationsUtilisateurs, Operation, Numero, Ligne, &TrouverAffectationParNumero,
          &AjouterAffectationUtilisateur, &ModifierAffectationUtilisateur, &SupprimerAffectationUtilisateurCourante,
          Avant, Apres);
    case GenreTableUtilisateurs: break;
    default: return false;
  }
  if (!TableUtilisateurs) return false;
  // The user record is read whole before anything changes.
  TSerializationTypeUtilisateur Enregistrement;
  // A deletion has no record to read, so Enregistrement keeps its default content and the row
  // built from it below is not used.
  if (Operation != GM_Suppression && !LireEnregistrement<TFormatterUtilisateur>(Ligne, Enregistrement)) return false;
  XiEmpiler(TableUtilisateurs);
  bool Ok = false;
  // As for fixed rows, a creation skips the lookup, and the lookup makes current the row that a
  // deletion removes.
  if (Operation == GM_Creation || TrouverUtilisateur(Numero)) {
    Avant();
    TypeUtilisateur Copie = Enregistrement.Ligne();
    Copie.Recu = 1;
    if (Operation == GM_Creation)
      Ok = AjouterUtilisateur(Copie);
    else if (Operation == GM_Modification) {
      // The number in the order's header prevails over the one inside the record, so a
      // modification cannot land on another user.
      Copie.Numero = Numero;
      // The leading :: selects the free function that changes the local table; without it the name
      // would mean this class's method, which sends a request to the controller.
      Ok = ::ModifierUtilisateur(Copie);
    } else {
      Ok = SupprimerUtilisateurCourant();
    }
    Apres();
  }
  XiDepiler(TableUtilisateurs);
  return Ok;
}

bool TVxClient::TraiterEnvoyerOrdreModifUtil(int32_t, const uint8_t* Donnees, size_t Taille) {
  // The order is applied to the local tables first, so the handler sees the result. It is also
  // called when the order could not be applied.
  AppliquerOrdreModifUtil({Donnees, Taille});
  if (TraiterOrdreModifUtilisateur) TraiterOrdreModifUtilisateur(*this, {Donnees, Taille});
  return true;
}

bool TVxClient::TraiterEnvoyerOrdreModif(int32_t, const uint8_t* Donnees, size_t Taille) {
  // Orders of this kind are not applied here: the handler receives the bytes as they came.
  if (TraiterOrdreModif) TraiterOrdreModif(*this, {Donnees, Taille});
  return true;
}

bool TVxClient::TraiterEnvoyerOrdresModifs(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // The message is a run of orders, each preceded by a four-byte length. In 16 bytes holding
  // orders of 6 and 2, the position goes 0, 4, 10, 14, 16 and the loop ends. Position never
  // exceeds Taille, so the subtraction cannot wrap around.
  size_t Position = 0;
  while (Taille - Position >= 4) {
    const int32_t n = LireLE<int32_t>(Donnees + Position);
    Position += 4;
    // A negative length, or one longer than what remains, ends the walk; the orders before it have
    // already been handed over.
    if (n < 0 || static_cast<size_t>(n) > Taille - Position) break;
    TraiterEnvoyerOrdreModif(IdentConnexion, Donnees + Position, static_cast<size_t>(n));
    Position += static_cast<size_t>(n);
  }
  return true;
}

// --- Relay of users-base changes -------------------------------------------------------------------

bool TVxClient::CreerUtilisateur(int32_t Connexion, std::string_view Code, bool Attendre, int32_t& Ident) {
  // Ident is set to 0 before the link is tested, so a request that cannot be sent never leaves the
  // caller's old value in place. The other creation methods below do the same.
  Ident = 0;
  return LienActif() && FTcpClient->EnvoyerCreerUtilisateur(Code, Attendre, Ident, Connexion);
}
// Connexion is passed on with the request, so it can be made for a client of the partner server as
// well as for the link. When the link is down, nothing is sent and the answer is false.
bool TVxClient::ModifierUtilisateur(int32_t Connexion, const TypeUtilisateur& Utilisateur, bool Attendre) {
  return LienActif() && FTcpClient->EnvoyerModifierUtilisateur(Utilisateur, Attendre, Connexion);
}
bool TVxClient::SupprimerUtilisateur(int32_t Connexion, int32_t Numero, bool Attendre) {
  return LienActif() && FTcpClient->EnvoyerSupprimerUtilisateur(Numero, Attendre, Connexion);
}
// Only the name is sent; the group's other fields go through ModifierProfilUtil, which takes the
// whole row.
bool TVxClient::CreerProfilUtil(int32_t Connexion, std::string_view Nom, bool Attendre, int32_t& Ident) {
  Ident = 0;
  return LienActif() && FTcpClient->EnvoyerCreerProfilUtil(Nom, Attendre, Ident, Connexion);
}
bool TVxClient::ModifierProfilUtil(int32_t Connexion, const TypeGroupeUtilisateurs& Groupe, bool Attendre) {
  return LienActif() && FTcpClient->EnvoyerModifierProfilUtil(Groupe, Attendre, Connexion);
}
bool TVxClient::SupprimerProfilUtil(int32_t Connexion, int32_t Numero, bool Attendre) {
  return LienActif() && FTcpClient->EnvoyerSupprimerProfilUtil(Numero, Attendre, Connexion);
}
// Unlike users and groups, created from a code or a name alone, a profile is sent as a complete
// row.
bool TVxClient::CreerProfilSrv(int32_t Connexion, const TypeProfilServeur& Profil, bool Attendre, int32_t& Ident) {
  Ident = 0;
  return LienActif() && FTcpClient->EnvoyerCreerProfilSrv(Profil, Attendre, Ident, Connexion);
}
bool TVxClient::ModifierProfilSrv(int32_t Connexion, const TypeProfilServeur& Profil, bool Attendre) {
  return LienActif() && FTcpClient->EnvoyerModifierProfilSrv(Profil, Attendre, Connexion);
}
bool TVxClient::SupprimerProfilSrv(int32_t Connexion, int32_t Numero, bool Attendre) {
  return LienActif() && FTcpClient->EnvoyerSupprimerProfilSrv(Numero, Attendre, Connexion);
}
bool TVxClient::CreerAffectationUtil(int32_t Connexion, const TypeAffectationUtilisateur& Affectation, bool Attendre,
                                     int32_t& Ident) {
  // The number of the new assignment comes back through Ident, starting from 0 as in the other
  // creations.
  Ident = 0;
  return LienActif() && FTcpClient->EnvoyerCreerAffectationUtil(Affectation, Attendre, Ident, Connexion);
}
bool TVxClient::ModifierAffectationUtil(int32_t Connexion, const TypeAffectationUtilisateur& Affectation,
                                        bool Attendre) {
  return LienActif() && FTcpClient->EnvoyerModifierAffectationUtil(Affectation, Attendre, Connexion);
}
bool TVxClient::SupprimerAffectationUtil(int32_t Connexion, int32_t Numero, bool Attendre) {
  // Only the request is sent: this method leaves the local table alone, and rows here are removed
  // when a change order reaches AppliquerOrdreModifUtil.
  return LienActif() && FTcpClient->EnvoyerSupprimerAffectationUtil(Numero, Attendre, Connexion);
}

/*
 * Runs the server end of a client/server link over UDP and TCP: it wires the two communications to
 * the owner's events, tracks connected clients, decides logins and gates requests and streams. A
 * login message is relayed to the controller when a partner exists; otherwise DeciderLogin settles
 * it against the users tables and writes the result into the client record. Most client methods
 * share one piece of state, the TCP server's current record: ClientExiste moves it and
 * EnregistrementCourant reads it, so the lookup has to come just before the read. The typed
 * pointers FUdpServeur and FTcpServeur can be null, and methods that use them test for that.
 */
#include "network/VxServeur.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>

#include "network/AdresseSocket.h"
#include "network/CodesMessages.h"
#include "network/TraceProtocole.h"
#include "network/VxClient.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"

namespace {

// Server, HTTP server, relay, web service: the kinds that speak for a machine, not a person.
bool GenreServeur(uint8_t Genre) {
  // GP_Client is not in the list, so an ordinary client can never pass PeerDeConfiance, and
  // DeciderLogin does not require an administrator's account behind its guest request.
  return Genre == GP_Serveur || Genre == GP_ServeurHttp || Genre == GP_Relais || Genre == GP_ServiceWeb;
}

// Looks a user up by code and keeps the users table where it was.
bool UtilisateurAdministrateur(std::string_view Code) {
  // Without a users table nobody counts as an administrator, so callers fall back to the stricter
  // rule.
  if (!TableUtilisateurs) return false;
  // The search moves the table's cursor, which callers may still depend on. The administrator flag
  // has to be read between this call and XiDepiler, and only after a successful search; otherwise
  // it would belong to some other user's record.
  XiEmpiler(TableUtilisateurs);
  const bool Administrateur = TrouverUtilisateurParCode(Code) && TableUtilisateurs->Administrateur != 0;
  XiDepiler(TableUtilisateurs);
  return Administrateur;
}

}  // namespace

// The black list's categories are defined before either communication receives a pointer to it, so
// scoring finds them ready. The list is a member of this object, and both communications keep
// using it until the destructor closes them.
TVxServeur::TVxServeur(plateforme::IBoucle& Boucle) {
  SetGenreApplication(GP_Serveur);
  FBlackListage.DefinirCategorie("Connexion", 0, 1, 25, 0);
  FBlackListage.DefinirCategorie(CategorieIdentification, 0, 1, 100, 0);
  FBlackListage.DefinirCategorie(CategorieAuthentification, 0, 1, 330, 25);
  FBlackListage.DefinirCategorie(CategorieEchangeDonnees, 0, 1, 500, 0);
  auto Udp = std::make_unique<TCommunicationUdpServeur>(Boucle);
  auto Tcp = std::make_unique<TCommunicationTcpServeur>(Boucle);
  Udp->DefinirBlackListage(&FBlackListage);
  Tcp->DefinirBlackListage(&FBlackListage);
  // The raw pointers are taken before the moves below empty the unique_ptrs. They own nothing and
  // give access to the server-specific methods. ConfigurerUdp and ConfigurerTcp stop early while
  // they are null, so they must be set before either one runs.
  FUdpServeur = Udp.get();
  FTcpServeur = Tcp.get();
  SetUdp(std::move(Udp));
  SetTcp(std::move(Tcp));
  ReinitialiserPorts();
}

TVxServeur::~TVxServeur() {
  PortUdpInitial.clear();
  PortTcpInitial.clear();
  FermerTraceProtocole();
  // The communications call back into this component and score in its black list: they go while
  // both are whole.
  if (Udp()) Udp()->Fermer(true, 0);
  if (Tcp()) Tcp()->Fermer(true, 0);
  SetUdp(nullptr);
  SetTcp(nullptr);
  // The objects behind these pointers were given up by the two calls above. Null makes later
  // guarded calls harmless no-ops instead of uses of a dangling pointer.
  FUdpServeur = nullptr;
  FTcpServeur = nullptr;
}

// --- Properties ------------------------------------------------------------------------------------

void TVxServeur::SetBaseChargee(bool Valeur) {
  // Setting the same value again neither deactivates the server nor fires the event.
  if (Valeur == FBaseChargee) return;
  FBaseChargee = Valeur;
  // Unloading the base stops the network first, so listeners of the event below find the server
  // already told to shut down. Loading a base does not activate anything; that remains a separate
  // call.
  if (!Valeur) Desactiver(MDA_Silencieux);
  if (OnBaseChargeeChange) OnBaseChargeeChange(*this);
}

// Unlike SetBaseChargee, this fires its event even when the name has not changed.
void TVxServeur::SetNomBase(std::string_view Nom) {
  FNomBase = std::string(Nom);
  if (OnNomBaseChange) OnNomBaseChange(*this);
}

// Takes the snapshot that ReinitialiserPorts puts back. Call it once the local ports hold the
// values to return to, since a later change is lost at the next reset.
void TVxServeur::MemoriserPortsInitiaux() {
  PortUdpInitial = PortUdpServeur();
  PortTcpInitial = PortTcpServeur();
}

std::string TVxServeur::PortUdpServeur() const { return FUdpServeur ? FUdpServeur->PortLocal : std::string(); }
std::string TVxServeur::PortTcpServeur() const { return FTcpServeur ? FTcpServeur->PortLocal : std::string(); }

// Only the local ports come back from the snapshot. The distant ports become "0" and Options is
// cleared, whatever they held before.
void TVxServeur::ReinitialiserPorts() {
  SetPortUdpLocal(PortUdpInitial);
  SetPortUdpDistant("0");
  SetPortTcpLocal(PortTcpInitial);
  SetPortTcpDistant("0");
  Options = 0;
}

// The handler is stored in the UDP communication, not in this object: when there is none, it is
// dropped rather than kept for later.
void TVxServeur::SetSurDetectionServeurPresent(TCommunicationUdpServeur::TypeSurDetectionServeurPresent Evenement) {
  if (FUdpServeur) FUdpServeur->SurDetectionServeurPresent = std::move(Evenement);
}

// --- Configuration ---------------------------------------------------------------------------------

void TVxServeur::ConfigurerUdp() {
  // The callbacks capture this object, which is why the communications must not outlive it. Each
  // one tests its event when it fires, not now, so the owner may assign or replace events after
  // the configuration.
  TVxClientServeur::ConfigurerUdp();
  if (!FUdpServeur) return;
  FUdpServeur->SurRemplirHostServeur = [this](TypeEnvoiHostServeur& Hote) { RemplirHostServeur(Hote); };
  FUdpServeur->SurChangementPairs = [this] {
    if (SurChangementClientsPresents) SurChangementClientsPresents(*this);
  };
  FUdpServeur->SurCreationPair = [this](int32_t IdentPair) {
    if (SurDemandeCreationClientPresent) SurDemandeCreationClientPresent(*this, IdentPair);
  };
  FUdpServeur->SurChangementClientsAContacter = [this] {
    if (SurChangementClientsAContacter) SurChangementClientsAContacter(*this);
  };
}

void TVxServeur::ConfigurerTcp() {
  TVxClientServeur::ConfigurerTcp();
  if (!FTcpServeur) return;
  TCommunicationTcpServeur& Tcp = *FTcpServeur;
  Tcp.SurRemplirHostServeur = [this](TypeEnvoiHostServeur& Hote) { RemplirHostServeur(Hote); };
  // Returns true whether or not anyone listens to the event; the notification has no way to refuse
  // the client's host data.
  Tcp.SurReceptionHostClient = [this](TCommunicationIp&, const TypeAdresseConnexion& Emetteur,
                                      std::span<const uint8_t> Hote) {
    NotifierReceptionHostClient(Emetteur.IdentConnexion, Hote);
    return true;
  };
  // The two authorisation callbacks return a verdict to the TCP server, unlike the notifications
  // around them. Their rules are in the methods of the same name further down.
  Tcp.SurTraitementRequeteAutorise = [this](TCommunicationTcpServeur&, int32_t Ident, uint32_t Code) {
    return TraitementRequeteAutorise(Ident, Code);
  };
  Tcp.SurOrdreReseauAutorise = [this](TCommunicationTcpServeur&, int32_t Ident, const std::string& Nom) {
    return TraitementOrdreReseauAutorise(Ident, Nom);
  };
  Tcp.SurChangementClientsConnectes = [this](TCommunicationTcpServeur&, uint32_t Profil) {
    NotifierChangementClientsConnectes(Profil);
  };
  Tcp.SurCreationClient = [this](TCommunicationTcpServeur&, int32_t Ident) {
    if (SurDemandeCreationClientConnecte) SurDemandeCreationClientConnecte(*this, Ident);
  };
  // Each message code is tied to a handler that receives the connection number, the raw bytes and
  // their size. A handler that reads the bytes must check the size itself first, as
  // TraiterDemanderLogin does. A new message needs both its handler and a line here.
  EnregistrerMethode(CM_DEMANDER_IDENTIFICATION, &TVxServeur::TraiterDemanderIdentification);
  EnregistrerMethode(CM_DEMANDER_AUTHENTIFICATION, &TVxServeur::TraiterDemanderAuthentification);
  EnregistrerMethode(CM_DEMANDER_LOGIN, &TVxServeur::TraiterDemanderLogin);
  EnregistrerMethode(CM_ANNULER_LOGIN, &TVxServeur::TraiterAnnulerLogin);
  EnregistrerMethode(CM_DEMANDER_MODE_EXCLUSIF, &TVxServeur::TraiterDemanderModeExclusif);
  EnregistrerMethode(CM_QUITTER_MODE_EXCLUSIF, &TVxServeur::TraiterQuitterModeExclusif);
  EnregistrerMethode(CM_DEMANDER_PROFILS_SRV, &TVxServeur::TraiterDemanderProfilsSrv);
  EnregistrerMethode(CM_CREER_PROFIL_SRV, &TVxServeur::TraiterCreerProfilSrv);
  EnregistrerMethode(CM_MODIFIER_PROFIL_SRV, &TVxServeur::TraiterModifierProfilSrv);
  EnregistrerMethode(CM_SUPPRIMER_PROFIL_SRV, &TVxServeur::TraiterSupprimerProfilSrv);
  EnregistrerMethode(CM_DEMANDER_INFOS_UTILISATEURS, &TVxServeur::TraiterDemanderInfosUtilisateurs);
  EnregistrerMethode(CM_CREER_UTILISATEUR, &TVxServeur::TraiterCreerUtilisateur);
  EnregistrerMethode(CM_MODIFIER_UTILISATEUR, &TVxServeur::TraiterModifierUtilisateur);
  EnregistrerMethode(CM_SUPPRIMER_UTILISATEUR, &TVxServeur::TraiterSupprimerUtilisateur);
  EnregistrerMethode(CM_CREER_PROFIL_UTIL, &TVxServeur::TraiterCreerProfilUtil);
  EnregistrerMethode(CM_MODIFIER_PROFIL_UTIL, &TVxServeur::TraiterModifierProfilUtil);
  EnregistrerMethode(CM_SUPPRIMER_PROFIL_UTIL, &TVxServeur::TraiterSupprimerProfilUtil);
  EnregistrerMethode(CM_CREER_AFFECTATION_UTIL, &TVxServeur::TraiterCreerAffectationUtil);
  EnregistrerMethode(CM_MODIFIER_AFFECTATION_UTIL, &TVxServeur::TraiterModifierAffectationUtil);
  EnregistrerMethode(CM_SUPPRIMER_AFFECTATION_UTIL, &TVxServeur::TraiterSupprimerAffectationUtil);
}

// --- Activation ------------------------------------------------------------------------------------

bool TVxServeur::Activer() {
  // Starts what the two Utiliser flags ask for, UDP first, and skips a protocol that is already
  // active, so calling it again on a running server returns true. Failure is reported by the
  // return value alone, exceptions included.
  try {
    if (UtiliserUdp && !Udp()->Actif() && !TVxClientServeur::Activer(MasqueUdp)) return false;
    if (UtiliserTcp && !TcpActif() && !TVxClientServeur::Activer(MasqueTcp)) {
      // UDP is taken down when TCP cannot start, so the server is not left half open. This also
      // stops a UDP side that was already active before the call.
      Desactiver(MDA_Aucun, MasqueUdp);
      return false;
    }
    return true;
  } catch (const std::exception&) {
  } catch (...) {
  }
  // Stopping after a failed start may throw too. The second try keeps that from escaping, so the
  // caller still gets false.
  try {
    Desactiver(MDA_Aucun);
  } catch (...) {
  }
  return false;
}

// --- Clients ---------------------------------------------------------------------------------------

bool TVxServeur::RepondreLogin(int32_t IdentConnexion, uint8_t Etat, uint8_t Raison) {
  return FTcpServeur && FTcpServeur->RepondreLogin(IdentConnexion, Etat, Raison);
}

// More than a test: a successful lookup leaves the client as the TCP server's current record,
// which callers read through EnregistrementCourant straight after. Another lookup in between could
// make them read or change a different client.
bool TVxServeur::ClientExiste(int32_t IdentConnexion) { return FTcpServeur && FTcpServeur->TrouverClient(IdentConnexion); }

// Searches by the number the client has on the partner link, the one ConnexionRelais returns, not
// by its number on this server.
bool TVxServeur::ClientExisteParConnexionRelais(int32_t IdentConnexionServeur) {
  return FTcpServeur && FTcpServeur->TrouverClientParIdentServeur(IdentConnexionServeur);
}

// Works on the current record, so the caller must have positioned it; with no current record
// nothing is announced.
void TVxServeur::NotifierChangementClients(bool Diffuser) {
  const TypeClient* Client = FTcpServeur ? FTcpServeur->EnregistrementCourant() : nullptr;
  if (!Client) return;
  // The number is copied before the event fires, because a listener may move the cursor or drop
  // the client. Afterwards the client is looked up again by this number instead of through the old
  // pointer.
  const int32_t Ident = Client->IdentConnexion;
  NotifierChangementClientsConnectes(Client->IdentProfilServeur);
  if (Diffuser && FTcpServeur->ModeExclusif() && FTcpServeur->TrouverClient(Ident))
    FTcpServeur->RenvoyerModeExclusif(FTcpServeur->AdresseClient(Ident));
}

void TVxServeur::RemplirHostServeur(TypeEnvoiHostServeur& Hote) {
  // The port really bound comes first. When it is 0, the configured text is parsed instead: "8080"
  // gives 8080, while an empty text, "abc" or "70000" leaves Port at 0, since from_chars does not
  // touch the value on failure.
  uint16_t Port = FTcpServeur ? FTcpServeur->PortLie() : 0;
  if (Port == 0) {
    const std::string Texte = PortTcpServeur();
    std::from_chars(Texte.data(), Texte.data() + Texte.size(), Port);
  }
  Hote.PortTcp = Port;
  // The event comes after the port and before the last two fields: a listener may replace the
  // port, but the version text and the profile number are overwritten whatever it puts there.
  if (RemplirHost) RemplirHost(*this, Hote);
  Hote.Version.Texte.clear();
  Hote.IdentProfilServeur = static_cast<int32_t>(IdentProfilServeur());
}

void TVxServeur::DeconnecterClient(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Raison) {
  if (FTcpServeur) FTcpServeur->DeconnecterIdent(IdentConnexion, Raison, 0);
}

// The leading :: selects the free function; without it the method would call itself forever.
void TVxServeur::AfficherTraceProtocole() { ::AfficherTraceProtocole(); }

bool TVxServeur::DemanderReconnexion(int32_t IdentConnexion) {
  return FTcpServeur && FTcpServeur->EnvoyerReconnexion(IdentConnexion);
}

bool TVxServeur::DemandeStreamAutorisee(const TypeAdresseConnexion& Adresse, uint8_t Genre) {
  // Must stay first: besides refusing unknown connections, it positions the record read on the
  // next line.
  if (!ClientExiste(Adresse.IdentConnexion)) return false;
  const TypeClient& Client = *FTcpServeur->EnregistrementCourant();
  // A base or a users base leaves only on a logged-in, keyed session.
  if (!Client.Identifiee() || !Client.Authentifiee()) return false;
  // StreamRefuse blocks the other kinds of stream, but not the users information. DeciderLogin and
  // TraiterAnnulerLogin both reset it to false.
  return Genre == StreamInfosUtilisateur || !Client.StreamRefuse;
}

bool TVxServeur::TraitementRequeteAutorise(int32_t IdentConnexion, uint32_t CodeRequete) {
  // A request runs as the connection's user: a connection keyed but refused at login has none, and
  // an empty user code would have the modification rights.
  if (!ClientExiste(IdentConnexion) || !FTcpServeur->EnregistrementCourant()->Identifiee()) return false;
  // With no event set, an identified connection's request goes through. A listener can only narrow
  // the rule above, never widen it.
  return !SurTraitementRequeteAutorise || SurTraitementRequeteAutorise(*this, IdentConnexion, CodeRequete);
}

bool TVxServeur::TraitementOrdreReseauAutorise(int32_t IdentConnexion, const std::string& NomOrdre) {
  return !SurTraitementOrdreReseauAutorise || SurTraitementOrdreReseauAutorise(*this, IdentConnexion, NomOrdre);
}

// Returns 0 both for an unknown connection and for one not numbered on the partner link yet;
// RelayerAuControleur refuses the two alike.
int32_t TVxServeur::ConnexionRelais(int32_t IdentConnexion) {
  return ClientExiste(IdentConnexion) ? FTcpServeur->EnregistrementCourant()->IdentConnexionServeur : 0;
}

// An unknown connection gives an empty code, the same result as a client whose code was cleared,
// so an empty string does not tell the two apart.
std::string TVxServeur::CodeUtilisateurConnexion(int32_t IdentConnexion) {
  return ClientExiste(IdentConnexion) ? FTcpServeur->EnregistrementCourant()->CodeUtilisateur : std::string();
}

void TVxServeur::NotifierChangementClientsConnectes(uint32_t IdentProfilServeur) {
  if (SurChangementClientsConnectes) SurChangementClientsConnectes(*this, IdentProfilServeur);
}

void TVxServeur::NotifierDeconnexionApplicatif(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Mode,
                                               TypeDateHeure Date) {
  // A partner's client that left is forgotten here too: a number kept for nobody would fill the
  // table, one client connection after another.
  if (ClientExiste(IdentConnexion)) FTcpServeur->DeconnecterCourant(0, 0.0);
  // The base class is told in either case, whether or not a local record was found and removed.
  TVxClientServeur::NotifierDeconnexionApplicatif(IdentConnexion, Mode, Date);
}

void TVxServeur::NotifierReceptionHostClient(int32_t IdentConnexion, std::span<const uint8_t> Hote) {
  if (SurReceptionHostClient) SurReceptionHostClient(*this, IdentConnexion, Hote);
}

// --- Identification, authentication, login, logout -------------------------------------------------

bool TVxServeur::RelayerAuControleur(int32_t IdentConnexion, uint32_t Code, const uint8_t* Donnees, size_t Taille) {
  // False means nothing was sent: no partner, its TCP link down, or no number for this connection
  // on that link. TraiterAnnulerLogin ignores the result, while the other callers return it as
  // their own.
  if (!Partenaire || !Partenaire->TcpActif()) return false;
  // Number 0 on the link is the link's own session: a connection not numbered there yet speaks
  // for nobody at the controller.
  const int32_t Relais = ConnexionRelais(IdentConnexion);
  if (Relais == 0) return false;
  // Addressed to that one connection (mode 2).
  return Partenaire->Tcp()->EnvoyerMessageReseau({Relais, 2}, Code, 0, Donnees, Taille);
}

// The bytes are passed on unread, and so is the authentication message below. Without a usable
// partner link both handlers return false.
bool TVxServeur::TraiterDemanderIdentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return RelayerAuControleur(IdentConnexion, CM_DEMANDER_IDENTIFICATION, Donnees, Taille);
}

bool TVxServeur::TraiterDemanderAuthentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return RelayerAuControleur(IdentConnexion, CM_DEMANDER_AUTHENTIFICATION, Donnees, Taille);
}

bool TVxServeur::TraiterDemanderLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // The exact size is checked before any byte is read: bytes 0 to 3 hold the profile number in
  // little-endian order and byte 4 the requested state. The lookup also sets the current record
  // that DeciderLogin works on.
  if (Taille != TailleDemanderLogin || !ClientExiste(IdentConnexion)) return false;
  const uint8_t EtatDemande = Donnees[4];
  if (Partenaire) {
    // The controller decides on the profile this server serves, whatever the client named.
    uint8_t Octets[TailleDemanderLogin] = {};
    EcrireLE<int32_t>(Octets, static_cast<int32_t>(Partenaire->IdentProfilServeur()));
    Octets[4] = EtatDemande;
    return RelayerAuControleur(IdentConnexion, CM_DEMANDER_LOGIN, Octets, sizeof Octets);
  }
  // True means the message was handled, not that the login was granted; the verdict travels to the
  // client through RepondreLogin.
  DeciderLogin(LireLE<uint32_t>(Donnees), EtatDemande);
  return true;
}

// S starts as the requested state and ends as the state to store, with R as the reason sent along.
// The decision sits in a lambda so that each early return still reaches the common end, where the
// record is updated and the client answered. It works on the current record and does nothing
// without one.
void TVxServeur::DeciderLogin(uint32_t NumeroProfil, uint8_t EtatDemande) {
  TypeClient* Client = FTcpServeur ? FTcpServeur->EnregistrementCourant() : nullptr;
  if (!Client) return;
  const int32_t Ident = Client->IdentConnexion;
  // A copy, because the record's own code may be cleared before the end, and the guest check may
  // invalidate the record itself.
  const std::string Code = Client->CodeUtilisateur;
  const uint8_t Genre = Client->GenreProcess;
  const uint8_t D = EtatDemande;
  uint8_t S = D == DemandeAutomatique ? static_cast<uint8_t>(DemandeModif) : D;
  uint8_t R = LoginOk;
  bool ControleInvite = false;

  [&] {
    if (S < DemandeModif) {  // a granted state is not asked for
      S = NonAutorise;
      R = UtilisateurDejaLogue;
      return;
    }
    // The guest code opens nothing but a guest session. The refusal applies to any connection, but
    // only a principal one scores its address in the black list.
    if (Code == CodeInvite && S != DemandeInvite) {
      S = NonAutorise;
      R = MotDePasseIncorrect;
      if (Client->Principale()) FBlackListage.Signaler(CategorieIdentification, TexteIpDeSocket(Client->AdresseSocket), true);
      return;
    }
    // A guest request from a process other than a client is looked up under its extended login;
    // all other requests use the connection's user code.
    const std::string& Cle = (S == DemandeInvite && Genre != GP_Client) ? Client->LoginEtendu : Code;
    if (!TrouverUtilisateurParCode(Cle)) {
      S = NonAutorise;
      R = LoginInconnu;
      return;
    }
    // The search left the users table on the user found. Both values are copied now, so the steps
    // below no longer depend on the table's position.
    const int32_t NumeroUtilisateur = TableUtilisateurs->Numero;
    const bool Administrateur = TableUtilisateurs->Administrateur != 0;
    if (S == DemandeInvite) {
      // A server-kind process asking for a guest session needs an administrator's account behind
      // its extended login, since that is the key just looked up.
      if (GenreServeur(Genre) && !Administrateur) {
        S = NonAutorise;
        R = GroupeInconnu;
      } else {
        // Only noted here: the check calls the owner's events, and it runs after the lambda, where
        // the client record can be fetched again.
        ControleInvite = Code == CodeInvite;
      }
      return;
    }
    uint8_t G = 0;
    // Profile 0 has no group to look up: a known user gets AutoriseModif whichever state was
    // asked, and the branches below then match nothing.
    if (NumeroProfil == 0) {
      S = AutoriseModif;
    } else if (!TrouverGroupeUtilisateurSurProfil(NumeroUtilisateur, static_cast<int32_t>(NumeroProfil))) {
      S = NonAutorise;
      R = GroupeInconnu;
    } else {
      G = TableGroupesUtilisateurs->Genre();
      // A restricted group overrides the wish: even a request for consultation becomes
      // DemandeModifRestreinte and ends as AutoriseModifRestreinte. A consultation group lowers
      // the request only when it was automatic.
      if (G == GGU_ModificationRestreinte)
        S = DemandeModifRestreinte;
      else if (G == GGU_Consultation && D == DemandeAutomatique)
        S = DemandeConsult;
    }
    // Turns the adjusted request into a grant or a refusal. For a consultation group, an automatic
    // request arrives here as DemandeConsult and ends as AutoriseConsult, while an explicit
    // DemandeModif is refused, except for a web service that PeerDeConfiance accepts.
    if (S == DemandeModif) {
      if (G == GGU_Consultation) {
        S = NonAutorise;
        R = MotDePasseIncorrect;
        // A web service works for many people; only one from its own addresses is trusted so.
        if (Genre == GP_ServiceWeb && PeerDeConfiance(*Client)) S = AutoriseModif;
      } else {
        S = AutoriseModif;
      }
    } else if (S == DemandeModifRestreinte) {
      // Another group can arrive here only by asking for restricted modification explicitly, and
      // that is refused.
      if (G == GGU_ModificationRestreinte) {
        S = AutoriseModifRestreinte;
      } else {
        S = NonAutorise;
        R = ConnexionRefusee;
      }
    } else if (S == DemandeConsult) {
      // The comparison depends on the order of the group kinds: those below
      // GGU_ModificationRestreinte may also open a session for consultation. The restricted kind
      // does not get this far, as its request was rewritten above.
      if (G < GGU_ModificationRestreinte || G == GGU_Consultation) {
        S = AutoriseConsult;
      } else {
        S = NonAutorise;
        R = SessionNonPermise;
      }
    }
  }();

  if (ControleInvite) {
    const int32_t Identifiant = Client->IdentifiantEtendu;
    TypeResultatReponseLogin Resultat = LoginOk;
    bool Accepte = false;
    // Each process kind has its own event, except that HTTP servers and web services share one.
    // Accepte starts false, so a kind not listed is refused.
    switch (Genre) {
      case GP_Serveur: Accepte = VerifierAccesServeur(Identifiant, Resultat); break;
      case GP_Client: Accepte = VerifierAccesEtendu(Identifiant, Resultat); break;
      case GP_ServeurHttp:
      case GP_ServiceWeb: Accepte = VerifierAccesServeurHttp(Identifiant, Resultat); break;
      case GP_Relais: Accepte = VerifierAccesRelais(Identifiant, Resultat); break;
      default: break;
    }
    R = Resultat;
    S = Accepte ? AutoriseModif : NonAutorise;
    // The checks may have run the loop: the connection may be gone.
    if (!FTcpServeur->TrouverClient(Ident)) return;
    // Fetched again even though the connection still exists, because the earlier pointer may no
    // longer be valid after the events have run.
    Client = FTcpServeur->EnregistrementCourant();
  }

  // The record is updated before the notification, so listeners see the new state. The answer goes
  // last and uses the saved number, as a listener may have removed the client meanwhile.
  Client->StatutConnexion = S;
  Client->StreamRefuse = false;
  // Relies on the same order as the first test in the lambda: a state at or above DemandeModif is
  // not a grant, so the record keeps no user code for it. Reordering that enumeration would affect
  // both tests.
  if (S >= DemandeModif) Client->CodeUtilisateur.clear();
  NotifierChangementClients(true);
  RepondreLogin(Ident, S, R);
}

bool TVxServeur::TraiterAnnulerLogin(int32_t IdentConnexion, const uint8_t*, size_t Taille) {
  // The message carries no data, so any byte makes it malformed. The lookup also positions the
  // record that NotifierChangementClients reads below.
  if (Taille != 0 || !ClientExiste(IdentConnexion)) return false;
  TypeClient& Client = *FTcpServeur->EnregistrementCourant();
  Client.CodeUtilisateur.clear();
  Client.LoginEtendu.clear();
  Client.MotDePasse1->SetCode("");
  Client.MotDePasse2->SetCode("");
  Client.StatutConnexion = NonAutorise;
  Client.StreamRefuse = false;
  // Its requests are refused again until it authenticates anew.
  Client.InfosEmission = TypeInfosConnexion{};
  // The record is already cleared when listeners are told. False leaves out resending the
  // exclusive mode.
  NotifierChangementClients(false);
  // The controller is told too when there is one. The result is ignored, because the logout on
  // this server is complete either way.
  RelayerAuControleur(IdentConnexion, CM_ANNULER_LOGIN, nullptr, 0);
  return true;
}

// With no event set, access is accepted. Resultat is reset to LoginOk first, so a listener that
// only returns a verdict leaves a defined reason.
bool TVxServeur::VerifierAcces(const TOnVerifierAccesInvite& Evenement, int32_t IdentifiantEtendu,
                               TypeResultatReponseLogin& Resultat) {
  Resultat = LoginOk;
  return !Evenement || Evenement(*this, IdentifiantEtendu, Resultat);
}
bool TVxServeur::VerifierAccesServeur(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat) {
  return VerifierAcces(SurVerifierAccesServeur, IdentifiantEtendu, Resultat);
}
bool TVxServeur::VerifierAccesEtendu(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat) {
  return VerifierAcces(SurVerifierAccesEtendu, IdentifiantEtendu, Resultat);
}
bool TVxServeur::VerifierAccesServeurHttp(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat) {
  return VerifierAcces(SurVerifierAccesServeurHttp, IdentifiantEtendu, Resultat);
}
bool TVxServeur::VerifierAccesRelais(int32_t IdentifiantEtendu, TypeResultatReponseLogin& Resultat) {
  return VerifierAcces(SurVerifierAccesRelais, IdentifiantEtendu, Resultat);
}

// --- Users-base lists ------------------------------------------------------------------------------

bool TVxServeur::PeerDeConfiance(const TypeClient& Client) {
  // The claimed kind alone is not enough: the peer's IP address must also be in the list set for
  // that kind. An address that cannot be parsed gives false.
  if (!GenreServeur(Client.GenreProcess)) return false;
  TypeAdresseIp Adresse;
  return DecouperAdresseIp(TexteIpDeSocket(Client.AdresseSocket), Adresse) &&
         FBlackListage.DansListe(Adresse, GenreAdressePourProcess(Client.GenreProcess));
}

bool TVxServeur::TraiterDemanderProfilsSrv(int32_t IdentConnexion, const uint8_t*, size_t Taille) {
  if (Taille != 0 || !ClientExiste(IdentConnexion)) return false;
  const uint8_t Genre = FTcpServeur->EnregistrementCourant()->GenreProcess;
  // The test follows the order of the enumeration, so a kind inserted between these two bounds
  // would gain access to this message and to the next one.
  if (Genre < GP_Serveur || Genre > GP_ServiceWeb) return false;
  return EnvoyerProfilsServeurs(FTcpServeur->AdresseClient(IdentConnexion));
}

bool TVxServeur::TraiterDemanderInfosUtilisateurs(int32_t IdentConnexion, const uint8_t*, size_t Taille) {
  if (Taille != 0 || !ClientExiste(IdentConnexion)) return false;
  const TypeClient& Client = *FTcpServeur->EnregistrementCourant();
  if (!Client.Identifiee() || Client.GenreProcess < GP_Serveur || Client.GenreProcess > GP_ServiceWeb) return false;
  const TypeAdresseConnexion Adresse = FTcpServeur->AdresseClient(IdentConnexion);
  const std::string Code = Client.CodeUtilisateur;
  // The process kind is the peer's own claim: every password goes only to a server-kind peer
  // from the addresses set for its kind; any other has the client's rule.
  return EnvoyerBaseUtilisateurs(Adresse, MotsDePasseMasques(Client), Code);
}

// True means the passwords are hidden. Either condition lifts the mask: a peer from a listed
// address, or an administrator's account. The users table is searched only when the first one
// fails, and its position is restored afterwards.
bool TVxServeur::MotsDePasseMasques(const TypeClient& Client) {
  return !PeerDeConfiance(Client) && !UtilisateurAdministrateur(Client.CodeUtilisateur);
}

// --- Requests and broadcasts ----------------------------------------------------------------------

void TVxServeur::ExecuterRequete(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                                 std::span<const uint8_t> Parametre) {
  // The current user is global, so the previous one is saved and put back on both ways out. A
  // request run inside another one thus returns to the outer request's user.
  const std::string Precedent = ::CodeUtilisateurCourant.Texte();
  ::CodeUtilisateurCourant.Definir(CodeUtilisateurConnexion(IdentConnexion));
  // Each listener gets the request's frames, from its begin notice to its end notice, in one send.
  TGroupeEnvois Groupe(FTcpServeur);
  DiffuserDebutRequete();
  try {
    TVxClientServeur::ExecuterRequete(IdentConnexion, CodeRequete, Valeur, Parametre);
  } catch (...) {
    // The clients are not left inside a request, nor the server working as that user.
    DiffuserFinRequete();
    Groupe.Fermer();
    ::CodeUtilisateurCourant.Definir(Precedent);
    // The exception still reaches the caller; this block only makes sure the end notice is sent
    // and the user restored first.
    throw;
  }
  // The end notice has to come before Fermer, or it would fall outside the group that makes up the
  // single send.
  DiffuserFinRequete();
  Groupe.Fermer();
  ::CodeUtilisateurCourant.Definir(Precedent);
}

bool TVxServeur::DiffuserOrdreModif(std::span<const uint8_t> Donnees) {
  return FTcpServeur && FTcpServeur->DiffuserOrdreModif(Donnees);
}

namespace {

// Builds the order shared by the broadcast and the single send: the kind in byte 0, the table in
// bytes 1 to 4, the record number in bytes 5 to 8, then the row after the header. Numbers are
// little-endian, so record 258 is written 02 01 00 00. An empty row gives the header alone.
std::vector<uint8_t> OrdreModifUtil(uint8_t GenreModif, int32_t Table, int32_t Ident, std::span<const uint8_t> Ligne) {
  std::vector<uint8_t> Ordre(TailleEnteteOrdreModifUtil + Ligne.size(), 0);
  // A kind beyond GM_Suppression is not written, and the byte keeps the 0 it was filled with.
  if (GenreModif <= GM_Suppression) Ordre[0] = GenreModif;
  EcrireLE<int32_t>(Ordre.data() + 1, Table);
  EcrireLE<int32_t>(Ordre.data() + 5, Ident);
  std::copy(Ligne.begin(), Ligne.end(), Ordre.begin() + TailleEnteteOrdreModifUtil);
  return Ordre;
}

}  // namespace

bool TVxServeur::DiffuserOrdreModifUtil(uint8_t GenreModif, int32_t Table, int32_t Ident,
                                        std::span<const uint8_t> Ligne, bool TousLesClients) {
  return FTcpServeur && FTcpServeur->DiffuserOrdreModifUtil(OrdreModifUtil(GenreModif, Table, Ident, Ligne), TousLesClients);
}

// Sends one connection the same bytes that DiffuserOrdreModifUtil would broadcast.
bool TVxServeur::EnvoyerOrdreModifUtil(int32_t IdentConnexion, uint8_t GenreModif, int32_t Table, int32_t Ident,
                                       std::span<const uint8_t> Ligne) {
  if (!FTcpServeur) return false;
  const std::vector<uint8_t> Ordre = OrdreModifUtil(GenreModif, Table, Ident, Ligne);
  return FTcpServeur->EnvoyerMessageReseau(FTcpServeur->AdresseClient(IdentConnexion), CM_ENVOYER_ORDRE_MODIF_UTIL, 0,
                                           Ordre.data(), Ordre.size());
}

bool TVxServeur::EnvoyerMessageATous(uint32_t CodeRequete, int32_t Valeur, std::span<const uint8_t> Donnees) {
  return FTcpServeur && FTcpServeur->EnvoyerRequete(FTcpServeur->AdresseTous(), CodeRequete, Donnees, Valeur);
}

// Goes out as the answer to a request, whereas EnvoyerMessageATous sends a new request with its
// own code.
bool TVxServeur::EnvoyerMessageAuClient(int32_t IdentConnexion, std::span<const uint8_t> Donnees) {
  return FTcpServeur && FTcpServeur->RepondreRequete(FTcpServeur->AdresseClient(IdentConnexion), Donnees);
}

bool TVxServeur::DiffuserDebutRequete() { return FTcpServeur && FTcpServeur->EnvoyerDebutRequete(); }
bool TVxServeur::DiffuserFinRequete() { return FTcpServeur && FTcpServeur->EnvoyerFinRequete(); }

// --- What the data server does ---------------------------------------------------------------------

bool TVxServeur::TraiterDemanderModeExclusif(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterQuitterModeExclusif(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterCreerUtilisateur(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterModifierUtilisateur(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterSupprimerUtilisateur(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterCreerProfilUtil(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterModifierProfilUtil(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterSupprimerProfilUtil(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterCreerProfilSrv(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterModifierProfilSrv(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterSupprimerProfilSrv(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterCreerAffectationUtil(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterModifierAffectationUtil(int32_t, const uint8_t*, size_t) { return true; }
bool TVxServeur::TraiterSupprimerAffectationUtil(int32_t, const uint8_t*, size_t) { return true; }

// Gives the translated text for the reason sent with a login answer; a value outside the table
// gives an empty string.
std::string TexteRaisonLogin(uint8_t Raison) {
  // The reason's value is the index, so the keys must stay in the order of the enumeration.
  static constexpr const char* Cles[] = {
      CLE("VxServeurLoginOk"),          CLE("VxServeurUtilisateurDejaLogue"),   CLE("VxServeurLoginDejaConnecte"),
      CLE("VxServeurMotDePasseIncorrect"), CLE("VxServeurLoginInconnu"),        CLE("VxServeurGroupeInconnu"),
      CLE("VxServeurSessionNonPermise"), CLE("VxServeurConnexionInternetInterdite"),
      CLE("VxServeurConnexionRefusee"),  CLE("VxServeurConnexionPointNetRefusee")};
  // Catches a reason added at the end without its key, but not two keys swapped. With ten keys,
  // the last valid reason is 9, and 10 already gives an empty text.
  static_assert(std::size(Cles) == ConnexionPointNetRefusee + 1);
  return Raison < std::size(Cles) ? TraduireCle(Cles[Raison]) : std::string();
}

/*
 * Carries the common half of a two-ended session: it owns one UDP and one TCP communication, turns
 * their callbacks into this component's events, and sends users-base lists, streams, requests and
 * network orders. Incoming streams, requests, orders and their answers branch on `ModeLien`:
 * execution handles them here, relay passes them to the partner's active TCP under the number
 * `ConnexionRelais` gives, and other modes drop them. Streams are pulled block by block by the
 * receiver after an announcement. A synchronous order pumps the loop until an answer handler or
 * the TCP deactivation sets `FReponseRecue`, or the delay ends; `FOrdreEnCours` marks that such a
 * wait is open.
 */
#include "network/VxClientServeur.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "network/CodesMessages.h"
#include "network/CommunicationTcpClient.h"
#include "network/CommunicationTcpServeur.h"
#include "network/MessagesTcp.h"
#include "network/OrdreReseau.h"
#include "network/OrdresAutorises.h"
#include "runtime/Arbres.h"
#include "runtime/Xi.h"
#include "users/SerialisationUtilisateurs.h"

namespace {

// The users-base notifiers call a routine with the component as their object.
template <typename TLigne, void (TVxClientServeur::*Methode)(TypeGenreModif, int32_t)>
TypeNotifierChangement<TLigne> Notifieur(TVxClientServeur* Composant) {
  // The method is a template argument, so the routine captures nothing and finds its component
  // through `Objet` alone. Building the notifier twice for one component therefore gives the same
  // object and routine, which the destructor relies on when it rebuilds it to withdraw it.
  TypeNotifierChangement<TLigne> N;
  N.Objet = Composant;
  N.Routine = [](void* Objet, TypeGenreModif Genre, int32_t Numero, const TLigne*) {
    (static_cast<TVxClientServeur*>(Objet)->*Methode)(Genre, Numero);
  };
  return N;
}

auto NotifieurUtilisateurs(TVxClientServeur* C) {
  return Notifieur<TypeUtilisateur, &TVxClientServeur::NotifierChangementUtilisateurs>(C);
}
auto NotifieurGroupes(TVxClientServeur* C) {
  return Notifieur<TypeGroupeUtilisateurs, &TVxClientServeur::NotifierChangementGroupesUtilisateurs>(C);
}
auto NotifieurProfils(TVxClientServeur* C) {
  return Notifieur<TypeProfilServeur, &TVxClientServeur::NotifierChangementProfilsServeurs>(C);
}
auto NotifieurAffectations(TVxClientServeur* C) {
  return Notifieur<TypeAffectationUtilisateur, &TVxClientServeur::NotifierChangementAffectationsUtilisateurs>(C);
}

// Visits a users-base table in the order of its first key, the table's current row restored after.
void ParcourirParPremiereCle(void* Table, const std::function<void()>& Action) {
  // A null table visits no row, yet the list senders still send their end message afterwards.
  // `Action` travels by address as an untyped argument, so it must live as long as the walk; the
  // callers pass temporaries that last until this call returns.
  if (!Table) return;
  XiParcourir(
      Table, 1,
      [](void* Argument) {
        (*static_cast<const std::function<void()>*>(Argument))();
        return false;
      },
      const_cast<std::function<void()>*>(&Action), nullptr, nullptr, true);
}

}  // namespace

// Each notifier holds this component's raw address, so the four additions here and the four
// removals in the destructor must stay paired: a notifier left behind would call a destroyed
// object.
TVxClientServeur::TVxClientServeur() : DelaiReponseOrdre(LireDelaiReponseParDefaut()) {
  AjouterNotifieurUtilisateurs(NotifieurUtilisateurs(this));
  AjouterNotifieurGroupesUtilisateurs(NotifieurGroupes(this));
  AjouterNotifieurProfilsServeurs(NotifieurProfils(this));
  AjouterNotifieurAffectationsUtilisateurs(NotifieurAffectations(this));
}

TVxClientServeur::~TVxClientServeur() {
  // Both communications are closed while the fields and events they call back into still exist.
  // Leaving their destruction to the members' own order would let a callback run after some of
  // those fields are gone.
  if (FUdp) FUdp->Fermer(true, 0);
  if (FTcp) FTcp->Fermer(true, 0);
  // No callback may reach this component once it is going.
  FUdp.reset();
  FTcp.reset();
  RetirerNotifieurUtilisateurs(NotifieurUtilisateurs(this));
  RetirerNotifieurGroupesUtilisateurs(NotifieurGroupes(this));
  RetirerNotifieurProfilsServeurs(NotifieurProfils(this));
  RetirerNotifieurAffectationsUtilisateurs(NotifieurAffectations(this));
}

// --- Communications and properties -----------------------------------------------------------------

void TVxClientServeur::SetUdp(std::unique_ptr<TCommunicationUdp> Udp) {
  // Takes ownership and destroys the communication held before. The application kind, name and
  // reception event are kept in fields and copied again by `ConfigurerUdp`, but the ports are
  // written straight into the communication, so they must be set after this call.
  FUdp = std::move(Udp);
  if (FUdp) ConfigurerUdp();
}

// Same rule as for UDP: ports and the keep-alive choice are not kept here and are lost when the
// communication is replaced. `ConfigurerTcp` runs only for a non-null one, since it dereferences
// `FTcp` without a test.
void TVxClientServeur::SetTcp(std::unique_ptr<TCommunicationTcp> Tcp) {
  FTcp = std::move(Tcp);
  if (FTcp) ConfigurerTcp();
}

void TVxClientServeur::SetGenreApplication(TypeGenreProcess Genre) {
  FGenreApplication = Genre;
  if (FUdp) FUdp->GenreProcess = Genre;
  if (FTcp) FTcp->GenreProcess = Genre;
}

void TVxClientServeur::SetNomApplication(std::string_view Nom) {
  // The name is cut first, so the field and both communications hold the same text.
  FNomApplication = std::string(Nom.substr(0, TailleNomApplication));
  if (FUdp) FUdp->DefinirNomApplication(FNomApplication);
  if (FTcp) FTcp->DefinirNomApplication(FNomApplication);
}

void TVxClientServeur::SetKeepSocketTcpAlive(bool Valeur) {
  // Nothing is stored: without a TCP communication the value is dropped.
  if (FTcp) FTcp->DefinirKeepSocketTcpAlive(Valeur);
}

void TVxClientServeur::SetIdentProfilServeur(uint32_t Numero) {
  // The field is written before the hook, so the hook reads the new number. It runs even when the
  // number did not change.
  FIdentProfilServeur = Numero;
  IdentProfilServeurChange();
}

void TVxClientServeur::SetSurErreurSocketTcp(TCommunicationTcp::TypeSocketErrorEvent Evenement) {
  // Kept as well as copied, because the communication holds its own copy of the event: assigning
  // only the field would not reach an open one, and assigning only the copy would lose it at the
  // next `SetTcp`.
  FSurErreurSocketTcp = std::move(Evenement);
  if (FTcp) FTcp->SurErreurSocket = FSurErreurSocketTcp;
}

void TVxClientServeur::SetSurReceptionMessageUdp(TCommunicationIp::TypeSurReceptionMessage Evenement) {
  FSurReceptionMessageUdp = std::move(Evenement);
  if (FUdp) FUdp->SurReceptionMessage = FSurReceptionMessageUdp;
}

void TVxClientServeur::SetSurReceptionMessageTcp(TCommunicationIp::TypeSurReceptionMessage Evenement) {
  FSurReceptionMessageTcp = std::move(Evenement);
  if (FTcp) FTcp->SurReceptionMessage = FSurReceptionMessageTcp;
}

void TVxClientServeur::SetPortUdpLocal(std::string_view Port) {
  if (FUdp) FUdp->PortLocal = std::string(Port);
}
void TVxClientServeur::SetPortUdpDistant(std::string_view Port) {
  if (FUdp) FUdp->PortDistant = std::string(Port);
}
void TVxClientServeur::SetPortTcpLocal(std::string_view Port) {
  if (FTcp) FTcp->PortLocal = std::string(Port);
}
void TVxClientServeur::SetPortTcpDistant(std::string_view Port) {
  if (FTcp) FTcp->PortDistant = std::string(Port);
}

void TVxClientServeur::ReinitialiserPorts() {
  // Passes through the setters, so a missing communication is simply skipped. A derived class
  // overrides this to give its own ports.
  SetPortUdpLocal("0");
  SetPortUdpDistant("0");
  SetPortTcpLocal("0");
  SetPortTcpDistant("0");
}

// --- Activation ------------------------------------------------------------------------------------

bool TVxClientServeur::Actif() const { return TcpActif() || (FUdp && FUdp->Actif()); }

// UDP opens first and TCP is tried only if UDP succeeded. With both asked, a TCP failure closes
// UDP again, so a False does not leave the pair half open. A zero mask opens nothing and returns
// True, unlike `Desactiver`, where zero stands for the default mask.
bool TVxClientServeur::Activer(uint8_t Masque) {
  bool Ok = true;
  if (Masque & MasqueUdp) Ok = FUdp && FUdp->Ouvrir();
  if (Ok && (Masque & MasqueTcp)) {
    Ok = FTcp && FTcp->Ouvrir();
    if (!Ok && FUdp) FUdp->Fermer(false, 0);
  }
  return Ok;
}

void TVxClientServeur::Desactiver(TypeModeDeconnexionApplicatif Raison, uint8_t Masque, int32_t) {
  // The value has no carrier here: a deactivation's notice holds the reason alone.
  if (Masque == 0) Masque = MasqueParDefaut;
  if ((Masque & MasqueUdp) && FUdp) FUdp->Fermer(false, Raison);
  // When both are asked, TCP is closed only if UDP is no longer active after its own close; a UDP
  // that stayed open keeps TCP open too. Without a UDP communication, or when only TCP is asked,
  // this condition does not hold TCP back.
  if ((Masque & MasqueTcp) && FTcp && (!(Masque & MasqueUdp) || !(FUdp && FUdp->Actif())))
    FTcp->Fermer(false, Raison);
}

// --- Sending ---------------------------------------------------------------------------------------

bool TVxClientServeur::EnvoyerMessage(const TypeAdresseConnexion& Adresse, uint8_t Genre, std::string_view Texte,
                                      int32_t Valeur) {
  if (!FTcp) return false;
  TypeMessageStr Message;
  Message.Genre = Genre;
  Message.DateEnvoi = Maintenant();
  // The text is cut by bytes, not characters, so a multi-byte character may be split at the limit.
  Message.Texte = std::string(Texte.substr(0, TailleMaxTexteMessage));
  Message.Valeur = Valeur;
  return FTcp->EnvoyerTexte(Adresse, Message);
}

bool TVxClientServeur::EnvoyerDeconnexion(const TypeAdresseConnexion& Adresse, TypeModeDeconnexionApplicatif Raison) {
  return FTcp && FTcp->EnvoyerDeconnexion(Adresse, Raison, 0.0);
}

bool TVxClientServeur::DemanderStream(const TypeAdresseConnexion& Adresse, uint8_t Genre) {
  return FTcp && FTcp->DemanderStream(Adresse, Genre);
}

bool TVxClientServeur::EnvoyerProfilsServeurs(const TypeAdresseConnexion& Adresse) {
  // Only a server end can send lists: the cast gives null for a client end as well as for no TCP
  // at all, and the answer is then False.
  auto* Serveur = dynamic_cast<TCommunicationTcpServeur*>(FTcp.get());
  if (!Serveur) return false;
  // The walk moves the table's current row, so the same dereference reads a different profile at
  // each visit. The results of the row sends are not looked at; the value returned is that of the
  // end message, which goes out even for an empty table because the receiver waits for it.
  ParcourirParPremiereCle(TableProfilsServeurs, [&] { Serveur->EnvoyerProfilServeur(Adresse, *TableProfilsServeurs); });
  return Serveur->EnvoyerFinProfilsServeurs(Adresse);
}

bool TVxClientServeur::EnvoyerBaseUtilisateurs(const TypeAdresseConnexion& Adresse, bool MasquerMotsDePasse,
                                               std::string_view Code) {
  // Sends groups, then users, then assignments, then one end message for the three. As for the
  // profiles, only the result of the end message is returned, so True does not prove that each row
  // went out.
  auto* Serveur = dynamic_cast<TCommunicationTcpServeur*>(FTcp.get());
  if (!Serveur) return false;
  ParcourirParPremiereCle(TableGroupesUtilisateurs, [&] {
    TSerializationTypeGroupeUtilisateursCrypte Enregistrement;
    CoderGroupeUtilisateurs(*TableGroupesUtilisateurs, Enregistrement);
    Serveur->EnvoyerProfilsUtilisateurs(Adresse, FormeSerialisee<TFormatterGroupeUtilisateursCrypte>(Enregistrement));
  });
  // Cut to the length of a stored code, otherwise a longer argument could equal no row and its own
  // user would be masked too. With a length of 3, "ABCD" is compared as "ABC".
  const std::string CodeGarde(Code.substr(0, TypeCodeUtilisateur::Longueur));
  ParcourirParPremiereCle(TableUtilisateurs, [&] {
    // Masking is done on this coded copy, so the password in the table stays as it was. With
    // masking on, only the row whose code equals `CodeGarde` keeps its password.
    TSerializationTypeUtilisateurCrypte Enregistrement;
    CoderUtilisateur(*TableUtilisateurs, Enregistrement);
    // A user's code names him; a login is another field, which may equal someone else's code.
    if (MasquerMotsDePasse && TableUtilisateurs->Code.Texte() != CodeGarde) Enregistrement.MotDePasse.SetCode("");
    Serveur->EnvoyerUtilisateurs(Adresse, FormeSerialisee<TBinaryFormatter>(Enregistrement));
  });
  ParcourirParPremiereCle(TableAffectationsUtilisateurs,
                          [&] { Serveur->EnvoyerAffectation(Adresse, *TableAffectationsUtilisateurs); });
  return Serveur->EnvoyerFinInfosUtilisateurs(Adresse);
}

// --- Configuration ---------------------------------------------------------------------------------

void TVxClientServeur::ConfigurerUdp() {
  TCommunicationUdp& Udp = *FUdp;
  Udp.GenreProcess = FGenreApplication;
  Udp.DefinirNomApplication(FNomApplication);
  // The activation events are looked up when the callback fires, so they may be assigned after the
  // configuration. An unassigned request event accepts. `SurReceptionMessage` is copied instead,
  // which is why its setter must copy it again.
  Udp.SurRequeteActivation = [this](TCommunicationIp&) {
    return !SurRequeteActivationUdp || SurRequeteActivationUdp(*this);
  };
  Udp.SurRequeteDesactivation = [this](TCommunicationIp&) {
    return !SurRequeteDesactivationUdp || SurRequeteDesactivationUdp(*this);
  };
  Udp.SurActivation = [this](TCommunicationIp&) {
    if (SurActivationUdp) SurActivationUdp(*this);
  };
  Udp.SurDesactivation = [this](TCommunicationIp&) {
    if (SurDesactivationUdp) SurDesactivationUdp(*this);
  };
  Udp.SurReceptionMessage = FSurReceptionMessageUdp;
}

void TVxClientServeur::EnregistrerTraitement(uint32_t Code, TypeTraitementConnexion Traitement) {
  // The name and the size limits come from the table of message codes. A code absent from it is
  // ignored without any sign to the caller, so a new message must be added there before it is
  // registered.
  const TypeCodeMessage* Ligne = TrouverCodeMessage(Code);
  if (!Ligne) return;
  // The maximum size goes before the minimum; both have the same type, so swapping them would
  // still compile.
  FTcp->EnregistrerMessage(
      Code, Ligne->Nom,
      [Traitement = std::move(Traitement)](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion& Emetteur,
                                           uint32_t, const uint8_t* Donnees, size_t Taille) {
        // The handler receives the sender's connection number only, and the adapter answers True
        // whatever the handler decided.
        Traitement(Emetteur.IdentConnexion, Donnees, Taille);
        return true;
      },
      static_cast<int64_t>(Ligne->TailleMax), static_cast<int64_t>(Ligne->TailleMin));
}

void TVxClientServeur::ConfigurerTcp() {
  // Requires a non-null `FTcp`. The callbacks capture this component, so the communication must
  // not outlive it. An override has to call this version to keep the wiring and the stream
  // messages.
  TCommunicationTcp& Tcp = *FTcp;
  Tcp.GenreProcess = FGenreApplication;
  Tcp.DefinirNomApplication(FNomApplication);
  Tcp.SurRequeteActivation = [this](TCommunicationIp&) {
    return !SurRequeteActivationTcp || SurRequeteActivationTcp(*this);
  };
  Tcp.SurRequeteDesactivation = [this](TCommunicationIp&) {
    return !SurRequeteDesactivationTcp || SurRequeteDesactivationTcp(*this);
  };
  Tcp.SurActivation = [this](TCommunicationIp&) {
    if (SurActivationTcp) SurActivationTcp(*this);
  };
  // Goes through the notifier rather than straight to the event, because a synchronous order may
  // be waiting and must be released even when no event is assigned.
  Tcp.SurDesactivation = [this](TCommunicationIp&) { NotifierDesactivationTcp(); };
  Tcp.SurReceptionMessage = FSurReceptionMessageTcp;
  Tcp.SurErreurSocket = FSurErreurSocketTcp;
  Tcp.OnDeconnexionApplicatif = [this](TCommunicationTcp&, const TypeAdresseConnexion& Emetteur, uint8_t Cause,
                                       double Parametre) {
    NotifierDeconnexionApplicatif(Emetteur.IdentConnexion, static_cast<TypeModeDeconnexionApplicatif>(Cause),
                                  Parametre);
  };
  Tcp.OnChangementModeExclusif = [this](TCommunicationTcp&, bool Valeur, TypeGenreProcess Genre, int32_t Ident,
                                        bool Valider, uint8_t Action, int32_t Demandeur, const std::string& Infos) {
    if (SurChangementModeExclusif)
      SurChangementModeExclusif(*this, Valeur, Genre, Ident, Valider, Action, Demandeur,
                                Infos.substr(0, TailleMaxInfosDemandeur));
  };
  Tcp.OnChangementVerrouModeExclusif = [this](TCommunicationTcp&, bool Valeur, TypeGenreProcess Genre, int32_t Ident) {
    if (SurChangementVerrouModeExclusif) SurChangementVerrouModeExclusif(*this, Valeur, Genre, Ident);
  };
  Tcp.ExecuterRequete = [this](TCommunicationTcp&, const TypeAdresseConnexion& Emetteur, uint32_t Code,
                               int32_t Valeur, std::span<const uint8_t> Donnees) {
    ExecuterRequete(Emetteur.IdentConnexion, Code, Valeur, Donnees);
  };
  Tcp.ExecuterOrdreReseau = [this](TCommunicationTcp&, const TypeAdresseConnexion& Emetteur,
                                   const std::string& Nom, std::span<const uint8_t> Donnees) {
    ExecuterOrdreReseau(Emetteur.IdentConnexion, Donnees, Nom);
  };
  Tcp.OnReceptionReponseRequete = [this](TCommunicationTcp&, const TypeAdresseConnexion& Emetteur,
                                         std::span<const uint8_t> Reponse) {
    TraiterReponseRequete(Emetteur.IdentConnexion, Reponse);
  };
  Tcp.OnReceptionReponseOrdre = [this](TCommunicationTcp&, const TypeAdresseConnexion& Emetteur,
                                       const std::string& Nom, std::span<const uint8_t> Donnees) {
    TraiterReponseOrdreReseau(Emetteur.IdentConnexion, Nom, Donnees);
  };
  // The communication gives the total first and the event takes the received count first. With 250
  // bytes received of 1000, the callback gets (1000, 250) and the event (250, 1000).
  Tcp.OnProgressionStream = [this](TCommunicationTcp&, uint8_t Genre, uint32_t Total, uint32_t Recus) {
    if (SurProgressionStream) SurProgressionStream(*this, Genre, Recus, Total);
  };
  Tcp.OnLireStream = [this](TCommunicationTcp&, int32_t Ident, uint8_t Genre, std::vector<uint8_t>& Donnees) {
    // `LireStream` is given the user's code but not the connection, so the number is held in this
    // field for the length of the call and returns to 0 afterwards.
    FConnexionStreamRecu = Ident;
    LireStream(Donnees, CodeUtilisateurConnexion(Ident), Genre);
    FConnexionStreamRecu = 0;
  };
  // The ends name their connections' events each in its own way.
  if (auto* Serveur = dynamic_cast<TCommunicationTcpServeur*>(&Tcp)) {
    Serveur->SurConnexionDeconnexion = [this](TCommunicationTcpServeur&, int32_t Ident, int32_t Autre) {
      NotifierConnexionServeur(Ident, Autre);
    };
    // The local event fires before the partner is told. Only the server end relays here; the
    // client end below just notifies.
    Serveur->SurLiberationPair = [this](TCommunicationIp&, int32_t Ident, int32_t Autre) {
      NotifierDeconnexionServeur(Ident, Autre);
      RelayerDeconnexion(Autre);
    };
    Serveur->SurCommunicationPrete = [this](TCommunicationTcpServeur&, int32_t Ident) {
      NotifierCommunicationPrete(Ident);
    };
  } else if (auto* Client = dynamic_cast<TCommunicationTcpClient*>(&Tcp)) {
    Client->SurConnexionClient = [this](TCommunicationTcpClient&, int32_t Ident, int32_t Autre) {
      NotifierConnexionServeur(Ident, Autre);
    };
    Client->SurDeconnexionClient = [this](TCommunicationTcpClient&, int32_t Ident, int32_t Autre) {
      NotifierDeconnexionServeur(Ident, Autre);
    };
    // This event carries no number, so it is read from the client at the moment it fires.
    Client->SurCommunicationPrete = [this](TCommunicationTcpClient& C) { NotifierCommunicationPrete(C.IdentConnexion()); };
  }
  // Both ends register the same six stream messages, since either may ask for a stream or serve
  // one.
  EnregistrerMethode(CM_DEMANDER_STREAM, &TVxClientServeur::TraiterDemanderStream);
  EnregistrerMethode(CM_STREAM_PRET, &TVxClientServeur::TraiterStreamPret);
  EnregistrerMethode(CM_STREAM_REFUSE, &TVxClientServeur::TraiterStreamRefuse);
  EnregistrerMethode(CM_DEMANDER_STREAM_SUIVANT, &TVxClientServeur::TraiterDemanderStreamSuivant);
  EnregistrerMethode(CM_ENVOYER_STREAM, &TVxClientServeur::TraiterEnvoyerStream);
  EnregistrerMethode(CM_STREAM_BIEN_RECU, &TVxClientServeur::TraiterStreamBienRecu);
}

// --- Notifications ---------------------------------------------------------------------------------

void TVxClientServeur::NotifierDesactivationTcp() {
  // Ends the wait of `EnvoyerOrdreReseauSynchrone` when the link drops. The answer buffer is left
  // alone, so with no answer received the order ends in an error. It is set before the event,
  // whose code may look at this component.
  FReponseRecue = true;
  if (SurDesactivationTcp) SurDesactivationTcp(*this);
}

// Reached through the notifier registered by the constructor, like the three that follow, each for
// its own table.
void TVxClientServeur::NotifierChangementUtilisateurs(TypeGenreModif Genre, int32_t Numero) {
  if (SurChangementUtilisateurs) SurChangementUtilisateurs(Genre, Numero);
}
void TVxClientServeur::NotifierChangementGroupesUtilisateurs(TypeGenreModif Genre, int32_t Numero) {
  if (SurChangementGroupesUtilisateurs) SurChangementGroupesUtilisateurs(Genre, Numero);
}
void TVxClientServeur::NotifierChangementProfilsServeurs(TypeGenreModif Genre, int32_t Numero) {
  if (SurChangementProfilsServeurs) SurChangementProfilsServeurs(Genre, Numero);
}
void TVxClientServeur::NotifierChangementAffectationsUtilisateurs(TypeGenreModif Genre, int32_t Numero) {
  if (SurChangementAffectationsUtilisateurs) SurChangementAffectationsUtilisateurs(Genre, Numero);
}

void TVxClientServeur::NotifierConnexionServeur(int32_t IdentConnexion, int32_t IdentServeur) {
  if (SurConnexionServeur) SurConnexionServeur(*this, IdentConnexion, IdentServeur);
}
void TVxClientServeur::NotifierDeconnexionServeur(int32_t IdentConnexion, int32_t IdentServeur) {
  if (SurDeconnexionServeur) SurDeconnexionServeur(*this, IdentConnexion, IdentServeur);
}
void TVxClientServeur::NotifierDeconnexionApplicatif(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Mode,
                                                     TypeDateHeure Date) {
  if (DeconnexionApplicatif) DeconnexionApplicatif(*this, IdentConnexion, Mode, Date);
}
void TVxClientServeur::NotifierCommunicationPrete(int32_t IdentConnexion) {
  if (SurCommunicationPrete) SurCommunicationPrete(*this, IdentConnexion);
}

void TVxClientServeur::RelayerDeconnexion(int32_t IdentConnexion) {
  // `IdentConnexion` is already the partner's own number here, so it is used without
  // `ConnexionRelais`. Zero names no connection and is dropped before an address is made from it.
  if (ModeLien != ModeLienExecution && ModeLien != ModeLienRelais) return;
  if (!Partenaire || !Partenaire->TcpActif() || IdentConnexion == 0) return;
  TCommunicationTcp& Tcp = *Partenaire->FTcp;
  Tcp.EnvoyerDeconnexion(Tcp.AdresseClient(IdentConnexion), MDA_Silencieux, 0.0);
}

// The base refuses every stream, knows no relay number and no user code. A derived end must
// override these to serve streams or to relay.
bool TVxClientServeur::DemandeStreamAutorisee(const TypeAdresseConnexion&, uint8_t) { return false; }
int32_t TVxClientServeur::ConnexionRelais(int32_t) { return 0; }
std::string TVxClientServeur::CodeUtilisateurConnexion(int32_t) { return {}; }

// --- Streams ---------------------------------------------------------------------------------------

bool TVxClientServeur::Relayer(int32_t IdentConnexion, uint32_t Code, const uint8_t* Donnees, size_t Taille) {
  // The number is translated by this end, then used as an address on the partner's TCP. If this
  // end's connection 12 belongs to the partner's client 4, `ConnexionRelais(12)` gives 4 and the
  // message goes to 4. False when the partner's TCP is not active.
  if (!Partenaire || !Partenaire->TcpActif()) return false;
  TCommunicationTcp& Tcp = *Partenaire->FTcp;
  return Tcp.EnvoyerMessageReseau(Tcp.AdresseClient(ConnexionRelais(IdentConnexion)), Code, 0, Donnees, Taille);
}

bool TVxClientServeur::StreamATraiter(int32_t IdentConnexion, uint32_t Code, const uint8_t* Donnees, size_t Taille,
                                      size_t TailleAttendue) {
  // True means that the caller must handle the message itself. In relay mode the message is
  // forwarded and the answer is still False, so False covers a wrong size, a relayed message and
  // an idle mode alike. The size is tested first, so a malformed message is not relayed either.
  if (Taille != TailleAttendue) return false;
  if (ModeLien == ModeLienRelais) Relayer(IdentConnexion, Code, Donnees, Taille);
  return ModeLien == ModeLienExecution;
}

bool TVxClientServeur::TraiterDemanderStream(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  if (!StreamATraiter(IdentConnexion, CM_DEMANDER_STREAM, Donnees, Taille, TailleDemanderStream)) return false;
  // The exact size was checked just above, which is what allows reading this byte without another
  // test.
  const uint8_t Genre = Donnees[0];
  const TypeAdresseConnexion Adresse = FTcp->AdresseClient(IdentConnexion);
  if (!DemandeStreamAutorisee(Adresse, Genre)) return FTcp->EnvoyerStreamRefuse(Adresse, Genre);
  EnvoyerStream(IdentConnexion, Genre);
  return true;
}

// Tries the event that gives ready-compressed bytes first, then the one that gives plain bytes to
// be compressed here. The state created at the start holds the bytes until the receiver has pulled
// them. `Etat` must be read again after each event and never reused across one.
void TVxClientServeur::EnvoyerStream(int32_t IdentConnexion, uint8_t Genre) {
  TypeEtatStreamEnvoi* Etat = FTcp->CreerStreamEnvoi(IdentConnexion);
  if (!Etat) return;
  std::vector<uint8_t> Compresse;
  const std::string Code = CodeUtilisateurConnexion(IdentConnexion);
  if (SurPreparerStreamCompresse && SurPreparerStreamCompresse(*this, &Compresse, Genre, Code)) {
    // The event may have run the loop: the connection may be gone.
    Etat = FTcp->LireEtatStreamEnvoi(IdentConnexion);
    if (!Etat) return;
    Etat->Genre = Genre;
    Etat->Position = 0;
    Etat->Octets = std::move(Compresse);
    // The announcement carries the size on 32 bits, so above 4294967295 bytes it would be
    // truncated; the state is then freed and the stream refused.
    if (Etat->Octets.size() <= std::numeric_limits<uint32_t>::max()) {
      FTcp->EnvoyerStreamPret(FTcp->AdresseClient(IdentConnexion), Genre, static_cast<uint32_t>(Etat->Octets.size()));
      return;
    }
    FTcp->LibererStreamEnvoi(IdentConnexion);
    FTcp->EnvoyerStreamRefuse(FTcp->AdresseClient(IdentConnexion), Genre);
    return;
  }
  std::vector<uint8_t> Clair;
  // With no event at all, an empty stream is compressed and announced. When the event returns
  // False, the compressed bytes stay in the state but no announcement is sent.
  const bool Annonce = !SurPreparerStream || SurPreparerStream(*this, &Clair, Genre, Code);
  // The event may have run the loop: the connection may be gone.
  Etat = FTcp->LireEtatStreamEnvoi(IdentConnexion);
  if (!Etat) return;
  Etat->Genre = Genre;
  Etat->Position = 0;
  if (!TCommunicationTcp::CompresserStream(Clair, Etat->Octets)) {
    // Nothing that could be sent: the requester is told rather than left waiting.
    FTcp->LibererStreamEnvoi(IdentConnexion);
    FTcp->EnvoyerStreamRefuse(FTcp->AdresseClient(IdentConnexion), Genre);
    return;
  }
  if (Annonce)
    FTcp->EnvoyerStreamPret(FTcp->AdresseClient(IdentConnexion), Genre, static_cast<uint32_t>(Etat->Octets.size()));
}

bool TVxClientServeur::TraiterStreamPret(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  if (!StreamATraiter(IdentConnexion, CM_STREAM_PRET, Donnees, Taille, TailleStreamPret)) return false;
  TypeTransfertStream Pret;
  if (!LireTransfertStream(CM_STREAM_PRET, {Donnees, Taille}, Pret)) return false;
  // Only a stream this end asked for is taken.
  if (!FTcp->StreamDemande(Pret.Genre)) return false;
  // The request is used up by the first announcement, even one refused just below for its size: a
  // second announcement of that kind is refused until the stream is asked again.
  FTcp->OublierDemandeStream(Pret.Genre);
  // `Total` is the compressed size, as the sender announces it. It is bounded before any reception
  // state is created.
  if (Pret.Total > FTcp->TailleMaxStream) return false;
  TypeEtatStreamReception* Etat = FTcp->CreerStreamReception(IdentConnexion);
  if (!Etat) return false;
  Etat->Genre = Pret.Genre;
  Etat->Total = Pret.Total;
  if (SurProgressionStream) SurProgressionStream(*this, Pret.Genre, 0, Pret.Total);
  // The receiver sets the pace: it asks from position 0, and the sender serves what is asked.
  return FTcp->DemanderStreamSuivant(FTcp->AdresseClient(IdentConnexion), Pret.Genre, 0);
}

bool TVxClientServeur::TraiterDemanderStreamSuivant(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  if (!StreamATraiter(IdentConnexion, CM_DEMANDER_STREAM_SUIVANT, Donnees, Taille, TailleDemanderStreamSuivant)) return false;
  TypeTransfertStream Demande;
  if (!LireTransfertStream(CM_DEMANDER_STREAM_SUIVANT, {Donnees, Taille}, Demande)) return false;
  return FTcp->ServirStreamSuivant(IdentConnexion, Demande);
}

bool TVxClientServeur::TraiterEnvoyerStream(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // The size must match exactly, so a last, shorter block still travels in a message of the full
  // fixed length.
  if (!StreamATraiter(IdentConnexion, CM_ENVOYER_STREAM, Donnees, Taille, TailleEnvoyerStream)) return false;
  TypeTransfertStream Bloc;
  if (!LireTransfertStream(CM_ENVOYER_STREAM, {Donnees, Taille}, Bloc)) return false;
  // Appends, asks the next block or, once complete, acknowledges, inflates within TailleMaxStream
  // and hands the stream to LireStream (through OnLireStream).
  return FTcp->RecevoirBlocStream(IdentConnexion, Bloc);
}

bool TVxClientServeur::TraiterStreamRefuse(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  if (!StreamATraiter(IdentConnexion, CM_STREAM_REFUSE, Donnees, Taille, TailleStreamRefuse)) return false;
  const uint8_t Genre = Donnees[0];
  // Forgotten here too, so an announcement arriving after the refusal is not taken for an answer
  // to the old request. The event gets a null stream, as there is none to read.
  FTcp->OublierDemandeStream(Genre);
  if (SurStreamRefuse) SurStreamRefuse(*this, nullptr, Genre, CodeUtilisateurConnexion(IdentConnexion));
  return true;
}

bool TVxClientServeur::TraiterStreamBienRecu(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  if (!StreamATraiter(IdentConnexion, CM_STREAM_BIEN_RECU, Donnees, Taille, TailleStreamBienRecu)) return false;
  FTcp->TerminerStreamEnvoi(IdentConnexion, Donnees[0]);
  return true;
}

bool TVxClientServeur::LireStream(std::vector<uint8_t>& Stream, std::string_view CodeUtilisateur, uint8_t Genre) {
  // The handler gets the stream itself, not a copy, and the first 3 characters of the code. The
  // result is True even without a handler.
  if (SurLireStream) SurLireStream(*this, &Stream, Genre, CodeUtilisateur.substr(0, 3));
  return true;
}

// --- Requests --------------------------------------------------------------------------------------

void TVxClientServeur::ExecuterRequete(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                                       std::span<const uint8_t> Parametre) {
  // Execution runs the request through the event; relay sends it on to the partner's client. In
  // any other mode, or without an active partner, it is dropped and nothing is sent back.
  if (ModeLien == ModeLienExecution) {
    if (ExecuterRequeteEvenement) ExecuterRequeteEvenement(*this, IdentConnexion, CodeRequete, Valeur, Parametre);
  } else if (ModeLien == ModeLienRelais && Partenaire && Partenaire->TcpActif()) {
    TCommunicationTcp& Tcp = *Partenaire->FTcp;
    Tcp.EnvoyerRequete(Tcp.AdresseClient(ConnexionRelais(IdentConnexion)), CodeRequete, Parametre, Valeur);
  }
}

void TVxClientServeur::TraiterReponseRequete(int32_t IdentConnexion, std::span<const uint8_t> Donnees) {
  if (ModeLien == ModeLienExecution) {
    RecevoirReponseRequete(IdentConnexion, Donnees);
  } else if (ModeLien == ModeLienRelais && Partenaire && Partenaire->TcpActif()) {
    TCommunicationTcp& Tcp = *Partenaire->FTcp;
    Tcp.RepondreRequete(Tcp.AdresseClient(ConnexionRelais(IdentConnexion)), Donnees);
  }
}

void TVxClientServeur::RecevoirReponseRequete(int32_t, std::span<const uint8_t> Donnees) {
  // Ignored unless a wait is open. The first byte is the status and the rest the content: 1, 10,
  // 20 gives status 1 and a buffer of 10, 20, while a single 1 gives status 1 and an empty buffer.
  // An empty answer counts as status 0 and still ends the wait.
  if (!FOrdreEnCours) return;
  if (Donnees.empty()) {
    FStatutReponse = 0;
    FBufferReponse.clear();
  } else {
    FStatutReponse = Donnees[0];
    FBufferReponse.assign(Donnees.begin() + 1, Donnees.end());
  }
  FReponseRecue = true;
}

// --- Network orders --------------------------------------------------------------------------------

bool TVxClientServeur::EmettreOrdre(TOrdreReseau& Ordre) {
  if (!FTcp) return false;
  const std::vector<uint8_t> Requete = EcrireRequeteOrdre(Ordre);
  const TypeAdresseConnexion Tous = FTcp->AdresseTous();
  // The connection number is 0 and only the addressing mode is taken from `AdresseTous`. The
  // result tells about the sending alone, not about an answer.
  return FTcp->EnvoyerOrdreReseau({0, Tous.ModeAdressage}, Ordre.NomClasse(), Requete);
}

TErreur* TVxClientServeur::EnvoyerOrdreReseauSynchrone(TOrdreReseau& Ordre) {
  // The wait below runs the loop, so code it calls may come back here. The answer fields serve one
  // order at a time, so a nested call returns null at once and its order is not sent.
  if (FOrdreEnCours) return nullptr;
  FOrdreEnCours = true;
  // Cleared before the sending, not after: an answer or a deactivation that arrived in between
  // would be erased and the wait would run to its full delay.
  FReponseRecue = false;
  FStatutReponse = 0;
  FBufferReponse.clear();
  FNomReponse.clear();
  // Activity is tested again after the sending, since a link that has just gone down can bring no
  // answer. A `DelaiReponseOrdre` of 0 takes the default delay rather than an endless wait.
  if (EmettreOrdre(Ordre) && FTcp->Actif()) {
    if (SurAttenteOrdre) SurAttenteOrdre(*this, true);
    // Bounded: an answer that never comes ends the wait after the default delay.
    FTcp->Boucle().PomperEtAttendre([this] { return FReponseRecue; },
                                    DelaiReponseOrdre ? DelaiReponseOrdre : DelaiReponseParDefautMs);
    if (SurAttenteOrdre) SurAttenteOrdre(*this, false);
  }
  TErreur* Resultat = nullptr;
  // The buffer decides, not `FReponseRecue`: a failed sending, an elapsed delay, a dropped link
  // and an empty answer all give the same error. That error is allocated here and handed to the
  // caller; this component keeps no pointer to it.
  if (!FBufferReponse.empty())
    Resultat = LireReponseOrdre(Ordre, FNomReponse, FBufferReponse);
  else
    Resultat = new TErreur(TexteReponseOrdreAbsente);
  FBufferReponse.clear();
  FNomReponse.clear();
  // Closed last, once the answer has been read. From here an answer that comes late is ignored by
  // the handlers until another order opens a wait.
  FOrdreEnCours = false;
  return Resultat;
}

void TVxClientServeur::EnvoyerOrdreReseau(TOrdreReseau& Ordre) { EmettreOrdre(Ordre); }

void TVxClientServeur::EnvoyerReponseOrdreReseau(TOrdreReseau& Ordre, int32_t IdentConnexion) {
  if (FTcp) FTcp->RepondreOrdreReseau(FTcp->AdresseClient(IdentConnexion), Ordre.NomClasse(), EcrireReponseOrdre(Ordre));
}

void TVxClientServeur::ExecuterOrdreReseau(int32_t IdentConnexion, std::span<const uint8_t> Donnees,
                                           std::string_view NomClasse) {
  // Cut before the branch, so the name looked up here and the name relayed are the same.
  NomClasse = NomClasse.substr(0, LongueurNomOrdreMax);
  if (ModeLien == ModeLienExecution) {
    // Only an allowed order is recreated and run; any other is dropped without an answer.
    std::vector<uint8_t> Reponse;
    if (ExecuterOrdreRecu(NomClasse, Donnees, Reponse) == ORR_Execute)
      FTcp->RepondreOrdreReseau(FTcp->AdresseClient(IdentConnexion), NomClasse, Reponse);
  } else if (ModeLien == ModeLienRelais && Partenaire && Partenaire->TcpActif()) {
    TCommunicationTcp& Tcp = *Partenaire->FTcp;
    Tcp.EnvoyerOrdreReseau(Tcp.AdresseClient(ConnexionRelais(IdentConnexion)), NomClasse, Donnees);
  }
}

void TVxClientServeur::TraiterReponseOrdreReseau(int32_t IdentConnexion, std::string_view NomClasse,
                                                 std::span<const uint8_t> Donnees) {
  if (ModeLien == ModeLienExecution) {
    // Accepted only during a wait. The class name is kept with the bytes because
    // `LireReponseOrdre` needs both, and `FReponseRecue` is set last, when they are complete.
    if (!FOrdreEnCours) return;
    FBufferReponse.assign(Donnees.begin(), Donnees.end());
    FNomReponse = std::string(NomClasse);
    FReponseRecue = true;
  } else if (ModeLien == ModeLienRelais && Partenaire && Partenaire->TcpActif()) {
    TCommunicationTcp& Tcp = *Partenaire->FTcp;
    Tcp.RepondreOrdreReseau(Tcp.AdresseClient(ConnexionRelais(IdentConnexion)), NomClasse, Donnees);
  }
}

/*
 * Runs the clients' requests one at a time, grants and releases the exclusive mode, and carries
 * users-base changes in two directions: out to the clients, and from a client up to the
 * controller. A request or exclusive-mode message that arrives while a request is running waits in
 * `FFile`, and `ViderFile` takes it up in arrival order afterwards. Model code reaches the current
 * server through the registered `ServeurModele` and the request globals, which
 * `InitialiserUniteServeurDonnees` must have set up first. Much of the code relies on the client
 * table's current record: `ClientExiste` positions it and `EnregistrementCourant` reads it, so
 * nothing may move the table between the two.
 */
#include "network/VxServeurDonnees.h"

#include <cstring>
#include <limits>
#include <utility>

#include "model/tables/EcritureLignes.h"
#include "model/tables/Voisinage.h"
#include "network/CodesMessages.h"
#include "network/CommunicationTcpClient.h"
#include "network/EnvoiHost.h"
#include "network/VxClient.h"
#include "runtime/Octets.h"
#include "runtime/Registre.h"
#include "runtime/Xi.h"
#include "users/SerialisationUtilisateurs.h"

// Not owned here: the destructor clears it when it points at the instance going away, and users
// test it through `ServeurActif` or for null.
TVxServeurDonnees* ServeurDonnees = nullptr;
// The connection `EnvoyerReponseRequete` sends to, whatever connection the calling code has in
// mind.
int32_t ClientRequeteCourante = 0;
// Acts as a filter: an answer or a parameter broadcast whose code differs from this one is dropped
// unless it is forced.
uint32_t CodeRequeteCourante = 0;
// Set by `EnvoyerReponseRequete` once it has passed an answer on; an answer dropped by the filter
// leaves it as it was.
bool RequeteRepondue = false;
TypeCrochetReponseRequete CrochetReponseRequete = nullptr;

namespace {

bool ServeurActif() { return ServeurDonnees && ServeurDonnees->Actif(); }

// What the model's seam reaches: the data server of the moment, through the answer rule.
class TServeurDonneesModele final : public IServeurDonnees {
 public:
  // False tells the model that no active server took the order. True means it was handed over,
  // even if no client was connected to receive it.
  bool OrdreModificationDiffuse(uint8_t Operation, int32_t NumeroTable, uint32_t Ident,
                                std::span<const uint8_t> Ligne) override {
    if (!ServeurActif()) return false;
    ServeurDonnees->DiffuserOrdreModif(ComposerOrdreModification(Operation, NumeroTable, Ident, Ligne));
    return true;
  }
  void DiffuserModification(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees, bool Force) override {
    // A parameter goes to the clients only as the direct subject of the running request.
    if (!ServeurActif() || (!Force && Code != CodeRequeteCourante)) return;
    ServeurDonnees->EnvoyerMessageATous(Code, Valeur, Donnees);
  }
  void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t> Donnees, bool Force) override {
    // The hook runs before the answer is built and sent, and only for the running request's own
    // code: a forced answer under another code is sent without it.
    if (CrochetReponseRequete && ServeurActif() && Code == CodeRequeteCourante) CrochetReponseRequete();
    EnvoyerReponseRequete(Code, Statut, Donnees, Force);
  }
  // While a group of sends is open its bytes wait, and the rows are synced before they leave.
  bool SynchronisationsDifferees() const override {
    return ServeurDonnees && ServeurDonnees->TcpServeur() && ServeurDonnees->TcpServeur()->GroupeEnvoisOuvert();
  }
};

// Holds no state of its own, so one instance serves whichever server `ServeurDonnees` points at.
TServeurDonneesModele ServeurModele;
// What was registered before `ServeurModele`, kept so that finalisation can put it back.
IServeurDonnees* ServeurModelePrecedent = nullptr;

// The row of a fixed-size users-base table by number, the table's current row kept; empty when
// there is none.
template <class TLigne>
std::vector<uint8_t> LigneParNumero(TLigne* Table, bool (*Trouver)(int32_t), int32_t Numero) {
  std::vector<uint8_t> Ligne;
  if (!Table) return Ligne;
  // `Trouver` moves the table's current row, so that row is pushed first. The bytes found must be
  // copied before the pop, which brings the former row back.
  XiEmpiler(Table);
  if (Trouver(Numero)) Ligne.assign(Table->Octets, Table->Octets + TLigne::Taille);
  XiDepiler(Table);
  return Ligne;
}

// The change of a fixed-size users-base row to the clients, while TCP is active: the row after the
// header, nothing for a deletion, and nothing at all for a row that is not there.
template <class TLigne>
void DiffuserLigneFixe(TVxServeur& Serveur, TLigne* Table, bool (*Trouver)(int32_t), int32_t GenreTable,
                       TypeGenreModif Genre, int32_t Numero, bool TousLesClients) {
  if (!Serveur.TcpActif()) return;
  // A deletion is sent without looking the row up: the number is enough for the clients, and the
  // row may already be gone.
  if (Genre == GM_Suppression) {
    Serveur.DiffuserOrdreModifUtil(Genre, GenreTable, Numero, {}, TousLesClients);
    return;
  }
  const std::vector<uint8_t> Ligne = LigneParNumero(Table, Trouver, Numero);
  if (!Ligne.empty()) Serveur.DiffuserOrdreModifUtil(Genre, GenreTable, Numero, Ligne, TousLesClients);
}

// The exact size is required because the copy takes `TLigne::Taille` bytes whatever was received:
// a shorter message would be read past its end. On False `Ligne` is untouched.
template <class TLigne>
bool LireLigneFixe(const uint8_t* Donnees, size_t Taille, TLigne& Ligne) {
  if (Taille != TLigne::Taille) return false;
  std::memcpy(Ligne.Octets, Donnees, TLigne::Taille);
  return true;
}

// Reads a message that is nothing but a row number, four bytes with the lowest first: 2C 01 00 00
// gives 300. Any other size gives False and leaves `Numero` alone.
bool LireNumero(const uint8_t* Donnees, size_t Taille, int32_t& Numero) {
  if (Taille != 4) return false;
  Numero = LireLE<int32_t>(Donnees);
  return true;
}

}  // namespace

// The bound on the waiting queue, read by the constructor into `RequetesEnAttenteMax`;
// `MettreEnAttente` then compares against that copy and does not read the registry again.
size_t LireRequetesEnAttenteMax() {
  return TRegistre(CheminReglagesConnexionsServeur)
      .LireEntierBorne(NomReglageRequetesEnAttenteMax, RequetesEnAttenteMaxParDefaut, 1,
                       std::numeric_limits<int32_t>::max());
}

// Sends the status byte followed by the data, so 3 bytes of data make a message of 4 and empty
// data still makes one of 1. False means nothing was sent: no active server, or an unforced answer
// to a request that is not the running one.
bool EnvoyerReponseRequete(uint32_t Requete, uint8_t Statut, std::span<const uint8_t> Donnees, bool Forcer) {
  if (!ServeurActif()) return false;
  if (!Forcer && Requete != CodeRequeteCourante) return false;
  std::vector<uint8_t> Reponse(Donnees.size() + 1);
  Reponse[0] = Statut;
  std::copy(Donnees.begin(), Donnees.end(), Reponse.begin() + 1);
  ServeurDonnees->EnvoyerMessageAuClient(ClientRequeteCourante, Reponse);
  RequeteRepondue = true;
  return true;
}

// Clears the request globals before registering the adapter, so that the model never reaches a
// pointer or a hook left from an earlier run. To be paired with `FinaliserUniteServeurDonnees`,
// which restores the registration replaced here.
void InitialiserUniteServeurDonnees() {
  ServeurDonnees = nullptr;
  ClientRequeteCourante = 0;
  RequeteRepondue = false;
  CodeRequeteCourante = 0;
  CrochetReponseRequete = nullptr;
  ServeurModelePrecedent = EnregistrerServeurDonnees(&ServeurModele);
}

void FinaliserUniteServeurDonnees() {
  // Only our own registration is undone: if something else has been registered since, it stays in
  // place.
  if (ServeurDonneesEnregistre() == &ServeurModele) EnregistrerServeurDonnees(ServeurModelePrecedent);
  ServeurModelePrecedent = nullptr;
  ServeurDonnees = nullptr;
  CrochetReponseRequete = nullptr;
}

// --- The component ---------------------------------------------------------------------------------

TVxServeurDonnees::TVxServeurDonnees(plateforme::IBoucle& Boucle)
    : TVxServeur(Boucle), RequetesEnAttenteMax(LireRequetesEnAttenteMax()) {
  ModeLien = ModeLienExecution;
  // What the requests held back tell is on disk before it leaves.
  if (TcpServeur()) TcpServeur()->AvantEnvoiRetenus = [] { SynchroniserEcritures(); };
}

TVxServeurDonnees::~TVxServeurDonnees() {
  // Another instance may have become the current one meanwhile; its pointer must survive this
  // destruction.
  if (ServeurDonnees == this) ServeurDonnees = nullptr;
}

// --- Requests --------------------------------------------------------------------------------------

bool TVxServeurDonnees::MettreEnAttente(TypeEnAttente Attente) {
  // With a limit of 2, a third entry is refused and nothing is stored. The sender is not told from
  // here: each caller has to send the refusal that fits its message.
  if (FFile.size() >= RequetesEnAttenteMax) return false;
  FFile.push_back(std::move(Attente));
  return true;
}

void TVxServeurDonnees::ExecuterRequete(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                                        std::span<const uint8_t> Parametre) {
  // The flag is up when the running request waits and the loop delivers further messages. Running
  // one there would nest it inside the first and mix their request globals. The parameter is
  // copied into the entry because the span need not outlive this call.
  if (FRequeteEnCours) {
    // Arrived inside a wait of the running request: its turn comes after that one's end.
    if (!MettreEnAttente({TypeAttente::Requete, IdentConnexion, CodeRequete, Valeur,
                          std::vector<uint8_t>(Parametre.begin(), Parametre.end())})) {
      // A single byte 0 in the status position, with no data. It goes straight to this connection,
      // since `EnvoyerReponseRequete` would address the client of the running request.
      const uint8_t Refus = 0;
      EnvoyerMessageAuClient(IdentConnexion, {&Refus, 1});
    }
    return;
  }
  Executer(IdentConnexion, CodeRequete, Valeur, Parametre);
  // Entries that piled up during the execution are taken here, before control returns to the loop.
  ViderFile();
}

void TVxServeurDonnees::Executer(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                                 std::span<const uint8_t> Parametre) {
  // Raised before anything else, so that a message delivered during the execution is queued rather
  // than run.
  FRequeteEnCours = true;
  // The requests of this turn of the loop leave together once their rows are durable.
  if (TcpServeur()) TcpServeur()->RetenirTour();
  try {
    // The qualified name matters: a plain call would come back to this class's `ExecuterRequete`,
    // find the flag raised and queue the request instead of running it.
    TVxServeur::ExecuterRequete(IdentConnexion, CodeRequete, Valeur, Parametre);
  } catch (...) {
    // Without this reset a request that throws would leave the flag up, and every later request
    // would be queued and never run.
    FRequeteEnCours = false;
    throw;
  }
  FRequeteEnCours = false;
}

void TVxServeurDonnees::ViderFile() {
  // Entries run while the loop turns may add others at the back. If B and C wait and D arrives
  // during B, the order is B, C, D. The flag test stops a nested call from starting an entry in
  // the middle of a request.
  while (!FRequeteEnCours && !FFile.empty()) {
    // Moved out and removed before it runs, so that the entry stays valid and is not taken twice
    // if the queue changes during its execution.
    TypeEnAttente Attente = std::move(FFile.front());
    FFile.pop_front();
    // The client may have left while its message waited; the entry is then dropped without an
    // answer, as nobody is there to read it.
    if (!ClientExiste(Attente.IdentConnexion)) continue;
    switch (Attente.Genre) {
      case TypeAttente::Requete:
        Executer(Attente.IdentConnexion, Attente.CodeRequete, Attente.Valeur, Attente.Donnees);
        break;
      // The payload size was checked before queueing, by `TraiterDemanderModeExclusif` or
      // `TraiterQuitterModeExclusif`, so the functions called here read it without a length.
      case TypeAttente::DemanderModeExclusif: AccorderModeExclusif(Attente.IdentConnexion, Attente.Donnees.data()); break;
      case TypeAttente::QuitterModeExclusif: LibererModeExclusif(Attente.IdentConnexion, Attente.Donnees.data()); break;
    }
  }
}

// --- Exclusive mode --------------------------------------------------------------------------------

bool TVxServeurDonnees::ConnexionDeConfiance(int32_t IdentConnexion) {
  // Besides answering, this leaves the client table on the connection, which the next line depends
  // on. An unknown connection is simply not trusted.
  if (!ClientExiste(IdentConnexion)) return false;
  const TypeClient& Client = *TcpServeur()->EnregistrementCourant();
  return Client.Identifiee() && Client.Authentifiee();
}

bool TVxServeurDonnees::TraiterDemanderModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // Checked before queueing or granting, because `AccorderModeExclusif` receives a bare pointer
  // and reads the action byte and the requester's text from it.
  if (Taille != TailleDemanderModeExclusif) return false;
  if (!FRequeteEnCours) return AccorderModeExclusif(IdentConnexion, Donnees);
  if (!MettreEnAttente({TypeAttente::DemanderModeExclusif, IdentConnexion, 0, 0,
                        std::vector<uint8_t>(Donnees, Donnees + Taille)}))
    TcpServeur()->RepondreDemModeExclusif(TcpServeur()->AdresseClient(IdentConnexion), false);
  // True also when the queue was full: the message has been dealt with, since the refusal has
  // already gone to the client.
  return true;
}

bool TVxServeurDonnees::TraiterQuitterModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  if (Taille != TailleQuitterModeExclusif) return false;
  // Waits its turn like a request, so the mode is not released under a running request, and a
  // release keeps its place behind messages sent before it.
  if (!FRequeteEnCours) return LibererModeExclusif(IdentConnexion, Donnees);
  if (!MettreEnAttente({TypeAttente::QuitterModeExclusif, IdentConnexion, 0, 0,
                        std::vector<uint8_t>(Donnees, Donnees + Taille)}))
    TcpServeur()->RepondreLibModeExclusif(TcpServeur()->AdresseClient(IdentConnexion), false);
  return true;
}

bool TVxServeurDonnees::AccorderModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees) {
  TCommunicationTcpServeur& Tcp = *TcpServeur();
  FBaseRecue = false;
  // All three must hold: nobody has the mode, no lock is left from an earlier release, and the
  // connection is both identified and authenticated. Thus after a new base was sent, no one can
  // take the mode until the locks are gone.
  bool Accorde = !Tcp.ModeExclusif() && !Tcp.VerrouModeExclusif() && ConnexionDeConfiance(IdentConnexion);
  if (Accorde) {
    // The payload is the action byte, then the requester's text as a short string. These are
    // stored before the mode changes, so that whatever the change sets off finds the new requester
    // and not the previous one.
    Tcp.ActionExclusive = Donnees[0];
    Tcp.IdentDemandeur = IdentConnexion;
    Tcp.DefinirInfosDemandeur(LireChaineCourte(Donnees + 1, TailleMaxInfosDemandeur));
    // A change that fails turns the grant into a refusal: the answer below carries the real
    // outcome.
    Accorde = Tcp.ChangerModeExclusif(true, GP_Client, IdentConnexion);
  }
  return Tcp.RepondreDemModeExclusif(Tcp.AdresseClient(IdentConnexion), Accorde);
}

bool TVxServeurDonnees::LibererModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees) {
  TCommunicationTcpServeur& Tcp = *TcpServeur();
  // Taken at the start because both the refusal and the final answer need it.
  const TypeAdresseConnexion Adresse = Tcp.AdresseClient(IdentConnexion);
  // Only the holder releases: a release locks the other clients out until they reload the base.
  if (!ClientExiste(IdentConnexion) || !Tcp.EnregistrementCourant()->ModeExclusifClient)
    return Tcp.RepondreLibModeExclusif(Adresse, false);
  // A non-zero first byte counts as a new base, just as a base stream accepted by `LireStream`
  // does. A zero byte does not cancel one already recorded.
  if (Donnees[0] != 0) FBaseRecue = true;
  Tcp.ChangerModeExclusif(false, GP_Client, IdentConnexion);
  if (FBaseRecue) {
    // The others hold an older base: locked until they take the new one; the sender is not.
    Tcp.ChangerVerrouModeExclusif(true, GP_Client, 0);
    // The order matters: the lock is first put on everyone, then lifted for the sender. Reversed,
    // the general lock would catch the sender again.
    Tcp.ChangerVerrouModeExclusif(false, GP_Client, IdentConnexion);
  } else {
    Tcp.ChangerVerrouModeExclusif(true, GP_Client, IdentConnexion);
  }
  return Tcp.RepondreLibModeExclusif(Adresse, true);
}

bool TVxServeurDonnees::LireStream(std::vector<uint8_t>& Stream, std::string_view CodeUtilisateur, uint8_t Genre) {
  if (Genre == StreamBase) {
    // A whole base replaces the served one: only the connection holding the exclusive mode may.
    const int32_t Ident = ConnexionStreamRecu();
    // `ClientExiste` comes before `EnregistrementCourant` in the test because it positions the
    // table on the stream's connection. Without it the holder flag of some other client could be
    // read.
    TCommunicationTcpServeur* Tcp = TcpServeur();
    if (!Tcp || !Tcp->ModeExclusif() || !ClientExiste(Ident) || !Tcp->EnregistrementCourant()->ModeExclusifClient) {
      TracerTables("Base re\xE7ue de la connexion " + std::to_string(Ident) + " ignor\xE9" "e : pas en mode exclusif.");
      // The stream counts as handled although its content is dropped: the inherited reading is not
      // reached and the served base stays as it is.
      return true;
    }
    // Remembered for `LibererModeExclusif`, which then locks the other clients until they have the
    // new base.
    FBaseRecue = true;
  }
  return TVxServeur::LireStream(Stream, CodeUtilisateur, Genre);
}

bool TVxServeurDonnees::TraiterStreamBienRecu(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  const bool Traite = TVxServeur::TraiterStreamBienRecu(IdentConnexion, Donnees, Taille);
  // The other half of the locking in `LibererModeExclusif`: a client that confirms its stream is
  // unlocked, and only that one. A confirmation the inherited code rejects leaves the lock in
  // place.
  if (Traite) TcpServeur()->ChangerVerrouModeExclusif(false, GP_Client, IdentConnexion);
  return Traite;
}

// --- Users-base broadcasts -------------------------------------------------------------------------

void TVxServeurDonnees::NotifierChangementProfilsServeurs(TypeGenreModif Genre, int32_t Numero) {
  // The last argument sends this to every connection, logged in or not: server profiles may be
  // read before the login. Groups and assignments below pass false and reach logged-in clients
  // only.
  DiffuserLigneFixe(*this, TableProfilsServeurs, &TrouverProfilServeurParNumero, GenreTableProfilsServeurs, Genre,
                    Numero, true);
  TVxServeur::NotifierChangementProfilsServeurs(Genre, Numero);
}

void TVxServeurDonnees::NotifierChangementGroupesUtilisateurs(TypeGenreModif Genre, int32_t Numero) {
  DiffuserLigneFixe(*this, TableGroupesUtilisateurs, &TrouverGroupeUtilisateurs, GenreTableGroupesUtilisateurs, Genre,
                    Numero, false);
  TVxServeur::NotifierChangementGroupesUtilisateurs(Genre, Numero);
}

void TVxServeurDonnees::NotifierChangementAffectationsUtilisateurs(TypeGenreModif Genre, int32_t Numero) {
  DiffuserLigneFixe(*this, TableAffectationsUtilisateurs, &TrouverAffectationParNumero, GenreTableAffectations, Genre,
                    Numero, false);
  TVxServeur::NotifierChangementAffectationsUtilisateurs(Genre, Numero);
}

void TVxServeurDonnees::NotifierChangementUtilisateurs(TypeGenreModif Genre, int32_t Numero) {
  if (TcpActif()) {
    // Handled apart because a deletion carries no row, hence no password to mask: one broadcast
    // suits all the clients.
    if (Genre == GM_Suppression) {
      DiffuserOrdreModifUtil(Genre, GenreTableUtilisateurs, Numero, {}, false);
    } else if (TableUtilisateurs) {
      // The row in two forms, with and without passwords, prepared once before the walk through
      // the clients; `Code` is the code of the user concerned.
      std::vector<uint8_t> Complet, Masque;
      std::string Code;
      // Each client gets the passwords the users list would give it.
      if (FormesDiffusionUtilisateur(Numero, Complet, Masque, Code))
        TcpServeur()->ParcourirClients([&](TypeClient& Client) {
          // Secondary connections are skipped, so a client with several connections gets the
          // change once.
          if (Client.Principale() && Client.Identifiee()) {
            // For a change to user ABC, a client logged in as ABC gets the complete row, and so
            // does one whose user is an administrator; an ordinary client logged in as XYZ gets
            // the masked one.
            const bool Cacher = Client.CodeUtilisateur != Code && MotsDePasseMasques(Client);
            EnvoyerOrdreModifUtil(Client.IdentConnexion, Genre, GenreTableUtilisateurs, Numero, Cacher ? Masque : Complet);
          }
          // False keeps the walk going to the next client.
          return false;
        });
    }
  }
  TVxServeur::NotifierChangementUtilisateurs(Genre, Numero);
}

// --- Connections -----------------------------------------------------------------------------------

void TVxServeurDonnees::NotifierConnexionServeur(int32_t IdentConnexion, int32_t IdentServeur) {
  if (ClientExiste(IdentConnexion)) TcpServeur()->EnregistrementCourant()->IdentProfilServeur = IdentProfilServeur();
  if (Partenaire) {
    // The cast gives null when the partner's TCP end is missing or is not a client; the test below
    // treats this like an inactive link.
    auto* Controleur = dynamic_cast<TCommunicationTcpClient*>(Partenaire->Tcp());
    if (!Partenaire->TcpActif() || !Controleur) {
      // Without the controller nobody could log in: the client is told at once.
      DeconnecterClient(IdentConnexion, MDA_ArretFonctionServeur);
      // The inherited event is skipped, since the connection has just been told to close.
      return;
    }
    // Asks the controller for a number for this connection. Until it has one, `Relayer` finds 0
    // and refuses its users-base changes.
    Controleur->DemanderIdentConnexion(IdentConnexion);
  }
  TVxServeur::NotifierConnexionServeur(IdentConnexion, IdentServeur);
}

void TVxServeurDonnees::NotifierCommunicationPrete(int32_t IdentConnexion) {
  // With no controller to number the connection, its own number is given to it instead.
  if (!Partenaire) TcpServeur()->EnvoyerIdentConnexion(IdentConnexion, 0, IdentConnexion);
  TVxServeur::NotifierCommunicationPrete(IdentConnexion);
}

void TVxServeurDonnees::NotifierReceptionHostClient(int32_t IdentConnexion, std::span<const uint8_t> Hote) {
  if (Partenaire) {
    const TypeClient* Courant = TcpServeur()->EnregistrementCourant();
    // The number is kept rather than the pointer, as relaying may move the table. 0 stands for no
    // current client, in which case nothing is restored.
    const int32_t IdentCourant = Courant ? Courant->IdentConnexion : 0;
    // Only a record of the exact size goes to the controller; the inherited handling below
    // receives the bytes whatever their size.
    if (Hote.size() == TailleEnvoiHostClient)
      RelayerAuControleur(IdentConnexion, CM_ENVOYER_HOST, Hote.data(), Hote.size());
    if (IdentCourant != 0) TcpServeur()->TrouverClient(IdentCourant);
  }
  TVxServeur::NotifierReceptionHostClient(IdentConnexion, Hote);
}

// --- Relays of users-base changes ------------------------------------------------------------------

TVxClient* TVxServeurDonnees::Lien() const { return dynamic_cast<TVxClient*>(Partenaire); }

// The common path of the twelve users-base changes. `Envoi` decodes the payload and sends it, and
// returning False for a malformed one is enough to have the client refused here. When it succeeds
// no answer is sent, because the outcome is the controller's to give.
bool TVxServeurDonnees::Relayer(int32_t IdentConnexion,
                                const std::function<bool(TVxClient& Lien, int32_t Relais)>& Envoi) {
  // An unknown connection, or one not logged in, gets False and no answer at all, unlike the
  // failures further down.
  if (!ClientExiste(IdentConnexion)) return false;
  const TypeClient& Client = *TcpServeur()->EnregistrementCourant();
  if (!Client.Identifiee()) return false;
  // Number 0 on the link is the link's own session: a client never speaks as it.
  const int32_t Relais = Client.IdentConnexionServeur;
  TVxClient* Controleur = Lien();
  // The order of the tests ensures that `Envoi` is called only with a valid link and a number
  // other than 0.
  const bool Envoye = Controleur && Relais != 0 && Envoi(*Controleur, Relais);
  // The client waits for an answer: one that cannot come is given now.
  if (!Envoye) TcpServeur()->RepondreOrdreUtil(TcpServeur()->AdresseClient(IdentConnexion), false, 0);
  return Envoye;
}

bool TVxServeurDonnees::DecoderUtilisateurRecu(std::span<const uint8_t> Octets,
                                               TSerializationTypeUtilisateurCrypte& Enregistrement,
                                               TypeUtilisateur& Ligne) {
  if (!LireEnregistrement<TBinaryFormatter>(Octets, Enregistrement)) return false;
  // Emptied before decoding, so that nothing the caller had in the row can be mixed with what was
  // received. If the reading fails, `Ligne` keeps its former content.
  Ligne = TypeUtilisateur{};
  DecoderUtilisateur(Enregistrement, Ligne);
  return true;
}

bool TVxServeurDonnees::DecoderGroupeRecu(std::span<const uint8_t> Octets, TypeGroupeUtilisateurs& Ligne) {
  TSerializationTypeGroupeUtilisateursCrypte Enregistrement;
  // As for a user, a record that cannot be read stops here, before the row is touched.
  if (!LireEnregistrement<TFormatterGroupeUtilisateursCrypte>(Octets, Enregistrement)) return false;
  Ligne = TypeGroupeUtilisateurs{};
  DecoderGroupeUtilisateurs(Enregistrement, Ligne);
  return true;
}

bool TVxServeurDonnees::TraiterCreerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    int32_t Ident = 0;
    // A short string of at most 3 characters takes 4 bytes: a length byte 3, then A, B, C gives
    // ABC. The size is tested inside the lambda so that a wrong one is answered with a refusal.
    // `Ident` is required by the call and not used afterwards.
    return Taille == 4 && L.CreerUtilisateur(Relais, LireChaineCourte(Donnees, 3), false, Ident);
  });
}

bool TVxServeurDonnees::TraiterModifierUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    TSerializationTypeUtilisateurCrypte Enregistrement;
    TypeUtilisateur Ligne{};
    // The row is decoded and then passed on as a row, not as the bytes received; an unreadable
    // record sends nothing to the controller.
    return DecoderUtilisateurRecu({Donnees, Taille}, Enregistrement, Ligne) && L.ModifierUtilisateur(Relais, Ligne, false);
  });
}

bool TVxServeurDonnees::TraiterSupprimerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    int32_t Numero = 0;
    return LireNumero(Donnees, Taille, Numero) && L.SupprimerUtilisateur(Relais, Numero, false);
  });
}

bool TVxServeurDonnees::TraiterCreerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    int32_t Ident = 0;
    // The same layout with a longer name: one length byte and up to 32 characters make 33.
    return Taille == 33 && L.CreerProfilUtil(Relais, LireChaineCourte(Donnees, 32), false, Ident);
  });
}

bool TVxServeurDonnees::TraiterModifierProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    TypeGroupeUtilisateurs Ligne{};
    return DecoderGroupeRecu({Donnees, Taille}, Ligne) && L.ModifierProfilUtil(Relais, Ligne, false);
  });
}

bool TVxServeurDonnees::TraiterSupprimerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    int32_t Numero = 0;
    return LireNumero(Donnees, Taille, Numero) && L.SupprimerProfilUtil(Relais, Numero, false);
  });
}

bool TVxServeurDonnees::TraiterCreerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    TypeProfilServeur Profil{};
    int32_t Ident = 0;
    // The payload is the row's raw image, so its size must equal the table's row size exactly
    // before it is copied and sent.
    return LireLigneFixe(Donnees, Taille, Profil) && L.CreerProfilSrv(Relais, Profil, false, Ident);
  });
}

bool TVxServeurDonnees::TraiterModifierProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    TypeProfilServeur Profil{};
    return LireLigneFixe(Donnees, Taille, Profil) && L.ModifierProfilSrv(Relais, Profil, false);
  });
}

bool TVxServeurDonnees::TraiterSupprimerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    int32_t Numero = 0;
    return LireNumero(Donnees, Taille, Numero) && L.SupprimerProfilSrv(Relais, Numero, false);
  });
}

bool TVxServeurDonnees::TraiterCreerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    TypeAffectationUtilisateur Affectation{};
    int32_t Ident = 0;
    // `Ident` only fills the call's output parameter: the client learns the outcome from the
    // answer to its order, not from here.
    return LireLigneFixe(Donnees, Taille, Affectation) && L.CreerAffectationUtil(Relais, Affectation, false, Ident);
  });
}

bool TVxServeurDonnees::TraiterModifierAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    TypeAffectationUtilisateur Affectation{};
    return LireLigneFixe(Donnees, Taille, Affectation) && L.ModifierAffectationUtil(Relais, Affectation, false);
  });
}

bool TVxServeurDonnees::TraiterSupprimerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  return Relayer(IdentConnexion, [&](TVxClient& L, int32_t Relais) {
    int32_t Numero = 0;
    // `Numero` is read before the call that uses it, and a message of any size but 4 ends in the
    // refusal sent by `Relayer`.
    return LireNumero(Donnees, Taille, Numero) && L.SupprimerAffectationUtil(Relais, Numero, false);
  });
}

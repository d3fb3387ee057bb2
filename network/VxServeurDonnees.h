// The data server: the server component (link mode 0) that serves the open base to the client
// applications. It runs each client's request as that client's user, answers the requester, and
// sends every row change, relayed parameter and users-base change to the clients.
//
// The road of a request: the TCP layer checks the connection (in the client table, both cipher
// settings keyed, `SurTraitementRequeteAutorise`) and answers a refused one with the status byte 0
// alone; an accepted one runs through `TVxServeur::ExecuterRequete` (the user's code, then
// CM_DEBUT_REQUETE, the request event, CM_FIN_REQUETE) into the request event, which the program
// fills: it sets `ClientRequeteCourante`, `RequeteRepondue` and `CodeRequeteCourante`, calls the
// model's dispatcher, answers a bare status when nothing answered, and clears the code. Every client
// logged in thus sees, in order: CM_DEBUT_REQUETE, the row changes and relayed parameters, the answer
// (requester only), CM_FIN_REQUETE.
//
// Requests never nest. A request that arrives while one runs (inside a nested wait of the running
// one) is queued and runs after the running one's CM_FIN_REQUETE, each with its own user code; the
// exclusive-mode requests queue the same way. The queue holds at most `RequetesEnAttenteMax` (the
// setting "Requetes En Attente Max", 64 by default); beyond, a request is answered the status 0 at
// once, an exclusive-mode request a refusal. A queued request of a connection that left is dropped.
//
// The model reaches the server only through the seam of model/tables/Voisinage.h, which this unit
// registers when it starts: the model applies the depth rule of the command stack and empties it
// after a forced answer; the answer rule's other steps are here (`EnvoyerReponseRequete`).
//
// Exclusive mode is granted only to a logged-in connection whose both cipher settings are keyed, and
// released only by the connection that holds it. A client's users-base change is relayed to the
// controller only for a logged-in connection with a number on the controller link; while the link
// is down, or when the relay cannot go, the client is answered CM_REPONDRE_ORDRE_UTIL (0, 0) at once.
// A user's change reaches each logged-in client with the passwords that client may see.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "network/VxServeur.h"
#include "users/SerialisationUtilisateurs.h"

class TVxClient;

// The queue's bound, read from the settings store (machine level, then user level); a missing or
// non-positive setting keeps the default.
inline constexpr char NomReglageRequetesEnAttenteMax[] = "Requetes En Attente Max";
inline constexpr size_t RequetesEnAttenteMaxParDefaut = 64;
size_t LireRequetesEnAttenteMax();

// CM_DEMANDER_MODE_EXCLUSIF: the action byte, then the requester's description (ShortString[200]).
inline constexpr size_t TailleDemanderModeExclusif = 202;
// CM_QUITTER_MODE_EXCLUSIF: byte 0 not 0 when the requester sent its base.
inline constexpr size_t TailleQuitterModeExclusif = 2;

class TVxServeurDonnees : public TVxServeur {
  KY_CLASSE(TVxServeurDonnees, TVxServeur)
 public:
  // Link mode 0, the queue's bound from the settings.
  explicit TVxServeurDonnees(plateforme::IBoucle& Boucle);
  // The global `ServeurDonnees` is cleared when it is this one.
  ~TVxServeurDonnees() override;

  size_t RequetesEnAttenteMax;
  size_t RequetesEnAttente() const { return FFile.size(); }
  // Set when a base arrived from a client (a stream of the base, or a release saying so); cleared
  // by a request for the exclusive mode.
  bool BaseRecue() const { return FBaseRecue; }

  // --- Overridden
  // Queued while a request runs; else run, then the queue.
  void ExecuterRequete(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur,
                       std::span<const uint8_t> Parametre) override;
  bool TraiterDemanderModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterQuitterModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  // A base read from a client sets the base-received flag, then the inherited reading; a base from
  // a connection that does not hold the exclusive mode is dropped (traced): it would replace the
  // base every other client is working on.
  bool LireStream(std::vector<uint8_t>& Stream, std::string_view CodeUtilisateur, uint8_t Genre) override;
  // After the inherited handling, the acknowledging connection is no longer locked.
  bool TraiterStreamBienRecu(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  // The users-base changes go to the clients (profiles to every connection, the others to the
  // logged-in ones; the row after the header, nothing for a deletion), then the inherited events.
  void NotifierChangementProfilsServeurs(TypeGenreModif Genre, int32_t Numero) override;
  void NotifierChangementUtilisateurs(TypeGenreModif Genre, int32_t Numero) override;
  void NotifierChangementGroupesUtilisateurs(TypeGenreModif Genre, int32_t Numero) override;
  void NotifierChangementAffectationsUtilisateurs(TypeGenreModif Genre, int32_t Numero) override;
  // The client works on the served profile; with a partner, the controller is asked a number for it
  // (CM_DEMANDER_IDENT_CONNEXION), or, the link being down, the client is dropped with
  // MDA_ArretFonctionServeur and not announced.
  void NotifierConnexionServeur(int32_t IdentConnexion, int32_t IdentServeur) override;
  // Without a partner the client is told its number (CM_ENVOYER_IDENT_CONNEXION 0, number).
  void NotifierCommunicationPrete(int32_t IdentConnexion) override;
  // With a partner, the client's host record goes on to the controller for its number there.
  void NotifierReceptionHostClient(int32_t IdentConnexion, std::span<const uint8_t> Hote) override;

  // The relays of clients' users-base changes to the controller (see above).
  bool TraiterCreerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterModifierUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterSupprimerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterCreerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterModifierProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterSupprimerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterCreerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterModifierProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterSupprimerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterCreerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterModifierAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterSupprimerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;

  // A coded user record of a client into a row whose password holder is the record's own (valid
  // while Enregistrement lives); False when the bytes hold no record.
  static bool DecoderUtilisateurRecu(std::span<const uint8_t> Octets, TSerializationTypeUtilisateurCrypte& Enregistrement,
                                     TypeUtilisateur& Ligne);
  // A coded group record of a client into a 72-byte row; False when the bytes hold no record.
  static bool DecoderGroupeRecu(std::span<const uint8_t> Octets, TypeGroupeUtilisateurs& Ligne);

 private:
  enum class TypeAttente : uint8_t { Requete, DemanderModeExclusif, QuitterModeExclusif };
  struct TypeEnAttente {
    TypeAttente Genre;
    int32_t IdentConnexion;
    uint32_t CodeRequete;
    int32_t Valeur;
    std::vector<uint8_t> Donnees;
  };
  // Queues what arrived while a request runs; False, nothing queued, when the queue is full.
  bool MettreEnAttente(TypeEnAttente Attente);
  // Runs one request, marked as running.
  void Executer(int32_t IdentConnexion, uint32_t CodeRequete, int32_t Valeur, std::span<const uint8_t> Parametre);
  // Runs what waits, in order, while no request runs; a connection that left loses its turn.
  void ViderFile();
  bool AccorderModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees);
  bool LibererModeExclusif(int32_t IdentConnexion, const uint8_t* Donnees);
  // The controller link when it is the partner, null otherwise.
  TVxClient* Lien() const;
  // Relays a change for a logged-in connection: the routine is given its number on the link; with
  // the link down or the relay failing the client is answered (0, 0). Not logged in: nothing.
  bool Relayer(int32_t IdentConnexion, const std::function<bool(TVxClient& Lien, int32_t Relais)>& Envoi);
  // A connection logged in, both cipher settings keyed.
  bool ConnexionDeConfiance(int32_t IdentConnexion);

  bool FRequeteEnCours = false;
  bool FBaseRecue = false;
  std::deque<TypeEnAttente> FFile;
};

// --- The current request, as the program's request handler keeps it --------------------------------
// The data server the model answers through; null before the program made it.
extern TVxServeurDonnees* ServeurDonnees;
// The connection whose request runs.
extern int32_t ClientRequeteCourante;
// The code of the request that runs; 0 while none runs.
extern uint32_t CodeRequeteCourante;
// The request that runs has been answered.
extern bool RequeteRepondue;
// Called before the current request is answered (null: none).
using TypeCrochetReponseRequete = void (*)();
extern TypeCrochetReponseRequete CrochetReponseRequete;

// The answer rule: nothing (False) without an active data server, or, unless Forcer, for another
// code than the current request's; else the status byte and the data to the requesting connection
// (CM_REPONDRE_REQUETE), and the request is marked answered. Neither the answered mark nor the
// depth is read here: a handler that answers twice sends two answers; that only the outermost
// command answers, and that a forced answer empties the command stack, is the model's part
// (`RepondreRequete`, model/tables/Voisinage.h), through which every answer comes.
bool EnvoyerReponseRequete(uint32_t Requete, uint8_t Statut, std::span<const uint8_t> Donnees, bool Forcer);

// Unit start: the globals reset, this unit registered as the model's data server. Stop: taken back.
void InitialiserUniteServeurDonnees();
void FinaliserUniteServeurDonnees();

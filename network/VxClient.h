// The client end of the sessions: the server's link to the controller. It finds the controller (a
// UDP search, or a fixed address), logs the server in, receives the users base and its changes, and
// carries for its partner (the data server) the controller's answers that concern the partner's own
// clients: identification, authentication, login, connection numbers on the link, users-base order
// answers, disconnections.
//
// Own login: identification (challenge deciphered under the answer key text), authentication (the
// session key installed in both cipher settings as 32 hexadecimal characters), login, then the users
// base is asked before `SurReponseLogin` fires. The link's passwords are kept in coded holders and
// never traced; they enter the key texts upper-cased.
//
// For the partner's clients: an answer is forwarded only to the local client whose number on the
// link it names; the session key of an authentication is installed for that client and never
// forwarded (its bytes are made random first); the connection number the controller allots is
// taken only when no other client holds it and it is not the link's own.
//
// No wait hangs: the lists and the users-base orders end on their answer, the link going down, a
// stop of the loop, or their delay (lists: `DelaiListesMs`); a list that did not end with its end
// message deletes nothing. A relay asked while the link is down sends nothing and answers False.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "network/CommunicationTcpClient.h"
#include "network/CommunicationTcpServeur.h"
#include "network/CommunicationUdpClient.h"
#include "network/EnvoiHost.h"
#include "network/VxClientServeur.h"
#include "runtime/Protocole.h"
#include "runtime/Version.h"

class TVxServeur;

// The wait of the profiles list and of the users-base list.
inline constexpr uint32_t DelaiListesMs = 60000;
// The table kinds of a users-base change order.
inline constexpr int32_t GenreTableProfilsServeurs = 1;
inline constexpr int32_t GenreTableUtilisateurs = 2;
inline constexpr int32_t GenreTableGroupesUtilisateurs = 3;
inline constexpr int32_t GenreTableAffectations = 4;
// A change order: operation byte, Int32 table kind, Int32 row number, then the row.
inline constexpr size_t TailleEnteteOrdreModifUtil = 9;

class TVxClient : public TVxClientServeur {
  KY_CLASSE(TVxClient, TVxClientServeur)
 public:
  using TVerifierVersion = std::function<bool(const TypeVersion& Version)>;
  using TypeSurNotificationClient = std::function<void(TVxClient& Emetteur)>;
  // The link's own login ended or was refused: the connection, the extended identifier, the state
  // and the reason (TypeStatutConnection, TypeResultatReponseLogin).
  using TTraitementReponseLogin =
      std::function<void(TVxClient& Emetteur, int32_t Connexion, int32_t IdentEtendu, uint8_t Etat, uint8_t Raison)>;
  using TRemplirHostClient = std::function<void(TVxClient& Emetteur, TypeEnvoiHostClient& Hote)>;
  // A server's host record (361 bytes) reached over UDP without automatic connection: True takes it.
  using TSurReceptionHostServeur = std::function<bool(TVxClient& Emetteur, std::span<const uint8_t> Hote)>;
  using TOnReceptionOrdreModif = std::function<void(TVxClient& Emetteur, std::span<const uint8_t> Donnees)>;
  using TypeSurNoticeRequete = std::function<void(TVxClient& Emetteur, int32_t IdentEmetteur)>;
  using TOnTraitementLongChange =
      std::function<void(TVxClient& Emetteur, int32_t Connexion, std::span<const uint8_t> Etat)>;
  // Around a users-base change order: the table kind and the operation.
  using TypeCrochetOrdreModifUtil = std::function<void(int32_t GenreTable, uint8_t Operation)>;

  // GP_Client, a UDP client and a TCP client on the loop, automatic TCP connection, the ports reset.
  explicit TVxClient(plateforme::IBoucle& Boucle);
  ~TVxClient() override;

  TCommunicationTcpClient* TcpClient() const { return FTcpClient; }
  TCommunicationUdpClient* UdpClient() const { return FUdpClient; }

  // --- Fields and properties
  uint8_t EtatDemande = DemandeInvite;  // a TypeStatutConnection
  int32_t IdentEtendu = 0;
  bool ConnexionTcpAutomatique = true;
  const std::string& Code() const { return FCode; }
  const std::string& Login() const { return FLogin; }
  std::string PortUdpServeur() const;
  void SetPortUdpServeur(std::string_view Port) { SetPortUdpDistant(Port); }
  std::string PortTcpServeur() const;
  void SetPortTcpServeur(std::string_view Port) { SetPortTcpDistant(Port); }
  std::string AdresseIpServeur() const;
  void SetAdresseIpServeur(std::string_view Adresse);
  // The program's own version, compared with the server's when OnVerifierVersionServeur is not
  // assigned; unassigned: zeros.
  std::function<TypeVersion()> VersionProgramme;

  // --- Events
  TVerifierVersion OnVerifierVersionServeur;
  TypeSurNotificationClient SurChangementServeursPresents;
  TTraitementReponseLogin SurReponseLogin;
  TRemplirHostClient RemplirHost;
  TSurReceptionHostServeur SurReceptionHostServeur;
  TOnReceptionOrdreModif TraiterOrdreModif;
  TOnReceptionOrdreModif TraiterOrdreModifUtilisateur;
  TypeSurNoticeRequete TraiterDebutRequete;
  TypeSurNoticeRequete TraiterFinRequete;
  TOnTraitementLongChange SurModificationTraitementLong;
  TypeSurNotificationClient OnChangementUtilisateur;
  TypeSurNotificationClient OnChangementGroupeUtilisateurs;
  // Installed by the console; null here.
  TypeCrochetOrdreModifUtil CrochetAvantOrdreModifUtil;
  TypeCrochetOrdreModifUtil CrochetApresOrdreModifUtil;

  // What the controller told of the link's last refused password (its authentication refused),
  // emptied by each identification: the seconds before it checks this user's password again (0:
  // at once, or nothing told), and whether this one was refused unchecked for coming too early.
  struct TypeRefusMotDePasse {
    int32_t Attente = 0;
    bool NonVerifie = false;
  };
  const TypeRefusMotDePasse& RefusMotDePasse() const { return FRefusMotDePasse; }

  // --- Operations
  // The number the controller gave the link (0 until then).
  int32_t ConnexionPropre() const;
  // Sends the identification for the connection after storing the identifiers.
  bool Identifier(int32_t Connexion, std::string_view Code, std::string_view MotDePasse2, std::string_view Login,
                  std::string_view MotDePasse);
  // Asks the profiles and waits for their end; only a list that ended deletes the profiles it did
  // not bring.
  bool DemanderProfilsServeurs();
  // Unmarks the users base, asks it and waits for its end; only a list that ended deletes the rows
  // it did not bring.
  bool DemanderBaseUtilisateurs();
  // OnVerifierVersionServeur, else the program's version against the server's on three numbers.
  bool VerifierVersionServeur(const TypeVersion& Version);
  // Applies a users-base change order; False (nothing changed) for an order that does not hold its
  // header and the whole row of its table, names an unknown row, or that the table refuses.
  bool AppliquerOrdreModifUtil(std::span<const uint8_t> Donnees);

  // --- Relay of users-base changes, for the connection of that number on the link (0: the link
  // itself). Attendre: waits for the controller's answer (True only on success; a creation's new
  // number in Ident). False at once, nothing sent, while the link is down.
  bool CreerUtilisateur(int32_t Connexion, std::string_view Code, bool Attendre, int32_t& Ident);
  bool ModifierUtilisateur(int32_t Connexion, const TypeUtilisateur& Utilisateur, bool Attendre);
  bool SupprimerUtilisateur(int32_t Connexion, int32_t Numero, bool Attendre);
  bool CreerProfilUtil(int32_t Connexion, std::string_view Nom, bool Attendre, int32_t& Ident);
  bool ModifierProfilUtil(int32_t Connexion, const TypeGroupeUtilisateurs& Groupe, bool Attendre);
  bool SupprimerProfilUtil(int32_t Connexion, int32_t Numero, bool Attendre);
  bool CreerProfilSrv(int32_t Connexion, const TypeProfilServeur& Profil, bool Attendre, int32_t& Ident);
  bool ModifierProfilSrv(int32_t Connexion, const TypeProfilServeur& Profil, bool Attendre);
  bool SupprimerProfilSrv(int32_t Connexion, int32_t Numero, bool Attendre);
  bool CreerAffectationUtil(int32_t Connexion, const TypeAffectationUtilisateur& Affectation, bool Attendre,
                            int32_t& Ident);
  bool ModifierAffectationUtil(int32_t Connexion, const TypeAffectationUtilisateur& Affectation, bool Attendre);
  bool SupprimerAffectationUtil(int32_t Connexion, int32_t Numero, bool Attendre);

  // --- Overridden
  // The partner's client whose number on the link this is; 0 when none or for 0.
  int32_t ConnexionRelais(int32_t IdentConnexion) override;
  // The users base, or any stream while the link holds the exclusive mode.
  bool DemandeStreamAutorisee(const TypeAdresseConnexion& Adresse, uint8_t Genre) override;
  // UDP "0" / "49200", TCP "0" / "49300", connecting to the server.
  void ReinitialiserPorts() override;
  void ConfigurerUdp() override;
  void ConfigurerTcp() override;
  void NotifierDeconnexionApplicatif(int32_t IdentConnexion, TypeModeDeconnexionApplicatif Mode,
                                     TypeDateHeure Date) override;

  // --- Virtual operations added, in their order
  // A server's host record (361 bytes); ParUdp: it came from the UDP search.
  virtual bool TraiterReceptionHostServeur(std::span<const uint8_t> Hote, const TypeOctetsAdresseSocket& Source,
                                           bool ParUdp);
  virtual void RemplirHostClient(TypeEnvoiHostClient& Hote);
  virtual bool TraiterRepondreIdentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterRepondreAuthentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterRepondreLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual bool TraiterRepondreDemModeExclusif(int32_t, const uint8_t*, size_t) { return true; }
  virtual bool TraiterRepondreLibModeExclusif(int32_t, const uint8_t*, size_t) { return true; }
  virtual bool TraiterModeExclusifModifie(int32_t, const uint8_t*, size_t) { return true; }
  virtual bool TraiterVerrouModeExclusifModifie(int32_t, const uint8_t*, size_t) { return true; }
  virtual void NotifierDebutRequete(int32_t IdentEmetteur);
  virtual void NotifierFinRequete(int32_t IdentEmetteur);
  // CM_ENVOYER_IDENT_CONNEXION for a partner's client: its number on the link.
  virtual void AffecterConnexionRelais(int32_t IdentLocal, int32_t Numero);
  virtual void RelayerReponseOrdreUtil(int32_t IdentConnexion, uint8_t Resultat, int32_t Valeur);
  virtual bool TraiterEnvoyerOrdreModif(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  virtual void CrochetReceptionLien() {}
  virtual void CrochetFinLien() {}
  // Only for the link's own number: stores the code (3), the passwords (the no-password marker when
  // empty) and the login (30).
  virtual void DefinirIdentifiants(int32_t Connexion, std::string_view Code, std::string_view MotDePasse2,
                                   std::string_view Login, std::string_view MotDePasse);
  // CM_ANNULER_LOGIN to that connection (0: the link); the exclusive mode cleared.
  virtual bool AnnulerLogin(int32_t Connexion);

 protected:
  bool TraiterReconnexion(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterFinEnvoiProfilsSrvRecu(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterFinEnvoiInfosUtilisateursRecu(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerOrdresModifs(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  bool TraiterEnvoyerOrdreModifUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille);
  void NotifierTraitementLong(std::span<const uint8_t> Etat);

 private:
  // The partner as the data server, null when it is not one.
  TVxServeur* Serveur() const;
  // The link's own number, or 0 (which stands for it).
  bool EstPropre(int32_t IdentConnexion) const;
  // The key text of the controller's answers, passwords upper-cased.
  std::string CleReponse() const;
  // Runs the routine from the next turn of the loop, unless the link is gone by then.
  void Differer(std::function<void(TVxClient&)> Routine);
  // Whether a relay may go: the link's TCP active.
  bool LienActif() const;

  TCommunicationUdpClient* FUdpClient = nullptr;  // owned by the base
  TCommunicationTcpClient* FTcpClient = nullptr;  // owned by the base
  std::string FCode;
  std::string FLogin;
  TMotDePasse FMotDePasse;
  TMotDePasse FMotDePasse2;
  TypeRefusMotDePasse FRefusMotDePasse;
  bool FFinProfils = false;
  std::set<int32_t> FProfilsRecus;
  std::shared_ptr<TVxClient*> FVivant;
};

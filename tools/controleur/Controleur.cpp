/*
 * Runs the users' controller: it identifies and authenticates the clients and servers that
 * connect, answers their logins and applies changes to the shared users base. FSessions, keyed by
 * connection, links the steps: identification stores a challenge, authentication uses it up and
 * records the outcome, and login reads that outcome. A change request is checked against the
 * requester's rights, applied to the tables, saved and answered through Conclure, and then
 * broadcast to the identified direct connections. The tables work through a current row that
 * lookups and walks move, so a lookup has to come right before the code that uses its row.
 */
#include "tools/controleur/Controleur.h"

#include <algorithm>
#include <vector>

#include "network/AdresseSocket.h"
#include "network/CodesMessages.h"
#include "network/CommunicationTcpClient.h"
#include "network/CryptageClientServeur.h"
#include "network/EnvoiHost.h"
#include "network/VxClient.h"
#include "platform/Cryptographie.h"
#include "runtime/Octets.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Xi.h"
#include "tools/controleur/FichierUtilisateurs.h"
#include "users/SerialisationUtilisateurs.h"

namespace {

// The bytes are zeroed first because clear() alone resets the size and leaves the old contents in
// the buffer.
void Effacer(std::vector<uint8_t>& Octets) {
  std::fill(Octets.begin(), Octets.end(), uint8_t{0});
  Octets.clear();
}

// The current user's password as the key texts take it: upper-cased, the no-password marker when
// none. Users here have no second password: the marker stands for it, as the clients send it.
std::string MotDePasseCle(const TypeUtilisateur& U) {
  // A null password and an empty one give the same result, the marker. Upper-casing comes after
  // that choice, so it applies to the marker too.
  const std::string Texte = U.MotDePasse ? U.MotDePasse->GetTexte() : std::string();
  return Majuscules1252(Texte.empty() ? std::string_view(MarqueurSansMotDePasse) : std::string_view(Texte));
}

// The code and name a peer built its key texts from: the user's own code and login, or, for a
// server's console, the console's application code and the user's login or code.
struct TypeNomCle {
  std::string Code, Nom;
};

// Key of what the controller sends back encrypted: the challenge at identification, then the
// session key at authentication. The password is part of it, so a peer that lacks the password
// cannot decrypt either body.
std::string CleReponse(const TypeUtilisateur& U, const TypeNomCle& N) {
  return TCommunicationTcpClient::CleTexteReponse(N.Code, MotDePasseCle(U), N.Nom, MarqueurSansMotDePasse);
}

// Key of the client's authentication request. It takes the same code, password and name as
// CleReponse, so both sides must have kept the pair matched at identification.
std::string CleAuthentification(const TypeUtilisateur& U, const TypeNomCle& N) {
  return TCommunicationTcpClient::CleTexteAuthentification(N.Code, MotDePasseCle(U), N.Nom,
                                                           MarqueurSansMotDePasse);
}

// The names the current user may identify under on that connection.
std::vector<TypeNomCle> NomsCle(const TypeUtilisateur& U, bool ConsoleServeur) {
  // The user's own pair comes first, and the search at identification takes the first pair that
  // decrypts. On a server's link up to two console pairs follow, one with the login and one with
  // the code. When login and code are the same text, the second would repeat the first and is
  // skipped, which leaves two pairs instead of three.
  std::vector<TypeNomCle> Noms{{U.Code.Texte(), U.Login.Texte()}};
  if (!ConsoleServeur) return Noms;
  for (const std::string& Nom : {U.Login.Texte(), U.Code.Texte()}) {
    TypeNomCle Console{std::string(CodeApplicationConsole), Nom};
    if (std::none_of(Noms.begin(), Noms.end(),
                     [&](const TypeNomCle& N) { return N.Code == Console.Code && N.Nom == Console.Nom; }))
      Noms.push_back(std::move(Console));
  }
  return Noms;
}

// Writes each key byte as two upper-case hexadecimal digits, high half first: 0x3F gives "3F" and
// 0x05 gives "05". Cle must point to at least TailleCleSession bytes.
TypeInfosConnexion InfosCleSession(const uint8_t* Cle) {
  static const char Chiffres[] = "0123456789ABCDEF";
  TypeInfosConnexion Infos;
  Infos.Mode = ModeConnexionChiffre;
  for (int i = 0; i < TailleCleSession; ++i) {
    Infos.Clef += Chiffres[Cle[i] >> 4];
    Infos.Clef += Chiffres[Cle[i] & 0x0F];
  }
  return Infos;
}

// Accepts exactly four bytes, little-endian, holding a positive number: 2A 00 00 00 gives 42,
// while FF FF FF FF gives -1 and is refused. A wrong size leaves Numero as it was, but a refused
// value has already been written to it, so callers must go by the result.
bool LireNumero(const uint8_t* Donnees, size_t Taille, int32_t& Numero) {
  if (Taille != 4) return false;
  Numero = LireLE<int32_t>(Donnees);
  return Numero > 0;
}

// The next free number of a table: one past the largest.
int32_t NumeroSuivant(void* Table, int32_t Index, int32_t (*Numero)()) {
  // Starting from 0 makes the first number 1 for a null or empty table. Gaps are not filled: with
  // rows 2, 5 and 9 the result is 10.
  int32_t Plus = 0;
  // The walk takes a plain function and a void pointer, so its lambda cannot capture anything;
  // this structure carries the running maximum and the number reader to it.
  struct TArgument {
    int32_t* Plus;
    int32_t (*Numero)();
  } Argument{&Plus, Numero};
  if (Table)
    XiParcourir(
        Table, Index,
        [](void* A) {
          auto* Arg = static_cast<TArgument*>(A);
          *Arg->Plus = std::max(*Arg->Plus, Arg->Numero());
          // False keeps the walk going, since the largest number is known only after the last row.
          return false;
        },
        &Argument, nullptr, nullptr, true);
  return Plus + 1;
}

// Adapters that give NumeroSuivant one signature for all the tables, as the number is a field of a
// user but a method of the other rows. They read the current row, so they are meaningful only
// while a walk or a lookup has set one.
int32_t NumeroUtilisateurCourant() { return TableUtilisateurs->Numero; }
int32_t NumeroGroupeCourant() { return TableGroupesUtilisateurs->Numero(); }
int32_t NumeroProfilCourant() { return TableProfilsServeurs->Numero(); }
int32_t NumeroAffectationCourante() { return TableAffectationsUtilisateurs->Numero(); }

// Copies a fixed-size row as raw bytes, the form in which changes are broadcast. The result can be
// passed straight to Diffuser as a span, because the temporary lives until that call ends.
template <class TLigne>
std::vector<uint8_t> Brut(const TLigne& Ligne) {
  return std::vector<uint8_t>(Ligne.Octets, Ligne.Octets + TLigne::Taille);
}

// The size must match the row exactly; otherwise nothing is copied and the row keeps the zeros its
// caller gave it.
template <class TLigne>
bool LireLigneFixe(const uint8_t* Donnees, size_t Taille, TLigne& Ligne) {
  if (Taille != TLigne::Taille) return false;
  std::copy(Donnees, Donnees + Taille, Ligne.Octets);
  return true;
}

}  // namespace

TControleur::TControleur(plateforme::IBoucle& Boucle) : TVxServeur(Boucle) {
  SetGenreApplication(GP_Controleur);
  SetNomApplication(NomApplicationControleur);
  PortUdpInitial = PortUdpControleurParDefaut;
  PortTcpInitial = PortTcpControleurParDefaut;
  ReinitialiserPorts();
}

TControleur::~TControleur() = default;

// Takes FIRST-LAST, split at the first hyphen, or a single address, which then serves as both ends
// of the range. Spaces are not trimmed, and the result is that of AjouterPlage. ServeurDeConfiance
// looks addresses up in this same AdresseServeur list.
bool TControleur::AjouterPlageServeurs(std::string_view Plage) {
  const size_t Tiret = Plage.find('-');
  const std::string_view De = Plage.substr(0, Tiret);
  const std::string_view A = Tiret == std::string_view::npos ? De : Plage.substr(Tiret + 1);
  return BlackListage().AjouterPlage(De, A, AdresseServeur);
}

// The peer is sent its connection identifier before the base class does its own work for the new
// link.
void TControleur::NotifierCommunicationPrete(int32_t IdentConnexion) {
  if (TcpServeur()) TcpServeur()->EnvoyerIdentConnexion(IdentConnexion, 0, IdentConnexion);
  TVxServeur::NotifierCommunicationPrete(IdentConnexion);
}

void TControleur::OublierSessionsFermees() {
  // The loop has no increment of its own: erase returns the element after the one removed, and a
  // session that is kept moves on through std::next.
  for (auto It = FSessions.begin(); It != FSessions.end();)
    It = ClientExiste(It->first) ? std::next(It) : FSessions.erase(It);
}

// --- Identification and authentication -------------------------------------------------------------

bool TControleur::TraiterDemanderIdentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // The request does not name its user in clear. Each user's possible identification keys are
  // tried in turn, and the user whose key decrypts the body into the expected number of positions
  // is the one meant.
  OublierSessionsFermees();
  if (!ClientExiste(IdentConnexion)) return false;
  // A new identification drops the connection's earlier session at once, so an authentication
  // already won does not survive it, even if this attempt finds nobody.
  FSessions.erase(IdentConnexion);
  TypeSession Session;
  std::vector<uint8_t> Reponse(TailleReponseIdentification, OctetInutilise);
  bool Trouve = false;
  std::string Code, Login;
  // A server's own link may carry its console's administrator, named under the console's code.
  const TypeClient& Demandeur = *TcpServeur()->EnregistrementCourant();
  // The console names are tried only on a direct link opened by a server process; other
  // connections can match a user's own code and login alone.
  const bool ConsoleServeur = Demandeur.Principale() && Demandeur.GenreProcess == GP_Serveur;
  ParcourirUtilisateurs([&] {
    const TypeUtilisateur& U = *TableUtilisateurs;
    std::vector<uint8_t> Positions;
    const std::vector<TypeNomCle> Noms = NomsCle(U, ConsoleServeur);
    const auto Nom = std::find_if(Noms.begin(), Noms.end(), [&](const TypeNomCle& N) {
      return DechiffrerCorpsAES(TCommunicationTcpClient::CleTexteIdentification(N.Code, N.Nom), Donnees,
                                Taille, Positions) &&
             Positions.size() == Session.Positions.size();
    });
    // No key of this user fits, so the walk goes on to the next one. If it runs out of users,
    // Trouve stays false and the refusal is sent.
    if (Nom == Noms.end()) return false;
    std::copy(Positions.begin(), Positions.end(), Session.Positions.begin());
    // The challenge is drawn afresh for each identification, and is sent only encrypted under a
    // key that includes the password.
    plateforme::OctetsAleatoires(Session.Defi.data(), Session.Defi.size());
    std::vector<uint8_t> Corps =
        ChiffrerCorpsAES(CleReponse(U, *Nom), Session.Defi.data(), Session.Defi.size());
    if (Corps.size() != static_cast<size_t>(TailleCorpsDefiIdentification)) return false;
    // Layout of the reply: the code as a short string at 0, the user's number in bytes 32 to 35,
    // the status in byte 36, and the encrypted challenge from 37.
    std::copy(Corps.begin(), Corps.end(), Reponse.begin() + 37);
    Session.Utilisateur = U.Numero;
    // The pair that matched is kept because authentication must build its keys from the same
    // texts, which for a console differ from the user's own code and login.
    Session.CodeCle = Nom->Code;
    Session.NomCle = Nom->Nom;
    // Copied out of the current row for use after the walk. The reply and the client record carry
    // the user's own code, even when the match was made under the console's.
    Code = U.Code.Texte();
    Login = U.Login.Texte();
    Trouve = true;
    return true;
  });
  // The connection is looked up again before its record is used: the code relies on ClientExiste
  // to make it the one that EnregistrementCourant returns.
  if (!ClientExiste(IdentConnexion)) return false;
  TypeClient& Client = *TcpServeur()->EnregistrementCourant();
  if (Trouve) {
    EcrireChaineCourte(Code, 3, Reponse.data());
    EcrireLE<int32_t>(Reponse.data() + 32, Session.Utilisateur);
    // Status 0 means a user was found; 4, below, means that no key fitted.
    Reponse[36] = 0;
    Session.DefiEnCours = true;
    // Only a successful identification stores a session, so an authentication without one finds no
    // pending challenge and is refused.
    FSessions[IdentConnexion] = Session;
    Client.CodeUtilisateur = Code;
    Client.LoginEtendu = Login;
    Client.IdentifiantEtendu = Session.Utilisateur;
  } else {
    Reponse[36] = 4;
  }
  // Wipes the local copy of the challenge; the one stored in FSessions was copied before this and
  // remains for the authentication.
  Session.Defi.fill(0);
  // A relayed client is scored by its own server, against its own address: here it would count
  // against the server's. So would a code mistyped at a trusted server's console; its good logins still
  // count for it, as they pay back the points each of its connections costs (a server restarted often
  // would be barred otherwise).
  if (Client.Principale() && (Trouve || !ServeurDeConfiance(Client)))
    BlackListage().Signaler(CategorieIdentification, TexteIpDeSocket(Client.AdresseSocket), !Trouve);
  TcpServeur()->RepondreIdentification(IdentConnexion, Trouve, Reponse);
  return true;
}

// Checks that the client could read the challenge, and if so gives it a fresh session key. Every
// outcome gets a reply while the connection exists, and true means the request was handled, not
// that it was accepted.
bool TControleur::TraiterDemanderAuthentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  if (!ClientExiste(IdentConnexion)) return false;
  const auto It = FSessions.find(IdentConnexion);
  std::vector<uint8_t> Reponse(TailleReponseAuthentification, OctetInutilise);
  std::vector<uint8_t> Cle(TailleCleSession);
  bool Ok = false;
  // A refusal tells when this user's password is checked again, and whether this one was.
  int64_t Attente = 0;
  bool NonVerifie = false;
  // Three things are needed: a session, a challenge not yet answered, and a user still in the
  // base, whom the lookup makes current for the lines below. Without them the reply is a refusal
  // with no wait, and nothing is counted against a user.
  if (It != FSessions.end() && It->second.DefiEnCours && TrouverUtilisateur(It->second.Utilisateur)) {
    TypeSession& Session = It->second;
    const std::string Code = TableUtilisateurs->Code.Texte();
    Attente = Echecs.SecondesRestantes(Code);
    // While a wait is running the password is not even tried: the test below stops at NonVerifie
    // before decrypting, so a correct password is refused too.
    NonVerifie = Attente > 0;
    std::vector<uint8_t> Clair;
    if (!NonVerifie && DechiffrerCorpsAES(CleAuthentification(*TableUtilisateurs, {Session.CodeCle, Session.NomCle}),
                                          Donnees, Taille, Clair) &&
        Clair.size() == static_cast<size_t>(TailleCorpsDemandeAuthentification - 40)) {
      Ok = true;
      // The client must have put each challenge byte at the place its identification chose,
      // reduced to 0 to 31. With a position of 37, 37 % 32 is 5, so Clair[5] must equal the
      // matching byte of Defi. One difference is enough to refuse.
      for (size_t i = 0; i < Session.Positions.size(); ++i)
        if (Clair[Session.Positions[i] % 32] != Session.Defi[i]) Ok = false;
    }
    Effacer(Clair);
    if (Ok) {
      plateforme::OctetsAleatoires(Cle.data(), Cle.size());
      std::vector<uint8_t> Corps = ChiffrerCorpsAES(
          CleReponse(*TableUtilisateurs, {Session.CodeCle, Session.NomCle}), Cle.data(), Cle.size());
      std::copy(Cle.begin(), Cle.end(), Reponse.begin() + DebutAleaReponseAuthentification);
      // The length of the encrypted key goes in bytes 52 to 55 and the body follows from 56.
      EcrireLE<int32_t>(Reponse.data() + 52, static_cast<int32_t>(Corps.size()));
      std::copy(Corps.begin(), Corps.end(), Reponse.begin() + 56);
      // A body of an unexpected size turns the outcome into a refusal, and the reply is then
      // refilled below, which removes the key already written into it.
      Ok = Corps.size() == static_cast<size_t>(TailleCorpsCleSession);
    }
    // The user's count, whatever server relayed the password; one that came too early counts nothing.
    if (Ok) {
      Echecs.Succes(Code);
    } else if (!NonVerifie) {
      Echecs.Echec(Code);
      // Read again after the failure is recorded, so that the refusal tells the wait as it stands
      // with this attempt counted.
      Attente = Echecs.SecondesRestantes(Code);
    }
    // A challenge is answered once.
    Session.DefiEnCours = false;
    // Done on every outcome, including a password that was not checked: the client has to identify
    // again, and get a new challenge, before another try.
    Session.Defi.fill(0);
    Session.Authentifiee = Ok;
  }
  if (!Ok) {
    // The whole reply is reset before the refusal fields are written, so nothing prepared for a
    // success goes out with them.
    std::fill(Reponse.begin(), Reponse.end(), OctetInutilise);
    // The wait is capped while still a 64-bit value, before it is narrowed to the four bytes of
    // the field.
    EcrireLE<int32_t>(Reponse.data() + DebutAttenteRefusAuthentification,
                      static_cast<int32_t>(std::min<int64_t>(Attente, AttenteRefusMaximaleS)));
    Reponse[OctetNonVerifieRefusAuthentification] = NonVerifie ? 1 : 0;
  }
  // Status 0 accepts and 3 refuses. It is set after the refill above, which would overwrite it.
  Reponse[0] = Ok ? 0 : 3;
  // If the connection has gone, no reply is sent, but the user's count and the session have
  // already been updated.
  if (!ClientExiste(IdentConnexion)) return false;
  TypeClient& Client = *TcpServeur()->EnregistrementCourant();
  const bool Directe = Client.Principale();
  // A wrong password counts against its user, above; against the address it came from only when
  // that is not a trusted server, whose console's slips would bar every client it serves.
  // A good one counts for every address, as for identification above.
  if (Directe && (Ok || !ServeurDeConfiance(Client)))
    BlackListage().Signaler(CategorieAuthentification, TexteIpDeSocket(Client.AdresseSocket), !Ok);
  // A secondary connection's server installs the key for its client: the bytes stay for it.
  TcpServeur()->RepondreAuthentification(IdentConnexion, Reponse, !Directe);
  // The key is installed after the reply is handed over, since the peer learns it from that reply.
  // This is done for direct connections only.
  if (Ok && Directe) {
    const TypeInfosConnexion Infos = InfosCleSession(Cle.data());
    TcpServeur()->EcrireInfosClient(IdentConnexion, Infos, Infos);
  }
  Effacer(Cle);
  std::fill(Reponse.begin(), Reponse.end(), uint8_t{0});
  return true;
}

// True for a direct link from a server process whose address parses and lies in the AdresseServeur
// list. A server process outside the list, or a relayed client, gives false, and its failures
// count against the address.
bool TControleur::ServeurDeConfiance(const TypeClient& Client) {
  if (!Client.Principale() || Client.GenreProcess != GP_Serveur) return false;
  TypeAdresseIp Adresse;
  return DecouperAdresseIp(TexteIpDeSocket(Client.AdresseSocket), Adresse) &&
         BlackListage().DansListe(Adresse, AdresseServeur);
}

// --- Login and logout ------------------------------------------------------------------------------

bool TControleur::TraiterDemanderLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // The request has a fixed size: a little-endian number in bytes 0 to 3, then the state asked in
  // byte 4.
  if (Taille != TailleDemanderLogin || !ClientExiste(IdentConnexion)) return false;
  const uint8_t EtatDemande = Donnees[4];
  const auto It = FSessions.find(IdentConnexion);
  const bool Authentifiee = It != FSessions.end() && It->second.Authentifiee;
  // A server process that asks for DemandeInvite is settled in this method, by the rights of the
  // user it authenticated as; other authenticated requests go to DeciderLogin.
  const bool ServeurInvite = TcpServeur()->EnregistrementCourant()->GenreProcess == GP_Serveur &&
                             EtatDemande == DemandeInvite;
  if (Authentifiee && !ServeurInvite) {
    DeciderLogin(LireLE<uint32_t>(Donnees), EtatDemande);
    return true;
  }
  // This answer stands for a connection that never authenticated or failed to. The branches below
  // replace it for an authenticated server: unknown user, administrator accepted, or any other
  // user refused with GroupeInconnu.
  uint8_t Etat = NonAutorise, Raison = MotDePasseIncorrect;
  if (Authentifiee) {
    const std::string Code = TcpServeur()->EnregistrementCourant()->CodeUtilisateur;
    if (!TrouverUtilisateurParCode(Code)) {
      Raison = LoginInconnu;
    } else if (TableUtilisateurs->Administrateur != 0) {
      Etat = AutoriseModif;
      Raison = LoginOk;
    } else {
      Raison = GroupeInconnu;
    }
  }
  if (!ClientExiste(IdentConnexion)) return false;
  TypeClient& Client = *TcpServeur()->EnregistrementCourant();
  Client.StatutConnexion = Etat;
  Client.StreamRefuse = false;
  // From DemandeModif upwards the record loses its user code, the one ModificationPermise looks
  // the requester up by.
  if (Etat >= DemandeModif) Client.CodeUtilisateur.clear();
  NotifierChangementClients(true);
  RepondreLogin(IdentConnexion, Etat, Raison);
  return true;
}

bool TControleur::TraiterAnnulerLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  // An empty request also forgets the authentication, so the next login needs a new
  // identification. A request with data leaves the session alone; the base class handles both.
  if (Taille == 0) FSessions.erase(IdentConnexion);
  return TVxServeur::TraiterAnnulerLogin(IdentConnexion, Donnees, Taille);
}

// --- Changes of the users base ---------------------------------------------------------------------

bool TControleur::ModificationPermise(int32_t IdentConnexion) {
  // The administrator flag is read from the table at each request, so a change of rights applies
  // from the next one. On success TableUtilisateurs is left on the requester's row, not on the
  // target's: callers must look up their target after this call.
  if (!ClientExiste(IdentConnexion)) return false;
  const TypeClient& Client = *TcpServeur()->EnregistrementCourant();
  return Client.Identifiee() && TrouverUtilisateurParCode(Client.CodeUtilisateur) &&
         TableUtilisateurs->Administrateur != 0;
}

void TControleur::Conclure(int32_t IdentConnexion, bool Ok, int32_t Valeur) {
  // Ends each change request. A refused change writes no file, and an empty file name means the
  // base lives in memory only. A save that fails is noted in ErreurFichier and leaves the reply as
  // it was.
  if (Ok && !FichierUtilisateurs.empty()) {
    std::string Erreur;
    if (!EnregistrerFichierUtilisateurs(FichierUtilisateurs, Erreur)) ErreurFichier = Erreur;
  }
  // A refusal carries 0 whatever Valeur holds, as callers may pass a number they had already
  // worked out before the change failed.
  if (TcpServeur()) TcpServeur()->RepondreOrdreUtil(TcpServeur()->AdresseClient(IdentConnexion), Ok, Ok ? Valeur : 0);
}

// Reaches the identified direct connections, the requester's included. As callers run it after
// Conclure, the requester gets its reply before the broadcast. A deletion passes an empty row,
// since the number is enough.
void TControleur::Diffuser(uint8_t Genre, int32_t Table, int32_t Numero, std::span<const uint8_t> Ligne) {
  if (!TcpServeur()) return;
  TcpServeur()->ParcourirClients([&](TypeClient& Client) {
    if (Client.Principale() && Client.Identifiee())
      EnvoyerOrdreModifUtil(Client.IdentConnexion, Genre, Table, Numero, Ligne);
    return false;
  });
}

void TControleur::DiffuserUtilisateur(uint8_t Genre, int32_t Numero) {
  if (!TcpServeur()) return;
  // A deletion is handled apart because the user's row is already gone and no form of it could be
  // built.
  if (Genre == GM_Suppression) {
    Diffuser(Genre, GenreTableUtilisateurs, Numero, {});
    return;
  }
  std::vector<uint8_t> Complet, Masque;
  std::string Code;
  if (!FormesDiffusionUtilisateur(Numero, Complet, Masque, Code)) return;
  TcpServeur()->ParcourirClients([&](TypeClient& Client) {
    if (Client.Principale() && Client.Identifiee()) {
      // The masked form goes to clients for which MotsDePasseMasques holds, except the user
      // concerned, who receives his own row in full.
      const bool Cacher = Client.CodeUtilisateur != Code && MotsDePasseMasques(Client);
      EnvoyerOrdreModifUtil(Client.IdentConnexion, Genre, GenreTableUtilisateurs, Numero, Cacher ? Masque : Complet);
    }
    return false;
  });
}

bool TControleur::TraiterCreerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  bool Ok = false;
  int32_t Numero = 0;
  // Four bytes hold a short string of up to three characters with its length. An empty code, or
  // one already in use, is refused and leaves Numero at 0.
  if (Taille == 4 && ModificationPermise(IdentConnexion)) {
    const std::string Code = LireChaineCourte(Donnees, 3);
    if (!Code.empty() && !TrouverUtilisateurParCode(Code)) {
      Numero = NumeroSuivant(TableUtilisateurs, 1, &NumeroUtilisateurCourant);
      TMotDePasse SansMotDePasse(MarqueurSansMotDePasse);
      TypeUtilisateur Ligne{};
      Ligne.Numero = Numero;
      Ligne.Code.Definir(Code);
      // Logins are unique: the code, until the administrator names one.
      Ligne.Login.Definir(Code);
      Ligne.Nom.Definir(Code);
      Ligne.MotDePasse = &SansMotDePasse;
      Ligne.MotDePasseModifiable = 1;
      Ligne.Recu = 1;
      Ok = AjouterUtilisateur(Ligne);
    }
  }
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) DiffuserUtilisateur(GM_Creation, Numero);
  return true;
}

bool TControleur::TraiterModifierUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  TSerializationTypeUtilisateurCrypte Enregistrement;
  TypeUtilisateur Ligne{};
  bool Ok = false;
  if (LireEnregistrement<TBinaryFormatter>({Donnees, Taille}, Enregistrement)) {
    // The record is decoded before the rights are checked because the second branch compares its
    // number with that of the requester.
    DecoderUtilisateur(Enregistrement, Ligne);
    if (ModificationPermise(IdentConnexion)) {
      Ok = ModifierUtilisateur(Ligne);
    } else if (ClientExiste(IdentConnexion) && TcpServeur()->EnregistrementCourant()->Identifiee() &&
               TrouverUtilisateurParCode(TcpServeur()->EnregistrementCourant()->CodeUtilisateur) &&
               TableUtilisateurs->Numero == Ligne.Numero && TableUtilisateurs->MotDePasseModifiable != 0) {
      // A user may change his own password, and nothing else.
      TypeUtilisateur Propre = *TableUtilisateurs;
      // Starting from the stored row, only the password is taken from the request, so other fields
      // the client altered are dropped without an error. The numbers were compared above, so the
      // reply and the broadcast name the right user.
      Propre.MotDePasse = Ligne.MotDePasse;
      Ok = ModifierUtilisateur(Propre);
    }
  }
  Conclure(IdentConnexion, Ok, Ligne.Numero);
  if (Ok) DiffuserUtilisateur(GM_Modification, Ligne.Numero);
  return true;
}

bool TControleur::TraiterSupprimerUtilisateur(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  int32_t Numero = 0;
  bool Ok = false;
  // The order matters: ModificationPermise leaves the requester as the current user, so the target
  // is looked up after it and before the supervisor test and the deletion.
  if (LireNumero(Donnees, Taille, Numero) && ModificationPermise(IdentConnexion) && TrouverUtilisateur(Numero) &&
      !EstSuperviseur()) {
    // Its assignments go first: none may name a user that is gone.
    std::vector<int32_t> Affectations;
    // The numbers are gathered first and the rows deleted afterwards, so the table does not change
    // while it is being walked.
    ParcourirAffectations([&] {
      if (TableAffectationsUtilisateurs->Utilisateur() == Numero)
        Affectations.push_back(TableAffectationsUtilisateurs->Numero());
      return false;
    });
    // Each deleted assignment is broadcast at once, so clients hear of these before the deletion
    // of the user they belonged to.
    for (int32_t A : Affectations)
      if (TrouverAffectationParNumero(A) && SupprimerAffectationUtilisateurCourante())
        Diffuser(GM_Suppression, GenreTableAffectations, A, {});
    // Looked up again, since the deletion acts on the current user.
    Ok = TrouverUtilisateur(Numero) && SupprimerUtilisateurCourant();
  }
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) DiffuserUtilisateur(GM_Suppression, Numero);
  return true;
}

bool TControleur::TraiterCreerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  bool Ok = false;
  int32_t Numero = 0;
  TypeGroupeUtilisateurs Groupe{};
  // 33 bytes: a name of up to 32 characters with its length. The name must be neither empty nor
  // already taken by another group.
  if (Taille == 33 && ModificationPermise(IdentConnexion)) {
    const std::string Nom = LireChaineCourte(Donnees, 32);
    if (!Nom.empty() && !TrouverGroupeUtilisateursParNom(Nom)) {
      Numero = NumeroSuivant(TableGroupesUtilisateurs, 3, &NumeroGroupeCourant);
      InitialiserGroupeUtilisateurs();
      // The new group is a copy of the row that InitialiserGroupeUtilisateurs prepares, so what
      // the request does not give, everything but the name, comes from there.
      Groupe = *TableGroupesUtilisateurs;
      Groupe.SetNumero(Numero);
      Groupe.SetNom(Nom);
      Ok = AjouterGroupeUtilisateurs(Groupe);
    }
  }
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) Diffuser(GM_Creation, GenreTableGroupesUtilisateurs, Numero, Brut(Groupe));
  return true;
}

bool TControleur::TraiterModifierProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  TSerializationTypeGroupeUtilisateursCrypte Enregistrement;
  TypeGroupeUtilisateurs Groupe{};
  bool Ok = false;
  if (LireEnregistrement<TFormatterGroupeUtilisateursCrypte>({Donnees, Taille}, Enregistrement) &&
      ModificationPermise(IdentConnexion)) {
    DecoderGroupeUtilisateurs(Enregistrement, Groupe);
    Ok = ModifierGroupeUtilisateurs(Groupe);
  }
  Conclure(IdentConnexion, Ok, Groupe.Numero());
  // The row is read back from the table, so clients receive the group as stored and not as decoded
  // from the request.
  if (Ok && TrouverGroupeUtilisateurs(Groupe.Numero()))
    Diffuser(GM_Modification, GenreTableGroupesUtilisateurs, Groupe.Numero(), Brut(*TableGroupesUtilisateurs));
  return true;
}

bool TControleur::TraiterSupprimerProfilUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  int32_t Numero = 0;
  // The tests run left to right and stop at the first failure. The lookup comes after the rights
  // check and makes the group current for the last two calls; a group still assigned is not
  // deleted.
  const bool Ok = LireNumero(Donnees, Taille, Numero) && ModificationPermise(IdentConnexion) &&
                  TrouverGroupeUtilisateurs(Numero) && GroupeUtilisateursNonAffecte() &&
                  SupprimerGroupeUtilisateursCourant();
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) Diffuser(GM_Suppression, GenreTableGroupesUtilisateurs, Numero, {});
  return true;
}

bool TControleur::TraiterCreerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  TypeProfilServeur Profil{};
  bool Ok = false;
  int32_t Numero = 0;
  if (LireLigneFixe(Donnees, Taille, Profil) && ModificationPermise(IdentConnexion)) {
    Numero = NumeroSuivant(TableProfilsServeurs, 2, &NumeroProfilCourant);
    // Replaces whatever number the client put in its row, so a creation cannot choose its own.
    Profil.SetNumero(Numero);
    Ok = AjouterProfilServeur(Profil);
  }
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) Diffuser(GM_Creation, GenreTableProfilsServeurs, Numero, Brut(Profil));
  return true;
}

bool TControleur::TraiterModifierProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  TypeProfilServeur Profil{};
  // The row carries its own number, which tells ModifierProfilServeur which profile to replace.
  const bool Ok = LireLigneFixe(Donnees, Taille, Profil) && ModificationPermise(IdentConnexion) &&
                  ModifierProfilServeur(Profil);
  Conclure(IdentConnexion, Ok, Profil.Numero());
  if (Ok) Diffuser(GM_Modification, GenreTableProfilsServeurs, Profil.Numero(), Brut(Profil));
  return true;
}

bool TControleur::TraiterSupprimerProfilSrv(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  int32_t Numero = 0;
  bool Ok = false;
  if (LireNumero(Donnees, Taille, Numero) && ModificationPermise(IdentConnexion) &&
      TrouverProfilServeurParNumero(Numero)) {
    // The walk stops at the first assignment that uses the profile. For profile 7 and assignments
    // using 4, 7 and 9, it ends on the second with Affecte true; going further would let the 9
    // reset it to false.
    bool Affecte = false;
    ParcourirAffectations([&] {
      Affecte = TableAffectationsUtilisateurs->Profil() == Numero;
      return Affecte;
    });
    // A profile still given to users stays: its assignments are removed first.
    Ok = !Affecte && TrouverProfilServeurParNumero(Numero) && SupprimerProfilServeurCourant();
  }
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) Diffuser(GM_Suppression, GenreTableProfilsServeurs, Numero, {});
  return true;
}

bool TControleur::TraiterCreerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  TypeAffectationUtilisateur Affectation{};
  bool Ok = false;
  int32_t Numero = 0;
  // The profile named must exist, so that no assignment is created pointing to nothing. A refusal
  // here leaves Numero at 0.
  if (LireLigneFixe(Donnees, Taille, Affectation) && ModificationPermise(IdentConnexion) &&
      TrouverProfilServeurParNumero(Affectation.Profil())) {
    Numero = NumeroSuivant(TableAffectationsUtilisateurs, 1, &NumeroAffectationCourante);
    Affectation.SetNumero(Numero);
    Affectation.SetRecu(1);
    Ok = AjouterAffectationUtilisateur(Affectation);
  }
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) Diffuser(GM_Creation, GenreTableAffectations, Numero, Brut(Affectation));
  return true;
}

bool TControleur::TraiterModifierAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  TypeAffectationUtilisateur Affectation{};
  bool Ok = false;
  // The same profile check as at creation: an assignment cannot be moved to a profile that does
  // not exist.
  if (LireLigneFixe(Donnees, Taille, Affectation) && ModificationPermise(IdentConnexion) &&
      TrouverProfilServeurParNumero(Affectation.Profil())) {
    Affectation.SetRecu(1);
    Ok = ModifierAffectationUtilisateur(Affectation);
  }
  Conclure(IdentConnexion, Ok, Affectation.Numero());
  if (Ok) Diffuser(GM_Modification, GenreTableAffectations, Affectation.Numero(), Brut(Affectation));
  return true;
}

bool TControleur::TraiterSupprimerAffectationUtil(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) {
  int32_t Numero = 0;
  // The lookup makes the assignment current, and the deletion then acts on that row, so the two
  // must stay in this order.
  const bool Ok = LireNumero(Donnees, Taille, Numero) && ModificationPermise(IdentConnexion) &&
                  TrouverAffectationParNumero(Numero) && SupprimerAffectationUtilisateurCourante();
  Conclure(IdentConnexion, Ok, Numero);
  if (Ok) Diffuser(GM_Suppression, GenreTableAffectations, Numero, {});
  return true;
}

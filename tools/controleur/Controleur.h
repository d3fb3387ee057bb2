// The stand-in controller: the peer that the data server's controller link logs in to. It keeps
// the users base (in the four tables of users/, loaded from and saved to the users file), checks
// identifications and authentications, decides logins, serves the lists, and applies and
// broadcasts the users-base changes.
//
// It is a server component without partner ("Ky", GP_Controleur). Its peers are the data servers'
// links (direct connections) and, carried by them, the servers' own clients (secondary connections
// numbered on the link).
//
// Identification: the body is tried under each user's identification key text (its code and
// login; from a server's own link also the console's application code with the user's login or
// code: an administrator logs in at a server's console as the server itself does); the cipher's
// digest tells which one it was, and the later key texts are built from the same code and name.
// The answer names the user's code and number and carries a fresh 16-byte challenge under the
// user's answer key text; a refusal (status 4) has a success's size. The connection keeps the
// user, the 16 scatter positions and the challenge, once.
// Authentication: the 16 bytes at the kept positions must be the challenge; then a fresh session
// key goes at 33-48 (for a secondary connection, whose server installs it) and under the answer
// key text from 56; a refusal is status 3. Only a direct connection switches its own cipher to the
// key, after the answer.
// A wrong password counts against its user (`Echecs`), whatever server relayed it: the user's next
// password is checked only after a delay that grows with the failures in a row, one sent earlier
// is refused unchecked, and each refusal tells the delay (runtime/ProfilProtocole.h). Both steps
// also score the black list against a direct connection's address, unless it is a trusted server
// (a server-kind peer from the servers' addresses): a slip at its console must not bar the address
// every client of that server comes through. Relayed clients are scored by their own server.
// Login: only an authenticated connection may log in. A server asking a guest session logs in when
// its user is an administrator (state 0), else state 6 reason 5; any other asks the component's
// own decision.
// Changes of the users base: only from a logged-in connection whose user is an administrator (a
// user may change his own password when allowed); numbers are allotted here, the users file is
// rewritten, the requester answered, and the change sent to every logged-in direct connection, a
// user's password only to those that may see it.
// Passwords, coded holders, challenges and keys are never printed or traced. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "network/VxServeur.h"
#include "users/EchecsMotDePasse.h"

// The application code a server's console identifies its administrator with.
inline constexpr std::string_view CodeApplicationConsole = "SPR";

class TControleur : public TVxServeur {
  KY_CLASSE(TControleur, TVxServeur)
 public:
  // GP_Controleur, "Ky", the default ports, no users file.
  explicit TControleur(plateforme::IBoucle& Boucle);
  ~TControleur() override;

  // Rewritten after each applied change; empty: none.
  std::string FichierUtilisateurs;
  // Why the last rewrite failed; empty when it did not.
  std::string ErreurFichier;

  // The addresses of the servers trusted with every password: "A" or "A-B" (IPv4, dotted).
  bool AjouterPlageServeurs(std::string_view Plage);

  // The failures in a row of each user and the delay they impose.
  TEchecsMotDePasse Echecs;

  // A connection ready is told its number.
  void NotifierCommunicationPrete(int32_t IdentConnexion) override;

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

 private:
  struct TypeSession {
    int32_t Utilisateur = 0;
    std::array<uint8_t, 16> Positions{};
    std::array<uint8_t, 16> Defi{};
    bool DefiEnCours = false;
    bool Authentifiee = false;
    // The code and name its key texts are built from.
    std::string CodeCle, NomCle;
  };

  bool TraiterDemanderIdentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterDemanderAuthentification(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterDemanderLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  bool TraiterAnnulerLogin(int32_t IdentConnexion, const uint8_t* Donnees, size_t Taille) override;
  // Forgets the sessions of connections that left.
  void OublierSessionsFermees();
  // A direct connection of a server-kind peer from the servers' addresses.
  bool ServeurDeConfiance(const TypeClient& Client);

  // May this connection change the users base? Its user is an administrator and it is logged in.
  bool ModificationPermise(int32_t IdentConnexion);
  // After a change: the file rewritten when Ok, the requester answered.
  void Conclure(int32_t IdentConnexion, bool Ok, int32_t Valeur);
  // The change to every logged-in direct connection.
  void Diffuser(uint8_t Genre, int32_t Table, int32_t Numero, std::span<const uint8_t> Ligne);
  void DiffuserUtilisateur(uint8_t Genre, int32_t Numero);

  std::map<int32_t, TypeSession> FSessions;
};

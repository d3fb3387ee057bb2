// The smallest controller the start-up sequence needs, in the test's process over loopback: it
// answers the server's host record with its own, sends its server profiles, takes the login (the
// full ciphered exchange, or a refusal of the test's choice), sends an empty users base and accepts
// every profile change.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/CommunicationTcpClient.h"
#include "network/EnvoiHost.h"
#include "network/VxServeur.h"
#include "runtime/ProfilProtocole.h"
#include "tests/network/ChiffrementEssai.h"
#include "tests/network/ServeurTcpEssai.h"
#include "users/BaseUtilisateurs.h"

class TControleurEssai {
 public:
  using Octets = std::vector<uint8_t>;

  // The login's code, password and login, as the server will give them.
  TControleurEssai(plateforme::IBoucle& Boucle, std::string Code, std::string MotDePasse, std::string Login)
      : Serveur(Boucle) {
    const std::string CleReponse =
        TCommunicationTcpClient::CleTexteReponse(Code, Majuscules(MotDePasse), Login, MarqueurSansMotDePasse);
    Serveur.Reponses[CM_ENVOYER_HOST] = [](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
      TypeEnvoiHostServeur Hote;
      Hote.NomPlanning = "Controleur";
      Hote.Version = {"CORVALA", 5, 0, 6, 1};
      Octets Record(TailleEnvoiHostServeur);
      EcrireEnvoiHostServeur(Hote, Record.data());
      C.Envoyer(R.Connexion, CM_ENVOYER_HOST, Record);
    };
    Serveur.Reponses[CM_DEMANDER_PROFILS_SRV] = [this](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
      for (const TypeProfilServeur& P : Profils)
        C.Envoyer(R.Connexion, CM_ENVOYER_PROFIL_SRV, Octets(P.Octets, P.Octets + sizeof P.Octets));
      C.Envoyer(R.Connexion, CM_FIN_ENVOI_PROFILS_SRV);
    };
    Serveur.Reponses[CM_DEMANDER_IDENTIFICATION] = [this, CleReponse](TServeurTcpEssai& C,
                                                                     const TServeurTcpEssai::TypeRecu& R) {
      if (Refus != 0) {
        C.Envoyer(R.Connexion, CM_REPONDRE_IDENTIFICATION, ReponseIdentification(Refus, {}));
        return;
      }
      C.Envoyer(R.Connexion, CM_REPONDRE_IDENTIFICATION, ReponseIdentification(0, ChiffrerEssai(CleReponse, Defi)));
    };
    Serveur.Reponses[CM_DEMANDER_AUTHENTIFICATION] = [this, CleReponse](TServeurTcpEssai& C,
                                                                       const TServeurTcpEssai::TypeRecu& R) {
      Octets Reponse(TailleReponseAuthentification, 0);
      if (RefusMotDePasse) {
        Reponse[0] = 3;
        EcrireLE<int32_t>(Reponse.data() + DebutAttenteRefusAuthentification, RefusMotDePasse->first);
        Reponse[OctetNonVerifieRefusAuthentification] = RefusMotDePasse->second ? 1 : 0;
        C.Envoyer(R.Connexion, CM_REPONDRE_AUTHENTIFICATION, Reponse);
        return;
      }
      std::copy(Cle.begin(), Cle.end(), Reponse.begin() + 33);
      const Octets Corps = ChiffrerEssai(CleReponse, Cle);
      EcrireLE<int32_t>(Reponse.data() + 52, static_cast<int32_t>(Corps.size()));
      std::copy(Corps.begin(), Corps.end(), Reponse.begin() + 56);
      C.Envoyer(R.Connexion, CM_REPONDRE_AUTHENTIFICATION, Reponse);
      // From now on the controller's side of that connection is keyed too.
      const TypeInfosConnexion Session{ModeConnexionChiffre, "A0B1C2D3E4F5061728394A5B6C7D8E9F"};
      for (auto& Connexion : C.Connexions)
        if (Connexion->IdentConnexion == R.Connexion) Connexion->InfosEmission = Connexion->InfosReception = Session;
    };
    Serveur.Reponses[CM_DEMANDER_LOGIN] = [](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
      C.Envoyer(R.Connexion, CM_REPONDRE_LOGIN, Octets{AutoriseModif, LoginOk});
    };
    Serveur.Reponses[CM_DEMANDER_INFOS_UTILISATEURS] = [](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
      C.Envoyer(R.Connexion, CM_FIN_ENVOI_INFOS_UTILISATEURS);
    };
    Serveur.Reponses[CM_MODIFIER_PROFIL_SRV] = [this](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
      Modifies.push_back(R.Donnees);
      C.Envoyer(R.Connexion, CM_REPONDRE_ORDRE_UTIL, Octets{1, 0, 0, 0, 0});
    };
  }

  uint16_t Port() const { return Serveur.Port(); }

  TServeurTcpEssai Serveur;
  std::vector<TypeProfilServeur> Profils;
  // Not 0: the identification is refused with that status (a TypeResultatReponseLogin).
  uint8_t Refus = 0;
  // Set: every authentication is refused (status 3), telling that wait in seconds and whether the
  // password was left unchecked.
  std::optional<std::pair<int32_t, bool>> RefusMotDePasse;
  // The profile changes received, in order.
  std::vector<Octets> Modifies;

 private:
  static std::string Majuscules(std::string Texte) {
    for (char& c : Texte) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Texte;
  }
  static Octets ReponseIdentification(uint8_t Statut, const Octets& Corps) {
    Octets R(TailleReponseIdentification, 0);
    EcrireChaineCourte("ABC", 3, R.data());
    EcrireLE<int32_t>(R.data() + 32, 77);
    R[36] = Statut;
    std::copy(Corps.begin(), Corps.end(), R.begin() + 37);
    return R;
  }

  const Octets Defi = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Octets Cle = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17, 0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F};
};

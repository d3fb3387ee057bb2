/*
 * Opens a client link to the data server and logs in, turning the event-driven client into one
 * blocking call. The constructor sets callbacks and addresses; ConnecterEtIdentifier then pumps
 * the current loop until the link and the login answer arrive, or a delay runs out.
 */
#include "tools/client/ClientConnecte.h"

#include "base/VersionProgramme.h"
#include "network/EnvoiHost.h"
#include "network/MessagesTcp.h"
#include "platform/Boucle.h"
#include "users/BaseUtilisateurs.h"

TClientConnecte::TClientConnecte(plateforme::IBoucle& Boucle, const std::string& Adresse, const std::string& Port,
                                 uint8_t Etat)
    : TVxClient(Boucle) {
  SetGenreApplication(GP_Client);
  ModeLien = ModeLienExecution;
  EtatDemande = Etat;
  VersionProgramme = [] { return ::VersionProgramme(); };
  SetNomApplication(NomApplicationServeurDonnees);
  SurReceptionHostServeur = [this](TVxClient&, std::span<const uint8_t> Hote) {
    if (const auto Record = LireEnvoiHostServeur(Hote.data(), Hote.size())) VersionHote = Record->Version;
    return true;
  };
  if (!Adresse.empty()) SetAdresseIpServeur(Adresse);
  if (!Port.empty()) SetPortTcpServeur(Port);
}

void TClientConnecte::TraiterReponseRequete(int32_t, std::span<const uint8_t> Donnees) {
  // The bytes are copied because the span only borrows them. Nothing here lowers ReponseRecue, so
  // a caller waiting for another answer must clear it first.
  Reponse.assign(Donnees.begin(), Donnees.end());
  ReponseRecue = true;
}

bool TClientConnecte::TraiterRepondreDemModeExclusif(int32_t, const uint8_t* Donnees, size_t Taille) {
  if (Taille >= 1) ReponseExclusif = Donnees[0];
  return true;
}

TypeLogin ConnecterEtIdentifier(TClientConnecte& Client, const TIdentifiantsClient& Identifiants,
                                uint32_t DelaiConnexionMs, uint32_t DelaiReponseMs) {
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TypeLogin Login;
  // The wait also ends when the link drops, so the connection number is tested again afterwards.
  // Login still holds SansConnexion at this point.
  if (!Client.Activer(MasqueTcp) ||
      !Boucle.PomperEtAttendre([&] { return Client.ConnexionPropre() != 0 || !Client.TcpActif(); },
                               DelaiConnexionMs) ||
      Client.ConnexionPropre() == 0)
    return Login;
  bool Repondu = false;
  Client.SurReponseLogin = [&](TVxClient&, int32_t, int32_t, uint8_t E, uint8_t R) {
    Repondu = true;
    Login.Etat = E;
    Login.Raison = R;
  };
  const bool Envoye = Client.Identifier(Client.ConnexionPropre(), Identifiants.Code, Identifiants.MotDePasse2,
                                        Identifiants.Login, Identifiants.MotDePasse);
  if (Envoye) Boucle.PomperEtAttendre([&] { return Repondu || !Client.TcpActif(); }, DelaiReponseMs);
  // The callback captures locals of this function by reference, so it must be removed before any
  // return that follows.
  Client.SurReponseLogin = nullptr;
  if (!Envoye) return Login;
  if (!Repondu) {
    // A link still up means the delay ran out; otherwise the link was lost while waiting.
    Login.Issue = Client.TcpActif() ? TypeIssueLogin::SansReponse : TypeIssueLogin::SansConnexion;
    return Login;
  }
  Login.Issue = Login.Etat < DemandeModif ? TypeIssueLogin::Accepte : TypeIssueLogin::Refuse;
  return Login;
}

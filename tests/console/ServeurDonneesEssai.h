#pragma once
// A data server for the console's tests, as the main object sets one up: on loopback, without the
// UDP presence or admission limits, announcing this program's version (a client leaves a server of
// another version).

#include <memory>

#include "base/VersionProgramme.h"
#include "network/EnvoiHost.h"
#include "network/VxServeurDonnees.h"
#include "platform/Boucle.h"

inline std::unique_ptr<TVxServeurDonnees> ServeurDonneesEnBoucle() {
  auto Serveur = std::make_unique<TVxServeurDonnees>(*plateforme::BoucleCourante());
  Serveur->UtiliserUdp = false;
  Serveur->TcpServeur()->Limites = TypeLimitesConnexions{};
  Serveur->TcpServeur()->AdresseLiaison = "127.0.0.1";
  Serveur->SetNomApplication(NomApplicationServeurDonnees);
  Serveur->TcpServeur()->CrochetVersionProgramme = VersionProgramme;
  Serveur->RemplirHost = [](TVxServeur&, TypeEnvoiHostServeur& Hote) { Hote.Version = VersionProgramme(); };
  return Serveur;
}

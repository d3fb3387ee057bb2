// kyclient: the command-line test client (see tools/README.md for its command line and its lines).
#include <QCoreApplication>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <optional>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/ImageBase.h"
#include "base/TexteConsole.h"
#include "model/tables/Voisinage.h"
#include "network/AdresseSocket.h"
#include "network/CodesMessages.h"
#include "network/MessagesTcp.h"
#include "network/UnitesNetwork.h"
#include "network/VxClient.h"
#include "network/VxServeur.h"
#include "platform/Boucle.h"
#include "platform/FichierPrive.h"
#include "platform/qt/BoucleQt.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Xi.h"
#include "tools/client/ClientConnecte.h"
#include "tools/client/OutilsClient.h"
#include "users/BaseUtilisateurs.h"

namespace {

constexpr int SortieOk = 0;
constexpr int SortieErreur = 1;
constexpr int SortieLoginRefuse = 2;
constexpr int SortieSansConnexion = 3;
constexpr int SortieUsage = 64;
constexpr uint32_t DelaiConnexionMs = 10000;
constexpr uint32_t DelaiReponseMs = 30000;

// The UDP search asks the server of this machine: sent to 127.0.0.1, it reaches a server that
// listens on loopback only as well as one that listens on every interface.
constexpr char AdresseRecherche[] = "127.0.0.1";

constexpr std::string_view CleUsage = CLE("UsageKyclient");

// A line for people on standard error, in the language of the run.
void Dire(std::string_view Texte) { std::cerr << "kyclient: " << Texte << "\n"; }

// The seconds that --pendant gives, else Defaut.
uint32_t PendantMs(const TOptionsClient& Options, double Defaut) {
  return static_cast<uint32_t>(std::min(Options.Pendant.value_or(Defaut), 4e6) * 1000);
}

bool Pomper(const std::function<bool()>& Predicat, uint32_t DelaiMs) {
  return plateforme::BoucleCourante()->PomperEtAttendre(Predicat, DelaiMs);
}

void Ecrire(const std::string& Ligne) {
  std::cout << Ligne << "\n";
  std::cout.flush();
}

int ListerUtilisateurs() {
  ParcourirUtilisateurs([] {
    const TypeUtilisateur& U = *TableUtilisateurs;
    const bool Present = U.MotDePasse && !U.MotDePasse->Code().empty();
    Ecrire("utilisateur " + std::to_string(U.Numero) + " " + U.Code.Texte() + " " + U.Login.Texte() + " " +
           (U.Administrateur ? "administrateur" : "-") + " " + (Present ? "mot-de-passe" : "sans-mot-de-passe"));
    return false;
  });
  return SortieOk;
}

int ListerProfils(TClientConnecte& Client) {
  if (!Client.DemanderProfilsServeurs()) return SortieErreur;
  if (TableProfilsServeurs)
    XiParcourir(
        TableProfilsServeurs, 2,
        [](void*) {
          Ecrire("profil " + std::to_string(TableProfilsServeurs->Numero()) + " " + TableProfilsServeurs->Port() + " " +
                 TableProfilsServeurs->Nom());
          return false;
        },
        nullptr, nullptr, nullptr, true);
  return SortieOk;
}

// The server's version as it answers a version request, then as its host record announced it.
int Version(TClientConnecte& Client) {
  TypeVersion Version;
  if (!Client.TcpClient()->DemanderInfosVersion(Version)) return Client.TcpActif() ? SortieErreur : SortieSansConnexion;
  Ecrire(LigneVersion("version", Version));
  Ecrire(LigneVersion("version-hote", Client.VersionHote));
  return SortieOk;
}

// Sends the request and awaits its answer: SortieOk once answered, else the exit code.
int EnvoyerRequete(TClientConnecte& Client, const TypeRequeteLigne& R) {
  Client.ReponseRecue = false;
  if (!Client.TcpClient()->EnvoyerRequete(Client.TcpClient()->AdresseParDefaut(), R.Code, R.Donnees, R.Valeur))
    return SortieSansConnexion;
  if (!Pomper([&] { return Client.ReponseRecue || !Client.TcpActif(); }, DelaiReponseMs) || !Client.ReponseRecue)
    return Client.TcpActif() ? SortieErreur : SortieSansConnexion;
  return SortieOk;
}

int Requete(TClientConnecte& Client, const std::vector<std::string>& Arguments) {
  const std::optional<TypeRequeteLigne> R = LireRequete(Arguments);
  if (!R) return SortieUsage;
  if (const int Code = EnvoyerRequete(Client, *R); Code != SortieOk) return Code;
  const std::span<const uint8_t> Reponse(Client.Reponse);
  Ecrire("statut " + std::to_string(Reponse.empty() ? 0 : Reponse[0]));
  Ecrire("reponse " + Hexadecimal(Reponse.empty() ? Reponse : Reponse.subspan(1)));
  return SortieOk;
}

// The requests read from a file (or standard input), sent one after the other on this one session,
// each answer awaited before the next: "flux", then "repondue N STATUS HEX" for the Nth request once
// answered, then "flux SENT ANSWERED". A lost link ends the stream (exit code 3): the requests
// answered are exactly those printed.
int Flux(TClientConnecte& Client, const TOptionsClient& Options) {
  if (Options.Arguments.size() != 1) return SortieUsage;
  const std::string& Source = Options.Arguments[0];
  std::string Texte;
  if (Source == "-") {
    if (Options.Identifiants == "-") {
      Dire(TexteConsole(CLE("KyclientFluxSansIdentifiants")));
      return SortieUsage;
    }
    Texte.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream Fichier(Source, std::ios::binary);
    if (!Fichier) {
      Dire(TexteConsole(CLE("KyclientFluxIllisible"), {Source}));
      return SortieUsage;
    }
    Texte.assign(std::istreambuf_iterator<char>(Fichier), std::istreambuf_iterator<char>());
  }
  std::string Erreur;
  const std::optional<std::vector<TypeRequeteLigne>> Requetes = LireRequetesFlux(Texte, Erreur);
  if (!Requetes) {
    std::cerr << "kyclient: " << Erreur << "\n";
    return SortieUsage;
  }
  Ecrire("flux");
  size_t Repondues = 0;
  int Code = SortieOk;
  for (const TypeRequeteLigne& R : *Requetes) {
    Code = EnvoyerRequete(Client, R);
    if (Code != SortieOk) break;
    ++Repondues;
    const std::span<const uint8_t> Reponse(Client.Reponse);
    Ecrire("repondue " + std::to_string(Repondues) + " " + std::to_string(Reponse.empty() ? 0 : Reponse[0]) + " " +
           Hexadecimal(Reponse.empty() ? Reponse : Reponse.subspan(1)));
  }
  Ecrire("flux " + std::to_string(Code == SortieOk ? Repondues : Repondues + 1) + " " + std::to_string(Repondues));
  return Code;
}

// The request repeated every PeriodeMs, each answer awaited before the next, until Pendant seconds
// have passed or a stop signal: "sonde" first, then "sondes SENT ANSWERED WORST-MS P99-MS" (the
// 99th percentile of the answers' times, by nearest rank). A request interrupted by the stop is not
// counted.
int Sonder(TClientConnecte& Client, const TOptionsClient& Options) {
  const std::optional<TypeRequeteLigne> R = LireRequete(Options.Arguments);
  if (!R) return SortieUsage;
  using Horloge = std::chrono::steady_clock;
  const auto Fin = Horloge::now() + std::chrono::duration_cast<Horloge::duration>(
                                        std::chrono::duration<double>(Options.Pendant.value_or(10)));
  const auto Periode = std::chrono::milliseconds(Options.PeriodeMs);
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  int Envoyees = 0, Repondues = 0;
  std::vector<int64_t> Durees;
  int Code = SortieOk;
  Ecrire("sonde");
  for (auto Prochaine = Horloge::now(); !Boucle.ArretDemande() && Horloge::now() < Fin;) {
    const auto Depart = Horloge::now();
    Code = EnvoyerRequete(Client, *R);
    if (Code != SortieOk && Boucle.ArretDemande()) {
      Code = SortieOk;
      break;
    }
    ++Envoyees;
    if (Code != SortieOk) break;
    ++Repondues;
    Durees.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - Depart).count());
    Prochaine = std::max(Prochaine + Periode, Horloge::now());
    const auto Reste = std::chrono::duration_cast<std::chrono::milliseconds>(Prochaine - Horloge::now()).count();
    if (Reste > 0) Pomper([] { return false; }, static_cast<uint32_t>(Reste));
  }
  std::sort(Durees.begin(), Durees.end());
  const int64_t PireMs = Durees.empty() ? 0 : Durees.back();
  const int64_t P99Ms = Durees.empty() ? 0 : Durees[(Durees.size() * 99 + 99) / 100 - 1];
  Ecrire("sondes " + std::to_string(Envoyees) + " " + std::to_string(Repondues) + " " + std::to_string(PireMs) + " " +
         std::to_string(P99Ms));
  return Code;
}

// The exclusive mode asked, then each request sent (three arguments a request: CODE VALUE
// DATA-HEX, "-" for no data), the mode kept: the client stays until the server closes the link or
// --pendant passes.
int Exclusif(TClientConnecte& Client, const TOptionsClient& Options) {
  const std::vector<std::string>& A = Options.Arguments;
  if (A.size() % 3 != 0) return SortieUsage;
  Client.ReponseExclusif.reset();
  if (!Client.TcpClient()->DemanderModeExclusif(0, "kyclient")) return SortieSansConnexion;
  if (!Pomper([&] { return Client.ReponseExclusif.has_value() || !Client.TcpActif(); }, DelaiReponseMs) ||
      !Client.ReponseExclusif)
    return Client.TcpActif() ? SortieErreur : SortieSansConnexion;
  Ecrire("exclusif " + std::to_string(*Client.ReponseExclusif));
  if (*Client.ReponseExclusif == 0) return SortieErreur;
  for (size_t i = 0; i < A.size(); i += 3) {
    std::vector<std::string> Une{A[i], A[i + 1]};
    if (A[i + 2] != "-") Une.push_back(A[i + 2]);
    if (const int Code = Requete(Client, Une); Code != SortieOk) return Code;
  }
  Ecrire("garde");
  Pomper([&] { return !Client.TcpActif(); }, PendantMs(Options, 10));
  Ecrire(Client.TcpActif() ? "fin" : "deconnecte");
  return SortieOk;
}

// The served base, received as its image and written as a base of its own named Fichier (its
// ".SMP" header and its table files beside it), which a server opens and serves.
int RecevoirBase(TClientConnecte& Client, const std::vector<std::string>& Arguments) {
  if (Arguments.size() != 1) return SortieUsage;
  std::optional<std::vector<uint8_t>> Image;
  bool Refuse = false;
  Client.SurLireStream = [&](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t Genre, std::string_view) {
    // The stream is the client's once handed over: moved, not copied.
    if (Stream && Genre == StreamBase) Image = std::move(*Stream);
    return true;
  };
  Client.SurStreamRefuse = [&](TVxClientServeur&, std::vector<uint8_t>*, uint8_t Genre, std::string_view) {
    Refuse |= Genre == StreamBase;
    return true;
  };
  if (!Client.DemanderStream(Client.TcpClient()->AdresseParDefaut(), StreamBase)) return SortieErreur;
  Pomper([&] { return Image || Refuse || !Client.TcpActif(); }, DelaiReponseMs);
  if (!Image) {
    if (Refuse) Ecrire("base refusee");
    return Client.TcpActif() ? SortieErreur : SortieSansConnexion;
  }
  if (std::string Raison; !EcrireBaseDepuisImage(*Image, Arguments[0], Raison)) {
    Dire(TexteConsole(CLE("KyclientBaseNonEcrite"), {VersConsole(Raison)}));
    return SortieErreur;
  }
  Ecrire("base " + std::to_string(Image->size()));
  return SortieOk;
}

// A user created through the server, which relays the change to the controller.
int CreerUtilisateur(TClientConnecte& Client, const std::vector<std::string>& Arguments) {
  if (Arguments.size() != 1 || Arguments[0].empty() || Arguments[0].size() > 3) return SortieUsage;
  int32_t Numero = 0;
  if (!Client.CreerUtilisateur(0, Arguments[0], true, Numero)) {
    if (!Client.TcpActif()) return SortieSansConnexion;
    Ecrire("utilisateur-refuse");
    return SortieErreur;
  }
  Ecrire("utilisateur-cree " + std::to_string(Numero));
  return SortieOk;
}

int Ecouter(TClientConnecte& Client, const TOptionsClient& Options) {
  int Vus = 0;
  const auto Compter = [&](const std::string& Ligne) {
    Ecrire(Ligne);
    ++Vus;
  };
  Client.TraiterDebutRequete = [&](TVxClient&, int32_t Emetteur) { Compter("debut " + std::to_string(Emetteur)); };
  Client.TraiterFinRequete = [&](TVxClient&, int32_t Emetteur) { Compter("fin " + std::to_string(Emetteur)); };
  Client.TraiterOrdreModif = [&](TVxClient&, std::span<const uint8_t> D) { Compter(LigneOrdreModif(D)); };
  Client.TraiterOrdreModifUtilisateur = [&](TVxClient&, std::span<const uint8_t> D) {
    Compter(LigneOrdreModifUtil(D));
  };
  // A parameter the server relays to every client: the request that changed it, re-sent.
  Client.ExecuterRequeteEvenement = [&](TVxClientServeur&, int32_t, uint32_t Code, int32_t Valeur,
                                        std::span<const uint8_t> Donnees) {
    Compter(LigneParametreRelaye(Code, Valeur, Donnees));
  };
  Ecrire("ecoute");
  // Without --pendant, until a stop signal (Ctrl-C) or the end of the link.
  const auto Fini = [&] {
    return (Options.Nombre > 0 && Vus >= Options.Nombre) || !Client.TcpActif() ||
           plateforme::BoucleCourante()->ArretDemande();
  };
  if (Options.Pendant)
    Pomper(Fini, PendantMs(Options, 0));
  else
    while (!Pomper(Fini, 3600 * 1000)) {
    }
  return Client.TcpActif() || (Options.Nombre > 0 && Vus >= Options.Nombre) ? SortieOk : SortieSansConnexion;
}

// The server of the planning found by the UDP presence search: its TCP address becomes the
// client's, and a line names it. False when no server announced the planning in time.
bool Chercher(TClientConnecte& Client, const TOptionsClient& Options) {
  TCommunicationUdpClient* Udp = Client.UdpClient();
  if (!Udp) return false;
  Client.ConnexionTcpAutomatique = false;
  Client.SetPortUdpServeur(Options.PortUdp);
  Udp->AdresseDiffusion = AdresseRecherche;
  if (!Client.Activer(MasqueUdp)) return false;
  std::string Adresse, Port;
  Pomper(
      [&] {
        for (const TypePairUdp* Pair : Udp->ListePairs()) {
          const auto& Serveur = static_cast<const TypePairUdpClient&>(*Pair);
          if (Serveur.HoteRecu && Serveur.PortTcp != 0 && PlanningCherche(Serveur.NomPlanning, Options.Chercher)) {
            Adresse = TexteIpDeSocket(Serveur.AdresseSocket);
            Port = std::to_string(Serveur.PortTcp);
            return true;
          }
        }
        return false;
      },
      DelaiConnexionMs);
  Client.Desactiver(MDA_Aucun, MasqueUdp);
  if (Port.empty()) return false;
  Client.SetAdresseIpServeur(Adresse);
  Client.SetPortTcpServeur(Port);
  Ecrire("serveur " + Adresse + ":" + Port);
  return true;
}

// Why there is no link, in words: the server's refusal of the address when it told one, else, when
// the link was never made (Lie false), what the connection met (nobody listening, nobody answering),
// else the link lost.
std::string TexteSansConnexion(TClientConnecte& Client, bool Lie, int32_t Raison, TypeDateHeure DureeRefus) {
  const std::string Adresse = Client.AdresseIpServeur() + ":" + Client.PortTcpServeur();
  if (const std::string Refus = TexteRefusAdresse(static_cast<uint8_t>(Raison), DureeRefus); !Refus.empty())
    return TexteConsole(CLE("KyclientAdresseRefusee"), {VersConsole(Refus), Raison});
  if (Lie) return TexteConsole(CLE("KyclientConnexionPerdue"), {Adresse, Raison});
  const TCommunicationTcpClient* Tcp = Client.TcpClient();
  if (Tcp && Tcp->ErreurEvenement() == TypeErreurEvenement::EE_Connexion) {
    if (Tcp->CodeErreur() == static_cast<int32_t>(plateforme::TypeErreurSocket::ConnexionRefusee))
      return TexteConsole(CLE("KyclientConnexionRefusee"), {Adresse, Tcp->CodeErreur()});
    return TexteConsole(CLE("KyclientAucunServeur"), {Adresse, Tcp->CodeErreur()});
  }
  return TexteConsole(CLE("KyclientAucunServeur"), {Adresse, 0});
}

int Executer(const TOptionsClient& Options, const TIdentifiantsClient& Identifiants) {
  TClientConnecte Client(*plateforme::BoucleCourante(), Options.Adresse, Options.Port, Options.Etat);
  if (!Options.Chercher.empty() && !Chercher(Client, Options)) {
    Ecrire("introuvable " + Options.Chercher);
    return SortieSansConnexion;
  }
  int32_t RaisonDeconnexion = -1;
  TypeDateHeure DureeRefus = 0;
  Client.DeconnexionApplicatif = [&](TVxClientServeur&, int32_t, TypeModeDeconnexionApplicatif Mode,
                                     TypeDateHeure Date) {
    RaisonDeconnexion = Mode;
    DureeRefus = Date;
  };
  bool Lie = false;  // whether the link was made
  const auto SansConnexion = [&] {
    // The reason in words for people, its number in brackets for scripts.
    const int32_t Raison = std::max(RaisonDeconnexion, 0);
    Dire(TexteSansConnexion(Client, Lie, Raison, DureeRefus));
    Ecrire("deconnecte " + std::to_string(Raison));
    return SortieSansConnexion;
  };
  const TypeLogin Login = ConnecterEtIdentifier(Client, Identifiants, DelaiConnexionMs, DelaiReponseMs);
  if (Login.Issue == TypeIssueLogin::SansConnexion) {
    Lie = Client.ConnexionPropre() != 0;
    return SansConnexion();
  }
  Lie = true;
  if (Login.Issue == TypeIssueLogin::SansReponse) {
    Dire(TexteConsole(CLE("KyclientSansReponse")));
    return SortieErreur;
  }
  Ecrire("login " + std::to_string(Login.Etat) + " " + std::to_string(Login.Raison));
  if (Login.Issue == TypeIssueLogin::Refuse) {
    // A wrong password counts against the user at the controller, which says when it checks the
    // next one: said in words, and as a line for scripts.
    const TVxClient::TypeRefusMotDePasse& Refus = Client.RefusMotDePasse();
    if (Login.Raison == MotDePasseIncorrect && Refus.Attente > 0) {
      Ecrire("attente " + std::to_string(Refus.Attente) + (Refus.NonVerifie ? " non-verifie" : ""));
      Dire(TexteConsole(Refus.NonVerifie ? CLE("KyclientMotDePasseNonVerifie") : CLE("KyclientMotDePasseAttente"),
                        {Refus.Attente, int(Login.Etat), int(Login.Raison)}));
    } else {
      Dire(TexteConsole(CLE("KyclientLoginRefuse"), {VersConsole(TexteRaisonLogin(Login.Raison)), int(Login.Etat),
                                                     int(Login.Raison)}));
    }
    return SortieLoginRefuse;
  }
  int Code = SortieUsage;
  if (Options.Commande == "utilisateurs")
    Code = ListerUtilisateurs();
  else if (Options.Commande == "profils")
    Code = ListerProfils(Client);
  else if (Options.Commande == "version")
    Code = Version(Client);
  else if (Options.Commande == "base")
    Code = RecevoirBase(Client, Options.Arguments);
  else if (Options.Commande == "creer-utilisateur")
    Code = CreerUtilisateur(Client, Options.Arguments);
  else if (Options.Commande == "requete")
    Code = Requete(Client, Options.Arguments);
  else if (Options.Commande == "ecouter")
    Code = Ecouter(Client, Options);
  else if (Options.Commande == "sonder")
    Code = Sonder(Client, Options);
  else if (Options.Commande == "exclusif")
    Code = Exclusif(Client, Options);
  else if (Options.Commande == "flux")
    Code = Flux(Client, Options);
  if (Code == SortieUsage) return RefuserLigneDeCommande("kyclient", Options.Commande, CleUsage);
  if (Code == SortieSansConnexion) return SansConnexion();
  Client.Desactiver(MDA_Silencieux, MasqueTcp);
  return Code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> Arguments(argv + 1, argv + argc);
  if (const auto Code = RepondreOptionsCommunes("kyclient", Arguments, CleUsage, GP_Client)) return *Code;
  TOptionsClient Options;
  std::string Erreur;
  if (!AnalyserOptionsClient(Arguments, Options, Erreur)) {
    // Read again with the language module at hand, for the reason in words.
    TLangueConsole Langue;
    TOptionsClient Relues;
    AnalyserOptionsClient(Arguments, Relues, Erreur);
    return RefuserLigneDeCommande("kyclient", Erreur, CleUsage);
  }
  std::string Texte;
  if (Options.Identifiants == "-") {
    Texte.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (plateforme::TypeErreurFichierPrive Refus;
             !plateforme::LireFichierPrive(Options.Identifiants, 4096, Texte, Refus)) {
    TLangueConsole Langue;
    Dire(VersConsole(TexteErreurFichierPrive(Refus, CLE("FichierIdentifiants"), Options.Identifiants)));
    return SortieUsage;
  }
  const std::optional<TIdentifiantsClient> Identifiants = LireIdentifiantsClient(Texte);
  std::fill(Texte.begin(), Texte.end(), '\0');
  if (!Identifiants) {
    TLangueConsole Langue;
    return RefuserLigneDeCommande("kyclient", TexteConsole(CLE("KyclientIdentifiantsVides")), CleUsage);
  }
  QCoreApplication Qt(argc, argv);
  plateforme::TBoucleQt Boucle;
  plateforme::DefinirBoucle(&Boucle);
  TSequenceUnites Unites;
  AjouterUnitesReseauSansBase(Unites);
  Unites.Demarrer();
  // What a box would have shown is said on standard error already: the server's trace file in the
  // user's state folder gets it, and the lines of the base a `base` command writes, only when asked
  // for by KY_TRACES.
  const char* Traces = std::getenv("KY_TRACES");
  if (!Traces || !*Traces) {
    DefinirTraceDialogues([](std::string_view) {});
    DefinirTraceTables([](std::string_view) {});
  }
  const int Code = Executer(Options, *Identifiants);
  Unites.Arreter();
  plateforme::DefinirBoucle(nullptr);
  return Code;
}

// The road as users meet it: the stand-in controller, the server daemon serving a planning and
// clients, each a real process, all on loopback. Every wait is for a printed line or a state the
// daemon announces, with bounds far above what any machine needs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "model/resources/Cours.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/JournalEcritures.h"
#include "tests/platform/EmplacementsEssai.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/PlanningEssai.h"

namespace {

// The program runs on gtest's main: its folders are set before it (tests/platform/EmplacementsEssai.h).
const TEmplacementsProgrammeEssai Emplacements;

using namespace planning_essai;

class BoutEnBout : public TPlanningServiEssai {};

// The same planning served by the console, offscreen, its login known from a credentials file.
class BoutEnBoutConsole : public TPlanningServiEssai {
 protected:
  // Started under the common umask, which lets every account read what is made: the console narrows
  // its own.
  BoutEnBoutConsole() : FMasqueAvant(::umask(022)) {
    Console = true;
    BaseUnite = true;
  }
  ~BoutEnBoutConsole() override { ::umask(FMasqueAvant); }

 private:
  mode_t FMasqueAvant;
};

// A weighting of 40000 (0x9C40), created by its command code.
const std::string CreerPonderation = "0x80070100";
const std::string Valeur40000 = "409C0000";

TEST_F(BoutEnBout, UnClientEcouteLesChangementsDUnAutreEtLesDroitsDuGroupeDecident) {
  auto Auditeur = Lancer(Modification, {"ecouter", "--pendant", "120", "--nombre", "3"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();

  auto Auteur = Lancer(Modification, {"requete", CreerPonderation, "0", Valeur40000});
  EXPECT_EQ(Auteur->Attendre(Patience), 0) << Auteur->Erreur();
  EXPECT_NE(Auteur->Sortie().find("\nstatut 1\n"), std::string::npos) << Auteur->Sortie();

  EXPECT_EQ(Auditeur->Attendre(Patience), 0) << Auditeur->Erreur();
  std::istringstream Lignes(Auditeur->Sortie());
  std::vector<std::string> Vues;
  for (std::string Ligne; std::getline(Lignes, Ligne);) Vues.push_back(Ligne.substr(0, Ligne.find(' ')));
  EXPECT_EQ(Vues, (std::vector<std::string>{"login", "ecoute", "debut", "modif", "fin"})) << Auditeur->Sortie();

  auto Lecteur = Lancer(Consultation, {"requete", CreerPonderation, "0", Valeur40000});
  EXPECT_EQ(Lecteur->Attendre(Patience), 0) << Lecteur->Erreur();
  EXPECT_NE(Lecteur->Sortie().find("\nstatut 0\n"), std::string::npos) << Lecteur->Sortie();
}

TEST_F(BoutEnBout, UnNonAdministrateurNeVoitQueSonMotDePasse) {
  auto Liste = Lancer(Modification, {"utilisateurs"});
  EXPECT_EQ(Liste->Attendre(Patience), 0) << Liste->Erreur();
  const std::string& Texte = Liste->Sortie();
  EXPECT_NE(Texte.find(" MOD modifieur - mot-de-passe\n"), std::string::npos) << Texte;
  for (const std::string Autre : {" SPR superviseur administrateur sans-mot-de-passe\n",
                                  " CON lecteur - sans-mot-de-passe\n"})
    EXPECT_NE(Texte.find(Autre), std::string::npos) << Texte;
}

TEST_F(BoutEnBout, UnUtilisateurCreeParLeServeurEstVuDeTousEtGardeParLeControleur) {
  std::vector<std::unique_ptr<TProcessusEssai>> Auditeurs;
  for (const TypeCompte* C : {&Modification, &Consultation}) {
    Auditeurs.push_back(Lancer(*C, {"ecouter", "--pendant", "120", "--nombre", "1"}));
    ASSERT_TRUE(Auditeurs.back()->AttendreLigne("ecoute", Patience)) << Auditeurs.back()->Erreur();
  }
  auto Creation = Lancer(Superviseur, {"creer-utilisateur", "NEU"});
  EXPECT_EQ(Creation->Attendre(Patience), 0) << Creation->Erreur();
  const auto Numero = Creation->AttendreLigne("utilisateur-cree ", 0);
  ASSERT_TRUE(Numero) << Creation->Sortie();
  for (auto& A : Auditeurs) {
    EXPECT_EQ(A->Attendre(Patience), 0) << A->Erreur();
    EXPECT_NE(A->Sortie().find("\nmodif-utilisateurs "), std::string::npos) << A->Sortie();
  }
  std::stringstream Fichier;
  Fichier << std::ifstream(Utilisateurs).rdbuf();
  EXPECT_NE(Fichier.str().find("utilisateur\t" + *Numero + "\tNEU\t"), std::string::npos) << Fichier.str();
}

// The image received is written as a base named after the file given: its header and table files,
// every byte of the image but its leading name and the sizes of its 43 embedded files. Without
// KY_TRACES the client writes no trace file in the user's state folder.
TEST_F(BoutEnBout, UnClientRecoitLImageDeLaBase) {
  const std::filesystem::path Recue = std::filesystem::path(Dossier.Chemin()) / "recue";
  const std::filesystem::path Etat = std::filesystem::path(Dossier.Chemin()) / "etat-client";
  std::filesystem::create_directory(Recue);
  std::filesystem::create_directory(Etat);
  Environnement.Definir("KY_TRACES", nullptr);
  Environnement.Definir("XDG_STATE_HOME", Etat.c_str());
  auto Reception = Lancer(Consultation, {"base", Recue / "image"});
  EXPECT_EQ(Reception->Attendre(Patience), 0) << Reception->Erreur();
  const auto Taille = Reception->AttendreLigne("base ", 0);
  ASSERT_TRUE(Taille) << Reception->Sortie();
  EXPECT_TRUE(std::filesystem::exists(Recue / "image.SMP"));
  uintmax_t Octets = 256 + 4 * 43;
  for (const auto& Entree : std::filesystem::directory_iterator(Recue)) Octets += Entree.file_size();
  EXPECT_EQ(Octets, std::stoul(*Taille));
  EXPECT_TRUE(std::filesystem::is_empty(Etat));
}

// The seconds a refused login's "attente" line tells, 0 when it has none.
int AttenteDite(TProcessusEssai& Client) {
  const auto Ligne = Client.AttendreLigne("attente ", 0);
  return Ligne ? std::stoi(*Ligne) : 0;
}

// Each wrong password scores against the client's address (every client here comes from
// 127.0.0.1): one alone does not bar it, the third one does, for a while. The right password after
// the first waits the delay the controller tells, its user's.
TEST_F(BoutEnBout, UnMauvaisMotDePasseEstRefuseEtLeTroisiemeEcarteLAdresse) {
  TypeCompte Faux = Modification;
  Faux.MotDePasse = "faux";
  struct TypeEtape {
    const TypeCompte* Compte;
    int Sortie;
    std::string Debut;  // of the output
  };
  const TypeEtape Etapes[] = {
      {&Faux, 2, "login 6 3\nattente 1\n"}, {&Modification, 0, "login "}, {&Faux, 2, "login 6 3\n"},
      {&Faux, 2, "login 6 3\n"},             {&Modification, 3, "deconnecte 5\n"},
  };
  int Attente = 0;
  for (size_t i = 0; i < std::size(Etapes); ++i) {
    SCOPED_TRACE("client " + std::to_string(i + 1));
    std::this_thread::sleep_for(std::chrono::seconds(Etapes[i].Compte == &Modification ? Attente : 0));
    auto Client = Lancer(*Etapes[i].Compte, {"utilisateurs"});
    EXPECT_EQ(Client->Attendre(Patience), Etapes[i].Sortie) << Client->Sortie() << Client->Erreur();
    EXPECT_EQ(Client->Sortie().substr(0, Etapes[i].Debut.size()), Etapes[i].Debut) << Client->Sortie();
    Attente = AttenteDite(*Client);
  }
}

// The same planning served by a server that privileges this machine's addresses, as `make run`
// makes it: no address of its clients is ever barred.
class BoutEnBoutBouclePrivilegiee : public TPlanningServiEssai {
 protected:
  BoutEnBoutBouclePrivilegiee() {
    TexteSecurite =
        "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;"
        "IP:127.0.0.1:127.255.255.255:ParametreSecuriteClientServeur_AdressePrivilegiee:;";
  }
};

// One, three and ten wrong passwords in a row through a client of the server, then the right one
// once the controller checks again: each refusal tells when the user's next password is checked,
// and the right one then logs in. The wrong passwords delay their user only: the server, and the
// controller behind it, bar nobody.
TEST_F(BoutEnBoutBouclePrivilegiee, DesMauvaisMotsDePasseNeRetardentQueLeurUtilisateur) {
  TypeCompte Faux = Modification;
  Faux.MotDePasse = "faux";
  for (const int NombreFaux : {1, 3, 10}) {
    SCOPED_TRACE(NombreFaux);
    int Attente = 0;
    for (int n = 1; n <= NombreFaux; ++n) {
      auto Client = Lancer(Faux, {"profils"});
      EXPECT_EQ(Client->Attendre(Patience), 2) << Client->Sortie() << Client->Erreur();
      EXPECT_EQ(Client->Sortie().substr(0, 10), "login 6 3\n") << Client->Sortie();
      Attente = AttenteDite(*Client);
      EXPECT_GT(Attente, 0) << Client->Sortie();
    }
    std::this_thread::sleep_for(std::chrono::seconds(Attente));
    auto Bon = Lancer(Modification, {"profils"});
    EXPECT_EQ(Bon->Attendre(Patience), 0) << Bon->Sortie() << Bon->Erreur();
    EXPECT_NE(Bon->Sortie().find("\nprofil 1 "), std::string::npos) << Bon->Sortie();
  }
}

// The planning is found by its name through the UDP presence search on loopback: the server that
// announces it is named, then served as by its address. A name nobody announces is not found.
TEST_F(BoutEnBout, UnClientTrouveLePlanningParSonNom) {
  const struct {
    std::string Nom;
    int Sortie;
    std::string Debut;  // of the output
  } Cas[] = {
      {"planning", 0, "serveur 127.0.0.1:" + PortPlanning + "\nlogin 0 "},
      {"planning.SMP", 0, "serveur 127.0.0.1:" + PortPlanning + "\nlogin 0 "},
      {"autre", 3, "introuvable autre\n"},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    auto Client = Lancer(Modification, {"utilisateurs"}, {"--chercher", C.Nom, "--port-udp", PortPresence});
    EXPECT_EQ(Client->Attendre(Patience), C.Sortie) << Client->Sortie() << Client->Erreur();
    EXPECT_EQ(Client->Sortie().substr(0, C.Debut.size()), C.Debut) << Client->Sortie();
  }
}

// The version a peer asks for is the one the server's host record announces (its numbers: the host
// record carries no text): the program's own, not the network layer's built-in one.
TEST_F(BoutEnBout, LaVersionRepondueEstCelleQueLHoteAnnonce) {
  auto Client = Lancer(Consultation, {"version"});
  EXPECT_EQ(Client->Attendre(Patience), 0) << Client->Sortie() << Client->Erreur();
  const auto Repondue = Client->AttendreLigne("version ", 0);
  const auto Annoncee = Client->AttendreLigne("version-hote ", 0);
  ASSERT_TRUE(Repondue && Annoncee) << Client->Sortie();
  const std::string Numeros = Repondue->substr(0, Repondue->find(' '));
  EXPECT_EQ(Numeros, Annoncee->substr(0, Annoncee->find(' ')));
  EXPECT_EQ(Numeros.rfind("5.0.6.", 0), 0u) << *Repondue;
}

TEST_F(BoutEnBout, SansControleurPlusPersonneNEntre) {
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(5), 0) << ProcessusControleur->Erreur();
  ProcessusControleur.reset();
  auto Seul = Lancer(Modification, {"utilisateurs"});
  EXPECT_EQ(Seul->Attendre(Patience), 3) << Seul->Erreur();
  EXPECT_EQ(Seul->Sortie(), "deconnecte 3\n");
}

// Many requests on one session: each answered one is printed with its number, in order; a stream
// with a bad line sends nothing, and standard input cannot carry both the credentials and a stream.
TEST_F(BoutEnBout, UnFluxEnvoieSesRequetesSurUneSessionEtNommeChaqueReponse) {
  const std::string Fichier = Dossier / "flux";
  std::ofstream(Fichier) << "# two weightings\n" << CreerPonderation << " 0 419C0000\n\n" << CreerPonderation
                         << " 0 429C0000\n";
  auto Flux = Lancer(Modification, {"flux", Fichier});
  EXPECT_EQ(Flux->Attendre(Patience), 0) << Flux->Erreur();
  std::istringstream Lignes(Flux->Sortie());
  std::vector<std::string> Vues;
  // Each line without the answer's bytes.
  for (std::string Ligne; std::getline(Lignes, Ligne);)
    if (Ligne.rfind("login ", 0) != 0) Vues.push_back(Ligne.substr(0, Ligne.find(' ', 11)));
  EXPECT_EQ(Vues, (std::vector<std::string>{"flux", "repondue 1 1", "repondue 2 1", "flux 2 2"}))
      << Flux->Sortie();

  std::ofstream(Fichier) << CreerPonderation << " 0 439C0000\n" << CreerPonderation << " zero\n";
  auto Mauvais = Lancer(Modification, {"flux", Fichier});
  EXPECT_EQ(Mauvais->Attendre(Patience), 64);
  EXPECT_EQ(Mauvais->Sortie().find("flux"), std::string::npos) << Mauvais->Sortie();
  EXPECT_NE(Mauvais->Erreur().find("ligne 2 "), std::string::npos) << Mauvais->Erreur();
  auto Entree = Lancer(Modification, {"flux", "-"});
  EXPECT_EQ(Entree->Attendre(Patience), 64);
}

// The commands of the reference tables, of the families and of the family assignments, on the unit
// base: one creation of each family through the daemon while another client sees each request's rows;
// then the daemon serves the base again and a request naming each new row by its identifier succeeds.
class BoutEnBoutTablesReference : public TPlanningServiEssai {
 protected:
  BoutEnBoutTablesReference() { BaseUnite = true; }

  // A short-string field of Largeur characters, in hexadecimal.
  static std::string Chaine(std::string_view Texte, size_t Largeur) {
    std::string Hexa = Octet(static_cast<uint8_t>(Texte.size()));
    for (const char c : Texte) Hexa += Octet(static_cast<uint8_t>(c));
    return Hexa + std::string(2 * (Largeur - Texte.size()), '0');
  }
  static std::string Octet(uint8_t O) {
    static const char Chiffres[] = "0123456789ABCDEF";
    return {Chiffres[O >> 4], Chiffres[O & 15]};
  }
  static std::string Entier(uint32_t V) {
    std::string Hexa;
    for (int i = 0; i < 4; ++i) Hexa += Octet(static_cast<uint8_t>(V >> (8 * i)));
    return Hexa;
  }
  static uint32_t LireEntier(const std::string& Hexa) {
    uint32_t V = 0;
    for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<uint32_t>(std::stoul(Hexa.substr(2 * i, 2), nullptr, 16));
    return V;
  }

  // The stream of Requetes ("CODE VALUE HEX" each) sent on one session; for each, its status and the
  // bytes of its answer in hexadecimal.
  std::vector<std::pair<int, std::string>> Envoyer(const std::vector<std::string>& Requetes,
                                                   const TypeCompte& Compte = Modification) {
    const std::string Fichier = Dossier / "flux";
    std::ofstream Flux(Fichier, std::ios::trunc);
    for (const std::string& R : Requetes) Flux << R << "\n";
    Flux.close();
    auto Client = Lancer(Compte, {"flux", Fichier});
    EXPECT_EQ(Client->Attendre(Patience), 0) << Client->Erreur();
    std::vector<std::pair<int, std::string>> Reponses;
    std::istringstream Lignes(Client->Sortie());
    for (std::string Ligne; std::getline(Lignes, Ligne);) {
      std::istringstream Mots(Ligne);
      std::string Mot, Hexa;
      int Numero = 0, Statut = 0;
      if (Mots >> Mot && Mot == "repondue" && Mots >> Numero >> Statut) {
        Mots >> Hexa;
        Reponses.emplace_back(Statut, Hexa);
      }
    }
    EXPECT_EQ(Reponses.size(), Requetes.size()) << Client->Sortie();
    return Reponses;
  }

  // The identifier of a resource of the served base: its row's place in the resources' file (560
  // bytes a row, the code a short string at 112); 0 when none.
  uint32_t IdentRessource(std::string_view Code) const {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / "planning.RES", std::ios::binary).rdbuf();
    const std::string Octets = Fichier.str();
    constexpr size_t Ligne = 560, DecalageCode = 112;
    for (size_t Debut = Ligne; Debut + Ligne <= Octets.size(); Debut += Ligne)
      if (static_cast<uint8_t>(Octets[Debut + DecalageCode]) == Code.size() &&
          Octets.compare(Debut + DecalageCode + 1, Code.size(), Code) == 0)
        return static_cast<uint32_t>(Debut);
    return 0;
  }
  // The first of the unit base's teachers PR001 to PR003 that is not among Tenues; 0 when none.
  uint32_t ProfesseurHorsDe(const std::vector<uint32_t>& Tenues) const {
    for (const char* Code : {"PR001", "PR002", "PR003"})
      if (const uint32_t P = IdentRessource(Code);
          P != 0 && std::find(Tenues.begin(), Tenues.end(), P) == Tenues.end())
        return P;
    return 0;
  }

  // What the listener saw once it saw Requetes requests end (or its patience ran out), then stopped:
  // per request, its lines starting with Prefixe.
  static std::vector<std::vector<std::string>> Recueillir(TProcessusEssai& Auditeur, size_t Requetes,
                                                          const std::string& Prefixe) {
    std::vector<std::vector<std::string>> Vus;
    for (int Essai = 0; Essai < 10 * Patience; ++Essai) {
      Auditeur.Recueillir();
      Vus.clear();
      std::istringstream Lignes(Auditeur.Sortie());
      for (std::string Ligne; std::getline(Lignes, Ligne);) {
        if (Ligne.rfind("debut ", 0) == 0) Vus.emplace_back();
        if (Ligne.rfind(Prefixe, 0) == 0 && !Vus.empty()) Vus.back().push_back(Ligne);
      }
      if (Vus.size() >= Requetes && Auditeur.Sortie().rfind("fin ") > Auditeur.Sortie().rfind("debut ")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Auditeur.Signaler(SIGTERM);
    Auditeur.Attendre(Patience);
    return Vus;
  }
};

TEST_F(BoutEnBoutTablesReference, ChaqueFamilleRepondDiffuseEtGardeSesLignes) {
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();

  // Creations that need no other new row; each answers its identifier but those of the quotas.
  const std::vector<std::string> Creations = {
      "0x80060100 0 " + Chaine("Dr", 5),
      "0x80080100 0 " + Chaine("Trim", 10),
      "0x80180100 0 " + Chaine("GE", 8),
      // The first teacher's quota row (the first slot of its table, of 212 bytes) goes, then comes
      // back with the rows of every teacher that has none.
      "0x80220300 212",
      "0x80220101 0",
      "0x80250100 0 " + Chaine("Vacataire", 30) + "00" + Entier(143500) + Entier(10) + Entier(0),
      "0x80280100 0 " + Chaine("FRA", 3) + Chaine("France", 30) + Chaine("FR", 30),
      "0x80290001 0 " + Chaine("Lyon", 30),
      "0x802E0100 0 " + Chaine("Concours", 60),
      "0x800B0100 0 03" + Chaine("Options", 13),
  };
  const auto Premieres = Envoyer(Creations);
  ASSERT_EQ(Premieres.size(), Creations.size());
  std::vector<uint32_t> Idents;
  for (size_t i = 0; i < Premieres.size(); ++i) {
    EXPECT_EQ(Premieres[i].first, 1) << Creations[i];
    if (i != 3 && i != 4) {
      ASSERT_EQ(Premieres[i].second.size(), 8u) << Creations[i];
      Idents.push_back(LireEntier(Premieres[i].second));
    }
  }
  const uint32_t Famille = Idents.back();
  // A sub-family of the new family, then the first two students (the unit base's first rows of their
  // table, whose identifiers are their slots) assigned to its first sub-family.
  constexpr uint32_t LigneEleve = 536;
  const std::vector<std::string> Suivantes = {
      "0x800C0100 0 " + Entier(Famille) + Chaine("Latin", 13) + "0000",
      "0x80130101 0 " + Entier(1) + Entier(Famille) + "03000000" + Entier(2) + Entier(LigneEleve) +
          Entier(2 * LigneEleve),
  };
  const auto Secondes = Envoyer(Suivantes);
  ASSERT_EQ(Secondes.size(), 2u);
  EXPECT_EQ(Secondes[0].first, 1);
  Idents.push_back(LireEntier(Secondes[0].second));
  EXPECT_EQ(Secondes[1], (std::pair<int, std::string>{1, "00000000"}));

  // The listener saw each request from its begin to its end, with the rows it inserted.
  const size_t Requetes = Creations.size() + Suivantes.size();
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, Requetes, "modif 0 ");
  ASSERT_EQ(Vus.size(), Requetes) << Auditeur->Sortie();
  for (size_t i = 0; i < Requetes; ++i) {
    const size_t Attendues = i == 3 ? 0 : i == Requetes - 1 ? 2 : 1;  // a deletion; two students
    EXPECT_EQ(Vus[i].size(), Attendues) << i << "\n" << Auditeur->Sortie();
  }
  // "modif 0 TABLE IDENT SIZE": the identifiers of a quota row and of an assignment.
  const auto IdentVu = [](const std::string& Ligne) {
    std::istringstream Mots(Ligne);
    std::string Mot;
    uint32_t Operation = 0, Table = 0, Ident = 0;
    Mots >> Mot >> Operation >> Table >> Ident;
    return Ident;
  };
  ASSERT_FALSE(Vus[4].empty());
  ASSERT_FALSE(Vus.back().empty());
  const uint32_t Quotites = IdentVu(Vus[4][0]), Affectation = IdentVu(Vus.back()[0]);

  ServirDeNouveau();
  const std::vector<std::string> Renommages = {
      "0x80060201 " + std::to_string(Idents[0]) + " " + Chaine("Pr", 5),
      "0x80080201 " + std::to_string(Idents[1]) + " " + Chaine("Trimestre", 10),
      "0x80180200 " + std::to_string(Idents[2]) + " " + Chaine("GF", 8),
      "0x80220300 " + std::to_string(Quotites),
      "0x80250201 " + std::to_string(Idents[3]) + " " + Chaine("Contractuel", 30),
      "0x80280201 " + std::to_string(Idents[4]) + " " + Chaine("FR", 3),
      "0x80290200 " + std::to_string(Idents[5]) + " " + Chaine("Lyon 2", 30),
      "0x802E0201 " + std::to_string(Idents[6]) + " " + Chaine("Dossier", 60),
      "0x800B0201 " + std::to_string(Idents[7]) + " " + Chaine("Langues", 13),
      "0x800C0201 " + std::to_string(Idents[8]) + " " + Chaine("Grec", 13),
      "0x80130300 " + std::to_string(Affectation),
  };
  const auto Dernieres = Envoyer(Renommages);
  ASSERT_EQ(Dernieres.size(), Renommages.size());
  for (size_t i = 0; i < Dernieres.size(); ++i) EXPECT_EQ(Dernieres[i].first, 1) << Renommages[i];
}

// One request of each family of the typologies, cursus, modules, cursus-module relations, subject
// contributions and contributions per period: each answers, each row is broadcast, and once the daemon
// serves the base again a request naming each new row by its identifier succeeds.
TEST_F(BoutEnBoutTablesReference, LesFamillesDesCursusEtDesApportsRepondentDiffusentEtGardentLeursLignes) {
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  // The first rows of the subjects (228 bytes) and of the resources (560 bytes): their identifiers
  // are their slots.
  constexpr uint32_t PremiereMatiere = 228, PremiereRessource = 560;
  const auto Ident = [this](const std::vector<std::string>& Requetes) {
    std::vector<uint32_t> Idents;
    for (const auto& [Statut, Hexa] : Envoyer(Requetes)) {
      EXPECT_EQ(Statut, 1) << Hexa;
      EXPECT_EQ(Hexa.size(), 8u);
      Idents.push_back(Hexa.size() == 8 ? LireEntier(Hexa) : 0);
    }
    return Idents;
  };
  // A typology in the in-memory order (name at 8, structure 1 at 28), a cursus, a module by its name.
  const std::vector<uint32_t> Premiers = Ident({
      "0x800D0100 0 " + std::string(16, '0') + Chaine("Magistral", 13) + std::string(12, '0') + "01000000",
      "0x80100100 0 " + Chaine("Sciences", 30) + Chaine("S1", 20),
      "0x80340100 0 " + Chaine("Algebre", 30),
  });
  ASSERT_EQ(Premiers.size(), 3u);
  const uint32_t Typologie = Premiers[0], Cursus = Premiers[1], Module = Premiers[2];
  const std::vector<uint32_t> Seconds = Ident({
      "0x80350100 0 " + Entier(Cursus) + Entier(Module),
      "0x80160100 0 " + Entier(10) + Entier(PremiereMatiere) + Entier(Typologie) + Entier(Cursus) +
          "00000000",
  });
  ASSERT_EQ(Seconds.size(), 2u);
  const uint32_t Relation = Seconds[0], Apport = Seconds[1];
  const std::vector<uint32_t> Troisiemes = Ident(
      {"0x80360100 0 " + Entier(PremiereRessource) + Entier(Apport) + Entier(0) + Entier(0) + "00000000"});
  ASSERT_EQ(Troisiemes.size(), 1u);
  const uint32_t Periode = Troisiemes[0];

  // The listener saw each request with the one row it inserted.
  constexpr size_t Requetes = 6;
  std::vector<size_t> Vus;
  for (int Essai = 0; Essai < 10 * Patience; ++Essai) {
    Auditeur->Recueillir();
    Vus.clear();
    std::istringstream Lignes(Auditeur->Sortie());
    for (std::string Ligne; std::getline(Lignes, Ligne);) {
      if (Ligne.rfind("debut ", 0) == 0) Vus.push_back(0);
      if (Ligne.rfind("modif 0 ", 0) == 0 && !Vus.empty()) ++Vus.back();
    }
    if (Vus.size() >= Requetes && Auditeur->Sortie().rfind("fin ") > Auditeur->Sortie().rfind("debut "))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Auditeur->Signaler(SIGTERM);
  Auditeur->Attendre(Patience);
  EXPECT_EQ(Vus, std::vector<size_t>(Requetes, 1)) << Auditeur->Sortie();

  ServirDeNouveau();
  const std::vector<std::string> Changements = {
      "0x800D0202 " + std::to_string(Typologie) + " " + Entier(3),
      "0x80100201 " + std::to_string(Cursus) + " " + Chaine("Lettres", 30),
      "0x80340202 " + std::to_string(Module) + " " + Chaine("ALG", 20),
      // The disk row: value, subject, kind, element, typology.
      "0x80160200 " + std::to_string(Apport) + " " + Entier(20) + Entier(PremiereMatiere) + "00000000" +
          Entier(Cursus) + Entier(Typologie),
      "0x80360300 " + std::to_string(Periode),
      "0x80350303 " + std::to_string(Relation),
  };
  const auto Reponses = Envoyer(Changements);
  ASSERT_EQ(Reponses.size(), Changements.size());
  for (size_t i = 0; i < Reponses.size(); ++i) EXPECT_EQ(Reponses[i].first, 1) << Changements[i];
}

// The unavailabilities on the unit base: one request of each of the families 0x1D, 0x1E and 0x1F
// answered while another client sees its rows; the daemon then serves the base again and the removal
// of each finds its row (the listener sees it deleted).
class BoutEnBoutIndisponibilites : public BoutEnBoutTablesReference {
 protected:
  // Weeks 1 to 10, day Jour, places Debut to Fin, strict: the request of families 0x1D and 0x1E.
  static std::string Demande(uint32_t Jour, uint32_t Debut, uint32_t Fin) {
    return "01FE070000000000" + Entier(Jour) + Entier(Jour) + Entier(Debut) + Entier(Fin);
  }
  // The row changes the listener saw, per request ("modif OPERATION"), once Requetes were seen.
  static std::vector<std::vector<std::string>> Vus(TProcessusEssai& Auditeur, size_t Requetes) {
    std::vector<std::vector<std::string>> Vus = Recueillir(Auditeur, Requetes, "modif ");
    for (auto& Lignes : Vus)
      for (std::string& Ligne : Lignes) Ligne.resize(std::min<size_t>(Ligne.size(), 7));
    return Vus;
  }
};

TEST_F(BoutEnBoutIndisponibilites, ChaqueFamilleRepondDiffuseEtRetrouveSesLignes) {
  // The resources' identifiers are their slots (560-byte rows): the set answers those that exist.
  std::string Candidats = Entier(40);
  for (uint32_t Slot = 1; Slot <= 40; ++Slot) Candidats += Entier(560 * Slot);
  const auto Trouvees = Envoyer({"0x801F0303 0 " + Candidats});
  ASSERT_EQ(Trouvees.size(), 1u);
  ASSERT_EQ(Trouvees[0].first, 1);
  ASSERT_GE(Trouvees[0].second.size(), 16u);
  const std::string Ressource = std::to_string(LireEntier(Trouvees[0].second.substr(8, 8)));
  const std::string Cours = std::to_string(102);  // the first course's slot (102-byte rows)

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const std::vector<std::string> Saisies = {
      "0x801D0001 " + Ressource + " " + Demande(0, 0, 1),
      "0x801E0001 " + Cours + " " + Demande(1, 2, 3),
      "0x801F0100 0 " + Entier(static_cast<uint32_t>(std::stoul(Ressource))) + "1E000000" + Entier(10) + Entier(11) +
          "FE0700000000000" "0",
  };
  const auto Reponses = Envoyer(Saisies);
  ASSERT_EQ(Reponses.size(), Saisies.size());
  EXPECT_EQ(Reponses[0], (std::pair<int, std::string>{1, "00"}));
  EXPECT_EQ(Reponses[1], (std::pair<int, std::string>{1, "00"}));
  EXPECT_EQ(Reponses[2].first, 1);
  const auto VusSaisies = Vus(*Auditeur, Saisies.size());
  ASSERT_EQ(VusSaisies.size(), Saisies.size()) << Auditeur->Sortie();
  for (const auto& V : VusSaisies) EXPECT_EQ(V, std::vector<std::string>{"modif 0"}) << Auditeur->Sortie();

  ServirDeNouveau();
  auto Second = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Second->AttendreLigne("ecoute", Patience)) << Second->Sortie() << Second->Erreur();
  const std::vector<std::string> Retraits = {
      "0x801D0003 " + Ressource + " " + Demande(0, 0, 1),
      "0x801E0003 " + Cours + " " + Demande(1, 2, 3),
      "0x801F0301 0 " + Entier(static_cast<uint32_t>(std::stoul(Ressource))) + "1E000000" + std::string(32, '0'),
  };
  const auto Fins = Envoyer(Retraits);
  ASSERT_EQ(Fins.size(), Retraits.size());
  for (const auto& F : Fins) EXPECT_EQ(F.first, 1);
  const auto VusRetraits = Vus(*Second, Retraits.size());
  ASSERT_EQ(VusRetraits.size(), Retraits.size()) << Second->Sortie();
  for (const auto& V : VusRetraits) EXPECT_EQ(V, std::vector<std::string>{"modif 2"}) << Second->Sortie();
}

// The students, their memberships and the links between parts through the daemon on the unit base: a
// student made, put in a part, the part linked to a part of another class while the base manages by
// students, then that switched off, which deletes the link; a listener sees each request's rows; then
// the daemon serves the base again and requests naming the new student and membership succeed.
TEST_F(BoutEnBoutTablesReference, LesElevesLeursAppartenancesEtLeursLiens) {
  const uint32_t AG2 = IdentRessource("6e A G2"), BG2 = IdentRessource("6e B G2");
  ASSERT_NE(AG2, 0u);
  ASSERT_NE(BG2, 0u);
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();

  std::string Creation = Chaine("Martin", 25) + Chaine("Paul", 25) + "00000000";
  Creation += "0000000000D8E340";  // 40640.0, little-endian
  const auto Premieres = Envoyer({"0x80010500 0 01", "0x802A0001 0 " + Creation});
  ASSERT_EQ(Premieres.size(), 2u);
  EXPECT_EQ(Premieres[1].first, 1);
  ASSERT_EQ(Premieres[1].second.size(), 8u);
  const uint32_t Eleve = LireEntier(Premieres[1].second);
  const auto Secondes = Envoyer({
      "0x802B0002 0 " + Entier(AG2) + Entier(0) + Entier(1) + Entier(Eleve),
      "0x802F0101 0 " + Entier(AG2) + Entier(BG2) + "01000000",
      "0x80010500 0 00",
  });
  ASSERT_EQ(Secondes.size(), 3u);
  EXPECT_EQ(Secondes[0], (std::pair<int, std::string>{1, Entier(1) + Entier(Eleve)}));
  EXPECT_EQ(Secondes[1].first, 1);

  // Per request, the rows it changed as "modif OPERATION TABLE IDENT SIZE".
  constexpr size_t Requetes = 5;
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, Requetes, "modif ");
  ASSERT_EQ(Vus.size(), Requetes) << Auditeur->Sortie();
  const auto Mots = [](const std::string& Ligne) {
    std::istringstream Flux(Ligne);
    std::vector<std::string> R;
    for (std::string Mot; Flux >> Mot;) R.push_back(Mot);
    return R;
  };
  // The membership: its part's headcount, then the row of 12 bytes inserted.
  uint32_t Appartenance = 0;
  for (const std::string& Ligne : Vus[2])
    if (const auto M = Mots(Ligne); M.size() >= 5 && M[1] == "0" && M[4] == "12") Appartenance = std::stoul(M[3]);
  EXPECT_NE(Appartenance, 0u) << Auditeur->Sortie();
  // The link, both ways; then both deleted by the switch.
  const auto Compter = [&](const std::vector<std::string>& Lignes, const std::string& Operation) {
    size_t N = 0;
    for (const std::string& Ligne : Lignes)
      if (const auto M = Mots(Ligne); M.size() >= 5 && M[1] == Operation && M[4] == "12") ++N;
    return N;
  };
  EXPECT_EQ(Compter(Vus[3], "0"), 2u) << Auditeur->Sortie();
  EXPECT_EQ(Compter(Vus[4], "2"), 2u) << Auditeur->Sortie();

  ServirDeNouveau();
  const auto Dernieres = Envoyer({
      "0x802A0200 " + std::to_string(Eleve) + " " + Chaine("Martin-Durand", 25),
      "0x802F0302 0 " + Entier(AG2) + Entier(BG2) + "01000000",
      "0x802B0300 " + std::to_string(Appartenance) + " 0000",
      "0x802A0300 " + std::to_string(Eleve) + " 00",
  });
  ASSERT_EQ(Dernieres.size(), 4u);
  EXPECT_EQ(Dernieres[0].first, 1);
  EXPECT_EQ(Dernieres[1].first, 0);  // the link went with the switch
  EXPECT_EQ(Dernieres[2].first, 1);
  EXPECT_EQ(Dernieres[3].first, 1);
}

// The base's files, by name, with their bytes: those the daemon writes rows and parameters into. The
// write-ahead log is left out: the daemon empties it at its checkpoints, whenever they fall.
std::map<std::string, std::string> FichiersBase(const std::filesystem::path& Dossier) {
  std::map<std::string, std::string> Fichiers;
  for (const auto& Entree : std::filesystem::directory_iterator(Dossier)) {
    const std::string Nom = Entree.path().filename();
    if (!Entree.is_regular_file() || Nom.rfind("planning.", 0) != 0 || Nom == "planning.LOG" ||
        Nom == std::string("planning") + ExtensionJournal)
      continue;
    std::stringstream Octets;
    Octets << std::ifstream(Entree.path(), std::ios::binary).rdbuf();
    Fichiers[Nom] = Octets.str();
  }
  return Fichiers;
}

// A double as a request carries it: 8 bytes, little-endian, in hexadecimal.
std::string Reel(double Valeur) {
  uint64_t Bits = 0;
  std::memcpy(&Bits, &Valeur, sizeof Bits);
  static const char Chiffres[] = "0123456789ABCDEF";
  std::string Hexa;
  for (int i = 0; i < 8; ++i, Bits >>= 8) Hexa += {Chiffres[(Bits >> 4) & 15], Chiffres[Bits & 15]};
  return Hexa;
}

// Every floating value of a request is a date or a time of day, checked by the one request reader:
// NaN, the infinities and 1e300 in each such field of each family (the year's first date and the
// export's hour, the holidays, the students' birth dates) are refused, and so is, in every family, a
// short string whose length byte announces more than the bytes that follow: status 0, no file of the
// base changed, nothing broadcast. The same requests with sound values are taken.
TEST_F(BoutEnBoutTablesReference, LesValeursFlottantesEtLesChainesMalFormeesSontRefusees) {
  ASSERT_EQ(Envoyer({"0x80010500 0 01"}).at(0).first, 1);  // a base managed by students
  constexpr uint32_t PremierEleve = 536;  // the first row of the students' file
  const std::map<std::string, std::string> Avant = FichiersBase(Dossier.Chemin());
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();

  // Per floating field, its request around the value V; a date beside it where the request has two.
  const std::string Date = Reel(46000);
  const std::vector<std::function<std::string(const std::string&)>> ChampsFlottants = {
      [](const std::string& V) { return "0x80010000 0 " + V; },
      [](const std::string& V) { return "0x80010C00 0 00000000" "0102" "0000" + V + Entier(12) + "00000000"; },
      [](const std::string& V) { return "0x80090100 0 " + V; },
      [&](const std::string& V) { return "0x80090101 0 " + V + Date; },
      [&](const std::string& V) { return "0x80090101 0 " + Date + V; },
      [](const std::string& V) { return "0x80090301 0 " + V; },
      [&](const std::string& V) { return "0x80090302 0 " + Date + V; },
      [&](const std::string& V) { return "0x80090500 0 " + V + Date; },
      [](const std::string& V) {
        return "0x802A0001 0 " + Chaine("Martin", 25) + Chaine("Paul", 25) + "00000000" + V;
      },
      [](const std::string& V) { return "0x802A0203 " + std::to_string(PremierEleve) + " " + V; },
  };
  std::vector<std::string> Refusees;
  for (const double V : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 1e300})
    for (const auto& Champ : ChampsFlottants) Refusees.push_back(Champ(Reel(V)));
  // A length of 200 before "AB": the whole request, or the last field of a row.
  const std::string Tronquee = "C84142";
  for (const std::string& Requete : {
           "0x80060100 0 " + Tronquee,                          // a civility
           "0x80080100 0 " + Tronquee,                          // a calendar
           "0x80100100 0 " + Chaine("Sciences", 30) + Tronquee,  // a cursus's code
           "0x80290001 0 " + Tronquee,                          // a place
           "0x80340100 0 " + Tronquee,                          // a module
           "0x802A0200 " + std::to_string(PremierEleve) + " " + Tronquee,  // a student's name
       })
    Refusees.push_back(Requete);
  for (const auto& [Statut, Hexa] : Envoyer(Refusees)) EXPECT_EQ(Statut, 0) << Hexa;
  EXPECT_TRUE(Avant == FichiersBase(Dossier.Chemin()));

  // The sound forms, each taken: the floating fields with dates, the strings with their text whole.
  std::vector<std::string> Prises;
  for (const auto& Champ : ChampsFlottants) Prises.push_back(Champ(Date));
  Prises.insert(Prises.end(), {"0x80060100 0 024142", "0x80290001 0 024142"});
  const auto Reponses = Envoyer(Prises);
  for (size_t i = 0; i < Reponses.size(); ++i) EXPECT_EQ(Reponses[i].first, 1) << Prises[i];
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, Refusees.size() + Prises.size(), "modif ");
  ASSERT_EQ(Vus.size(), Refusees.size() + Prises.size()) << Auditeur->Sortie();
  for (size_t i = 0; i < Refusees.size(); ++i) EXPECT_TRUE(Vus[i].empty()) << Refusees[i];
}

// The subjects, their relations and the resources' relations to subjects through the daemon on the
// unit base: a subject made (related to itself), related to the first subject, given to the teacher
// PR001, renamed, while a listener sees each request's rows; then the daemon serves the base again and
// the deletions of each relation row and of the subject find them.
TEST_F(BoutEnBoutTablesReference, LesMatieresEtLeursRelations) {
  constexpr uint32_t PremiereMatiere = 228;
  const uint32_t Professeur = IdentRessource("PR001");
  ASSERT_NE(Professeur, 0u);
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Creation = Envoyer({"0x800E0100 0 " + Chaine("HG", 16) + Chaine("Histoire", 30)});
  ASSERT_EQ(Creation.size(), 1u);
  ASSERT_EQ(Creation[0].first, 1);
  const uint32_t Matiere = LireEntier(Creation[0].second);
  const auto Relations = Envoyer({
      "0x800F0100 0 " + Entier(PremiereMatiere) + Entier(Matiere),
      "0x80330100 0 00000000" + Entier(Professeur) + Entier(Matiere),
      "0x800E0202 " + std::to_string(Matiere) + " " + Chaine("Histoire-Geo", 30),
  });
  ASSERT_EQ(Relations.size(), 3u);
  for (const auto& [Statut, Hexa] : Relations) EXPECT_EQ(Statut, 1) << Hexa;
  ASSERT_EQ(Relations[0].second.size(), 8u);
  ASSERT_EQ(Relations[1].second.size(), 8u);
  const uint32_t RelationMatieres = LireEntier(Relations[0].second), RelationRessource = LireEntier(Relations[1].second);

  // Per request, the sizes of the rows it changed ("modif OPERATION TABLE IDENT SIZE"): the subject and
  // its relation to itself, the pair, the teacher's relation, the subject again.
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 4, "modif ");
  std::vector<std::vector<std::string>> Tailles;
  for (const auto& Lignes : Vus) {
    Tailles.emplace_back();
    for (const std::string& Ligne : Lignes) Tailles.back().push_back(Ligne.substr(Ligne.rfind(' ') + 1));
  }
  EXPECT_EQ(Tailles, (std::vector<std::vector<std::string>>{{"228", "8"}, {"8", "8"}, {"12"}, {"228"}}))
      << Auditeur->Sortie();

  ServirDeNouveau();
  const auto Dernieres = Envoyer({
      "0x800F0300 " + std::to_string(RelationMatieres),
      "0x80330301 " + std::to_string(RelationRessource),
      "0x800E0300 " + std::to_string(Matiere),
      "0x800E0300 " + std::to_string(Matiere),
  });
  ASSERT_EQ(Dernieres.size(), 4u);
  EXPECT_EQ(Dernieres[0].first, 1);
  EXPECT_EQ(Dernieres[1].first, 1);
  EXPECT_EQ(Dernieres[2].first, 1);
  EXPECT_EQ(Dernieres[3].first, 0);  // gone
}

// The resources' fields, their relations, the class and room labels and the partitions through the
// daemon on the unit base: a teacher renamed, a part related to a group, a class and a room labelled,
// a partition made, while a listener sees each request's rows; then whole resources, grants and a
// partition copy; then the daemon serves the base again: the new texts are in the tables' files and
// the new rows are found by identifier, the deleted class is not.
TEST_F(BoutEnBoutTablesReference, LesRessourcesLeursRelationsLibellesEtPartitions) {
  const uint32_t Professeur = IdentRessource("PR001"), Classe = IdentRessource("6e A"),
                 Salle1 = IdentRessource("S101"), Latin = IdentRessource("LATIN"),
                 Partie = IdentRessource("6e A G1");
  ASSERT_NE(Professeur, 0u);
  ASSERT_NE(Classe, 0u);
  ASSERT_NE(Salle1, 0u);
  ASSERT_NE(Latin, 0u);
  ASSERT_NE(Partie, 0u);
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Reponses = Envoyer({
      "0x80110201 " + std::to_string(Professeur) + " " + Chaine("Zorro", 30),
      "0x80140100 0 " + Entier(Latin) + Entier(Partie) + "00",
      "0x80170100 0 " + Chaine("Sixieme A", 73) + "0000" + Entier(Classe),
      "0x802C0100 0 " + Chaine("Salle des fetes", 73) + "0000" + Entier(Salle1),
      "0x80120100 0 " + Chaine("Langues", 30) + "00" + Entier(Classe),
  });
  ASSERT_EQ(Reponses.size(), 5u);
  for (const auto& [Statut, Hexa] : Reponses) EXPECT_EQ(Statut, 1) << Hexa;
  ASSERT_EQ(Reponses[1].second.size(), 8u);
  ASSERT_EQ(Reponses[4].second.size(), 8u);
  const uint32_t Relation = LireEntier(Reponses[1].second), Partition = LireEntier(Reponses[4].second);

  // Per request, the size of the first row it changed ("modif OPERATION TABLE IDENT SIZE"): the
  // teacher, the relation, the two labels, the partition.
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 5, "modif ");
  std::vector<std::string> Premieres;
  for (const auto& Lignes : Vus)
    if (!Lignes.empty()) Premieres.push_back(Lignes.front().substr(Lignes.front().rfind(' ') + 1));
  ASSERT_EQ(Premieres.size(), 5u) << Auditeur->Sortie();
  EXPECT_EQ(Premieres[0], "560");
  EXPECT_EQ(Premieres[2], "80");
  EXPECT_EQ(Premieres[3], "80");
  EXPECT_EQ(Premieres[4], "44");

  // Whole resources, grants, a partition copy and a partition relation: a class made with its
  // headcount, a class with students and courses deleted, a room and a course granted, the new
  // partition copied into its own class (its name taken: "Langues2"), a partition relation (in
  // memory: answered, never sent).
  const uint32_t ClasseB = IdentRessource("6e B"), PartieA = IdentRessource("6e A G1");
  ASSERT_NE(ClasseB, 0u);
  auto Second = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Second->AttendreLigne("ecoute", Patience)) << Second->Sortie() << Second->Erreur();
  const std::string Grant = "01" + Chaine("ABC", 32);
  const auto Vies = Envoyer({
      "0x80110100 0 02" + Chaine("Cinquieme C", 30) + Chaine("", 30) + Chaine("5e C", 16) + Entier(0) +
          Entier(28) + "01000000",
      "0x80110300 " + std::to_string(ClasseB),
      "0x80200100 " + std::to_string(Salle1) + " " + Grant,
      "0x80210100 102 " + Grant,  // the first course's slot (102-byte rows)
      "0x80120101 " + std::to_string(Partition) + " " + Entier(Classe),
      "0x80150100 0 " + Entier(Partition) + Entier(PartieA),
  });
  ASSERT_EQ(Vies.size(), 6u);
  for (const auto& [Statut, Hexa] : Vies) EXPECT_EQ(Statut, 1) << Hexa;
  for (const size_t i : {0u, 2u, 3u, 4u}) ASSERT_EQ(Vies[i].second.size(), 8u) << i;
  EXPECT_EQ(Vies[5].second, "");
  const uint32_t NouvelleClasse = LireEntier(Vies[0].second), GrantSalle = LireEntier(Vies[2].second),
                 GrantCours = LireEntier(Vies[3].second), CopiePartition = LireEntier(Vies[4].second);
  const std::vector<std::vector<std::string>> VusVies = Recueillir(*Second, 5, "modif ");
  ASSERT_GE(VusVies.size(), 5u) << Second->Sortie();
  for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(VusVies[i].empty()) << i << Second->Sortie();
  if (VusVies.size() > 5) {
    EXPECT_TRUE(VusVies[5].empty()) << Second->Sortie();
  }
  // The deleted class's row went last: its partitions, parts and their rows before it.
  EXPECT_NE(VusVies[1].back().find("modif 2 "), std::string::npos) << Second->Sortie();
  EXPECT_GT(VusVies[1].size(), 5u) << Second->Sortie();

  ServirDeNouveau();
  const auto Contient = [&](const char* Extension, std::string_view Texte) {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / (std::string("planning") + Extension), std::ios::binary).rdbuf();
    return Fichier.str().find(Texte) != std::string::npos;
  };
  EXPECT_TRUE(Contient(".RES", "Zorro"));
  EXPECT_TRUE(Contient(".LCL", "Sixieme A"));
  EXPECT_TRUE(Contient(".LSL", "Salle des fetes"));
  EXPECT_TRUE(Contient(".PRT", "Langues"));
  const auto Dernieres = Envoyer({
      "0x80120201 " + std::to_string(Partition) + " " + Chaine("Options", 30),
      "0x80140300 " + std::to_string(Relation),
      "0x80140300 " + std::to_string(Relation),
  });
  ASSERT_EQ(Dernieres.size(), 3u);
  EXPECT_EQ(Dernieres[0].first, 1);
  EXPECT_EQ(Dernieres[1].first, 1);
  EXPECT_EQ(Dernieres[2].first, 0);  // gone
  EXPECT_TRUE(Contient(".RES", "Cinquieme C"));
  EXPECT_TRUE(Contient(".PRT", "Langues2"));
  EXPECT_EQ(IdentRessource("6e B"), 0u);
  EXPECT_EQ(IdentRessource("6e B G1"), 0u);
  const auto Retrouvees = Envoyer({
      "0x80110201 " + std::to_string(NouvelleClasse) + " " + Chaine("Cinquieme C2", 30),
      "0x80110300 " + std::to_string(ClasseB),
      "0x80200300 " + std::to_string(GrantSalle),
      "0x80210300 " + std::to_string(GrantCours),
      "0x80120201 " + std::to_string(CopiePartition) + " " + Chaine("Sport", 30),
  });
  ASSERT_EQ(Retrouvees.size(), 5u);
  const std::vector<int> Statuts = {1, 0, 1, 1, 1};  // the deleted class is gone
  for (size_t i = 0; i < Retrouvees.size(); ++i) EXPECT_EQ(Retrouvees[i].first, Statuts[i]) << i;
}

// A site deleted through the daemon takes along what names it: a room put on it by request and a
// course that names it (written into the course's file row while the daemon is stopped, as no request
// changes a course's site yet) lose it within the one deletion, its journeys go, then the site; a
// listener sees the course, the room, the journeys and the site change in that request.
TEST_F(BoutEnBoutTablesReference, UnSiteSupprimeEmporteSesCoursSallesEtTrajets) {
  const uint32_t Salle = IdentRessource("S101");
  ASSERT_NE(Salle, 0u);
  const auto Creation = Envoyer({"0x80300100 0 " + Chaine("Annexe", 30) + "00" + Entier(0x123456)});
  ASSERT_EQ(Creation.size(), 1u);
  ASSERT_EQ(Creation[0].first, 1);
  ASSERT_EQ(Creation[0].second.size(), 8u);
  const uint32_t Site = LireEntier(Creation[0].second);
  const auto Lire = [&](const char* Extension) {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / (std::string("planning") + Extension), std::ios::binary).rdbuf();
    return Fichier.str();
  };
  const auto Entier32 = [](const std::string& Octets, size_t Decalage) {
    uint32_t V = 0;
    for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<uint8_t>(Octets[Decalage + static_cast<size_t>(i)]);
    return V;
  };
  // The site's identifier, which files and requests name it by: its ".SIT" row of 40 bytes, the name
  // a short string at 4.
  const std::string Sites = Lire(".SIT");
  uint32_t IdentSite = 0;
  for (size_t Debut = 40; Debut + 40 <= Sites.size(); Debut += 40)
    if (Sites.compare(Debut + 4, 7, "\x06" "Annexe") == 0) IdentSite = Entier32(Sites, Debut);
  ASSERT_NE(IdentSite, 0u);
  const auto Salles = Envoyer({"0x80110230 " + std::to_string(Salle) + " " + Entier(IdentSite)});
  ASSERT_EQ(Salles.size(), 1u);
  EXPECT_EQ(Salles[0].first, 1);

  // The first course (its ".CRS" row of 102 bytes at slot 1) names the site (at 98).
  ProcessusServeur->Signaler(SIGTERM);
  ASSERT_EQ(ProcessusServeur->Attendre(Patience), 0) << ProcessusServeur->Erreur();
  ProcessusServeur.reset();
  {
    ASSERT_GE(Lire(".CRS").size(), 2 * 102u);
    std::fstream Cours(Dossier / "planning.CRS", std::ios::in | std::ios::out | std::ios::binary);
    Cours.seekp(102 + 98);
    const char Octets[4] = {static_cast<char>(IdentSite), static_cast<char>(IdentSite >> 8),
                            static_cast<char>(IdentSite >> 16), static_cast<char>(IdentSite >> 24)};
    Cours.write(Octets, 4);
    ASSERT_TRUE(Cours.good());
  }
  DemarrerServeur();

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Suppression = Envoyer({"0x80300300 " + std::to_string(Site)});
  ASSERT_EQ(Suppression.size(), 1u);
  EXPECT_EQ(Suppression[0].first, 1);

  // "modif OPERATION TABLE IDENT SIZE", each table known by its row size: courses 102, resources 560,
  // journeys 16, sites 40.
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 1, "modif ");
  ASSERT_EQ(Vus.size(), 1u) << Auditeur->Sortie();
  std::vector<std::pair<int, int>> Changements;  // (operation, size)
  for (const std::string& Ligne : Vus[0]) {
    std::istringstream Mots(Ligne);
    std::string Mot;
    int Operation = -1, Table = -1, Taille = -1;
    uint32_t Ident = 0;
    Mots >> Mot >> Operation >> Table >> Ident >> Taille;
    Changements.emplace_back(Operation, Taille);
  }
  const auto Compte = [&](int Operation, int Taille) {
    return std::count(Changements.begin(), Changements.end(), std::pair{Operation, Taille});
  };
  EXPECT_EQ(Compte(1, 102), 1) << Auditeur->Sortie();
  EXPECT_EQ(Compte(1, 560), 1) << Auditeur->Sortie();
  EXPECT_EQ(Compte(2, 16), 2) << Auditeur->Sortie();  // to and from the default site
  EXPECT_EQ(Compte(2, 40), 1) << Auditeur->Sortie();
  ASSERT_FALSE(Changements.empty());
  EXPECT_EQ(Changements.back(), (std::pair{2, 40})) << Auditeur->Sortie();  // the site last
  // Written through: the course's row names no site.
  EXPECT_EQ(Entier32(Lire(".CRS"), 102 + 98), 0u);
}

// The automatic export for Quivel of a served base whose export folder the server's settings give:
// switched on by its command for a moment a few seconds ahead, it writes the nineteen files, which an
// independent reader reads; the clients see the settings change, then only the rows of the groups the
// export made (resources of 560 bytes and their 12-byte relations), created.
class BoutEnBoutExportQuivel : public BoutEnBoutTablesReference {
 protected:
  void SetUp() override {
    Export = Dossier / "quivel";
    std::filesystem::create_directory(Export);
    const std::string Reglages = Dossier / "utilisateur.reglages";
    std::ofstream(Reglages) << "[SOFTWARE\\Veltoria\\Corvala\\Serveur]\nDossier Export Quivel=chaine:"
                            << Export << "/\n";
    Environnement.Definir("KY_REGLAGES_UTILISATEUR", Reglages.c_str());
    BoutEnBoutTablesReference::SetUp();
  }
  std::string Export;
};

TEST_F(BoutEnBoutExportQuivel, LExportDuJourEcritLesFichiersEtNeDiffuseQueLesGroupes) {
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  // Mode 2 at a time of day a few seconds from now. A setting answered after its moment waits for
  // the next day: on a slow machine it is sent again with a longer lead.
  for (int Avance = 3;; Avance *= 2) {
    const std::time_t Moment = std::time(nullptr) + Avance;
    std::tm Local{};
    localtime_r(&Moment, &Local);
    const double Heure = (Local.tm_hour * 3600 + Local.tm_min * 60 + Local.tm_sec) / 86400.0;
    uint64_t Bits = 0;
    std::memcpy(&Bits, &Heure, sizeof Bits);
    std::string Image = Entier(0) + Octet(1) + Octet(2) + "0000";
    for (int i = 0; i < 8; ++i) Image += Octet(static_cast<uint8_t>(Bits >> (8 * i)));
    Image += Entier(12) + Entier(0);
    const auto Reponses = Envoyer({"0x80010c00 0 " + Image});
    ASSERT_EQ(Reponses.size(), 1u);
    EXPECT_EQ(Reponses[0].first, 1);
    if (std::time(nullptr) < Moment) break;
    ASSERT_LT(Avance, 300) << "the setting never arrived before its moment";
  }

  const std::string Dernier = Export + "/TYX_ELEVE.DBF";
  for (int i = 0; i < 10 * Patience && !std::filesystem::exists(Dernier); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(std::filesystem::exists(Dernier)) << ProcessusServeur->Erreur();
  size_t Fichiers = 0;
  for (const auto& Entree : std::filesystem::directory_iterator(Export))
    Fichiers += Entree.path().extension() == ".DBF" ? 1 : 0;
  EXPECT_EQ(Fichiers, 19u);
#ifdef KY_LECTEUR_QUIVEL
  TProcessusEssai Lecteur(KY_LECTEUR_QUIVEL, {Export});
  const int Statut = Lecteur.Attendre(Patience);
  // Without the reader (a machine that has not run scripts/install-deps) the files are not read.
  if (Statut != 77 || std::getenv("CI")) {
    EXPECT_EQ(Statut, 0) << Lecteur.Erreur();
  }
#endif

  // The listener: the settings, then the groups' creations alone.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Auditeur->Recueillir();
  Auditeur->Signaler(SIGTERM);
  Auditeur->Attendre(Patience);
  std::istringstream Lignes(Auditeur->Sortie());
  bool ReglagesVus = false;
  size_t Creations = 0;
  for (std::string Ligne; std::getline(Lignes, Ligne);) {
    if (Ligne.rfind("parametre 0x80010C00", 0) == 0) ReglagesVus = true;
    if (Ligne.rfind("modif", 0) != 0) continue;
    EXPECT_TRUE(ReglagesVus) << Ligne;
    std::istringstream Mots(Ligne);
    std::string Mot, Operation, Table, Ident, Taille;
    Mots >> Mot >> Operation >> Table >> Ident >> Taille;
    EXPECT_EQ(Operation, "0") << Ligne;
    EXPECT_TRUE(Taille == "560" || Taille == "12") << Ligne;
    ++Creations;
  }
  EXPECT_TRUE(ReglagesVus) << Auditeur->Sortie();
  // The unit base has courses of a class's parts: each set of them gets its group and members.
  EXPECT_GE(Creations, 2u) << Auditeur->Sortie();
}

// The console serves the demo base to kyclient as the daemon does; SIGTERM stops it cleanly, its
// base's lock given back.
TEST_F(BoutEnBoutConsole, LaConsoleSertLaBaseEtSArreteParSignal) {
  auto Reception = Lancer(Consultation, {"base", Dossier / "recue"});
  EXPECT_EQ(Reception->Attendre(Patience), 0) << Reception->Erreur();
  EXPECT_TRUE(Reception->AttendreLigne("base ", 0)) << Reception->Sortie();
  const std::string Base = Dossier / "planning.SMP";
  EXPECT_TRUE(VerrouBaseTenuAilleurs(Base));
  ProcessusServeur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusServeur->Attendre(Patience), 0) << ProcessusServeur->Erreur();
  ProcessusServeur.reset();
  EXPECT_FALSE(VerrouBaseTenuAilleurs(Base)) << ProcessusVerrouBase(Base);
}

// The console stopped as its operator's session stops it (SIGTERM: the close query asks a person at
// the window, whom no test can stand in for from outside the process) writes its settings on the
// way out, the controller it used and the base it served among them, and gives the base back: a
// daemon then serves it.
TEST_F(BoutEnBoutConsole, LaConsoleArreteeEcritSesReglagesEtRendSaBaseAUnDemon) {
  const char* const Reglages = std::getenv("KY_REGLAGES");
  ASSERT_NE(Reglages, nullptr);
  const std::filesystem::path Fichier = std::filesystem::path(Reglages) / "Utilisateur.reglages";
  // What the start wrote goes: whatever is found after the stop, the stop wrote.
  std::filesystem::remove(Fichier);
  const std::string Base = Dossier / "planning.SMP";
  ASSERT_TRUE(VerrouBaseTenuAilleurs(Base));
  ProcessusServeur->Signaler(SIGTERM);
  ASSERT_EQ(ProcessusServeur->Attendre(Patience), 0) << ProcessusServeur->Erreur();
  ProcessusServeur.reset();

  std::stringstream Ecrits;
  Ecrits << std::ifstream(Fichier).rdbuf();
  for (const std::string& Ligne : std::vector<std::string>{"\nDerniere Sauvegarde=chaine:", "\nParametres Ip Fixe=chaine:127.0.0.1\n",
                                  "\nPort TCP Controleur=chaine:" + PortControleur + "\n", "=chaine:" + Base + "\n"})
    EXPECT_NE(Ecrits.str().find(Ligne), std::string::npos) << Ligne << Ecrits.str();
  EXPECT_FALSE(VerrouBaseTenuAilleurs(Base)) << ProcessusVerrouBase(Base);
  // Its settings name its controller and bases: its account's only, whatever umask it was given.
  struct stat Etat {};
  ASSERT_EQ(::stat(Fichier.c_str(), &Etat), 0);
  EXPECT_EQ(Etat.st_mode & 077, 0u) << std::oct << (Etat.st_mode & 0777);

  // The same base, the same planning, served by a daemon this time.
  ArgumentsServeur.front() = "--daemon";
  ArgumentsServeur.back() = Dossier / "identifiants-serveur";
  DemarrerServeur();
  auto Reception = Lancer(Consultation, {"base", Dossier / "recue"});
  EXPECT_EQ(Reception->Attendre(Patience), 0) << Reception->Erreur();
  EXPECT_TRUE(Reception->AttendreLigne("base ", 0)) << Reception->Sortie();
  EXPECT_TRUE(VerrouBaseTenuAilleurs(Base));
}

// A second console on the base the first one serves is refused by the base's lock: its box says so
// (the log keeps it too) rather than leaving it waiting silently, and once its operator lets it go
// the log names the process that holds the base; the first one serves throughout.
TEST_F(BoutEnBoutConsole, UneSecondeConsoleSurLaMemeBaseEstRefuseeParSonVerrou) {
  TProcessusEssai Seconde(Serveur, ArgumentsServeur);
  const std::string Boite = "elle est d\xC3\xA9j\xC3\xA0 utilis\xC3\xA9" "e par un autre programme";
  for (int i = 0; i < 10 * Patience && Seconde.Erreur().find(Boite) == std::string::npos && !Seconde.Fini(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(Seconde.Erreur().find(Boite), std::string::npos) << Seconde.Erreur();
  EXPECT_FALSE(Seconde.Fini()) << "the box waits for the operator";

  auto Reception = Lancer(Consultation, {"base", Dossier / "recue"});
  EXPECT_EQ(Reception->Attendre(Patience), 0) << Reception->Erreur();
  Seconde.Signaler(SIGTERM);
  EXPECT_EQ(Seconde.Attendre(Patience), 0) << Seconde.Erreur();
  const std::string Raison = "planning.verrou, processus " + std::to_string(ProcessusServeur->Pid()) + ")";
  EXPECT_NE(Seconde.Erreur().find(Raison), std::string::npos) << Seconde.Erreur();
  EXPECT_TRUE(VerrouBaseTenuAilleurs(Dossier / "planning.SMP"));
}

}  // namespace

// A resource joins a course through the daemon (0x801A0100), then its weeks change (0x801A0200): each
// answers the row's identifier and a second client sees the row inserted, then changed; once the
// daemon serves the base again the row is found by its identifier, changed and removed.
TEST_F(BoutEnBoutTablesReference, LesRessourcesDUnCoursSontDiffuseesEtGardees) {
  // The course of the first course-resource row of the served base (16 bytes a row: resource, then
  // course), and the teachers it already holds.
  std::stringstream Fichier;
  Fichier << std::ifstream(Dossier / "planning.RLC", std::ios::binary).rdbuf();
  const std::string Lignes = Fichier.str();
  constexpr size_t Ligne = 16;
  ASSERT_GE(Lignes.size(), 2 * Ligne);
  const auto Mot = [&Lignes](size_t Decalage) {
    uint32_t V = 0;
    for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<uint8_t>(Lignes[Decalage + static_cast<size_t>(i)]);
    return V;
  };
  const uint32_t Cours = Mot(Ligne + 4);
  std::vector<uint32_t> Tenues;
  for (size_t Debut = Ligne; Debut + Ligne <= Lignes.size(); Debut += Ligne)
    if (Mot(Debut + 4) == Cours) Tenues.push_back(Mot(Debut));
  const uint32_t Professeur = ProfesseurHorsDe(Tenues);
  ASSERT_NE(Professeur, 0u);

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const std::string ToutesSemaines = "FEFFFFFFFFFF1F";
  const auto Ajout = Envoyer({"0x801A0100 0 " + Entier(Cours) + Entier(Professeur) + ToutesSemaines});
  ASSERT_EQ(Ajout.size(), 1u);
  ASSERT_EQ(Ajout[0].first, 1) << Ajout[0].second;
  ASSERT_EQ(Ajout[0].second.size(), 8u);
  const uint32_t Relation = LireEntier(Ajout[0].second);
  // Weeks 1 to 8.
  const auto Presence = Envoyer({"0x801A0200 " + std::to_string(Relation) + " FE010000000000"});
  ASSERT_EQ(Presence.size(), 1u);
  EXPECT_EQ(Presence[0], (std::pair<int, std::string>{1, Ajout[0].second}));

  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 2, "modif ");
  ASSERT_EQ(Vus.size(), 2u) << Auditeur->Sortie();
  const std::string Insertion = "modif 0 29 " + std::to_string(Relation) + " ";
  const std::string Changement = "modif 1 29 " + std::to_string(Relation) + " ";
  const auto Contient = [](const std::vector<std::string>& V, const std::string& Debut) {
    return std::any_of(V.begin(), V.end(), [&](const std::string& L) { return L.rfind(Debut, 0) == 0; });
  };
  EXPECT_TRUE(Contient(Vus[0], Insertion)) << Auditeur->Sortie();
  EXPECT_TRUE(Contient(Vus[1], Changement)) << Auditeur->Sortie();

  ServirDeNouveau();
  const auto Apres = Envoyer({
      "0x801A0200 " + std::to_string(Relation) + " FE000000000000",
      "0x801A0300 " + std::to_string(Relation) + " 00",
      "0x801A0300 " + std::to_string(Relation) + " 00",
  });
  ASSERT_EQ(Apres.size(), 3u);
  EXPECT_EQ(Apres[0], (std::pair<int, std::string>{1, Ajout[0].second}));
  EXPECT_EQ(Apres[1].first, 1);
  EXPECT_EQ(Apres[2].first, 0);  // removed already
}

// The course commands through the daemon on the unit base, with the interim placement: a weighting
// changed on one week of a placed course splits it (the pieces broadcast), a lock, a course taken off
// the grid, a teacher added to a course where it is free (the weeks where it is not dropped), kept once
// the daemon serves the same base again; a placing the interim placement cannot check is refused and
// broadcasts nothing; a placed week given up and taken back placed. Then one request of every family
// of the dispatcher's table answers.
class BoutEnBoutCours : public BoutEnBoutTablesReference {
 protected:
  // The courses of the served base: each row's identifier (its place in the file of 102-byte rows),
  // kind, state, placed weeks (7 bytes at 2), floating flag (byte 16), place and duration (16 bits
  // at 19 and 21).
  struct TypeCoursLu {
    uint32_t Ident;
    uint8_t Genre, Etat, Flottant;
    std::string SemainesPlacees;  // the 7 bytes
    uint16_t Place, Duree;
  };
  std::vector<TypeCoursLu> CoursDuFichier() const {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / "planning.CRS", std::ios::binary).rdbuf();
    const std::string O = Fichier.str();
    constexpr size_t Ligne = 102;
    std::vector<TypeCoursLu> Cours;
    for (size_t Debut = Ligne; Debut + Ligne <= O.size(); Debut += Ligne) {
      if (static_cast<uint8_t>(O[Debut]) == 0xFF && static_cast<uint8_t>(O[Debut + 1]) == 0xFF) continue;  // free
      const auto Mot16 = [&O](size_t D) {
        return static_cast<uint16_t>(static_cast<uint8_t>(O[D]) | static_cast<uint8_t>(O[D + 1]) << 8);
      };
      Cours.push_back({static_cast<uint32_t>(Debut), static_cast<uint8_t>(O[Debut]),
                       static_cast<uint8_t>(O[Debut + 1]), static_cast<uint8_t>(O[Debut + 16]),
                       O.substr(Debut + 2, 7), Mot16(Debut + 19), Mot16(Debut + 21)});
    }
    return Cours;
  }
  // The resources joined to course Cours in the file of 16-byte course-resource rows.
  std::vector<uint32_t> RessourcesDuCours(uint32_t Cours) const {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / "planning.RLC", std::ios::binary).rdbuf();
    const std::string O = Fichier.str();
    const auto Mot = [&O](size_t D) {
      uint32_t V = 0;
      for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<uint8_t>(O[D + static_cast<size_t>(i)]);
      return V;
    };
    std::vector<uint32_t> R;
    for (size_t Debut = 16; Debut + 16 <= O.size(); Debut += 16)
      if (Mot(Debut + 4) == Cours) R.push_back(Mot(Debut));
    return R;
  }
  // The course-resource rows of course Cours as they stand in the base's file (16 bytes each), sorted.
  std::vector<std::string> RangeesDuCours(uint32_t Cours) const {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / "planning.RLC", std::ios::binary).rdbuf();
    const std::string O = Fichier.str();
    std::vector<std::string> R;
    for (size_t Debut = 16; Debut + 16 <= O.size(); Debut += 16) {
      uint32_t V = 0;
      for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<uint8_t>(O[Debut + 4 + static_cast<size_t>(i)]);
      if (V == Cours) R.push_back(Hexa(O.substr(Debut, 16)));
    }
    std::sort(R.begin(), R.end());
    return R;
  }
  static std::string Hexa(const std::string& Octets) {
    std::string H;
    for (const char c : Octets) H += Octet(static_cast<uint8_t>(c));
    return H;
  }
  // The first week of 7 bytes of weeks, alone, in hexadecimal; empty when none.
  static std::string PremiereSemaine(const std::string& Semaines) {
    for (size_t w = 1; w <= 52; ++w)
      if ((static_cast<uint8_t>(Semaines[w / 8]) >> (w % 8) & 1) != 0) {
        std::string S(7, '\0');
        S[w / 8] = static_cast<char>(1 << (w % 8));
        return Hexa(S);
      }
    return {};
  }
  // A change of course Cours's placed weeks by the family's request 0x801C0200: the record (weeks
  // neither added nor removed, placed weeks added and removed, no count, any state but 1 and 5, the
  // new placed weeks at the course's own place: 48, the place after the unit base's grid of 6 days of
  // 8 places), then the list of the course alone and an empty one.
  static std::string ModifierSemainesPlacees(uint32_t Cours, const std::string& Ajoutees,
                                             const std::string& Retirees) {
    const std::string Aucune(14, '0');
    const std::string Enregistrement = Aucune + Aucune + Ajoutees + Retirees + "00" + "000000" + Entier(0) +
                                       "00" + "00" + "00" + "00" + Entier(48);
    return "0x801C0200 0 " + Enregistrement + Entier(8) + Entier(1) + Entier(Cours) + Entier(4) + Entier(0);
  }
  // The payload of a request line "CODE VALUE HEX".
  static std::string Donnees(const std::string& Requete) { return Requete.substr(Requete.rfind(' ') + 1); }
  // The modif lines of Vus naming row Ident.
  static size_t LignesDe(const std::vector<std::vector<std::string>>& Vus, uint32_t Ident) {
    size_t N = 0;
    for (const auto& Groupe : Vus)
      for (const std::string& L : Groupe) {
        std::istringstream Mots(L);
        std::string Modif, Operation, Table, Identifiant;
        Mots >> Modif >> Operation >> Table >> Identifiant;
        N += Identifiant == std::to_string(Ident);
      }
    return N;
  }
  // Every family of the central dispatcher's table through the daemon serving the unit base (or what
  // a test made of it): one request of each, by a modifying user, answers status 1, in three streams
  // (the later ones name rows the earlier ones made). The families that cannot answer yet are named
  // with what removes each, and must answer False.
  void ChaqueFamilleRepond();
};

void BoutEnBoutCours::ChaqueFamilleRepond() {
  const std::map<uint32_t, std::string> SansReponse = {
      {0x0A, "the disciplines have names only, never an operation"},
  };
  const std::string Toutes = "FEFFFFFFFFFF1F";
  constexpr uint32_t PremiereMatiere = 228, PremiereRessource = 560, LigneEleve = 536, PremierCours = 102;
  const uint32_t Professeur = IdentRessource("PR001"), ClasseA = IdentRessource("6e A"),
                 ClasseB = IdentRessource("6e B"), PartieA = IdentRessource("6e A G1"),
                 AG2 = IdentRessource("6e A G2"), BG2 = IdentRessource("6e B G2"),
                 Latin = IdentRessource("LATIN"), S101 = IdentRessource("S101"),
                 S103 = IdentRessource("S103");
  for (const uint32_t R : {Professeur, ClasseA, ClasseB, PartieA, AG2, BG2, Latin, S101, S103})
    ASSERT_NE(R, 0u);
  // The first placed simple course, to lock; the last, with a teacher it does not hold, to join;
  // another with more than one placed week, to give up its first.
  std::vector<TypeCoursLu> Places;
  for (const TypeCoursLu& C : CoursDuFichier())
    if (C.Genre == GC_Simple && C.Etat == EC_Pose) Places.push_back(C);
  ASSERT_GE(Places.size(), 3u);
  const uint32_t Verrouille = Places[0].Ident;
  const std::vector<uint32_t> Tenues = RessourcesDuCours(Places.back().Ident);
  const uint32_t Rejoint = Places.back().Ident, Absent = ProfesseurHorsDe(Tenues);
  ASSERT_NE(Absent, 0u);
  // Not the first course of the file either, which the requests below protect.
  const auto Periode = std::find_if(Places.begin() + 1, Places.end() - 1, [](const TypeCoursLu& C) {
    return C.Ident != PremierCours && PremiereSemaine(C.SemainesPlacees) != Hexa(C.SemainesPlacees);
  });
  ASSERT_NE(Periode, Places.end() - 1);
  // Weeks 1 to 10, day Jour, places Debut to Fin, strict: an unavailability of a resource or course.
  const auto Indisponibilite = [](uint32_t Jour, uint32_t Debut, uint32_t Fin) {
    return "01FE070000000000" + Entier(Jour) + Entier(Jour) + Entier(Debut) + Entier(Fin);
  };
  const std::string Acces = "01" + Chaine("ABC", 32);

  std::map<uint32_t, std::pair<int, std::string>> Reponses;  // per family
  const auto EnvoyerParFamille = [&](const std::map<uint32_t, std::string>& Requetes) {
    std::vector<std::string> Lignes;
    for (const auto& [Famille, Requete] : Requetes) Lignes.push_back(Requete);
    const auto R = Envoyer(Lignes);
    ASSERT_EQ(R.size(), Requetes.size());
    size_t i = 0;
    for (const auto& [Famille, Requete] : Requetes) Reponses[Famille] = R[i++];
  };
  const auto Cree = [&](uint32_t Famille) {
    const std::string& Hexa = Reponses[Famille].second;
    return Hexa.size() == 8 ? Hexa : Entier(0);
  };

  // Requests that name only rows of the unit base. In family order: the base managed by students
  // (0x01) lets parts be linked (0x2F) in the second stream.
  EnvoyerParFamille({
      {0x01, "0x80010500 0 01"},
      {0x02, "0x80020000 0 7E"},  // Monday to Saturday, as the base has them
      {0x03, "0x80030000 0 01"},
      {0x04, "0x80040000 0 00000000" + Entier(0) + Chaine("7h55", 6)},
      {0x05, "0x80050000 0"},
      {0x06, "0x80060100 0 " + Chaine("Dr", 5)},
      {0x07, "0x80070100 0 28A00000"},  // 41000
      {0x08, "0x80080100 0 " + Chaine("Trim", 10)},
      {0x09, "0x80090000 0"},
      {0x0B, "0x800B0100 0 03" + Chaine("Options", 13)},
      {0x0D,
       "0x800D0100 0 " + std::string(16, '0') + Chaine("Magistral", 13) + std::string(12, '0') + "01000000"},
      {0x0E, "0x800E0100 0 " + Chaine("HG", 16) + Chaine("Histoire", 30)},
      {0x10, "0x80100100 0 " + Chaine("Sciences", 30) + Chaine("S1", 20)},
      {0x11, "0x80110201 " + std::to_string(Professeur) + " " + Chaine("Zorro", 30)},
      {0x12, "0x80120100 0 " + Chaine("Langues", 30) + "00" + Entier(ClasseA)},
      {0x14, "0x80140100 0 " + Entier(Latin) + Entier(PartieA) + "00"},
      {0x17, "0x80170100 0 " + Chaine("Sixieme A", 73) + "0000" + Entier(ClasseA)},
      {0x18, "0x80180100 0 " + Chaine("GE", 8)},
      {0x19, "0x80190282 " + std::to_string(Verrouille)},
      {0x1A, "0x801A0100 0 " + Entier(Rejoint) + Entier(Absent) + Toutes},
      {0x1B, "0x801B0000 0"},
      {0x1D, "0x801D0001 " + std::to_string(Professeur) + " " + Indisponibilite(0, 0, 1)},
      {0x1E, "0x801E0001 " + std::to_string(PremierCours) + " " + Indisponibilite(1, 2, 3)},
      {0x1F, "0x801F0100 0 " + Entier(S101) + "1E000000" + Entier(10) + Entier(11) + "FE07000000000000"},
      {0x20, "0x80200100 " + std::to_string(S101) + " " + Acces},
      {0x21, "0x80210100 " + std::to_string(PremierCours) + " " + Acces},
      {0x22, "0x80220300 212"},  // the first teacher's quota row
      {0x23, "0x80230500 0 " + Entier(ClasseB) + Entier(Latin) + Toutes},
      {0x24, "0x80240100 " + std::to_string(S103) + " " + Entier(0xFFFFFF)},  // out of its room group
      {0x25, "0x80250100 0 " + Chaine("Vacataire", 30) + "00" + Entier(143500) + Entier(10) + Entier(0)},
      {0x26, "0x80260400 0"},  // the report of the last verification
      {0x27, "0x80270001 0 " + Chaine("Voir le chef de travaux", 255)},
      {0x28, "0x80280100 0 " + Chaine("FRA", 3) + Chaine("France", 30) + Chaine("FR", 30)},
      {0x29, "0x80290001 0 " + Chaine("Lyon", 30)},
      {0x2A, "0x802A0001 0 " + Chaine("Martin", 25) + Chaine("Paul", 25) + "00000000" + "0000000000D8E340"},
      {0x2C, "0x802C0100 0 " + Chaine("Salle des fetes", 73) + "0000" + Entier(S101)},
      {0x2D, "0x802D0000 0"},
      {0x2E, "0x802E0100 0 " + Chaine("Concours", 60)},
      {0x30, "0x80300100 0 " + Chaine("Annexe", 30) + "00" + Entier(0x123456)},
      {0x32, "0x80320208 3"},  // at most three site changes a day for a teacher
      {0x34, "0x80340100 0 " + Chaine("Algebre", 30)},
  });
  if (HasFatalFailure()) return;
  // The new site's journeys to and from the default site: the first live slot of their file (16
  // bytes a row) is one's identifier.
  std::stringstream FichierTrajets;
  FichierTrajets << std::ifstream(Dossier / "planning.TSI", std::ios::binary).rdbuf();
  const std::string Trajets = FichierTrajets.str();
  uint32_t Trajet = 0;
  for (size_t Debut = 16; Trajet == 0 && Debut + 16 <= Trajets.size(); Debut += 16)
    if (Trajets.compare(Debut, 16, std::string(16, '\xFF')) != 0) Trajet = static_cast<uint32_t>(Debut);
  EXPECT_NE(Trajet, 0u);

  // Requests that name the rows made above.
  EnvoyerParFamille({
      {0x0C, "0x800C0100 0 " + Cree(0x0B) + Chaine("Latin", 13) + "0000"},
      // The first two students in the new family's first sub-family, made just before.
      {0x13, "0x80130101 0 " + Entier(1) + Cree(0x0B) + "03000000" + Entier(2) + Entier(LigneEleve) +
                 Entier(2 * LigneEleve)},
      {0x0F, "0x800F0100 0 " + Entier(PremiereMatiere) + Cree(0x0E)},
      {0x15, "0x80150100 0 " + Cree(0x12) + Entier(PartieA)},
      {0x16, "0x80160100 0 " + Entier(10) + Entier(PremiereMatiere) + Cree(0x0D) + Cree(0x10) + "00000000"},
      {0x2B, "0x802B0002 0 " + Entier(AG2) + Entier(0) + Entier(1) + Cree(0x2A)},
      {0x2F, "0x802F0101 0 " + Entier(AG2) + Entier(BG2) + "01000000"},
      {0x31, "0x80310201 " + std::to_string(Trajet) + " " + Entier(30)},
      {0x33, "0x80330100 0 00000000" + Entier(Professeur) + Cree(0x0E)},
      {0x35, "0x80350100 0 " + Cree(0x10) + Cree(0x34)},
  });
  if (HasFatalFailure()) return;
  // The contribution per period names the subject contribution just made; with it, the family that
  // never answers, sent all the same, and a course giving up a placed week.
  EnvoyerParFamille({
      {0x36, "0x80360100 0 " + Entier(PremiereRessource) + Cree(0x16) + Entier(0) + Entier(0) + "00000000"},
      {0x0A, "0x800A0100 0"},
      {0x1C, ModifierSemainesPlacees(Periode->Ident, std::string(14, '0'),
                                     PremiereSemaine(Periode->SemainesPlacees))},
  });
  if (HasFatalFailure()) return;

  for (const TypeFamilleCommandes& F : FamillesCommandes()) {
    const uint32_t Famille = F.Famille >> 16;
    SCOPED_TRACE(testing::Message() << "family 0x" << std::hex << Famille);
    const auto Attendue = SansReponse.find(Famille);
    ASSERT_TRUE(Reponses.count(Famille)) << "no request of the family";
    if (Attendue == SansReponse.end()) {
      EXPECT_TRUE(F.Executer || F.ExecuterSites) << F.Table;
      EXPECT_EQ(Reponses[Famille].first, 1) << F.Table << " " << Reponses[Famille].second;
    } else {
      EXPECT_EQ(Reponses[Famille].first, 0)
          << Attendue->second << ": now answered, its request belongs above";
    }
  }
}

TEST_F(BoutEnBoutCours, ChampEtatEtRessourceDUnCoursSontDiffusesEtGardes) {
  const std::string ToutesSemaines = "FEFFFFFFFFFF1F";
  // Placed simple courses of fixed weeks with more than one placed week.
  std::vector<TypeCoursLu> Places;
  for (const TypeCoursLu& C : CoursDuFichier())
    if (C.Genre == 2 && C.Etat == 2 && C.Flottant == 0 && PremiereSemaine(C.SemainesPlacees) != Hexa(C.SemainesPlacees))
      Places.push_back(C);
  ASSERT_GE(Places.size(), 4u);
  // The course taken off the grid and placed again, and the course locked, sharing a resource on
  // placed weeks, the locked one's place long enough for the other; the first and another course
  // for the weighting and the join.
  const auto Partagent = [this](const TypeCoursLu& A, const TypeCoursLu& B) {
    bool Semaines = false;
    for (size_t i = 0; i < 7; ++i) Semaines = Semaines || (A.SemainesPlacees[i] & B.SemainesPlacees[i]) != 0;
    const std::vector<uint32_t> RA = RessourcesDuCours(A.Ident), RB = RessourcesDuCours(B.Ident);
    return Semaines && A.Duree <= B.Duree && std::any_of(RA.begin(), RA.end(), [&RB](uint32_t R) {
             return std::count(RB.begin(), RB.end(), R) != 0;
           });
  };
  size_t iDeplace = 0, iVerrouille = 0;
  for (size_t i = 1; i < Places.size() && iDeplace == 0; ++i)
    for (size_t j = 1; j < Places.size() && iDeplace == 0; ++j)
      if (i != j && Partagent(Places[i], Places[j])) iDeplace = i, iVerrouille = j;
  ASSERT_NE(iDeplace, 0u);
  size_t iRejoint = 1;
  while (iRejoint == iDeplace || iRejoint == iVerrouille) ++iRejoint;
  const TypeCoursLu &Pondere = Places[0], &Verrouille = Places[iVerrouille], &Deplace = Places[iDeplace],
                    &Rejoint = Places[iRejoint];
  // The teacher joined is in neither the course joined nor the one placed again: the join cannot take
  // the place the latter comes back to.
  std::vector<uint32_t> Tenues = RessourcesDuCours(Rejoint.Ident);
  for (const uint32_t R : RessourcesDuCours(Deplace.Ident)) Tenues.push_back(R);
  const uint32_t Professeur = ProfesseurHorsDe(Tenues);
  ASSERT_NE(Professeur, 0u);

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Ponderation = Envoyer({CreerPonderation + " 0 " + Valeur40000});
  ASSERT_EQ(Ponderation.size(), 1u);
  ASSERT_EQ(Ponderation[0].first, 1);
  const uint32_t P = LireEntier(Ponderation[0].second);
  const std::string Semaine = PremiereSemaine(Pondere.SemainesPlacees);
  const auto Reponses = Envoyer({
      // The weighting on the first placed week of the course (weighting, weeks, 1 byte of the set's room).
      "0x80190201 " + std::to_string(Pondere.Ident) + " " + Entier(P) + Semaine + "00",
      "0x80190282 " + std::to_string(Verrouille.Ident),
      // Off the grid on every week, no state protected.
      "0x80190280 " + std::to_string(Deplace.Ident) + " 0000" + ToutesSemaines,
      // The teacher joins on every week where it is free: resource, weeks, weeks of the request, 6
      // bytes, the option of an addition (weeks not free dropped) and of a removal.
      "0x80190501 " + std::to_string(Rejoint.Ident) + " " + Entier(Professeur) + ToutesSemaines + ToutesSemaines +
          "000000000000" + "0100",
  });
  ASSERT_EQ(Reponses.size(), 4u);
  EXPECT_EQ(Reponses[0].first, 1) << Reponses[0].second;
  ASSERT_EQ(Reponses[0].second.size(), 8u);
  const uint32_t Piece = LireEntier(Reponses[0].second);
  EXPECT_NE(Piece, Pondere.Ident);  // the piece of that week answers
  EXPECT_EQ(Reponses[1].first, 1);
  EXPECT_EQ(Reponses[2].first, 1);
  EXPECT_EQ(Reponses[3].first, 1);

  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 5, "modif ");
  ASSERT_GE(Vus.size(), 5u) << Auditeur->Sortie();
  const auto Insertions = [](const std::vector<std::string>& V) {
    return std::count_if(V.begin(), V.end(), [](const std::string& L) { return L.rfind("modif 0 ", 0) == 0; });
  };
  EXPECT_GE(Insertions(Vus[1]), 2) << Auditeur->Sortie();  // the split's two pieces
  EXPECT_EQ(LignesDe({Vus[2]}, Verrouille.Ident), 1u) << Auditeur->Sortie();
  EXPECT_GE(LignesDe({Vus[3]}, Deplace.Ident), 1u) << Auditeur->Sortie();

  // The course taken off the grid goes back to its place: status 1, and a listener sees its row; then
  // a placing over the locked course's place, and one outside the grid, answer 0 and broadcast nothing.
  // The course joined gives up its first placed week, then takes it back placed (family 0x1C): each
  // answers 1 with its payload, the listener sees the course's row, and the course is placed where
  // it was on its weeks as they were.
  auto Second = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Second->AttendreLigne("ecoute", Patience)) << Second->Sortie() << Second->Erreur();
  // Place, state 2, every week, the request's weeks, three option bytes.
  const auto Placer = [&](uint32_t Place) {
    return "0x80190213 " + std::to_string(Deplace.Ident) + " " + Entier(Place) + "02" + ToutesSemaines +
           ToutesSemaines + "000000";
  };
  const std::string Aucune(14, '0'), SemaineRendue = PremiereSemaine(Rejoint.SemainesPlacees);
  const std::string Rendre = ModifierSemainesPlacees(Rejoint.Ident, Aucune, SemaineRendue),
                    Reprendre = ModifierSemainesPlacees(Rejoint.Ident, SemaineRendue, Aucune);
  const auto Placements = Envoyer({
      Placer(Deplace.Place),
      Placer(Verrouille.Place),
      Placer(0xFFFFFFFFu),  // place -1
      Rendre,
      Reprendre,
      // Then a request that broadcasts, so that the listener has something to wait for.
      "0x80190284 " + std::to_string(Verrouille.Ident),
  });
  ASSERT_EQ(Placements.size(), 6u);
  EXPECT_EQ(Placements[0].first, 1) << Placements[0].second;
  EXPECT_EQ(Placements[1].first, 0) << Placements[1].second;
  EXPECT_EQ(Placements[2].first, 0) << Placements[2].second;
  EXPECT_EQ(Placements[3], (std::pair<int, std::string>{1, Donnees(Rendre)}));
  EXPECT_EQ(Placements[4], (std::pair<int, std::string>{1, Donnees(Reprendre)}));
  EXPECT_EQ(Placements[5].first, 1);
  const std::vector<std::vector<std::string>> VusPlaces = Recueillir(*Second, 6, "modif ");
  ASSERT_GE(VusPlaces.size(), 6u) << Second->Sortie();
  EXPECT_GE(LignesDe({VusPlaces[0]}, Deplace.Ident), 1u) << Second->Sortie();
  EXPECT_EQ(VusPlaces[1], std::vector<std::string>{}) << Second->Sortie();
  EXPECT_EQ(VusPlaces[2], std::vector<std::string>{}) << Second->Sortie();
  EXPECT_GE(LignesDe({VusPlaces[3]}, Rejoint.Ident), 1u) << Second->Sortie();
  EXPECT_GE(LignesDe({VusPlaces[4]}, Rejoint.Ident), 1u) << Second->Sortie();
  EXPECT_EQ(LignesDe({VusPlaces[5]}, Verrouille.Ident), 1u) << Second->Sortie();

  // Another course moves all its placed weeks to a place no course holds on them (family 0x1C, the
  // weeks both removed and added, its resources' rows asked to follow): it stands there on the same
  // weeks with the same resource rows, and so once the daemon serves the base again.
  const auto Rencontre = [](const std::string& A, const std::string& B) {
    for (size_t i = 0; i < 7; ++i)
      if ((A[i] & B[i]) != 0) return true;
    return false;
  };
  const std::vector<TypeCoursLu> Maintenant = CoursDuFichier();
  const TypeCoursLu* Bouge = nullptr;
  uint32_t Cible = 0;
  for (size_t i = 1; i < Places.size() && !Bouge; ++i) {
    if (i == iDeplace || i == iVerrouille || i == iRejoint) continue;
    for (uint32_t P = 0; P < 48 && !Bouge; ++P) {
      const TypeCoursLu& X = Places[i];
      if (P == X.Place || P % 8 + X.Duree > 8) continue;
      const bool Libre = std::none_of(Maintenant.begin(), Maintenant.end(), [&](const TypeCoursLu& Y) {
        return Y.Ident != X.Ident && Y.Genre != GC_Parent && EstEtatPlace(Y.Etat) &&
               Rencontre(Y.SemainesPlacees, X.SemainesPlacees) && Y.Place < P + X.Duree && P < Y.Place + Y.Duree;
      });
      if (Libre) Bouge = &X, Cible = P;
    }
  }
  ASSERT_NE(Bouge, nullptr);
  const std::vector<std::string> RangeesAvant = RangeesDuCours(Bouge->Ident);
  ASSERT_FALSE(RangeesAvant.empty());
  const std::string Placees = Hexa(Bouge->SemainesPlacees), Aucune14(14, '0');
  const std::string Deplacer = "0x801C0200 0 " + Aucune14 + Aucune14 + Placees + Placees + "00" + "000000" +
                               Entier(0) + "01" + "26" + "00" + "00" + Entier(Cible) + Entier(8) + Entier(1) +
                               Entier(Bouge->Ident) + Entier(4) + Entier(0);
  const auto Deplacement = Envoyer({Deplacer});
  ASSERT_EQ(Deplacement.size(), 1u);
  EXPECT_EQ(Deplacement[0].first, 1) << Deplacement[0].second;
  const auto Verifier = [&](const char* Quand) {
    SCOPED_TRACE(Quand);
    const std::vector<TypeCoursLu> Lus = CoursDuFichier();
    const auto L = std::find_if(Lus.begin(), Lus.end(), [&](const TypeCoursLu& C) { return C.Ident == Bouge->Ident; });
    ASSERT_NE(L, Lus.end());
    EXPECT_EQ(L->Genre, GC_Simple);
    EXPECT_EQ(L->Etat, Bouge->Etat);
    EXPECT_EQ(L->Place, Cible);
    EXPECT_EQ(Hexa(L->SemainesPlacees), Placees);
    EXPECT_EQ(RangeesDuCours(Bouge->Ident), RangeesAvant);
  };
  Verifier("served");

  ServirDeNouveau();
  Verifier("served again");
  const std::vector<TypeCoursLu> CoursApres = CoursDuFichier();
  const auto Repris = std::find_if(CoursApres.begin(), CoursApres.end(),
                                   [&](const TypeCoursLu& C) { return C.Ident == Rejoint.Ident; });
  ASSERT_NE(Repris, CoursApres.end());
  EXPECT_EQ(Repris->Genre, GC_Simple);
  EXPECT_EQ(Repris->Etat, Rejoint.Etat);
  EXPECT_EQ(Repris->Place, Rejoint.Place);
  EXPECT_EQ(Hexa(Repris->SemainesPlacees), Hexa(Rejoint.SemainesPlacees));
  const std::vector<uint32_t> Apres = RessourcesDuCours(Rejoint.Ident);
  EXPECT_NE(std::find(Apres.begin(), Apres.end(), Professeur), Apres.end());
  bool PieceGardee = false;
  for (const TypeCoursLu& C : CoursDuFichier()) PieceGardee = PieceGardee || (C.Ident == Piece && C.Genre == 1);
  EXPECT_TRUE(PieceGardee);

  // The same launch serves the rest: every family of the table answers.
  ChaqueFamilleRepond();
}

// The courses through the daemon on the unit base: a course created, a placed course with resources
// duplicated, then deleted whole, while another client sees each request's rows; then the daemon
// serves the base again: the new courses are found, the deleted one and every row naming it are gone.
TEST_F(BoutEnBoutTablesReference, LesCoursCreesDupliquesEtSupprimesSontDiffusesEtGardes) {
  // The course of the first course-resource row (16 bytes a row: resource, then course), placed by
  // the generator, and its subject (102 bytes a course row, the subject's identifier at 27).
  const auto Lire = [this](const char* Nom) {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / Nom, std::ios::binary).rdbuf();
    return Fichier.str();
  };
  const auto Mot = [](const std::string& Octets, size_t Decalage) {
    uint32_t V = 0;
    for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<uint8_t>(Octets[Decalage + static_cast<size_t>(i)]);
    return V;
  };
  const std::string Relations = Lire("planning.RLC");
  ASSERT_GE(Relations.size(), 32u);
  const uint32_t Cours = Mot(Relations, 16 + 4);
  const std::string Courses = Lire("planning.CRS");
  ASSERT_GE(Courses.size(), Cours + 102);
  const uint32_t Matiere = Mot(Courses, Cours + 27);
  const std::string Semaines1a10 = "FE070000000000", Toutes = "FEFFFFFFFFFF1F";

  // The modification journal kept from now on.
  ASSERT_EQ(Envoyer({"0x80010800 0 01"}).at(0).first, 1);
  // A course of the first real subject of the file, in the slot after the blank default subject:
  // the journal names its subject, and names it again once the base is read anew (its deletion below).
  constexpr uint32_t PremiereMatiere = 2 * 228;
  const auto Francais = Envoyer({"0x80190100 0 " + Entier(PremiereMatiere) + Entier(2) + Entier(5) + Semaines1a10 +
                                 Semaines1a10 + "00"});
  ASSERT_EQ(Francais.size(), 1u);
  ASSERT_EQ(Francais[0].first, 1);
  const uint32_t CoursFrancais = LireEntier(Francais[0].second);

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Reponses = Envoyer({
      "0x80190100 0 " + Entier(Matiere) + Entier(2) + Entier(5) + Semaines1a10 + Semaines1a10 + "00",
      "0x80190101 " + std::to_string(Cours) + " " + Toutes,
      "0x80190300 " + std::to_string(Cours) + " 0122" + Toutes,
  });
  ASSERT_EQ(Reponses.size(), 3u);
  ASSERT_EQ(Reponses[0].first, 1) << Reponses[0].second;
  ASSERT_EQ(Reponses[1].first, 1) << Reponses[1].second;
  EXPECT_EQ(Reponses[2].first, 1);
  const uint32_t Cree = LireEntier(Reponses[0].second), Copie = LireEntier(Reponses[1].second);
  EXPECT_NE(Cree, 0u);
  EXPECT_NE(Copie, 0u);
  EXPECT_NE(Copie, Cours);
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 3, "modif ");
  ASSERT_EQ(Vus.size(), 3u) << Auditeur->Sortie();
  const auto Contient = [](const std::vector<std::string>& V, const std::string& Debut) {
    return std::any_of(V.begin(), V.end(), [&](const std::string& L) { return L.rfind(Debut, 0) == 0; });
  };
  EXPECT_TRUE(Contient(Vus[0], "modif 0 ")) << Auditeur->Sortie();
  EXPECT_TRUE(Contient(Vus[1], "modif 0 ")) << Auditeur->Sortie();
  EXPECT_TRUE(Contient(Vus[2], "modif 2 ")) << Auditeur->Sortie();

  ServirDeNouveau();
  // No row of the served base names the deleted course: its slot is free, no relation names it.
  const std::string Apres = Lire("planning.CRS");
  ASSERT_GE(Apres.size(), Cours + 102);
  EXPECT_EQ(Apres.substr(Cours, 102), std::string(102, '\xFF'));
  const std::string RelationsApres = Lire("planning.RLC");
  for (size_t Debut = 16; Debut + 16 <= RelationsApres.size(); Debut += 16)
    if (RelationsApres.compare(Debut, 16, std::string(16, '\xFF')) != 0) {
      EXPECT_NE(Mot(RelationsApres, Debut + 4), Cours);
    }
  // The new courses are found again (deleted now), the deleted one is not.
  const auto Fins = Envoyer({
      "0x80190300 " + std::to_string(Cree) + " 0122" + Toutes,
      "0x80190300 " + std::to_string(Copie) + " 0122" + Toutes,
      "0x80190300 " + std::to_string(Cours) + " 0122" + Toutes,
      "0x80190300 " + std::to_string(CoursFrancais) + " 0122" + Toutes,
  });
  ASSERT_EQ(Fins.size(), 4u);
  EXPECT_EQ(Fins[0].first, 1);
  EXPECT_EQ(Fins[1].first, 1);
  EXPECT_EQ(Fins[2].first, 0);
  EXPECT_EQ(Fins[3].first, 1);

  // The journal beside the base: the day's file (the last by name) holds the creation's line with
  // its user; a client holding the exclusive mode adds the lines of entering and leaving it (the
  // server's own, outside any request).
  const std::string Journaux = Dossier / "Journal_planning";
  const auto JournalDuJour = [&] {
    std::string Dernier;
    for (const auto& Entree : std::filesystem::directory_iterator(Journaux))
      Dernier = std::max(Dernier, Entree.path().filename().string());
    return Lire(("Journal_planning/" + Dernier).c_str());
  };
  ASSERT_TRUE(std::filesystem::is_directory(Journaux));
  EXPECT_NE(JournalDuJour().find("\tCr\xE9"
                                 "ation de cours\tMOD\t"),
            std::string::npos)
      << JournalDuJour();
  const std::string Francaises = "\tMOD\tFran\xE7"
                                 "ais\t";
  const size_t Creation = JournalDuJour().find("\tCr\xE9"
                                               "ation de cours" +
                                               Francaises);
  EXPECT_NE(Creation, std::string::npos) << JournalDuJour();
  EXPECT_NE(JournalDuJour().find(Francaises, Creation + 1), std::string::npos) << JournalDuJour();
  auto Exclusif = Lancer(Modification, {"exclusif", "--pendant", "1"});
  EXPECT_EQ(Exclusif->Attendre(Patience), 0) << Exclusif->Erreur();
  EXPECT_NE(Exclusif->Sortie().find("exclusif 1\n"), std::string::npos) << Exclusif->Sortie();
  const std::string Sortie =
      "\tSortie du mode usage exclusif\t\t\t\t\t\t\tModifications non enregistr\xE9"
      "es\r\n";
  for (int Essai = 0; Essai < 10 * Patience && JournalDuJour().find(Sortie) == std::string::npos; ++Essai)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string Lignes = JournalDuJour();
  const std::string Entrer =
      "\tEntr\xE9"
      "e en mode usage exclusif\t\t\t\t\t\t\t\r\n";
  const size_t Entree = Lignes.find(Entrer);
  EXPECT_NE(Entree, std::string::npos) << Lignes;
  EXPECT_GT(Lignes.find(Sortie), Entree) << Lignes;
  // The holder's flag and the server's mode change together: one line each, not two.
  EXPECT_EQ(Entree, Lignes.rfind(Entrer)) << Lignes;
  EXPECT_EQ(Lignes.find(Sortie), Lignes.rfind(Sortie)) << Lignes;

  // The purge command keeps the five newest journals, the day's among them.
  for (const char* Ancien : {"20-01-01.Txt", "20-01-02.Txt", "20-01-03.Txt", "20-01-04.Txt", "20-01-05.Txt"})
    std::ofstream(Journaux + "/" + Ancien) << "ancien\r\n";
  ASSERT_EQ(Envoyer({"0x80010A00 0"}).at(0).first, 1);
  std::vector<std::string> Restants;
  for (const auto& Entree : std::filesystem::directory_iterator(Journaux))
    Restants.push_back(Entree.path().filename().string());
  std::sort(Restants.begin(), Restants.end());
  ASSERT_EQ(Restants.size(), 5u);
  EXPECT_EQ(Restants.front(), "20-01-02.Txt");
  EXPECT_EQ(Lire(("Journal_planning/" + Restants.back()).c_str()), Lignes);
}

// The room groups and the composition of groups through the daemon on the unit base (the room group
// ETAGE1 of S101 to S103, the group LATIN of "6e A" and "6e B"): a room taken out of its group, a
// course given the group and its rooms distributed, a class taken out of the group and put back; each
// broadcast, and found again once the daemon serves the same base anew.
TEST_F(BoutEnBoutCours, LesGroupesDeSallesEtLaCompositionDesGroupes) {
  const std::string ToutesSemaines = "FEFFFFFFFFFF1F";
  const uint32_t Etage = IdentRessource("ETAGE1"), S101 = IdentRessource("S101"), S102 = IdentRessource("S102"),
                 S103 = IdentRessource("S103"), Latin = IdentRessource("LATIN"), Classe = IdentRessource("6e B");
  for (const uint32_t R : {Etage, S101, S102, S103, Latin, Classe}) ASSERT_NE(R, 0u);
  // The relations of the served base (12 bytes a row: the two resources, then a flag).
  const auto Relations = [this] {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / "planning.RLR", std::ios::binary).rdbuf();
    const std::string O = Fichier.str();
    std::vector<std::pair<uint32_t, uint32_t>> R;
    for (size_t Debut = 12; Debut + 12 <= O.size(); Debut += 12)
      R.emplace_back(LireEntier(Hexa(O.substr(Debut, 4))), LireEntier(Hexa(O.substr(Debut + 4, 4))));
    return R;
  };
  const auto Relie = [&](uint32_t A, uint32_t B) {
    const auto R = Relations();
    return std::find(R.begin(), R.end(), std::pair{A, B}) != R.end();
  };
  ASSERT_TRUE(Relie(Etage, S103));
  ASSERT_TRUE(Relie(Latin, Classe));
  std::vector<TypeCoursLu> Places;
  for (const TypeCoursLu& C : CoursDuFichier())
    if (C.Genre == 2 && C.Etat == 2 && C.Flottant == 0) Places.push_back(C);
  ASSERT_FALSE(Places.empty());
  const TypeCoursLu& Cours = Places[0];
  std::string Essais = Entier(S101) + Entier(S102);
  for (int i = 2; i < 100; ++i) Essais += Entier(0);

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Reponses = Envoyer({
      // The room of the group stands for three rooms.
      "0x80110214 " + std::to_string(Etage) + " " + Entier(3),
      // Out of any group: no such group.
      "0x80240100 " + std::to_string(S103) + " " + Entier(0xFFFFFF),
      "0x80240400 " + std::to_string(Cours.Ident) + " " + Entier(Etage) + ToutesSemaines,
      "0x80240501 0 " + Entier(Etage) + Entier(2) + Essais + ToutesSemaines,
      "0x80230500 0 " + Entier(Classe) + Entier(Latin) + ToutesSemaines,
  });
  ASSERT_EQ(Reponses.size(), 5u);
  for (const auto& [Statut, Hexa] : Reponses) EXPECT_EQ(Statut, 1) << Hexa;
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 5, "modif ");
  ASSERT_GE(Vus.size(), 5u) << Auditeur->Sortie();
  // Every request broadcasts rows: the course read from the base, given the group, is sorted and
  // takes one of the rooms tried.
  for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(Vus[i].empty()) << i << Auditeur->Sortie();
  EXPECT_FALSE(Relie(Etage, S103));
  EXPECT_FALSE(Relie(Latin, Classe));
  const std::vector<uint32_t> Tenues = RessourcesDuCours(Cours.Ident);
  EXPECT_TRUE(std::find(Tenues.begin(), Tenues.end(), S101) != Tenues.end() ||
              std::find(Tenues.begin(), Tenues.end(), S102) != Tenues.end());

  ServirDeNouveau();
  EXPECT_FALSE(Relie(Etage, S103));
  EXPECT_FALSE(Relie(Latin, Classe));
  EXPECT_EQ(RessourcesDuCours(Cours.Ident), Tenues);
  const auto Retours = Envoyer({
      "0x80240100 " + std::to_string(S103) + " " + Entier(Etage),
      "0x80230400 0 " + Entier(Classe) + Entier(Latin) + ToutesSemaines,
  });
  ASSERT_EQ(Retours.size(), 2u);
  EXPECT_EQ(Retours[0].first, 1);
  EXPECT_TRUE(Relie(Etage, S103));
  EXPECT_EQ(Retours[1].first == 1, Relie(Latin, Classe));
}

// The demonstration base as scripts/run serves it (kybasedemo's realistic size), read from its files
// by the daemon.
class BoutEnBoutDemo : public BoutEnBoutCours {
 protected:
  BoutEnBoutDemo() { TailleBase = "realiste"; }
};

// A placed course of the served base given the room group of the laboratories, then the group's
// rooms distributed: the course holds a laboratory in the base's files, and a listening client saw
// the distribution's rows.
TEST_F(BoutEnBoutDemo, LaRepartitionDUnGroupeDeSallesDonneUneSalleAUnCoursLu) {
  const std::string ToutesSemaines = "FEFFFFFFFFFF1F";
  const uint32_t Groupe = IdentRessource("LABOS01");
  ASSERT_NE(Groupe, 0u);
  // Its laboratories: the resource relations (12 bytes a row) from the group to another room.
  std::stringstream Fichier;
  Fichier << std::ifstream(Dossier / "planning.RLR", std::ios::binary).rdbuf();
  const std::string O = Fichier.str();
  std::vector<uint32_t> Labos;
  for (size_t Debut = 12; Debut + 12 <= O.size(); Debut += 12)
    if (LireEntier(Hexa(O.substr(Debut, 4))) == Groupe) {
      const uint32_t Salle = LireEntier(Hexa(O.substr(Debut + 4, 4)));
      if (Salle != Groupe) Labos.push_back(Salle);
    }
  ASSERT_GE(Labos.size(), 2u);
  ASSERT_LE(Labos.size(), 100u);
  const auto TientUnLabo = [&](const std::vector<uint32_t>& Tenues) {
    return std::any_of(Labos.begin(), Labos.end(), [&](uint32_t L) {
      return std::find(Tenues.begin(), Tenues.end(), L) != Tenues.end();
    });
  };
  // A placed simple course of fixed weeks holding no laboratory.
  uint32_t Cours = 0;
  for (const TypeCoursLu& C : CoursDuFichier())
    if (C.Genre == GC_Simple && C.Etat == EC_Pose && C.Flottant == 0 && !TientUnLabo(RessourcesDuCours(C.Ident))) {
      Cours = C.Ident;
      break;
    }
  ASSERT_NE(Cours, 0u);
  std::string Essais;
  for (size_t i = 0; i < 100; ++i) Essais += Entier(i < Labos.size() ? Labos[i] : 0);

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Reponses = Envoyer({
      "0x80240400 " + std::to_string(Cours) + " " + Entier(Groupe) + ToutesSemaines,
      "0x80240501 0 " + Entier(Groupe) + Entier(static_cast<uint32_t>(Labos.size())) + Essais + ToutesSemaines,
  });
  ASSERT_EQ(Reponses.size(), 2u);
  for (const auto& [Statut, Hexa] : Reponses) EXPECT_EQ(Statut, 1) << Hexa;
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 2, "modif ");
  ASSERT_GE(Vus.size(), 2u) << Auditeur->Sortie();
  EXPECT_FALSE(Vus[1].empty()) << Auditeur->Sortie();
  EXPECT_TRUE(TientUnLabo(RessourcesDuCours(Cours)));
}

// A resource's period change through the daemon on the unit base: a teacher joins a placed course on
// two of its weeks where it teaches nothing at that time (0x801C0202): status 1, the record answered
// with its count 1 and two empty lists, a listening client sees the new relation row, kept in the
// base's file. Then a course is deleted and a list naming it and the course joined (0x801C0201)
// answers status 1 without the deleted course.
TEST_F(BoutEnBoutCours, UnProfesseurRejointUnCoursSurDeuxSemainesLibres) {
  const std::string ToutesSemaines = "FEFFFFFFFFFF1F";
  const std::vector<TypeCoursLu> Tous = CoursDuFichier();
  const auto Semaine = [](const std::string& S, size_t w) { return (static_cast<uint8_t>(S[w / 8]) >> (w % 8) & 1) != 0; };
  // A placed simple course, a teacher it does not hold, and the first two of its placed weeks on
  // which no placed course of that teacher meets its places.
  uint32_t Cours = 0, Professeur = 0, Supprime = 0;
  std::string Deux(7, '\0');
  for (const TypeCoursLu& X : Tous) {
    if (Cours != 0) break;
    if (X.Genre != GC_Simple || X.Etat != EC_Pose || X.Flottant != 0) continue;
    const uint32_t P = ProfesseurHorsDe(RessourcesDuCours(X.Ident));
    if (P == 0) continue;
    std::string Libres = X.SemainesPlacees;
    for (const TypeCoursLu& Y : Tous) {
      const std::vector<uint32_t> R = RessourcesDuCours(Y.Ident);
      if (!EstEtatPlace(Y.Etat) || std::find(R.begin(), R.end(), P) == R.end()) continue;
      if (Y.Place >= X.Place + X.Duree || X.Place >= Y.Place + Y.Duree) continue;
      for (size_t i = 0; i < 7; ++i) Libres[i] = static_cast<char>(Libres[i] & ~Y.SemainesPlacees[i]);
    }
    std::string Choisies(7, '\0');
    int Nombre = 0;
    for (size_t w = 1; w <= 52 && Nombre < 2; ++w)
      if (Semaine(Libres, w)) Choisies[w / 8] = static_cast<char>(Choisies[w / 8] | 1 << (w % 8)), ++Nombre;
    if (Nombre == 2) Cours = X.Ident, Professeur = P, Deux = Choisies;
  }
  ASSERT_NE(Cours, 0u);
  for (const TypeCoursLu& X : Tous)
    if (X.Ident != Cours && X.Genre == GC_Simple && Supprime == 0) Supprime = X.Ident;
  ASSERT_NE(Supprime, 0u);

  // The record: weeks added, none withdrawn, a row may be made, nothing forced, count Compte.
  const auto Enregistrement = [&](uint32_t Compte) {
    return Hexa(Deux) + std::string(14, '0') + "01" + "00" + "00" + "000000" + Entier(Compte);
  };
  const std::string Vide = Entier(4) + Entier(0);
  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Reponses = Envoyer({
      "0x801C0202 " + std::to_string(Professeur) + " " + Enregistrement(0) + Entier(8) + Entier(1) + Entier(Cours) +
          Vide,
      "0x80190300 " + std::to_string(Supprime) + " 0122" + ToutesSemaines,
      "0x801C0201 " + std::to_string(Professeur) + " " + Enregistrement(0) + Entier(12) + Entier(2) +
          Entier(std::min(Cours, Supprime)) + Entier(std::max(Cours, Supprime)) + Vide,
  });
  ASSERT_EQ(Reponses.size(), 3u);
  EXPECT_EQ(Reponses[0], (std::pair<int, std::string>{1, Enregistrement(1) + Vide + Vide}));
  EXPECT_EQ(Reponses[1].first, 1);
  EXPECT_EQ(Reponses[2].first, 1);
  // The record (24 bytes), then the list of the course joined alone, then an empty list.
  ASSERT_EQ(Reponses[2].second.size(), 48u + 24u + 16u) << Reponses[2].second;
  EXPECT_EQ(Reponses[2].second.substr(48), Entier(8) + Entier(1) + Entier(Cours) + Vide);

  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 3, "modif ");
  ASSERT_GE(Vus.size(), 1u) << Auditeur->Sortie();
  EXPECT_TRUE(std::any_of(Vus[0].begin(), Vus[0].end(),
                          [](const std::string& L) { return L.rfind("modif 0 29 ", 0) == 0; }))
      << Auditeur->Sortie();
  const std::vector<uint32_t> Apres = RessourcesDuCours(Cours);
  EXPECT_NE(std::find(Apres.begin(), Apres.end(), Professeur), Apres.end());
}

// A damaged base served by the daemon: kybasedemo writes the unit base with a course longer than a
// day and a placed course at the place past the grid. A verification that only looks answers both
// courses; the report goes to the base's error log; the consulting user may not repair (status 0,
// nothing changed); the modifying user repairs, the former files copied beside the base first, a
// listening client receiving the corrected rows, and the base is sound after. kybasedemo refuses a kind it
// cannot write, or a base too small.
class BoutEnBoutVerification : public BoutEnBoutCours {
 protected:
  BoutEnBoutVerification() { DefautsBase = "3,1"; }
  // The identifiers of an answered list of courses: its count, then each identifier.
  static std::vector<uint32_t> ListeRepondue(const std::string& Hexa) {
    std::vector<uint32_t> Idents;
    if (Hexa.size() < 8) return Idents;
    for (size_t D = 8; D + 8 <= Hexa.size(); D += 8) Idents.push_back(LireEntier(Hexa.substr(D, 8)));
    EXPECT_EQ(LireEntier(Hexa.substr(0, 8)), Idents.size()) << Hexa;
    return Idents;
  }
};

TEST_F(BoutEnBoutVerification, UneBaseEndommageeEstVerifieeRapporteeEtRepareeParQuiLePeut) {
  constexpr uint16_t PlacesDeLaGrille = 6 * 8;  // the unit base's grid
  uint32_t TropLong = 0, HorsGrille = 0;
  for (const TypeCoursLu& C : CoursDuFichier()) {
    if (C.Duree > 8) TropLong = C.Ident;
    if (C.Place == PlacesDeLaGrille && C.Etat == EC_Pose) HorsGrille = C.Ident;
  }
  ASSERT_NE(TropLong, 0u);
  ASSERT_NE(HorsGrille, 0u);
  const auto Cours = [this](uint32_t Ident) {
    for (const TypeCoursLu& C : CoursDuFichier())
      if (C.Ident == Ident) return C;
    ADD_FAILURE() << "no course " << Ident;
    return TypeCoursLu{};
  };

  // Verify only, with the list; then the report.
  const auto Verification = Envoyer({"0x80260000 0 0101", "0x80260400 0"});
  ASSERT_EQ(Verification.size(), 2u);
  EXPECT_EQ(Verification[0].first, 1);
  std::vector<uint32_t> Listes = ListeRepondue(Verification[0].second);
  std::sort(Listes.begin(), Listes.end());
  EXPECT_EQ(Listes,
            (std::vector<uint32_t>{std::min(TropLong, HorsGrille), std::max(TropLong, HorsGrille)}));
  EXPECT_EQ(Verification[1].first, 1);
  std::stringstream Journal;
  Journal << std::ifstream(Dossier / "planning.LOG", std::ios::binary).rdbuf();
  EXPECT_NE(Journal.str().find("\tPlaceInvalide\tDureeInvalide\tEtatInvalide\r\n"), std::string::npos)
      << Journal.str();
  EXPECT_EQ(Journal.str().rfind("R\xE9paration de la base \"planning\" (v.", 0), 0u) << Journal.str();
  EXPECT_EQ(Cours(TropLong).Duree, 9);

  // A request shorter than its mode and list bytes is malformed: refused, nothing verified or repaired.
  for (const auto& [Statut, Hexa] : Envoyer({"0x80260000 0", "0x80260000 0 00"})) {
    EXPECT_EQ(Statut, 0);
    EXPECT_EQ(Hexa, "");
  }
  EXPECT_EQ(Cours(TropLong).Duree, 9);
  EXPECT_EQ(Cours(HorsGrille).Etat, EC_Pose);

  // The consulting user may not repair.
  const auto Refus = Envoyer({"0x80260000 0 0000"}, Consultation);
  ASSERT_EQ(Refus.size(), 1u);
  EXPECT_EQ(Refus[0].first, 0);
  EXPECT_EQ(Cours(TropLong).Duree, 9);
  EXPECT_EQ(Cours(HorsGrille).Etat, EC_Pose);

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Reparation = Envoyer({"0x80260000 0 0000"});
  ASSERT_EQ(Reparation.size(), 1u);
  EXPECT_EQ(Reparation[0], (std::pair<int, std::string>{1, ""}));
  const std::vector<std::vector<std::string>> Vus = Recueillir(*Auditeur, 1, "modif ");
  EXPECT_GE(LignesDe(Vus, TropLong), 1u) << Auditeur->Sortie();
  EXPECT_GE(LignesDe(Vus, HorsGrille), 1u) << Auditeur->Sortie();
  EXPECT_EQ(Cours(TropLong).Duree, 8);  // a whole day
  EXPECT_EQ(Cours(HorsGrille).Etat, EC_Echec);
  // The former files kept beside the base, the corrections in its log.
  EXPECT_TRUE(std::filesystem::exists(Dossier / "planning_reparation.SMP"));
  EXPECT_TRUE(std::filesystem::exists(Dossier / "planning_reparation.CRS"));
  std::stringstream JournalApres;
  JournalApres << std::ifstream(Dossier / "planning.LOG", std::ios::binary).rdbuf();
  EXPECT_NE(JournalApres.str().find("Corrections de la base \"planning\""), std::string::npos)
      << JournalApres.str();
  EXPECT_NE(JournalApres.str().find("planning_reparation"), std::string::npos) << JournalApres.str();
  const auto Apres = Envoyer({"0x80260000 0 0101"});
  ASSERT_EQ(Apres.size(), 1u);
  EXPECT_EQ(Apres[0], (std::pair<int, std::string>{0, "00000000"}));

  // The damages kybasedemo refuses: a kind it cannot write (64, the list named), a base too small for
  // the kinds asked (78, the kind named).
  const struct {
    const char* Defauts;
    int Sortie;
    const char* Dit;
  } Refusees[] = {{"3,8", 64, "--defauts 3,8"}, {"3,", 64, "--defauts 3,"}, {"2,5", 78, "kind 5"}};
  for (const auto& R : Refusees) {
    SCOPED_TRACE(R.Defauts);
    TProcessusEssai Demo(KY_PROGRAMME_BASEDEMO,
                         {"--sortie", Dossier / "refusee.SMP", "--taille", "unite", "--defauts", R.Defauts});
    EXPECT_EQ(Demo.Attendre(Patience), R.Sortie) << Demo.Erreur();
    EXPECT_NE(Demo.Erreur().find(R.Dit), std::string::npos) << Demo.Erreur();
    if (R.Sortie == 64) {
      EXPECT_FALSE(std::filesystem::exists(Dossier / "refusee.SMP"));
    }
  }
}

// A link between parts of two classes with no student in common, written by kybasedemo, served by the
// daemon: a verification that only looks finds it (no course to list) and changes nothing; a repair
// deletes both its rows, a listening client seeing each go, the other links kept; a verification
// after finds nothing.
class BoutEnBoutVerificationLien : public BoutEnBoutVerification {
 protected:
  BoutEnBoutVerificationLien() { DefautsBase = "33"; }
  // The links of the served base in the file of 12-byte rows (after a header of one row): each
  // row's identifier (its place in the file) and its two ends; a free row is all 0xFF.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> LiensDuFichier() const {
    std::stringstream Fichier;
    Fichier << std::ifstream(Dossier / "planning.LPP", std::ios::binary).rdbuf();
    const std::string O = Fichier.str();
    constexpr size_t Ligne = 12;
    const auto Mot = [&O](size_t D) {
      uint32_t V = 0;
      for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<uint8_t>(O[D + static_cast<size_t>(i)]);
      return V;
    };
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> Liens;
    for (size_t Debut = Ligne; Debut + Ligne <= O.size(); Debut += Ligne)
      if (O.compare(Debut, Ligne, std::string(Ligne, '\xFF')) != 0)
        Liens[static_cast<uint32_t>(Debut)] = {Mot(Debut), Mot(Debut + 4)};
    return Liens;
  }
};

TEST_F(BoutEnBoutVerificationLien, UnLienEntrePartiesDeDeuxClassesEstTrouvePuisSupprimeDansLesDeuxSens) {
  const std::map<uint32_t, std::pair<uint32_t, uint32_t>> Avant = LiensDuFichier();
  ASSERT_GE(Avant.size(), 2u);

  const auto Verification = Envoyer({"0x80260000 0 0101", "0x80260000 0 0201"});
  ASSERT_EQ(Verification.size(), 2u);
  for (const auto& Reponse : Verification) EXPECT_EQ(Reponse, (std::pair<int, std::string>{1, "00000000"}));
  EXPECT_EQ(LiensDuFichier(), Avant);

  auto Auditeur = Lancer(Consultation, {"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  const auto Reparation = Envoyer({"0x80260000 0 0000"});
  ASSERT_EQ(Reparation.size(), 1u);
  EXPECT_EQ(Reparation[0], (std::pair<int, std::string>{1, ""}));
  // The deletions of rows of 12 bytes, as "modif 2 TABLE IDENT 12".
  std::vector<uint32_t> Supprimees;
  for (const auto& Groupe : Recueillir(*Auditeur, 1, "modif "))
    for (const std::string& L : Groupe) {
      std::istringstream Mots(L);
      std::string Modif, Operation, Table, Ident, Taille;
      Mots >> Modif >> Operation >> Table >> Ident >> Taille;
      if (Operation == "2" && Taille == "12") Supprimees.push_back(static_cast<uint32_t>(std::stoul(Ident)));
    }
  ASSERT_EQ(Supprimees.size(), 2u) << Auditeur->Sortie();
  ASSERT_EQ(Avant.count(Supprimees[0]), 1u) << Auditeur->Sortie();
  ASSERT_EQ(Avant.count(Supprimees[1]), 1u) << Auditeur->Sortie();
  // The same link both ways.
  const auto [A, B] = Avant.at(Supprimees[0]);
  EXPECT_NE(A, B);
  EXPECT_EQ(Avant.at(Supprimees[1]), std::make_pair(B, A));
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> Gardes = Avant;
  for (const uint32_t S : Supprimees) Gardes.erase(S);
  EXPECT_EQ(LiensDuFichier(), Gardes);
  std::stringstream Journal;
  Journal << std::ifstream(Dossier / "planning.LOG", std::ios::binary).rdbuf();
  EXPECT_NE(Journal.str().find("Corrections de la base \"planning\""), std::string::npos) << Journal.str();

  const auto Apres = Envoyer({"0x80260000 0 0101"});
  ASSERT_EQ(Apres.size(), 1u);
  EXPECT_EQ(Apres[0], (std::pair<int, std::string>{0, "00000000"}));
}

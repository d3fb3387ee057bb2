// The road as users meet it: the stand-in controller, the server daemon serving a planning and
// clients, each a real process, all on loopback. Every wait is for a printed line or a state the
// daemon announces, with bounds far above what any machine needs.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/EmplacementsEssai.h"
#include "tests/tools/PlanningEssai.h"

namespace {

// The program runs on gtest's main: its folders are set before it (tests/platform/EmplacementsEssai.h).
const TEmplacementsProgrammeEssai Emplacements;

using namespace planning_essai;

class BoutEnBout : public TPlanningServiEssai {};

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
// every byte of the image but its leading name and the sizes of its 43 embedded files.
TEST_F(BoutEnBout, UnClientRecoitLImageDeLaBase) {
  const std::filesystem::path Recue = std::filesystem::path(Dossier.Chemin()) / "recue";
  std::filesystem::create_directory(Recue);
  auto Reception = Lancer(Consultation, {"base", Recue / "image"});
  EXPECT_EQ(Reception->Attendre(Patience), 0) << Reception->Erreur();
  const auto Taille = Reception->AttendreLigne("base ", 0);
  ASSERT_TRUE(Taille) << Reception->Sortie();
  EXPECT_TRUE(std::filesystem::exists(Recue / "image.SMP"));
  uintmax_t Octets = 256 + 4 * 43;
  for (const auto& Entree : std::filesystem::directory_iterator(Recue)) Octets += Entree.file_size();
  EXPECT_EQ(Octets, std::stoul(*Taille));
}

// Each wrong password scores against the client's address (every client here comes from
// 127.0.0.1): one alone does not bar it, the third one does, for a while.
TEST_F(BoutEnBout, UnMauvaisMotDePasseEstRefuseEtLeTroisiemeEcarteLAdresse) {
  TypeCompte Faux = Modification;
  Faux.MotDePasse = "faux";
  struct TypeEtape {
    const TypeCompte* Compte;
    int Sortie;
    std::string Debut;  // of the output
  };
  const TypeEtape Etapes[] = {
      {&Faux, 2, "login 6 3\n"},          {&Modification, 0, "login "}, {&Faux, 2, "login 6 3\n"},
      {&Faux, 2, "login 6 3\n"},          {&Modification, 3, "deconnecte 5\n"},
  };
  for (size_t i = 0; i < std::size(Etapes); ++i) {
    SCOPED_TRACE("client " + std::to_string(i + 1));
    auto Client = Lancer(*Etapes[i].Compte, {"utilisateurs"});
    EXPECT_EQ(Client->Attendre(Patience), Etapes[i].Sortie) << Client->Sortie() << Client->Erreur();
    EXPECT_EQ(Client->Sortie().substr(0, Etapes[i].Debut.size()), Etapes[i].Debut) << Client->Sortie();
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
  EXPECT_NE(Mauvais->Erreur().find("line 2"), std::string::npos) << Mauvais->Erreur();
  auto Entree = Lancer(Modification, {"flux", "-"});
  EXPECT_EQ(Entree->Attendre(Patience), 64);
}

}  // namespace

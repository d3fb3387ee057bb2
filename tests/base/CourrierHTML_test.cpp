#include "base/CourrierHTML.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/DialoguesCourrier.h"
#include "base/ParametresInternet.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Protocole.h"
#include "runtime/Registre.h"
#include "tests/base/ServeurSmtpEssai.h"
#include "tests/platform/Environnement.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_courrier_h_t_m_l {

using namespace essai_courrier;
using testing::HasSubstr;
using testing::Not;

namespace {

// ---- The settings ------------------------------------------------------------------------------

class ParametresInternet : public TEssaiAvecReglages {};

TEST_F(ParametresInternet, EcritsPuisRelusLeMotDePasseCodeEnHexadecimal) {
  TParametresInternet Ecrits;
  Ecrits.Infos = {"smtp.lycee.example",
                  "587",
                  "ecole@lycee.example",
                  "Coll\xE8ge",
                  "secretariat@lycee.example",
                  "proxy.lycee.example",
                  "3128",
                  true,
                  true,
                  "ecole",
                  "s3cr\xE9t!"};
  Ecrits.EcrireRegistreVelto();

  TRegistre Registre(CheminReglagesInternet);
  const std::string Stocke = Registre.LireChaineUtilisateur("MotDePasseSMTP", "");
  EXPECT_EQ(Stocke.size() % 2, 0u);
  EXPECT_FALSE(Stocke.empty());
  EXPECT_EQ(Stocke.find_first_not_of("0123456789ABCDEF"), std::string::npos) << Stocke;
  EXPECT_THAT(Stocke, Not(HasSubstr("s3cr")));
  EXPECT_EQ(Registre.LireEntierUtilisateur("UtiliserProxy", -1), 1);
  EXPECT_EQ(Registre.LireEntierUtilisateur("UtiliserAuthentificationSMTP", -1), 1);
  EXPECT_EQ(Registre.LireChaineUtilisateur("Name", ""),
            "Coll\xE8ge");

  TParametresInternet Lus;
  Lus.LireRegistreVelto();
  const TypeInfosInternet& L = Lus.Infos;
  EXPECT_EQ(L.ServeurSMTP, "smtp.lycee.example");
  EXPECT_EQ(L.PortSMTP, "587");
  EXPECT_EQ(L.Email, "ecole@lycee.example");
  EXPECT_EQ(L.Nom,
            "Coll\xE8ge");
  EXPECT_EQ(L.Reponse, "secretariat@lycee.example");
  EXPECT_EQ(L.ServeurProxy, "proxy.lycee.example");
  EXPECT_EQ(L.PortProxy, "3128");
  EXPECT_TRUE(L.UtiliserProxy);
  EXPECT_TRUE(L.AuthentificationSMTP);
  EXPECT_EQ(L.CompteSMTP, "ecole");
  EXPECT_EQ(L.MotDePasseSMTP, "s3cr\xE9t!");

  // A Boolean is 1 or nothing; the two written False read back False.
  Ecrits.Infos.UtiliserProxy = Ecrits.Infos.AuthentificationSMTP = false;
  Ecrits.EcrireRegistreVelto();
  EXPECT_EQ(Registre.LireEntierUtilisateur("UtiliserProxy", -1), 0);
  Registre.EcrireEntierUtilisateur("UtiliserAuthentificationSMTP", 2);
  Lus.LireRegistreVelto();
  EXPECT_FALSE(Lus.Infos.UtiliserProxy);
  EXPECT_FALSE(Lus.Infos.AuthentificationSMTP);
}

TEST_F(ParametresInternet, UnMotDePasseStockeQuiNEstPasHexadecimalSeLitVide) {
  const std::string Valide = CoderMotDePasseSMTP("ouvre");
  std::string Minuscules = Valide;
  std::transform(Minuscules.begin(), Minuscules.end(), Minuscules.begin(),
                 [](char c) { return std::tolower(c); });
  struct TypeCas {
    std::string Stocke;
    std::string Attendu;
  };
  const TypeCas Cas[] = {
      {Valide, "ouvre"},
      {"", ""},
      {Valide.substr(1), ""},  // odd length
      {Minuscules, ""},        // lower-case digits are not the stored form
      {Valide.substr(0, Valide.size() - 2) + "4G", ""},
      {"ouvre", ""},  // a password stored in clear
      {Valide.substr(0, 4) + " " + Valide.substr(5), ""},
  };
  for (const TypeCas& C : Cas) {
    TRegistre(CheminReglagesInternet).EcrireChaineUtilisateur("MotDePasseSMTP", C.Stocke);
    TParametresInternet P;
    P.LireRegistreVelto();
    EXPECT_EQ(P.Infos.MotDePasseSMTP, C.Attendu) << C.Stocke;
  }
}

TEST_F(ParametresInternet, UnMotDePasseInchangeGardeSaFormeStockee) {
  // A password longer than today's coding keeps, as an older version or a hand stored it.
  const std::string Long = "Vingt-Caracteres-20!";
  const std::string Code = CoderTexte(Long, TMotDePasse().CleParDefaut(), 20, 45000.5);
  std::string Stocke;
  for (const unsigned char c : Code) {
    Stocke += "0123456789ABCDEF"[c >> 4];
    Stocke += "0123456789ABCDEF"[c & 15];
  }
  struct TypeCas {
    const char* Comment;
    std::string Nouveau;  // the password written; empty: unchanged
    std::string Relu;
  };
  const TypeCas Cas[] = {
      {"unchanged", "", Long},
      {"changed", "neuf", "neuf"},
  };
  for (const TypeCas& C : Cas) {
    TRegistre(CheminReglagesInternet).EcrireChaineUtilisateur("MotDePasseSMTP", Stocke);
    TParametresInternet P;
    P.LireRegistreVelto();
    ASSERT_EQ(P.Infos.MotDePasseSMTP, Long);
    if (!C.Nouveau.empty()) P.Infos.MotDePasseSMTP = C.Nouveau;
    P.EcrireRegistreVelto();
    TParametresInternet Lus;
    Lus.LireRegistreVelto();
    EXPECT_EQ(Lus.Infos.MotDePasseSMTP, C.Relu) << C.Comment;
  }
  // A value that does not read as a password is never written back as it was.
  TRegistre(CheminReglagesInternet).EcrireChaineUtilisateur("MotDePasseSMTP", "en clair");
  TParametresInternet P;
  P.LireRegistreVelto();
  P.EcrireRegistreVelto();
  EXPECT_NE(TRegistre(CheminReglagesInternet).LireChaineUtilisateur("MotDePasseSMTP", ""), "en clair");
}

TEST(ParametresInternetComplets, LeServeurLePortEtLeNomSuffisent) {
  struct TypeCas {
    const char *Serveur, *Port, *Nom, *Email;
    bool Complets;
  };
  const TypeCas Cas[] = {
      {"smtp.example", "25",
       "Coll\xE8ge",
       "", true},  // no address: complete all the same
      {"smtp.example", "25",
       "Coll\xE8ge",
       "a@b", true},
      {"", "25",
       "Coll\xE8ge",
       "a@b", false},
      {"smtp.example", "",
       "Coll\xE8ge",
       "a@b", false},
      {"smtp.example", "25", "", "a@b", false},
  };
  for (const TypeCas& C : Cas) {
    TParametresInternet P;
    P.Infos.ServeurSMTP = C.Serveur;
    P.Infos.PortSMTP = C.Port;
    P.Infos.Nom = C.Nom;
    P.Infos.Email = C.Email;
    EXPECT_EQ(P.InfosInternetNonVide(), C.Complets) << C.Serveur << "|" << C.Port << "|" << C.Nom;
  }
}

TEST_F(ParametresInternet, LeProxyVientDeLEnvironnement) {
  struct TypeCas {
    const char* Tous;  // all_proxy
    const char* Http;  // http_proxy
    const char *Hote, *Port;
  };
  const TypeCas Cas[] = {
      {nullptr, "proxy.lycee.example:3128", "proxy.lycee.example", "3128"},
      {nullptr, "proxy.lycee.example", "proxy.lycee.example", "80"},  // a bare host: port 80
      {"socks.example:1080", "proxy.lycee.example:3128", "socks.example", "1080"},
      {"", "proxy.lycee.example:3128", "proxy.lycee.example", "3128"},
      // A URL loses its scheme, its path and its credentials: no proxy password is ever stored.
      {nullptr, "http://jean:Secret-9@proxy.lycee.example:8080/", "proxy.lycee.example", "8080"},
      {nullptr, "http://proxy.lycee.example/", "proxy.lycee.example", "80"},
      {nullptr, nullptr, "", ""},
  };
  for (const TypeCas& C : Cas) {
    TEnvironnement Environnement;
    Environnement.Definir("all_proxy", C.Tous);
    Environnement.Definir("http_proxy", C.Http);
    TypeInfosInternet Repli;
    Repli.Nom = "sera vid\xE9";
    TParametresInternet::LireRegistreWindows(Repli);
    EXPECT_EQ(Repli.ServeurProxy, C.Hote) << (C.Http ? C.Http : "");
    EXPECT_EQ(Repli.PortProxy, C.Port) << (C.Http ? C.Http : "");
    EXPECT_EQ(Repli.Nom, "");
    EXPECT_EQ(Repli.ServeurSMTP, "");
  }
  // The window starts from them where the program has no value of its own, and the SMTP port 25.
  TEnvironnement Environnement;
  Environnement.Definir("all_proxy", nullptr);
  Environnement.Definir("http_proxy", "proxy.lycee.example:3128");
  TParametresInternet P;
  P.Initialiser();
  EXPECT_EQ(P.Infos.ServeurProxy, "proxy.lycee.example");
  EXPECT_EQ(P.Infos.PortSMTP, "25");
  TRegistre(CheminReglagesInternet).EcrireChaineUtilisateur("ServeurProxy", "le-mien.example");
  P.Initialiser();
  EXPECT_EQ(P.Infos.ServeurProxy, "le-mien.example");
  EXPECT_EQ(P.Infos.PortProxy, "3128");
}

// The console's windows as the tests drive them.
class TFenetresEssai final : public IDialoguesCourrier {
 public:
  void EditerParametresInternet(TParametresInternet& Parametres) override {
    ++Montrees;
    if (!Saisis.ServeurSMTP.empty()) Parametres.Infos = Saisis;
  }
  bool SaisirEnvoiBaseAssistance(TypeInfosEnvoiBase&, const std::string&) override { return false; }
  TypeInfosInternet Saisis;
  int Montrees = 0;
};

class TBoiteSilencieuse final : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Textes.push_back(Demande.Texte);
    return Reponse;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  int32_t Reponse = ReponseOk;
  std::vector<std::string> Textes;
};

TEST_F(ParametresInternet, LaFenetreNeSOuvreQueSiElleDoitEtQuUnePersonneEstLa) {
  TBoiteSilencieuse Boite;
  TFenetresEssai Fenetres;
  IDialogues* BoiteAvant = EnregistrerDialogues(&Boite);
  IDialoguesCourrier* FenetresAvant = EnregistrerDialoguesCourrier(&Fenetres);

  // Incomplete and nobody to ask: False, nothing written.
  EnregistrerDialogues(nullptr);
  TypeInfosInternet Infos;
  EXPECT_FALSE(ObtenirParametresInternet(Infos, false, false));
  EXPECT_EQ(Fenetres.Montrees, 0);
  EXPECT_EQ(Infos.PortSMTP, "25");
  EnregistrerDialogues(&Boite);

  // Without the dialogue allowed, the window stays closed.
  EXPECT_FALSE(ObtenirParametresInternet(Infos, true, true));
  EXPECT_EQ(Fenetres.Montrees, 0);

  // Incomplete: shown; what it holds when it closes is written and answered.
  Fenetres.Saisis = TMontageCourrier::Reglages("2525");
  EXPECT_TRUE(ObtenirParametresInternet(Infos, false, false));
  EXPECT_EQ(Fenetres.Montrees, 1);
  EXPECT_EQ(Infos.PortSMTP, "2525");
  TParametresInternet Lus;
  Lus.LireRegistreVelto();
  EXPECT_EQ(Lus.Infos.ServeurSMTP, "127.0.0.1");

  // Complete: shown only when forced.
  EXPECT_TRUE(ObtenirParametresInternet(Infos, false, false));
  EXPECT_EQ(Fenetres.Montrees, 1);
  EXPECT_TRUE(ObtenirParametresInternet(Infos, true, false));
  EXPECT_EQ(Fenetres.Montrees, 2);

  EnregistrerDialoguesCourrier(FenetresAvant);
  EnregistrerDialogues(BoiteAvant);
}

// ---- The mail over a local server ---------------------------------------------------------------

constexpr char Compte[] = "essai";
constexpr char Secret[] = "Sesame-42";

struct TypeIssue {
  bool Arrivee = false;
  bool Envoye = false;
  std::string Message;
};

// One server per suite: plain SMTP offering AUTH in clear, for an account it knows.
class CourrierSmtp : public testing::Test {
 protected:
  static void SetUpTestSuite() { Serveur = new TServeurSmtpEssai(false, std::string(Compte) + ":" + Secret); }
  static void TearDownTestSuite() {
    delete Serveur;
    Serveur = nullptr;
  }
  void SetUp() override {
    TMontageCourrier::Ecrire(TMontageCourrier::Reglages(Serveur->Port()));
    FJournal = Serveur->LignesJournal();
  }

  // Sends C and waits for its outcome; False when Envoyer refused it.
  bool EnvoyerEtAttendre(TCourrierHTML& C, TypeIssue& Issue) {
    if (!C.Envoyer([&Issue](bool Envoye, const std::string& Message) { Issue = {true, Envoye, Message}; }))
      return false;
    EXPECT_TRUE(M.Pomper([&] { return Issue.Arrivee; }));
    return true;
  }
  std::vector<std::string> JournalDuCas() const { return Serveur->Journal(FJournal); }

  static inline TServeurSmtpEssai* Serveur = nullptr;
  TMontageCourrier M;

 private:
  size_t FJournal = 0;
};

std::string LigneDe(char c, size_t n) {
  return std::string(n, c);
}

TEST_F(CourrierSmtp, LeMessageArriveEntierEtDecodable) {
  // Every byte value, a length that base64 pads.
  std::string Octets;
  for (int i = 0; i < 2000; ++i) Octets += static_cast<char>(i * 7 % 256);
  TDossierTemporaire Dossier;
  EcrireFichierEssai(Dossier /
                         "Coll\xE8ge.zip",
                     Octets);
  EcrireFichierEssai(Dossier / "notes.txt", "");

  std::string Sujet = "Base \xE0 v\xE9rifier, co\xFBt 10 \x80 : ";
  while (Sujet.size() < 150) Sujet += "abcdefghij";
  Sujet.resize(150);
  const std::string Longue = LigneDe('a', 2499) + "\xE9";

  TCourrierHTML C;
  ASSERT_TRUE(C.Connecter()) << C.MessageErreur;
  EXPECT_EQ(C.Expediteur, "ecole@lycee.example");
  EXPECT_EQ(C.NomExpediteur,
            "Coll\xE8ge Jean Moulin");
  C.Destinataire = "assistance@example.org";
  C.NomDestinataire = "\xC9quipe d'assistance";
  C.Copie = "copie@example.org";
  C.NomCopie = "Copie \"conforme\"";
  C.CopieCachee = "cachee@example.org";
  C.Sujet = Sujet;
  C.Corps = {"<p>Bonjour</p>", Longue, ".", "..", "avant\r\napr\xE8s\nfin", "blancs  "};
  C.PiecesJointes = {Dossier /
                         "Coll\xE8ge.zip",
                     Dossier / "notes.txt"};
  TypeIssue Issue;
  ASSERT_TRUE(EnvoyerEtAttendre(C, Issue)) << C.MessageErreur;
  ASSERT_TRUE(Issue.Envoye) << Issue.Message;
  EXPECT_EQ(C.MessageErreur, "");
  const size_t n = Serveur->NombreMessages();

  // The envelope holds the blind copy; the headers do not.
  EXPECT_EQ(Serveur->Message(n, "env"),
            "de ecole@lycee.example\na assistance@example.org\na copie@example.org\na cachee@example.org\n");
  auto E = Serveur->Entetes(n);
  EXPECT_EQ(E["Subject"], Sujet.substr(0, 100));
  EXPECT_EQ(E["From"],
            "Coll\xE8ge Jean Moulin <ecole@lycee.example>");
  EXPECT_EQ(E["Sender"], E["From"]);
  EXPECT_EQ(E["Reply-To"], "secretariat@lycee.example");
  EXPECT_EQ(E["To"], "\xC9quipe d'assistance <assistance@example.org>");
  EXPECT_EQ(E["Cc"], "\"Copie \\\"conforme\\\"\" <copie@example.org>");
  EXPECT_EQ(E.count("Bcc"), 0u);
  EXPECT_EQ(E["Charset"], "windows-1252");
  EXPECT_EQ(E["Piece-1"],
            "Coll\xE8ge.zip");
  EXPECT_EQ(E["Piece-2"], "notes.txt");

  // The body as written: the long line whole, the dot lines as they are, the breaks inside a line
  // made lines of their own.
  std::string Html = Serveur->Message(n, "html");
  Html.erase(std::remove(Html.begin(), Html.end(), '\r'), Html.end());
  EXPECT_EQ(Html, "<p>Bonjour</p>\n" + Longue + "\n.\n..\navant\napr\xE8s\nfin\nblancs  ");
  EXPECT_EQ(Serveur->Message(n, "piece-1"), Octets);
  EXPECT_EQ(Serveur->Message(n, "piece-2"), "");

  // As it crossed: 7-bit, the lines short (the quoted-printable ones 76 octets at most).
  const std::string Brut = Serveur->Message(n, "eml");
  EXPECT_EQ(
      std::count_if(Brut.begin(), Brut.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }), 0);
  size_t Debut = 0, Plus = 0;
  for (size_t Fin; (Fin = Brut.find("\r\n", Debut)) != std::string::npos; Debut = Fin + 2)
    Plus = std::max(Plus, Fin - Debut);
  EXPECT_LE(Plus, 78u);
  EXPECT_THAT(Brut, HasSubstr("\r\n" + LigneDe('a', 75) + "=\r\n"));
}

TEST_F(CourrierSmtp, CeQuiEstRefuseAvantToutEchangeNeJointPasLeServeur) {
  TDossierTemporaire Dossier;
  struct TypeCas {
    const char* Quoi;
    std::function<void(TCourrierHTML&)> Preparer;
    std::string Cle;
  };
  const std::vector<TypeCas> Cas = {
      {"saut de ligne dans un nom",
       [](TCourrierHTML& C) { C.NomDestinataire = "Paul\r\nBcc: espion@example.org"; },
       "CourrierEnteteInvalide"},
      {"saut de ligne dans le sujet", [](TCourrierHTML& C) { C.Sujet = "Base\nX-Espion: 1"; },
       "CourrierEnteteInvalide"},
      {"saut de ligne dans une adresse",
       [](TCourrierHTML& C) { C.CopieCachee = "a@example.org>\r\nRCPT TO:<espion@example.org"; },
       "CourrierEnteteInvalide"},
      {"chevron dans une adresse", [](TCourrierHTML& C) { C.Copie = "a@example.org>, <b@example.org"; },
       "CourrierEnteteInvalide"},
      {"sans destinataire", [](TCourrierHTML& C) { C.Destinataire = " "; }, "CourrierSansDestinataire"},
      {"piece jointe absente",
       [&](TCourrierHTML& C) { C.PiecesJointes = {Dossier / "absente.zip"}; },
       "CourrierPieceJointeIllisible"},
  };
  for (const TypeCas& K : Cas) {
    TCourrierHTML C;
    ASSERT_TRUE(C.Connecter());
    C.Destinataire = "assistance@example.org";
    C.Sujet = "Base";
    K.Preparer(C);
    EXPECT_FALSE(C.Envoyer([](bool, const std::string&) { ADD_FAILURE() << "no outcome expected"; }))
        << K.Quoi;
    const std::string Modele = TraduireCle(K.Cle);
    EXPECT_EQ(C.MessageErreur.substr(0, Modele.find('%')), Modele.substr(0, Modele.find('%'))) << K.Quoi;
    EXPECT_FALSE(C.EnvoiEnCours());
  }
  EXPECT_TRUE(JournalDuCas().empty());
}

TEST_F(CourrierSmtp, UnExpediteurDuDomaineInterneEstInterrogeAvantDEcrireDehors) {
  TRegistre(CheminReglagesInternet).EcrireChaineMachine("DomaineInterne", "Lycee.Example");
  TBoiteSilencieuse Boite;
  IDialogues* Avant = EnregistrerDialogues(&Boite);
  for (const int32_t Reponse : {ReponseAnnuler, ReponseOk}) {
    Boite.Reponse = Reponse;
    Boite.Textes.clear();
    TCourrierHTML C;
    ASSERT_TRUE(C.Connecter());
    C.Destinataire = "client@ailleurs.example";
    C.NomDestinataire = "Client";
    C.Sujet = "Essai";
    TypeIssue Issue;
    const bool Lance = EnvoyerEtAttendre(C, Issue);
    ASSERT_EQ(Boite.Textes.size(), 1u);
    EXPECT_EQ(Boite.Textes[0],
              TraduireCle("CourrierMessageInterneTexte") + " Client \"client@ailleurs.example\".");
    if (Reponse == ReponseAnnuler) {
      EXPECT_FALSE(Lance);
      EXPECT_EQ(C.MessageErreur, "Envoi annul\xE9");
    } else {
      EXPECT_TRUE(Lance && Issue.Envoye) << C.MessageErreur;
    }
  }
  // Inside the domain nothing is asked; nobody to ask is Cancel.
  Boite.Textes.clear();
  TCourrierHTML Interne;
  ASSERT_TRUE(Interne.Connecter());
  Interne.Destinataire = "direction@LYCEE.example";
  TypeIssue Issue;
  EXPECT_TRUE(EnvoyerEtAttendre(Interne, Issue) && Issue.Envoye);
  EXPECT_TRUE(Boite.Textes.empty());
  EnregistrerDialogues(nullptr);
  TCourrierHTML Dehors;
  ASSERT_TRUE(Dehors.Connecter());
  Dehors.Destinataire = "client@ailleurs.example";
  EXPECT_FALSE(Dehors.Envoyer({}));
  EXPECT_EQ(Dehors.MessageErreur, "Envoi annul\xE9");
  EnregistrerDialogues(Avant);
}

TEST_F(CourrierSmtp, LaBoucleTourneEnAttendantLeServeurEtLaConnexionSertDeuxFois) {
  Serveur->RetarderAccueil(5);
  TCourrierHTML C;
  ASSERT_TRUE(C.Connecter());
  C.Destinataire = "assistance@example.org";
  C.Sujet = "Premier";
  TypeIssue Premier;
  ASSERT_TRUE(C.Envoyer([&](bool Envoye, const std::string& Message) { Premier = {true, Envoye, Message}; }));
  // Answered at once, before any word of the server.
  EXPECT_FALSE(Premier.Arrivee);
  EXPECT_TRUE(C.EnvoiEnCours());
  EXPECT_FALSE(C.Envoyer({}));
  EXPECT_EQ(C.MessageErreur, TraduireCle("CourrierEnvoiEnCours"));
  ASSERT_TRUE(M.Pomper([&] { return Premier.Arrivee; }));
  // The loop went on meanwhile: its timer fired while the server kept silent.
  EXPECT_GT(M.Tics, 1);
  EXPECT_TRUE(Premier.Envoye) << Premier.Message;
  std::remove((Serveur->Dossier / "delai-accueil").c_str());

  // The second on the same connection; the QUIT asked meanwhile waits for its end.
  C.Sujet = "Second";
  TypeIssue Second;
  bool Ferme = false;
  ASSERT_TRUE(C.Envoyer([&](bool Envoye, const std::string& Message) {
    EXPECT_FALSE(Ferme);
    Second = {true, Envoye, Message};
  }));
  C.Deconnecter([&] { Ferme = true; });
  ASSERT_TRUE(M.Pomper([&] { return Second.Arrivee && Ferme; }));
  EXPECT_TRUE(Second.Envoye) << Second.Message;
  EXPECT_FALSE(C.EnvoiEnCours());

  // One connection carried both, then said QUIT.
  const std::vector<std::string> J = JournalDuCas();
  EXPECT_EQ(
      std::count_if(J.begin(), J.end(), [](const std::string& L) { return L.rfind("connexion", 0) == 0; }),
      1);
  EXPECT_EQ(
      std::count_if(J.begin(), J.end(), [](const std::string& L) { return L.rfind("message", 0) == 0; }), 2);
  EXPECT_EQ(J.back(), "QUIT");
  const size_t n = Serveur->NombreMessages();
  EXPECT_EQ(Serveur->Entetes(n - 1).at("Subject"), "Premier");
  EXPECT_EQ(Serveur->Entetes(n).at("Subject"), "Second");
}

TEST_F(CourrierSmtp, UnCourrierDetruitEnCoursDEnvoiNeFaitRienAttendre) {
  // The server keeps silent far longer than the test may wait.
  Serveur->RetarderAccueil(20);
  const size_t Avant = Serveur->LignesJournal();
  auto C = std::make_unique<TCourrierHTML>();
  ASSERT_TRUE(C->Connecter());
  C->Destinataire = "assistance@example.org";
  ASSERT_TRUE(C->Envoyer([](bool, const std::string&) { ADD_FAILURE() << "no outcome expected"; }));
  // Connected, waiting for the greeting.
  ASSERT_TRUE(M.Pomper([&] { return Serveur->LignesJournal() > Avant; }));
  const auto Debut = std::chrono::steady_clock::now();
  C.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - Debut, std::chrono::seconds(10));
  std::remove((Serveur->Dossier / "delai-accueil").c_str());
  // Nothing of it is left to come.
  int Tours = 0;
  M.Pomper([&] { return ++Tours > 5; });
}

TEST_F(CourrierSmtp, UnCompteSansTlsNEnvoieJamaisLeMotDePasse) {
  TMontageCourrier::Ecrire(TMontageCourrier::Reglages(Serveur->Port(), Compte, Secret));
  TCourrierHTML C;
  ASSERT_TRUE(C.Connecter());
  C.Destinataire = "assistance@example.org";
  TypeIssue Issue;
  ASSERT_TRUE(EnvoyerEtAttendre(C, Issue));
  EXPECT_FALSE(Issue.Envoye);
  const std::string Modele = TraduireCle("CourrierChiffrementRequis");
  EXPECT_EQ(C.MessageErreur.substr(0, Modele.find('%')), Modele.substr(0, Modele.find('%')));
  EXPECT_EQ(Issue.Message, C.MessageErreur);
  // The server offered AUTH in clear: it was never sent, nor any mail.
  for (const std::string& L : JournalDuCas()) {
    EXPECT_NE(L, "AUTH");
    EXPECT_NE(L, "MAIL");
  }
  EXPECT_THAT(C.MessageErreur, Not(HasSubstr(Secret)));
  for (const std::string& L : GTraceCourrier) EXPECT_THAT(L, Not(HasSubstr(Secret)));
}

// Without an account too, a mail goes over TLS only: to a relay offering none it goes only when the
// setting allows clear mail to this machine's relay.
TEST_F(CourrierSmtp, SansCompteLeCourrierEnClairDemandeLeReglage) {
  TMontageCourrier::Ecrire(TMontageCourrier::Reglages(Serveur->Port()), false);
  TCourrierHTML C;
  ASSERT_TRUE(C.Connecter());
  C.Destinataire = "assistance@example.org";
  TypeIssue Issue;
  ASSERT_TRUE(EnvoyerEtAttendre(C, Issue));
  EXPECT_FALSE(Issue.Envoye);
  const std::string Modele = TraduireCle("CourrierChiffrementImpossible");
  EXPECT_EQ(C.MessageErreur.substr(0, Modele.find('%')), Modele.substr(0, Modele.find('%')));
  for (const std::string& L : JournalDuCas()) EXPECT_NE(L, "MAIL");
}

// Clear mail is allowed by the setting, and only to a relay of this machine.
TEST(CourrierEnClair, SeulementVersUnRelaisDeCetteMachineEtParReglage) {
  TMontageCourrier M;
  const struct {
    const char* Serveur;
    bool Local;
  } Cas[] = {{"127.0.0.1", true},        {"127.1.2.3", true},         {"localhost", true},   {"::1", true},
             {"[::1]", true},            {"10.0.0.1", false},         {"127.example", false}, {"mail.example.org", false},
             {"localhost.example", false}, {"1127.0.0.1", false}};
  for (const int Reglage : {0, 1}) {
    TRegistre(CheminReglagesInternet).EcrireEntierMachine(NomReglageCourrierEnClairLocal, Reglage);
    for (const auto& K : Cas) EXPECT_EQ(CourrierEnClairAutorise(K.Serveur), Reglage == 1 && K.Local) << K.Serveur << Reglage;
  }
}

// ---- A server that cannot be reached, and one that speaks TLS -----------------------------------

TEST(CourrierSansServeur, UnServeurArreteEchoueDansLaBorne) {
  TMontageCourrier M;
  const TPortFerme Ferme;
  TMontageCourrier::Ecrire(TMontageCourrier::Reglages(Ferme.Port()));

  TCourrierHTML C;
  ASSERT_TRUE(C.Connecter());
  C.Destinataire = "assistance@example.org";
  TypeIssue Issue;
  const auto Debut = std::chrono::steady_clock::now();
  ASSERT_TRUE(C.Envoyer([&](bool Envoye, const std::string& Message) { Issue = {true, Envoye, Message}; }));
  ASSERT_TRUE(M.Pomper([&] { return Issue.Arrivee; }));
  EXPECT_LT(std::chrono::steady_clock::now() - Debut, std::chrono::seconds(30));
  EXPECT_FALSE(Issue.Envoye);
  const std::string Modele = TraduireCle("CourrierConnexionImpossible");
  EXPECT_EQ(Issue.Message.substr(0, Modele.find('%')), Modele.substr(0, Modele.find('%')));
  EXPECT_TRUE(TMontageCourrier::TraceContient("non envoy\xE9"));
}

// One server per suite: STARTTLS with a certificate made at its start, AUTH only over TLS.
class CourrierTls : public testing::Test {
 protected:
  static void SetUpTestSuite() { Serveur = new TServeurSmtpEssai(true, std::string(Compte) + ":" + Secret); }
  static void TearDownTestSuite() {
    delete Serveur;
    Serveur = nullptr;
  }
  static inline TServeurSmtpEssai* Serveur = nullptr;
  TMontageCourrier M;
};

TEST_F(CourrierTls, LeMotDePasseNePasseQuApresStartTlsEtNApparaitNullePart) {
  const size_t Depuis = Serveur->LignesJournal();
  struct TypeCas {
    const char* Quoi;
    bool Certificat;
    const char* MotDePasse;
    bool Envoye;
    const char* Cle;  // of the failure's text
  };
  const TypeCas Cas[] = {
      {"certificat inconnu", false, Secret, false, "CourrierChiffrementRequis"},
      {"mauvais mot de passe", true, "Faux-mot-7", false, "CourrierAuthentificationRefusee"},
      {"tout est juste", true, Secret, true, ""},
  };
  for (const TypeCas& K : Cas) {
    const size_t Avant = Serveur->LignesJournal();
    TMontageCourrier::Ecrire(TMontageCourrier::Reglages(Serveur->Port(), Compte, K.MotDePasse));
    TRegistre(CheminReglagesInternet)
        .EcrireChaineUtilisateur("CertificatsSMTP", K.Certificat ? Serveur->Certificat() : "");
    TCourrierHTML C;
    ASSERT_TRUE(C.Connecter());
    C.Destinataire = "assistance@example.org";
    C.Sujet = K.Quoi;
    TypeIssue Issue;
    ASSERT_TRUE(C.Envoyer([&](bool Envoye, const std::string& Message) { Issue = {true, Envoye, Message}; }));
    ASSERT_TRUE(M.Pomper([&] { return Issue.Arrivee; })) << K.Quoi;
    EXPECT_EQ(Issue.Envoye, K.Envoye) << K.Quoi << ": " << Issue.Message;
    if (*K.Cle) {
      const std::string Modele = TraduireCle(K.Cle);
      EXPECT_EQ(Issue.Message.substr(0, Modele.find('%')), Modele.substr(0, Modele.find('%'))) << K.Quoi;
    }
    const std::vector<std::string> J = Serveur->Journal(Avant);
    const auto Rang = [&J](const std::string& L) { return std::find(J.begin(), J.end(), L) - J.begin(); };
    if (K.Certificat) {
      // AUTH came only once TLS was up.
      EXPECT_LT(Rang("STARTTLS"), Rang("AUTH")) << K.Quoi;
    } else {
      EXPECT_EQ(Rang("AUTH"), static_cast<std::ptrdiff_t>(J.size())) << K.Quoi;
    }
    EXPECT_THAT(Issue.Message, Not(HasSubstr(K.MotDePasse)));
  }
  const std::vector<std::string> J = Serveur->Journal(Depuis);
  EXPECT_NE(std::find(J.begin(), J.end(), "auth refus"), J.end());
  EXPECT_NE(std::find(J.begin(), J.end(), "auth ok"), J.end());
  for (const std::string& L : GTraceCourrier) {
    EXPECT_THAT(L, Not(HasSubstr(Secret)));
    EXPECT_THAT(L, Not(HasSubstr("Faux-mot-7")));
  }
}

}  // namespace

}  // namespace essai_courrier_h_t_m_l

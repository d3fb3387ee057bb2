// The connected-users panel over a data server listening on loopback, with real clients of the
// project's TCP client: what a row shows before and after login, the disconnection by the list's
// deletion, a departure while the panel is open; and the texts of the states and durations on values.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>

#include "base/VersionProgramme.h"
#include "network/EnvoiHost.h"
#include "network/Horloge.h"
#include "network/MessagesTcp.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "ui/Police.h"
#include "ui/TexteQt.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "tests/console/ServeurDonneesEssai.h"
#include "tests/console/EssaiConsole.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "tools/client/ClientConnecte.h"
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/Panneaux.h"

namespace essai_ListeUtilisateursConnectes {

// Ten seconds, the limit that each wait below hands to the loop.
constexpr uint32_t DelaiMs = 10000;

// Waits by running the current loop, the same one the clients are made on; a plain sleep here
// would stop the very traffic the condition depends on.
bool Attendre(const std::function<bool()>& Condition) {
  return plateforme::BoucleCourante()->PomperEtAttendre(Condition, DelaiMs);
}

// Answers each box through a routine of the test, keeping the texts.
class TBoitesRappel final : public IDialogues {
 public:
  // The previous handler is kept here and put back by the destructor, so two of these must end in
  // the reverse order of their making.
  explicit TBoitesRappel(std::function<int32_t()> Reponse) : FReponse(std::move(Reponse)) {
    FPrecedent = EnregistrerDialogues(this);
  }
  ~TBoitesRappel() override { EnregistrerDialogues(FPrecedent); }
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    // Kept before the answer is worked out: FReponse may run the loop and bring up another box,
    // and the texts then still stand in the order the boxes opened.
    Textes.push_back(Demande.Texte);
    return FReponse();
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  std::vector<std::string> Textes;

 private:
  std::function<int32_t()> FReponse;
  IDialogues* FPrecedent = nullptr;
};

// Each test has two users in the base, AAA and BBB, and a server of its own behind the global
// ServeurDonnees. A test connects clients, writes a login into the server's record where it needs
// one, opens the panel in Hote and reads the rows.
class ListeUtilisateursConnectes : public BaseUtilisateursEssai {
 protected:
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    FCodeAvant = CodeUtilisateurCourant.Texte();
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "AAA", "alice")));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "BBB", "bruno")));
    Serveur = ServeurDonneesEnBoucle();
    ASSERT_TRUE(Serveur->Activer());
    FServeurAvant = ServeurDonnees;
    ServeurDonnees = Serveur.get();
    Hote.resize(700, 300);
    Hote.show();
  }
  void TearDown() override {
    // The order counts: the panel goes while the server and clients still exist, the clients go
    // before the server, and the global pointer is put back before the server it named is
    // destroyed.
    MasquerUtilisateursConnectes();
    LibererFichesDifferees();
    // The clients' callback writes to Raisons, which is declared after Clients and so would be
    // destroyed before them; clearing here leaves no client to call it.
    Clients.clear();
    ServeurDonnees = FServeurAvant;
    Serveur.reset();
    BaseUtilisateursEssai::TearDown();
    CodeUtilisateurCourant.Definir(FCodeAvant);
  }

  // A client connected, not logged in; its number on the server.
  int32_t Connecter() {
    // The port is asked of the running server, so the test needs no fixed number. The unique_ptr
    // keeps earlier clients at their address when the vector grows.
    auto& C = *Clients.emplace_back(
        std::make_unique<TClientConnecte>(*plateforme::BoucleCourante(), "127.0.0.1",
                                          std::to_string(Serveur->TcpServeur()->PortLie()), DemandeModif));
    C.DeconnexionApplicatif = [this](TVxClientServeur&, int32_t, TypeModeDeconnexionApplicatif Mode,
                                     TypeDateHeure) { Raisons.push_back(Mode); };
    EXPECT_TRUE(C.Activer(MasqueTcp));
    // Zero means no number received yet. EXPECT rather than ASSERT, because ASSERT returns without
    // a value and this method has to return one.
    EXPECT_TRUE(Attendre([&] { return C.ConnexionPropre() != 0; }));
    return C.ConnexionPropre();
  }
  // The server's record of the connection logged in as the login would leave it.
  void Loguer(int32_t Numero, const std::string& Code, uint8_t Statut = AutoriseModif) {
    // EnregistrementCourant takes no number: it gives the record this lookup has just made
    // current, so nothing that looks up another client may come between the two.
    ASSERT_TRUE(Serveur->ClientExiste(Numero));
    TypeClient& Client = *Serveur->TcpServeur()->EnregistrementCourant();
    Client.CodeUtilisateur = Code;
    Client.StatutConnexion = Statut;
    // The record was written directly, so the change has to be announced for an open panel to
    // follow it.
    Serveur->NotifierChangementClients(false);
  }
  TFormListeUtilisateursConnectes& Ouvrir() {
    AfficherUtilisateursConnectes(Hote);
    EXPECT_TRUE(UtilisateursConnectesAffiches());
    QApplication::processEvents();
    return *FormListeUtilisateursConnectes();
  }
  // Goes through a real key press, so the list itself decides whether to ask. The question is
  // answered by the handler registered at that moment, which must therefore exist before the call.
  // Ligne is a row from LigneConnexion, not a client number.
  static void Supprimer(TFormListeUtilisateursConnectes& F, int Ligne) {
    F.ListeConnexions->SelectionnerLigne({0, Ligne});
    F.ListeConnexions->setFocus();
    QTest::keyClick(F.ListeConnexions, Qt::Key_Delete);
  }

  std::unique_ptr<TVxServeurDonnees> Serveur;
  std::vector<std::unique_ptr<TClientConnecte>> Clients;
  std::vector<TypeModeDeconnexionApplicatif> Raisons;
  TTyxPanel Hote;

 private:
  TVxServeurDonnees* FServeurAvant = nullptr;
  std::string FCodeAvant;
};

TEST_F(ListeUtilisateursConnectes, UnClientNonLogueMontreDesTiretsEtNePeutEtreDeconnecte) {
  const int32_t Numero = Connecter();
  TFormListeUtilisateursConnectes& F = Ouvrir();
  ASSERT_TRUE(Attendre([&] { return F.LigneConnexion(Numero) >= 0; }));
  const int Ligne = F.LigneConnexion(Numero);
  EXPECT_EQ(F.TexteCellule(1, Ligne), "CLIENT_NORMAL");
  // The cell holds the client's own port, which the system picks, so only its presence can be
  // checked.
  EXPECT_FALSE(F.TexteCellule(2, Ligne).empty());
  EXPECT_EQ(F.TexteCellule(3, Ligne), "-");
  EXPECT_EQ(F.TexteCellule(4, Ligne), "-");
  EXPECT_EQ(F.TexteCellule(5, Ligne), TraduireCle("EcrUtilisateursConnectesChoixBase"));
  EXPECT_EQ(F.TexteCellule(6, Ligne), std::to_string(Numero));
  EXPECT_EQ(F.TexteCellule(7, Ligne), "-");

  // The answer is yes on purpose: if a question were asked, the client would be cut off and both
  // checks below would fail.
  TBoitesEssaiConsole Boites(ReponseOui);
  Supprimer(F, Ligne);
  EXPECT_TRUE(Boites.Textes.empty());
  EXPECT_TRUE(Serveur->ClientExiste(Numero));
}

TEST_F(ListeUtilisateursConnectes, UnClientLogueSeDeconnecteApresLaQuestionEtSaLigneDisparait) {
  // Left not logged in, as the witness that the deletion touches one client only.
  const int32_t Autre = Connecter();
  const int32_t Numero = Connecter();
  TFormListeUtilisateursConnectes& F = Ouvrir();
  // The login is told by the data server's event: the open list follows it.
  Loguer(Numero, "AAA");
  const int Ligne = F.LigneConnexion(Numero);
  ASSERT_GE(Ligne, 0);
  EXPECT_EQ(F.TexteCellule(3, Ligne), "AAA");
  EXPECT_EQ(F.TexteCellule(4, Ligne), "Nom AAA");
  EXPECT_EQ(F.TexteCellule(5, Ligne), TraduireCle("AutorisationC"));
  // The duration moves while the test runs, so only its form is checked: eight characters, as in
  // 00:00:01, without the days part.
  EXPECT_EQ(F.TexteCellule(7, Ligne).size(), 8u) << F.TexteCellule(7, Ligne);

  {
    // The inner block ends this handler before the next one is registered, which keeps the two
    // properly nested.
    TBoitesEssaiConsole Non(ReponseNon);
    Supprimer(F, Ligne);
    ASSERT_EQ(Non.Textes.size(), 1u);
    // The literal is cut after \xE9 because the c that follows is a hexadecimal digit and would be
    // read as part of the escape.
    EXPECT_EQ(Non.Textes[0],
              "Voulez-vous vraiment d\xE9"
              "connecter l'utilisateur 'Nom AAA' ?");
    EXPECT_TRUE(Serveur->ClientExiste(Numero));
  }
  TBoitesEssaiConsole Oui(ReponseOui);
  Supprimer(F, F.LigneConnexion(Numero));
  EXPECT_EQ(Oui.Textes.size(), 1u);
  ASSERT_TRUE(Attendre([&] { return !Raisons.empty(); }));
  // Raisons is shared by the clients, so a single entry also says that Autre was told nothing.
  EXPECT_EQ(Raisons, std::vector<TypeModeDeconnexionApplicatif>{MDA_DeconnexionParAdministrateur});
  ASSERT_TRUE(Attendre([&] { return F.LigneConnexion(Numero) < 0; }));
  EXPECT_GE(F.LigneConnexion(Autre), 0);
  EXPECT_TRUE(Serveur->ClientExiste(Autre));
}

TEST_F(ListeUtilisateursConnectes, UnDepartRetireSaLignePanneauOuvert) {
  const int32_t Reste = Connecter();
  const int32_t Part = Connecter();
  TFormListeUtilisateursConnectes& F = Ouvrir();
  ASSERT_TRUE(Attendre([&] { return F.Connexions().size() == 2; }));
  // The row selected is kept on its client when the rows move.
  F.ListeConnexions->SelectionnerLigne({0, F.LigneConnexion(Reste)});
  // Index 1 is Part, the second connected; destroying the client object is what ends its
  // connection.
  Clients.erase(Clients.begin() + 1);
  ASSERT_TRUE(Attendre([&] { return F.LigneConnexion(Part) < 0; }));
  EXPECT_EQ(F.Connexions().size(), 1u);
  // One element is selected, numbered from 1, and its row must be the one Reste holds now,
  // wherever it stood before.
  ASSERT_EQ(F.ListeConnexions->NombreElements(), 1);
  EXPECT_EQ(F.ListeConnexions->LigneElement(F.ListeConnexions->Element(1)), F.LigneConnexion(Reste));
}

TEST_F(ListeUtilisateursConnectes, UnClientPartiPendantLaQuestionNeDeconnectePersonne) {
  const int32_t Reste = Connecter();
  const int32_t Part = Connecter();
  // Reste is logged in as a user of the base, hence one that could be disconnected: an answer
  // applied to the wrong row would really remove it.
  Loguer(Reste, "BBB");
  Loguer(Part, "AAA");
  TFormListeUtilisateursConnectes& F = Ouvrir();
  // True for the first box only. A second pass would erase past the single client left in the
  // vector.
  bool Question = true;
  TBoitesRappel Boites([&] {
    // The client leaves while the question is open (a notice of the lost link may follow).
    if (std::exchange(Question, false)) {
      Clients.erase(Clients.begin() + 1);
      EXPECT_TRUE(Attendre([&] { return !Serveur->ClientExiste(Part); }));
    }
    return ReponseOui;
  });
  Supprimer(F, F.LigneConnexion(Part));
  ASSERT_FALSE(Boites.Textes.empty());
  EXPECT_EQ(Boites.Textes[0],
            "Voulez-vous vraiment d\xE9"
            "connecter l'utilisateur 'Nom AAA' ?");
  QApplication::processEvents();
  EXPECT_TRUE(Serveur->ClientExiste(Reste));
  EXPECT_TRUE(Raisons.empty());
  EXPECT_LT(F.LigneConnexion(Part), 0);
}

TEST_F(ListeUtilisateursConnectes, LePanneauEstPreteUneFoisEtRenduAuMasquage) {
  TFormListeUtilisateursConnectes& F = Ouvrir();
  EXPECT_EQ(F.PanelPrincipal->parentWidget(), &Hote);
  AfficherUtilisateursConnectes(Hote);
  EXPECT_EQ(FormListeUtilisateursConnectes(), &F);
  TTyxStringList& L = *F.ListeConnexions;
  EXPECT_EQ(L.ColCount(), 7);
  // Each column as set, or wider when its heading (bold) needs it: the first one's group, "Type".
  const QFontMetrics Gras(PoliceKy{"Arial", 12, true}.VersQFont());
  // The heading's width in the bold font plus 8 pixels; it replaces the set width of 20 only when
  // larger.
  const int Type = Gras.horizontalAdvance(VersQString(TraduireCle("KyServeurPrincipalNouveauTypeClient"))) + 8;
  const int Largeurs[] = {std::max(20, Type), 150, 40, 120, 200, 35};
  int Autres = 0;
  for (int C = 0; C < 6; ++C) {
    EXPECT_EQ(L.GetColWidths(C), Largeurs[C]) << C;
    Autres += Largeurs[C];
  }
  // The last column takes what is left. With the first column at 20 the six others make 565, so a
  // list 700 wide would give 700 - 565 - 8 = 127.
  EXPECT_EQ(L.GetColWidths(6), L.width() - Autres - 8);
  MasquerUtilisateursConnectes();
  EXPECT_FALSE(UtilisateursConnectesAffiches());
  // The data server's event no longer reaches a panel that is gone.
  Connecter();
  QApplication::processEvents();
  EXPECT_EQ(FormListeUtilisateursConnectes(), nullptr);
}

// ---------------------------------------------------------------------------- values

TEST(TexteStatutConnexion, ChaqueEtatEtUneValeurInconnue) {
  // Restricted and full modification read the same. The value 200 is none of the named states and
  // falls back to the text of NonAutorise.
  const struct {
    uint8_t Statut;
    const char* Cle;
  } Cas[] = {
      {AutoriseModif, "AutorisationC"},
      {AutoriseModifRestreinte, "AutorisationC"},
      {AutoriseConsult, "AutorisationCo"},
      {DemandeModif, "AutorisationE"},
      {DemandeModifRestreinte, "AutorisationE"},
      {DemandeConsult, "AutorisationE"},
      {NonAutorise, "AutorisationCon"},
      {DemandeInvite, "AutorisationCon"},
      {DemandeAdmin, "AutorisationCon"},
      {DemandeAutomatique, "AutorisationE"},
      {200, "AutorisationCon"},
  };
  // The cast matters for the failure message: a uint8_t would be printed as a character.
  for (const auto& C : Cas) EXPECT_EQ(TexteStatutConnexion(C.Statut), TraduireCle(C.Cle)) << int(C.Statut);
  // One text is checked in full, so that the table does not rest on keys alone.
  EXPECT_EQ(TexteStatutConnexion(AutoriseModif), "Connect\xE9 en modification");
}

TEST(TexteDureeConnexion, JoursPuisHeureLongue) {
  constexpr double Heure = 1.0 / 24, Seconde = 1.0 / 86400;
  // Times are in days, so .25 is six in the morning. The 23:59:59 case therefore passes midnight
  // and still shows no day: elapsed time counts, not dates.
  const double Debut = 46000.25;
  const struct {
    double Duree;
    const char* Texte;
  } Cas[] = {
      {1 + 3 * Heure, "1 jour 03:00:00"},
      {2 + 12 * Heure, "2 jours 12:00:00"},
      {0.5 * Heure, "00:30:00"},
      {1 - Seconde, "23:59:59"},  // not yet a day
      {1, "1 jour 00:00:00"},
      {0, "00:00:00"},
      {-3 * Heure, "00:00:00"},  // a clock set back
      {400 + Seconde, "400 jours 00:00:01"},
  };
  // Near 46000 a double is exact to about 7e-12 day, under a microsecond. The difference can fall
  // just short of a whole second, so plain truncation could show one second too few.
  for (const auto& C : Cas) EXPECT_EQ(TexteDureeConnexion(Debut, Debut + C.Duree), C.Texte) << C.Duree;
  // Not a number compares false with everything, so a test for a negative duration alone would let
  // it through.
  EXPECT_EQ(TexteDureeConnexion(Debut, std::nan("")), "00:00:00");
}

TEST(TexteCelluleConnexion, ColonnesSelonLEtatDuClient) {
  TypeConnexionAffichee Base;
  Base.Numero = 12;
  Base.AdresseEtPort = "10.0.0.7:50123";
  Base.Port = 50123;
  Base.HeureConnexion = 100;
  // Half a day after HeureConnexion, hence the 12:00:00 in the rows below.
  const double Maintenant = 100.5;

  TypeConnexionAffichee Utilisateur = Base;
  Utilisateur.NomHote = "poste-3";
  Utilisateur.Identifiee = true;
  Utilisateur.Statut = AutoriseConsult;
  Utilisateur.Code = "AAA";
  Utilisateur.Utilisateur = true;
  Utilisateur.NomUtilisateur = "Alice";

  // Each variant copies another and changes a few fields, so a changed cell can be traced to them.
  // Here the guest's code alone turns the type into CLIENT_HTTP and empties the code column.
  TypeConnexionAffichee Invite = Utilisateur;
  Invite.Code = CodeInvite;
  Invite.Statut = AutoriseModif;

  TypeConnexionAffichee Inconnu = Utilisateur;  // a code the users base lacks
  Inconnu.Utilisateur = false;
  Inconnu.NomUtilisateur.clear();

  TypeConnexionAffichee Restreint = Utilisateur;
  Restreint.Statut = AutoriseModifRestreinte;

  const struct {
    const char* Nom;
    // A reference to the locals above, which must outlive the table.
    const TypeConnexionAffichee& C;
    std::vector<std::string> Cellules;  // columns 1 to 7
    bool Deconnectable;
  } Cas[] = {
      {"not logged in",
       Base,
       {"CLIENT_NORMAL", "10.0.0.7:50123", "-", "-", TraduireCle("EcrUtilisateursConnectesChoixBase"), "12",
        "-"},
       false},
      {"user",
       Utilisateur,
       {"CLIENT_NORMAL", "poste-3 : 50123", "AAA", "Alice", TraduireCle("AutorisationCo"), "12", "12:00:00"},
       true},
      {"web server",
       Invite,
       {"CLIENT_HTTP", "poste-3 : 50123", "", TraduireCle("SupConstCorvala.net3"),
        TraduireCle("KyServeurPrincipalNouveauCnxServeurHttp"), "12", "12:00:00"},
       true},  // the guest is a user of the base
      {"code not a user",
       Inconnu,
       {"CLIENT_NORMAL", "poste-3 : 50123", "AAA", "-", TraduireCle("AutorisationCo"), "12", "12:00:00"},
       false},
      {"restricted",
       Restreint,
       {"CLIENT_NORMAL", "poste-3 : 50123", "AAA", "Alice", TraduireCle("AutorisationC"), "12", "-"},
       false},
  };
  for (const auto& K : Cas) {
    for (int Colonne = 1; Colonne <= 7; ++Colonne)
      EXPECT_EQ(TexteCelluleConnexion(K.C, Colonne, Maintenant), K.Cellules[static_cast<size_t>(Colonne - 1)])
          << K.Nom << ", column " << Colonne;
    // In these rows it takes a login, a code found in the users base and an unrestricted state;
    // lacking one of them gives false.
    EXPECT_EQ(ConnexionDeconnectable(K.C), K.Deconnectable) << K.Nom;
  }
}

TEST_F(ListeUtilisateursConnectes, LesTextesDesPairsSontCoupesALeursChamps) {
  TypeClient Client;
  Client.IdentConnexion = 5;
  // Sixty characters with a line break at index 3 come out as forty: three h, a space for the
  // break, then 36 h.
  Client.NomHote = std::string(60, 'h');
  Client.NomHote[3] = '\n';
  // Cut to three characters before the users base is searched, which is why user AAA is found.
  Client.CodeUtilisateur = "AAAZZ";
  Client.StatutConnexion = AutoriseModif;
  const TypeConnexionAffichee C = ConnexionAffichee(Client);
  EXPECT_EQ(C.NomHote, "hhh " + std::string(36, 'h'));
  EXPECT_EQ(C.Code, "AAA");
  EXPECT_TRUE(C.Utilisateur);
  EXPECT_EQ(C.NomUtilisateur, "Nom AAA");
}

}  // namespace essai_ListeUtilisateursConnectes

// The plannings panel against the stand-in controller run as a real process: every change goes to
// the controller and the row shows it once the controller's order has come back. Profile 1
// "PLANNING" is made the one in service here; profile 2 "ANNEXE" is free.
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <deque>
#include <optional>

#include "fenetres/EcranSelec.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Xi.h"
#include "server/console/FicheListeProfilsServeur.h"
#include "tests/fenetres/LienControleurEssai.h"
#include "tests/tools/CheminsEssai.h"
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"
#include "users/DroitsUtilisateur.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_listeprofilsserveur_test {

namespace {

using namespace planning_essai;

// Groups of the stand-in controller: Administration 1.
constexpr int32_t GroupeAdministration = 1;

// Answers each in-place entry that opens, one after the other: a text typed (replacing the field's)
// and Enter, or Escape when the texts are used up.
class TFrappe {
 public:
  // The timer looks for an open entry field on each tick, so the object must exist before the call
  // that opens one. The tests read Champs right after that call returns, which means the answering
  // happens while the call is still running. The callback keeps this, so the object must stay
  // where it was built.
  explicit TFrappe(std::deque<std::string> Textes) : FTextes(std::move(Textes)) {
    FMinuterie = plateforme::BoucleCourante()->CreerMinuterie([this] { Repondre(); });
    FMinuterie->Demarrer(1, true);
  }
  int Champs() const { return FChamps; }

 private:
  void Repondre() {
    TChampsSaisieSimple* Champ = ChampsSaisieSimple();
    // Several ticks can find the same field still open; it is answered once. FDernier is a
    // QPointer and turns null when its field is destroyed, so a later field created at the same
    // address still counts as new.
    if (!Champ || Champ == FDernier.data()) return;
    FDernier = Champ;
    // Counted before the texts are looked at, so a field closed with Escape counts too, and a test
    // expecting 0 notices any entry that opens.
    ++FChamps;
    // With one text given, an entry opened again after a refusal gets Escape here, which lets the
    // edit routine end instead of waiting for a user.
    if (FTextes.empty()) {
      QTest::keyClick(Champ, Qt::Key_Escape);
      return;
    }
    const std::string Texte = FTextes.front();
    FTextes.pop_front();
    // Entry fields open with the present value in them. Selecting it and pressing Delete first
    // makes the typed text replace it rather than add to it.
    Champ->selectAll();
    QTest::keyClick(Champ, Qt::Key_Delete);
    // The bytes are read as Latin-1, so the texts given should stay plain ASCII; an accented
    // letter in UTF-8 would be typed as two characters.
    QTest::keyClicks(Champ, QString::fromLatin1(Texte.c_str()));
    QTest::keyClick(Champ, Qt::Key_Return);
  }

  std::deque<std::string> FTextes;
  // Owned here so that the polling timer goes with the object; the tests put each TFrappe in a
  // short scope for that reason.
  std::unique_ptr<plateforme::IMinuterie> FMinuterie;
  QPointer<TChampsSaisieSimple> FDernier;
  int FChamps = 0;
};

// Fixture joining the real controller process to a panel on a host window. SetUp waits for the
// tables to arrive, gives CON his rights through the controller, then puts profile 1 in service in
// the local table. Each test then opens the panel with Ouvrir, acts through F, and reads the
// result back from the local tables, the recorded messages or Appels.
class ProfilsAvecControleur : public TLienControleurEssai {
 protected:
  void SetUp() override {
    TLienControleurEssai::SetUp();
    // A failed ASSERT in the base leaves only the base's SetUp, so it has to be checked here
    // before going on without a connection.
    if (HasFatalFailure()) return;
    // The tables fill as the controller sends them. The users, the second profile and at least six
    // assignments must be there before anything is changed on top of them.
    ASSERT_TRUE(Attendre([] {
      return TrouverUtilisateurParCode("VER") && TrouverProfilServeurParNumero(ProfilAnnexe) &&
             TableAffectationsUtilisateurs && XiNombreEnregistrements(TableAffectationsUtilisateurs) >= 6;
    }));
    // The administrator of the tests: CON made one, and given the administration of both profiles.
    {
      // The search is also what places TableUtilisateurs on CON, and the copy below is taken from
      // that position.
      ASSERT_TRUE(TrouverUtilisateurParCode("CON"));
      TypeUtilisateur Copie = *TableUtilisateurs;
      TMotDePasse Detenteur;
      Detenteur.SetCode(TableUtilisateurs->MotDePasse->Code());
      // The password is held by pointer, so the copy would share the table's own. It is given a
      // separate holder carrying the same code, which must live until the record has been sent.
      Copie.MotDePasse = &Detenteur;
      Copie.Administrateur = 1;
      ASSERT_TRUE(EnregistrerUtilisateurDistant(Copie));
      // The change shows in the local table once it has come back from the controller, so CON is
      // looked up afresh at each try.
      ASSERT_TRUE(Attendre(
          [] { return TrouverUtilisateurParCode("CON") && TableUtilisateurs->Administrateur != 0; }));
    }
    for (int32_t Profil : {ProfilPlanning, ProfilAnnexe}) {
      ASSERT_TRUE(AffecterUtilisateur(Utilisateur("CON"), GroupeAdministration, Profil));
      ASSERT_TRUE(Attendre([&] {
        TPositionTable Position(TableUtilisateurs);
        // The rights check takes a profile but no user. The lookup on its left is what designates
        // CON, so the two must stay in this order.
        return TrouverUtilisateurParCode("CON") && EstUtilisateurAdministration(Profil);
      }));
    }
    // Kept for TearDown, as the number of the served profile is a global that would otherwise leak
    // into the following tests.
    FProfilAvant = NumeroProfilCourant;
    // The planning served here: in service, loaded.
    ModifierLocalement(ProfilPlanning, [](TypeProfilServeur& P) {
      P.SetPublie(true);
      P.SetCharge(true);
    });
    NumeroProfilCourant = ProfilPlanning;
    Hote = new TTyxPanel;
    Hote->resize(760, 360);
    Hote->show();
    // Qt gives the keyboard focus to widgets of the active window, and the in-place entries need
    // it.
    QApplication::setActiveWindow(Hote);
  }
  void TearDown() override {
    // The panel stands on Hote, so it is hidden and the deferred forms are released before the
    // host is deleted. GoogleTest also runs this after a failed SetUp; Hote is then still null and
    // deleting it does nothing.
    MasquerListeProfilsServeur();
    LibererFichesDifferees();
    delete Hote;
    NumeroProfilCourant = FProfilAvant;
    TLienControleurEssai::TearDown();
  }

  // Gives 0 for an unknown code. A successful search also moves TableUtilisateurs to the user
  // found.
  static int32_t Utilisateur(const char* Code) {
    return TrouverUtilisateurParCode(Code) ? TableUtilisateurs->Numero : 0;
  }
  // The panel for that user, the load and unload callbacks recorded in Appels.
  void Ouvrir(const char* Code) {
    AfficherListeProfilsServeur(
        *Hote, Utilisateur(Code), clNavy, nullptr,
        [this](int32_t Numero) {
          Appels.push_back("charger " + std::to_string(Numero));
          return true;
        },
        [this] {
          Appels.push_back("decharger");
          return true;
        },
        CouleurRvb(255, 255, 160));
    F = FicheListeProfilsServeur();
    ASSERT_NE(F, nullptr);
    // Handling one batch of events can post others, such as layout and paint requests. A few
    // passes let the panel settle before its cells are measured or clicked.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Changes a profile in this process's table without asking the controller, which lets a test set
  // a state at once. The record is copied, changed, written back, and the rows are then refreshed
  // to show it.
  static void ModifierLocalement(int32_t Numero, const std::function<void(TypeProfilServeur&)>& Changer) {
    ASSERT_TRUE(TrouverProfilServeurParNumero(Numero));
    TypeProfilServeur Copie = *TableProfilsServeurs;
    Changer(Copie);
    ASSERT_TRUE(ModifierProfilServeur(Copie));
    RafraichirListeProfils();
  }
  // Columns are found by what they hold rather than by a fixed position; -1 when the panel has no
  // such column.
  int Colonne(TypeColonneProfil C) const {
    for (int i = 0; i < F->ListeProfils->ColCount(); ++i)
      if (F->ColonneDe(i) == C) return i;
    return -1;
  }
  // The row is -1 for a profile the list does not show, which the deletion test relies on.
  int Ligne(int32_t Numero) const { return F->LigneProfil(Numero); }
  void Selectionner(int32_t Numero) {
    F->ListeProfils->SelectionnerLigne({Colonne(TypeColonneProfil::Nom), Ligne(Numero)});
  }
  static std::string NomProfil(int32_t Numero) {
    // Reads the local table, so after a change sent to the controller it gives the old name until
    // the order is back. An unknown profile gives an empty text.
    return TrouverProfilServeurParNumero(Numero) ? TableProfilsServeurs->Nom() : std::string();
  }
  static std::string PortProfil(int32_t Numero) {
    return TrouverProfilServeurParNumero(Numero) ? TableProfilsServeurs->Port() : std::string();
  }
  // Runs an edit routine of a column on a profile's row.
  void Editer(TypeColonneProfil C, int32_t Numero) {
    bool Continuer = true;
    TypeToucheDeValidation Touche = TypeToucheDeValidation::tvRetour;
    // Number 0 stands for the creation row, which has no profile yet.
    const int Col = Colonne(C), Lig = Numero == 0 ? F->ListeProfils->LigneCreation() : Ligne(Numero);
    switch (C) {
      case TypeColonneProfil::Nom:
        F->SaisirNom(Col, Lig, Continuer, Touche);
        break;
      case TypeColonneProfil::Port:
        F->SaisirPort(Col, Lig, Continuer);
        break;
      case TypeColonneProfil::Base:
        F->EditerBase(Lig, Continuer);
        break;
      case TypeColonneProfil::Machine:
        F->EditerMachine(Lig, Continuer);
        break;
      // The state and administrators columns do nothing here; the administrators are tested by
      // calling EditerAdministrateurs directly.
      default:
        break;
    }
  }

  TTyxPanel* Hote = nullptr;
  // Not owned. Hiding the panel ends its use, and Ouvrir has to be called again to get a valid
  // one.
  TFicheListeProfilsServeur* F = nullptr;
  // Load and unload calls in the order they came, for example "decharger" then "charger 2".
  std::vector<std::string> Appels;

 private:
  int32_t FProfilAvant = 0;
};

// The cases go from the most to the least frozen for an administrator: in service, his list alone
// is open; loaded but out of service, the name and port open too; unloaded, the state as well.
// Without the administration of the profile everything is frozen. Base and Machine are frozen in
// each case.
TEST(ListeProfilsServeur, CellulesFigeesSelonLEtatDuProfil) {
  using C = TypeColonneProfil;
  const struct {
    bool Publie, Charge, Administre;
    std::vector<C> Modifiables;
  } Cas[] = {
      {true, true, true, {C::Administrateurs}},
      {false, true, true, {C::Nom, C::Administrateurs, C::Port}},
      {false, false, true, {C::Etat, C::Nom, C::Administrateurs, C::Port}},
      {false, false, false, {}},
      {true, true, false, {}},
  };
  for (const auto& K : Cas)
    for (C Col : {C::Etat, C::Nom, C::Base, C::Machine, C::Administrateurs, C::Port}) {
      const bool Modifiable =
          std::find(K.Modifiables.begin(), K.Modifiables.end(), Col) != K.Modifiables.end();
      EXPECT_EQ(CelluleProfilFigee(Col, K.Publie, K.Charge, K.Administre), !Modifiable)
          << K.Publie << K.Charge << K.Administre << " column " << static_cast<int>(Col);
    }
}

// Service names are resolved and spaces and leading zeros dropped, so "http", "80" and "0080" are
// one port. A name that resolves to nothing still equals itself but no number.
TEST(ListeProfilsServeur, UnPortSeCompareParSonNumero) {
  const struct {
    const char *A, *B;
    bool Identiques;
  } Cas[] = {
      {"http", "80", true},
      {" 49500", "49500", true},
      {"49 500", "49500", true},
      {"49500", "49501", false},
      {"service-inconnu-x", "service-inconnu-x", true},
      {"service-inconnu-x", "80", false},
      {"0080", "80", true},
  };
  for (const auto& K : Cas) EXPECT_EQ(PortsIdentiques(K.A, K.B), K.Identiques) << K.A << " / " << K.B;
}

TEST(ListeProfilsServeur, TexteDeLaMachineEnTexteSimple) {
  TypeProfilServeur P{};
  EXPECT_EQ(TexteMachineProfil(P), "");
  // A name that looks like markup must come out letter for letter, since the result is plain text;
  // escaping belongs to whoever shows it as rich text.
  P.SetNomHote("<b>poste</b>");
  const uint8_t Adresse[] = {2, 0, 0, 0, 192, 168, 1, 20};
  std::copy(std::begin(Adresse), std::end(Adresse), P.AdresseHote().begin());
  EXPECT_EQ(TexteMachineProfil(P), "<b>poste</b> (192.168.1.20)");
}

TEST_F(ProfilsAvecControleur, UnProfilEnServiceNeChangeQueSesAdministrateurs) {
  Ouvrir("CON");
  const std::string Nom = NomProfil(ProfilPlanning), Port = PortProfil(ProfilPlanning);
  const struct {
    TypeColonneProfil Colonne;
    const char* Cle;  // null: refused without a word and no entry opened
  } Cas[] = {
      {TypeColonneProfil::Nom, nullptr},
      {TypeColonneProfil::Port, "ListeProfilsServeurPlanningEnService"},
      {TypeColonneProfil::Base, "ListeProfilsServeurPlanningDejaChargeParAutreServeur"},
      {TypeColonneProfil::Machine, "ListeProfilsServeurPlanningCharge"},
  };
  for (const auto& K : Cas) {
    LignesMessages().clear();
    // Ready to answer although no entry is expected: one opening by mistake would be filled in and
    // counted, rather than leave the test waiting.
    TFrappe Frappe({"AUTRE"});
    Editer(K.Colonne, ProfilPlanning);
    EXPECT_EQ(Frappe.Champs(), 0) << static_cast<int>(K.Colonne);
    if (K.Cle) {
      // Exactly one message, so a refusal that is told twice or followed by another fails too.
      ASSERT_EQ(LignesMessages().size(), 1u) << K.Cle;
      EXPECT_EQ(LignesMessages()[0], TraduireCle(K.Cle));
    } else {
      EXPECT_TRUE(LignesMessages().empty());
    }
  }
  EXPECT_EQ(NomProfil(ProfilPlanning), Nom);
  EXPECT_EQ(PortProfil(ProfilPlanning), Port);
  // Its administrators stay open to change.
  EXPECT_TRUE(F->ListeProfilsRequeteModification(Ligne(ProfilPlanning)));
}

TEST_F(ProfilsAvecControleur, CreerUnPlanningLeDonneASonAdministrateur) {
  Ouvrir("CON");
  ASSERT_TRUE(F->ListeProfilsRequeteCreation());
  // Taken before the creation, because the new profile occupies this port afterwards and the same
  // search would then give another one.
  const uint16_t Attendu = TrouverPortLibre(49500);
  {
    // The spaces around the name are there to be trimmed: the profile is looked up and compared as
    // "Atelier".
    TFrappe Frappe({"  Atelier  "});
    Editer(TypeColonneProfil::Nom, 0);
    EXPECT_EQ(Frappe.Champs(), 1);
  }
  ASSERT_TRUE(Attendre([] { return TrouverProfilServeurParNom("Atelier"); }))
      << testing::PrintToString(LignesMessages());
  // The successful search in the wait has left the table on the new profile, so its number is read
  // before anything else moves it.
  const int32_t Atelier = TableProfilsServeurs->Numero();
  EXPECT_EQ(TableProfilsServeurs->Nom(), "Atelier");
  EXPECT_EQ(TableProfilsServeurs->Port(), std::to_string(Attendu));
  EXPECT_FALSE(PortUtiliseParUnAutreProfil(std::to_string(Attendu), Atelier));
  // The creator administers it, in the controller's own file.
  const std::string Affectation =
      "\t" + std::to_string(Atelier) + "\t1\t" + std::to_string(Utilisateur("CON")) + "\n";
  EXPECT_TRUE(Attendre([&] {
    const std::string Texte = TexteUtilisateurs();
    for (size_t P = Texte.find("affectation\t"); P != std::string::npos;
         P = Texte.find("affectation\t", P + 1)) {
      const size_t Fin = Texte.find('\n', P);
      // The line is cut with its newline so that its end can be compared whole. For profile 3 and
      // user 2 the end sought is tab 3 tab 1 tab 2 and the newline, where 1 is the administration
      // group; without the newline, user 2 would also match user 21.
      const std::string L = Texte.substr(P, Fin - P + 1);
      if (L.size() >= Affectation.size() &&
          L.compare(L.size() - Affectation.size(), Affectation.size(), Affectation) == 0)
        return true;
    }
    return false;
  })) << TexteUtilisateurs();
  // The row, once the controller's orders are back.
  RafraichirListeProfils();
  EXPECT_GE(Ligne(Atelier), 0);
  EXPECT_TRUE(
      Attendre([&] { return F->TexteBulle(TypeColonneProfil::Administrateurs, Ligne(Atelier)) == "CON"; }));
}

TEST_F(ProfilsAvecControleur, LaLigneDeCreationDemandeLeNom) {
  Ouvrir("CON");
  TTyxStringList& L = *F->ListeProfils;
  // Built before the click, as the entry opens and must be answered during the click itself.
  TFrappe Frappe({"Atelier"});
  QTest::mouseClick(L.viewport(), Qt::LeftButton, {},
                    L.RectangleCellule(Colonne(TypeColonneProfil::Nom), L.LigneCreation()).center());
  EXPECT_EQ(Frappe.Champs(), 1) << L.LigneCreation() << " " << testing::PrintToString(LignesMessages());
  EXPECT_TRUE(Attendre([] { return TrouverProfilServeurParNom("Atelier"); }));
}

TEST_F(ProfilsAvecControleur, UnNonAdministrateurNeCreePas) {
  Ouvrir("MOD");
  // Creating asks that the user be an administrator, while changing a row asks that he administer
  // that profile. The two refusals therefore end with different texts.
  EXPECT_FALSE(F->ListeProfilsRequeteCreation());
  ASSERT_EQ(LignesMessages().size(), 1u);
  EXPECT_EQ(LignesMessages()[0],
            TraduireCle("ListeProfilsServeurLUtilisateur") + " MOD " +
                TraduireCle("ListeProfilsServeurNetUserUtilisateurNEstPasAdministrateur"));
  LignesMessages().clear();
  EXPECT_FALSE(F->ListeProfilsRequeteModification(Ligne(ProfilAnnexe)));
  ASSERT_EQ(LignesMessages().size(), 1u);
  EXPECT_EQ(LignesMessages()[0], TraduireCle("ListeProfilsServeurLUtilisateur") + " MOD " +
                                     TraduireCle("ListeProfilsServeurNEstPasAdministrateurDuServeur"));
}

TEST_F(ProfilsAvecControleur, NiNomNiPortEnDouble) {
  Ouvrir("CON");
  // Names compare as the profiles table compares them.
  {
    // The name differs from "PLANNING" by its case alone, and that is enough to be refused as a
    // duplicate.
    TFrappe Frappe({"planning"});
    Editer(TypeColonneProfil::Nom, ProfilAnnexe);
  }
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurEslEditionProfilsServeurNomDejaUtilise")));
  EXPECT_EQ(NomProfil(ProfilAnnexe), "ANNEXE");
  // "80" is the port another profile names "http".
  ModifierLocalement(ProfilPlanning, [](TypeProfilServeur& P) { P.SetPort("http"); });
  // Both forms come down to 80 once the spaces are dropped, and "http" resolves to 80, so each
  // clashes with profile 1.
  for (const char* Port : {"80", " 8 0"}) {
    LignesMessages().clear();
    const std::string Avant = PortProfil(ProfilAnnexe);
    {
      TFrappe Frappe({Port});
      Editer(TypeColonneProfil::Port, ProfilAnnexe);
    }
    EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurEslEditionProfilsServeurPortTCPDejaUtilise")))
        << Port;
    EXPECT_EQ(PortProfil(ProfilAnnexe), Avant);
  }
  // A free port goes to the controller and comes back.
  {
    TFrappe Frappe({"49777"});
    Editer(TypeColonneProfil::Port, ProfilAnnexe);
  }
  // The new port is waited for, as it reaches the local table with the controller's order and not
  // with the key press.
  EXPECT_TRUE(Attendre([] { return PortProfil(ProfilAnnexe) == "49777"; }));
}

TEST_F(ProfilsAvecControleur, SuppressionRefuseeChargeeSinonDemandee) {
  Ouvrir("CON");
  EXPECT_FALSE(F->ListeProfilsRequeteSuppression(Ligne(ProfilPlanning)));
  Selectionner(ProfilPlanning);
  // The refusal is tested twice, by the list's own request and by the delete command, since each
  // can be reached without the other.
  F->SupprimerProfilSelectionne();
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurImpossibleSupprimerProfilUtilise")));
  EXPECT_TRUE(TrouverProfilServeurParNumero(ProfilPlanning));

  Selectionner(ProfilAnnexe);
  EXPECT_TRUE(F->ListeProfilsRequeteSuppression(Ligne(ProfilAnnexe)));
  // The controller keeps a profile that has assignments: its refusal is told.
  LignesMessages().clear();
  // The panel sees nothing against this deletion and sends it; the refusal comes from the
  // controller, and the profile must still be in the table afterwards.
  F->SupprimerProfilSelectionne();
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurControleurInjoignable")));
  EXPECT_TRUE(TrouverProfilServeurParNumero(ProfilAnnexe));

  // Created by a direct request rather than through the panel, which would have assigned its
  // creator as administrator. Having no assignment, this profile can be deleted by the controller.
  TypeProfilServeur Vide;
  InitialiserProfilServeur(Vide);
  Vide.SetNom("Vide");
  Vide.SetPort("49600");
  ASSERT_TRUE(CreerProfilServeurDistant(Vide));
  ASSERT_TRUE(Attendre([] { return TrouverProfilServeurParNom("Vide"); }));
  const int32_t NumeroVide = TableProfilsServeurs->Numero();
  RafraichirListeProfils();
  Selectionner(NumeroVide);
  LignesMessages().clear();
  // One "no" is queued and used up by the first attempt. The second attempt, below, finds no
  // queued answer and its question counts as confirmed.
  Dialogues.Reponses = {ReponseNon};
  F->SupprimerProfilSelectionne();
  EXPECT_EQ(
      LignesMessages(),
      std::vector<std::string>{TraduireCle("ListeProfilsServeurConfirmezSuppressionDuServeurSelectionne")});
  EXPECT_TRUE(TrouverProfilServeurParNumero(NumeroVide));
  F->SupprimerProfilSelectionne();
  ASSERT_TRUE(Attendre([&] { return !TrouverProfilServeurParNumero(NumeroVide); }))
      << testing::PrintToString(LignesMessages());
  RafraichirListeProfils();
  EXPECT_EQ(Ligne(NumeroVide), -1);
  // The deleted row must also leave the selection, or the buttons would go on acting on a profile
  // that is gone.
  EXPECT_EQ(F->ListeProfils->NombreElements(), 0);
}

TEST_F(ProfilsAvecControleur, ControleurArreteLeChangementEstDit) {
  Ouvrir("CON");
  ArreterControleur();
  // The client has to have noticed the lost connection first; before that, a request could still
  // be sent on a link it believes open.
  ASSERT_TRUE(Attendre([] { return ClientBaseUtilisateur.ClientConnecte() == nullptr; }));
  {
    TFrappe Frappe({"RENOMME"});
    Editer(TypeColonneProfil::Nom, ProfilAnnexe);
  }
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurControleurInjoignable")));
  EXPECT_EQ(NomProfil(ProfilAnnexe), "ANNEXE");
  LignesMessages().clear();
  Selectionner(ProfilAnnexe);
  F->SupprimerProfilSelectionne();
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurControleurInjoignable")));
  EXPECT_TRUE(TrouverProfilServeurParNumero(ProfilAnnexe));
}

// The shortcut needs exactly one selected profile that is not bound to another machine, whoever
// the user is. Deleting needs exactly one that the user administers and that is not loaded, even
// if it is bound elsewhere.
TEST_F(ProfilsAvecControleur, EtatDesDeuxBoutons) {
  const struct {
    const char* Utilisateur;
    std::vector<int32_t> Selection;
    bool Ailleurs;  // profile 2 bound to another machine
    bool Raccourci, Supprimer;
  } Cas[] = {
      {"CON", {}, false, false, false},
      {"CON", {ProfilAnnexe}, false, true, true},
      {"CON", {ProfilPlanning}, false, true, false},
      {"CON", {ProfilPlanning, ProfilAnnexe}, false, false, false},
      {"CON", {ProfilAnnexe}, true, false, true},
      {"MOD", {ProfilAnnexe}, false, true, false},
  };
  for (const auto& K : Cas) {
    ModifierLocalement(ProfilAnnexe, [&](TypeProfilServeur& P) {
      P.SetNomHote(K.Ailleurs ? "poste-ailleurs" : "");
      const uint8_t Adresse[] = {2, 0, 0, 0, 10, 1, 2, 3};
      // The local table keeps its state from one case to the next, so the address of the case
      // bound elsewhere is wiped before the following one.
      std::fill(P.AdresseHote().begin(), P.AdresseHote().end(), uint8_t{0});
      if (K.Ailleurs) std::copy(std::begin(Adresse), std::end(Adresse), P.AdresseHote().begin());
    });
    Ouvrir(K.Utilisateur);
    F->ListeProfils->ViderElements();
    // Rows are toggled to build selections of several; the selection is emptied just before, as
    // toggling a row already selected would take it out.
    for (int32_t N : K.Selection) F->ListeProfils->BasculerLigne({Colonne(TypeColonneProfil::Nom), Ligne(N)});
    MettreAJourBoutonsProfils();
    EXPECT_EQ(F->BoutonRaccourci->isEnabled(), K.Raccourci)
        << K.Utilisateur << " " << K.Selection.size() << K.Ailleurs;
    EXPECT_EQ(F->BoutonSupprimer->isEnabled(), K.Supprimer)
        << K.Utilisateur << " " << K.Selection.size() << K.Ailleurs;
    // Hidden at the end of each case so that the next one opens a panel for its own user.
    MasquerListeProfilsServeur();
  }
}

TEST_F(ProfilsAvecControleur, ChargerUnAutrePlanningDemandePuisDechargeEtCharge) {
  Ouvrir("CON");
  Selectionner(ProfilAnnexe);
  // The login asked before the load, answered with the administrator's password each time.
  auto Pilote = plateforme::BoucleCourante()->CreerMinuterie([] {
    auto* D = dynamic_cast<TPasswordDlg*>(QApplication::activeModalWidget());
    // A tick may come while the dialog is not yet shown or has already been answered; in both
    // cases it is left alone.
    if (!D || !D->isVisible() || D->ModalResult() != mrNone) return;
    // The login is typed when the dialog allows it; a disabled field already has its user fixed.
    if (D->EditLogin->isEnabled()) D->EditLogin->setText(QString::fromStdString(Consultation.Code));
    D->EditMotDePasse->setText(QString::fromStdString(Consultation.MotDePasse));
    D->OKBtn->click();
  });
  // Started before the load is asked, because the login is modal and the call does not return
  // until it is closed.
  Pilote->Demarrer(1, true);
  LignesMessages().clear();
  // The login passes but the question about the planning already loaded gets "no", so neither
  // callback runs. The second request has no queued answer, counts as confirmed, and must unload
  // before it loads.
  Dialogues.Reponses = {ReponseNon};
  F->ChargerProfilSelectionne();
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurPlanningDejaCharge")))
      << testing::PrintToString(LignesMessages());
  EXPECT_TRUE(Appels.empty());
  F->ChargerProfilSelectionne();
  EXPECT_EQ(Appels, (std::vector<std::string>{"decharger", "charger " + std::to_string(ProfilAnnexe)}));
  // A loaded profile is not loaded again.
  Appels.clear();
  Selectionner(ProfilPlanning);
  F->ChargerProfilSelectionne();
  EXPECT_TRUE(Appels.empty());
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsServeurPlanningDejaChargeParAutreServeur")));
}

TEST_F(ProfilsAvecControleur, BoutonChargerLePlanningSelectionne) {
  std::vector<std::string> Faits;
  // The callbacks below read these two by reference, so each case changes their results without
  // building the actions again.
  bool LoginAccepte = true, DechargementReussi = true;
  const TypeActionsChargementPlanning Actions{[&](int32_t Numero) {
                                                Faits.push_back("login " + std::to_string(Numero));
                                                return LoginAccepte;
                                              },
                                              [&] {
                                                Faits.push_back("decharger");
                                                return DechargementReussi;
                                              },
                                              [&](int32_t Numero) {
                                                Faits.push_back("charger " + std::to_string(Numero));
                                                return true;
                                              },
                                              [&] { Faits.push_back("plannings"); }};
  const std::string Annexe = std::to_string(ProfilAnnexe);
  // Without the panel, the button shows the plannings.
  ChargerPlanningSelectionne(Actions);
  EXPECT_EQ(Faits, std::vector<std::string>{"plannings"});
  Ouvrir("CON");
  // Each case stops the sequence one step further: nothing selected, already loaded, login
  // refused, question answered "no", unloading failed, then the whole run of login, unload and
  // load.
  const struct {
    int32_t Selection;  // 0: none
    bool Login, Dechargement;
    std::deque<int32_t> Reponses;
    std::vector<std::string> Attendus;
  } Cas[] = {
      {0, true, true, {}, {}},
      {ProfilPlanning, true, true, {}, {}},  // loaded: never loaded again
      {ProfilAnnexe, false, true, {}, {"login " + Annexe}},
      {ProfilAnnexe, true, true, {ReponseNon}, {"login " + Annexe}},
      {ProfilAnnexe, true, false, {ReponseOui}, {"login " + Annexe, "decharger"}},
      {ProfilAnnexe, true, true, {ReponseOui}, {"login " + Annexe, "decharger", "charger " + Annexe}},
  };
  for (const auto& K : Cas) {
    Faits.clear();
    LignesMessages().clear();
    LoginAccepte = K.Login;
    DechargementReussi = K.Dechargement;
    Dialogues.Reponses = K.Reponses;
    F->ListeProfils->ViderElements();
    if (K.Selection != 0) Selectionner(K.Selection);
    ChargerPlanningSelectionne(Actions);
    EXPECT_EQ(Faits, K.Attendus) << K.Selection << K.Login << K.Dechargement;
    // An answer is queued in exactly the cases that reach the question, so the queue also tells
    // whether the question must have been asked.
    EXPECT_EQ(MessageContient(TraduireCle("KyServeurPrincipalNouveauListeProfilsServeurPlanningDejaCharge")),
              !K.Reponses.empty());
  }
  // With nothing served, no question: straight to the load.
  NumeroProfilCourant = 0;
  Faits.clear();
  LignesMessages().clear();
  Selectionner(ProfilAnnexe);
  ChargerPlanningSelectionne(Actions);
  EXPECT_EQ(Faits, (std::vector<std::string>{"login " + Annexe, "charger " + Annexe}));
  EXPECT_TRUE(LignesMessages().empty());
}

TEST_F(ProfilsAvecControleur, LesAdministrateursSeChoisissentACoteDeLaListe) {
  Ouvrir("CON");
  // Returns the timer, which the caller must keep for as long as the chooser may open. The action
  // is copied into the callback because this function's parameter is gone by the time the timer
  // fires.
  auto Piloter = [](std::function<void(TEcranSelec&)> Action) {
    auto Pilote = plateforme::BoucleCourante()->CreerMinuterie([Action] {
      auto* E = dynamic_cast<TEcranSelec*>(QApplication::activeModalWidget());
      if (!E || !E->isVisible() || E->ModalResult() != mrNone) return;
      QApplication::setActiveWindow(E);
      Action(*E);
      // An action that leaves the chooser open has it cancelled, so that the modal call always
      // comes back to the test.
      if (E->ModalResult() == mrNone) E->DefinirModalResult(mrCancel);
    });
    Pilote->Demarrer(1, true);
    return Pilote;
  };
  std::vector<int32_t> Offerts;
  {
    // CON's check taken off, then validated: he no longer administers the annex.
    auto Pilote = Piloter([&](TEcranSelec& E) {
      for (const auto& L : E.Lignes()) Offerts.push_back(L.Numero);
      TTyxStringList& L = *E.ListeSelection;
      // Element 1 is the single row offered, and the first column after the fixed ones is where a
      // click changes its check.
      QTest::mouseClick(L.viewport(), Qt::LeftButton, {},
                        L.RectangleCellule(L.FixedCols(), L.LigneElement(1)).center());
      E.BoutonValider->click();
    });
    bool Continuer = true;
    F->EditerAdministrateurs(Ligne(ProfilAnnexe), Continuer);
  }
  EXPECT_EQ(Offerts, std::vector<int32_t>{Utilisateur("CON")});
  // The row is refreshed at each try, as its text follows the tables only when redone. INV remains
  // although the chooser did not offer him: validating it takes away the unchecked user and leaves
  // the others.
  EXPECT_TRUE(Attendre([&] {
    RafraichirListeProfils();
    return F->TexteBulle(TypeColonneProfil::Administrateurs, Ligne(ProfilAnnexe)) == "INV";
  }));
  // Hiding the panel cancels a chooser left open.
  {
    // The panel is hidden from inside the modal chooser, so EditerAdministrateurs must cope with
    // its panel going away before it returns.
    auto Pilote = Piloter([](TEcranSelec&) { MasquerListeProfilsServeur(); });
    bool Continuer = true;
    F->EditerAdministrateurs(Ligne(ProfilPlanning), Continuer);
  }
  EXPECT_EQ(FicheListeProfilsServeur(), nullptr);
}

TEST_F(ProfilsAvecControleur, BullesLaBaseToujoursLeNomSeulementCoupe) {
  ModifierLocalement(ProfilAnnexe,
                     [](TypeProfilServeur& P) { P.SetFichierBase("/srv/plannings/<i>annexe</i>.SMP"); });
  Ouvrir("CON");
  TTyxStringList& L = *F->ListeProfils;
  // Gives the text of the hint shown over a cell, or an empty text when none appears. The previous
  // hint is hidden and waited for first, since it could otherwise be read as the new one.
  auto Survoler = [&](TypeColonneProfil C, int32_t Numero) {
    QToolTip::hideText();
    static_cast<void>(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    QTest::mouseMove(L.viewport(), L.RectangleCellule(Colonne(C), Ligne(Numero)).center());
    QMouseEvent Mouvement(QEvent::MouseMove, L.RectangleCellule(Colonne(C), Ligne(Numero)).center(),
                          L.viewport()->mapToGlobal(L.RectangleCellule(Colonne(C), Ligne(Numero)).center()),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move is sent directly to the viewport, so its handler has run by the time this returns,
    // wherever the real pointer is.
    QApplication::sendEvent(L.viewport(), &Mouvement);
    // A hint cancelled fades out: it is waited for.
    static_cast<void>(
        QTest::qWaitFor([] { return !QToolTip::isVisible() || !QToolTip::text().isEmpty(); }, 2000));
    if (!QToolTip::isVisible()) return std::string();
    // The hint is read back as the user sees it. A path holding "<i>" keeps it here only if the
    // panel escaped it; unescaped, it would be taken as a tag and vanish from the plain text.
    return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText().toStdString();
  };
  EXPECT_EQ(Survoler(TypeColonneProfil::Base, ProfilAnnexe), "/srv/plannings/<i>annexe</i>.SMP");
  EXPECT_EQ(Survoler(TypeColonneProfil::Nom, ProfilAnnexe), "");
  // Thirty-two of the widest letters overflow the name column, whereas "ANNEXE" fits and gets no
  // hint.
  const std::string Long(32, 'W');
  ModifierLocalement(ProfilAnnexe, [&](TypeProfilServeur& P) { P.SetNom(Long); });
  EXPECT_EQ(Survoler(TypeColonneProfil::Nom, ProfilAnnexe), Long);
  // The state of the served planning says so.
  EXPECT_EQ(F->TexteBulle(TypeColonneProfil::Etat, Ligne(ProfilPlanning)),
            TraduireCle("ListeProfilsServeurEslPrincipalPlanningChargeEtBaseEnService") + " " +
                TraduireCle("ListeProfilsServeurEslPrincipalPlanningSurCeServeur"));
}

TEST_F(ProfilsAvecControleur, ImageDuPanneau) {
  // One row of each look: in service and served, bound elsewhere (italic, red machine), free.
  ModifierLocalement(ProfilAnnexe, [](TypeProfilServeur& P) {
    P.SetNomHote("poste-ailleurs");
    const uint8_t Adresse[] = {2, 0, 0, 0, 10, 1, 2, 3};
    std::copy(std::begin(Adresse), std::end(Adresse), P.AdresseHote().begin());
    P.SetFichierBase("/srv/plannings/annexe.SMP");
  });
  Ouvrir("CON");
  QApplication::processEvents();
  // QImage's save does not create missing folders.
  std::filesystem::create_directories(KY_DOSSIER_OBTENUS);
  const QImage Image = Hote->grab().toImage();
  Image.save(QString::fromUtf8(KY_DOSSIER_OBTENUS) + "/TFicheListeProfilsServeur-lignes.png");
  TTyxStringList& L = *F->ListeProfils;
  const QRect Base = L.RectangleCellule(Colonne(TypeColonneProfil::Base), Ligne(ProfilPlanning));
  // The viewport alone is grabbed, so that the cell rectangles, given in its coordinates, match
  // the pixels of the image.
  const QImage Liste = L.viewport()->grab().toImage();
  // The served row in its colour, the unchangeable cells of a free row grey.
  EXPECT_EQ(QColor(Liste.pixel(Base.left() + 2, Base.top() + 2)), QColor(255, 255, 160));
  const QRect Machine = L.RectangleCellule(Colonne(TypeColonneProfil::Machine), Ligne(ProfilAnnexe));
  EXPECT_EQ(QColor(Liste.pixel(Machine.left() + 2, Machine.top() + 2)), QColor(225, 225, 225));
  bool Rouge = false;
  for (int Y = Machine.top(); Y <= Machine.bottom() && !Rouge; ++Y)
    for (int X = Machine.left(); X <= Machine.right() && !Rouge; ++X) {
      const QColor C(Liste.pixel(X, Y));
      // The letters are smoothed, so no exact red is sought: one strongly red pixel is enough.
      // Pure red 255, 0, 0 passes, while the grey background 225, 225, 225 fails on its green.
      Rouge = C.red() > 200 && C.green() < 80 && C.blue() < 80;
    }
  EXPECT_TRUE(Rouge) << "a machine that may not serve here is red";
  // The base column fills the width left.
  const int Derniere = L.ColCount() - 1;
  // The last column ends within the viewport, so the columns fit without scrolling sideways.
  EXPECT_LE(L.RectangleCellule(Derniere, Ligne(ProfilPlanning)).right(), L.viewport()->width());
  EXPECT_GT(L.GetColWidths(Colonne(TypeColonneProfil::Base)), 100);
}

}  // namespace

}  // namespace essai_listeprofilsserveur_test

// The users page and the administration window on a local users base, no controller linked: every
// send fails, which the page must tell, and what it refuses must send nothing at all.
#include "fenetres/ListeUtilisateurs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <array>
#include <cstring>

#include "fenetres/AdminUtilisateurs.h"
#include "fenetres/Administrant.h"
#include "fenetres/ListesAffectationUtilisateurs.h"
#include "fenetres/ProfilsUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "ui/Police.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Xi.h"
#include "tests/fenetres/EssaiFenetres.h"
#include "tests/ui/EssaiUi.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/DroitsUtilisateur.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_liste_utilisateurs {

namespace {

// Users: 1 the supervisor, 2 an administrator who administers profile 1, 3 a user assigned on it,
// 4 a user without password nor assignment, his password locked, 5 the guest.
constexpr int32_t NumSPR = 1, NumADM = 2, NumMOD = 3, NumLIB = 4, NumINV = 5;
// The columns on screen, in their order.
enum { ColCode, ColNom, ColAdmin, ColMotDePasse, ColVerrou };

class BaseListeUtilisateurs : public TFenetresEssai {
 protected:
  void SetUp() override {
    TFenetresEssai::SetUp();
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(NumSPR, "SPR", "superviseur", 1)));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(NumADM, "ADM", "admin", 1)));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(NumMOD, "MOD", "modifieur", 0)));
    TypeUtilisateur Libre = Utilisateur(NumLIB, "LIB", "libre", 0, MarqueurSansMotDePasse);
    Libre.MotDePasseModifiable = 0;
    ASSERT_TRUE(AjouterUtilisateur(Libre));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(NumINV, "INV", "serveur", 1)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Administration", GGU_Administration)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "Modification", GGU_Modification)));
    ASSERT_TRUE(AjouterProfilServeur(Profil(1, "PLANNING", "9001")));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 1, NumADM)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(2, 1, 2, NumMOD)));
    CodeUtilisateurCourant.Definir("SPR");
    Hote = new TTyxPanel;
    Hote->resize(900, 560);
    Hote->show();
    QApplication::setActiveWindow(Hote);
  }
  void TearDown() override {
    FermerAdministrationUtilisateurs();
    FermerListeUtilisateurs();
    LibererFichesDifferees();
    delete Hote;
    DefinirAdministrant(0);
    TFenetresEssai::TearDown();
  }

  static TTyxStringList& Liste() { return FicheListeUtilisateurs()->ListeUtilisateurs->Liste(); }
  static int Ligne(int32_t Numero) { return FicheListeUtilisateurs()->LigneUtilisateur(Numero); }
  static QPoint Centre(int Colonne, int Ligne) { return Liste().RectangleCellule(Colonne, Ligne).center(); }
  static void DoubleClic(int Colonne, int32_t Numero) {
    QTest::mouseDClick(Liste().viewport(), Qt::LeftButton, {}, Centre(Colonne, Ligne(Numero)));
  }
  // Types Texte (replacing what the field holds) and Enter into the entry the next action opens.
  static void TaperEnsuite(const char* Texte) {
    plateforme::BoucleCourante()->Differer([Texte] {
      ASSERT_NE(ChampsSaisieSimple(), nullptr);
      ChampsSaisieSimple()->selectAll();
      QTest::keyClick(ChampsSaisieSimple(), Qt::Key_Delete);
      QTest::keyClicks(ChampsSaisieSimple(), QString::fromLatin1(Texte));
      QTest::keyClick(ChampsSaisieSimple(), Qt::Key_Return);
    });
  }
  // The layouts asked by an opening or a change of tab, done.
  static void Disposer() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Whether a message shown holds the text of a key followed by Suite.
  static bool Message(const char* Cle, const std::string& Suite = {}) {
    return MessageContient(TraduireCle(Cle) + Suite);
  }
  static bool RienEnvoye() { return !Message("NetUserEnvoiControleurImpossible"); }

  TTyxPanel* Hote = nullptr;
};

class ListeUtilisateurs : public BaseListeUtilisateurs {
 protected:
  void SetUp() override {
    BaseListeUtilisateurs::SetUp();
    if (HasFatalFailure()) return;
    DefinirAdministrant(NumSPR);
    OuvrirListeUtilisateurs(*Hote);
    ASSERT_NE(FicheListeUtilisateurs(), nullptr);
    Disposer();
  }
};

TEST_F(ListeUtilisateurs, LesUtilisateursParCodeSansLInviteEtLeFormulaire) {
  TFicheListeUtilisateurs& F = *FicheListeUtilisateurs();
  std::vector<int32_t> Numeros;
  for (const auto& L : F.Lignes()) Numeros.push_back(L.Numero);
  EXPECT_EQ(Numeros, (std::vector<int32_t>{NumADM, NumLIB, NumMOD, NumSPR}));
  EXPECT_EQ(Liste().RowCount(), 2 + 4);
  EXPECT_EQ(Liste().FixedRows(), 2);
  EXPECT_EQ(Ligne(NumINV), -1);

  // A user added (and the guest renamed) shows at the next refresh, in his place.
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(6, "BOB", "bob")));
  RafraichirListeUtilisateurs();
  EXPECT_EQ(F.Lignes().size(), 5u);
  EXPECT_EQ(Ligne(6), Liste().LigneElement(2));
  EXPECT_EQ(Ligne(NumINV), -1);

  const std::string Commentaire = TraduireCle("EcrListeUtilisateursCommentaire1") + "\n" +
                                  TraduireCle("EcrListeUtilisateursCommentaire2") + "\n\n" +
                                  TraduireCle("EcrListeUtilisateursCommentaire6") + "\n" +
                                  TraduireCle("EcrListeUtilisateursCommentaire5");
  EXPECT_EQ(DepuisQString(F.LabelCommentaire->text()), Commentaire);
  EXPECT_FALSE(F.BoutonRecuperationUtilisateurs->isVisible());
  EXPECT_FALSE(F.BoutonRecuperationProfils->isVisible());
  // The list takes its columns' width, a scroll bar and a margin, at 5 pixels from the corner.
  EXPECT_EQ(F.ListeUtilisateurs->pos(), QPoint(5, 5));
  EXPECT_GT(F.ListeUtilisateurs->width(), F.ListeUtilisateurs->LargeurTotale());
  // The administrator column as wide as its heading, bold, with its margins.
  const int Entete = QFontMetrics(PoliceKy{"Arial", 12, true}.VersQFont())
                         .horizontalAdvance(VersQString(TraduireCle("ListeUtilisateursSupConstAdministrateurs")));
  EXPECT_EQ(Liste().LargeurColonne("02"), std::max(32, Entete + 8));

  std::string Fantome;
  F.ListeUtilisateursSurAccederInfoFantome(Ligne(NumMOD), Fantome);
  EXPECT_EQ(Fantome, "Nom MOD");
}

// Which cells are greyed, for each administering user: 1 greyed, column by column.
TEST_F(ListeUtilisateurs, CellulesGriseesSelonLAdministrant) {
  struct Cas {
    int32_t Administrant;
    int32_t Utilisateur;
    const char* Grisees;  // code, name, administrator, password, lock
  };
  const Cas Table[] = {
      {NumSPR, NumSPR, "11101"}, {NumSPR, NumMOD, "00000"}, {NumADM, NumSPR, "11111"},
      {NumADM, NumMOD, "00100"}, {NumADM, NumLIB, "00100"},
  };
  const QColor Gris(0xE1, 0xE1, 0xE1);
  for (const Cas& C : Table) {
    DefinirAdministrant(C.Administrant);
    Liste().ViderElements();
    RafraichirListeUtilisateurs();
    const QImage Image = Liste().viewport()->grab().toImage();
    for (int Colonne = ColCode; Colonne <= ColVerrou; ++Colonne) {
      const QPoint Coin = Liste().RectangleCellule(Colonne, Ligne(C.Utilisateur)).topLeft() + QPoint(1, 1);
      EXPECT_EQ(QColor(Image.pixel(Coin)) == Gris, C.Grisees[Colonne] == '1')
          << "administrant " << C.Administrant << ", utilisateur " << C.Utilisateur << ", colonne "
          << Colonne;
    }
  }
  // A selected row shows the selection, greyed cells included.
  DefinirAdministrant(NumADM);
  Liste().SelectionnerLigne({ColCode, Ligne(NumSPR)});
  const QImage Image = Liste().viewport()->grab().toImage();
  EXPECT_NE(QColor(Image.pixel(Liste().RectangleCellule(ColCode, Ligne(NumSPR)).topLeft() + QPoint(1, 1))),
            Gris);
}

TEST_F(ListeUtilisateurs, UnMotDePasseSansMotDePasseEstUneCelluleVide) {
  const QImage Image = Liste().viewport()->grab().toImage();
  // The cell's pixels other than its background: the stars of a password.
  const auto Encre = [&](int32_t Numero) {
    const QRect R = Liste().RectangleCellule(ColMotDePasse, Ligne(Numero)).adjusted(1, 1, -2, -2);
    int N = 0;
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
      for (int X = R.left(); X <= R.right(); ++X) N += QColor(Image.pixel(X, Y)).lightness() < 128;
    return N;
  };
  EXPECT_EQ(Encre(NumLIB), 0);
  EXPECT_GT(Encre(NumMOD), 0);
  EXPECT_EQ(EtoilesMotDePasse("SECRET"), "******");
  EXPECT_EQ(EtoilesMotDePasse(std::string(20, 'A')), std::string(12, '*'));
  EXPECT_EQ(EtoilesMotDePasse(""), "");
}

// Each refusal tells its message, with the user's name where it names him, and sends nothing.
TEST_F(ListeUtilisateurs, LesRefusEtLeursMessages) {
  struct Cas {
    int32_t Administrant;
    int32_t Utilisateur;
    int Colonne;
    const char* Cle;
    std::string Suite;
  };
  const Cas Table[] = {
      {NumSPR, NumSPR, ColCode, "ListeUtilisateursEcrAdminModifCodeUtilImpossible", " 'Nom SPR' !"},
      {NumSPR, NumSPR, ColNom, "ListeUtilisateursEcrAdminModifNomUtilImpossible", " 'Nom SPR' !"},
      {NumSPR, NumSPR, ColAdmin, "ListeUtilisateursEcrAdminLeSPREstToujoursAdministrateurs", ""},
      {NumADM, NumSPR, ColAdmin, "ListeUtilisateursEcrAdminLeSPREstToujoursAdministrateurs", ""},
      {NumADM, NumMOD, ColAdmin, "ListeUtilisateursEcrAdminSeulSPRPeutAffecterAdminPotentiel", ""},
      {NumSPR, NumADM, ColAdmin, "ListeUtilisateursEcrAdminUtilisateurEstAdministrateurDAuMoinsUnServeur",
       ""},
      {NumADM, NumSPR, ColMotDePasse, "ListeUtilisateursEcrAdminModifMotPasseImpossible", " 'Nom SPR' !"},
      {NumSPR, NumSPR, ColVerrou, "ListeUtilisateursEcrAdminModifMDPModifiableUtilImpossible",
       " 'Nom SPR' !"},
      {NumADM, NumSPR, ColVerrou, "ListeUtilisateursEcrAdminModifMDPModifiableUtilImpossible",
       " 'Nom SPR' !"},
  };
  for (const Cas& C : Table) {
    DefinirAdministrant(C.Administrant);
    LignesMessages().clear();
    ASSERT_TRUE(TrouverUtilisateur(C.Utilisateur));
    const TypeUtilisateur Avant = *TableUtilisateurs;
    DoubleClic(C.Colonne, C.Utilisateur);
    EXPECT_TRUE(Message(C.Cle, C.Suite)) << C.Cle;
    EXPECT_EQ(LignesMessages().size(), 1u) << C.Cle;
    EXPECT_EQ(ChampsSaisieSimple(), nullptr);
    ASSERT_TRUE(TrouverUtilisateur(C.Utilisateur));
    EXPECT_EQ(std::memcmp(&Avant, TableUtilisateurs, sizeof(Avant)), 0) << C.Cle;
  }
}

TEST_F(ListeUtilisateurs, UnCodeDejaPrisQuelleQueSoitSaCasseNeChangeRien) {
  for (const char* Texte : {"mod", "MOD", "Spr"}) {
    LignesMessages().clear();
    TaperEnsuite(Texte);
    DoubleClic(ColCode, NumLIB);
    EXPECT_TRUE(Message("ListeUtilisateursEcrAdminLoginDejaExistant")) << Texte;
    EXPECT_TRUE(RienEnvoye()) << Texte;
    ASSERT_TRUE(TrouverUtilisateur(NumLIB));
    EXPECT_EQ(TableUtilisateurs->Code.Texte(), "LIB");
    EXPECT_EQ(Liste().RowCount(), 2 + 4);
  }
}

// Sound behaviour: nothing is written locally; a send that fails is told and the row stays as stored.
TEST_F(ListeUtilisateurs, SansLienChaqueChangementEstDitEtRienNeChange) {
  ASSERT_TRUE(TrouverUtilisateur(NumMOD));
  const TMotDePasse* Detenteur = TableUtilisateurs->MotDePasse;
  const std::string Code = Detenteur->Code();
  struct Cas {
    int Colonne;
    const char* Texte;  // typed into the entry, null for a toggle
  };
  const Cas Table[] = {{ColCode, "MDX"},        {ColNom, "Autre"},   {ColAdmin, nullptr},
                       {ColMotDePasse, "neuf"}, {ColMotDePasse, ""}, {ColVerrou, nullptr}};
  for (const Cas& C : Table) {
    LignesMessages().clear();
    ASSERT_TRUE(TrouverUtilisateur(NumMOD));
    const TypeUtilisateur Avant = *TableUtilisateurs;
    if (C.Texte) TaperEnsuite(C.Texte);
    DoubleClic(C.Colonne, NumMOD);
    EXPECT_TRUE(Message("NetUserEnvoiControleurImpossible")) << C.Colonne;
    // The continuation stops at a failure: no other entry opened.
    EXPECT_EQ(ChampsSaisieSimple(), nullptr);
    ASSERT_TRUE(TrouverUtilisateur(NumMOD));
    EXPECT_EQ(std::memcmp(&Avant, TableUtilisateurs, sizeof(Avant)), 0) << C.Colonne;
    EXPECT_EQ(TableUtilisateurs->MotDePasse, Detenteur);
    EXPECT_EQ(TableUtilisateurs->MotDePasse->Code(), Code);
  }
  // A user typed in the creation row is not made.
  LignesMessages().clear();
  TaperEnsuite("NEW");
  QTest::mouseClick(Liste().viewport(), Qt::LeftButton, {}, Centre(ColCode, Liste().LigneCreation()));
  EXPECT_TRUE(Message("NetUserEnvoiControleurImpossible"));
  EXPECT_FALSE(TrouverUtilisateurParCode("NEW"));
  EXPECT_EQ(Liste().RowCount(), 2 + 4);
}

TEST_F(ListeUtilisateurs, LaSuppressionSelonLAdministrant) {
  struct Cas {
    int32_t Administrant;
    int32_t Utilisateur;
    const char* Cle;
    std::string Suite;
  };
  const Cas Table[] = {
      {NumSPR, NumSPR, "ListeUtilisateursImpossibleSupprimerSPR", ""},
      {NumADM, NumSPR, "ListeUtilisateursImpossibleSupprimerSPR", ""},
      {NumADM, NumMOD, "ListeUtilisateursImpossibleSupprimerUtilisateurAffecte", ""},
      // Confirmations, answered no here.
      {NumADM, NumLIB, "ListeUtilisateursConfirmerSuppression", " 'LIB'?"},
      {NumSPR, NumMOD, "ListeUtilisateursConfirmerSuppression", " 'MOD'?"},
  };
  for (const Cas& C : Table) {
    DefinirAdministrant(C.Administrant);
    LignesMessages().clear();
    Liste().SelectionnerLigne({ColCode, Ligne(C.Utilisateur)});
    QTest::keyClick(&Liste(), Qt::Key_Delete);
    EXPECT_TRUE(Message(C.Cle, C.Suite)) << C.Administrant << " " << C.Utilisateur;
    EXPECT_EQ(LignesMessages().size(), 1u);
    EXPECT_TRUE(TrouverUtilisateur(C.Utilisateur));
  }
}

// ---------------------------------------------------------------------------- the window

class AdminUtilisateurs : public BaseListeUtilisateurs {
 protected:
  void Ouvrir(int32_t Numero) {
    OuvrirAdministrationUtilisateurs(
        *Hote, Numero,
        [this](TTyxCustomPanel& P) {
          ++ProfilsOuverts;
          OuvrirProfilsUtilisateurs(P);
        },
        0x9900, [] { RafraichirProfilsUtilisateurs(); }, [] { FermerProfilsUtilisateurs(); });
    Disposer();
  }
  // The live forms of the three pages, by kind: users, profiles, assignments.
  static std::array<int, 3> FormesVivantes() {
    std::array<int, 3> N{};
    for (QWidget* W : QApplication::allWidgets()) {
      N[0] += dynamic_cast<TFicheListeUtilisateurs*>(W) != nullptr;
      N[1] += dynamic_cast<TFicheProfilsUtilisateurs*>(W) != nullptr;
      N[2] += dynamic_cast<TFicheListesAffectationUtilisateurs*>(W) != nullptr;
    }
    return N;
  }
  int ProfilsOuverts = 0;
};

TEST_F(AdminUtilisateurs, OuvrirDeuxFoisNeFaitRien) {
  Ouvrir(NumSPR);
  TFicheAdminUtilisateurs* F = FicheAdminUtilisateurs();
  ASSERT_NE(F, nullptr);
  EXPECT_EQ(UtilisateurAdministrant, NumSPR);
  EXPECT_TRUE(AdministrantEstSuperviseur);
  EXPECT_EQ(F->OngletAdminUtilisateurs->currentIndex(), 0);
  EXPECT_EQ(F->CouleurTitres, 0x9900);
  EXPECT_EQ(DepuisQString(F->OngletAdminUtilisateurs->tabText(2)),
            TraduireCle("AdministrationUtilisateursEcrAdminUtilisateursAffectationUtilisateursProfils"));
  TFicheListeUtilisateurs* Page = FicheListeUtilisateurs();
  ASSERT_NE(Page, nullptr);
  EXPECT_TRUE(Page->PanelPrincipal->isVisibleTo(Hote));

  Ouvrir(NumADM);
  EXPECT_EQ(FicheAdminUtilisateurs(), F);
  EXPECT_EQ(FicheListeUtilisateurs(), Page);
  EXPECT_EQ(UtilisateurAdministrant, NumSPR);
  EXPECT_TRUE(AdministrantEstSuperviseur);

  // A refresh reaches the shown page.
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(6, "BOB", "bob")));
  RafraichirAdministrationUtilisateurs();
  EXPECT_EQ(Page->Lignes().size(), 5u);

  FermerAdministrationUtilisateurs();
  EXPECT_EQ(FicheAdminUtilisateurs(), nullptr);
  EXPECT_EQ(FicheListeUtilisateurs(), nullptr);
  // Open again after closing: a new window.
  Ouvrir(NumSPR);
  EXPECT_NE(FicheAdminUtilisateurs(), nullptr);
}

TEST_F(AdminUtilisateurs, ChaquePageSeuleVivanteEtSonImage) {
  Ouvrir(NumSPR);
  TFicheAdminUtilisateurs& F = *FicheAdminUtilisateurs();
  EXPECT_EQ(FormesVivantes(), (std::array<int, 3>{1, 0, 0}));
  Capturer(Hote->grab().toImage(), "administration-utilisateurs");

  F.OngletAdminUtilisateurs->setCurrentIndex(1);
  Disposer();
  EXPECT_EQ(ProfilsOuverts, 1);
  EXPECT_EQ(FormesVivantes(), (std::array<int, 3>{0, 1, 0}));
  ASSERT_NE(FicheProfilsUtilisateurs(), nullptr);
  FicheProfilsUtilisateurs()->SelectionnerGroupe(2);
  Disposer();
  Capturer(Hote->grab().toImage(), "administration-profils");

  F.OngletAdminUtilisateurs->setCurrentIndex(2);
  Disposer();
  EXPECT_EQ(FormesVivantes(), (std::array<int, 3>{0, 0, 1}));
  ASSERT_NE(FicheListesAffectation(), nullptr);
  EXPECT_EQ(FicheListesAffectation()->TitreListeProfils->Color(), 0x9900);
  Capturer(Hote->grab().toImage(), "administration-affectation");

  // Defining who administers goes back to the first page.
  F.DefinirAdministrant(NumSPR);
  EXPECT_EQ(F.OngletAdminUtilisateurs->currentIndex(), 0);
  EXPECT_EQ(FormesVivantes(), (std::array<int, 3>{1, 0, 0}));
}

TEST_F(AdminUtilisateurs, UnAdministrantNonSuperviseurVoitLaColonneGriseeEtSesBasculesRefusees) {
  Ouvrir(NumADM);
  EXPECT_EQ(UtilisateurAdministrant, NumADM);
  EXPECT_FALSE(AdministrantEstSuperviseur);
  const QImage Image = Liste().viewport()->grab().toImage();
  EXPECT_EQ(QColor(Image.pixel(Liste().RectangleCellule(ColAdmin, Ligne(NumLIB)).topLeft() + QPoint(1, 1))),
            QColor(0xE1, 0xE1, 0xE1));
  for (int32_t Numero : {NumLIB, NumMOD}) {
    LignesMessages().clear();
    DoubleClic(ColAdmin, Numero);
    EXPECT_TRUE(Message("ListeUtilisateursEcrAdminSeulSPRPeutAffecterAdminPotentiel"));
    EXPECT_TRUE(RienEnvoye());
    ASSERT_TRUE(TrouverUtilisateur(Numero));
    EXPECT_EQ(TableUtilisateurs->Administrateur, 0);
  }

  // Set again to the supervisor: the users table keeps its row.
  ASSERT_TRUE(TrouverUtilisateur(NumMOD));
  FicheAdminUtilisateurs()->DefinirAdministrant(NumSPR);
  EXPECT_TRUE(AdministrantEstSuperviseur);
  EXPECT_EQ(TableUtilisateurs->Numero, NumMOD);
}

}  // namespace

}  // namespace essai_liste_utilisateurs

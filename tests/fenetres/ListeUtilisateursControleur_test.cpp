// The users page against the stand-in controller, driven as a user drives it: every change goes to
// the controller, and the row shows it once the controller's order has come back.
#include <QTest>
#include <deque>
#include <optional>

#include "fenetres/Administrant.h"
#include "fenetres/ListeUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Xi.h"
#include "tests/fenetres/LienControleurEssai.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_liste_utilisateurs_controleur {

namespace {

using namespace planning_essai;

enum { ColCode, ColNom, ColAdmin, ColMotDePasse, ColVerrou };

// Answers each in-place entry that opens, one after the other: a text typed (replacing the field's)
// and Enter, or Escape when the texts are used up or for a text absent.
class TFrappe {
 public:
  explicit TFrappe(std::deque<std::optional<std::string>> Textes) : FTextes(std::move(Textes)) {
    FMinuterie = plateforme::BoucleCourante()->CreerMinuterie([this] { Repondre(); });
    FMinuterie->Demarrer(1, true);
  }
  // The entries that opened.
  int Champs() const { return FChamps; }

 private:
  void Repondre() {
    TChampsSaisieSimple* Champ = ChampsSaisieSimple();
    if (!Champ || Champ == FDernier.data()) return;
    FDernier = Champ;
    ++FChamps;
    std::optional<std::string> Texte;
    if (!FTextes.empty()) {
      Texte = FTextes.front();
      FTextes.pop_front();
    }
    if (!Texte) {
      QTest::keyClick(Champ, Qt::Key_Escape);
      return;
    }
    Champ->selectAll();
    QTest::keyClick(Champ, Qt::Key_Delete);
    QTest::keyClicks(Champ, QString::fromLatin1(Texte->c_str()));
    QTest::keyClick(Champ, Qt::Key_Return);
  }

  std::deque<std::optional<std::string>> FTextes;
  std::unique_ptr<plateforme::IMinuterie> FMinuterie;
  QPointer<TChampsSaisieSimple> FDernier;
  int FChamps = 0;
};

class ListeAvecControleur : public TLienControleurEssai {
 protected:
  void SetUp() override {
    TLienControleurEssai::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Attendre([] { return TrouverUtilisateurParCode("VER"); }));
    ASSERT_TRUE(TrouverUtilisateurParCode("SPR"));
    DefinirAdministrant(TableUtilisateurs->Numero);
    Hote = new TTyxPanel;
    Hote->resize(700, 400);
    Hote->show();
    QApplication::setActiveWindow(Hote);
    OuvrirListeUtilisateurs(*Hote);
    F = FicheListeUtilisateurs();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void TearDown() override {
    FermerListeUtilisateurs();
    LibererFichesDifferees();
    delete Hote;
    DefinirAdministrant(0);
    TLienControleurEssai::TearDown();
  }
  TTyxStringList& Liste() { return F->ListeUtilisateurs->Liste(); }
  static int32_t Numero(const char* Code) {
    return TrouverUtilisateurParCode(Code) ? TableUtilisateurs->Numero : 0;
  }
  int Ligne(const char* Code) { return F->LigneUtilisateur(Numero(Code)); }
  void DoubleClic(int Colonne, const char* Code) {
    QTest::mouseDClick(Liste().viewport(), Qt::LeftButton, {},
                       Liste().RectangleCellule(Colonne, Ligne(Code)).center());
  }
  // The user's row stored, tested once the controller's order is back, then the list refreshed.
  bool AttendreUtilisateur(const char* Code, const std::function<bool(const TypeUtilisateur&)>& Condition) {
    const bool Vu =
        Attendre([&] { return TrouverUtilisateurParCode(Code) && Condition(*TableUtilisateurs); });
    RafraichirListeUtilisateurs();
    return Vu;
  }
  static bool MotDePasse(const char* Code, const char* Texte) {
    TypeStatutMotDePasse Statut;
    return VerifierMotDePasseUtilisateur(Code, Texte, false, Statut);
  }
  void Renommer(const char* Code, const char* Nom) {
    ASSERT_TRUE(TrouverUtilisateurParCode(Code));
    TypeUtilisateur Copie = *TableUtilisateurs;
    TMotDePasse Detenteur;
    Detenteur.SetCode(TableUtilisateurs->MotDePasse->Code());
    Copie.MotDePasse = &Detenteur;
    Copie.Nom.Definir(Nom);
    ASSERT_TRUE(EnregistrerUtilisateurDistant(Copie));
    ASSERT_TRUE(AttendreUtilisateur(Code, [&](const TypeUtilisateur& U) { return U.Nom.Texte() == Nom; }));
  }

  TTyxPanel* Hote = nullptr;
  TFicheListeUtilisateurs* F = nullptr;
};

TEST_F(ListeAvecControleur, UnUtilisateurCreeChangeEtSupprime) {
  ASSERT_NE(F, nullptr);
  const int Avant = Liste().RowCount();

  // Created from its code typed in the creation row, in lower case: an administrator only later.
  {
    TFrappe Frappe({"nou"});
    QTest::mouseClick(Liste().viewport(), Qt::LeftButton, {},
                      Liste().RectangleCellule(ColCode, Liste().LigneCreation()).center());
    EXPECT_EQ(Frappe.Champs(), 1);
  }
  ASSERT_TRUE(AttendreUtilisateur("NOU", [](const TypeUtilisateur& U) { return U.Administrateur == 0; }));
  EXPECT_EQ(Liste().RowCount(), Avant + 1);
  EXPECT_NE(TexteUtilisateurs().find("\tNOU\t"), std::string::npos);
  EXPECT_TRUE(LignesMessages().empty()) << LignesMessages().front();

  // Named; the continuation then reaches the supervisor's row, whose name is refused.
  {
    TFrappe Frappe({"Nouvel arrivant"});
    DoubleClic(ColNom, "NOU");
    EXPECT_EQ(Frappe.Champs(), 1);
  }
  ASSERT_TRUE(AttendreUtilisateur(
      "NOU", [](const TypeUtilisateur& U) { return U.Nom.Texte() == "Nouvel arrivant"; }));
  EXPECT_TRUE(
      MessageContient(TraduireCle("ListeUtilisateursEcrAdminModifNomUtilImpossible") + " 'superviseur' !"));

  DoubleClic(ColAdmin, "NOU");
  EXPECT_TRUE(AttendreUtilisateur("NOU", [](const TypeUtilisateur& U) { return U.Administrateur == 1; }));

  // A password, upper-cased; the supervisor's entry that follows is left with Escape.
  {
    TFrappe Frappe({"cle-12", std::nullopt});
    DoubleClic(ColMotDePasse, "NOU");
    EXPECT_EQ(Frappe.Champs(), 2);
  }
  EXPECT_TRUE(Attendre([] { return MotDePasse("NOU", "CLE-12"); }));
  EXPECT_TRUE(MotDePasse("SPR", Superviseur.MotDePasse.c_str()));

  DoubleClic(ColVerrou, "NOU");
  EXPECT_TRUE(
      AttendreUtilisateur("NOU", [](const TypeUtilisateur& U) { return U.MotDePasseModifiable == 0; }));

  // Emptied, the password is the no-password marker.
  {
    TFrappe Frappe({"", std::nullopt});
    DoubleClic(ColMotDePasse, "NOU");
  }
  EXPECT_TRUE(
      AttendreUtilisateur("NOU", [](const TypeUtilisateur& U) { return EstMotDePasseVide(*U.MotDePasse); }));

  // Deleted after Yes to the question that names its code.
  LignesMessages().clear();
  Liste().SelectionnerLigne({ColCode, Ligne("NOU")});
  QTest::keyClick(&Liste(), Qt::Key_Delete);
  EXPECT_TRUE(MessageContient(TraduireCle("ListeUtilisateursConfirmerSuppression") + " 'NOU'?"));
  EXPECT_TRUE(Attendre([] { return !TrouverUtilisateurParCode("NOU"); }));
  RafraichirListeUtilisateurs();
  EXPECT_EQ(Liste().RowCount(), Avant);
  EXPECT_EQ(TexteUtilisateurs().find("\tNOU\t"), std::string::npos);
}

TEST_F(ListeAvecControleur, LaSuiteDesLignesSArreteALaPremiereValeurManquante) {
  ASSERT_NE(F, nullptr);
  // By code: CON, MOD, SPR, VER, VID. VID's name emptied.
  Renommer("VID", "");

  // From CON down: MOD has a name and follows; SPR's is refused and ends it.
  {
    TFrappe Frappe({"Lecteur", "Modifieur"});
    DoubleClic(ColNom, "CON");
    EXPECT_EQ(Frappe.Champs(), 2);
  }
  EXPECT_TRUE(
      AttendreUtilisateur("CON", [](const TypeUtilisateur& U) { return U.Nom.Texte() == "Lecteur"; }));
  EXPECT_TRUE(
      AttendreUtilisateur("MOD", [](const TypeUtilisateur& U) { return U.Nom.Texte() == "Modifieur"; }));

  // From VER: VID has no name, so the entry stops there.
  {
    TFrappe Frappe({"Verrou", "Jamais"});
    DoubleClic(ColNom, "VER");
    EXPECT_EQ(Frappe.Champs(), 1);
  }
  EXPECT_TRUE(AttendreUtilisateur("VER", [](const TypeUtilisateur& U) { return U.Nom.Texte() == "Verrou"; }));
  ASSERT_TRUE(TrouverUtilisateurParCode("VID"));
  EXPECT_EQ(TableUtilisateurs->Nom.Texte(), "");

  // The passwords: VER's entry is followed by none, VID having the no-password marker.
  {
    TFrappe Frappe({"ver-3", "jamais"});
    DoubleClic(ColMotDePasse, "VER");
    EXPECT_EQ(Frappe.Champs(), 1);
  }
  EXPECT_TRUE(Attendre([] { return MotDePasse("VER", "VER-3"); }));
  EXPECT_TRUE(MotDePasse("VID", ""));
}

TEST_F(ListeAvecControleur, ControleurArreteLeMessageEtRienNeChange) {
  ASSERT_NE(F, nullptr);
  const int Lignes = Liste().RowCount();
  ArreterControleur();
  ASSERT_TRUE(Attendre([&] { return !Lien->TcpActif(); }));
  ASSERT_TRUE(TrouverUtilisateurParCode("MOD"));
  const TypeUtilisateur Avant = *TableUtilisateurs;
  const std::string CodeMotDePasse = Avant.MotDePasse->Code();

  struct Cas {
    int Colonne;
    std::optional<std::string> Texte;
  };
  const Cas Table[] = {{ColCode, "MDX"},        {ColNom, "Autre"},   {ColAdmin, std::nullopt},
                       {ColMotDePasse, "neuf"}, {ColMotDePasse, ""}, {ColVerrou, std::nullopt}};
  for (const Cas& C : Table) {
    LignesMessages().clear();
    TFrappe Frappe(C.Texte ? std::deque<std::optional<std::string>>{*C.Texte}
                           : std::deque<std::optional<std::string>>{});
    DoubleClic(C.Colonne, "MOD");
    EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible"))) << C.Colonne;
    EXPECT_EQ(Frappe.Champs(), C.Texte ? 1 : 0);
    ASSERT_TRUE(TrouverUtilisateurParCode("MOD"));
    EXPECT_EQ(std::memcmp(&Avant, TableUtilisateurs, sizeof(Avant)), 0) << C.Colonne;
    EXPECT_EQ(TableUtilisateurs->MotDePasse->Code(), CodeMotDePasse);
  }
  EXPECT_TRUE(MotDePasse("MOD", Modification.MotDePasse.c_str()));

  LignesMessages().clear();
  {
    TFrappe Frappe({"zzz"});
    QTest::mouseClick(Liste().viewport(), Qt::LeftButton, {},
                      Liste().RectangleCellule(ColCode, Liste().LigneCreation()).center());
  }
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  EXPECT_FALSE(TrouverUtilisateurParCode("ZZZ"));

  LignesMessages().clear();
  Liste().SelectionnerLigne({ColCode, Ligne("VID")});
  QTest::keyClick(&Liste(), Qt::Key_Delete);
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  EXPECT_TRUE(TrouverUtilisateurParCode("VID"));
  EXPECT_EQ(Liste().RowCount(), Lignes);
}

}  // namespace

}  // namespace essai_liste_utilisateurs_controleur

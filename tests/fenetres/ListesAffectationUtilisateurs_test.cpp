// The assignment page and the users chooser against the stand-in controller run as a real process:
// every change goes there and comes back as the controller's order.
#include "fenetres/ListesAffectationUtilisateurs.h"

#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "base/VersionProgramme.h"
#include "fenetres/EcranSelec.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "network/VxClient.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ProfilProtocole.h"
#include "tests/fenetres/EssaiFenetres.h"
#include "tests/tools/ControleurEssai.h"
#include "tests/ui/EssaiUi.h"
#include "ui/ListeNommee.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_listes_affectation_utilisateurs {

namespace {

using namespace planning_essai;
using TLigne = TFicheListesAffectationUtilisateurs::TypeLigneAffectation;

// Groups of the stand-in controller by name order: Administration 1, Consultation 3, Modification 2.
constexpr int32_t GroupeAdministration = 1, GroupeModification = 2, GroupeConsultation = 3;
// Users 1 to 6: SPR, INV, MOD, CON, VID, VER.
constexpr int32_t UtilMOD = 3, UtilCON = 4, UtilVID = 5, UtilVER = 6;

class AffectationsAvecControleur : public TControleurProcessusEssai {
 protected:
  void SetUp() override {
    TControleurProcessusEssai::SetUp();
    if (HasFatalFailure()) return;
    LignesMessages().clear();
    FTraceAvant = DefinirTraceDialogues([](std::string_view Ligne) { LignesMessages().emplace_back(Ligne); });
    FClientAvant = ClientBaseUtilisateur.Client;
    FCodeAvant = CodeUtilisateurCourant;
    CodeUtilisateurCourant.Definir("SPR");
    plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
    Lien = std::make_unique<TVxClient>(Boucle);
    Lien->SetNomApplication(NomApplicationControleur);
    Lien->VersionProgramme = VersionProgramme;
    Lien->SetPortTcpServeur(PortControleur);
    Lien->SetAdresseIpServeur("127.0.0.1");
    ASSERT_TRUE(Lien->Activer(MasqueTcp));
    ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Lien->ConnexionPropre() != 0; }, Patience * 1000));
    CreerTableProfilsServeurs();
    Lien->DemanderProfilsServeurs();
    bool Repondu = false;
    uint8_t Etat = 255;
    Lien->SurReponseLogin = [&](TVxClient&, int32_t, int32_t, uint8_t E, uint8_t) {
      Repondu = true;
      Etat = E;
    };
    ASSERT_TRUE(Lien->Identifier(Lien->ConnexionPropre(), CompteServeur.Code, "", CompteServeur.Login,
                                 CompteServeur.MotDePasse))
        << ProcessusControleur->Erreur();
    ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Repondu; }, Patience * 1000));
    Lien->SurReponseLogin = nullptr;
    ASSERT_EQ(Etat, 0);
    ClientBaseUtilisateur.Client = Lien.get();
    ASSERT_TRUE(Attendre([] { return Groupe(UtilVER, 2) == GroupeModification && TrouverProfilServeurParNumero(2); }));
    Hote = std::make_unique<TTyxPanel>();
    Hote->resize(700, 400);
    Hote->show();
  }
  void TearDown() override {
    FermerListesAffectation();
    Hote.reset();
    Pilote.reset();
    ClientBaseUtilisateur.Client = FClientAvant;
    Lien.reset();
    SupprimerAffectationsUtilisateurs();
    SupprimerProfilsServeurs();
    SupprimerGroupesUtilisateurs();
    SupprimerUtilisateurs(false);
    CodeUtilisateurCourant = FCodeAvant;
    DefinirTraceDialogues(FTraceAvant);
    TControleurProcessusEssai::TearDown();
  }

  static bool Attendre(const std::function<bool()>& Condition) {
    return plateforme::BoucleCourante()->PomperEtAttendre(Condition, Patience * 1000);
  }
  // The group of a user on a profile, 0 when he has none.
  static int32_t Groupe(int32_t Utilisateur, int32_t Profil) {
    TPositionTable Affectations(TableAffectationsUtilisateurs);
    return TrouverAffectationUtilisateur(Utilisateur, Profil) ? TableAffectationsUtilisateurs->Groupe() : 0;
  }
  // Runs Action on the chooser at its showing.
  void PiloterChoix(std::function<void(TEcranSelec&)> Action) {
    Pilote = plateforme::BoucleCourante()->CreerMinuterie([this, Action] {
      auto* E = dynamic_cast<TEcranSelec*>(QApplication::activeModalWidget());
      if (!E || !E->isVisible() || E->ModalResult() != mrNone) return;
      Pilote->Arreter();
      QApplication::setActiveWindow(E);
      Action(*E);
      if (E->ModalResult() == mrNone) E->DefinirModalResult(mrCancel);
    });
    Pilote->Demarrer(1, true);
  }
  // Clicks a data row (from 0) of a list.
  static void Cliquer(TTyxStringList& L, int Ligne) {
    const QRect R = L.RectangleCellule(L.FixedCols(), L.LigneElement(Ligne + 1));
    QTest::mouseClick(L.viewport(), Qt::LeftButton, {}, R.center());
  }
  TFicheListesAffectationUtilisateurs& Fiche() { return *FicheListesAffectation(); }
  TTyxStringList& ListeGroupes() { return Fiche().ListeProfilsUtilEtUtil->Liste(); }
  // The row (from 0) of a group or a user in the groups list, -1 when not there.
  int Rangee(int32_t Numero, bool EstGroupe) {
    const auto& L = Fiche().LignesAffectations();
    for (size_t I = 0; I < L.size(); ++I)
      if (L[I].Numero == Numero && L[I].EstGroupe() == EstGroupe) return static_cast<int>(I);
    return -1;
  }

  std::unique_ptr<TVxClient> Lien;
  std::unique_ptr<plateforme::IMinuterie> Pilote;
  std::unique_ptr<TTyxPanel> Hote;

 private:
  TypeTraceDialogues FTraceAvant = nullptr;
  TVxClient* FClientAvant = nullptr;
  TypeCodeUtilisateur FCodeAvant{};
};

TEST_F(AffectationsAvecControleur, LesListesMontrentLesGroupesEtLeursUtilisateurs) {
  OuvrirListesAffectation(*Hote, clYellow);
  TFicheListesAffectationUtilisateurs& F = Fiche();
  EXPECT_EQ(F.PanelPrincipal->parentWidget(), Hote.get());
  EXPECT_EQ(F.TitreListeProfils->Color(), clYellow);
  // The supervisor administers both profiles, in name order; the first is selected.
  ASSERT_EQ(F.LignesProfils().size(), 2u);
  EXPECT_EQ(F.LignesProfils()[0].Numero, ProfilAnnexe);
  EXPECT_EQ(F.LignesProfils()[1].Numero, ProfilPlanning);
  EXPECT_EQ(F.ProfilSelectionne, ProfilAnnexe);
  EXPECT_EQ(F.TitreListeProfils->Caption(),
            " " + TraduireCle("ListesAffectationUtilisateursConfiguration") + " ANNEXE");
  ASSERT_TRUE(F.SelectionnerProfil(ProfilPlanning));
  // Each group in name order followed by its users in code order; the guest appears nowhere.
  std::vector<std::pair<int32_t, bool>> Obtenu;
  for (const TLigne& L : F.LignesAffectations()) Obtenu.emplace_back(L.Numero, L.EstGroupe());
  EXPECT_EQ(Obtenu, (std::vector<std::pair<int32_t, bool>>{{GroupeAdministration, true},
                                                           {GroupeConsultation, true},
                                                           {UtilCON, false},
                                                           {UtilVID, false},
                                                           {GroupeModification, true},
                                                           {UtilMOD, false}}));
  EXPECT_EQ(ListeGroupes().RowCount(), ListeGroupes().FixedRows() + 6);
  Capturer(Hote->grab().toImage(), "ListesAffectationUtilisateurs");
  std::string Fantome;
  F.ListeProfilsUtilEtUtilSurAccederInfoFantome(Rangee(UtilMOD, false), Fantome);
  EXPECT_FALSE(Fantome.empty());

  // A user administering no profile sees none, and is asked to choose one.
  CodeUtilisateurCourant.Definir("MOD");
  RafraichirListesAffectation();
  EXPECT_TRUE(F.LignesProfils().empty());
  EXPECT_EQ(F.ProfilSelectionne, 0);
  EXPECT_TRUE(F.LignesAffectations().empty());
  EXPECT_EQ(F.TitreListeProfils->Caption(), " " + TraduireCle("ListesAffectationUtilisateursSelectionnerConfiguration"));
}

TEST_F(AffectationsAvecControleur, GlisserUnUtilisateurSurUnGroupeLeReaffecte) {
  OuvrirListesAffectation(*Hote, clYellow);
  ASSERT_TRUE(Fiche().SelectionnerProfil(ProfilPlanning));
  const auto Glisser = [&](int Depuis, int Vers) {
    TTyxStringList& L = ListeGroupes();
    const QPoint A = L.RectangleCellule(0, L.LigneElement(Depuis + 1)).center();
    const QPoint B = L.RectangleCellule(0, L.LigneElement(Vers + 1)).center();
    QTest::mousePress(L.viewport(), Qt::LeftButton, {}, A);
    QTest::mouseRelease(L.viewport(), Qt::LeftButton, {}, B);
  };
  // A group row dragged onto another changes nothing.
  Glisser(Rangee(GroupeModification, true), Rangee(GroupeConsultation, true));
  EXPECT_EQ(Groupe(UtilMOD, ProfilPlanning), GroupeModification);
  // A user row dropped on a group row: the user moves there once the controller's order is back.
  Glisser(Rangee(UtilMOD, false), Rangee(GroupeConsultation, true));
  ASSERT_TRUE(Attendre([] { return Groupe(UtilMOD, ProfilPlanning) == GroupeConsultation; }));
  EXPECT_TRUE(LignesMessages().empty());
  RafraichirListesAffectation();
  EXPECT_EQ(Rangee(UtilMOD, false), Rangee(UtilCON, false) + 1);

  // A user row deleted loses its assignment.
  TTyxStringList& L = ListeGroupes();
  L.SelectionnerLigne({0, L.LigneElement(Rangee(UtilVID, false) + 1)});
  L.setFocus();
  QTest::keyClick(&L, Qt::Key_Delete);
  ASSERT_TRUE(Attendre([] { return Groupe(UtilVID, ProfilPlanning) == 0; }));
  RafraichirListesAffectation();
  EXPECT_EQ(Rangee(UtilVID, false), -1);

  // The controller gone, a drag says so and changes nothing.
  ArreterControleur();
  Attendre([&] { return !Lien->TcpActif(); });
  EXPECT_TRUE(LignesMessages().empty());
  Glisser(Rangee(UtilMOD, false), Rangee(GroupeModification, true));
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  EXPECT_EQ(Groupe(UtilMOD, ProfilPlanning), GroupeConsultation);
}

TEST_F(AffectationsAvecControleur, UnClicSurUnGroupeOffreLesUtilisateursNonAffectes) {
  OuvrirListesAffectation(*Hote, clYellow);
  ASSERT_TRUE(Fiche().SelectionnerProfil(ProfilPlanning));
  // Only VER is unassigned on the planning: whatever their group, the others are not offered.
  std::vector<int32_t> Offerts;
  PiloterChoix([&](TEcranSelec& E) {
    EXPECT_EQ(E.Titre(), TraduireCle("EcranSelectionEcrSelecUtilisateurs"));
    for (const auto& L : E.Lignes()) Offerts.push_back(L.Numero);
    Capturer(E.grab().toImage(), "EcranSelecUtilisateurs");
    // A click on the row validates at once.
    Cliquer(*E.ListeSelection, 0);
  });
  Cliquer(ListeGroupes(), Rangee(GroupeConsultation, true));
  EXPECT_EQ(Offerts, std::vector<int32_t>{UtilVER});
  ASSERT_TRUE(Attendre([] { return Groupe(UtilVER, ProfilPlanning) == GroupeConsultation; }));
  // Now nobody is left to offer: the message says so and nothing is shown.
  EXPECT_FALSE(ChoisirUtilisateursGroupe(nullptr, GroupeModification, ProfilPlanning));
  EXPECT_TRUE(MessageContient(TraduireCle("EcranSelectionAucunUtilisateurDisponible")));
  // An administration group offers only administrators: none here but the supervisor and the guest.
  LignesMessages().clear();
  EXPECT_FALSE(ChoisirUtilisateursGroupe(nullptr, GroupeAdministration, ProfilAnnexe));
  EXPECT_TRUE(MessageContient(TraduireCle("EcranSelectionAucunAdministrateurDisponible")));
  EXPECT_TRUE(MessageContient(TraduireCle("EcranSelectionAffectationImpossible")));
  // Nothing is shown for a group or a profile that does not exist.
  LignesMessages().clear();
  EXPECT_FALSE(ChoisirUtilisateursGroupe(nullptr, 99, ProfilPlanning));
  EXPECT_FALSE(ChoisirUtilisateursGroupe(nullptr, GroupeModification, 99));
  EXPECT_TRUE(LignesMessages().empty());
}

TEST_F(AffectationsAvecControleur, LeChoixDesAdministrateursCocheEtDecoche) {
  // No administrator but the supervisor and the guest: the message, and False.
  EXPECT_FALSE(ChoisirAdministrateursProfil(nullptr, ProfilAnnexe, false));
  EXPECT_TRUE(MessageContient(TraduireCle("EcranSelectionAucunAdministrateurDisponible")));
  LignesMessages().clear();
  // MOD and CON become administrators; CON administers the annex.
  for (int32_t Numero : {UtilMOD, UtilCON}) {
    ASSERT_TRUE(TrouverUtilisateur(Numero));
    TypeUtilisateur Ligne = *TableUtilisateurs;
    Ligne.Administrateur = 1;
    ASSERT_TRUE(EnregistrerUtilisateurDistant(Ligne));
    ASSERT_TRUE(Attendre([Numero] { return TrouverUtilisateur(Numero) && TableUtilisateurs->Administrateur == 1; }));
  }
  ASSERT_TRUE(AffecterUtilisateur(UtilCON, GroupeAdministration, ProfilAnnexe));
  ASSERT_TRUE(Attendre([] { return Groupe(UtilCON, ProfilAnnexe) == GroupeAdministration; }));
  std::vector<std::pair<int32_t, int>> Offerts;
  PiloterChoix([&](TEcranSelec& E) {
    for (const auto& L : E.Lignes()) Offerts.emplace_back(L.Numero, L.Coche);
    Capturer(E.grab().toImage(), "EcranSelecAdministrateurs");
    // A click inverts CON's check, selecting nothing; Valider applies.
    Cliquer(*E.ListeSelection, 0);
    EXPECT_EQ(E.ListeSelection->NombreElements(), 0);
    E.BoutonValider->click();
  });
  EXPECT_TRUE(ChoisirAdministrateursProfil(nullptr, ProfilAnnexe, true));
  EXPECT_EQ(Offerts, (std::vector<std::pair<int32_t, int>>{{UtilCON, 1}, {UtilMOD, 0}}));
  ASSERT_TRUE(Attendre([] { return Groupe(UtilCON, ProfilAnnexe) == 0; }));
  EXPECT_EQ(Groupe(UtilMOD, ProfilAnnexe), 0);
  EXPECT_TRUE(LignesMessages().empty());

  // The controller gone, the validation says so and answers False.
  ArreterControleur();
  Attendre([&] { return !Lien->TcpActif(); });
  PiloterChoix([&](TEcranSelec& E) {
    Cliquer(*E.ListeSelection, 1);  // MOD checked
    E.BoutonValider->click();
  });
  EXPECT_FALSE(ChoisirAdministrateursProfil(nullptr, ProfilAnnexe, true));
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  EXPECT_EQ(Groupe(UtilMOD, ProfilAnnexe), 0);
}

TEST(EcranSelec, SePlaceACoteDuRectangleAppelant) {
  TEcranSelec* E = TFiche::Creer<TEcranSelec>();
  E->ListeSelection->AjouterColonne("1", 200, nullptr, nullptr, nullptr, nullptr, "");
  const QRect Ecran = QGuiApplication::primaryScreen()->geometry();
  const int W = Ecran.width(), H = Ecran.height();
  // The chooser's size, known once shown.
  const int L = 5 + 201 + E->style()->pixelMetric(QStyle::PM_ScrollBarExtent), Ht = 300;
  ASSERT_LT(L + 200, W);
  struct Cas {
    QRect Rectangle;
    QPoint Attendu;
    const char* Pourquoi;
  };
  for (const Cas& C : {
           Cas{QRect(50, 100, 100, 30), QPoint(150, 88), "right of it, 12 pixels above its top"},
           Cas{QRect(W - 150, 100, 100, 30), QPoint(W - 150 - L, 88), "no room on the right: left of it"},
           Cas{QRect(50, 100, W - 60, 30), QPoint((W - L) / 2, 88), "no room either side: centred"},
           Cas{QRect(50, H - 100, 100, 30), QPoint(150, (H - Ht) / 2), "its bottom beyond the screen: centred"},
           Cas{QRect(), QPoint((W - L) / 2, (H - Ht) / 2), "no rectangle: centred"},
       }) {
    QPoint Obtenu(-1, -1);
    const auto Pilote = PendantLaBoucle([&] {
      Obtenu = E->pos();
      E->BoutonAnnuler->click();
    });
    EXPECT_EQ(E->MontrerSelection(C.Rectangle, nullptr), mrCancel);
    EXPECT_EQ(Obtenu, C.Attendu) << C.Pourquoi;
    EXPECT_FALSE(E->isVisible());
  }
  // Valider without a routine closes with OK.
  const auto Pilote = PendantLaBoucle([&] { E->BoutonValider->click(); });
  EXPECT_EQ(E->MontrerSelection(QRect(), nullptr), mrOk);
  E->Detruire();
}

}  // namespace

}  // namespace essai_listes_affectation_utilisateurs

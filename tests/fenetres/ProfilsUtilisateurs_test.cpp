// The user profiles page on a local users base, no controller linked: every send fails, which the
// page must tell and then show the tables as they are.
#include "fenetres/ProfilsUtilisateurs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <map>
#include <set>

#include "fenetres/Administrant.h"
#include "objectdb/localisation/Traduction.h"
#include "tests/fenetres/EssaiFenetres.h"
#include "tests/ui/EssaiUi.h"
#include "ui/BoutonRapide.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTyx.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_profils_utilisateurs {

namespace {

// Groups: 1 administration, 2 modification, 3 consultation, 4 modification assigned on profile 1.
// Users: 1 the supervisor, 2 an administrator who is not.
class ProfilsUtilisateurs : public TFenetresEssai {
 protected:
  // The order matters: the users, groups, profile and assignment are in the tables and the
  // administrator is chosen before the page opens on them. Hote is made here without a parent, so
  // the test owns it; F is borrowed from the page.
  void SetUp() override {
    TFenetresEssai::SetUp();
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "SPR", "superviseur", 1)));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "ADM", "admin", 1)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Administration", GGU_Administration, {1, 6, 27, 54})));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "Modification", GGU_Modification, {1, 6, 54})));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(3, "Consultation", GGU_Consultation, {50, 100, 54})));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(4, "Utilise", GGU_Modification, {6, 54})));
    ASSERT_TRUE(AjouterProfilServeur(Profil(1, "PLANNING", "9001")));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 4, 2)));
    DefinirAdministrant(1);
    Hote = new TTyxPanel;
    Hote->resize(900, 560);
    Hote->show();
    OuvrirProfilsUtilisateurs(*Hote);
    F = FicheProfilsUtilisateurs();
    ASSERT_NE(F, nullptr);
  }
  // The page is closed before Hote is deleted, because the opened page's panel is a child of Hote
  // and Qt deletes children with their parent. Closing hands the panel back to its form, which
  // then waits among the deferred forms until LibererFichesDifferees.
  void TearDown() override {
    FermerProfilsUtilisateurs();
    LibererFichesDifferees();
    delete Hote;
    DefinirAdministrant(0);
    TFenetresEssai::TearDown();
  }
  // Selects a group with these rights (and the current format's mark) in place of group 2.
  void GroupeAvec(uint8_t Genre, std::initializer_list<int> Droits) {
    // Finding the group makes its row the current one, which the modification below then writes.
    // An ASSERT in this helper leaves the helper alone, not the test that called it.
    ASSERT_TRUE(TrouverGroupeUtilisateurs(2));
    TypeGroupeUtilisateurs G = Groupe(2, "Modification", Genre, Droits);
    TypeEnsembleDroits E = G.Droits();
    // The mark is added on a copy of the rights, which is then set back, so callers can list just
    // the rights they want to try.
    E.Ajouter(DR_NouveauFormat);
    G.SetDroits(E);
    ASSERT_TRUE(ModifierGroupeUtilisateurs(G));
    // Selecting again is what makes the page read the new rights, even when group 2 was already
    // the selected one, as on each later row of the tables below.
    F->SelectionnerGroupe(2);
  }
  // isVisibleTo asks whether the box would show if the principal panel did, so the result does not
  // depend on the state of the windows above it.
  bool Visible(const char* Boite) { return F->Boite(Boite)->isVisibleTo(F->PanelPrincipal); }

  TTyxPanel* Hote = nullptr;
  TFicheProfilsUtilisateurs* F = nullptr;
};

// Each row grants one right and follows it to its byte, its pair of buttons and the box that holds
// them. The order of the bytes is not that of the rights: byte 34 stands for right 33 and byte 35
// for right 28, which is why OrdreDroitsProfil is checked too.
TEST_F(ProfilsUtilisateurs, LesBasculesParOctetBoiteEtDroit) {
  struct Cas {
    uint8_t Octet;
    const char* Paire;
    const char* Boite;
    int Droit;
  };
  // One pair per byte, the second pairs of bytes 2, 3, 4 and 8 to 11 included.
  const Cas Table[] = {
      {0, "SBActiverUsageExclusif", "GBAutorisationGeneraliteModif", 1},
      {2, "SBReserversalleModif", "GBAutorisationSalleModif", 3},
      {2, "SBReserverSalleCoursModif", "GBAutorisationCoursModif", 3},
      {3, "SBRechercheSalleCoursModif", "GBAutorisationCoursModif", 4},
      {3, "SBRechercheSalleModif", "GBAutorisationSalleModif", 4},
      {4, "SBGestionSalleModif", "GBAutorisationSalleModif", 5},
      {4, "SBGestionSalleCoursModif", "GBAutorisationCoursModif", 5},
      {5, "SBConsulterEnseignant", "GBAutorisationProf", 100},
      {6, "SBConsulterOccEnseignant", "GBAutorisationProf", 102},
      {7, "SBConsulterCours", "GBAutorisationCours", 101},
      {8, "SBAutorisationMatiere", "GBAutorisationMatiere", 50},
      {8, "SBServiceMatiere", "GBAutorisationMatiereModif", 50},
      {9, "SBAutorisationProf", "GBAutorisationProf", 51},
      {9, "SBServiceProf", "GBAutorisationProfModif", 51},
      {10, "SBAutorisationDiplome", "GBAutorisationDiplome", 52},
      {10, "SBServiceDiplome", "GBAutorisationDiplomeModif", 52},
      {11, "SBAutorisationSalle", "GBAutorisationSalle", 53},
      {11, "SBAutorisationSalleModif", "GBAutorisationSalleModif", 53},
      {12, "SBCreerMatiere", "GBAutorisationMatiereModif", 6},
      {14, "SBModifierMatiere", "GBAutorisationMatiereModif", 8},
      {17, "SBModifierProf", "GBAutorisationProfModif", 11},
      {21, "SBCreerTD", "GBAutorisationDiplomeModif", 15},
      {26, "SBModifierEleve", "GBAutorisationDiplomeModif", 20},
      {28, "SBSupprimerSalle", "GBAutorisationSalleModif", 22},
      {30, "SBCreerCours", "GBAutorisationCoursModif", 24},
      {33, "SBPlacementAutomatique", "GBAutorisationGeneraliteModif", 27},
      {34, "SBRepartirSalles", "GBAutorisationGeneraliteModif", 33},
      {35, "SBActiverServiceWeb", "GBAutorisationGeneraliteModif", 28},
      {36, "SBVisualisationReservationSalle", "GBAutorisationSalle", 103},
      {37, "SBActiverEnvoiMails", "GBAutorisationGeneraliteModif", 29},
      {40, "SBModifierCursus", "GBAutorisationCursusModif", 32},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Paire);
    TTyxSpeedButton* B1 = F->Bouton(std::string(C.Paire) + "1");
    TTyxSpeedButton* B2 = F->Bouton(std::string(C.Paire) + "2");
    ASSERT_NE(B1, nullptr);
    ASSERT_NE(B2, nullptr);
    EXPECT_EQ(B1->parentWidget(), F->Boite(C.Boite));
    EXPECT_EQ(B2->parentWidget(), F->Boite(C.Boite));
    // The right alone, in a group whose kind can hold it (with what the dependent pairs need).
    const bool Consultation = C.Droit >= 100;
    // A dependent pair is disabled while the right it hangs on is missing, which would fail the
    // isEnabled check below. Right 102 therefore comes with 100, and rights 27 and 33 come with 1.
    if (C.Droit == 102)
      GroupeAvec(GGU_Consultation, {100, 102});
    else if (C.Droit == 27 || C.Droit == 33)
      GroupeAvec(GGU_Modification, {1, C.Droit});
    else
      GroupeAvec(Consultation ? GGU_Consultation : GGU_Modification, {C.Droit});
    EXPECT_EQ(F->Droits().Octets[C.Octet], 1);
    EXPECT_EQ(OrdreDroitsProfil[C.Octet], C.Droit);
    EXPECT_TRUE(B1->Down());
    EXPECT_TRUE(B1->isEnabled());
    // Button 2 is how a held right shows in a group that cannot be changed; here the group can be,
    // so it stays hidden.
    EXPECT_FALSE(B2->isVisibleTo(B2->parentWidget()));
  }
  // Every byte but 1 and 41 has a pair; both buttons of a pair go to one handler per byte.
  std::set<int> Octets;
  std::map<int, std::string> Gestionnaires;
  for (const TypeBasculeProfil& B : BasculesProfil()) {
    Octets.insert(B.Octet);
    // emplace leaves an existing entry alone, so for the second pair of a byte Position still
    // points at the handler of the first pair, and the two are compared.
    auto [Position, Nouveau] = Gestionnaires.emplace(B.Octet, B.Gestionnaire);
    if (!Nouveau) {
      EXPECT_EQ(Position->second, B.Gestionnaire) << B.Paire;
    }
    EXPECT_EQ(F->Bouton(std::string(B.Paire) + "1")->Caption(), " " + TraduireCle(B.Cle));
  }
  // Bytes 0 to 41 make 42; without 1 and 41 there remain 40.
  EXPECT_EQ(Octets.size(), 40u);
  EXPECT_FALSE(Octets.contains(1));
  EXPECT_FALSE(Octets.contains(41));
  // Seven boxes serve the modification kind and five the consultation kind, as many as the
  // category list has rows for each.
  EXPECT_EQ(F->Boites().size(), 12u);
  // The two room boxes share one title, so a box has to be looked up by its object name.
  EXPECT_EQ(F->Boite("GBAutorisationSalle")->title(), F->Boite("GBAutorisationSalleModif")->title());
  EXPECT_EQ(F->Bouton("SBServiceMatiere1")->Caption(),
            " " + TraduireCle("SupConstConsulterServicesMatieres"));
  EXPECT_EQ(DepuisQString(F->LabelTDEtOptions->text()), TraduireCle("SupConstTDEtOptions"));
}

// Teachers' occupation (right 102) follows byte 5, while automatic placement and room distribution
// follow byte 0. A group without the leading right keeps the dependent buttons disabled although
// the group itself can be changed.
TEST_F(ProfilsUtilisateurs, LesPairesDependantesSuiventLesOctets5Et0) {
  struct Cas {
    uint8_t Genre;
    std::initializer_list<int> Droits;
    bool Occupation, Placement;
  };
  for (const Cas& C : {Cas{GGU_Modification, {}, false, false}, Cas{GGU_Modification, {1}, false, true},
                       Cas{GGU_Consultation, {}, false, false}, Cas{GGU_Consultation, {100}, true, false}}) {
    GroupeAvec(C.Genre, C.Droits);
    EXPECT_EQ(F->Bouton("SBConsulterOccEnseignant1")->isEnabled(), C.Occupation);
    EXPECT_EQ(F->Bouton("SBPlacementAutomatique1")->isEnabled(), C.Placement);
    EXPECT_EQ(F->Bouton("SBRepartirSalles1")->isEnabled(), C.Placement);
    // This pair depends on no other and is the control: it shows that a disabled button above
    // comes from its dependency and not from a read-only group.
    EXPECT_TRUE(F->Bouton("SBConsulterEnseignant1")->isEnabled());
  }
}

TEST_F(ProfilsUtilisateurs, UnClicEteintCeQuiEnDepend) {
  struct Cas {
    uint8_t Octet;
    bool Enfonce;
    std::vector<int> Avant, Apres;
  };
  // Avant and Apres list the bytes set to 1. Releasing a leading byte clears its dependents and
  // nothing else: with 0, 33, 34 and 12 set, releasing 0 leaves 12. Pressing it does not bring the
  // dependents back.
  const Cas Table[] = {
      {0, false, {0, 33, 34, 12}, {12}},  // exclusive use released: placement and distribution too
      {0, true, {}, {0}},                 // pressed: nothing more
      {5, false, {5, 6, 7}, {7}},         // teachers' consultation released: their occupation too
      {33, false, {0, 33, 34}, {0, 34}},  // a dependent pair alone
      {12, true, {0}, {0, 12}},
  };
  for (const Cas& C : Table) {
    TypeDroitsProfil Avant, Attendu;
    for (int O : C.Avant) Avant.Octets[O] = 1;
    for (int O : C.Apres) Attendu.Octets[O] = 1;
    // The whole set of bytes is compared, so a byte changed by mistake fails the row as much as
    // one left unchanged.
    EXPECT_EQ(DroitsApresBascule(Avant, C.Octet, C.Enfonce), Attendu) << int(C.Octet);
  }
}

TEST_F(ProfilsUtilisateurs, LeGroupeAdministrationEnLectureSeule) {
  F->SelectionnerGroupe(1);
  EXPECT_FALSE(F->Modifiable());
  // These three pairs stand for rights 1, 6 and 27, which group 1 was given in SetUp. They are
  // therefore shown as held, through button 2.
  for (const char* Paire : {"SBActiverUsageExclusif", "SBCreerMatiere", "SBPlacementAutomatique"}) {
    SCOPED_TRACE(Paire);
    TTyxSpeedButton* B1 = F->Bouton(std::string(Paire) + "1");
    TTyxSpeedButton* B2 = F->Bouton(std::string(Paire) + "2");
    EXPECT_FALSE(B1->isEnabled());
    EXPECT_FALSE(B1->Down());
    EXPECT_TRUE(B2->isVisibleTo(B2->parentWidget()));
    // A click does nothing: nothing is sent, so nothing is refused.
    B1->Click();
    QTest::mouseClick(B2, Qt::LeftButton);
  }
  // Rights it does not hold show no button 2.
  EXPECT_FALSE(
      F->Bouton("SBSupprimerMatiere2")->isVisibleTo(F->Bouton("SBSupprimerMatiere2")->parentWidget()));
  // With no controller every send leaves a message, so an empty list proves that the clicks sent
  // nothing.
  EXPECT_TRUE(LignesMessages().empty());
  // Its kind and its name cannot be changed.
  TTyxStringList& L = F->ListeProfilsUtilisateurs->Liste();
  // LigneElement takes a rank in the name order, not a group number; Administration is both group
  // 1 and the first row.
  EXPECT_FALSE(F->ListeProfilsUtilisateursSurRequeteModification(0, L.LigneElement(1)));
  EXPECT_TRUE(MessageContient(TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeAministrateur")));
}

TEST_F(ProfilsUtilisateurs, UnAdministrateurNonSuperviseurEtLesGroupesAffectes) {
  // Rows in name order: Administration, Consultation, Modification, Utilise.
  TTyxStringList& L = F->ListeProfilsUtilisateurs->Liste();
  // The ranks are not the group numbers: Modification is group 2 but the third name, while Utilise
  // happens to be fourth in both.
  const int LigneUtilise = L.LigneElement(4), LigneModification = L.LigneElement(3);
  struct Cas {
    int32_t Administrant, Groupe;
    bool Modifiable;
  };
  // The refusal needs both conditions: administrator 2 is stopped on the assigned group 4 but not
  // on group 2, and the supervisor may change group 4.
  for (const Cas& C : {Cas{2, 4, false}, Cas{2, 2, true}, Cas{1, 4, true}}) {
    SCOPED_TRACE(testing::Message() << C.Administrant << " " << C.Groupe);
    DefinirAdministrant(C.Administrant);
    // The messages of the previous row would otherwise satisfy, or spoil, the check of the refusal
    // text at the end of this one.
    LignesMessages().clear();
    F->SelectionnerGroupe(C.Groupe);
    EXPECT_EQ(F->Modifiable(), C.Modifiable);
    EXPECT_EQ(F->Bouton("SBCreerMatiere1")->isEnabled(), C.Modifiable);
    // Both groups hold right 6, so the button's state tells the mode: pressed when the group can
    // be changed, up when it cannot, with button 2 showing the right instead.
    EXPECT_EQ(F->Bouton("SBCreerMatiere1")->Down(), C.Modifiable);
    EXPECT_EQ(F->Bouton("SBCreerMatiere2")->isVisibleTo(F->Bouton("SBCreerMatiere2")->parentWidget()),
              !C.Modifiable);
    EXPECT_EQ(F->ListeProfilsUtilisateursSurRequeteModification(
                  0, C.Groupe == 4 ? LigneUtilise : LigneModification),
              C.Modifiable);
    EXPECT_EQ(MessageContient(TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeUtilise")),
              !C.Modifiable);
  }
}

// A category is remembered by its number, and its row depends on the kind of group. The
// modification list starts with category 0, so category 2 is row 3 and category 6 is row 7; the
// consultation list starts with category 1, so category 5 is row 5.
TEST_F(ProfilsUtilisateurs, LaCategorieMemoriseeSuitLeGenreDuGroupe) {
  struct Cas {
    int32_t Avant;
    int Categorie;
    int32_t Apres;
    const char* Boite;
    int Rang;  // the row selected in the category list
  };
  const Cas Table[] = {
      {2, 0, 3, "GBAutorisationMatiere", 1},    // general: consultation groups show subjects
      {2, 6, 3, "GBAutorisationMatiere", 1},    // cursus likewise
      {2, 5, 3, "GBAutorisationCours", 5},      // courses kept
      {3, 2, 2, "GBAutorisationProfModif", 3},  // teachers kept, its rank in the seven rows
      {2, 6, 1, "GBAutorisationCursusModif", 7},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Boite);
    F->SelectionnerGroupe(C.Avant);
    F->SelectionnerCategorie(C.Categorie);
    EXPECT_EQ(F->CategorieMemorisee(), C.Categorie);
    F->SelectionnerGroupe(C.Apres);
    // One row of the list is not a category, hence the subtraction. Group 1, of the administration
    // kind, shows the same seven categories as a modification group.
    EXPECT_EQ(F->ListeCategorie->RowCount() - 1, C.Apres == 3 ? 5 : 7);
    ASSERT_EQ(F->ListeCategorie->NombreElements(), 1);
    EXPECT_EQ(F->ListeCategorie->Element(1), C.Rang);
    // Going through every box also proves that the box of the previous group or category was
    // hidden.
    for (QGroupBox* G : F->Boites())
      EXPECT_EQ(G->isVisibleTo(F->PanelPrincipal), G == F->Boite(C.Boite)) << G->objectName().toStdString();
  }
}

TEST_F(ProfilsUtilisateurs, RafraichirMontreLeGroupeSelectionne) {
  // No group is selected when the page opens, so the details and the comment are hidden and the
  // title names no profile.
  EXPECT_FALSE(F->PanelDetailsAutorisations->isVisibleTo(F->PanelPrincipal));
  EXPECT_FALSE(F->LabelCommentaire2->isVisibleTo(F->PanelPrincipal));
  EXPECT_EQ(F->PanelTitreAutorisations->Caption(),
            " " + TraduireCle("EcrProfilsUtilisateursAutorisationsProfil"));
  EXPECT_EQ(F->TitreListeProfils->Caption(), " " + TraduireCle("SupConstProfils_dutilisation2"));
  // The four groups of SetUp, and two rows that are not groups.
  EXPECT_EQ(F->ListeProfilsUtilisateurs->Liste().RowCount(), 2 + 4);
  EXPECT_EQ(F->PanelPrincipal->parentWidget(), Hote);
  F->SelectionnerGroupe(3);
  EXPECT_TRUE(F->PanelDetailsAutorisations->isVisibleTo(F->PanelPrincipal));
  EXPECT_EQ(F->PanelTitreAutorisations->Caption(),
            " " + TraduireCle("EcrProfilsUtilisateursAutorisationsDuProfil") + " \"Consultation\" - " +
                TraduireCle("SupConstType1") + " " + TraduireCle("ListeProfilsUtilisateursCons"));
  EXPECT_EQ(DepuisQString(F->LabelCommentaire2->text()),
            TraduireCle("ListeProfilsUtilisateursCommentaireConsult1") + " " +
                TraduireCle("ListeProfilsUtilisateursCommentaireConsult2"));
  // The selection follows its group when a row before it goes.
  ASSERT_TRUE(TrouverGroupeUtilisateurs(1));
  // The row is removed from the table directly, without the page, so the refresh has to find group
  // 3 again by itself: it moves from rank 2 to rank 1.
  ASSERT_TRUE(SupprimerGroupeUtilisateursCourant());
  RafraichirProfilsUtilisateurs();
  EXPECT_EQ(F->GroupeSelectionne(), 3);
  EXPECT_EQ(F->ListeProfilsUtilisateurs->Liste().Element(1), 1);
  // A page opened twice is one page; closed, its panel goes back to its form.
  OuvrirProfilsUtilisateurs(*Hote);
  EXPECT_EQ(FicheProfilsUtilisateurs(), F);
  // The panel is kept aside because the page can no longer be reached through
  // FicheProfilsUtilisateurs once closed. F stays valid after the closing, since the form is
  // deferred and is freed in TearDown.
  TTyxPanel* Panneau = F->PanelPrincipal;
  FermerProfilsUtilisateurs();
  EXPECT_EQ(FicheProfilsUtilisateurs(), nullptr);
  EXPECT_EQ(Panneau->parentWidget(), F);
  EXPECT_EQ(NombreFichesDifferees(), 1);
}

TEST_F(ProfilsUtilisateurs, UnEnvoiRefuseLeDitEtNeMontreQueLesTables) {
  F->SelectionnerGroupe(2);
  TTyxSpeedButton* B = F->Bouton("SBSupprimerMatiere1");
  ASSERT_TRUE(B->isEnabled());
  // The right must be missing at the start, or finding the button up after the failed send would
  // prove nothing.
  ASSERT_FALSE(B->Down());
  QTest::mouseClick(B, Qt::LeftButton);
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  // The button shows the stored right again, not the one nobody stored.
  EXPECT_FALSE(B->Down());
  // The group is found again so that the row read next is that of group 2, as stored.
  ASSERT_TRUE(TrouverGroupeUtilisateurs(2));
  EXPECT_FALSE(TableGroupesUtilisateurs->Droits().Contient(DR_SupprimerMatiere));
}

TEST_F(ProfilsUtilisateurs, LaSuppressionDemandeConfirmationSelonLesAffectations) {
  // Nobody answers here: the box's default is no, and nothing goes.
  struct Cas {
    int32_t Groupe;
    std::string Texte;
  };
  // An assigned group gets the longer text, with its name between two phrases; a free one gets the
  // plain question.
  for (const Cas& C :
       {Cas{4, TraduireCle("ListeProfilsUtilisateursConfirmerSuppression2") + " 'Utilise'. " +
                   TraduireCle("ListeProfilsUtilisateursConfirmerSuppression3")},
        Cas{2, TraduireCle("ListeProfilsUtilisateursConfirmerSuppression") + " 'Modification'?"}}) {
    LignesMessages().clear();
    F->SelectionnerGroupe(C.Groupe);
    F->ListeProfilsUtilisateursSurSuppression();
    EXPECT_TRUE(MessageContient(C.Texte)) << C.Texte;
    EXPECT_TRUE(TrouverGroupeUtilisateurs(C.Groupe));
    EXPECT_EQ(F->GroupeSelectionne(), C.Groupe);
    // An attempt to send would have left this message, so its absence shows that the default
    // answer stopped the deletion before any send.
    EXPECT_FALSE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  }
}

// As narrow as the console's main window leaves the page, every category of both kinds reads whole
// in its list, and the box it shows lies beside the list, inside the page, each caption whole on
// its button and each label's lines within it.
TEST_F(ProfilsUtilisateurs, ChaqueCategorieEtSaBoiteSeLisentDansLaPageLaPlusEtroite) {
  Hote->resize(716, 560);
  // The new size reaches the widgets through events; without this the measures below would be
  // those of the former width.
  QApplication::processEvents();
  const QFontMetrics Categorie(PoliceKy{"Arial", 12, false}.VersQFont());
  for (const uint8_t Genre : {GGU_Modification, GGU_Consultation}) {
    GroupeAvec(Genre, {});
    QApplication::processEvents();
    const TTyxStringList& Liste = *F->ListeCategorie;
    ASSERT_TRUE(Liste.isVisibleTo(F->PanelPrincipal));
    EXPECT_LE(Liste.GetColWidths(0), Liste.viewport()->width());
    // A widget's geometry is given in its parent's coordinates, so comparing it with this
    // rectangle and with the list's geometry holds as long as the box and the list are direct
    // children of this panel.
    const QRect Page = F->PanelDetailsAutorisations->rect();
    for (const TypeCategorieProfil& C : CategoriesProfil(Genre)) {
      SCOPED_TRACE(TraduireCle(C.Cle));
      // Drawn 3 pixels in from the column's left edge.
      EXPECT_LE(3 + Categorie.horizontalAdvance(VersQString(TraduireCle(C.Cle))), Liste.GetColWidths(0));
      F->SelectionnerCategorie(C.Categorie);
      QApplication::processEvents();
      QGroupBox* Boite = F->Boite(C.Boite);
      ASSERT_TRUE(Boite->isVisibleTo(F->PanelPrincipal));
      EXPECT_TRUE(Page.contains(Boite->geometry())) << Boite->x() << "+" << Boite->width() << " in " << Page.width();
      // QRect's right() is the last column inside the rectangle, so a list 150 pixels wide at 0
      // ends at 149 and the box may start at 150.
      EXPECT_GT(Boite->x(), Liste.geometry().right());
      EXPECT_LE(QFontMetrics(Boite->font()).horizontalAdvance(Boite->title()) + 16, Boite->width());
      for (QWidget* W : Boite->findChildren<QWidget*>()) {
        // Hidden widgets, such as the second button of a pair, may keep any geometry and are not
        // measured.
        if (!W->isVisibleTo(Boite)) continue;
        SCOPED_TRACE(W->objectName().toStdString());
        EXPECT_TRUE(Boite->rect().contains(W->geometry()));
        if (auto* B = dynamic_cast<TTyxSpeedButton*>(W)) {
          EXPECT_LT(QFontMetrics(B->Police().VersQFont()).horizontalAdvance(VersQString(B->Caption())),
                    B->width() - 4);
        }
        if (auto* L = qobject_cast<QLabel*>(W)) {
          // heightForWidth gives the height the text needs once wrapped at the label's present
          // width; a larger value would mean lines cut off.
          EXPECT_LE(L->heightForWidth(L->width()), L->height());
        }
      }
    }
  }
}

TEST_F(ProfilsUtilisateurs, ImageDeLaPage) {
  // A modification group with its courses box.
  GroupeAvec(GGU_Modification, {1, 3, 24, 26});
  F->SelectionnerCategorie(5);
  // Checked before the image, so that a wrong box is reported as such and not as a mere difference
  // between pictures.
  ASSERT_TRUE(Visible("GBAutorisationCoursModif"));
  // The host keeps the 900 by 560 size given in SetUp; the stored image depends on it.
  EXPECT_TRUE(ComparerAvecReference(*Hote, "profils-utilisateurs"));
}

}  // namespace

}  // namespace essai_profils_utilisateurs

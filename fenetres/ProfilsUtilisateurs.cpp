/*
 * The profile page lists user groups on the left and, for the selected one, a category list and a
 * box of toggle buttons on the right, one button pair per right. Static tables drive it: they name
 * the boxes, the button pairs with the byte each one sets, and the categories shown for each kind
 * of group. The selected group is remembered by its number, and Rafraichir rebuilds the view from
 * TableGroupesUtilisateurs, down through the category to the buttons. Edits are sent through the
 * Distant routines or EnregistrerDroitsGroupeCourant, and a failed send is told before the page is
 * redrawn. The table has one shared current row, so code that merely looks something up pushes its
 * position with XiEmpiler and pops it with XiDepiler. OuvrirProfilsUtilisateurs lends the main
 * panel to a host, and FermerProfilsUtilisateurs must take it back before the form is queued for
 * release.
 */
#include "fenetres/ProfilsUtilisateurs.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <array>

#include "fenetres/Administrant.h"
#include "objectdb/localisation/Traduction.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "runtime/Dialogues.h"
#include "runtime/Xi.h"
#include "ui/Alignement.h"
#include "ui/BoutonRapide.h"
#include "ui/Canevas.h"
#include "ui/DessinTexte.h"
#include "ui/Police.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace {

// Keys are Windows-1252 like every text of the system.
const TypeBasculeProfil Bascules[] = {
    {0, "SBActiverUsageExclusif", "GBAutorisationGeneraliteModif", "SBActivationUsageExclusifClick",
     "SupConstActiverUsageExclusif"},
    {2, "SBReserversalleModif", "GBAutorisationSalleModif", "SBReservationDeSallesClick",
     "SupConstReserverDesSallesEnCreantDesCours"},
    {2, "SBReserverSalleCoursModif", "GBAutorisationCoursModif", "SBReservationDeSallesClick",
     "SupConstReserverDesSallesEnCreantDesCours"},
    {3, "SBRechercheSalleCoursModif", "GBAutorisationCoursModif", "SBRechercheDeSallesClick",
     "SupConstRechercherDesSallesPourLesCoursExistants"},
    {3, "SBRechercheSalleModif", "GBAutorisationSalleModif", "SBRechercheDeSallesClick",
     "SupConstRechercherDesSallesPourLesCoursExistants"},
    {4, "SBGestionSalleModif", "GBAutorisationSalleModif", "SBAccesSallesDesCoursProtegesClick",
     "SupConstGererLesSallesPourLesCoursProt\xE9"
     "g\xE9"
     "s"},
    {4, "SBGestionSalleCoursModif", "GBAutorisationCoursModif", "SBAccesSallesDesCoursProtegesClick",
     "SupConstGererLesSallesPourLesCoursProt\xE9"
     "g\xE9"
     "s"},
    {5, "SBConsulterEnseignant", "GBAutorisationProf", "SBConsultationProfsClick",
     "SupConstConsulterLesEnseignants"},
    {6, "SBConsulterOccEnseignant", "GBAutorisationProf", "SBConsultationOccProfsClick",
     "SupConstAcc\xE8"
     "derALeurOccupation"},
    {7, "SBConsulterCours", "GBAutorisationCours", "SBConsultationCoursClick", "SupConstConsulterLesCours"},
    {8, "SBAutorisationMatiere", "GBAutorisationMatiere", "SBServicesMatieresClick",
     "SupConstConsulterLesServicesDesMatieres"},
    {8, "SBServiceMatiere", "GBAutorisationMatiereModif", "SBServicesMatieresClick",
     "SupConstConsulterServicesMatieres"},
    {9, "SBAutorisationProf", "GBAutorisationProf", "SBServicesEnseignantsClick",
     "SupConstConsulterLesServicesDesEnseignants"},
    {9, "SBServiceProf", "GBAutorisationProfModif", "SBServicesEnseignantsClick",
     "SupConstConsulterServicesenseignants"},
    {10, "SBAutorisationDiplome", "GBAutorisationDiplome", "SBServicesDiplomesClick",
     "SupConstConsulterLesServicesDesDipl\xF4"
     "mes"},
    {10, "SBServiceDiplome", "GBAutorisationDiplomeModif", "SBServicesDiplomesClick",
     "SupConstConsulterServicesDesDiplomes"},
    {11, "SBAutorisationSalle", "GBAutorisationSalle", "SBServicesSallesClick",
     "SupConstConsulterLesServicesDesSalles"},
    {11, "SBAutorisationSalleModif", "GBAutorisationSalleModif", "SBServicesSallesClick",
     "SupConstConsulterLesServicesDesSalles"},
    {12, "SBCreerMatiere", "GBAutorisationMatiereModif", "SBCreerMatiereClick", "SupConstCreerDesMatieres"},
    {13, "SBSupprimerMatiere", "GBAutorisationMatiereModif", "SBSupprimerMatiereClick",
     "SupConstSupprimerDesMatieres"},
    {14, "SBModifierMatiere", "GBAutorisationMatiereModif", "SBModifierMatiereClick",
     "SupConstModifierDesMatieres"},
    {15, "SBCreerProf", "GBAutorisationProfModif", "SBCreerProfClick", "SupConstCreerDesEnseignants"},
    {16, "SBSupprimerProf", "GBAutorisationProfModif", "SBSupprimerProfClick",
     "SupConstSupprimerDesEnseignants"},
    {17, "SBModifierProf", "GBAutorisationProfModif", "SBModifierProfClick",
     "SupConstModifierDesEnseignants"},
    {18, "SBCreerDiplome", "GBAutorisationDiplomeModif", "SBCreerDiplomeClick", "SupConstCreerDesDiplomes"},
    {19, "SBSupprimerDiplome", "GBAutorisationDiplomeModif", "SBSupprimerDiplomeClick",
     "SupConstSupprimerDesDiplomes"},
    {20, "SBModifierDiplome", "GBAutorisationDiplomeModif", "SBModifierDiplomeClick",
     "SupConstModifierDesDiplomes"},
    {21, "SBCreerTD", "GBAutorisationDiplomeModif", "SBCreerTDClick", "SupConstCreerDesTDEtOptions"},
    {22, "SBSupprimerTD", "GBAutorisationDiplomeModif", "SBSupprimerTDClick",
     "SupConstSupprimerDesTDEtOptions"},
    {23, "SBModifierTD", "GBAutorisationDiplomeModif", "SBModifierTDClick", "SupConstModifierDesTD"},
    {24, "SBCreerEleve", "GBAutorisationDiplomeModif", "SBCreerEleveClick", "SupConstCreerDesEtudiants"},
    {25, "SBSupprimerEleve", "GBAutorisationDiplomeModif", "SBSupprimerEleveClick",
     "SupConstSupprimerDesEtudiants"},
    {26, "SBModifierEleve", "GBAutorisationDiplomeModif", "SBModifierEleveClick",
     "SupConstModifierDesEtudiants"},
    {27, "SBCreerSalle", "GBAutorisationSalleModif", "SBCreerSalleClick", "SupconstCreerDesSalles"},
    {28, "SBSupprimerSalle", "GBAutorisationSalleModif", "SBSupprimerSalleClick",
     "SupConstSupprimerDesSalles"},
    {29, "SBModifierSalle", "GBAutorisationSalleModif", "SBModifierSalleClick", "SupConstModifierDesSalles"},
    {30, "SBCreerCours", "GBAutorisationCoursModif", "SBCreerCoursClick",
     "SupConstCr\xE9"
     "erDesCours"},
    {31, "SBSupprimerCours", "GBAutorisationCoursModif", "SBSupprimerCoursClick",
     "SupConstSupprimerDesCours"},
    {32, "SBModifierCours", "GBAutorisationCoursModif", "SBModifierCoursClick", "SupConstModifierDesCours"},
    {33, "SBPlacementAutomatique", "GBAutorisationGeneraliteModif", "SBPlacementAutomatiqueClick",
     "SupConstLancerPlacementAuto"},
    {34, "SBRepartirSalles", "GBAutorisationGeneraliteModif", "SBRepartirSallesClick",
     "EcrListeProfilsUtilisateursRepartirSalles"},
    {35, "SBActiverServiceWeb", "GBAutorisationGeneraliteModif", "SBActivationServiceWebClick",
     "SupConstActiverServiceWeb"},
    {36, "SBVisualisationReservationSalle", "GBAutorisationSalle", "SBVisualisationReservationSalleClick",
     "SupConstVisualiserLaR\xE9"
     "servationDesSalles"},
    {37, "SBActiverEnvoiMails", "GBAutorisationGeneraliteModif", "SBActivationEnvoiMailsClick",
     "EcrListeProfilsUtilisateursEnvoiMails"},
    {38, "SBCreerCursus", "GBAutorisationCursusModif", "SBCreerCursusClick",
     "SupConstCr\xE9"
     "erDesCursusModules"},
    {39, "SBSupprimerCursus", "GBAutorisationCursusModif", "SBSupprimerCursusClick",
     "SupConstSupprimerDesCursusModules"},
    {40, "SBModifierCursus", "GBAutorisationCursusModif", "SBModifierCursusClick",
     "SupConstModifierDesCursusModules"},
};

// Categories of groups that can modify, in the order shown. The rank in this table happens to
// equal Categorie, which is not so for the consultation table, so code must go from one to the
// other through the Categorie field.
const TypeCategorieProfil CategoriesModification[] = {
    {0, "SupConstGeneralites", "GBAutorisationGeneraliteModif"},
    {1,
     "SupConstMati\xE8"
     "res2",
     "GBAutorisationMatiereModif"},
    {2, "SupConstEnseignants1", "GBAutorisationProfModif"},
    {3,
     "SupConstDiplomesparties\xE9"
     "tudiants",
     "GBAutorisationDiplomeModif"},
    {4, "SupConstSalles1", "GBAutorisationSalleModif"},
    {5, "SupConstCours1", "GBAutorisationCoursModif"},
    {6, "SupConstCursusModules", "GBAutorisationCursusModif"},
};
// Consultation has neither category 0 nor category 6, so ranks are one less than numbers here:
// category 3 is at index 2 and shows as element 3, while in the modification table it shows as
// element 4.
const TypeCategorieProfil CategoriesConsultation[] = {
    {1,
     "SupConstMati\xE8"
     "res2",
     "GBAutorisationMatiere"},
    {2, "SupConstEnseignants1", "GBAutorisationProf"},
    {3, "SupConstDiplomes2", "GBAutorisationDiplome"},
    {4, "SupConstSalles1", "GBAutorisationSalle"},
    {5, "SupConstCours1", "GBAutorisationCours"},
};

// The boxes and their caption keys, in the order they are made.
struct TypeBoite {
  // Object name of the box, by which Boite finds it and by which the toggle and category tables
  // refer to it.
  const char* Nom;
  // Translation key of the title, set in FormCreate.
  const char* Cle;
};
// A box named by Bascules or by a category table has to be listed here too: the constructor makes
// these boxes first and then uses Boite's answer as the parent of the buttons.
const TypeBoite BoitesProfil[] = {
    {"GBAutorisationMatiere", "SupConstAutorisationsMatieres"},
    {"GBAutorisationDiplome", "SupConstAutorisationDiplomes"},
    {"GBAutorisationProf", "SupConstAutorisationsEnseignants"},
    {"GBAutorisationSalle", "SupConstAutorisationsSalles"},
    {"GBAutorisationCours", "SupConstAutorisationsCours"},
    {"GBAutorisationGeneraliteModif", "SupConstAutorisationsGeneral"},
    {"GBAutorisationMatiereModif", "SupConstAutorisationsMatiereModif"},
    {"GBAutorisationProfModif", "SupConstAutorisationsProfModif"},
    {"GBAutorisationDiplomeModif", "SupConstAutorisationsDiplomeModif"},
    {"GBAutorisationSalleModif", "SupConstAutorisationsSalles"},
    {"GBAutorisationCoursModif", "SupConstAutorisationsCoursModif"},
    {"GBAutorisationCursusModif", "SupConstAutorisationsCursusModif"},
};

constexpr TCouleur CouleurTitres = 0x9900;
// Background of an unselected row whose group is of the administration kind.
constexpr TCouleur CouleurAdministration = 14803425;  // E1E1E1
// Length given to the cell editor when a group's name is typed.
constexpr int LongueurNomGroupe = 32;
// MargeBoite is taken on both sides of a box, so a box of the minimum 240 pixels leaves 224 for
// its buttons and labels.
constexpr int HauteurBouton = 21, MargeBoite = 8;
// A box is at least this wide, and wider only where one of its captions needs it.
constexpr int LargeurBoiteMin = 240;
// Beside a button's caption: its frame and bevels, and a little air on both sides.
constexpr int MargesBouton = 16;
// Beside a box's title: the frame's corner and the title's padding on both sides.
constexpr int MargesTitreBoite = 24;
// Beside a category's text: the 3 pixels it is drawn in from the left, and as many at its right.
constexpr int MargesCategorie = 8;
// The category list's frame on both sides.
constexpr int CadreListeCategorie = 4;

// The page now open, null when there is none. Opening sets it; closing and the destructor clear
// it.
TFicheProfilsUtilisateurs* FicheProfils = nullptr;

// A value that is neither administration nor modification reads as consultation, so no kind gives
// an empty text.
std::string TexteGenre(uint8_t Genre) {
  if (Genre == GGU_Administration) return TraduireCle("ListeProfilsUtilisateursAdmin");
  if (Genre == GGU_Modification) return TraduireCle("ListeProfilsUtilisateursModif");
  return TraduireCle("ListeProfilsUtilisateursCons");
}

// The kind column: 60 pixels, or its heading and each kind's name whole when wider.
int LargeurColonneGenre() {
  // The heading is measured in bold and the names in regular type because the cells are drawn that
  // way; measuring both in one font could cut off the wider of them.
  return std::max(LargeurColonneEntetes(60, PoliceKy{"Arial", 12, true}, {TraduireCle("SupConstType1")}),
                  LargeurColonneEntetes(60, PoliceKy{"Arial", 12, false},
                                        {TexteGenre(GGU_Administration), TexteGenre(GGU_Modification),
                                         TexteGenre(GGU_Consultation)}));
}

// The group list's two columns, their lines and its frame.
int LargeurGaucheProfils() { return 150 + LargeurColonneGenre() + 8; }

// The category column: its heading and every category of both kinds whole (the diplomas' category is
// the longest in French), so that the boxes beside it take only the room left.
int LargeurColonneCategorie() {
  // With a minimum of 0 the width comes from the heading alone at this point; the loop below then
  // widens it for the categories.
  int Largeur = LargeurColonneEntetes(0, PoliceKy{"Arial", 12, true}, {TraduireCle("SupConstCategorie")},
                                      MargesCategorie);
  // Must stay the font the category cells are drawn in, or the measured widths no longer match the
  // text.
  const QFontMetrics Mesures(PoliceKy{"Arial", 12, false}.VersQFont());
  using Liste = std::span<const TypeCategorieProfil>;
  // The two tables have different lengths, seven and five, hence different array types; as spans
  // they can share one loop. Both are measured whatever the group, so the column keeps its width
  // when a group of another kind is selected.
  for (Liste Categories : {Liste(CategoriesModification), Liste(CategoriesConsultation)})
    for (const TypeCategorieProfil& C : Categories)
      Largeur = std::max(Largeur, Mesures.horizontalAdvance(VersQString(TraduireCle(C.Cle))) + MargesCategorie);
  return Largeur;
}

// Administration groups share the categories and boxes of modification groups. The 255 that
// GenreSelectionne gives for no group counts as consultation.
bool GenreModification(uint8_t Genre) {
  return Genre == GGU_Administration || Genre == GGU_Modification;
}

// Plain text keeps a translated text from being read as rich text. Word wrap makes the height
// depend on the width, which DisposerBoites relies on when it calls heightForWidth.
QLabel* Libelle(QWidget* Parent, const char* Nom) {
  auto* L = new QLabel(Parent);
  L->setObjectName(Nom);
  L->setTextFormat(Qt::PlainText);
  L->setWordWrap(true);
  L->setFont(PoliceKy{"Arial", 12, false}.VersQFont());
  return L;
}

}  // namespace

// The table is static, so the span, and the pointers to its entries kept in FPaires, stay valid as
// long as the program runs.
std::span<const TypeBasculeProfil> BasculesProfil() {
  return Bascules;
}

// Works on a copy and sends nothing, so the caller's rights are unchanged if the later send fails.
// Switching byte 0 off also clears 33 and 34, and switching 5 off clears 6. Switching 0 or 5 on
// again does not bring the dependent rights back: they have to be ticked anew.
TypeDroitsProfil DroitsApresBascule(const TypeDroitsProfil& Droits, uint8_t Octet, bool Enfonce) {
  TypeDroitsProfil R = Droits;
  // A byte outside the array changes nothing and gives back the same rights.
  if (Octet >= TypeDroitsProfil::Taille) return R;
  R.Octets[Octet] = Enfonce ? 1 : 0;
  // What depends on a right goes with it.
  if (Octet == 0 && !Enfonce) R.Octets[33] = R.Octets[34] = 0;
  if (Octet == 5 && !Enfonce) R.Octets[6] = 0;
  return R;
}

// Never empty: no group (255) gets the consultation table. BasculerGenre relies on this when it
// takes the first entry.
std::span<const TypeCategorieProfil> CategoriesProfil(uint8_t Genre) {
  if (GenreModification(Genre)) return CategoriesModification;
  return CategoriesConsultation;
}

TFicheProfilsUtilisateurs::TFicheProfilsUtilisateurs() {
  resize(760, 520);
  PanelPrincipal = PanneauSansBiseau(this, "PanelPrincipal");
  // The form's own layout, distinct from that of PanelPrincipal. It is kept as a field because
  // RendrePanneau puts the panel back into it after the host has had it.
  FDisposition = new TDispositionAlignee(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);

  PanelGauche = PanneauSansBiseau(PanelPrincipal, "PanelGauche");
  PanelGauche->setFixedWidth(LargeurGaucheProfils());
  PanelPrincipal->Disposition().Ajouter(PanelGauche, TypeAlignement::alLeft);
  TitreListeProfils = PanneauSansBiseau(PanelGauche, "TitreListeProfils");
  TitreListeProfils->resize(240, 24);
  PanelGauche->Disposition().Ajouter(TitreListeProfils, TypeAlignement::alTop);
  LabelCommentaire = Libelle(PanelGauche, "LabelCommentaire");
  LabelCommentaire->resize(240, 48);
  PanelGauche->Disposition().Ajouter(LabelCommentaire, TypeAlignement::alTop);
  PanelListeUtilisateurs = PanneauSansBiseau(PanelGauche, "PanelListeUtilisateurs");
  PanelGauche->Disposition().Ajouter(PanelListeUtilisateurs, TypeAlignement::alClient);
  ListeProfilsUtilisateurs = new TTyxSortedStringList(PanelListeUtilisateurs);
  ListeProfilsUtilisateurs->setObjectName("ListeProfilsUtilisateurs");
  PanelListeUtilisateurs->Disposition().Ajouter(ListeProfilsUtilisateurs, TypeAlignement::alClient);

  PanelDroit = PanneauSansBiseau(PanelPrincipal, "PanelDroit");
  PanelPrincipal->Disposition().Ajouter(PanelDroit, TypeAlignement::alClient);
  PanelTitreAutorisations = PanneauSansBiseau(PanelDroit, "PanelTitreAutorisations");
  PanelTitreAutorisations->resize(400, 24);
  PanelDroit->Disposition().Ajouter(PanelTitreAutorisations, TypeAlignement::alTop);
  for (TTyxPanel* Titre : {TitreListeProfils, PanelTitreAutorisations}) {
    Titre->DefinirColor(CouleurTitres);
    Titre->DefinirPolice(PoliceKy{"Arial", 13, true, clWhite});
    Titre->DefinirAlignment(TypeAlignementTexte::taLeftJustify);
  }
  PanelAutorisations = PanneauSansBiseau(PanelDroit, "PanelAutorisations");
  PanelDroit->Disposition().Ajouter(PanelAutorisations, TypeAlignement::alClient);
  LabelCommentaire2 = Libelle(PanelAutorisations, "LabelCommentaire2");
  LabelCommentaire2->resize(400, 48);
  PanelAutorisations->Disposition().Ajouter(LabelCommentaire2, TypeAlignement::alTop);
  PanelDetailsAutorisations = PanneauSansBiseau(PanelAutorisations, "PanelDetailsAutorisations");
  PanelAutorisations->Disposition().Ajouter(PanelDetailsAutorisations, TypeAlignement::alClient);
  ListeCategorie = new TTyxStringList(PanelDetailsAutorisations);
  ListeCategorie->setObjectName("ListeCategorie");
  // The list is wider than its single column by the frame, so that the column fits whole.
  ListeCategorie->setFixedWidth(LargeurColonneCategorie() + CadreListeCategorie);
  PanelDetailsAutorisations->Disposition().Ajouter(ListeCategorie, TypeAlignement::alLeft);

  // The boxes come before the pairs and the labels, which take them as parents.
  for (const TypeBoite& B : BoitesProfil) CreerBoite(B.Nom);
  // Button 2 lies over button 1: the right shown read-only where it cannot be changed.
  int Groupe = 1;
  // The loop variable is a reference so that the address stored in the pair is that of the static
  // table's entry and not of a passing copy.
  for (const TypeBasculeProfil& B : Bascules) {
    QGroupBox* G = Boite(B.Boite);
    TypePaire P{&B, new TTyxSpeedButton(G), new TTyxSpeedButton(G)};
    P.Bouton1->setObjectName(QString::fromLatin1(B.Paire) + "1");
    P.Bouton2->setObjectName(QString::fromLatin1(B.Paire) + "2");
    for (TTyxSpeedButton* S : {P.Bouton1, P.Bouton2}) {
      S->DefinirCaptionAlignment(TypeAlignementTexte::taLeftJustify);
      // Each button gets a group of its own, the first pair 1 and 2, the second 3 and 4. Together
      // with AllowAllUp this makes it an independent toggle; in a shared group, pressing one right
      // would release another. Numbering starts at 1 because group 0 means a button that does not
      // stay down.
      S->DefinirGroupIndex(Groupe++);
      S->DefinirAllowAllUp(true);
      const uint8_t Octet = B.Octet;
      // The byte and not the button identifies the right, so two pairs for the same byte in
      // different boxes, such as byte 3 for rooms and for courses, end in the same change.
      S->OnClick = [this, Octet](TTyxSpeedButton& Emetteur) { BasculeClick(Emetteur, Octet); };
    }
    // Button 2 is pressed once and for all; RafraichirBascules shows or hides it but does not
    // touch its state.
    P.Bouton2->SetDown(true);
    P.Bouton2->hide();
    FPaires.push_back(P);
  }
  // The labels must exist before DisposerBoites runs, since it sorts them among the buttons.
  LabelGestionSalles = Libelle(Boite("GBAutorisationCoursModif"), "LabelGestionSalles");
  LabelSalleModif = Libelle(Boite("GBAutorisationSalleModif"), "LabelSalleModif");
  LabelDiplomes = Libelle(Boite("GBAutorisationDiplomeModif"), "LabelDiplomes");
  LabelTDEtOptions = Libelle(Boite("GBAutorisationDiplomeModif"), "LabelTDEtOptions");
  LabelEtudiants = Libelle(Boite("GBAutorisationDiplomeModif"), "LabelEtudiants");
  DisposerBoites();
  MasquerBoites();
  // The resize routines are hooked up after the boxes and lists are made, because they read and
  // move them.
  PanelPrincipal->OnPostResize = [this](TTyxCustomPanel&) { PanelPrincipalPostResize(); };
  PanelAutorisations->OnPostResize = [this](TTyxCustomPanel&) { PanelAutorisationsPostResize(); };
  PanelDetailsAutorisations->OnPostResize = [this](TTyxCustomPanel&) {
    PanelDetailsAutorisationsPostResize();
  };

  // ---- the group list
  TTyxStringList& L = ListeProfilsUtilisateurs->Liste();
  L.SetBorderStyle(TBorderStyle::bsSingle);
  L.SetDefaultRowHeight(18);
  L.SetFixedCols(0);
  // One fixed row more than the category list, which has a heading but no creation row.
  L.SetFixedRows(2);
  L.SetTyxOptions(
      TTyxOptions{TTyxOption::AvecCreation, TTyxOption::AvecSuppression, TTyxOption::AvecModification});
  // Shared by both columns, as are the two drawing routines below; each works out for itself which
  // column it is drawing.
  const auto Titre = [](TTyxStringList& Liste, int Colonne, int, uint8_t, const QRect& R) {
    TCanevas& C = Liste.Canevas();
    C.Pinceau.Couleur = clBtnFace;
    C.Remplir(R);
    C.Police = PoliceKy{"Arial", 12, true};
    C.Pinceau.Vide = true;
    // The position on screen is turned into the column's own number, so the heading goes with its
    // column and not with its place.
    const int Numero = Liste.ColonneAffichee(Colonne + 1);
    C.TexteDans(R.adjusted(3, 0, 0, 0), TraduireCle(Numero == 1 ? "SupConstNom" : "SupConstType1"),
                Qt::AlignLeft | Qt::AlignVCenter);
  };
  const auto Creation = [](TTyxStringList& Liste, int Colonne, int, uint8_t, const QRect& R) {
    TCanevas& C = Liste.Canevas();
    C.Pinceau.Couleur = clWindow;
    C.Remplir(R);
    // The invitation to create a group stands in the name column; the kind column is merely
    // filled.
    if (Liste.ColonneAffichee(Colonne + 1) != 1) return;
    C.Police = PoliceKy{"Arial", PoliceKy::PixelsDePoints(8), true, clNavy};
    C.Pinceau.Vide = true;
    C.TexteDans(R.adjusted(3, 0, 0, 0), TraduireCle("SupConstNouveau1"), Qt::AlignLeft | Qt::AlignVCenter);
  };
  // Draws the table's current row and does not look for it: the list has to have moved the table
  // there first, through SurAccederAuPremier or SurAvancer.
  const auto Donnees = [](TTyxStringList& Liste, int Colonne, int, uint8_t Etat, const QRect& R) {
    TCanevas& C = Liste.Canevas();
    const bool Selectionnee = (Etat & gdSelected) != 0;
    const bool Admin = TableGroupesUtilisateurs && TableGroupesUtilisateurs->Genre() == GGU_Administration;
    // The selection colour wins over the administration colour, so a selected administration group
    // looks like any other selected row.
    C.Pinceau.Couleur = Selectionnee ? clHighlight : Admin ? CouleurAdministration : clWindow;
    C.Remplir(R);
    C.Police = PoliceKy{"Arial", 12, false, Selectionnee ? clHighlightText : clWindowText};
    C.Pinceau.Vide = true;
    // Without a current record the cell keeps its background and stays without text.
    if (!TableGroupesUtilisateurs || XiNumeroCourant(TableGroupesUtilisateurs) == 0) return;
    const std::string Texte = Liste.ColonneAffichee(Colonne + 1) == 1
                                  ? TableGroupesUtilisateurs->Nom()
                                  : TexteGenre(TableGroupesUtilisateurs->Genre());
    C.TexteDans(R.adjusted(3, 0, 0, 0), Texte, Qt::AlignLeft | Qt::AlignVCenter);
  };
  // The 150 pixels are counted again in LargeurGaucheProfils; change both together or the left
  // panel no longer fits the list.
  ListeProfilsUtilisateurs->AjouterColonne(
      "00", 150, Titre, Creation, Donnees,
      [this](TTyxStringList&, int Colonne, int Ligne, bool& Continuer, TypeToucheDeValidation&) {
        SaisirNom(Colonne, Ligne, Continuer);
      },
      "");
  ListeProfilsUtilisateurs->AjouterColonne(
      "01", LargeurColonneGenre(), Titre, Creation, Donnees,
      [this](TTyxStringList&, int, int Ligne, bool& Continuer, TypeToucheDeValidation&) {
        BasculerGenre(Ligne, Continuer);
      },
      "");
  // The list walks the shared table while it draws. Saving the position before and restoring it
  // after keeps the current row of the other users of the table in place.
  ListeProfilsUtilisateurs->SurSauverPointeurs = [this](TTyxSortedStringList&) {
    ListeProfilsUtilisateursSurSauverPointeurs();
  };
  ListeProfilsUtilisateurs->SurRestaurerPointeurs = [this](TTyxSortedStringList&) {
    ListeProfilsUtilisateursSurRestaurerPointeurs();
  };
  // The first row and the following ones are reached the same way, by absolute rank, so a walk
  // does not depend on where the table stood before.
  ListeProfilsUtilisateurs->SurAccederAuPremier = [this](TTyxSortedStringList&, TypeCellule Cellule) {
    ListeProfilsUtilisateursSurAvancer(Cellule.Ligne);
  };
  ListeProfilsUtilisateurs->SurAvancer = [this](TTyxSortedStringList&, TypeCellule Cellule) {
    ListeProfilsUtilisateursSurAvancer(Cellule.Ligne);
  };
  ListeProfilsUtilisateurs->SurSelection = [this](TTyxSortedStringList&) {
    ListeProfilsUtilisateursSurSelection();
  };
  ListeProfilsUtilisateurs->SurSuppression = [this](TTyxSortedStringList&) {
    ListeProfilsUtilisateursSurSuppression();
  };
  // One answer for both columns, asked for the cell about to be edited.
  ListeProfilsUtilisateurs->SurRequeteModification = [this](TTyxSortedStringList&, TypeCellule Cellule) {
    return ListeProfilsUtilisateursSurRequeteModification(Cellule.Colonne, Cellule.Ligne);
  };
  ListeProfilsUtilisateurs->SurAccederInfoFantome = [this](TTyxSortedStringList&, int, int Ligne,
                                                           std::string& Texte) {
    ListeProfilsUtilisateursSurAccederInfoFantome(Ligne, Texte);
  };
  // A creation makes one group, then the list waits for the controller's order.
  ListeProfilsUtilisateurs->SurTerminerCreation = [](TTyxSortedStringList&) { return false; };

  // ---- the category list
  ListeCategorie->SetBorderStyle(TBorderStyle::bsSingle);
  ListeCategorie->SetDefaultRowHeight(18);
  ListeCategorie->SetFixedCols(0);
  ListeCategorie->SetFixedRows(1);
  ListeCategorie->AjouterColonne(
      "0", LargeurColonneCategorie(),
      [](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
        TCanevas& C = Liste.Canevas();
        C.Pinceau.Couleur = clBtnFace;
        C.Remplir(R);
        C.Police = PoliceKy{"Arial", 12, true};
        C.Pinceau.Vide = true;
        C.TexteDans(R.adjusted(3, 0, 0, 0), TraduireCle("SupConstCategorie"),
                    Qt::AlignLeft | Qt::AlignVCenter);
      },
      nullptr,
      [this](TTyxStringList& Liste, int, int Ligne, uint8_t Etat, const QRect& R) {
        TCanevas& C = Liste.Canevas();
        const bool Selectionnee = (Etat & gdSelected) != 0;
        C.Pinceau.Couleur = Selectionnee ? clHighlight : clWindow;
        C.Remplir(R);
        C.Police = PoliceKy{"Arial", 12, false, Selectionnee ? clHighlightText : clWindowText};
        C.Pinceau.Vide = true;
        // Read at each drawing, so the names follow the kind of the selected group without being
        // stored in the list.
        const auto Categories = CategoriesProfil(GenreSelectionne());
        // Elements count from 1, the table from 0.
        const int Rang = Liste.NumeroElement(Ligne) - 1;
        // If the list still holds seven rows when the group's kind has only five categories, the
        // last two stay blank and nothing is read past the end.
        if (Rang >= 0 && Rang < static_cast<int>(Categories.size()))
          C.TexteDans(R.adjusted(3, 0, 0, 0), TraduireCle(Categories[static_cast<size_t>(Rang)].Cle),
                      Qt::AlignLeft | Qt::AlignVCenter);
      },
      nullptr, "");
  ListeCategorie->SurSelection = [this](TTyxCustomList&) { ListeCategorieSurSelection(); };
}

TFicheProfilsUtilisateurs::~TFicheProfilsUtilisateurs() {
  // FermerProfilsUtilisateurs clears the pointer before the form is really freed, so by then it
  // may be null or belong to another page, which must not be lost.
  if (FicheProfils == this) FicheProfils = nullptr;
}

// Takes the main panel back from the host. With the form as its parent again, the panel is
// destroyed with the form and does not stay behind in the host. A panel already at home is left
// alone.
void TFicheProfilsUtilisateurs::RendrePanneau() {
  if (PanelPrincipal->parentWidget() == this) return;
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

// Each box stacks its pairs in the order of their bytes, under the labels that head them: in the
// diploma box one part each for diplomas, groups and options, students; in the courses box the
// course pairs, then the room pairs under their label; the room box's explanation at its end. Every
// box is as wide as the widest caption or title of them all needs (the page shows one at a time, in
// one place), its labels as high as their lines.
void TFicheProfilsUtilisateurs::DisposerBoites() {
  int LargeurBoite = LargeurBoiteMin;
  for (QGroupBox* G : FBoites)
    LargeurBoite = std::max(LargeurBoite, QFontMetrics(G->font()).horizontalAdvance(G->title()) + MargesTitreBoite);
  for (const TypePaire& P : FPaires) {
    // Measured in the button's own font. Button 1 is enough, as button 2 bears the same caption
    // and gets the same geometry.
    const QFontMetrics Mesures(P.Bouton1->Police().VersQFont());
    // A caption of 230 pixels asks for 230 + 16 + 16 = 262; one of 200 asks for 232, and the box
    // keeps the minimum of 240.
    LargeurBoite = std::max(LargeurBoite, Mesures.horizontalAdvance(VersQString(P.Bouton1->Caption())) +
                                              MargesBouton + 2 * MargeBoite);
  }
  // Every button 1 and every label with a sort key, for all boxes at once. A button's key is ten
  // times its byte, which leaves room for label keys in between.
  std::vector<std::pair<int, QWidget*>> Elements;
  for (const TypePaire& P : FPaires) {
    // In the courses box, bytes up to 4 are the rights over rooms. Adding 1000 sends them behind
    // the label at 999: the courses' own bytes 30 to 32 give 300 to 320, the rooms' 2 to 4 give
    // 1020 to 1040.
    const bool SalleDesCours =
        P.Bouton1->parentWidget() == Boite("GBAutorisationCoursModif") && P.Bascule->Octet <= 4;
    Elements.emplace_back((SalleDesCours ? 1000 : 0) + 10 * P.Bascule->Octet, P.Bouton1);
  }
  Elements.emplace_back(999, LabelGestionSalles);
  // Larger than any button's key, so the explanation closes the room box.
  Elements.emplace_back(9999, LabelSalleModif);
  // In the diploma box 99 comes before byte 10 (100) and bytes 18 to 20 (180 to 200), 205 before
  // bytes 21 to 23 (210 to 230), and 235 before bytes 24 to 26 (240 to 260). A new right in this
  // box needs a byte that falls in the proper part, or a key of its own.
  Elements.emplace_back(99, LabelDiplomes);
  Elements.emplace_back(205, LabelTDEtOptions);
  Elements.emplace_back(235, LabelEtudiants);
  // Equal keys, such as the two pairs of byte 8, belong to different boxes, so their order does
  // not change the layout.
  std::stable_sort(Elements.begin(), Elements.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  for (QGroupBox* G : FBoites) {
    // The first element starts below the box's title.
    int Y = 22;
    for (const auto& [Cle, W] : Elements) {
      // The sorted list covers all boxes; each box picks its own children from it and so keeps
      // their order.
      if (W->parentWidget() != G) continue;
      auto* Libelle = qobject_cast<QLabel*>(W);
      // A label is as high as its wrapped text at the final width, which is why the width is
      // settled before any height. An empty label still takes 18 pixels.
      const int Hauteur =
          Libelle ? std::max(18, Libelle->heightForWidth(LargeurBoite - 2 * MargeBoite)) : HauteurBouton;
      W->setGeometry(MargeBoite, Y, LargeurBoite - 2 * MargeBoite, Hauteur);
      // Buttons follow every 24 pixels: four of them stand at 22, 46, 70 and 94, leave Y at 118
      // and give a box 126 high.
      Y += Hauteur + 3;
    }
    for (const TypePaire& P : FPaires)
      if (P.Bouton1->parentWidget() == G) P.Bouton2->setGeometry(P.Bouton1->geometry());
    // An empty box would leave Y at 22; the minimum makes it 48 high.
    G->resize(LargeurBoite, std::max(Y, 40) + MargeBoite);
  }
}

QGroupBox* TFicheProfilsUtilisateurs::CreerBoite(const char* Nom) {
  auto* G = new QGroupBox(PanelDetailsAutorisations);
  G->setObjectName(Nom);
  // DisposerBoites measures the title with this font, so it has to be set before the layout.
  G->setFont(PoliceKy{"Arial", 12, true}.VersQFont());
  FBoites.push_back(G);
  return G;
}

// Null for an unknown name. The view need not end in a zero, hence the conversion with an explicit
// size.
QGroupBox* TFicheProfilsUtilisateurs::Boite(std::string_view Nom) const {
  for (QGroupBox* G : FBoites)
    if (G->objectName() == QString::fromLatin1(Nom.data(), static_cast<qsizetype>(Nom.size()))) return G;
  return nullptr;
}

// Takes the full object name, that is the pair's name followed by 1 or 2, such as SBCreerProf1;
// the pair's name alone finds nothing and gives null.
TTyxSpeedButton* TFicheProfilsUtilisateurs::Bouton(std::string_view Nom) const {
  const QString N = QString::fromLatin1(Nom.data(), static_cast<qsizetype>(Nom.size()));
  for (const TypePaire& P : FPaires) {
    if (P.Bouton1->objectName() == N) return P.Bouton1;
    if (P.Bouton2->objectName() == N) return P.Bouton2;
  }
  return nullptr;
}

void TFicheProfilsUtilisateurs::FormCreate() {
  TitreListeProfils->DefinirCaption(" " + TraduireCle("SupConstProfils_dutilisation2"));
  LabelCommentaire->setText(VersQString(TraduireCle("EcrProfilsUtilisateursCommentaire2")));
  for (const TypeBoite& B : BoitesProfil) Boite(B.Nom)->setTitle(VersQString(TraduireCle(B.Cle)));
  for (const TypePaire& P : FPaires) {
    // Both buttons get the caption, since either may be the one in view.
    P.Bouton1->DefinirCaption(" " + TraduireCle(P.Bascule->Cle));
    P.Bouton2->DefinirCaption(" " + TraduireCle(P.Bascule->Cle));
  }
  LabelGestionSalles->setText(VersQString(TraduireCle("EcrListeProfilsUtilisateurGestionSallesCours")));
  LabelSalleModif->setText(VersQString(TraduireCle("EcrListeProfilsUtilisateurExplication")));
  LabelDiplomes->setText(VersQString(TraduireCle("SupConstDiplomes2")));
  LabelTDEtOptions->setText(VersQString(TraduireCle("SupConstTDEtOptions")));
  LabelEtudiants->setText(VersQString(TraduireCle("SupConstEtudiants")));
  // Sized again from the captions now that they are known.
  DisposerBoites();
}

// ---------------------------------------------------------------------------- the group list

bool TFicheProfilsUtilisateurs::AllerALaLigne(int Ligne) {
  // Moves the table's current row to the group shown on a line and leaves it there. A caller that
  // must not disturb others saves the position first. False, with no table or no group on that
  // line, means the current row must not be read as that line's group.
  if (!TableGroupesUtilisateurs) return false;
  // The list's element number is the group's rank in index 1, counted from 1; the list is thus in
  // the order of that index.
  const int Rang = ListeProfilsUtilisateurs->Liste().NumeroElement(Ligne);
  return Rang >= 1 && XiPositionner(TableGroupesUtilisateurs, 1, static_cast<uint32_t>(Rang));
}

void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurAvancer(int Ligne) {
  // The position is deliberately left on the row, as the drawing routine reads it next. Saving and
  // restoring are left to the two pointer routines around the walk.
  AllerALaLigne(Ligne);
}

void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurSauverPointeurs() {
  XiEmpiler(TableGroupesUtilisateurs);
}

void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurRestaurerPointeurs() {
  XiDepiler(TableGroupesUtilisateurs);
}

void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurAccederInfoFantome(int Ligne, std::string& Texte) {
  XiEmpiler(TableGroupesUtilisateurs);
  // On a line without a group the text stays as the caller gave it.
  if (AllerALaLigne(Ligne)) Texte = TableGroupesUtilisateurs->Nom();
  XiDepiler(TableGroupesUtilisateurs);
}

// Gives 255 when no group is selected, when there is no table, or when the selected group is gone
// from it; the current row is the same before and after.
uint8_t TFicheProfilsUtilisateurs::GenreSelectionne() {
  if (FGroupeSelectionne == 0 || !TableGroupesUtilisateurs) return 255;
  XiEmpiler(TableGroupesUtilisateurs);
  const uint8_t Genre =
      TrouverGroupeUtilisateurs(FGroupeSelectionne) ? TableGroupesUtilisateurs->Genre() : 255;
  XiDepiler(TableGroupesUtilisateurs);
  return Genre;
}

void TFicheProfilsUtilisateurs::MasquerBoites() {
  for (QGroupBox* G : FBoites) G->hide();
}

void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurSelection() {
  TTyxStringList& L = ListeProfilsUtilisateurs->Liste();
  // Stays 0, meaning no group, unless exactly one element is selected and its row is found.
  int32_t Numero = 0;
  if (L.NombreElements() == 1 && TableGroupesUtilisateurs) {
    XiEmpiler(TableGroupesUtilisateurs);
    // The number is kept and not the rank, because a new name can move the group to another line.
    if (AllerALaLigne(L.LigneElement(L.Element(1)))) Numero = TableGroupesUtilisateurs->Numero();
    XiDepiler(TableGroupesUtilisateurs);
  }
  FGroupeSelectionne = Numero;
  MasquerBoites();
  Rafraichir();
}

// The rank in index 1 serves directly as the list's element number. An unknown number leaves the
// list without selection, and the routine called next reads that back as no group.
void TFicheProfilsUtilisateurs::SelectionnerGroupe(int32_t Numero) {
  TTyxStringList& L = ListeProfilsUtilisateurs->Liste();
  L.ViderElements();
  if (Numero != 0 && TableGroupesUtilisateurs) {
    XiEmpiler(TableGroupesUtilisateurs);
    if (TrouverGroupeUtilisateurs(Numero))
      L.AjouterElement(static_cast<int>(XiPositionDansIndex(TableGroupesUtilisateurs, 1)));
    XiDepiler(TableGroupesUtilisateurs);
  }
  ListeProfilsUtilisateursSurSelection();
  L.viewport()->update();
}

// Looks the category up by its number. One that the group's kind does not have selects nothing,
// and the boxes stay hidden.
void TFicheProfilsUtilisateurs::SelectionnerCategorie(int Categorie) {
  const auto Categories = CategoriesProfil(GenreSelectionne());
  ListeCategorie->ViderElements();
  for (size_t i = 0; i < Categories.size(); ++i)
    if (Categories[i].Categorie == Categorie) ListeCategorie->AjouterElement(static_cast<int>(i) + 1);
  ListeCategorieSurSelection();
  ListeCategorie->viewport()->update();
}

void TFicheProfilsUtilisateurs::ListeCategorieSurSelection() {
  // Hiding them all first leaves at most one box in view; they all lie in the same place.
  MasquerBoites();
  const auto Categories = CategoriesProfil(GenreSelectionne());
  if (FGroupeSelectionne != 0 && ListeCategorie->NombreElements() == 1) {
    const int Rang = ListeCategorie->Element(1) - 1;
    if (Rang >= 0 && Rang < static_cast<int>(Categories.size())) {
      const TypeCategorieProfil& C = Categories[static_cast<size_t>(Rang)];
      if (QGroupBox* G = Boite(C.Boite)) {
        G->show();
        G->raise();
      }
      // Remembered only for a valid choice, so an empty selection, as while the list is being
      // reloaded, does not lose the last category.
      FCategorie = C.Categorie;
    }
  }
  RafraichirBascules();
}

bool TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurRequeteModification(int Colonne, int Ligne) {
  // The rule concerns the whole group, so name and kind are refused or accepted alike.
  static_cast<void>(Colonne);
  if (!TableGroupesUtilisateurs) return false;
  // The position is restored at the single way out below; an early return in between would leave a
  // saved position on the stack.
  XiEmpiler(TableGroupesUtilisateurs);
  bool Accepte = false;
  if (!AllerALaLigne(Ligne)) {
    Accepte = false;
  } else if (EstGroupeAdministration()) {
    // The administration group is refused even to a supervisor, since this test comes first.
    InformerUtilisateur(TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeAministrateur"));
  } else if (!AdministrantEstSuperviseur && !GroupeUtilisateursNonAffecte()) {
    // A group already assigned can be edited only by a supervisor; the others are told why nothing
    // happens.
    InformerUtilisateur(TraduireCle("ListeProfilsUtilisateursImpossibleModifierGroupeUtilise"));
  } else {
    Accepte = true;
  }
  XiDepiler(TableGroupesUtilisateurs);
  return Accepte;
}

void TFicheProfilsUtilisateurs::ListeProfilsUtilisateursSurSuppression() {
  TTyxStringList& L = ListeProfilsUtilisateurs->Liste();
  // AllerALaLigne also answers for a missing table, so the table can be read after this line.
  if (L.NombreElements() < 1 || !AllerALaLigne(L.LigneElement(L.Element(1)))) return;
  // Number and name are copied now, because the current row may be another one once the
  // confirmation box has closed.
  const int32_t Numero = TableGroupesUtilisateurs->Numero();
  const std::string Nom = TableGroupesUtilisateurs->Nom();
  const std::string Texte =
      GroupeUtilisateursNonAffecte()
          ? TraduireCle("ListeProfilsUtilisateursConfirmerSuppression") + " '" + Nom + "'?"
          : TraduireCle("ListeProfilsUtilisateursConfirmerSuppression2") + " '" + Nom + "'.\n" +
                TraduireCle("ListeProfilsUtilisateursConfirmerSuppression3");
  // The box pumps the loop: the row is found again after it.
  if (!ConfirmerUtilisateur(Texte) || !TrouverGroupeUtilisateurs(Numero)) return;
  // Acts on the current row, which the test just above has put back on the confirmed group.
  if (!SupprimerGroupeUtilisateursDistant()) {
    EchecEnvoi();
    return;
  }
  L.ViderElements();
  // Forgotten at once, so the right side is emptied without waiting for the row to leave the
  // table.
  FGroupeSelectionne = 0;
  Rafraichir();
}

void TFicheProfilsUtilisateurs::SaisirNom(int Colonne, int Ligne, bool& Continuer) {
  // Set before anything else, so every way out, even a success, leaves it false.
  Continuer = false;
  if (!TableGroupesUtilisateurs) return;
  TTyxStringList& L = ListeProfilsUtilisateurs->Liste();
  const bool Creation = Ligne == L.LigneCreation();
  // In a creation it stays 0, so any existing group of that name counts as another one.
  int32_t Numero = 0;
  std::string Texte;
  if (!Creation) {
    if (!AllerALaLigne(Ligne)) return;
    Numero = TableGroupesUtilisateurs->Numero();
    Texte = TableGroupesUtilisateurs->Nom();
  }
  // Required by the cell editor; which key ended the entry is not looked at.
  TypeToucheDeValidation Touche = TypeToucheDeValidation::tvRetour;
  if (!SaisirDansCellule(L, TypeDonneeSaisie::tdsTexte, Colonne, Ligne, LongueurNomGroupe, 0, true, {},
                         Touche, Texte))
    return;
  // The table's unique key decides what "the same name" is.
  XiEmpiler(TableGroupesUtilisateurs);
  // The group's own number is excluded: confirming group 5 under its present name is accepted,
  // while taking the name of group 7 is refused.
  const bool Existe = TrouverGroupeUtilisateursParNom(Texte) && TableGroupesUtilisateurs->Numero() != Numero;
  XiDepiler(TableGroupesUtilisateurs);
  if (Existe) {
    InformerUtilisateur(TraduireCle("EcrAdminGroupeDejaExistant"));
    Rafraichir();
    return;
  }
  bool Envoye;
  if (Creation) {
    // A blank record has to be prepared before the creation is sent.
    InitialiserGroupeUtilisateurs();
    Envoye = CreerGroupeUtilisateursDistant(Texte);
  } else {
    // Found again by its number, as the current row may have moved while the name was being typed.
    // A group deleted meanwhile ends the entry without a message.
    if (!TrouverGroupeUtilisateurs(Numero)) return;
    // The new name goes into a copy, so the table's row does not show it if the send fails.
    TypeGroupeUtilisateurs Copie = *TableGroupesUtilisateurs;
    Copie.SetNom(Texte);
    Envoye = EnregistrerGroupeUtilisateursDistant(Copie);
  }
  if (!Envoye) {
    EchecEnvoi();
    return;
  }
  Rafraichir();
}

void TFicheProfilsUtilisateurs::BasculerGenre(int Ligne, bool& Continuer) {
  Continuer = false;
  TTyxStringList& L = ListeProfilsUtilisateurs->Liste();
  // The creation line, a line without a group and the administration group are ignored without a
  // message.
  if (Ligne == L.LigneCreation() || !AllerALaLigne(Ligne) || EstGroupeAdministration()) return;
  const int32_t Numero = TableGroupesUtilisateurs->Numero();
  if (!ConfirmerUtilisateur(TraduireCle("EcrListeProfilsUtilisateursConfirmerModification"))) return;
  // Same precaution as for a deletion: the confirmation may have let the row move or disappear.
  if (!TrouverGroupeUtilisateurs(Numero)) return;
  TypeGroupeUtilisateurs Copie = *TableGroupesUtilisateurs;
  // The two kinds are swapped; any other value would be left as it is.
  if (Copie.Genre() == GGU_Modification)
    Copie.SetGenre(GGU_Consultation);
  else if (Copie.Genre() == GGU_Consultation)
    Copie.SetGenre(GGU_Modification);
  if (!EnregistrerGroupeUtilisateursDistant(Copie)) {
    EchecEnvoi();
    return;
  }
  // The first category of its new kind, shown once the controller's order has changed the row.
  FCategorie = CategoriesProfil(Copie.Genre())[0].Categorie;
  ListeCategorie->ViderElements();
  ListeCategorie->AjouterElement(1);
  Rafraichir();
}

void TFicheProfilsUtilisateurs::EchecEnvoi() {
  // The redraw after the message also puts back a button the user has just pressed, since its
  // state is read from the table again.
  InformerUtilisateur(TraduireCle("NetUserEnvoiControleurImpossible"));
  Rafraichir();
}

// ---------------------------------------------------------------------------- refresh

void TFicheProfilsUtilisateurs::Rafraichir() {
  TTyxStringList& L = ListeProfilsUtilisateurs->Liste();
  // Without a table the list is loaded with no rows.
  const int Nombre = TableGroupesUtilisateurs ? XiNombreEnregistrements(TableGroupesUtilisateurs) : 0;
  // The selection follows the group, whose rank may have changed with its name.
  L.ViderElements();
  std::string Nom;
  // Kind and name are read while the table is on the group, for use after the position has been
  // restored.
  uint8_t Genre = 255;
  if (FGroupeSelectionne != 0 && TableGroupesUtilisateurs) {
    XiEmpiler(TableGroupesUtilisateurs);
    if (TrouverGroupeUtilisateurs(FGroupeSelectionne)) {
      L.AjouterElement(static_cast<int>(XiPositionDansIndex(TableGroupesUtilisateurs, 1)));
      Nom = TableGroupesUtilisateurs->Nom();
      Genre = TableGroupesUtilisateurs->Genre();
    } else {
      // The group no longer exists, deleted from elsewhere for example; the page falls back to no
      // selection.
      FGroupeSelectionne = 0;
    }
    XiDepiler(TableGroupesUtilisateurs);
  }
  ListeProfilsUtilisateurs->ChargerLignes(Nombre, 0, 0);
  L.viewport()->update();
  const bool Selection = FGroupeSelectionne != 0;
  // Categories, boxes and explanation go together: without a group there is nothing they could
  // describe.
  PanelDetailsAutorisations->setVisible(Selection);
  LabelCommentaire2->setVisible(Selection);
  if (Selection)
    PanelTitreAutorisations->DefinirCaption(" " + TraduireCle("EcrProfilsUtilisateursAutorisationsDuProfil") +
                                            " \"" + Nom + "\" - " + TraduireCle("SupConstType1") + " " +
                                            TexteGenre(Genre));
  else
    PanelTitreAutorisations->DefinirCaption(" " + TraduireCle("EcrProfilsUtilisateursAutorisationsProfil"));
  // The title above has been set in both cases; the rest needs a group.
  if (!Selection) return;
  const char* Cles[2];
  if (Genre == GGU_Administration) {
    Cles[0] = "ListeProfilsUtilisateursCommentaireAdmin";
    Cles[1] = "ListeProfilsUtilisateursCommentaireAdmin2";
  } else if (Genre == GGU_Modification) {
    Cles[0] = "ListeProfilsUtilisateursCommentaireModif1";
    Cles[1] = "ListeProfilsUtilisateursCommentaireModif2";
  } else {
    Cles[0] = "ListeProfilsUtilisateursCommentaireConsult1";
    Cles[1] = "ListeProfilsUtilisateursCommentaireConsult2";
  }
  LabelCommentaire2->setText(VersQString(TraduireCle(Cles[0]) + " " + TraduireCle(Cles[1])));
  // Seven rows or five, according to the kind.
  ListeCategorie->ChargerLignes(static_cast<int>(CategoriesProfil(Genre).size()), 0, 0);
  ListeCategorie->show();
  // The remembered category, among those the group's kind shows (the box of another kind would
  // show pairs of rights the group cannot hold).
  int Categorie = FCategorie;
  // Coming from category 6 or 0, a consultation group shows category 1; category 3 exists for both
  // kinds and is kept. The corrected value is then remembered in FCategorie by the selection
  // below.
  if (GenreModification(Genre)) {
    if (Categorie < 0 || Categorie > 6) Categorie = 0;
  } else if (Categorie < 1 || Categorie > 5) {
    Categorie = 1;
  }
  // Also shows the box and ends in RafraichirBascules, so the buttons need no call of their own
  // here.
  SelectionnerCategorie(Categorie);
}

void TFicheProfilsUtilisateurs::RafraichirBascules() {
  // Starting from no rights and no permission, a missing group leaves every button released and
  // disabled.
  FDroits = TypeDroitsProfil{};
  FModifiable = false;
  if (FGroupeSelectionne != 0 && TableGroupesUtilisateurs) {
    XiEmpiler(TableGroupesUtilisateurs);
    if (TrouverGroupeUtilisateurs(FGroupeSelectionne)) {
      FDroits = DroitsDuGroupeCourant();
      // The administration group is fixed for everyone. Another group can be changed by a
      // supervisor, or by anyone here while it is not assigned.
      FModifiable =
          !EstGroupeAdministration() && (AdministrantEstSuperviseur || GroupeUtilisateursNonAffecte());
    }
    XiDepiler(TableGroupesUtilisateurs);
  }
  for (const TypePaire& P : FPaires) {
    const uint8_t Octet = P.Bascule->Octet;
    bool Modifiable = FModifiable;
    // The same dependence as in DroitsApresBascule: byte 6 cannot be changed without 5, nor 33 and
    // 34 without 0. A rule added in one place is needed in the other.
    if (Octet == 6) Modifiable = Modifiable && FDroits.Octets[5] != 0;
    if (Octet == 33 || Octet == 34) Modifiable = Modifiable && FDroits.Octets[0] != 0;
    const bool Present = FDroits.Octets[Octet] != 0;
    P.Bouton1->setEnabled(Modifiable);
    // A right that is held but locked shows button 1 released with the pressed, disabled button 2
    // over it. A right that can be changed shows button 1 alone, and one neither held nor
    // changeable shows button 1 released and disabled.
    P.Bouton1->SetDown(Present && Modifiable);
    P.Bouton2->setEnabled(Modifiable);
    P.Bouton2->setVisible(Present && !Modifiable);
    // A button in a hidden box does not count as visible and is not raised; it lies above button 1
    // anyway, having been made after it.
    if (P.Bouton2->isVisible()) P.Bouton2->raise();
  }
}

void TFicheProfilsUtilisateurs::BasculeClick(TTyxSpeedButton& Emetteur, uint8_t Octet) {
  if (!Emetteur.isEnabled() || FGroupeSelectionne == 0 || !TableGroupesUtilisateurs) return;
  // The save below works on the current row, so the selected group has to be made current first.
  if (!TrouverGroupeUtilisateurs(FGroupeSelectionne) || EstGroupeAdministration()) return;
  // The new rights start from FDroits, as last read by RafraichirBascules, and the button's new
  // state gives the value of the byte.
  if (!EnregistrerDroitsGroupeCourant(DroitsApresBascule(FDroits, Octet, Emetteur.Down()))) {
    EchecEnvoi();
    return;
  }
  // Read again for all pairs, because one click can lock dependent rights and the same byte may
  // have a second button in another box.
  RafraichirBascules();
}

void TFicheProfilsUtilisateurs::PanelPrincipalPostResize() {
  PanelGauche->setFixedWidth(LargeurGaucheProfils());
}

void TFicheProfilsUtilisateurs::PanelAutorisationsPostResize() {
  PanelDetailsAutorisationsPostResize();
}

void TFicheProfilsUtilisateurs::PanelDetailsAutorisationsPostResize() {
  // In Qt, right() is the last pixel inside: a list 200 wide at 0 gives 199, and the boxes stand
  // at 207.
  const int X = ListeCategorie->geometry().right() + 8;
  for (QGroupBox* G : FBoites) G->move(X, 0);
}

// ---------------------------------------------------------------------------- routines

void OuvrirProfilsUtilisateurs(TTyxCustomPanel& Hote) {
  // A page already open stays in its present host, even if another one is given.
  if (FicheProfils) return;
  // A page closed earlier may still be waiting in the queue; it is freed before the new one is
  // made.
  LibererFichesDifferees();
  FicheProfils = TFiche::Creer<TFicheProfilsUtilisateurs>();
  Hote.Disposition().Ajouter(FicheProfils->PanelPrincipal, TypeAlignement::alClient);
  FicheProfils->PanelPrincipal->show();
  // Places the boxes beside the list now, without counting on a resize to do it.
  FicheProfils->PanelDetailsAutorisationsPostResize();
  FicheProfils->Rafraichir();
}

void FermerProfilsUtilisateurs() {
  if (!FicheProfils) return;
  // Has to come before the release is queued, or the panel would still belong to the host when the
  // form goes.
  FicheProfils->RendrePanneau();
  // The queue holds the form itself: the page counts as closed at once.
  DifferLiberationFiche(FicheProfils);
  FicheProfils = nullptr;
}

// Can be called at any time after the groups have changed; with no page open it does nothing.
void RafraichirProfilsUtilisateurs() {
  if (FicheProfils) FicheProfils->Rafraichir();
}

// Null while the page is closed, including when a closed form still waits for its release.
TFicheProfilsUtilisateurs* FicheProfilsUtilisateurs() {
  return FicheProfils;
}

/*
 * Fills two lists from the users base and turns selection, deletion and mouse gestures on them
 * into requests to the controller. A selection on the left sets ProfilSelectionne, and Rafraichir
 * then rebuilds FProfils and FLignes and reloads both lists by row count. When a cell is drawn,
 * the walk handler first places the base's table on the row's record and the column's drawing
 * function reads that current record. List elements count from 1 and the row tables from 0, hence
 * the steps of one between them. Code that looks something up outside the drawing saves the
 * table's position first.
 */
#include "fenetres/ListesAffectationUtilisateurs.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <memory>

#include "fenetres/EcranSelec.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "ui/Alignement.h"
#include "ui/Canevas.h"
#include "ui/ListeNommee.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace {

// Set by OuvrirListesAffectation and cleared at the start of FermerListesAffectation, so that a
// comparison with it tells whether a form is still the open one.
TFicheListesAffectationUtilisateurs* GFiche = nullptr;

// Pixels. The left width is an upper bound, which PanelPrincipalPostResize reduces when the page
// is narrow.
constexpr int LargeurGauche = 270;
constexpr int HauteurTitre = 22;
constexpr int HauteurCommentaire = 36;

// Loaded at the first call and kept in a static, so the reference returned stays valid from one
// drawing to the next.
const QImage& ImageGroupe() {
  static const std::unique_ptr<TBitmap> Image = ChargerImageRessource<TBitmap>("IMAGERESSOURCE");
  return Image->Image;
}

// The text keeps 3 pixels free on the left and 2 on the right: a cell from x = 50 to 199 gives it
// 53 to 197. The empty brush leaves the cell's background as it is, and bold is put back to false
// because the list's canvas serves the following cells too.
void TexteCellule(TTyxStringList& Liste, const QRect& R, const std::string& Texte, bool Gras = false) {
  TCanevas& C = Liste.Canevas();
  C.Pinceau.Vide = true;
  C.Police.Gras = Gras;
  C.TexteDans(R.adjusted(3, 0, -2, 0), Texte, Qt::AlignLeft | Qt::AlignVCenter);
  C.Police.Gras = false;
}

TTyxPanel* Panneau(QWidget* Parent, TypeBiseau Biseau = TypeBiseau::bvNone) {
  auto* P = new TTyxPanel(Parent);
  P->DefinirBevelOuter(Biseau);
  return P;
}

}  // namespace

// Builds the widget tree alone; alignment, captions and handlers come in FormCreate. Each widget
// gets its parent here, which decides what is freed with what: everything hangs under
// PanelPrincipal, itself a child of the form.
TFicheListesAffectationUtilisateurs::TFicheListesAffectationUtilisateurs() {
  PanelPrincipal = Panneau(this);
  PanelGauche = Panneau(PanelPrincipal);
  TitreListeProfils = Panneau(PanelGauche, TypeBiseau::bvRaised);
  ListeProfilsServeur = new TTyxSortedStringList(PanelGauche);
  PanelDroit = Panneau(PanelPrincipal);
  PanelTitreUtilisateurs = Panneau(PanelDroit, TypeBiseau::bvRaised);
  PanelAffectation = Panneau(PanelDroit);
  ListeProfilsUtilEtUtil = new TTyxSortedStringList(PanelAffectation);
  LabelCommentaire = new QLabel(PanelAffectation);
}

// The two lists share one scheme: columns with a drawing function, then the walk, selection and
// position handlers. The lambdas capture this, so they rely on the lists not outliving the form;
// FermerListesAffectation takes the lent panel back for that reason as well.
void TFicheListesAffectationUtilisateurs::FormCreate() {
  PanelPrincipal->Disposition().Ajouter(PanelGauche, TypeAlignement::alLeft);
  PanelPrincipal->Disposition().Ajouter(PanelDroit, TypeAlignement::alClient);
  PanelGauche->resize(LargeurGauche, PanelGauche->height());
  PanelGauche->Disposition().Ajouter(TitreListeProfils, TypeAlignement::alTop);
  PanelGauche->Disposition().Ajouter(ListeProfilsServeur, TypeAlignement::alClient);
  TitreListeProfils->resize(TitreListeProfils->width(), HauteurTitre);
  PanelDroit->Disposition().Ajouter(PanelTitreUtilisateurs, TypeAlignement::alTop);
  PanelDroit->Disposition().Ajouter(PanelAffectation, TypeAlignement::alClient);
  PanelTitreUtilisateurs->resize(PanelTitreUtilisateurs->width(), HauteurTitre);
  PanelTitreUtilisateurs->DefinirCaption(" " + TraduireCle("ListesAffectationUtilisateursAffectationUtilisateursDansLesProfils"));
  PanelTitreUtilisateurs->DefinirAlignment(TypeAlignementTexte::taLeftJustify);
  TitreListeProfils->DefinirAlignment(TypeAlignementTexte::taLeftJustify);
  LabelCommentaire->setText(VersQString(TraduireCle("ListesAffectationUtilisateursCommentaire")));
  LabelCommentaire->setWordWrap(true);
  PanelPrincipal->OnPostResize = [this](TTyxCustomPanel&) { PanelPrincipalPostResize(); };
  PanelAffectation->OnPostResize = [this](TTyxCustomPanel&) { PanelAffectationPostResize(); };

  // The caption is captured by value, since the function returned runs at each drawing, long after
  // FormCreate has ended.
  const auto Titre = [](const std::string& Texte) {
    return [Texte](TTyxStringList& L, int, int, uint8_t, const QRect& R) { TexteCellule(L, R, Texte, true); };
  };
  // The profiles: one column, the name, of the profile the walk stands on.
  TTyxSortedStringList& P = *ListeProfilsServeur;
  // The drawing function receives no profile: it reads the name at the table's current record,
  // which SurAvancer must have set for that row beforehand.
  P.AjouterColonne("00", 250, Titre(TraduireCle("ListesAffectationUtilisateursSupConstNom")), nullptr,
                   [](TTyxStringList& L, int, int, uint8_t, const QRect& R) {
                     if (TableProfilsServeurs) TexteCellule(L, R, TableProfilsServeurs->Nom());
                   },
                   nullptr, "");
  P.Liste().SetFixedCols(0);
  P.Liste().SetTyxOptions(TTyxOptions{});
  // Both walk events take the same handler, because it finds the record from the cell's row and
  // not from the record before it; the rows may therefore be drawn in any order.
  P.SurAvancer = [this](TTyxSortedStringList&, TypeCellule C) { ListeProfilsServeurSurAvancer(C); };
  P.SurAccederAuPremier = [this](TTyxSortedStringList&, TypeCellule C) { ListeProfilsServeurSurAvancer(C); };
  P.SurSelection = [this](TTyxSortedStringList&) { ListeProfilsServeurSurSelection(); };
  P.SurSauverPointeurs = [this](TTyxSortedStringList&) { ListeProfilsServeurSurSauverPointeurs(); };
  P.SurRestaurerPointeurs = [this](TTyxSortedStringList&) { ListeProfilsServeurSurRestaurerPointeurs(); };

  // The groups and their users: a group row across the row, bold, with its picture.
  TTyxSortedStringList& U = *ListeProfilsUtilEtUtil;
  // One function serves both columns, and Code says which field a user row shows. A row number
  // without an entry in FLignes, or a table that is not there, leaves the cell undrawn.
  const auto Donnees = [this](bool Code) {
    return [this, Code](TTyxStringList& L, int Colonne, int Ligne, uint8_t, const QRect& R) {
      const TypeLigneAffectation* Rangee = LigneAffectation(L.NumeroElement(Ligne) - 1);
      if (!Rangee || !TableGroupesUtilisateurs || !TableUtilisateurs) return;
      if (Rangee->EstGroupe()) {
        // Drawn from the row's start in every cell, so that it reads across the columns.
        int Gauche = R.left();
        // With columns of 50 and 150 pixels starting at x = 0, the second cell begins at 50, yet
        // Gauche goes back to 0, so the picture and the name fall at the same place in both
        // passes.
        if (Colonne != L.FixedCols()) Gauche = L.RectangleCellules(L.FixedCols(), Ligne, L.FixedCols(), Ligne).left();
        const QImage& I = ImageGroupe();
        // Centred on the row's height: a picture 16 pixels high in a row of 20 starts 2 pixels
        // below its top.
        L.Canevas().Dessiner(Gauche + 2, R.top() + (R.height() - I.height()) / 2, I);
        TexteCellule(L, QRect(Gauche + I.width() + 4, R.top(), R.right() - Gauche, R.height()),
                     TableGroupesUtilisateurs->Nom(), true);
      } else {
        // The leading spaces indent the users under their group's name.
        TexteCellule(L, R, "     " + (Code ? TableUtilisateurs->Code.Texte() : TableUtilisateurs->Nom.Texte()));
      }
    };
  };
  U.AjouterColonne("00", 50, Titre(TraduireCle("ListesAffectationUtilisateursSupConstCode")), nullptr, Donnees(true),
                   nullptr, "");
  U.AjouterColonne("01", 150, Titre(TraduireCle("ListesAffectationUtilisateursSupConstNom")), nullptr, Donnees(false),
                   nullptr, "");
  U.Liste().SetFixedCols(0);
  // No line between the two columns: a group row reads across them.
  U.Liste().SetOptions(U.Liste().Options() - TListOptions{TListOption::goVertLine});
  U.Liste().SetTyxOptions(TTyxOptions{TTyxOption::AvecSuppression});
  U.SurAvancer = [this](TTyxSortedStringList&, TypeCellule C) { ListeProfilsUtilEtUtilSurAvancer(C); };
  U.SurAccederAuPremier = [this](TTyxSortedStringList&, TypeCellule C) { ListeProfilsUtilEtUtilSurAvancer(C); };
  U.SurSelection = [this](TTyxSortedStringList&) { ListeProfilsUtilEtUtilSurSelection(); };
  // Refuses the deletion of group rows, which stand for no assignment. The deletion handler tests
  // it again, as it works from the selection and not from this cell.
  U.SurRequeteSuppression = [this](TTyxSortedStringList& L, TypeCellule C) {
    const TypeLigneAffectation* Rangee = LigneAffectation(L.Liste().NumeroElement(C.Ligne) - 1);
    return Rangee && !Rangee->EstGroupe();
  };
  U.SurSuppression = [this](TTyxSortedStringList&) { ListeProfilsUtilEtUtilSurSuppression(); };
  // Here the grid row becomes an index in FLignes before the call, whereas the walk handler
  // receives the cell and converts it itself.
  U.SurAccederInfoFantome = [this](TTyxSortedStringList& L, int, int Ligne, std::string& Texte) {
    ListeProfilsUtilEtUtilSurAccederInfoFantome(L.Liste().NumeroElement(Ligne) - 1, Texte);
  };
  U.SurSauverPointeurs = [this](TTyxSortedStringList&) { ListeProfilsUtilEtUtilSurSauverPointeurs(); };
  U.SurRestaurerPointeurs = [this](TTyxSortedStringList&) { ListeProfilsUtilEtUtilSurRestaurerPointeurs(); };
  // In a Qt scroll area the mouse events go to the viewport, so the filter sits there and not on
  // the list.
  U.Liste().viewport()->installEventFilter(this);
}

// ---------------------------------------------------------------------------- layout

void TFicheListesAffectationUtilisateurs::PanelPrincipalPostResize() {
  // The left side takes at most half the page: 200 pixels of a page of 400, but 270 of a page of
  // 800.
  PanelGauche->resize(std::min(LargeurGauche, PanelPrincipal->width() / 2), PanelGauche->height());
}

// The comment keeps its fixed height at the bottom and the list takes the rest: of 300 pixels, 264
// go to the list and the label starts at y = 264. The bounds at 0 prevent negative sizes when the
// panel is lower than the comment.
void TFicheListesAffectationUtilisateurs::PanelAffectationPostResize() {
  const int L = PanelAffectation->width(), H = PanelAffectation->height();
  ListeProfilsUtilEtUtil->setGeometry(0, 0, L, std::max(0, H - HauteurCommentaire));
  LabelCommentaire->setGeometry(4, std::max(0, H - HauteurCommentaire), std::max(0, L - 8), HauteurCommentaire);
}

// ---------------------------------------------------------------------------- rows

void TFicheListesAffectationUtilisateurs::ConstruireProfils() {
  // Emptied before the tests, so that a missing table or an unknown current user gives an empty
  // list and not the previous one.
  FProfils.clear();
  if (!TableProfilsServeurs || !TableUtilisateurs) return;
  TPositionTable Profils(TableProfilsServeurs), Utilisateurs(TableUtilisateurs);
  // Places the users table on the administering user before the profiles are walked; the saved
  // positions bring both tables back on every way out.
  if (!TrouverUtilisateurParCode(CodeUtilisateurCourant.Texte())) return;
  const int32_t Nombre = XiNombreEnregistrements(TableProfilsServeurs);
  for (int32_t P = 1; P <= Nombre; ++P) {
    if (!XiPositionner(TableProfilsServeurs, 1, static_cast<uint32_t>(P))) break;
    const int32_t Numero = TableProfilsServeurs->Numero();
    // The position kept is the one in the whole table, so it can have gaps: when the second of
    // three profiles is left out, the rows hold positions 1 and 3.
    if (EstUtilisateurAdministration(Numero)) FProfils.push_back({Numero, P});
  }
}

// Group rows go in first, from the groups table itself, so a group without users is shown too.
// User rows are then added in the order of the assignments, and the sort puts them under their
// group.
void TFicheListesAffectationUtilisateurs::ConstruireAffectations() {
  FLignes.clear();
  if (ProfilSelectionne == 0 || !TableGroupesUtilisateurs || !TableUtilisateurs || !TableAffectationsUtilisateurs)
    return;
  TPositionTable Groupes(TableGroupesUtilisateurs), Utilisateurs(TableUtilisateurs),
      Affectations(TableAffectationsUtilisateurs);
  const int32_t NombreGroupes = XiNombreEnregistrements(TableGroupesUtilisateurs);
  for (int32_t P = 1; P <= NombreGroupes; ++P) {
    if (!XiPositionner(TableGroupesUtilisateurs, 1, static_cast<uint32_t>(P))) break;
    FLignes.push_back({TableGroupesUtilisateurs->Numero(), P, 1});
  }
  const int32_t Profil = ProfilSelectionne;
  // Each path returns false, for a row skipped as for a row added, so the result says nothing
  // about whether the assignment was kept.
  ParcourirAffectations([&] {
    if (TableAffectationsUtilisateurs->Profil() != Profil) return false;
    const int32_t Utilisateur = TableAffectationsUtilisateurs->Utilisateur();
    // The search must come first, because the two tests after it take no argument and look at the
    // user just found. The supervisor and the guest get no row, even when they have an assignment.
    if (!TrouverUtilisateur(Utilisateur) || EstSuperviseur() || EstInvite()) return false;
    if (!TrouverGroupeUtilisateurs(TableAffectationsUtilisateurs->Groupe())) return false;
    const auto PositionGroupe = static_cast<int32_t>(XiPositionDansIndex(TableGroupesUtilisateurs, 1));
    const auto PositionUtilisateur = static_cast<int32_t>(XiPositionDansIndex(TableUtilisateurs, 2));
    // Adding 10 keeps user rows clear of the value 1 that marks a group. For the group at position
    // 2 with users at code positions 1 and 4, the keys are (2, 1), (2, 11) and (2, 14), which
    // sorts the group first.
    FLignes.push_back({Utilisateur, PositionGroupe, PositionUtilisateur + 10});
    return false;
  });
  std::sort(FLignes.begin(), FLignes.end(), [](const TypeLigneAffectation& A, const TypeLigneAffectation& B) {
    return A.PositionGroupe != B.PositionGroupe ? A.PositionGroupe < B.PositionGroupe : A.Tri < B.Tri;
  });
}

// Gives null outside the table, which covers the -1 obtained from an element number of 0. The
// pointer looks into FLignes and is dead after the next rebuild, so copy what you need before
// calling Rafraichir.
const TFicheListesAffectationUtilisateurs::TypeLigneAffectation* TFicheListesAffectationUtilisateurs::LigneAffectation(
    int Ligne) const {
  if (Ligne < 0 || Ligne >= static_cast<int>(FLignes.size())) return nullptr;
  return &FLignes[static_cast<size_t>(Ligne)];
}

void TFicheListesAffectationUtilisateurs::Rafraichir() {
  ConstruireProfils();
  // The selected profile stays selected while it is in the list.
  std::vector<uint32_t> Selection;
  // The selection is found again by profile number, because a profile added or removed shifts the
  // element numbers.
  for (size_t I = 0; I < FProfils.size(); ++I)
    if (FProfils[I].Numero == ProfilSelectionne) Selection.push_back(static_cast<uint32_t>(I + 1));
  // A profile that has left the list is no longer selected; this has to precede
  // ConstruireAffectations, which gives no rows for 0.
  if (Selection.empty()) ProfilSelectionne = 0;
  ListeProfilsServeur->ViderElements();
  for (uint32_t N : Selection) ListeProfilsServeur->AjouterElement(static_cast<int>(N));
  ListeProfilsServeur->ChargerLignes(static_cast<int>(FProfils.size()), 2, 0);
  ConstruireAffectations();
  // The right list loses its selection at each refresh, so the chosen group goes with it;
  // otherwise a click could add users to a group no longer highlighted.
  GroupeChoisi = 0;
  ListeProfilsUtilEtUtil->ViderElements();
  ListeProfilsUtilEtUtil->ChargerLignes(static_cast<int>(FLignes.size()), 0, 0);
  std::string Titre = " " + TraduireCle("ListesAffectationUtilisateursSelectionnerConfiguration");
  if (ProfilSelectionne != 0) {
    TPositionTable Profils(TableProfilsServeurs);
    if (TrouverProfilServeurParNumero(ProfilSelectionne))
      Titre = " " + TraduireCle("ListesAffectationUtilisateursConfiguration") + " " + TableProfilsServeurs->Nom();
  }
  TitreListeProfils->DefinirCaption(Titre);
  ListeProfilsServeur->Invalidate();
  ListeProfilsUtilEtUtil->Invalidate();
}

// Goes through the list's selection instead of setting ProfilSelectionne, so that the selection
// handler does the refresh; the result checks that it did. That handler rebuilds FProfils, which
// is why the loop returns at once and does not read the table again.
bool TFicheListesAffectationUtilisateurs::SelectionnerProfil(int32_t NumeroProfil) {
  for (size_t I = 0; I < FProfils.size(); ++I) {
    if (FProfils[I].Numero != NumeroProfil) continue;
    TTyxStringList& L = ListeProfilsServeur->Liste();
    L.SelectionnerLigne({0, L.LigneElement(static_cast<int>(I + 1))});
    return ProfilSelectionne == NumeroProfil;
  }
  return false;
}

// ---------------------------------------------------------------------------- events

void TFicheListesAffectationUtilisateurs::ListeProfilsServeurSurAvancer(TypeCellule Cellule) {
  // A row without a profile, such as the title row, leaves the table where it is.
  const int N = ListeProfilsServeur->Liste().NumeroElement(Cellule.Ligne);
  if (N >= 1 && N <= static_cast<int>(FProfils.size()))
    TrouverProfilServeurParNumero(FProfils[static_cast<size_t>(N - 1)].Numero);
}

void TFicheListesAffectationUtilisateurs::ListeProfilsServeurSurSelection() {
  int32_t Profil = 0;
  // No selected row, or several, counts as no profile and empties the right list.
  if (ListeProfilsServeur->NombreElements() == 1) {
    const int N = ListeProfilsServeur->Element(1);
    if (N >= 1 && N <= static_cast<int>(FProfils.size())) Profil = FProfils[static_cast<size_t>(N - 1)].Numero;
  }
  // Stops here when the selection names the profile already shown, which avoids a useless rebuild.
  if (Profil == ProfilSelectionne) return;
  ProfilSelectionne = Profil;
  // The old rows belong to the previous profile; they are dropped before Rafraichir reloads the
  // left list, so that nothing can draw or use them meanwhile.
  FLignes.clear();
  Rafraichir();
}

// Saving and restoring work as a stack and must stay paired; the walk between them is free to move
// the table.
void TFicheListesAffectationUtilisateurs::ListeProfilsServeurSurSauverPointeurs() { XiEmpiler(TableProfilsServeurs); }
void TFicheListesAffectationUtilisateurs::ListeProfilsServeurSurRestaurerPointeurs() {
  XiDepiler(TableProfilsServeurs);
}

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurAvancer(TypeCellule Cellule) {
  const TypeLigneAffectation* Rangee = LigneAffectation(ListeProfilsUtilEtUtil->Liste().NumeroElement(Cellule.Ligne) - 1);
  if (!Rangee) return;
  // By number, not by the position kept: a row deleted since the last refresh draws empty rather
  // than as its neighbour.
  if (Rangee->EstGroupe())
    TrouverGroupeUtilisateurs(Rangee->Numero);
  else
    TrouverUtilisateur(Rangee->Numero);
}

// A group counts as chosen when it is the one selected row. A user row or a multiple selection
// gives 0, and the mouse release then opens no chooser.
void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurSelection() {
  GroupeChoisi = 0;
  if (ListeProfilsUtilEtUtil->NombreElements() != 1) return;
  const TypeLigneAffectation* Rangee = LigneAffectation(ListeProfilsUtilEtUtil->Element(1) - 1);
  if (Rangee && Rangee->EstGroupe()) GroupeChoisi = Rangee->Numero;
}

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurSuppression() {
  if (ListeProfilsUtilEtUtil->NombreElements() != 1) return;
  const TypeLigneAffectation* Rangee = LigneAffectation(ListeProfilsUtilEtUtil->Element(1) - 1);
  if (!Rangee || Rangee->EstGroupe()) return;
  // Starts true: an assignment that is already gone is no failure, and the refresh simply removes
  // its row.
  bool Fait = true;
  {
    // The deletion takes no argument and relies on the search before it for the assignment to
    // remove. The scope ends before the message, so the table is back on its row when the box
    // opens.
    TPositionTable Affectations(TableAffectationsUtilisateurs);
    if (TrouverAffectationUtilisateur(Rangee->Numero, ProfilSelectionne)) Fait = SupprimerAffectationDistante();
  }
  if (!Fait) InformerUtilisateur(TraduireCle("NetUserEnvoiControleurImpossible"));
  Rafraichir();
}

// A press outside the rows is kept as -1, which the release then finds to be no row to drag.
void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilMouseDown(int Ligne) {
  FLignePressee = Ligne;
  FPresse = true;
}

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilMouseUp(int Ligne) {
  // A release without a press seen on this list, for instance after a press elsewhere, is ignored.
  if (!FPresse) return;
  FPresse = false;
  FLigneRelachee = Ligne;
  if (Ligne < 0) return;
  // Different rows mean a drag. Pressing on the user at row 3 and releasing on the group at row 0
  // moves him; a drag that starts on a group, or ends on a user, does nothing.
  if (Ligne != FLignePressee) {
    const TypeLigneAffectation* Depart = LigneAffectation(FLignePressee);
    const TypeLigneAffectation* Arrivee = LigneAffectation(Ligne);
    if (!Depart || !Arrivee || Depart->EstGroupe() || !Arrivee->EstGroupe()) return;
    const int32_t Utilisateur = Depart->Numero, Groupe = Arrivee->Numero;
    bool Existe = false;
    {
      TPositionTable Affectations(TableAffectationsUtilisateurs), Groupes(TableGroupesUtilisateurs);
      // The rows date from the last refresh, so the assignment and the group are looked up again
      // before anything is sent. If either has gone, the drop is dropped without a message.
      Existe = TrouverAffectationUtilisateur(Utilisateur, ProfilSelectionne) && TrouverGroupeUtilisateurs(Groupe);
    }
    if (!Existe) return;
    if (!AffecterUtilisateur(Utilisateur, Groupe, ProfilSelectionne))
      InformerUtilisateur(TraduireCle("NetUserEnvoiControleurImpossible"));
    Rafraichir();
    return;
  }
  // Same row, so a click. GroupeChoisi was set by the selection made at the press; a click on a
  // user row leaves it at 0 and ends here.
  if (EditionEnPlaceEnCours() || GroupeChoisi == 0) return;
  ChoisirUtilisateursGroupe(ListeProfilsUtilEtUtil, GroupeChoisi, ProfilSelectionne);
  // The form may have gone while the chooser ran (the page closed).
  if (GFiche == this) Rafraichir();
}

// Called outside the drawing walk, so it finds the record itself and puts the table back. Texte
// stays as received when the row or its record is not found.
void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurAccederInfoFantome(int Ligne, std::string& Texte) {
  const TypeLigneAffectation* Rangee = LigneAffectation(Ligne);
  if (!Rangee) return;
  if (Rangee->EstGroupe()) {
    TPositionTable Groupes(TableGroupesUtilisateurs);
    if (TrouverGroupeUtilisateurs(Rangee->Numero)) Texte = TableGroupesUtilisateurs->Nom();
    return;
  }
  TPositionTable Utilisateurs(TableUtilisateurs);
  if (!TrouverUtilisateur(Rangee->Numero)) return;
  Texte = TableUtilisateurs->Nom.Texte();
  // A user without a name is shown by his code.
  if (Texte.empty()) Texte = TableUtilisateurs->Code.Texte();
}

void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurSauverPointeurs() {
  XiEmpiler(TableGroupesUtilisateurs);
  XiEmpiler(TableUtilisateurs);
}

// Restores in the reverse order of the saving; a table added to one of the two methods must be
// added to the other.
void TFicheListesAffectationUtilisateurs::ListeProfilsUtilEtUtilSurRestaurerPointeurs() {
  XiDepiler(TableUtilisateurs);
  XiDepiler(TableGroupesUtilisateurs);
}

// Watches left presses and releases and hands each event on to the base class, so the list still
// does its own selection.
bool TFicheListesAffectationUtilisateurs::eventFilter(QObject* Objet, QEvent* Evenement) {
  if (Objet == ListeProfilsUtilEtUtil->Liste().viewport() &&
      (Evenement->type() == QEvent::MouseButtonPress || Evenement->type() == QEvent::MouseButtonRelease)) {
    auto* Souris = static_cast<QMouseEvent*>(Evenement);
    if (Souris->button() == Qt::LeftButton) {
      TTyxStringList& L = ListeProfilsUtilEtUtil->Liste();
      const QPoint Point = Souris->position().toPoint();
      // Qt sends the release to the widget that was pressed even when the pointer has left it, so
      // the point can lie outside the list. Such a point, like one on the title row, gives row -1.
      const TypeCellule Cellule = L.rect().contains(Point) ? L.CelluleEn(Point) : TypeCellule{-1, -1};
      const int Ligne = Cellule.Ligne >= L.FixedRows() ? L.NumeroElement(Cellule.Ligne) - 1 : -1;
      // The list selects the pressed row at the press: at the release the group chosen is known.
      if (Evenement->type() == QEvent::MouseButtonPress)
        ListeProfilsUtilEtUtilMouseDown(Ligne);
      else
        ListeProfilsUtilEtUtilMouseUp(Ligne);
    }
  }
  return TFiche::eventFilter(Objet, Evenement);
}

// ---------------------------------------------------------------------------- the page

TFicheListesAffectationUtilisateurs* FicheListesAffectation() { return GFiche; }

void OuvrirListesAffectation(TTyxCustomPanel& Hote, TCouleur Couleur) {
  if (!GFiche) GFiche = TFiche::Creer<TFicheListesAffectationUtilisateurs>();
  TFicheListesAffectationUtilisateurs& F = *GFiche;
  F.TitreListeProfils->DefinirColor(Couleur);
  F.PanelTitreUtilisateurs->DefinirColor(Couleur);
  // Opening again in the same host reuses the form and must not add the panel to the layout twice.
  if (F.PanelPrincipal->parentWidget() != &Hote) Hote.Disposition().Ajouter(F.PanelPrincipal, TypeAlignement::alClient);
  F.PanelPrincipal->show();
  // Set to 0 so that selecting the first profile below is a change; with the old number kept, the
  // selection handler would return early.
  F.ProfilSelectionne = 0;
  F.Rafraichir();
  if (!F.LignesProfils().empty()) F.SelectionnerProfil(F.LignesProfils().front().Numero);
}

void FermerListesAffectation() {
  if (!GFiche) return;
  TFicheListesAffectationUtilisateurs* F = GFiche;
  // Cleared before the form is taken apart, so a refresh request, or a chooser returning
  // meanwhile, finds no open page.
  GFiche = nullptr;
  // The panel is the host's child while it is lent. It goes back under the form, so that it is
  // destroyed with it and does not stay behind in the host with handlers pointing to a form that
  // has gone.
  if (QWidget* Hote = F->PanelPrincipal->parentWidget(); Hote && Hote != F) {
    if (auto* Disposition = Hote->layout()) Disposition->removeWidget(F->PanelPrincipal);
    F->PanelPrincipal->setParent(F);
  }
  F->Detruire();
}

void RafraichirListesAffectation() {
  if (GFiche) GFiche->Rafraichir();
}

/*
 * Runs a small modal list of users and carries out the choice made in it. The two public functions
 * at the end work alike: Candidats filters the users, columns are added to a chooser made for the
 * call, and MontrerSelection runs it with a lambda that sends the changes. As the list moves from
 * row to row, ListeSelectionSurAvancer puts the users table on that row's user, and the code and
 * name columns draw from this current record. A button, Escape or closing the window sets the
 * modal result, which ends the wait. Columns and rows must be in place before MontrerSelection,
 * which measures the first and loads the second.
 */
#include "fenetres/EcranSelec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <memory>

#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "ui/Canevas.h"
#include "ui/ListeNommee.h"
#include "ui/Panneaux.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace {

// The height is fixed whatever the number of candidates: 300 - 33 leaves 267 pixels for the list,
// which scrolls when the rows need more.
constexpr int HauteurChoix = 300;
constexpr int HauteurBoutons = 33;

// Loaded at the first call and kept until the program ends, so that drawing a row loads nothing
// and the reference stays valid.
const QImage& ImageCoche() {
  static const std::unique_ptr<TBitmap> Image = ChargerImageRessource<TBitmap>("COCHEVERTE");
  return Image->Image;
}

// The brush is emptied first so that the text is drawn over the cell without a background of its
// own.
void TitreCentre(TTyxStringList& Liste, const std::string& Texte, const QRect& R) {
  TCanevas& C = Liste.Canevas();
  C.Pinceau.Vide = true;
  C.TexteDans(R, Texte, Qt::AlignCenter);
}

// Keeps 3 pixels free on the left and 2 on the right, so that the text does not touch the edges of
// the cell.
void TexteGauche(TTyxStringList& Liste, const std::string& Texte, const QRect& R) {
  TCanevas& C = Liste.Canevas();
  C.Pinceau.Vide = true;
  C.TexteDans(R.adjusted(3, 0, -2, 0), Texte, Qt::AlignLeft | Qt::AlignVCenter);
}

// The spare room is halved on both axes: an image 16 pixels wide in a column of 45 starts (45 -
// 16) / 2 = 14 pixels from the left edge.
void ImageCentree(TTyxStringList& Liste, const QRect& R) {
  const QImage& I = ImageCoche();
  Liste.Canevas().Dessiner(R.left() + (R.width() - I.width()) / 2, R.top() + (R.height() - I.height()) / 2, I);
}

// The chooser's row under data row Ligne, null outside.
const TEcranSelec::TypeLigneSelection* LigneDe(const TEcranSelec& Ecran, int Ligne) {
  // Item numbers start at 1 and the vector at 0: item 3 is Lignes()[2]. A number below 1 or past
  // the last candidate has no row.
  const int N = Ecran.ListeSelection->NumeroElement(Ligne);
  if (N < 1 || N > static_cast<int>(Ecran.Lignes().size())) return nullptr;
  return &Ecran.Lignes()[static_cast<size_t>(N - 1)];
}

// The calling control's place on the screen.
QRect RectangleEcran(const QWidget* Controle) {
  // Without a control the rectangle is empty, with left and top at 0, which PlacementSelection
  // takes as a request to stay centred.
  if (!Controle) return {};
  return QRect(Controle->mapToGlobal(QPoint(0, 0)), Controle->size());
}

}  // namespace

// The buttons are children of the panel, so their positions are relative to it and they move with
// it. Qt frees the children with their parent.
TEcranSelec::TEcranSelec() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ListeSelection = new TTyxStringList(this);
  PanelBoutons = new TTyxPanel(this);
  BoutonAnnuler = new QPushButton(PanelBoutons);
  BoutonValider = new QPushButton(PanelBoutons);
}

// Connects the list's callbacks to the methods below. The columns are not added here because they
// differ between the two choices.
void TEcranSelec::FormCreate() {
  DefinirTitre(TraduireCle("EcranSelectionEcrSelecUtilisateurs"));
  BoutonValider->setText(VersQString(TraduireCle("EcranSelectionSupConstValider")));
  BoutonAnnuler->setText(VersQString(TraduireCle("EcranSelectionSupConstFermer")));
  PanelBoutons->DefinirBevelOuter(TypeBiseau::bvNone);
  PanelBoutons->OnPostResize = [this](TTyxCustomPanel&) { PanelBoutonsPostResize(); };
  ListeSelection->SetScrollBars(TScrollStyle::ssVertical);
  ListeSelection->SetDefaultRowHeight(18);
  ListeSelection->SurAvancer = [this](TTyxCustomList&, TypeCellule C) { ListeSelectionSurAvancer(C); };
  // The same handler serves the first row and the following ones, since it finds the user by his
  // number and does not depend on the row drawn before.
  ListeSelection->SurAccederAuPremier = ListeSelection->SurAvancer;
  ListeSelection->SurRequeteSelection = [this](TTyxCustomList&, TypeCellule C) {
    return ListeSelectionSurRequeteSelection(C);
  };
  ListeSelection->SurSauverPointeurs = [this](TTyxCustomList&) { ListeSelectionSurSauverPointeurs(); };
  ListeSelection->SurRestaurerPointeurs = [this](TTyxCustomList&) { ListeSelectionSurRestaurerPointeurs(); };
  // In the users mode a click on a row validates at once, with the rows selected.
  ListeSelection->OnClick = [this](TTyxCustomList&) {
    // In the checks mode a click must leave the window open, as several checks may be changed
    // before validating. A click that leaves no row selected validates nothing.
    if (!FCoches && ListeSelection->NombreElements() > 0) BoutonValiderClick();
  };
  QObject::connect(BoutonValider, &QPushButton::clicked, this, [this] { BoutonValiderClick(); });
  // Setting the result is enough: the wait in MontrerSelection sees it, and the window is hidden
  // there.
  QObject::connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { DefinirModalResult(mrCancel); });
}

// The pointer goes into FLignes, so it is good only until DefinirLignes replaces the rows.
const TEcranSelec::TypeLigneSelection* TEcranSelec::LigneUtilisateur(int32_t Numero) const {
  for (const TypeLigneSelection& L : FLignes)
    if (L.Numero == Numero) return &L;
  return nullptr;
}

// The second button takes what the division leaves over, so that no gap shows: a panel 187 pixels
// wide gives 93 and 94.
void TEcranSelec::PanelBoutonsPostResize() {
  const int Moitie = PanelBoutons->width() / 2;
  BoutonAnnuler->setGeometry(0, 0, Moitie, PanelBoutons->height());
  BoutonValider->setGeometry(Moitie, 0, PanelBoutons->width() - Moitie, PanelBoutons->height());
}

// The column lambdas read the users table's current record, so without this move they would show
// the same user on each row. A row without a candidate leaves the table where it was.
void TEcranSelec::ListeSelectionSurAvancer(TypeCellule Cellule) {
  if (const TypeLigneSelection* L = LigneDe(*this, Cellule.Ligne)) TrouverUtilisateur(L->Numero);
}

// Answers whether the list may select the row. In the checks mode the click is used up by
// inverting the check, and False keeps the row from being selected as well.
bool TEcranSelec::ListeSelectionSurRequeteSelection(TypeCellule Cellule) {
  if (!FCoches) return true;
  const int N = ListeSelection->NumeroElement(Cellule.Ligne);
  if (N < 1 || N > static_cast<int>(FLignes.size())) return false;
  uint8_t& Coche = FLignes[static_cast<size_t>(N - 1)].Coche;
  Coche = Coche ? 0 : 1;
  // The check is kept in FLignes, outside the list, so the list has to be told to repaint.
  ListeSelection->viewport()->update();
  return false;
}

// Drawing moves the users table, so its position is pushed before and popped after. The two calls
// must stay paired, or the code that showed the chooser would find the table on another user.
void TEcranSelec::ListeSelectionSurSauverPointeurs() { XiEmpiler(TableUtilisateurs); }
void TEcranSelec::ListeSelectionSurRestaurerPointeurs() { XiDepiler(TableUtilisateurs); }

// Once a result is set, a further click is ignored, so that the changes are not sent twice. A
// chooser without a validation function closes with OK.
void TEcranSelec::BoutonValiderClick() {
  if (ModalResult() != mrNone) return;
  const bool Accepte = !FValidation || FValidation();
  DefinirModalResult(Accepte ? mrOk : mrCancel);
  hide();
}

// Escape is dealt with here and not passed to the base form; other keys are.
void TEcranSelec::FormKeyDown(QKeyEvent& Evenement) {
  if (Evenement.key() == Qt::Key_Escape) {
    DefinirModalResult(mrCancel);
    return;
  }
  TFiche::FormKeyDown(Evenement);
}

void TEcranSelec::closeEvent(QCloseEvent* Evenement) {
  // A result already set is kept, so that closing after a validation does not turn OK into Cancel.
  if (ModalResult() == mrNone) DefinirModalResult(mrCancel);
  TFiche::closeEvent(Evenement);
}

// Each axis starts centred and moves only if the rectangle gives a place. On a 1024 by 768 screen,
// with a chooser of 204 by 300 and a control at left 900, top 400, width 100: y is 388, as 388 +
// 300 fits; the right side would need 1000 + 204, too much, so x becomes 900 - 204 = 696.
QPoint TEcranSelec::PlacementSelection(const QRect& Rectangle, QSize Taille, QRect Ecran) {
  const int LargeurEcran = Ecran.width(), HauteurEcran = Ecran.height();
  QPoint Point((LargeurEcran - Taille.width()) / 2, (HauteurEcran - Taille.height()) / 2);
  if (Rectangle.top() > 0) {
    Point.setY(Rectangle.top() - 12);
    // A chooser that would pass the bottom goes back to the middle height: with top 500, 488 + 300
    // exceeds 768, so y is 234.
    if (Point.y() + Taille.height() > HauteurEcran) Point.setY((HauteurEcran - Taille.height()) / 2);
  }
  if (Rectangle.left() != 0) {
    const int Droite = Rectangle.left() + Rectangle.width();
    if (Droite + Taille.width() <= LargeurEcran)
      Point.setX(Droite);
    else if (Rectangle.left() - Taille.width() >= 0)
      Point.setX(Rectangle.left() - Taille.width());
    else
      Point.setX((LargeurEcran - Taille.width()) / 2);
  }
  return Point;
}

// Can be called again on the same chooser: the selection, the rows and the modal result are all
// set anew before the window shows.
int32_t TEcranSelec::MontrerSelection(const QRect& Rectangle, TypeValidation Validation) {
  FValidation = std::move(Validation);
  ListeSelection->DeselectionnerTout();
  ListeSelection->ChargerLignes(static_cast<int>(FLignes.size()), 0, 1);
  // As wide as its columns, their lines and the border, with room for a vertical bar.
  int Largeur = 4 + 1;
  // One more pixel per column for its line: columns of 80 and 100 give 5 + 81 + 101 = 187, before
  // the scroll bar is added.
  for (int C = 0; C < ListeSelection->ColCount(); ++C) Largeur += ListeSelection->GetColWidths(C) + 1;
  Largeur += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  setFixedSize(Largeur, HauteurChoix);
  ListeSelection->setGeometry(0, 0, Largeur, HauteurChoix - HauteurBoutons);
  PanelBoutons->setGeometry(0, HauteurChoix - HauteurBoutons, Largeur, HauteurBoutons);
  // Called directly so that the buttons are placed even if the panel's size has not changed and no
  // resize follows.
  PanelBoutonsPostResize();
  const QScreen* Ecran = screen() ? screen() : QGuiApplication::primaryScreen();
  const QPoint Place = PlacementSelection(Rectangle, size(), Ecran ? Ecran->geometry() : QRect(0, 0, 1024, 768));

  const TAppel Appel(this);
  // The loop runs other events of the program, one of which may destroy this window; the guarded
  // pointer then becomes null.
  const QPointer<TEcranSelec> Garde(this);
  // Must come before the wait: a result left by an earlier showing would end it at once.
  DefinirModalResult(mrNone);
  setWindowModality(Qt::ApplicationModal);
  move(Place);
  show();
  // A form is centred at its first showing: the place chosen comes after.
  move(Place);
  raise();
  activateWindow();
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  // The wait ends when the window is destroyed, has a result or is no longer visible. Without a
  // current loop there is no wait and the answer is Cancel.
  const bool Fini = Boucle && Boucle->PomperEtAttendre(
                                  [&Garde] { return !Garde || Garde->ModalResult() != mrNone || !Garde->isVisible(); }, 0);
  // From here on no member may be touched if the window is gone.
  if (!Garde) return mrCancel;
  hide();
  setWindowModality(Qt::NonModal);
  // A window hidden without a result, or a wait that did not end by its condition, counts as
  // Cancel.
  if (!Fini || ModalResult() == mrNone) DefinirModalResult(mrCancel);
  // Drops the lambda with what it captured, which belongs to this call alone.
  FValidation = nullptr;
  return ModalResult();
}

// ---------------------------------------------------------------------------- the two choices

namespace {

// The chooser made for one choice and freed after it.
struct TEcranSelecTemporaire {
  TEcranSelec* Ecran = TFiche::Creer<TEcranSelec>();
  // Runs on each way out of the choice, so the callers need no cleanup of their own. The lambdas
  // that hold the raw pointer must not outlive this object.
  ~TEcranSelecTemporaire() { Ecran->Detruire(); }
  TEcranSelec* operator->() const { return Ecran; }
};

// The title is captured by copy because the list calls the lambda long after this function has
// returned. The cell lambda takes no row number: it relies on the table already standing on the
// row's user.
void ColonneCode(TEcranSelec& E, const char* Nom, int Largeur, const std::string& Titre) {
  E.ListeSelection->AjouterColonne(
      Nom, Largeur, [Titre](TTyxStringList& L, int, int, uint8_t, const QRect& R) { TitreCentre(L, Titre, R); },
      nullptr,
      [](TTyxStringList& L, int, int, uint8_t, const QRect& R) {
        if (TableUtilisateurs) TexteGauche(L, TableUtilisateurs->Code.Texte(), R);
      },
      nullptr, "");
}

void ColonneNom(TEcranSelec& E, const char* Nom, int Largeur, const std::string& Titre) {
  E.ListeSelection->AjouterColonne(
      Nom, Largeur, [Titre](TTyxStringList& L, int, int, uint8_t, const QRect& R) { TitreCentre(L, Titre, R); },
      nullptr,
      [](TTyxStringList& L, int, int, uint8_t, const QRect& R) {
        if (TableUtilisateurs) TexteGauche(L, TableUtilisateurs->Nom.Texte(), R);
      },
      nullptr, "");
}

// The users in code order but the supervisor and the guest, with their position in that order.
template <class Filtre>
std::vector<TEcranSelec::TypeLigneSelection> Candidats(Filtre&& Garder) {
  // Garder runs while the users table stands on the candidate, so it can test the record's fields
  // directly. It receives the row by reference and may set its check before the row is stored.
  std::vector<TEcranSelec::TypeLigneSelection> Lignes;
  if (!TableUtilisateurs) return Lignes;
  TPositionTable Sauvee(TableUtilisateurs);
  const int32_t Nombre = XiNombreEnregistrements(TableUtilisateurs);
  for (int32_t P = 1; P <= Nombre; ++P) {
    if (!XiPositionner(TableUtilisateurs, 2, static_cast<uint32_t>(P))) break;
    if (EstSuperviseur() || EstInvite()) continue;
    TEcranSelec::TypeLigneSelection L;
    L.Numero = TableUtilisateurs->Numero;
    L.Position = P;
    if (Garder(L)) Lignes.push_back(L);
  }
  return Lignes;
}

}  // namespace

bool ChoisirUtilisateursGroupe(QWidget* Controle, int32_t NumeroGroupe, int32_t NumeroProfil) {
  if (!TableGroupesUtilisateurs || !TableUtilisateurs || !TableAffectationsUtilisateurs) return false;
  // Read while the groups table stands on the group and kept in a variable, because the filter and
  // the message need it after that position is given up.
  bool Administration = false;
  {
    TPositionTable Groupes(TableGroupesUtilisateurs), Profils(TableProfilsServeurs);
    if (!TrouverGroupeUtilisateurs(NumeroGroupe) || !TrouverProfilServeurParNumero(NumeroProfil)) return false;
    Administration = EstGroupeAdministration();
  }
  std::vector<TEcranSelec::TypeLigneSelection> Lignes = Candidats([&](TEcranSelec::TypeLigneSelection& L) {
    if (Administration && TableUtilisateurs->Administrateur == 0) return false;
    TPositionTable Affectations(TableAffectationsUtilisateurs);
    // A user already assigned on this profile, in whatever group, is left out, so that the choice
    // does not move him from one group to another.
    return !TrouverAffectationUtilisateur(L.Numero, NumeroProfil);
  });
  if (Lignes.empty()) {
    InformerUtilisateur(TraduireCle(Administration ? "EcranSelectionAucunAdministrateurDisponible"
                                                          : "EcranSelectionAucunUtilisateurDisponible"),
                               TraduireCle("EcranSelectionAffectationImpossible"));
    return false;
  }
  TEcranSelecTemporaire Ecran;
  ColonneCode(*Ecran.Ecran, "1", 80, {});
  ColonneNom(*Ecran.Ecran, "2", 100, {});
  // This list has no heading row, which is why the columns above are given empty titles.
  Ecran->ListeSelection->SetFixedCols(0);
  Ecran->ListeSelection->SetFixedRows(0);
  Ecran->DefinirLignes(std::move(Lignes));
  TEcranSelec* E = Ecran.Ecran;
  return Ecran->MontrerSelection(RectangleEcran(Controle), [E, NumeroGroupe, NumeroProfil] {
    TTyxStringList& L = *E->ListeSelection;
    for (int N = 1; N <= L.NombreElements(); ++N) {
      // N counts the selected rows and Element is the item number of each: with items 2 and 5
      // selected, N goes from 1 to 2 and the users are Lignes()[1] and Lignes()[4].
      const int Element = L.Element(N);
      if (Element < 1 || Element > static_cast<int>(E->Lignes().size())) continue;
      if (!AffecterUtilisateur(E->Lignes()[static_cast<size_t>(Element - 1)].Numero, NumeroGroupe, NumeroProfil)) {
        InformerUtilisateur(TraduireCle("NetUserEnvoiControleurImpossible"));
        // Assignments sent before the failure are not taken back: if the second of three fails,
        // the first stays sent and the third is not tried.
        return false;
      }
    }
    return true;
  }) == mrOk;
}

bool ChoisirAdministrateursProfil(QWidget* Controle, int32_t NumeroProfil, bool ADroite) {
  if (!TableUtilisateurs || !TableAffectationsUtilisateurs || !TableGroupesUtilisateurs) return false;
  {
    TPositionTable Profils(TableProfilsServeurs);
    if (!TrouverProfilServeurParNumero(NumeroProfil)) return false;
  }
  // 0 stands for no administration group. The number is copied because the groups table does not
  // stay on that group after the block.
  int32_t GroupeAdministration = 0;
  {
    TPositionTable Groupes(TableGroupesUtilisateurs);
    if (TrouverGroupeUtilisateursParNom(NomGroupeAdministration))
      GroupeAdministration = TableGroupesUtilisateurs->Numero();
  }
  std::vector<TEcranSelec::TypeLigneSelection> Lignes;
  if (GroupeAdministration != 0) {
    Lignes = Candidats([&](TEcranSelec::TypeLigneSelection& L) {
      if (TableUtilisateurs->Administrateur == 0) return false;
      TPositionTable Affectations(TableAffectationsUtilisateurs);
      // Three cases: no assignment on the profile keeps the user unchecked, one with the
      // administration group keeps him checked, and one with another group leaves him out.
      if (!TrouverAffectationUtilisateur(L.Numero, NumeroProfil)) return true;
      if (TableAffectationsUtilisateurs->Groupe() != GroupeAdministration) return false;
      L.Coche = 1;
      return true;
    });
    if (Lignes.empty()) {
      InformerUtilisateur(TraduireCle("EcranSelectionAucunAdministrateurDisponible"),
                                 TraduireCle("EcranSelectionAffectationImpossible"));
      return false;
    }
  }
  TEcranSelecTemporaire Ecran;
  TEcranSelec* E = Ecran.Ecran;
  E->ListeSelection->AjouterColonne(
      "1", 45, [](TTyxStringList& L, int, int, uint8_t, const QRect& R) { ImageCentree(L, R); }, nullptr,
      [E](TTyxStringList& L, int, int Ligne, uint8_t, const QRect& R) {
        // The check comes from the chooser's own rows and not from a table, so the drawn row has
        // to be found again from its number.
        const TEcranSelec::TypeLigneSelection* Rangee = LigneDe(*E, Ligne);
        if (Rangee && Rangee->Coche) ImageCentree(L, R);
      },
      nullptr, "");
  ColonneCode(*E, "2", 45, TraduireCle("EcranSelectionCode"));
  ColonneNom(*E, "3", 120, TraduireCle("EcranSelectionNom"));
  E->ListeSelection->SetFixedCols(0);
  E->ListeSelection->SetFixedRows(1);
  E->DefinirCoches(true);
  E->DefinirLignes(std::move(Lignes));
  const QRect Rectangle = ADroite ? RectangleEcran(Controle) : QRect();
  return E->MontrerSelection(Rectangle, [E, GroupeAdministration, NumeroProfil] {
    // Without an administration group the list is empty, and OK closes it with nothing to send.
    if (GroupeAdministration == 0) return true;
    for (const TEcranSelec::TypeLigneSelection& L : E->Lignes()) {
      bool Fait = true;
      {
        TPositionTable Utilisateurs(TableUtilisateurs);
        // The program kept running while the chooser was open, so a user may have gone since the
        // list was loaded; he is skipped and the others are still treated.
        if (!TrouverUtilisateur(L.Numero)) continue;
      }
      if (L.Coche) {
        // Sent for each checked user, including those who were checked from the start.
        Fait = AffecterUtilisateur(L.Numero, GroupeAdministration, NumeroProfil);
      } else {
        // The assignment is looked up again because it may have changed since loading. The removal
        // takes no argument and works on the current record, so it must stay inside this block,
        // after the search.
        TPositionTable Affectations(TableAffectationsUtilisateurs);
        if (TrouverAffectationUtilisateur(L.Numero, NumeroProfil) &&
            TableAffectationsUtilisateurs->Groupe() == GroupeAdministration)
          Fait = SupprimerAffectationDistante();
      }
      if (!Fait) {
        InformerUtilisateur(TraduireCle("NetUserEnvoiControleurImpossible"));
        return false;
      }
    }
    return true;
  }) == mrOk;
}

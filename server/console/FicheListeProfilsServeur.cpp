/*
 * Shows the server profiles as an editable list inside a host panel and turns clicks and cell
 * entries into requests to a controller or into the host's callbacks. AfficherListeProfilsServeur
 * fills EtatListeProfils before it creates the form, because the form's set-up and drawing read
 * it; MasquerListeProfilsServeur undoes this and defers the form's release. The form keeps just
 * the profile numbers, in FLignes, and finds the record again from a row number when it draws,
 * shows a hint or edits. These searches move the shared cursor of TableProfilsServeurs, so code
 * that runs a dialog or another search must find its row again before it reads it. Changes are
 * made on a copy and sent to the controller, after which the list is read again from the table.
 */
#include "server/console/FicheListeProfilsServeur.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cstdio>

#include "fenetres/Connexion.h"
#include "fenetres/EcranSelec.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Xi.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/BulleCellule.h"
#include "server/console/SaisiePort.h"
#include "ui/Alignement.h"
#include "ui/Canevas.h"
#include "ui/DessinTexte.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace {

// The form on show, or null. MasquerListeProfilsServeur clears it before the form is really freed,
// so the free functions below must test it on each call.
TFicheListeProfilsServeur* FicheListeProfils = nullptr;

// The unit's state, kept from one showing to the next.
struct TypeEtatPanneau {
  // While this is true, a second call to AfficherListeProfilsServeur returns at once and its
  // arguments are dropped.
  bool Affiche = false;
  // 0 stands for no logged-in user: AllerAUtilisateurConnecte then answers False, so creations and
  // changes are refused and unselected rows are drawn as frozen.
  int32_t NumeroUtilisateur = 0;
  TCouleur CouleurTitre = clWindowText;
  // The background of the row whose number is NumeroProfilCourant.
  TCouleur CouleurServi = clWindow;
  // When set, it is called on a change of selection in place of the form's own Rafraichir.
  TypeRappelRafraichir Rafraichir;
  TypeRappelCharger Charger;
  // Must answer True for a load to go on when another profile is already current; an empty
  // callback stops the load as False does.
  TypeRappelDecharger Decharger;
};
TypeEtatPanneau EtatListeProfils;

constexpr int LongueurNom = 32;
// Given to TrouverPortLibre when a profile is created; the user can change the port afterwards in
// its cell.
constexpr uint16_t PremierPortProfil = 49500;
// How long a created profile's row is awaited after the controller's answer.
constexpr uint32_t DelaiOrdreMs = 10000;

// One column of the list. Nom is an internal key, not a shown text: ColonneDe looks a column up by
// it, so it must be unique and the same as the name given to AjouterColonne. CleGroupe may be
// null, and the upper header cell then stays blank.
struct TypeDefinition {
  const char* Nom;
  int Largeur;
  const char* CleTitre;
  const char* CleGroupe;
  TypeColonneProfil Colonne;
};
// The base column takes the width left by the others.
const TypeDefinition Definitions[] = {
    {"Etat", 16, "ListeProfilsServeurEtat", "ListeProfilsServeurEslPrincipalEtatConnexion",
     TypeColonneProfil::Etat},
    {"Nom", 150, "ListeProfilsServeurLabel", nullptr, TypeColonneProfil::Nom},
    {"Base", 100, "ListeProfilsServeurBaseAssociee", nullptr, TypeColonneProfil::Base},
    {"Machine", 100, "ListeProfilsServeurEcrClientNouveauPoste", nullptr, TypeColonneProfil::Machine},
    {"Administrateurs", 60, "ListeProfilsServeurAdminist", "ListeProfilsServeurEslPrincipalAdministrateurs",
     TypeColonneProfil::Administrateurs},
    {"Port", 60, "ListeProfilsServeurEcrParametresServeurPortTCP", nullptr, TypeColonneProfil::Port},
};

// The state pictures: a disc, green in service, orange loaded, grey otherwise.
const QImage& ImageEtat(const TypeProfilServeur& Profil) {
  // The three pictures are drawn once, at the first call, and live until the program ends, so the
  // reference returned stays valid. Publie is tested before Charge: a profile that is both loaded
  // and in service gets the green disc.
  auto Dessiner = [](QColor Couleur) {
    QImage I(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill they would show around the disc.
    I.fill(Qt::transparent);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Couleur.darker(150), 1));
    P.setBrush(Couleur);
    // 3.5 + 9 + 3.5 = 16 centres the disc in the picture and leaves room for its outline.
    P.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return I;
  };
  static const QImage Publie = Dessiner(QColor(0, 170, 0));         // "PLNG_PUBLIE"
  static const QImage Charge = Dessiner(QColor(240, 150, 0));       // "PLNG_CHARGE"
  static const QImage NonCharge = Dessiner(QColor(170, 170, 170));  // "PLNG_NON_CHARGE"
  return Profil.Publie() ? Publie : Profil.Charge() ? Charge : NonCharge;
}

// Both separators are accepted whatever the platform: "C:\Bases\LYCEE.SMP" and "/bases/LYCEE.SMP"
// both give "LYCEE.SMP". A path without a separator comes back whole, one that ends with a
// separator gives an empty text.
std::string SansDossier(const std::string& Chemin) {
  const size_t P = Chemin.find_last_of("/\\");
  return P == std::string::npos ? Chemin : Chemin.substr(P + 1);
}

// Cuts spaces and tabs at both ends and keeps the inner ones: "  Lycee A " gives "Lycee A". A text
// of blanks alone gives an empty one, which SaisirNom takes as nothing entered.
std::string RognerBlancs(std::string_view T) {
  const size_t D = T.find_first_not_of(" \t");
  if (D == std::string_view::npos) return {};
  const size_t F = T.find_last_not_of(" \t");
  return std::string(T.substr(D, F - D + 1));
}

// Unlike RognerBlancs, this also drops the inner blanks, so that a port typed "49 500" becomes
// "49500".
std::string SansBlancs(std::string_view T) {
  std::string R;
  for (char C : T)
    if (C != ' ' && C != '\t') R += C;
  return R;
}

// The codes of the profile's administrators, the supervisor excepted, in code order.
std::string CodesAdministrateurs(int32_t NumeroProfil) {
  std::vector<std::string> Codes;
  // With one of the three tables closed, the text is simply empty.
  if (TableAffectationsUtilisateurs && TableUtilisateurs && TableGroupesUtilisateurs) {
    TPositionTable Utilisateurs(TableUtilisateurs), Groupes(TableGroupesUtilisateurs);
    ParcourirAffectations([&] {
      const TypeAffectationUtilisateur& A = *TableAffectationsUtilisateurs;
      // The order of these tests matters: each search puts its table on the record that the test
      // without argument after it looks at. The cheap comparison of the profile number comes first
      // and spares the two searches for other profiles.
      if (A.Profil() == NumeroProfil && TrouverGroupeUtilisateurs(A.Groupe()) && EstGroupeAdministration() &&
          TrouverUtilisateur(A.Utilisateur()) && !EstSuperviseur())
        Codes.push_back(TableUtilisateurs->Code.Texte());
      // False lets the walk go on, since a profile may have several administrators.
      return false;
    });
  }
  std::sort(Codes.begin(), Codes.end());
  std::string Texte;
  // The separator goes before each code but the first: "DUP" and "MAR" give "DUP, MAR".
  for (const std::string& C : Codes) Texte += (Texte.empty() ? "" : ", ") + C;
  return Texte;
}

// The logged-in user is positioned on; False when he does not exist.
bool AllerAUtilisateurConnecte() {
  // A closed table or the number 0 answers False without a search. On success the cursor of
  // TableUtilisateurs stays on the user, which the callers rely on when they then read his code or
  // test his rights; they hold a TPositionTable around the call.
  return TableUtilisateurs && EtatListeProfils.NumeroUtilisateur != 0 && TrouverUtilisateur(EtatListeProfils.NumeroUtilisateur);
}

// The user must be found first, because EstUtilisateurAdministration is given the profile alone
// and so judges the current user. No logged-in user means no right.
bool UtilisateurAdministre(int32_t NumeroProfil) {
  TPositionTable Position(TableUtilisateurs);
  return AllerAUtilisateurConnecte() && EstUtilisateurAdministration(NumeroProfil);
}

// The refusals that name the logged-in user: "<L'utilisateur> <code> <why>".
void RefuserUtilisateur(const char* Cle) {
  std::string Code;
  {
    // The inner block ends the hold on the table's position before the message opens, as the
    // message may run the program's loop. Code stays empty when the user is not found.
    TPositionTable Position(TableUtilisateurs);
    if (AllerAUtilisateurConnecte()) Code = TableUtilisateurs->Code.Texte();
  }
  InformerUtilisateur(TraduireCle("ListeProfilsServeurLUtilisateur") + " " + Code + " " + TraduireCle(Cle));
}

// The current profile row with what is changed, as it goes to the controller.
TypeProfilServeur CopieProfil() {
  // The caller must have placed TableProfilsServeurs on the profile to change. Since the changes
  // go into the copy, a refused request leaves the table's record as it was.
  TypeProfilServeur Copie = *TableProfilsServeurs;
  PreparerProfilServeur(Copie);
  return Copie;
}

// Writes one cell's text with 3 pixels kept on the left and 1 on the right. Upright text goes
// through the canvas; italic text is drawn straight with the painter, because the slant is set on
// the QFont made from the canvas's font.
void EcrireTexte(TCanevas& C, const QRect& R, const std::string& T, bool Italique = false) {
  C.Pinceau.Vide = true;
  if (!Italique) {
    C.TexteDans(R.adjusted(3, 0, -1, 0), T, Qt::AlignLeft | Qt::AlignVCenter);
    return;
  }
  QPainter& P = C.Peintre();
  // The save and its restore keep the italic font, the pen and the clip of this cell from reaching
  // the cells drawn next.
  P.save();
  QFont Police = C.Police.VersQFont();
  Police.setItalic(true);
  P.setFont(Police);
  P.setPen(CouleurQt(C.Police.Couleur));
  P.setClipRect(R);
  P.drawText(R.adjusted(3, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, VersQString(T));
  P.restore();
}

}  // namespace

// True when the cell is to be drawn as frozen. Publie is tested before Charge: for a profile in
// service only the administrators stay open, for one merely loaded the name and the port as well.
// So Port is frozen in service, but open when loaded or stopped. A user who does not administer
// the profile sees the whole row frozen. This decides the colour alone: the entry methods make
// their own checks, and a click on a frozen base cell can still start a load.
bool CelluleProfilFigee(TypeColonneProfil Colonne, bool Publie, bool Charge, bool Administre) {
  if (!Administre) return true;
  if (Publie) return Colonne != TypeColonneProfil::Administrateurs;
  if (Charge)
    return Colonne != TypeColonneProfil::Nom && Colonne != TypeColonneProfil::Administrateurs &&
           Colonne != TypeColonneProfil::Port;
  return Colonne == TypeColonneProfil::Base || Colonne == TypeColonneProfil::Machine;
}

// Gives the host name followed by bytes 4 to 7 of its address in dotted form between brackets.
// When these four bytes are zero the text is empty even if a host name is set, which is why
// EditerMachine also tests NomHote.
std::string TexteMachineProfil(const TypeProfilServeur& Profil) {
  const auto Octets = Profil.AdresseHote();
  if (Octets[4] == 0 && Octets[5] == 0 && Octets[6] == 0 && Octets[7] == 0) return {};
  // The longest text, made of a space, two brackets, three dots and four numbers of three digits,
  // takes 18 characters and its final zero, so 24 is enough.
  char Adresse[24];
  std::snprintf(Adresse, sizeof Adresse, " (%d.%d.%d.%d)", Octets[4], Octets[5], Octets[6], Octets[7]);
  return Profil.NomHote() + Adresse;
}

// Compares the ports by number, once blanks are removed, so that a service name equals the number
// it resolves to, and "49 500" equals "49500". When either text is a service ClasserPort does not
// know there is no number to compare, and the two texts must then be identical.
bool PortsIdentiques(std::string_view A, std::string_view B) {
  const std::string TA = SansBlancs(A), TB = SansBlancs(B);
  int64_t PA = 0, PB = 0;
  const int32_t CA = ClasserPort(TA, "tcp", 6, PA), CB = ClasserPort(TB, "tcp", 6, PB);
  if (CA == ClassePortServiceInconnu || CB == ClassePortServiceInconnu) return TA == TB;
  return PA == PB;
}

// Walks the profiles and leaves out the one numbered Numero, so that a profile may keep its own
// port. For profile 3 and "49501", row 3 is passed over, and a row 5 holding "49 501" gives True.
// A closed table gives False.
bool PortUtiliseParUnAutreProfil(std::string_view Port, int32_t Numero) {
  if (!TableProfilsServeurs) return false;
  TPositionTable Position(TableProfilsServeurs);
  const int32_t Nombre = XiNombreEnregistrements(TableProfilsServeurs);
  // Positions in the table count from 1, so the last one is Nombre itself.
  for (int32_t P = 1; P <= Nombre; ++P) {
    if (!XiPositionner(TableProfilsServeurs, 1, static_cast<uint32_t>(P))) break;
    if (TableProfilsServeurs->Numero() != Numero && PortsIdentiques(TableProfilsServeurs->Port(), Port))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------- the form

TFicheListeProfilsServeur::TFicheListeProfilsServeur() {
  // Only makes the widgets and nests them; texts, columns, handlers and rows wait for FormCreate.
  // The whole content hangs from PanelPrincipal, so that this one panel can be moved into a host
  // and back.
  resize(760, 360);
  FDisposition = new TDispositionAlignee(this);
  PanelPrincipal = new TTyxPanel(this);
  PanelPrincipal->setObjectName("PanelPrincipal");
  PanelPrincipal->DefinirBevelOuter(TypeBiseau::bvNone);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
  LabelTitre = new QLabel(PanelPrincipal);
  LabelTitre->setObjectName("LabelTitre");
  // A translated title that holds "<" or "&" is shown as written and not read as rich text.
  LabelTitre->setTextFormat(Qt::PlainText);
  PanelInformations = new TTyxPanel(PanelPrincipal);
  PanelInformations->setObjectName("PanelInformations");
  PanelBoutons = new TTyxPanel(PanelPrincipal);
  PanelBoutons->setObjectName("PanelBoutons");
  PanelBoutons->DefinirBevelOuter(TypeBiseau::bvNone);
  BoutonRaccourci = new QPushButton(PanelBoutons);
  BoutonRaccourci->setObjectName("BoutonRaccourci");
  BoutonSupprimer = new QPushButton(PanelBoutons);
  BoutonSupprimer->setObjectName("BoutonSupprimer");
  ListeProfils = new TTyxStringList(PanelPrincipal);
  ListeProfils->setObjectName("ListeProfils");
}

TFicheListeProfilsServeur::~TFicheListeProfilsServeur() {
  // The form is freed some time after it was hidden, and a newer form may have taken the global
  // meanwhile; without this test the old one's end would clear the pointer to the new one.
  if (FicheListeProfils == this) FicheListeProfils = nullptr;
}

// Sets the texts and connects the handlers. The columns must exist before Rafraichir loads the
// rows, and EtatListeProfils must already hold the title's colour.
void TFicheListeProfilsServeur::FormCreate() {
  LabelTitre->setText(VersQString(" " + TraduireCle("ListeProfilsServeurAdministrationServeurs")));
  QPalette Palette = LabelTitre->palette();
  Palette.setColor(QPalette::WindowText, CouleurQt(EtatListeProfils.CouleurTitre));
  LabelTitre->setPalette(Palette);
  LabelTitre->setFont(PoliceKy{"Arial", 14, true}.VersQFont());
  PanelInformations->hide();
  PanelBoutons->show();
  BoutonRaccourci->setText(
      VersQString(TraduireCle("ListeProfilsServeurListeSimpleProfilsServeurCreerRaccourciServeur")));
  BoutonSupprimer->setText(
      VersQString(TraduireCle("ListeProfilsServeurListeSimpleProfilsServeurSupprimerPlanningSelectionne")));
  BoutonRaccourci->setEnabled(false);
  BoutonSupprimer->setEnabled(false);
  QObject::connect(BoutonRaccourci, &QPushButton::clicked, this, [this] { BoutonRaccourciClick(); });
  QObject::connect(BoutonSupprimer, &QPushButton::clicked, this, [this] { SupprimerProfilSelectionne(); });

  TTyxStringList& L = *ListeProfils;
  L.SetBorderStyle(TBorderStyle::bsSingle);
  L.SetDefaultRowHeight(18);
  L.SetFixedCols(0);
  L.SetTyxOptions(
      TTyxOptions{TTyxOption::AvecCreation, TTyxOption::AvecSuppression, TTyxOption::AvecModification});
  // The header drawing in CreerColonnes writes the group in row 0 and the title in row 1; the
  // creation row has a drawing of its own.
  L.SetFixedRows(3);
  CreerColonnes();
  L.SurRequeteCreation = [this](TTyxCustomList&, TypeCellule) { return ListeProfilsRequeteCreation(); };
  L.SurRequeteModification = [this](TTyxCustomList&, TypeCellule Cellule) {
    return ListeProfilsRequeteModification(Cellule.Ligne);
  };
  L.SurRequeteSuppression = [this](TTyxCustomList&, TypeCellule Cellule) {
    return ListeProfilsRequeteSuppression(Cellule.Ligne);
  };
  // The list's own deletion and the button share one method, so both ask for the same
  // confirmation.
  L.SurSuppression = [this](TTyxCustomList&) { SupprimerProfilSelectionne(); };
  L.SurSelection = [this](TTyxCustomList&) { ListeProfilsSurSelection(); };
  // The list's drawing and row handlers move the cursor of TableProfilsServeurs. This handler and
  // SurRestaurerPointeurs save it and put it back, so the two must keep the same condition for
  // pushes and pops to stay paired.
  L.SurSauverPointeurs = [](TTyxCustomList&) {
    if (TableProfilsServeurs) XiEmpiler(TableProfilsServeurs);
  };
  L.SurRestaurerPointeurs = [](TTyxCustomList&) {
    if (TableProfilsServeurs) XiDepiler(TableProfilsServeurs);
  };
  L.SurAccederAuPremier = [this](TTyxCustomList&, TypeCellule Cellule) { AllerALaLigne(Cellule.Ligne); };
  L.SurAvancer = [this](TTyxCustomList&, TypeCellule Cellule) { AllerALaLigne(Cellule.Ligne); };
  L.setMouseTracking(true);
  // Without tracking, Qt sends mouse moves only while a button is held down, and the hints would
  // not follow the pointer. The moves go to the viewport, not to the list, so the filter is
  // installed there too.
  L.viewport()->setMouseTracking(true);
  L.viewport()->installEventFilter(this);
  PanelPrincipal->OnPostResize = [this](TTyxCustomPanel&) { PanelPrincipalPostResize(); };
  Rafraichir();
}

// Shows the hint of the cell under the pointer. The event is then handed to the base class and not
// swallowed here, so the list still gets its own mouse moves.
bool TFicheListeProfilsServeur::eventFilter(QObject* Objet, QEvent* Evenement) {
  if (Evenement->type() == QEvent::MouseMove && Objet == ListeProfils->viewport()) {
    auto* Souris = static_cast<QMouseEvent*>(Evenement);
    TypeColonnesBulle Toujours;
    // The bit is the column's rank in Definitions plus 1, as the list counts columns from 1: Base
    // has rank 2, so bit 3 is set. The base column is singled out because its cell shows the file
    // name alone while its hint gives the full path.
    Toujours.set(static_cast<size_t>(std::find_if(std::begin(Definitions), std::end(Definitions),
                                                  [](const TypeDefinition& D) {
                                                    return D.Colonne == TypeColonneProfil::Base;
                                                  }) -
                                     std::begin(Definitions)) +
                 1);
    AfficherBulleCellule(*ListeProfils, Souris->modifiers(), Souris->position().toPoint().x(),
                         Souris->position().toPoint().y(), Toujours,
                         [this](int Colonne, int Ligne, std::string& Texte, QRect&) {
                           // The column comes counted from 1 and ColonneDe expects it from 0. The
                           // row comes as an element number, and LigneElement turns it into the
                           // grid row that TexteBulle needs.
                           Texte = TexteBulle(ColonneDe(Colonne - 1), ListeProfils->LigneElement(Ligne));
                         });
  }
  return TFiche::eventFilter(Objet, Evenement);
}

// Gives each column its handlers: the header's drawing, the creation row's drawing, the cell's
// drawing and the entry. They run long after this loop has ended, so they capture Titre, Groupe
// and Colonne by value; a reference would dangle.
void TFicheListeProfilsServeur::CreerColonnes() {
  TTyxStringList& L = *ListeProfils;
  for (const TypeDefinition& D : Definitions) {
    const std::string Titre = TraduireCle(D.CleTitre);
    const std::string Groupe = D.CleGroupe ? TraduireCle(D.CleGroupe) : std::string();
    const TypeColonneProfil Colonne = D.Colonne;
    L.AjouterColonne(
        D.Nom, LargeurColonneEntetes(D.Largeur, PoliceKy{"Arial", 12, true}, {Titre, Groupe}),
        [Titre, Groupe](TTyxStringList& Liste, int, int Ligne, uint8_t, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          C.Pinceau.Couleur = clBtnFace;
          C.Remplir(R);
          C.Police = PoliceKy{"Arial", 12, true};
          if (Ligne == 0) EcrireTexte(C, R, Groupe);
          if (Ligne == 1) EcrireTexte(C, R, Titre);
        },
        [Colonne](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          C.Pinceau.Couleur = clWindow;
          C.Remplir(R);
          // The other cells of the creation row stay blank, as a creation starts from the name
          // alone.
          if (Colonne != TypeColonneProfil::Nom) return;
          C.Police = PoliceKy{"Arial", PoliceKy::PixelsDePoints(8), true, clNavy};
          EcrireTexte(C, R, TraduireCle("ListeProfilsServeurEslLstConfigNouveau"));
        },
        [this, Colonne](TTyxStringList& Liste, int, int Ligne, uint8_t EtatCellule, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          const bool Selectionnee = (EtatCellule & gdSelected) != 0;
          // False when the profile has left the table since the last Rafraichir; the cell then
          // gets its background and nothing else.
          const bool Present = AllerALaLigne(Ligne);
          TCouleur Fond = Selectionnee ? clHighlight : clWindow;
          bool Italique = false;
          if (Present) {
            const TypeProfilServeur& P = *TableProfilsServeurs;
            const int32_t Numero = P.Numero();
            const bool Ici = ProfilServeurSurCePoste();
            // Italics mark a profile that does not belong to this machine.
            Italique = !Ici;
            // A selected row keeps the highlight colour, so neither the frozen colour nor the
            // served one is looked up for it.
            if (!Selectionnee) {
              if (CelluleProfilFigee(Colonne, P.Publie(), P.Charge(), UtilisateurAdministre(Numero)))
                Fond = CouleurCelluleProfilFigee;
              // Set after the frozen colour, so the served profile's row has one colour across all
              // its cells. The test against 0 covers the case where no profile is served.
              if (Numero == NumeroProfilCourant && NumeroProfilCourant != 0) Fond = EtatListeProfils.CouleurServi;
            }
          }
          C.Pinceau.Couleur = Fond;
          C.Remplir(R);
          // The served planning's row has a colour of its own, dark or light: its text follows it.
          C.Police = PoliceKy{"Arial", 12, false, Selectionnee ? clHighlightText : TexteLisibleSur(Fond)};
          // The row is found a second time because the tests of rights and of the machine made
          // above may have moved the cursors.
          if (!Present || !AllerALaLigne(Ligne)) return;
          const TypeProfilServeur& P = *TableProfilsServeurs;
          switch (Colonne) {
            case TypeColonneProfil::Etat: {
              const QImage& I = ImageEtat(P);
              // Centres the picture: in a row 18 pixels high, a picture of 16 leaves 1 pixel above
              // it.
              C.Dessiner(R.left() + (R.width() - I.width()) / 2, R.top() + (R.height() - I.height()) / 2, I);
              break;
            }
            case TypeColonneProfil::Nom:
              EcrireTexte(C, R, P.Nom(), Italique);
              break;
            case TypeColonneProfil::Base:
              EcrireTexte(C, R, SansDossier(P.FichierBase()), Italique);
              break;
            case TypeColonneProfil::Machine:
              // Red is used only where the text still has the normal colour; on a highlighted or
              // dark background the readable colour already chosen is kept.
              if (Italique && C.Police.Couleur == clWindowText) C.Police.Couleur = clRed;
              EcrireTexte(C, R, TexteMachineProfil(P), Italique);
              break;
            case TypeColonneProfil::Administrateurs:
              EcrireTexte(C, R, CodesAdministrateurs(P.Numero()), Italique);
              break;
            case TypeColonneProfil::Port:
              EcrireTexte(C, R, P.Port(), Italique);
              break;
            case TypeColonneProfil::Aucune:
              break;
          }
        },
        [this, Colonne](TTyxStringList&, int Col, int Ligne, bool& Continuer,
                        TypeToucheDeValidation& Touche) {
          Continuer = false;
          const bool Creation = Ligne == ListeProfils->LigneCreation();
          // A new profile has no record yet, so there is nothing for the other columns to edit;
          // SaisirNom gives it its port.
          if (Creation && Colonne != TypeColonneProfil::Nom) return;
          switch (Colonne) {
            case TypeColonneProfil::Nom:
              SaisirNom(Col, Ligne, Continuer, Touche);
              break;
            case TypeColonneProfil::Port:
              SaisirPort(Col, Ligne, Continuer);
              break;
            case TypeColonneProfil::Base:
              EditerBase(Ligne, Continuer);
              break;
            case TypeColonneProfil::Machine:
              EditerMachine(Ligne, Continuer);
              break;
            case TypeColonneProfil::Administrateurs:
              EditerAdministrateurs(Ligne, Continuer);
              break;
            case TypeColonneProfil::Etat:
            case TypeColonneProfil::Aucune:
              break;
          }
        },
        {});
  }
  // The state is never edited; a creation asks only the name, and one row at a time.
  L.DefinirEditable(L.NumeroColonne("Etat"), false);
  L.SurTerminerCreation = [](TTyxStringList&) { return false; };
}

// Takes the panel back from its host. A Qt parent destroys its children, so a panel left in the
// host would live and die with the host and not with this form, whose handlers it calls.
void TFicheListeProfilsServeur::RendrePanneau() {
  // Already at home: a second call changes nothing and does not add the panel to the layout twice.
  if (PanelPrincipal->parentWidget() == this) return;
  if (QWidget* Hote = PanelPrincipal->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelPrincipal);
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

void TFicheListeProfilsServeur::resizeEvent(QResizeEvent* Evenement) {
  TFiche::resizeEvent(Evenement);
  PanelPrincipalPostResize();
}

// Places the children by hand. For a panel of 760 by 360 and margins of 4, the width is 752, the
// button bar starts at 326 and the list runs from 24 over 302 pixels; each button is 374 wide, the
// second starting at 382 and ending at 756. The lower limits keep at least 60 pixels for the list,
// so in a very low panel the buttons slide out of view.
void TFicheListeProfilsServeur::PanelPrincipalPostResize() {
  constexpr int Marge = 4;
  constexpr int HauteurTitre = 24;
  constexpr int HauteurBoutons = 34;
  const int Largeur = std::max(PanelPrincipal->width() - 2 * Marge, 200);
  const int Hauteur = PanelPrincipal->height();
  LabelTitre->setGeometry(Marge, 0, Largeur, HauteurTitre);
  const int HautBoutons = std::max(Hauteur - HauteurBoutons, HauteurTitre + 60);
  PanelBoutons->setGeometry(0, HautBoutons, PanelPrincipal->width(), HauteurBoutons);
  const int LargeurBouton = std::max((Largeur - Marge) / 2, 80);
  BoutonRaccourci->setGeometry(Marge, 4, LargeurBouton, HauteurBoutons - 8);
  BoutonSupprimer->setGeometry(2 * Marge + LargeurBouton, 4, LargeurBouton, HauteurBoutons - 8);
  ListeProfils->setGeometry(Marge, HauteurTitre, Largeur, HautBoutons - HauteurTitre);
  // The base column takes what the others leave, a vertical bar's room kept.
  TTyxStringList& L = *ListeProfils;
  const int Barre = L.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &L);
  // Each other column costs its width plus 1 pixel for the grid line. With a width of 752, a bar
  // of 17 and the others at 16, 150, 100, 60 and 60, 731 - 386 - 5 leaves 340, and the base column
  // gets 339. It does not go below 40, even if the columns then exceed the list's width.
  int Reste = Largeur - Barre - 4;
  int Base = -1;
  for (int C = 0; C < L.ColCount(); ++C) {
    if (ColonneDe(C) == TypeColonneProfil::Base)
      Base = C;
    else
      Reste -= L.GetColWidths(C) + 1;
  }
  if (Base >= 0) L.SetColWidths(Base, std::max(Reste - 1, 40));
}

// ---------------------------------------------------------------------------- rows

TypeColonneProfil TFicheListeProfilsServeur::ColonneDe(int Colonne) const {
  // Goes from the displayed place to the column's name, then to its type, so the answer holds even
  // when the columns are not shown in the order of Definitions. Colonne counts from 0 and the list
  // from 1, hence the + 1.
  const std::string Nom = ListeProfils->NomColonne(ListeProfils->ColonneAffichee(Colonne + 1));
  for (const TypeDefinition& D : Definitions)
    if (Nom == D.Nom) return D.Colonne;
  return TypeColonneProfil::Aucune;
}

// The reverse of AllerALaLigne: the index in FLignes plus 1 is the element number, so a profile at
// index 2 is element 3. Answers -1 for a profile that is not listed.
int TFicheListeProfilsServeur::LigneProfil(int32_t Numero) const {
  for (size_t i = 0; i < FLignes.size(); ++i)
    if (FLignes[i] == Numero) return ListeProfils->LigneElement(static_cast<int>(i) + 1);
  return -1;
}

// Turns a grid row into a profile number through FLignes, then searches the table for it. On
// success the cursor is left on the profile; a caller that must not disturb it holds a
// TPositionTable. False for a row outside the listed profiles and for a profile deleted since the
// last refresh.
bool TFicheListeProfilsServeur::AllerALaLigne(int Ligne) const {
  if (!TableProfilsServeurs) return false;
  const int Rang = ListeProfils->NumeroElement(Ligne) - 1;
  if (Rang < 0 || Rang >= static_cast<int>(FLignes.size())) return false;
  return TrouverProfilServeurParNumero(FLignes[static_cast<size_t>(Rang)]);
}

// Answers 0 unless exactly one row is selected, so a multiple selection disables both buttons and
// the actions that start from here. The number comes from FLignes and the profile may be gone from
// the table, so callers search for it again.
int32_t TFicheListeProfilsServeur::ProfilSelectionne() const {
  const TTyxStringList& L = *ListeProfils;
  if (L.NombreElements() != 1) return 0;
  const int Rang = L.Element(1) - 1;
  if (Rang < 0 || Rang >= static_cast<int>(FLignes.size())) return 0;
  return FLignes[static_cast<size_t>(Rang)];
}

// Reads the profile numbers afresh. FLignes must be complete before ChargerLignes, because the
// drawing finds its profiles through it.
void TFicheListeProfilsServeur::Rafraichir() {
  FLignes.clear();
  if (TableProfilsServeurs) {
    TPositionTable Position(TableProfilsServeurs);
    const int32_t Nombre = XiNombreEnregistrements(TableProfilsServeurs);
    for (int32_t P = 1; P <= Nombre; ++P) {
      if (!XiPositionner(TableProfilsServeurs, 1, static_cast<uint32_t>(P))) break;
      FLignes.push_back(TableProfilsServeurs->Numero());
    }
  }
  TTyxStringList& L = *ListeProfils;
  L.ChargerLignes(static_cast<int>(FLignes.size()), 0, 0);
  // The number of rows may be unchanged while a name or a state has changed, so the repaint is
  // asked for explicitly.
  L.viewport()->update();
  MettreAJourBoutons();
}

void TFicheListeProfilsServeur::MettreAJourBoutons() {
  const int32_t Numero = ProfilSelectionne();
  // These starting values keep both buttons disabled when the selected profile is not found.
  bool Ici = false, Charge = true;
  if (Numero != 0 && TableProfilsServeurs) {
    TPositionTable Position(TableProfilsServeurs);
    if (TrouverProfilServeurParNumero(Numero)) {
      Ici = ProfilServeurSurCePoste();
      Charge = TableProfilsServeurs->Charge();
    }
  }
  // The console never runs as a service.
  BoutonRaccourci->setEnabled(Numero != 0 && Ici);
  // The same conditions as for a deletion in the list: not loaded, and administered by the
  // logged-in user.
  BoutonSupprimer->setEnabled(Numero != 0 && !Charge && UtilisateurAdministre(Numero));
}

void TFicheListeProfilsServeur::ListeProfilsSurSelection() {
  const int32_t Numero = ProfilSelectionne();
  // No position is held here: the table is meant to stay on the selected profile.
  if (Numero != 0) TrouverProfilServeurParNumero(Numero);
  MettreAJourBoutons();
  // A host that gave a callback takes over the refresh entirely; the form does not reload its rows
  // as well.
  if (EtatListeProfils.Rafraichir)
    EtatListeProfils.Rafraichir();
  else
    Rafraichir();
}

// Called when a request to the controller fails. The refresh brings back the table's values in
// place of what the user had entered.
void TFicheListeProfilsServeur::ControleurInjoignable() {
  InformerUtilisateur(TraduireCle("ListeProfilsServeurControleurInjoignable"));
  Rafraichir();
}

// ---------------------------------------------------------------------------- requests

bool TFicheListeProfilsServeur::ListeProfilsRequeteCreation() {
  TPositionTable Position(TableUtilisateurs);
  // The two tests of rights bear on the current user, so he must be found first. No existing
  // profile is involved, hence the general right and not UtilisateurAdministre.
  if (AllerAUtilisateurConnecte() && (EstSuperviseur() || EstAdministrateur())) return true;
  RefuserUtilisateur("ListeProfilsServeurNetUserUtilisateurNEstPasAdministrateur");
  return false;
}

bool TFicheListeProfilsServeur::ListeProfilsRequeteModification(int Ligne) {
  // Stays 0 for a row without a profile, which is then refused in the same way as a missing right.
  int32_t Numero = 0;
  {
    TPositionTable Position(TableProfilsServeurs);
    if (AllerALaLigne(Ligne)) Numero = TableProfilsServeurs->Numero();
  }
  if (Numero != 0 && UtilisateurAdministre(Numero)) return true;
  RefuserUtilisateur("ListeProfilsServeurNEstPasAdministrateurDuServeur");
  return false;
}

// A loaded profile is refused without a message; otherwise the right needed is the one for a
// change, with its message.
bool TFicheListeProfilsServeur::ListeProfilsRequeteSuppression(int Ligne) {
  {
    TPositionTable Position(TableProfilsServeurs);
    if (AllerALaLigne(Ligne) && TableProfilsServeurs->Charge()) return false;
  }
  return ListeProfilsRequeteModification(Ligne);
}

// ---------------------------------------------------------------------------- entries

void TFicheListeProfilsServeur::SaisirNom(int Colonne, int Ligne, bool& Continuer,
                                          TypeToucheDeValidation& Touche) {
  Continuer = false;
  if (!TableProfilsServeurs) return;
  const bool Creation = Ligne == ListeProfils->LigneCreation();
  // Stays 0 for a creation, so any profile that bears the name counts as another one. When profile
  // 4 is renamed, finding itself under the same name is no conflict.
  int32_t Numero = 0;
  std::string Texte;
  if (!Creation) {
    // A profile in service keeps its name: the entry does not open.
    if (!AllerALaLigne(Ligne) || TableProfilsServeurs->Publie()) return;
    Numero = TableProfilsServeurs->Numero();
    Texte = TableProfilsServeurs->Nom();
  }
  if (!SaisirDansCellule(*ListeProfils, TypeDonneeSaisie::tdsTexte, Colonne, Ligne, LongueurNom, 0, false, {},
                         Touche, Texte))
    return;
  const std::string Nom = RognerBlancs(Texte);
  if (Nom.empty()) return;
  bool Pris;
  {
    TPositionTable Position(TableProfilsServeurs);
    // Checked after the entry, on the trimmed name, so "Lycee A " clashes with an existing "Lycee
    // A".
    Pris = TrouverProfilServeurParNom(Nom) && TableProfilsServeurs->Numero() != Numero;
  }
  if (Pris) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurEslEditionProfilsServeurNomDejaUtilise"));
    Rafraichir();
    return;
  }
  if (Creation) {
    TypeProfilServeur Profil;
    InitialiserProfilServeur(Profil);
    Profil.SetNom(Nom);
    Profil.SetPort(std::to_string(TrouverPortLibre(PremierPortProfil)));
    if (!CreerProfilServeurDistant(Profil)) {
      ControleurInjoignable();
      return;
    }
    // The controller answers before its order adds the row.
    const bool Trouve = plateforme::BoucleCourante()->PomperEtAttendre(
        [&Nom] { return TrouverProfilServeurParNom(Nom); }, DelaiOrdreMs);
    // When the row has not come in time, the assignment below is left out and the list is just
    // read again.
    if (Trouve) {
      // The wait's last search left the cursor on the new profile, so its number can be read
      // directly. It is kept in a variable because the searches and the request that follow need
      // it.
      const int32_t NouveauProfil = TableProfilsServeurs->Numero();
      TPositionTable Utilisateurs(TableUtilisateurs), Groupes(TableGroupesUtilisateurs);
      // A creator who is not the supervisor is put into the administration group for this profile,
      // so that he can go on to change it. The order counts: the user is found before
      // EstSuperviseur judges him, and the group before its number is read.
      if (AllerAUtilisateurConnecte() && !EstSuperviseur() &&
          TrouverGroupeUtilisateursParNom(NomGroupeAdministration) &&
          !AffecterUtilisateur(EtatListeProfils.NumeroUtilisateur, TableGroupesUtilisateurs->Numero(), NouveauProfil)) {
        ControleurInjoignable();
        return;
      }
    }
  } else {
    // The entry pumped the loop: the row is found again.
    if (!TrouverProfilServeurParNumero(Numero)) return;
    // An unchanged name costs no request.
    if (TableProfilsServeurs->Nom() == Nom) return;
    TypeProfilServeur Copie = CopieProfil();
    Copie.SetNom(Nom);
    if (!EnregistrerProfilServeurDistant(Copie)) {
      ControleurInjoignable();
      return;
    }
  }
  Rafraichir();
}

void TFicheListeProfilsServeur::SaisirPort(int Colonne, int Ligne, bool& Continuer) {
  Continuer = false;
  if (!AllerALaLigne(Ligne)) return;
  // The port of a profile in service cannot change, and here the user is told so.
  if (TableProfilsServeurs->Publie()) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurPlanningEnService"),
                        TraduireCle("SupEditeModificationImpossible"));
    return;
  }
  const int32_t Numero = TableProfilsServeurs->Numero();
  const std::string Avant = TableProfilsServeurs->Port();
  std::string Texte = Avant;
  bool Resultat = false;
  SaisirPortCellule(Texte, ProtocolePortTcp, *ListeProfils, 0, Resultat, {Colonne, Ligne}, Colonne);
  if (!Resultat) return;
  // Blanks go before the comparison: "49 500" typed over "49500" is no change and sends nothing.
  // The profile is searched again because the entry may have run the loop and moved the cursor or
  // removed the row.
  Texte = SansBlancs(Texte);
  if (Texte == Avant || !TrouverProfilServeurParNumero(Numero)) return;
  if (PortUtiliseParUnAutreProfil(Texte, Numero)) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurEslEditionProfilsServeurPortTCPDejaUtilise"));
    Rafraichir();
    return;
  }
  // The check above walked through the table; CopieProfil copies the current record, so the cursor
  // must be back on this profile.
  TrouverProfilServeurParNumero(Numero);
  TypeProfilServeur Copie = CopieProfil();
  Copie.SetPort(Texte);
  if (!EnregistrerProfilServeurDistant(Copie)) {
    ControleurInjoignable();
    return;
  }
  Rafraichir();
}

// Edits no path: a click on the base cell starts loading the profile. A loaded profile is refused
// first, then one that belongs to another machine, each with its own message.
void TFicheListeProfilsServeur::EditerBase(int Ligne, bool& Continuer) {
  Continuer = false;
  if (!AllerALaLigne(Ligne)) return;
  if (TableProfilsServeurs->Charge()) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurPlanningDejaChargeParAutreServeur"),
                        TraduireCle("ListeProfilsServeurChargementImpossible"));
    return;
  }
  if (!ProfilServeurSurCePoste()) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurCePlanningNEstPasAssocieAuPosteLocal"),
                        TraduireCle("ListeProfilsServeurImpossibleChargerCePlanning"));
    return;
  }
  // Takes its profile from the selection and not from Ligne, and tests the state again itself.
  ChargerProfilSelectionne();
}

// A machine is not typed in; the cell only offers to remove the link to the present one, and not
// while the profile is loaded.
void TFicheListeProfilsServeur::EditerMachine(int Ligne, bool& Continuer) {
  Continuer = false;
  if (!AllerALaLigne(Ligne)) return;
  const std::string Titre = TraduireCle("ListeProfilsServeurEslPrincipalImpossibleModiferPoste");
  if (TableProfilsServeurs->Charge()) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurPlanningCharge"),
                        TraduireCle("SupEditeModificationImpossible"));
    return;
  }
  const std::string Explication = TraduireCle("ListeProfilsServeurEslPrincipalExplicationsPosteAssocie");
  // Nothing to remove, so the explanation is shown without a question. The name is tested too, as
  // the text is empty whenever the address is zero.
  if (TexteMachineProfil(*TableProfilsServeurs).empty() && TableProfilsServeurs->NomHote().empty()) {
    InformerUtilisateur(Explication, Titre);
    return;
  }
  const int32_t Numero = TableProfilsServeurs->Numero();
  // The profile is searched after the answer, as it may have gone or the cursor moved while the
  // question was open.
  if (!ConfirmerUtilisateur(
          Explication + " " + TraduireCle("ListeProfilsServeurEslPrincipalVoulezVousSupprimer"), Titre) ||
      !TrouverProfilServeurParNumero(Numero))
    return;
  TypeProfilServeur Copie = CopieProfil();
  Copie.SetNomHote("");
  // Name and address are cleared together, and the whole address rather than the four bytes shown;
  // a leftover address would still be displayed.
  std::fill(Copie.AdresseHote().begin(), Copie.AdresseHote().end(), uint8_t{0});
  if (!EnregistrerProfilServeurDistant(Copie)) {
    ControleurInjoignable();
    return;
  }
  Rafraichir();
}

// Makes no test of the loaded state, in line with CelluleProfilFigee, which leaves this column
// open even in service. The list is read again only when the chooser answers True.
void TFicheListeProfilsServeur::EditerAdministrateurs(int Ligne, bool& Continuer) {
  Continuer = false;
  if (!AllerALaLigne(Ligne)) return;
  if (ChoisirAdministrateursProfil(ListeProfils, TableProfilsServeurs->Numero(), true)) Rafraichir();
}

// Reached from the button and from the list. The loaded state is tested again here, since it may
// have changed after the button was enabled.
void TFicheListeProfilsServeur::SupprimerProfilSelectionne() {
  const int32_t Numero = ProfilSelectionne();
  if (Numero == 0 || !TrouverProfilServeurParNumero(Numero)) return;
  if (TableProfilsServeurs->Charge()) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurImpossibleSupprimerProfilUtilise"));
    return;
  }
  if (!ConfirmerUtilisateur(TraduireCle("ListeProfilsServeurConfirmezSuppressionDuServeurSelectionne")) ||
      !TrouverProfilServeurParNumero(Numero))
    return;
  // Takes no argument and so works on the table's current record, which is why the profile is
  // found again right after the confirmation.
  if (!SupprimerProfilServeurDistant()) {
    ControleurInjoignable();
    return;
  }
  // The selection is by element number: after element 3 is deleted, the former element 4 would
  // take its place and appear selected.
  ListeProfils->ViderElements();
  MettreAJourBoutons();
  Rafraichir();
}

void TFicheListeProfilsServeur::BoutonRaccourciClick() {
  // An open cell entry is ended before the selection is read.
  if (EntreeEnCours()) TerminerSaisie(false);
  const int32_t Numero = ProfilSelectionne();
  if (Numero != 0) CreerRaccourciProfilServeur(Numero);
}

// Runs the checks in a set order: loaded state, password, agreement to replace the current
// profile, unloading, then loading. A refusal before the unloading leaves the current planning
// running.
void TFicheListeProfilsServeur::ChargerProfilSelectionne() {
  const int32_t Numero = ProfilSelectionne();
  if (Numero == 0 || !TrouverProfilServeurParNumero(Numero)) return;
  if (TableProfilsServeurs->Charge()) {
    InformerUtilisateur(TraduireCle("ListeProfilsServeurPlanningDejaChargeParAutreServeur"),
                        TraduireCle("ListeProfilsServeurChargementImpossible"));
    return;
  }
  if (!ConfirmerMotDePasseUtilisateur(Numero, ConfirmationAdministrateurPlanning)) return;
  if (NumeroProfilCourant != 0) {
    if (!ConfirmerUtilisateur(TraduireCle("ListeProfilsServeurPlanningDejaCharge"),
                              TraduireCle("ListeProfilsServeurChargementDUnPlanning")))
      return;
    // A missing callback or a refused unloading stops here, so the new profile is not loaded over
    // the current one.
    if (!EtatListeProfils.Decharger || !EtatListeProfils.Decharger()) return;
  }
  if (EtatListeProfils.Charger) EtatListeProfils.Charger(Numero);
}

// Gives the text of the drawn cell, but with the full path for the base and words for the state.
// The position is held because the pointer merely passing over a row must not change the current
// profile. A missing row gives an empty text.
std::string TFicheListeProfilsServeur::TexteBulle(TypeColonneProfil Colonne, int Ligne) {
  TPositionTable Position(TableProfilsServeurs);
  if (!AllerALaLigne(Ligne)) return {};
  const TypeProfilServeur& P = *TableProfilsServeurs;
  switch (Colonne) {
    case TypeColonneProfil::Etat: {
      // Tested in the same order as in ImageEtat, so that the words agree with the disc's colour.
      std::string T = TraduireCle(P.Publie() ? "ListeProfilsServeurEslPrincipalPlanningChargeEtBaseEnService"
                                  : P.Charge() ? "ListeProfilsServeurEslPrincipalPlanningArrete"
                                               : "ListeProfilsServeurEslPrincipalPlanningNonCharge");
      if (NumeroProfilCourant != 0 && P.Numero() == NumeroProfilCourant)
        T += " " + TraduireCle("ListeProfilsServeurEslPrincipalPlanningSurCeServeur");
      return T;
    }
    case TypeColonneProfil::Nom:
      return P.Nom();
    case TypeColonneProfil::Base:
      return P.FichierBase();
    case TypeColonneProfil::Machine:
      return TexteMachineProfil(P);
    case TypeColonneProfil::Administrateurs:
      return CodesAdministrateurs(P.Numero());
    case TypeColonneProfil::Port:
      return P.Port();
    case TypeColonneProfil::Aucune:
      break;
  }
  return {};
}

// ---------------------------------------------------------------------------- routines

TFicheListeProfilsServeur* FicheListeProfilsServeur() {
  return FicheListeProfils;
}

void AfficherListeProfilsServeur(TTyxCustomPanel& Hote, int32_t NumeroUtilisateur, TCouleur CouleurTitre,
                                 TypeRappelRafraichir Rafraichir, TypeRappelCharger Charger,
                                 TypeRappelDecharger Decharger, TCouleur CouleurServi) {
  // Tested before anything is stored: a refused call leaves the callbacks of the panel on show in
  // place.
  if (!TableProfilsServeurs || EtatListeProfils.Affiche) return;
  // Forms hidden earlier are still waiting for their release; it is done here, before a new one is
  // made.
  LibererFichesDifferees();
  // The state must be filled before the form is created, since FormCreate takes the title's colour
  // from it and the drawing needs the user and the served colour.
  EtatListeProfils.NumeroUtilisateur = NumeroUtilisateur;
  EtatListeProfils.CouleurTitre = CouleurTitre;
  EtatListeProfils.Rafraichir = std::move(Rafraichir);
  EtatListeProfils.Charger = std::move(Charger);
  EtatListeProfils.Decharger = std::move(Decharger);
  EtatListeProfils.CouleurServi = CouleurServi;
  FicheListeProfils = TFiche::Creer<TFicheListeProfilsServeur>();
  EtatListeProfils.Affiche = true;
  // The panel alone goes into the host; the form object stays behind it and keeps the rows and the
  // handlers.
  Hote.Disposition().Ajouter(FicheListeProfils->PanelPrincipal, TypeAlignement::alClient);
  // Qt hides a widget when its parent changes, so it must be shown again.
  FicheListeProfils->PanelPrincipal->show();
  FicheListeProfils->PanelPrincipalPostResize();
}

// Calling it with nothing on show has no effect. The panel goes back to its form before the
// release, so that the two are freed together.
void MasquerListeProfilsServeur() {
  if (!FicheListeProfils) return;
  // A chooser of administrators left open is cancelled: it works on this panel's rows.
  if (auto* Choix = dynamic_cast<TEcranSelec*>(QApplication::activeModalWidget()))
    Choix->DefinirModalResult(mrCancel);
  FicheListeProfils->RendrePanneau();
  EtatListeProfils.Affiche = false;
  // Each showing gives its own callbacks: none outlives the panel.
  EtatListeProfils.Rafraichir = nullptr;
  EtatListeProfils.Charger = nullptr;
  EtatListeProfils.Decharger = nullptr;
  // Deferred because the call may come from one of the form's own handlers, which must still be
  // able to return into a living object.
  DifferLiberationFiche(FicheListeProfils);
  FicheListeProfils = nullptr;
}

void RafraichirListeProfils() {
  // Does nothing while the panel is hidden, so callers need not know whether it is on show.
  if (FicheListeProfils && EtatListeProfils.Affiche) FicheListeProfils->Rafraichir();
}

void MettreAJourBoutonsProfils() {
  if (FicheListeProfils) FicheListeProfils->MettreAJourBoutons();
}

// Loads the selected profile for a command given outside the list, with the same order as
// ChargerProfilSelectionne: right, agreement, unloading, loading. A missing VerifierLogin counts
// as a refusal, and so does a missing Decharger when a profile is current.
void ChargerPlanningSelectionne(const TypeActionsChargementPlanning& Actions) {
  if (EntreeEnCours()) return;
  // With the list hidden there is no selection to load: this call just shows the list, and a later
  // one can load.
  if (!FicheListeProfils || !EtatListeProfils.Affiche) {
    if (Actions.AfficherPlannings) Actions.AfficherPlannings();
    return;
  }
  const int32_t Numero = FicheListeProfils->ProfilSelectionne();
  {
    TPositionTable Position(TableProfilsServeurs);
    // Nothing selected, a profile gone or one already loaded ends the command without a message.
    // The block gives the table's position back before the login is asked for.
    if (Numero == 0 || !TrouverProfilServeurParNumero(Numero) || TableProfilsServeurs->Charge()) return;
  }
  if (!Actions.VerifierLogin || !Actions.VerifierLogin(Numero)) return;
  if (NumeroProfilCourant != 0) {
    if (!ConfirmerUtilisateur(TraduireCle("KyServeurPrincipalNouveauListeProfilsServeurPlanningDejaCharge")))
      return;
    if (!Actions.Decharger || !Actions.Decharger()) return;
  }
  if (Actions.Charger) Actions.Charger(Numero);
}

// Binds the actions to the server's form. They hold Serveur by reference, which is enough because
// they are used within this call and not stored.
void ChargerPlanningSelectionne(TFormServeurPrincipalNouveau& Serveur,
                                const std::function<void()>& AfficherPlannings) {
  ChargerPlanningSelectionne(TypeActionsChargementPlanning{
      [&Serveur](int32_t Numero) {
        // Set before each check, so that an earlier login does not decide what this one asks.
        Serveur.DemanderLoginAdministrateur = true;
        return Serveur.VerifierLoginAdministrateur(false, Numero);
      },
      [&Serveur] { return Serveur.DechargerPlanning(); },
      [&Serveur](int32_t Numero) { return Serveur.ChargerPlanning(Numero); }, AfficherPlannings});
}

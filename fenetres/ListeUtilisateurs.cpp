/*
 * Shows the users as an editable grid inside a host panel and turns cell edits and deletions into
 * requests to the controller. The grid keeps only user numbers and index positions; to draw, hint
 * or edit a row, the code first moves the shared TableUtilisateurs to that user and then reads the
 * current row. A text edit checks the rights, opens the entry, finds the row again, sends a copy
 * of it and rebuilds the rows. A single form exists at a time, and its main panel is lent to the
 * host between opening and closing.
 */
#include "fenetres/ListeUtilisateurs.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "fenetres/Administrant.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Protocole.h"
#include "runtime/Xi.h"
#include "ui/Alignement.h"
#include "ui/Canevas.h"
#include "ui/DessinTexte.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/Ressources.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace {

// The open page, null when closed. The opening, closing and refresh routines at the end all go by
// it.
TFicheListeUtilisateurs* FicheListe = nullptr;

// Three, as the login dialog takes them: a shorter field could not type the codes in use.
constexpr int LongueurCode = 3;
constexpr int LongueurNom = 32;
// Bounds both what can be typed and the number of stars drawn.
constexpr int LongueurMotDePasse = 12;
constexpr int Marge = 5;
// How long a created user's row is awaited after the controller's answer.
constexpr uint32_t DelaiOrdreMs = 10000;

// Nom is the key by which ColonneDe recognises a column later, so it must stay unique. CleIndice
// may be null, and the column then gets an empty hint.
struct TypeDefinition {
  const char* Nom;
  int Largeur;
  const char* CleTitre;
  const char* CleIndice;
  TypeColonneUtilisateur Colonne;
};
const TypeDefinition Definitions[] = {
    {"00", 40, "EcrListeUtilisateursCode", nullptr, TypeColonneUtilisateur::Code},
    {"01", 150, "ListeUtilisateursSupConstNom", nullptr, TypeColonneUtilisateur::Nom},
    {"02", 32, "ListeUtilisateursSupConstAdministrateurs", "ListeUtilisateursAutorisesAdministrateurs",
     TypeColonneUtilisateur::Administrateur},
    {"03", 100, "EcrListeUtilisateursMotDePasse", nullptr, TypeColonneUtilisateur::MotDePasse},
    {"04", 16, "EcrListeUtilisateursV", "EcrListeUtilisateursHintVerrouillageMotDePasse",
     TypeColonneUtilisateur::Verrou},
};

// Both images are loaded once, on the first call, and kept until the program ends. A name other
// than COCHEVERTE gives the padlock.
const QImage& Image(const char* Nom) {
  static const std::unique_ptr<TBitmap> Coche = ChargerImageRessource<TBitmap>("COCHEVERTE");
  static const std::unique_ptr<TBitmap> Cadenas = ChargerImageRessource<TBitmap>("CADENASROUGE");
  return std::string_view(Nom) == "COCHEVERTE" ? Coche->Image : Cadenas->Image;
}

// The current user row with a password holder of its own: what is sent never shares the row's,
// which the controller's order (or a deletion) may change or free while the send waits.
struct TCopieUtilisateur {
  TypeUtilisateur Ligne;
  TMotDePasse Detenteur;

  // The code is copied while Ligne.MotDePasse still points to the row's holder; only then is the
  // pointer turned to Detenteur. In the other order the copy would read its own empty holder. A
  // row without a holder also ends up with one here.
  TCopieUtilisateur() : Ligne(*TableUtilisateurs) {
    if (Ligne.MotDePasse) Detenteur.SetCode(Ligne.MotDePasse->Code());
    Ligne.MotDePasse = &Detenteur;
  }
  // Not copyable: a copied Ligne.MotDePasse would still point to the Detenteur of the source and
  // dangle once that one is gone.
  TCopieUtilisateur(const TCopieUtilisateur&) = delete;
  TCopieUtilisateur& operator=(const TCopieUtilisateur&) = delete;
};

// The decoded password of the current user, empty for the no-password marker.
std::string MotDePasseClair() {
  if (!TableUtilisateurs->MotDePasse || EstMotDePasseVide(*TableUtilisateurs->MotDePasse)) return {};
  return TableUtilisateurs->MotDePasse->GetTexte();
}

// The refusals that name the user: the key's text, then " '<name>' !".
void RefuserPour(const char* Cle) {
  // Reads the name from the current row, so the table must stand on the user concerned when this
  // is called.
  InformerUtilisateur(TraduireCle(Cle) + " '" + TableUtilisateurs->Nom.Texte() + "' !");
}

void EcrireTexte(TCanevas& C, const QRect& R, const std::string& T) {
  C.Pinceau.Vide = true;
  C.TexteDans(R.adjusted(3, 0, -1, 0), T, Qt::AlignLeft | Qt::AlignVCenter);
}

// Centres without scaling: an image 16 wide in a cell 32 wide starts 8 pixels in. An image larger
// than the cell gets a negative offset and spills over both sides.
void DessinerAuCentre(TCanevas& C, const QRect& R, const QImage& I) {
  C.Dessiner(R.left() + (R.width() - I.width()) / 2, R.top() + (R.height() - I.height()) / 2, I);
}

}  // namespace

// On the supervisor's row everything is frozen except the password, and that only for the
// supervisor. On other rows just the administrator column is frozen, for anyone but the
// supervisor. The cell drawing uses this for its colour while the entry methods make their own
// tests, so a change of rule has to be made in both.
bool CelluleUtilisateurFigee(TypeColonneUtilisateur Colonne, bool LigneSuperviseur,
                             bool AdministrantSuperviseur) {
  if (LigneSuperviseur) return Colonne != TypeColonneUtilisateur::MotDePasse || !AdministrantSuperviseur;
  return Colonne == TypeColonneUtilisateur::Administrateur && !AdministrantSuperviseur;
}

// One star per character up to the entry limit: 5 characters give 5 stars, 20 give 12.
std::string EtoilesMotDePasse(const std::string& MotDePasse) {
  return std::string(std::min<size_t>(MotDePasse.size(), LongueurMotDePasse), '*');
}

// Builds the widgets only; texts, columns and handlers come in FormCreate. Everything visible
// hangs from PanelPrincipal, so that moving this one panel moves the whole page to a host and
// back.
TFicheListeUtilisateurs::TFicheListeUtilisateurs() {
  resize(640, 420);
  FDisposition = new TDispositionAlignee(this);
  PanelPrincipal = new TTyxPanel(this);
  PanelPrincipal->setObjectName("PanelPrincipal");
  PanelPrincipal->DefinirBevelOuter(TypeBiseau::bvNone);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
  ListeUtilisateurs = new TTyxSortedStringList(PanelPrincipal);
  ListeUtilisateurs->setObjectName("ListeUtilisateurs");
  PanelPourLabelCommentaire = new TTyxPanel(PanelPrincipal);
  PanelPourLabelCommentaire->setObjectName("PanelPourLabelCommentaire");
  PanelPourLabelCommentaire->DefinirBevelOuter(TypeBiseau::bvNone);
  LabelCommentaire = new QLabel(PanelPourLabelCommentaire);
  LabelCommentaire->setObjectName("LabelCommentaire");
  LabelCommentaire->setTextFormat(Qt::PlainText);
  LabelCommentaire->setWordWrap(true);
  LabelCommentaire->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelCommentaire->setFont(PoliceKy{"Arial", 12, false}.VersQFont());
  PanelPourLabelCommentaire->Disposition().Ajouter(LabelCommentaire, TypeAlignement::alClient);
  BoutonRecuperationUtilisateurs = new QPushButton(PanelPrincipal);
  BoutonRecuperationUtilisateurs->setObjectName("BoutonRecuperationUtilisateurs");
  BoutonRecuperationProfils = new QPushButton(PanelPrincipal);
  BoutonRecuperationProfils->setObjectName("BoutonRecuperationProfils");
}

// Closing clears FicheListe before the form is really freed, so another form may be open by the
// time this runs. The test keeps its pointer from being wiped.
TFicheListeUtilisateurs::~TFicheListeUtilisateurs() {
  if (FicheListe == this) FicheListe = nullptr;
}

void TFicheListeUtilisateurs::FormCreate() {
  TTyxStringList& L = ListeUtilisateurs->Liste();
  L.SetBorderStyle(TBorderStyle::bsSingle);
  L.SetDefaultRowHeight(18);
  L.SetFixedCols(0);
  L.SetTyxOptions(
      TTyxOptions{TTyxOption::AvecCreation, TTyxOption::AvecSuppression, TTyxOption::AvecModification});
  L.SetFixedRows(2);
  L.ShowTyxHint = true;
  LabelCommentaire->setText(VersQString(TraduireCle("EcrListeUtilisateursCommentaire1") + "\n" +
                                        TraduireCle("EcrListeUtilisateursCommentaire2") + "\n\n" +
                                        TraduireCle("EcrListeUtilisateursCommentaire6") + "\n" +
                                        TraduireCle("EcrListeUtilisateursCommentaire5")));
  BoutonRecuperationUtilisateurs->hide();
  BoutonRecuperationProfils->hide();

  // Each column gets a title drawer, a creation row drawer, a cell drawer and an entry handler.
  // They run long after this loop, hence Titre and Colonne captured by value. Titles are
  // translated once, here.
  for (const TypeDefinition& D : Definitions) {
    const std::string Titre = TraduireCle(D.CleTitre);
    const TypeColonneUtilisateur Colonne = D.Colonne;
    ListeUtilisateurs->AjouterColonne(
        D.Nom, LargeurColonneEntetes(D.Largeur, PoliceKy{"Arial", 12, true}, {Titre}),
        [Titre](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          C.Pinceau.Couleur = clBtnFace;
          C.Remplir(R);
          C.Police = PoliceKy{"Arial", 12, true};
          EcrireTexte(C, R, Titre);
        },
        [Colonne](TTyxStringList& Liste, int, int, uint8_t, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          C.Pinceau.Couleur = clWindow;
          C.Remplir(R);
          // On the creation row just the name column carries the "new" text; the others stay
          // blank.
          if (Colonne != TypeColonneUtilisateur::Nom) return;
          C.Police = PoliceKy{"Arial", PoliceKy::PixelsDePoints(8), true, clNavy};
          EcrireTexte(C, R, TraduireCle("SupConstNouveau1"));
        },
        [Colonne](TTyxStringList& Liste, int, int, uint8_t Etat, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          const bool Selectionnee = (Etat & gdSelected) != 0;
          // The drawer relies on the walk having moved the table to this row. Without a table or a
          // current row, only the background is painted.
          const bool Present = TableUtilisateurs && XiNumeroCourant(TableUtilisateurs) != 0;
          // EstSuperviseur reads the current row, so it is asked only once Present is known to be
          // true.
          const bool Figee =
              Present && CelluleUtilisateurFigee(Colonne, EstSuperviseur(), AdministrantEstSuperviseur);
          // Selection wins over the frozen colour, so a selected frozen cell looks like any other
          // selected one.
          C.Pinceau.Couleur = Selectionnee ? clHighlight : Figee ? CouleurCelluleFigee : clWindow;
          C.Remplir(R);
          C.Police = PoliceKy{"Arial", 12, false, Selectionnee ? clHighlightText : clWindowText};
          if (!Present) return;
          switch (Colonne) {
            case TypeColonneUtilisateur::Code:
              EcrireTexte(C, R, TableUtilisateurs->Code.Texte());
              break;
            case TypeColonneUtilisateur::Nom:
              EcrireTexte(C, R, TableUtilisateurs->Nom.Texte());
              break;
            case TypeColonneUtilisateur::Administrateur:
              if (TableUtilisateurs->Administrateur != 0) DessinerAuCentre(C, R, Image("COCHEVERTE"));
              break;
            case TypeColonneUtilisateur::MotDePasse:
              EcrireTexte(C, R, EtoilesMotDePasse(MotDePasseClair()));
              break;
            case TypeColonneUtilisateur::Verrou:
              // The padlock marks the value 0, when the password may not be changed.
              if (TableUtilisateurs->MotDePasseModifiable == 0) DessinerAuCentre(C, R, Image("CADENASROUGE"));
              break;
            case TypeColonneUtilisateur::Aucune:
              break;
          }
        },
        [this, Colonne](TTyxStringList&, int Col, int Ligne, bool& Continuer,
                        TypeToucheDeValidation& Touche) {
          switch (Colonne) {
            case TypeColonneUtilisateur::Code:
              SaisirCode(Col, Ligne, Continuer, Touche);
              break;
            case TypeColonneUtilisateur::Nom:
              SaisirNom(Col, Ligne, Continuer, Touche);
              break;
            case TypeColonneUtilisateur::Administrateur:
              // The two toggles open no entry field, so they need neither the column nor the
              // validation key.
              BasculerAdministrateur(Ligne, Continuer);
              break;
            case TypeColonneUtilisateur::MotDePasse:
              SaisirMotDePasse(Col, Ligne, Continuer, Touche);
              break;
            case TypeColonneUtilisateur::Verrou:
              BasculerVerrou(Ligne, Continuer);
              break;
            case TypeColonneUtilisateur::Aucune:
              Continuer = false;
              break;
          }
        },
        D.CleIndice ? TraduireCle(D.CleIndice) : std::string());
  }
  // Drawing walks the rows by moving the shared table, so its position is pushed before and popped
  // after. The two handlers must stay a pair.
  ListeUtilisateurs->SurSauverPointeurs = [this](TTyxSortedStringList&) {
    ListeUtilisateursSurSauverPointeurs();
  };
  ListeUtilisateurs->SurRestaurerPointeurs = [this](TTyxSortedStringList&) {
    ListeUtilisateursSurRestaurerPointeurs();
  };
  // First access and advance share one handler: each row is reached by its own number and not from
  // the one before, so the order of the walk does not matter.
  ListeUtilisateurs->SurAccederAuPremier = [this](TTyxSortedStringList&, TypeCellule Cellule) {
    ListeUtilisateursSurAvancer(Cellule);
  };
  ListeUtilisateurs->SurAvancer = [this](TTyxSortedStringList&, TypeCellule Cellule) {
    ListeUtilisateursSurAvancer(Cellule);
  };
  ListeUtilisateurs->SurSelection = [this](TTyxSortedStringList&) { ListeUtilisateursSurSelection(); };
  ListeUtilisateurs->SurSuppression = [this](TTyxSortedStringList&) { ListeUtilisateursSurSuppression(); };
  ListeUtilisateurs->SurContinuerEdition = [this](TTyxSortedStringList&, TypeCellule Cellule, int& Colonnes,
                                                  int& Lignes, TypeToucheDeValidation Touche) {
    ListeUtilisateursSurContinuerEdition(Cellule, Colonnes, Lignes, Touche);
  };
  ListeUtilisateurs->SurAccederInfoFantome = [this](TTyxSortedStringList&, int, int Ligne,
                                                    std::string& Texte) {
    ListeUtilisateursSurAccederInfoFantome(Ligne, Texte);
  };
  PanelPrincipal->OnPostResize = [this](TTyxCustomPanel&) { PanelPrincipalPostResize(); };
  // Comes last, when the columns and handlers needed to show the rows are in place.
  Rafraichir();
}

void TFicheListeUtilisateurs::FormDestroy() {}

void TFicheListeUtilisateurs::RendrePanneau() {
  // Already home: adding the panel again would register it twice with the alignment.
  if (PanelPrincipal->parentWidget() == this) return;
  // The host's layout must let go of the panel before it changes parent. Back under the form, the
  // panel is destroyed with it; left in the host, its handlers would keep using a freed form.
  if (QWidget* Hote = PanelPrincipal->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelPrincipal);
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

// The list takes the width of its columns plus a scroll bar, and the comment goes to its right.
// With a list 400 wide in a panel of 800, X is 5 + 400 + 10 = 415 and the comment gets 800 - 415 -
// 5 = 380. The minimums of 60 and 40 keep sizes positive in a tiny panel.
void TFicheListeUtilisateurs::PanelPrincipalPostResize() {
  TTyxStringList& L = ListeUtilisateurs->Liste();
  const int Barre = L.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &L);
  const int Largeur = ListeUtilisateurs->LargeurTotale() + Barre + Marge;
  const int Hauteur = std::max(PanelPrincipal->height() - 2 * Marge, 60);
  ListeUtilisateurs->setGeometry(Marge, Marge, Largeur, Hauteur);
  const int X = Marge + Largeur + 2 * Marge;
  PanelPourLabelCommentaire->setGeometry(X, Marge, std::max(PanelPrincipal->width() - X - Marge, 40), 140);
}

// ---------------------------------------------------------------------------- rows

TypeColonneUtilisateur TFicheListeUtilisateurs::ColonneDe(int Colonne) const {
  // The match is made on the column's name and not on its rank in Definitions. A name found
  // nowhere gives Aucune, which ValeurManquante treats as missing.
  const std::string Nom =
      ListeUtilisateurs->Liste().NomColonne(ListeUtilisateurs->Liste().ColonneAffichee(Colonne + 1));
  for (const TypeDefinition& D : Definitions)
    if (Nom == D.Nom) return D.Colonne;
  return TypeColonneUtilisateur::Aucune;
}

// The reverse of AllerALaLigne: user number to grid row, or -1 when the user is not listed.
// Elements count from 1 and FLignes from 0, hence the + 1.
int TFicheListeUtilisateurs::LigneUtilisateur(int32_t Numero) const {
  for (size_t i = 0; i < FLignes.size(); ++i)
    if (FLignes[i].Numero == Numero) return ListeUtilisateurs->Liste().LigneElement(static_cast<int>(i) + 1);
  return -1;
}

// Leaves the shared table on the row's user, which is what callers want; those that must not
// disturb it hold a TPositionTable around the call. False for a row outside FLignes, or when the
// user can no longer be found.
bool TFicheListeUtilisateurs::AllerALaLigne(int Ligne) {
  if (!TableUtilisateurs) return false;
  const int Rang = ListeUtilisateurs->Liste().NumeroElement(Ligne) - 1;
  if (Rang < 0 || Rang >= static_cast<int>(FLignes.size())) return false;
  return TrouverUtilisateur(FLignes[static_cast<size_t>(Rang)].Numero);
}

// Rebuilds FLignes from the table. Rows hold numbers and no pointers, so a user changed or deleted
// since is simply looked up again, or not found.
void TFicheListeUtilisateurs::Rafraichir() {
  FLignes.clear();
  if (TableUtilisateurs) {
    ParcourirUtilisateurs([this] {
      // Guests are not listed. The position in index 2 is read during the walk, while the table
      // stands on the user.
      if (!EstInvite())
        FLignes.push_back(
            {TableUtilisateurs->Numero, static_cast<int32_t>(XiPositionDansIndex(TableUtilisateurs, 2))});
      return false;
    });
  }
  // The walk's own order is not relied on: positions 3, 1, 2 are shown as 1, 2, 3.
  std::sort(FLignes.begin(), FLignes.end(), [](const TypeLigneUtilisateur& A, const TypeLigneUtilisateur& B) {
    return A.Position < B.Position;
  });
  TTyxStringList& L = ListeUtilisateurs->Liste();
  L.ChargerLignes(static_cast<int>(FLignes.size()), 0, 0);
  L.viewport()->update();
}

void TFicheListeUtilisateurs::ListeUtilisateursSurAvancer(TypeCellule Cellule) {
  AllerALaLigne(Cellule.Ligne);
}

// Puts the table on the first selected user; an empty selection leaves it where it was.
void TFicheListeUtilisateurs::ListeUtilisateursSurSelection() {
  TTyxStringList& L = ListeUtilisateurs->Liste();
  if (L.NombreElements() >= 1) AllerALaLigne(L.LigneElement(L.Element(1)));
}

void TFicheListeUtilisateurs::ListeUtilisateursSurSauverPointeurs() {
  if (TableUtilisateurs) XiEmpiler(TableUtilisateurs);
}

void TFicheListeUtilisateurs::ListeUtilisateursSurRestaurerPointeurs() {
  if (TableUtilisateurs) XiDepiler(TableUtilisateurs);
}

void TFicheListeUtilisateurs::ListeUtilisateursSurAccederInfoFantome(int Ligne, std::string& Texte) {
  // A hint can be asked for at any moment, so the table's position is held while another row is
  // read.
  TPositionTable Position(TableUtilisateurs);
  if (!AllerALaLigne(Ligne)) return;
  Texte = TableUtilisateurs->Nom.Texte();
  // A user without a name is shown by code.
  if (Texte.empty()) Texte = TableUtilisateurs->Code.Texte();
}

// Rereading the table puts back the old values, since nothing was changed locally before the send.
void TFicheListeUtilisateurs::EchecEnvoi() {
  InformerUtilisateur(TraduireCle("NetUserEnvoiControleurImpossible"));
  Rafraichir();
}

// ---------------------------------------------------------------------------- entries

void TFicheListeUtilisateurs::SaisirCode(int Colonne, int Ligne, bool& Continuer,
                                         TypeToucheDeValidation& Touche) {
  // Set first so that every early return stops the chain of entries; only the successful end sets
  // it to true.
  Continuer = false;
  if (!TableUtilisateurs) return;
  TTyxStringList& L = ListeUtilisateurs->Liste();
  const bool Creation = Ligne == L.LigneCreation();
  // Stays 0 for a creation, and is the user's number for a change.
  int32_t Numero = 0;
  std::string Texte;
  if (!Creation) {
    if (!AllerALaLigne(Ligne)) return;
    if (EstSuperviseur()) {
      RefuserPour("ListeUtilisateursEcrAdminModifCodeUtilImpossible");
      return;
    }
    Numero = TableUtilisateurs->Numero;
    Texte = TableUtilisateurs->Code.Texte();
  }
  if (!SaisirDansCellule(L, TypeDonneeSaisie::tdsTexte, Colonne, Ligne, LongueurCode, osMajuscules, true, {},
                         Touche, Texte))
    return;
  // Upper case first, then the cut: "abcd" becomes "ABC". The duplicate search below uses this
  // final form.
  const std::string Code = Majuscules1252(Texte).substr(0, LongueurCode);
  if (Code.empty()) return;
  bool Pris;
  {
    TPositionTable Position(TableUtilisateurs);
    // A user may keep their own code: retyping it finds the same number and is not a duplicate. In
    // a creation Numero is 0, so any user found with the code blocks it.
    Pris = TrouverUtilisateurParCode(Code) && TableUtilisateurs->Numero != Numero;
  }
  if (Pris) {
    InformerUtilisateur(TraduireCle("ListeUtilisateursEcrAdminLoginDejaExistant"));
    Rafraichir();
    return;
  }
  bool Envoye = true;
  if (Creation) {
    Envoye = CreerUtilisateurDistant(Code);
    // The controller answers before its order adds the row, which may come in a later read: the
    // flag is cleared on that row, never on whatever row the table stood on.
    if (Envoye)
      Envoye = plateforme::BoucleCourante()->PomperEtAttendre(
          [&Code] { return TrouverUtilisateurParCode(Code); }, DelaiOrdreMs);
    // An administrator only when the supervisor says so.
    if (Envoye) {
      // The wait's last successful search left the table on the new user, and the copy is taken
      // from there. If the wait times out, Envoye is false and this step is skipped.
      TCopieUtilisateur Copie;
      Copie.Ligne.Administrateur = 0;
      Envoye = EnregistrerUtilisateurDistant(Copie.Ligne);
    }
  } else {
    // The entry pumped the loop: the row is found again.
    if (!TrouverUtilisateur(Numero)) return;
    // An unchanged code sends nothing, yet still counts as success and lets the entry go on.
    if (TableUtilisateurs->Code.Texte() != Code) {
      TCopieUtilisateur Copie;
      Copie.Ligne.Code.Definir(Code);
      Envoye = EnregistrerUtilisateurDistant(Copie.Ligne);
    }
  }
  if (!Envoye) {
    EchecEnvoi();
    return;
  }
  Rafraichir();
  Continuer = true;
}

void TFicheListeUtilisateurs::SaisirNom(int Colonne, int Ligne, bool& Continuer,
                                        TypeToucheDeValidation& Touche) {
  Continuer = false;
  // A name cannot be typed on the creation row: a user is created by entering a code.
  if (Ligne == ListeUtilisateurs->Liste().LigneCreation() || !AllerALaLigne(Ligne)) return;
  if (EstSuperviseur()) {
    RefuserPour("ListeUtilisateursEcrAdminModifNomUtilImpossible");
    return;
  }
  const int32_t Numero = TableUtilisateurs->Numero;
  std::string Texte = TableUtilisateurs->Nom.Texte();
  if (!SaisirDansCellule(ListeUtilisateurs->Liste(), TypeDonneeSaisie::tdsTexte, Colonne, Ligne, LongueurNom,
                         0, false, {}, Touche, Texte))
    return;
  // The user may have been deleted while the entry was open; the typed text is then dropped
  // without a message.
  if (!TrouverUtilisateur(Numero)) return;
  TCopieUtilisateur Copie;
  Copie.Ligne.Nom.Definir(Texte);
  if (!EnregistrerUtilisateurDistant(Copie.Ligne)) {
    EchecEnvoi();
    return;
  }
  Rafraichir();
  Continuer = true;
}

void TFicheListeUtilisateurs::BasculerAdministrateur(int Ligne, bool& Continuer) {
  Continuer = false;
  if (Ligne == ListeUtilisateurs->Liste().LigneCreation() || !AllerALaLigne(Ligne)) return;
  if (EstSuperviseur()) {
    InformerUtilisateur(TraduireCle("ListeUtilisateursEcrAdminLeSPREstToujoursAdministrateurs"));
    return;
  }
  if (!AdministrantEstSuperviseur) {
    InformerUtilisateur(TraduireCle("ListeUtilisateursEcrAdminSeulSPRPeutAffecterAdminPotentiel"));
    return;
  }
  // Checked only when taking the right away: a user who still administers a server profile must
  // keep it. Granting it needs no such test.
  if (TableUtilisateurs->Administrateur != 0 && EstAdministrateurDUnProfilServeur()) {
    InformerUtilisateur(
        TraduireCle("ListeUtilisateursEcrAdminUtilisateurEstAdministrateurDAuMoinsUnServeur"));
    return;
  }
  TCopieUtilisateur Copie;
  Copie.Ligne.Administrateur = Copie.Ligne.Administrateur != 0 ? 0 : 1;
  if (!EnregistrerUtilisateurDistant(Copie.Ligne)) {
    EchecEnvoi();
    return;
  }
  // Continuer stays false here, so a toggle never leads on to the next cell.
  Rafraichir();
}

void TFicheListeUtilisateurs::SaisirMotDePasse(int Colonne, int Ligne, bool& Continuer,
                                               TypeToucheDeValidation& Touche) {
  Continuer = false;
  if (Ligne == ListeUtilisateurs->Liste().LigneCreation() || !AllerALaLigne(Ligne)) return;
  if (EstSuperviseur() && !AdministrantEstSuperviseur) {
    RefuserPour("ListeUtilisateursEcrAdminModifMotPasseImpossible");
    return;
  }
  const int32_t Numero = TableUtilisateurs->Numero;
  std::string Texte = MotDePasseClair();
  const bool Saisi =
      SaisirMotDePasseDansCellule(ListeUtilisateurs->Liste(), TypeDonneeSaisie::tdsTexte, Colonne, Ligne,
                                  LongueurMotDePasse, false, {}, Touche, Texte);
  std::string MotDePasse = Majuscules1252(Texte);
  // Each clear text is overwritten as soon as it has served: Texte here, MotDePasse on both ways
  // out below.
  std::fill(Texte.begin(), Texte.end(), '\0');
  if (!Saisi || !TrouverUtilisateur(Numero)) {
    std::fill(MotDePasse.begin(), MotDePasse.end(), '\0');
    return;
  }
  // The row keeps its own holder until the controller's order changes it.
  TCopieUtilisateur Copie;
  // An empty entry is stored as the no-password marker, which MotDePasseClair turns back into an
  // empty text.
  Copie.Detenteur.SetTexte(MotDePasse.empty() ? std::string_view(MarqueurSansMotDePasse)
                                              : std::string_view(MotDePasse));
  std::fill(MotDePasse.begin(), MotDePasse.end(), '\0');
  if (!EnregistrerUtilisateurDistant(Copie.Ligne)) {
    EchecEnvoi();
    return;
  }
  Rafraichir();
  Continuer = true;
}

void TFicheListeUtilisateurs::BasculerVerrou(int Ligne, bool& Continuer) {
  Continuer = false;
  if (Ligne == ListeUtilisateurs->Liste().LigneCreation() || !AllerALaLigne(Ligne)) return;
  if (EstSuperviseur()) {
    RefuserPour("ListeUtilisateursEcrAdminModifMDPModifiableUtilImpossible");
    return;
  }
  // The flag is flipped on the copy alone; the row shows the new state once the table itself has
  // changed.
  TCopieUtilisateur Copie;
  Copie.Ligne.MotDePasseModifiable = Copie.Ligne.MotDePasseModifiable != 0 ? 0 : 1;
  if (!EnregistrerUtilisateurDistant(Copie.Ligne)) {
    EchecEnvoi();
    return;
  }
  Rafraichir();
}

// Tells the edition whether to stop before this row. A row that can't be reached and a column
// without a text value both count as missing. The table's position is held, as the caller is still
// on another row.
bool TFicheListeUtilisateurs::ValeurManquante(TypeColonneUtilisateur Colonne, int Ligne) {
  TPositionTable Position(TableUtilisateurs);
  if (!AllerALaLigne(Ligne)) return true;
  switch (Colonne) {
    case TypeColonneUtilisateur::Code:
      return TableUtilisateurs->Code.Texte().empty();
    case TypeColonneUtilisateur::Nom:
      return TableUtilisateurs->Nom.Texte().empty();
    case TypeColonneUtilisateur::MotDePasse:
      return !TableUtilisateurs->MotDePasse || EstMotDePasseVide(*TableUtilisateurs->MotDePasse);
    default:
      return true;
  }
}

void TFicheListeUtilisateurs::ListeUtilisateursSurContinuerEdition(TypeCellule Cellule, int& Colonnes,
                                                                   int& Lignes,
                                                                   TypeToucheDeValidation Touche) {
  TTyxStringList& L = ListeUtilisateurs->Liste();
  if (L.CreationEnCours()) {
    // While creating, Enter moves one column to the right; other keys leave the proposed move
    // alone.
    if (Touche == TypeToucheDeValidation::tvRetour) ++Colonnes;
    return;
  }
  // Down the rows of the same column, up to the first whose value is missing.
  const int Suivante = Cellule.Ligne + 1;
  if (Suivante < L.RowCount() && !ValeurManquante(ColonneDe(Cellule.Colonne), Suivante)) {
    Lignes = 1;
    return;
  }
  // Jumps past the end to stop the descent: from row 4 of 10, Lignes is 6 and the target is row
  // 10, one beyond the last.
  Lignes = L.RowCount() - Cellule.Ligne;
}

void TFicheListeUtilisateurs::ListeUtilisateursSurSuppression() {
  TTyxStringList& L = ListeUtilisateurs->Liste();
  // Only the first selected element is deleted, even if several are selected.
  if (L.NombreElements() < 1 || !AllerALaLigne(L.LigneElement(L.Element(1)))) return;
  if (EstSuperviseur()) {
    InformerUtilisateur(TraduireCle("ListeUtilisateursImpossibleSupprimerSPR"));
    return;
  }
  // The supervisor may delete a user assigned to a server profile; other administrators may not.
  if (!AdministrantEstSuperviseur && EstAffecteAUnProfilServeur()) {
    InformerUtilisateur(TraduireCle("ListeUtilisateursImpossibleSupprimerUtilisateurAffecte"));
    return;
  }
  const int32_t Numero = TableUtilisateurs->Numero;
  // The box pumps the loop: the row is found again after it.
  if (!ConfirmerUtilisateur(TraduireCle("ListeUtilisateursConfirmerSuppression") + " '" +
                            TableUtilisateurs->Code.Texte() + "'?") ||
      !TrouverUtilisateur(Numero))
    return;
  // Takes no argument and so acts on the current row: nothing may move the table between the
  // search just above and this call.
  if (!SupprimerUtilisateurDistant()) {
    EchecEnvoi();
    return;
  }
  // Elements are ranks in FLignes, so the old ones are dropped before the rebuild gives those
  // ranks to other users.
  L.ViderElements();
  Rafraichir();
}

// ---------------------------------------------------------------------------- routines

void OuvrirListeUtilisateurs(TTyxCustomPanel& Hote) {
  // Opening twice keeps the first page, and without a user table there is nothing to show.
  if (FicheListe || !TableUtilisateurs) return;
  // Forms still queued from an earlier closing are freed before a new one is made.
  LibererFichesDifferees();
  FicheListe = TFiche::Creer<TFicheListeUtilisateurs>();
  Hote.Disposition().Ajouter(FicheListe->PanelPrincipal, TypeAlignement::alClient);
  FicheListe->PanelPrincipal->show();
  // Laid out by hand once, so that the first display does not depend on a resize taking place.
  FicheListe->PanelPrincipalPostResize();
}

void FermerListeUtilisateurs() {
  if (!FicheListe) return;
  // The panel must come back before the form is queued, or the host would keep it after the form
  // is gone.
  FicheListe->RendrePanneau();
  // The queue holds the form itself: the page counts as closed at once.
  DifferLiberationFiche(FicheListe);
  FicheListe = nullptr;
}

void RafraichirListeUtilisateurs() {
  // Does nothing while the page is closed, so callers need not check.
  if (FicheListe) FicheListe->Rafraichir();
}

// Null while the page is closed, and again from the moment it is closed, even if the form is still
// waiting to be freed.
TFicheListeUtilisateurs* FicheListeUtilisateurs() {
  return FicheListe;
}

/*
 * Shows the connected addresses, identified workstations and server saturations as three lists,
 * inside a panel lent to a host widget. One tagged text carries the data: TexteControleSecurite
 * writes it, Remplir parses it into three row tables, and Afficher gives the lists their row
 * counts. The tables are never reordered: when a list starts drawing, a vector of row numbers is
 * sorted for the current order, and a place in it advances with each row, which the cell routines
 * read. The owner calls OuvrirPanneauControleSecurite, sets NiveauSecurite and SurRafraichir, then
 * calls Remplir, and ends with FermerPanneauControleSecurite while the host still exists.
 */
#include "fenetres/PanneauControleSecurite.h"

#include <QLabel>
#include <algorithm>
#include <charconv>
#include <numeric>

#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/ErreurConversion.h"
#include "ui/BoutonRapide.h"
#include "ui/Canevas.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"
#include "users/ParametreSecuriteClientServeur.h"

TFichePanneauControleSecuriteClientServeur* FichePanneauControleSecuriteClientServeur = nullptr;

namespace {

// Keys are whole CLE literals, so that the keys' check finds each in the language module.
std::string TexteCle(const char* Cle) {
  return TraduireCle(Cle);
}

// The text up to the first Separateur, taken off Reste with it (all of Reste without one).
std::string CouperPanneau(std::string& Reste, char Separateur) {
  // Without a separator Position is npos: substr then takes the whole text and the erase below
  // empties Reste. So "a;b;" gives "a", then "b", and leaves Reste empty, which is what ends the
  // callers' loops. Cutting an already empty text gives an empty part, not an error.
  const size_t Position = Reste.find(Separateur);
  std::string Partie = Reste.substr(0, Position);
  Reste.erase(0, Position == std::string::npos ? Reste.size() : Position + 1);
  return Partie;
}

// Raises the one exception type that Remplir's callers have to expect. Being noreturn, it lets the
// parsers go on after a check without an else branch.
[[noreturn]] void RefuserPanneau(const std::string& Texte, const char* Attendu) {
  throw EErreurConversion("'" + Texte + "' n'est pas " + Attendu + " valide");
}

// Strict conversion: the whole text has to be one number that fits 32 bits. An empty text, a lone
// "+", "12a" and "3000000000" are all refused.
int32_t EntierPanneau(const std::string& Texte) {
  int32_t Valeur = 0;
  const char* Debut = Texte.data();
  const char* Fin = Debut + Texte.size();
  // std::from_chars accepts a minus sign but not a plus, so a leading plus is stepped over first.
  if (Debut != Fin && *Debut == '+') ++Debut;
  const auto [Ptr, Erreur] = std::from_chars(Debut, Fin, Valeur);
  // Ptr short of Fin means characters were left after the digits; Erreur covers both the absence
  // of digits and overflow.
  if (Debut == Fin || Erreur != std::errc() || Ptr != Fin) RefuserPanneau(Texte, "un entier");
  return Valeur;
}

// "hh:nn" or "hh:nn:ss", in the system's own time format.
TypeDateHeure HeurePanneau(const std::string& Texte) {
  std::string Reste = Texte;
  int Parties[3] = {0, 0, 0};
  int Nombre = 0;
  // The test on Nombre forces one pass even for an empty text, so that it is refused through its
  // empty part.
  while (!Reste.empty() || Nombre == 0) {
    // Has to come before the store below: Parties holds three numbers, and a fourth part would be
    // written past its end.
    if (Nombre == 3) RefuserPanneau(Texte, "une heure");
    const std::string Partie = CouperPanneau(Reste, ':');
    // One or two digits and nothing else, so std::stoi below can neither fail nor overflow, and
    // signs and blanks are refused.
    if (Partie.empty() || Partie.size() > 2 ||
        !std::all_of(Partie.begin(), Partie.end(), [](char C) { return C >= '0' && C <= '9'; }))
      RefuserPanneau(Texte, "une heure");
    Parties[Nombre++] = std::stoi(Partie);
  }
  // Hours alone are not enough, while the seconds may be missing and stay 0: "8:05" gives 8, 5, 0,
  // whereas "8" is refused.
  if (Nombre < 2 || Parties[0] > 23 || Parties[1] > 59 || Parties[2] > 59) RefuserPanneau(Texte, "une heure");
  return EncoderHeure(Parties[0], Parties[1], Parties[2], 0);
}

// "dd/mm/yyyy", then a time after a blank when there is one.
TypeDateHeure DateHeurePanneau(const std::string& Texte) {
  std::string Reste = Texte;
  // The date is cut off at the first blank; whatever follows stays in Reste and is read as a time
  // at the end. "05/03/2024 14:30" leaves "14:30".
  const std::string Date = CouperPanneau(Reste, ' ');
  std::string Morceaux = Date;
  int Parties[3];
  for (int& Partie : Parties) {
    const std::string Morceau = CouperPanneau(Morceaux, '/');
    // At most four digits keeps std::stoi in range; whether day, month and year make a real date
    // is left to EssayerEncoderDate.
    if (Morceau.empty() || Morceau.size() > 4 ||
        !std::all_of(Morceau.begin(), Morceau.end(), [](char C) { return C >= '0' && C <= '9'; }))
      RefuserPanneau(Texte, "une date");
    Partie = std::stoi(Morceau);
  }
  TypeDateHeure Resultat = 0;
  // Text left in Morceaux means a fourth part, as in "1/2/2024/5". The parts were read day first
  // and are passed year first: "05/03/2024" is encoded from 2024, 3, 5.
  if (!Morceaux.empty() || !EssayerEncoderDate(Parties[2], Parties[1], Parties[0], Resultat))
    RefuserPanneau(Texte, "une date");
  // The date and the time of day are added to make one value. A refusal from HeurePanneau quotes
  // only the time part, not the whole text.
  return Reste.empty() ? Resultat : Resultat + HeurePanneau(Reste);
}

// Four numbers separated by dots.
std::array<int32_t, 4> AdressePanneau(const std::string& Texte) {
  std::string Reste = Texte;
  std::array<int32_t, 4> Octets{};
  // A missing number is cut as an empty text, which EntierPanneau refuses, so fewer than four
  // numbers raise too. The message then quotes the part and not the whole address.
  for (int32_t& Octet : Octets) Octet = EntierPanneau(CouperPanneau(Reste, '.'));
  if (!Reste.empty()) RefuserPanneau(Texte, "une adresse");
  return Octets;
}

std::string TexteAdressePanneau(const std::array<int32_t, 4>& Octets) {
  return std::to_string(Octets[0]) + "." + std::to_string(Octets[1]) + "." + std::to_string(Octets[2]) + "." +
         std::to_string(Octets[3]);
}

// Sorts row numbers rather than rows, so the table keeps its order and several orders can be drawn
// from it. With suspension counts 0, 3, 3 and the larger first, the result is 1, 2, 0: the stable
// sort keeps equal rows in table order. Comparer has to be a strict order (less or greater, never
// "or equal"), as std::stable_sort requires.
template <class Ligne, class Avant>
std::vector<size_t> RangsSelon(const std::vector<Ligne>& Table, Avant Comparer) {
  std::vector<size_t> Rangs(Table.size());
  std::iota(Rangs.begin(), Rangs.end(), 0);
  std::stable_sort(Rangs.begin(), Rangs.end(),
                   [&](size_t A, size_t B) { return Comparer(Table[A], Table[B]); });
  return Rangs;
}

// One column of a list. Nom is the key by which the cell routines and the sort orders recognise
// it, so renaming it here alone gives blank cells. Titre and Indice are translation keys, not
// displayed text; a null Indice means no hint.
struct TypeColonnePanneau {
  const char* Nom;
  int Largeur;
  const char* Titre;
  const char* Indice;
};

constexpr TypeColonnePanneau ColonnesSaturation[] = {
    {"ColSaturationDate", 220, CLE("EcrPanneauControleSecuriteClientServeurDate"), nullptr},
    {"ColSaturationHeure", 55, CLE("EcrPanneauControleSecuriteClientServeurHeure"), nullptr},
};
// OrdreIPPosteConnecte repeats these names in its own table; the two have to be kept in step.
constexpr TypeColonnePanneau ColonnesAdresses[] = {
    {"ColPosteconnecteHeure", 74, CLE("EcrPanneauControleSecuriteClientServeurHeure"), nullptr},
    {"ColPosteconnecteIP", 100, CLE("EcrPanneauControleSecuriteClientServeurIP"),
     CLE("EcrPanneauControleSecuriteClientServeurAdresseIP")},
    {"ColPosteconnecteEtat", 34, CLE("EcrPanneauControleSecuriteClientServeurEtat"),
     CLE("EcrPanneauControleSecuriteClientServeurMachinesuspendue")},
    {"ColPosteconnecteNbSusp", 68, CLE("EcrPanneauControleSecuriteClientServeurNombreSuspension"),
     CLE("EcrPanneauControleSecuriteClientServeurNombreDeSuspension")},
};
// The position here is also the sort number: OrdrePosteConnecteIdentifie returns the index plus
// one, and RangsPostes switches on it. ColNbIp, the fourth, is order 4. Moving or inserting a
// column means renumbering the cases there.
constexpr TypeColonnePanneau ColonnesPostes[] = {
    {"ColHeure", 74, CLE("EcrPanneauControleSecuriteClientServeurHeure"),
     CLE("EcrPanneauControleSecuriteClientServeurDernierContactServeur")},
    {"ColIdentification", 120, CLE("EcrPanneauControleSecuriteClientServeurIdentification"),
     CLE("EcrPanneauControleSecuriteClientServeurIdentifiantClient")},
    {"ColDerIp", 100, CLE("EcrPanneauControleSecuriteClientServeurDerIP"),
     CLE("EcrPanneauControleSecuriteClientServeurDerniereIPUtilise")},
    {"ColNbIp", 45, CLE("EcrPanneauControleSecuriteClientServeurNbIP"),
     CLE("EcrPanneauControleSecuriteClientServeurChangementAdresseIP")},
    {"ColEtat", 33, CLE("EcrPanneauControleSecuriteClientServeurEtat"),
     CLE("EcrPanneauControleSecuriteClientServeurPlusAcces")},
    {"ColNbSus", 47, CLE("EcrPanneauControleSecuriteClientServeurNombreSuspension"),
     CLE("EcrPanneauControleSecuriteClientServeurNombreDeSuspension")},
};

// Draws titles and data cells alike. A title takes the list's fixed colour and ignores
// Cellule.Fond, and is bold and centred; a data cell uses its own background and is aligned left.
void DessinerCellulePanneau(TTyxStringList& Liste, const QRect& R, const TypeCellulePanneau& Cellule,
                            bool Titre) {
  TCanevas& C = Liste.Canevas();
  C.Pinceau.Couleur = Titre ? Liste.FixedColor() : Cellule.Fond;
  // The brush has to be filled for the background and is emptied again before the text. Each
  // property is set on every call because the canvas is shared by all the cells of the list.
  C.Pinceau.Vide = false;
  C.Remplir(R);
  C.Police.Gras = Titre;
  C.Police.Couleur = Cellule.Encre;
  C.Pinceau.Vide = true;
  C.TexteDans(R.adjusted(2, 0, -2, 0), Cellule.Texte,
              (Titre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

// Defines the columns of a list; Cellule gives a data cell by column name and row drawn.
template <size_t N>
void DefinirColonnesPanneau(TTyxStringList& Liste, const TypeColonnePanneau (&Colonnes)[N],
                            std::function<TypeCellulePanneau(std::string_view)> Cellule,
                            TTyxSortedStringList* Triee) {
  // The drawing routines outlive this loop and the call, so they capture the name, the title and
  // the Cellule function by value. Titles are translated once, here, and not at each drawing.
  for (const TypeColonnePanneau& Colonne : Colonnes) {
    const std::string Nom = Colonne.Nom;
    const std::string Titre = TexteCle(Colonne.Titre);
    auto RoutineTitre = [Titre](TTyxStringList& L, int, int, uint8_t, const QRect& R) {
      DessinerCellulePanneau(L, R, {Titre, clWhite, clBlack}, true);
    };
    // The cell coordinates passed by the list are ignored: Cellule finds its row from the walk
    // kept by the form. Data cells are therefore right only if the list raises its first-row and
    // advance events in step with the drawing.
    auto RoutineDonnees = [Nom, Cellule](TTyxStringList& L, int, int, uint8_t, const QRect& R) {
      DessinerCellulePanneau(L, R, Cellule(Nom), false);
    };
    const std::string Indice = Colonne.Indice ? TexteCle(Colonne.Indice) : std::string();
    // A sorted list gets its columns through its own AjouterColonne and not through the inner
    // list; Liste is then left unused here.
    if (Triee)
      Triee->AjouterColonne(Nom, Colonne.Largeur, RoutineTitre, nullptr, RoutineDonnees, nullptr, Indice);
    else
      Liste.AjouterColonne(Nom, Colonne.Largeur, RoutineTitre, nullptr, RoutineDonnees, nullptr, Indice);
  }
}

// One fixed row for the titles, no fixed column and no selection, since the lists only display.
void PreparerListePanneau(TTyxStringList& Liste) {
  Liste.SetFixedCols(0);
  Liste.SetFixedRows(1);
  Liste.SetTyxOptions(TTyxOptions{TTyxOption::SansSelection});
  Liste.ShowTyxHint = true;
}

TTyxPanel* PanneauSimple(QWidget* Parent) {
  auto* P = new TTyxPanel(Parent);
  P->DefinirBevelOuter(TypeBiseau::bvNone);
  return P;
}

QLabel* LibellePanneau(QWidget* Parent) {
  auto* L = new QLabel(Parent);
  L->setTextFormat(Qt::PlainText);
  L->setWordWrap(true);
  return L;
}

}  // namespace

// Builds the widget tree; texts and columns wait for FormCreate. Everything hangs under
// EdTPanelPrincipal, so giving that single panel another parent moves the whole display into a
// host. The raw pointers are not deleted here: each widget is created with a parent, and Qt
// deletes children with their parent.
TFichePanneauControleSecuriteClientServeur::TFichePanneauControleSecuriteClientServeur() {
  resize(540, 420);
  EdTPanelPrincipal = PanneauSimple(this);
  EdTPanelPrincipal->setGeometry(0, 0, 540, 420);
  EdTPanelAvecEspace = PanneauSimple(EdTPanelPrincipal);
  EdTPanelPrincipal->Disposition().Ajouter(EdTPanelAvecEspace, TypeAlignement::alClient);

  PanelDerniereConnexion = PanneauSimple(EdTPanelAvecEspace);
  PanelDerniereConnexion->setFixedHeight(210);
  Panel1 = PanneauSimple(PanelDerniereConnexion);
  Panel1->setFixedHeight(28);
  LabelDerniereConnexion = LibellePanneau(Panel1);
  EdTSpeedButtonRafraichir = new TTyxSpeedButton(Panel1);
  Panel1->Disposition().Ajouter(EdTSpeedButtonRafraichir, TypeAlignement::alRight);
  EdTSpeedButtonRafraichir->setFixedWidth(100);
  Panel1->Disposition().Ajouter(LabelDerniereConnexion, TypeAlignement::alClient);
  EdTSpeedButtonRafraichir->OnClick = [this](TTyxSpeedButton&) { EdTSpeedButtonRafraichirClick(); };

  EdTPanelIPPosteConnecte = PanneauSimple(PanelDerniereConnexion);
  EdTPanelIPPosteConnecte->setFixedWidth(300);
  LabelIPPosteConnecte = LibellePanneau(EdTPanelIPPosteConnecte);
  LabelIPPosteConnecte->setFixedHeight(20);
  EdTSortedStringListIPPosteConnecte = new TTyxSortedStringList(EdTPanelIPPosteConnecte);
  EdTPanelIPPosteConnecte->Disposition().Ajouter(LabelIPPosteConnecte, TypeAlignement::alTop);
  EdTPanelIPPosteConnecte->Disposition().Ajouter(EdTSortedStringListIPPosteConnecte,
                                                 TypeAlignement::alClient);

  EdTPanelSignaturePosteConnecte = PanneauSimple(PanelDerniereConnexion);
  LabelSignaturePosteConnecte = LibellePanneau(EdTPanelSignaturePosteConnecte);
  LabelSignaturePosteConnecte->setFixedHeight(20);
  // The label is created, placed and given its text like the others, but stays hidden.
  LabelSignaturePosteConnecte->hide();
  EdTSortedStringListSignaturePosteConnecte = new TTyxSortedStringList(EdTPanelSignaturePosteConnecte);
  EdTPanelSignaturePosteConnecte->Disposition().Ajouter(LabelSignaturePosteConnecte, TypeAlignement::alTop);
  EdTPanelSignaturePosteConnecte->Disposition().Ajouter(EdTSortedStringListSignaturePosteConnecte,
                                                        TypeAlignement::alClient);

  PanelDerniereConnexion->Disposition().Ajouter(Panel1, TypeAlignement::alTop);
  PanelDerniereConnexion->Disposition().Ajouter(EdTPanelIPPosteConnecte, TypeAlignement::alLeft);
  PanelDerniereConnexion->Disposition().Ajouter(EdTPanelSignaturePosteConnecte, TypeAlignement::alClient);

  PanelSaturationServeur = PanneauSimple(EdTPanelAvecEspace);
  Labeltitredernieresaturation = LibellePanneau(PanelSaturationServeur);
  Labeltitredernieresaturation->setFixedHeight(20);
  LabelRappelNiveauSecurite = LibellePanneau(PanelSaturationServeur);
  LabelRappelNiveauSecurite->setFixedHeight(20);
  EdTStringListSaturation = new TTyxStringList(PanelSaturationServeur);
  PanelSaturationServeur->Disposition().Ajouter(Labeltitredernieresaturation, TypeAlignement::alTop);
  PanelSaturationServeur->Disposition().Ajouter(LabelRappelNiveauSecurite, TypeAlignement::alTop);
  PanelSaturationServeur->Disposition().Ajouter(EdTStringListSaturation, TypeAlignement::alClient);

  EdTPanelAvecEspace->Disposition().Ajouter(PanelDerniereConnexion, TypeAlignement::alTop);
  EdTPanelAvecEspace->Disposition().Ajouter(PanelSaturationServeur, TypeAlignement::alClient);
}

// Columns are defined before Afficher, which sets the row counts and asks for a drawing. The
// tables are still empty then, so the lists start with their titles alone.
void TFichePanneauControleSecuriteClientServeur::FormCreate() {
  LabelIPPosteConnecte->setText(
      VersQString(TexteCle(CLE("EcrPanneauControleSecuriteClientServeurAdresseIPConnecte"))));
  LabelSignaturePosteConnecte->setText(
      VersQString(TexteCle(CLE("EcrPanneauControleSecuriteClientServeurPosteConnectesIdentifies"))));
  Labeltitredernieresaturation->setText(
      VersQString(TexteCle(CLE("EcrPanneauControleSecuriteClientServeurDerniereSaturation"))));
  EdTSpeedButtonRafraichir->DefinirCaption(
      TexteCle(CLE("EcrPanneauControleSecuriteClientServeurRafraichir")));
  DefinirColonnes();
  Afficher();
}

void TFichePanneauControleSecuriteClientServeur::FormDestroy() {
  FSaturations.clear();
  FAdresses.clear();
  FPostes.clear();
}

// Joins each list to its table: columns first, then the sort cursor, then the events that move the
// walk. The lambdas capture this and read the row vectors and places when a cell is drawn, so a
// refill needs no new definition of columns.
void TFichePanneauControleSecuriteClientServeur::DefinirColonnes() {
  PreparerListePanneau(*EdTStringListSaturation);
  PreparerListePanneau(EdTSortedStringListIPPosteConnecte->Liste());
  PreparerListePanneau(EdTSortedStringListSignaturePosteConnecte->Liste());
  DefinirColonnesPanneau(
      *EdTStringListSaturation, ColonnesSaturation,
      [this](std::string_view Nom) {
        return CelluleDeSaturation(Nom, RangCourant(FRangsSaturations, FPlaceSaturation));
      },
      nullptr);
  DefinirColonnesPanneau(
      EdTSortedStringListIPPosteConnecte->Liste(), ColonnesAdresses,
      [this](std::string_view Nom) {
        return CelluleDAdresse(Nom, RangCourant(FRangsAdresses, FPlaceAdresse));
      },
      EdTSortedStringListIPPosteConnecte);
  DefinirColonnesPanneau(
      EdTSortedStringListSignaturePosteConnecte->Liste(), ColonnesPostes,
      [this](std::string_view Nom) { return CelluleDePoste(Nom, RangCourant(FRangsPostes, FPlacePoste)); },
      EdTSortedStringListSignaturePosteConnecte);
  // One sort column at a time. Both lists share the same sort routine, which needs no argument
  // because it redraws everything and the order is read again from each list when its walk starts.
  for (TTyxSortedStringList* L :
       {EdTSortedStringListIPPosteConnecte, EdTSortedStringListSignaturePosteConnecte}) {
    L->SetNombreTris(1);
    L->SurTrierColonnes = [this](TTyxSortedStringList&, TypeEnsembleCurseurs) { SurTrierIPPosteConnecte(); };
    L->SurInverserTri = [this](TTyxSortedStringList&, TypeEnsembleCurseurs) { SurTrierIPPosteConnecte(); };
  }
  // The initial column has to be one of those the order functions know; both lists start on their
  // time column, which is order 1.
  EdTSortedStringListIPPosteConnecte->DefinirColonneTri(1, "ColPosteconnecteHeure");
  EdTSortedStringListSignaturePosteConnecte->DefinirColonneTri(1, "ColHeure");
  // For each list, the first event sorts and positions the walk, and the advance event moves it by
  // one row.
  EdTStringListSaturation->SurAccederAuPremier = [this](TTyxCustomList&, TypeCellule C) {
    SurAccederAuPremierListeSaturation(C);
  };
  EdTStringListSaturation->SurAvancer = [this](TTyxCustomList&, TypeCellule C) {
    SurAvancerListeSaturation(C);
  };
  EdTSortedStringListIPPosteConnecte->SurAccederAuPremier = [this](TTyxSortedStringList&, TypeCellule C) {
    SurAccederAuPremierIPPosteConnecte(C);
  };
  EdTSortedStringListIPPosteConnecte->SurAvancer = [this](TTyxSortedStringList&, TypeCellule C) {
    SurAvancerIPPosteConnecte(C);
  };
  EdTSortedStringListSignaturePosteConnecte->SurAccederAuPremier =
      [this](TTyxSortedStringList&, TypeCellule C) { SurAccederAuPremierPosteConnecteIdentifie(C); };
  EdTSortedStringListSignaturePosteConnecte->SurAvancer = [this](TTyxSortedStringList&, TypeCellule C) {
    SurAvancerPosteConnecteIdentifie(C);
  };
}

// Replaces the content of all three tables. Old rows go first, along with the sorted row numbers
// that point into them, so that a drawing cannot follow a number into a table that has changed.
void TFichePanneauControleSecuriteClientServeur::Remplir(const std::string& Texte) {
  FSaturations.clear();
  FAdresses.clear();
  FPostes.clear();
  FRangsSaturations.clear();
  FRangsAdresses.clear();
  FRangsPostes.clear();
  std::string Reste = Texte, Adresses, Postes, Saturations;
  // The text is a series of names and values, each ended by a question mark:
  // "IPPosteConnecte?...?DateHeureSaturation?...?". The sections may come in any order, an unknown
  // name is skipped with its value, and a repeated name keeps the last value.
  while (!Reste.empty()) {
    const std::string Nom = CouperPanneau(Reste, '?');
    std::string Valeur = CouperPanneau(Reste, '?');
    if (Nom == "IPPosteConnecte")
      Adresses = std::move(Valeur);
    else if (Nom == "PosteConnecteIdentifie")
      Postes = std::move(Valeur);
    else if (Nom == "DateHeureSaturation")
      Saturations = std::move(Valeur);
  }
  while (!Saturations.empty()) FSaturations.push_back({DateHeurePanneau(CouperPanneau(Saturations, ';'))});
  // Five fields per address, each ended by a semicolon: state, address, time, suspensions, score.
  // The cuts consume the text, so their order is the format. A record cut short gives an empty
  // field, which the converters refuse.
  while (!Adresses.empty()) {
    TypeLigneAdresseConnectee L;
    // Only this exact text counts as blocked; any other state, even an empty one, gives 0.
    L.Bloque = CouperPanneau(Adresses, ';') == "En Black-Liste" ? 1 : 0;
    L.Octets = AdressePanneau(CouperPanneau(Adresses, ';'));
    L.Heure = HeurePanneau(CouperPanneau(Adresses, ';'));
    L.NbSuspensions = EntierPanneau(CouperPanneau(Adresses, ';'));
    // The result is dropped but the cut is needed: without it the score would be read as the state
    // of the next record. It still has to be a valid integer.
    EntierPanneau(CouperPanneau(Adresses, ';'));  // the score, not shown
    FAdresses.push_back(L);
  }
  // Six fields here, in another order than for the addresses: the identification comes before the
  // time, and the number of address changes before the suspensions.
  while (!Postes.empty()) {
    TypeLignePosteIdentifie L;
    L.Bloque = CouperPanneau(Postes, ';') == "En Black-Liste" ? 1 : 0;
    // Cut to 16 bytes at most; a shorter identification is kept whole, and an empty one is
    // accepted.
    L.Identification = CouperPanneau(Postes, ';').substr(0, TypeLignePosteIdentifie::LongueurIdentification);
    L.Heure = HeurePanneau(CouperPanneau(Postes, ';'));
    L.DerniereAdresse = AdressePanneau(CouperPanneau(Postes, ';'));
    L.ChangementsAdresse = EntierPanneau(CouperPanneau(Postes, ';'));
    L.NbSuspensions = EntierPanneau(CouperPanneau(Postes, ';'));
    FPostes.push_back(L);
  }
  Afficher();
}

// Can be called again at any time: it reads the tables and NiveauSecurite and changes neither. The
// level has to be set before Remplir, which ends here, for the labels to match the new rows.
void TFichePanneauControleSecuriteClientServeur::Afficher() {
  static constexpr const char* Rappels[] = {CLE("EcrPanneauControleSecuriteClientServeurRappelDesactive"),
                                            CLE("EcrPanneauControleSecuriteClientServeurRappelFaible"),
                                            CLE("EcrPanneauControleSecuriteClientServeurRappelMoyen"),
                                            CLE("EcrPanneauControleSecuriteClientServeurRappelEleve")};
  static constexpr const char* Titres[] = {
      CLE("EcrPanneauControleSecuriteClientServeurDernieresConnexion60"),
      CLE("EcrPanneauControleSecuriteClientServeurDernieresConnexion30"),
      CLE("EcrPanneauControleSecuriteClientServeurDernieresConnexion30"),
      CLE("EcrPanneauControleSecuriteClientServeurDernieresConnexion10")};
  // Turns a level from 1 to 4 into an index from 0 to 3: 3 gives 2, 0 is taken as 1 and gives 0,
  // and 9 is taken as 4 and gives 3. Both text tables need exactly one entry per level, in this
  // order; levels 2 and 3 share the same title.
  const size_t Niveau = static_cast<size_t>(std::clamp(NiveauSecurite, 1, 4) - 1);
  LabelRappelNiveauSecurite->setText(VersQString(TexteCle(Rappels[Niveau])));
  LabelDerniereConnexion->setText(VersQString(TexteCle(Titres[Niveau])));
  // The row counts have to follow the tables, as the lists hold no rows themselves and ask for
  // each cell when drawing.
  EdTStringListSaturation->ChargerLignes(static_cast<int>(FSaturations.size()), 0, 0);
  EdTSortedStringListIPPosteConnecte->ChargerLignes(static_cast<int>(FAdresses.size()), 0, 0);
  EdTSortedStringListSignaturePosteConnecte->ChargerLignes(static_cast<int>(FPostes.size()), 0, 0);
  EdTStringListSaturation->viewport()->update();
  EdTSortedStringListIPPosteConnecte->Invalidate();
  EdTSortedStringListSignaturePosteConnecte->Invalidate();
}

void TFichePanneauControleSecuriteClientServeur::EdTSpeedButtonRafraichirClick() {
  // Calling an empty std::function throws, and the routine is empty until the owner sets it and
  // again once the panel is closed.
  if (SurRafraichir) SurRafraichir();
}

// Not const because of its fallback: a sort column outside the table is replaced by the time
// column, so that the cursor shown agrees with the order drawn.
int TFichePanneauControleSecuriteClientServeur::OrdreIPPosteConnecte() {
  static constexpr const char* Noms[] = {"ColPosteconnecteHeure", "ColPosteconnecteIP",
                                         "ColPosteconnecteEtat", "ColPosteconnecteNbSusp"};
  const std::string Colonne = EdTSortedStringListIPPosteConnecte->ColonneTri(1);
  // Orders count from 1 and the names from 0: "ColPosteconnecteEtat", at index 2, gives order 3,
  // which RangsAdresses sorts by blocked state.
  for (int Ordre = 1; Ordre <= 4; ++Ordre)
    if (Colonne == Noms[Ordre - 1]) return Ordre;
  EdTSortedStringListIPPosteConnecte->DefinirColonneTri(1, Noms[0]);
  return 1;
}

// Works as for the addresses, but takes the names straight from ColonnesPostes; the bound 6 has to
// follow the size of that table.
int TFichePanneauControleSecuriteClientServeur::OrdrePosteConnecteIdentifie() {
  const std::string Colonne = EdTSortedStringListSignaturePosteConnecte->ColonneTri(1);
  for (int Ordre = 1; Ordre <= 6; ++Ordre)
    if (Colonne == ColonnesPostes[Ordre - 1].Nom) return Ordre;
  EdTSortedStringListSignaturePosteConnecte->DefinirColonneTri(1, ColonnesPostes[0].Nom);
  return 1;
}

// The numbers are those of OrdreIPPosteConnecte; 1 and any unknown number fall to the time order,
// most recent first.
std::vector<size_t> TFichePanneauControleSecuriteClientServeur::RangsAdresses(int Ordre) const {
  using L = TypeLigneAdresseConnectee;
  switch (Ordre) {
    case 2:
      // Comparing the arrays compares the four numbers from left to right, so 9 comes before 10,
      // which a comparison of texts would reverse.
      return RangsSelon(FAdresses, [](const L& A, const L& B) { return A.Octets < B.Octets; });
    case 3:
      // Bloque is 0 or 1, so "greater" puts the blocked rows first; within each group the stable
      // sort keeps the order received.
      return RangsSelon(FAdresses, [](const L& A, const L& B) { return A.Bloque > B.Bloque; });
    case 4:
      return RangsSelon(FAdresses, [](const L& A, const L& B) { return A.NbSuspensions > B.NbSuspensions; });
    default:
      return RangsSelon(FAdresses, [](const L& A, const L& B) { return A.Heure > B.Heure; });
  }
}

// The cases follow the column positions in ColonnesPostes. Identifications, addresses and address
// changes go upwards, while blocked rows and high suspension counts come first.
std::vector<size_t> TFichePanneauControleSecuriteClientServeur::RangsPostes(int Ordre) const {
  using L = TypeLignePosteIdentifie;
  switch (Ordre) {
    case 2:
      return RangsSelon(FPostes, [](const L& A, const L& B) { return A.Identification < B.Identification; });
    case 3:
      return RangsSelon(FPostes,
                        [](const L& A, const L& B) { return A.DerniereAdresse < B.DerniereAdresse; });
    case 4:
      return RangsSelon(FPostes,
                        [](const L& A, const L& B) { return A.ChangementsAdresse < B.ChangementsAdresse; });
    case 5:
      return RangsSelon(FPostes, [](const L& A, const L& B) { return A.Bloque > B.Bloque; });
    case 6:
      return RangsSelon(FPostes, [](const L& A, const L& B) { return A.NbSuspensions > B.NbSuspensions; });
    default:
      return RangsSelon(FPostes, [](const L& A, const L& B) { return A.Heure < B.Heure; });
  }
}

std::vector<size_t> TFichePanneauControleSecuriteClientServeur::RangsSaturations() const {
  return RangsSelon(FSaturations, [](const TypeLigneSaturation& A, const TypeLigneSaturation& B) {
    return A.DateHeure > B.DateHeure;
  });
}

size_t TFichePanneauControleSecuriteClientServeur::RangCourant(const std::vector<size_t>& Rangs,
                                                               size_t Place) {
  // SIZE_MAX stands for "no row". It is never below a table's size, so the bounds check that opens
  // each cell routine turns it into a blank cell.
  return Place < Rangs.size() ? Rangs[Place] : SIZE_MAX;
}

size_t TFichePanneauControleSecuriteClientServeur::Positionner(const std::vector<size_t>& Rangs,
                                                               int Element) {
  // Row 3 gives place 2. Zero or less gives the place just past the end, where RangCourant finds
  // no row, and advancing from there stays outside. A number that is too large needs no check
  // here, since RangCourant makes it.
  return Element >= 1 ? static_cast<size_t>(Element - 1) : Rangs.size();
}

void TFichePanneauControleSecuriteClientServeur::SurAccederAuPremierListeSaturation(TypeCellule Cellule) {
  // Sorted afresh at the start of each walk, so a refill is picked up without any notice. The walk
  // need not begin at the first element: the place comes from the line the list starts with.
  FRangsSaturations = RangsSaturations();
  FPlaceSaturation = Positionner(FRangsSaturations, EdTStringListSaturation->NumeroElement(Cellule.Ligne));
}

void TFichePanneauControleSecuriteClientServeur::SurAvancerListeSaturation(TypeCellule) {
  // Only the place moves; the order sorted at the start holds for the whole walk. Running past the
  // last row is harmless, as RangCourant checks the place at each reading.
  ++FPlaceSaturation;
}

void TFichePanneauControleSecuriteClientServeur::SurAccederAuPremierIPPosteConnecte(TypeCellule Cellule) {
  // The order is asked of the list at each start, which is how a click on another column takes
  // effect. OrdreIPPosteConnecte may put the sort cursor back on the time column at this moment.
  FRangsAdresses = RangsAdresses(OrdreIPPosteConnecte());
  FPlaceAdresse =
      Positionner(FRangsAdresses, EdTSortedStringListIPPosteConnecte->Liste().NumeroElement(Cellule.Ligne));
}

void TFichePanneauControleSecuriteClientServeur::SurAvancerIPPosteConnecte(TypeCellule) {
  ++FPlaceAdresse;
}

void TFichePanneauControleSecuriteClientServeur::SurTrierIPPosteConnecte() {
  // No sorting happens here: the lists are only invalidated, and the new order is computed when
  // their walks start again.
  Afficher();
}

void TFichePanneauControleSecuriteClientServeur::SurAccederAuPremierPosteConnecteIdentifie(
    TypeCellule Cellule) {
  FRangsPostes = RangsPostes(OrdrePosteConnecteIdentifie());
  FPlacePoste = Positionner(FRangsPostes,
                            EdTSortedStringListSignaturePosteConnecte->Liste().NumeroElement(Cellule.Ligne));
}

void TFichePanneauControleSecuriteClientServeur::SurAvancerPosteConnecteIdentifie(TypeCellule) {
  ++FPlacePoste;
}

// Reads a cell by its row number without touching the walk, at the cost of a full sort for each
// call. Element 0 becomes the largest size_t after the subtraction, so it finds no row and gives a
// blank cell.
TypeCellulePanneau TFichePanneauControleSecuriteClientServeur::CelluleSaturation(std::string_view Colonne,
                                                                                 int Element) const {
  const std::vector<size_t> Rangs = RangsSaturations();
  return CelluleDeSaturation(Colonne, RangCourant(Rangs, static_cast<size_t>(Element - 1)));
}

TypeCellulePanneau TFichePanneauControleSecuriteClientServeur::CelluleDeSaturation(std::string_view Colonne,
                                                                                   size_t Rang) const {
  if (Rang >= FSaturations.size()) return {};
  const TypeLigneSaturation& L = FSaturations[Rang];
  // Both columns come from the same value and differ only in format. A cell given by its text
  // alone keeps the white background and black ink of the defaults.
  if (Colonne == "ColSaturationDate") return {FormaterDateHeure("ddddd", L.DateHeure)};
  if (Colonne == "ColSaturationHeure") return {FormaterDateHeure("tt", L.DateHeure)};
  return {};
}

// Not const, unlike CelluleSaturation, because asking for the order can reset the sort cursor.
TypeCellulePanneau TFichePanneauControleSecuriteClientServeur::CelluleIPPosteConnecte(
    std::string_view Colonne, int Element) {
  const std::vector<size_t> Rangs = RangsAdresses(OrdreIPPosteConnecte());
  return CelluleDAdresse(Colonne, RangCourant(Rangs, static_cast<size_t>(Element - 1)));
}

TypeCellulePanneau TFichePanneauControleSecuriteClientServeur::CelluleDAdresse(std::string_view Colonne,
                                                                               size_t Rang) const {
  if (Rang >= FAdresses.size()) return {};
  const TypeLigneAdresseConnectee& L = FAdresses[Rang];
  if (Colonne == "ColPosteconnecteHeure") return {FormaterDateHeure("tt", L.Heure)};
  if (Colonne == "ColPosteconnecteIP") return {TexteAdressePanneau(L.Octets)};
  // A blocked address shows a white S on red; otherwise the cell is blank.
  if (Colonne == "ColPosteconnecteEtat")
    return L.Bloque ? TypeCellulePanneau{"S", clRed, clWhite} : TypeCellulePanneau{};
  // A count of zero leaves the cell blank, so that only suspended addresses stand out, in red ink
  // on white.
  if (Colonne == "ColPosteconnecteNbSusp")
    return L.NbSuspensions ? TypeCellulePanneau{std::to_string(L.NbSuspensions), clWhite, clRed}
                           : TypeCellulePanneau{};
  return {};
}

TypeCellulePanneau TFichePanneauControleSecuriteClientServeur::CellulePosteConnecteIdentifie(
    std::string_view Colonne, int Element) {
  const std::vector<size_t> Rangs = RangsPostes(OrdrePosteConnecteIdentifie());
  return CelluleDePoste(Colonne, RangCourant(Rangs, static_cast<size_t>(Element - 1)));
}

TypeCellulePanneau TFichePanneauControleSecuriteClientServeur::CelluleDePoste(std::string_view Colonne,
                                                                              size_t Rang) const {
  if (Rang >= FPostes.size()) return {};
  const TypeLignePosteIdentifie& L = FPostes[Rang];
  if (Colonne == "ColHeure") return {FormaterDateHeure("tt", L.Heure)};
  if (Colonne == "ColIdentification") return {L.Identification};
  if (Colonne == "ColDerIp") return {TexteAdressePanneau(L.DerniereAdresse)};
  if (Colonne == "ColNbIp") return {std::to_string(L.ChangementsAdresse)};
  // Here the state is shown by the background alone, without a letter, and the counts beside it
  // are written even when they are 0.
  if (Colonne == "ColEtat") return {"", L.Bloque ? clRed : clWhite};
  if (Colonne == "ColNbSus") return {std::to_string(L.NbSuspensions)};
  return {};
}

// The section names have to match those Remplir compares, letter for letter, since it silently
// skips a name it does not know. A question mark inside a report would end its value early and
// shift every name and value after it.
std::string TexteControleSecurite(const TClassParametreSecuriteClientServeur& Parametres) {
  return "IPPosteConnecte?" + Parametres.TexteIPPostesConnectes() + "?PosteConnecteIdentifie?" +
         Parametres.TextePostesConnectesIdentifies() + "?DateHeureSaturation?" +
         Parametres.TexteDatesSaturation() + "?";
}

void OuvrirPanneauControleSecurite(QWidget* Hote) {
  if (FichePanneauControleSecuriteClientServeur) {
    // One waiting for release (or still lent) goes first.
    AnnulerLiberationFiche(FichePanneauControleSecuriteClientServeur);
    // The pointer is copied because destroying the form empties the global variable.
    TFichePanneauControleSecuriteClientServeur* Ancienne = FichePanneauControleSecuriteClientServeur;
    // The panel has to come back under its form before the form is destroyed, so that Qt deletes
    // both together. Left on the host, it would remain there with routines that point to a deleted
    // form.
    Ancienne->EdTPanelPrincipal->setParent(Ancienne);
    // A managed form deleted leaves the lists and its variable is emptied.
    Ancienne->Detruire();
    FichePanneauControleSecuriteClientServeur = nullptr;
  }
  CreerFicheGeree(FichePanneauControleSecuriteClientServeur);
  // The new form starts with empty tables, the default level and no refresh routine; the caller
  // sets these afterwards.
  TFichePanneauControleSecuriteClientServeur& F = *FichePanneauControleSecuriteClientServeur;
  F.EdTPanelPrincipal->setParent(Hote);
  // Fits the panel to the host at once, which is all that a host without an aligned layout gets.
  // The cast below gives null for another kind of layout, and also when the host has none.
  F.EdTPanelPrincipal->setGeometry(Hote->rect());
  if (auto* Disposition = dynamic_cast<TDispositionAlignee*>(Hote->layout()))
    Disposition->Ajouter(F.EdTPanelPrincipal, TypeAlignement::alClient);
  // Needed even if the panel was visible before: in Qt, setParent hides a widget.
  F.EdTPanelPrincipal->show();
}

void FermerPanneauControleSecurite() {
  TFichePanneauControleSecuriteClientServeur* F = FichePanneauControleSecuriteClientServeur;
  if (!F) return;
  F->EdTPanelPrincipal->hide();
  // Ends the loan before the release, so that the panel is deleted with its form and the host can
  // be destroyed on its own.
  F->EdTPanelPrincipal->setParent(F);
  // The routine belongs to the owner and may refer to objects that are gone before the form is
  // released, so it is dropped now and not with the form.
  F->SurRafraichir = nullptr;
  DifferLiberationFiche(FichePanneauControleSecuriteClientServeur);
}

/*
 * Keeps a live list of the data server's clients inside a panel lent to a host, and disconnects
 * the chosen one after a question. `Rafraichir` copies the client records into rows and hands them
 * to `MontrerConnexions`, which stores them in `FConnexions`; the grid's drawing callbacks then
 * read the rows back through `ConnexionDeLigne`. The grid numbers its elements from 1, so element
 * n is `FConnexions[n - 1]`. One form at a time is held in file-level state with its lent flag,
 * the followed server and that server's former handler. `AfficherUtilisateursConnectes` sets this
 * state up and `MasquerUtilisateursConnectes` undoes it, while server events, the panel's showing
 * and the host window's activation go through `RafraichirUtilisateursConnectes`.
 */
#include "server/console/FormListeUtilisateursConnectes.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "network/AdresseSocket.h"
#include "network/Horloge.h"
#include "network/MessagesTcp.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "ui/Alignement.h"
#include "ui/Canevas.h"
#include "ui/DessinTexte.h"
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"

namespace {

// Set while a form is shown. Cleared on hiding, before the queued form is destroyed, so a later
// form can take its place without the old one's destructor disturbing it.
TFormListeUtilisateursConnectes* FicheUtilisateursConnectes = nullptr;
bool Pretee = false;  // the panel is lent to a host

// The data server whose event this panel took, and the handler it held before.
TVxServeurDonnees* ServeurSuivi = nullptr;
// Called ahead of the redraw at each change of clients, and put back when the server is let go.
TVxServeur::TSurChangementClientsConnectes EvenementPrecedent;
// The host's window, whose activation redraws the list.
QPointer<QWidget> FenetreHote;

constexpr size_t LongueurNomUtilisateur = 32;
constexpr size_t LongueurCode = 3;

// A text from a peer or a table, cut to its field, its control characters shown as blanks.
std::string TexteBorne(std::string_view Texte, size_t Longueur) {
  std::string R(Texte.substr(0, std::min(Texte.size(), Longueur)));
  // The cast matters where char is signed: an accented 0xE9 would read as -23, fall below 0x20 and
  // be blanked; as 233 it is kept. Each replacement is one for one, so the length does not change.
  for (char& C : R)
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) C = ' ';
  return R;
}

struct TypeColonne {
  // A single digit: `CreerColonnes` turns its first character into the number that
  // `TexteCelluleConnexion` switches on.
  const char* Nom;
  int Largeur;         // at creation
  int LargeurAjustee;  // on resize; 0: the rest of the list
  const char* CleTitre;
  // Title of the upper header row; null leaves that cell blank.
  const char* CleGroupe;
};
// Read both at creation and at each resize. One column alone has an adjusted width of 0: a second
// would be given the same remaining width, and together they would overflow the list.
const TypeColonne Colonnes[] = {
    {"1", 20, 20, "EcrUtilisateursConnectesC", "KyServeurPrincipalNouveauTypeClient"},
    {"2", 150, 150, "SupConstPoste1", nullptr},
    {"3", 40, 40, "SupConstCode1", nullptr},
    {"4", 120, 120, "EcrUtilisateursConnectesUtilisateur", nullptr},
    {"5", 220, 200, "SupConstEtat_de_la_connexion4", nullptr},
    {"6", 35, 35, "EcrUtilisateursConnectesNo", nullptr},
    {"7", 50, 0, "EcrUtilisateursConnectesDuree", nullptr},
};

// The two pictures of the first column: a screen for a client program, a globe for the web server.
const QImage& ImageConnexion(bool Http) {
  auto Dessiner = [](bool Globe) {
    QImage I(16, 16, QImage::Format_ARGB32_Premultiplied);
    I.fill(Qt::transparent);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing);
    if (Globe) {
      P.setPen(QPen(QColor(0, 90, 160), 1));
      P.setBrush(QColor(120, 190, 240));
      P.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      P.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
      P.drawEllipse(QRectF(5.5, 2.5, 5, 11));
    } else {
      P.setPen(QPen(QColor(40, 40, 40), 1));
      P.setBrush(QColor(0, 153, 0));
      P.drawRect(QRectF(2.5, 3.5, 11, 8));
      P.setBrush(QColor(90, 90, 90));
      P.drawRect(QRectF(5.5, 12.5, 5, 1.5));
    }
    return I;
  };
  // Drawn once, at the first call, and kept for the life of the program, so the returned reference
  // stays valid.
  static const QImage Normale = Dessiner(false);
  static const QImage Web = Dessiner(true);
  return Http ? Web : Normale;
}

void EcrireTexteAligne(TCanevas& C, const QRect& R, const std::string& T, int Alignement = Qt::AlignLeft) {
  // The caller has already filled the cell; an empty brush lets the text go over that background,
  // selected or not.
  C.Pinceau.Vide = true;
  C.TexteDans(R.adjusted(3, 0, -3, 0), T, Alignement | Qt::AlignVCenter);
}

void SuivreServeur() {
  // Following twice would save this panel's own handler as the previous one, which would then call
  // itself without end. Without a data server nothing is followed, and the list is redrawn by the
  // events that `eventFilter` catches.
  if (ServeurSuivi || !ServeurDonnees) return;
  ServeurSuivi = ServeurDonnees;
  EvenementPrecedent = ServeurSuivi->SurChangementClientsConnectes;
  ServeurSuivi->SurChangementClientsConnectes = [](TVxServeur& Emetteur, uint32_t Profil) {
    // The handler may be replaced by the one called: a copy is called.
    if (auto Precedent = EvenementPrecedent) Precedent(Emetteur, Profil);
    RafraichirUtilisateursConnectes();
  };
}

void LacherServeur() {
  // A data server destroyed meanwhile took its event with it.
  if (ServeurSuivi && ServeurSuivi == ServeurDonnees)
    ServeurSuivi->SurChangementClientsConnectes = std::move(EvenementPrecedent);
  // A moved-from handler has no dependable content, and one belonging to a vanished server must
  // not be called later. With both variables cleared, `SuivreServeur` can start again.
  EvenementPrecedent = nullptr;
  ServeurSuivi = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------- rows

TypeConnexionAffichee ConnexionAffichee(const TypeClient& Client) {
  TypeConnexionAffichee C;
  C.Numero = Client.IdentConnexion;
  C.NomHote = TexteBorne(Client.NomHote, TailleMaxNomHoteClient);
  // When the socket address cannot be read, the text stays empty and the port 0.
  if (const auto Adresse = plateforme::LireAdresseSocket(
          std::span<const uint8_t, plateforme::TailleAdresseSocketOctets>(Client.AdresseSocket))) {
    C.AdresseEtPort = plateforme::TexteAdresseSocket(*Adresse);
    C.Port = Adresse->Port;
  }
  C.Identifiee = Client.Identifiee();
  C.Statut = Client.StatutConnexion;
  C.Code = TexteBorne(Client.CodeUtilisateur, LongueurCode);
  C.HeureConnexion = Client.HeureConnexion;
  if (TableUtilisateurs && !C.Code.empty()) {
    // The search moves the table's current row. The name must be read inside this block, before
    // `Position` goes out of scope and puts the former row back.
    TPositionTable Position(TableUtilisateurs);
    // A code not found leaves `Utilisateur` false: the row shows a dash for the name and cannot be
    // disconnected.
    if (TrouverUtilisateurParCode(C.Code)) {
      C.Utilisateur = true;
      C.NomUtilisateur = TexteBorne(TableUtilisateurs->Nom.Texte(), LongueurNomUtilisateur);
    }
  }
  return C;
}

std::vector<TypeConnexionAffichee> ConnexionsServeur(TCommunicationTcpServeur& Serveur) {
  std::vector<TypeConnexionAffichee> Lignes;
  Serveur.ParcourirClients([&Lignes](TypeClient& Client) {
    Lignes.push_back(ConnexionAffichee(Client));
    // False lets the walk go on to the next record.
    return false;
  });
  return Lignes;
}

std::string TexteStatutConnexion(uint8_t Statut) {
  switch (Statut) {
    case AutoriseModif:
    case AutoriseModifRestreinte:
      return TraduireCle("AutorisationC");
    case AutoriseConsult:
      return TraduireCle("AutorisationCo");
    case DemandeModif:
    case DemandeModifRestreinte:
    case DemandeConsult:
    case DemandeAutomatique:
      return TraduireCle("AutorisationE");
    default:
      return TraduireCle("AutorisationCon");
  }
}

std::string TexteDureeConnexion(TypeDateHeure Debut, TypeDateHeure Maintenant) {
  // A difference in days: 0.5 is twelve hours.
  const double Jours = Maintenant - Debut;
  // Whole seconds, so that 1.125 days is 27 hours and not 26:59:59.
  const int64_t Secondes = std::isfinite(Jours) && Jours > 0 ? std::llround(Jours * 86400.0) : 0;
  const int64_t NombreJours = Secondes / 86400;
  const int64_t Reste = Secondes % 86400;
  char Heure[16];
  // `Reste` is below 86400, so the text is at most "23:59:59" and fits the buffer. With 45296
  // seconds: 45296 / 3600 = 12, 45296 / 60 % 60 = 34 and 45296 % 60 = 56, giving "12:34:56".
  std::snprintf(Heure, sizeof Heure, "%02d:%02d:%02d", static_cast<int>(Reste / 3600),
                static_cast<int>(Reste / 60 % 60), static_cast<int>(Reste % 60));
  if (NombreJours >= 2) return std::to_string(NombreJours) + " " + TraduireCle("SupConstJours") + " " + Heure;
  if (NombreJours == 1) return "1 " + TraduireCle("SupConstJour") + " " + Heure;
  return Heure;
}

const char* NomImageConnexion(const TypeConnexionAffichee& Connexion) {
  return Connexion.Code == CodeInvite ? "CLIENT_HTTP" : "CLIENT_NORMAL";
}

std::string TexteCelluleConnexion(const TypeConnexionAffichee& C, int Colonne, TypeDateHeure Maintenant) {
  const bool Invite = C.Code == CodeInvite;
  switch (Colonne) {
    case 1:
      return NomImageConnexion(C);
    case 2:
      // The address text already carries its port; a host name gets it appended, as in "POSTE :
      // 1234".
      return C.NomHote.empty() ? C.AdresseEtPort : C.NomHote + " : " + std::to_string(C.Port);
    case 3:
      // The login is tested before the guest code, so a client not yet logged in shows a dash
      // whatever its code. A logged-in guest gets a blank cell instead of its code.
      if (!C.Identifiee || C.Code.empty()) return "-";
      return Invite ? std::string() : C.Code;
    case 4:
      if (!C.Identifiee) return "-";
      // Comes before the user test, so a guest shows this fixed text whether or not its code is in
      // the users base.
      if (Invite) return TraduireCle("SupConstCorvala.net3");
      return C.Utilisateur ? C.NomUtilisateur : "-";
    case 5:
      if (!C.Identifiee) return TraduireCle("EcrUtilisateursConnectesChoixBase");
      if (Invite) return TraduireCle("KyServeurPrincipalNouveauCnxServeurHttp");
      return TexteStatutConnexion(C.Statut);
    case 6:
      return std::to_string(C.Numero);
    case 7:
      if (C.Identifiee && (C.Statut == AutoriseModif || C.Statut == AutoriseConsult))
        return TexteDureeConnexion(C.HeureConnexion, Maintenant);
      return "-";
    default:
      return {};
  }
}

bool ConnexionDeconnectable(const TypeConnexionAffichee& C) {
  // Asked twice: when the list wants to know if a row may be deleted, and again in
  // `DeconnecterSelection` before the question. Requiring a known user also ensures that the row's
  // name was looked up.
  return C.Identifiee && (C.Statut == AutoriseModif || C.Statut == AutoriseConsult) && C.Utilisateur;
}

// ---------------------------------------------------------------------------- the form

TFormListeUtilisateursConnectes::TFormListeUtilisateursConnectes() {
  setObjectName("FormListeUtilisateursConnectes");
  resize(660, 300);
  // Kept as a member because `RendrePanneau` puts the panel back into it.
  FDisposition = new TDispositionAlignee(this);
  PanelPrincipal = new TTyxPanel(this);
  PanelPrincipal->setObjectName("PanelPrincipal");
  PanelPrincipal->DefinirBevelOuter(TypeBiseau::bvNone);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
  // The title and the list are children of the panel, not of the form, so they move with it when
  // it is lent.
  LabelTitre = new QLabel(PanelPrincipal);
  LabelTitre->setObjectName("LabelTitre");
  LabelTitre->setTextFormat(Qt::PlainText);
  ListeConnexions = new TTyxStringList(PanelPrincipal);
  ListeConnexions->setObjectName("ListeConnexions");
}

TFormListeUtilisateursConnectes::~TFormListeUtilisateursConnectes() {
  // Covers a form destroyed while still shown: the server's handler and the refresh routine must
  // not reach it any more. A form hidden earlier no longer matches and leaves a newer form's state
  // alone.
  if (FicheUtilisateursConnectes == this) {
    FicheUtilisateursConnectes = nullptr;
    Pretee = false;
    LacherServeur();
  }
}

void TFormListeUtilisateursConnectes::FormCreate() {
  LabelTitre->setText(
      VersQString(" " + TraduireCle("SupConstListe_des_utilisateurs_connect\xE9s_\xE0_cette8")));
  QPalette Palette = LabelTitre->palette();
  Palette.setColor(QPalette::WindowText, CouleurQt(CouleurRvb(0, 153, 0)));
  LabelTitre->setPalette(Palette);
  LabelTitre->setFont(PoliceKy{"Arial", 14, true}.VersQFont());

  TTyxStringList& L = *ListeConnexions;
  L.SetBorderStyle(TBorderStyle::bsSingle);
  L.SetDefaultRowHeight(18);
  L.SetFixedCols(0);
  L.SetTyxOptions(TTyxOptions{TTyxOption::AvecSuppression});
  // Row 0 holds the group titles and row 1 the column titles; connections start at row 2.
  L.SetFixedRows(2);
  CreerColonnes();
  L.SurRequeteSuppression = [this](TTyxCustomList&, TypeCellule Cellule) {
    return ListeConnexionsRequeteSuppression(Cellule.Ligne);
  };
  // Deleting a row here disconnects the client; the row itself goes when the list is next
  // refreshed.
  L.SurSuppression = [this](TTyxCustomList&) { DeconnecterSelection(); };
  L.SurAccederInfoFantome = [this](TTyxCustomList&, int, int Ligne, std::string& Texte) {
    if (const TypeConnexionAffichee* C = ConnexionDeLigne(Ligne)) Texte = C->NomUtilisateur;
  };
  // Once lent, the panel is sized by its host and the form's own `resizeEvent` no longer follows
  // it, so the panel's hook places the title and the list.
  PanelPrincipal->OnPostResize = [this](TTyxCustomPanel&) { PanelPrincipalPostResize(); };
  PanelPrincipal->installEventFilter(this);
  Rafraichir();
}

void TFormListeUtilisateursConnectes::CreerColonnes() {
  TTyxStringList& L = *ListeConnexions;
  for (const TypeColonne& D : Colonnes) {
    // Copied into the header's drawing callback, which runs long after this loop's locals are
    // gone.
    const std::string Titre = TraduireCle(D.CleTitre);
    const std::string Groupe = D.CleGroupe ? TraduireCle(D.CleGroupe) : std::string();
    const int Numero = D.Nom[0] - '0';
    L.AjouterColonne(
        D.Nom, LargeurColonneEntetes(D.Largeur, PoliceKy{"Arial", 12, true}, {Titre, Groupe}),
        [Titre, Groupe](TTyxStringList& Liste, int, int Ligne, uint8_t, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          C.Pinceau.Couleur = clBtnFace;
          C.Remplir(R);
          C.Police = PoliceKy{"Arial", 12, true};
          EcrireTexteAligne(C, R, Ligne == 0 ? Groupe : Titre);
        },
        {},
        [this, Numero](TTyxStringList& Liste, int, int Ligne, uint8_t Etat, const QRect& R) {
          TCanevas& C = Liste.Canevas();
          const bool Selectionnee = (Etat & gdSelected) != 0;
          C.Pinceau.Couleur = Selectionnee ? clHighlight : clWindow;
          // Filled before the connection is looked up, so a row without one is painted blank and
          // keeps no old text.
          C.Remplir(R);
          const TypeConnexionAffichee* Connexion = ConnexionDeLigne(Ligne);
          if (!Connexion) return;
          if (Numero == 1) {
            const QImage& I = ImageConnexion(Connexion->Code == CodeInvite);
            C.Dessiner(R.left() + (R.width() - I.width()) / 2, R.top() + (R.height() - I.height()) / 2, I);
            return;
          }
          C.Police = PoliceKy{"Arial", 12, false, Selectionnee ? clHighlightText : clWindowText};
          // Durations are measured up to the last refresh, not to the moment of drawing: a plain
          // repaint does not advance them.
          EcrireTexteAligne(C, R, TexteCelluleConnexion(*Connexion, Numero, FMaintenant),
                      Numero == 6 ? Qt::AlignRight : Qt::AlignLeft);
        },
        {}, {});
    // Editing and sorting are off: the cells are computed from copies, and the rows keep the order
    // of the client table.
    L.DefinirEditable(L.NumeroColonne(D.Nom), false);
    L.DefinirTriable(L.NumeroColonne(D.Nom), false);
  }
}

bool TFormListeUtilisateursConnectes::eventFilter(QObject* Objet, QEvent* Evenement) {
  const QEvent::Type Genre = Evenement->type();
  // The events are only observed and go on to the base class. Once the host window is destroyed
  // its pointer reads null and matches no object.
  if ((Objet == PanelPrincipal && Genre == QEvent::Show) ||
      (Objet == FenetreHote.data() && Genre == QEvent::WindowActivate))
    RafraichirUtilisateursConnectes();
  return TFiche::eventFilter(Objet, Evenement);
}

void TFormListeUtilisateursConnectes::resizeEvent(QResizeEvent* Evenement) {
  TFiche::resizeEvent(Evenement);
  PanelPrincipalPostResize();
}

void TFormListeUtilisateursConnectes::PanelPrincipalPostResize() {
  constexpr int Marge = 4;
  constexpr int HauteurTitre = 24;
  // The lower bounds, here and for the list's height, keep the geometry positive when the panel is
  // still tiny.
  const int Largeur = std::max(PanelPrincipal->width() - 2 * Marge, 100);
  LabelTitre->setGeometry(Marge, 0, Largeur, HauteurTitre);
  ListeConnexions->setGeometry(Marge, HauteurTitre, Largeur,
                               std::max(PanelPrincipal->height() - HauteurTitre - Marge, 40));
  TTyxStringList& L = *ListeConnexions;
  // Width taken by the fixed columns, each widened to its headers if needed. When no header is
  // wider, 20 + 150 + 40 + 120 + 200 + 35 = 565; a list 652 wide then leaves 652 - 565 - 8 = 79
  // for the last column.
  int Autres = 0;
  for (const TypeColonne& D : Colonnes)
    if (D.LargeurAjustee > 0)
      Autres += LargeurColonneEntetes(D.LargeurAjustee, PoliceKy{"Arial", 12, true},
                                      {TraduireCle(D.CleTitre), D.CleGroupe ? TraduireCle(D.CleGroupe) : ""});
  for (const TypeColonne& D : Colonnes) {
    // Widths are set by display position, counted from 1 here and from 0 in `SetColWidths`; a
    // column without a position is skipped.
    const int Position = L.PositionAffichage(L.NumeroColonne(D.Nom));
    if (Position <= 0) continue;
    const int Entetes = LargeurColonneEntetes(
        0, PoliceKy{"Arial", 12, true}, {TraduireCle(D.CleTitre), D.CleGroupe ? TraduireCle(D.CleGroupe) : ""});
    L.SetColWidths(Position - 1, std::max(Entetes, D.LargeurAjustee > 0 ? D.LargeurAjustee
                                                                       : std::max(L.width() - Autres - 8, 20)));
  }
}

void TFormListeUtilisateursConnectes::MontrerConnexions(std::vector<TypeConnexionAffichee> Connexions,
                                                        TypeDateHeure Maintenant) {
  TTyxStringList& L = *ListeConnexions;
  // The selection is kept by connection number: rows move when a client leaves.
  std::vector<int32_t> Choisies;
  // Must run before `FConnexions` is replaced, since the selected elements index the old rows.
  // With connections 5, 8, 9 and element 3 selected, number 9 is kept; if 5 leaves, the new rows
  // are 8, 9 and element 2 gets selected.
  for (int N = 1; N <= L.NombreElements(); ++N) {
    const int Rang = L.Element(N) - 1;
    if (Rang >= 0 && Rang < static_cast<int>(FConnexions.size()))
      Choisies.push_back(FConnexions[static_cast<size_t>(Rang)].Numero);
  }
  FConnexions = std::move(Connexions);
  // One time for the whole list, so its durations agree with one another.
  FMaintenant = Maintenant;
  L.ViderElements();
  for (size_t i = 0; i < FConnexions.size(); ++i)
    if (std::find(Choisies.begin(), Choisies.end(), FConnexions[i].Numero) != Choisies.end())
      L.AjouterElement(static_cast<int>(i) + 1);
  L.ChargerLignes(static_cast<int>(FConnexions.size()), 0, 0);
  L.viewport()->update();
}

void TFormListeUtilisateursConnectes::Rafraichir() {
  // A data server that has no TCP server also gives an empty list.
  TCommunicationTcpServeur* Tcp = ServeurDonnees ? ServeurDonnees->TcpServeur() : nullptr;
  MontrerConnexions(Tcp ? ConnexionsServeur(*Tcp) : std::vector<TypeConnexionAffichee>{},
                    HorlogeReseau().DateHeureCourante());
}

int TFormListeUtilisateursConnectes::LigneConnexion(int32_t Numero) const {
  for (size_t i = 0; i < FConnexions.size(); ++i)
    if (FConnexions[i].Numero == Numero) return ListeConnexions->LigneElement(static_cast<int>(i) + 1);
  return -1;
}

const TypeConnexionAffichee* TFormListeUtilisateursConnectes::ConnexionDeLigne(int Ligne) const {
  // Header rows and numbers outside the vector give null. The pointer returned goes into
  // `FConnexions` and dies at the next `MontrerConnexions`, so it must not be kept across anything
  // that may refresh.
  const int Rang = ListeConnexions->NumeroElement(Ligne) - 1;
  if (Ligne < ListeConnexions->FixedRows() || Rang < 0 || Rang >= static_cast<int>(FConnexions.size()))
    return nullptr;
  return &FConnexions[static_cast<size_t>(Rang)];
}

std::string TFormListeUtilisateursConnectes::TexteCellule(int ColonneNommee, int Ligne) const {
  const TypeConnexionAffichee* C = ConnexionDeLigne(Ligne);
  return C ? TexteCelluleConnexion(*C, ColonneNommee, FMaintenant) : std::string();
}

bool TFormListeUtilisateursConnectes::ListeConnexionsRequeteSuppression(int Ligne) {
  const TypeConnexionAffichee* C = ConnexionDeLigne(Ligne);
  return C && ConnexionDeconnectable(*C);
}

void TFormListeUtilisateursConnectes::DeconnecterSelection() {
  if (ListeConnexions->NombreElements() < 1) return;
  const TypeConnexionAffichee* C =
      ConnexionDeLigne(ListeConnexions->LigneElement(ListeConnexions->Element(1)));
  if (!C || !ConnexionDeconnectable(*C)) return;
  // Copied out because the question runs the event loop: a refresh during it replaces the rows and
  // leaves `C` dangling.
  const int32_t Numero = C->Numero;
  const std::string Nom = C->NomUtilisateur;
  TAppel Appel(this);
  // The literal is cut after \xE9 because a hexadecimal escape takes in the hex digits that
  // follow, and the "c" of "connecter" is one.
  if (!ConfirmerUtilisateur(TraduireCle("SupConstVoulez-vous_vraiment_d\xE9"
                                        "connecter_lutili6") +
                            " '" + Nom + "' ?"))
    return;
  // The question ran the loop: the client may have gone, or the data server with it.
  if (ServeurDonnees && ServeurDonnees->ClientExiste(Numero))
    ServeurDonnees->DeconnecterClient(Numero, MDA_DeconnexionParAdministrateur);
}

void TFormListeUtilisateursConnectes::RendrePanneau() {
  // Already home: a second call changes nothing.
  if (PanelPrincipal->parentWidget() == this) return;
  if (QWidget* Hote = PanelPrincipal->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelPrincipal);
  // Back under the form, the panel is destroyed with it. Left in the host it would outlive the
  // form, while its callbacks still hold the form's address.
  PanelPrincipal->setParent(this);
  FDisposition->Ajouter(PanelPrincipal, TypeAlignement::alClient);
}

// ---------------------------------------------------------------------------- routines

TFormListeUtilisateursConnectes* FormListeUtilisateursConnectes() {
  return Pretee ? FicheUtilisateursConnectes : nullptr;
}

bool UtilisateursConnectesAffiches() {
  return FicheUtilisateursConnectes && Pretee;
}

void AfficherUtilisateursConnectes(TTyxCustomPanel& Hote) {
  if (FicheUtilisateursConnectes && Pretee) return;
  // Forms queued by an earlier hiding are released before a new one is made.
  LibererFichesDifferees();
  FicheUtilisateursConnectes = TFiche::Creer<TFormListeUtilisateursConnectes>();
  // Set before the panel is shown: its Show event reaches `RafraichirUtilisateursConnectes`, which
  // ignores a form that is not lent.
  Pretee = true;
  SuivreServeur();
  FenetreHote = Hote.window();
  if (FenetreHote) FenetreHote->installEventFilter(FicheUtilisateursConnectes);
  Hote.Disposition().Ajouter(FicheUtilisateursConnectes->PanelPrincipal, TypeAlignement::alClient);
  // Qt hides a widget whose parent changes, so the panel has to be shown again in its host.
  FicheUtilisateursConnectes->PanelPrincipal->show();
  FicheUtilisateursConnectes->PanelPrincipalPostResize();
  FicheUtilisateursConnectes->Rafraichir();
}

void MasquerUtilisateursConnectes() {
  if (!FicheUtilisateursConnectes || !Pretee) return;
  // The server is let go first, so no change of clients redraws the list while its panel is being
  // moved back.
  LacherServeur();
  if (FenetreHote) FenetreHote->removeEventFilter(FicheUtilisateursConnectes);
  FenetreHote = nullptr;
  FicheUtilisateursConnectes->RendrePanneau();
  Pretee = false;
  // Queued instead of destroyed here, so the form outlasts this call. The pointer is cleared
  // straight after, and the destructor then finds nothing to undo.
  DifferLiberationFiche(FicheUtilisateursConnectes);
  FicheUtilisateursConnectes = nullptr;
}

void RafraichirUtilisateursConnectes() {
  // Can be called at any moment on the main thread: with no form, one not lent or one being
  // destroyed, it does nothing.
  if (FicheUtilisateursConnectes && Pretee && !FicheUtilisateursConnectes->EnDestruction()) FicheUtilisateursConnectes->Rafraichir();
}

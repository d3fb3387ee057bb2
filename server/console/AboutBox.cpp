/*
 * Builds a fixed-size about box whose texts come from translation keys, and turns clicks on two of
 * its labels into checked addresses for the desktop. The constructor places empty labels, then
 * FormCreate fills and sizes them and moves those whose place depends on a text. A click passes
 * through eventFilter, which rebuilds the address from the label's text and hands it to the
 * current opener unless it was refused. The opener and the box pointer are shared by the whole
 * program.
 */
#include "server/console/AboutBox.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "base/VersionProgramme.h"
#include "objectdb/localisation/Traduction.h"
#include "server/console/PlacementControles.h"
#include "ui/FichesGerees.h"
#include "ui/Protection.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"

namespace {

constexpr int Largeur = 345;
constexpr int Hauteur = 410;
constexpr int Marge = 16;
constexpr int HauteurLigne = 18;
// Between a link's caption and the link.
constexpr int EcartLien = 5;

void OuvrirAvecLeBureau(const std::string& Adresse) {
  QDesktopServices::openUrl(QUrl(QString::fromUtf8(Adresse.data(), static_cast<qsizetype>(Adresse.size())),
                                 QUrl::StrictMode));
}

// Null stands for OuvrirAvecLeBureau, chosen at the moment of the click.
TypeOuvreurLien Ouvreur = nullptr;

QLabel* LibelleAGauche(QWidget* Parent, int Y) {
  auto* L = new QLabel(Parent);
  L->setTextFormat(Qt::PlainText);
  L->move(Marge, Y);
  return L;
}

// The palette and font are changed on copies, so each must be set back on the label to take
// effect.
void Lien(QLabel& L) {
  QPalette Palette = L.palette();
  Palette.setColor(QPalette::WindowText, Qt::blue);
  L.setPalette(Palette);
  QFont Police = L.font();
  Police.setUnderline(true);
  L.setFont(Police);
  L.setCursor(Qt::PointingHandCursor);
}

// The labels are in no layout and were created empty, so each must be resized to its new text or
// it would be cut off.
void Remplir(QLabel& L, const char* Cle) {
  L.setText(VersQString(TraduireCle(Cle)));
  L.adjustSize();
}

// The cast matters where char is signed: an accented byte such as 0xE9 would be negative and pass
// for a control character.
bool Controle(char C) { return static_cast<unsigned char>(C) < 0x20 || C == 0x7F; }

TAboutBox* GAPropos = nullptr;

}  // namespace

std::string AdresseLienWeb(const std::string& Texte) {
  if (Texte.empty() || std::any_of(Texte.begin(), Texte.end(), [](char C) { return Controle(C) || C == ' '; }))
    return {};
  // The texts are Windows-1252: an address is ASCII.
  if (std::any_of(Texte.begin(), Texte.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; }))
    return {};
  const QString Brut = QString::fromLatin1(Texte.data(), static_cast<qsizetype>(Texte.size()));
  QUrl Adresse(Brut, QUrl::StrictMode);
  const QString Schema = Adresse.scheme().toLower();
  if (Schema.isEmpty() || (Schema != QLatin1String("http") && Schema != QLatin1String("https") &&
                           !Brut.contains(QLatin1String("://")) && Schema.contains(QLatin1Char('.')))) {
    // "www.example.org" or "www.example.org:8080/x": a host without a scheme.
    Adresse = QUrl(QStringLiteral("http://") + Brut, QUrl::StrictMode);
  }
  const QString Final = Adresse.scheme().toLower();
  if (!Adresse.isValid() || Adresse.host().isEmpty() ||
      (Final != QLatin1String("http") && Final != QLatin1String("https")))
    return {};
  return Adresse.toString(QUrl::FullyEncoded).toStdString();
}

std::string AdresseLienEMail(const std::string& Texte) {
  if (Texte.empty() || Texte.find('@') == std::string::npos) return {};
  for (char C : Texte)
    if (Controle(C) || C == ' ' || C == '?' || C == '&') return {};
  return "mailto:" + Texte;
}

TypeOuvreurLien DefinirOuvreurLien(TypeOuvreurLien Nouveau) {
  const TypeOuvreurLien Precedent = Ouvreur;
  Ouvreur = Nouveau;
  return Precedent;
}

TAboutBox::TAboutBox(QWidget* Proprietaire) : TFiche(Proprietaire) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(Largeur, Hauteur);
  Image = new QLabel(this);
  Image->setGeometry(8, 8, Largeur - 16, 120);
  Image->setAlignment(Qt::AlignCenter);
  ProductName = LibelleAGauche(this, 136);
  QFont Gras = ProductName->font();
  Gras.setBold(true);
  ProductName->setFont(Gras);
  Version = LibelleAGauche(this, 156);
  Commentaires = LibelleAGauche(this, 176);
  Commentaires->setWordWrap(true);
  LabelSociete = LibelleAGauche(this, 216);
  LabelBPost = LibelleAGauche(this, 216 + HauteurLigne);
  LabelVille = LibelleAGauche(this, 216 + 2 * HauteurLigne);
  LabelTelephone = LibelleAGauche(this, 216 + 3 * HauteurLigne);
  LabelFax = LibelleAGauche(this, 216 + 4 * HauteurLigne);
  LabelFax2 = LibelleAGauche(this, 216 + 5 * HauteurLigne);
  Label1 = LibelleAGauche(this, 330);
  // Starts on top of its caption; FormCreate moves it to the right once the caption's width is
  // known.
  LabelWeb = LibelleAGauche(this, 330);
  Label2 = LibelleAGauche(this, 330 + HauteurLigne);
  LabelEMail = LibelleAGauche(this, 330 + HauteurLigne);
  Lien(*LabelWeb);
  Lien(*LabelEMail);
  // A plain-text QLabel has no click signal, so the box watches the mouse events of both links
  // itself.
  LabelWeb->installEventFilter(this);
  LabelEMail->installEventFilter(this);
  OkButton = new QPushButton(this);
  OkButton->setGeometry((Largeur - 75) / 2, Hauteur - 25 - 10, 75, 25);
  OkButton->setDefault(true);
  QObject::connect(OkButton, &QPushButton::clicked, this, [this] { DefinirModalResult(mrOk); });
}

void TAboutBox::FormCreate() {
  DefinirTitre(TraduireCle("SupConstA_propos2"));
  const auto Fond = ChargerImageRessource<TJPEGImage>("FONDECRANSERVEUR");
  Image->setPixmap(QPixmap::fromImage(Fond->Image));
  TypeVersion Programme;
  RemplirVersion(Programme);
  ProductName->setText(VersQString(FormaterVersion(Programme, 4, false, GP_Serveur, true)));
  ProductName->adjustSize();
  Version->setText(VersQString(TraduireCle("SupConstVersion1") + " " + TraduireCle("SupConstR\xE9seau1")));
  Version->adjustSize();
  Commentaires->setText(VersQString(TraduireCle("EcrPropoCommentaire")));
  // The width is fixed at 345 - 2 * 16 = 313 before the resize, so that the wrapped text grows
  // downwards.
  Commentaires->setFixedWidth(Largeur - 2 * Marge);
  Commentaires->adjustSize();
  Remplir(*LabelSociete, "EcrPropoSociete");
  Remplir(*LabelBPost, "EcrPropoBPost");
  Remplir(*LabelVille, "EcrPropoVille");
  Remplir(*LabelTelephone, "EcrPropoTelephone");
  Remplir(*LabelFax, "EcrPropoFax");
  Remplir(*LabelFax2, "EcrPropoFax2");
  // Must follow the filling of LabelBPost, whose text decides the layout.
  DisposerAdresse();
  Remplir(*Label1, "EcrPropoWeb");
  Remplir(*LabelWeb, "EcrPropoLabelWeb");
  Remplir(*Label2, "EcrPropoEmail");
  Remplir(*LabelEMail, "EcrPropoLabelEMail");
  AlignerControleApres(*LabelWeb, Label1, EcartLien);
  AlignerControleApres(*LabelEMail, Label2, EcartLien);
  OkButton->setText(VersQString(TraduireCle("SupConstFermer1")));
}

void TAboutBox::DisposerAdresse() {
  // Without a postal box, the maker's name comes down to its line, next to the town.
  const bool SansBoite = LabelBPost->text().isEmpty();
  LabelBPost->setVisible(!SansBoite);
  // Both places are taken from LabelBPost, which stays at 234, so repeated calls don't drift: the
  // name goes to 234 without a box and to 216 with one.
  LabelSociete->move(Marge, SansBoite ? LabelBPost->y() : LabelBPost->y() - HauteurLigne);
}

// Worked out from the displayed text at each call, so the check applies to what the label shows at
// that moment.
std::string TAboutBox::AdresseWeb() const { return AdresseLienWeb(DepuisQString(LabelWeb->text())); }

std::string TAboutBox::AdresseEMail() const { return AdresseLienEMail(DepuisQString(LabelEMail->text())); }

void TAboutBox::FormKeyDown(QKeyEvent& Evenement) {
  // The close button is both the default and the cancel button.
  if (Evenement.key() == Qt::Key_Return || Evenement.key() == Qt::Key_Enter || Evenement.key() == Qt::Key_Escape) {
    DefinirModalResult(mrOk);
    return;
  }
  TFiche::FormKeyDown(Evenement);
}

bool TAboutBox::eventFilter(QObject* Objet, QEvent* Evenement) {
  if (Evenement->type() == QEvent::MouseButtonRelease && (Objet == LabelWeb || Objet == LabelEMail) &&
      static_cast<QMouseEvent*>(Evenement)->button() == Qt::LeftButton) {
    ExecuterProtege([this, Objet] {
      const std::string Adresse = Objet == LabelWeb ? AdresseWeb() : AdresseEMail();
      if (Adresse.empty()) return;
      (Ouvreur ? Ouvreur : OuvrirAvecLeBureau)(Adresse);
    });
    // The release counts as handled even when the address was refused and nothing opened.
    return true;
  }
  return TFiche::eventFilter(Objet, Evenement);
}

void AfficherAPropos() {
  // A reference to the global pointer, so that the creation and the deferred release act on it and
  // not on a local copy.
  TAboutBox*& Fiche = GAPropos;
  // A second request while the box is showing does nothing, which avoids a nested modal loop on
  // the same form.
  if (Fiche && Fiche->isVisible()) return;
  CreerFicheGeree(Fiche);
  Fiche->MontrerModal();
  DifferLiberationFiche(Fiche);
}

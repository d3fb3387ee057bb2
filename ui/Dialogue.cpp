/*
 * Shows message boxes one at a time from a queue of records ordered by sequence number. A single
 * form built at start holds the panels, labels and buttons; ConstruireFicheMessage lends its
 * panels to a new window for each box, and RendrePanneauxMessage takes them back. EmpilerMessage
 * adds a row and TraiterFileMessages empties the queue, with GOccupe barring a second, nested run.
 * A caller that cannot wait is answered at once with its default and leaves a notice, shown later
 * from a deferred call. InitialiserUniteDialogue has to run before anything is queued or built.
 */
#include "ui/Dialogue.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/Boucle.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/JournalOperateur.h"
#include "runtime/Unites.h"
#include "runtime/Xi.h"
#include "ui/BoutonRapide.h"
#include "ui/Couleurs.h"
#include "ui/ImagesDessinees.h"
#include "ui/Patience.h"
#include "ui/Libelle.h"
#include "ui/Panneaux.h"

namespace {

TypeChaineRessource STyxMsgDlgAlerte{"Dialogue_STyxMsgDlgAlerte", "Errore"};
TypeChaineRessource STyxMsgDlgConfirmation{"Dialogue_STyxMsgDlgConfirmation", "Conferma"};
TypeChaineRessource STyxMsgDlgConseil{"Dialogue_STyxMsgDlgConseil", "Avvisio"};
TypeChaineRessource STyxMsgDlgInformation{"Dialogue_STyxMsgDlgInformation", "Informazione"};
TypeChaineRessource STyxMsgDlgAideFenetre{"Dialogue_STyxMsgDlgAideFenetre", "Aiuto"};
TypeChaineRessource STyxMsgDlgYes{"Dialogue_STyxMsgDlgYes", "&Si"};
TypeChaineRessource STyxMsgDlgNo{"Dialogue_STyxMsgDlgNo", "&No"};
TypeChaineRessource STyxMsgDlgOK{"Dialogue_STyxMsgDlgOK", "Chiudi"};
TypeChaineRessource STyxMsgDlgCancel{"Dialogue_STyxMsgDlgCancel", "Annulla"};
TypeChaineRessource STyxMsgDlgValidate{"Dialogue_STyxMsgDlgValidate", "Conferma"};
TypeChaineRessource STyxMsgDlgYesToAll{"Dialogue_STyxMsgDlgYesToAll", "Si tutto"};
TypeChaineRessource STyxMsgDlgNoToAll{"Dialogue_STyxMsgDlgNoToAll", "No tutto"};
// The literal is cut after each \xE9 because a hex escape swallows every hex digit that follows,
// and the "e" of the last word is one.
TypeChaineRessource STyxMsgDlgReponseDonnee{"Dialogue_STyxMsgDlgReponseDonnee", "R\xE9" "ponse donn\xE9" "e : %s"};

// One request of the queue. The text and the control are private heap copies, freed when the row is
// shown; the title is a short string (length byte, then at most 255 characters).
struct TypeLigneMessage {
  // Rows are cleared and copied as raw bytes (memset, memcpy), so the struct holds bare pointers
  // instead of std::string, and LibererLigne must free them by hand.
  char* Texte;
  uint8_t Titre[256];
  uint8_t Genre;
  uint8_t Boutons;
  // A QPointer on the heap: the row stays plain bytes, yet a control destroyed while its message
  // waits reads as null.
  QPointer<QWidget>* Controle;
  int32_t Delai;
  int32_t Sequence;
  int32_t ReponseParDefaut;  // what the caller of a notice was answered
  int32_t Reponse;           // the box's own answer, once shown
  uint8_t Avis;              // a notice: no caller waits
};

// The queue's working record: the Xi calls store rows from it and load rows into it, so its
// content changes with each insertion or move.
TypeLigneMessage* GFile = nullptr;
int32_t GSequence = 0;
// True while TraiterFileMessages runs; other calls read it to leave a notice instead of opening a
// box inside the open one.
bool GOccupe = false;
std::string GNomExecutable;
TTyxMessageJPEG* GFiche = nullptr;

constexpr uint8_t BoutonsOuiNonTous = BoutonOui | BoutonNon | BoutonOuiPourTous | BoutonNonPourTous;

std::string Legende(const TypeChaineRessource& Chaine) { return " " + ChargerChaineRessource(Chaine) + " "; }

// "\crlf\" breaks the line.
std::string AvecSautsDeLigne(std::string_view Texte) {
  static constexpr std::string_view Marque = "\\crlf\\";
  std::string Resultat;
  for (size_t I = 0; I < Texte.size();) {
    if (Texte.substr(I, Marque.size()) == Marque) {
      Resultat += "\r\n";
      I += Marque.size();
    } else {
      Resultat += Texte[I++];
    }
  }
  return Resultat;
}

std::string TitreLigne(const TypeLigneMessage& Ligne) {
  return std::string(reinterpret_cast<const char*>(Ligne.Titre + 1), Ligne.Titre[0]);
}

void LibererLigne(TypeLigneMessage& Ligne) {
  // Pairs with the malloc in EmpilerMessage. The pointers are nulled, so a second call on the same
  // record frees nothing.
  std::free(Ligne.Texte);
  Ligne.Texte = nullptr;
  delete Ligne.Controle;
  Ligne.Controle = nullptr;
}

TTyxMessageJPEG& Fiche() {
  if (!GFiche) throw std::logic_error("the message box's unit has not started");
  return *GFiche;
}

// The caption of the button that gives Reponse, without its accelerator and blanks.
std::string MotReponse(int32_t Reponse) {
  // Any answer not listed below is worded as the cancel button.
  const TypeChaineRessource* Chaine = &STyxMsgDlgCancel;
  switch (Reponse) {
    case ReponseOk: Chaine = &STyxMsgDlgOK; break;
    case ReponseOui: Chaine = &STyxMsgDlgYes; break;
    case ReponseNon: Chaine = &STyxMsgDlgNo; break;
    case ReponseOuiPourTous: Chaine = &STyxMsgDlgYesToAll; break;
    case ReponseNonPourTous: Chaine = &STyxMsgDlgNoToAll; break;
    default: break;
  }
  std::string Mot = ChargerChaineRessource(*Chaine);
  std::erase(Mot, '&');
  return Mot;
}

TTyxPanel* NouveauPanneau(QWidget* Parent) {
  auto* Panneau = new TTyxPanel(Parent);
  Panneau->DefinirBevelOuter(TypeBiseau::bvNone);
  Panneau->hide();
  return Panneau;
}

QWidget* NouvelleImage(QWidget* Parent, std::string_view Nom) {
  auto* Image = new QLabel(Parent);
  // Without a drawing of that name the label stays empty but keeps its place.
  if (const QImage* Dessin = ImageDessinee(Nom)) {
    // Stretched proportionally into the picture panel's width.
    Image->setPixmap(QPixmap::fromImage(Dessin->scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  Image->setGeometry(4, 15, 48, 48);
  Image->hide();
  return Image;
}

TTyxSpeedButton* NouveauBouton(QWidget* Parent, int Largeur, int32_t Resultat) {
  auto* Bouton = new TTyxSpeedButton(Parent);
  Bouton->DefinirPolice(PoliceKy{"Arial", 12, true});
  // The x of 0 is provisional: PlacerBouton sets it for each box.
  Bouton->setGeometry(0, 4, Largeur, 25);
  Bouton->DefinirModalResult(Resultat);
  Bouton->hide();
  return Bouton;
}

}  // namespace

// ---- The designed form ------------------------------------------------------------------------------

TTyxMessageJPEG::TTyxMessageJPEG() {
  setFixedSize(528, 237);
  PanelPourLesImages = NouveauPanneau(this);
  PanelPourLesImages->setGeometry(0, 0, 58, 204);
  ImageInformationND = NouvelleImage(PanelPourLesImages, "MESSAGEINFORMATION");
  ImageConfirmationND = NouvelleImage(PanelPourLesImages, "MESSAGECONFIRMATION");
  ImageAideND = NouvelleImage(PanelPourLesImages, "MESSAGEAIDE");
  PanelTitreTexteScrollbar = NouveauPanneau(this);
  PanelTitreTexteScrollbar->setGeometry(58, 4, 438, 118);
  // As tall as the whole text and a child of the scrollbar's panel, which clips it; scrolling
  // slides it up behind that panel's edge.
  PanelTitreEtTexte = new QWidget(PanelTitreTexteScrollbar);
  PanelTitreEtTexte->setAutoFillBackground(true);
  QPalette Palette = PanelTitreEtTexte->palette();
  Palette.setColor(QPalette::Window, Qt::white);
  PanelTitreEtTexte->setPalette(Palette);
  LabelTitre = new TLibelle(PanelTitreEtTexte);
  LabelTitre->setFont(PoliceKy{"Arial", 12, true}.VersQFont());
  LabelTitre->setWordWrap(true);
  LabelTexte = new TLibelle(PanelTitreEtTexte);
  LabelTexte->setFont(PoliceKy{"Arial", 12, false}.VersQFont());
  LabelTexte->setWordWrap(true);
  ScrollBarTitreEtTexte = new QScrollBar(Qt::Vertical, PanelTitreTexteScrollbar);
  ScrollBarTitreEtTexte->setFixedWidth(15);
  ScrollBarTitreEtTexte->hide();
  QObject::connect(ScrollBarTitreEtTexte, &QScrollBar::valueChanged, this,
                   [this](int) { ScrollBarTitreEtTexteChange(); });
  PanelPourLesBoutons = NouveauPanneau(this);
  PanelPourLesBoutons->setGeometry(0, 204, 528, 33);
  BoutonMDBYes = NouveauBouton(PanelPourLesBoutons, 75, ReponseOui);
  BoutonMDBNo = NouveauBouton(PanelPourLesBoutons, 75, ReponseNon);
  BoutonMDBCancel = NouveauBouton(PanelPourLesBoutons, 75, ReponseAnnuler);
  BoutonMDBOk = NouveauBouton(PanelPourLesBoutons, 75, ReponseOk);
  BoutonMDBYesToAll = NouveauBouton(PanelPourLesBoutons, 97, ReponseOuiPourTous);
  BoutonMDBNoToAll = NouveauBouton(PanelPourLesBoutons, 97, ReponseNonPourTous);
  LargeurUtilisee = 0;
}

void TTyxMessageJPEG::PlacerBouton(TTyxSpeedButton& Bouton) {
  Bouton.show();
  const int Largeur = Bouton.width();
  // Fills from the right. In a panel 500 wide, the first button of 75 lands at 421 and
  // LargeurUtilisee becomes 79; the next of 75 lands at 342. The panel must already have its final
  // width.
  Bouton.move(Bouton.parentWidget()->width() - LargeurUtilisee - Largeur - 4, Bouton.y());
  LargeurUtilisee += Largeur + 4;
}

void TTyxMessageJPEG::ScrollBarTitreEtTexteChange() {
  // A value of 30 puts the text panel at y = -30.
  PanelTitreEtTexte->move(PanelTitreEtTexte->x(), -ScrollBarTitreEtTexte->value());
}

TTyxMessageForm::TTyxMessageForm() = default;

TTyxMessageJPEG* FicheMessageJPEG() { return GFiche; }

// ---- Kinds and buttons ------------------------------------------------------------------------------

TypeGenreBoite GenreBoite(uint8_t Genre, uint8_t Boutons) {
  // The picture in the answer belongs to the shared form and is null for a kind without one.
  // Colours are in 0x00BBGGRR order, so 0x0000FF is red.
  TTyxMessageJPEG& F = Fiche();
  switch (Genre) {
    case 0:
      return {ChargerChaineRessource(Boutons == BoutonOk ? STyxMsgDlgInformation : STyxMsgDlgConfirmation),
              F.ImageInformationND, 0x99CC99};
    case 1: return {ChargerChaineRessource(STyxMsgDlgConfirmation), F.ImageConfirmationND, 0x9999CC};
    case 2: return {ChargerChaineRessource(STyxMsgDlgConseil), F.ImageInformationND, 0x99CC99};
    case 3: return {ChargerChaineRessource(STyxMsgDlgInformation), F.ImageInformationND, 0x99CC99};
    case 4: return {ChargerChaineRessource(STyxMsgDlgAideFenetre), F.ImageAideND, 0xCCCC99};
    case 5: return {ChargerChaineRessource(STyxMsgDlgAlerte), nullptr, 0x0000FF};
    default: return {std::string(), nullptr, 0x99CC99};
  }
}

namespace {

// The six sets laid out: the buttons right to left, then the default and the cancel button.
struct TypeJeuBoutons {
  uint8_t Boutons;
  // Unused places are null member pointers, which PreparerBoutons skips.
  std::array<TTyxSpeedButton* TTyxMessageJPEG::*, 4> Ordre;
  TTyxSpeedButton* TTyxMessageJPEG::*Defaut;
  TTyxSpeedButton* TTyxMessageJPEG::*Annulation;
};
constexpr TypeJeuBoutons JeuxBoutons[] = {
    {BoutonOui | BoutonNon, {&TTyxMessageJPEG::BoutonMDBNo, &TTyxMessageJPEG::BoutonMDBYes}, &TTyxMessageJPEG::BoutonMDBYes,
     &TTyxMessageJPEG::BoutonMDBNo},
    {BoutonOui | BoutonAnnuler, {&TTyxMessageJPEG::BoutonMDBCancel, &TTyxMessageJPEG::BoutonMDBYes},
     &TTyxMessageJPEG::BoutonMDBYes, &TTyxMessageJPEG::BoutonMDBCancel},
    {BoutonOui | BoutonNon | BoutonAnnuler,
     {&TTyxMessageJPEG::BoutonMDBCancel, &TTyxMessageJPEG::BoutonMDBNo, &TTyxMessageJPEG::BoutonMDBYes},
     &TTyxMessageJPEG::BoutonMDBYes, &TTyxMessageJPEG::BoutonMDBCancel},
    {BoutonOk, {&TTyxMessageJPEG::BoutonMDBOk}, &TTyxMessageJPEG::BoutonMDBOk, &TTyxMessageJPEG::BoutonMDBOk},
    {BoutonOk | BoutonAnnuler, {&TTyxMessageJPEG::BoutonMDBOk, &TTyxMessageJPEG::BoutonMDBCancel},
     &TTyxMessageJPEG::BoutonMDBOk, &TTyxMessageJPEG::BoutonMDBCancel},
    {BoutonsOuiNonTous,
     {&TTyxMessageJPEG::BoutonMDBNoToAll, &TTyxMessageJPEG::BoutonMDBNo, &TTyxMessageJPEG::BoutonMDBYesToAll,
      &TTyxMessageJPEG::BoutonMDBYes},
     &TTyxMessageJPEG::BoutonMDBYes, &TTyxMessageJPEG::BoutonMDBNo},
};

void PreparerBoutons(TTyxMessageJPEG& F, uint8_t Boutons) {
  const std::pair<TTyxSpeedButton*, const TypeChaineRessource*> Legendes[] = {
      {F.BoutonMDBYes, &STyxMsgDlgYes},
      {F.BoutonMDBNo, &STyxMsgDlgNo},
      {F.BoutonMDBCancel, &STyxMsgDlgCancel},
      {F.BoutonMDBOk, Boutons == (BoutonOk | BoutonAnnuler) ? &STyxMsgDlgValidate : &STyxMsgDlgOK},
      {F.BoutonMDBYesToAll, &STyxMsgDlgYesToAll},
      {F.BoutonMDBNoToAll, &STyxMsgDlgNoToAll},
  };
  // The buttons are shared by all boxes, so every one is reset and hidden before the current set
  // is laid out; otherwise a default or cancel role would linger from the previous box.
  for (const auto& [Bouton, Chaine] : Legendes) {
    Bouton->DefinirCaption(Legende(*Chaine));
    Bouton->hide();
    Bouton->DefinirTransparent(true);
    Bouton->DefinirFlat(false);
    Bouton->DefinirGroupIndex(0);
    Bouton->DefinirDefault(false);
    Bouton->DefinirCancel(false);
  }
  F.LargeurUtilisee = 0;
  for (const TypeJeuBoutons& Jeu : JeuxBoutons) {
    // Only an exact match of the whole mask counts: a combination absent from JeuxBoutons shows no
    // button and sets no default.
    if (Jeu.Boutons != Boutons) continue;
    (F.*Jeu.Defaut)->DefinirDefault(true);
    (F.*Jeu.Annulation)->DefinirCancel(true);
    for (TTyxSpeedButton* TTyxMessageJPEG::*Membre : Jeu.Ordre)
      if (Membre) F.PlacerBouton(*(F.*Membre));
  }
}

void Colorer(QWidget& Widget, uint32_t Couleur) {
  // A TTyxPanel takes its colour through its own property; any other widget needs the palette and
  // the automatic fill.
  if (auto* Panneau = dynamic_cast<TTyxPanel*>(&Widget)) {
    Panneau->DefinirColor(static_cast<TCouleur>(Couleur));
    return;
  }
  QPalette Palette = Widget.palette();
  Palette.setColor(QPalette::Window, CouleurQt(static_cast<TCouleur>(Couleur)));
  Widget.setPalette(Palette);
  Widget.setAutoFillBackground(true);
}

}  // namespace

// ---- Building and showing a box ---------------------------------------------------------------------

TTyxMessageForm* ConstruireFicheMessage(std::string_view Texte, std::string_view Titre, uint8_t Genre,
                                        int32_t Delai, QWidget* Controle, uint8_t Boutons) {
  // The box returned holds the shared panels as children, and Qt deletes children with their
  // parent: call RendrePanneauxMessage before destroying it. The buttons and pictures are shared
  // as well, so only one box can be built at a time.
  TTyxMessageJPEG& F = Fiche();
  auto* Boite = TFiche::Creer<TTyxMessageForm>();
  Boite->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  int Largeur = 0;
  int Hauteur = 0;
  if (Controle) {
    F.PanelPourLesImages->show();
    F.PanelPourLesBoutons->show();
    F.PanelPourLesImages->setParent(Boite);
    F.PanelPourLesBoutons->setParent(Boite);
    Controle->setParent(Boite);
    // 62 is the picture panel's 58 plus 4 on the right; 37 is 4 above plus the buttons' 33. A
    // control of 300 x 100 gives a box of 362 x 137. Texte and Titre are not shown in this branch.
    Largeur = Controle->width() + 62;
    Hauteur = Controle->height() + 37;
    Controle->move(58, 4);
    // Qt hides a widget when its parent changes, so the control has to be shown again.
    Controle->show();
  } else {
    F.PanelPourLesImages->show();
    F.PanelTitreTexteScrollbar->show();
    F.PanelPourLesBoutons->show();
    F.LabelTexte->show();
    F.PanelPourLesImages->setParent(Boite);
    F.PanelTitreTexteScrollbar->setParent(Boite);
    F.PanelPourLesBoutons->setParent(Boite);
    F.LabelTitre->DefinirTexte(AvecSautsDeLigne(Titre));
    F.LabelTexte->DefinirTexte(AvecSautsDeLigne(Texte));
    // Auto-sized, word-wrapped labels: their height for a width. An empty one measures one line.
    const auto HauteurLibelle = [](TLibelle& Libelle, int L) {
      // Qt's measure never goes below the minimum height, which the previous box fixed.
      Libelle.setMinimumHeight(0);
      Libelle.setMaximumHeight(QWIDGETSIZE_MAX);
      Libelle.setFixedWidth(L);
      const int H = Libelle.text().isEmpty() ? Libelle.fontMetrics().height() : Libelle.heightForWidth(L);
      Libelle.setFixedHeight(H);
      return H;
    };
    // 408 is the panel's 438 less 15 on each side; 23 is 4 above the title, 15 between the labels
    // and 4 below the text.
    int H = HauteurLibelle(*F.LabelTitre, 408) + HauteurLibelle(*F.LabelTexte, 408) + 23;
    const bool Defilement = H > 418;
    F.ScrollBarTitreEtTexte->setVisible(Defilement);
    const int LargeurBarre = F.ScrollBarTitreEtTexte->width();
    // The bar takes its width from the text, which wraps into more lines, so both labels are
    // measured again before H is used.
    if (Defilement)
      H = HauteurLibelle(*F.LabelTitre, 408 - LargeurBarre) + HauteurLibelle(*F.LabelTexte, 408 - LargeurBarre) + 23;
    F.LabelTitre->move(15, 4);
    F.LabelTexte->move(15, 4 + F.LabelTitre->height() + 15);
    Largeur = 500;
    int HauteurPanneau = 0;
    // Three ranges: H = 100 keeps the smallest panel, 118 in a box of 155; H = 300 gives 300 in
    // 337; H = 600 stops at 418 in 455 and scrolls. An H of exactly 418 fills the largest panel
    // without a bar.
    if (H <= 117) {
      Hauteur = 155;
      HauteurPanneau = 118;
    } else if (H <= 417) {
      Hauteur = H + 37;
      HauteurPanneau = H;
    } else {
      Hauteur = 455;
      HauteurPanneau = 418;
    }
    F.PanelTitreTexteScrollbar->setGeometry(58, 4, 438, HauteurPanneau);
    if (Defilement) {
      F.PanelTitreEtTexte->setGeometry(0, 0, 438 - LargeurBarre, H);
      F.ScrollBarTitreEtTexte->setGeometry(438 - LargeurBarre, 0, LargeurBarre, HauteurPanneau);
      F.ScrollBarTitreEtTexte->setMinimum(0);
      // The furthest scroll shows the last line at the bottom: 600 of text in 418 gives a maximum
      // of 182.
      F.ScrollBarTitreEtTexte->setMaximum(H - HauteurPanneau);
      // The bar is shared and may still hold the position of the previous box; the text must start
      // at its top.
      F.ScrollBarTitreEtTexte->setValue(0);
    } else {
      F.PanelTitreEtTexte->setGeometry(0, 0, 438, H);
    }
  }
  Boite->setFixedSize(Largeur, Hauteur);
  // Set before PreparerBoutons, because PlacerBouton measures from the right edge of this panel.
  F.PanelPourLesBoutons->setGeometry(0, Hauteur - 33, Largeur, 33);
  F.PanelPourLesImages->setGeometry(0, 0, 58, Hauteur - 33);

  const TypeGenreBoite Genres = GenreBoite(Genre, Boutons);
  // A kind above 5 has no word of its own, so its box gets an empty title.
  Boite->DefinirTitre(Genre > 5 ? std::string() : GNomExecutable + " - " + Genres.Mot);
  // The three pictures sit on the same spot of the panel, so all are hidden before the right one
  // is shown.
  F.ImageInformationND->hide();
  F.ImageConfirmationND->hide();
  F.ImageAideND->hide();
  if (Genres.Image) Genres.Image->show();
  Colorer(*Boite, Genres.Couleur);
  Colorer(*F.PanelPourLesImages, Genres.Couleur);
  Colorer(*F.PanelPourLesBoutons, Genres.Couleur);
  Colorer(*F.PanelTitreTexteScrollbar, 0xFFFFFF);

  PreparerBoutons(F, Boutons);

  // A delay of 0 leaves the box open until it is answered. Otherwise the timer answers ReponseOk,
  // whichever buttons are shown; with no current loop there is no timer.
  if (Delai != 0) {
    if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante()) {
      // The timer's callback holds the box weakly, so a tick after the box has gone does nothing.
      const QPointer<TTyxMessageForm> Garde(Boite);
      auto Minuterie = std::shared_ptr<plateforme::IMinuterie>(Boucle->CreerMinuterie([Garde] {
        if (Garde) Garde->DefinirModalResult(ReponseOk);
      }));
      Minuterie->Demarrer(static_cast<uint32_t>(Delai), false);
      // The timer lives as long as the box.
      QObject::connect(Boite, &QObject::destroyed, [Minuterie]() mutable { Minuterie.reset(); });
    }
  }
  return Boite;
}

void RendrePanneauxMessage() {
  if (!GFiche) return;
  // Takes the panels out of the box and hides them; ConstruireFicheMessage shows the ones the next
  // box needs. A panel already at home is only hidden.
  for (TTyxPanel* Panneau : {GFiche->PanelPourLesImages, GFiche->PanelTitreTexteScrollbar, GFiche->PanelPourLesBoutons}) {
    if (Panneau->parentWidget() != GFiche) Panneau->setParent(GFiche);
    Panneau->hide();
  }
}

namespace {

// Shows the box of a row and answers its result. The panels and the control are given back on every
// path. A notice is modeless: nobody waits for it but the queue.
int32_t AfficherLigne(const TypeLigneMessage& Ligne) {
  // Null when the row had no control or when the control died in the queue; the box then shows the
  // text instead.
  QWidget* Controle = Ligne.Controle ? Ligne.Controle->data() : nullptr;
  const QPointer<QWidget> ParentControle = Controle ? Controle->parentWidget() : nullptr;
  std::string Texte = Ligne.Texte ? Ligne.Texte : "";
  uint8_t Boutons = Ligne.Boutons;
  // The caller of a notice has already gone on, so the text states the answer it was given and the
  // only button is the one for closing.
  if (Ligne.Avis) {
    Texte += "\r\n\r\n" + FormaterTexte(ChargerChaineRessource(STyxMsgDlgReponseDonnee),
                                        {MotReponse(Ligne.ReponseParDefaut)});
    Boutons = BoutonOk;
  }
  QPointer<TTyxMessageForm> Boite;
  // The order matters: the panels and the control leave the box before it is destroyed, or they
  // would go with it.
  const auto Rendre = [&] {
    RendrePanneauxMessage();
    if (Controle && ParentControle) Controle->setParent(ParentControle);
    if (Boite) Boite->Detruire();
  };
  int32_t Resultat = mrCancel;
  try {
    Boite = ConstruireFicheMessage(Texte, TitreLigne(Ligne), Ligne.Genre, Ligne.Delai,
                                   Ligne.Avis ? nullptr : Controle, Boutons);
    if (Ligne.Avis) {
      plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
      Boite->show();
      const QPointer<TTyxMessageForm> Garde(Boite);
      // Keeps the loop turning until the box is answered, hidden or destroyed; the weak pointer
      // covers the last case.
      if (Boucle)
        Boucle->PomperEtAttendre(
            [&Garde] { return !Garde || Garde->ModalResult() != mrNone || !Garde->isVisible(); }, 0);
      // Whatever button closes a notice, its result is the answer already given.
      Resultat = Ligne.ReponseParDefaut;
    } else {
      Resultat = Boite->MontrerModal();
    }
    // A stop closes the box with the call site's default.
    if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante(); Boucle && Boucle->ArretDemande())
      Resultat = Ligne.ReponseParDefaut;
  } catch (...) {
    Rendre();
    throw;
  }
  Rendre();
  return Resultat;
}

}  // namespace

int32_t AfficherPremierMessage() {
  TypeLigneMessage Ligne;
  // Shows the row that the working record holds at that moment; it neither moves to the first row
  // nor frees or removes the one shown.
  std::memcpy(&Ligne, GFile, sizeof Ligne);
  return AfficherLigne(Ligne);
}

// ---- The queue --------------------------------------------------------------------------------------

int32_t EmpilerMessage(const TypeDemandeMessage& Demande, QWidget* Controle, bool Avis) {
  if (!GFile) throw std::logic_error("the message box's unit has not started");
  TypeLigneMessage& L = *GFile;
  // Pointers left in the working record belong to a row already stored or already freed, so they
  // are wiped here, not released.
  std::memset(&L, 0, sizeof L);
  L.Texte = static_cast<char*>(std::malloc(Demande.Texte.size() + 1));
  if (!L.Texte) throw std::bad_alloc();
  // The terminating zero is copied too. The text is later read as a C string, so a zero byte
  // inside it would end it there.
  std::memcpy(L.Texte, Demande.Texte.c_str(), Demande.Texte.size() + 1);
  // One byte holds the length, so a title of 300 bytes keeps its first 255.
  const size_t LongueurTitre = std::min<size_t>(Demande.Titre.size(), 255);
  L.Titre[0] = static_cast<uint8_t>(LongueurTitre);
  std::memcpy(L.Titre + 1, Demande.Titre.data(), LongueurTitre);
  L.Genre = static_cast<uint8_t>(Demande.Genre);
  L.Boutons = static_cast<uint8_t>(Demande.Boutons);
  L.Controle = Controle ? new QPointer<QWidget>(Controle) : nullptr;
  L.Delai = Demande.DelaiFermetureMs;
  // Numbers start at 1, which leaves 0 free to mean "no row of mine" in TraiterFileMessages.
  L.Sequence = ++GSequence;
  L.ReponseParDefaut = Demande.ReponseParDefaut;
  L.Reponse = Demande.ReponseParDefaut;
  L.Avis = Avis ? 1 : 0;
  // When the insertion fails no stored row owns the copies, so they are freed here.
  if (!XiInserer(GFile)) {
    LibererLigne(L);
    throw std::bad_alloc();
  }
  return L.Sequence;
}

int32_t TraiterFileMessages(int32_t Sequence) {
  // While a box is open the running loop will reach the new rows, so a nested call returns the
  // cancel answer at once.
  if (GOccupe || !GFile) return ReponseAnnuler;
  GOccupe = true;
  // The caller's own answer. The loop empties the whole queue: called for row 7 with 5 and 6 still
  // waiting, it shows 5, 6, 7 and anything added meanwhile, then returns the answer to 7.
  int32_t Propre = ReponseAnnuler;
  try {
    while (XiNombreEnregistrements(GFile) > 0) {
      // Index 1 is ordered by Sequence, so the first row is the oldest.
      XiAllerAuPremier(GFile, 1);
      XiEmpiler(GFile);
      TypeLigneMessage Ligne;
      // This copy shares its pointers with the stored row; they are released once, through the
      // working record after the box has closed, never through Ligne.
      std::memcpy(&Ligne, GFile, sizeof Ligne);
      int32_t Resultat = ReponseAnnuler;
      std::exception_ptr Erreur;
      try {
        Resultat = AfficherLigne(Ligne);
      } catch (...) {
        // The error is held until the row has been removed; rethrown at once, it would leave the
        // row at the head of the queue, to be shown again on the next run.
        Erreur = std::current_exception();
      }
      // Boxes queued meanwhile wrote the working record: reload the row shown.
      XiDepiler(GFile);
      LibererLigne(*GFile);
      XiSupprimer(GFile);
      if (Erreur) std::rethrow_exception(Erreur);
      if (Ligne.Sequence == Sequence) Propre = Resultat;
    }
  } catch (...) {
    // Without this reset every later message would find a box apparently open and none would be
    // shown again.
    GOccupe = false;
    throw;
  }
  GOccupe = false;
  return Propre;
}

bool AffichageMessageEnCours() { return GOccupe; }

int32_t NombreMessagesEnFile() { return XiNombreEnregistrements(GFile); }

int32_t AfficherMessageParDefaut(const TypeDemandeMessage& Demande, QWidget* Controle) {
  // A request not to be shown is answered without a box: ReponseOk if the set has that button,
  // else ReponseOui.
  if (!Demande.Afficher) return (Demande.Boutons & BoutonOk) ? ReponseOk : ReponseOui;
  // Re-entry never stacks a second box: this one follows the open one, its caller answered now.
  const bool Attente = Demande.Immediat && !GOccupe;
  // Three cases: immediate with no box open, the row is queued and waited for; immediate with one
  // open, it becomes a notice; not immediate, it is queued as an ordinary row, the default is
  // returned, and the next run of the queue shows it.
  const int32_t Sequence = EmpilerMessage(Demande, Controle, Demande.Immediat && GOccupe);
  if (!Attente) return Demande.ReponseParDefaut;
  return TraiterFileMessages(Sequence);
}

int32_t AfficherMessage(const TypeDemandeMessage& Demande, QWidget* Controle) {
  if (!Demande.Afficher || !PeutDemander()) return ::AfficherMessage(Demande);
  return AfficherMessageParDefaut(Demande, Controle);
}

// ---- The console's side of the seam -----------------------------------------------------------------

int32_t TDialoguesConsole::AfficherMessage(const TypeDemandeMessage& Demande) {
  // Errors and warnings reach the log as well: a console started from a terminal or a service
  // manager keeps what its boxes said.
  if (Demande.Genre == TypeGenreMessage::GM_Erreur || Demande.Genre == TypeGenreMessage::GM_Avertissement)
    EcrireJournalOperateur(Demande.Genre == TypeGenreMessage::GM_Erreur ? TypePrioriteJournal::PJ_Erreur
                                                                         : TypePrioriteJournal::PJ_Avertissement,
                           Demande.Titre.empty() ? Demande.Texte : Demande.Titre + " : " + Demande.Texte);
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  // A box needs a loop to run in, and each waiting box nests one more level; at the maximum depth
  // the request is turned into a notice.
  const bool Refusee = !Boucle || Boucle->Profondeur() >= plateforme::IBoucle::ProfondeurMaximale;
  if (GOccupe || !Demande.Immediat || Refusee) {
    EmpilerMessage(Demande, nullptr, true);
    PlanifierAffichage();
    return Demande.ReponseParDefaut;
  }
  return AfficherMessageParDefaut(Demande, nullptr);
}

void TDialoguesConsole::ExecuterAvecPatience(std::string_view Texte, const std::function<void()>& Routine) {
  ExecuterAvecFenetrePatienter(Texte, Routine);
}

void TDialoguesConsole::AfficherMessageDiffere(const TypeDemandeMessage& Demande, int32_t Reponse) {
  // Works on a copy whose default is replaced by the answer really given, since that field is the
  // one AfficherLigne writes into the notice.
  TypeDemandeMessage Avis = Demande;
  Avis.ReponseParDefaut = Reponse;
  EmpilerMessage(Avis, nullptr, true);
  PlanifierAffichage();
}

namespace {

// At most one deferred call is pending at a time; it shows the whole queue, so further requests
// need no call of their own.
bool GAffichagePlanifie = false;

// The queue is shown from a deferred call once no request runs and no box is open (the open box's
// loop shows it then). The call holds nothing of the console, which may be gone by then.
void PlanifierAffichageFile() {
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  if (GAffichagePlanifie || !Boucle) return;
  GAffichagePlanifie = true;
  Boucle->Differer([] {
    // Cleared first, so that the call can plan itself again below and messages added while boxes
    // are shown can plan a new one.
    GAffichagePlanifie = false;
    // The state may have changed since the call was planned: a box may be open, the queue already
    // emptied, or the unit stopped.
    if (GOccupe || !GFile || XiNombreEnregistrements(GFile) == 0) return;
    if (RequeteEnExecution()) {
      // A request still runs: try again on a later turn instead of opening a box in the middle of
      // it.
      PlanifierAffichageFile();
      return;
    }
    // No caller waits for an answer here, and 0 matches no row.
    TraiterFileMessages(0);
  });
}

}  // namespace

void TDialoguesConsole::PlanifierAffichage() { PlanifierAffichageFile(); }

// ---- The unit ---------------------------------------------------------------------------------------

void InitialiserUniteDialogue() {
  TracerModule("Initialisation du module VclDialogue.");
  static TypeChaineRessource* const Chaines[] = {
      &STyxMsgDlgAlerte, &STyxMsgDlgConfirmation, &STyxMsgDlgConseil,  &STyxMsgDlgInformation,
      &STyxMsgDlgAideFenetre, &STyxMsgDlgYes,     &STyxMsgDlgNo,       &STyxMsgDlgOK,
      &STyxMsgDlgCancel,  &STyxMsgDlgValidate,    &STyxMsgDlgYesToAll, &STyxMsgDlgNoToAll,
      &STyxMsgDlgReponseDonnee};
  EnregistrerChainesRessources(Chaines);
  GNomExecutable = "kyserveur";
  // Kept hidden: it serves as the store from which each box borrows its panels.
  GFiche = TFiche::Creer<TTyxMessageJPEG>();
  GFiche->hide();
  GSequence = 0;
  GOccupe = false;
  XiCreer(GFile, 0, 1);
  XiDefinirIndex(GFile, 1, 1, true);
  // The key is the four bytes of Sequence, compared as an integer, so rows come out in order of
  // arrival. It takes an address inside GFile, so XiCreer has to come first.
  XiDefinirPartieCle(GFile, 1, 1, &GFile->Sequence, 4, ComparerEntier);
}

void FinaliserUniteDialogue() {
  TracerModule("Finalisation du module VclDialogue.");
  // Nobody is left to read what was still queued: it goes to the trace.
  while (GFile && XiNombreEnregistrements(GFile) > 0) {
    XiAllerAuPremier(GFile, 1);
    std::string Ligne = TitreLigne(*GFile);
    // A title "A" with a text "B" is traced as "A : B"; without a title the text stands alone.
    if (!Ligne.empty()) Ligne += " : ";
    if (GFile->Texte) Ligne += GFile->Texte;
    // Line breaks and other control bytes become blanks, so each message stays on one line. The
    // cast keeps accented bytes, negative where char is signed, from being taken for control
    // bytes.
    for (char& C : Ligne)
      if (static_cast<unsigned char>(C) < 0x20) C = ' ';
    TracerLigneDialogues(Ligne);
    LibererLigne(*GFile);
    XiSupprimer(GFile);
  }
  // The rows own heap copies, so the loop above has to free them before the queue itself is
  // released.
  XiLiberer(GFile);
  if (GFiche) GFiche->Detruire();
  GFiche = nullptr;
  GNomExecutable.clear();
}

/*
 * Answers three kinds of request: a cursor by number, the custom colours moved between text lines,
 * an array and Qt's colour dialog, and a picture by name. A picture name first passes through
 * NomImageAvecVariante, then is sought in the drawn catalogue, then in the optional folder, and a
 * blank image ends the search. The cursor table, its user count, the folder and the colour-blind
 * settings are globals shared by these functions. FinaliserUniteRessourcesUi has to run while the
 * Qt application object still exists, since it destroys pixmaps.
 */
#include "ui/Ressources.h"

#include <QColorDialog>
#include <QPixmap>
#include <map>

#include "runtime/Dialogues.h"
#include "runtime/Unites.h"
#include "ui/ImagesDessinees.h"

namespace {

// When releases bring this back to 0, the next ChargerCurseurs fills the table again, over the
// same numbers.
int32_t GUtilisateursCurseurs = 0;
// The program's cursor table: number to cursor, filled at the first ChargerCurseurs.
std::map<int32_t, QCursor>& TableEcran() {
  // Built at the first call, not at program start, when no Qt application exists yet to hold
  // pixmaps.
  static std::map<int32_t, QCursor> Table;
  return Table;
}

std::filesystem::path GDossierImages;
bool GDaltonien = false;
std::set<std::string, std::less<>> GVariantes;

struct TypeFormeStandard {
  int32_t Numero;
  Qt::CursorShape Forme;
};
// Searched from the top by CurseurProgramme. Numbers with no entry, such as -5 and -17, end as the
// arrow.
constexpr TypeFormeStandard FormesStandard[] = {
    {crDefaut, Qt::ArrowCursor},          {crAucun, Qt::BlankCursor},
    {crFleche, Qt::ArrowCursor},          {crCroix, Qt::CrossCursor},
    {crTexte, Qt::IBeamCursor},           {crTailleNESO, Qt::SizeBDiagCursor},
    {crTailleNS, Qt::SizeVerCursor},      {crTailleNOSE, Qt::SizeFDiagCursor},
    {crTailleOE, Qt::SizeHorCursor},      {crFlecheHaut, Qt::UpArrowCursor},
    {crSablier, Qt::WaitCursor},          {crGlisser, Qt::DragMoveCursor},
    {crDeposeInterdite, Qt::ForbiddenCursor}, {crSeparationH, Qt::SplitHCursor},
    {crSeparationV, Qt::SplitVCursor},    {crGlisserPlusieurs, Qt::DragCopyCursor},
    {crInterdit, Qt::ForbiddenCursor},    {crDemarrage, Qt::BusyCursor},
    {crAide, Qt::WhatsThisCursor},        {crMain, Qt::PointingHandCursor},
    {crTailleTout, Qt::SizeAllCursor},
};

// The value of one hexadecimal digit, or -1.
int ChiffreHexadecimal(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// A colour written in hexadecimal (at most eight digits), or -1.
TCouleur LireHexadecimal(std::string_view Texte) {
  // Eight digits fill the 32 bits exactly; a ninth would push the first one out.
  if (Texte.empty() || Texte.size() > 8) return -1;
  uint32_t Valeur = 0;
  for (char C : Texte) {
    const int Chiffre = ChiffreHexadecimal(C);
    if (Chiffre < 0) return -1;
    // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
    Valeur = Valeur << 4 | static_cast<uint32_t>(Chiffre);
  }
  return static_cast<TCouleur>(Valeur);
}

}  // namespace

void ChargerCurseurs() {
  if (GUtilisateursCurseurs == 0) {
    // A cursor whose picture the catalogue lacks gets no entry, so CurseurProgramme answers the
    // arrow for it.
    for (const TypeCurseurProgramme& Curseur : TableCurseurs())
      if (const QImage* Image = ImageDessinee(Curseur.Nom))
        TableEcran()[Curseur.Numero] = QCursor(QPixmap::fromImage(*Image), Curseur.PointX, Curseur.PointY);
  }
  ++GUtilisateursCurseurs;
}

void LibererCurseurs() {
  // The test keeps an extra release from reaching -1, where the next ChargerCurseurs would no
  // longer see 0 and would skip its load.
  if (GUtilisateursCurseurs > 0) --GUtilisateursCurseurs;
}

int32_t UtilisateursCurseurs() { return GUtilisateursCurseurs; }

QCursor CurseurProgramme(int32_t Numero) {
  if (Numero > 0) {
    // A search with find leaves the table as it is; operator[] would insert a blank cursor for an
    // unknown number.
    const auto Trouve = TableEcran().find(Numero);
    return Trouve != TableEcran().end() ? Trouve->second : QCursor(Qt::ArrowCursor);
  }
  for (const TypeFormeStandard& Forme : FormesStandard)
    if (Forme.Numero == Numero) return QCursor(Forme.Forme);
  return QCursor(Qt::ArrowCursor);
}

TypeCouleursPersonnalisees& CouleursPersonnalisees() {
  static TypeCouleursPersonnalisees Couleurs = [] {
    TypeCouleursPersonnalisees Initiales;
    // Filled once, at the first call. 0 would count as a colour, so "none" has to be written out
    // as -1.
    Initiales.fill(-1);
    return Initiales;
  }();
  return Couleurs;
}

void LireCouleursPersonnalisees(const std::vector<std::string>& Chaines, TypeCouleursPersonnalisees& Couleurs) {
  for (size_t I = 0; I < Couleurs.size(); ++I) {
    // I = 0 gives "ColorA" and I = 15 gives "ColorP". The name must match exactly, case and spaces
    // included.
    const std::string Nom = std::string("Color") + static_cast<char>('A' + I);
    Couleurs[I] = -1;
    for (const std::string& Chaine : Chaines) {
      const size_t Egal = Chaine.find('=');
      if (Egal == std::string::npos || std::string_view(Chaine).substr(0, Egal) != Nom) continue;
      Couleurs[I] = LireHexadecimal(std::string_view(Chaine).substr(Egal + 1));
      // The first line with the name decides, even when its value is not hexadecimal and has just
      // given -1.
      break;
    }
  }
}

void CouleursPersonnaliseesVersDialogue(const TypeCouleursPersonnalisees& Couleurs) {
  // The dialog's slots hold real colours, so "none" goes in as white.
  for (size_t I = 0; I < Couleurs.size() && static_cast<int>(I) < QColorDialog::customCount(); ++I)
    QColorDialog::setCustomColor(static_cast<int>(I), Couleurs[I] == -1 ? QColor(Qt::white) : CouleurQt(Couleurs[I]));
}

TypeCouleursPersonnalisees CouleursPersonnaliseesDepuisDialogue() {
  TypeCouleursPersonnalisees Couleurs;
  // Slots beyond the dialog's own count are not read below and keep this -1.
  Couleurs.fill(-1);
  for (size_t I = 0; I < Couleurs.size() && static_cast<int>(I) < QColorDialog::customCount(); ++I)
    Couleurs[I] = DepuisCouleurQt(QColorDialog::customColor(static_cast<int>(I)));
  return Couleurs;
}

bool TGraphique::Vide() const {
  // Empty means no image or no visible pixel, so the blank picture left by a failed
  // ChargerImageDans is empty too. The scan stops at the first pixel that is not fully
  // transparent.
  if (Image.isNull()) return true;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qAlpha(Image.pixel(X, Y)) != 0) return false;
  return true;
}

std::string NomImageAvecVariante(std::string_view NomClasse, std::string_view Nom) {
  if (GDaltonien) {
    // For class "TBitmap" and name "OK" the key is "TBitmap-#OK", and the name answered is
    // "DaltonienOK".
    std::string Cle = std::string(NomClasse) + "-#" + std::string(Nom);
    if (GVariantes.contains(Cle)) return "Daltonien" + std::string(Nom);
  }
  return std::string(Nom);
}

bool ChargerImageDans(TGraphique& Graphique, std::string_view Nom, std::string_view Extension) {
  // Both searches below use this name alone: once a variant is chosen, the plain name is not
  // tried.
  const std::string Charge = NomImageAvecVariante(Graphique.NomClasse(), Nom);
  if (const QImage* Dessinee = ImageDessinee(Charge)) {
    // QImage shares its pixels until one side is changed, so painting on this copy leaves the
    // catalogue's picture intact.
    Graphique.Image = *Dessinee;
    return true;
  }
  if (!GDossierImages.empty()) {
    const std::filesystem::path Chemin = GDossierImages / (Charge + std::string(Extension));
    QImage Lue;
    if (Lue.load(QString::fromStdString(Chemin.string()))) {
      Graphique.Image = Lue.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      return true;
    }
  }
  TracerLigneDialogues("Image introuvable : " + Charge);
  Graphique.Image = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so the fill is what makes it blank.
  Graphique.Image.fill(Qt::transparent);
  return false;
}

std::filesystem::path DefinirDossierImages(std::filesystem::path Dossier) {
  return std::exchange(GDossierImages, std::move(Dossier));
}

void DefinirOptionDaltonien(bool Active) { GDaltonien = Active; }
bool OptionDaltonien() { return GDaltonien; }
void DefinirVariantesDaltonien(std::set<std::string, std::less<>> Cles) { GVariantes = std::move(Cles); }

void InitialiserUniteRessourcesUi() {
  TracerModule("Initialisation du module Ressources.");
  GUtilisateursCurseurs = 0;
}

void FinaliserUniteRessourcesUi() {
  TracerModule("Finalisation du module Ressources.");
  // The cursors hold pixmaps, which must go before the application does.
  TableEcran().clear();
  // The table is now empty, so the count must be 0 as well, or the next ChargerCurseurs would load
  // nothing.
  GUtilisateursCurseurs = 0;
}

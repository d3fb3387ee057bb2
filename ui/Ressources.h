// The program's cursors, the colour dialog's custom colours and the pictures asked for by name.
//
// The cursors are loaded once into the program's cursor table by the first list control made
// (ChargerCurseurs counts its users and loads at the first; LibererCurseurs only counts down: the
// cursors stay). Pictures come from the drawn catalogue (ui/ImagesDessinees.h), else from a file of
// that name in a folder tests may add; a missing one is a blank 2 by 2 picture and a trace line,
// never an error. A colour-blind variant, "Daltonien" + name, is used only while the colour-blind
// option is on and the variants listed hold "<class>-#<name>"; nothing in the program turns it on.
#pragma once

#include <QCursor>
#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Couleurs.h"

// ---- cursors

// Loads the table's cursors when nobody uses them yet; counts one more user in every case.
void ChargerCurseurs();
// One user fewer; the cursors stay loaded.
void LibererCurseurs();
int32_t UtilisateursCurseurs();

// Standard shapes, by the numbers the windows use for them.
inline constexpr int32_t crDefaut = 0;
inline constexpr int32_t crAucun = -1;
inline constexpr int32_t crFleche = -2;
inline constexpr int32_t crCroix = -3;
inline constexpr int32_t crTexte = -4;
inline constexpr int32_t crTailleNESO = -6;
inline constexpr int32_t crTailleNS = -7;
inline constexpr int32_t crTailleNOSE = -8;
inline constexpr int32_t crTailleOE = -9;
inline constexpr int32_t crFlecheHaut = -10;
inline constexpr int32_t crSablier = -11;
inline constexpr int32_t crGlisser = -12;
inline constexpr int32_t crDeposeInterdite = -13;
inline constexpr int32_t crSeparationH = -14;
inline constexpr int32_t crSeparationV = -15;
inline constexpr int32_t crGlisserPlusieurs = -16;
inline constexpr int32_t crInterdit = -18;
inline constexpr int32_t crDemarrage = -19;
inline constexpr int32_t crAide = -20;
inline constexpr int32_t crMain = -21;
inline constexpr int32_t crTailleTout = -22;

// The cursor of number Numero: the program's own above 0 (once loaded), a standard shape for 0 and
// the negative numbers above; anything else is the arrow.
QCursor CurseurProgramme(int32_t Numero);

// ---- custom colours

// The sixteen custom colours of the colour dialog, kept for the whole program (-1: none).
using TypeCouleursPersonnalisees = std::array<TCouleur, 16>;
TypeCouleursPersonnalisees& CouleursPersonnalisees();

// Reads "ColorA" to "ColorP" from name=value lines into Couleurs: a hexadecimal value gives its
// colour, an absent one, or one that is not hexadecimal, -1.
void LireCouleursPersonnalisees(const std::vector<std::string>& Chaines, TypeCouleursPersonnalisees& Couleurs);
// Into the colour dialog's custom colours, and back from them once the user closed it.
void CouleursPersonnaliseesVersDialogue(const TypeCouleursPersonnalisees& Couleurs);
TypeCouleursPersonnalisees CouleursPersonnaliseesDepuisDialogue();

// ---- pictures

// A picture of one of the kinds the windows load. The class's name takes part in the colour-blind key.
class TGraphique {
 public:
  virtual ~TGraphique() = default;
  virtual const char* NomClasse() const = 0;
  QImage Image;
  bool Vide() const;
  int Largeur() const { return Image.width(); }
  int Hauteur() const { return Image.height(); }
};
class TBitmap : public TGraphique {
 public:
  static constexpr const char* Classe = "TBitmap";
  static constexpr const char* Extension = ".bmp";
  const char* NomClasse() const override { return Classe; }
};
class TIcon : public TGraphique {
 public:
  static constexpr const char* Classe = "TIcon";
  static constexpr const char* Extension = ".ico";
  const char* NomClasse() const override { return Classe; }
};
class TPngObject : public TGraphique {
 public:
  static constexpr const char* Classe = "TPngObject";
  static constexpr const char* Extension = ".png";
  const char* NomClasse() const override { return Classe; }
};
// The PNG class pictures are loaded under: a plain subclass.
class TVxPngObject : public TPngObject {
 public:
  static constexpr const char* Classe = "TVxPngObject";
  const char* NomClasse() const override { return Classe; }
};
class TJPEGImage : public TGraphique {
 public:
  static constexpr const char* Classe = "TJPEGImage";
  static constexpr const char* Extension = ".jpg";
  const char* NomClasse() const override { return Classe; }
};

// The picture called Nom into Graphique (any kind above), or a blank 2 by 2 one with a trace line.
// Extension: that of the files of this kind. True when found.
bool ChargerImageDans(TGraphique& Graphique, std::string_view Nom, std::string_view Extension);

// Makes a picture of class T and loads the picture called Nom into it; the caller owns it.
template <class T>
std::unique_ptr<T> ChargerImageRessource(std::string_view Nom) {
  auto Graphique = std::make_unique<T>();
  ChargerImageDans(*Graphique, Nom, T::Extension);
  return Graphique;
}

// The folder searched for picture files after the drawn catalogue (empty: none). Answers the previous one.
std::filesystem::path DefinirDossierImages(std::filesystem::path Dossier);

// The colour-blind option and the variants listed ("TBitmap-#NAME"); off and empty at start.
void DefinirOptionDaltonien(bool Active);
bool OptionDaltonien();
void DefinirVariantesDaltonien(std::set<std::string, std::less<>> Cles);
// The name loaded for Nom under the rule above.
std::string NomImageAvecVariante(std::string_view NomClasse, std::string_view Nom);

// The unit's start and end.
void InitialiserUniteRessourcesUi();
void FinaliserUniteRessourcesUi();

// The console's half of the program's globals: the file dialogs of bases and of ".CFG" files, the
// colour dialog, the registry holder, the printing canvas, the pop-up list menu and the clock
// pictures. The Qt-free half (server/FicheGlobales.h) keeps the open base's state.
//
// The dialogs are Qt's own, never native ones, shown modal through the program's loop. Filters
// ignore case: a base copied from elsewhere is often "LYCEE.SMP".
#pragma once

#include <QColorDialog>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Fichier.h"
#include "runtime/Registre.h"
#include "ui/DestinationCanevas.h"

class QWidget;
class TFicheGlobales;

class TFicheGlobalesConsole {
 public:
  // Over the Qt-free globals (which outlive this object).
  explicit TFicheGlobalesConsole(TFicheGlobales& Globales);
  ~TFicheGlobalesConsole();
  TFicheGlobalesConsole(const TFicheGlobalesConsole&) = delete;
  TFicheGlobalesConsole& operator=(const TFicheGlobalesConsole&) = delete;

  TFicheGlobales& Globales() { return FGlobales; }

  // The dialogs, each made at its first use: a file dialog lists its folder and watches it from a
  // thread of its own, which the console's start need not pay for.
  QFileDialog& OpenDialogTyx();
  QFileDialog& SaveDialogTyx();
  QFileDialog& OpenDialogCFG();
  QFileDialog& SaveDialogCFG();
  QColorDialog& ColorDialog();
  TFichier FichierCFG;
  TFichier FichierEXP;
  TFichier FichierResCal;
  TRegistre BaseRegistres;
  TTyxCanvasDestination TyxCanvasDestination;
  QMenu PopupListe;
  // "CLOCK1" to "CLOCK8", for the progress animations.
  std::array<QImage, 8> Horloges;

  // The filters as written in the dialogs' source form.
  std::string FiltreBases() const;
  std::string FiltreCFG() const;

  // Shows the colour dialog modal with the program's custom colours; they are copied back on
  // closing, whatever the answer. True when a colour was chosen.
  bool ChoisirCouleur();

  // Each shows its dialog at the Part's proposal and answers the chosen path, empty when cancelled.
  // Save as and copy: the open base's name with ".SMP" in its folder; new base: no name, the folder
  // of the default base path; open: the default base path's folder.
  std::string DemanderEnregistrerSous();
  std::string DemanderCopie();
  std::string DemanderNouvelleBase();
  std::string DemanderOuvrirBase();

 private:
  std::string DemanderBase(QFileDialog& Dialogue, std::string_view CleTitre, const std::string& Dossier,
                           const std::string& Nom);
  TFicheGlobales& FGlobales;
  std::unique_ptr<QFileDialog> FOpenDialogTyx, FSaveDialogTyx, FOpenDialogCFG, FSaveDialogCFG;
  std::unique_ptr<QColorDialog> FColorDialog;
};

// The instance the program made; null before and after.
TFicheGlobalesConsole* FicheGlobalesConsole();
void DefinirFicheGlobalesConsole(TFicheGlobalesConsole* Fiche);

// Runs the folder chooser owned by Proprietaire at Repertoire, with its action caption and title
// when given; True and Repertoire := the folder chosen (ending with "/") when confirmed.
bool ChoisirRepertoire(std::string& Repertoire, std::string_view LibelleAction, std::string_view Titre,
                       QWidget* Proprietaire);

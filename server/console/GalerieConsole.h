// Every window of the console, and of the windows' layer it opens, with how to open it and its
// client size: the console's tests open each row offscreen and keep its picture, so that a window
// that comes up blank or at another size is seen, and `kyserveur --console --galerie DOSSIER`
// pictures them from the screen on SIGUSR1 (TPhotographeGalerie). The rows show the program as it is,
// as an operator meets it: the plannings of its users base, its served planning and base, its data
// server's clients. A new console window adds its row here.
#pragma once

#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Boucle.h"

class TFiche;

struct TypeFenetreGalerie {
  const char* Nom;
  // Makes the window ready to show (not shown); the caller frees it with Detruire.
  TFiche* (*Ouvrir)();
  QSize Taille;
  // The window runs a main object of its own, which takes the program's globals (the data server,
  // the served planning, the main window) until the window is freed: a serving program pictures it
  // and frees it within one turn of its loop.
  bool EmprunteServeur = false;
};

std::span<const TypeFenetreGalerie> GalerieConsole();

// The gallery pictured from the screen into a folder, "<Nom>.png" a row, one row after another at
// turns of the loop, so that requests are served between two pictures: each window is shown, grabbed
// from its screen (QScreen::grabWindow) once exposed and drawn, written, then freed. A row that
// borrows the server is drawn offscreen within one turn instead (see TypeFenetreGalerie). The
// connected-users row shows the data server's clients when there is one. Main thread only; needs a
// QApplication and the loop.
class TPhotographeGalerie {
 public:
  TPhotographeGalerie(plateforme::IBoucle& Boucle, std::string Dossier);
  ~TPhotographeGalerie();
  TPhotographeGalerie(const TPhotographeGalerie&) = delete;
  TPhotographeGalerie& operator=(const TPhotographeGalerie&) = delete;

  // What a pass ends with: the pictures written, the rows, the codes the connected-users row showed.
  struct TypeBilan {
    int Ecrites = 0;
    int Lignes = 0;
    std::vector<std::string> CodesConnectes;
  };
  // Starts a pass, unless one runs (a signal asks, it does not queue a second pass); Fin is told at
  // its end. False when one runs.
  bool Commencer(std::function<void(const TypeBilan&)> Fin);
  bool EnCours() const { return FEnCours; }

 private:
  void Etape();
  void Ecrire(const QImage& Image, const char* Nom);
  void Terminer();

  plateforme::IBoucle& FBoucle;
  std::string FDossier;
  std::unique_ptr<plateforme::IMinuterie> FMinuterie;
  std::function<void(const TypeBilan&)> FFin;
  TypeBilan FBilan;
  size_t FLigne = 0;
  QPointer<TFiche> FFiche;
  int FTours = 0;
  bool FExposee = false;
  bool FEnCours = false;
};

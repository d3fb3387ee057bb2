// The protocol trace window: the last messages received by the communication components
// (network/TraceProtocole.h), oldest first, one line each.
//
// The trace calls Rafraichir once per message. The window does nothing with it while hidden; shown,
// it marks itself stale and sets its row count once, from a call deferred to the next turn of the
// loop, so that a flood of messages costs one refresh per turn and not one per message. Its unit
// (fenetres/UnitesFenetres.cpp) installs it as the trace's display and removes it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "network/TraceProtocole.h"
#include "ui/Fiche.h"

class QPushButton;
class QWidget;
class TTyxSortedStringList;

class TFicheProtocole : public TFiche {
 public:
  TFicheProtocole();

  TTyxSortedStringList* ListeTraces;
  QWidget* PanelBas;
  QPushButton* BoutonFermer;

  // The text of column 1 to 6 for a trace row: time, the message's translated name, its direction,
  // its code in hexadecimal, the peer's address, the connection number.
  static std::string TexteCellule(const TypeLigneTraceProtocole& Ligne, int Colonne);

  // A row was added: a refresh is deferred when shown and none is pending yet.
  void Signaler();
  // The row count taken from the trace now.
  void RafraichirLignes();
  bool Perime() const { return FPerime; }
  // Refreshes made since creation, for who watches the cost.
  int NombreRafraichissements() const { return FRafraichissements; }

 protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* Evenement) override;

 private:
  // The list above the bottom panel, the window as wide as the columns + 10.
  void Disposer();
  // The trace row drawn by the list's walk.
  size_t FIndice = 0;
  bool FPerime = false;
  int FRafraichissements = 0;
  std::shared_ptr<bool> FVivante = std::make_shared<bool>(true);

 public:
  ~TFicheProtocole() override { *FVivante = false; }
};

// What a message does, as the language module names it from its code ("Message inconnu" for a code
// it does not name): never the internal name the registry keeps.
std::string NomMessageTrace(uint32_t Code);

// The trace's display over a TFicheProtocole made on first showing.
class TAffichageTraceProtocole : public IAffichageTraceProtocole {
 public:
  ~TAffichageTraceProtocole() override;
  void Afficher() override;
  void Fermer() override;
  void Rafraichir() override;
  // Null until first shown.
  TFicheProtocole* Fiche() const { return FFiche; }

 private:
  TFicheProtocole* FFiche = nullptr;
};

// Installs the window as the trace's display (the one before kept), and removes it.
void InstallerAffichageTraceProtocole();
void RetirerAffichageTraceProtocole();

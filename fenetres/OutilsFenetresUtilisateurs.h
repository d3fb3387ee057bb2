// What the users windows share over the users base: a table's row kept across a look elsewhere, the
// assignment of a user on a profile, the information box they answer with, and the pieces of their
// layouts. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Xi.h"

class QKeyEvent;
class QWidget;
class TTyxPanel;

// Saves a table's current row and restores it when the scope ends; a null table: nothing.
class TPositionTable {
 public:
  explicit TPositionTable(void* Table) : FTable(Table) {
    if (FTable) XiEmpiler(FTable);
  }
  ~TPositionTable() {
    if (FTable) XiDepiler(FTable);
  }
  TPositionTable(const TPositionTable&) = delete;
  TPositionTable& operator=(const TPositionTable&) = delete;

 private:
  void* FTable;
};

// Positions the assignments table on the assignment of the user on the profile; False when he has
// none (the table's row is then undefined).
bool TrouverAffectationUtilisateur(int32_t NumeroUtilisateur, int32_t NumeroProfil);

// An information box with an OK button; Titre empty: the program's title.
void InformerUtilisateur(const std::string& Texte, const std::string& Titre = {});

// A yes-or-no question; nobody to ask answers no, which changes nothing.
bool ConfirmerUtilisateur(const std::string& Texte, const std::string& Titre = {});

// The key of E validates an entry: Return or the keypad's Enter.
bool EstEntree(const QKeyEvent& E);

// A panel without bevel named Nom, child of Parent.
TTyxPanel* PanneauSansBiseau(QWidget* Parent, const char* Nom);

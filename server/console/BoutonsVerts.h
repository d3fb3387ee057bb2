// The console's green speed buttons: the same green in every state, a white caption that turns bold
// yellow while the button's panel is shown.
#pragma once

#include <string>

class QWidget;
class TTyxSpeedButton;

TTyxSpeedButton* NouveauBoutonVert(QWidget* Parent, const char* Nom, const std::string& Caption,
                                   int TaillePolice, int Largeur, int Hauteur);
void MarquerBoutonVert(TTyxSpeedButton& Bouton, bool Enfonce, int TaillePolice);

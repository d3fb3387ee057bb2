/*
 * Builds the console's green buttons and later switches their pressed state and caption font; both
 * functions need the same TaillePolice, or the caption changes size when its button is pressed.
 */
#include "server/console/BoutonsVerts.h"

#include "ui/BoutonRapide.h"
#include "ui/Couleurs.h"
#include "ui/Police.h"

TTyxSpeedButton* NouveauBoutonVert(QWidget* Parent, const char* Nom, const std::string& Caption,
                                   int TaillePolice, int Largeur, int Hauteur) {
  constexpr TCouleur Vert = CouleurRvb(0, 153, 0);
  auto* B = new TTyxSpeedButton(Parent);
  B->setObjectName(Nom);
  // The states share one green, so a change of state does not alter the fill.
  for (TTyxButtonState S : {TTyxButtonState::bsUp, TTyxButtonState::bsDisabled, TTyxButtonState::bsDown,
                            TTyxButtonState::bsExclusive})
    B->SetColorBtn(S, Vert);
  B->DefinirTransparent(false);
  B->DefinirWordWrap(true);
  B->DefinirCaptionAlignment(TypeAlignementTexte::taCenter);
  B->DefinirCaption(Caption);
  // The same font as MarquerBoutonVert gives a released button.
  B->DefinirPolice(PoliceKy{"Arial", TaillePolice, false, clWhite});
  B->resize(Largeur, Hauteur);
  return B;
}

void MarquerBoutonVert(TTyxSpeedButton& Bouton, bool Enfonce, int TaillePolice) {
  Bouton.SetDown(Enfonce);
  Bouton.DefinirPolice(PoliceKy{"Arial", TaillePolice, Enfonce, Enfonce ? clYellow : clWhite});
}

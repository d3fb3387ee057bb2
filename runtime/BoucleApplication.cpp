#include "runtime/BoucleApplication.h"

#include <utility>

TBoucleApplication::TBoucleApplication(plateforme::IBoucle& Boucle, std::string CheminTrace)
    : FBoucle(Boucle) {
  FRapportPrecedent =
      FBoucle.DefinirRapportErreurs([Chemin = std::move(CheminTrace)](const std::string& Texte) {
        // Written whatever the trace's level: a fault of the server is always worth its line.
        TTraceSimple Trace("Boucle", Chemin, true, 0, false);
        Trace.Ecrire(Texte);
      });
}

TBoucleApplication::~TBoucleApplication() {
  FBoucle.DefinirRapportErreurs(std::move(FRapportPrecedent));
}

bool TBoucleApplication::Terminee() {
  return FBoucle.ArretDemande();
}

void TBoucleApplication::TraiterMessage() {
  if (FBoucle.TraiterTour(false)) return;
  // Nothing was pending: the idle work, then, once it is done, a sleep until the next event.
  if (FBoucle.DeclencherInactivite() && !FBoucle.ArretDemande()) FBoucle.TraiterTour(true);
}

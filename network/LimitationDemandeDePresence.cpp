/*
 * Counts presence requests per monotonic second and refuses them for a time once a second holds
 * too many. PresenceAutorisee drives the whole state and no timer is involved, so saturation ends
 * only when a request arrives after the delay. The text and HTML methods list the recorded
 * moments.
 */
#include "network/LimitationDemandeDePresence.h"

#include <iterator>

#include "network/Horloge.h"
#include "runtime/Unites.h"

namespace {

// Whole seconds of a monotonic time, rounded down also before its origin.
int64_t Seconde(int64_t Millisecondes) {
  // Plain division would put -1 ms in second 0; here -1 and -1000 give -1, and -1001 gives -2.
  return Millisecondes >= 0 ? Millisecondes / 1000 : -((-Millisecondes + 999) / 1000);
}

}  // namespace

TClassLimitationDemandeDePresence::TClassLimitationDemandeDePresence()
    : FDebutSaturation(HorlogeReseau().DateHeureCourante()),
      FInstantSaturation(HorlogeReseau().MillisecondesMonotones()) {}

bool TClassLimitationDemandeDePresence::PresenceAutorisee() {
  IHorlogeReseau& Horloge = HorlogeReseau();
  const int64_t Maintenant = Horloge.MillisecondesMonotones();
  if (FSature) {
    // With a duration of 10, a request 10,999 ms after saturation is refused and one at 11,000 ms
    // is answered.
    if ((Maintenant - FInstantSaturation) / 1000 <= static_cast<int64_t>(DureeSaturation)) return false;
    FSature = false;
    FCompteur = 0;
    FSecondeCourante = -1;
    return true;
  }
  const int64_t SecondeDemande = Seconde(Maintenant);
  if (SecondeDemande != FSecondeCourante) {
    FCompteur = 0;
    FSecondeCourante = SecondeDemande;
    return true;
  }
  // The request that opens a second leaves the count at 0, so with a limit of 5 the seventh in
  // that second makes it 6 and saturates.
  if (++FCompteur > MaxDemandesParSeconde) {
    FSature = true;
    FInstantSaturation = Maintenant;
    FDebutSaturation = Horloge.DateHeureCourante();
    FSaturations.insert(FDebutSaturation);
    // The set is in date order, so the entry dropped at 21 is the latest date, usually the one
    // just added.
    if (FSaturations.size() > NombreSaturationsRetenues) FSaturations.erase(std::prev(FSaturations.end()));
  }
  return true;
}

void TClassLimitationDemandeDePresence::TexteSaturations(std::string& Texte) const {
  Texte.clear();
  for (const TypeDateHeure Moment : FSaturations) {
    Texte += FormaterDateHeure("ddddd tt", Moment);
    Texte += ';';
  }
}

void TClassLimitationDemandeDePresence::HtmlSaturations(std::string& Texte) const {
  Texte.clear();
  if (FSaturations.empty()) return;
  Texte =
      "<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px>"
      "<TR><TD COLSPAN=2 class=titreborddroit>Saturation du serveur sur le r\xE9"
      "seau local</TD></TR>";
  for (const TypeDateHeure Moment : FSaturations) {
    Texte += "<TR><TD class=contenubordgauche >";
    Texte += FormaterDateHeure("ddddd", Moment);
    Texte += "</TD><TD class=contenuborddroit>";
    Texte += FormaterDateHeure("tt", Moment);
    Texte += "</TD></TR>";
  }
  Texte += "</TABLE><BR>";
}

void InitialiserUniteLimitationDemandeDePresence() {
  TracerModule("Initialisation du module LimitationDemandeDePresence.");
}

void FinaliserUniteLimitationDemandeDePresence() {
  TracerModule("Finalisation du module LimitationDemandeDePresence.");
}

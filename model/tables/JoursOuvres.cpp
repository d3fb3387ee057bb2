#include "model/tables/JoursOuvres.h"

#include <algorithm>
#include <array>

#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Casse.h"
#include "runtime/ChainesRessources.h"

namespace {

constexpr uint8_t BitsJours = 0xFE;  // days 1 to 7

// Days from 1 January of year 1 (day 1, a Monday) to 1899-12-30 (day 0 of our dates).
constexpr int32_t JoursAvantOrigine = 693594;

// The locale of the case rules of day names.
constexpr char LocaleNoms[] = "fr";

}  // namespace

// ---- TJoursOuvres ------------------------------------------------------------------------------

bool TJoursOuvres::ExecuterCommande(uint32_t Requete, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const bool Connu = Requete == CM_MODIFIER_JOURSOUVRES;
  const uint8_t Jours = Connu ? static_cast<uint8_t>(Lecteur.Octet() & BitsJours) : 0;
  FEnCommande = true;
  const bool Resultat = Connu && Jours != 0;
  if (Resultat) SetJours(Jours);
  FEnCommande = false;
  EcrirePreferences();
  return Resultat;
}

void TJoursOuvres::SetJours(uint8_t Jours) {
  if (Jours == FJours) return;
  EmpilerCommande(CM_MODIFIER_JOURSOUVRES);
  FJours = Jours;
  FModifie = true;
  const uint8_t Donnee = Jours;
  DiffuserModification(CM_MODIFIER_JOURSOUVRES, 0, {&Donnee, 1}, false);
  DepilerCommande();
}

int32_t TJoursOuvres::NombreJoursOuvres() const {
  int32_t Nombre = 0;
  for (int32_t Jour = 1; Jour <= 7; ++Jour) Nombre += EstJourOuvre(Jour);
  return Nombre;
}

bool TJoursOuvres::EstJourOuvre(int32_t Jour) const { return Jour >= 1 && Jour <= 7 && (FJours >> Jour & 1) != 0; }

bool TJoursOuvres::EstJourOuvreDate(TypeDateHeure Date) const { return EstJourOuvre(TJourKY::JourDeDate(Date)); }

int32_t TJoursOuvres::PremierJourOuvre() const {
  for (int32_t Jour = 1; Jour <= 7; ++Jour)
    if (EstJourOuvre(Jour)) return Jour;
  return 1;
}

int32_t TJoursOuvres::DernierJourOuvre() const {
  for (int32_t Jour = 7; Jour >= 1; --Jour)
    if (EstJourOuvre(Jour)) return Jour;
  return 1;
}

int32_t TJoursOuvres::NiemeJourOuvre(int32_t N) const {
  for (int32_t Jour = 1; Jour <= 7; ++Jour)
    if (EstJourOuvre(Jour) && N-- == 0) return Jour;
  return 1;
}

int32_t TJoursOuvres::RangJourOuvre(int32_t Jour, int32_t Depuis) const {
  if (Jour <= Depuis) return Jour - Depuis;
  int32_t Rang = 0;
  // Days above 7 are never working days: the count stops there, whatever Jour.
  for (int32_t d = std::max(Depuis, 1); d < Jour && d <= 7; ++d) Rang += EstJourOuvre(d);
  return Rang;
}

int32_t TJoursOuvres::JourDePlace(int32_t Place) const {
  // A negative place has no day: rank -1 answers 1, as past the last.
  return NiemeJourOuvre(Place >= 0 ? Place / NombrePlacesParJour : -1);
}

bool TJoursOuvres::BornesJoursOuvres(int32_t Debut, int32_t Fin, int32_t& RangDebut, int32_t& RangFin,
                                     int32_t Depuis) const {
  // Forward from Debut, 7 followed by 1, until a working day or Fin. From a day above 7 the walk
  // climbs to Fin; from one of 1 to 7 it has seen every weekday after seven steps: past either, no
  // working day is ahead (an empty set, or Fin never met).
  const int64_t PasAvant = 7 + std::max<int64_t>(0, int64_t{Fin} - Debut);
  int32_t d = Debut;
  for (int64_t Pas = 0; !EstJourOuvre(d); ++Pas) {
    if (d == Fin || Pas >= PasAvant) return false;
    d = d == 7 ? 1 : d + 1;
  }
  RangDebut = RangJourOuvre(d, Depuis);
  // Backward from Fin, 1 followed by 7: down to 7 from a day above it, then seven steps at most.
  const int64_t PasArriere = 7 + std::max<int64_t>(0, int64_t{Fin} - 7);
  int32_t f = Fin;
  for (int64_t Pas = 0; !EstJourOuvre(f); ++Pas) {
    if (Pas >= PasArriere) return false;
    f = f == 1 ? 7 : f - 1;
  }
  RangFin = RangJourOuvre(f, Depuis);
  return RangFin >= RangDebut;
}

bool TJoursOuvres::BornesJoursOuvresFenetre(int32_t Nombre, bool Sens, int32_t& RangDebut, int32_t& RangFin,
                                            int32_t Jour) const {
  if (Nombre <= 0) return false;
  const int32_t n = std::min(Nombre - 1, 6);
  const int32_t Debut = Sens ? Jour : Jour + 6 - n;
  return BornesJoursOuvres(Debut, Debut + n, RangDebut, RangFin, Jour);
}

// ---- TJourKY -----------------------------------------------------------------------------------

int32_t TJourKY::JourDeDate(TypeDateHeure Date) {
  // The day is clamped to years 1 to 9999, so the count from 1 January of year 1 is at least 1.
  const int32_t Jours = ::JourDeDate(Date) + JoursAvantOrigine;
  return (Jours - 1) % 7 + 1;
}

TypeDateHeure TJourKY::DateDuJour(int32_t Jour, TypeDateHeure Date) {
  const int32_t d = JourDeDate(Date);
  return d < Jour ? Date + (Jour - d) : Date - (d - Jour);
}

TypeDateHeure TJourKY::DateJourSemaine(int32_t Jour, int32_t Semaine, TypeDateHeure DateReference) {
  return DateDuJour(Jour, DateReference) + 7.0 * Semaine - 7;
}

std::string TJourKY::NomJour(int32_t Jour, bool Complet, bool ToutMajuscules, bool PremiereMajuscule) {
  if (Jour < 1 || Jour > 7) return {};
  const auto& Cles = Complet ? ClesJoursComplets : ClesJoursCourts;
  const std::string Nom = TraduireCle(Cles[static_cast<size_t>(Jour - 1)]);
  if (ToutMajuscules) return plateforme::Majuscules1252Locale(Nom, LocaleNoms);
  if (PremiereMajuscule) return plateforme::PremiereMajuscule1252Locale(Nom, LocaleNoms);
  return Nom;
}

int32_t TJourKY::DecalerJour(int32_t Jour, int32_t Decalage, int32_t& Applique, int32_t Premier) {
  if (Decalage > 0)
    Applique = std::min(Decalage, Premier + 6 - Jour);
  else if (Decalage < 0)
    Applique = std::max(Decalage, Premier - Jour);
  else
    Applique = 0;
  return Jour + Applique;
}

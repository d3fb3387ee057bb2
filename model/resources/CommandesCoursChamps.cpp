// Until these operations are written, each answers False and changes nothing.
#include "model/resources/CommandesCoursChamps.h"
bool ModifierPonderationCours(uint32_t) {
  return false;
}
bool ModifierPonderationListe(TypeEnsembleTrie&, uint32_t) {
  return false;
}
bool ModifierPonderation2Cours(uint32_t) {
  return false;
}
bool ModifierPonderation2Liste(TypeEnsembleTrie&, uint32_t) {
  return false;
}
bool ModifierTypologieDuCours(uint32_t) {
  return false;
}
bool ModifierTypologieListe(TypeEnsembleTrie&, uint32_t) {
  return false;
}
bool ModifierSiteCours(uint32_t) {
  return false;
}
bool ModifierSiteListe(TypeEnsembleTrie&, uint32_t) {
  return false;
}
bool ModifierMemoCours(std::string_view) {
  return false;
}
bool ModifierMemoListe(TypeEnsembleTrie&, std::string_view) {
  return false;
}
bool ModifierMatiereCoursSurSemaines(uint32_t) {
  return false;
}
bool ModifierMatiereSurSemainesListe(TypeEnsembleTrie&, uint32_t) {
  return false;
}
bool ModifierMatiereCours(uint32_t) {
  return false;
}
bool ModifierMatiereListe(TypeEnsembleTrie&, uint32_t) {
  return false;
}
bool ModifierDroitsAccesCours(uint8_t, std::string_view) {
  return false;
}
bool ModifierDroitsAccesListe(TypeEnsembleTrie&, uint8_t, std::string_view) {
  return false;
}
bool ModifierEffectifCours(int32_t) {
  return false;
}
bool ModifierEffectifListe(TypeEnsembleTrie&, int32_t) {
  return false;
}
bool ModifierRegroupementCours(uint32_t) {
  return false;
}
bool ModifierRegroupementListe(TypeEnsembleTrie&, uint32_t) {
  return false;
}
bool GenererRegroupements(TypeEnsembleTrie&) {
  return false;
}
bool PlacerCours(int32_t, uint8_t, const TypeDomaineHebdomadaire&, uint8_t, bool, bool) {
  return false;
}
bool DeplacerHorsGrille(uint8_t) {
  return false;
}
bool DeplacerListeHorsGrille(TypeEnsembleTrie&, uint8_t) {
  return false;
}
bool ModifierDureeCours(int32_t, bool, bool) {
  return false;
}
bool ModifierDureeListe(TypeEnsembleTrie&, int32_t, bool, bool) {
  return false;
}
bool VerrouillerCours() {
  return false;
}
bool VerrouillerListe(TypeEnsembleTrie&) {
  return false;
}
bool DeverrouillerCours() {
  return false;
}
bool DeverrouillerListe(TypeEnsembleTrie&) {
  return false;
}
bool RendrePlacableCours() {
  return false;
}
bool RendrePlacableListe(TypeEnsembleTrie&) {
  return false;
}
bool RendreNonPlacableCours() {
  return false;
}
bool RendreNonPlacableListe(TypeEnsembleTrie&) {
  return false;
}
bool VerrouillerSouplementCours() {
  return false;
}
bool VerrouillerSouplementListe(TypeEnsembleTrie&) {
  return false;
}
bool RattraperSeancesCours(int32_t, const TypeDomaineHebdomadaire&, uint8_t) {
  return false;
}
bool AjoutRessourceCours(uint32_t, const TypeDomaineHebdomadaire&, uint8_t) {
  return false;
}
bool RetraitRessourceCours(uint32_t, const TypeDomaineHebdomadaire&, uint8_t) {
  return false;
}
bool RemplacerRessources(uint32_t, const TypeEnsembleTrie&, TypeEnsembleTrie&, uint8_t, int32_t, uint8_t,
                         uint8_t) {
  return false;
}

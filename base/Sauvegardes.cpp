#include "base/Sauvegardes.h"

#include <cmath>

#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "runtime/Unites.h"

TypeParametresSauvegarde ParametresSauvegarde;
TypeParametresArchivage ParametresArchivage;

namespace {

// Two instants closer than this are the same.
constexpr TypeDateHeure UneMilliseconde = 1.0 / 86400000.0;
constexpr TypeDateHeure HuitHeures = 8.0 / 24.0;

}  // namespace

TypeDateHeure MaintenantBoucle() {
  const plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  return Boucle ? Boucle->DateHeure() : plateforme::DateHeureLocale();
}

void DossiersSauvegardeParDefaut(const std::string& NomBase, TypeParametresSauvegarde& Sauvegarde,
                                 TypeParametresArchivage& Archivage, TypeDateHeure Maintenant) {
  const size_t Separateur = NomBase.find_last_of("/\\");
  const std::string Dossier = Separateur == std::string::npos ? std::string() : NomBase.substr(0, Separateur + 1);
  const std::string Nom = ChangerExtension(NomBase.substr(Dossier.size()), "");
  Sauvegarde.Active = true;
  Sauvegarde.FrequenceHeures = 4;
  Sauvegarde.Repertoire = Dossier + TraduireCle("EcrArchivageEtSauvegardeRepSauvegarde") + Nom;
  Sauvegarde.ProchaineSauvegarde = Maintenant + 4.0 / 24.0;
  Archivage.Active = true;
  Archivage.Heure = HuitHeures;
  Archivage.NombreArchives = 15;
  Archivage.Repertoire = Dossier + TraduireCle("EcrArchivageEtSauvegardeRepArchive") + Nom;
  const TypeDateHeure Aujourdhui8h = std::trunc(Maintenant) + HuitHeures;
  Archivage.ProchainArchivage = Aujourdhui8h - Maintenant > UneMilliseconde ? Aujourdhui8h : Aujourdhui8h + 1;
}

void DossiersSauvegardeParDefaut() {
  DossiersSauvegardeParDefaut(NomBaseCourante, ParametresSauvegarde, ParametresArchivage, MaintenantBoucle());
}

void InitialiserUniteSauvegardes() {
  TracerModule("Initialisation du module Sauvegardes.");
  ParametresSauvegarde = {};
  ParametresArchivage = {};
}

void FinaliserUniteSauvegardes() { TracerModule("Finalisation du module Sauvegardes."); }

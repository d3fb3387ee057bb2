// A header record whose every field holds a value of its own, so that a field read into another shows.
#pragma once

#include <string>

#include "base/EnteteBase.h"

namespace essai_entete {

inline TypeEnteteBase EnteteEssai() {
  TypeEnteteBase E;
  E.Version = {MajeurEntete, MineurEntete, ReleaseEntete, BuildEntete};
  E.NombrePlacesParJour = 20;
  E.NombreJours = 5;
  E.NombreHeuresParJour = 10;
  E.JoursOuvres = 0x3E;
  E.PlaceDemiJournee = 9;
  E.EspacementMinimumClasse = 2;
  E.EspacementMinimumProfesseur = 3;
  E.ApportProfesseurAnnuel = true;
  E.NbMoisProfesseurParDefaut = 10;
  E.ActivationDemiPension = 1;
  E.DebutDemiPension = 7;
  E.FinDemiPension = 11;
  E.DureeServiceDemiPension = 2;
  E.RemiseAZeroEffectifsCours = 1;  // the one value a header of this version reads back
  E.PreferenceDemiJournee = 1;
  E.ReserveParametres = 0x5A;
  E.GestionParEleves = 1;
  E.GestionEffectif = 0;
  E.ApportProfesseurParDefaut = 1800;
  E.SeuilHSSProfesseur = 3500;
  E.MaxHSSProfesseur = 300;
  E.SeuilHSAProfesseur = 143500;
  E.MaxHSAProfesseur = 13000;
  E.CycleT1Professeur = 3;
  E.T3MinHSProfesseur = 18450;
  E.PremiereDate = 45537;
  E.DomaineVerrouillage = TypeDomaineHebdomadaire::Semaines(1, 4);
  E.DateDerniereVerification = 45600.5;
  E.DateDerniereReparation = 45601.25;
  E.NombreDefautsCours = 4;
  E.NombreDefautsRessources = -2;
  for (int s = 0; s < 2; ++s)
    for (int p = 0; p < 20; ++p)
      E.Libelles[static_cast<size_t>(s)].push_back(
          {std::to_string(8 + p / 2) + (s ? "h30" : "h"), static_cast<int8_t>(p % 2), static_cast<int8_t>(s)});
  for (size_t i = 0; i < E.Compteurs.size(); ++i) E.Compteurs[i] = static_cast<uint32_t>(1000 + i);
  E.Compteurs[41] = 0xFFFFFFF0u;
  E.GenresRessourcesDemiPension = 29;
  E.FichierHTML = "index.htm";
  E.DomaineModifieRessAutorise = 1;
  E.NomEtablissement = "Lyc\xE9" "e du Parc";
  E.Sauvegarde = {true, 6, "/sauv/Lycee", 45602.75};
  E.Archivage = {true, 8.0 / 24, 15, "/arch/Lycee", 45603 + 8.0 / 24};
  E.ClotureAutomatique = 1;
  E.ConserverTrace = 1;
  E.JoursConservationJournal = 5;
  // Sites managed with pauses; every other byte, the reserved ones included, a value of its own.
  for (size_t i = 0; i < E.Sites.size(); ++i) E.Sites[i] = static_cast<uint8_t>(i * 3);
  E.Sites[0] = 2;
  E.LienSelonAutresClasses = 1;
  E.Export.Dossier = "/export";
  E.Export.Actif = true;
  E.Export.Mode = 2;
  E.Export.Heure = 0.75;
  E.Export.NombreHeures = 6;
  E.ActivationModulesEtCursus = 1;
  return E;
}

}  // namespace essai_entete

/*
 * Passes file deletion and tests to the platform layer, and completes bare file names through
 * TPath.
 */
#include "runtime/VxFile.h"

#include "platform/Dossiers.h"
#include "runtime/Unites.h"
#include "runtime/VxPath.h"

bool TFile::Supprimer(const std::string& Chemin) {
  return plateforme::SupprimerFichier(Chemin);
}

bool TFile::Existe(const std::string& Chemin) {
  return plateforme::FichierExiste(Chemin);
}

std::string TFile::CheminComplet(std::string_view Nom) {
  // One separator is enough: "sub/a.txt" comes back as it is, still relative. An empty name stays
  // empty.
  if (Nom.find_first_of("/\\") != std::string_view::npos) return std::string(Nom);
  return TPath::CheminAbsolu(Nom);
}

void InitialiserUniteVxFile() {
  TracerModule("Initialisation du module VxFile.");
}

void FinaliserUniteVxFile() {
  TracerModule("Finalisation du module VxFile.");
}

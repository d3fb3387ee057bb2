/*
 * Joins, converts and splits paths as text; only CheminAbsolu needs the current folder. The three
 * extraction routines share the cut made by FinRepertoire, so folder part and name part put end to
 * end give back the original path.
 */
#include "runtime/VxPath.h"

#include <filesystem>
#include <system_error>

#include "runtime/Unites.h"

namespace {

// Index just after the last separator, 0 when there is none: "a/b.txt" gives 2.
size_t FinRepertoire(std::string_view Chemin) {
  const size_t Place = Chemin.find_last_of("/\\");
  return Place == std::string_view::npos ? 0 : Place + 1;
}

}  // namespace

std::string TPath::Combiner(std::string_view Dossier, std::string_view Nom) {
  std::string Chemin(Dossier);
  if (!Chemin.empty() && !EstSeparateur(Chemin.back())) Chemin += Separateur();
  Chemin += Nom;
  return Chemin;
}

std::string TPath::CheminAbsolu(std::string_view Chemin) {
  if (Chemin.empty()) return {};
  std::error_code Erreur;
  std::filesystem::path Absolu = std::filesystem::absolute(std::filesystem::path(Chemin), Erreur);
  // On failure the path is returned as received, possibly relative.
  if (Erreur) return std::string(Chemin);
  return Absolu.lexically_normal().string();
}

std::string TPath::CheminLocal(std::string_view Stocke) {
  std::string Chemin(Stocke);
  for (char& c : Chemin)
    if (c == '\\') c = '/';
  return Chemin;
}

std::string TPath::ExtraireRepertoire(std::string_view Chemin) {
  return std::string(Chemin.substr(0, FinRepertoire(Chemin)));
}

std::string TPath::ExtraireNomFichier(std::string_view Chemin) {
  return std::string(Chemin.substr(FinRepertoire(Chemin)));
}

std::string TPath::ExtraireExtension(std::string_view Chemin) {
  // The dot is sought in the name only, so "a.b/c" has no extension. "x.tar.gz" gives ".gz", and
  // ".profile" is all extension.
  const std::string_view Nom = Chemin.substr(FinRepertoire(Chemin));
  const size_t Point = Nom.find_last_of('.');
  return Point == std::string_view::npos ? std::string() : std::string(Nom.substr(Point));
}

void InitialiserUniteVxPath() {
  TracerModule("Initialisation du module VxPath.");
}

void FinaliserUniteVxPath() {
  TracerModule("Finalisation du module VxPath.");
}

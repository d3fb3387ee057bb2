/*
 * Builds the captions of the recent-bases list and tidies the remembered entries on the way.
 * AfficherBasesRecentes keeps an entry when its folder is missing or when BaseAccessible accepts
 * it; BaseAccessible finds the device under the path with stat and asks sysfs whether it is
 * removable. If a slot was refused or blank, the kept paths are written back without gaps.
 */
#include "base/BasesRecentes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/Registre.h"

namespace {

std::string RacineSysfs = "/sys";

namespace fs = std::filesystem;

// The flag "removable" of the block device holding Chemin (its parent's for a partition).
bool SurSupportAmovible(const std::string& Chemin) {
  struct stat Etat {};
  if (stat(Chemin.c_str(), &Etat) != 0) return false;
  const std::string Dev = std::to_string(major(Etat.st_dev)) + ":" + std::to_string(minor(Etat.st_dev));
  std::error_code Erreur;
  // The entry is a link such as /sys/dev/block/8:1, resolved here to the device's own folder
  // (.../sda/sda1) so that parent_path below reaches the disk. A device number without an entry
  // counts as not removable.
  fs::path Dossier = fs::canonical(fs::path(RacineSysfs) / "dev" / "block" / Dev, Erreur);
  if (Erreur) return false;
  for (int Niveau = 0; Niveau < 2; ++Niveau, Dossier = Dossier.parent_path()) {
    std::ifstream Flux(Dossier / "removable");
    char Valeur = 0;
    if (Flux >> Valeur) return Valeur == '1';
  }
  return false;
}

// The folder of an entry; the current folder for a bare name.
fs::path DossierDe(std::string_view Chemin) {
  fs::path Dossier = fs::path(Chemin).parent_path();
  return Dossier.empty() ? fs::path(".") : Dossier;
}

}  // namespace

void DefinirRacineSysfs(std::string Racine) {
  RacineSysfs = Racine.empty() ? std::string("/sys") : std::move(Racine);
}

bool BaseAccessible(std::string_view Chemin) {
  const std::string Texte(Chemin);
  // The device of the file, or of its folder when the file is gone.
  std::error_code Erreur;
  const bool Existe = fs::is_regular_file(Texte, Erreur);
  if (SurSupportAmovible(Existe ? Texte : DossierDe(Chemin).string())) return false;
  return Existe;
}

std::vector<std::string> AfficherBasesRecentes() {
  const int32_t Nombre = NombreBasesRecentes;
  std::vector<std::string> Affiches;
  bool ARecrire = false;
  for (int32_t n = 1; n <= Nombre; ++n) {
    const std::string Entree = LireBaseMemorisee(n);
    std::error_code Erreur;
    const bool Presente = !Entree.empty() && Entree != " ";
    if (Presente && (!fs::is_directory(DossierDe(Entree), Erreur) || BaseAccessible(Entree))) {
      const size_t p = Affiches.size() + 1;
      Affiches.push_back((Nombre >= 10 && p < 10 ? " " : "") + std::to_string(p) + ":  " + Entree);
    } else if (!Entree.empty()) {
      // A blank " " slot also lands here and causes a rewrite; an empty one does not.
      ARecrire = true;
    }
  }
  if (ARecrire) {
    for (int32_t n = 1; n <= Nombre; ++n) {
      const size_t i = static_cast<size_t>(n - 1);
      std::string Entree = " ";
      // Only spaces and digits precede the caption's ":  ", so the first match is the separator
      // even when the path contains one too.
      if (i < Affiches.size()) Entree = Affiches[i].substr(Affiches[i].find(":  ") + 3);
      EcrireValeurSession("Base " + std::to_string(n), Entree);
    }
  }
  return Affiches;
}

/*
 * Finds the running executable through its link in /proc and derives its folder from that path,
 * once per process.
 */
#include "platform/Processus.h"

#include <filesystem>
#include <system_error>

namespace plateforme {

std::string CheminExecutable() {
  std::error_code erreur;
  std::filesystem::path chemin = std::filesystem::read_symlink("/proc/self/exe", erreur);
  return erreur ? std::string() : chemin.string();
}

const std::string& RepertoireExecutable() {
  static const std::string Repertoire = [] {
    std::string Chemin = CheminExecutable();
    const size_t Fin = Chemin.find_last_of('/');
    // The slash is kept: "/opt/a/srv" gives "/opt/a/".
    return Fin == std::string::npos ? std::string("./") : Chemin.substr(0, Fin + 1);
  }();
  return Repertoire;
}

}  // namespace plateforme

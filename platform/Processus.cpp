#include "platform/Processus.h"

#include <filesystem>
#include <system_error>

namespace plateforme {

std::string CheminExecutable() {
  std::error_code erreur;
  std::filesystem::path chemin = std::filesystem::read_symlink("/proc/self/exe", erreur);
  return erreur ? std::string() : chemin.string();
}

}  // namespace plateforme

/*
 * Reads language modules from disk, checks them and keeps their texts in a map from handle to
 * shared text, beside the handle of the installed module. Loading goes from reading to UTF-8
 * validation to mark removal, all before the lock is taken, so a slow disk does not hold up
 * lookups. `Verrou` guards the map, the last handle and the installed handle.
 */
#include "objectdb/localisation/ModulesRessources.h"

#include <fstream>
#include <map>
#include <mutex>

#include "runtime/Unites.h"

namespace {

std::mutex Verrou;
std::map<TypeHandleModule, std::shared_ptr<const std::string>> Modules;
TypeHandleModule DernierHandle = 0;
TypeHandleModule ModuleInstalle = 0;

constexpr std::string_view MarqueOrdreOctets = "\xEF\xBB\xBF";

// The whole file when it holds at most Maximum bytes; false otherwise.
bool LireFichierEntier(const std::string& Fichier, size_t Maximum, std::string& Texte) {
  std::ifstream Flux(Fichier, std::ios::binary);
  if (!Flux) return false;
  Flux.seekg(0, std::ios::end);
  const std::streamoff Taille = Flux.tellg();
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (Taille < 0 || static_cast<uint64_t>(Taille) > Maximum) return false;
  Flux.seekg(0, std::ios::beg);
  Texte.resize(static_cast<size_t>(Taille));
  Flux.read(Texte.data(), Taille);
  // A file that became shorter since it was measured gives fewer bytes and is refused.
  return Flux.gcount() == Taille;
}

}  // namespace

bool EstTexteModuleValide(std::string_view Texte) {
  if (Texte.size() > TailleMaximaleModule) return false;
  size_t i = 0;
  while (i < Texte.size()) {
    const auto Premier = static_cast<uint8_t>(Texte[i]);
    if (Premier < 0x80) {
      ++i;
      continue;
    }
    size_t Suite;
    uint32_t Point;
    uint32_t Minimum;
    if ((Premier & 0xE0) == 0xC0) {
      Suite = 1, Point = Premier & 0x1F, Minimum = 0x80;
    } else if ((Premier & 0xF0) == 0xE0) {
      Suite = 2, Point = Premier & 0x0F, Minimum = 0x800;
    } else if ((Premier & 0xF8) == 0xF0) {
      Suite = 3, Point = Premier & 0x07, Minimum = 0x10000;
    } else {
      return false;
    }
    // The remaining length counts the lead byte: with 2 bytes left, a lead that needs 2 more is
    // refused before anything is read past the end.
    if (Suite >= Texte.size() - i) return false;
    for (size_t k = 1; k <= Suite; ++k) {
      const auto Octet = static_cast<uint8_t>(Texte[i + k]);
      if ((Octet & 0xC0) != 0x80) return false;
      Point = (Point << 6) | (Octet & 0x3F);
    }
    // Bytes C0 80 give 0, below the minimum 0x80, and ED A0 80 give the surrogate 0xD800. Leads F5
    // to F7 pass the mask above and are stopped by the upper limit.
    if (Point < Minimum || Point > 0x10FFFF || (Point >= 0xD800 && Point <= 0xDFFF)) return false;
    i += Suite + 1;
  }
  return true;
}

TypeHandleModule ChargerModuleRessources(const std::string& Fichier) {
  std::string Texte;
  if (!LireFichierEntier(Fichier, TailleMaximaleModule, Texte) || !EstTexteModuleValide(Texte)) return 0;
  if (Texte.starts_with(MarqueOrdreOctets)) Texte.erase(0, MarqueOrdreOctets.size());
  auto Contenu = std::make_shared<const std::string>(std::move(Texte));
  std::lock_guard Garde(Verrou);
  // The counter may wrap round: 0 is skipped because it means failure, and so is a handle still in
  // use.
  do {
    ++DernierHandle;
  } while (DernierHandle == 0 || Modules.contains(DernierHandle));
  Modules.emplace(DernierHandle, std::move(Contenu));
  return DernierHandle;
}

bool DechargerModuleRessources(TypeHandleModule Handle) {
  std::lock_guard Garde(Verrou);
  return Modules.erase(Handle) > 0;
}

// The shared pointer keeps the text alive for its holder even if the module is unloaded meanwhile.
std::shared_ptr<const std::string> ChainesModule(TypeHandleModule Handle) {
  std::lock_guard Garde(Verrou);
  const auto Module = Modules.find(Handle);
  return Module == Modules.end() ? nullptr : Module->second;
}

size_t NombreModulesCharges() {
  std::lock_guard Garde(Verrou);
  return Modules.size();
}

TypeHandleModule ModuleRessourcesInstalle() {
  std::lock_guard Garde(Verrou);
  return ModuleInstalle;
}

// Handle is stored without checking that it names a loaded module.
void DefinirModuleRessourcesInstalle(TypeHandleModule Handle) {
  std::lock_guard Garde(Verrou);
  ModuleInstalle = Handle;
}

void InitialiserUniteModulesRessources() { TracerModule("Initialisation du module ModulesRessources."); }

void FinaliserUniteModulesRessources() {
  TracerModule("Finalisation du module ModulesRessources.");
  std::lock_guard Garde(Verrou);
  Modules.clear();
  ModuleInstalle = 0;
}

// Whether this test program carries debug information: a ".debug_info" section in its own ELF file.
// Told from the section headers alone, not by the DWARF reader under test, so that a reader that
// fails on a program built with -g still fails its tests; a Release build has no such section, and
// the tests that name calls from it skip there.
#pragma once

#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

inline bool ExecutableAvecInfosDebug() {
  static const bool Avec = [] {
    std::ifstream Fichier("/proc/self/exe", std::ios::binary);
    Elf64_Ehdr Entete{};
    if (!Fichier.read(reinterpret_cast<char*>(&Entete), sizeof Entete) ||
        std::memcmp(Entete.e_ident, ELFMAG, SELFMAG) != 0 || Entete.e_ident[EI_CLASS] != ELFCLASS64 ||
        Entete.e_shentsize != sizeof(Elf64_Shdr) || Entete.e_shstrndx >= Entete.e_shnum)
      return false;
    std::vector<Elf64_Shdr> Sections(Entete.e_shnum);
    Fichier.seekg(static_cast<std::streamoff>(Entete.e_shoff));
    if (!Fichier.read(reinterpret_cast<char*>(Sections.data()),
                      static_cast<std::streamsize>(Sections.size() * sizeof(Elf64_Shdr))))
      return false;
    const Elf64_Shdr& Noms = Sections[Entete.e_shstrndx];
    std::string Table(Noms.sh_size, '\0');
    Fichier.seekg(static_cast<std::streamoff>(Noms.sh_offset));
    if (!Fichier.read(Table.data(), static_cast<std::streamsize>(Table.size()))) return false;
    for (const Elf64_Shdr& Section : Sections)
      if (Section.sh_name < Table.size() && std::strcmp(Table.c_str() + Section.sh_name, ".debug_info") == 0 &&
          Section.sh_type != SHT_NOBITS && Section.sh_size > 0)
        return true;
    return false;
  }();
  return Avec;
}

// The reason the tests that need it give when they skip.
inline constexpr char SansInfosDebug[] = "this program carries no debug information (a build without -g)";

/*
 * Turns the DWARF of an executable into two lists in address order: runs of line numbers from one
 * source file, and routines with their variables. LireSymboles walks the compile units once,
 * piling line rows and routines of all of them together. Only then are the rows cut into runs and
 * overlapping routines dropped, as both steps sort across units. Link addresses pass through
 * TConvertisseur, which turns them into 32-bit offsets from the start of the code and refuses
 * those outside it. ZoneCodeExecutable supplies that zone for the running program.
 */
#include "platform/SymbolesDwarf.h"

#include <cxxabi.h>
#include <dwarf.h>
#include <elf.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gelf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace plateforme {

namespace {

// The open file, its ELF handle and its DWARF, released in reverse order.
class TDwarfOuvert {
 public:
  // Stops at the first step that fails, leaving the later handles null, so a null Dwarf_() covers
  // a missing file, a file that is not ELF and one without DWARF alike.
  explicit TDwarfOuvert(const std::string& Chemin) {
    FDescripteur = open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (FDescripteur < 0) return;
    // libelf requires this call before elf_begin.
    if (elf_version(EV_CURRENT) == EV_NONE) return;
    FElf = elf_begin(FDescripteur, ELF_C_READ_MMAP, nullptr);
    if (FElf) FDwarf = dwarf_begin_elf(FElf, DWARF_C_READ, nullptr);
  }
  // A copy would release the same handles a second time.
  TDwarfOuvert(const TDwarfOuvert&) = delete;
  TDwarfOuvert& operator=(const TDwarfOuvert&) = delete;
  ~TDwarfOuvert() {
    // The DWARF handle goes first because it was built on FElf, which dwarf_end leaves to its
    // owner.
    if (FDwarf) dwarf_end(FDwarf);
    if (FElf) elf_end(FElf);
    if (FDescripteur >= 0) close(FDescripteur);
  }
  Dwarf* Dwarf_() const { return FDwarf; }

 private:
  int FDescripteur = -1;
  Elf* FElf = nullptr;
  Dwarf* FDwarf = nullptr;
};

// Link addresses to offsets from the start of the code, inside the zone only.
class TConvertisseur {
 public:
  // The size is capped so that each offset, and the end itself, fits in 32 bits. Zone.Fin must not
  // be below Zone.Debut, or the subtraction wraps; LireSymboles returns early on such a zone.
  explicit TConvertisseur(const TZoneCode& Zone)
      : FLien(Zone.AdresseLien), FTaille(std::min<uint64_t>(Zone.Fin - Zone.Debut, std::numeric_limits<uint32_t>::max())) {}
  // False for an address outside the code (the tombstone of code the linker dropped, for one).
  bool Decalage(Dwarf_Addr Adresse, uint32_t& Decalage) const {
    // The lower bound is tested first because the unsigned subtraction would wrap below FLien.
    // With FLien 0x1000 and a size of 0x500, 0x14FF gives 0x4FF, while 0x1500 is refused here and
    // accepted by Fin.
    if (Adresse < FLien || Adresse - FLien >= FTaille) return false;
    Decalage = static_cast<uint32_t>(Adresse - FLien);
    return true;
  }
  // The end of the code itself.
  bool Fin(Dwarf_Addr Adresse, uint32_t& Decalage) const {
    if (Adresse < FLien || Adresse - FLien != FTaille) return false;
    Decalage = static_cast<uint32_t>(FTaille);
    return true;
  }
  uint64_t Taille() const { return FTaille; }

 private:
  uint64_t FLien;
  uint64_t FTaille;
};

// "/a/b/c.cpp" gives "c.cpp"; a path without a slash comes back whole. The view points into
// Chemin, so the caller copies it before keeping it.
std::string_view SansDossier(const char* Chemin) {
  std::string_view Nom(Chemin);
  const size_t Fin = Nom.find_last_of('/');
  return Fin == std::string_view::npos ? Nom : Nom.substr(Fin + 1);
}

// ---- Line tables -------------------------------------------------------------------------------

struct TRangee {
  uint32_t Decalage;
  int32_t Ligne;
  uint32_t Fichier;  // index into the names
  bool FinSequence;
  uint32_t Ordre;  // order read, the last of one offset being the one in force
};

void LireRangees(Dwarf_Die& Unite, const TConvertisseur& Conv, std::vector<TRangee>& Rangees,
                 std::vector<std::string>& Noms, std::unordered_map<std::string, uint32_t>& IndexNoms) {
  Dwarf_Lines* Lignes = nullptr;
  size_t Nombre = 0;
  // A unit without a readable line table adds no rows; its routines are still read by the caller.
  if (dwarf_getsrclines(&Unite, &Lignes, &Nombre) != 0) return;
  for (size_t i = 0; i < Nombre; ++i) {
    Dwarf_Line* L = dwarf_onesrcline(Lignes, i);
    Dwarf_Addr Adresse = 0;
    int Numero = 0;
    bool Fin = false;
    if (!L || dwarf_lineaddr(L, &Adresse) != 0 || dwarf_lineno(L, &Numero) != 0 ||
        dwarf_lineendsequence(L, &Fin) != 0)
      continue;
    uint32_t Decalage = 0;
    // An end one past the code's last byte still closes its sequence.
    if (!Conv.Decalage(Adresse, Decalage) && !(Fin && Conv.Fin(Adresse, Decalage))) continue;
    // Rows without a line (code the compiler made up) leave the previous line in force.
    if (!Fin && Numero <= 0) continue;
    // Stays 0 on an end row, where it names no file: Unites handles those rows without reading it.
    uint32_t Fichier = 0;
    if (!Fin) {
      const char* Source = dwarf_linesrc(L, nullptr, nullptr);
      const std::string Nom(SansDossier(Source ? Source : "?"));
      // The index offered is the position the name will take in Noms, which keeps map and vector
      // in step: the first name gets 0, the next new one 1, and a repeated one its earlier index.
      // Files of the same name in different folders share one index.
      auto [Place, Nouveau] = IndexNoms.try_emplace(Nom, static_cast<uint32_t>(Noms.size()));
      if (Nouveau) Noms.push_back(Nom);
      Fichier = Place->second;
    }
    // The order is the row count before this insertion. It runs on across units, so rows of
    // different units at one offset can be ranked too.
    Rangees.push_back({Decalage, Numero, Fichier, Fin, static_cast<uint32_t>(Rangees.size())});
  }
}

// Cuts the rows of every sequence, sorted together, into runs of one file (see the header).
std::vector<TUniteSource> Unites(std::vector<TRangee>& Rangees, const std::vector<std::string>& Noms,
                                 uint64_t TailleCode) {
  std::sort(Rangees.begin(), Rangees.end(), [](const TRangee& a, const TRangee& b) {
    if (a.Decalage != b.Decalage) return a.Decalage < b.Decalage;
    // If one sequence ends at 0x40 and another starts there, the start must come second, or the
    // end would close the run just opened.
    if (a.FinSequence != b.FinSequence) return a.FinSequence;  // an end closes before a start
    return a.Ordre < b.Ordre;
  });
  std::vector<TUniteSource> Resultat;
  TUniteSource Courante;
  uint32_t FichierCourant = 0;
  auto Fermer = [&](uint64_t Limite) {  // the first offset no longer in the unit
    while (!Courante.Lignes.empty() && Courante.Lignes.back().Decalage >= Limite) Courante.Lignes.pop_back();
    if (!Courante.Lignes.empty()) {
      const int32_t Derniere = Courante.Lignes.back().Ligne;
      Courante.Lignes.push_back({static_cast<uint32_t>(Limite - 1), Derniere});
      Resultat.push_back(std::move(Courante));
    }
    // The moved-from run has no guaranteed content; the loop relies on an empty Lignes to mean
    // that no run is open.
    Courante = TUniteSource();
  };
  for (size_t i = 0; i < Rangees.size(); ++i) {
    const TRangee& R = Rangees[i];
    if (R.FinSequence) {
      Fermer(R.Decalage);
      continue;
    }
    // Of the rows at one offset, the last read is in force.
    if (i + 1 < Rangees.size() && !Rangees[i + 1].FinSequence && Rangees[i + 1].Decalage == R.Decalage)
      continue;
    // FichierCourant means something only while a run is open, hence the test on Lignes first.
    if (!Courante.Lignes.empty() && FichierCourant != R.Fichier) Fermer(R.Decalage);
    if (Courante.Lignes.empty()) {
      Courante.Nom = Noms[R.Fichier];
      FichierCourant = R.Fichier;
    }
    Courante.Lignes.push_back({R.Decalage, R.Ligne});
  }
  // Closes a run whose sequence had no usable end row at the end of the code.
  Fermer(TailleCode);
  return Resultat;
}

// ---- Routines ----------------------------------------------------------------------------------

std::string NomRoutine(Dwarf_Die* Routine) {
  // The linkage name is preferred because its demangled form carries the namespaces and parameters
  // that DW_AT_name lacks. dwarf_attr_integrate also follows links to a declaration or abstract
  // instance, where a definition often leaves its name. A linkage name that cannot be demangled is
  // returned raw; the result is empty when no name is found.
  Dwarf_Attribute Attribut;
  for (unsigned Code : {static_cast<unsigned>(DW_AT_linkage_name), static_cast<unsigned>(DW_AT_MIPS_linkage_name)}) {
    if (!dwarf_attr_integrate(Routine, Code, &Attribut)) continue;
    const char* Lien = dwarf_formstring(&Attribut);
    if (!Lien) continue;
    int Etat = 0;
    // __cxa_demangle allocates its result with malloc, so it must go back through free.
    std::unique_ptr<char, decltype(&std::free)> Demele(abi::__cxa_demangle(Lien, nullptr, nullptr, &Etat),
                                                       &std::free);
    return Etat == 0 && Demele ? std::string(Demele.get()) : std::string(Lien);
  }
  if (dwarf_attr_integrate(Routine, DW_AT_name, &Attribut)) {
    const char* Nom = dwarf_formstring(&Attribut);
    if (Nom) return Nom;
  }
  return std::string();
}

// The single operation of a location that is one expression, or null.
const Dwarf_Op* OperationUnique(Dwarf_Die* Die, unsigned Code) {
  // Null also covers a missing attribute and a location list, whose place changes with the program
  // counter. The operation belongs to the DWARF handle and must not be used after it closes.
  Dwarf_Attribute Attribut;
  if (!dwarf_attr(Die, Code, &Attribut)) return nullptr;
  Dwarf_Op* Operations = nullptr;
  size_t Nombre = 0;
  if (dwarf_getlocation(&Attribut, &Operations, &Nombre) != 0 || Nombre != 1) return nullptr;
  return Operations;
}

// Parameters and locals of a routine, those of its nested blocks included; those of routines inlined
// into it are not its own.
void LireVariables(Dwarf_Die* Parent, bool CadreCfa, std::vector<TVariableSource>& Variables) {
  Dwarf_Die Enfant;
  if (dwarf_child(Parent, &Enfant) != 0) return;
  do {
    const int Tag = dwarf_tag(&Enfant);
    if (Tag == DW_TAG_lexical_block) {
      LireVariables(&Enfant, CadreCfa, Variables);
    } else if (Tag == DW_TAG_formal_parameter || Tag == DW_TAG_variable) {
      Dwarf_Attribute Attribut;
      const char* Nom = dwarf_attr_integrate(&Enfant, DW_AT_name, &Attribut) ? dwarf_formstring(&Attribut) : nullptr;
      // In this do-while, continue still evaluates the condition, so the walk moves on to the next
      // sibling.
      if (!Nom || !*Nom) continue;
      TVariableSource Variable;
      Variable.Nom = Nom;
      const Dwarf_Op* Operation = OperationUnique(&Enfant, DW_AT_location);
      if (CadreCfa && Operation && Operation->atom == DW_OP_fbreg) {
        // libdw stores the operand unsigned; the cast restores the sign, so 0xFFFFFFFFFFFFFFEC
        // becomes -20. A variable whose place is not usable is still listed, without a frame
        // offset.
        const int64_t Decalage = static_cast<int64_t>(Operation->number);
        if (Decalage >= std::numeric_limits<int32_t>::min() && Decalage <= std::numeric_limits<int32_t>::max()) {
          Variable.RelativeAuCadre = true;
          Variable.Decalage = static_cast<int32_t>(Decalage);
        }
      }
      Variables.push_back(std::move(Variable));
    }
  } while (dwarf_siblingof(&Enfant, &Enfant) == 0);
}

void AjouterRoutine(Dwarf_Die* Die, const TConvertisseur& Conv, std::vector<TRoutineSource>& Routines) {
  Dwarf_Addr Base = 0, Debut = 0, Fin = 0;
  std::vector<std::pair<uint32_t, uint32_t>> Plages;
  // dwarf_ranges answers the next position while ranges remain, 0 at the end and a negative value
  // on error; both end the loop.
  for (ptrdiff_t Position = 0; (Position = dwarf_ranges(Die, Position, &Base, &Debut, &Fin)) > 0;) {
    uint32_t Premier = 0, Dernier = 0;
    // Fin is one past the last byte, so Fin - 1 is converted: a routine ending exactly at the end
    // of the code would otherwise be refused. With code linked at 0x1000, 0x1100 to 0x1180 gives
    // 0x100 to 0x17F, both included.
    if (Fin > Debut && Conv.Decalage(Debut, Premier) && Conv.Decalage(Fin - 1, Dernier))
      Plages.emplace_back(Premier, Dernier);
  }
  // Declarations and routines with no code of their own inside the zone stop here.
  if (Plages.empty()) return;
  // Frame-relative places mean something only against the call-frame address, which the stack copies
  // are cut at.
  const Dwarf_Op* Base_ = OperationUnique(Die, DW_AT_frame_base);
  const bool CadreCfa = Base_ && Base_->atom == DW_OP_call_frame_cfa;
  std::vector<TVariableSource> Variables;
  LireVariables(Die, CadreCfa, Variables);
  // Variables with a frame offset come first, highest offset first; the others follow in the order
  // read. Offsets -20, none, -8, -32 become -8, -20, -32, none.
  std::stable_partition(Variables.begin(), Variables.end(),
                        [](const TVariableSource& v) { return v.RelativeAuCadre; });
  const auto FinCadre = std::find_if(Variables.begin(), Variables.end(),
                                     [](const TVariableSource& v) { return !v.RelativeAuCadre; });
  std::stable_sort(Variables.begin(), FinCadre,
                   [](const TVariableSource& a, const TVariableSource& b) { return a.Decalage > b.Decalage; });
  const std::string Nom = NomRoutine(Die);
  // A routine split into several ranges gives one entry per range, each with the same name and
  // variables.
  for (const auto& [Premier, Dernier] : Plages) Routines.push_back({Nom, Premier, Dernier, Variables});
}

// Routines are found among namespaces, classes and, for local classes, inside other routines.
void ParcourirRoutines(Dwarf_Die* Parent, const TConvertisseur& Conv, std::vector<TRoutineSource>& Routines) {
  Dwarf_Die Enfant;
  if (dwarf_child(Parent, &Enfant) != 0) return;
  do {
    switch (dwarf_tag(&Enfant)) {
      case DW_TAG_subprogram:
        AjouterRoutine(&Enfant, Conv, Routines);
        ParcourirRoutines(&Enfant, Conv, Routines);
        break;
      case DW_TAG_namespace:
      case DW_TAG_class_type:
      case DW_TAG_structure_type:
      case DW_TAG_union_type:
      case DW_TAG_lexical_block:
        ParcourirRoutines(&Enfant, Conv, Routines);
        break;
      // Inlined copies of routines also land here: their bytes belong to the routine around them.
      default:
        break;
    }
  } while (dwarf_siblingof(&Enfant, &Enfant) == 0);
}

// Keeps, of routines sharing bytes, the first by start (code folded by the linker, for one).
void SansChevauchement(std::vector<TRoutineSource>& Routines) {
  // The stable sort lets the first one read win among equal starts. Both bounds are inclusive, so
  // of 0-15, 8-11 and 16-31 the second is dropped. Comparing with the last kept routine is enough,
  // since kept ones are sorted and disjoint.
  std::stable_sort(Routines.begin(), Routines.end(),
                   [](const TRoutineSource& a, const TRoutineSource& b) { return a.Premier < b.Premier; });
  size_t Garde = 0;
  for (size_t i = 0; i < Routines.size(); ++i) {
    if (Garde > 0 && Routines[i].Premier <= Routines[Garde - 1].Dernier) continue;
    // Skips moving an element onto itself while nothing has been dropped yet.
    if (Garde != i) Routines[Garde] = std::move(Routines[i]);
    ++Garde;
  }
  Routines.resize(Garde);
}

}  // namespace

TZoneCode ZoneCodeExecutable() {
  TZoneCode Zone;
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Donnees) -> int {
        TZoneCode& Z = *static_cast<TZoneCode*>(Donnees);
        uint64_t Bas = std::numeric_limits<uint64_t>::max(), Haut = 0;
        for (ElfW(Half) i = 0; i < Info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& Segment = Info->dlpi_phdr[i];
          if (Segment.p_type != PT_LOAD || !(Segment.p_flags & PF_X)) continue;
          // Segment addresses are link addresses; adding dlpi_addr, the load offset, gives those
          // in memory. With a load offset of 0x555555554000, link address 0x1000 becomes
          // 0x555555555000. Several executable segments are covered as one zone, gaps included.
          Bas = std::min<uint64_t>(Bas, Segment.p_vaddr);
          Haut = std::max<uint64_t>(Haut, Segment.p_vaddr + Segment.p_memsz);
        }
        // Without an executable segment Bas stays above Haut, and the zone keeps its initial
        // values.
        if (Bas < Haut) {
          Z.AdresseLien = Bas;
          Z.Debut = static_cast<uintptr_t>(Info->dlpi_addr + Bas);
          Z.Fin = static_cast<uintptr_t>(Info->dlpi_addr + Haut);
        }
        return 1;  // the first object is the program itself
      },
      &Zone);
  return Zone;
}

TSymbolesSource LireSymboles(const std::string& Chemin, const TZoneCode& Zone) {
  TSymbolesSource Symboles;
  Symboles.Zone = Zone;
  // Both early returns give a result that holds the zone and no symbols.
  if (Zone.Fin <= Zone.Debut) return Symboles;
  const TDwarfOuvert Fichier(Chemin);
  if (!Fichier.Dwarf_()) return Symboles;
  const TConvertisseur Conv(Zone);
  std::vector<TRangee> Rangees;
  std::vector<std::string> Noms;
  std::unordered_map<std::string, uint32_t> IndexNoms;
  Dwarf_CU* Unite = nullptr;
  Dwarf_Die DieUnite;
  Dwarf_Half Version = 0;
  uint8_t Type = 0;
  // Unite starts null to ask for the first unit, then carries the walk from one call to the next.
  // A non-zero answer is the end or an error; what was read before it is kept.
  while (dwarf_get_units(Fichier.Dwarf_(), Unite, &Unite, &Version, &Type, &DieUnite, nullptr) == 0) {
    if (dwarf_tag(&DieUnite) != DW_TAG_compile_unit) continue;
    LireRangees(DieUnite, Conv, Rangees, Noms, IndexNoms);
    ParcourirRoutines(&DieUnite, Conv, Symboles.Routines);
  }
  Symboles.Unites = Unites(Rangees, Noms, Conv.Taille());
  SansChevauchement(Symboles.Routines);
  return Symboles;
}

TSymbolesSource LireSymbolesExecutable() {
  // This path leads to the running program's own file wherever it was started from, so the link
  // addresses in its DWARF match the zone taken from memory.
  return LireSymboles("/proc/self/exe", ZoneCodeExecutable());
}

}  // namespace plateforme

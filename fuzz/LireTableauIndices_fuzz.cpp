// Arbitrary bytes read as the saved form of an array of article indices, as a damaged file or a
// hostile peer would hand it: first directly into an array holding values (the first byte chooses
// the formatter and the mode), then as an object by class name. A read either succeeds, and the
// array then traces, writes back to the same bytes, and keeps working as a set and a list, or raises
// EErreurLectureFlux and leaves the array as it was; read by class name, an object of another class
// where the stream's layout wants a given one raises std::bad_cast. Any other exception, crash, leak
// or large allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "fuzz/OutilsFuzz.h"
#include "containers/UnitesContainers.h"
#include "objectdb/TableauIndices.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/Services.h"
#include "runtime/UnitesRuntime.h"

namespace {

std::vector<uint32_t> Valeurs(const TTableauIndices& T) {
  return std::vector<uint32_t>(T.Elements(), T.Elements() + T.NombreElements());
}

void Exercer(TTableauIndices& T) {
  TCustomTraceur Traceur;
  T.Tracer(true, &Traceur);
  T.TracerContenu(false, &Traceur);
  TBinaryFormatter Ecrivain;
  T.Ecrire(Ecrivain, nullptr);
  Ecrivain.SetPosition(0);
  TTableauIndices Relu(3);
  Relu.Lire(Ecrivain, nullptr);
  if (Valeurs(Relu) != Valeurs(T)) std::abort();
  if (T.NombreElements() > 0) {
    T.InsererA(T.Element(1), T.NombreElements() + 1);
    T.SupprimerA(1);
  }
  T.Ajouter(7);
  T.Retirer(7);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille == 0) return 0;
  const uint8_t Mode = Donnees[0];
  {
    TFluxMemoire Flux(Donnees + 1, Taille - 1);
    std::unique_ptr<TCustomFormatter> Lecteur = LecteurFuzz(Mode, Flux);
    TTableauIndices T(4);
    for (uint32_t v : {5u, 1u, 9u}) T.Ajouter(v);
    const std::vector<uint32_t> Avant = Valeurs(T);
    try {
      T.Lire(*Lecteur, nullptr);
    } catch (const EErreurLectureFlux&) {
      if (Valeurs(T) != Avant) std::abort();
    }
    Exercer(T);
  }
  {
    TFluxMemoire Flux(Donnees + 1, Taille - 1);
    std::unique_ptr<TCustomFormatter> Lecteur = LecteurFuzz(Mode, Flux);
    try {
      std::unique_ptr<TObjetInterfacable> Objet = Lecteur->LireObjet();
      if (auto* T = dynamic_cast<TTableauIndices*>(Objet.get())) Exercer(*T);
    } catch (const EErreurLectureFlux&) {
    } catch (const std::bad_cast&) {  // a class read where another was due, as in a tree's child
    }
  }
  TServicesApplication::ExecuterTousServices();
  return 0;
}

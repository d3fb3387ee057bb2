// Arbitrary bytes handed to the object reader with every array class (plain, paged, fixed) and every
// typed value registered, as a hostile peer or a damaged file would hand a saved array or value.
//
// The first byte chooses the formatter (plain or sized) and the mode (lax or strict); the rest is
// read as one object. What was read must trace, write back, sort and compact (arrays) or copy (typed
// values) without fault. The only outcomes allowed besides a result are EErreurLectureFlux and, for
// a page or a copy of the wrong class, std::bad_cast: any other exception, crash, leak, undefined
// behaviour or large allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "fuzz/OutilsFuzz.h"
#include "containers/ArrayOfChaines.h"
#include "containers/ArrayOfDuree.h"
#include "containers/ArrayOfNombres.h"
#include "containers/ArrayOfReferences.h"
#include "containers/Parametres.h"
#include "containers/UnitesContainers.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Serialisation.h"
#include "runtime/Services.h"
#include "runtime/Tracable.h"
#include "runtime/UnitesRuntime.h"

namespace {

// Frees, depth first, the objects read into arrays that do not own them (their reader's duty). The
// object of a typed value read belongs to the collector, with what it holds.
void LibererObjetsLus(TObjetInterfacable* Objet) {
  auto* Tableau = dynamic_cast<_CUSTOM_ARRAY_CLASS_<TMethodesTObject>*>(Objet);
  if (!Tableau) return;
  std::vector<TObjetInterfacable*> Elements;
  for (int32_t i = 0; i < Tableau->GetNombreElements(); ++i) Elements.push_back(Tableau->GetElement(i));
  for (TObjetInterfacable* Element : Elements) LibererObjetsLus(Element);
  if (Tableau->GetLibererElements()) return;
  Tableau->SetNombreTotalElements(0);
  for (TObjetInterfacable* Element : Elements) delete Element;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille == 0) return 0;
  const uint8_t Mode = Donnees[0];
  TFluxMemoire Flux(Donnees + 1, Taille - 1);
  std::unique_ptr<TCustomFormatter> Lecteur = LecteurFuzz(Mode, Flux);
  try {
    std::unique_ptr<TObjetInterfacable> Objet = Lecteur->LireObjet();
    TCustomTraceur Traceur;
    TCustomTracable::TracerObjet(Objet.get(), true, &Traceur);
    TBinaryFormatterWithSize Ecrivain;
    Ecrivain.EcrireObjet(Objet.get());
    if (auto* Tableau = dynamic_cast<_CUSTOM_ARRAY_CLASS_<TMethodesDouble>*>(Objet.get())) {
      Tableau->SetToujoursTrie(true);
      Tableau->Compacter();
    }
    if (auto* Tableau = dynamic_cast<_CUSTOM_ARRAY_CLASS_<TMethodesString>*>(Objet.get())) {
      Tableau->SetAvecDoublons(false);
      Tableau->SetToujoursTrie(true);
    }
    if (auto* Parametre = dynamic_cast<TCustomParametre*>(Objet.get())) {
      std::unique_ptr<TObjetInterfacable> Copie = Parametre->Classe().Creer();
      dynamic_cast<TCustomParametre&>(*Copie).Assigner(*Parametre);
    }
    LibererObjetsLus(Objet.get());
  } catch (const EErreurLectureFlux&) {
  } catch (const std::bad_cast&) {
  }
  // What was read and left to the collector goes now, as at the end of a turn of the message loop.
  TServicesApplication::ExecuterTousServices();
  return 0;
}

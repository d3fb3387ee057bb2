/*
 * Reads and traces the object held by a published property, separating references from objects
 * carried in full. The read looks ahead at the class and format names: a reference format resolves
 * to an object through that format, and other forms are rewound and left to the inherited read. A
 * per-thread counter bounds references resolved inside one another. While the unit is active, its
 * class serves the type name "TObject".
 */
#include "network/ParametreObjetReseau.h"

#include "containers/CustomArray.h"
#include "network/FormatsReseau.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Unites.h"

template class _PARAMETRE_CLASS_<TMethodesParametreObjetReseau>;

std::string TMethodesParametreObjetReseau::Tracer(TObjetInterfacable* Objet, TCustomTraceur* Traceur) {
  return TracerBloc(BaliseParametre, NomType, Traceur,
                    [&](TCustomTraceur& T) { return TCustomTracable::TracerObjet(Objet, true, &T); });
}

namespace {

// References resolved one inside the other's content, on this thread.
thread_local int32_t ProfondeurReferences = 0;

class TNiveauReference {
 public:
  TNiveauReference() {
    // Tested before the increment: a constructor that throws gets no destructor call, so counting
    // first would leave the counter too high for the rest of the thread.
    if (ProfondeurReferences >= TCustomFormatter::ProfondeurObjetsMax)
      TMethodesLectureFlux::Refuser("objets imbriqu\xE9s trop profond\xE9ment");
    ++ProfondeurReferences;
  }
  TNiveauReference(const TNiveauReference&) = delete;
  TNiveauReference& operator=(const TNiveauReference&) = delete;
  ~TNiveauReference() { --ProfondeurReferences; }
};

}  // namespace

TObjetInterfacable* TMethodesParametreObjetReseau::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  // The object form starts with the class name and the format name: a reference is resolved here,
  // anything else goes back to the formatter's own read.
  const int64_t Debut = Formatter.GetPosition();
  const std::string NomClasse = TMethodesLectureFlux::LireChaine(Formatter);
  // After "NIL" no format name is read; the inherited read gets the null object from the start.
  if (NomClasse != "NIL") {
    const std::string NomFormat = TMethodesLectureFlux::LireChaine(Formatter);
    const TClasse* ClasseFormat = TGestionnaireNomsDeClasse::Chercher(NomFormat);
    // An unknown format name is not refused here; it falls through to the inherited read. Classes
    // derived from the reference format count as references too.
    if (ClasseFormat && ClasseFormat->HeriteDe(ClasseDe<TFSObjetParReference>())) {
      const TClasse* Classe = TGestionnaireNomsDeClasse::Chercher(NomClasse);
      // The code below dereferences Classe, so it relies on Refuser throwing.
      if (!Classe) TMethodesLectureFlux::Refuser("classe inconnue");
      std::unique_ptr<TCustomFormatSerialisation> Format = InstanceFormat(*ClasseFormat);
      auto* Reference = dynamic_cast<TFSObjetParReference*>(Format.get());
      if (!Reference) TMethodesLectureFlux::Refuser("format non instanciable");
      // Lives until Resoudre has returned, so references met while resolving this one count as one
      // level deeper.
      TNiveauReference Niveau;
      return Reference->Resoudre(*Classe, Formatter);
    }
  }
  // Both names may have been consumed; without going back, the inherited read would start in the
  // middle of the object form.
  Formatter.SetPosition(Debut);
  return TMethodesParametreObject::Lire(Formatter, Parametre);
}

void InitialiserUniteParametreObjetReseau() {
  TracerModule("Initialisation du module ParametreObjetReseau.");
  EnregistrerTypeParametre<TParametreObjetReseau>("TObject");
  EnregistrerClasseSerialisable<TParametreObjetReseau>();
}

void FinaliserUniteParametreObjetReseau() {
  // The name is handed back only if it still designates this class, so a later registration by
  // another unit is kept.
  if (TrouverClasseParametre("TOBJECT") == &ClasseDe<TParametreObjetReseau>())
    EnregistrerTypeParametre<TParametreObject>("TObject");
  TracerModule("Finalisation du module ParametreObjetReseau.");
}

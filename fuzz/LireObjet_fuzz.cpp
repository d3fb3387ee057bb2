// Arbitrary bytes handed to the object reader, as a hostile peer or a damaged file would hand them.
//
// The first byte chooses the formatter (plain or sized) and the mode (lax or strict); the rest is
// read as one object. The classes registered here use every value operation, nest objects and name
// a format class, so that the reader's every path is reachable; the runtime's own trees and errors
// are registered by their unit. The only outcome allowed besides a result is EErreurLectureFlux (and
// bad_cast for a child of the wrong class): any other exception, crash, leak, undefined behaviour or
// large allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "fuzz/OutilsFuzz.h"
#include "runtime/Serialisation.h"
#include "runtime/TexteReel.h"
#include "runtime/Tracable.h"
#include "runtime/UnitesRuntime.h"

namespace {

class TNoeudFuzz : public TCustomSerializable, public _TDELEGUE_TRACABLE_<TNoeudFuzz> {
  KY_CLASSE(TNoeudFuzz, TCustomSerializable)
 public:
  void Ecrire(IFormatter& F, const TClasse* Parametre) override {
    F.EcrireChaine(Nom);
    F.EcrireChaineUnicode(Titre);
    F.EcrireBloc(Bloc, sizeof Bloc);
    F.EcrireDouble(Reel);
    F.EcrireEtendu(Etendu);
    F.EcrireBooleen(Drapeau);
    F.EcrireInt64(Grand);
    F.EcrireFlux(Contenu);
    F.EcrireEntier(static_cast<int32_t>(Enfants.size()));
    for (auto& Enfant : Enfants) F.EcrireObjet(Enfant.get(), Parametre);
  }
  void Lire(IFormatter& F, const TClasse*) override {
    F.LireChaine(Nom);
    F.LireChaineUnicode(Titre);
    F.LireBloc(Bloc, sizeof Bloc);
    F.LireDouble(Reel);
    F.LireEtendu(Etendu);
    F.LireBooleen(Drapeau);
    F.LireInt64(Grand);
    F.LireFlux(Contenu);
    int32_t Nombre = 0;
    F.LireEntier(Nombre);
    for (int32_t i = 0; i < Nombre; ++i) {
      std::unique_ptr<TObjetInterfacable> Objet = F.LireObjet();
      if (Objet && !dynamic_cast<TNoeudFuzz*>(Objet.get())) throw std::bad_cast();
      Enfants.emplace_back(static_cast<TNoeudFuzz*>(Objet.release()));
    }
  }
  std::string TracerProprietes(TCustomTraceur* Traceur) const override {
    return Traceur->TracerValeur("Nom", Nom) + Traceur->TracerValeur("Reel", ReelEnTexte(Reel)) +
           Traceur->TracerValeur("Etendu", ReelEnTexte(static_cast<double>(Etendu)));
  }
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override {
    std::string Texte;
    for (const auto& Enfant : Enfants)
      if (Enfant) Texte += Enfant->Tracer(Complet, Traceur);
    return Texte;
  }

  std::string Nom;
  std::u16string Titre;
  uint8_t Bloc[8] = {};
  double Reel = 0;
  long double Etendu = 0;
  TypeBooleen Drapeau = false;
  int64_t Grand = 0;
  TFluxMemoire Contenu;
  std::vector<std::unique_ptr<TNoeudFuzz>> Enfants;
};

// Writes a node as its name alone.
class TFormatFuzz : public TCustomFormatSerialisation {
  KY_CLASSE(TFormatFuzz, TCustomFormatSerialisation)
 public:
  void Ecrire(TObjetInterfacable* Objet, IFormatter& F) override {
    if (auto* Noeud = dynamic_cast<TNoeudFuzz*>(Objet)) F.EcrireChaine(Noeud->Nom);
  }
  void Lire(TObjetInterfacable* Objet, IFormatter& F) override {
    if (auto* Noeud = dynamic_cast<TNoeudFuzz*>(Objet)) F.LireChaine(Noeud->Nom);
  }
  std::unique_ptr<TObjetInterfacable> LireNouvelObjet(const TClasse& Classe, IFormatter& F) override {
    std::unique_ptr<TObjetInterfacable> Objet = Classe.Creer();
    Lire(Objet.get(), F);
    return Objet;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime()});
  EnregistrerClasseSerialisable<TNoeudFuzz>();
  EnregistrerClasseSerialisable<TFormatFuzz>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille == 0) return 0;
  const uint8_t Mode = Donnees[0];
  TFluxMemoire Flux(Donnees + 1, Taille - 1);
  std::unique_ptr<TCustomFormatter> Lecteur = LecteurFuzz(Mode, Flux);
  try {
    std::unique_ptr<TObjetInterfacable> Objet = Lecteur->LireObjet();
    // What was read must trace and write back without fault.
    TCustomTraceur Traceur;
    TCustomTracable::TracerObjet(Objet.get(), true, &Traceur);
    TBinaryFormatterWithSize Ecrivain;
    Ecrivain.EcrireObjet(Objet.get(), (Mode & 4) ? &ClasseDe<TFormatFuzz>() : nullptr);
  } catch (const EErreurLectureFlux&) {
  } catch (const std::bad_cast&) {
  }
  return 0;
}

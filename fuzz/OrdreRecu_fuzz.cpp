// Arbitrary bytes handed to the two ends of a network order's exchange, as a hostile peer would send
// them: the request of an allowed order (executed, answered), the answer to an order sent, or the
// saved form of network objects read as one object.
//
// The first byte chooses the path (bits 0-1) and, for the object path, the formatter (bits 2-3, as
// LecteurFuzz's mode). The order admitted here has a value of each kind and an object parameter that
// travels by reference with its content, in both modes, and one identified object is registered, so
// that references resolve. The object path may only end in EErreurLectureFlux or bad_cast; the
// exchange paths catch everything themselves. Any crash, leak, undefined behaviour or large
// allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "network/FormatsReseau.h"
#include "network/IdentificationReseau.h"
#include "network/OrdresAutorises.h"
#include "network/ParametreObjetReseau.h"
#include "network/UnitesNetwork.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/UnitesRuntime.h"

namespace {

class TCibleFuzz : public TCustomSerializable,
                   public IIdentifiableReseau,
                   public IObjetParReference,
                   public IContenuObjet {
  KY_CLASSE(TCibleFuzz, TCustomSerializable)
 public:
  TypeGUID Identifiant;
  std::string Contenu;

  TypeGUID GetIdentifiantReseau() const override { return Identifiant; }
  void SetIdentifiantReseau(const TypeGUID& Valeur) override { Identifiant = Valeur; }
  void EcrireReference(IFormatter& F) override {
    const auto Octets = OctetsIdentifiant(Identifiant);
    F.EcrireBloc(Octets.data(), 16);
  }
  void LireReference(IFormatter& F) override {
    uint8_t Octets[16] = {};
    if (F.LireBloc(Octets, 16) != 16) throw EErreurLectureFlux("identifiant");
    Identifiant = IdentifiantDepuisOctets(Octets);
  }
  void EcrireContenu(IFormatter& F) override { F.EcrireChaine(Contenu); }
  void LireContenu(IFormatter& F) override { F.LireChaine(Contenu); }
};

class TOrdreFuzz : public TOrdreReseau {
  KY_CLASSE(TOrdreFuzz, TOrdreReseau)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Entier", "Integer", tkInteger},
      {"Texte", "string", tkLString},
      {"Reel", "Double", tkFloat},
      {"Large", "WideString", tkWString},
      {"Cible", "TCibleFuzz", tkClass, &TCibleFuzz::ClasseStatique},
      {"Objet", "TObject", tkClass},
  };
  TErreur* Executer() override { return nullptr; }

 protected:
  std::unique_ptr<TListeParametresPublies> CreerListeParametres() override {
    std::unique_ptr<TListeParametresPublies> Liste = TOrdreReseau::CreerListeParametres();
    auto& Reseau = static_cast<TListeParametresPubliesReseau&>(*Liste);
    for (int32_t i = 0; i < Reseau.GetNombreElements(); ++i)
      Reseau.ParametreReseau(i)->ChoisirModes(MP_RequeteEtReponse, nullptr);
    Reseau.ParametreReseau(4)->ChoisirModes(MP_RequeteEtReponse, &ClasseDe<TFSContenuObjet>());
    return Liste;
  }
};

TCibleFuzz* Cible = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesNetwork()});
  EnregistrerProprietesPubliees<TOrdreFuzz>();
  EnregistrerClasseSerialisable<TCibleFuzz>();
  EnregistrerClasseSerialisable<TOrdreFuzz>();
  EnregistrerOrdreAutorise<TOrdreFuzz>();
  Cible = new TCibleFuzz;
  Cible->Identifiant = TypeGUID::Depuis("{00000001-0000-0000-0000-000000000000}");
  TGestionnaireIdentificationReseau::Inscrire(Cible);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille == 0) return 0;
  const uint8_t Mode = Donnees[0];
  const std::span<const uint8_t> Reste(Donnees + 1, Taille - 1);
  switch (Mode & 3) {
    case 0: {
      std::vector<uint8_t> Reponse;
      ExecuterOrdreRecu("TOrdreFuzz", Reste, Reponse);
      break;
    }
    case 1: {
      TOrdreFuzz Envoye;
      LireReponseOrdre(Envoye, "TOrdreFuzz", Reste);
      // What was read must write back without fault.
      EcrireRequeteOrdre(Envoye);
      EcrireReponseOrdre(Envoye);
      break;
    }
    default: {
      TFluxMemoire Flux(Reste.data(), Reste.size());
      std::unique_ptr<TCustomFormatter> Lecteur = LecteurFuzz(static_cast<uint8_t>(Mode >> 2), Flux);
      try {
        std::unique_ptr<TObjetInterfacable> Objet = Lecteur->LireObjet();
        TCustomTraceur Traceur;
        TCustomTracable::TracerObjet(Objet.get(), true, &Traceur);
      } catch (const EErreurLectureFlux&) {
      } catch (const std::bad_cast&) {
      }
    }
  }
  // What the reads handed to the collector goes now, as at the next turn of the loop.
  TRamasseMiettes::Finaliser();
  return 0;
}

// Orders and identified objects of the network tests, and the fixture that starts and ends each test
// with an empty collector, an empty allow-list and no identified object.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "containers/CustomArray.h"
#include "network/FormatsReseau.h"
#include "network/IdentificationReseau.h"
#include "network/OrdreReseau.h"
#include "network/OrdresAutorises.h"
#include "network/ParametreObjetReseau.h"
#include "tests/runtime/EssaiServices.h"

// Doubles Nombre into Resultat and marks Texte; a negative Nombre fails with a tree of two levels.
// Nombre travels in request mode, Resultat in answer mode, Texte in both.
class TOrdreEssai : public TOrdreReseau {
  KY_CLASSE(TOrdreEssai, TOrdreReseau)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Nombre", "Integer", tkInteger},
      {"Texte", "string", tkLString},
      {"Resultat", "Integer", tkInteger},
  };
  static inline int32_t Constructions = 0;
  TOrdreEssai() { ++Constructions; }

  int32_t Nombre() { return ParametreDe<TParametreInteger>("Nombre")->GetValeur(); }
  void SetNombre(int32_t Valeur) { ParametreDe<TParametreInteger>("Nombre")->SetValeur(Valeur); }
  std::string Texte() { return ParametreDe<TParametreString>("Texte")->GetValeur(); }
  void SetTexte(const std::string& Valeur) { ParametreDe<TParametreString>("Texte")->SetValeur(Valeur); }
  int32_t Resultat() { return ParametreDe<TParametreInteger>("Resultat")->GetValeur(); }

  TErreur* Executer() override {
    ParametreDe<TParametreInteger>("Resultat")->SetValeur(2 * Nombre());
    SetTexte(Texte() + "!");
    if (Nombre() >= 0) return nullptr;
    auto* Erreur = new TErreur("Nombre n\xE9gatif");
    (new TErreur("cause"))->AttacherA(Erreur);
    return Erreur;
  }

 protected:
  std::unique_ptr<TListeParametresPublies> CreerListeParametres() override {
    std::unique_ptr<TListeParametresPublies> Liste = TOrdreReseau::CreerListeParametres();
    auto& Reseau = static_cast<TListeParametresPubliesReseau&>(*Liste);
    Reseau.ParametreReseau(1)->ChoisirModes(MP_RequeteEtReponse, nullptr);
    Reseau.ParametreReseau(2)->ChoisirModes(MP_Reponse, nullptr);
    return Liste;
  }
};

// Another order, never allowed: counts its constructions.
class TOrdreInterdit : public TOrdreReseau {
  KY_CLASSE(TOrdreInterdit, TOrdreReseau)
 public:
  static inline int32_t Constructions = 0;
  TOrdreInterdit() { ++Constructions; }
  TErreur* Executer() override { return nullptr; }
};

// An object known by identifier, with a text as its content.
class TObjetIdentifie : public TCustomSerializable,
                        public IIdentifiableReseau,
                        public IObjetParReference,
                        public IContenuObjet {
  KY_CLASSE(TObjetIdentifie, TCustomSerializable)
 public:
  TypeGUID Identifiant;
  std::string Contenu;

  TypeGUID GetIdentifiantReseau() const override { return Identifiant; }
  void SetIdentifiantReseau(const TypeGUID& Valeur) override { Identifiant = Valeur; }
  void EcrireReference(IFormatter& Formatter) override {
    const std::array<uint8_t, 16> Octets = OctetsIdentifiant(Identifiant);
    Formatter.EcrireBloc(Octets.data(), 16);
  }
  void LireReference(IFormatter& Formatter) override {
    std::array<uint8_t, 16> Octets{};
    if (Formatter.LireBloc(Octets.data(), 16) != 16) TMethodesLectureFlux::Refuser("identifiant");
    Identifiant = IdentifiantDepuisOctets(Octets.data());
  }
  void EcrireContenu(IFormatter& Formatter) override { Formatter.EcrireChaine(Contenu); }
  void LireContenu(IFormatter& Formatter) override { Contenu = TMethodesLectureFlux::LireChaine(Formatter); }
};

// An order carrying an identified object by reference with its content, both ways.
class TOrdreObjet : public TOrdreReseau {
  KY_CLASSE(TOrdreObjet, TOrdreReseau)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Cible", "TObjetIdentifie", tkClass, &TObjetIdentifie::ClasseStatique},
  };
  TErreur* Executer() override { return nullptr; }
  TParametreObjetReseau* Cible() { return ParametreDe<TParametreObjetReseau>("Cible"); }

 protected:
  std::unique_ptr<TListeParametresPublies> CreerListeParametres() override {
    std::unique_ptr<TListeParametresPublies> Liste = TOrdreReseau::CreerListeParametres();
    static_cast<TListeParametresPubliesReseau&>(*Liste).ParametreReseau(0)->ChoisirModes(
        MP_RequeteEtReponse, &ClasseDe<TFSContenuObjet>());
    return Liste;
  }
};

class EssaiReseau : public TEssaiSansServices {
 protected:
  static void SetUpTestSuite() {
    EnregistrerProprietesPubliees<TOrdreEssai>();
    EnregistrerProprietesPubliees<TOrdreObjet>();
    EnregistrerClasseSerialisable<TObjetIdentifie>();
  }
  void SetUp() override {
    TEssaiSansServices::SetUp();
    TGestionnaireIdentificationReseau::Finaliser();
    TOrdreEssai::Constructions = 0;
    TOrdreInterdit::Constructions = 0;
  }
  void TearDown() override {
    RetirerOrdreAutorise(ClasseDe<TOrdreEssai>());
    RetirerOrdreAutorise(ClasseDe<TOrdreObjet>());
    TGestionnaireIdentificationReseau::Finaliser();
    TEssaiSansServices::TearDown();
  }
  // Objects now held by the collector.
  static int32_t Collectes() {
    auto* Service = TRamasseMiettes::LireService();
    return Service ? Service->Nombre() : 0;
  }
};

#include "runtime/VxStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <vector>

#include "runtime/Xi.h"
#include "tests/runtime/FormeOctets.h"

namespace {

// The buffer form: the count, then the values.
Octets Forme(std::initializer_list<uint32_t> Valeurs) {
  Octets Resultat = Int32(static_cast<uint32_t>(Valeurs.size()));
  for (uint32_t v : Valeurs) {
    const Octets o = Int32(v);
    Resultat.insert(Resultat.end(), o.begin(), o.end());
  }
  return Resultat;
}

std::vector<uint32_t> Valeurs(const TypeEnsembleTrie& Ensemble) {
  return std::vector<uint32_t>(Ensemble.Elements, Ensemble.Elements + Ensemble.Nombre);
}

// A record of a base's table: its identifier first, as every table has it.
struct TypeEnregistrementEssai {
  uint32_t Identifiant;
  uint32_t Valeur;
};

constexpr int32_t CodeEssai = 7;

// A table whose index 1 is its identifier, holding records with the given identifiers, numbered
// from 1 in that order.
TypeEnregistrementEssai* CreerTable(std::initializer_list<uint32_t> Identifiants) {
  TypeEnregistrementEssai* Table = nullptr;
  XiCreer(Table, -1, 1);
  XiDefinirIndex(Table, 1, 1, true);
  XiDefinirPartieCle(Table, 1, 1, &Table->Identifiant, 4, ComparerCardinal);
  for (uint32_t Identifiant : Identifiants) {
    *Table = {Identifiant, Identifiant * 10};
    EXPECT_TRUE(XiInserer(Table));
  }
  return Table;
}

uint32_t NumeroDe(TypeEnregistrementEssai* Table, uint32_t Identifiant) {
  XiEmpiler(Table);
  Table->Identifiant = Identifiant;
  XiChercher(Table, 1);
  const uint32_t Numero = XiResultat == XiCleEgale ? XiNumeroCourant(Table) : 0;
  XiDepiler(Table);
  return Numero;
}

// The registry of the base-file layer as it behaves: one table per code, found by its identifier
// index; a miss reloads the former current record.
class TTablesEssai : public ITablesFichiers {
 public:
  std::map<int32_t, TypeEnregistrementEssai*> Tables;
  int32_t Appels = 0;

  bool ChercherParIdentifiant(int32_t CodeTable, uint32_t Identifiant) override {
    ++Appels;
    const auto Trouvee = Tables.find(CodeTable);
    if (Trouvee == Tables.end()) return false;
    TypeEnregistrementEssai* Table = Trouvee->second;
    const uint32_t Ancien = XiNumeroCourant(Table);
    Table->Identifiant = Identifiant;
    XiChercher(Table, 1);
    if (XiResultat == XiCleEgale) return true;
    XiAllerA(Table, Ancien);
    return false;
  }
};

class References : public testing::Test {
 protected:
  void SetUp() override {
    Precedent = TablesFichiers();
    EnregistrerTablesFichiers(&Registre);
    // Identifiers 42, 17, 900, 5, 77 are records 1 to 5.
    Table = CreerTable({42, 17, 900, 5, 77});
    Registre.Tables[CodeEssai] = Table;
  }
  void TearDown() override {
    EnregistrerTablesFichiers(Precedent);
    XiLiberer(Table);
    XiLiberer(Autre);
    EnsembleLiberer(Ensemble);
  }

  TTablesEssai Registre;
  ITablesFichiers* Precedent = nullptr;
  TypeEnregistrementEssai* Table = nullptr;
  TypeEnregistrementEssai* Autre = nullptr;
  TypeEnsembleTrie Ensemble;
};

// The set is written as identifiers, a deleted record left out; read back into a reloaded table,
// where every record has another number, it gives the records that have those identifiers.
TEST_F(References, AllerRetourParUnFluxSansLEnregistrementSupprime) {
  TypeEnsembleTrie Source;
  EnsembleInitialiser(Source);
  for (uint32_t Numero : {1u, 3u, 4u}) EnsembleAjouter(Numero, Source);
  ASSERT_TRUE(XiAllerA(Table, 3));
  ASSERT_TRUE(XiSupprimer(Table));

  TFluxMemoire Flux;
  ASSERT_TRUE(TVxStream::EcrireReferences(Flux, Source, Table));
  ASSERT_TRUE(TVxStream::EcrireReferences(Flux, Source, nullptr));
  const uint8_t Suite = 0xAB;
  Flux.Ecrire(&Suite, 1);
  EnsembleLiberer(Source);
  const Octets Attendu = Forme({42, 5}) + Forme({}) + Octets{0xAB};
  ASSERT_EQ(Flux.Octets(), Attendu);

  // The same records after a reload, in another order: 5, 77, 42, 17.
  Autre = CreerTable({5, 77, 42, 17});
  Registre.Tables[CodeEssai] = Autre;
  Flux.SetPosition(0);
  ASSERT_TRUE(TVxStream::LireReferences(Flux, Autre, CodeEssai, Ensemble));
  EXPECT_EQ(Valeurs(Ensemble), (std::vector<uint32_t>{1, 3}));
  EnsembleLiberer(Ensemble);
  ASSERT_TRUE(TVxStream::LireReferences(Flux, Autre, CodeEssai, Ensemble));
  EXPECT_EQ(Ensemble.Nombre, 0);
  EXPECT_EQ(Flux.Position(), static_cast<int64_t>(Attendu.size()) - 1);
}

// A set read back is sorted, as every sorted set must be for its searches; the list keeps the
// written order. Identifiers that name no record are dropped, whatever their place.
TEST_F(References, EnsembleTrieEtListeDansLOrdre) {
  const Octets Tampon = Forme({77, 42, 9999, 17, 42});
  const uint8_t* Apres = LireEnsembleReferences(Tampon.data(), Tampon.size(), Table, CodeEssai, Ensemble);
  EXPECT_EQ(Apres, Tampon.data() + Tampon.size());
  EXPECT_EQ(Valeurs(Ensemble), (std::vector<uint32_t>{1, 2, 5}));
  int32_t Position = 0;
  EXPECT_TRUE(EnsembleChercher(2, Ensemble, Position));
  EXPECT_EQ(Position, 2);

  std::vector<uint32_t> Liste{99};
  Apres = LireListeReferences(Tampon.data(), Tampon.size(), Table, CodeEssai, Liste);
  EXPECT_EQ(Apres, Tampon.data() + Tampon.size());
  EXPECT_EQ(Liste, (std::vector<uint32_t>{5, 1, 2, 1}));

  // A code with no table finds nothing.
  EnsembleLiberer(Ensemble);
  LireEnsembleReferences(Tampon.data(), Tampon.size(), Table, CodeEssai + 1, Ensemble);
  EXPECT_EQ(Ensemble.Nombre, 0);
}

// A count that the bytes cannot hold is refused before any lookup: nothing is read past the
// buffer, and a stream is left where it was.
TEST_F(References, CompteTropGrandRefuse) {
  struct Cas {
    Octets Tampon;
    bool Accepte;
  };
  const Cas Tampons[] = {
      {Forme({42, 17}), true},
      {Int32(3) + Int32(42) + Int32(17), false},
      {Int32(0x80000000) + Int32(42), false},
      {Int32(0x40000001) + Int32(42), false},
      {Int32(0x3FFFFFFF), false},
      {Octets{1, 0, 0}, false},
      {Octets{}, false},
  };
  for (const Cas& C : Tampons) {
    Registre.Appels = 0;
    const uint8_t* Apres =
        LireEnsembleReferences(C.Tampon.data(), C.Tampon.size(), Table, CodeEssai, Ensemble);
    EXPECT_EQ(Apres != nullptr, C.Accepte) << C.Tampon.size();
    if (!C.Accepte) {
      EXPECT_EQ(Ensemble.Nombre, 0);
      EXPECT_EQ(Registre.Appels, 0);
    }
    EnsembleLiberer(Ensemble);

    TFluxMemoire Flux(C.Tampon.data(), C.Tampon.size());
    EXPECT_EQ(TVxStream::LireReferences(Flux, Table, CodeEssai, Ensemble), C.Accepte);
    EXPECT_EQ(Flux.Position(), C.Accepte ? static_cast<int64_t>(C.Tampon.size()) : 0);
    if (!C.Accepte) {
      EXPECT_EQ(Ensemble.Nombre, 0);
    }
    EnsembleLiberer(Ensemble);
  }
}

TEST_F(References, TableNulle) {
  TypeEnsembleTrie Source;
  EnsembleInitialiser(Source);
  EnsembleAjouter(1, Source);
  EXPECT_EQ(EcrireEnsembleReferences(Source, nullptr), Forme({}));
  EnsembleLiberer(Source);
  const Octets Tampon = Forme({42, 17});
  EXPECT_EQ(LireEnsembleReferences(Tampon.data(), Tampon.size(), nullptr, CodeEssai, Ensemble),
            Tampon.data() + Tampon.size());
  EXPECT_EQ(Ensemble.Nombre, 0);
  EXPECT_EQ(Registre.Appels, 0);
}

// The caller's current record and working record, even with an edit not yet stored, come back as
// they were.
TEST_F(References, EnregistrementCourantEtDeTravailGardes) {
  TypeEnsembleTrie Source;
  EnsembleInitialiser(Source);
  for (uint32_t Numero : {1u, 4u, 5u, 12u}) EnsembleAjouter(Numero, Source);
  const Octets Tampon = Forme({5, 9999, 900});
  for (uint32_t Courant : {0u, 2u}) {
    if (Courant)
      ASSERT_TRUE(XiAllerA(Table, Courant));
    else
      XiAllerA(Table, 0);
    Table->Valeur = 1234;  // an edit in the working record
    const TypeEnregistrementEssai Avant = *Table;

    EXPECT_EQ(EcrireEnsembleReferences(Source, Table), Forme({42, 5, 77}));
    EXPECT_EQ(XiNumeroCourant(Table), Courant);
    EXPECT_EQ(std::memcmp(Table, &Avant, sizeof Avant), 0);

    LireEnsembleReferences(Tampon.data(), Tampon.size(), Table, CodeEssai, Ensemble);
    EXPECT_EQ(Valeurs(Ensemble), (std::vector<uint32_t>{3, 4}));
    EnsembleLiberer(Ensemble);
    EXPECT_EQ(XiNumeroCourant(Table), Courant);
    EXPECT_EQ(std::memcmp(Table, &Avant, sizeof Avant), 0);
  }
  EnsembleLiberer(Source);
  EXPECT_EQ(NumeroDe(Table, 900), 3u);
}

TEST_F(References, SansRegistreRefuse) {
  EnregistrerTablesFichiers(nullptr);
  const Octets Tampon = Forme({42});
  EXPECT_THROW(LireEnsembleReferences(Tampon.data(), Tampon.size(), Table, CodeEssai, Ensemble),
               std::logic_error);
  EnsembleLiberer(Ensemble);
  // Nothing to look up: no registry needed.
  const Octets Vide = Forme({});
  EXPECT_NE(LireEnsembleReferences(Vide.data(), Vide.size(), Table, CodeEssai, Ensemble), nullptr);
}

// A sized block, such as the end marker of a base header: its Int32 size, then its bytes.
TEST(VxStream, Blocs) {
  TFluxMemoire Flux;
  const char Marque[] = "FIN";
  ASSERT_TRUE(TVxStream::EcrireBloc(Flux, Marque, 3));
  ASSERT_TRUE(TVxStream::EcrireBloc(Flux, Marque, 2));
  ASSERT_TRUE(TVxStream::EcrireBloc(Flux, nullptr, 0));
  EXPECT_EQ(Flux.Octets(), (Octets{3, 0, 0, 0, 'F', 'I', 'N', 2, 0, 0, 0, 'F', 'I', 0, 0, 0, 0}));

  Flux.SetPosition(0);
  char Lu[4] = {};
  EXPECT_TRUE(TVxStream::LireBloc(Flux, Lu, 3));
  EXPECT_STREQ(Lu, "FIN");
  // A block of another size than asked answers False and is passed over.
  EXPECT_FALSE(TVxStream::LireBloc(Flux, Lu, 3));
  EXPECT_EQ(Flux.Position(), 13);
  EXPECT_TRUE(TVxStream::LireBloc(Flux, Lu, 0));
  EXPECT_FALSE(TVxStream::LireBloc(Flux, Lu, 0));  // the end of the stream

  // A size beyond the end of the stream.
  const Octets Tronque{200, 0, 0, 0, 'a', 'b'};
  TFluxMemoire Court(Tronque.data(), Tronque.size());
  EXPECT_FALSE(TVxStream::LireBloc(Court, Lu, 3));
  EXPECT_EQ(Court.Restant(), 0);
  EXPECT_FALSE(TVxStream::EcrireBloc(Flux, Marque, -1));
  EXPECT_FALSE(TVxStream::LireBloc(Flux, Lu, -1));
}

}  // namespace

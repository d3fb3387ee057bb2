// The reference tables over a temporary base: table files written row by row, every table made and
// read (post-load routines included), a data server and a main window that record what they are
// sent, and a language module giving the default texts. Everything is put back when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/PileCommandes.h"
#include "model/tables/TablesUnite.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Octets.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"

namespace essai_tables {

using Octets = std::vector<uint8_t>;

inline Octets operator+(Octets A, const Octets& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
inline Octets Entier32(int32_t V) {
  Octets R(4);
  EcrireLE<int32_t>(R.data(), V);
  return R;
}
// A short string field of Largeur characters: the length byte (Longueur when given, for a length
// that lies), the characters, zeros to the end of the field.
inline Octets ChampCourt(size_t Largeur, std::string_view Texte, int Longueur = -1) {
  Octets R(Largeur + 1, 0);
  R[0] = static_cast<uint8_t>(Longueur >= 0 ? Longueur : static_cast<int>(Texte.size()));
  std::copy_n(Texte.begin(), std::min(Texte.size(), Largeur), R.begin() + 1);
  return R;
}

// The default texts of the current language that the reference tables use.
inline const char* const LangueTablesReference =
    "<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"SupCivilite/DefautM\">M.</chaine>\n"
    "<chaine cle=\"SupCivilite/DefautMlle\">Mlle</chaine>\n"
    "<chaine cle=\"SupCivilite/DefautMme\">Madame</chaine>\n"
    "<chaine cle=\"SupAffTypologieCoursParDefaut\">Sans type</chaine>\n"
    "</chaines>\n";

class TEssaiTablesReference : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FFicheAvant = EnregistrerFicheGlobales(&Fiche);
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    LibererToutesTables();
    EnregistrerServeurDonnees(FServeurAvant);
    EnregistrerFicheGlobales(FFicheAvant);
    TEssaiTables::TearDown();
  }

  // The file of Extension: a filler row of Taille bytes, then Lignes from slot 1 (each Taille bytes).
  void EcrireTable(const std::string& Extension, uint32_t Taille, const std::vector<Octets>& Lignes) {
    std::string Image(Taille, '\xFF');
    for (const Octets& L : Lignes) {
      EXPECT_EQ(L.size(), Taille) << Extension;
      Image.append(L.begin(), L.end());
    }
    EcrireFichierEssai(Fichier(Extension), Image);
  }
  // Makes every table and reads the files as they are, a new base being read (default rows made);
  // then forgets what the load sent.
  void Charger() {
    CreerToutesTables();
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
    Oublier();
  }
  void Oublier() {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    Fiche.Marques = 0;
  }

  // The row changes sent for the table of code CodeTable, as (operation, identifier).
  std::vector<std::pair<uint8_t, uint32_t>> Ordres(int32_t CodeTable) const {
    std::vector<std::pair<uint8_t, uint32_t>> R;
    for (const TypeOrdre& O : Serveur.Ordres)
      if (O.Table == CodeTable + 1) R.emplace_back(O.Operation, O.Ident);
    return R;
  }

  // Vue(row) of every row of Table in record-number order.
  template <class R, class F>
  static auto Lignes(TTableUnite<R>& Table, F&& Vue) {
    std::vector<decltype(Vue(Table.Ligne()))> V;
    TTableUnite<R>* T = &Table;
    T->Empiler();
    for (bool Ok = XiAllerAuPremier(T->Magasin(), 0); Ok; Ok = XiAllerAuSuivant(T->Magasin(), 0))
      V.push_back(Vue(T->Ligne()));
    T->Depiler();
    return V;
  }

  TModuleLangueEssai Langue{LangueTablesReference};
  TServeurEssai Serveur;
  TFicheEssai Fiche;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
};

}  // namespace essai_tables

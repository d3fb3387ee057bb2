// The reference tables over a temporary base: table files written row by row, every table made and
// read (post-load routines included), a data server and a main window that record what they are
// sent, a provider of rights that answers as the test says, and a language module giving the default
// texts. Everything is put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/tables/AccesRestreints.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/TablesUnite.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Xi.h"
#include "tests/model/OctetsEssai.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"

namespace essai_tables {

// The text of a short-string field of a row, as stored (length byte not cut: a test sees it).
template <size_t T>
std::string Texte(const uint8_t (&Champ)[T]) {
  return std::string(reinterpret_cast<const char*>(Champ + 1), Champ[0]);
}

// The default texts of the current language that the reference tables use.
inline const char* const LangueTablesReference =
    "<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"SupCivilite/DefautM\">M.</chaine>\n"
    "<chaine cle=\"SupCivilite/DefautMlle\">Mlle</chaine>\n"
    "<chaine cle=\"SupCivilite/DefautMme\">Madame</chaine>\n"
    "<chaine cle=\"SupAffTypologieCoursParDefaut\">Sans type</chaine>\n"
    "</chaines>\n";

// The requesting user: "SPR" unless the test names another, with every right of "SPR" and none
// else, but for the rights the test grants.
class TDroitsEssai : public TDroitsServeur {
 public:
  std::string CodeUtilisateurCourant() override { return Code; }
  bool PeutCreerMatiere() override { return CreerMatieres || TDroitsServeur::PeutCreerMatiere(); }
  bool PeutCreerCursus() override { return CreerCursus || TDroitsServeur::PeutCreerCursus(); }
  std::string GroupeUtilisateurSurProfilServi(std::string_view Utilisateur) override {
    const auto Trouve = Groupes.find(std::string(Utilisateur));
    return Trouve == Groupes.end() ? std::string() : Trouve->second;
  }

  std::string Code = "SPR";
  bool CreerMatieres = false;
  bool CreerCursus = false;
  std::map<std::string, std::string> Groupes;  // user code -> group on the served profile
};

inline int32_t GCommandesFinies = 0;
inline void CompterCommandeFinie() {
  ++GCommandesFinies;
}

class TEssaiTablesReference : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    CompteursTables.fill(0);
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FFicheAvant = EnregistrerFicheGlobales(&Fiche);
    FDroitsAvant = EnregistrerDroitsRequete(&Droits);
    FSurRetourAvant = DefinirSurRetourProfondeurNulle(CompterCommandeFinie);
    GCommandesFinies = 0;
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    LibererToutesTables();
    DefinirSurRetourProfondeurNulle(FSurRetourAvant);
    EnregistrerDroitsRequete(FDroitsAvant);
    EnregistrerServeurDonnees(FServeurAvant);
    EnregistrerFicheGlobales(FFicheAvant);
    TEssaiTables::TearDown();
  }

  // Makes every table and reads the files as they are (made when missing), a new base being read
  // (default rows made); then forgets what the load sent.
  void Charger() {
    CreerToutesTables();
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
    Oublier();
  }
  // The files read again as a new process reads them: stores and counters afresh.
  void Recharger() {
    LibererToutesTables();
    CompteursTables.fill(0);
    Charger();
  }
  void Oublier() {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    Fiche.Marques = 0;
    GCommandesFinies = 0;
  }

  // The row changes sent for the table of code CodeTable, as (operation, identifier).
  std::vector<std::pair<uint8_t, uint32_t>> Ordres(int32_t CodeTable) const {
    std::vector<std::pair<uint8_t, uint32_t>> R;
    for (const TypeOrdre& O : Serveur.Ordres)
      if (O.Table == CodeTable + 1) R.emplace_back(O.Operation, O.Ident);
    return R;
  }
  // The slots of table Code's file whose rows the load refused.
  static std::vector<uint32_t> SlotsRefuses(int32_t Code) {
    return Valeurs(DescripteurTable(Code + 1)->EmplacementsRefuses);
  }

  // Vue(row) of every row of Table in record-number order; the table's position is kept.
  template <class R, class F>
  static auto Vues(TTableUnite<R>& Table, F&& Vue) {
    std::vector<decltype(Vue(Table.Ligne()))> V;
    Table.Empiler();
    for (bool Ok = XiAllerAuPremier(Table.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(Table.Magasin(), 0))
      V.push_back(Vue(Table.Ligne()));
    Table.Depiler();
    return V;
  }

  TModuleLangueEssai Langue{LangueTablesReference};
  TServeurEssai Serveur;
  TFicheEssai Fiche;
  TDroitsEssai Droits;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
  IDroitsRequete* FDroitsAvant = nullptr;
  TypeSurRetourProfondeurNulle FSurRetourAvant = nullptr;
};

// Who reaches a protected room or course owned by "PRO": with the session of "SPR" (an
// administrator) granting "USR" by code and the group "Profs" (of which "MEM" is a member) by name.
// Protege false: unprotected, open to everybody.
struct TypeCasAcces {
  uint8_t Mode;
  const char* Code;
  bool Protege, Accessible;
};
inline constexpr TypeCasAcces CasAccesRestreint[] = {
    {ModeAccesUtilisateur, "AUT", false, true}, {ModeAccesUtilisateur, "PRO", true, true},
    {ModeAccesUtilisateur, "SPR", true, true},  {ModeAccesUtilisateur, "USR", true, true},
    {ModeAccesUtilisateur, "MEM", true, true},  {ModeAccesUtilisateur, "AUT", true, false},
    {ModeAccesGroupe, "Profs", true, true},     {ModeAccesGroupe, "USR", true, false},
    {ModeAccesUtilisateur, "XYZ", true, false},
};

}  // namespace essai_tables

// Every table of a base made and read from files the test writes (or from none), with a data
// server, a main window and a provider of rights that record or answer as the test says.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/TablesUnite.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"

namespace essai_tables {

using Octets = std::vector<uint8_t>;

inline Octets LE32(int64_t V) {
  Octets R(4);
  EcrireLE<uint32_t>(R.data(), static_cast<uint32_t>(V));
  return R;
}
inline Octets operator+(Octets A, const Octets& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
// A short-string field of Largeur characters: the length byte (Longueur when given, else the text's),
// then the text, zeros after it.
inline Octets Chaine(std::string_view Texte, size_t Largeur, int Longueur = -1) {
  Octets R(1 + Largeur, 0);
  R[0] = static_cast<uint8_t>(Longueur < 0 ? Texte.size() : static_cast<size_t>(Longueur));
  std::memcpy(R.data() + 1, Texte.data(), std::min(Texte.size(), Largeur));
  return R;
}
// The text of a short-string field of a row, as stored (length byte not clamped: a test sees it).
template <size_t T>
std::string Texte(const uint8_t (&Champ)[T]) {
  return std::string(reinterpret_cast<const char*>(Champ + 1), Champ[0]);
}

// The requesting user: "SPR" unless the test names another, with every right of "SPR" and none
// else, but for the rights the test grants.
class TDroitsEssai : public TDroitsServeur {
 public:
  std::string CodeUtilisateurCourant() override { return Code; }
  bool PeutCreerMatiere() override { return CreerMatieres || TDroitsServeur::PeutCreerMatiere(); }
  bool PeutCreerCursus() override { return CreerCursus || TDroitsServeur::PeutCreerCursus(); }

  std::string Code = "SPR";
  bool CreerMatieres = false;
  bool CreerCursus = false;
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

  // A table file: the filler row, then Lignes from slot 1 (no file when there are none).
  void EcrireTable(const std::string& Extension, uint32_t Taille, const std::vector<Octets>& Lignes) {
    if (Lignes.empty()) {
      std::filesystem::remove(Fichier(Extension));
      return;
    }
    std::string Image(Taille, '\xFF');
    for (const Octets& L : Lignes) Image.append(L.begin(), L.end());
    EcrireFichierEssai(Fichier(Extension), Image);
  }
  // The rows of a table file after its filler row, slot by slot.
  std::vector<Octets> LignesFichier(const std::string& Extension, uint32_t Taille) {
    const std::string Image = LireFichierEssai(Fichier(Extension));
    std::vector<Octets> R;
    for (size_t i = Taille; i + Taille <= Image.size(); i += Taille)
      R.emplace_back(Image.begin() + i, Image.begin() + i + Taille);
    return R;
  }
  // Every table made and its file read (made when missing), the default rows added by the loads;
  // then what the load sent is forgotten.
  void Ouvrir() {
    CreerToutesTables();
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
    Oublier();
  }
  // The files read again as a new process reads them: stores and counters afresh.
  void Recharger() {
    LibererToutesTables();
    CompteursTables.fill(0);
    Ouvrir();
  }
  void Oublier() {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    Fiche.Marques = 0;
    GCommandesFinies = 0;
  }
  // The slots of table Code's file whose rows the load refused.
  static std::vector<uint32_t> SlotsRefuses(int32_t Code) {
    return Valeurs(DescripteurTable(Code + 1)->EmplacementsRefuses);
  }
  // Calls Vue on every row of Store in record-number order.
  template <class R, class F>
  static auto Vues(TTableUnite<R>& Table, F&& Vue) {
    std::vector<decltype(Vue(Table.Ligne()))> V;
    void* T = Table.Magasin();
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) V.push_back(Vue(Table.Ligne()));
    return V;
  }

  TServeurEssai Serveur;
  TFicheEssai Fiche;
  TDroitsEssai Droits;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
  IDroitsRequete* FDroitsAvant = nullptr;
  TypeSurRetourProfondeurNulle FSurRetourAvant = nullptr;
};

}  // namespace essai_tables

// An open base in a temporary folder: every table made, its files read (made when missing) and the
// header open, a data server and a main window that record what they are sent, and a header writer
// that counts its writes. The base parameters' instance is the test's own for the test's life
// (`TParametresEssai`), so that the program's stays as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/CommandesModification.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Octets.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"

namespace essai_tables {

inline int32_t GEntetesEcrits = 0;

// Counts the commands that ran to their end (the stack coming back to 0), the previous hook still told.
inline int32_t GCommandesTerminees = 0;
inline TypeSurRetourProfondeurNulle GSurRetourAvant = nullptr;
inline void CompterCommande() {
  ++GCommandesTerminees;
  if (GSurRetourAvant) GSurRetourAvant();
}

class TEssaiBaseOuverte : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FFicheAvant = EnregistrerFicheGlobales(&Fiche);
    FEcritureAvant = CrochetEcritureEntete;
    FLectureAvant = CrochetLectureEntete;
    CrochetEcritureEntete = [](TFlux& Flux) {
      ++GEntetesEcrits;
      Flux.Ecrire("E", 1);
    };
    CrochetLectureEntete = nullptr;
    GEntetesEcrits = 0;
    GCommandesTerminees = 0;
    GSurRetourAvant = DefinirSurRetourProfondeurNulle(CompterCommande);
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    while (ProfondeurOuverture > 0) FermerFichiersBase(true);
    LibererVerrouBase(NomBaseCourante);
    LibererToutesTables();
    DefinirSurRetourProfondeurNulle(GSurRetourAvant);
    CrochetEcritureEntete = FEcritureAvant;
    CrochetLectureEntete = FLectureAvant;
    EnregistrerServeurDonnees(FServeurAvant);
    EnregistrerFicheGlobales(FFicheAvant);
    TEssaiTables::TearDown();
  }

  // Makes and reads every table from new empty files, opens the header; then forgets what the opening
  // sent and wrote.
  void Ouvrir() {
    for (const char* Extension : ExtensionsTables) std::filesystem::remove(Fichier(Extension));
    EcrireFichierEssai(Fichier(".SMP"), "E");
    CreationBaseEnCours = true;  // no default rows
    CreerToutesTables();
    LireTablesInscrites();
    CreationBaseEnCours = false;
    ASSERT_FALSE(ChargementInterrompu);
    ASSERT_TRUE(OuvrirFichiersBase(false, 1));
    Oublier();
  }
  void Oublier() {
    Serveur.Ordres.clear();
    Serveur.DiffusionsRecues.clear();
    Serveur.Reponses.clear();
    Fiche.Marques = Fiche.Programmations = 0;
    GEntetesEcrits = 0;
    GCommandesTerminees = 0;
  }

  static bool Executer(uint32_t Code, uint32_t Valeur, const std::vector<uint8_t>& Donnees = {}) {
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()),
                                        Donnees.empty() ? nullptr : Donnees.data());
  }

  TServeurEssai Serveur;
  TFicheEssai Fiche;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
  TypeCrochetEntete FEcritureAvant;
  TypeCrochetEntete FLectureAvant;
};

// The bytes of values as requests and broadcasts carry them.
inline std::vector<uint8_t> Dates(std::initializer_list<double> Valeurs) {
  std::vector<uint8_t> R;
  for (const double V : Valeurs) {
    uint8_t Octets[8];
    EcrireDoubleLE(Octets, V);
    R.insert(R.end(), Octets, Octets + 8);
  }
  return R;
}

// Makes Parametres the program's base parameters for its life, the working days' global with it.
class TParametresEssai {
 public:
  explicit TParametresEssai(TypeDateHeure Aujourdhui) : Parametres(Aujourdhui) {
    FAvant = ParametresBase;
    FJoursAvant = JoursOuvres;
    ParametresBase = &Parametres;
    JoursOuvres = &FJours;
  }
  ~TParametresEssai() {
    ParametresBase = FAvant;
    JoursOuvres = FJoursAvant;
  }
  TParametresEssai(const TParametresEssai&) = delete;
  TParametresEssai& operator=(const TParametresEssai&) = delete;

  TParametresBase Parametres;

 private:
  TJoursOuvres FJours;
  TParametresBase* FAvant;
  TJoursOuvres* FJoursAvant;
};

}  // namespace essai_tables

// What the tests of the command families on the generator's unit base share: a request run through
// the central dispatcher as the server runs it, with the rows it broadcast (nested commands included,
// in order) and its answers kept; and a table of steps, each checked for its result, its rows, the one
// answer of the outermost command and, when given, that answer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/placement/ServicePlacement.h"
#include "model/resources/Ressources.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/model/OctetsEssai.h"
#include "tests/model/ServeurEssai.h"

namespace essai_generateur {

// One broadcast row: the table's code and the operation.
using TypeOrdreAttendu = std::pair<int32_t, uint8_t>;
inline constexpr uint8_t Ins = OperationInsertion, Mod = OperationModification, Sup = OperationSuppression;

// A set as the requests carry it: its count, then the identifiers.
inline essai_tables::Octets Ensemble(const std::vector<uint32_t>& Idents) {
  using essai_tables::operator+;
  essai_tables::Octets R = essai_tables::LE32(static_cast<int64_t>(Idents.size()));
  for (const uint32_t I : Idents) R = R + essai_tables::LE32(I);
  return R;
}

// One request and what it must do. Valeur and Donnees are computed when the step runs, so that a step
// may name the rows earlier steps made; so is Reponse, when given: the status, then the answer's data.
struct TypePas {
  const char* Quoi;
  uint32_t Code;
  std::function<uint32_t()> Valeur;
  std::function<essai_tables::Octets()> Donnees;
  bool Resultat;
  std::vector<TypeOrdreAttendu> Ordres;
  std::function<essai_tables::Octets()> Reponse = nullptr;
};

inline std::function<uint32_t()> V(uint32_t Valeur) {
  return [Valeur] { return Valeur; };
}
inline std::function<essai_tables::Octets()> D(essai_tables::Octets Donnees = {}) {
  return [Donnees] { return Donnees; };
}
// An answer's status byte.
inline essai_tables::Octets Statut(uint8_t S) {
  return essai_tables::Octets{S};
}

// The placement engine as the course operations may rely on it, and no more: placing sets the current
// course's `Place` and `Etat` and adds the weeks to its `SemainesPlacees`; unplacing (`PlaceNonPlacee`)
// takes the weeks out of them and, when none are left, the course is not placed and takes the new
// state; the row is written through; then the course is compacted as placement does, the option byte
// cleared meanwhile, and the table left on it (on its parent when a merge took it). Every call is
// logged by name, with the course's record.
class TPlacementEssai : public IPlacementCours {
 public:
  struct TypeAppel {
    std::string Nom;
    uint32_t Cours;
    int32_t Place;
    TypeDomaineHebdomadaire Semaines;
  };
  std::vector<TypeAppel> Appels;
  // The record of the last period change of courses asked.
  TypeModificationPeriodeCours DernierePeriode;
  // What `SemainesRessourceDansCours` answers.
  TypeDomaineHebdomadaire SemainesRessource;
  // When set, unplacing a whole course that is not floating keeps its placed weeks, as the engine
  // does; by default they are taken out.
  bool GarderSemainesPlacees = false;

  int32_t PoserCoursCourant(uint8_t, uint8_t NouvelEtat, uint8_t, int32_t Place, const TypeDomaineHebdomadaire& Semaines,
                            bool, TResultPoserCoursCourant* Resultat, bool) override {
    Appels.push_back({"PoserCoursCourant", TableCours.NumeroCourant(), Place, Semaines});
    if (Resultat) *Resultat = {};
    if (TableCours.NumeroCourant() == 0) return 0;
    TypeCours& C = TableCours.Ligne();
    if (Place == PlaceNonPlacee) {
      const bool Garder = GarderSemainesPlacees && C.Flottant == 0 && (C.SemainesPlacees - Semaines).EstVide();
      if (!Garder) C.SemainesPlacees = C.SemainesPlacees - Semaines;
      if (C.SemainesPlacees.EstVide() || Garder) {
        C.Place = PlaceNonPlacee;
        C.Etat = NouvelEtat;
      }
    } else {
      C.Place = Place;
      C.Etat = NouvelEtat;
      C.SemainesPlacees = C.SemainesPlacees | Semaines;
    }
    const uint32_t Cours = TableCours.NumeroCourant();
    const int32_t Fait = TableCours.Modifier(static_cast<uint32_t>(C.Ident)) ? 1 : 0;
    const bool Option = OptionPlacementCours;
    OptionPlacementCours = false;
    CompacterCoursCourant(false, false);
    OptionPlacementCours = Option;
    XiAllerA(TableCours.Magasin(), Cours);
    return Fait;
  }
  void CalculerValeursPlacesCoursCourant(bool, bool, bool, bool, const TypeDomaineHebdomadaire& Semaines) override {
    Appels.push_back({"CalculerValeursPlacesCoursCourant", TableCours.NumeroCourant(), 0, Semaines});
  }
  bool SemainesRessourceDansCours(bool, TypeDomaineHebdomadaire& Semaines) override {
    Appels.push_back({"SemainesRessourceDansCours", TableCours.NumeroCourant(), 0, SemainesRessource});
    Semaines = SemainesRessource;
    return !Semaines.EstVide();
  }
  // Placement gives every week asked.
  void CalculerSemainesRessourceCours(bool, const TypeDomaineHebdomadaire& Semaines, uint8_t,
                                      TypeDomaineHebdomadaire& Resultat, uint32_t) override {
    Appels.push_back({"CalculerSemainesRessourceCours", TableCours.NumeroCourant(), 0, Semaines});
    Resultat = Semaines;
  }
  bool ModifierPeriodeCours(TContexteModificationPeriode& Contexte) override {
    DernierePeriode = Contexte.Enregistrement;
    Appels.push_back({"ModifierPeriodeCours", TableCours.NumeroCourant(), 0, Contexte.Enregistrement.SemainesRetirees});
    return true;
  }
  bool ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement) override {
    Appels.push_back({"ChangerPeriodeCoursCourant", TableCours.NumeroCourant(), 0, Changement.SemainesAjout});
    Changement.NombreCoursModifies = 1;
    return true;
  }
};

class TEssaiCommandes : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FPlacementAvant = EnregistrerPlacementCours(&Placement);
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    EnregistrerPlacementCours(FPlacementAvant);
    EnregistrerServeurDonnees(FServeurAvant);
    TEssaiBaseUnite::TearDown();
  }

  // Runs the request as the server does and answers its result; what it sent is kept.
  bool Executer(uint32_t Code, uint32_t Valeur, const essai_tables::Octets& Donnees = {}) {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()),
                                        Donnees.empty() ? nullptr : Donnees.data());
  }
  // The broadcast rows of the last request, as (table code, operation).
  std::vector<TypeOrdreAttendu> Ordres() const {
    std::vector<TypeOrdreAttendu> R;
    for (const essai_tables::TypeOrdre& O : Serveur.Ordres)
      for (int32_t Code = 0; Code < static_cast<int32_t>(NumerosFichiersTables.size()); ++Code)
        if (NumerosFichiersTables[static_cast<size_t>(Code)] == O.Table) R.emplace_back(Code, O.Operation);
    return R;
  }
  void Derouler(const std::vector<TypePas>& Pas) {
    for (const TypePas& P : Pas) {
      SCOPED_TRACE(P.Quoi);
      EXPECT_EQ(Executer(P.Code, P.Valeur(), P.Donnees()), P.Resultat);
      EXPECT_EQ(Ordres(), P.Ordres);
      EXPECT_LE(Serveur.Reponses.size(), 1u);  // only the outermost command answers
      for (const essai_tables::TypeReponse& R : Serveur.Reponses) EXPECT_EQ(R.Code, P.Code);
      if (P.Reponse) {
        using essai_tables::operator+;
        ASSERT_EQ(Serveur.Reponses.size(), 1u);
        EXPECT_EQ(essai_tables::Octets{Serveur.Reponses[0].Statut} + Serveur.Reponses[0].Donnees, P.Reponse());
      }
      EXPECT_EQ(ProfondeurCommandes(), 0u);
    }
  }

  // The identifier a creation answered (0 when it answered no success).
  uint32_t IdentRepondu() const {
    if (Serveur.Reponses.size() != 1 || Serveur.Reponses[0].Statut != 1 || Serveur.Reponses[0].Donnees.size() != 4)
      return 0;
    return LireLE<uint32_t>(Serveur.Reponses[0].Donnees.data());
  }
  // The identifier of the resource of code Code (the first in record order), 0 when none.
  static uint32_t IdentRessource(std::string_view Code) {
    const uint32_t N = Ressource(Code);
    return static_cast<uint32_t>(TableRessources.IdentDe(N, offsetof(TypeRessource, Ident)));
  }

  essai_tables::TServeurEssai Serveur;
  TPlacementEssai Placement;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IPlacementCours* FPlacementAvant = nullptr;
};

}  // namespace essai_generateur

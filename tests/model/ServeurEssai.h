// A data server and a main window that record what the tables send them, and the syncs of table
// files, for the tests that follow a change from a table to its file and its clients.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/tables/FichiersBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "platform/FluxFichier.h"

namespace essai_tables {

// What the data server received: one broadcast row, or one answer with the syncs made before it.
struct TypeOrdre {
  uint8_t Operation;
  int32_t Table;
  uint32_t Ident;
  std::vector<uint8_t> Ligne;
  bool operator==(const TypeOrdre&) const = default;
};
// A parameter change sent to the clients, with the command stack's depth when it was sent.
struct TypeDiffusion {
  uint32_t Code;
  int32_t Valeur;
  std::vector<uint8_t> Donnees;
  uint32_t Profondeur;
  bool operator==(const TypeDiffusion&) const = default;
};
struct TypeReponse {
  uint32_t Code;
  uint8_t Statut;
  std::vector<uint8_t> Donnees;
  bool Force;
  size_t SynchronisationsAvant;  // syncs of table files made when the answer arrived
};

// The syncs of table files, by path; a sync fails while GSynchronisationEchoue is set.
inline std::vector<std::string> GSynchronisations;
inline bool GSynchronisationEchoue = false;
inline void SynchroniserEssai(plateforme::TFluxFichier& Flux) {
  if (GSynchronisationEchoue) throw plateforme::EErreurFlux("sync error: Input/output error");
  GSynchronisations.push_back(Flux.Chemin());
  Flux.SynchroniserDonnees();
}


class TServeurEssai final : public IServeurDonnees {
 public:
  bool OrdreModificationDiffuse(uint8_t Operation, int32_t NumeroTable, uint32_t Ident,
                                std::span<const uint8_t> Ligne) override {
    Ordres.push_back({Operation, NumeroTable, Ident, {Ligne.begin(), Ligne.end()}});
    SynchronisationsAvantOrdres.push_back(GSynchronisations.size());
    return true;
  }
  void DiffuserModification(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees, bool) override {
    ++Diffusions;
    DiffusionsRecues.push_back({Code, Valeur, {Donnees.begin(), Donnees.end()}, ProfondeurCommandes()});
  }
  void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t> Donnees, bool Force) override {
    Reponses.push_back({Code, Statut, {Donnees.begin(), Donnees.end()}, Force, GSynchronisations.size()});
  }
  std::vector<TypeOrdre> Ordres;
  std::vector<size_t> SynchronisationsAvantOrdres;  // syncs of table files made when each order arrived
  int32_t Diffusions = 0;
  std::vector<TypeDiffusion> DiffusionsRecues;
  std::vector<TypeReponse> Reponses;
};

class TFicheEssai final : public IFicheGlobales {
 public:
  void MarquerBaseModifiee() override { ++Marques; }
  void ProgrammerExportAutomatique() override { ++Programmations; }
  int32_t Marques = 0;
  int32_t Programmations = 0;
};

}  // namespace essai_tables

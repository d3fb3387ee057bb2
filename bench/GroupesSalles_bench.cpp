// The distribution of a room group on the realistic base of the generator: a group of 20 new rooms,
// 400 placed courses each holding a row of the group over its placed weeks among weeks 1 to 30, the
// rooms distributed by the command (the central dispatcher, write-through on). Before each run the
// courses get their group rows back and lose the rooms (not timed). The yardstick inserts and deletes
// as many course-resource rows as the distribution wrote, directly, each written through. The rows
// are written to their files, not synced. Each figure is the best of a few runs, in the CPU time of
// the thread.
//
// Goal: at most 10x the yardstick.
// Usage: GroupesSalles_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/resources/GroupesSalles.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"

namespace {

constexpr int32_t NombreSallesGroupe = 20;
constexpr size_t NombreCours = 400;

void AjouterEntier(std::vector<uint8_t>& O, uint32_t V) {
  for (int i = 0; i < 4; ++i) O.push_back(static_cast<uint8_t>(V >> (8 * i)));
}

// Each course back to one row of the group over W and no row of its rooms; store only.
void Reinitialiser(const std::vector<uint32_t>& Cours, const std::vector<TypeDomaineHebdomadaire>& W, uint32_t Groupe,
                   const std::vector<uint32_t>& Salles) {
  for (size_t i = 0; i < Cours.size(); ++i) {
    for (const uint32_t R : Salles)
      while (TrouverNiemeRelationCours(Cours[i], R, 1)) XiSupprimer(TableRelationsCours.Magasin());
    while (TrouverNiemeRelationCours(Cours[i], Groupe, 1)) XiSupprimer(TableRelationsCours.Magasin());
    AjouterRessourceAuCours(Cours[i], Groupe, W[i]);
    if (XiAllerA(TableCours.Magasin(), Cours[i])) {
      TableCours.Ligne().TriSecondaire = 1;
      XiModifier(TableCours.Magasin());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "GroupesSalles_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  // The group and its rooms.
  if (!CreerRessource(GR_Salle, "GSBANC", "Groupe du banc", true, 0, "")) return 1;
  const uint32_t Groupe = TableRessources.NumeroCourant();
  TableRessources.Ligne().NombreSalles = NombreSallesGroupe;
  XiModifier(TableRessources.Magasin());
  std::vector<uint32_t> Salles;
  for (int32_t i = 0; i < NombreSallesGroupe; ++i) {
    const std::string Code = "GSB" + std::to_string(i);
    if (!CreerRessource(GR_Salle, Code, Code, true, 0, "")) return 1;
    Salles.push_back(TableRessources.NumeroCourant());
    if (!CreerRelationRessources(Groupe, Salles.back())) return 1;
  }
  // The yardstick's room, in no course.
  if (!CreerRessource(GR_Salle, "GSBX", "GSBX", true, 0, "")) return 1;
  const uint32_t Temoin = TableRessources.NumeroCourant();
  // The first 400 placed simple courses with placed weeks among weeks 1 to 30; no other to sort.
  const TypeDomaineHebdomadaire Domaine = TypeDomaineHebdomadaire::Semaines(1, 30);
  std::vector<uint32_t> Cours;
  std::vector<TypeDomaineHebdomadaire> W;
  for (const uint32_t C : TableCours.Tous()) {
    if (!XiAllerA(TableCours.Magasin(), C)) continue;
    TypeCours& L = TableCours.Ligne();
    const TypeDomaineHebdomadaire P = L.SemainesPlacees & Domaine;
    const bool Retenu = Cours.size() < NombreCours && L.GenreCours == GC_Simple && EstEtatPlace(L.Etat) &&
                        L.Place >= 0 && L.Place < PlaceNonPlacee && !P.EstVide();
    L.TriSecondaire = Retenu ? 1 : 0;
    XiModifier(TableCours.Magasin());
    if (Retenu) {
      Cours.push_back(C);
      W.push_back(P);
    }
  }
  if (Cours.size() < NombreCours) {
    std::fprintf(stderr, "the base holds too few placed courses\n");
    return 1;
  }
  std::vector<uint8_t> Requete;
  AjouterEntier(Requete, static_cast<uint32_t>(IdentRessource(Groupe)));
  AjouterEntier(Requete, NombreSallesGroupe);
  for (int32_t i = 0; i < NombreSallesAEssayerMaximum; ++i)
    AjouterEntier(Requete, i < NombreSallesGroupe ? static_cast<uint32_t>(IdentRessource(Salles[static_cast<size_t>(i)])) : 0);
  Requete.insert(Requete.end(), Domaine.Octets, Domaine.Octets + sizeof Domaine.Octets);

  int64_t LignesOperations = 0;
  size_t Distribues = 0;
  const double TempsOperations = Meilleur(Essais, [&] {
    Reinitialiser(Cours, W, Groupe, Salles);
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    ExecuterCommandeModification(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0, static_cast<uint32_t>(Requete.size()),
                                 Requete.data());
    const double Temps = Secondes() - Debut;
    LignesOperations = Serveur.Lignes;
    Distribues = 0;
    for (const uint32_t C : Cours) Distribues += TrouverNiemeRelationCours(C, Groupe, 1) ? 0 : 1;
    return Temps;
  });

  int64_t LignesDirectes = 0;
  const double TempsDirect = Meilleur(Essais, [&] {
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (int64_t n = 0; 2 * n < LignesOperations; ++n) {
      const size_t i = static_cast<size_t>(n) % Cours.size();
      if (AjouterRessourceAuCours(Cours[i], Temoin, W[i]))
        SupprimerRelationCoursCourante();
    }
    const double Temps = Secondes() - Debut;
    LignesDirectes = Serveur.Lignes;
    return Temps;
  });
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %zu courses holding a group of %d rooms, %zu wholly distributed\n", Echelle,
              Cours.size(), NombreSallesGroupe, Distribues);
  AfficherMesure("distribution of the group over weeks 1 to 30", TempsOperations, LignesOperations, "rows written");
  AfficherMesure("as many relation rows inserted and deleted", TempsDirect, LignesDirectes, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 10)\n", TempsOperations / TempsDirect);
  return 0;
}

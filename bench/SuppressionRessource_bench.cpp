// The deletion of resources on the realistic base of the generator, through the central dispatcher
// (write-through on): one teacher holding 10,000 course-resource rows (10,000 new simple courses, one
// row each), then every resource of the base (`CM_SUPPRIMER_TOUTES_RESSOURCES`). The yardstick of each
// deletes as many course-resource rows directly, each written through. Before each run of the teacher
// its rows are made again (not timed); deleting every resource runs once. The rows are written to
// their files, not synced. Each figure is the best of a few runs, in the CPU time of the thread.
//
// Goals: the teacher at most 3x its yardstick, every resource at most 5x its own.
// Usage: SuppressionRessource_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/Voisinage.h"

namespace {

constexpr size_t NombreLignes = 10000;

// A new resource of kind Genre holding one row in each course of Cours; its record, 0 on failure.
uint32_t RessourceDansCours(uint8_t Genre, const std::string& Code, const std::vector<uint32_t>& Cours) {
  if (!CreerRessource(Genre, Code, Code, true, 0, "")) return 0;
  const uint32_t R = TableRessources.NumeroCourant();
  for (const uint32_t C : Cours)
    if (!AjouterRessourceAuCours(C, R, DomaineToutesSemaines)) return 0;
  return R;
}

// Deletes the course rows of resource record R one by one, each written through; how many.
int64_t SupprimerLignesDirectement(uint32_t R, const std::vector<uint32_t>& Cours) {
  int64_t N = 0;
  for (const uint32_t C : Cours)
    if (TrouverNiemeRelationCours(C, R, 1) && SupprimerRelationCoursCourante()) ++N;
  return N;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "SuppressionRessource_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  std::vector<uint32_t> Nouveaux;
  for (size_t i = 0; i < NombreLignes; ++i) {
    InitialiserCours();
    TypeCours& C = TableCours.Ligne();
    C.Semaines = DomaineToutesSemaines;
    C.NombreSemaines = 52;
    C.Duree = 1;
    C.Etat = EC_Pose;
    C.Place = 0;
    C.SemainesPlacees = DomaineToutesSemaines;
    if (!InsererCoursCourant()) {
      std::fprintf(stderr, "course %zu refused\n", i);
      return 1;
    }
    Nouveaux.push_back(TableCours.NumeroCourant());
  }

  int64_t LignesProfesseur = 0;
  int Numero = 0;
  const double TempsProfesseur = Meilleur(Essais, [&] {
    const uint32_t Prof = RessourceDansCours(GR_Professeur, "BANC" + std::to_string(++Numero), Nouveaux);
    const auto Ident = static_cast<uint32_t>(IdentRessource(Prof));
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    ExecuterCommandeModification(CM_SUPPRIMER_RESSOURCE, Ident, 0, nullptr);
    const double Temps = Secondes() - Debut;
    LignesProfesseur = Serveur.Lignes;
    return Temps;
  });
  int64_t LignesTemoin = 0;
  const double TempsTemoin = Meilleur(Essais, [&] {
    const uint32_t Prof = RessourceDansCours(GR_Professeur, "TEMOIN" + std::to_string(++Numero), Nouveaux);
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    SupprimerLignesDirectement(Prof, Nouveaux);
    const double Temps = Secondes() - Debut;
    LignesTemoin = Serveur.Lignes;
    return Temps;
  });

  // Every resource, once; then as many course rows deleted directly, spread over rooms made for it.
  const int32_t Ressources = TableRessources.NombreLignes();
  Serveur.Lignes = 0;
  double Debut = Secondes();
  ExecuterCommandeModification(CM_SUPPRIMER_TOUTES_RESSOURCES, 0, 0, nullptr);
  const double TempsTout = Secondes() - Debut;
  const int64_t LignesTout = Serveur.Lignes;
  const int32_t Restantes = TableRessources.NombreLignes();
  std::vector<uint32_t> Temoins;
  for (int64_t Faites = 0; Faites < LignesTout; Faites += static_cast<int64_t>(Nouveaux.size())) {
    const uint32_t R = RessourceDansCours(GR_Salle, "TS" + std::to_string(Temoins.size()), Nouveaux);
    if (R == 0) {
      std::fprintf(stderr, "the yardstick's rooms were refused\n");
      return 1;
    }
    Temoins.push_back(R);
  }
  Serveur.Lignes = 0;
  Debut = Secondes();
  int64_t Supprimees = 0;
  for (const uint32_t R : Temoins) {
    for (const uint32_t C : Nouveaux) {
      if (Supprimees >= LignesTout) break;
      if (TrouverNiemeRelationCours(C, R, 1) && SupprimerRelationCoursCourante()) ++Supprimees;
    }
  }
  const double TempsTemoinTout = Secondes() - Debut;
  const int64_t LignesTemoinTout = Serveur.Lignes;
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: a teacher in %zu courses; then %d resources deleted, %d left\n", Echelle,
              Nouveaux.size(), Ressources, Restantes);
  AfficherMesure("the teacher deleted (0x80110300)", TempsProfesseur, LignesProfesseur, "rows written");
  AfficherMesure("its course rows deleted directly", TempsTemoin, LignesTemoin, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 3)\n",
              TempsProfesseur / TempsTemoin);
  AfficherMesure("every resource deleted (0x80110302)", TempsTout, LignesTout, "rows written");
  AfficherMesure("as many course rows deleted directly", TempsTemoinTout, LignesTemoinTout, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 5)\n",
              TempsTout / TempsTemoinTout);
  return 0;
}

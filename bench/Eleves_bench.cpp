// The students' memberships on the realistic base of the generator: ten classes' students taken out of
// their classes (and so of their parts) through `CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE`,
// then put back into their classes and parts through `CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES`
// (the classes linking by students, so that the parts' links are made again), each request through
// the central dispatcher; against deleting and inserting the same membership rows directly, written
// through, in the same run. Both write every row to the base's files (no sync) and are timed on the
// wall clock, best of a few runs.
//
// Goal: the commands within 5x their yardstick.
// Usage: Eleves_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdio>
#include <utility>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/resources/Eleves.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Octets.h"

namespace {

constexpr size_t NombreClasses = 10;

struct TypeAppartenances {
  uint32_t Ressource;
  std::vector<uint32_t> Eleves;
};

void Ajouter32(std::vector<uint8_t>& Octets, int32_t Valeur) {
  const size_t Fin = Octets.size();
  Octets.resize(Fin + 4);
  EcrireLE<int32_t>(Octets.data() + Fin, Valeur);
}
void AjouterEnsemble(std::vector<uint8_t>& Octets, const std::vector<uint32_t>& Eleves) {
  Ajouter32(Octets, static_cast<int32_t>(Eleves.size()));
  for (const uint32_t E : Eleves) Ajouter32(Octets, static_cast<int32_t>(LigneEleve(E)));
}
bool Executer(uint32_t Code, const std::vector<uint8_t>& Octets) {
  return ExecuterCommandeModification(Code, 0, static_cast<uint32_t>(Octets.size()), Octets.data());
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Eleves_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  // Ten classes with students, each with its parts' students.
  std::vector<TypeAppartenances> Classes, Parties;
  std::vector<uint32_t> ToutesClasses;
  ParcourirRessourcesDeGenre(GR_Classe, NoterRessourceCourante, &ToutesClasses);
  for (const uint32_t C : ToutesClasses) {
    if (Classes.size() == NombreClasses) break;
    std::vector<uint32_t> Eleves = ElevesDeRessource(C);
    if (Eleves.empty()) continue;
    Classes.push_back({C, std::move(Eleves)});
    for (const uint8_t Genre : {GR_Partie, GR_Partie2}) {
      std::vector<uint32_t> DeLaClasse;
      ParcourirPartiesDeClasse(C, Genre, NoterRessourceCourante, &DeLaClasse);
      for (const uint32_t P : DeLaClasse)
        if (std::vector<uint32_t> E = ElevesDeRessource(P); !E.empty()) Parties.push_back({P, std::move(E)});
    }
  }
  size_t Lignes = 0;
  for (const auto* Groupe : {&Classes, &Parties})
    for (const TypeAppartenances& A : *Groupe) Lignes += A.Eleves.size();
  const int32_t Avant = TableRelationsRessourceEleve.NombreLignes();

  const auto Requete = [](const TypeAppartenances& A, bool Retirer) {
    std::vector<uint8_t> Octets;
    if (Retirer) Ajouter32(Octets, 0);
    Ajouter32(Octets, IdentRessource(A.Ressource));
    if (!Retirer) Ajouter32(Octets, 0);
    AjouterEnsemble(Octets, A.Eleves);
    return Octets;
  };
  bool Refus = false;
  const double TempsCommandes = Meilleur(Essais, [&] {
    const double Debut = SecondesMur();
    for (const TypeAppartenances& C : Classes)
      Executer(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE, Requete(C, true));
    for (const auto* Groupe : {&Classes, &Parties})
      for (const TypeAppartenances& A : *Groupe)
        Refus |= !Executer(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, Requete(A, false));
    return SecondesMur() - Debut;
  });
  const bool Retablie = TableRelationsRessourceEleve.NombreLignes() == Avant;

  // The yardstick: the same rows deleted, then inserted, each written through.
  const double TempsLignes = Meilleur(Essais, [&] {
    const double Debut = SecondesMur();
    for (const auto* Groupe : {&Classes, &Parties})
      for (const TypeAppartenances& A : *Groupe)
        for (const uint32_t E : A.Eleves)
          if (XiAllerA(TableRelationsRessourceEleve.Magasin(), AppartenanceDe(GenreDeRessource(A.Ressource), A.Ressource, E)))
            TableRelationsRessourceEleve.Supprimer(static_cast<uint32_t>(TableRelationsRessourceEleve.Ligne().Ident));
    for (const auto* Groupe : {&Classes, &Parties})
      for (const TypeAppartenances& A : *Groupe)
        for (const uint32_t E : A.Eleves) {
          TypeRelationRessourceEleve& M = TableRelationsRessourceEleve.Ligne();
          M = TypeRelationRessourceEleve{};
          M.Genre = GenreDeRessource(A.Ressource);
          M.Ressource = A.Ressource;
          M.Eleve = E;
          TableRelationsRessourceEleve.Inserer();
        }
    return SecondesMur() - Debut;
  });
  FermerBase();

  std::printf("realistic base x%d: %zu classes, %zu parts, %zu memberships out and back in\n", Echelle,
              Classes.size(), Parties.size(), Lignes);
  std::printf("%-46s %8.3f ms\n", "0x802B0302 then 0x802B0002, by set", TempsCommandes * 1e3);
  std::printf("%-46s %8.3f ms\n", "the same rows deleted and inserted", TempsLignes * 1e3);
  std::printf("ratio                                          %8.2f   (goal: at most 5)\n",
              TempsCommandes / TempsLignes);
  if (Refus || !Retablie) std::fprintf(stderr, "the memberships did not come back as they were\n");
  return Refus || !Retablie ? 1 : 0;
}

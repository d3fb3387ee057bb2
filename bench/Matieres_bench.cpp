// The teachers' relations to subjects on the realistic base of the generator: every teacher assigned
// to each subject through `CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU` (one request per subject), then
// every relation taken back through `CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES` (one request),
// each through the central dispatcher; against inserting and deleting the same relation rows directly,
// written through, in the same run. Both write every row to the base's files (no sync) and are timed
// on the wall clock, best of a few runs.
//
// Goal: each command within 2x its yardstick.
// Usage: Matieres_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Matieres.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Ensembles.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Octets.h"

namespace {

bool Executer(uint32_t Code, const std::vector<uint8_t>& Octets) {
  return ExecuterCommandeModification(Code, 0, static_cast<uint32_t>(Octets.size()), Octets.data());
}
void Ajouter(std::vector<uint8_t>& Octets, const std::vector<uint8_t>& Suite) {
  Octets.insert(Octets.end(), Suite.begin(), Suite.end());
}
int32_t IdentDeMatiere(uint32_t Matiere) {
  return static_cast<int32_t>(LigneMatiere(Matiere));
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Matieres_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  std::vector<uint32_t> Professeurs, Matieres;
  ParcourirRessourcesDeGenre(GR_Professeur, NoterRessourceCourante, &Professeurs);
  Matieres = TableMatieres.Tous();
  const std::vector<int32_t> IdentsProfesseurs = IdentsEnsemble(Professeurs, IdentRessource);
  const std::vector<int32_t> IdentsMatieres = IdentsEnsemble(Matieres, IdentDeMatiere);
  const int32_t Avant = TableRelationsRessourceMatiere.NombreLignes();

  // One request per subject, then one for all.
  std::vector<std::vector<uint8_t>> Affectations;
  for (const int32_t M : IdentsMatieres) {
    std::vector<uint8_t> Octets(4);  // the subject, then the set
    EcrireLE<int32_t>(Octets.data(), M);
    Ajouter(Octets, OctetsEnsemble(IdentsProfesseurs));
    Affectations.push_back(std::move(Octets));
  }
  std::vector<uint8_t> Retrait = OctetsEnsemble(IdentsMatieres, true);
  Ajouter(Retrait, OctetsEnsemble(IdentsProfesseurs, true));

  bool Ecart = false;
  double TempsAffecter = 1e300, TempsRetirer = 1e300;
  for (int32_t E = 0; E < Essais; ++E) {
    double Debut = SecondesMur();
    for (const std::vector<uint8_t>& A : Affectations) Executer(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, A);
    TempsAffecter = std::min(TempsAffecter, SecondesMur() - Debut);
    Ecart |= TableRelationsRessourceMatiere.NombreLignes() !=
             Avant + static_cast<int32_t>(Professeurs.size() * Matieres.size());
    Debut = SecondesMur();
    Ecart |= !Executer(CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES, Retrait);
    TempsRetirer = std::min(TempsRetirer, SecondesMur() - Debut);
    Ecart |= TableRelationsRessourceMatiere.NombreLignes() != Avant;
  }

  // The yardstick: the same rows inserted, then deleted, each written through.
  double TempsInserer = 1e300, TempsSupprimer = 1e300;
  for (int32_t E = 0; E < Essais; ++E) {
    std::vector<uint32_t> Lignes;
    double Debut = SecondesMur();
    for (const uint32_t M : Matieres)
      for (const uint32_t P : Professeurs) {
        TypeRelationRessourceMatiere& R = TableRelationsRessourceMatiere.Ligne();
        R = TypeRelationRessourceMatiere{};
        R.GenreRessource = GR_Professeur;
        R.Ressource = P;
        R.Matiere = M;
        if (TableRelationsRessourceMatiere.Inserer()) Lignes.push_back(TableRelationsRessourceMatiere.NumeroCourant());
      }
    TempsInserer = std::min(TempsInserer, SecondesMur() - Debut);
    Debut = SecondesMur();
    for (const uint32_t N : Lignes) TableRelationsRessourceMatiere.SupprimerEnregistrement(N);
    TempsSupprimer = std::min(TempsSupprimer, SecondesMur() - Debut);
  }
  FermerBase();

  std::printf("realistic base x%d: %zu teachers assigned to %zu subjects, then taken back\n", Echelle,
              Professeurs.size(), Matieres.size());
  AfficherMesure("0x80330200, one request per subject", TempsAffecter, static_cast<int64_t>(Matieres.size()),
                 "requests");
  AfficherMesure("the same rows inserted", TempsInserer, static_cast<int64_t>(Professeurs.size() * Matieres.size()),
                 "rows");
  std::printf("ratio                                          %8.2f   (goal: at most 2)\n",
              TempsAffecter / TempsInserer);
  AfficherMesure("0x80330300, one request", TempsRetirer, 1, "request");
  AfficherMesure("the same rows deleted", TempsSupprimer, static_cast<int64_t>(Professeurs.size() * Matieres.size()),
                 "rows");
  std::printf("ratio                                          %8.2f   (goal: at most 2)\n",
              TempsRetirer / TempsSupprimer);
  if (Ecart) std::fprintf(stderr, "the relations did not come and go as asked\n");
  return Ecart ? 1 : 0;
}

// The courses' own commands on the realistic base of the generator, with the write-through on.
// Creation: 3,000 courses created through the central dispatcher (`ExecuterCommandeModification`,
// code 0x80190100: the request read, the rights, the command stack, the stamp, the answer), against
// inserting the same rows directly. Deletion: every course of the base deleted by one request
// (0x80190302: each course unplaced, its resource rows, parent relations, unavailabilities and
// grants removed, a piece's parent rebuilt), against deleting the same course, course-resource and
// parent rows directly. The rows are written to their files, not synced. Each figure is the best of
// a few runs, in the CPU time of the thread; each deletion run starts from a new base.
//
// Goals: creation at most 2x its yardstick, deletion at most 3x.
// Usage: Cours_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/CommandesCours.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"

namespace {

constexpr int32_t NombreCreations = 3000;

// A creation request: subject Matiere (identifier), 2 places, weeks 1 to 30, fixed.
std::vector<uint8_t> RequeteCreation(uint32_t Matiere) {
  std::vector<uint8_t> R(27);
  EcrireLE<uint32_t>(R.data(), Matiere);
  EcrireLE<int32_t>(R.data() + 4, 2);
  EcrireLE<int32_t>(R.data() + 8, 30);
  const TypeDomaineHebdomadaire S = TypeDomaineHebdomadaire::Semaines(1, 30);
  std::copy(S.Octets, S.Octets + 7, R.data() + 12);
  std::copy(S.Octets, S.Octets + 7, R.data() + 19);
  return R;
}

void SupprimerDirectement(TTableUniteBase& Table, uint32_t Numero, uint32_t Ident) {
  if (XiAllerA(Table.Magasin(), Numero)) Table.Supprimer(Ident);
}

// Deletes the courses a run made, not measured.
void OterCoursCrees(const std::vector<uint32_t>& Crees) {
  for (const uint32_t C : Crees)
    if (XiAllerA(TableCours.Magasin(), C))
      TableCours.Supprimer(static_cast<uint32_t>(TableCours.Ligne().Ident));
}

// A new realistic base in its own files (the previous one closed), for a run that deletes it all.
bool NouvelleBase(const TBancBase& Banc, int32_t Echelle) {
  static int32_t Numero = 0;
  FermerBase();
  const generateur::TypeOptionsGenerateur Options{generateur::TypeTailleBase::TB_Realiste, Echelle, 1};
  std::string Erreur;
  const std::string Nom = Banc.Dossier() + "/Suppression" + std::to_string(++Numero) + ".SMP";
  if (generateur::PreparerGrille(Options) && CreerNouvelleBase(Nom) &&
      generateur::RemplirBase(Options, Erreur))
    return true;
  std::fprintf(stderr, "the base was not made: %s\n", Erreur.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Cours_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  if (!XiAllerAuPremier(TableCours.Magasin(), 0)) return 1;
  const uint32_t Matiere = TableCours.Ligne().Matiere;
  const uint32_t IdentMatiere =
      static_cast<uint32_t>(TableMatieres.IdentDe(Matiere, offsetof(TypeMatiere, Ident)));
  const std::vector<uint8_t> Requete = RequeteCreation(IdentMatiere);

  int64_t LignesCreation = 0;
  int32_t Creees = 0;
  const double TempsCreation = Meilleur(Essais, [&] {
    std::vector<uint32_t> Crees;
    Crees.reserve(NombreCreations);
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (int32_t i = 0; i < NombreCreations; ++i)
      if (ExecuterCommandeModification(CM_CREER_COURS, 0, static_cast<uint32_t>(Requete.size()),
                                       Requete.data()))
        Crees.push_back(TableCours.NumeroCourant());
    const double Temps = Secondes() - Debut;
    LignesCreation = Serveur.Lignes;
    Creees = static_cast<int32_t>(Crees.size());
    OterCoursCrees(Crees);
    return Temps;
  });

  int64_t LignesInsertion = 0;
  const double TempsInsertion = Meilleur(Essais, [&] {
    std::vector<uint32_t> Crees;
    Crees.reserve(NombreCreations);
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (int32_t i = 0; i < NombreCreations; ++i) {
      InitialiserCours();
      TypeCours& C = TableCours.Ligne();
      C.Matiere = Matiere;
      C.Duree = 2;
      C.Semaines = C.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 30);
      C.NombreSemaines = 30;
      if (TableCours.Inserer()) Crees.push_back(TableCours.NumeroCourant());
    }
    const double Temps = Secondes() - Debut;
    LignesInsertion = Serveur.Lignes;
    OterCoursCrees(Crees);
    return Temps;
  });

  // Deletion: a new base for each run.
  const int32_t EssaisSuppression = std::min(Essais, 3);
  int64_t LignesSuppression = 0;
  int32_t CoursBase = 0;
  bool ToutSupprime = true;
  const double TempsSuppression = Meilleur(EssaisSuppression, [&] {
    if (!NouvelleBase(Banc, Echelle)) return 1e300;
    CoursBase = TableCours.NombreLignes();
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    ExecuterCommandeModification(CM_SUPPRIMER_TOUS_COURS, 0, 0, nullptr);
    const double Temps = Secondes() - Debut;
    LignesSuppression = Serveur.Lignes;
    ToutSupprime = ToutSupprime && TableCours.NombreLignes() == 0 && TableRelationsCours.NombreLignes() == 0;
    return Temps;
  });

  int64_t LignesDirectes = 0;
  const double TempsDirect = Meilleur(EssaisSuppression, [&] {
    if (!NouvelleBase(Banc, Echelle)) return 1e300;
    const std::vector<uint32_t> Relations = TableRelationsCours.Tous(),
                                Parentes = TableRelationsParenteCours.Tous(), Cours = TableCours.Tous();
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (const uint32_t N : Relations)
      if (XiAllerA(TableRelationsCours.Magasin(), N))
        TableRelationsCours.Supprimer(TableRelationsCours.Ligne().Ident);
    for (const uint32_t N : Parentes)
      if (XiAllerA(TableRelationsParenteCours.Magasin(), N))
        SupprimerDirectement(TableRelationsParenteCours, N,
                             static_cast<uint32_t>(TableRelationsParenteCours.Ligne().Ident));
    for (const uint32_t N : Cours)
      if (XiAllerA(TableCours.Magasin(), N))
        SupprimerDirectement(TableCours, N, static_cast<uint32_t>(TableCours.Ligne().Ident));
    const double Temps = Secondes() - Debut;
    LignesDirectes = Serveur.Lignes;
    return Temps;
  });
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %d courses created by request, %d courses deleted%s\n", Echelle, Creees,
              CoursBase, ToutSupprime ? "" : " (SOME ROWS LEFT)");
  AfficherMesure("creations through the dispatcher", TempsCreation, LignesCreation, "rows written");
  AfficherMesure("the same rows inserted", TempsInsertion, LignesInsertion, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 2)\n",
              TempsCreation / TempsInsertion);
  AfficherMesure("every course deleted by one request", TempsSuppression, LignesSuppression, "rows written");
  AfficherMesure("the same rows deleted", TempsDirect, LignesDirectes, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 3)\n",
              TempsSuppression / TempsDirect);
  return ToutSupprime && Creees == NombreCreations ? 0 : 1;
}

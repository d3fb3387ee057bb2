// The unavailability commands on the realistic base of the generator, with the write-through on:
//   - 2000 seeded entries and removals of overlapping ranges through 0x801D0001 and 0x801D0003 on one
//     teacher, then 0x801F0303 over every teacher, run through the central dispatcher;
//   - against writing the same rows directly: each row the commands wrote (inserted, changed or
//     deleted, as counted by the write-through) inserted into the table and deleted, both written
//     through.
// The rows are written to their files, not synced. Each figure is the best of a few runs, in the CPU
// time of the thread.
//
// Goal: the commands within 5x their yardstick.
// Usage: Indisponibilites_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SaisieIndisponibilites.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"

namespace {

std::vector<uint8_t> Demande(uint8_t Genre, const TypeDomaineHebdomadaire& D, int32_t J1, int32_t J2, int32_t P1,
                             int32_t P2) {
  std::vector<uint8_t> R(TailleDemandeIndisponibilite);
  R[0] = Genre;
  for (size_t i = 0; i < 7; ++i) R[1 + i] = D.Octets[i];
  EcrireLE<int32_t>(R.data() + 8, J1);
  EcrireLE<int32_t>(R.data() + 12, J2);
  EcrireLE<int32_t>(R.data() + 16, P1);
  EcrireLE<int32_t>(R.data() + 20, P2);
  return R;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Indisponibilites_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  // Every row reaches its file on both sides; the disk's syncs, one per request on one side and one
  // per row on the other, would measure the disk instead.
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  std::vector<uint32_t> Professeurs;
  ParcourirRessourcesDeGenre(GR_Professeur, NoterRessourceCourante, &Professeurs);
  std::vector<int32_t> Idents;
  for (const uint32_t P : Professeurs) Idents.push_back(IdentRessource(P));
  std::vector<uint8_t> Ensemble(4 + 4 * Idents.size());
  EcrireLE<int32_t>(Ensemble.data(), static_cast<int32_t>(Idents.size()));
  for (size_t i = 0; i < Idents.size(); ++i) EcrireLE<int32_t>(Ensemble.data() + 4 + 4 * i, Idents[i]);

  // The seeded requests: ranges of a few days and places, weeks in runs, entries twice as often.
  struct TypeRequete {
    uint32_t Code;
    std::vector<uint8_t> Donnees;
  };
  std::vector<TypeRequete> Requetes;
  uint32_t Graine = 20261215;
  const auto Suivant = [&](uint32_t N) {
    Graine = Graine * 1103515245u + 12345u;
    return static_cast<int32_t>((Graine >> 16) % N);
  };
  for (int i = 0; i < 2000; ++i) {
    const int32_t J1 = Suivant(static_cast<uint32_t>(NombreJours)), J2 = J1 + Suivant(static_cast<uint32_t>(NombreJours - J1));
    const int32_t P1 = Suivant(static_cast<uint32_t>(NombrePlacesParJour));
    const int32_t P2 = P1 + Suivant(static_cast<uint32_t>(NombrePlacesParJour - P1));
    const int32_t S1 = 1 + Suivant(52), S2 = S1 + Suivant(static_cast<uint32_t>(53 - S1));
    const uint32_t Code = Suivant(3) == 0 ? CM_RETIRER_INDISPONIBILITE_RESSOURCE : CM_ENTRER_INDISPONIBILITE_RESSOURCE;
    Requetes.push_back({Code, Demande(static_cast<uint8_t>(Suivant(2)), TypeDomaineHebdomadaire::Semaines(S1, S2),
                                      J1, J2, P1, P2)});
  }
  const uint32_t Professeur = static_cast<uint32_t>(Idents.front());

  int64_t LignesCommandes = 0;
  const double TempsCommandes = MeilleurePasse(Essais, 1, [&] {
    Serveur.Lignes = 0;
    for (const TypeRequete& R : Requetes)
      ExecuterCommandeModification(R.Code, Professeur, static_cast<uint32_t>(R.Donnees.size()), R.Donnees.data());
    ExecuterCommandeModification(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES, 0, static_cast<uint32_t>(Ensemble.size()),
                                 Ensemble.data());
    LignesCommandes = Serveur.Lignes;
  });
  // As many rows written directly: half inserted, then deleted.
  const uint32_t Element = Professeurs.front();
  const double TempsDirect = MeilleurePasse(Essais, 1, [&] {
    std::vector<int32_t> Inserees;
    for (int64_t i = 0; i < LignesCommandes / 2; ++i) {
      TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
      I = TypeIndisponibilite{};
      I.Element = Element;
      I.Genre = GenreIndispoStricte;
      I.PlaceDebut = static_cast<uint32_t>(i % NombrePlaces);
      I.PlaceFin = I.PlaceDebut;
      I.Domaine = TypeDomaineHebdomadaire::Semaines(1, 52);
      if (TableIndisponibilitesRessources.Inserer()) Inserees.push_back(I.Ident);
    }
    for (const int32_t Ident : Inserees)
      if (TrouverIndisponibiliteRessources(static_cast<uint32_t>(Ident)))
        TableIndisponibilitesRessources.Supprimer(static_cast<uint32_t>(Ident));
  });
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %zu teachers, %d places\n", Echelle, Professeurs.size(), NombrePlaces);
  AfficherMesure("2000 requests 0x801D0001/3, then 0x801F0303", TempsCommandes, LignesCommandes,
                 "rows written");
  AfficherMesure("the same number of rows inserted, deleted", TempsDirect, LignesCommandes, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 5)\n", TempsCommandes / TempsDirect);
  return 0;
}

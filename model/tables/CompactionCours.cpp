#include "model/tables/CompactionCours.h"

#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/MemosCours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "platform/Collation.h"

namespace {

std::string TexteMemoDe(uint32_t Cours) {
  TRetourPosition Retour(TableCours);
  return XiAllerA(TableCours.Magasin(), Cours) ? TexteMemoCoursCourant() : std::string();
}

bool MemesMemos(uint32_t A, uint32_t B) {
  const std::string MA = TexteMemoDe(A), MB = TexteMemoDe(B);
  return plateforme::ComparerChaines1252(reinterpret_cast<const uint8_t*>(MA.data()), MA.size(),
                             reinterpret_cast<const uint8_t*>(MB.data()), MB.size()) == 0;
}

// The rows of course record Cours, in the relations' index 2 order (kind, resource, creation).
std::vector<TypeRelationCours> RelationsDe(uint32_t Cours) {
  std::vector<TypeRelationCours> Lignes;
  if (!TableRelationsCours.Existe()) return Lignes;
  TRetourPosition Retour(TableRelationsCours);
  TypeRelationCours& L = TableRelationsCours.Ligne();
  L = TypeRelationCours{};
  L.Cours = Cours;
  for (const uint32_t N : TableRelationsCours.Collecter(IndexCoursRelationCours,
                                                         [Cours](const TypeRelationCours& R) { return R.Cours == Cours; })) {
    XiAllerA(TableRelationsCours.Magasin(), N);
    Lignes.push_back(L);
  }
  return Lignes;
}

// Every row of A has in B the row of the same resource and rank, with the same weeks, and B has no
// more rows. Index 2 orders each course's rows by kind, resource and creation, so the rows of one
// resource come together and in rank order in both lists: the lists match one to one.
bool MemesRessources(uint32_t A, uint32_t B) {
  const std::vector<TypeRelationCours> RA = RelationsDe(A), RB = RelationsDe(B);
  if (RA.size() != RB.size()) return false;
  for (size_t i = 0; i < RA.size(); ++i)
    if (RA[i].Ressource != RB[i].Ressource || RA[i].Semaines != RB[i].Semaines) return false;
  return true;
}

bool EtatNeutre(uint8_t Etat) { return Etat == EC_Echec || Etat == EC_APoser; }

}  // namespace

uint8_t ComparerCours(uint32_t A, uint32_t B, uint16_t Masque) {
  if (!TableCours.Existe()) return 0;
  TRetourPosition Retour(TableCours);
  if (!XiAllerA(TableCours.Magasin(), A)) return 0;
  const TypeCours CA = TableCours.Ligne();
  if (!XiAllerA(TableCours.Magasin(), B)) return 0;
  const TypeCours CB = TableCours.Ligne();
  const bool BPlace = EstEtatPlace(CB.Etat);
  const auto Teste = [Masque](uint16_t Bit) { return (Masque & Bit) != 0; };
  uint8_t Resultat = 0;
  if (Teste(CompareDuree) && CA.Duree != CB.Duree) Resultat = DifferenceRessources;
  else if (Teste(CompareMatiere) && CA.Matiere != CB.Matiere) Resultat = DifferenceRessources;
  else if (Teste(CompareTypologie) && CA.Typologie != CB.Typologie) Resultat = DifferenceReglages;
  else if (Teste(ComparePonderation) && CA.Ponderation != CB.Ponderation) Resultat = DifferenceReglages;
  else if (Teste(ComparePonderation2) && CA.Ponderation2 != CB.Ponderation2) Resultat = DifferenceReglages;
  else if (Teste(CompareModeAcces) && CA.ModeAcces != CB.ModeAcces) Resultat = DifferenceReglages;
  else if (Teste(CompareProprietaire) && VueChaineCourte(CA.Proprietaire) != VueChaineCourte(CB.Proprietaire))
    Resultat = DifferenceReglages;
  else if (Teste(CompareMemo) && !MemesMemos(A, B)) Resultat = DifferenceReglages;
  else if (Teste(CompareSite) && CA.Site != CB.Site) Resultat = DifferenceReglages;
  else if (Teste(CompareFlottant) && CA.Flottant != CB.Flottant) Resultat = DifferenceReglages;
  else if (Teste(CompareModeSemaines) && CA.ModeSemaines != CB.ModeSemaines) Resultat = DifferenceReglages;
  else if (Teste(CompareEtat) && CA.Etat != CB.Etat && !(EtatNeutre(CA.Etat) && EtatNeutre(CB.Etat)) &&
           !(EstEtatPlace(CA.Etat) && EstEtatPlace(CB.Etat)))
    Resultat = DifferencePlacement;
  else if (Teste(ComparePlace) && BPlace && CA.Place != CB.Place) Resultat = DifferencePlacement;
  else if (Teste(CompareSemainesPlacees) && BPlace && !(CA.SemainesPlacees & CB.SemainesPlacees).EstVide())
    Resultat = DifferencePlacement;
  if (Teste(CompareRessources) && CB.Flottant != 0 && (Resultat & 4) == 0 && !MemesRessources(A, B))
    Resultat |= DifferenceRessources;
  return Resultat;
}

void CalculerDifferencesFractionnement() {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  TRetourPosition Retour(TableCours);
  if (!TrouverCoursParent()) return;
  const uint32_t Parent = TableCours.NumeroCourant();
  std::vector<uint32_t> Pieces;
  ParcourirCoursEtFils(
      [](void* Liste) {
        static_cast<std::vector<uint32_t>*>(Liste)->push_back(TableCours.NumeroCourant());
        return false;
      },
      &Pieces, false);
  uint8_t D = 0;
  for (size_t Premier = 0; Premier + 1 < Pieces.size(); ++Premier)
    for (size_t Autre = Premier + 1; Autre < Pieces.size() && D != DifferenceRessources; ++Autre)
      D |= ComparerCours(Pieces[Premier], Pieces[Autre], MasqueDifferencesStockees);
  Pieces.insert(Pieces.begin(), Parent);
  for (const uint32_t Cours : Pieces) {
    if (!XiAllerA(TableCours.Magasin(), Cours) || TableCours.Ligne().Differences == D) continue;
    TableCours.Ligne().Differences = D;
    TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident));
  }
}

namespace {
uint32_t GNiveauTraitement = 0;
}  // namespace

uint32_t NiveauTraitementCours() { return GNiveauTraitement; }
void EntrerTraitementCours() { ++GNiveauTraitement; }
void SortirTraitementCours() {
  if (GNiveauTraitement > 0) --GNiveauTraitement;
}

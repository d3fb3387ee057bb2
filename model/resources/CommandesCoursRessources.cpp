// The resource commands of the courses: a resource joins a course, leaves it, or replaces another in
// a set of courses. Each goes through the placement's period change of the current resource and course
// (model/placement/ServicePlacement.h), which rewrites the relation rows and keeps the course placed
// where it can; these commands only choose the weeks.
//
// A replacement may be asked to run many times over: the count comes from a client and is bounded.
#include <algorithm>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"

namespace {

constexpr CodeCommandeModification CodeAjout = 0x80190501, CodeRemplacement = 0x80190502, CodeRetrait = 0x80190503;

// Saves the positions of the courses, the resources and the course-resource rows for its life.
class TPositionsRessourcesCours {
 public:
  TPositionsRessourcesCours() {
    TableCours.Empiler();
    TableRessources.Empiler();
    TableRelationsCours.Empiler();
  }
  ~TPositionsRessourcesCours() {
    TableRelationsCours.Depiler();
    TableRessources.Depiler();
    TableCours.Depiler();
  }
  TPositionsRessourcesCours(const TPositionsRessourcesCours&) = delete;
  TPositionsRessourcesCours& operator=(const TPositionsRessourcesCours&) = delete;
};

// The weeks of the current course, of its parent for a piece.
TypeDomaineHebdomadaire SemainesDuCoursOuParent() {
  if (CoursCourant().GenreCours != GC_Piece) return CoursCourant().Semaines;
  TRetourPosition Garde(TableCours);
  TrouverCoursParent();  // a piece without parent stays current
  return CoursCourant().Semaines;
}

// The period change of resource record Ressource in course record Cours with the record Changement;
// False when either is missing.
bool ChangerPeriode(uint32_t Ressource, uint32_t Cours, TypeChangementPeriodeRessource& Changement) {
  if (!TableRessources.Existe() || !XiAllerA(TableRessources.Magasin(), Ressource) ||
      !XiAllerA(TableCours.Magasin(), Cours))
    return false;
  return ChangerPeriodeCoursCourant(Changement);
}

// The relation row of course record Cours with resource record Ressource (its first), 0 when none;
// the relations' position is left on it.
uint32_t RelationCours(uint32_t Cours, uint32_t Ressource) {
  return TableRelationsCours.Existe() && TrouverNiemeRelationCours(Cours, Ressource, 1)
             ? TableRelationsCours.NumeroCourant()
             : 0;
}

// A replacement in each course of Liste: the old resource A (0: none) leaves it on the weeks where
// the new one N (0: none) can come, and N joins it there. Liste becomes the courses concerned.
void RemplacerDansCours(uint32_t A, uint32_t N, TypeEnsembleTrie& Liste, uint8_t Octet12, uint8_t Octet4) {
  TRetourPosition GardeRessources(TableRessources), GardeCours(TableCours), GardeRelations(TableRelationsCours);
  const TypeDomaineHebdomadaire D = DomaineCourant;
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  EnsembleVider(Liste);
  for (const uint32_t C : Cours) {
    uint32_t Nouvelle = N;
    TypeDomaineHebdomadaire W = DomaineToutesSemaines;
    bool Couvre = true;
    if (Nouvelle != 0) {
      if (!XiAllerA(TableRessources.Magasin(), Nouvelle) || !XiAllerA(TableCours.Magasin(), C)) continue;
      uint32_t Relation = 0;
      TypeDomaineHebdomadaire X = DomaineToutesSemaines;
      if (A != 0 && (Relation = RelationCours(C, A)) != 0) X = TableRelationsCours.Ligne().Semaines;
      XiAllerA(TableCours.Magasin(), C);
      const TypeDomaineHebdomadaire Y = SemainesDuCoursOuParent();
      const TypeDomaineHebdomadaire Demande = Y & X & D;
      CalculerSemainesRessourceCours(false, Demande, 0, W, Relation);
      Couvre = W == Demande;
    }
    if (!XiAllerA(TableCours.Magasin(), C)) continue;
    uint32_t Cible = C;
    if (CoursCourant().Flottant != 0 && CoursCourant().GenreCours == GC_Piece && TrouverCoursParent())
      Cible = TableCours.NumeroCourant();
    W = W & CoursCourant().Semaines;
    bool Retire = true;
    if (A != 0) {
      if (RelationCours(Cible, A) == 0) continue;
      W = W & TableRelationsCours.Ligne().Semaines;
      XiAllerA(TableCours.Magasin(), Cible);
      Retire = RetraitRessourceCours(A, W, Nouvelle != 0 ? 1 : 0);
      EnsembleAjouter(C, Liste);
    }
    if (!XiAllerA(TableCours.Magasin(), Cible)) continue;
    if (NombreRessourcesDuCours() == 0 && Nouvelle == 0) Nouvelle = A;
    if (Retire && Nouvelle != 0 && (Octet12 != 0 || !Couvre) && XiAllerA(TableRessources.Magasin(), Nouvelle)) {
      XiAllerA(TableCours.Magasin(), Cible);
      TypeDomaineHebdomadaire Presentes;
      SemainesRessourceDansCours(TableRessources.Ligne().Genre == GR_Groupe, Presentes);
      const TypeDomaineHebdomadaire V = W & Presentes;
      XiAllerA(TableCours.Magasin(), Cible);
      if (!(!W.EstVide() && V == W && Octet4 != 1) && AjoutRessourceCours(Nouvelle, W - V, Octet12))
        EnsembleAjouter(C, Liste);
    }
  }
}

}  // namespace

bool AjoutRessourceCours(uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines, uint8_t Option) {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (Ressource == 0 || Cours == 0 || !DroitsRequete().PeutModifierCours()) return false;
  if (RessourceBloqueCoursCourant(Ressource)) return false;
  TCommandeEmpilee Commande(CodeAjout);
  TPositionsRessourcesCours Positions;
  if (!XiAllerA(TableRessources.Magasin(), Ressource) || !XiAllerA(TableCours.Magasin(), Cours)) return false;
  auto Contexte = CreerContexteChangementPeriode();
  TypeChangementPeriodeRessource& Changement = Contexte->Enregistrement;
  Changement.SemainesAjout = Semaines & SemainesDuCoursOuParent();
  Changement.CreerRelation = 1;
  Changement.ForcerAjout = Option;
  const bool Resultat = ChangerPeriode(Ressource, Cours, Changement);
  LibererContexteChangementPeriode(Contexte);
  return Resultat;
}

bool RetraitRessourceCours(uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines, uint8_t Option) {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (Ressource == 0 || Cours == 0) return true;
  if (!DroitsRequete().PeutModifierCours() || RessourceBloqueCoursCourant(Ressource)) return false;
  TCommandeEmpilee Commande(CodeRetrait);
  bool Succes = false;
  {
    TPositionsRessourcesCours Positions;
    if (!XiAllerA(TableRessources.Magasin(), Ressource) || !XiAllerA(TableCours.Magasin(), Cours)) return false;
    auto Contexte = CreerContexteChangementPeriode();
    TypeChangementPeriodeRessource& Changement = Contexte->Enregistrement;
    Changement.SemainesRetrait = DomaineCourant & Semaines & SemainesDuCoursOuParent();
    Changement.ForcerRetrait = Option;
    Succes = ChangerPeriode(Ressource, Cours, Changement) && Changement.NombreCoursModifies == 1;
    LibererContexteChangementPeriode(Contexte);
  }
  XiAllerA(TableCours.Magasin(), Cours);
  return Succes;
}

bool RemplacerRessources(uint32_t Ancienne, const TypeEnsembleTrie& Nouvelles, TypeEnsembleTrie& Cours,
                         uint8_t /*Octet20: carried, no effect*/, int32_t Repetitions, uint8_t Octet12, uint8_t Octet4) {
  if (Ancienne == 0 && Nouvelles.Nombre == 0) return false;
  TCommandeEmpilee Commande(CodeRemplacement);
  TRetourPosition Garde(TableRessources);
  if (Nouvelles.Nombre == 0) {
    RemplacerDansCours(Ancienne, 0, Cours, Octet12, Octet4);
  } else {
    TypeEnsembleTrie Concernes, Copie;
    EnsembleInitialiser(Concernes);
    EnsembleInitialiser(Copie);
    const int32_t Fois = std::clamp(Repetitions, 0, RepetitionsRemplacementMaximum);
    const std::vector<uint32_t> Nouveaux(Nouvelles.Elements, Nouvelles.Elements + Nouvelles.Nombre);
    for (const uint32_t N : Nouveaux)
      for (int32_t i = 0; i < Fois; ++i) {
        EnsembleCopier(Cours, Copie);
        RemplacerDansCours(Ancienne, N, Copie, Octet12, Octet4);
        EnsembleUnir(Copie, Concernes);
      }
    EnsembleCopier(Concernes, Cours);
    EnsembleLiberer(Copie);
    EnsembleLiberer(Concernes);
  }
  RepondreEnsembleCours(CodeRemplacement, Cours);
  return false;
}

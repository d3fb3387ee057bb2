/*
 * Applies a request that adds a resource to courses on some weeks and withdraws it on others. The
 * two public entry points, for the current course and for a list of courses, open a command, run
 * the change on a course or on the pieces of a split one, then bring the split parent's rows up to
 * date and send the answer. The work on one course first clips a copy of the request, then edits
 * the relation rows found for the resource or creates one. The steps communicate through the
 * current positions of the course, resource and relation tables, so guards put these back after a
 * walk. The request itself carries the count of changed courses from one course to the next.
 */
#include "model/placement/ChangementPeriode.h"

#include "model/placement/ModificationPeriode.h"
#include "model/placement/SemainesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/PlacementCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"

#include <algorithm>
#include <vector>

namespace {

using TypeDomaine = TypeDomaineHebdomadaire;

// An empty set comes back empty without a search.
TypeDomaine SemainesLibresPourAjout(const TypeDomaine& Semaines) {
  TypeDomaine Libres;
  if (!Semaines.EstVide()) SemainesLibresRessource(true, Semaines, 1, 0, Libres);
  return Libres;
}

// The current relation row pushed for the guard's life.
class TRelationEmpilee {
 public:
  // Copying is disabled so that one push is matched by exactly one pop.
  TRelationEmpilee() { EmpilerRelationCoursCourante(); }
  ~TRelationEmpilee() { DepilerRelationCoursCourante(); }
  TRelationEmpilee(const TRelationEmpilee&) = delete;
  TRelationEmpilee& operator=(const TRelationEmpilee&) = delete;
};

// The record numbers of the rows joining resource record Ressource to course record Cours, in key
// order, at most Maximum of them (a damaged table holding more stops there).
std::vector<uint32_t> RangeesRessource(uint32_t Cours, uint32_t Ressource, uint32_t Maximum) {
  // The numbers are gathered before a row changes, because rows are found by rank and a row that
  // disappears during the edits would shift the ranks after it.
  std::vector<uint32_t> Rangees;
  for (uint32_t N = 1; N <= Maximum && TrouverNiemeRelationCours(Cours, Ressource, N); ++N)
    Rangees.push_back(TableRelationsCours.NumeroCourant());
  return Rangees;
}

// The weeks of relation row Numero; none once it is gone.
TypeDomaine SemainesRangee(uint32_t Numero) {
  // The empty answer for a vanished row lets the caller count its former weeks as withdrawn.
  return XiAllerA(TableRelationsCours.Magasin(), Numero) ? TableRelationsCours.Ligne().Semaines : TypeDomaine{};
}

// M applied to relation row Numero of the current course; the weeks it holds afterwards.
TypeDomaine AppliquerSurRangee(uint32_t Numero, const TypeModificationPeriodeCours& M) {
  if (!XiAllerA(TableRelationsCours.Magasin(), Numero)) return {};
  AppliquerModificationPeriodeRelation(M, 0);
  return SemainesRangee(Numero);
}

// A room group's rows: weeks added fill them in key order, then at most one row more; weeks
// withdrawn leave them from the last one. True when a row was met or made.
bool ChangerSalleMultiple(const TypeChangementPeriodeRessource& T, uint32_t Cours, uint32_t Ressource,
                          const TypeCours& C, int32_t NombreSalles) {
  const bool Mobile = C.Flottant != 0;
  // Rows met beyond the room count are never walked: a damaged table gets no further row.
  const uint32_t Borne = static_cast<uint32_t>(std::max<int32_t>(NombreSalles, 0)) + 1;
  bool Agi = false;
  if (!T.SemainesAjout.EstVide()) {
    // Reste holds the weeks that no row has taken yet.
    TypeDomaine Reste = T.SemainesAjout;
    const std::vector<uint32_t> Rangees = RangeesRessource(Cours, Ressource, Borne);
    // Meeting a row is enough to count as acting, even if the row ends up unchanged.
    Agi = !Rangees.empty();
    for (const uint32_t Numero : Rangees) {
      if (Reste.EstVide()) break;
      TypeModificationPeriodeCours M{};
      // A fixed course takes the weeks as placed weeks only. A floating one takes them as its own
      // weeks, and also as placed weeks when it is placed.
      if (EstCoursPlace(C) || !Mobile) M.SemainesPlaceesAjoutees = Reste;
      if (Mobile) M.SemainesAjoutees = Reste;
      M.RetirerDesRessources = 1;
      const TypeDomaine Avant = SemainesRangee(Numero);
      // Only the weeks the row gained leave Reste. With Reste {3,4,5} and a row going from {1,2}
      // to {1,2,3}, {4,5} pass to the next row. A week the row already held is no gain, so it
      // passes on too and can take another room.
      Reste = Reste - (AppliquerSurRangee(Numero, M) - Avant);
    }
    // With 3 rooms the search reads up to 4 rows: 2 rows found allow one more, 3 or 4 allow none.
    if (!Reste.EstVide() && T.CreerRelation != 0 && Rangees.size() < static_cast<size_t>(std::max(NombreSalles, 0))) {
      // The rows above may have changed what is free, so the remainder is cut again for a placed
      // course. The input is a copy because Reste also receives the result.
      if (EstCoursPlace(C)) SemainesLibresRessource(true, TypeDomaine(Reste), 1, 0, Reste);
      if (!Reste.EstVide()) Agi = AjouterRessourceAuCours(Cours, Ressource, Reste) || Agi;
    }
  }
  if (!T.SemainesRetrait.EstVide()) {
    TypeDomaine Reste = T.SemainesRetrait;
    const std::vector<uint32_t> Rangees = RangeesRessource(Cours, Ressource, Borne);
    Agi = Agi || !Rangees.empty();
    for (auto It = Rangees.rbegin(); It != Rangees.rend() && !Reste.EstVide(); ++It) {
      TypeModificationPeriodeCours M{};
      if (Mobile)
        M.SemainesRetirees = Reste;
      else
        M.SemainesPlaceesRetirees = Reste;
      M.RetirerDesRessources = 1;
      const TypeDomaine Avant = SemainesRangee(*It);
      // Avant must be read before the change. With Reste {4,5} and a last row {5,6} that loses 5,
      // {4} is left for the row before it.
      Reste = Reste - (Avant - AppliquerSurRangee(*It, M));
    }
  }
  return Agi;
}

// An empty course list freed with its holder.
struct TEnsembleVide {
  TypeEnsembleTrie E;
  TEnsembleVide() { EnsembleInitialiser(E); }
  ~TEnsembleVide() { EnsembleLiberer(E); }
  TEnsembleVide(const TEnsembleVide&) = delete;
  TEnsembleVide& operator=(const TEnsembleVide&) = delete;
};

// Returning false lets the walk go on to the next piece. The pieces share one request, so its
// count adds up over them.
bool ChangerPieceCourante(void* Argument) {
  ChangerPeriodeRessourceCours(*static_cast<TypeChangementPeriodeRessource*>(Argument));
  return false;
}

bool CoursEtRessourceCourants() {
  return TableCours.Existe() && TableCours.NumeroCourant() != 0 && TableRessources.Existe() &&
         TableRessources.NumeroCourant() != 0;
}

// The change of the current course, or of each piece of a split parent (the parent stays current).
void ChangerCoursOuPieces(TypeChangementPeriodeRessource& Q) {
  if (TableCours.Ligne().GenreCours == GC_Parent)
    ParcourirCoursEtFils(ChangerPieceCourante, &Q, false);
  else
    ChangerPeriodeRessourceCours(Q);
}

}  // namespace

// The order matters: rights first, then the course's need for the resource, the course's weeks,
// the locked weeks, and last the free weeks, which are searched only for what is left. T stays
// clipped even when the answer is false.
bool VerifierChangementPeriode(TypeChangementPeriodeRessource& T) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0 || !TableRessources.Existe() ||
      TableRessources.NumeroCourant() == 0)
    return false;
  const uint32_t Cours = TableCours.NumeroCourant(), Ressource = TableRessources.NumeroCourant();
  if (!T.SemainesAjout.EstVide() && !PlacesRessourceCouranteModifiables()) T.SemainesAjout = {};
  if (!T.SemainesRetrait.EstVide() && !RessourceCouranteRetirable()) T.SemainesRetrait = {};

  // A copy, since reading the parent below moves the courses table.
  const TypeCours C = TableCours.Ligne();
  const bool Mobile = C.Flottant != 0;
  if (!T.SemainesRetrait.EstVide() && T.ForcerRetrait == 0 && TableRelationsCours.Existe()) {
    TRetourPosition Retour(TableRelationsCours);
    if (TrouverNiemeRelationCours(Cours, Ressource, 1)) {
      TypeDomaine Garde = TableRelationsCours.Ligne().Semaines - T.SemainesRetrait;
      // For a fixed course, weeks outside its placed weeks do not count as cover. A row on 1 to 10
      // in a course placed on 1 to 5, losing 1 to 5, keeps 6 to 10 but leaves nothing in common,
      // so the withdrawal is dropped unless the resource can be spared.
      if (!Mobile) Garde = Garde & C.SemainesPlacees;
      if (Garde.EstVide() && !RessourceNonIndispensable()) T.SemainesRetrait = {};
    }
  }

  TypeDomaine DuCours = C.Semaines;
  if (Mobile && C.GenreCours == GC_Piece) {
    TRetourPosition Retour(TableCours);
    DuCours = DomaineCoursParent();
  }
  T.SemainesAjout = T.SemainesAjout & DuCours;
  T.SemainesRetrait = T.SemainesRetrait & DuCours;
  if (T.SemainesAjout.EstVide() && T.SemainesRetrait.EstVide()) return false;

  if (ParametresBase) {
    const TypeDomaine& Verrou = ParametresBase->DomaineVerrouillage();
    T.SemainesAjout = T.SemainesAjout - Verrou;
    T.SemainesRetrait = T.SemainesRetrait - Verrou;
  }
  if (!T.SemainesAjout.EstVide()) {
    const TypeDomaine Libres = SemainesLibresPourAjout(T.SemainesAjout);
    // If {1,2,3} is asked and {1,3} is free, the course is refused whole, its withdrawal included.
    // With ForcerAjout the addition becomes {1,3}, and if nothing is free the withdrawal can still
    // go ahead alone.
    if (T.ForcerAjout == 0 && Libres != T.SemainesAjout) return false;
    T.SemainesAjout = Libres;
  }
  return !T.SemainesAjout.EstVide() || !T.SemainesRetrait.EstVide();
}

bool RecalculerRelationRessourceParente(void*) {
  RecalculerRelationCoursParent(TableRessources.NumeroCourant());
  return false;
}

void ChangerPeriodeRessourceCours(TypeChangementPeriodeRessource& Q) {
  // The check clips this copy, so one course's limits do not shrink the request for the courses
  // that follow.
  TypeChangementPeriodeRessource Controle = Q;
  if (!VerifierChangementPeriode(Controle)) return;
  if (!TableRelationsCours.Existe()) return;
  // Counted in advance, and taken back at the end if the resource could not join and no row was
  // met or made.
  ++Q.NombreCoursModifies;
  const uint32_t Cours = TableCours.NumeroCourant(), Ressource = TableRessources.NumeroCourant();
  const TypeCours C = TableCours.Ligne();
  const TypeRessource R = TableRessources.Ligne();
  const bool Mobile = C.Flottant != 0;
  const bool Groupe = R.Genre == GR_Groupe;
  const bool SalleMultiple = R.Genre == GR_Salle && R.NombreSalles >= 2;

  std::vector<uint32_t> Liste;
  {
    TRetourPosition Retour(TableRessources);
    if (Groupe) ParcourirRessourcesLiees(false, NoterRessourceCourante, &Liste);
  }
  // The requested resource joins its own members, and duplicates are removed so that each is
  // handled once.
  Liste.push_back(Ressource);
  std::sort(Liste.begin(), Liste.end());
  Liste.erase(std::unique(Liste.begin(), Liste.end()), Liste.end());

  // Whether a row of the course was met or made / whether a resource could not join.
  bool Agi = false, Manque = false;
  {
    TRelationEmpilee Relation;
    TRetourPosition RetourRessource(TableRessources);
    for (const uint32_t X : Liste) {
      // Each resource starts again from the checked sets, because the branches below cut T
      // further.
      TypeChangementPeriodeRessource T = Controle;
      if (SalleMultiple && X == Ressource) {
        const bool Rangee = ChangerSalleMultiple(T, Cours, Ressource, C, R.NombreSalles);
        Agi = Agi || Rangee;
        // Only an addition can be missed; withdrawing a resource that has no row is no failure.
        Manque = Manque || (!Rangee && !T.SemainesAjout.EstVide());
      } else if (TrouverNiemeRelationCours(Cours, X, 1)) {
        TypeModificationPeriodeCours M{};
        if (Mobile) {
          M.SemainesAjoutees = T.SemainesAjout;
          M.SemainesRetirees = T.SemainesRetrait;
          if (EstCoursPlace(C)) M.SemainesPlaceesAjoutees = T.SemainesAjout;
        } else {
          M.SemainesPlaceesAjoutees = T.SemainesAjout;
          M.SemainesPlaceesRetirees = T.SemainesRetrait;
        }
        M.RetirerDesRessources = 1;
        AppliquerModificationPeriodeRelation(M, 0);
        Agi = true;
      } else if (T.CreerRelation != 0 && !T.SemainesAjout.EstVide()) {
        if (!XiAllerA(TableRessources.Magasin(), X)) continue;
        // Members are cut to their own free weeks here, while a group's own row keeps the weeks
        // already checked.
        if (TableRessources.Ligne().Genre != GR_Groupe)
          SemainesLibresRessource(true, TypeDomaine(T.SemainesAjout), 1, 0, T.SemainesAjout);
        // A group's member is not added again on weeks when it is already in the course.
        if (Groupe) {
          TypeDomaine Deja;
          SemainesRessourceDuCours(Deja);
          T.SemainesAjout = T.SemainesAjout - Deja;
        }
        // The requested resource becomes current again before the addition, as the lines above
        // stood on X.
        XiAllerA(TableRessources.Magasin(), Ressource);
        if (!T.SemainesAjout.EstVide()) {
          if (AjouterRessourceAuCours(Cours, X, T.SemainesAjout)) {
            ActualiserRessourcesDuCoursPlace(1, TypeDomaine{}, false);
            Agi = true;
          }
        }
      } else if (!T.SemainesAjout.EstVide()) {
        Manque = true;
      }
    }
  }
  // The course is not counted when a resource could not join and nothing of it changed: once,
  // however many of a group's members could not, and never for a course whose rows changed.
  if (Manque && !Agi) --Q.NombreCoursModifies;
  // The range test relies on the numeric order of the kinds, from group to second part.
  if (Agi && R.Genre >= GR_Groupe && R.Genre <= GR_Partie2) CompacterRelationsCours(true);
}

bool ChangerPeriodeRessourceCoursCourant(TypeChangementPeriodeRessource& Q) {
  TCommandeEmpilee Commande(CM_CHANGER_PERIODE_COURS_COURANT);
  Q.NombreCoursModifies = 0;
  if (CoursEtRessourceCourants()) {
    const uint8_t GenreCours = TableCours.Ligne().GenreCours;
    ChangerCoursOuPieces(Q);
    // A split course that did not change is left as it stands: a refusal writes nothing.
    if (GenreCours != GC_Simple && Q.NombreCoursModifies != 0) {
      {
        TCoursEmpile Garde;
        if (TrouverCoursParent()) {
          const uint32_t Ressource = TableRessources.NumeroCourant();
          const uint8_t Genre = TableRessources.Ligne().Genre;
          // A group's change may touch the rows of many members, so the parent's resource rows are
          // refreshed together. Otherwise only this resource's row is recomputed, plus those of
          // the groups that a class or part belongs to.
          if (Genre == GR_Groupe) {
            ActualiserRelationsRessourcesCoursCourant();
          } else {
            RecalculerRelationCoursParent(Ressource);
            if (Genre >= GR_Classe && Genre <= GR_Partie2)
              ParcourirRessourcesParentes(GR_Groupe, RecalculerRelationRessourceParente, nullptr);
          }
        }
      }
      // Run once the guard has given back the course that was current, not from the parent.
      CompacterCoursCourant(false, false);
    }
  }
  const bool Succes = Q.NombreCoursModifies != 0;
  // The answer goes out even without a current course or resource, with status 0.
  const TEnsembleVide Vide;
  const std::vector<uint8_t> Donnees = EncoderChangementPeriode(Q, Vide.E, Vide.E);
  RepondreRequete(CM_CHANGER_PERIODE_COURS_COURANT, Succes ? 1 : 0, Donnees, false);
  return Succes;
}

bool ChangerPeriodeListeCours(TypeChangementPeriodeRessource& Q, TypeEnsembleTrie& CoursDemandes,
                              const TypeEnsembleTrie& CoursNonModifies) {
  TCommandeEmpilee Commande(CM_CHANGER_PERIODE_LISTE_COURS);
  Q.NombreCoursModifies = 0;
  TEnsembleVide Hauts;
  CoursOuParents(CoursDemandes, Hauts.E);
  {
    TCoursEmpile Garde;
    // Read from a copy: the compactions below may dissolve courses of the list.
    const std::vector<uint32_t> Cours(CoursDemandes.Elements,
                                      CoursDemandes.Elements + std::max(CoursDemandes.Nombre, 0));
    if (TableRessources.Existe() && TableRessources.NumeroCourant() != 0 && TableCours.Existe()) {
      // The parents of the courses that changed: only they are recomputed and compacted, once each.
      std::vector<uint32_t> Parents;
      for (size_t I = 0; I < Cours.size(); ++I) {
        if (!XiAllerA(TableCours.Magasin(), Cours[I])) continue;
        // A rise in the count is the sign that this course changed. If pieces 12 and 13 of parent
        // 10 both change, 10 is noted once.
        const int32_t Avant = Q.NombreCoursModifies;
        ChangerCoursOuPieces(Q);
        const uint32_t Haut = Hauts.E.Elements[I];
        if (Q.NombreCoursModifies != Avant && std::find(Parents.begin(), Parents.end(), Haut) == Parents.end())
          Parents.push_back(Haut);
      }
      for (const uint32_t N : Parents) {
        // A course that stands alone is its own entry here and needs no recomputing, so it is
        // passed over.
        if (!XiAllerA(TableCours.Magasin(), N) || TableCours.Ligne().GenreCours != GC_Parent) continue;
        ActualiserRelationsRessourcesCoursCourant();
        CompacterCoursCourant(false, false);
      }
    }
  }
  // Must follow the compactions, which decide which courses still exist.
  RemplacerCoursDisparus(CoursDemandes, Hauts.E);
  RepondreRequete(CM_CHANGER_PERIODE_LISTE_COURS, 1, EncoderChangementPeriode(Q, CoursDemandes, CoursNonModifies),
                  false);
  return true;
}

/*
 * Checks and carries out the joining of a class or part to a group and its removal, keeping the
 * courses of the group in step. A request is decoded into two record numbers and a set of weeks,
 * then passed to one of two operations. Each operation checks first, changes the relation between
 * the two resources next, and touches the courses and marks the base modified only if that
 * relation really changed. Position guards put the current rows back, so callers keep their place
 * in the tables.
 */
#include "model/resources/CompositionGroupes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/CompatibilitesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/GroupesSalles.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"

namespace {

// A missing resource gives kind 0, so callers must read Existe to tell it from a real kind, and
// only after the call.
uint8_t GenreDe(uint32_t Ressource, bool& Existe) {
  TRetourPosition Garde(TableRessources);
  Existe = Ressource != 0 && XiAllerA(TableRessources.Magasin(), Ressource);
  return Existe ? TableRessources.Ligne().Genre : 0;
}

bool ClasseOuPartie(uint8_t Genre) { return Genre == GR_Classe || EstPartie(Genre); }

// The resources ParcourirRessourcesLiees(Mode) reaches from resource record Ressource.
std::vector<uint32_t> Liees(uint32_t Ressource, bool Mode) {
  std::vector<uint32_t> R;
  TRetourPosition Garde(TableRessources);
  if (XiAllerA(TableRessources.Magasin(), Ressource)) ParcourirRessourcesLiees(Mode, NoterRessourceCourante, &R);
  return R;
}

// The courses of group record Groupe but the parents of split courses.
std::vector<uint32_t> CoursDuGroupe(uint32_t Groupe) {
  std::vector<uint32_t> R;
  TRetourPosition Garde(TableCours);
  for (const uint32_t C : CoursAvecRessource(Groupe))
    if (XiAllerA(TableCours.Magasin(), C) && TableCours.Ligne().GenreCours != GC_Parent) R.push_back(C);
  return R;
}

// The component joins (Ajout) or leaves each course of the group; an inaccessible course only has
// its group rows reconciled.
void SuivreDansCours(uint32_t Composante, uint32_t Groupe, bool Ajout) {
  TRetourPosition GardeCours(TableCours), GardeRessources(TableRessources);
  const TypeDomaineHebdomadaire Domaine = DomaineCourant;
  // The list is complete before the first edit, so changing the relations of a course cannot
  // disturb the loop; each record is looked up again in case it has gone.
  for (const uint32_t C : CoursDuGroupe(Groupe)) {
    if (!XiAllerA(TableCours.Magasin(), C)) continue;
    if (CoursCourantInaccessible()) {
      CompacterRelationsCours(true);
      continue;
    }
    if (Ajout) {
      AjoutRessourceCours(Composante, DomaineToutesSemaines, 0);
    } else {
      // Removal runs with the current weeks widened to all of them, so the component leaves the
      // whole course whatever weeks were requested; the requested weeks are put back before the
      // next course.
      DomaineCourant = DomaineToutesSemaines;
      RetraitRessourceCours(Composante, DomaineToutesSemaines, 0);
      DomaineCourant = Domaine;
    }
  }
}

}  // namespace

uint8_t ControleAjoutComposante(uint32_t Composante, uint32_t Groupe) {
  bool ExisteC = false, ExisteG = false;
  const uint8_t GenreC = GenreDe(Composante, ExisteC), GenreG = GenreDe(Groupe, ExisteG);
  uint8_t Code = !ExisteC || Composante == Groupe ? ComposanteAbsente
                 : !ClasseOuPartie(GenreC)        ? ComposanteDeGenreRefuse
                                                  : ComposanteAcceptee;
  // The verdict on the group overrides the one on the component: a component of a refused kind
  // with a missing group gives ComposanteAbsente, while a missing component with a class in place
  // of the group gives ComposanteDeGenreRefuse.
  if (!ExisteG)
    Code = ComposanteAbsente;
  else if (GenreG != GR_Groupe)
    Code = ComposanteDeGenreRefuse;
  if (Code != ComposanteAcceptee) return Code;
  const std::vector<uint32_t> Membres = Liees(Groupe, false);
  // Record 0 and the group itself can turn up among the candidates and must not count as members.
  const auto Membre = [&](uint32_t R) {
    return R != 0 && R != Groupe && std::find(Membres.begin(), Membres.end(), R) != Membres.end();
  };
  // Gathers the related resources, the component and its class, so a part is refused when its
  // class already belongs to the group.
  std::vector<uint32_t> Proches = Liees(Composante, true);
  Proches.push_back(Composante);
  {
    TRetourPosition Garde(TableRessources);
    if (XiAllerA(TableRessources.Magasin(), Composante)) Proches.push_back(ClasseDeRessourceCourante());
  }
  if (std::any_of(Proches.begin(), Proches.end(), Membre)) return ComposanteDejaDansGroupe;
  // A course clash is reported before an unavailability when both apply.
  if (!RessourcesCompatibles(Composante, Groupe)) return ComposanteEnConflit;
  if (!DisponibilitesCompatibles(Composante, Groupe)) return ComposanteIndisponible;
  return ComposanteAcceptee;
}

bool PeutRetirerComposante(uint32_t Groupe) {
  TRetourPosition Garde(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), Groupe)) return true;
  // The last component cannot leave a group that still has courses: one component and one course
  // refuse, two components or no course allow. Parents of split courses count here, unlike in
  // CoursDuGroupe.
  return NombreRessourcesLiees() != 1 || CoursAvecRessource(Groupe).empty();
}

bool AjouterComposanteAuGroupe(uint32_t Composante, uint32_t Groupe) {
  TCommandeEmpilee Commande(CM_AJOUTER_COMPOSANTE_AU_GROUPE);
  TRetourPosition GardeRessources(TableRessources), GardeCours(TableCours);
  if (ControleAjoutComposante(Composante, Groupe) != ComposanteAcceptee) return false;
  if (CreerRelationRessources(Groupe, Composante)) {
    SuivreDansCours(Composante, Groupe, true);
    MarquerBaseModifiee();
  }
  return true;
}

bool SoustraireComposanteDuGroupe(uint32_t Composante, uint32_t Groupe) {
  TCommandeEmpilee Commande(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE);
  TRetourPosition GardeRessources(TableRessources), GardeCours(TableCours),
      GardeRelations(TableRelationsRessources);
  bool ExisteC = false, ExisteG = false;
  // The kinds are read before ExisteC and ExisteG are tested, because GenreDe fills them.
  if (!PeutRetirerComposante(Groupe) || !ClasseOuPartie(GenreDe(Composante, ExisteC)) ||
      GenreDe(Groupe, ExisteG) != GR_Groupe || !ExisteC || !ExisteG)
    return false;
  bool Supprimee = false;
  {
    TCommandeEmpilee Suppression(CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES);
    // The relation may be stored in either order, so both are tried. The deletion stands before
    // Supprimee in the condition so that a first success does not skip the second one.
    for (const auto& [X, Y] : {std::pair{Groupe, Composante}, std::pair{Composante, Groupe}})
      if (TrouverRelationRessources(X, Y)) Supprimee = SupprimerRelationRessources() || Supprimee;
  }
  if (Supprimee) {
    SuivreDansCours(Composante, Groupe, false);
    MarquerBaseModifiee();
  }
  // Also true when no relation was found; the courses are then left alone.
  return true;
}

bool ExecuterCommandeCompositionGroupes(uint32_t Requete, uint32_t /*Valeur*/, uint32_t Taille,
                                        const void* Parametre) {
  if (Requete != CM_AJOUTER_COMPOSANTE_AU_GROUPE && Requete != CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE) return false;
  TLecteurRequete Lecteur(Parametre, Taille);
  // The reads consume the request in sequence, so their order is its layout: component, group,
  // weeks.
  const uint32_t Composante = RessourceDIdent(Lecteur.Cardinal());
  const uint32_t Groupe = RessourceDIdent(Lecteur.Cardinal());
  const TypeDomaineHebdomadaire Semaines = Lecteur.Domaine();
  if (Composante == 0 || Groupe == 0) return false;
  // Set only once both resources are known, and before the operation, which reads it while
  // updating the courses.
  DomaineCourant = Semaines;
  return Requete == CM_AJOUTER_COMPOSANTE_AU_GROUPE ? AjouterComposanteAuGroupe(Composante, Groupe)
                                                    : SoustraireComposanteDuGroupe(Composante, Groupe);
}

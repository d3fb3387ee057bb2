/*
 * Adds, copies, trims and removes the rows that tie resources to courses.
 * `ExecuterCommandeRelationsCours` reads a request, checks access, journals it and calls one of
 * the operations, which other code may also call directly. The operations work on the current
 * records of the tables, so every lookup moves state that the others share. Guard objects
 * therefore save the current course, resource or relation row and put it back on each way out.
 * Trimming a row to no weeks at all turns into its removal, and removing a row from a parent
 * course can reach its pieces too.
 */
#include "model/tables/CommandesRelationsCours.h"

#include <array>
#include <cstring>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"

namespace {

// Tested first by the operations below, so that they refuse, or do nothing, while one of the three
// tables does not exist.
bool TablesPretesCommandesRelationsCours() {
  return TableRelationsCours.Existe() && TableCours.Existe() && TableRessources.Existe();
}

// Keeps the current resource on the resources' stack for its life.
class TRessourceGarde {
 public:
  TRessourceGarde() { EmpilerRessourceCourante(); }
  ~TRessourceGarde() { DepilerRessourceCourante(); }
  // A copy would pop the stack a second time for a single push.
  TRessourceGarde(const TRessourceGarde&) = delete;
  TRessourceGarde& operator=(const TRessourceGarde&) = delete;
};

// Holds back the refresh of the resources that each row added to a course runs, until `Actualiser`
// runs it once for the course; put back whatever ends the copy.
class TActualisationDifferee {
 public:
  // Inside the initialisers, Differer is the parameter. Setting a null routine hands back the one
  // in place, kept in Routine; without deferral Routine stays null, and each added row refreshes
  // as usual.
  explicit TActualisationDifferee(bool Differer)
      : Differer(Differer), Routine(Differer ? DefinirActualisationRessourcesCours(nullptr) : nullptr) {}
  ~TActualisationDifferee() { Rendre(); }
  TActualisationDifferee(const TActualisationDifferee&) = delete;
  TActualisationDifferee& operator=(const TActualisationDifferee&) = delete;

  // Called for added rows only. If none was added, `Actualiser` just puts the routine back.
  void Noter() { Ajoutee = true; }

  void Actualiser(uint32_t Cours) {
    // The routine goes back in place before it is run.
    Rendre();
    if (!Ajoutee || Routine == nullptr) return;
    // The routine takes no argument and works on the current course, so the course must be made
    // current; the guards then restore the course, the resource and the relation row.
    TCoursEmpile Garde;
    TRessourceGarde GardeRessource;
    TRetourPosition Retour(TableRelationsCours);
    if (XiAllerA(TableCours.Magasin(), Cours)) Routine();
  }

 private:
  void Rendre() {
    // Clearing the flag makes a second call do nothing. The destructor, running after
    // `Actualiser`, therefore cannot overwrite a routine set in the meantime.
    if (Differer) DefinirActualisationRessourcesCours(Routine);
    Differer = false;
  }

  bool Differer;
  TypeActualiserRessourcesCours Routine;
  bool Ajoutee = false;
};

// Pushes a command code for its life.
class TCommande {
 public:
  explicit TCommande(CodeCommandeModification Code) { EmpilerCommande(Code); }
  // Pops on early returns and exceptions alike. When operations nest, the outer code keeps the
  // depth above 0 until the whole work is done, so an inner pop does not bring on the sync point.
  ~TCommande() { DepilerCommande(); }
  TCommande(const TCommande&) = delete;
  TCommande& operator=(const TCommande&) = delete;
};

// The records of the rows of course record Cours in the relations' index 2 order (kind, resource,
// creation); the relations' position kept.
std::vector<uint32_t> RelationsDuCours(uint32_t Cours) {
  TRetourPosition Retour(TableRelationsCours);
  // The working record serves as the search key. With its other fields zeroed, the walk starts at
  // the course's first row and stops at the first row of another course. Collecting the numbers
  // first lets callers change rows without disturbing the walk.
  RelationCoursCourante() = TypeRelationCours{};
  RelationCoursCourante().Cours = Cours;
  return TableRelationsCours.Collecter(IndexCoursRelationCours,
                                       [Cours](const TypeRelationCours& R) { return R.Cours == Cours; });
}

// Removing a row of a parent from its pieces: the parent's row and the pieces' course walk.
struct TypeRetraitPieces {
  uint32_t LigneParent;
};

// Reloads the parent's row for each piece, because the search for the piece's matching row starts
// from that working record. A piece without such a row is left alone.
bool RetirerDeLaPiece(void* Argument) {
  const auto& A = *static_cast<TypeRetraitPieces*>(Argument);
  TRetourPosition Retour(TableRelationsCours);
  if (XiAllerA(TableRelationsCours.Magasin(), A.LigneParent) && TrouverRelationCoursCourante())
    RetirerRessourceDuCours(false);
  return false;
}

// The argument is the caller's AvecFils flag, passed by address, so it must outlive the walk.
bool RetirerLigneVisitee(void* Argument) {
  RetirerRessourceDuCours(*static_cast<bool*>(Argument));
  return false;
}

// Cuts the visited row down to the weeks where the course is placed. With weeks 1 to 10 placed, a
// row on 3 to 5 is untouched, a row on 8 to 12 becomes 8 to 10, and a row on 11 to 12 is deleted.
bool AjusterLigneVisitee(void*) {
  const TypeDomaineHebdomadaire Placees = TableCours.Ligne().SemainesPlacees;
  const TypeDomaineHebdomadaire Semaines = RelationCoursCourante().Semaines;
  // Nothing lies outside the placed weeks, so the row is not written at all.
  if ((Semaines - Placees).EstVide()) return false;
  const TypeDomaineHebdomadaire Communes = Semaines & Placees;
  if (Communes.EstVide())
    SupprimerRelationCoursCourante();
  else
    ModifierPresenceRessourceCours(Communes);
  return false;
}

// A room resource counts as a group from two rooms up. The resources' position is restored, since
// callers still rely on it.
bool RessourceEstGroupeDeSalles(uint32_t Ressource) {
  TRetourPosition Retour(TableRessources);
  return XiAllerA(TableRessources.Magasin(), Ressource) && TableRessources.Ligne().Genre == GR_Salle &&
         TableRessources.Ligne().NombreSalles > 1;
}

// The access rule of the requests: the right to modify courses, and course record Cours (when not 0)
// one the user may work on.
bool CoursAccessible(uint32_t Cours) {
  // The general right comes first, and applies even when no course is named.
  if (!DroitsRequete().PeutModifierCours()) return false;
  if (Cours == 0 || !TableCours.Existe()) return true;
  TRetourPosition Retour(TableCours);
  return !XiAllerA(TableCours.Magasin(), Cours) || !CoursCourantInaccessible();
}

// The course record of relation row Ident, 0 when none; the relations' position kept.
uint32_t CoursDeLaLigne(uint32_t Ident, uint32_t& Ligne) {
  TRetourPosition Retour(TableRelationsCours);
  // Ligne and the answer are both set to 0, so an unknown identifier never leaves an old row
  // number with the caller.
  if (!TrouverRelationCours(Ident)) return Ligne = 0;
  Ligne = TableRelationsCours.NumeroCourant();
  return RelationCoursCourante().Cours;
}

// With number 0 the command is journaled with an empty list, so a request that found no record
// still leaves its entry.
void Journaliser(uint8_t Genre, CodeCommandeModification Code, uint32_t Numero) {
  const std::array<uint32_t, 1> Un{Numero};
  JournaliserModification(Genre, Code, Numero == 0 ? std::span<const uint32_t>{} : std::span<const uint32_t>(Un));
}

// Course, resource and weeks at 0, 4 and 8 of a request.
struct TypeCoursRessource {
  // Record numbers, already translated from the identifiers that the request carries.
  uint32_t Cours, Ressource;
  TypeDomaineHebdomadaire Semaines;
};
TypeCoursRessource LireCoursRessource(TLecteurRequete& Lecteur) {
  TypeCoursRessource R;
  // Each read moves the reader on, so these statements must keep the order of the data.
  R.Cours = ChercherCours(Lecteur.Cardinal());
  R.Ressource = RessourceDIdent(Lecteur.Cardinal());
  R.Semaines = Lecteur.Domaine();
  return R;
}

}  // namespace

// Acts on the current relation row and replaces its weeks. True means the row was dealt with,
// which includes its removal when no week remains.
bool ModifierPresenceRessourceCours(const TypeDomaineHebdomadaire& Semaines) {
  if (!TablesPretesCommandesRelationsCours() || TableRelationsCours.NumeroCourant() == 0) return false;
  if (!DroitsRequete().PeutModifierCours()) return false;
  const uint32_t Ligne = TableRelationsCours.NumeroCourant();
  XiAllerA(TableRelationsCours.Magasin(), Ligne);  // the working record as stored
  TCoursEmpile Garde;
  if (!XiAllerA(TableCours.Magasin(), RelationCoursCourante().Cours)) return false;
  TCommande Commande(CM_MODIFIER_PRESENCE_RESSOURCE_COURS);
  const TypeCours& C = TableCours.Ligne();
  // A course whose Flottant is not 0 keeps the weeks as asked; otherwise only placed weeks count.
  // Asking for 1 to 10 with 5 to 20 placed keeps 5 to 10, and with 15 to 20 placed keeps nothing,
  // so the row goes.
  const TypeDomaineHebdomadaire Retenues = C.Flottant != 0 ? Semaines : Semaines & C.SemainesPlacees;
  // Stays at four zero bytes when the row was removed or could not be written; otherwise it
  // carries the row's identifier.
  std::array<uint8_t, 4> Reponse{};
  if (Retenues.EstVide()) {
    RetirerRessourceDuCours(false);
  } else {
    RelationCoursCourante().Semaines = Retenues;
    if (TableRelationsCours.Modifier(RelationCoursCourante().Ident))
      std::memcpy(Reponse.data(), &RelationCoursCourante().Ident, 4);
  }
  // Sent while this operation's code is still on the command stack, since the guard pops it only
  // at the end of the function.
  RepondreRequete(CM_MODIFIER_PRESENCE_RESSOURCE_COURS, 1, Reponse, false);
  return true;
}

// Removes the current relation row, and with AvecFils the matching rows of a parent's pieces. The
// answer is False whether or not a row went, so it says nothing of success; the request dispatcher
// answers True by itself.
bool RetirerRessourceDuCours(bool AvecFils) {
  if (!TablesPretesCommandesRelationsCours() || TableRelationsCours.NumeroCourant() == 0) return false;
  TCommande Commande(CM_RETIRER_RESSOURCE_DU_COURS);
  TCoursEmpile Garde;
  const uint32_t Ligne = TableRelationsCours.NumeroCourant();
  // The course is read from the row while the row still exists, and made current for the walk and
  // the calculation below.
  const bool Parent = XiAllerA(TableCours.Magasin(), RelationCoursCourante().Cours) &&
                      TableCours.Ligne().GenreCours == GC_Parent;
  if (Parent && AvecFils) {
    TypeRetraitPieces A{Ligne};
    // The pieces go first, because each of their rows is looked up from the parent's row. The
    // position is then set on that row again, as the deletion acts on the current one.
    ParcourirCoursEtFils(RetirerDeLaPiece, &A, false);
    XiAllerA(TableRelationsCours.Magasin(), Ligne);
  }
  SupprimerRelationCoursCourante();
  // Comes after the deletion, so that the differences are worked out without the removed row.
  if (Parent) CalculerDifferencesFractionnement();
  return false;
}

// Rewrites the destination's own rows first, then adds or removes the difference. Three rows to
// copy onto five rewrite three and remove two; five onto three rewrite three and add two.
bool DupliquerRelationsCours(uint32_t Source, uint32_t Destination, const TypeDomaineHebdomadaire& Semaines,
                             bool SansInaccessibles) {
  if (!TablesPretesCommandesRelationsCours()) return false;
  TCommande Commande(CM_DUPLIQUER_RELATIONS_COURS);
  TCoursEmpile Garde;
  TRetourPosition Retour(TableRelationsCours);
  // The destination's rows open to reuse; Suivante counts those already taken.
  const std::vector<uint32_t> Libres = RelationsDuCours(Destination);
  size_t Suivante = 0;
  // The source's rows as they are now: the loop below may change the destination's, which may be
  // the source itself.
  std::vector<TypeRelationCours> Lignes;
  for (const uint32_t N : RelationsDuCours(Source))
    if (XiAllerA(TableRelationsCours.Magasin(), N)) Lignes.push_back(RelationCoursCourante());
  // Each row added refreshes the marks of every resource of the course: quadratic in its resources.
  // With write-through off (the export's reshaping) nothing sees the marks in between, and they are
  // unions, so the copy refreshes them once at its end instead.
  TActualisationDifferee Differee(!EcritureImmediate);
  for (const TypeRelationCours& L : Lignes) {
    if (SansInaccessibles && RessourceInaccessible(L.Ressource)) continue;
    // A source row with no week in common with Semaines is skipped without using up a destination
    // row.
    const TypeDomaineHebdomadaire W = L.Semaines & Semaines;
    if (W.EstVide()) continue;
    // When source and destination are the same course, kept rows move up. With rows A, B and C and
    // B filtered out, the first stays A, the second becomes C and the third is removed below.
    if (Suivante < Libres.size()) {
      if (!XiAllerA(TableRelationsCours.Magasin(), Libres[Suivante++])) continue;
      RelationCoursCourante().Ressource = L.Ressource;
      RelationCoursCourante().GenreRessource = L.GenreRessource;
      RelationCoursCourante().Cours = Destination;
      RelationCoursCourante().Semaines = W;
      // The row keeps its identifier. The second call trims the new weeks to the destination's
      // placed weeks, and may remove the row if none is left.
      if (TableRelationsCours.Modifier(RelationCoursCourante().Ident)) ModifierPresenceRessourceCours(W);
    } else if (AjouterRessourceAuCours(Destination, L.Ressource, W)) {
      Differee.Noter();
    }
  }
  Differee.Actualiser(Destination);
  // The rows left over lose their resource, in the pieces too. The course is checked again because
  // the steps above may have changed what a collected number holds.
  for (; Suivante < Libres.size(); ++Suivante)
    if (XiAllerA(TableRelationsCours.Magasin(), Libres[Suivante]) &&
        RelationCoursCourante().Cours == Destination)
      RetirerRessourceDuCours(true);
  return false;
}

// Widens the resource's first row in the course, or adds a row when it has none.
bool AjouterSemainesRessourceAuCours(uint32_t Cours, uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines) {
  if (!TablesPretesCommandesRelationsCours()) return false;
  TCommande Commande(CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS);
  TCoursEmpile Garde;
  TRessourceGarde GardeRessource;
  if (Cours == 0 || Ressource == 0 || !XiAllerA(TableCours.Magasin(), Cours) ||
      !XiAllerA(TableRessources.Magasin(), Ressource))
    return false;
  // All three limits apply: a current domain of 1 to 20, requested weeks 5 to 30 and course weeks
  // 10 to 40 give 10 to 20.
  const TypeDomaineHebdomadaire W = DomaineCourant & Semaines & TableCours.Ligne().Semaines;
  // A group of rooms gets a new row even if it already has one. For other resources, the search
  // also loads the row found as the working record, which the lines below change.
  if (RessourceEstGroupeDeSalles(Ressource) || !TrouverNiemeRelationCours(Cours, Ressource, 1))
    return AjouterRessourceAuCours(Cours, Ressource, W);
  // A union, so no week is lost: 1 to 12 widened by 10 to 20 becomes 1 to 20.
  RelationCoursCourante().Semaines = RelationCoursCourante().Semaines | W;
  return TableRelationsCours.Modifier(RelationCoursCourante().Ident);
}

// Removes only the first row of the resource in the course; further rows of the same resource
// stay, and so do those of the pieces.
bool RetirerRessourceCours(uint32_t Cours, uint32_t Ressource) {
  if (!TablesPretesCommandesRelationsCours()) return false;
  TCommande Commande(CM_RETIRER_RESSOURCE_COURS);
  TCoursEmpile Garde;
  TRessourceGarde GardeRessource;
  if (Cours != 0 && Ressource != 0 && XiAllerA(TableCours.Magasin(), Cours) &&
      XiAllerA(TableRessources.Magasin(), Ressource) && TrouverNiemeRelationCours(Cours, Ressource, 1))
    RetirerRessourceDuCours(false);
  return false;
}

// Works on the current course, which the caller must have set. True means that the walk ran, even
// over a course without rows.
bool RetirerRessourcesDuCours(bool AvecFils) {
  if (!TablesPretesCommandesRelationsCours() || TableCours.NumeroCourant() == 0) return false;
  TCommande Commande(CM_RETIRER_RESSOURCES_DU_COURS);
  TCoursEmpile Garde;
  ParcourirRelationsCoursCourant(RetirerLigneVisitee, &AvecFils, true);
  return true;
}

void RetirerToutesRelationsCours() {
  if (!TablesPretesCommandesRelationsCours()) return;
  TCommande Commande(CM_RETIRER_TOUTES_RELATIONS_COURS);
  // False, because the walk covers the pieces' rows as well; each goes when it is visited.
  bool AvecFils = false;
  ParcourirToutesRelationsCours(RetirerLigneVisitee, &AvecFils, false);
}

// The caller must have made the course current. No command code is pushed here; a row that is
// trimmed pushes its own.
void AjusterRelationsAuxSemainesDuCours() {
  if (!TablesPretesCommandesRelationsCours() || TableCours.NumeroCourant() == 0) return;
  ParcourirRelationsCoursCourant(AjusterLigneVisitee, nullptr, true);
}

// Each case reads all its data before it changes anything, so data that is too short throws while
// the tables are still untouched. After that come the access check, the journal and the operation.
bool ExecuterCommandeRelationsCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATIONS_COURS_PAR_DEFAUT:
      CreerRelationsCoursParDefaut();
      return true;
    case CM_AJOUTER_RESSOURCE_AU_COURS: {
      const TypeCoursRessource R = LireCoursRessource(Lecteur);
      if (!CoursAccessible(R.Cours)) return false;
      TCoursEmpile Garde;
      TRessourceGarde GardeRessource;
      const bool Succes = AjouterRessourceAuCours(R.Cours, R.Ressource, R.Semaines);
      // Journaled after the addition, because the new row's number is not known before. A failure
      // is journaled without a number.
      Journaliser(JournalRelationsCours, Requete, Succes ? TableRelationsCours.NumeroCourant() : 0);
      return Succes;
    }
    case CM_DUPLIQUER_RELATIONS_COURS: {
      // Declarators are evaluated from left to right, so the source is read at 0 and the
      // destination at 4. As arguments of a single call, the two reads would have no fixed order.
      const uint32_t Source = ChercherCours(Lecteur.Cardinal()), Destination = ChercherCours(Lecteur.Cardinal());
      const TypeDomaineHebdomadaire Semaines = Lecteur.Domaine();
      const bool SansInaccessibles = Lecteur.Octet() != 0;
      if (!CoursAccessible(Destination)) return false;
      Journaliser(JournalCours, Requete, Source);
      if (Source == 0 || Destination == 0) return false;
      TCoursEmpile Garde;
      TRessourceGarde GardeRessource;
      return DupliquerRelationsCours(Source, Destination, Semaines, SansInaccessibles);
    }
    // Valeur is the identifier of the relation row; the data holds the weeks for one command and
    // the AvecFils byte for the other.
    case CM_MODIFIER_PRESENCE_RESSOURCE_COURS:
    case CM_RETIRER_RESSOURCE_DU_COURS: {
      TypeDomaineHebdomadaire Semaines;
      bool AvecFils = false;
      if (Requete == CM_MODIFIER_PRESENCE_RESSOURCE_COURS)
        Semaines = Lecteur.Domaine();
      else
        AvecFils = Lecteur.Octet() != 0;
      uint32_t Ligne = 0;
      // An unknown identifier gives course 0 and row 0: the general right is still checked and the
      // command journaled, then the answer is False.
      const uint32_t Cours = CoursDeLaLigne(Valeur, Ligne);
      if (!CoursAccessible(Cours)) return false;
      Journaliser(JournalRelationsCours, Requete, Ligne);
      if (Ligne == 0) return false;
      TCoursEmpile Garde;
      TRessourceGarde GardeRessource;
      // Finds the row again by its identifier and runs the lambda with it current, as both
      // operations expect.
      return TableRelationsCours.AppliquerDIdent(TrouverRelationCours, Valeur, [&] {
        if (Requete == CM_MODIFIER_PRESENCE_RESSOURCE_COURS) return ModifierPresenceRessourceCours(Semaines);
        RetirerRessourceDuCours(AvecFils);
        return true;
      });
    }
    case CM_RETIRER_TOUTES_RELATIONS_COURS:
      // No single course is named, so only the general right to modify courses is checked.
      if (!CoursAccessible(0)) return false;
      JournaliserCommande(Requete);
      RetirerToutesRelationsCours();
      return true;
    case CM_RETIRER_RESSOURCES_DU_COURS: {
      const bool AvecFils = Lecteur.Octet() != 0;
      const uint32_t Cours = ChercherCours(Valeur);
      if (!CoursAccessible(Cours)) return false;
      Journaliser(JournalCours, Requete, Cours);
      if (Cours == 0) return false;
      TCoursEmpile Garde;
      // `RetirerRessourcesDuCours` takes no course, so this one must be current before the call.
      return XiAllerA(TableCours.Magasin(), Cours) && RetirerRessourcesDuCours(AvecFils);
    }
    case CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS:
    case CM_RETIRER_RESSOURCE_COURS: {
      const TypeCoursRessource R = LireCoursRessource(Lecteur);
      // A second domain follows the common block. It must be read for both commands, before the
      // shared domain is replaced.
      const TypeDomaineHebdomadaire Domaine = Lecteur.Domaine();
      if (!CoursAccessible(R.Cours)) return false;
      Journaliser(JournalCours, Requete, R.Cours);
      TCoursEmpile Garde;
      TRessourceGarde GardeRessource;
      // `AjouterSemainesRessourceAuCours` intersects with this global, so it is set before the
      // call. It keeps the new value after the request.
      DomaineCourant = Domaine;
      if (Requete == CM_RETIRER_RESSOURCE_COURS) return RetirerRessourceCours(R.Cours, R.Ressource);
      return AjouterSemainesRessourceAuCours(R.Cours, R.Ressource, R.Semaines);
    }
    default:
      return false;
  }
}

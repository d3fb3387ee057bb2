/*
 * Keeps the rows that tie a class or part to a contribution, with an optional calendar and its
 * value, and a tick. In memory a row refers to the other tables by record number, while its stored
 * form holds identifiers; the two conversions translate between them. Received commands are
 * resolved to record numbers and passed to the same public routines that local callers use. Writes
 * insert the pair or change the row already there, and bulk work collects record numbers before
 * touching a row. The row buffer doubles as the search key, so the routines that search stack the
 * current position first.
 */
#include "model/resources/RelationsApportPeriode.h"

#include <string>
#include <vector>

#include "model/resources/Calendriers.h"
#include "model/resources/Ressources.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/TypologiesCours.h"
#include "runtime/Arbres.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationApportPeriode> TableRelationsApportPeriode(CT_RAP);

namespace {

uint8_t GTamponRelationsApportPeriode[TailleLigneRelationApportPeriode];
std::unique_ptr<TVerificateurRelationApportPeriode> GVerificateurRelationsApportPeriode;

// This is both the current row and the place where a search key is prepared: the indexes read
// their key parts from these fields. Filling it for a search therefore overwrites what the current
// row showed.
TypeRelationApportPeriode& RelationApportPeriodeCourante() {
  return TableRelationsApportPeriode.Ligne();
}

// Answers a record number; the callers below take 0 as not found.
uint32_t ApportDIdent(uint32_t Ident) {
  return TableApportsMatiere.ChercherIdent(IndexIdentApport, offsetof(TypeApportMatiere, Ident), Ident);
}
uint32_t NumeroCalendrierDIdent(uint32_t Ident) {
  return TableCalendriers.ChercherIdent(IndexIdentCalendrier, offsetof(TypeCalendrier, Ident), Ident);
}
// The way back, from record number to identifier. The callers also use it as an existence test, an
// answer of 0 meaning that the contribution is not there.
int32_t IdentApport(uint32_t Apport) {
  return TableApportsMatiere.IdentDe(Apport, offsetof(TypeApportMatiere, Ident));
}
int32_t IdentCalendrier(uint32_t Calendrier) {
  return TableCalendriers.IdentDe(Calendrier, offsetof(TypeCalendrier, Ident));
}
// The structure of the typology of contribution record Apport (1, lectures, without typology).
uint8_t StructureApport(uint32_t Apport) {
  if (!TableApportsMatiere.Existe() || Apport == 0) return 1;
  EmpilerApportMatiereCourant();
  const uint32_t Typologie =
      XiAllerA(TableApportsMatiere.Magasin(), Apport) ? TableApportsMatiere.Ligne().Typologie : 0;
  // The typology was copied out before this, as the row shown changes again once the former
  // contribution is back.
  DepilerApportMatiereCourant();
  return Typologie != 0 ? StructureTypologieCours(Typologie) : 1;
}

// Turns a stored row into the current row. Answering False refuses a row whose resource,
// contribution or calendar can't be resolved.
bool ConvertirLectureRelationsApportPeriode(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion needs no content, so the buffer isn't read.
  if (Operation == OperationSuppression) return true;
  const uint32_t Ressource = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalagePeriodeRessource));
  const uint32_t Apport = ApportDIdent(LireLE<uint32_t>(Tampon + DecalagePeriodeApport));
  const uint32_t IdentCal = LireLE<uint32_t>(Tampon + DecalagePeriodeCalendrier);
  const uint32_t Calendrier = IdentCal != 0 ? NumeroCalendrierDIdent(IdentCal) : 0;
  // Calendar identifier 0 means no calendar and is accepted. A non-zero identifier that resolves
  // to 0 names an unknown calendar, and the row is refused rather than loaded as if it had none.
  if (Ressource == 0 || Apport == 0 || (IdentCal != 0 && Calendrier == 0)) return false;
  TypeRelationApportPeriode& R = RelationApportPeriodeCourante();
  // Done after the checks, so a refused row leaves the buffer as it was.
  R = TypeRelationApportPeriode{};
  R.Ident = static_cast<int32_t>(Ident);
  R.Ressource = Ressource;
  R.Apport = Apport;
  R.Calendrier = Calendrier;
  // A value only has meaning with its calendar: a stored value of 12 without a calendar is read as
  // 0. The writing conversion applies the same rule.
  R.Valeur = Calendrier != 0 ? LireLE<int32_t>(Tampon + DecalagePeriodeValeur) : 0;
  R.Coche = Tampon[DecalagePeriodeCoche];
  return true;
}

bool ConvertirEcritureRelationsApportPeriode(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationApportPeriode& R = RelationApportPeriodeCourante();
  const int32_t Calendrier = IdentCalendrier(R.Calendrier);
  EcrireLE<int32_t>(Tampon + DecalagePeriodeRessource, IdentRessource(R.Ressource));
  EcrireLE<int32_t>(Tampon + DecalagePeriodeApport, IdentApport(R.Apport));
  EcrireLE<int32_t>(Tampon + DecalagePeriodeCalendrier, Calendrier);
  // Tests the identifier just written, not the record number, so the stored calendar and value
  // agree: when the first is 0, so is the second.
  EcrireLE<int32_t>(Tampon + DecalagePeriodeValeur, Calendrier != 0 ? R.Valeur : 0);
  Tampon[DecalagePeriodeCoche] = R.Coche;
  // The row takes the identifier it is stored under; later changes and deletions name the row by
  // it.
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterRelationsApportPeriodeApresLecture() {
  return CompleterTableApresLecture(CreerRelationsApportPeriodeParDefaut);
}

// The rows whose field Champ is Valeur, by the index on that field.
std::vector<uint32_t> LignesOu(int32_t Index, uint32_t TypeRelationApportPeriode::*Champ, uint32_t Valeur) {
  // The key is prepared in the row buffer, which loses its content. Callers stack the position
  // before calling and put it back afterwards.
  TypeRelationApportPeriode& R = RelationApportPeriodeCourante();
  R = TypeRelationApportPeriode{};
  R.*Champ = Valeur;
  return TableRelationsApportPeriode.Collecter(Index, [&](const TypeRelationApportPeriode& L) { return L.*Champ == Valeur; });
}

// Shared body of the three public walks. The record numbers are taken before the first call, so
// the action may delete rows, and the walk ends at the first True.
bool ParcourirOu(int32_t Index, uint32_t TypeRelationApportPeriode::*Champ, uint32_t Valeur, TypeRoutineXi Action,
                 void* Argument) {
  // 0 is no record. For the calendar field it would otherwise gather the rows that have no
  // calendar.
  if (!TableRelationsApportPeriode.Existe() || Valeur == 0) return false;
  EmpilerRelationApportPeriodeCourante();
  const std::vector<uint32_t> Numeros = LignesOu(Index, Champ, Valeur);
  bool Arrete = false;
  // A row deleted since the collection can't be reached and is passed by.
  for (size_t i = 0; i < Numeros.size() && !Arrete; ++i)
    if (XiAllerA(TableRelationsApportPeriode.Magasin(), Numeros[i])) Arrete = Action(Argument);
  DepilerRelationApportPeriodeCourante();
  return Arrete;
}

// Positions the table on the row (Ressource, Apport); False when none.
bool PositionnerRessourceApport(uint32_t Ressource, uint32_t Apport) {
  // Both key parts must be set before the search. Without an equal key the answer is False, and
  // the table should not be taken as standing on the pair.
  TypeRelationApportPeriode& R = RelationApportPeriodeCourante();
  R = TypeRelationApportPeriode{};
  R.Ressource = Ressource;
  R.Apport = Apport;
  XiChercher(TableRelationsApportPeriode.Magasin(), IndexRessourceApportPeriode);
  return XiResultat == XiCleEgale;
}

// Inserts the row (R, A) as Remplir makes it; when it exists, Changer changes it. Answers whether a row
// was inserted or changed.
template <class F, class G>
bool EcrireLigne(uint32_t Ressource, uint32_t Apport, F&& Remplir, G&& Changer) {
  // Insertion is tried first and fails when the pair is present. Changer then touches only its own
  // fields of the row found: setting a calendar on a ticked row keeps the tick, and ticking a row
  // keeps its calendar and value.
  TypeRelationApportPeriode& R = RelationApportPeriodeCourante();
  R = TypeRelationApportPeriode{};
  R.Ressource = Ressource;
  R.Apport = Apport;
  Remplir(R);
  if (TableRelationsApportPeriode.Inserer()) return true;
  // The insertion failed although the pair isn't there, so there is no row to change.
  if (!PositionnerRessourceApport(Ressource, Apport)) return false;
  Changer(RelationApportPeriodeCourante());
  return TableRelationsApportPeriode.Modifier(static_cast<uint32_t>(RelationApportPeriodeCourante().Ident));
}

bool EcrirePeriode(uint32_t Ressource, uint32_t Apport, uint32_t Calendrier, int32_t Valeur) {
  const auto Poser = [&](TypeRelationApportPeriode& R) {
    R.Calendrier = Calendrier;
    R.Valeur = Valeur;
  };
  return EcrireLigne(Ressource, Apport, Poser, Poser);
}

// The bulk deletions: the rows of an index value collected, each deleted under its own code.
void SupprimerOu(CodeCommandeModification Code, int32_t Index, uint32_t TypeRelationApportPeriode::*Champ,
                 uint32_t Valeur) {
  if (!TableRelationsApportPeriode.Existe()) return;
  // The bulk code stays on the command stack around the individual deletions, which stack their
  // own code above it.
  EmpilerCommande(Code);
  EmpilerRelationApportPeriodeCourante();
  // The numbers are collected first because each deletion alters the index they come from.
  for (const uint32_t N : LignesOu(Index, Champ, Valeur))
    if (XiAllerA(TableRelationsApportPeriode.Magasin(), N)) SupprimerRelationApportPeriodeCourante();
  DepilerRelationApportPeriodeCourante();
  DepilerCommande();
}

// The rows the class spreading writes to: the named parts of kind Genre of the current class that
// follow its cursus.
std::vector<uint32_t> PartiesSuivantLeCursus(uint32_t Classe, uint8_t Genre) {
  std::vector<uint32_t> Parties;
  EmpilerRessourceCourante();
  // A class record that is gone gives an empty list.
  if (XiAllerA(TableRessources.Magasin(), Classe)) {
    // The class's cursus is copied before the walk, since during it the current resource is the
    // part and no longer the class. The action captures nothing, so its state travels through the
    // argument.
    struct TypeCollecte {
      uint32_t Cursus;
      std::vector<uint32_t>* Parties;
    } Collecte{TableRessources.Ligne().Cursus, &Parties};
    ParcourirRessourcesLieesDeGenre(
        Genre, 0,
        [](void* Argument) {
          const auto* C = static_cast<TypeCollecte*>(Argument);
          const TypeRessource& P = TableRessources.Ligne();
          // The name test leaves out blank parts, and the cursus test leaves out parts that follow
          // another cursus than their class.
          if (P.Nom[0] != 0 && P.Cursus == C->Cursus) C->Parties->push_back(TableRessources.NumeroCourant());
          return false;
        },
        &Collecte);
  }
  DepilerRessourceCourante();
  return Parties;
}

}  // namespace

void LibererTableRelationsApportPeriode() {
  TableRelationsApportPeriode.Liberer();
}

void CreerTableRelationsApportPeriode() {
  // Five is the number of indexes defined below; adding one means raising it. When the table isn't
  // created, no index is defined.
  if (!TableRelationsApportPeriode.Creer(5)) return;
  void* T = TableRelationsApportPeriode.Magasin();
  TypeRelationApportPeriode& R = RelationApportPeriodeCourante();
  TableRelationsApportPeriode.DefinirIndex(IndexIdentPeriode, false, offsetof(TypeRelationApportPeriode, Ident), 4,
                                           ComparerEntier);
  // Index on the pair, resource first and then contribution, which `PositionnerRessourceApport`
  // searches. The key parts are given as addresses inside the row buffer, which is why a search
  // starts by filling that buffer.
  XiDefinirIndex(T, IndexRessourceApportPeriode, 2, true);
  XiDefinirPartieCle(T, IndexRessourceApportPeriode, 1, &R.Ressource, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexRessourceApportPeriode, 2, &R.Apport, 4, ComparerCardinal);
  TableRelationsApportPeriode.DefinirIndex(IndexRessourcePeriode, false, offsetof(TypeRelationApportPeriode, Ressource),
                                           4, ComparerCardinal);
  TableRelationsApportPeriode.DefinirIndex(IndexApportPeriode, false, offsetof(TypeRelationApportPeriode, Apport), 4,
                                           ComparerCardinal);
  TableRelationsApportPeriode.DefinirIndex(IndexCalendrierPeriode, false,
                                           offsetof(TypeRelationApportPeriode, Calendrier), 4, ComparerCardinal);
}

void EmpilerRelationApportPeriodeCourante() {
  TableRelationsApportPeriode.Empiler();
}
void DepilerRelationApportPeriodeCourante() {
  TableRelationsApportPeriode.Depiler();
}

bool TrouverRelationApportPeriode(uint32_t Ident) {
  return TableRelationsApportPeriode.TrouverIdent(IndexIdentPeriode, offsetof(TypeRelationApportPeriode, Ident), Ident);
}

// The three walks below read the current record of the other table once, at the call. Without a
// current record its number is 0 and nothing is visited.
bool ParcourirRelationsApportPeriodeDeRessourceCourante(TypeRoutineXi Action, void* Argument) {
  return ParcourirOu(IndexRessourcePeriode, &TypeRelationApportPeriode::Ressource, TableRessources.NumeroCourant(),
                     Action, Argument);
}
bool ParcourirRelationsApportPeriodeDeApportCourant(TypeRoutineXi Action, void* Argument) {
  return ParcourirOu(IndexApportPeriode, &TypeRelationApportPeriode::Apport, TableApportsMatiere.NumeroCourant(),
                     Action, Argument);
}
bool ParcourirRelationsApportPeriodeDeCalendrierCourant(TypeRoutineXi Action, void* Argument) {
  return ParcourirOu(IndexCalendrierPeriode, &TypeRelationApportPeriode::Calendrier, TableCalendriers.NumeroCourant(),
                     Action, Argument);
}

bool DefinirApportPeriode(uint32_t Ressource, uint32_t Apport, uint32_t Calendrier, int32_t Valeur) {
  // Everything is checked before the command and the position are stacked, so an early return
  // leaves both stacks balanced. Calendar 0 is allowed and clears the calendar of an existing row.
  if (!TableRelationsApportPeriode.Existe() || !RessourceExiste(Ressource) || IdentApport(Apport) == 0 ||
      (Calendrier != 0 && IdentCalendrier(Calendrier) == 0))
    return false;
  EmpilerCommande(CM_CREER_RELATION_APPORT_PERIODE);
  EmpilerRelationApportPeriodeCourante();
  bool Succes = false;
  const uint8_t Structure = StructureApport(Apport);
  if (GenreDeRessource(Ressource) == GR_Classe && Structure != 1) {
    // Practical work goes to the parts of the first family, options to those of the second.
    for (const uint32_t Partie : PartiesSuivantLeCursus(Ressource, Structure == 2 ? GR_Partie : GR_Partie2))
      EcrirePeriode(Partie, Apport, Calendrier, Valeur);
  } else {
    // A part, whatever the structure, or a class with structure 1 receives the row itself.
    Succes = EcrirePeriode(Ressource, Apport, Calendrier, Valeur);
  }
  TableRelationsApportPeriode.RepondreCreation(CM_CREER_RELATION_APPORT_PERIODE, Succes);
  DepilerRelationApportPeriodeCourante();
  DepilerCommande();
  return Succes;
}

// Sets the tick on exactly the resource given; unlike `DefinirApportPeriode`, it doesn't spread
// from a class to its parts. A pair without a row gets one with no calendar and value 0, even when
// Coche is 0.
bool CocherApportPeriode(uint32_t Ressource, uint32_t Apport, uint8_t Coche) {
  if (!TableRelationsApportPeriode.Existe() || !RessourceExiste(Ressource) || IdentApport(Apport) == 0) return false;
  EmpilerCommande(CM_CREER_RELATION_APPORT_PERIODE_COCHE);
  EmpilerRelationApportPeriodeCourante();
  const bool Succes = EcrireLigne(
      Ressource, Apport, [Coche](TypeRelationApportPeriode& R) { R.Coche = Coche; },
      [Coche](TypeRelationApportPeriode& R) { R.Coche = Coche; });
  TableRelationsApportPeriode.RepondreCreation(CM_CREER_RELATION_APPORT_PERIODE_COCHE, Succes);
  DepilerRelationApportPeriodeCourante();
  DepilerCommande();
  return Succes;
}

bool SupprimerRelationApportPeriodeCourante() {
  // Nothing to delete without a current row.
  if (TableRelationsApportPeriode.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_RELATION_APPORT_PERIODE);
  const bool Succes =
      TableRelationsApportPeriode.Supprimer(static_cast<uint32_t>(RelationApportPeriodeCourante().Ident));
  DepilerCommande();
  return Succes;
}

void SupprimerRelationsApportPeriodeDeRessource(uint32_t Ressource) {
  SupprimerOu(CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE, IndexRessourcePeriode,
              &TypeRelationApportPeriode::Ressource, Ressource);
}
void SupprimerRelationsApportPeriodeDeApport(uint32_t Apport) {
  SupprimerOu(CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT, IndexApportPeriode, &TypeRelationApportPeriode::Apport,
              Apport);
}
// Has the shape of a walk action, to be run on contributions; answering False lets the walk go on
// to the next one.
bool SupprimerRelationsApportPeriodeDeApportCourant(void*) {
  SupprimerRelationsApportPeriodeDeApport(TableApportsMatiere.NumeroCourant());
  return false;
}

// Losing its calendar doesn't delete a row: the calendar and value go back to 0 together, and the
// tick stays.
void RetirerCalendrierDesRelationsApportPeriode(uint32_t Calendrier) {
  // With calendar 0 the search would select the rows that have no calendar.
  if (!TableRelationsApportPeriode.Existe() || Calendrier == 0) return;
  EmpilerCommande(CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER);
  EmpilerRelationApportPeriodeCourante();
  // Collected beforehand, because clearing the calendar moves the row within the very index being
  // searched.
  for (const uint32_t N : LignesOu(IndexCalendrierPeriode, &TypeRelationApportPeriode::Calendrier, Calendrier)) {
    if (!XiAllerA(TableRelationsApportPeriode.Magasin(), N)) continue;
    RelationApportPeriodeCourante().Calendrier = 0;
    RelationApportPeriodeCourante().Valeur = 0;
    TableRelationsApportPeriode.Modifier(static_cast<uint32_t>(RelationApportPeriodeCourante().Ident));
  }
  DepilerRelationApportPeriodeCourante();
  DepilerCommande();
}

// Applies a received command. Parameters carry identifiers, which are resolved here; one that
// can't be resolved refuses the command before anything is written.
bool ExecuterCommandeRelationsApportPeriode(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                            const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATION_APPORT_PERIODE_PAR_DEFAUT:
      CreerRelationsApportPeriodeParDefaut();
      return true;
    case CM_CREER_RELATION_APPORT_PERIODE:
    case CM_CREER_RELATION_APPORT_PERIODE_COCHE: {
      // The reads follow the order of the fields in the request: resource, contribution, calendar,
      // value, tick. Both creation commands share this layout, so the order must match what the
      // sender writes.
      const uint32_t Ressource = RessourceDIdent(Lecteur.Cardinal());
      const uint32_t Apport = ApportDIdent(Lecteur.Cardinal());
      const uint32_t IdentCal = Lecteur.Cardinal();
      const int32_t Montant = Lecteur.Entier();
      const uint8_t Coche = Lecteur.Octet();
      if (Ressource == 0 || Apport == 0) return false;
      // Ticking leaves before the calendar is resolved, so an unknown calendar doesn't refuse a
      // tick.
      if (Requete == CM_CREER_RELATION_APPORT_PERIODE_COCHE)
        return CocherApportPeriode(Ressource, Apport, Coche);
      const uint32_t Calendrier = IdentCal != 0 ? NumeroCalendrierDIdent(IdentCal) : 0;
      if (IdentCal != 0 && Calendrier == 0) return false;
      return DefinirApportPeriode(Ressource, Apport, Calendrier, Montant);
    }
    case CM_SUPPRIMER_RELATION_APPORT_PERIODE:
      // Here the row's identifier comes in Valeur, whereas the bulk deletions read theirs from the
      // parameter.
      return TableRelationsApportPeriode.AppliquerDIdent(TrouverRelationApportPeriode, Valeur,
                                                         SupprimerRelationApportPeriodeCourante);
    case CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE: {
      const uint32_t Ressource = RessourceDIdent(Lecteur.Cardinal());
      if (Ressource == 0) return false;
      // The answer is True once the resource is known, even if it had no row to delete.
      SupprimerRelationsApportPeriodeDeRessource(Ressource);
      return true;
    }
    case CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT: {
      const uint32_t Apport = ApportDIdent(Lecteur.Cardinal());
      if (Apport == 0) return false;
      SupprimerRelationsApportPeriodeDeApport(Apport);
      return true;
    }
    case CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER: {
      const uint32_t Calendrier = NumeroCalendrierDIdent(Lecteur.Cardinal());
      if (Calendrier == 0) return false;
      RetirerCalendrierDesRelationsApportPeriode(Calendrier);
      return true;
    }
    default:
      return false;
  }
}

void CreerRelationsApportPeriodeParDefaut() {
  EmpilerCommande(CM_CREER_RELATION_APPORT_PERIODE_PAR_DEFAUT);
  DepilerCommande();
}

// Answers whether the row was sound as found: a repaired row still answers False. One call makes
// at most one repair, so a row with both a missing calendar and a misplaced tick loses the
// calendar first and the tick at the next check.
bool TVerificateurRelationApportPeriode::VerifierCourante(bool Reparer) {
  if (TableRelationsApportPeriode.NumeroCourant() == 0) return true;
  // A copy, because the repairs below change or move the current row.
  const TypeRelationApportPeriode R = RelationApportPeriodeCourante();
  const uint8_t Genre = GenreDeRessource(R.Ressource);
  // Without its resource or contribution, or on a resource that is neither class nor part, the row
  // has no meaning and is deleted whole.
  if (!RessourceExiste(R.Ressource) || (Genre != GR_Classe && !EstPartie(Genre)) || IdentApport(R.Apport) == 0) {
    if (Reparer) SupprimerRelationApportPeriodeCourante();
    return false;
  }
  if (R.Calendrier != 0 && IdentCalendrier(R.Calendrier) == 0) {
    if (Reparer) {
      RelationApportPeriodeCourante().Calendrier = 0;
      RelationApportPeriodeCourante().Valeur = 0;
      TableRelationsApportPeriode.Modifier(static_cast<uint32_t>(R.Ident));
    }
    return false;
  }
  if (R.Coche == 0) return true;
  const uint8_t Structure = StructureApport(R.Apport);
  // A tick belongs on a part whose family matches the contribution: structure 2 with `GR_Partie`,
  // structure 3 with `GR_Partie2`. A ticked row on a class, or a `GR_Partie` ticked for structure
  // 3, fails.
  const bool Saine = (Genre == GR_Partie2 && Structure == 3) || (Genre == GR_Partie && Structure == 2);
  // Only the tick is cleared; the row keeps its calendar and value.
  if (!Saine && Reparer) CocherApportPeriode(R.Ressource, R.Apport, 0);
  return Saine;
}

bool TVerificateurRelationApportPeriode::VerifierArticle(TErreur*& Erreur) {
  Erreur = nullptr;
  // Checks without repairing, so that reporting an error leaves the row as it is.
  if (VerifierCourante(false)) return true;
  // Allocated here and not kept, so the caller takes over the object. On a sound row Erreur stays
  // null.
  Erreur = new TErreur("Erreur sur la RelationApportPeriode numero = " +
                       std::to_string(TableRelationsApportPeriode.NumeroCourant()));
  return false;
}

void InscrireRelationsApportPeriode() {
  const int32_t Numero = TableRelationsApportPeriode.Inscrire(
      ".RAP", GTamponRelationsApportPeriode, TailleLigneRelationApportPeriode,
      ConvertirLectureRelationsApportPeriode, ConvertirEcritureRelationsApportPeriode,
      CompleterRelationsApportPeriodeApresLecture, TrouverRelationApportPeriode);
  // The verifier is installed under the number that the registration answered, so the table must
  // be registered first.
  RemplacerVerificateur(GVerificateurRelationsApportPeriode, Numero);
}

void InitialiserUniteRelationsApportPeriode() {
  TracerModule("Initialisation du module RelationsApportPeriode.");
  TableRelationsApportPeriode.Demarrer();
}

void FinaliserUniteRelationsApportPeriode() {
  TracerModule("Finalisation du module RelationsApportPeriode.");
  // The verifier is released before the table it reads is stopped.
  GVerificateurRelationsApportPeriode.reset();
  TableRelationsApportPeriode.Arreter();
}

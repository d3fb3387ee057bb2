/*
 * Records which resources each course uses and over which weeks, one row per use. A room group may
 * appear several times in one course, so rows of the same pair are told apart by their rank, and
 * several searches are built on collecting the rows of a pair. Rows hold record numbers in memory
 * and identifiers on disk. Reading or changing a row marks its resource for the recomputation of
 * its derived values, through hooks given to the table at registration. Searches overwrite the
 * working record, so the code saves positions or fills that record last.
 */
#include "model/tables/RelationsCours.h"

#include <cstring>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationCours> TableRelationsCours(CT_RLC);

namespace {

uint8_t GTamponRelationsCours[TailleLigneRelationCours];
// Called after each successful insertion by AjouterRessourceAuCours, and skipped while null.
TypeActualiserRessourcesCours GActualiser = nullptr;

// Turns both stored identifiers into record numbers and refuses the row when either leads nowhere,
// so a loaded row has both its ends.
bool ConvertirLectureRelationsCours(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Ressource = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalageRelationCoursRessource));
  const uint32_t Cours = ChercherCours(LireLE<uint32_t>(Tampon + DecalageRelationCoursCours));
  if (Ressource == 0 || Cours == 0) return false;
  TypeRelationCours& L = RelationCoursCourante();
  L = TypeRelationCours{};
  L.Ident = Ident;
  L.Ressource = Ressource;
  L.Cours = Cours;
  // The kind is not in the file: it is taken from the resource, and kept in the row because the
  // index by course sorts on it.
  L.GenreRessource = GenreDeRessource(Ressource);
  L.Semaines = LireDomaineSemaines(Tampon + DecalageRelationCoursSemaines);
  return true;
}

bool ConvertirEcritureRelationsCours(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationCours& L = RelationCoursCourante();
  EcrireLE<int32_t>(Tampon + DecalageRelationCoursRessource, IdentRessource(L.Ressource));
  EcrireLE<int32_t>(Tampon + DecalageRelationCoursCours, IdentCours(L.Cours));
  // The week set is stored as its raw bytes, without conversion.
  std::memcpy(Tampon + DecalageRelationCoursSemaines, L.Semaines.Octets, sizeof L.Semaines.Octets);
  L.Ident = Ident;
  return true;
}

// The resources of the rows read wait for their derived values.
void NoterRessourceLue(const uint8_t*, void*, uint32_t, int32_t) {
  AjouterRessourceAMettreAJour(RelationCoursCourante().Ressource);
}

// Resource record Ressource of kind Genre waits for its derived values, and so does the room group of a
// room: the group's peak follows its rooms' courses.
void AjouterRessourceEtGroupeAMettreAJour(uint32_t Ressource, uint8_t Genre) {
  AjouterRessourceAMettreAJour(Ressource);
  // A room whose attachment is itself has already been noted by the line above, hence the
  // comparison.
  if (Genre == GR_Salle)
    if (const uint32_t Groupe = RessourceDeRattachementDe(Ressource); Groupe != Ressource)
      AjouterRessourceAMettreAJour(Groupe);
}

// The row written (inserted, changed or about to go) changes its resource's courses.
void AvantModificationRelation(int32_t, int32_t, uint32_t) {
  // The hook takes the resource from the working record, which must still describe the affected
  // row when it is called.
  AjouterRessourceEtGroupeAMettreAJour(RelationCoursCourante().Ressource,
                                       RelationCoursCourante().GenreRessource);
}

bool CompleterRelationsCoursApresLecture() {
  return CompleterTableApresLecture(CreerRelationsCoursParDefaut);
}

// Back to record Numero, or to no current row for 0.
void RevenirA(uint32_t Numero) {
  XiAllerA(TableRelationsCours.Magasin(), Numero);
}

// The rows joining resource record Ressource to course record Cours, in rank order; the table is left
// anywhere.
std::vector<uint32_t> RelationsDuCouple(uint32_t Cours, uint32_t Ressource) {
  // Both parameters are plain values, so a caller may pass fields of the current row even though
  // the record is emptied here. The index allows equal keys, which is how one pair can give
  // several rows.
  TypeRelationCours& L = RelationCoursCourante();
  L = TypeRelationCours{};
  L.Ressource = Ressource;
  L.Cours = Cours;
  return TableRelationsCours.Collecter(IndexRessourceRelationCours, [&](const TypeRelationCours& R) {
    return R.Ressource == Ressource && R.Cours == Cours;
  });
}

// A room group may be held several times by one course.
bool EstGroupeDeSalles(const TypeRessource& R) {
  // A room record that stands for exactly one room is an ordinary room; any other count makes it a
  // group.
  return R.Genre == GR_Salle && R.NombreSalles != 1;
}

}  // namespace

void LibererTableRelationsCours() {
  TableRelationsCours.Liberer();
}

void CreerTableRelationsCours() {
  // The table's own index by course is not unique, because a unique one would refuse the second
  // use of a room group by the same course.
  CreerTableRelationsCours(TableRelationsCours.Magasin(), false);
}

// Builds the store on any handle, replacing what it held. The caller chooses whether a course may
// repeat a resource.
void CreerTableRelationsCours(void*& Table, bool Index2Unique) {
  XiLiberer(Table);
  XiCreer(Table, 0, static_cast<int32_t>(sizeof(TypeRelationCours)), 3);
  if (!Table) return;
  TypeRelationCours& L = *static_cast<TypeRelationCours*>(Table);
  XiDefinirIndex(Table, IndexRessourceRelationCours, 2, false);
  XiDefinirPartieCle(Table, IndexRessourceRelationCours, 1, &L.Ressource, 4, ComparerCardinal);
  XiDefinirPartieCle(Table, IndexRessourceRelationCours, 2, &L.Cours, 4, ComparerCardinal);
  // Sorting by course, then kind, then resource keeps the rows of a course side by side.
  // AjouterRessourcesDuCoursAMettreAJour depends on this to read them in one run.
  XiDefinirIndex(Table, IndexCoursRelationCours, 3, Index2Unique);
  XiDefinirPartieCle(Table, IndexCoursRelationCours, 1, &L.Cours, 4, ComparerCardinal);
  XiDefinirPartieCle(Table, IndexCoursRelationCours, 2, &L.GenreRessource, 1, ComparerOctet);
  XiDefinirPartieCle(Table, IndexCoursRelationCours, 3, &L.Ressource, 4, ComparerCardinal);
  XiDefinirIndex(Table, IndexIdentRelationCours, 1, false);
  XiDefinirPartieCle(Table, IndexIdentRelationCours, 1, &L.Ident, 4, ComparerEntier);
}

void ViderRelationCoursCourante() {
  if (TableRelationsCours.Existe()) RelationCoursCourante() = TypeRelationCours{};
}
void EmpilerRelationCoursCourante() {
  TableRelationsCours.Empiler();
}
void DepilerRelationCoursCourante() {
  TableRelationsCours.Depiler();
}

bool TrouverRelationCours(uint32_t Ident) {
  return TableRelationsCours.TrouverIdent(IndexIdentRelationCours, offsetof(TypeRelationCours, Ident), Ident);
}

// Ranks start at 1: if the pair has records 14, 20 and 31, N = 2 leads to record 20. With N = 0 or
// beyond the last rank, the table goes back to the row it was on, which is noted first because
// collecting moves it.
bool TrouverNiemeRelationCours(uint32_t Cours, uint32_t Ressource, uint32_t N) {
  if (!TableRelationsCours.Existe()) return false;
  const uint32_t Avant = TableRelationsCours.NumeroCourant();
  const std::vector<uint32_t> Rangs = N == 0 ? std::vector<uint32_t>{} : RelationsDuCouple(Cours, Ressource);
  if (N >= 1 && N <= Rangs.size()) return XiAllerA(TableRelationsCours.Magasin(), Rangs[N - 1]);
  RevenirA(Avant);
  return false;
}

// The rank is the place of the current record among those of its pair, so record 20 in 14, 20, 31
// has rank 2. The table is put back on the row before the answer is given, and 0 means there was
// no current row.
int32_t RangRelationCoursCourante() {
  const uint32_t Numero = TableRelationsCours.NumeroCourant();
  if (Numero == 0) return 0;
  const std::vector<uint32_t> Rangs =
      RelationsDuCouple(RelationCoursCourante().Cours, RelationCoursCourante().Ressource);
  RevenirA(Numero);
  for (size_t i = 0; i < Rangs.size(); ++i)
    if (Rangs[i] == Numero) return static_cast<int32_t>(i + 1);
  return 0;
}

// Finds in another course the row of the same resource with the same rank, so the second use of a
// room group is matched with the second use there. The rank is computed first; that call restores
// the current row, whose resource is read next.
bool TrouverRelationCorrespondante(uint32_t Cours) {
  const int32_t Rang = RangRelationCoursCourante();
  return Rang > 0 &&
         TrouverNiemeRelationCours(Cours, RelationCoursCourante().Ressource, static_cast<uint32_t>(Rang));
}

bool TrouverRelationCoursCourante() {
  return TrouverRelationCorrespondante(TableCours.NumeroCourant());
}

bool RessourceCouranteDansCoursCourant() {
  if (!TableRessources.Existe() || !TableCours.Existe() || !TableRelationsCours.Existe()) return false;
  const uint32_t Ressource = TableRessources.NumeroCourant(), Cours = TableCours.NumeroCourant();
  if (Ressource == 0 || Cours == 0 || TableRessources.Ligne().Genre == GR_Groupe) return false;
  const TypeCours& C = TableCours.Ligne();
  EmpilerRelationCoursCourante();
  // The first row of the pair is the one examined. A floating course needs no common week, but a
  // placed one does: a resource held for weeks 1 to 10 is not present in a course placed in weeks
  // 11 to 20.
  const bool Present = TrouverNiemeRelationCours(Cours, Ressource, 1) &&
                       (C.Flottant != 0 || !(RelationCoursCourante().Semaines & C.SemainesPlacees).EstVide());
  DepilerRelationCoursCourante();
  return Present;
}

bool SupprimerRelationCoursCourante() {
  return TableRelationsCours.NumeroCourant() != 0 &&
         TableRelationsCours.Supprimer(RelationCoursCourante().Ident);
}

void CreerRelationsCoursParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONS_COURS_PAR_DEFAUT);
  DepilerCommande();
}

// The course and resource positions are pushed because their tables are moved to the two records
// given. The relations' position is not pushed, so the caller's current relation is not restored.
bool AjouterRessourceAuCours(uint32_t Cours, uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines) {
  EmpilerCommande(CM_AJOUTER_RESSOURCE_AU_COURS);
  EmpilerCoursCourant();
  EmpilerRessourceCourante();
  ViderRelationCoursCourante();
  bool Succes = false;
  if (TableRelationsCours.Existe() && TableCours.Existe() && TableRessources.Existe() && Cours != 0 &&
      Ressource != 0 && XiAllerA(TableCours.Magasin(), Cours) && XiAllerA(TableRessources.Magasin(), Ressource)) {
    const TypeCours& C = TableCours.Ligne();
    const TypeRessource& R = TableRessources.Ligne();
    // A floating course keeps all the weeks asked for. A placed one keeps those it occupies: weeks
    // 1 to 20 asked of a course placed in weeks 11 to 30 leave 11 to 20.
    const TypeDomaineHebdomadaire Retenues = C.Flottant != 0 ? Semaines : Semaines & C.SemainesPlacees;
    // This search overwrites the working record, so it must come before the new row is filled in
    // below.
    const bool Double = !EstGroupeDeSalles(R) && TrouverNiemeRelationCours(Cours, Ressource, 1);
    // With no week left the row would have no effect, so none is made and the answer is False.
    if (!Double && !Retenues.EstVide()) {
      TypeRelationCours& L = RelationCoursCourante();
      L = TypeRelationCours{};
      L.Cours = Cours;
      L.Ressource = Ressource;
      L.GenreRessource = R.Genre;
      L.Semaines = Retenues;
      Succes = TableRelationsCours.Inserer();
      if (Succes && GActualiser) GActualiser();
    }
  }
  // Sent in both cases, so a refused addition is answered too.
  TableRelationsCours.RepondreCreation(CM_AJOUTER_RESSOURCE_AU_COURS, Succes);
  DepilerRessourceCourante();
  DepilerCoursCourant();
  DepilerCommande();
  return Succes;
}

TypeActualiserRessourcesCours DefinirActualisationRessourcesCours(TypeActualiserRessourcesCours Routine) {
  const TypeActualiserRessourcesCours Avant = GActualiser;
  GActualiser = Routine;
  return Avant;
}

void AjouterRessourcesDuCoursAMettreAJour(uint32_t Cours) {
  if (!TableRelationsCours.Existe() || Cours == 0) return;
  // A caller may be filling the working record of a row it has not stored yet.
  const TypeRelationCours Travail = RelationCoursCourante();
  {
    // The inner block makes Retour put the position back before the working record is restored
    // below. In the other order, returning to the row would overwrite the restored content.
    TRetourPosition Retour(TableRelationsCours);
    TypeRelationCours& L = RelationCoursCourante();
    L = TypeRelationCours{};
    L.Cours = Cours;
    void* T = TableRelationsCours.Magasin();
    // The key holds the course with kind and resource at 0, which sorts no later than any of its
    // rows, so the search lands at the start of the course's run. The loop then ends at the first
    // row of another course, at the end of the index, or at once on position 0.
    for (uint32_t P = XiChercher(T, IndexCoursRelationCours);
         P >= 1 && XiPositionner(T, IndexCoursRelationCours, P) && RelationCoursCourante().Cours == Cours;
         ++P)
      AjouterRessourceEtGroupeAMettreAJour(RelationCoursCourante().Ressource,
                                           RelationCoursCourante().GenreRessource);
  }
  RelationCoursCourante() = Travail;
}

void InscrireRelationsCours() {
  TypeInscriptionTable I;
  I.Tampon = GTamponRelationsCours;
  I.TailleLigne = TailleLigneRelationCours;
  I.Extension = ".RLC";
  I.ConvertirLecture = ConvertirLectureRelationsCours;
  I.ConvertirEcriture = ConvertirEcritureRelationsCours;
  I.CompleterApresLecture = CompleterRelationsCoursApresLecture;
  // Runs on the rows read, while the next hook runs before a row is changed. Together they mark
  // the resources whose derived values are out of date.
  I.TraiterLigneLue = NoterRessourceLue;
  I.AvantModification = AvantModificationRelation;
  I.Trouver = TrouverRelationCours;
  TableRelationsCours.Inscrire(std::move(I));
}

void InitialiserUniteRelationsCours() {
  TracerModule("Initialisation du module RelationsCours.");
  TableRelationsCours.Demarrer();
}

void FinaliserUniteRelationsCours() {
  TracerModule("Finalisation du module RelationsCours.");
  TableRelationsCours.Arreter();
}

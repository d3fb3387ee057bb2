/*
 * Keeps pairs of subjects as rows of an indexed in-memory table mirrored to a file. The converters
 * translate between the identifiers held in the file and the record numbers held in memory, so the
 * subjects must be loaded before the relations. Creation, search and insertion all go through the
 * table's single current row, which is why lookups and walks save the position first.
 * Self-relations requested before the file is read wait in a list, which the post-load step
 * empties. Client requests enter through the dispatcher, which resolves identifiers before calling
 * the functions that work on record numbers.
 */
#include "model/tables/RelationsMatieres.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "model/resources/Matieres.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationMatieres> TableRelationsMatieres(CT_RLM);

namespace {

uint8_t GTamponRelationsMatieres[TailleLigneRelationMatieres];
// The relations' file has been read since the store was made; the subjects waiting for their
// relation to themselves until it is.
bool GFichierLu = false;
std::vector<uint32_t> GMatieresEnAttente;

// The live row doubles as the search key: the indexes are bound to its fields, so filling it
// prepares either an insertion or an `XiChercher`. Assigning to it overwrites what the current
// position shows.
TypeRelationMatieres& RelationMatieresCourante() {
  return TableRelationsMatieres.Ligne();
}

bool ConvertirLectureRelationsMatieres(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion carries no row to convert, so it is accepted without reading the buffer or touching
  // the current row.
  if (Operation == OperationSuppression) return true;
  const uint32_t M1 = ChercherMatiere(LireLE<uint32_t>(Tampon + DecalageRelationMatiere1));
  const uint32_t M2 = ChercherMatiere(LireLE<uint32_t>(Tampon + DecalageRelationMatiere2));
  // Record number 0 means that no subject has this identifier; one missing side is enough to
  // refuse the row.
  if (M1 == 0 || M2 == 0) return false;
  RelationMatieresCourante() = TypeRelationMatieres{static_cast<int32_t>(Ident), M1, M2};
  return true;
}

// Bases older than 4.0.99 stored the subjects' record numbers. A row whose subjects are not both
// there is refused: kept without subjects, nothing could reach or delete it.
bool ConvertirLectureEnregistrements(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t M1 = LireLE<uint32_t>(Tampon + DecalageRelationMatiere1);
  const uint32_t M2 = LireLE<uint32_t>(Tampon + DecalageRelationMatiere2);
  // The numbers are already in memory form, so they are only checked for existence and then stored
  // as read.
  if (LigneMatiere(M1) == 0 || LigneMatiere(M2) == 0) return false;
  RelationMatieresCourante() = TypeRelationMatieres{static_cast<int32_t>(Ident), M1, M2};
  return true;
}
// Old and current rows have the same 8-byte size, so the size cannot tell them apart: the version
// bound alone selects this converter.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesRelationsMatieres[] = {
    {{4, 0, 99}, TailleLigneRelationMatieres, ConvertirLectureEnregistrements}};

bool ConvertirEcritureRelationsMatieres(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  EcrireLE<uint32_t>(Tampon + DecalageRelationMatiere1, LigneMatiere(RelationMatieresCourante().Matiere1));
  EcrireLE<uint32_t>(Tampon + DecalageRelationMatiere2, LigneMatiere(RelationMatieresCourante().Matiere2));
  // `InsererRelation` starts the row with identifier 0; the real one is copied in here, and
  // `CreerRelationMatieres` reads it back for its answer.
  RelationMatieresCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

bool InsererRelation(uint32_t M1, uint32_t M2) {
  RelationMatieresCourante() = TypeRelationMatieres{0, M1, M2};
  return TableRelationsMatieres.Inserer();
}

// The record numbers of the rows whose key part at Champ (of index I) equals Matiere.
void NoterRelations(int32_t I, uint32_t TypeRelationMatieres::*Champ, uint32_t Matiere,
                    std::vector<uint32_t>& Numeros) {
  void* T = TableRelationsMatieres.Magasin();
  // The other key part is left at 0, below any real record number, so the search lands on the
  // first row of the group. For subject 5 with rows (5,2), (5,5) and (7,1), the key (5,0) leads to
  // (5,2), then (5,5) is noted and (7,1) ends the loop. This overwrites the current row, so
  // callers save the position beforehand.
  RelationMatieresCourante() = TypeRelationMatieres{};
  RelationMatieresCourante().*Champ = Matiere;
  XiChercher(T, I);
  // Numeros may already hold the rows of an earlier call, so the wrap test must compare with the
  // first number added by this one.
  const size_t Debut = Numeros.size();
  for (uint32_t N = XiNumeroCourant(T); N != 0 && RelationMatieresCourante().*Champ == Matiere;
       N = XiNumeroCourant(T)) {
    if (Numeros.size() > Debut && N == Numeros[Debut]) break;  // wrapped round
    Numeros.push_back(N);
    if (!XiAllerAuSuivant(T, I)) break;
  }
}

}  // namespace

void LibererTableRelationsMatieres() {
  TableRelationsMatieres.Liberer();
}

void CreerTableRelationsMatieres() {
  // Reset before the store is made, so that a new load defers self-relations again and no record
  // number from the previous store is left waiting.
  GFichierLu = false;
  GMatieresEnAttente.clear();
  if (!TableRelationsMatieres.Creer(3)) return;
  void* T = TableRelationsMatieres.Magasin();
  XiDefinirIndex(T, IndexRelationMatieres, 2, true);
  XiDefinirPartieCle(T, IndexRelationMatieres, 1, &RelationMatieresCourante().Matiere1, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexRelationMatieres, 2, &RelationMatieresCourante().Matiere2, 4, ComparerCardinal);
  // The same two fields in the opposite order, so that the rows where a subject is second are also
  // contiguous and `NoterRelations` can walk them.
  XiDefinirIndex(T, IndexRelationMatieresInverse, 2, true);
  XiDefinirPartieCle(T, IndexRelationMatieresInverse, 1, &RelationMatieresCourante().Matiere2, 4,
                     ComparerCardinal);
  XiDefinirPartieCle(T, IndexRelationMatieresInverse, 2, &RelationMatieresCourante().Matiere1, 4,
                     ComparerCardinal);
  TableRelationsMatieres.DefinirIndex(IndexIdentRelationMatieres, false,
                                      offsetof(TypeRelationMatieres, Ident), 4, ComparerEntier);
}

void EmpilerRelationMatieresCourante() {
  TableRelationsMatieres.Empiler();
}
void DepilerRelationMatieresCourante() {
  TableRelationsMatieres.Depiler();
}

bool TrouverRelationMatieres(uint32_t Ident) {
  return TableRelationsMatieres.TrouverIdent(IndexIdentRelationMatieres,
                                             offsetof(TypeRelationMatieres, Ident), Ident);
}

void CreerRelationsMatieresParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT);
  DepilerCommande();
}

bool CreerRelationMatieres(uint32_t M1, uint32_t M2) {
  EmpilerCommande(CM_CREER_RELATION_MATIERES);
  std::array<uint8_t, 4> Ident{};
  bool Succes = TableRelationsMatieres.Existe();
  if (Succes) {
    const auto Inserer = [&](uint32_t A, uint32_t B) {
      if (!InsererRelation(A, B)) return false;
      EcrireLE<int32_t>(Ident.data(), RelationMatieresCourante().Ident);
      return true;
    };
    Succes = Inserer(M1, M2);
    // The insertion stands before `&& Succes` so that the reverse row is tried even when the first
    // was refused. If (3,8) is already there but (8,3) is not, (8,3) is added, its identifier is
    // answered and the status is still False.
    if (M1 != M2) Succes = Inserer(M2, M1) && Succes;
  }
  // The answer is sent while the command is still pushed, and on failure too; with no row inserted
  // the identifier bytes stay zero.
  RepondreRequete(CM_CREER_RELATION_MATIERES, Succes ? 1 : 0, Ident, false);
  DepilerCommande();
  return Succes;
}

void RelierMatiereASoi(uint32_t Matiere) {
  if (LectureTablesEnCours && !GFichierLu)
    GMatieresEnAttente.push_back(Matiere);
  else
    CreerRelationMatieres(Matiere, Matiere);
}

bool RelationMatieresExiste(uint32_t M1, uint32_t M2) {
  if (!TableRelationsMatieres.Existe()) return false;
  // The search key is written over the current row, so the position is pushed first and the result
  // is taken before it is popped.
  EmpilerRelationMatieresCourante();
  RelationMatieresCourante() = TypeRelationMatieres{0, M1, M2};
  XiChercher(TableRelationsMatieres.Magasin(), IndexRelationMatieres);
  bool Existe = XiResultat == XiCleEgale;
  DepilerRelationMatieresCourante();
  if (Existe && M1 == M2) {
    // A subject with a daily maximum of its own is not counted with itself.
    EmpilerMatiereCourante();
    // A self-relation counts only when the maximum is 0: with `MaxHeuresJour` at 4, the pair (M,
    // M) gives False even though its row exists.
    Existe = TableMatieres.Existe() && XiAllerA(TableMatieres.Magasin(), M1) &&
             TableMatieres.Ligne().MaxHeuresJour == 0;
    DepilerMatiereCourante();
  }
  return Existe;
}

bool ParcourirRelationsMatieres(TypeRoutineXi Action, void* Argument) {
  return TableRelationsMatieres.Parcourir(Action, Argument);
}

bool ParcourirRelationsDeMatiereCourante(TypeRoutineXi Action, void* Argument) {
  if (!TableRelationsMatieres.Existe() || TableMatieres.NumeroCourant() == 0) return false;
  // The record number is copied before the walk, because Action may move the subjects table.
  const uint32_t Matiere = TableMatieres.NumeroCourant();
  EmpilerRelationMatieresCourante();
  std::vector<uint32_t> Numeros;
  NoterRelations(IndexRelationMatieres, &TypeRelationMatieres::Matiere1, Matiere, Numeros);
  NoterRelations(IndexRelationMatieresInverse, &TypeRelationMatieres::Matiere2, Matiere, Numeros);
  bool Arrete = false;
  for (size_t i = 0; i < Numeros.size() && !Arrete; ++i)
    if (XiAllerA(TableRelationsMatieres.Magasin(), Numeros[i])) Arrete = Action(Argument);
  DepilerRelationMatieresCourante();
  return Arrete;
}

void SupprimerRelationsMatieresDeMatiere(uint32_t Matiere) {
  EmpilerCommande(CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE);
  if (TableRelationsMatieres.Existe()) {
    TRetourPosition Retour(TableRelationsMatieres);
    std::vector<uint32_t> Numeros;
    // All the numbers are gathered before the first deletion, since deleting during the index walk
    // would disturb the position it advances from.
    NoterRelations(IndexRelationMatieres, &TypeRelationMatieres::Matiere1, Matiere, Numeros);
    NoterRelations(IndexRelationMatieresInverse, &TypeRelationMatieres::Matiere2, Matiere, Numeros);
    // A subject's relation to itself is met by both indexes.
    std::sort(Numeros.begin(), Numeros.end());
    Numeros.erase(std::unique(Numeros.begin(), Numeros.end()), Numeros.end());
    for (const uint32_t N : Numeros) TableRelationsMatieres.SupprimerEnregistrement(N);
  }
  DepilerCommande();
}

bool ExecuterCommandeRelationsMatieres(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // The subjects' current row is put back whatever the operation walked.
  TRetourPosition RetourMatieres(TableMatieres);
  switch (Requete) {
    case CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT:
      CreerRelationsMatieresParDefaut();
      return true;
    case CM_CREER_RELATION_MATIERES: {
      // Two separate statements fix the reading order: the first cardinal of the request is the
      // first subject. An unknown identifier gives 0, and False is then returned before any
      // command is pushed or answer sent.
      const uint32_t M1 = ChercherMatiere(Lecteur.Cardinal());
      const uint32_t M2 = ChercherMatiere(Lecteur.Cardinal());
      return M1 != 0 && M2 != 0 && CreerRelationMatieres(M1, M2);
    }
    case CM_SUPPRIMER_RELATION_MATIERES:
      // Here the relation's identifier comes in Valeur, not in the parameter block that the other
      // requests read.
      return TableRelationsMatieres.AppliquerDIdent(TrouverRelationMatieres, Valeur, [] {
        TableRelationsMatieres.SupprimerLigne(CM_SUPPRIMER_RELATION_MATIERES);
        return true;
      });
    case CM_SUPPRIMER_TOUTES_RELATIONS_MATIERES:
      EmpilerCommande(CM_SUPPRIMER_TOUTES_RELATIONS_MATIERES);
      for (const uint32_t N : TableRelationsMatieres.Tous()) TableRelationsMatieres.SupprimerEnregistrement(N);
      DepilerCommande();
      return true;
    case CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE: {
      const uint32_t Matiere = ChercherMatiere(Lecteur.Cardinal());
      if (Matiere == 0) return false;
      SupprimerRelationsMatieresDeMatiere(Matiere);
      return true;
    }
    default:
      return false;
  }
}

namespace {
bool CompleterRelationsMatieresApresLecture() {
  // Set before the waiting list is handled, so that from here on `RelierMatiereASoi` creates its
  // row at once instead of adding to a list already emptied.
  GFichierLu = true;
  // The subjects the load's default rows made are related now, inside the same default command, so
  // that the load answers no client.
  if (!GMatieresEnAttente.empty()) {
    EmpilerCommande(CM_CREER_MATIERES_PAR_DEFAUT);
    // The exchange empties the shared list before the first creation, so the loop runs over its
    // own copy and no subject is related twice.
    for (const uint32_t Matiere : std::exchange(GMatieresEnAttente, {}))
      CreerRelationMatieres(Matiere, Matiere);
    DepilerCommande();
  }
  return CompleterTableApresLecture(CreerRelationsMatieresParDefaut);
}
}  // namespace

// Ties the file to its row buffer, both converters, the post-load step and the older layout. The
// buffer is exactly one file row long, and the converters rely on that size for their offsets.
void InscrireRelationsMatieres() {
  TableRelationsMatieres.Inscrire(".RLM", GTamponRelationsMatieres, TailleLigneRelationMatieres,
                                  ConvertirLectureRelationsMatieres, ConvertirEcritureRelationsMatieres,
                                  CompleterRelationsMatieresApresLecture, TrouverRelationMatieres,
                                  AnciennesRelationsMatieres);
}

void InitialiserUniteRelationsMatieres() {
  TracerModule("Initialisation du module RelationsMatieres.");
  TableRelationsMatieres.Demarrer();
}

void FinaliserUniteRelationsMatieres() {
  TracerModule("Finalisation du module RelationsMatieres.");
  TableRelationsMatieres.Arreter();
}

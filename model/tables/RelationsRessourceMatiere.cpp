/*
 * Keeps the links between resources and subjects in an indexed table whose rows hold record
 * numbers, while file rows and requests carry identifiers; the two conversions and the dispatcher
 * translate between them. A lookup fills the table's working record with key fields and then
 * searches an index, so that record is shared state which a search overwrites. The commands that
 * work on sets loop over one creation routine and one deletion routine, inside their own pushed
 * command code. The indexes are defined on the working record's fields when the table is created,
 * so creation has to come before a search.
 */
#include "model/tables/RelationsRessourceMatiere.h"

#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/Ensembles.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationRessourceMatiere> TableRelationsRessourceMatiere(CT_RRM);

namespace {

// Room for one file row, handed to Inscrire with its size; a conversion therefore sees one row at
// a time and keeps no pointer into it.
uint8_t GTamponRelationsRessourceMatiere[TailleLigneRelationRessourceMatiere];

TypeRelationRessourceMatiere& RelationRessourceMatiereCourante() {
  return TableRelationsRessourceMatiere.Ligne();
}

bool ConvertirLectureRelationsRessourceMatiere(const uint8_t* Tampon, void*, uint32_t Ident,
                                               int32_t Operation) {
  // A deletion has no content to convert, so the buffer is not read.
  if (Operation == OperationSuppression) return true;
  const int32_t Genre = LireLE<int32_t>(Tampon + DecalageRRMGenre);
  // The range is tested on the 32-bit value before it is narrowed: a stored 258 would become 2 as
  // a byte, an admitted kind, and the row would load as a class.
  if (Genre < 0 || Genre > 0xFF || !GenreRelationMatiereAdmis(static_cast<uint8_t>(Genre))) return false;
  const uint32_t Ressource =
      ChercherRessource(LireLE<uint32_t>(Tampon + DecalageRRMRessource), static_cast<uint8_t>(Genre));
  const uint32_t Matiere = ChercherMatiere(LireLE<uint32_t>(Tampon + DecalageRRMMatiere));
  if (Ressource == 0 || Matiere == 0) return false;
  // The working record is filled once both lookups have succeeded, so a refused row is not half
  // written here. Resetting it first clears what an earlier row left, the reserved bytes included.
  TypeRelationRessourceMatiere& R = RelationRessourceMatiereCourante();
  R = TypeRelationRessourceMatiere{};
  R.Ident = static_cast<int32_t>(Ident);
  R.GenreRessource = static_cast<uint8_t>(Genre);
  R.Ressource = Ressource;
  R.Matiere = Matiere;
  return true;
}

bool ConvertirEcritureRelationsRessourceMatiere(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationRessourceMatiere& R = RelationRessourceMatiereCourante();
  // The kind is one byte in memory but goes out on four, as the load reads it back; the three
  // fields then cover all 12 bytes of the row, with none left from the row before.
  EcrireLE<int32_t>(Tampon + DecalageRRMGenre, R.GenreRessource);
  EcrireLE<int32_t>(Tampon + DecalageRRMRessource, IdentRessource(R.Ressource));
  EcrireLE<uint32_t>(Tampon + DecalageRRMMatiere, LigneMatiere(R.Matiere));
  // The identifier the row is written under goes back into the record, because the deletion and
  // the identifier index both rely on it.
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

// Gives the subject's number as a signed value, the form in which IdentsEnsemble is handed this
// routine for subjects and IdentRessource for resources.
int32_t IdentMatiere(uint32_t Matiere) {
  return static_cast<int32_t>(LigneMatiere(Matiere));
}

bool CompleterRelationsRessourceMatiereApresLecture() {
  return CompleterTableApresLecture(CreerRelationsRessourceMatiereParDefaut);
}

// Positions the table by Index on the working record filled with (Genre, Ressource, Matiere); the row
// current before stays current when there is no such relation.
bool Positionner(int32_t Index, uint8_t Genre, uint32_t Ressource, uint32_t Matiere) {
  if (!TableRelationsRessourceMatiere.Existe()) return false;
  // The search moves the table and the key overwrites the current row's fields, so the position is
  // noted first; going back to it after a miss also reloads that row.
  const uint32_t Avant = TableRelationsRessourceMatiere.NumeroCourant();
  TypeRelationRessourceMatiere& R = RelationRessourceMatiereCourante();
  R = TypeRelationRessourceMatiere{};
  R.GenreRessource = Genre;
  R.Ressource = Ressource;
  R.Matiere = Matiere;
  XiChercher(TableRelationsRessourceMatiere.Magasin(), Index);
  // Only an exact match counts as found. XiResultat reports the last search, so no other table
  // call may come between the search and this test.
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableRelationsRessourceMatiere.Magasin(), Avant);
  return false;
}

}  // namespace

void LibererTableRelationsRessourceMatiere() {
  TableRelationsRessourceMatiere.Liberer();
}

void CreerTableRelationsRessourceMatiere() {
  // The count is that of the indexes defined below; an added index needs it raised.
  if (!TableRelationsRessourceMatiere.Creer(4)) return;
  void* T = TableRelationsRessourceMatiere.Magasin();
  TypeRelationRessourceMatiere& R = RelationRessourceMatiereCourante();
  TableRelationsRessourceMatiere.DefinirIndex(
      IndexIdentRRM, false, offsetof(TypeRelationRessourceMatiere, Ident), 4, ComparerEntier);
  // Unique, so the same subject cannot be linked twice to the same resource: the creation relies
  // on this to refuse a duplicate. The key parts are addresses inside the working record, which is
  // why filling its fields is enough to prepare a search.
  XiDefinirIndex(T, IndexRessourceMatiereRRM, 3, true);
  XiDefinirPartieCle(T, IndexRessourceMatiereRRM, 1, &R.GenreRessource, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexRessourceMatiereRRM, 2, &R.Ressource, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexRessourceMatiereRRM, 3, &R.Matiere, 4, ComparerCardinal);
  // The same three fields with the subject first, so that the relations of one subject lie
  // together whatever the kind; the deletion of a subject walks them in one run.
  XiDefinirIndex(T, IndexMatiereRessourceRRM, 3, false);
  XiDefinirPartieCle(T, IndexMatiereRessourceRRM, 1, &R.Matiere, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexMatiereRessourceRRM, 2, &R.GenreRessource, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexMatiereRessourceRRM, 3, &R.Ressource, 4, ComparerCardinal);
  // Not unique, since several resources of one kind may be linked to the same subject.
  XiDefinirIndex(T, IndexGenreMatiereRRM, 2, false);
  XiDefinirPartieCle(T, IndexGenreMatiereRRM, 1, &R.GenreRessource, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexGenreMatiereRRM, 2, &R.Matiere, 4, ComparerCardinal);
}

void EmpilerRelationRessourceMatiereCourante() {
  TableRelationsRessourceMatiere.Empiler();
}
void DepilerRelationRessourceMatiereCourante() {
  TableRelationsRessourceMatiere.Depiler();
}

bool GenreRelationMatiereAdmis(uint8_t Genre) {
  // The load and the creation both ask this routine, so a kind that can be created can also be
  // read back; a change here applies to both.
  return Genre == GR_Professeur || Genre == GR_Classe || EstPartie(Genre);
}

bool TrouverRelationRessourceMatiere(uint32_t Ident) {
  return TableRelationsRessourceMatiere.TrouverIdent(IndexIdentRRM,
                                                     offsetof(TypeRelationRessourceMatiere, Ident), Ident);
}

bool RelationRessourceMatiereExiste(uint8_t Genre, uint32_t Ressource, uint32_t Matiere) {
  // All three key parts are given, so this and RelationMatiereRessourceExiste find the same row
  // and differ in the index they search. On success the found row becomes current, which the
  // deletions below depend on.
  return Positionner(IndexRessourceMatiereRRM, Genre, Ressource, Matiere);
}

bool RelationMatiereRessourceExiste(uint32_t Matiere, uint8_t Genre, uint32_t Ressource) {
  return Positionner(IndexMatiereRessourceRRM, Genre, Ressource, Matiere);
}

bool CreerRelationRessourceMatiere(uint32_t Ressource, uint32_t Matiere, uint8_t Genre) {
  if (!GenreRelationMatiereAdmis(Genre) || !RessourceExiste(Ressource) || GenreDeRessource(Ressource) != Genre ||
      LigneMatiere(Matiere) == 0)
    return false;
  return TableRelationsRessourceMatiere.CreerLigne(CM_CREER_RELATIONRESSOURCEMATIERE,
                                                   [&](TypeRelationRessourceMatiere& R) {
                                                     R.GenreRessource = Genre;
                                                     R.Ressource = Ressource;
                                                     R.Matiere = Matiere;
                                                   });
}

bool SupprimerRelationRessourceMatiereCourante() {
  if (TableRelationsRessourceMatiere.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_RELATIONRESSOURCEMATIERE);
  // The identifier comes from the working record, so the caller must have positioned the table on
  // the row and not refilled the record since.
  const bool Supprimee = TableRelationsRessourceMatiere.Supprimer(
      static_cast<uint32_t>(RelationRessourceMatiereCourante().Ident));
  DepilerCommande();
  return Supprimee;
}

bool AffecterRessourcesAMatiere(const std::vector<uint32_t>& Ressources, uint32_t Matiere) {
  if (Ressources.empty()) return false;
  EmpilerCommande(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU);
  {
    // The inner block ends before the answer is sent, so the caller's position is already back by
    // then.
    TRetourPosition Retour(TableRelationsRessourceMatiere);
    for (const uint32_t R : Ressources) {
      // The creation is tried when the search finds nothing, so a teacher already linked is no
      // failure and gives no message. A class in the set does fail: its kind differs from
      // GR_Professeur, the creation refuses it, the message is shown and the loop goes on.
      if (RelationRessourceMatiereExiste(GR_Professeur, R, Matiere) ||
          CreerRelationRessourceMatiere(R, Matiere, GR_Professeur))
        continue;
      TypeDemandeMessage Demande;
      Demande.Texte = TraduireCle("SupRelationRessourceMatiereEchecCreation");
      // Used when the translation comes back empty. The literal is cut after \xE9 because the a
      // that follows is a hexadecimal digit and would be taken into the escape.
      if (Demande.Texte.empty()) Demande.Texte = "Echec \xE0 la cr\xE9" "ation de la relation ressource mati\xE8re";
      Demande.Genre = TypeGenreMessage::GM_Erreur;
      AfficherMessage(Demande);
    }
  }
  RepondreEnsemble(CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, {});
  DepilerCommande();
  return false;
}

void RetirerMatieresDeRessource(const std::vector<uint32_t>& Matieres, uint32_t Ressource) {
  EmpilerCommande(CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE);
  {
    TRetourPosition Retour(TableRelationsRessourceMatiere);
    for (const uint32_t M : Matieres)
      if (RelationRessourceMatiereExiste(GR_Professeur, Ressource, M)) SupprimerRelationRessourceMatiereCourante();
  }
  // The set is built from Matieres as received, so a subject that had no relation to remove is
  // named in the answer too.
  RepondreEnsemble(CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE, IdentsEnsemble(Matieres, IdentMatiere));
  DepilerCommande();
}

void SupprimerRelationsMatieresRessources(const std::vector<uint32_t>& Matieres,
                                          const std::vector<uint32_t>& Ressources) {
  if (Matieres.empty() || Ressources.empty()) return;
  EmpilerCommande(CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES);
  // Each pass pushes and answers its own command inside this one, so the combined answer below
  // comes after one answer per resource.
  for (const uint32_t R : Ressources) RetirerMatieresDeRessource(Matieres, R);
  // Both sets go into a single buffer; the length written before each one tells the reader where
  // the first ends and the second begins.
  std::vector<uint8_t> Reponse = OctetsEnsemble(IdentsEnsemble(Matieres, IdentMatiere), true);
  const std::vector<uint8_t> EnsembleRessources = OctetsEnsemble(IdentsEnsemble(Ressources, IdentRessource), true);
  Reponse.insert(Reponse.end(), EnsembleRessources.begin(), EnsembleRessources.end());
  RepondreRequete(CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES, 1, Reponse, false);
  DepilerCommande();
}

void SupprimerRelationsRessourceDeMatiere(uint32_t Matiere) {
  if (!TableRelationsRessourceMatiere.Existe()) return;
  TRetourPosition Retour(TableRelationsRessourceMatiere);
  // The walk starts from the working record's key. With kind and resource left at 0, the lowest
  // values, it starts at the subject's first relation: for subject 7 the key (7, 0, 0) comes
  // before (7, 0, 12) and (7, 2, 5), and the walk ends at subject 8.
  RelationRessourceMatiereCourante() = TypeRelationRessourceMatiere{};
  RelationRessourceMatiereCourante().Matiere = Matiere;
  // The record numbers are gathered before the first deletion, since deleting during the walk
  // would change the index being followed.
  const std::vector<uint32_t> Numeros = TableRelationsRessourceMatiere.Collecter(
      IndexMatiereRessourceRRM, [Matiere](const TypeRelationRessourceMatiere& R) { return R.Matiere == Matiere; });
  SurChaqueLigne(TableRelationsRessourceMatiere, Numeros,
                 [](uint32_t) { return SupprimerRelationRessourceMatiereCourante(); });
}

bool ExecuterCommandeRelationsRessourceMatiere(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                              const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto LireMatieres = [&Lecteur] { return EnregistrementsEnsemble(Lecteur.Ensemble(), ChercherMatiere); };
  switch (Requete) {
    case CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT:
      CreerRelationsRessourceMatiereParDefaut();
      return true;
    case CM_CREER_RELATIONRESSOURCEMATIERE: {
      const uint8_t Genre = Lecteur.Octet();
      // The kind takes one byte and three more are passed over, so the resource's identifier is
      // read at offset 4.
      Lecteur.Bloc(3);
      const uint32_t Ressource = RessourceDIdent(Lecteur.Cardinal());
      const uint32_t Matiere = ChercherMatiere(Lecteur.Cardinal());
      return Ressource != 0 && Matiere != 0 && CreerRelationRessourceMatiere(Ressource, Matiere, Genre);
    }
    case CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU: {
      const uint32_t Matiere = ChercherMatiere(Lecteur.Cardinal());
      const std::vector<uint32_t> Ressources = EnregistrementsEnsemble(Lecteur.Ensemble(), RessourceDIdent);
      return Matiere != 0 && AffecterRessourcesAMatiere(Ressources, Matiere);
    }
    case CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES: {
      // The two sets are read in separate statements because the second starts where the first
      // ends; the reader has to take them in this order.
      const std::vector<uint32_t> Matieres = EnregistrementsEnsemble(LireEnsembleBorne(Lecteur), ChercherMatiere);
      const std::vector<uint32_t> Ressources = EnregistrementsEnsemble(LireEnsembleBorne(Lecteur), RessourceDIdent);
      SupprimerRelationsMatieresRessources(Matieres, Ressources);
      return true;
    }
    case CM_SUPPRIMER_RELATIONRESSOURCEMATIERE:
      return TableRelationsRessourceMatiere.AppliquerDIdent(TrouverRelationRessourceMatiere, Valeur,
                                                            SupprimerRelationRessourceMatiereCourante);
    case CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE:
      EmpilerCommande(CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE);
      // Tous() gives the complete list before anything is deleted; the default relations are then
      // made within the same command, on an empty table if every deletion succeeded.
      SurChaqueLigne(TableRelationsRessourceMatiere, TableRelationsRessourceMatiere.Tous(),
                     [](uint32_t) { return SupprimerRelationRessourceMatiereCourante(); });
      CreerRelationsRessourceMatiereParDefaut();
      DepilerCommande();
      return true;
    case CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE: {
      const uint32_t Ressource = RessourceDIdent(Lecteur.Cardinal());
      const std::vector<uint32_t> Matieres = LireMatieres();
      if (Ressource == 0) return false;
      RetirerMatieresDeRessource(Matieres, Ressource);
      return true;
    }
    default:
      return false;
  }
}

void CreerRelationsRessourceMatiereParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT);
  DepilerCommande();
}

void InscrireRelationsRessourceMatiere() {
  TableRelationsRessourceMatiere.Inscrire(
      ".RRM", GTamponRelationsRessourceMatiere, TailleLigneRelationRessourceMatiere,
      ConvertirLectureRelationsRessourceMatiere, ConvertirEcritureRelationsRessourceMatiere,
      CompleterRelationsRessourceMatiereApresLecture, TrouverRelationRessourceMatiere);
}

void InitialiserUniteRelationsRessourceMatiere() {
  TracerModule("Initialisation du module RelationsRessourceMatiere.");
  TableRelationsRessourceMatiere.Demarrer();
}

void FinaliserUniteRelationsRessourceMatiere() {
  TracerModule("Finalisation du module RelationsRessourceMatiere.");
  TableRelationsRessourceMatiere.Arreter();
}

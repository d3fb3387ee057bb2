/*
 * Assigns entities of several kinds to families, each time through one sub-family of the family. A
 * row holds only the entity's record number; its kind is that of the family, so the code reads the
 * family first to know which table the number belongs to. Requests and file rows carry
 * identifiers, which are turned into records on the way in. CreerRelationFamille keeps an entity
 * from being placed twice in one family, and the other creations here pass through it. The working
 * record doubles as search key, so positions are pushed before a search and popped after it, and
 * walks collect their rows before calling the action.
 */
#include "model/tables/RelationsFamilles.h"

#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/Familles.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"
#include "runtime/Version.h"

constinit TTableUnite<TypeRelationFamille> TableRelationsFamilles(CT_RFM);

namespace {

uint8_t GTamponRelationsFamilles[TailleLigneRelationFamille];

TypeRelationFamille& RelationFamilleCourante() {
  return TableRelationsFamilles.Ligne();
}

// The registered table of the entities of kind Genre, null while it has no store (a table this server
// does not hold yet is only a placeholder).
DescripteurFichierTable* TableEntites(uint8_t Genre) {
  // The kind gives a table code, and the code gives the registration. D->Table points to the
  // variable that holds the store, so it can be set while the store itself is still null: both
  // levels are tested. Trouver is required as well, since EntiteDIdent calls it without a test.
  DescripteurFichierTable* D =
      DescripteurTable(NumerosFichiersTables[static_cast<size_t>(CodeTableEntitesDeGenre(Genre))]);
  if (!D || EstInscriptionReservee(*D) || !D->Trouver || !D->Table || !*D->Table) return nullptr;
  return D;
}

// The record of the entity of kind Genre and identifier Ident, 0 when none; the table's position kept.
uint32_t EntiteDIdent(uint8_t Genre, uint32_t Ident) {
  DescripteurFichierTable* D = TableEntites(Genre);
  if (!D) return 0;
  // A hit moves the table, which may be one whose current row a caller is using; the record number
  // is read before the pop takes that position back.
  XiEmpiler(*D->Table);
  const uint32_t Numero = D->Trouver(Ident) ? XiNumeroCourant(*D->Table) : 0;
  XiDepiler(*D->Table);
  return Numero;
}

// The identifier of entity record Element of kind Genre, 0 when none; the table's position kept.
int32_t IdentEntite(uint8_t Genre, uint32_t Element) {
  DescripteurFichierTable* D = TableEntites(Genre);
  if (!D || Element == 0) return 0;
  XiEmpiler(*D->Table);
  // The row type is not known here, so the identifier is read as four bytes at the offset the
  // registration gives, once the move has made Element the current row.
  const int32_t Ident = XiAllerA(*D->Table, Element)
                            ? LireLE<int32_t>(static_cast<const uint8_t*>(*D->Table) + D->DecalageIdent)
                            : 0;
  XiDepiler(*D->Table);
  return Ident;
}

// The kind of family record Famille, with whether it exists.
bool GenreFamille(uint32_t Famille, uint8_t& Genre) {
  // When the family is missing, Genre is left as it was, so callers give it a value beforehand.
  if (!TableFamilles.Existe() || Famille == 0) return false;
  EmpilerFamilleCourante();
  const bool Existe = XiAllerA(TableFamilles.Magasin(), Famille);
  if (Existe) Genre = TableFamilles.Ligne().Genre;
  DepilerFamilleCourante();
  return Existe;
}

bool ConvertirLectureRelationsFamilles(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  // The order is forced: the family gives the kind, and the kind gives the table in which the
  // entity's identifier is searched. Families, sub-families and entities must therefore be loaded
  // before this table.
  const uint32_t SousFamille =
      TableSousFamilles.ChercherIdent(IndexIdentSousFamille, offsetof(TypeSousFamille, Ident),
                                      LireLE<uint32_t>(Tampon + DecalageRFMSousFamille));
  const uint32_t Famille = TableFamilles.ChercherIdent(IndexIdentFamille, offsetof(TypeFamille, Ident),
                                                       LireLE<uint32_t>(Tampon + DecalageRFMFamille));
  uint8_t Genre = 0;
  if (SousFamille == 0 || !GenreFamille(Famille, Genre)) return false;
  uint32_t Element = EntiteDIdent(Genre, LireLE<uint32_t>(Tampon + DecalageRFMElement));
  // Bases older than 2.0.19 named their subjects otherwise: those rows come without their entity.
  const bool SansEntite =
      Genre == 0 && BaseAConvertir && VersionAnterieureA(VersionBaseCourante, 2, 0, 19, 0, 3);
  // For the old subject rows Element stays 0 and the row is kept; for any other row an entity that
  // is not found refuses it.
  if (Element == 0 && !SansEntite) return false;
  TypeRelationFamille& R = RelationFamilleCourante();
  R = TypeRelationFamille{};
  R.Ident = static_cast<int32_t>(Ident);
  R.Element = Element;
  R.Famille = Famille;
  R.SousFamille = SousFamille;
  return true;
}

bool ConvertirEcritureRelationsFamilles(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationFamille& R = RelationFamilleCourante();
  // The row does not store its kind, so the family is read before the entity's identifier can be.
  // A row without its entity (Element 0) is written with identifier 0.
  uint8_t Genre = 0;
  GenreFamille(R.Famille, Genre);
  EcrireLE<int32_t>(Tampon + DecalageRFMElement, IdentEntite(Genre, R.Element));
  EcrireLE<int32_t>(Tampon + DecalageRFMFamille,
                    TableFamilles.IdentDe(R.Famille, offsetof(TypeFamille, Ident)));
  EcrireLE<int32_t>(Tampon + DecalageRFMSousFamille,
                    TableSousFamilles.IdentDe(R.SousFamille, offsetof(TypeSousFamille, Ident)));
  // The slot's identifier is not part of the file row; it is kept in the working record only.
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterRelationsFamillesApresLecture() {
  return CompleterTableApresLecture(CreerRelationsFamilleParDefaut);
}

// Action(Argument) on each row of Lignes still there; Avant (may be null) runs first on each.
bool Appeler(const std::vector<uint32_t>& Lignes, TypeRoutineXi Action, void* Argument,
             void (*Avant)() = nullptr) {
  // A row deleted by an earlier action is skipped. Avant runs after the move, so it can read the
  // relation that the action is about to receive. Callers save and restore the position.
  bool Arrete = false;
  for (size_t i = 0; i < Lignes.size() && !Arrete; ++i) {
    if (!XiAllerA(TableRelationsFamilles.Magasin(), Lignes[i])) continue;
    if (Avant) Avant();
    Arrete = Action(Argument);
  }
  return Arrete;
}

// The rows of the family (and sub-family, when not 0), by index 3.
bool ParcourirDe(uint32_t Famille, uint32_t SousFamille, TypeRoutineXi Action, void* Argument) {
  if (!TableRelationsFamilles.Existe() || Famille == 0) return false;
  EmpilerRelationFamilleCourante();
  // The key is (Famille, SousFamille). With sub-family 0 it sorts before all the rows of the
  // family: for family 4 the search starts at (4, 0), takes (4, 2) and (4, 5), and stops at family
  // 5.
  RelationFamilleCourante() = TypeRelationFamille{};
  RelationFamilleCourante().Famille = Famille;
  RelationFamilleCourante().SousFamille = SousFamille;
  const std::vector<uint32_t> Lignes =
      TableRelationsFamilles.Collecter(IndexSousFamilleRFM, [&](const TypeRelationFamille& R) {
        return R.Famille == Famille && (SousFamille == 0 || R.SousFamille == SousFamille);
      });
  const bool Arrete = Appeler(Lignes, Action, Argument);
  DepilerRelationFamilleCourante();
  return Arrete;
}

}  // namespace

// Kinds without a case of their own, such as 1, 2 and 4, share the CT_RES table, and so do values
// above 6. Different kinds can thus have the same table, which is why some callers compare tables
// and others compare kinds.
int32_t CodeTableEntitesDeGenre(uint8_t Genre) {
  switch (Genre) {
    case 0:
      return CT_MAT;
    case 3:
      return CT_ELE;
    case 5:
      return CT_CUR;
    case 6:
      return CT_MDL;
    default:
      return CT_RES;
  }
}

void LibererTableRelationsFamilles() {
  TableRelationsFamilles.Liberer();
}

void CreerTableRelationsFamilles() {
  if (!TableRelationsFamilles.Creer(4)) return;
  void* T = TableRelationsFamilles.Magasin();
  // The indexes keep the addresses of these fields: filling the working record is what sets the
  // key of a search.
  TypeRelationFamille& R = RelationFamilleCourante();
  XiDefinirIndex(T, IndexElementRFM, 3, true);
  XiDefinirPartieCle(T, IndexElementRFM, 1, &R.Element, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexElementRFM, 2, &R.Famille, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexElementRFM, 3, &R.SousFamille, 4, ComparerCardinal);
  // Not unique: that an entity has one row per family is checked by the search in
  // CreerRelationFamille, not by this index. The unique index above refuses only an exact repeat
  // of entity, family and sub-family.
  XiDefinirIndex(T, IndexFamilleElementRFM, 2, false);
  XiDefinirPartieCle(T, IndexFamilleElementRFM, 1, &R.Famille, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexFamilleElementRFM, 2, &R.Element, 4, ComparerCardinal);
  XiDefinirIndex(T, IndexSousFamilleRFM, 2, false);
  XiDefinirPartieCle(T, IndexSousFamilleRFM, 1, &R.Famille, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexSousFamilleRFM, 2, &R.SousFamille, 4, ComparerCardinal);
  TableRelationsFamilles.DefinirIndex(IndexIdentRFM, false, offsetof(TypeRelationFamille, Ident), 4,
                                      ComparerEntier);
}

void EmpilerRelationFamilleCourante() {
  TableRelationsFamilles.Empiler();
}
void DepilerRelationFamilleCourante() {
  TableRelationsFamilles.Depiler();
}

bool TrouverRelationFamille(uint32_t Ident) {
  return TableRelationsFamilles.TrouverIdent(IndexIdentRFM, offsetof(TypeRelationFamille, Ident), Ident);
}

void CreerRelationsFamilleParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONS_FAMILLE_PAR_DEFAUT);
  DepilerCommande();
}

bool CreerRelationFamille(uint32_t SousFamille, uint32_t Element) {
  if (!TableRelationsFamilles.Existe() || !TableSousFamilles.Existe() || SousFamille == 0) return false;
  // The family is read from the sub-family's row, under a push so that the caller's current
  // sub-family is kept. Whether Element exists and is of the family's kind is not tested here:
  // callers must pass a record from that kind's table.
  EmpilerSousFamilleCourante();
  const uint32_t Famille =
      XiAllerA(TableSousFamilles.Magasin(), SousFamille) ? TableSousFamilles.Ligne().Famille : 0;
  DepilerSousFamilleCourante();
  if (Famille == 0) return false;
  // One assignment per family: looked up by (Famille, Element).
  EmpilerRelationFamilleCourante();
  RelationFamilleCourante() = TypeRelationFamille{};
  RelationFamilleCourante().Famille = Famille;
  RelationFamilleCourante().Element = Element;
  // The sub-family is not part of this key, so a placement anywhere in the family is found. With
  // entity 9 in sub-family 2 of family 4, a request for sub-family 5 of the same family searches
  // (4, 9), finds it and answers False; the entity is not moved.
  XiChercher(TableRelationsFamilles.Magasin(), IndexFamilleElementRFM);
  // XiResultat holds the outcome of the last search, so it is read before anything else touches
  // the tables.
  const bool Existe = XiResultat == XiCleEgale;
  DepilerRelationFamilleCourante();
  if (Existe) return false;
  return TableRelationsFamilles.CreerLigne(CM_CREER_RELATION_FAMILLE, [&](TypeRelationFamille& R) {
    R.Element = Element;
    R.Famille = Famille;
    R.SousFamille = SousFamille;
  });
}

bool SupprimerRelationFamilleCourante() {
  if (TableRelationsFamilles.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_RELATION_FAMILLE);
  const bool Supprimee =
      TableRelationsFamilles.Supprimer(static_cast<uint32_t>(RelationFamilleCourante().Ident));
  DepilerCommande();
  return Supprimee;
}

bool ParcourirRelationsFamille(TypeRoutineXi Action, void* Argument) {
  return TableRelationsFamilles.Parcourir(Action, Argument);
}

bool ParcourirRelationsDeFamilleCourante(TypeRoutineXi Action, void* Argument) {
  // Sub-family 0 asks for the whole family. Without a current family the number is 0 and the walk
  // answers False.
  return ParcourirDe(TableFamilles.NumeroCourant(), 0, Action, Argument);
}

bool ParcourirRelationsDeSousFamilleCourante(TypeRoutineXi Action, void* Argument) {
  // This test cannot be left to ParcourirDe, which takes a sub-family of 0 as the whole family.
  if (TableSousFamilles.NumeroCourant() == 0) return false;
  return ParcourirDe(TableSousFamilles.Ligne().Famille, TableSousFamilles.NumeroCourant(), Action, Argument);
}

bool ParcourirRelationsDeElement(uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  DescripteurFichierTable* D = TableEntites(Genre);
  if (!D || !TableRelationsFamilles.Existe()) return false;
  // The entity is the current row of its own table, so callers must position that table first.
  const uint32_t Element = XiNumeroCourant(*D->Table);
  if (Element == 0) return false;
  EmpilerRelationFamilleCourante();
  RelationFamilleCourante() = TypeRelationFamille{};
  RelationFamilleCourante().Element = Element;
  std::vector<uint32_t> Lignes;
  // Record numbers are counted per table, so record 12 of kind 0 and record 12 of kind 3 both
  // appear as Element 12. Only the family tells them apart. The kind itself is compared, not the
  // table, which also separates the kinds that share one table.
  for (const uint32_t N : TableRelationsFamilles.Collecter(
           IndexElementRFM, [&](const TypeRelationFamille& R) { return R.Element == Element; })) {
    uint8_t GenreDeFamille = 0;
    if (XiAllerA(TableRelationsFamilles.Magasin(), N) &&
        GenreFamille(RelationFamilleCourante().Famille, GenreDeFamille) && GenreDeFamille == Genre)
      Lignes.push_back(N);
  }
  // Saved because the routine below moves both tables: during each call the relation, its family
  // and its sub-family are all current.
  EmpilerFamilleCourante();
  EmpilerSousFamilleCourante();
  const bool Arrete = Appeler(Lignes, Action, Argument, [] {
    XiAllerA(TableFamilles.Magasin(), RelationFamilleCourante().Famille);
    XiAllerA(TableSousFamilles.Magasin(), RelationFamilleCourante().SousFamille);
  });
  DepilerSousFamilleCourante();
  DepilerFamilleCourante();
  DepilerRelationFamilleCourante();
  return Arrete;
}

void HeriterFamillesDeClasse() {
  if (!TableRelationsFamilles.Existe() || TableRessources.NumeroCourant() == 0) return;
  // Noted before the walk, which moves the resources from the part to its classes.
  const uint32_t Partie = TableRessources.NumeroCourant();
  std::vector<uint32_t> SousFamilles;
  // The lambdas capture nothing and receive the list through Argument; they answer False so that
  // every class and every relation is seen. The inner walk takes the class from the current
  // resource, so it relies on the outer walk to make each parent current.
  ParcourirRessourcesParentes(
      GR_Classe,
      [](void* A) {
        ParcourirRelationsDeElement(
            GR_Classe,
            [](void* B) {
              static_cast<std::vector<uint32_t>*>(B)->push_back(RelationFamilleCourante().SousFamille);
              return false;
            },
            A);
        return false;
      },
      &SousFamilles);
  // Creation waits until both walks are over, so no row is added to the table while it is being
  // read. If two classes give sub-families 2 and 5 of one family, the first is created and the
  // second is refused; that refusal is ignored.
  for (const uint32_t SousFamille : SousFamilles) CreerRelationFamille(SousFamille, Partie);
}

bool AffecterElementsAFamille(const std::vector<uint32_t>& Elements, uint32_t Famille, int32_t N, uint8_t Genre) {
  constexpr uint8_t GenreMax = 6;
  uint8_t GenreDeFamille = 0;
  // The entities were read in the table of Genre: they must be the family's.
  if (!GenreFamille(Famille, GenreDeFamille) ||
      (Genre <= GenreMax && CodeTableEntitesDeGenre(Genre) != CodeTableEntitesDeGenre(GenreDeFamille)))
    return false;
  // An empty list succeeds without pushing a command or answering.
  if (Elements.empty()) return true;
  EmpilerCommande(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES);
  if (Genre <= GenreMax) {
    EmpilerSousFamilleCourante();
    // N is the rank of the sub-family within the family. If there is no such rank, nothing is
    // created, yet the empty set is still answered and the result is True.
    const uint32_t SousFamille = TrouverNiemeSousFamille(N, Famille) ? TableSousFamilles.NumeroCourant() : 0;
    DepilerSousFamilleCourante();
    // Entities that already have a place in the family are refused one by one without stopping the
    // others.
    if (SousFamille != 0)
      for (const uint32_t Element : Elements) CreerRelationFamille(SousFamille, Element);
    RepondreEnsemble(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, {});
  } else {
    RepondreRequete(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, 1, {}, false);
  }
  DepilerCommande();
  return true;
}

bool SupprimerRelationsFamilleDeEntite(uint32_t Element, uint8_t Genre) {
  DescripteurFichierTable* D = TableEntites(Genre);
  if (!D || Element == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE);
  // ParcourirRelationsDeElement works on the current entity, so the entity is made current here
  // and the former position put back afterwards. The result tells whether the entity was found,
  // not whether any relation was deleted.
  XiEmpiler(*D->Table);
  const bool Trouvee = XiAllerA(*D->Table, Element);
  if (Trouvee) ParcourirRelationsDeElement(Genre, SansArreter<SupprimerRelationFamilleCourante>, nullptr);
  XiDepiler(*D->Table);
  DepilerCommande();
  return Trouvee;
}

void SupprimerRelationsFamille(const std::vector<int32_t>& Idents) {
  if (Idents.empty()) return;
  EmpilerCommande(CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU);
  // The result of each deletion is ignored, and one answer closes the whole list.
  for (const int32_t Ident : Idents)
    TableRelationsFamilles.AppliquerDIdent(TrouverRelationFamille, static_cast<uint32_t>(Ident),
                                           SupprimerRelationFamilleCourante);
  RepondreEnsemble(CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU, {});
  DepilerCommande();
}

bool ExecuterCommandeRelationsFamille(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATIONS_FAMILLE_PAR_DEFAUT:
      CreerRelationsFamilleParDefaut();
      return true;
    case CM_CREER_RELATION_FAMILLE: {
      // The entity's identifier comes first in the block but can be resolved only at the end: the
      // sub-family gives the family, the family the kind, and the kind the table to search.
      const uint32_t IdentElement = Lecteur.Cardinal();
      const uint32_t SousFamille = TableSousFamilles.ChercherIdent(
          IndexIdentSousFamille, offsetof(TypeSousFamille, Ident), Lecteur.Cardinal());
      uint8_t Genre = 0;
      if (SousFamille == 0) return false;
      EmpilerSousFamilleCourante();
      const uint32_t Famille =
          XiAllerA(TableSousFamilles.Magasin(), SousFamille) ? TableSousFamilles.Ligne().Famille : 0;
      DepilerSousFamilleCourante();
      if (!GenreFamille(Famille, Genre)) return false;
      const uint32_t Element = EntiteDIdent(Genre, IdentElement);
      return Element != 0 && CreerRelationFamille(SousFamille, Element);
    }
    case CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES: {
      const int32_t N = Lecteur.Entier();
      const uint32_t Famille =
          TableFamilles.ChercherIdent(IndexIdentFamille, offsetof(TypeFamille, Ident), Lecteur.Cardinal());
      const uint8_t Genre = Lecteur.Octet();
      // Skips the three bytes that follow the kind, so that kind and filler take four bytes
      // together.
      Lecteur.Bloc(3);
      std::vector<uint32_t> Elements;
      // Identifiers that match no entity are left out. With a kind above 6 the list is not read
      // and stays empty, so AffecterElementsAFamille returns before it pushes a command.
      if (Genre <= 6)
        for (const int32_t Ident : Lecteur.Ensemble())
          if (const uint32_t Element = EntiteDIdent(Genre, static_cast<uint32_t>(Ident)); Element != 0)
            Elements.push_back(Element);
      return AffecterElementsAFamille(Elements, Famille, N, Genre);
    }
    case CM_SUPPRIMER_RELATION_FAMILLE:
      return TableRelationsFamilles.AppliquerDIdent(TrouverRelationFamille, Valeur, SupprimerRelationFamilleCourante);
    case CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE:
      EmpilerCommande(CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE);
      // SansArreter is needed because each successful deletion answers True, which would stop the
      // walk at the first row.
      ParcourirRelationsFamille(SansArreter<SupprimerRelationFamilleCourante>, nullptr);
      DepilerCommande();
      return true;
    case CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE: {
      const uint8_t Genre = Lecteur.Octet();
      Lecteur.Bloc(3);
      // An unknown identifier gives record 0, which is refused before the command is pushed.
      return SupprimerRelationsFamilleDeEntite(EntiteDIdent(Genre, Lecteur.Cardinal()), Genre);
    }
    case CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU:
      SupprimerRelationsFamille(Lecteur.Ensemble());
      return true;
    default:
      return false;
  }
}

void InscrireRelationsFamilles() {
  // Registers the two converters, so that each row passes from identifiers to records and back,
  // along with the find routine by identifier.
  TableRelationsFamilles.Inscrire(".RFM", GTamponRelationsFamilles, TailleLigneRelationFamille,
                                  ConvertirLectureRelationsFamilles, ConvertirEcritureRelationsFamilles,
                                  CompleterRelationsFamillesApresLecture, TrouverRelationFamille);
}

void InitialiserUniteRelationsFamilles() {
  TracerModule("Initialisation du module RelationsFamilles.");
  TableRelationsFamilles.Demarrer();
}

void FinaliserUniteRelationsFamilles() {
  TracerModule("Finalisation du module RelationsFamilles.");
  TableRelationsFamilles.Arreter();
}

/*
 * Keeps the table of contributions: a value that a cursus or a module gives to a subject under a
 * typology. On disk a row names its subject, element and typology by Ident. In memory it holds
 * their record numbers, so the read and write converters translate between the two. Searches and
 * walks share one working record, which they overwrite, so they stack the position first and
 * restore it afterwards. Requests enter through the dispatcher, which resolves Idents to records
 * before calling the operations. Those check the right to modify cursus, keep a subject and
 * typology pair from appearing twice within a cursus, and run inside a pushed command.
 */
#include "model/tables/ApportsMatiere.h"

#include <string>

#include "model/resources/Matieres.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/Ressources.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/TypologiesCours.h"
#include "runtime/Arbres.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// constinit has the object initialised at compile time, so code run during the start-up of other
// units finds it already built.
constinit TTableUnite<TypeApportMatiere> TableApportsMatiere(CT_PAM);

namespace {

// The 112-byte layout needs every byte of it: its value lies at offset 108 and takes 4 bytes,
// ending at 112.
uint8_t GTamponApportsMatiere[112];  // the largest row, that of bases older than 2.0.65
std::unique_ptr<TVerificateurApportMatiere> GVerificateurApportsMatiere;

// Gives a reference to the table's single working record, not a copy. A search or a move to
// another row changes what it shows, so callers that need the old values copy them first.
TypeApportMatiere& ApportMatiereCourant() {
  return TableApportsMatiere.Ligne();
}

// The table of an element's kind: cursus, resources, modules; null for another kind.
TTableUniteBase* TableElement(uint8_t Genre) {
  switch (Genre) {
    case GA_Cursus: return &TableCursus;
    case GA_Ressource: return &TableRessources;
    case GA_Module: return &TableModules;
    default: return nullptr;
  }
}
// Turns an Ident into a record number, 0 when the kind is unknown. Cursus and modules are both
// searched with the index number and Ident offset of the cursus, so the two record layouts must
// keep these in common.
uint32_t ElementDIdent(uint8_t Genre, uint32_t Ident) {
  if (Genre == GA_Ressource) return RessourceDIdent(Ident);
  TTableUniteBase* T = TableElement(Genre);
  return T ? T->ChercherIdent(IndexIdentCursus, offsetof(TypeCursus, Ident), Ident) : 0;
}
// Reads the Ident at offset 0 of the record whatever the kind, so it must stay the first field of
// cursus, resource and module records.
int32_t IdentElement(uint8_t Genre, uint32_t Element) {
  TTableUniteBase* T = TableElement(Genre);
  return T ? T->IdentDe(Element, 0) : 0;
}
// Relies on Ident 0 meaning that there is no such record; an unknown kind therefore does not exist
// either.
bool ElementExiste(uint8_t Genre, uint32_t Element) {
  return IdentElement(Genre, Element) != 0;
}
uint32_t TypologieDIdent(uint32_t Ident) {
  return TableTypologiesCours.ChercherIdent(IndexIdentTypologie, offsetof(TypeTypologieCours, Ident), Ident);
}
bool TypologieExiste(uint32_t Typologie) {
  return TableTypologiesCours.IdentDe(Typologie, offsetof(TypeTypologieCours, Ident)) != 0;
}

// Looks up the subject, element and typology by Ident, so their tables must be filled before this
// one is read. The references are resolved before the working record is touched: a refused row
// leaves it as it was.
bool ConvertirLectureApportsMatiere(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint8_t Genre = Tampon[DecalageApportGenre];
  if (Genre != GA_Cursus && Genre != GA_Module) return false;  // a resource's contribution is old
  const uint32_t Matiere = ChercherMatiere(LireLE<uint32_t>(Tampon + DecalageApportMatiere));
  const uint32_t Element = ElementDIdent(Genre, LireLE<uint32_t>(Tampon + DecalageApportElement));
  const uint32_t IdentTypologie = LireLE<uint32_t>(Tampon + DecalageApportTypologie);
  // Ident 0 is not looked up, but the row is refused all the same: in the current layout a
  // typology is required, unlike in the older ones.
  const uint32_t Typologie = IdentTypologie != 0 ? TypologieDIdent(IdentTypologie) : 0;
  if (Matiere == 0 || Element == 0 || Typologie == 0) return false;
  TypeApportMatiere& A = ApportMatiereCourant();
  A = TypeApportMatiere{};
  A.Ident = static_cast<int32_t>(Ident);
  A.Valeur = LireLE<int32_t>(Tampon + DecalageApportValeur);
  A.Matiere = Matiere;
  A.Genre = Genre;
  A.Element = Element;
  A.Typologie = Typologie;
  return true;
}

// The rows of bases older than 4.0.99 had no typology: they take "Cours" (none when the base has no
// such row), and a resource's contribution is kept for the upgrade that makes it a module's.
bool LireApportAncien(uint32_t Ident, int32_t Valeur, uint32_t IdentMatiere, uint8_t Genre, uint32_t IdentElement) {
  const uint32_t Matiere = ChercherMatiere(IdentMatiere);
  const uint32_t Element = ElementDIdent(Genre, IdentElement);
  // Only the subject and the element are required here. A typology of 0 is let through, so rows
  // without one can be in memory after an old base is read.
  if (Matiere == 0 || Element == 0) return false;
  TypeApportMatiere& A = ApportMatiereCourant();
  A = TypeApportMatiere{};
  A.Ident = static_cast<int32_t>(Ident);
  A.Valeur = Valeur;
  A.Matiere = Matiere;
  A.Genre = Genre;
  A.Element = Element;
  A.Typologie = ChercherTypologieCoursNommee("Cours");
  return true;
}
// Before 2.0.65, 112 bytes: a resource's contribution, 0 the subject, 4 the resource, 108 the value.
bool ConvertirLecture112(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  return LireApportAncien(Ident, LireLE<int32_t>(Tampon + 108), LireLE<uint32_t>(Tampon), GA_Ressource,
                          LireLE<uint32_t>(Tampon + 4));
}
// Then 16 bytes: the current row without its typology.
bool ConvertirLecture16(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  return LireApportAncien(Ident, LireLE<int32_t>(Tampon + DecalageApportValeur),
                          LireLE<uint32_t>(Tampon + DecalageApportMatiere), Tampon[DecalageApportGenre],
                          LireLE<uint32_t>(Tampon + DecalageApportElement));
}
// Each entry gives a version, the row size of the bases before it and the converter for that size.
// A new entry with a larger row would also need a larger GTamponApportsMatiere.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesApportsMatiere[] = {
    {{2, 0, 65}, 112, ConvertirLecture112}, {{4, 0, 99}, 16, ConvertirLecture16}};

// The reverse of the reading: record numbers become Idents again, because record numbers mean
// nothing outside memory. The Ident the row is written under is also copied into the working
// record, so that both agree.
bool ConvertirEcritureApportsMatiere(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeApportMatiere& A = ApportMatiereCourant();
  EcrireLE<int32_t>(Tampon + DecalageApportValeur, A.Valeur);
  EcrireLE<uint32_t>(Tampon + DecalageApportMatiere, LigneMatiere(A.Matiere));
  Tampon[DecalageApportGenre] = A.Genre;
  EcrireLE<int32_t>(Tampon + DecalageApportElement, IdentElement(A.Genre, A.Element));
  EcrireLE<int32_t>(Tampon + DecalageApportTypologie,
                    TableTypologiesCours.IdentDe(A.Typologie, offsetof(TypeTypologieCours, Ident)));
  A.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterApportsMatiereApresLecture() {
  return CompleterTableApresLecture(CreerApportsMatiereParDefaut);
}

// Action on each contribution of Numeros still there, until one answers True; the position put back.
bool VisiterApportsMatiere(const std::vector<uint32_t>& Numeros, TypeRoutineXi Action, void* Argument) {
  // The numbers were gathered beforehand, so the action may delete rows during the walk. With 3, 5
  // and 8, if the action on 3 also deletes 5, XiAllerA fails on 5 and the walk goes on to 8.
  EmpilerApportMatiereCourant();
  bool Arrete = false;
  for (size_t i = 0; i < Numeros.size() && !Arrete; ++i)
    if (XiAllerA(TableApportsMatiere.Magasin(), Numeros[i])) Arrete = Action(Argument);
  DepilerApportMatiereCourant();
  return Arrete;
}

// The contributions of (Genre, Element) by index 1.
std::vector<uint32_t> ApportsElement(uint32_t Element, uint8_t Genre) {
  // Sets the first two key parts and leaves subject and typology at 0, the lowest cardinal, so the
  // key sorts before the element's rows; the predicate keeps the rows of that kind and element.
  // The working record is lost, hence the stacking in the callers.
  TypeApportMatiere& A = ApportMatiereCourant();
  A = TypeApportMatiere{};
  A.Genre = Genre;
  A.Element = Element;
  return TableApportsMatiere.Collecter(IndexElementApport, [&](const TypeApportMatiere& L) {
    return L.Genre == Genre && L.Element == Element;
  });
}

// The records of the rows whose field Champ is Valeur, in record-number order.
std::vector<uint32_t> ApportsOu(uint32_t TypeApportMatiere::*Champ, uint32_t Valeur) {
  std::vector<uint32_t> Numeros;
  // 0 stands for no record. Without this test, asking for typology 0 would gather the rows that
  // have no typology.
  if (Valeur == 0) return Numeros;
  // No index starts with the subject or the typology, so the whole table is read. The position
  // ends wherever the scan left it, and callers must have stacked it.
  for (const uint32_t N : TableApportsMatiere.Tous())
    if (XiAllerA(TableApportsMatiere.Magasin(), N) && ApportMatiereCourant().*Champ == Valeur)
      Numeros.push_back(N);
  return Numeros;
}

// Positions the table on the row of exactly that key; False (position lost) when none.
bool PositionnerCle(uint8_t Genre, uint32_t Element, uint32_t Matiere, uint32_t Typologie) {
  // On success the working record holds the row found, which AjouterApportMatiere relies on to add
  // to its value. On failure it no longer stands for a row and must be filled again before an
  // insertion.
  TypeApportMatiere& A = ApportMatiereCourant();
  A = TypeApportMatiere{};
  A.Genre = Genre;
  A.Element = Element;
  A.Matiere = Matiere;
  A.Typologie = Typologie;
  XiChercher(TableApportsMatiere.Magasin(), IndexElementApport);
  return XiResultat == XiCleEgale;
}
bool CleExiste(uint8_t Genre, uint32_t Element, uint32_t Matiere, uint32_t Typologie) {
  // Stacking makes this a pure question: the caller's row and position survive the search, so it
  // can be asked in the middle of a walk or a modification.
  EmpilerApportMatiereCourant();
  const bool Existe = PositionnerCle(Genre, Element, Matiere, Typologie);
  DepilerApportMatiereCourant();
  return Existe;
}

}  // namespace

void LibererTableApportsMatiere() {
  TableApportsMatiere.Liberer();
}

void CreerTableApportsMatiere() {
  if (!TableApportsMatiere.Creer(2)) return;
  void* T = TableApportsMatiere.Magasin();
  TypeApportMatiere& A = ApportMatiereCourant();
  // The order of the parts matters: kind and element come first so that ApportsElement can gather
  // an element's rows from the start of the key. PositionnerCle fills the same four fields.
  XiDefinirIndex(T, IndexElementApport, 4, true);
  XiDefinirPartieCle(T, IndexElementApport, 1, &A.Genre, 1, ComparerOctets);
  XiDefinirPartieCle(T, IndexElementApport, 2, &A.Element, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexElementApport, 3, &A.Matiere, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexElementApport, 4, &A.Typologie, 4, ComparerCardinal);
  TableApportsMatiere.DefinirIndex(IndexIdentApport, false, offsetof(TypeApportMatiere, Ident), 4, ComparerEntier);
}

void EmpilerApportMatiereCourant() {
  TableApportsMatiere.Empiler();
}
void DepilerApportMatiereCourant() {
  TableApportsMatiere.Depiler();
}

bool TrouverApportMatiere(uint32_t Ident) {
  return TableApportsMatiere.TrouverIdent(IndexIdentApport, offsetof(TypeApportMatiere, Ident), Ident);
}

// The position is restored before the visit, which stacks it again for itself, so the caller finds
// its own row afterwards. True means that the action stopped the walk, False that it ran to the
// end or that there is no table.
bool ParcourirApportsMatiere(TypeRoutineXi Action, void* Argument) {
  if (!TableApportsMatiere.Existe()) return false;
  EmpilerApportMatiereCourant();
  const std::vector<uint32_t> Numeros = TableApportsMatiere.Tous();
  DepilerApportMatiereCourant();
  return VisiterApportsMatiere(Numeros, Action, Argument);
}

// Takes the subject from the current position of TableMatieres. With no current subject the number
// is 0 and no row is visited.
bool ParcourirApportsDeMatiereCourante(TypeRoutineXi Action, void* Argument) {
  if (!TableApportsMatiere.Existe()) return false;
  EmpilerApportMatiereCourant();
  const std::vector<uint32_t> Numeros = ApportsOu(&TypeApportMatiere::Matiere, TableMatieres.NumeroCourant());
  DepilerApportMatiereCourant();
  return VisiterApportsMatiere(Numeros, Action, Argument);
}

bool ParcourirApportsTypologieCourante(TypeRoutineXi Action, void* Argument) {
  if (!TableApportsMatiere.Existe()) return false;
  EmpilerApportMatiereCourant();
  const std::vector<uint32_t> Numeros =
      ApportsOu(&TypeApportMatiere::Typologie, TableTypologiesCours.NumeroCourant());
  DepilerApportMatiereCourant();
  return VisiterApportsMatiere(Numeros, Action, Argument);
}

bool ParcourirApportsElement(uint32_t Element, uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  if (!TableApportsMatiere.Existe()) return false;
  EmpilerApportMatiereCourant();
  const std::vector<uint32_t> Numeros = ApportsElement(Element, Genre);
  DepilerApportMatiereCourant();
  // The action may move in the cursus, module and resource tables as well, so their positions are
  // kept too and restored in the reverse order.
  EmpilerCursusCourant();
  EmpilerModuleCourant();
  EmpilerRessourceCourante();
  const bool Arrete = VisiterApportsMatiere(Numeros, Action, Argument);
  DepilerRessourceCourante();
  DepilerModuleCourant();
  DepilerCursusCourant();
  return Arrete;
}

std::vector<std::pair<uint32_t, uint32_t>> MatieresTypologiesElement(uint32_t Element, uint8_t Genre) {
  std::vector<std::pair<uint32_t, uint32_t>> Couples;
  if (!TableApportsMatiere.Existe()) return Couples;
  EmpilerApportMatiereCourant();
  for (const uint32_t N : ApportsElement(Element, Genre))
    if (XiAllerA(TableApportsMatiere.Magasin(), N))
      Couples.emplace_back(ApportMatiereCourant().Matiere, ApportMatiereCourant().Typologie);
  DepilerApportMatiereCourant();
  return Couples;
}

// Gives the cursus within which a contribution of this element must not clash: the cursus itself,
// or those that contain the module. Another kind, or a module in no cursus, gives an empty list,
// for which ApportEnConflit finds nothing.
std::vector<uint32_t> CursusDeElement(uint32_t Element, uint8_t Genre) {
  std::vector<uint32_t> Cursus;
  if (Genre == GA_Cursus) {
    Cursus.push_back(Element);
  } else if (Genre == GA_Module) {
    ParcourirRelationsDuModule(
        Element,
        [](void* Argument) {
          static_cast<std::vector<uint32_t>*>(Argument)->push_back(TableRelationsCursusModule.Ligne().Cursus);
          return false;
        },
        &Cursus);
  }
  return Cursus;
}

// A subject and typology pair may be carried once within a cursus, by the cursus or by one of its
// modules. Say cursus 4 has modules 7 and 9, and 9 carries subject 2 with typology 3: for module 7
// the list is 4, the cursus has no such key, but the walk reaches 9 and answers True. The
// element's own row counts as well.
bool ApportEnConflit(uint32_t Matiere, uint32_t Typologie, const std::vector<uint32_t>& Cursus) {
  for (const uint32_t C : Cursus)
    if (CleExiste(GA_Cursus, C, Matiere, Typologie)) return true;
  // The walk takes a plain routine and one pointer, so the lambda cannot capture; what it looks
  // for and what it finds travel in this structure.
  struct TypeRecherche {
    uint32_t Matiere, Typologie;
    bool Trouve;
  } Recherche{Matiere, Typologie, false};
  for (const uint32_t C : Cursus) {
    ParcourirRelationsDuCursus(
        C,
        [](void* Argument) {
          auto* R = static_cast<TypeRecherche*>(Argument);
          R->Trouve = CleExiste(GA_Module, TableRelationsCursusModule.Ligne().Module, R->Matiere, R->Typologie);
          return R->Trouve;
        },
        &Recherche);
    if (Recherche.Trouve) return true;
  }
  return false;
}

// Adds to the value when the key already exists, otherwise inserts a row. With 10 in place, adding
// 5 gives 15, and adding 0 changes nothing and answers False. The conflict test applies to a new
// row only, since an existing one would conflict with itself.
bool AjouterApportMatiere(int32_t Valeur, uint32_t Matiere, uint32_t Element, uint32_t Typologie, uint8_t Genre) {
  if (!DroitsRequete().PeutModifierCursus() || !TableApportsMatiere.Existe()) return false;
  // Pushed after the tests that return early, so each push meets its pop. A command left pushed
  // would keep the depth above 0, and TRequeteAnnulable would not reach its sync point.
  EmpilerCommande(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT);
  EmpilerApportMatiereCourant();
  bool Succes = false;
  if (LigneMatiere(Matiere) != 0 && ElementExiste(Genre, Element) && (Typologie == 0 || TypologieExiste(Typologie))) {
    if (PositionnerCle(Genre, Element, Matiere, Typologie)) {
      if (Valeur != 0) {
        ApportMatiereCourant().Valeur += Valeur;
        Succes = TableApportsMatiere.Modifier(static_cast<uint32_t>(ApportMatiereCourant().Ident));
      }
    } else if (!ApportEnConflit(Matiere, Typologie, CursusDeElement(Element, Genre))) {
      // The failed search left the key in the working record, so it is cleared and filled afresh;
      // Ident stays 0 for a new row.
      TypeApportMatiere& A = ApportMatiereCourant();
      A = TypeApportMatiere{};
      A.Valeur = Valeur;
      A.Matiere = Matiere;
      A.Genre = Genre;
      A.Element = Element;
      A.Typologie = Typologie;
      Succes = TableApportsMatiere.Inserer();
    }
    // Answered with the failure as well as the success, but not when a reference did not exist.
    TableApportsMatiere.RepondreCreation(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, Succes);
  }
  DepilerApportMatiereCourant();
  DepilerCommande();
  return Succes;
}

bool SupprimerApportMatiereCourant() {
  if (!DroitsRequete().PeutModifierCursus() || TableApportsMatiere.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_APPORT_MATIERE);
  // Kept because removing the period relations may move this table; the row is found again by
  // Ident before it is deleted. The relations go first, while the record they refer to still
  // exists.
  const int32_t Ident = ApportMatiereCourant().Ident;
  SupprimerRelationsApportPeriodeDeApport(TableApportsMatiere.NumeroCourant());
  const bool Succes =
      TrouverApportMatiere(static_cast<uint32_t>(Ident)) && TableApportsMatiere.Supprimer(static_cast<uint32_t>(Ident));
  DepilerCommande();
  return Succes;
}

// The right to modify is tested row by row in SupprimerApportMatiereCourant. The lambda drops that
// answer and returns False, so one refused row does not end the walk, and the result is True in
// every case.
bool SupprimerApportsMatiereElement(uint32_t Element, uint8_t Genre) {
  EmpilerCommande(CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE);
  ParcourirApportsElement(
      Element, Genre,
      [](void*) {
        SupprimerApportMatiereCourant();
        return false;
      },
      nullptr);
  DepilerCommande();
  return true;
}

bool DupliquerApportMatiere(uint32_t Element) {
  if (!DroitsRequete().PeutModifierCursus() || TableApportsMatiere.NumeroCourant() == 0) return false;
  // A copy, not a reference: the insertion below reuses the working record.
  const TypeApportMatiere Source = ApportMatiereCourant();
  // The key is tested apart from the conflict because a module that belongs to no cursus gives an
  // empty list, and ApportEnConflit would then miss a row it already has.
  if (!ElementExiste(Source.Genre, Element) ||
      CleExiste(Source.Genre, Element, Source.Matiere, Source.Typologie) ||
      ApportEnConflit(Source.Matiere, Source.Typologie, CursusDeElement(Element, Source.Genre)))
    return false;
  EmpilerCommande(CM_DUPLIQUER_APPORT_MATIERE);
  EmpilerApportMatiereCourant();
  TypeApportMatiere& A = ApportMatiereCourant();
  A = Source;
  A.Ident = 0;
  A.Element = Element;
  const bool Succes = TableApportsMatiere.Inserer();
  DepilerApportMatiereCourant();
  DepilerCommande();
  return Succes;
}

bool DupliquerApportsMatieres(uint8_t Genre, uint32_t Source, uint32_t Cible) {
  if (!ElementExiste(Genre, Source) || !ElementExiste(Genre, Cible)) return false;
  EmpilerCommande(CM_DUPLIQUER_APPORTS_MATIERES);
  // Rows that the target already has, or that would conflict there, are skipped and the others
  // still copied. With the same element as source and target, every key exists already and nothing
  // is added.
  ParcourirApportsElement(
      Source, Genre,
      [](void* C) {
        DupliquerApportMatiere(*static_cast<const uint32_t*>(C));
        return false;
      },
      &Cible);
  DepilerCommande();
  return true;
}

bool ModifierApportMatiere(const TypeApportMatiere& Nouvelle) {
  if (!DroitsRequete().PeutModifierCursus() || TableApportsMatiere.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_APPORT_MATIERE);
  const uint32_t Numero = TableApportsMatiere.NumeroCourant();
  XiAllerA(TableApportsMatiere.Magasin(), Numero);  // what the working record held is dropped
  const TypeApportMatiere Ancienne = ApportMatiereCourant();
  bool Succes = false;
  // When subject and typology stay the same the conflict test is skipped: the row's own key, still
  // in the table, would be found, and a mere change of value would be refused.
  if ((Nouvelle.Matiere == Ancienne.Matiere && Nouvelle.Typologie == Ancienne.Typologie) ||
      !ApportEnConflit(Nouvelle.Matiere, Nouvelle.Typologie,
                       CursusDeElement(Nouvelle.Element, Nouvelle.Genre))) {
    // The period relations are kept when the new typology has the same structure as the old one,
    // and dropped when the structure differs.
    if (Nouvelle.Typologie != Ancienne.Typologie &&
        StructureTypologieCours(Nouvelle.Typologie) != StructureTypologieCours(Ancienne.Typologie))
      SupprimerRelationsApportPeriodeDeApport(Numero);
    // Removing the relations may have moved the table, so the row is reached again before it is
    // overwritten. It keeps its own Ident, as the one in Nouvelle is 0 when it comes from a
    // request.
    if (XiAllerA(TableApportsMatiere.Magasin(), Numero)) {
      ApportMatiereCourant() = Nouvelle;
      ApportMatiereCourant().Ident = Ancienne.Ident;
      Succes = TableApportsMatiere.Modifier(static_cast<uint32_t>(Ancienne.Ident));
    }
  }
  DepilerCommande();
  return Succes;
}

void SupprimerTousApportsMatiere() {
  if (!DroitsRequete().PeutModifierCursus()) return;
  EmpilerCommande(CM_SUPPRIMER_TOUS_APPORTS_MATIERE);
  // SupprimerApportMatiereCourant answers True when it succeeds, which a walk takes as the order
  // to stop; the wrapper lets the walk go on past the first deletion.
  ParcourirApportsMatiere(SansArreter<SupprimerApportMatiereCourant>, nullptr);
  DepilerCommande();
}

void SupprimerApportsMatiereDeMatiere(uint32_t Matiere) {
  EmpilerCommande(CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE);
  EmpilerApportMatiereCourant();
  const std::vector<uint32_t> Numeros = ApportsOu(&TypeApportMatiere::Matiere, Matiere);
  DepilerApportMatiereCourant();
  VisiterApportsMatiere(Numeros, SansArreter<SupprimerApportMatiereCourant>, nullptr);
  DepilerCommande();
}

// Does nothing when no row has exactly this key. A typology of 0 designates the row without
// typology, not all the typologies of the subject.
void SupprimerApportMatiereElement(uint8_t Genre, uint32_t Element, uint32_t Matiere, uint32_t Typologie) {
  EmpilerCommande(CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE);
  EmpilerApportMatiereCourant();
  if (PositionnerCle(Genre, Element, Matiere, Typologie)) SupprimerApportMatiereCourant();
  DepilerApportMatiereCourant();
  DepilerCommande();
}

// Valeur is the Ident of the row for the commands that act on one contribution; the others read
// what they need from Parametre. The reader moves forward with each call, so the order of the
// reads is the layout of the request.
bool ExecuterCommandeApportsMatiere(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                    const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // The 20-byte row of the requests: value, subject, typology, element, kind (not the disk layout's
  // order, which `CM_MODIFIER_APPORT_MATIERE` reads).
  struct TypeDemande {
    int32_t Valeur;
    uint32_t Matiere, Typologie, Element;  // records, 0 when the Ident named none
    uint8_t Genre;
    bool TypologieDonnee;
  };
  const auto LireDemande = [&Lecteur] {
    TypeDemande D{};
    D.Valeur = Lecteur.Entier();
    D.Matiere = ChercherMatiere(Lecteur.Cardinal());
    const uint32_t IdentTypologie = Lecteur.Cardinal();
    // The element's Ident comes before the kind that tells which table to search, so it is held
    // until the kind has been read.
    const uint32_t IdentElement = Lecteur.Cardinal();
    D.Genre = Lecteur.Octet();
    D.Element = ElementDIdent(D.Genre, IdentElement);
    // Separates no typology from an unknown one, both of which give record 0. Ident 0 is accepted
    // as none, while an Ident that matches no row is refused by the callers.
    D.TypologieDonnee = IdentTypologie != 0;
    D.Typologie = D.TypologieDonnee ? TypologieDIdent(IdentTypologie) : 0;
    return D;
  };
  const auto SurLaLigne = [Valeur](auto&& Operation) {
    return TableApportsMatiere.AppliquerDIdent(TrouverApportMatiere, Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_APPORTS_MATIERE_PAR_DEFAUT:
      CreerApportsMatiereParDefaut();
      return true;
    case CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT: {
      const TypeDemande D = LireDemande();
      if (D.Matiere == 0 || D.Element == 0 || (D.TypologieDonnee && D.Typologie == 0)) return false;
      return AjouterApportMatiere(D.Valeur, D.Matiere, D.Element, D.Typologie, D.Genre);
    }
    case CM_DUPLIQUER_APPORT_MATIERE: {
      const uint32_t Cible = Lecteur.Cardinal();
      return SurLaLigne([Cible] {
        // The target's kind is that of the source row, known only once the table is positioned on
        // it, so the Ident is resolved inside the operation.
        const uint32_t Element = ElementDIdent(ApportMatiereCourant().Genre, Cible);
        return Element != 0 && DupliquerApportMatiere(Element);
      });
    }
    case CM_DUPLIQUER_APPORTS_MATIERES: {
      const uint8_t Genre = Lecteur.Octet();
      // Skips the 3 bytes after the kind: the source Ident is then at offset 4 and the target at
      // 8.
      Lecteur.Bloc(3);
      const uint32_t Source = Lecteur.Cardinal();
      const uint32_t Cible = Lecteur.Cardinal();
      return DupliquerApportsMatieres(Genre, ElementDIdent(Genre, Source), ElementDIdent(Genre, Cible));
    }
    case CM_MODIFIER_APPORT_MATIERE: {
      // The disk layout: value, subject, kind, element, typology; every reference must exist.
      TypeApportMatiere Nouvelle{};
      // Value at 0, subject at 4, kind at 8, 3 bytes skipped, element at 12, typology at 16: 20
      // bytes in all.
      Nouvelle.Valeur = Lecteur.Entier();
      Nouvelle.Matiere = ChercherMatiere(Lecteur.Cardinal());
      Nouvelle.Genre = Lecteur.Octet();
      Lecteur.Bloc(3);
      Nouvelle.Element = ElementDIdent(Nouvelle.Genre, Lecteur.Cardinal());
      const uint32_t IdentTypologie = Lecteur.Cardinal();
      Nouvelle.Typologie = IdentTypologie != 0 ? TypologieDIdent(IdentTypologie) : 0;
      if (Nouvelle.Matiere == 0 || Nouvelle.Element == 0 || (IdentTypologie != 0 && Nouvelle.Typologie == 0))
        return false;
      return SurLaLigne([&Nouvelle] { return ModifierApportMatiere(Nouvelle); });
    }
    case CM_SUPPRIMER_APPORT_MATIERE:
      return SurLaLigne([] {
        SupprimerApportMatiereCourant();
        return true;
      });
    case CM_SUPPRIMER_TOUS_APPORTS_MATIERE:
      SupprimerTousApportsMatiere();
      return true;
    case CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE: {
      const uint32_t Matiere = ChercherMatiere(Lecteur.Cardinal());
      if (Matiere == 0) return false;
      SupprimerApportsMatiereDeMatiere(Matiere);
      return true;
    }
    case CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE: {
      const uint8_t Genre = Lecteur.Octet();
      Lecteur.Bloc(3);
      const uint32_t Element = ElementDIdent(Genre, Lecteur.Cardinal());
      return Element != 0 && SupprimerApportsMatiereElement(Element, Genre);
    }
    case CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE: {
      const TypeDemande D = LireDemande();
      // A reference that does not resolve means there is no such row to delete, and the request
      // still answers True.
      if (D.Matiere != 0 && D.Element != 0 && (!D.TypologieDonnee || D.Typologie != 0))
        SupprimerApportMatiereElement(D.Genre, D.Element, D.Matiere, D.Typologie);
      return true;
    }
    default:
      return false;
  }
}

void CreerApportsMatiereParDefaut() {
  EmpilerCommande(CM_CREER_APPORTS_MATIERE_PAR_DEFAUT);
  DepilerCommande();
}

// True means faulty, not valid. Rows taken from old bases with a resource as element or without
// typology are accepted on reading but count as faulty here. With Reparer the row is deleted, and
// the answer remains True.
bool VerifierApportMatiereCourant(bool Reparer) {
  if (TableApportsMatiere.NumeroCourant() == 0) return false;
  // Copied because the lookups that follow and the deletion should not depend on the working
  // record staying in place.
  const TypeApportMatiere A = ApportMatiereCourant();
  bool Fautive = LigneMatiere(A.Matiere) == 0 || !TypologieExiste(A.Typologie) ||
                 StructureTypologieCours(A.Typologie) == 0 || (A.Genre != GA_Cursus && A.Genre != GA_Module) ||
                 !ElementExiste(A.Genre, A.Element);
  if (Fautive && Reparer) SupprimerApportMatiereCourant();
  return Fautive;
}

// The sense is reversed from VerifierApportMatiereCourant: True means the row is sound. It checks
// without repairing, and the error it allocates is left to the caller, as nothing here deletes it.
bool TVerificateurApportMatiere::VerifierArticle(TErreur*& Erreur) {
  Erreur = nullptr;
  if (!VerifierApportMatiereCourant(false)) return true;
  Erreur = new TErreur("Erreur sur l apport mati\xE8re numero = " + std::to_string(TableApportsMatiere.NumeroCourant()));
  return false;
}

void InscrireApportsMatiere() {
  const int32_t Numero = TableApportsMatiere.Inscrire(
      ".PAM", GTamponApportsMatiere, TailleLigneApportMatiere, ConvertirLectureApportsMatiere,
      ConvertirEcritureApportsMatiere, CompleterApportsMatiereApresLecture, TrouverApportMatiere,
      AnciennesApportsMatiere);
  // The verifier is tied to the number the registration has just returned, so the table must be
  // registered first.
  RemplacerVerificateur(GVerificateurApportsMatiere, Numero);
}

void InitialiserUniteApportsMatiere() {
  TracerModule("Initialisation du module ApportsMatiere.");
  TableApportsMatiere.Demarrer();
}

void FinaliserUniteApportsMatiere() {
  TracerModule("Finalisation du module ApportsMatiere.");
  // The verifier is released before the table it checks is stopped.
  GVerificateurApportsMatiere.reset();
  TableApportsMatiere.Arreter();
}

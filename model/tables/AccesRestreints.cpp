/*
 * Keeps the grants that open protected rooms and courses to users and groups, and decides from
 * them whether someone may work on an element. Loading turns the identifiers of the file into
 * record numbers and refuses a row whose element is not found; writing turns them back. Requests
 * come through the two dispatchers, which resolve identifiers before they create or delete rows.
 * Access questions all end in `AccesAccorde`, which receives the lookup for its table as a
 * function. Each table has one working row that serves for loading, saving and as the search key,
 * so a lookup pushes the current position first and pops it afterwards.
 */
#include "model/tables/AccesRestreints.h"

#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// constinit has both tables initialised at compile time, so they do not depend on the order in
// which other files' globals are constructed.
constinit TTableUnite<TypeAccesLimiteRessource> TableAccesRestreints(CT_RRU);
constinit TTableUnite<TypeAccesLimiteCours> TablePRC(CT_PRC);

namespace {

// The disk images of one row, handed to `Inscrire` with their sizes; the converters read and write
// them at the Decalage offsets, which are not those of the structures in memory.
uint8_t GTamponAccesRestreints[TailleLigneAccesLimite];
uint8_t GTamponAccesCours[TailleLigneAccesLimiteCours];

TypeAccesLimiteRessource& AccesLimiteRessourceCourant() {
  return TableAccesRestreints.Ligne();
}

// Ancienne: a grant of a base older than 3.0.4, 12 bytes with a user's code of 3 at 8 and no mode (a
// user's grant).
bool LireAcces(const uint8_t* Tampon, uint32_t Ident, int32_t Operation, bool Ancienne) {
  // A deletion has nothing to convert, so neither the buffer nor the current row is touched.
  if (Operation == OperationSuppression) return true;
  // The file names the resource by its identifier, the row in memory by its record number. The
  // resources must therefore be loaded before the grants, or every grant would be refused here.
  const uint32_t Ressource = TableRessources.ChercherIdent(
      IndexIdentRessource, offsetof(TypeRessource, Ident), LireLE<uint32_t>(Tampon + DecalageAccesRessource));
  if (Ressource == 0) return false;
  TypeAccesLimiteRessource& A = AccesLimiteRessourceCourant();
  // The working row still holds what was there before; clearing it keeps old characters out of the
  // unused end of `Code`.
  A = TypeAccesLimiteRessource{};
  A.Ident = static_cast<int32_t>(Ident);
  A.Genre = Tampon[DecalageAccesGenre];
  A.Ressource = Ressource;
  if (Ancienne) {
    A.Mode = ModeAccesUtilisateur;
    EcrireChaineCourte(A.Code, VueChaineCourte(Tampon + 8, 3));
  } else {
    A.Mode = Tampon[DecalageAccesMode];
    CopierChaineCourte(A.Code, Tampon + DecalageAccesCode);
  }
  return true;
}
bool ConvertirLectureAccesRestreints(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LireAcces(Tampon, Ident, Operation, false);
}
bool ConvertirLecture12(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LireAcces(Tampon, Ident, Operation, true);
}
// Old rows are converted only on reading: `ConvertirEcritureAccesRestreints` knows just the
// current layout, mode included.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesAccesRestreints[] = {
    {{3, 0, 4}, 12, ConvertirLecture12}};

bool ConvertirEcritureAccesRestreints(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeAccesLimiteRessource& A = AccesLimiteRessourceCourant();
  Tampon[DecalageAccesGenre] = A.Genre;
  // The record number means nothing outside memory, so the resource's identifier is written in its
  // place.
  EcrireLE<int32_t>(Tampon + DecalageAccesRessource, IdentRessource(A.Ressource));
  Tampon[DecalageAccesMode] = A.Mode;
  PoserChaineCourte(Tampon + DecalageAccesCode, A.Code);
  // The row takes the identifier it is being written under, the one `TrouverAccesLimite` looks for
  // later.
  A.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterAccesApresLecture() {
  return CompleterTableApresLecture(CreerAccesLimitesRessourcesParDefaut);
}

// The grant (resource of kind Genre, Mode, Code) exists; the table's position kept.
bool GrantExiste(uint8_t Genre, uint32_t Ressource, uint8_t Mode, std::string_view Code) {
  if (!TableAccesRestreints.Existe()) return false;
  // The search key is built in the working row itself, which would overwrite the current grant
  // without this push.
  EmpilerAccesLimiteCourant();
  TypeAccesLimiteRessource& A = AccesLimiteRessourceCourant();
  A = TypeAccesLimiteRessource{};
  A.Genre = Genre;
  A.Ressource = Ressource;
  A.Mode = Mode;
  EcrireChaineCourte(A.Code, Code);
  XiChercher(TableAccesRestreints.Magasin(), IndexGrantAcces);
  // `XiResultat` is not tied to this search, so the answer is copied before the pop can change it.
  // Only an exact match of all four key parts counts, not a neighbouring key.
  const bool Existe = XiResultat == XiCleEgale;
  DepilerAccesLimiteCourant();
  return Existe;
}

bool ConvertirLectureAccesCours(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  // As for the resources, the courses must be loaded first: a grant whose course is not found is
  // refused.
  const uint32_t Cours = ChercherCours(LireLE<uint32_t>(Tampon + DecalageAccesCoursCours));
  if (Cours == 0) return false;
  TypeAccesLimiteCours& A = TablePRC.Ligne();
  A = TypeAccesLimiteCours{};
  A.Ident = static_cast<int32_t>(Ident);
  A.Cours = Cours;
  A.Mode = Tampon[DecalageAccesCoursMode];
  CopierChaineCourte(A.Code, Tampon + DecalageAccesCoursCode);
  return true;
}

bool ConvertirEcritureAccesCours(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeAccesLimiteCours& A = TablePRC.Ligne();
  EcrireLE<int32_t>(Tampon + DecalageAccesCoursCours, IdentCours(A.Cours));
  Tampon[DecalageAccesCoursMode] = A.Mode;
  PoserChaineCourte(Tampon + DecalageAccesCoursCode, A.Code);
  A.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterAccesCoursApresLecture() {
  return CompleterTableApresLecture(CreerAccesLimitesCoursParDefaut);
}

// The grant (course record Cours, Mode, Code) exists; the table's position kept.
bool GrantCoursExiste(uint32_t Cours, uint8_t Mode, std::string_view Code) {
  if (!TablePRC.Existe()) return false;
  // Same method as `GrantExiste`: push, build the key in the working row, search, copy the result,
  // pop. The key has no kind, as this table holds only courses.
  EmpilerAccesLimiteCoursCourant();
  TypeAccesLimiteCours& A = TablePRC.Ligne();
  A = TypeAccesLimiteCours{};
  A.Cours = Cours;
  A.Mode = Mode;
  EcrireChaineCourte(A.Code, Code);
  XiChercher(TablePRC.Magasin(), IndexGrantAccesCours);
  const bool Existe = XiResultat == XiCleEgale;
  DepilerAccesLimiteCoursCourant();
  return Existe;
}

// The rule of both twins for an element protected or not, of owner Proprietaire: may the user of
// code Code (Mode 1) or the group named Code (Mode 0) work on it? GrantExiste(Mode, Code) looks for
// a grant to the element.
template <class F>
bool AccesAccorde(bool Protege, std::string_view Proprietaire, uint8_t Mode, std::string_view Code,
                  F&& GrantExiste) {
  // Stored codes hold at most 32 characters. A group name of 40 was cut to its first 32 when
  // granted, so the one asked about must be cut alike to match.
  Code = Code.substr(0, LongueurCodeAcces);
  // An unprotected element is open before the users base or the grants are consulted.
  if (!Protege) return true;
  IDroitsRequete& Droits = DroitsRequete();
  // Administrators of the profile and the owner need no grant. Proprietaire may be a view into the
  // current row, so it is compared before the lookups, which can move tables.
  if (Mode == ModeAccesUtilisateur && (Droits.UtilisateurAccesProfil(Code) || Code == Proprietaire))
    return true;
  // `GrantExiste` is the function received as parameter here, hiding the one defined above.
  if (GrantExiste(Mode, Code)) return true;
  if (Mode != ModeAccesUtilisateur) return false;
  const std::string Groupe = Droits.GroupeUtilisateurSurProfilServi(Code);
  // A user without a grant of their own is tried through their group. For user "DUP" of group
  // "Profs" and a grant to the group, (1, "DUP") fails, then (0, "Profs") succeeds. A user without
  // a group stops at the empty name, so no grant with an empty code is looked for.
  return !Groupe.empty() && GrantExiste(ModeAccesGroupe, Groupe);
}

// The course whose grants rule the current course: a piece's parent, else the course itself (a piece
// that lost its parent too).
uint32_t CoursDesGrants() {
  const uint32_t Parent = CoursParent();
  return Parent != 0 ? Parent : TableCours.NumeroCourant();
}

// Supprimer on each of the records Lignes of Table under Code (nothing pushed for none); the position
// kept.
template <class T>
void SupprimerLignesAcces(TTableUnite<T>& Table, const std::vector<uint32_t>& Lignes,
                     CodeCommandeModification Code, bool (*Supprimer)()) {
  if (Lignes.empty()) return;
  // Retour is declared after Commande, so it is destroyed first: the position is restored before
  // the command is popped.
  TCommandeEmpilee Commande(Code);
  TRetourPosition Retour(Table);
  // The record numbers were gathered beforehand, so the deletions do not disturb a walk in
  // progress. Supprimer works on the current row, hence the move first; a number that can no
  // longer be reached is skipped.
  for (const uint32_t N : Lignes)
    if (XiAllerA(Table.Magasin(), N)) Supprimer();
}

// The grant's mode byte and code (cut to 32) of a definition request.
struct TypeGrantDemande {
  uint8_t Mode;
  std::string Code;
};
TypeGrantDemande LireGrant(TLecteurRequete& Lecteur) {
  // The mode byte comes before the code in the request, so it has to be read first.
  const uint8_t Mode = Lecteur.Octet();
  return {Mode, Lecteur.ChaineCourte(LongueurCodeAcces)};
}

}  // namespace

void LibererTableAccesRestreints() {
  TableAccesRestreints.Liberer();
}

void CreerTableAccesRestreints() {
  if (!TableAccesRestreints.Creer(2)) return;
  void* T = TableAccesRestreints.Magasin();
  TypeAccesLimiteRessource& A = AccesLimiteRessourceCourant();
  // The key parts are addresses inside the table's working row: a search compares whatever that
  // row holds at the time. This is why the lookups fill the row before `XiChercher`.
  XiDefinirIndex(T, IndexGrantAcces, 4, true);
  XiDefinirPartieCle(T, IndexGrantAcces, 1, &A.Genre, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexGrantAcces, 2, &A.Ressource, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexGrantAcces, 3, &A.Mode, 1, ComparerOctet);
  // The key covers 33 bytes, the length byte and up to 32 characters.
  XiDefinirPartieCle(T, IndexGrantAcces, 4, A.Code, LongueurCodeAcces + 1, ComparerChainesCourtes);
  TableAccesRestreints.DefinirIndex(IndexIdentAcces, false, offsetof(TypeAccesLimiteRessource, Ident), 4,
                                    ComparerEntier);
}

void EmpilerAccesLimiteCourant() {
  TableAccesRestreints.Empiler();
}
void DepilerAccesLimiteCourant() {
  TableAccesRestreints.Depiler();
}

bool TrouverAccesLimite(uint32_t Ident) {
  return TableAccesRestreints.TrouverIdent(IndexIdentAcces, offsetof(TypeAccesLimiteRessource, Ident), Ident);
}

void CreerAccesLimitesRessourcesParDefaut() {
  // No row is made between the push and the pop: the default is no grant at all.
  EmpilerCommande(CM_CREER_ACCES_LIMITES_RESSOURCES_PAR_DEFAUT);
  DepilerCommande();
}

bool DefinirAccesLimite(uint32_t Ressource, uint8_t Mode, std::string_view Code) {
  if (!RessourceExiste(Ressource)) return false;
  // The kind is taken from the resource, not from the caller. `GrantExiste` searches with the kind
  // of the current resource, so a row with another kind would not be found.
  const uint8_t Genre = GenreDeRessource(Ressource);
  return TableAccesRestreints.CreerLigne(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, [&](TypeAccesLimiteRessource& A) {
    A.Genre = Genre;
    A.Ressource = Ressource;
    A.Mode = Mode;
    EcrireChaineCourte(A.Code, Code);
  });
}

bool SupprimerAccesLimite() {
  return TableAccesRestreints.SupprimerLigne(CM_SUPPRIMER_ACCES_LIMITE_RESSOURCE);
}

void SupprimerTousAccesLimites() {
  SupprimerLignesAcces(TableAccesRestreints,
                  TableAccesRestreints.Existe() ? TableAccesRestreints.Tous() : std::vector<uint32_t>{},
                  CM_SUPPRIMER_TOUS_ACCES_LIMITES_RESSOURCES, SupprimerAccesLimite);
}

void SupprimerAccesLimitesElement(uint32_t Ressource) {
  // Record 0 is what the dispatcher passes on when the identifier is unknown.
  if (Ressource == 0) return;
  // Every row of the resource, whatever the kind a file gave it: a record number freed here goes to
  // the next resource made, which must not inherit them.
  SupprimerLignesAcces(TableAccesRestreints,
                  TableAccesRestreints.LignesSi(
                      [Ressource](const TypeAccesLimiteRessource& A) { return A.Ressource == Ressource; }),
                  CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE_ELEMENT, SupprimerAccesLimite);
}

bool ExecuterCommandeAccesLimitesRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                            const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // Valeur changes meaning with the command: the resource's identifier to define a grant or to
  // delete all those of an element, the grant's own identifier to delete a single one.
  switch (Requete) {
    case CM_CREER_ACCES_LIMITES_RESSOURCES_PAR_DEFAUT:
      CreerAccesLimitesRessourcesParDefaut();
      return true;
    case CM_DEFINIR_ACCES_LIMITE_RESSOURCE: {
      const TypeGrantDemande G = LireGrant(Lecteur);
      const uint32_t Ressource = RessourceDIdent(Valeur);
      return Ressource != 0 && DefinirAccesLimite(Ressource, G.Mode, G.Code);
    }
    case CM_SUPPRIMER_ACCES_LIMITE_RESSOURCE:
      // `TrouverAccesLimite` makes the grant current and `SupprimerAccesLimite` then deletes the
      // current row.
      return TableAccesRestreints.AppliquerDIdent(TrouverAccesLimite, Valeur, SupprimerAccesLimite);
    case CM_SUPPRIMER_TOUS_ACCES_LIMITES_RESSOURCES:
      SupprimerTousAccesLimites();
      return true;
    case CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE_ELEMENT:
      SupprimerAccesLimitesElement(RessourceDIdent(Valeur));
      return false;
    default:
      return false;
  }
}

bool RessourceCouranteAccessibleA(uint8_t Mode, std::string_view Code) {
  // Without a current resource there is nothing to protect, so the answer is yes. Callers that
  // need a resource must test for it themselves.
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return true;
  const TypeRessource& R = TableRessources.Ligne();
  const uint8_t Genre = R.Genre;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  // Only a room can be protected. For a teacher or a class the first argument is false whatever
  // `Protection` holds, and access is given at once.
  return AccesAccorde(Genre == GR_Salle && R.Protection != 0, VueChaineCourte(R.Proprietaire), Mode, Code,
                      [&](uint8_t M, std::string_view C) { return GrantExiste(Genre, Ressource, M, C); });
}

bool RessourceCouranteInaccessible() {
  return !RessourceCouranteAccessibleA(ModeAccesUtilisateur, DroitsRequete().CodeUtilisateurCourant());
}

bool RessourceInaccessible(uint32_t Ressource) {
  if (!TableRessources.Existe()) return false;
  EmpilerRessourceCourante();
  // The judgement is made only once the move has succeeded; otherwise it would bear on the
  // resource that was current before. A record that cannot be reached counts as not inaccessible.
  const bool Inaccessible = XiAllerA(TableRessources.Magasin(), Ressource) && RessourceCouranteInaccessible();
  DepilerRessourceCourante();
  return Inaccessible;
}

void LibererTablePRC() {
  TablePRC.Liberer();
}

void CreerTablePRC() {
  if (!TablePRC.Creer(2)) return;
  void* T = TablePRC.Magasin();
  TypeAccesLimiteCours& A = TablePRC.Ligne();
  // Unique on course, mode and code, so the same code may be granted once as a user and once as a
  // group.
  XiDefinirIndex(T, IndexGrantAccesCours, 3, true);
  XiDefinirPartieCle(T, IndexGrantAccesCours, 1, &A.Cours, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexGrantAccesCours, 2, &A.Mode, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexGrantAccesCours, 3, A.Code, LongueurCodeAcces + 1, ComparerChainesCourtes);
  TablePRC.DefinirIndex(IndexIdentAccesCours, false, offsetof(TypeAccesLimiteCours, Ident), 4,
                        ComparerEntier);
}

void EmpilerAccesLimiteCoursCourant() {
  TablePRC.Empiler();
}
void DepilerAccesLimiteCoursCourant() {
  TablePRC.Depiler();
}

bool TrouverAccesLimiteCours(uint32_t Ident) {
  return TablePRC.TrouverIdent(IndexIdentAccesCours, offsetof(TypeAccesLimiteCours, Ident), Ident);
}

void CreerAccesLimitesCoursParDefaut() {
  EmpilerCommande(CM_CREER_ACCES_LIMITES_COURS_PAR_DEFAUT);
  DepilerCommande();
}

bool DefinirAccesLimiteCours(uint32_t Cours, uint8_t Mode, std::string_view Code) {
  // A record number whose identifier is 0 is no usable course: its grant could not be written,
  // since the file names the course by that identifier.
  if (Cours == 0 || IdentCours(Cours) == 0) return false;
  return TablePRC.CreerLigne(CM_DEFINIR_ACCES_LIMITE_COURS, [&](TypeAccesLimiteCours& A) {
    A.Cours = Cours;
    A.Mode = Mode;
    EcrireChaineCourte(A.Code, Code);
  });
}

void SupprimerAccesLimitesCours(uint32_t Cours) {
  if (!TablePRC.Existe() || Cours == 0) return;
  std::vector<uint32_t> Grants;
  {
    // The inner block restores the position before the deletions start. The matching rows are
    // listed first because deleting them during the walk would change the table being walked.
    TRetourPosition Retour(TablePRC);
    for (const uint32_t N : TablePRC.Tous())
      if (XiAllerA(TablePRC.Magasin(), N) && TablePRC.Ligne().Cours == Cours) Grants.push_back(N);
  }
  SupprimerLignesAcces(TablePRC, Grants, CM_SUPPRIMER_ACCES_LIMITES_COURS_ELEMENT, SupprimerAccesLimiteCours);
}

bool SupprimerAccesLimiteCours() {
  return TablePRC.SupprimerLigne(CM_SUPPRIMER_ACCES_LIMITE_COURS);
}

void SupprimerTousAccesLimitesCours() {
  SupprimerLignesAcces(TablePRC, TablePRC.Existe() ? TablePRC.Tous() : std::vector<uint32_t>{},
                  CM_SUPPRIMER_TOUS_ACCES_LIMITES_COURS, SupprimerAccesLimiteCours);
}

bool ExecuterCommandeAccesLimitesCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                       const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_ACCES_LIMITES_COURS_PAR_DEFAUT:
      CreerAccesLimitesCoursParDefaut();
      return true;
    case CM_DEFINIR_ACCES_LIMITE_COURS: {
      const TypeGrantDemande G = LireGrant(Lecteur);
      // `ChercherCours` turns the identifier of the request into a record number, 0 when unknown;
      // the grant is then refused.
      const uint32_t Cours = ChercherCours(Valeur);
      return Cours != 0 && DefinirAccesLimiteCours(Cours, G.Mode, G.Code);
    }
    case CM_SUPPRIMER_ACCES_LIMITE_COURS:
      return TablePRC.AppliquerDIdent(TrouverAccesLimiteCours, Valeur, SupprimerAccesLimiteCours);
    case CM_SUPPRIMER_TOUS_ACCES_LIMITES_COURS:
      SupprimerTousAccesLimitesCours();
      return true;
    case CM_SUPPRIMER_ACCES_LIMITES_COURS_ELEMENT:
      // An unknown identifier gives record 0, which `SupprimerAccesLimitesCours` ignores.
      SupprimerAccesLimitesCours(ChercherCours(Valeur));
      return false;
    default:
      return false;
  }
}

bool CoursCourantAccessibleA(uint8_t Mode, std::string_view Code) {
  // As for resources, no current course means accessible; `CoursCourantModifiable` adds its own
  // test for that case.
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return true;
  const TypeCours& C = TableCours.Ligne();
  // Keeps the courses' position across the search for the parent.
  EmpilerCoursCourant();
  const bool Accorde = AccesAccorde(C.ModeAcces != 0, VueChaineCourte(C.Proprietaire), Mode, Code,
                                    [&](uint8_t M, std::string_view Texte) {
                                      // The parent is sought only when a grant has to be looked
                                      // up. Protection and owner are those of the piece itself:
                                      // for piece 12 of course 7, the owner of 12 is compared, but
                                      // the grants are those of 7.
                                      const uint32_t Cours = CoursDesGrants();
                                      return GrantCoursExiste(Cours, M, Texte);
                                    });
  DepilerCoursCourant();
  return Accorde;
}

bool CoursCourantInaccessible() {
  return !CoursCourantAccessibleA(ModeAccesUtilisateur, DroitsRequete().CodeUtilisateurCourant());
}

bool CoursCourantModifiable() {
  // The explicit test is needed because `CoursCourantInaccessible` answers false when there is no
  // current course.
  return TableCours.NumeroCourant() != 0 && DroitsRequete().PeutModifierCours() &&
         !CoursCourantInaccessible();
}

bool RessourceCouranteRetirable() {
  if (TableRessources.Existe() && TableRessources.NumeroCourant() != 0 && TableRessources.Ligne().Genre == GR_Salle)
    return !CoursCourantInaccessible() ||
           (!RessourceCouranteInaccessible() && DroitsRequete().PeutGererSallesDesCoursProteges());
  return !CoursCourantInaccessible();
}

void InscrireAccesLimitesCours() {
  // The reading converter comes before the writing one. The course grants have no older layout to
  // declare, unlike the resource grants below.
  TablePRC.Inscrire(".PRC", GTamponAccesCours, TailleLigneAccesLimiteCours, ConvertirLectureAccesCours,
                    ConvertirEcritureAccesCours, CompleterAccesCoursApresLecture, TrouverAccesLimiteCours);
}

void InscrireAccesRestreints() {
  TableAccesRestreints.Inscrire(".RRU", GTamponAccesRestreints, TailleLigneAccesLimite,
                                ConvertirLectureAccesRestreints, ConvertirEcritureAccesRestreints,
                                CompleterAccesApresLecture, TrouverAccesLimite, AnciennesAccesRestreints);
}

void InitialiserUniteAccesRestreints() {
  TracerModule("Initialisation du module AccesRestreints.");
  TableAccesRestreints.Demarrer();
  TablePRC.Demarrer();
}

void FinaliserUniteAccesRestreints() {
  TracerModule("Finalisation du module AccesRestreints.");
  // The tables are stopped in the reverse of the order in which they were started.
  TablePRC.Arreter();
  TableAccesRestreints.Arreter();
}

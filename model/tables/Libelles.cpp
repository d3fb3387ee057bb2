/*
 * Stores, changes and deletes the labels of two tables with a single body of code, the differences
 * between them being held in two `TypeJumeauLibelles` constants. The public functions pick a
 * constant and forward to the shared ones. A request is decoded by `ExecuterCommande`, then
 * `Affecter` or `Supprimer` checks the right, stacks the command and the table position, works on
 * the table's current row and unstacks both. That current row is shared state: searches,
 * insertions and file conversions all go through it. In memory a row names its resource by record
 * number, in the file by `Ident`, and the two conversion functions translate between them.
 */
#include "model/tables/Libelles.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// `constinit` guarantees that no run-time initialiser is needed, so the tables can be referred to
// whatever the order in which units initialise.
constinit TTableUnite<TypeLibelleRessource> TableLibellesClasses(CT_LCL);
constinit TTableUnite<TypeLibelleRessource> TableLibellesSalles(CT_LSL);

namespace {

uint8_t GTamponClasses[TailleLigneLibelle];
uint8_t GTamponSalles[TailleLigneLibelle];

// What tells the twins apart.
struct TypeJumeauLibelles {
  // A reference, not a copy: both twins act on the global tables that the rest of the program
  // sees.
  TTableUnite<TypeLibelleRessource>& Table;
  CodeCommandeModification Affecter, Supprimer, ParDefaut;
  bool (*Autorise)(uint8_t Genre);
};

// Genre is the kind of the resource being labelled; classes and parts depend on two different
// rights.
bool AutoriseClasses(uint8_t Genre) {
  if (Genre == GR_Classe) return DroitsRequete().PeutModifierDiplome();
  if (EstPartie(Genre)) return DroitsRequete().PeutModifierTD();
  return true;
}
bool AutoriseSalles(uint8_t Genre) {
  return Genre != GR_Salle || DroitsRequete().PeutModifierSalle();
}

const TypeJumeauLibelles LibellesClasses{TableLibellesClasses, CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE,
                         CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE, CM_CREER_LIBELLES_CLASSE_PAR_DEFAUT,
                         AutoriseClasses};
const TypeJumeauLibelles LibellesSalles{TableLibellesSalles, CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE,
                        CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE, CM_CREER_LIBELLES_SALLE_PAR_DEFAUT,
                        AutoriseSalles};

// The twin is a template argument, so each instance is a plain function that can be registered as
// a callback with its table already chosen.
template <const TypeJumeauLibelles& J>
bool ConvertirLectureLibelles(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion has no row content to convert, so the buffer is not touched.
  if (Operation == OperationSuppression) return true;
  const uint32_t Ressource = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalageLibelleRessource));
  // Record 0 stands for an identifier that no resource has; the row is refused before the current
  // row is altered.
  if (Ressource == 0) return false;
  TypeLibelleRessource& L = J.Table.Ligne();
  // Cleared first, so that nothing of the previous row remains behind a shorter label or in the
  // padding.
  L = TypeLibelleRessource{};
  L.Ident = static_cast<int32_t>(Ident);
  L.Ressource = Ressource;
  CopierChaineCourte(L.Libelle, Tampon + DecalageLibelleTexte);
  return true;
}

template <const TypeJumeauLibelles& J>
bool ConvertirEcritureLibelles(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeLibelleRessource& L = J.Table.Ligne();
  // The record number is only meaningful in memory, so the resource's `Ident` is what goes to the
  // file.
  EcrireLE<int32_t>(Tampon + DecalageLibelleRessource, IdentRessource(L.Ressource));
  PoserChaineCourte(Tampon + DecalageLibelleTexte, L.Libelle);
  // `Affecter` inserts its row with `Ident` at 0; the slot identifier is put in it here, and later
  // changes and deletions rely on it.
  L.Ident = static_cast<int32_t>(Ident);
  return true;
}

void Creer(const TypeJumeauLibelles& J) {
  if (!J.Table.Creer(2)) return;
  // Unique: this is what makes the insertion in `Affecter` fail when the resource already has a
  // label.
  J.Table.DefinirIndex(IndexRessourceLibelle, true, offsetof(TypeLibelleRessource, Ressource), 4,
                       ComparerCardinal);
  J.Table.DefinirIndex(IndexIdentLibelle, false, offsetof(TypeLibelleRessource, Ident), 4, ComparerEntier);
}

// Positions the table on the label of resource record Ressource; True on an exact hit.
bool TrouverDeRessource(const TypeJumeauLibelles& J, uint32_t Ressource) {
  // The search takes its key from the current row, so that row is overwritten even when nothing is
  // found. Each caller saves the table position beforehand.
  J.Table.Ligne() = TypeLibelleRessource{};
  J.Table.Ligne().Ressource = Ressource;
  XiChercher(J.Table.Magasin(), IndexRessourceLibelle);
  return XiResultat == XiCleEgale;
}

// Inserts first and falls back to a change when the insertion fails. All checks come before the
// stacking, so a refusal leaves nothing to unstack.
bool Affecter(const TypeJumeauLibelles& J, uint32_t Ressource, std::string_view Libelle) {
  if (!J.Table.Existe() || !RessourceExiste(Ressource) || !J.Autorise(GenreDeRessource(Ressource)))
    return false;
  EmpilerCommande(J.Affecter);
  J.Table.Empiler();
  TypeLibelleRessource& L = J.Table.Ligne();
  L = TypeLibelleRessource{};
  L.Ressource = Ressource;
  EcrireChaineCourte(L.Libelle, Libelle);
  // A resource that has its label already gets it changed.
  if (!J.Table.Inserer() && TrouverDeRessource(J, Ressource)) {
    // L refers to the current row, which the search has just replaced with the stored one: the new
    // text has to be written again, while the `Ident` found there names the row to change.
    EcrireChaineCourte(L.Libelle, Libelle);
    J.Table.Modifier(static_cast<uint32_t>(L.Ident));
  }
  J.Table.Depiler();
  DepilerCommande();
  return true;
}

bool Supprimer(const TypeJumeauLibelles& J, uint32_t Ressource) {
  if (!J.Table.Existe() || !J.Autorise(GenreDeRessource(Ressource))) return false;
  EmpilerCommande(J.Supprimer);
  J.Table.Empiler();
  // The search leaves the table on the label, whose own `Ident`, not the resource's, is what the
  // deletion needs.
  const bool Trouve = RessourceExiste(Ressource) && TrouverDeRessource(J, Ressource);
  if (Trouve) J.Table.Supprimer(static_cast<uint32_t>(J.Table.Ligne().Ident));
  J.Table.Depiler();
  DepilerCommande();
  return Trouve;
}

// Adds no row: the command is only stacked and unstacked.
void CreerParDefaut(const TypeJumeauLibelles& J) {
  EmpilerCommande(J.ParDefaut);
  DepilerCommande();
}

bool ExecuterCommande(const TypeJumeauLibelles& J, uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                      const void* Parametre) {
  if (Requete == static_cast<uint32_t>(J.ParDefaut)) {
    CreerParDefaut(J);
    return true;
  }
  if (Requete == static_cast<uint32_t>(J.Affecter)) {
    TLecteurRequete Lecteur(Parametre, Taille);
    // The whole field is passed whatever the text's length, 74 bytes with the length byte, so that
    // the next reads fall at fixed offsets.
    const std::string Libelle = Lecteur.ChaineCourteEntiere(LongueurLibelleRessource, true);
    // Skips 76 − 73 − 1 = 2 padding bytes, which brings the reader to the identifier at 76.
    // Everything is read before `Affecter` changes anything.
    Lecteur.Bloc(DecalageRequeteLibelleRessource - LongueurLibelleRessource - 1);
    const uint32_t Ressource = RessourceDIdent(Lecteur.Cardinal());
    return Ressource != 0 && Affecter(J, Ressource, Libelle);
  }
  if (Requete == static_cast<uint32_t>(J.Supprimer)) {
    // A deletion takes its identifier from Valeur and reads no data.
    const uint32_t Ressource = RessourceDIdent(Valeur);
    return Ressource != 0 && Supprimer(J, Ressource);
  }
  return false;
}

// Every resource Genres admits that has a code or a name and no label yet gets an empty one, in the
// order of their identifiers.
void CreerLibellesVides(const TypeJumeauLibelles& J, bool (*Genres)(uint8_t)) {
  if (!J.Table.Existe() || !TableRessources.Existe()) return;
  // Identifier first, record number second: sorting the pairs orders them by identifier.
  std::vector<std::pair<int32_t, uint32_t>> Ressources;
  {
    // Confined to the inner block, so the resource table is back at its position before the labels
    // are inserted.
    TRetourPosition Retour(TableRessources);
    for (const uint32_t N : TableRessources.Tous()) {
      if (!XiAllerA(TableRessources.Magasin(), N)) continue;
      const TypeRessource& R = TableRessources.Ligne();
      // The first byte of a short string is its length, so a non-zero one means the text is not
      // empty.
      if (Genres(R.Genre) && (R.Code[0] != 0 || R.Nom[0] != 0)) Ressources.emplace_back(R.Ident, N);
    }
  }
  std::sort(Ressources.begin(), Ressources.end());
  TRetourPosition Retour(J.Table);
  // The search comes first because `Affecter` would replace an existing label with the empty text.
  for (const auto& [Ident, N] : Ressources)
    if (!TrouverDeRessource(J, N)) Affecter(J, N, {});
}
bool ClassesEtPartiesSeules(uint8_t Genre) {
  return Genre == GR_Classe || EstPartie(Genre);
}
bool SallesSeules(uint8_t Genre) {
  return Genre == GR_Salle;
}

template <const TypeJumeauLibelles& J>
bool CompleterLibellesApresLecture() {
  return CompleterTableApresLecture([] { CreerParDefaut(J); });
}

}  // namespace

void CreerLibellesVidesClasses() {
  CreerLibellesVides(LibellesClasses, ClassesEtPartiesSeules);
}
void CreerLibellesVidesSalles() {
  CreerLibellesVides(LibellesSalles, SallesSeules);
}

void LibererTableLibellesClasses() {
  TableLibellesClasses.Liberer();
}
void CreerTableLibellesClasses() {
  Creer(LibellesClasses);
}
void EmpilerLibelleClasseCourant() {
  TableLibellesClasses.Empiler();
}
void DepilerLibelleClasseCourant() {
  TableLibellesClasses.Depiler();
}
// Ident is the label row's own slot identifier; a label is found from its resource by
// `TrouverDeRessource`.
bool TrouverLibelleClasse(uint32_t Ident) {
  return TableLibellesClasses.TrouverIdent(IndexIdentLibelle, offsetof(TypeLibelleRessource, Ident), Ident);
}
void CreerLibellesClasseParDefaut() {
  CreerParDefaut(LibellesClasses);
}
bool AffecterLibelleClasse(uint32_t Ressource, std::string_view Libelle) {
  return Affecter(LibellesClasses, Ressource, Libelle);
}
bool SupprimerLibelleClasse(uint32_t Ressource) {
  return Supprimer(LibellesClasses, Ressource);
}

void LibererTableLibellesSalles() {
  TableLibellesSalles.Liberer();
}
void CreerTableLibellesSalles() {
  Creer(LibellesSalles);
}
void EmpilerLibelleSalleCourant() {
  TableLibellesSalles.Empiler();
}
void DepilerLibelleSalleCourant() {
  TableLibellesSalles.Depiler();
}
bool TrouverLibelleSalle(uint32_t Ident) {
  return TableLibellesSalles.TrouverIdent(IndexIdentLibelle, offsetof(TypeLibelleRessource, Ident), Ident);
}
void CreerLibellesSalleParDefaut() {
  CreerParDefaut(LibellesSalles);
}
bool AffecterLibelleSalle(uint32_t Ressource, std::string_view Libelle) {
  return Affecter(LibellesSalles, Ressource, Libelle);
}
bool SupprimerLibelleSalle(uint32_t Ressource) {
  return Supprimer(LibellesSalles, Ressource);
}

bool ExecuterCommandeLibellesClasses(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  return ExecuterCommande(LibellesClasses, Requete, Valeur, Taille, Parametre);
}
bool ExecuterCommandeLibellesSalles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  return ExecuterCommande(LibellesSalles, Requete, Valeur, Taille, Parametre);
}

// Ties the table to its file extension, its one-row buffer, the two conversions, the step that
// follows loading and the search by identifier. The salles twin must keep the same argument order.
void InscrireLibellesClasses() {
  TableLibellesClasses.Inscrire(".LCL", GTamponClasses, TailleLigneLibelle,
                                ConvertirLectureLibelles<LibellesClasses>,
                                ConvertirEcritureLibelles<LibellesClasses>,
                                CompleterLibellesApresLecture<LibellesClasses>, TrouverLibelleClasse);
}
void InscrireLibellesSalles() {
  TableLibellesSalles.Inscrire(".LSL", GTamponSalles, TailleLigneLibelle,
                               ConvertirLectureLibelles<LibellesSalles>,
                               ConvertirEcritureLibelles<LibellesSalles>,
                               CompleterLibellesApresLecture<LibellesSalles>, TrouverLibelleSalle);
}

void InitialiserUniteLibelles() {
  TracerModule("Initialisation du module Libelles.");
  TableLibellesClasses.Demarrer();
  TableLibellesSalles.Demarrer();
}
// Stops the tables in the reverse of their starting order.
void FinaliserUniteLibelles() {
  TracerModule("Finalisation du module Libelles.");
  TableLibellesSalles.Arreter();
  TableLibellesClasses.Arreter();
}

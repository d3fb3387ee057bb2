#include "model/tables/AccesRestreints.h"

#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeAccesLimiteRessource> TableAccesRestreints(CT_RRU);

namespace {

uint8_t GTampon[TailleLigneAccesLimite];

TypeAccesLimiteRessource& Courant() {
  return TableAccesRestreints.Ligne();
}

bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Ressource = TableRessources.ChercherIdent(
      IndexIdentRessource, offsetof(TypeRessource, Ident), LireLE<uint32_t>(Tampon + DecalageAccesRessource));
  if (Ressource == 0) return false;
  TypeAccesLimiteRessource& A = Courant();
  A = TypeAccesLimiteRessource{};
  A.Ident = static_cast<int32_t>(Ident);
  A.Genre = Tampon[DecalageAccesGenre];
  A.Ressource = Ressource;
  A.Mode = Tampon[DecalageAccesMode];
  CopierChaineCourte(A.Code, Tampon + DecalageAccesCode);
  return true;
}

bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeAccesLimiteRessource& A = Courant();
  Tampon[DecalageAccesGenre] = A.Genre;
  EcrireLE<int32_t>(Tampon + DecalageAccesRessource, IdentRessource(A.Ressource));
  Tampon[DecalageAccesMode] = A.Mode;
  PoserChaineCourte(Tampon + DecalageAccesCode, A.Code);
  A.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterAccesApresLecture() {
  return CompleterTableApresLecture(CreerAccesLimitesRessourcesParDefaut);
}

// The grant (resource of kind Genre, Mode, Code) exists; the table's position kept.
bool GrantExiste(uint8_t Genre, uint32_t Ressource, uint8_t Mode, std::string_view Code) {
  if (!TableAccesRestreints.Existe()) return false;
  EmpilerAccesLimiteCourant();
  TypeAccesLimiteRessource& A = Courant();
  A = TypeAccesLimiteRessource{};
  A.Genre = Genre;
  A.Ressource = Ressource;
  A.Mode = Mode;
  EcrireChaineCourte(A.Code, Code);
  XiChercher(TableAccesRestreints.Magasin(), IndexGrantAcces);
  const bool Existe = XiResultat == XiCleEgale;
  DepilerAccesLimiteCourant();
  return Existe;
}

}  // namespace

void LibererTableAccesRestreints() {
  TableAccesRestreints.Liberer();
}

void CreerTableAccesRestreints() {
  if (!TableAccesRestreints.Creer(2)) return;
  void* T = TableAccesRestreints.Magasin();
  TypeAccesLimiteRessource& A = Courant();
  XiDefinirIndex(T, IndexGrantAcces, 4, true);
  XiDefinirPartieCle(T, IndexGrantAcces, 1, &A.Genre, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexGrantAcces, 2, &A.Ressource, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexGrantAcces, 3, &A.Mode, 1, ComparerOctet);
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
  EmpilerCommande(CM_CREER_ACCES_LIMITES_RESSOURCES_PAR_DEFAUT);
  DepilerCommande();
}

bool DefinirAccesLimite(uint32_t Ressource, uint8_t Mode, std::string_view Code) {
  if (!RessourceExiste(Ressource)) return false;
  const uint8_t Genre = GenreDeRessource(Ressource);
  return TableAccesRestreints.CreerLigne(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, [&](TypeAccesLimiteRessource& A) {
    A.Genre = Genre;
    A.Ressource = Ressource;
    A.Mode = Mode;
    EcrireChaineCourte(A.Code, Code);
  });
}

bool RessourceCouranteAccessibleA(uint8_t Mode, std::string_view Code) {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return true;
  const TypeRessource& R = TableRessources.Ligne();
  Code = Code.substr(0, LongueurCodeAcces);
  if (R.Genre != GR_Salle || R.Protection == 0) return true;
  IDroitsRequete& Droits = DroitsRequete();
  if (Mode == ModeAccesUtilisateur &&
      (Droits.UtilisateurAccesProfil(Code) || Code == VueChaineCourte(R.Proprietaire)))
    return true;
  const uint8_t Genre = R.Genre;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (GrantExiste(Genre, Ressource, Mode, Code)) return true;
  if (Mode != ModeAccesUtilisateur) return false;
  const std::string Groupe = Droits.GroupeUtilisateurSurProfilServi(Code);
  return !Groupe.empty() && GrantExiste(Genre, Ressource, ModeAccesGroupe, Groupe);
}

bool RessourceCouranteInaccessible() {
  return !RessourceCouranteAccessibleA(ModeAccesUtilisateur, DroitsRequete().CodeUtilisateurCourant());
}

bool RessourceInaccessible(uint32_t Ressource) {
  if (!TableRessources.Existe()) return false;
  EmpilerRessourceCourante();
  const bool Inaccessible = XiAllerA(TableRessources.Magasin(), Ressource) && RessourceCouranteInaccessible();
  DepilerRessourceCourante();
  return Inaccessible;
}

void InscrireAccesRestreints() {
  TableAccesRestreints.Inscrire(".RRU", GTampon, TailleLigneAccesLimite, ConvertirLecture, ConvertirEcriture,
                                CompleterAccesApresLecture, TrouverAccesLimite);
}

void InitialiserUniteAccesRestreints() {
  TracerModule("Initialisation du module AccesRestreints.");
  TableAccesRestreints.Demarrer();
}

void FinaliserUniteAccesRestreints() {
  TracerModule("Finalisation du module AccesRestreints.");
  TableAccesRestreints.Arreter();
}

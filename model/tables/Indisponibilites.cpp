#include "model/tables/Indisponibilites.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeIndisponibilite> TableIndisponibilitesRessources(CT_IRS);
constinit TTableUnite<TypeIndisponibilite> TableIndisponibilitesICR(CT_ICR);

namespace {

constexpr TypeBorneVersion BornesIndisponibilites[] = {{3, 0, 0}};

uint8_t GTamponRessources[TailleLigneIndisponibilite];

// What tells the twins apart: their table, the table of their elements and how an element's
// identifier and record meet.
struct TypeJumeau {
  TTableUnite<TypeIndisponibilite>& Table;
  TTableUniteBase& Elements;
  CodeCommandeModification ParDefaut;
  uint32_t (*ElementDIdent)(uint32_t Ident);  // 0 when no element has that identifier
  int32_t (*IdentElement)(uint32_t Element);
};

const TypeJumeau Ressources{TableIndisponibilitesRessources, TableRessources,
                            CM_CREER_INDISPONIBILITES_RESSOURCES_PAR_DEFAUT, RessourceDIdent, IdentRessource};

template <const TypeJumeau& J>
bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Element = J.ElementDIdent(LireLE<uint32_t>(Tampon + DecalageIndispoElement));
  if (Element == 0) return false;
  TypeIndisponibilite& I = J.Table.Ligne();
  I = TypeIndisponibilite{};
  I.Ident = static_cast<int32_t>(Ident);
  I.Element = Element;
  I.Genre = Tampon[DecalageIndispoGenre];
  I.PlaceDebut = LireLE<uint32_t>(Tampon + DecalageIndispoDebut);
  I.PlaceFin = LireLE<uint32_t>(Tampon + DecalageIndispoFin);
  I.Domaine = LireDomaineSemaines(Tampon + DecalageIndispoDomaine);
  return true;
}

template <const TypeJumeau& J>
bool ConvertirLectureAncienne(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Element = J.ElementDIdent(LireLE<uint32_t>(Tampon + DecalageIndispoElement));
  if (Element == 0) return false;
  TypeIndisponibilite& I = J.Table.Ligne();
  I = TypeIndisponibilite{};
  I.Ident = static_cast<int32_t>(Ident);
  I.Element = Element;
  I.Genre = GenreIndispoStricte;
  I.PlaceDebut = LireLE<uint32_t>(Tampon + DecalageIndispoAncienDebut);
  I.PlaceFin = LireLE<uint32_t>(Tampon + DecalageIndispoAncienneFin);
  I.Domaine = LireDomaineSemaines(Tampon + DecalageIndispoAncienDomaine);
  return true;
}

template <const TypeJumeau& J>
bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeIndisponibilite& I = J.Table.Ligne();
  EcrireLE<int32_t>(Tampon + DecalageIndispoElement, J.IdentElement(I.Element));
  Tampon[DecalageIndispoGenre] = I.Genre;
  EcrireLE<uint32_t>(Tampon + DecalageIndispoDebut, I.PlaceDebut);
  EcrireLE<uint32_t>(Tampon + DecalageIndispoFin, I.PlaceFin);
  std::memcpy(Tampon + DecalageIndispoDomaine, I.Domaine.Octets, sizeof I.Domaine.Octets);
  I.Ident = static_cast<int32_t>(Ident);
  return true;
}

void Creer(const TypeJumeau& J) {
  if (!J.Table.Creer(2)) return;
  void* T = J.Table.Magasin();
  TypeIndisponibilite& I = J.Table.Ligne();
  XiDefinirIndex(T, IndexElementIndispo, 2, false);
  XiDefinirPartieCle(T, IndexElementIndispo, 1, &I.Element, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexElementIndispo, 2, &I.Genre, 1, ComparerOctet);
  J.Table.DefinirIndex(IndexIdentIndispo, false, offsetof(TypeIndisponibilite, Ident), 4, ComparerEntier);
}

void CreerParDefaut(const TypeJumeau& J) {
  EmpilerCommande(J.ParDefaut);
  DepilerCommande();
}

template <const TypeJumeau& J>
bool CompleterApresLecture() {
  return CompleterTableApresLecture([] { CreerParDefaut(J); });
}

template <const TypeJumeau& J>
void Inscrire(const char* Extension, uint8_t* Tampon, TypeTrouver Trouver) {
  TypeInscriptionTable I;
  I.Tampon = Tampon;
  const bool Ancienne = ChoisirDisposition(BornesIndisponibilites) < std::size(BornesIndisponibilites);
  I.TailleLigne = Ancienne ? TailleLigneIndisponibiliteAncienne : TailleLigneIndisponibilite;
  I.Extension = Extension;
  I.ConvertirLecture = Ancienne ? ConvertirLectureAncienne<J> : ConvertirLecture<J>;
  I.ConvertirEcriture = ConvertirEcriture<J>;
  I.CompleterApresLecture = CompleterApresLecture<J>;
  I.Trouver = Trouver;
  J.Table.Inscrire(std::move(I));
}

// The walk of the rows of kind Genre of element record Element (see the header). The rows are noted
// first, so that the action may delete or add rows.
bool Parcourir(const TypeJumeau& J, uint32_t Element, TypeRoutineXi Action, void* Argument, uint8_t Genre,
               const TypeDomaineHebdomadaire& Domaine, bool Toutes) {
  if (!J.Table.Existe() || Element == 0) return false;
  J.Table.Empiler();
  TypeIndisponibilite& I = J.Table.Ligne();
  I = TypeIndisponibilite{};
  I.Element = Element;
  I.Genre = Genre;
  const std::vector<uint32_t> Numeros = J.Table.Collecter(IndexElementIndispo, [&](const TypeIndisponibilite& L) {
    return L.Element == Element && L.Genre == Genre;
  });
  bool Arret = false;
  for (const uint32_t N : Numeros) {
    if (!XiAllerA(J.Table.Magasin(), N) || I.Element != Element || I.Genre != Genre) continue;
    if (!Toutes && (I.Domaine & Domaine).EstVide()) continue;
    J.Elements.Empiler();
    Arret = Action(Argument);
    J.Elements.Depiler();
    if (Arret) break;
  }
  J.Table.Depiler();
  return Arret;
}

}  // namespace

void LibererTableIndisponibilitesRessources() {
  TableIndisponibilitesRessources.Liberer();
}
void CreerTableIndisponibilitesRessources() {
  Creer(Ressources);
}
void EmpilerIndisponibiliteRessourcesCourante() {
  TableIndisponibilitesRessources.Empiler();
}
void DepilerIndisponibiliteRessourcesCourante() {
  TableIndisponibilitesRessources.Depiler();
}
bool TrouverIndisponibiliteRessources(uint32_t Ident) {
  return TableIndisponibilitesRessources.TrouverIdent(IndexIdentIndispo, offsetof(TypeIndisponibilite, Ident),
                                                      Ident);
}
void CreerIndisponibilitesRessourcesParDefaut() {
  CreerParDefaut(Ressources);
}
bool ParcourirIndisponibilitesRessourceCourante(TypeRoutineXi Action, void* Argument, uint8_t Genre,
                                                const TypeDomaineHebdomadaire& Domaine, bool Toutes) {
  return Parcourir(Ressources, TableRessources.NumeroCourant(), Action, Argument, Genre, Domaine, Toutes);
}

void InscrireIndisponibilitesRessources() {
  Inscrire<Ressources>(".IRS", GTamponRessources, TrouverIndisponibiliteRessources);
}

void InitialiserUniteIndisponibilites() {
  TracerModule("Initialisation du module Indisponibilites.");
  TableIndisponibilitesRessources.Demarrer();
  TableIndisponibilitesICR.Demarrer();
}
void FinaliserUniteIndisponibilites() {
  TracerModule("Finalisation du module Indisponibilites.");
  TableIndisponibilitesICR.Arreter();
  TableIndisponibilitesRessources.Arreter();
}

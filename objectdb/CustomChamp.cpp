/*
 * Gives champs what does not depend on their element type: identity within a table, the steps of a
 * computed value, and the registry that finds a champ class by type name. A read of a computed
 * champ goes through ChampCalcul to find the holder and row, then DoitCalculer, then
 * CalculerChemin, whose callback reads the end value through ChampFinChemin. The set of cached
 * rows and the evaluation flag belong to the holder, so transient rows share the cache of their
 * origin's champ.
 */
#include "objectdb/CustomChamp.h"

#include "objectdb/CustomTable.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/NomTypeEtClasseChamp.h"
#include "objectdb/Referentiel.h"
#include "runtime/Unites.h"

namespace {

// What a champ asks its table when it is created: its number is the count of champs the table
// has so far, a transient table's champs publish no event of their own, and a computed champ takes
// its path from the published champs of the table's class. A champ outside any table is the first
// of none, stored, and publishes an event of its own.
int32_t NombreChampsDe(const TCustomTable* Table) { return Table ? Table->NombreChamps() : 0; }
bool EstTableTransitoire(const TCustomTable* Table) { return Table && Table->ChampsTransitoires(); }
const TInfosAcces* InfosAccesDeChamp(const TCustomTable* Table, int32_t Numero) {
  return Table ? TReferentiel::InfosAccesDeChamp(Table->ClasseArticle(), Numero) : nullptr;
}

// The event a transient table's champs publish, which no path evaluator listens to.
constexpr TypeEventId EvenementTransitoire = -2;

// Sorted and without duplicates, so marking a row twice leaves one entry and a single removal
// forgets it.
std::unique_ptr<TArrayOfInteger> CreerIndicesCalcules() {
  auto Indices = std::make_unique<TArrayOfInteger>(TCustomArray::ElementsParPageParDefaut, true, false);
  Indices->SetAvecDoublons(false);
  Indices->SetToujoursTrie(true);
  return Indices;
}

}  // namespace

TCustomChamp::TCustomChamp() : FIndicesCalcules(CreerIndicesCalcules()) {}

TCustomChamp::TCustomChamp(std::string Nom, TCustomTable* Table)
    : FNom(std::move(Nom)), FTable(Table), FNumero(NombreChampsDe(Table)) {
  // Having an evaluator is what makes a champ computed; without a path the pointer stays null and
  // cells are read as stored.
  if (const TInfosAcces* Chemin = InfosAccesDeChamp(Table, FNumero))
    FInfosAccesPourChamp = std::make_unique<TInfosAccesPourChamp>(Chemin);
  FEvenementModification = EstTableTransitoire(Table) ? EvenementTransitoire : NouvelEvenement();
  FIndicesCalcules = CreerIndicesCalcules();
}

TCustomChamp::~TCustomChamp() = default;

std::string TCustomChamp::NomType() const {
  const std::vector<std::string> Types = ClasseChamp().TypesAcceptes();
  return Types.empty() ? std::string() : Types.front();
}

// The evaluator and event identifier are not taken over, which leaves a factory-made copy stored
// and with identifier 0.
void TCustomChamp::Assigner(const TCustomChamp& Source, TBase*, TBase*, TCustomTable*,
                            TCustomTable* TableDestination) {
  FNom = Source.FNom;
  FTable = TableDestination;
  FNumero = Source.FNumero;
}

bool TCustomChamp::ApresModificationValeur(int32_t) { return true; }

void TCustomChamp::AvantModificationValeur(int32_t, bool) {}

TypeReferenceArticle TCustomChamp::Reference(int32_t) const { return ReferenceArticleNulle; }

std::string TCustomChamp::TracerProprietes(TCustomTraceur*) const { return {}; }

std::string TCustomChamp::Decrire() const { return GetTracable() ? Tracer(false, nullptr) : std::string(); }

bool TCustomChamp::DoitCalculer(int32_t Indice) const { return !FIndicesCalcules->Contient(Indice); }

// --- the computation -------------------------------------------------------------------------------

TCustomChamp* TCustomChamp::ChampCalcul(int32_t Indice, int32_t& Ligne) const {
  Ligne = MaxInt;
  if (!EstCalcule() || !FTable) return nullptr;
  TypeReferenceArticle Porteuse = ReferenceArticleNulle;
  FTable->Reference(Indice, Porteuse);
  if (!Porteuse.Table || Porteuse.IndiceArticle == MaxInt) return nullptr;
  // For a transient row whose origin is row 7 of another table, a champ numbered 3 yields that
  // table's champ 3 and Ligne 7.
  TCustomChamp* Porteur = Porteuse.Table == FTable ? const_cast<TCustomChamp*>(this) : Porteuse.Table->Champ(FNumero);
  if (!Porteur || !Porteur->EstCalcule()) return nullptr;
  // Forgetting the cached rows is enough: old cells stay in place but DoitCalculer answers True,
  // so each is recomputed before being read.
  if (Porteur->CalculInvalide()) Porteur->FIndicesCalcules->Vider();
  Ligne = Porteuse.IndiceArticle;
  return Porteur;
}

bool TCustomChamp::CalculerChemin(int32_t Ligne, const TypeLireFinChemin& Lire) {
  // A path that leads back to this champ re-enters here through Valeur; the refusal makes the
  // inner read answer the default value instead of recursing without end.
  if (!EstCalcule() || FEnCalcul) return false;
  FEnCalcul = true;
  // Clears the flag on every exit, including a std::bad_cast thrown by Lire; left set, it would
  // make each later computation fail.
  struct TFin {
    bool& EnCalcul;
    ~TFin() { EnCalcul = false; }
  } Fin{FEnCalcul};
  TypeReferenceArticle Depart = ReferenceArticleNulle;
  Depart.IndiceArticle = Ligne;
  Depart.Table = FTable;
  std::unique_ptr<TListeArticles> Articles = FInfosAccesPourChamp->Calculer(Depart);
  // Runs while the flag is still set, because reading the end champ may itself come back to this
  // one.
  Lire(Articles, FInfosAccesPourChamp->NumeroChampFin());
  return true;
}

// Later articles in the list are ignored, and Indice leaves MaxInt only when a champ is found.
TCustomChamp* TCustomChamp::ChampFinChemin(const TListeArticles* Articles, int32_t NumeroChamp, int32_t& Indice) {
  Indice = MaxInt;
  if (!Articles || Articles->GetNombreElements() == 0) return nullptr;
  const TypeReferenceArticle Premier = Articles->GetElement(0);
  TCustomChamp* Fin = Premier.Table ? Premier.Table->Champ(NumeroChamp) : nullptr;
  if (Fin) Indice = Premier.IndiceArticle;
  return Fin;
}

// --- the champ-class registry ---------------------------------------------------------------------

void TCustomChamp::EnregistrerClasseChamp(const TClasseChamp& Classe) {
  if (!RegistreClassesChamp) {
    RegistreClassesChamp =
        std::make_unique<TArrayOfTypeNomTypeEtClasseChamp>(TCustomArray::ElementsParPageParDefaut, true, false);
    RegistreClassesChamp->SetToujoursTrie(true);
    RegistreClassesChamp->SetAvecDoublons(false);
  }
  // Done even for a class that accepts no type name, for which the loop below adds nothing.
  TGestionnaireNomsDeClasse::Enregistrer(Classe.Classe());
  // Names are upper-cased here and in the search, so "Single" is kept as "SINGLE" and "single"
  // finds it. The entry keeps the address of Classe, which must outlive the registry.
  for (const std::string& Nom : Classe.TypesAcceptes())
    RegistreClassesChamp->Ajouter(TypeNomTypeEtClasseChamp{MajusculesAscii(Nom), &Classe});
}

const TClasseChamp* TCustomChamp::ChercherClasseChamp(std::string_view NomType) {
  if (!RegistreClassesChamp) return nullptr;
  int32_t Position = -1;
  if (!RegistreClassesChamp->Rechercher(TypeNomTypeEtClasseChamp{MajusculesAscii(NomType), nullptr}, Position, -1))
    return nullptr;
  return RegistreClassesChamp->GetElement(Position).Classe;
}

void FinaliserUniteCustomChamp() {
  TracerModule("Finalisation du module CustomChamp.");
  // Later searches answer null, and a new registration would start an empty registry.
  RegistreClassesChamp.reset();
}

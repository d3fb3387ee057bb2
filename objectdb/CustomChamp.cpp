#include "objectdb/CustomChamp.h"

#include "objectdb/NomTypeEtClasseChamp.h"
#include "runtime/Unites.h"

namespace {

// What a champ asks its table when it is created. A champ outside any table is the first of none,
// stored, and publishes an event of its own; the tables answer for their champs.
int32_t NombreChampsDe(const TCustomTable* Table) {
  (void)Table;
  return 0;
}
bool EstTableTransitoire(const TCustomTable* Table) {
  (void)Table;
  return false;
}
const TInfosAcces* InfosAccesDeChamp(const TCustomTable* Table, int32_t Numero) {
  (void)Table;
  (void)Numero;
  return nullptr;
}

// The event a transient table's champs publish, which no path evaluator listens to.
constexpr TypeEventId EvenementTransitoire = -2;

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

// --- the champ-class registry ---------------------------------------------------------------------

void TCustomChamp::EnregistrerClasseChamp(const TClasseChamp& Classe) {
  if (!RegistreClassesChamp) {
    RegistreClassesChamp =
        std::make_unique<TArrayOfTypeNomTypeEtClasseChamp>(TCustomArray::ElementsParPageParDefaut, true, false);
    RegistreClassesChamp->SetToujoursTrie(true);
    RegistreClassesChamp->SetAvecDoublons(false);
  }
  TGestionnaireNomsDeClasse::Enregistrer(Classe.Classe());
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
  RegistreClassesChamp.reset();
}

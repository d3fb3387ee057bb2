/*
 * Evaluates the access paths of computed champs and checks that their steps fit together. An
 * evaluation finds the tables of each step, subscribes to the champs read there, then turns a list
 * holding the starting article into the list of the next step until the path ends. An event or a
 * changed count of table registrations makes the result stale; only the latter has the steps
 * prepared again. The evaluator borrows its path, which must outlive it.
 */
#include "objectdb/InfosAcces.h"

#include <set>
#include <vector>

#include "objectdb/Article.h"
#include "objectdb/Base.h"
#include "objectdb/CustomTable.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/Referentiel.h"
#include "objectdb/Table.h"
#include "objectdb/TraitementInfosAcces.h"

// --- the path --------------------------------------------------------------------------------------

TInfosAcces::~TInfosAcces() {
  // A filter met in two steps is freed once.
  std::set<TCustomFiltreArticle*> Filtres;
  for (int32_t i = 0; i < GetNombreElements(); ++i)
    if (TCustomFiltreArticle* Filtre = GetElement(i).Filtre) Filtres.insert(Filtre);
  for (TCustomFiltreArticle* Filtre : Filtres) delete Filtre;
}

void TInfosAcces::AjouterEtape(const TClasse& ClasseArticle, int32_t NumeroChamp,
                               std::unique_ptr<TCustomFiltreArticle> Filtre) {
  // The filter is released only once the step is in the array: if the add throws, the unique_ptr
  // still frees it.
  Ajouter(TypeItemInfoAcces{&ClasseArticle, NumeroChamp, Filtre.get()});
  Filtre.release();
}

// --- the evaluator ---------------------------------------------------------------------------------

TInfosAccesPourChamp::TInfosAccesPourChamp(const TInfosAcces* InfosAcces) : FInfosAcces(InfosAcces) {}

TInfosAccesPourChamp::~TInfosAccesPourChamp() = default;

int32_t TInfosAccesPourChamp::NumeroChampFin() const {
  if (!FInfosAcces || FInfosAcces->GetNombreElements() == 0) return 0;
  return FInfosAcces->GetElement(FInfosAcces->GetNombreElements() - 1).NumeroChamp;
}

bool TInfosAccesPourChamp::EtapesPerimees() const {
  // Without prepared steps nothing can be stale, so a new evaluator answers false here and
  // Calculer tests for missing tables separately.
  return FTablesParEtape && FBase && TReferentiel::CompteurEnregistrements(FBase) != FEnregistrementsBase;
}

void TInfosAccesPourChamp::PreparerEtapes() {
  const bool DejaPreparees = FTablesParEtape != nullptr;
  // The tables of the former preparation may be gone: nothing of them is read.
  const std::vector<TObjetAbonnant*> Anciens = Emetteurs();
  for (TObjetAbonnant* Emetteur : Anciens) SeDesabonnerDe(Emetteur);
  FTablesParEtape = std::make_unique<TAssociationCardinalObjet>(true);
  FEnregistrementsBase = TReferentiel::CompteurEnregistrements(FBase);
  // Version already answered FVersion + 1 while the steps were stale. Storing that increment keeps
  // the number steady: from FVersion 4 it answers 5 before this preparation and 5 after, so an
  // index that noted 5 sees no second change.
  if (DejaPreparees) ++FVersion;
  if (!FInfosAcces) return;
  const auto Iterateur = FInfosAcces->CreerIterateur();
  while (Iterateur->Suivant()) {
    const TypeItemInfoAcces Etape = Iterateur->Courant();
    // A step without class gets an empty list, so that Calculer finds a list under each step
    // position.
    std::unique_ptr<TListeObjetsInterfacable> Tables =
        Etape.ClasseArticle ? TReferentiel::TablesDeClasse(*Etape.ClasseArticle, FBase)
                            : std::make_unique<TListeObjetsInterfacable>(false);
    for (int32_t t = 0; t < Tables->Nombre(); ++t) {
      auto* Table = static_cast<TCustomTable*>(Tables->Element(t));
      if (TCustomChamp* Champ = Table->Champ(Etape.NumeroChamp)) SAbonnerA(Champ, {Champ->EvenementModification()});
    }
    FTablesParEtape->Associer(static_cast<uint32_t>(Iterateur->Position()), Tables.release());
  }
}

std::unique_ptr<TListeArticles> TInfosAccesPourChamp::Calculer(const TypeReferenceArticle& Reference) {
  auto Liste = std::make_unique<TListeArticles>(false, TCustomArray::ElementsParPageParDefaut, true);
  if (!FBase && Reference.Table) FBase = Reference.Table->Base();
  if (!FBase || !FInfosAcces || FInfosAcces->GetNombreElements() == 0) {
    FInvalide = false;
    return Liste;
  }
  if (!FTablesParEtape || EtapesPerimees()) PreparerEtapes();
  Liste->Ajouter(Reference);
  TTraitementInfosAcces Traitement;
  const auto Iterateur = FInfosAcces->CreerIterateur();
  while (Iterateur->Suivant()) {
    const TypeItemInfoAcces Etape = Iterateur->Courant();
    const auto* Tables =
        static_cast<const TListeObjetsInterfacable*>(FTablesParEtape->GetValeur(static_cast<uint32_t>(Iterateur->Position())));
    Traitement.DefinirEtape(Etape.ClasseArticle, Etape.NumeroChamp, Etape.Filtre, Tables);
    // From [A], a forward step whose champ designates B leaves [B]; a backward step over a table
    // whose rows 3 and 7 designate B then leaves [3, 7].
    Liste->Traiter(Traitement, 0);
    Liste = Traitement.ExtraireResultat();
  }
  // What the walk of a next step would drop (a null reference reached forward, an article gone) is
  // dropped here too, so that the end value is read only from articles that exist.
  for (int32_t p = Liste->GetNombreElements() - 1; p >= 0; --p) {
    // Walked from the end, so that a removal moves only positions already looked at: taking out 1
    // of 0 to 2 shifts only 2, which is done.
    const TypeReferenceArticle Atteint = Liste->GetElement(p);
    const auto* Table = dynamic_cast<const TTable*>(Atteint.Table);
    if (!Table || !Table->ArticleExiste(Atteint.IndiceArticle)) Liste->Supprimer(p, false);
  }
  // Only the flag is cleared. FVersion stays, so an index can still tell that its order predates
  // the change.
  FInvalide = false;
  return Liste;
}

bool TInfosAccesPourChamp::Recevoir(TObjetInterfacable*, TypeEventId, TObjetInterfacable*) {
  FInvalide = true;
  ++FVersion;
  return true;
}

// --- verification of the paths ----------------------------------------------------------------------

namespace {

bool DescendDe(const TClasse* Classe, const TClasse* Ancetre) { return Classe && Ancetre && Classe->HeriteDe(*Ancetre); }

bool EstClasseArticle(const TClasse* Classe) { return DescendDe(Classe, &ClasseDe<TArticle>()); }

// A plain value: no class, or the root object class.
bool EstValeurSimple(const TClasse* Classe) { return !Classe || Classe == &ClasseDe<TObjetInterfacable>(); }

// Step D reached from descriptor P; at the last step, D against the computed champ C.
bool EtapeCorrecte(const TChampPublie& C, const TProprietePubliee& P, const TChampPublie* D, bool Derniere) {
  // No descriptor means that the step's class is not an article class or has no champ of that
  // number.
  if (!D) return false;
  // The last step is judged against C alone; P takes no part. Only the first case compares the
  // type kinds: an array accepts a plain value of whatever kind.
  if (Derniere)
    return (EstValeurSimple(D->GetClasse()) && C.Type() == D->Type()) ||
           (EstValeurSimple(D->GetClasse()) && DescendDe(C.GetClasse(), &ClasseDe<TCustomArray>())) ||
           (EstClasseArticle(D->GetClasse()) && DescendDe(C.GetClasse(), &ClasseDe<TListeArticles>()));
  if (!EstClasseArticle(D->GetClasse())) return false;
  // In order: D lies in a class that P's owner descends from (forward from the same article), D
  // designates P's owner (backward), or P designates a class that has D (forward through the
  // reference).
  return DescendDe(P.ClasseProprietaire(), D->ClasseProprietaire()) || DescendDe(P.ClasseProprietaire(), D->GetClasse()) ||
         DescendDe(P.GetClasse(), D->ClasseProprietaire());
}

}  // namespace

std::string CheminIncorrect(const TClasse& ClasseArticle) {
  const std::unique_ptr<TListeChampsPublies> Champs = TReferentiel::ChampsPublies(ClasseArticle);
  for (int32_t c = 0; c < Champs->GetNombreElements(); ++c) {
    const TChampPublie* Calcule = Champs->ChampPublie(c);
    if (!Calcule || !Calcule->InfosAcces()) continue;
    const TInfosAcces& Chemin = *Calcule->InfosAcces();
    // The descriptors of each step's class are taken from the class itself (its node may not exist
    // yet) and kept while the path is walked.
    std::vector<std::unique_ptr<TListeChampsPublies>> Listes;
    // The computed champ stands as the previous descriptor of the first step, so the walk starts
    // from the class that owns it.
    const TProprietePubliee* Precedent = Calcule;
    const auto Iterateur = Chemin.CreerIterateur();
    while (Iterateur->Suivant()) {
      const TypeItemInfoAcces Etape = Iterateur->Courant();
      const TChampPublie* Descripteur = nullptr;
      if (EstClasseArticle(Etape.ClasseArticle)) {
        // Precedent points into this list during the next turn, so it must not be freed at the end
        // of this one.
        Listes.push_back(TOperationsClasseArticle::De(*Etape.ClasseArticle).ListeChampsPublies(*Etape.ClasseArticle));
        Descripteur = Listes.back()->ChampPublie(Etape.NumeroChamp);
      }
      const bool Derniere = Iterateur->Position() == Chemin.GetNombreElements() - 1;
      if (!EtapeCorrecte(*Calcule, *Precedent, Descripteur, Derniere))
        return "L'\xE9l\xE9ment (" + std::string(Etape.ClasseArticle ? Etape.ClasseArticle->Nom() : "NIL") + ", " +
               std::to_string(Etape.NumeroChamp) + ") du chemin est incorrect";
      Precedent = Descripteur;
    }
  }
  return {};
}

// A stored table on the workload of the translation table: 20,000 articles with a string key in a
// lazy index (no rule) and an (Integer, Cardinal) pair in a unique index that lets default pairs
// repeat (half of the articles hold the default pair). The articles are stored one by one, then the
// first read sorts the lazy index, then 100,000 lookups by key. The yardstick, measured in the same
// run on the same keys with the same collator: a std::multimap filled and searched. Each figure is
// the best of a few runs, in the CPU time of the thread.
//
// Goals: the load with its sort within 5x the multimap's inserts; the lookups within 3x its finds.
// Usage: Table_bench [articles] [lookups] [runs]   (default 20000 100000 3). Measure a Release build.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/MesureBanc.h"
#include "containers/ArrayOfChaines.h"
#include "containers/UnitesContainers.h"
#include "objectdb/Article.h"
#include "objectdb/Table.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"

namespace {

constexpr int32_t Cle = 0;
constexpr int32_t Module = 1;
constexpr int32_t Identifiant = 2;

class TArticleBanc : public TArticle {
  KY_CLASSE(TArticleBanc, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Cle", "string", tkLString, nullptr, Cle},
      {"Module", "Integer", tkInteger, nullptr, Module},
      {"Identifiant", "Cardinal", tkInteger, nullptr, Identifiant},
  };
};

struct TComparerCles {
  bool operator()(const std::string& A, const std::string& B) const { return TMethodesString::Comparer(A, B, 0, 0) < 0; }
};

}  // namespace

int main(int argc, char** argv) {
  const int32_t NombreArticles = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int32_t NombreRecherches = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int32_t Essais = argc > 3 ? std::atoi(argv[3]) : 3;
  if (NombreArticles < 1 || NombreRecherches < 1 || Essais < 1) {
    std::fprintf(stderr, "Usage: Table_bench [articles] [lookups] [runs]\n");
    return 2;
  }
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Ajouter(UnitesContainers());
  Unites.Ajouter(UnitesObjectDB());
  Unites.Demarrer();
  EnregistrerClasseArticle<TArticleBanc>();

  // Keys as the translation keys are: a unit name and a label, in a shuffled order.
  std::mt19937 Alea(42);
  const char* Unites_[] = {"SupFichi", "EcrParametres", "VclServeur", "NetBases", "SupCours"};
  std::vector<std::string> Cles;
  for (int32_t i = 0; i < NombreArticles; ++i)
    Cles.push_back(std::string(Unites_[i % 5]) + "Libell\xE9" + std::to_string(i * 7919 % NombreArticles));
  std::shuffle(Cles.begin(), Cles.end(), Alea);
  std::vector<int32_t> Recherches(static_cast<size_t>(NombreRecherches));
  for (int32_t& r : Recherches) r = static_cast<int32_t>(Alea() % static_cast<uint32_t>(NombreArticles));

  // The values reach the table from a scratch row, through an article object designating it.
  TTable Brouillon(ClasseDe<TArticleBanc>(), nullptr, false);
  int32_t Ligne = MaxInt;
  Brouillon.CreerArticle(Ligne);
  std::unique_ptr<TArticle> Valeurs = TArticle::Creer(ClasseDe<TArticleBanc>(), &Brouillon, MA_Reference, Ligne + 1);

  std::unique_ptr<TTable> Table;
  int32_t ParCle = MaxInt;
  const double Chargement = Meilleur(Essais, [&] {
    Table.reset();
    const double Debut = Secondes();
    Table = std::make_unique<TTable>(ClasseDe<TArticleBanc>(), nullptr);
    const TypeDescriptionPartieCle PartiesCle[] = {{Cle, false, 0}};
    const TypeDescriptionPartieCle PartiesIdentifiant[] = {{Module, false, 0}, {Identifiant, false, 0}};
    ParCle = Table->AjouterIndex("IDX_TraductionParCle", PartiesCle, ruiSansRegle);
    Table->AjouterIndex("IDX_TraductionParIdRessource", PartiesIdentifiant, ruiCleUniqueSiNonNulle);
    for (int32_t i = 0; i < NombreArticles; ++i) {
      Valeurs->SetString(Cle, Cles[static_cast<size_t>(i)]);
      Valeurs->SetInteger(Module, i % 2 ? 1 + i % 7 : 0);
      Valeurs->SetCardinal(Identifiant, i % 2 ? static_cast<uint32_t>(i) : 0);
      int32_t Indice = MaxInt;
      if (!Table->StockerArticle(*Valeurs, Indice)) {
        std::fprintf(stderr, "store refused at %d: %s\n", i, Table->TexteErreur().c_str());
        std::exit(1);
      }
    }
    if (Table->ArticleALaPosition(1, ParCle) == MaxInt) std::exit(1);  // the first read sorts
    return Secondes() - Debut;
  });

  int64_t Trouves = 0;
  const double Lectures = Meilleur(Essais, [&] {
    Trouves = 0;
    const double Debut = Secondes();
    for (const int32_t r : Recherches) {
      Valeurs->SetString(Cle, Cles[static_cast<size_t>(r)]);
      uint8_t Resultat = 0;
      Table->Rechercher(*Valeurs, ParCle, Resultat);
      Trouves += Resultat == 0;
    }
    return Secondes() - Debut;
  });

  std::multimap<std::string, int32_t, TComparerCles> Etalon;
  const double ChargementEtalon = Meilleur(Essais, [&] {
    Etalon.clear();
    const double Debut = Secondes();
    for (int32_t i = 0; i < NombreArticles; ++i) Etalon.emplace(Cles[static_cast<size_t>(i)], i);
    return Secondes() - Debut;
  });
  int64_t TrouvesEtalon = 0;
  const double LecturesEtalon = Meilleur(Essais, [&] {
    TrouvesEtalon = 0;
    const double Debut = Secondes();
    for (const int32_t r : Recherches) TrouvesEtalon += Etalon.find(Cles[static_cast<size_t>(r)]) != Etalon.end();
    return Secondes() - Debut;
  });
  if (Trouves != NombreRecherches || TrouvesEtalon != NombreRecherches) {
    std::fprintf(stderr, "lookups found %lld and %lld of %d\n", static_cast<long long>(Trouves),
                 static_cast<long long>(TrouvesEtalon), NombreRecherches);
    return 1;
  }

  const double RatioChargement = Chargement / ChargementEtalon;
  const double RatioLectures = Lectures / LecturesEtalon;
  std::printf("%d articles, %d lookups, best of %d runs (thread CPU time)\n", NombreArticles, NombreRecherches, Essais);
  std::printf("%-34s %12.0f /s   multimap %12.0f /s   ratio %5.2fx  (goal <= 5x) %s\n", "load with first sort",
              NombreArticles / Chargement, NombreArticles / ChargementEtalon, RatioChargement,
              RatioChargement <= 5 ? "ok" : "MISSED");
  std::printf("%-34s %12.0f /s   multimap %12.0f /s   ratio %5.2fx  (goal <= 3x) %s\n", "Rechercher by key",
              NombreRecherches / Lectures, NombreRecherches / LecturesEtalon, RatioLectures,
              RatioLectures <= 3 ? "ok" : "MISSED");
  Table.reset();
  Valeurs.reset();
  Unites.Arreter();
  return 0;
}

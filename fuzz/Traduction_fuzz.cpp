// Arbitrary bytes taken as the "CHAINES" text of a language module and as DRC data: the entries are
// loaded into a table of translations, which then answers its lookups. Loading never throws and
// never reads past the text; an entry found by resource identifier is that resource's and has a text. Any
// exception, crash, read past the input or large allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "objectdb/UnitesObjectDB.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/UnitesRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  // A copy of exactly the input's size, so that any read past it is caught.
  const std::string Texte(reinterpret_cast<const char*>(Donnees), Taille);

  TTableTraductions Table;
  const int32_t Entrees = TDictionnaire::ChargerChaines(Texte, Table);
  if (Entrees != Table.NombreEntrees()) __builtin_trap();
  TDictionnaire::ChargerDefinitions(Table, Texte, 3);
  if (Table.NombreEntrees() < Entrees) __builtin_trap();
  TTraduction& Article = Table.ArticleRecherche();
  if (Table.ChercherParIdRessource(64784, 3, Article) &&
      (Article.GetModule() != 3 || Article.GetIdRessource() != 64784 || !Article.GetChaineUnicode()))
    __builtin_trap();
  for (int32_t Page : {0, 65001}) {
    if (!Table.ChercherParCle(Texte.substr(0, 16), Article)) continue;
    if (TChaineUnicode* Chaine = Article.GetChaineUnicode()) (void)Chaine->LireTexteCodePage(Page);
  }
  size_t Position = 0;
  const std::string Ligne = TDictionnaire::LireChaineDRC("A", Texte, Position);
  if (Position != std::string::npos && Position > Texte.size()) __builtin_trap();
  return 0;
}

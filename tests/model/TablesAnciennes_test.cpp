// Subjects, students and the small tables read from the older layouts of their files, as a base of an
// older version gives them, and written back in the current layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/resources/Eleves.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/Cursus.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/Familles.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/TypologiesCours.h"
#include "tests/model/AnciennesDispositions.h"
#include "tests/model/BaseAncienneEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_tables_anciennes {

using namespace essai_tables;
using namespace anciennes_dispositions;

namespace {

// ---- Subjects ----------------------------------------------------------------------------------------

struct TypeVueMatiere {
  // The text fields hold contents rather than raw arrays, so the defaulted comparison looks at
  // what was read and not at the bytes behind a short text. The field order matters: VueMatiere
  // and MatiereAttendue fill this struct by position.
  std::string Code, Identifiant, Libelle, NomComplet, Proprietaire;
  int32_t Couleur, Coefficient, MaxHeuresJour, MaxHeuresHebdo;
  uint8_t NonImprimable;
  uint32_t Numero;
  bool operator==(const TypeVueMatiere&) const = default;
};
// Found by GoogleTest when a comparison fails, so that the differing records print as fields
// instead of raw bytes. The flag goes through int because a uint8_t would be streamed as a
// character.
std::ostream& operator<<(std::ostream& F, const TypeVueMatiere& V) {
  return F << V.Code << "/" << V.Identifiant << "/" << V.Libelle << "/" << V.NomComplet << " prop " << V.Proprietaire
           << " coul " << V.Couleur << " coef " << V.Coefficient << " max " << V.MaxHeuresJour << "/"
           << V.MaxHeuresHebdo << " nimp " << int(V.NonImprimable) << " num " << V.Numero;
}
// Copies the row, which is needed because MatieresLues moves to another record before the views
// are compared.
TypeVueMatiere VueMatiere(const TypeMatiere& M) {
  return {Texte(M.Code),    Texte(M.Identifiant),  Texte(M.Libelle),      Texte(M.NomComplet),
          Texte(M.Proprietaire), M.Couleur,        M.CoefficientLUXO,     M.MaxHeuresJour,
          M.MaxHeuresHebdo, M.NonImprimable,       M.Numero};
}
// The subjects read from the file, by number (the default subject made after the load left out).
std::vector<TypeVueMatiere> MatieresLues() {
  std::vector<TypeVueMatiere> V;
  // Ligne() gives the current row, so the move with XiAllerA has to come before the read. The
  // check is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot be
  // used in a function that returns a vector.
  for (uint32_t E : TableMatieres.Tous()) {
    EXPECT_TRUE(XiAllerA(TableMatieres.Magasin(), E));
    // A row with an empty code is taken for the default subject. Subjects written by these tests
    // must therefore have a code, or they would vanish from the result.
    if (TableMatieres.Ligne().Code[0] != 0) V.push_back(VueMatiere(TableMatieres.Ligne()));
  }
  // Record order is not number order: with numbers 70 and 40 kept from the file, the second row
  // must come first. Sorting here and in the expected list makes the comparison independent of
  // record order.
  std::sort(V.begin(), V.end(), [](const auto& A, const auto& B) { return A.Numero < B.Numero; });
  return V;
}
const TypeTableInscrite Matieres{&TableMatieres, InscrireMatieres};

// The expected record of a subject written in layout n: the fields the layout holds, as cut to its
// widths, empty or 0 for the others.
TypeVueMatiere MatiereAttendue(int n, const TypeMatiereAncienne& V, uint32_t Numero, int32_t Coefficient) {
  // Layouts are numbered from 1 and the table of offsets from 0. A negative offset marks a field
  // that the layout does not hold; code, label and colour have no such test because they are
  // expected from all the layouts.
  const TypeOffsetsMatiere& O = OffsetsMatieres[n - 1];
  // Cutting is done from the left: "MATHEMATIQ" with a code width of 6 gives "MATHEM", with 8
  // "MATHEMAT". A text shorter than the width, such as "FR", comes through substr unchanged.
  return {V.Code.substr(0, O.LargeurCode),
          O.Identifiant >= 0 ? V.Identifiant : "",
          V.Libelle.substr(0, O.LargeurLibelle),
          O.NomComplet >= 0 ? V.NomComplet : "",
          O.Proprietaire >= 0 ? V.Proprietaire : "",
          V.Couleur,
          O.Coefficient >= 0 ? Coefficient : 0,
          O.Jour >= 0 ? V.MaxHeuresJour : 0,
          O.Hebdo >= 0 ? V.MaxHeuresHebdo : 0,
          O.NonImprimable >= 0 ? V.NonImprimable : uint8_t(0),
          Numero};
}

}  // namespace

// Two subjects written in each older layout come back with the fields the layout holds; the coefficient
// stored in whole units below 4.0.7 is kept in hundredths; below 3.1.99 the subjects are numbered anew
// in file order from the counter, from then on they keep their numbers.
TEST_F(TEssaiBaseAncienne, LesMatieresDeChaqueDisposition) {
  struct TypeCas {
    int n;
    TypeVersion Version;
  };
  // Several layouts appear with two versions so that the limits are pinned from both sides: 2.0.66
  // must still select layout 3 and 2.0.67 layout 4; 3.1.14 and 3.1.98 must both select layout 8.
  // When a limit moves, the neighbouring pairs here tell which side broke.
  const TypeCas Cas[] = {
      {1, VersionBase(1, 9, 0)},   {2, VersionBase(2, 0, 2)},   {3, VersionBase(2, 0, 3)},
      {3, VersionBase(2, 0, 66)},  {4, VersionBase(2, 0, 67)},  {5, VersionBase(2, 0, 103)},
      {6, VersionBase(2, 9, 9)},   {7, VersionBase(3, 1, 13)},  {8, VersionBase(3, 1, 14)},
      {8, VersionBase(3, 1, 98)},  {9, VersionBase(4, 0, 5)},   {10, VersionBase(4, 0, 6)},
      {11, VersionBase(4, 0, 7)},  {11, VersionBase(4, 0, 8)},  {12, VersionBase(4, 0, 98)},
  };
  for (const TypeCas& C : Cas) {
    const int n = C.n;
    // Two cases can share a layout, so the trace gives the version as well as the layout number.
    SCOPED_TRACE("disposition " + std::to_string(n) + " base " + std::to_string(C.Version.Majeur) + "." +
                 std::to_string(C.Version.Mineur) + "." + std::to_string(C.Version.Release));
    TypeMatiereAncienne A;
    A.Code = "MATHEMATIQ";  // cut to 6 or 8 by the older layouts
    A.Identifiant = "ID-MATHS";
    A.Libelle = "Mathematiques et statistique";  // 28: cut to 18 by layout 3
    A.NomComplet = "Mathematiques generales";
    A.Proprietaire = "ABC";
    A.Couleur = 0x00FF00;
    // The stored value depends on the layout while the expected one does not: layout 10, read here
    // as 4.0.6, stores 3 and must give 3 x 100 = 300, whereas layouts 11 and 12 store 300 and must
    // give 300. This is why MatiereAttendue takes the coefficient as its own argument.
    A.Coefficient = n == 10 ? 3 : 300;
    A.MaxHeuresJour = 2;
    A.MaxHeuresHebdo = 6;
    A.NonImprimable = 1;
    A.Numero = 70;
    TypeMatiereAncienne B;
    B.Code = "FR";
    B.Libelle = "Francais";
    B.Couleur = 0x0000FF;
    // Lower than the 70 of the row before it, on purpose for the checks below: kept numbers give
    // the order 40, 70, new numbers give 1 for the first row and 2 for this one. It also shows
    // that the counter follows the highest number read, not the last.
    B.Numero = 40;
    EcrireTable(".MAT", OffsetsMatieres[n - 1].Taille, {LigneMatiereAncienne(n, A), LigneMatiereAncienne(n, B)});
    LireBaseAncienne(C.Version, {Matieres});
    // The descriptor keeps the row size of the file that was read. This check ties the version to
    // its layout even where two layouts would give the same field values.
    EXPECT_EQ(DescripteurTable(TableMatieres.Numero())->TailleLigne, OffsetsMatieres[n - 1].Taille);
    // The limit on versions becomes a limit on layouts because, in the cases above, layout 8 ends
    // at 3.1.98 and layout 9 is first used at 4.0.5.
    const bool Renumerotees = n <= 8;
    // The second subject sets no coefficient, so 0 is expected for it whatever the unit.
    std::vector<TypeVueMatiere> Attendues = {MatiereAttendue(n, A, Renumerotees ? 1 : 70, 300),
                                             MatiereAttendue(n, B, Renumerotees ? 2 : 40, 0)};
    // Needed for the kept numbers, where the list built as 70, 40 must become 40, 70 to match
    // MatieresLues.
    std::sort(Attendues.begin(), Attendues.end(), [](const auto& X, const auto& Y) { return X.Numero < Y.Numero; });
    EXPECT_EQ(MatieresLues(), Attendues);
    // The default subject made after the load takes the next number.
    EXPECT_EQ(CompteursTables[CompteurMatieres], Renumerotees ? 3u : 71u);
  }
}

// A converted subjects' table written back in the current layout reads again the same.
TEST_F(TEssaiBaseAncienne, UneTableDeMatieresConvertieSeRelitALIdentique) {
  // One layout from the renumbered range, one with the coefficient in whole units and one that
  // keeps both number and coefficient as stored.
  for (int n : {3, 10, 12}) {
    SCOPED_TRACE(n);
    TypeMatiereAncienne A;
    A.Code = "HG";
    A.Libelle = "Histoire";
    // In layout 10 this 2 is read as 200. If the second reading applied the old unit again it
    // would give 20000, and the comparison with the first reading would fail.
    A.Coefficient = 2;
    A.MaxHeuresJour = 3;
    A.Numero = 12;
    EcrireTable(".MAT", OffsetsMatieres[n - 1].Taille, {LigneMatiereAncienne(n, A)});
    // The version has to select the same layout the row was written in: 2.0.10 lies in the range
    // of layout 3, 4.0.6 is that of layout 10 and 4.0.9 that of layout 12.
    LireBaseAncienne(n == 3 ? VersionBase(2, 0, 10) : n == 10 ? VersionBase(4, 0, 6) : VersionBase(4, 0, 9),
                     {Matieres});
    // Taken before the rewrite, since the second load replaces the rows. The test compares the two
    // readings with each other; the values themselves are checked by the test above.
    const std::vector<TypeVueMatiere> Lues = MatieresLues();
    ASSERT_EQ(Lues.size(), 1u);
    RecrireEtRelire({Matieres});
    EXPECT_EQ(MatieresLues(), Lues);
  }
}

namespace {

// ---- Students ----------------------------------------------------------------------------------------

struct TypeVueEleve {
  uint32_t Numero;
  std::string Identifiant, Nom, NomJeuneFille, Prenom, Adresse1, Adresse2, CodePostal, Fixe, Portable,
      NumeroNational, Cursus, Email, Codee, Proprietaire;
  double Date;
  // Held as identifiers, not as the record numbers found in the row, so that they can be compared
  // with the identifiers noted when the rows were created. 0 stands for no reference.
  int32_t Ville, Lieu, Pays, Modalite;  // the identifiers of the rows referred to
  uint8_t Sexe, Redoublant;
  bool operator==(const TypeVueEleve&) const = default;
};
std::ostream& operator<<(std::ostream& F, const TypeVueEleve& V) {
  return F << V.Numero << " " << V.Nom << "/" << V.NomJeuneFille << "/" << V.Prenom << " " << V.Adresse1 << "/"
           << V.Adresse2 << "/" << V.CodePostal << " tel " << V.Fixe << "/" << V.Portable << " nn "
           << V.NumeroNational << " cur " << V.Cursus << " mail " << V.Email << " own " << V.Proprietaire
           << " date " << V.Date << " refs " << V.Ville << "/" << V.Lieu << "/" << V.Pays << "/" << V.Modalite
           << " " << int(V.Sexe) << int(V.Redoublant);
}
// Unlike MatieresLues this neither filters nor sorts: the student test writes one row and expects
// exactly one back, so an extra student made by the load would be noticed.
std::vector<TypeVueEleve> ElevesLus() {
  std::vector<TypeVueEleve> V;
  for (uint32_t E : TableEleves.Tous()) {
    EXPECT_TRUE(XiAllerA(TableEleves.Magasin(), E));
    const TypeEleve& L = TableEleves.Ligne();
    // The values follow the declaration order of TypeVueEleve. Many neighbours have the same type,
    // so swapping two of them would still compile and only show as a wrong comparison.
    V.push_back({L.Numero, Texte(L.Identifiant), Texte(L.Nom), Texte(L.NomJeuneFille), Texte(L.Prenom),
                 Texte(L.Adresse1), Texte(L.Adresse2), Texte(L.CodePostal), Texte(L.Fixe), Texte(L.Portable),
                 Texte(L.NumeroNational), Texte(L.Cursus), Texte(L.Email), Texte(L.ValeurCodee),
                 Texte(L.Proprietaire), L.DateNaissance, IdentLieu(L.Ville), IdentLieu(L.LieuNaissance), IdentPays(L.Pays),
                 IdentModaliteAdmission(L.ModaliteAdmission),
                 L.Sexe, L.Redoublant});
  }
  return V;
}
const TypeTableInscrite Eleves{&TableEleves, InscrireEleves};

}  // namespace

// A student written in each older layout comes back with the fields of that layout, references
// resolved, and the others empty.
TEST_F(TEssaiBaseAncienne, LesElevesDeChaqueDisposition) {
  // The referenced rows are created first, because LireBaseAncienne below is given the student
  // table alone and the references in the file must find a country, a place and an admission mode
  // already in memory.
  Charger();
  ASSERT_TRUE(CreerPays("FR", "France", "francaise"));
  // Creating a row leaves it current, so its identifier must be read before anything else moves
  // within that table.
  const int32_t Pays = TablePays.Ligne().Ident;
  ASSERT_TRUE(CreerLieu("Lyon"));
  const int32_t Lieu = TableLieux.Ligne().Ident;
  ASSERT_TRUE(CreerModaliteAdmission("Externe"));
  const int32_t Mode = TableModesAdmission.Ligne().Ident;

  struct TypeCas {
    int n;
    TypeVersion Version;
  };
  // The pairs enclose both changes of layout: 4.0.0 is still layout 1 and 4.0.1 already layout 2,
  // 4.0.5 is still layout 2 and 4.0.6 already layout 3.
  const TypeCas Cas[] = {{1, VersionBase(3, 9, 9)}, {1, VersionBase(4, 0, 0)}, {2, VersionBase(4, 0, 1)},
                         {2, VersionBase(4, 0, 5)}, {3, VersionBase(4, 0, 6)}, {3, VersionBase(4, 0, 8)}};
  for (const TypeCas& C : Cas) {
    const int n = C.n;
    SCOPED_TRACE(n);
    TypeEleveAncien V;
    V.Numero = 17;
    V.Nom = "MARTIN";
    V.NomJeuneFille = "DURAND";
    V.Prenom = "Lea";
    V.Adresse1 = "1 rue Haute";
    V.Adresse2 = "Bat. B";
    V.CodePostal = "69001";
    // The same place serves as town and as birthplace. Layout 1 holds the birthplace alone, so
    // there the first must come back as 0 and the second resolved, which shows that the two fields
    // are not confused.
    V.Ville = Lieu;
    V.Fixe = "0400000000";
    V.Portable = "0600000000";
    V.NumeroNational = "123456789AB";
    V.DateNaissance = 38000.0;
    V.LieuNaissance = Lieu;
    V.Pays = Pays;
    V.Sexe = 2;
    V.Redoublant = 1;
    V.Cursus = "Bac general";
    V.ModaliteAdmission = Mode;
    V.Email = "lea@ici.fr";
    // Thirteen letters, while the field read back is expected to be fourteen characters long, the
    // last one a zero. The expected value adds that zero as a char, since a literal ending in "\0"
    // would lose it when converted to std::string.
    V.ValeurCodee = "ABCDEFGHIJKLM";
    V.Proprietaire = "ABC";
    EcrireTable(".ELE", OffsetsEleves[n - 1].Taille, {LigneEleveAncienne(n, V)});
    LireBaseAncienne(C.Version, {Eleves});
    // Layouts 2 and 3 hold the maiden name, the address, the telephones and the course; the
    // admission mode is tested apart, as it comes with layout 3.
    const bool Complet = n >= 2;
    const TypeVueEleve Attendu{17,
                               "",
                               "MARTIN",
                               Complet ? "DURAND" : "",
                               "Lea",
                               Complet ? "1 rue Haute" : "",
                               Complet ? "Bat. B" : "",
                               Complet ? "69001" : "",
                               Complet ? "0400000000" : "",
                               Complet ? "0600000000" : "",
                               "123456789AB",
                               Complet ? "Bac general" : "",
                               "lea@ici.fr",
                               std::string("ABCDEFGHIJKLM") + '\0',
                               "ABC",
                               38000.0,
                               Complet ? Lieu : 0,
                               Lieu,
                               Pays,
                               n == 3 ? Mode : 0,
                               2,
                               1};
    const std::vector<TypeVueEleve> Lus = ElevesLus();
    // An ASSERT, because the next line indexes the vector and must not run on an empty one.
    ASSERT_EQ(Lus.size(), 1u);
    EXPECT_EQ(Lus[0], Attendu);
    // The counter has to reach the number read, otherwise a student created later could be given
    // 17 again.
    EXPECT_EQ(CompteursTables[CompteurEleves], 17u);
    RecrireEtRelire({Eleves});
    EXPECT_EQ(ElevesLus(), Lus);
  }
}

namespace {

// ---- The small tables ----------------------------------------------------------------------------------

template <size_t N>
std::string T(const uint8_t (&Champ)[N]) {
  return Texte(Champ);
}
// The rows of a table in record-number order, as Vue gives them.
template <class R, class F>
auto LignesDe(TTableUnite<R>& Table, F&& Vue) {
  // The call inside decltype is not evaluated, it just gives the element type, so no row needs to
  // be current yet and an empty table gives an empty vector.
  std::vector<decltype(Vue(Table.Ligne()))> V;
  for (uint32_t E : Table.Tous()) {
    EXPECT_TRUE(XiAllerA(Table.Magasin(), E));
    // Vue has to return values, not references into the row, because the next move changes what
    // Ligne() shows.
    V.push_back(Vue(Table.Ligne()));
  }
  return V;
}

}  // namespace

// Typologies: the name alone before 2.0.12 (an empty one is "Cours"), the colour from then on; an hour
// long and of structure 1 until 4.0.99. Cursus: a name alone until 4.0.99.
TEST_F(TEssaiBaseAncienne, LesTypologiesEtLesCursusAnciens) {
  using TV = std::tuple<std::string, uint32_t, int32_t, uint8_t>;
  const auto Vue = [](const TypeTypologieCours& Ty) { return TV{T(Ty.Nom), Ty.Couleur, Ty.Duree, Ty.Structure}; };
  const TypeTableInscrite Typologies{&TableTypologiesCours, InscrireTypologiesCours};
  // The empty name comes first so that its replacement by "Cours" is checked beside a name that
  // must stay as written.
  EcrireTable(".TYP", 14, {LigneTypologieAncienne(14, ""), LigneTypologieAncienne(14, "Amphi")});
  LireBaseAncienne(VersionBase(2, 0, 11), {Typologies});
  std::vector<TV> Lues = LignesDe(TableTypologiesCours, Vue);
  // A lower bound, not an equality: the table may hold more rows than the file gave, and the
  // file's two are looked at by their position at the front.
  ASSERT_GE(Lues.size(), 2u);
  EXPECT_EQ(Lues[0], (TV{"Cours", CouleurTypologieParDefaut, NombrePasParHeure, 1}));
  EXPECT_EQ(Lues[1], (TV{"Amphi", CouleurTypologieParDefaut, NombrePasParHeure, 1}));

  EcrireTable(".TYP", 20, {LigneTypologieAncienne(20, "Amphi", 0x123456)});
  // 4.0.98 is the last release before the change at 4.0.99, so the colour comes from the file
  // while duration and structure still have to be filled in.
  LireBaseAncienne(VersionBase(4, 0, 98), {Typologies});
  Lues = LignesDe(TableTypologiesCours, Vue);
  EXPECT_EQ(Lues[0], (TV{"Amphi", 0x123456u, NombrePasParHeure, 1}));
  RecrireEtRelire({Typologies});
  EXPECT_EQ(LignesDe(TableTypologiesCours, Vue)[0], Lues[0]);

  const TypeTableInscrite Cursus{&TableCursus, InscrireCursus};
  EcrireTable(".CUR", 31, {LigneCursusAncienne("Sciences"), LigneCursusAncienne("Lettres")});
  LireBaseAncienne(VersionBase(4, 0, 98), {Cursus});
  using CV = std::tuple<std::string, std::string, uint8_t>;
  const auto VueCursus = [](const TypeCursus& C) { return CV{T(C.Nom), T(C.Code), C.Indicateur}; };
  // The old row has a name and nothing else, so the empty code and the indicator 1 are values set
  // by the conversion. Here the whole table is compared, so the load may add no row of its own.
  const std::vector<CV> Attendus = {{"Sciences", "", 1}, {"Lettres", "", 1}};
  EXPECT_EQ(LignesDe(TableCursus, VueCursus), Attendus);
  RecrireEtRelire({Cursus});
  EXPECT_EQ(LignesDe(TableCursus, VueCursus), Attendus);
}

// Teacher statuses before 5.0.3 (48 and 68 bytes) take the new row's weekly figures; quotas before
// 4.0.99 are read from their longer rows.
TEST_F(TEssaiBaseAncienne, LesStatutsEtLesQuotitesAnciens) {
  const TypeTableInscrite Statuts{&TableStatutsProfesseurs, InscrireStatutsProfesseurs};
  using SV = std::tuple<std::string, int32_t, int32_t, int32_t, int32_t, uint8_t, int32_t, int32_t, int32_t, bool>;
  // The week domain is reduced to a yes or no against DomaineStatutNeuf, which lets the tuple be
  // compared without an operator for the domain type.
  const auto Vue = [](const TypeStatutProfesseur& S) {
    return SV{T(S.Nom),        S.Quotite,      S.T1,         S.ForfaitT2,  S.T3,
              S.ParDefaut,     S.QuotiteHebdo, S.MaxT1Semaine, S.MaxT1Cycle, S.DomaineApplication == DomaineStatutNeuf};
  };
  // Row size and version go together: 48 bytes are read as 3.1.5 and 68 as 5.0.2, the last release
  // before the new layout.
  for (const auto& [Taille, Version] : {std::pair{48u, VersionBase(3, 1, 5)}, std::pair{68u, VersionBase(5, 0, 2)}}) {
    SCOPED_TRACE(Taille);
    EcrireTable(".STP", Taille, {LigneStatutAncienne(Taille, "Certifie", 1000, 600, 50, 1)});
    LireBaseAncienne(Version, {Statuts});
    const std::vector<SV> Lus = LignesDe(TableStatutsProfesseurs, Vue);
    ASSERT_FALSE(Lus.empty());
    // The figures 1000, 600, 50 and the default mark 1 come from the file. The 0 between 600 and
    // 50 is the fixed T2 part, which the old row is not given, and the weekly values are those of
    // a new status.
    EXPECT_EQ(Lus[0], (SV{"Certifie", 1000, 600, 0, 50, 1, QuotiteHebdoStatutNeuf, 0, 0, true}));
    RecrireEtRelire({Statuts});
    EXPECT_EQ(LignesDe(TableStatutsProfesseurs, Vue)[0], Lus[0]);
  }

  Charger();
  ASSERT_TRUE(CreerRessource(GR_Professeur, "DU", "DURAND", true, 0, ""));
  const int32_t Professeur = TableRessources.Ligne().Ident;
  const TypeTableInscrite Quotites{&TableQuotitesProfesseurs, InscrireQuotitesProfesseurs};
  for (const auto& [Taille, Version] : {std::pair{216u, VersionBase(2, 0, 107)}, std::pair{420u, VersionBase(4, 0, 98)}}) {
    SCOPED_TRACE(Taille);
    // The second row names an identifier that no resource has. It must be refused without
    // disturbing the first, hence one row in the table and slot 2, counted from 1, in the refused
    // list.
    EcrireTable(".APP", Taille, {LigneQuotitesAncienne(Taille, Professeur, 100), LigneQuotitesAncienne(Taille, 999999, 0)});
    LireBaseAncienne(Version, {Quotites});
    ASSERT_EQ(TableQuotitesProfesseurs.NombreLignes(), 1);
    ASSERT_TRUE(XiAllerAuPremier(TableQuotitesProfesseurs.Magasin(), 0));
    // A copy of the row, so the checks below do not depend on which row stays current.
    const TypeQuotitesProfesseur Q = TableQuotitesProfesseurs.Ligne();
    EXPECT_EQ(IdentRessource(Q.Ressource), Professeur);
    // Each week has its own value, 101 for week 1 up to 152 for week 52, so a reading shifted by
    // one week or a wrong start offset is seen at once. Weeks count from 1 and the array from 0.
    for (int n = 1; n <= 52; ++n) EXPECT_EQ(Q.Semaines[n - 1], 100 + n) << n;
    EXPECT_EQ(SlotsRefuses(CT_APP), (std::vector<uint32_t>{2}));
  }
}

// Contributions before 4.0.99 have no typology and take "Cours"; before 2.0.65 they are a resource's.
// A resource's contribution of the 16-byte rows is kept too (the upgrade makes it a module's).
TEST_F(TEssaiBaseAncienne, LesApportsAnciensPrennentLaTypologieCours) {
  Charger();
  Droits.CreerMatieres = Droits.CreerCursus = true;
  ASSERT_TRUE(CreerMatiere("MA", "Maths"));
  const int32_t Maths = TableMatieres.Ligne().Ident;
  ASSERT_TRUE(CreerRessource(GR_Classe, "", "6A", true, 0, ""));
  const int32_t Classe = TableRessources.Ligne().Ident;
  ASSERT_TRUE(CreerCursus("Sciences", ""));
  const int32_t Sciences = TableCursus.Ligne().Ident;
  using AV = std::tuple<int32_t, int32_t, uint8_t, bool>;  // value, subject, kind, typology "Cours"
  const auto Vue = [](const TypeApportMatiere& A) {
    // The subject is turned back into its identifier for comparison with the one noted at
    // creation. The typology must also be non-zero: otherwise an unset typology would pass for
    // "Cours" if the search itself gave 0.
    return AV{A.Valeur, static_cast<int32_t>(LigneMatiere(A.Matiere)), A.Genre,
              A.Typologie != 0 && A.Typologie == ChercherTypologieCoursNommee("Cours")};
  };
  const TypeTableInscrite Apports{&TableApportsMatiere, InscrireApportsMatiere};

  // These rows carry no kind, so GA_Ressource in the expected result comes from the conversion.
  // The second row fails on its resource alone, its subject being valid.
  EcrireTable(".PAM", 112, {LigneApport112(Maths, Classe, 30), LigneApport112(Maths, 999999, 40)});
  LireBaseAncienne(VersionBase(2, 0, 64), {Apports});
  EXPECT_EQ(LignesDe(TableApportsMatiere, Vue), (std::vector<AV>{{30, Maths, GA_Ressource, true}}));
  EXPECT_EQ(SlotsRefuses(CT_PAM), (std::vector<uint32_t>{2}));

  // Rows 3 and 4 each have one fault: row 3 the kind 7 with a valid subject and course, row 4 an
  // unknown subject with a valid kind. Both land in the refused slots, so neither check can hide
  // behind the other.
  EcrireTable(".PAM", 16,
              {LigneApport16(10, Maths, GA_Cursus, Sciences), LigneApport16(20, Maths, GA_Ressource, Classe),
               LigneApport16(30, Maths, 7, Sciences), LigneApport16(40, 999999, GA_Cursus, Sciences)});
  LireBaseAncienne(VersionBase(4, 0, 98), {Apports});
  const std::vector<AV> Attendus = {{10, Maths, GA_Cursus, true}, {20, Maths, GA_Ressource, true}};
  EXPECT_EQ(LignesDe(TableApportsMatiere, Vue), Attendus);
  EXPECT_EQ(SlotsRefuses(CT_PAM), (std::vector<uint32_t>{3, 4}));
}

// Partitions before 3.0.0 are numbered anew, from 3.0.0 keep their numbers; resource relations before
// 3.1 have no flag; grants of rooms before 3.0.4 are a user's, of a code of 3.
TEST_F(TEssaiBaseAncienne, LesPartitionsRelationsEtAccesAnciens) {
  Charger();
  ASSERT_TRUE(CreerRessource(GR_Classe, "", "6A", true, 0, ""));
  // The class is needed in two forms: the file names it by identifier, the loaded partition holds
  // its record number.
  const uint32_t ClasseE = TableRessources.NumeroCourant();
  const int32_t Classe = TableRessources.Ligne().Ident;
  ASSERT_TRUE(CreerRessource(GR_Salle, "", "S1", true, 0, ""));
  const int32_t Salle = TableRessources.Ligne().Ident;
  const TypeTableInscrite Partitions{&TablePartitions, InscrirePartitions};
  using PV = std::tuple<std::string, int32_t, uint32_t, int32_t>;
  const auto Vue = [](const TypePartition& P) { return PV{T(P.Nom), P.Numero, P.Classe, P.Couleur}; };
  // Leaves out the partitions without a name, which do not come from the rows written here; the
  // expected lists can then be exact.
  const auto Nommees = [&Vue] {
    std::vector<PV> V;
    for (const PV& P : LignesDe(TablePartitions, Vue))
      if (!std::get<0>(P).empty()) V.push_back(P);
    return V;
  };
  EcrireTable(".PRT", 24,
              {LignePartitionAncienne(24, "Groupes", Classe, 5), LignePartitionAncienne(24, "Langues", Classe, 6),
               LignePartitionAncienne(24, "Perdue", 999999, 7)});
  LireBaseAncienne(VersionBase(2, 9, 0), {Partitions});
  EXPECT_EQ(Nommees(), (std::vector<PV>{{"Groupes", 1, ClasseE, 5}, {"Langues", 2, ClasseE, 6}}));
  EXPECT_EQ(SlotsRefuses(CT_PRT), (std::vector<uint32_t>{3}));
  // The added last argument, 40, is the number stored in the longer row. It must survive, where
  // the shorter rows above were given 1 and 2.
  EcrireTable(".PRT", 28, {LignePartitionAncienne(28, "Groupes", Classe, 5, 40)});
  LireBaseAncienne(VersionBase(4, 0, 7), {Partitions});
  EXPECT_EQ(Nommees(), (std::vector<PV>{{"Groupes", 40, ClasseE, 5}}));
  // The counter may not lag behind a number that was read, or a new partition could take 40 again.
  // It is not an equality because partitions numbered after the load may have moved it further.
  EXPECT_GE(CompteursTables[CompteurPartitions], 40u);

  const TypeTableInscrite Relations{&TableRelationsRessources, InscrireRelationsRessources};
  for (const auto& [Taille, Version] : {std::pair{12u, VersionBase(2, 9, 0)}, std::pair{8u, VersionBase(3, 0, 5)}}) {
    SCOPED_TRACE(Taille);
    EcrireTable(".RLR", Taille,
                {LigneRelationRessourcesAncienne(Taille, Classe, Salle), LigneRelationRessourcesAncienne(Taille, Classe, 999999)});
    LireBaseAncienne(Version, {Relations});
    // The file's relation beside the ones every resource has with itself.
    bool Trouvee = false;
    // Searched by content, since the position of the file's relation among the self relations is
    // not something to rely on.
    for (uint32_t E : TableRelationsRessources.Tous()) {
      ASSERT_TRUE(XiAllerA(TableRelationsRessources.Magasin(), E));
      const TypeRelationRessources& L = TableRelationsRessources.Ligne();
      if (IdentRessource(L.Ressource1) == Classe && IdentRessource(L.Ressource2) == Salle) {
        Trouvee = true;
        // The old rows have no flag, so 0 is the value the conversion must supply, for both sizes.
        EXPECT_EQ(L.Indicateur, 0);
      }
    }
    EXPECT_TRUE(Trouvee);
    EXPECT_EQ(SlotsRefuses(CT_RLR), (std::vector<uint32_t>{2}));
  }

  const TypeTableInscrite Acces{&TableAccesRestreints, InscrireAccesRestreints};
  // The code is written with four characters to show the cut: "ABCD" must come back as "ABC". The
  // unknown room of the second row must leave no grant behind.
  EcrireTable(".RRU", 12, {LigneAccesAncienne(GR_Salle, Salle, "ABCD"), LigneAccesAncienne(GR_Salle, 999999, "XYZ")});
  LireBaseAncienne(VersionBase(3, 0, 3), {Acces});
  using RV = std::tuple<uint8_t, int32_t, uint8_t, std::string>;
  const auto VueAcces = [](const TypeAccesLimiteRessource& A) {
    return RV{A.Genre, IdentRessource(A.Ressource), A.Mode, T(A.Code)};
  };
  // The old row gives a kind, a room and a code but no mode; ModeAccesUtilisateur is filled in by
  // the conversion and must then survive the rewrite in the current layout.
  const std::vector<RV> Attendus = {{GR_Salle, Salle, ModeAccesUtilisateur, "ABC"}};
  EXPECT_EQ(LignesDe(TableAccesRestreints, VueAcces), Attendus);
  RecrireEtRelire({Acces});
  EXPECT_EQ(LignesDe(TableAccesRestreints, VueAcces), Attendus);
}

// Subject relations before 4.0.99 name the subjects' record numbers; a row naming a record that is no
// subject is refused, not kept with no subjects.
TEST_F(TEssaiBaseAncienne, LesRelationsDeMatieresAnciennesParEnregistrement) {
  TypeMatiereAncienne A, B;
  A.Code = "MA";
  A.Libelle = "Maths";
  A.Numero = 1;
  B.Code = "FR";
  B.Libelle = "Francais";
  B.Numero = 2;
  EcrireTable(".MAT", OffsetsMatieres[11].Taille, {LigneMatiereAncienne(12, A), LigneMatiereAncienne(12, B)});
  // The numbers are positions in the subjects' file: 1 is "MA" and 2 is "FR". Row 2 relates a
  // subject to itself and is valid; row 3 points past the end with 99 and row 4 uses 0, which is
  // no record, so the bad reference is tried on either side.
  EcrireTable(".RLM", 8,
              {LigneRelationMatieresAncienne(1, 2), LigneRelationMatieresAncienne(2, 2), LigneRelationMatieresAncienne(1, 99),
               LigneRelationMatieresAncienne(0, 1)});
  const TypeTableInscrite Relations{&TableRelationsMatieres, InscrireRelationsMatieres};
  // Both tables are read together, since the record numbers in the relations have a meaning only
  // against the subjects of the same base.
  LireBaseAncienne(VersionBase(4, 0, 98), {Matieres, Relations});
  using MV = std::pair<std::string, std::string>;
  // Moves the current subject, so it is called on pairs that LignesDe has already collected. It
  // returns a string of its own, which the next move cannot change.
  const auto Code = [](uint32_t E) {
    EXPECT_TRUE(XiAllerA(TableMatieres.Magasin(), E));
    return T(TableMatieres.Ligne().Code);
  };
  std::vector<MV> Lues;
  for (const auto& [M1, M2] : LignesDe(TableRelationsMatieres, [](const TypeRelationMatieres& R) {
         return std::pair{R.Matiere1, R.Matiere2};
       }))
    Lues.emplace_back(Code(M1), Code(M2));
  // The file's two, then the default subject's relation with itself.
  ASSERT_GE(Lues.size(), 2u);
  EXPECT_EQ(Lues[0], (MV{"MA", "FR"}));
  EXPECT_EQ(Lues[1], (MV{"FR", "FR"}));
  EXPECT_EQ(SlotsRefuses(CT_RLM), (std::vector<uint32_t>{3, 4}));
}

// Family kinds by version (table M for the values without a rule of their own), "faf" and then "cfa"
// read as "CFA"; the old names of the sub-families of "LUXO" read as "T1" to "T3".
TEST_F(TEssaiBaseAncienne, LesFamillesEtSousFamillesAnciennes) {
  struct TypeCas {
    TypeVersion Version;
    uint8_t Stocke;
    const char* Nom;
    uint8_t Genre;
    const char* Lu;
  };
  // The same stored kind changes meaning with the version: 3 reads as 3 in 2.0.2, as 2 in 2.0.50
  // and 4.0.2, and again as 3 in 4.0.98; from 5.0.0 even 9 is kept. The renaming to "CFA" depends
  // on the kind too: "cfa" with kind 0 becomes "CFA", with kind 1 it stays "cfa".
  const TypeCas Cas[] = {
      {VersionBase(2, 0, 2), 0, "A", 1, "A"},     {VersionBase(2, 0, 2), 2, "B", 2, "B"},
      {VersionBase(2, 0, 2), 5, "C", 4, "C"},     {VersionBase(2, 0, 2), 3, "D", 3, "D"},
      {VersionBase(2, 0, 2), 6, "E", 1, "E"},     {VersionBase(2, 0, 2), 0x84, "F", 1, "F"},
      {VersionBase(2, 0, 50), 3, "A", 2, "A"},    {VersionBase(2, 0, 50), 4, "B", 4, "B"},
      {VersionBase(2, 0, 50), 6, "C", 1, "C"},    {VersionBase(2, 0, 50), 0, "FaF", 0, "CFA"},
      {VersionBase(2, 0, 50), 1, "cfa", 1, "cfa"}, {VersionBase(2, 0, 90), 0, "cfa", 0, "CFA"},
      {VersionBase(2, 0, 90), 1, "faf", 1, "faf"}, {VersionBase(4, 0, 2), 3, "A", 2, "A"},
      {VersionBase(4, 0, 2), 5, "B", 4, "B"},     {VersionBase(4, 0, 98), 3, "A", 3, "A"},
      {VersionBase(4, 0, 98), 4, "B", 1, "B"},    {VersionBase(4, 0, 98), 9, "C", 0, "C"},
      {VersionBase(5, 0, 0), 4, "A", 4, "A"},     {VersionBase(5, 0, 0), 9, "B", 9, "B"},
  };
  const TypeTableInscrite Familles{&TableFamilles, InscrireFamilles};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(std::string(C.Nom) + " " + std::to_string(C.Version.Release) + " kind " + std::to_string(C.Stocke));
    // One family per base, so the row to check is record 1 whatever families the load adds after
    // it.
    EcrireTable(".FMR", 15, {LigneFamille(C.Stocke, C.Nom)});
    LireBaseAncienne(C.Version, {Familles});
    ASSERT_TRUE(XiAllerA(TableFamilles.Magasin(), 1));
    EXPECT_EQ(TableFamilles.Ligne().Genre, C.Genre);
    EXPECT_EQ(T(TableFamilles.Ligne().Nom), C.Lu);
  }

  // "LUXO" and another family; their sub-families written under the families' identifiers.
  const TypeTableInscrite SousFamilles{&TableSousFamilles, InscrireSousFamilles};
  struct TypeCasSous {
    TypeVersion Version;
    std::vector<const char*> Stockes, LusLUXO;
  };
  // Two sets of old names, told apart by version and matched without regard to case: at 2.0.50
  // "Oui" and "non" become "T1" and "T2", at 2.0.88 the names ending in (a1) to (a3) do. Each case
  // also holds a name from the other set, which must stay, and at 2.0.91 nothing is renamed.
  const TypeCasSous CasSous[] = {
      {VersionBase(2, 0, 50), {"Oui", "non", "faf (a1)"}, {"T1", "T2", "faf (a1)"}},
      {VersionBase(2, 0, 88), {"FAF (A1)", "activ. 2 (a2)", "autre (a3)", "oui"}, {"T1", "T2", "T3", "oui"}},
      {VersionBase(2, 0, 91), {"oui", "faf (a1)"}, {"oui", "faf (a1)"}},
  };
  for (const TypeCasSous& C : CasSous) {
    SCOPED_TRACE(C.Version.Release);
    EcrireTable(".FMR", 15, {LigneFamille(0, "Luxo"), LigneFamille(3, "Autre")});
    std::vector<Octets> Lignes;
    // Identifier 15 is that of the first family: its position times the row size, 1 x 15. The
    // second family is 2 x 15 = 30, used just below.
    for (const char* Nom : C.Stockes) Lignes.push_back(LigneSousFamille(15, Nom));
    // The same word under the other family must remain "oui" in all three versions, which shows
    // that the renaming looks at the parent family and not at the name alone.
    Lignes.push_back(LigneSousFamille(30, "oui"));
    EcrireTable(".SFM", 20, Lignes);
    LireBaseAncienne(C.Version, {Familles, SousFamilles});
    std::vector<std::string> LusLUXO, LusAutre;
    for (uint32_t E : TableSousFamilles.Tous()) {
      ASSERT_TRUE(XiAllerA(TableSousFamilles.Magasin(), E));
      const TypeSousFamille S = TableSousFamilles.Ligne();
      // The file gave one row per stored name plus the one of the other family: with three names,
      // records 1 to 4 are checked and 5 onwards skipped.
      if (E > C.Stockes.size() + 1) continue;  // the default sub-families made after the load
      (S.Famille == 1 ? LusLUXO : LusAutre).push_back(T(S.Nom));
    }
    // The expected names are copied into strings because comparing const char pointers would
    // compare addresses, not text.
    EXPECT_EQ(LusLUXO, std::vector<std::string>(C.LusLUXO.begin(), C.LusLUXO.end()));
    EXPECT_EQ(LusAutre, std::vector<std::string>{"oui"});
    // The defaults made "LUXO" the subjects' "CFA".
    ASSERT_TRUE(XiAllerA(TableFamilles.Magasin(), 1));
    EXPECT_EQ(T(TableFamilles.Ligne().Nom), "CFA");
  }
}

}  // namespace essai_tables_anciennes

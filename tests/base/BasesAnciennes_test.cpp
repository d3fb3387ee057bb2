// Bases of older versions opened through the lifecycle: read in their old layouts, written at once in
// the current ones with their former files kept as "_ancien", and read again the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
#include "base/TablesBase.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Familles.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/ToutesTables.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/BoucleFactice.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/base/BaseAncienneEssai.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/EntetesAnciennes.h"
#include "tests/model/AnciennesDispositions.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_bases_anciennes {

using namespace essai_base;
namespace fs = std::filesystem;
namespace ad = anciennes_dispositions;
namespace ea = entetes_anciennes;

namespace {

using essai_base_ancienne::TypeTablesAnciennes;

class TEssaiBasesAnciennes : public TEssaiOuverture {
 protected:
  // The base Nom of version V in the test's folder.
  void EcrireBaseAncienne(const std::string& Nom, const ea::TypeVersionAncienne& V, const TypeTablesAnciennes& Tables) {
    essai_base_ancienne::EcrireBaseAncienne(Base(Nom), V, Tables);
  }
  static ad::Octets Deux32(int32_t A, int32_t B) {
    ad::Octets L(8, 0);
    EcrireLE<int32_t>(L.data(), A);
    EcrireLE<int32_t>(L.data() + 4, B);
    return L;
  }
  // Two subjects in the subjects' layout n: "MA" Maths (coefficient 3, number 1), "FR" Francais (number 2).
  static TypeTablesAnciennes DeuxMatieres(int n) {
    ad::TypeMatiereAncienne A, B;
    A.Code = "MA";
    A.Libelle = "Maths";
    A.Coefficient = 3;
    A.Numero = 1;
    B.Code = "FR";
    B.Libelle = "Francais";
    B.Numero = 2;
    return {{".MAT", {ad::OffsetsMatieres[n - 1].Taille, {ad::LigneMatiereAncienne(n, A), ad::LigneMatiereAncienne(n, B)}}}};
  }
  // The 2.x tables: the class "6A" and its part "G1" put in the partition "Groupes" by the old
  // partition table, the family "LUXO" and its sub-family "Oui".
  static void AjouterTablesDeux(TypeTablesAnciennes& Tables) {
    ad::TypeRessourceAncienne Classe, Partie;
    Classe.Genre = GR_Classe;
    Classe.Nom = "6A";
    Partie.Genre = GR_Partie;
    Partie.Nom = "G1";
    const uint32_t TailleRessource = ad::OffsetsRessources[2].Taille;
    Tables[".RES"] = {TailleRessource, {ad::LigneRessourceAncienne(3, Classe), ad::LigneRessourceAncienne(3, Partie)}};
    // The partition (slot 1) of the class (slot 1); the part (slot 2) in it by the old table.
    Tables[".PRT"] = {24, {ad::LignePartitionAncienne(24, "Groupes", static_cast<int32_t>(TailleRessource), 0)}};
    Tables[".RLP"] = {8, {Deux32(24, static_cast<int32_t>(2 * TailleRessource))}};
    Tables[".FMR"] = {15, {ad::LigneFamille(0, "LUXO")}};
    Tables[".SFM"] = {20, {ad::LigneSousFamille(15, "Oui")}};
  }

  using TypeVueMatiere = std::tuple<std::string, std::string, int32_t, uint32_t>;
  static std::vector<TypeVueMatiere> Matieres() {
    std::vector<TypeVueMatiere> V;
    for (uint32_t E : TableMatieres.Tous()) {
      EXPECT_TRUE(XiAllerA(TableMatieres.Magasin(), E));
      const TypeMatiere& M = TableMatieres.Ligne();
      if (M.Code[0] != 0)
        V.emplace_back(std::string(VueChaineCourte(M.Code)), std::string(VueChaineCourte(M.Libelle)), M.CoefficientLUXO,
                       M.Numero);
    }
    std::sort(V.begin(), V.end());
    return V;
  }
  // The partition number of the part named Nom, -1 when no such part.
  static int32_t PartitionDeLaPartie(std::string_view Nom) {
    for (uint32_t E : TableRessources.Tous()) {
      EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), E));
      const TypeRessource& R = TableRessources.Ligne();
      if (R.Genre == GR_Partie && VueChaineCourte(R.Nom) == Nom) return R.IdentPartition;
    }
    return -1;
  }
  static int32_t NumeroPartition(std::string_view Nom) {
    for (uint32_t E : TablePartitions.Tous()) {
      EXPECT_TRUE(XiAllerA(TablePartitions.Magasin(), E));
      if (VueChaineCourte(TablePartitions.Ligne().Nom) == Nom) return TablePartitions.Ligne().Numero;
    }
    return -1;
  }
};

}  // namespace

// A base of each version bound that matters opens: its subjects come from their layout (a coefficient
// of 3 stored in whole units gives 300), in a 2.x base the partition table's rows are moved into the
// parts and the table left empty, "LUXO" becomes "CFA" and its sub-family "Oui" "T1". The files are in
// the current layouts at once, the former ones kept as "_ancien", and the base opens again the same.
TEST_F(TEssaiBasesAnciennes, UneBaseAncienneEstConvertieALOuvertureEtSeRelit) {
  struct TypeCas {
    ea::TypeVersionAncienne V;
    int n;  // the subjects' layout
  };
  const TypeCas Cas[] = {{{2, 0, 50}, 3}, {{3, 1, 7}, 7}, {{4, 0, 6}, 10}, {{4, 0, 98}, 12}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.V.Texte());
    const std::string Nom = "Base" + std::to_string(C.n);
    TypeTablesAnciennes Tables = DeuxMatieres(C.n);
    const bool Avant3 = C.V.Majeur == 2;
    if (Avant3) AjouterTablesDeux(Tables);
    EcrireBaseAncienne(Nom, C.V, Tables);
    const auto Originaux = Fichiers();

    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_TRUE(BaseChargee);
    const std::vector<TypeVueMatiere> Lues = Matieres();
    ASSERT_EQ(Lues.size(), 2u);
    EXPECT_EQ(std::get<0>(Lues[0]), "FR");
    EXPECT_EQ(std::get<0>(Lues[1]), "MA");
    EXPECT_EQ(std::get<1>(Lues[1]), "Maths");
    EXPECT_EQ(std::get<2>(Lues[1]), C.n == 10 ? 300 : C.n == 12 ? 3 : 0);
    EXPECT_NE(std::get<3>(Lues[0]), std::get<3>(Lues[1]));
    if (Avant3) {
      EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 0);
      EXPECT_EQ(PartitionDeLaPartie("G1"), NumeroPartition("Groupes"));
      EXPECT_GT(NumeroPartition("Groupes"), 0);
      ASSERT_TRUE(TrouverFamilleParNom("CFA", 0));
      const uint32_t CFA = TableFamilles.NumeroCourant();
      bool T1 = false;
      for (uint32_t E : TableSousFamilles.Tous()) {
        ASSERT_TRUE(XiAllerA(TableSousFamilles.Magasin(), E));
        const TypeSousFamille& S = TableSousFamilles.Ligne();
        T1 = T1 || (S.Famille == CFA && VueChaineCourte(S.Nom) == "T1");
        EXPECT_NE(VueChaineCourte(S.Nom), "Oui");
      }
      EXPECT_TRUE(T1);
    }

    // The files: the current layouts now, the former ones kept whole as "_ancien".
    const auto Apres = Fichiers();
    EXPECT_EQ(fs::file_size(fs::path(ChangerExtension(Base(Nom), ".MAT"))) % TailleLigneMatiere, 0u);
    for (const auto& [Extension, Lignes] : Tables) {
      SCOPED_TRACE(Extension);
      const auto Ancien = Apres.find(Nom + "_ancien" + Extension);
      ASSERT_NE(Ancien, Apres.end());
      EXPECT_EQ(Ancien->second, Originaux.at(Nom + Extension));
    }
    ASSERT_NE(Apres.find(Nom + "_ancien.SMP"), Apres.end());
    EXPECT_EQ(Apres.at(Nom + "_ancien.SMP"), Originaux.at(Nom + ".SMP"));
    const std::string Entete = Apres.at(Nom + ".SMP");
    const TypeDecodageEntete Lu = DecoderEnteteBase(std::vector<uint8_t>(Entete.begin(), Entete.end()));
    EXPECT_EQ(Lu.Motif, 0) << Lu.Raison;
    EXPECT_FALSE(Lu.BaseAConvertir);

    const int32_t Partition = Avant3 ? PartitionDeLaPartie("G1") : 0;
    FermerBase();
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_FALSE(BaseAConvertir);
    EXPECT_EQ(Matieres(), Lues);
    if (Avant3) {
      EXPECT_EQ(PartitionDeLaPartie("G1"), Partition);
    }
    FermerBase();
  }
}

// A course of a 3.0 base keeps its subject and its inline memo through the conversion at opening: the
// memo made from the row's text is written with the courses, and both read again the same.
TEST_F(TEssaiBasesAnciennes, UnCoursAncienGardeSaMatiereEtSonMemo) {
  const ea::TypeVersionAncienne V{3, 0, 10};
  const int nMatiere = 7, nCours = 8;
  ad::TypeMatiereAncienne A;
  A.Code = "MA";
  A.Libelle = "Maths";
  A.Numero = 1;
  const uint32_t TailleMatiere = ad::OffsetsMatieres[nMatiere - 1].Taille;
  ad::TypeCoursAncien C;
  C.Etat = 0;
  C.Duree = 2;
  C.Matiere = static_cast<int32_t>(TailleMatiere);  // slot 1
  C.MemoTexte = "Salle informatique";
  const TypeTablesAnciennes Tables = {
      {".MAT", {TailleMatiere, {ad::LigneMatiereAncienne(nMatiere, A)}}},
      {".CRS", {ad::OffsetsCours[nCours - 1].Taille, {ad::LigneCoursAncienne(nCours, C)}}}};
  EcrireBaseAncienne("Cours", V, Tables);

  const auto Vue = [] {
    std::vector<std::pair<std::string, std::string>> Cours;
    for (uint32_t E : TableCours.Tous()) {
      EXPECT_TRUE(XiAllerA(TableCours.Magasin(), E));
      const TypeCours L = TableCours.Ligne();
      std::string Matiere, Memo;
      if (XiAllerA(TableMatieres.Magasin(), L.Matiere)) Matiere = VueChaineCourte(TableMatieres.Ligne().Code);
      if (L.Memo != 0 && XiAllerA(TableMemosCours.Magasin(), L.Memo))
        Memo = VueChaineCourte(TableMemosCours.Ligne().Texte);
      Cours.emplace_back(Matiere, Memo);
    }
    return Cours;
  };
  ASSERT_TRUE(LireLaBase(Base("Cours"))) << Boite.Dernier();
  const auto Lus = Vue();
  ASSERT_EQ(Lus.size(), 1u);
  EXPECT_EQ(Lus[0], std::make_pair(std::string("MA"), std::string("Salle informatique")));
  FermerBase();
  ASSERT_TRUE(LireLaBase(Base("Cours"))) << Boite.Dernier();
  EXPECT_EQ(Vue(), Lus);
  FermerBase();
}

// A base at the lower bound of each resources', courses' and subjects' layout opens, is written in the
// current layouts and reads again the same: a teacher, a course and a subject in the layouts that
// version wrote.
TEST_F(TEssaiBasesAnciennes, UneBaseDeChaqueBorneSeConvertitEtSeRelit) {
  const ea::TypeVersionAncienne Versions[] = {
      {2, 0, 2},  {2, 0, 3},  {2, 0, 14}, {2, 0, 15}, {2, 0, 47},  {2, 0, 48},  {2, 0, 67},  {2, 0, 86},
      {2, 0, 87}, {2, 0, 91}, {2, 0, 92}, {2, 0, 100}, {2, 0, 104}, {2, 0, 110}, {2, 0, 119}, {3, 0, 0},
      {3, 0, 1},  {3, 0, 2},  {3, 0, 3},  {3, 0, 5},  {3, 0, 6},   {3, 0, 12},  {3, 0, 27},  {3, 0, 31},
      {3, 1, 6},  {3, 1, 7},  {3, 1, 14}, {3, 9, 9},  {4, 0, 3},   {4, 0, 6},   {4, 0, 7},   {4, 0, 9},
      {4, 0, 98}};
  // The subjects' bounds (3.1.14 stands for 3.1.14.0: the fourth part of these versions is 0).
  const ad::TypeBorne BornesMatieres[] = {{2, 0, 2}, {2, 0, 3},  {2, 0, 67}, {2, 0, 68}, {2, 0, 104}, {3, 0, 0},
                                          {3, 1, 14}, {3, 1, 99}, {4, 0, 6},  {4, 0, 7},  {4, 0, 9},   {4, 0, 99}};
  // The layout a base of version V holds: the first whose bound V is older than.
  const auto Borne = [](const auto& Element) -> const ad::TypeBorne& {
    if constexpr (std::is_same_v<std::decay_t<decltype(Element)>, ad::TypeBorne>)
      return Element;
    else
      return Element.Borne;
  };
  const auto Disposition = [&](const auto& Offsets, const ea::TypeVersionAncienne& V) {
    for (size_t n = 0; n < std::size(Offsets); ++n) {
      const ad::TypeBorne& B = Borne(Offsets[n]);
      if (B.Majeur == 0 || !V.AuMoins(B.Majeur, B.Mineur, B.Release)) return static_cast<int>(n + 1);
    }
    return 0;
  };
  using TypeVue = std::vector<std::tuple<int, std::string, std::string, int, int, uint32_t>>;
  const auto Vue = [] {
    TypeVue V;
    for (uint32_t E : TableRessources.Tous()) {
      EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), E));
      const TypeRessource& R = TableRessources.Ligne();
      V.emplace_back(R.Genre, std::string(VueChaineCourte(R.Nom)), std::string(VueChaineCourte(R.Prenom)),
                     static_cast<int>(R.Numero), 0, 0);
    }
    for (uint32_t E : TableCours.Tous()) {
      EXPECT_TRUE(XiAllerA(TableCours.Magasin(), E));
      const TypeCours C = TableCours.Ligne();
      std::string Memo;
      if (C.Memo != 0 && XiAllerA(TableMemosCours.Magasin(), C.Memo))
        Memo = VueChaineCourte(TableMemosCours.Ligne().Texte);
      V.emplace_back(-1, std::string(VueChaineCourte(C.ModifiePar)), Memo, C.Etat, C.Duree, C.CommandeModification);
    }
    for (uint32_t E : TableMatieres.Tous()) {
      EXPECT_TRUE(XiAllerA(TableMatieres.Magasin(), E));
      const TypeMatiere& M = TableMatieres.Ligne();
      V.emplace_back(-2, std::string(VueChaineCourte(M.Code)), std::string(VueChaineCourte(M.Libelle)),
                     M.CoefficientLUXO, static_cast<int>(M.Numero), 0);
    }
    std::sort(V.begin(), V.end());
    return V;
  };
  for (const ea::TypeVersionAncienne& V : Versions) {
    SCOPED_TRACE(V.Texte());
    const int nR = Disposition(ad::OffsetsRessources, V);
    const int nC = Disposition(ad::OffsetsCours, V);
    ASSERT_GT(nR, 0);
    ASSERT_GT(nC, 0);
    const int nM = Disposition(BornesMatieres, V);
    ASSERT_GT(nM, 0);
    ad::TypeMatiereAncienne Matiere;
    Matiere.Code = "MA";
    Matiere.Libelle = "Maths";
    Matiere.Coefficient = 3;
    Matiere.Numero = 1;
    ad::TypeRessourceAncienne Professeur;
    Professeur.Genre = GR_Professeur;
    Professeur.Nom = nR < 14 ? "DUPONT Jean-Marc" : "DUPONT";
    if (nR >= 14) Professeur.Prenom = "Jean-Marc";
    ad::TypeCoursAncien Cours;
    Cours.Duree = 2;
    Cours.MemoTexte = "Texte";
    const std::string Nom = "Borne" + std::to_string(V.Majeur) + std::to_string(V.Mineur) + std::to_string(V.Release);
    EcrireBaseAncienne(Nom, V,
                       {{".RES", {ad::OffsetsRessources[nR - 1].Taille, {ad::LigneRessourceAncienne(nR, Professeur)}}},
                        {".CRS", {ad::OffsetsCours[nC - 1].Taille, {ad::LigneCoursAncienne(nC, Cours)}}},
                        {".MAT", {ad::OffsetsMatieres[nM - 1].Taille, {ad::LigneMatiereAncienne(nM, Matiere)}}}});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    const TypeVue Lue = Vue();
    EXPECT_NE(std::find_if(Lue.begin(), Lue.end(),
                           [](const auto& L) {
                             return std::get<0>(L) == GR_Professeur && std::get<1>(L) == "DUPONT" &&
                                    std::get<2>(L) == "Jean-Marc";
                           }),
              Lue.end());
    EXPECT_EQ(std::count_if(Lue.begin(), Lue.end(), [](const auto& L) { return std::get<0>(L) == -1; }), 1);
    EXPECT_EQ(std::count_if(Lue.begin(), Lue.end(),
                            [](const auto& L) { return std::get<0>(L) == -2 && std::get<1>(L) == "MA"; }),
              1);
    FermerBase();
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_FALSE(BaseAConvertir);
    EXPECT_EQ(Vue(), Lue);
    FermerBase();
  }
}

// ---- A conversion cut short ----------------------------------------------------------------------

namespace {

class TEssaiConversionInterrompue : public TEssaiBasesAnciennes {
 protected:
  // The header of an older base takes its backup dates from "now": one clock for every conversion.
  void SetUp() override {
    TEssaiBasesAnciennes::SetUp();
    FBoucleAvant = plateforme::DefinirBoucle(&FBoucle);
  }
  void TearDown() override {
    DefinirCrochetConversion(FCrochetAvant);
    TEssaiBasesAnciennes::TearDown();
    plateforme::DefinirBoucle(FBoucleAvant);
  }

  // A 2.0.50 base: subjects, a class and its part in the old partition table, the family "LUXO";
  // what the conversion turns into other rows, so that a mixed base would read differently.
  void EcrireBaseDeux(const std::string& Nom) {
    TypeTablesAnciennes Tables = DeuxMatieres(3);
    AjouterTablesDeux(Tables);
    EcrireBaseAncienne(Nom, {2, 0, 50}, Tables);
    if (FRetouche) FRetouche(Nom);
  }
  // Every file of the folder but the lock's, whose content is the holder's process number.
  std::map<std::string, std::string> FichiersSansVerrou() const {
    auto Tous = Fichiers();
    std::erase_if(Tous, [](const auto& F) { return F.first.ends_with(".verrou"); });
    return Tous;
  }
  // The names of the files that differ between two views of the folder (missing on one side included).
  static std::vector<std::string> Differents(const std::map<std::string, std::string>& A,
                                             const std::map<std::string, std::string>& B) {
    std::vector<std::string> Noms;
    for (const auto& [Nom, Octets] : A)
      if (const auto F = B.find(Nom); F == B.end() || F->second != Octets) Noms.push_back(Nom);
    for (const auto& [Nom, Octets] : B)
      if (!A.count(Nom)) Noms.push_back(Nom);
    return Noms;
  }
  void ViderDossier() const {
    for (const auto& Entree : fs::directory_iterator(Dossier.Chemin())) fs::remove(Entree.path());
  }
  // The base Nom written and converted without interruption: the count of files its conversion
  // rewrites, and the folder afterwards.
  uint32_t ConvertirEnEntier(const std::string& Nom, std::map<std::string, std::string>& Converti) {
    EcrireBaseDeux(Nom);
    uint32_t Total = 0;
    FCrochetAvant = DefinirCrochetConversion([&Total](uint32_t Reecrits) {
      Total = std::max(Total, Reecrits);
      return true;
    });
    EXPECT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    DefinirCrochetConversion(FCrochetAvant);
    FermerBase();
    Converti = FichiersSansVerrou();
    EXPECT_EQ(Converti.count(Nom + ".conversion"), 0u);
    return Total;
  }
  // The base Nom written anew, then opened by a conversion stopped once Apres files are rewritten
  // (the mark's removal comes after the last one).
  void ConvertirJusquA(const std::string& Nom, uint32_t Apres) {
    EcrireBaseDeux(Nom);
    FCrochetAvant = DefinirCrochetConversion([Apres](uint32_t Reecrits) { return Reecrits < Apres; });
    EXPECT_FALSE(LireLaBase(Base(Nom)));
    DefinirCrochetConversion(FCrochetAvant);
    ASSERT_TRUE(fs::exists(ChangerExtension(Base(Nom), ".conversion")));
  }

  TypeCrochetConversion FCrochetAvant;
  std::function<void(const std::string& Nom)> FRetouche;  // run on every older base written
  plateforme::TBoucleFactice FBoucle;
  plateforme::IBoucle* FBoucleAvant = nullptr;
};

}  // namespace

// A conversion killed after k files, for k from none to all but the mark's removal: the next opening
// puts the former files back, converts again and leaves the same files as a conversion never
// interrupted; the "_ancien" copies stay the original files throughout.
TEST_F(TEssaiConversionInterrompue, LaConversionEstRepriseALOuvertureSuivante) {
  const std::string Nom = "Interrompue";
  EcrireBaseDeux(Nom);
  const auto Originaux = FichiersSansVerrou();
  ViderDossier();
  std::map<std::string, std::string> Converti;
  const uint32_t Total = ConvertirEnEntier(Nom, Converti);
  ASSERT_GT(Total, 3u);
  const auto AnciensEgauxAuxOriginaux = [&](const std::map<std::string, std::string>& Vus) {
    for (const auto& [Fichier, Octets] : Originaux) {
      const std::string Ancien = Nom + "_ancien" + Fichier.substr(Nom.size());
      ASSERT_EQ(Vus.count(Ancien), 1u) << Ancien;
      EXPECT_EQ(Vus.at(Ancien), Octets) << Ancien;
    }
  };

  // 0: the mark only; 1: the header says "current" over old tables; then midway through each pass,
  // the last table, and every file written but the mark still there. The base is read again by an
  // opening, or by the reading anew of a base being converted.
  const std::pair<uint32_t, bool> Cas[] = {{0, false}, {1, false}, {Total / 4, false}, {Total / 2 + 2, false},
                                           {Total - 1, false}, {Total, false}, {1, true}, {Total, true}};
  for (const auto& [k, Relire] : Cas) {
    SCOPED_TRACE("k = " + std::to_string(k) + (Relire ? ", RelireBase" : ", LireLaBase"));
    ViderDossier();
    ConvertirJusquA(Nom, k);
    AnciensEgauxAuxOriginaux(FichiersSansVerrou());
    GTrace.clear();

    if (Relire) ConversionEnCours = true;
    ASSERT_TRUE(Relire ? RelireBase(Base(Nom)) : LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_TRUE(TraceContient("a \xE9t\xE9 interrompue"));
    EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 0);
    EXPECT_EQ(PartitionDeLaPartie("G1"), NumeroPartition("Groupes"));
    EXPECT_TRUE(TrouverFamilleParNom("CFA", 0));
    FermerBase();
    const auto Repris = FichiersSansVerrou();
    EXPECT_EQ(Differents(Repris, Converti), std::vector<std::string>{});
    AnciensEgauxAuxOriginaux(Repris);
  }
}

// A mark that cannot be trusted refuses the opening with a message, and no file changes: one cut
// short, one naming a file outside the folder or of another base, one whose copy is missing, one past
// the size bound.
TEST_F(TEssaiConversionInterrompue, UneMarqueDouteuseRefuseLOuvertureSansRienToucher) {
  const std::string Nom = "Douteuse";
  const std::string Marque = ChangerExtension(Base(Nom), ".conversion");
  struct TypeCas {
    const char* Quoi;
    std::function<void()> Alterer;
  };
  const auto Remplacer = [&](const std::string& De, const std::string& Par) {
    std::string Texte = LireFichierEssai(Marque);
    const size_t Position = Texte.find(De);
    ASSERT_NE(Position, std::string::npos) << De;
    Texte.replace(Position, De.size(), Par);
    EcrireFichierEssai(Marque, Texte);
  };
  const TypeCas Cas[] = {
      {"tronqu\xE9" "e", [&] { EcrireFichierEssai(Marque, LireFichierEssai(Marque).substr(0, 60)); }},
      {"sans sa fin", [&] { Remplacer("fin\n", ""); }},
      {"hors du dossier", [&] { Remplacer("\t" + Nom + ".MAT\t", "\t../" + Nom + ".MAT\t"); }},
      {"chemin absolu", [&] { Remplacer("\t" + Nom + ".MAT\t", "\t/tmp/" + Nom + ".MAT\t"); }},
      {"autre base", [&] { Remplacer("\t" + Nom + ".MAT\t", "\tAutre.MAT\t"); }},
      {"copie manquante", [&] { fs::remove(Dossier / (Nom + "_ancien.MAT")); }},
      {"trop longue", [&] { EcrireFichierEssai(Marque, LireFichierEssai(Marque) + std::string(64 * 1024, '\n')); }},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    ViderDossier();
    ConvertirJusquA(Nom, 1);
    C.Alterer();
    const auto Avant = FichiersSansVerrou();
    Boite.Textes.clear();
    EXPECT_FALSE(LireLaBase(Base(Nom)));
    EXPECT_FALSE(BaseChargee);
    ASSERT_FALSE(Boite.Textes.empty());
    EXPECT_NE(Boite.Dernier().find(TraduireCle("SupFichiConversionInterrompue")), std::string::npos) << Boite.Dernier();
    EXPECT_EQ(Differents(FichiersSansVerrou(), Avant), std::vector<std::string>{});
  }
}

// A merge reads the other base without opening it: a base whose conversion was cut short (its
// header already current) is refused, untouched. A new base made at its name is new: the mark goes.
TEST_F(TEssaiConversionInterrompue, UneFusionRefuseUneBaseInterrompueUneCreationLaRemplace) {
  ConvertirJusquA("Interrompue", 1);
  const auto Avant = FichiersDe("Interrompue");
  const auto Octets = Fichiers();
  ASSERT_TRUE(CreerNouvelleBase(Base("Ouverte"))) << Boite.Dernier();
  EXPECT_FALSE(FusionnerBase(Base("Interrompue")));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiFusionImpossibleConversionInterrompue"));
  for (const std::string& F : Avant) EXPECT_EQ(LireFichierEssai(Dossier / F), Octets.at(F)) << F;

  ASSERT_TRUE(CreerNouvelleBase(Base("Interrompue"))) << Boite.Dernier();
  EXPECT_FALSE(fs::exists(ChangerExtension(Base("Interrompue"), ".conversion")));
  FermerBase();
  GTrace.clear();
  ASSERT_TRUE(LireLaBase(Base("Interrompue"))) << Boite.Dernier();
  EXPECT_FALSE(TraceContient("a \xE9t\xE9 interrompue"));
}

// A table file found under another case is written under the exact name by the conversion: cut short
// after that, the base gets its file back under its own name and the new one is deleted.
TEST_F(TEssaiConversionInterrompue, UnFichierDUneAutreCasseRetrouveSonNom) {
  const std::string Nom = "Casse";
  FRetouche = [this](const std::string& N) { fs::rename(Dossier / (N + ".MAT"), Dossier / "casse.mat"); };
  EcrireBaseDeux(Nom);
  const std::string Matieres = LireFichierEssai(Dossier / "casse.mat");
  ViderDossier();
  std::map<std::string, std::string> Converti;
  const uint32_t Total = ConvertirEnEntier(Nom, Converti);
  ASSERT_EQ(Converti.count("casse.mat"), 0u);
  ASSERT_EQ(Converti.count(Nom + ".MAT"), 1u);

  ViderDossier();
  ConvertirJusquA(Nom, Total);
  EXPECT_NE(LireFichierEssai(Dossier / (Nom + ".conversion")).find("\ncree\t" + Nom + ".MAT\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(Dossier / "casse.mat"));
  GTrace.clear();
  ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
  EXPECT_TRUE(TraceContient("a \xE9t\xE9 interrompue"));
  FermerBase();
  EXPECT_EQ(Differents(FichiersSansVerrou(), Converti), std::vector<std::string>{});
  EXPECT_EQ(LireFichierEssai(Dossier / (Nom + "_ancien.MAT")), Matieres);
}

}  // namespace essai_bases_anciennes

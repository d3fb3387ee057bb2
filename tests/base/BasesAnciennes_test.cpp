// Bases of older versions opened through the lifecycle: read in their old layouts, written at once in
// the current ones with their former files kept as "_ancien", and read again the same.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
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
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/EntetesAnciennes.h"
#include "tests/model/AnciennesDispositions.h"

using namespace essai_base;
namespace fs = std::filesystem;
namespace ad = anciennes_dispositions;
namespace ea = entetes_anciennes;

namespace {

// Extension -> row size and rows of a table file.
using TypeTablesAnciennes = std::map<std::string, std::pair<uint32_t, std::vector<ad::Octets>>>;

class TEssaiBasesAnciennes : public TEssaiOuverture {
 protected:
  // The base Nom of version V: its header as V wrote it, the files Tables gives, every other table
  // file holding no row in the layout V reads.
  void EcrireBaseAncienne(const std::string& Nom, const ea::TypeVersionAncienne& V, const TypeTablesAnciennes& Tables) {
    const std::string Chemin = Base(Nom);
    const std::vector<uint8_t> Entete = ea::EcrireEnteteAncien(V);
    EcrireFichierEssai(Chemin, std::string(Entete.begin(), Entete.end()));
    // The row sizes V reads, as the registrations choose them (each file under test is checked).
    BaseAConvertir = true;
    VersionBaseCourante = TypeVersion{"", V.Majeur, V.Mineur, V.Release, 0};
    EnregistrerTablesBase();
    for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
      const DescripteurFichierTable& D = *DescripteurTable(n);
      if (EstInscriptionReservee(D)) continue;
      std::string Image(D.TailleLigne, '\xFF');
      if (const auto T = Tables.find(D.Extension); T != Tables.end()) {
        EXPECT_EQ(T->second.first, D.TailleLigne) << D.Extension;
        for (const ad::Octets& L : T->second.second) Image.append(L.begin(), L.end());
      }
      EcrireFichierEssai(ChangerExtension(Chemin, D.Extension), Image);
    }
    LibererTablesInscrites();
    BaseAConvertir = false;
    VersionBaseCourante = TypeVersion{};
  }
  static ad::Octets Deux32(int32_t A, int32_t B) {
    ad::Octets L(8, 0);
    EcrireLE<int32_t>(L.data(), A);
    EcrireLE<int32_t>(L.data() + 4, B);
    return L;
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
    ad::TypeMatiereAncienne A, B;
    A.Code = "MA";
    A.Libelle = "Maths";
    A.Coefficient = 3;
    A.Numero = 1;
    B.Code = "FR";
    B.Libelle = "Francais";
    B.Numero = 2;
    TypeTablesAnciennes Tables = {
        {".MAT", {ad::OffsetsMatieres[C.n - 1].Taille, {ad::LigneMatiereAncienne(C.n, A), ad::LigneMatiereAncienne(C.n, B)}}}};
    const bool Avant3 = C.V.Majeur == 2;
    if (Avant3) {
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

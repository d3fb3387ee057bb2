// Bases of older versions opened through the lifecycle: read in their old layouts, upgraded, written
// at once in the current ones as one unit with their former files kept as version copies, and read
// again the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/ConversionInterrompue.h"
#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
#include "base/TablesBase.h"
#include "base/VerificationBase.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/Familles.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/ToutesTables.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/BasesAnciennesEssai.h"
#include "tests/base/EntetesAnciennes.h"
#include "tests/model/AnciennesDispositions.h"
#include "tests/platform/LimiteFichiers.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_bases_anciennes {

using namespace essai_base;
namespace fs = std::filesystem;
namespace ad = anciennes_dispositions;
namespace ea = entetes_anciennes;

namespace {

class TEssaiBasesAnciennes : public TEssaiEcritureAncienne {
 protected:
  static ad::Octets Deux32(int32_t A, int32_t B) {
    ad::Octets L(8, 0);
    EcrireLE<int32_t>(L.data(), A);
    EcrireLE<int32_t>(L.data() + 4, B);
    return L;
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
// the current layouts at once, the former ones kept as version copies (no "_ancien", no folder, no
// mark), the version is the current one, and the base opens again the same.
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

    // The files: the current layouts now, the former ones kept whole as version copies.
    EXPECT_FALSE(VersionAnterieure(VersionBaseCourante, {5, 0, 6}));
    const auto Apres = Fichiers();
    EXPECT_EQ(fs::file_size(fs::path(ChangerExtension(Base(Nom), ".MAT"))) % TailleLigneMatiere, 0u);
    const std::string Version = "_V_" + std::to_string(C.V.Majeur) + "_" + std::to_string(C.V.Mineur) + "_" +
                                std::to_string(C.V.Release);
    for (const auto& [Fichier, Octets] : Originaux) {
      if (!Fichier.starts_with(Nom + ".") || Fichier.ends_with(".verrou")) continue;
      SCOPED_TRACE(Fichier);
      const auto Copie = Apres.find(Nom + Version + Fichier.substr(Nom.size()));
      ASSERT_NE(Copie, Apres.end());
      EXPECT_EQ(Copie->second, Octets);
    }
    for (const auto& [Fichier, Octets] : Apres)
      EXPECT_TRUE(Fichier.find("_ancien") == std::string::npos && !Fichier.ends_with(".conversion") &&
                  !Fichier.ends_with(".d"))
          << Fichier;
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

// An older base whose subjects file ends in half a row: the converted files go without it, the former
// file is kept whole as its version copy, and the error log says so.
TEST_F(TEssaiBasesAnciennes, UneBaseAncienneEndommageeGardeSesFichiersDOrigineEtLeDit) {
  constexpr int DispositionMatieres = 12;  // the subjects as 4.0.98 stores them
  EcrireBaseAncienne("Coupee", {4, 0, 98}, DeuxMatieres(DispositionMatieres));
  {
    std::ofstream Flux(ChangerExtension(Base("Coupee"), ".MAT"), std::ios::binary | std::ios::app);
    Flux << std::string(ad::OffsetsMatieres[DispositionMatieres - 1].Taille / 2, 'x');
  }
  const auto Originaux = Fichiers();
  ASSERT_TRUE(LireLaBase(Base("Coupee"))) << Boite.Dernier();
  EXPECT_EQ(LignesAbandonneesAuChargement(), 1u);
  FermerBase();
  const auto Apres = Fichiers();
  ASSERT_TRUE(Apres.count("Coupee_V_4_0_98.MAT"));
  EXPECT_TRUE(Apres.at("Coupee_V_4_0_98.MAT") == Originaux.at("Coupee.MAT"));
  ASSERT_TRUE(Apres.count("Coupee.LOG"));
  EXPECT_NE(Apres.at("Coupee.LOG").find("est convertie sans les 1 lignes laiss\xE9" "es de c\xF4t\xE9 \xE0 son chargement"),
            std::string::npos)
      << Apres.at("Coupee.LOG");
  EXPECT_NE(Apres.at("Coupee.LOG").find("Coupee_V_4_0_98.SMP"), std::string::npos) << Apres.at("Coupee.LOG");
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
  // A course of no week is deleted by the verification that opening an old base runs.
  C.GenreCours = GC_Simple;
  C.SemainesPlacees = C.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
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

// A base older than 5.0.6 is verified and repaired as it opens: the conversion runs in memory and
// its version copy keeps the former files, so the repair makes no copy of its own; the corrected row
// is written with the converted base, and the report goes to the base's error log.
TEST_F(TEssaiBasesAnciennes, UneBaseAvant506EstRepareeALOuvertureSansCopieDeReparation) {
  const ea::TypeVersionAncienne V{5, 0, 5};
  constexpr int nCours = 12;  // the current layout
  ad::TypeCoursAncien C;
  C.GenreCours = GC_Simple;
  C.Etat = EC_Pose;
  C.Place = 0;
  C.Duree = 1;
  C.Semaines = C.SemainesPlacees = DomaineToutesSemaines;
  C.NombreSemaines = 60;  // more weeks than it has
  EcrireBaseAncienne("Verifiee", V,
                     {{".CRS", {ad::OffsetsCours[nCours - 1].Taille, {ad::LigneCoursAncienne(nCours, C)}}}});

  ASSERT_TRUE(LireLaBase(Base("Verifiee"))) << Boite.Dernier();
  EXPECT_NE(EtatVerification().Defauts & BitDefaut(GD_NombreSeancesInvalide), 0u)
      << EtatVerification().Defauts;
  EXPECT_EQ(EtatVerification().Copie, "");
  EXPECT_EQ(EtatVerification().SansReparation, "");
  const auto NombreSemaines = [] {
    const std::vector<uint32_t> Tous = TableCours.Tous();
    EXPECT_EQ(Tous.size(), 1u);
    return !Tous.empty() && XiAllerA(TableCours.Magasin(), Tous[0]) ? TableCours.Ligne().NombreSemaines : -1;
  };
  EXPECT_EQ(NombreSemaines(), 52);
  EXPECT_EQ(FichiersDe("Verifiee_reparation"), std::vector<std::string>{});
  const std::string Journal =
      LireFichierEssai(Base("Verifiee").substr(0, Base("Verifiee").size() - 4) + ".LOG");
  EXPECT_NE(Journal.find("R\xE9paration de la base \"Verifiee\""), std::string::npos) << Journal;
  EXPECT_NE(Journal.find("\tNombreSeancesInvalide"), std::string::npos) << Journal;
  FermerBase();

  ASSERT_TRUE(LireLaBase(Base("Verifiee"))) << Boite.Dernier();
  EXPECT_EQ(NombreSemaines(), 52);
  EXPECT_EQ(FichiersDe("Verifiee_reparation"), std::vector<std::string>{});
  FermerBase();
}

// A base at the lower bound of each resources', courses' and subjects' layout opens, is written in the
// current layouts and reads again the same: a teacher, a course and a subject in the layouts that
// version wrote.
TEST_F(TEssaiBasesAnciennes, UneBaseDeChaqueBorneSeConvertitEtSeRelit) {
  const auto& Versions = VersionsBornes;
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
    Cours.GenreCours = GC_Simple;
    Cours.SemainesPlacees = Cours.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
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
    EXPECT_EQ(std::count_if(Lue.begin(), Lue.end(), [](const auto& L) { return std::get<0>(L) == -1; }), 1)
        << LireFichierEssai(Base(Nom).substr(0, Base(Nom).size() - 4) + ".LOG");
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

using TypeVueDossier = std::map<std::string, std::string>;

class TEssaiConversionInterrompue : public TEssaiBasesAnciennes {
 protected:
  // The header of an older base takes its backup dates from "now": one clock for every conversion.
  void SetUp() override {
    TEssaiBasesAnciennes::SetUp();
    FBoucleAvant = plateforme::DefinirBoucle(&FBoucle);
    // The verification of older bases dates the header by the wall clock: none here, so that two
    // conversions compare equal.
    FVerificationAvant = EnregistrerCommandesVerificationBase(nullptr);
  }
  void TearDown() override {
    DefinirCrochetConversion(FCrochetAvant);
    TEssaiBasesAnciennes::TearDown();
    plateforme::DefinirBoucle(FBoucleAvant);
    EnregistrerCommandesVerificationBase(FVerificationAvant);
  }
  ICommandesVerificationBase* FVerificationAvant = nullptr;

  // A 2.0.50 base: subjects, a class and its part in the old partition table, the family "LUXO";
  // what the conversion turns into other rows, so that a mixed base would read differently.
  void EcrireBaseDeux(const std::string& Nom) {
    TypeTablesAnciennes Tables = DeuxMatieres(3);
    AjouterTablesDeux(Tables);
    EcrireBaseAncienne(Nom, {2, 0, 50}, Tables);
    if (FRetouche) FRetouche(Nom);
  }
  // Every entry of the folder but the lock's (whose content is the holder's process number), a
  // sub-folder's files under "folder/name".
  TypeVueDossier Vue(const std::string& Sous = "") const {
    const fs::path Racine = fs::path(Dossier.Chemin()) / Sous;
    TypeVueDossier Tous;
    for (const auto& Entree : fs::recursive_directory_iterator(Racine)) {
      const std::string Nom = fs::relative(Entree.path(), Racine).string();
      if (Nom.ends_with(".verrou")) continue;
      Tous[Nom] = Entree.is_directory() ? "<dossier>" : LireFichierEssai(Entree.path().string());
    }
    return Tous;
  }
  // The names that differ between two views (missing on one side included).
  static std::vector<std::string> Differents(const TypeVueDossier& A, const TypeVueDossier& B) {
    std::vector<std::string> Noms;
    for (const auto& [Nom, Octets] : A)
      if (const auto F = B.find(Nom); F == B.end() || F->second != Octets) Noms.push_back(Nom);
    for (const auto& [Nom, Octets] : B)
      if (!A.count(Nom)) Noms.push_back(Nom);
    return Noms;
  }
  void ViderDossier() const { fs::remove_all(Dossier.Chemin()), fs::create_directories(Dossier.Chemin()); }
  // The base Nom written anew and converted without interruption: the points its conversion passed,
  // and the folder afterwards.
  std::vector<TypePointConversion> ConvertirEnEntier(const std::string& Nom, TypeVueDossier& Converti) {
    ViderDossier();
    EcrireBaseDeux(Nom);
    std::vector<TypePointConversion> Points;
    FCrochetAvant = DefinirCrochetConversion([&Points](TypePointConversion Point, uint32_t Rang) {
      EXPECT_EQ(Rang, Points.size() + 1);
      Points.push_back(Point);
      return true;
    });
    EXPECT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    DefinirCrochetConversion(FCrochetAvant);
    FermerBase();
    Converti = Vue();
    return Points;
  }
  // The base Nom written anew, then opened by a conversion stopped at its point of rank Rang.
  void ConvertirJusquA(const std::string& Nom, uint32_t Rang) {
    ViderDossier();
    EcrireBaseDeux(Nom);
    FCrochetAvant =
        DefinirCrochetConversion([Rang](TypePointConversion, uint32_t Point) { return Point != Rang; });
    EXPECT_FALSE(LireLaBase(Base(Nom)));
    DefinirCrochetConversion(FCrochetAvant);
  }
  // The rank of the first point of kind Point (0 when none).
  static uint32_t Rang(const std::vector<TypePointConversion>& Points, TypePointConversion Point) {
    const auto P = std::find(Points.begin(), Points.end(), Point);
    return P == Points.end() ? 0 : static_cast<uint32_t>(P - Points.begin() + 1);
  }
  std::string Marque(const std::string& Nom) const { return ChangerExtension(Base(Nom), ".conversion"); }
  std::string DossierConversion(const std::string& Nom) const { return Dossier / (Nom + ".conversion.d"); }

  TypeCrochetConversion FCrochetAvant;
  std::function<void(const std::string& Nom)> FRetouche;  // run on every older base written
  plateforme::TBoucleFactice FBoucle;
  plateforme::IBoucle* FBoucleAvant = nullptr;
};

}  // namespace

// A child process opens the base and kills itself at points of each kind of the conversion in turn:
// files written into the folder, the mark, version copies, renames. The next opening leaves the files
// of a conversion never interrupted (the version copies the original files), no folder, no mark, and
// reads the converted rows. A kill needs no disk: the base lies in memory where the system
// has a folder there (syncs cost nothing), through a link from the test's folder.
TEST_F(TEssaiConversionInterrompue, UneConversionTueeEnChaqueGenreDePointEstAchevee) {
  struct TMemoire {
    std::string Chemin;
    ~TMemoire() {
      std::error_code Erreur;
      if (!Chemin.empty()) fs::remove_all(Chemin, Erreur);
    }
  } Memoire;
  if (std::string Modele = "/dev/shm/ky-essai-XXXXXX";
      fs::is_directory("/dev/shm") && ::mkdtemp(Modele.data())) {
    Memoire.Chemin = Modele;
    fs::create_directory_symlink(Memoire.Chemin, Dossier / "memoire");
  } else {
    fs::create_directory(Dossier / "memoire");
  }
  const std::string Nom = "memoire/Tuee";
  const auto Ecrire = [&] {
    for (const auto& Entree : fs::directory_iterator(Dossier / "memoire")) fs::remove_all(Entree.path());
    EcrireBaseDeux(Nom);
  };
  Ecrire();
  const TypeVueDossier Originaux = Vue("memoire");
  std::vector<TypePointConversion> Points;
  FCrochetAvant = DefinirCrochetConversion([&Points](TypePointConversion Point, uint32_t Rang) {
    EXPECT_EQ(Rang, Points.size() + 1);
    Points.push_back(Point);
    return true;
  });
  ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
  DefinirCrochetConversion(FCrochetAvant);
  FermerBase();
  const TypeVueDossier Converti = Vue("memoire");
  // Points in the documented order.
  for (const TypePointConversion P : {TypePointConversion::PC_FichierEcrit, TypePointConversion::PC_Marque,
                                      TypePointConversion::PC_Lien, TypePointConversion::PC_Renommage})
    ASSERT_TRUE(std::is_sorted(Points.begin(), Points.end()) && Rang(Points, P) > 0);
  for (const auto& [Fichier, Octets] : Originaux) {
    const std::string Copie = "Tuee_V_2_0_50" + Fichier.substr(4);
    ASSERT_EQ(Converti.count(Copie), 1u) << Fichier;
    EXPECT_EQ(Converti.at(Copie), Octets) << Fichier;
  }
  EXPECT_FALSE(fs::exists(Marque(Nom)));
  EXPECT_FALSE(fs::exists(DossierConversion(Nom)));

  // The points of one kind run the same code on another file: each kind is tried at its first two,
  // middle and last two points (the header's copy first, its write and its rename last, the passes'
  // seam in the middle), which keeps the test fast under the sanitizers.
  std::set<uint32_t> Essayes;
  for (size_t Debut = 0; Debut < Points.size();) {
    size_t Fin = Debut;
    while (Fin < Points.size() && Points[Fin] == Points[Debut]) ++Fin;
    for (const size_t i : {Debut, Debut + 1, (Debut + Fin) / 2, Fin - 2, Fin - 1})
      if (i >= Debut && i < Fin) Essayes.insert(static_cast<uint32_t>(i + 1));
    Debut = Fin;
  }
  for (const uint32_t N : Essayes) {
    SCOPED_TRACE("point " + std::to_string(N) + " de genre " +
                 std::to_string(static_cast<int>(Points[N - 1])));
    Ecrire();
    const pid_t Enfant = ::fork();
    ASSERT_GE(Enfant, 0);
    if (Enfant == 0) {
      DefinirCrochetConversion([N](TypePointConversion, uint32_t Point) {
        if (Point == N) ::kill(::getpid(), SIGKILL);
        return true;
      });
      LireLaBase(Base(Nom));
      ::_exit(3);
    }
    int Etat = 0;
    ASSERT_EQ(::waitpid(Enfant, &Etat, 0), Enfant);
    ASSERT_TRUE(WIFSIGNALED(Etat) && WTERMSIG(Etat) == SIGKILL) << Etat;
    // From the mark on, the mark stays for the next opening to complete the switch.
    EXPECT_EQ(fs::exists(Marque(Nom)), N >= Rang(Points, TypePointConversion::PC_Marque));
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 0);
    EXPECT_EQ(PartitionDeLaPartie("G1"), NumeroPartition("Groupes"));
    EXPECT_TRUE(TrouverFamilleParNom("CFA", 0));
    FermerBase();
    EXPECT_EQ(Differents(Vue("memoire"), Converti), std::vector<std::string>{});
  }
}

// A conversion that fails leaves the base as it was: the opening is refused with one message, no
// folder, no mark, no copy left, the tables freed and the lock given back (the next opening converts
// it). A child whose files may not grow past a bound (a full disk, late or at once), or an upgrade
// step that throws.
TEST_F(TEssaiConversionInterrompue, UneConversionQuiEchoueLaisseLaBaseIntacte) {
  const std::string Nom = "Echec";
  TypeVueDossier Converti;
  ConvertirEnEntier(Nom, Converti);
  size_t Plus = 0;
  for (const auto& [Fichier, Octets] : Converti)
    if (Fichier.rfind(Nom + ".", 0) == 0) Plus = std::max(Plus, Octets.size());
  ASSERT_GT(Plus, 64u);
  // The boxes of the test, but the upgrades throw instead of running.
  class TEtapeQuiEchoue final : public IDialogues {
   public:
    explicit TEtapeQuiEchoue(IDialogues& Boite) : FBoite(Boite) {}
    int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
      return FBoite.AfficherMessage(Demande);
    }
    void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override {
      if (const auto* F = Routine.target<void (*)()>(); F && *F == &MettreAJourBaseChargee)
        throw std::runtime_error(
            "\xE9tape en \xE9"
            "chec");
      Routine();
    }

   private:
    IDialogues& FBoite;
  } EtapeQuiEchoue(Boite);
  const auto Ouvrir = [&] {
    return LireLaBase(Base(Nom)) ? 1 : Boite.Textes.size() == 1 && !BaseChargee ? 0 : 2;
  };
  const std::pair<const char*, std::function<int()>> Cas[] = {
      {"disque plein \xE0 la fin",
       [&] { return ExecuterAvecLimiteFichiers(static_cast<rlim_t>(Plus - 1), Ouvrir); }},
      {"disque plein d'embl\xE9"
       "e",
       [&] { return ExecuterAvecLimiteFichiers(64, Ouvrir); }},
      {"\xE9tape qui l\xE8ve une exception",
       [&] {
         IDialogues* Avant = EnregistrerDialogues(&EtapeQuiEchoue);
         const int R = Ouvrir();
         EnregistrerDialogues(Avant);
         return R;
       }},
  };
  for (const auto& [Quoi, Echouer] : Cas) {
    SCOPED_TRACE(Quoi);
    ViderDossier();
    EcrireBaseDeux(Nom);
    const TypeVueDossier Originaux = Vue();
    Boite.Textes.clear();
    EXPECT_EQ(Echouer(), 0) << Boite.Dernier();
    EXPECT_FALSE(VerrouBaseDetenu(Base(Nom)));
    EXPECT_EQ(Differents(Vue(), Originaux), std::vector<std::string>{});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    FermerBase();
    EXPECT_EQ(Differents(Vue(), Converti), std::vector<std::string>{});
  }
}

// The conversion folder without a mark (stopped once every file was written) is deleted unread:
// the base was never touched and opens converted as if nothing had happened, by an opening or by the
// reading anew of a base being converted.
TEST_F(TEssaiConversionInterrompue, UnDossierSansMarqueEstSupprime) {
  const std::string Nom = "SansMarque";
  TypeVueDossier Converti;
  const auto Points = ConvertirEnEntier(Nom, Converti);
  ViderDossier();
  EcrireBaseDeux(Nom);
  const TypeVueDossier Originaux = Vue();
  ConvertirJusquA(Nom, Rang(Points, TypePointConversion::PC_Marque) - 1);
  ASSERT_TRUE(fs::is_directory(DossierConversion(Nom)));
  ASSERT_FALSE(fs::exists(Marque(Nom)));
  // A stray file in it changes nothing.
  EcrireFichierEssai(DossierConversion(Nom) + "/" + Nom + ".MAT", "n'importe quoi");
  for (const auto& [Fichier, Octets] : Originaux) {
    EXPECT_EQ(LireFichierEssai(Dossier / Fichier), Octets) << Fichier;
  }
  // Opened, or read anew as a base being converted.
  for (const bool Relire : {false, true}) {
    SCOPED_TRACE(Relire ? "RelireBase" : "LireLaBase");
    if (Relire) {
      ConvertirJusquA(Nom, Rang(Points, TypePointConversion::PC_Marque) - 1);
      ConversionEnCours = true;
    }
    ASSERT_TRUE(Relire ? RelireBase(Base(Nom)) : LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_FALSE(BaseAConvertir || ConversionEnCours);
    EXPECT_TRUE(TrouverFamilleParNom("CFA", 0));
    FermerBase();
    EXPECT_EQ(Differents(Vue(), Converti), std::vector<std::string>{});
  }
}

// A mark or folder that cannot be trusted refuses the opening with a message, and nothing changes:
// a mark cut short, naming a file outside the folder or of another base, a copy of another version,
// a size the folder's file does not have, a converted file missing, a copy missing once a file is
// renamed, a foreign file at a copy's name, a mark past the size bound.
TEST_F(TEssaiConversionInterrompue, UneMarqueDouteuseRefuseLOuvertureSansRienToucher) {
  const std::string Nom = "Douteuse";
  TypeVueDossier Converti;
  const auto Points = ConvertirEnEntier(Nom, Converti);
  const uint32_t AuMarquage = Rang(Points, TypePointConversion::PC_Marque);
  const uint32_t AuRenommage = Rang(Points, TypePointConversion::PC_Renommage);
  const auto Remplacer = [&](const std::string& De, const std::string& Par) {
    std::string Texte = LireFichierEssai(Marque(Nom));
    const size_t Position = Texte.find(De);
    ASSERT_NE(Position, std::string::npos) << De;
    Texte.replace(Position, De.size(), Par);
    EcrireFichierEssai(Marque(Nom), Texte);
  };
  const std::string MAT = Nom + ".MAT";
  const std::string CopieMAT = Nom + "_V_2_0_50.MAT";
  struct TypeCas {
    const char* Quoi;
    uint32_t Arret;
    std::function<void()> Alterer;
  };
  const TypeCas Cas[] = {
      {"tronqu\xE9"
       "e",
       AuMarquage, [&] { EcrireFichierEssai(Marque(Nom), LireFichierEssai(Marque(Nom)).substr(0, 60)); }},
      {"sans sa fin", AuMarquage, [&] { Remplacer("fin\n", ""); }},
      {"hors du dossier", AuMarquage, [&] { Remplacer("fichier\t" + MAT, "fichier\t../" + MAT); }},
      {"autre base", AuMarquage, [&] { Remplacer("version\t" + MAT + "\t", "version\tAutre.MAT\t"); }},
      {"copie d'une autre version", AuMarquage, [&] { Remplacer(CopieMAT, Nom + "_V_2_0_49.MAT"); }},
      {"taille fausse", AuMarquage, [&] { Remplacer("fichier\t" + MAT + "\t", "fichier\t" + MAT + "\t1"); }},
      {"fichier converti manquant", AuMarquage, [&] { fs::remove(DossierConversion(Nom) + "/" + MAT); }},
      {"fichier converti d'une autre taille", AuMarquage,
       [&] { EcrireFichierEssai(DossierConversion(Nom) + "/" + MAT, "court"); }},
      {"copie \xE9trang\xE8re", AuMarquage, [&] { EcrireFichierEssai(Dossier / CopieMAT, "autre"); }},
      {"copie manquante apr\xE8s un renommage", AuRenommage,
       [&] { fs::remove(Dossier / (Nom + "_V_2_0_50.SMP")); }},
      {"dossier remplac\xE9 par un fichier", AuMarquage,
       [&] {
         fs::remove_all(DossierConversion(Nom));
         EcrireFichierEssai(DossierConversion(Nom), "x");
       }},
      {"trop longue", AuMarquage,
       [&] {
         EcrireFichierEssai(Marque(Nom), LireFichierEssai(Marque(Nom)) + std::string(64 * 1024, '\n'));
       }},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    ConvertirJusquA(Nom, C.Arret);
    ASSERT_TRUE(fs::exists(Marque(Nom)));
    C.Alterer();
    const TypeVueDossier Avant = Vue();
    Boite.Textes.clear();
    EXPECT_FALSE(LireLaBase(Base(Nom)));
    EXPECT_FALSE(BaseChargee);
    ASSERT_EQ(Boite.Textes.size(), 1u);
    EXPECT_NE(Boite.Dernier().find(TraduireCle("SupFichiConversionInterrompue")), std::string::npos) << Boite.Dernier();
    EXPECT_EQ(Differents(Vue(), Avant), std::vector<std::string>{});
  }
}

// A merge reads the other base without opening it: a base with a mark is refused, untouched. A new
// base made at its name is new: the mark goes, and the folder left goes at the next opening.
TEST_F(TEssaiConversionInterrompue, UneFusionRefuseUneBaseInterrompueUneCreationLaRemplace) {
  TypeVueDossier Converti;
  const auto Points = ConvertirEnEntier("Interrompue", Converti);
  ConvertirJusquA("Interrompue", Rang(Points, TypePointConversion::PC_Lien));
  const TypeVueDossier Avant = Vue();
  ASSERT_TRUE(CreerNouvelleBase(Base("Ouverte"))) << Boite.Dernier();
  EXPECT_FALSE(FusionnerBase(Base("Interrompue")));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiFusionImpossibleConversionInterrompue"));
  const TypeVueDossier Apres = Vue();
  for (const auto& [Fichier, Octets] : Avant) {
    EXPECT_EQ(Apres.at(Fichier), Octets) << Fichier;
  }

  ASSERT_TRUE(CreerNouvelleBase(Base("Interrompue"))) << Boite.Dernier();
  EXPECT_FALSE(fs::exists(Marque("Interrompue")));
  FermerBase();
  ASSERT_TRUE(LireLaBase(Base("Interrompue"))) << Boite.Dernier();
  EXPECT_FALSE(fs::exists(DossierConversion("Interrompue")));
}

// A mark of the former format, left by a conversion that rewrote the files in place, is still
// taken up: every file put back from its "_ancien" copy, the created ones deleted, the base then
// converted as one unit.
TEST_F(TEssaiConversionInterrompue, UneMarqueDeLAncienFormatRestaureLaBase) {
  const std::string Nom = "Ancienne";
  TypeVueDossier Converti;
  ConvertirEnEntier(Nom, Converti);
  ViderDossier();
  EcrireBaseDeux(Nom);
  // The former conversion, cut short: every copy made, the header and the subjects rewritten, a
  // file created.
  TypeMarqueurConversion M;
  M.Depuis = TypeVersion{"", 2, 0, 50, 0};
  for (const auto& [Fichier, Octets] : Vue()) {
    const std::string Ancien = Nom + "_ancien" + Fichier.substr(Nom.size());
    EcrireFichierEssai(Dossier / Ancien, Octets);
    M.Copies.emplace_back(Fichier, Ancien);
  }
  std::sort(M.Copies.begin(), M.Copies.end(), [](const auto& A, const auto& B) {
    return std::make_pair(!A.first.ends_with(".SMP"), A.first) <
           std::make_pair(!B.first.ends_with(".SMP"), B.first);
  });
  M.Creations = {Nom + ".ZZ"};
  EcrireFichierEssai(Dossier / (Nom + ".SMP"), Converti.at(Nom + ".SMP"));
  EcrireFichierEssai(Dossier / (Nom + ".MAT"), Converti.at(Nom + ".MAT"));
  EcrireFichierEssai(Dossier / (Nom + ".ZZ"), "cr\xE9\xE9");
  EcrireFichierEssai(Marque(Nom), EncoderMarqueurConversion(M));

  ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
  EXPECT_TRUE(TrouverFamilleParNom("CFA", 0));
  FermerBase();
  TypeVueDossier Apres = Vue();
  std::erase_if(Apres, [](const auto& F) { return F.first.find("_ancien") != std::string::npos; });
  EXPECT_EQ(Differents(Apres, Converti), std::vector<std::string>{});
}

// A table file found under another case: the conversion writes the exact name, the former file
// lives on in its version copy under its own name, as the ".DIS" file of an older base does. A
// version copy never replaces a file: a name taken gets "_2".
TEST_F(TEssaiConversionInterrompue, LesCopiesDeVersionNeRemplacentRien) {
  const std::string Nom = "Casse";
  FRetouche = [this](const std::string& N) {
    fs::rename(Dossier / (N + ".MAT"), Dossier / "casse.mat");
    EcrireFichierEssai(Dossier / (N + "_V_2_0_50.PON"), "d\xE9j\xE0 l\xE0");
    EcrireFichierEssai(Dossier / (N + ".DIS"), "dis");
  };
  ViderDossier();
  EcrireBaseDeux(Nom);
  const TypeVueDossier Originaux = Vue();
  TypeVueDossier Converti;
  ConvertirEnEntier(Nom, Converti);
  EXPECT_EQ(Converti.count("casse.mat"), 0u);
  EXPECT_EQ(Converti.count(Nom + ".MAT"), 1u);
  EXPECT_EQ(Converti.at("casse_V_2_0_50.mat"), Originaux.at("casse.mat"));
  EXPECT_EQ(Converti.at(Nom + "_V_2_0_50.PON"), "d\xE9j\xE0 l\xE0");
  EXPECT_EQ(Converti.at(Nom + "_V_2_0_50_2.PON"), Originaux.at(Nom + ".PON"));
  // The file a base older than 4.0.99 kept beside it goes with the conversion, into its copy.
  EXPECT_EQ(Converti.count(Nom + ".DIS"), 0u);
  EXPECT_EQ(Converti.at(Nom + "_V_2_0_50.DIS"), "dis");
}

}  // namespace essai_bases_anciennes

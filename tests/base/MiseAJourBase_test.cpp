// The upgrades after a load: which run on a base of each stored version, what each gated one does to
// a base just older than its gate and not to one at it, the courses a load repairs, the verification
// of older bases, and a base that a second load leaves byte for byte as it was.
#include "base/MiseAJourBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/OuvertureBase.h"
#include "model/resources/CommandesCours.h"
#include "model/resources/Cours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/Cursus.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Xi.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/BasesAnciennesEssai.h"

namespace essai_MiseAJourBase {

using namespace essai_base;
namespace ea = entetes_anciennes;

using TypeQuatre = std::array<uint32_t, 4>;

// The gated steps and the version (four parts) a base must be older than for each to run.
struct TypePorteEssai {
  int32_t Etape;
  TypeQuatre Avant;
};
constexpr TypePorteEssai Portes[] = {{3, {2, 0, 9, 0}},   {4, {2, 0, 96, 0}},  {9, {3, 1, 0, 0}},
                                     {10, {4, 0, 99, 0}}, {11, {5, 0, 1, 0}},  {12, {5, 0, 6, 0}},
                                     {13, {5, 0, 6, 0}},  {15, {3, 0, 99, 0}}, {16, {2, 0, 14, 0}},
                                     {17, {4, 0, 3, 0}},  {20, {3, 0, 10, 1}}};

std::vector<int32_t> EtapesAttendues(const TypeQuatre& Version) {
  std::vector<int32_t> Etapes;
  for (int32_t n = 1; n <= 25; ++n) {
    const auto P = std::find_if(std::begin(Portes), std::end(Portes),
                                [n](const TypePorteEssai& P) { return P.Etape == n; });
    if (P == std::end(Portes) || Version < P->Avant) Etapes.push_back(n);
  }
  return Etapes;
}

TypeVersion Version(const TypeQuatre& V) {
  return TypeVersion{"", V[0], V[1], V[2], V[3]};
}

// A verification of the base standing in for family 0x26: it lists Defauts and answers whether there
// are any; it records the codes it was sent.
class TVerificationEssai final : public ICommandesVerificationBase {
 public:
  bool ExecuterCommandeVerificationBase(uint32_t Requete, uint32_t, uint32_t, const void*) override {
    Codes.push_back(Requete);
    if (Requete != 0x80260000) return true;
    ListeDefautsCours = Defauts;
    return !Defauts.empty();
  }
  std::vector<uint32_t> Defauts, Codes;
};

class TEssaiMiseAJour : public TEssaiEcritureAncienne {
 protected:
  void TearDown() override {
    EnregistrerCommandesVerificationBase(FVerificationAvant);
    RemiseAZeroEffectifsCours = FRemiseAvant;
    TEssaiEcritureAncienne::TearDown();
  }
  // Registers V as the verification until the end of the test.
  void Verifier(TVerificationEssai& V) {
    ICommandesVerificationBase* Avant = EnregistrerCommandesVerificationBase(&V);
    if (!FVerificationEnregistree) FVerificationAvant = Avant;
    FVerificationEnregistree = true;
  }
  static uint32_t Creer(uint8_t Genre, const std::string& Nom, uint32_t Partition = 0) {
    EXPECT_TRUE(CreerRessource(Genre, "", Nom, false, Partition, "")) << Nom;
    return TableRessources.NumeroCourant();
  }
  static uint32_t NouveauCours() {
    EXPECT_FALSE(TableMatieres.Tous().empty());
    EXPECT_TRUE(
        CreerCours(TableMatieres.Tous().front(), 2, 10, false, DomaineToutesSemaines, DomaineToutesSemaines));
    return TableCours.NumeroCourant();
  }
  // Changes course record N in memory and writes it.
  static void ChangerCours(uint32_t N, const std::function<void(TypeCours&)>& Changer) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
    Changer(TableCours.Ligne());
    ASSERT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
  }
  static bool ALibelle(TTableUnite<TypeLibelleRessource>& Table, uint32_t Ressource) {
    return !Table.LignesSi([Ressource](const TypeLibelleRessource& L) { return L.Ressource == Ressource; })
                .empty();
  }
  static TypeCours LigneCours(uint32_t N) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), N));
    return TableCours.Ligne();
  }
  // The upgrades run on the open base as if it had been read at version V, write-through off as
  // during a conversion; the version put back.
  static void MettreAJourEnVersion(const TypeQuatre& V) {
    const TypeVersion Avant = VersionBaseCourante;
    VersionBaseCourante = Version(V);
    EcritureImmediate = false;
    MettreAJourBaseChargee();
    EcritureImmediate = true;
    VersionBaseCourante = Avant;
  }

 private:
  ICommandesVerificationBase* FVerificationAvant = nullptr;
  bool FVerificationEnregistree = false;
  TypeBooleen FRemiseAvant = RemiseAZeroEffectifsCours;
};

}  // namespace essai_MiseAJourBase

using namespace essai_MiseAJourBase;

// A base of every stored version opens and runs exactly the steps whose gate its version passes:
// the bounds of the layouts, the bases on each side of step 20's four-part gate (the build is stored
// from 3.1.1 on, 7 in these headers), and current tables under the headers of 4.0.99 to 5.0.6.
TEST_F(TEssaiMiseAJour, ChaqueVersionPasseLesPortesDeSesEtapes) {
  std::vector<ea::TypeVersionAncienne> Versions(std::begin(VersionsBornes), std::end(VersionsBornes));
  for (const ea::TypeVersionAncienne V :
       {ea::TypeVersionAncienne{3, 0, 10}, ea::TypeVersionAncienne{3, 0, 11},
        ea::TypeVersionAncienne{4, 0, 99}, ea::TypeVersionAncienne{5, 0, 0}, ea::TypeVersionAncienne{5, 0, 5},
        ea::TypeVersionAncienne{5, 0, 6}})
    Versions.push_back(V);
  const ea::TypeValeursAnciennes Valeurs;
  for (const ea::TypeVersionAncienne& V : Versions) {
    SCOPED_TRACE(V.Texte());
    const std::string Nom =
        "Base" + std::to_string(V.Majeur) + "_" + std::to_string(V.Mineur) + "_" + std::to_string(V.Release);
    EcrireBaseAncienne(Nom, V, {});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    const uint32_t Build = V.AuMoins(3, 1, 1) ? static_cast<uint32_t>(Valeurs.Build) : 0;
    EXPECT_EQ(EtapesExecutees(), EtapesAttendues({V.Majeur, V.Mineur, V.Release, Build}));
    FermerBase();
  }
}

// Each gated step on a base just older than its gate, and on one at it: the effect is there, then not.
TEST_F(TEssaiMiseAJour, ChaqueEtapeAgitSousSaPorteEtPasAuDela) {
  struct TypeCas {
    const char* Nom;
    TypeQuatre Sous, A;
    // Prepares the base and answers the check of the step's effect.
    std::function<std::function<bool()>()> Preparer;
  };
  const auto Parties = [] {
    const uint32_t Classe = Creer(GR_Classe, "6A");
    EXPECT_TRUE(CreerPartition("Groupes", Classe));
    const uint32_t Partition = TablePartitions.NumeroCourant();
    const uint32_t G1 = Creer(GR_Partie, "G1", Partition), G2 = Creer(GR_Partie, "G2", Partition);
    return std::make_pair(G1, G2);
  };
  // A relation row as older bases held one, between resources A and B.
  const auto Relation = [](uint32_t A, uint8_t GenreA, uint32_t B, uint8_t GenreB) {
    TypeRelationRessources& L = TableRelationsRessources.Ligne();
    L = TypeRelationRessources{};
    L.Ressource1 = A, L.Genre1 = GenreA, L.Ressource2 = B, L.Genre2 = GenreB, L.Principale = 1;
    EXPECT_TRUE(TableRelationsRessources.Inserer());
  };
  const TypeCas Cas[] = {
      {"3: relation entre deux familles de parties",
       {2, 0, 8, 0},
       {2, 0, 9, 0},
       [&] {
         const uint32_t Classe = Creer(GR_Classe, "6B");
         EXPECT_TRUE(CreerPartition("Langues", Classe));
         const uint32_t A = Creer(GR_Partie, "LV1", TablePartitions.NumeroCourant());
         const uint32_t B = Creer(GR_Partie2, "LV2", TablePartitions.NumeroCourant());
         Relation(A, GR_Partie, B, GR_Partie2);
         return std::function<bool()>([A, B] { return !TrouverRelationRessources(A, B); });
       }},
      {"4: quotites des professeurs",
       {2, 0, 95, 0},
       {2, 0, 96, 0},
       [] {
         const uint32_t P = Creer(GR_Professeur, "DUPONT");
         EXPECT_TRUE(TrouverQuotitesRessource(P) && SupprimerQuotitesProfesseurCourant());
         return std::function<bool()>([P] { return TrouverQuotitesRessource(P); });
       }},
      {"10: relation entre parties en liens",
       {4, 0, 98, 0},
       {4, 0, 99, 0},
       [&] {
         const auto [G1, G2] = Parties();
         Relation(G1, GR_Partie, G2, GR_Partie);
         return std::function<bool()>([G1, G2] {
           uint8_t Obligatoire = 0;
           return !TrouverRelationRessources(G1, G2) && LienPartieExiste(G1, G2, Obligatoire) &&
                  LienPartieExiste(G2, G1, Obligatoire);
         });
       }},
      {"12: modules et cursus actives",
       {5, 0, 5, 0},
       {5, 0, 6, 0},
       [] {
         EXPECT_TRUE(CreerCursus("Sixieme", ""));
         ParametresBase->SetActivationModulesEtCursus(false);
         return std::function<bool()>(
             [] { return static_cast<bool>(ParametresBase->ActivationModulesEtCursus()); });
       }},
      {"15: libelles vides des salles",
       {3, 0, 98, 0},
       {3, 0, 99, 0},
       [] {
         const uint32_t S = Creer(GR_Salle, "S101");
         EXPECT_TRUE(SupprimerLibelleSalle(S));
         return std::function<bool()>([S] { return ALibelle(TableLibellesSalles, S); });
       }},
      {"15: libelles vides des classes",
       {2, 0, 8, 0},
       {2, 0, 9, 0},
       [] {
         const uint32_t C = Creer(GR_Classe, "6C");
         EXPECT_TRUE(SupprimerLibelleClasse(C));
         return std::function<bool()>([C] { return ALibelle(TableLibellesClasses, C); });
       }},
      {"16: jours feries contigus",
       {2, 0, 13, 0},
       {2, 0, 14, 0},
       [] {
         SupprimerTousJoursFeries();
         for (const double Jour : {45600.0, 45601.0}) {
           TypeJourFerie& J = TableJoursFeries.Ligne();
           J = TypeJourFerie{};
           J.Debut = J.Fin = Jour;
           EXPECT_TRUE(TableJoursFeries.Inserer());
         }
         return std::function<bool()>([] { return TableJoursFeries.NombreLignes() == 1; });
       }},
      {"17: effectifs des cours",
       {4, 0, 2, 0},
       {4, 0, 3, 0},
       [] {
         RemiseAZeroEffectifsCours = true;
         const uint32_t C = NouveauCours();
         ChangerCours(C, [](TypeCours& L) { L.Effectif = 25; });
         return std::function<bool()>([C] { return LigneCours(C).Effectif == 0; });
       }},
      {"20: apport annuel des professeurs",
       {3, 0, 10, 0},
       {3, 0, 10, 1},
       [] {
         SetApportProfesseurAnnuel(false);
         return std::function<bool()>([] { return static_cast<bool>(ApportProfesseurAnnuel); });
       }},
  };
  int n = 0;
  for (const TypeCas& C : Cas) {
    for (const bool Sous : {true, false}) {
      SCOPED_TRACE(std::string(C.Nom) + (Sous ? " (sous la porte)" : " (a la porte)"));
      ASSERT_TRUE(CreerNouvelleBase(Dossier / ("Base" + std::to_string(++n))));
      const std::function<bool()> Effet = C.Preparer();
      ASSERT_FALSE(Effet());
      MettreAJourEnVersion(Sous ? C.Sous : C.A);
      EXPECT_EQ(Effet(), Sous);
      FermerBase();
    }
  }
}

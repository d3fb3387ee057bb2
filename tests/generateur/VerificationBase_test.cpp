#include "base/VerificationBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/JournalErreurs.h"
#include "base/VersionProgramme.h"
#include "model/tables/DroitsRequete.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "tests/generateur/CommandesEssai.h"

namespace essai_VerificationBase {

using namespace essai_generateur;
using essai_tables::Octets;

constexpr uint32_t CodeVerifier = 0x80260000, CodeRapport = 0x80260400;

// The data of a verification request: the mode, then whether the list is wanted.
Octets Demande(uint8_t Mode, bool AvecListe) {
  return Octets{Mode, static_cast<uint8_t>(AvecListe)};
}

// Every right but one (Manque: its position in the list a repair needs, -1 none).
class TDroitsSaufUn final : public TDroitsServeur {
 public:
  explicit TDroitsSaufUn(int Manque) : FManque(Manque) {}
  bool PeutModifierCours() override { return FManque != 0; }
  bool PeutSupprimerCours() override { return FManque != 1; }
  bool PeutModifierProf() override { return FManque != 2; }
  bool PeutModifierDiplome() override { return FManque != 3; }
  bool PeutModifierTD() override { return FManque != 4; }
  bool PeutModifierSalle() override { return FManque != 5; }

 private:
  int FManque;
};

class VerificationBase : public TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    FBlocAvant = BlocVerification;
    // The generator's split courses keep a place on their parent: mended first, so that every test
    // starts from a sound base.
    VerifierBase(0, false, nullptr);
    ASSERT_FALSE(VerifierBase(1, false, nullptr)) << EtatVerification().Defauts;
    Fiche.Marques = 0;
  }
  void TearDown() override {
    BlocVerification = FBlocAvant;
    TEssaiCommandes::TearDown();
  }
  // The first and the last simple course of the walk's order.
  static uint32_t CoursSimpleExtreme(bool Premier) {
    TRetourPosition Retour(TableCours);
    void* T = TableCours.Magasin();
    std::vector<uint32_t> Simples;
    for (bool Ok = XiAllerAuPremier(T, IndexEtatCours); Ok && Simples.size() < 1000;
         Ok = XiAllerAuSuivant(T, IndexEtatCours))
      if (TableCours.Ligne().GenreCours == GC_Simple) Simples.push_back(TableCours.NumeroCourant());
    EXPECT_FALSE(Simples.empty());
    return Simples.empty() ? 0 : Premier ? Simples.front() : Simples.back();
  }
  static TypeCours Ligne(uint32_t N) {
    TRetourPosition Retour(TableCours);
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), N));
    return TableCours.Ligne();
  }
  static TypeEnsembleDefauts DefautsDe(uint32_t N) { return LireDefauts(Ligne(N).DefautsVerification); }
  // The status of the one answer of the last request (-1 none).
  int Statut() const { return Serveur.Reponses.size() == 1 ? Serveur.Reponses[0].Statut : -1; }
  Octets DonneesReponse() const {
    return Serveur.Reponses.size() == 1 ? Serveur.Reponses[0].Donnees : Octets{};
  }
  // Two courses, the first and the last of the walk, with no duration.
  void DeuxCoursSansDuree() {
    Premier = CoursSimpleExtreme(true);
    Dernier = CoursSimpleExtreme(false);
    ASSERT_NE(Premier, Dernier);
    ModifierCours(Premier, [](TypeCours& C) { C.Duree = 0; });
    ModifierCours(Dernier, [](TypeCours& C) { C.Duree = 0; });
  }

  uint32_t Premier = 0, Dernier = 0;

 private:
  TypeBlocVerification FBlocAvant;
};

// The generator's base is sound: a verification finds nothing, dates only the verification and
// changes no file.
TEST_F(VerificationBase, UneBaseSaineNeDateQueLaVerification) {
  BlocVerification.DateDerniereReparation = 12345.0;
  BlocVerification.NombreDefautsCours = 7;
  const auto Avant = Fichiers();
  const TypeDateHeure Debut = Maintenant();
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, true)));
  EXPECT_EQ(Statut(), 0);
  EXPECT_EQ(DonneesReponse(), Ensemble({}));
  EXPECT_EQ(EtatVerification().Defauts, 0u);
  EXPECT_GE(BlocVerification.DateDerniereVerification, Debut);
  EXPECT_EQ(BlocVerification.DateDerniereReparation, 12345.0);
  EXPECT_EQ(BlocVerification.NombreDefautsCours, 7);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(Fiche.Marques, 0);
  EXPECT_EQ(Fichiers(), Avant);
  EXPECT_FALSE(EtatVerification().EnCours);
}

// Mode 2 stops after the first course found defective: only its kinds, on it alone, nothing changed,
// no date.
TEST_F(VerificationBase, LeMode2SArreteAuPremierCoursDefectueux) {
  DeuxCoursSansDuree();
  const auto Avant = Fichiers();
  const TypeBlocVerification BlocAvant = BlocVerification;
  const int32_t Marques = Fiche.Marques;
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(2, true)));
  EXPECT_EQ(Statut(), 1);
  EXPECT_EQ(DonneesReponse(), Ensemble({}));  // a run that stops lists nothing
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_DureeInvalide));
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 1);
  EXPECT_EQ(DefautsDe(Premier), BitDefaut(GD_DureeInvalide));
  EXPECT_EQ(DefautsDe(Dernier), 0u);
  EXPECT_EQ(Ligne(Premier).Duree, 0);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(Fiche.Marques, Marques);
  EXPECT_EQ(BlocVerification, BlocAvant);
  EXPECT_EQ(Fichiers(), Avant);

  // Mode 1 goes on: both found and listed, still nothing changed.
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, true)));
  EXPECT_EQ(DonneesReponse(), Ensemble({static_cast<uint32_t>(Ligne(std::min(Premier, Dernier)).Ident),
                                        static_cast<uint32_t>(Ligne(std::max(Premier, Dernier)).Ident)}));
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 2);
  EXPECT_EQ(DefautsDe(Dernier), BitDefaut(GD_DureeInvalide));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(Fichiers(), Avant);
}

// Mode 0 corrects through the write-through without stamping, marks the base modified and dates both
// the verification and the repair; the next verification finds nothing, and a fresh run starts from
// cleared defect sets.
TEST_F(VerificationBase, LeMode0RepareEtDateLesDeux) {
  DeuxCoursSansDuree();
  ModifierCours(Dernier, [](TypeCours& C) {
    C.Duree = NombrePlacesParJour + 3;
    C.Place = 0;  // a whole day from there stays within it
  });
  const TypeCours PremierAvant = Ligne(Premier);
  const TypeDateHeure Debut = Maintenant();
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Statut(), 1);
  EXPECT_TRUE(DonneesReponse().empty());
  EXPECT_EQ(Ligne(Premier).Duree, NombrePasParHeure);
  EXPECT_EQ(Ligne(Dernier).Duree, NombrePlacesParJour);
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_CRS, Mod}, {CT_CRS, Mod}}));
  EXPECT_GT(Fiche.Marques, 0);
  EXPECT_GE(BlocVerification.DateDerniereVerification, Debut);
  EXPECT_EQ(BlocVerification.DateDerniereReparation, BlocVerification.DateDerniereVerification);
  EXPECT_EQ(BlocVerification.NombreDefautsCours, 2);
  EXPECT_EQ(BlocVerification.NombreDefautsRessources, 0);
  EXPECT_EQ(Ligne(Premier).ModifieLe, PremierAvant.ModifieLe);
  EXPECT_FALSE(MarquageCoursSuspendu());

  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(DefautsDe(Premier), 0u);
  EXPECT_EQ(DefautsDe(Dernier), 0u);
}

// The course test's corrections of place, state and weeks of a simple course: each damage, the kinds
// signalled in mode 1 (nothing changed) and the row mode 0 leaves.
TEST_F(VerificationBase, PlaceEtatEtSemainesDUnCoursSimple) {
  struct Cas {
    const char* Quoi;
    std::function<void(TypeCours&)> Endommager;
    TypeEnsembleDefauts Defauts;
    std::function<void(const TypeCours&)> Verifier;
  };
  TypeDomaineHebdomadaire Hors;
  Hors.Inclure(53);
  Hors.Inclure(55);
  const std::vector<Cas> Tous = {
      {"placé hors de la grille", [](TypeCours& C) { C.Place = NombrePlaces; },
       BitDefaut(GD_PlaceInvalide) | BitDefaut(GD_EtatInvalide),
       [](const TypeCours& C) {
         EXPECT_EQ(C.Place, PlaceNonPlacee);
         EXPECT_EQ(C.Etat, EC_Echec);
       }},
      {"déborde de sa journée",
       [](TypeCours& C) {
         C.Place = NombrePlacesParJour - 1;
         C.Duree = 2;
       },
       BitDefaut(GD_PlaceInvalide) | BitDefaut(GD_EtatInvalide),
       [](const TypeCours& C) { EXPECT_EQ(C.Place, PlaceNonPlacee); }},
      {"non placé avec une place", [](TypeCours& C) { C.Etat = EC_APoser; },
       BitDefaut(GD_PlaceInvalide) | BitDefaut(GD_EtatInvalide),
       [](const TypeCours& C) { EXPECT_EQ(C.Etat, EC_Echec); }},
      {"semaines hors de l'année",
       [Hors](TypeCours& C) {
         C.Semaines = C.Semaines | Hors;
         C.SemainesPlacees = C.SemainesPlacees | Hors;
       },
       BitDefaut(GD_DomaineCoursInvalide) | BitDefaut(GD_DomainePotentielInvalide),
       [](const TypeCours& C) {
         EXPECT_EQ(C.Semaines, DomaineToutesSemaines);
         EXPECT_EQ(C.SemainesPlacees, DomaineToutesSemaines);
       }},
      {"semaines placées hors des semaines",
       [](TypeCours& C) { C.Semaines = TypeDomaineHebdomadaire::Semaines(1, 10); },
       BitDefaut(GD_DomainePotentielInvalide) | BitDefaut(GD_NombreSeancesInvalide),
       [](const TypeCours& C) {
         EXPECT_EQ(C.Semaines, DomaineToutesSemaines);
         EXPECT_EQ(C.NombreSemaines, 52);
       }},
      {"trop de séances", [](TypeCours& C) { C.NombreSemaines = 60; }, BitDefaut(GD_NombreSeancesInvalide),
       [](const TypeCours& C) { EXPECT_EQ(C.NombreSemaines, 52); }},
      {"mode 2 fixe, toutes ses semaines placées", [](TypeCours& C) { C.ModeSemaines = 2; },
       BitDefaut(GD_FractionnementInvalide), [](const TypeCours& C) { EXPECT_EQ(C.ModeSemaines, 1); }},
      {"mode 2 fixe, pas toutes placées",
       [](TypeCours& C) {
         C.ModeSemaines = 2;
         C.NombreSemaines = 60;
       },
       BitDefaut(GD_MobiliteInvalide) | BitDefaut(GD_NombreSeancesInvalide),
       [](const TypeCours& C) {
         EXPECT_EQ(C.Flottant, 1);
         EXPECT_EQ(C.NombreSemaines, 52);
       }},
      {"flottant non placé garde des semaines placées",
       [](TypeCours& C) {
         C.Flottant = 1;
         C.Etat = EC_APoser;
         C.Place = PlaceNonPlacee;
         C.NombreSemaines = 0;
       },
       BitDefaut(GD_DomaineCoursInvalide) | BitDefaut(GD_NombreSeancesInvalide),
       [](const TypeCours& C) {
         EXPECT_TRUE(C.SemainesPlacees.EstVide());
         EXPECT_EQ(C.NombreSemaines, 1);
       }},
  };
  for (const Cas& K : Tous) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t N = NouveauCours();
    ASSERT_NE(N, 0u);
    ModifierCours(N, K.Endommager);
    const TypeCours Endommage = Ligne(N);
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
    EXPECT_EQ(EtatVerification().Defauts, K.Defauts);
    EXPECT_EQ(DefautsDe(N), K.Defauts);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Ligne(N).Place, Endommage.Place);
    EXPECT_EQ(Ligne(N).Semaines, Endommage.Semaines);
    EXPECT_EQ(Ligne(N).NombreSemaines, Endommage.NombreSemaines);

    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
    EXPECT_FALSE(Serveur.Ordres.empty());
    K.Verifier(Ligne(N));
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)))
        << "still finds " << EtatVerification().Defauts;
  }
}

// The list leaves out the count of weeks of a course that is not floating; a floating course is listed.
TEST_F(VerificationBase, LaListeLaisseLeNombreDeSeancesDUnCoursFixe) {
  for (const bool Flottant : {false, true}) {
    SCOPED_TRACE(Flottant);
    const uint32_t N = NouveauCours();
    ModifierCours(N, [Flottant](TypeCours& C) {
      C.Flottant = Flottant;
      C.NombreSemaines = 51;
    });
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, true)));
    EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_NombreSeancesInvalide));
    EXPECT_EQ(DonneesReponse(), Flottant ? Ensemble({static_cast<uint32_t>(Ligne(N).Ident)}) : Ensemble({}));
  }
}

// A repair needs every right to change courses and resources: without one, status 0 and nothing
// changed; verifying alone needs none. A mode outside 0 to 2, a short request and another code answer
// False.
TEST_F(VerificationBase, DroitsEtDemandesRefusees) {
  DeuxCoursSansDuree();
  for (int Manque = 0; Manque < 6; ++Manque) {
    SCOPED_TRACE(Manque);
    TDroitsSaufUn Droits(Manque);
    IDroitsRequete* Avant = EnregistrerDroitsRequete(&Droits);
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(0, true)));
    EXPECT_EQ(Statut(), 0);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Ligne(Premier).Duree, 0);
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
    EnregistrerDroitsRequete(Avant);
  }
  for (const Octets& Donnees : {Demande(3, false), Demande(255, true), Octets{1}}) {
    EXPECT_FALSE(Executer(CodeVerifier, 0, Donnees));
    EXPECT_TRUE(Serveur.Ordres.empty());
  }
  EXPECT_FALSE(Executer(0x80260100, 0, Demande(0, false)));
  EXPECT_EQ(Ligne(Premier).Duree, 0);
}

// Under the wait screen (its text the verification's): a run asked for meanwhile answers False.
TEST_F(VerificationBase, UneVerificationPendantUneAutreEstRefusee) {
  DeuxCoursSansDuree();
  static std::vector<std::string> Textes;
  static bool Imbriquee, EnCours;
  Textes.clear();
  Imbriquee = true;
  EnCours = false;
  const TypeCrochetPatience Avant =
      DefinirCrochetPatience([](std::string_view Texte, const std::function<void()>& Routine) {
        Textes.emplace_back(Texte);
        Imbriquee = VerifierBase(1, false, nullptr);
        EnCours = EtatVerification().EnCours;
        Routine();
      });
  EXPECT_TRUE(VerifierBase(1, true, nullptr));
  DefinirCrochetPatience(Avant);
  struct {
    std::vector<std::string>& Textes;
    bool Imbriquee, EnCours;
  } Patience{Textes, Imbriquee, EnCours};
  EXPECT_EQ(Patience.Textes, std::vector<std::string>{TraduireCle("SupTestsVerificationEnCours")});
  EXPECT_FALSE(Patience.Imbriquee);
  EXPECT_TRUE(Patience.EnCours);
  EXPECT_FALSE(EtatVerification().EnCours);
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 2);
}

// The report of the last run: a title naming the base, its version and the program's, underlined to
// its length, then a tab and the name of each kind found (nothing for an unnamed one), then CR LF; it
// is appended to the error log.
TEST_F(VerificationBase, LeRapportNommeChaqueGenreTrouve) {
  DeuxCoursSansDuree();
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  SignalerDefaut(27, CD_Autre, false);
  const std::string Texte = TexteRapportReparation();
  const std::string Debut = "R\xE9paration de la base \"Unite\" (v." +
                            FormaterVersion(VersionBaseCourante, 4, false, GP_Serveur, true) + ") par " +
                            FormaterVersion(VersionProgramme(), 4, true, GP_Serveur, true) +
                            " effectu\xE9"
                            "e le ";
  EXPECT_EQ(Texte.rfind(Debut, 0), 0u) << Texte;
  const size_t FinTitre = Texte.find("\r\n");
  ASSERT_NE(FinTitre, std::string::npos);
  EXPECT_EQ(Texte.substr(FinTitre - 2, 2), " :");
  EXPECT_EQ(Texte.substr(FinTitre + 2, FinTitre + 2), std::string(FinTitre, '-') + "\r\n");
  EXPECT_EQ(Texte.substr(2 * FinTitre + 4), "\tDureeInvalide\t\r\n");

  const std::string Journal = NomJournalErreurs();
  EXPECT_TRUE(Executer(CodeRapport, 0));
  EXPECT_TRUE(Executer(CodeRapport, 0));
  const std::string Ecrit = LireFichierEssai(Journal);
  ASSERT_EQ(Ecrit.size() % 2, 0u);
  EXPECT_EQ(Ecrit.substr(0, Ecrit.size() / 2), Ecrit.substr(Ecrit.size() / 2));
  EXPECT_NE(Ecrit.find("\tDureeInvalide\t\r\n"), std::string::npos);
}

}  // namespace essai_VerificationBase

#include "base/VerificationBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/JournalErreurs.h"
#include "base/VersionProgramme.h"
#include "model/resources/Eleves.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Familles.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SousFamilles.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/AidesEssai.h"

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
    // Nor the copy nor the log of that repair: the tests see their own.
    for (const std::string& Nom : FichiersDe("Unite_reparation")) std::filesystem::remove(Dossier / Nom);
    std::filesystem::remove(NomJournalErreurs());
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
    // A whole day from there stays within it; the last day, where the base's other courses are not:
    // a whole day over them would be an overlap, which a repair takes off the grid.
    C.Place = NombrePlaces - NombrePlacesParJour;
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
  const TypeBlocVerification Avant = BlocVerification;
  for (const Octets& Donnees : {Demande(3, false), Demande(255, true), Octets{1}, Octets{}}) {
    EXPECT_FALSE(Executer(CodeVerifier, 0, Donnees));
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(BlocVerification, Avant) << "no run leaves its date";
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
  // The same report twice; its title names the second it was written, which may differ.
  const std::string Premier = Ecrit.substr(0, Ecrit.size() / 2), Second = Ecrit.substr(Ecrit.size() / 2);
  EXPECT_EQ(Premier.rfind(Debut, 0), 0u) << Premier;
  EXPECT_EQ(Second.rfind(Debut, 0), 0u) << Second;
  EXPECT_EQ(Premier.substr(Premier.find("\r\n")), Second.substr(Second.find("\r\n")));
  EXPECT_NE(Ecrit.find("\tDureeInvalide\t\r\n"), std::string::npos);
}

// ---- The protection and state of the pieces of a split course -----------------------------------

// The first split course of the base with its pieces.
std::pair<uint32_t, std::vector<uint32_t>> PremierParent() {
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : TableCours.Tous())
    if (XiAllerA(TableCours.Magasin(), N) && TableCours.Ligne().GenreCours == GC_Parent) {
      std::vector<uint32_t> Pieces = PiecesCoursCourant();
      if (Pieces.size() >= 2) return {N, Pieces};
    }
  return {0, {}};
}

void Proteger(TypeCours& C, uint8_t Mode, std::string_view Proprietaire) {
  C.ModeAcces = Mode;
  EcrireChaineCourte(C.Proprietaire, Proprietaire);
}

// Each piece carries the protection of its parent as the parent keeps it once mended; a piece that
// may not be placed while its parent may goes back to be placed. Mode 1 finds each on the course it
// lies on and changes nothing; mode 0 mends the family so that nothing is found after.
TEST_F(VerificationBase, ProtectionEtEtatDesPieces) {
  struct Cas {
    const char* Quoi;
    std::function<void(TypeCours& Parent, TypeCours& Piece)> Endommager;
    TypeEnsembleDefauts SurLeParent, SurLaPiece, SurLaSoeur;
    uint8_t Mode;  // of the piece once mended
    const char* Proprietaire;
  };
  const std::vector<Cas> Tous = {
      // The pieces then differ: the byte that says how they differ no longer holds (kind 7) until
      // the repair gives the piece its parent's protection.
      {"pièce protégée seule", [](TypeCours&, TypeCours& K) { Proteger(K, 1, "ABC"); },
       BitDefaut(GD_CompactabiliteInvalide), BitDefaut(GD_ProtectionInvalide) | BitDefaut(GD_CompactabiliteInvalide),
       BitDefaut(GD_CompactabiliteInvalide), 0, ""},
      {"parent protégé", [](TypeCours& P, TypeCours&) { Proteger(P, 2, "XYZ"); }, 0,
       BitDefaut(GD_ProtectionInvalide), BitDefaut(GD_ProtectionInvalide), 2, "XYZ"},
      {"parent marqué sans utilisateur", [](TypeCours& P, TypeCours&) { Proteger(P, 1, ""); },
       BitDefaut(GD_ProtectionInvalide), 0, 0, 0, ""},
  };
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  const uint32_t Piece = Pieces[0], Soeur = Pieces[1];
  for (const Cas& K : Tous) {
    SCOPED_TRACE(K.Quoi);
    TypeCours P = Ligne(Parent), Q = Ligne(Piece);
    K.Endommager(P, Q);
    ModifierCours(Parent, [&](TypeCours& L) { Proteger(L, P.ModeAcces, VueChaineCourte(P.Proprietaire)); });
    ModifierCours(Piece, [&](TypeCours& L) { Proteger(L, Q.ModeAcces, VueChaineCourte(Q.Proprietaire)); });
    const auto Avant = Fichiers();
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
    EXPECT_EQ(DefautsDe(Parent), K.SurLeParent);
    EXPECT_EQ(DefautsDe(Piece), K.SurLaPiece);
    EXPECT_EQ(DefautsDe(Soeur), K.SurLaSoeur);
    EXPECT_EQ(Fichiers(), Avant);

    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
    for (const uint32_t N : {Piece, Soeur}) {
      EXPECT_EQ(Ligne(N).ModeAcces, K.Mode);
      EXPECT_EQ(VueChaineCourte(Ligne(N).Proprietaire), K.Proprietaire);
    }
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)))
        << "still finds " << EtatVerification().Defauts;
    // Back to no protection for the next case.
    ModifierCours(Parent, [](TypeCours& L) { Proteger(L, 0, ""); });
    for (const uint32_t N : Pieces) ModifierCours(N, [](TypeCours& L) { Proteger(L, 0, ""); });
  }

  // A piece that may not be placed under a parent that may.
  ASSERT_NE(Ligne(Parent).Etat, EC_NonPlacable);
  ModifierCours(Piece, [](TypeCours& L) {
    L.Etat = EC_NonPlacable;
    L.Place = PlaceNonPlacee;
  });
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_TRUE(DefautsDe(Piece) & BitDefaut(GD_EtatInvalide));
  EXPECT_EQ(Ligne(Piece).Etat, EC_NonPlacable);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ligne(Piece).Etat, EC_APoser);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// ---- Split rows and the nature of a course --------------------------------------------------------

// The record of the split row naming Fils as the piece (0 none).
uint32_t RangeeDeLaPiece(uint32_t Fils) {
  TRetourPosition Retour(TableRelationsParenteCours);
  for (const uint32_t N : TableRelationsParenteCours.Tous())
    if (XiAllerA(TableRelationsParenteCours.Magasin(), N) && TableRelationsParenteCours.Ligne().Fils == Fils)
      return N;
  return 0;
}

// A split row from a parent to a simple course is wrong for both: signalled on each, deleted once.
TEST_F(VerificationBase, UneRangeeDeParenteVersUnCoursSimple) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  const uint32_t Simple = NouveauCours();
  ModifierCours(Simple, [](TypeCours& L) { L.GenreCours = GC_Piece; });
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Simple));
  ModifierCours(Simple, [](TypeCours& L) { L.GenreCours = GC_Simple; });
  const uint32_t Rangee = RangeeDeLaPiece(Simple);
  ASSERT_NE(Rangee, 0u);
  const int32_t Ident = static_cast<int32_t>(TableRelationsParenteCours.IdentDe(Rangee, 0));

  const auto Avant = Fichiers();
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_RelationParenteInvalide));
  EXPECT_EQ(DefautsDe(Parent), BitDefaut(GD_RelationParenteInvalide));
  EXPECT_EQ(DefautsDe(Simple), BitDefaut(GD_RelationParenteInvalide));
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 2);
  EXPECT_EQ(Fichiers(), Avant);

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RPC, Sup}}));
  EXPECT_EQ(RangeeDeLaPiece(Simple), 0u);
  ASSERT_EQ(CorrectionsVerification().size(), 1u);
  EXPECT_EQ(CorrectionsVerification()[0].Ident, Ident);
  EXPECT_TRUE(CorrectionsVerification()[0].Suppression);
  EXPECT_EQ(Ligne(Parent).GenreCours, GC_Parent);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// A piece whose split row is gone has no parent: it becomes a simple course (kind 0).
TEST_F(VerificationBase, UnePieceSansParentDevientUnCoursSimple) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  const uint32_t Piece = Pieces.back();
  {
    TRetourPosition Retour(TableRelationsParenteCours);
    ASSERT_TRUE(XiAllerA(TableRelationsParenteCours.Magasin(), RangeeDeLaPiece(Piece)));
    ASSERT_TRUE(XiSupprimer(TableRelationsParenteCours.Magasin()));
  }
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_TRUE(DefautsDe(Piece) & BitDefaut(GD_ParenteInvalide)) << DefautsDe(Piece);
  EXPECT_EQ(Ligne(Piece).GenreCours, GC_Piece);

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ligne(Piece).GenreCours, GC_Simple);
  // Its parent, left with one piece, is no split any more: undone (kind 6).
  EXPECT_TRUE(EtatVerification().Defauts & BitDefaut(GD_CompactageInvalide));
  EXPECT_EQ(Ligne(Parent).GenreCours, GC_Simple);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// ---- Whole split families ---------------------------------------------------------------------------

// The corrections of the last run of kind Genre, as (table, identifier, deletion).
std::vector<std::tuple<std::string, int32_t, bool>> CorrectionsDe(uint32_t Genre) {
  std::vector<std::tuple<std::string, int32_t, bool>> L;
  for (const TypeCorrectionVerification& K : CorrectionsVerification())
    if (K.Genre == static_cast<int32_t>(Genre) && K.Faite) L.emplace_back(K.Table, K.Ident, K.Suppression);
  return L;
}

bool Contient(const std::vector<std::tuple<std::string, int32_t, bool>>& L, const std::string& Table, int32_t Ident,
              bool Suppression) {
  return std::find(L.begin(), L.end(), std::make_tuple(Table, Ident, Suppression)) != L.end();
}

// The records of the course-resource rows of course record Cours.
std::vector<uint32_t> NumerosRelationsDe(uint32_t Cours) {
  return TableRelationsCours.LignesSi([Cours](const TypeRelationCours& R) { return R.Cours == Cours; });
}

// A parent whose split rows are all gone has no piece: kind 6, and kind 0 makes it a simple course
// that keeps its weeks (the compaction, rebuilding it from no piece, would empty them).
TEST_F(VerificationBase, UnParentSansAucunePieceGardeSesSemaines) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  for (const uint32_t Piece : Pieces) {
    TRetourPosition Retour(TableRelationsParenteCours);
    ASSERT_TRUE(XiAllerA(TableRelationsParenteCours.Magasin(), RangeeDeLaPiece(Piece)));
    ASSERT_TRUE(XiSupprimer(TableRelationsParenteCours.Magasin()));
  }
  const TypeCours Avant = Ligne(Parent);
  ASSERT_FALSE(Avant.Semaines.EstVide());
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(DefautsDe(Parent) & (BitDefaut(GD_CompactageInvalide) | BitDefaut(GD_ParenteInvalide)),
            BitDefaut(GD_CompactageInvalide) | BitDefaut(GD_ParenteInvalide));

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ligne(Parent).GenreCours, GC_Simple);
  EXPECT_EQ(Ligne(Parent).Semaines, Avant.Semaines);
  EXPECT_TRUE(CorrectionsDe(GD_CompactageInvalide).empty());
  EXPECT_TRUE(Contient(CorrectionsDe(GD_ParenteInvalide), "CRS", Avant.Ident, false));
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// Two pieces that differ in nothing, not even in their placement, make no split: kind 6, and the
// repair compacts them into the parent, which becomes a simple course; every row it deletes is
// listed. A verify-only run signals it once, though each course of the family tests it.
TEST_F(VerificationBase, DesPiecesIdentiquesSontCompactees) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_EQ(Pieces.size(), 2u);
  const TypeCours Premiere = Ligne(Pieces[0]);
  ModifierCours(Pieces[1], [&](TypeCours& L) {
    L.Place = Premiere.Place;
    L.Etat = Premiere.Etat;
  });
  ASSERT_TRUE((Ligne(Pieces[1]).SemainesPlacees & Premiere.SemainesPlacees).EstVide());
  ASSERT_EQ(ComparerCours(Pieces[0], Pieces[1], MasqueComparaisonComplete), 0);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_CompactageInvalide));
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 1);
  EXPECT_EQ(DefautsDe(Parent), BitDefaut(GD_CompactageInvalide));

  const int32_t IdentSecond = Ligne(Pieces[1]).Ident;
  const std::vector<uint32_t> RelationsSecond = NumerosRelationsDe(Pieces[1]);
  ASSERT_FALSE(RelationsSecond.empty());
  const int32_t IdentRelation = static_cast<int32_t>(TableRelationsCours.IdentDe(RelationsSecond[0], 0));
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ligne(Parent).GenreCours, GC_Simple);
  EXPECT_EQ(Ligne(Parent).SemainesPlacees, Premiere.SemainesPlacees | Ligne(Parent).SemainesPlacees);
  const auto Listees = CorrectionsDe(GD_CompactageInvalide);
  EXPECT_TRUE(Contient(Listees, "CRS", IdentSecond, true));
  EXPECT_TRUE(Contient(Listees, "CRS", Premiere.Ident, true));
  EXPECT_TRUE(Contient(Listees, "RLC", IdentRelation, true));
  EXPECT_TRUE(Contient(Listees, "CRS", Ligne(Parent).Ident, false));  // its nature
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// A piece with no week at all, of its own or on its resources, is deleted (kind 16), and the split it
// leaves with one piece is undone; when no piece keeps a week the whole family goes. A course so
// found is tested no further, and is counted once though each course of the family tests it.
class VerificationBaseSansSemaine : public VerificationBase {
 protected:
  void Verifier(bool Toutes) {
    const auto [Parent, Pieces] = PremierParent();
    ASSERT_EQ(Pieces.size(), 2u);
    const std::vector<uint32_t> Videes = Toutes ? Pieces : std::vector<uint32_t>{Pieces[0]};
    std::vector<int32_t> Idents;
    for (const uint32_t Piece : Videes) {
      Idents.push_back(Ligne(Piece).Ident);
      ModifierCours(Piece, [](TypeCours& L) { L.Semaines = L.SemainesPlacees = TypeDomaineHebdomadaire{}; });
      for (const uint32_t R : NumerosRelationsDe(Piece))
        ModifierRelation(R, [](TypeRelationCours& L) { L.Semaines = TypeDomaineHebdomadaire{}; });
    }
    const int32_t IdentParent = Ligne(Parent).Ident;
    const auto Avant = Fichiers();
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
    if (Toutes) {
      EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_CoursSansRessource));
      EXPECT_EQ(EtatVerification().NombreDefautsCours, 3);
      for (const uint32_t Piece : Videes) EXPECT_EQ(DefautsDe(Piece), BitDefaut(GD_CoursSansRessource));
    } else {
      // The parent that stays reads its family as it stands in a run that only looks: the empty
      // piece also shows in the family's weeks (9 to 13) and the parent's rows (28).
      EXPECT_NE(EtatVerification().Defauts & BitDefaut(GD_CoursSansRessource), 0u);
      EXPECT_NE(DefautsDe(Videes[0]) & BitDefaut(GD_CoursSansRessource), 0u);
    }
    EXPECT_EQ(Fichiers(), Avant);

    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
    const auto Listees = CorrectionsDe(GD_CoursSansRessource);
    for (const int32_t Ident : Idents) {
      EXPECT_EQ(ChercherCours(static_cast<uint32_t>(Ident)), 0u);
      EXPECT_TRUE(Contient(Listees, "CRS", Ident, true));
    }
    EXPECT_EQ(ChercherCours(static_cast<uint32_t>(IdentParent)) == 0, Toutes);
    EXPECT_EQ(Contient(Listees, "CRS", IdentParent, true), Toutes);
    if (!Toutes) {
      EXPECT_EQ(Ligne(Parent).GenreCours, GC_Simple);
    }
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
  }
};

TEST_F(VerificationBaseSansSemaine, UnePiece) { Verifier(false); }
TEST_F(VerificationBaseSansSemaine, ToutesLesPieces) { Verifier(true); }

// ---- The relations of a course ---------------------------------------------------------------------

// The relation rows of course record Cours, in record order.
std::vector<TypeRelationCours> RelationsDe(uint32_t Cours) {
  TRetourPosition Retour(TableRelationsCours);
  std::vector<TypeRelationCours> Lignes;
  for (const uint32_t N :
       TableRelationsCours.LignesSi([Cours](const TypeRelationCours& R) { return R.Cours == Cours; }))
    if (XiAllerA(TableRelationsCours.Magasin(), N)) Lignes.push_back(TableRelationsCours.Ligne());
  return Lignes;
}

// The record of the first relation of course record Cours with a resource of kind Genre (0 none).
uint32_t RelationDeGenre(uint32_t Cours, uint8_t Genre) {
  TRetourPosition Retour(TableRelationsCours);
  const std::vector<uint32_t> N = TableRelationsCours.LignesSi(
      [&](const TypeRelationCours& R) { return R.Cours == Cours && R.GenreRessource == Genre; });
  return N.empty() ? 0 : N.front();
}

TypeRelationCours LigneRelation(uint32_t N) {
  TRetourPosition Retour(TableRelationsCours);
  EXPECT_TRUE(XiAllerA(TableRelationsCours.Magasin(), N));
  return TableRelationsCours.Ligne();
}

// A copy of relation record N over Semaines, written straight into the table; its record.
uint32_t DoublerRelation(uint32_t N, const TypeDomaineHebdomadaire& Semaines) {
  TRetourPosition Retour(TableRelationsCours);
  if (!XiAllerA(TableRelationsCours.Magasin(), N)) return 0;
  TableRelationsCours.Ligne().Ident = 0;
  TableRelationsCours.Ligne().Semaines = Semaines;
  return TableRelationsCours.Inserer() ? TableRelationsCours.NumeroCourant() : 0;
}

// The first simple course holding a room, and that room's relation record.
std::pair<uint32_t, uint32_t> CoursAvecSalle() {
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : TableCours.Tous())
    if (XiAllerA(TableCours.Magasin(), N) && TableCours.Ligne().GenreCours == GC_Simple)
      if (const uint32_t R = RelationDeGenre(N, GR_Salle)) return {N, R};
  return {0, 0};
}

// A room standing for two rooms may be held twice by one course, not three times: the third row
// takes the weeks of the second, which is removed, so that two rows are left; a room for one room
// held twice is one row too many.
TEST_F(VerificationBase, UneSalleMultipleFigureAutantDeFoisQuElleCompteDeSalles) {
  const auto [Cours, Salle] = CoursAvecSalle();
  ASSERT_NE(Cours, 0u);
  const TypeRelationCours Premiere = LigneRelation(Salle);
  const int Debut = TMethodesDomaine::PremiereSemaine(Premiere.Semaines),
            Fin = TMethodesDomaine::DerniereSemaine(Premiere.Semaines);
  ASSERT_LT(Debut, Fin);
  ModifierRessource(Premiere.Ressource, [](TypeRessource& R) { R.NombreSalles = 2; });
  const uint32_t Deuxieme = DoublerRelation(Salle, Semaines(Debut, Debut));
  ASSERT_NE(Deuxieme, 0u);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << EtatVerification().Defauts;

  const uint32_t Troisieme = DoublerRelation(Salle, Semaines(Fin, Fin));
  ASSERT_NE(Troisieme, 0u);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_DoublonRelationCours));
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 1);
  const auto DeLaSalle = [&, Cours = Cours, R = Premiere.Ressource] {
    std::vector<TypeRelationCours> Lignes;
    for (const TypeRelationCours& L : RelationsDe(Cours))
      if (L.Ressource == R) Lignes.push_back(L);
    return Lignes;
  };
  EXPECT_EQ(DeLaSalle().size(), 3u);

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RLC, Mod}, {CT_RLC, Sup}}));
  const std::vector<TypeRelationCours> Restantes = DeLaSalle();
  ASSERT_EQ(Restantes.size(), 2u);
  EXPECT_EQ(Restantes[0].Semaines, Premiere.Semaines);
  EXPECT_EQ(Restantes[1].Semaines, Semaines(Debut, Debut) | Semaines(Fin, Fin));
  const auto& K = CorrectionsVerification();
  ASSERT_EQ(K.size(), 2u);
  EXPECT_EQ(K[0].Genre, GD_DoublonRelationCours);
  EXPECT_EQ(K[0].Table, "RLC");
  EXPECT_EQ(K[0].Ident, static_cast<int32_t>(LigneRelation(Troisieme).Ident));
  EXPECT_EQ(K[0].Apres, std::to_string(Debut) + ", " + std::to_string(Fin));
  EXPECT_TRUE(K[1].Suppression);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;

  // Back to one room: the two rows left are one too many.
  ModifierRessource(Premiere.Ressource, [](TypeRessource& R) { R.NombreSalles = 1; });
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_DoublonRelationCours));
  ASSERT_EQ(DeLaSalle().size(), 1u);
  EXPECT_EQ(DeLaSalle()[0].Semaines, Premiere.Semaines);
}

// A parent's resource held twice: the second row has no pieces' rows of its rank (kind 28 as well).
// The parent's row before the last is removed alone, its pieces' rows kept.
TEST_F(VerificationBase, LeDoublonDUnParentPartSansLesRangeesDesPieces) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  const std::vector<TypeRelationCours> DuParent = RelationsDe(Parent);
  ASSERT_FALSE(DuParent.empty());
  const uint32_t Premiere = TableRelationsCours.ChercherIdent(IndexIdentRelationCours, 0, DuParent[0].Ident);
  ASSERT_NE(DoublerRelation(Premiere, DuParent[0].Semaines), 0u);
  std::map<uint32_t, size_t> DesPieces;
  for (const uint32_t P : Pieces) DesPieces[P] = RelationsDe(P).size();

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  const TypeEnsembleDefauts Trouves =
      BitDefaut(GD_DoublonRelationCours) | BitDefaut(GD_RelationCoursInvalide);
  EXPECT_EQ(EtatVerification().Defauts, Trouves);
  EXPECT_EQ(DefautsDe(Parent), Trouves);

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(RelationsDe(Parent).size(), DuParent.size());
  for (const uint32_t P : Pieces) EXPECT_EQ(RelationsDe(P).size(), DesPieces[P]);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// A row with no week of its course's weeks is removed (kind 19); a piece's (kind 20) is removed too,
// and its parent's row then holds only what the other piece keeps (kind 28 on the parent meanwhile),
// each change listed.
TEST_F(VerificationBase, UneRelationSansSemaineDuCoursEstRetiree) {
  const auto [Cours, Salle] = CoursAvecSalle();
  ASSERT_NE(Cours, 0u);
  ModifierRelation(Salle, [&](TypeRelationCours& R) { R.Semaines = TypeDomaineHebdomadaire{}; });
  const int32_t Ident = static_cast<int32_t>(LigneRelation(Salle).Ident);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_DomaineRelationInvalide));
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RLC, Sup}}));
  EXPECT_EQ(RelationDeGenre(Cours, GR_Salle), 0u);
  ASSERT_EQ(CorrectionsVerification().size(), 1u);
  EXPECT_EQ(CorrectionsVerification()[0].Ident, Ident);
  EXPECT_TRUE(CorrectionsVerification()[0].Suppression);

  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  const uint32_t Piece = Pieces[0], Soeur = Pieces[1];
  const uint32_t DeLaPiece = RelationDeGenre(Piece, GR_Professeur),
                 DuParent = RelationDeGenre(Parent, GR_Professeur);
  ASSERT_NE(DeLaPiece, 0u);
  ASSERT_NE(DuParent, 0u);
  const TypeDomaineHebdomadaire DeLaSoeur = LigneRelation(RelationDeGenre(Soeur, GR_Professeur)).Semaines;
  ASSERT_TRUE((DeLaSoeur & Ligne(Piece).Semaines).EstVide());
  ModifierRelation(DeLaPiece, [&](TypeRelationCours& R) { R.Semaines = DeLaSoeur; });
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts,
            BitDefaut(GD_DomaineRelationFilsInvalide) | BitDefaut(GD_RelationCoursInvalide));
  EXPECT_EQ(DefautsDe(Piece), BitDefaut(GD_DomaineRelationFilsInvalide));
  EXPECT_EQ(DefautsDe(Parent), BitDefaut(GD_RelationCoursInvalide));

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(RelationDeGenre(Piece, GR_Professeur), 0u);
  EXPECT_EQ(LigneRelation(DuParent).Semaines, DeLaSoeur);
  const auto& K = CorrectionsVerification();
  EXPECT_TRUE(std::any_of(K.begin(), K.end(), [&](const TypeCorrectionVerification& C) {
    return C.Table == "RLC" && C.Ident == static_cast<int32_t>(LigneRelation(DuParent).Ident) &&
           !C.Suppression && C.Apres == "27-52";  // the second semester
  })) << "the parent's row listed";
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// A piece's new resource over a week of its sister's (kind 20): a repair keeps the piece's weeks and
// gives the parent the row its pieces now make, listed as added.
TEST_F(VerificationBase, UneRessourceNouvelleDUnePieceRejointSonParent) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  const uint32_t Piece = Pieces[0], Professeur = Ressource("PR003");
  ASSERT_NE(Professeur, 0u);
  const TypeDomaineHebdomadaire DeLaPiece = Ligne(Piece).Semaines, DeLaSoeur = Ligne(Pieces[1]).Semaines;
  const int Etrangere = TMethodesDomaine::PremiereSemaine(DeLaSoeur - DeLaPiece);
  ASSERT_GT(Etrangere, 0);
  {
    TRetourPosition Retour(TableRelationsCours);
    TypeRelationCours& R = TableRelationsCours.Ligne();
    R = TypeRelationCours{};
    R.Cours = Piece;
    R.Ressource = Professeur;
    R.GenreRessource = GR_Professeur;
    R.Semaines = DeLaPiece | Semaines(Etrangere, Etrangere);
    ASSERT_TRUE(TableRelationsCours.Inserer());
  }
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_DomaineRelationFilsInvalide));

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  const auto DuProfesseur = [Professeur](uint32_t Cours) {
    std::vector<TypeDomaineHebdomadaire> S;
    for (const TypeRelationCours& R : RelationsDe(Cours))
      if (R.Ressource == Professeur) S.push_back(R.Semaines);
    return S;
  };
  EXPECT_EQ(DuProfesseur(Piece), std::vector<TypeDomaineHebdomadaire>{DeLaPiece});
  EXPECT_EQ(DuProfesseur(Parent), std::vector<TypeDomaineHebdomadaire>{DeLaPiece});
  const auto& K = CorrectionsVerification();
  EXPECT_EQ(std::count_if(K.begin(), K.end(),
                          [](const TypeCorrectionVerification& C) {
                            return C.Genre == GD_DomaineRelationFilsInvalide && C.Champ == "Semaines";
                          }),
            1);
  EXPECT_EQ(std::count_if(K.begin(), K.end(),
                          [](const TypeCorrectionVerification& C) {
                            return C.Genre == GD_DomaineRelationFilsInvalide && C.Champ == "Ajout";
                          }),
            1);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// A piece holding a group row that its classes do not make (kind 28): a repair removes it.
TEST_F(VerificationBase, UnGroupeQueLesClassesDUnePieceNeFontPas) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_NE(Parent, 0u);
  const uint32_t Piece = Pieces[0];
  const uint32_t Classe = RelationDeGenre(Piece, GR_Classe);
  ASSERT_NE(Classe, 0u);
  {
    TRetourPosition Retour(TableRelationsCours);
    TypeRelationCours& R = TableRelationsCours.Ligne();
    R = LigneRelation(Classe);
    R.Ident = 0;
    R.Ressource = Ressource("LATIN");
    R.GenreRessource = GR_Groupe;
    ASSERT_TRUE(TableRelationsCours.Inserer());
  }
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(DefautsDe(Piece), BitDefaut(GD_RelationCoursInvalide));
  EXPECT_NE(RelationDeGenre(Piece, GR_Groupe), 0u);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(RelationDeGenre(Piece, GR_Groupe), 0u);
  EXPECT_EQ(RelationDeGenre(Parent, GR_Groupe), 0u);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// ---- The weeks of a split family -------------------------------------------------------------------

// A correction of a course row expected in the list: kind, course record, field, before, after.
struct TypeCorrectionAttendue {
  uint32_t Genre;
  int Cours;  // 0 the parent, 1 and 2 its pieces
  const char* Champ;
  std::string Avant, Apres;
};

std::string TexteSemaines(int Premiere, int Derniere) {
  return Premiere == Derniere ? std::to_string(Premiere)
                              : std::to_string(Premiere) + "-" + std::to_string(Derniere);
}

bool Listee(const TypeCorrectionAttendue& A, int32_t Ident) {
  const auto& L = CorrectionsVerification();
  return std::any_of(L.begin(), L.end(), [&](const TypeCorrectionVerification& C) {
    return C.Genre == static_cast<int32_t>(A.Genre) && C.Table == "CRS" && C.Ident == Ident &&
           C.Champ == A.Champ && C.Avant == A.Avant && C.Apres == A.Apres && !C.Suppression && C.Faite;
  });
}

// The generator's split course holds two placed pieces, weeks 1-26 and 27-52, neither floating. Each
// damage of the family's weeks is found by mode 1 on the course it lies on, nothing changed, and
// mended by mode 0 through the parent's and the pieces' rules, each correction listed; nothing is
// found after.
TEST_F(VerificationBase, LesSemainesDUneFamilleFractionnee) {
  struct Cas {
    const char* Quoi;
    std::function<void(TypeCours& P, TypeCours& K1, TypeCours& K2)> Endommager;
    std::array<TypeEnsembleDefauts, 3> Defauts;  // the parent's, the pieces'
    std::vector<TypeCorrectionAttendue> Corrections;
  };
  TypeDomaineHebdomadaire Hors;
  Hors.Inclure(53);
  const TypeEnsembleDefauts D9 = BitDefaut(GD_DomaineCoursInvalide),
                            D10 = BitDefaut(GD_DomainePotentielInvalide),
                            D11 = BitDefaut(GD_MobiliteInvalide), D12 = BitDefaut(GD_FractionnementInvalide),
                            D13 = BitDefaut(GD_NombreSeancesInvalide);
  const std::vector<Cas> Tous = {
      {"semaines placées du parent hors de l'année",
       [Hors](TypeCours& P, TypeCours&, TypeCours&) { P.SemainesPlacees = P.SemainesPlacees | Hors; },
       {D9, 0, 0},
       {{GD_DomaineCoursInvalide, 0, "SemainesPlacees", TexteSemaines(1, 53), TexteSemaines(1, 52)}}},
      {"semaines d'une pièce fixe hors de ses semaines placées",
       [](TypeCours&, TypeCours& K, TypeCours&) { K.Semaines.Inclure(30); },
       {0, D10, 0},
       {{GD_DomainePotentielInvalide, 1, "Semaines", TexteSemaines(1, 26) + ", 30", TexteSemaines(1, 26)}}},
      {"pièce flottante d'un parent fixe",
       [](TypeCours&, TypeCours& K, TypeCours&) { K.Flottant = 1; },
       {0, D11, 0},
       {{GD_MobiliteInvalide, 1, "Flottant", "1", "0"}}},
      {"mode de semaines d'une pièce",
       [](TypeCours&, TypeCours&, TypeCours& K) { K.ModeSemaines = 2; },
       {0, 0, D12},
       {{GD_FractionnementInvalide, 2, "ModeSemaines", "2", "1"}}},
      {"nombre de séances d'une pièce placée",
       [](TypeCours&, TypeCours& K, TypeCours&) { K.NombreSemaines = 20; },
       {0, D13, 0},
       {{GD_NombreSeancesInvalide, 1, "NombreSemaines", "20", "26"}}},
      {"nombre de séances du parent",
       [](TypeCours& P, TypeCours&, TypeCours&) { P.NombreSemaines = 40; },
       {D13, 0, 0},
       {{GD_NombreSeancesInvalide, 0, "NombreSemaines", "40", "52"}}},
      // Rather than lose its weeks, a piece of a fixed family takes them as placed weeks, as a simple
      // course does. Mode 1 reads the rows as they stand: the piece holding no week, its count, its
      // weeks, its resource rows and its parent's weeks and mode look wrong too.
      {"pièce fixe sans semaine placée",
       [](TypeCours&, TypeCours&, TypeCours& K) { K.SemainesPlacees = TypeDomaineHebdomadaire{}; },
       {D9 | D10 | D12, 0, D9 | D10 | D13 | BitDefaut(GD_DomaineRelationFilsInvalide)},
       {{GD_DomaineCoursInvalide, 2, "SemainesPlacees", "-", TexteSemaines(27, 52)}}},
      // Placed on a week of its sister: the family becomes floating, on every week. Mode 1 reads the
      // parent's mode as it stands, so finds only what follows from the rows as they are.
      {"pièces placées sur une même semaine",
       [](TypeCours&, TypeCours&, TypeCours& K) { K.SemainesPlacees.Inclure(1); },
       {D12, 0, D10 | D13},
       {{GD_DomainePotentielInvalide, 2, "Semaines", TexteSemaines(27, 52), "1, 27-52"},
        {GD_NombreSeancesInvalide, 2, "NombreSemaines", "26", "27"},
        {GD_FractionnementInvalide, 0, "ModeSemaines", "1", "2"},
        {GD_MobiliteInvalide, 0, "Flottant", "0", "1"},
        {GD_NombreSeancesInvalide, 0, "NombreSemaines", "52", "53"},
        {GD_DomainePotentielInvalide, 1, "Semaines", TexteSemaines(1, 26), TexteSemaines(1, 52)},
        {GD_MobiliteInvalide, 1, "Flottant", "0", "1"},
        {GD_FractionnementInvalide, 2, "ModeSemaines", "1", "2"}}},
  };
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_EQ(Pieces.size(), 2u);
  const std::array<uint32_t, 3> Famille{Parent, Pieces[0], Pieces[1]};
  const std::array<TypeCours, 3> Sains{Ligne(Parent), Ligne(Pieces[0]), Ligne(Pieces[1])};
  ASSERT_EQ(Sains[1].SemainesPlacees, TypeDomaineHebdomadaire::Semaines(1, 26));
  ASSERT_EQ(Sains[2].SemainesPlacees, TypeDomaineHebdomadaire::Semaines(27, 52));
  for (const Cas& K : Tous) {
    SCOPED_TRACE(K.Quoi);
    for (size_t i = 0; i < 3; ++i) ModifierCours(Famille[i], [&](TypeCours& L) { L = Sains[i]; });
    TypeCours P = Sains[0], K1 = Sains[1], K2 = Sains[2];
    K.Endommager(P, K1, K2);
    const std::array<TypeCours, 3> Endommages{P, K1, K2};
    for (size_t i = 0; i < 3; ++i) ModifierCours(Famille[i], [&](TypeCours& L) { L = Endommages[i]; });
    const auto Avant = Fichiers();
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
    for (size_t i = 0; i < 3; ++i) {
      // Damaged weeks also make the pieces compare otherwise than their stored compactability (7),
      // which step 9 finds on its own.
      EXPECT_EQ(DefautsDe(Famille[i]) & ~BitDefaut(GD_CompactabiliteInvalide), K.Defauts[i]) << "course " << i;
      const TypeCours L = Ligne(Famille[i]);
      EXPECT_EQ(std::memcmp(&L, &Endommages[i], offsetof(TypeCours, DefautsVerification)), 0)
          << "course " << i;
    }
    EXPECT_EQ(Fichiers(), Avant);
    EXPECT_TRUE(Serveur.Ordres.empty());

    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
    EXPECT_FALSE(Serveur.Ordres.empty());
    for (const TypeCorrectionAttendue& A : K.Corrections)
      EXPECT_TRUE(Listee(A, Ligne(Famille[static_cast<size_t>(A.Cours)]).Ident))
          << "kind " << A.Genre << " on course " << A.Cours << ", " << A.Champ;
    for (const TypeCorrectionVerification& C : CorrectionsVerification())
      EXPECT_TRUE(C.Table != "CRS" || C.Ident == Sains[0].Ident || C.Ident == Sains[1].Ident ||
                  C.Ident == Sains[2].Ident)
          << C.Ident;
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)))
        << "still finds " << EtatVerification().Defauts;
  }
  for (size_t i = 0; i < 3; ++i) ModifierCours(Famille[i], [&](TypeCours& L) { L = Sains[i]; });
}

// A floating family wants at most 999 weeks: the unplaced pieces get, in turn, what the placed ones
// leave, the last of them what the others leave, and the parent the total.
struct TypeCasSeances {
  bool DeuxNonPosees;
  int32_t Premiere, Seconde;  // the pieces' weeks wanted, damaged then mended
  std::array<TypeEnsembleDefauts, 3> Defauts;
  int32_t PremiereApres, SecondeApres;
};

class VerificationFamilleFlottante : public VerificationBase {
 protected:
  // The generator's split course made floating, its second piece not placed and wanting 26 weeks;
  // mended once, it is sound. The parent's record and its two pieces'.
  static std::array<uint32_t, 3> FamilleFlottante();
  void EssayerSeances(const TypeCasSeances& K);
};

std::array<uint32_t, 3> VerificationFamilleFlottante::FamilleFlottante() {
  const auto [Parent, Pieces] = PremierParent();
  EXPECT_EQ(Pieces.size(), 2u);
  if (Pieces.size() != 2) return {};
  const auto Flottant = [](TypeCours& L) {
    L.Flottant = 1;
    L.ModeSemaines = 2;
    L.Semaines = DomaineToutesSemaines;
  };
  ModifierCours(Parent, [&](TypeCours& L) {
    Flottant(L);
    L.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 26);
  });
  ModifierCours(Pieces[0], Flottant);
  ModifierCours(Pieces[1], [&](TypeCours& L) {
    Flottant(L);
    L.Etat = EC_APoser;
    L.Place = PlaceNonPlacee;
    L.SemainesPlacees = TypeDomaineHebdomadaire{};
  });
  VerifierBase(0, false, nullptr);
  EXPECT_FALSE(VerifierBase(1, false, nullptr)) << EtatVerification().Defauts;
  return {Parent, Pieces[0], Pieces[1]};
}

void VerificationFamilleFlottante::EssayerSeances(const TypeCasSeances& K) {
  const auto [Parent, Premiere, Seconde] = FamilleFlottante();
  ASSERT_NE(Parent, 0u);
  ASSERT_EQ(Ligne(Parent).Flottant, 1);
  ASSERT_EQ(Ligne(Parent).NombreSemaines, 52);
  ASSERT_TRUE(EstEtatPlace(Ligne(Premiere).Etat));
  ASSERT_FALSE(EstEtatPlace(Ligne(Seconde).Etat));
  ModifierCours(Premiere, [&](TypeCours& L) {
    L.NombreSemaines = K.Premiere;
    if (!K.DeuxNonPosees) return;
    L.Etat = EC_APoser;
    L.Place = PlaceNonPlacee;
  });
  ModifierCours(Seconde, [&](TypeCours& L) { L.NombreSemaines = K.Seconde; });

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(DefautsDe(Parent), K.Defauts[0]);
  EXPECT_EQ(DefautsDe(Premiere), K.Defauts[1]);
  EXPECT_EQ(DefautsDe(Seconde), K.Defauts[2]);
  EXPECT_EQ(Ligne(Parent).NombreSemaines, 52);
  EXPECT_EQ(Ligne(Seconde).NombreSemaines, K.Seconde);

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ligne(Parent).NombreSemaines, 999);
  EXPECT_EQ(Ligne(Premiere).NombreSemaines, K.PremiereApres);
  EXPECT_EQ(Ligne(Seconde).NombreSemaines, K.SecondeApres);
  EXPECT_TRUE(Listee({GD_NombreSeancesInvalide, 0, "NombreSemaines", "52", "999"}, Ligne(Parent).Ident));
  EXPECT_TRUE(Listee({GD_NombreSeancesInvalide, 2, "NombreSemaines", std::to_string(K.Seconde),
                      std::to_string(K.SecondeApres)},
                     Ligne(Seconde).Ident));
  EXPECT_EQ(Ligne(Parent).SemainesPlacees.EstVide(), K.DeuxNonPosees);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

TEST_F(VerificationFamilleFlottante, LesSeancesNonPoseesSArretentA999) {
  const TypeEnsembleDefauts D13 = BitDefaut(GD_NombreSeancesInvalide);
  EssayerSeances({false, 26, 990, {D13, 0, D13}, 26, 999 - 26});
}

TEST_F(VerificationFamilleFlottante, LaDernierePieceNonPoseeACeQueLesAutresLaissent) {
  const TypeEnsembleDefauts D9 = BitDefaut(GD_DomaineCoursInvalide),
                            D13 = BitDefaut(GD_NombreSeancesInvalide);
  EssayerSeances({true, 500, 600, {D9 | D13, D9, D13}, 500, 499});
}

// A piece left with no week at all is found by mode 1 and deleted by mode 0, listed with its fields
// and its resource rows; its sister left alone, the split is broken up into one simple course that
// keeps her weeks and place.
TEST_F(VerificationBase, UnePieceSansSemaineEstSupprimee) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_EQ(Pieces.size(), 2u);
  const uint32_t Gardee = Pieces[0], Vide = Pieces[1];
  const TypeCours Soeur = Ligne(Gardee);
  ModifierCours(Vide, [](TypeCours& L) {
    L.Semaines = L.SemainesPlacees = TypeDomaineHebdomadaire{};
    L.NombreSemaines = 0;
  });
  const TypeCours Supprimee = Ligne(Vide);
  const size_t RelationsVide = RelationsDe(Vide).size();
  ASSERT_GT(RelationsVide, 0u);

  const auto Avant = Fichiers();
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_TRUE(DefautsDe(Vide) & BitDefaut(GD_NombreSeancesInvalide)) << DefautsDe(Vide);
  EXPECT_EQ(Ligne(Parent).GenreCours, GC_Parent);
  EXPECT_EQ(Ligne(Vide).GenreCours, GC_Piece);
  EXPECT_EQ(Fichiers(), Avant);

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  const auto& L = CorrectionsVerification();
  const auto Supprime = [&](int32_t Genre, int32_t Ident) {
    return std::any_of(L.begin(), L.end(), [&](const TypeCorrectionVerification& C) {
      return C.Genre == Genre && C.Table == "CRS" && C.Ident == Ident && C.Suppression && C.Faite;
    });
  };
  EXPECT_TRUE(Supprime(GD_NombreSeancesInvalide, Supprimee.Ident));
  EXPECT_EQ(std::count_if(L.begin(), L.end(),
                          [](const TypeCorrectionVerification& C) {
                            return C.Genre == GD_NombreSeancesInvalide && C.Table == "RLC" && C.Suppression;
                          }),
            static_cast<std::ptrdiff_t>(RelationsVide));
  // The family's last piece goes into its parent.
  EXPECT_TRUE(Supprime(GD_CompactageInvalide, Soeur.Ident));
  EXPECT_TRUE(EtatVerification().Defauts & BitDefaut(GD_CompactageInvalide));
  const TypeCours Reste = Ligne(Parent);
  EXPECT_EQ(Reste.GenreCours, GC_Simple);
  EXPECT_EQ(Reste.Semaines, Soeur.Semaines);
  EXPECT_EQ(Reste.SemainesPlacees, Soeur.SemainesPlacees);
  EXPECT_EQ(Reste.NombreSemaines, Soeur.NombreSemaines);
  EXPECT_EQ(Reste.Place, Soeur.Place);
  EXPECT_TRUE(RelationsDe(Vide).empty());
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// A family of three pieces keeps the two that hold weeks: the parent's weeks, placed weeks and count
// follow them, nothing broken up.
TEST_F(VerificationBase, UnePieceSansSemaineQuitteUneFamilleDeTrois) {
  const auto [Parent, Pieces] = PremierParent();
  ASSERT_EQ(Pieces.size(), 2u);
  TypeResultatFractionnement Resultat{};
  ASSERT_TRUE(FractionnerCours(static_cast<uint32_t>(Ligne(Pieces[1]).Ident),
                               TypeDomaineHebdomadaire::Semaines(40, 52), 13, Resultat));
  ASSERT_FALSE(VerifierBase(1, false, nullptr)) << EtatVerification().Defauts;
  std::vector<uint32_t> Trois;
  {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
    Trois = PiecesCoursCourant();
  }
  ASSERT_EQ(Trois.size(), 3u);
  const auto Vide = std::find_if(Trois.begin(), Trois.end(), [&](uint32_t K) {
    return Ligne(K).SemainesPlacees == TypeDomaineHebdomadaire::Semaines(40, 52);
  });
  ASSERT_NE(Vide, Trois.end());
  const int32_t Ident = Ligne(*Vide).Ident;
  ModifierCours(*Vide, [](TypeCours& L) {
    L.Semaines = L.SemainesPlacees = TypeDomaineHebdomadaire{};
    L.NombreSemaines = 0;
  });

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  const auto& L = CorrectionsVerification();
  EXPECT_TRUE(std::any_of(L.begin(), L.end(), [&](const TypeCorrectionVerification& C) {
    return C.Genre == GD_NombreSeancesInvalide && C.Table == "CRS" && C.Ident == Ident && C.Suppression;
  }));
  EXPECT_FALSE(EtatVerification().Defauts & BitDefaut(GD_CompactageInvalide));
  const TypeCours P = Ligne(Parent);
  EXPECT_EQ(P.GenreCours, GC_Parent);
  EXPECT_EQ(P.SemainesPlacees, TypeDomaineHebdomadaire::Semaines(1, 39));
  EXPECT_EQ(P.Semaines, TypeDomaineHebdomadaire::Semaines(1, 39));
  EXPECT_EQ(P.NombreSemaines, 39);
  {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
    EXPECT_EQ(PiecesCoursCourant().size(), 2u);
  }
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// ---- The copy before a repair, the corrections listed ---------------------------------------------

class VerificationBaseCopie : public VerificationBase {
 protected:
  // The bytes of the header and table files of the base Radical among Fichiers, by extension.
  static std::map<std::string, std::string> FichiersDeBase(const std::map<std::string, std::string>& Fichiers,
                                                           const std::string& Radical) {
    std::vector<std::string> Extensions = ExtensionsEcrites();
    Extensions.push_back(ExtensionBase);
    std::map<std::string, std::string> Base;
    for (const std::string& Extension : Extensions)
      if (const auto Trouve = Fichiers.find(Radical + Extension); Trouve != Fichiers.end())
        Base[Extension] = Trouve->second;
    return Base;
  }
  std::string Journal() const {
    return std::filesystem::exists(NomJournalErreurs()) ? LireFichierEssai(NomJournalErreurs()) : "";
  }
  // The line of the correction of the duration of course record N.
  std::string LigneDuree(uint32_t N) const {
    return "\tDureeInvalide\tCRS\t" + std::to_string(Ligne(N).Ident) + "\t";
  }
};

// Before its first correction a repair copies the base's files as they stand, byte for byte, to
// "<base>_reparation"; a later repair never replaces that copy but makes "_reparation_2". Every
// correction is listed and the log receives them as one block naming the copy.
TEST_F(VerificationBaseCopie, LaReparationCopieDAbordLesFichiers) {
  DeuxCoursSansDuree();
  const auto Avant = Fichiers();
  const auto Originaux = FichiersDeBase(Avant, "Unite");
  ASSERT_TRUE(Originaux.count(ExtensionBase) && Originaux.count(".CRS"));
  EXPECT_TRUE(FichiersDe("Unite_reparation").empty());

  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Ligne(Premier).Duree, NombrePasParHeure);
  EXPECT_EQ(EtatVerification().Copie, Base("Unite_reparation"));
  EXPECT_TRUE(EtatVerification().SansReparation.empty());
  const auto Apres = Fichiers();
  EXPECT_EQ(FichiersDeBase(Apres, "Unite_reparation"), Originaux);

  const std::string Pas = std::to_string(NombrePasParHeure);
  std::vector<TypeCorrectionVerification> Attendues;
  for (const uint32_t N : {std::min(Premier, Dernier), std::max(Premier, Dernier)}) {
    TypeCorrectionVerification K;
    K.Genre = GD_DureeInvalide;
    K.Table = "CRS";
    K.Ident = Ligne(N).Ident;
    K.Champ = "Duree";
    K.Avant = "0";
    K.Apres = Pas;
    K.Faite = true;
    Attendues.push_back(K);
  }
  std::vector<TypeCorrectionVerification> Faites = CorrectionsVerification();
  for (TypeCorrectionVerification& K : Faites) K.Nom.clear();  // the subject's label
  std::sort(Faites.begin(), Faites.end(), [](const auto& A, const auto& B) { return A.Ident < B.Ident; });
  std::sort(Attendues.begin(), Attendues.end(),
            [](const auto& A, const auto& B) { return A.Ident < B.Ident; });
  EXPECT_EQ(Faites, Attendues);

  const std::string Ecrit = Journal();
  const std::string Titre = "Corrections de la base \"Unite\" le ";
  EXPECT_EQ(Ecrit.rfind(Titre, 0), 0u) << Ecrit;
  EXPECT_NE(Ecrit.find("copi\xE9s dans \"" + Base("Unite_reparation") + "\" :\r\n"), std::string::npos)
      << Ecrit;
  for (const uint32_t N : {Premier, Dernier}) {
    const size_t Debut = Ecrit.find(LigneDuree(N));
    ASSERT_NE(Debut, std::string::npos) << Ecrit;
    EXPECT_NE(Ecrit.find("\tDuree : 0 -> " + Pas + "\r\n", Debut), std::string::npos) << Ecrit;
  }
  EXPECT_EQ(Ecrit.find(Titre, 1), std::string::npos);  // one block

  // A second repair: a copy of its own, the first kept.
  ModifierCours(Premier, [](TypeCours& C) { C.Duree = 0; });
  const auto AvantSeconde = Fichiers();
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(EtatVerification().Copie, Base("Unite_reparation_2"));
  const auto ApresSeconde = Fichiers();
  EXPECT_EQ(FichiersDeBase(ApresSeconde, "Unite_reparation"), Originaux);
  EXPECT_EQ(FichiersDeBase(ApresSeconde, "Unite_reparation_2"), FichiersDeBase(AvantSeconde, "Unite"));
  EXPECT_EQ(CorrectionsVerification().size(), 1u);
  EXPECT_NE(Journal().find(Base("Unite_reparation_2")), std::string::npos);

  // Verifying alone copies nothing and writes no block.
  const std::string JournalAvant = Journal();
  ModifierCours(Premier, [](TypeCours& C) { C.Duree = 0; });
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_TRUE(EtatVerification().Copie.empty());
  EXPECT_TRUE(CorrectionsVerification().empty());
  EXPECT_EQ(FichiersDe("Unite_reparation_3"), std::vector<std::string>{});
  EXPECT_EQ(Journal(), JournalAvant);
}

// A copy that cannot be made (a folder nobody may write to) leaves the base unrepaired: the run only
// verifies, nothing is written, and the log says why.
TEST_F(VerificationBaseCopie, UnDossierEnLectureSeuleLaisseLaBaseNonReparee) {
  EcrireJournalErreurs("Ouvert\r\n");  // the log exists before the folder is closed
  DeuxCoursSansDuree();
  const TypeBlocVerification BlocAvant = BlocVerification;
  auto Avant = Fichiers();
  Serveur.Ordres.clear();
  {
    TNonInscriptible Fige(Dossier.Chemin());
    if (!Fige.Reussi) GTEST_SKIP() << "the file system keeps no immutable flag";
    std::vector<uint32_t> Liste;
    EXPECT_TRUE(VerifierBase(0, false, &Liste));
    EXPECT_EQ(Liste.size(), 2u);  // found and listed as by a verification
  }
  EXPECT_EQ(Ligne(Premier).Duree, 0);
  EXPECT_EQ(Ligne(Dernier).Duree, 0);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(EtatVerification().Copie.empty());
  EXPECT_FALSE(EtatVerification().SansReparation.empty());
  EXPECT_TRUE(CorrectionsVerification().empty());
  EXPECT_EQ(BlocVerification.DateDerniereReparation, BlocAvant.DateDerniereReparation);
  EXPECT_EQ(BlocVerification.NombreDefautsCours, BlocAvant.NombreDefautsCours);
  EXPECT_EQ(Fiche.Marques, 0);
  EXPECT_FALSE(MarquageCoursSuspendu());
  auto Apres = Fichiers();
  const std::string Log = "Unite.LOG";
  const std::string Ecrit = Apres[Log];
  Avant.erase(Log);
  Apres.erase(Log);
  EXPECT_EQ(Apres, Avant);  // no copy left, no file changed
  EXPECT_NE(Ecrit.find("aucune correction faite"), std::string::npos) << Ecrit;
  EXPECT_NE(Ecrit.find("Unite_reparation"), std::string::npos) << Ecrit;
  EXPECT_EQ(Ecrit.find("Corrections de la base"), std::string::npos) << Ecrit;
}

// Rows that still wait to be written (a table file held elsewhere) would not be in the copy: nothing
// is repaired, and the log says so.
TEST_F(VerificationBaseCopie, DesLignesEnAttenteEmpechentLaReparation) {
  DeuxCoursSansDuree();
  FermerFichiersEcritures();
  const TypePauseReessai PauseAvant = DefinirPauseReessai([](uint32_t) {});
  {
    TVerrou Verrou(Dossier / "Unite.CRS");
    const uint32_t Autre = NouveauCours();
    ASSERT_NE(Autre, 0u);
    ASSERT_GT(EcrituresEnAttente(), 0);
    EXPECT_TRUE(VerifierBase(0, false, nullptr));
    EXPECT_EQ(Ligne(Premier).Duree, 0);
    EXPECT_TRUE(EtatVerification().Copie.empty());
    EXPECT_TRUE(FichiersDe("Unite_reparation").empty());
    EXPECT_NE(Journal().find("attendent encore"), std::string::npos) << Journal();
    Verrou.Liberer();
    SynchroniserEcritures();
    EXPECT_EQ(EcrituresEnAttente(), 0);
  }
  DefinirPauseReessai(PauseAvant);
  // Once written, the repair is made.
  EXPECT_TRUE(VerifierBase(0, false, nullptr));
  EXPECT_EQ(Ligne(Premier).Duree, NombrePasParHeure);
  EXPECT_EQ(EtatVerification().Copie, Base("Unite_reparation"));
}

// A base upgraded in memory, write-through off, keeps its former files in the copies of its
// conversion: the repair makes none of its own and its block says so.
TEST_F(VerificationBaseCopie, UneConversionNeFaitPasDeCopie) {
  DeuxCoursSansDuree();
  const auto Avant = Fichiers();
  EcritureImmediate = false;
  const bool Trouve = VerifierBase(0, false, nullptr);
  EcritureImmediate = true;
  EXPECT_TRUE(Trouve);
  EXPECT_EQ(Ligne(Premier).Duree, NombrePasParHeure);
  EXPECT_TRUE(EtatVerification().Copie.empty());
  EXPECT_TRUE(FichiersDe("Unite_reparation").empty());
  EXPECT_EQ(CorrectionsVerification().size(), 2u);
  EXPECT_NE(Journal().find("sans copie de r\xE9paration :\r\n"), std::string::npos) << Journal();
  auto Apres = Fichiers();
  Apres.erase("Unite.LOG");
  EXPECT_EQ(Apres, Avant);
}

// ---- Assignments to families and unavailabilities -----------------------------------------------

// A class assigned to a family of teachers, a teacher twice in one family, an unavailability past the
// grid and the year: a repair deletes the two assignments and brings the row back into the grid,
// listing each; the verify-only modes list the same rows and change nothing. None is a defect.
TEST_F(VerificationBaseCopie, AffectationsEtIndisponibilitesSelonLeMode) {
  const uint32_t P1 = Ressource("PR001"), P2 = Ressource("PR002"), Classe = Ressource("6e A");
  ASSERT_TRUE(CreerFamille(1, "Equipes"));
  const uint32_t Famille = TableFamilles.NumeroCourant();
  ASSERT_TRUE(CreerSousFamille("Matin", Famille));
  const uint32_t Matin = TableSousFamilles.NumeroCourant();
  ASSERT_TRUE(CreerSousFamille("Soir", Famille));
  const uint32_t Soir = TableSousFamilles.NumeroCourant();
  ASSERT_TRUE(CreerRelationFamille(Matin, P1));
  ASSERT_TRUE(CreerRelationFamille(Soir, P2));
  const uint32_t Doublon = TableRelationsFamilles.NumeroCourant();
  ASSERT_TRUE(CreerRelationFamille(Matin, Classe));
  const uint32_t Invalide = TableRelationsFamilles.NumeroCourant();
  {
    TRetourPosition Retour(TableRelationsFamilles);
    ASSERT_TRUE(XiAllerA(TableRelationsFamilles.Magasin(), Doublon));
    TableRelationsFamilles.Ligne().Element = P1;  // P1 in Matin and Soir
    ASSERT_TRUE(XiModifier(TableRelationsFamilles.Magasin()));
  }
  const int32_t IdentDoublon = static_cast<int32_t>(TableRelationsFamilles.IdentDe(Doublon, 0));
  const int32_t IdentInvalide = static_cast<int32_t>(TableRelationsFamilles.IdentDe(Invalide, 0));
  ASSERT_TRUE(SaisirIndisponibilite(P2, CT_IRS, 2, GenreIndispoStricte, Semaines(1, 5), 4));
  uint32_t Indispo = 0;
  for (const uint32_t N : TableIndisponibilitesRessources.Tous())
    if (XiAllerA(TableIndisponibilitesRessources.Magasin(), N) &&
        TableIndisponibilitesRessources.Ligne().Element == P2)
      Indispo = N;
  ASSERT_NE(Indispo, 0u);
  TypeDomaineHebdomadaire HorsAnnee = Semaines(1, 5);
  HorsAnnee.Inclure(54);
  {
    TRetourPosition Retour(TableIndisponibilitesRessources);
    ASSERT_TRUE(XiAllerA(TableIndisponibilitesRessources.Magasin(), Indispo));
    TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
    I.PlaceDebut = static_cast<uint32_t>(NombrePlaces) + 7;
    I.PlaceFin = static_cast<uint32_t>(NombrePlaces) + 3;
    I.Domaine = HorsAnnee;
    ASSERT_TRUE(XiModifier(TableIndisponibilitesRessources.Magasin()));
  }
  const int32_t IdentIndispo = static_cast<int32_t>(TableIndisponibilitesRessources.IdentDe(Indispo, 0));
  const uint32_t Derniere = static_cast<uint32_t>(NombrePlaces) - 1;
  const auto Lignes = [&] {
    std::vector<std::pair<int32_t, bool>> L;
    for (const TypeCorrectionVerification& K : CorrectionsVerification()) {
      EXPECT_EQ(K.Genre, -1);
      L.emplace_back(K.Ident, K.Suppression);
    }
    return L;
  };
  const std::vector<std::pair<int32_t, bool>> Trouvees = {
      {IdentInvalide, true}, {IdentDoublon, true}, {IdentIndispo, false}};

  for (const uint8_t Mode : {1, 2}) {
    SCOPED_TRACE(Mode);
    const auto Avant = Fichiers();
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(Mode, false)));
    EXPECT_EQ(Lignes(), Trouvees);
    for (const TypeCorrectionVerification& K : CorrectionsVerification()) EXPECT_FALSE(K.Faite);
    EXPECT_TRUE(XiAllerA(TableRelationsFamilles.Magasin(), Doublon));
    EXPECT_TRUE(XiAllerA(TableRelationsFamilles.Magasin(), Invalide));
    ASSERT_TRUE(XiAllerA(TableIndisponibilitesRessources.Magasin(), Indispo));
    EXPECT_EQ(TableIndisponibilitesRessources.Ligne().PlaceFin, Derniere + 4);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Fichiers(), Avant);
  }

  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Lignes(), Trouvees);
  for (const TypeCorrectionVerification& K : CorrectionsVerification()) EXPECT_TRUE(K.Faite);
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RFM, Sup}, {CT_RFM, Sup}, {CT_IRS, Mod}}));
  EXPECT_FALSE(XiAllerA(TableRelationsFamilles.Magasin(), Doublon));
  EXPECT_FALSE(XiAllerA(TableRelationsFamilles.Magasin(), Invalide));
  ASSERT_TRUE(XiAllerA(TableIndisponibilitesRessources.Magasin(), Indispo));
  const TypeIndisponibilite I = TableIndisponibilitesRessources.Ligne();
  EXPECT_EQ(I.PlaceFin, Derniere);
  EXPECT_EQ(I.PlaceDebut, Derniere);
  EXPECT_EQ(I.Domaine, Semaines(1, 5));
  EXPECT_EQ(EtatVerification().Copie, Base("Unite_reparation"));
  const std::string Ecrit = Journal();
  EXPECT_NE(Ecrit.find("\t\tRFM\t" + std::to_string(IdentInvalide) + "\t\tsupprim\xE9 : Element " +
                       std::to_string(Classe) + ", Famille " + std::to_string(Famille) +
                       " \"Equipes\", SousFamille " + std::to_string(Matin) + "\r\n"),
            std::string::npos)
      << Ecrit;
  EXPECT_NE(Ecrit.find("\t\tIRS\t" + std::to_string(IdentIndispo) + "\t\tPlaces : " +
                       std::to_string(Derniere + 8) + "-" + std::to_string(Derniere + 4) + " (1-5, 54) -> " +
                       std::to_string(Derniere) + "-" + std::to_string(Derniere) + " (1-5)\r\n"),
            std::string::npos)
      << Ecrit;
  // What is left: the first assignment of P1, valid.
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_TRUE(CorrectionsVerification().empty());
}

// ---- Course-resource rows and relations between resources -----------------------------------------

// The record of the relation between resource records A and B (0 none); positions kept.
uint32_t RelationRessources(uint32_t A, uint32_t B) {
  TRetourPosition Retour(TableRelationsRessources);
  const std::vector<uint32_t> N = TableRelationsRessources.LignesSi(
      [&](const TypeRelationRessources& R) { return R.Ressource1 == A && R.Ressource2 == B; });
  return N.empty() ? 0 : N.front();
}

// A relation from resource record A to B written straight into the table, whatever their kinds; its
// record (0 refused).
uint32_t InsererRelationRessources(uint32_t A, uint32_t B) {
  const auto GenreDe = [](uint32_t R) {
    TRetourPosition Retour(TableRessources);
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    return TableRessources.Ligne().Genre;
  };
  const uint8_t Genre1 = GenreDe(A), Genre2 = GenreDe(B);
  TRetourPosition Retour(TableRelationsRessources);
  TypeRelationRessources& L = TableRelationsRessources.Ligne();
  std::memset(&L, 0, sizeof L);
  L.Principale = 1;
  L.Ressource1 = A;
  L.Genre1 = Genre1;
  L.Ressource2 = B;
  L.Genre2 = Genre2;
  return TableRelationsRessources.Inserer() ? TableRelationsRessources.NumeroCourant() : 0;
}

// A course-resource row whose course or resource is gone: found on the run alone (kind 28), nothing
// changed; a repair removes it and lists it; nothing is left to find.
TEST_F(VerificationBase, UneRelationDeCoursOuDeRessourceDisparuEstRetiree) {
  const auto [Cours, Salle] = CoursAvecSalle();
  ASSERT_NE(Cours, 0u);
  const std::vector<std::pair<const char*, std::function<void(TypeRelationCours&)>>> Cas{
      {"course gone", [](TypeRelationCours& R) { R.Cours = 0x7FFFFF; }},
      {"resource gone", [](TypeRelationCours& R) { R.Ressource = 0x7FFFFF; }},
  };
  const size_t DuCours = RelationsDe(Cours).size();
  for (const auto& [Quoi, Endommager] : Cas) {
    SCOPED_TRACE(Quoi);
    const uint32_t N = DoublerRelation(Salle, LigneRelation(Salle).Semaines);
    ASSERT_NE(N, 0u);
    ModifierRelation(N, Endommager);
    const TypeRelationCours Endommagee = LigneRelation(N);
    const auto Avant = Fichiers();
    for (const uint8_t Mode : {1, 2}) {
      EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(Mode, false)));
      EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_RelationCoursInvalide));
      EXPECT_EQ(EtatVerification().NombreDefautsAutres, 1);
      EXPECT_EQ(EtatVerification().NombreDefautsCours, 0);
      EXPECT_TRUE(Serveur.Ordres.empty());
      EXPECT_EQ(Fichiers(), Avant);
    }
    EXPECT_EQ(LigneRelation(N).Ident, Endommagee.Ident);

    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
    EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RLC, Sup}}));
    EXPECT_EQ(TableRelationsCours.ChercherIdent(IndexIdentRelationCours, 0, Endommagee.Ident), 0u);
    EXPECT_EQ(RelationsDe(Cours).size(), DuCours);
    ASSERT_EQ(CorrectionsVerification().size(), 1u);
    const TypeCorrectionVerification& K = CorrectionsVerification()[0];
    EXPECT_EQ(K.Genre, GD_RelationCoursInvalide);
    EXPECT_EQ(K.Table, "RLC");
    EXPECT_EQ(K.Ident, static_cast<int32_t>(Endommagee.Ident));
    EXPECT_TRUE(K.Suppression && K.Faite);
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)))
        << "still finds " << EtatVerification().Defauts;
  }
}

// The verify-only modes end the walk over the course-resource rows at the run's first defect; a
// repair goes through every row.
TEST_F(VerificationBase, LaVerificationSeuleSArreteALaPremiereRelationOrpheline) {
  const auto [Cours, Salle] = CoursAvecSalle();
  ASSERT_NE(Cours, 0u);
  for (const uint32_t Perdue : {0x7FFFF0u, 0x7FFFF1u}) {
    const uint32_t N = DoublerRelation(Salle, LigneRelation(Salle).Semaines);
    ASSERT_NE(N, 0u);
    ModifierRelation(N, [Perdue](TypeRelationCours& R) { R.Cours = Perdue; });
  }
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().NombreDefautsAutres, 1);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(EtatVerification().NombreDefautsAutres, 2);
  EXPECT_EQ(CorrectionsVerification().size(), 2u);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;

  // A course found defective first leaves the rows unseen in the verify-only modes.
  const uint32_t N = DoublerRelation(Salle, LigneRelation(Salle).Semaines);
  ASSERT_NE(N, 0u);
  ModifierRelation(N, [](TypeRelationCours& R) { R.Cours = 0x7FFFF2; });
  ModifierCours(CoursSimpleExtreme(true), [](TypeCours& C) { C.Duree = 0; });
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_DureeInvalide));
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_DureeInvalide) | BitDefaut(GD_RelationCoursInvalide));
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
}

// A relation between resources whose kinds do not go together is found on its first resource (kind
// 22), nothing changed; a repair deletes it and lists it; nothing is left to find.
TEST_F(VerificationBase, UneRelationEntreRessourcesDeGenresIncompatiblesEstSupprimee) {
  const std::vector<std::pair<std::string, std::string>> Cas{
      {"PR001", "PR002"}, {"PR001", "S101"},   {"LATIN", "PR001"}, {"6e A", "6e B"},
      {"6e A", "S101"},   {"6e A G1", "6e B"}, {"S101", "PR001"},  {"S101", "6e A G1"},
  };
  for (const auto& [De, Vers] : Cas) {
    SCOPED_TRACE(De + " -> " + Vers);
    const uint32_t A = Ressource(De), B = Ressource(Vers);
    ASSERT_NE(A, 0u);
    ASSERT_NE(B, 0u);
    ASSERT_EQ(RelationRessources(A, B), 0u);
    const uint32_t N = InsererRelationRessources(A, B);
    ASSERT_NE(N, 0u);
    const int32_t Ident = TableRelationsRessources.IdentDe(N, offsetof(TypeRelationRessources, Ident));
    const auto Avant = Fichiers();
    for (const uint8_t Mode : {1, 2}) {
      EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(Mode, false)));
      EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_RelationRessourceInvalide));
      EXPECT_EQ(EtatVerification().NombreDefautsRessources, 1);
      EXPECT_TRUE(Serveur.Ordres.empty());
      EXPECT_EQ(Fichiers(), Avant);
    }
    {
      TRetourPosition Retour(TableRessources);
      ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), A));
      EXPECT_EQ(LireDefauts(TableRessources.Ligne().DefautsVerification),
                BitDefaut(GD_RelationRessourceInvalide));
    }

    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
    const auto O = Ordres();
    EXPECT_NE(std::find(O.begin(), O.end(), TypeOrdreAttendu{CT_RLR, Sup}), O.end());
    EXPECT_EQ(RelationRessources(A, B), 0u);
    ASSERT_EQ(CorrectionsVerification().size(), 1u);
    const TypeCorrectionVerification& K = CorrectionsVerification()[0];
    EXPECT_EQ(K.Genre, GD_RelationRessourceInvalide);
    EXPECT_EQ(K.Table, "RLR");
    EXPECT_EQ(K.Ident, Ident);
    EXPECT_TRUE(K.Suppression && K.Faite);
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)))
        << "still finds " << EtatVerification().Defauts;
  }
}

// ---- The resources --------------------------------------------------------------------------------

class VerificationRessources : public VerificationBase {
 protected:
  // Modes 1 and 2 find Genre alone, Nombre times, on the resources, changing nothing; mode 0 mends it, each
  // correction of that kind listed; a second mode-1 run finds nothing.
  void VerifierEtReparer(uint32_t Genre, int16_t Nombre = 1) {
    const auto Avant = Fichiers();
    for (const uint8_t Mode : {1, 2}) {
      SCOPED_TRACE(Mode);
      EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(Mode, false)));
      EXPECT_EQ(EtatVerification().Defauts, BitDefaut(Genre));
      EXPECT_EQ(EtatVerification().NombreDefautsRessources, Nombre);
      EXPECT_TRUE(Serveur.Ordres.empty());
      EXPECT_EQ(Fichiers(), Avant);
    }
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
    EXPECT_EQ(EtatVerification().Defauts, BitDefaut(Genre));
    EXPECT_FALSE(Serveur.Ordres.empty());
    Faites = CorrectionsVerification();
    EXPECT_FALSE(Faites.empty());
    for (const TypeCorrectionVerification& K : Faites) {
      EXPECT_EQ(K.Genre, static_cast<int32_t>(Genre));
      EXPECT_TRUE(K.Faite);
    }
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)))
        << "still finds " << EtatVerification().Defauts;
  }
  // The corrections of the repair.
  std::vector<TypeCorrectionVerification> Faites;
  static TypeRessource LigneRessource(uint32_t N) {
    TRetourPosition Retour(TableRessources);
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), N));
    return TableRessources.Ligne();
  }
  static int32_t IdentDeRessource(uint32_t N) {
    return TableRessources.IdentDe(N, offsetof(TypeRessource, Ident));
  }
  // Deletes the current row of Table from the store alone.
  template <class L>
  static void Effacer(TTableUnite<L>& Table, uint32_t N) {
    TRetourPosition Retour(Table);
    ASSERT_TRUE(XiAllerA(Table.Magasin(), N));
    ASSERT_TRUE(XiSupprimer(Table.Magasin()));
  }
};

// A resource of a kind above the rooms' is deleted (kind 32).
TEST_F(VerificationRessources, UnGenreInconnuEstSupprime) {
  const uint32_t N = NouvelleRessource(GR_Professeur, "INCONNU");
  ASSERT_NE(N, 0u);
  const int32_t Ident = IdentDeRessource(N);
  ModifierRessource(N, [](TypeRessource& R) { R.Genre = 7; });
  VerifierEtReparer(GD_GenreInvalide);
  EXPECT_EQ(RessourceDIdent(static_cast<uint32_t>(Ident)), 0u);
  ASSERT_FALSE(Faites.empty());
  EXPECT_TRUE(Faites[0].Suppression);
  EXPECT_EQ(Faites[0].Ident, Ident);
}

// Resources with an empty name (kind 26): with a code, the code becomes the name, or
// "##Récupération§§" when another of the kind bears it (numbered when that is taken too); with no
// code, a second blank one is deleted, and so is a group with no member and no course.
TEST_F(VerificationRessources, UnNomVide) {
  ASSERT_NE(NouvelleRessource(GR_Professeur, "PRIS"), 0u);
  struct TypeCas {
    const char* Quoi;
    uint8_t Genre;
    const char* Code;        // of the new resource
    const char* CodeApres;   // the code then written over it ("" none)
    const char* NomAttendu;  // nullptr: deleted
  };
  const std::vector<TypeCas> Cas{
      {"code", GR_Professeur, "NOMME", "NOMME", "NOMME"},
      {"code taken as a name", GR_Professeur, "AUTRE", "PRIS",
       "##R\xE9"
       "cup\xE9"
       "ration\xA7\xA7"},
      {"recovery name taken too", GR_Professeur, "AUTRE2", "PRIS",
       "##R\xE9"
       "cup\xE9"
       "ration\xA7\xA7_2"},
      {"no code", GR_Salle, "VIDE", "", nullptr},
      {"group with nothing", GR_Groupe, "SEUL", "SEUL", nullptr},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t N = NouvelleRessource(K.Genre, K.Code);
    ASSERT_NE(N, 0u);
    const int32_t Ident = IdentDeRessource(N);
    ModifierRessource(N, [&](TypeRessource& R) {
      R.Nom[0] = 0;
      EcrireChaineCourte(R.Code, K.CodeApres);
      if (K.CodeApres[0] == 0) EcrireChaineCourte(R.Prenom, "x");  // not the kind's blank row's key
    });
    VerifierEtReparer(GD_NomRessourceVide);
    const uint32_t Apres = RessourceDIdent(static_cast<uint32_t>(Ident));
    if (!K.NomAttendu) {
      EXPECT_EQ(Apres, 0u);
      continue;
    }
    ASSERT_NE(Apres, 0u);
    EXPECT_EQ(VueChaineCourte(LigneRessource(Apres).Nom), K.NomAttendu);
    ASSERT_EQ(Faites.size(), 1u);
    EXPECT_EQ(Faites[0].Apres, K.NomAttendu);
    EXPECT_EQ(Faites[0].Table, "RES");
  }
}

// A teacher in a partition (kind 25) is taken out of it.
TEST_F(VerificationRessources, UnProfesseurNEstDansAucunePartition) {
  const uint32_t N = Ressource("PR001");
  ASSERT_NE(N, 0u);
  ModifierRessource(N, [](TypeRessource& R) { R.IdentPartition = 5; });
  VerifierEtReparer(GD_NumeroPartitionInvalide);
  EXPECT_EQ(LigneRessource(N).IdentPartition, 0);
  ASSERT_EQ(Faites.size(), 1u);
  EXPECT_EQ(Faites[0].Avant, "5");
  EXPECT_EQ(Faites[0].Apres, "0");
}

// A class that lost its unnamed partition (kind 31) has it again.
TEST_F(VerificationRessources, UneClasseRetrouveSaPartitionSansNom) {
  const uint32_t Classe = Ressource("6e A");
  ASSERT_NE(Classe, 0u);
  uint32_t Partition = 0;
  {
    TRetourPosition Retour(TablePartitions);
    ASSERT_TRUE(TrouverPartitionDeClasse(Classe, ""));
    Partition = TablePartitions.NumeroCourant();
  }
  Effacer(TablePartitions, Partition);
  VerifierEtReparer(GD_PartitionSansNom);
  TRetourPosition Retour(TablePartitions);
  EXPECT_TRUE(TrouverPartitionDeClasse(Classe, ""));
  ASSERT_EQ(Faites.size(), 1u);
  EXPECT_EQ(Faites[0].Table, "PRT");
}

// A named resource that lost its relation with itself (kind 22) has it again.
TEST_F(VerificationRessources, UneRessourceRetrouveSaRelationAvecElleMeme) {
  const uint32_t N = Ressource("PR002");
  ASSERT_NE(N, 0u);
  const uint32_t Relation = RelationRessources(N, N);
  ASSERT_NE(Relation, 0u);
  Effacer(TableRelationsRessources, Relation);
  VerifierEtReparer(GD_RelationRessourceInvalide);
  EXPECT_NE(RelationRessources(N, N), 0u);
  ASSERT_EQ(Faites.size(), 1u);
  EXPECT_EQ(Faites[0].Table, "RLR");
  EXPECT_EQ(Faites[0].Champ, "Ajout");
}

// A part related to other classes (kind 22, once for each, the blank class among them) loses those
// relations, in the order of their rows, and no other part loses any; a part whose class lost its
// relation to it (kind 22) has it again.
TEST_F(VerificationRessources, UnePartieNEstRelieeQuASaClasse) {
  const uint32_t Classe = Ressource("6e A"), Autre = Ressource("6e B"), Partie = Ressource("6e A G1"),
                 Voisine = Ressource("6e B G1");
  for (const uint32_t N : {Classe, Autre, Partie, Voisine}) ASSERT_NE(N, 0u);
  uint32_t Blanche = 0;
  {
    TRetourPosition Retour(TableRessources);
    const std::vector<uint32_t> Blanches = TableRessources.LignesSi(
        [](const TypeRessource& L) { return L.Genre == GR_Classe && L.Nom[0] == 0 && L.Code[0] == 0; });
    ASSERT_FALSE(Blanches.empty());
    Blanche = Blanches.front();
  }
  const uint32_t DeLAutre = InsererRelationRessources(Autre, Partie),
                 DeLaBlanche = InsererRelationRessources(Blanche, Partie);
  ASSERT_NE(DeLAutre, 0u);
  ASSERT_NE(DeLaBlanche, 0u);
  const int32_t Idents[] = {
      TableRelationsRessources.IdentDe(std::min(DeLAutre, DeLaBlanche), offsetof(TypeRelationRessources, Ident)),
      TableRelationsRessources.IdentDe(std::max(DeLAutre, DeLaBlanche), offsetof(TypeRelationRessources, Ident))};
  VerifierEtReparer(GD_RelationRessourceInvalide, 2);
  EXPECT_EQ(RelationRessources(Autre, Partie), 0u);
  EXPECT_EQ(RelationRessources(Blanche, Partie), 0u);
  EXPECT_NE(RelationRessources(Autre, Voisine), 0u);
  ASSERT_EQ(Faites.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(Faites[i].Suppression);
    EXPECT_EQ(Faites[i].Ident, Idents[i]);
  }

  const uint32_t DeLaClasse = RelationRessources(Classe, Partie);
  ASSERT_NE(DeLaClasse, 0u);
  Effacer(TableRelationsRessources, DeLaClasse);
  VerifierEtReparer(GD_RelationRessourceInvalide);
  EXPECT_NE(RelationRessources(Classe, Partie), 0u);
  ASSERT_EQ(Faites.size(), 1u);
  EXPECT_EQ(Faites[0].Champ, "Ajout");
}

// A first name belongs to teachers alone (kind 27): another resource's is cleared; when its key is
// then taken, it takes the first free name numbered from 2, cut to 26 characters before the number.
TEST_F(VerificationRessources, UnPrenomNEstQuAuxProfesseurs) {
  const uint32_t Professeur = Ressource("PR001");
  ASSERT_NE(Professeur, 0u);
  ModifierRessource(Professeur, [](TypeRessource& L) { EcrireChaineCourte(L.Prenom, "Jean"); });
  ASSERT_FALSE(VerifierBase(1, false, nullptr)) << "a teacher's first name: " << EtatVerification().Defauts;

  const std::string Long = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters, the most a name holds
  struct TypeCas {
    const char* Quoi;
    uint8_t Genre;
    std::string Code, Nom;
    bool Pris;  // another resource of the kind bears the key without the first name
    std::string NomAttendu;
  };
  const std::vector<TypeCas> Cas{
      {"key free", GR_Salle, "SEULE", "SEULE", false, "SEULE"},
      {"key taken", GR_Salle, "DOUBLE", "DOUBLE", true, "DOUBLE_2"},
      {"numbered name taken too", GR_Salle, "DOUBLE", "DOUBLE", false, "DOUBLE_3"},
      {"a group", GR_Groupe, "LATIN", "LATIN", false, "LATIN_2"},
      {"a long name", GR_Salle, "LONG", Long, true, Long.substr(0, 26) + "_2"},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    if (K.Pris) {
      ASSERT_TRUE(CreerRessource(K.Genre, K.Code, K.Nom, true, 0, ""));
    }
    ASSERT_TRUE(CreerRessource(K.Genre, K.Code, K.Nom, true, 0, "x"));
    const uint32_t N = TableRessources.NumeroCourant();
    VerifierEtReparer(GD_ReserveAuxProfesseurs);
    const TypeRessource L = LigneRessource(N);
    EXPECT_EQ(VueChaineCourte(L.Prenom), "");
    EXPECT_EQ(VueChaineCourte(L.Nom), K.NomAttendu);
    ASSERT_EQ(Faites.size(), K.NomAttendu == K.Nom ? 1u : 2u);
    EXPECT_EQ(Faites[0].Champ, "Prenom");
    EXPECT_EQ(Faites[0].Avant, "x");
    if (Faites.size() == 2) {
      EXPECT_EQ(Faites[1].Champ, "Nom");
      EXPECT_EQ(Faites[1].Apres, K.NomAttendu);
    }
  }
}

// With every numbered name taken as well, a first name stays where it is, signalled by every run:
// never a second row of one key.
TEST_F(VerificationRessources, UnPrenomResteQuandAucunNomNEstLibre) {
  ASSERT_TRUE(CreerRessource(GR_Salle, "P", "PLEINE", false, 0, ""));
  for (int Numero = 2; Numero <= 999; ++Numero)
    ASSERT_TRUE(CreerRessource(GR_Salle, "P", "PLEINE_" + std::to_string(Numero), false, 0, "")) << Numero;
  ASSERT_TRUE(CreerRessource(GR_Salle, "P", "PLEINE", false, 0, "x"));
  const uint32_t N = TableRessources.NumeroCourant();
  for (const uint8_t Mode : {0, 1}) {
    SCOPED_TRACE(Mode);
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(Mode, false)));
    EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_ReserveAuxProfesseurs));
    EXPECT_EQ(EtatVerification().NombreDefautsRessources, 1);
    EXPECT_TRUE(CorrectionsVerification().empty());
    EXPECT_EQ(VueChaineCourte(LigneRessource(N).Prenom), "x");
    EXPECT_EQ(VueChaineCourte(LigneRessource(N).Nom), "PLEINE");
  }
}

// The grants of access to room record Salle.
size_t AccesDe(uint32_t Salle) {
  TRetourPosition Retour(TableAccesRestreints);
  return TableAccesRestreints
      .LignesSi([Salle](const TypeAccesLimiteRessource& A) { return A.Ressource == Salle; })
      .size();
}

// A room with no owner is open to everybody (kind 15): its protection flag is cleared and each grant
// of access to it deleted, each signalled once in every mode; a room with an owner keeps both.
TEST_F(VerificationRessources, UneSalleSansProprietaireNEstPasProtegee) {
  const uint32_t Salle = Ressource("S101"), Gardee = Ressource("S102");
  ASSERT_NE(Salle, 0u);
  ASSERT_NE(Gardee, 0u);
  ModifierRessource(Gardee, [](TypeRessource& L) {
    L.Protection = 1;
    EcrireChaineCourte(L.Proprietaire, "ABC");
  });
  ASSERT_TRUE(DefinirAccesLimite(Gardee, ModeAccesUtilisateur, "DEF"));
  ASSERT_FALSE(VerifierBase(1, false, nullptr)) << "a room with an owner: " << EtatVerification().Defauts;

  ModifierRessource(Salle, [](TypeRessource& L) {
    L.Protection = 1;
    L.Proprietaire[0] = 0;
  });
  ASSERT_TRUE(DefinirAccesLimite(Salle, ModeAccesUtilisateur, "ABC"));
  ASSERT_TRUE(DefinirAccesLimite(Salle, ModeAccesGroupe, "Professeurs"));
  VerifierEtReparer(GD_ProtectionInvalide, 3);
  EXPECT_EQ(LigneRessource(Salle).Protection, 0);
  EXPECT_EQ(AccesDe(Salle), 0u);
  EXPECT_EQ(LigneRessource(Gardee).Protection, 1);
  EXPECT_EQ(AccesDe(Gardee), 1u);
  ASSERT_EQ(Faites.size(), 3u);
  EXPECT_EQ(Faites[0].Table, "RES");
  EXPECT_EQ(Faites[0].Champ, "Protection");
  for (const size_t i : {1u, 2u}) {
    EXPECT_EQ(Faites[i].Table, "RRU");
    EXPECT_TRUE(Faites[i].Suppression);
  }

  // The flag alone, with no grant.
  ModifierRessource(Salle, [](TypeRessource& L) { L.Protection = 2; });
  VerifierEtReparer(GD_ProtectionInvalide);
  EXPECT_EQ(LigneRessource(Salle).Protection, 0);
}

// The records of the classes named "##Récupération§§".
std::vector<uint32_t> ClassesRecuperation() {
  TRetourPosition Retour(TableRessources);
  return TableRessources.LignesSi([](const TypeRessource& L) {
    return L.Genre == GR_Classe && VueChaineCourte(L.Nom) ==
                                       "##R\xE9"
                                       "cup\xE9"
                                       "ration\xA7\xA7";
  });
}

// The class of part record Partie (0 none).
uint32_t ClasseDe(uint32_t Partie) {
  return RessourceDeRattachementDe(Partie) == Partie ? 0 : RessourceDeRattachementDe(Partie);
}

// A named part that belongs to no named class (kind 22, once per part) joins the unnamed partition
// of the class "##Récupération§§", made once for all, and is related to it; its relations with what
// it belonged to go, and so do those of its former class; a key taken there gets a numbered name.
TEST_F(VerificationRessources, UnePartieSansClasseRejointLaClasseDeRecuperation) {
  const uint32_t A1 = Ressource("6e A G1"), A2 = Ressource("6e A G2"), B1 = Ressource("6e B G1"),
                 B2 = Ressource("6e B G2"), ClasseB = Ressource("6e B");
  for (const uint32_t N : {A1, A2, B1, B2, ClasseB}) ASSERT_NE(N, 0u);
  uint32_t Blanche = 0;
  {
    TRetourPosition Retour(TableRessources);
    const std::vector<uint32_t> Blanches = TableRessources.LignesSi(
        [](const TypeRessource& L) { return L.Genre == GR_Classe && L.Nom[0] == 0 && L.Code[0] == 0; });
    ASSERT_FALSE(Blanches.empty());
    Blanche = Blanches.front();
  }
  const std::string NomA1(VueChaineCourte(LigneRessource(A1).Nom)),
      NomB1(VueChaineCourte(LigneRessource(B1).Nom)), NomB2(VueChaineCourte(LigneRessource(B2).Nom));
  struct TypeCas {
    const char* Quoi;
    std::function<void()> Endommager;
    std::vector<uint32_t> Parties;
    int16_t Nombre;
    std::vector<std::string> NomsAttendus;
  };
  const std::vector<TypeCas> Cas{
      {"its partition gone",
       [&] { ModifierRessource(A1, [](TypeRessource& L) { L.IdentPartition = 999; }); },
       {A1},
       1,
       {NomA1}},
      {"its partition given to the blank class",
       [&] {
         TRetourPosition Retour(TablePartitions);
         ASSERT_TRUE(TrouverPartitionDeRessource(B1));
         const uint32_t P = TablePartitions.NumeroCourant();
         TRetourPosition RetourRelations(TableRelationsRessources);
         ASSERT_NE(InsererRelationRessources(Blanche, B1), 0u);
         ASSERT_TRUE(XiAllerA(TablePartitions.Magasin(), P));
         TablePartitions.Ligne().Classe = Blanche;
         ASSERT_TRUE(XiModifier(TablePartitions.Magasin()));
       },
       {B1, B2},
       2,
       {NomB1, NomB2}},
      {"its name taken there",
       [&] {
         ModifierRessource(A2, [&](TypeRessource& L) {
           EcrireChaineCourte(L.Nom, NomA1);
           EcrireChaineCourte(L.Code, "6e A G1");
           L.IdentPartition = 999;
         });
       },
       {A2},
       1,
       {NomA1 + "_2"}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    K.Endommager();
    for (const uint32_t P : K.Parties) ASSERT_EQ(ClasseDe(P), K.Quoi == Cas[1].Quoi ? Blanche : 0u);
    VerifierEtReparer(GD_RelationRessourceInvalide, K.Nombre);
    const std::vector<uint32_t> Recuperation = ClassesRecuperation();
    ASSERT_EQ(Recuperation.size(), 1u);
    for (size_t i = 0; i < K.Parties.size(); ++i) {
      const uint32_t P = K.Parties[i];
      EXPECT_EQ(ClasseDe(P), Recuperation[0]);
      EXPECT_NE(RelationRessources(Recuperation[0], P), 0u);
      EXPECT_EQ(VueChaineCourte(LigneRessource(P).Nom), K.NomsAttendus[i]);
      EXPECT_EQ(RelationRessources(Blanche, P), 0u);
      EXPECT_EQ(RelationRessources(ClasseB, P), 0u);
    }
  }
}

// Every right, but that of creating a class.
class TDroitsSansCreerClasse final : public TDroitsServeur {
 public:
  bool PeutCreerDiplome() override { return false; }
};

// When the class "##Récupération§§" cannot be made (here the right to create a class is missing),
// a part without a class stays as it is, signalled again by the next run.
TEST_F(VerificationRessources, UnePartieResteSansClasseQuandLaRecuperationNePeutEtreCreee) {
  const uint32_t Partie = Ressource("6e A G1");
  ASSERT_NE(Partie, 0u);
  ModifierRessource(Partie, [](TypeRessource& L) { L.IdentPartition = 999; });
  TDroitsSansCreerClasse Droits;
  IDroitsRequete* Avant = EnregistrerDroitsRequete(&Droits);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, false)));
  EXPECT_EQ(Statut(), 1);
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_RelationRessourceInvalide));
  EXPECT_EQ(EtatVerification().NombreDefautsRessources, 1);
  EXPECT_TRUE(ClassesRecuperation().empty());
  EXPECT_EQ(LigneRessource(Partie).IdentPartition, 999);
  EXPECT_TRUE(CorrectionsVerification().empty());
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_RelationRessourceInvalide));
  EnregistrerDroitsRequete(Avant);
}

// ---- Links between parts ------------------------------------------------------------------------------

// The link between resource records A and B written straight into the table, both ways; the record of
// the row (A, B).
uint32_t InsererLien(uint32_t A, uint32_t B) {
  TRetourPosition Retour(TableLiensPartie);
  uint32_t Premier = 0;
  for (const auto& [X, Y] : {std::pair{A, B}, std::pair{B, A}}) {
    TypeLienPartie& L = TableLiensPartie.Ligne();
    L = TypeLienPartie{};
    L.Obligatoire = 1;
    L.Ressource1 = X;
    L.Ressource2 = Y;
    if (!TableLiensPartie.Inserer()) return 0;
    if (Premier == 0) Premier = TableLiensPartie.NumeroCourant();
  }
  return Premier;
}

bool Lies(uint32_t A, uint32_t B) {
  uint8_t Obligatoire = 0;
  return LienPartieExiste(A, B, Obligatoire);
}

// A link that may not stand (kind 33): a class with its own part, or parts of two classes unless
// the students are managed and the two share one. Found once per link, on its first end; a repair
// deletes both rows, each listed.
TEST_F(VerificationRessources, UnLienEntrePartiesQuiNePeutTenir) {
  const uint32_t ClasseA = Ressource("6e A"), A1 = Ressource("6e A G1"), A2 = Ressource("6e A G2"),
                 B1 = Ressource("6e B G1"), B2 = Ressource("6e B G2");
  for (const uint32_t N : {ClasseA, A1, A2, B1, B2}) ASSERT_NE(N, 0u);
  // Given back however the test ends.
  struct TGestionRendue {
    TypeBooleen Avant = GestionParEleves;
    ~TGestionRendue() { GestionParEleves = Avant; }
  } GestionRendue;
  // A student in 6e A G2 and 6e B G2.
  ASSERT_TRUE(CreerEleve("COMMUN", "Eleve", 0));
  const uint32_t Eleve = TableEleves.NumeroCourant();
  ASSERT_TRUE(CreerRelationRessourceEleve(A2, Eleve));
  ASSERT_TRUE(CreerRelationRessourceEleve(B2, Eleve));
  struct TypeCas {
    const char* Quoi;
    uint32_t A, B;
    bool GestionParEleves;
    bool Valide;
  };
  const std::vector<TypeCas> Cas{
      {"a class and its own part", ClasseA, A1, true, false},
      {"its own part and the class", A1, ClasseA, true, false},
      {"parts of two classes", A1, B1, true, false},
      {"a common student, students managed", A2, B2, true, true},
      {"a common student, students not managed", A2, B2, false, false},
      {"a class and a part of another", ClasseA, B1, true, false},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    GestionParEleves = K.GestionParEleves;
    if (!Lies(K.A, K.B)) {
      ASSERT_NE(InsererLien(K.A, K.B), 0u);
    }
    if (K.Valide) {
      EXPECT_FALSE(VerifierBase(1, false, nullptr)) << EtatVerification().Defauts;
      continue;
    }
    VerifierEtReparer(GD_LienPartiesInvalide);
    EXPECT_FALSE(Lies(K.A, K.B));
    ASSERT_EQ(Faites.size(), 2u);
    for (const TypeCorrectionVerification& F : Faites) {
      EXPECT_EQ(F.Table, "LPP");
      EXPECT_TRUE(F.Suppression);
    }
  }
}

// ---- Relations between subjects and the tables' own row checks -----------------------------------

// A relation between subjects naming a subject that is gone, and the rows that their tables' own
// checks find, signal no defect: the verify-only modes list them and change nothing (mode 2 ends a
// table's walk at its first), a repair deletes them, listed and written through.
TEST_F(VerificationBase, LesLignesQueLeursTablesTrouventFautives) {
  uint32_t Matiere = 0;
  {
    TRetourPosition Retour(TableMatieres);
    ASSERT_TRUE(XiAllerAuPremier(TableMatieres.Magasin(), 0));
    Matiere = TableMatieres.NumeroCourant();
  }
  struct TypeCas {
    const char* Quoi;
    int32_t Table;
    const char* Extension;
    std::function<bool(uint32_t Perdu)> Inserer;  // a faulty row naming the missing record Perdu
    bool ParTable;                                // mode 2 ends the walk at the first
  };
  const std::vector<TypeCas> Cas{
      {"subjects", CT_RLM, "RLM",
       [Matiere](uint32_t Perdu) {
         TRetourPosition Retour(TableRelationsMatieres);
         TableRelationsMatieres.Ligne() = TypeRelationMatieres{0, Matiere, Perdu};
         return TableRelationsMatieres.Inserer();
       },
       false},
      {"contribution periods", CT_RAP, "RAP",
       [](uint32_t Perdu) {
         TRetourPosition Retour(TableRelationsApportPeriode);
         TableRelationsApportPeriode.Ligne() = TypeRelationApportPeriode{};
         TableRelationsApportPeriode.Ligne().Ressource = Perdu;
         TableRelationsApportPeriode.Ligne().Apport = Perdu;
         return TableRelationsApportPeriode.Inserer();
       },
       true},
      {"cursus modules", CT_RCM, "RCM",
       [](uint32_t Perdu) {
         TRetourPosition Retour(TableRelationsCursusModule);
         TableRelationsCursusModule.Ligne() = TypeRelationCursusModule{0, Perdu, Perdu};
         return TableRelationsCursusModule.Inserer();
       },
       true},
      {"subject contributions", CT_PAM, "PAM",
       [](uint32_t Perdu) {
         TRetourPosition Retour(TableApportsMatiere);
         TableApportsMatiere.Ligne() = TypeApportMatiere{};
         TableApportsMatiere.Ligne().Matiere = Perdu;
         TableApportsMatiere.Ligne().Element = Perdu;
         return TableApportsMatiere.Inserer();
       },
       true},
  };
  const auto DeLaTable = [](const char* Extension) {
    std::vector<TypeCorrectionVerification> R;
    for (const TypeCorrectionVerification& K : CorrectionsVerification())
      if (K.Table == Extension) R.push_back(K);
    return R;
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    ASSERT_TRUE(K.Inserer(0x7FFFF0));
    ASSERT_TRUE(K.Inserer(0x7FFFF1));
    const auto Avant = Fichiers();
    for (const uint8_t Mode : {1, 2}) {
      SCOPED_TRACE(Mode);
      EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(Mode, false)));
      EXPECT_EQ(EtatVerification().Defauts, 0u);
      const auto Trouvees = DeLaTable(K.Extension);
      EXPECT_EQ(Trouvees.size(), Mode == 2 && K.ParTable ? 1u : 2u);
      for (const TypeCorrectionVerification& F : Trouvees) {
        EXPECT_EQ(F.Genre, -1);
        EXPECT_FALSE(F.Faite);
      }
      EXPECT_TRUE(Serveur.Ordres.empty());
      EXPECT_EQ(Fichiers(), Avant);
    }
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(0, false)));
    EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{K.Table, Sup}, {K.Table, Sup}}));
    const auto Faites = DeLaTable(K.Extension);
    ASSERT_EQ(Faites.size(), 2u);
    for (const TypeCorrectionVerification& F : Faites) EXPECT_TRUE(F.Suppression && F.Faite);
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)));
    EXPECT_TRUE(CorrectionsVerification().empty());
  }
}

}  // namespace essai_VerificationBase

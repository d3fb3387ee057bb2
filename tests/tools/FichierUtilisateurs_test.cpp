// The controller's users file: what it refuses, what it keeps, and how it is rewritten.
#include "tools/controleur/FichierUtilisateurs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/DossierTemporaire.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "tools/controleur/OutilsControleur.h"

namespace {

// Checks how the controller's users file is loaded, added to and rewritten, by comparing text with
// the tables filled from it. Text enters through a file written by Ecrire, whose mode counts, or
// straight through LireTexteFichierUtilisateurs, which adds to what the tables hold. A lookup that
// succeeds leaves its record in the matching table object, so a field is checked after the lookup
// that selects it. Where a load is refused, both the message and the tables are checked.
class FichierUtilisateurs : public BaseUtilisateursEssai {
 protected:
  // Each call replaces the same file. The mode is set by chmod after the write, so the umask takes
  // no bits from it; the unnamed stream closes at the end of its statement, so the text is
  // complete before a loader opens it.
  std::string Ecrire(const std::string& Texte, mode_t Mode) {
    const std::string Chemin = Dossier.Chemin() + "/utilisateurs";
    std::ofstream(Chemin) << Texte;
    chmod(Chemin.c_str(), Mode);
    return Chemin;
  }
  static std::string Lire(const std::string& Chemin) {
    std::ifstream Flux(Chemin);
    std::stringstream Texte;
    Texte << Flux.rdbuf();
    return Texte.str();
  }
  static int NombreUtilisateurs() {
    int n = 0;
    ParcourirUtilisateurs([&] {
      ++n;
      return false;
    });
    return n;
  }
  TDossierTemporaire Dossier;
};

// An assignment line gives its number, profile, group and user: the last one ties user 1 to group
// 10 on profile 5.
const char Manuel[] =
    "# by hand\n"
    "profil\t5\tPlanning\t7000\n"
    "groupe\t10\t0\tAdministration\n"
    "groupe\t11\t3\tConsultation\n"
    "affectation\t1\t5\t10\t1\n";

TEST_F(FichierUtilisateurs, AFileOthersMayReadIsRefusedAndLoadsNothing) {
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(7, "OLD", "old")));
  // The line itself is well formed, so 0644 alone can cause the refusal. User 7, added beforehand,
  // shows that a refused load also clears what the tables held.
  const std::string Chemin = Ecrire("groupe\t10\t0\tAdministration\n", 0644);
  std::string Erreur;
  EXPECT_FALSE(ChargerFichierUtilisateurs(Chemin, Erreur));
  EXPECT_NE(Erreur.find("0600"), std::string::npos) << Erreur;
  EXPECT_FALSE(TrouverGroupeUtilisateurs(10));
  EXPECT_FALSE(TrouverUtilisateur(7));
}

TEST_F(FichierUtilisateurs, ALineNotUnderstoodIsNamedAndLeavesTheTablesEmpty) {
  for (const char* Ligne : {"groupe\t10\t4\tKind four\n", "utilisateur\t1\tABCD\tlogin\t0\t1\t00\tName\n",
                            "affectation\t1\t5\t10\t99\n", "autre\t1\n"}) {
    const std::string Chemin = Ecrire(std::string("profil\t5\tPlanning\t7000\n") + Ligne, 0600);
    std::string Erreur;
    EXPECT_FALSE(ChargerFichierUtilisateurs(Chemin, Erreur)) << Ligne;
    EXPECT_NE(Erreur.find("ligne 2 "), std::string::npos) << Erreur;
    EXPECT_FALSE(TrouverProfilServeurParNumero(5)) << Ligne;
  }
}

TEST_F(FichierUtilisateurs, UsersAddedKeepOnlyCodedPasswordsAndSurviveARewrite) {
  // The users first: the assignment of the hand-written lines names user 1.
  TypeNouvelUtilisateur Nouveau{"ADM", "admin", "", true};
  std::string Erreur;
  ASSERT_TRUE(AjouterUtilisateurFichier(Nouveau, "Zebra-Secret", Erreur)) << Erreur;
  ASSERT_TRUE(AjouterUtilisateurFichier({"CON", "reader", "A Reader", false}, "", Erreur)) << Erreur;
  EXPECT_FALSE(AjouterUtilisateurFichier({"XYZ", "reader", "", false}, "x", Erreur));
  // Thirteen characters are refused where the twelve of Zebra-Secret were taken; the line before
  // repeats the login of CON.
  EXPECT_FALSE(AjouterUtilisateurFichier({"LNG", "long", "", false}, std::string(13, 'p'), Erreur));
  ASSERT_TRUE(LireTexteFichierUtilisateurs(Manuel, Erreur)) << Erreur;

  const std::string Chemin = Ecrire("ancien contenu\n", 0600);
  ASSERT_TRUE(EnregistrerFichierUtilisateurs(Chemin, Erreur)) << Erreur;
  const std::string Texte = Lire(Chemin);
  // Both spellings are searched, since a file holding the password upper-cased would pass the
  // first search.
  EXPECT_EQ(Texte.find("Zebra"), std::string::npos);
  EXPECT_EQ(Texte.find("ZEBRA"), std::string::npos);
  struct stat Etat {};
  ASSERT_EQ(stat(Chemin.c_str(), &Etat), 0);
  EXPECT_EQ(Etat.st_mode & 0777, 0600u);
  // Replaced at once: no temporary file stays beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dossier.Chemin()), {}), 1);

  ASSERT_TRUE(ChargerFichierUtilisateurs(Chemin, Erreur)) << Erreur;
  // The reloaded tables must write the same text again. Loading replaces the tables, so the count
  // below stays 2 instead of becoming 4.
  EXPECT_EQ(TexteFichierUtilisateurs(), Texte);
  EXPECT_EQ(NombreUtilisateurs(), 2);
  ASSERT_TRUE(TrouverUtilisateurParCode("ADM"));
  EXPECT_EQ(TableUtilisateurs->MotDePasse->GetTexte(), "Zebra-Secret");
  EXPECT_EQ(TableUtilisateurs->Administrateur, 1);
  ASSERT_TRUE(TrouverUtilisateurParCode("CON"));
  EXPECT_EQ(TableUtilisateurs->Numero, 2);
  EXPECT_TRUE(EstMotDePasseVide(*TableUtilisateurs->MotDePasse));
  EXPECT_EQ(TableUtilisateurs->Nom.Texte(), "A Reader");
  ASSERT_TRUE(TrouverGroupeUtilisateurSurProfil(1, 5)) << Texte;
  EXPECT_EQ(TableGroupesUtilisateurs->Genre(), GGU_Administration);
  ASSERT_TRUE(TrouverProfilServeurParNumero(5));
  EXPECT_EQ(TableProfilsServeurs->Port(), "7000");
}

// A user added with a group is assigned to it on that profile, after the assignments there are; a
// profile or group not in the file refuses the user whole.
TEST_F(FichierUtilisateurs, AUserAddedWithAGroupIsAssignedOrNotAddedAtAll) {
  std::string Erreur;
  ASSERT_TRUE(AjouterUtilisateurFichier({"ADM", "admin", "", true}, "a", Erreur)) << Erreur;
  ASSERT_TRUE(LireTexteFichierUtilisateurs(Manuel, Erreur)) << Erreur;
  // Each pair has one half that exists: group 11 with the unknown profile 6, then profile 5 with
  // the unknown group 12.
  for (const auto& [Profil, Groupe] : {std::pair{6, 11}, std::pair{5, 12}}) {
    TypeNouvelUtilisateur Refuse{"REF", "refused", "", false, Profil, Groupe};
    EXPECT_FALSE(AjouterUtilisateurFichier(Refuse, "r", Erreur)) << Profil << " " << Groupe;
    EXPECT_NE(Erreur.find("pas de profil " + std::to_string(Profil)), std::string::npos) << Erreur;
  }
  EXPECT_FALSE(TrouverUtilisateurParCode("REF"));
  TypeNouvelUtilisateur Lecteur{"LEC", "lecteur", "", false, 5, 11};
  ASSERT_TRUE(AjouterUtilisateurFichier(Lecteur, "l", Erreur)) << Erreur;
  ASSERT_TRUE(TrouverUtilisateurParCode("LEC"));
  const int32_t Numero = TableUtilisateurs->Numero;
  ASSERT_TRUE(TrouverGroupeUtilisateurSurProfil(Numero, 5));
  EXPECT_EQ(TableGroupesUtilisateurs->Numero(), 11);
  // Manuel already uses assignment number 1, so the new one takes 2, followed by profile 5, group
  // 11 and the user.
  EXPECT_NE(TexteFichierUtilisateurs().find("affectation\t2\t5\t11\t" + std::to_string(Numero) + "\n"),
            std::string::npos)
      << TexteFichierUtilisateurs();
}

// A profile written by hand may name its base and its host; a line past them is not understood.
TEST_F(FichierUtilisateurs, AProfileLineMayNameItsBaseAndHost) {
  struct TypeCas {
    const char* Ligne;
    bool Lu;
    const char* Base;
    const char* Hote;
  };
  // The rows have four, five, six and seven fields; the first three are read, with a missing base
  // or host left empty.
  for (const TypeCas& Cas : std::initializer_list<TypeCas>{
           {"profil\t5\tDemo\t49501\n", true, "", ""},
           {"profil\t5\tDemo\t49501\t/srv/demo.SMP\n", true, "/srv/demo.SMP", ""},
           {"profil\t5\tDemo\t49501\t/srv/demo.SMP\tposte\n", true, "/srv/demo.SMP", "poste"},
           {"profil\t5\tDemo\t49501\t/srv/demo.SMP\tposte\tplus\n", false, "", ""}}) {
    std::string Erreur;
    EXPECT_EQ(LireTexteFichierUtilisateurs(Cas.Ligne, Erreur), Cas.Lu) << Cas.Ligne;
    if (!Cas.Lu) continue;
    ASSERT_TRUE(TrouverProfilServeurParNumero(5)) << Cas.Ligne;
    EXPECT_EQ(TableProfilsServeurs->FichierBase(), Cas.Base);
    EXPECT_EQ(TableProfilsServeurs->NomHote(), Cas.Hote);
    EXPECT_EQ(TableProfilsServeurs->Port(), "49501");
    // Reading text adds to the tables, so profile 5 is removed before the next row brings its own.
    ASSERT_TRUE(ChargerFichierUtilisateurs(Ecrire("", 0600), Erreur)) << Erreur;  // empties the tables
  }
}

}  // namespace

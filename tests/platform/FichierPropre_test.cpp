/*
 * Checks that opening or making a file by its name is refused when a link, a FIFO, a folder or
 * another account's file stands there, and that a folder others can write to is refused as well.
 * Tables of cases clear a fixed name, plant something under it, call the platform code and compare
 * both the outcome and the text of the refusal. The parts about another account run only as root,
 * since they need chown. The last test sends the lock, trace, creation and settings writers
 * against the same planted links, so one that opened files without the check would show up.
 */
#include "platform/FichierPropre.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/FichierVerrou.h"
#include "platform/FluxFichier.h"
#include "platform/Reglages.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using plateforme::TypeEchecFichierPropre;
using plateforme::TypeRefusFichierPropre;

// The account "nobody", for files that another account owns; 0 when this test cannot make them.
uid_t AutreCompte() {
  // Only root may give a file away, and getpwnam returns null when the account is missing. Zero
  // can mean "none" because it is root's own number, never another account here.
  const passwd* Nobody = getpwnam("nobody");
  return geteuid() == 0 && Nobody ? Nobody->pw_uid : 0;
}

// What each thing planted under a file's name gives the helper, opened for appending and for reading.
TEST(FichierPropre, UnLienUnFifoOuLeFichierDUnAutreSontRefuses) {
  TDossierTemporaire T;
  const std::string Chemin = T / "f";
  EcrireFichierEssai(T / "cible", "cible");
  struct Cas {
    const char* Nom;
    std::function<void()> Planter;
    // The refusals expected when opening to append and when opening to read.
    TypeRefusFichierPropre Ecriture, Lecture;
    // Text the failure message must contain; an empty string is found in any message, so it asks
    // for nothing.
    const char* Dit;
  };
  const Cas Table[] = {
      // Made by the write, then read.
      {"absent", [] {}, TypeRefusFichierPropre::RFP_Aucun, TypeRefusFichierPropre::RFP_Aucun, ""},
      {"ordinaire", [&] { EcrireFichierEssai(Chemin, "x"); }, TypeRefusFichierPropre::RFP_Aucun,
       TypeRefusFichierPropre::RFP_Aucun, ""},
      {"lien", [&] { fs::create_symlink(T / "cible", Chemin); }, TypeRefusFichierPropre::RFP_Lien,
       TypeRefusFichierPropre::RFP_Lien, "symbolic link"},
      // Created where it points, were it followed.
      {"lien pendant", [&] { fs::create_symlink(T / "nouveau", Chemin); }, TypeRefusFichierPropre::RFP_Lien,
       TypeRefusFichierPropre::RFP_Lien, "symbolic link"},
      // Never waited on, reader or not.
      {"fifo", [&] { ASSERT_EQ(mkfifo(Chemin.c_str(), 0644), 0); }, TypeRefusFichierPropre::RFP_PasUnFichier,
       TypeRefusFichierPropre::RFP_PasUnFichier, "not a regular file"},
      {"dossier", [&] { fs::create_directory(Chemin); }, TypeRefusFichierPropre::RFP_PasUnFichier,
       TypeRefusFichierPropre::RFP_PasUnFichier, "not a regular file"},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    // Removes a link itself and not its target, takes a folder as well as a file, and does not
    // fail when nothing is there.
    fs::remove_all(Chemin);
    C.Planter();
    for (const bool Ecrire : {true, false}) {
      TypeEchecFichierPropre Echec;
      const int Fd =
          plateforme::OuvrirFichierPropre(Chemin, Ecrire ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY, 0644, Echec);
      const TypeRefusFichierPropre Attendu = Ecrire ? C.Ecriture : C.Lecture;
      EXPECT_EQ(Echec.Refus, Attendu) << Ecrire;
      EXPECT_EQ(Fd >= 0, Attendu == TypeRefusFichierPropre::RFP_Aucun) << Ecrire;
      if (Fd >= 0) {
        // Opening a FIFO can wait for its other end unless O_NONBLOCK is given, but a caller that
        // gets a regular file must not inherit the flag.
        EXPECT_EQ(fcntl(Fd, F_GETFL) & O_NONBLOCK, 0) << "left non-blocking";
        close(Fd);
      }
      EXPECT_NE(plateforme::TexteEchecFichierPropre(Chemin, Echec).find(C.Dit), std::string::npos);
    }
    // Checked after both openings of each case: appending through a link would have changed
    // "cible", and O_CREAT through the dangling one would have made "nouveau".
    EXPECT_EQ(LireFichierEssai(T / "cible"), "cible");
    EXPECT_FALSE(fs::exists(T / "nouveau"));
  }

  // Another account's file: never written, read all the same.
  if (const uid_t Autre = AutreCompte()) {
    fs::remove_all(Chemin);
    EcrireFichierEssai(Chemin, "autre");
    // A group of -1 leaves the group as it is; only the owner changes.
    ASSERT_EQ(chown(Chemin.c_str(), Autre, static_cast<gid_t>(-1)), 0);
    TypeEchecFichierPropre Echec;
    // Root may write to any file, so the kernel would allow this opening: the refusal can come
    // only from the helper's own comparison of owners.
    EXPECT_LT(plateforme::OuvrirFichierPropre(Chemin, O_WRONLY | O_APPEND, 0, Echec), 0);
    EXPECT_EQ(Echec.Refus, TypeRefusFichierPropre::RFP_AutreCompte);
    EXPECT_NE(plateforme::TexteEchecFichierPropre(Chemin, Echec).find("another account"), std::string::npos);
    const int Fd = plateforme::OuvrirFichierPropre(Chemin, O_RDONLY, 0, Echec);
    EXPECT_GE(Fd, 0);
    if (Fd >= 0) close(Fd);
  }
}

// A folder where the programs make files is refused when another account may change its entries.
TEST(FichierPropre, UnDossierQuUnAutrePeutEcrireEstRefuse) {
  TDossierTemporaire T;
  const std::string D = T / "d";
  struct Cas {
    const char* Nom;
    std::function<void()> Preparer;
    const char* Dit;  // null: accepted
  };
  // The modes are set with chmod because the umask would cut those given at creation. A missing
  // name and a plain file give no refusal here, while 1777 is refused although its sticky bit
  // restricts who may delete entries.
  const Cas Table[] = {
      {"absent", [] {}, nullptr},
      {"0700", [&] { fs::create_directory(D), chmod(D.c_str(), 0700); }, nullptr},
      {"0755", [&] { fs::create_directory(D), chmod(D.c_str(), 0755); }, nullptr},
      {"not a folder", [&] { EcrireFichierEssai(D, "x"); }, nullptr},
      {"0775", [&] { fs::create_directory(D), chmod(D.c_str(), 0775); }, "group or others may write"},
      {"1777", [&] { fs::create_directory(D), chmod(D.c_str(), 01777); }, "group or others may write"},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    fs::remove_all(D);
    C.Preparer();
    // An empty string means accepted. A refusal must begin with the folder's path and ": ", which
    // rfind from position 0 tests.
    const std::string Refus = plateforme::RefusDossierPropre(D);
    if (C.Dit)
      EXPECT_EQ(Refus.rfind(D + ": ", 0) == 0 && Refus.find(C.Dit) != std::string::npos, true) << Refus;
    else
      EXPECT_EQ(Refus, "");
  }
  if (const uid_t Autre = AutreCompte()) {
    fs::remove_all(D);
    fs::create_directory(D);
    ASSERT_EQ(chown(D.c_str(), Autre, static_cast<gid_t>(-1)), 0);
    EXPECT_NE(plateforme::RefusDossierPropre(D).find("owned by another account"), std::string::npos);
  }
}

// Every writer of the platform that makes or extends a file by its name: a link planted there (to a
// file, or to nowhere) is refused and its target is neither changed nor made.
class FichierPropreEcrivains : public TEssaiAvecReglages {};

TEST_F(FichierPropreEcrivains, AucunNeSuitUnLienPlante) {
  struct Cas {
    const char* Nom;
    std::string Fichier;  // the name the writer uses
    std::function<bool(std::string&)> Ecrire;  // false, with the reason, when refused
  };
  // The fixture points KY_REGLAGES at its temporary folder, so this path lies there and not in the
  // machine's real store. The local name hides the fixture's member Reglages; the folder is still
  // reached through Dossier.
  const std::string Reglages = plateforme::FichierReglages(plateforme::TypeNiveauReglages::Machine);
  const Cas Table[] = {
      {"verrou marque", Dossier / "Base.verrou",
       [&](std::string& Raison) {
         plateforme::TFichierVerrou Verrou;
         std::string Precedent;
         // The mark is written only once the lock is held. The reason is copied before Verrou goes
         // out of scope, which also releases the lock for the next call.
         const bool Tenu = Verrou.Prendre(Dossier / "Base.verrou", true) && Verrou.Marquer("123\n", Precedent);
         Raison = Verrou.Raison();
         return Tenu;
       }},
      {"trace", Dossier / "trace.txt",
       [&](std::string& Raison) { return plateforme::AjouterAuFichier(Dossier / "trace.txt", "ligne\n", Raison); }},
      {"creation", Dossier / "Base.PON",
       [&](std::string& Raison) {
         plateforme::TFluxFichier Flux;
         const bool Ouvert = Flux.Ouvrir(Dossier / "Base.PON", plateforme::ModeCreation);
         Raison = Flux.Raison();
         return Ouvert;
       }},
      {"verrou des reglages", Reglages + ".verrou",
       [&](std::string& Raison) {
         // The link is planted on the lock file beside the settings file, not on the settings file
         // itself, so a refused lock must make the whole write fail.
         const bool Ecrit = plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Machine, "K", "v",
                                                            plateforme::TypeValeurReglage::Entier(1)) ==
                            plateforme::TypeResultatReglage::Reussi;
         // The settings functions return only a result code, so the reason is fetched separately,
         // right after the write it belongs to.
         Raison = plateforme::RaisonEchecReglages();
         return Ecrit;
       }},
  };
  const std::string Cible = Dossier / "cible";
  for (const Cas& C : Table) {
    for (const bool Pendant : {false, true}) {
      SCOPED_TRACE(std::string(C.Nom) + (Pendant ? " (lien pendant)" : ""));
      // The previous turn ended with a successful write, which can leave an ordinary file under
      // this name, and create_symlink fails on a name already taken.
      fs::remove(C.Fichier);
      // The target is removed on both turns and made again only when the link is not to dangle.
      fs::remove(Cible);
      if (!Pendant) EcrireFichierEssai(Cible, "cible");
      fs::create_symlink(Cible, C.Fichier);
      std::string Raison;
      EXPECT_FALSE(C.Ecrire(Raison));
      // The reason must name the link's own path, not that of its target.
      EXPECT_NE(Raison.find(C.Fichier + ": a symbolic link"), std::string::npos) << Raison;
      // is_symlink looks at the name without following it, so this fails if the writer replaced
      // the link with a file of its own.
      EXPECT_TRUE(fs::is_symlink(C.Fichier));
      if (Pendant)
        EXPECT_FALSE(fs::exists(Cible));
      else
        EXPECT_EQ(LireFichierEssai(Cible), "cible");
      // Once the link is gone, the writer works.
      fs::remove(C.Fichier);
      // The same call must now succeed, which shows that the link alone caused the refusal and
      // that a refusal leaves nothing behind to block later writes.
      EXPECT_TRUE(C.Ecrire(Raison)) << Raison;
    }
  }
}

}  // namespace

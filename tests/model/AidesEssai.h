// What the tests of the table layer share: a message box that answers what the test says and
// remembers what it was asked, a file made unwritable even for root, and a file's lock held as
// another server would hold it.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FluxFichier.h"
#include "runtime/Dialogues.h"

// A box that answers what the test says and remembers what it was asked.
class TDialoguesEssai final : public IDialogues {
 public:
  explicit TDialoguesEssai(int32_t Reponse) : FReponse(Reponse) {}
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Demandes.push_back(Demande);
    return FReponse;
  }
  void ExecuterAvecPatience(std::string_view Texte, const std::function<void()>& Routine) override {
    Patiences.emplace_back(Texte);
    Routine();
  }
  std::vector<TypeDemandeMessage> Demandes;
  std::vector<std::string> Patiences;  // the texts of the wait screens shown

 private:
  int32_t FReponse;
};

// Registers a box for the test's length (null: nobody can be asked), unasked boxes captured.
class TBoiteInstallee {
 public:
  explicit TBoiteInstallee(IDialogues* Dialogues)
      : FAvant(EnregistrerDialogues(Dialogues)), FTraceAvant(DefinirTraceDialogues(Capturer)) {
    Lignes().clear();
  }
  ~TBoiteInstallee() {
    EnregistrerDialogues(FAvant);
    DefinirTraceDialogues(FTraceAvant);
  }
  static std::vector<std::string>& Lignes() {
    static std::vector<std::string> L;
    return L;
  }

 private:
  static void Capturer(std::string_view Ligne) { Lignes().emplace_back(Ligne); }
  IDialogues* FAvant;
  TypeTraceDialogues FTraceAvant;
};

// Makes a file or folder unwritable even for root (immutable attribute), undone at the end. Unset
// when the file system refuses: the test then says so and is skipped.
class TNonInscriptible {
 public:
  explicit TNonInscriptible(const std::string& Chemin) : FChemin(Chemin) {
    ::chmod(Chemin.c_str(), std::filesystem::is_directory(Chemin) ? 0555 : 0444);
    if (::access(Chemin.c_str(), W_OK) != 0) {
      Reussi = true;
      return;
    }
    Reussi = Drapeau(true) && ::access(Chemin.c_str(), W_OK) != 0;
    FImmuable = Reussi;
  }
  ~TNonInscriptible() {
    if (FImmuable) Drapeau(false);
    ::chmod(FChemin.c_str(), std::filesystem::is_directory(FChemin) ? 0755 : 0644);
  }
  bool Reussi = false;

 private:
  bool Drapeau(bool Mettre) {
    const int fd = ::open(FChemin.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int Drapeaux = 0;
    bool Ok = ::ioctl(fd, FS_IOC_GETFLAGS, &Drapeaux) == 0;
    if (Ok) {
      Drapeaux = Mettre ? (Drapeaux | FS_IMMUTABLE_FL) : (Drapeaux & ~FS_IMMUTABLE_FL);
      Ok = ::ioctl(fd, FS_IOC_SETFLAGS, &Drapeaux) == 0;
    }
    ::close(fd);
    return Ok;
  }
  std::string FChemin;
  bool FImmuable = false;
};


// Holds the exclusive lock of a file as another server would, until released.
class TVerrou {
 public:
  explicit TVerrou(const std::string& Chemin) {
    EXPECT_TRUE(FFlux.Ouvrir(Chemin, plateforme::ModeLectureEcriture | plateforme::PartageExclusif)) << FFlux.Raison();
  }
  void Liberer() { FFlux.Fermer(); }

 private:
  plateforme::TFluxFichier FFlux;
};

#include "base/VersionProgramme.h"

#include <gtest/gtest.h>

#include "objectdb/localisation/Traduction.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_version_programme {

namespace {

TEST(VersionProgramme, VersionDuProgramme) {
  const TypeVersion V = VersionProgramme();
  EXPECT_EQ(V.Texte, "CORVALA");
  EXPECT_EQ((std::vector<uint32_t>{V.Majeur, V.Mineur, V.Release, V.Build}), (std::vector<uint32_t>{5, 0, 6, 1}));
}

TEST(VersionProgramme, TexteDUneVersion) {
  const std::string Serveur = TraduireCle("SupVersionServeur");
  const std::string Net = TraduireCle("SupVersionNet");
  const std::string Controleur = TraduireCle("SupVersionControleur");
  const TypeVersion Programme = VersionProgramme();
  const TypeVersion Ancienne{"BASE", 3, 5, 2, 9};
  const TypeVersion Six{"X", 6, 2, 0, 0};
  const TypeVersion SansNom{"", 4, 1, 0, 0};
  const struct {
    const TypeVersion& Version;
    int32_t Parties;
    bool Edition;
    TypeGenreProcess Genre;
    bool Nom;
    std::string Attendu;
  } Cas[] = {
      {Programme, 4, true, GP_Serveur, true, "CORVALA " + Serveur + " 2007 - 0.6.1"},
      {Programme, 0, true, GP_Serveur, true, "CORVALA " + Serveur + " "},
      {Programme, 2, true, GP_Inconnu, true, "CORVALA " + Serveur + " 2007 - 0"},  // unknown counts as server
      {Programme, 1, true, GP_Controleur, false, " " + Controleur + " 2007"},
      {Programme, 3, true, GP_Relais, true, "CORVALA" + Net + " 2007 - 0.6"},  // no blank before the relay's word
      {Programme, 2, true, GP_ServeurHttp, true, "CORVALA2007 - 0"},           // a kind without a word
      {Programme, 2, false, GP_Serveur, true, "CORVALA 2007 - 0"},
      {Ancienne, 2, false, GP_Serveur, false, " 3.5"},
      {Ancienne, 4, false, GP_Serveur, false, " 3.5.2.9"},
      {Six, 1, false, GP_Serveur, false, " 6 - 2"},  // one part of a plain major shows the minor
      {SansNom, 2, false, GP_Serveur, true, " 2006 - 1"},
  };
  for (const auto& C : Cas)
    EXPECT_EQ(FormaterVersion(C.Version, C.Parties, C.Edition, C.Genre, C.Nom), C.Attendu) << C.Attendu;
}

}  // namespace

}  // namespace essai_version_programme

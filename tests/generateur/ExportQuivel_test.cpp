// The nineteen files of the export for Quivel, written from the generator's unit base and from an
// empty base and read back by an independent reader (tests/base/LireExportQuivel.py, dbfread); and a
// failing export, which leaves the previous set as it was.
#include "base/ExportQuivel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/VersionProgramme.h"
#include "model/resources/Eleves.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsRessources.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/generateur/LectureQuivelEssai.h"
#include "tests/platform/LimiteFichiers.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

using essai_generateur::TEssaiBaseUnite;
using namespace essai_quivel;
namespace fs = std::filesystem;

std::string Date(TypeDateHeure Jour) {
  int Annee = 0, Mois = 0, J = 0;
  DecoderDate(Jour, Annee, Mois, J);
  char Texte[16];
  std::snprintf(Texte, sizeof Texte, "%04d%02d%02d", Annee, Mois, J);
  return Texte;
}

std::string Rang(void* Table, uint32_t N, int32_t Index) {
  return std::to_string(XiPositionEnregistrement(Table, N, Index));
}

// Every file of a folder (hidden ones included) with its bytes.
std::map<std::string, std::string> Contenu(const std::string& Dossier) {
  std::map<std::string, std::string> Tous;
  for (const auto& Entree : fs::directory_iterator(Dossier))
    Tous[Entree.path().filename()] = Entree.is_regular_file() ? LireFichierEssai(Entree.path()) : "<dossier>";
  return Tous;
}

void ExporterToutesLesLignes() {
  EnsembleVider(CoursExportes);
  void* T = TableCours.Magasin();
  for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0))
    EnsembleAjouter(TableCours.NumeroCourant(), CoursExportes);
}

template <class R, class F>
void ModifierLigne(TTableUnite<R>& Table, uint32_t N, F&& Changer) {
  TRetourPosition Retour(Table);
  ASSERT_TRUE(XiAllerA(Table.Magasin(), N));
  Changer(Table.Ligne());
  ASSERT_TRUE(XiModifier(Table.Magasin()));
}

class ExportQuivel : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    DateExportQuivel = ParametresBase->PremiereDate() + 10;
    fs::create_directory(Export);
  }
  void TearDown() override {
    EnsembleVider(CoursExportes);
    TEssaiBaseUnite::TearDown();
  }
  bool Exporter() {
    TypeParametreEcritureDBase Parametre{Export + "/", false};
    EcrireTablesQuivel(Parametre);
    return Parametre.Reussi;
  }
  const std::string Export = Dossier / "quivel";
};

TEST_F(ExportQuivel, BaseUniteLueParUnLecteurIndependant) {
  // What the unit base lacks: a course off the grid, a student with an accented name, a country, a
  // class and thirteen groups (LATIN and twelve more over "6e A"). Its weightings are the defaults.
  const uint32_t Hors = NouveauCours();
  ASSERT_NE(Hors, 0u);
  ModifierCours(Hors, [](TypeCours& C) { C.Place = NombrePlaces; });
  const uint32_t Classe = Ressource("6e A");
  ASSERT_NE(Classe, 0u);
  std::set<uint32_t> Groupes = {Ressource("LATIN")};
  for (int n = 1; n <= 12; ++n) {
    const std::string Code = "G" + std::to_string(100 + n);
    ASSERT_TRUE(CreerRessource(GR_Groupe, Code, Code, true, 0, ""));
    Groupes.insert(TableRessources.NumeroCourant());
    ASSERT_TRUE(CreerRelationRessources(TableRessources.NumeroCourant(), Classe));
  }
  ASSERT_TRUE(CreerPays("FR", "France", "Fran\xE7" "aise"));
  const uint32_t Pays = TablePays.NumeroCourant();
  ASSERT_TRUE(CreerEleve("Dupr\xE9", "H\xE9l\xE8ne", EncoderDate(2012, 3, 4)));
  const uint32_t Eleve = TableEleves.NumeroCourant();
  ModifierLigne(TableEleves, Eleve, [Pays](TypeEleve& E) { E.Pays = Pays; });
  ASSERT_TRUE(CreerRelationRessourceEleve(Classe, Eleve));
  ExporterToutesLesLignes();
  ASSERT_TRUE(Exporter());

  LIRE_EXPORT(Lu, Export);
  ASSERT_EQ(Lu->size(), FichiersQuivel.size());

  // Each resource file holds the resources of its kinds, numbered by their rank in index 1.
  const std::map<std::string, std::set<uint8_t>> Genres = {{"TYX_PROFESSEUR.DBF", {GR_Professeur}},
                                                           {"TYX_GROUPE.DBF", {GR_Groupe}},
                                                           {"TYX_CLASSE.DBF", {GR_Classe}},
                                                           {"TYX_PARTIE.DBF", {GR_Partie, GR_Partie2}},
                                                           {"TYX_SALLE.DBF", {GR_Salle}}};
  for (const auto& [Fichier, DesGenres] : Genres) {
    std::vector<std::string> Attendus, Lus;
    for (uint32_t Position = 1; XiPositionner(TableRessources.Magasin(), IndexUniqueRessource, Position); ++Position)
      if (DesGenres.count(TableRessources.Ligne().Genre)) Attendus.push_back(std::to_string(Position));
    for (const TypeLigneLue& L : Lu->at(Fichier)) Lus.push_back(L.at("IDENT"));
    EXPECT_EQ(Lus, Attendus) << Fichier;
  }
  EXPECT_TRUE(Lu->at("TYX_DISCIPLINE.DBF").empty());

  // The weightings in 1/1000 hour: 18000 (1/36000 hour) as 500, 36000 as 1000, in ascending order.
  std::vector<std::string> Valeurs;
  for (const TypeLigneLue& L : Lu->at("TYX_PONDERATION.DBF")) Valeurs.push_back(L.at("VALEUR"));
  ASSERT_GE(Valeurs.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(Valeurs.begin(), Valeurs.begin() + 7),
            (std::vector<std::string>{"0", "500", "583", "666", "750", "833", "916"}));

  // Every course, its own father; the one off the grid at minute 4294967295.
  const auto& Cours = Lu->at("TYX_COURS.DBF");
  EXPECT_EQ(Cours.size(), static_cast<size_t>(XiNombreEnregistrements(TableCours.Magasin())));
  bool HorsVu = false;
  for (const TypeLigneLue& L : Cours) {
    EXPECT_EQ(L.at("COURSPERE"), L.at("IDENT"));
    EXPECT_EQ(L.at("STATUT"), "Enseignement");
    EXPECT_EQ(L.at("PERIODE"), "SemaineAB");
    if (L.at("IDENT") == Rang(TableCours.Magasin(), Hors, IndexEtatCours)) {
      HorsVu = true;
      EXPECT_EQ(L.at("PLACEMN"), "4294967295");
      EXPECT_EQ(L.at("PLACE"), std::to_string(NombrePlaces));
      EXPECT_EQ(L.at("ETAT"), "Pose");
      EXPECT_EQ(L.at("D_1"), "1");
      EXPECT_EQ(L.at("D_52"), "1");
    }
  }
  EXPECT_TRUE(HorsVu);
  // A course at the first place of Monday starts at the first hour label; the next day 1440 later.
  EXPECT_GT(DebutPremiereHeure, 0);
  EXPECT_EQ(MinutesDePlace(0), DebutPremiereHeure);
  EXPECT_EQ(MinutesDePlace(NombrePlacesParJour + 1), DebutPremiereHeure + 1440 + 60 / NombrePasParHeure);
  EXPECT_EQ(PlacesEnMinutes(-1), 0);
  for (const TypeLigneLue& L : Cours)
    if (L.at("PLACE") == "0") {
      EXPECT_EQ(L.at("PLACEMN"), std::to_string(DebutPremiereHeure));
    }
  for (const TypeLigneLue& L : Lu->at("TYX_RELATIONCOURS.DBF")) {
    EXPECT_EQ(L.at("ALTERNANCE"), "");
    EXPECT_EQ(L.at("OBLIGAT"), "");
  }
  EXPECT_EQ(Lu->at("TYX_RELATIONCOURS.DBF").size(),
            static_cast<size_t>(XiNombreEnregistrements(TableRelationsCours.Magasin())));

  // One constant row.
  ASSERT_EQ(Lu->at("TYX_CONSTANTE.DBF").size(), 1u);
  const TypeLigneLue& K = Lu->at("TYX_CONSTANTE.DBF")[0];
  const TypeVersion Version = VersionProgramme();
  EXPECT_EQ(K.at("PREMDATE"), Date(ParametresBase->PremiereDate()));
  EXPECT_EQ(K.at("DERDATE"), Date(ParametresBase->PremiereDate() + 363));
  EXPECT_EQ(K.at("IMPDATE"), Date(DateExportQuivel));
  EXPECT_EQ(K.at("PLACEPARJ"), std::to_string(NombrePlacesParJour));
  EXPECT_EQ(K.at("VERVERS") + "." + K.at("VERSOUS") + "." + K.at("VERREAL") + "." + K.at("VERSSRE"),
            std::to_string(Version.Majeur) + "." + std::to_string(Version.Mineur) + "." +
                std::to_string(Version.Release) + "." + std::to_string(Version.Build));

  // A label row per place of the day, numbered while the place is an hour of the day.
  const auto& Libelles = Lu->at("TYX_LIBELLEHEURE.DBF");
  ASSERT_EQ(Libelles.size(), static_cast<size_t>(NombrePlacesParJour));
  for (size_t i = 0; i < Libelles.size(); ++i)
    EXPECT_EQ(Libelles[i].at("NOMSEQ"), static_cast<int32_t>(i) < NombreHeuresParJour ? std::to_string(i + 1) : "");

  // The student: accented names whole, the country's name, the class, the first ten groups in
  // ascending record order.
  const auto& Eleves = Lu->at("TYX_ELEVE.DBF");
  EXPECT_EQ(Eleves.size(), static_cast<size_t>(XiNombreEnregistrements(TableEleves.Magasin())));
  const auto Trouve = std::find_if(Eleves.begin(), Eleves.end(),
                                   [](const TypeLigneLue& L) { return L.at("NOM") == "Dupr\xC3\xA9"; });
  ASSERT_NE(Trouve, Eleves.end());
  const TypeLigneLue& E = *Trouve;
  EXPECT_EQ(E.at("IDENT"), Rang(TableEleves.Magasin(), Eleve, IndexNomPrenomDateEleve));
  EXPECT_EQ(E.at("PRENOM"), "H\xC3\xA9l\xC3\xA8ne");
  EXPECT_EQ(E.at("DATEN"), "20120304");
  EXPECT_EQ(E.at("NAT"), "France");
  EXPECT_EQ(E.at("ICLASSE"), Rang(TableRessources.Magasin(), Classe, IndexUniqueRessource));
  ASSERT_EQ(Groupes.size(), 13u);
  auto G = Groupes.begin();
  for (int n = 1; n <= 10; ++n, ++G)
    EXPECT_EQ(E.at("IG" + std::to_string(n)), Rang(TableRessources.Magasin(), *G, IndexUniqueRessource)) << n;
  EXPECT_EQ(E.count("IG11"), 0u);
  const auto& Pays_ = Lu->at("TYX_PAYS.DBF");
  EXPECT_TRUE(std::any_of(Pays_.begin(), Pays_.end(), [](const TypeLigneLue& L) {
    return L.at("NOM") == "France" && L.at("NAT") == "Fran\xC3\xA7" "aise";
  }));
}

TEST_F(ExportQuivel, EchecSansToucherAuJeuPrecedent) {
  ExporterToutesLesLignes();
  ASSERT_TRUE(Exporter());
  const auto Premier = Contenu(Export);
  ASSERT_EQ(Premier.size(), FichiersQuivel.size());
  // A second export keeps the first set as ".BAK" files.
  ASSERT_TRUE(Exporter());
  const auto Jeu = Contenu(Export);
  for (const char* Nom : FichiersQuivel) {
    std::string Bak = Nom;
    Bak.replace(Bak.size() - 3, 3, "BAK");
    EXPECT_EQ(Jeu.at(Bak), Premier.at(Nom)) << Bak;
  }

  // A disk that fills up at the twelfth file, then a folder that cannot be written (as nobody when
  // the tests run as root): no new file, the staging folder gone.
  EXPECT_EQ(ExecuterAvecLimiteFichiers(3000, [&] { return Exporter() ? 0 : 3; }), 3);
  EXPECT_EQ(Contenu(Export), Jeu);
  chmod(Dossier.Chemin().c_str(), 0755);
  chmod(Export.c_str(), 0555);
  EXPECT_EQ(ExecuterAvecLimiteFichiers(RLIM_INFINITY,
                                       [&] {
                                         if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 1;
                                         return Exporter() ? 0 : 3;
                                       }),
            3);
  chmod(Export.c_str(), 0755);
  EXPECT_EQ(Contenu(Export), Jeu);

  // A number too long for its field: a weighting of 400000 (VALEUR 11111 in 4 digits). No file says
  // "****" for it; the export fails and the set stays.
  uint32_t Ponderation = 0;
  {
    TRetourPosition Retour(TablePonderations);
    ASSERT_TRUE(XiAllerAuPremier(TablePonderations.Magasin(), 0));
    Ponderation = TablePonderations.NumeroCourant();
  }
  ModifierLigne(TablePonderations, Ponderation, [](TypePonderation& P) { P.Valeur = 400000; });
  EXPECT_FALSE(Exporter());
  EXPECT_EQ(Contenu(Export), Jeu);
}

// An empty base: nineteen files; one constant row, a label row per place of the day, no course.
TEST_F(ExportQuivel, BaseVide) {
  FermerBase();
  ASSERT_TRUE(CreerNouvelleBase(Base("Vide"))) << Boite.Dernier();
  EnsembleVider(CoursExportes);
  ASSERT_TRUE(Exporter());
  LIRE_EXPORT(Lu, Export);
  ASSERT_EQ(Lu->size(), FichiersQuivel.size());
  EXPECT_EQ(Lu->at("TYX_CONSTANTE.DBF").size(), 1u);
  EXPECT_EQ(Lu->at("TYX_LIBELLEHEURE.DBF").size(), static_cast<size_t>(NombrePlacesParJour));
  for (const char* Vide : {"TYX_DISCIPLINE.DBF", "TYX_COURS.DBF", "TYX_RELATIONCOURS.DBF", "TYX_ELEVE.DBF"})
    EXPECT_TRUE(Lu->at(Vide).empty()) << Vide;

  // No folder, or a relative one: nothing written.
  for (const char* Refuse : {"", "quivel/"}) {
    TypeParametreEcritureDBase Parametre{Refuse, true};
    EcrireTablesQuivel(Parametre);
    EXPECT_FALSE(Parametre.Reussi) << Refuse;
  }
}

}  // namespace

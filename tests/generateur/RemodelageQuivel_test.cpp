// The automatic export for Quivel over real bases: what the files say of the reshaped base (courses
// in one-week pieces, groups standing for the classes of a course), and the base as it was afterwards,
// plus the groups, whether the export went through or threw in any of its phases.
#include "base/RemodelageQuivel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ExportAutoQuivel.h"
#include "base/ExportQuivel.h"
#include "model/resources/CompositionGroupes.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/ParametresBase.h"
#include "objectdb/localisation/Traduction.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/generateur/LectureQuivelEssai.h"
#include "tests/platform/LimiteFichiers.h"

namespace essai_RemodelageQuivel {

using essai_generateur::TEssaiBaseUnite;
using namespace essai_quivel;
namespace fs = std::filesystem;

// Every registered store as bytes: each record's number and bytes in number order, the current
// record, the free and refused slots; then the counters and write-through.
std::string ImageBaseEnMemoire() {
  std::string Image;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable& D = *DescripteurTable(n);
    Image += "#" + std::to_string(n);
    if (!D.Table || !*D.Table) continue;
    void* T = *D.Table;
    const int32_t Taille = XiTailleEnregistrement(T);
    Image += "@" + std::to_string(XiNumeroCourant(T));
    XiEmpiler(T);
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0)) {
      Image += ":" + std::to_string(XiNumeroCourant(T)) + "=";
      Image.append(static_cast<const char*>(T), static_cast<size_t>(Taille));
    }
    XiDepiler(T);
    for (const auto* Ensemble : {&D.EmplacementsLibres, &D.EmplacementsRefuses}) {
      const std::vector<uint8_t> Octets = EnsembleVersTampon(*Ensemble);
      Image.append(Octets.begin(), Octets.end());
    }
    Image += "/" + std::to_string(D.NombreEmplacements);
  }
  for (const uint32_t Compteur : CompteursTables) Image += "," + std::to_string(Compteur);
  return Image + (EcritureImmediate ? "E" : "-");
}

// The rows of a file whose field Champ is Valeur.
std::vector<TypeLigneLue> LignesOu(const std::vector<TypeLigneLue>& Lignes, const std::string& Champ,
                                  const std::string& Valeur) {
  std::vector<TypeLigneLue> Retenues;
  for (const TypeLigneLue& L : Lignes)
    if (L.at(Champ) == Valeur) Retenues.push_back(L);
  return Retenues;
}

// The weeks flagged in a row of "TYX_COURS.DBF".
std::set<int> SemainesLues(const TypeLigneLue& L) {
  std::set<int> Semaines;
  for (int s = 1; s <= 52; ++s)
    if (L.at("D_" + std::to_string(s)) == "1") Semaines.insert(s);
  return Semaines;
}

// The course rows of the export that resource Ressource attends, by the relations' file.
std::vector<TypeLigneLue> CoursDeRessource(const TypeExportLu& Lu, uint32_t Ressource) {
  const std::string Rang =
      std::to_string(XiPositionEnregistrement(TableRessources.Magasin(), Ressource, IndexUniqueRessource));
  std::vector<TypeLigneLue> Cours;
  for (const TypeLigneLue& R : LignesOu(Lu.at("TYX_RELATIONCOURS.DBF"), "RESSOURCE", Rang))
    for (const TypeLigneLue& C : LignesOu(Lu.at("TYX_COURS.DBF"), "IDENT", R.at("COURS"))) Cours.push_back(C);
  return Cours;
}

// The groups of the base by name.
std::map<std::string, uint32_t> Groupes() {
  std::map<std::string, uint32_t> Noms;
  TRetourPosition Retour(TableRessources);
  void* T = TableRessources.Magasin();
  for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0))
    if (TableRessources.Ligne().Genre == GR_Groupe)
      Noms[std::string(VueChaineCourte(TableRessources.Ligne().Nom))] = TableRessources.NumeroCourant();
  return Noms;
}

std::vector<std::string> GTrace;
void Tracer(std::string_view Ligne) {
  GTrace.emplace_back(Ligne);
}
bool Trace(std::string_view Morceau) {
  return std::any_of(GTrace.begin(), GTrace.end(),
                     [&](const std::string& L) { return L.find(Morceau) != std::string::npos; });
}

// The course rows of the export that both classes attend, and the names of the resources of their
// relation rows.
std::vector<std::string> GenresDesCoursDe(const TypeExportLu& Lu, uint32_t Classe) {
  std::vector<std::string> Genres;
  for (const TypeLigneLue& C : CoursDeRessource(Lu, Classe))
    for (const TypeLigneLue& R : LignesOu(Lu.at("TYX_RELATIONCOURS.DBF"), "COURS", C.at("IDENT")))
      Genres.push_back(R.at("GENRE"));
  std::sort(Genres.begin(), Genres.end());
  return Genres;
}

// The group rows the preparation added, noted at its end.
size_t GRelationsTemporaires = 0;
void NoterRelationsTemporaires(TypePhaseExportQuivel Phase) {
  if (Phase == TypePhaseExportQuivel::PE_Preparation) GRelationsTemporaires = RelationsTemporaires.size();
}

TypePhaseExportQuivel GPhaseEnEchec = TypePhaseExportQuivel::PE_Preparation;
void EchouerEnPhase(TypePhaseExportQuivel Phase) {
  if (Phase == GPhaseEnEchec) throw std::runtime_error("incident");
}

class RemodelageQuivel : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    fs::create_directory(Export);
    Parametres.Dossier = Export + "/";
    Parametres.Actif = true;
    Parametres.Mode = 2;
  }
  void TearDown() override {
    DefinirIncidentExportQuivel(nullptr);
    DefinirTraceTables(FTraceAvant);
    TEssaiBaseUnite::TearDown();
  }
  // The table layer's trace into GTrace, until the end of the test.
  void Tracer() {
    GTrace.clear();
    FTraceAvant = DefinirTraceTables(essai_RemodelageQuivel::Tracer);
  }
  TypeResultatExportAuto Exporter(TypeDateHeure Date) {
    return ExporterAutomatiquementQuivel(Parametres, Parametres.Mode, Date);
  }
  TypeResultatExportAuto Exporter() { return Exporter(ParametresBase->PremiereDate() + 1); }
  // A new empty base in place of the unit base.
  void BaseVide() {
    FermerBase();
    ASSERT_TRUE(CreerNouvelleBase(Base("Vide"))) << Boite.Dernier();
  }
  // A course placed at place 0 over Semaines, attended by Ressources; its record.
  uint32_t CoursPlace(const TypeDomaineHebdomadaire& Weeks, std::vector<uint32_t> Ressources,
                      uint8_t Etat = EC_Pose) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) {
      L.Semaines = L.SemainesPlacees = Weeks;
      L.NombreSemaines = TMethodesDomaine::NombreSemaines(Weeks);
      L.Etat = Etat;
      if (!EstEtatPlace(Etat)) L.Place = PlaceNonPlacee;
    });
    for (const uint32_t R : Ressources) EXPECT_NE(Joindre(C, R, Weeks), 0u);
    return C;
  }
  // The table files of the open base, by extension.
  std::map<std::string, std::string> FichiersBase() const {
    std::map<std::string, std::string> Tous;
    const std::string Prefixe = fs::path(NomBaseCourante).stem().string();
    for (const auto& Entree : fs::directory_iterator(Dossier.Chemin()))
      if (Entree.is_regular_file() && Entree.path().stem() == Prefixe)
        Tous[Entree.path().extension().string()] = LireFichierEssai(Entree.path().string());
    return Tous;
  }

  const std::string Export = Dossier / "quivel";
  TParametresExportAutoQuivel Parametres;

 private:
  TypeTraceTables FTraceAvant = nullptr;
};

TEST_F(RemodelageQuivel, BaseVideDixNeufFichiers) {
  BaseVide();
  const std::string Avant = ImageBaseEnMemoire();
  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  EXPECT_EQ(ImageBaseEnMemoire(), Avant);
  LIRE_EXPORT(Lu, Export);
  EXPECT_EQ(Lu->size(), FichiersQuivel.size());
  EXPECT_TRUE(Lu->at("TYX_COURS.DBF").empty());
}

// Each course placed goes out as one row per week; the base comes back as it was, split courses
// included, and no file of it changed.
TEST_F(RemodelageQuivel, UneLigneParSemaineEtBaseRendue) {
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRX");
  const uint32_t Cours = CoursPlace(Semaines(3, 5), {Prof});
  ASSERT_NE(Cours, 0u);
  const std::string Avant = ImageBaseEnMemoire();
  const auto FichiersAvant = FichiersBase();
  const uint32_t NombreCours = static_cast<uint32_t>(XiNombreEnregistrements(TableCours.Magasin()));

  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  const std::map<std::string, uint32_t> Nouveaux = Groupes();
  EXPECT_EQ(static_cast<uint32_t>(XiNombreEnregistrements(TableCours.Magasin())), NombreCours);
  EXPECT_EQ(NiveauTraitementCours(), 0u);
  EXPECT_TRUE(EcritureImmediate);

  LIRE_EXPORT(Lu, Export);
  std::vector<std::set<int>> Lues;
  for (const TypeLigneLue& L : CoursDeRessource(*Lu, Prof)) Lues.push_back(SemainesLues(L));
  std::sort(Lues.begin(), Lues.end());
  EXPECT_EQ(Lues, (std::vector<std::set<int>>{{3}, {4}, {5}}));
  for (const TypeLigneLue& L : Lu->at("TYX_COURS.DBF")) EXPECT_EQ(SemainesLues(L).size(), 1u) << L.at("IDENT");

  // The groups made for real are the only change to the base.
  std::set<std::string> Changes;
  for (const auto& [Extension, Octets] : FichiersBase())
    if (FichiersAvant.count(Extension) == 0 || FichiersAvant.at(Extension) != Octets) Changes.insert(Extension);
  size_t Temporaires = 0;
  for (const auto& [Nom, Groupe] : Nouveaux) Temporaires += Nom.rfind("_GR_", 0) == 0 ? 1 : 0;
  if (Temporaires == 0) {
    EXPECT_EQ(ImageBaseEnMemoire(), Avant);
    EXPECT_TRUE(Changes.empty());
  } else {
    EXPECT_EQ(Changes, (std::set<std::string>{".RES", ".RLR"}));
  }
}

// Which placed courses go out at which date: those whose last week's last working day is not before
// the export's date, a date outside the base's year counting as its first day.
TEST_F(RemodelageQuivel, DateDExport) {
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRY");
  CoursPlace(Semaines(1, 1), {Prof});
  const TypeDateHeure Premiere = ParametresBase->PremiereDate();
  const struct {
    TypeDateHeure Date;
    size_t Lignes;
    const char* Cas;
  } Cas[] = {
      {Premiere + 2, 1, "during week 1"},
      {Premiere + 4.99, 1, "its last working day, late"},
      {Premiere + 9, 0, "week 2: over"},
      {Premiere + 400, 1, "after the year: its first day"},
      {Premiere - 3, 1, "before the year: its first day"},
  };
  for (const auto& C : Cas) {
    ASSERT_EQ(Exporter(C.Date), TypeResultatExportAuto::REA_Exporte) << C.Cas;
    LIRE_EXPORT(Lu, Export);
    EXPECT_EQ(CoursDeRessource(*Lu, Prof).size(), C.Lignes) << C.Cas;
  }
}

TEST_F(RemodelageQuivel, CoursNonPlaceNonExporte) {
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRZ");
  for (const uint8_t Etat : {EC_APoser, EC_NonPlacable}) CoursPlace(Semaines(2, 4), {Prof}, Etat);
  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  LIRE_EXPORT(Lu, Export);
  const std::string Rang =
      std::to_string(XiPositionEnregistrement(TableRessources.Magasin(), Prof, IndexUniqueRessource));
  EXPECT_TRUE(LignesOu(Lu->at("TYX_RELATIONCOURS.DBF"), "RESSOURCE", Rang).empty());
}

// Two courses of the same two classes share one new group, made for real after the export with the
// two classes; a name taken is passed by; a second export makes nothing more, and only the group's
// rows reach the base files.
TEST_F(RemodelageQuivel, GroupeDesClassesCreeEtReutilise) {
  BaseVide();
  const uint32_t C1 = NouvelleRessource(GR_Classe, "C1"), C2 = NouvelleRessource(GR_Classe, "C2"),
                 C3 = NouvelleRessource(GR_Classe, "C3");
  ASSERT_TRUE(CreerRessource(GR_Groupe, "", "_GR_00001", false, 0, ""));
  const uint32_t Pris = TableRessources.NumeroCourant();
  ASSERT_TRUE(AjouterComposanteAuGroupe(C3, Pris));
  const uint32_t Cours1 = CoursPlace(Semaines(1, 2), {C1, C2});
  const uint32_t Cours2 = CoursPlace(Semaines(5, 5), {C2, C1});
  CoursPlace(Semaines(5, 5), {C3});  // one class: no group
  ASSERT_NE(Cours2, 0u);
  static_cast<void>(Cours1);
  const auto FichiersAvant = FichiersBase();
  const auto CompteursAvant = CompteursTables;

  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  auto Apres = Groupes();
  ASSERT_EQ(Apres.size(), 3u);  // the blank group, the name taken, the new one
  ASSERT_EQ(Apres.count("_GR_00002"), 1u);
  const uint32_t Nouveau = Apres.at("_GR_00002");
  EXPECT_TRUE(ComposantesEgales({std::min(C1, C2), std::max(C1, C2)}, Nouveau));
  EXPECT_TRUE(ComposantesEgales({C3}, Pris));
  // The courses have no row of the group: it stood in for their classes in the files only.
  TRetourPosition Retour(TableRelationsCours);
  for (const uint32_t C : {Cours1, Cours2}) EXPECT_FALSE(TrouverNiemeRelationCours(C, Nouveau, 1));
  // The counters are those of before, moved on by the group made for real.
  for (size_t i = 0; i < CompteursTables.size(); ++i)
    EXPECT_EQ(CompteursTables[i], CompteursAvant[i] + (i == CompteurRessources ? 1u : 0u)) << i;
  std::set<std::string> Changes;
  for (const auto& [Extension, Octets] : FichiersBase())
    if (FichiersAvant.count(Extension) == 0 || FichiersAvant.at(Extension) != Octets) Changes.insert(Extension);
  EXPECT_EQ(Changes, (std::set<std::string>{".RES", ".RLR"}));

  LIRE_EXPORT(Lu, Export);
  const auto LignesGroupe = LignesOu(Lu->at("TYX_GROUPE.DBF"), "NOM", "_GR_00002");
  ASSERT_EQ(LignesGroupe.size(), 1u);
  EXPECT_EQ(CoursDeRessource(*Lu, Nouveau).size(), 3u);  // weeks 1, 2 of the first, 5 of the second
  EXPECT_EQ(CoursDeRessource(*Lu, Pris).size(), 0u);

  const std::string Image = ImageBaseEnMemoire();
  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  EXPECT_EQ(Groupes(), Apres);
  EXPECT_EQ(ImageBaseEnMemoire(), Image);
}

// A course placed on fewer weeks than it holds cannot be split on its weeks: its splitting ends, said
// in the trace, and it goes out as one row of all its weeks; the base comes back as it was.
TEST_F(RemodelageQuivel, CoursQueLeFractionnementNeReduitPasSortEntier) {
  BaseVide();
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRV");
  const uint32_t Cours = CoursPlace(Semaines(3, 5), {Prof});
  ModifierCours(Cours, [](TypeCours& L) { L.SemainesPlacees = Semaines(3, 3); });
  const std::string Avant = ImageBaseEnMemoire();
  Tracer();
  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  EXPECT_TRUE(Trace("n'a pas pu \xEAtre fractionn\xE9 (3 semaines)"));
  LIRE_EXPORT(Lu, Export);
  const std::vector<TypeLigneLue> Lignes = CoursDeRessource(*Lu, Prof);
  ASSERT_EQ(Lignes.size(), 1u);
  EXPECT_EQ(SemainesLues(Lignes[0]), (std::set<int>{3, 4, 5}));
  EXPECT_EQ(ImageBaseEnMemoire(), Avant);
}

// The search of a free "_GR_" name stops on a creation refused for another reason than a name taken
// (here the resources' counter names a number a row holds), and after "_GR_99999": the course goes
// out without a group row, said in the trace, and no group is made.
TEST_F(RemodelageQuivel, RechercheDeNomDeGroupeBornee) {
  BaseVide();
  const uint32_t C1 = NouvelleRessource(GR_Classe, "C1"), C2 = NouvelleRessource(GR_Classe, "C2");
  CoursPlace(Semaines(2, 2), {C1, C2});
  Tracer();
  const auto Groupes0 = Groupes();

  CompteursTables[CompteurRessources] -= 1;
  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  CompteursTables[CompteurRessources] += 1;
  EXPECT_TRUE(Trace("le groupe _GR_00001 n'a pas pu \xEAtre cr\xE9\xE9"));
  EXPECT_EQ(Groupes(), Groupes0);
  {
    LIRE_EXPORT(Lu, Export);
    EXPECT_EQ(GenresDesCoursDe(*Lu, C1), (std::vector<std::string>{"Classe", "Classe"}));
  }

  // Every name to "_GR_99999" taken, by rows put straight into the store.
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Groupes0.begin()->second));
  const TypeRessource Modele = TableRessources.Ligne();
  for (int32_t n = 1; n <= 99999; ++n) {
    char Nom[16];
    std::snprintf(Nom, sizeof Nom, "_GR_%.5d", n);
    TypeRessource& R = TableRessources.Ligne();
    R = Modele;
    EcrireChaineCourte(R.Nom, Nom);
    R.Ident = 1000000 + n;
    R.Numero = ++CompteursTables[CompteurRessources];
    ASSERT_TRUE(XiInserer(TableRessources.Magasin())) << n;
  }
  const auto Pleins = Groupes();
  GTrace.clear();
  DefinirIncidentExportQuivel(NoterRelationsTemporaires);
  ASSERT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  EXPECT_TRUE(Trace("plus de nom de groupe libre"));
  EXPECT_EQ(GRelationsTemporaires, 0u);  // the prepared course had no group row
  EXPECT_EQ(Groupes(), Pleins);
}

// A file that cannot be written (the disk full at the twelfth) is told; the base is put back all the
// same, and no file of the export folder is replaced.
TEST_F(RemodelageQuivel, FichierEnEchecDitEtRendLaBase) {
  const std::string Avant = ImageBaseEnMemoire();
  const int Statut = ExecuterAvecLimiteFichiers(3000, [&] {
    if (Exporter() != TypeResultatExportAuto::REA_Exporte) return 1;
    if (Boite.Dernier() != TraduireCle("SupDBaseErreurEcriture")) return 2;
    if (!fs::is_empty(Export)) return 3;
    return NiveauTraitementCours() == 0 && EcritureImmediate ? 0 : 4;
  });
  EXPECT_EQ(Statut, 0);
  EXPECT_EQ(ImageBaseEnMemoire(), Avant);
}

// Nothing happens unless the export is on, asked in its own mode, that mode is 2 or 3 and the folder
// is an absolute one that exists.
TEST_F(RemodelageQuivel, ConditionsNonRemplies) {
  BaseVide();
  const struct {
    bool Actif;
    uint8_t Mode, Moment;
    std::string Dossier;
    const char* Cas;
  } Cas[] = {
      {false, 2, 2, Export, "off"},
      {true, 0, 0, Export, "at each closing"},
      {true, 1, 1, Export, "at each save"},
      {true, 3, 2, Export, "asked for another mode"},
      {true, 2, 2, Export + "/absent", "no such folder"},
      {true, 2, 2, "quivel", "relative"},
      {true, 2, 2, "", "none"},
  };
  for (const auto& C : Cas) {
    TParametresExportAutoQuivel P;
    P.Actif = C.Actif;
    P.Mode = C.Mode;
    P.Dossier = C.Dossier;
    EXPECT_EQ(ExporterAutomatiquementQuivel(P, C.Moment), TypeResultatExportAuto::REA_Ignore) << C.Cas;
  }
  EXPECT_TRUE(fs::is_empty(Export));
  Parametres.Mode = 3;
  EXPECT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
  EXPECT_FALSE(fs::is_empty(Export));
}

// An export that throws in any phase leaves the base as it was: every table, counter and file, write-
// through on, no group made, the treatment level back; the failure is told.
TEST_F(RemodelageQuivel, IncidentDansChaquePhase) {
  const uint32_t C1 = Ressource("6e A"), Prof = NouvelleRessource(GR_Professeur, "PRW");
  const uint32_t C2 = NouvelleRessource(GR_Classe, "C2");
  CoursPlace(Semaines(3, 6), {Prof, C1, C2});
  DefinirIncidentExportQuivel(EchouerEnPhase);
  for (const auto Phase : {TypePhaseExportQuivel::PE_Preparation, TypePhaseExportQuivel::PE_Ecriture,
                           TypePhaseExportQuivel::PE_Restauration}) {
    GPhaseEnEchec = Phase;
    const std::string Avant = ImageBaseEnMemoire();
    const auto FichiersAvant = FichiersBase();
    const size_t Messages = Boite.Textes.size();
    EXPECT_EQ(Exporter(), TypeResultatExportAuto::REA_Echec) << static_cast<int>(Phase);
    EXPECT_EQ(ImageBaseEnMemoire(), Avant) << static_cast<int>(Phase);
    EXPECT_EQ(FichiersBase(), FichiersAvant) << static_cast<int>(Phase);
    EXPECT_EQ(NiveauTraitementCours(), 0u);
    EXPECT_TRUE(RelationsTemporaires.empty());
    EXPECT_EQ(CoursExportes.Nombre, 0);
    EXPECT_EQ(Boite.Textes.size(), Messages + 1);
  }
  // Once the incident is gone the same export goes through.
  DefinirIncidentExportQuivel(nullptr);
  EXPECT_EQ(Exporter(), TypeResultatExportAuto::REA_Exporte);
}

}  // namespace essai_RemodelageQuivel

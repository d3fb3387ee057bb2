#include "base/DBase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "model/tables/Voisinage.h"
#include "platform/PagesDeCode.h"
#include "runtime/Dialogues.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/LimiteFichiers.h"
#include "tests/tools/CheminsEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_d_base {

namespace {

std::vector<std::string> GTrace;
void Tracer(std::string_view Ligne) { GTrace.emplace_back(Ligne); }

// A box that remembers what it was shown.
class TBoiteDBase final : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Textes.push_back(Demande.Texte);
    return ReponseOk;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  std::vector<std::string> Textes;
};

// The 32-byte descriptor of a field as the file holds it.
std::string Descripteur(const std::string& Nom, char Type, uint8_t Longueur, uint8_t Decimales = 0) {
  std::string D(32, '\0');
  D.replace(0, Nom.size(), Nom);
  D[11] = Type;
  D[16] = static_cast<char>(Longueur);
  D[17] = static_cast<char>(Decimales);
  return D;
}

// The header of a file of that many records, header length and record length.
std::string Entete(uint32_t Enregistrements, uint16_t LongueurEntete, uint16_t LongueurEnregistrement) {
  std::string E(32, '\0');
  E[0] = 0x03;
  E[1] = 0x5F;
  E[2] = 0x04;
  E[3] = 0x1C;
  for (int i = 0; i < 4; ++i) E[4 + i] = static_cast<char>(Enregistrements >> (8 * i));
  E[8] = static_cast<char>(LongueurEntete);
  E[9] = static_cast<char>(LongueurEntete >> 8);
  E[10] = static_cast<char>(LongueurEnregistrement);
  E[11] = static_cast<char>(LongueurEnregistrement >> 8);
  return E;
}

class DBase : public TEssaiAvecReglages {
 protected:
  void SetUp() override {
    GTrace.clear();
    FTraceAvant = DefinirTraceTables(Tracer);
    FModeAvant = ModeErreurDBase;
  }
  void TearDown() override {
    ModeErreurDBase = FModeAvant;
    DefinirTraceTables(FTraceAvant);
  }

  // Declares the fields of the file the tests write: N 6, C 5, C 10, D 8, N 8.2.
  static void Declarer(TypeFichierDBase& F) {
    AjouterChampDBase("NOMBRE", CD_Numerique, 6, 0, F);
    AjouterChampDBase("COURT", CD_Caractere, 5, 0, F);
    AjouterChampDBase("ACCENTUE", CD_Caractere, 10, 0, F);
    AjouterChampDBase("JOUR", CD_Date, 8, 0, F);
    AjouterChampDBase("DECIMAL", CD_Numerique, 8, 2, F);
  }
  std::string EnteteDeclare(uint32_t Enregistrements) const {
    return Entete(Enregistrements, 34 + 32 * 5, 1 + 6 + 5 + 10 + 8 + 8) + Descripteur("NOMBRE", 'N', 6) +
           Descripteur("COURT", 'C', 5) + Descripteur("ACCENTUE", 'C', 10) + Descripteur("JOUR", 'D', 8) +
           Descripteur("DECIMAL", 'N', 8, 2) + std::string("\x0D\x00", 2);
  }
  // Writes file Nom with the declared fields and Lignes records, each filled by Remplir.
  std::string Ecrire(const std::string& Nom, int Lignes, const std::function<void(TypeFichierDBase&)>& Remplir) {
    TypeFichierDBase F;
    InitialiserFichierDBase(Dossier / Nom, F);
    Declarer(F);
    try {
      EcrireFichierDBase(F, nullptr,
                         [&](TypeFichierDBase& Fichier) {
                           if (static_cast<int>(Fichier.NumeroEnregistrement) > Lignes) return true;
                           Remplir(Fichier);
                           return false;
                         },
                         nullptr);
    } catch (...) {
      LibererFichierDBase(F);
      throw;
    }
    LibererFichierDBase(F);
    return Dossier / Nom;
  }
  std::vector<std::string> Noms() const {
    std::vector<std::string> N;
    for (const auto& E : std::filesystem::directory_iterator(Dossier.Chemin())) N.push_back(E.path().filename());
    std::sort(N.begin(), N.end());
    return N;
  }

 private:
  TypeTraceTables FTraceAvant = nullptr;
  uint8_t FModeAvant = 2;
};

TEST_F(DBase, TableVideEnOctets) {
  const std::string Chemin = Ecrire("VIDE.DBF", 0, nullptr);
  const std::string Octets = LireFichierEssai(Chemin);
  EXPECT_EQ(Octets.size(), 34u + 32 * 5 + 1);
  EXPECT_EQ(Octets, EnteteDeclare(0) + "\x1A");
  // A table without any field.
  TypeFichierDBase F;
  InitialiserFichierDBase(Dossier / "RIEN.DBF", F);
  EcrireFichierDBase(F, nullptr, nullptr, nullptr);
  LibererFichierDBase(F);
  EXPECT_EQ(LireFichierEssai(Dossier / "RIEN.DBF"), Entete(0, 34, 1) + std::string("\x0D\x00\x1A", 3));
}

TEST_F(DBase, ValeursDesChampsEnOctets) {
  const TypeDateHeure Rentree = EncoderDate(2024, 9, 2);
  const std::string Chemin = Ecrire("VALEURS.DBF", 2, [&](TypeFichierDBase& F) {
    if (F.NumeroEnregistrement == 1) {
      EcrireNombreDBase(F, "NOMBRE", 12);
      EcrireChaineDBase(F, "COURT", "Bonjours");
      EcrireChaineDBase(F, "ACCENTUE", "\xC9l\xE8ve \x80");  // Windows-1252, a euro sign the page lacks
      EcrireDateDBase(F, "JOUR", 0);
      EcrireNombreDBase(F, "DECIMAL", 3.14159);
      EcrireChaineDBase(F, "INCONNU", "rien");  // undeclared: nothing, by default
    } else {
      EcrireNombreDBase(F, "NOMBRE", 987654);  // all 6 digits
      EcrireDateDBase(F, "JOUR", Rentree);
      EcrireNombreDBase(F, "DECIMAL", -0.004);
    }
  });
  const std::string Premier = std::string(" ") + "    12" + "Bonjo" + "\x90l\x8Ave ?   " + "        " + "    3.14";
  const std::string Second = std::string(" ") + "987654" + "     " + "          " + "20240902" + "    0.00";
  EXPECT_EQ(LireFichierEssai(Chemin), EnteteDeclare(2) + Premier + Second + "\x1A");
}

// A number too long for its field is never written, cut or marked: the file fails, naming each such
// field with its count and width, once (no line a value), and the previous file stays in place with
// no temporary file beside it.
TEST_F(DBase, UnNombreTropLongEchoueSansToucherAuFichierPrecedent) {
  TModuleLangueEssai Langue(LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines"));
  const std::string Chemin = Ecrire("VALEURS.DBF", 1, [](TypeFichierDBase& F) { EcrireNombreDBase(F, "NOMBRE", 1); });
  const std::string Precedent = LireFichierEssai(Chemin);
  const std::vector<std::string> NomsAvant = Noms();
  try {
    Ecrire("VALEURS.DBF", 5, [](TypeFichierDBase& F) {
      EcrireNombreDBase(F, "NOMBRE", F.NumeroEnregistrement % 2 ? 1000000 : 999999);  // rows 1, 3, 5
      EcrireNombreDBase(F, "DECIMAL", -99999.5);  // "-99999.50": one too long, every row
    });
    ADD_FAILURE() << "written";
  } catch (const EDBError& Erreur) {
    const std::string Texte = Erreur.what();
    for (const char* Mot : {"VALEURS.DBF", " 3 nombre(s) du champ NOMBRE ", " 6 caract", " 5 nombre(s) du champ DECIMAL ",
                            " 8 caract"})
      EXPECT_NE(Texte.find(Mot), std::string::npos) << Mot << " in " << Texte;
  }
  EXPECT_TRUE(GTrace.empty());
  EXPECT_EQ(LireFichierEssai(Chemin), Precedent);
  EXPECT_EQ(Noms(), NomsAvant);
}

TEST_F(DBase, LectureDuChampEnCours) {
  TypeFichierDBase F;
  InitialiserFichierDBase(Dossier / "L.DBF", F);
  Declarer(F);
  EcrireChaineDBase(F, "ACCENTUE", " \xE9t\xE9");
  std::string Valeur = "x";
  EXPECT_EQ(ChercherChampDBase(F, "ACCENTUE", false, Valeur), 3);
  EXPECT_EQ(Valeur, "\xE9t\xE9");
  ElaguerValeursDBase = false;
  ChercherChampDBase(F, "ACCENTUE", false, Valeur);
  EXPECT_EQ(Valeur, " \xE9t\xE9      ");
  ElaguerValeursDBase = true;
  // The comparison is exact: case counts.
  EXPECT_EQ(ChercherChampDBase(F, "accentue", false, Valeur), 0);
  EXPECT_EQ(Valeur, "");
  LibererFichierDBase(F);
}

// A record filled out of its fields' order still finds each field; of two fields sharing a name
// the first takes the value; a page that does not keep ASCII (EBCDIC) still converts plain text.
TEST_F(DBase, ChampsDansLDesordreHomonymesEtPageSansAscii) {
  TypeFichierDBase F;
  InitialiserFichierDBase(Dossier / "O.DBF", F);
  AjouterChampDBase("A", CD_Caractere, 2, 0, F);
  AjouterChampDBase("B", CD_Caractere, 2, 0, F);
  AjouterChampDBase("A", CD_Caractere, 2, 0, F);
  AjouterChampDBase("C", CD_Caractere, 2, 0, F);
  const auto Enregistrement = [&F] { return std::string(F.Enregistrement.begin(), F.Enregistrement.end()); };
  for (const char* Champ : {"C", "B", "A", "C", "A"}) EcrireChaineDBase(F, Champ, Champ);
  EXPECT_EQ(Enregistrement(), " A B   C ");
  F.PageDeCode = 37;
  EcrireChaineDBase(F, "B", "ab");
  EXPECT_EQ(Enregistrement(), " A \x81\x82  C ");
  LibererFichierDBase(F);
}

// A text is put byte for byte through the page's table where it can be: the same bytes as the
// converter's for every Windows byte, on pages of one byte a character (OEM, Windows, EBCDIC) and on
// one where a byte may give several (UTF-8, through the converter).
TEST_F(DBase, TexteCommeLeConvertisseurSurChaquePage) {
  std::string Tous;
  for (int b = 1; b < 256; ++b) Tous += static_cast<char>(b);
  for (const int32_t Page : {850, 1252, 37, 65001}) {
    std::u16string Unicode;
    std::string Attendu;
    ASSERT_EQ(plateforme::VersUtf16(Tous, plateforme::PageDeCodeWindows1252, Unicode).Resultat,
              plateforme::TypeResultatPageDeCode::Reussi);
    ASSERT_EQ(plateforme::DepuisUtf16(Unicode, Page, Attendu).Resultat,
              plateforme::TypeResultatPageDeCode::Reussi);
    Attendu.resize(255, ' ');
    TypeFichierDBase F;
    InitialiserFichierDBase(Dossier / "P.DBF", F);
    AjouterChampDBase("TOUS", CD_Caractere, 255, 0, F);
    AjouterChampDBase("UN", CD_Caractere, 3, 0, F);
    F.PageDeCode = Page;
    EcrireChaineDBase(F, "TOUS", Tous);
    EcrireChaineDBase(F, "UN", "a");
    EXPECT_EQ(std::string(F.Enregistrement.begin() + 1, F.Enregistrement.begin() + 256), Attendu) << Page;
    const std::string Un = std::string(F.Enregistrement.begin() + 256, F.Enregistrement.end());
    EXPECT_EQ(Un, Page == 37 ? std::string("\x81  ") : std::string("a  ")) << Page;
    LibererFichierDBase(F);
  }
  EXPECT_LT(TranscriptionDBase(65001)[0xE9], 0);  // e acute: two bytes in UTF-8
  EXPECT_EQ(TranscriptionDBase(850)[0xE9], 0x82);
}

TEST_F(DBase, ErreursDeConversionEtChampsAbsents) {
  TModuleLangueEssai Langue(LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines"));
  TypeFichierDBase F;
  const std::string Nom = Dossier / "T.DBF";
  InitialiserFichierDBase(Nom, F);
  Declarer(F);
  struct TypeCas {
    std::function<void()> Ecrire;
    std::string Texte;
  };
  const TypeCas Cas[] = {
      {[&] { EcrireChaineDBase(F, "NOMBRE", "a"); }, "Ce champ ne peut pas recevoir un texte."},
      {[&] { EcrireNombreDBase(F, "JOUR", 1); }, "Ce champ ne peut pas recevoir un nombre."},
      {[&] { EcrireDateDBase(F, "COURT", 1); }, "Ce champ ne peut pas recevoir une date."},
  };
  for (const TypeCas& C : Cas) {
    try {
      C.Ecrire();
      ADD_FAILURE() << C.Texte;
    } catch (const EDBError& Erreur) {
      const std::string Champ = C.Texte.find("texte") != std::string::npos  ? "NOMBRE"
                                : C.Texte.find("nombre") != std::string::npos ? "JOUR"
                                                                              : "COURT";
      EXPECT_EQ(std::string(Erreur.what()), C.Texte + "\r\nFichier : " + Nom + ", champ : " + Champ);
    }
  }

  // An undeclared name by mode: 0 raises, 1 shows each new text once, 2 ignores.
  const std::string Absent = "Le champ ABSENT est absent du fichier " + Nom + ".";
  ModeErreurDBase = 0;
  try {
    EcrireChaineDBase(F, "ABSENT", "x");
    ADD_FAILURE();
  } catch (const EDBError& Erreur) {
    EXPECT_EQ(std::string(Erreur.what()), Absent);
  }
  TBoiteDBase Boite;
  IDialogues* Avant = EnregistrerDialogues(&Boite);
  ModeErreurDBase = 1;
  EcrireChaineDBase(F, "ABSENT", "x");
  EcrireNombreDBase(F, "ABSENT", 1);
  EcrireChaineDBase(F, "AUTRE", "x");
  ModeErreurDBase = 2;
  EcrireChaineDBase(F, "TROISIEME", "x");
  EnregistrerDialogues(Avant);
  EXPECT_EQ(Boite.Textes, (std::vector<std::string>{Absent, "Le champ AUTRE est absent du fichier " + Nom + "."}));
  LibererFichierDBase(F);
}

TEST_F(DBase, StructureTropGrande) {
  TypeFichierDBase F;
  InitialiserFichierDBase(Dossier / "G.DBF", F);
  for (uint32_t i = 0; i < NombreMaximalChampsDBase; ++i) AjouterChampDBase("C", CD_Caractere, 1, 0, F);
  EXPECT_THROW(AjouterChampDBase("C", CD_Caractere, 1, 0, F), EDBError);
  InitialiserFichierDBase(Dossier / "L.DBF", F);
  for (int i = 0; i < 256; ++i) AjouterChampDBase("C", CD_Caractere, 255, 0, F);
  AjouterChampDBase("C", CD_Caractere, 254, 0, F);  // 65,535 bytes with the deletion flag
  EXPECT_THROW(AjouterChampDBase("C", CD_Caractere, 1, 0, F), EDBError);
  LibererFichierDBase(F);
  EXPECT_FALSE(std::filesystem::exists(Dossier / "G.DBF") || std::filesystem::exists(Dossier / "L.DBF"));
}

TEST_F(DBase, RemplacementEtCopieBak) {
  const auto Un = [](TypeFichierDBase& F) { EcrireNombreDBase(F, "NOMBRE", 1); };
  const auto Deux = [](TypeFichierDBase& F) { EcrireNombreDBase(F, "NOMBRE", 2); };
  const std::string Chemin = Ecrire("T.DBF", 1, Un);
  const std::string Premier = LireFichierEssai(Chemin);
  Ecrire("T.DBF", 2, Deux);
  const std::string Second = LireFichierEssai(Chemin);
  EXPECT_EQ(LireFichierEssai(Dossier / "T.BAK"), Premier);
  Ecrire("T.DBF", 3, Un);
  EXPECT_EQ(LireFichierEssai(Dossier / "T.BAK"), Second);  // the older one replaced
  EXPECT_EQ(Noms(), (std::vector<std::string>{"T.BAK", "T.DBF"}));

  // A disk that fills up half-way: EDBError, the file and its ".BAK" as they were, no temporary.
  const std::string Bak = LireFichierEssai(Dossier / "T.BAK");
  const std::string Avant = LireFichierEssai(Chemin);
  const int Statut = ExecuterAvecLimiteFichiers(4096, [&] {
    try {
      Ecrire("T.DBF", 1000, Un);
    } catch (const EDBError&) {
      return 3;
    }
    return 0;
  });
  EXPECT_EQ(Statut, 3);
  EXPECT_EQ(LireFichierEssai(Chemin), Avant);
  EXPECT_EQ(LireFichierEssai(Dossier / "T.BAK"), Bak);
  EXPECT_EQ(Noms(), (std::vector<std::string>{"T.BAK", "T.DBF"}));
}

TEST_F(DBase, DossierEnLectureSeule) {
  const std::string Chemin = Ecrire("T.DBF", 1, [](TypeFichierDBase& F) { EcrireNombreDBase(F, "NOMBRE", 7); });
  const std::string Avant = LireFichierEssai(Chemin);
  ASSERT_EQ(chmod(Dossier.Chemin().c_str(), 0555), 0);
  // Permissions do not hold for root: the writing then runs as nobody.
  const int Statut = ExecuterAvecLimiteFichiers(RLIM_INFINITY, [&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 1;
    try {
      Ecrire("T.DBF", 1, [](TypeFichierDBase& F) { EcrireNombreDBase(F, "NOMBRE", 8); });
    } catch (const EDBError&) {
      return 3;
    }
    return 0;
  });
  chmod(Dossier.Chemin().c_str(), 0755);
  EXPECT_EQ(Statut, 3);
  EXPECT_EQ(LireFichierEssai(Chemin), Avant);
  EXPECT_EQ(Noms(), std::vector<std::string>{"T.DBF"});
}

TEST(DBaseNombres, FormatSansReglageDuProcessus) {
  struct TypeCas {
    double Valeur;
    uint8_t Longueur, Decimales;
    const char* Texte;
  };
  const TypeCas Cas[] = {
      {12, 6, 0, "    12"},
      {9876543, 6, 0, ""},
      {987654, 6, 0, "987654"},
      {-12.5, 6, 1, " -12.5"},
      {4294967295.0, 10, 0, "4294967295"},
      {0.1 + 0.2, 6, 3, " 0.300"},
      {123456789012345678.0, 20, 0, "  123456789012346000"},  // 15 significant digits
      // Integers, written from their digits up to 15 of them: decimals, sign, zero's sign, the edge.
      {7, 8, 2, "    7.00"},
      {-42, 4, 0, " -42"},
      {-0.0, 3, 1, "0.0"},
      {999999999999999.0, 15, 0, "999999999999999"},
      {1e15, 16, 0, "1000000000000000"},
      {-4294967295.0, 11, 0, "-4294967295"},
      // No digits, the longest fixed text a double gives, a negative that rounds to zero, no width.
      {std::numeric_limits<double>::quiet_NaN(), 6, 0, ""},
      {-1.7976931348623157e308, 255, 255, ""},
      {-0.4, 1, 0, "0"},
      {5, 0, 0, ""},
  };
  for (const TypeCas& C : Cas) EXPECT_EQ(FormaterNombreDBase(C.Valeur, C.Longueur, C.Decimales), C.Texte) << C.Valeur;
}

}  // namespace

}  // namespace essai_d_base

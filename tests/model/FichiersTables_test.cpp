#include "model/tables/FichiersTables.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "model/tables/FichiersBase.h"
#include "platform/FluxFichier.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Registre.h"
#include "runtime/VxStream.h"
#include "tests/model/AidesEssai.h"
#include "tests/model/TablesEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/tools/CheminsEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_fichiers_tables {

using namespace essai_tables;

namespace {

constexpr uint32_t S = TailleDisque;

TypeSlot L(int32_t Cle, int32_t Valeur) { return {false, {Cle, Valeur}}; }
const TypeSlot Libre{true, {}};

}  // namespace

// ---- Registration and layout ---------------------------------------------------------------------

TEST_F(TEssaiTables, LesNumerosSuiventLOrdreDInscriptionEtLaBorneEstTenue) {
  EXPECT_EQ(Inscrire<0>(".CIV"), 1);
  EXPECT_EQ(Inscrire<1>(".PONDERATION"), 2);
  EXPECT_EQ(DescripteurTable(2)->Extension, ".PON");  // cut to 4 characters
  EXPECT_EQ(DescripteurTable(3), nullptr);
  EXPECT_EQ(NombreTablesInscrites, 2);

  TypeInscriptionTable Nulle;
  Nulle.Extension = ".CAL";
  Nulle.TailleLigne = S;
  EXPECT_THROW(InscrireTable(Nulle), std::invalid_argument);  // a table without store
  EXPECT_EQ(NombreTablesInscrites, 2);
  Nulle.Table = &GTables[2].Table;
  while (NombreTablesInscrites < NombreMaximalTablesInscrites) InscrireTable(Nulle);
  EXPECT_THROW(InscrireTable(Nulle), std::logic_error);
  EXPECT_EQ(NombreTablesInscrites, NombreMaximalTablesInscrites);

  LibererTablesInscrites();
  EXPECT_EQ(NombreTablesInscrites, 0);
  EXPECT_EQ(Inscrire<2>(".CAL"), 1);  // numbers start again at 1
}

TEST_F(TEssaiTables, LaDispositionEstLaPremiereBorneDontLaBaseEstPlusAncienne) {
  const TypeBorneVersion Bornes[] = {{2, 0, 9}, {3, 0, 99}, {5, 0, 1}};
  struct Cas {
    bool AConvertir;
    TypeVersion Version;
    size_t Attendue;
  } const Cas[] = {
      {false, {"", 1, 0, 0, 0}, 3},     // nothing to convert: the current layout
      {true, {"", 1, 9, 9, 0}, 0},      // older than the oldest bound
      {true, {"", 2, 0, 9, 0}, 1},      // equal to a bound is not older
      {true, {"", 3, 0, 98, 0}, 1},
      {true, {"", 5, 0, 0, 999}, 2},    // the build takes no part
      {true, {"", 5, 0, 1, 0}, 3},      // older than no bound: the current layout
      {true, {"", 0x80000000u, 0, 0, 0}, 3},  // numbers compare unsigned
  };
  for (const auto& C : Cas) {
    BaseAConvertir = C.AConvertir;
    VersionBaseCourante = C.Version;
    EXPECT_EQ(ChoisirDisposition(Bornes), C.Attendue) << C.Version.Majeur << "." << C.Version.Mineur << "."
                                                      << C.Version.Release;
  }
}

// ---- Loading -------------------------------------------------------------------------------------

// Each file read is counted: the rows it held and those left out, by reason; a file that is not a
// whole number of rows, or holds not even its filler row, is damaged.
TEST_F(TEssaiTables, LeChargementLitLesSlotsDuFichierEtCompteCeQuIlLaisse) {
  using A = std::array<uint32_t, NombreMotifsAbandon>;  // cut short, bad field, unknown reference, duplicate
  struct Cas {
    const char* Nom;
    std::string Octets;
    std::vector<TypeLigne> Lignes;
    std::vector<uint32_t> Idents;
    std::vector<uint32_t> Libres;
    std::vector<uint32_t> Refuses;
    uint32_t Emplacements;
    // The file's count, when damaged.
    bool Endommage;
    uint32_t LignesLues;
    A Abandons;
    uint64_t Octets_;
    bool Vide;
    std::vector<TypeLigneAbandonnee> Abandonnees;
  } const Cas[] = {
      {"filler only", ImageFichier({}), {}, {}, {}, {}, 0, false, 0, {}, 0, false, {}},
      {"empty file", "", {}, {}, {}, {}, 0, true, 0, {}, 0, true, {}},
      {"shorter than a row", "\xFF\xFF\xFF", {}, {}, {}, {}, 0, true, 0, {}, 3, true, {}},
      {"free slot 2", ImageFichier({L(1, 10), Libre, L(3, 30)}), {{1, 10}, {3, 30}}, {S, 3 * S}, {2}, {}, 3,
       false, 0, {}, 0, false, {}},
      {"duplicate dropped", ImageFichier({L(5, 1), L(5, 2), L(6, 3)}), {{5, 1}, {6, 3}}, {S, 3 * S}, {}, {2}, 3,
       true, 3, {0, 0, 0, 1}, 0, false, {{2, MA_IdentifiantEnDouble}}},
      // Duplicates told once the file is read, among a row refused at once: counted and listed in slot order.
      {"duplicates and a refused row", ImageFichier({L(5, 1), L(5, 2), L(CleRefusee, 0), L(6, 3), L(6, 4)}),
       {{5, 1}, {6, 3}}, {S, 4 * S}, {}, {2, 3, 5}, 5, true, 5, {0, 1, 0, 2}, 0, false,
       {{2, MA_IdentifiantEnDouble}, {3, MA_ChampInvalide}, {5, MA_IdentifiantEnDouble}}},
      {"refused row", ImageFichier({L(1, 10), L(CleRefusee, 20)}), {{1, 10}}, {S}, {}, {2}, 2, true, 2,
       {0, 1, 0, 0}, 0, false, {{2, MA_ChampInvalide}}},
      {"trailing partial row", ImageFichier({L(1, 10)}) + "\x01\x02\x03", {{1, 10}}, {S}, {}, {}, 1, true, 1,
       {1, 0, 0, 0}, 3, false, {{2, MA_LigneTronquee}}},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    const int32_t n = Inscrire<0>(".PON");
    EcrireFichierEssai(Fichier(".PON"), C.Octets);
    GTrace.clear();
    LireTablesInscrites();
    EXPECT_FALSE(ChargementInterrompu);
    EXPECT_FALSE(LectureTablesEnCours || LectureBaseEnCours);
    std::vector<uint32_t> Idents;
    EXPECT_EQ(Lignes(0, &Idents), C.Lignes);
    EXPECT_EQ(Idents, C.Idents);
    const DescripteurFichierTable& D = *DescripteurTable(n);
    EXPECT_EQ(Valeurs(D.EmplacementsLibres), C.Libres);
    EXPECT_EQ(Valeurs(D.EmplacementsRefuses), C.Refuses);
    EXPECT_EQ(D.NombreEmplacements, C.Emplacements);
    // The routine after each row sees the rows the converter took, duplicates included.
    EXPECT_EQ(GTables[0].LignesLues, static_cast<int32_t>(C.Lignes.size() + C.Abandons[MA_IdentifiantEnDouble]));
    EXPECT_EQ(GTables[0].Completions, 1);
    ASSERT_EQ(BilanChargement().size(), C.Endommage ? 1u : 0u);
    EXPECT_EQ(LignesAbandonneesAuChargement(), C.Abandons[0] + C.Abandons[1] + C.Abandons[2] + C.Abandons[3]);
    if (C.Endommage) {
      const TypeBilanTable& B = BilanChargement()[0];
      EXPECT_EQ(B.Extension, ".PON");
      EXPECT_EQ(B.Fichier, Fichier(".PON"));
      EXPECT_EQ(B.LignesLues, C.LignesLues);
      EXPECT_EQ(B.Abandons, C.Abandons);
      EXPECT_EQ(B.OctetsRestants, C.Octets_);
      EXPECT_EQ(B.Vide, C.Vide);
      EXPECT_EQ(B.Lignes, C.Abandonnees);
      // One line names the file and its counts, in the trace too.
      const std::string Ligne = TexteBilanTable(B);
      EXPECT_EQ(Ligne.rfind("Fichier \"" + Fichier(".PON") + "\" endommag\xE9 : lignes lues " +
                                std::to_string(C.LignesLues) + ", abandonn\xE9" "es \xE0 l'ouverture ", 0),
                0u)
          << Ligne;
      EXPECT_TRUE(TraceContient(Ligne)) << Ligne;
    }
    Oublier();
  }
  OublierBilanChargement();
  EXPECT_TRUE(BilanChargement().empty());
}

TEST_F(TEssaiTables, UnGrandFichierEstLuParBlocsSansPerdreDeLigne) {
  Inscrire<0>(".PON");
  std::vector<TypeSlot> Slots;
  for (int32_t i = 1; i <= 70000; ++i) Slots.push_back(i % 1000 == 0 ? Libre : L(1000 + i, -i));
  EcrireFichierEssai(Fichier(".PON"), ImageFichier(Slots));
  LireTablesInscrites();
  ASSERT_FALSE(ChargementInterrompu) << (GTrace.empty() ? "" : GTrace[0]);
  EXPECT_EQ(XiNombreEnregistrements(GTables[0].Table), 70000 - 70);
  EXPECT_EQ(DescripteurTable(1)->EmplacementsLibres.Nombre, 70);
  ASSERT_TRUE(Trouver<0>(69999 * S));
  EXPECT_EQ(GTables[0].Cle(), 1000 + 69999);
}

namespace {

// What a later table's post-load routine sees of table 1 through the load's record map, against
// what a search of table 1's identifier index answers: (identifier, known, map's record, search's).
struct TypeReponseLue {
  uint32_t Ident;
  bool Connu;
  uint32_t Lu;
  uint32_t Cherche;
};
std::vector<TypeReponseLue> GReponsesLues;
const uint32_t IdentsDemandes[] = {0, S, 2 * S, 3 * S, 4 * S, 5 * S, 6 * S, S + 1, 100 * S};

void NoterReponsesLues() {
  for (const uint32_t Ident : IdentsDemandes) {
    uint32_t Lu = 0;
    const bool Connu = NumeroLuDIdent(1, 0, Ident, Lu);
    const uint32_t Avant = XiNumeroCourant(GTables[0].Table);
    const uint32_t Cherche = Trouver<0>(Ident) ? XiNumeroCourant(GTables[0].Table) : 0;
    XiAllerA(GTables[0].Table, Avant);
    GReponsesLues.push_back({Ident, Connu, Lu, Cherche});
  }
}

bool CompleterEnNotant() {
  NoterReponsesLues();
  uint32_t Lu = 0;
  EXPECT_FALSE(NumeroLuDIdent(1, 4, S, Lu));  // a field that is not the identifier: searched
  // A row added: the map no longer stands for the store.
  GTables[0].Remplir(99, 0, 0);
  XiInserer(GTables[0].Table);
  EXPECT_FALSE(NumeroLuDIdent(1, 0, S, Lu));
  return false;
}

}  // namespace

TEST_F(TEssaiTables, PendantLeChargementLesLignesLuesSeTrouventParLeurSlotCommeParRecherche) {
  Inscrire<0>(".PON");
  Inscrire<1>(".CAL");
  // Slot 2 free, 3 refused, 5 a duplicate of 4's key: none of them is a row of the store.
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({L(1, 10), Libre, L(CleRefusee, 0), L(4, 40), L(4, 41), L(6, 60)}));
  EcrireFichierEssai(Fichier(".CAL"), ImageFichier({L(1, 1)}));
  DescripteurTable(2)->CompleterApresLecture = CompleterEnNotant;
  GReponsesLues.clear();
  LireTablesInscrites();
  ASSERT_FALSE(ChargementInterrompu);
  ASSERT_EQ(GReponsesLues.size(), std::size(IdentsDemandes));
  for (const TypeReponseLue& R : GReponsesLues) {
    SCOPED_TRACE(R.Ident);
    EXPECT_TRUE(R.Connu);
    EXPECT_EQ(R.Lu, R.Cherche);
  }
  EXPECT_NE(GReponsesLues[1].Lu, 0u);  // slot 1 is a row
  EXPECT_EQ(GReponsesLues[3].Lu, 0u);  // slot 3 was refused
  // Outside a load the caller searches.
  uint32_t Lu = 0;
  EXPECT_FALSE(NumeroLuDIdent(1, 0, S, Lu));
  LectureTablesEnCours = true;
  EXPECT_FALSE(NumeroLuDIdent(1, 0, S, Lu));  // the load's maps are gone with it
  LectureTablesEnCours = false;
  EXPECT_TRUE(DescripteurTable(1)->NumerosLus.empty());
}

TEST_F(TEssaiTables, LeChargementDitOuVaSonTempsTableParTableQuandOnLeDemande) {
  Inscrire<0>(".PON");
  Inscrire<1>(".CAL");
  const std::string Pon = ImageFichier({L(1, 10), Libre, L(CleRefusee, 0), L(4, 40)});
  EcrireFichierEssai(Fichier(".PON"), Pon);
  LireTablesInscrites();  // nothing asked: nothing measured, and the missing file created
  ASSERT_FALSE(ChargementInterrompu);
  EXPECT_EQ(MesuresChargement, nullptr);
  Oublier();

  Inscrire<0>(".PON");
  Inscrire<1>(".CAL");
  TypeMesuresChargement Mesures;
  MesuresChargement = &Mesures;
  LireTablesInscrites();
  MesuresChargement = nullptr;
  ASSERT_FALSE(ChargementInterrompu);
  ASSERT_EQ(Mesures.ParTable.size(), 2u);
  const TypeMesureLectureTable& P = Mesures.ParTable[0];
  EXPECT_EQ(P.Extension, ".PON");
  EXPECT_EQ(P.Octets, Pon.size());
  EXPECT_EQ(P.Lignes, 2u);  // the refused row and the free slot are no rows
  EXPECT_EQ(Mesures.ParTable[1].Extension, ".CAL");
  EXPECT_EQ(Mesures.ParTable[1].Octets, TailleDisque);  // the filler row only
  EXPECT_EQ(Mesures.ParTable[1].Lignes, 0u);
  for (const TypeMesureLectureTable& T : Mesures.ParTable) {
    EXPECT_GE(T.Lecture, 0);
    EXPECT_GE(T.Total + 1e-9, T.Lecture + T.Conversion + T.Indexation + T.Completion) << T.Extension;
  }
  EXPECT_GE(Mesures.Tables + 1e-9, Mesures.ParTable[0].Total + Mesures.ParTable[1].Total);
}

TEST_F(TEssaiTables, UneFusionRenumeroteLesLignesCommunesEtGardeLeNumeroPropre) {
  for (const uint32_t Decalage : {0u, 4u}) {
    SCOPED_TRACE(Decalage);
    Inscrire<0>(".PRT", Decalage);
    TypeTableEssai& T = GTables[0];
    T.Remplir(7, 70, 99 * S);
    ASSERT_TRUE(XiInserer(T.Table));
    T.Remplir(8, 80, 98 * S);
    ASSERT_TRUE(XiInserer(T.Table));
    EcrireFichierEssai(Fichier(".PRT"), ImageFichier({L(8, 81), L(9, 90)}));
    FusionEnCours = true;
    LireTablesInscrites();
    FusionEnCours = false;
    ASSERT_FALSE(ChargementInterrompu);
    std::vector<uint32_t> Idents, Numeros;
    for (bool Ok = XiAllerAuPremier(T.Table, 0); Ok; Ok = XiAllerAuSuivant(T.Table, 0)) {
      Idents.push_back(T.Ident());
      Numeros.push_back(T.Numero());
    }
    // Row 7 is not in the merged file: no identifier; row 8 takes the file's; row 9 is added.
    EXPECT_EQ(Idents, (std::vector<uint32_t>{0, S, 2 * S}));
    EXPECT_EQ(Numeros, (std::vector<uint32_t>{70, 80, 90}));
    EXPECT_EQ(Lignes(0), (std::vector<TypeLigne>{{7, 70}, {8, 80}, {9, 90}}));  // the open base's values stay
    EXPECT_EQ(T.Fusions, 2);
    Oublier();
  }
}

TEST_F(TEssaiTables, UneRoutineDeFinDeLectureInterromptLeChargement) {
  for (const bool Creation : {false, true}) {
    SCOPED_TRACE(Creation);
    Inscrire<0>(".CIV");
    Inscrire<1>(".PON");
    EcrireFichierEssai(Fichier(".CIV"), ImageFichier({L(1, 1)}));
    EcrireFichierEssai(Fichier(".PON"), ImageFichier({L(2, 2)}));
    GTables[0].Interrompre = true;
    CreationBaseEnCours = Creation;
    LireTablesInscrites();
    // While a base is created no post-load routine runs, so nothing interrupts the load.
    EXPECT_EQ(ChargementInterrompu, !Creation);
    EXPECT_EQ(GTables[0].Completions, Creation ? 0 : 1);
    EXPECT_EQ(XiNombreEnregistrements(GTables[1].Table), Creation ? 1 : 0);  // no further table read
    CreationBaseEnCours = false;
    Oublier();
  }
}

TEST_F(TEssaiTables, UneLigneRefuseeDemandeUneFoisEtPersonnePourRepondreVautOui) {
  // The texts people read, as the programs load them.
  TModuleLangueEssai Langue(LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines"));
  TDialoguesEssai Oui(ReponseOui), Non(ReponseNon);
  struct Cas {
    const char* Nom;
    TDialoguesEssai* Boite;
    bool Interrompu;
    std::vector<TypeLigne> Lignes;
  } const Cas[] = {
      {"Yes", &Oui, false, {{1, 1}, {4, 4}}},
      {"No", &Non, true, {{1, 1}}},  // the rows read so far stay
      {"nobody to ask", nullptr, false, {{1, 1}, {4, 4}}},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    TBoiteInstallee Boite(C.Boite);
    const int32_t n = Inscrire<0>(".RES");
    const std::string Image = ImageFichier({L(1, 1), L(CleRefusee, 2), L(CleRefusee, 3), L(4, 4)});
    EcrireFichierEssai(Fichier(".RES"), Image);
    GTrace.clear();
    LireTablesInscrites();
    EXPECT_EQ(ChargementInterrompu, C.Interrompu);
    EXPECT_EQ(Lignes(0), C.Lignes);
    const DescripteurFichierTable& D = *DescripteurTable(n);
    if (C.Boite) {
      ASSERT_EQ(C.Boite->Demandes.size(), 1u);  // once per table
      const TypeDemandeMessage& Q = C.Boite->Demandes[0];
      EXPECT_EQ(Q.Boutons, BoutonOui | BoutonNon);
      EXPECT_EQ(Q.ReponseParDefaut, ReponseOui);
      EXPECT_NE(Q.Texte.find(" .RES "), std::string::npos) << Q.Texte;
      EXPECT_EQ(Q.Texte, TraduireCle("netxiP") + " .RES " + TraduireCle("netxid") + " \n" + TraduireCle("netxiV"));
      C.Boite->Demandes.clear();
    } else {
      EXPECT_TRUE(TBoiteInstallee::Lignes().empty());  // not asked: the file's count tells what was left out
      ASSERT_EQ(BilanChargement().size(), 1u);
      EXPECT_EQ(BilanChargement()[0].Abandons[MA_ChampInvalide], 2u);
      EXPECT_EQ(Valeurs(D.EmplacementsRefuses), (std::vector<uint32_t>{2, 3}));
      EXPECT_TRUE(TraceContient(".RES : lignes refus\xE9" "es aux emplacements 2, 3."));
      // The refused rows stay on disk and the rewrite keeps the former file, though not asked to.
      EXPECT_EQ(D.NombreEmplacements, 4u);
      ASSERT_TRUE(RecreerFichierTable(n, false));
      const std::string Ancien = ChangerExtension(NomFichierAncien(NomBaseCourante), ".RES");
      EXPECT_EQ(LireFichierEssai(Ancien), Image);
      // The person is told how many rows the new file lacks and where they are kept.
      ASSERT_EQ(TBoiteInstallee::Lignes().size(), 1u);
      EXPECT_EQ(TBoiteInstallee::Lignes()[0],
                FormaterTexte(TraduireCle("TableLignesAbandonnees"), {std::string(".RES"), 2, Ancien}));
      EXPECT_EQ(LireFichierEssai(Fichier(".RES")), ImageFichier({L(1, 1), Libre, Libre, L(4, 4)}));
      EXPECT_EQ(D.EmplacementsRefuses.Nombre, 0);
      EXPECT_EQ(Valeurs(D.EmplacementsLibres), (std::vector<uint32_t>{2, 3}));
    }
    Oublier();
  }
}

TEST_F(TEssaiTables, UneExceptionInterromptLeChargementEtFermeLeFichier) {
  Inscrire<0>(".CIV");
  Inscrire<1>(".PON");
  EcrireFichierEssai(Fichier(".CIV"), ImageFichier({L(1, 1), L(CleExplosive, 0), L(3, 3)}));
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({L(2, 2)}));
  LireTablesInscrites();
  EXPECT_TRUE(ChargementInterrompu);
  EXPECT_FALSE(LectureTablesEnCours || LectureBaseEnCours);
  EXPECT_EQ(Lignes(0), (std::vector<TypeLigne>{{1, 1}}));
  EXPECT_EQ(XiNombreEnregistrements(GTables[1].Table), 0);
  EXPECT_TRUE(TraceContient(".CIV : ligne explosive"));
  EXPECT_EQ(DescripteurTable(1)->Fichier.Flux, nullptr);
  plateforme::TFluxFichier Exclusif;  // nothing holds the file any more
  EXPECT_TRUE(Exclusif.Ouvrir(Fichier(".CIV"), plateforme::ModeLectureEcriture | plateforme::PartageExclusif));
}

namespace {
plateforme::TFluxFichier* GDetenteur = nullptr;
}  // namespace

TEST_F(TEssaiTables, UnFichierTenuAilleursEstReessayeJusquALaBorne) {
  TReglagesTemporaires Reglages;
  struct Cas {
    const char* Nom;
    std::optional<int32_t> Delai;  // the setting, in ms
    int32_t LibererApres;          // pauses before the holder lets go; 0: never
    bool Interrompu;
    int32_t Pauses;
  } const Cas[] = {
      {"released after 3 pauses", std::nullopt, 3, false, 3},
      {"held for good, default bound", std::nullopt, 0, true, 200},
      {"held for good, bound of the settings", 120, 0, true, 2},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    TRegistre Registre;
    Registre.SetRacine(CheminReglagesFichiers);
    if (C.Delai) Registre.EcrireEntierMachine(NomReglageDelaiOuverture, *C.Delai);
    Inscrire<0>(".CIV");
    EcrireFichierEssai(Fichier(".CIV"), ImageFichier({L(1, 1)}));
    auto Detenteur = std::make_unique<plateforme::TFluxFichier>();
    ASSERT_TRUE(Detenteur->Ouvrir(Fichier(".CIV"), plateforme::ModeLectureEcriture | plateforme::PartageExclusif));
    GDetenteur = Detenteur.get();
    static int32_t Apres;
    Apres = C.LibererApres;
    GSurPause = [](int32_t Pauses) {
      if (Pauses == Apres) GDetenteur->Fermer();
    };
    GPauses = 0;
    GTrace.clear();
    LireTablesInscrites();
    EXPECT_EQ(ChargementInterrompu, C.Interrompu);
    EXPECT_EQ(GPauses, C.Pauses);
    EXPECT_EQ(XiNombreEnregistrements(GTables[0].Table), C.Interrompu ? 0 : 1);
    EXPECT_EQ(TraceContient(Fichier(".CIV") + " ne s'ouvre pas"), C.Interrompu);
    GSurPause = nullptr;
    GDetenteur = nullptr;
    Oublier();
  }
}

// ---- Files ---------------------------------------------------------------------------------------

TEST_F(TEssaiTables, LesFichiersManquantsSontCreesAvecLeurLigneDeRemplissage) {
  Inscrire<0>(".CIV");
  Inscrire<1>(".PON");
  const std::string Present = ImageFichier({L(1, 1)});
  EcrireFichierEssai(Fichier(".PON"), Present);
  EXPECT_EQ(NombreFichiersTables(), 1);
  ASSERT_TRUE(CreerFichiersTablesManquants());
  EXPECT_EQ(NombreFichiersTables(), 2);
  EXPECT_EQ(LireFichierEssai(Fichier(".CIV")), std::string(S, '\xFF'));
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Present);  // left as it was
  EXPECT_FALSE(CreerFichierTable(0));
  EXPECT_FALSE(CreerFichierTable(3));

  // A file that cannot be made is a failure, not a table left without its file.
  NomBaseCourante = Dossier / "absent/Lycee.SMP";
  EXPECT_FALSE(CreerFichiersTablesManquants());
  EXPECT_TRUE(TraceContient(Dossier / "absent/Lycee.CIV ne peut \xEAtre cr\xE9\xE9."));
  LireTablesInscrites();
  EXPECT_TRUE(ChargementInterrompu);
}

TEST_F(TEssaiTables, UnFichierNonInscriptibleArreteLaCreationEtLeChargement) {
  TDialoguesEssai Ok(ReponseOk);
  TBoiteInstallee Boite(&Ok);
  Inscrire<0>(".CIV");
  Inscrire<1>(".PON");
  Inscrire<2>(".CAL");
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({L(1, 1)}));
  TNonInscriptible Verrou(Fichier(".PON"));
  if (!Verrou.Reussi) GTEST_SKIP() << "this file system cannot make a file unwritable for this process";
  EXPECT_FALSE(CreerFichiersTablesManquants());
  ASSERT_EQ(Ok.Demandes.size(), 1u);
  EXPECT_EQ(Ok.Demandes[0].Texte, TraduireCle("netfichiA") + " (.PON) " + TraduireCle("netfichie"));
  EXPECT_EQ(Ok.Demandes[0].Titre, TraduireCle("netfichiI"));
  EXPECT_EQ(Ok.Demandes[0].Boutons, BoutonOk);
  EXPECT_TRUE(std::filesystem::exists(Fichier(".CIV")));    // handled before
  EXPECT_FALSE(std::filesystem::exists(Fichier(".CAL")));   // not reached
  LireTablesInscrites();
  EXPECT_TRUE(ChargementInterrompu);
  EXPECT_EQ(XiNombreEnregistrements(GTables[1].Table), 0);
}

TEST_F(TEssaiTables, UnFichierDUneAutreCasseEstLuEtReecritSousLeNomExact) {
  const int32_t n = Inscrire<0>(".PON");
  const std::string Autre = Dossier / "lycee.pon";
  EcrireFichierEssai(Autre, ImageFichier({L(1, 1), Libre, L(3, 3)}));
  ASSERT_TRUE(CreerFichiersTablesManquants());
  EXPECT_FALSE(std::filesystem::exists(Fichier(".PON")));  // no empty file beside it
  LireTablesInscrites();
  ASSERT_FALSE(ChargementInterrompu);
  EXPECT_EQ(Lignes(0), (std::vector<TypeLigne>{{1, 1}, {3, 3}}));
  ASSERT_TRUE(RecreerFichierTable(n, false));
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), ImageFichier({L(1, 1), Libre, L(3, 3)}));
  EXPECT_FALSE(std::filesystem::exists(Autre));

  // Two candidates and no exact name: a clear error, nothing created, the load interrupted.
  std::filesystem::rename(Fichier(".PON"), Dossier / "LYCEE.pon");
  EcrireFichierEssai(Dossier / "lycee.PON", ImageFichier({}));
  GTrace.clear();
  LireTablesInscrites();
  EXPECT_TRUE(ChargementInterrompu);
  EXPECT_TRUE(TraceContient("deux fichiers"));
  EXPECT_FALSE(std::filesystem::exists(Fichier(".PON")));
}

TEST_F(TEssaiTables, LaReecritureGardeChaqueLigneASonEmplacementEtGardeLAncien) {
  const int32_t n = Inscrire<0>(".PON");
  const std::string Image = ImageFichier({Libre, L(2, 2), Libre, L(4, 4), L(5, 5), L(6, 6)});
  EcrireFichierEssai(Fichier(".PON"), Image);
  LireTablesInscrites();
  ASSERT_FALSE(ChargementInterrompu);
  // The last slot's row goes: the file ends at the last row.
  ASSERT_TRUE(Trouver<0>(6 * S));
  XiSupprimer(GTables[0].Table);
  // The current row is put back after the rewrite.
  ASSERT_TRUE(Trouver<0>(4 * S));
  const uint32_t Courant = XiNumeroCourant(GTables[0].Table);

  ASSERT_TRUE(RecreerFichierTable(n, true));
  EXPECT_EQ(XiNumeroCourant(GTables[0].Table), Courant);
  const DescripteurFichierTable& D = *DescripteurTable(n);
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), ImageFichier({Libre, L(2, 2), Libre, L(4, 4), L(5, 5)}));
  EXPECT_EQ(LireFichierEssai(Dossier / "Lycee_ancien.PON"), Image);
  std::vector<uint32_t> Idents;
  Lignes(0, &Idents);
  EXPECT_EQ(Idents, (std::vector<uint32_t>{2 * S, 4 * S, 5 * S}));
  EXPECT_EQ(Valeurs(D.EmplacementsLibres), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(D.NombreEmplacements, 5u);

  // Rows naming no slot, or a slot an earlier row holds (as after a merge), take the free slots, then
  // the slots after the last; they are found by their new identifiers.
  GTables[0].Remplir(7, 7, 0);
  ASSERT_TRUE(XiInserer(GTables[0].Table));
  GTables[0].Remplir(8, 8, 2 * S);
  ASSERT_TRUE(XiInserer(GTables[0].Table));
  GTables[0].Remplir(9, 9, 0);
  ASSERT_TRUE(XiInserer(GTables[0].Table));
  ASSERT_TRUE(RecreerFichierTable(n, false));
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")),
            ImageFichier({L(7, 7), L(2, 2), L(8, 8), L(4, 4), L(5, 5), L(9, 9)}));
  Idents.clear();
  EXPECT_EQ(Lignes(0, &Idents).size(), 6u);
  EXPECT_EQ(Idents, (std::vector<uint32_t>{2 * S, 4 * S, 5 * S, S, 3 * S, 6 * S}));
  EXPECT_EQ(D.EmplacementsLibres.Nombre, 0);
  EXPECT_EQ(D.NombreEmplacements, 6u);
  ASSERT_TRUE(Trouver<0>(3 * S));  // the find routine sees the new identifiers
  EXPECT_EQ(GTables[0].Cle(), 8);

  // Write-through off: the file keeps only its filler row.
  EcritureImmediate = false;
  ASSERT_TRUE(RecreerFichierTable(n, false));
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), ImageFichier({}));
  EXPECT_FALSE(RecreerFichierTable(0, false));
}

TEST_F(TEssaiTables, UneReecritureQuiEchoueGardeLeFichierEtLesIdentifiants) {
  const int32_t n = Inscrire<0>(".PON");
  const std::string Image = ImageFichier({Libre, L(2, 2), L(3, 3)});
  EcrireFichierEssai(Fichier(".PON"), Image);
  LireTablesInscrites();
  ASSERT_FALSE(ChargementInterrompu);
  const auto Avant = [&] {
    std::vector<uint32_t> Idents;
    Lignes(0, &Idents);
    return Idents;
  };
  const std::vector<uint32_t> IdentsAvant = Avant();
  ASSERT_EQ(IdentsAvant, (std::vector<uint32_t>{2 * S, 3 * S}));

  GTables[0].EcritureExplose = true;  // the row writer fails midway
  EXPECT_FALSE(RecreerFichierTable(n, true));
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Image);
  EXPECT_EQ(Avant(), IdentsAvant);
  EXPECT_EQ(Valeurs(DescripteurTable(n)->EmplacementsLibres), (std::vector<uint32_t>{1}));
  GTables[0].EcritureExplose = false;

  {
    TNonInscriptible Verrou(Dossier.Chemin());  // no new file can be made in the folder: a full disk
    if (!Verrou.Reussi) GTEST_SKIP() << "this file system cannot make a folder unwritable for this process";
    EXPECT_FALSE(RecreerFichierTable(n, false));
  }
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Image);
  EXPECT_EQ(Avant(), IdentsAvant);
  EXPECT_TRUE(TraceContient("identifiants conserv\xE9s"));
}

TEST_F(TEssaiTables, EcrireTableCompleteEcritDansLeFichierOuvert) {
  const int32_t n = Inscrire<0>(".PON");
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({Libre, L(7, 7)}));
  LireTablesInscrites();
  DescripteurFichierTable& D = *DescripteurTable(n);
  EXPECT_FALSE(EcrireTableComplete(n));  // no open file
  ASSERT_TRUE(OuvrirFichierAvecReessai(Fichier(".PON"), ModeOuvertureFichier(1), S, D.Fichier, true));
  EXPECT_TRUE(EcrireTableComplete(n));
  FermerFichierEnregistrements(D.Fichier);
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")).substr(0, 3 * S), ImageFichier({Libre, L(7, 7)}));
  std::vector<uint32_t> Idents;
  Lignes(0, &Idents);
  EXPECT_EQ(Idents, (std::vector<uint32_t>{2 * S}));
}

// ---- Snapshot, find by identifier ----------------------------------------------------------------

TEST_F(TEssaiTables, UnInstantaneRemetLesMagasinsEtLesSlotsLibres) {
  const int32_t n = Inscrire<0>(".PON");
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({L(1, 1), Libre, L(3, 3)}));
  LireTablesInscrites();
  DescripteurFichierTable& D = *DescripteurTable(n);
  MemoriserToutesTables();
  ASSERT_NE(D.CopieTable, nullptr);

  ASSERT_TRUE(Trouver<0>(S));
  XiSupprimer(GTables[0].Table);
  GTables[0].Remplir(9, 9, 9 * S);
  XiInserer(GTables[0].Table);
  EnsembleVider(D.EmplacementsLibres);
  ASSERT_TRUE(RecreerFichierTable(n, false));  // as a copy of the base would, elsewhere

  RestaurerToutesTables();
  std::vector<uint32_t> Idents;
  EXPECT_EQ(Lignes(0, &Idents), (std::vector<TypeLigne>{{1, 1}, {3, 3}}));
  EXPECT_EQ(Idents, (std::vector<uint32_t>{S, 3 * S}));
  EXPECT_EQ(Valeurs(D.EmplacementsLibres), (std::vector<uint32_t>{2}));
  EXPECT_EQ(D.NombreEmplacements, 3u);
  EXPECT_EQ(D.CopieTable, nullptr);
}

TEST_F(TEssaiTables, LaRechercheParIdentifiantPasseParLaRoutineDeLaTable) {
  const int32_t n = Inscrire<0>(".MAT");
  NumerosFichiersTables[CT_MAT] = n;
  EcrireFichierEssai(Fichier(".MAT"), ImageFichier({L(1, 1), L(2, 2), L(3, 3)}));
  LireTablesInscrites();
  ITablesFichiers* Tables = TablesFichiers();
  ASSERT_NE(Tables, nullptr);
  void* T = GTables[0].Table;

  ASSERT_TRUE(Tables->ChercherParIdentifiant(CT_MAT, 3 * S));
  EXPECT_EQ(GTables[0].Cle(), 3);
  ASSERT_TRUE(Tables->ChercherParIdentifiant(CT_MAT, S));
  const uint32_t Courant = XiNumeroCourant(T);
  EXPECT_FALSE(Tables->ChercherParIdentifiant(CT_MAT, 5 * S));
  EXPECT_EQ(XiNumeroCourant(T), Courant);  // the former current row is back
  EXPECT_EQ(GTables[0].Cle(), 1);
  EXPECT_FALSE(Tables->ChercherParIdentifiant(CT_PON, S));  // no table registered for the code
  EXPECT_FALSE(Tables->ChercherParIdentifiant(-1, S));
  EXPECT_FALSE(Tables->ChercherParIdentifiant(NombreCodesTables, S));

  // The reference helpers of the run time read identifiers back through it.
  TypeEnsembleTrie Ensemble;
  EnsembleInitialiser(Ensemble);
  ASSERT_TRUE(Trouver<0>(3 * S));
  EnsembleAjouter(XiNumeroCourant(T), Ensemble);
  const std::vector<uint8_t> Octets = EcrireEnsembleReferences(Ensemble, T);
  EnsembleLiberer(Ensemble);
  ASSERT_NE(LireEnsembleReferences(Octets.data(), Octets.size(), T, CT_MAT, Ensemble), nullptr);
  ASSERT_EQ(Ensemble.Nombre, 1);
  ASSERT_TRUE(XiAllerA(T, Ensemble.Elements[0]));
  EXPECT_EQ(GTables[0].Cle(), 3);
  EnsembleLiberer(Ensemble);
}

// ---- Names ---------------------------------------------------------------------------------------

TEST(FichiersBase, NomsEtModes) {
  EXPECT_EQ(ChangerExtension("/b/Lycee.SMP", ".PON"), "/b/Lycee.PON");
  EXPECT_EQ(ChangerExtension("/b.d/Lycee", ".PON"), "/b.d/Lycee.PON");
  EXPECT_EQ(NomFichierAncien("/b/Lycee.SMP"), "/b/Lycee_ancien.SMP");
  EXPECT_EQ(NomFichierAncien("Lycee.SMP"), std::filesystem::current_path().string() + "/Lycee_ancien.SMP");
  EXPECT_EQ(ModeOuvertureFichier(1), 18);
  EXPECT_EQ(ModeOuvertureFichier(0), 32);
  EXPECT_EQ(ModeOuvertureFichier(2), 32);
}

}  // namespace essai_fichiers_tables

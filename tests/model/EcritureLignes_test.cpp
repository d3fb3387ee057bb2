#include "model/tables/EcritureLignes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <span>
#include <tuple>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JournalEcritures.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "platform/FluxFichier.h"
#include "runtime/Registre.h"
#include "tests/model/AidesEssai.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ecriture_lignes {

using namespace essai_tables;

namespace {

constexpr uint32_t S = TailleDisque;
constexpr uint8_t Ins = OperationInsertion, Mod = OperationModification, Sup = OperationSuppression;

TypeSlot L(int32_t Cle, int32_t Valeur) { return {false, {Cle, Valeur}}; }
const TypeSlot Libre{true, {}};

std::vector<uint8_t> Octets(const TypeLigne& Ligne) {
  std::vector<uint8_t> R(S);
  EcrireLE<int32_t>(R.data(), Ligne.Cle);
  EcrireLE<int32_t>(R.data() + 4, Ligne.Valeur);
  return R;
}
const std::vector<uint8_t> LigneLibre(S, 0xFF);

// The hooks of table 0, logged in order.
inline std::vector<std::string> GCrochets;
void Avant(int32_t Operation, int32_t Numero, uint32_t Ident) {
  GCrochets.push_back("avant " + std::to_string(Operation) + " " + std::to_string(Numero) + " " + std::to_string(Ident));
}
void Apres(int32_t Operation, int32_t Numero, uint32_t Ident) {
  GCrochets.push_back("apres " + std::to_string(Operation) + " " + std::to_string(Numero) + " " + std::to_string(Ident));
}

class TEssaiEcritures : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FFicheAvant = EnregistrerFicheGlobales(&Fiche);
    FSynchroniserAvant = DefinirSynchronisationFichier(SynchroniserEssai);
    FModeAvant = DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_ParRequete);
    GSynchronisations.clear();
    GSynchronisationEchoue = false;
    GCrochets.clear();
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    Oublier();
    EnregistrerServeurDonnees(FServeurAvant);
    EnregistrerFicheGlobales(FFicheAvant);
    DefinirSynchronisationFichier(FSynchroniserAvant);
    DefinirSynchronisationEcritures(FModeAvant);
    TEssaiTables::TearDown();
  }

  // Table 0 (".PON") loaded from a file of these slots, with both hooks; answers its number.
  int32_t Charger(const std::vector<TypeSlot>& Slots) {
    EcrireFichierEssai(Fichier(".PON"), ImageFichier(Slots));
    const int32_t n = Inscrire<0>(".PON");
    DescripteurTable(n)->AvantModification = Avant;
    DescripteurTable(n)->ApresModification = Apres;
    LireTablesInscrites();
    EXPECT_FALSE(ChargementInterrompu);
    GTrace.clear();
    return n;
  }

  // Positions store 0 on its row of key Cle.
  static void Positionner(int32_t Cle) {
    TypeTableEssai& T = GTables[0];
    EcrireLE<int32_t>(static_cast<uint8_t*>(T.Table) + 8, Cle);
    XiChercher(T.Table, 1);
    ASSERT_EQ(XiResultat, XiCleEgale) << Cle;
  }
  // A new row in store 0 (identifier 0, as the units insert them), then written through.
  static void Inserer(int32_t n, int32_t Cle, int32_t Valeur) {
    GTables[0].Remplir(Cle, Valeur, 0);
    ASSERT_TRUE(XiInserer(GTables[0].Table));
    EcrireModificationLigne(Ins, n, 0);
  }
  static void Modifier(int32_t n, int32_t Cle, int32_t Valeur) {
    Positionner(Cle);
    EcrireLE<int32_t>(static_cast<uint8_t*>(GTables[0].Table) + 12, Valeur);
    EcrireModificationLigne(Mod, n, GTables[0].Ident());
  }
  static void Supprimer(int32_t n, int32_t Cle) {
    Positionner(Cle);
    EcrireModificationLigne(Sup, n, GTables[0].Ident());
    XiSupprimer(GTables[0].Table);
  }

  // The bytes of slot k of the table file (empty past its end).
  std::vector<uint8_t> Slot(uint32_t k, const std::string& Extension = ".PON") const {
    const std::string Tout = LireFichierEssai(Fichier(Extension));
    if ((k + 1) * S > Tout.size()) return {};
    return {Tout.begin() + k * S, Tout.begin() + (k + 1) * S};
  }

  TServeurEssai Serveur;
  TFicheEssai Fiche;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
  TypeSynchroniserFichier FSynchroniserAvant = nullptr;
  TypeSynchronisationEcritures FModeAvant{};
};

// One command running for the object's life, as a table operation pushes and pops its code.
constexpr uint32_t CodeEssai = 0x80070100;
class TCommande {
 public:
  TCommande() { EmpilerCommande(CodeEssai); }
  ~TCommande() { DepilerCommande(); }
};


}  // namespace

// ---- The slots ------------------------------------------------------------------------------------

TEST_F(TEssaiEcritures, UneSuppressionLibereSonSlotQueLaProchaineInsertionReprend) {
  const int32_t n = Charger({L(1, 10), L(2, 20), L(3, 30), L(4, 40)});
  Supprimer(n, 3);
  EXPECT_EQ(Slot(3), LigneLibre);
  ASSERT_EQ(Serveur.Ordres.size(), 1u);
  EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{Sup, n, 3 * S, LigneLibre}));
  EXPECT_EQ(Valeurs(DescripteurTable(n)->EmplacementsLibres), std::vector<uint32_t>{3});

  Inserer(n, 9, 90);
  EXPECT_EQ(Slot(3), Octets({9, 90}));
  EXPECT_EQ(GTables[0].Ident(), 3 * S);  // the working record and the store hold the new identifier
  Positionner(9);
  EXPECT_EQ(GTables[0].Ident(), 3 * S);
  ASSERT_EQ(Serveur.Ordres.size(), 2u);
  EXPECT_EQ(Serveur.Ordres[1], (TypeOrdre{Ins, n, 3 * S, Octets({9, 90})}));
  EXPECT_EQ(DescripteurTable(n)->EmplacementsLibres.Nombre, 0);
  EXPECT_EQ(GCrochets, (std::vector<std::string>{"avant 2 1 24", "apres 2 1 24", "avant 0 1 0", "apres 0 1 24"}));
  EXPECT_EQ(Slot(0), LigneLibre);
}

TEST_F(TEssaiEcritures, LesInsertionsPrennentLePlusPetitSlotLibrePuisAjoutent) {
  const int32_t n = Charger({L(1, 10), L(2, 20), L(3, 30), L(4, 40), L(5, 50)});
  Supprimer(n, 5);
  Supprimer(n, 2);
  Inserer(n, 7, 70);
  Inserer(n, 8, 80);
  Inserer(n, 9, 90);
  EXPECT_EQ(Slot(2), Octets({7, 70}));
  EXPECT_EQ(Slot(5), Octets({8, 80}));
  EXPECT_EQ(Slot(6), Octets({9, 90}));  // no free slot left: appended
  EXPECT_EQ(DescripteurTable(n)->NombreEmplacements, 6u);
  std::vector<uint32_t> Idents;
  for (const TypeOrdre& O : Serveur.Ordres) Idents.push_back(O.Ident);
  EXPECT_EQ(Idents, (std::vector<uint32_t>{5 * S, 2 * S, 2 * S, 5 * S, 6 * S}));
  EXPECT_EQ(Slot(0), LigneLibre);
}

TEST_F(TEssaiEcritures, UnInsertApresDesLignesRefuseesSAjouteApresLeDernierSlotDuFichier) {
  // The store holds 2 rows of a 3-slot file: counting its rows would give slot 3, which is live.
  const int32_t n = Charger({L(1, 10), L(CleRefusee, 0), L(3, 30)});
  ASSERT_EQ(Valeurs(DescripteurTable(n)->EmplacementsRefuses), std::vector<uint32_t>{2});
  Inserer(n, 4, 40);
  EXPECT_EQ(Slot(2), Octets({CleRefusee, 0}));  // the refused row stays on disk
  EXPECT_EQ(Slot(3), Octets({3, 30}));
  EXPECT_EQ(Slot(4), Octets({4, 40}));
  EXPECT_EQ(GTables[0].Ident(), 4 * S);
  EXPECT_EQ(Slot(0), LigneLibre);
}

TEST_F(TEssaiEcritures, UnIdentifiantQuiNeDesigneAucunSlotNEcraseRien) {
  struct Cas {
    const char* Nom;
    uint32_t Ident;
  } const Cas[] = {
      {"0, a row made while write-through was off", 0},
      {"not a multiple of S", 2 * S + 3},
      {"past the file's slots", 9 * S},
      {"a slot whose row the load refused", 3 * S},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    const int32_t n = Charger({L(1, 10), L(2, 20), L(CleRefusee, 0)});
    const std::string Avant = LireFichierEssai(Fichier(".PON"));

    // A deletion writes and broadcasts nothing.
    GTables[0].Remplir(5, 50, C.Ident);
    ASSERT_TRUE(XiInserer(GTables[0].Table));
    EcrireModificationLigne(Sup, n, C.Ident);
    EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Avant);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_TRUE(TraceContient("suppression de l'identifiant " + std::to_string(C.Ident)));

    // A change is written into a fresh slot, as an insert, and the row takes its identifier.
    EcrireModificationLigne(Mod, n, C.Ident);
    EXPECT_EQ(Slot(4), Octets({5, 50}));
    EXPECT_EQ(LireFichierEssai(Fichier(".PON")).substr(0, 4 * S), Avant);
    EXPECT_EQ(GTables[0].Ident(), 4 * S);
    ASSERT_EQ(Serveur.Ordres.size(), 1u);
    EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{Ins, n, 4 * S, Octets({5, 50})}));
    EXPECT_TRUE(TraceContient("modification de l'identifiant " + std::to_string(C.Ident)));
    EXPECT_EQ(GCrochets.back(), "apres 1 1 " + std::to_string(4 * S));  // the caller's operation

    Oublier();
    Serveur.Ordres.clear();
    GCrochets.clear();
  }
}

TEST_F(TEssaiEcritures, UnSlotLibreNiEcritNiDiffuse) {
  const int32_t n = Charger({L(1, 10), Libre, L(3, 30)});
  const std::string Avant = LireFichierEssai(Fichier(".PON"));
  Positionner(1);
  for (int32_t Operation : {Mod, Sup}) {
    EcrireModificationLigne(Operation, n, 2 * S);
    EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Avant);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(GCrochets.back(), "apres " + std::to_string(Operation) + " 1 " + std::to_string(2 * S));
  }
  EXPECT_EQ(Valeurs(DescripteurTable(n)->EmplacementsLibres), std::vector<uint32_t>{2});
}

TEST_F(TEssaiEcritures, SansEcritureImmediateSeulsLesCrochetsCourent) {
  const int32_t n = Charger({L(1, 10), L(2, 20)});
  const std::string Avant = LireFichierEssai(Fichier(".PON"));
  EcritureImmediate = false;
  Modifier(n, 2, 99);
  Supprimer(n, 1);
  Inserer(n, 5, 50);
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Avant);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(DescripteurTable(n)->EmplacementsLibres.Nombre, 0);
  EXPECT_EQ(GCrochets, (std::vector<std::string>{"avant 1 1 16", "apres 1 1 16", "avant 2 1 8", "apres 2 1 8",
                                                 "avant 0 1 0", "apres 0 1 0"}));
}

TEST_F(TEssaiEcritures, SansConvertisseurDEcritureSeulAvantModificationCourt) {
  const int32_t n = Charger({L(1, 10)});
  const std::string Avant = LireFichierEssai(Fichier(".PON"));
  DescripteurTable(n)->ConvertirEcriture = nullptr;
  Modifier(n, 1, 11);
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Avant);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(GCrochets, std::vector<std::string>{"avant 1 1 8"});
}

TEST_F(TEssaiEcritures, UneErreurDuConvertisseurLaisseLesSlotsLibresIntacts) {
  const int32_t n = Charger({L(1, 10), Libre});
  GTables[0].EcritureExplose = true;
  GTables[0].Remplir(5, 50, 0);
  ASSERT_TRUE(XiInserer(GTables[0].Table));
  EXPECT_THROW(EcrireModificationLigne(Ins, n, 0), std::runtime_error);
  EXPECT_EQ(Valeurs(DescripteurTable(n)->EmplacementsLibres), std::vector<uint32_t>{2});
  EXPECT_TRUE(Serveur.Ordres.empty());
}

TEST_F(TEssaiEcritures, LOrdreDiffuseALaFormeQueLesClientsLisent) {
  const uint8_t Ligne[] = {0xAA, 0xBB};
  EXPECT_EQ(ComposerOrdreModification(2, 19, 0x01020304, Ligne),
            (std::vector<uint8_t>{0x02, 19, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0xAA, 0xBB}));
}

TEST_F(TEssaiEcritures, SansServeurRienNeSEnvoie) {
  EnregistrerServeurDonnees(nullptr);
  EnregistrerFicheGlobales(nullptr);
  const uint8_t Ligne[] = {1};
  EXPECT_FALSE(OrdreModificationDiffuse(0, 1, 8, Ligne));
  DiffuserModification(0x80070100, 1, Ligne, true);
  RepondreRequete(0x80070100, 1, Ligne, true);
  MarquerBaseModifiee();
  EXPECT_TRUE(Serveur.Ordres.empty() && Serveur.Reponses.empty() && Serveur.Diffusions == 0);
  EXPECT_EQ(Fiche.Marques, 0);
}

// ---- Durability -------------------------------------------------------------------------------

TEST_F(TEssaiEcritures, LesSynchronisationsSuiventLaPolitique) {
  struct Cas {
    TypeSynchronisationEcritures Mode;
    size_t ApresLignes;   // syncs once the request's 5 rows are written
    size_t ApresRequete;  // after its sync point
  } const Cas[] = {
      {TypeSynchronisationEcritures::SE_Aucune, 0, 0},
      {TypeSynchronisationEcritures::SE_ParRequete, 0, 2},  // one per file written
      {TypeSynchronisationEcritures::SE_ParLigne, 5, 5},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(static_cast<int>(C.Mode));
    DefinirSynchronisationEcritures(C.Mode);
    const int32_t n = Charger({L(1, 10), L(2, 20)});
    const int32_t m = Inscrire<1>(".CIV");
    ASSERT_TRUE(CreerFichierTable(m));
    GSynchronisations.clear();
    Serveur.SynchronisationsAvantOrdres.clear();
    {
      TCommande Requete;
      Modifier(n, 1, 11);
      Modifier(n, 2, 21);
      Inserer(n, 3, 30);
      GTables[1].Remplir(7, 70, 0);
      ASSERT_TRUE(XiInserer(GTables[1].Table));
      EcrireModificationLigne(Ins, m, 0);
      Modifier(n, 1, 12);
      EXPECT_EQ(GSynchronisations.size(), C.ApresLignes);
    }  // the outermost command pops: a sync point
    EXPECT_EQ(GSynchronisations.size(), C.ApresRequete);
    SynchroniserEcritures();  // nothing written since: nothing to sync
    EXPECT_EQ(GSynchronisations.size(), C.ApresRequete);
    if (C.Mode == TypeSynchronisationEcritures::SE_ParLigne) {  // each row synced before its broadcast
      EXPECT_EQ(Serveur.SynchronisationsAvantOrdres, (std::vector<size_t>{1, 2, 3, 4, 5}));
    }
    EXPECT_EQ(Slot(1), Octets({1, 12}));
    EXPECT_EQ(Slot(1, ".CIV"), Octets({7, 70}));
    // The files stay open and locked from one sync point to the next (a request pays no open, no
    // lock), until the base's files close.
    plateforme::TFluxFichier Autre;
    EXPECT_FALSE(Autre.Ouvrir(Fichier(".PON"), ModeOuvertureFichier(1)));
    FermerFichiersEcritures();
    EXPECT_TRUE(Autre.Ouvrir(Fichier(".PON"), ModeOuvertureFichier(1)));
    Oublier();
  }
}

// A file kept open from one request to the next is the base's of the moment: once the base is named
// elsewhere (saved or copied under another name), the next row goes to the new name's file and the
// former file is synced and let go.
TEST_F(TEssaiEcritures, UnFichierGardeOuvertSuitLeNomDeLaBase) {
  const int32_t n = Charger({L(1, 10), L(2, 20)});
  const std::string Ancien = Fichier(".PON");
  { TCommande Requete; Modifier(n, 1, 11); }
  plateforme::TFluxFichier Autre;
  EXPECT_FALSE(Autre.Ouvrir(Ancien, ModeOuvertureFichier(1)));
  const std::string Base = NomBaseCourante;
  NomBaseCourante = ChangerExtension(Base, "") + "-copie.SMP";
  std::filesystem::copy_file(Ancien, Fichier(".PON"));
  GSynchronisations.clear();
  { TCommande Requete; Modifier(n, 2, 21); }
  EXPECT_EQ(Slot(2), Octets({2, 21}));
  EXPECT_EQ(GSynchronisations, std::vector<std::string>{Fichier(".PON")});
  EXPECT_TRUE(Autre.Ouvrir(Ancien, ModeOuvertureFichier(1)));
  Autre.Fermer();
  FermerFichiersEcritures();
  NomBaseCourante = Base;
  EXPECT_EQ(Slot(1), Octets({1, 11}));
  EXPECT_EQ(Slot(2), Octets({2, 20}));
}

// The outermost close of the base's files is a sync point even in the middle of a command: the rows
// written are synced and their files closed before the header is.
TEST_F(TEssaiEcritures, LaFermetureDesFichiersDeLaBaseSynchroniseLesLignesEcrites) {
  const int32_t n = Charger({L(1, 10)});
  EcrireFichierEssai(Fichier(".SMP"), "ENTETE");
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  {
    TCommande Requete;
    Modifier(n, 1, 11);
    FermerFichiersBase(false);  // inner level: the rows stay pending
    EXPECT_TRUE(GSynchronisations.empty());
    FermerFichiersBase(false);
    EXPECT_EQ(GSynchronisations, std::vector<std::string>{Fichier(".PON")});
    plateforme::TFluxFichier Autre;
    EXPECT_TRUE(Autre.Ouvrir(Fichier(".PON"), ModeOuvertureFichier(1)));
  }
  EXPECT_EQ(Slot(1), Octets({1, 11}));
  LibererVerrouBase(NomBaseCourante);
}

TEST_F(TEssaiEcritures, UnNouveauFichierDeTableEstSynchronise) {
  const int32_t n = Inscrire<0>(".PON");
  ASSERT_TRUE(CreerFichierTable(n));
  EXPECT_EQ(GSynchronisations, std::vector<std::string>{Fichier(".PON")});
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), std::string(S, '\xFF'));
}

TEST_F(TEssaiEcritures, LeReglageChoisitLaPolitique) {
  TReglagesTemporaires Reglages;
  struct Cas {
    const char* Nom;
    std::optional<int32_t> Valeur;
    TypeSynchronisationEcritures Attendue;
    bool Trace;
  } const Cas[] = {
      {"missing", std::nullopt, TypeSynchronisationEcritures::SE_ParRequete, false},
      {"0", 0, TypeSynchronisationEcritures::SE_Aucune, false},
      {"1", 1, TypeSynchronisationEcritures::SE_ParRequete, false},
      {"2", 2, TypeSynchronisationEcritures::SE_ParLigne, false},
      {"3", 3, TypeSynchronisationEcritures::SE_ParRequete, true},
      {"-1", -1, TypeSynchronisationEcritures::SE_ParRequete, true},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    TRegistre Registre;
    Registre.SetRacine(CheminReglagesServeur);
    if (C.Valeur) Registre.EcrireEntierMachine(NomReglageSynchronisationEcritures, *C.Valeur);
    GTrace.clear();
    EXPECT_EQ(LireReglageSynchronisationEcritures(), C.Attendue);
    EXPECT_EQ(TraceContient(NomReglageSynchronisationEcritures), C.Trace);
  }
}

// ---- Rows that cannot be written ------------------------------------------------------------------

TEST_F(TEssaiEcritures, UnFichierVerrouilleFaitAttendreLaLigneSansEchouerLaRequete) {
  TReglagesTemporaires Reglages;
  TRegistre Registre;
  Registre.SetRacine(CheminReglagesFichiers);
  Registre.EcrireEntierMachine(NomReglageDelaiOuverture, 200);  // 4 pauses of 50 ms
  const int32_t n = Charger({L(1, 10), L(2, 20)});
  TVerrou Verrou(Fichier(".PON"));

  Modifier(n, 1, 11);
  EXPECT_EQ(GPauses, 4);  // tried for the settings' bound
  Modifier(n, 2, 21);
  Modifier(n, 1, 12);     // the latest image of slot 1 wins
  EXPECT_EQ(GPauses, 4);  // a file that failed is tried once, not for the bound again
  EXPECT_EQ(EcrituresEnAttente(), 2);
  EXPECT_GE(Fiche.Marques, 1);
  EXPECT_EQ(Serveur.Ordres.size(), 3u);  // clients follow the server's memory
  EXPECT_EQ(Slot(1), Octets({1, 10}));
  SynchroniserEcritures();  // still locked: still waiting
  EXPECT_EQ(EcrituresEnAttente(), 2);
  int32_t Traces = 0;
  for (const auto& Ligne : GTrace) Traces += Ligne.find("attendent") != std::string::npos;
  EXPECT_EQ(Traces, 1);  // once per table

  Verrou.Liberer();
  SynchroniserEcritures();
  EXPECT_EQ(EcrituresEnAttente(), 0);
  EXPECT_EQ(Slot(1), Octets({1, 12}));
  EXPECT_EQ(Slot(2), Octets({2, 21}));
  EXPECT_EQ(GSynchronisations.size(), 1u);
  EXPECT_TRUE(TraceContient("en attente sont \xE9" "crites"));
}

TEST_F(TEssaiEcritures, LesLignesEnAttenteSontEcritesALaProchaineEcritureDeLaTable) {
  const int32_t n = Charger({L(1, 10), L(2, 20), L(3, 30)});
  TCommande Requete;
  {
    TVerrou Verrou(Fichier(".PON"));
    Modifier(n, 1, 11);
    Modifier(n, 2, 21);
  }
  EXPECT_EQ(EcrituresEnAttente(), 2);
  Modifier(n, 2, 22);  // supersedes the waiting image of slot 2
  Modifier(n, 3, 31);
  EXPECT_EQ(EcrituresEnAttente(), 0);
  EXPECT_EQ(Slot(1), Octets({1, 11}));
  EXPECT_EQ(Slot(2), Octets({2, 22}));
  EXPECT_EQ(Slot(3), Octets({3, 31}));
}

TEST_F(TEssaiEcritures, UnDisquePleinOuUneSynchronisationQuiEchoueGardentLesLignes) {
  const int32_t n = Charger({L(1, 10), L(2, 20)});
  const std::string Vrai = LireFichierEssai(Fichier(".PON"));

  // A full disk: every write of the file fails.
  std::filesystem::remove(Fichier(".PON"));
  std::filesystem::create_symlink("/dev/full", Fichier(".PON"));
  Modifier(n, 1, 11);
  EXPECT_EQ(EcrituresEnAttente(), 1);
  SynchroniserEcritures();
  EXPECT_EQ(EcrituresEnAttente(), 1);
  std::filesystem::remove(Fichier(".PON"));
  EcrireFichierEssai(Fichier(".PON"), Vrai);

  // A sync that fails: the rows written since the last sync wait again.
  GSynchronisationEchoue = true;
  Modifier(n, 2, 21);
  SynchroniserEcritures();
  EXPECT_EQ(EcrituresEnAttente(), 2);
  GSynchronisationEchoue = false;
  SynchroniserEcritures();
  EXPECT_EQ(EcrituresEnAttente(), 0);
  EXPECT_EQ(Slot(1), Octets({1, 11}));
  EXPECT_EQ(Slot(2), Octets({2, 21}));
  EXPECT_GE(Fiche.Marques, 2);
  EXPECT_EQ(Serveur.Ordres.size(), 2u);
}

// The file stays open between requests: one replaced from outside (a copy renamed over it) or
// removed meanwhile must not take the rows away unseen, whatever the policy.
TEST_F(TEssaiEcritures, UnFichierRemplaceOuSupprimeDuDehorsNeGardePasLesLignesQuiLuiSontDestinees) {
  const int32_t n = Charger({L(1, 10), L(2, 20)});
  const std::string Nom = Fichier(".PON");
  int32_t Valeur = 100;
  for (const auto Mode : {TypeSynchronisationEcritures::SE_Aucune, TypeSynchronisationEcritures::SE_ParRequete,
                          TypeSynchronisationEcritures::SE_ParLigne}) {
    SCOPED_TRACE(static_cast<int>(Mode));
    DefinirSynchronisationEcritures(Mode);
    Modifier(n, 1, ++Valeur);  // the file is open from here on
    ASSERT_EQ(Slot(1), Octets({1, Valeur}));
    GTrace.clear();

    // Replaced: the rows of the request reach the file the name gives, at its sync point.
    EcrireFichierEssai(Nom + ".copie", LireFichierEssai(Nom));
    std::filesystem::rename(Nom + ".copie", Nom);
    {
      TCommande Requete;
      Modifier(n, 1, ++Valeur);
      Modifier(n, 2, Valeur + 1000);
    }
    EXPECT_EQ(Slot(1), Octets({1, Valeur}));
    EXPECT_EQ(Slot(2), Octets({2, Valeur + 1000}));
    EXPECT_EQ(EcrituresEnAttente(), 0);
    EXPECT_TRUE(TraceContient("remplac\xE9 ou supprim\xE9"));

    // Removed: the row waits, the base marked modified, until the file comes back.
    const std::string Image = LireFichierEssai(Nom);
    const int32_t Marques = Fiche.Marques;
    std::filesystem::remove(Nom);
    Modifier(n, 1, ++Valeur);
    EXPECT_EQ(EcrituresEnAttente(), 1);
    EXPECT_GT(Fiche.Marques, Marques);
    EXPECT_FALSE(std::filesystem::exists(Nom));
    EcrireFichierEssai(Nom, Image);
    SynchroniserEcritures();
    EXPECT_EQ(EcrituresEnAttente(), 0);
    EXPECT_EQ(Slot(1), Octets({1, Valeur}));
  }
}

TEST_F(TEssaiEcritures, UneReecritureCompleteRendLesLignesEnAttenteObsoletes) {
  const int32_t n = Charger({L(1, 10), Libre, L(3, 30)});
  {
    TVerrou Verrou(Fichier(".PON"));
    Modifier(n, 3, 31);
    ASSERT_EQ(EcrituresEnAttente(), 1);
  }
  ASSERT_TRUE(RecreerFichierTable(n, false));  // the file holds the store's rows, the waiting one too
  EXPECT_EQ(EcrituresEnAttente(), 0);
  SynchroniserEcritures();
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")), ImageFichier({L(1, 10), Libre, L(3, 31)}));
}

TEST_F(TEssaiEcritures, AvantLaFermetureDeLaBaseLesLignesRestantesSontComptees) {
  const int32_t n = Charger({L(1, 10), L(2, 20)});
  Modifier(n, 1, 11);
  EXPECT_EQ(TerminerEcrituresBase(), 0);
  EXPECT_EQ(Slot(1), Octets({1, 11}));
  EXPECT_EQ(GSynchronisations.size(), 1u);

  TVerrou Verrou(Fichier(".PON"));
  Modifier(n, 2, 21);
  EXPECT_EQ(TerminerEcrituresBase(), 1);
  EXPECT_EQ(EcrituresEnAttente(), 0);
  EXPECT_TRUE(TraceContient("1 lignes n'ont pu"));
}

// ---- Sync points ----------------------------------------------------------------------------------

TEST_F(TEssaiEcritures, SeuleLaCommandeExterieureRepondEtSesLignesSontSurLeDisqueAvant) {
  const int32_t n = Charger({L(1, 10), L(2, 20)});
  const int32_t m = Inscrire<1>(".CIV");
  ASSERT_TRUE(CreerFichierTable(m));
  GSynchronisations.clear();
  const uint8_t Donnees[] = {0x2A};
  {
    TCommande Requete;
    Modifier(n, 1, 11);
    {
      TCommande Cascade;
      GTables[1].Remplir(7, 70, 0);
      ASSERT_TRUE(XiInserer(GTables[1].Table));
      EcrireModificationLigne(Ins, m, 0);
      RepondreRequete(CodeEssai, 1, Donnees, false);  // nested: nothing leaves, nothing synced
      EXPECT_TRUE(Serveur.Reponses.empty());
      EXPECT_TRUE(GSynchronisations.empty());
    }
    Modifier(n, 2, 21);
    RepondreRequete(CodeEssai, 1, Donnees, false);
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].SynchronisationsAvant, 2u);  // both files, each once, before the answer
    EXPECT_EQ(Serveur.Reponses[0].Donnees, std::vector<uint8_t>{0x2A});
    EXPECT_EQ(ProfondeurCommandes(), 1u);
  }
  EXPECT_EQ(GSynchronisations.size(), 2u);  // nothing written after the answer: the pop syncs nothing
  EXPECT_EQ(Slot(2), Octets({2, 21}));
}

TEST_F(TEssaiEcritures, UneReponseForceeSynchroniseEtVideLaPile) {
  const int32_t n = Charger({L(1, 10)});
  GSynchronisations.clear();
  EmpilerCommande(CodeEssai);
  EmpilerCommande(CodeEssai);
  Modifier(n, 1, 11);
  RepondreRequete(CodeEssai, 0, {}, true);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_TRUE(Serveur.Reponses[0].Force);
  EXPECT_EQ(Serveur.Reponses[0].SynchronisationsAvant, 1u);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  DepilerCommande();  // the operations' own pops find the stack empty
  DepilerCommande();
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

TEST_F(TEssaiEcritures, UneLigneEcriteHorsDeTouteCommandeEstSynchroniseeAussitot) {
  const int32_t n = Charger({L(1, 10)});
  GSynchronisations.clear();
  Modifier(n, 1, 11);
  EXPECT_EQ(GSynchronisations.size(), 1u);
  EXPECT_EQ(Serveur.SynchronisationsAvantOrdres, std::vector<size_t>{1});  // before its broadcast
  plateforme::TFluxFichier Autre;  // its file stays open until the base's files close
  EXPECT_FALSE(Autre.Ouvrir(Fichier(".PON"), ModeOuvertureFichier(1)));
  FermerFichiersEcritures();
  EXPECT_TRUE(Autre.Ouvrir(Fichier(".PON"), ModeOuvertureFichier(1)));
}


// ---- The write-ahead log --------------------------------------------------------------------------

std::vector<uint8_t> OctetsLot(std::initializer_list<std::tuple<const char*, uint32_t, std::vector<uint8_t>>> Lignes,
                               uint32_t Generation) {
  std::vector<uint8_t> Lot;
  for (const auto& [Extension, Slot, Ligne] : Lignes) AjouterLigneJournal(Lot, Extension, Slot, Ligne);
  ScellerLotJournal(Lot, 0, Generation, static_cast<uint32_t>(Lignes.size()));
  return Lot;
}

TEST(JournalEcritures, LeFormatEstCeluiQueLEnTeteDecrit) {
  const std::string Controle = "123456789";  // the CRC-32 check value
  EXPECT_EQ(Crc32Journal(std::span(reinterpret_cast<const uint8_t*>(Controle.data()), Controle.size())), 0xCBF43926u);
  const std::vector<uint8_t> Entete = EnteteJournal(7);
  ASSERT_EQ(Entete.size(), TailleEnteteJournal);
  EXPECT_EQ(std::string(Entete.begin(), Entete.begin() + 12), std::string("KYJRNL01\x07\0\0\0", 12));
  // A row: kind, extension without its dot, slot, size, bytes; a slot freed has no bytes.
  std::vector<uint8_t> Lot;
  AjouterLigneJournal(Lot, ".PON", 2, Octets({1, 11}));
  AjouterLigneJournal(Lot, ".PON", 3, LigneLibre);
  const std::vector<uint8_t> Tete = {'L', 'P', 'O', 'N', 2, 0, 0, 0, S, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(Lot.begin(), Lot.begin() + 12), Tete);
  EXPECT_EQ(std::vector<uint8_t>(Lot.begin() + 12 + S, Lot.end()),
            (std::vector<uint8_t>{'V', 'P', 'O', 'N', 3, 0, 0, 0, S, 0, 0, 0}));
}

// A log cut anywhere gives its whole batches before the cut, never a part of one; damage of any
// kind ends the reading there.
TEST(JournalEcritures, UnLotCoupeOuAbimeEstAbandonneAvecToutCeQuiSuit) {
  const std::vector<uint8_t> Entete = EnteteJournal(3);
  const std::vector<uint8_t> Lot1 = OctetsLot({{".PON", 1, Octets({1, 11})}, {".PON", 2, LigneLibre}}, 3);
  const std::vector<uint8_t> Lot2 = OctetsLot({{".CIV", 4, Octets({7, 70})}}, 3);
  std::vector<uint8_t> Tout = Entete;
  Tout.insert(Tout.end(), Lot1.begin(), Lot1.end());
  Tout.insert(Tout.end(), Lot2.begin(), Lot2.end());
  for (size_t Coupe = 0; Coupe <= Tout.size(); ++Coupe) {
    SCOPED_TRACE(Coupe);
    const TypeLectureJournal L = LireJournal(std::span(Tout).first(Coupe));
    const size_t Fin1 = Entete.size() + Lot1.size();
    EXPECT_EQ(L.EnteteValide, Coupe >= Entete.size());
    EXPECT_EQ(L.Lots.size(), Coupe == Tout.size() ? 2u : Coupe >= Fin1 ? 1u : 0u);
    EXPECT_EQ(L.Abandonnes, Coupe > Entete.size() && Coupe != Fin1 && Coupe != Tout.size() ? 1 : 0);
  }
  const TypeLectureJournal Entier = LireJournal(Tout);
  ASSERT_EQ(Entier.Lots.size(), 2u);
  ASSERT_EQ(Entier.Lots[0].size(), 2u);
  EXPECT_EQ(Entier.Lots[0][0].Extension, ".PON");
  EXPECT_EQ(Entier.Lots[0][0].Slot, 1u);
  EXPECT_EQ(Entier.Lots[0][0].Octets, Octets({1, 11}));
  EXPECT_EQ(Entier.Lots[0][1].Octets, LigneLibre);
  EXPECT_EQ(Entier.Lots[1][0].Extension, ".CIV");

  // Damage inside the second batch (offsets from its start): it is dropped, the first is kept.
  const size_t D2 = Entete.size() + Lot1.size();
  struct Cas {
    const char* Quoi;
    size_t Decalage;
    uint8_t Valeur;
  } const Dommages[] = {
      {"a byte of the row", 12 + 3, 0x55},
      {"the kind", 0, 'X'},
      {"an unknown table", 1, 'Z'},
      {"a huge size", 8 + 3, 0x7F},
      {"slot 0", 4, 0},
      {"the seal's generation", 12 + S + 4, 9},
      {"the seal's count", 12 + S + 8, 2},
      {"the checksum", 12 + S + 12, 0},
  };
  for (const Cas& C : Dommages) {
    SCOPED_TRACE(C.Quoi);
    std::vector<uint8_t> Abime = Tout;
    Abime[D2 + C.Decalage] = C.Valeur;
    const TypeLectureJournal L = LireJournal(Abime);
    EXPECT_EQ(L.Lots.size(), 1u);
    EXPECT_EQ(L.Abandonnes, 1);
  }
  // A damaged header: nothing is read (only a checkpoint, the files flushed, writes it).
  std::vector<uint8_t> EnteteAbime = Tout;
  EnteteAbime[8] ^= 1;
  EXPECT_TRUE(LireJournal(EnteteAbime).Lots.empty());
  // Batches of an older generation behind a newer header (an emptied log) are never replayed.
  std::vector<uint8_t> Vide = EnteteJournal(4);
  Vide.insert(Vide.end(), Tout.begin() + static_cast<long>(Entete.size()), Tout.end());
  EXPECT_TRUE(LireJournal(Vide).Lots.empty());
}

// The replay writes the committed batches into the table files, drops what follows them, removes
// the log, says so, and gives the same files when done twice. The log is flushed before a row is
// written in place; a second time, every row in place already, only the table is flushed.
TEST_F(TEssaiEcritures, LeRejeuEcritLesLotsValidesUneFoisPourToutes) {
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({L(1, 10), L(2, 20)}));
  std::vector<uint8_t> Journal = EnteteJournal(1);
  for (const auto& Lot : {OctetsLot({{".PON", 1, Octets({1, 11})}, {".PON", 3, Octets({3, 30})}}, 1),
                          OctetsLot({{".PON", 2, LigneLibre}}, 1), OctetsLot({{".PON", 1, Octets({1, 99})}}, 1)})
    Journal.insert(Journal.end(), Lot.begin(), Lot.end());
  Journal.pop_back();  // the last batch torn
  const std::string Image(Journal.begin(), Journal.end());
  const std::string Attendu = ImageFichier({L(1, 11), Libre, L(3, 30)});
  for (int Fois = 1; Fois <= 2; ++Fois) {
    SCOPED_TRACE(Fois);
    EcrireFichierEssai(CheminJournal(NomBaseCourante), Image);
    EXPECT_TRUE(JournalAValider(NomBaseCourante));
    GTrace.clear();
    GSynchronisations.clear();
    const TypeRejeuJournal R = RejouerJournal(NomBaseCourante);
    EXPECT_TRUE(R.Reussi);
    const std::vector<std::string> Synchronisations =
        Fois == 1 ? std::vector<std::string>{CheminJournal(NomBaseCourante), Fichier(".PON")}
                  : std::vector<std::string>{Fichier(".PON")};
    EXPECT_EQ(GSynchronisations, Synchronisations);
    EXPECT_EQ(R.Rejoues, 2);
    EXPECT_EQ(R.Abandonnes, 1);
    EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Attendu);
    EXPECT_FALSE(std::filesystem::exists(CheminJournal(NomBaseCourante)));
    EXPECT_TRUE(TraceContient("2 lots rejou\xE9s, 1 abandonn\xE9s"));
  }
  // Without a log an opening has nothing to do.
  EXPECT_TRUE(RejouerJournal(NomBaseCourante).Reussi);
}

// An opening after a power cut finds the log's last batch torn at any byte: cut short there, or its
// bytes from there zeros (a page never written). The batches before it are replayed, the torn one
// dropped whatever the offset, and the log removed; only the whole batch is replayed with its seal.
TEST_F(TEssaiEcritures, UnDernierLotDechireAChaqueOctetEstAbandonneSeul) {
  const std::string Depart = ImageFichier({L(1, 10), L(2, 20), L(3, 30)});
  std::vector<uint8_t> Journal = EnteteJournal(5);
  for (const auto& Lot : {OctetsLot({{".PON", 1, Octets({1, 11})}}, 5), OctetsLot({{".PON", 2, LigneLibre}}, 5)})
    Journal.insert(Journal.end(), Lot.begin(), Lot.end());
  const size_t DebutDernier = Journal.size();
  const std::vector<uint8_t> Dernier =
      OctetsLot({{".PON", 3, Octets({3, 33})}, {".PON", 4, Octets({4, 44})}, {".PON", 1, Octets({1, 99})}}, 5);
  Journal.insert(Journal.end(), Dernier.begin(), Dernier.end());
  const std::string SansLeDernier = ImageFichier({L(1, 11), Libre, L(3, 30)});
  const std::string AvecLeDernier = ImageFichier({L(1, 99), Libre, L(3, 33), L(4, 44)});
  for (const bool Zeros : {false, true}) {
    for (size_t Coupe = DebutDernier; Coupe <= Journal.size(); ++Coupe) {
      SCOPED_TRACE(testing::Message() << (Zeros ? "zeros from " : "cut at ") << Coupe);
      std::vector<uint8_t> Dechire(Journal.begin(), Journal.begin() + static_cast<long>(Coupe));
      if (Zeros) Dechire.resize(Journal.size(), 0);
      EcrireFichierEssai(Fichier(".PON"), Depart);
      EcrireFichierEssai(CheminJournal(NomBaseCourante), std::string(Dechire.begin(), Dechire.end()));
      const TypeRejeuJournal R = RejouerJournal(NomBaseCourante);
      const bool Entier = Coupe == Journal.size();
      EXPECT_TRUE(R.Reussi);
      EXPECT_EQ(R.Rejoues, Entier ? 3 : 2);
      EXPECT_EQ(R.Abandonnes, Entier || (Coupe == DebutDernier && !Zeros) ? 0 : 1);
      EXPECT_EQ(LireFichierEssai(Fichier(".PON")), Entier ? AvecLeDernier : SansLeDernier);
      EXPECT_FALSE(std::filesystem::exists(CheminJournal(NomBaseCourante)));
    }
  }
}

// Against a model that writes every row of the sealed batches at its place in the log's order: the
// replay gives the same files, whether the slots repeat across batches, leave gaps or pass the file's
// end, whether the files hold some rows already, and whether one table's rows take two sizes.
TEST_F(TEssaiEcritures, LeRejeuDonneLesFichiersQueLOrdreDuJournalDonne) {
  std::mt19937 Alea(20261218);
  const auto Tirer = [&](uint32_t Borne) { return static_cast<uint32_t>(Alea() % Borne); };
  const char* const Extensions[] = {".PON", ".CIV"};
  for (int Essai = 0; Essai < 200; ++Essai) {
    SCOPED_TRACE(Essai);
    std::map<std::string, std::string> Modele;
    for (const char* Extension : Extensions) {
      std::string Octets(Tirer(12 * S), '\0');
      for (char& o : Octets) o = static_cast<char>(Tirer(256));
      EcrireFichierEssai(Fichier(Extension), Octets);
      Modele[Extension] = Octets;
    }
    const bool DeuxTailles = Tirer(4) == 0;
    std::vector<uint8_t> Journal = EnteteJournal(2);
    const uint32_t Lots = 1 + Tirer(5);
    for (uint32_t l = 0; l < Lots; ++l) {
      const size_t Debut = Journal.size();
      const uint32_t Lignes = 1 + Tirer(8);
      for (uint32_t k = 0; k < Lignes; ++k) {
        const std::string Extension = Extensions[Tirer(2)];
        std::string& Fichier = Modele[Extension];
        const uint32_t Taille = DeuxTailles && Tirer(2) ? S + 4 : S;
        const uint32_t Slot = 1 + Tirer(14);
        const size_t Decalage = size_t{Slot} * Taille;
        std::vector<uint8_t> Ligne(Taille);
        switch (Tirer(3)) {
          case 0:  // a slot freed
            std::fill(Ligne.begin(), Ligne.end(), 0xFF);
            break;
          case 1:  // the bytes the file holds there already, as after a kill
            for (size_t i = 0; i < Taille; ++i)
              Ligne[i] = Decalage + i < Fichier.size() ? static_cast<uint8_t>(Fichier[Decalage + i]) : 0;
            break;
          default:
            for (uint8_t& o : Ligne) o = static_cast<uint8_t>(Tirer(256));
        }
        AjouterLigneJournal(Journal, Extension, Slot, Ligne);
        if (Fichier.size() < Decalage + Taille) Fichier.resize(Decalage + Taille, '\0');
        std::copy(Ligne.begin(), Ligne.end(), Fichier.begin() + static_cast<long>(Decalage));
      }
      ScellerLotJournal(Journal, Debut, 2, Lignes);
    }
    EcrireFichierEssai(CheminJournal(NomBaseCourante), std::string(Journal.begin(), Journal.end()));
    const TypeRejeuJournal R = RejouerJournal(NomBaseCourante);
    EXPECT_TRUE(R.Reussi) << R.Raison;
    EXPECT_EQ(R.Rejoues, static_cast<int32_t>(Lots));
    for (const char* Extension : Extensions) EXPECT_EQ(LireFichierEssai(Fichier(Extension)), Modele[Extension]) << Extension;
    EXPECT_FALSE(std::filesystem::exists(CheminJournal(NomBaseCourante)));
  }
}

// With the log, the turn's rows reach it as one flushed batch before any is written in place; the
// table files are flushed at the checkpoint of the close, which removes the log. Policy 0 flushes
// nothing per turn: its rows wait in memory until the log is flushed (a reader of the files asks for
// them, or a checkpoint), never in place before their batch is on the disk.
TEST_F(TEssaiEcritures, AvecLeJournalLesLignesDuTourLePrecedentEnPlace) {
  const bool Avant = DefinirJournalEcritures(true);
  struct Cas {
    TypeSynchronisationEcritures Mode;
    size_t SynchronisationsJournal;  // of the log, the header's included, at the turn's end
    bool EnPlace;                    // the rows in place at the turn's end
  } const Cas[] = {
      {TypeSynchronisationEcritures::SE_Aucune, 1, false},
      {TypeSynchronisationEcritures::SE_ParRequete, 2, true},
      {TypeSynchronisationEcritures::SE_ParLigne, 4, true},  // each row, then the seal
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(static_cast<int>(C.Mode));
    DefinirSynchronisationEcritures(C.Mode);
    const int32_t n = Charger({L(1, 10), L(2, 20)});
    GSynchronisations.clear();
    {
      TCommande Requete;
      Modifier(n, 1, 11);
      Inserer(n, 3, 30);
      EXPECT_EQ(Slot(1), Octets({1, 10}));  // nothing in place before the sync point
    }
    const std::string Journal = CheminJournal(NomBaseCourante);
    EXPECT_EQ(GSynchronisations, std::vector<std::string>(C.SynchronisationsJournal, Journal));
    EXPECT_EQ(Slot(1), C.EnPlace ? Octets({1, 11}) : Octets({1, 10}));
    GSynchronisations.clear();
    EcrireLignesEnPlace();
    EXPECT_EQ(GSynchronisations, std::vector<std::string>(C.EnPlace ? 0 : 1, Journal));
    EXPECT_EQ(Slot(1), Octets({1, 11}));
    EXPECT_EQ(Slot(3), Octets({3, 30}));
    const std::string Octets = LireFichierEssai(Journal);
    const TypeLectureJournal Lu = LireJournal(std::span(reinterpret_cast<const uint8_t*>(Octets.data()), Octets.size()));
    ASSERT_EQ(Lu.Lots.size(), 1u);
    EXPECT_EQ(Lu.Lots[0].size(), 2u);
    struct stat Etat {};
    ASSERT_EQ(::stat(Journal.c_str(), &Etat), 0);
    EXPECT_EQ(Etat.st_mode & 0777, 0600u);
    GSynchronisations.clear();
    FermerFichiersEcritures();
    EXPECT_EQ(GSynchronisations, std::vector<std::string>{Fichier(".PON")});
    EXPECT_FALSE(std::filesystem::exists(Journal));
    Oublier();
  }
  DefinirJournalEcritures(Avant);
}

// A checkpoint flushes the table files: under policies 1 and 2 every 64 batches, among flushes of the
// log at every turn; under policy 0, whose only flushes they are, when the log reaches its bytes'
// bound, never by its batches' count.
TEST_F(TEssaiEcritures, SousLaPolitique0LePointDeControleAttendLesOctetsDuJournal) {
  const bool Avant = DefinirJournalEcritures(true);
  const std::string Table = Fichier(".PON");
  struct Cas {
    TypeSynchronisationEcritures Mode;
    bool TableSynchronisee;  // after 100 turns of one row
  } const Cas[] = {
      {TypeSynchronisationEcritures::SE_Aucune, false},
      {TypeSynchronisationEcritures::SE_ParRequete, true},
      {TypeSynchronisationEcritures::SE_ParLigne, true},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(static_cast<int>(C.Mode));
    DefinirSynchronisationEcritures(C.Mode);
    const int32_t n = Charger({L(1, 10)});
    GSynchronisations.clear();
    int32_t Tours = 0;
    const auto Tour = [&] {
      TCommande Requete;
      Modifier(n, 1, ++Tours);
    };
    while (Tours < 100) Tour();
    EXPECT_EQ(std::count(GSynchronisations.begin(), GSynchronisations.end(), Table) > 0, C.TableSynchronisee);
    // Held in memory until the checkpoint under policy 0, in place at each turn's end under the others.
    EXPECT_EQ(Slot(1), Octets({1, C.TableSynchronisee ? Tours : 10}));
    if (C.Mode == TypeSynchronisationEcritures::SE_Aucune) {
      // The bytes' bound still holds: a row of 8 bytes makes a batch of 36, the turn that reaches
      // 1 MiB has its checkpoint.
      while (std::count(GSynchronisations.begin(), GSynchronisations.end(), Table) == 0 && Tours < (2 << 20) / 36) Tour();
      EXPECT_GE(TailleEnteteJournal + Tours * 36u, 1u << 20);
      EXPECT_LT(TailleEnteteJournal + (Tours - 1) * 36u, 1u << 20);
      EXPECT_EQ(Slot(1), Octets({1, Tours}));
    }
    FermerFichiersEcritures();
    EXPECT_EQ(Slot(1), Octets({1, Tours}));
    Oublier();
  }
  DefinirJournalEcritures(Avant);
}

// A whole rewrite of a table or new registrations (a save) drop what the write-through knew of the
// rows written in place since the last checkpoint: the log gets its checkpoint first, else the close
// would remove it over table files never flushed.
TEST_F(TEssaiEcritures, CeQueLeJournalTientEstSynchroniseAvantQueLesTablesNeSoientOubliees) {
  const bool Avant = DefinirJournalEcritures(true);
  const struct {
    const char* Quoi;
    void (*Oublier)(int32_t);
  } Cas[] = {
      {"a whole rewrite", [](int32_t n) { AbandonnerEcritures(*DescripteurTable(n)); }},
      {"new registrations", [](int32_t) { LibererTablesInscrites(); }},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    const int32_t n = Charger({L(1, 10), L(2, 20)});
    {
      TCommande Requete;
      Modifier(n, 1, 11);
    }
    const std::string Journal = CheminJournal(NomBaseCourante);
    ASSERT_TRUE(JournalAValider(NomBaseCourante));
    GSynchronisations.clear();
    C.Oublier(n);
    EXPECT_EQ(GSynchronisations, (std::vector<std::string>{Fichier(".PON"), Journal}));
    EXPECT_FALSE(JournalAValider(NomBaseCourante));
    FermerFichiersEcritures();
    EXPECT_FALSE(std::filesystem::exists(Journal));
    Oublier();
  }
  DefinirJournalEcritures(Avant);
}

}  // namespace essai_ecriture_lignes

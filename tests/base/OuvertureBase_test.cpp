#include "base/OuvertureBase.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ConsoleBase.h"
#include "base/EnteteBase.h"
#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/JournalEcritures.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/VerificateurNetXi.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Arbres.h"
#include "runtime/Octets.h"
#include "runtime/Services.h"
#include "runtime/Verification.h"
#include "runtime/Xi.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"
#include "tests/platform/LimiteFichiers.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ouverture_base {

using namespace essai_base;
namespace fs = std::filesystem;

namespace {

// Another server on this machine: a child process, forked before this one opens anything, that opens
// and closes bases through the same routines at the test's word.
class TAutreServeur {
 public:
  TAutreServeur() {
    if (::pipe(FAller) != 0 || ::pipe(FRetour) != 0) throw std::runtime_error("pipe");
    FEnfant = ::fork();
    if (FEnfant == 0) {
      ::close(FAller[1]);
      ::close(FRetour[0]);
      Servir();
      _exit(0);
    }
    ::close(FAller[0]);
    ::close(FRetour[1]);
  }
  ~TAutreServeur() {
    ::close(FAller[1]);
    ::close(FRetour[0]);
    int Etat = 0;
    ::waitpid(FEnfant, &Etat, 0);
  }
  TAutreServeur(const TAutreServeur&) = delete;
  TAutreServeur& operator=(const TAutreServeur&) = delete;

  // Opens the base: empty when it opened, else the text of the message the other server showed.
  std::string Ouvrir(const std::string& Chemin) { return Demander('O', Chemin); }
  void Fermer() { Demander('F', ""); }

 private:
  std::string Demander(char Ordre, const std::string& Texte) {
    Envoyer(FAller[1], std::string(1, Ordre) + Texte);
    return Recevoir(FRetour[0]);
  }
  void Servir() {
    TBoiteEssai Boite;
    EnregistrerDialogues(&Boite);
    for (std::string Ordre = Recevoir(FAller[0]); !Ordre.empty(); Ordre = Recevoir(FAller[0])) {
      Boite.Textes.clear();
      if (Ordre[0] == 'O') {
        Envoyer(FRetour[1], LireLaBase(Ordre.substr(1)) ? "" : Boite.Dernier() + " ");
      } else {
        FermerBase();
        Envoyer(FRetour[1], "");
      }
    }
  }
  static void Envoyer(int Descripteur, const std::string& Texte) {
    const uint32_t Taille = static_cast<uint32_t>(Texte.size());
    if (::write(Descripteur, &Taille, sizeof Taille) != sizeof Taille ||
        ::write(Descripteur, Texte.data(), Texte.size()) != static_cast<ssize_t>(Texte.size()))
      throw std::runtime_error("write");
  }
  static std::string Recevoir(int Descripteur) {
    uint32_t Taille = 0;
    if (::read(Descripteur, &Taille, sizeof Taille) != sizeof Taille) return {};
    std::string Texte(Taille, '\0');
    size_t Lus = 0;
    while (Lus < Taille) {
      const ssize_t n = ::read(Descripteur, Texte.data() + Lus, Taille - Lus);
      if (n <= 0) return {};
      Lus += static_cast<size_t>(n);
    }
    return Texte;
  }
  int FAller[2] = {-1, -1};
  int FRetour[2] = {-1, -1};
  pid_t FEnfant = -1;
};

TEST_F(TEssaiOuverture, UneNouvelleBaseALesLignesParDefautEtSeRouvre) {
  SetHoraireLibelleHeure(0, 0, "X");
  CompteursTables[CompteurSites] = 40;  // the counters of a base open before
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Nouvelle"));
  const std::string Nom = Base("Nouvelle");
  EXPECT_EQ(NomBaseCourante, Nom);
  EXPECT_TRUE(BaseChargee);
  EXPECT_FALSE(CreationBaseEnCours);
  EXPECT_TRUE(EcritureImmediate);
  EXPECT_TRUE(VerrouBaseDetenu(Nom));
  EXPECT_EQ(ProfondeurOuverture, 1u);
  // Default rows, numbered from 1; the default hour labels; a header; marked modified.
  EXPECT_GT(Lignes(CT_PON), 0);
  EXPECT_EQ(NumerosSites(), (std::set<uint32_t>{1}));
  const TypeLibellesHeures Libelles = *LibellesHeures;
  CreerLibellesHeuresParDefaut();
  for (size_t p = 0; p < Libelles[0].size(); ++p) EXPECT_EQ(Libelles[0][p].Horaire, (*LibellesHeures)[0][p].Horaire) << p;
  const std::string Entete = LireFichierEssai(Nom);
  const TypeDecodageEntete Lu = DecoderEnteteBase(std::vector<uint8_t>(Entete.begin(), Entete.end()));
  EXPECT_EQ(Lu.Motif, 0) << Lu.Raison;
  for (const std::string& Extension : ExtensionsEcrites()) EXPECT_TRUE(fs::exists(Fichier(Extension))) << Extension;
  EXPECT_GT(Fiche.Marques, 0);
  EXPECT_EQ(Console.NomServeur, Nom);
  EXPECT_TRUE(Console.ServeurBaseActive);
  EXPECT_TRUE(Console.TyxCharge);
  EXPECT_EQ(Console.TyxNom, "Nouvelle.SMP");
  EXPECT_EQ(Console.Programmations, 2);

  const int32_t Ponderations = Lignes(CT_PON);
  FermerBase();
  EXPECT_FALSE(BaseChargee);
  EXPECT_FALSE(VerrouBaseDetenu(Nom));
  EXPECT_FALSE(Console.TyxCharge);
  EXPECT_EQ(ProfondeurOuverture, 0u);
  // Any case of ".SMP" opens the header.
  ASSERT_TRUE(LireLaBase(Dossier / "Nouvelle.smp"));
  EXPECT_EQ(NomBaseCourante, Nom);
  EXPECT_EQ(Lignes(CT_PON), Ponderations);
  EXPECT_EQ(NumerosSites(), (std::set<uint32_t>{1}));
  EXPECT_EQ(Console.Recentes.back(), Nom);
  EXPECT_EQ(Console.Profils.back(), Nom);
  EXPECT_TRUE(Boite.Textes.empty());
}

// A new base made while another is open starts from nothing of it: no locked week, no public
// holiday, whether the new base is made in memory only or read back from its files.
TEST_F(TEssaiOuverture, UneNouvelleBaseNeGardeNiSemainesVerrouilleesNiJoursFeries) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Ancienne"));
  ASSERT_NE(ParametresBase, nullptr);
  ParametresBase->SetDomaineVerrouillage(TypeDomaineHebdomadaire::Semaines(1, 3));
  ASSERT_TRUE(AjouterJourFerie(ParametresBase->PremiereDate() + 10));
  ASSERT_EQ(Lignes(CT_JRF), 1);
  ASSERT_TRUE(SauverBase(true));

  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Nouvelle"));
  EXPECT_TRUE(ParametresBase->DomaineVerrouillage().EstVide());
  EXPECT_EQ(Lignes(CT_JRF), 0);
  FermerBase();
  ASSERT_TRUE(LireLaBase(Dossier / "Nouvelle"));
  EXPECT_TRUE(ParametresBase->DomaineVerrouillage().EstVide());
  EXPECT_EQ(Lignes(CT_JRF), 0);
  FermerBase();
  // The former base keeps its own.
  ASSERT_TRUE(LireLaBase(Dossier / "Ancienne"));
  EXPECT_TRUE(ParametresBase->DomaineVerrouillage() == TypeDomaineHebdomadaire::Semaines(1, 3));
  EXPECT_EQ(Lignes(CT_JRF), 1);
}

// Journeys name their sites by row identifier in memory: a save after a deletion must leave every row
// where it was, or the journeys written after it, and those read back, name other sites or none.
// Every message of the error trees the application's verification service publishes.
class TRapportsVerification : public TObjetAbonne {
 public:
  TRapportsVerification() { SAbonnerA(TServiceVerifiablesApplication::Service(), {IdEvtErreursVerification}); }
  ~TRapportsVerification() override { SeDesabonnerDe(TServiceVerifiablesApplication::LireService()); }
  bool Recevoir(TObjetInterfacable*, TypeEventId, TObjetInterfacable* Parametre) override {
    if (const auto* Erreur = dynamic_cast<const TErreur*>(Parametre)) Relever(*Erreur);
    return true;
  }
  bool Contient(const std::string& Message) const {
    return std::find(Messages.begin(), Messages.end(), Message) != Messages.end();
  }
  std::vector<std::string> Messages;

 private:
  void Relever(const TErreur& Erreur) {
    Messages.push_back(Erreur.Message());
    for (int32_t i = 0; i < Erreur.NombreEnfants(); ++i) Relever(*static_cast<const TErreur*>(Erreur.Enfant(i)));
  }
};

// The tables of the open base are checked by the application's verification service: a row damaged
// in memory is reported at the next turn of the loop while the service is active; once the base is
// closed, nothing of it is checked.
TEST_F(TEssaiOuverture, UneLigneAbimeeEnMemoireEstSignaleeAuTourSuivantDeLaBoucle) {
  ASSERT_TRUE(CreerNouvelleBase(Base("Lycee")));
  TServiceVerifiables* Service = TServiceVerifiablesApplication::Service();
  const bool ActifAvant = Service->GetActif();
  // Each table whose rows can be checked has its verifier in the service, bound to its number.
  std::set<int32_t> Verifiees;
  for (IInterface* Interface : Service->Interfaces())
    if (const auto* V = dynamic_cast<const TVerificateurNetXi*>(Interface)) Verifiees.insert(V->NumeroTable());
  std::set<int32_t> Attendues;
  for (const int32_t Code : {CT_CIV, CT_PAM, CT_RCM, CT_RAP, CT_CRS})
    Attendues.insert(NumerosFichiersTables[static_cast<size_t>(Code)]);
  EXPECT_EQ(Verifiees, Attendues);
  TRapportsVerification Rapports;
  Service->SetVerificationActive(true);
  TServicesApplication::ExecuterTousServices();
  EXPECT_TRUE(Rapports.Messages.empty()) << Rapports.Messages.front();

  // A course without typology, as no command makes one.
  TableCours.Ligne() = TypeCours{};
  ASSERT_TRUE(XiInserer(TableCours.Magasin()));
  const uint32_t Numero = TableCours.NumeroCourant();
  TServicesApplication::ExecuterTousServices();
  EXPECT_TRUE(Rapports.Contient("Erreur sur le cours numero = " + std::to_string(Numero)));
  EXPECT_FALSE(Service->GetActif()) << "a verification that found errors is not repeated";

  FermerBase();
  Rapports.Messages.clear();
  Service->SetVerificationActive(true);
  TServicesApplication::ExecuterTousServices();
  EXPECT_TRUE(Rapports.Messages.empty()) << Rapports.Messages.front();
  Service->SetActif(ActifAvant);
}

TEST_F(TEssaiOuverture, UneSauvegardeApresUneSuppressionGardeLesReferences) {
  const auto Trajets = [] {
    std::set<std::pair<std::string, std::string>> Paires;
    void* Table = TableTrajetsSites.Magasin();
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) {
      const TypeTrajetSite Trajet = TableTrajetsSites.Ligne();
      Paires.emplace(InstanceSites().NomSite(Trajet.Site1), InstanceSites().NomSite(Trajet.Site2));
    }
    return Paires;
  };
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Sites"));
  const std::string Defaut = TSites::NomSiteParDefaut();
  ASSERT_TRUE(InstanceSites().CreerSite("A", 7));
  ASSERT_TRUE(InstanceSites().CreerSite("B", 7));
  ASSERT_TRUE(InstanceSites().SupprimerSite(InstanceSites().SiteDeNom("A")));
  const uint32_t RangB = InstanceSites().SiteDeNom("B");
  const std::set<std::pair<std::string, std::string>> Attendus = {{Defaut, "B"}, {"B", Defaut}};
  ASSERT_EQ(Trajets(), Attendus);

  ASSERT_TRUE(SauverBase(false));
  EXPECT_EQ(InstanceSites().SiteDeNom("B"), RangB);  // what clients know the row by
  EXPECT_EQ(Trajets(), Attendus);
  // A site made after the save takes the freed slot through the write-through.
  ASSERT_TRUE(InstanceSites().CreerSite("C", 7));
  ASSERT_TRUE(SauverBase(false));
  FermerBase();
  ASSERT_TRUE(LireLaBase(Dossier / "Sites"));
  EXPECT_EQ(InstanceSites().SiteDeNom("B"), RangB);
  EXPECT_EQ(Trajets(), (std::set<std::pair<std::string, std::string>>{
                           {Defaut, "B"}, {"B", Defaut}, {Defaut, "C"}, {"C", Defaut}, {"B", "C"}, {"C", "B"}}));
}

// A log a killed server left: its committed rows reach the files at the next opening, which says
// how many batches it replayed; a base that cannot take them is refused with its log kept; a base
// closed cleanly has no log and only the files it had before.
TEST_F(TEssaiOuverture, LeJournalLaisseParUnServeurTueEstRejoueALOuverture) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "J"));
  FermerBase();
  const auto Fichiers = [this] {
    std::map<std::string, std::string> Images;
    for (const auto& E : fs::directory_iterator(Dossier.Chemin()))
      if (E.path().stem() == "J") Images[E.path().filename().string()] = LireFichierEssai(E.path().string());
    return Images;
  };
  const std::map<std::string, std::string> Avant = Fichiers();
  const std::string Journal = CheminJournal(Base("J"));
  const bool JournalAvant = DefinirJournalEcritures(true);
  ASSERT_TRUE(LireLaBase(Base("J")));
  ASSERT_TRUE(InstanceSites().CreerSite("A", 7));  // a site and its journeys
  const std::string Laisse = LireFichierEssai(Journal);
  FermerBase();
  DefinirJournalEcritures(JournalAvant);
  EXPECT_FALSE(fs::exists(Journal));
  std::map<std::string, std::string> Apres = Fichiers();
  EXPECT_EQ(Apres.size(), Avant.size());
  ASSERT_TRUE(JournalAValider(Base("J")) == false && !Laisse.empty());

  // The state a kill before any row reached its file leaves: the files as before, the log.
  for (const auto& [Nom, Image] : Avant) EcrireFichierEssai(Dossier / Nom, Image);
  EcrireFichierEssai(Journal, Laisse);
  // A table file that cannot be written: refused, the log kept for a later opening.
  const std::string Sites = Dossier / "J.SIT";
  fs::remove(Sites);
  fs::create_directory(Sites);
  EXPECT_FALSE(LireLaBase(Base("J")));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiJournalNonRejoue"));
  EXPECT_TRUE(JournalAValider(Base("J")));
  fs::remove(Sites);
  EcrireFichierEssai(Sites, Avant.at("J.SIT"));
  GTrace.clear();
  ASSERT_TRUE(LireLaBase(Base("J")));
  EXPECT_NE(InstanceSites().SiteDeNom("A"), 0u);
  EXPECT_TRUE(TraceContient("lots rejou\xE9s, 0 abandonn\xE9s"));
  EXPECT_FALSE(fs::exists(Journal));
  FermerBase();
  EXPECT_EQ(Fichiers(), Apres);
}

// The question about unsaved changes: Cancel keeps the open base; Yes saves first, and a failed
// save keeps it open; No closes without saving.
TEST_F(TEssaiOuverture, LaQuestionDesModificationsDecideDeLOuverture) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Autre"));
  FermerBase();
  struct Cas {
    const char* Nom;
    int32_t Reponse;
    bool SauvegardeReussie;
    bool Ouverte;
    int32_t Commandes;
  } const Tous[] = {
      {"cancel", ReponseAnnuler, true, false, 0},
      {"yes", ReponseOui, true, true, 1},
      {"yes, save failed", ReponseOui, false, false, 1},
      {"no", ReponseNon, true, true, 0},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    Boite.Reponse = ReponseOui;
    ASSERT_TRUE(CreerNouvelleBase(Dossier / "Courante"));
    Console.AEnregistrer = true;
    Console.SauvegardeReussie = C.SauvegardeReussie;
    Console.Commandes = 0;
    Boite.Reponse = C.Reponse;
    Boite.Textes.clear();
    Boite.Boutons.clear();
    EXPECT_EQ(LireLaBase(Dossier / "Autre"), C.Ouverte);
    ASSERT_FALSE(Boite.Textes.empty());
    EXPECT_EQ(Boite.Textes[0], TraduireCle("SupFichiSauvegardeDernieresModifs"));
    EXPECT_EQ(Boite.Boutons[0], BoutonOui | BoutonNon | BoutonAnnuler);
    EXPECT_EQ(Console.Commandes, C.Commandes);
    EXPECT_EQ(NomBaseCourante, C.Ouverte ? Base("Autre") : Base("Courante"));
    EXPECT_TRUE(BaseChargee);
    EXPECT_EQ(ProfondeurOuverture, 1u);
    EXPECT_EQ(VerrouBaseDetenu(Base("Courante")), !C.Ouverte);
    EXPECT_EQ(VerrouBaseDetenu(Base("Autre")), C.Ouverte);
    Console.AEnregistrer = false;
    FermerBase();
  }
  // Nobody to ask: the changes are saved, then the other base opens.
  Boite.Reponse = ReponseOui;
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Courante"));
  Console.AEnregistrer = true;
  Console.Commandes = 0;
  EnregistrerDialogues(nullptr);
  EXPECT_TRUE(LireLaBase(Dossier / "Autre"));
  EXPECT_EQ(Console.Commandes, 1);
  // A missing base is told and opens nothing.
  EnregistrerDialogues(&Boite);
  Boite.Textes.clear();
  EXPECT_FALSE(LireLaBase(Dossier / "Absente"));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupConstLa_base2") + " " + Base("Absente") + " " + TraduireCle("SupFichiNExistePas"));
  EXPECT_EQ(NomBaseCourante, Base("Autre"));
}

// Two servers: a base held by one is refused to the other, also while the first saves or copies
// it, and a base is opened from its fallback copy only while its main file is free.
TEST_F(TEssaiOuverture, UneBaseNEstServieQueParUnServeur) {
  TAutreServeur Autre;
  const std::string DejaUtilisee = TraduireCle("SupFichiPbOuvertureBaseDejaUtilisee") + " ";
  const std::string A = Base("Plan"), B = Base("Copie"), AAncien = Base("Plan_ancien");
  ASSERT_TRUE(CreerNouvelleBase(A));
  EXPECT_EQ(Autre.Ouvrir(A), DejaUtilisee);

  std::vector<std::string> Pendant;
  const TypeCrochetEntete Ecrire = CrochetEcritureEntete;
  CrochetEcritureEntete = [&](TFlux& Flux) {
    Pendant.push_back(Autre.Ouvrir(A));
    Ecrire(Flux);
  };
  const bool Sauvee = SauverBase(false);
  const bool Copiee = CopierBase(B, false, "", "");
  CrochetEcritureEntete = Ecrire;
  ASSERT_TRUE(Sauvee);
  ASSERT_TRUE(Copiee);
  ASSERT_GE(Pendant.size(), 2u);
  for (const std::string& Vu : Pendant) EXPECT_EQ(Vu, DejaUtilisee);
  EXPECT_EQ(NomBaseCourante, A);
  EXPECT_FALSE(VerrouBaseDetenu(B));

  // Saving as a base another server holds: refused, the open base as it was.
  EXPECT_EQ(Autre.Ouvrir(B), "");
  const auto Avant = Fichiers();
  Boite.Reponse = ReponseOui;
  Boite.Textes.clear();
  EXPECT_FALSE(EnregistrerBaseSous(B));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiCopieImpossibleBaseDejaUtilisee"));
  EXPECT_EQ(NomBaseCourante, A);
  EXPECT_EQ(ProfondeurOuverture, 1u);
  EXPECT_TRUE(BaseChargee);
  EXPECT_TRUE(VerrouBaseDetenu(A));
  EXPECT_EQ(Fichiers(), Avant);
  // Nor is a new base made over it.
  Boite.Textes.clear();
  EXPECT_FALSE(CreerNouvelleBase(B));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiPbOuvertureBaseDejaUtilisee"));
  EXPECT_EQ(NomBaseCourante, A);
  EXPECT_TRUE(BaseChargee);
  EXPECT_EQ(Fichiers(), Avant);
  Autre.Fermer();

  // The fallback copy, while the main base is another server's, and the other way round.
  FermerBase();
  EXPECT_EQ(Autre.Ouvrir(A), "");
  Boite.Textes.clear();
  EXPECT_FALSE(LireLaBase(AAncien));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + AAncien + " ! " +
                                 TraduireCle("SupFichiFichierOriginalUtilise"));
  EXPECT_FALSE(BaseChargee);
  Autre.Fermer();
  EXPECT_EQ(Autre.Ouvrir(AAncien), "");
  EXPECT_FALSE(LireLaBase(A));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + A + " ! " +
                                 TraduireCle("SupFichiFichierAncienUtilise"));
  Autre.Fermer();
  EXPECT_TRUE(LireLaBase(A));
}

// Every file of a saved base has its "_ancien" twin; a save or a copy cut short by a full disk
// answers False and leaves every file as it was.
TEST_F(TEssaiOuverture, UneSauvegardeGardeLesJumeauxEtUneEcritureCoupeeNeChangeRien) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Plan"));
  // The companion file older bases kept goes at the save.
  EcrireFichierEssai(ChangerExtension(Base("Plan"), ".DIS"), "vieux");
  VersionBaseCourante = TypeVersion{"", 4, 0, 98, 0};
  ASSERT_TRUE(SauverBase(false));
  EXPECT_FALSE(fs::exists(ChangerExtension(Base("Plan"), ".DIS")));
  EXPECT_EQ(Console.NonModifiees, 1);
  EXPECT_EQ(Console.Enregistrees, 1);
  EXPECT_TRUE(fs::exists(Base("Plan_ancien")));
  for (const std::string& Extension : ExtensionsEcrites())
    EXPECT_TRUE(fs::exists(ChangerExtension(Base("Plan_ancien"), Extension))) << Extension;

  const auto Avant = Fichiers();
  EXPECT_EQ(ExecuterAvecLimiteFichiers(64, [] { return SauverBase(false) ? 1 : 0; }), 0);
  EXPECT_EQ(ExecuterAvecLimiteFichiers(64, [this] { return CopierBase(Base("Copie"), true, "", "") ? 1 : 0; }), 0);
  EXPECT_EQ(Fichiers(), Avant);
  EXPECT_EQ(Console.NonModifiees, 1);
}

TEST_F(TEssaiOuverture, CopiesEtEnregistrementSous) {
  const std::string A = Base("Plan");
  ASSERT_TRUE(CreerNouvelleBase(A));
  ASSERT_TRUE(SauverBase(false));
  const int32_t Ponderations = Lignes(CT_PON);

  // Onto its own name, whatever the case.
  Boite.Textes.clear();
  EXPECT_FALSE(CreerCopieBase(Dossier / "plan"));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiCopieImpossible"));

  // A new copy: all its files, no "_ancien" one, its lock given back, the open base unchanged.
  ASSERT_TRUE(CreerCopieBase(Dossier / "Copie"));
  EXPECT_EQ(NomBaseCourante, A);
  EXPECT_EQ(ProfondeurOuverture, 1u);
  EXPECT_FALSE(VerrouBaseDetenu(Base("Copie")));
  for (const std::string& Extension : ExtensionsEcrites())
    EXPECT_TRUE(fs::exists(ChangerExtension(Base("Copie"), Extension))) << Extension;
  EXPECT_TRUE(FichiersDe("Copie_ancien").empty());
  // An existing base is replaced only after Yes.
  const std::string CopieAvant = LireFichierEssai(Base("Copie"));
  Boite.Reponse = ReponseNon;
  Boite.Textes.clear();
  EXPECT_FALSE(CreerCopieBase(Dossier / "Copie"));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiFichierExisteDeja"));
  EXPECT_EQ(LireFichierEssai(Base("Copie")), CopieAvant);

  // X while X_ancien is open: the copy's fallback files would be the open base's.
  FermerBase();
  ASSERT_TRUE(LireLaBase(Base("Plan_ancien")));
  Boite.Textes.clear();
  EXPECT_FALSE(CreerCopieBase(Dossier / "Plan"));
  EXPECT_EQ(Boite.Dernier(), TraduireCle("SupFichiImpossibleDeCopier") + "Plan)! \n" +
                                 TraduireCle("SupFichiChoisirAutreNomOuEnregistrerSous"));
  FermerBase();

  // Saved as a new name: the new base is the open one, with its lock; the former lock is free.
  ASSERT_TRUE(LireLaBase(A));
  ASSERT_TRUE(EnregistrerBaseSous(Dossier / "Autre"));
  EXPECT_EQ(NomBaseCourante, Base("Autre"));
  EXPECT_TRUE(VerrouBaseDetenu(Base("Autre")));
  EXPECT_FALSE(VerrouBaseDetenu(A));
  EXPECT_EQ(Console.TyxNom, "Autre.SMP");
  EXPECT_TRUE(FichiersDe("Autre_ancien").empty());
  FermerBase();
  ASSERT_TRUE(LireLaBase(Base("Autre")));
  EXPECT_EQ(Lignes(CT_PON), Ponderations);
  FermerBase();
  ASSERT_TRUE(LireLaBase(Base("Copie")));
  EXPECT_EQ(Lignes(CT_PON), Ponderations);
}

// The merge: refused while serving; a base of other numbers is added and saved (the default site,
// the same in both, stays one); refused whole when a number is used by another row or when rows of
// the open base would point at merged rows.
TEST_F(TEssaiOuverture, UneFusionAjouteDesNumerosDisjointsOuNeChangeRien) {
  // Creates a base: its default site, then a site per name numbered from Premier, with journeys
  // between every two sites numbered from PremierTrajet.
  const auto Creer = [this](const std::string& Nom, uint32_t Premier, uint32_t PremierTrajet,
                            const std::vector<std::string>& Sites) {
    ASSERT_TRUE(CreerNouvelleBase(Dossier / Nom));
    CompteursTables[CompteurSites] = Premier - 1;
    CompteursTables[CompteurTrajets] = PremierTrajet - 1;
    for (const std::string& Site : Sites) ASSERT_TRUE(InstanceSites().CreerSite(Site, 7));
    ASSERT_TRUE(SauverBase(false));
  };
  // The journeys by their sites' names, with their codes.
  const auto TrajetsNommes = [] {
    std::set<std::tuple<std::string, std::string, int32_t>> R;
    void* Table = TableTrajetsSites.Magasin();
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) {
      const TypeTrajetSite T = TableTrajetsSites.Ligne();
      R.emplace(InstanceSites().NomSite(T.Site1), InstanceSites().NomSite(T.Site2), T.Duree);
    }
    return R;
  };
  // Sets the code of the journey from the site named N1 to that named N2.
  const auto Coder = [](const std::string& N1, const std::string& N2, int32_t Code) {
    void* Table = TableTrajetsSites.Magasin();
    const uint32_t S1 = InstanceSites().SiteDeNom(N1), S2 = InstanceSites().SiteDeNom(N2);
    uint32_t Ligne = 0;
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0))
      if (TableTrajetsSites.Ligne().Site1 == S1 && TableTrajetsSites.Ligne().Site2 == S2)
        Ligne = TableTrajetsSites.Ligne().NumeroEnregistrement;
    ASSERT_TRUE(InstanceSites().ModifierDureeTrajet(Ligne, Code));
    ASSERT_TRUE(SauverBase(false));
  };
  const std::string Defaut = TSites::NomSiteParDefaut();
  Creer("Autre", 201, 201, {"Nord", "Sud"});
  Coder("Nord", "Sud", -1);
  const int32_t TrajetsAutre = Lignes(CT_TSI);
  ASSERT_EQ(NumerosSites(), (std::set<uint32_t>{1, 201, 202}));
  FermerBase();
  Creer("Rivale", 101, 1, {"Est"});
  FermerBase();
  // The same "Ouest" as here, its journeys under other numbers: the same pairs of sites.
  Creer("Jumelle", 101, 301, {"Ouest"});
  FermerBase();
  Creer("Plan", 101, 1, {"Ouest"});
  Coder("Ouest", Defaut, 45);
  const std::set<uint32_t> SitesPlan = NumerosSites();
  ASSERT_EQ(SitesPlan, (std::set<uint32_t>{1, 101}));
  const auto Refusee = [&](const std::string& Autre, const std::vector<std::string>& Cles) {
    const int32_t Trajets = Lignes(CT_TSI);
    const auto Compteurs = CompteursTables;
    const auto Fichiers = this->Fichiers();
    Boite.Textes.clear();
    EXPECT_FALSE(FusionnerBase(Dossier / Autre));
    std::vector<std::string> Textes;
    for (const std::string& Cle : Cles) Textes.push_back(TraduireCle(Cle));
    EXPECT_NE(std::find(Textes.begin(), Textes.end(), Boite.Dernier()), Textes.end()) << Boite.Dernier();
    EXPECT_EQ(NumerosSites(), SitesPlan);
    EXPECT_EQ(Lignes(CT_TSI), Trajets);
    EXPECT_EQ(CompteursTables, Compteurs);
    EXPECT_EQ(this->Fichiers(), Fichiers);
  };

  Console.Actif = true;
  Refusee("Autre", {"SupFichiFusionImpossibleServeurActif"});
  EXPECT_TRUE(TraceContient("Fusion refus"));
  Console.Actif = false;
  // "Est" is 101 there, "Ouest" here.
  Refusee("Rivale", {"SupFichiFusionImpossibleNumeros"});
  Refusee("Jumelle", {"SupFichiFusionImpossibleNumeros"});

  // Both bases have journeys: each keeps its own, on the merged rows of its sites, and every site of
  // one meets every site of the other by a journey of code 0 each way.
  const int32_t Enregistrees = Console.Enregistrees;
  ASSERT_TRUE(FusionnerBase(Dossier / "Autre")) << Boite.Dernier();
  // Saved to give the merged rows their slots, then with the journeys on them.
  EXPECT_EQ(Console.Enregistrees, Enregistrees + 2);
  const std::set<uint32_t> Union = {1, 101, 201, 202};
  EXPECT_EQ(NumerosSites(), Union);
  std::set<std::tuple<std::string, std::string, int32_t>> Attendus;
  for (const std::string& S1 : {Defaut, std::string("Ouest"), std::string("Nord"), std::string("Sud")})
    for (const std::string& S2 : {Defaut, std::string("Ouest"), std::string("Nord"), std::string("Sud")})
      if (S1 != S2) Attendus.emplace(S1, S2, S1 == "Nord" && S2 == "Sud" ? -1 : S1 == "Ouest" && S2 == Defaut ? 45 : 0);
  EXPECT_EQ(TrajetsNommes(), Attendus);
  EXPECT_EQ(Lignes(CT_TSI), TrajetsAutre + 2 + 4);
  EXPECT_EQ(CompteursTables[CompteurSites], 202u);
  FermerBase();
  ASSERT_TRUE(LireLaBase(Dossier / "Plan"));
  EXPECT_EQ(NumerosSites(), Union);
  EXPECT_EQ(TrajetsNommes(), Attendus);
}

TEST(OuvertureBase, LaTailleDUneBaseCompteSesFichiersDeTouteExtension) {
  TDossierTemporaire Dossier;
  EcrireFichierEssai(Dossier / "Plan.SMP", std::string(10, 'a'));
  EcrireFichierEssai(Dossier / "plan.res", std::string(7, 'b'));
  EcrireFichierEssai(Dossier / "Plan.S1", std::string(3, 'c'));
  EcrireFichierEssai(Dossier / "Plan_ancien.SMP", std::string(100, 'd'));
  EcrireFichierEssai(Dossier / "Planning.SMP", std::string(100, 'e'));
  EXPECT_EQ(TailleBase(Dossier / "Plan.SMP"), 20u);
  EXPECT_EQ(TailleBase(Dossier / "Absente.SMP"), 0u);
  EXPECT_GT(EspaceLibreDisque(Dossier / "Plan.SMP"), 0u);
}

}  // namespace

}  // namespace essai_ouverture_base

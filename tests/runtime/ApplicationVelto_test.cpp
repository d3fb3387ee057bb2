/*
 * Runs applications on a fake event loop and checks service mode, nested initialisation, the
 * survival of the loop after exceptions, a held stop and the single current application.
 * TApplicationEssai overrides the steps that Executer goes through (Initialiser, BoucleDeMessages,
 * Finaliser) to record their order before calling the base class. The fixture replaces
 * process-wide state, namely the loop, the program arguments and the operator log output, and
 * restores it after each test. Creer sets the command line before it builds an application, so a
 * test can read the outcome at once.
 */
#include "runtime/ApplicationVelto.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/BoucleFactice.h"
#include "runtime/JournalOperateur.h"
#include "runtime/Verification.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"
#include "tests/runtime/EssaiServices.h"
#include "tests/runtime/ServiceCompteur.h"

using plateforme::TBoucleFactice;

namespace {

// Global so that the free function CapterJournal can reach it; SetUp empties it before each test.
std::vector<std::string> LignesJournal;
void CapterJournal(std::string_view Ligne) {
  // Copied into a string, since the view does not own its text.
  LignesJournal.emplace_back(Ligne);
}

// An application with an identity, that records the calls of its overridable steps.
class TApplicationEssai : public TApplicationDBVelto {
  KY_CLASSE(TApplicationEssai, TApplicationDBVelto)
 public:
  void DefinirIdentiteService() override {
    // Counted so that the tests can check that the identity is filled exactly once per
    // application.
    ++Identites;
    SetNomService("SERVICEESSAI");
    SetLibelleService("Essai");
    SetDescriptionService("Description");
  }
  void Initialiser() override {
    Etapes.push_back("Initialiser");
    // The base step runs before the throw, so the failure comes when a level has already been
    // counted; Finaliser then has to bring it back to 0.
    if (EchecInitialisation) {
      TApplicationDBVelto::Initialiser();
      throw std::runtime_error("refus");
    }
    TApplicationDBVelto::Initialiser();
  }
  void BoucleDeMessages() override {
    Etapes.push_back("Boucle");
    TApplicationDBVelto::BoucleDeMessages();
  }
  void Finaliser() override {
    Etapes.push_back("Finaliser");
    TApplicationDBVelto::Finaliser();
  }
  int Identites = 0;
  bool EchecInitialisation = false;
  std::vector<std::string> Etapes;
};

// Each test runs on a fake event loop, with the services, the command line and the operator log
// put back as they were.
class ApplicationVelto : public TEssaiSansServices {
 protected:
  // The previous loop, arguments and log output are kept here for TearDown, which puts them back
  // in the reverse order. An application held by a test body is destroyed before TearDown, while
  // the fake loop is still in place.
  void SetUp() override {
    TEssaiSansServices::SetUp();
    Environnement.Definir("KY_TRACES", Dossier.Chemin().c_str());
    BouclePrecedente = plateforme::DefinirBoucle(&Boucle);
    ArgumentsPrecedents = ArgumentsProgramme();
    SortiePrecedente = DefinirSortieJournalOperateur(CapterJournal);
    LignesJournal.clear();
  }
  void TearDown() override {
    DefinirSortieJournalOperateur(SortiePrecedente);
    DefinirArgumentsProgramme(ArgumentsPrecedents);
    plateforme::DefinirBoucle(BouclePrecedente);
    TEssaiSansServices::TearDown();
  }
  std::unique_ptr<TApplicationEssai> Creer(std::vector<std::string> Arguments) {
    // The list stands for the whole command line, so the program's path goes first and the tests
    // pass just what follows it.
    Arguments.insert(Arguments.begin(), "/opt/ky/kyessai.bin");
    DefinirArgumentsProgramme(Arguments);
    auto Application = std::make_unique<TApplicationEssai>();
    // Called on the finished object: a virtual call made from the base constructor would not reach
    // this class's DefinirIdentiteService.
    Application->Create();
    return Application;
  }

  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  TBoucleFactice Boucle;
  plateforme::IBoucle* BouclePrecedente = nullptr;
  std::vector<std::string> ArgumentsPrecedents;
  TypeSortieJournalOperateur SortiePrecedente = nullptr;
};

TEST_F(ApplicationVelto, LeModeServiceVientDeLaLigneDeCommande) {
  // The switch may stand at any position and in any case, but must match whole: "-svcx" is
  // refused. "svc" takes a single "-" or "/", so "--svc" does not count, whereas "--daemon" does.
  const struct {
    std::vector<std::string> Arguments;
    bool Service;
  } Cas[] = {
      {{}, false},
      {{"PLANNING"}, false},
      {{"PLANNING", "-svc"}, true},
      {{"/SVC"}, true},   // a slash and capitals
      {{"-Svc"}, true},
      {{"--daemon"}, true},
      {{"svc"}, false},   // no "-" or "/"
      {{"-svcx"}, false},
      {{"--svc"}, false},
  };
  for (const auto& C : Cas) {
    auto Application = Creer(C.Arguments);
    EXPECT_EQ(Application->EstService(), C.Service) << testing::PrintToString(C.Arguments);
    EXPECT_EQ(Application->Identites, 1) << "the subclass's identity is the one filled";
  }
}

TEST_F(ApplicationVelto, SansIdentiteJamaisService) {
  // The switch is present, so the missing identity is what keeps service mode off. The Service
  // object exists all the same.
  DefinirArgumentsProgramme({"/opt/ky/kyessai", "/svc"});
  TApplicationDBVelto Application;
  Application.Create();
  EXPECT_FALSE(Application.EstService());
  EXPECT_NE(Application.Service(), nullptr);
}

TEST_F(ApplicationVelto, CreationAbonneAuServiceDeVerification) {
  // Shows that the service found further down was made by creating the application.
  ASSERT_EQ(TServiceVerifiablesApplication::LireService(), nullptr);
  auto Application = Creer({});
  EXPECT_EQ(Application->NomProgramme().empty(), false);
  TServiceVerifiables* Service = TServiceVerifiablesApplication::LireService();
  ASSERT_NE(Service, nullptr) << "made on demand";
  EXPECT_EQ(Service->ListeAbonne(Application.get()), ListeTousEvenements());

  // Errors of a verification reach the application, which lets the delivery go on.
  TErreur* Erreur = new TErreur("verification");
  EXPECT_TRUE(Application->Recevoir(Service, IdEvtErreursVerification, Erreur));
  EXPECT_TRUE(Application->Recevoir(Service, IdEvtErreurService, Erreur));
  // This event is accepted with no parameter.
  EXPECT_TRUE(Application->Recevoir(Service, IdEvtChangementActivationService, nullptr));
  // The service itself is passed as the parameter: an object that is not a TErreur is refused by
  // an exception rather than ignored.
  EXPECT_THROW(Application->Recevoir(Service, IdEvtErreursVerification, Service), std::bad_cast);
}

TEST_F(ApplicationVelto, InitialisationsImbriquees) {
  auto Application = Creer({"--daemon"});
  // Two calls bring the level to 2. The first Finaliser lowers it to 1 and leaves the service's
  // description in place; the second reaches 0, stops the service once and clears the description.
  Application->Initialiser();
  Application->Initialiser();
  Application->Finaliser();
  EXPECT_EQ(Application->NiveauInitialisation(), 1);
  EXPECT_EQ(Application->Service()->Arrete, 0) << "an inner Finaliser only uncounts";
  EXPECT_EQ(Application->Service()->Description, "Description");
  Application->Finaliser();
  EXPECT_EQ(Application->NiveauInitialisation(), 0);
  EXPECT_EQ(Application->Service()->Arrete, 1);
  EXPECT_EQ(Application->Service()->Description, "");
}

TEST_F(ApplicationVelto, UneInitialisationEnEchecSauteLaBoucle) {
  auto Application = Creer({});
  Application->EchecInitialisation = true;
  // Executer absorbs the exception: it skips the message loop, still calls Finaliser, sets the
  // exit code to 1 and leaves the exception's text in the last log line.
  Application->Executer();
  EXPECT_EQ(Application->Etapes, (std::vector<std::string>{"Initialiser", "Finaliser"}));
  EXPECT_EQ(Application->CodeSortie(), 1);
  EXPECT_EQ(Application->NiveauInitialisation(), 0);
  ASSERT_FALSE(LignesJournal.empty());
  EXPECT_NE(LignesJournal.back().find("refus"), std::string::npos);
}

TEST_F(ApplicationVelto, LaBoucleSurvitAuxExceptionsEtDesactiveLesServices) {
  // Declared before the application, so it is destroyed after it.
  TServiceCompteur Service;
  TServicesApplication::EnregistrerService(&Service);
  auto Application = Creer({});
  int Inactivites = 0;
  Application->SetSurInactivite([&](TApplicationVelto& Emetteur, bool& Termine) {
    EXPECT_EQ(&Emetteur, Application.get());
    ++Inactivites;
    // The first call throws, the second leaves Termine false and the third sets it, so reaching 3
    // takes a handler that is still called after its exception.
    if (Inactivites == 1) throw std::runtime_error("inactivite");
    Termine = Inactivites >= 3;
  });
  auto Panne = Boucle.CreerMinuterie([] { throw std::runtime_error("minuterie"); });
  Panne->Demarrer(100, false);
  // Set for 1000 ms, well after the timer that throws at 100 ms: a clock reading 1000 at the end
  // shows that the loop got past that exception.
  auto Arret = Boucle.CreerMinuterie([&] { Boucle.DemanderArret(); });
  Arret->Demarrer(1000, false);
  Application->Executer();

  EXPECT_EQ(Application->Etapes, (std::vector<std::string>{"Initialiser", "Boucle", "Finaliser"}));
  EXPECT_GE(Inactivites, 3) << "the idle event ran again after it threw";
  EXPECT_EQ(Boucle.Millisecondes(), 1000u) << "the loop went on after both exceptions";
  EXPECT_GT(Service.Pas, 0);
  EXPECT_FALSE(Service.GetActif());
  EXPECT_EQ(Application->CodeSortie(), 0);
  // The idle handler's exception is the first line logged, ahead of the timer's.
  EXPECT_NE(LignesJournal.front().find("inactivite"), std::string::npos);
  Service.Terminer();
}

TEST_F(ApplicationVelto, UnArretAttendQueLaRetenueCesse) {
  auto Application = Creer({});
  // Held for the first three looks after the stop, as a base's header left open for a while.
  static int Regards = 0;
  static plateforme::IBoucle* BoucleEssai = nullptr;
  // Static variables keep their values if the test is run again in the same process, so the count
  // starts over here.
  Regards = 0;
  BoucleEssai = &Boucle;
  // The && leaves looks made before the stop request uncounted. After it, looks 1, 2 and 3 hold
  // the loop and the fourth gives 4 <= 3, false, which lets it end with Regards at 4.
  const TypeRetenueArret Precedente = DefinirRetenueArret([] { return BoucleEssai->ArretDemande() && ++Regards <= 3; });
  bool DiffereTraite = false;
  auto Arret = Boucle.CreerMinuterie([&] {
    Boucle.DemanderArret();
    Boucle.DemanderArret();  // a second signal changes nothing
    // What was already asked of the loop still runs while the stop is held.
    Boucle.Differer([&] { DiffereTraite = true; });
  });
  Arret->Demarrer(100, false);
  Application->BoucleDeMessages();
  // Put back before the checks, because the lambda reads BoucleEssai, which points to a loop that
  // dies with this test.
  DefinirRetenueArret(Precedente);
  EXPECT_EQ(Regards, 4) << "the loop ended at the first look that did not hold it";
  EXPECT_TRUE(DiffereTraite);
  // The clock stays at the time of the stop timer: holding the stop does not make it advance.
  EXPECT_EQ(Boucle.Millisecondes(), 100u);
}

TEST_F(ApplicationVelto, ApplicationCouranteUniqueEtFinalisable) {
  DefinirArgumentsProgramme({"/opt/ky/kyessai"});
  // Names the class that ApplicationCourante instantiates on its first call; later calls return
  // the same object, also found in InstanceApplication.
  DefinirClasseApplication(&TApplicationEssai::ClasseStatique());
  TApplicationVelto* Premiere = ApplicationCourante();
  EXPECT_EQ(ApplicationCourante(), Premiere);
  EXPECT_EQ(InstanceApplication, Premiere);
  EXPECT_TRUE(TClasseFinalisable::EstEnregistree(TInstanceApplicationVelto::ClasseStatique()));
  EXPECT_EQ(static_cast<TApplicationEssai*>(Premiere)->Identites, 1);
  // Frees the shared application and resets InstanceApplication to null, so nothing is left for
  // the next test.
  TInstanceApplicationVelto::Finaliser();
  EXPECT_EQ(InstanceApplication, nullptr);
  // With the instance gone and no class to build from, ApplicationCourante throws instead of
  // returning null.
  DefinirClasseApplication(nullptr);
  EXPECT_THROW(ApplicationCourante(), std::logic_error);
}

}  // namespace

/*
 * Exercises the registry of services and the loop that ticks them: services sit in lists by
 * priority, a turn runs one step of the active ones, and a failing step is published as an event
 * instead of stopping the turn. The registry and the accessor's service are static state, reached
 * without an instance. Test services, loops and errors write into a journal local to the test, so
 * one expected vector pins the order of what they did.
 */
#include "runtime/Services.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/Arbres.h"
#include "runtime/BoucleMessages.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Verification.h"
#include "tests/runtime/EssaiServices.h"

namespace {

using Journal = std::vector<std::string>;

// A service that writes its name into a journal at each step and runs an optional action.
class TServiceEssai : public TServiceVelto {
 public:
  TServiceEssai(std::string Nom, uint8_t P, Journal& J) : TServiceVelto(std::move(Nom), P), FJournal(J) {}
  // A priority that the test may change, as a service of another kind could.
  uint8_t GetPriorite() const override { return Priorite; }

  // The qualified call reads the base's priority; an unqualified one would reach the override
  // above and return this field before it is set.
  uint8_t Priorite = TServiceVelto::GetPriorite();
  std::function<TErreur*()> Action;
  int Pas = 0;

 protected:
  // Counts and logs before the action runs, so a step that throws still leaves its trace.
  TErreur* ExecuterService() override {
    ++Pas;
    FJournal.push_back(GetNom());
    return Action ? Action() : nullptr;
  }

 private:
  Journal& FJournal;
};

std::string Evt(TypeEventId Id, const std::string& Message = "") {
  return std::to_string(Id) + (Message.empty() ? "" : ":" + Message);
}

class Services : public TEssaiSansServices {};

TEST_F(Services, IdentifiantsDEvenementsDansLOrdreDesUnites) {
  EXPECT_GT(IdEvtChangementActivationService, 0);
  EXPECT_EQ(IdEvtErreurService, IdEvtChangementActivationService + 1);
  EXPECT_EQ(IdEvtErreursVerification, IdEvtErreurService + 1);
}

TEST_F(Services, ChaqueTourFaitUnPasDeChaqueServiceParPriorite) {
  Journal J;
  // The digit in a name is its priority. Registered as C, A, B, D, E, they run as B0, E0, A1, D1,
  // C2: lowest number first, then order of registration.
  TServiceEssai C("C2", 2, J), A("A1", 1, J), B("B0", 0, J), D("D1", 1, J), E("E0", 0, J);
  for (TServiceEssai* S : {&C, &A, &B, &D, &E}) {
    EXPECT_FALSE(S->GetActif());
    EXPECT_TRUE(TServicesApplication::EnregistrerService(S));
    EXPECT_TRUE(S->GetActif());
  }
  EXPECT_TRUE(TClasseFinalisable::EstEnregistree(ClasseDe<TServicesApplication>()));
  TServicesApplication::ExecuterTousServices();
  EXPECT_EQ(J, (Journal{"B0", "E0", "A1", "D1", "C2"}));

  // Inactive services are skipped; a freed service has left the registry.
  J.clear();
  B.SetActif(false);
  {
    // F dies at the end of this block. Its destruction has to take it out of the registry, or the
    // next turn would call through a dangling pointer.
    TServiceEssai F("F0", 0, J);
    TServicesApplication::EnregistrerService(&F);
  }
  TServicesApplication::ExecuterTousServices();
  EXPECT_EQ(J, (Journal{"E0", "A1", "D1", "C2"}));

  TServicesApplication::DesactiverTousServices();
  for (TServiceEssai* S : {&C, &A, &B, &D, &E}) EXPECT_FALSE(S->GetActif());
  J.clear();
  TServicesApplication::ExecuterTousServices();
  EXPECT_TRUE(J.empty());
}

TEST_F(Services, EnregistrementUniqueParPriorite) {
  Journal J;
  TServiceEssai S("S", 1, J);
  EXPECT_TRUE(TServicesApplication::EnregistrerService(&S));
  EXPECT_FALSE(TServicesApplication::EnregistrerService(&S));
  EXPECT_EQ(TServicesApplication::Services(1), (std::vector<IService*>{&S}));

  // Another priority moves it; one beyond the three lists leaves it in none.
  S.Priorite = 2;
  // The list follows the priority read at registration, so the new value takes effect at this
  // call: S leaves list 1 for list 2 and the answer is true, unlike a repeat with nothing changed.
  EXPECT_TRUE(TServicesApplication::EnregistrerService(&S));
  EXPECT_TRUE(TServicesApplication::Services(1).empty());
  EXPECT_EQ(TServicesApplication::Services(2), (std::vector<IService*>{&S}));
  // The false answer does not mean that nothing changed: S is still removed from list 2.
  S.Priorite = 7;
  EXPECT_FALSE(TServicesApplication::EnregistrerService(&S));
  for (uint8_t P = 0; P < TServicesApplication::NombrePriorites; ++P)
    EXPECT_TRUE(TServicesApplication::Services(P).empty());
  EXPECT_FALSE(TServicesApplication::EnregistrerService(nullptr));
}

TEST_F(Services, EvenementsDActivationEtDErreur) {
  Journal J;
  TServiceEssai S("S", 0, J);
  TAbonneEssai Abonne;
  Abonne.SAbonnerA(&S, {IdEvtChangementActivationService, IdEvtErreurService});
  S.SetActif(true);
  // Setting the same value again publishes nothing: three calls, two events.
  S.SetActif(true);
  S.SetActif(false);
  EXPECT_EQ(Abonne.Recus,
            (Journal{Evt(IdEvtChangementActivationService), Evt(IdEvtChangementActivationService)}));

  // Inactive: no step.
  Abonne.Recus.clear();
  EXPECT_EQ(S.Executer(), nullptr);
  EXPECT_EQ(S.Pas, 0);

  // A step that runs the service again gets nothing at once; its error is published, then answered.
  S.SetActif(true);
  Abonne.Recus.clear();
  // A made-up non-null address that is not dereferenced; finding null afterwards proves that the
  // inner call answered.
  TErreur* Interne = reinterpret_cast<TErreur*>(1);
  S.Action = [&] {
    Interne = S.Executer();
    return new TErreur("Echec");
  };
  // The outer call starts the action, whose inner call finds the service running and returns null
  // without a step, so Pas stays at 1. The running mark is cleared by the time the error comes
  // back.
  TErreur* Erreur = S.Executer();
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "Echec");
  EXPECT_EQ(Interne, nullptr);
  EXPECT_EQ(S.Pas, 1);
  EXPECT_EQ(Abonne.Recus, (Journal{Evt(IdEvtErreurService, "Echec")}));
  EXPECT_FALSE(S.EnCours());
  EXPECT_TRUE(Erreur->EstTemporaire());
}

TEST_F(Services, UnServiceQuiLeveUneExceptionRepartAuTourSuivant) {
  Journal J;
  TServiceEssai S("S", 0, J), Apres("Apres", 1, J);
  TAbonneEssai Abonne;
  Abonne.SAbonnerA(&S, {IdEvtErreurService});
  S.Action = []() -> TErreur* { throw std::runtime_error("Panne du service"); };
  TServicesApplication::EnregistrerService(&S);
  TServicesApplication::EnregistrerService(&Apres);

  // The exception stops at the service that threw it: its text goes out as an error event, Apres
  // still gets its step, and S can run again, so two turns give two events.
  TServicesApplication::ExecuterTousServices();
  EXPECT_FALSE(S.EnCours());
  EXPECT_EQ(Abonne.Recus, (Journal{Evt(IdEvtErreurService, "Panne du service")}));
  TServicesApplication::ExecuterTousServices();
  EXPECT_EQ(J, (Journal{"S", "Apres", "S", "Apres"}));
  EXPECT_EQ(Abonne.Recus.size(), 2u);
}

// An accessor of a service holding objects that it does not own.
class TAccesseurEssai : public TAccesseurServiceObjets<TAccesseurEssai> {
  KY_CLASSE(TAccesseurEssai, TServiceObjetsApp)
 public:
  // Run when an object is first registered. The service receives this accessor's descriptor, and
  // its destruction clears the accessor's variable even when someone else deletes it.
  static TServiceObjets* CreerService() { return new TServiceEssaiObjets(Descripteur()); }

 private:
  class TServiceEssaiObjets : public TServiceObjets {
   public:
    explicit TServiceEssaiObjets(const TypeAccesseurService* Accesseur)
        : TServiceObjets("Essai", 2, false, Accesseur) {}

   protected:
    TErreur* ExecuterService() override { return nullptr; }
  };
};

TEST_F(Services, LAccesseurCreeLeServiceAuPremierUsage) {
  TObjetInterfacable A, B;
  // Asking for a position or removing an object does not create the service: -3 means that there
  // is none yet, whereas -1 further down means that it exists without holding the object.
  EXPECT_FALSE(TAccesseurEssai::Desenregistrer(&A));
  EXPECT_EQ(TAccesseurEssai::PositionDe(&A), -3);
  EXPECT_EQ(TAccesseurEssai::LireService(), nullptr);
  EXPECT_EQ(TRamasseMiettes::PositionDe(&A), -3);

  EXPECT_TRUE(TAccesseurEssai::Enregistrer(&A));
  EXPECT_FALSE(TAccesseurEssai::Enregistrer(&A));
  EXPECT_TRUE(TAccesseurEssai::Enregistrer(&B));
  TServiceObjets* Service = TAccesseurEssai::LireService();
  ASSERT_NE(Service, nullptr);
  EXPECT_EQ(Service->GetNom(), "Essai");
  EXPECT_TRUE(Service->GetActif());
  EXPECT_EQ(TServicesApplication::Services(2), (std::vector<IService*>{Service}));
  EXPECT_TRUE(TClasseFinalisable::EstEnregistree(ClasseDe<TAccesseurEssai>()));
  // Positions count from 0 in order of registration, so taking A out moves B from 1 to 0.
  EXPECT_EQ(TAccesseurEssai::PositionDe(&B), 1);
  EXPECT_TRUE(TAccesseurEssai::Desenregistrer(&A));
  EXPECT_EQ(TAccesseurEssai::PositionDe(&A), -1);
  EXPECT_EQ(TAccesseurEssai::PositionDe(&B), 0);

  // Freed by its accessor: out of the registry, and the next use makes another.
  TAccesseurEssai::Finaliser();
  EXPECT_EQ(TAccesseurEssai::LireService(), nullptr);
  EXPECT_TRUE(TServicesApplication::Services(2).empty());
  // A service freed by someone else clears the accessor's variable too.
  TAccesseurEssai::Enregistrer(&A);
  delete TAccesseurEssai::LireService();
  EXPECT_EQ(TAccesseurEssai::LireService(), nullptr);
}

// A loop over a queue of messages; each message is a name written into the journal, "quitter" ends
// the loop, "panne" throws.
class TBoucleEssai : public TCustomBoucleMessages {
 public:
  TBoucleEssai(Journal& J, std::deque<std::string> Messages) : FJournal(J), FMessages(std::move(Messages)) {}

 protected:
  bool Terminee() override { return FTerminee; }
  void TraiterMessage() override {
    // Copied because pop_front destroys the element. The queue must hold "quitter" or "panne" to
    // end the loop, since front on an empty deque is undefined.
    const std::string Message = FMessages.front();
    FMessages.pop_front();
    if (Message == "panne") throw std::runtime_error(Message);
    if (Message == "quitter") FTerminee = true;
    FJournal.push_back("message " + Message);
  }

 private:
  Journal& FJournal;
  std::deque<std::string> FMessages;
  bool FTerminee = false;
};

TEST_F(Services, LaBoucleFaitTournerLesServicesAvantChaqueMessage) {
  Journal J;
  TServiceEssai S("services", 0, J);
  TServicesApplication::EnregistrerService(&S);
  TBoucleEssai Boucle(J, {"a", "b", "quitter"});
  Boucle.BoucleDeMessages();
  EXPECT_EQ(J, (Journal{"services", "message a", "services", "message b", "services", "message quitter"}));
  EXPECT_FALSE(S.GetActif());

  // Ended by an exception: the services are made inactive all the same.
  S.SetActif(true);
  J.clear();
  // The services had already run when "panne" threw, hence the second "services" with no message
  // after it; "b" is not handled.
  TBoucleEssai EnPanne(J, {"a", "panne", "b"});
  EXPECT_THROW(EnPanne.BoucleDeMessages(), std::runtime_error);
  EXPECT_EQ(J, (Journal{"services", "message a", "services"}));
  EXPECT_FALSE(S.GetActif());
}

TEST_F(Services, LaBoucleFaitTournerLeRamasseMiettes) {
  Journal J;
  // The first message leaves an error to the collector; the second turn frees it.
  class TErreurTemoin : public TErreur {
   public:
    TErreurTemoin(Journal& J) : TErreur("temoin"), FJournal(J) {}
    ~TErreurTemoin() override { FJournal.push_back("erreur liberee"); }

   private:
    Journal& FJournal;
  };
  class TBoucle : public TBoucleEssai {
   public:
    using TBoucleEssai::TBoucleEssai;
    // Hides the test's journal inside this class and is null at first, so it must be set before
    // the loop handles a message.
    Journal* J = nullptr;

   protected:
    void TraiterMessage() override {
      TBoucleEssai::TraiterMessage();
      // No pointer is kept: creating the error is enough for the collector to find it. Its release
      // is logged before "message b", which shows that the collector runs ahead of the message in
      // a turn.
      if (J->back() == "message a") new TErreurTemoin(*J);
    }
  } Boucle(J, {"a", "b", "quitter"});
  Boucle.J = &J;
  Boucle.BoucleDeMessages();
  EXPECT_EQ(J, (Journal{"message a", "erreur liberee", "message b", "message quitter"}));
}

}  // namespace

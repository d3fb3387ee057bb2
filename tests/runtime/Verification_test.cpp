/*
 * Checks elements that verify themselves and report faults as a tree of errors. A list verifies
 * what it holds and gathers the faults under one error; the application's service does the same
 * when services are run, publishes the result and switches itself off. Control passes from list or
 * service down to stub elements, which record the options they receive, and errors come back
 * through a reference to a pointer. A subscriber notes the published events, so their order can be
 * compared.
 */
#include "runtime/Verification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Arbres.h"
#include "runtime/RamasseMiettes.h"
#include "tests/runtime/EssaiServices.h"

namespace {

// A verifiable element that finds the given fault (none: it passes) and records the options it was
// asked to verify with.
class TVerifiableEssai : public TCustomVerifiable {
 public:
  explicit TVerifiableEssai(std::string Defaut = "") : TCustomVerifiable(true), Defaut(std::move(Defaut)) {}
  // A faulty element points Erreur at a new error, while a sound one leaves it as it came; that is
  // how the caller tells them apart.
  void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) override {
    Recues.push_back(Options);
    if (!Defaut.empty()) Erreur = new TErreur(Defaut);
  }
  std::string Defaut;
  std::vector<TypeOptionsVerification> Recues;
};

// Reads the direct children only, in order. They must be TErreur objects, as the result of the
// cast is used directly.
std::vector<std::string> Messages(const TArbre* Noeud) {
  std::vector<std::string> Resultat;
  for (int32_t i = 0; i < Noeud->NombreEnfants(); ++i)
    Resultat.push_back(dynamic_cast<const TErreur*>(Noeud->Enfant(i))->Message());
  return Resultat;
}

class Verification : public TEssaiSansServices {};

TEST_F(Verification, UneListeRassembleLesDefautsDeSesElements) {
  TCustomVerifiable Liste(true);
  auto* Bon = new TVerifiableEssai;
  Liste.Ajouter(new TVerifiableEssai("X"));
  Liste.Ajouter(Bon);
  Liste.Ajouter(new TVerifiableEssai("Y"));
  int Signalees = 0;
  Liste.SetSurErreurVerification([&](IVerifiable* Source, TErreur*) {
    // The event names the list as its source, not the element that failed. The cast gives the
    // address of the IVerifiable part, which is what the callback receives.
    EXPECT_EQ(Source, static_cast<IVerifiable*>(&Liste));
    ++Signalees;
  });

  TErreur* Erreur = nullptr;
  Liste.Verifier({OV_Globale, OV_AvecCorrection}, Erreur);
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "TCustomVerifiable.Verifier");
  EXPECT_EQ(Messages(Erreur), (std::vector<std::string>{"X", "Y"}));
  // The list passes on only the options that are also in its own set. That set lacks
  // OV_AvecCorrection by default, so of the two options asked for the element sees OV_Globale
  // alone.
  EXPECT_EQ(Bon->Recues, (std::vector<TypeOptionsVerification>{{OV_Globale}}));
  // One signal for the whole list, although two elements failed.
  EXPECT_EQ(Signalees, 1);

  // An error brought by the caller serves as the root: the faults are attached under it and its
  // own message does not appear among them.
  TErreur* Existante = new TErreur("appelant");
  Liste.Verifier({OV_AvecTrace}, Existante);
  EXPECT_EQ(Messages(Existante), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Signalees, 2);

  // Nothing wrong, but an error passed in: still signalled.
  TCustomVerifiable Saine(true);
  Saine.Ajouter(new TVerifiableEssai);
  Saine.SetSurErreurVerification([&](IVerifiable*, TErreur*) { ++Signalees; });
  Saine.Verifier({OV_Globale}, Existante);
  EXPECT_EQ(Signalees, 3);
  EXPECT_EQ(Existante->NombreEnfants(), 2);

  // Inactive, or options that meet none of its own: nothing, Erreur untouched.
  TErreur* Rien = nullptr;
  // OV_AvecCorrection is not in the list's set, so no option is left and the elements are not
  // called.
  Liste.Verifier({OV_AvecCorrection}, Rien);
  int Changements = 0;
  Liste.SetSurChangementVerificationActive([&](IVerifiable*) { ++Changements; });
  Liste.SetVerificationActive(false);
  // Setting the value it already has raises no event, hence a single change below.
  Liste.SetVerificationActive(false);
  Liste.Verifier({OV_Globale}, Rien);
  EXPECT_EQ(Rien, nullptr);
  EXPECT_EQ(Changements, 1);
  // The two records come from the calls with OV_Globale and OV_AvecTrace; the later ones stopped
  // at the list.
  EXPECT_EQ(Bon->Recues.size(), 2u);

  TCustomTraceur Traceur;
  EXPECT_EQ(Saine.Tracer(true, &Traceur),
            "TCustomVerifiable\r\n"
            "  Options = [OV_Globale,OV_AvecTrace..OV_AvecMessage]\r\n"
            "  VerificationActive = True\r\n"
            "  TCustomVerifiable\r\n"
            "    Options = [OV_Globale,OV_AvecTrace..OV_AvecMessage]\r\n"
            "    VerificationActive = True\r\n");
}

TEST_F(Verification, LeServiceNAccepteQueDesVerifiables) {
  TVerifiableEssai Element;
  TObjetInterfacable PasVerifiable;
  EXPECT_FALSE(TServiceVerifiablesApplication::Enregistrer(&PasVerifiable));
  TServiceVerifiables* Service = TServiceVerifiablesApplication::LireService();
  ASSERT_NE(Service, nullptr);
  EXPECT_TRUE(Service->Interfaces().empty());
  EXPECT_FALSE(Service->Retirer(&PasVerifiable));
  IVerifiable& LuiMeme = *Service;
  // The service is itself verifiable, so it has to refuse itself, or its verification would lead
  // back to itself.
  EXPECT_FALSE(Service->Ajouter(&LuiMeme));
  EXPECT_TRUE(TServiceVerifiablesApplication::Enregistrer(static_cast<IVerifiable*>(&Element)));
  // The same element is recognised as already held, and a duplicate is refused.
  EXPECT_FALSE(TServiceVerifiablesApplication::Enregistrer(&Element));
  EXPECT_EQ(Service->GetNom(), "ServiceVerifiablesApplication");
  EXPECT_EQ(TServicesApplication::Services(0), (std::vector<IService*>{Service}));

  // Options handed down to what it holds.
  EXPECT_EQ(Service->GetOptionsVerification(), (TypeOptionsVerification{OV_Globale}));
  // The element starts with three options of its own and gains the fourth. Removing two then takes
  // both from the element, even OV_AvecTrace, which the service never had itself: removals are
  // handed down as asked.
  Service->AjouterOptions({OV_AvecCorrection});
  EXPECT_EQ(Element.GetOptionsVerification(),
            (TypeOptionsVerification{OV_Globale, OV_AvecCorrection, OV_AvecTrace, OV_AvecMessage}));
  Service->RetirerOptions({OV_AvecCorrection, OV_AvecTrace});
  EXPECT_EQ(Service->GetOptionsVerification(), (TypeOptionsVerification{OV_Globale}));
  EXPECT_EQ(Element.GetOptionsVerification(), (TypeOptionsVerification{OV_Globale, OV_AvecMessage}));
}

TEST_F(Verification, UnTourVerifiePublieUneFoisPuisSeDesactive) {
  TVerifiableEssai A("A"), B, C("C");
  for (TVerifiableEssai* V : {&A, &B, &C})
    TServiceVerifiablesApplication::Enregistrer(static_cast<IVerifiable*>(V));
  TServiceVerifiables* Service = TServiceVerifiablesApplication::LireService();
  TAbonneEssai Application;
  Application.SAbonnerA(Service,
                        {IdEvtErreursVerification, IdEvtErreurService, IdEvtChangementActivationService});

  TServicesApplication::ExecuterTousServices();
  // The order matters: first the errors, once for both A and C, then the change of activation as
  // the service switches off, then the service's own error. The part before the colon is the
  // event's number and the rest its message.
  EXPECT_EQ(Application.Recus, (std::vector<std::string>{
                                   std::to_string(IdEvtErreursVerification) + ":TServiceVerifiables.Verifier",
                                   std::to_string(IdEvtChangementActivationService),
                                   std::to_string(IdEvtErreurService) + ":TServiceVerifiables.Verifier"}));
  EXPECT_FALSE(Service->GetVerificationActive());
  // B was reached although A, registered before it, had failed: a fault does not end the round.
  EXPECT_EQ(B.Recues, (std::vector<TypeOptionsVerification>{{OV_Globale}}));

  // Not verified again until made active again.
  TServicesApplication::ExecuterTousServices();
  EXPECT_EQ(Application.Recus.size(), 3u);
  EXPECT_EQ(B.Recues.size(), 1u);

  // Once everything passes, a step finds nothing and the service stays active.
  A.Defaut.clear();
  C.Defaut.clear();
  Service->SetVerificationActive(true);
  // Cleared after the reactivation, so that an event raised by that change is not taken for one of
  // the next step.
  Application.Recus.clear();
  TServicesApplication::ExecuterTousServices();
  EXPECT_EQ(B.Recues.size(), 2u);
  EXPECT_TRUE(Application.Recus.empty());
  EXPECT_TRUE(Service->GetActif());

  // A verifiable freed leaves the service.
  {
    // Passager is destroyed while still registered. If the service kept its pointer, the next step
    // would call an object that no longer exists.
    TVerifiableEssai Passager("P");
    TServiceVerifiablesApplication::Enregistrer(static_cast<IVerifiable*>(&Passager));
  }
  EXPECT_EQ(Service->Interfaces().size(), 3u);
  TServicesApplication::ExecuterTousServices();
  EXPECT_EQ(B.Recues.size(), 3u);
}

TEST_F(Verification, UnServiceQuiNAppartientPasALApplicationNePubliePas) {
  // Built directly and run by hand, outside the application's services. The error then goes to the
  // caller alone: nothing reaches the subscriber and the service stays active.
  TServiceVerifiables Service("Autre", 0, nullptr);
  TVerifiableEssai Defaillant("D");
  Service.Ajouter(static_cast<IVerifiable*>(&Defaillant));
  TAbonneEssai Abonne;
  Abonne.SAbonnerA(&Service, {IdEvtErreursVerification});
  Service.SetActif(true);
  TErreur* Erreur = Service.Executer();
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Messages(Erreur), (std::vector<std::string>{"D"}));
  EXPECT_TRUE(Abonne.Recus.empty());
  EXPECT_TRUE(Service.GetActif());
  Service.Retirer(static_cast<IVerifiable*>(&Defaillant));
}

TEST(TexteOptionsVerification, NomsEtSuites) {
  EXPECT_EQ(TChaineVerification::OptionEnChaine(OV_AvecCorrection), "OV_AvecCorrection");
  EXPECT_EQ(TChaineVerification::OptionEnChaine(static_cast<TypeOptionVerification>(4)), "Inconnu");
  EXPECT_EQ(TChaineVerification::OptionsEnChaine(TCustomVerifiable(false).GetOptionsVerification()),
            "[OV_Globale,OV_AvecTrace..OV_AvecMessage]");
  // Two neighbouring options are already enough to be written as a range.
  EXPECT_EQ(TChaineVerification::OptionsEnChaine({OV_AvecCorrection, OV_AvecTrace}),
            "[OV_AvecCorrection..OV_AvecTrace]");
}

}  // namespace

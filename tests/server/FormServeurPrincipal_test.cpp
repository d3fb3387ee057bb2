// The server's main object on the fake loop: the request hook, and the start-up sequence against
// an in-process controller over loopback.
#include "server/FormServeurPrincipal.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/JournalModifications.h"
#include "base/OuvertureBase.h"
#include "base/Sauvegardes.h"
#include "base/VersionProgramme.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Ponderations.h"
#include "model/tables/Voisinage.h"
#include "network/CommunicationUdpServeur.h"
#include "network/VxClient.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/ErreurConversion.h"
#include "runtime/Formatage.h"
#include "runtime/JournalOperateur.h"
#include "runtime/Xi.h"
#include "server/ConsoleServeur.h"
#include "server/FicheGlobales.h"
#include "server/OptionsServeur.h"
#include "tests/network/AttenteEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/server/ControleurEssai.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "users/DroitsUtilisateur.h"
#include "users/ParametreSecuriteClientServeur.h"

namespace {

using E = TypeEtatServeurPrincipal;

class DialoguesEssai : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Textes.push_back(Demande.Texte);
    return Demande.ReponseParDefaut;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  std::vector<std::string> Textes;
};

class AffichageEssai : public IAffichageServeur {
 public:
  void EtatChange(E, E Nouveau) override { Etats.push_back(Nouveau); }
  void Rafraichir() override { ++Rafraichissements; }
  std::vector<E> Etats;
  int Rafraichissements = 0;
};

// What the hook's tests record: the answers sent through the model's seam.
class ServeurEssai : public IServeurDonnees {
 public:
  bool OrdreModificationDiffuse(uint8_t, int32_t, uint32_t, std::span<const uint8_t>) override { return true; }
  void DiffuserModification(uint32_t, int32_t, std::span<const uint8_t>, bool) override {}
  void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t>, bool) override {
    Reponses.push_back({Code, Statut});
    RequeteRepondue = true;
  }
  std::vector<std::pair<uint32_t, uint8_t>> Reponses;
};

class FormServeurPrincipal : public BaseUtilisateursEssai {
 protected:
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    Environnement.Definir("KY_TRACES", Reglages.Dossier.Chemin().c_str());
    Environnement.Definir("KY_ETAT", Reglages.Dossier.Chemin().c_str());
    Environnement.Definir("NOTIFY_SOCKET", nullptr);
    BoucleAvant = plateforme::DefinirBoucle(&Boucle);
    DialoguesAvant = EnregistrerDialogues(&Dialogues);
    VersionAvant = VersionBaseCourante;
    Form = std::make_unique<TFormServeurPrincipalNouveau>(Boucle, 0, &Affichage);
    // Presence on a free port: the program's own port is for the one server of a machine.
    Form->ServeurDonnees().SetPortUdpServeur("0");
  }
  void TearDown() override {
    Form.reset();
    Controleur.reset();
    VersionBaseCourante = VersionAvant;
    EcritureImmediate = true;
    EnregistrerDialogues(DialoguesAvant);
    plateforme::DefinirBoucle(BoucleAvant);
    BaseUtilisateursEssai::TearDown();
  }

  // A controller with the profile "Zeta" (number 5), and the server pointed at it.
  void Controler() {
    Controleur = std::make_unique<TControleurEssai>(Boucle, "SPR", "secret", "admin");
    Controleur->Profils.push_back(Profil(5, "Zeta", "0"));
    Form->RechercheUdp = false;
    Form->ClientControleur().SetAdresseIpServeur("127.0.0.1");
    Form->ClientControleur().SetPortTcpServeur(std::to_string(Controleur->Port()));
    Form->Login = "admin";
    Form->MotDePasse = "secret";
    Form->LoginConnu = true;
  }
  // Steps the sequence until the predicate holds (False after ten seconds of real time).
  bool Jusqua(const std::function<bool()>& Predicat) {
    return AttendreSurBoucle(Boucle, [&] {
      Form->Etape();
      return Predicat();
    });
  }
  bool JusquaEtat(E Etat) {
    return Jusqua([&] { return Form->Etat() == Etat; });
  }
  // The controller's planning "Zeta" selected and its base taken as loaded: the activation follows.
  void ChargerZeta() {
    Controler();
    Form->ProfilALancer = "Zeta";
    ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne));
    VersionBaseCourante = VersionProgramme();
    Form->ServeurDonnees().SetBaseChargee(true);
  }

  TReglagesTemporaires Reglages;
  TEnvironnement Environnement;
  plateforme::TBoucleFactice Boucle;
  DialoguesEssai Dialogues;
  AffichageEssai Affichage;
  std::unique_ptr<TControleurEssai> Controleur;
  std::unique_ptr<TFormServeurPrincipalNouveau> Form;
  plateforme::IBoucle* BoucleAvant = nullptr;
  IDialogues* DialoguesAvant = nullptr;
  TypeVersion VersionAvant;
};

// --- The request hook ------------------------------------------------------------------------------

bool (*GRoutine)() = nullptr;
bool ExecuteurEssai(uint32_t, uint32_t, uint32_t, const void*) {
  return GRoutine();
}

TEST_F(FormServeurPrincipal, LeCrochetDeRequeteRepondUneFoisEtToujours) {
  ServeurEssai Serveur;
  IServeurDonnees* const ServeurAvant = EnregistrerServeurDonnees(&Serveur);
  const TypeExecuteurRequete ExecuteurAvant = DefinirExecuteurRequete(ExecuteurEssai);
  struct Cas {
    const char* Nom;
    bool (*Routine)();
    std::vector<std::pair<uint32_t, uint8_t>> Reponses;
  };
  const Cas Table[] = {
      {"succes sans reponse", [] { return true; }, {{0x42, 1}}},
      {"echec sans reponse", [] { return false; }, {{0x42, 0}}},
      {"le traitement repond lui-meme",
       [] {
         RepondreRequete(0x42, 1, {}, true);
         return false;
       },
       {{0x42, 1}}},
      {"exception", []() -> bool { throw std::runtime_error("panne"); }, {{0x42, 0}}},
      {"exception hors famille", []() -> bool { throw 7; }, {{0x42, 0}}},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    Serveur.Reponses.clear();
    GRoutine = C.Routine;
    const uint8_t Parametre[] = {1, 2, 3};
    Form->ServeurDonneesExecuterRequete(Form->ServeurDonnees(), 9, 0x42, 0, Parametre);
    EXPECT_EQ(Serveur.Reponses, C.Reponses);
    EXPECT_EQ(ClientRequeteCourante, 9);
    EXPECT_EQ(CodeRequeteCourante, 0u);
  }
  DefinirExecuteurRequete(ExecuteurAvant);
  EnregistrerServeurDonnees(ServeurAvant);
}

// The security parameters of the state folder rule the data server's black list: without them
// its creation scores would bar an address at its first wrong password.
TEST_F(FormServeurPrincipal, LesParametresDeSecuriteRegissentLaListeNoire) {
  const std::string Fichier = Reglages.Dossier.Chemin() + "/serveur.txt";
  const std::string Defaut = "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;";
  struct TypeCas {
    const char* Texte;  // the file's line; null: no file
    int32_t PenaliteAuthentification;
    int32_t PenaliteConnexion;
    bool ExterieurAdmis;  // 10.0.0.5
  };
  const TypeCas Cas[] = {
      {nullptr, 100, 1, true},
      {"version 1.0;NiveauSecurite:4;", 100, 2, true},
      {"version 1.0;NiveauSecurite:3;IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdresseInderdite:;", 100, 1,
       false},
      // A faulty file leaves the default level in force, and the server runs.
      {"version 1.0;NiveauSecurite:9;", 100, 1, true},
  };
  // The parameters are the program's one object: each case starts from its creation text.
  const auto Reprendre = [&] {
    Form.reset();
    ParametreSecuriteClientServeur->Appliquer(Defaut);
    std::filesystem::remove(Fichier);
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Texte ? C.Texte : "(no file)");
    Reprendre();
    if (C.Texte) std::ofstream(Fichier) << C.Texte << "\r\n";
    Form = std::make_unique<TFormServeurPrincipalNouveau>(Boucle, 0, &Affichage);
    TClassBlackListageClientServeur& Liste = Form->ServeurDonnees().BlackListage();
    ASSERT_NE(Liste.Categorie("Authentification"), nullptr);
    EXPECT_EQ(Liste.Categorie("Authentification")->Penalite, C.PenaliteAuthentification);
    EXPECT_EQ(Liste.Categorie("Connexion")->Penalite, C.PenaliteConnexion);
    EXPECT_EQ(Liste.AdresseAutorisee("10.0.0.5"), C.ExterieurAdmis);
    // One wrong password leaves the address admitted.
    Liste.Signaler("Authentification", "10.0.0.20", true);
    EXPECT_TRUE(Liste.AdresseAutorisee("10.0.0.20"));
  }
  Reprendre();
}

// A second main object made and freed while the first serves (a picture of the console's gallery)
// leaves the security settings driving the first one's black list, under its trace.
TEST_F(FormServeurPrincipal, UnSecondObjetPrincipalLaisseLesParametresDeSecuriteAuPremier) {
  TClassParametreSecuriteClientServeur& P = *ParametreSecuriteClientServeur;
  TClassBlackListageClientServeur* Liste = &Form->ServeurDonnees().BlackListage();
  ASSERT_EQ(P.BlackListage, Liste);
  TTraceSimple* Trace = P.Trace;
  TVxServeurDonnees* Avant = ServeurDonnees;
  auto Second = std::make_unique<TFormServeurPrincipalNouveau>(Boucle, 0, &Affichage);
  EXPECT_EQ(P.BlackListage, Liste);
  Second.reset();
  ServeurDonnees = Avant;
  EXPECT_EQ(P.BlackListage, Liste);
  EXPECT_EQ(P.Trace, Trace);
  EXPECT_NE(P.LimitationPresence, nullptr);
}

// A step that leaves the state as it was (the idle pass after each request) redraws nothing; one
// that moves it redraws.
TEST_F(FormServeurPrincipal, UneEtapeSansChangementNeRedessinePas) {
  Form->RechercheUdp = false;
  Form->ChangerEtat(E::SuspendreRecherche);
  Form->Etape();
  ASSERT_EQ(Form->Etat(), E::RechercheSuspendue);
  Affichage.Rafraichissements = 0;
  for (int i = 0; i < 3; ++i) Form->Etape();
  EXPECT_EQ(Form->Etat(), E::RechercheSuspendue);
  EXPECT_EQ(Affichage.Rafraichissements, 0);
  Form->ChangerEtat(E::SuspendreRecherche);
  EXPECT_GT(Affichage.Rafraichissements, 0);
}

TEST_F(FormServeurPrincipal, LaFicheDeLHoteNommeLaBaseEn50OctetsAuPlus) {
  const std::string Avant = NomBaseCourante;
  TypeEnvoiHostServeur Hote;
  NomBaseCourante = "/srv/plannings/" + std::string(60, 'L') + ".smp";
  Form->ServeurDonnees().RemplirHost(Form->ServeurDonnees(), Hote);
  EXPECT_EQ(Hote.NomPlanning, std::string(50, 'L'));
  NomBaseCourante = "/srv/plannings/Lycee.smp";
  Form->ServeurDonnees().RemplirHost(Form->ServeurDonnees(), Hote);
  EXPECT_EQ(Hote.NomPlanning, "Lycee.SMP");
  EXPECT_EQ(Hote.Version.Majeur, 5u);
  EXPECT_EQ(Hote.Version.Release, 6u);
  NomBaseCourante = Avant;
}

// --- The start-up sequence -------------------------------------------------------------------------

// The controller grants a guest login to a server's link only (the daemon's account, the console's
// supervisor): the link announces itself so.
TEST_F(FormServeurPrincipal, LeLienAuControleurSAnnonceCommeServeur) {
  EXPECT_EQ(Form->ClientControleur().GenreApplication(), GP_Serveur);
}

TEST_F(FormServeurPrincipal, DuControleurALaMiseEnService) {
  Controler();
  Form->ProfilALancer = "Zeta";
  ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne));
  EXPECT_EQ(NumeroProfilCourant, 5);
  EXPECT_EQ(Form->ProfilALancer, "");
  // The profile names no base: the server waits without one until a base is loaded.
  Form->Etape();
  EXPECT_EQ(Form->Etat(), E::PlanningSelectionne);
  VersionBaseCourante = VersionProgramme();
  Form->ServeurDonnees().SetBaseChargee(true);
  ASSERT_TRUE(JusquaEtat(E::ServeurActif));
  EXPECT_TRUE(Form->ServeurDonnees().TcpActif());
  EXPECT_EQ(Affichage.Etats,
            (std::vector<E>{E::EnCoursDeConnexion, E::ControleurTrouve, E::EnCoursDeConnexion, E::ConnexionPrete,
                            E::LoginSaisi, E::EnCoursDeLogin, E::Logue, E::EnCoursDeSelectionDePlanning,
                            E::PlanningSelectionne, E::BaseChargee, E::ServeurAActiver, E::EnCoursDActivation,
                            E::ServeurActif}));
  // The profile went to the controller loaded, then in service.
  ASSERT_FALSE(Controleur->Modifies.empty());
  EXPECT_TRUE(Dialogues.Textes.empty()) << Dialogues.Textes.front();
}

std::vector<std::string> JournalCapte;
void CapterJournalFenetre(std::string_view Ligne) { JournalCapte.emplace_back(Ligne); }

// Another program's socket of that kind (SOCK_STREAM, listening; SOCK_DGRAM) on a free port of every
// interface: its descriptor and its port, -1 when it could not be made.
std::pair<int, std::string> OccuperPort(int Genre) {
  const int Occupant = socket(AF_INET, Genre, 0);
  sockaddr_in Adresse{};
  Adresse.sin_family = AF_INET;
  Adresse.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t Taille = sizeof Adresse;
  if (Occupant < 0 || bind(Occupant, reinterpret_cast<sockaddr*>(&Adresse), sizeof Adresse) != 0 ||
      (Genre == SOCK_STREAM && listen(Occupant, 1) != 0) ||
      getsockname(Occupant, reinterpret_cast<sockaddr*>(&Adresse), &Taille) != 0) {
    if (Occupant >= 0) close(Occupant);
    return {-1, ""};
  }
  return {Occupant, std::to_string(ntohs(Adresse.sin_port))};
}

// Another program holds the planning's port: the failure is said, and the activation tried again
// after the pause until the port is free.
TEST_F(FormServeurPrincipal, UnPortOccupeEstSignaleEtLActivationReprendApresLaPause) {
  const auto [Occupant, Port] = OccuperPort(SOCK_STREAM);
  ASSERT_GE(Occupant, 0);

  JournalCapte.clear();
  const auto SortieAvant = DefinirSortieJournalOperateur(CapterJournalFenetre);
  Controler();
  Controleur->Profils.front() = Profil(5, "Zeta", Port);
  Form->ProfilALancer = "Zeta";
  ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne));
  VersionBaseCourante = VersionProgramme();
  Form->ServeurDonnees().SetBaseChargee(true);
  ASSERT_TRUE(JusquaEtat(E::EnCoursDActivation));
  for (int i = 0; i < 3; ++i) Form->Etape();
  EXPECT_EQ(Form->Etat(), E::EnCoursDActivation);
  EXPECT_FALSE(Form->ServeurDonnees().TcpActif());
  // Clang 14 lets no lambda name a structured binding.
  const std::string Attendu = "cannot listen on TCP port " + Port;
  const auto Signale = std::count_if(JournalCapte.begin(), JournalCapte.end(), [&](const std::string& L) {
    return L.find(Attendu) != std::string::npos;
  });
  EXPECT_EQ(Signale, 1);

  close(Occupant);
  Boucle.Avancer(PauseRepriseInitialeMs);
  ASSERT_TRUE(JusquaEtat(E::ServeurActif));
  EXPECT_EQ(Form->ServeurDonnees().PortTcpServeur(), Port);
  DefinirSortieJournalOperateur(SortieAvant);
}

// Another program holds the presence port: the planning is served all the same, without presence,
// which the operator log says; the next activation tries presence again.
TEST_F(FormServeurPrincipal, UnPortDePresenceOccupeLaisseServirSansPresence) {
  const auto [Occupant, Port] = OccuperPort(SOCK_DGRAM);
  ASSERT_GE(Occupant, 0);

  JournalCapte.clear();
  const auto SortieAvant = DefinirSortieJournalOperateur(CapterJournalFenetre);
  Form->ServeurDonnees().SetPortUdpServeur(Port);
  ASSERT_NO_FATAL_FAILURE(ChargerZeta());
  ASSERT_TRUE(JusquaEtat(E::ServeurActif));
  EXPECT_TRUE(Form->ServeurDonnees().TcpActif());
  EXPECT_FALSE(Form->ServeurDonnees().UdpServeur()->Actif());
  EXPECT_TRUE(Form->ServeurDonnees().UtiliserUdp);
  // Clang 14 lets no lambda name a structured binding.
  const std::string Attendu = "presence searches on UDP port " + Port;
  const auto Signale = std::count_if(JournalCapte.begin(), JournalCapte.end(), [&](const std::string& L) {
    return L.find(Attendu) != std::string::npos;
  });
  EXPECT_EQ(Signale, 1);
  close(Occupant);
  DefinirSortieJournalOperateur(SortieAvant);
}

TEST_F(FormServeurPrincipal, LeControleurTrouveParLaRechercheUdp) {
  Controler();
  // The controller answers the presence search, under its own name, with its TCP port.
  TCommunicationUdpServeur Presence(Boucle);
  Presence.DefinirNomApplication(NomApplicationControleur);
  Presence.SurRemplirHostServeur = [&](TypeEnvoiHostServeur& Hote) {
    Hote.NomPlanning = "Controleur";
    Hote.PortTcp = Controleur->Port();
    Hote.Version = VersionProgramme();
  };
  ASSERT_TRUE(Presence.Activer());
  Form->RechercheUdp = true;
  Form->ClientControleur().SetAdresseIpServeur("192.0.2.1");
  Form->ClientControleur().SetPortUdpServeur(std::to_string(Presence.PortLie()));
  Form->ClientControleur().UdpClient()->AdresseDiffusion = "127.255.255.255";
  Form->ProfilALancer = "Zeta";
  ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne));
  EXPECT_EQ(Affichage.Etats.front(), E::EnRechercheDuControleur);
  EXPECT_EQ(Form->ClientControleur().AdresseIpServeur(), "127.0.0.1");
  EXPECT_EQ(NumeroProfilCourant, 5);
}

TEST_F(FormServeurPrincipal, UnProfilInconnuEstDitUneFoisPuisAttend) {
  Controler();
  Form->ProfilALancer = "Inconnu";
  ASSERT_TRUE(JusquaEtat(E::EnCoursDeSelectionDePlanning));
  for (int i = 0; i < 5; ++i) Form->Etape();
  EXPECT_EQ(Form->Etat(), E::EnCoursDeSelectionDePlanning);
  ASSERT_EQ(Dialogues.Textes.size(), 1u);
  EXPECT_NE(Dialogues.Textes[0].find("Inconnu"), std::string::npos) << Dialogues.Textes[0];
  EXPECT_EQ(NumeroProfilCourant, 0);
}

TEST_F(FormServeurPrincipal, UnLoginRefuseTermineLeProgramme) {
  Controler();
  Controleur->Refus = LoginInconnu;
  Form->ModeService = true;
  int Fins = 0;
  Form->SurEchecFatal = [&](int Code, const std::string&) {
    EXPECT_EQ(Code, SortieLoginRefuse);
    ++Fins;
  };
  ASSERT_TRUE(Jusqua([&] { return Fins != 0; }));
  EXPECT_FALSE(Form->LoginConnu);
  // The same login is not sent again.
  for (int i = 0; i < 5; ++i) Form->Etape();
  Boucle.PomperEtAttendre([] { return false; }, 200);
  EXPECT_EQ(Fins, 1);
  EXPECT_EQ(Controleur->Serveur.Nombre(CM_DEMANDER_IDENTIFICATION), 1u);
  EXPECT_EQ(Form->Etat(), E::EnCoursDeSaisieDuLogin);
  ASSERT_EQ(Dialogues.Textes.size(), 2u);
  EXPECT_NE(Dialogues.Textes[1].find("service"), std::string::npos);
}

// At a console (its SurLoginRefuse emptied) a refused login is told as the controller refused it: a
// wrong password with the delay before the next one is checked, one left unchecked, or no such user.
// It is never sent again by itself: not when the link is lost and made again either, which would
// keep the user's delay (or a ban) going; only a login given again goes.
TEST_F(FormServeurPrincipal, UnLoginRefuseALaConsoleEstDitEtJamaisRenvoyeDeLuiMeme) {
  Controler();
  Form->SurLoginRefuse = nullptr;
  const struct {
    std::optional<std::pair<int32_t, bool>> RefusMotDePasse;
    uint8_t RefusIdentification;
    const char* Cle;
  } Cas[] = {
      {std::make_pair(4, false), 0, "KyServeurPrincipalNouveauMotDePasseIncorrectAttente"},
      {std::make_pair(3, true), 0, "KyServeurPrincipalNouveauMotDePasseNonVerifie"},
      {std::nullopt, LoginInconnu, "KyServeurPrincipalNouveauLoginIncorrect"},
  };
  size_t Identifications = 0;
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Cle);
    Controleur->RefusMotDePasse = C.RefusMotDePasse;
    Controleur->Refus = C.RefusIdentification;
    // Typed at the login window: the first one known from the start.
    if (Identifications > 0) {
      Form->MotDePasse = "secret";
      Form->ChangerEtat(E::LoginSaisi);
    }
    const size_t Textes = Dialogues.Textes.size();
    ASSERT_TRUE(Jusqua([&] { return Dialogues.Textes.size() > Textes && Form->Etat() == E::EnCoursDeSaisieDuLogin; }));
    ++Identifications;
    std::string Attendu = TraduireCle(C.Cle);
    if (C.RefusMotDePasse) Attendu = FormaterTexte(Attendu, {static_cast<int64_t>(C.RefusMotDePasse->first)});
    EXPECT_EQ(Dialogues.Textes.back(), Attendu);
    EXPECT_FALSE(Form->LoginConnu);
    EXPECT_TRUE(Form->MotDePasse.empty()) << "the refused password is kept nowhere";
  }
  EXPECT_EQ(Controleur->Serveur.Nombre(CM_DEMANDER_IDENTIFICATION), Identifications);

  // The link lost and made again after the pause: the login window waits, nothing is sent.
  Controleur->Serveur.Couper(1);
  ASSERT_TRUE(JusquaEtat(E::RechercheSuspendue));
  Boucle.Avancer(PauseRepriseInitialeMs);
  ASSERT_TRUE(JusquaEtat(E::EnCoursDeSaisieDuLogin));
  for (int i = 0; i < 5; ++i) Form->Etape();
  Boucle.PomperEtAttendre([] { return false; }, 200);
  EXPECT_EQ(Form->Etat(), E::EnCoursDeSaisieDuLogin);
  EXPECT_EQ(Controleur->Serveur.Nombre(CM_DEMANDER_IDENTIFICATION), Identifications);
}

TEST_F(FormServeurPrincipal, LeLienPerduGardeLeProfilEtLaReconnexionLeReprend) {
  ASSERT_NO_FATAL_FAILURE(ChargerZeta());
  ASSERT_TRUE(JusquaEtat(E::ServeurActif));
  const size_t Envois = Controleur->Modifies.size();

  Controleur->Serveur.Couper(1);
  ASSERT_TRUE(JusquaEtat(E::RechercheSuspendue));
  EXPECT_EQ(Form->ProfilALancer, "Zeta");
  EXPECT_EQ(Form->CopieProfilCourant.Numero(), 5);
  EXPECT_EQ(NumeroProfilCourant, 5) << "the planning is still served";
  EXPECT_TRUE(Form->ServeurDonnees().TcpActif());

  // Nothing restarts the search but the pause.
  Boucle.Avancer(PauseRepriseInitialeMs - 1);
  Form->Etape();
  EXPECT_EQ(Form->Etat(), E::RechercheSuspendue);
  Boucle.Avancer(1);
  const size_t Avant = Affichage.Etats.size();
  ASSERT_TRUE(JusquaEtat(E::ServeurActif)) << [&] {
    std::string T;
    for (size_t i = Avant; i < Affichage.Etats.size(); ++i) T += std::string(NomEtat(Affichage.Etats[i])) + " ";
    for (const auto& M : Dialogues.Textes) T += "\n" + M;
    return T;
  }();
  EXPECT_EQ(Form->CopieProfilCourant.Numero(), 0);
  EXPECT_GT(Controleur->Modifies.size(), Envois);
  EXPECT_EQ(Form->PauseReprise(), PauseRepriseInitialeMs) << "reset once logged in";
}

TEST_F(FormServeurPrincipal, UneRechercheSuspendueReprendApresUnePauseCroissante) {
  Form->RechercheUdp = false;
  Form->ControleurRefuse = true;
  Form->Etape();
  EXPECT_EQ(Form->Etat(), E::SuspendreRecherche);
  Form->Etape();
  EXPECT_EQ(Form->Etat(), E::RechercheSuspendue);
  Boucle.Avancer(PauseRepriseInitialeMs);
  Boucle.TraiterTour(false);
  EXPECT_EQ(Form->Etat(), E::DeconnecteDuControleur);
  EXPECT_FALSE(Form->ControleurRefuse);
  EXPECT_EQ(Form->PauseReprise(), 2 * PauseRepriseInitialeMs);
  for (int i = 0; i < 6; ++i) {
    Form->ChangerEtat(E::SuspendreRecherche);
    Form->Etape();
  }
  EXPECT_EQ(Form->PauseReprise(), PauseRepriseMaxMs);
}

// The operator's stop holds however long he waits, even over a pause armed before it; his restart
// ends it, and a later suspension of the sequence resumes after the pause again.
TEST_F(FormServeurPrincipal, UnArretDeLOperateurNeReprendPasDeLuiMeme) {
  Form->RechercheUdp = false;
  Form->ControleurRefuse = true;
  Form->Etape();
  Form->Etape();
  ASSERT_EQ(Form->Etat(), E::RechercheSuspendue);
  Form->ChangerEtat(E::EnCoursDeConnexion);
  Form->ControleurRefuse = false;

  Form->SuspendreParOperateur();
  EXPECT_TRUE(Form->SuspenduParOperateur());
  Form->Etape();
  EXPECT_EQ(Form->Etat(), E::RechercheSuspendue);
  for (int i = 0; i < 4; ++i) {
    Boucle.Avancer(PauseRepriseMaxMs);
    Boucle.TraiterTour(false);
    Form->Etape();
  }
  EXPECT_EQ(Form->Etat(), E::RechercheSuspendue);
  EXPECT_FALSE(Form->ClientControleur().Actif());
  EXPECT_TRUE(Form->SuspenduParOperateur());

  // Restarted by him: the stop is over, and the sequence's own suspension resumes as before.
  Form->ChangerEtat(E::DeconnecteDuControleur);
  EXPECT_FALSE(Form->SuspenduParOperateur());
  Form->ChangerEtat(E::SuspendreRecherche);
  Form->Etape();
  ASSERT_EQ(Form->Etat(), E::RechercheSuspendue);
  Boucle.Avancer(PauseRepriseMaxMs);
  Boucle.TraiterTour(false);
  EXPECT_EQ(Form->Etat(), E::DeconnecteDuControleur);
}

// --- The served base -------------------------------------------------------------------------------

// The base's globals and the console as the application sets them up, and a new base, closed.
class FormServeurPrincipalBase : public FormServeurPrincipal {
 protected:
  void SetUp() override {
    FormServeurPrincipal::SetUp();
    Fiche = std::make_unique<TFicheGlobales>(Boucle);
    Form->Fiche = Fiche.get();
    FichePrecedente = EnregistrerFicheGlobales(Fiche.get());
    Console = std::make_unique<TConsoleServeur>(*Form, *Fiche);
    ConsolePrecedente = EnregistrerConsoleBase(Console.get());
    Chemin = Reglages.Dossier / "planning.SMP";
    ASSERT_TRUE(CreerNouvelleBase(Chemin));
    FermerBase();
  }
  void TearDown() override {
    FermerBase();
    EnregistrerConsoleBase(ConsolePrecedente);
    EnregistrerFicheGlobales(FichePrecedente);
    Form->Fiche = nullptr;
    Console.reset();
    Fiche.reset();
    FormServeurPrincipal::TearDown();
  }
  static int32_t Ponderations() { return TablePonderations.NombreLignes(); }

  std::unique_ptr<TFicheGlobales> Fiche;
  std::unique_ptr<TConsoleServeur> Console;
  IFicheGlobales* FichePrecedente = nullptr;
  IConsoleBase* ConsolePrecedente = nullptr;
  std::string Chemin;
};

// An exclusive client's changes are in memory only (write-through off): unloading the planning
// saves the base before it closes it, so they are in its files.
TEST_F(FormServeurPrincipalBase, DechargerLePlanningEnregistreLaBaseAvantDeLaFermer) {
  ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Zeta", "0")));
  NumeroProfilCourant = 5;
  ASSERT_TRUE(Form->OuvrirBase(Chemin));
  const int32_t Avant = Ponderations();
  EcritureImmediate = false;
  ASSERT_TRUE(CreerPonderation(40000));
  ASSERT_TRUE(Fiche->BaseAEnregistrer());
  ASSERT_TRUE(Form->DechargerPlanning());
  EXPECT_EQ(NumeroProfilCourant, 0);
  EXPECT_FALSE(Fiche->FichierTyx.Charge());
  ASSERT_TRUE(TrouverProfilServeurParNumero(5));
  EXPECT_FALSE(TableProfilsServeurs->Charge());
  ASSERT_TRUE(LireLaBase(Chemin));
  EXPECT_EQ(Ponderations(), Avant + 1);
}

std::vector<std::string> Sondes;
bool SurReseauEssai(const std::string& Fichier) {
  Sondes.push_back(Fichier);
  return true;
}
bool SurDisqueLocalEssai(const std::string& Fichier) {
  Sondes.push_back(Fichier);
  return false;
}

// A service does not serve a base from a file system of another machine: the opening is refused
// and said, the base stays closed. A base opened from the console is not asked about.
TEST_F(FormServeurPrincipalBase, UnServiceRefuseUneBaseSurUnSystemeDeFichiersReseau) {
  Sondes.clear();
  const TypeSondeSystemeReseau SondeAvant = DefinirSondeSystemeReseau(SurReseauEssai);
  ASSERT_TRUE(Form->OuvrirBase(Chemin));
  EXPECT_TRUE(Sondes.empty());
  FermerBase();

  Form->ModeService = true;
  EXPECT_FALSE(Form->OuvrirBase(Chemin));
  EXPECT_EQ(Sondes, std::vector<std::string>{Chemin});
  EXPECT_FALSE(Fiche->FichierTyx.Charge());
  EXPECT_FALSE(BaseChargee);
  EXPECT_EQ(Dialogues.Textes,
            std::vector<std::string>{TraduireCle("KyServeurPrincipalNouveauServiceNtImpossibleChargerBaseDunLecteurReseau")});

  DefinirSondeSystemeReseau(SurDisqueLocalEssai);
  EXPECT_TRUE(Form->OuvrirBase(Chemin));
  EXPECT_TRUE(Fiche->FichierTyx.Charge());
  EXPECT_EQ(Sondes.size(), 2u);
  DefinirSondeSystemeReseau(SondeAvant);
}

// --- The export timer -------------------------------------------------------------------------------

class FormServeurPrincipalExport : public FormServeurPrincipalBase {
 protected:
  void SetUp() override {
    FormServeurPrincipalBase::SetUp();
    Fiche->SetSurProgrammerExport([this] { Form->ProgrammerExportAutomatique(); });
    Export = Reglages.Dossier / "quivel";
    std::filesystem::create_directory(Export);
    // Monday 2024-09-02 at 10:00.
    Boucle.DefinirDateHeure(45537.0 + 10.0 / 24.0);
    ASSERT_TRUE(Form->OuvrirBase(Chemin));
  }
  void Regler(bool Actif, uint8_t Mode, double Heure = 0.75, int32_t NombreHeures = 12) {
    TParametresExportAutoQuivel P = ParametresBase->ParametresExportAutoQuivel();
    P.Dossier = Export + "/";
    P.Actif = Actif;
    P.Mode = Mode;
    P.Heure = Heure;
    P.NombreHeures = NombreHeures;
    ParametresBase->SetParametresExportAutoQuivel(P);
  }
  bool Exporte() const { return std::filesystem::exists(Export + "/TYX_COURS.DBF"); }
  void Effacer() const {
    for (const auto& Entree : std::filesystem::directory_iterator(Export)) std::filesystem::remove_all(Entree);
  }
  // The timer's next firing in ms, 0 when stopped.
  uint32_t Prochain() {
    return Form->TimerExportAutoQuivel().Active() ? Form->TimerExportAutoQuivel().Intervalle() : 0;
  }
  std::string Export;
};

constexpr uint32_t Heure = 3600000;

// Each change of the settings re-arms the timer: mode 2 at the next hour of the day, mode 3 every so
// many hours, stopped otherwise and when the planning is unloaded.
TEST_F(FormServeurPrincipalExport, LesReglagesArmentLeMinuteur) {
  const struct {
    bool Actif;
    uint8_t Mode;
    double Heure;
    int32_t NombreHeures;
    uint32_t Attendu;
    const char* Cas;
  } Table[] = {
      {true, 2, 0.75, 12, 8 * Heure, "18:00 from 10:00"},
      {true, 2, 10.0 / 24, 12, 24 * Heure, "10:00 at 10:00: tomorrow"},
      {true, 2, 45000.25, 12, 20 * Heure, "06:00, a date ignored: tomorrow"},
      {true, 3, 0.75, 5, 5 * Heure, "every 5 hours"},
      {true, 3, 0.75, 0, 0, "every 0 hours: never"},
      {true, 0, 0.75, 12, 0, "at each closing"},
      {true, 1, 0.75, 12, 0, "at each save"},
      {false, 2, 0.5, 12, 0, "off"},
  };
  for (const auto& C : Table) {
    Regler(C.Actif, C.Mode, C.Heure, C.NombreHeures);
    EXPECT_EQ(Prochain(), C.Attendu) << C.Cas;
  }
  Regler(true, 3, 0.75, 2);
  ASSERT_NE(Prochain(), 0u);
  ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Zeta", "0")));
  NumeroProfilCourant = 5;
  ASSERT_TRUE(Form->DechargerPlanning());
  EXPECT_EQ(Prochain(), 0u);
  // Opening the base again arms it from its stored settings.
  ASSERT_TRUE(Form->OuvrirBase(Chemin));
  EXPECT_EQ(Prochain(), 2 * Heure);
}

// Mode 2 at 18:00: the files are written at 18:00, and the timer is armed for the next day's 18:00.
TEST_F(FormServeurPrincipalExport, ChaqueJourA18Heures) {
  Regler(true, 2);
  const bool AEnregistrer = Fiche->BaseAEnregistrer();
  Boucle.Avancer(8 * Heure - 1);
  EXPECT_FALSE(Exporte());
  Boucle.Avancer(1);
  EXPECT_TRUE(Exporte());
  EXPECT_EQ(Prochain(), 24 * Heure);
  // The reshaping, made with write-through off, leaves the base no more to save than it was.
  EXPECT_TRUE(EcritureImmediate);
  EXPECT_EQ(Fiche->BaseAEnregistrer(), AEnregistrer);
  EXPECT_FALSE(Fiche->FichierTyx.Modifie());
  Effacer();
  Boucle.Avancer(24 * Heure);
  EXPECT_TRUE(Exporte());
}

// A firing while a request runs (its nested wait lets the timer through) waits for it: the export
// runs at the next idle pass, at the outermost level.
TEST_F(FormServeurPrincipalExport, UnDeclenchementPendantUneRequeteAttendSaFin) {
  ServeurEssai Serveur;
  IServeurDonnees* const ServeurAvant = EnregistrerServeurDonnees(&Serveur);
  const TypeExecuteurRequete ExecuteurAvant = DefinirExecuteurRequete(ExecuteurEssai);
  static std::function<bool()> Pendant;
  Pendant = [this] {
    Boucle.Avancer(2 * Heure);
    return !Exporte() && Form->ExportEnAttente();
  };
  Regler(true, 3, 0.75, 2);
  GRoutine = [] { return Pendant(); };
  const uint8_t Parametre[] = {0};
  Form->ServeurDonneesExecuterRequete(Form->ServeurDonnees(), 9, 0x42, 0, Parametre);
  EXPECT_EQ(Serveur.Reponses, (std::vector<std::pair<uint32_t, uint8_t>>{{0x42, 1}}));
  EXPECT_FALSE(Exporte());
  Form->Etape();
  EXPECT_TRUE(Exporte());
  EXPECT_FALSE(Form->ExportEnAttente());
  EXPECT_EQ(Prochain(), 2 * Heure);
  DefinirExecuteurRequete(ExecuteurAvant);
  EnregistrerServeurDonnees(ServeurAvant);
}

// --- The backup and archive timers -------------------------------------------------------------------

class FormServeurPrincipalSauvegardes : public FormServeurPrincipalBase {
 protected:
  void SetUp() override {
    FormServeurPrincipalBase::SetUp();
    SauvegardeAvant = ParametresSauvegarde;
    ArchivageAvant = ParametresArchivage;
    Boucle.DefinirDateHeure(Lundi + 10.0 / 24);
    ASSERT_TRUE(Form->OuvrirBase(Chemin));
    ParametresSauvegarde = {true, 4, Reglages.Dossier / "sauvegardes", Lundi + 1000};
    ParametresArchivage = {true, 2.0 / 24, 15, Reglages.Dossier / "archives", Lundi + 1000};
    Form->ProgrammerSauvegarde();
    Form->ProgrammerArchivage();
  }
  void TearDown() override {
    ParametresSauvegarde = SauvegardeAvant;
    ParametresArchivage = ArchivageAvant;
    FormServeurPrincipalBase::TearDown();
  }
  static uint32_t Prochain(plateforme::IMinuterie& Minuterie) {
    return Minuterie.Active() ? Minuterie.Intervalle() : 0;
  }
  std::string Sauvegarde() const { return Reglages.Dossier / "sauvegardes/planning_SAUV.SMP"; }
  std::string Archive(const char* Jour) const {
    return Reglages.Dossier / "archives/" + Jour + "/planning_ARCH.SMP";
  }
  void Effacer() const {
    std::filesystem::remove_all(Reglages.Dossier / "sauvegardes");
    std::filesystem::remove_all(Reglages.Dossier / "archives");
  }

  // Monday 2024-09-02.
  static constexpr double Lundi = 45537.0;
  TypeParametresSauvegarde SauvegardeAvant;
  TypeParametresArchivage ArchivageAvant;
};

constexpr double UneHeure = 1.0 / 24;

// A base opened long after its backup was due is backed up at once, the next one a period after
// that, written into the header whatever the write-through of the moment; it fires then and again a
// period later. Unloading the planning stops both timers.
TEST_F(FormServeurPrincipalSauvegardes, UneSauvegardeEnRetardEstFaiteAussitot) {
  ParametresSauvegarde.ProchaineSauvegarde = Lundi - 10;
  EcritureImmediate = false;
  Form->ProgrammerSauvegarde();
  EXPECT_FALSE(EcritureImmediate);
  EcritureImmediate = true;
  EXPECT_TRUE(std::filesystem::exists(Sauvegarde()));
  EXPECT_NEAR(ParametresSauvegarde.ProchaineSauvegarde, Lundi + 14 * UneHeure, 1e-9);
  EXPECT_EQ(Prochain(Form->TimerSauvegarde()), 4 * Heure);
  EXPECT_TRUE(Dialogues.Textes.empty());

  Effacer();
  Boucle.Avancer(4 * Heure - 1);
  EXPECT_FALSE(std::filesystem::exists(Sauvegarde()));
  Boucle.Avancer(1);
  EXPECT_TRUE(std::filesystem::exists(Sauvegarde()));
  EXPECT_EQ(Prochain(Form->TimerSauvegarde()), 4 * Heure);
  EXPECT_NEAR(ParametresSauvegarde.ProchaineSauvegarde, Lundi + 18 * UneHeure, 1e-9);

  // The header holds the new date.
  FermerBase();
  ParametresSauvegarde.ProchaineSauvegarde = 0;
  ASSERT_TRUE(LireLaBase(Chemin));
  EXPECT_NEAR(ParametresSauvegarde.ProchaineSauvegarde, Lundi + 18 * UneHeure, 1e-9);

  Form->ProgrammerSauvegarde();
  Form->ProgrammerArchivage();
  ASSERT_TRUE(Form->TimerSauvegarde().Active());
  ASSERT_TRUE(Form->TimerArchivage().Active());
  ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Zeta", "0")));
  NumeroProfilCourant = 5;
  ASSERT_TRUE(Form->DechargerPlanning());
  EXPECT_FALSE(Form->TimerSauvegarde().Active());
  EXPECT_FALSE(Form->TimerArchivage().Active());
}

// How far ahead each timer is armed, and whether the copy is made at once: the whole time left
// counts, days included; a period above 23 hours is a day, below 1 an hour; the archive runs at
// its time of day, tomorrow once today's is past.
TEST_F(FormServeurPrincipalSauvegardes, LesIntervalles) {
  const double Maintenant = Lundi + 10 * UneHeure;
  const struct {
    bool Sauvegarde;
    int32_t Frequence;
    double Heure;
    double Prochaine;
    bool Aussitot;
    uint32_t Attendu;
    const char* Cas;
  } Table[] = {
      {true, 4, 0, Maintenant + 51 * UneHeure, false, 51 * Heure, "due in 51 hours"},
      {true, 4, 0, Maintenant + 3 * UneHeure, false, 3 * Heure, "due in 3 hours"},
      {true, 30, 0, Maintenant - UneHeure, true, 24 * Heure, "30 hours: a day"},
      {true, 24, 0, Maintenant, true, 24 * Heure, "due now, 24 hours"},
      {true, 23, 0, Maintenant - 5, true, 23 * Heure, "23 hours"},
      {true, 0, 0, Maintenant - UneHeure, true, Heure, "0 hours: one"},
      {true, 4, 0, Maintenant + 100000, false, 0xFFFFFFFFu, "beyond a timer's reach"},
      {false, 0, 2 * UneHeure, Lundi + 1 + 2 * UneHeure, false, 16 * Heure, "02:00 tomorrow"},
      {false, 0, 2 * UneHeure, Lundi + 2 * UneHeure, true, 16 * Heure, "02:00 today, past"},
      {false, 0, 12 * UneHeure, Lundi - 3 + 12 * UneHeure, true, 2 * Heure, "12:00, days late"},
      {false, 0, 10 * UneHeure, Maintenant, true, 24 * Heure, "10:00 at 10:00"},
  };
  for (const auto& C : Table) {
    SCOPED_TRACE(C.Cas);
    Effacer();
    if (C.Sauvegarde) {
      ParametresSauvegarde.FrequenceHeures = C.Frequence;
      ParametresSauvegarde.ProchaineSauvegarde = C.Prochaine;
      Form->ProgrammerSauvegarde();
      EXPECT_EQ(std::filesystem::exists(Sauvegarde()), C.Aussitot);
      EXPECT_EQ(Prochain(Form->TimerSauvegarde()), C.Attendu);
    } else {
      ParametresArchivage.Heure = C.Heure;
      ParametresArchivage.ProchainArchivage = C.Prochaine;
      Form->ProgrammerArchivage();
      EXPECT_EQ(std::filesystem::exists(Archive("9-2-2024")), C.Aussitot);
      EXPECT_EQ(Prochain(Form->TimerArchivage()), C.Attendu);
    }
  }
  // Off: stopped.
  ParametresSauvegarde.Active = ParametresArchivage.Active = false;
  Form->ProgrammerSauvegarde();
  Form->ProgrammerArchivage();
  EXPECT_FALSE(Form->TimerSauvegarde().Active());
  EXPECT_FALSE(Form->TimerArchivage().Active());
}

// The archive at 02:00 armed at 03:00 runs at 02:00 the next day and every day after; a backup
// every 48 hours runs once a day; a timer armed short of a date beyond its reach only re-arms.
TEST_F(FormServeurPrincipalSauvegardes, UneFoisParJour) {
  Boucle.DefinirDateHeure(Lundi + 3 * UneHeure);
  ParametresArchivage.Heure = 2 * UneHeure;
  ParametresArchivage.ProchainArchivage = Lundi + 1 + 2 * UneHeure;
  ParametresSauvegarde.FrequenceHeures = 48;
  ParametresSauvegarde.ProchaineSauvegarde = Lundi + 3 * UneHeure;
  Form->ProgrammerArchivage();
  Form->ProgrammerSauvegarde();
  EXPECT_EQ(Prochain(Form->TimerArchivage()), 23 * Heure);
  EXPECT_FALSE(std::filesystem::exists(Archive("9-2-2024")));
  Effacer();
  Boucle.Avancer(23 * Heure - 1);
  EXPECT_FALSE(std::filesystem::exists(Reglages.Dossier / "archives"));
  Boucle.Avancer(1);
  EXPECT_TRUE(std::filesystem::exists(Archive("9-3-2024")));
  EXPECT_FALSE(std::filesystem::exists(Sauvegarde()));
  EXPECT_EQ(Prochain(Form->TimerArchivage()), 24 * Heure);
  Boucle.Avancer(Heure);
  EXPECT_TRUE(std::filesystem::exists(Sauvegarde()));
  EXPECT_EQ(Prochain(Form->TimerSauvegarde()), 24 * Heure);
  Boucle.Avancer(23 * Heure);
  EXPECT_TRUE(std::filesystem::exists(Archive("9-4-2024")));
  EXPECT_EQ(Prochain(Form->TimerArchivage()), 24 * Heure);

  ParametresArchivage.Active = false;
  Form->ProgrammerArchivage();
  ParametresSauvegarde.ProchaineSauvegarde = Boucle.DateHeure() + 100000;
  Form->ProgrammerSauvegarde();
  Effacer();
  Boucle.Avancer(0xFFFFFFFFu);
  EXPECT_FALSE(std::filesystem::exists(Sauvegarde()));
  EXPECT_EQ(Prochain(Form->TimerSauvegarde()), 0xFFFFFFFFu);
}

// A firing while a request runs (its nested wait lets the timer through) waits for its end: the
// copy closes and reopens the base's files.
TEST_F(FormServeurPrincipalSauvegardes, UnDeclenchementPendantUneRequeteAttendSaFin) {
  ServeurEssai Serveur;
  IServeurDonnees* const ServeurAvant = EnregistrerServeurDonnees(&Serveur);
  const TypeExecuteurRequete ExecuteurAvant = DefinirExecuteurRequete(ExecuteurEssai);
  static std::function<bool()> Pendant;
  Pendant = [this] {
    Boucle.Avancer(4 * Heure);
    return !std::filesystem::exists(Sauvegarde()) && ProfondeurOuverture == 1;
  };
  ParametresSauvegarde.ProchaineSauvegarde = Lundi + 14 * UneHeure;
  Form->ProgrammerSauvegarde();
  GRoutine = [] { return Pendant(); };
  const uint8_t Parametre[] = {0};
  Form->ServeurDonneesExecuterRequete(Form->ServeurDonnees(), 9, 0x42, 0, Parametre);
  EXPECT_EQ(Serveur.Reponses, (std::vector<std::pair<uint32_t, uint8_t>>{{0x42, 1}}));
  EXPECT_FALSE(std::filesystem::exists(Sauvegarde()));
  Form->Etape();
  EXPECT_TRUE(std::filesystem::exists(Sauvegarde()));
  EXPECT_EQ(Prochain(Form->TimerSauvegarde()), 4 * Heure);
  DefinirExecuteurRequete(ExecuteurAvant);
  EnregistrerServeurDonnees(ServeurAvant);
}

// --- The connection journal ----------------------------------------------------------------------

// The journal runs at the security level's period (armed at creation), never at level 1; a
// snapshot that cannot be written is traced and the timer runs on.
TEST_F(FormServeurPrincipal, LeJournalDesConnexionsSuitLeNiveau) {
  TClassParametreSecuriteClientServeur& P = *ParametreSecuriteClientServeur;
  const int32_t NiveauAvant = P.NiveauSecurite;
  plateforme::IMinuterie& Minuterie = Form->TimerEnregistrementconnexionclientserveur();
  EXPECT_TRUE(Minuterie.Active());
  EXPECT_EQ(Minuterie.Intervalle(), 1800000u);
  const struct {
    int32_t Niveau;
    uint32_t Attendu;
  } Table[] = {{NS_Eleve, 600000}, {NS_Moyen, 1800000}, {NS_Faible, 1800000}, {NS_Desactive, 0}, {7, 0}};
  for (const auto& C : Table) {
    P.NiveauSecurite = C.Niveau;
    Form->ArmerJournalConnexions();
    EXPECT_EQ(Minuterie.Active() ? Minuterie.Intervalle() : 0, C.Attendu) << C.Niveau;
    EXPECT_TRUE(!Minuterie.Active() || Minuterie.Periodique());
  }
  const std::string Journaux = Reglages.Dossier / "journaux";
  const auto Instantanes = [&] {
    size_t n = 0;
    if (std::filesystem::exists(Journaux + "/connexions_relais"))
      for (const auto& Entree : std::filesystem::directory_iterator(Journaux + "/connexions_relais")) {
        const std::string Texte = LireFichierEssai(Entree.path().string());
        for (size_t i = Texte.find("<hr align"); i != std::string::npos; i = Texte.find("<hr align", i + 1))
          ++n;
      }
    return n;
  };
  // Level 1: nothing in two hours.
  Boucle.Avancer(2 * Heure);
  EXPECT_EQ(Instantanes(), 0u);

  P.NiveauSecurite = NS_Eleve;
  Form->ArmerJournalConnexions();
  Boucle.Avancer(600000 - 1);
  EXPECT_EQ(Instantanes(), 0u);
  Boucle.Avancer(1);
  EXPECT_EQ(Instantanes(), 1u);
  Boucle.Avancer(600000);
  EXPECT_EQ(Instantanes(), 2u);

  // A file where the folder goes: the snapshot fails, the timer runs on and writes once it can.
  std::filesystem::remove_all(Journaux);
  EcrireFichierEssai(Journaux, "pas un dossier");
  Boucle.Avancer(600000);
  EXPECT_TRUE(Minuterie.Active());
  std::filesystem::remove(Journaux);
  Boucle.Avancer(600000);
  EXPECT_EQ(Instantanes(), 1u);
  P.NiveauSecurite = NiveauAvant;
  Form->ArmerJournalConnexions();
}

// The settings window's text goes through AppliquerParametresSecurite: the level it sets rules the
// journal's timer at once; a refused text, or one left aside for its version, keeps the level and
// the period in force.
TEST_F(FormServeurPrincipal, AppliquerParametresSecuriteRearmeLeJournal) {
  TClassParametreSecuriteClientServeur& P = *ParametreSecuriteClientServeur;
  const std::string TexteAvant = P.Texte;
  plateforme::IMinuterie& Minuterie = Form->TimerEnregistrementconnexionclientserveur();
  const std::string Dossier = Reglages.Dossier / "journaux/connexions_relais";
  const auto Instantanes = [&] {
    size_t n = 0;
    if (std::filesystem::exists(Dossier))
      for (const auto& Entree : std::filesystem::directory_iterator(Dossier)) {
        const std::string Texte = LireFichierEssai(Entree.path().string());
        for (size_t i = Texte.find("<hr align"); i != std::string::npos; i = Texte.find("<hr align", i + 1))
          ++n;
      }
    return n;
  };
  const auto Periode = [&] { return Minuterie.Active() ? Minuterie.Intervalle() : 0u; };

  Form->AppliquerParametresSecurite("version 1.0;NiveauSecurite:4;");
  EXPECT_EQ(P.NiveauSecurite, NS_Eleve);
  EXPECT_EQ(Periode(), 600000u);
  Boucle.Avancer(600000 - 1);
  EXPECT_EQ(Instantanes(), 0u);
  Boucle.Avancer(1);
  EXPECT_EQ(Instantanes(), 1u);
  Boucle.Avancer(600000);
  EXPECT_EQ(Instantanes(), 2u);

  const struct {
    const char* Nom;
    const char* Texte;
    bool Leve;
  } Refus[] = {
      {"unknown level", "version 1.0;NiveauSecurite:9;", true},
      {"faulty range", "version 1.0;NiveauSecurite:1;IP:10.0.0:10.0.0.9:ParametreSecuriteClientServeur_AdresseInderdite:;",
       true},
      {"line end", "version 1.0;NiveauSecurite:1;\nBOOLEAN:GererParInterdiction:1;", true},
      {"other version", "version 2.0;NiveauSecurite:1;", false},
  };
  for (const auto& C : Refus) {
    SCOPED_TRACE(C.Nom);
    if (C.Leve)
      EXPECT_THROW(Form->AppliquerParametresSecurite(C.Texte), EErreurConversion);
    else
      EXPECT_NO_THROW(Form->AppliquerParametresSecurite(C.Texte));
    EXPECT_EQ(P.NiveauSecurite, NS_Eleve);
    EXPECT_EQ(Periode(), 600000u);
  }
  const size_t Avant = Instantanes();
  Boucle.Avancer(600000);
  EXPECT_EQ(Instantanes(), Avant + 1);

  // Level 1: the timer stops, nothing more is written.
  Form->AppliquerParametresSecurite("version 1.0;NiveauSecurite:1;");
  EXPECT_EQ(Periode(), 0u);
  Boucle.Avancer(2 * Heure);
  EXPECT_EQ(Instantanes(), Avant + 1);

  Form->AppliquerParametresSecurite(TexteAvant);
  EXPECT_EQ(Periode(), 1800000u);
}

// --- The modification journal --------------------------------------------------------------------

// Switched on at 23:59:30.250, the journal opens the day's file and its timer fires 89,750 ms later,
// one minute after midnight, moving it to the next day's file. The server's exclusive mode writes
// its two lines; closing the base closes the journal and stops its timer.
TEST_F(FormServeurPrincipalBase, LeJournalChangeDeFichierUneMinuteApresMinuit) {
  const TypeDateHeure Jour = EncoderDate(2026, 12, 16);
  Boucle.DefinirDateHeure(Jour + EncoderHeure(23, 59, 30, 250));
  ASSERT_TRUE(Form->OuvrirBase(Chemin));
  ASSERT_TRUE(SetConserverTrace(true));
  TJournalModifications& Journal = JournalModifications();
  const std::string Dossier = Reglages.Dossier / "Journal_planning";
  EXPECT_EQ(Journal.NomFichier(), Dossier + "/26-12-16.Txt");
  ASSERT_TRUE(Fiche->TimerJournal().Active());
  EXPECT_EQ(Fiche->TimerJournal().Intervalle(), 89750u);
  Boucle.Avancer(89749);
  EXPECT_EQ(Journal.NomFichier(), Dossier + "/26-12-16.Txt");
  Boucle.Avancer(1);
  EXPECT_EQ(Journal.NomFichier(), Dossier + "/26-12-17.Txt");
  EXPECT_EQ(Fiche->TimerJournal().Intervalle(), 24u * 3600 * 1000);

  Form->ServeurDonneesSurChangementModeExclusif(true, 0);
  EXPECT_FALSE(EcritureImmediate);
  Form->ServeurDonneesSurChangementModeExclusif(false, 1);
  EXPECT_TRUE(EcritureImmediate);
  const std::string Lignes = LireFichierEssai(Journal.NomFichier());
  EXPECT_NE(Lignes.find("\tSPR\t" + TraduireCle("SupJournalRentreModeUsageExclusif") + "\t"),
            std::string::npos)
      << Lignes;
  EXPECT_NE(Lignes.find(TraduireCle("SupJournalEnregistrementModifications") + "\r\n"), std::string::npos)
      << Lignes;

  FermerBase();
  EXPECT_FALSE(Journal.Ouvert());
  EXPECT_FALSE(Fiche->TimerJournal().Active());
  ConserverTrace = false;
}

}  // namespace

// The administrator's confirmation: asked only when the flag is set, in the mode of the call, the
// flag cleared whatever the answer; refused when nobody can be asked.
TEST_F(FormServeurPrincipal, LaConfirmationDuMotDePasseSuitLeDrapeau) {
  std::vector<std::pair<int32_t, int32_t>> Demandes;
  bool Accepter = true;
  const struct {
    bool Drapeau, Forcer;
    int32_t Profil;
    bool Accepter;
    std::vector<std::pair<int32_t, int32_t>> Attendu;  // (mode, profile) asked
    bool Resultat;
  } Cas[] = {
      {false, false, 5, false, {}, true},        // not asked: accepted without a question
      {true, true, 5, true, {{0, 5}}, true},     // forced: the supervisor
      {true, false, 5, false, {{1, 5}}, false},  // a profile's administrator, refused
      {true, false, 0, true, {{2, 0}}, true},    // no profile: an administrator
  };
  Form->SurConfirmerMotDePasse = [&](int32_t Mode, int32_t Profil) {
    Demandes.emplace_back(Mode, Profil);
    return Accepter;
  };
  for (const auto& C : Cas) {
    Demandes.clear();
    Accepter = C.Accepter;
    Form->DemanderLoginAdministrateur = C.Drapeau;
    EXPECT_EQ(Form->VerifierLoginAdministrateur(C.Forcer, C.Profil), C.Resultat) << C.Profil;
    EXPECT_EQ(Demandes, C.Attendu) << C.Profil;
    EXPECT_FALSE(Form->DemanderLoginAdministrateur);
  }
  // Headless: refused when asked, without anyone to type it.
  Form->SurConfirmerMotDePasse = nullptr;
  Form->DemanderLoginAdministrateur = true;
  EXPECT_FALSE(Form->VerifierLoginAdministrateur(false, 5));
  EXPECT_FALSE(Form->DemanderLoginAdministrateur);
  EXPECT_TRUE(Form->VerifierLoginAdministrateur(false, 5));
}

// A display set after creation is told the state changes; null gives the headless one back.
TEST_F(FormServeurPrincipal, UnAffichageDefiniApresCoup) {
  AffichageEssai Autre;
  Form->DefinirAffichage(&Autre);
  EXPECT_EQ(&Form->Affichage(), &Autre);
  Form->ChangerEtat(E::EnRechercheDuControleur);
  EXPECT_EQ(Autre.Etats, std::vector<E>{E::EnRechercheDuControleur});
  EXPECT_TRUE(Affichage.Etats.empty());
  Form->DefinirAffichage(nullptr);
  EXPECT_NE(&Form->Affichage(), &Autre);
  EXPECT_NE(&Form->Affichage(), static_cast<IAffichageServeur*>(&Affichage));
  Form->ChangerEtat(E::DeconnecteDuControleur);
  EXPECT_EQ(Autre.Etats.size(), 1u);
}

#include "server/FormServeurPrincipal.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include "base/ConsoleBase.h"
#include "base/EnteteBase.h"
#include "base/ExportAutoQuivel.h"
#include "base/ImageBase.h"
#include "base/JournalModifications.h"
#include "base/OuvertureBase.h"
#include "base/Sauvegardes.h"
#include "base/TexteConsole.h"
#include "base/VersionProgramme.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Voisinage.h"
#include "network/MessagesTcp.h"
#include "network/VxClient.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/Reglages.h"
#include "platform/Sockets.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/JournalOperateur.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/TraceSimple.h"
#include "runtime/VxPath.h"
#include "runtime/Xi.h"
#include "server/FicheGlobales.h"
#include "server/NotificationServeur.h"
#include "server/OptionsServeur.h"
#include "server/ParametresServeur.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"
#include "users/ParametreSecuriteClientServeur.h"

namespace {

using E = TypeEtatServeurPrincipal;

constexpr std::array<std::string_view, static_cast<size_t>(TypeEtatServeurPrincipal::ServeurActif) + 1> NomsEtats = {
    "SuspendreRecherche",
    "RechercheSuspendue",
    "DeconnecteDuControleur",
    "EnRechercheDuControleur",
    "ControleurTrouve",
    "EnCoursDeConnexion",
    "ConnecteAuControleur",
    "ConnexionPrete",
    "EnCoursDeSaisieDuLogin",
    "LoginSaisi",
    "EnCoursDeLogin",
    "Logue",
    "EnCoursDeSelectionDePlanning",
    "PlanningSelectionne",
    "EnCoursDeChargementBase",
    "BaseChargee",
    "ServeurInactif",
    "ServeurAActiver",
    "EnCoursDActivation",
    "EnCoursDeReactivation",
    "ServeurActif",
};

TypeExecuteurRequete ExecuteurRequete = ExecuterCommandeModification;

// The text of a key with its "%s" replaced by Valeur.
std::string FormaterCle(std::string_view Cle, std::string_view Valeur) {
  std::string Texte = TraduireCle(Cle);
  // Without its translation the key itself tells the operator what happened.
  if (Texte.empty()) Texte = std::string(Cle) + " %s";
  const size_t Position = Texte.find("%s");
  if (Position != std::string::npos) Texte.replace(Position, 2, Valeur);
  return Texte;
}

// The profiles table's position, put back on every exit.
class TPositionProfils {
 public:
  TPositionProfils() { XiEmpiler(TableProfilsServeurs); }
  ~TPositionProfils() { XiDepiler(TableProfilsServeurs); }
  TPositionProfils(const TPositionProfils&) = delete;
  TPositionProfils& operator=(const TPositionProfils&) = delete;
};

bool ProfilCourantTrouve() {
  return NumeroProfilCourant != 0 && TrouverProfilServeurParNumero(NumeroProfilCourant);
}

// File systems of another machine, or of a user's session: NFS, SMB/CIFS, SMB2, FUSE.
bool SurSystemeReseauStatfs(const std::string& Fichier) {
  std::string Dossier = Fichier;
  const size_t Separateur = Dossier.find_last_of('/');
  Dossier = Separateur == std::string::npos ? std::string(".") : Dossier.substr(0, Separateur + 1);
  struct statfs Etat {};
  if (statfs(Dossier.c_str(), &Etat) != 0) return false;
  switch (static_cast<unsigned long>(Etat.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
      return true;
    default:
      return false;
  }
}

TypeSondeSystemeReseau SurSystemeReseau = SurSystemeReseauStatfs;

}  // namespace

TypeSondeSystemeReseau DefinirSondeSystemeReseau(TypeSondeSystemeReseau Sonde) {
  return std::exchange(SurSystemeReseau, Sonde ? Sonde : SurSystemeReseauStatfs);
}

bool SurSystemeFichiersReseau(const std::string& Fichier) {
  return SurSystemeReseau(Fichier);
}

namespace {

// Why the base Chemin could not be opened, and what to do, in words an operator acts on.
std::string RaisonBaseNonOuverte(const std::string& Chemin) {
  if (!plateforme::FichierExiste(Chemin)) return TraduireCle(CLE("KyServeurPrincipalBaseAbsente"));
  if (SurSystemeReseau(Chemin)) return TraduireCle(CLE("KyServeurPrincipalBaseSurLeReseau"));
  if (VerrouBaseTenuAilleurs(Chemin)) {
    const std::string Processus = ProcessusVerrouBase(Chemin);
    return FormaterTexte(TraduireCle(CLE("KyServeurPrincipalBaseTenue")),
                         {CheminVerrouBase(Chemin), Processus.empty() ? std::string("?") : Processus});
  }
  const std::string Dossier = TPath::ExtraireRepertoire(TPath::CheminAbsolu(Chemin));
  if (::access(Chemin.c_str(), R_OK | W_OK) != 0 || ::access(Dossier.empty() ? "." : Dossier.c_str(), W_OK) != 0)
    return TraduireCle(CLE("KyServeurPrincipalBaseSansDroits"));
  if (MotifEchecLecture != 0 && !RaisonRefusEntete().empty())
    return FormaterTexte(TraduireCle(CLE("KyServeurPrincipalBaseEnteteRefuse")), {RaisonRefusEntete()});
  return TraduireCle(CLE("KyServeurPrincipalBaseAbimee"));
}

// What a state is, in words for the operator (the journal); the state's name stays for programs.
constexpr std::array<const char*, NomsEtats.size()> ClesPhrasesEtats = {
    CLE("KyServeurPrincipalEtatSuspendreRecherche"),   CLE("KyServeurPrincipalEtatRechercheSuspendue"),
    CLE("KyServeurPrincipalEtatDeconnecte"),           CLE("KyServeurPrincipalEtatEnRecherche"),
    CLE("KyServeurPrincipalEtatControleurTrouve"),     CLE("KyServeurPrincipalEtatEnCoursDeConnexion"),
    CLE("KyServeurPrincipalEtatConnecte"),             CLE("KyServeurPrincipalEtatConnexionPrete"),
    CLE("KyServeurPrincipalEtatSaisieDuLogin"),        CLE("KyServeurPrincipalEtatLoginSaisi"),
    CLE("KyServeurPrincipalEtatEnCoursDeLogin"),       CLE("KyServeurPrincipalEtatLogue"),
    CLE("KyServeurPrincipalEtatSelectionPlanning"),    CLE("KyServeurPrincipalEtatPlanningSelectionne"),
    CLE("KyServeurPrincipalEtatChargementBase"),       CLE("KyServeurPrincipalEtatBaseChargee"),
    CLE("KyServeurPrincipalEtatServeurInactif"),       CLE("KyServeurPrincipalEtatServeurAActiver"),
    CLE("KyServeurPrincipalEtatActivation"),           CLE("KyServeurPrincipalEtatReactivation"),
    CLE("KyServeurPrincipalEtatServeurActif"),
};

}  // namespace

std::string_view NomEtat(uint8_t Etat) {
  return Etat < NomsEtats.size() ? NomsEtats[Etat] : "???";
}

std::string PhraseEtat(TypeEtatServeurPrincipal Etat) {
  const auto Rang = static_cast<size_t>(Etat);
  return Rang < ClesPhrasesEtats.size() ? TraduireCle(ClesPhrasesEtats[Rang]) : std::string();
}

std::string PhraseEtatConsole(TypeEtatServeurPrincipal Etat) {
  const auto Rang = static_cast<size_t>(Etat);
  return Rang < ClesPhrasesEtats.size() ? TexteConsole(ClesPhrasesEtats[Rang]) : std::string();
}

TypeExecuteurRequete DefinirExecuteurRequete(TypeExecuteurRequete Executeur) {
  const TypeExecuteurRequete Precedent = ExecuteurRequete;
  ExecuteurRequete = Executeur ? Executeur : ExecuterCommandeModification;
  return Precedent;
}

void TAffichageSansFenetre::EtatChange(TypeEtatServeurPrincipal, TypeEtatServeurPrincipal Nouveau) {
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Information, PhraseEtat(Nouveau));
}

TFormServeurPrincipalNouveau::TFormServeurPrincipalNouveau(plateforme::IBoucle& Boucle, int32_t NiveauTrace,
                                                           IAffichageServeur* Affichage)
    : FBoucle(Boucle), FAffichage(Affichage ? Affichage : &FSansFenetre) {
  FTrace = new TTraceSimple("TraceEvents", CheminTraceServeur(), true, NiveauTrace, false);
  if (NiveauTrace > 0) FTrace->Activer(NiveauTrace);
  NotifierEtatServeur(PhraseEtatConsole(FEtat));

  FServeurDonnees = std::make_unique<TVxServeurDonnees>(Boucle);
  FClientControleur = std::make_unique<TVxClient>(Boucle);
  TVxServeurDonnees& S = *FServeurDonnees;
  TVxClient& C = *FClientControleur;
  ::ServeurDonnees = &S;
  FClientPrecedent = ClientBaseUtilisateur.Client;
  ClientBaseUtilisateur.Client = &C;
  S.Partenaire = &C;
  C.Partenaire = &S;
  C.VersionProgramme = VersionProgramme;
  // Peers find each end under the protocol profile's names: clients search the data server on its
  // presence port (the settings or the command line may move it), the link searches the controller.
  S.SetNomApplication(NomApplicationServeurDonnees);
  S.PortUdpInitial = PortUdpServeurDonneesParDefaut;
  S.SetPortUdpServeur(PortUdpServeurDonneesParDefaut);
  C.SetNomApplication(NomApplicationControleur);
  // The controller tells a server's link from a client's by the kind it announces: a server logs in
  // as a guest under its own account, or its console's.
  C.SetGenreApplication(GP_Serveur);
  // The version a client asks for is the program's, the one its host record announces.
  if (S.TcpServeur()) S.TcpServeur()->CrochetVersionProgramme = VersionProgramme;
  FMinuteriePause = Boucle.CreerMinuterie([] {});
  FTimerExportAutoQuivel = Boucle.CreerMinuterie([this] { TimerExportAutoQuivelTimer(); });
  FTimerSauvegarde = Boucle.CreerMinuterie([this] { TimerSauvegardesEtArchivagesTimer(1); });
  FTimerArchivage = Boucle.CreerMinuterie([this] { TimerSauvegardesEtArchivagesTimer(2); });
  FTimerJournalConnexions = Boucle.CreerMinuterie([this] { EnregistrementConnexionClientServeur(); });
  // Their intervals until armed; none runs yet.
  for (plateforme::IMinuterie* Minuterie : {FTimerSauvegarde.get(), FTimerArchivage.get()}) {
    Minuterie->Demarrer(400, false);
    Minuterie->Arreter();
  }
  FTimerJournalConnexions->Demarrer(1000000, true);
  FTimerJournalConnexions->Arreter();

  S.ExecuterRequeteEvenement = [this](TVxClientServeur& Emetteur, int32_t Client, uint32_t Code, int32_t Valeur,
                                      std::span<const uint8_t> Parametre) {
    ServeurDonneesExecuterRequete(Emetteur, Client, Code, Valeur, Parametre);
  };
  S.SurRequeteActivationTcp = [this](TVxClientServeur&) { return ServeurDonneesSurRequeteActivationTcp(); };
  S.SurRequeteDesactivationTcp = [this](TVxClientServeur&) { return ServeurDonneesSurRequeteDesactivationTcp(); };
  S.SurActivationTcp = S.SurDesactivationTcp = [this](TVxClientServeur&) { ServeurActivationChange(); };
  S.SurPreparerStream = [](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t Genre, std::string_view Code) {
    return Stream && ServeurDonneesSurPreparerStream(*Stream, Code, Genre);
  };
  S.SurPreparerStreamCompresse = [](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t Genre, std::string_view) {
    return Stream && ServeurDonneesSurPreparerStreamCompresse(*Stream, Genre);
  };
  S.SurLireStream = [](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t Genre, std::string_view Code) {
    return Stream && ServeurDonneesLireStream(*Stream, Code, Genre);
  };
  S.OnBaseChargeeChange = [this](TVxServeur&) { ServeurBaseChargeeChange(); };
  S.OnNomBaseChange = [this](TVxServeur&) { ServeurNomBaseChange(); };
  S.SurChangementModeExclusif = [this](TVxClientServeur&, bool Valeur, TypeGenreProcess Genre, int32_t, bool,
                                       uint8_t Action, int32_t, const std::string&) {
    // The holder's own flag changes with the server's mode, just before it: the server's is the one.
    if (Genre == GP_Serveur) ServeurDonneesSurChangementModeExclusif(Valeur, Action);
  };
  S.RemplirHost = [](TVxServeur& Serveur, TypeEnvoiHostServeur& Hote) {
    // The open base's file name, its extension ".SMP".
    std::string Nom = NomBaseCourante.empty() ? Serveur.NomBase() : NomBaseCourante;
    const size_t Separateur = Nom.find_last_of("/\\");
    if (Separateur != std::string::npos) Nom.erase(0, Separateur + 1);
    const size_t Point = Nom.find_last_of('.');
    if (!Nom.empty()) {
      if (Point != std::string::npos) Nom.resize(Point);
      Nom += ".SMP";
    }
    Hote.NomPlanning = Nom.substr(0, TailleNomPlanningEnvoiHost);
    Hote.Version = VersionProgramme();
  };
  const auto ChangementUtilisateurs = [this](TypeGenreModif, int32_t) { ServeurSurChangementBaseUtilisateurs(); };
  S.SurChangementUtilisateurs = ChangementUtilisateurs;
  C.SurChangementUtilisateurs = ChangementUtilisateurs;

  C.SurActivationTcp = [this](TVxClientServeur&) { ChangerEtat(E::ControleurTrouve); };
  C.SurReceptionHostServeur = [this](TVxClient&, std::span<const uint8_t>) {
    FAdresseRefuseeDite = false;
    if (FEtat == E::EnCoursDeConnexion || FEtat == E::ControleurTrouve || FEtat == E::ConnecteAuControleur)
      ChangerEtat(E::ConnexionPrete);
    return true;
  };
  C.SurReponseLogin = [this](TVxClient&, int32_t, int32_t, uint8_t Etat, uint8_t Raison) {
    TraiterReponseLogin(Etat, Raison);
  };
  C.SurDesactivationTcp = [this](TVxClientServeur&) { TraiterLienPerdu(); };
  // A controller that refuses this server's address says why: the operator reads it, in words, and
  // the person at a console too, told apart from a wrong password.
  C.DeconnexionApplicatif = [this](TVxClientServeur&, int32_t, TypeModeDeconnexionApplicatif Mode,
                                   TypeDateHeure Duree) {
    const std::string Refus = TexteRefusAdresse(Mode, Duree);
    if (Refus.empty()) return;
    EcrireJournalOperateur(TypePrioriteJournal::PJ_Erreur, "the controller refused this server: " + Refus);
    // Said once a ban: each attempt to reconnect meanwhile is refused the same way.
    if (FAffichage != &FSansFenetre && !FAdresseRefuseeDite) {
      FAdresseRefuseeDite = true;
      Message(FormaterCle("KyServeurPrincipalNouveauAdresseRefusee", Refus),
              TraduireCle("KyServeurPrincipalNouveauEchecIdentification"));
    }
  };
  SurLoginRefuse = [this] {
    EchecFatal(SortieLoginRefuse, FormaterTexte(TraduireCle(CLE("KyServeurPrincipalFatalLoginRefuse")), {Login}));
  };
  ChargerParametresSecurite();
  ArmerJournalConnexions();
}

void TFormServeurPrincipalNouveau::ChargerParametresSecurite() {
  TClassParametreSecuriteClientServeur* Parametres = ParametreSecuriteClientServeur;
  // The settings drive one server's black list: a main object made while another's holds them (the
  // console's gallery pictures a main window of its own) leaves them to it, and its trace too.
  if (!Parametres || (Parametres->BlackListage && Parametres->BlackListage != &FServeurDonnees->BlackListage()))
    return;
  // Without them the black list keeps its creation scores, under which a single wrong password
  // bars the address.
  if (FServeurDonnees->UdpServeur()) FServeurDonnees->UdpServeur()->Limitation = &FLimitationPresence;
  Parametres->Trace = FTrace;
  Parametres->Attacher(&FServeurDonnees->BlackListage(), &FLimitationPresence);
  try {
    Parametres->Charger();
  } catch (const std::exception& Erreur) {
    // The level attached above stays in force: a faulty file does not stop the server.
    Tracer(Erreur.what());
  }
}

TFormServeurPrincipalNouveau::~TFormServeurPrincipalNouveau() {
  FDestruction = true;
  FMinuteriePause.reset();
  FTimerExportAutoQuivel.reset();
  FTimerSauvegarde.reset();
  FTimerArchivage.reset();
  FTimerJournalConnexions.reset();
  if (ParametreSecuriteClientServeur && FServeurDonnees &&
      ParametreSecuriteClientServeur->BlackListage == &FServeurDonnees->BlackListage()) {
    ParametreSecuriteClientServeur->Attacher(nullptr, nullptr);
    ParametreSecuriteClientServeur->Trace = nullptr;
  }
  if (FClientControleur) {
    FClientControleur->SurDesactivationTcp = nullptr;
    FClientControleur->SurActivationTcp = nullptr;
  }
  if (FServeurDonnees) {
    FServeurDonnees->SurActivationTcp = FServeurDonnees->SurDesactivationTcp = nullptr;
    FServeurDonnees->Partenaire = nullptr;
  }
  if (FClientControleur) FClientControleur->Partenaire = nullptr;
  if (ClientBaseUtilisateur.Client == FClientControleur.get()) ClientBaseUtilisateur.Client = FClientPrecedent;
  FClientControleur.reset();
  FServeurDonnees.reset();
  delete FTrace;
}

void TFormServeurPrincipalNouveau::Tracer(std::string_view Ligne) {
  if (FTrace) FTrace->Tracer(Ligne, 1);
}

void TFormServeurPrincipalNouveau::Message(const std::string& Texte, const std::string& Titre, int32_t DelaiMs) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Titre = Titre;
  Demande.DelaiFermetureMs = DelaiMs;
  AfficherMessage(Demande);
}

void TFormServeurPrincipalNouveau::DefinirAdresseEcoute(const std::string& Adresse) {
  TVxServeurDonnees& S = *FServeurDonnees;
  if (S.TcpServeur()) S.TcpServeur()->AdresseLiaison = Adresse;
  if (S.UdpServeur()) S.UdpServeur()->AdresseLiaison = Adresse;
}

void TFormServeurPrincipalNouveau::LireParametres(TRegistre& Registre) {
  LireParametresRegistre(*FServeurDonnees, *FClientControleur, RechercheUdp, Registre);
  DossierExportQuivel = LireDossierExportQuivel(Registre);
}

void TFormServeurPrincipalNouveau::EcrireParametres(TRegistre& Registre) {
  EcrireParametresRegistre(*FServeurDonnees, *FClientControleur, RechercheUdp, Registre);
}

void TFormServeurPrincipalNouveau::ChangerEtat(TypeEtatServeurPrincipal Nouveau) {
  if (Nouveau == E::ServeurInactif && !FClientControleur->TcpActif()) Nouveau = E::RechercheSuspendue;
  const TypeEtatServeurPrincipal Ancien = FEtat;
  // Any step out of the suspension (the operator's restart) ends his stop.
  if (Nouveau != E::SuspendreRecherche && Nouveau != E::RechercheSuspendue) FSuspensionOperateur = false;
  Tracer("Changement d'\xE9" "tat " + std::string(NomEtat(Ancien)) + " -> " + std::string(NomEtat(Nouveau)));
  FEtat = Nouveau;
  std::string Phrase = PhraseEtatConsole(Nouveau);
  // A base served without the rows its opening left out says so as long as it is served.
  if (const uint32_t Abandonnees = LignesAbandonneesAuChargement(); Nouveau == E::ServeurActif && Abandonnees > 0)
    Phrase += " (served with " + std::to_string(Abandonnees) + " rows dropped at opening)";
  NotifierEtatServeur(Phrase);
  if (Nouveau == E::ServeurActif && (FDestruction || !FAffichage->AnnoncePret())) NotifierServeurPret();
  if (FDestruction) return;
  FAffichage->EtatChange(Ancien, Nouveau);
  FAffichage->Rafraichir();
  // Nothing restarts a stopped search here but the pause, unless the operator stopped it.
  if (Nouveau == E::RechercheSuspendue && Ancien != E::RechercheSuspendue && !FSuspensionOperateur)
    ReprendreApresPause(E::RechercheSuspendue, E::DeconnecteDuControleur);
}

void TFormServeurPrincipalNouveau::SuspendreParOperateur() {
  Tracer("Recherche du contr\xF4leur arr\xEAt\xE9" "e par l'op\xE9rateur");
  FSuspensionOperateur = true;
  // A pause armed before must not restart what he stopped.
  FMinuteriePause.reset();
  ChangerEtat(E::SuspendreRecherche);
}

void TFormServeurPrincipalNouveau::ReprendreApresPause(TypeEtatServeurPrincipal Attendu,
                                                      TypeEtatServeurPrincipal Suite) {
  const uint32_t Pause = FPauseReprise;
  FPauseReprise = std::min(FPauseReprise * 2, PauseRepriseMaxMs);
  Tracer("Reprise dans " + std::to_string(Pause / 1000) + " s");
  FMinuteriePause = FBoucle.CreerMinuterie([this, Attendu, Suite] {
    if (FEtat != Attendu) return;
    ControleurRefuse = false;
    ChangerEtat(Suite);
  });
  FMinuteriePause->Demarrer(Pause, false);
}

void TFormServeurPrincipalNouveau::Idle(TApplicationVelto&, bool& Termine) {
  if (Etape()) Termine = false;
  FAffichage->MettreAJourMenus();
}

bool TFormServeurPrincipalNouveau::Etape() {
  if (EnIdle) return false;
  EnIdle = true;
  struct TFinIdle {
    bool& Drapeau;
    ~TFinIdle() { Drapeau = false; }
  } Fin{EnIdle};
  if (FExportEnAttente && FBoucle.Profondeur() == 0) ExecuterExportAutomatique();
  for (int32_t Tag : {1, 2})
    if (FSauvegardeEnAttente[Tag - 1] && FBoucle.Profondeur() == 0) TimerSauvegardesEtArchivagesTimer(Tag);
  const TypeEtatServeurPrincipal Avant = FEtat;
  TVxClient& C = *FClientControleur;
  TVxServeurDonnees& S = *FServeurDonnees;
  switch (FEtat) {
    case E::SuspendreRecherche:
      Visible = true;
      C.Desactiver(MDA_Aucun, MasqueUdp | MasqueTcp);
      ChangerEtat(E::RechercheSuspendue);
      // Nobody can type a login here: the one known (the credentials file's) stays known, unless the
      // controller refused it, which is never sent again by itself.
      LoginConnu = !Login.empty() && !FLoginRefuse;
      break;
    case E::DeconnecteDuControleur:
      Visible = true;
      if (ControleurRefuse) {
        ChangerEtat(E::SuspendreRecherche);
      } else if (RechercheUdp) {
        ChangerEtat(E::EnRechercheDuControleur);
        if (!C.Activer(MasqueUdp)) ChangerEtat(E::SuspendreRecherche);
      } else {
        ChangerEtat(E::EnCoursDeConnexion);
        // A connection that cannot even start is tried again after the pause, not at once.
        if (!C.Activer(MasqueTcp) && FEtat == E::EnCoursDeConnexion) ChangerEtat(E::SuspendreRecherche);
      }
      break;
    case E::ControleurTrouve:
      ChangerEtat(E::EnCoursDeConnexion);
      Tracer(TraduireCle("EcrParamConnexionAuControleurEnCours"));
      break;
    case E::ConnexionPrete:
      ChangerEtat(LoginConnu ? E::LoginSaisi : E::EnCoursDeSaisieDuLogin);
      // A console asks the person at it; without one, nobody can type a login.
      if (!LoginConnu && FAffichage == &FSansFenetre)
        EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement,
                               "no controller login is known: give the server a credentials file");
      CreerTableProfilsServeurs();
      C.DemanderProfilsServeurs();
      break;
    case E::LoginSaisi:
      FLoginRefuse = false;
      ChangerEtat(E::EnCoursDeLogin);
      // The password never reaches a trace.
      Tracer("Login saisi : \"" + Login + "\" mdp : \"********\"");
      C.EtatDemande = EtatDemandeLogin;
      C.Identifier(C.ConnexionPropre(), CodeApplication, GenreUtilisateur, Login, MotDePasse);
      break;
    case E::Logue:
      FLogueUneFois = true;
      FMinuterieAttenteControleur.reset();
      ChangerEtat(E::EnCoursDeSelectionDePlanning);
      TrouverUtilisateurParCode(Login);
      FAffichage->BasculerSurLOngletPlannings();
      LoginConnu = true;
      FPauseReprise = PauseRepriseInitialeMs;
      break;
    case E::EnCoursDeSelectionDePlanning:
      if (!ProfilALancer.empty()) {
        if (TrouverProfilServeurParNom(ProfilALancer)) {
          const int32_t Numero = TableProfilsServeurs->Numero();
          ChangerEtat(E::PlanningSelectionne);
          ChargerPlanning(Numero);
        } else {
          Message(FormaterCle("KyServeurPrincipalFormatProfilInconnu", ProfilALancer));
          if (ModeService)
            EchecFatal(SortieConfiguration,
                       FormaterTexte(TraduireCle(CLE("KyServeurPrincipalFatalProfilInconnu")), {ProfilALancer}));
        }
        ProfilALancer.clear();
      }
      break;
    case E::PlanningSelectionne:
      if (S.BaseChargee()) ChangerEtat(E::BaseChargee);
      break;
    case E::BaseChargee:
      ChangerEtat(E::ServeurAActiver);
      break;
    case E::ServeurAActiver:
      if (S.TcpActif()) {
        // The clients show that their connection was interrupted.
        S.EnvoyerMessage({0, 0}, 2, "", 0);
        {
          TPositionProfils Position;
          if (ProfilCourantTrouve()) {
            TypeProfilServeur Profil = *TableProfilsServeurs;
            Profil.SetPublie(true);
            EnregistrerProfilServeurDistant(Profil);
          }
        }
        ChangerEtat(E::ServeurActif);
      } else {
        ChangerEtat(E::EnCoursDActivation);
        // Presence only helps clients find the planning: a presence port that another program holds
        // leaves the planning served without it, said in the operator log.
        const bool AvecPresence = S.UtiliserUdp;
        if (AvecPresence && S.UdpServeur() && !S.UdpServeur()->Actif() && !S.Activer(MasqueUdp)) {
          EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement,
                                 "the data server cannot answer presence searches on UDP port " +
                                     S.PortUdpServeur() + ": the planning is served without them");
          S.UtiliserUdp = false;
        }
        FActivationRefusee = false;
        const bool Active = S.Activer();
        S.UtiliserUdp = AvecPresence;
        // Refused by its handler (the administrator, the base): inactive until asked again, never
        // retried after the pause, which would serve the planning without the refused login.
        if (!Active && FActivationRefusee && FEtat == E::EnCoursDActivation) {
          ChangerEtat(E::ServeurInactif);
          break;
        }
        // A port held by another program must not leave the server waiting silently for ever.
        if (!Active && FEtat == E::EnCoursDActivation) {
          EcrireJournalOperateur(TypePrioriteJournal::PJ_Erreur,
                                 "the data server cannot listen on TCP port " + S.PortTcpServeur() +
                                     ": tried again in " + std::to_string(FPauseReprise / 1000) + " s");
          ReprendreApresPause(E::EnCoursDActivation, E::ServeurAActiver);
        }
      }
      break;
    default:
      break;
  }
  // An idle pass comes after every request: the display is redrawn when the step moved, not each time
  // (each change of state redraws it already).
  if (FEtat != Avant) FAffichage->Rafraichir();
  return FEtat != Avant;
}

void TFormServeurPrincipalNouveau::TraiterReponseLogin(uint8_t Etat, uint8_t Raison) {
  if (Etat < DemandeModif) {
    ChangerEtat(E::Logue);
    return;
  }
  const bool DejaLogue = Raison == UtilisateurDejaLogue || Raison == LoginDejaConnecte;
  // A wrong password counts against its user at the controller, which says when it checks the next
  // one: the message tells it, and tells a password refused unchecked for coming too early.
  const TVxClient::TypeRefusMotDePasse Refus = FClientControleur->RefusMotDePasse();
  std::string Texte;
  if (DejaLogue)
    Texte = TraduireCle("KyServeurPrincipalNouveauLoginDejaLogue");
  else if (Raison == MotDePasseIncorrect && Refus.Attente > 0)
    Texte = FormaterTexte(TraduireCle(Refus.NonVerifie ? "KyServeurPrincipalNouveauMotDePasseNonVerifie"
                                                       : "KyServeurPrincipalNouveauMotDePasseIncorrectAttente"),
                          {static_cast<int64_t>(Refus.Attente)});
  else
    Texte = TraduireCle("KyServeurPrincipalNouveauLoginIncorrect");
  Message(Texte, TraduireCle("KyServeurPrincipalNouveauEchecIdentification"));
  if (DejaLogue) {
    // Tried again after the pause rather than at once.
    ReprendreApresPause(FEtat, E::ConnexionPrete);
    return;
  }
  // Sent again only when typed again (or read again from a file): never by itself, which would
  // keep the user's delay, or a controller's ban, going.
  FLoginRefuse = true;
  LoginConnu = false;
  if (ModeService)
    Message("Le Login ou le mot de passe enregistr\xE9s pour ce service sont erron\xE9s. Apr\xE8s login veuillez "
            "r\xE9" "enregistrer le Service !");
  // The password refused is kept nowhere.
  if (!SurLoginRefuse) MotDePasse.clear();
  ChangerEtat(E::ConnexionPrete);
  if (SurLoginRefuse) SurLoginRefuse();
}

void TFormServeurPrincipalNouveau::TraiterLienPerdu() {
  if (FDestruction || FEtat == E::SuspendreRecherche || FEtat == E::RechercheSuspendue) return;
  TVxClient& C = *FClientControleur;
  if (C.Actif()) C.Desactiver(MDA_Aucun, MasqueUdp | MasqueTcp);
  if (ProfilCourantTrouve()) {
    ProfilALancer = TableProfilsServeurs->Nom();
    CopieProfilCourant = *TableProfilsServeurs;
  }
  SupprimerProfilsServeurs();
  ChangerEtat(RechercheUdp ? E::DeconnecteDuControleur : E::SuspendreRecherche);
}

bool TFormServeurPrincipalNouveau::ChargerPlanning(int32_t Numero) {
  TVxServeurDonnees& S = *FServeurDonnees;
  TVxClient& C = *FClientControleur;
  bool Resultat = false;
  bool SansBase = false;
  std::string BaseEnEchec, NomPlanning;
  {
    TPositionProfils Position;
    if (Numero == 0) {
      if (NumeroProfilCourant == 0) FAffichage->BasculerSurLOngletPlannings();
      return false;
    }
    if (!TrouverProfilServeurParNumero(Numero)) {
      Message(FormaterCle("KyServeurPrincipalFormatProfilInconnu", ProfilALancer), {}, 5000);
      if (NumeroProfilCourant != 0) DechargerForcement();
      return false;
    }
    if (NumeroProfilCourant != 0) {
      // Reconnection after the link was lost: the profile as it was served goes back.
      TypeProfilServeur Profil = CopieProfilCourant;
      Profil.SetPublie(false);
      CopieProfilCourant = TypeProfilServeur{};
      if (!EnregistrerProfilServeurDistant(Profil)) {
        Message(TraduireCle("KyServeurPrincipalNouveauPlanningActuellementChargeInconnu"), {}, 5000);
        DechargerForcement();
        return false;
      }
      Profil.SetCharge(true);
      Profil.SetPublie(S.Actif());
      Resultat = EnregistrerProfilServeurDistant(Profil);
    } else {
      TypeProfilServeur Profil = *TableProfilsServeurs;
      const std::string Hote = plateforme::NomMachine();
      if (!Profil.NomHote().empty() && !plateforme::EgauxSansCasse(Profil.NomHote(), Hote)) return false;
      S.SetPortTcpServeur(Profil.Port());
      NomPlanning = Profil.Nom();
      Profil.SetNomHote(Hote);
      Profil.SetCharge(true);
      Profil.SetPublie(false);
      if (EnregistrerProfilServeurDistant(Profil)) {
        NumeroProfilCourant = Numero;
        S.SetIdentProfilServeur(static_cast<uint32_t>(Numero));
        C.SetIdentProfilServeur(static_cast<uint32_t>(Numero));
        // The operator's --base wins over the base the planning names, for this run only: the
        // planning keeps naming its own, and a base that fails to open changes nothing in it either,
        // so that the next start tries it again.
        const std::string Nommee = Profil.FichierBase();
        const bool Imposee = !BaseImposee.empty();
        std::string Base = Imposee ? std::exchange(BaseImposee, {}) : Nommee;
        if (Imposee && !Nommee.empty() && Nommee != Base)
          EcrireJournalOperateur(TypePrioriteJournal::PJ_Notice,
                                 "the planning names the base " + Nommee + "; serving " + Base + " (--base)");
        if (Base.empty()) {
          SansBase = true;
        } else {
          OuvertureBaseImposee = Imposee;
          struct TFinOuverture {
            bool& Drapeau;
            ~TFinOuverture() { Drapeau = false; }
          } Fin{OuvertureBaseImposee};
          if (!OuvrirBase(Base)) BaseEnEchec = Base;
        }
        Profil.SetPublie(S.Actif());
        EnregistrerProfilServeurDistant(Profil);
        Resultat = true;
      }
    }
  }
  FAffichage->Rafraichir();
  if (Resultat) {
    FAffichage->AfficherPanneauBase();
    // Nobody can choose a base for a service: it ends, saying what to mend.
    if (SansBase && ModeService)
      EchecFatal(SortieConfiguration,
                 FormaterTexte(TraduireCle(CLE("KyServeurPrincipalFatalSansBase")), {NomPlanning}));
    else if (SansBase)
      EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement,
                             "the planning names no base and none was given (--base): waiting without a base");
    if (!BaseEnEchec.empty()) {
      const std::string Raison = FormaterTexte(TraduireCle(CLE("KyServeurPrincipalFatalBase")),
                                               {BaseEnEchec, NomPlanning, RaisonBaseNonOuverte(BaseEnEchec)});
      if (ModeService) {
        EchecFatal(SortieConfiguration, Raison);
      } else {
        // The box said it; the log keeps why, with the process that holds the base.
        EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement, Raison);
      }
    }
  } else {
    FAffichage->BasculerSurLOngletPlannings();
    if (!ProfilALancer.empty())
      Message(FormaterCle("KyServeurPrincipalFormatChargementProfilImpossible", ProfilALancer), {}, 5000);
  }
  return Resultat;
}

void TFormServeurPrincipalNouveau::EchecFatal(int Code, const std::string& Ligne) {
  if (FEchecFatal) return;
  FEchecFatal = true;
  FMinuterieAttenteControleur.reset();
  Tracer(Ligne);
  if (SurEchecFatal) SurEchecFatal(Code, Ligne);
}

void TFormServeurPrincipalNouveau::ArmerAttenteControleur(uint32_t DelaiMs) {
  // A one-shot timer; the failure drops it, with this callback, once its line is made.
  FMinuterieAttenteControleur = FBoucle.CreerMinuterie([this, DelaiMs] {
    if (FLogueUneFois) return;
    const TVxClient& C = *FClientControleur;
    const std::string Ou =
        RechercheUdp ? FormaterTexte(TraduireCle(CLE("KyServeurPrincipalParRechercheUdp")), {C.PortUdpServeur()})
                     : C.AdresseIpServeur() + ":" + C.PortTcpServeur();
    EchecFatal(SortieControleurInjoignable,
               FormaterTexte(TraduireCle(CLE("KyServeurPrincipalFatalSansControleur")), {Ou, DelaiMs / 1000}));
  });
  FMinuterieAttenteControleur->Demarrer(DelaiMs, false);
}

void TFormServeurPrincipalNouveau::DechargerForcement() {
  DesactivationSilencieuse = true;
  FServeurDonnees->Desactiver(MDA_Aucun);
  DesactivationSilencieuse = false;
  NumeroProfilCourant = 0;
  FAffichage->BasculerSurLOngletPlannings();
}

bool TFormServeurPrincipalNouveau::DechargerPlanning() {
  if (NumeroProfilCourant == 0) return true;
  TVxServeurDonnees& S = *FServeurDonnees;
  bool Resultat = false;
  {
    TPositionProfils Position;
    if (ProfilCourantTrouve()) {
      S.Desactiver(MDA_ArretFonctionServeur, MasqueUdp | MasqueTcp);
      if (!S.Actif()) {
        // An exclusive client's changes are kept: the base is saved before it closes.
        if (Fiche && Fiche->BaseAEnregistrer()) SauverBase(true);
        FTimerExportAutoQuivel->Arreter();
        FExportEnAttente = false;
        ArreterSauvegardes();
        FermerBase();
        S.SetBaseChargee(false);
        TypeProfilServeur Profil = *TableProfilsServeurs;
        Profil.SetCharge(false);
        Profil.SetPublie(false);
        if (FClientControleur->TcpActif())
          Resultat = EnregistrerProfilServeurDistant(Profil);
        else
          Resultat = ModifierProfilServeur(Profil);
        if (Resultat) NumeroProfilCourant = 0;
      }
    } else {
      Resultat = !FClientControleur->TcpActif();
      if (Resultat) {
        if (Fiche && Fiche->BaseAEnregistrer()) SauverBase(true);
        FTimerExportAutoQuivel->Arreter();
        FExportEnAttente = false;
        ArreterSauvegardes();
        FermerBase();
        NumeroProfilCourant = 0;
      }
    }
  }
  FAffichage->Rafraichir();
  return Resultat;
}

bool TFormServeurPrincipalNouveau::OuvrirBase(const std::string& Fichier) {
  if (ModeService && SurSystemeReseau(Fichier)) {
    Message(TraduireCle("KyServeurPrincipalNouveauServiceNtImpossibleChargerBaseDunLecteurReseau"));
    return false;
  }
  if (!LireLaBase(Fichier)) {
    if (Fiche) {
      Fiche->FichierTyx.SetCharge(false);
      Fiche->MarquerBaseNonModifiee();
    }
    return false;
  }
  if (!AppliquerDossierExportQuivel(DossierExportQuivel))
    EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement,
                           "the setting \"" + std::string(NomDossierExportQuivel) + "\" names a relative folder (" +
                               DossierExportQuivel + "): the base keeps its own export folder");
  // An older base is converted as it opens: its former files are kept under their version's names
  // and its own are current, so nothing is left to copy here. Only what is still unsaved is written.
  if (Fiche && Fiche->BaseAEnregistrer()) SauverBase(false);
  ConsoleBase().ProgrammerSauvegarde();
  ConsoleBase().ProgrammerArchivage();
  ProgrammerExportAutomatique();
  return true;
}

void TFormServeurPrincipalNouveau::ProgrammerExportAutomatique() {
  if (!FTimerExportAutoQuivel) return;
  FTimerExportAutoQuivel->Arreter();
  if (!ParametresBase || !BaseChargee) return;
  const TParametresExportAutoQuivel& P = ParametresBase->ParametresExportAutoQuivel();
  if (!P.Actif) return;
  constexpr double MsParJour = 86400000.0;
  double IntervalleMs = 0;
  if (P.Mode == 2) {
    const double Maintenant = FBoucle.DateHeure();
    double Prochaine = std::floor(Maintenant) + (P.Heure - std::floor(P.Heure));
    if (Prochaine <= Maintenant) Prochaine += 1;
    IntervalleMs = std::round((Prochaine - Maintenant) * MsParJour);
  } else if (P.Mode == 3) {
    IntervalleMs = static_cast<double>(P.NombreHeures) * 3600000.0;
  } else {
    return;
  }
  // A setting that names no moment (no hours, or beyond what the timer holds) leaves it stopped.
  if (!(IntervalleMs >= 1 && IntervalleMs <= 0xFFFFFFFFu)) {
    Tracer("Export Quivel : intervalle refus\xE9 (" + std::to_string(P.NombreHeures) + " heures).");
    return;
  }
  FTimerExportAutoQuivel->Demarrer(static_cast<uint32_t>(IntervalleMs), false);
}

void TFormServeurPrincipalNouveau::TimerExportAutoQuivelTimer() {
  if (FBoucle.Profondeur() > 0 || RequeteEnExecution() || CodeRequeteCourante != 0) {
    Tracer("Export Quivel diff\xE9r\xE9 : une requ\xEAte est en cours.");
    FExportEnAttente = true;
    return;
  }
  ExecuterExportAutomatique();
}

void TFormServeurPrincipalNouveau::ExecuterExportAutomatique() {
  FExportEnAttente = false;
  if (ParametresBase && BaseChargee) {
    const TParametresExportAutoQuivel Parametres = ParametresBase->ParametresExportAutoQuivel();
    // The reshaping's commands run with write-through off and mark the base modified, though the
    // tables are put back as they were.
    const bool Modifiee = Fiche && Fiche->FichierTyx.Modifie();
    ExporterAutomatiquementQuivel(Parametres, Parametres.Mode, FBoucle.DateHeure());
    if (Fiche && !Modifiee) Fiche->FichierTyx.SetModifie(false);
  }
  ProgrammerExportAutomatique();
}

// ---- Backups, archives and the connection journal ------------------------------------------------

namespace {

constexpr double MsParJour = 86400000.0;

// A is later than B: not within a millisecond of it, and after it.
bool PlusTard(TypeDateHeure A, TypeDateHeure B) {
  return A - B >= 1.0 / MsParJour;
}

// The time left until Prochaine, whole days included, within what a timer holds (a later date is
// re-armed when the timer fires).
uint32_t IntervalleJusqua(TypeDateHeure Prochaine, TypeDateHeure Maintenant) {
  const double Ms = std::round((Prochaine - Maintenant) * MsParJour);
  if (!(Ms >= 1)) return 1;
  return Ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(Ms);
}

// The period between backups: 1 to 23 hours, a day beyond.
TypeDateHeure PeriodeSauvegarde() {
  const int32_t Heures = std::clamp(ParametresSauvegarde.FrequenceHeures, 1, 24);
  return Heures / 24.0;
}

// The next archive: today at its time of day, moved on by whole days until it is later than now.
TypeDateHeure ProchainArchivageApres(TypeDateHeure Maintenant) {
  const TypeDateHeure Heure = ParametresArchivage.Heure - std::floor(ParametresArchivage.Heure);
  TypeDateHeure Prochain = std::floor(Maintenant) + Heure;
  while (!PlusTard(Prochain, Maintenant)) Prochain += 1;
  return Prochain;
}

// The new dates reach the base's header at once, whatever the write-through of the moment.
void EcrirePreferencesForcees() {
  const bool Avant = std::exchange(EcritureImmediate, true);
  if (!EcrirePreferences())
    TracerTables(
        "Prochaine sauvegarde non \xE9"
        "crite dans " +
        NomBaseCourante + ".");
  EcritureImmediate = Avant;
}

}  // namespace

bool TFormServeurPrincipalNouveau::RequeteEnCours() const {
  return FBoucle.Profondeur() > 0 || RequeteEnExecution() || CodeRequeteCourante != 0;
}

void TFormServeurPrincipalNouveau::ArreterSauvegardes() {
  FTimerSauvegarde->Arreter();
  FTimerArchivage->Arreter();
  FSauvegardeEnAttente[0] = FSauvegardeEnAttente[1] = false;
}

void TFormServeurPrincipalNouveau::ProgrammerSauvegarde() { ProgrammerCopie(true); }

void TFormServeurPrincipalNouveau::ProgrammerArchivage() { ProgrammerCopie(false); }

// A copy already due is made at once (after the running request), its next date moved on and kept
// in the preferences; the timer then waits for the next date.
void TFormServeurPrincipalNouveau::ProgrammerCopie(bool Sauvegarde) {
  const std::unique_ptr<plateforme::IMinuterie>& Minuterie = Sauvegarde ? FTimerSauvegarde : FTimerArchivage;
  if (!Minuterie) return;
  Minuterie->Arreter();
  if (!BaseChargee || !(Sauvegarde ? ParametresSauvegarde.Active : ParametresArchivage.Active)) return;
  TypeDateHeure& Prochaine =
      Sauvegarde ? ParametresSauvegarde.ProchaineSauvegarde : ParametresArchivage.ProchainArchivage;
  const TypeDateHeure Maintenant = FBoucle.DateHeure();
  if (!PlusTard(Prochaine, Maintenant)) {
    if (RequeteEnCours()) {
      FSauvegardeEnAttente[Sauvegarde ? 0 : 1] = true;
      return;
    }
    Prochaine = Sauvegarde ? Maintenant + PeriodeSauvegarde() : ProchainArchivageApres(Maintenant);
    EcrirePreferencesForcees();
    SauvegarderOuArchiverBase(Sauvegarde);
  }
  Minuterie->Demarrer(IntervalleJusqua(Prochaine, FBoucle.DateHeure()), false);
}

void TFormServeurPrincipalNouveau::TimerSauvegardesEtArchivagesTimer(int32_t Tag) {
  const bool Sauvegarde = Tag == 1;
  (Sauvegarde ? FTimerSauvegarde : FTimerArchivage)->Arreter();
  if (RequeteEnCours()) {
    Tracer(std::string(Sauvegarde ? "Sauvegarde" : "Archivage") +
           " diff\xE9r\xE9 : une requ\xEAte est en cours.");
    FSauvegardeEnAttente[Sauvegarde ? 0 : 1] = true;
    return;
  }
  FSauvegardeEnAttente[Sauvegarde ? 0 : 1] = false;
  if (!BaseChargee) return;
  const TypeDateHeure Maintenant = FBoucle.DateHeure();
  if (Sauvegarde) {
    // A date beyond what one timer holds fires early: re-armed only.
    if (ParametresSauvegarde.Active && !PlusTard(ParametresSauvegarde.ProchaineSauvegarde, Maintenant)) {
      SauvegarderOuArchiverBase(true);
      ParametresSauvegarde.ProchaineSauvegarde = Maintenant + PeriodeSauvegarde();
      EcrirePreferencesForcees();
    }
    ProgrammerSauvegarde();
  } else {
    if (ParametresArchivage.Active && !PlusTard(ParametresArchivage.ProchainArchivage, Maintenant)) {
      SauvegarderOuArchiverBase(false);
      ParametresArchivage.ProchainArchivage = ProchainArchivageApres(Maintenant);
      EcrirePreferencesForcees();
    }
    ProgrammerArchivage();
  }
}

void TFormServeurPrincipalNouveau::ArmerJournalConnexions() {
  if (!FTimerJournalConnexions) return;
  const TClassParametreSecuriteClientServeur* Parametres = ParametreSecuriteClientServeur;
  if (Parametres && Parametres->JournalConnexionsActif() && Parametres->IntervalleJournalConnexions() > 0)
    FTimerJournalConnexions->Demarrer(static_cast<uint32_t>(Parametres->IntervalleJournalConnexions()), true);
  else
    FTimerJournalConnexions->Arreter();
}

void TFormServeurPrincipalNouveau::AppliquerParametresSecurite(const std::string& Texte) {
  TClassParametreSecuriteClientServeur* Parametres = ParametreSecuriteClientServeur;
  // The settings drive one server's black list: a main object made while another's holds them (the
  // console's gallery pictures a main window of its own) leaves them to it, and its trace too.
  if (!Parametres || (Parametres->BlackListage && Parametres->BlackListage != &FServeurDonnees->BlackListage()))
    return;
  Parametres->Appliquer(Texte);
  ArmerJournalConnexions();
}

void TFormServeurPrincipalNouveau::EnregistrementConnexionClientServeur() {
  const TClassParametreSecuriteClientServeur* Parametres = ParametreSecuriteClientServeur;
  if (!Parametres) return;
  try {
    Parametres->EcrireJournalConnexions();
  } catch (const std::exception& Erreur) {
    // The next snapshot may succeed (a folder made writable again): the timer runs on.
    Tracer(std::string("Journal des connexions non \xE9"
                       "crit : ") +
           Erreur.what());
    EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement,
                           std::string("the connection journal could not be written: ") + Erreur.what());
  }
}

void TFormServeurPrincipalNouveau::DefinirAffichage(IAffichageServeur* Affichage) {
  FAffichage = Affichage ? Affichage : &FSansFenetre;
}

bool TFormServeurPrincipalNouveau::VerifierLoginAdministrateur(bool Forcer, int32_t NumeroProfil) {
  Tracer("TFormServeurPrincipalNouveau.VerifierLoginAdministrateur() --->");
  bool Resultat = true;
  if (DemanderLoginAdministrateur) {
    DemanderLoginAdministrateur = false;
    // Without a console nobody can type an administrator's password.
    Resultat = false;
    if (SurConfirmerMotDePasse) {
      const int32_t Mode = Forcer ? 0 : NumeroProfil != 0 ? 1 : 2;
      Resultat = SurConfirmerMotDePasse(Mode, NumeroProfil);
    }
  }
  Tracer("<--- TFormServeurPrincipalNouveau.VerifierLoginAdministrateur()");
  return Resultat;
}

// ---- Handlers of the data server -------------------------------------------------------------------

void TFormServeurPrincipalNouveau::ServeurDonneesExecuterRequete(TVxClientServeur&, int32_t Client,
                                                                 uint32_t CodeRequete, int32_t Valeur,
                                                                 std::span<const uint8_t> Parametre) {
  ClientRequeteCourante = Client;
  RequeteRepondue = false;
  CodeRequeteCourante = CodeRequete;
  struct TFinRequete {
    ~TFinRequete() { CodeRequeteCourante = 0; }
  } Fin;
  bool Statut = false;
  try {
    Statut = ExecuteurRequete(CodeRequete, static_cast<uint32_t>(Valeur), static_cast<uint32_t>(Parametre.size()),
                              Parametre.data());
  } catch (const std::exception& Erreur) {
    Tracer("Requ\xEAte " + std::to_string(CodeRequete) + " : " + Erreur.what());
    Statut = false;
  } catch (...) {
    Tracer("Requ\xEAte " + std::to_string(CodeRequete) + " : exception");
    Statut = false;
  }
  if (!RequeteRepondue) RepondreRequete(CodeRequete, Statut ? 1 : 0, {}, true);
}

bool TFormServeurPrincipalNouveau::ServeurDonneesSurRequeteActivationTcp() {
  if (!FServeurDonnees->BaseChargee()) {
    Message(TraduireCle("KYServeurPrincipalActivationImpossiblePasDeBaseChargee"));
    FActivationRefusee = true;
    return false;
  }
  const TypeVersion Programme = VersionProgramme();
  if (VersionAnterieure(VersionBaseCourante, {Programme.Majeur, Programme.Mineur, Programme.Release})) {
    Message(TraduireCle("KYServeurPrincipalEnregistrementDemande"));
    FActivationRefusee = true;
    return false;
  }
  const bool Autorise = VerifierLoginAdministrateur(false, NumeroProfilCourant);
  FActivationRefusee = !Autorise;
  if (Autorise) {
    TPositionProfils Position;
    if (ProfilCourantTrouve()) FServeurDonnees->SetPortTcpServeur(TableProfilsServeurs->Port());
  }
  return Autorise;
}

bool TFormServeurPrincipalNouveau::ServeurDonneesSurRequeteDesactivationTcp() {
  if (DesactivationSilencieuse) return true;
  TVxServeurDonnees& S = *FServeurDonnees;
  if (S.ModeExclusif()) {
    Message(TraduireCle("KYServeurPrincipalNouveauSPREnModeUsageExclusif"));
    return false;
  }
  const size_t Connectes = S.TcpServeur() ? S.TcpServeur()->NombreClients() : 0;
  if (Connectes != 0) {
    std::string Texte = Connectes == 1 ? TraduireCle("KYServeurPrincipalUtilisateurConnecte")
                                       : std::to_string(Connectes) + " " + TraduireCle("KYServeurPrincipalUtilisateursConnectes");
    Texte += ".\n" + TraduireCle("KYServeurPrincipalConfirmerDesactivation");
    TypeDemandeMessage Demande;
    Demande.Texte = Texte;
    Demande.Genre = TypeGenreMessage::GM_Confirmation;
    Demande.Boutons = BoutonOui | BoutonNon;
    // Nobody is asked: the clients keep their planning.
    Demande.ReponseParDefaut = ReponseNon;
    Demande.TexteSansPersonne = FormaterTexte(TraduireCle(CLE("KYServeurPrincipalDesactivationSansPersonne")),
                                              {static_cast<int32_t>(Connectes)});
    if (AfficherMessage(Demande) != ReponseOui) return false;
  }
  return VerifierLoginAdministrateur(false, NumeroProfilCourant);
}

void TFormServeurPrincipalNouveau::ServeurActivationChange() {
  if (FDestruction) return;
  TVxServeurDonnees& S = *FServeurDonnees;
  const bool Actif = S.Actif();
  EcritureImmediate = Actif;
  {
    TPositionProfils Position;
    if (ProfilCourantTrouve() && TableProfilsServeurs->Publie() != Actif) {
      TypeProfilServeur Profil = *TableProfilsServeurs;
      Profil.SetPublie(Actif);
      EnregistrerProfilServeurDistant(Profil);
    }
  }
  ChangerEtat(Actif ? E::ServeurActif : E::ServeurInactif);
  FAffichage->Rafraichir();
}

void TFormServeurPrincipalNouveau::ServeurBaseChargeeChange() {
  if (FDestruction) return;
  FAffichage->Rafraichir();
  if (FServeurDonnees->BaseChargee()) ChangerEtat(E::BaseChargee);
  if (TApplicationVelto* Application = InstanceApplication) Application->DefinirIdentiteService();
}

void TFormServeurPrincipalNouveau::ServeurNomBaseChange() {
  if (!FDestruction) FAffichage->Rafraichir();
}

void TFormServeurPrincipalNouveau::ServeurDonneesSurChangementModeExclusif(bool Exclusif, uint8_t Genre) {
  EcritureImmediate = !Exclusif;
  if (!FDestruction) FAffichage->Rafraichir();
  JournalModifications().JournaliserModeExclusif(Exclusif, Genre != 0);
}

void TFormServeurPrincipalNouveau::ServeurSurChangementBaseUtilisateurs() {
  TrouverUtilisateurParCode(Login);
  if (!FDestruction) FAffichage->Rafraichir();
}

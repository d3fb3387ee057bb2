/*
 * Runs the planning server as an application on an event loop, from its start to its orderly end,
 * and creates empty bases outside it. The command line's options are stored first, since
 * Initialiser reads them while it builds the main object, the record of globals and the console
 * and ties them together with callbacks. Requests, file events, timers and signals then act
 * through these callbacks, the signals' saves and copies waiting for an idle pass. Finaliser
 * unloads the planning, writes the settings and puts back the process-wide hooks that Initialiser
 * replaced.
 */
#include "server/ApplicationServeur.h"

#include <signal.h>

#include <filesystem>
#include <typeinfo>
#include <utility>

#include "base/ConsoleBase.h"
#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
#include "base/VersionProgramme.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Voisinage.h"
#include "network/CommunicationTcpServeur.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/Dialogues.h"
#include "runtime/JournalOperateur.h"
#include "runtime/Registre.h"
#include "runtime/TraceSimple.h"
#include "runtime/Verification.h"
#include "network/VxClient.h"
#include "network/VxServeurDonnees.h"
#include "platform/Boucle.h"
#include "platform/Reglages.h"
#include "runtime/Xi.h"
#include "server/IdentifiantsServeur.h"
#include "server/Installation.h"
#include "server/ParametresServeur.h"
#include "server/NotificationServeur.h"
#include "users/DroitsUtilisateur.h"

namespace {

// Default values until DefinirOptionsServeur is called. Initialiser and DefinirIdentiteService
// read this copy, so a value stored after they ran changes nothing they have done.
TypeOptionsServeur Options;
// Null outside the span between Initialiser and Finaliser, unless a caller sets one:
// DefinirIdentiteService then works from the command line's profile.
TypeRoutineProfilServi RoutineProfilServi = nullptr;

// The end of the program waits while a base is being read or an access to its header is open. A
// served base keeps its files open (one level) until the end closes it: only an access nested in
// it holds the stop, or a daemon serving a planning would never stop.
bool ArretRetenu() {
  return LectureBaseEnCours || ProfondeurOuverture > 1;
}

// Where unasked questions go in service mode: the operator log as well as the server's trace.
void TracerDialogueDemon(std::string_view Ligne) {
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Notice, Ligne);
  TTraceSimple Trace("Dialogues", CheminTraceServeur(), true, 0, false);
  Trace.Ecrire(Ligne);
}

}  // namespace

void DefinirOptionsServeur(const TypeOptionsServeur& Valeur) {
  Options = Valeur;
}

const TypeOptionsServeur& OptionsServeur() {
  return Options;
}

void DefinirRoutineProfilServi(TypeRoutineProfilServi Routine) {
  RoutineProfilServi = Routine;
}

// ---- TApplicationCommuneVelto ---------------------------------------------------------------------

void TApplicationCommuneVelto::AfficherMessageApplication(std::string_view Titre, std::string_view Texte) {
  // With a title the line reads "Titre : Texte"; with none the text stands alone, without the
  // separator.
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Information,
                         Titre.empty() ? std::string(Texte) : std::string(Titre) + " : " + std::string(Texte));
}

void TApplicationCommuneVelto::AfficherRapport(std::string_view Titre, std::string_view Texte) {
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Information, NomProgramme() + " - " + std::string(Titre));
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Information, Texte);
}

// The lambda writes its answer into a local of this method, so the action has to be finished when
// ExecuterAvecPatience returns. If the action is not run, the answer stays false and the field is
// set to 0.
bool TApplicationCommuneVelto::InstallerServiceAvecAttente() {
  bool Resultat = false;
  // The literal is cut after \xE9 because a hexadecimal escape takes every hexadecimal digit that
  // follows: the "a" of "ation" would be read as part of the character's code.
  ExecuterAvecPatience("Cr\xE9" "ation du service NT en cours ...", [&] { Resultat = InstallerService(); });
  FResultatInstallation = Resultat ? 1 : 0;
  return Resultat;
}

bool TApplicationCommuneVelto::DesinstallerServiceAvecAttente() {
  bool Resultat = false;
  ExecuterAvecPatience("Suppression de services NT en cours ...", [&] { Resultat = DesinstallerService(); });
  FResultatDesinstallation = Resultat ? 1 : 0;
  return Resultat;
}

bool TApplicationCommuneVelto::SupprimerServicesAvecAttente(std::string_view NomPartiel) {
  FNomPartielSuppression = NomPartiel;
  bool Resultat = false;
  ExecuterAvecPatience("Suppression de services NT en cours ...",
                       [&] { Resultat = TServiceControlManager::SupprimerServices(FNomPartielSuppression); });
  FResultatSuppressionServices = Resultat ? 1 : 0;
  return Resultat;
}

// ---- TApplicationServeur --------------------------------------------------------------------------

TApplicationServeur::TApplicationServeur() = default;

TApplicationServeur::~TApplicationServeur() {
  // Finaliser resets FFiche, so a record still held here means that its cleanup did not take
  // place. The former record is registered again before the member is destroyed, or the global
  // registration would point at a dead object.
  if (FFiche) EnregistrerFicheGlobales(FFichePrecedente);
}

// Builds the service's identity without touching the application, so that the running server and
// the unit's composer name it alike. Number 3 with profile Nord ends the name in "Service3";
// number 0 with the same profile ends it in "Service-Nord"; with neither, nothing follows
// "Service". The label and the parameters carry the profile's name in both of the first cases.
TServiceNTVelto IdentiteServicePlanning(int32_t Numero, const std::string& NomProfil) {
  const std::string Version = std::to_string(VersionMajeureProgramme) + std::to_string(VersionMineureProgramme);
  TServiceNTVelto Service;
  Service.Nom = "SERVEURKY" + Version + "Service";
  Service.Libelle = "Velto - Serveur KY" + Version;
  if (Numero != 0) {
    Service.Nom += std::to_string(Numero);
  } else if (!NomProfil.empty()) {
    // No number is known before the controller answers: the unit is named after the profile.
    Service.Nom += "-" + NomProfil;
  }
  if (!NomProfil.empty()) Service.Libelle += " " + NomProfil;
  Service.Description = TraduireCle("ApplicationServeurServiceDescription");
  // The leading space separates the argument from whatever precedes it, and the quotes keep a
  // profile name containing spaces in one argument.
  Service.Parametres = NomProfil.empty() ? std::string() : " \"" + NomProfil + "\"";
  return Service;
}

// Passes number 0 to IdentiteServicePlanning, so the unit's name comes from the profile. An empty
// credentials path selects the default one. The result and Erreur are those of
// ComposerUniteSystemd, handed on unchanged.
std::optional<std::string> UniteSystemdPlanning(const std::string& Profil, const std::string& Controleur,
                                                std::string_view FichierIdentifiants, std::string& Erreur) {
  TypeUniteSystemd Unite;
  Unite.Programme = CheminProgrammeInstalle(NomProgrammeServeur);
  Unite.Profil = Profil;
  Unite.Controleur = Controleur;
  Unite.Identifiants = FichierIdentifiants.empty() ? FichierIdentifiantsUniteParDefaut : FichierIdentifiants;
  return ComposerUniteSystemd(IdentiteServicePlanning(0, Profil), Unite, Erreur);
}

// A nonzero number means that a profile is being served, and its own name is used. With number 0,
// or before the routine is set, the profile asked for on the command line stands in for it.
void TApplicationServeur::DefinirIdentiteService() {
  const TypeProfilServi Profil = RoutineProfilServi ? RoutineProfilServi() : TypeProfilServi{};
  const TServiceNTVelto Service =
      IdentiteServicePlanning(Profil.Numero, Profil.Numero != 0 ? Profil.Nom : Options.Profil);
  SetNomService(Service.Nom);
  SetLibelleService(Service.Libelle);
  SetDescriptionService(Service.Description);
  SetParametresService(Service.Parametres);
}

// A null pointer fails both casts and gives 1, as does an exception of any type other than these
// two. Initialiser and LireIdentifiantsService throw them to choose the exit status.
int TApplicationServeur::CodeSortieEchecInitialisation(const std::exception* Exception) const {
  if (dynamic_cast<const EErreurUsage*>(Exception)) return SortieUsage;
  return dynamic_cast<const EErreurConfiguration*>(Exception) ? SortieConfiguration : 1;
}

void TApplicationServeur::Initialiser() {
  TApplicationKy::Initialiser();
  // The parent's Initialiser has run by now; the rest is done once, at level 1. Finaliser clears
  // FInitialise under the same test, so that the two stay paired.
  if (NiveauInitialisation() != 1 || FInitialise) return;
  FInitialise = true;
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  if (!Boucle) throw std::logic_error("the server runs on an event loop");

  TServiceVerifiablesApplication::Service()->SetActif(false);
  FTitre = TraduireCle("NomCourtKYServeur");
  ::CodeUtilisateurCourant.Definir("SPR");
  InitialiserRegistre(RemplirVersion);
  CrochetEcritureEntete = EcrireEnteteBase;
  CrochetLectureEntete = LireEnteteBase;
  DefinirModeDemon(EstService());
  if (EstService()) DefinirTraceDialogues(TracerDialogueDemon);
  DefinirRetenueArret(ArretRetenu);

  // A daemon waits for its planning's name: without one it would wait for ever.
  if (EstService() && Options.Profil.empty())
    throw EErreurUsage(TraduireCle(CLE("KyServeurServiceSansPlanning")));

  TRegistre Reglages(CleRegistreServeur);
  // The trace is bounded before its first line: past the setting's size it is turned.
  const int32_t TailleTracesKo =
      Reglages.LireEntierUtilisateur(NomReglageTailleTraces, static_cast<int32_t>(TailleMaximaleTracesParDefaut / 1024));
  // The setting counts kilobytes: 2048 gives 2097152 bytes. It is widened to 64 bits before the
  // multiplication, which could overflow 32 bits for a large setting. A negative setting falls
  // back to the default size.
  DefinirTailleMaximaleTraces(TailleTracesKo < 0 ? TailleMaximaleTracesParDefaut : int64_t{TailleTracesKo} * 1024);
  FForm = std::make_unique<TFormServeurPrincipalNouveau>(*Boucle, Reglages.LireEntierUtilisateur("Traces", 0));
  FForm->ProfilALancer = Options.Profil;
  FForm->BaseImposee = Options.Base;
  FForm->ModeService = EstService();
  // Records the failure and asks the loop to stop instead of throwing, since it is called from the
  // main object's own work. The loop is looked up at that moment, and without one the exit status
  // is still set.
  FForm->SurEchecFatal = [this](int Code, const std::string& Ligne) {
    // One line on the standard error and in the journal; the status tells the service manager.
    EcrireJournalOperateur(TypePrioriteJournal::PJ_Erreur, Ligne);
    SetCodeSortie(Code);
    if (plateforme::IBoucle* Courante = plateforme::BoucleCourante()) Courante->DemanderArret();
  };
  // The command line's controller settings are kept as a change made at the console would be.
  const std::string Port = Options.PortControleur ? std::to_string(*Options.PortControleur) : std::string();
  const bool Recherche = Options.RechercheUdp.value_or(false);
  // A null pointer stands for an option that was not given, which keeps it distinct from a given
  // value: RechercheUdp set to false is passed as false, while its absence passes null.
  const std::string ErreurReglages = EcrireParametresLigneDeCommande(
      Reglages, Options.AdresseControleur, Options.PortControleur ? &Port : nullptr,
      Options.RechercheUdp ? &Recherche : nullptr);
  if (!ErreurReglages.empty())
    EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement,
                           "the controller given on the command line cannot be remembered in " +
                               plateforme::FichierReglages(plateforme::TypeNiveauReglages::Utilisateur) + " (" +
                               ErreurReglages + "): it is used for this run only");
  // Read after the command line's values were written, so that the settings loaded here already
  // include those that could be kept.
  FForm->LireParametres(Reglages);
  // The command line wins over the settings for this run, whether or not they could keep it.
  if (!Options.AdresseControleur.empty()) {
    FForm->ClientControleur().SetAdresseIpServeur(Options.AdresseControleur);
    if (Options.PortControleur) FForm->ClientControleur().SetPortTcpServeur(Port);
  }
  if (Options.RechercheUdp) FForm->RechercheUdp = Recherche;
  if (Options.PortUdp) FForm->ServeurDonnees().SetPortUdpServeur(std::to_string(*Options.PortUdp));
  if (!Options.AdresseEcoute.empty()) FForm->DefinirAdresseEcoute(Options.AdresseEcoute);
  FFiche = std::make_unique<TFicheGlobales>(*Boucle);
  // The main object gets a plain pointer; FFiche keeps the ownership.
  FForm->Fiche = FFiche.get();
  // A change of the export settings (command 0x80010c00, or a base read) re-arms the export timer.
  FFiche->SetSurProgrammerExport([this] { FForm->ProgrammerExportAutomatique(); });
  // The base file's events tell the data server: a planning whose base was read is then served.
  FFiche->FichierTyx.SetSurCharge([this](TFichier* Fichier) {
    FForm->ServeurDonnees().SetBaseChargee(Fichier->Charge());
    FForm->Affichage().FichierBaseChange(Fichier->Charge());
  });
  // Told on every change of the file's modified state too, which each request makes: only a new name
  // is passed on, so that a console does not redraw its window once a request.
  const auto NomBase = [this](TFichier* Fichier) {
    // Without a file name there is no base to announce, so the data server is given an empty name
    // whatever NomBaseCourante still holds.
    const std::string Nom = Fichier->NomFichier().empty() ? std::string() : NomBaseCourante;
    if (FForm->ServeurDonnees().NomBase() != Nom) FForm->ServeurDonnees().SetNomBase(Nom);
  };
  FFiche->FichierTyx.SetSurNomFichier(NomBase);
  FFiche->FichierTyx.SetSurModifie(NomBase);
  // The record registered before is kept so that Finaliser, or the destructor, can put it back.
  FFichePrecedente = EnregistrerFicheGlobales(FFiche.get());
  FConsole = std::make_unique<TConsoleServeur>(*FForm, *FFiche);
  FConsolePrecedente = EnregistrerConsoleBase(FConsole.get());
  FCrochetPrecedent = CrochetReponseRequete;
  CrochetReponseRequete = EcrireEnteteApresRequete;
  DefinirRoutineProfilServi([] {
    TypeProfilServi Profil;
    // The lookup moves the table's current record, from which Nom() is read. The position is saved
    // before it and restored after it, so that asking for the profile does not disturb a caller
    // walking the table. When no profile is found, Numero stays at its default.
    XiEmpiler(TableProfilsServeurs);
    if (NumeroProfilCourant != 0 && TrouverProfilServeurParNumero(NumeroProfilCourant)) {
      Profil.Numero = NumeroProfilCourant;
      Profil.Nom = TableProfilsServeurs->Nom();
    }
    XiDepiler(TableProfilsServeurs);
    return Profil;
  });
  // Signal requests are served before the main object's idle work, in the loop's own turn and not
  // in the middle of a request.
  SetSurInactivite([this](TApplicationVelto& Emetteur, bool& Termine) {
    ExecuterDemandesSignaux();
    FForm->Idle(Emetteur, Termine);
  });
  if (EstService()) {
    // The handlers just raise a flag, which ExecuterDemandesSignaux takes up on an idle pass.
    // Several signals received before that pass therefore make one save or one copy.
    FSignalEnregistrer =
        std::make_unique<plateforme::TSignalSurBoucle>(*Boucle, SIGUSR1, [this] { FEnregistrementDemande = true; });
    FSignalCopier = std::make_unique<plateforme::TSignalSurBoucle>(*Boucle, SIGUSR2, [this] { FCopieDemandee = true; });
  }

  // Throws EErreurConfiguration when the credentials are missing or unreadable, which
  // CodeSortieEchecInitialisation turns into SortieConfiguration.
  if (EstService()) LireIdentifiantsService();
  // The option is multiplied by 1000, so 30 is passed as 30000; zero arms no wait.
  if (EstService() && Options.AttenteControleurS != 0) FForm->ArmerAttenteControleur(Options.AttenteControleurS * 1000);
  FSurveillance = ArmerSurveillanceServeur(*Boucle);
  // Every turn's rows go through the base's write-ahead log; it is emptied once the server has had
  // nothing to write for a second, besides every so many turns, saves, copies and the close.
  FJournalAvant = DefinirJournalEcritures(true);
  FPointControle = Boucle->CreerMinuterie([] { PointControleSiInactif(DelaiPointControleMs); });
  FPointControle->Demarrer(DelaiPointControleMs, true);
}

void TApplicationServeur::ExecuterDemandesSignaux() {
  if (!FEnregistrementDemande && !FCopieDemandee) return;
  // Both flags are cleared before the work starts, so that a signal arriving during a save or a
  // copy is kept for the next pass. Requests are also dropped, with a trace, when no base is
  // loaded.
  const bool Enregistrer = std::exchange(FEnregistrementDemande, false);
  const bool Copier = std::exchange(FCopieDemandee, false);
  if (!FFiche || !FFiche->FichierTyx.Charge()) {
    TracerTables("Demande par signal ignor\xE9" "e : aucune base n'est servie.");
    return;
  }
  // A copy of the name, so that the traces and the copy's target keep the same one throughout,
  // even if the save or the copy changes the global.
  const std::string Base = NomBaseCourante;
  if (Enregistrer) {
    const bool Fait = SauverBase(true);
    TracerTables("Enregistrement de la base " + Base + " demand\xE9 par signal : " +
                 (Fait ? "fait." : "\xE9" "chou\xE9."));
    // The same result in a fixed form, the prefix, a word, then 1 or 0, easier for a program to
    // read than the sentence above it.
    TracerTables(std::string(PrefixeTraceSignal) + "enregistrement " + (Fait ? "1" : "0"));
  }
  if (Copier) {
    const std::filesystem::path Chemin(Base);
    // The copy goes beside the base: /data/nord with its extension gives /data/nord-copie followed
    // by ExtensionBase. The target carries no date or number, so each request for the same base
    // aims at the same file.
    const std::string Cible =
        (Chemin.parent_path() / (Chemin.stem().string() + "-copie" + ExtensionBase)).string();
    const bool Faite = CopierBase(Cible, false, TraduireCle("SupFichiCopieDeBase"),
                                  TraduireCle("SupFichiCopieImpossiblePlusPlace"));
    TracerTables("Copie de la base " + Base + " vers " + Cible + " demand\xE9" "e par signal : " +
                 (Faite ? "faite." : "\xE9" "chou\xE9" "e."));
    TracerTables(std::string(PrefixeTraceSignal) + "copie " + (Faite ? "1" : "0"));
  }
}

// Fills the main object's login fields in place of a user at the console. A missing path or an
// unreadable file throws before the login and password are set, so a failed start leaves no
// half-filled credentials.
void TApplicationServeur::LireIdentifiantsService() {
  FForm->CodeApplication = "INV";
  FForm->GenreUtilisateur.clear();
  const std::string Fichier = FichierIdentifiantsService(Options.Identifiants);
  FForm->Tracer("Param\xE8tre 1 = \"" + Options.Profil + "\"");
  FForm->Tracer("Param\xE8tre 2 = \"" + Fichier + "\"");
  if (Fichier.empty())
    throw EErreurConfiguration(
        FormaterTexte(TraduireCle(CLE("KyServeurSansIdentifiants")), {std::string(NomIdentifiantsService)}));
  std::string Erreur;
  const std::optional<TypeIdentifiantsService> Identifiants = LireFichierIdentifiants(Fichier, Erreur);
  if (!Identifiants) throw EErreurConfiguration(Erreur);
  // The password never reaches a trace.
  FForm->Tracer("Login&Mdp = \"" + IdentifiantsMasques(*Identifiants) + "\"");
  FForm->Tracer("Login r\xE9" "cup\xE9r\xE9 des param\xE8tres du service : \"" + Identifiants->Login + "\"");
  FForm->Tracer("Mot de passe r\xE9" "cup\xE9r\xE9 des param\xE8tres du service : \"" + std::string(MotDePasseMasque) +
                "\"");
  FForm->Login = Identifiants->Login;
  FForm->MotDePasse = Identifiants->MotDePasse;
  FForm->EtatDemandeLogin = DemandeInvite;
  FForm->LoginConnu = true;
  FForm->Visible = true;
}

// Takes down what Initialiser set up. The planning is unloaded and the settings are written first,
// while the hooks, the console and the record of globals they may rely on are still in place; the
// objects are destroyed afterwards.
void TApplicationServeur::Finaliser() {
  if (NiveauInitialisation() == 1 && FInitialise) {
    FInitialise = false;
    NotifierArretServeur();
    if (FForm) {
      FForm->DesactivationSilencieuse = true;
      // The settings keep the base served last, which closing it takes from the data server.
      const std::string DerniereBase = FForm->ServeurDonnees().NomBase();
      FForm->DechargerPlanning();
      if (FForm->ServeurDonnees().NomBase().empty()) FForm->ServeurDonnees().SetNomBase(DerniereBase);
      TRegistre Reglages(CleRegistreServeur);
      FForm->EcrireParametres(Reglages);
    }
    DefinirRoutineProfilServi(nullptr);
    CrochetReponseRequete = FCrochetPrecedent;
    if (FConsole) {
      EnregistrerConsoleBase(FConsolePrecedente);
      FConsole.reset();
    }
    FSurveillance.reset();
    FPointControle.reset();
    // Comes after the planning was unloaded, so that the base's last writes still go through the
    // log mode chosen at the start.
    DefinirJournalEcritures(FJournalAvant);
    FSignalEnregistrer.reset();
    FSignalCopier.reset();
    // The idle routine captures this object and uses FForm, so it is removed before FForm is
    // destroyed below.
    SetSurInactivite({});
    DefinirRetenueArret(nullptr);
    if (EstService()) DefinirTraceDialogues(nullptr);
    DefinirModeDemon(false);
    if (FFiche) {
      // The former record is registered before this one is destroyed, so that the global
      // registration does not point at a dead object in between.
      EnregistrerFicheGlobales(FFichePrecedente);
      FFiche.reset();
    }
    // Its trace belongs to the traces' unit, which stops after the application's loop.
    FForm.reset();
  }
  TApplicationKy::Finaliser();
}

// ---- Accessors ------------------------------------------------------------------------------------

TApplicationCommuneVelto* ApplicationCommune() {
  auto* Commune = dynamic_cast<TApplicationCommuneVelto*>(ApplicationCourante());
  // Throws instead of returning null, so callers can use the result unchecked. ApplicationServeur
  // below returns null when the instance is of another type, and its callers have to test it.
  if (!Commune) throw std::bad_cast();
  return Commune;
}

TApplicationServeur* ApplicationServeur() {
  return dynamic_cast<TApplicationServeur*>(InstanceApplication);
}

// Lends Action the surroundings a base needs without a running server: the header hooks and a
// temporary record of globals that lives as long as this call. The former hooks and record are put
// back afterwards, and Action's own answer is returned. LectureSeule leaves out the opening of the
// settings.
bool ExecuterHorsService(const std::function<bool()>& Action, bool LectureSeule) {
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  if (!Boucle) throw std::logic_error("a base is made on an event loop");
  ::CodeUtilisateurCourant.Definir("SPR");
  // Opening the settings writes their defaults back.
  if (!LectureSeule) InitialiserRegistre(RemplirVersion);
  const auto EcritureAvant = CrochetEcritureEntete;
  const auto LectureAvant = CrochetLectureEntete;
  CrochetEcritureEntete = EcrireEnteteBase;
  CrochetLectureEntete = LireEnteteBase;
  TFicheGlobales Fiche(*Boucle);
  IFicheGlobales* FicheAvant = EnregistrerFicheGlobales(&Fiche);
  const bool Reussi = Action();
  EnregistrerFicheGlobales(FicheAvant);
  CrochetLectureEntete = LectureAvant;
  CrochetEcritureEntete = EcritureAvant;
  return Reussi;
}

// Returns an exit status, with Erreur filled whenever it is not SortieNormale. The extension is
// replaced, not added: "nord" and "nord.txt" name the same base. A relative path is taken from the
// current directory.
int CreerBaseVide(const std::string& Chemin, std::string& Erreur) {
  const std::string Complet = std::filesystem::absolute(std::filesystem::path(Chemin).replace_extension(ExtensionBase));
  if (std::filesystem::exists(Complet)) {
    Erreur = FormaterTexte(TraduireCle(CLE("KyServeurCreerBaseExiste")), {Complet});
    return SortieConfiguration;
  }
  const std::filesystem::path Dossier = std::filesystem::path(Complet).parent_path();
  std::error_code Code;
  // With an error code the test does not throw: a folder that cannot be examined is reported in
  // the same way as one that does not exist.
  if (!std::filesystem::is_directory(Dossier, Code)) {
    Erreur = FormaterTexte(TraduireCle(CLE("KyServeurCreerBaseSansDossier")), {Dossier.string()});
    return SortieConfiguration;
  }
  const bool Creee = ExecuterHorsService([&] {
    const bool Faite = CreerNouvelleBase(Complet) && SauverBase(true);
    // A new base has no former files: the save's "_ancien" copies of them are no copies of anything.
    if (Faite) SupprimerFichiersBase(NomFichierAncien(Complet));
    // Runs whether or not the base was made, and inside the action, while the header hooks and the
    // temporary record of globals are still in place.
    FermerBase();
    return Faite;
  });
  if (!Creee) Erreur = FormaterTexte(TraduireCle(CLE("KyServeurCreerBaseEchec")), {Complet});
  return Creee ? SortieNormale : SortieConfiguration;
}

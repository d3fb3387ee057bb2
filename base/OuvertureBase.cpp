#include "base/OuvertureBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <fstream>
#include <iterator>
#include <map>

#include "base/ConsoleBase.h"
#include "base/ConversionInterrompue.h"
#include "base/EnteteBase.h"
#include "base/JournalErreurs.h"
#include "base/Sauvegardes.h"
#include "base/TablesBase.h"
#include "model/placement/Sites.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JournalEcritures.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"
#include "runtime/Xi.h"

namespace {

// "Début" and "Fin" of a section of the trace around an operation, however it ends.
class TSectionTrace {
 public:
  explicit TSectionTrace(std::string Nom) : FNom(std::move(Nom)) { TracerTables("D\xE9" "but " + FNom + "."); }
  ~TSectionTrace() { TracerTables("Fin " + FNom + "."); }
  TSectionTrace(const TSectionTrace&) = delete;
  TSectionTrace& operator=(const TSectionTrace&) = delete;

 private:
  std::string FNom;
};


// A question; Defaut answers it when nobody can be asked, and SansPersonne says so in the trace.
int32_t Demander(const std::string& Texte, int32_t Boutons, int32_t Defaut, const std::string& SansPersonne) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.TexteSansPersonne = SansPersonne;
  Demande.Genre = TypeGenreMessage::GM_Confirmation;
  Demande.Boutons = Boutons;
  Demande.ReponseParDefaut = Defaut;
  return AfficherMessage(Demande);
}

// An existing base is never replaced unattended.
bool RemplacementAccepte() {
  return Demander(TraduireCle("SupFichiFichierExisteDeja"), BoutonOui | BoutonNon, ReponseNon,
                  TraduireCle(CLE("SupFichiFichierExisteDejaSansPersonne"))) == ReponseOui;
}

std::string NomBaseComplet(const std::string& Chemin) {
  return ChangerExtension(TPath::CheminAbsolu(TFile::CheminComplet(Chemin)), ExtensionBase);
}

bool MemeBase(const std::string& A, const std::string& B) { return NomsEgauxSansCasse(NomBaseComplet(A), NomBaseComplet(B)); }


// Deletes what a failed copy or save wrote of the base Nom (and of its "_ancien" twin when the base
// is new: a replaced base's twin is the last copy of its data), then gives up its lock, whose file
// goes with it.
void DefaireBaseEcrite(const std::string& Nom, bool Existait) {
  if (!Existait) SupprimerFichiersBase(NomFichierAncien(Nom));
  SupprimerFichiersBase(Nom);
  LibererVerrouBase(Nom);
}

// Reopens the files of the open base after a refusal (its lock is still held).
void RouvrirBase() {
  if (ProfondeurOuverture == 0 && !OuvrirFichiersBase(false, 1))
    TracerTables("La base " + NomBaseCourante + " n'a pu \xEAtre rouverte.");
}

// Closes the files, gives up the lock and frees the tables of a base whose load failed.
void AbandonnerChargement() {
  const std::string Nom = NomBaseCourante;
  if (ChargementBaseEnCours) TerminerChargementBase(nullptr);
  LibererToutesTables();
  FermerFichiersBase(true);
  LibererVerrouBase(Nom);
  EcritureImmediate = true;
}

// The converted files hold the rows in memory: those the load left out are only in the former files,
// which the conversion kept as version copies. Said to the operator (or the person) and in the error
// log, never silently.
void SignalerAbandonsConvertis(const TypeVersion& Lue) {
  const uint32_t Abandonnees = LignesAbandonneesAuChargement();
  if (Abandonnees == 0) return;
  const std::string Ligne = "La base " + NomBaseCourante + " est convertie sans les " + std::to_string(Abandonnees) +
                            " lignes laiss\xE9" "es de c\xF4t\xE9 \xE0 son chargement : elles restent dans ses fichiers "
                            "d'origine, gard\xE9s en copies de version (" +
                            NomFichierVersion(Lue, NomBaseCourante) + ").";
  TracerTables(Ligne);
  if (!PeutDemander()) TracerLigneDialogues(Ligne);
  EcrireJournalErreurs(Ligne + "\r\n");
}

// A base just read that must be converted (an older version, or a conversion asked for) gets its
// upgrades in memory, write-through off, then is written whole in the current layouts and switched
// in one unit (`ConvertirBaseLue`): a stop anywhere leaves the base as it was or completed at the
// next opening, never half converted. False, after one message, when the upgrades threw or the
// conversion failed: the caller abandons the load. Write-through is on after success.
bool ConvertirEnUnBloc(const std::string& Texte) {
  TracerTables("La base " + NomBaseCourante +
               " est convertie, ses fichiers d'origine gard\xE9s en copies de version.");
  EcritureImmediate = false;
  bool MisAJour = true;
  TerminerChargementBase([&] {
    try {
      ExecuterAvecPatience(Texte, MettreAJourBaseChargee);
    } catch (const std::exception& Erreur) {
      MisAJour = false;
      TracerTables("Conversion de la base " + NomBaseCourante +
                   " impossible, la base est intacte : " + Erreur.what() + ".");
      AfficherErreur(TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + NomBaseCourante + " !");
    }
  });
  const TypeVersion Lue = VersionBaseCourante;
  if (!MisAJour || !ConvertirBaseLue()) return false;
  EcritureImmediate = true;
  BaseAConvertir = false;
  SignalerAbandonsConvertis(Lue);
  // Rows made in memory have no identifier until written: a default row that names another made
  // there too (the protected family's sub-families) could not be made. Now written through, they
  // can; a kill before leaves them to the next load, which makes them the same way.
  CreerStructuresParDefaut();
  return true;
}

void DefinirFichierTyx() {
  ConsoleBase().DefinirFichierTyx(true, TPath::ExtraireNomFichier(NomBaseCourante),
                                  TPath::ExtraireRepertoire(NomBaseCourante));
}

void PublierBaseOuverte() {
  ConsoleBase().MemoriserBaseRecente(NomBaseCourante);
  ConsoleBase().RafraichirMenusBasesRecentes();
  ConsoleBase().EnregistrerBaseDuProfil(NomBaseCourante);
}

bool FinitPar(std::string_view Texte, std::string_view Fin) {
  return Texte.size() >= Fin.size() && NomsEgauxSansCasse(Texte.substr(Texte.size() - Fin.size()), Fin);
}

// The fallback copies: a base is opened neither while its "_ancien" copy is another server's base,
// nor from its "_ancien" copy while its main file is.
bool CopiesDeSecoursLibres(const std::string& Chemin) {
  const std::string Ancien = NomFichierAncien(Chemin);
  if (plateforme::FichierExiste(Ancien) && VerrouBaseTenuAilleurs(Ancien)) {
    AfficherErreur(TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + Chemin + " ! " + TraduireCle("SupFichiFichierAncienUtilise"));
    return false;
  }
  constexpr std::string_view SuffixeAncien = "_ancien.smp";
  if (FinitPar(Chemin, SuffixeAncien)) {
    const std::string Original = Chemin.substr(0, Chemin.size() - SuffixeAncien.size()) + ExtensionBase;
    if (plateforme::FichierExiste(Original) && VerrouBaseTenuAilleurs(Original)) {
      AfficherErreur(TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + Chemin + " ! " +
               TraduireCle("SupFichiFichierOriginalUtilise"));
      return false;
    }
  }
  return true;
}

// Write-through forced on for a routine's length, then put back.
class TEcritureForcee {
 public:
  TEcritureForcee() : FAvant(EcritureImmediate) { EcritureImmediate = true; }
  ~TEcritureForcee() { EcritureImmediate = FAvant; }
  TEcritureForcee(const TEcritureForcee&) = delete;
  TEcritureForcee& operator=(const TEcritureForcee&) = delete;

 private:
  bool FAvant;
};

// Rights put in force for a scope, the former provider given back on every exit.
class TDroitsEnPlace {
 public:
  explicit TDroitsEnPlace(IDroitsRequete& Droits) : FAvant(EnregistrerDroitsRequete(&Droits)) {}
  ~TDroitsEnPlace() { EnregistrerDroitsRequete(FAvant); }
  TDroitsEnPlace(const TDroitsEnPlace&) = delete;
  TDroitsEnPlace& operator=(const TDroitsEnPlace&) = delete;

 private:
  IDroitsRequete* FAvant;
};

}  // namespace

// ---- Closing -----------------------------------------------------------------------------------

void FermerBase() {
  const TSectionTrace Section("FermerBase");
  IConsoleBase& Console = ConsoleBase();
  if (BaseChargee || ProfondeurOuverture > 0) {
    Console.DefinirFichierTyx(false, "", "");
    if (ParametresBase) ParametresBase->SetModifie(false);
    const std::string Nom = NomBaseCourante;
    FermerFichiersBase(true);
    LibererVerrouBase(Nom);
    Console.RetrouverUtilisateurCourant();
    LibererToutesTables();
    OublierBilanChargement();
    EcritureImmediate = true;
  }
  Console.FermerJournalModifications();
}

bool FermerBaseAvecConfirmation() {
  IConsoleBase& Console = ConsoleBase();
  if (Console.BaseAEnregistrer() && !Console.ModeExclusif() && !Console.BaseConsultee()) {
    // Saving loses nothing: it is the answer when nobody can be asked.
    const int32_t Reponse = Demander(TraduireCle("SupFichiSauvegardeDernieresModifs"),
                                     BoutonOui | BoutonNon | BoutonAnnuler, ReponseOui,
                                     TraduireCle(CLE("SupFichiSauvegardeSansPersonne")));
    if (Reponse != ReponseOui && Reponse != ReponseNon) return false;
    if (Reponse == ReponseOui && !Console.CommandeEnregistrer()) return false;
  }
  // Whatever the answer, the base closes: left open, its files and lock would stay with the next one.
  FermerBase();
  return true;
}

// ---- Opening -----------------------------------------------------------------------------------

namespace {

// The files the load found damaged, one line each, never silently: to the person at the console or,
// with nobody there, to the operator's log; and to the error log, which keeps them beside the base.
void SignalerBilanChargement() {
  const std::vector<TypeBilanTable>& Bilan = BilanChargement();
  if (Bilan.empty()) return;
  std::string Journal, Texte;
  for (const TypeBilanTable& B : Bilan) {
    const std::string Ligne = TexteBilanTable(B);
    Journal += Ligne + "\r\n";
    Texte += (Texte.empty() ? "" : "\n") + Ligne;
    if (!PeutDemander()) TracerLigneDialogues(Ligne);
  }
  EcrireJournalErreurs(Journal);
  if (PeutDemander()) AfficherMessageOk(Texte, TypeGenreMessage::GM_Avertissement);
}

// What a killed server left in the base's log written into its table files, before they are read.
// A base this process may not write cannot take them: it is refused, never read without them.
bool RejouerJournalBase(const std::string& Chemin) {
  if (JournalAValider(Chemin) && (::access(Chemin.c_str(), W_OK) != 0 || ::access(CheminJournal(Chemin).c_str(), W_OK) != 0)) {
    TracerTables("La base " + Chemin + " est en lecture seule et son journal a des lignes \xE0 rejouer : elle n'est pas ouverte.");
    AfficherErreur(TraduireCle("SupFichiJournalLectureSeule"));
    return false;
  }
  if (RejouerJournal(Chemin).Reussi) return true;
  AfficherErreur(TraduireCle("SupFichiJournalNonRejoue"));
  return false;
}

// An opening rewrites no file whole: what its upgrades changed is on disk already, written through
// row by row or in the converted files. Left marked modified, the base would be saved whole by the
// caller or at the stop, every table rewritten from memory: without the rows the load left out,
// which would then be lost for good and their files copied to "_ancien" for nothing. Rows that
// wait for a file that refused them still ask for a save.
void LaisserOuvertureSansEnregistrement() {
  if (EcrituresEnAttente() == 0) ConsoleBase().MarquerBaseNonModifiee();
}

}  // namespace

bool LireLaBase(const std::string& CheminDonne) {
  const TSectionTrace Section("LireLaBase");
  IConsoleBase& Console = ConsoleBase();
  const std::string Chemin = NomBaseComplet(CheminDonne);
  if (!plateforme::FichierExiste(Chemin)) {
    AfficherErreur(TraduireCle("SupConstLa_base2") + " " + Chemin + " " + TraduireCle("SupFichiNExistePas"));
    return false;
  }
  // The refusals that need no file open come first: the open base stays open.
  if (!CopiesDeSecoursLibres(Chemin)) return false;
  if (VerrouBaseTenuAilleurs(Chemin)) {
    AfficherErreur(TraduireCle("SupFichiPbOuvertureBaseDejaUtilisee"));
    return false;
  }
  if (std::string Raison; !VerifierConversionInterrompue(Chemin, Raison)) {
    SignalerConversionInterrompue(Chemin, Raison);
    return false;
  }
  if (!FermerBaseAvecConfirmation()) return false;
  // A conversion cut short is undone before the header is read: the base is the older one again.
  if (!ReprendreConversionInterrompue(Chemin)) return false;
  if (!RejouerJournalBase(Chemin)) return false;
  if (!CreerFichiersBase(Chemin, 1, false)) return false;
  ReparationNecessaire = false;
  ListeDefautsCours.clear();
  Console.RetrouverUtilisateurCourant();
  if (!OuvrirFichiersBase(true, 1)) {
    AfficherErreur(TraduireCle("SupFichiPbOuvertureBaseDejaUtilisee"));
    return false;
  }
  if (!ChargerBase(CreerToutesTables, "")) {
    AbandonnerChargement();
    return false;
  }
  NomBaseCourante = ChangerExtension(NomBaseCourante, ExtensionBase);
  std::string Texte = TraduireCle("SupFichiLectureDe");
  if (BaseAConvertir || ConversionEnCours) {
    if (!ConvertirEnUnBloc(Texte + " " + TraduireCle("SupFichiPeutEtreLong"))) {
      AbandonnerChargement();
      return false;
    }
  } else {
    EcritureImmediate = true;
    // The rows the reading added (default rows a new base lacks) reach the files before any upgrade
    // or request writes a row that names them: a kill then leaves no reference to a row not on disk.
    TerminerChargementBase([&Texte] {
      EcrireLignesFaitesALaLecture();
      ExecuterAvecPatience(Texte, MettreAJourBaseChargee);
    });
  }
  DefinirFichierTyx();
  SignalerBilanChargement();
  LaisserOuvertureSansEnregistrement();
  if (ReparationNecessaire) MarquerBaseModifiee();
  if (ReparationNecessaire) AfficherErreur(TraduireCle("SupFichiReparationBaseNecessaire"));
  PublierBaseOuverte();
  return true;
}

// ---- Saving ------------------------------------------------------------------------------------

bool SauverBase(bool Silencieux) {
  (void)Silencieux;  // a failure is always told: a save that did not happen must not pass for one
  if (!BaseChargee) return false;
  SupprimerFichierDis();
  if (!EcrireFichiersBase(false)) return false;
  ConsoleBase().MarquerBaseNonModifiee();
  ConsoleBase().SignalerBaseEnregistree();
  return true;
}

bool EnregistrerBaseSous(const std::string& CibleDonnee) {
  if (CibleDonnee.empty() || !BaseChargee) return false;
  const std::string Cible = NomBaseComplet(CibleDonnee);
  const std::string Ancien = NomBaseCourante;
  // Its own name: a plain save, which keeps the former files as "_ancien".
  if (MemeBase(Cible, Ancien)) return SauverBase(false);
  const bool Existait = plateforme::FichierExiste(Cible);
  if (Existait && !RemplacementAccepte()) return false;
  if (!PrendreVerrouBase(Cible, 1)) {
    AfficherErreur(TraduireCle("SupFichiCopieImpossibleBaseDejaUtilisee"));
    return false;
  }
  FermerFichiersBase(true);
  ConsoleBase().RetrouverUtilisateurCourant();
  const auto Refuser = [&](const std::string& Texte, const std::string& Titre) {
    AfficherErreur(Texte, Titre);
    LibererVerrouBase(Cible);
    NomBaseCourante = Ancien;
    RouvrirBase();
    return false;
  };
  if (Existait && !SupprimerFichiersBase(Cible))
    return Refuser(TraduireCle("SupFichiCopieImpossibleBaseDejaUtilisee"), "");
  if (EspaceLibreDisque(Cible) < TailleBase(Ancien))
    return Refuser(TraduireCle("SupFichiImpossiblePlusPlace"), TraduireCle("SupFichiEnregistrementBase"));
  bool Cree = false;
  {
    const TEcritureForcee Forcee;
    Cree = CreerFichiersBase(Cible, 1, false);
  }
  if (Cree && OuvrirFichiersBase(true, 1) && SauverBase(false)) {
    if (!Existait) SupprimerFichiersBase(NomFichierAncien(Cible));
    LibererVerrouBase(Ancien);
    NomBaseCourante = ChangerExtension(NomBaseCourante, ExtensionBase);
    DefinirFichierTyx();
    PublierBaseOuverte();
    return true;
  }
  TracerTables("Enregistrement sous " + Cible + " interrompu : la base " + Ancien + " reste ouverte.");
  FermerFichiersBase(true);
  DefaireBaseEcrite(Cible, Existait);
  NomBaseCourante = Ancien;
  RouvrirBase();
  if (!Cree) AfficherErreur(TraduireCle("SupEnregistrementBaseImpossible") + " " + Cible, TraduireCle("SupFichiEnregistrementBase"));
  return false;
}

// ---- Copies ------------------------------------------------------------------------------------

bool CreerCopieBase(const std::string& CibleDonnee) {
  if (CibleDonnee.empty() || !BaseChargee) return false;
  const std::string Choisi = TPath::CheminAbsolu(TFile::CheminComplet(CibleDonnee));
  // Copying X while X_ancien is open would write the copy's fallback files over the open base.
  if (MemeBase(ChangerExtension(Choisi, "") + "_ancien" + ExtensionBase, NomBaseCourante)) {
    AfficherErreur(TraduireCle("SupFichiImpossibleDeCopier") + TPath::ExtraireNomFichier(Choisi) + ")! \n" +
             TraduireCle("SupFichiChoisirAutreNomOuEnregistrerSous"));
    return false;
  }
  const std::string Cible = NomBaseComplet(Choisi);
  if (MemeBase(Cible, NomBaseCourante)) {
    AfficherErreur(TraduireCle("SupFichiCopieImpossible"));
    return false;
  }
  return CopierBase(Cible, true, TraduireCle("SupFichiCopieDeBase"), TraduireCle("SupFichiCopieImpossiblePlusPlace"));
}

namespace {

// A message of a copy: a self-closing box when DelaiMs is set (nobody waits for an unattended
// backup), else an error box.
void SignalerCopie(const std::string& Texte, const std::string& Titre, int32_t DelaiMs) {
  if (DelaiMs > 0)
    AfficherMessageTemporise(Texte, Titre, DelaiMs, TypeGenreMessage::GM_Erreur, BoutonOk);
  else
    AfficherErreur(Texte, Titre);
}

// The files of the base written at NomBaseCourante (a folder of its own), the header last, with
// their sizes. False when one is missing.
bool FichiersEcrits(std::vector<TypeFichierConverti>& Fichiers) {
  const std::string Dossier = TPath::ExtraireRepertoire(NomBaseCourante);
  const auto Ajouter = [&](const std::string& Chemin) {
    struct stat Etat {};
    if (::lstat(Chemin.c_str(), &Etat) != 0 || !S_ISREG(Etat.st_mode)) return false;
    Fichiers.push_back({TPath::ExtraireNomFichier(Chemin), static_cast<uint64_t>(Etat.st_size)});
    return true;
  };
  for (const int32_t Numero : NumerosFichiersTables) {
    const DescripteurFichierTable* D = Numero == 0 ? nullptr : DescripteurTable(Numero);
    if (!D || EstInscriptionReservee(*D)) continue;
    if (!Ajouter(NomFichierTable(*D))) return false;
  }
  return Ajouter(ChangerExtension(NomBaseCourante, ExtensionBase));
}

// Each file of Fichiers in the folder Dossier, then the folder, made to reach the disk: what a mark
// names must be there whole before any of it is renamed.
bool SynchroniserFichiersEcrits(const std::string& Dossier, const std::vector<TypeFichierConverti>& Fichiers) {
  for (const TypeFichierConverti& F : Fichiers) {
    const int Descripteur = ::open((Dossier + "/" + F.Nom).c_str(), O_RDONLY | O_CLOEXEC);
    if (Descripteur < 0) return false;
    const bool Fait = ::fsync(Descripteur) == 0;
    ::close(Descripteur);
    if (!Fait) return false;
  }
  return Fichiers.empty() || plateforme::SynchroniserDossierDe(Dossier + "/" + Fichiers.front().Nom);
}

}  // namespace

bool CopierBase(const std::string& CibleDonnee, bool Confirmer, const std::string& Titre,
                const std::string& TextePlace, int32_t DelaiMessagesMs) {
  if (!BaseChargee) return false;
  const std::string Cible = NomBaseComplet(CibleDonnee);
  const std::string Courante = NomBaseCourante;
  if (MemeBase(Cible, Courante)) {
    SignalerCopie(TraduireCle("SupFichiCopieImpossible"), "", DelaiMessagesMs);
    return false;
  }
  const bool Existait = plateforme::FichierExiste(Cible);
  if (Existait && Confirmer && !RemplacementAccepte()) return false;
  // The lock file the copy makes is the copy's while it is written, no file of the base: it goes
  // with the lock (a backup or an archive would otherwise carry it).
  const auto RendreVerrou = [&] { LibererVerrouBase(Cible); };
  // The table files hold every row logged, flushed: the copy reads them.
  PointControleEcritures();
  if (!PrendreVerrouBase(Cible, 1)) {
    LibererVerrouBase(Cible);
    SignalerCopie(TraduireCle("SupFichiCopieImpossibleBaseDejaUtilisee"), "", DelaiMessagesMs);
    return false;
  }
  // The former base stays whole until the new copy is complete beside it: room for both is needed.
  if (EspaceLibreDisque(Cible) < TailleBase(Courante)) {
    SignalerCopie(TextePlace, Titre, DelaiMessagesMs);
    RendreVerrou();
    return false;
  }
  // The copy is written whole into a folder of its own beside the target, its files flushed, then a
  // mark naming them is written and they are renamed over the target's, the header last: a stop
  // anywhere leaves the former copy whole (no mark yet) or a mark by which the next copy to that
  // target, or an opening of it, completes the new one. A folder holding other files (a backup
  // folder) never holds two copies' files mixed without that mark.
  const std::string Dossier = CheminDossierConversion(Cible);
  const std::string Ecrite = Dossier + "/" + TPath::ExtraireNomFichier(Cible);
  // A former switch a stop cut short is completed first: until the new mark, the target is whole.
  // One that cannot be completed left no whole copy: the new one replaces it all.
  SupprimerMarquesInachevees(Cible);
  if (ConversionInterrompue(Cible) && !ReprendreConversionInterrompue(Cible)) {
    TracerTables("Copie vers " + Cible + " : la copie interrompue d'avant ne peut \xEAtre achev\xE9" "e, elle est remplac\xE9" "e.");
    SupprimerMarqueurConversion(Cible);
  }
  if (!(SupprimerDossierConversion(Cible) && plateforme::CreerDossiers(Dossier))) {
    RendreVerrou();
    SignalerCopie(TraduireCle("SupEnregistrementBaseImpossible") + " " + Cible, Titre, DelaiMessagesMs);
    return false;
  }
  FermerFichiersBase(true);
  bool Copie = false;
  TypeBasculeConversion Bascule;
  Bascule.Depuis = VersionBaseCourante;
  {
    const TEcritureForcee Forcee;
    if (CreerFichiersBase(Ecrite, 1, false))
      ExecuterAvecPatience(TraduireCle("SupFichiCopieEnCours"), [&Copie] { Copie = ReecrireBase(); });
    if (Copie) {
      SupprimerFichiersBase(NomFichierAncien(Ecrite));
      Copie = FichiersEcrits(Bascule.Fichiers) && SynchroniserFichiersEcrits(Dossier, Bascule.Fichiers);
    }
  }
  NomBaseCourante = Courante;
  std::string Raison;
  bool Renommes = false;
  if (Copie) Copie = EcrireBasculeConversion(Cible, Bascule, Raison);
  if (Copie) {
    Copie = BasculerFichiersBase(Cible, Bascule, nullptr, Raison, Renommes);
    // Once a file is renamed its mark is kept: the next copy or opening completes it. Before, the
    // former copy is whole: the mark goes with the folder.
    if (!Copie && Renommes)
      TracerTables("Copie vers " + Cible + " inachev\xE9" "e (" + Raison +
                   "), sa marque gard\xE9" "e pour l'achever.");
    else if (!Copie)
      SupprimerMarqueurConversion(Cible);
  }
  if (Copie) {
    RendreVerrou();
  } else {
    if (!ConversionInterrompue(Cible)) {
      TracerTables("Copie vers " + Cible + " interrompue" + (Raison.empty() ? "" : " (" + Raison + ")") +
                   " : ce qui en \xE9tait \xE9"
                   "crit est supprim\xE9.");
      SupprimerDossierConversion(Cible);
    }
    RendreVerrou();
    SignalerCopie(TraduireCle("SupEnregistrementBaseImpossible") + " " + Cible, Titre, DelaiMessagesMs);
  }
  RouvrirBase();
  return Copie;
}

// ---- A new base --------------------------------------------------------------------------------

bool CreerNouvelleBase(const std::string& CibleDonnee) {
  IConsoleBase& Console = ConsoleBase();
  if (CibleDonnee.empty()) {
    Console.DefinirBaseServeur("", false);
    Console.DefinirFichierTyx(false, "", "");
    if (ParametresBase) ParametresBase->SetModifie(false);
    Console.EnregistrerBaseDuProfil("");
    return false;
  }
  const std::string Cible = NomBaseComplet(CibleDonnee);
  ConversionEnCours = false;
  const bool Existait = plateforme::FichierExiste(Cible);
  if (Existait && !RemplacementAccepte()) return false;
  // A base another server holds is neither deleted nor replaced; the open base stays open.
  if (VerrouBaseTenuAilleurs(Cible)) {
    AfficherErreur(TraduireCle("SupFichiPbOuvertureBaseDejaUtilisee"));
    return false;
  }
  // The new base replaces the open one in memory: its changes are asked for first.
  if ((BaseChargee || ProfondeurOuverture > 0) && !FermerBaseAvecConfirmation()) return false;
  if (Existait) {
    EnregistrerTablesBase();
    // Deleted only when no other server holds it.
    if (!SupprimerFichiersBase(Cible)) {
      AfficherErreur(TraduireCle("SupFichiPbOuvertureBaseDejaUtilisee"));
      return false;
    }
  }
  // A new base numbers its rows from 1, not from the counters of the base open before, and locks
  // none of the weeks that base locked (its header is written from the parameters in memory).
  CompteursTables.fill(0);
  if (ParametresBase) ParametresBase->SetDomaineVerrouillage(TypeDomaineHebdomadaire{});
  // Nor does it take that base's establishment name into the defaults made as it opens (the web
  // publication's).
  NomEtablissementSPR.clear();
  CreationBaseEnCours = true;
  const bool Lue = RelireBase(Cible);
  if (!Lue && ProfondeurOuverture == 0) {
    // Left set, the flag would make the next load skip its post-load routines.
    CreationBaseEnCours = false;
    AfficherErreur(TraduireCle("SupFichiPbOuvertureBaseDejaUtilisee"));
    return false;
  }
  CreationBaseEnCours = false;
  Console.DefinirBaseServeur(NomBaseCourante, true);
  PublierBaseOuverte();
  return Lue;
}

bool RelireBase(const std::string& CheminDonne) {
  IConsoleBase& Console = ConsoleBase();
  struct TFin {
    ~TFin() { ConversionEnCours = false; }
  } Fin;
  const std::string Chemin = NomBaseComplet(CheminDonne);
  // A new base has no conversion to take up: a mark left at its name goes with its new header.
  if (!CreationBaseEnCours && !ReprendreConversionInterrompue(Chemin)) return false;
  if (!CreationBaseEnCours && !RejouerJournalBase(Chemin)) return false;
  // The missing table files are made in the current layouts.
  EnregistrerTablesBase();
  if (!CreerFichiersBase(Chemin, 1, true)) return false;
  ReparationNecessaire = false;
  ListeDefautsCours.clear();
  Console.RetrouverUtilisateurCourant();
  if (!OuvrirFichiersBase(true, 1)) return false;
  if (!ChargerBase(CreerToutesTables, "")) {
    AbandonnerChargement();
    return false;
  }
  if (BaseAConvertir || ConversionEnCours) {
    NomBaseCourante = ChangerExtension(NomBaseCourante, ExtensionBase);
    if (!ConvertirEnUnBloc(TraduireCle("SupFichiLecturede"))) {
      AbandonnerChargement();
      return false;
    }
    DefinirFichierTyx();
  } else {
    // The default rows of a new base are the base's own, not a user's: made with the server's rights,
    // which a users base without users (the command line's creation) would otherwise refuse.
    TDroitsServeur Serveur;
    const TDroitsEnPlace Droits(Serveur);
    EcritureImmediate = true;
    TerminerChargementBase(nullptr);
    CreerStructuresParDefaut();
    DefinirFichierTyx();
    CreerLibellesHeuresParDefaut();
    InitialiserDemiPension(false);
    InitialiserOptions();
    InitialiserParametresGeneraux();
    Console.DefautsPlacementNouvelleBase();
    PlaceDemiJournee = PlaceDeMidi();
    DossiersSauvegardeParDefaut();
    Console.ProgrammerSauvegarde();
    Console.ProgrammerArchivage();
    EcrirePreferences();
  }
  MarquerBaseModifiee();
  return true;
}

// ---- Merge -------------------------------------------------------------------------------------

std::vector<TypeTableNumerotee>& TablesNumerotees() {
  static std::vector<TypeTableNumerotee> Tables = {
      {CT_SIT, offsetof(TypeSite, Ident), CompteurSites},
      {CT_TSI, offsetof(TypeTrajetSite, Ident), CompteurTrajets},
  };
  return Tables;
}

namespace {

// The store of a table code, null when it has none.
void* MagasinDuCode(int32_t Code, const DescripteurFichierTable** Descripteur) {
  const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)]);
  if (!D || EstInscriptionReservee(*D) || !D->Table || !*D->Table) return nullptr;
  if (Descripteur) *Descripteur = D;
  return *D->Table;
}

// Calls Voir(number) for every row of a numbered table, its position put back.
template <class F>
void ParcourirNumeros(const TypeTableNumerotee& T, F&& Voir) {
  void* Table = MagasinDuCode(T.CodeTable, nullptr);
  if (!Table) return;
  const auto* Ligne = static_cast<const uint8_t*>(Table);
  const uint32_t Courant = XiNumeroCourant(Table);
  for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0))
    Voir(LireLE<uint32_t>(Ligne + T.DecalageNumero));
  XiAllerA(Table, Courant);
}

// While a base is merged, after each row of a numbered table inserted or matched: the row now
// current, written as a file row, must be the merged row. A row of the open base that a merged row
// matched by a unique key (its number, its name) but that differs from it is a collision: the other
// base's references to that number would reach another row. An identical row (the default site of
// both bases) is one row.
constexpr size_t NombreMaximalTablesNumerotees = 16;
bool GCollision = false;
std::string GTableEnCollision;
std::array<TypeTraiterFusion, NombreMaximalTablesNumerotees> GFusionsUnites{};

void ControlerLigneFusionnee(size_t i) {
  const TypeTableNumerotee& T = TablesNumerotees()[i];
  const DescripteurFichierTable* D = nullptr;
  if (void* Table = MagasinDuCode(T.CodeTable, &D); Table && D->ConvertirEcriture && D->Tampon) {
    std::vector<uint8_t> Image(D->TailleLigne, 0);
    const uint32_t Ident = LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + D->DecalageIdent);
    D->ConvertirEcriture(Table, Image.data(), Ident, OperationModification);
    if (std::memcmp(Image.data(), D->Tampon, Image.size()) != 0 && !GCollision) {
      GCollision = true;
      GTableEnCollision = D->Extension;
    }
  }
  if (GFusionsUnites[i]) GFusionsUnites[i]();
}

template <size_t... I>
constexpr std::array<TypeTraiterFusion, sizeof...(I)> Controleurs(std::index_sequence<I...>) {
  return {[] { ControlerLigneFusionnee(I); }...};
}
constexpr auto GControleurs = Controleurs(std::make_index_sequence<NombreMaximalTablesNumerotees>());

// The control above installed on every numbered table for the merge's length, the units' own routine
// called after it.
class TControleFusion {
 public:
  TControleFusion() {
    GCollision = false;
    GTableEnCollision.clear();
    const std::vector<TypeTableNumerotee>& Tables = TablesNumerotees();
    for (size_t i = 0; i < Tables.size() && i < NombreMaximalTablesNumerotees; ++i) {
      DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Tables[i].CodeTable)]);
      if (!D) continue;
      GFusionsUnites[i] = D->TraiterFusion;
      D->TraiterFusion = GControleurs[i];
      FInstalles.push_back(i);
    }
  }
  ~TControleFusion() {
    for (const size_t i : FInstalles)
      if (DescripteurFichierTable* D =
              DescripteurTable(NumerosFichiersTables[static_cast<size_t>(TablesNumerotees()[i].CodeTable)]))
        D->TraiterFusion = GFusionsUnites[i];
    GFusionsUnites.fill(nullptr);
  }
  TControleFusion(const TControleFusion&) = delete;
  TControleFusion& operator=(const TControleFusion&) = delete;

 private:
  std::vector<size_t> FInstalles;
};

// The open base's rows as file rows, by table number and record number, before the merge: after it
// each must read the same. Rows refer to others by identifier in memory, and the merge gives the
// open base's rows other identifiers (the merged file's or none): a row whose file image changed
// now points at another row, or at none.
using TypeImagesTables = std::map<int32_t, std::map<uint32_t, std::vector<uint8_t>>>;

template <class F>
void ParcourirLignesOuvertes(F&& Voir) {
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable* D = DescripteurTable(n);
    if (EstInscriptionReservee(*D) || !D->Table || !*D->Table || !D->ConvertirEcriture) continue;
    Voir(n, *D, *D->Table);
  }
}

std::vector<uint8_t> ImageLigne(const DescripteurFichierTable& D, void* Table) {
  std::vector<uint8_t> Image(D.TailleLigne, 0);
  const uint32_t Ident = LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + D.DecalageIdent);
  D.ConvertirEcriture(Table, Image.data(), Ident, OperationModification);
  return Image;
}

TypeImagesTables ImagesOuvertes() {
  TypeImagesTables Images;
  ParcourirLignesOuvertes([&Images](int32_t n, const DescripteurFichierTable& D, void* Table) {
    const uint32_t Courant = XiNumeroCourant(Table);
    auto& Lignes = Images[n];
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0))
      Lignes[XiNumeroCourant(Table)] = ImageLigne(D, Table);
    XiAllerA(Table, Courant);
  });
  return Images;
}

bool ReferencesIntactes(const TypeImagesTables& Avant) {
  bool Intactes = true;
  ParcourirLignesOuvertes([&](int32_t n, const DescripteurFichierTable& D, void* Table) {
    const auto Lignes = Avant.find(n);
    if (!Intactes || Lignes == Avant.end()) return;
    const uint32_t Courant = XiNumeroCourant(Table);
    for (const auto& [Enregistrement, Image] : Lignes->second) {
      if (XiAllerA(Table, Enregistrement) && ImageLigne(D, Table) == Image) continue;
      TracerTables("Fusion refus\xE9" "e : une ligne de la table " + D.Extension +
                   " d\xE9signerait une autre ligne apr\xE8s la fusion.");
      Intactes = false;
      break;
    }
    XiAllerA(Table, Courant);
  });
  return Intactes;
}

// After the merge's read: False when a merged row collided or a number is held twice. The counters
// move past the merged numbers.
bool NumerosDisjoints() {
  if (GCollision) {
    TracerTables("Fusion refus\xE9" "e : num\xE9ros d\xE9j\xE0 utilis\xE9s dans la table " + GTableEnCollision + ".");
    return false;
  }
  for (const TypeTableNumerotee& T : TablesNumerotees()) {
    std::map<uint32_t, int32_t> Vus;
    bool Disjoints = true;
    uint32_t Maximum = 0;
    ParcourirNumeros(T, [&](uint32_t Numero) {
      if (Numero == 0) return;
      Maximum = std::max(Maximum, Numero);
      if (++Vus[Numero] > 1) Disjoints = false;
    });
    if (!Disjoints) {
      TracerTables(std::string("Fusion refus\xE9" "e : num\xE9ros en double dans la table ") +
                   ExtensionsTables[static_cast<size_t>(T.CodeTable)] + ".");
      return false;
    }
    uint32_t& Compteur = CompteursTables[static_cast<size_t>(T.Compteur)];
    Compteur = std::max(Compteur, Maximum);
  }
  return true;
}

// The other base's rows are read in the current layouts and placed in the current grid: its header
// must be of the current layout and its grid the open base's.
bool EnteteFusionnable(const std::string& Chemin, std::string& Raison) {
  constexpr std::streamoff TailleMaximale = 1 << 20;
  std::ifstream Flux(Chemin, std::ios::binary);
  Flux.seekg(0, std::ios::end);
  const std::streamoff Taille = Flux ? static_cast<std::streamoff>(Flux.tellg()) : -1;
  if (Taille < 0 || Taille > TailleMaximale) {
    Raison = "en-t\xEAte de " + Chemin + " illisible";
    return false;
  }
  Flux.seekg(0);
  const std::vector<uint8_t> Octets((std::istreambuf_iterator<char>(Flux)), std::istreambuf_iterator<char>());
  const TypeDecodageEntete Lu = DecoderEnteteBase(Octets);
  if (Lu.Motif != 0 || Lu.BaseAConvertir) {
    Raison = "en-t\xEAte de " + Chemin + " refus\xE9 ou d'une version ant\xE9rieure " + Lu.Raison;
    return false;
  }
  if (Lu.Entete.NombrePlacesParJour != NombrePlacesParJour || Lu.Entete.NombreJours != NombreJours) {
    Raison = "la grille de " + Chemin + " n'est pas celle de la base ouverte";
    return false;
  }
  return true;
}

}  // namespace

bool FusionnerBase(const std::string& CheminDonne) {
  IConsoleBase& Console = ConsoleBase();
  if (!BaseChargee) return false;
  const auto Refuser = [](const char* Cle, const std::string& Raison) {
    TracerTables("Fusion refus\xE9" "e : " + Raison + ".");
    AfficherErreur(TraduireCle(Cle), TraduireCle("SupFichiFusionDeLaBase"));
    return false;
  };
  if (Console.ServeurActif()) return Refuser("SupFichiFusionImpossibleServeurActif", "le serveur de donn\xE9" "es est actif");
  if (Console.BaseAEnregistrer())
    return Refuser("SupFichiFusionImpossibleBaseModifiee", "la base ouverte a des modifications non enregistr\xE9" "es");
  const std::string Chemin = NomBaseComplet(CheminDonne);
  if (!plateforme::FichierExiste(Chemin)) {
    AfficherErreur(TraduireCle("SupConstLa_base2") + " " + Chemin + " " + TraduireCle("SupFichiNExistePas"));
    return false;
  }
  if (MemeBase(Chemin, NomBaseCourante)) return Refuser("SupFichiFusionImpossibleNumeros", "la base ouverte elle-m\xEAme");
  // Its files may mix two layouts: only an opening, which restores it, may read it.
  if (ConversionInterrompue(Chemin))
    return Refuser("SupFichiFusionImpossibleConversionInterrompue", Chemin + " : sa conversion a \xE9t\xE9 interrompue");
  // Rows its log holds are not in its files yet: only an opening, which writes them, may read it.
  if (JournalAValider(Chemin))
    return Refuser("SupFichiFusionImpossibleJournal", Chemin + " : son journal a des lignes \xE0 rejouer");
  if (std::string Raison; !EnteteFusionnable(Chemin, Raison)) return Refuser("SupFichiFusionImpossibleLecture", Raison);
  // The other base is read, never written by another server meanwhile.
  const bool VerrouDejaTenu = VerrouBaseDetenu(Chemin);
  if (!PrendreVerrouBase(Chemin, 0)) return Refuser("SupFichiFusionImpossibleLecture", Chemin + " est tenue ailleurs");
  const auto RendreVerrou = [&] {
    if (!VerrouDejaTenu) LibererVerrouBase(Chemin);
  };

  // The journeys are set aside by their sites' identifiers and put back after the read, on the rows
  // the sites then have: their own rows are not compared.
  TypeImagesTables ImagesAvant = ImagesOuvertes();
  ImagesAvant.erase(NumerosFichiersTables[static_cast<size_t>(CT_TSI)]);
  MemoriserToutesTables();
  const auto CompteursAvant = CompteursTables;
  const std::string Courante = NomBaseCourante;
  const bool EcritureAvant = EcritureImmediate;

  bool Lue = false;
  std::vector<TypeTrajetDeCote> DeCote;
  {
    // Only the table files are read; the other base's header and files stay as they are.
    NomBaseCourante = Chemin;
    ReparationNecessaire = false;
    ChargementInterrompu = false;
    EcritureImmediate = false;
    FusionEnCours = true;
    DeCote = MettreTrajetsDeCote();
    const TControleFusion Controle;
    try {
      ExecuterAvecPatience(TraduireCle("SupFichiFusionDeLaBase") + " " +
                               TPath::ExtraireNomFichier(ChangerExtension(Chemin, "")),
                           LireTablesInscrites);
      Lue = !ChargementInterrompu;
    } catch (const std::exception& Erreur) {
      TracerTables(std::string("Fusion interrompue : ") + Erreur.what() + ".");
    }
    FusionEnCours = false;
    ChargementInterrompu = false;
    EcritureImmediate = EcritureAvant;
    NomBaseCourante = Courante;
  }
  RendreVerrou();
  const auto Remettre = [&] {
    RestaurerToutesTables();
    CompteursTables = CompteursAvant;
  };
  if (!Lue) {
    Remettre();
    return Refuser("SupFichiFusionImpossibleLecture", Chemin + " illisible");
  }
  if (!NumerosDisjoints() || !TrajetsDeCoteDisjoints(DeCote)) {
    Remettre();
    return Refuser("SupFichiFusionImpossibleNumeros", "num\xE9ros en collision");
  }
  if (!ReferencesIntactes(ImagesAvant)) {
    Remettre();
    return Refuser("SupFichiFusionImpossibleReferences", "r\xE9" "f\xE9rences d\xE9plac\xE9" "es");
  }
  // Every added row gets its slot in the files; then the journeys set aside come back on the rows
  // their sites now have, and the base is saved with them.
  if (SauverBase(false)) {
    if (!RemettreTrajets(DeCote)) TracerTables("Fusion : des trajets n'ont pas pu \xEAtre remis.");
    if (TableTrajetsSites.NombreLignes() == 0) return true;
    MarquerBaseModifiee();
    return SauverBase(false);
  }
  // The files of the tables already rewritten hold the merged rows: the tables as before are
  // written again.
  Remettre();
  MarquerBaseModifiee();
  SauverBase(false);
  return false;
}

// ---- Sizes -------------------------------------------------------------------------------------

uint64_t TailleBase(const std::string& Chemin) {
  const std::string Complet = TPath::CheminAbsolu(TFile::CheminComplet(Chemin));
  const std::string Dossier = TPath::ExtraireRepertoire(Complet);
  const std::string Prefixe = TPath::ExtraireNomFichier(ChangerExtension(Complet, "")) + ".";
  plateforme::TDossierOuvert Ouvert;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Ouvert.Ouvrir(Dossier.empty() ? "." : Dossier) || !Ouvert.Lister(Entrees)) return 0;
  uint64_t Total = 0;
  for (const auto& Entree : Entrees) {
    if (Entree.Dossier || Entree.Nom.size() < Prefixe.size() ||
        !NomsEgauxSansCasse(std::string_view(Entree.Nom).substr(0, Prefixe.size()), Prefixe))
      continue;
    struct stat Etat {};
    if (::stat((Dossier + Entree.Nom).c_str(), &Etat) == 0 && S_ISREG(Etat.st_mode))
      Total += static_cast<uint64_t>(Etat.st_size);
  }
  return Total;
}

namespace {
TypeSondeEspaceLibre GSondeEspaceLibre = nullptr;
}  // namespace

TypeSondeEspaceLibre DefinirSondeEspaceLibre(TypeSondeEspaceLibre Sonde) {
  return std::exchange(GSondeEspaceLibre, Sonde);
}

uint64_t EspaceLibreDisque(const std::string& Chemin) {
  if (GSondeEspaceLibre) return GSondeEspaceLibre(Chemin);
  std::string Dossier = TPath::ExtraireRepertoire(TPath::CheminAbsolu(TFile::CheminComplet(Chemin)));
  if (Dossier.empty()) Dossier = ".";
  struct statvfs Etat {};
  if (::statvfs(Dossier.c_str(), &Etat) != 0) return 0;
  return static_cast<uint64_t>(Etat.f_bavail) * static_cast<uint64_t>(Etat.f_frsize);
}

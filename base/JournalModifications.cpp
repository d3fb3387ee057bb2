/*
 * Keeps a tab-separated text journal of the changes made to the loaded base, one file a day in a
 * folder beside the base. Each Journaliser method checks `ConserverTrace`, builds a row with
 * `Entete`, fills further columns where it has any, and hands it to `EcrireLigne`, which appends
 * it to the open descriptor. `OuvrirJournal` picks the file from today's date and, when it had to
 * create it, purges the oldest ones. `ArreterJournal` closes and reopens so that writing moves on
 * to the new day's file. A journal is writable while open and made read-only by `FermerJournal`.
 */
#include "base/JournalModifications.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/Sauvegardes.h"
#include "base/VerificationBase.h"
#include "model/resources/Cours.h"
#include "model/resources/TextesCours.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/NomCommande.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/TablesUnite.h"
#include "model/tables/Voisinage.h"
#include "platform/Dossiers.h"
#include "platform/FichierPropre.h"
#include "runtime/Unites.h"
#include "runtime/Xi.h"

namespace {

constexpr int32_t DelaiMessagesMs = 5000;
// Owner-only, open or closed: a journal names who changed what.
constexpr mode_t LectureSeule = 0400, Inscriptible = 0600;
constexpr int64_t MsParJour = 86400000;

TJournalModifications GJournal;
IJournalModifications* GJournalPrecedent = nullptr;

void Tracer(const std::string& Texte) {
  TracerTables("Journal des modifications : " + Texte);
}

// The remainder keeps the last two digits, so 2025 gives "25" and 7 gives "07"; the buffer has
// room for them and the final zero.
std::string DeuxChiffres(int Valeur) {
  char Texte[4];
  std::snprintf(Texte, sizeof Texte, "%02d", Valeur % 100);
  return Texte;
}

std::string DossierCourant() {
  return DossierJournalModifications(NomBaseCourante);
}

// A non-folder entry whose name holds a "-" is a journal, as far as counting goes.
bool EstJournal(const plateforme::TypeEntreeDossier& Entree) {
  return !Entree.Dossier && Entree.Nom.find('-') != std::string::npos;
}

void DireEchecSuppression() {
  AfficherMessageTemporise(TraduireCle("SupJournalPbSurvenuLorsDestruction"), "", DelaiMessagesMs,
                           TypeGenreMessage::GM_Avertissement, BoutonOk);
}

}  // namespace

// "/data/Ecole.SMP" gives "/data/Journal_Ecole". The folder part is split off first, so a dot in a
// folder's name does not cut the path; the base's own name stops at its first dot. A bare name
// gives a relative folder, and an empty name gives an empty result, which `OuvrirJournal` and
// `PurgerJournaux` test before doing anything.
std::string DossierJournalModifications(const std::string& NomBase) {
  if (NomBase.empty()) return {};
  const size_t Separateur = NomBase.find_last_of("/\\");
  const std::string Dossier =
      Separateur == std::string::npos ? std::string() : NomBase.substr(0, Separateur + 1);
  const std::string Nom = NomBase.substr(Dossier.size());
  return Dossier + "Journal_" + Nom.substr(0, Nom.find('.'));
}

// 7 March 2025 gives "25-03-07.Txt". `DateJournal` reads this same form back when choosing what to
// delete, so the two must change together.
std::string NomJournalDuJour(TypeDateHeure Date) {
  int Annee = 0, Mois = 0, Jour = 0;
  DecoderDate(Date, Annee, Mois, Jour);
  return DeuxChiffres(Annee) + "-" + DeuxChiffres(Mois) + "-" + DeuxChiffres(Jour) + ".Txt";
}

bool DateJournal(const std::string& Nom, TypeDateHeure& Date) {
  const std::string Radical = Nom.substr(0, Nom.find('.'));
  // Exactly "yy-mm-dd": two digits, a dash, two digits, a dash, two digits.
  if (Radical.size() != 8 || Radical[2] != '-' || Radical[5] != '-') return false;
  // Field i starts at character 3 * i, that is 0, 3 and 6, the dashes standing between at 2 and 5.
  int Valeurs[3] = {};
  for (int i = 0; i < 3; ++i) {
    const char A = Radical[static_cast<size_t>(3 * i)], B = Radical[static_cast<size_t>(3 * i + 1)];
    if (A < '0' || A > '9' || B < '0' || B > '9') return false;
    Valeurs[i] = (A - '0') * 10 + (B - '0');
  }
  // The two-digit year is always taken in the 2000s: "25-03-07" is 2025. The digits alone do not
  // make a date, so the encoder's answer decides the result.
  return EssayerEncoderDate(2000 + Valeurs[0], Valeurs[1], Valeurs[2], Date);
}

// The result leads to one minute past midnight, when the date has surely changed and reopening
// picks the new day's name. At 23:00 it is 3600000 + 60000 ms.
uint32_t IntervalleTimerJournal(TypeDateHeure Maintenant) {
  // The time left until tomorrow 00:00, to the millisecond; at midnight itself that is no time at
  // all, the minute after being then the next.
  const int64_t Restant =
      std::llround((std::floor(Maintenant) + 1 - Maintenant) * static_cast<double>(MsParJour)) % MsParJour;
  return static_cast<uint32_t>(Restant + 60000);
}

// ---- TJournalModifications ------------------------------------------------------------------------

TJournalModifications::~TJournalModifications() {
  // Also at the program's exit, when the trace may be gone: the descriptor alone.
  if (FDescripteur >= 0) ::close(FDescripteur);
}

void TJournalModifications::ReinitialiserVerificationBase() {
  ReinitialiserBlocVerification();
}

// Despite its name this is a restart: the journal stays closed only when tracing is off or no base
// is loaded. Otherwise it is reopened under today's name.
void TJournalModifications::ArreterJournal() {
  IConsoleBase& Console = ConsoleBase();
  Console.ProgrammerTimerJournal(0);
  FermerJournal();
  if (!ConserverTrace || !BaseChargee || NomBaseCourante.empty()) return;
  OuvrirJournal();
  // The result of the opening is not tested, so the timer is set for the next day even after a
  // failure.
  Console.ProgrammerTimerJournal(IntervalleTimerJournal(MaintenantBoucle()));
}

// A folder that cannot be opened or listed counts as holding no journal, which is the normal case
// before the first opening creates it.
int32_t TJournalModifications::CompterJournaux() const {
  plateforme::TDossierOuvert Dossier;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Dossier.Ouvrir(DossierCourant()) || !Dossier.Lister(Entrees)) return 0;
  return static_cast<int32_t>(std::count_if(Entrees.begin(), Entrees.end(), EstJournal));
}

bool TJournalModifications::OuvrirJournal() {
  FNombreJournaux = CompterJournaux();
  FermerJournal();
  const std::string Dossier = DossierCourant();
  if (Dossier.empty()) return false;
  const TypeDateHeure Maintenant = MaintenantBoucle();
  const std::string Nom = Dossier + "/" + NomJournalDuJour(Maintenant);
  int Erreur = 0;
  std::string Motif;
  bool Cree = false;
  if (!plateforme::CreerDossiers(Dossier)) {
    // Read at once, before another system call can replace it.
    Erreur = errno;
  } else {
    // A journal left read-only is made writable again; a new one is made writable. Neither is ever
    // reached through a link planted under its name, nor taken from another account.
    plateforme::TypeEchecFichierPropre Echec;
    // A closed journal has mode 0400, which refuses writing even to its owner, so it is first
    // opened for reading, only to change its mode through that descriptor. A failure here is just
    // traced: the opening for writing below decides.
    if (const int Lu = plateforme::OuvrirFichierPropre(Nom, O_RDONLY, 0, Echec); Lu >= 0) {
      struct stat Etat {};
      if (::fstat(Lu, &Etat) != 0 || Etat.st_uid != ::geteuid() || ::fchmod(Lu, Inscriptible) != 0)
        Tracer("droits de " + Nom + " inchang\xE9s.");
      ::close(Lu);
    }
    FDescripteur = plateforme::OuvrirFichierPropre(Nom, O_WRONLY | O_APPEND, 0, Echec);
    if (FDescripteur < 0 && Echec.Refus == plateforme::TypeRefusFichierPropre::RFP_Systeme && Echec.Code == ENOENT) {
      // Creation is tried only when the file was found missing, and O_EXCL makes it fail if the
      // name has appeared since, so `Cree` is true only for a file made by this very call.
      FDescripteur = plateforme::OuvrirFichierPropre(Nom, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, Inscriptible, Echec);
      Cree = FDescripteur >= 0;
    }
    if (FDescripteur < 0) Motif = plateforme::TexteEchecFichierPropre(Nom, Echec);
  }
  if (FDescripteur < 0) {
    Tracer(Motif.empty() ? Nom + " ne peut \xEAtre ouvert (" + std::strerror(Erreur) + ")." : Motif + ".");
    // The trace above is written at every failure, but the flag keeps the message from being shown
    // again for each later change that tries to open the journal.
    if (!FAverti) {
      FAverti = true;
      AfficherMessageTemporise(TraduireCle("SupJournalPbOuvertureJournal"),
                               TraduireCle("SupJournalPbOuvertureJournalTitre"), DelaiMessagesMs,
                               TypeGenreMessage::GM_Avertissement, BoutonOk);
    }
    return false;
  }
  FNomFichier = Nom;
  int Annee = 0, Mois = 0, Jour = 0;
  DecoderDate(Maintenant, Annee, Mois, Jour);
  FDateTexte = DeuxChiffres(Jour) + "/" + DeuxChiffres(Mois) + "/" + DeuxChiffres(Annee);
  // Reopening an existing file leaves the number of journals as it was; only a new one can push it
  // past the limit.
  if (Cree) {
    ++FNombreJournaux;
    PurgerJournaux();
  }
  return true;
}

void TJournalModifications::FermerJournal() {
  if (FDescripteur >= 0) {
    // Through the open file: the name may meanwhile be a link planted in its place.
    if (::fchmod(FDescripteur, LectureSeule) != 0) Tracer(FNomFichier + " n'a pu \xEAtre mis en lecture seule.");
    ::close(FDescripteur);
    // Marks the journal closed, so that a second call does nothing and the destructor does not
    // close the same number again.
    FDescripteur = -1;
  }
}

void TJournalModifications::PurgerJournaux() {
  if (DossierCourant().empty()) return;
  FNombreJournaux = CompterJournaux();
  // The limit counts files, not elapsed days: with 3 and five journals, the two oldest go however
  // far apart their dates are. At least one is kept, even for a setting of zero or less.
  const int32_t Garder = std::max<int32_t>(JoursConservationJournal, 1);
  // Each success lowers the count by one and the first failure ends the loop, so a file that
  // cannot be removed does not make it run forever.
  while (FNombreJournaux > Garder)
    if (!SupprimerPlusAncienJournal()) break;
}

bool TJournalModifications::SupprimerPlusAncienJournal() {
  plateforme::TDossierOuvert Dossier;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  std::string Choisi;
  if (Dossier.Ouvrir(DossierCourant()) && Dossier.Lister(Entrees)) {
    // The open journal is excluded by its name, since its date alone would let it be chosen.
    const std::string Ouvert = this->Ouvert() ? FNomFichier.substr(FNomFichier.find_last_of('/') + 1) : "";
    // Starting from today at 00:00 leaves out journals dated in the future; the `<=` below still
    // admits one dated today that is not open.
    TypeDateHeure PlusAncienne = std::floor(MaintenantBoucle());
    for (const plateforme::TypeEntreeDossier& Entree : Entrees) {
      TypeDateHeure Date = 0;
      // Counting accepts a name with any dash, but only a name that reads as a date can be chosen
      // here.
      if (!EstJournal(Entree) || Entree.Nom == Ouvert || !DateJournal(Entree.Nom, Date)) continue;
      if (Date <= PlusAncienne) {
        PlusAncienne = Date;
        Choisi = Entree.Nom;
      }
    }
  }
  if (Choisi.empty() || !Dossier.SupprimerFichier(Choisi)) {
    Tracer(Choisi.empty()
               ? "aucun journal \xE0 supprimer parmi " + std::to_string(FNombreJournaux) + "."
               : Choisi + " ne peut \xEAtre supprim\xE9 (" + std::strerror(Dossier.Erreur()) + ").");
    DireEchecSuppression();
    return false;
  }
  --FNombreJournaux;
  return true;
}

// Fills columns 0 to 3 (date, time, command, user) and leaves the others empty for the caller. The
// clock is read once, so date and time agree even across midnight.
TJournalModifications::TypeChamps TJournalModifications::Entete(const std::string& Commande) {
  const TypeDateHeure Maintenant = MaintenantBoucle();
  int Annee = 0, Mois = 0, Jour = 0, Heure = 0, Minute = 0, Seconde = 0, Milli = 0;
  DecoderDate(Maintenant, Annee, Mois, Jour);
  DecoderHeure(Maintenant, Heure, Minute, Seconde, Milli);
  TypeChamps Champs;
  Champs[0] = DeuxChiffres(Jour) + "/" + DeuxChiffres(Mois) + "/" + DeuxChiffres(Annee);
  Champs[1] = DeuxChiffres(Heure) + ":" + DeuxChiffres(Minute) + ":" + DeuxChiffres(Seconde);
  Champs[2] = Commande;
  Champs[3] = DroitsRequete().CodeUtilisateurCourant();
  // With no current user, the change is put down to the server itself.
  if (Champs[3].empty()) Champs[3] = TDroitsServeur::CodeServeur;
  return Champs;
}

// Does nothing without an open journal, which `JournaliserCommande` relies on after a failed
// opening. The caller's fields are themselves cleaned, then joined by tabs and ended by CR LF,
// empty ones included, so every row has the same number of columns.
void TJournalModifications::EcrireLigne(TypeChamps& Champs) {
  if (FDescripteur < 0) return;
  std::string Ligne;
  for (size_t i = 0; i < Champs.size(); ++i) {
    // A separator inside a field would shift every field after it.
    std::replace_if(
        Champs[i].begin(), Champs[i].end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    Ligne += Champs[i];
    Ligne += i + 1 < Champs.size() ? "\t" : "\r\n";
  }
  size_t Ecrits = 0;
  // A write may take only part of the row, so the loop goes on from the bytes already written and
  // retries after a signal.
  while (Ecrits < Ligne.size()) {
    const ssize_t n = ::write(FDescripteur, Ligne.data() + Ecrits, Ligne.size() - Ecrits);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Tracer(
          "ligne non \xE9"
          "crite dans " +
          FNomFichier + " (" + std::strerror(n < 0 ? errno : ENOSPC) + ").");
      return;
    }
    Ecrits += static_cast<size_t>(n);
  }
}

// The numbers in `Ensemble` are courses or course relations according to `Genre`; a relation is
// first turned into its course. One row is written per number found, so two relations of one
// course give two rows.
void TJournalModifications::JournaliserModification(uint8_t Genre, CodeCommandeModification Code,
                                                    std::span<const uint32_t> Ensemble) {
  if (!ConserverTrace || (Genre != JournalCours && Genre != JournalRelationsCours)) return;
  if (!Ouvert()) OuvrirJournal();
  if (!Ouvert() || !TableCours.Existe() || (Genre == JournalRelationsCours && !TableRelationsCours.Existe()))
    return;
  const std::string Commande = NomCommande(Code);
  // Both are made before the loop moves the tables' current rows and last until the function
  // returns.
  const TRetourPosition RetourCours(TableCours);
  const TRetourPosition RetourRelations(TableRelationsCours);
  for (const uint32_t Numero : Ensemble) {
    uint32_t Cours = Numero;
    if (Genre == JournalRelationsCours) {
      if (!XiAllerA(TableRelationsCours.Magasin(), Numero)) continue;
      Cours = TableRelationsCours.Ligne().Cours;
    }
    // The texts below take no course number: they rest on the current row set here. A number no
    // longer in the table is passed by without a row.
    if (!XiAllerA(TableCours.Magasin(), Cours)) continue;
    TypeChamps Champs = Entete(Commande);
    uint8_t Genres = 0;
    Champs[4] = TexteMatiereCours();
    Champs[5] = TexteDureeCours();
    Champs[6] = TexteProfesseursCours(DomaineToutesSemaines, 0);
    Champs[7] = TexteGroupesCours(DomaineToutesSemaines, false, false, Genres, false);
    Champs[8] = TexteSallesCours(DomaineToutesSemaines, 0);
    Champs[9] = TexteSemainesCours(DomaineToutesSemaines);
    Champs[10] = std::to_string(TableCours.Ligne().NombreSemaines);
    Champs[11] = TextePonderationCours(false);
    EcrireLigne(Champs);
  }
}

void TJournalModifications::JournaliserCommande(CodeCommandeModification Code) {
  if (!ConserverTrace) return;
  if (!Ouvert()) OuvrirJournal();
  TypeChamps Champs = Entete(NomCommande(Code));
  EcrireLigne(Champs);
}

// Unlike the other two, this one never opens a journal: it writes only in one already open.
// `Enregistre` counts only on leaving, where it chooses the text of the last column filled.
void TJournalModifications::JournaliserModeExclusif(bool Entree, bool Enregistre) {
  if (!ConserverTrace || !Ouvert()) return;
  TypeChamps Champs = Entete("");
  Champs[4] = TraduireCle(Entree ? "SupJournalRentreModeUsageExclusif" : "SupJournalQuitteModeUsageExclusif");
  if (!Entree)
    Champs[11] = TraduireCle(Enregistre ? "SupJournalEnregistrementModifications"
                                        : "SupJournalNonEnregistrementModifications");
  EcrireLigne(Champs);
}

// ---- The unit ------------------------------------------------------------------------------------

TJournalModifications& JournalModifications() {
  return GJournal;
}

void InitialiserUniteJournalModifications() {
  TracerModule("Initialisation du module JournalModifications.");
  // The journal registered before is kept so that finalising can put it back.
  GJournalPrecedent = EnregistrerJournalModifications(&GJournal);
}

void FinaliserUniteJournalModifications() {
  TracerModule("Finalisation du module JournalModifications.");
  // Closing here, rather than leaving it to the destructor, is what makes the last journal
  // read-only, and it is done while tracing still works.
  GJournal.FermerJournal();
  EnregistrerJournalModifications(GJournalPrecedent);
  GJournalPrecedent = nullptr;
}

#include "model/tables/EcritureLignes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JournalEcritures.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "platform/FluxFichier.h"
#include "runtime/Memoire.h"
#include "runtime/Registre.h"
#include "runtime/Unites.h"
#include "runtime/Xi.h"

namespace {

TypeSynchronisationEcritures GMode = TypeSynchronisationEcritures::SE_ParRequete;
// The command stack's hook before this unit took it, put back at its stop.
TypeSurRetourProfondeurNulle GCrochetAvant = nullptr;

// A checkpoint flushes the table files whatever the policy: the log is emptied after it.
bool GPointControle = false;

bool Synchronise() { return GMode != TypeSynchronisationEcritures::SE_Aucune || GPointControle; }

// The write-ahead log (model/tables/JournalEcritures.h), when the program asks for it.
bool GJournalDemande = false;
TJournalEcritures GJournal;
bool GJournalEnEchec = false;
// A write of the log failed during this turn: its rows go to their files as without the log.
bool GLotCasse = false;
// A checkpoint comes after this many batches or bytes of log, or a while after the last batch.
// Policy 0 flushes nothing per turn: a checkpoint's flushes would be its only ones, every 64 short
// requests a stall of several; it waits for the bytes, which bound the rows held in memory and the
// replay of the next opening as much.
constexpr uint32_t LotsParPointControle = 64;
constexpr uint64_t OctetsParPointControle = 1u << 20;
bool PointControleDu() {
  return (GMode != TypeSynchronisationEcritures::SE_Aucune && GJournal.Lots() >= LotsParPointControle) ||
         GJournal.Taille() >= OctetsParPointControle;
}
std::chrono::steady_clock::time_point GDernierLot;

// The rows of the turn, in order, waiting for the log's flush before they are written in place.
struct TypeLigneDifferee {
  DescripteurFichierTable* Table;
  uint32_t Slot;
  size_t Debut;
};
std::vector<TypeLigneDifferee> GDifferees;
std::vector<uint8_t> GOctetsDifferes;

// A request that can be undone (model/tables/AnnulationRequete.h): its rows wait with the turn's,
// from these marks on, log or not; what each took or gave of its table's slots is noted so that an
// undo gives it back. Rows of it written out before its end (a checkpoint, a whole rewrite inside it)
// make it irreversible.
bool GAnnulable = false;
bool GEcrituresIrreversibles = false;
size_t GMarqueDifferees = 0;
TJournalEcritures::TypeMarque GMarqueJournal;
struct TypeNoteSlot {
  DescripteurFichierTable* Table;
  uint32_t Slot;
  uint32_t NombreEmplacements;  // before
  bool PrisDesLibres;           // a new row took a free slot
  bool Libere;                  // a deletion freed the slot
  bool AttenteEffacee;          // an older image of the slot was waiting: kept in Attente
  std::vector<uint8_t> Attente;
};
std::vector<TypeNoteSlot> GNotesSlots;

// Changes each time the request's rows or notes so far are kept or written out: a mark taken before
// cannot be gone back to.
uint64_t GEpoqueEcritures = 0;

bool RequeteEnAttente() { return GAnnulable && (GDifferees.size() > GMarqueDifferees || !GNotesSlots.empty()); }

std::string NomTable(const DescripteurFichierTable& D) { return "Table " + D.Extension; }

// A failure of the table's file: traced once until a write succeeds again; the base is marked
// modified at each, so that the rows waiting reach the file at the next save at the latest.
void Echouer(DescripteurFichierTable& D, const std::string& Motif) {
  if (!D.Ecritures.EnEchec)
    TracerTables(NomTable(D) + " : " + Motif + " ; les lignes attendent d'\xEAtre \xE9" "crites.");
  D.Ecritures.EnEchec = true;
  MarquerBaseModifiee();
}

void Reussir(DescripteurFichierTable& D) {
  if (!D.Ecritures.EnEchec) return;
  D.Ecritures.EnEchec = false;
  TracerTables(NomTable(D) + " : les lignes en attente sont \xE9" "crites.");
}

// The row goes to the waiting set unless a later image of its slot is already there.
void Attendre(TypeEcrituresTable& E, uint32_t Slot, std::span<const uint8_t> Ligne) {
  E.EnAttente.try_emplace(Slot, Ligne.begin(), Ligne.end());
}

// The rows written since the last sync could not be made durable: they wait, the latest image of a
// slot first.
void NonSynchronisesEnAttente(DescripteurFichierTable& D) {
  TypeEcrituresTable& E = D.Ecritures;
  const size_t S = D.TailleLigne;
  for (size_t i = E.SlotsNonSynchronises.size(); i-- > 0;)
    Attendre(E, E.SlotsNonSynchronises[i], std::span(E.LignesNonSynchronisees).subspan(i * S, S));
  E.SlotsNonSynchronises.clear();
  E.LignesNonSynchronisees.clear();
}

bool SynchroniserTable(DescripteurFichierTable& D, bool Reouvrir = true);

// The device and inode of each table's file as the write-through opened it: the file it holds open.
std::unordered_map<const DescripteurFichierTable*, plateforme::TypeEmpreinteFichier> GIdentites;

void RetenirIdentite(const DescripteurFichierTable& D) {
  GIdentites[&D] = plateforme::EmpreinteFichier(D.Ecritures.Fichier.Flux->Chemin());
}

// True when the name of the file held open still gives that file: not replaced (a restore, a copy
// renamed over it) nor removed from outside since it was opened. An open file's inode is never
// reused while it is held.
bool FichierTenuAuNom(const DescripteurFichierTable& D) {
  const auto Retenue = GIdentites.find(&D);
  if (Retenue == GIdentites.end()) return true;
  const plateforme::TypeEmpreinteFichier Nom = plateforme::EmpreinteFichier(D.Ecritures.Fichier.Flux->Chemin());
  return Nom.Noeud != 0 && Nom.Peripherique == Retenue->second.Peripherique && Nom.Noeud == Retenue->second.Noeud;
}

// Opens the table's file for the write-through unless open. After a failure the open is tried once,
// not for the whole bound again: a file held for good must not stall every request. A file open
// under another base's name (the base was saved or copied elsewhere since) is synced and closed
// first.
bool Ouvrir(DescripteurFichierTable& D) {
  TypeEcrituresTable& E = D.Ecritures;
  if (E.Fichier.Flux && E.Base == NomBaseCourante) return true;
  if (E.Fichier.Flux) {
    // What was written to it reaches its disk as the policy says before it is let go.
    SynchroniserTable(D);
    FermerFichierEnregistrements(E.Fichier);
  }
  E.Base = NomBaseCourante;
  std::string Raison;
  // The exact name first: the case-blind search of the folder only when it is missing.
  if (OuvrirFichierAvecReessai(NomFichierTable(D), ModeOuvertureFichier(1), static_cast<int32_t>(D.TailleLigne),
                               E.Fichier, false)) {
    RetenirIdentite(D);
    return true;
  }
  try {
    bool Existe = false;
    const std::string Nom = FichierTableExistant(D, Existe);
    if (OuvrirFichierAvecReessai(Nom, ModeOuvertureFichier(1), static_cast<int32_t>(D.TailleLigne), E.Fichier,
                                 !E.EnEchec, &Raison)) {
      RetenirIdentite(D);
      return true;
    }
    Raison = Nom + " ne s'ouvre pas (" + Raison + ")";
  } catch (const std::exception& Erreur) {
    Raison = Erreur.what();
  }
  Echouer(D, Raison);
  return false;
}

// One row at slot × S of the open file. False, the row waiting, when the write failed.
bool EcrireSlot(DescripteurFichierTable& D, uint32_t Slot, std::span<const uint8_t> Ligne) {
  TypeEcrituresTable& E = D.Ecritures;
  try {
    E.Fichier.Flux->EcrireA(static_cast<int64_t>(Slot) * D.TailleLigne, Ligne.data(), Ligne.size());
  } catch (const std::exception& Erreur) {
    Attendre(E, Slot, Ligne);
    Echouer(D, Erreur.what());
    return false;
  }
  // Kept until the sync point whatever the policy: the file may prove replaced by then.
  E.SlotsNonSynchronises.push_back(Slot);
  E.LignesNonSynchronisees.insert(E.LignesNonSynchronisees.end(), Ligne.begin(), Ligne.end());
  return true;
}

// Writes the table's waiting rows into its open file; those that fail stay.
bool EcrireEnAttente(DescripteurFichierTable& D) {
  TypeEcrituresTable& E = D.Ecritures;
  while (!E.EnAttente.empty()) {
    auto Premier = E.EnAttente.begin();
    const uint32_t Slot = Premier->first;
    const std::vector<uint8_t> Ligne = std::move(Premier->second);
    E.EnAttente.erase(Premier);
    if (!EcrireSlot(D, Slot, Ligne)) return false;
  }
  return true;
}

// Makes the rows written since the last sync durable, as the policy asks. The file held open must
// still be the one its name gives: one replaced from outside (a restore, a copy put in its place) or
// removed since it was opened would take the rows where nobody reads them. Its rows are then written
// again into the file the name now gives, opened anew (once: Reouvrir), or wait, traced, when there is
// none. False, the rows waiting, when anything failed.
bool SynchroniserTable(DescripteurFichierTable& D, bool Reouvrir) {
  TypeEcrituresTable& E = D.Ecritures;
  if (!E.Fichier.Flux || E.SlotsNonSynchronises.empty()) return true;
  if (!FichierTenuAuNom(D)) {
    TracerTables(NomTable(D) + " : le fichier " + E.Fichier.Flux->Chemin() +
                 " a \xE9t\xE9 remplac\xE9 ou supprim\xE9 depuis son ouverture ; les lignes \xE9" "crites depuis la "
                 "derni\xE8re synchronisation le sont \xE0 nouveau sous son nom.");
    NonSynchronisesEnAttente(D);
    FermerFichierEnregistrements(E.Fichier);
    if (Reouvrir) return Ouvrir(D) && EcrireEnAttente(D) && SynchroniserTable(D, false);
    Echouer(D, "le fichier change sous ses \xE9" "critures");
    return false;
  }
  if (!Synchronise()) {
    E.SlotsNonSynchronises.clear();
    E.LignesNonSynchronisees.clear();
    return true;
  }
  try {
    SynchroniserFichier(*E.Fichier.Flux);
  } catch (const std::exception& Erreur) {
    NonSynchronisesEnAttente(D);
    Echouer(D, Erreur.what());
    return false;
  }
  E.SlotsNonSynchronises.clear();
  E.LignesNonSynchronisees.clear();
  return true;
}

// The sync point of one table: waiting rows written, the file synced as the policy says; it stays
// open for the next rows, unless a write or the sync failed: the next attempt opens the file anew
// (it may have been replaced or its disk freed meanwhile).
void SynchroniserPoint(DescripteurFichierTable& D) {
  TypeEcrituresTable& E = D.Ecritures;
  if (E.SlotsNonSynchronises.empty() && E.EnAttente.empty()) return;
  bool Ok = true;
  if (!E.EnAttente.empty()) Ok = Ouvrir(D) && EcrireEnAttente(D);
  if (E.Fichier.Flux) Ok = SynchroniserTable(D) && Ok;
  // Rows the policy does not sync need nothing more; those whose sync failed are waiting already.
  E.SlotsNonSynchronises.clear();
  E.LignesNonSynchronisees.clear();
  if (Ok)
    Reussir(D);
  else
    FermerFichierEnregistrements(E.Fichier);
}

// The slot an operation writes; 0 when it writes none. Insert (the given operation, or a change of
// a row that names no slot) takes a new slot, which is not yet taken out of the free slots.
uint32_t ChoisirSlot(DescripteurFichierTable& D, int32_t& Operation, uint32_t Ident, bool& Nouveau) {
  Nouveau = false;
  if (Operation != OperationInsertion) {
    const uint32_t Slot = SlotDIdent(D, Ident);
    int32_t Position = 0;
    const bool NommeUnSlot = Ident % D.TailleLigne == 0 && Slot >= 1 && Slot <= D.NombreEmplacements &&
                             !EnsembleChercher(Slot, D.EmplacementsRefuses, Position);
    if (NommeUnSlot) return EnsembleChercher(Slot, D.EmplacementsLibres, Position) ? 0 : Slot;
    if (Operation == OperationSuppression) {
      TracerTables(NomTable(D) + " : suppression de l'identifiant " + std::to_string(Ident) +
                   ", qui ne d\xE9signe aucun emplacement du fichier : rien n'est \xE9" "crit.");
      return 0;
    }
    TracerTables(NomTable(D) + " : modification de l'identifiant " + std::to_string(Ident) +
                 ", qui ne d\xE9signe aucun emplacement du fichier : la ligne est \xE9" "crite comme une insertion.");
    Operation = OperationInsertion;
  }
  Nouveau = true;
  if (D.EmplacementsLibres.Nombre > 0) return D.EmplacementsLibres.Elements[0];
  if (static_cast<uint64_t>(D.NombreEmplacements + 1ull) * D.TailleLigne > UINT32_MAX) {
    TracerTables(NomTable(D) + " : fichier plein (identifiants de 32 bits) : la ligne n'est pas \xE9" "crite.");
    MarquerBaseModifiee();
    Nouveau = false;
    return 0;
  }
  return D.NombreEmplacements + 1;
}

// The log fails: traced once until it works again; the rows then go to their files as without it.
void EchouerJournal(const std::string& Motif) {
  if (!GJournalEnEchec)
    TracerTables("Journal des \xE9" "critures de " + NomBaseCourante + " : " + Motif +
                 " ; les lignes vont directement \xE0 leurs fichiers.");
  GJournalEnEchec = true;
}

void ReussirJournal() {
  if (!GJournalEnEchec) return;
  GJournalEnEchec = false;
  TracerTables("Journal des \xE9" "critures de " + NomBaseCourante + " : \xE0 nouveau en service.");
}

void EcrireDifferees(bool Synchroniser, bool Differer = false);

// The log of the base being written is open: a log of another base (saved or copied elsewhere since)
// is flushed into its files and removed first. False when it cannot be opened.
bool JournalPret() {
  if (!GJournalDemande || NomBaseCourante.empty()) return false;
  if (GJournal.Ouvert() && GJournal.Base() == NomBaseCourante) return true;
  if (GJournal.Ouvert()) {
    EcrireDifferees(true);
    GJournal.Supprimer();
  }
  try {
    GJournal.Ouvrir(NomBaseCourante);
    ReussirJournal();
    return true;
  } catch (const std::exception& Erreur) {
    EchouerJournal(Erreur.what());
    GJournal.Fermer();
    return false;
  }
}

// A row of the turn into the log's batch; under the per-row policy it reaches the log's disk at once
// (unsealed: a cut before the seal drops the whole batch).
bool DiffererLigne(DescripteurFichierTable& D, uint32_t Slot, std::span<const uint8_t> Ligne) {
  if (!JournalPret()) {
    // Without the log a request's rows still wait for its end: an undo must find none in place.
    if (!GAnnulable) return false;
    GDifferees.push_back({&D, Slot, GOctetsDifferes.size()});
    GOctetsDifferes.insert(GOctetsDifferes.end(), Ligne.begin(), Ligne.end());
    return true;
  }
  try {
    GJournal.Ajouter(D.Extension, Slot, Ligne);
    if (GMode == TypeSynchronisationEcritures::SE_ParLigne && !GLotCasse) GJournal.Ecrire(false, true);
  } catch (const std::exception& Erreur) {
    EchouerJournal(Erreur.what());
    GLotCasse = true;
  }
  GDifferees.push_back({&D, Slot, GOctetsDifferes.size()});
  GOctetsDifferes.insert(GOctetsDifferes.end(), Ligne.begin(), Ligne.end());
  return true;
}

// The turn's rows: their batch sealed in the log and flushed as the policy says, then each row
// written in place (a row whose file fails waits, as without the log). When the log failed, the
// tables are flushed instead, as without it (Synchroniser: whatever happened). With Differer, a
// batch the policy does not flush leaves its rows in memory: written in place before their batch
// reached the disk, a power cut could keep some of them without the batch that replays the rest
// (half a request). The next call without Differer flushes the log, then writes them.
void EcrireDifferees(bool Synchroniser, bool Differer) {
  if (GDifferees.empty()) return;
  if (GAnnulable && GDifferees.size() > GMarqueDifferees) GEcrituresIrreversibles = true;
  ++GEpoqueEcritures;
  GMarqueDifferees = 0;
  GMarqueJournal = {};
  bool Journalise = GJournal.Ouvert() && !GLotCasse;
  GLotCasse = false;
  const bool Flush = GMode != TypeSynchronisationEcritures::SE_Aucune;
  if (Journalise) {
    try {
      GJournal.Ecrire(true, Flush || !Differer);
      GDernierLot = std::chrono::steady_clock::now();
    } catch (const std::exception& Erreur) {
      EchouerJournal(Erreur.what());
      Journalise = false;
    }
  }
  if (Journalise && Differer && !Flush) return;
  for (const TypeLigneDifferee& L : GDifferees) {
    DescripteurFichierTable& D = *L.Table;
    const std::span<const uint8_t> Ligne(GOctetsDifferes.data() + L.Debut, D.TailleLigne);
    if (!Ouvrir(D)) {
      Attendre(D.Ecritures, L.Slot, Ligne);
      continue;
    }
    // A later image of the slot in this turn supersedes a waiting one only once written.
    bool Ok = EcrireEnAttente(D);
    Ok = EcrireSlot(D, L.Slot, Ligne) && Ok;
    if (Ok) Reussir(D);
  }
  GDifferees.clear();
  GOctetsDifferes.clear();
  if (Journalise && !Synchroniser) return;
  // Without the log the files are flushed now; and a log that failed must go once they are: its
  // older batches, replayed, would undo the rows written since. The callers that ask for it remove
  // or leave the log next: the files are flushed whatever the policy. Rows of a request that waited
  // with no log at all are flushed as the policy says.
  GPointControle = GJournal.Ouvert();
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) SynchroniserPoint(*DescripteurTable(n));
  GPointControle = false;
  if (!Journalise && GJournal.Ouvert()) GJournal.Supprimer();
}

// Flushes every table file and, when every row reached its file and Vider, empties the log.
void PointControle(bool Vider = true) {
  EcrireDifferees(false);
  GPointControle = true;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) SynchroniserPoint(*DescripteurTable(n));
  GPointControle = false;
  if (!Vider || !GJournal.Ouvert() || GJournal.Lots() == 0 || EcrituresEnAttente() > 0) return;
  try {
    GJournal.Vider();
  } catch (const std::exception& Erreur) {
    EchouerJournal(Erreur.what());
    GJournal.Fermer();
  }
}

}  // namespace

bool DefinirJournalEcritures(bool Actif) {
  if (!Actif && GJournal.Ouvert()) {
    EcrireDifferees(true);
    GJournal.Fermer();
  }
  return std::exchange(GJournalDemande, Actif);
}

void PointControleEcritures() { PointControle(); }

void EcrireLignesEnPlace() { EcrireDifferees(false); }

void PointControleSiJournal() {
  // The descriptors may go next (a save, a table rewritten whole): a request running cannot be
  // undone on disk any more.
  if (GAnnulable) {
    GEcrituresIrreversibles = true;
    GNotesSlots.clear();
    ++GEpoqueEcritures;
  }
  if (GJournal.Ouvert() && (GJournal.Lots() > 0 || !GDifferees.empty())) PointControle();
}

void PointControleSiInactif(uint32_t DepuisMs) {
  if (!GJournal.Ouvert() || (GJournal.Lots() == 0 && GDifferees.empty())) return;
  if (std::chrono::steady_clock::now() - GDernierLot >= std::chrono::milliseconds(DepuisMs)) PointControle();
}

TypeSynchronisationEcritures SynchronisationEcritures() { return GMode; }

TypeSynchronisationEcritures DefinirSynchronisationEcritures(TypeSynchronisationEcritures Mode) {
  return std::exchange(GMode, Mode);
}

TypeSynchronisationEcritures LireReglageSynchronisationEcritures() {
  TRegistre Registre;
  Registre.SetRacine(CheminReglagesServeur);
  constexpr int32_t Absent = -1;
  const int32_t Lu = Registre.LireEntierMachine(NomReglageSynchronisationEcritures, Absent);
  if (Lu >= 0 && Lu <= 2) return static_cast<TypeSynchronisationEcritures>(Lu);
  if (Lu != Absent || !Registre.ErreurRegistre())
    TracerTables(std::string("R\xE9glage ") + NomReglageSynchronisationEcritures + " invalide (" + std::to_string(Lu) +
                 ") : synchronisation par requ\xEAte.");
  return TypeSynchronisationEcritures::SE_ParRequete;
}

void EcrireModificationLigne(int32_t Operation, int32_t NumeroTable, uint32_t Ident) {
  DescripteurFichierTable* D = DescripteurTable(NumeroTable);
  if (!D) {
    TracerTables("EcrireModificationLigne : table " + std::to_string(NumeroTable) + " inconnue.");
    return;
  }
  const int32_t OperationDemandee = Operation;
  if (D->AvantModification) D->AvantModification(Operation, NumeroTable, Ident);
  uint32_t IdentFinal = Ident;
  if (EcritureImmediate) {
    if (!D->ConvertirEcriture) return;
    if (!D->Tampon) throw std::logic_error(NomTable(*D) + " sans tampon d'\xE9" "criture");
    bool Nouveau = false;
    const uint32_t Slot = ChoisirSlot(*D, Operation, Ident, Nouveau);
    if (Slot != 0) {
      const uint32_t S = D->TailleLigne;
      const uint32_t NouvelIdent = IdentDeSlot(*D, Slot);
      void* Table = D->Table ? *D->Table : nullptr;
      if (Operation == OperationSuppression) {
        std::memset(D->Tampon, 0xFF, S);
      } else {
        std::memset(D->Tampon, 0, S);
        D->ConvertirEcriture(Table, D->Tampon, NouvelIdent, Operation);
        if (Table) XiModifier(Table);
      }
      // The row is made: only now does the slot change hands.
      int32_t Position = 0;
      const bool PrisDesLibres = Nouveau && EnsembleChercher(Slot, D->EmplacementsLibres, Position);
      TypeEcrituresTable& E = D->Ecritures;
      if (GAnnulable) {
        GNotesSlots.push_back({D, Slot, D->NombreEmplacements, PrisDesLibres,
                               !Nouveau && Operation == OperationSuppression, false, {}});
        TypeNoteSlot& Note = GNotesSlots.back();
        // The waiting image is erased just below: the note takes it over.
        if (const auto Attente = E.EnAttente.find(Slot); Attente != E.EnAttente.end()) {
          Note.AttenteEffacee = true;
          Note.Attente = std::move(Attente->second);
        }
      }
      if (Nouveau) {
        if (PrisDesLibres)
          EnsembleSupprimerPosition(Position, D->EmplacementsLibres);
        else
          D->NombreEmplacements = Slot;
      } else if (Operation == OperationSuppression) {
        EnsembleAjouter(Slot, D->EmplacementsLibres);
      }
      const std::span<const uint8_t> Ligne(D->Tampon, S);
      // An older image of this slot waiting is superseded by this one.
      if (!E.EnAttente.empty()) E.EnAttente.erase(Slot);
      if (DiffererLigne(*D, Slot, Ligne)) {
        // Written in place at the sync point, once its batch is in the log.
      } else if (!Ouvrir(*D)) {
        Attendre(E, Slot, Ligne);
      } else {
        bool Ok = EcrireEnAttente(*D);
        Ok = EcrireSlot(*D, Slot, Ligne) && Ok;
        if (GMode == TypeSynchronisationEcritures::SE_ParLigne) Ok = SynchroniserTable(*D) && Ok;
        if (Ok) Reussir(*D);
      }
      // No command running: no later sync point would come for this row.
      if (ProfondeurCommandes() == 0) PointSynchronisation();
      OrdreModificationDiffuse(static_cast<uint8_t>(Operation), NumeroTable, NouvelIdent, Ligne);
      IdentFinal = NouvelIdent;
    }
  }
  if (D->ApresModification) D->ApresModification(OperationDemandee, NumeroTable, IdentFinal);
}

void SynchroniserEcritures() {
  if (!GJournal.Ouvert()) {
    EcrireDifferees(true);
    for (int32_t n = 1; n <= NombreTablesInscrites; ++n) SynchroniserPoint(*DescripteurTable(n));
    return;
  }
  EcrireDifferees(false, true);
  if (PointControleDu()) {
    PointControle();
    return;
  }
  // The log holds the turn: only rows waiting after a failure are tried again, nothing is flushed.
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    DescripteurFichierTable& D = *DescripteurTable(n);
    if (!D.Ecritures.EnAttente.empty() && Ouvrir(D) && EcrireEnAttente(D)) Reussir(D);
  }
}

void PointSynchronisation() {
  // A request that may still be undone makes its own at its end.
  if (!SynchronisationsDifferees() && !RequeteEnAttente()) SynchroniserEcritures();
}

void OuvrirEcrituresAnnulables() {
  GAnnulable = true;
  GEcrituresIrreversibles = false;
  GMarqueDifferees = GDifferees.size();
  GMarqueJournal = GJournal.Marque();
  GNotesSlots.clear();
  ++GEpoqueEcritures;
}

void ValiderEcrituresAnnulables(bool Fermer) {
  GMarqueDifferees = GDifferees.size();
  GMarqueJournal = GJournal.Marque();
  GNotesSlots.clear();
  GEcrituresIrreversibles = false;
  ++GEpoqueEcritures;
  if (Fermer) GAnnulable = false;
}

bool EcrituresIrreversibles() { return GEcrituresIrreversibles; }

TypeMarqueEcritures MarqueEcritures() {
  return {GEpoqueEcritures, GDifferees.size(), GJournal.Ouvert() ? GJournal.Marque().Octets : 0,
          GJournal.Ouvert() ? GJournal.Marque().Lignes : 0, GNotesSlots.size()};
}

namespace {

// The request's rows and slots back to a point of it: the rows after it leave the turn and the
// log's batch, the slots they took or gave come back, the last first.
void RevenirEcritures(size_t Differees, TJournalEcritures::TypeMarque Journal, size_t Notes) {
  if (GDifferees.size() > Differees) {
    GOctetsDifferes.resize(GDifferees[Differees].Debut);
    GDifferees.resize(Differees);
  }
  if (GJournal.Ouvert()) GJournal.RevenirA(Journal);
  for (size_t i = GNotesSlots.size(); i-- > Notes;) {
    TypeNoteSlot& Note = GNotesSlots[i];
    DescripteurFichierTable& D = *Note.Table;
    int32_t Position = 0;
    if (Note.Libere && EnsembleChercher(Note.Slot, D.EmplacementsLibres, Position))
      EnsembleSupprimerPosition(Position, D.EmplacementsLibres);
    if (Note.PrisDesLibres) EnsembleAjouter(Note.Slot, D.EmplacementsLibres);
    D.NombreEmplacements = Note.NombreEmplacements;
    if (Note.AttenteEffacee) D.Ecritures.EnAttente.insert_or_assign(Note.Slot, std::move(Note.Attente));
  }
  GNotesSlots.resize(std::min(Notes, GNotesSlots.size()));
}

}  // namespace

bool RevenirEcrituresA(const TypeMarqueEcritures& Marque) {
  if (!GAnnulable || GEcrituresIrreversibles || Marque.Epoque != GEpoqueEcritures) return false;
  RevenirEcritures(Marque.Differees, {Marque.OctetsJournal, Marque.LignesJournal}, Marque.Notes);
  return true;
}

void AnnulerEcrituresAnnulables() {
  RevenirEcritures(GMarqueDifferees, GMarqueJournal, 0);
  GNotesSlots.clear();
  GAnnulable = false;
  GEcrituresIrreversibles = false;
  ++GEpoqueEcritures;
}

void FermerFichiersEcritures() {
  SynchroniserEcritures();
  if (GJournal.Ouvert()) {
    PointControle(false);
    // Rows that could not reach their files stay in the log: the next opening writes them.
    if (EcrituresEnAttente() == 0)
      GJournal.Supprimer();
    else
      GJournal.Fermer();
  }
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) FermerFichierEnregistrements(DescripteurTable(n)->Ecritures.Fichier);
}

int32_t TerminerEcrituresBase() {
  FermerFichiersEcritures();
  const int32_t Perdues = EcrituresEnAttente();
  if (Perdues > 0) {
    TracerTables(std::to_string(Perdues) + " lignes n'ont pu \xEAtre \xE9" "crites dans les fichiers de " +
                 NomBaseCourante + " avant leur fermeture.");
    for (int32_t n = 1; n <= NombreTablesInscrites; ++n) AbandonnerEcritures(*DescripteurTable(n));
  }
  return Perdues;
}

int32_t EcrituresEnAttente() {
  size_t Nombre = 0;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) Nombre += DescripteurTable(n)->Ecritures.EnAttente.size();
  return static_cast<int32_t>(Nombre);
}

void InitialiserUniteEcritureLignes() {
  TracerModule("Initialisation du module EcritureLignes.");
  GMode = LireReglageSynchronisationEcritures();
  GCrochetAvant = DefinirSurRetourProfondeurNulle(PointSynchronisation);
}

void FinaliserUniteEcritureLignes() {
  TracerModule("Finalisation du module EcritureLignes.");
  FermerFichiersEcritures();
  DefinirSurRetourProfondeurNulle(GCrochetAvant);
  GCrochetAvant = nullptr;
}

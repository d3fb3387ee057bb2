#include "model/tables/FichiersTables.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Voisinage.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"
#include "runtime/VxStream.h"
#include "runtime/Xi.h"

std::array<int32_t, NombreCodesTables> NumerosFichiersTables{};
std::array<uint32_t, NombreCodesTables> CompteursTables{};

bool LectureTablesEnCours = false;
bool LectureBaseEnCours = false;
bool ChargementInterrompu = false;
bool FusionEnCours = false;
bool CreationBaseEnCours = false;
bool BaseAConvertir = false;
bool ConversionEnCours = false;
bool CopiesAnciennesFigees = false;
bool EcritureImmediate = true;
TypeVersion VersionBaseCourante;
std::array<int32_t, 2> ValeursStatutsEnteteAncien{};

std::array<std::unique_ptr<DescripteurFichierTable>, NombreMaximalTablesInscrites> DescripteursFichiersTables;
int32_t NombreTablesInscrites = 0;
TypeMesuresChargement* MesuresChargement = nullptr;

double InstantMesure() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

// Bytes read at once by the loader, rounded down to whole rows (one row at least).
constexpr size_t TailleBlocLecture = 256 * 1024;
// Slots listed in one trace line; the rest are counted.
constexpr size_t SlotsTracesMaximum = 20;

void* Magasin(const DescripteurFichierTable& D) { return D.Table ? *D.Table : nullptr; }

// The damaged files of the last load, and the table a converter searched in vain for its current row
// (0: none).
std::vector<TypeBilanTable> GBilan;
int32_t GReferenceManquante = 0;

void OublierNumerosLus(DescripteurFichierTable& D) {
  D.NombreLus = -1;
  std::vector<uint32_t>().swap(D.NumerosLus);
}

void EcrireIdent(void* Enregistrement, const DescripteurFichierTable& D, uint32_t Ident) {
  EcrireLE<uint32_t>(static_cast<uint8_t*>(Enregistrement) + D.DecalageIdent, Ident);
}

// "3, 5, 9" (the first slots of the set, the rest counted).
std::string TexteSlots(const TypeEnsembleTrie& Slots) {
  std::string Texte;
  const size_t Nombre = static_cast<size_t>(Slots.Nombre);
  for (size_t i = 0; i < Nombre && i < SlotsTracesMaximum; ++i) {
    if (i) Texte += ", ";
    Texte += std::to_string(Slots.Elements[i]);
  }
  if (Nombre > SlotsTracesMaximum) Texte += " et " + std::to_string(Nombre - SlotsTracesMaximum) + " autres";
  return Texte;
}

// The registry as the reference helpers of runtime/ see it.
class TTablesFichiersInscrites final : public ITablesFichiers {
 public:
  bool ChercherParIdentifiant(int32_t CodeTable, uint32_t Identifiant) override {
    if (CodeTable < 0 || CodeTable >= NombreCodesTables) return false;
    DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(CodeTable)]);
    void* Table = D ? Magasin(*D) : nullptr;
    if (!Table || !D->Trouver) return false;
    const uint32_t Avant = XiNumeroCourant(Table);
    if (D->Trouver(Identifiant)) return true;
    XiAllerA(Table, Avant);
    return false;
  }
};

TTablesFichiersInscrites GTablesFichiers;

// Adds ascending values to a set with one allocation: adding them one by one would copy the set
// at every fifth value, which a table with many free slots would pay quadratically.
void AjouterValeursCroissantes(const std::vector<uint32_t>& Valeurs, TypeEnsembleTrie& Ensemble) {
  if (Valeurs.empty()) return;
  TypeEnsembleTrie Ajout;
  const size_t Capacite = (Valeurs.size() + 4) / 5 * 5;
  Ajout.Elements = static_cast<uint32_t*>(AllouerMemoireZero(Capacite * sizeof(uint32_t)));
  Ajout.Capacite = static_cast<int32_t>(Capacite);
  Ajout.Nombre = static_cast<int32_t>(Valeurs.size());
  std::memcpy(Ajout.Elements, Valeurs.data(), Valeurs.size() * sizeof(uint32_t));
  EnsembleUnir(Ajout, Ensemble);
  EnsembleLiberer(Ajout);
}

// The loader's block of bytes, taken from the room the last read gave back (none while a read holds
// it: a read inside another, through a question's loop, takes room of its own) and given back at its
// end. Its bytes are left as they are.
class TTamponLecture {
 public:
  explicit TTamponLecture(size_t Taille)
      : FOctets(std::move(Garde())), FCapacite(std::exchange(CapaciteGardee(), 0)) {
    if (Taille <= FCapacite) return;
    FOctets.reset();
    FCapacite = 0;
    FOctets = std::make_unique_for_overwrite<uint8_t[]>(Taille);
    FCapacite = Taille;
  }
  ~TTamponLecture() {
    if (FCapacite <= CapaciteGardee()) return;
    Garde() = std::move(FOctets);
    CapaciteGardee() = FCapacite;
  }
  TTamponLecture(const TTamponLecture&) = delete;
  TTamponLecture& operator=(const TTamponLecture&) = delete;
  uint8_t* Octets() { return FOctets.get(); }

 private:
  static std::unique_ptr<uint8_t[]>& Garde() {
    thread_local std::unique_ptr<uint8_t[]> Octets;
    return Octets;
  }
  static size_t& CapaciteGardee() {
    thread_local size_t Capacite = 0;
    return Capacite;
  }
  std::unique_ptr<uint8_t[]> FOctets;
  size_t FCapacite;
};

// One table read by the loader; sets ChargementInterrompu when the load must stop.
class TLectureTable {
 public:
  // Mesure, when not null, receives where the table's load time goes.
  TLectureTable(DescripteurFichierTable& D, TypeMesureLectureTable* Mesure)
      : FD(D), FTaille(D.TailleLigne), FLibre(D.TailleLigne, 0xFF), FMesure(Mesure) {}

  void Lire() {
    void* Table = Magasin(FD);
    if (!Table) throw std::logic_error("table " + FD.Extension + " sans magasin");
    if (!FD.ConvertirLecture || !FD.Tampon)
      throw std::logic_error("table " + FD.Extension + " sans convertisseur de lecture ou sans tampon");
    if (FusionEnCours) ZeroerIdents(Table);

    bool Existe = false;
    const std::string Nom = FichierTableExistant(FD, Existe);
    std::string Raison;
    const double Ouverture = FMesure ? InstantMesure() : 0;
    const bool Ouvert = OuvrirFichierAvecReessai(Nom, ModeOuvertureFichier(0), static_cast<int32_t>(FTaille),
                                                 FD.Fichier, true, &Raison);
    if (FMesure) FMesure->Lecture += InstantMesure() - Ouverture;
    if (!Ouvert) {
      ChargementInterrompu = true;
      TracerTables("Chargement des tables interrompu : " + Nom + " ne s'ouvre pas (" + Raison + ").");
      return;
    }
    EnsembleVider(FD.EmplacementsRefuses);
    FD.NombreEmplacements = 0;
    FBilan.Extension = FD.Extension;
    FBilan.Fichier = Nom;
    OublierNumerosLus(FD);
    // The map of the rows read stands for the store only when they are all its rows.
    FNumerosSurs = XiNombreEnregistrements(Table) == 0;

    size_t Reste = 0;
    // The store's indexes that need not answer during the reading are built once it ends, each by
    // one sort rather than a search per row (a table read into an empty store); a unique one tells
    // the rows it holds twice there, by comparing neighbours, rather than at each row. A merge asks
    // at each row: its duplicates are rows the open base has.
    if (FusionEnCours)
      XiDifererIndex(Table, true);
    else
      XiDifererDoublons(Table);
    try {
      LireBlocs(Table, Reste);
    } catch (...) {
      Verser();
      throw;
    }
    const double Construction = FMesure ? InstantMesure() : 0;
    XiDifererIndex(Table, false);
    if (FMesure) FMesure->Indexation += InstantMesure() - Construction;
    AbandonnerDoublonsEcartes(Table);
    Verser();
    FermerFichierEnregistrements(FD.Fichier);
    // A merge keeps the open base's rows and changes identifiers: its stores are searched.
    if (FNumerosSurs && !FusionEnCours && !ChargementInterrompu && XiNombreEnregistrements(Table) == FInseres)
      FD.NombreLus = FInseres;

    if (ChargementInterrompu) return;
    // Even an empty table holds its filler row: a file without one was emptied or cut.
    FBilan.Vide = FLignesFichier == 0;
    FBilan.OctetsRestants = Reste;
    if (Reste && !FBilan.Vide) {
      FBilan.Abandons[MA_LigneTronquee] = 1;
      FBilan.Lignes.push_back({static_cast<uint32_t>(FLignesFichier), MA_LigneTronquee});
    }
    if (!FBilan.Endommage()) return;
    TracerTables(TexteBilanTable(FBilan));
    if (!FusionEnCours) GBilan.push_back(std::move(FBilan));
    if (FD.EmplacementsRefuses.Nombre > 0)
      TracerTables("Table " + FD.Extension + " : lignes refus\xE9" "es aux emplacements " +
                   TexteSlots(FD.EmplacementsRefuses) + ".");
  }

 private:
  // Reads the file in blocks of whole rows; Reste receives the bytes of a trailing partial row.
  void LireBlocs(void* Table, size_t& Reste) {
    uint64_t Ligne = 0;  // the file's row number of the next row
    // A block no larger than the file (most table files hold a few rows), in room kept from one
    // table to the next and never zeroed: a fresh zero-filled block of the full size for each of a
    // base's files cost more than reading most of them.
    const auto Octets = static_cast<uint64_t>(std::max<int64_t>(FD.Fichier.Flux->Taille(), 0));
    const size_t LignesParBloc =
        std::max<size_t>(1, std::min<uint64_t>(TailleBlocLecture / FTaille, Octets / FTaille + 1));
    const size_t TailleBloc = LignesParBloc * FTaille;
    TTamponLecture Tampon(TailleBloc);
    uint8_t* const Bloc = Tampon.Octets();
    while (!ChargementInterrompu) {
      const double Debut = FMesure ? InstantMesure() : 0;
      const size_t Lus = FD.Fichier.Flux->Lire(Bloc, TailleBloc);
      if (FMesure) {
        FMesure->Lecture += InstantMesure() - Debut;
        FMesure->Octets += Lus;
      }
      const size_t Lignes = Lus / FTaille;
      // Identifiers are 32-bit byte offsets: a file past them is not a table file.
      if (Ligne + Lignes > UINT32_MAX / FTaille)
        throw std::runtime_error("fichier trop grand pour des identifiants de 32 bits");
      for (size_t i = 0; i < Lignes && !ChargementInterrompu; ++i, ++Ligne)
        if (Ligne > 0) TraiterLigne(Table, Bloc + i * FTaille, static_cast<uint32_t>(Ligne));
      Reste = Lus - Lignes * FTaille;
      if (Lus < TailleBloc) break;
    }
    FLignesFichier = Ligne;
  }

  // The record the row of slot Slot took. A converter that does not keep the slot's identifier in the
  // row leaves the store to be searched.
  void NoterNumeroLu(const void* Table, uint32_t Slot, uint32_t Ident) {
    if (!FNumerosSurs) return;
    if (LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + FD.DecalageIdent) != Ident) {
      FNumerosSurs = false;
      return;
    }
    if (FD.NumerosLus.size() <= Slot) FD.NumerosLus.resize(std::max<size_t>(Slot + 1, FD.NumerosLus.size() * 2), 0);
    FD.NumerosLus[Slot] = XiNumeroCourant(Table);
    ++FInseres;
  }

  // The rows the build of the unique indexes left out as duplicates (XiDifererDoublons) are left out
  // as the insertion of each would have refused it: counted, their slots refused, the map of the rows
  // read without them and with the numbers the rows after them took.
  void AbandonnerDoublonsEcartes(void* Table) {
    const std::vector<uint32_t> Ecartes = XiDoublonsEcartes(Table);
    if (Ecartes.empty()) return;
    // Until the build, the k-th row inserted (from 1) had number k; rows inserted after it took their
    // numbers already.
    std::vector<uint32_t> Slots;
    size_t j = 0;
    for (uint32_t k = 1; k <= FSlotsInseres.size(); ++k) {
      const uint32_t Slot = FSlotsInseres[k - 1];
      uint32_t* Lu = Slot < FD.NumerosLus.size() && FD.NumerosLus[Slot] == k ? &FD.NumerosLus[Slot] : nullptr;
      if (j < Ecartes.size() && Ecartes[j] == k) {
        ++j;
        Slots.push_back(Slot);
        if (Lu) {
          *Lu = 0;
          --FInseres;
        }
      } else if (Lu) {
        *Lu = k - static_cast<uint32_t>(j);
      }
    }
    std::vector<uint32_t> Refuses;
    std::merge(FRefuses.begin(), FRefuses.end(), Slots.begin(), Slots.end(), std::back_inserter(Refuses));
    FRefuses = std::move(Refuses);
    for (const uint32_t Slot : Slots) Abandonner(Slot, MA_IdentifiantEnDouble);
    std::stable_sort(FBilan.Lignes.begin(), FBilan.Lignes.end(),
                     [](const TypeLigneAbandonnee& A, const TypeLigneAbandonnee& B) { return A.Slot < B.Slot; });
    if (FMesure) FMesure->Lignes -= static_cast<uint32_t>(Slots.size());
  }

  // The slots found free or refused join their sets.
  void Verser() {
    AjouterValeursCroissantes(FLibres, FD.EmplacementsLibres);
    AjouterValeursCroissantes(FRefuses, FD.EmplacementsRefuses);
    FLibres.clear();
    FRefuses.clear();
  }

  // Before a merge: the open base's rows lose their identifiers; those the merged file matches get
  // the file's.
  void ZeroerIdents(void* Table) {
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) {
      EcrireIdent(Table, FD, 0);
      XiModifier(Table);
    }
  }

  void TraiterLigne(void* Table, const uint8_t* Ligne, uint32_t Slot) {
    FD.NombreEmplacements = Slot;
    if (std::memcmp(Ligne, FLibre.data(), FTaille) == 0) {
      FLibres.push_back(Slot);
      return;
    }
    const uint32_t Ident = Slot * FTaille;
    const double Debut = FMesure ? InstantMesure() : 0;
    std::memcpy(FD.Tampon, Ligne, FTaille);
    ++FBilan.LignesLues;
    GReferenceManquante = 0;
    if (!FD.ConvertirLecture(FD.Tampon, Table, Ident, OperationInsertion)) {
      Abandonner(Slot, GReferenceManquante != 0 ? MA_ReferenceInconnue : MA_ChampInvalide);
      Refuser(Slot);
      return;
    }
    if (ChargementInterrompu) return;
    const double Converti = FMesure ? InstantMesure() : 0;
    const bool Insere = XiInserer(Table);
    const double Insertion = FMesure ? InstantMesure() : 0;
    if (Insere) {
      FSlotsInseres.push_back(Slot);
      NoterNumeroLu(Table, Slot, Ident);
    }
    if (FusionEnCours) {
      if (!Insere && XiResultat == XiDoublonInsertion) {
        // The merged row is one the open base has: that row takes the file's identifier.
        XiChercher(Table, XiIndexEnDoublon);
        if (XiResultat == XiCleEgale) {
          EcrireIdent(Table, FD, Ident);
          XiModifier(Table);
        }
      }
      if (FD.TraiterFusion) FD.TraiterFusion();
    } else if (!Insere) {
      // A duplicate stays on disk in its slot; like a refused row, its slot is never reused.
      FRefuses.push_back(Slot);
      Abandonner(Slot, XiResultat == XiDoublonInsertion ? MA_IdentifiantEnDouble : MA_ChampInvalide);
    }
    if (FD.TraiterLigneLue) FD.TraiterLigneLue(FD.Tampon, Table, Ident, OperationInsertion);
    if (FMesure) {
      const double Fin = InstantMesure();
      FMesure->Conversion += (Converti - Debut) + (Fin - Insertion);
      FMesure->Indexation += Insertion - Converti;
      FMesure->Lignes += Insere ? 1 : 0;
    }
  }

  void Abandonner(uint32_t Slot, TypeMotifAbandon Motif) {
    ++FBilan.Abandons[Motif];
    FBilan.Lignes.push_back({Slot, Motif});
    if (Motif != MA_ReferenceInconnue) return;
    const DescripteurFichierTable* Cible = DescripteurTable(GReferenceManquante);
    if (Cible && std::find(FBilan.TablesReferencees.begin(), FBilan.TablesReferencees.end(), Cible->Extension) ==
                     FBilan.TablesReferencees.end())
      FBilan.TablesReferencees.push_back(Cible->Extension);
  }

  void Refuser(uint32_t Slot) {
    FRefuses.push_back(Slot);
    // Nobody to ask: the load goes on, and the table's counts tell what it left out.
    if (FQuestionPosee || !PeutDemander()) return;
    FQuestionPosee = true;
    TypeDemandeMessage Demande;
    Demande.Texte = TraduireCle("netxiP") + " " + FD.Extension + " " + TraduireCle("netxid") + " \n" +
                    TraduireCle("netxiV");
    Demande.Genre = TypeGenreMessage::GM_Confirmation;
    Demande.Boutons = BoutonOui | BoutonNon;
    // Going on loses nothing: the refused rows stay in their slots, which are never reused.
    Demande.ReponseParDefaut = ReponseOui;
    Demande.TexteSansPersonne = FormaterTexte(TraduireCle(CLE("netxiSansPersonne")), {FD.Extension});
    if (AfficherMessage(Demande) == ReponseNon) {
      ChargementInterrompu = true;
      TracerTables("Chargement des tables interrompu \xE0 la demande : ligne refus\xE9" "e dans la table " +
                   FD.Extension + ".");
    }
  }

  DescripteurFichierTable& FD;
  const uint32_t FTaille;
  const std::vector<uint8_t> FLibre;
  std::vector<uint32_t> FLibres;
  std::vector<uint32_t> FRefuses;
  std::vector<uint32_t> FSlotsInseres;  // the slot of each row inserted, in the order of the insertions
  bool FQuestionPosee = false;
  TypeMesureLectureTable* FMesure;
  bool FNumerosSurs = true;
  int32_t FInseres = 0;  // rows the map holds
  uint64_t FLignesFichier = 0;  // whole rows of the file, its filler included
  TypeBilanTable FBilan;
};

// Where a whole rewrite puts the store's rows. Each row keeps the slot its identifier names: other rows
// in memory and the clients know a row by that identifier, so a rewrite must not change it. A row whose
// identifier names no slot, or a slot a row before it took (rows a merge brought in), takes the first
// slot left free, then the slots after the last one.
struct TypePlacement {
  std::vector<std::pair<uint32_t, uint32_t>> Lignes;  // record number, slot
  uint32_t Emplacements = 0;                           // the last slot used
  std::vector<uint32_t> Libres;                         // slots up to Emplacements that hold no row
};

TypePlacement PlacerLignes(const DescripteurFichierTable& D, void* Table) {
  TypePlacement P;
  std::vector<std::pair<uint32_t, uint32_t>> Places;  // slot, record number
  std::vector<uint32_t> SansSlot;
  const uint32_t Courant = XiNumeroCourant(Table);
  for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) {
    const uint32_t Ident = LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + D.DecalageIdent);
    if (Ident != 0 && Ident % D.TailleLigne == 0)
      Places.emplace_back(Ident / D.TailleLigne, XiNumeroCourant(Table));
    else
      SansSlot.push_back(XiNumeroCourant(Table));
  }
  XiAllerA(Table, Courant);
  // Stable: of two rows naming one slot, the first in record-number order keeps it.
  std::stable_sort(Places.begin(), Places.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  uint32_t Precedent = 0;
  std::vector<uint32_t> Trous;
  for (const auto& [Slot, Numero] : Places) {
    if (Slot == Precedent) {
      SansSlot.push_back(Numero);
      continue;
    }
    for (uint32_t Libre = Precedent + 1; Libre < Slot; ++Libre) Trous.push_back(Libre);
    P.Lignes.emplace_back(Numero, Slot);
    Precedent = Slot;
  }
  std::sort(SansSlot.begin(), SansSlot.end());
  size_t Trou = 0;
  for (const uint32_t Numero : SansSlot) {
    uint32_t Slot = 0;
    if (Trou < Trous.size()) {
      Slot = Trous[Trou++];
    } else {
      if (static_cast<uint64_t>(Precedent + 1ull) * D.TailleLigne > UINT32_MAX)
        throw std::runtime_error("plus d'emplacement pour une ligne de la table " + D.Extension);
      Slot = ++Precedent;
    }
    P.Lignes.emplace_back(Numero, Slot);
  }
  P.Emplacements = Precedent;
  P.Libres.assign(Trous.begin() + static_cast<std::ptrdiff_t>(Trou), Trous.end());
  return P;
}

// The file image of the placed rows after the filler: slot k at k × S, free slots all 0xFF. The store's
// rows are left as they were (only the working record is used); its current record is put back.
std::string ImageDuMagasin(DescripteurFichierTable& D, void* Table, const TypePlacement& P) {
  if (!D.ConvertirEcriture || !D.Tampon) throw std::logic_error("table " + D.Extension + " sans convertisseur d'\xE9" "criture");
  std::string Image((static_cast<size_t>(P.Emplacements) + 1) * D.TailleLigne, '\xFF');
  const uint32_t Courant = XiNumeroCourant(Table);
  for (const auto& [Numero, Slot] : P.Lignes) {
    XiAllerA(Table, Numero);
    std::memset(D.Tampon, 0, D.TailleLigne);
    D.ConvertirEcriture(Table, D.Tampon, IdentDeSlot(D, Slot), OperationModification);
    std::memcpy(Image.data() + static_cast<size_t>(Slot) * D.TailleLigne, D.Tampon, D.TailleLigne);
  }
  XiAllerA(Table, Courant);
  return Image;
}

// Once the file holds the placed rows: the rows that moved take their slot's identifier, and the free
// slots are the file's.
void AppliquerPlacement(DescripteurFichierTable& D, void* Table, const TypePlacement& P) {
  const uint32_t Courant = XiNumeroCourant(Table);
  for (const auto& [Numero, Slot] : P.Lignes) {
    XiAllerA(Table, Numero);
    if (LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + D.DecalageIdent) == IdentDeSlot(D, Slot)) continue;
    EcrireIdent(Table, D, IdentDeSlot(D, Slot));
    XiModifier(Table);
  }
  XiAllerA(Table, Courant);
  EnsembleVider(D.EmplacementsLibres);
  for (const uint32_t Libre : P.Libres) EnsembleAjouter(Libre, D.EmplacementsLibres);
  EnsembleVider(D.EmplacementsRefuses);
  D.NombreEmplacements = P.Emplacements;
}

// Makes Ancien a copy of the file Nom (the former one is replaced): a hard link when the file
// system has them, else a copy of the bytes through a renamed temporary file.
bool ConserverAncien(const std::string& Nom, const std::string& Ancien, std::string& Motif) {
  ::unlink(Ancien.c_str());
  if (::link(Nom.c_str(), Ancien.c_str()) == 0) return true;
  plateforme::TFluxFichier Flux;
  if (!Flux.Ouvrir(Nom, plateforme::ModeLecture | plateforme::PartageLibre)) {
    Motif = Nom + ": " + Flux.Raison();
    return false;
  }
  std::string Octets(static_cast<size_t>(Flux.Taille()), '\0');
  Octets.resize(Flux.Lire(Octets.data(), Octets.size()));
  return plateforme::RemplacerFichier(Ancien, Octets, 0644, Motif);
}

}  // namespace

DescripteurFichierTable::DescripteurFichierTable() {
  EnsembleInitialiser(EmplacementsLibres);
  EnsembleInitialiser(CopieEmplacementsLibres);
  EnsembleInitialiser(EmplacementsRefuses);
  EnsembleInitialiser(CopieEmplacementsRefuses);
}

DescripteurFichierTable::~DescripteurFichierTable() {
  XiLiberer(CopieTable);
  EnsembleLiberer(EmplacementsLibres);
  EnsembleLiberer(CopieEmplacementsLibres);
  EnsembleLiberer(EmplacementsRefuses);
  EnsembleLiberer(CopieEmplacementsRefuses);
}

void AbandonnerEcritures(DescripteurFichierTable& D) {
  PointControleSiJournal();
  FermerFichierEnregistrements(D.Ecritures.Fichier);
  D.Ecritures.SlotsNonSynchronises.clear();
  D.Ecritures.LignesNonSynchronisees.clear();
  D.Ecritures.EnAttente.clear();
  D.Ecritures.EnEchec = false;
}

DescripteurFichierTable* DescripteurTable(int32_t Numero) {
  if (Numero < 1 || Numero > NombreTablesInscrites) return nullptr;
  return DescripteursFichiersTables[static_cast<size_t>(Numero - 1)].get();
}

int32_t InscrireTable(const TypeInscriptionTable& I) {
  if (I.TailleLigne > 0 && !I.Table) throw std::invalid_argument("InscrireTable : table sans magasin (" + I.Extension + ")");
  if (NombreTablesInscrites >= NombreMaximalTablesInscrites)
    throw std::logic_error("InscrireTable : plus de " + std::to_string(NombreMaximalTablesInscrites) +
                           " tables inscrites (" + I.Extension + ")");
  auto D = std::make_unique<DescripteurFichierTable>();
  D->Tampon = I.Tampon;
  D->Table = I.Table;
  D->TailleLigne = I.TailleLigne;
  D->Extension = I.Extension.substr(0, 4);
  static_cast<TypeRoutinesTable&>(*D) = I;
  D->DecalageIdent = I.DecalageIdent;
  DescripteursFichiersTables[static_cast<size_t>(NombreTablesInscrites)] = std::move(D);
  return ++NombreTablesInscrites;
}

void LibererTablesInscrites() {
  PointControleSiJournal();
  for (auto& D : DescripteursFichiersTables) D.reset();
  NombreTablesInscrites = 0;
}

size_t ChoisirDisposition(std::span<const TypeBorneVersion> Bornes) {
  if (!BaseAConvertir) return Bornes.size();
  for (size_t i = 0; i < Bornes.size(); ++i)
    if (VersionAnterieureA(VersionBaseCourante, Bornes[i].Majeur, Bornes[i].Mineur, Bornes[i].Release, Bornes[i].Build,
                           Bornes[i].Parties))
      return i;
  return Bornes.size();
}

std::string NomFichierTable(const DescripteurFichierTable& D) { return ChangerExtension(NomBaseCourante, D.Extension); }

std::string FichierTableExistant(const DescripteurFichierTable& D, bool& Existe) {
  const std::string Exact = NomFichierTable(D);
  Existe = plateforme::FichierExiste(Exact);
  if (Existe) return Exact;
  const size_t Separateur = Exact.find_last_of('/');
  const std::string Dossier = Separateur == std::string::npos ? "." : Exact.substr(0, Separateur + 1);
  const std::string Nom = Separateur == std::string::npos ? Exact : Exact.substr(Separateur + 1);
  plateforme::TDossierOuvert Ouvert;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Ouvert.Ouvrir(Dossier) || !Ouvert.Lister(Entrees)) return Exact;
  std::string Trouve;
  for (const auto& Entree : Entrees) {
    if (Entree.Dossier || !NomsEgauxSansCasse(Entree.Nom, Nom)) continue;
    if (!Trouve.empty())
      throw std::runtime_error("deux fichiers r\xE9pondent au nom " + Exact + " sans la casse : " + Trouve + " et " +
                               Entree.Nom);
    Trouve = Entree.Nom;
  }
  if (Trouve.empty()) return Exact;
  Existe = true;
  return Separateur == std::string::npos ? Trouve : Exact.substr(0, Separateur + 1) + Trouve;
}

bool ChercherFichierTable(const DescripteurFichierTable& D, std::string& Fichier, bool& Existe,
                          std::string& Motif) {
  try {
    Fichier = FichierTableExistant(D, Existe);
  } catch (const std::exception& Erreur) {
    Motif = Erreur.what();
    return false;
  }
  return true;
}

void LireTablesInscrites() {
  const double Debut = MesuresChargement ? InstantMesure() : 0;
  LectureTablesEnCours = true;
  LectureBaseEnCours = true;
  ChargementInterrompu = false;
  if (!FusionEnCours) GBilan.clear();
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) OublierNumerosLus(*DescripteurTable(n));
  DescripteurFichierTable* Courant = nullptr;
  try {
    if (!CreerFichiersTablesManquants()) {
      ChargementInterrompu = true;
    } else {
      for (int32_t n = 1; n <= NombreTablesInscrites && !ChargementInterrompu; ++n) {
        Courant = DescripteurTable(n);
        if (EstInscriptionReservee(*Courant)) continue;
        TypeMesureLectureTable* Mesure = nullptr;
        if (MesuresChargement) {
          Mesure = &MesuresChargement->ParTable.emplace_back();
          Mesure->Extension = Courant->Extension;
        }
        const double DebutTable = Mesure ? InstantMesure() : 0;
        TLectureTable(*Courant, Mesure).Lire();
        const double Lue = Mesure ? InstantMesure() : 0;
        if (!ChargementInterrompu && Courant->CompleterApresLecture && !CreationBaseEnCours)
          ChargementInterrompu = Courant->CompleterApresLecture();
        if (Mesure) {
          const double Fin = InstantMesure();
          Mesure->Completion = Fin - Lue;
          Mesure->Total = Fin - DebutTable;
        }
      }
    }
  } catch (const std::exception& Erreur) {
    ChargementInterrompu = true;
    if (Courant) FermerFichierEnregistrements(Courant->Fichier);
    TracerTables(std::string("Chargement des tables interrompu : ") + (Courant ? Courant->Extension + " : " : "") +
                 Erreur.what());
  } catch (...) {
    ChargementInterrompu = true;
    if (Courant) FermerFichierEnregistrements(Courant->Fichier);
    TracerTables("Chargement des tables interrompu par une exception inconnue.");
  }
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) OublierNumerosLus(*DescripteurTable(n));
  LectureTablesEnCours = false;
  LectureBaseEnCours = false;
  if (MesuresChargement) MesuresChargement->Tables += InstantMesure() - Debut;
}

uint32_t TypeBilanTable::Abandonnees() const {
  uint32_t Total = 0;
  for (const uint32_t N : Abandons) Total += N;
  return Total;
}

const std::vector<TypeBilanTable>& BilanChargement() { return GBilan; }

uint32_t LignesAbandonneesAuChargement() {
  uint32_t Total = 0;
  for (const TypeBilanTable& B : GBilan) Total += B.Abandonnees();
  return Total;
}

void OublierBilanChargement() { GBilan.clear(); }

std::string_view NomMotifAbandon(TypeMotifAbandon Motif) {
  switch (Motif) {
    case MA_LigneTronquee:
      return "coup\xE9" "e en fin de fichier";
    case MA_ChampInvalide:
      return "champ invalide";
    case MA_ReferenceInconnue:
      return "r\xE9" "f\xE9rence inconnue";
    case MA_IdentifiantEnDouble:
      return "identifiant en double";
  }
  return "?";
}

std::string TexteBilanTable(const TypeBilanTable& B) {
  std::string Details;
  const auto Ajouter = [&Details](const std::string& Texte) { Details += (Details.empty() ? "" : ", ") + Texte; };
  if (B.Vide)
    Ajouter(B.OctetsRestants ? std::to_string(B.OctetsRestants) + " octets, moins qu'une ligne"
                             : std::string("fichier vide, sans sa ligne de remplissage"));
  for (size_t M = 0; M < NombreMotifsAbandon; ++M) {
    if (B.Abandons[M] == 0) continue;
    std::string Texte = std::to_string(B.Abandons[M]) + " " + std::string(NomMotifAbandon(static_cast<TypeMotifAbandon>(M)));
    if (M == MA_LigneTronquee) Texte += " (" + std::to_string(B.OctetsRestants) + " octets en trop)";
    if (M == MA_ReferenceInconnue && !B.TablesReferencees.empty()) {
      Texte += " (";
      for (size_t i = 0; i < B.TablesReferencees.size(); ++i) Texte += (i ? ", " : "") + B.TablesReferencees[i];
      Texte += ")";
    }
    Ajouter(Texte);
  }
  return "Fichier \"" + B.Fichier + "\" endommag\xE9 : lignes lues " + std::to_string(B.LignesLues) +
         ", abandonn\xE9" "es \xE0 l'ouverture " + std::to_string(B.Abandonnees()) + " (" + Details + ").";
}

void NoterReferenceManquante(int32_t Numero) {
  if (LectureTablesEnCours && GReferenceManquante == 0) GReferenceManquante = Numero;
}

bool CreerFichierTable(int32_t Numero) {
  DescripteurFichierTable* D = DescripteurTable(Numero);
  if (!D) return false;
  if (EstInscriptionReservee(*D)) return true;
  const std::vector<uint8_t> Remplissage(D->TailleLigne, 0xFF);
  // The write-through's handle holds the file's lock; what it wrote is emptied with the file.
  AbandonnerEcritures(*D);
  const std::string Nom = NomFichierTable(*D);
  try {
    CreerFichierEnregistrements(Nom, ModeOuvertureFichier(1), static_cast<int32_t>(D->TailleLigne), D->Fichier);
    if (ErreurFichierEnregistrements) return false;
    EcrireEnregistrementFichier(D->Fichier, Remplissage);
    // A new file survives a power loss only with its data and its folder's entry on the disk.
    SynchroniserFichier(*D->Fichier.Flux);
  } catch (const std::exception&) {
    FermerFichierEnregistrements(D->Fichier);
    return false;
  }
  FermerFichierEnregistrements(D->Fichier);
  if (!plateforme::SynchroniserDossierDe(Nom)) return false;
  D->NombreEmplacements = 0;
  return true;
}

bool CreerFichiersTablesManquants() {
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable& D = *DescripteurTable(n);
    if (EstInscriptionReservee(D)) continue;
    bool Existe = false;
    std::string Nom;
    try {
      Nom = FichierTableExistant(D, Existe);
    } catch (const std::exception& Erreur) {
      TracerTables(std::string("Table ") + D.Extension + " : " + Erreur.what() + ".");
      return false;
    }
    if (!Existe) {
      if (!CreerFichierTable(n)) {
        TracerTables("Table " + D.Extension + " : " + Nom + " ne peut \xEAtre cr\xE9\xE9.");
        return false;
      }
    } else if (::access(Nom.c_str(), W_OK) != 0) {
      TypeDemandeMessage Demande;
      Demande.Texte = TraduireCle("netfichiA") + " (" + D.Extension + ") " + TraduireCle("netfichie");
      Demande.Titre = TraduireCle("netfichiI");
      Demande.Genre = TypeGenreMessage::GM_Erreur;
      Demande.Boutons = BoutonOk;
      Demande.ReponseParDefaut = ReponseOk;
      AfficherMessage(Demande);
      return false;
    }
  }
  return true;
}

bool EcrireTableComplete(int32_t Numero) {
  DescripteurFichierTable* D = DescripteurTable(Numero);
  if (!D || !D->Fichier.Flux) return false;
  if (!EcritureImmediate) return true;
  void* Table = Magasin(*D);
  if (!Table) return false;
  TypePlacement Placement;
  try {
    Placement = PlacerLignes(*D, Table);
    const std::string Image = ImageDuMagasin(*D, Table, Placement);
    PositionnerFichierEnregistrements(D->Fichier, 0, 1);
    D->Fichier.Flux->Ecrire(Image.data() + D->TailleLigne, Image.size() - D->TailleLigne);
  } catch (const std::exception& Erreur) {
    TracerTables("Table " + D->Extension + " : \xE9" "criture compl\xE8te impossible : " + Erreur.what() + ".");
    return false;
  }
  AppliquerPlacement(*D, Table, Placement);
  AbandonnerEcritures(*D);
  return true;
}

void ReporterIdentsALaTailleInscrite(std::span<const uint32_t> TaillesLues) {
  for (int32_t n = 1; n <= NombreTablesInscrites && static_cast<size_t>(n) <= TaillesLues.size(); ++n) {
    const DescripteurFichierTable& D = *DescripteurTable(n);
    void* Table = Magasin(D);
    const uint32_t Lue = TaillesLues[static_cast<size_t>(n) - 1];
    if (EstInscriptionReservee(D) || !Table || Lue == 0 || Lue == D.TailleLigne) continue;
    std::vector<uint32_t> Numeros;
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0))
      Numeros.push_back(XiNumeroCourant(Table));
    for (const uint32_t Numero : Numeros) {
      if (!XiAllerA(Table, Numero)) continue;
      const uint32_t Ident = LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + D.DecalageIdent);
      const uint64_t Nouveau = Ident % Lue == 0 ? uint64_t{Ident} / Lue * D.TailleLigne : 0;
      EcrireIdent(Table, D, Nouveau <= UINT32_MAX ? static_cast<uint32_t>(Nouveau) : 0);
      XiModifier(Table);
    }
  }
}

namespace {

// The rows the load refused are not in a rewritten file: the person is told how many, and where the
// former file keeps them.
void SignalerLignesAbandonnees(const DescripteurFichierTable& D, const std::string& Ancien) {
  TracerTables("Table " + D.Extension + " : " + std::to_string(D.EmplacementsRefuses.Nombre) +
               " ligne(s) refus\xE9" "e(s) non r\xE9\xE9" "crite(s), fichier d'origine gard\xE9 dans " + Ancien + ".");
  const std::string Modele = TraduireCle(CLE("TableLignesAbandonnees"));
  if (Modele.empty()) return;
  TypeDemandeMessage Avis;
  Avis.Texte = FormaterTexte(Modele, {D.Extension, D.EmplacementsRefuses.Nombre, Ancien});
  Avis.Genre = TypeGenreMessage::GM_Avertissement;
  AfficherMessage(Avis);
}

}  // namespace

bool RecreerFichierTable(int32_t Numero, bool GarderAncien) {
  DescripteurFichierTable* D = DescripteurTable(Numero);
  if (!D) return false;
  if (EstInscriptionReservee(*D)) return true;
  void* Table = Magasin(*D);
  const std::string Exact = NomFichierTable(*D);
  std::string Motif;
  TypePlacement Placement;
  try {
    std::string Contenu(D->TailleLigne, '\xFF');
    if (EcritureImmediate && Table) {
      Placement = PlacerLignes(*D, Table);
      Contenu = ImageDuMagasin(*D, Table, Placement);
    }
    bool Existe = false;
    const std::string Actuel = FichierTableExistant(*D, Existe);
    const std::string Ancien = ChangerExtension(NomFichierAncien(NomBaseCourante), D->Extension);
    // Rows the load refused are only in the former file: keep it whatever the caller asked.
    if (Existe && (GarderAncien || D->EmplacementsRefuses.Nombre > 0) && !CopiesAnciennesFigees &&
        !ConserverAncien(Actuel, Ancien, Motif))
      throw std::runtime_error(Motif);
    if (!plateforme::RemplacerFichier(Exact, Contenu, 0644, Motif)) throw std::runtime_error(Motif);
    // A file found under another case is replaced by the exact name; its copy, when asked, is kept.
    if (Existe && Actuel != Exact) plateforme::SupprimerFichier(Actuel);
    if (Existe && D->EmplacementsRefuses.Nombre > 0) SignalerLignesAbandonnees(*D, Ancien);
  } catch (const std::exception& Erreur) {
    TracerTables("Table " + D->Extension + " : r\xE9\xE9" "criture impossible, fichier et identifiants conserv\xE9s : " +
                 Erreur.what() + ".");
    return false;
  }
  // The file now holds the store whole: rows written or waiting before are obsolete.
  AbandonnerEcritures(*D);
  if (EcritureImmediate && Table) {
    AppliquerPlacement(*D, Table, Placement);
  } else {
    EnsembleVider(D->EmplacementsLibres);
    EnsembleVider(D->EmplacementsRefuses);
    D->NombreEmplacements = 0;
  }
  return true;
}

bool ConserverAncienTable(int32_t Numero, std::string& Fichier, std::string& Ancien, std::string& Motif) {
  Fichier.clear();
  Ancien.clear();
  const DescripteurFichierTable* D = DescripteurTable(Numero);
  if (!D) {
    Motif = "table " + std::to_string(Numero) + " inconnue";
    return false;
  }
  if (EstInscriptionReservee(*D)) return true;
  bool Existe = false;
  std::string Actuel;
  if (!ChercherFichierTable(*D, Actuel, Existe, Motif)) return false;
  if (!Existe) return true;
  const std::string Copie = ChangerExtension(NomFichierAncien(NomBaseCourante), D->Extension);
  if (!ConserverAncien(Actuel, Copie, Motif)) return false;
  Fichier = Actuel;
  Ancien = Copie;
  return true;
}

void MemoriserToutesTables() {
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    DescripteurFichierTable& D = *DescripteurTable(n);
    EnsembleCopier(D.EmplacementsLibres, D.CopieEmplacementsLibres);
    EnsembleCopier(D.EmplacementsRefuses, D.CopieEmplacementsRefuses);
    D.CopieNombreEmplacements = D.NombreEmplacements;
    XiLiberer(D.CopieTable);
    XiDupliquer(static_cast<const void*>(Magasin(D)), D.CopieTable);
  }
}

void RestaurerToutesTables() {
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    DescripteurFichierTable& D = *DescripteurTable(n);
    if (D.Table) {
      XiLiberer(*D.Table);
      *D.Table = D.CopieTable;
      D.CopieTable = nullptr;
    }
    EnsembleCopier(D.CopieEmplacementsLibres, D.EmplacementsLibres);
    EnsembleVider(D.CopieEmplacementsLibres);
    EnsembleCopier(D.CopieEmplacementsRefuses, D.EmplacementsRefuses);
    EnsembleVider(D.CopieEmplacementsRefuses);
    D.NombreEmplacements = D.CopieNombreEmplacements;
  }
}

int32_t NombreFichiersTables() {
  int32_t Nombre = 0;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    bool Existe = false;
    try {
      FichierTableExistant(*DescripteurTable(n), Existe);
    } catch (const std::exception&) {
      Existe = true;  // two files under one name without case: the table is there, ambiguously
    }
    Nombre += Existe ? 1 : 0;
  }
  return Nombre;
}

uint32_t IdentDeSlot(const DescripteurFichierTable& D, uint32_t Slot) { return Slot * D.TailleLigne; }

bool NumeroLuDIdent(int32_t Numero, uint32_t DecalageIdent, uint32_t Ident, uint32_t& Enregistrement) {
  const DescripteurFichierTable* D = DescripteurTable(Numero);
  if (!LectureTablesEnCours || FusionEnCours || !D || D->NombreLus < 0 || DecalageIdent != D->DecalageIdent ||
      EstInscriptionReservee(*D))
    return false;
  const void* Table = Magasin(*D);
  if (!Table || XiNombreEnregistrements(Table) != D->NombreLus) return false;
  // Every row of the store is one the load read, and each holds its slot's identifier.
  const uint32_t Slot = Ident / D->TailleLigne;
  Enregistrement = Ident % D->TailleLigne == 0 && Slot < D->NumerosLus.size() ? D->NumerosLus[Slot] : 0;
  return true;
}

void OublierNumerosLus(int32_t Numero) {
  if (DescripteurFichierTable* D = DescripteurTable(Numero); D && D->NombreLus >= 0) OublierNumerosLus(*D);
}

uint32_t SlotDIdent(const DescripteurFichierTable& D, uint32_t Ident) {
  return EstInscriptionReservee(D) ? 0 : Ident / D.TailleLigne;
}

void InitialiserUniteFichiersTables() {
  TracerModule("Initialisation du module FichiersTables.");
  EnregistrerTablesFichiers(&GTablesFichiers);
}

void FinaliserUniteFichiersTables() {
  TracerModule("Finalisation du module FichiersTables.");
  if (TablesFichiers() == &GTablesFichiers) EnregistrerTablesFichiers(nullptr);
  LibererTablesInscrites();
}

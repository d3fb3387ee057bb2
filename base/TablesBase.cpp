/*
 * Writes the whole file set of a base in three ways: a save over its own files, a conversion to
 * the current layouts through a side folder, and a rewrite that puts the in-memory stores back
 * afterwards. These steer the lower layer through shared globals (NomBaseCourante,
 * EcritureImmediate, the conversion flags), which a guard object restores on leaving. The
 * conversion names its copies, fills the folder, writes the mark and only then switches files, so
 * the step reached decides what a failure can still undo. Smaller routines write rows made at load
 * time and name or delete companion files.
 */
#include "base/TablesBase.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "base/ConversionInterrompue.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"
#include "runtime/Version.h"
#include "runtime/VxPath.h"
#include "runtime/Xi.h"

namespace {

// True while ReecrireBase runs, so that a nested call returns at once.
bool GReecritureEnCours = false;

TypeCrochetConversion GCrochetConversion;
// The points the conversion in progress passed.
uint32_t GPointsConversion = 0;

// At each point of a conversion: False when the hook stops it there.
bool PoursuivreConversion(TypePointConversion Point) {
  // Counted before the hook is asked, so the first point has rank 1; ConvertirBaseLue sets the
  // count back to 0. An empty hook lets every point pass, but the points are still counted.
  ++GPointsConversion;
  return !GCrochetConversion || GCrochetConversion(Point, GPointsConversion);
}

// Keeps the base's name and the three flags a save changes, and puts them back when it ends, however
// it ends.
class TEtatSauvegarde {
 public:
  // The members copy the globals before the body changes them. Only write-through is the caller's
  // choice; both conversion flags go down for the guard's lifetime.
  explicit TEtatSauvegarde(bool Ecriture)
      : FNom(NomBaseCourante),
        FEcriture(EcritureImmediate),
        FConversion(ConversionEnCours),
        FAConvertir(BaseAConvertir) {
    EcritureImmediate = Ecriture;
    ConversionEnCours = false;
    BaseAConvertir = false;
  }
  ~TEtatSauvegarde() {
    NomBaseCourante = FNom;
    EcritureImmediate = FEcriture;
    ConversionEnCours = FConversion;
    BaseAConvertir = FAConvertir;
  }
  // Not copyable: a second guard holding the same values would put them back a second time, at
  // another moment.
  TEtatSauvegarde(const TEtatSauvegarde&) = delete;
  TEtatSauvegarde& operator=(const TEtatSauvegarde&) = delete;

 private:
  std::string FNom;
  bool FEcriture, FConversion, FAConvertir;
};

void SignalerEchec(const std::string& Etape) {
  TracerTables("Enregistrement de la base " + NomBaseCourante + " interrompu : " + Etape + ".");
  AfficherErreur(TraduireCle("SupEnregistrementBaseImpossible") + " " + NomBaseCourante, TraduireCle("SupPrefeErreur"));
}

std::string NomSeul(const std::string& Chemin) {
  return TPath::ExtraireNomFichier(Chemin);
}

std::string Majuscules(std::string_view Texte) {
  std::string R(Texte);
  // The cast to unsigned char matters: toupper is undefined for the negative values that accented
  // bytes have where char is signed.
  for (char& C : R) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return R;
}

}  // namespace

bool EcrireToutesTables() {
  for (size_t Code = 0; Code < NumerosFichiersTables.size(); ++Code) {
    const int32_t Numero = NumerosFichiersTables[Code];
    if (Numero == 0) continue;
    if (!RecreerFichierTable(Numero, true)) {
      TracerTables(std::string("Table ") + ExtensionsTables[Code] + " non r\xE9\xE9" "crite.");
      return false;
    }
  }
  return true;
}

bool EcrireFichiersBase(bool Compression) {
  // Stays false unless the action runs to its end. The lambda writes to this local by reference,
  // so it must have finished when ExecuterAvecPatience returns.
  bool Resultat = false;
  ExecuterAvecPatience(TraduireCle(Compression ? "SupReseaCompressionEnCours" : "SupConstEnregistrement_en_cours_...7"),
                       [&Resultat] { Resultat = EcrireBaseEnCours(); });
  return Resultat;
}

bool EcrireBaseEnCours() {
  // Write-through starts off and is raised only once the new header is open. The guard outlives
  // the SignalerEchec calls, which read NomBaseCourante.
  const TEtatSauvegarde Etat(false);
  EnregistrerTablesBase();
  FermerFichiersBase(false);
  // The former header is copied after the files are closed and before the header is written anew;
  // a failed copy ends the save while that header is still in place.
  if (!ConserverCopieAncienne()) {
    SignalerEchec("copie de l'en-t\xEAte impossible");
    return false;
  }
  if (!OuvrirFichiersBase(true, 1)) {
    SignalerEchec("en-t\xEAte impossible \xE0 ouvrir");
    return false;
  }
  EcritureImmediate = true;
  if (!EcrirePreferences()) {
    SignalerEchec("en-t\xEAte non \xE9" "crit");
    return false;
  }
  if (!EcrireToutesTables()) {
    SignalerEchec("une table n'a pu \xEAtre r\xE9\xE9" "crite");
    return false;
  }
  return true;
}

// Finds rows without a valid slot by checking their identifier, which is a multiple of the row
// size, then sends each one through EcrireModificationLigne as an insertion.
int32_t EcrireLignesFaitesALaLecture() {
  if (!EcritureImmediate) return 0;
  // One command around them all: the files are synced once, at its end, not after each row.
  const TCommandeEmpilee Commande(CM_CREER_STRUCTURES_PAR_DEFAUT);
  int32_t Ecrites = 0;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable& D = *DescripteurTable(n);
    // Passed by: reserved registrations, tables without a write conversion, and tables whose store
    // pointer is null, either at the descriptor or behind it.
    if (EstInscriptionReservee(D) || !D.ConvertirEcriture || !D.Table || !*D.Table) continue;
    void* Table = *D.Table;
    // Row numbers are gathered first and written afterwards, so the walk along index 0 is over
    // before any row is changed.
    std::vector<uint32_t> Faites;
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) {
      const uint32_t Ident = LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + D.DecalageIdent);
      // With rows of 100 bytes and 5 slots, 100 to 500 in steps of 100 are valid; 0, 250 (not a
      // multiple) and 600 (slot 6) mark a row still to be written.
      if (Ident == 0 || Ident % D.TailleLigne != 0 || Ident / D.TailleLigne > D.NombreEmplacements)
        Faites.push_back(XiNumeroCourant(Table));
    }
    for (const uint32_t Numero : Faites) {
      // Makes the row current again, since the identifier below is read from the table's current
      // record; a row that can no longer be reached is skipped and not counted.
      if (!XiAllerA(Table, Numero)) continue;
      EcrireModificationLigne(OperationInsertion, n,
                              LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + D.DecalageIdent));
      ++Ecrites;
    }
  }
  if (Ecrites > 0)
    TracerTables(std::to_string(Ecrites) + " ligne(s) faite(s) \xE0 la lecture de " + NomBaseCourante +
                 " \xE9" "crite(s) dans ses fichiers.");
  return Ecrites;
}

namespace {

bool FichierPresent(const std::string& Chemin, uint64_t& Taille) {
  struct stat Etat {};
  // lstat does not follow links, so a symbolic link is not taken for a file of the base. Taille is
  // left untouched when the answer is false.
  if (::lstat(Chemin.c_str(), &Etat) != 0 || !S_ISREG(Etat.st_mode)) return false;
  Taille = static_cast<uint64_t>(Etat.st_size);
  return true;
}

// The version copy's name of the file Fichier (a full path) that no file has and Prises (names in
// upper case) does not hold yet; empty when "_9999" is taken too.
std::string CopieLibre(const TypeVersion& Depuis, const std::string& Fichier, std::set<std::string>& Prises) {
  const std::string Premier = NomFichierVersion(Depuis, Fichier);
  const std::string Radical = ChangerExtension(Premier, "");
  const std::string Extension = Premier.substr(Radical.size());
  std::string Nom = Premier;
  // The first turn tries the plain name while Rang is 2; the step then builds "_2" and moves Rang
  // to 3. "_9999" is tried with Rang at 10000, and the next step ends the loop.
  for (uint32_t Rang = 2; Rang <= 10000; Nom = Radical + "_" + std::to_string(Rang++) + Extension) {
    struct stat Etat {};
    // A name counts as free only when lstat fails with ENOENT: a dangling link or an unreadable
    // folder makes it taken. errno is read right after lstat, before another call can change it.
    if (::lstat(Nom.c_str(), &Etat) == 0 || errno != ENOENT || Prises.count(Majuscules(NomSeul(Nom))))
      continue;
    Prises.insert(Majuscules(NomSeul(Nom)));
    return NomSeul(Nom);
  }
  return {};
}

// The former files of the base Entete (its header, every table file as found, the ".DIS" file of a
// base older than 4.0.99) with their free version copies. False with Motif when a name cannot be had.
bool CopiesDeVersion(const std::string& Entete, const TypeVersion& Depuis,
                     std::vector<TypeCopieVersion>& Copies, std::string& Motif) {
  // Shared by all the calls of Ajouter: none of the copies exists on disk yet, so only this set
  // keeps two files from getting the same name.
  std::set<std::string> Prises;
  const auto Ajouter = [&](const std::string& Fichier) {
    uint64_t Taille = 0;
    // An absent file is not a failure: it simply gets no copy.
    if (!FichierPresent(Fichier, Taille)) return true;
    const std::string Copie = CopieLibre(Depuis, Fichier, Prises);
    if (Copie.empty()) {
      Motif = "aucun nom libre pour la copie de " + Fichier;
      return false;
    }
    Copies.push_back({NomSeul(Fichier), Copie, Taille});
    return true;
  };
  if (!Ajouter(Entete)) return false;
  for (size_t Code = 0; Code < NumerosFichiersTables.size(); ++Code) {
    const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[Code]);
    if (!D || EstInscriptionReservee(*D)) continue;
    bool Existe = false;
    std::string Actuel;
    if (!ChercherFichierTable(*D, Actuel, Existe, Motif)) return false;
    if (Existe && !Ajouter(Actuel)) return false;
  }
  // Bases from 4.0.99 on succeed here without looking for a ".DIS" file.
  return !VersionAnterieure(Depuis, {4, 0, 99}) || Ajouter(ChangerExtension(Entete, ".DIS"));
}

// The open base written whole in the current layouts into the conversion folder of Entete, as a
// save writes it (each row in the slot it was read from), twice: the references written first name
// rows whose identifiers the first pass gave (rows made by the load or the upgrades). The header
// goes last, with the counters the passes left. Fichiers receives the files written, the header
// last. False when a write failed, or with Arrete when the hook stopped the conversion.
bool EcrireDansDossier(const std::string& Entete, const std::vector<uint32_t>& TaillesLues,
                       std::vector<TypeFichierConverti>& Fichiers, bool& Arrete) {
  const TEtatSauvegarde Etat(false);
  // Raises CopiesAnciennesFigees for the length of the writing and puts back its former value on
  // every return.
  struct TFigees {
    bool Avant = std::exchange(CopiesAnciennesFigees, true);
    ~TFigees() { CopiesAnciennesFigees = Avant; }
  } Figees;
  EnregistrerTablesBase();
  // Must follow the registration, which brings in the current row sizes. An identifier being slot
  // times row size, slot 3 is 240 with rows of 80 bytes but 288 with rows of 96.
  ReporterIdentsALaTailleInscrite(TaillesLues);
  // From here the writes are aimed at the folder; Etat gives the base its own name back on return.
  NomBaseCourante = CheminDossierConversion(Entete) + "/" + NomSeul(Entete);
  EcritureImmediate = true;
  const auto Point = [&Arrete] {
    // Sets Arrete and answers its opposite, so the caller can tell a stop by the hook from a
    // failed write, both of which return false. With all 42 tables registered, the two passes use
    // ranks 1 to 84 and the header 85.
    return !(Arrete = !PoursuivreConversion(TypePointConversion::PC_FichierEcrit));
  };
  for (int Passe = 0; Passe < 2; ++Passe)
    for (size_t Code = 0; Code < NumerosFichiersTables.size(); ++Code) {
      const int32_t Numero = NumerosFichiersTables[Code];
      if (Numero == 0) continue;
      if (!RecreerFichierTable(Numero, false)) {
        TracerTables(std::string("Table ") + ExtensionsTables[Code] +
                     " non \xE9"
                     "crite dans " +
                     NomBaseCourante + ".");
        return false;
      }
      if (!Point()) return false;
    }
  if (!EcrireEnteteVers(NomBaseCourante) || !Point()) return false;
  for (size_t Code = 0; Code < NumerosFichiersTables.size(); ++Code) {
    const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[Code]);
    if (!D || EstInscriptionReservee(*D)) continue;
    TypeFichierConverti Fichier{NomSeul(NomFichierTable(*D)), 0};
    // Sizes are taken only now, after both passes and the header, so that they describe the final
    // files.
    if (!FichierPresent(NomFichierTable(*D), Fichier.Taille)) return false;
    Fichiers.push_back(std::move(Fichier));
  }
  TypeFichierConverti Fichier{NomSeul(NomBaseCourante), 0};
  if (!FichierPresent(NomBaseCourante, Fichier.Taille)) return false;
  Fichiers.push_back(std::move(Fichier));
  // The folder is synced before success is answered, because the mark written next relies on the
  // files being there.
  return plateforme::SynchroniserDossierDe(NomBaseCourante);
}

}  // namespace

bool ConvertirBaseLue() {
  const TypeVersion Lue = VersionBaseCourante;
  const std::string Entete = ChangerExtension(NomBaseCourante, ExtensionBase);
  std::vector<uint32_t> TaillesLues;
  // Must be read before EcrireDansDossier registers the tables again, as that replaces the row
  // sizes the base was read with.
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) TaillesLues.push_back(DescripteurTable(n)->TailleLigne);
  GPointsConversion = 0;
  // For failures that leave the base's files unreplaced: the version read becomes current again
  // and the user gets one message.
  const auto Echouer = [&](const std::string& Raison) {
    VersionBaseCourante = Lue;
    TracerTables("Conversion de la base " + Entete + " impossible, la base est intacte : " + Raison + ".");
    AfficherErreur(TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + Entete + " !");
    return false;
  };
  TypeBasculeConversion Bascule;
  Bascule.Depuis = Lue;
  std::string Motif;
  if (!CopiesDeVersion(Entete, Lue, Bascule.Copies, Motif)) return Echouer(Motif);
  // A folder left by an earlier attempt is removed first, so that none of its files mix with the
  // new ones.
  if (!SupprimerDossierConversion(Entete) || !plateforme::CreerDossiers(CheminDossierConversion(Entete)))
    return Echouer(CheminDossierConversion(Entete) +
                   " impossible \xE0 cr\xE9"
                   "er");
  bool Arrete = false;
  const bool Ecrit = EcrireDansDossier(Entete, TaillesLues, Bascule.Fichiers, Arrete);
  // Tested before Ecrit, which is false after a stop as well and would otherwise lead to the
  // clean-up below.
  if (Arrete) return false;  // as a process killed there leaves it
  if (!Ecrit) {
    SupprimerDossierConversion(Entete);
    return Echouer(
        "base convertie non \xE9"
        "crite");
  }
  // The mark must read back as written, or the next opening would refuse the base.
  TypeBasculeConversion Relu;
  if (!DecoderBasculeConversion(EncoderBasculeConversion(Bascule), NomSeul(ChangerExtension(Entete, "")),
                                Relu, Motif) ||
      !EcrireBasculeConversion(Entete, Bascule, Motif)) {
    SupprimerDossierConversion(Entete);
    return Echouer(
        "marque de conversion non \xE9"
        "crite : " +
        Motif);
  }
  if (!PoursuivreConversion(TypePointConversion::PC_Marque)) return false;
  bool Renommes = false;
  const auto Poursuivre = [&Arrete](TypePointConversion Point) {
    return !(Arrete = !PoursuivreConversion(Point));
  };
  // Renommes tells the two failures apart: true once a file of the base was replaced, when undoing
  // is no longer possible and the mark must stay.
  if (!BasculerFichiersBase(Entete, Bascule, Poursuivre, Motif, Renommes)) {
    if (Arrete) return false;
    if (Renommes) {
      // Files of the base are converted already: the next opening completes the switch.
      TracerTables("Conversion de la base " + Entete +
                   " inachev\xE9"
                   "e, la marque la fera achever : " +
                   Motif + ".");
      AfficherErreur(TraduireCle("SupFichiImpossibleDOuvrirLaBase") + " " + Entete + " !");
      return false;
    }
    // Nothing of the base replaced: the copies made go, then the mark, then the folder.
    const std::string Dossier = TPath::ExtraireRepertoire(Entete);
    // Only the names chosen by CopieLibre are deleted, and those were free when the conversion
    // began.
    for (const TypeCopieVersion& C : Bascule.Copies) plateforme::SupprimerFichier(Dossier + C.Copie);
    plateforme::SynchroniserDossierDe(Entete);
    // The folder goes only if the mark is gone: a mark left without its folder would name
    // converted files that no longer exist.
    if (SupprimerMarqueurConversion(Entete)) SupprimerDossierConversion(Entete);
    return Echouer(Motif);
  }
  // The header open so far is the version copy's now.
  FermerFichierEnregistrements(FichierEntete);
  OuvrirFichierEnregistrements(Entete, ModeOuvertureFichier(1), 1, FichierEntete);
  // The switch is complete by now, so this failure does not go through Echouer, whose trace says
  // the base is intact.
  if (ErreurFichierEnregistrements) {
    TracerTables("En-t\xEAte converti " + Entete + " non rouvert.");
    return false;
  }
  TracerTables("La base " + Entete + " est convertie depuis la version " + std::to_string(Lue.Majeur) + "." +
               std::to_string(Lue.Mineur) + "." + std::to_string(Lue.Release) +
               ", ses fichiers d'origine gard\xE9s en copies de version.");
  return true;
}

TypeCrochetConversion DefinirCrochetConversion(TypeCrochetConversion Crochet) {
  return std::exchange(GCrochetConversion, std::move(Crochet));
}

bool ReecrireBase() {
  // Returns before Fin is built; otherwise the nested call's exit would clear the flag of the
  // outer one.
  if (GReecritureEnCours) return false;
  GReecritureEnCours = true;
  struct TFin {
    ~TFin() { GReecritureEnCours = false; }
  } Fin;
  const TEtatSauvegarde Etat(true);
  // Unlike in EcrireBaseEnCours, a missing header copy is only traced and the rewrite goes on.
  if (!ConserverCopieAncienne()) TracerTables("Copie de l'en-t\xEAte de " + NomBaseCourante + " impossible.");
  MemoriserToutesTables();
  // The result is held back so that the stores are restored after a failed rewrite too.
  const bool Ecrit = EcrireToutesTables();
  RestaurerToutesTables();
  return Ecrit;
}

void SupprimerFichierBase(std::string_view Extension) {
  const std::string Nom = ChangerExtension(NomBaseCourante, Extension);
  if (plateforme::FichierExiste(Nom)) plateforme::SupprimerFichier(Nom);
}

void SupprimerFichierDis() {
  if (VersionAnterieure(VersionBaseCourante, {4, 0, 99})) SupprimerFichierBase(".DIS");
}

// Restoring as "/b/NEW.SMP", "old.civ" becomes "/b/NEW.CIV", while "logo.bmp" matches no list and
// keeps its stored name.
void NomFichierRestaure(TypeEntreeRestauree& Entree, std::string_view NouveauNom) {
  Entree.NomSortie = Entree.NomStocke;
  const std::string_view Stocke = Entree.NomStocke;
  const size_t Separateur = Stocke.find_last_of("/\\");
  const size_t Point = Stocke.find_last_of('.');
  // A dot before the last separator belongs to a folder: "rep.d/NOTE" has no extension.
  const std::string_view Extension =
      Point == std::string_view::npos || (Separateur != std::string_view::npos && Point < Separateur)
          ? std::string_view{}
          : Stocke.substr(Point);
  // The dot is counted, so 3 means at most two characters after it: ".gz" passes here in its own
  // case, ".smp" goes on to the lists.
  if (Extension.size() <= 3) {
    Entree.NomSortie = ChangerExtension(NouveauNom, Extension);
    return;
  }
  const std::string Cherchee = Majuscules(Extension);
  auto Essayer = [&](const char* Connue) {
    if (Cherchee != Connue) return false;
    Entree.NomSortie = ChangerExtension(NouveauNom, Connue);
    return true;
  };
  for (const char* E : ListeExtensionsEntete)
    if (Essayer(E)) return;
  for (const char* E : ListeExtensionsTables)
    if (Essayer(E)) return;
  // The answer can be ignored: without a match NomSortie still holds the stored name set at the
  // start.
  Essayer(ExtensionParametresImpression);
}

void InitialiserUniteTablesBase() {
  TracerModule("Initialisation du module TablesBase.");
  // Number 0 means not registered, so the table walks pass every code by until
  // EnregistrerTablesBase has run. The conversion hook is not reset here.
  NumerosFichiersTables.fill(0);
  CompteursTables.fill(0);
  GReecritureEnCours = false;
}

void FinaliserUniteTablesBase() { TracerModule("Finalisation du module TablesBase."); }

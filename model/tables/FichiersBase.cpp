#include "model/tables/FichiersBase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <exception>
#include <map>
#include <thread>
#include <utility>

#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Voisinage.h"
#include "platform/ArchiveZip.h"
#include "platform/Dossiers.h"
#include "platform/FichierVerrou.h"
#include "platform/FluxFichier.h"
#include "platform/LectureBornee.h"
#include "runtime/Registre.h"
#include "runtime/Unites.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"

std::string NomBaseCourante;
TypeFichierEnregistrements FichierEntete;
uint32_t ProfondeurOuverture = 0;
int32_t ModeOuvertureBase = 0;
TypeCrochetEntete CrochetEcritureEntete;
TypeCrochetEntete CrochetLectureEntete;
uint8_t MotifEchecLecture = 0;
bool ChargementBaseEnCours = false;
bool BaseChargee = false;

namespace {

constexpr int32_t DelaiOuvertureMaximalMs = 600000;

void Dormir(uint32_t Millisecondes) { std::this_thread::sleep_for(std::chrono::milliseconds(Millisecondes)); }

TypePauseReessai GPause = nullptr;
TypeSynchroniserFichier GSynchroniser = nullptr;

// Offset of the extension's dot in Nom, or Nom's size when its last component has none.
size_t DebutExtension(std::string_view Nom) {
  const size_t Separateur = Nom.find_last_of("/\\");
  const size_t Point = Nom.find_last_of('.');
  if (Point == std::string_view::npos || (Separateur != std::string_view::npos && Point < Separateur)) return Nom.size();
  return Point;
}

}  // namespace

int32_t ModeOuvertureFichier(int32_t Mode) {
  return Mode == 1 ? plateforme::ModeLectureEcriture | plateforme::PartageExclusif
                   : plateforme::ModeLecture | plateforme::PartageRefusEcriture;
}

namespace {

uint32_t LireDelai(const char* Nom, uint32_t Defaut) {
  return TRegistre(CheminReglagesFichiers).LireEntierBorne(Nom, Defaut, 0, DelaiOuvertureMaximalMs);
}

// Tries again after each pause until Essai succeeds or DelaiMs has passed (counted in pauses, so
// that a test's pause counts instead of waiting).
bool ReessayerJusquA(uint32_t DelaiMs, const std::function<bool()>& Essai) {
  const uint32_t Essais = DelaiMs / PauseReessaiMs;
  for (uint32_t i = 0; i < Essais; ++i) {
    (GPause ? GPause : Dormir)(PauseReessaiMs);
    if (Essai()) return true;
  }
  return false;
}

}  // namespace

uint32_t DelaiOuvertureFichiers() { return LireDelai(NomReglageDelaiOuverture, DelaiOuvertureParDefautMs); }

uint32_t DelaiOuvertureBase() { return LireDelai(NomReglageDelaiOuvertureBase, DelaiOuvertureBaseParDefautMs); }

TypePauseReessai DefinirPauseReessai(TypePauseReessai Pause) { return std::exchange(GPause, Pause); }

TypeSynchroniserFichier DefinirSynchronisationFichier(TypeSynchroniserFichier Synchroniser) {
  return std::exchange(GSynchroniser, Synchroniser);
}

void SynchroniserFichier(plateforme::TFluxFichier& Flux) {
  if (GSynchroniser)
    GSynchroniser(Flux);
  else
    Flux.SynchroniserDonnees();
}

bool OuvrirFichierAvecReessai(const std::string& Nom, int32_t ModeFichier, int32_t TailleLigne,
                              TypeFichierEnregistrements& Fichier, bool Reessayer, std::string* Raison) {
  OuvrirFichierEnregistrements(Nom, ModeFichier, TailleLigne, Fichier);
  int Code = ErreurFichierEnregistrements ? errno : 0;
  if (ErreurFichierEnregistrements && Reessayer) {
    // Read only when the first try failed: a load of 42 tables reads no setting when all goes well.
    ReessayerJusquA(DelaiOuvertureFichiers(), [&] {
      OuvrirFichierEnregistrements(Nom, ModeFichier, TailleLigne, Fichier);
      Code = ErreurFichierEnregistrements ? errno : 0;
      return !ErreurFichierEnregistrements;
    });
  }
  if (ErreurFichierEnregistrements && Raison)
    *Raison = TailleLigne <= 0 ? std::string("taille de ligne nulle") : plateforme::TexteErreurSysteme(Code);
  return !ErreurFichierEnregistrements;
}

std::string ChangerExtension(std::string_view Nom, std::string_view Extension) {
  std::string Resultat(Nom.substr(0, DebutExtension(Nom)));
  Resultat += Extension;
  return Resultat;
}

namespace {

// Suffixe between Nom's name and its extension; a bare name made a full path.
std::string NomAvecSuffixe(std::string_view Nom, std::string_view Suffixe) {
  const size_t Point = DebutExtension(Nom);
  std::string Resultat(Nom.substr(0, Point));
  Resultat += Suffixe;
  Resultat += Nom.substr(Point);
  return TFile::CheminComplet(Resultat);
}

}  // namespace

bool NomsEgauxSansCasse(std::string_view A, std::string_view B) {
  const auto Minuscule = [](char c) {
    const auto o = static_cast<uint8_t>(c);
    return o >= 'A' && o <= 'Z' ? static_cast<uint8_t>(o + ('a' - 'A')) : o;
  };
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (Minuscule(A[i]) != Minuscule(B[i])) return false;
  return true;
}

std::string NomFichierAncien(std::string_view Nom) { return NomAvecSuffixe(Nom, "_ancien"); }

std::string SuffixeFichierVersion(const TypeVersion& Version) {
  return "_V_" + std::to_string(Version.Majeur) + "_" + std::to_string(Version.Mineur) + "_" +
         std::to_string(Version.Release);
}

std::string NomFichierVersion(const TypeVersion& Version, std::string_view Nom) {
  return NomAvecSuffixe(Nom, SuffixeFichierVersion(Version));
}

// ---- Names -----------------------------------------------------------------------------------------

namespace {

// NomBaseCourante set to another base for a routine's length, put back at its end unless kept.
class TNomBaseProvisoire {
 public:
  explicit TNomBaseProvisoire(std::string Nom) : FAvant(std::exchange(NomBaseCourante, std::move(Nom))) {}
  TNomBaseProvisoire(const TNomBaseProvisoire&) = delete;
  TNomBaseProvisoire& operator=(const TNomBaseProvisoire&) = delete;
  ~TNomBaseProvisoire() {
    if (!FGarder) NomBaseCourante = std::move(FAvant);
  }
  void Garder() { FGarder = true; }

 private:
  std::string FAvant;
  bool FGarder = false;
};

std::string NomEntete(std::string_view Base) { return ChangerExtension(Base, ExtensionBase); }

bool FichierRegulier(const std::string& Chemin) {
  struct stat Etat {};
  return ::stat(Chemin.c_str(), &Etat) == 0 && S_ISREG(Etat.st_mode);
}

// "Read-only" as this system means it: a file this process cannot write.
bool LectureSeule(const std::string& Chemin) {
  return plateforme::FichierExiste(Chemin) && ::access(Chemin.c_str(), W_OK) != 0;
}


// ---- The base's lock --------------------------------------------------------------------------------

// The locks this process holds, by the lock file's absolute path. A holder with no file held stands
// for a base read where no lock file can be made (read-only media).
std::map<std::string, plateforme::TFichierVerrou> GVerrous;

std::string CheminVerrou(std::string_view Nom) {
  return TPath::CheminAbsolu(TFile::CheminComplet(ChangerExtension(Nom, ExtensionVerrou)));
}

// Whether Nom is the temporary file of a replacement of one of the files of the base Radical (or of
// their former copies, or of its conversion's mark): "<Radical>[_ancien].<EXT>.XXXXXX", the extension
// of 1 to 3 characters, or "<Radical>.conversion.XXXXXX".
bool TemporaireDeLaBase(std::string_view Nom, std::string_view Radical) {
  const auto Alphanumerique = [](std::string_view T) {
    return std::all_of(T.begin(), T.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)); });
  };
  const size_t Dernier = Nom.rfind('.');
  if (Dernier == std::string_view::npos || Nom.size() - Dernier != 7 || !Alphanumerique(Nom.substr(Dernier + 1)))
    return false;
  const std::string_view Fichier = Nom.substr(0, Dernier);
  // The mark of a conversion is written at once too; the mark itself is never a temporary.
  if (NomsEgauxSansCasse(Fichier, std::string(Radical) + ExtensionMarqueurConversion)) return true;
  const size_t Point = Fichier.rfind('.');
  if (Point == std::string_view::npos || Fichier.size() - Point < 2 || Fichier.size() - Point > 4 ||
      !Alphanumerique(Fichier.substr(Point + 1)))
    return false;
  std::string_view Radicaux = Fichier.substr(0, Point);
  constexpr std::string_view Ancien = "_ancien";
  if (NomsEgauxSansCasse(Radicaux, Radical)) return true;
  return Radicaux.size() == Radical.size() + Ancien.size() && NomsEgauxSansCasse(Radicaux.substr(0, Radical.size()), Radical) &&
         NomsEgauxSansCasse(Radicaux.substr(Radical.size()), Ancien);
}

// Removes the temporary files that replacements of the base's files cut short by a killed run left
// beside them. Only a writer that took the killed run's lock over calls it: no other process can be
// replacing a file of the base then.
void SupprimerTemporairesLaisses(const std::string& CheminVerrou) {
  const std::string Dossier = TPath::ExtraireRepertoire(CheminVerrou);
  const std::string Radical = TPath::ExtraireNomFichier(ChangerExtension(CheminVerrou, ""));
  plateforme::TDossierOuvert Ouvert;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Ouvert.Ouvrir(Dossier.empty() ? "." : Dossier) || !Ouvert.Lister(Entrees)) return;
  for (const auto& Entree : Entrees)
    if (S_ISREG(Entree.Mode) && TemporaireDeLaBase(Entree.Nom, Radical)) {
      const std::string Chemin = Dossier + Entree.Nom;
      TracerTables("Fichier temporaire " + Chemin +
                   (::unlink(Chemin.c_str()) == 0 ? " laiss\xE9 par l'ex\xE9" "cution pr\xE9" "c\xE9" "dente : supprim\xE9."
                                                  : " laiss\xE9 par l'ex\xE9" "cution pr\xE9" "c\xE9" "dente : impossible \xE0 supprimer."));
    }
}

// A writer marks its lock file with its process number. A mark found when the lock is taken was
// left by a writer that never released it: a killed or crashed run, whose lock went with it.
void MarquerVerrou(plateforme::TFichierVerrou& Verrou, const std::string& Chemin) {
  std::string Precedent;
  if (!Verrou.Marquer(std::to_string(::getpid()) + "\n", Precedent) || Precedent.empty()) return;
  std::string Processus;
  for (const char C : Precedent)
    if (C >= '0' && C <= '9' && Processus.size() < 10) Processus += C;
  TracerTables("Verrou " + Chemin + " laiss\xE9 par une ex\xE9" "cution pr\xE9" "c\xE9" "dente (processus " +
               (Processus.empty() ? std::string("inconnu") : Processus) + ") : repris.");
  SupprimerTemporairesLaisses(Chemin);
}

}  // namespace

bool PrendreVerrouBase(const std::string& Nom, int32_t Mode) {
  const std::string Chemin = CheminVerrou(Nom);
  const bool Exclusif = Mode == 1;
  if (auto Tenu = GVerrous.find(Chemin); Tenu != GVerrous.end()) {
    plateforme::TFichierVerrou& V = Tenu->second;
    if (!Exclusif || V.Exclusif()) return true;
    if (!V.Tenu()) return false;
    if (V.Changer(true)) {
      MarquerVerrou(V, Chemin);
      return true;
    }
    // A refused change that also lost the shared lock forgets it.
    if (!V.Tenu()) GVerrous.erase(Tenu);
    return false;
  }
  plateforme::TFichierVerrou Verrou;
  if (!Verrou.Prendre(Chemin, Exclusif)) {
    if (Verrou.VerrouRefuse()) return false;
    const int Code = Verrou.Code();
    if (!Exclusif && (Code == EACCES || Code == EROFS || Code == EPERM || Code == ENOENT)) {
      // A base on a medium nobody can write: no writer can hold it either.
      GVerrous.try_emplace(Chemin);
      return true;
    }
    TracerTables("Verrou " + Verrou.Raison() + ".");
    return false;
  }
  // The lock file is the holder's while it holds the base: released in order, it goes.
  Verrou.SupprimerEnLiberant();
  if (Exclusif) MarquerVerrou(Verrou, Chemin);
  GVerrous.insert_or_assign(Chemin, std::move(Verrou));
  return true;
}

bool VerrouBaseDetenu(const std::string& Nom) { return GVerrous.count(CheminVerrou(Nom)) > 0; }

bool VerrouBaseTenuAilleurs(const std::string& Nom) {
  const std::string Chemin = CheminVerrou(Nom);
  if (GVerrous.count(Chemin)) return false;
  // A test lock, released with the holder at once.
  plateforme::TFichierVerrou Essai;
  return !Essai.Prendre(Chemin, true, false) && Essai.VerrouRefuse();
}

std::string CheminVerrouBase(const std::string& Nom) { return CheminVerrou(Nom); }

std::string ProcessusVerrouBase(const std::string& Nom) {
  std::string Contenu;
  if (plateforme::LireFichierBorne(CheminVerrou(Nom), 64, false, Contenu) != plateforme::TypeLectureBornee::LB_Lu)
    return {};
  std::string Processus;
  for (const char C : Contenu) {
    if (C < '0' || C > '9' || Processus.size() >= 10) break;
    Processus += C;
  }
  return Processus;
}

void LibererVerrouBase(const std::string& Nom) { GVerrous.erase(CheminVerrou(Nom)); }

// ---- The header file -------------------------------------------------------------------------------

namespace {

// Writes the header of the file Nom anew through the writer, through a temporary file put in place
// once whole. False, traced, on any failure: Nom is untouched.
bool EcrireEnteteDans(const std::string& Nom) {
  struct stat Etat {};
  const unsigned Droits = ::stat(Nom.c_str(), &Etat) == 0 ? (Etat.st_mode & 07777) : 0644;
  plateforme::TRemplacementFichier Remplacement;
  std::string Motif;
  if (Remplacement.Commencer(Nom, Droits, Motif)) {
    try {
      if (CrochetEcritureEntete) {
        TFluxSurFichier Flux(Remplacement.Flux());
        CrochetEcritureEntete(Flux);
      }
      if (Remplacement.Valider(Motif)) return true;
    } catch (const std::exception& Erreur) {
      Motif = Erreur.what();
    } catch (...) {
      Motif = "exception inconnue";
    }
  }
  TracerTables("En-t\xEAte " + Nom + " non \xE9" "crit, l'ancien est conserv\xE9 : " + Motif + ".");
  return false;
}

// One try at the first level's open: the base's lock, then the header. A lock taken by this try is
// given back when the header cannot be opened.
bool OuvrirEnteteEtVerrou(int32_t Mode) {
  const bool DejaDetenu = VerrouBaseDetenu(NomBaseCourante);
  if (!PrendreVerrouBase(NomBaseCourante, Mode)) return false;
  OuvrirFichierEnregistrements(NomBaseCourante, ModeOuvertureFichier(Mode), 1, FichierEntete);
  if (!ErreurFichierEnregistrements) return true;
  if (!DejaDetenu) LibererVerrouBase(NomBaseCourante);
  return false;
}

}  // namespace

bool CreerFichiersBase(const std::string& Nom, int32_t Mode, bool VerifierTables) {
  (void)Mode;  // the header is written through a temporary file, whatever the mode
  TNomBaseProvisoire Provisoire(TFile::CheminComplet(Nom));
  const std::string Entete = NomEntete(NomBaseCourante);
  if (!plateforme::FichierExiste(Entete)) {
    if (!EcrireEnteteDans(Entete)) return false;
    plateforme::SupprimerFichier(ChangerExtension(Entete, ExtensionMarqueurConversion));
  } else if (LectureSeule(Entete)) {
    AfficherErreur(TraduireCle("netbasesA") + ExtensionBase + TraduireCle("netbases)"), TraduireCle("netbasesI"));
    return false;
  }
  if (VerifierTables && !CreerFichiersTablesManquants()) return false;
  Provisoire.Garder();
  return true;
}

bool OuvrirFichiersBase(bool Avertir, int32_t Mode) {
  ModeOuvertureBase = Mode;
  if (ProfondeurOuverture != 0) {
    ++ProfondeurOuverture;
    return true;
  }
  ChargementInterrompu = false;
  MotifEchecLecture = 0;
  NomBaseCourante = NomEntete(NomBaseCourante);
  bool Ouvert = OuvrirEnteteEtVerrou(Mode);
  if (!Ouvert && Avertir) {
    if (LectureSeule(NomBaseCourante))
      AfficherErreur(TraduireCle("netbasesV") + "\r\n" + TraduireCle("netbasesVe") + "\r\n" + TraduireCle("netbasesp"), "");
    AppelerCrochetPatience(TraduireCle("netbasesVeu"), [&Ouvert] {
      Ouvert = ReessayerJusquA(DelaiOuvertureBase(), [] { return OuvrirEnteteEtVerrou(ModeOuvertureBase); });
    });
  }
  if (!Ouvert) {
    TracerTables("La base " + NomBaseCourante + " ne peut \xEAtre ouverte : elle est tenue ailleurs ou illisible.");
    return false;
  }
  if (EcritureImmediate && CrochetLectureEntete) {
    try {
      TFluxSurFichier Flux(*FichierEntete.Flux);
      CrochetLectureEntete(Flux);
    } catch (const std::exception& Erreur) {
      ChargementInterrompu = true;
      TracerTables("En-t\xEAte " + NomBaseCourante + " illisible : " + Erreur.what() + ".");
    } catch (...) {
      ChargementInterrompu = true;
      TracerTables("En-t\xEAte " + NomBaseCourante + " illisible : exception inconnue.");
    }
  }
  ++ProfondeurOuverture;
  return true;
}

void FermerFichiersBase(bool Forcer) {
  if (ProfondeurOuverture == 0) return;
  if (ProfondeurOuverture == 2 && !ChargementInterrompu) EcrirePreferences();
  if (Forcer || ProfondeurOuverture == 1) {
    TerminerEcrituresBase();
    FermerFichierEnregistrements(FichierEntete);
    if (Forcer) ProfondeurOuverture = 1;
  }
  --ProfondeurOuverture;
}

bool EcrirePreferences() {
  if (ProfondeurOuverture < 1 || !EcritureImmediate || !CrochetEcritureEntete) return true;
  return RecreerFichierEntete();
}

bool RecreerFichierEntete() {
  const std::string Nom = NomEntete(NomBaseCourante);
  if (!EcrireEnteteDans(Nom)) return false;
  OuvrirFichierEnregistrements(Nom, ModeOuvertureFichier(1), 1, FichierEntete);
  if (ErreurFichierEnregistrements) {
    TracerTables("En-t\xEAte " + Nom + " \xE9" "crit mais non rouvert.");
    return false;
  }
  return true;
}

bool EcrireEnteteVers(const std::string& Nom) {
  return EcrireEnteteDans(Nom);
}

// ---- Loading ---------------------------------------------------------------------------------------

bool ChargerBase(const std::function<void()>& Avant, std::string Texte) {
  if (ChargementInterrompu) {
    const char* Cle = MotifEchecLecture == 1   ? "netconneCe"
                      : MotifEchecLecture == 2 ? "netconneCet"
                      : MotifEchecLecture == 3 ? "netconneCett"
                                               : "netconneVo";
    if (MotifEchecLecture != 6) AfficherErreur(TraduireCle(Cle), "");
    return false;
  }
  ChargementBaseEnCours = true;
  if (!EcritureImmediate || !Avant) {
    BaseChargee = true;
    return true;
  }
  const double Debut = MesuresChargement ? InstantMesure() : 0;
  Avant();
  if (MesuresChargement) MesuresChargement->CreationMagasins += InstantMesure() - Debut;
  EcritureImmediate = false;
  if (Texte.empty())
    Texte = TraduireCle(ConversionEnCours || BaseAConvertir ? "netconneConv" : "netconneLec") + " " +
            TPath::ExtraireNomFichier(ChangerExtension(NomBaseCourante, ""));
  ExecuterAvecPatience(Texte, LireTablesInscrites);
  if (ChargementInterrompu) {
    EcritureImmediate = true;
    return false;
  }
  BaseChargee = true;
  return true;
}

void TerminerChargementBase(const std::function<void()>& Apres) {
  struct TFin {
    ~TFin() { ChargementBaseEnCours = false; }
  } Fin;
  if (Apres) Apres();
}

// ---- Copies ----------------------------------------------------------------------------------------

bool CopierFichierBrut(const std::string& Source, const std::string& Destination, bool CreerDossier) {
  constexpr size_t TailleBloc = 64 * 1024;
  const std::string De = TFile::CheminComplet(Source);
  const std::string Vers = TFile::CheminComplet(Destination);
  // Anything but a regular file (a FIFO would block the server) is no file to copy.
  if (!FichierRegulier(De)) return false;
  if (CreerDossier) {
    const std::string Dossier = TPath::ExtraireRepertoire(Vers);
    if (!Dossier.empty() && !plateforme::CreerDossiers(Dossier)) return false;
  }
  // No sharing rule: the open base's own header is copied while its access holds the header's lock.
  plateforme::TFluxFichier Entree;
  if (!Entree.Ouvrir(De, plateforme::ModeLecture | plateforme::PartageLibre)) return false;
  plateforme::TRemplacementFichier Sortie;
  std::string Motif;
  if (!Sortie.Commencer(Vers, 0644, Motif)) {
    TracerTables("Copie de " + De + " : " + Motif + ".");
    return false;
  }
  try {
    std::vector<char> Bloc(TailleBloc);
    for (size_t Lus; (Lus = Entree.Lire(Bloc.data(), Bloc.size())) > 0;) Sortie.Flux().Ecrire(Bloc.data(), Lus);
  } catch (const std::exception& Erreur) {
    TracerTables("Copie de " + De + " vers " + Vers + " : " + Erreur.what() + ".");
    return false;
  }
  if (!Sortie.Valider(Motif)) {
    TracerTables("Copie de " + De + " : " + Motif + ".");
    return false;
  }
  return true;
}

bool CopierFichier(const std::string& Source, const std::string& Destination, int32_t Ecraser) {
  if (Ecraser != 1 && plateforme::FichierExiste(TFile::CheminComplet(Destination))) return false;
  return CopierFichierBrut(Source, Destination, false);
}

bool CopierFichiersBase(const std::string& Source, const std::string& Destination) {
  const std::string De = TFile::CheminComplet(Source);
  const std::string Vers = TFile::CheminComplet(Destination);
  if (VerrouBaseTenuAilleurs(Vers)) {
    TracerTables("Copie vers " + Vers + " refus\xE9" "e : cette base est ouverte ailleurs.");
    return false;
  }
  bool Reussi = true;
  if (plateforme::FichierExiste(NomEntete(De))) Reussi = CopierFichierBrut(NomEntete(De), NomEntete(Vers), false);
  return CopierFichiersTables(De, Vers) && Reussi;
}

namespace {

// Calls Traiter with the path of every registered table file of NomBaseCourante that exists and the
// table; false when a table's file cannot be told (two files of one name without case), traced.
bool ParcourirFichiersTables(const std::function<bool(const std::string&, const DescripteurFichierTable&)>& Traiter) {
  bool Reussi = true;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable& D = *DescripteurTable(n);
    bool Existe = false;
    std::string Fichier;
    try {
      Fichier = FichierTableExistant(D, Existe);
    } catch (const std::exception& Erreur) {
      TracerTables("Table " + D.Extension + " : " + Erreur.what() + ".");
      Reussi = false;
      continue;
    }
    if (Existe && !Traiter(Fichier, D)) Reussi = false;
  }
  return Reussi;
}

}  // namespace

bool CopierFichiersTables(const std::string& Source, const std::string& Destination) {
  const std::string Vers = TFile::CheminComplet(Destination);
  TNomBaseProvisoire Provisoire(TFile::CheminComplet(Source));
  return ParcourirFichiersTables([&Vers](const std::string& Fichier, const DescripteurFichierTable& D) {
    return CopierFichierBrut(Fichier, ChangerExtension(Vers, D.Extension), false);
  });
}

bool ConserverCopieAncienne() {
  const std::string Entete = NomEntete(NomBaseCourante);
  return CopierFichierBrut(Entete, NomEntete(NomFichierAncien(Entete)), false);
}

// ---- Zip archive -----------------------------------------------------------------------------------

namespace {

bool AjouterAuZip(plateforme::TArchiveZip& Zip, const std::string& Fichier) {
  if (Zip.AjouterFichier(Fichier, TPath::ExtraireNomFichier(Fichier))) return true;
  TracerTables("Archive : " + Zip.Raison() + ".");
  return false;
}

}  // namespace

std::vector<std::string> FichiersCompagnons(const std::string& Nom) {
  const std::string Base = TFile::CheminComplet(Nom);
  const std::string Dossier = TPath::ExtraireRepertoire(Base);
  const std::string Radical = TPath::ExtraireNomFichier(ChangerExtension(Base, ""));
  std::vector<std::string> Compagnons;
  plateforme::TDossierOuvert Ouvert;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Ouvert.Ouvrir(Dossier.empty() ? "." : Dossier) || !Ouvert.Lister(Entrees)) return Compagnons;
  for (const auto& Entree : Entrees) {
    if (!S_ISREG(Entree.Mode)) continue;
    const size_t Point = Entree.Nom.find_last_of('.');
    if (Point == std::string::npos || !NomsEgauxSansCasse(std::string_view(Entree.Nom).substr(0, Point), Radical))
      continue;
    const std::string_view Extension = std::string_view(Entree.Nom).substr(Point + 1);
    if ((Extension.size() >= 1 && Extension.size() <= 2) || NomsEgauxSansCasse(Extension, "SPR"))
      Compagnons.push_back(Dossier + Entree.Nom);
  }
  return Compagnons;
}

bool AjouterBaseZip(const std::string& Nom, const std::string& NomZip, const std::function<void()>& SurFichier) {
  const std::string Base = TFile::CheminComplet(Nom);
  plateforme::TArchiveZip Zip;
  Zip.SurFichierLu = SurFichier;
  if (!Zip.Ouvrir(TFile::CheminComplet(NomZip))) {
    TracerTables("Archive : " + Zip.Raison() + ".");
    return false;
  }
  bool Reussi = true;
  if (plateforme::FichierExiste(NomEntete(Base))) Reussi = AjouterAuZip(Zip, NomEntete(Base));
  Reussi = AjouterTablesZip(Base, Zip) && Reussi;
  Reussi = AjouterCompagnonsZip(Base, Zip) && Reussi;
  if (!Zip.Enregistrer()) {
    TracerTables("Archive non \xE9" "crite : " + Zip.Raison() + ".");
    return false;
  }
  return Reussi;
}

bool AjouterTablesZip(const std::string& Nom, plateforme::TArchiveZip& Zip) {
  TNomBaseProvisoire Provisoire(TFile::CheminComplet(Nom));
  return ParcourirFichiersTables(
      [&Zip](const std::string& Fichier, const DescripteurFichierTable&) { return AjouterAuZip(Zip, Fichier); });
}

bool AjouterCompagnonsZip(const std::string& Nom, plateforme::TArchiveZip& Zip) {
  bool Reussi = true;
  for (const std::string& Fichier : FichiersCompagnons(Nom)) Reussi = AjouterAuZip(Zip, Fichier) && Reussi;
  return Reussi;
}

// ---- Deletion --------------------------------------------------------------------------------------

bool SupprimerFichiersBase(const std::string& Nom) {
  TNomBaseProvisoire Provisoire(TFile::CheminComplet(Nom));
  const std::string Base = NomBaseCourante;
  // Deleting ignores locks here: the base's own lock says whether a server still works on it.
  const bool DejaDetenu = VerrouBaseDetenu(Base);
  if (!PrendreVerrouBase(Base, 1)) {
    TracerTables("Suppression de " + Base + " refus\xE9" "e : cette base est ouverte ailleurs.");
    return false;
  }
  const std::string Entete = NomEntete(Base);
  if (plateforme::FichierExiste(Entete) && !plateforme::SupprimerFichier(Entete)) {
    TracerTables("Suppression de " + Entete + " impossible : " + plateforme::TexteErreurSysteme(errno) + ".");
    if (!DejaDetenu) LibererVerrouBase(Base);
    return false;
  }
  SupprimerFichiersTables();
  SupprimerFichiersCompagnons(Base);
  plateforme::SupprimerFichier(ChangerExtension(Base, ExtensionMarqueurConversion));
  // A holder deletes the files to write them anew: it keeps its lock, and the lock file, so that no
  // other server takes the name meanwhile.
  if (DejaDetenu) return true;
  plateforme::SupprimerFichier(CheminVerrou(Base));
  LibererVerrouBase(Base);
  return true;
}

void SupprimerFichiersTables() {
  ParcourirFichiersTables([](const std::string& Fichier, const DescripteurFichierTable&) {
    plateforme::SupprimerFichier(Fichier);
    return true;
  });
}

void SupprimerFichiersCompagnons(const std::string& Nom) {
  for (const std::string& Fichier : FichiersCompagnons(Nom)) plateforme::SupprimerFichier(Fichier);
}

void InitialiserUniteFichiersBase() { TracerModule("Initialisation du module FichiersBase."); }

void FinaliserUniteFichiersBase() {
  TracerModule("Finalisation du module FichiersBase.");
  FermerFichierEnregistrements(FichierEntete);
  ProfondeurOuverture = 0;
  GVerrous.clear();  // releases every lock with its file
}

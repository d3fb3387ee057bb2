#include "base/TablesBase.h"

#include <cctype>
#include <functional>
#include <utility>
#include <vector>

#include "base/ConversionInterrompue.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "runtime/Dialogues.h"
#include "runtime/Unites.h"
#include "runtime/VxPath.h"

namespace {

bool GReecritureEnCours = false;

TypeCrochetConversion GCrochetConversion;

// The conversion in progress (null during a save): the version it converts from and the files it
// rewrote so far. Copies stay frozen for its whole length, its two passes included.
class TConversion {
 public:
  explicit TConversion(const TypeVersion& Version)
      : Depuis(Version), FFigees(CopiesAnciennesFigees), FPrecedente(std::exchange(GConversionEnCours, this)) {}
  ~TConversion() {
    CopiesAnciennesFigees = FFigees;
    GConversionEnCours = FPrecedente;
  }
  TConversion(const TConversion&) = delete;
  TConversion& operator=(const TConversion&) = delete;

  static TConversion* GConversionEnCours;
  const TypeVersion Depuis;
  uint32_t Reecrits = 0;

 private:
  bool FFigees;
  TConversion* FPrecedente;
};
TConversion* TConversion::GConversionEnCours = nullptr;

// Before a file of a conversion is rewritten, or its mark removed: False when the hook stops it.
bool PoursuivreConversion() {
  const TConversion* C = TConversion::GConversionEnCours;
  return !C || !GCrochetConversion || GCrochetConversion(C->Reecrits);
}

void CompterReecriture() {
  if (TConversion* C = TConversion::GConversionEnCours) ++C->Reecrits;
}

// Keeps the base's name and the three flags a save changes, and puts them back when it ends, however
// it ends.
class TEtatSauvegarde {
 public:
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

std::string Majuscules(std::string_view Texte) {
  std::string R(Texte);
  for (char& C : R) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return R;
}

}  // namespace

bool EcrireToutesTables() {
  for (size_t Code = 0; Code < NumerosFichiersTables.size(); ++Code) {
    const int32_t Numero = NumerosFichiersTables[Code];
    if (Numero == 0) continue;
    if (!PoursuivreConversion()) return false;
    if (!RecreerFichierTable(Numero, true)) {
      TracerTables(std::string("Table ") + ExtensionsTables[Code] + " non r\xE9\xE9" "crite.");
      return false;
    }
    CompterReecriture();
  }
  return true;
}

bool EcrireFichiersBase(bool Compression) {
  bool Resultat = false;
  ExecuterAvecPatience(TraduireCle(Compression ? "SupReseaCompressionEnCours" : "SupConstEnregistrement_en_cours_...7"),
                       [&Resultat] { Resultat = EcrireBaseEnCours(); });
  return Resultat;
}

namespace {

std::string NomSeul(const std::string& Chemin) { return TPath::ExtraireNomFichier(Chemin); }

// The "_ancien" copy of every table file a conversion rewrites (the header's is made), on the disk,
// then the mark naming them and the files the conversion will create: from here on the copies are
// not replaced. False, traced, when a copy or the mark could not be made: nothing was rewritten.
bool MarquerConversion(const TypeVersion& Depuis) {
  const std::string Entete = ChangerExtension(NomBaseCourante, ExtensionBase);
  TypeMarqueurConversion Marqueur;
  Marqueur.Depuis = Depuis;
  Marqueur.Copies.emplace_back(NomSeul(Entete), NomSeul(NomFichierAncien(Entete)));
  std::string Motif;
  for (size_t Code = 0; Code < NumerosFichiersTables.size(); ++Code) {
    const int32_t Numero = NumerosFichiersTables[Code];
    const DescripteurFichierTable* D = DescripteurTable(Numero);
    if (!D || EstInscriptionReservee(*D)) continue;
    std::string Fichier, Ancien;
    if (!ConserverAncienTable(Numero, Fichier, Ancien, Motif)) {
      TracerTables("Table " + D->Extension + " : copie _ancien impossible : " + Motif + ".");
      return false;
    }
    const std::string Exact = NomSeul(NomFichierTable(*D));
    if (!Fichier.empty()) Marqueur.Copies.emplace_back(NomSeul(Fichier), NomSeul(Ancien));
    // A file found under another case is written under the exact name, a file of its own.
    if (Fichier.empty() || NomSeul(Fichier) != Exact) Marqueur.Creations.push_back(Exact);
  }
  // The mark must read back as written, or the next opening would refuse the base it protects.
  TypeMarqueurConversion Relu;
  if (!DecoderMarqueurConversion(EncoderMarqueurConversion(Marqueur), NomSeul(ChangerExtension(Entete, "")), Relu,
                                 Motif)) {
    TracerTables("Marque de conversion de " + Entete + " impossible : " + Motif + ".");
    return false;
  }
  if (!plateforme::SynchroniserDossierDe(Entete)) {
    TracerTables("Copies _ancien de " + Entete + " : dossier non synchronis\xE9.");
    return false;
  }
  if (!EcrireMarqueurConversion(NomBaseCourante, Marqueur, Motif)) {
    TracerTables("Marque de conversion de " + Entete + " non \xE9" "crite : " + Motif + ".");
    return false;
  }
  CopiesAnciennesFigees = true;
  return true;
}

// Tables registered in their current layouts; Avant runs on them before anything is written. A
// conversion marks the base before its first rewrite.
bool EcrireBase(const std::function<void()>& Avant, const TConversion* Conversion) {
  const TEtatSauvegarde Etat(false);
  EnregistrerTablesBase();
  if (Avant) Avant();
  FermerFichiersBase(false);
  if (!ConserverCopieAncienne()) {
    SignalerEchec("copie de l'en-t\xEAte impossible");
    return false;
  }
  if (Conversion && !MarquerConversion(Conversion->Depuis)) {
    SignalerEchec("copies _ancien impossibles");
    return false;
  }
  if (!OuvrirFichiersBase(true, 1)) {
    SignalerEchec("en-t\xEAte impossible \xE0 ouvrir");
    return false;
  }
  EcritureImmediate = true;
  if (!PoursuivreConversion()) return false;
  if (!EcrirePreferences()) {
    SignalerEchec("en-t\xEAte non \xE9" "crit");
    return false;
  }
  CompterReecriture();
  if (!EcrireToutesTables()) {
    SignalerEchec("une table n'a pu \xEAtre r\xE9\xE9" "crite");
    return false;
  }
  return true;
}

}  // namespace

bool EcrireBaseEnCours() { return EcrireBase(nullptr, nullptr); }

bool ConvertirBaseLue() {
  const TypeVersion Lue = VersionBaseCourante;
  std::vector<uint32_t> TaillesLues;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) TaillesLues.push_back(DescripteurTable(n)->TailleLigne);
  const TConversion Conversion(Lue);
  bool Ecrite = EcrireBase([&TaillesLues] { ReporterIdentsALaTailleInscrite(TaillesLues); }, &Conversion);
  if (Ecrite) {
    const bool Ecriture = EcritureImmediate;
    EcritureImmediate = true;
    for (size_t Code = 0; Code < NumerosFichiersTables.size() && Ecrite; ++Code) {
      if (NumerosFichiersTables[Code] == 0) continue;
      Ecrite = PoursuivreConversion() && RecreerFichierTable(NumerosFichiersTables[Code], false);
      if (Ecrite) CompterReecriture();
    }
    EcritureImmediate = Ecriture;
    if (!Ecrite) SignalerEchec("une table convertie n'a pu \xEAtre r\xE9\xE9" "crite");
  }
  // Every file is in the current layouts: the next opening must not restore the base any more.
  if (Ecrite && (!PoursuivreConversion() || !SupprimerMarqueurConversion(NomBaseCourante))) {
    SignalerEchec("marque de conversion non supprim\xE9" "e");
    Ecrite = false;
  }
  VersionBaseCourante = Lue;
  return Ecrite;
}

TypeCrochetConversion DefinirCrochetConversion(TypeCrochetConversion Crochet) {
  return std::exchange(GCrochetConversion, std::move(Crochet));
}

bool ReecrireBase() {
  if (GReecritureEnCours) return false;
  GReecritureEnCours = true;
  struct TFin {
    ~TFin() { GReecritureEnCours = false; }
  } Fin;
  const TEtatSauvegarde Etat(true);
  if (!ConserverCopieAncienne()) TracerTables("Copie de l'en-t\xEAte de " + NomBaseCourante + " impossible.");
  MemoriserToutesTables();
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

void NomFichierRestaure(TypeEntreeRestauree& Entree, std::string_view NouveauNom) {
  Entree.NomSortie = Entree.NomStocke;
  const std::string_view Stocke = Entree.NomStocke;
  const size_t Separateur = Stocke.find_last_of("/\\");
  const size_t Point = Stocke.find_last_of('.');
  const std::string_view Extension =
      Point == std::string_view::npos || (Separateur != std::string_view::npos && Point < Separateur)
          ? std::string_view{}
          : Stocke.substr(Point);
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
  Essayer(ExtensionParametresImpression);
}

void InitialiserUniteTablesBase() {
  TracerModule("Initialisation du module TablesBase.");
  NumerosFichiersTables.fill(0);
  CompteursTables.fill(0);
  GReecritureEnCours = false;
}

void FinaliserUniteTablesBase() { TracerModule("Finalisation du module TablesBase."); }

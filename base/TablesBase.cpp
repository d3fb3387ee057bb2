#include "base/TablesBase.h"

#include <cctype>
#include <functional>
#include <vector>

#include "model/tables/FichiersBase.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "runtime/Dialogues.h"
#include "runtime/Unites.h"

namespace {

bool GReecritureEnCours = false;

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
    if (!RecreerFichierTable(Numero, true)) {
      TracerTables(std::string("Table ") + ExtensionsTables[Code] + " non r\xE9\xE9" "crite.");
      return false;
    }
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

// Tables registered in their current layouts; Avant runs on them before anything is written.
bool EcrireBase(const std::function<void()>& Avant) {
  const TEtatSauvegarde Etat(false);
  EnregistrerTablesBase();
  if (Avant) Avant();
  FermerFichiersBase(false);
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

}  // namespace

bool EcrireBaseEnCours() { return EcrireBase(nullptr); }

bool ConvertirBaseLue() {
  const TypeVersion Lue = VersionBaseCourante;
  std::vector<uint32_t> TaillesLues;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) TaillesLues.push_back(DescripteurTable(n)->TailleLigne);
  bool Ecrite = EcrireBase([&TaillesLues] { ReporterIdentsALaTailleInscrite(TaillesLues); });
  if (Ecrite) {
    const bool Ecriture = EcritureImmediate;
    EcritureImmediate = true;
    for (size_t Code = 0; Code < NumerosFichiersTables.size() && Ecrite; ++Code)
      if (NumerosFichiersTables[Code] != 0) Ecrite = RecreerFichierTable(NumerosFichiersTables[Code], false);
    EcritureImmediate = Ecriture;
    if (!Ecrite) SignalerEchec("une table convertie n'a pu \xEAtre r\xE9\xE9" "crite");
  }
  VersionBaseCourante = Lue;
  return Ecrite;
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

#include "server/VerificationHorsService.h"

#include <stdlib.h>

#include <filesystem>
#include <string_view>
#include <utility>

#include "base/ConsoleBase.h"
#include "base/ConversionInterrompue.h"
#include "base/OuvertureBase.h"
#include "base/VerificationBase.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/ToutesTables.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/Xi.h"
#include "server/ApplicationServeur.h"
#include "server/OptionsServeur.h"

namespace {

// The console of the verification's copy: the one before it in everything, but a copy in a temporary
// folder is neither a recent base nor the profile's base.
class TConsoleCopie final : public IConsoleBase {
 public:
  explicit TConsoleCopie(IConsoleBase& Avant) : FAvant(Avant) {}
  void RetrouverUtilisateurCourant() override { FAvant.RetrouverUtilisateurCourant(); }
  void EnregistrerBaseDuProfil(const std::string&) override {}
  std::string NomBaseServeur() override { return FAvant.NomBaseServeur(); }
  void DefinirBaseServeur(const std::string& NomBase, bool Active) override { FAvant.DefinirBaseServeur(NomBase, Active); }
  bool ServeurActif() override { return FAvant.ServeurActif(); }
  bool ModeExclusif() override { return FAvant.ModeExclusif(); }
  void SignalerBaseEnregistree() override { FAvant.SignalerBaseEnregistree(); }
  void DefinirFichierTyx(bool Charge, const std::string& NomFichier, const std::string& Repertoire) override {
    FAvant.DefinirFichierTyx(Charge, NomFichier, Repertoire);
  }
  bool BaseConsultee() override { return FAvant.BaseConsultee(); }
  bool BaseAEnregistrer() override { return FAvant.BaseAEnregistrer(); }
  void MarquerBaseNonModifiee() override { FAvant.MarquerBaseNonModifiee(); }
  void MemoriserBaseRecente(const std::string&) override {}
  void RafraichirMenusBasesRecentes() override {}
  void ProgrammerSauvegarde() override {}
  void ProgrammerArchivage() override {}
  void ProgrammerClotureAuto() override {}
  bool CommandeEnregistrer() override { return FAvant.CommandeEnregistrer(); }
  void DefautsPlacementNouvelleBase() override { FAvant.DefautsPlacementNouvelleBase(); }
  void FermerJournalModifications() override { FAvant.FermerJournalModifications(); }
  void ProgrammerTimerJournal(uint32_t) override {}

 private:
  IConsoleBase& FAvant;
};

// A folder of its own under the system's temporary folder, removed with everything in it.
class TDossierCopie {
 public:
  TDossierCopie() {
    std::error_code Code;
    std::string Modele = (std::filesystem::temp_directory_path(Code) / "kyserveur-verification-XXXXXX").string();
    if (!Code && ::mkdtemp(Modele.data())) FChemin = Modele;
  }
  ~TDossierCopie() {
    std::error_code Code;
    if (!FChemin.empty()) std::filesystem::remove_all(FChemin, Code);
  }
  TDossierCopie(const TDossierCopie&) = delete;
  TDossierCopie& operator=(const TDossierCopie&) = delete;
  const std::string& Chemin() const { return FChemin; }

 private:
  std::string FChemin;
};

std::string Nom(uint32_t Genre) {
  const std::string_view Texte = Genre < NombreGenresDefauts ? NomsDefautsVerification[Genre] : std::string_view();
  return Texte.empty() ? std::string("-") : std::string(Texte);
}

// The defect sets of the resources are kept from one run to the next (those of the courses are
// cleared by each run): cleared in the store before a run whose defects are listed.
void EffacerDefautsRessources() {
  if (!TableRessources.Existe()) return;
  TRetourPosition Retour(TableRessources);
  for (const uint32_t N : TableRessources.Tous())
    if (XiAllerA(TableRessources.Magasin(), N) && LireDefauts(TableRessources.Ligne().DefautsVerification) != 0) {
      EcrireDefauts(TableRessources.Ligne().DefautsVerification, 0);
      XiModifier(TableRessources.Magasin());
    }
}

// One line per defect of the last run: those of each course, then of each resource, then the kinds
// found on no row.
void ListerDefauts(std::string& Sortie) {
  TypeEnsembleDefauts SurLignes = 0;
  const auto Lister = [&](TypeEnsembleDefauts Defauts, std::string_view Ou, int32_t Ident) {
    SurLignes |= Defauts;
    for (uint32_t Genre = 0; Genre < NombreGenresDefauts; ++Genre)
      if (Defauts & BitDefaut(Genre))
        Sortie += "defaut " + std::to_string(Genre) + " " + Nom(Genre) + " " + std::string(Ou) + " " +
                  std::to_string(Ident) + "\n";
  };
  if (TableCours.Existe()) {
    TRetourPosition Retour(TableCours);
    for (const uint32_t N : TableCours.Tous())
      if (XiAllerA(TableCours.Magasin(), N))
        Lister(LireDefauts(TableCours.Ligne().DefautsVerification), "cours", TableCours.Ligne().Ident);
  }
  if (TableRessources.Existe()) {
    TRetourPosition Retour(TableRessources);
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N))
        Lister(LireDefauts(TableRessources.Ligne().DefautsVerification), "ressource", TableRessources.Ligne().Ident);
  }
  Lister(EtatVerification().Defauts & ~SurLignes, "base", 0);
}

// The report's text as lines of the terminal.
void AjouterRapport(std::string& Sortie) {
  std::string Texte = TexteRapportReparation();
  for (size_t i = 0; (i = Texte.find("\r\n", i)) != std::string::npos;) Texte.erase(i, 1);
  Sortie += Texte;
}

// A run in Mode after the resources' sets are cleared; True when it found a defect.
bool Verifier(uint8_t Mode) {
  EffacerDefautsRessources();
  return VerifierBase(Mode, false, nullptr);
}

std::string Texte(std::string_view Cle, const std::string& Valeur) {
  return FormaterTexte(TraduireCle(Cle), {Valeur});
}

int VerifierCopie(const std::string& Base, std::string& Sortie, std::string& Erreur) {
  if (!PrendreVerrouBase(Base, 0)) {
    Erreur = Texte(CLE("KyServeurVerifierBaseTenue"), Base);
    return SortieConfiguration;
  }
  // A conversion cut short is put back only by an opening that may write the base.
  if (ConversionInterrompue(Base)) {
    LibererVerrouBase(Base);
    Erreur = Texte(CLE("KyServeurVerifierConversionInterrompue"), Base);
    return SortieConfiguration;
  }
  TDossierCopie Dossier;
  const std::string Copie =
      Dossier.Chemin().empty() ? std::string() : Dossier.Chemin() + "/" + std::filesystem::path(Base).filename().string();
  // The table files copied are the registered ones: every table the current layouts know.
  CreerToutesTables();
  const bool Copiee = !Copie.empty() && CopierFichiersBase(Base, Copie);
  LibererToutesTables();
  LibererVerrouBase(Base);
  if (!Copiee) {
    Erreur = Texte(CLE("KyServeurVerifierCopieImpossible"), Base);
    return SortieConfiguration;
  }
  TConsoleCopie Console(ConsoleBase());
  IConsoleBase* Avant = EnregistrerConsoleBase(&Console);
  int Code = SortieConfiguration;
  if (LireLaBase(Copie)) {
    Code = Verifier(1) ? SortieDefauts : SortieNormale;
    ListerDefauts(Sortie);
    AjouterRapport(Sortie);
  } else {
    Erreur = Texte(CLE("KyServeurVerifierBaseIllisible"), Base);
  }
  FermerBase();
  EnregistrerConsoleBase(Avant);
  return Code;
}

int Reparer(const std::string& Base, std::string& Sortie, std::string& Erreur) {
  if (!LireLaBase(Base)) {
    Erreur = Texte(CLE("KyServeurVerifierBaseIllisible"), Base);
    FermerBase();
    return SortieConfiguration;
  }
  Verifier(0);
  const TypeEtatVerification& Etat = EtatVerification();
  if (!Etat.SansReparation.empty()) {
    Erreur = FormaterTexte(TraduireCle(CLE("KyServeurReparerNonSure")), {Base, Etat.SansReparation});
    FermerBase();
    return SortieConfiguration;
  }
  if (!SauverBase(true)) {
    Erreur = Texte(CLE("KyServeurReparerNonEnregistree"), Base);
    FermerBase();
    return SortieConfiguration;
  }
  if (!Etat.Copie.empty()) Sortie += "copie " + Etat.Copie + "\n";
  for (const TypeCorrectionVerification& K : CorrectionsVerification()) {
    if (!K.Faite) continue;
    Sortie += "correction " + std::to_string(K.Genre) + " " + K.Table + " " + std::to_string(K.Ident) + "\t" + K.Nom +
              "\t" + (K.Suppression ? "supprim\xE9 : " + K.Avant : K.Champ + " : " + K.Avant + " -> " + K.Apres) +
              "\n";
  }
  AjouterRapport(Sortie);
  const int Code = Verifier(1) ? SortieDefauts : SortieNormale;
  ListerDefauts(Sortie);
  FermerBase();
  return Code;
}

}  // namespace

int VerifierBaseHorsService(const std::string& Chemin, bool Reparer_, std::string& Sortie, std::string& Erreur) {
  std::error_code Code;
  const std::string Base =
      std::filesystem::absolute(std::filesystem::path(Chemin).replace_extension(ExtensionBase), Code).string();
  if (Code || !std::filesystem::is_regular_file(Base, Code)) {
    Erreur = Texte(CLE("KyServeurVerifierBaseAbsente"), Base);
    return SortieConfiguration;
  }
  // The base a server holds is verified by its clients, through the server.
  if (VerrouBaseTenuAilleurs(Base)) {
    const std::string Processus = ProcessusVerrouBase(Base);
    Erreur = FormaterTexte(TraduireCle(CLE("KyServeurVerifierBaseServie")),
                           {Base, Processus.empty() ? std::string("?") : Processus});
    return SortieConfiguration;
  }
  int Resultat = SortieConfiguration;
  ExecuterHorsService([&] {
    Resultat = Reparer_ ? Reparer(Base, Sortie, Erreur) : VerifierCopie(Base, Sortie, Erreur);
    return Resultat != SortieConfiguration;
  });
  return Resultat;
}

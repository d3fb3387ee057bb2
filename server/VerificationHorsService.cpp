#include "server/VerificationHorsService.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/ConsoleBase.h"
#include "base/ConversionInterrompue.h"
#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
#include "base/VersionProgramme.h"
#include "base/VerificationBase.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JournalEcritures.h"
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

// The defects of the last run, one line each: those of each course, then of each resource, then the
// kinds found on no row. Answers how many lines each kind had.
std::array<uint32_t, NombreGenresDefauts> ListerDefauts(std::string& Sortie) {
  std::array<uint32_t, NombreGenresDefauts> Comptes{};
  TypeEnsembleDefauts SurLignes = 0;
  const auto Lister = [&](TypeEnsembleDefauts Defauts, std::string_view Ou, int32_t Ident) {
    SurLignes |= Defauts;
    for (uint32_t Genre = 0; Genre < NombreGenresDefauts; ++Genre)
      if (Defauts & BitDefaut(Genre)) {
        ++Comptes[Genre];
        Sortie += "defaut " + std::to_string(Genre) + " " + Nom(Genre) + " " + std::string(Ou) + " " +
                  std::to_string(Ident) + "\n";
      }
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
  return Comptes;
}

// The word of a reason in the lines for programs.
std::string_view MotMotif(TypeMotifAbandon Motif) {
  switch (Motif) {
    case MA_LigneTronquee:
      return "LigneTronquee";
    case MA_ChampInvalide:
      return "ChampInvalide";
    case MA_ReferenceInconnue:
      return "ReferenceInconnue";
    case MA_IdentifiantEnDouble:
      return "IdentifiantEnDouble";
  }
  return "?";
}

// What the opening of the base left out: one line per damaged file, then one per row left out.
//   fichier EXT lues N abandonnees A octets-en-trop B [vide]
//   abandon EXT SLOT REASON
void ListerAbandons(const std::vector<TypeBilanTable>& Bilan, std::string& Sortie) {
  for (const TypeBilanTable& B : Bilan) {
    Sortie += "fichier " + B.Extension + " lues " + std::to_string(B.LignesLues) + " abandonnees " +
              std::to_string(B.Abandonnees()) + " octets-en-trop " + std::to_string(B.OctetsRestants) +
              (B.Vide ? " vide" : "") + "\n";
    for (const TypeLigneAbandonnee& L : B.Lignes)
      Sortie += "abandon " + B.Extension + " " + std::to_string(L.Slot) + " " + std::string(MotMotif(L.Motif)) + "\n";
  }
}

// The report for a person at a terminal: a dated title, then a table of what was found, kind by kind
// with its count, the rows the opening left out first, and the total.
std::string TableauRapport(bool Reparation, const std::vector<TypeBilanTable>& Bilan,
                           const std::array<uint32_t, NombreGenresDefauts>& Comptes) {
  const TypeDateHeure Instant = Maintenant();
  const std::string Titre = std::string(Reparation ? "R\xE9paration" : "V\xE9rification") + " de la base \"" +
                            std::filesystem::path(NomBaseCourante).stem().string() + "\" (v." +
                            FormaterVersion(VersionBaseCourante, 4, false, GP_Serveur, true) + ") par " +
                            FormaterVersion(VersionProgramme(), 4, true, GP_Serveur, true) + " effectu\xE9" "e le " +
                            FormaterDateHeure("ddddd", Instant) + " \xE0 " + FormaterDateHeure("tt", Instant) + " :";
  constexpr size_t Largeur = 56;
  const auto Rangee = [](std::string Libelle, uint64_t Nombre) {
    const std::string Chiffres = std::to_string(Nombre);
    if (Libelle.size() + Chiffres.size() + 1 < Largeur) Libelle.resize(Largeur - Chiffres.size(), ' ');
    else Libelle += ' ';
    return Libelle + Chiffres + "\n";
  };
  const std::string Trait(Largeur, '-');
  std::string Texte = Titre + "\n" + Trait + "\n";
  uint64_t Total = 0;
  for (const TypeBilanTable& B : Bilan) {
    if (B.Vide) Texte += Rangee("  " + B.Extension + " fichier vide ou plus court qu'une ligne", 1);
    for (size_t M = 0; M < NombreMotifsAbandon; ++M)
      if (B.Abandons[M] != 0) {
        Texte += Rangee("  " + B.Extension + " lignes abandonn\xE9" "es : " +
                            std::string(NomMotifAbandon(static_cast<TypeMotifAbandon>(M))),
                        B.Abandons[M]);
        Total += B.Abandons[M];
      }
    Total += B.Vide ? 1 : 0;
  }
  for (uint32_t Genre = 0; Genre < NombreGenresDefauts; ++Genre)
    if (Comptes[Genre] != 0) {
      Texte += Rangee("  " + std::to_string(Genre) + " " + Nom(Genre), Comptes[Genre]);
      Total += Comptes[Genre];
    }
  if (Total == 0) Texte += "  aucun d\xE9" "faut\n";
  return Texte + Trait + "\n" + Rangee("Total", Total);
}

// A run in Mode after the resources' sets are cleared; True when it found a defect.
bool Verifier(uint8_t Mode) {
  EffacerDefautsRessources();
  return VerifierBase(Mode, false, nullptr);
}

std::string Texte(std::string_view Cle, const std::string& Valeur) {
  return FormaterTexte(TraduireCle(Cle), {Valeur});
}

// Why the base Base could not be read: its header refused, and why, or what the trace says.
std::string TexteBaseIllisible(const std::string& Base) {
  if (MotifEchecLecture != 0 && !RaisonRefusEntete().empty())
    return FormaterTexte(TraduireCle(CLE("KyServeurVerifierEnteteRefuse")), {Base, RaisonRefusEntete()});
  return Texte(CLE("KyServeurVerifierBaseIllisible"), Base);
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
  // Rows a killed server left in its log are written into the files only by an opening that may write.
  if (JournalAValider(Base)) {
    LibererVerrouBase(Base);
    Erreur = Texte(CLE("KyServeurVerifierJournal"), Base);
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
    // What the opening left out is a defect of the base, told before the tests: they see only the
    // rows that remain.
    const std::vector<TypeBilanTable> Bilan = BilanChargement();
    ListerAbandons(Bilan, Sortie);
    Code = Verifier(1) || !Bilan.empty() ? SortieDefauts : SortieNormale;
    const auto Comptes = ListerDefauts(Sortie);
    Sortie += TableauRapport(false, Bilan, Comptes);
  } else {
    Erreur = TexteBaseIllisible(Base);
  }
  FermerBase();
  EnregistrerConsoleBase(Avant);
  return Code;
}

// A copy made for corrections that none made keeps nothing worth keeping: removed, so that a repair
// that changes nothing leaves nothing beside the base.
void SupprimerCopieInutile(const std::string& Copie) {
  std::error_code Code;
  std::filesystem::remove(ChangerExtension(Copie, ExtensionBase), Code);
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n)
    if (const DescripteurFichierTable* D = DescripteurTable(n); D && !D->Extension.empty())
      std::filesystem::remove(ChangerExtension(Copie, D->Extension), Code);
}

// What the operator can do about a kind the repair leaves.
constexpr std::string_view ConseilNonReparable =
    "cannot be repaired automatically: correct it from a client, or restore a copy of the base";

int Reparer(const std::string& Base, std::string& Sortie, std::string& Erreur) {
  if (!LireLaBase(Base)) {
    Erreur = TexteBaseIllisible(Base);
    FermerBase();
    return SortieConfiguration;
  }
  const std::vector<TypeBilanTable> Bilan = BilanChargement();
  Verifier(0);
  const TypeEtatVerification& Etat = EtatVerification();
  if (!Etat.SansReparation.empty()) {
    Erreur = FormaterTexte(TraduireCle(CLE("KyServeurReparerNonSure")), {Base, Etat.SansReparation});
    FermerBase();
    return SortieConfiguration;
  }
  // What the repair found, before the second run tells what is left.
  std::string Ignore;
  const auto Trouves = ListerDefauts(Ignore);
  const bool Corrigee = std::any_of(CorrectionsVerification().begin(), CorrectionsVerification().end(),
                                    [](const TypeCorrectionVerification& K) { return K.Faite; });
  std::string Copie = Etat.Copie;
  if (!Corrigee && !Copie.empty()) {
    SupprimerCopieInutile(Copie);
    Copie.clear();
  }
  // The save writes the files without the rows their opening left out: the files as they were are
  // kept first under the repair's name (the corrections, if any, made that copy already).
  if (!Bilan.empty() && Copie.empty()) {
    Copie = NomCopieReparation();
    if (Copie.empty() || !CopierFichiersBase(NomBaseCourante, Copie)) {
      Erreur = FormaterTexte(TraduireCle(CLE("KyServeurReparerNonSure")),
                             {Base, std::string("la copie des fichiers d'origine a \xE9" "chou\xE9" "e")});
      FermerBase();
      return SortieConfiguration;
    }
  }
  // A run that corrected nothing and left nothing out writes nothing.
  if ((Corrigee || !Bilan.empty()) && !SauverBase(true)) {
    Erreur = Texte(CLE("KyServeurReparerNonEnregistree"), Base);
    FermerBase();
    return SortieConfiguration;
  }
  if (!Copie.empty()) Sortie += "copie " + Copie + "\n";
  ListerAbandons(Bilan, Sortie);
  uint32_t Perdues = 0;
  for (const TypeBilanTable& B : Bilan) Perdues += B.Abandonnees();
  if (!Bilan.empty())
    Sortie += "perdues " + std::to_string(Perdues) +
              " : rows dropped at opening cannot be brought back; restore a copy of the base to recover them\n";
  for (const TypeCorrectionVerification& K : CorrectionsVerification()) {
    if (!K.Faite) continue;
    Sortie += "correction " + std::to_string(K.Genre) + " " + K.Table + " " + std::to_string(K.Ident) + "\t" + K.Nom +
              "\t" + (K.Suppression ? "supprim\xE9 : " + K.Avant : K.Champ + " : " + K.Avant + " -> " + K.Apres) +
              "\n";
  }
  Sortie += TableauRapport(true, Bilan, Trouves);
  const int Code = Verifier(1) ? SortieDefauts : SortieNormale;
  const auto Restes = ListerDefauts(Sortie);
  for (uint32_t Genre = 0; Genre < NombreGenresDefauts; ++Genre)
    if (Restes[Genre] != 0)
      Sortie += "non-reparable " + std::to_string(Genre) + " " + Nom(Genre) + " : " + std::string(ConseilNonReparable) +
                "\n";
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
  ExecuterHorsService(
      [&] {
        Resultat = Reparer_ ? Reparer(Base, Sortie, Erreur) : VerifierCopie(Base, Sortie, Erreur);
        return Resultat != SortieConfiguration;
      },
      !Reparer_);
  return Resultat;
}

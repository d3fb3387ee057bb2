// kybasedemo: writes a demonstration base through the system's own routines, for a server to serve.
//
//   kybasedemo --sortie CHEMIN.SMP [--taille vide|unite|realiste|aleatoire] [--echelle N] [--graine S]
//              [--sans-placement] [--defauts K,...] [--remplacer]
//   kybasedemo --help | --version
//
// The program starts the server's units as the server does, so that the base is made, filled and
// saved exactly as a running server would make it; --defauts then writes one damage of each kind
// listed (tools/generateur/EndommagerBase.h), for a verification to find. Exit 0 when written, 64 on
// a bad command line, 78 when the base cannot be written (an existing base without --remplacer, among
// others).
#include <QCoreApplication>
#include <stdlib.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/TexteConsole.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Voisinage.h"
#include "runtime/ChainesRessources.h"
#include "platform/Emplacements.h"
#include "platform/qt/BoucleQt.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/Dialogues.h"
#include "server/ApplicationServeur.h"
#include "server/UnitesServer.h"
#include "tools/generateur/EndommagerBase.h"
#include "tools/generateur/GenerateurBase.h"

namespace {

constexpr int SortieEchecDemo = 78;

struct TypeOptionsDemo {
  std::string Sortie;
  generateur::TypeOptionsGenerateur Generateur;
  bool Remplacer = false;
};

constexpr std::string_view CleUsage = CLE("UsageKybasedemo");

template <typename T>
bool LireNombre(const std::string& Texte, T& Valeur) {
  const auto [Fin, Code] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Valeur);
  return Code == std::errc() && Fin == Texte.data() + Texte.size();
}

std::optional<TypeOptionsDemo> Analyser(const std::vector<std::string>& Arguments, std::string& Erreur) {
  TypeOptionsDemo O;
  for (size_t I = 1; I < Arguments.size(); ++I) {
    const std::string& Nom = Arguments[I];
    if (Nom == "--remplacer") {
      O.Remplacer = true;
      continue;
    }
    if (Nom == "--sans-placement") {
      O.Generateur.PlacementInitial = false;
      continue;
    }
    if (Nom != "--sortie" && Nom != "--taille" && Nom != "--echelle" && Nom != "--graine" &&
        Nom != "--defauts") {
      Erreur = TexteConsole(CLE("LigneCommandeOptionInconnue"), {Nom});
      return std::nullopt;
    }
    if (I + 1 >= Arguments.size()) {
      Erreur = TexteConsole(CLE("LigneCommandeValeurManquante"), {Nom});
      return std::nullopt;
    }
    const std::string& Valeur = Arguments[++I];
    if (Nom == "--sortie") {
      O.Sortie = Valeur;
    } else if (Nom == "--taille") {
      if (Valeur == "vide") O.Generateur.Taille = generateur::TypeTailleBase::TB_Vide;
      else if (Valeur == "unite") O.Generateur.Taille = generateur::TypeTailleBase::TB_Unite;
      else if (Valeur == "realiste") O.Generateur.Taille = generateur::TypeTailleBase::TB_Realiste;
      else if (Valeur == "aleatoire")
        O.Generateur.Taille = generateur::TypeTailleBase::TB_Aleatoire;
      else {
        Erreur = TexteConsole(CLE("KybasedemoTailleInvalide"));
        return std::nullopt;
      }
    } else if (Nom == "--echelle") {
      if (!LireNombre(Valeur, O.Generateur.Echelle) || O.Generateur.Echelle < 1 || O.Generateur.Echelle > 100) {
        Erreur = TexteConsole(CLE("KybasedemoEchelleInvalide"));
        return std::nullopt;
      }
    } else if (Nom == "--defauts") {
      std::string Raison;
      if (!generateur::LireGenresDefauts(Valeur, O.Generateur.Defauts, Raison)) {
        std::string Genres;
        for (const uint32_t G : generateur::GenresEndommageables())
          Genres += (Genres.empty() ? "" : ",") + std::to_string(G);
        Erreur = TexteConsole(CLE("KybasedemoDefautsInvalides"), {Valeur, Genres});
        return std::nullopt;
      }
    } else if (!LireNombre(Valeur, O.Generateur.Graine)) {
      Erreur = TexteConsole(CLE("KybasedemoGraineInvalide"));
      return std::nullopt;
    }
  }
  if (O.Sortie.empty()) {
    Erreur = TexteConsole(CLE("KybasedemoSansSortie"));
    return std::nullopt;
  }
  return O;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> Arguments(argv, argv + argc);
  if (const auto Code = RepondreOptionsCommunes("kybasedemo", std::span(Arguments).subspan(1), CleUsage, GP_Serveur))
    return *Code;
  std::string Erreur;
  const std::optional<TypeOptionsDemo> Options = Analyser(Arguments, Erreur);
  if (!Options) {
    // Read again with the language module at hand, for the reason in words.
    TLangueConsole Langue;
    Analyser(Arguments, Erreur);
    return RefuserLigneDeCommande("kybasedemo", Erreur, CleUsage);
  }
  const std::string Base =
      std::filesystem::absolute(std::filesystem::path(Options->Sortie).replace_extension(ExtensionBase)).string();
  if (std::filesystem::exists(Base) && !Options->Remplacer) {
    std::cerr << "kybasedemo: a base is already at " << Base << " (--remplacer replaces it)\n";
    return SortieEchecDemo;
  }
  const bool Nouvelle = !std::filesystem::exists(Base);
  std::error_code Code;
  std::filesystem::create_directories(std::filesystem::path(Base).parent_path(), Code);
  // The base needs no settings of the machine's: unless told where they are, they live in a folder of
  // this run, removed at its end (as root, the machine's own file would otherwise be written).
  std::string ReglagesDuLancement;
  const auto Defini = [](const char* Nom) {
    const char* Valeur = std::getenv(Nom);
    return Valeur && *Valeur;
  };
  if (!Defini("KY_REGLAGES") && !Defini("KY_REGLAGES_MACHINE") && !Defini("KY_REGLAGES_UTILISATEUR")) {
    std::string Modele = (std::filesystem::temp_directory_path(Code) / "kybasedemo-XXXXXX").string();
    if (::mkdtemp(Modele.data())) {
      ReglagesDuLancement = Modele;
      plateforme::DefinirFichiersReglages(Modele + "/Machine.reglages", Modele + "/Utilisateur.reglages");
    }
  }
  DefinirArgumentsProgramme(Arguments);
  QCoreApplication Qt(argc, argv);
  plateforme::TBoucleQt Boucle;
  plateforme::DefinirBoucle(&Boucle);
  TSequenceUnites Unites;
  AjouterUnitesProgrammeServeur(Unites);
  Unites.Demarrer();
  // What goes wrong is said on standard error: the server's trace file in the user's state folder
  // gets the lines of the base written only when asked for by KY_TRACES.
  if (!Defini("KY_TRACES")) {
    DefinirTraceDialogues([](std::string_view) {});
    DefinirTraceTables([](std::string_view) {});
  }
  const bool Ecrite =
      ExecuterHorsService([&] { return generateur::EcrireBaseGeneree(Base, Options->Generateur, Erreur); });
  Unites.Arreter();
  plateforme::DefinirBoucle(nullptr);
  if (!ReglagesDuLancement.empty()) std::filesystem::remove_all(ReglagesDuLancement, Code);
  // A new base leaves only its own files: not the lock file nor the former copies its saves made.
  if (Nouvelle) {
    const std::filesystem::path Chemin(Base);
    const std::string Radical = Chemin.stem().string();
    std::filesystem::remove(std::filesystem::path(Base).replace_extension(ExtensionVerrou), Code);
    for (const auto& Entree : std::filesystem::directory_iterator(Chemin.parent_path(), Code))
      if (Entree.path().filename().string().rfind(Radical + "_ancien.", 0) == 0)
        std::filesystem::remove(Entree.path(), Code);
  }
  if (!Ecrite) {
    std::cerr << "kybasedemo: " << Erreur << "\n";
    return SortieEchecDemo;
  }
  std::cout << "kybasedemo: " << Base << "\n";
  return 0;
}

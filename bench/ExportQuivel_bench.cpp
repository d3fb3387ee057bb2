// The automatic export for Quivel on the realistic base of the generator, at its first date, so that
// every placed course goes out: every table set aside, the courses cut into one-week pieces and given
// their groups (preparation), the nineteen files written (writing), the reshaping undone (restoration),
// the tables put back and the groups made for real. Each phase is timed through the wait hook; the
// rest is the setting aside, the putting back and the groups. The yardstick inserts then deletes, in
// plain record-engine tables of the same row sizes (one index on a 4-byte key each), as many course,
// course-resource and parent rows as the preparation made. Each figure is the best of a few runs, in
// the CPU time of the thread; the files are written, not synced.
//
// Goal: at most 20x the yardstick.
// Usage: ExportQuivel_bench [runs] [scale] [folder]   (default 5 1). Measure a Release build. With a
// folder, the files of the last run and the base's table files written after it are copied there, so
// that two builds can be compared byte for byte.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/ExportAutoQuivel.h"
#include "base/RemodelageQuivel.h"
#include "base/TablesBase.h"
#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "runtime/Dialogues.h"
#include "runtime/Xi.h"

namespace {

std::map<std::string, double> GPhases;

// The phases by the first word of their wait caption.
void CrochetChronometre(std::string_view Texte, const std::function<void()>& Routine) {
  const double Debut = Secondes();
  Routine();
  const std::string_view Phase = Texte.starts_with("Pr")       ? "1 preparation (split, groups)"
                                 : Texte.starts_with("Export") ? "2 writing (nineteen files)"
                                                               : "3 restoration (rows, compaction)";
  GPhases[std::string(Phase)] += Secondes() - Debut;
}

struct TypeComptes {
  int64_t Cours = 0, Relations = 0, Parentes = 0;
};
TypeComptes GAvant, GPieces;

TypeComptes Comptes() {
  return {XiNombreEnregistrements(TableCours.Magasin()),
          XiNombreEnregistrements(TableRelationsCours.Magasin()),
          XiNombreEnregistrements(TableRelationsParenteCours.Magasin())};
}

void NoterPieces(TypePhaseExportQuivel Phase) {
  if (Phase != TypePhaseExportQuivel::PE_Preparation) return;
  const TypeComptes Apres = Comptes();
  GPieces = {Apres.Cours - GAvant.Cours, Apres.Relations - GAvant.Relations,
             Apres.Parentes - GAvant.Parentes};
}

// Inserts then deletes N records of Taille bytes in a plain table with one index on a 4-byte key.
void InsererSupprimer(int64_t N, int32_t Taille) {
  void* T = nullptr;
  XiCreer(T, 0, Taille, 1);
  XiDefinirPartieCle(T, 1, 1, static_cast<uint8_t*>(T) + 4, 4, ComparerCardinal);
  XiDefinirIndex(T, 1, 1, false);
  for (int64_t i = 0; i < N; ++i) {
    *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(T) + 4) = static_cast<uint32_t>(i * 2654435761u);
    XiInserer(T);
  }
  for (int64_t i = 1; i <= N; ++i)
    if (XiAllerA(T, static_cast<uint32_t>(i))) XiSupprimer(T);
  XiLiberer(T);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "ExportQuivel_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);
  const std::string Export = Banc.Dossier() + "/quivel";
  std::filesystem::create_directory(Export);
  TParametresExportAutoQuivel Parametres;
  Parametres.Dossier = Export + "/";
  Parametres.Actif = true;
  Parametres.Mode = 3;
  const TypeCrochetPatience CrochetAvant = DefinirCrochetPatience(CrochetChronometre);
  DefinirIncidentExportQuivel(NoterPieces);

  std::map<std::string, double> Phases;
  bool Reussi = true;
  const double TempsExport = Meilleur(Essais, [&] {
    GPhases.clear();
    GAvant = Comptes();
    const double Debut = Secondes();
    Reussi = ExporterAutomatiquementQuivel(Parametres, 3, ParametresBase->PremiereDate()) ==
                 TypeResultatExportAuto::REA_Exporte &&
             Reussi;
    const double Temps = Secondes() - Debut;
    if (Phases.empty() || Temps < Phases["total"]) {
      Phases = GPhases;
      Phases["total"] = Temps;
    }
    return Temps;
  });
  DefinirIncidentExportQuivel(nullptr);
  DefinirCrochetPatience(CrochetAvant);

  const double TempsDirect = Meilleur(Essais, [&] {
    const double Debut = Secondes();
    InsererSupprimer(GPieces.Cours, static_cast<int32_t>(sizeof(TypeCours)));
    InsererSupprimer(GPieces.Relations, static_cast<int32_t>(sizeof(TypeRelationCours)));
    InsererSupprimer(GPieces.Parentes, XiTailleEnregistrement(TableRelationsParenteCours.Magasin()));
    return Secondes() - Debut;
  });
  if (argc > 3) {
    // The tables in memory as the export left them, then every file of the scratch folder.
    namespace fs = std::filesystem;
    std::error_code Erreur;
    if (!EcrireToutesTables()) Reussi = false;
    fs::create_directories(argv[3], Erreur);
    fs::copy(Banc.Dossier(), argv[3], fs::copy_options::recursive | fs::copy_options::overwrite_existing, Erreur);
    if (Erreur) {
      std::fprintf(stderr, "%s: %s\n", argv[3], Erreur.message().c_str());
      Reussi = false;
    }
  }
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %lld pieces, %lld course-resource rows, %lld parent rows made%s\n",
              Echelle, static_cast<long long>(GPieces.Cours), static_cast<long long>(GPieces.Relations),
              static_cast<long long>(GPieces.Parentes), Reussi ? "" : " (AN EXPORT FAILED)");
  double Phases3 = 0;
  for (const auto& [Nom, Temps] : Phases)
    if (Nom != "total") {
      AfficherMesure(Nom.c_str(), Temps, 1, "phase");
      Phases3 += Temps;
    }
  AfficherMesure("tables set aside and put back, groups made", Phases["total"] - Phases3, 1, "phase");
  AfficherMesure("automatic export", TempsExport, GPieces.Cours, "pieces");
  AfficherMesure("the same rows inserted and deleted", TempsDirect,
                 GPieces.Cours + GPieces.Relations + GPieces.Parentes, "rows");
  std::printf("ratio                                          %8.2f   (goal: at most 20)\n",
              TempsExport / TempsDirect);
  return Reussi ? 0 : 1;
}

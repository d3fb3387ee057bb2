/*
 * Runs the Quivel export between a saving and a restoring step. The public function checks the
 * conditions, keeps the write-through flag and the counters, has the tables copied, and lets the
 * export fill a list of groups. The flag, the counters and the copied tables go back before the
 * outcome is looked at. Only the group list crosses that restoration, and the groups are created
 * from it on the restored tables.
 */
#include "base/ExportAutoQuivel.h"

#include <array>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/RemodelageQuivel.h"
#include "model/resources/CompositionGroupes.h"
#include "model/resources/Ressources.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Voisinage.h"
#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "runtime/Xi.h"

namespace {

bool DossierExiste(const std::string& Dossier) {
  // A relative folder would follow the server's working folder: it names none.
  if (Dossier.empty() || Dossier.front() != '/') return false;
  // With an error code, a path that cannot be examined answers false instead of raising.
  std::error_code Erreur;
  return std::filesystem::is_directory(Dossier, Erreur);
}

// Every table set aside, or none: a store that could not be copied would be replaced by nothing.
bool MemoriserTablesEntieres() {
  MemoriserToutesTables();
  bool Entieres = true;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable* D = DescripteurTable(n);
    // A store that does not exist has nothing to copy, so it does not count as a failure.
    if (D->Table && *D->Table && !D->CopieTable) Entieres = false;
  }
  if (Entieres) return true;
  // A partial set cannot be restored, so the copies that did succeed are released here.
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    DescripteurFichierTable* D = DescripteurTable(n);
    XiLiberer(D->CopieTable);
    EnsembleVider(D->CopieEmplacementsLibres);
    EnsembleVider(D->CopieEmplacementsRefuses);
  }
  return false;
}

void SignalerEchec(const std::string& Motif) {
  const std::string Texte = "Export Quivel interrompu : " + Motif + " ; la base est rest\xE9" "e telle qu'avant l'export.";
  TracerTables(Texte);
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Genre = TypeGenreMessage::GM_Erreur;
  Demande.Boutons = BoutonOk;
  AfficherMessage(Demande);
}

// The groups of the export made in the base, each with its members in ascending order; a name taken
// meanwhile skips its group.
void CreerGroupes(const TypeListeGroupesQuivel& Groupes) {
  EmpilerRessourceCourante();
  for (const auto& G : Groupes) {
    if (!CreerRessource(GR_Groupe, "", G->Nom, false, 0, "")) continue;
    // Creation leaves the new group as the current row; its number is kept for the members added
    // below.
    const uint32_t Groupe = TableRessources.NumeroCourant();
    for (int32_t i = 1; i <= G->Composantes.NombreElements(); ++i)
      AjouterComposanteAuGroupe(G->Composantes.Element(i), Groupe);
  }
  DepilerRessourceCourante();
}

}  // namespace

TypeResultatExportAuto ExporterAutomatiquementQuivel(TParametresExportAutoQuivel Parametres, uint8_t Moment,
                                                     TypeDateHeure DateExport) {
  // Mode must equal Moment and also be 2 or 3: Mode 1 with Moment 1 is ignored. The folder is
  // tested last, so the disk is consulted only when the rest holds.
  if (!Parametres.Actif || Moment != Parametres.Mode || (Parametres.Mode != 2 && Parametres.Mode != 3) ||
      !DossierExiste(Parametres.Dossier))
    return TypeResultatExportAuto::REA_Ignore;

  const bool Ecriture = EcritureImmediate;
  EcritureImmediate = false;
  const std::array<uint32_t, NombreCodesTables> Compteurs = CompteursTables;
  bool Memorisees = false;
  std::string Motif;
  TypeListeGroupesQuivel Groupes;
  try {
    Memorisees = MemoriserTablesEntieres();
    // Takes the same way out as a failed export; Memorisees is still false, so no restoration is
    // tried.
    if (!Memorisees) throw std::bad_alloc();
    ExporterVersQuivel(Parametres.Dossier, Groupes, DateExport);
  } catch (const std::exception& Erreur) {
    Motif = Erreur.what();
    // An empty Motif means success below, so an exception without text needs a word.
    if (Motif.empty()) Motif = "exception";
  } catch (...) {
    Motif = "exception";
  }
  EcritureImmediate = Ecriture;
  CompteursTables = Compteurs;
  if (Memorisees) RestaurerToutesTables();
  if (!Motif.empty()) {
    SignalerEchec(Motif);
    return TypeResultatExportAuto::REA_Echec;
  }
  CreerGroupes(Groupes);
  return TypeResultatExportAuto::REA_Exporte;
}

TypeResultatExportAuto ExporterAutomatiquementQuivel(TParametresExportAutoQuivel Parametres, uint8_t Moment) {
  const plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  return ExporterAutomatiquementQuivel(std::move(Parametres), Moment, Boucle ? Boucle->DateHeure() : Maintenant());
}

/*
 * Turns the current row of the resource, partition, status and subject tables into text for
 * people. Each routine first tests that its table has a current row of the right kind, and reads
 * the short-string fields as views into that row. A text that needs a second row, such as a part's
 * class or a room's group, comes from helpers that move the table under a guard and copy the name
 * before the position returns. `NomRessource` and `NomSalle` therefore copy their own fields
 * before they call such a helper.
 */
#include "model/resources/TextesRessources.h"

#include <algorithm>
#include <string_view>

#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Civilites.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"
#include "objectdb/localisation/Traduction.h"

bool AffichageCodeMatiere = false;

namespace {

// The current resource when it is of kind Genre, else null.
const TypeRessource* RessourceDeGenre(uint8_t Genre) {
  if (TableRessources.NumeroCourant() == 0 || TableRessources.Ligne().Genre != Genre) return nullptr;
  return &TableRessources.Ligne();
}

bool EstGroupeClasseOuPartie(uint8_t Genre) {
  // Relies on the numbering of the kinds: groups, classes and both families of parts must stay
  // contiguous from `GR_Groupe` to `GR_Partie2`.
  return Genre >= GR_Groupe && Genre <= GR_Partie2;
}

// Without the blanks and control characters at both ends.
std::string_view SansBlancs(std::string_view Texte) {
  while (!Texte.empty() && static_cast<uint8_t>(Texte.front()) <= ' ') Texte.remove_prefix(1);
  while (!Texte.empty() && static_cast<uint8_t>(Texte.back()) <= ' ') Texte.remove_suffix(1);
  // An all-blank text ends up empty. The casts to uint8_t matter where char is signed: an accented
  // Windows-1252 letter such as 0xE9 would be negative there and be trimmed as a blank.
  return Texte;
}

// The name of resource record Ressource, empty when there is none; the current resource kept.
std::string NomDeRessource(uint32_t Ressource) {
  if (Ressource == 0) return {};
  TRetourPosition Retour(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return {};
  // The copy is made before Retour puts the table back; a view would then show the restored row.
  return std::string(VueChaineCourte(TableRessources.Ligne().Nom));
}

}  // namespace

std::string LibellePartition() {
  if (TablePartitions.NumeroCourant() == 0) return {};
  const std::string_view Nom = VueChaineCourte(TablePartitions.Ligne().Nom);
  // The language's default text stands only for a partition without a name; no current partition
  // gives an empty text.
  return Nom.empty() ? TraduireCle("SupConstOption1") : std::string(Nom);
}

std::string LibellePartitionDePartie() {
  const uint32_t Partie = TableRessources.NumeroCourant();
  if (Partie == 0 || !EstPartie(TableRessources.Ligne().Genre) || !TablePartitions.Existe()) return {};
  TRetourPosition Retour(TablePartitions);
  return TrouverPartitionDeRessource(Partie) ? LibellePartition() : std::string();
}

std::string LibelleStatut(uint32_t Statut) {
  if (Statut == 0 || !TableStatutsProfesseurs.Existe()) return {};
  TRetourPosition Retour(TableStatutsProfesseurs);
  if (!XiAllerA(TableStatutsProfesseurs.Magasin(), Statut)) return {};
  return std::string(VueChaineCourte(TableStatutsProfesseurs.Ligne().Nom));
}

std::string LibelleStatutProfesseur() {
  const TypeRessource* R = RessourceDeGenre(GR_Professeur);
  // R stays valid during the call, since `LibelleStatut` moves only the statuses table.
  return R ? LibelleStatut(R->Statut) : std::string();
}

std::string NomProfesseur(bool AvecCivilite, bool AvecPrenom) {
  const TypeRessource* R = RessourceDeGenre(GR_Professeur);
  if (!R) return {};
  std::string Texte(VueChaineCourte(R->Nom));
  const std::string_view Prenom = SansBlancs(VueChaineCourte(R->Prenom));
  // "DURAND" with first name " Anne " gives "DURAND Anne"; civility "Mme" then makes it "Mme
  // DURAND Anne".
  if (AvecPrenom && !Texte.empty() && !Prenom.empty()) Texte.append(" ").append(Prenom);
  if (AvecCivilite) {
    const std::string Civilite = LibelleCivilite(R->Civilite);
    if (!Civilite.empty()) Texte = Civilite + " " + Texte;
  }
  return Texte;
}

std::string CodeRessource() {
  if (TableRessources.NumeroCourant() == 0 || !EstGroupeClasseOuPartie(TableRessources.Ligne().Genre))
    return {};
  return std::string(VueChaineCourte(TableRessources.Ligne().Code));
}

std::string NomRessource(bool AvecCode, bool AvecPartition, bool AvecClasse) {
  if (TableRessources.NumeroCourant() == 0) return {};
  const TypeRessource& R = TableRessources.Ligne();
  const std::string_view Nom = VueChaineCourte(R.Nom);
  if (!EstGroupeClasseOuPartie(R.Genre) || Nom.empty()) return {};
  std::string Texte;
  const std::string_view Code = VueChaineCourte(R.Code);
  if (AvecCode && !Code.empty()) Texte.append(Code).append(" ");
  Texte.append(Nom);
  if (EstPartie(R.Genre)) {
    // The prefixes are added from the inside out, so the class ends up first. With code "L1" and
    // name "LANG1", the text grows from "L1 LANG1" to "<Langues> L1 LANG1", then "<3A> <Langues>
    // L1 LANG1". A `GR_Partie2` part can get the class but not the partition.
    if (AvecPartition && R.Genre == GR_Partie) Texte = "<" + LibellePartitionDePartie() + "> " + Texte;
    if (AvecClasse) Texte = "<" + NomDeRessource(ClasseDeRessourceCourante()) + "> " + Texte;
  }
  return Texte;
}

std::string NomClasseDePartie() {
  if (TableRessources.NumeroCourant() == 0) return {};
  TRetourPosition Retour(TableRessources);
  // `NomRessource` reads the row the search has just moved to, so it must run before Retour
  // restores the position.
  return TrouverRessourceDeRattachement() ? NomRessource() : std::string();
}

std::string NomGroupeDeSalles() {
  if (!RessourceDeGenre(GR_Salle)) return {};
  return NomDeRessource(GroupeDeSalleCourante());
}

std::string NomSalle(bool AvecGroupe) {
  const TypeRessource* R = RessourceDeGenre(GR_Salle);
  if (!R) return {};
  std::string Texte(VueChaineCourte(R->Nom));
  if (Texte.empty()) return {};
  if (AvecGroupe) {
    const std::string Groupe = NomGroupeDeSalles();
    if (!Groupe.empty()) Texte.append(" (").append(Groupe).append(")");
  }
  return Texte;
}

std::string LibelleMatiereCourante(bool AvecCode) {
  if (TableMatieres.NumeroCourant() == 0) return {};
  const TypeMatiere& M = TableMatieres.Ligne();
  const std::string_view Libelle = VueChaineCourte(M.Libelle);
  if (Libelle.empty()) return {};
  const std::string_view Code = VueChaineCourte(M.Code);
  if (!AvecCode || Code.empty()) return std::string(Libelle);
  std::string Texte(Code);
  Texte.append(" - ");
  // A 17-character code makes 20 characters with " - ", so the last blank is cut and the label
  // follows the dash directly. Codes of up to 16 keep the whole separator. The second cut, at 49,
  // leaves the label at least 30 characters.
  Texte.resize(std::min<size_t>(Texte.size(), 19));
  Texte.append(Libelle);
  Texte.resize(std::min<size_t>(Texte.size(), 49));
  return Texte;
}

std::string LibelleMatiereCourante() {
  return LibelleMatiereCourante(AffichageCodeMatiere);
}

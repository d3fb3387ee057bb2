// The operations and dispatchers of the students (family 0x2A), of their memberships (0x2B) and of the
// links between parts (0x2F).
//
// Rows come in by their `Ident`; sets by an Int32 count and that many `Ident`s, the members that name
// no row dropped and the others taken in ascending record order. The students' family checks the
// requesting user's rights on students before it pushes anything; the two others test none. Every
// changed row, nested ones included, is written through and broadcast; only the outermost command
// answers. Requests too short for their command throw `EErreurRequete` before anything changes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// ---- Students --------------------------------------------------------------------------------------

// The field operations on the current student: `CM_MODIFIER_..._ELEVE`. Each needs the right to modify
// students, pushes its code, changes one field (strings cut to the field), stores and writes the row
// through; False without the right, without a current student or when the store refuses a duplicate.
// A reference is a record of its table (places, countries, admission modes), 0 for none; another
// record number leaves the field as it is and answers False.
bool ModifierChaineEleve(uint32_t Code, std::string_view Texte);
bool ModifierDateEleve(double Date);
bool ModifierReferenceEleve(uint32_t Code, uint32_t Enregistrement);
bool ModifierOctetEleve(uint32_t Code, uint8_t Valeur);
// `CM_MODIFIER_IDENTIFIANT_ELEVE`: refused when the text is not empty and a student, this one
// included, already has it (without case).
bool ModifierIdentifiantEleve(std::string_view Identifiant);

// `CM_SUPPRIMER_ELEVE` on the current student: needs the right to delete students; every membership
// first (each recounting its resource and the groups holding it, its links turned optional or
// deleted), then the family assignments, then the row. Inutilise goes to the memberships' deletions.
bool SupprimerEleveCourant(uint8_t Inutilise);
// `CM_SUPPRIMER_TOUS_LES_ELEVES`, then `CM_CREER_ELEVES_PAR_DEFAUT`.
bool SupprimerTousLesEleves(uint8_t Inutilise);
// `CM_SUPPRIMER_ELEVES_DU_TABLEAU`: each student record of Eleves; answers status 1 with the
// identifiers of the students deleted. An empty set: True, nothing else.
bool SupprimerElevesDuTableau(const std::vector<uint32_t>& Eleves);

// ---- Memberships -----------------------------------------------------------------------------------

// `CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES`: each student record of Eleves joins resource
// record X when admissible, with a mandatory link to each part it must be linked to; answers status 1
// with the set. Answers the last membership's success; an empty set: True, nothing else.
bool AjouterElevesARessource(const std::vector<uint32_t>& Eleves, uint32_t X);
// `CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES`: with a class, each student joins it; with 0, each leaves
// every class (and so their parts). Answers status 1 with the students changed.
bool ModifierClasseElevesTableau(uint32_t Classe, const std::vector<uint32_t>& Eleves);
// `CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE` without its answer: each student of Eleves leaves
// resource record Ressource (links turned optional, not deleted).
void SupprimerElevesDeRessource(const std::vector<uint32_t>& Eleves, uint32_t Ressource, uint8_t Premier);

// ---- Links between parts ---------------------------------------------------------------------------

// `CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES`: in each class that links by students, the links
// between its parts that share students become mandatory; with `LienSelonAutresClasses`, those between
// classes and resources of other classes too.
void RendreLiensObligatoires();
void RendreLiensObligatoiresDeClasseCourante();
void RendreLiensObligatoiresEntreClasses();
// A walk's action: links the resource record *Argument to the current resource (optional).
bool LierAvecRessourceCourante(void* Argument);

// ---- Dispatchers ------------------------------------------------------------------------------------

bool ExecuterCommandeEleves(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
bool ExecuterCommandeRelationsRessourceEleve(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                             const void* Parametre);
bool ExecuterCommandeLiensPartie(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// Installs the clearing of the students' places, countries and admission modes when those rows are
// deleted (the previous routines put back by `RetirerReportsEleves`).
void InstallerReportsEleves();
void RetirerReportsEleves();

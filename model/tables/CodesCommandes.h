// The named modification command codes.
//
// A code is 0x80TTOOSS: bit 31 set, TT (bits 16 to 27) the family, a table or a group of parameters,
// which the central dispatcher routes on; OO the operation (mostly 0x00 the default rows, 0x01
// create, 0x02 change, its variant 0x00 the whole row and the others one field each, 0x03 delete,
// 0x04 and 0x05 the table's own operations); SS the variant. These values travel in the clients'
// requests and are written in the modification journal: they never change.
//
// Only the commands known by a name are here. The commands of the courses, their relations and
// their unavailabilities are known by the message key of their journal text, several codes sharing
// one key; their handlers keep them as numbers beside their tables (model/tables/NomCommande.cpp
// lists them all).
#pragma once

#include <cstdint>

// A modification command code, 0x80TTOOSS.
using CodeCommandeModification = uint32_t;

// The family of a code: its bits 16 to 27, still in place (0x00310000 for 0x80310201).
constexpr uint32_t FamilleCommande(CodeCommandeModification Code) { return Code & 0x0FFF0000u; }

// Family 0x00, all tables.
inline constexpr CodeCommandeModification CM_CREER_STRUCTURES_PAR_DEFAUT = 0x80000000;

// Family 0x01, general base parameters (`ParametresGeneraux`).
inline constexpr CodeCommandeModification CM_MODIFIER_PREMIEREDATE = 0x80010000;
// In this family the OO byte picks a group of parameters, not an operation. This code has OO 0x00
// yet changes one setting, so code that reads OO to tell creation, change and deletion apart must
// not be applied to family 0x01.
inline constexpr CodeCommandeModification CM_MODIFIER_DOMAINEVERROUILLAGE = 0x80010001;
// With bit 31 set, the value is above the largest signed 32-bit integer. Keep codes in the
// unsigned alias: a signed 32-bit copy of 0x80010002 would be negative, and would sort or widen to
// 64 bits differently from the constant.
inline constexpr CodeCommandeModification CM_MODIFIER_NOMETABLISSEMENTSPR = 0x80010002;
// OO 0x01 would mean a creation in the table families, but here it is only the next group of
// parameters. The command is a change, as its name says.
inline constexpr CodeCommandeModification CM_MODIFIER_APPORTMATIEREPARDEFAUT = 0x80010100;
// Start of the group OO 0x02, which runs without a gap from SS 0x00 to SS 0x0E, fifteen codes. SS
// 0x00 is a parameter of its own here, not a change of the whole row.
inline constexpr CodeCommandeModification CM_MODIFIER_APPORTPROFESSEURANNUEL = 0x80010200;
inline constexpr CodeCommandeModification CM_MODIFIER_APPORTPROFESSEURPARDEFAUT = 0x80010201;
inline constexpr CodeCommandeModification CM_MODIFIER_NBSEMAINESPROFESSEURPARDEFAUT = 0x80010202;
inline constexpr CodeCommandeModification CM_MODIFIER_NBMOISPROFESSEURPARDEFAUT = 0x80010203;
inline constexpr CodeCommandeModification CM_MODIFIER_T1PROFESSEURPARDEFAUT = 0x80010204;
inline constexpr CodeCommandeModification CM_MODIFIER_T1MAXHEBDOPROFESSEURPARDEFAUT = 0x80010205;
inline constexpr CodeCommandeModification CM_MODIFIER_T1MAXCYCLEPROFESSEURPARDEFAUT = 0x80010206;
inline constexpr CodeCommandeModification CM_MODIFIER_T3MINHSPROFESSEUR = 0x80010207;
inline constexpr CodeCommandeModification CM_MODIFIER_CYCLET1PROFESSEUR = 0x80010208;
inline constexpr CodeCommandeModification CM_MODIFIER_SEUILHSSPROFESSEUR = 0x80010209;
// SS counts in hexadecimal, so 0x0A follows the 0x09 of the code above. Writing 0x10 here would
// skip six values and give a different command.
inline constexpr CodeCommandeModification CM_MODIFIER_MAXHSSPROFESSEUR = 0x8001020A;
inline constexpr CodeCommandeModification CM_MODIFIER_SEUILHSAPROFESSEUR = 0x8001020B;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXHSAPROFESSEUR = 0x8001020C;
inline constexpr CodeCommandeModification CM_MODIFIER_EFFECTIFCLASSEPARDEFAUT = 0x8001020D;
inline constexpr CodeCommandeModification CM_MODIFIER_EFFECTIFSALLEPARDEFAUT = 0x8001020E;
// OO 0x03 is the third group of parameters here, and the command changes a setting. A generic test
// that takes OO 0x03 for a deletion would classify this code and the next two wrongly.
inline constexpr CodeCommandeModification CM_MODIFIER_PLACEDEMIJOURNEE = 0x80010300;
inline constexpr CodeCommandeModification CM_MODIFIER_ESPACEMENTMINIMUM_CLASSE = 0x80010301;
inline constexpr CodeCommandeModification CM_MODIFIER_ESPACEMENTMINIMUM_PROFESSEUR = 0x80010302;
// From this code to the end of the family the numbering turns round: each parameter takes an OO of
// its own and SS stays 0x00, from 0x0400 up to 0x0D00. A handler that looked only at SS could not
// tell these ten commands apart.
inline constexpr CodeCommandeModification CM_MODIFIER_FICHIERRACINEHTML = 0x80010400;
inline constexpr CodeCommandeModification CM_MODIFIER_GESTIONPARELEVES = 0x80010500;
inline constexpr CodeCommandeModification CM_MODIFIER_GESTIONEFFECTIF = 0x80010600;
inline constexpr CodeCommandeModification CM_MODIFIER_CLOTUREAUTOMATIQUE = 0x80010700;
inline constexpr CodeCommandeModification CM_MODIFIER_CONSERVERTRACE = 0x80010800;
inline constexpr CodeCommandeModification CM_MODIFIER_JOURSCONSERVATIONJOURNAL = 0x80010900;
inline constexpr CodeCommandeModification CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES = 0x80010A00;
inline constexpr CodeCommandeModification CM_MODIFIER_LIENSELONAUTRESCLASSES = 0x80010B00;
inline constexpr CodeCommandeModification CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL = 0x80010C00;
inline constexpr CodeCommandeModification CM_MODIFIER_ACTIVATIONMODULESETCURSUS = 0x80010D00;

// Family 0x02, working days (`JoursOuvresBase`).
inline constexpr CodeCommandeModification CM_MODIFIER_JOURSOUVRES = 0x80020000;
// Both codes of this family have OO 0x00 and both are changes, so SS alone separates them. The
// value 0x80020000 therefore does not stand for the creation of default rows, as a zero low half
// does in the table families.
inline constexpr CodeCommandeModification CM_MODIFIER_DEMIJOURSLIBRES = 0x80020001;

// Family 0x03, half-board (`DemiPension`).
inline constexpr CodeCommandeModification CM_MODIFIER_ACTIVATIONDEMIPENSION = 0x80030000;
// The five settings of the family share OO 0x00 and are numbered by SS from 0x00 to 0x04. The
// activation holds SS 0x00, so the low half of a code can be zero for an ordinary change.
inline constexpr CodeCommandeModification CM_MODIFIER_DEBUTDEMIPENSION = 0x80030001;
inline constexpr CodeCommandeModification CM_MODIFIER_FINDEMIPENSION = 0x80030002;
inline constexpr CodeCommandeModification CM_MODIFIER_DUREESERVICEDEMIPENSION = 0x80030003;
inline constexpr CodeCommandeModification CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION = 0x80030004;

// Family 0x04, hour labels (`LibellesHeures`).
inline constexpr CodeCommandeModification CM_MODIFIER_HORAIRELIBELLEHEURE = 0x80040000;
// The three changes of this family differ only in SS, under OO 0x00. The screen and print
// visibilities have separate codes, 0x01 and 0x02, so one can be changed and journaled without the
// other.
inline constexpr CodeCommandeModification CM_MODIFIER_VISIBLEECRANLIBELLEHEURE = 0x80040001;
inline constexpr CodeCommandeModification CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE = 0x80040002;

// Family 0x05, options (`Options`).
inline constexpr CodeCommandeModification CM_METTRE_OPTIONS_PAR_DEFAUT = 0x80050000;
// The change of an option sits beside the reset to defaults, under OO 0x00 and not 0x02. Compare
// the whole code: OO alone gives 0x00 for both commands of the family.
inline constexpr CodeCommandeModification CM_MODIFIER_OPTION = 0x80050001;

// Family 0x06, civilities (`Civilites`).
inline constexpr CodeCommandeModification CM_CREER_CIVILITES_PAR_DEFAUT = 0x80060000;
// This family shows the regular layout of a simple table: 0x0000 defaults, 0x0100 create, 0x0200
// whole row, 0x0201 one field, 0x0300 delete one, 0x0301 delete all. Several later families depart
// from it, so look up the constant instead of building a code from the pattern.
inline constexpr CodeCommandeModification CM_CREER_CIVILITE = 0x80060100;
inline constexpr CodeCommandeModification CM_MODIFIER_CIVILITE = 0x80060200;
// Worked example of routing: FamilleCommande masks 0x80060201 with 0x0FFF0000 and gives
// 0x00060000. Bit 31 and the low half are gone, so the result must be compared with 0x00060000,
// not with 0x06 or 0x80060000.
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_CIVILITE = 0x80060201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_CIVILITE = 0x80060300;
// Deleting the whole table is variant 0x01 of the delete operation, one unit away from deleting a
// single row. A slip in the last digit turns one command into the other, so use the names and not
// the numbers.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_CIVILITES = 0x80060301;

// Family 0x07, weightings (`Ponderations`).
inline constexpr CodeCommandeModification CM_CREER_PONDERATIONS_PAR_DEFAUT = 0x80070000;
inline constexpr CodeCommandeModification CM_CREER_PONDERATION = 0x80070100;
// SS 0x00 is the change of the whole row, while the next code, SS 0x01, touches the value alone.
// The two stay distinct in the journal even when only the value differs.
inline constexpr CodeCommandeModification CM_MODIFIER_PONDERATION = 0x80070200;
inline constexpr CodeCommandeModification CM_MODIFIER_VALEUR_PONDERATION = 0x80070201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_PONDERATION = 0x80070300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_PONDERATIONS = 0x80070301;

// Family 0x08, calendars (`Calendriers`).
inline constexpr CodeCommandeModification CM_CREER_CALENDRIERS_PAR_DEFAUT = 0x80080000;
// The constants are constexpr, so they can serve as case labels in a switch. Two codes with the
// same value in one switch would not compile, which catches a number copied by mistake, but only
// when both are listed there.
inline constexpr CodeCommandeModification CM_CREER_CALENDRIER = 0x80080100;
inline constexpr CodeCommandeModification CM_MODIFIER_CALENDRIER = 0x80080200;
// The field of a calendar is called a label here, where other tables have a name, but it takes the
// same place, SS 0x01 under OO 0x02.
inline constexpr CodeCommandeModification CM_MODIFIER_LIBELLE_CALENDRIER = 0x80080201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_CALENDRIER = 0x80080300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_CALENDRIERS = 0x80080301;

// Family 0x09, public holidays (`JoursFeries`).
inline constexpr CodeCommandeModification CM_CREER_JOURS_FERIES_PAR_DEFAUT = 0x80090000;
// Adding one day and adding several are two variants of the create operation, 0x00 and 0x01. The
// family has no code under OO 0x02: a holiday is added or removed, with no named command to change
// it.
inline constexpr CodeCommandeModification CM_AJOUTER_UN_JOUR_FERIE = 0x80090100;
inline constexpr CodeCommandeModification CM_AJOUTER_JOURS_FERIES = 0x80090101;
// This name and the next differ only by UN, yet they are two commands, 0x0300 and 0x0301. Take
// care when completing the name in an editor, since both compile in the same places.
inline constexpr CodeCommandeModification CM_SUPPRIMER_JOUR_FERIE = 0x80090300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_UN_JOUR_FERIE = 0x80090301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_JOURS_FERIES = 0x80090302;
// This deletion and the next one are filed under OO 0x05, the table's own operations, and not
// under 0x03. Code that looks for deletions of holidays by testing OO 0x03 finds three of the
// five.
inline constexpr CodeCommandeModification CM_SUPPRIMER_JOURS_FERIES_HORS_DATES = 0x80090500;
// The deletion of all rows is 0x0501 here, where the simple tables have it at 0x0301. In this
// family 0x0301 removes a single day.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_JOURS_FERIES = 0x80090501;

// Family 0x0A, disciplines (`Disciplines`).
inline constexpr CodeCommandeModification CM_CREER_DISCIPLINES_PAR_DEFAUT = 0x800A0000;
// TT is hexadecimal as well: 0x0A is the tenth family after 0x00 and directly follows 0x09.
// FamilleCommande gives 0x000A0000 for every code of this group.
inline constexpr CodeCommandeModification CM_CREER_DISCIPLINE = 0x800A0100;
inline constexpr CodeCommandeModification CM_MODIFIER_DISCIPLINE = 0x800A0200;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_DISCIPLINE = 0x800A0201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_DISCIPLINE = 0x800A0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_DISCIPLINES = 0x800A0301;

// Family 0x0B, families (`Familles`).
inline constexpr CodeCommandeModification CM_CREER_FAMILLES_PAR_DEFAUT = 0x800B0000;
inline constexpr CodeCommandeModification CM_CREER_FAMILLE = 0x800B0100;
inline constexpr CodeCommandeModification CM_MODIFIER_FAMILLE = 0x800B0200;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_FAMILLE = 0x800B0201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_FAMILLE = 0x800B0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_FAMILLES = 0x800B0301;
// Deletion of the rows given in an array. In this family the array variant is SS 0x02 and the full
// deletion SS 0x01; the resources, sites and journeys have these two the other way round, so the
// numbers cannot be carried from one family to another.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TABLEAU_FAMILLES = 0x800B0302;

// Family 0x0C, sub-families (`SousFamilles`).
inline constexpr CodeCommandeModification CM_CREER_SOUS_FAMILLES_PAR_DEFAUT = 0x800C0000;
inline constexpr CodeCommandeModification CM_CREER_SOUS_FAMILLE = 0x800C0100;
inline constexpr CodeCommandeModification CM_MODIFIER_SOUS_FAMILLE = 0x800C0200;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_SOUS_FAMILLE = 0x800C0201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_SOUS_FAMILLE = 0x800C0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_SOUS_FAMILLES = 0x800C0301;
// The sub-families repeat the low halves of the families one for one, and only TT differs:
// 0x800B0302 against 0x800C0302. Journal readers must therefore keep TT when they compare codes,
// as the low half alone is ambiguous.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES = 0x800C0302;

// Family 0x0D, course typologies (`TypologiesCours`).
inline constexpr CodeCommandeModification CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT = 0x800D0000;
inline constexpr CodeCommandeModification CM_CREER_TYPOLOGIE_COURS = 0x800D0100;
inline constexpr CodeCommandeModification CM_MODIFIER_TYPOLOGIE_COURS = 0x800D0200;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_TYPOLOGIE_COURS = 0x800D0201;
// After the name at SS 0x01, the duration and the structure have their own variants, 0x02 and
// 0x03. A new field needs a fresh SS after them, because moving an existing one would change the
// meaning of entries already in the journal.
inline constexpr CodeCommandeModification CM_MODIFIER_DUREE_TYPOLOGIE_COURS = 0x800D0202;
inline constexpr CodeCommandeModification CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS = 0x800D0203;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TYPOLOGIE_COURS = 0x800D0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS = 0x800D0301;

// Family 0x0E, subjects (`Matieres`).
inline constexpr CodeCommandeModification CM_CREER_MATIERES_PAR_DEFAUT = 0x800E0000;
inline constexpr CodeCommandeModification CM_CREER_MATIERE = 0x800E0100;
inline constexpr CodeCommandeModification CM_MODIFIER_MATIERE = 0x800E0200;
// IDENT and IDENTIFIANT are two different commands of this family: this one is 0x0201, and
// CM_MODIFIER_IDENTIFIANT_MATIERE is 0x020F. The close names make them easy to confuse.
inline constexpr CodeCommandeModification CM_MODIFIER_IDENT_MATIERE = 0x800E0201;
inline constexpr CodeCommandeModification CM_MODIFIER_LIBELLE_MATIERE = 0x800E0202;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_COMPLET_MATIERE = 0x800E0203;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXHEURESJOUR_MATIERE = 0x800E0204;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXHEURESHEBDO_MATIERE = 0x800E0205;
inline constexpr CodeCommandeModification CM_MODIFIER_COULEUR_MATIERE = 0x800E0206;
// The OO 0x02 variants are not only one per field: this is the colour again, applied to an array
// of subjects, where SS 0x06 is for one subject. A request must use the code that matches its
// form, single or array.
inline constexpr CodeCommandeModification CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU = 0x800E0207;
inline constexpr CodeCommandeModification CM_MODIFIER_APPORT_INITIAL_MATIERE = 0x800E0208;
inline constexpr CodeCommandeModification CM_MODIFIER_NON_IMPRIMABLE_MATIERE = 0x800E0209;
// In this family MHH is 0x0A and MHJ is 0x0B. The resources number them in the opposite order, MHJ
// 0x24 and then MHH 0x25, so code shared by the two tables cannot reach one from the other by a
// fixed offset.
inline constexpr CodeCommandeModification CM_MODIFIER_MHH_DU_TABLEAU_MATIERE = 0x800E020A;
inline constexpr CodeCommandeModification CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE = 0x800E020B;
inline constexpr CodeCommandeModification CM_MODIFIER_PROPRIETAIRE_MATIERE = 0x800E020C;
inline constexpr CodeCommandeModification CM_MODIFIER_COEFF_LUXO_MATIERE = 0x800E020D;
// The array form of the owner change is SS 0x0E, two after the single form at 0x0C, since the code
// between them belongs to another field. Adding one to a single form does not reliably give its
// array form.
inline constexpr CodeCommandeModification CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE = 0x800E020E;
inline constexpr CodeCommandeModification CM_MODIFIER_IDENTIFIANT_MATIERE = 0x800E020F;
inline constexpr CodeCommandeModification CM_SUPPRIMER_MATIERE = 0x800E0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_MATIERES = 0x800E0301;
// As with the families, the array variant is SS 0x02 and the full deletion SS 0x01.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TABLEAU_MATIERES = 0x800E0302;
// Its name is about clearing an identifier over an array of subjects, although OO is 0x03 like the
// deletions above. Do not conclude from OO 0x03 alone that the subjects themselves are deleted.
inline constexpr CodeCommandeModification CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE = 0x800E0303;

// Family 0x0F, subject relations (`RelationsMatieres`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT = 0x800F0000;
// A relation has a create and several deletes but no named change, so there is nothing under OO
// 0x02.
inline constexpr CodeCommandeModification CM_CREER_RELATION_MATIERES = 0x800F0100;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_MATIERES = 0x800F0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_RELATIONS_MATIERES = 0x800F0301;
// The three deletions have different reach: SS 0x00 one relation, 0x01 all of them, and 0x02 those
// of one subject.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE = 0x800F0302;

// Family 0x10, cursus (`Cursus`).
inline constexpr CodeCommandeModification CM_CREER_CURSUS_PAR_DEFAUT = 0x80100000;
// The word cursus is the same in the singular and the plural, so the name does not show how many
// rows are meant. The code does: OO 0x01 is the creation, while the constant above, with a zero
// low half, is for the default rows.
inline constexpr CodeCommandeModification CM_CREER_CURSUS = 0x80100100;
inline constexpr CodeCommandeModification CM_MODIFIER_CURSUS = 0x80100200;
inline constexpr CodeCommandeModification CM_MODIFIER_LIBELLE_CURSUS = 0x80100201;
// The label is SS 0x01 and the code SS 0x02, the same order as for the modules. The resources have
// a name at 0x01 and a code at 0x02.
inline constexpr CodeCommandeModification CM_MODIFIER_CODE_CURSUS = 0x80100202;
inline constexpr CodeCommandeModification CM_SUPPRIMER_CURSUS = 0x80100300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_CURSUS = 0x80100301;

// Family 0x11, resources (`Ressources`).
inline constexpr CodeCommandeModification CM_CREER_RESSOURCES_PAR_DEFAUT = 0x80110000;
inline constexpr CodeCommandeModification CM_CREER_RESSOURCE = 0x80110100;
// Duplication is a variant of the create operation, SS 0x01, since it too ends with a new
// resource. A test on OO 0x01 therefore covers both.
inline constexpr CodeCommandeModification CM_DUPLIQUER_RESSOURCE = 0x80110101;
inline constexpr CodeCommandeModification CM_MODIFIER_RESSOURCE = 0x80110200;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_RESSOURCE = 0x80110201;
inline constexpr CodeCommandeModification CM_MODIFIER_CODE_RESSOURCE = 0x80110202;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXHEURESJOUR_RESSOURCE = 0x80110203;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXHEURESHEBDO_RESSOURCE = 0x80110204;
inline constexpr CodeCommandeModification CM_MODIFIER_EFFECTIF_RESSOURCE = 0x80110205;
inline constexpr CodeCommandeModification CM_MODIFIER_HORS_ENSEIGNEMENT_RESSOURCE = 0x80110206;
inline constexpr CodeCommandeModification CM_MODIFIER_CIVILITE_RESSOURCE = 0x80110207;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE = 0x80110208;
// SS goes from 0x08 to 0x0A: 0x80110209 has no name in this list. Do not close the gap by
// renumbering, and look in the full list of commands before giving that value to a new one.
inline constexpr CodeCommandeModification CM_MODIFIER_NOMBRE_MOIS_RESSOURCE = 0x8011020A;
inline constexpr CodeCommandeModification CM_MODIFIER_MODE_CALCUL_HS_RESSOURCE = 0x8011020B;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_MENSUELLE_RESSOURCE = 0x8011020C;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_T1_RESSOURCE = 0x8011020D;
inline constexpr CodeCommandeModification CM_MODIFIER_STATUT_RESSOURCE = 0x8011020E;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_T3_RESSOURCE = 0x8011020F;
// SS 0x10 directly follows 0x0F, sixteen after fifteen, so there is no gap here in spite of the
// look of the digits.
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_T1MAX_HEBDO_RESSOURCE = 0x80110210;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_T1MAX_CYCLE_RESSOURCE = 0x80110211;
inline constexpr CodeCommandeModification CM_MODIFIER_CURSUS_RESSOURCE = 0x80110212;
inline constexpr CodeCommandeModification CM_MODIFIER_CALENDRIER_RESSOURCE = 0x80110213;
inline constexpr CodeCommandeModification CM_MODIFIER_NOMBRE_SALLES_RESSOURCE = 0x80110214;
inline constexpr CodeCommandeModification CM_MODIFIER_PROTECTION_RESSOURCE = 0x80110215;
inline constexpr CodeCommandeModification CM_MODIFIER_MOT_DE_PASSE_RESSOURCE = 0x80110216;
inline constexpr CodeCommandeModification CM_MODIFIER_PRENOM_RESSOURCE = 0x80110217;
inline constexpr CodeCommandeModification CM_MODIFIER_EMAIL_RESSOURCE = 0x80110218;
// The headcount of a resource has several commands: 0x05 for the headcount, 0x19 for the
// calculated one and 0x1A for the entered one, with 0x1B and 0x26 as array forms. Choose by the
// name of the field, because their numbers are far apart.
inline constexpr CodeCommandeModification CM_MODIFIER_EFFECTIF_CALCULE_RESSOURCE = 0x80110219;
inline constexpr CodeCommandeModification CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE = 0x8011021A;
inline constexpr CodeCommandeModification CM_MODIFIER_EFFECTIF_SAISI_TAB_RESSOURCES = 0x8011021B;
inline constexpr CodeCommandeModification CM_MODIFIER_NOMJF_RESSOURCE = 0x8011021C;
inline constexpr CodeCommandeModification CM_MODIFIER_DATE_RESSOURCE = 0x8011021D;
inline constexpr CodeCommandeModification CM_MODIFIER_ADRESSE1_RESSOURCE = 0x8011021E;
inline constexpr CodeCommandeModification CM_MODIFIER_ADRESSE2_RESSOURCE = 0x8011021F;
inline constexpr CodeCommandeModification CM_MODIFIER_CODEPOSTAL_RESSOURCE = 0x80110220;
inline constexpr CodeCommandeModification CM_MODIFIER_VILLE_RESSOURCE = 0x80110221;
// The mobile number comes first here, 0x22, and the fixed line second, 0x23. The students have
// them the other way round, 0x0F for the fixed line and 0x10 for the mobile, so a table of fields
// cannot be shared between the two by offset.
inline constexpr CodeCommandeModification CM_MODIFIER_TELPORTABLE_RESSOURCE = 0x80110222;
inline constexpr CodeCommandeModification CM_MODIFIER_TELFIXE_RESSOURCE = 0x80110223;
// From here to SS 0x2C come changes applied to an array of resources. They are not in the order of
// the single forms: the daily one is 0x24 for a single form at 0x03, while the headcount is 0x26
// for 0x05 and the civility 0x28 for 0x07.
inline constexpr CodeCommandeModification CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES = 0x80110224;
inline constexpr CodeCommandeModification CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES = 0x80110225;
inline constexpr CodeCommandeModification CM_MODIFIER_EFFECTIF_DU_TABLEAU_RESSOURCES = 0x80110226;
inline constexpr CodeCommandeModification CM_MODIFIER_NBSALLE_DU_TABLEAU_RESSOURCES = 0x80110227;
inline constexpr CodeCommandeModification CM_MODIFIER_CIVILITE_DU_TABLEAU_RESSOURCES = 0x80110228;
inline constexpr CodeCommandeModification CM_MODIFIER_CURSUS_DU_TABLEAU_RESSOURCES = 0x80110229;
inline constexpr CodeCommandeModification CM_MODIFIER_CALENDRIER_DU_TABLEAU_RESSOURCES = 0x8011022A;
inline constexpr CodeCommandeModification CM_MODIFIER_APPORTANNUEL_DU_TABLEAU_RESSOURCES = 0x8011022B;
inline constexpr CodeCommandeModification CM_MODIFIER_MDP_DU_TABLEAU_RESSOURCES = 0x8011022C;
inline constexpr CodeCommandeModification CM_MODIFIER_PROPRIETAIRE_RESSOURCE = 0x8011022D;
// RESSOURCE is in the singular, but DU_TABLEAU marks the array form of the code at 0x2D. The same
// holds for the site, 0x30 for one resource and 0x31 for an array.
inline constexpr CodeCommandeModification CM_MODIFIER_PROPRIO_DU_TABLEAU_RESSOURCE = 0x8011022E;
inline constexpr CodeCommandeModification CM_MODIFIER_IDENTIFIANT_RESSOURCE = 0x8011022F;
inline constexpr CodeCommandeModification CM_MODIFIER_SITE_RESSOURCE = 0x80110230;
// Last variant of the change operation. SS runs from 0x00 to 0x31 with only 0x09 unnamed, which
// makes forty-nine codes.
inline constexpr CodeCommandeModification CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE = 0x80110231;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RESSOURCE = 0x80110300;
// Here SS 0x01 is the deletion of an array of resources and SS 0x02 the deletion of all. The
// subjects, families and students use 0x01 for all and 0x02 for the array: code copied from one of
// them with its numbers would delete the whole table instead of the chosen rows.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TABLEAU_RESSOURCES = 0x80110301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_RESSOURCES = 0x80110302;
// OO 0x04 holds operations particular to resources, which are still changes by their names. A
// search for changes that tests only OO 0x02 misses the codes from here to the end of the family.
inline constexpr CodeCommandeModification CM_MODIFIER_DOMAINE_MODIFIE_RESS = 0x80110400;
inline constexpr CodeCommandeModification CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS = 0x80110401;
inline constexpr CodeCommandeModification CM_MODIFIER_LIENSAUTRESCLASSE = 0x80110402;
// The clearing of identifiers is 0x0403 for resources, while subjects and students have it at
// 0x0303. Its OO is not that of a deletion here.
inline constexpr CodeCommandeModification CM_EFFACER_IDENTIFIANT_TABLEAU_RESSOURCE = 0x80110403;

// Family 0x12, partitions (`Partitions`).
inline constexpr CodeCommandeModification CM_CREER_PARTITIONS_PAR_DEFAUT = 0x80120000;
inline constexpr CodeCommandeModification CM_CREER_PARTITION = 0x80120100;
// Like the duplication of a resource, this is SS 0x01 of the create operation, and its family
// decides which table is concerned: 0x80120101 routes as 0x00120000, 0x80110101 as 0x00110000.
inline constexpr CodeCommandeModification CM_DUPLIQUER_PARTITION = 0x80120101;
inline constexpr CodeCommandeModification CM_MODIFIER_PARTITION = 0x80120200;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_PARTITION = 0x80120201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_PARTITION = 0x80120300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_PARTITIONS = 0x80120301;

// Family 0x13, family assignments (`RelationsFamille`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONS_FAMILLE_PAR_DEFAUT = 0x80130000;
inline constexpr CodeCommandeModification CM_CREER_RELATION_FAMILLE = 0x80130100;
// Array form of the creation, which gives the assignment to several resources in a single command,
// and so under a single code in the journal.
inline constexpr CodeCommandeModification CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES = 0x80130101;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_FAMILLE = 0x80130300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_RELATIONS_FAMILLE = 0x80130301;
// This deletion is aimed at one element of a given kind, by its name. It lies between the deletion
// of everything, 0x01, and that of an array, 0x03.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE = 0x80130302;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU = 0x80130303;

// Family 0x14, resource relations (`RelationsRessources`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT = 0x80140000;
inline constexpr CodeCommandeModification CM_CREER_RELATION_RESSOURCES = 0x80140100;
// SS 0x00 creates a relation and SS 0x01 creates those between a set of resources. Its counterpart
// for deletion is 0x0302, not 0x0301, which deletes all the relations of the table.
inline constexpr CodeCommandeModification CM_CREER_RELATIONS_ENTRE_LES_RESSOURCES = 0x80140101;
// The rename is SS 0x01 as in the tables with names, though no whole-row change at 0x0200 is named
// for this family.
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_RELATIONS_RESSOURCE = 0x80140201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_RESSOURCES = 0x80140300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_RELATIONS_RESSOURCES = 0x80140301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES = 0x80140302;
// Reach of the deletions in this family: 0x00 one relation, 0x01 all, 0x02 between given
// resources, 0x03 those of one resource. The subject relations have the last case at 0x02, so the
// two sets of numbers do not match.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE = 0x80140303;

// Family 0x15, partition relations (`RelationsPartition`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONS_PARTITION_PAR_DEFAUT = 0x80150000;
// The relations of partitions can only be created and deleted by name here, with no change
// operation. Replacing one takes two commands, and leaves two codes in the journal.
inline constexpr CodeCommandeModification CM_CREER_RELATION_PARTITION = 0x80150100;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_PARTITION = 0x80150300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION = 0x80150301;

// Family 0x16, subject contributions (`ApportsMatiere`).
inline constexpr CodeCommandeModification CM_CREER_APPORTS_MATIERE_PAR_DEFAUT = 0x80160000;
inline constexpr CodeCommandeModification CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT = 0x80160100;
// SS goes from 0x00 to 0x02: 0x80160101 has no name in this list. The two duplications, one
// contribution and several, are therefore 0x02 and 0x03.
inline constexpr CodeCommandeModification CM_DUPLIQUER_APPORT_MATIERE = 0x80160102;
inline constexpr CodeCommandeModification CM_DUPLIQUER_APPORTS_MATIERES = 0x80160103;
inline constexpr CodeCommandeModification CM_MODIFIER_APPORT_MATIERE = 0x80160200;
inline constexpr CodeCommandeModification CM_SUPPRIMER_APPORT_MATIERE = 0x80160300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_APPORTS_MATIERE = 0x80160301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE = 0x80160302;
// Only one letter separates this name from the next: APPORTS, SS 0x03, is the plural and APPORT,
// SS 0x04, the singular. Mixing them up changes how much is deleted, with no help from the
// compiler, as both have the same type.
inline constexpr CodeCommandeModification CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE = 0x80160303;
inline constexpr CodeCommandeModification CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE = 0x80160304;

// Family 0x17, class labels (`LibellesClasse`).
inline constexpr CodeCommandeModification CM_CREER_LIBELLES_CLASSE_PAR_DEFAUT = 0x80170000;
inline constexpr CodeCommandeModification CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE = 0x80170100;
// Removing a label from a resource is the delete operation of the family, and its assignment is
// the create one. The room labels of family 0x2C use the same low halves, 0x0100 and 0x0300, so
// only TT says which kind of label is meant.
inline constexpr CodeCommandeModification CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE = 0x80170300;

// Family 0x18, course groupings (`RegroupementsCours`).
inline constexpr CodeCommandeModification CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT = 0x80180000;
inline constexpr CodeCommandeModification CM_CREER_REGROUPEMENT_COURS = 0x80180100;
// The rename takes SS 0x00 here, the place of the whole-row change in other tables. Looking for
// 0x80180201 by analogy finds no named command.
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_REGROUPEMENT_COURS = 0x80180200;
inline constexpr CodeCommandeModification CM_SUPPRIMER_REGROUPEMENT_COURS = 0x80180300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS = 0x80180301;

// Family 0x19, courses (`Cours`).
inline constexpr CodeCommandeModification CM_CREER_COURS_PAR_DEFAUT = 0x80190000;
inline constexpr CodeCommandeModification CM_MODIFIER_FRACTIONNEMENT_COURS = 0x80190207;
// For courses the list form follows the single form by one: 0x07 and 0x08 for this field, 0x14 and
// 0x15 for the mobility, 0x1B and 0x1C for the placed status. The values between these pairs may
// belong to course commands kept as numbers, so they are not free.
inline constexpr CodeCommandeModification CM_MODIFIER_FRACTIONNEMENT_LISTE_COURS = 0x80190208;
inline constexpr CodeCommandeModification CM_MODIFIER_MOBILITE_COURS = 0x80190214;
inline constexpr CodeCommandeModification CM_MODIFIER_MOBILITE_LISTE_COURS = 0x80190215;
inline constexpr CodeCommandeModification CM_MODIFIER_STATUT_PLACE_COURS = 0x8019021B;
inline constexpr CodeCommandeModification CM_MODIFIER_STATUT_PLACE_LISTE_COURS = 0x8019021C;
inline constexpr CodeCommandeModification CM_COMPACTER_COURS = 0x80190400;
// The same pairing holds under OO 0x04: compacting is 0x00 for one course and 0x01 for a list.
// Splitting, at 0x02, has no named list form.
inline constexpr CodeCommandeModification CM_COMPACTER_LISTE_COURS = 0x80190401;
inline constexpr CodeCommandeModification CM_FRACTIONNER_COURS = 0x80190402;
// A separate command from CM_FRACTIONNER_COURS, two values lower. The value 0x80190403 between
// them has no name here; check the full list before using it.
inline constexpr CodeCommandeModification CM_CASSER_COURS = 0x80190404;
inline constexpr CodeCommandeModification CM_RATTRAPER_SEANCES_COURS = 0x80190405;

// Family 0x1A, course-resource relations (`RelationsCours`).

// Family 0x1B, parent relations of split courses (`RelationsParenteCours`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONS_PARENTE_COURS_PAR_DEFAUT = 0x801B0000;
inline constexpr CodeCommandeModification CM_CREER_RELATION_PARENTE_COURS = 0x801B0100;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_PARENTE_COURS = 0x801B0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS = 0x801B0301;
// The deletion by course is SS 0x03, and 0x801B0302 is left without a name. Do not take the
// deletions of this family to be numbered one after the other.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS = 0x801B0303;

// Family 0x1C, period change of courses (`Periodes`).
inline constexpr CodeCommandeModification CM_MODIFIER_PERIODE_COURS = 0x801C0200;
// These commands act on courses but have their own family: FamilleCommande gives 0x001C0000, not
// the 0x00190000 of the courses. A handler registered for the courses alone would not receive
// them.
inline constexpr CodeCommandeModification CM_CHANGER_PERIODE_LISTE_COURS = 0x801C0201;
inline constexpr CodeCommandeModification CM_CHANGER_PERIODE_COURS_COURANT = 0x801C0202;

// Family 0x1D, unavailabilities of resources (`IndisponibilitesRessources`).

// Family 0x1E, unavailabilities of courses (`IndisponibilitesCours`).

// Family 0x1F, unavailabilities between two resources or two courses (`IndisponibilitesCouples`).

// Family 0x20, limited access to resources (`AccesLimitesRessources`).
inline constexpr CodeCommandeModification CM_CREER_ACCES_LIMITES_RESSOURCES_PAR_DEFAUT = 0x80200000;
// Defining a limited access is filed as a creation, OO 0x01, and no change operation is named. SS
// 0x00 of OO 0x03 then removes it.
inline constexpr CodeCommandeModification CM_DEFINIR_ACCES_LIMITE_RESSOURCE = 0x80200100;
inline constexpr CodeCommandeModification CM_SUPPRIMER_ACCES_LIMITE_RESSOURCE = 0x80200300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_ACCES_LIMITES_RESSOURCES = 0x80200301;
// Three reaches again: 0x00 one access, 0x01 all, 0x02 those of one element.
inline constexpr CodeCommandeModification CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE_ELEMENT = 0x80200302;

// Family 0x21, limited access to courses (`AccesLimitesCours`).
inline constexpr CodeCommandeModification CM_CREER_ACCES_LIMITES_COURS_PAR_DEFAUT = 0x80210000;
// Besides the default rows, this is the only named command of the family. Unlike the resources in
// 0x20, the courses have no named removal of a limited access.
inline constexpr CodeCommandeModification CM_DEFINIR_ACCES_LIMITE_COURS = 0x80210100;

// Family 0x22, teacher quotas (`QuotitesProfesseurs`).
inline constexpr CodeCommandeModification CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT = 0x80220000;
inline constexpr CodeCommandeModification CM_CREER_QUOTITES_PROFESSEUR = 0x80220100;
// Creates the quotas of all the teachers in one command, where SS 0x00 does it for one. The
// journal then holds a single code for the whole set.
inline constexpr CodeCommandeModification CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS = 0x80220101;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITES_PROFESSEUR = 0x80220200;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR = 0x80220201;
// The names alternate between MODIFIER, at SS 0x01 and 0x03, and AFFECTER, at 0x02 and 0x04. They
// are separate commands for the same two subjects, the quotas and the T1MAX, so the verb matters
// as much as the field.
inline constexpr CodeCommandeModification CM_AFFECTER_QUOTITES_DU_PROFESSEUR = 0x80220202;
inline constexpr CodeCommandeModification CM_MODIFIER_T1MAX_HEBDOMADAIRE_PROFESSEUR = 0x80220203;
inline constexpr CodeCommandeModification CM_AFFECTER_T1MAX_AU_PROFESSEUR = 0x80220204;
inline constexpr CodeCommandeModification CM_SUPPRIMER_QUOTITES_PROFESSEUR = 0x80220300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_QUOTITES_PROFESSEURS = 0x80220301;

// Family 0x23, group composition (`CompositionGroupes`).
inline constexpr CodeCommandeModification CM_AJOUTER_COMPOSANTE_AU_GROUPE = 0x80230400;
// The family uses only the table's own operations: 0x04 adds a component and 0x05 takes one out.
// Neither is under OO 0x01 or 0x03, so a generic reading of creations and deletions does not see
// the composition of groups.
inline constexpr CodeCommandeModification CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE = 0x80230500;

// Family 0x24, room groups (`GroupesDeSalles`).
inline constexpr CodeCommandeModification CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE = 0x80240100;
// Named as a change, but numbered as variant 0x01 of the create operation, next to the assignment
// to a single room at SS 0x00. OO tells nothing about the verb here.
inline constexpr CodeCommandeModification CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE = 0x80240101;
inline constexpr CodeCommandeModification CM_AJOUTER_GROUPE_DE_SALLES_A_COURS = 0x80240400;
// OO 0x05 groups two commands, separating rooms from the group with SS 0x00 and generating rooms
// with SS 0x01. Both must be matched on the full low half, because OO is the same.
inline constexpr CodeCommandeModification CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES = 0x80240500;
inline constexpr CodeCommandeModification CM_GENERER_SALLES_DU_GROUPE_DE_SALLES = 0x80240501;

// Family 0x25, teacher statuses (`StatutsProfesseur`).
inline constexpr CodeCommandeModification CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT = 0x80250000;
inline constexpr CodeCommandeModification CM_CREER_STATUT_PROFESSEUR = 0x80250100;
inline constexpr CodeCommandeModification CM_MODIFIER_STATUT_PROFESSEUR = 0x80250200;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_STATUT_PROFESSEUR = 0x80250201;
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_STATUT_PROFESSEUR = 0x80250202;
inline constexpr CodeCommandeModification CM_MODIFIER_T1_STATUT_PROFESSEUR = 0x80250203;
inline constexpr CodeCommandeModification CM_MODIFIER_T3_STATUT_PROFESSEUR = 0x80250204;
inline constexpr CodeCommandeModification CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR = 0x80250205;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXT1_SEMAINE_STATUT_PROFESSEUR = 0x80250206;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXT1_CYCLE_STATUT_PROFESSEUR = 0x80250207;
// The single form, SS 0x08, is followed by its array form, SS 0x09.
inline constexpr CodeCommandeModification CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR = 0x80250208;
inline constexpr CodeCommandeModification CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF = 0x80250209;
// SS jumps from 0x09 to 0x10, which is seven further and not the next value in hexadecimal. The
// six values 0x0A to 0x0F have no name here, and this constant must keep 0x10.
inline constexpr CodeCommandeModification CM_MODIFIER_QUOTITE_HEBDO_STATUT_PROFESSEUR = 0x80250210;
inline constexpr CodeCommandeModification CM_MODIFIER_T2FORFAIT_STATUT_PROFESSEUR = 0x80250211;
inline constexpr CodeCommandeModification CM_SUPPRIMER_STATUT_PROFESSEUR = 0x80250300;
// The full deletion is SS 0x01, as in the simple tables, and there is no named deletion of an
// array.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_STATUTS_PROFESSEUR = 0x80250301;

// Family 0x26, base verification (`VerificationBase`).

// Family 0x27, course memos (`MemosCours`).
inline constexpr CodeCommandeModification CM_CREER_MEMOS_PAR_DEFAUT = 0x80270000;
// The memos number their operations in SS and leave OO at 0x00: create 0x01, change 0x02, delete
// 0x03. For 0x80270003, shifting right by 8 and masking with 0xFF gives 0x00, so a test on OO
// would take a deletion for the default rows.
inline constexpr CodeCommandeModification CM_CREER_MEMO = 0x80270001;
inline constexpr CodeCommandeModification CM_MODIFIER_MEMO = 0x80270002;
inline constexpr CodeCommandeModification CM_SUPPRIMER_MEMO = 0x80270003;

// Family 0x28, countries (`Pays`).
inline constexpr CodeCommandeModification CM_CREER_PAYS_PAR_DEFAUT = 0x80280000;
// The word pays does not change in the plural. This is the creation of one country, while the
// constant above, with a zero low half, is for the default rows.
inline constexpr CodeCommandeModification CM_CREER_PAYS = 0x80280100;
inline constexpr CodeCommandeModification CM_MODIFIER_PAYS = 0x80280200;
inline constexpr CodeCommandeModification CM_MODIFIER_CODE_PAYS = 0x80280201;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_PAYS = 0x80280202;
inline constexpr CodeCommandeModification CM_MODIFIER_NATIONALITE_PAYS = 0x80280203;
inline constexpr CodeCommandeModification CM_SUPPRIMER_PAYS = 0x80280300;
// TOUS is the only mark of the full deletion, as the noun is the same in the name above. The codes
// are 0x0300 for one country and 0x0301 for all.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_PAYS = 0x80280301;

// Family 0x29, places (`Lieux`).
inline constexpr CodeCommandeModification CM_CREER_LIEUX_PAR_DEFAUT = 0x80290000;
// The creation is SS 0x01 under OO 0x00, not 0x80290100, whereas the changes and deletions below
// use their usual OO. Test for the full code to recognise it.
inline constexpr CodeCommandeModification CM_CREER_LIEU = 0x80290001;
// SS 0x00 is a single field here, the label, and the country follows at 0x01. No change of the
// whole row is named for this table.
inline constexpr CodeCommandeModification CM_MODIFIER_LIBELLE_LIEU = 0x80290200;
inline constexpr CodeCommandeModification CM_MODIFIER_PAYS_LIEU = 0x80290201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_LIEU = 0x80290300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_LES_LIEUX = 0x80290301;

// Family 0x2A, students (`Eleves`).
inline constexpr CodeCommandeModification CM_CREER_ELEVES_PAR_DEFAUT = 0x802A0000;
// As for the places, the creation is 0x0001 and not 0x0100. A generic rule that expects OO 0x01
// for creations would not see new students.
inline constexpr CodeCommandeModification CM_CREER_ELEVE = 0x802A0001;
// The fields begin at SS 0x00 with the name, so each is one lower than in a table that keeps 0x00
// for the whole row. The name is 0x00 here and 0x01 for a resource.
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_ELEVE = 0x802A0200;
inline constexpr CodeCommandeModification CM_MODIFIER_PRENOM_ELEVE = 0x802A0201;
inline constexpr CodeCommandeModification CM_MODIFIER_NUMERONATIONAL_ELEVE = 0x802A0202;
inline constexpr CodeCommandeModification CM_MODIFIER_DATE_ELEVE = 0x802A0203;
inline constexpr CodeCommandeModification CM_MODIFIER_LIEU_ELEVE = 0x802A0204;
inline constexpr CodeCommandeModification CM_MODIFIER_PAYS_ELEVE = 0x802A0205;
inline constexpr CodeCommandeModification CM_MODIFIER_SEXE_ELEVE = 0x802A0206;
inline constexpr CodeCommandeModification CM_MODIFIER_REDOUBLANT_ELEVE = 0x802A0207;
// The same field has different variants in different families: the email is 0x08 for a student and
// 0x18 for a resource. A field number is only meaningful together with TT.
inline constexpr CodeCommandeModification CM_MODIFIER_EMAIL_ELEVE = 0x802A0208;
inline constexpr CodeCommandeModification CM_MODIFIER_NOMJF_ELEVE = 0x802A0209;
inline constexpr CodeCommandeModification CM_MODIFIER_CURSUS_ELEVE = 0x802A020A;
inline constexpr CodeCommandeModification CM_MODIFIER_ADRESSE1_ELEVE = 0x802A020B;
inline constexpr CodeCommandeModification CM_MODIFIER_ADRESSE2_ELEVE = 0x802A020C;
inline constexpr CodeCommandeModification CM_MODIFIER_CODEPOSTAL_ELEVE = 0x802A020D;
inline constexpr CodeCommandeModification CM_MODIFIER_VILLE_ELEVE = 0x802A020E;
inline constexpr CodeCommandeModification CM_MODIFIER_FIXE_ELEVE = 0x802A020F;
// SS 0x10 follows 0x0F without a gap. The mobile number is after the fixed line here, the reverse
// of the order used for resources.
inline constexpr CodeCommandeModification CM_MODIFIER_PORTABLE_ELEVE = 0x802A0210;
inline constexpr CodeCommandeModification CM_MODIFIER_PROPRIETAIRE_ELEVE = 0x802A0211;
inline constexpr CodeCommandeModification CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE = 0x802A0212;
inline constexpr CodeCommandeModification CM_MODIFIER_MODALITEADMISSION_ELEVE = 0x802A0213;
// Last of the twenty-one field changes, which run without a gap from SS 0x00 to 0x14. The array
// form of the owner, 0x12, is among them, so not all of them are for one student.
inline constexpr CodeCommandeModification CM_MODIFIER_IDENTIFIANT_ELEVE = 0x802A0214;
inline constexpr CodeCommandeModification CM_SUPPRIMER_ELEVE = 0x802A0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_LES_ELEVES = 0x802A0301;
// For the students 0x02 is the deletion of an array and 0x01 the deletion of all, the reverse of
// the resources.
inline constexpr CodeCommandeModification CM_SUPPRIMER_ELEVES_DU_TABLEAU = 0x802A0302;
inline constexpr CodeCommandeModification CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE = 0x802A0303;

// Family 0x2B, student memberships (`RelationsRessourceEleve`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONSRESSOURCEELEVE_PAR_DEFAUT = 0x802B0000;
// Creation for an array of students, numbered 0x0002 under OO 0x00. Neither 0x802B0001 nor a code
// under OO 0x01 is named in this family.
inline constexpr CodeCommandeModification CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES = 0x802B0002;
inline constexpr CodeCommandeModification CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES = 0x802B0200;
// This change concerns the resource of the memberships, over an array, while SS 0x00 concerns the
// diploma. There is no whole-row change.
inline constexpr CodeCommandeModification CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU = 0x802B0201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONRESSOURCEELEVE = 0x802B0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE = 0x802B0301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE = 0x802B0302;
// The most targeted deletion takes two arrays, students and resources, while SS 0x02 takes only
// the students. Using 0x02 for 0x03 would drop the restriction to the given resources.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES = 0x802B0303;

// Family 0x2C, room labels (`LibellesSalle`).
inline constexpr CodeCommandeModification CM_CREER_LIBELLES_SALLE_PAR_DEFAUT = 0x802C0000;
// Same low halves as the class labels: 0x802C0100 here and 0x80170100 there differ only in TT, and
// so reach different tables.
inline constexpr CodeCommandeModification CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE = 0x802C0100;
inline constexpr CodeCommandeModification CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE = 0x802C0300;

// Family 0x2D, internet publication settings (`PublicationSurInternet`).
inline constexpr CodeCommandeModification CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT = 0x802D0000;
inline constexpr CodeCommandeModification CM_CREER_PUBLICATIONSURINTERNET = 0x802D0100;
inline constexpr CodeCommandeModification CM_MODIFIER_PUBLICATIONSURINTERNET = 0x802D0200;
inline constexpr CodeCommandeModification CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET = 0x802D0201;
// The value, the index and the published flag are separate variants, 0x01 to 0x03, beside the
// whole row at 0x00. Only one deletion is named, with no variant for all the rows.
inline constexpr CodeCommandeModification CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET = 0x802D0202;
inline constexpr CodeCommandeModification CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET = 0x802D0203;
inline constexpr CodeCommandeModification CM_SUPPRIMER_PUBLICATIONSURINTERNET = 0x802D0300;

// Family 0x2E, admission modes (`ModalitesAdmission`).
inline constexpr CodeCommandeModification CM_CREER_MODALITE_PAR_DEFAUT = 0x802E0000;
inline constexpr CodeCommandeModification CM_CREER_MODALITE = 0x802E0100;
inline constexpr CodeCommandeModification CM_MODIFIER_MODALITE = 0x802E0200;
// The family follows the simple layout, with the name at 0x0201 and the full deletion at 0x0301.
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_MODALITE = 0x802E0201;
inline constexpr CodeCommandeModification CM_SUPPRIMER_MODALITE = 0x802E0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_MODALITES = 0x802E0301;

// Family 0x2F, links between parts (`LiensPartie`).
inline constexpr CodeCommandeModification CM_CREER_LIENS_PARTIE_PAR_DEFAUT = 0x802F0000;
inline constexpr CodeCommandeModification CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES = 0x802F0101;
// The creations start at SS 0x01: a set of resources between themselves, then one resource against
// an array at 0x02. No 0x802F0100 is named.
inline constexpr CodeCommandeModification CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU = 0x802F0102;
// SS 0x03 is the only named change under OO 0x02. It is not the same command as the two
// conversions under OO 0x04, which also deal with the compulsory nature of links.
inline constexpr CodeCommandeModification CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE = 0x802F0203;
// Here the deletions start at SS 0x01, and that first one removes every link. There is no named
// 0x802F0300 for a single link.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_LIENS_PARTIE = 0x802F0301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES = 0x802F0302;
inline constexpr CodeCommandeModification CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE = 0x802F0303;
// Counterpart of the creation at 0x0102, two variants further on under OO 0x03. The pair for a set
// of resources is 0x0101 and 0x0302, so the SS of a creation does not give that of its deletion.
inline constexpr CodeCommandeModification CM_SUPPRIMER_LIENS_PARTIES_ENTRE_RESSOURCE_ET_TABLEAU = 0x802F0304;
inline constexpr CodeCommandeModification CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES = 0x802F0400;
// The two conversions are opposites: 0x00 turns optional links into compulsory ones and 0x01 does
// the reverse. Swapping them compiles and gives the contrary effect.
inline constexpr CodeCommandeModification CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS = 0x802F0401;

// Family 0x30, sites (`Sites`).
inline constexpr CodeCommandeModification CM_CREER_SITES_PAR_DEFAUT = 0x80300000;
inline constexpr CodeCommandeModification CM_CREER_SITE = 0x80300100;
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_SITE = 0x80300201;
// Single and array forms alternate for each field: name 0x01 and 0x02, colour 0x03 and 0x04. SS
// 0x00 is not named, as there is no change of the whole row.
inline constexpr CodeCommandeModification CM_MODIFIER_NOM_TABLEAU_SITES = 0x80300202;
inline constexpr CodeCommandeModification CM_MODIFIER_COULEUR_SITE = 0x80300203;
inline constexpr CodeCommandeModification CM_MODIFIER_COULEUR_TABLEAU_SITES = 0x80300204;
inline constexpr CodeCommandeModification CM_SUPPRIMER_SITE = 0x80300300;
// SS 0x01 deletes an array of sites and SS 0x02 all of them, as for the resources and unlike the
// families, subjects and students.
inline constexpr CodeCommandeModification CM_SUPPRIMER_SITES_DU_TABLEAU = 0x80300301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_LES_SITES = 0x80300302;

// Family 0x31, journeys between sites (`TrajetsSite`).
inline constexpr CodeCommandeModification CM_CREER_TRAJETSSITE_PAR_DEFAUT = 0x80310000;
inline constexpr CodeCommandeModification CM_CREER_TRAJETSITE = 0x80310100;
inline constexpr CodeCommandeModification CM_MODIFIER_DUREETRAJET_TRAJETSITE = 0x80310201;
// The duration is the only field with a change, in single form at 0x01 and array form at 0x02.
inline constexpr CodeCommandeModification CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE = 0x80310202;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TRAJETSITE = 0x80310300;
// Same order as for the sites: the array at 0x01, everything at 0x02.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU = 0x80310301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_LES_TRAJETSSITE = 0x80310302;

// Family 0x32, site settings (`ParametresSites`).
inline constexpr CodeCommandeModification CM_MODIFIER_ACTIVATIONSITE = 0x80320201;
// All the settings of this family are under OO 0x02, from SS 0x01 to 0x09, with no creation or
// deletion. The three pauses have one activation code each, 0x02 to 0x04.
inline constexpr CodeCommandeModification CM_MODIFIER_ACTIVATIONPAUSESITE1 = 0x80320202;
inline constexpr CodeCommandeModification CM_MODIFIER_ACTIVATIONPAUSESITE2 = 0x80320203;
inline constexpr CodeCommandeModification CM_MODIFIER_ACTIVATIONPAUSESITE3 = 0x80320204;
// The position of a pause is its activation code plus three: pause 1 goes from 0x02 to 0x05 and
// pause 3 from 0x04 to 0x07. Activation and position are changed by separate commands.
inline constexpr CodeCommandeModification CM_MODIFIER_POSITIONPAUSESITE1 = 0x80320205;
inline constexpr CodeCommandeModification CM_MODIFIER_POSITIONPAUSESITE2 = 0x80320206;
inline constexpr CodeCommandeModification CM_MODIFIER_POSITIONPAUSESITE3 = 0x80320207;
inline constexpr CodeCommandeModification CM_MODIFIER_MAXCHANGEMENTSPROFSSITE = 0x80320208;
// The limits on changes of site are separate for teachers, 0x08, and for students, 0x09.
inline constexpr CodeCommandeModification CM_MODIFIER_MAXCHANGEMENTSELEVESSITE = 0x80320209;

// Family 0x33, resource-subject relations (`RelationsRessourceMatiere`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT = 0x80330000;
inline constexpr CodeCommandeModification CM_CREER_RELATIONRESSOURCEMATIERE = 0x80330100;
inline constexpr CodeCommandeModification CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU = 0x80330200;
// The numbering differs from that of the other relations: SS 0x00 deletes between two arrays, 0x01
// a single relation, 0x02 all of them and 0x03 those of an array of subjects. In the student
// memberships, 0x00 is the single relation and 0x01 all.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES = 0x80330300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONRESSOURCEMATIERE = 0x80330301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE = 0x80330302;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE = 0x80330303;

// Family 0x34, modules (`Modules`).
inline constexpr CodeCommandeModification CM_CREER_MODULE_PAR_DEFAUT = 0x80340000;
inline constexpr CodeCommandeModification CM_CREER_MODULE = 0x80340100;
// A second form of the creation, which by its name also takes the code. It is a separate command
// so that requests carrying SS 0x00 keep their meaning.
inline constexpr CodeCommandeModification CM_CREER_MODULEAVECCODE = 0x80340101;
inline constexpr CodeCommandeModification CM_MODIFIER_MODULE = 0x80340200;
inline constexpr CodeCommandeModification CM_MODIFIER_LIBELLE_MODULE = 0x80340201;
inline constexpr CodeCommandeModification CM_MODIFIER_CODE_MODULE = 0x80340202;
inline constexpr CodeCommandeModification CM_SUPPRIMER_MODULE = 0x80340300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_MODULE = 0x80340301;

// Family 0x35, cursus-module relations (`RelationsCursusModule`).
inline constexpr CodeCommandeModification CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT = 0x80350000;
inline constexpr CodeCommandeModification CM_CREER_RELATIONCURSUSMODULE = 0x80350100;
// SS 0x00 deletes all the relations here, where most readers would expect a single one; the single
// relation is 0x03, the last of the family. Taking 0x0300 by habit would empty the table.
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE = 0x80350300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS = 0x80350301;
// The relations can be removed from either side: by cursus at 0x01, by module at 0x02.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE = 0x80350302;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATIONCURSUSMODULE = 0x80350303;

// Family 0x36, contributions per period (`RelationsApportPeriode`).
inline constexpr CodeCommandeModification CM_CREER_RELATION_APPORT_PERIODE_PAR_DEFAUT = 0x80360000;
inline constexpr CodeCommandeModification CM_CREER_RELATION_APPORT_PERIODE = 0x80360100;
// A variant of the creation, told from the plain one only by SS 0x01.
inline constexpr CodeCommandeModification CM_CREER_RELATION_APPORT_PERIODE_COCHE = 0x80360101;
// In this family SS 0x00 is again the deletion of one relation, unlike the cursus-module relations
// just above.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_APPORT_PERIODE = 0x80360300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE = 0x80360301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT = 0x80360302;
// The last three deletions are each aimed at one side of the relation: resource 0x01, contribution
// 0x02, calendar 0x03. No deletion of the whole table is named.
inline constexpr CodeCommandeModification CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER = 0x80360303;

/*
 * Changes rows of the resources table (teachers, classes, parts, groups, rooms) in answer to
 * requests. `ExecuterCommandeRessources` is the way in: it offers the request to the creation
 * commands, then decodes the parameters and runs an operation on the resource named by Valeur or
 * on each admitted member of a set. The single operations work on the table's current row, so the
 * caller must have placed it. They typically test kind and right, store through `ModifierLigne`,
 * then run follow-ups on relation names, group sizes, links or timetables. The deletion reports,
 * once installed, reuse the same operations to move resources off a deleted civility, status,
 * calendar or site.
 */
#include "model/resources/CommandesRessources.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/CommandesEleves.h"
#include "model/resources/Cours.h"
#include "model/resources/CreationRessources.h"
#include "model/resources/GroupesSalles.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/PlacementCours.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Civilites.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Ensembles.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/Voisinage.h"
#include "runtime/MulDiv.h"
#include "runtime/Octets.h"

namespace {


// The right to modify resources of kind Genre; a group needs none.
bool DroitDuGenre(uint8_t Genre) {
  IDroitsRequete& Droits = DroitsRequete();
  if (Genre == GR_Professeur) return Droits.PeutModifierProf();
  if (Genre == GR_Classe) return Droits.PeutModifierDiplome();
  if (EstPartie(Genre)) return Droits.PeutModifierTD();
  if (Genre == GR_Salle) return Droits.PeutModifierSalle();
  // Reached by groups and by a kind that no test above recognises; a new kind with a right of its
  // own needs its own line before this one.
  return true;
}

// Describes one text field, so that a single routine can serve them all: where it lies in the row,
// how many characters it holds, and what is answered when nothing gets written.
struct TypeChampTexte {
  uint32_t Code;
  size_t Decalage;
  uint32_t Largeur;
  bool Professeur;    // teachers only
  // `ModifierTexteRessource` returns this as it stands when `Admis` refuses. Only the first name
  // sets it: a refused first name answers True although the row is untouched.
  bool RefusVrai;     // refused: True
  // Without it, a text equal to the stored one still goes through `ModifierLigne` and counts as a
  // change.
  bool InchangeVrai;  // unchanged: True without writing
};
// Both the dispatcher and `ModifierTexteRessource` look codes up here, so a new text field needs
// just its entry. Decalage and Largeur must describe the same field: the width bounds what is read
// from the request and what is written into the row.
constexpr TypeChampTexte ChampsTextes[] = {
    {CM_MODIFIER_NOM_RESSOURCE, offsetof(TypeRessource, Nom), LongueurNomRessource, false, false, true},
    {CM_MODIFIER_CODE_RESSOURCE, offsetof(TypeRessource, Code), LongueurCodeRessource, false, false, true},
    {CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, offsetof(TypeRessource, MotDePasse), LongueurMotDePasseRessource, true,
     false, false},
    {CM_MODIFIER_PRENOM_RESSOURCE, offsetof(TypeRessource, Prenom), LongueurPrenomRessource, true, true, true},
    {CM_MODIFIER_EMAIL_RESSOURCE, offsetof(TypeRessource, Email), LongueurEmailRessource, true, false, false},
    {CM_MODIFIER_NOMJF_RESSOURCE, offsetof(TypeRessource, NomJeuneFille), LongueurNomJeuneFilleRessource, true, false,
     false},
    {CM_MODIFIER_ADRESSE1_RESSOURCE, offsetof(TypeRessource, Adresse1), LongueurAdresseRessource, true, false, false},
    {CM_MODIFIER_ADRESSE2_RESSOURCE, offsetof(TypeRessource, Adresse2), LongueurAdresseRessource, true, false, false},
    {CM_MODIFIER_CODEPOSTAL_RESSOURCE, offsetof(TypeRessource, CodePostal), LongueurCodePostalRessource, true, false,
     false},
    {CM_MODIFIER_TELPORTABLE_RESSOURCE, offsetof(TypeRessource, TelPortable), LongueurTelephoneRessource, true, false,
     false},
    {CM_MODIFIER_TELFIXE_RESSOURCE, offsetof(TypeRessource, TelFixe), LongueurTelephoneRessource, true, false, false},
};

// The same idea as the text fields for plain numbers, which have no special answers: a refusal is
// False, and an equal value is written again.
struct TypeChampValeur {
  uint32_t Code;
  size_t Decalage;
  // True for a field of one byte, written from the low byte of the value; False for one of four
  // bytes, copied whole.
  bool Octet;
  bool Professeur;  // teachers only
};
// An entry whose Octet is False must name a field of four bytes, since `ModifierValeurRessource`
// copies that many from the offset and would spill into the next field of a narrower one.
constexpr TypeChampValeur ChampsValeurs[] = {
    {CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, offsetof(TypeRessource, MaxHeuresJour), false, false},
    {CM_MODIFIER_MAXHEURESHEBDO_RESSOURCE, offsetof(TypeRessource, MaxHeuresHebdo), false, false},
    {CM_MODIFIER_HORS_ENSEIGNEMENT_RESSOURCE, offsetof(TypeRessource, HorsEnseignement), true, false},
    {CM_MODIFIER_NOMBRE_MOIS_RESSOURCE, offsetof(TypeRessource, NombreMois), false, true},
    {CM_MODIFIER_MODE_CALCUL_HS_RESSOURCE, offsetof(TypeRessource, ModeCalculHS), true, true},
    {CM_MODIFIER_QUOTITE_MENSUELLE_RESSOURCE, offsetof(TypeRessource, QuotiteMensuelle), false, true},
    {CM_MODIFIER_QUOTITE_T1MAX_HEBDO_RESSOURCE, offsetof(TypeRessource, QuotiteT1MaxHebdo), false, true},
    {CM_MODIFIER_QUOTITE_T1MAX_CYCLE_RESSOURCE, offsetof(TypeRessource, QuotiteT1MaxCycle), false, true},
};

// Turns an offset from the two tables above into an address in the row; the caller supplies the
// width.
uint8_t* AdresseDansRessource(TypeRessource& R, size_t Decalage) {
  return reinterpret_cast<uint8_t*>(&R) + Decalage;
}

// The kind and the right of a field on the current resource.
bool Admis(bool Professeur) {
  // Tested before the row is read. Callers rely on it: after a True they use `RessourceCourante()`
  // without testing the position again.
  if (TableRessources.NumeroCourant() == 0) return false;
  const uint8_t Genre = RessourceCourante().Genre;
  return (!Professeur || Genre == GR_Professeur) && DroitDuGenre(Genre);
}

bool TousGenres(uint8_t) {
  return true;
}
bool Professeurs(uint8_t Genre) {
  return Genre == GR_Professeur;
}
// Also the kinds among which `MemesIdentifiants` lets no external identifier be shared.
bool ClassesEtParties(uint8_t Genre) {
  return Genre == GR_Classe || EstPartie(Genre);
}
// Wider than the single forms: `ModifierReferenceRessource` refuses the cursus of a group and
// `ModifierCalendrier` its calendar, while the set forms of both accept groups.
bool GroupesClassesEtParties(uint8_t Genre) {
  return Genre == GR_Groupe || ClassesEtParties(Genre);
}
bool Salles(uint8_t Genre) {
  return Genre == GR_Salle;
}

// A set form: nothing (True) for an empty set; otherwise pushes Code, runs Changer on the current row
// of each member of the kinds Genres admits whose kind's right the user has (the others skipped: a
// kind field means another thing in another kind), then Apres on each one modified; answers status
// True with an empty set and pops. Answers whether the last member treated was modified.
template <class F, class G>
bool ChangerEnsemble(CodeCommandeModification Code, const std::vector<uint32_t>& Ressources, F&& Changer,
                     bool (*Genres)(uint8_t), G&& Apres) {
  if (Ressources.empty()) return true;
  // Whatever Changer and Apres set off runs between this push and the pop below, and so as
  // commands nested in Code.
  EmpilerCommande(Code);
  // Stays False when no member passes the filters, so a set made up of skipped members answers
  // False, unlike an empty one.
  bool Dernier = false;
  SurChaqueLigne(TableRessources, Ressources, [&](uint32_t Ressource) {
    const uint8_t Genre = RessourceCourante().Genre;
    // A skipped member hands back the previous outcome. With a teacher modified and then a room
    // skipped under `Professeurs`, the set still answers True.
    if (!Genres(Genre) || !DroitDuGenre(Genre)) return Dernier;
    Dernier = TableRessources.ModifierLigne(Code, Changer);
    // Runs after the member's row is stored, so Apres works under the new value; it is passed the
    // member's record number.
    if (Dernier) Apres(Ressource);
    return Dernier;
  });
  RepondreEnsemble(Code, {});
  DepilerCommande();
  return Dernier;
}
template <class F>
bool ChangerEnsemble(CodeCommandeModification Code, const std::vector<uint32_t>& Ressources, F&& Changer) {
  // The short form: no restriction on the kind beyond the user's rights, and no follow-up.
  return ChangerEnsemble(Code, Ressources, std::forward<F>(Changer), TousGenres, [](uint32_t) {});
}

// The record of the row of identifier Ident in Table (Trouver finds it), 0 when none; the position kept.
template <class T>
uint32_t Enregistrement(TTableUnite<T>& Table, bool (*Trouver)(uint32_t), uint32_t Ident) {
  // A table that does not exist answers 0 like an unknown identifier, so callers have a single
  // "none" to handle.
  if (!Table.Existe()) return 0;
  TRetourPosition Retour(Table);
  // The record number is read before Retour's destructor puts the former position back.
  return Trouver(Ident) ? Table.NumeroCourant() : 0;
}
// Gives the civility search the unsigned signature that `Enregistrement` expects of its Trouver.
bool TrouverCiviliteParIdent(uint32_t Ident) {
  return TrouverCivilite(static_cast<int32_t>(Ident));
}
uint32_t CiviliteDIdent(uint32_t Ident) {
  return Enregistrement(TableCivilites, TrouverCiviliteParIdent, Ident);
}
uint32_t CursusDIdent(uint32_t Ident) {
  return Enregistrement(TableCursus, TrouverCursus, Ident);
}
uint32_t CalendrierDIdent(uint32_t Ident) {
  return Enregistrement(TableCalendriers, TrouverCalendrier, Ident);
}
uint32_t SiteDIdent(uint32_t Ident) {
  // Unlike the lookups above, the site comes back through the argument and the call's own result
  // is dropped; 0 remains if nothing is written to it.
  uint32_t Site = 0;
  InstanceSites().SiteOuDefaut(static_cast<int32_t>(Ident), Site, GR_Salle);
  return Site;
}

// Stores Valeur in the current resource's reference field Champ under Code when it differs; True
// when stored or already held.
bool PoserReference(CodeCommandeModification Code, uint32_t TypeRessource::*Champ, uint32_t Valeur) {
  // An equal value returns before `ModifierLigne`, so no command is run for it.
  if (RessourceCourante().*Champ == Valeur) return true;
  return TableRessources.ModifierLigne(Code, [&](TypeRessource& R) { R.*Champ = Valeur; });
}

// The calendar of the current resource; a class hands it on to the resources it holds that had the
// class's former calendar.
bool ModifierCalendrier(uint32_t Calendrier) {
  if (!Admis(false) || !ClassesEtParties(RessourceCourante().Genre)) return false;
  // Must be read before the row is stored: it is what tells the resources that followed the class
  // from those with a calendar of their own.
  const uint32_t Ancien = RessourceCourante().Calendrier;
  const bool Modifie = TableRessources.ModifierLigne(CM_MODIFIER_CALENDRIER_RESSOURCE,
                                                    [Calendrier](TypeRessource& R) { R.Calendrier = Calendrier; });
  // Only a class hands its calendar on, and only when it really changed. For a class going from
  // calendar 3 to 5, a linked part on 3 moves to 5 and one on 4 stays there.
  if (Modifie && RessourceCourante().Genre == GR_Classe && Ancien != Calendrier) {
    std::vector<uint32_t> Liees;
    // The linked resources are listed first, because the loop below moves the table's position and
    // writes rows.
    ParcourirRessourcesLiees(false, NoterRessourceCourante, &Liees);
    TRetourPosition Retour(TableRessources);
    // Each linked resource passes through this same operation, with its own kind and right tests,
    // so a linked group is left alone. The class itself, at `Retour.Numero()`, is skipped. The
    // recursion ends because a row already moved no longer holds Ancien.
    for (const uint32_t R : Liees)
      if (R != Retour.Numero() && XiAllerA(TableRessources.Magasin(), R) &&
          RessourceCourante().Calendrier == Ancien)
        ModifierCalendrier(Calendrier);
  }
  return Modifie;
}

// What the teacher figures take of a status row.
struct TypeChiffresStatut {
  int32_t Quotite = 0, T1 = 0, ForfaitT2 = 0, Reste = 0;
};
// The figures of status record Statut (zeros when it is none); Arrondir receives the second quota of
// a first quota by that status. The statuses' position is kept.
template <class F>
TypeChiffresStatut ChiffresStatut(uint32_t Statut, F&& Arrondir) {
  // The early returns below leave Arrondir uncalled, so a variable it would fill keeps the value
  // its caller gave it.
  TypeChiffresStatut C;
  if (!TableStatutsProfesseurs.Existe()) return C;
  // Lets a caller ask for the figures in the middle of another walk of the statuses.
  TRetourPosition Retour(TableStatutsProfesseurs);
  if (Statut == 0 || !XiAllerA(TableStatutsProfesseurs.Magasin(), Statut)) return C;
  const TypeStatutProfesseur& S = TableStatutsProfesseurs.Ligne();
  // `ResteStatutProfesseur` takes no row: it reads the current one, hence the positioning just
  // before.
  C = {S.Quotite, S.T1, S.ForfaitT2, static_cast<int32_t>(ResteStatutProfesseur())};
  // Called while the status row is still current, which the rounding depends on; once this
  // function returns, the position is the former one again.
  Arrondir();
  return C;
}

// The record of the resource relation of identifier Ident, 0 when none.
uint32_t RelationDIdent(uint32_t Ident) {
  return TableRelationsRessources.ChercherIdent(IndexIdentRelation, offsetof(TypeRelationRessources, Ident), Ident);
}

// The kinds among which an external identifier must be unique for a resource of kind Genre.
bool MemesIdentifiants(uint8_t Genre, uint8_t Autre) {
  // A class and a part may not share an identifier, while a teacher and a room may carry the same
  // one.
  return Genre == Autre || (ClassesEtParties(Genre) && ClassesEtParties(Autre));
}

// Changer on each resource Garder admits, blank ones included, in record order; the position kept.
template <class G, class F>
void SurRessourcesSi(G&& Garder, F&& Changer) {
  if (!TableRessources.Existe()) return;
  // Two passes: the members are listed before the first change, so rows altered by Changer cannot
  // disturb the search.
  std::vector<uint32_t> Membres;
  TRetourPosition Retour(TableRessources);
  for (const uint32_t N : TableRessources.Tous())
    if (XiAllerA(TableRessources.Magasin(), N) && Garder(RessourceCourante())) Membres.push_back(N);
  // Garder is not tested again here. A Changer that may alter other members of the list must check
  // for itself that its row still needs the change, as `ReporterCalendrier` does.
  for (const uint32_t N : Membres)
    if (XiAllerA(TableRessources.Magasin(), N)) Changer();
}

// The reports of the deletions of rows the resources name: each resource moves by its own operation,
// with its refusals (a resource refused keeps the row, which then stays).
void ReporterCivilite(uint32_t Supprimee, uint32_t Remplacante) {
  SurRessourcesSi([=](const TypeRessource& R) { return R.Genre == GR_Professeur && R.Civilite == Supprimee; },
                  [=] {
                    // A teacher the user may not modify keeps the deleted civility; the remaining
                    // ones are still treated.
                    if (Admis(true))
                      PoserReference(CM_MODIFIER_CIVILITE_RESSOURCE, &TypeRessource::Civilite, Remplacante);
                  });
}
void ReporterStatut(uint32_t Supprime, uint32_t Remplacant) {
  // A teacher cannot be given "no status" by `ModifierStatutRessource`, so without a replacement
  // nothing moves.
  if (Remplacant == 0) return;
  // The report receives record numbers, but the operation below takes an identifier and looks the
  // record up again.
  const auto Ident = static_cast<uint32_t>(
      TableStatutsProfesseurs.IdentDe(Remplacant, offsetof(TypeStatutProfesseur, Ident)));
  // The quotas are recomputed from the replacing status; the False leaves the weekly quotas as
  // they are.
  SurRessourcesSi([=](const TypeRessource& R) { return R.Genre == GR_Professeur && R.Statut == Supprime; },
                  [=] { ModifierStatutRessource(Ident, false); });
}
// Groups and the blank class too: the record number goes to the next calendar made.
void ReporterCalendrier(uint32_t Supprime, uint32_t Remplacant) {
  SurRessourcesSi(
      [=](const TypeRessource& R) { return GroupesClassesEtParties(R.Genre) && R.Calendrier == Supprime; },
      [=] {
        if (RessourceCourante().Calendrier != Supprime) return;  // moved with its class already
        // `ModifierCalendrier` refuses groups, so a group's row is written directly, which fits
        // the rule that a group needs no right.
        if (RessourceCourante().Genre != GR_Groupe)
          ModifierCalendrier(Remplacant);
        else
          TableRessources.ModifierLigne(CM_MODIFIER_CALENDRIER_RESSOURCE,
                                        [=](TypeRessource& R) { R.Calendrier = Remplacant; });
      });
}
void ReporterSite(uint32_t Supprime, uint32_t Remplacant) {
  // Goes through `ModifierSiteSalle`, which takes a record number, so that the timetables of the
  // room's courses are refreshed as well.
  SurRessourcesSi([=](const TypeRessource& R) { return R.Genre == GR_Salle && R.Site == Supprime; },
                  [=] {
                    if (DroitsRequete().PeutModifierSalle()) ModifierSiteSalle(Remplacant);
                  });
}

// What was installed before this module's reports: filled by `InstallerReportsRessources`, handed
// back and emptied by `RetirerReportsRessources`.
TypeReporterReferences GCiviliteAvant = nullptr, GStatutAvant = nullptr, GCalendrierAvant = nullptr;
TypeReporterSite GSiteAvant = nullptr;

}  // namespace

// Clears the place Lieu from the teachers living there, with the user's right on teachers; without
// that right the rows keep it.
void RetirerLieuDesProfesseurs(uint32_t Lieu) {
  SurRessourcesSi([=](const TypeRessource& R) { return R.Genre == GR_Professeur && R.Ville == Lieu; },
                  [] {
                    if (Admis(true))
                      TableRessources.ModifierLigne(CM_MODIFIER_VILLE_RESSOURCE,
                                                    [](TypeRessource& R) { R.Ville = 0; });
                  });
}

// To be paired with `RetirerReportsRessources`: installing twice in a row would save these very
// reports as the previous ones, and the real previous ones would be lost.
void InstallerReportsRessources() {
  GCiviliteAvant = DefinirReportCiviliteProfesseurs(ReporterCivilite);
  GStatutAvant = DefinirReportStatutProfesseurs(ReporterStatut);
  GCalendrierAvant = DefinirReportCalendrierRessources(ReporterCalendrier);
  GSiteAvant = DefinirReportSiteSalles(ReporterSite);
}

void RetirerReportsRessources() {
  // `std::exchange` empties the saved pointer while handing it back, so nothing stale is kept for
  // a later installation.
  DefinirReportCiviliteProfesseurs(std::exchange(GCiviliteAvant, nullptr));
  DefinirReportStatutProfesseurs(std::exchange(GStatutAvant, nullptr));
  DefinirReportCalendrierRessources(std::exchange(GCalendrierAvant, nullptr));
  DefinirReportSiteSalles(std::exchange(GSiteAvant, nullptr));
}

// Replaces the whole current row by one in disk form, keeping what the request may not decide: the
// kind, the number, the workloads and, unless it fits, the partition. The size must be exactly
// `TailleLigneRessource`.
bool RemplacerRessource(std::span<const uint8_t> Ligne) {
  if (!Admis(false) || Ligne.size() != TailleLigneRessource) return false;
  // A reference to the row in the table, not a copy: comparisons with the old values have to be
  // made before `ModifierLigne` below.
  const TypeRessource& Ancienne = RessourceCourante();
  // The row read as one of the resource's own kind, whose fields of kind it gives.
  std::array<uint8_t, TailleLigneRessource> Tampon;
  std::copy(Ligne.begin(), Ligne.end(), Tampon.begin());
  // Set in the buffer before it is decoded, so that a row sent with another kind is still read
  // with the layout of the resource's own.
  Tampon[disque_ressource::Genre] = Ancienne.Genre;
  EcrireLE<uint32_t>(Tampon.data() + disque_ressource::Numero, Ancienne.Numero);
  TypeRessource Nouvelle{};
  LireLigneRessource(Tampon.data(), Nouvelle);
  // For a resource that is not a part, this stored value is kept whatever the row received says.
  int32_t Partition = Ancienne.IdentPartition;
  if (EstPartie(Ancienne.Genre) && Nouvelle.IdentPartition != Partition) {
    // The partition named must divide the part's own class.
    const uint32_t Classe = ClasseDeRessourceCourante();
    TRetourPosition Retour(TablePartitions);
    // A part whose class is not found, or whose new partition is unknown or divides another class,
    // refuses the whole replacement: no field is changed.
    if (Classe == 0 || !TablePartitions.Existe() || !TrouverPartition(Nouvelle.IdentPartition) ||
        TablePartitions.Ligne().Classe != Classe)
      return false;
    Partition = Nouvelle.IdentPartition;
  }
  // Worked out now, since the old name and code are gone once the row is stored.
  const bool Renommee = VueChaineCourte(Ancienne.Nom) != VueChaineCourte(Nouvelle.Nom) ||
                        VueChaineCourte(Ancienne.Code) != VueChaineCourte(Nouvelle.Code);
  const bool Modifiee = TableRessources.ModifierLigne(CM_MODIFIER_RESSOURCE, [&](TypeRessource& R) {
    // A real copy: the assignment that follows overwrites every field, and those to be kept are
    // put back from here.
    const TypeRessource Avant = R;
    R = Nouvelle;
    R.Genre = Avant.Genre;
    R.Numero = Avant.Numero;
    R.IdentPartition = Partition;
    // The workloads live in memory only.
    R.Charge = Avant.Charge;
    R.Charge2 = Avant.Charge2;
    R.ChargePonderee = Avant.ChargePonderee;
    R.ChargePonderee2 = Avant.ChargePonderee2;
  });
  // The resource relations carry names drawn from the resources, so a new name or code must be
  // passed on to them.
  if (Modifiee && Renommee) ModifierNomsRelationsRessources(TableRessources.NumeroCourant());
  return Modifiee;
}

bool ModifierLiensSelonElevesRessources(bool Valeur, const std::vector<uint32_t>& Ressources) {
  // Comes before the test for an empty set: without management by students or the right on
  // classes, even an empty set answers False. Each member's own right is then tested by
  // `ChangerEnsemble`.
  if (!GestionParEleves || !DroitsRequete().PeutModifierDiplome()) return false;
  return ChangerEnsemble(
      CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS, Ressources,
      [Valeur](TypeRessource& R) { R.LiensSelonEleves = Valeur ? 1 : 0; }, GroupesClassesEtParties,
      [Valeur](uint32_t Ressource) {
        // The flag is already stored at this point. Switching it on turns the class's links
        // mandatory; switching it off deletes the links inside the class, picked out by
        // `LienDansClasse` from the record number it is given.
        if (Valeur) {
          RendreLiensObligatoiresDeClasseCourante();
        } else if (TableLiensPartie.Existe()) {
          XiParcourir(TableLiensPartie.Magasin(), 0, SupprimerLienCourant, nullptr, LienDansClasse,
                      &Ressource, true);
        }
      });
}

bool ModifierLiensAutresClasses(bool Valeur) {
  if (!GestionParEleves) return false;
  EmpilerCommande(CM_MODIFIER_LIENSAUTRESCLASSE);
  // Switching on makes links between classes mandatory; switching off deletes those that join
  // different classes. Neither depends on the current resource, which serves only for the answer.
  if (Valeur) {
    RendreLiensObligatoiresEntreClasses();
  } else if (TableLiensPartie.Existe()) {
    XiParcourir(TableLiensPartie.Magasin(), 0, SupprimerLienCourant, nullptr, LienEntreClassesDifferentes,
                nullptr, true);
  }
  // The answer carries the current resource's identifier as four little-endian bytes, or 0 when
  // there is no current resource.
  std::array<uint8_t, 4> Ident{};
  EcrireLE<int32_t>(Ident.data(), TableRessources.NumeroCourant() != 0 ? RessourceCourante().Ident : 0);
  RepondreRequete(CM_MODIFIER_LIENSAUTRESCLASSE, 1, Ident, false);
  DepilerCommande();
  return true;
}

// Brings each teacher's service and its parts back into agreement. A service below the sum of the
// parts is raised to it; one above the sum puts the surplus in T3.
void ReequilibrerServicesProfesseurs() {
  if (!TableRessources.Existe()) return;
  bool Modifiee = false;
  ParcourirRessourcesDeGenre(
      GR_Professeur,
      [](void* Argument) {
        TypeRessource& R = RessourceCourante();
        // Added up in 64 bits, as four 32-bit quotas could overflow. With T1 60, T2 20, T3 10 and
        // a flat T2 of 5 the sum is 95: a service of 90 becomes 95, while a service of 100 makes
        // T3 10 + 100 - 95 = 15.
        const int64_t Somme =
            int64_t{R.QuotiteT1} + R.QuotiteT2 + R.QuotiteT3 + ChiffresStatut(R.Statut, [] {}).ForfaitT2;
        if (Somme == R.QuotiteService) return false;
        // Brings a 64-bit result back into the field's range instead of letting it wrap.
        const auto Borne = [](int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
        if (R.QuotiteService < Somme)
          R.QuotiteService = Borne(Somme);
        else
          R.QuotiteT3 = Borne(int64_t{R.QuotiteT3} + R.QuotiteService - Somme);
        // Written straight to the store, without `ModifierLigne` or a command; that is why the
        // base is marked as modified by hand, once, after the walk.
        if (XiModifier(TableRessources.Magasin())) *static_cast<bool*>(Argument) = true;
        return false;
      },
      &Modifiee);
  if (Modifiee) MarquerBaseModifiee();
}

bool ModifierIdentifiantRessource(std::string_view Identifiant) {
  if (!Admis(false)) return false;
  // Cut before the search, so that the comparison bears on the text that would really be stored.
  const std::string_view Valeur = Identifiant.substr(0, LongueurIdentifiantRessource);
  // Kept aside because the search below moves the current row.
  const uint8_t Genre = RessourceCourante().Genre;
  // An empty identifier is never a duplicate: resources may go without one.
  if (!Valeur.empty()) {
    TRetourPosition Retour(TableRessources);
    // The current resource is not left out of the search, so giving it the identifier it already
    // has answers False. The comparison is exact, case included.
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && MemesIdentifiants(Genre, RessourceCourante().Genre) &&
          VueChaineCourte(RessourceCourante().Identifiant) == Valeur)
        return false;
  }
  return TableRessources.ModifierLigne(CM_MODIFIER_IDENTIFIANT_RESSOURCE,
                                       [Valeur](TypeRessource& R) { EcrireChaineCourte(R.Identifiant, Valeur); });
}

void ModifierDomaineModifieRessource(bool Ajouter, const TypeDomaineHebdomadaire& Semaines) {
  // The marking switch governs additions only: weeks can still be taken out while it is off.
  if (TableRessources.NumeroCourant() == 0 || (Ajouter && !MarquageSemainesModifiees)) return;
  const TypeDomaineHebdomadaire Nouveau =
      Ajouter ? RessourceCourante().DomaineModifie | Semaines : RessourceCourante().DomaineModifie - Semaines;
  // Adding weeks already marked, or removing weeks that are not, writes nothing: with weeks 3 and
  // 4 marked, adding 4 stops here.
  if (Nouveau == RessourceCourante().DomaineModifie) return;
  TableRessources.ModifierLigne(CM_MODIFIER_DOMAINE_MODIFIE_RESS,
                                [&Nouveau](TypeRessource& R) { R.DomaineModifie = Nouveau; });
}

// Changes one quota of the current teacher and derives the others from it with the figures of the
// teacher's status. Setting T1 or T3 leaves the service as it is.
bool ModifierQuotiteRessource(uint32_t Code, int32_t Valeur) {
  if (!Admis(true)) return false;
  if (Code != CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE && Code != CM_MODIFIER_QUOTITE_T1_RESSOURCE &&
      Code != CM_MODIFIER_QUOTITE_T3_RESSOURCE)
    return false;
  // Read before the change, for the test on a first service at the end.
  const int32_t AncienService = RessourceCourante().QuotiteService;
  const uint32_t Statut = RessourceCourante().Statut;
  // The second quota of a first one, by the teacher's status.
  const auto Deuxieme = [Statut](int32_t T1) {
    int32_t T2 = 0;
    ChiffresStatut(Statut, [&] { T2 = static_cast<int32_t>(ArrondirSelonStatutProfesseur(T1)); });
    return T2;
  };
  const TypeChiffresStatut S = ChiffresStatut(Statut, [] {});
  const bool Modifiee = TableRessources.ModifierLigne(static_cast<CodeCommandeModification>(Code), [&](TypeRessource& R) {
    if (Code == CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE) {
      R.QuotiteService = Valeur;
      // The order matters: T3 is taken as a share of the service, T1 from what remains, and T2
      // from T1. With a service of 1000, a T3 that comes to 100, a flat T2 of 50, and a status
      // with T1 600 and Reste 250, T1 is 850 * 600 / 850 = 600.
      R.QuotiteT3 = MulDiv(Valeur, T3MinHSProfesseur, S.Quotite);
      R.QuotiteT1 = MulDiv(Valeur - R.QuotiteT3 - S.ForfaitT2, S.T1, S.Reste + S.T1);
      R.QuotiteT2 = Deuxieme(R.QuotiteT1);
    } else if (Code == CM_MODIFIER_QUOTITE_T1_RESSOURCE) {
      R.QuotiteT1 = Valeur;
      R.QuotiteT2 = Deuxieme(Valeur);
      // T3 takes what is left of the service: with a service of 1000, T1 600, T2 200 and a flat T2
      // of 50, it is 150. It turns negative when the other parts exceed the service.
      R.QuotiteT3 = R.QuotiteService - Valeur - R.QuotiteT2 - S.ForfaitT2;
    } else {
      R.QuotiteT3 = Valeur;
      // Here T3 is the given figure, so the remainder is shared out again between T1 and T2 by the
      // status's proportions, as for a new service.
      R.QuotiteT1 = MulDiv(R.QuotiteService - Valeur - S.ForfaitT2, S.T1, S.Reste + S.T1);
      R.QuotiteT2 = Deuxieme(R.QuotiteT1);
    }
  });
  // Only when the service leaves 0: a later change of service does not assign the quotas anew.
  if (Modifiee && Code == CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE && AncienService == 0) AffecterQuotitesDuProfesseur();
  return Modifiee;
}

bool ModifierStatutRessource(uint32_t Ident, bool Appliquer) {
  if (!Admis(true) || !TableStatutsProfesseurs.Existe()) return false;
  // An unknown identifier refuses the change, so a teacher's status is replaced here but not
  // removed.
  const uint32_t Statut = Enregistrement(TableStatutsProfesseurs, TrouverStatutProfesseur, Ident);
  if (Statut == 0) return false;
  // A copy of the status row, because `ChiffresStatut` puts the position back before these values
  // are used.
  TypeStatutProfesseur Ligne{};
  int32_t T2 = 0;
  const TypeChiffresStatut S = ChiffresStatut(Statut, [&] {
    Ligne = TableStatutsProfesseurs.Ligne();
    T2 = static_cast<int32_t>(ArrondirSelonStatutProfesseur(Ligne.T1));
  });
  // The teacher's former quotas are all replaced by those of the status. A status quota of 900
  // with T1 500, T2 150 and a flat T2 of 50 gives a T3 of 200.
  const bool Modifiee = TableRessources.ModifierLigne(CM_MODIFIER_STATUT_RESSOURCE, [&](TypeRessource& R) {
    R.Statut = Statut;
    R.QuotiteService = S.Quotite;
    R.QuotiteT1 = S.T1;
    R.QuotiteT2 = T2;
    R.QuotiteT3 = S.Quotite - S.T1 - T2 - S.ForfaitT2;
    R.QuotiteT1MaxHebdo = Ligne.MaxT1Semaine;
    R.QuotiteT1MaxCycle = Ligne.MaxT1Cycle;
  });
  if (Modifiee && Appliquer) {
    // The year is split in two: weeks outside the status's domain get a weekly quota of 0, those
    // inside get the status's own. For a domain of weeks 10 to 20, every other week goes to 0. An
    // empty half is skipped.
    const TypeDomaineHebdomadaire Toutes =
        TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin, TypeDomaineHebdomadaire::SemaineMax);
    const TypeDomaineHebdomadaire Hors = Toutes - Ligne.DomaineApplication;
    if (!Hors.EstVide()) ModifierQuotiteHebdomadaireProfesseur(0, Hors);
    if (!Ligne.DomaineApplication.EstVide())
      ModifierQuotiteHebdomadaireProfesseur(Ligne.QuotiteHebdo, Ligne.DomaineApplication);
  }
  return Modifiee;
}

bool ModifierTexteRessource(uint32_t Code, std::string_view Texte) {
  const TypeChampTexte* C = ChampDe(ChampsTextes, Code);
  // False here for every field, the first name included: RefusVrai covers a refusal by kind or
  // right, not an unknown code or a missing resource.
  if (!C || TableRessources.NumeroCourant() == 0) return false;
  if (!Admis(C->Professeur)) return C->RefusVrai;
  // Cut before the comparison, so a text differing only beyond the field's width counts as
  // unchanged.
  const std::string_view Valeur = Texte.substr(0, C->Largeur);
  if (C->InchangeVrai &&
      VueChaineCourte(AdresseDansRessource(RessourceCourante(), C->Decalage), C->Largeur) == Valeur)
    return true;
  const bool Modifiee = TableRessources.ModifierLigne(static_cast<CodeCommandeModification>(Code), [&](TypeRessource& R) {
    EcrireChaineCourte(AdresseDansRessource(R, C->Decalage), C->Largeur, Valeur);
  });
  // Only the name and the code appear in the relations' names; the other texts need no follow-up.
  if (Modifiee && (Code == CM_MODIFIER_NOM_RESSOURCE || Code == CM_MODIFIER_CODE_RESSOURCE))
    ModifierNomsRelationsRessources(TableRessources.NumeroCourant());
  return Modifiee;
}

bool ModifierValeurRessource(uint32_t Code, int32_t Valeur) {
  const TypeChampValeur* C = ChampDe(ChampsValeurs, Code);
  // An unknown code, a wrong kind and a missing right all give the same False.
  if (!C || !Admis(C->Professeur)) return false;
  return TableRessources.ModifierLigne(static_cast<CodeCommandeModification>(Code), [&](TypeRessource& R) {
    if (C->Octet)
      *AdresseDansRessource(R, C->Decalage) = static_cast<uint8_t>(Valeur);
    else
      std::memcpy(AdresseDansRessource(R, C->Decalage), &Valeur, sizeof Valeur);
  });
}

bool ModifierEffectifSaisiRessource(int32_t Effectif) {
  if (!Admis(false)) return false;
  // Comes before the test on inaccessible rooms, so sending such a room the figure it already has
  // answers True.
  if (RessourceCourante().EffectifSaisi == Effectif) return true;
  if (RessourceCourante().Genre == GR_Salle && RessourceCouranteInaccessible()) return false;
  const bool Modifiee = TableRessources.ModifierLigne(CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE,
                                                     [Effectif](TypeRessource& R) { R.EffectifSaisi = Effectif; });
  const uint8_t Genre = RessourceCourante().Genre;
  // Groups take their size from the classes and parts they hold, so these must be recounted once
  // the new figure is stored.
  if (Modifiee && (Genre == GR_Classe || EstPartie(Genre))) RecalculerEffectifsGroupesDe(TableRessources.NumeroCourant());
  return Modifiee;
}

bool ModifierProprietaireRessource(std::string_view Proprietaire) {
  if (!Admis(false)) return false;
  return TableRessources.ModifierLigne(CM_MODIFIER_PROPRIETAIRE_RESSOURCE, [Proprietaire](TypeRessource& R) {
    // An empty owner becomes the server's code here, while the set form stores the empty text as
    // given.
    EcrireChaineCourte(R.Proprietaire, Proprietaire.empty() ? TDroitsServeur::CodeServeur : Proprietaire);
  });
}

bool ModifierProtectionRessource(uint8_t Protection, std::string_view Proprietaire) {
  if (!Admis(false) || RessourceCourante().Genre != GR_Salle) return false;
  return TableRessources.ModifierLigne(CM_MODIFIER_PROTECTION_RESSOURCE, [&](TypeRessource& R) {
    R.Protection = Protection;
    // A given owner replaces the current one. An empty one leaves it in place, and the server's
    // code is written only if the row had none, so a protected room is not left without an owner.
    if (!Proprietaire.empty())
      EcrireChaineCourte(R.Proprietaire, Proprietaire);
    else if (R.Proprietaire[0] == 0)
      EcrireChaineCourte(R.Proprietaire, TDroitsServeur::CodeServeur);
  });
}

bool ModifierNombreSallesRessource(int32_t N) {
  if (TableRessources.NumeroCourant() == 0 || RessourceCourante().Genre != GR_Salle ||
      !DroitsRequete().PeutModifierSalle() || N == 0 || RessourceCouranteInaccessible())
    return false;
  // The control's result steers the rest: 5 and above refuse, 4 calls for work before the change,
  // 1 for work after it, and other values simply store N.
  const uint8_t Controle = VerifierNombreSalles(N);
  if (Controle >= 5) return false;
  // A group becoming a room lets its rooms go while it is still a group.
  if (Controle == 4) DissocierSallesDuGroupeDeSalles();
  const bool Modifiee = TableRessources.ModifierLigne(CM_MODIFIER_NOMBRE_SALLES_RESSOURCE,
                                                      [N](TypeRessource& R) { R.NombreSalles = N; });
  // The other way round from the case above: the row takes its new number first, and then the
  // group assignment is made with 0.
  if (Controle == 1) AffecterGroupeDeSallesASalle(0);
  return Modifiee;
}

// Takes a site's record number. A resource that is not a room, or a user without the right,
// answers True with nothing changed; False means that the row could not be stored.
bool ModifierSiteSalle(uint32_t Site) {
  if (TableRessources.NumeroCourant() == 0 || RessourceCourante().Genre != GR_Salle ||
      !DroitsRequete().PeutModifierSalle())
    return true;
  if (RessourceCourante().Site == Site) return true;
  if (!TableRessources.ModifierLigne(CM_MODIFIER_SITE_RESSOURCE, [Site](TypeRessource& R) { R.Site = Site; }))
    return false;
  // The room's courses now meet their resources elsewhere: their timetables changed.
  std::vector<uint32_t> Cours;
  // The walk only notes the courses; their resources are updated after it has ended.
  ParcourirCoursDeRessource(
      [](void* Liste) {
        static_cast<std::vector<uint32_t>*>(Liste)->push_back(TableCours.NumeroCourant());
        return false;
      },
      &Cours, false, false, false, DomaineToutesSemaines);
  ActualiserRessourcesDesCours(Cours);
  return true;
}

bool ModifierReferenceRessource(uint32_t Code, uint32_t Ident) {
  if (TableRessources.NumeroCourant() == 0) return false;
  const uint8_t Genre = RessourceCourante().Genre;
  switch (Code) {
    case CM_MODIFIER_CIVILITE_RESSOURCE:
      // A refusal answers True, as for the first name.
      if (!Admis(true)) return true;
      return PoserReference(CM_MODIFIER_CIVILITE_RESSOURCE, &TypeRessource::Civilite, CiviliteDIdent(Ident));
    case CM_MODIFIER_VILLE_RESSOURCE:
      // The place is looked up from its identifier and written even when the teacher already has
      // it, unlike the civility.
      return Admis(true) && TableRessources.ModifierLigne(CM_MODIFIER_VILLE_RESSOURCE, [Ident](TypeRessource& R) {
               R.Ville = ChercherLieu(Ident);
             });
    case CM_MODIFIER_CURSUS_RESSOURCE: {
      if (!Admis(false) || !ClassesEtParties(Genre)) return false;
      const uint32_t Cursus = CursusDIdent(Ident);
      const bool Modifie =
          TableRessources.ModifierLigne(CM_MODIFIER_CURSUS_RESSOURCE, [Cursus](TypeRessource& R) { R.Cursus = Cursus; });
      // A resource's period contributions are removed with a change of cursus, but only once the
      // new cursus is stored; the set form does the same through its Apres.
      if (Modifie) SupprimerRelationsApportPeriodeDeRessource(TableRessources.NumeroCourant());
      return Modifie;
    }
    case CM_MODIFIER_CALENDRIER_RESSOURCE: {
      const uint32_t Calendrier = CalendrierDIdent(Ident);
      // An unknown calendar falls back on record 1, whereas the set form refuses it.
      return ModifierCalendrier(Calendrier != 0 ? Calendrier : 1);
    }
    case CM_MODIFIER_SITE_RESSOURCE:
      return ModifierSiteSalle(SiteDIdent(Ident));
    default:
      return false;
  }
}

bool ExecuterCommandeRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  // Tells "not a creation command" from "a creation command that failed": the False returned alone
  // would not distinguish them.
  bool Traitee = false;
  const bool Resultat = ExecuterCommandeCreationRessources(Requete, Valeur, Taille, Parametre, Traitee);
  if (Traitee) return Resultat;
  // The reader moves forward through the parameters, so the order of the reads in each case is the
  // layout of the request.
  TLecteurRequete Lecteur(Parametre, Taille);
  // Valeur is the identifier of the resource. The cases read their parameters before calling this,
  // so a request that cannot be read stops before the row is touched.
  const auto SurLaRessource = [Valeur](auto&& Operation) {
    return TableRessources.AppliquerDIdent(TrouverRessource, Valeur, Operation);
  };
  // Reads the set from where the reader stands: it must be called after the values that precede
  // the set.
  const auto LireRessources = [&Lecteur] { return EnregistrementsEnsemble(Lecteur.Ensemble(), RessourceDIdent); };
  const auto Code = static_cast<CodeCommandeModification>(Requete);
  // The codes of the two field tables are settled before the switch, which therefore has no case
  // for them.
  if (const TypeChampTexte* C = ChampDe(ChampsTextes, Requete)) {
    const std::string Texte = Lecteur.ChaineCourte(C->Largeur);
    return SurLaRessource([&] { return ModifierTexteRessource(Requete, Texte); });
  }
  if (const TypeChampValeur* C = ChampDe(ChampsValeurs, Requete)) {
    const int32_t V = C->Octet ? Lecteur.Octet() : Lecteur.Entier();
    return SurLaRessource([&] { return ModifierValeurRessource(Requete, V); });
  }
  switch (Requete) {
    case CM_MODIFIER_CIVILITE_RESSOURCE:
    case CM_MODIFIER_VILLE_RESSOURCE:
    case CM_MODIFIER_CURSUS_RESSOURCE:
    case CM_MODIFIER_CALENDRIER_RESSOURCE:
    case CM_MODIFIER_SITE_RESSOURCE: {
      const uint32_t Ident = Lecteur.Cardinal();
      return SurLaRessource([&] { return ModifierReferenceRessource(Requete, Ident); });
    }
    case CM_MODIFIER_CIVILITE_DU_TABLEAU_RESSOURCES: {
      const uint32_t Civilite = CiviliteDIdent(Lecteur.Cardinal());
      const std::vector<uint32_t> Ressources = LireRessources();
      // An empty set goes on to `ChangerEnsemble`, which answers True, whatever the right or the
      // civility. An unknown civility is refused here, while the single form stores 0.
      if (!Ressources.empty() && (!DroitsRequete().PeutModifierProf() || Civilite == 0)) return false;
      return ChangerEnsemble(
          Code, Ressources, [Civilite](TypeRessource& R) { R.Civilite = Civilite; }, Professeurs, [](uint32_t) {});
    }
    case CM_MODIFIER_CURSUS_DU_TABLEAU_RESSOURCES: {
      const uint32_t Cursus = CursusDIdent(Lecteur.Cardinal());
      // An unknown cursus is not refused: the members are given 0, that is, none.
      return ChangerEnsemble(
          Code, LireRessources(), [Cursus](TypeRessource& R) { R.Cursus = Cursus; }, GroupesClassesEtParties,
          SupprimerRelationsApportPeriodeDeRessource);
    }
    case CM_MODIFIER_CALENDRIER_DU_TABLEAU_RESSOURCES: {
      const uint32_t Calendrier = CalendrierDIdent(Lecteur.Cardinal());
      const std::vector<uint32_t> Ressources = LireRessources();
      if (Calendrier == 0 && !Ressources.empty()) return false;
      // Writes the members of the set and no others; handing a class's calendar on to the
      // resources it holds belongs to `ModifierCalendrier`.
      return ChangerEnsemble(
          Code, Ressources, [Calendrier](TypeRessource& R) { R.Calendrier = Calendrier; }, GroupesClassesEtParties,
          [](uint32_t) {});
    }
    case CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE: {
      const uint32_t Site = SiteDIdent(Lecteur.Cardinal());
      const std::vector<uint32_t> Ressources = LireRessources();
      if (!DroitsRequete().PeutModifierSalle() && !Ressources.empty()) return false;
      return ChangerEnsemble(
          Code, Ressources, [Site](TypeRessource& R) { R.Site = Site; }, Salles, [](uint32_t) {});
    }
    case CM_MODIFIER_MDP_DU_TABLEAU_RESSOURCES: {
      const std::string MotDePasse = Lecteur.ChaineCourteEntiere(LongueurMotDePasseRessource, true);
      const std::vector<uint32_t> Ressources = LireRessources();
      if (!DroitsRequete().PeutModifierProf() && !Ressources.empty()) return false;
      return ChangerEnsemble(
          Code, Ressources, [&](TypeRessource& R) { EcrireChaineCourte(R.MotDePasse, MotDePasse); }, Professeurs,
          [](uint32_t) {});
    }
    case CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE:
    case CM_MODIFIER_QUOTITE_T1_RESSOURCE:
    case CM_MODIFIER_QUOTITE_T3_RESSOURCE: {
      const int32_t Quotite = Lecteur.Entier();
      return SurLaRessource([&] { return ModifierQuotiteRessource(Requete, Quotite); });
    }
    case CM_MODIFIER_STATUT_RESSOURCE: {
      const uint32_t Statut = Lecteur.Cardinal();
      const bool Appliquer = Lecteur.Octet() != 0;
      return SurLaRessource([&] { return ModifierStatutRessource(Statut, Appliquer); });
    }
    case CM_MODIFIER_IDENTIFIANT_RESSOURCE: {
      const std::string Identifiant = Lecteur.ChaineCourte(LongueurIdentifiantRessource);
      return SurLaRessource([&] { return ModifierIdentifiantRessource(Identifiant); });
    }
    case CM_MODIFIER_DOMAINE_MODIFIE_RESS: {
      const bool Ajouter = Lecteur.Octet() != 0;
      const TypeDomaineHebdomadaire Semaines = Lecteur.Domaine();
      // The bare status: whether the resource was found.
      return SurLaRessource([&] {
        ModifierDomaineModifieRessource(Ajouter, Semaines);
        return true;
      });
    }
    case CM_MODIFIER_EFFECTIF_SAISI_TAB_RESSOURCES: {
      const int32_t Effectif = Lecteur.Entier();
      const std::vector<uint32_t> Ressources = LireRessources();
      if (Ressources.empty()) return true;
      EmpilerCommande(Code);
      // The loop is written out instead of using `ChangerEnsemble` because this answer carries the
      // identifiers of the resources changed.
      std::vector<int32_t> Modifiees;
      SurChaqueLigne(TableRessources, Ressources, [&](uint32_t) {
        const int32_t Ident = RessourceCourante().Ident;
        // The equality is tested here too, since the operation answers True for an unchanged
        // figure and would put that resource among those modified.
        if (RessourceCourante().EffectifSaisi != Effectif && ModifierEffectifSaisiRessource(Effectif))
          Modifiees.push_back(Ident);
        return false;
      });
      RepondreEnsemble(Code, Modifiees);
      DepilerCommande();
      return true;
    }
    case CM_MODIFIER_APPORTANNUEL_DU_TABLEAU_RESSOURCES: {
      const int32_t Service = Lecteur.Entier();
      // The set names resource relations, not resources; each leads to the resource whose service
      // is set, and a relation without one is passed over.
      const std::vector<uint32_t> Relations = EnregistrementsEnsemble(Lecteur.Ensemble(), RelationDIdent);
      if (Relations.empty()) return true;
      EmpilerCommande(Code);
      bool Dernier = false;
      {
        // Both positions are put back at the end of this block, before the answer is made.
        TRetourPosition Retour(TableRessources), RetourRelation(TableRelationsRessources);
        for (const uint32_t Relation : Relations)
          if (TrouverRessourceDeRelation(Relation))
            Dernier = ModifierQuotiteRessource(CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, Service);
      }
      RepondreEnsemble(Code, {});
      DepilerCommande();
      return Dernier;
    }
    case CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE: {
      const int32_t Effectif = Lecteur.Entier();
      return SurLaRessource([&] { return ModifierEffectifSaisiRessource(Effectif); });
    }
    case CM_MODIFIER_DATE_RESSOURCE: {
      const std::span<const uint8_t> Date = Lecteur.Bloc(sizeof(TypeRessource::Date));
      return SurLaRessource([&] {
        return Admis(true) && TableRessources.ModifierLigne(Code, [&](TypeRessource& R) {
                 std::memcpy(R.Date, Date.data(), sizeof R.Date);
               });
      });
    }
    case CM_MODIFIER_PROPRIETAIRE_RESSOURCE: {
      const std::string Proprietaire = Lecteur.ChaineCourte(LongueurProprietaireRessource);
      return SurLaRessource([&] { return ModifierProprietaireRessource(Proprietaire); });
    }
    case CM_MODIFIER_PROTECTION_RESSOURCE: {
      const uint8_t Protection = Lecteur.Octet();
      const std::string Proprietaire = Lecteur.ChaineCourte(LongueurProprietaireRessource);
      return SurLaRessource([&] { return ModifierProtectionRessource(Protection, Proprietaire); });
    }
    case CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES:
    case CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES:
    case CM_MODIFIER_EFFECTIF_DU_TABLEAU_RESSOURCES: {
      const int32_t V = Lecteur.Entier();
      // One action for three codes: the conditional yields the field itself, not its value, so the
      // assignment lands in the row. This holds because the three fields have the same type.
      return ChangerEnsemble(Code, LireRessources(), [Code, V](TypeRessource& R) {
        (Code == CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES   ? R.MaxHeuresJour
         : Code == CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES ? R.MaxHeuresHebdo
                                                         : R.EffectifSaisi) = V;
      });
    }
    case CM_MODIFIER_PROPRIO_DU_TABLEAU_RESSOURCE: {
      // The code as given, empty too.
      const std::string Proprietaire = Lecteur.ChaineCourteEntiere(LongueurProprietaireRessource, true);
      return ChangerEnsemble(Code, LireRessources(),
                             [&](TypeRessource& R) { EcrireChaineCourte(R.Proprietaire, Proprietaire); });
    }
    case CM_MODIFIER_RESSOURCE: {
      const std::span<const uint8_t> Ligne = Lecteur.Bloc(TailleLigneRessource);
      return SurLaRessource([&] { return RemplacerRessource(Ligne); });
    }
    case CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS: {
      const bool Liens = Lecteur.Octet() != 0;
      return ModifierLiensSelonElevesRessources(Liens, LireRessources());
    }
    case CM_MODIFIER_NOMBRE_SALLES_RESSOURCE: {
      const int32_t N = Lecteur.Entier();
      return SurLaRessource([N] { return ModifierNombreSallesRessource(N); });
    }
    case CM_MODIFIER_NBSALLE_DU_TABLEAU_RESSOURCES: {
      const int32_t N = Lecteur.Entier();
      const std::vector<uint32_t> Ressources = LireRessources();
      if (Ressources.empty()) return true;
      if (!DroitsRequete().PeutModifierSalle()) return false;
      // The control works on the current resource, so each room is visited first and the refused
      // ones are left out of the set; the block then restores the position.
      std::vector<uint32_t> Admises;
      {
        TRetourPosition Retour(TableRessources);
        for (const uint32_t R : Ressources)
          if (XiAllerA(TableRessources.Magasin(), R) && VerifierNombreSalles(N) < 5) Admises.push_back(R);
      }
      // Every member refused: the set still answers, emptied.
      if (Admises.empty()) {
        RepondreEnsemble(Code, {});
        return false;
      }
      return ChangerEnsemble(
          Code, Admises, [N](TypeRessource& R) { R.NombreSalles = N; }, Salles, [](uint32_t) {});
    }
    case CM_MODIFIER_LIENSAUTRESCLASSE:
      return ModifierLiensAutresClasses(Lecteur.Octet() != 0);
    case CM_EFFACER_IDENTIFIANT_TABLEAU_RESSOURCE:
      // Emptying needs no search for duplicates, as an empty identifier may be shared; setting the
      // first byte to 0 makes the text empty.
      return ChangerEnsemble(Code, LireRessources(), [](TypeRessource& R) { R.Identifiant[0] = 0; });
    default:
      return false;
  }
}

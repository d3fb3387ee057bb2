/*
 * Keeps a row of 52 weekly values per teacher, and loads, stores, makes, changes and deletes those
 * rows. A row names its teacher by record number in memory and by identifier on disk, and the two
 * converters translate between them. The work passes through the table's single working record: a
 * search by teacher overwrites it with its key, a change edits it in place, and a store call then
 * keeps it. Operations such as a deletion therefore push the current position before they search
 * and pop it at the end. The weekly changes share one routine, which makes a missing row from the
 * teacher's status before editing it.
 */
#include "model/tables/QuotitesProfesseurs.h"

#include <algorithm>
#include <iterator>

#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeQuotitesProfesseur> TableQuotitesProfesseurs(CT_APP);

namespace {

uint8_t GTamponQuotitesProfesseurs[420];  // the largest row, that of bases from 2.0.108 to 4.0.99

TypeQuotitesProfesseur& QuotitesProfesseurCourante() {
  return TableQuotitesProfesseurs.Ligne();
}

// The teacher record of identifier Ident, 0 when none.
uint32_t ProfesseurDIdent(uint32_t Ident) {
  const uint32_t Ressource = RessourceDIdent(Ident);
  return GenreDeRessource(Ressource) == GR_Professeur ? Ressource : 0;
}

// Decodes a file row into the working record. It also serves the older layouts, whose fields sit
// at the same offsets, so it must not depend on the row's length. It answers False, which refuses
// the row, when the stored identifier leads to no teacher.
bool ConvertirLectureQuotitesProfesseurs(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Ressource = ProfesseurDIdent(LireLE<uint32_t>(Tampon + DecalageQuotitesRessource));
  if (Ressource == 0) return false;
  TypeQuotitesProfesseur& Q = QuotitesProfesseurCourante();
  Q = TypeQuotitesProfesseur{};
  Q.Ident = static_cast<int32_t>(Ident);
  Q.Ressource = Ressource;
  // Week 1 is read at offset 4 and week 52 at 4 + 4 × 51 = 208, so the last byte read is byte 211
  // of the row.
  for (int32_t w = 0; w < SemainesQuotites; ++w)
    Q.Semaines[w] = LireLE<int32_t>(Tampon + DecalageQuotitesSemaines + 4 * static_cast<uint32_t>(w));
  return true;
}

bool ConvertirEcritureQuotitesProfesseurs(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeQuotitesProfesseur& Q = QuotitesProfesseurCourante();
  // The identifier is written, not the record number, because the load resolves this field through
  // ProfesseurDIdent.
  EcrireLE<int32_t>(Tampon + DecalageQuotitesRessource, IdentRessource(Q.Ressource));
  for (int32_t w = 0; w < SemainesQuotites; ++w)
    EcrireLE<int32_t>(Tampon + DecalageQuotitesSemaines + 4 * static_cast<uint32_t>(w), Q.Semaines[w]);
  // The record takes the identifier it is written under; the later calls to Modifier and Supprimer
  // read it back from there.
  Q.Ident = static_cast<int32_t>(Ident);
  return true;
}

// Gives the search the one-argument form that AppliquerDIdent is handed by the dispatcher. A
// command that names a resource of another kind finds nothing.
bool TrouverProfesseur(uint32_t Ident) {
  return TrouverRessourceDeGenre(Ident, GR_Professeur);
}

// Positions the table on the current teacher's row, made first when it has none. False when the
// current resource is no teacher or its row cannot be made.
bool TrouverOuCreerQuotitesProfesseurCourant() {
  const uint32_t Professeur = TableRessources.NumeroCourant();
  if (!TableQuotitesProfesseurs.Existe() || GenreDeRessource(Professeur) != GR_Professeur) return false;
  // The creation's answer is not used: the search that follows decides, and it also puts the table
  // on the row, whether that row was there before or has just been made.
  if (!TrouverQuotitesRessource(Professeur)) CreerQuotitesProfesseur(Professeur);
  return TrouverQuotitesRessource(Professeur);
}

// Pushes Code, finds or makes the current teacher's row, lets Changer change its weekly values, stores
// the row (written through) and pops Code; the quotas' position kept.
template <class F>
bool ModifierQuotitesProfesseur(CodeCommandeModification Code, F&& Changer) {
  // Tested before anything is pushed, so a refusal has nothing to pop.
  if (GenreDeRessource(TableRessources.NumeroCourant()) != GR_Professeur) return false;
  EmpilerCommande(Code);
  EmpilerQuotitesProfesseurCourantes();
  bool Succes = TrouverOuCreerQuotitesProfesseurCourant();
  if (Succes) {
    // Changer edits the working record, so its changes are kept only once Modifier stores them
    // under the row's identifier.
    Changer(QuotitesProfesseurCourante());
    Succes = TableQuotitesProfesseurs.Modifier(static_cast<uint32_t>(QuotitesProfesseurCourante().Ident));
  }
  DepilerQuotitesProfesseurCourantes();
  DepilerCommande();
  return Succes;
}

bool CompleterQuotitesApresLecture() {
  return CompleterTableApresLecture(CreerQuotitesProfesseursParDefaut);
}

}  // namespace

void LibererTableQuotitesProfesseurs() {
  TableQuotitesProfesseurs.Liberer();
}

void CreerTableQuotitesProfesseurs() {
  if (!TableQuotitesProfesseurs.Creer(2)) return;
  // Being unique, this index refuses a second row for one teacher. CreerQuotitesProfesseur relies
  // on it and does not search for an existing row itself.
  TableQuotitesProfesseurs.DefinirIndex(IndexRessourceQuotites, true,
                                        offsetof(TypeQuotitesProfesseur, Ressource), 4, ComparerCardinal);
  TableQuotitesProfesseurs.DefinirIndex(IndexIdentQuotites, false, offsetof(TypeQuotitesProfesseur, Ident), 4,
                                        ComparerEntier);
}

void EmpilerQuotitesProfesseurCourantes() {
  TableQuotitesProfesseurs.Empiler();
}
void DepilerQuotitesProfesseurCourantes() {
  TableQuotitesProfesseurs.Depiler();
}

bool TrouverQuotitesProfesseur(uint32_t Ident) {
  return TableQuotitesProfesseurs.TrouverIdent(IndexIdentQuotites, offsetof(TypeQuotitesProfesseur, Ident),
                                               Ident);
}

// Searches the index by teacher: the working record is emptied, given the key, and then compared
// with the stored rows. Whatever it held is lost, so a caller must store its changes or push its
// position first. Unlike the search by identifier, a miss does not bring the former row back.
bool TrouverQuotitesRessource(uint32_t Ressource) {
  if (!TableQuotitesProfesseurs.Existe()) return false;
  QuotitesProfesseurCourante() = TypeQuotitesProfesseur{};
  QuotitesProfesseurCourante().Ressource = Ressource;
  XiChercher(TableQuotitesProfesseurs.Magasin(), IndexRessourceQuotites);
  // The search may stop without an equal key, so its result code is what tells a hit from a miss.
  return XiResultat == XiCleEgale;
}

bool TrouverQuotitesRessourceCourante() {
  return TrouverQuotitesRessource(TableRessources.NumeroCourant());
}

// Weeks count from 1 in Valeurs and from 0 in the row, hence the w - 1. Without a current row the
// working record may still hold leftovers, which is why zeros are written instead of its content.
void CopierQuotitesCourantes(TFixedArrayOfValeurHebdomadaire& Valeurs) {
  const bool Courant = TableQuotitesProfesseurs.NumeroCourant() != 0;
  for (int32_t w = 1; w <= SemainesQuotites; ++w)
    Valeurs.SetValeurSemaine(static_cast<uint8_t>(w),
                             Courant ? QuotitesProfesseurCourante().Semaines[w - 1] : 0);
}

// Chooses a yearly quota and a domain of weeks in three steps, each replacing the one before: 0
// over all 52 weeks, then the default status, then the teacher's own. The result is left in the
// working record, and nothing is stored here.
void InitialiserQuotitesProfesseur(uint32_t Ressource) {
  SetApportProfesseurAnnuel(true);
  TypeDomaineHebdomadaire Domaine = TypeDomaineHebdomadaire::Semaines(1, SemainesQuotites);
  int64_t Annuelle = 0;
  if (TableStatutsProfesseurs.Existe()) {
    EmpilerStatutProfesseurCourant();
    if (TrouverStatutProfesseurParDefaut()) {
      Domaine = TableStatutsProfesseurs.Ligne().DomaineApplication;
      Annuelle = TableStatutsProfesseurs.Ligne().Quotite;
    }
    if (TableRessources.Existe() && GenreDeRessource(Ressource) == GR_Professeur) {
      EmpilerRessourceCourante();
      // The status is looked up through the resource row just reached, so the order of the two
      // moves matters. Both must succeed, otherwise the default status keeps supplying the quota
      // and the domain together.
      if (XiAllerA(TableRessources.Magasin(), Ressource) &&
          XiAllerA(TableStatutsProfesseurs.Magasin(), TableRessources.Ligne().Statut)) {
        Domaine = TableStatutsProfesseurs.Ligne().DomaineApplication;
        // The weeks come from the status but the quota comes from the teacher, whose own value may
        // differ from its status's.
        Annuelle = TableRessources.Ligne().QuotiteService;
      }
      DepilerRessourceCourante();
    }
    DepilerStatutProfesseurCourant();
  }
  int32_t Semaines = TMethodesDomaine::NombreSemaines(Domaine);
  // Besides giving the quota somewhere to go, this keeps the division below from dividing by zero.
  if (Semaines == 0) {
    Domaine = TypeDomaineHebdomadaire::Semaines(1, SemainesQuotites);
    Semaines = SemainesQuotites;
  }
  // The division drops the remainder: a yearly 1000 over 36 weeks gives 27 a week, which adds up
  // to 972.
  const auto Hebdomadaire = static_cast<int32_t>(Annuelle / Semaines);
  TypeQuotitesProfesseur& Q = QuotitesProfesseurCourante();
  Q = TypeQuotitesProfesseur{};
  for (int32_t w = 1; w <= SemainesQuotites; ++w) Q.Semaines[w - 1] = Domaine.Contient(w) ? Hebdomadaire : 0;
}

// Fills the new row in a callback that CreerLigne runs on the working record. A teacher that
// already has a row makes the insertion fail on the unique index, but by then the callback has
// already made the base's teacher contribution yearly.
bool CreerQuotitesProfesseur(uint32_t Ressource) {
  if (GenreDeRessource(Ressource) != GR_Professeur || !RessourceExiste(Ressource)) return false;
  return TableQuotitesProfesseurs.CreerLigne(CM_CREER_QUOTITES_PROFESSEUR,
                                             [Ressource](TypeQuotitesProfesseur& Q) {
                                               InitialiserQuotitesProfesseur(Ressource);
                                               // Set after the initialisation, which empties the
                                               // whole record and would erase it.
                                               Q.Ressource = Ressource;
                                             });
}

// The search is needed to learn the row's identifier, which Supprimer works from. It moves the
// table, so the caller's position is pushed around it, and a teacher without a row simply gives
// False.
bool SupprimerQuotitesRessource(uint32_t Ressource) {
  if (!TableQuotitesProfesseurs.Existe()) return false;
  EmpilerCommande(CM_SUPPRIMER_QUOTITES_PROFESSEUR);
  EmpilerQuotitesProfesseurCourantes();
  const bool Trouve = TrouverQuotitesRessource(Ressource);
  if (Trouve) TableQuotitesProfesseurs.Supprimer(static_cast<uint32_t>(QuotitesProfesseurCourante().Ident));
  DepilerQuotitesProfesseurCourantes();
  DepilerCommande();
  return Trouve;
}

void CreerQuotitesProfesseursParDefaut() {
  EmpilerCommande(CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT);
  DepilerCommande();
}

void CreerQuotitesPourTousLesProfesseurs() {
  EmpilerCommande(CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS);
  EmpilerQuotitesProfesseurCourantes();
  // A teacher that has its row is passed by: its creation would only turn the base's teacher
  // contribution yearly before failing.
  ParcourirRessourcesDeGenre(
      GR_Professeur,
      [](void*) {
        // Byte 0 of the name is its length, so a teacher with an empty name gets no row.
        if (TableRessources.Ligne().Nom[0] != 0 && !TrouverQuotitesRessourceCourante())
          CreerQuotitesProfesseur(TableRessources.NumeroCourant());
        // False lets the walk go on to the next teacher, whatever the creation answered.
        return false;
      },
      nullptr);
  DepilerQuotitesProfesseurCourantes();
  DepilerCommande();
}

// The weeks outside Domaine keep their values. For a teacher without a row those are the values
// given by InitialiserQuotitesProfesseur, since the row is made before the lambda runs.
bool ModifierQuotiteHebdomadaireProfesseur(int32_t Valeur, const TypeDomaineHebdomadaire& Domaine) {
  return ModifierQuotitesProfesseur(CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR, [&](TypeQuotitesProfesseur& Q) {
    for (int32_t w = 1; w <= SemainesQuotites; ++w)
      if (Domaine.Contient(w)) Q.Semaines[w - 1] = Valeur;
  });
}

bool AffecterQuotitesDuProfesseur() {
  const int32_t Annuelle = TableRessources.NumeroCourant() != 0 ? TableRessources.Ligne().QuotiteService : 0;
  // With a yearly contribution, a quota of 820 gives 820 / 41 = 20 a week; otherwise the 820 is
  // itself the weekly value.
  const int32_t Hebdomadaire = ApportProfesseurAnnuel ? Annuelle / 41 : Annuelle;
  return ModifierQuotitesProfesseur(CM_AFFECTER_QUOTITES_DU_PROFESSEUR, [Hebdomadaire](TypeQuotitesProfesseur& Q) {
    // Worked out before the loop, which overwrites the values it depends on. Weeks of 5, 0, 7
    // become H, 0, H for a weekly quota H, while 0, 0, 0 become H, H, H.
    const bool Aucune = std::none_of(std::begin(Q.Semaines), std::end(Q.Semaines), [](int32_t V) { return V > 0; });
    for (int32_t& V : Q.Semaines) V = Aucune || V > 0 ? Hebdomadaire : 0;
  });
}

bool SupprimerQuotitesProfesseurCourant() {
  return TableQuotitesProfesseurs.SupprimerLigne(CM_SUPPRIMER_QUOTITES_PROFESSEUR);
}

// Valeur carries the identifier of the row or teacher to act on, except for the creation, which
// reads its teacher from Parametre. AppliquerDIdent is given a search routine and the operation to
// run on what it finds.
bool ExecuterCommandeQuotitesProfesseurs(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT:
      CreerQuotitesProfesseursParDefaut();
      return true;
    case CM_CREER_QUOTITES_PROFESSEUR:
      return CreerQuotitesProfesseur(ProfesseurDIdent(Lecteur.Cardinal()));
    case CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS:
      CreerQuotitesPourTousLesProfesseurs();
      return true;
    case CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR: {
      // The reader moves forward through Parametre, so the quota must be read before the domain.
      // Both are held in locals because the lambda refers to them when it runs.
      const int32_t Quotite = Lecteur.Entier();
      const TypeDomaineHebdomadaire Domaine = Lecteur.Domaine();
      return TableRessources.AppliquerDIdent(TrouverProfesseur, Valeur,
                                             [&] { return ModifierQuotiteHebdomadaireProfesseur(Quotite, Domaine); });
    }
    case CM_AFFECTER_QUOTITES_DU_PROFESSEUR:
      return TableRessources.AppliquerDIdent(TrouverProfesseur, Valeur, AffecterQuotitesDuProfesseur);
    case CM_SUPPRIMER_QUOTITES_PROFESSEUR:
      return TableQuotitesProfesseurs.AppliquerDIdent(TrouverQuotitesProfesseur, Valeur,
                                                      SupprimerQuotitesProfesseurCourant);
    default:
      return false;
  }
}

void InscrireQuotitesProfesseurs() {
  // Older bases hold the same fields in longer rows, whose further bytes are not read.
  static constexpr TTableUniteBase::TypeDispositionAncienne Anciennes[] = {
      {{2, 0, 108}, 216, ConvertirLectureQuotitesProfesseurs},
      {{4, 0, 99}, 420, ConvertirLectureQuotitesProfesseurs}};
  // The buffer is larger than the row size given here because the older rows pass through it too.
  TableQuotitesProfesseurs.Inscrire(".APP", GTamponQuotitesProfesseurs, TailleLigneQuotitesProfesseur,
                                    ConvertirLectureQuotitesProfesseurs, ConvertirEcritureQuotitesProfesseurs,
                                    CompleterQuotitesApresLecture, TrouverQuotitesProfesseur, Anciennes);
}

void InitialiserUniteQuotitesProfesseurs() {
  TracerModule("Initialisation du module QuotitesProfesseurs.");
  TableQuotitesProfesseurs.Demarrer();
}

void FinaliserUniteQuotitesProfesseurs() {
  TracerModule("Finalisation du module QuotitesProfesseurs.");
  TableQuotitesProfesseurs.Arreter();
}

/*
 * Keeps the table of teacher statuses: converts its rows between disk and memory, finds, creates,
 * edits and deletes them, and serves the requests addressed to them. All work goes through one
 * shared current row: a finder positions the table, then an operation reads or changes that row,
 * so anything that searches in between must return to its record first. Statuses are compared by
 * the ratio of what remains of `Quotite` to `T1`; that ratio picks the default status and the one
 * that takes over a deleted status's references. Each edit here runs under its command code.
 */
#include "model/tables/StatutsProfesseurs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/resources/ParcoursRessources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// `constinit` has the object initialised at compile time, so code running during static
// initialisation in another unit cannot meet it half built.
constinit TTableUnite<TypeStatutProfesseur> TableStatutsProfesseurs(CT_STP);

namespace {

// One row's worth of disk bytes, handed to the table by `InscrireStatutsProfesseurs`; its size
// must stay that of the rows the two converters handle.
uint8_t GTamponStatutsProfesseurs[TailleLigneStatutProfesseur];

// A reference into the table's row, not a copy: moving the table changes what it shows, and
// writing through it alters the row before any `Modifier` is called. Callers check that the table
// exists or has a current record first.
TypeStatutProfesseur& StatutProfesseurCourant() { return TableStatutsProfesseurs.Ligne(); }
void* MagasinStatutsProfesseurs() { return TableStatutsProfesseurs.Magasin(); }

// Set by `DefinirReportStatutProfesseurs` and used by the deletion to move references from the
// deleted record to its replacement. It starts null.
TypeReporterReferences GReporterProfesseursStatutsProfesseurs = nullptr;

// The 72-byte disk row at Tampon into S, `Ident` aside.
void LireStatut(TypeStatutProfesseur& S, const uint8_t* Tampon) {
  CopierChaineCourte(S.Nom, Tampon + DecalageStatutNom, LongueurNomStatut);
  S.Quotite = LireLE<int32_t>(Tampon + DecalageStatutQuotite);
  S.T1 = LireLE<int32_t>(Tampon + DecalageStatutT1);
  S.ForfaitT2 = LireLE<int32_t>(Tampon + DecalageStatutForfaitT2);
  S.T3 = LireLE<int32_t>(Tampon + DecalageStatutT3);
  S.ParDefaut = Tampon[DecalageStatutParDefaut];
  S.QuotiteHebdo = LireLE<int32_t>(Tampon + DecalageStatutQuotiteHebdo);
  S.MaxT1Semaine = LireLE<int32_t>(Tampon + DecalageStatutMaxT1Semaine);
  S.MaxT1Cycle = LireLE<int32_t>(Tampon + DecalageStatutMaxT1Cycle);
  S.DomaineApplication = LireDomaineSemaines(Tampon + DecalageStatutDomaine);
  // An empty set of weeks is replaced by the new row's domain. `ModifierStatutProfesseur` also
  // comes through here, so a full-row edit cannot store an empty domain either.
  if (S.DomaineApplication.EstVide()) S.DomaineApplication = DomaineStatutNeuf;
}

bool ConvertirLectureStatutsProfesseurs(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion has no bytes to convert, so the current row is left alone.
  if (Operation == OperationSuppression) return true;
  TypeStatutProfesseur& S = StatutProfesseurCourant();
  S = TypeStatutProfesseur{};
  // The identifier comes from the slot the row was read from; the disk row does not hold it.
  S.Ident = static_cast<int32_t>(Ident);
  LireStatut(S, Tampon);
  return true;
}

// A status of a base older than 5.0.3 (48 bytes, then 68 whose last bytes are not read): no flat T2
// allowance, weekly quota nor T1 maxima yet; the new row's values stand for them.
bool ConvertirLectureAncienneStatutsProfesseurs(const uint8_t* Tampon, void*, uint32_t Ident,
                                                int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeStatutProfesseur& S = StatutProfesseurCourant();
  S = TypeStatutProfesseur{};
  S.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(S.Nom, Tampon + DecalageStatutNom, LongueurNomStatut);
  // Literal offsets, since this layout is frozen: `T3` is at 40 here, and changes to the current
  // layout's constants must not move it. After the name nothing beyond byte 44 is read, which lets
  // the 48-byte and 68-byte rows share this converter.
  S.Quotite = LireLE<int32_t>(Tampon + 32);
  S.T1 = LireLE<int32_t>(Tampon + 36);
  S.T3 = LireLE<int32_t>(Tampon + 40);
  S.ParDefaut = Tampon[44];
  S.QuotiteHebdo = QuotiteHebdoStatutNeuf;
  S.DomaineApplication = DomaineStatutNeuf;
  return true;
}
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesStatutsProfesseurs[] = {
    {{3, 1, 6}, 48, ConvertirLectureAncienneStatutsProfesseurs},
    {{5, 0, 3}, 68, ConvertirLectureAncienneStatutsProfesseurs}};

// Mirror of `LireStatut`: a field added to one must be added to the other at the same offset, or
// it is lost at the next load.
bool ConvertirEcritureStatutsProfesseurs(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeStatutProfesseur& S = StatutProfesseurCourant();
  CopierChaineCourte(Tampon + DecalageStatutNom, S.Nom, LongueurNomStatut);
  EcrireLE<int32_t>(Tampon + DecalageStatutQuotite, S.Quotite);
  EcrireLE<int32_t>(Tampon + DecalageStatutT1, S.T1);
  EcrireLE<int32_t>(Tampon + DecalageStatutForfaitT2, S.ForfaitT2);
  EcrireLE<int32_t>(Tampon + DecalageStatutT3, S.T3);
  Tampon[DecalageStatutParDefaut] = S.ParDefaut;
  EcrireLE<int32_t>(Tampon + DecalageStatutQuotiteHebdo, S.QuotiteHebdo);
  EcrireLE<int32_t>(Tampon + DecalageStatutMaxT1Semaine, S.MaxT1Semaine);
  EcrireLE<int32_t>(Tampon + DecalageStatutMaxT1Cycle, S.MaxT1Cycle);
  std::copy(std::begin(S.DomaineApplication.Octets), std::end(S.DomaineApplication.Octets),
            Tampon + DecalageStatutDomaine);
  // The slot's identifier goes into the memory row, so a row just created carries the identifier
  // it will have when read back.
  S.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The walk of ChercherStatutProfesseurProche.
struct TypeRechercheProche {
  double Rapport;
  double Ecart;  // the distance to beat
  uint32_t Exclu = 0;
  uint32_t Trouve = 0;
};

bool ComparerAuProche(void* Argument) {
  auto& R = *static_cast<TypeRechercheProche*>(Argument);
  if (TableStatutsProfesseurs.NumeroCourant() == R.Exclu) return false;
  // With `Quotite` 150, `T1` 100, `T3` 20 and `ForfaitT2` 0, the remainder is 30 and the ratio
  // 0.3, compared as 3000.
  const double Ecart = std::fabs(RapportStatutProfesseur() * 10000 - R.Rapport);
  // Strictly less, so of two equally near statuses the first one met is kept.
  if (Ecart < R.Ecart) {
    R.Ecart = Ecart;
    R.Trouve = TableStatutsProfesseurs.NumeroCourant();
  }
  // An exact match cannot be beaten: answering true ends the walk.
  return Ecart == 0;
}

}  // namespace

void LibererTableStatutsProfesseurs() { TableStatutsProfesseurs.Liberer(); }

void CreerTableStatutsProfesseurs() {
  if (!TableStatutsProfesseurs.Creer(3)) return;
  TableStatutsProfesseurs.DefinirIndex(IndexIdentStatut, false, offsetof(TypeStatutProfesseur, Ident), 4,
                                       ComparerEntier);
  TableStatutsProfesseurs.DefinirIndex(IndexNomStatut, true, offsetof(TypeStatutProfesseur, Nom),
                                       LongueurNomStatut + 1, ComparerChainesCourtes);
  // Indexing the flag lets the default status be found by searching for the key 1 instead of
  // walking the rows.
  TableStatutsProfesseurs.DefinirIndex(IndexDefautStatut, false, offsetof(TypeStatutProfesseur, ParDefaut), 1,
                                       ComparerOctet);
}

void EmpilerStatutProfesseurCourant() { TableStatutsProfesseurs.Empiler(); }
void DepilerStatutProfesseurCourant() { TableStatutsProfesseurs.Depiler(); }

bool TrouverStatutProfesseur(uint32_t Ident) {
  return TableStatutsProfesseurs.TrouverIdent(IndexIdentStatut, offsetof(TypeStatutProfesseur, Ident), Ident);
}

bool TrouverStatutProfesseurParDefaut() {
  if (!TableStatutsProfesseurs.Existe()) return false;
  // The search key is written into the current row itself, which therefore loses its own flag in
  // memory. Callers that still need their row must stack the position or go back to the record
  // afterwards.
  StatutProfesseurCourant().ParDefaut = 1;
  XiChercher(MagasinStatutsProfesseurs(), IndexDefautStatut);
  return XiResultat == XiCleEgale;
}

// An exact comparison, case included. The deletion relies on it, so protection follows the present
// name: a default status that has been renamed is no longer covered.
bool EstNomStatutProfesseurParDefaut(std::string_view Nom) {
  return std::any_of(std::begin(StatutsParDefaut), std::end(StatutsParDefaut),
                     [&](const TypeStatutParDefaut& S) { return S.Nom == Nom; });
}

int64_t ResteStatutProfesseur() {
  if (!TableStatutsProfesseurs.Existe()) return 0;
  const TypeStatutProfesseur& S = StatutProfesseurCourant();
  // Widening `Quotite` first makes every subtraction 64-bit, so extreme 32-bit fields cannot
  // overflow. The result is negative when the parts exceed the quota.
  return int64_t{S.Quotite} - S.T1 - S.T3 - S.ForfaitT2;
}

double RapportStatutProfesseur() {
  // A zero or negative `T1` gives the ratio 0, which also avoids dividing by zero.
  if (!TableStatutsProfesseurs.Existe() || StatutProfesseurCourant().T1 <= 0) return 0;
  return static_cast<double>(ResteStatutProfesseur()) / StatutProfesseurCourant().T1;
}

int64_t ArrondirSelonStatutProfesseur(int32_t Valeur) {
  // The default rounding mode rounds halves to even. Figures from a file may make the product leave
  // the integers: it is held at their bounds.
  constexpr double Borne = 9.2e18;
  // With a ratio of 0.5, 5 gives 2.5 and then 2, while 7 gives 3.5 and then 4. The bounds matter
  // because converting an out-of-range double to an integer is undefined: with `T1` at 1 and the
  // other fields at their extremes, the product can reach about 1.4e19.
  return static_cast<int64_t>(std::clamp(std::nearbyint(Valeur * RapportStatutProfesseur()), -Borne, Borne));
}

uint32_t ChercherStatutProfesseurProche(double Rapport) { return ChercherStatutProfesseurProche(Rapport, 0); }

uint32_t ChercherStatutProfesseurProche(double Rapport, uint32_t Exclu) {
  // The distance to beat starts at the target itself, so a status of ratio 0 is never chosen, nor
  // one at twice the target or more. For 3000, a ratio of 0.5 is 2000 away and accepted, while 0.6
  // is 3000 away and refused. A target of 0 therefore finds nothing, and the answer is 0.
  TypeRechercheProche R{Rapport, Rapport, Exclu};
  TableStatutsProfesseurs.Parcourir(ComparerAuProche, &R);
  return R.Trouve;
}

bool TrouverStatutProfesseurProche(double Rapport) {
  // A ratio of 0 would match no row in the search, so the reference ratio stands in for it.
  const uint32_t Numero = ChercherStatutProfesseurProche(Rapport == 0 ? RapportStatutDeReference : Rapport);
  return Numero != 0 && XiAllerA(MagasinStatutsProfesseurs(), Numero);
}

bool CreerStatutProfesseur(std::string_view Nom, int32_t Quotite, int32_t T1, int32_t T3) {
  return TableStatutsProfesseurs.CreerLigne(CM_CREER_STATUT_PROFESSEUR, [&](TypeStatutProfesseur& S) {
    EcrireChaineCourte(S.Nom, LongueurNomStatut, Nom);
    S.Quotite = Quotite;
    S.T1 = T1;
    S.T3 = T3;
    S.QuotiteHebdo = QuotiteHebdoStatutNeuf;
    // A new status needs a non-empty domain, as the edits and the loading both require one.
    S.DomaineApplication = DomaineStatutNeuf;
  });
}

// Changes the flag of the current row alone. Moving the default from one status to another is the
// work of `DefinirStatutProfesseurParDefaut`, which calls this twice.
bool ModifierDefautStatutProfesseur(uint8_t ParDefaut) {
  if (TableStatutsProfesseurs.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR);
  StatutProfesseurCourant().ParDefaut = ParDefaut;
  const bool Succes =
      TableStatutsProfesseurs.Modifier(static_cast<uint32_t>(StatutProfesseurCourant().Ident));
  DepilerCommande();
  return Succes;
}

void DefinirStatutProfesseurParDefaut(uint32_t Enregistrement) {
  if (Enregistrement == 0 || !TableStatutsProfesseurs.Existe()) return;
  EmpilerStatutProfesseurCourant();
  // The target is reached once before anything is written: if the record does not exist, the
  // present default keeps its flag.
  if (XiAllerA(MagasinStatutsProfesseurs(), Enregistrement)) {
    if (TrouverStatutProfesseurParDefaut()) ModifierDefautStatutProfesseur(0);
    // Looking for the old default moved the table and overwrote the flag in the row, so the target
    // must be reached again. This also holds when the target was already the default: it is
    // cleared, then set again.
    if (XiAllerA(MagasinStatutsProfesseurs(), Enregistrement)) ModifierDefautStatutProfesseur(1);
  }
  DepilerStatutProfesseurCourant();
}

void CreerStatutsProfesseurParDefaut() {
  EmpilerCommande(CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT);
  for (const TypeStatutParDefaut& S : StatutsParDefaut) CreerStatutProfesseur(S.Nom, S.Quotite, S.T1, S.T3);
  EmpilerStatutProfesseurCourant();
  // Stacked because the search disturbs the current row. A default already chosen in the base is
  // kept; the nearest to the reference ratio is named only when there is none.
  const bool DefautPresent = TrouverStatutProfesseurParDefaut();
  DepilerStatutProfesseurCourant();
  if (!DefautPresent) DefinirStatutProfesseurParDefaut(ChercherStatutProfesseurProche(RapportStatutDeReference));
  DepilerCommande();
}

// Ligne has the current disk layout. `LireStatut` leaves `Ident` alone, so the status keeps its
// identity while every other field, the default flag included, is replaced.
bool ModifierStatutProfesseur(const uint8_t* Ligne) {
  return TableStatutsProfesseurs.ModifierLigne(CM_MODIFIER_STATUT_PROFESSEUR,
                                               [Ligne](TypeStatutProfesseur& S) { LireStatut(S, Ligne); });
}

bool ModifierNomStatutProfesseur(std::string_view Nom) {
  return TableStatutsProfesseurs.ModifierLigne(CM_MODIFIER_NOM_STATUT_PROFESSEUR, [Nom](TypeStatutProfesseur& S) {
    EcrireChaineCourte(S.Nom, LongueurNomStatut, Nom);
  });
}

bool ModifierChampStatutProfesseur(CodeCommandeModification Code, int32_t Valeur) {
  // Pairs each command code with the field it sets. A new integer field needs an entry here and a
  // case in the dispatcher; a code absent from this list answers false with no row touched.
  static constexpr std::pair<CodeCommandeModification, int32_t TypeStatutProfesseur::*> Champs[] = {
      {CM_MODIFIER_QUOTITE_STATUT_PROFESSEUR, &TypeStatutProfesseur::Quotite},
      {CM_MODIFIER_T1_STATUT_PROFESSEUR, &TypeStatutProfesseur::T1},
      {CM_MODIFIER_T3_STATUT_PROFESSEUR, &TypeStatutProfesseur::T3},
      {CM_MODIFIER_MAXT1_SEMAINE_STATUT_PROFESSEUR, &TypeStatutProfesseur::MaxT1Semaine},
      {CM_MODIFIER_MAXT1_CYCLE_STATUT_PROFESSEUR, &TypeStatutProfesseur::MaxT1Cycle},
      {CM_MODIFIER_QUOTITE_HEBDO_STATUT_PROFESSEUR, &TypeStatutProfesseur::QuotiteHebdo},
      {CM_MODIFIER_T2FORFAIT_STATUT_PROFESSEUR, &TypeStatutProfesseur::ForfaitT2}};
  for (const auto& Entree : Champs)
    if (Entree.first == Code)
      return TableStatutsProfesseurs.ModifierLigne(
          Code, [Champ = Entree.second, Valeur](TypeStatutProfesseur& S) { S.*Champ = Valeur; });
  return false;
}

bool ModifierDomaineApplicationStatutProfesseur(const TypeDomaineHebdomadaire& Domaine) {
  // An empty domain could not survive a reload, where `LireStatut` would turn it into the new
  // row's domain.
  if (Domaine.EstVide()) return false;
  return TableStatutsProfesseurs.ModifierLigne(CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR,
                                               [&Domaine](TypeStatutProfesseur& S) { S.DomaineApplication = Domaine; });
}

void ModifierDomainesApplicationStatutsProfesseur(const TypeDomaineHebdomadaire& Ajoutees,
                                                  const TypeDomaineHebdomadaire& Retirees,
                                                  const std::vector<int32_t>& Idents) {
  EmpilerCommande(CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF);
  for (const int32_t Ident : Idents)
    TableStatutsProfesseurs.AppliquerDIdent(TrouverStatutProfesseur, static_cast<uint32_t>(Ident), [&] {
      // Worked on as a copy, so the row changes only through the edit below. A week in both sets
      // is removed: from weeks 10 and 11, adding 12 and removing 10 and 12 leaves 11. If no week
      // remains, the edit is refused and the status keeps its former domain.
      TypeDomaineHebdomadaire Domaine = StatutProfesseurCourant().DomaineApplication;
      for (int Semaine = TypeDomaineHebdomadaire::SemaineMin; Semaine <= TypeDomaineHebdomadaire::SemaineMax; ++Semaine)
        if (Retirees.Contient(Semaine))
          Domaine.Exclure(Semaine);
        else if (Ajoutees.Contient(Semaine))
          Domaine.Inclure(Semaine);
      return ModifierDomaineApplicationStatutProfesseur(Domaine);
    });
  DepilerCommande();
}

// Tells whether a resource still refers to this status. The reference is a record number, not an
// identifier, which is why a deletion has to redirect it.
bool StatutProfesseurNomme(uint32_t Enregistrement) { return RessourceNommant(&TypeRessource::Statut, Enregistrement); }

bool SupprimerStatutProfesseurCourant() {
  const uint32_t Supprime = TableStatutsProfesseurs.NumeroCourant();
  if (Supprime == 0 || EstNomStatutProfesseurParDefaut(VueChaineCourte(StatutProfesseurCourant().Nom)))
    return false;
  EmpilerCommande(CM_SUPPRIMER_STATUT_PROFESSEUR);
  // Among the other rows: the row itself may be the nearest, and its teachers would keep a row gone.
  const uint32_t Remplacant = ChercherStatutProfesseurProche(RapportStatutDeReference, Supprime);
  bool Succes = false;
  // The search for a replacement walked the table, so the row to delete is made current again
  // before its flag is read.
  if (XiAllerA(MagasinStatutsProfesseurs(), Supprime)) {
    const bool ParDefaut = StatutProfesseurCourant().ParDefaut == 1;
    // The order is essential: references move to the replacement first, and the row goes only if
    // that succeeded. A failure leaves the status in place.
    Succes = ReporterReferences(GReporterProfesseursStatutsProfesseurs, StatutProfesseurNomme, Supprime,
                                Remplacant) &&
             TableStatutsProfesseurs.SupprimerEnregistrement(Supprime);
    // The flag was noted before the row vanished. No exclusion is needed now, as the deleted row
    // can no longer be met.
    if (Succes && ParDefaut) DefinirStatutProfesseurParDefaut(ChercherStatutProfesseurProche(RapportStatutDeReference));
  }
  DepilerCommande();
  return Succes;
}

// Statuses bearing a default name are refused by the deletion and stay, so the table is not
// necessarily empty afterwards.
void SupprimerTousStatutsProfesseur() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_STATUTS_PROFESSEUR);
  TableStatutsProfesseurs.Parcourir(SansArreter<SupprimerStatutProfesseurCourant>, nullptr);
  DepilerCommande();
}

TypeReporterReferences DefinirReportStatutProfesseurs(TypeReporterReferences Reporter) {
  // Returns the previous routine, so that a caller can put it back later.
  return std::exchange(GReporterProfesseursStatutsProfesseurs, Reporter);
}

bool ExecuterCommandeStatutsProfesseurs(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // For commands on one status, Valeur is its identifier: the row is found first, then the
  // operation runs on it as the current row.
  const auto SurLaLigne = [Valeur](auto&& Operation) {
    return TableStatutsProfesseurs.AppliquerDIdent(TrouverStatutProfesseur, Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT:
      CreerStatutsProfesseurParDefaut();
      return true;
    case CM_CREER_STATUT_PROFESSEUR: {
      // The name's field, then `Quotite`, `T1` and `T3` at 32, 36 and 40, as in the older disk rows.
      constexpr uint32_t DecalageT3 = 40, Taille = 44;
      const uint8_t* Ligne = Lecteur.Bloc(Taille).data();
      return CreerStatutProfesseur(VueChaineCourte(Ligne + DecalageStatutNom, LongueurNomStatut),
                                   LireLE<int32_t>(Ligne + DecalageStatutQuotite),
                                   LireLE<int32_t>(Ligne + DecalageStatutT1), LireLE<int32_t>(Ligne + DecalageT3));
    }
    case CM_MODIFIER_STATUT_PROFESSEUR: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneStatutProfesseur).data();
      return SurLaLigne([Ligne] { return ModifierStatutProfesseur(Ligne); });
    }
    case CM_MODIFIER_NOM_STATUT_PROFESSEUR: {
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomStatut);
      return SurLaLigne([&Nom] { return ModifierNomStatutProfesseur(Nom); });
    }
    case CM_MODIFIER_QUOTITE_STATUT_PROFESSEUR:
    case CM_MODIFIER_T1_STATUT_PROFESSEUR:
    case CM_MODIFIER_T3_STATUT_PROFESSEUR:
    case CM_MODIFIER_MAXT1_SEMAINE_STATUT_PROFESSEUR:
    case CM_MODIFIER_MAXT1_CYCLE_STATUT_PROFESSEUR:
    case CM_MODIFIER_QUOTITE_HEBDO_STATUT_PROFESSEUR:
    case CM_MODIFIER_T2FORFAIT_STATUT_PROFESSEUR: {
      // Parameters are read before the row is looked up, and the operation captures the value
      // already decoded.
      const int32_t Champ = Lecteur.Entier();
      return SurLaLigne([Requete, Champ] { return ModifierChampStatutProfesseur(Requete, Champ); });
    }
    case CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR: {
      const uint8_t ParDefaut = Lecteur.Octet();
      return SurLaLigne([ParDefaut] { return ModifierDefautStatutProfesseur(ParDefaut); });
    }
    case CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR: {
      const TypeDomaineHebdomadaire Domaine = Lecteur.Domaine();
      return SurLaLigne([&Domaine] { return ModifierDomaineApplicationStatutProfesseur(Domaine); });
    }
    case CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF: {
      // Read in separate statements because the reader advances: weeks added, weeks removed, then
      // the identifiers. Swapping these two lines would exchange the meaning of the request.
      const TypeDomaineHebdomadaire Ajoutees = Lecteur.Domaine();
      const TypeDomaineHebdomadaire Retirees = Lecteur.Domaine();
      ModifierDomainesApplicationStatutsProfesseur(Ajoutees, Retirees, Lecteur.Ensemble());
      return true;
    }
    case CM_SUPPRIMER_STATUT_PROFESSEUR:
      return SurLaLigne(SupprimerStatutProfesseurCourant);
    case CM_SUPPRIMER_TOUS_STATUTS_PROFESSEUR:
      SupprimerTousStatutsProfesseur();
      return true;
    default:
      return false;
  }
}

// Run once the rows are loaded, so the default statuses are added to what the file held and a
// default flag it carried is respected.
bool CompleterStatutsProfesseursApresLecture() {
  return CompleterTableApresLecture(CreerStatutsProfesseurParDefaut);
}

void InscrireStatutsProfesseurs() {
  // Ties the file extension to the shared buffer, the two converters, the completion step, the
  // finder by identifier and the older layouts. The row size given here must match the buffer and
  // the current converters.
  TableStatutsProfesseurs.Inscrire(".STP", GTamponStatutsProfesseurs, TailleLigneStatutProfesseur,
                                   ConvertirLectureStatutsProfesseurs, ConvertirEcritureStatutsProfesseurs,
                                   CompleterStatutsProfesseursApresLecture, TrouverStatutProfesseur,
                                   AnciennesStatutsProfesseurs);
}

void InitialiserUniteStatutsProfesseurs() {
  TracerModule("Initialisation du module StatutsProfesseurs.");
  TableStatutsProfesseurs.Demarrer();
}

void FinaliserUniteStatutsProfesseurs() {
  TracerModule("Finalisation du module StatutsProfesseurs.");
  TableStatutsProfesseurs.Arreter();
}

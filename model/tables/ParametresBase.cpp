/*
 * Keeps the general settings of the base and changes them through commands: a setter ignores a
 * value already held, otherwise it opens a command, stores, marks the base modified, broadcasts
 * and closes the command. Requests are decoded first and then go through the same setters. Two
 * sets of working days live side by side: the global `JoursOuvres`, describing the stored grid,
 * and the one inside `ParametresBase`, describing the current grid. The functions on columns and
 * places use both to carry a place from the first grid to the second.
 */
#include "model/tables/ParametresBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "runtime/Calendrier.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

TParametresBase* ParametresBase = nullptr;
TJoursOuvres* JoursOuvres = nullptr;

namespace {

// The most weeks the automatic locking locks: a year's 52 and the one that may start a next year.
constexpr int32_t SemainesVerrouillablesMax = 53;

// The span points into `Valeur` itself and must not outlive it; the setters use it within a single
// call.
std::span<const uint8_t> Octets(const TypeBooleen& Valeur) { return {reinterpret_cast<const uint8_t*>(&Valeur), 1}; }

}  // namespace

// The image starts zeroed, so bytes that belong to no field have a fixed value. `ExecuterCommande`
// reads the fields back at the same offsets, so both must change together.
std::array<uint8_t, TailleImageExportAutoQuivel> ImageExportAutoQuivel(const TParametresExportAutoQuivel& Parametres) {
  std::array<uint8_t, TailleImageExportAutoQuivel> Image{};
  Image[DecalageExportActif] = Parametres.Actif.Octet();
  Image[DecalageExportMode] = Parametres.Mode;
  EcrireDoubleLE(Image.data() + DecalageExportHeure, Parametres.Heure);
  EcrireLE<int32_t>(Image.data() + DecalageExportNombreHeures, Parametres.NombreHeures);
  return Image;
}

// The first date goes back to the day numbered 1 of the week of `Aujourdhui`: from a day numbered
// 4 it steps back 3 days.
TParametresBase::TParametresBase(TypeDateHeure Aujourdhui)
    : FPremiereDate(JourDeDate(Aujourdhui) - (TJourKY::JourDeDate(Aujourdhui) - 1)),
      FJoursOuvresBase(std::make_unique<TJoursOuvres>()),
      FFichierRacineHTML(std::make_unique<TNomFichierCompletHTML>()) {}

TParametresBase::~TParametresBase() = default;

// The field and the modified mark are set before the broadcast, so whoever receives it already
// reads the new state. An equal value leaves no command, no mark and no broadcast.
template <class T>
void TParametresBase::Changer(T& Champ, const T& Valeur, uint32_t Code, std::span<const uint8_t> Donnees) {
  if (Champ == Valeur) return;
  EmpilerCommande(Code);
  Champ = Valeur;
  FModifie = true;
  DiffuserModification(Code, 0, Donnees, false);
  DepilerCommande();
}

void TParametresBase::SetPremiereDate(TypeDateHeure Date) {
  if (Date == FPremiereDate) return;
  EmpilerCommande(CM_MODIFIER_PREMIEREDATE);
  FPremiereDate = Date;
  // Locked weeks are numbered from the first date, so the old numbers would designate other weeks
  // once it moves. The reset is a command of its own, nested in this one, and does nothing when
  // the domain already equals a new one.
  SetDomaineVerrouillage(TypeDomaineHebdomadaire{});
  FModifie = true;
  // Must follow the assignment, as the lower bound passed is the field itself.
  LimiterJoursFeries(FPremiereDate, DerniereDate());
  uint8_t Donnees[8];
  EcrireDoubleLE(Donnees, Date);
  DiffuserModification(CM_MODIFIER_PREMIEREDATE, 0, Donnees, false);
  DepilerCommande();
}

void TParametresBase::SetDomaineVerrouillage(const TypeDomaineHebdomadaire& Domaine) {
  Changer(FDomaineVerrouillage, Domaine, CM_MODIFIER_DOMAINEVERROUILLAGE, Domaine.Octets);
}

void TParametresBase::SetClotureAutomatique(TypeBooleen Valeur) {
  Changer(FClotureAutomatique, Valeur, CM_MODIFIER_CLOTUREAUTOMATIQUE, Octets(Valeur));
}

void TParametresBase::SetLienSelonAutresClasses(TypeBooleen Valeur) {
  Changer(FLienSelonAutresClasses, Valeur, CM_MODIFIER_LIENSELONAUTRESCLASSES, Octets(Valeur));
}

void TParametresBase::SetActivationModulesEtCursus(TypeBooleen Valeur) {
  Changer(FActivationModulesEtCursus, Valeur, CM_MODIFIER_ACTIVATIONMODULESETCURSUS, Octets(Valeur));
}

// Does not use `Changer` because the automatic export has to be rescheduled between the storing
// and the broadcast. The scheduling call receives no settings, so `FExport` must be up to date
// before it.
void TParametresBase::SetParametresExportAutoQuivel(const TParametresExportAutoQuivel& Parametres) {
  if (Parametres == FExport) return;
  EmpilerCommande(CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL);
  FExport = Parametres;
  FModifie = true;
  ProgrammerExportAutomatique();
  DiffuserModification(CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL, 0, ImageExportAutoQuivel(FExport), false);
  DepilerCommande();
}

bool TParametresBase::ExecuterCommande(uint32_t Requete, uint32_t Taille, const void* Parametre) {
  // Everything is read, and checked by the reader, before anything changes.
  TLecteurRequete Lecteur(Parametre, Taille);
  bool Connu = true;
  double Date = 0;
  TypeDomaineHebdomadaire Domaine;
  TypeBooleen Valeur;
  TParametresExportAutoQuivel Export = FExport;
  switch (Requete) {
    case CM_MODIFIER_PREMIEREDATE:
      Date = Lecteur.DateHeure();
      break;
    case CM_MODIFIER_DOMAINEVERROUILLAGE:
      Domaine = Lecteur.DomaineBrut();
      break;
    case CM_MODIFIER_CLOTUREAUTOMATIQUE:
    case CM_MODIFIER_LIENSELONAUTRESCLASSES:
    case CM_MODIFIER_ACTIVATIONMODULESETCURSUS:
      Valeur = Lecteur.Booleen();
      break;
    case CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL: {
      const uint8_t* Image = Lecteur.Bloc(TailleImageExportAutoQuivel).data();
      Export.Actif = TypeBooleen::DepuisOctet(Image[DecalageExportActif]);
      Export.Mode = Image[DecalageExportMode];
      // A second reader limited to these 8 bytes gives the hour the same reading as the first
      // date.
      Export.Heure = TLecteurRequete(Image + DecalageExportHeure, 8).DateHeure();
      Export.NombreHeures = LireLE<int32_t>(Image + DecalageExportNombreHeures);
      break;
    }
    default:
      Connu = false;
  }

  // Raised only once decoding is over, so leaving early from the reader cannot leave the flag set.
  FEnCommande = true;
  if (Connu) {
    switch (Requete) {
      case CM_MODIFIER_PREMIEREDATE: SetPremiereDate(Date); break;
      case CM_MODIFIER_DOMAINEVERROUILLAGE: SetDomaineVerrouillage(Domaine); break;
      case CM_MODIFIER_CLOTUREAUTOMATIQUE: SetClotureAutomatique(Valeur); break;
      case CM_MODIFIER_LIENSELONAUTRESCLASSES: SetLienSelonAutresClasses(Valeur); break;
      case CM_MODIFIER_ACTIVATIONMODULESETCURSUS: SetActivationModulesEtCursus(Valeur); break;
      case CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL: SetParametresExportAutoQuivel(Export); break;
      default: break;
    }
  }
  FEnCommande = false;
  EcrirePreferences();
  // True means that the code is known, not that something changed: a value already held also
  // answers True.
  return Connu;
}

bool TParametresBase::ExecuterCommandeJoursOuvres(uint32_t Requete, uint32_t Taille, const void* Parametre) {
  return FJoursOuvresBase->ExecuterCommande(Requete, Taille, Parametre);
}

bool TParametresBase::EstModifie() const { return FModifie || FJoursOuvresBase->Modifie(); }

// True marks this object alone, which is enough for `EstModifie`. False must also clear the
// working days' own mark, or the base would still count as modified.
void TParametresBase::SetModifie(bool Valeur) {
  FModifie = Valeur;
  if (!Valeur) FJoursOuvresBase->SetModifie(false);
}

// Adds bits 0 to N - 1 to the weeks already locked, and unlocks none: N = 3 adds bits 0, 1 and 2,
// N = 60 is cut to 53 and stops at bit 52. The domain is completed in a copy and set once, which
// gives one command at most, and none when those weeks were all locked.
void TParametresBase::VerrouillerSemainesPassees(TypeDateHeure Aujourdhui) {
  int32_t N = TMethodesCalendrier::NumeroSemaine(false, Aujourdhui, FPremiereDate);
  if (N <= 0) return;
  N = std::min(N, SemainesVerrouillablesMax);
  TypeDomaineHebdomadaire Domaine = FDomaineVerrouillage;
  for (int32_t Bit = 0; Bit < N; ++Bit) Domaine.Inclure(Bit);
  SetDomaineVerrouillage(Domaine);
}

// The grid has one column per working day, so its dimensions are redefined after the days change;
// hours per day and steps per hour stay as they are.
void TParametresBase::SetJoursOuvres(uint8_t Jours) {
  FJoursOuvresBase->SetJours(Jours);
  DefinirDimensionsGrille(FJoursOuvresBase->NombreJoursOuvres(), NombreHeuresParJour, NombrePasParHeure);
}

bool ExecuterCommandeParametresBase(uint32_t Requete, uint32_t, uint32_t Taille, const void* Parametre) {
  return ParametresBase && ParametresBase->ExecuterCommande(Requete, Taille, Parametre);
}

bool ExecuterCommandeJoursOuvresBase(uint32_t Requete, uint32_t, uint32_t Taille, const void* Parametre) {
  return ParametresBase && ParametresBase->ExecuterCommandeJoursOuvres(Requete, Taille, Parametre);
}

// Days 1 to 7 occupy bits 1 to 7, so the mask leaves bit 0 out of the comparison. Masks are
// compared rather than counts: 0x3E and 0x7C both hold five days, but their columns are different
// days.
bool GrilleStockeeDifferente() {
  if (!ConversionEnCours) return false;
  return NombrePlacesParJourStocke != NombrePlacesParJour || NombrePasParHeureStocke != NombrePasParHeure ||
         (JoursOuvres && ParametresBase && (JoursOuvres->Jours() & 0xFE) != (ParametresBase->JoursOuvres() & 0xFE));
}

int32_t JourDeColonneStockee(int64_t Colonne) {
  // `NiemeJourOuvre` answers Monday past the last column: a place beyond the stored week is no day.
  if (!JoursOuvres || Colonne < 0 || Colonne >= JoursOuvres->NombreJoursOuvres()) return 0;
  return JoursOuvres->NiemeJourOuvre(static_cast<int32_t>(Colonne));
}

// Second half of the column's conversion: `JourDeColonneStockee` gives the day, this gives its
// column in the current grid. -1 means the day is no longer worked; the 0 answered for a column
// without a day also ends here as -1.
int32_t ColonneCourante(int32_t Jour) {
  if (!ParametresBase || Jour < 1 || Jour > 7 || (ParametresBase->JoursOuvres() & (1u << Jour)) == 0) return -1;
  return ParametresBase->RangJourOuvre(Jour);
}

// Multiplying before dividing keeps the precision: from 4 steps per hour to 2, place 3 becomes 3 *
// 2 / 4 = 1, whereas 2 / 4 first would always give 0. A finer stored grid thus sends several
// places to the same one.
int64_t PlaceDansJourCourant(int64_t Place) {
  return NombrePasParHeureStocke > 0 ? Place * NombrePasParHeure / NombrePasParHeureStocke : 0;
}

void InitialiserUniteParametresBase() {
  TracerModule("Initialisation du module ParametresBase.");
  ParametresBase = new TParametresBase;
  JoursOuvres = new TJoursOuvres;
}

// The pointers go back to null because the functions above test them to know whether the unit is
// running.
void FinaliserUniteParametresBase() {
  TracerModule("Finalisation du module ParametresBase.");
  delete JoursOuvres;
  JoursOuvres = nullptr;
  delete ParametresBase;
  ParametresBase = nullptr;
}

void TParametresBase::DecalerJoursOuvres(int32_t Jour, int32_t Decalage, bool Apres, int32_t& JourResultat,
                                         int32_t& Semaines) const {
  // At least 1, as it divides below; the clamp then keeps the starting rank within the week.
  const int64_t J = std::max<int32_t>(NombreJoursOuvres(), 1);
  const int64_t Rang = std::clamp<int64_t>(RangJourOuvre(Jour), 0, J - 1);
  // In 64 bits: the extreme shifts of a journey's code do not fit beside the rank.
  int64_t Cible = Rang + (Apres ? int64_t{Decalage} : -int64_t{Decalage});
  // Division rounded down, so that the remaining rank is never negative. With 5 working days, rank
  // 1 moved back by 3 gives -2, hence week -1 and rank 3; rank 3 moved on by 4 gives 7, hence week
  // 1 and rank 2.
  int64_t S = Cible >= 0 ? Cible / J : -((-Cible + J - 1) / J);
  Cible -= S * J;
  JourResultat = NiemeJourOuvre(static_cast<int32_t>(Cible));
  Semaines = static_cast<int32_t>(std::clamp<int64_t>(S, INT32_MIN, INT32_MAX));
}

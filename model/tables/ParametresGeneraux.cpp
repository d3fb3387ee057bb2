/*
 * Holds a set of base-wide settings as globals and changes them by command. A request enters the
 * family handler, which passes six codes on to the base parameters' instance; for the rest it
 * decodes the value, calls a setter and then saves the header. The setters lean on
 * `ChangerParametre` for the comparison, storage and broadcast, and differ in how the value
 * travels and in what extra work runs on a change. That extra work reaches higher layers through
 * two registered pointers, tested for null before use. The reset routines assign the globals
 * directly, so they suit a base being created or loaded, not a live edit.
 */
#include "model/tables/ParametresGeneraux.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "model/tables/ChangementParametre.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/ParametresBase.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// These initial values are written again in the reset routines and in the unit's start, which run
// later and win. A changed default must be changed in both places.
TypeBooleen ApportProfesseurAnnuel = true;
int32_t ApportProfesseurParDefaut = 0;
int32_t NbMoisProfesseurParDefaut = 12;
int32_t T3MinHSProfesseur = 18450;
int32_t CycleT1Professeur = 3;
int32_t SeuilHSSProfesseur = 3500;
int32_t MaxHSSProfesseur = 300;
int32_t SeuilHSAProfesseur = 143500;
int32_t MaxHSAProfesseur = 13000;
int32_t EffectifClasseParDefaut = 0;
int32_t EffectifSalleParDefaut = 0;
// Holds only until `InitialiserUniteParametresGeneraux` replaces it with half the places of a day.
int32_t PlaceDemiJournee = 10;
int32_t EspacementMinimumClasse = 0;
int32_t EspacementMinimumProfesseur = 0;
TypeBooleen DepartagerParDemiJournee = true;
std::string NomEtablissementSPR;
TypeBooleen MarquageSemainesModifiees = true;
TypeBooleen GestionParEleves = false;
TypeBooleen GestionEffectif = true;
TypeBooleen ConserverTrace = false;
int32_t JoursConservationJournal = 5;
TypeBooleen RemiseAZeroEffectifsCours = true;
uint8_t OctetReserveParametresGeneraux = 0;

namespace {

// The code of `SetMarquageSemainesModifiees`, which has no name: the commands' names give the unknown
// operation's text for it.
constexpr CodeCommandeModification CodeMarquageSemainesModifiees = 0x80010401;

// Neither pointer is owned: nothing here deletes the objects. An owner must put the previous
// pointer back before its object dies, since the routines below call through whatever is
// registered.
ICascadesParametresGeneraux* GCascadesParametres = nullptr;
IJournalModifications* GJournal = nullptr;

// Contributions are counted by week or by year of 52 weeks.
constexpr int64_t SemainesParAn = 52;

// A view on the caller's variable, not a copy: the variable must outlive the use of the span.
// `ChangerBooleen` meets this by passing its own by-value parameter, alive until the broadcast is
// done.
std::span<const uint8_t> Octet(const TypeBooleen& Valeur) {
  return {reinterpret_cast<const uint8_t*>(&Valeur), 1};
}

// The value travels as a four-byte payload and the command's value word stays 0. The handler must
// therefore read these codes with `Lecteur.Entier()`.
bool ChangerEntier(int32_t& Champ, int32_t Valeur, uint32_t Code) {
  uint8_t Donnees[4];
  EcrireLE<int32_t>(Donnees, Valeur);
  return ChangerParametre(Champ, Valeur, Code, 0, Donnees, TypeEcritureEntete::Differee);
}

// Here the value travels in the command's value word with an empty payload, so the handler takes
// it from `Valeur` and not from the reader. Moving a setter between this helper and
// `ChangerEntier` changes the message format and needs the matching change in the handler's case.
bool ChangerValeur(int32_t& Champ, int32_t Valeur, uint32_t Code) {
  return ChangerParametre(Champ, Valeur, Code, Valeur, {}, TypeEcritureEntete::Differee);
}

// `Particulier` runs only on a real change, once the new value is stored and before the broadcast,
// so it can read the global and see the new state.
template <class Travail>
bool ChangerBooleen(TypeBooleen& Champ, TypeBooleen Valeur, uint32_t Code, Travail&& Particulier) {
  return ChangerParametre(Champ, Valeur, Code, 0, Octet(Valeur), TypeEcritureEntete::Differee,
                          std::forward<Travail>(Particulier));
}

void RecalculerEffectifsGroupes() {
  if (GCascadesParametres) GCascadesParametres->RecalculerEffectifsGroupes();
}

}  // namespace

void InitialiserParametresProfesseurs() {
  ApportProfesseurAnnuel = true;
  ApportProfesseurParDefaut = 0;
  NbMoisProfesseurParDefaut = 12;
  T3MinHSProfesseur = 18450;
  CycleT1Professeur = 3;
  SeuilHSSProfesseur = 3500;
  MaxHSSProfesseur = 300;
  SeuilHSAProfesseur = 143500;
  MaxHSAProfesseur = 13000;
  EffectifClasseParDefaut = 0;
  EffectifSalleParDefaut = 0;
}

void InitialiserEspacements() {
  EspacementMinimumClasse = 0;
  EspacementMinimumProfesseur = 0;
  DepartagerParDemiJournee = true;
}

// Leaves `MarquageSemainesModifiees`, `GestionParEleves`, `GestionEffectif`, `PlaceDemiJournee`
// and the reserved byte as they are; the unit's start sets those.
void InitialiserParametresGeneraux() {
  InitialiserParametresProfesseurs();
  InitialiserEspacements();
  if (GJournal) GJournal->ReinitialiserVerificationBase();
  RemiseAZeroEffectifsCours = true;
  NomEtablissementSPR.clear();
  ConserverTrace = false;
  JoursConservationJournal = 5;
  if (ParametresBase) ParametresBase->SetActivationModulesEtCursus(false);
}

int32_t PlaceDeMidi() {
  if (LibellesHeures) {
    // The smaller of the two counts bounds the scan, so a day with more places than labels never
    // indexes past the labels.
    const int32_t Places = std::min(NombrePlacesParJour, NombreLibellesHeures);
    for (int32_t Place = 0; Place < Places; ++Place) {
      if ((*LibellesHeures)[0][Place].Horaire.starts_with("12")) return Place;
    }
  }
  // Integer division: a day of 21 places gives 10.
  return NombrePlacesParJour / 2;
}

bool SetNomEtablissementSPR(const std::string& Nom) {
  // Cut before the comparison, so the stored and the sent text agree, and a longer name that
  // shares its first 255 characters with the one held counts as unchanged.
  const std::string Coupe = Nom.substr(0, LongueurNomEtablissementSPR);
  const std::vector<uint8_t> Donnees = ImageChaineCourte(Coupe, LongueurNomEtablissementSPR);
  return ChangerParametre(NomEtablissementSPR, Coupe, CM_MODIFIER_NOMETABLISSEMENTSPR, 0, Donnees,
                          TypeEcritureEntete::Differee);
}

bool SetApportProfesseurAnnuel(TypeBooleen Annuel) {
  // The default contribution is rescaled so that it keeps its meaning under the new unit: 1000 a
  // week becomes 52000 a year, and back to 1000. The division drops the remainder: 1030 a year
  // becomes 19 a week, which would return as 988.
  return ChangerBooleen(ApportProfesseurAnnuel, Annuel, CM_MODIFIER_APPORTPROFESSEURANNUEL, [Annuel] {
    // Kept within an Int32: a weekly contribution too large to be made annual stays the largest one.
    const int64_t Converti = Annuel ? int64_t{ApportProfesseurParDefaut} * SemainesParAn
                                    : int64_t{ApportProfesseurParDefaut} / SemainesParAn;
    // The product is computed in 64 bits and then clamped. The largest weekly value that converts
    // exactly is 41297762 (2147483624 a year); 41297763 would already exceed an Int32.
    SetApportProfesseurParDefaut(static_cast<int32_t>(std::clamp<int64_t>(
        Converti, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
  });
}

bool SetApportProfesseurParDefaut(int32_t Valeur) {
  return ChangerEntier(ApportProfesseurParDefaut, Valeur, CM_MODIFIER_APPORTPROFESSEURPARDEFAUT);
}
bool SetNbMoisProfesseurParDefaut(int32_t Valeur) {
  return ChangerEntier(NbMoisProfesseurParDefaut, Valeur, CM_MODIFIER_NBMOISPROFESSEURPARDEFAUT);
}
bool SetT3MinHSProfesseur(int32_t Valeur) {
  return ChangerEntier(T3MinHSProfesseur, Valeur, CM_MODIFIER_T3MINHSPROFESSEUR);
}
bool SetCycleT1Professeur(int32_t Valeur) {
  return ChangerEntier(CycleT1Professeur, Valeur, CM_MODIFIER_CYCLET1PROFESSEUR);
}
bool SetSeuilHSSProfesseur(int32_t Valeur) {
  return ChangerEntier(SeuilHSSProfesseur, Valeur, CM_MODIFIER_SEUILHSSPROFESSEUR);
}
bool SetMaxHSSProfesseur(int32_t Valeur) {
  return ChangerEntier(MaxHSSProfesseur, Valeur, CM_MODIFIER_MAXHSSPROFESSEUR);
}
bool SetSeuilHSAProfesseur(int32_t Valeur) {
  return ChangerEntier(SeuilHSAProfesseur, Valeur, CM_MODIFIER_SEUILHSAPROFESSEUR);
}
bool SetMaxHSAProfesseur(int32_t Valeur) {
  return ChangerEntier(MaxHSAProfesseur, Valeur, CM_MODIFIER_MAXHSAPROFESSEUR);
}

bool SetPlaceDemiJournee(int32_t Valeur) {
  return ChangerValeur(PlaceDemiJournee, Valeur, CM_MODIFIER_PLACEDEMIJOURNEE);
}
bool SetEspacementMinimumClasse(int32_t Valeur) {
  return ChangerValeur(EspacementMinimumClasse, Valeur, CM_MODIFIER_ESPACEMENTMINIMUM_CLASSE);
}
bool SetEspacementMinimumProfesseur(int32_t Valeur) {
  return ChangerValeur(EspacementMinimumProfesseur, Valeur, CM_MODIFIER_ESPACEMENTMINIMUM_PROFESSEUR);
}

bool SetFichierRacineHTML(const std::string& Nom) {
  // The name is stored inside the instance, so there is nothing to compare or change without it.
  if (!ParametresBase) return false;
  const std::string Coupe = Nom.substr(0, LongueurNomEtablissementSPR);
  const std::vector<uint8_t> Donnees = ImageChaineCourte(Coupe, LongueurNomEtablissementSPR);
  return ChangerParametre(ParametresBase->FichierRacineHTML().NomFichier, Coupe,
                          CM_MODIFIER_FICHIERRACINEHTML, 0, Donnees, TypeEcritureEntete::Differee);
}

bool SetMarquageSemainesModifiees(TypeBooleen Valeur) {
  // The only setter of the family that writes the header itself, besides the family's own write.
  return ChangerBooleen(MarquageSemainesModifiees, Valeur, CodeMarquageSemainesModifiees,
                        [] { EcrirePreferences(); });
}

bool SetGestionParEleves(TypeBooleen Valeur) {
  // The recomputation reads the switch as just stored. Links are deleted only when the switch goes
  // off.
  return ChangerBooleen(GestionParEleves, Valeur, CM_MODIFIER_GESTIONPARELEVES, [Valeur] {
    RecalculerEffectifsGroupes();
    if (!Valeur && GCascadesParametres) GCascadesParametres->SupprimerLiensPartiesEntreClasses();
  });
}

bool SetGestionEffectif(TypeBooleen Valeur) {
  return ChangerBooleen(GestionEffectif, Valeur, CM_MODIFIER_GESTIONEFFECTIF, RecalculerEffectifsGroupes);
}

bool SetConserverTrace(TypeBooleen Valeur) {
  // Switching off does not call the journal; only switching on does, with `ConserverTrace` already
  // true by then.
  return ChangerBooleen(ConserverTrace, Valeur, CM_MODIFIER_CONSERVERTRACE, [Valeur] {
    if (Valeur && GJournal) GJournal->ArreterJournal();
  });
}

bool SetJoursConservationJournal(int32_t Valeur) {
  return ChangerEntier(JoursConservationJournal, Valeur, CM_MODIFIER_JOURSCONSERVATIONJOURNAL);
}

// There is no value to compare or store, so `ChangerParametre` is bypassed and the command code is
// pushed and popped by hand around the deletion.
bool SupprimerJournauxInutilesCommande() {
  EmpilerCommande(CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES);
  if (GJournal) GJournal->SupprimerJournauxInutiles();
  DepilerCommande();
  return true;
}

bool ExecuterCommandeParametresGeneraux(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre) {
  switch (Requete) {
    case CM_MODIFIER_PREMIEREDATE:
    case CM_MODIFIER_DOMAINEVERROUILLAGE:
    case CM_MODIFIER_CLOTUREAUTOMATIQUE:
    case CM_MODIFIER_LIENSELONAUTRESCLASSES:
    case CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL:
    // Returning here keeps the header from being written a second time at the end of this
    // function. Without an instance the write is done here, so the request still ends with a saved
    // header.
    case CM_MODIFIER_ACTIVATIONMODULESETCURSUS:
      // The instance writes the header itself, whatever the outcome.
      if (ParametresBase) return ExecuterCommandeParametresBase(Requete, Valeur, Taille, Parametre);
      EcrirePreferences();
      return false;
    default:
      break;
  }

  // Everything is read before anything changes.
  TLecteurRequete Lecteur(Parametre, Taille);
  // The word is reinterpreted as signed: 0xFFFFFFFF gives -1. No range is checked here.
  const auto V = static_cast<int32_t>(Valeur);
  // Tells whether the code was handled, not whether the value changed: the setters' answers are
  // ignored, so a request repeating the held value still gets True.
  bool Traite = true;
  switch (Requete) {
    case CM_MODIFIER_NOMETABLISSEMENTSPR:
      // The reader's call is the setter's argument, so it completes, or throws, before the setter
      // starts. A throw also leaves before the final `EcrirePreferences`.
      SetNomEtablissementSPR(Lecteur.ChaineCourte(LongueurNomEtablissementSPR));
      break;
    case CM_MODIFIER_APPORTPROFESSEURANNUEL:
      SetApportProfesseurAnnuel(Lecteur.Booleen());
      break;
    case CM_MODIFIER_APPORTPROFESSEURPARDEFAUT:
      SetApportProfesseurParDefaut(Lecteur.Entier());
      break;
    case CM_MODIFIER_NBMOISPROFESSEURPARDEFAUT:
      SetNbMoisProfesseurParDefaut(Lecteur.Entier());
      break;
    case CM_MODIFIER_T3MINHSPROFESSEUR:
      SetT3MinHSProfesseur(Lecteur.Entier());
      break;
    case CM_MODIFIER_CYCLET1PROFESSEUR:
      SetCycleT1Professeur(Lecteur.Entier());
      break;
    case CM_MODIFIER_SEUILHSSPROFESSEUR:
      SetSeuilHSSProfesseur(Lecteur.Entier());
      break;
    case CM_MODIFIER_MAXHSSPROFESSEUR:
      SetMaxHSSProfesseur(Lecteur.Entier());
      break;
    case CM_MODIFIER_SEUILHSAPROFESSEUR:
      SetSeuilHSAProfesseur(Lecteur.Entier());
      break;
    case CM_MODIFIER_MAXHSAPROFESSEUR:
      SetMaxHSAProfesseur(Lecteur.Entier());
      break;
    case CM_MODIFIER_PLACEDEMIJOURNEE:
      SetPlaceDemiJournee(V);
      break;
    case CM_MODIFIER_ESPACEMENTMINIMUM_CLASSE:
      SetEspacementMinimumClasse(V);
      break;
    case CM_MODIFIER_ESPACEMENTMINIMUM_PROFESSEUR:
      SetEspacementMinimumProfesseur(V);
      break;
    case CM_MODIFIER_FICHIERRACINEHTML:
      // Without an instance the answer is False, yet the text is still read, so data too short
      // throw in both cases.
      Traite = ParametresBase != nullptr;
      SetFichierRacineHTML(Lecteur.ChaineCourte(LongueurNomEtablissementSPR));
      break;
    case CodeMarquageSemainesModifiees:
      SetMarquageSemainesModifiees(Lecteur.Booleen());
      break;
    case CM_MODIFIER_GESTIONPARELEVES:
      SetGestionParEleves(Lecteur.Booleen());
      break;
    case CM_MODIFIER_GESTIONEFFECTIF:
      SetGestionEffectif(Lecteur.Booleen());
      break;
    case CM_MODIFIER_CONSERVERTRACE:
      SetConserverTrace(Lecteur.Booleen());
      break;
    case CM_MODIFIER_JOURSCONSERVATIONJOURNAL:
      SetJoursConservationJournal(Lecteur.Entier());
      break;
    case CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES:
      SupprimerJournauxInutilesCommande();
      break;
    default:
      Traite = false;
  }
  EcrirePreferences();
  return Traite;
}

// The usual pairing is to keep the returned pointer and register it again when done, which lets
// registrations nest if they are undone in reverse order.
ICascadesParametresGeneraux* EnregistrerCascadesParametresGeneraux(ICascadesParametresGeneraux* Cascades) {
  return std::exchange(GCascadesParametres, Cascades);
}

IJournalModifications* EnregistrerJournalModifications(IJournalModifications* Journal) {
  return std::exchange(GJournal, Journal);
}

void JournaliserModification(uint8_t Genre, CodeCommandeModification Code, std::span<const uint32_t> Ensemble) {
  if (GJournal) GJournal->JournaliserModification(Genre, Code, Ensemble);
}

void JournaliserCommande(CodeCommandeModification Code) {
  if (GJournal) GJournal->JournaliserCommande(Code);
}

void InitialiserUniteParametresGeneraux() {
  TracerModule("Initialisation du module ParametresGeneraux.");
  InitialiserParametresGeneraux();
  OctetReserveParametresGeneraux = 0;
  MarquageSemainesModifiees = true;
  GestionParEleves = false;
  GestionEffectif = true;
  // Uses the grid's current size, so the grid dimensions must be set before this unit starts.
  PlaceDemiJournee = NombrePlacesParJour / 2;
}

void FinaliserUniteParametresGeneraux() {
  TracerModule("Finalisation du module ParametresGeneraux.");
  NomEtablissementSPR.clear();
  // `clear` alone keeps the buffer; this asks for it to be released at the unit's stop instead of
  // at the end of the program.
  NomEtablissementSPR.shrink_to_fit();
}

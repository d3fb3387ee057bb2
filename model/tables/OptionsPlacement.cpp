/*
 * Holds the current placement weights and builds, from the default weights, the range of values
 * each criterion may take. Changes made by command are broadcast, while the unit's start fills the
 * weights silently and then builds the ranges. Each range keeps a pointer into `OptionsPlacement`
 * and a function that stores a value there with the right sign, so a loop over the ranges need not
 * know which criteria penalise.
 */
#include "model/tables/OptionsPlacement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "model/tables/ChangementParametre.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/LecteurRequete.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

std::array<int32_t, NombreOptionsPlacement> OptionsPlacement = OptionsParDefaut;
std::array<TypeCritereBoucle, NombreCriteresBoucle> CriteresBoucle;
std::array<int32_t, NombreCriteresBoucle> NombreValeursCritere{};
int64_t NombreCombinaisons = 0;
int64_t CombinaisonCourante = 0;

namespace {

void AffecterTel(int32_t& Option, int32_t Valeur) {
  Option = Valeur;
}
void AffecterOppose(int32_t& Option, int32_t Valeur) {
  // Negating INT32_MIN would overflow, so it becomes the nearest value, INT32_MAX.
  Option = Valeur == INT32_MIN ? INT32_MAX : -Valeur;
}

// Criterion i + 1 weighs option i + 1; a penalising one keeps its weight as a positive range.
struct TypeDefinitionCritere {
  const char* Cle;
  bool Penalisant;
  int32_t Fin;  // 0: the default itself
  int32_t Pas;
};
// The order matters: `InitialiserCriteresBoucle` ties entry i to option i + 1, so a moved line
// would vary another criterion's weight.
constexpr TypeDefinitionCritere DefinitionsCriteres[NombreCriteresBoucle] = {
    {CLE("SupBouclFavoriserDHLibres"), false, 300, 50},
    {CLE("SupBouclPenaliserTrousProfesseur"), true, 600, 50},
    {CLE("SupBouclPenaliserTrousClasse"), true, 0, 1},
    {CLE("SupBouclFavoriserJourneesLibres"), false, 0, 1},
    {CLE("SupBouclLaisserTrousDH"), true, 0, 1},
    {CLE("SupBouclFavoriserVoeuxRessource"), false, 0, 1},
    {CLE("SupBouclFavoriserVoeuxCours"), false, 0, 1},
    {CLE("SupBouclRepartirMatieres"), true, 0, 1},
};

}  // namespace

int32_t CompterValeursCritere(int32_t Debut, int32_t Fin, int32_t Pas) {
  if (Pas <= 0) return 1;
  // The step need not land on the end: 30 to 300 by 50 gives 270 / 50 + 1 = 6 values, the last
  // being 280. The difference is taken in 64 bits because two Int32 bounds can lie further apart
  // than an Int32 holds.
  const int64_t Nombre = std::llabs(int64_t{Fin} - Debut) / Pas + 1;
  return static_cast<int32_t>(std::min<int64_t>(Nombre, INT32_MAX));
}

int64_t CompterCombinaisons(std::span<const int32_t> Nombres) {
  int64_t Produit = 1;
  for (const int32_t Nombre : Nombres) {
    // Tested before multiplying: a product of at most 100000 times an Int32 count still fits in 64
    // bits.
    if (Produit > CombinaisonsSansLimite) break;
    Produit *= Nombre;
  }
  return Produit;
}

bool MettreOptionsParDefaut() {
  EmpilerCommande(CM_METTRE_OPTIONS_PAR_DEFAUT);
  OptionsPlacement = OptionsParDefaut;
  MarquerBaseModifiee();
  DiffuserModification(CM_METTRE_OPTIONS_PAR_DEFAUT, 0, {}, false);
  DepilerCommande();
  return true;
}

bool ModifierOption(int32_t Indice, int32_t Valeur) {
  if (Indice < 0 || Indice >= NombreOptionsPlacement) return false;
  uint8_t Donnees[8] = {};
  Donnees[0] = static_cast<uint8_t>(Indice);
  EcrireLE<int32_t>(Donnees + 4, Valeur);
  return ChangerParametre(OptionsPlacement[Indice], Valeur, CM_MODIFIER_OPTION, 0, Donnees,
                          TypeEcritureEntete::Differee);
}

bool ExecuterCommandeOptions(uint32_t Requete, uint32_t, uint32_t Taille, const void* Parametre) {
  switch (Requete) {
    case CM_METTRE_OPTIONS_PAR_DEFAUT:
      return MettreOptionsParDefaut();
    case CM_MODIFIER_OPTION: {
      TLecteurRequete Lecteur(Parametre, Taille);
      const int32_t Indice = Lecteur.Octet();
      // Skips the unused bytes, so that the value is read from byte 4, where `ModifierOption`
      // writes it in its broadcast.
      Lecteur.Bloc(3);
      return ModifierOption(Indice, Lecteur.Entier());
    }
    default:
      return false;
  }
}

void InitialiserOptions() {
  OptionsPlacement = OptionsParDefaut;
}

void InitialiserCriteresBoucle() {
  for (int32_t i = 0; i < NombreCriteresBoucle; ++i) {
    const TypeDefinitionCritere& Definition = DefinitionsCriteres[i];
    const int32_t Defaut = OptionsParDefaut[i + 1];
    // Ranges of penalising criteria run on positive values: the default -10 of the teachers' gaps
    // starts at 10, and `AffecterOppose` turns it back to -10 when storing.
    const int32_t Debut = Definition.Penalisant ? -Defaut : Defaut;
    TypeCritereBoucle& Critere = CriteresBoucle[i];
    Critere.Nom = Traduire(Definition.Cle);
    // This is the option in use, not a copy: storing through it changes the weight at once,
    // without command or broadcast.
    Critere.Option = &OptionsPlacement[i + 1];
    Critere.Debut = Debut;
    Critere.Fin = Definition.Fin != 0 ? Definition.Fin : Debut;
    Critere.Pas = Definition.Pas;
    Critere.Reserve = 0;
    Critere.Affecter = Definition.Penalisant ? AffecterOppose : AffecterTel;
    NombreValeursCritere[i] = CompterValeursCritere(Critere.Debut, Critere.Fin, Critere.Pas);
  }
  // With the present table only the first two criteria vary, with 6 and 12 values, which makes 72
  // combinations.
  NombreCombinaisons = CompterCombinaisons(NombreValeursCritere);
  CombinaisonCourante = 0;
}

void InitialiserUniteOptionsPlacement() {
  TracerModule("Initialisation du module OptionsPlacement.");
  InitialiserOptions();
  InitialiserCriteresBoucle();
}

void FinaliserUniteOptionsPlacement() {
  TracerModule("Finalisation du module OptionsPlacement.");
  CriteresBoucle = {};
}

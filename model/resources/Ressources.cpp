/*
 * Holds the table of resources (teachers, classes, groups, parts and rooms), converts its rows
 * between memory and disk, and creates new ones. On a load, the registration picks a layout by
 * base version and each row goes through LireDispositionRessource, which turns stored identifiers
 * into record numbers; ConvertirEcritureRessources does the reverse in the current layout. Almost
 * everything works through one shared current row, so code that moves it saves the position with
 * Empiler and gives it back with Depiler. CreerRessource fills that row, inserts it, then has the
 * related tables completed. InitialiserUniteRessources and FinaliserUniteRessources bracket the
 * use of the unit.
 */
#include "model/resources/Ressources.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/CommandesEleves.h"
#include "model/resources/CommandesRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Civilites.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SaisieIndisponibilites.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// Constant initialization, so the table object is ready before any dynamic initializer runs. Its
// store and indexes come later, from CreerTableRessources.
constinit TTableUnite<TypeRessource> TableRessources(CT_RES);
// While true, RessourceCouranteEstVierge accepts only the first row of a kind as its blank one.
bool VerificationBaseEnCours = false;

namespace {

// Raw disk row, handed to the registration as the buffer for this table.
uint8_t GTamponRessources[TailleLigneRessource];
// Optional hook run after a row is read; null means nothing to do.
TypeAjouterRessource GAjouterAMettreAJour = nullptr;
// The site control in force before this unit's own, kept so that finalisation can put it back.
TypeSiteNomme GControleSiteRessourcesAvant = nullptr;

// The statuses' nearest to this ratio stands for a status the file lost.
constexpr double RapportStatutParDefaut = 4887;

// Highest resource number given out so far. Returned by reference because loading and creation
// both raise it.
uint32_t& CompteurTableRessources() {
  return CompteursTables[CompteurRessources];
}

// The record of the row that Trouver finds for Ident in the table of Unite, 0 when none; its position
// kept.
template <class F>
uint32_t ChercherReferenceRessource(TTableUniteBase& Unite, F&& Trouver, uint32_t Ident) {
  // Leaves before the position is pushed, so there is nothing to pop on this path.
  if (!Unite.Existe()) return 0;
  Unite.Empiler();
  // The record number must be taken before Depiler, which returns to the earlier row.
  const uint32_t Numero = Trouver(Ident) ? Unite.NumeroCourant() : 0;
  Unite.Depiler();
  return Numero;
}

// A reference of the file that names no row was replaced: a base being read is then modified.
void ReferenceRessourceRemplacee() {
  // Marking the base modified lets the replacement be saved. Outside a load the same conversion
  // code may run on a single row and must not touch that mark.
  if (LectureTablesEnCours) MarquerBaseModifiee();
}

// The disk layouts of a row by base version, the oldest first, the current one last. Offsets of the
// row; Absent where a layout lacks the field (zero or empty then, or the value a rule gives).
using disposition::Absent;
// How the word at Statut is to be understood: early layouts hold no status, the next ones a ratio
// to match, later ones an identifier.
enum class TypeLectureStatut : uint8_t {
  Defaut,     // the default status
  Proche100,  // nearest to 100 times a stored value
  Proche,     // nearest to a stored value
  Ident,      // the status's identifier, else nearest to 4887
};
// One row of the layout table below. Conversions find a field only through these offsets, so
// supporting another layout is mostly a matter of adding a line, not code.
struct TypeDispositionRessource {
  // The bound itself is excluded: a base at exactly 2.0.15 is no longer read by the first layout
  // but by the second.
  TypeBorneVersion Borne;  // read for bases older than this (the current layout: none)
  uint32_t Taille;
  uint16_t Identifiant, Nom, Code, Genre, EffectifSaisi, EffectifSaisiParEleves, EffectifCalcule,
      HorsEnseignement, MaxHeuresJour, MaxHeuresHebdo, IdentPartition, DomaineModifie, Proprietaire;
  // When false, the offset still matters: its presence tells that a second word follows kind field
  // A. In those layouts it equals ChampA + 5, for instance 68 + 5 = 73.
  bool ProprietaireTousGenres;  // else rooms only, from the byte after the protection flag
  // ChampA changes meaning with the kind: service figure for a teacher, number of rooms for a
  // room, calendar identifier for the others. The words at ChampA + 4 and + 8 are shared between
  // kinds in the same way.
  uint16_t Numero, ChampA, Civilite;
  TypeLectureStatut LectureStatut;
  // Either a ratio or an identifier, depending on LectureStatut.
  uint16_t Statut;
  // Teacher figures (`QuotiteService` is kind field A): Absent for T1 means equal to the service,
  // for the two maxima taken from the status, for T2 recomputed from T1 by the status.
  uint16_t QuotiteT1, QuotiteT1MaxHebdo, QuotiteT1MaxCycle, QuotiteT2, QuotiteT3, NombreMois, QuotiteMensuelle,
      ModeCalculHS;
  // The personal fields (`Prenom` of every kind); without them, a teacher's one name is split.
  uint16_t MotDePasse, Prenom, Email, NomJeuneFille, Adresse1, Adresse2, CodePostal, Ville, TelFixe, TelPortable,
      Date;
};
using disposition::X;
using LS = TypeLectureStatut;
// clang-format off
constexpr TypeDispositionRessource DispositionsRessource[] = {
  // bound      size  id  nom code kind saisi /el calc hors jour hebdo part  dom  own  all   num  A   civ  status      T1  MxH  MxC  T2   T3  mois mens  HS   mdp  pre  email njf  ad1  ad2  cp  ville tf   tp  date
  {{2, 0, 15},   76,  X,  0, 31,  56,  48,  X,  X,   X,   X,   X,    X,   X,   X, false,  X,  60,  64, LS::Defaut,   X,  X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 17},   80,  X,  0, 31,  60,  48,  X,  X,  56,   X,   X,    X,   X,   X, false,  X,  64,  68, LS::Defaut,   X,  X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 86},   84,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68,  72, LS::Defaut,   X,  X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 87},   84,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68,  72, LS::Proche100, 76, X,  X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 91},   84,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68,  72, LS::Proche,   76,  X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 92},   96,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68,  84, LS::Proche,   88, 72,   X,   X,   X,  80,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 96},  100,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68,  88, LS::Proche,   92, 72,   X,   X,   X,  80,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 104}, 104,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68,  92, LS::Proche,   96, 72,   X,   X,   X,  84,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 108}, 116,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68, 104, LS::Proche,  108, 72,   X,   X,   X,  84,  92,  96, 100,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{2, 0, 113}, 120,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68, 108, LS::Proche,  112, 72,   X,   X,   X,  88,  96, 100, 104,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{3, 0, 0},   120,  X,  0, 31,  64,  48,  X,  X,  56,  60,   X,    X,   X,  73, false,  X,  68, 108, LS::Ident,   112, 72,   X,   X,   X,  88,  96, 100, 104,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{3, 0, 3},   128,  X,  0, 31,  72,  52,  X,  X,  60,  64,  68,   44,   X,  81, false,  X,  76, 116, LS::Ident,   120, 80,  84,  88,  92,  96, 104, 108, 112,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{3, 0, 31},  136,  X,  0, 31,  80,  52,  X,  X,  60,  64,  68,   44,   X,  89, false,  X,  84, 124, LS::Ident,   128, 88,  92,  96, 100, 104, 112, 116, 120,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X,   X},
  {{3, 1, 6},   252,  X,  0, 31,  80,  52,  X,  X,  60,  64,  68,   44,  72,  89, false,  X,  84, 124, LS::Ident,   128, 88,  92,  96, 100, 104, 112, 116, 120, 136, 167, 198,   X,   X,   X,   X,   X,   X,   X,   X},
  {{3, 1, 14},  248,  X,  0, 31,  80,  52,  X,  X,  60,  64,  68,   44,  72,  89, false,  X,  84, 120, LS::Ident,   124, 88,  92,  96, 100, 104, 108, 112, 116, 132, 163, 194,   X,   X,   X,   X,   X,   X,   X,   X},
  {{3, 1, 99},  256,  X,  0, 31,  88,  52,  X,  X,  60,  64,  68,   44,  72,  79, true,  84,  92, 128, LS::Ident,   132, 96, 100, 104, 108, 112, 116, 120, 124, 140, 171, 202,   X,   X,   X,   X,   X,   X,   X,   X},
  {{4, 0, 3},   268,  X,  0, 31, 100,  56, 60, 64,  72,  76,  80,   48,  84,  91, true,  96, 104, 140, LS::Ident,   144, 108, 112, 116, 120, 124, 128, 132, 136, 152, 183, 214,   X,   X,   X,   X,   X,   X,   X,   X},
  {{4, 0, 6},   480,  X,  0, 31,  96,  56,  X, 60,  68,  72,  76,   48,  80,  87, true,  92, 100, 136, LS::Ident,   140, 104, 108, 112, 116, 120, 124, 128, 132, 148, 179, 210, 261, 292, 353, 414, 420, 424, 445, 472},
  {{4, 0, 9},   480,  X,  0, 31,  96,  56,  X, 60,  68,  72,  76,   48,  80,  87, true,  92, 100, 136, LS::Ident,   140, 104, 108, 112, 116, 120, 124, 128, 132, 148, 179, 210, 261, 292, 353, 414, 420, 424, 445, 472},
  {{4, 0, 99},  560,  0, 81, 112, 180, 140,  X, 144, 152, 156, 160, 132, 164, 171, true, 176, 184, 220, LS::Ident,   224, 188, 192, 196, 200, 204, 208, 212, 216, 232, 263, 294, 345, 376, 437, 498, 504, 508, 529, 552},
  // the current layout
  {{},          560,  0, 81, 112, 180, 140,  X, 144, 152, 156, 160, 132, 164, 171, true, 176, 184, 220, LS::Ident,   224, 188, 192, 196, 200, 204, 208, 212, 216, 228, 259, 290, 341, 372, 433, 494, 500, 504, 525, 552},
};
// clang-format on
constexpr size_t NombreDispositionsAnciennesRessource = std::size(DispositionsRessource) - 1;
// Ties the last line of the table, used for reading, to the constants used for writing, so that a
// change on one side alone stops the build. A layout inserted before the last one also shifts the
// count of 20 and may shift the positions named below.
static_assert(NombreDispositionsAnciennesRessource == 20 &&
              DispositionsRessource[20].Genre == disque_ressource::Genre &&
              DispositionsRessource[20].Statut == disque_ressource::Statut &&
              DispositionsRessource[20].MotDePasse == disque_ressource::MotDePasse &&
              DispositionsRessource[20].Date == disque_ressource::Date &&
              DispositionsRessource[20].Ville == disque_ressource::Ville);
// The last two layouts both take 560 bytes but place the personal fields 4 bytes apart (228
// against 232 for the password), so the size alone cannot tell them apart; the version must.
constexpr size_t PositionActuelleRessource = NombreDispositionsAnciennesRessource;
// The layout the registration chose: the current one unless an older base is read.
size_t GDispositionRessource = PositionActuelleRessource;

// The positions in DispositionsRessource of the layouts with particular rules.
constexpr size_t ProtectionDepuis2048Debut = 2, ProtectionDepuis2048Fin = 4;  // layouts read by 2.0.48 or later
// Layouts 17 and 18 have identical offsets. They are separate lines only because this byte is
// taken from the row from 18 on, while older rows get 1.
constexpr size_t LiensDepuis = 18;                                             // `LiensSelonEleves` read

// A teacher's name of an older layout: capitals, blanks and hyphens from the left are the name; the
// cut goes back to the last blank before the first other character, the rest is the first name. A
// name of capitals only, or without a blank before its first other character, stays whole.
void SeparerNomPrenom(TypeRessource& R) {
  // The length byte comes from a file, so it is capped at the capacity of the field before it
  // bounds the loops.
  const size_t Longueur = std::min<size_t>(R.Nom[0], LongueurNomRessource);
  const uint8_t* C = R.Nom + 1;
  // Index of the first character that is not a plain capital, blank or hyphen. Accented letters
  // are outside A to Z and end the run too.
  size_t i = 0;
  while (i < Longueur && ((C[i] >= 'A' && C[i] <= 'Z') || C[i] == ' ' || C[i] == '-')) ++i;
  // Also the way out for an empty name, where both are 0.
  if (i == Longueur) return;
  // The run takes in the initial of the first name, hence the walk back. For "DUPONT Jean", i
  // stops at 8 on the 'e', and Blanc goes back to 7, just after the blank.
  size_t Blanc = i;
  while (Blanc > 0 && C[Blanc - 1] != ' ') --Blanc;
  if (Blanc == 0) return;
  // Copied out before the name field is cleared, since the clearing wipes these very bytes. In the
  // example, 11 - 7 = 4 characters, "Jean".
  const std::string Prenom(reinterpret_cast<const char*>(C + Blanc), Longueur - Blanc);
  // Drops the blank found and any run of blanks before it: Fin is 6 in the example, leaving
  // "DUPONT". A name that starts with its only blank ends up empty.
  size_t Fin = Blanc - 1;
  while (Fin > 0 && C[Fin - 1] == ' ') --Fin;
  R.Nom[0] = static_cast<uint8_t>(Fin);
  // Zeroes the tail so that no letters of the first name linger behind the shorter name.
  std::memset(R.Nom + 1 + Fin, 0, LongueurNomRessource - Fin);
  R.Prenom[0] = static_cast<uint8_t>(Prenom.size());
  std::memcpy(R.Prenom + 1, Prenom.data(), Prenom.size());
}

using disposition::Chaine;
using disposition::Entier;

// Expects R reset and its name already read: the civility depends on the name being filled, and
// the split works on it. The status is settled before the figures, because missing figures are
// taken from it.
void LireProfesseur(const uint8_t* T, const TypeDispositionRessource& L, TypeRessource& R) {
  R.QuotiteService = Entier(T, L.ChampA);
  if (L.Civilite != Absent) {
    const uint32_t Civilite = LireLE<uint32_t>(T + L.Civilite);
    // A nameless teacher, such as the blank one, keeps civility 0 whatever the row holds.
    if (Civilite != 0 && R.Nom[0] != 0) {
      // An identifier that matches no civility leaves 0, and the loss is reported as a replaced
      // reference. A stored 0 never gets here, as it simply means none.
      R.Civilite = ChercherReferenceRessource(
          TableCivilites, [](uint32_t I) { return TrouverCivilite(static_cast<int32_t>(I)); }, Civilite);
      if (R.Civilite == 0) ReferenceRessourceRemplacee();
    }
  }
  switch (L.LectureStatut) {
    case LS::Defaut:
      // Nothing is stored to look up, so the identifier passed is a dummy the lambda ignores.
      R.Statut = ChercherReferenceRessource(
          TableStatutsProfesseurs, [](uint32_t) { return TrouverStatutProfesseurParDefaut(); }, 0);
      break;
    case LS::Proche100:
      // Brings the stored ratio to the scale of later layouts: a stored 48 is matched as 4800.
      R.Statut = ChercherStatutProfesseurProche(100.0 * Entier(T, L.Statut));
      break;
    case LS::Proche:
      R.Statut = ChercherStatutProfesseurProche(Entier(T, L.Statut));
      break;
    case LS::Ident:
      R.Statut = ChercherReferenceRessource(TableStatutsProfesseurs, TrouverStatutProfesseur,
                                            LireLE<uint32_t>(T + L.Statut));
      // The status is gone from its table: the nearest one stands in, and the base counts as
      // modified so that the new reference reaches the file.
      if (R.Statut == 0) {
        R.Statut = ChercherStatutProfesseurProche(RapportStatutParDefaut);
        ReferenceRessourceRemplacee();
      }
      break;
  }
  // Without a T1 of its own, the whole service counts as T1.
  R.QuotiteT1 = L.QuotiteT1 == Absent ? R.QuotiteService : Entier(T, L.QuotiteT1);
  R.QuotiteT1MaxHebdo = Entier(T, L.QuotiteT1MaxHebdo);
  R.QuotiteT1MaxCycle = Entier(T, L.QuotiteT1MaxCycle);
  R.QuotiteT2 = Entier(T, L.QuotiteT2);
  // The cycle maximum needs no test here, since the layouts that lack it are the ones that lack
  // the weekly maximum. Without a status, the missing figures stay 0.
  if ((L.QuotiteT1MaxHebdo == Absent || L.QuotiteT2 == Absent) && R.Statut != 0 && TableStatutsProfesseurs.Existe()) {
    // Figures the layout lacks come from the status.
    TableStatutsProfesseurs.Empiler();
    // The position moves to the teacher's status, because both the figures and the rounding below
    // depend on the current status row.
    if (XiAllerA(TableStatutsProfesseurs.Magasin(), R.Statut)) {
      const TypeStatutProfesseur& S = TableStatutsProfesseurs.Ligne();
      if (L.QuotiteT1MaxHebdo == Absent) R.QuotiteT1MaxHebdo = S.MaxT1Semaine;
      if (L.QuotiteT1MaxCycle == Absent) R.QuotiteT1MaxCycle = S.MaxT1Cycle;
      // The rounding takes no status argument, so it has to run before Depiler brings back the
      // earlier row. T1 must be final by now.
      if (L.QuotiteT2 == Absent) R.QuotiteT2 = static_cast<int32_t>(ArrondirSelonStatutProfesseur(R.QuotiteT1));
    }
    TableStatutsProfesseurs.Depiler();
  }
  R.QuotiteT3 = Entier(T, L.QuotiteT3);
  // A layout without the number of months stands for a full year.
  R.NombreMois = L.NombreMois == Absent ? 12 : Entier(T, L.NombreMois);
  R.QuotiteMensuelle = Entier(T, L.QuotiteMensuelle);
  if (L.ModeCalculHS != Absent) R.ModeCalculHS = T[L.ModeCalculHS];
  // The absence of a first name marks the layouts without personal fields. Where there is one,
  // LireDispositionRessource has already read it, as it does for every kind.
  if (L.Prenom == Absent) {
    // The split comes first, so that the password copied next is the name alone, without the first
    // name. CreerRessource starts a new teacher the same way.
    SeparerNomPrenom(R);
    std::memcpy(R.MotDePasse, R.Nom, sizeof R.Nom);
  } else {
    Chaine(R.MotDePasse, T, L.MotDePasse);
    Chaine(R.Email, T, L.Email);
  }
  Chaine(R.NomJeuneFille, T, L.NomJeuneFille);
  Chaine(R.Adresse1, T, L.Adresse1);
  Chaine(R.Adresse2, T, L.Adresse2);
  Chaine(R.CodePostal, T, L.CodePostal);
  // Zero means no town and skips the lookup; otherwise the stored identifier becomes a record
  // number.
  if (const uint32_t Ville = static_cast<uint32_t>(Entier(T, L.Ville)); Ville != 0) R.Ville = ChercherLieu(Ville);
  Chaine(R.TelFixe, T, L.TelFixe);
  Chaine(R.TelPortable, T, L.TelPortable);
  // Raw bytes, copied without interpretation in both directions.
  if (L.Date != Absent) std::memcpy(R.Date, T + L.Date, sizeof R.Date);
}

// The row T of layout Position into R; a load (Lecture) raises the resources' counter to its number.
bool LireDispositionRessource(const uint8_t* T, uint32_t Ident, size_t Position, TypeRessource& R,
                     bool Lecture = true) {
  // Common part first, then the fields of the kind. Genre and Nom have to be set before the
  // switch, which branches on the one and passes the other on to LireProfesseur.
  const TypeDispositionRessource& L = DispositionsRessource[Position];
  const bool ActuelleRessource = Position == PositionActuelleRessource;
  // R is often the shared current row. Clearing it keeps values of the previous row out of fields
  // that this layout or kind does not set.
  R = TypeRessource{};
  R.Ident = static_cast<int32_t>(Ident);
  R.Genre = T[L.Genre];
  Chaine(R.Identifiant, T, L.Identifiant);
  Chaine(R.Nom, T, L.Nom);
  Chaine(R.Code, T, L.Code);
  Chaine(R.Prenom, T, L.Prenom);
  R.IdentPartition = Entier(T, L.IdentPartition);
  // Only the layout for bases older than 4.0.3 stores two headcounts; managing by students picks
  // the one at offset 60 rather than 56.
  const uint16_t Saisi =
      L.EffectifSaisiParEleves != Absent && GestionParEleves ? L.EffectifSaisiParEleves : L.EffectifSaisi;
  R.EffectifSaisi = Entier(T, Saisi);
  R.EffectifCalcule = Entier(T, L.EffectifCalcule);
  // Meaningful for parts only; for the other kinds the field stays 0, and the writer applies the
  // same test.
  if (R.Genre == GR_Partie && L.HorsEnseignement != Absent) R.HorsEnseignement = T[L.HorsEnseignement];
  R.MaxHeuresJour = Entier(T, L.MaxHeuresJour);
  R.MaxHeuresHebdo = Entier(T, L.MaxHeuresHebdo);
  if (L.DomaineModifie != Absent) R.DomaineModifie = LireDomaineSemaines(T + L.DomaineModifie);
  // Older layouts keep an owner for rooms alone; it is read further down with the protection flag.
  if (L.ProprietaireTousGenres) Chaine(R.Proprietaire, T, L.Proprietaire);
  if (L.Numero != Absent) {
    R.Numero = LireLE<uint32_t>(T + L.Numero);
    // Keeps the counter at the highest number met, so that new resources come after it. With a
    // counter of 7, a row numbered 12 raises it to 12 and a row numbered 5 leaves it.
    if (Lecture && CompteurTableRessources() < R.Numero) CompteurTableRessources() = R.Numero;
  } else {
    // Rows without a stored number are numbered in reading order, which keeps the unique number
    // index satisfied. A read outside a load takes none and leaves 0.
    R.Numero = Lecture ? ++CompteurTableRessources() : 0;
  }
  // Read as unsigned because it serves as an identifier for most kinds; rooms convert it back.
  const uint32_t A = static_cast<uint32_t>(Entier(T, L.ChampA));
  const bool MotApresA = L.Proprietaire != Absent;  // the word after kind field A: from the third layout
  switch (R.Genre) {
    case GR_Professeur:
      LireProfesseur(T, L, R);
      break;
    case GR_Salle: {
      R.NombreSalles = static_cast<int32_t>(A);
      // Layouts 2 to 4 have room for these bytes, but they count only in bases from 2.0.48 on. A
      // 2.0.20 base is read by layout 2, yet its protection stays 0 and its owner empty.
      const bool Lue = MotApresA && !(Position >= ProtectionDepuis2048Debut && Position <= ProtectionDepuis2048Fin &&
                                      VersionAnterieureA(VersionBaseCourante, 2, 0, 48, 0, 3));
      if (Lue) {
        // With field A at 68, the flag is at 72 and the owner starts at 73.
        R.Protection = T[L.ChampA + 4];
        if (!L.ProprietaireTousGenres) CopierChaineCourte(R.Proprietaire, T + L.ChampA + 5);
      }
      if (ActuelleRessource) {
        // Only the current layout stores a site. An identifier other than 0 that is not found
        // counts as a replaced reference; a stored 0 does not.
        const int32_t Site = LireLE<int32_t>(T + L.ChampA + 8);
        if (!InstanceSites().SiteOuDefaut(Site, R.Site, R.Genre) && Site != 0) ReferenceRessourceRemplacee();
      } else {
        // Older rows know no site, so this is a default and not a replacement: the base is not
        // marked.
        R.Site = InstanceSites().SiteParDefaut(R.Genre);
      }
      break;
    }
    default: {  // groups, classes, parts
      // A stored 0 leaves the resource without a calendar; only an identifier that finds nothing
      // falls back to calendar record 1.
      if (A != 0) {
        R.Calendrier = ChercherReferenceRessource(TableCalendriers, TrouverCalendrier, A);
        if (R.Calendrier == 0) {
          R.Calendrier = 1;
          ReferenceRessourceRemplacee();
        }
      }
      // The first two layouts have no word here, and reading it would pick up bytes of another
      // field.
      if (MotApresA) {
        if (const uint32_t B = LireLE<uint32_t>(T + L.ChampA + 4); B != 0) {
          R.Cursus = ChercherReferenceRessource(TableCursus, TrouverCursus, B);
          if (R.Cursus == 0) ReferenceRessourceRemplacee();
        }
      }
      R.LiensSelonEleves = Position >= LiensDepuis ? T[L.ChampA + 8] : 1;
      break;
    }
  }
  return true;
}

// Converter for rows in the current layout. A deletion has no row content to convert, so it
// succeeds at once.
bool ConvertirLectureRessources(const uint8_t* T, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  return LireDispositionRessource(T, Ident, PositionActuelleRessource, RessourceCourante());
}

// One converter for all the older layouts; the registration has set GDispositionRessource to the
// position of the one to use.
bool ConvertirLectureAncienneRessources(const uint8_t* T, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  return LireDispositionRessource(T, Ident, GDispositionRessource, RessourceCourante());
}

// Counterpart of LireDispositionRessource for the current layout only: an older base is thus
// written back in the new form. Any offset or condition changed here needs the same change in the
// reader.
bool ConvertirEcritureRessources(void*, uint8_t* T, uint32_t Ident, int32_t Operation) {
  namespace D = disque_ressource;
  if (Operation == OperationSuppression) return true;
  TypeRessource& R = RessourceCourante();
  PoserChaineCourte(T + D::Identifiant, R.Identifiant);
  PoserChaineCourte(T + D::Nom, R.Nom);
  PoserChaineCourte(T + D::Code, R.Code);
  // Every kind: the unique index holds the first name, so the file must keep it.
  PoserChaineCourte(T + D::Prenom, R.Prenom);
  PoserChaineCourte(T + D::Proprietaire, R.Proprietaire);
  EcrireLE<int32_t>(T + D::IdentPartition, R.IdentPartition);
  EcrireLE<int32_t>(T + D::EffectifSaisi, R.EffectifSaisi);
  EcrireLE<int32_t>(T + D::EffectifCalcule, R.EffectifCalcule);
  // The reader ignores this byte for other kinds, so it is written for parts alone.
  if (R.Genre == GR_Partie) T[D::HorsEnseignement] = R.HorsEnseignement;
  EcrireLE<int32_t>(T + D::MaxHeuresJour, R.MaxHeuresJour);
  EcrireLE<int32_t>(T + D::MaxHeuresHebdo, R.MaxHeuresHebdo);
  std::memcpy(T + D::DomaineModifie, R.DomaineModifie.Octets, sizeof R.DomaineModifie.Octets);
  EcrireLE<uint32_t>(T + D::Numero, R.Numero);
  T[D::Genre] = R.Genre;
  switch (R.Genre) {
    case GR_Professeur: {
      // ChampA, ChampB and ChampC are the same bytes for all kinds; the Genre written above tells
      // the reader how to take them.
      EcrireLE<int32_t>(T + D::ChampA, R.QuotiteService);
      EcrireLE<int32_t>(T + D::ChampB, R.QuotiteT1);
      EcrireLE<int32_t>(T + D::ChampC, R.QuotiteT1MaxHebdo);
      EcrireLE<int32_t>(T + D::QuotiteT1MaxCycle, R.QuotiteT1MaxCycle);
      EcrireLE<int32_t>(T + D::QuotiteT2, R.QuotiteT2);
      EcrireLE<int32_t>(T + D::QuotiteT3, R.QuotiteT3);
      EcrireLE<int32_t>(T + D::NombreMois, R.NombreMois);
      EcrireLE<int32_t>(T + D::QuotiteMensuelle, R.QuotiteMensuelle);
      T[D::ModeCalculHS] = R.ModeCalculHS;
      // Same test on the name as in LireProfesseur, so a nameless teacher has no civility on
      // either side.
      if (R.Civilite != 0 && R.Nom[0] != 0)
        EcrireLE<int32_t>(T + D::Civilite, TableCivilites.IdentDe(R.Civilite, offsetof(TypeCivilite, Ident)));
      // Record numbers hold in memory only. The file receives the identifier, which the load looks
      // up again.
      EcrireLE<int32_t>(T + D::Statut, TableStatutsProfesseurs.IdentDe(R.Statut, offsetof(TypeStatutProfesseur, Ident)));
      PoserChaineCourte(T + D::MotDePasse, R.MotDePasse);
      PoserChaineCourte(T + D::Email, R.Email);
      PoserChaineCourte(T + D::NomJeuneFille, R.NomJeuneFille);
      PoserChaineCourte(T + D::Adresse1, R.Adresse1);
      PoserChaineCourte(T + D::Adresse2, R.Adresse2);
      PoserChaineCourte(T + D::CodePostal, R.CodePostal);
      EcrireLE<int32_t>(T + D::Ville, R.Ville != 0 ? IdentLieu(R.Ville) : 0);
      PoserChaineCourte(T + D::TelFixe, R.TelFixe);
      PoserChaineCourte(T + D::TelPortable, R.TelPortable);
      std::memcpy(T + D::Date, R.Date, sizeof R.Date);
      break;
    }
    case GR_Salle:
      EcrireLE<int32_t>(T + D::ChampA, R.NombreSalles);
      T[D::ChampB] = R.Protection;
      // Third word after field A, where the reader of the current layout takes it at ChampA + 8.
      EcrireLE<int32_t>(T + D::ChampC, InstanceSites().IdentSite(R.Site));
      break;
    default:
      EcrireLE<int32_t>(T + D::ChampA, TableCalendriers.IdentDe(R.Calendrier, offsetof(TypeCalendrier, Ident)));
      EcrireLE<int32_t>(T + D::ChampB, TableCursus.IdentDe(R.Cursus, offsetof(TypeCursus, Ident)));
      T[D::ChampC] = R.LiensSelonEleves;
      break;
  }
  // The row in memory takes the identifier under which it was written.
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

void AjouterAMettreAJour(const uint8_t*, void*, uint32_t, int32_t) {
  if (GAjouterAMettreAJour) GAjouterAMettreAJour();
}

// Whether a room still names site row Site.
bool SiteNommeParUneSalle(uint32_t Site) {
  // Site 0 means no site, so it can never count as named.
  if (!TableRessources.Existe() || Site == 0) return false;
  void* T = TableRessources.Magasin();
  EmpilerRessourceCourante();
  bool Nomme = false;
  // Walks the whole table and stops at the first room found. The position is saved around it, as
  // the walk moves the current row.
  for (bool Ok = XiAllerAuPremier(T, 0); Ok && !Nomme; Ok = XiAllerAuSuivant(T, 0))
    Nomme = RessourceCourante().Genre == GR_Salle && RessourceCourante().Site == Site;
  DepilerRessourceCourante();
  return Nomme;
}

// The rights of creating a resource of kind Genre (groups need none).
bool PeutCreer(uint8_t Genre) {
  IDroitsRequete& Droits = DroitsRequete();
  switch (Genre) {
    case GR_Professeur:
      return Droits.PeutCreerProf();
    case GR_Classe:
      return Droits.PeutCreerDiplome();
    case GR_Partie:
    // Both kinds of part fall under the same right.
    case GR_Partie2:
      return Droits.PeutCreerTD();
    case GR_Salle:
      return Droits.PeutCreerSalle();
    default:
      return true;
  }
}

// The new part of the first family and its partition's number, for the links with the parts of its
// class in the other partitions.
struct TypeLiensNouvellePartie {
  // Record of the new part, used to recognise and skip it during the walk.
  uint32_t Partie;
  int32_t Partition;
};
bool LierSiAutrePartition(void* Argument) {
  auto* L = static_cast<TypeLiensNouvellePartie*>(Argument);
  // Parts of one partition are not linked with each other. A new part of partition 3 is linked
  // with its class's parts of partition 5, but neither with itself nor with others of partition 3.
  if (TableRessources.NumeroCourant() != L->Partie && RessourceCourante().IdentPartition != L->Partition)
    LierAvecRessourceCourante(&L->Partie);
  return false;
}

// What an ordinary new resource (current) receives: its quota row or label, a class its default
// partition, its self relation, the unavailabilities of its kind's blank resource; a part the relation
// from its class, its optional links, its class's colours and its family assignments.
void CompleterNouvelleRessource(uint32_t Ressource, uint32_t Classe, bool Liens) {
  // Kept aside because the calls below may move the current row. That is also why the record is
  // reached again before each step that works on the current row.
  const uint8_t Genre = RessourceCourante().Genre;
  if (Genre == GR_Professeur) CreerQuotitesProfesseur(Ressource);
  if (Genre == GR_Classe || EstPartie(Genre)) AffecterLibelleClasse(Ressource, "");
  if (Genre == GR_Salle) AffecterLibelleSalle(Ressource, "");
  // Needed so that the new class has a partition from the start, to which parts can later be
  // attached.
  if (Genre == GR_Classe) CreerPartition("", Ressource);
  CreerRelationRessources(Ressource, Ressource);
  if (XiAllerA(TableRessources.Magasin(), Ressource)) CopierIndisponibilitesDuModele();
  // A part created without a partition has no class, and so nothing to inherit or link.
  if (EstPartie(Genre) && Classe != 0) {
    CreerRelationRessources(Classe, Ressource);
    if (Liens && Genre == GR_Partie && XiAllerA(TableRessources.Magasin(), Ressource)) {
      // The partition number is read from the part's row, hence the move to it in the test above.
      TypeLiensNouvellePartie L{Ressource, RessourceCourante().IdentPartition};
      ParcourirPartiesDeClasse(Classe, GR_Partie, LierSiAutrePartition, &L);
    }
    // The colours are worked out from the class as current row, the families from the part: the
    // two moves are not interchangeable.
    if (XiAllerA(TableRessources.Magasin(), Classe)) AlternerCouleursPartitions();
    if (XiAllerA(TableRessources.Magasin(), Ressource)) HeriterFamillesDeClasse();
  }
}

}  // namespace

// Decodes a raw row outside a load: the identifier is not known here and stays 0, and the resource
// counter is left alone.
void LireLigneRessource(const uint8_t* Ligne, TypeRessource& R) {
  LireDispositionRessource(Ligne, 0, PositionActuelleRessource, R, false);
}

void LibererTableRessources() {
  TableRessources.Liberer();
}

// The 14 announced to Creer is the number of indexes defined below; adding one means raising it.
void CreerTableRessources() {
  if (!TableRessources.Creer(14)) return;
  void* T = TableRessources.Magasin();
  // Key parts are addresses inside this row. A search therefore consists of filling the key fields
  // of the current row and then calling XiChercher.
  TypeRessource& R = RessourceCourante();
  // One more byte than the longest text, for the length that precedes it.
  constexpr int32_t Nom = LongueurNomRessource + 1, Prenom = LongueurPrenomRessource + 1,
                    Code = LongueurCodeRessource + 1, Identifiant = LongueurIdentifiantRessource + 1;
  struct TypePartie {
    void* Champ;
    int32_t Taille;
    TypeComparaisonXi Comparer;
  };
  // The partition number appears twice because the order differs: compared as signed, a negative
  // number comes before 0; as unsigned, after all the positive ones.
  const TypePartie Genre{&R.Genre, 1, ComparerOctet}, Partition{&R.IdentPartition, 4, ComparerEntier},
      PartitionNonSignee{&R.IdentPartition, 4, ComparerCardinal}, NomR{R.Nom, Nom, ComparerChainesCourtes},
      PrenomR{R.Prenom, Prenom, ComparerChainesCourtes}, CodeR{R.Code, Code, ComparerChainesCourtes},
      IdentR{&R.Ident, 4, ComparerEntier}, EmailR{R.Email, LongueurEmailRessource + 1, ComparerChainesCourtes},
      NumeroR{&R.Numero, 4, ComparerCardinal}, IdentifiantR{R.Identifiant, Identifiant, ComparerChainesCourtes};
  const auto Definir = [&](int32_t Index, bool Unique, std::initializer_list<TypePartie> Parties) {
    XiDefinirIndex(T, Index, static_cast<int32_t>(Parties.size()), Unique);
    int32_t i = 0;
    // Key parts are numbered from 1, hence the increment before use. Their order in the list is
    // their weight in the sort.
    for (const TypePartie& P : Parties) XiDefinirPartieCle(T, Index, ++i, P.Champ, P.Taille, P.Comparer);
  };
  // Two resources may share a name as long as kind, partition, first name or code differs. It also
  // allows just one wholly empty row per kind outside partitions.
  Definir(IndexUniqueRessource, true, {Genre, Partition, NomR, PrenomR, CodeR});
  Definir(IndexCodeRessource, false, {Genre, Partition, CodeR, NomR});
  Definir(IndexIdentRessource, false, {IdentR});
  Definir(IndexPrenomRessource, false, {Genre, PrenomR, NomR});
  Definir(IndexEmailRessource, false, {Genre, EmailR});
  // Unique as well, which is why loading and creation both go through the counter.
  Definir(IndexNumeroRessource, true, {NumeroR});
  Definir(IndexNomRessource, false, {NomR});
  Definir(IndexPartitionRessource, false, {PartitionNonSignee, NomR});
  Definir(IndexGenreNomRessource, false, {Genre, NomR});
  Definir(IndexGenreIdentRessource, false, {Genre, IdentR});
  Definir(IndexGenreRessource, false, {Genre});
  Definir(IndexGenreCodeRessource, false, {Genre, CodeR});
  Definir(IndexIdentifiantRessource, false, {IdentifiantR});
  Definir(IndexGenreIdentifiantRessource, false, {Genre, IdentifiantR});
}

void EmpilerRessourceCourante() {
  TableRessources.Empiler();
}
void DepilerRessourceCourante() {
  TableRessources.Depiler();
}

bool TrouverRessource(uint32_t Ident) {
  return TableRessources.TrouverIdent(IndexIdentRessource, offsetof(TypeRessource, Ident), Ident);
}

// On success the row found becomes current; on a miss the earlier one is reloaded.
bool TrouverRessourceDeGenre(uint32_t Ident, uint8_t Genre) {
  if (!TableRessources.Existe()) return false;
  const uint32_t Avant = TableRessources.NumeroCourant();
  // The search key is written over the current row, so its own kind and identifier are lost until
  // a record is loaded again.
  RessourceCourante().Genre = Genre;
  RessourceCourante().Ident = static_cast<int32_t>(Ident);
  XiChercher(TableRessources.Magasin(), IndexGenreIdentRessource);
  if (XiResultat == XiCleEgale) return true;
  // Undoes both the move and the overwritten key fields.
  XiAllerA(TableRessources.Magasin(), Avant);
  return false;
}

uint32_t ChercherRessource(uint32_t Ident, uint8_t Genre) {
  // Rooms and groups are not looked up this way and yield 0.
  if (Genre != GR_Professeur && Genre != GR_Classe && !EstPartie(Genre)) return 0;
  return ChercherReferenceRessource(
      TableRessources, [Genre](uint32_t I) { return TrouverRessourceDeGenre(I, Genre); }, Ident);
}

int32_t IdentRessource(uint32_t Enregistrement) {
  return TableRessources.IdentDe(Enregistrement, offsetof(TypeRessource, Ident));
}

// Inverse of IdentRessource: from the identifier in the file to the record in memory.
uint32_t RessourceDIdent(uint32_t Ident) {
  return TableRessources.ChercherIdent(IndexIdentRessource, offsetof(TypeRessource, Ident), Ident);
}

// Moves the current row without saving it; callers that need their position push it first.
bool PositionnerPremiereRessourceDeGenre(uint8_t Genre) {
  if (!TableRessources.Existe()) return false;
  // Emptying the name gives the smallest key of the kind, so the search lands on its first row,
  // the blank one when it exists.
  RessourceCourante() = TypeRessource{};
  RessourceCourante().Genre = Genre;
  XiChercher(TableRessources.Magasin(), IndexGenreNomRessource);
  // A search without an exact match may stop on the next key, which can belong to another kind, or
  // run off the end and give 0. Both count as not found.
  return XiNumeroCourant(TableRessources.Magasin()) != 0 && RessourceCourante().Genre == Genre;
}

uint8_t GenreDeRessource(uint32_t Enregistrement) {
  // Read in place: the load asks it for every relation row, and moving to the record and back copies
  // a whole resource twice.
  uint8_t Genre = 0;
  // The address of the current row's Genre only tells which field to read. A record that cannot be
  // read gives 0, which is also the value of a genuine kind.
  if (!TableRessources.Existe() || !XiLireChamp(TableRessources.Magasin(), Enregistrement,
                                                &RessourceCourante().Genre, sizeof Genre, &Genre))
    return 0;
  return Genre;
}

bool RessourceExiste(uint32_t Enregistrement) {
  if (!TableRessources.Existe() || Enregistrement == 0) return false;
  EmpilerRessourceCourante();
  const bool Existe = XiAllerA(TableRessources.Magasin(), Enregistrement);
  DepilerRessourceCourante();
  return Existe;
}

// A blank resource has neither code nor name; the first name is not looked at. It serves as the
// model for its kind and so skips the completion in CreerRessource.
bool RessourceCouranteEstVierge() {
  if (TableRessources.NumeroCourant() == 0) return false;
  const TypeRessource& R = RessourceCourante();
  if (R.Genre >= NombreGenresRessources || R.Code[0] != 0 || R.Nom[0] != 0) return false;
  if (!VerificationBaseEnCours) return true;
  // Noted before the search below moves the current row, to compare the two records.
  const uint32_t Numero = TableRessources.NumeroCourant();
  EmpilerRessourceCourante();
  const bool Premiere = PositionnerPremiereRessourceDeGenre(R.Genre) && TableRessources.NumeroCourant() == Numero;
  DepilerRessourceCourante();
  return Premiere;
}

// Resets the current row in place, so whatever it held is lost. It inserts nothing; CreerRessource
// sets the names and numbers afterwards.
void InitialiserRessourceCourante(uint8_t Genre) {
  if (!TableRessources.Existe()) return;
  TypeRessource& R = RessourceCourante();
  R = TypeRessource{};
  R.Genre = Genre;
  R.DomaineModifie = TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin,
                                                       TypeDomaineHebdomadaire::SemaineMax);
  // The new resource belongs to the user making the request.
  EcrireChaineCourte(R.Proprietaire, DroitsRequete().CodeUtilisateurCourant());
  switch (Genre) {
    case GR_Professeur:
      if (TableStatutsProfesseurs.Existe()) {
        // The figures are copied while the default status is current. If none is found they stay
        // 0, and the position is restored either way.
        EmpilerStatutProfesseurCourant();
        if (TrouverStatutProfesseurParDefaut()) {
          const TypeStatutProfesseur& S = TableStatutsProfesseurs.Ligne();
          R.Statut = TableStatutsProfesseurs.NumeroCourant();
          R.QuotiteService = S.Quotite;
          R.QuotiteT1 = S.T1;
          R.QuotiteT2 = static_cast<int32_t>(ArrondirSelonStatutProfesseur(S.T1));
          // The status's figures come from a file: reckoned wide, kept modulo 2^32 as the row's field.
          R.QuotiteT3 = static_cast<int32_t>(int64_t{R.QuotiteService} - R.QuotiteT1 - R.QuotiteT2);
          R.QuotiteT1MaxHebdo = S.MaxT1Semaine;
          R.QuotiteT1MaxCycle = S.MaxT1Cycle;
        }
        DepilerStatutProfesseurCourant();
      }
      R.NombreMois = NbMoisProfesseurParDefaut;
      break;
    case GR_Classe:
      R.Calendrier = 1;
      R.EffectifSaisi = EffectifClasseParDefaut;
      R.LiensSelonEleves = 1;
      break;
    case GR_Salle:
      R.NombreSalles = 1;
      R.EffectifSaisi = EffectifSalleParDefaut;
      R.Site = InstanceSites().SiteParDefaut(GR_Classe);
      break;
    // Parts and groups start from zeros; a part receives its calendar from CreerRessource.
    default:
      break;
  }
}

// Returns the former hook, so that the caller can set it back when done.
TypeAjouterRessource DefinirAjoutRessourceAMettreAJour(TypeAjouterRessource Ajouter) {
  const TypeAjouterRessource Avant = GAjouterAMettreAJour;
  GAjouterAMettreAJour = Ajouter;
  return Avant;
}

bool CreerRessource(uint8_t Genre, std::string_view Code, std::string_view Nom, bool Liens,
                    uint32_t Partition, std::string_view Prenom, std::optional<int32_t> Effectif) {
  // Both refusals come before anything is pushed, so they return without popping and without an
  // answer to the request.
  if (Genre >= NombreGenresRessources || !PeutCreer(Genre)) return false;
  // A part with a code or a name needs its partition. Only the blank part may do without.
  if (EstPartie(Genre) && Partition == 0 && !(Code.empty() && Nom.empty())) return false;
  EmpilerCommande(CM_CREER_RESSOURCE);
  EmpilerPartitionCourante();
  bool Succes = false;
  // Moving to the partition makes it the current row from which class and number are read below.
  // An unknown partition refuses the creation.
  const bool PartitionTrouvee = Partition == 0 || (TablePartitions.Existe() &&
                                                   XiAllerA(TablePartitions.Magasin(), Partition));
  if (TableRessources.Existe() && PartitionTrouvee) {
    // A part takes the calendar of its partition's class; the parts name their partition by number.
    uint32_t Calendrier = 1, Classe = 0;
    int32_t NumeroPartition = 0;
    if (EstPartie(Genre) && Partition != 0) {
      Classe = TablePartitions.Ligne().Classe;
      NumeroPartition = TablePartitions.Ligne().Numero;
      EmpilerRessourceCourante();
      // If the class cannot be reached, calendar 1 stands. This has to be read before
      // InitialiserRessourceCourante overwrites the current row.
      if (XiAllerA(TableRessources.Magasin(), Classe)) Calendrier = RessourceCourante().Calendrier;
      DepilerRessourceCourante();
    }
    InitialiserRessourceCourante(Genre);
    TypeRessource& R = RessourceCourante();
    EcrireChaineCourte(R.Code, Code);
    EcrireChaineCourte(R.Nom, Nom);
    EcrireChaineCourte(R.Prenom, Prenom);
    // Set after the initialisation, which would otherwise wipe the calendar found for the part.
    if (Genre == GR_Classe || EstPartie(Genre)) R.Calendrier = Calendrier;
    if (Genre == GR_Professeur) EcrireChaineCourte(R.MotDePasse, VueChaineCourte(R.Nom));
    // The kinds that take a default headcount take the one asked instead.
    if (Effectif && (Genre == GR_Classe || Genre == GR_Salle)) R.EffectifSaisi = *Effectif;
    R.IdentPartition = NumeroPartition;
    // Only proposed here: the counter follows once the row is in. If the unique index refuses it
    // with the counter at 12, number 13 stays free for the next attempt.
    R.Numero = CompteurTableRessources() + 1;
    Succes = TableRessources.Inserer();
    if (Succes) {
      CompteurTableRessources() = R.Numero;
      // Blank rows are models, not real resources, so they receive no quotas, labels or relations.
      if (!RessourceCouranteEstVierge()) {
        const uint32_t Ressource = TableRessources.NumeroCourant();
        // The completion moves the current row; saving the position leaves the new resource
        // current for the answer and for the caller.
        EmpilerRessourceCourante();
        CompleterNouvelleRessource(Ressource, Classe, Liens);
        DepilerRessourceCourante();
      }
    }
  }
  // Outside the test, so that a refused insertion or an unknown partition is answered as well.
  TableRessources.RepondreCreation(CM_CREER_RESSOURCE, Succes);
  // Popped in the reverse order of the pushes at the start.
  DepilerPartitionCourante();
  DepilerCommande();
  return Succes;
}

void CreerRessourcesParDefaut() {
  EmpilerCommande(CM_CREER_RESSOURCES_PAR_DEFAUT);
  // One blank resource per kind, without partition. Where one is already there, the unique index
  // turns the second down, so running this again does no harm.
  for (uint8_t Genre = 0; Genre < NombreGenresRessources; ++Genre) CreerRessource(Genre, "", "", true, 0, "");
  DepilerCommande();
}

bool CompleterRessourcesApresLecture() {
  return CompleterTableApresLecture(CreerRessourcesParDefaut);
}

// Describes the table to the load and save machinery: extension, converters for both directions,
// and what to run after a row and after the whole file.
void InscrireRessources() {
  TypeInscriptionTable I;
  I.Tampon = GTamponRessources;
  I.TailleLigne = TailleLigneRessource;
  I.Extension = ".RES";
  I.ConvertirLecture = ConvertirLectureRessources;
  I.ConvertirEcriture = ConvertirEcritureRessources;
  I.CompleterApresLecture = CompleterRessourcesApresLecture;
  // Runs for a row read, so that the hook set by DefinirAjoutRessourceAMettreAJour hears of it.
  I.TraiterLigneLue = AjouterAMettreAJour;
  I.Trouver = TrouverRessource;
  // The current layout is left out, as it has its own converter above.
  std::array<TTableUniteBase::TypeDispositionAncienne, NombreDispositionsAnciennesRessource> Anciennes{};
  for (size_t i = 0; i < Anciennes.size(); ++i)
    Anciennes[i] = {DispositionsRessource[i].Borne, DispositionsRessource[i].Taille,
                    ConvertirLectureAncienneRessources};
  // The address lets the registration set the position that ConvertirLectureAncienneRessources
  // uses.
  TableRessources.Inscrire(std::move(I), Anciennes, &GDispositionRessource);
}

void InitialiserUniteRessources() {
  TracerModule("Initialisation du module Ressources.");
  TableRessources.Demarrer();
  // From here on a site named by a room is reported as in use. The former control is kept for the
  // finalisation.
  GControleSiteRessourcesAvant = DefinirControleSiteNomme(NS_Ressources, SiteNommeParUneSalle);
  InstallerReportsRessources();
}

// Undoes the initialisation in reverse order, so that the reports and the site control are gone
// before the table they rely on stops.
void FinaliserUniteRessources() {
  TracerModule("Finalisation du module Ressources.");
  RetirerReportsRessources();
  DefinirControleSiteNomme(NS_Ressources, GControleSiteRessourcesAvant);
  GControleSiteRessourcesAvant = nullptr;
  TableRessources.Arreter();
}

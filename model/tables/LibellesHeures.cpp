/*
 * Keeps the hour labels of a day's places, row 0 for the start of each place and row 1 for its
 * end, each with a text and two visibility flags. A request is decoded by
 * `ExecuterCommandeLibellesHeures` and goes to one of the three setters, which check the entry and
 * hand the field, its new value and the broadcast bytes to `ChangerParametre`.
 * `DefinirLibellesHeures` and `ReporterVisibiliteFinDePlace` write many entries straight into the
 * block instead, with no broadcast of their own. Times are read by `LireHeureLibelle` and written
 * by `FormaterHeure`, both around the translated hour mark. The block exists only between the
 * unit's initialisation and finalisation.
 */
#include "model/tables/LibellesHeures.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "model/tables/ChangementParametre.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/LecteurRequete.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

TypeLibellesHeures* LibellesHeures = nullptr;

namespace {

std::string MarqueHeure() {
  return Traduire("SupConstH");
}

// The places of a day the block holds.
int32_t PlacesDuJour() {
  // Keeps the loops inside the block whatever the parameter holds; 0 makes them do nothing.
  return std::clamp(NombrePlacesParJour, 0, NombreLibellesHeures);
}

// The bound is the block's size, not the day's, so an entry beyond the day's last place can be set
// too.
bool EntreeValide(int32_t Ligne, int32_t Place) {
  return LibellesHeures && Ligne >= 0 && Ligne < NombreLignesLibellesHeures && Place >= 0 &&
         Place < NombreLibellesHeures;
}

// Blanks are all bytes up to the space. The cast matters where `char` is signed: accented bytes
// would be negative and be stripped as blanks.
std::string_view SansBlancsAutour(std::string_view Texte) {
  while (!Texte.empty() && static_cast<unsigned char>(Texte.front()) <= ' ') Texte.remove_prefix(1);
  while (!Texte.empty() && static_cast<unsigned char>(Texte.back()) <= ' ') Texte.remove_suffix(1);
  return Texte;
}

// The whole text as a decimal Int32 (a sign allowed), 0 otherwise.
int32_t EntierOuZero(std::string_view Texte) {
  Texte = SansBlancsAutour(Texte);
  // `std::from_chars` accepts a minus sign but no plus sign.
  if (!Texte.empty() && Texte.front() == '+') Texte.remove_prefix(1);
  int32_t Valeur = 0;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Valeur);
  // The end must be reached: "8x" gives 0, not 8, and so does a number too large for an Int32.
  return Erreur == std::errc{} && Fin == Texte.data() + Texte.size() ? Valeur : 0;
}

bool EstChiffre(char C) {
  return C >= '0' && C <= '9';
}

std::string Couper(std::string_view Texte) {
  return std::string(Texte.substr(0, LongueurHoraire));
}

int32_t MinutesDuJour(std::string_view Libelle) {
  int32_t Heures = 0, Minutes = 0;
  LireHeureLibelle(Libelle, Heures, Minutes);
  return Heures * 60 + Minutes;
}

// With h as the mark, "08h50" moved by 20 has 70 minutes and becomes "09h10"; "08h10" moved by −20
// gives −10 minutes, which `FormaterHeure` turns into "07h50".
void Deplacer(std::string& Libelle, int32_t Decalage) {
  int32_t Heures = 0, Minutes = 0;
  LireHeureLibelle(Libelle, Heures, Minutes);
  Libelle = FormaterHeure(Heures + (Minutes + Decalage) / 60, (Minutes + Decalage) % 60, '0');
}

// The broadcast's head: row byte, 3 unused bytes, place.
template <size_t N>
std::array<uint8_t, N> DonneesDiffusion(int32_t Ligne, int32_t Place) {
  // Zeroed, so the unused bytes go out as 0. The value follows at offset 8, the layout the
  // dispatcher reads back.
  std::array<uint8_t, N> Donnees{};
  Donnees[0] = static_cast<uint8_t>(Ligne);
  EcrireLE<int32_t>(Donnees.data() + 4, Place);
  return Donnees;
}

// The pointer to member selects the flag, so both visibilities share the check and the layout.
bool ChangerVisibilite(TypeBooleen TypeLibelleHeure::*Champ, int32_t Ligne, int32_t Place, TypeBooleen Valeur,
                       uint32_t Code) {
  if (!EntreeValide(Ligne, Place)) return false;
  auto Donnees = DonneesDiffusion<TailleDiffusionVisibilite>(Ligne, Place);
  Donnees[8] = Valeur.Octet();
  return ChangerParametre((*LibellesHeures)[Ligne][Place].*Champ, Valeur, Code, 0, Donnees,
                          TypeEcritureEntete::Immediate);
}

}  // namespace

bool SetHoraireLibelleHeure(int32_t Ligne, int32_t Place, const std::string& Horaire) {
  if (!EntreeValide(Ligne, Place)) return false;
  // Cut once, so that the text stored and the text broadcast are the same.
  const std::string Coupe = Couper(Horaire);
  auto Donnees = DonneesDiffusion<TailleDiffusionHoraire>(Ligne, Place);
  const std::vector<uint8_t> Chaine = ImageChaineCourte(Coupe, LongueurHoraire);
  std::copy(Chaine.begin(), Chaine.end(), Donnees.begin() + 8);
  return ChangerParametre((*LibellesHeures)[Ligne][Place].Horaire, Coupe, CM_MODIFIER_HORAIRELIBELLEHEURE, 0,
                          Donnees, TypeEcritureEntete::Immediate);
}

bool SetVisibleEcranLibelleHeure(int32_t Ligne, int32_t Place, TypeBooleen Valeur) {
  return ChangerVisibilite(&TypeLibelleHeure::VisibleEcran, Ligne, Place, Valeur,
                           CM_MODIFIER_VISIBLEECRANLIBELLEHEURE);
}

bool SetVisibleImpressionLibelleHeure(int32_t Ligne, int32_t Place, TypeBooleen Valeur) {
  return ChangerVisibilite(&TypeLibelleHeure::VisibleImpression, Ligne, Place, Valeur,
                           CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE);
}

bool ExecuterCommandeLibellesHeures(uint32_t Requete, uint32_t, uint32_t Taille, const void* Parametre) {
  // Unknown codes leave before any data are read, and the `default` below can then only be the
  // print visibility.
  if (Requete != CM_MODIFIER_HORAIRELIBELLEHEURE && Requete != CM_MODIFIER_VISIBLEECRANLIBELLEHEURE &&
      Requete != CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE) {
    return false;
  }
  TLecteurRequete Lecteur(Parametre, Taille);
  const int32_t Ligne = Lecteur.Octet();
  Lecteur.Bloc(3);
  const int32_t Place = Lecteur.Entier();
  switch (Requete) {
    case CM_MODIFIER_HORAIRELIBELLEHEURE:
      // The argument is read before the setter is entered, so data that are too short throw with
      // nothing changed.
      return SetHoraireLibelleHeure(Ligne, Place, Lecteur.ChaineCourte(LongueurHoraire));
    case CM_MODIFIER_VISIBLEECRANLIBELLEHEURE:
      return SetVisibleEcranLibelleHeure(Ligne, Place, Lecteur.Booleen());
    default:
      return SetVisibleImpressionLibelleHeure(Ligne, Place, Lecteur.Booleen());
  }
}

void CreerLibellesHeuresParDefaut() {
  DefinirLibellesHeures(0, 0, false, false, "8" + MarqueHeure());
}

// Without Modifier, rebuilds texts and flags of both rows from Place to the day's end, Libelle
// being the start time of Place; Ligne and Propager are then ignored. With Modifier, changes one
// text and, when Propager, shifts the following ones by the same amount.
void DefinirLibellesHeures(int32_t Place, int32_t Ligne, bool Propager, bool Modifier,
                           std::string_view Libelle) {
  const int32_t Places = PlacesDuJour();
  if (!LibellesHeures || Place < 0 || Place >= Places) return;
  auto& Lignes = *LibellesHeures;
  const std::string Texte = Couper(Libelle);
  if (!Modifier) {
    // At least 1, since it divides and is used as a modulus below.
    const int32_t S = std::max(NombrePasParHeure, 1);
    const int32_t MinutesParPlace = 60 / S;
    int32_t Heures = 0, Minutes = 0;
    LireHeureLibelle(Texte, Heures, Minutes);
    for (int32_t i = Place; i < Places; ++i) {
      const int32_t k = i - Place;
      TypeLibelleHeure& Debut = Lignes[0][i];
      TypeLibelleHeure& Fin = Lignes[1][i];
      // Flags follow the place's rank in the day, not its distance from Place: with 4 steps an
      // hour, starts show at 0, 4, 8 and ends at 3, 7, 11.
      Debut.VisibleEcran = Debut.VisibleImpression = (i % S == 0);
      Fin.VisibleEcran = Fin.VisibleImpression = ((i + 1) % S == 0);
      // From "8h" at place 0 with 4 steps an hour, place 5 starts 75 minutes later, at 09h15, and
      // ends at 09h30.
      const int32_t MinutesDebut = Minutes + k * MinutesParPlace;
      const int32_t MinutesFin = MinutesDebut + MinutesParPlace;
      Debut.Horaire = FormaterHeure(Heures + MinutesDebut / 60, MinutesDebut % 60, '0');
      Fin.Horaire = FormaterHeure(Heures + MinutesFin / 60, MinutesFin % 60, '0');
    }
    return;
  }
  if (Ligne < 0 || Ligne >= NombreLignesLibellesHeures) return;
  std::string& Present = Lignes[Ligne][Place].Horaire;
  // A shift needs both an old and a new time; otherwise the text is stored as given and the other
  // labels stay.
  if (Texte.empty() || Present.empty() || !Propager) {
    Present = Texte;
    return;
  }
  // Computed before the loop, which rewrites Present itself. The same time written differently,
  // "8h" over "08h00", gives 0 and keeps the present text.
  const int32_t Decalage = MinutesDuJour(Texte) - MinutesDuJour(Present);
  if (Decalage == 0) return;
  for (int32_t i = Place; i < Places; ++i) {
    std::string& Debut = Lignes[0][i].Horaire;
    std::string& Fin = Lignes[1][i].Horaire;
    // A text that is not in the hour format cannot be shifted and is emptied.
    if (!EstLibelleHeureValide(Debut)) Debut.clear();
    if (!EstLibelleHeureValide(Fin)) Fin.clear();
    // When the end of Place is what was changed, the start of that same place stays; everything
    // after it moves.
    if (!Debut.empty() && (i > Place || Ligne == 0)) Deplacer(Debut, Decalage);
    if (!Fin.empty()) Deplacer(Fin, Decalage);
  }
}

void LireHeureLibelle(std::string_view Libelle, int32_t& Heures, int32_t& Minutes) {
  const std::string Marque = MarqueHeure();
  // An empty mark would be found at position 0 and leave no hours to read, so it counts as absent
  // and the whole text is taken as hours.
  const size_t Position = Marque.empty() ? std::string_view::npos : Libelle.find(Marque);
  if (Position == std::string_view::npos) {
    Heures = EntierOuZero(Libelle);
    Minutes = 0;
    return;
  }
  Heures = EntierOuZero(Libelle.substr(0, Position));
  Minutes = EntierOuZero(Libelle.substr(Position + Marque.size()));
}

std::string FormaterHeure(int32_t Heures, int32_t Minutes, char Remplissage) {
  // Carries one hour at most, so Minutes must lie between −60 and 119; likewise Heures must not be
  // below −24. For example 25 and 70 become 26 and 10, written as hour 02, minute 10.
  if (Minutes < 0) {
    Minutes += 60;
    --Heures;
  } else if (Minutes >= 60) {
    Minutes -= 60;
    ++Heures;
  }
  if (Heures < 0) Heures += 24;
  Heures %= 24;
  std::string TexteHeures = std::to_string(Heures);
  std::string TexteMinutes = std::to_string(Minutes);
  if (TexteHeures.size() < 2) TexteHeures.insert(0, 2 - TexteHeures.size(), Remplissage);
  if (TexteMinutes.size() < 2) TexteMinutes.insert(0, 2 - TexteMinutes.size(), '0');
  return Couper(TexteHeures + MarqueHeure() + TexteMinutes);
}

// Tests the form of the first five bytes only: two hour characters, the first possibly a space, a
// one-byte mark, two minute digits. Values are not checked against 24 or 60.
bool EstLibelleHeureValide(std::string_view Libelle) {
  const std::string Marque = MarqueHeure();
  if (Libelle.size() < 5 || Marque.size() != 1) return false;
  return Libelle[2] == Marque[0] && (EstChiffre(Libelle[0]) || Libelle[0] == ' ') && EstChiffre(Libelle[1]) &&
         EstChiffre(Libelle[3]) && EstChiffre(Libelle[4]);
}

void ReporterVisibiliteFinDePlace() {
  const int32_t Places = PlacesDuJour();
  if (!LibellesHeures || Places == 0) return;
  auto& Lignes = *LibellesHeures;
  // The day's outer limits have no neighbouring place to copy from, so they are always shown.
  Lignes[0][0].VisibleEcran = Lignes[0][0].VisibleImpression = true;
  Lignes[1][Places - 1].VisibleEcran = Lignes[1][Places - 1].VisibleImpression = true;
  // The end of a place and the start of the next are the same moment, so the end takes that
  // start's flags.
  for (int32_t p = 0; p + 1 < Places; ++p) {
    Lignes[1][p].VisibleEcran = Lignes[0][p + 1].VisibleEcran;
    Lignes[1][p].VisibleImpression = Lignes[0][p + 1].VisibleImpression;
  }
}

void InitialiserUniteLibellesHeures() {
  TracerModule("Initialisation du module LibellesHeures.");
  LibellesHeures = new TypeLibellesHeures();
}

void FinaliserUniteLibellesHeures() {
  TracerModule("Finalisation du module LibellesHeures.");
  delete LibellesHeures;
  // Back to null, the value the other functions test before they touch the block.
  LibellesHeures = nullptr;
}

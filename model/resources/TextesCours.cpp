/*
 * Builds the texts that describe the current course: duration, subject, weeks, weighting,
 * teachers, groups and rooms. Without a current course each text is empty. The teacher, group and
 * room lists come from walks over the course's resources: a callback reads the current row of the
 * resource table and adds to an accumulator passed by pointer. These callbacks return False
 * throughout, so that none of them cuts its walk short. Functions that move a table restore its
 * position on leaving.
 */
#include "model/resources/TextesCours.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/placement/HeuresPlaces.h"
#include "model/placement/Sites.h"
#include "model/resources/AffichagePonderation.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/MethodesDomaineKY.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/resources/TextesRessources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/ParametresBase.h"

namespace {

// Skipping empty elements keeps separators right: "A", "" and "B" give "A, B".
void AjouterALaListe(std::string& Liste, std::string_view Element) {
  if (Element.empty()) return;
  if (!Liste.empty()) Liste += ", ";
  Liste += Element;
}

struct TypeProfesseurs {
  uint8_t Mode;
  std::string Texte;
};

bool EcrireProfesseur(void* Argument) {
  auto& A = *static_cast<TypeProfesseurs*>(Argument);
  const TypeRessource& R = TableRessources.Ligne();
  // Modes 0 to 3 carry two flags for the name: 2 and above sets the first, an odd value the
  // second, so 2 gives (true, false) and 3 (true, true). A mode above 6 adds nothing.
  switch (A.Mode) {
    case 0:
    case 1:
    case 2:
    case 3:
      AjouterALaListe(A.Texte, NomProfesseur(A.Mode >= 2, A.Mode % 2 == 1));
      break;
    case 4:
      AjouterALaListe(A.Texte, VueChaineCourte(R.Code));
      break;
    case 5:
      AjouterALaListe(A.Texte, VueChaineCourte(R.Prenom));
      break;
    case 6:
      AjouterALaListe(A.Texte, VueChaineCourte(R.Identifiant));
      break;
    default:
      break;
  }
  return false;
}

struct TypeGroupes {
  bool AvecCode, AvecPartition, AvecClasse;
  uint8_t Genres = 0;
  std::string Texte;
};

bool EcrireGroupe(void* Argument) {
  auto& A = *static_cast<TypeGroupes*>(Argument);
  const std::string Nom = NomRessource(A.AvecCode, A.AvecPartition, A.AvecClasse);
  if (!Nom.empty()) {
    AjouterALaListe(A.Texte, Nom);
    // One bit per kind, set only when a name was written: a class and a first-family part give 4 +
    // 8 = 12.
    A.Genres |= static_cast<uint8_t>(1u << TableRessources.Ligne().Genre);
  }
  return false;
}

// The rooms' rows met, in order, one entry per run of rows of one room.
struct TypeSalleVue {
  uint32_t Salle;
  int32_t Lignes;
  std::string Texte;
  uint32_t Site;
};

bool NoterSalle(void* Argument) {
  auto& Salles = *static_cast<std::vector<TypeSalleVue>*>(Argument);
  const TypeRessource& R = TableRessources.Ligne();
  if (R.Genre != GR_Salle) return false;
  const uint32_t Salle = TableRessources.NumeroCourant();
  // Only the last entry is compared, so a room met again after another opens a new entry: rows A,
  // A, B, A give A twice, B once, A once.
  if (!Salles.empty() && Salles.back().Salle == Salle) {
    ++Salles.back().Lignes;
    return false;
  }
  Salles.push_back({Salle, 1, {}, SiteDeSalle()});
  return false;
}

}  // namespace

std::string TexteDureeCours() {
  if (!CoursCourantExiste()) return {};
  return TexteHeurePlace(TableCours.Ligne().Duree);
}

std::string TexteMatiereCours() {
  // Subject records 0 and 1 give no text.
  if (!CoursCourantExiste() || TableCours.Ligne().Matiere < 2 || !TableMatieres.Existe()) return {};
  TRetourPosition Retour(TableMatieres);
  return XiAllerA(TableMatieres.Magasin(), TableCours.Ligne().Matiere) ? LibelleMatiereCourante()
                                                                       : std::string();
}

std::string TexteSemainesCours(const TypeDomaineHebdomadaire& Semaines) {
  if (!CoursCourantExiste() || !ParametresBase) return {};
  const TypeCours& C = TableCours.Ligne();
  const bool Place = C.Place != PlaceNonPlacee;
  // A placed course uses the day of its place as both first and last day; an unplaced one spans
  // the first to the last working day.
  const int32_t PremierJour =
      Place ? ParametresBase->JourDePlace(C.Place) : ParametresBase->PremierJourOuvre();
  const int32_t DernierJour = Place ? PremierJour : ParametresBase->DernierJourOuvre();
  return TMethodesDomaineKY::TexteDomaineAvecJours(Semaines & C.SemainesPlacees, PremierJour, "au dd mmm",
                                                   DernierJour, ParametresBase->PremiereDate());
}

std::string TextePonderationCours(bool SansHeureEntiere) {
  std::string Texte;
  if (CoursCourantExiste())
    TexteValeurPonderationDeLigne(TableCours.Ligne().Ponderation, 0, SansHeureEntiere, Texte);
  return Texte;
}

std::string TexteProfesseursCours(const TypeDomaineHebdomadaire& Semaines, uint8_t Mode) {
  if (!CoursCourantExiste()) return {};
  const TypeCours& C = TableCours.Ligne();
  // A course that does not float is limited to its placed weeks, so an unplaced one passes an
  // empty set to the walk.
  const TypeDomaineHebdomadaire W = C.Flottant != 0 ? Semaines : Semaines & C.SemainesPlacees;
  TypeProfesseurs A{Mode, {}};
  TRetourPosition Retour(TableRessources);
  ParcourirRessourcesDuCoursDeGenre(GR_Professeur, EcrireProfesseur, &A, false, W);
  return A.Texte;
}

std::string TexteGroupesCours(const TypeDomaineHebdomadaire& Semaines, bool AvecCode, bool AvecPartition,
                              uint8_t& Genres, bool AvecClasse) {
  // Set before the early return, so the caller gets a defined value even without a course.
  Genres = 0;
  if (!CoursCourantExiste()) return {};
  const TypeDomaineHebdomadaire W = Semaines & TableCours.Ligne().Semaines;
  TypeGroupes A{AvecCode, AvecPartition, AvecClasse, 0, {}};
  TRetourPosition Retour(TableRessources);
  ParcourirRessourcesDuCoursDeGenre(GR_Groupe, EcrireGroupe, &A, false, W);
  // Classes and parts are tried only when no group gave a name. The three walks share one
  // accumulator, so classes come first in the list, then each family of parts.
  if (A.Texte.empty())
    for (const uint8_t Genre : {GR_Classe, GR_Partie, GR_Partie2})
      ParcourirRessourcesDuCoursDeGenre(Genre, EcrireGroupe, &A, false, W);
  Genres = A.Genres;
  return A.Texte;
}

std::string TexteSallesCours(const TypeDomaineHebdomadaire& Semaines, uint8_t Mode) {
  if (!CoursCourantExiste()) return {};
  std::vector<TypeSalleVue> Salles;
  {
    TRetourPosition Retour(TableRessources);
    ParcourirRessourcesDuCours(NoterSalle, &Salles, true, false, Semaines);
    for (TypeSalleVue& S : Salles) {
      // A room whose row cannot be reached keeps an empty text and is dropped from the list. In
      // mode 3 the texts stay empty too, as only the sites noted during the walk are used.
      if (!XiAllerA(TableRessources.Magasin(), S.Salle)) continue;
      const TypeRessource& R = TableRessources.Ligne();
      switch (Mode) {
        case 0:
        case 1:
          S.Texte = NomSalle(Mode == 1);
          break;
        case 2:
          S.Texte = VueChaineCourte(R.Code);
          break;
        case 4:
          S.Texte = VueChaineCourte(R.Identifiant);
          break;
        default:
          break;
      }
    }
  }
  std::string Texte;
  if (Mode == 3) {
    std::vector<uint32_t> Sites;
    for (const TypeSalleVue& S : Salles) {
      // Each site is named once, in the order first met; site 0 is skipped.
      if (S.Site == 0 || std::find(Sites.begin(), Sites.end(), S.Site) != Sites.end()) continue;
      Sites.push_back(S.Site);
      AjouterALaListe(Texte, InstanceSites().NomSite(S.Site));
    }
    return Texte;
  }
  // A room met on two rows in a run reads "B12(2)". The count is left off an empty text, which
  // would otherwise enter the list as a bare "(2)".
  for (const TypeSalleVue& S : Salles)
    AjouterALaListe(Texte,
            S.Lignes > 1 && !S.Texte.empty() ? S.Texte + "(" + std::to_string(S.Lignes) + ")" : S.Texte);
  return Texte;
}

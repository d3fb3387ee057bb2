/*
 * Decodes client requests on the unavailabilities of resources and courses, applies them through
 * the maintenance routines and sends the answers. A dispatcher reads the payload and moves
 * TableRessources or TableCours to the element; the operation then works on the current row, so
 * that position is shared state, which helpers save with TRetourPosition. The single and set forms
 * of families 0x1D and 0x1E end in the same per-element operations, while family 0x1F checks
 * access itself and calls the maintenance routines directly. Strict requests on a room and on its
 * group are cut by each other's rows.
 */
#include "model/tables/SaisieIndisponibilites.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"

namespace {

using TypeRoutineIndispo = bool (*)(uint32_t Element, int32_t CodeTable, uint32_t PlaceDebut, uint8_t Genre,
                                    const TypeDomaineHebdomadaire& Domaine, uint32_t PlaceFin);

// Routine on Element in table CodeTable for each range of the request: done, or failed.
uint8_t SurChaquePlage(const TypeDemandeIndisponibilite& Demande, TypeRoutineIndispo Routine, uint32_t Element,
                       int32_t CodeTable) {
  // The routine stands on the left of &&, so a failed range does not keep the later ones from
  // being tried. Ranges already done are not undone: one failure among three days still leaves the
  // other two changed.
  bool Succes = true;
  for (const TypePlageIndispo& P : PlagesDemande(Demande))
    Succes = Routine(Element, CodeTable, P.Debut, Demande.Genre, Demande.Domaine, P.Fin) && Succes;
  return Succes ? ResultatIndispoFait : ResultatIndispoEchec;
}

// The strict rows of resource record Ressource whose weeks meet Domaine, as copies; the resources'
// position kept.
std::vector<TypeIndisponibilite> LignesStrictes(uint32_t Ressource, const TypeDomaineHebdomadaire& Domaine) {
  // Copies are needed because EntrerBornee enters new rows while it goes through this list. A
  // record that cannot be reached gives an empty list, which reads as "nothing strictly
  // unavailable".
  std::vector<TypeIndisponibilite> Lignes;
  TRetourPosition Retour(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return Lignes;
  ParcourirIndisponibilitesRessourceCourante(
      [](void* A) {
        static_cast<std::vector<TypeIndisponibilite>*>(A)->push_back(TableIndisponibilitesRessources.Ligne());
        return false;
      },
      &Lignes, GenreIndispoStricte, Domaine, false);
  return Lignes;
}

// A row seen as days and, within each of them, places: the part it shares with the request's days and
// places (empty when either side is).
struct TypeRectangle {
  // All four bounds are inclusive, so equal bounds mean one day or one place, and only a reversed
  // pair is empty.
  int64_t JourDebut, JourFin, PlaceDebut, PlaceFin;
  bool Vide() const { return JourDebut > JourFin || PlaceDebut > PlaceFin; }
};
// Splits the row's absolute places into day (quotient) and place in the day (remainder), then
// intersects both with the request. With 10 places a day, a row of places 23 to 27 is day 2,
// places 3 to 7; a request for days 1 to 3, places 5 to 9, shares day 2, places 5 to 7. The split
// gives the row's exact extent when it lies in one day or covers whole days.
TypeRectangle Recouvrement(const TypeIndisponibilite& L, const TypeDemandeIndisponibilite& D) {
  const int64_t N = NombrePlacesParJour;
  return {std::max<int64_t>(D.JourDebut, L.PlaceDebut / N), std::min<int64_t>(D.JourFin, L.PlaceFin / N),
          std::max<int64_t>(D.PlaceDebut, L.PlaceDebut % N), std::min<int64_t>(D.PlaceFin, L.PlaceFin % N)};
}

// A strict entry for a room of a room group: only where and when the group is strictly unavailable.
uint8_t EntrerBornee(const TypeDemandeIndisponibilite& D, uint32_t Salle, uint32_t Groupe) {
  // The two branches follow the shape of the request: one absolute range is compared with the rows
  // as it is, several daily ranges are compared day by day as rectangles.
  const std::vector<TypePlageIndispo> Plages = PlagesDemande(D);
  const std::vector<TypeIndisponibilite> Lignes = LignesStrictes(Groupe, D.Domaine);
  bool Succes = true;
  uint8_t Resultat;
  if (Plages.size() == 1) {
    const uint32_t A = Plages[0].Debut, B = Plages[0].Fin;
    // Partial until proved otherwise: if the group has no strict row there, nothing is entered and
    // this value is the answer.
    Resultat = ResultatIndispoEnPartie;
    for (const TypeIndisponibilite& L : Lignes) {
      if (L.PlaceDebut > B || A > L.PlaceFin) continue;
      // An empty difference means that the group's row holds every requested week. The result
      // becomes full only when a single row covers the whole range in all those weeks.
      if (L.PlaceDebut <= A && B <= L.PlaceFin && (D.Domaine - L.Domaine).EstVide()) Resultat = ResultatIndispoFait;
      // Enters the intersection in places and in weeks. For a request of places 5 to 9 and a group
      // row of 7 to 12, the room receives 7 to 9, in the weeks both have.
      Succes = SaisirIndisponibilite(Salle, CT_IRS, std::max(A, L.PlaceDebut), GenreIndispoStricte,
                                     D.Domaine & L.Domaine, std::min(B, L.PlaceFin)) &&
               Succes;
    }
  } else {
    // Here the result starts as done and is lowered after the loop, when fewer days than requested
    // were fully covered.
    Resultat = ResultatIndispoFait;
    int64_t Couverts = 0;
    const int64_t N = NombrePlacesParJour;
    for (const TypeIndisponibilite& L : Lignes) {
      const TypeRectangle R = Recouvrement(L, D);
      if (R.Vide()) continue;
      const bool ToutesSemaines = (D.Domaine - L.Domaine).EstVide();
      for (int64_t Jour = R.JourDebut; Jour <= R.JourFin; ++Jour) {
        // A day counts when the row spans all the requested places of that day in all the
        // requested weeks. Days 1 to 3 need a count of 3, so a group free on day 2 leaves 2 and
        // the result is partial.
        if (R.PlaceDebut == D.PlaceDebut && R.PlaceFin == D.PlaceFin && ToutesSemaines) ++Couverts;
        Succes = SaisirIndisponibilite(Salle, CT_IRS, static_cast<uint32_t>(Jour * N + R.PlaceDebut),
                                       GenreIndispoStricte, D.Domaine & L.Domaine,
                                       static_cast<uint32_t>(Jour * N + R.PlaceFin)) &&
                 Succes;
      }
    }
    if (Couverts < int64_t{D.JourFin} - D.JourDebut + 1) Resultat = ResultatIndispoEnPartie;
  }
  // A failed routine overrides done and partial alike, which also keeps Operer from marking the
  // base as modified.
  return Succes ? Resultat : ResultatIndispoEchec;
}

// A strict removal from the current room group (record Groupe): at each place, the weeks in which one
// of its rooms is strictly unavailable stay.
uint8_t RetirerDuGroupe(const TypeDemandeIndisponibilite& D, uint32_t Groupe) {
  // The rooms are listed first, so that the walk through them is over before LignesStrictes moves
  // the resources' position.
  std::vector<uint32_t> Salles;
  ParcourirSallesDuGroupe(
      [](void* A) {
        static_cast<std::vector<uint32_t>*>(A)->push_back(TableRessources.NumeroCourant());
        return false;
      },
      &Salles);
  const int64_t N = NombrePlacesParJour;
  // One set of weeks for each absolute place of the grid, the union of what the rooms hold there.
  // With 10 places a day, day 2, place 4 is entry 24. The indexes stay in range because the
  // request was checked against the grid and Recouvrement never goes beyond it.
  std::vector<TypeDomaineHebdomadaire> Tenues(static_cast<size_t>(NombrePlaces));
  for (const uint32_t Salle : Salles) {
    for (const TypeIndisponibilite& L : LignesStrictes(Salle, D.Domaine)) {
      const TypeRectangle R = Recouvrement(L, D);
      if (R.Vide()) continue;
      for (int64_t Jour = R.JourDebut; Jour <= R.JourFin; ++Jour)
        for (int64_t Place = R.PlaceDebut; Place <= R.PlaceFin; ++Place) {
          TypeDomaineHebdomadaire& Tenu = Tenues[static_cast<size_t>(Jour * N + Place)];
          // The union is needed because several rooms may hold different weeks at the same place,
          // and the group has to keep them all.
          Tenu = Tenu | (D.Domaine & L.Domaine);
        }
    }
  }
  uint8_t Resultat = ResultatIndispoFait;
  bool Succes = true;
  for (const TypePlageIndispo& P : PlagesDemande(D)) {
    // Runs of places whose rooms hold the same weeks.
    for (uint32_t Debut = P.Debut; Debut <= P.Fin;) {
      // The bound is tested before Fin + 1 is read, so the run stays inside the range. If rooms
      // hold the same weeks at places 12 and 13 only, the range 10 to 14 is handled as 10 to 11,
      // 12 to 13 and 14.
      uint32_t Fin = Debut;
      while (Fin < P.Fin && Tenues[Fin + 1] == Tenues[Debut]) ++Fin;
      const TypeDomaineHebdomadaire& Tenu = Tenues[Debut];
      // One held week at one requested place is enough to make the answer partial.
      if (!Tenu.EstVide()) Resultat = ResultatIndispoEnPartie;
      // Only the weeks that no room holds are removed from the group; when the rooms hold all the
      // requested weeks, the routine is not called for this run.
      const TypeDomaineHebdomadaire Reste = D.Domaine - Tenu;
      if (!Reste.EstVide())
        Succes = SupprimerIndisponibilite(Groupe, CT_IRS, Debut, GenreIndispoStricte, Reste, Fin) && Succes;
      Debut = Fin + 1;
    }
  }
  return Succes ? Resultat : ResultatIndispoEchec;
}

// The shape of the four operations on one element: refusal, push, the work, the mark, the answer of
// the result byte, pop.
template <class F>
uint8_t Operer(CodeCommandeModification Code, bool Inaccessible, F&& Faire) {
  // Refusal comes before the push, so a refused element leaves no trace in the command stack and
  // sends no answer of its own; a set form learns of it through the returned value.
  if (Inaccessible) return ResultatIndispoRefuse;
  EmpilerCommande(Code);
  const uint8_t Resultat = Faire();
  if (Resultat != ResultatIndispoEchec) MarquerBaseModifiee();
  const uint8_t Octet = Resultat;
  // Results 0 and 1 give status 1 and a failure gives status 0. The result byte goes along in each
  // case, since the status alone cannot tell done from done in part.
  RepondreRequete(Code, Resultat < ResultatIndispoRefuse ? 1 : 0, {&Octet, 1}, false);
  DepilerCommande();
  return Resultat;
}

// The reads advance through the payload, so their order is the layout and must not change. The
// check is made here, before any table is touched, and PlagesDemande and the place arrays count on
// it. A set form reads its identifiers from the same reader afterwards.
TypeDemandeIndisponibilite LireDemande(TLecteurRequete& Lecteur) {
  TypeDemandeIndisponibilite D;
  D.Genre = Lecteur.Octet();
  D.Domaine = Lecteur.Domaine();
  D.JourDebut = Lecteur.Entier();
  D.JourFin = Lecteur.Entier();
  D.PlaceDebut = Lecteur.Entier();
  D.PlaceFin = Lecteur.Entier();
  if (!DemandeIndisponibiliteValide(D)) throw EErreurRequete("Indisponibilit\xE9 : demande hors de la grille");
  return D;
}

// The set forms: Operation on each element of the set (Ordre gives the order), the counts of results
// 0, 1 and 2 answered under Code. Positionner moves the element's table to an identifier's record
// (False when unknown) and returns its order key.
struct TypeElementEnsemble {
  // Record numbers are kept rather than identifiers, so the second pass of OpererEnsemble goes
  // straight to each element without another search.
  uint32_t Enregistrement;
  int32_t Cle;
};
// Works in two passes: identifiers are first resolved to records and keys, then the sorted records
// are operated on. Each operation pushes its own command inside this one.
template <class FPositionner, class FOperation>
bool OpererEnsemble(CodeCommandeModification Code, TTableUniteBase& Table, const std::vector<int32_t>& Idents,
                    FPositionner&& Positionner, FOperation&& Operation) {
  EmpilerCommande(Code);
  std::array<int32_t, 3> Comptes{};
  {
    // The block ends before the answer, so the table is back on its earlier record when
    // RepondreRequete is called.
    TRetourPosition Retour(Table);
    std::vector<TypeElementEnsemble> Elements;
    for (const int32_t Ident : Idents) {
      int32_t Cle = 0;
      const uint32_t Enregistrement = Positionner(static_cast<uint32_t>(Ident), Cle);
      // Unknown identifiers are dropped here and enter none of the counts. An identifier given
      // twice stays twice and is operated on twice.
      if (Enregistrement != 0) Elements.push_back({Enregistrement, Cle});
    }
    // The sort must be stable: elements of equal key keep the order in which the client named
    // them.
    std::stable_sort(Elements.begin(), Elements.end(),
                     [](const TypeElementEnsemble& A, const TypeElementEnsemble& B) { return A.Cle < B.Cle; });
    for (const TypeElementEnsemble& E : Elements) {
      if (!XiAllerA(Table.Magasin(), E.Enregistrement)) continue;
      const uint8_t Resultat = Operation();
      // A failure is result 3, beyond the three counters, so it is not counted. For five
      // identifiers of which two are done, one is refused, one fails and one is unknown, the
      // counts are 2, 0 and 1.
      if (Resultat < Comptes.size()) ++Comptes[Resultat];
    }
  }
  // Three little-endian 32-bit counts at offsets 0, 4 and 8.
  std::array<uint8_t, 12> Octets{};
  for (size_t i = 0; i < Comptes.size(); ++i) EcrireLE<int32_t>(Octets.data() + 4 * i, Comptes[i]);
  RepondreRequete(Code, 1, Octets, false);
  DepilerCommande();
  return true;
}

// The room's place in a set: Groupes first when entering (the room groups, then the ordinary rooms),
// last when removing; the other kinds keep the set's order with the first.
uint32_t PositionnerRessource(uint32_t Ident, int32_t& Cle, bool GroupesDAbord) {
  const uint32_t R = RessourceDIdent(Ident);
  if (R == 0 || !XiAllerA(TableRessources.Magasin(), R)) return 0;
  const TypeRessource& L = TableRessources.Ligne();
  const bool Salle = L.Genre == GR_Salle;
  // The key is 0 or 1 and the lower goes first. Entering, a group of 3 rooms has 0 and an ordinary
  // room 1, since EntrerBornee needs the group's new rows; removing, the room has 0 and the group
  // 1, since RetirerDuGroupe keeps what the rooms still hold.
  Cle = GroupesDAbord ? (Salle && L.NombreSalles == 1) : (Salle && L.NombreSalles >= 2);
  return R;
}
// The key is left at 0, so the stable sort keeps courses in the order of the request.
uint32_t PositionnerCours(uint32_t Ident, int32_t&) {
  return ChercherCours(Ident);
}

// ---- Family 0x1F ---------------------------------------------------------------------------------

struct TypeRequeteIndisponibilites {
  uint32_t Element;  // record, 0 when unknown
  int32_t CodeTable;
  // Only the deletion by kind uses this one; entry and removal use Genre, the last byte of the
  // record.
  uint8_t GenreSuppression;
  uint32_t PlaceDebut, PlaceFin;
  TypeDomaineHebdomadaire Domaine;
  uint8_t Genre;
};

int32_t LireCodeTable(TLecteurRequete& Lecteur) {
  const uint8_t Code = Lecteur.Octet();
  // Refusing every other code here lets the rest of the family treat "not CT_IRS" as the courses'
  // table.
  if (Code != CT_IRS && Code != CT_ICR) throw EErreurRequete("Indisponibilit\xE9s : table " + std::to_string(Code));
  return Code;
}

// The record of the element of identifier Ident in table CodeTable, 0 when unknown or when the
// requesting user may not work on it: the routines of this family would otherwise pass the protection
// that the families 0x1D and 0x1E keep.
uint32_t ElementAccessible(int32_t CodeTable, uint32_t Ident) {
  if (CodeTable == CT_IRS) {
    const uint32_t R = RessourceDIdent(Ident);
    return R != 0 && !RessourceInaccessible(R) ? R : 0;
  }
  const uint32_t C = ChercherCours(Ident);
  if (C == 0) return 0;
  // CoursCourantInaccessible judges the current course, so the table has to stand on C during the
  // test and return afterwards.
  TRetourPosition Retour(TableCours);
  return XiAllerA(TableCours.Magasin(), C) && !CoursCourantInaccessible() ? C : 0;
}

// A part of a partition takes no unavailability of its own: placement reads its class's, and the
// upgrades of every load delete a part's rows. An entry there would be answered done and never be
// seen, then dropped.
bool PartieRefusee(int32_t CodeTable, uint32_t Element) {
  if (CodeTable != CT_IRS) return false;
  // The kind can only be read from the current row, hence the move and the saved position. A
  // record that cannot be reached is not taken for a part.
  TRetourPosition Retour(TableRessources);
  return XiAllerA(TableRessources.Magasin(), Element) && EstPartie(TableRessources.Ligne().Genre);
}

TypeRequeteIndisponibilites LireRequete(TLecteurRequete& Lecteur) {
  TypeRequeteIndisponibilites R;
  const uint32_t Ident = Lecteur.Cardinal();
  R.CodeTable = LireCodeTable(Lecteur);
  R.GenreSuppression = Lecteur.Octet();
  // Skips two bytes so that the places start at offset 8: 4 bytes of identifier, 1 of table code,
  // 1 of kind and these 2. The places end at 16, the weeks take 7 bytes and the last kind brings
  // the total to 24.
  Lecteur.Bloc(2);
  R.PlaceDebut = Lecteur.Cardinal();
  R.PlaceFin = Lecteur.Cardinal();
  R.Domaine = Lecteur.Domaine();
  R.Genre = Lecteur.Octet();
  // Unknown and forbidden elements both come out as 0, and each command answers False for 0.
  R.Element = ElementAccessible(R.CodeTable, Ident);
  return R;
}

// The places and the kind of an entry or a removal, checked.
void VerifierPlagesEtGenre(const TypeRequeteIndisponibilites& R) {
  // Unlike families 0x1D and 0x1E, the places here are absolute in the grid, so the bound is
  // DernierePlace. The deletions of whole elements or kinds do not use the places and do not call
  // this check.
  if (R.PlaceDebut > R.PlaceFin || R.PlaceFin > static_cast<uint32_t>(DernierePlace) || R.Genre > GenreIndispoStricte)
    throw EErreurRequete("Indisponibilit\xE9s : plage ou genre hors de la grille");
}

}  // namespace

bool DemandeIndisponibiliteValide(const TypeDemandeIndisponibilite& D) {
  // The lower bound and the order together keep the ends from being negative, which the unsigned
  // conversions in PlagesDemande rely on.
  return D.Genre <= GenreIndispoStricte && D.JourDebut >= 0 && D.JourDebut <= D.JourFin && D.JourFin < NombreJours &&
         D.PlaceDebut >= 0 && D.PlaceDebut <= D.PlaceFin && D.PlaceFin <= DernierePlaceDuJour;
}

std::vector<TypePlageIndispo> PlagesDemande(const TypeDemandeIndisponibilite& D) {
  const uint32_t N = static_cast<uint32_t>(NombrePlacesParJour);
  const auto Place = [N](int32_t Jour, int32_t DansJour) {
    return static_cast<uint32_t>(Jour) * N + static_cast<uint32_t>(DansJour);
  };
  // With 10 places a day, days 1 to 3 and places 0 to 9 join into the single range 10 to 39.
  // Places 2 to 4 on the same days cannot join, as the gaps would be included, and give 12 to 14,
  // 22 to 24 and 32 to 34.
  if (D.JourDebut == D.JourFin || (D.PlaceDebut == 0 && D.PlaceFin == DernierePlaceDuJour))
    return {{Place(D.JourDebut, D.PlaceDebut), Place(D.JourFin, D.PlaceFin)}};
  std::vector<TypePlageIndispo> Plages;
  for (int32_t Jour = D.JourDebut; Jour <= D.JourFin; ++Jour)
    Plages.push_back({Place(Jour, D.PlaceDebut), Place(Jour, D.PlaceFin)});
  return Plages;
}

uint8_t EntrerIndisponibiliteRessource(const TypeDemandeIndisponibilite& D) {
  // Worked out before Operer is called, on the row that is current at that moment. Parts are
  // turned away here for entries only; removal does not test for them.
  const bool Refusee = RessourceCouranteInaccessible() || EstPartie(TableRessources.Ligne().Genre);
  return Operer(CM_ENTRER_INDISPONIBILITE_RESSOURCE, Refusee, [&] {
    const uint32_t Salle = TableRessources.NumeroCourant();
    const TypeRessource& R = TableRessources.Ligne();
    // The group limits an entry only when it is strict and the room counts for a single one. In
    // the other cases, and when the room has no group, 0 leads to the plain entry of every range.
    const uint32_t Groupe = D.Genre == GenreIndispoStricte && R.Genre == GR_Salle && R.NombreSalles == 1
                                ? GroupeDeSalleCourante()
                                : 0;
    return Groupe != 0 ? EntrerBornee(D, Salle, Groupe) : SurChaquePlage(D, SaisirIndisponibilite, Salle, CT_IRS);
  });
}

uint8_t RetirerIndisponibiliteRessource(const TypeDemandeIndisponibilite& D) {
  return Operer(CM_RETIRER_INDISPONIBILITE_RESSOURCE, RessourceCouranteInaccessible(), [&] {
    const uint32_t Ressource = TableRessources.NumeroCourant();
    const TypeRessource& R = TableRessources.Ligne();
    // Only the strict removal on a group has to look at the rooms; a single room or another kind
    // of resource gives up its rows without condition.
    if (D.Genre == GenreIndispoStricte && R.Genre == GR_Salle && R.NombreSalles > 1)
      return RetirerDuGroupe(D, Ressource);
    return SurChaquePlage(D, SupprimerIndisponibilite, Ressource, CT_IRS);
  });
}

uint8_t EntrerIndisponibiliteCours(const TypeDemandeIndisponibilite& D) {
  // The rows are written on the record CoursParent gives, so pieces of one split course share
  // them, while access is judged on the current course itself.
  return Operer(CM_ENTRER_INDISPONIBILITE_COURS, CoursCourantInaccessible(),
                [&] { return SurChaquePlage(D, SaisirIndisponibilite, CoursParent(), CT_ICR); });
}

uint8_t RetirerIndisponibiliteCours(const TypeDemandeIndisponibilite& D) {
  return Operer(CM_RETIRER_INDISPONIBILITE_COURS, CoursCourantInaccessible(),
                [&] { return SurChaquePlage(D, SupprimerIndisponibilite, CoursParent(), CT_ICR); });
}

std::vector<int32_t> SupprimerIndisponibilitesRessources(const std::vector<int32_t>& Idents) {
  EmpilerCommande(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES);
  std::vector<int32_t> Trouvees;
  for (const int32_t Ident : Idents) {
    const uint32_t R = ElementAccessible(CT_IRS, static_cast<uint32_t>(Ident));
    // The answer lists only the resources whose deletion succeeded, in the order of the request;
    // unknown and inaccessible ones are missing from it.
    if (R != 0 && SupprimerIndisponibilitesElement(R, CT_IRS)) Trouvees.push_back(Ident);
  }
  RepondreEnsemble(CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES, Trouvees);
  DepilerCommande();
  return Trouvees;
}

bool ExecuterCommandeIndisponibilitesRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                                const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_INDISPONIBILITES_RESSOURCES_PAR_DEFAUT:
      CreerIndisponibilitesRessourcesParDefaut();
      return true;
    case CM_ENTRER_INDISPONIBILITE_RESSOURCE:
    case CM_RETIRER_INDISPONIBILITE_RESSOURCE: {
      // Read before the resource is looked up, so a malformed request throws without any table
      // having moved.
      const TypeDemandeIndisponibilite D = LireDemande(Lecteur);
      const bool Entree = Requete == CM_ENTRER_INDISPONIBILITE_RESSOURCE;
      return TableRessources.AppliquerDIdent(TrouverRessource, Valeur, [&] {
        return (Entree ? EntrerIndisponibiliteRessource(D) : RetirerIndisponibiliteRessource(D)) <
               ResultatIndispoRefuse;
      });
    }
    case CM_ENTRER_INDISPONIBILITES_RESSOURCES:
    case CM_RETIRER_INDISPONIBILITES_RESSOURCES: {
      const TypeDemandeIndisponibilite D = LireDemande(Lecteur);
      const std::vector<int32_t> Idents = Lecteur.Ensemble();
      const bool Entree = Requete == CM_ENTRER_INDISPONIBILITES_RESSOURCES;
      // The set forms do not use Valeur, and their True says only that the set was gone through:
      // refusals show in the counts.
      return OpererEnsemble(
          Requete, TableRessources, Idents,
          [Entree](uint32_t Ident, int32_t& Cle) { return PositionnerRessource(Ident, Cle, Entree); },
          [&] { return Entree ? EntrerIndisponibiliteRessource(D) : RetirerIndisponibiliteRessource(D); });
    }
    default:
      return false;
  }
}

bool ExecuterCommandeIndisponibilitesCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_INDISPONIBILITES_COURS_PAR_DEFAUT:
      CreerIndisponibilitesCoursParDefaut();
      return true;
    case CM_ENTRER_INDISPONIBILITE_COURS:
    case CM_RETIRER_INDISPONIBILITE_COURS: {
      const TypeDemandeIndisponibilite D = LireDemande(Lecteur);
      const bool Entree = Requete == CM_ENTRER_INDISPONIBILITE_COURS;
      return TableCours.AppliquerDIdent(TrouverCours, Valeur, [&] {
        return (Entree ? EntrerIndisponibiliteCours(D) : RetirerIndisponibiliteCours(D)) < ResultatIndispoRefuse;
      });
    }
    case CM_ENTRER_INDISPONIBILITES_COURS:
    case CM_RETIRER_INDISPONIBILITES_COURS: {
      const TypeDemandeIndisponibilite D = LireDemande(Lecteur);
      const std::vector<int32_t> Idents = Lecteur.Ensemble();
      const bool Entree = Requete == CM_ENTRER_INDISPONIBILITES_COURS;
      return OpererEnsemble(Requete, TableCours, Idents, PositionnerCours,
                            [&] { return Entree ? EntrerIndisponibiliteCours(D) : RetirerIndisponibiliteCours(D); });
    }
    default:
      return false;
  }
}

bool ExecuterCommandeIndisponibilites(uint32_t Requete, uint32_t, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_SAISIR_INDISPONIBILITE:
    case CM_SUPPRIMER_INDISPONIBILITE: {
      const TypeRequeteIndisponibilites R = LireRequete(Lecteur);
      VerifierPlagesEtGenre(R);
      // Parts are refused for an entry only, so a removal can still clear rows found on one.
      if (R.Element == 0 || (Requete == CM_SAISIR_INDISPONIBILITE && PartieRefusee(R.CodeTable, R.Element)))
        return false;
      return (Requete == CM_SAISIR_INDISPONIBILITE ? SaisirIndisponibilite : SupprimerIndisponibilite)(
          R.Element, R.CodeTable, R.PlaceDebut, R.Genre, R.Domaine, R.PlaceFin);
    }
    case CM_COPIER_INDISPONIBILITES: {
      // This record has its own layout: table code, 3 skipped bytes, then the source at offset 4
      // and the destination at offset 8. Access and the rule on parts are tested on the
      // destination, the element whose rows change.
      const int32_t CodeTable = LireCodeTable(Lecteur);
      Lecteur.Bloc(3);
      const uint32_t Source = Lecteur.Cardinal(), Destination = Lecteur.Cardinal();
      const uint32_t DeSource = CodeTable == CT_IRS ? RessourceDIdent(Source) : ChercherCours(Source);
      const uint32_t VersDestination = ElementAccessible(CodeTable, Destination);
      return DeSource != 0 && VersDestination != 0 && !PartieRefusee(CodeTable, VersDestination) &&
             CopierIndisponibilites(CodeTable, DeSource, VersDestination);
    }
    case CM_SUPPRIMER_INDISPONIBILITES_ELEMENT: {
      const TypeRequeteIndisponibilites R = LireRequete(Lecteur);
      return R.Element != 0 && SupprimerIndisponibilitesElement(R.Element, R.CodeTable);
    }
    case CM_SUPPRIMER_INDISPONIBILITES_DE_GENRE: {
      const TypeRequeteIndisponibilites R = LireRequete(Lecteur);
      // VerifierPlagesEtGenre does not look at this kind, so it gets its own check before anything
      // is deleted.
      if (R.GenreSuppression > GenreIndispoStricte) throw EErreurRequete("Indisponibilit\xE9s : genre inconnu");
      return R.Element != 0 && SupprimerIndisponibilitesDeGenre(R.Element, R.CodeTable, R.GenreSuppression);
    }
    case CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES:
      SupprimerIndisponibilitesRessources(Lecteur.Ensemble());
      return true;
    default:
      return false;
  }
}

// ---- A course's unavailabilities as place bits -----------------------------------------------------

void PlacesIndisponiblesCoursCourant(std::span<uint32_t> Bits, uint8_t Genre) {
  std::fill(Bits.begin(), Bits.end(), 0u);
  // Without this return, size * 32 - 1 would wrap round to a huge number for an empty span, and
  // the limit would fall back to 0x3FFF with no word to write to.
  if (Bits.empty()) return;
  ParcourirIndisponibilitesCoursCourant(
      [](void* A) {
        std::span<uint32_t>& B = *static_cast<std::span<uint32_t>*>(A);
        const TypeIndisponibilite& L = TableIndisponibilitesICR.Ligne();
        const uint32_t Derniere = std::min<uint32_t>(0x3FFF, static_cast<uint32_t>(B.size() * 32 - 1));
        // Place 37 is bit 5 of word 1. A row that runs past the last bit is cut there, and one
        // that starts beyond it sets nothing.
        for (uint32_t P = L.PlaceDebut; P <= std::min(L.PlaceFin, Derniere); ++P) B[P / 32] |= 1u << (P % 32);
        return false;
      },
      &Bits, Genre, TypeDomaineHebdomadaire{}, true);
}

bool SaisirIndisponibilitesCoursDepuisPlaces(std::span<const uint32_t> Bits, uint8_t Genre,
                                             const TypeDomaineHebdomadaire& Domaine) {
  if (!TableCours.Existe()) return false;
  const uint32_t Cours = CoursParent();
  if (Cours == 0) return false;
  // The old rows go first, otherwise places whose bit is now clear would stay unavailable. When
  // Domaine is not all weeks, the removal is limited to it and rows of other weeks remain.
  bool Succes = Domaine == DomaineToutesSemaines
                    ? SupprimerIndisponibilitesDeGenre(Cours, CT_ICR, Genre)
                    : SupprimerIndisponibilite(Cours, CT_ICR, 0, Genre, Domaine, static_cast<uint32_t>(DernierePlace));
  // While converting, the bits are the stored grid's places.
  const int64_t Places = ConversionEnCours ? int64_t{NombrePlacesParJourStocke} * NombreJours : NombrePlaces;
  // The smaller of the grid and the bit set gives the last place. Two words in a grid of 50 places
  // give 49, one word gives 31, and an empty span gives -1, so the loop does not run.
  const int64_t Derniere = std::min<int64_t>(Places, static_cast<int64_t>(Bits.size()) * 32) - 1;
  const auto Pose = [&](int64_t P) { return (Bits[static_cast<size_t>(P / 32)] >> (P % 32) & 1u) != 0; };
  for (int64_t i = 0; i <= Derniere; ++i) {
    if (!Pose(i)) continue;
    int64_t j = i;
    while (j < Derniere && Pose(j + 1)) ++j;
    // Not const, because the conversion works on these two before they are entered. A run it
    // rejects is skipped without making the result False.
    uint32_t Debut = static_cast<uint32_t>(i), Fin = static_cast<uint32_t>(j);
    if (!ConversionEnCours || ConvertirPlagePlaces(Debut, Fin))
      Succes = SaisirIndisponibilite(Cours, CT_ICR, Debut, Genre, Domaine, Fin) && Succes;
    // Resumes after the run: bits 3, 4, 5 and 9 give the ranges 3 to 5 and 9 to 9.
    i = j;
  }
  return Succes;
}

bool CopierIndisponibilitesDuModele() {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  uint32_t Modele = 0;
  {
    TRetourPosition Retour(TableRessources);
    if (PositionnerPremiereRessourceDeGenre(TableRessources.Ligne().Genre)) Modele = TableRessources.NumeroCourant();
  }
  XiAllerA(TableRessources.Magasin(), Ressource);
  // Having no model, or being the model itself, counts as success, and a resource is not copied
  // onto itself.
  if (Modele == 0 || Modele == Ressource) return true;
  return CopierIndisponibilites(CT_IRS, Modele, Ressource);
}

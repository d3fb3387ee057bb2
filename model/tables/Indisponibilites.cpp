/*
 * Keeps the rows that make a resource or a course unavailable over a range of places in certain
 * weeks, either strictly or as a preference. Two tables share one set of routines, and a
 * TypeJumeau tells a routine which of them it works on. The public edits pass through Maintenir,
 * which opens a command, checks the element and saves the table positions, then cut, widen or join
 * rows with Entrer, Retirer and Fusionner. Rows on disk name their element by identifier and rows
 * in memory by record number; the converters registered by Inscrire swap the two and, during a
 * conversion, refit the places to the running grid. The table's current row doubles as working
 * buffer, so a row is copied before any call that moves or clears it.
 */
#include "model/tables/Indisponibilites.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// constinit has both tables initialised statically, so the references to them in DesRessources and
// DesCours do not depend on the order in which units are initialised.
constinit TTableUnite<TypeIndisponibilite> TableIndisponibilitesRessources(CT_IRS);
constinit TTableUnite<TypeIndisponibilite> TableIndisponibilitesICR(CT_ICR);

// Moves a stored range to the running grid by splitting each end into a day and a place in that
// day, converting both and rebuilding the number from the running column. The arguments are
// written only on success, so a refused range keeps its stored values.
bool ConvertirPlagePlaces(uint32_t& PlaceDebut, uint32_t& PlaceFin) {
  const int64_t P = NombrePlacesParJourStocke;
  if (P <= 0 || NombrePasParHeureStocke <= 0) return false;
  const int32_t Derniere = DernierePlaceDuJour;
  int32_t JourDebut = JourDeColonneStockee(PlaceDebut / P), JourFin = JourDeColonneStockee(PlaceFin / P);
  if (JourDebut == 0 || JourFin == 0) return false;
  int64_t Debut = PlaceDansJourCourant(PlaceDebut % P);
  // A start on a day the running grid lacks, or after the last place of its day, slides to the
  // first place of the next day, but not beyond the day of the end. When both ends share a day
  // nothing slides, and a start that is too late is caught below by Fin < Debut.
  while ((ColonneCourante(JourDebut) < 0 || Debut > Derniere) && JourDebut < JourFin) {
    ++JourDebut;
    Debut = 0;
  }
  if (ColonneCourante(JourDebut) < 0) return false;
  // The place before the step that follows the stored end: the end of the same time.
  int64_t Fin = PlaceDansJourCourant(PlaceFin % P + 1);
  // Converting the following step and stepping back one covers the whole of the last stored step
  // when the running steps are finer: if the following step lands on place 8, the range ends on 7
  // rather than on the first place of that step.
  if (Fin > 0) --Fin;
  // An end on the last place of a stored day means "to the end of the day", so it becomes the last
  // running place even where the running day is longer.
  if (Fin > Derniere || (static_cast<int64_t>(PlaceFin) + 1) % P == 0) Fin = Derniere;
  // The end slides backwards in the same way, to the last place of an earlier day. It stops at
  // JourDebut, which is known to have a column by now.
  while (ColonneCourante(JourFin) < 0 && JourFin > JourDebut) {
    --JourFin;
    Fin = Derniere;
  }
  if (ColonneCourante(JourFin) < 0) return false;
  Debut += static_cast<int64_t>(ColonneCourante(JourDebut)) * NombrePlacesParJour;
  Fin += static_cast<int64_t>(ColonneCourante(JourFin)) * NombrePlacesParJour;
  if (Fin < Debut) return false;
  PlaceDebut = static_cast<uint32_t>(Debut);
  PlaceFin = static_cast<uint32_t>(Fin);
  return true;
}

namespace {

// One bound only: Inscrire takes the older layout when ChoisirDisposition returns an index inside
// this array, and the current layout otherwise.
constexpr TypeBorneVersion BornesIndisponibilites[] = {{3, 0, 0}};

// One buffer for each table, so that converting a row of one leaves the other's bytes alone.
uint8_t GTamponIndisponibilitesRessources[TailleLigneIndisponibilite];
uint8_t GTamponIndisponibilitesCours[TailleLigneIndisponibilite];

// What tells the twins apart: their table, the table of their elements and how an element's
// identifier and record meet.
struct TypeJumeau {
  // References, not copies: the twins act on the global tables themselves.
  TTableUnite<TypeIndisponibilite>& Table;
  TTableUniteBase& Elements;
  // The command opened around the making of the table by default.
  CodeCommandeModification ParDefaut;
  uint32_t (*ElementDIdent)(uint32_t Ident);  // 0 when no element has that identifier
  // The reverse of ElementDIdent, used when a row is written.
  int32_t (*IdentElement)(uint32_t Element);
};

// The twins are also template arguments: the converters are registered as plain function pointers,
// which leaves the template parameter to tell them their table.
const TypeJumeau DesRessources{TableIndisponibilitesRessources, TableRessources,
                            CM_CREER_INDISPONIBILITES_RESSOURCES_PAR_DEFAUT, RessourceDIdent, IdentRessource};
const TypeJumeau DesCours{TableIndisponibilitesICR, TableCours, CM_CREER_INDISPONIBILITES_COURS_PAR_DEFAUT,
                          ChercherCours, IdentCours};

// The older layout has no kind (its rows are strict) and its places and weeks at other offsets.
template <const TypeJumeau& J, bool Ancienne>
bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion has no content to convert.
  if (Operation == OperationSuppression) return true;
  const uint32_t Element = J.ElementDIdent(LireLE<uint32_t>(Tampon + DecalageIndispoElement));
  // The element must be in its own table already for its identifier to be found; otherwise the row
  // is refused, as it would belong to nothing.
  if (Element == 0) return false;
  TypeIndisponibilite& I = J.Table.Ligne();
  // Cleared first, so that no field of the row read before survives in this one.
  I = TypeIndisponibilite{};
  I.Ident = static_cast<int32_t>(Ident);
  I.Element = Element;
  I.Genre = Ancienne ? GenreIndispoStricte : Tampon[DecalageIndispoGenre];
  I.PlaceDebut = LireLE<uint32_t>(Tampon + (Ancienne ? DecalageIndispoAncienDebut : DecalageIndispoDebut));
  I.PlaceFin = LireLE<uint32_t>(Tampon + (Ancienne ? DecalageIndispoAncienneFin : DecalageIndispoFin));
  I.Domaine = LireDomaineSemaines(Tampon + (Ancienne ? DecalageIndispoAncienDomaine : DecalageIndispoDomaine));
  if (ConversionEnCours) {
    const uint32_t Debut = I.PlaceDebut, Fin = I.PlaceFin;
    // A row no place of the running grid holds could never be reached or removed: refused, not kept.
    if (!ConvertirPlagePlaces(I.PlaceDebut, I.PlaceFin)) {
      TracerTables(std::string(J.Table.CodeTable() == CT_IRS ? "IndisponibilitesRessources" : "IndisponibilitesCours") +
                   " : la plage " + std::to_string(Debut) + "-" + std::to_string(Fin) + " de la ligne " +
                   std::to_string(Ident) + " ne se convertit pas dans la grille ; la ligne est refus\xE9" "e.");
      return false;
    }
  }
  return true;
}

template <const TypeJumeau& J>
bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  // A deletion needs no content in the buffer either.
  if (Operation == OperationSuppression) return true;
  TypeIndisponibilite& I = J.Table.Ligne();
  EcrireLE<int32_t>(Tampon + DecalageIndispoElement, J.IdentElement(I.Element));
  Tampon[DecalageIndispoGenre] = I.Genre;
  EcrireLE<uint32_t>(Tampon + DecalageIndispoDebut, I.PlaceDebut);
  EcrireLE<uint32_t>(Tampon + DecalageIndispoFin, I.PlaceFin);
  std::memcpy(Tampon + DecalageIndispoDomaine, I.Domaine.Octets, sizeof I.Domaine.Octets);
  // The row in memory takes the identifier it is written under. The edits rely on it: they pass
  // Ligne.Ident to Supprimer and Modifier.
  I.Ident = static_cast<int32_t>(Ident);
  return true;
}

void CreerTableJumelle(const TypeJumeau& J) {
  if (!J.Table.Creer(2)) return;
  void* T = J.Table.Magasin();
  // The key parts point into the table's own current row. That is why LignesDe fills Element and
  // Genre there before it collects.
  TypeIndisponibilite& I = J.Table.Ligne();
  XiDefinirIndex(T, IndexElementIndispo, 2, false);
  XiDefinirPartieCle(T, IndexElementIndispo, 1, &I.Element, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexElementIndispo, 2, &I.Genre, 1, ComparerOctet);
  J.Table.DefinirIndex(IndexIdentIndispo, false, offsetof(TypeIndisponibilite, Ident), 4, ComparerEntier);
}

// Opens and closes the command without adding a row: an element without rows simply has no
// unavailability.
void CreerJumelleParDefaut(const TypeJumeau& J) {
  EmpilerCommande(J.ParDefaut);
  DepilerCommande();
}

template <const TypeJumeau& J>
bool CompleterApresLecture() {
  return CompleterTableApresLecture([] { CreerJumelleParDefaut(J); });
}

template <const TypeJumeau& J>
void Inscrire(const char* Extension, uint8_t* Tampon, TypeTrouver Trouver) {
  TypeInscriptionTable I;
  I.Tampon = Tampon;
  // The same test settles the row size and the reading converter, which must agree. Writing has a
  // single converter, for the current layout.
  const bool Ancienne = ChoisirDisposition(BornesIndisponibilites) < std::size(BornesIndisponibilites);
  I.TailleLigne = Ancienne ? TailleLigneIndisponibiliteAncienne : TailleLigneIndisponibilite;
  I.Extension = Extension;
  I.ConvertirLecture = Ancienne ? ConvertirLecture<J, true> : ConvertirLecture<J, false>;
  I.ConvertirEcriture = ConvertirEcriture<J>;
  I.CompleterApresLecture = CompleterApresLecture<J>;
  I.Trouver = Trouver;
  J.Table.Inscrire(std::move(I));
}

// The records of the rows of element record Element and kind Genre, in index order; the table is left
// anywhere.
std::vector<uint32_t> LignesDe(const TypeJumeau& J, uint32_t Element, uint8_t Genre) {
  // This overwrites the current row: a caller that still needs the row it stood on must have
  // copied it.
  TypeIndisponibilite& I = J.Table.Ligne();
  I = TypeIndisponibilite{};
  I.Element = Element;
  I.Genre = Genre;
  return J.Table.Collecter(IndexElementIndispo, [&](const TypeIndisponibilite& L) {
    return L.Element == Element && L.Genre == Genre;
  });
}

// The rows of both kinds, kind 0 first.
std::vector<uint32_t> LignesDesDeuxGenres(const TypeJumeau& J, uint32_t Element) {
  std::vector<uint32_t> Numeros = LignesDe(J, Element, GenreIndispoPreference);
  const std::vector<uint32_t> Stricts = LignesDe(J, Element, GenreIndispoStricte);
  Numeros.insert(Numeros.end(), Stricts.begin(), Stricts.end());
  return Numeros;
}

// The walk of the rows of kind Genre of element record Element (see the header). The rows are noted
// first, so that the action may delete or add rows.
bool Parcourir(const TypeJumeau& J, uint32_t Element, TypeRoutineXi Action, void* Argument, uint8_t Genre,
               const TypeDomaineHebdomadaire& Domaine, bool Toutes) {
  if (!J.Table.Existe() || Element == 0) return false;
  // Saves the caller's current row, since collecting and walking both move the table. The matching
  // Depiler comes after the loop, so a stop asked by the action must leave by break and not by
  // return.
  J.Table.Empiler();
  const std::vector<uint32_t> Numeros = LignesDe(J, Element, Genre);
  const TypeIndisponibilite& I = J.Table.Ligne();
  bool Arret = false;
  for (const uint32_t N : Numeros) {
    // The action may have deleted or changed rows noted earlier, so the element and the kind are
    // tested again before a row is handed over.
    if (!XiAllerA(J.Table.Magasin(), N) || I.Element != Element || I.Genre != Genre) continue;
    if (!Toutes && (I.Domaine & Domaine).EstVide()) continue;
    // The action may move the elements' table; its position is restored before the next row.
    J.Elements.Empiler();
    Arret = Action(Argument);
    J.Elements.Depiler();
    if (Arret) break;
  }
  J.Table.Depiler();
  return Arret;
}

// Any other table code gives null, which Maintenir turns into a refusal.
const TypeJumeau* JumeauDe(int32_t CodeTable) {
  if (CodeTable == CT_IRS) return &DesRessources;
  if (CodeTable == CT_ICR) return &DesCours;
  return nullptr;
}

// A range of places, both ends included; a piece of a cut range belongs to the request or to the row.
struct TypePlage {
  bool Presente = false;
  // Tells the caller which weeks an outer piece carries: the request's when true, the row's when
  // false. The middle belongs to both, and its weeks are settled by the caller.
  bool DeLaDemande = false;
  uint32_t Debut = 0, Fin = 0;
};
struct TypeDecoupe {
  TypePlage Gauche, Milieu, Droite;
};

// `DecouperPlages`: the request [A, B] against a row's [Debut, Fin] that it meets.
TypeDecoupe DecouperPlages(uint32_t A, uint32_t B, uint32_t Debut, uint32_t Fin) {
  // The two ranges must overlap, or the middle would come out reversed. Request [5, 12] against
  // row [8, 20] gives the middle [8, 12], the left [5, 7] from the request and the right [13, 20]
  // from the row. The comparisons also keep Debut - 1 and Fin + 1 from wrapping.
  TypeDecoupe D;
  D.Milieu = {true, false, std::max(A, Debut), std::min(B, Fin)};
  if (A < Debut) D.Gauche = {true, true, A, Debut - 1};
  if (A > Debut) D.Gauche = {true, false, Debut, A - 1};
  if (Fin < B) D.Droite = {true, true, Fin + 1, B};
  if (B < Fin) D.Droite = {true, false, B + 1, Fin};
  return D;
}

// Both ends are included, so ranges that share a single place overlap.
bool Chevauche(const TypeIndisponibilite& L, uint32_t A, uint32_t B) {
  return L.PlaceDebut <= B && A <= L.PlaceFin;
}
// Adjacent without overlap, as [3, 5] and [6, 9]. The sums are made in 64 bits so that the largest
// place does not wrap to 0. Only place numbers count, so the end of one day touches the start of
// the next.
bool Touche(const TypeIndisponibilite& L, uint32_t A, uint32_t B) {
  return uint64_t{B} + 1 == L.PlaceDebut || uint64_t{L.PlaceFin} + 1 == A;
}

// Inserts without looking at other rows: the caller must know that the range is free for this
// kind. Domaine must not refer to the table's current row, which is cleared before the weeks are
// copied.
bool InsererLigne(const TypeJumeau& J, uint32_t Element, uint8_t Genre, uint32_t A, uint32_t B,
                  const TypeDomaineHebdomadaire& Domaine) {
  TypeIndisponibilite& I = J.Table.Ligne();
  I = TypeIndisponibilite{};
  I.Element = Element;
  I.Genre = Genre;
  I.PlaceDebut = A;
  I.PlaceFin = B;
  I.Domaine = Domaine;
  return J.Table.Inserer();
}

// Declared ahead because Entrer calls both to clear preferences from under a strict entry.
bool Retirer(const TypeJumeau& J, uint32_t Element, uint32_t A, uint32_t B, uint8_t Genre,
             const TypeDomaineHebdomadaire& Domaine);
bool Fusionner(const TypeJumeau& J, uint32_t Element, uint8_t Genre);

// `SaisirIndisponibilite` once the element is known to exist and the range sound.
bool Entrer(const TypeJumeau& J, uint32_t Element, uint32_t A, uint32_t B, uint8_t Genre,
            const TypeDomaineHebdomadaire& Domaine) {
  // Nothing left to enter. This also ends the recursion that takes the weeks of strict rows out of
  // a preference.
  if (Domaine.EstVide()) return true;
  // A reference to the current row: its content changes with each move of the table and each
  // nested call, hence the copies named Ligne below.
  TypeIndisponibilite& I = J.Table.Ligne();
  bool Succes = true;
  // A strict entry displaces the preferences of the same places and weeks. Fusionner then joins
  // the pieces the removal leaves side by side.
  if (Genre == GenreIndispoStricte)
    Succes = Retirer(J, Element, A, B, GenreIndispoPreference, Domaine) && Fusionner(J, Element, GenreIndispoPreference);
  if (Genre == GenreIndispoPreference) {
    // Kind 1 rows keep what they hold: only the rest of the request is entered.
    for (const uint32_t N : LignesDe(J, Element, GenreIndispoStricte)) {
      if (!XiAllerA(J.Table.Magasin(), N) || !Chevauche(I, A, B) || (I.Domaine & Domaine).EstVide()) continue;
      const TypeIndisponibilite Ligne = I;
      // The parts outside the strict row keep all the requested weeks; the whole range is then
      // entered again without the strict row's weeks. Preference [10, 20] {1, 2} over strict [14,
      // 16] {1} enters [10, 13] {1, 2}, [17, 20] {1, 2}, then [10, 20] {2}, which leaves [14, 16]
      // with week 2 alone.
      if (A < Ligne.PlaceDebut) Succes = Entrer(J, Element, A, Ligne.PlaceDebut - 1, Genre, Domaine) && Succes;
      if (Ligne.PlaceFin < B) Succes = Entrer(J, Element, Ligne.PlaceFin + 1, B, Genre, Domaine) && Succes;
      return Entrer(J, Element, A, B, Genre, Domaine - Ligne.Domaine) && Succes;
    }
  }
  for (const uint32_t N : LignesDe(J, Element, Genre)) {
    if (!XiAllerA(J.Table.Magasin(), N)) continue;
    const TypeIndisponibilite Ligne = I;
    const bool MemesSemaines = Ligne.Domaine == Domaine;
    if (Chevauche(Ligne, A, B) && !MemesSemaines) {
      // Same kind but other weeks: the shared places take the union and the outer pieces keep
      // their own weeks. Request [5, 12] {2} on row [8, 20] {1} ends as [5, 7] {2}, [8, 12] {1, 2}
      // and [13, 20] {1}.
      const TypeDecoupe D = DecouperPlages(A, B, Ligne.PlaceDebut, Ligne.PlaceFin);
      // The old row must go before its pieces are entered, or they would meet it and be cut
      // against it again.
      Succes = J.Table.Supprimer(static_cast<uint32_t>(Ligne.Ident)) && Succes;
      Succes = Entrer(J, Element, D.Milieu.Debut, D.Milieu.Fin, Genre, Ligne.Domaine | Domaine) && Succes;
      for (const TypePlage& P : {D.Gauche, D.Droite})
        if (P.Presente)
          Succes = Entrer(J, Element, P.Debut, P.Fin, Genre, P.DeLaDemande ? Domaine : Ligne.Domaine) && Succes;
      // The nested calls have each read the rows afresh and dealt with the others, so the list
      // being walked is out of date and must not be continued.
      return Succes;
    }
    if ((Chevauche(Ligne, A, B) || Touche(Ligne, A, B)) && MemesSemaines) {
      // Same weeks: row and request become one range. It is entered again rather than written at
      // once, because the wider range may now reach another row: [15, 20] beside [10, 14] becomes
      // [10, 20], which may touch a row starting at 21.
      const uint32_t Debut = std::min(A, Ligne.PlaceDebut), Fin = std::max(B, Ligne.PlaceFin);
      if (Debut == Ligne.PlaceDebut && Fin == Ligne.PlaceFin) return Succes;  // already held
      Succes = J.Table.Supprimer(static_cast<uint32_t>(Ligne.Ident)) && Succes;
      return Entrer(J, Element, Debut, Fin, Genre, Domaine) && Succes;
    }
  }
  // Reached when no row of this kind overlaps the request and none with the same weeks touches it,
  // so the insertion keeps the rows disjoint.
  return InsererLigne(J, Element, Genre, A, B, Domaine) && Succes;
}

// `SupprimerIndisponibilite` once the element is known to exist.
bool Retirer(const TypeJumeau& J, uint32_t Element, uint32_t A, uint32_t B, uint8_t Genre,
             const TypeDomaineHebdomadaire& Domaine) {
  TypeIndisponibilite& I = J.Table.Ligne();
  // Handles the first row met, then leaves the rest of the request to recursion. This counts on
  // rows of one kind not overlapping, as Entrer arranges: the places shared with this row need no
  // second look.
  for (const uint32_t N : LignesDe(J, Element, Genre)) {
    if (!XiAllerA(J.Table.Magasin(), N) || !Chevauche(I, A, B)) continue;
    const TypeIndisponibilite Ligne = I;
    const TypeDecoupe D = DecouperPlages(A, B, Ligne.PlaceDebut, Ligne.PlaceFin);
    // A row that shares no week with the request is still cut, into pieces that all keep its
    // weeks. Callers therefore run Fusionner afterwards to put them together again.
    const TypeDomaineHebdomadaire Restantes = Ligne.Domaine - Domaine;
    bool Succes;
    if (Restantes.EstVide()) {
      Succes = J.Table.Supprimer(static_cast<uint32_t>(Ligne.Ident));
    } else {
      // The row is reused for the shared places with the weeks that remain. Removing week 2 over
      // [12, 14] from [10, 20] {1, 2} turns it into [12, 14] {1}, and the loop below adds [10, 11]
      // and [15, 20], both {1, 2}.
      I.PlaceDebut = D.Milieu.Debut;
      I.PlaceFin = D.Milieu.Fin;
      I.Domaine = Restantes;
      Succes = J.Table.Modifier(static_cast<uint32_t>(Ligne.Ident));
    }
    for (const TypePlage& P : {D.Gauche, D.Droite}) {
      if (!P.Presente) continue;
      // A piece of the request may meet further rows and is removed in turn; a piece of the row
      // was held by that row alone and can be inserted directly. The call stands before "&&
      // Succes" so that an earlier failure does not skip it.
      Succes = (P.DeLaDemande ? Retirer(J, Element, P.Debut, P.Fin, Genre, Domaine)
                              : InsererLigne(J, Element, Genre, P.Debut, P.Fin, Ligne.Domaine)) &&
               Succes;
    }
    return Succes;
  }
  return true;
}

// Joins the rows of kind Genre and the same weeks that meet or touch. A removal over rows of different
// weeks can leave such rows side by side ([10, 14] {1, 2} and [15, 20] {1, 3} less week 2 and 3).
bool Fusionner(const TypeJumeau& J, uint32_t Element, uint8_t Genre) {
  bool Succes = true;
  // Joins one pair for each pass, then reads the rows again: after a join the copies are out of
  // date, and the widened row may reach a third one.
  for (bool Joint = true; Joint;) {
    Joint = false;
    std::vector<TypeIndisponibilite> Lignes;
    for (const uint32_t N : LignesDe(J, Element, Genre))
      if (XiAllerA(J.Table.Magasin(), N)) Lignes.push_back(J.Table.Ligne());
    for (size_t i = 0; i < Lignes.size() && !Joint; ++i) {
      for (size_t k = i + 1; k < Lignes.size() && !Joint; ++k) {
        const TypeIndisponibilite &A = Lignes[i], &B = Lignes[k];
        if (A.Domaine != B.Domaine || !(Chevauche(A, B.PlaceDebut, B.PlaceFin) || Touche(A, B.PlaceDebut, B.PlaceFin)))
          continue;
        Joint = true;
        // Only copies are at hand, so each row is found again by its identifier before it is
        // changed. B disappears and A keeps its identifier with the range of both.
        Succes = J.Table.TrouverIdent(IndexIdentIndispo, offsetof(TypeIndisponibilite, Ident),
                                      static_cast<uint32_t>(B.Ident)) &&
                 J.Table.Supprimer(static_cast<uint32_t>(B.Ident)) && Succes;
        Succes = J.Table.TrouverIdent(IndexIdentIndispo, offsetof(TypeIndisponibilite, Ident),
                                      static_cast<uint32_t>(A.Ident)) &&
                 J.Table.ModifierLigne(CM_SUPPRIMER_INDISPONIBILITE, [&](TypeIndisponibilite& L) {
                   L.PlaceDebut = std::min(A.PlaceDebut, B.PlaceDebut);
                   L.PlaceFin = std::max(A.PlaceFin, B.PlaceFin);
                 }) &&
                 Succes;
        // Leaves at the first failure: a pair that could not be joined would be found again by the
        // next pass, and the loop might not end.
        if (!Succes) return false;
      }
    }
  }
  return Succes;
}

// Deletes the rows of the element, of kind Genre only when given.
bool SupprimerLignes(const TypeJumeau& J, uint32_t Element, std::optional<uint8_t> Genre) {
  // The numbers are collected before the first deletion, so that removing rows does not disturb a
  // walk of the index.
  const std::vector<uint32_t> Numeros = Genre ? LignesDe(J, Element, *Genre) : LignesDesDeuxGenres(J, Element);
  bool Succes = true;
  for (const uint32_t N : Numeros)
    if (XiAllerA(J.Table.Magasin(), N)) Succes = J.Table.Supprimer(static_cast<uint32_t>(J.Table.Ligne().Ident)) && Succes;
  return Succes;
}

// Runs Operation(twin) under Code, the element checked first, with the positions of the element's
// table and of the unavailabilities kept. False, nothing done, for an unknown table or element.
template <class F>
bool Maintenir(CodeCommandeModification Code, int32_t CodeTable, uint32_t Element, F&& Operation) {
  const TypeJumeau* J = JumeauDe(CodeTable);
  if (!J || !J->Table.Existe() || !J->Elements.Existe() || Element == 0) return false;
  EmpilerCommande(Code);
  // The elements' position is saved for the existence check alone, so Operation runs with the
  // caller's current element. The table's position stays saved until Operation is done. Each
  // Empiler has its Depiler on the single way out, with the command closed last.
  J->Elements.Empiler();
  J->Table.Empiler();
  const bool Existe = XiAllerA(J->Elements.Magasin(), Element);
  J->Elements.Depiler();
  const bool Succes = Existe && Operation(*J);
  J->Table.Depiler();
  DepilerCommande();
  return Succes;
}

}  // namespace

bool SaisirIndisponibilite(uint32_t Element, int32_t CodeTable, uint32_t PlaceDebut, uint8_t Genre,
                           const TypeDomaineHebdomadaire& Domaine, uint32_t PlaceFin) {
  // Checked before any command is opened. Entrer relies on an ordered range when it cuts, and
  // inserts what it is given without checking the grid.
  if (PlaceDebut > PlaceFin || PlaceFin > static_cast<uint32_t>(DernierePlace) || Genre > GenreIndispoStricte)
    return false;
  return Maintenir(CM_SAISIR_INDISPONIBILITE, CodeTable, Element, [&](const TypeJumeau& J) {
    const bool Succes = Entrer(J, Element, PlaceDebut, PlaceFin, Genre, Domaine);
    // Marked even when Succes is false, since some of the pieces may have been written before the
    // failure.
    MarquerBaseModifiee();
    return Succes;
  });
}

bool SupprimerIndisponibilite(uint32_t Element, int32_t CodeTable, uint32_t PlaceDebut, uint8_t Genre,
                              const TypeDomaineHebdomadaire& Domaine, uint32_t PlaceFin) {
  // No upper limit is needed here: a removal only cuts rows that exist, and the pieces it inserts
  // lie inside them.
  if (PlaceDebut > PlaceFin) return false;
  return Maintenir(CM_SUPPRIMER_INDISPONIBILITE, CodeTable, Element, [&](const TypeJumeau& J) {
    const bool Succes = Retirer(J, Element, PlaceDebut, PlaceFin, Genre, Domaine) && Fusionner(J, Element, Genre);
    MarquerBaseModifiee();
    return Succes;
  });
}

bool CopierIndisponibilites(int32_t CodeTable, uint32_t Source, uint32_t Destination) {
  // Copying an element onto itself is refused before anything is opened.
  if (Source == Destination) return false;
  return Maintenir(CM_COPIER_INDISPONIBILITES, CodeTable, Destination, [&](const TypeJumeau& J) {
    // Maintenir has checked the destination only; the source is checked here, again without losing
    // the current element.
    J.Elements.Empiler();
    const bool SourceExiste = XiAllerA(J.Elements.Magasin(), Source);
    J.Elements.Depiler();
    if (!SourceExiste) return false;
    bool Succes = true;
    // Preferences come first and strict rows after, so the copied strict rows take their places
    // from preferences the destination held. The destination's own strict rows in turn hold
    // against the copied preferences.
    for (const uint32_t N : LignesDesDeuxGenres(J, Source)) {
      if (!XiAllerA(J.Table.Magasin(), N)) continue;
      // A copy is required: Entrer clears the current row while it still reads the weeks passed to
      // it by reference.
      const TypeIndisponibilite Ligne = J.Table.Ligne();
      // Entered, not inserted: rows the destination holds already would otherwise overlap the copies.
      Succes = Entrer(J, Destination, Ligne.PlaceDebut, Ligne.PlaceFin, Ligne.Genre, Ligne.Domaine) && Succes;
    }
    MarquerBaseModifiee();
    return Succes;
  });
}

bool SupprimerIndisponibilitesElement(uint32_t Element, int32_t CodeTable) {
  // No kind is given, so the rows of both kinds go.
  return Maintenir(CM_SUPPRIMER_INDISPONIBILITES_ELEMENT, CodeTable, Element,
                   [&](const TypeJumeau& J) { return SupprimerLignes(J, Element, std::nullopt); });
}

bool SupprimerIndisponibilitesDeGenre(uint32_t Element, int32_t CodeTable, uint8_t Genre) {
  return Maintenir(CM_SUPPRIMER_INDISPONIBILITES_DE_GENRE, CodeTable, Element,
                   [&](const TypeJumeau& J) { return SupprimerLignes(J, Element, Genre); });
}

void LibererTableIndisponibilitesRessources() {
  TableIndisponibilitesRessources.Liberer();
}
void CreerTableIndisponibilitesRessources() {
  CreerTableJumelle(DesRessources);
}
void EmpilerIndisponibiliteRessourcesCourante() {
  TableIndisponibilitesRessources.Empiler();
}
void DepilerIndisponibiliteRessourcesCourante() {
  TableIndisponibilitesRessources.Depiler();
}
bool TrouverIndisponibiliteRessources(uint32_t Ident) {
  return TableIndisponibilitesRessources.TrouverIdent(IndexIdentIndispo, offsetof(TypeIndisponibilite, Ident),
                                                      Ident);
}
void CreerIndisponibilitesRessourcesParDefaut() {
  CreerJumelleParDefaut(DesRessources);
}
bool ParcourirIndisponibilitesRessourceCourante(TypeRoutineXi Action, void* Argument, uint8_t Genre,
                                                const TypeDomaineHebdomadaire& Domaine, bool Toutes) {
  // Without a current resource the record is 0 and the walk returns false at once.
  return Parcourir(DesRessources, TableRessources.NumeroCourant(), Action, Argument, Genre, Domaine, Toutes);
}

void LibererTableIndisponibilitesICR() {
  TableIndisponibilitesICR.Liberer();
}
void CreerTableIndisponibilitesICR() {
  CreerTableJumelle(DesCours);
}
void EmpilerIndisponibiliteCoursCourante() {
  TableIndisponibilitesICR.Empiler();
}
void DepilerIndisponibiliteCoursCourante() {
  TableIndisponibilitesICR.Depiler();
}
bool TrouverIndisponibiliteCours(uint32_t Ident) {
  return TableIndisponibilitesICR.TrouverIdent(IndexIdentIndispo, offsetof(TypeIndisponibilite, Ident), Ident);
}
void CreerIndisponibilitesCoursParDefaut() {
  CreerJumelleParDefaut(DesCours);
}
bool ParcourirIndisponibilitesCoursCourant(TypeRoutineXi Action, void* Argument, uint8_t Genre,
                                           const TypeDomaineHebdomadaire& Domaine, bool Toutes) {
  // Tested before CoursParent is asked. The rows walked are those of the record it returns, not
  // directly those of the current course number.
  if (!TableCours.Existe()) return false;
  return Parcourir(DesCours, CoursParent(), Action, Argument, Genre, Domaine, Toutes);
}

void InscrireIndisponibilitesRessources() {
  Inscrire<DesRessources>(".IRS", GTamponIndisponibilitesRessources, TrouverIndisponibiliteRessources);
}
void InscrireIndisponibilitesCours() {
  Inscrire<DesCours>(".ICR", GTamponIndisponibilitesCours, TrouverIndisponibiliteCours);
}

void InitialiserUniteIndisponibilites() {
  TracerModule("Initialisation du module Indisponibilites.");
  TableIndisponibilitesRessources.Demarrer();
  TableIndisponibilitesICR.Demarrer();
}
void FinaliserUniteIndisponibilites() {
  TracerModule("Finalisation du module Indisponibilites.");
  // Stopped in the reverse order of their start.
  TableIndisponibilitesICR.Arreter();
  TableIndisponibilitesRessources.Arreter();
}

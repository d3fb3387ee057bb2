#include "model/resources/GroupesSalles.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/CommandesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/EtatsPlacesRessource.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ValeursHebdomadaires.h"
#include "model/tables/Voisinage.h"

namespace {

using Semaines_t = TypeDomaineHebdomadaire;

// ---- What one distribution keeps --------------------------------------------------------------------
uint32_t GroupeSallesCourant = 0;
const TTableauCardinaux* SallesAEssayer = nullptr;
int32_t IndiceDepart = 1;
bool TousLibres = true;
bool SallesModifiees = false;
std::set<uint32_t> ParentsAVerifier;

// A pass that keeps taking rooms back and forth between courses would never end: past this many
// passes the distribution stops where it stands.
constexpr int32_t NombrePassesMaximum = 64;

bool Occupe(uint32_t Mot) { return (Mot & MasqueValeurPlace) != 0; }

// The rows of course record Cours for resource record Ressource, in creation order.
std::vector<uint32_t> RelationsDe(uint32_t Cours, uint32_t Ressource) {
  std::vector<uint32_t> R;
  if (!TableRelationsCours.Existe()) return R;
  TRetourPosition Retour(TableRelationsCours);
  for (uint32_t N = 1; TrouverNiemeRelationCours(Cours, Ressource, N); ++N) R.push_back(TableRelationsCours.NumeroCourant());
  return R;
}

// Every row of course record Cours, in the order of index 2 (kind, resource, creation).
std::vector<TypeRelationCours> LignesDuCours(uint32_t Cours) {
  std::vector<TypeRelationCours> R;
  if (!TableRelationsCours.Existe()) return R;
  TRetourPosition Retour(TableRelationsCours);
  TableRelationsCours.Ligne() = TypeRelationCours{};
  TableRelationsCours.Ligne().Cours = Cours;
  const uint32_t Debut = XiChercher(TableRelationsCours.Magasin(), IndexCoursRelationCours);
  if (Debut == 0 || !XiPositionner(TableRelationsCours.Magasin(), IndexCoursRelationCours, Debut)) return R;
  do {
    if (TableRelationsCours.Ligne().Cours != Cours) break;
    R.push_back(TableRelationsCours.Ligne());
  } while (XiPositionDansIndex(TableRelationsCours.Magasin(), IndexCoursRelationCours) <
               static_cast<uint32_t>(TableRelationsCours.NombreLignes()) &&
           XiAllerAuSuivant(TableRelationsCours.Magasin(), IndexCoursRelationCours));
  return R;
}

// The courses holding a row of resource record Ressource, each once, ascending.
std::vector<uint32_t> CoursDeRessource(uint32_t Ressource) {
  std::set<uint32_t> R;
  if (!TableRelationsCours.Existe()) return {};
  TRetourPosition Retour(TableRelationsCours);
  TableRelationsCours.Ligne() = TypeRelationCours{};
  TableRelationsCours.Ligne().Ressource = Ressource;
  const uint32_t Debut = XiChercher(TableRelationsCours.Magasin(), IndexRessourceRelationCours);
  if (Debut != 0 && XiPositionner(TableRelationsCours.Magasin(), IndexRessourceRelationCours, Debut)) {
    do {
      if (TableRelationsCours.Ligne().Ressource != Ressource) break;
      R.insert(TableRelationsCours.Ligne().Cours);
    } while (XiPositionDansIndex(TableRelationsCours.Magasin(), IndexRessourceRelationCours) <
                 static_cast<uint32_t>(TableRelationsCours.NombreLignes()) &&
             XiAllerAuSuivant(TableRelationsCours.Magasin(), IndexRessourceRelationCours));
  }
  return {R.begin(), R.end()};
}

// The rooms of room group Groupe.
std::vector<uint32_t> SallesDuGroupe(uint32_t Groupe) {
  std::vector<uint32_t> R;
  TRetourPosition Retour(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), Groupe)) return R;
  ParcourirRessourcesLiees(false, NoterRessourceCourante, &R);
  std::erase(R, Groupe);
  return R;
}

// Weeks of the current row set to Semaines through the course operation (a row left empty goes).
void PoserSemainesRelation(uint32_t Relation, const Semaines_t& Semaines) {
  if (!XiAllerA(TableRelationsCours.Magasin(), Relation)) return;
  TRetourPosition Garde(TableCours);
  ModifierPresenceRessourceCours(Semaines);
}

// The rows of the current split course's parent (itself for a parent) brought up to date from its
// pieces', and the parent compacted; nothing for a simple course.
void ActualiserParent() {
  TRetourPosition Garde(TableCours);
  if (!TrouverCoursParent()) return;
  ActualiserRelationsRessourcesCoursCourant();
  CompacterCoursCourant(false, false);
}

// Removes room S from the current row's room group group: the relation (group, S) deleted.
void SortirDeSonGroupe(uint32_t Salle) {
  const uint32_t Ancien = GroupeDeSalle(Salle);
  if (Ancien != 0 && TrouverRelationRessources(Ancien, Salle)) SupprimerRelationRessources();
}

// Site row Site as a site change by its identifier gives it back: the rooms' default site for none.
uint32_t SiteOuDefautSalle(uint32_t Site) {
  const TSites& Sites = InstanceSites();
  uint32_t Resultat = 0;
  Sites.SiteOuDefaut(Sites.IdentSite(Site), Resultat, GR_Salle);
  return Resultat;
}

// ---- The distribution -------------------------------------------------------------------------------

// The cells of the rooms to try, from `IndiceDepart`, wrapping to cell 1 after an empty cell or the
// last cell, until back at the start.
std::vector<int32_t> CellulesAEssayer() {
  std::vector<int32_t> R;
  if (!SallesAEssayer) return R;
  const int32_t Fin = std::min(SallesAEssayer->Nombre(), NombreSallesAEssayerMaximum);
  if (Fin <= 0) return R;
  const int32_t Depart = std::clamp(IndiceDepart, 1, Fin);
  int32_t i = Depart;
  do {
    if (SallesAEssayer->Get(i) == 0) {
      i = 1;
    } else {
      R.push_back(i);
      i = i >= Fin ? 1 : i + 1;
    }
  } while (i != Depart && R.size() < static_cast<size_t>(Fin));
  return R;
}

// The bonus of the neighbouring course: the course occupying the nearest occupied place before P on
// P's day shares resources (neither groups nor rooms) with the current course in week w.
int32_t BonusVoisin(const uint32_t* Mots, int32_t P, int32_t w, const std::vector<TypeRelationCours>& LignesC) {
  const int32_t DebutJour = P - P % std::max(NombrePlacesParJour, 1);
  uint32_t Voisin = 0;
  for (int32_t b = P - 1; b >= DebutJour; --b)
    if (Occupe(Mots[b])) {
      Voisin = Mots[b] & MasqueValeurPlace;
      break;
    }
  Voisin = CoursDeLaPlace(Voisin);
  if (Voisin == 0) return 0;
  int32_t Bonus = 0;
  for (const TypeRelationCours& E : LignesDuCours(Voisin)) {
    if (!E.Semaines.Contient(w) || E.GenreRessource == GR_Groupe || E.GenreRessource == GR_Salle) continue;
    for (const TypeRelationCours& L : LignesC)
      if (L.GenreRessource == E.GenreRessource && L.Ressource == E.Ressource && L.Semaines.Contient(w)) {
        Bonus += E.GenreRessource == GR_Professeur ? 100 : 200;
        break;
      }
  }
  return Bonus;
}

// Chooses for the current course, at places P to F (excluded), the room that is free at P over the
// longest run of the first weeks of W, then of the best score. Answers its cell (0: none) and the
// weeks B it takes, which leave W.
int32_t ChoisirSalle(int32_t P, int32_t F, Semaines_t& W, Semaines_t& B) {
  const uint32_t Cours = TableCours.NumeroCourant();
  const Semaines_t Placees = CoursCourant().SemainesPlacees;
  const std::vector<TypeRelationCours> LignesC = LignesDuCours(Cours);
  TousLibres = true;
  B = {};
  int32_t Meilleur = 0, I = 0;
  uint32_t Derniere = 0;
  const int32_t NP = NombrePlaces, NPJ = std::max(NombrePlacesParJour, 1);
  for (const int32_t Cellule : CellulesAEssayer()) {
    const uint32_t S = SallesAEssayer->Get(Cellule);
    {
      TRetourPosition Garde(TableRessources);
      if (!XiAllerA(TableRessources.Magasin(), S)) continue;
      CalculerEtatsPlacesDomaine(true, W);
    }
    Derniere = S;
    if (!EtatsPlaces) continue;
    Semaines_t RW;
    {
      TRetourPosition Garde(TableRelationsCours);
      if (TrouverNiemeRelationCours(Cours, S, 1)) RW = TableRelationsCours.Ligne().Semaines & Placees;
    }
    Semaines_t K;
    int32_t Score = 0;
    for (uint64_t Bits = W.Bits(); Bits != 0; Bits &= Bits - 1) {
      const int32_t w = std::countr_zero(Bits);
      const uint32_t* Mots = EtatsPlaces->Semaine(w);
      int32_t s = 0;
      if ((w > 1 && RW.Contient(w - 1)) || (w < 52 && RW.Contient(w + 1))) s = 1000;
      if (P % NPJ == 0 || (P > 0 && Occupe(Mots[P - 1]))) s += 400;
      int32_t j = P;
      while (j < F && j < NP && !Occupe(Mots[j])) {
        s += (Mots[j] & EtatPlaceA) ? -10 : 1;
        ++j;
      }
      if (j == F && (F % NPJ == 0 || (F < NP && Occupe(Mots[F])))) s += 400;
      s += BonusVoisin(Mots, P, w, LignesC);
      TousLibres = TousLibres && j == F;
      if (j <= P) break;
      K.Inclure(w);
      Score += s;
    }
    if (!(K - B).EstVide() || (K == B && Score > Meilleur && !K.EstVide())) {
      I = Cellule;
      B = K;
      Meilleur = Score;
    }
  }
  W = W - B;
  if (I != 0 && SallesAEssayer->Get(I) != Derniere) {
    TRetourPosition Garde(TableRessources);
    if (XiAllerA(TableRessources.Magasin(), SallesAEssayer->Get(I))) CalculerEtatsPlacesDomaine(true, DomaineCourant);
  }
  return I;
}

bool RedistribuerSemaines(Semaines_t& W, const std::vector<uint32_t>& L, uint32_t D, const Semaines_t& D2);

// Row Relation of the current piece or course D keeps Semaines, removed when left empty in a course
// that is no piece; a piece's parent follows when the piece lost weeks outside D2, the weeks its
// placed sisters hold too (see `PrendreSalle`).
void ReduireRelation(uint32_t Relation, const Semaines_t& Semaines, bool Piece, const Semaines_t& D2) {
  if (!XiAllerA(TableRelationsCours.Magasin(), Relation)) return;
  const Semaines_t Perdues = TableRelationsCours.Ligne().Semaines - Semaines;
  if (!Semaines.EstVide() || Piece) {
    PoserSemainesRelation(Relation, Semaines);
    if (Piece && !(Perdues - D2).EstVide()) ActualiserParent();
  } else {
    SupprimerRelationCoursCourante();
  }
}

// Takes room S away from the current course D for the weeks T: D gets the group back for them.
void PrendreSalle(uint32_t S, const Semaines_t& T) {
  const uint32_t D = TableCours.NumeroCourant();
  const TypeCours Ligne = CoursCourant();
  const bool Piece = Ligne.GenreCours == GC_Piece;
  uint32_t R = 0;
  Semaines_t X;
  {
    TRetourPosition Garde(TableRelationsCours);
    if (TrouverNiemeRelationCours(D, S, 1)) {
      R = TableRelationsCours.NumeroCourant();
      X = Ligne.SemainesPlacees & T & TableRelationsCours.Ligne().Semaines;
    }
  }
  if (R == 0) return;
  // A piece whose sisters each keep the parent's whole weeks shares its placed weeks with those of its
  // placed sisters: losing only those leaves the parent's rows as they are.
  Semaines_t D2;
  if (Piece && Ligne.ModeSemaines == 2) D2 = Ligne.SemainesPlacees & UnionSemainesSoeursPlacees();
  XiAllerA(TableCours.Magasin(), D);
  if (EtatsPlaces && Ligne.Place >= 0 && Ligne.Place < EtatsPlaces->NombrePlaces()) {
    const int32_t Fin = std::min<int64_t>(int64_t{Ligne.Place} + Ligne.Duree - 1, DernierePlace);
    for (uint64_t Bits = X.Bits(); Bits != 0; Bits &= Bits - 1) {
      uint32_t* Mots = EtatsPlaces->Semaine(std::countr_zero(Bits));
      for (int32_t b = Ligne.Place; b <= Fin && b < EtatsPlaces->NombrePlaces(); ++b) Mots[b] &= ~MasqueValeurPlace;
    }
  }
  Semaines_t Y = (Ligne.SemainesPlacees & DomaineCourant) - X;
  XiAllerA(TableRelationsCours.Magasin(), R);
  ReduireRelation(R, TableRelationsCours.Ligne().Semaines - X, Piece, D2);
  XiAllerA(TableCours.Magasin(), D);
  if (!Y.EstVide()) {
    std::vector<uint32_t> L;
    for (const TypeRelationCours& Autre : LignesDuCours(D))
      if (Autre.GenreRessource == GR_Salle && Autre.Ressource != GroupeSallesCourant &&
          GroupeDeSalle(Autre.Ressource) == GroupeSallesCourant && !(Autre.Semaines & Y).EstVide()) {
        TRetourPosition Garde(TableRelationsCours);
        L.push_back(TrouverRelationCours(Autre.Ident) ? TableRelationsCours.NumeroCourant() : 0);
      }
    std::erase(L, 0u);
    RedistribuerSemaines(Y, L, D, D2);
  }
  XiAllerA(TableCours.Magasin(), D);
  AjouterGroupeDeSallesAuCours(GroupeSallesCourant, X | Y);
  if (XiAllerA(TableCours.Magasin(), D)) {
    CoursCourant().TriSecondaire = 1;
    TableCours.Modifier(static_cast<uint32_t>(CoursCourant().Ident));
  }
  SallesModifiees = true;
}

bool RedistribuerSemaines(Semaines_t& W, const std::vector<uint32_t>& L, uint32_t D, const Semaines_t& D2) {
  if (W.EstVide()) return true;
  if (!XiAllerA(TableCours.Magasin(), D)) return true;
  const Semaines_t Placees = CoursCourant().SemainesPlacees;
  const bool Piece = CoursCourant().GenreCours == GC_Piece;
  const int32_t f = TMethodesDomaine::PremiereSemaine(W);
  for (const uint32_t r : L) {
    if (!XiAllerA(TableRelationsCours.Magasin(), r)) continue;
    const Semaines_t Anciennes = TableRelationsCours.Ligne().Semaines;
    if (!Anciennes.Contient(f) || ((DomaineCourant & Anciennes & Placees) - W).EstVide()) continue;
    Semaines_t V = W - Anciennes;
    RedistribuerSemaines(V, L, D, D2);
    if (XiAllerA(TableRelationsCours.Magasin(), r))
      ReduireRelation(r, TableRelationsCours.Ligne().Semaines - W, Piece, D2);
    W = V | (Anciennes & W);
    return true;
  }
  W.Exclure(f);
  return RedistribuerSemaines(W, L, D, D2);
}

// Frees room S at places P to F (excluded) over the weeks T: every course found there loses it.
void LibererSalle(uint32_t S, int32_t P, int32_t F, const Semaines_t& T) {
  if (TousLibres || T.EstVide() || !EtatsPlaces) return;
  const uint32_t C = TableCours.NumeroCourant();
  const int32_t NP = EtatsPlaces->NombrePlaces();
  for (uint64_t Bits = T.Bits(); Bits != 0; Bits &= Bits - 1) {
    const int32_t w = std::countr_zero(Bits);
    for (int32_t b = P; b < F && b < NP;) {
      const uint32_t Valeur = CoursDeLaPlace(EtatsPlaces->Semaine(w)[b]);
      if (Valeur == 0 || Valeur == C || !XiAllerA(TableCours.Magasin(), Valeur)) {
        ++b;
        continue;
      }
      const int32_t Duree = CoursCourant().Duree;
      PrendreSalle(S, T);
      b += std::max(Duree, 1);
    }
  }
  XiAllerA(TableCours.Magasin(), C);
}

void RepartirSallesCours() {
  const uint32_t C = TableCours.NumeroCourant();
  IndiceDepart = 1;
  const int32_t P = CoursCourant().Place;
  const int32_t F = P + CoursCourant().Duree;
  if (P >= 0 && P < NombrePlaces && CoursCourant().Duree > 0) {
    uint32_t N = 1;
    for (;;) {
      if (!XiAllerA(TableCours.Magasin(), C) || !TrouverNiemeRelationCours(C, GroupeSallesCourant, N)) break;
      const uint32_t Relation = TableRelationsCours.NumeroCourant();
      const Semaines_t W0 =
          DomaineCourant & TableRelationsCours.Ligne().Semaines & CoursCourant().SemainesPlacees;
      if (W0.EstVide()) {
        ++N;
        continue;
      }
      Semaines_t W = W0;
      while (!W.EstVide()) {
        XiAllerA(TableCours.Magasin(), C);
        Semaines_t T;
        const int32_t I = ChoisirSalle(P, F, W, T);
        // No room free at the course's place in the first week: the rest stays on the group.
        if (I == 0) break;
        const uint32_t S = SallesAEssayer->Get(I);
        LibererSalle(S, P, F, T);
        XiAllerA(TableCours.Magasin(), C);
        if (TrouverNiemeRelationCours(C, S, 1)) {
          PoserSemainesRelation(TableRelationsCours.NumeroCourant(), TableRelationsCours.Ligne().Semaines | T);
        } else {
          AjouterRessourceAuCours(C, S, T);
        }
      }
      const Semaines_t Distribuees = W0 - W;
      XiAllerA(TableCours.Magasin(), C);
      if (!XiAllerA(TableRelationsCours.Magasin(), Relation)) continue;
      const Semaines_t Restantes = TableRelationsCours.Ligne().Semaines - Distribuees;
      const bool Piece = CoursCourant().GenreCours == GC_Piece;
      if (Restantes.EstVide() && !Piece) {
        SupprimerRelationCoursCourante();
        N = 1;
        continue;
      }
      if (!Distribuees.EstVide()) PoserSemainesRelation(Relation, Restantes);
      if (Piece && Restantes.EstVide()) {
        XiAllerA(TableCours.Magasin(), C);
        ParentsAVerifier.insert(CoursParent());
      }
      if (XiAllerA(TableRelationsCours.Magasin(), Relation)) ++N;
    }
  }
  // A split's parent, or a piece's, follows the rows of its pieces.
  XiAllerA(TableCours.Magasin(), C);
  ActualiserParent();
  XiAllerA(TableCours.Magasin(), C);
}

}  // namespace

void NettoyerGroupeDuParent(uint32_t Groupe) {
  const uint32_t Parent = TableCours.NumeroCourant();
  if (Parent == 0 || CoursCourant().GenreCours != GC_Parent || !TableRelationsCours.Existe()) return;
  TRetourPosition Garde(TableCours), GardeRelations(TableRelationsCours);
  // Pieces that each keep the parent's whole weeks may still hold the group outside the weeks
  // distributed: the parent's row then stays for them.
  const bool ToutesSemaines = CoursCourant().ModeSemaines == 2;
  const std::vector<uint32_t> Pieces = PiecesCoursCourant();
  struct TypePiece {
    uint32_t Cours;
    bool Placee;
    Semaines_t Placees;
  };
  std::vector<TypePiece> Lignes;
  for (const uint32_t P : Pieces)
    if (XiAllerA(TableCours.Magasin(), P))
      Lignes.push_back({P, EstEtatPlace(CoursCourant().Etat), CoursCourant().SemainesPlacees});
  // The weeks of the row of each piece that corresponds to parent row Relation, Action(piece, weeks).
  const auto SurLesPieces = [&](uint32_t Relation, auto&& Action) {
    for (const TypePiece& P : Lignes) {
      if (!XiAllerA(TableRelationsCours.Magasin(), Relation)) return;
      if (TrouverRelationCorrespondante(P.Cours)) Action(P, TableRelationsCours.Ligne().Semaines);
    }
  };
  for (const uint32_t R : RelationsDe(Parent, Groupe)) {
    if (!XiAllerA(TableRelationsCours.Magasin(), R) || !TableRelationsCours.Ligne().Semaines.EstVide()) continue;
    bool Gardee = false;
    if (ToutesSemaines)
      SurLesPieces(R, [&](const TypePiece& P, const Semaines_t& Semaines) {
        Gardee = Gardee || !((Semaines & P.Placees) - DomaineCourant).EstVide();
      });
    if (Gardee || !XiAllerA(TableCours.Magasin(), Parent) || !XiAllerA(TableRelationsCours.Magasin(), R))
      continue;
    RetirerRessourceDuCours(true);
  }
  if (!ToutesSemaines) return;
  // The parent's rooms of the group hold every week of the distribution that each placed piece holds
  // them in.
  for (const TypeRelationCours& L : LignesDuCours(Parent)) {
    if (L.GenreRessource != GR_Salle || L.Ressource == Groupe || GroupeDeSalle(L.Ressource) != Groupe)
      continue;
    uint32_t R = 0;
    {
      TRetourPosition Retour(TableRelationsCours);
      if (TrouverRelationCours(L.Ident)) R = TableRelationsCours.NumeroCourant();
    }
    if (R == 0) continue;
    Semaines_t W = DomaineCourant;
    SurLesPieces(R, [&](const TypePiece& P, const Semaines_t& Semaines) {
      if (P.Placee) W = W & Semaines & P.Placees;
    });
    if (!XiAllerA(TableRelationsCours.Magasin(), R) || (W - TableRelationsCours.Ligne().Semaines).EstVide())
      continue;
    XiAllerA(TableCours.Magasin(), Parent);
    PoserSemainesRelation(R, TableRelationsCours.Ligne().Semaines | W);
  }
}

namespace {

// The sort byte of course record Cours set to 1, in memory (no file layout carries it).
void MarquerADistribuer(uint32_t Cours) {
  if (!XiAllerA(TableCours.Magasin(), Cours) || CoursCourant().TriSecondaire == 1) return;
  CoursCourant().TriSecondaire = 1;
  XiModifier(TableCours.Magasin());
}

// A course holding rows of the group still waits for rooms of it, however it came by them. Every
// course read from the base's files has `TriSecondaire` 0, which would leave it out of every
// distribution: the courses holding the group's rows are marked to be sorted, as a course given the
// group back by a room taken away is, with the whole split of a piece or parent (a parent counts its
// pieces in the runs of a pass).
void MarquerCoursDuGroupe(uint32_t Groupe) {
  TRetourPosition Garde(TableCours);
  std::set<uint32_t> Marques;
  for (const uint32_t Cours : CoursDeRessource(Groupe)) {
    if (!XiAllerA(TableCours.Magasin(), Cours)) continue;
    std::vector<uint32_t> Split{Cours};
    if (CoursCourant().GenreCours != GC_Simple && TrouverCoursParent()) {
      Split = PiecesCoursCourant();
      Split.push_back(TableCours.NumeroCourant());
    }
    for (const uint32_t C : Split)
      if (Marques.insert(C).second) MarquerADistribuer(C);
  }
}

// How many course runs a pass makes: the courses still to sort, a parent with its pieces.
int32_t NombreCoursADistribuer() {
  int32_t N = 0;
  TRetourPosition Garde(TableCours);
  for (bool Ok = XiAllerAuPremier(TableCours.Magasin(), 0); Ok && TableCours.NumeroCourant() != 0;) {
    const TypeCours& C = CoursCourant();
    if (C.TriPrincipal != 0 && C.Verrou != 0 && C.TriSecondaire != 0) {
      if (C.GenreCours == GC_Parent)
        N += NombreCoursFils() + 1;
      else if (C.GenreCours != GC_Piece)
        N += 1;
    }
    const uint32_t Position = XiPositionDansIndex(TableCours.Magasin(), 0);
    if (Position >= static_cast<uint32_t>(TableCours.NombreLignes())) break;
    Ok = XiAllerAuSuivant(TableCours.Magasin(), 0);
  }
  return N;
}

// One pass over the courses of index 5 from the first still to sort.
void PasseDistribution(int32_t N) {
  if (!XiAllerAuPremier(TableCours.Magasin(), IndexPlaceCours)) return;
  if (CoursCourant().TriPrincipal != 1 || CoursCourant().TriSecondaire != 1) return;
  for (int32_t i = 0; i < N; ++i) {
    const uint32_t C = TableCours.NumeroCourant();
    if (C == 0) return;
    if (XiAllerA(TableRessources.Magasin(), GroupeSallesCourant)) RepartirSallesCours();
    const uint32_t Position = XiPositionEnregistrement(TableCours.Magasin(), C, IndexPlaceCours);
    if (Position == 0 || Position >= static_cast<uint32_t>(TableCours.NombreLignes())) return;
    if (!XiPositionner(TableCours.Magasin(), IndexPlaceCours, Position + 1)) return;
  }
}

}  // namespace

std::vector<uint32_t> CoursAvecRessource(uint32_t Ressource) {
  return CoursDeRessource(Ressource);
}

uint32_t CoursDeLaPlace(uint32_t Mot) {
  const uint32_t Valeur = Mot & MasqueValeurPlace;
  // A place of several courses names none of them.
  return Valeur == ValeurPlusieursCours ? 0 : Valeur;
}

bool EstGroupeDeSalles(uint32_t Ressource) {
  if (Ressource == 0 || !TableRessources.Existe()) return false;
  TRetourPosition Garde(TableRessources);
  return XiAllerA(TableRessources.Magasin(), Ressource) && TableRessources.Ligne().Genre == GR_Salle &&
         TableRessources.Ligne().NombreSalles > 1;
}

bool AffecterGroupeDeSallesASalle(uint32_t Groupe) {
  if (Groupe != 0 && !EstGroupeDeSalles(Groupe)) return false;
  const uint32_t Salle = TableRessources.NumeroCourant();
  if (Salle == 0 || TableRessources.Ligne().Genre != GR_Salle) return true;
  TCommandeEmpilee Commande(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE);
  TRetourPosition Garde(TableRessources), GardeRelations(TableRelationsRessources);
  // The room's site: its group's, its own when it leaves, set as a site change by the client is, so
  // that its courses follow.
  uint32_t Site = TableRessources.Ligne().Site;
  if (Groupe != 0 && XiAllerA(TableRessources.Magasin(), Groupe)) Site = TableRessources.Ligne().Site;
  XiAllerA(TableRessources.Magasin(), Salle);
  ModifierSiteSalle(SiteOuDefautSalle(Site));
  XiAllerA(TableRessources.Magasin(), Salle);
  SortirDeSonGroupe(Salle);
  if (Groupe != 0) CreerRelationRessources(Groupe, Salle);
  MarquerBaseModifiee();
  return true;
}

bool ModifierGroupeDeSallesDesSalles(uint32_t Groupe, const std::vector<uint32_t>& Salles) {
  if (Salles.empty()) return true;
  if (Groupe != 0 && !EstGroupeDeSalles(Groupe)) return false;
  TCommandeEmpilee Commande(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE);
  {
    TRetourPosition Garde(TableRessources), GardeRelations(TableRelationsRessources);
    for (const uint32_t Salle : Salles) {
      if (Salle == Groupe || !XiAllerA(TableRessources.Magasin(), Salle) || TableRessources.Ligne().Genre != GR_Salle)
        continue;
      SortirDeSonGroupe(Salle);
      if (Groupe != 0) CreerRelationRessources(Groupe, Salle);
    }
  }
  MarquerBaseModifiee();
  RepondreEnsemble(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, {});
  return true;
}

bool AjouterGroupeDeSallesAuCours(uint32_t Groupe, const TypeDomaineHebdomadaire& Semaines) {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (Cours == 0 || !EstGroupeDeSalles(Groupe)) return false;
  TCommandeEmpilee Commande(CM_AJOUTER_GROUPE_DE_SALLES_A_COURS);
  TRetourPosition Garde(TableCours), GardeRelations(TableRelationsCours);
  const std::vector<uint32_t> Lignes = RelationsDe(Cours, Groupe);
  if (Lignes.empty()) return AjouterRessourceAuCours(Cours, Groupe, Semaines);
  Semaines_t D = Semaines;
  for (const uint32_t R : Lignes) {
    if (D.EstVide()) break;
    if (!XiAllerA(TableRelationsCours.Magasin(), R)) continue;
    const Semaines_t Anciennes = TableRelationsCours.Ligne().Semaines;
    PoserSemainesRelation(R, Anciennes | D);
    D = Anciennes & D;
  }
  if (!D.EstVide()) AjouterRessourceAuCours(Cours, Groupe, D);
  MarquerBaseModifiee();
  return true;
}

bool DissocierSallesDuGroupeDeSalles() {
  const uint32_t Groupe = TableRessources.NumeroCourant();
  if (Groupe == 0 || TableRessources.Ligne().Genre != GR_Salle || TableRessources.Ligne().NombreSalles == 1)
    return false;
  TCommandeEmpilee Commande(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES);
  TRetourPosition Garde(TableRessources), GardeRelations(TableRelationsRessources);
  for (const uint32_t Salle : SallesDuGroupe(Groupe))
    if (TrouverRelationRessources(Groupe, Salle)) SupprimerRelationRessources();
  MarquerBaseModifiee();
  return true;
}

void GenererSallesDuGroupeDeSalles(uint32_t Groupe, const TTableauCardinaux& Salles) {
  if (!EstGroupeDeSalles(Groupe) || !TableCours.Existe() || !TableRelationsCours.Existe()) return;
  TCommandeEmpilee Commande(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES);
  TRetourPosition GardeRessources(TableRessources), GardeCours(TableCours), GardeRelations(TableRelationsCours);
  GroupeSallesCourant = Groupe;
  SallesAEssayer = &Salles;
  MarquerCoursDuGroupe(Groupe);
  const int32_t N = NombreCoursADistribuer();
  ParentsAVerifier.clear();
  int32_t Passes = 0;
  do {
    SallesModifiees = false;
    PasseDistribution(N);
  } while (SallesModifiees && ++Passes < NombrePassesMaximum);
  for (const uint32_t Parent : std::vector<uint32_t>(ParentsAVerifier.begin(), ParentsAVerifier.end())) {
    if (!XiAllerA(TableCours.Magasin(), Parent)) continue;
    NettoyerGroupeDuParent(GroupeSallesCourant);
    if (XiAllerA(TableCours.Magasin(), Parent)) CalculerDifferencesFractionnement();
  }
  ParentsAVerifier.clear();
  MarquerBaseModifiee();
  SallesAEssayer = nullptr;
  GroupeSallesCourant = 0;
}

// ---- Measures ---------------------------------------------------------------------------------------

int32_t SallesDuGroupeDansCours(uint32_t Groupe) {
  int32_t N = 0;
  const std::vector<uint32_t> Salles = SallesDuGroupe(Groupe);
  for (const TypeRelationCours& L : LignesDuCours(TableCours.NumeroCourant()))
    if (L.Ressource == Groupe || std::find(Salles.begin(), Salles.end(), L.Ressource) != Salles.end()) ++N;
  return N;
}

void CompterSallesDuGroupeDansCours(uint32_t Groupe, const TypeDomaineHebdomadaire& Semaines, int32_t& Maximum,
                                    int32_t (&Compteurs)[53]) {
  std::fill(std::begin(Compteurs), std::end(Compteurs), 0);
  Maximum = 0;
  const std::vector<uint32_t> Salles = SallesDuGroupe(Groupe);
  for (const TypeRelationCours& L : LignesDuCours(TableCours.NumeroCourant())) {
    if (L.Ressource != Groupe && std::find(Salles.begin(), Salles.end(), L.Ressource) == Salles.end()) continue;
    for (uint64_t Bits = (L.Semaines & Semaines).Bits(); Bits != 0; Bits &= Bits - 1) {
      const int32_t w = std::countr_zero(Bits);
      if (w >= 1 && w <= 52) Maximum = std::max(Maximum, ++Compteurs[w]);
    }
  }
}

int32_t MaxSallesDuGroupeDansCours(const TypeDomaineHebdomadaire& Semaines) {
  const uint32_t Groupe = TableRessources.NumeroCourant();
  int32_t Compteurs[53] = {};
  int32_t Maximum = 0;
  for (const TypeRelationCours& L : LignesDuCours(TableCours.NumeroCourant())) {
    if (L.Ressource != Groupe) continue;
    for (uint64_t Bits = (L.Semaines & Semaines).Bits(); Bits != 0; Bits &= Bits - 1) {
      const int32_t w = std::countr_zero(Bits);
      if (w >= 1 && w <= 52) Maximum = std::max(Maximum, ++Compteurs[w]);
    }
  }
  return Maximum;
}

int32_t MaxSallesDuGroupeParCours() {
  int32_t Maximum = 0;
  TRetourPosition Garde(TableCours);
  for (const uint32_t C : CoursDeRessource(TableRessources.NumeroCourant()))
    if (XiAllerA(TableCours.Magasin(), C)) Maximum = std::max(Maximum, MaxSallesDuGroupeDansCours(DomaineToutesSemaines));
  return Maximum;
}

int32_t OccupationMaximale(const TypeDomaineHebdomadaire& Semaines) {
  if (NombrePlaces <= 0) return 0;
  std::vector<uint32_t> Grille(static_cast<size_t>(NombrePlaces));
  CalculerEtatsPlacesRessource(Semaines, Grille.data());
  uint32_t Maximum = 0;
  for (const uint32_t Mot : Grille) Maximum = std::max(Maximum, Mot & MasqueValeurPlace);
  return static_cast<int32_t>(Maximum);
}

int32_t NombreSallesMinimal() {
  const uint32_t Groupe = TableRessources.NumeroCourant();
  int32_t Minimum = static_cast<int32_t>(SallesDuGroupe(Groupe).size());
  {
    TRetourPosition Garde(TableCours);
    for (const uint32_t C : CoursDeRessource(Groupe))
      if (XiAllerA(TableCours.Magasin(), C)) Minimum = std::max(Minimum, SallesDuGroupeDansCours(Groupe));
  }
  XiAllerA(TableRessources.Magasin(), Groupe);
  return std::max(Minimum, OccupationMaximale(DomaineToutesSemaines));
}

bool CoursSeChevauchent() {
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (Ressource == 0 || NombrePlaces <= 0) return false;
  std::vector<Semaines_t> Cellules(static_cast<size_t>(NombrePlaces));
  TRetourPosition Garde(TableCours), GardeRelations(TableRelationsCours);
  for (const uint32_t C : CoursDeRessource(Ressource)) {
    if (!XiAllerA(TableCours.Magasin(), C)) continue;
    const TypeCours L = CoursCourant();
    if (!EstEtatPlace(L.Etat) || L.GenreCours == GC_Parent || L.Place < 0 || L.Place >= NombrePlaces) continue;
    for (const uint32_t R : RelationsDe(C, Ressource)) {
      if (!XiAllerA(TableRelationsCours.Magasin(), R)) continue;
      const Semaines_t W = L.SemainesPlacees & TableRelationsCours.Ligne().Semaines;
      if (W.EstVide()) continue;
      for (int32_t p = L.Place; p < L.Place + L.Duree && p < NombrePlaces; ++p) {
        Semaines_t& Cellule = Cellules[static_cast<size_t>(p)];
        if (!(Cellule & W).EstVide()) return true;
        Cellule = Cellule | W;
      }
    }
  }
  return false;
}

uint8_t VerifierNombreSalles(int32_t N) {
  if (TableRessources.NumeroCourant() == 0 || TableRessources.Ligne().Genre != GR_Salle) return 6;
  const int32_t Present = TableRessources.Ligne().NombreSalles;
  if (Present == 1 && N >= 2) return GroupeDeSalleCourante() != 0 ? 5 : 1;
  if (SalleMultipleCourante && N > Present) return 2;
  if (Present == 1 || N >= Present) return 0;
  if (N < 2) {
    if (NombreRessourcesLiees() >= 2) return 10;
    const int32_t M = MaxSallesDuGroupeParCours();
    if (M == 0) return 4;
    if (M >= 2) return 8;
    return CoursSeChevauchent() ? 9 : 4;
  }
  return N < NombreSallesMinimal() ? 7 : 3;
}

bool ExecuterCommandeGroupesDeSalles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE: {
      const uint32_t Groupe = RessourceDIdent(Lecteur.Cardinal());
      return TableRessources.AppliquerDIdent(TrouverRessource, Valeur,
                                             [Groupe] { return AffecterGroupeDeSallesASalle(Groupe); });
    }
    case CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE: {
      const uint32_t IdentGroupe = Lecteur.Cardinal();
      const std::vector<int32_t> Idents = Lecteur.Ensemble();
      // An unknown group is no group, as for one room.
      const uint32_t Groupe = IdentGroupe == 0 ? 0 : RessourceDIdent(IdentGroupe);
      std::vector<uint32_t> Salles;
      for (const int32_t I : Idents)
        if (const uint32_t S = RessourceDIdent(static_cast<uint32_t>(I)); S != 0) Salles.push_back(S);
      if (Idents.empty()) return true;
      return ModifierGroupeDeSallesDesSalles(Groupe, Salles);
    }
    case CM_AJOUTER_GROUPE_DE_SALLES_A_COURS: {
      const uint32_t Groupe = RessourceDIdent(Lecteur.Cardinal());
      const Semaines_t Semaines = Lecteur.Domaine();
      TRetourPosition GardeRessources(TableRessources), GardeCours(TableCours);
      if (!TrouverCours(Valeur)) return false;
      return AjouterGroupeDeSallesAuCours(Groupe, Semaines);
    }
    case CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES:
      return TableRessources.AppliquerDIdent(TrouverRessource, Valeur, [] { return DissocierSallesDuGroupeDeSalles(); });
    case CM_GENERER_SALLES_DU_GROUPE_DE_SALLES: {
      const uint32_t IdentGroupe = Lecteur.Cardinal();
      const int32_t N = Lecteur.Entier();
      // The count names cells of the list of 100: beyond it the request is malformed.
      if (N < 0 || N > NombreSallesAEssayerMaximum) throw EErreurRequete("room count outside the list");
      std::vector<uint32_t> Idents(static_cast<size_t>(NombreSallesAEssayerMaximum));
      for (uint32_t& I : Idents) I = Lecteur.Cardinal();
      const Semaines_t Domaine = Lecteur.Domaine();
      DomaineCourant = Domaine;
      TTableauCardinaux Salles;
      Salles.SetNombre(N);
      for (int32_t i = 0; i < N; ++i) Salles.Put(i + 1, RessourceDIdent(Idents[static_cast<size_t>(i)]));
      const uint32_t Groupe = RessourceDIdent(IdentGroupe);
      if (!EstGroupeDeSalles(Groupe)) return false;
      GenererSallesDuGroupeDeSalles(Groupe, Salles);
      return true;
    }
    default:
      return false;
  }
}

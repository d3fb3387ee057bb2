// A doubly linked chain of nodes, each pointing at data it does not own: the named-column list keeps
// its display and logical orders of columns in two such chains over the same definitions, so that a
// column moves in one order without moving in the other.
//
// Positions count from 1. The chain owns the nodes linked into it; a node taken out is handed back
// to the caller as a unique_ptr, so a node is never in two chains and never leaks.
#pragma once

#include <memory>

template <class T>
struct TNoeudCha {
  T* Donnee = nullptr;
  TNoeudCha* Suivant = nullptr;
  TNoeudCha* Precedent = nullptr;
};

template <class T>
class TListeCha {
 public:
  using Noeud = TNoeudCha<T>;

  TListeCha() = default;
  TListeCha(const TListeCha&) = delete;
  TListeCha& operator=(const TListeCha&) = delete;
  // Frees every node (never the data).
  ~TListeCha() {
    while (FPremier) Detacher(FPremier);
  }

  // A node out of any chain.
  static std::unique_ptr<Noeud> CreerNoeud(T* Donnee) {
    auto N = std::make_unique<Noeud>();
    N->Donnee = Donnee;
    return N;
  }

  Noeud* Premier() const { return FPremier; }
  Noeud* Dernier() const { return FDernier; }

  bool Contient(const Noeud* N) const {
    for (const Noeud* P = FPremier; P; P = P->Suivant)
      if (P == N) return true;
    return false;
  }

  // Unlinks N and hands it back; null (and nothing done) when N is not in this chain.
  std::unique_ptr<Noeud> Detacher(Noeud* N) {
    if (!N || !Contient(N)) return nullptr;
    (N->Precedent ? N->Precedent->Suivant : FPremier) = N->Suivant;
    (N->Suivant ? N->Suivant->Precedent : FDernier) = N->Precedent;
    N->Suivant = N->Precedent = nullptr;
    return std::unique_ptr<Noeud>(N);
  }

  // Links a node out of any chain at Position: at the head for 1 (or less) and in an empty chain, at
  // the tail beyond the last, otherwise before the node at that position.
  void Inserer(std::unique_ptr<Noeud> Nouveau, int Position) {
    if (!Nouveau) return;
    Noeud* N = Nouveau.release();
    Noeud* Avant = Position <= 1 ? FPremier : NoeudEn(Position);
    if (!FPremier) {
      FPremier = FDernier = N;
    } else if (!Avant) {
      N->Precedent = FDernier;
      FDernier->Suivant = N;
      FDernier = N;
    } else {
      N->Suivant = Avant;
      N->Precedent = Avant->Precedent;
      (Avant->Precedent ? Avant->Precedent->Suivant : FPremier) = N;
      Avant->Precedent = N;
    }
  }

  // Unlinks the node at Position; null when there is none.
  std::unique_ptr<Noeud> Extraire(int Position) { return Detacher(NoeudEn(Position)); }

  // The position of N, 0 when it is not in the chain.
  int Position(const Noeud* N) const {
    int I = 1;
    for (const Noeud* P = FPremier; P; P = P->Suivant, ++I)
      if (P == N) return I;
    return 0;
  }

  // The node at Position; null beyond the length (or below 1).
  Noeud* NoeudEn(int Position) const {
    if (Position < 1) return nullptr;
    Noeud* P = FPremier;
    while (P && --Position > 0) P = P->Suivant;
    return P;
  }

  int Longueur() const {
    int N = 0;
    for (const Noeud* P = FPremier; P; P = P->Suivant) ++N;
    return N;
  }

 private:
  Noeud* FPremier = nullptr;
  Noeud* FDernier = nullptr;
};

// Associations from keys to values.
//
// Pairs live in slots of one vector and are reached through a key index (slot numbers ordered by
// key, then value), searched by bisection, and on request through a value index (ordered by value,
// then key) that tells whether a value is still held elsewhere, so that an owned value shared by
// several keys is released once, when its last pair goes. A freed slot holds the null value and is
// handed out again last-in first-out. Associating the null value with a key removes the key.
//
// A walk in key order (PremiereCle / CleSuivante, or ParcourirPaires) sees positions that every
// insertion or removal shifts, so removals found during a walk are queued (MarquerASupprimer) and
// applied after it (AppliquerSuppressions). A walk that changes the association anyway stays within
// bounds but may skip or repeat pairs.
//
// `_TEMPLATE_ASSOC` is written once; each instance names its key and value types and its two
// comparisons (each -1, 0 or 1) in a policy: `ComparerCles` and `ComparerValeurs`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Abonnement.h"
#include "runtime/Objet.h"

template <typename TypeCle, typename TypeValeur, typename Comparaisons>
class _TEMPLATE_ASSOC : public TObjetInterfacable {
 public:
  struct TypePaire {
    TypeCle Cle;
    TypeValeur Valeur;
  };

  // Every cursor idle. With CleUnique at most one pair per key; with LibererValeurs the association
  // releases its values (LibererValeur); with IndexParValeur the value index is kept.
  _TEMPLATE_ASSOC(TypeValeur ValeurNulle, bool CleUnique, bool LibererValeurs, bool IndexParValeur)
      : FValeurNulle(std::move(ValeurNulle)),
        FCleUnique(CleUnique),
        FLibererValeurs(LibererValeurs),
        FIndexParValeur(IndexParValeur) {}
  // Vider. A descendant that overrides LibererValeur must call Vider in its own destructor: from
  // here only this class's empty LibererValeur can run.
  ~_TEMPLATE_ASSOC() override { Vider(); }

  // Sets the key's value: a new pair for an absent key, the value replaced for a present one (the
  // old value is not released). The null value removes the key's pair, releasing its value.
  void Associer(const TypeCle& Cle, const TypeValeur& Valeur) {
    int32_t Position;
    const bool Trouve = RechercherCle(Cle, Position);
    if (!EstNulle(Valeur)) {
      if (!Trouve)
        AjouterPaire(Cle, Valeur, Position);
      else if (Comparaisons::ComparerValeurs(ValeurA(Position), Valeur) != 0)
        ModifierValeur(Position, Valeur);
    } else if (Trouve) {
      SupprimerPosition(Position);
    }
  }

  // The value of the key (the first pair's with repeated keys), or the null value.
  TypeValeur GetValeur(const TypeCle& Cle) const {
    int32_t Position;
    return RechercherCle(Cle, Position) ? ValeurA(Position) : FValeurNulle;
  }

  // Removes every pair of the key; answers how many.
  int32_t SupprimerCle(const TypeCle& Cle) {
    int32_t Position;
    if (!RechercherCle(Cle, Position)) return 0;
    int32_t Nombre = 0;
    while (Position < NombrePaires() && Comparaisons::ComparerCles(CleA(Position), Cle) == 0) {
      SupprimerPosition(Position);
      ++Nombre;
    }
    return Nombre;
  }

  // True when the key is present; Position is then its place in the key index (the first of its
  // pairs), else the place where it would be inserted.
  bool RechercherCle(const TypeCle& Cle, int32_t& Position) const {
    int32_t Bas = 0;
    int32_t Haut = NombrePaires() - 1;
    bool Trouve = false;
    while (Haut >= Bas) {
      const int32_t Milieu = (Haut + Bas) / 2;
      const int c = Comparaisons::ComparerCles(Cle, CleA(Milieu));
      if (c <= 0) {
        Haut = Milieu - 1;
        if (c == 0) {
          Trouve = true;
          if (FCleUnique) Bas = Milieu;
        }
      } else {
        Bas = Milieu + 1;
      }
    }
    Position = Bas;
    return Trouve;
  }

  int32_t NombrePaires() const { return static_cast<int32_t>(FIndexCles.size()); }
  // The number of distinct keys (a walk with repeated keys, which leaves the key cursor alone).
  int32_t NombreCles() const {
    if (FCleUnique) return NombrePaires();
    int32_t Nombre = 0;
    for (int32_t P = 0; P < NombrePaires(); ++P)
      if (P == 0 || Comparaisons::ComparerCles(CleA(P), CleA(P - 1)) != 0) ++Nombre;
    return Nombre;
  }

  // The pair at a place of the key index, 0 to NombrePaires() - 1.
  const TypeCle& CleA(int32_t Position) const { return FPaires[Emplacement(Position)].Cle; }
  const TypeValeur& ValeurA(int32_t Position) const { return FPaires[Emplacement(Position)].Valeur; }
  // The slot that holds the pair at a place of the key index.
  int32_t EmplacementA(int32_t Position) const { return Emplacement(Position); }
  // Slots ever handed out, live and free.
  int32_t NombreEmplacements() const { return static_cast<int32_t>(FPaires.size()); }

  // Starts a walk over the keys: the first key, or False for an empty association.
  bool PremiereCle(TypeCle& Cle) {
    if (NombrePaires() == 0) {
      FCurseurCle = -1;
      return false;
    }
    FCurseurCle = 0;
    Cle = CleA(0);
    return true;
  }
  // The key after Cle (the key the walk last gave), skipping its other pairs; False, and the walk
  // ends, past the last key. False when no walk is under way.
  bool CleSuivante(TypeCle& Cle) {
    if (FCurseurCle < 0) return false;
    ++FCurseurCle;
    if (!FCleUnique)
      while (FCurseurCle < NombrePaires() && Comparaisons::ComparerCles(CleA(FCurseurCle), Cle) == 0)
        ++FCurseurCle;
    if (FCurseurCle >= NombrePaires()) {
      FCurseurCle = -1;
      return false;
    }
    Cle = CleA(FCurseurCle);
    return true;
  }
  // Ends the walk over the keys.
  void ReinitialiserIteration() { FCurseurCle = -1; }

  // Calls Traitement(Cle, Valeur) on each pair in key order; stops and answers True at the first
  // True, answers False when every pair was visited.
  template <typename F>
  bool ParcourirPaires(F&& Traitement) {
    for (int32_t P = 0; P < NombrePaires(); ++P) {
      // Copies: the treatment may change the association under the pair it is given.
      const TypeCle Cle = CleA(P);
      const TypeValeur Valeur = ValeurA(P);
      if (Traitement(Cle, Valeur)) return true;
    }
    return false;
  }

  // Queues the removal of the pair (Cle, Valeur), or of every pair of the key for the null value.
  void MarquerASupprimer(const TypeCle& Cle, const TypeValeur& Valeur) {
    Grandir(FSuppressions);
    FSuppressions.push_back({Cle, Valeur});
  }
  // Applies the queued removals in order, empties the queue and answers the number of pairs
  // removed. Removals queued meanwhile (by a released value) wait for the next call.
  int32_t AppliquerSuppressions() {
    std::vector<TypePaire> File;
    File.swap(FSuppressions);
    int32_t Nombre = 0;
    for (const TypePaire& Suppression : File) {
      if (EstNulle(Suppression.Valeur)) {
        Nombre += SupprimerCle(Suppression.Cle);
      } else {
        int32_t Position;
        if (RechercherPaire(Suppression.Cle, Suppression.Valeur, Position)) {
          SupprimerPosition(Position);
          ++Nombre;
        }
      }
    }
    return Nombre;
  }
  // Forgets the queued removals.
  void ViderSuppressions() { FSuppressions.clear(); }
  int32_t NombreSuppressions() const { return static_cast<int32_t>(FSuppressions.size()); }

  // Releases the owned values (each distinct value once when the value index is kept) and empties
  // everything. The association is already empty when the values are released.
  void Vider() {
    std::vector<TypeValeur> ALiberer;
    if (FLibererValeurs) {
      if (FIndexParValeur) {
        TypeValeur Valeur{};
        for (bool Encore = PremiereValeur(Valeur); Encore; Encore = ValeurSuivante(Valeur))
          if (!EstNulle(Valeur)) ALiberer.push_back(Valeur);
      } else {
        for (const TypePaire& Paire : FPaires)
          if (!EstNulle(Paire.Valeur)) ALiberer.push_back(Paire.Valeur);
      }
    }
    FPaires.clear();
    FSuppressions.clear();
    FLibres.clear();
    FIndexCles.clear();
    FIndexValeurs.clear();
    FCurseurCle = -1;
    FCurseurValeur = -1;
    for (TypeValeur& Valeur : ALiberer) LibererValeur(Valeur);
  }

  bool CleUnique() const { return FCleUnique; }
  bool LibererValeurs() const { return FLibererValeurs; }
  bool IndexParValeur() const { return FIndexParValeur; }
  const TypeValeur& ValeurNulle() const { return FValeurNulle; }

 protected:
  // Releases an owned value; does nothing here.
  virtual void LibererValeur(TypeValeur& Valeur) { (void)Valeur; }

  bool EstNulle(const TypeValeur& Valeur) const {
    return Comparaisons::ComparerValeurs(Valeur, FValeurNulle) == 0;
  }

  // Stores a new pair in the last freed slot or a new one, and enters it in the key index at
  // PositionCle and in the value index at its place.
  void AjouterPaire(const TypeCle& Cle, const TypeValeur& Valeur, int32_t PositionCle) {
    int32_t Place;
    if (!FLibres.empty()) {
      Place = FLibres.back();
      FLibres.pop_back();
      FPaires[static_cast<size_t>(Place)] = {Cle, Valeur};
    } else {
      Grandir(FPaires);
      FPaires.push_back({Cle, Valeur});
      Place = static_cast<int32_t>(FPaires.size()) - 1;
    }
    Grandir(FIndexCles);
    FIndexCles.insert(FIndexCles.begin() + PositionCle, Place);
    if (FIndexParValeur) {
      int32_t PositionValeur;
      RechercherPaireParValeur(Cle, Valeur, PositionValeur);
      Grandir(FIndexValeurs);
      FIndexValeurs.insert(FIndexValeurs.begin() + PositionValeur, Place);
    }
  }

  // Removes the pair at a place of the key index and frees its slot; an owned value is released
  // unless, with the value index, another pair still holds it.
  void SupprimerPosition(int32_t PositionCle) {
    const int32_t Place = Emplacement(PositionCle);
    if (FIndexParValeur) FIndexValeurs.erase(FIndexValeurs.begin() + PositionValeurDe(Place));
    FIndexCles.erase(FIndexCles.begin() + PositionCle);
    TypeValeur Valeur = std::exchange(FPaires[static_cast<size_t>(Place)].Valeur, FValeurNulle);
    Grandir(FLibres);
    FLibres.push_back(Place);
    if (FLibererValeurs && !EstNulle(Valeur)) {
      int32_t Position;
      if (!(FIndexParValeur && RechercherValeur(Valeur, Position))) LibererValeur(Valeur);
    }
  }

  // Gives the pair at a place of the key index a new value and moves it to its new places. The old
  // value is not released.
  void ModifierValeur(int32_t PositionCle, const TypeValeur& Valeur) {
    const int32_t Place = Emplacement(PositionCle);
    TypePaire& Paire = FPaires[static_cast<size_t>(Place)];
    if (FCleUnique && !FIndexParValeur) {
      Paire.Valeur = Valeur;
      return;
    }
    if (FIndexParValeur) FIndexValeurs.erase(FIndexValeurs.begin() + PositionValeurDe(Place));
    FIndexCles.erase(FIndexCles.begin() + PositionCle);
    Paire.Valeur = Valeur;
    int32_t Position;
    RechercherPaire(Paire.Cle, Valeur, Position);
    FIndexCles.insert(FIndexCles.begin() + Position, Place);
    if (FIndexParValeur) {
      RechercherPaireParValeur(Paire.Cle, Valeur, Position);
      FIndexValeurs.insert(FIndexValeurs.begin() + Position, Place);
    }
  }

  // First place of the value in the value index, or its insertion place.
  bool RechercherValeur(const TypeValeur& Valeur, int32_t& Position) const {
    int32_t Bas = 0;
    int32_t Haut = static_cast<int32_t>(FIndexValeurs.size()) - 1;
    bool Trouve = false;
    while (Haut >= Bas) {
      const int32_t Milieu = (Haut + Bas) / 2;
      const int c = Comparaisons::ComparerValeurs(Valeur, ValeurIndexee(Milieu));
      if (c <= 0) {
        Haut = Milieu - 1;
        if (c == 0) Trouve = true;
      } else {
        Bas = Milieu + 1;
      }
    }
    Position = Bas;
    return Trouve;
  }

  // A place of the pair in the key index (compared by key, then value), or its insertion place.
  bool RechercherPaire(const TypeCle& Cle, const TypeValeur& Valeur, int32_t& Position) const {
    return Bisection(static_cast<int32_t>(FIndexCles.size()), Position, [&](int32_t Milieu) {
      const TypePaire& Paire = FPaires[Emplacement(Milieu)];
      const int c = Comparaisons::ComparerCles(Cle, Paire.Cle);
      return c != 0 ? c : Comparaisons::ComparerValeurs(Valeur, Paire.Valeur);
    });
  }

  // A place of the pair in the value index (compared by value, then key), or its insertion place.
  bool RechercherPaireParValeur(const TypeCle& Cle, const TypeValeur& Valeur, int32_t& Position) const {
    return Bisection(static_cast<int32_t>(FIndexValeurs.size()), Position, [&](int32_t Milieu) {
      const TypePaire& Paire = FPaires[static_cast<size_t>(FIndexValeurs[static_cast<size_t>(Milieu)])];
      const int c = Comparaisons::ComparerValeurs(Valeur, Paire.Valeur);
      return c != 0 ? c : Comparaisons::ComparerCles(Cle, Paire.Cle);
    });
  }

  // Walk over the distinct values of the value index (kept only with IndexParValeur).
  bool PremiereValeur(TypeValeur& Valeur) {
    if (FIndexValeurs.empty()) {
      FCurseurValeur = -1;
      return false;
    }
    FCurseurValeur = 0;
    Valeur = ValeurIndexee(0);
    return true;
  }
  // The value after Valeur, skipping the pairs that hold Valeur.
  bool ValeurSuivante(TypeValeur& Valeur) {
    if (FCurseurValeur < 0) return false;
    const int32_t Nombre = static_cast<int32_t>(FIndexValeurs.size());
    ++FCurseurValeur;
    while (FCurseurValeur < Nombre &&
           Comparaisons::ComparerValeurs(ValeurIndexee(FCurseurValeur), Valeur) == 0)
      ++FCurseurValeur;
    if (FCurseurValeur >= Nombre) {
      FCurseurValeur = -1;
      return false;
    }
    Valeur = ValeurIndexee(FCurseurValeur);
    return true;
  }

 private:
  static constexpr size_t PasCroissance = 20;

  template <typename T>
  static void Grandir(std::vector<T>& Vecteur) {
    if (Vecteur.size() == Vecteur.capacity()) Vecteur.reserve(Vecteur.capacity() + PasCroissance);
  }

  // Bisection over n places with Comparer(Milieu) as -1, 0, 1: the first exact match ends it.
  template <typename F>
  static bool Bisection(int32_t n, int32_t& Position, F&& Comparer) {
    int32_t Bas = 0;
    int32_t Haut = n - 1;
    while (Haut >= Bas) {
      const int32_t Milieu = (Haut + Bas) / 2;
      const int c = Comparer(Milieu);
      if (c == 0) {
        Position = Milieu;
        return true;
      }
      if (c < 0)
        Haut = Milieu - 1;
      else
        Bas = Milieu + 1;
    }
    Position = Bas;
    return false;
  }

  size_t Emplacement(int32_t PositionCle) const {
    return static_cast<size_t>(FIndexCles[static_cast<size_t>(PositionCle)]);
  }
  const TypeValeur& ValeurIndexee(int32_t PositionValeur) const {
    return FPaires[static_cast<size_t>(FIndexValeurs[static_cast<size_t>(PositionValeur)])].Valeur;
  }

  // The place of a slot in the value index. Several slots may hold the same pair when keys repeat:
  // the bisection lands on one of them, and the run of equal pairs around it is searched for the slot.
  size_t PositionValeurDe(int32_t Place) const {
    const TypePaire& Paire = FPaires[static_cast<size_t>(Place)];
    int32_t Trouvee;
    if (RechercherPaireParValeur(Paire.Cle, Paire.Valeur, Trouvee)) {
      const auto Egale = [&](int32_t P) {
        const TypePaire& Autre = FPaires[static_cast<size_t>(FIndexValeurs[static_cast<size_t>(P)])];
        return Comparaisons::ComparerValeurs(Autre.Valeur, Paire.Valeur) == 0 &&
               Comparaisons::ComparerCles(Autre.Cle, Paire.Cle) == 0;
      };
      const int32_t Nombre = static_cast<int32_t>(FIndexValeurs.size());
      for (int32_t P = Trouvee; P >= 0 && Egale(P); --P)
        if (FIndexValeurs[static_cast<size_t>(P)] == Place) return static_cast<size_t>(P);
      for (int32_t P = Trouvee + 1; P < Nombre && Egale(P); ++P)
        if (FIndexValeurs[static_cast<size_t>(P)] == Place) return static_cast<size_t>(P);
    }
    // Not reached while the two indexes agree; a linear search keeps them agreeing regardless.
    for (size_t P = 0; P < FIndexValeurs.size(); ++P)
      if (FIndexValeurs[P] == Place) return P;
    return FIndexValeurs.size();
  }

  std::vector<TypePaire> FPaires;
  std::vector<TypePaire> FSuppressions;
  std::vector<int32_t> FLibres;
  std::vector<int32_t> FIndexCles;
  std::vector<int32_t> FIndexValeurs;
  int32_t FCurseurCle = -1;
  int32_t FCurseurValeur = -1;
  TypeValeur FValeurNulle;
  bool FCleUnique;
  bool FLibererValeurs;
  bool FIndexParValeur;
};

// -1, 0 or 1 for two values of an ordered type.
template <typename T>
constexpr int ComparerOrdonnes(const T& A, const T& B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

// References compared by address, as unsigned numbers.
template <typename T>
int ComparerAdresses(const T* A, const T* B) {
  return ComparerOrdonnes(reinterpret_cast<uintptr_t>(A), reinterpret_cast<uintptr_t>(B));
}

struct ComparaisonsCardinalObjet {
  static int ComparerCles(uint32_t A, uint32_t B) { return ComparerOrdonnes(A, B); }
  static int ComparerValeurs(const TObjetInterfacable* A, const TObjetInterfacable* B) {
    return ComparerAdresses(A, B);
  }
};

struct ComparaisonsStringClass {
  // Byte by byte, as unsigned bytes; a prefix comes first.
  static int ComparerCles(const std::string& A, const std::string& B) {
    const int c = A.compare(B);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  static int ComparerValeurs(const TClasse* A, const TClasse* B) { return ComparerAdresses(A, B); }
};

struct ComparaisonsObjetTypeListeEventId {
  static int ComparerCles(const TObjetInterfacable* A, const TObjetInterfacable* B) {
    return ComparerAdresses(A, B);
  }
  // -1 when A is strictly included in B, 0 when they are equal, 1 otherwise.
  static int ComparerValeurs(const TypeListeEventId& A, const TypeListeEventId& B) {
    if (StrictementInclus(A, B)) return -1;
    return Egales(A, B) ? 0 : 1;
  }
};

extern template class _TEMPLATE_ASSOC<uint32_t, TObjetInterfacable*, ComparaisonsCardinalObjet>;
extern template class _TEMPLATE_ASSOC<std::string, const TClasse*, ComparaisonsStringClass>;
extern template class _TEMPLATE_ASSOC<TObjetInterfacable*, TypeListeEventId,
                                      ComparaisonsObjetTypeListeEventId>;

// Cardinal keys to objects, unique keys, null for no value; owned objects are freed.
class TAssociationCardinalObjet
    : public _TEMPLATE_ASSOC<uint32_t, TObjetInterfacable*, ComparaisonsCardinalObjet> {
  KY_CLASSE(TAssociationCardinalObjet, TObjetInterfacable)
 public:
  explicit TAssociationCardinalObjet(bool LibererValeurs = false, bool IndexParValeur = false)
      : _TEMPLATE_ASSOC(nullptr, true, LibererValeurs, IndexParValeur) {}
  ~TAssociationCardinalObjet() override { Vider(); }

 protected:
  // Frees the object and clears the reference.
  void LibererValeur(TObjetInterfacable*& Valeur) override;
};

// Class names to class references: the class-name and type-name registries. Names compare byte by
// byte (case-sensitive); unique keys; null for no class; classes are not owned.
class TAssociationStringClass : public _TEMPLATE_ASSOC<std::string, const TClasse*, ComparaisonsStringClass> {
  KY_CLASSE(TAssociationStringClass, TObjetInterfacable)
 public:
  TAssociationStringClass() : _TEMPLATE_ASSOC(nullptr, true, false, false) {}
};

// Subscribers to their lists of event identifiers: unique keys ordered by address, the empty list
// for no subscription, lists not owned.
class TAssociationObjetTypeListeEventId
    : public _TEMPLATE_ASSOC<TObjetInterfacable*, TypeListeEventId, ComparaisonsObjetTypeListeEventId> {
  KY_CLASSE(TAssociationObjetTypeListeEventId, TObjetInterfacable)
 public:
  TAssociationObjetTypeListeEventId() : _TEMPLATE_ASSOC(ListeAucunEvenement(), true, false, false) {}
};

void InitialiserUniteAssociations();
void FinaliserUniteAssociations();

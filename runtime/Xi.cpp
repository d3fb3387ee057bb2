#include "runtime/Xi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/Collation.h"
#include "runtime/Unites.h"

thread_local constinit int32_t XiResultat = 0;
thread_local constinit int32_t XiIndexEnDoublon = 0;
thread_local constinit TypeEnteteTableXi* XiTableCourante = nullptr;

namespace {

constexpr int32_t MaximumParDefaut = 1024;
// Index descriptors a table may hold; far above any real table, far below overflow.
constexpr int32_t NombreIndexMaximal = 65535;

thread_local constinit TypeAllocationXi AllocationXi = nullptr;

void* Allouer(size_t Taille) {
  if (Taille == 0) Taille = 1;
  return AllocationXi != nullptr ? AllocationXi(Taille) : std::malloc(Taille);
}

// A zero-filled block of Nombre × Taille bytes through the table allocation; null when exhausted.
template <typename T>
T* AllouerZero(size_t Nombre) {
  void* Bloc = Allouer(Nombre * sizeof(T));
  if (Bloc != nullptr) std::memset(Bloc, 0, Nombre * sizeof(T));
  return static_cast<T*>(Bloc);
}

// Grows Tableau (Ancien entries) to Nouveau zero-filled entries; False and nothing changed when
// memory is exhausted.
template <typename T>
bool Agrandir(T*& Tableau, size_t Ancien, size_t Nouveau) {
  T* Nouvel = AllouerZero<T>(Nouveau);
  if (Nouvel == nullptr) return false;
  if (Tableau != nullptr) std::memcpy(Nouvel, Tableau, std::min(Ancien, Nouveau) * sizeof(T));
  std::free(Tableau);
  Tableau = Nouvel;
  return true;
}

TypeEnteteTableXi* Entete(const void* Table) {
  return reinterpret_cast<TypeEnteteTableXi*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(Table)) -
                                              sizeof(TypeEnteteTableXi));
}

uint8_t* Adresse(const TypeEnteteTableXi* E, uint32_t N) {
  const uint32_t Rang = N - 1;
  const uint32_t ParPage = static_cast<uint32_t>(E->EnregistrementsParPage);
  return E->Pages[Rang / ParPage].Octets + static_cast<size_t>(Rang % ParPage) * E->TailleEnregistrement;
}

TypePageXi& PageDe(const TypeEnteteTableXi* E, uint32_t N) {
  return E->Pages[(N - 1) / static_cast<uint32_t>(E->EnregistrementsParPage)];
}

bool IndexValide(const TypeEnteteTableXi* E, int32_t I) { return I >= 0 && I < E->NombreDescripteurs; }

int ComparerDansIndex(const TypeIndexXi& Index, const uint8_t* A, const uint8_t* B) {
  for (int32_t p = 0; p < Index.NombreParties; ++p) {
    const TypePartieCleXi& Partie = Index.Parties[p];
    const int Reponse = Partie.Comparer(A + Partie.Place, B + Partie.Place, Partie.Taille);
    if (Reponse != 0) return Reponse < 0 ? -1 : 1;
  }
  return 0;
}

// A valid current record: 1 ≤ N ≤ record count + free numbers, and not a free number.
bool NumeroValide(const TypeEnteteTableXi* E, uint32_t N) {
  if (N == 0) return false;
  if (N > static_cast<uint32_t>(E->NombreEnregistrements) + static_cast<uint32_t>(E->NumerosLibres.Nombre))
    return false;
  int32_t Position;
  return E->NumerosLibres.Nombre == 0 || !EnsembleChercher(N, E->NumerosLibres, Position);
}

// ---- The numbers of an index: a sorted array, positions 1-based --------------------------------

uint32_t Entree(const TypeIndexXi& Index, uint32_t Position) { return Index.Numeros[Position - 1]; }

void InsererNumero(TypeIndexXi& Index, uint32_t Position, uint32_t Numero, uint32_t Nombre) {
  uint32_t* Place = Index.Numeros + (Position - 1);
  std::memmove(Place + 1, Place, static_cast<size_t>(Nombre - (Position - 1)) * sizeof(uint32_t));
  *Place = Numero;
}

void RetirerNumero(TypeIndexXi& Index, uint32_t Position, uint32_t Nombre) {
  uint32_t* Place = Index.Numeros + (Position - 1);
  std::memmove(Place, Place + 1, static_cast<size_t>(Nombre - Position) * sizeof(uint32_t));
  Index.Numeros[Nombre - 1] = 0;
}

// Moves the entry at Ancienne so that it lands where a search answered Nouvelle (a position counted
// with the entry still at Ancienne).
void DeplacerNumero(TypeIndexXi& Index, uint32_t Ancienne, uint32_t Nouvelle) {
  uint32_t* N = Index.Numeros;
  const uint32_t Numero = N[Ancienne - 1];
  if (Nouvelle > Ancienne) {
    std::memmove(N + Ancienne - 1, N + Ancienne, static_cast<size_t>(Nouvelle - 1 - Ancienne) * sizeof(uint32_t));
    N[Nouvelle - 2] = Numero;
  } else {
    std::memmove(N + Nouvelle, N + Nouvelle - 1, static_cast<size_t>(Ancienne - Nouvelle) * sizeof(uint32_t));
    N[Nouvelle - 1] = Numero;
  }
}

// ---- Search -------------------------------------------------------------------------------------

// The first position of index I whose entry is not before (Cle, N) in the index's order, from 1 to
// record count + 1. ParNumero: the sought entry is record N itself, so the remembered position is
// tried first and meeting N ends the search. Index 0 is searched in the range where N can sit.
uint32_t Rechercher(TypeEnteteTableXi* E, int32_t I, const uint8_t* Cle, uint32_t N, bool ParNumero) {
  TypeIndexXi& Index = E->Index[I];
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  if (ParNumero && Index.PositionRetenue >= 1 && Index.PositionRetenue <= Nombre &&
      Entree(Index, Index.PositionRetenue) == N)
    return Index.PositionRetenue;

  uint32_t Bas = 0;
  uint32_t Haut = Nombre + 1;
  if (I == 0) {
    Haut = N <= Nombre ? N : Nombre + 1;
    const int64_t Debut = static_cast<int64_t>(N) - E->NumerosLibres.Nombre - 1;
    Bas = Debut > 0 ? static_cast<uint32_t>(Debut) : 0;
    if (Bas >= Haut) Bas = Haut > 0 ? Haut - 1 : 0;
  }
  bool Retenir = I == 0;  // a narrowed search that makes no comparison remembers its answer
  while (Haut > Bas + 1) {
    const uint32_t Milieu = Bas + (Haut - Bas) / 2;
    const uint32_t Numero = Entree(Index, Milieu);
    if (ParNumero && Numero == N) {
      Haut = Milieu;
      Retenir = true;
      break;
    }
    const int Reponse = ComparerDansIndex(Index, Adresse(E, Numero), Cle);
    Retenir = Reponse == 0;
    if (Reponse < 0 || (Reponse == 0 && Numero < N)) Bas = Milieu;
    else Haut = Milieu;
  }
  if (ParNumero && (Haut > Nombre || Entree(Index, Haut) != N)) {
    // The record is in the index but its order no longer matches its key (a changed locale, NaN
    // keys): find it by a scan rather than answer another record's place.
    for (uint32_t p = 1; p <= Nombre; ++p) {
      if (Entree(Index, p) == N) {
        Haut = p;
        Retenir = true;
        break;
      }
    }
  }
  if (Retenir) Index.PositionRetenue = Haut;
  return Haut;
}

// ---- Loading and positioning ---------------------------------------------------------------------

// Loads record N into the working record. A strict load fails when N is not a valid current record;
// a failure leaves no current record, a zero-filled working record and XiResultat 0.
bool Charger(TypeEnteteTableXi* E, uint32_t N, bool Strict) {
  E->NumeroCourant = N;
  if (N != 0 && N <= static_cast<uint32_t>(E->Capacite)) {
    uint8_t* Enregistrement = Adresse(E, N);
    E->EnregistrementStocke = Enregistrement;
    XiResultat = E->IndexCourant == -1 ||
                         ComparerDansIndex(E->Index[E->IndexCourant], E->EnregistrementTravail, Enregistrement) == 0
                     ? 1
                     : 2;
    std::memcpy(E->EnregistrementTravail, Enregistrement, static_cast<size_t>(E->TailleEnregistrement));
    if (!Strict || NumeroValide(E, N)) return true;
  }
  E->EnregistrementStocke = nullptr;
  E->NumeroCourant = 0;
  XiResultat = 0;
  std::memset(E->EnregistrementTravail, 0, static_cast<size_t>(E->TailleEnregistrement));
  return false;
}

bool Positionner(TypeEnteteTableXi* E, int32_t I, uint32_t P) {
  if (!IndexValide(E, I)) {
    E->IndexCourant = -1;
    return Charger(E, 0, false);
  }
  E->IndexCourant = I;
  TypeIndexXi& Index = E->Index[I];
  uint32_t Numero = 0;
  if (P >= 1 && P <= static_cast<uint32_t>(E->NombreEnregistrements)) {
    E->PositionCourante = P;
    Numero = Entree(Index, P);
    Index.PositionRetenue = P;
  } else {
    E->PositionCourante = 0;
    Index.PositionRetenue = 0;
  }
  return Charger(E, Numero, false);
}

uint32_t PositionDansIndex(TypeEnteteTableXi* E, int32_t I) {
  if (!IndexValide(E, I)) return 0;
  if (I == E->IndexCourant) return E->PositionCourante;
  E->PositionCourante =
      E->EnregistrementStocke != nullptr ? Rechercher(E, I, E->EnregistrementStocke, E->NumeroCourant, true) : 0;
  E->IndexCourant = I;
  return E->PositionCourante;
}

// ---- Pages ----------------------------------------------------------------------------------------

// Adds one zero-filled page at the end. Every array is grown before anything is committed, so a
// failure (False) leaves the table as it was, only with larger spare arrays.
bool AjouterPage(TypeEnteteTableXi* E) {
  const int64_t Capacite = static_cast<int64_t>(E->Capacite) + E->EnregistrementsParPage;
  if (Capacite > std::numeric_limits<int32_t>::max()) return false;
  for (int32_t i = 0; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& Index = E->Index[i];
    if (Index.NumerosAlloues >= Capacite) continue;
    if (!Agrandir(Index.Numeros, static_cast<size_t>(Index.NumerosAlloues), static_cast<size_t>(Capacite)))
      return false;
    Index.NumerosAlloues = static_cast<int32_t>(Capacite);
  }
  if (E->PagesAllouees <= E->NombrePages) {
    const int32_t Pages = E->NombrePages + 1;
    if (!Agrandir(E->Pages, static_cast<size_t>(E->PagesAllouees), static_cast<size_t>(Pages))) return false;
    E->PagesAllouees = Pages;
  }
  uint8_t* Octets = AllouerZero<uint8_t>(static_cast<size_t>(E->TaillePage));
  if (Octets == nullptr) return false;
  E->Pages[E->NombrePages] = {0, Octets};
  ++E->NombrePages;
  E->Capacite = static_cast<int32_t>(Capacite);
  return true;
}

// Shrinks an array in place of a smaller copy; on failure the larger array simply stays.
template <typename T>
void Reduire(T*& Tableau, int32_t& Alloues, int32_t Nouveau) {
  if (Nouveau == Alloues) return;
  if (Nouveau == 0) {
    std::free(Tableau);
    Tableau = nullptr;
    Alloues = 0;
    return;
  }
  if (Agrandir(Tableau, static_cast<size_t>(Alloues), static_cast<size_t>(Nouveau))) Alloues = Nouveau;
}

void RetirerDernierePage(TypeEnteteTableXi* E) {
  --E->NombrePages;
  std::free(E->Pages[E->NombrePages].Octets);
  E->Pages[E->NombrePages] = {0, nullptr};
  E->Capacite -= E->EnregistrementsParPage;
  Reduire(E->Pages, E->PagesAllouees, E->NombrePages);
  for (int32_t i = 0; i < E->NombreDescripteurs; ++i)
    Reduire(E->Index[i].Numeros, E->Index[i].NumerosAlloues, E->Capacite);
}

// ---- Duplicates and index upkeep ----------------------------------------------------------------

// The first unique index in which a record other than Numero has the working record's key; 0 when
// none. Positions[i] receives the position the search found in each unique index i.
int32_t ChercherDoublon(TypeEnteteTableXi* E, uint32_t Numero, uint32_t* Positions) {
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& Index = E->Index[i];
    if (!Index.Unique) continue;
    const uint32_t Position = Rechercher(E, i, E->EnregistrementTravail, 0, false);
    if (Positions != nullptr) Positions[i] = Position;
    if (Position > Nombre) continue;
    const uint32_t Autre = Entree(Index, Position);
    if (Autre != Numero && ComparerDansIndex(Index, Adresse(E, Autre), E->EnregistrementTravail) == 0) return i;
  }
  return 0;
}

// Fills index I with every record in use, in the index's order: for an index defined once the table
// already holds records.
void Reconstruire(TypeEnteteTableXi* E, int32_t I) {
  const int32_t Nombre = E->NombreEnregistrements;
  if (Nombre == 0 || I == 0) return;
  TypeIndexXi& Index = E->Index[I];
  std::memcpy(Index.Numeros, E->Index[0].Numeros, static_cast<size_t>(Nombre) * sizeof(uint32_t));
  std::sort(Index.Numeros, Index.Numeros + Nombre, [E, &Index](uint32_t a, uint32_t b) {
    const int Reponse = ComparerDansIndex(Index, Adresse(E, a), Adresse(E, b));
    return Reponse != 0 ? Reponse < 0 : a < b;
  });
  Index.PositionRetenue = 0;
  if (E->IndexCourant == I) E->IndexCourant = -1;
}

// Width a built-in compare routine reads whatever the size it is given.
int32_t LargeurLue(TypeComparaisonXi Comparer) {
  if (Comparer == ComparerCardinal || Comparer == ComparerCardinalDecroissant || Comparer == ComparerEntier)
    return 4;
  if (Comparer == ComparerOctet || Comparer == ComparerOctetDecroissant || Comparer == ComparerChainesCourtes)
    return 1;
  return 0;
}

int ComparerPartiesVides(const void*, const void*, int32_t) { return 0; }

// ---- Freeing --------------------------------------------------------------------------------------

// Frees whatever a table holds; copes with a table half built by a creation or a copy that ran out
// of memory.
void LibererTout(TypeEnteteTableXi* E) {
  if (E->Index != nullptr) {
    for (int32_t i = 0; i < E->NombreDescripteurs; ++i) {
      std::free(E->Index[i].Numeros);
      std::free(E->Index[i].Parties);
    }
    std::free(E->Index);
  }
  EnsembleLiberer(E->NumerosLibres);
  if (E->Pages != nullptr) {
    for (int32_t p = 0; p < E->PagesAllouees; ++p) std::free(E->Pages[p].Octets);
    std::free(E->Pages);
  }
  delete E->NumerosSauves;
  E->~TypeEnteteTableXi();
  std::free(E);
}

TypeEnteteTableXi* NouveauBloc(int32_t TailleEnregistrement) {
  void* Bloc = Allouer(sizeof(TypeEnteteTableXi) + static_cast<size_t>(TailleEnregistrement));
  if (Bloc == nullptr) return nullptr;
  std::memset(Bloc, 0, sizeof(TypeEnteteTableXi) + static_cast<size_t>(TailleEnregistrement));
  auto* E = new (Bloc) TypeEnteteTableXi{};
  E->EnregistrementTravail = static_cast<uint8_t*>(Bloc) + sizeof(TypeEnteteTableXi);
  return E;
}

// ---- Walks ----------------------------------------------------------------------------------------

template <typename FAction, typename FFiltre>
bool Parcourir(void* Table, int32_t I, FAction Action, FFiltre Filtre, bool AvecFiltre, bool Sauver) {
  if (Table == nullptr) return false;
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return false;
  if (Sauver) XiEmpiler(Table);

  std::vector<uint32_t> Numeros;
  if (AvecFiltre) {
    Numeros.reserve(static_cast<size_t>(E->NombreEnregistrements));
    for (bool Charge = Positionner(E, I, 1); Charge; Charge = Positionner(E, I, PositionDansIndex(E, I) + 1))
      if (Filtre()) Numeros.push_back(E->NumeroCourant);
  } else {
    // Without a filter the snapshot is the index itself; the table is left as stepping past its end
    // would leave it.
    const TypeIndexXi& Index = E->Index[I];
    Numeros.assign(Index.Numeros, Index.Numeros + E->NombreEnregistrements);
    Positionner(E, I, 0);
  }

  bool Reponse = false;
  for (size_t k = 0; k < Numeros.size() && !Reponse; ++k)
    if (XiAllerA(Table, Numeros[k]) && (!AvecFiltre || Filtre())) Reponse = Action();
  if (Sauver) XiDepiler(Table);
  XiTableCourante = E;
  return Reponse;
}

bool AppelerMethode(void* Objet, void* Argument) { return static_cast<TAppelRoutine*>(Objet)->Appeler(Argument); }

template <typename T>
T Lire(const void* Adresse) {
  T Valeur;
  std::memcpy(&Valeur, Adresse, sizeof(T));
  return Valeur;
}

template <typename T>
int Ordre(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int OrdreReels(double a, double b) {
  const double Tolerance = std::max(1e-12 * std::min(std::fabs(a), std::fabs(b)), 1e-12);
  if (std::fabs(a - b) <= Tolerance) return 0;
  return a < b ? -1 : 1;
}

}  // namespace

// ---- Creation, definition, freeing, duplication ---------------------------------------------------

void XiCreer(void*& Table, int32_t Maximum, int32_t TailleEnregistrement, int32_t NombreIndex) {
  Table = nullptr;
  if (TailleEnregistrement < 1 || TailleEnregistrement > XiTaillePageMaximale || Maximum < -1 ||
      NombreIndex < 0 || NombreIndex > NombreIndexMaximal) {
    XiResultat = XiDefinitionRefusee;
    return;
  }
  const int32_t Taille = TailleEnregistrement + (TailleEnregistrement & 1);
  const bool Illimite = Maximum == 0 || Maximum == -1;
  const int64_t Nombre = Illimite ? MaximumParDefaut : Maximum;
  const int32_t TaillePage = static_cast<int32_t>(std::min<int64_t>(Nombre * Taille, XiTaillePageMaximale));
  const int32_t ParPage = TaillePage / Taille;
  // The capacity that holds the maximum is a whole number of pages; it must stay a 32-bit count.
  if (!Illimite && (Nombre + ParPage - 1) / ParPage * ParPage > std::numeric_limits<int32_t>::max()) {
    XiResultat = XiDefinitionRefusee;
    return;
  }

  TypeEnteteTableXi* E = NouveauBloc(Taille);
  if (E == nullptr) {
    XiResultat = -6;
    return;
  }
  XiTableCourante = E;
  E->TaillePage = TaillePage;
  E->Maximum = Illimite ? -1 : Maximum;
  E->TailleEnregistrement = Taille;
  E->EnregistrementsParPage = ParPage;
  E->NombreDescripteurs = NombreIndex + 1;
  E->IndexCourant = -1;
  E->Index = AllouerZero<TypeIndexXi>(static_cast<size_t>(E->NombreDescripteurs));
  E->NumerosSauves = new (std::nothrow) TPile;
  if (E->Index == nullptr || E->NumerosSauves == nullptr) {
    LibererTout(E);
    XiTableCourante = nullptr;
    XiResultat = -6;
    return;
  }
  EnsembleInitialiser(E->NumerosLibres);
  Table = E->EnregistrementTravail;
  XiResultat = 0;
}

void XiDefinirIndex(void* Table, int32_t I, int32_t NombreParties, bool Unique) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (I < 1 || I >= E->NombreDescripteurs || NombreParties < 0 || NombreParties > E->TailleEnregistrement) {
    XiResultat = XiDefinitionRefusee;
    return;
  }
  auto* Parties = AllouerZero<TypePartieCleXi>(static_cast<size_t>(NombreParties));
  auto* Numeros = AllouerZero<uint32_t>(static_cast<size_t>(E->Capacite));
  if (Parties == nullptr || Numeros == nullptr) {
    std::free(Parties);
    std::free(Numeros);
    XiResultat = -6;
    return;
  }
  for (int32_t p = 0; p < NombreParties; ++p) Parties[p] = {ComparerPartiesVides, 0, 0};
  TypeIndexXi& Index = E->Index[I];
  std::free(Index.Parties);
  std::free(Index.Numeros);
  Index = {NombreParties, Parties, 0, Numeros, E->Capacite, Unique};
  if (E->IndexCourant == I) E->IndexCourant = -1;
  Reconstruire(E, I);
  XiResultat = 0;
}

void XiDefinirPartieCle(void* Table, int32_t I, int32_t P, const void* Champ, int32_t Taille,
                        TypeComparaisonXi Comparer) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const int64_t Place = static_cast<const uint8_t*>(Champ) - E->EnregistrementTravail;
  if (I < 1 || I >= E->NombreDescripteurs || P < 1 || P > E->Index[I].NombreParties || Comparer == nullptr ||
      Taille < 0 || Place < 0 || Place + std::max(Taille, LargeurLue(Comparer)) > E->TailleEnregistrement) {
    XiResultat = XiDefinitionRefusee;
    return;
  }
  E->Index[I].Parties[P - 1] = {Comparer, static_cast<int32_t>(Place), Taille};
  Reconstruire(E, I);
  XiResultat = 0;
}

void XiLiberer(void*& Table) {
  if (Table == nullptr) return;
  TypeEnteteTableXi* E = Entete(Table);
  if (XiTableCourante == E) XiTableCourante = nullptr;
  LibererTout(E);
  Table = nullptr;
}

void XiDupliquer(const void* Source, void*& Copie) {
  if (Source == nullptr) return;
  const TypeEnteteTableXi* S = Entete(Source);
  XiTableCourante = const_cast<TypeEnteteTableXi*>(S);
  Copie = nullptr;
  TypeEnteteTableXi* C = NouveauBloc(S->TailleEnregistrement);
  if (C == nullptr) {
    XiResultat = -6;
    return;
  }
  uint8_t* Travail = C->EnregistrementTravail;
  // Scalars first; every owned block is then made anew, and the copy stays freeable throughout.
  *C = *S;
  C->EnregistrementTravail = Travail;
  C->EnregistrementStocke = nullptr;
  C->Index = nullptr;
  C->NumerosLibres = {};
  C->Pages = nullptr;
  C->PagesAllouees = 0;
  C->NumerosSauves = nullptr;
  std::memcpy(Travail, S->EnregistrementTravail, static_cast<size_t>(S->TailleEnregistrement));

  bool Complet = false;
  try {
    C->Index = AllouerZero<TypeIndexXi>(static_cast<size_t>(S->NombreDescripteurs));
    C->Pages = AllouerZero<TypePageXi>(static_cast<size_t>(S->NombrePages));
    C->NumerosSauves = new (std::nothrow) TPile;
    Complet = C->Index != nullptr && (C->Pages != nullptr || S->NombrePages == 0) && C->NumerosSauves != nullptr;
    if (C->Pages != nullptr) C->PagesAllouees = S->NombrePages;
    for (int32_t i = 0; Complet && i < S->NombreDescripteurs; ++i) {
      const TypeIndexXi& Origine = S->Index[i];
      TypeIndexXi& Index = C->Index[i];
      Index = Origine;
      Index.Parties = AllouerZero<TypePartieCleXi>(static_cast<size_t>(Origine.NombreParties));
      Index.Numeros = AllouerZero<uint32_t>(static_cast<size_t>(S->Capacite));
      Index.NumerosAlloues = S->Capacite;
      if (Index.Parties == nullptr || Index.Numeros == nullptr) {
        Complet = false;
        break;
      }
      if (Origine.NombreParties > 0)
        std::memcpy(Index.Parties, Origine.Parties, static_cast<size_t>(Origine.NombreParties) * sizeof(TypePartieCleXi));
      if (S->Capacite > 0)
        std::memcpy(Index.Numeros, Origine.Numeros, static_cast<size_t>(S->Capacite) * sizeof(uint32_t));
    }
    for (int32_t p = 0; Complet && p < S->NombrePages; ++p) {
      C->Pages[p].EnUsage = S->Pages[p].EnUsage;
      C->Pages[p].Octets = AllouerZero<uint8_t>(static_cast<size_t>(S->TaillePage));
      if (C->Pages[p].Octets == nullptr) Complet = false;
      else std::memcpy(C->Pages[p].Octets, S->Pages[p].Octets, static_cast<size_t>(S->TaillePage));
    }
    if (Complet) {
      EnsembleCopier(S->NumerosLibres, C->NumerosLibres);
      C->NumerosSauves->AjouterStockage(S->NumerosSauves);
    }
  } catch (const std::bad_alloc&) {
    Complet = false;
  }
  if (!Complet) {
    if (C->Index == nullptr) C->NombreDescripteurs = 0;
    LibererTout(C);
    XiTableCourante = nullptr;
    XiResultat = -6;
    return;
  }
  XiTableCourante = C;
  C->IndexCourant = -1;
  Charger(C, C->NumeroCourant, false);
  Copie = Travail;
  XiResultat = 0;
}

// ---- Positioning --------------------------------------------------------------------------------

bool XiAllerA(void* Table, uint32_t N) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  E->IndexCourant = -1;
  return Charger(E, N, true);
}

bool XiPositionner(void* Table, int32_t I, uint32_t P) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  return Positionner(E, I, P);
}

bool XiAllerAuPremier(void* Table, int32_t I) { return XiPositionner(Table, I, 1); }

bool XiAllerAuDernier(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  return Positionner(E, I, static_cast<uint32_t>(E->NombreEnregistrements));
}

bool XiAllerAuSuivant(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  return Positionner(E, I, PositionDansIndex(E, I) + 1);
}

bool XiAllerAuPrecedent(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const uint32_t Position = PositionDansIndex(E, I);
  if (Position > 0) return Positionner(E, I, Position - 1);
  return Positionner(E, I, static_cast<uint32_t>(E->NombreEnregistrements));
}

uint32_t XiChercher(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) {
    Positionner(E, I, 0);
    return 0;
  }
  const uint32_t Position = Rechercher(E, I, E->EnregistrementTravail, 0, false);
  Positionner(E, I, Position);
  return Position;
}

uint32_t XiPositionDansIndex(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  return PositionDansIndex(E, I);
}

uint32_t XiPositionEnregistrement(void* Table, uint32_t N, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return 0;
  XiEmpiler(Table);
  const uint32_t Position = XiAllerA(Table, N) ? PositionDansIndex(E, I) : 0;
  XiDepiler(Table);
  return Position;
}

// ---- Insertion, modification, deletion ------------------------------------------------------------

bool XiInserer(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  if (E->NombreEnregistrements == E->Maximum) {
    XiResultat = -1;
    return false;
  }
  const bool NumeroLibre = E->NumerosLibres.Nombre > 0;
  const uint32_t Numero = NumeroLibre ? E->NumerosLibres.Elements[0] : Nombre + 1;

  // Where each unique index holds the key: with no duplicate, that is where the new entry goes.
  constexpr int32_t PositionsEnPile = 16;
  uint32_t PositionsPile[PositionsEnPile];
  std::vector<uint32_t> PositionsTas;
  uint32_t* Positions = PositionsPile;
  if (E->NombreDescripteurs > PositionsEnPile) {
    PositionsTas.resize(static_cast<size_t>(E->NombreDescripteurs));
    Positions = PositionsTas.data();
  }
  XiIndexEnDoublon = ChercherDoublon(E, Numero, Positions);
  if (XiIndexEnDoublon != 0) {
    XiResultat = -2;
    return false;
  }
  if (Numero > static_cast<uint32_t>(E->Capacite) && !AjouterPage(E)) {
    XiResultat = -6;
    return false;
  }
  if (NumeroLibre) EnsembleSupprimerPosition(1, E->NumerosLibres);

  uint8_t* Enregistrement = Adresse(E, Numero);
  std::memcpy(Enregistrement, E->EnregistrementTravail, static_cast<size_t>(E->TailleEnregistrement));
  ++PageDe(E, Numero).EnUsage;
  // Below the smallest free number every number is in use, so index 0 takes it at its own place.
  InsererNumero(E->Index[0], Numero, Numero, Nombre);
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& Index = E->Index[i];
    const uint32_t Position =
        Index.Unique ? Positions[i] : Rechercher(E, i, E->EnregistrementTravail, Numero, false);
    InsererNumero(Index, Position, Numero, Nombre);
  }
  ++E->NombreEnregistrements;
  E->NumeroCourant = Numero;
  E->EnregistrementStocke = Enregistrement;
  E->IndexCourant = -1;
  XiResultat = 1;
  return true;
}

bool XiModifier(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const uint32_t Numero = E->NumeroCourant;
  if (!NumeroValide(E, Numero)) {
    XiResultat = -4;
    return false;
  }
  XiIndexEnDoublon = ChercherDoublon(E, Numero, nullptr);
  if (XiIndexEnDoublon != 0) {
    XiResultat = -5;
    return false;
  }
  uint8_t* Stocke = Adresse(E, Numero);
  E->EnregistrementStocke = Stocke;
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& Index = E->Index[i];
    if (ComparerDansIndex(Index, Stocke, E->EnregistrementTravail) == 0) continue;
    const uint32_t Ancienne = Rechercher(E, i, Stocke, Numero, true);
    const uint32_t Nouvelle = Rechercher(E, i, E->EnregistrementTravail, Numero, false);
    DeplacerNumero(Index, Ancienne, Nouvelle);
  }
  std::memcpy(Stocke, E->EnregistrementTravail, static_cast<size_t>(E->TailleEnregistrement));
  E->IndexCourant = -1;
  XiResultat = 0;
  return true;
}

bool XiSupprimer(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const uint32_t Numero = E->NumeroCourant;
  if (!NumeroValide(E, Numero)) {
    XiResultat = -3;
    return false;
  }
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  const uint32_t PlusHaut = Entree(E->Index[0], Nombre);
  const uint32_t Precedent = Nombre >= 2 ? Entree(E->Index[0], Nombre - 1) : 0;

  uint8_t* Stocke = Adresse(E, Numero);
  std::memcpy(E->EnregistrementTravail, Stocke, static_cast<size_t>(E->TailleEnregistrement));
  // The entries are taken out before the free numbers change: the search in index 0 bounds the
  // record's place by the count of free numbers below it.
  for (int32_t i = 0; i < E->NombreDescripteurs; ++i)
    RetirerNumero(E->Index[i], Rechercher(E, i, Stocke, Numero, true), Nombre);
  --E->NombreEnregistrements;

  if (Numero < PlusHaut) {
    EnsembleAjouter(Numero, E->NumerosLibres);
  } else {
    // The highest number goes: free numbers above the new highest are no longer below it.
    TypeEnsembleTrie& Libres = E->NumerosLibres;
    while (Libres.Nombre > 0 && Libres.Elements[Libres.Nombre - 1] > Precedent)
      EnsembleSupprimerPosition(Libres.Nombre, Libres);
  }

  std::memset(Stocke, 0, static_cast<size_t>(E->TailleEnregistrement));
  --PageDe(E, Numero).EnUsage;
  while (E->NombrePages > 0 && E->Pages[E->NombrePages - 1].EnUsage == 0) RetirerDernierePage(E);

  E->NumeroCourant = 0;
  E->EnregistrementStocke = nullptr;
  std::memset(E->EnregistrementTravail, 0, static_cast<size_t>(E->TailleEnregistrement));
  XiResultat = 0;
  return true;
}

// ---- Current record and saved numbers -----------------------------------------------------------

uint32_t XiNumeroCourant(const void* Table) { return Entete(Table)->NumeroCourant; }

int32_t XiNombreEnregistrements(const void* Table) {
  return Table == nullptr ? 0 : Entete(Table)->NombreEnregistrements;
}

void XiEmpiler(void* Table) {
  if (Table == nullptr) return;
  TypeEnteteTableXi* E = Entete(Table);
  E->NumerosSauves->Ajouter(E->NumeroCourant);
}

bool XiDepiler(void* Table) {
  if (Table == nullptr) return false;
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!E->NumerosSauves->NonVide()) return false;
  E->IndexCourant = -1;
  return Charger(E, E->NumerosSauves->Extraire(), true);
}

// ---- Walks ----------------------------------------------------------------------------------------

bool XiParcourir(void* Table, int32_t I, TypeRoutineXi Action, void* ArgumentAction, TypeRoutineXi Filtre,
                 void* ArgumentFiltre, bool Sauver) {
  return Parcourir(
      Table, I, [&] { return Action(ArgumentAction); }, [&] { return Filtre(ArgumentFiltre); }, Filtre != nullptr,
      Sauver);
}

bool XiParcourirMethode(void* Table, int32_t I, TypeMethodeXi Action, void* ArgumentAction, TypeMethodeXi Filtre,
                        void* ArgumentFiltre, bool Sauver) {
  return Parcourir(
      Table, I, [&] { return Action.Routine(Action.Objet, ArgumentAction); },
      [&] { return Filtre.Routine(Filtre.Objet, ArgumentFiltre); }, Filtre.Routine != nullptr, Sauver);
}

bool ToujoursVrai(void*) { return true; }

bool CompterAppel(void* Compteur) {
  int32_t Valeur;
  std::memcpy(&Valeur, Compteur, sizeof Valeur);
  ++Valeur;
  std::memcpy(Compteur, &Valeur, sizeof Valeur);
  return false;
}

void TAppelRoutine::CommeMethode(TypeMethodeXi& Methode) {
  Methode.Objet = this;
  Methode.Routine = AppelerMethode;
}

// ---- Compare routines ---------------------------------------------------------------------------

int ComparerOctets(const void* A, const void* B, int32_t Taille) {
  if (Taille <= 0) return 0;
  const int Reponse = std::memcmp(A, B, static_cast<size_t>(Taille));
  return (Reponse > 0) - (Reponse < 0);
}

int ComparerChainesCourtes(const void* A, const void* B, int32_t Taille) {
  const auto* a = static_cast<const uint8_t*>(A);
  const auto* b = static_cast<const uint8_t*>(B);
  // A corrupt length byte must not read past the field.
  const size_t Place = Taille > 1 ? static_cast<size_t>(Taille - 1) : 0;
  return plateforme::ComparerChaines1252(a + 1, std::min<size_t>(a[0], Place), b + 1,
                                         std::min<size_t>(b[0], Place));
}

int ComparerOctet(const void* A, const void* B, int32_t) { return Ordre(Lire<uint8_t>(A), Lire<uint8_t>(B)); }

int ComparerOctetDecroissant(const void* A, const void* B, int32_t) {
  return Ordre(Lire<uint8_t>(B), Lire<uint8_t>(A));
}

int ComparerCardinal(const void* A, const void* B, int32_t) { return Ordre(Lire<uint32_t>(A), Lire<uint32_t>(B)); }

int ComparerCardinalDecroissant(const void* A, const void* B, int32_t) {
  return Ordre(Lire<uint32_t>(B), Lire<uint32_t>(A));
}

int ComparerEntier(const void* A, const void* B, int32_t) { return Ordre(Lire<int32_t>(A), Lire<int32_t>(B)); }

int ComparerReels(const void* A, const void* B, int32_t Taille) {
  const auto* a = static_cast<const uint8_t*>(A);
  const auto* b = static_cast<const uint8_t*>(B);
  for (int32_t i = 0; i + 8 <= Taille; i += 8) {
    const int Reponse = OrdreReels(Lire<double>(a + i), Lire<double>(b + i));
    if (Reponse != 0) return Reponse;
  }
  return 0;
}

int ComparerReelsDecroissant(const void* A, const void* B, int32_t Taille) { return ComparerReels(B, A, Taille); }

int ComparerTableauCardinaux(const void* A, const void* B, int32_t Taille) {
  const auto* a = static_cast<const uint8_t*>(A);
  const auto* b = static_cast<const uint8_t*>(B);
  for (int32_t i = 0; i + 4 <= Taille; i += 4) {
    const int Reponse = Ordre(Lire<uint32_t>(a + i), Lire<uint32_t>(b + i));
    if (Reponse != 0) return Reponse;
  }
  return 0;
}

// ---- Diagnostics and unit ------------------------------------------------------------------------

const TypeEnteteTableXi* XiEntete(const void* Table) { return Entete(Table); }

void XiDefinirAllocation(TypeAllocationXi Allocation) { AllocationXi = Allocation; }

void InitialiserUniteXi() {
  TracerModule("Initialisation du module Xi.");
  XiResultat = 0;
  XiIndexEnDoublon = 0;
  XiTableCourante = nullptr;
}

void FinaliserUniteXi() { TracerModule("Finalisation du module Xi."); }

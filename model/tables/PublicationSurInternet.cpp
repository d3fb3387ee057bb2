#include "model/tables/PublicationSurInternet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "model/tables/LecteurRequete.h"
#include "model/tables/MethodesConversionChaine.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/PublicationParDefaut.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Emplacements.h"
#include "runtime/Domaine.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeNoeudPublication> TablePublicationSurInternet(CT_PSI);

namespace {

uint8_t GTamponPublicationSurInternet[TailleLigneNoeud];

// The nodes seen by the pass of the defaults in progress, by `Numero`. A set, not a table by number:
// the numbers come from the base's file, and one near the top of the range must not cost memory.
std::unordered_set<int32_t> GVus;

constexpr char EtablissementParDefaut[] = "VELTORIA";

TypeNoeudPublication& NoeudPublicationCourant() { return TablePublicationSurInternet.Ligne(); }

template <size_t N>
void EcrireCourte(uint8_t (&Champ)[N], std::string_view Texte) {
  std::memset(Champ, 0, N);
  const size_t Longueur = std::min(Texte.size(), N - 1);
  Champ[0] = static_cast<uint8_t>(Longueur);
  if (Longueur > 0) std::memcpy(Champ + 1, Texte.data(), Longueur);  // an empty view may hold no address
}

template <size_t N>
std::string LireCourte(const uint8_t (&Champ)[N]) {
  return std::string(reinterpret_cast<const char*>(Champ + 1), std::min<size_t>(Champ[0], N - 1));
}

// The pass of the defaults in progress started on an empty table (a base created, or read without
// publication rows): no node it defines can be found there but those it created itself, so it looks
// none up and its indexes are built once at its end rather than searched at each creation.
bool GPassageSurTableVide = false;

// The smallest number a new node may take once the counter has reached the top of the range, during
// a pass of the defaults (1 outside one): a pass deletes nothing before its end, so the numbers it
// gave are not searched again.
bool GPassageEnCours = false;
uint32_t GPlancherNumero = 1;

// The state of a pass of the defaults for its life, put back even when the pass throws.
class TPassageDefauts {
 public:
  TPassageDefauts() {
    GPassageEnCours = true;
    GPlancherNumero = 1;
    GPassageSurTableVide = TablePublicationSurInternet.NombreLignes() == 0;
    if (GPassageSurTableVide) XiDifererIndex(TablePublicationSurInternet.Magasin(), true);
  }
  ~TPassageDefauts() { Finir(); }
  TPassageDefauts(const TPassageDefauts&) = delete;
  TPassageDefauts& operator=(const TPassageDefauts&) = delete;
  // The indexes built (a build short of memory is tried again at their next use).
  void Finir() {
    if (GPassageSurTableVide) XiDifererIndex(TablePublicationSurInternet.Magasin(), false);
    GPassageSurTableVide = false;
    GPassageEnCours = false;
    GPlancherNumero = 1;
  }
};

void MarquerVu(int32_t Numero) {
  if (Numero > 0) GVus.insert(Numero);
}

bool EstVu(int32_t Numero) {
  return GVus.contains(Numero);
}

// The disk row from `Parent` on (556 bytes): the body of a creation request and of every row.
void LireCorps(TLecteurRequete& L, TypeNoeudPublication& N) {
  N.Parent = L.Entier();
  EcrireCourte(N.Nom, L.ChaineCourteEntiere(LongueurNomNoeud, true));
  L.Octet();
  N.Indice = L.Entier();
  EcrireCourte(N.Valeur, L.ChaineCourteEntiere(LongueurValeurNoeud, true));
  EcrireCourte(N.ValeurParDefaut, L.ChaineCourteEntiere(LongueurValeurNoeud, true));
  N.Genre = L.Octet();
  N.Publie = L.Octet() != 0;
  N.ModifieParUtilisateur = L.Octet() != 0;
  L.Octet();
}

// A whole 560-byte disk row; throws EErreurRequete when Donnees are shorter.
TypeNoeudPublication LireNoeud(std::span<const uint8_t> Donnees) {
  TLecteurRequete L(Donnees.data(), static_cast<uint32_t>(Donnees.size()));
  TypeNoeudPublication N{};
  N.Numero = L.Entier();
  LireCorps(L, N);
  return N;
}

template <size_t N>
void EcrireChampDisque(uint8_t* Tampon, const uint8_t (&Champ)[N]) {
  const uint8_t Longueur = std::min<uint8_t>(Champ[0], N - 1);
  Tampon[0] = Longueur;
  std::memcpy(Tampon + 1, Champ + 1, Longueur);
}

bool ConvertirLecturePublicationSurInternet(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeNoeudPublication& N = NoeudPublicationCourant();
  N = LireNoeud({Tampon, TailleLigneNoeud});
  N.Ident = static_cast<int32_t>(Ident);
  // No number on disk is given again.
  uint32_t& Compteur = CompteursTables[CompteurPublication];
  if (N.Numero > 0) Compteur = std::max(Compteur, static_cast<uint32_t>(N.Numero));
  return true;
}

bool ConvertirEcriturePublicationSurInternet(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeNoeudPublication& N = NoeudPublicationCourant();
  std::memset(Tampon, 0, TailleLigneNoeud);
  EcrireLE<int32_t>(Tampon + DecalageDisqueNumero, N.Numero);
  EcrireLE<int32_t>(Tampon + DecalageDisqueParent, N.Parent);
  EcrireChampDisque(Tampon + DecalageDisqueNom, N.Nom);
  EcrireLE<int32_t>(Tampon + DecalageDisqueIndice, N.Indice);
  EcrireChampDisque(Tampon + DecalageDisqueValeur, N.Valeur);
  EcrireChampDisque(Tampon + DecalageDisqueValeurParDefaut, N.ValeurParDefaut);
  Tampon[DecalageDisqueGenre] = N.Genre;
  Tampon[DecalageDisquePublie] = N.Publie;
  Tampon[DecalageDisqueModifie] = N.ModifieParUtilisateur;
  N.Ident = static_cast<int32_t>(Ident);
  return true;
}

// Parent may become the parent of node Numero: 0, or a node that is neither Numero nor below it.
// The walk up stops at a missing ancestor (a deleted group's children wait for the defaults) and
// after as many steps as there are rows (a loop already in a file, not through Numero).
bool ParentAdmis(int32_t Numero, int32_t Parent) {
  if (Parent == 0) return true;
  TablePublicationSurInternet.Empiler();
  bool Admis = TrouverNoeudParNumero(static_cast<uint32_t>(Parent));
  for (int32_t Pas = 0, Max = TablePublicationSurInternet.NombreLignes(); Admis && Pas <= Max; ++Pas) {
    if (Parent == Numero) {
      Admis = false;
      break;
    }
    if (Parent == 0 || !TrouverNoeudParNumero(static_cast<uint32_t>(Parent))) break;
    Parent = NoeudPublicationCourant().Parent;
  }
  TablePublicationSurInternet.Depiler();
  return Admis;
}

bool SupprimerSiNonVu(void*) {
  if (!EstVu(NoeudPublicationCourant().Numero)) SupprimerNoeud();
  return false;
}

std::string ValeurParDefaut(const TypeNoeudParDefaut& N, const std::string& Etablissement) {
  switch (N.Source) {
    case SD_TexteDeCle: return TraduireCle(N.Valeur);
    case SD_NomEtablissement: return Etablissement;
    case SD_Valeur: break;
  }
  return N.Valeur;
}

}  // namespace

void LibererTablePublicationSurInternet() { TablePublicationSurInternet.Liberer(); }

void CreerTablePublicationSurInternet() {
  TTableUnite<TypeNoeudPublication>& T = TablePublicationSurInternet;
  if (!T.Creer(5)) return;
  T.DefinirIndex(IndexNumeroNoeud, true, offsetof(TypeNoeudPublication, Numero), 4, ComparerCardinal);
  T.DefinirIndex(IndexIdentNoeud, false, offsetof(TypeNoeudPublication, Ident), 4, ComparerEntier);
  T.DefinirIndex(IndexParentNoeud, false, offsetof(TypeNoeudPublication, Parent), 4, ComparerCardinal);
  void* M = T.Magasin();
  uint8_t* R = static_cast<uint8_t*>(M);
  XiDefinirIndex(M, IndexPlaceNoeud, 3, true);
  XiDefinirPartieCle(M, IndexPlaceNoeud, 1, R + offsetof(TypeNoeudPublication, Parent), 4, ComparerCardinal);
  XiDefinirPartieCle(M, IndexPlaceNoeud, 2, R + offsetof(TypeNoeudPublication, Nom), LongueurNomNoeud + 1,
                     ComparerChainesCourtes);
  XiDefinirPartieCle(M, IndexPlaceNoeud, 3, R + offsetof(TypeNoeudPublication, Indice), 4, ComparerCardinal);
  XiDefinirIndex(M, IndexParentNomNoeud, 2, false);
  XiDefinirPartieCle(M, IndexParentNomNoeud, 1, R + offsetof(TypeNoeudPublication, Parent), 4, ComparerCardinal);
  XiDefinirPartieCle(M, IndexParentNomNoeud, 2, R + offsetof(TypeNoeudPublication, Nom), LongueurNomNoeud + 1,
                     ComparerChainesCourtes);
}

void ViderNoeudCourant() {
  if (TablePublicationSurInternet.Existe()) NoeudPublicationCourant() = TypeNoeudPublication{};
}

void EmpilerNoeudCourant() { TablePublicationSurInternet.Empiler(); }
void DepilerNoeudCourant() { TablePublicationSurInternet.Depiler(); }

std::string NomNoeud(const TypeNoeudPublication& Noeud) { return LireCourte(Noeud.Nom); }
std::string ValeurNoeud(const TypeNoeudPublication& Noeud) { return LireCourte(Noeud.Valeur); }
std::string ValeurParDefautNoeud(const TypeNoeudPublication& Noeud) { return LireCourte(Noeud.ValeurParDefaut); }

bool TrouverNoeudParLigne(uint32_t Ident) {
  return TablePublicationSurInternet.TrouverIdent(IndexIdentNoeud, offsetof(TypeNoeudPublication, Ident), Ident);
}

bool TrouverNoeudParNumero(uint32_t Numero) {
  return TablePublicationSurInternet.TrouverIdent(IndexNumeroNoeud, offsetof(TypeNoeudPublication, Numero), Numero);
}

bool TrouverNoeudParPlace(int32_t Parent, std::string_view Nom, int32_t Indice) {
  if (!TablePublicationSurInternet.Existe()) return false;
  void* T = TablePublicationSurInternet.Magasin();
  const uint32_t Avant = XiNumeroCourant(T);
  NoeudPublicationCourant().Parent = Parent;
  EcrireCourte(NoeudPublicationCourant().Nom, Nom);
  NoeudPublicationCourant().Indice = Indice;
  XiChercher(T, IndexPlaceNoeud);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(T, Avant);
  return false;
}

int32_t TrouverNoeud(int32_t Parent, std::string_view Nom, int32_t Indice) {
  if (!TablePublicationSurInternet.Existe()) return 0;
  EmpilerNoeudCourant();
  int32_t Numero = 0;
  if (Nom.empty() && Indice == 0) {
    if (TrouverNoeudParNumero(static_cast<uint32_t>(Parent))) Numero = Parent;
  } else if (TrouverNoeudParPlace(Parent, Nom, Indice) && NoeudPublicationCourant().Genre == GN_Groupe) {
    Numero = NoeudPublicationCourant().Numero;
  }
  DepilerNoeudCourant();
  return Numero;
}

bool ParcourirNoeuds(TypeRoutineXi Action, void* Argument) {
  return TablePublicationSurInternet.Parcourir(Action, Argument);
}

namespace {

// A new node's number: past every number given so far. Once the counter has reached the top of the
// range (a file may hold a number there), the smallest number no node holds, so that none is negative.
int32_t NumeroNouveauNoeud() {
  const uint32_t Compteur = CompteursTables[CompteurPublication];
  constexpr auto Plafond = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
  if (Compteur < Plafond) return static_cast<int32_t>(Compteur + 1);
  uint32_t Numero = std::max<uint32_t>(GPlancherNumero, 1);
  while (Numero < Plafond && TrouverNoeudParNumero(Numero)) ++Numero;
  return static_cast<int32_t>(Numero);
}

}  // namespace

bool CreerNoeud(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Valeur, uint8_t Genre,
                bool Publie, bool ModifieParUtilisateur) {
  EmpilerCommande(CM_CREER_PUBLICATIONSURINTERNET);
  bool Succes = false;
  int32_t Numero = 0;
  if (TablePublicationSurInternet.Existe()) {
    uint32_t& Compteur = CompteursTables[CompteurPublication];
    const bool AuPlafond = Compteur >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    const int32_t NumeroNouveau = NumeroNouveauNoeud();
    TypeNoeudPublication& N = NoeudPublicationCourant();
    N = TypeNoeudPublication{};
    N.Numero = NumeroNouveau;
    N.Parent = Parent;
    EcrireCourte(N.Nom, Nom);
    N.Genre = Genre;
    N.Indice = Indice;
    EcrireCourte(N.Valeur, Valeur);
    EcrireCourte(N.ValeurParDefaut, Valeur);
    N.Publie = Publie;
    N.ModifieParUtilisateur = ModifieParUtilisateur;
    Succes = TablePublicationSurInternet.Inserer();
    // The counter rises only with a row in: a refused creation takes its number back.
    if (Succes) {
      Numero = NoeudPublicationCourant().Numero;
      Compteur = std::max(Compteur, static_cast<uint32_t>(Numero));
      // A pass on an empty table deletes none of the nodes: it keeps no note of them.
      if (!GPassageSurTableVide) MarquerVu(Numero);
      if (GPassageEnCours && AuPlafond) GPlancherNumero = static_cast<uint32_t>(Numero) + 1;
    }
  }
  std::array<uint8_t, 4> Reponse{};
  EcrireLE<int32_t>(Reponse.data(), Numero);
  RepondreRequete(CM_CREER_PUBLICATIONSURINTERNET, Succes ? 1 : 0, Reponse, false);
  DepilerCommande();
  return Succes;
}

bool ModifierNoeud(const TypeNoeudPublication& Noeud) {
  if (TablePublicationSurInternet.NumeroCourant() == 0) return false;
  // A parent that names nothing, or the node itself or one below it, is refused before anything.
  if (!ParentAdmis(NoeudPublicationCourant().Numero, Noeud.Parent)) return false;
  EmpilerCommande(CM_MODIFIER_PUBLICATIONSURINTERNET);
  const int32_t Ident = NoeudPublicationCourant().Ident, Numero = NoeudPublicationCourant().Numero;
  NoeudPublicationCourant() = Noeud;
  NoeudPublicationCourant().Ident = Ident;
  NoeudPublicationCourant().Numero = Numero;
  EcrireCourte(NoeudPublicationCourant().Nom, LireCourte(Noeud.Nom));
  EcrireCourte(NoeudPublicationCourant().Valeur, LireCourte(Noeud.Valeur));
  EcrireCourte(NoeudPublicationCourant().ValeurParDefaut, LireCourte(Noeud.ValeurParDefaut));
  const bool Succes = TablePublicationSurInternet.Modifier(static_cast<uint32_t>(Ident));
  DepilerCommande();
  return Succes;
}

bool ModifierValeur(std::string_view Texte, bool ParUtilisateur) {
  if (TablePublicationSurInternet.NumeroCourant() == 0) return false;
  Texte = Texte.substr(0, LongueurValeurNoeud);
  TypeNoeudPublication& N = NoeudPublicationCourant();
  if (LireCourte(N.Valeur) == Texte && (N.ModifieParUtilisateur != 0) == ParUtilisateur) return true;
  EmpilerCommande(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET);
  EcrireCourte(N.Valeur, Texte);
  if (!ParUtilisateur) EcrireCourte(N.ValeurParDefaut, Texte);
  N.ModifieParUtilisateur = ParUtilisateur;
  const bool Succes = TablePublicationSurInternet.Modifier(static_cast<uint32_t>(N.Ident));
  DepilerCommande();
  return Succes;
}

bool ModifierIndice(int32_t Indice) {
  if (TablePublicationSurInternet.NumeroCourant() == 0) return false;
  if (NoeudPublicationCourant().Indice == Indice) return true;
  EmpilerCommande(CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET);
  NoeudPublicationCourant().Indice = Indice;
  const bool Succes =
      TablePublicationSurInternet.Modifier(static_cast<uint32_t>(NoeudPublicationCourant().Ident));
  DepilerCommande();
  return Succes;
}

bool ModifierPublie(bool Publie, bool ParUtilisateur) {
  if (TablePublicationSurInternet.NumeroCourant() == 0) return false;
  if ((NoeudPublicationCourant().Publie != 0) == Publie) return true;
  EmpilerCommande(CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET);
  NoeudPublicationCourant().Publie = Publie;
  NoeudPublicationCourant().ModifieParUtilisateur = ParUtilisateur;
  const bool Succes =
      TablePublicationSurInternet.Modifier(static_cast<uint32_t>(NoeudPublicationCourant().Ident));
  DepilerCommande();
  return Succes;
}

bool SupprimerNoeud() {
  if (TablePublicationSurInternet.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_PUBLICATIONSURINTERNET);
  const bool Succes =
      TablePublicationSurInternet.Supprimer(static_cast<uint32_t>(NoeudPublicationCourant().Ident));
  DepilerCommande();
  return Succes;
}

namespace {

// DefinirNoeud, answering the `Numero` of the node of that place and kind once defined, 0 when none.
int32_t DefinirNoeudNumero(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Valeur,
                           uint8_t Genre, bool Publie) {
  if (!TablePublicationSurInternet.Existe()) return 0;
  const bool ParNumero = Nom.empty() && Indice == 0;
  const bool Trouve = (!GPassageSurTableVide || ParNumero) &&
                      (ParNumero ? TrouverNoeudParNumero(static_cast<uint32_t>(Parent))
                                 : TrouverNoeudParPlace(Parent, Nom, Indice)) &&
                      NoeudPublicationCourant().Genre == Genre;
  if (Trouve) {
    MarquerVu(NoeudPublicationCourant().Numero);
    if (!NoeudPublicationCourant().ModifieParUtilisateur) {
      ModifierPublie(Publie, false);
      ModifierValeur(Valeur, false);
    }
    return NoeudPublicationCourant().Numero;
  }
  // Refused by the place index, changing nothing, when a node of another kind holds the place.
  return CreerNoeud(Parent, Nom, Indice, Valeur, Genre, Publie, false) ? NoeudPublicationCourant().Numero : 0;
}

}  // namespace

void DefinirNoeud(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Valeur, uint8_t Genre,
                  bool Publie) {
  DefinirNoeudNumero(Parent, Nom, Indice, Valeur, Genre, Publie);
}

int32_t DefinirGroupe(int32_t Parent, std::string_view Nom, int32_t Indice, bool Publie) {
  // A place found by number is the parent itself, whatever its kind.
  if (Nom.empty() && Indice == 0) {
    DefinirNoeud(Parent, Nom, Indice, {}, GN_Groupe, Publie);
    return TrouverNoeud(Parent, Nom, Indice);
  }
  return DefinirNoeudNumero(Parent, Nom, Indice, {}, GN_Groupe, Publie);
}

void DefinirEntier(int32_t Parent, std::string_view Nom, int32_t Indice, int32_t Valeur, bool Publie) {
  std::string Texte;
  TMethodesConversionChaine::EntierEnChaineZeros(Valeur, 0, Texte);
  DefinirNoeud(Parent, Nom, Indice, Texte, GN_Entier, Publie);
}

void DefinirBooleen(int32_t Parent, std::string_view Nom, int32_t Indice, bool Valeur, bool Publie) {
  std::string Texte;
  TMethodesConversionChaine::BooleenEnChaine(Valeur, Texte);
  DefinirNoeud(Parent, Nom, Indice, Texte, GN_Booleen, Publie);
}

void DefinirTexte(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Valeur, bool Publie) {
  DefinirNoeud(Parent, Nom, Indice, Valeur, GN_Texte, Publie);
}

void DefinirCouleur(int32_t Parent, std::string_view Nom, int32_t Indice, uint32_t Couleur, bool Publie) {
  DefinirNoeud(Parent, Nom, Indice, TMethodesConversionGraphique::CouleurVersHTML(Couleur), GN_Couleur, Publie);
}

void DefinirSemaines(int32_t Parent, std::string_view Nom, int32_t Indice, const TypeDomaineHebdomadaire& Semaines,
                     bool Publie) {
  DefinirNoeud(Parent, Nom, Indice, TMethodesDomaine::DomaineEnChaineBinaire(Semaines), GN_Semaines, Publie);
}

void DefinirCle(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Cle, bool Publie) {
  DefinirNoeud(Parent, Nom, Indice, Cle, GN_Cle, Publie);
}

void CreerPublicationParDefaut() {
  EmpilerCommande(CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT);
  if (TablePublicationSurInternet.Existe()) {
    EmpilerNoeudCourant();
    const std::string Etablissement = NomEtablissementSPR.empty() ? EtablissementParDefaut : NomEtablissementSPR;
    GVus.clear();
    TPassageDefauts Passage;
    // Every node on an empty table at the pass's end is one the pass made: none to delete.
    const bool SurTableVide = GPassageSurTableVide;
    // The group of each depth being defined; a group that could not be made skips its subtree.
    std::array<int32_t, 256> Groupes{};
    int32_t Sautee = -1;
    for (const TypeNoeudParDefaut& N : ArbrePublicationParDefaut()) {
      if (Sautee >= 0 && N.Profondeur > Sautee) continue;
      Sautee = -1;
      const int32_t Parent = N.Profondeur == 0 ? 0 : Groupes[N.Profondeur - 1u];
      if (N.Genre == GN_Groupe) {
        Groupes[N.Profondeur] = DefinirGroupe(Parent, N.Nom, N.Indice, N.Publie);
        if (Groupes[N.Profondeur] == 0) Sautee = N.Profondeur;
        continue;
      }
      DefinirNoeud(Parent, N.Nom, N.Indice, ValeurParDefaut(N, Etablissement), N.Genre, N.Publie);
    }
    Passage.Finir();
    if (!SurTableVide) ParcourirNoeuds(SupprimerSiNonVu, nullptr);
    GVus.clear();
    DepilerNoeudCourant();
  }
  DepilerCommande();
}

bool CompleterPublicationApresLecture() { return CompleterTableApresLecture(CreerPublicationParDefaut); }

void InscrirePublicationSurInternet() {
  TablePublicationSurInternet.Inscrire(
      ".PSI", GTamponPublicationSurInternet, TailleLigneNoeud, ConvertirLecturePublicationSurInternet,
      ConvertirEcriturePublicationSurInternet, CompleterPublicationApresLecture, TrouverNoeudParLigne);
}

bool ExecuterCommandePublicationSurInternet(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  TTableUnite<TypeNoeudPublication>& T = TablePublicationSurInternet;
  switch (Requete) {
    case CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT:
      CreerPublicationParDefaut();
      return true;
    case CM_CREER_PUBLICATIONSURINTERNET: {
      const std::span<const uint8_t> Corps = Lecteur.Bloc(TailleCreationNoeud);
      TLecteurRequete L(Corps.data(), TailleCreationNoeud);
      TypeNoeudPublication N{};
      LireCorps(L, N);
      return CreerNoeud(N.Parent, NomNoeud(N), N.Indice, ValeurNoeud(N), N.Genre, true, false);
    }
    case CM_MODIFIER_PUBLICATIONSURINTERNET: {
      const TypeNoeudPublication N = LireNoeud(Lecteur.Bloc(TailleLigneNoeud));
      return T.AppliquerDIdent(TrouverNoeudParNumero, Valeur, [&] { return ModifierNoeud(N); });
    }
    case CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET: {
      const std::string Texte = Lecteur.ChaineCourte(LongueurValeurNoeud);
      return T.AppliquerDIdent(TrouverNoeudParLigne, Valeur, [&] { return ModifierValeur(Texte, true); });
    }
    case CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET: {
      const int32_t Indice = Lecteur.Entier();
      return T.AppliquerDIdent(TrouverNoeudParLigne, Valeur, [&] { return ModifierIndice(Indice); });
    }
    case CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET: {
      const bool Publie = Lecteur.Octet() != 0;
      return T.AppliquerDIdent(TrouverNoeudParLigne, Valeur, [&] { return ModifierPublie(Publie, true); });
    }
    case CM_SUPPRIMER_PUBLICATIONSURINTERNET:
      return T.AppliquerDIdent(TrouverNoeudParLigne, Valeur, SupprimerNoeud);
    default:
      return false;
  }
}

std::string NomPage(std::string_view Nom, int32_t Indice) {
  static constexpr std::array<const char*, 3> Espaces = {"EspaceEnseignants", "EspaceEtudiants", "EspaceInvites"};
  static constexpr std::array<const char*, 4> Ressources = {"Enseignants", "Diplomes", "Etudiants", "Salles"};
  if (Nom == "PageAccueil") return "PageAccueil";
  if (Nom == "PlanningGeneral") return "Plannings";
  if (Nom == "Espace" && Indice >= 0 && Indice < static_cast<int32_t>(Espaces.size())) return Espaces[static_cast<size_t>(Indice)];
  if (Nom == "Ressource" && Indice >= 0 && Indice < static_cast<int32_t>(Ressources.size()))
    return Ressources[static_cast<size_t>(Indice)];
  return {};
}

std::string TMethodesConversionGraphique::CouleurVersHTML(uint32_t Couleur) {
  static constexpr char Chiffres[] = "0123456789ABCDEF";
  std::string Texte = "#";
  for (const int Decalage : {0, 8, 16}) {
    const uint32_t Octet = Couleur >> Decalage & 0xFF;
    Texte += Chiffres[Octet >> 4];
    Texte += Chiffres[Octet & 0xF];
  }
  return Texte;
}

std::string NomFichierHTMLParDefaut(std::string_view NomBase) {
  const size_t Separateur = NomBase.find_last_of("/\\");
  std::string_view Nom = Separateur == std::string_view::npos ? NomBase : NomBase.substr(Separateur + 1);
  if (const size_t Point = Nom.rfind('.'); Point != std::string_view::npos) Nom = Nom.substr(0, Point);
  while (!Nom.empty() && Nom.back() == ' ') Nom.remove_suffix(1);
  return plateforme::RepertoireDonnees() + "Dossier_HTML/" + std::string(Nom) + "/index.htm";
}

void InitialiserUnitePublicationSurInternet() {
  TracerModule("Initialisation du module PublicationSurInternet.");
  TablePublicationSurInternet.Demarrer();
}

void FinaliserUnitePublicationSurInternet() {
  TracerModule("Finalisation du module PublicationSurInternet.");
  TablePublicationSurInternet.Arreter();
  GVus.clear();
}

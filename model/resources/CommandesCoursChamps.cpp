// The field commands of the courses: weightings, typology, site, memo and subject on the weeks of
// `DomaineCourant` (the course split first when those weeks are only some of its own), and access,
// headcount and grouping on the whole course; the generation of groupings; and the courses' part of
// the deletion of a weighting, a typology or a grouping.
//
// Every command refuses, pushing nothing, a user who may not modify courses or a course refused to
// the user: a protected course would otherwise be open to any field change. The deletions of the
// reference tables call the same commands without those checks (the courses must leave a row that
// goes whatever the user may do to them) and then write directly any course the commands left naming
// the row, so that no course names a freed record.
#include "model/resources/CommandesCoursChamps.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/VxStream.h"

namespace {

// The fields set on the weeks of `DomaineCourant`.
enum class TypeChampCours : uint8_t { Ponderation, Ponderation2, Typologie, Site, Memo, Matiere };

// One change on the weeks: the field, its value, and the courses it changed.
struct TypeApplication {
  TypeChampCours Champ = TypeChampCours::Ponderation;
  uint32_t Valeur = 0;
  std::string_view Texte;
  int32_t Compteur = 0;
};

// The codes of one field: the single form and the list form, and whether the compaction comes
// before the answer.
struct TypeMembre {
  CodeCommandeModification Code;
  CodeCommandeModification CodeListe;
  bool CompacterAvantReponse;
};

constexpr TypeMembre MembrePonderation{0x80190201, 0x80190202, false};
constexpr TypeMembre MembrePonderation2{0x80190203, 0x80190204, false};
constexpr TypeMembre MembreTypologie{0x80190205, 0x80190206, true};
constexpr TypeMembre MembreSite{0x8019021D, 0x8019021E, false};
constexpr TypeMembre MembreMemo{0x8019020B, 0x8019020C, true};
constexpr CodeCommandeModification CodeMatiereSurSemaines = 0x8019020D, CodeMatiereSurSemainesListe = 0x8019020F,
                                   CodeMatiere = 0x8019020E, CodeMatiereListe = 0x80190210,
                                   CodeDroitsAcces = 0x80190209, CodeDroitsAccesListe = 0x8019020A,
                                   CodeEffectif = 0x80190216, CodeEffectifListe = 0x80190217,
                                   CodeRegroupement = 0x80190218, CodeRegroupementListe = 0x80190219,
                                   CodeGenererRegroupements = 0x8019021A;

// The owner that access mode 1 gives a course that has none.
// How many names the generation of a grouping tries before it gives up.
constexpr int32_t EssaisNomRegroupement = 10000;

void PoserChamp(const TypeApplication& A) {
  TypeCours& C = CoursCourant();
  switch (A.Champ) {
    case TypeChampCours::Ponderation: C.Ponderation = A.Valeur; break;
    case TypeChampCours::Ponderation2: C.Ponderation2 = A.Valeur; break;
    case TypeChampCours::Typologie: C.Typologie = A.Valeur; break;
    case TypeChampCours::Site: C.Site = A.Valeur; break;
    case TypeChampCours::Memo: ModifierMemoCoursCourant(A.Texte); break;
    case TypeChampCours::Matiere: C.Matiere = A.Valeur; break;
  }
}

// The field of the current course already holds the value.
bool ChampEgal(const TypeApplication& A) {
  const TypeCours& C = CoursCourant();
  switch (A.Champ) {
    case TypeChampCours::Ponderation: return C.Ponderation == A.Valeur;
    case TypeChampCours::Ponderation2: return C.Ponderation2 == A.Valeur;
    case TypeChampCours::Typologie: return C.Typologie == A.Valeur;
    case TypeChampCours::Site: return C.Site == A.Valeur;
    case TypeChampCours::Memo: return TexteMemoCoursCourant() == A.Texte;
    case TypeChampCours::Matiere: return C.Matiere == A.Valeur;
  }
  return false;
}

bool EcrireChamp(const TypeApplication& A) {
  PoserChamp(A);
  return TableCours.Modifier(static_cast<uint32_t>(CoursCourant().Ident));
}


// The value on the current course for the weeks of `DomaineCourant`: the course is split when it
// holds other weeks too, and the piece holding those weeks takes it (the whole course when the split
// cannot be made); a piece's parent takes it too, except for the subject.
void AppliquerSurSemaines(TypeApplication& A) {
  if (TableCours.NumeroCourant() == 0) return;
  {
    const TypeCours& C = CoursCourant();
    if ((DomaineCourant & DomaineEffectifCoursCourant()).EstVide()) return;
    const bool FlottantNonPlace = C.Flottant != 0 && C.Place == PlaceNonPlacee;
    bool Direct = FlottantNonPlace;
    if (A.Champ == TypeChampCours::Ponderation2) Direct = FlottantNonPlace && C.GenreCours != GC_Parent;
    if (A.Champ == TypeChampCours::Matiere) Direct = C.Flottant != 0 && EstEtatNonPlace(C.Etat);
    if (!Direct) {
      const bool SurSemaines =
          A.Champ == TypeChampCours::Matiere ? EstEtatNonPlace(C.Etat) : C.Etat == EC_APoser;
      const TypeDomaineHebdomadaire S = SurSemaines || C.Flottant == 0 ? C.Semaines : C.SemainesPlacees;
      if ((S & DomaineCourant).EstVide()) return;
      const uint32_t Avant = TableCours.NumeroCourant();
      TypeResultatFractionnement R{};
      const bool Fractionne = FractionnerCoursCourantSurDomaine(
          DomaineCourant, TMethodesDomaine::NombreSemaines(DomaineCourant), R);
      if (!Fractionne || R[0] == 0 || !XiAllerA(TableCours.Magasin(), R[0])) XiAllerA(TableCours.Magasin(), Avant);
      if (TableCours.NumeroCourant() == 0) return;
    }
  }
  if (!EcrireChamp(A)) return;
  if (A.Champ != TypeChampCours::Matiere) {
    if (CoursCourant().GenreCours == GC_Piece) {
      EmpilerCoursCourant();
      if (TrouverCoursParent() && CoursCourant().GenreCours == GC_Parent) EcrireChamp(A);
      DepilerCoursCourant();
    }
    MarquerBaseModifiee();
  }
  ++A.Compteur;
}

bool AppliquerSurPiece(void* Argument) {
  AppliquerSurSemaines(*static_cast<TypeApplication*>(Argument));
  return false;
}

// The user may change the current course: the right to modify courses, and the course not refused.
template <class T>
bool LigneExiste(TTableUnite<T>& Table, uint32_t Enregistrement) {
  if (Enregistrement == 0 || !Table.Existe()) return false;
  TRetourPosition Garde(Table);
  return XiAllerA(Table.Magasin(), Enregistrement);
}

// The row the value names exists (or is none where none is allowed).
bool ReferenceValide(const TypeApplication& A) {
  switch (A.Champ) {
    case TypeChampCours::Ponderation:
    case TypeChampCours::Ponderation2: return LigneExiste(TablePonderations, A.Valeur);
    case TypeChampCours::Typologie: return A.Valeur == 0 || LigneExiste(TableTypologiesCours, A.Valeur);
    case TypeChampCours::Site:
    case TypeChampCours::Memo: return true;
    case TypeChampCours::Matiere: return LigneExiste(TableMatieres, A.Valeur);
  }
  return false;
}

// A site record that names no site gives no site.
uint32_t SiteValide(uint32_t Site) { return LigneExiste(TableSites, Site) ? Site : 0; }

// The change of one field on the weeks of the current course (Controle: the user's rights checked).
bool ModifierChampSurSemaines(const TypeMembre& M, TypeApplication A, bool Controle) {
  if (TableCours.NumeroCourant() == 0) return false;
  if (Controle && !CoursCourantModifiable()) return false;
  TCommandeEmpilee Commande(M.Code);
  if (!ReferenceValide(A)) return false;
  bool Resultat = true;
  const uint8_t Genre = CoursCourant().GenreCours;
  if (Genre == GC_Parent || !ChampEgal(A)) {
    if (Genre != GC_Parent) {
      AppliquerSurSemaines(A);
      Resultat = A.Compteur == 1;
    } else if ((CoursCourant().Differences & 4) == 0) {
      const uint32_t Parent = TableCours.NumeroCourant();
      ParcourirCoursEtFils(AppliquerSurPiece, &A, false);
      XiAllerA(TableCours.Magasin(), Parent);
      Resultat = A.Compteur > 0;
    }
    MarquerBaseModifiee();
  }
  if (M.CompacterAvantReponse) {
    CompacterCoursCourant(false, false);
    RepondreCoursCourant(M.Code, Resultat);
  } else {
    RepondreCoursCourant(M.Code, Resultat);
    CompacterCoursCourant(false, false);
  }
  return Resultat;
}

// The list form: each course of the set whose field differs (the memo excepted) and whose weeks meet
// `DomaineCourant`; the set becomes the courses changed.
bool ModifierChampListe(const TypeMembre& M, TypeEnsembleTrie& Liste, const TypeApplication& A) {
  TCommandeEmpilee Commande(M.CodeListe);
  if (!ReferenceValide(A)) return false;
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  EnsembleVider(Liste);
  for (const uint32_t N : Cours) {
    if (!XiAllerA(TableCours.Magasin(), N)) continue;
    if (A.Champ != TypeChampCours::Memo && ChampEgal(A)) continue;
    if ((CoursCourant().Semaines & DomaineCourant).EstVide()) continue;
    if (ModifierChampSurSemaines(M, A, true) && TableCours.NumeroCourant() != 0)
      EnsembleAjouter(TableCours.NumeroCourant(), Liste);
  }
  RepondreEnsembleCours(M.CodeListe, Liste);
  return true;
}

TypeApplication Application(TypeChampCours Champ, uint32_t Valeur, std::string_view Texte = {}) {
  TypeApplication A;
  A.Champ = Champ;
  A.Valeur = Valeur;
  A.Texte = Texte;
  return A;
}

// The subject on the weeks of the current course: each piece of a parent, the course itself
// otherwise; some courses left out are told on the server's side only.
bool MatiereSurSemaines(uint32_t Matiere) {
  if (TableCours.NumeroCourant() == 0 || !DroitsRequete().PeutModifierCours()) return false;
  TCommandeEmpilee Commande(CodeMatiereSurSemaines);
  if (CoursCourantInaccessible() || !LigneExiste(TableMatieres, Matiere)) return false;
  TypeApplication A = Application(TypeChampCours::Matiere, Matiere);
  int32_t Attendus = 1;
  if (CoursCourant().GenreCours == GC_Parent) {
    Attendus = NombreCoursFils();
    const uint32_t Parent = TableCours.NumeroCourant();
    ParcourirCoursEtFils(AppliquerSurPiece, &A, false);
    XiAllerA(TableCours.Magasin(), Parent);
  } else {
    AppliquerSurSemaines(A);
  }
  bool Resultat = false;
  if (A.Compteur > 0) {
    if (A.Compteur != Attendus) {
      TypeDemandeMessage Demande;
      Demande.Texte = TraduireCle("SupCoursCertainsCoursNonTraites");
      Demande.Afficher = false;
      AfficherMessage(Demande);
    }
    Resultat = true;
    MarquerBaseModifiee();
  }
  CompacterCoursCourant(false, false);
  RepondreCoursCourant(CodeMatiereSurSemaines, Resultat);
  return Resultat;
}

// Runs Operation on each course of the set that exists and that Garder keeps (the user's refusals
// skipped); the set becomes the courses for which it answered True.
template <class G, class F>
void SurChaqueCours(TypeEnsembleTrie& Liste, G&& Garder, F&& Operation) {
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  EnsembleVider(Liste);
  for (const uint32_t N : Cours) {
    if (!XiAllerA(TableCours.Magasin(), N) || !Garder()) continue;
    if (Operation() && TableCours.NumeroCourant() != 0) EnsembleAjouter(TableCours.NumeroCourant(), Liste);
  }
}

// Each piece of the current parent takes the change, written through; the parent stays current.
template <class F>
void SurChaquePiece(F&& Changer) {
  if (CoursCourant().GenreCours != GC_Parent) return;
  const uint32_t Parent = TableCours.NumeroCourant();
  for (const uint32_t Piece : PiecesCoursCourant())
    if (XiAllerA(TableCours.Magasin(), Piece)) {
      Changer(CoursCourant());
      EcrireCoursCourant();
    }
  XiAllerA(TableCours.Magasin(), Parent);
}

bool DroitsAcces(uint8_t Mode, std::string_view Code) {
  if (!CoursCourantModifiable()) return false;
  TCommandeEmpilee Commande(CodeDroitsAcces);
  TypeCours& C = CoursCourant();
  C.ModeAcces = Mode;
  if (!Code.empty())
    EcrireChaineCourte(C.Proprietaire, Code.substr(0, LongueurCodeUtilisateurCours));
  else if (Mode == 1 && C.Proprietaire[0] == 0)
    EcrireChaineCourte(C.Proprietaire, TDroitsServeur::CodeServeur);
  uint8_t Proprietaire[LongueurCodeUtilisateurCours + 1];
  std::copy(std::begin(C.Proprietaire), std::end(C.Proprietaire), Proprietaire);
  const bool Succes = EcrireCoursCourant();
  if (Succes) {
    MarquerBaseModifiee();
    SurChaquePiece([&](TypeCours& P) {
      P.ModeAcces = Mode;
      std::copy(std::begin(Proprietaire), std::end(Proprietaire), P.Proprietaire);
    });
  }
  return Succes;
}

bool Effectif(int32_t N) {
  if (TableCours.NumeroCourant() == 0) return false;
  if (CoursCourant().Effectif == N) return true;
  if (!CoursCourantModifiable()) return false;
  TCommandeEmpilee Commande(CodeEffectif);
  CoursCourant().Effectif = N;
  const bool Succes = EcrireCoursCourant();
  if (Succes) SurChaquePiece([N](TypeCours& P) { P.Effectif = N; });
  MarquerBaseModifiee();
  return Succes;
}

// Deletes grouping record Regroupement when no course carries it any more.
void SupprimerRegroupementInutilise(uint32_t Regroupement) {
  if (Regroupement == 0 || !TableRegroupementsCours.Existe()) return;
  TRetourPosition Garde(TableRegroupementsCours);
  if (XiAllerA(TableRegroupementsCours.Magasin(), Regroupement) && !RegroupementCourantUtilise())
    SupprimerRegroupementCoursCourant();
}

// The grouping of the current course (its parent's split as a whole). Controle: the user's rights
// checked; SupprimerAncien: the former grouping deleted once unused (not while it is being deleted).
bool Regroupement(uint32_t G, bool Controle, bool SupprimerAncien) {
  if (TableCours.NumeroCourant() == 0) return false;
  if (CoursCourant().Regroupement == G) return true;
  if (Controle && !CoursCourantModifiable()) return false;
  TCommandeEmpilee Commande(CodeRegroupement);
  if (G != 0 && !LigneExiste(TableRegroupementsCours, G)) return false;
  const uint32_t Ancien = CoursCourant().Regroupement;
  if (CoursCourant().GenreCours == GC_Piece) TrouverCoursParent();
  CoursCourant().Regroupement = G;
  if (EcrireCoursCourant()) SurChaquePiece([G](TypeCours& P) { P.Regroupement = G; });
  if (SupprimerAncien) SupprimerRegroupementInutilise(Ancien);
  MarquerBaseModifiee();
  return true;
}

bool RegroupementListe(TypeEnsembleTrie& Liste, uint32_t G) {
  if (Liste.Nombre == 0) return false;
  TCommandeEmpilee Commande(CodeRegroupementListe);
  if (G != 0 && !LigneExiste(TableRegroupementsCours, G)) return false;
  SurChaqueCours(
      Liste,
      [G] { return CoursCourant().GenreCours != GC_Piece && CoursCourant().Regroupement != G; },
      [G] { return Regroupement(G, true, true); });
  MarquerBaseModifiee();
  RepondreEnsembleCours(CodeRegroupementListe, Liste);
  return true;
}

// The classes and parts of course record Cours.
std::vector<uint32_t> ClassesDuCours(uint32_t Cours) {
  TypeEnsembleTrie E;
  EnsembleInitialiser(E);
  if (XiAllerA(TableCours.Magasin(), Cours)) CollecterClassesDuCours(E);
  std::vector<uint32_t> R(E.Elements, E.Elements + E.Nombre);
  EnsembleLiberer(E);
  return R;
}

// The parent of course record Cours when it is a piece, else itself (0: none).
uint32_t ParentDuCours(uint32_t Cours) { return XiAllerA(TableCours.Magasin(), Cours) ? CoursParent() : 0; }

// Some course outside the split courses of Groupe carries grouping record G.
bool RegroupementTenuHorsDe(uint32_t G, const std::vector<uint32_t>& Groupe) {
  for (const uint32_t N : TableCours.Tous()) {
    if (!XiAllerA(TableCours.Magasin(), N) || CoursCourant().Regroupement != G) continue;
    if (std::find(Groupe.begin(), Groupe.end(), CoursParent()) == Groupe.end()) return true;
  }
  return false;
}

// Creates a grouping named after the first free number from N on (4 digits at least); answers its
// record, 0 when none could be made.
uint32_t CreerRegroupementNumerote(int32_t& N) {
  for (int32_t Essai = 0; Essai < EssaisNomRegroupement; ++Essai, ++N) {
    char Nom[16];
    std::snprintf(Nom, sizeof Nom, "%04d", N);
    if (CreerRegroupementCours(Nom)) return TableRegroupementsCours.NumeroCourant();
  }
  return 0;
}

bool Generer(TypeEnsembleTrie& Liste) {
  if (Liste.Nombre == 0 || !TableCours.Existe()) return false;
  TCommandeEmpilee Commande(CodeGenererRegroupements);
  int32_t Numero = PlusGrandNumeroRegroupement() + 1;
  std::vector<uint32_t> Parents;  // each course of the set, taken by its parent
  for (int32_t i = 0; i < Liste.Nombre; ++i)
    if (const uint32_t P = ParentDuCours(Liste.Elements[i]); P != 0) Parents.push_back(P);
  std::vector<uint32_t> Traites;
  const auto Traite = [&Traites](uint32_t C) { return std::find(Traites.begin(), Traites.end(), C) != Traites.end(); };
  for (const uint32_t P : Parents) {
    if (Traite(P) || !XiAllerA(TableCours.Magasin(), P)) continue;
    const uint32_t Matiere = CoursCourant().Matiere;
    uint32_t G = CoursCourant().Regroupement;
    const std::vector<uint32_t> Classes = ClassesDuCours(P);
    std::vector<uint32_t> Groupe{P};
    bool Reprendre = true;
    for (int32_t i = 0; i < Liste.Nombre; ++i) {
      const uint32_t Q = Liste.Elements[i];
      if (!XiAllerA(TableCours.Magasin(), Q) || CoursCourant().Matiere != Matiere) continue;
      const uint32_t P2 = CoursParent();
      if (P2 == 0 || P2 == P || Traite(P2) || std::find(Groupe.begin(), Groupe.end(), P2) != Groupe.end()) continue;
      if (ClassesDuCours(P2) != Classes || !XiAllerA(TableCours.Magasin(), P2)) continue;
      Groupe.push_back(P2);
      const uint32_t G2 = CoursCourant().Regroupement;
      if (G2 != G) {
        Reprendre = false;
        if (G2 != 0 && G != 0) G = 0;
      }
    }
    Traites.insert(Traites.end(), Groupe.begin(), Groupe.end());
    if (Groupe.size() < 2) continue;
    if (G == 0 || RegroupementTenuHorsDe(G, Groupe)) {
      G = CreerRegroupementNumerote(Numero);
      ++Numero;
      Reprendre = false;
      if (G == 0) continue;
    }
    if (!Reprendre) {
      TypeEnsembleTrie E;
      EnsembleInitialiser(E);
      for (const uint32_t C : Groupe) EnsembleAjouter(C, E);
      RegroupementListe(E, G);
      EnsembleLiberer(E);
    }
  }
  MarquerBaseModifiee();
  return true;
}

// ---- The courses' part of the deletions of the reference tables -----------------------------------

// Every week, for the time of a change made for a deleted row: the whole course must leave it.
class TToutesSemaines {
 public:
  TToutesSemaines() : FAvant(DomaineCourant) { DomaineCourant = DomaineToutesSemaines; }
  ~TToutesSemaines() { DomaineCourant = FAvant; }
  TToutesSemaines(const TToutesSemaines&) = delete;
  TToutesSemaines& operator=(const TToutesSemaines&) = delete;

 private:
  TypeDomaineHebdomadaire FAvant;
};

// The courses whose field (a pointer to member) holds record Supprimee.
std::vector<uint32_t> CoursNommant(uint32_t TypeCours::*Champ, uint32_t Supprimee) {
  std::vector<uint32_t> R;
  for (const uint32_t N : TableCours.Tous())
    if (XiAllerA(TableCours.Magasin(), N) && CoursCourant().*Champ == Supprimee) R.push_back(N);
  return R;
}

// Moves the courses from record Supprimee to Remplacante in field Champ: through the field command
// first (Changer, on each course that still names it), then directly for any course it left.
template <class F>
void ReporterChamp(uint32_t TypeCours::*Champ, CodeCommandeModification Code, uint32_t Supprimee,
                   uint32_t Remplacante, F&& Changer) {
  if (!TableCours.Existe() || Supprimee == 0 || Supprimee == Remplacante) return;
  TRetourPosition Garde(TableCours);
  TToutesSemaines Semaines;
  for (const uint32_t N : CoursNommant(Champ, Supprimee))
    if (XiAllerA(TableCours.Magasin(), N) && CoursCourant().*Champ == Supprimee) Changer();
  for (const uint32_t N : CoursNommant(Champ, Supprimee))
    if (XiAllerA(TableCours.Magasin(), N))
      TableCours.ModifierLigne(Code, [&](TypeCours& C) { C.*Champ = Remplacante; });
}

void ReporterPonderation(uint32_t Supprimee, uint32_t Remplacante) {
  ReporterChamp(&TypeCours::Ponderation, MembrePonderation.Code, Supprimee, Remplacante,
                [Remplacante] { ChangerPonderationCours(Remplacante); });
  ReporterChamp(&TypeCours::Ponderation2, MembrePonderation2.Code, Supprimee, Remplacante,
                [Remplacante] { ChangerPonderation2Cours(Remplacante); });
}

void ReporterTypologie(uint32_t Supprimee, uint32_t Remplacante) {
  ReporterChamp(&TypeCours::Typologie, MembreTypologie.Code, Supprimee, Remplacante,
                [Remplacante] { ChangerTypologieCours(Remplacante); });
}

void ReporterRegroupement(uint32_t Supprime, uint32_t Remplacant) {
  ReporterChamp(&TypeCours::Regroupement, CodeRegroupement, Supprime, Remplacant,
                [Remplacant] { ChangerRegroupementCours(Remplacant); });
}

TypeReporterPonderationCours GReportPonderationAvant = nullptr;
TypeReporterReferences GReportTypologieAvant = nullptr;
TypeReporterReferences GReportRegroupementAvant = nullptr;

}  // namespace

void RepondreCoursCourant(CodeCommandeModification Code, bool Resultat) {
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, TableCours.NumeroCourant() != 0 ? CoursCourant().Ident : 0);
  RepondreRequete(Code, Resultat ? 1 : 0, Octets, false);
}

void RepondreEnsembleCours(CodeCommandeModification Code, const TypeEnsembleTrie& Cours) {
  const std::vector<uint8_t> Octets = EcrireEnsembleReferences(Cours, TableCours.Magasin());
  RepondreRequete(Code, 1, Octets, false);
}

bool ModifierPonderationCours(uint32_t Ponderation) {
  return ModifierChampSurSemaines(MembrePonderation, Application(TypeChampCours::Ponderation, Ponderation), true);
}
bool ModifierPonderationListe(TypeEnsembleTrie& Cours, uint32_t Ponderation) {
  return ModifierChampListe(MembrePonderation, Cours, Application(TypeChampCours::Ponderation, Ponderation));
}
bool ModifierPonderation2Cours(uint32_t Ponderation) {
  return ModifierChampSurSemaines(MembrePonderation2, Application(TypeChampCours::Ponderation2, Ponderation), true);
}
bool ModifierPonderation2Liste(TypeEnsembleTrie& Cours, uint32_t Ponderation) {
  return ModifierChampListe(MembrePonderation2, Cours, Application(TypeChampCours::Ponderation2, Ponderation));
}
bool ModifierTypologieDuCours(uint32_t Typologie) {
  return ModifierChampSurSemaines(MembreTypologie, Application(TypeChampCours::Typologie, Typologie), true);
}
bool ModifierTypologieListe(TypeEnsembleTrie& Cours, uint32_t Typologie) {
  return ModifierChampListe(MembreTypologie, Cours, Application(TypeChampCours::Typologie, Typologie));
}
bool ModifierSiteCours(uint32_t Site) {
  return ModifierChampSurSemaines(MembreSite, Application(TypeChampCours::Site, SiteValide(Site)), true);
}
bool ModifierSiteListe(TypeEnsembleTrie& Cours, uint32_t Site) {
  return ModifierChampListe(MembreSite, Cours, Application(TypeChampCours::Site, SiteValide(Site)));
}
bool ModifierMemoCours(std::string_view Texte) {
  return ModifierChampSurSemaines(MembreMemo, Application(TypeChampCours::Memo, 0, Texte), true);
}
bool ModifierMemoListe(TypeEnsembleTrie& Cours, std::string_view Texte) {
  return ModifierChampListe(MembreMemo, Cours, Application(TypeChampCours::Memo, 0, Texte));
}

bool ModifierMatiereCoursSurSemaines(uint32_t Matiere) { return MatiereSurSemaines(Matiere); }

bool ModifierMatiereSurSemainesListe(TypeEnsembleTrie& Cours, uint32_t Matiere) {
  TCommandeEmpilee Commande(CodeMatiereSurSemainesListe);
  if (!LigneExiste(TableMatieres, Matiere)) return false;
  SurChaqueCours(Cours, [] { return true; }, [Matiere] { return MatiereSurSemaines(Matiere); });
  RepondreEnsembleCours(CodeMatiereSurSemainesListe, Cours);
  return true;
}

bool ModifierMatiereCours(uint32_t Matiere) {
  if (!CoursCourantModifiable()) return false;
  TCommandeEmpilee Commande(CodeMatiere);
  if (!LigneExiste(TableMatieres, Matiere)) return false;
  CoursCourant().Matiere = Matiere;
  const bool Succes = EcrireCoursCourant();
  if (Succes) MarquerBaseModifiee();
  CompacterCoursCourant(false, false);
  RepondreCoursCourant(CodeMatiere, Succes);
  return Succes;
}

bool ModifierMatiereListe(TypeEnsembleTrie& Cours, uint32_t Matiere) {
  TCommandeEmpilee Commande(CodeMatiereListe);
  if (!LigneExiste(TableMatieres, Matiere)) return false;
  SurChaqueCours(Cours, [] { return CoursCourant().GenreCours == GC_Parent; },
                 [Matiere] { return ModifierMatiereCours(Matiere); });
  RepondreEnsembleCours(CodeMatiereListe, Cours);
  return true;
}

bool ModifierDroitsAccesCours(uint8_t Mode, std::string_view Code) { return DroitsAcces(Mode, Code); }

bool ModifierDroitsAccesListe(TypeEnsembleTrie& Cours, uint8_t Mode, std::string_view Code) {
  TCommandeEmpilee Commande(CodeDroitsAccesListe);
  SurChaqueCours(Cours, [] { return true; }, [Mode, Code] { return DroitsAcces(Mode, Code); });
  RepondreEnsembleCours(CodeDroitsAccesListe, Cours);
  return true;
}

bool ModifierEffectifCours(int32_t N) { return Effectif(N); }

bool ModifierEffectifListe(TypeEnsembleTrie& Cours, int32_t N) {
  TCommandeEmpilee Commande(CodeEffectifListe);
  SurChaqueCours(Cours, [N] { return CoursCourant().Effectif != N; }, [N] { return Effectif(N); });
  RepondreEnsembleCours(CodeEffectifListe, Cours);
  return true;
}

bool ModifierRegroupementCours(uint32_t G) { return Regroupement(G, true, true); }
bool ModifierRegroupementListe(TypeEnsembleTrie& Cours, uint32_t G) { return RegroupementListe(Cours, G); }
bool GenererRegroupements(TypeEnsembleTrie& Cours) { return Generer(Cours); }

bool ChangerPonderationCours(uint32_t Ponderation) {
  ModifierChampSurSemaines(MembrePonderation, Application(TypeChampCours::Ponderation, Ponderation), false);
  return false;
}
bool ChangerPonderation2Cours(uint32_t Ponderation) {
  ModifierChampSurSemaines(MembrePonderation2, Application(TypeChampCours::Ponderation2, Ponderation), false);
  return false;
}
bool ChangerTypologieCours(uint32_t Typologie) {
  ModifierChampSurSemaines(MembreTypologie, Application(TypeChampCours::Typologie, Typologie), false);
  return false;
}
bool ChangerRegroupementCours(uint32_t G) {
  Regroupement(G, false, false);
  return false;
}

void InitialiserUniteCommandesCoursChamps() {
  GReportPonderationAvant = DefinirReportPonderationCours(ReporterPonderation);
  GReportTypologieAvant = DefinirReportTypologieCours(ReporterTypologie);
  GReportRegroupementAvant = DefinirReportRegroupementCours(ReporterRegroupement);
}

void FinaliserUniteCommandesCoursChamps() {
  DefinirReportPonderationCours(std::exchange(GReportPonderationAvant, nullptr));
  DefinirReportTypologieCours(std::exchange(GReportTypologieAvant, nullptr));
  DefinirReportRegroupementCours(std::exchange(GReportRegroupementAvant, nullptr));
}

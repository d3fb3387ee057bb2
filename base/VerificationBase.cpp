#include "base/VerificationBase.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "base/ConsoleBase.h"
#include "base/JournalErreurs.h"
#include "base/VerificationBaseInterne.h"
#include "base/VersionProgramme.h"
#include "model/resources/CommandesCours.h"
#include "model/resources/Cours.h"
#include "model/resources/CreationRessources.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/Ressources.h"
#include "model/resources/TextesCours.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Familles.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "runtime/Dialogues.h"
#include "runtime/Memoire.h"
#include "runtime/VxStream.h"
#include "runtime/Xi.h"

using namespace verification_interne;

TypeBlocVerification BlocVerification;
int16_t NombreDefautsAutres = 0;

void ReinitialiserBlocVerification() {
  BlocVerification = {};
  NombreDefautsAutres = 0;
}

const std::array<std::string_view, NombreGenresDefauts> NomsDefautsVerification = {
    "ParenteInvalide",
    "PlaceInvalide",
    "PlacePereInvalide",
    "DureeInvalide",
    "EtatInvalide",
    "EtatPereInvalide",
    "CompactageInvalide",
    "CompactabiliteInvalide",
    "DomaineHorsPlein",
    "DomaineCoursInvalide",
    "DomainePotentielInvalide",
    "MobiliteInvalide",
    "FractionnementInvalide",
    "NombreSeancesInvalide",
    "MatiereCoursInvalide",
    "ProtectionInvalide",
    "CoursSansRessource",
    "CoursPereMonoFils",
    "Superposition",
    "DomaineRelationInvalide",
    "DomaineRelationFilsInvalide",
    "RelationFilsManquante",
    "RelationRessourceInvalide",
    "RelationParenteInvalide",
    "DoublonRelationCours",
    "NumeroPartitionInvalide",
    "NomRessourceVide",
    "",
    "RelationCoursInvalide",
    "NumeroCoursPereNul",
    "NumeroCoursPereInvalide",
    "",
    "GenreInvalide",
    "",
};

TypeEnsembleDefauts LireDefauts(const uint32_t (&Mots)[2]) {
  return TypeEnsembleDefauts{Mots[0]} | (TypeEnsembleDefauts{Mots[1]} << 32);
}

void EcrireDefauts(uint32_t (&Mots)[2], TypeEnsembleDefauts Defauts) {
  Mots[0] = static_cast<uint32_t>(Defauts);
  Mots[1] = static_cast<uint32_t>(Defauts >> 32);
}

namespace {

constexpr CodeCommandeModification CodeVerifierBase = 0x80260000, CodeRapportReparation = 0x80260400;

TypeEtatVerification GEtat;

void Compter(int16_t& Compte) {
  if (Compte < std::numeric_limits<int16_t>::max()) ++Compte;
}

bool DefautTrouve() {
  return GEtat.Defauts != 0;
}

// The kinds a listed course does not need to be looked at for: the weeks wanted and the count of
// weeks of a course that is not floating are mended without changing where it stands.
bool ExcluDeLaListe(uint32_t Genre, bool Flottant) {
  if (Genre == GD_RelationRessourceInvalide || Genre == GD_NumeroCoursPereNul) return true;
  return !Flottant && (Genre == GD_DomainePotentielInvalide || Genre == GD_NombreSeancesInvalide);
}

void Lister(uint32_t Ident) {
  std::vector<uint32_t>& L = *GEtat.Liste;
  if (Ident != 0 && std::find(L.begin(), L.end(), Ident) == L.end()) L.push_back(Ident);
}

// ---- The copy before a repair and the list of corrections ----------------------------------------

// Whether the copy of this run was asked for already (made, refused or not needed).
bool GCopiePreparee = false;

std::string BaseSansExtension() {
  const std::string Base = NomBaseCourante;
  const std::string Entete = ChangerExtension(Base, ExtensionBase);
  return Entete.substr(0, Entete.size() - std::string_view(ExtensionBase).size());
}

// The header and every registered table file of the base named Radical (no extension).
std::vector<std::string> FichiersDeLaBase(const std::string& Radical) {
  std::vector<std::string> Fichiers{Radical + ExtensionBase};
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n)
    if (const DescripteurFichierTable* D = DescripteurTable(n); D && !D->Extension.empty())
      Fichiers.push_back(Radical + D->Extension);
  return Fichiers;
}

bool UnFichierExiste(const std::string& Radical) {
  for (const std::string& F : FichiersDeLaBase(Radical))
    if (plateforme::FichierExiste(F)) return true;
  return false;
}

void SupprimerCopie(const std::string& Copie) {
  const std::string Entete = ChangerExtension(Copie, ExtensionBase);
  const std::string Radical = Entete.substr(0, Entete.size() - std::string_view(ExtensionBase).size());
  std::error_code Erreur;
  for (const std::string& F : FichiersDeLaBase(Radical)) std::filesystem::remove(F, Erreur);
}

std::string NomBaseCourt() {
  return std::filesystem::path(NomBaseCourante).stem().string();
}

std::string DateEtHeure(TypeDateHeure Instant) {
  return FormaterDateHeure("ddddd", Instant) + " \xE0 " + FormaterDateHeure("tt", Instant);
}

// Why nothing was repaired, dated, for the error log.
void RefuserReparation(const std::string& Raison) {
  GEtat.Reparer = false;
  GEtat.SansReparation = Raison;
  EcrireJournalErreurs("R\xE9paration de la base \"" + NomBaseCourt() + "\" le " + DateEtHeure(Maintenant()) +
                       " : aucune correction faite, " + Raison + ". La base est seulement v\xE9rifi\xE9" +
                       "e.\r\n");
}

}  // namespace

namespace verification_interne {

// Whether the current defect is to be corrected: in a repair, once the former files are kept.
bool PeutCorriger() {
  if (!GEtat.Reparer) return false;
  if (GCopiePreparee) return true;
  GCopiePreparee = true;
  if (!EcritureImmediate || NomBaseCourante.empty()) return true;
  SynchroniserEcritures();
  EcrireLignesEnPlace();
  if (const int32_t Attente = EcrituresEnAttente(); Attente > 0) {
    RefuserReparation(std::to_string(Attente) + " ligne(s) de la base attendent encore d'\xEAtre \xE9" +
                      "crites");
    return false;
  }
  const std::string Copie = NomCopieReparation();
  if (Copie.empty() || !CopierFichiersBase(NomBaseCourante, Copie)) {
    if (!Copie.empty()) SupprimerCopie(Copie);
    RefuserReparation("la copie des fichiers d'origine" + (Copie.empty() ? std::string() : " vers " + Copie) +
                      " a \xE9" + "chou\xE9" + "e");
    return false;
  }
  GEtat.Copie = Copie;
  return true;
}

std::string NomTable(int32_t Code) {
  const DescripteurFichierTable* D = Code >= 0 && static_cast<size_t>(Code) < NumerosFichiersTables.size()
                                         ? DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)])
                                         : nullptr;
  if (!D) return {};
  return D->Extension.size() > 1 && D->Extension[0] == '.' ? D->Extension.substr(1) : D->Extension;
}

void Noter(TypeCorrectionVerification Correction) {
  GEtat.Corrections.push_back(std::move(Correction));
}

std::string Texte(int64_t Valeur) {
  return std::to_string(Valeur);
}

// Weeks as runs of their numbers: "1-10, 12".
std::string Texte(const TypeDomaineHebdomadaire& D) {
  std::string T;
  for (int S = 0; S <= TypeDomaineHebdomadaire::BitMax; ++S) {
    if (!D.Contient(S)) continue;
    int Fin = S;
    while (Fin < TypeDomaineHebdomadaire::BitMax && D.Contient(Fin + 1)) ++Fin;
    if (!T.empty()) T += ", ";
    T += Fin == S ? std::to_string(S) : std::to_string(S) + "-" + std::to_string(Fin);
    S = Fin;
  }
  return T.empty() ? "-" : T;
}

}  // namespace verification_interne

namespace {

// ---- The course test --------------------------------------------------------------------------

TypeCours& C() {
  return TableCours.Ligne();
}

// Whether a defect of the current course is corrected: the correction of Champ from Avant to Apres
// is listed when it is.
bool CorrigerCours(uint32_t Genre, const char* Champ, const std::string& Avant, const std::string& Apres) {
  if (!PeutCorriger()) return false;
  Noter({static_cast<int32_t>(Genre), NomTable(CT_CRS), C().Ident, TexteMatiereCours(), Champ, Avant, Apres,
         false, true});
  return true;
}

bool EstPlace(const TypeCours& K) {
  return EstEtatPlace(K.Etat);
}

// The split rows that name each course (as parent or piece), gathered once before the walk; a row
// deleted since is skipped.
std::unordered_map<uint32_t, std::vector<uint32_t>> GRangeesParente;

void ReleverRangeesParente() {
  GRangeesParente.clear();
  void* T = TableRelationsParenteCours.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRelationsParenteCours);
  for (const uint32_t N : TableRelationsParenteCours.Tous()) {
    if (!XiAllerA(T, N)) continue;
    const TypeRelationParenteCours& R = TableRelationsParenteCours.Ligne();
    GRangeesParente[R.Parent].push_back(N);
    if (R.Fils != R.Parent) GRangeesParente[R.Fils].push_back(N);
  }
}

bool EstCoursDeGenre(uint32_t Cours, uint8_t Genre) {
  TRetourPosition Retour(TableCours);
  return Cours != 0 && XiAllerA(TableCours.Magasin(), Cours) && C().GenreCours == Genre;
}

// 2. The split rows of the current course: a parent's name it as the parent and a piece, a piece's
// name it as the piece and a parent, and a simple course has none; a wrong row is deleted (kind
// 23). A parent left with no piece, or a piece with no parent, becomes a simple course (kind 0), a
// parent in a placed state going back to be placed. A verify-only run counts the rows it would
// delete as gone, so that it finds what a repair mends.
void TesterRangeesParente() {
  const uint32_t Cours = TableCours.NumeroCourant();
  const uint8_t Genre = C().GenreCours;
  void* T = TableRelationsParenteCours.Magasin();
  size_t Valides = 0;
  if (const auto Trouve = GRangeesParente.find(Cours); T && Trouve != GRangeesParente.end()) {
    TRetourPosition Retour(TableRelationsParenteCours);
    for (const uint32_t N : Trouve->second) {
      if (!XiAllerA(T, N)) continue;
      const TypeRelationParenteCours R = TableRelationsParenteCours.Ligne();
      if (R.Parent != Cours && R.Fils != Cours) continue;
      const bool Valide =
          Genre == GC_Parent  ? R.Parent == Cours && R.Fils != Cours && EstCoursDeGenre(R.Fils, GC_Piece)
          : Genre == GC_Piece ? R.Fils == Cours && R.Parent != Cours && EstCoursDeGenre(R.Parent, GC_Parent)
                              : false;
      if (Valide) {
        ++Valides;
        continue;
      }
      XiAllerA(TableCours.Magasin(), Cours);
      SignalerDefaut(GD_RelationParenteInvalide, CD_Cours, true);
      if (!PeutCorriger()) continue;
      Noter({GD_RelationParenteInvalide, NomTable(CT_RPC), R.Ident, "", "",
             "Parent " + Texte(R.Parent) + ", Fils " + Texte(R.Fils), "", true, true});
      if (XiAllerA(T, N)) SupprimerRelationParenteCoursCourante();
    }
  }
  XiAllerA(TableCours.Magasin(), Cours);
  if (Genre == GC_Simple || Valides > 0) return;
  SignalerDefaut(GD_ParenteInvalide, CD_Cours, true);
  if (!CorrigerCours(GD_ParenteInvalide, "GenreCours", Texte(Genre), Texte(GC_Simple))) return;
  C().GenreCours = GC_Simple;
  if (Genre == GC_Parent && EstEtatPlace(C().Etat)) {
    Noter({GD_ParenteInvalide, NomTable(CT_CRS), C().Ident, TexteMatiereCours(), "Etat", Texte(C().Etat),
           Texte(EC_APoser), false, true});
    C().Etat = EC_APoser;
  }
  EcrireCoursCourant();
}

// 4. Duration.
void TesterDuree() {
  if (C().Duree > 0 && C().Duree <= NombrePlacesParJour) return;
  SignalerDefaut(GD_DureeInvalide, CD_Cours, true);
  const int32_t Duree = C().Duree <= 0 ? NombrePasParHeure : NombrePlacesParJour;
  if (!CorrigerCours(GD_DureeInvalide, "Duree", Texte(C().Duree), Texte(Duree))) return;
  C().Duree = Duree;
  EcrireCoursCourant();
}

// 5. Protection of a course that is not a piece.
void TesterProtection() {
  if (C().GenreCours == GC_Piece || C().Proprietaire[0] != 0 || C().ModeAcces == 0) return;
  SignalerDefaut(GD_ProtectionInvalide, CD_Cours, true);
  if (!CorrigerCours(GD_ProtectionInvalide, "ModeAcces", Texte(C().ModeAcces), "0")) return;
  C().ModeAcces = 0;
  EcrireCoursCourant();
}

std::string TexteProtection(const TypeCours& K) {
  return Texte(K.ModeAcces) + " \"" + std::string(VueChaineCourte(K.Proprietaire)) + "\"";
}

// 5. The pieces of the current parent: a piece that may not be placed while its parent may goes back
// to be placed (kind 4), and each carries its parent's protection (kind 15). The parent's protection
// is taken as the test above leaves it, so that a repair leaves the family consistent.
void TesterProtectionPieces() {
  const uint32_t Parent = TableCours.NumeroCourant();
  const TypeCours P = C();
  const uint8_t ModeParent = P.Proprietaire[0] == 0 ? 0 : P.ModeAcces;
  for (const uint32_t Piece : PiecesCoursCourant()) {
    if (!XiAllerA(TableCours.Magasin(), Piece)) continue;
    if (C().Etat == EC_NonPlacable && P.Etat != EC_NonPlacable) {
      SignalerDefaut(GD_EtatInvalide, CD_Cours, true);
      if (CorrigerCours(GD_EtatInvalide, "Etat", Texte(C().Etat), Texte(EC_APoser))) {
        C().Etat = EC_APoser;
        EcrireCoursCourant();
      }
    }
    if (C().ModeAcces != ModeParent ||
        std::memcmp(C().Proprietaire, P.Proprietaire, sizeof P.Proprietaire) != 0) {
      SignalerDefaut(GD_ProtectionInvalide, CD_Cours, true);
      TypeCours Voulu = C();
      Voulu.ModeAcces = ModeParent;
      std::memcpy(Voulu.Proprietaire, P.Proprietaire, sizeof P.Proprietaire);
      if (CorrigerCours(GD_ProtectionInvalide, "Protection", TexteProtection(C()), TexteProtection(Voulu))) {
        C().ModeAcces = ModeParent;
        std::memcpy(C().Proprietaire, P.Proprietaire, sizeof P.Proprietaire);
        EcrireCoursCourant();
      }
    }
  }
  XiAllerA(TableCours.Magasin(), Parent);
}

// 6. Place and state of a simple course or a piece.
void TesterPlaceEtat() {
  const TypeCours& K = C();
  const bool DansLaGrille = K.Place >= 0 && K.Place < NombrePlaces;
  const bool Valide =
      EstPlace(K) == DansLaGrille &&
      (!EstPlace(K) || static_cast<int64_t>(K.Place % NombrePlacesParJour) + K.Duree <= NombrePlacesParJour);
  if (Valide) return;
  SignalerDefaut(GD_PlaceInvalide, CD_Cours, true);
  SignalerDefaut(GD_EtatInvalide, CD_Cours, true);
  if (!CorrigerCours(GD_PlaceInvalide, "Place", Texte(C().Place), Texte(PlaceNonPlacee))) return;
  Noter({GD_EtatInvalide, NomTable(CT_CRS), C().Ident, TexteMatiereCours(), "Etat", Texte(C().Etat),
         Texte(EC_Echec), false, true});
  C().Place = PlaceNonPlacee;
  C().Etat = EC_Echec;
  EcrireCoursCourant();
}

// 6. A parent is never placed itself, and its state is the merge of its pieces'.
void TesterPlaceEtatParent() {
  const uint32_t Parent = TableCours.NumeroCourant();
  uint8_t Fusion = EC_NonPlacable;
  for (const uint32_t P : PiecesCoursCourant())
    if (XiAllerA(TableCours.Magasin(), P))
      Fusion =
          StatutCoursPrioritaire(static_cast<TypeEtatCours>(Fusion), static_cast<TypeEtatCours>(C().Etat));
  if (!XiAllerA(TableCours.Magasin(), Parent)) return;
  if (C().Place != PlaceNonPlacee) {
    SignalerDefaut(GD_PlacePereInvalide, CD_Cours, true);
    if (CorrigerCours(GD_PlacePereInvalide, "Place", Texte(C().Place), Texte(PlaceNonPlacee))) {
      C().Place = PlaceNonPlacee;
      EcrireCoursCourant();
    }
  }
  if (C().Etat != Fusion) {
    SignalerDefaut(GD_EtatPereInvalide, CD_Cours, true);
    if (CorrigerCours(GD_EtatPereInvalide, "Etat", Texte(C().Etat), Texte(Fusion))) {
      C().Etat = Fusion;
      EcrireCoursCourant();
    }
  }
}

using TypeDomaine = TypeDomaineHebdomadaire;
int32_t Nombre(const TypeDomaine& D) {
  return TMethodesDomaine::NombreSemaines(D & DomaineToutesSemaines);
}

// One correction of a field of the current course: signals Genre when Valeur differs, and in repair
// mode writes the new value through.
template <class T>
void Corriger(T TypeCours::*Champ, const char* Nom, const T& Valeur, uint32_t Genre) {
  if (C().*Champ == Valeur) return;
  SignalerDefaut(Genre, CD_Cours, true);
  if (!CorrigerCours(Genre, Nom, Texte(C().*Champ), Texte(Valeur))) return;
  C().*Champ = Valeur;
  EcrireCoursCourant();
}

// 7.1. The weeks of a simple course or a piece lie in weeks 1 to 52 and hold its placed weeks.
void TesterSemainesHorsAnnee() {
  Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", C().SemainesPlacees & DomaineToutesSemaines,
           GD_DomaineCoursInvalide);
  Corriger(&TypeCours::Semaines, "Semaines", C().Semaines & DomaineToutesSemaines,
           GD_DomainePotentielInvalide);
  Corriger(&TypeCours::Semaines, "Semaines", C().Semaines | C().SemainesPlacees, GD_DomainePotentielInvalide);
}

// 7.2. The weeks, the number of weeks and the week modes of a simple course agree. In the
// verify-only modes each test reads the row as it stands, uncorrected.
void TesterSemainesCoursSimple() {
  if (C().ModeSemaines != 2 && Nombre(C().Semaines) < C().NombreSemaines)
    Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Nombre(C().Semaines), GD_NombreSeancesInvalide);
  if (C().ModeSemaines == 2 && !C().Flottant) {
    if (Nombre(C().SemainesPlacees) == C().NombreSemaines)
      Corriger(&TypeCours::ModeSemaines, "ModeSemaines", uint8_t{1}, GD_FractionnementInvalide);
    else
      Corriger(&TypeCours::Flottant, "Flottant", uint8_t{1}, GD_MobiliteInvalide);
  }
  if (C().Flottant) {
    if (EstPlace(C())) {
      Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Nombre(C().SemainesPlacees),
               GD_NombreSeancesInvalide);
    } else {
      Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", TypeDomaine{}, GD_DomaineCoursInvalide);
      Corriger(&TypeCours::NombreSemaines, "NombreSemaines", std::clamp(C().NombreSemaines, 1, 999),
               GD_NombreSeancesInvalide);
    }
    return;
  }
  if (!C().SemainesPlacees.EstVide() || C().Semaines.EstVide())
    Corriger(&TypeCours::Semaines, "Semaines", C().SemainesPlacees, GD_DomainePotentielInvalide);
  else
    Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", C().Semaines, GD_DomaineCoursInvalide);
  Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Nombre(C().SemainesPlacees),
           GD_NombreSeancesInvalide);
}

// ---- Whole split families: their pieces, courses with no week, compactability ---------------------

// A course once signalled of a kind is not signalled of it again in the run: each course of a split
// family tests the whole family, and a verify-only run would otherwise count one defect per member.
void SignalerUneFois(uint32_t Genre) {
  if ((LireDefauts(C().DefautsVerification) & BitDefaut(Genre)) == 0) SignalerDefaut(Genre, CD_Cours, true);
}

}  // namespace

namespace verification_interne {

// The records of the course-resource rows of course record Cours; the position kept.
std::vector<uint32_t> RelationsDuCours(uint32_t Cours) {
  if (!TableRelationsCours.Existe() || Cours == 0) return {};
  TRetourPosition Retour(TableRelationsCours);
  TableRelationsCours.Ligne() = TypeRelationCours{};
  TableRelationsCours.Ligne().Cours = Cours;
  return TableRelationsCours.Collecter(IndexCoursRelationCours,
                                       [Cours](const TypeRelationCours& R) { return R.Cours == Cours; });
}

}  // namespace verification_interne

namespace {

// The records of the unavailabilities of course record Cours; the position kept.
std::vector<uint32_t> IndisponibilitesDuCours(uint32_t Cours) {
  if (!TableIndisponibilitesICR.Existe() || Cours == 0) return {};
  TRetourPosition Retour(TableIndisponibilitesICR);
  TableIndisponibilitesICR.Ligne() = TypeIndisponibilite{};
  TableIndisponibilitesICR.Ligne().Element = Cours;
  return TableIndisponibilitesICR.Collecter(IndexElementIndispo,
                                            [Cours](const TypeIndisponibilite& I) { return I.Element == Cours; });
}

// Whether course record Cours has no week: none of its own, none of 1 to 52 on its resources.
bool CoursSansSemaine(uint32_t Cours) {
  TRetourPosition Retour(TableCours);
  if (!XiAllerA(TableCours.Magasin(), Cours) || !C().Semaines.EstVide()) return false;
  TRetourPosition RetourRelations(TableRelationsCours);
  for (const uint32_t N : RelationsDuCours(Cours))
    if (XiAllerA(TableRelationsCours.Magasin(), N) &&
        !(TableRelationsCours.Ligne().Semaines & DomaineToutesSemaines).EstVide())
      return false;
  return true;
}

// The rows of a split family that a compaction or a deletion may change, kept before it, each with
// its record, so that every row changed, deleted or added can be listed after it.
template <class L>
struct TypeLigneReleve {
  uint32_t Numero;
  L Ligne;
};

// Whether the row kept as V is still in Table as the same row (its record holds the same identifier).
template <class L>
const L* Encore(TTableUnite<L>& Table, const TypeLigneReleve<L>& V) {
  if (!XiAllerA(Table.Magasin(), V.Numero) || Table.Ligne().Ident != V.Ligne.Ident) return nullptr;
  return &Table.Ligne();
}

// The fields of a course row that the listings of a family's changes name, in the order they name
// them; a listing names a set of them.
enum : uint16_t {
  CC_GenreCours = 1 << 0,
  CC_Etat = 1 << 1,
  CC_Place = 1 << 2,
  CC_Duree = 1 << 3,
  CC_Matiere = 1 << 4,
  CC_Semaines = 1 << 5,
  CC_SemainesPlacees = 1 << 6,
  CC_NombreSemaines = 1 << 7,
  CC_Flottant = 1 << 8,
  CC_ModeSemaines = 1 << 9,
  CC_Differences = 1 << 10,
  CC_Effectif = 1 << 11,
  CC_Tous = (1 << 12) - 1,
};
struct TypeChampCours {
  uint16_t Bit;
  const char* Nom;
  std::string (*Valeur)(const TypeCours&);
};
const TypeChampCours ChampsDuCours[] = {
    {CC_GenreCours, "GenreCours", [](const TypeCours& K) { return Texte(K.GenreCours); }},
    {CC_Etat, "Etat", [](const TypeCours& K) { return Texte(K.Etat); }},
    {CC_Place, "Place", [](const TypeCours& K) { return Texte(K.Place); }},
    {CC_Duree, "Duree", [](const TypeCours& K) { return Texte(K.Duree); }},
    {CC_Matiere, "Matiere", [](const TypeCours& K) { return Texte(K.Matiere); }},
    {CC_Semaines, "Semaines", [](const TypeCours& K) { return Texte(K.Semaines); }},
    {CC_SemainesPlacees, "SemainesPlacees", [](const TypeCours& K) { return Texte(K.SemainesPlacees); }},
    {CC_NombreSemaines, "NombreSemaines", [](const TypeCours& K) { return Texte(K.NombreSemaines); }},
    {CC_Flottant, "Flottant", [](const TypeCours& K) { return Texte(K.Flottant); }},
    {CC_ModeSemaines, "ModeSemaines", [](const TypeCours& K) { return Texte(K.ModeSemaines); }},
    {CC_Differences, "Differences", [](const TypeCours& K) { return Texte(K.Differences); }},
    {CC_Effectif, "Effectif", [](const TypeCours& K) { return Texte(K.Effectif); }},
};

// The fields Champs of K: "GenreCours 1, Etat 0".
std::string ChampsCours(const TypeCours& K, uint16_t Champs) {
  std::string T;
  for (const TypeChampCours& F : ChampsDuCours) {
    if ((Champs & F.Bit) == 0) continue;
    if (!T.empty()) T += ", ";
    T += F.Nom;
    T += ' ';
    T += F.Valeur(K);
  }
  return T;
}

// Course rows kept before an operation that rewrites them on its own (a compaction, a deletion, a
// break-up), each with its record and the text of its subject, so that what it changed can be listed.
class TReleveCours {
 public:
  // Keeps course record N; False when there is none. The courses table is left on it.
  bool Ajouter(uint32_t N) {
    if (!XiAllerA(TableCours.Magasin(), N)) return false;
    FLignes.push_back({N, C()});
    FNoms.push_back(TexteMatiereCours());
    return true;
  }
  // Lists as corrections of kind Genre each row kept that is gone, with its fields Resume, and each
  // of the fields Compares that changed in the others; returns the records of the rows still there.
  std::vector<uint32_t> Lister(uint32_t Genre, uint16_t Resume, uint16_t Compares) const {
    const int32_t G = static_cast<int32_t>(Genre);
    std::vector<uint32_t> Restants;
    TRetourPosition Retour(TableCours);
    for (size_t i = 0; i < FLignes.size(); ++i) {
      const TypeCours& A = FLignes[i].Ligne;
      const std::string& Nom = FNoms[i];
      const TypeCours* B = Encore(TableCours, FLignes[i]);
      if (!B) {
        Noter({G, NomTable(CT_CRS), A.Ident, Nom, "", ChampsCours(A, Resume), "", true, true});
        continue;
      }
      Restants.push_back(FLignes[i].Numero);
      for (const TypeChampCours& F : ChampsDuCours) {
        if ((Compares & F.Bit) == 0) continue;
        std::string Va = F.Valeur(A), Vb = F.Valeur(*B);
        if (Va != Vb)
          Noter({G, NomTable(CT_CRS), A.Ident, Nom, F.Nom, std::move(Va), std::move(Vb), false, true});
      }
    }
    return Restants;
  }

 private:
  std::vector<TypeLigneReleve<TypeCours>> FLignes;
  std::vector<std::string> FNoms;  // the subject's text of each row kept
};

struct TypeReleveFamille {
  TReleveCours Cours;
  std::vector<TypeLigneReleve<TypeRelationCours>> Relations;
  std::vector<TypeLigneReleve<TypeRelationParenteCours>> Parente;
  std::vector<TypeLigneReleve<TypeIndisponibilite>> Indisponibilites;
  std::unordered_map<uint32_t, int32_t> IdentsCours;  // record -> identifier, as they stood
};

template <class L>
void Relever(TTableUnite<L>& Table, const std::vector<uint32_t>& Numeros, std::vector<TypeLigneReleve<L>>& Dans) {
  TRetourPosition Retour(Table);
  for (const uint32_t N : Numeros)
    if (XiAllerA(Table.Magasin(), N) &&
        std::none_of(Dans.begin(), Dans.end(), [N](const TypeLigneReleve<L>& V) { return V.Numero == N; }))
      Dans.push_back({N, Table.Ligne()});
}

TypeReleveFamille ReleverFamille(const std::vector<uint32_t>& Famille) {
  TypeReleveFamille R;
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : Famille) {
    if (!R.Cours.Ajouter(N)) continue;
    R.IdentsCours[N] = C().Ident;
    Relever(TableRelationsCours, RelationsDuCours(N), R.Relations);
    Relever(TableIndisponibilitesICR, IndisponibilitesDuCours(N), R.Indisponibilites);
    if (const auto Trouve = GRangeesParente.find(N); Trouve != GRangeesParente.end()) {
      std::vector<uint32_t> Rangees;
      TRetourPosition RetourParente(TableRelationsParenteCours);
      for (const uint32_t P : Trouve->second)
        if (XiAllerA(TableRelationsParenteCours.Magasin(), P) &&
            (TableRelationsParenteCours.Ligne().Parent == N || TableRelationsParenteCours.Ligne().Fils == N))
          Rangees.push_back(P);
      Relever(TableRelationsParenteCours, Rangees, R.Parente);
    }
  }
  return R;
}

std::string NomRessource(uint32_t Ressource) {
  if (!TableRessources.Existe() || Ressource == 0) return {};
  TRetourPosition Retour(TableRessources);
  return XiAllerA(TableRessources.Magasin(), Ressource) ? std::string(VueChaineCourte(TableRessources.Ligne().Nom))
                                                        : std::string();
}

std::string ChampsRelation(const TypeRelationCours& R, int32_t IdentCoursRelie) {
  return "Cours " + Texte(IdentCoursRelie) + ", Ressource " + Texte(R.Ressource) + ", Semaines " +
         Texte(R.Semaines);
}

// Lists, as corrections of kind Genre, what became of the rows of Avant: each course field changed,
// each row deleted, each course-resource row added to a course of the family.
void NoterChangementsFamille(uint32_t Genre, const TypeReleveFamille& Avant) {
  const int32_t G = static_cast<int32_t>(Genre);
  const auto IdentDuCours = [&](uint32_t Cours) {
    const auto Trouve = Avant.IdentsCours.find(Cours);
    return Trouve != Avant.IdentsCours.end() ? Trouve->second : 0;
  };
  const std::vector<uint32_t> Restants = Avant.Cours.Lister(
      Genre,
      CC_GenreCours | CC_Etat | CC_Place | CC_Duree | CC_Semaines | CC_SemainesPlacees | CC_NombreSemaines,
      CC_Tous);
  TRetourPosition RetourRelations(TableRelationsCours);
  for (const TypeLigneReleve<TypeRelationCours>& V : Avant.Relations) {
    const TypeRelationCours& A = V.Ligne;
    const int32_t Ident = static_cast<int32_t>(A.Ident);
    const TypeRelationCours* B = Encore(TableRelationsCours, V);
    if (!B || B->Cours != A.Cours)
      Noter({G, NomTable(CT_RLC), Ident, NomRessource(A.Ressource), "", ChampsRelation(A, IdentDuCours(A.Cours)),
             "", true, true});
    else if (B->Semaines != A.Semaines)
      Noter({G, NomTable(CT_RLC), Ident, NomRessource(A.Ressource), "Semaines", Texte(A.Semaines),
             Texte(B->Semaines), false, true});
  }
  for (const uint32_t Cours : Restants)
    for (const uint32_t N : RelationsDuCours(Cours)) {
      if (!XiAllerA(TableRelationsCours.Magasin(), N)) continue;
      const TypeRelationCours B = TableRelationsCours.Ligne();
      if (std::any_of(Avant.Relations.begin(), Avant.Relations.end(),
                      [&](const TypeLigneReleve<TypeRelationCours>& V) {
                        return V.Numero == N && V.Ligne.Ident == B.Ident;
                      }))
        continue;
      Noter({G, NomTable(CT_RLC), static_cast<int32_t>(B.Ident), NomRessource(B.Ressource), "Ligne", "-",
             ChampsRelation(B, IdentDuCours(B.Cours)), false, true});
    }
  {
    TRetourPosition RetourParente(TableRelationsParenteCours);
    for (const TypeLigneReleve<TypeRelationParenteCours>& V : Avant.Parente)
      if (!Encore(TableRelationsParenteCours, V))
        Noter({G, NomTable(CT_RPC), V.Ligne.Ident, "", "",
               "Parent " + Texte(IdentDuCours(V.Ligne.Parent)) + ", Fils " + Texte(IdentDuCours(V.Ligne.Fils)), "",
               true, true});
  }
  TRetourPosition RetourIndisponibilites(TableIndisponibilitesICR);
  for (const TypeLigneReleve<TypeIndisponibilite>& V : Avant.Indisponibilites)
    if (!Encore(TableIndisponibilitesICR, V))
      Noter({G, NomTable(CT_ICR), V.Ligne.Ident, "", "",
             "Cours " + Texte(IdentDuCours(V.Ligne.Element)) + ", Places " + Texte(V.Ligne.PlaceDebut) + "-" +
                 Texte(V.Ligne.PlaceFin) + " (" + Texte(V.Ligne.Domaine) + ")",
             "", true, true});
}

// The pieces of the current course (a parent) that the test of the split rows keeps: the courses its
// rows name that are pieces. A verify-only run leaves the other rows in place, and must not count
// them.
std::vector<uint32_t> PiecesValides() {
  std::vector<uint32_t> Pieces = PiecesCoursCourant();
  Pieces.erase(std::remove_if(Pieces.begin(), Pieces.end(),
                              [](uint32_t N) { return !EstCoursDeGenre(N, GC_Piece); }),
               Pieces.end());
  return Pieces;
}

// Whether every row of the current parent names a piece: until the test of the split rows has
// deleted the others (in the parent's own test), a compaction would take their courses for pieces.
bool SeulesPiecesValides() {
  return PiecesCoursCourant().size() == PiecesValides().size();
}

// The current course's split family: its parent (itself for a parent), then the pieces (with
// SeulesPieces, only those `PiecesValides` keeps); empty for a simple course or a piece whose parent
// is gone. The courses table stays on the current course.
std::vector<uint32_t> FamilleFractionCourante(bool SeulesPieces) {
  const uint32_t Parent = CoursParent();
  TRetourPosition Retour(TableCours);
  if (Parent == 0 || !XiAllerA(TableCours.Magasin(), Parent) || C().GenreCours != GC_Parent) return {};
  std::vector<uint32_t> Famille = SeulesPieces ? PiecesValides() : PiecesCoursCourant();
  Famille.insert(Famille.begin(), Parent);
  return Famille;
}

// Compacts the split of parent record Parent (merges its identical pieces; one piece left, the split
// is undone), listing every row it changed as corrections of kind Genre; nothing while rows of it
// name courses that are no pieces. The table is left on the parent.
void CompacterFamille(uint32_t Parent, uint32_t Genre) {
  if (!XiAllerA(TableCours.Magasin(), Parent) || !SeulesPiecesValides()) return;
  std::vector<uint32_t> Famille = PiecesCoursCourant();
  Famille.insert(Famille.begin(), Parent);
  const TypeReleveFamille Avant = ReleverFamille(Famille);
  XiAllerA(TableCours.Magasin(), Parent);
  CompacterCoursCourant(false, false);
  NoterChangementsFamille(Genre, Avant);
  XiAllerA(TableCours.Magasin(), Parent);
}

// 1. A parent with fewer than two pieces is no split (kind 6); True when a repair is to undo it. A
// parent with no piece at all is left to the test of the split rows, which makes it a simple course
// with its weeks: the compaction would rebuild it from no piece, emptying it.
bool TesterNombrePieces() {
  if (C().GenreCours != GC_Parent) return false;
  const size_t Pieces = PiecesValides().size();
  if (Pieces >= 2) return false;
  SignalerDefaut(GD_CompactageInvalide, CD_Cours, true);
  return Pieces == 1 && GEtat.Reparer;
}

// 1. The split of the current course undone (its one piece merged into it), once the test of the
// split rows has deleted the wrong ones: the compaction would take the courses they name for pieces.
void CasserFractionnementMonoPiece() {
  if (C().GenreCours != GC_Parent || PiecesCoursCourant().size() != 1 || !PeutCorriger()) return;
  CompacterFamille(TableCours.NumeroCourant(), GD_CompactageInvalide);
}

// 3. A course with no week at all, of its own or on its resources, is deleted (kind 16), with every
// row that goes with it listed. In a split family each piece is judged on its own; when none of them
// keeps a week the whole family goes, the parent with them (its weeks are rebuilt from theirs), and a
// split left with one piece is undone. A course found so is tested no further, in the verify-only
// modes too, so that they find what a repair mends. False when the current course is (to be) gone.
bool TesterCoursSansSemaine() {
  const uint32_t Cours = TableCours.NumeroCourant();
  const int32_t Ident = C().Ident;
  std::vector<uint32_t> Famille = FamilleFractionCourante(true);
  const uint32_t Parent = Famille.empty() ? 0 : Famille.front();
  if (Famille.empty()) Famille.push_back(Cours);
  std::vector<uint32_t> Vides;
  for (const uint32_t N : Famille)
    if (N != Parent && CoursSansSemaine(N)) Vides.push_back(N);
  const bool AvecPieces = Parent != 0 && Famille.size() > 1;
  const bool Entiere = AvecPieces ? Vides.size() + 1 == Famille.size() : Parent != 0 && CoursSansSemaine(Parent);
  if (Entiere) Vides = Famille;
  if (Vides.empty()) return true;
  for (const uint32_t N : Vides)
    if (XiAllerA(TableCours.Magasin(), N)) SignalerUneFois(GD_CoursSansRessource);
  const bool Reste = std::find(Vides.begin(), Vides.end(), Cours) == Vides.end();
  if (!PeutCorriger()) {
    XiAllerA(TableCours.Magasin(), Cours);
    return Reste;
  }
  const TypeReleveFamille Avant = ReleverFamille(Famille);
  for (const uint32_t N : Entiere ? std::vector<uint32_t>{Parent} : Vides)
    if (XiAllerA(TableCours.Magasin(), N)) SupprimerCoursCourant(true, EtatsImposeEtTjsPose, false);
  if (!Entiere && AvecPieces && XiAllerA(TableCours.Magasin(), Parent) && SeulesPiecesValides() &&
      PiecesCoursCourant().size() == 1) {
    XiAllerA(TableCours.Magasin(), Parent);
    CompacterCoursCourant(false, false);
  }
  NoterChangementsFamille(GD_CoursSansRessource, Avant);
  return XiAllerA(TableCours.Magasin(), Cours) && C().Ident == Ident;
}

// 9. The compactability of the current course's split: its pieces, in record order, each compared
// with every later one under every test, the results together in F (once F says the resources
// differ, a pass compares one pair only). Each course of the family stores F without its placement
// bit (kind 7); a split whose pieces do not differ at all is compacted (kind 6). A split of fewer
// than two pieces is the first test's.
void TesterCompactabilite() {
  const uint32_t Cours = TableCours.NumeroCourant();
  std::vector<uint32_t> Pieces = FamilleFractionCourante(true);
  if (Pieces.size() < 3) return;
  const uint32_t Parent = Pieces.front();
  Pieces.erase(Pieces.begin());
  std::sort(Pieces.begin(), Pieces.end());
  // The bit that only a difference of resources, duration or subject sets.
  constexpr uint8_t BitRessources = DifferenceRessources & static_cast<uint8_t>(~DifferenceReglages);
  uint8_t F = 0;
  for (size_t Premier = 0; Premier + 1 < Pieces.size(); ++Premier) {
    const size_t Fin = (F & BitRessources) != 0 ? Premier + 2 : Pieces.size();
    for (size_t Autre = Premier + 1; Autre < Fin; ++Autre)
      F |= ComparerCours(Pieces[Premier], Pieces[Autre], MasqueComparaisonComplete);
  }
  const uint8_t Stocke = F & static_cast<uint8_t>(~DifferencePlacement);
  std::vector<uint32_t> Famille = Pieces;
  Famille.insert(Famille.begin(), Parent);
  for (const uint32_t N : Famille) {
    if (!XiAllerA(TableCours.Magasin(), N) || C().Differences == Stocke) continue;
    SignalerUneFois(GD_CompactabiliteInvalide);
    if (CorrigerCours(GD_CompactabiliteInvalide, "Differences", Texte(C().Differences), Texte(Stocke))) {
      C().Differences = Stocke;
      EcrireCoursCourant();
    }
  }
  if (F == 0 && XiAllerA(TableCours.Magasin(), Parent)) {
    SignalerUneFois(GD_CompactageInvalide);
    if (PeutCorriger()) CompacterFamille(Parent, GD_CompactageInvalide);
  }
  if (!XiAllerA(TableCours.Magasin(), Cours)) XiAllerA(TableCours.Magasin(), Parent);
}

// ---- 8. The relations of the course -------------------------------------------------------------
//
// Each correction of a course's resources goes through the relations' own operations (written
// through, so clients receive it) and is listed row by row: the weeks a row had and has, or the
// fields of a row removed or added.

TypeRelationCours& Relation() {
  return TableRelationsCours.Ligne();
}

// How many rows one course may hold of resource record Ressource: a room one per room it stands
// for, any other resource one.
int32_t RelationsPermises(uint32_t Ressource) {
  if (!TableRessources.Existe() || Ressource == 0) return 1;
  TRetourPosition Retour(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return 1;
  const TypeRessource& R = TableRessources.Ligne();
  return R.Genre == GR_Salle ? std::max(R.NombreSalles, 1) : 1;
}

std::string ChampsRelation(const TypeRelationCours& R) {
  return "Cours " + Texte(IdentCours(R.Cours)) + ", Ressource " + Texte(IdentRessource(R.Ressource)) + " \"" +
         NomRessource(R.Ressource) + "\", Semaines " + Texte(R.Semaines);
}

}  // namespace

namespace verification_interne {

void NoterRelation(uint32_t Genre, const TypeRelationCours& Avant, const TypeRelationCours* Apres) {
  if (Apres)
    Noter({static_cast<int32_t>(Genre), NomTable(CT_RLC), static_cast<int32_t>(Avant.Ident),
           NomRessource(Avant.Ressource), "Semaines", Texte(Avant.Semaines), Texte(Apres->Semaines), false,
           true});
  else
    Noter({static_cast<int32_t>(Genre), NomTable(CT_RLC), static_cast<int32_t>(Avant.Ident),
           NomRessource(Avant.Ressource), "", ChampsRelation(Avant), "", true, true});
}

}  // namespace verification_interne

namespace {

// The relation rows of some courses, read before a correction that rewrites them, so that what it
// changed can be listed: each row whose weeks changed, each row removed, each row added.
class TReleveRelations {
 public:
  explicit TReleveRelations(std::vector<uint32_t> Cours) : FCours(std::move(Cours)), FAvant(Lire(FCours)) {}
  void Lister(uint32_t Genre) const {
    const std::map<uint32_t, TypeRelationCours> Apres = Lire(FCours);
    for (const auto& [Ident, Avant] : FAvant) {
      const auto Trouvee = Apres.find(Ident);
      if (Trouvee == Apres.end())
        NoterRelation(Genre, Avant, nullptr);
      else if (!(Trouvee->second.Semaines == Avant.Semaines))
        NoterRelation(Genre, Avant, &Trouvee->second);
    }
    for (const auto& [Ident, Nouvelle] : Apres)
      if (!FAvant.contains(Ident))
        Noter({static_cast<int32_t>(Genre), NomTable(CT_RLC), static_cast<int32_t>(Ident),
               NomRessource(Nouvelle.Ressource), "Ajout", "", ChampsRelation(Nouvelle), false, true});
  }

 private:
  static std::map<uint32_t, TypeRelationCours> Lire(const std::vector<uint32_t>& Cours) {
    std::map<uint32_t, TypeRelationCours> Lignes;
    TRetourPosition Retour(TableRelationsCours);
    for (const uint32_t K : Cours)
      for (const uint32_t N : RelationsDuCours(K))
        if (XiAllerA(TableRelationsCours.Magasin(), N)) Lignes[Relation().Ident] = Relation();
    return Lignes;
  }

  std::vector<uint32_t> FCours;
  std::map<uint32_t, TypeRelationCours> FAvant;
};

// Corriger runs, with the courses table on the current course; then, for a piece, its parent takes
// its rows from its pieces' (`ActualiserRelationsRessourcesCoursCourant`). Every row of the course
// and its split family that changed meanwhile is listed under Genre.
template <class F>
void CorrigerRelationsFamille(uint32_t Genre, F&& Corriger) {
  const uint32_t Cours = TableCours.NumeroCourant();
  const std::vector<uint32_t> Famille = FamilleFractionCourante(false);
  const TReleveRelations Releve(Famille.empty() ? std::vector<uint32_t>{Cours} : Famille);
  Corriger();
  if (!Famille.empty() && XiAllerA(TableCours.Magasin(), Famille.front()))
    ActualiserRelationsRessourcesCoursCourant();
  XiAllerA(TableCours.Magasin(), Cours);
  Releve.Lister(Genre);
}

}  // namespace

namespace verification_interne {

// Relation record N gets Semaines through the course operation (within its course's placed weeks
// unless the course is floating; removed when none is left), listed as it ends.
void CorrigerSemainesRelation(uint32_t Genre, uint32_t N, const TypeDomaine& Semaines) {
  void* T = TableRelationsCours.Magasin();
  if (!XiAllerA(T, N)) return;
  const TypeRelationCours Avant = Relation();
  ModifierPresenceRessourceCours(Semaines);
  if (!XiAllerA(T, N) || Relation().Ident != Avant.Ident)
    NoterRelation(Genre, Avant, nullptr);
  else if (!(Relation().Semaines == Avant.Semaines))
    NoterRelation(Genre, Avant, &Relation());
}

}  // namespace verification_interne

namespace {

// Relation record N is removed, alone: a parent's row takes none of its pieces' with it.
void RetirerRelation(uint32_t Genre, uint32_t N) {
  if (!XiAllerA(TableRelationsCours.Magasin(), N)) return;
  NoterRelation(Genre, Relation(), nullptr);
  RetirerRessourceDuCours(false);
}

// 8.1. A course holds a resource once, a room once per room it stands for: each further row
// signals kind 24. A repair gives that row the weeks of the row before it as well, and removes the
// row before it once the walk is over, so that one row keeps the weeks of all. A parent's row is
// removed without its pieces': theirs are tested as their own.
void TesterDoublonsRelations() {
  void* T = TableRelationsCours.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRelationsCours);
  std::vector<uint32_t> ARetirer;
  uint32_t Ressource = 0, Precedente = 0;
  int32_t Rang = 0;
  TypeDomaine SemainesPrecedente;
  for (const uint32_t N : RelationsDuCours(TableCours.NumeroCourant())) {
    if (!XiAllerA(T, N)) continue;
    const TypeRelationCours R = Relation();
    Rang = R.Ressource == Ressource ? Rang + 1 : 1;
    Ressource = R.Ressource;
    bool Relue = false;
    // Every resource is permitted one row at least: a first row asks nothing of the resource.
    if (Rang > 1 && Rang > RelationsPermises(R.Ressource)) {
      SignalerDefaut(GD_DoublonRelationCours, CD_Cours, true);
      if (PeutCorriger() && XiAllerA(T, N)) {
        Relue = true;
        Relation().Semaines = R.Semaines | SemainesPrecedente;
        if (TableRelationsCours.Modifier(R.Ident)) {
          NoterRelation(GD_DoublonRelationCours, R, &Relation());
          ARetirer.push_back(Precedente);
        }
      }
    }
    Precedente = N;
    // Only a repair changes the row: otherwise it holds what was read.
    SemainesPrecedente = Relue && XiAllerA(T, N) ? Relation().Semaines : R.Semaines;
  }
  for (const uint32_t N : ARetirer) RetirerRelation(GD_DoublonRelationCours, N);
}

// 8.2. The group rows of a piece agree with its classes and parts (`CompacterRelationsCours`; a
// parent's follow its pieces'): kind 28, and a repair mends them and brings the parent's rows up to
// date.
void TesterGroupesFamille() {
  if (!CompacterRelationsCours(false)) return;
  SignalerDefaut(GD_RelationCoursInvalide, CD_Cours, true);
  if (!PeutCorriger()) return;
  CorrigerRelationsFamille(GD_RelationCoursInvalide, [] { CompacterRelationsCours(true); });
}

// 8.3. Each row of a parent holds exactly the weeks of its pieces' rows of the same resource and
// rank (kind 28; a repair gives it those weeks). By rank, as the parent's rows are kept: a room
// standing for several rooms has one row per room.
void TesterRelationsParent() {
  void* T = TableRelationsCours.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRelationsCours);
  const std::vector<uint32_t> Pieces = PiecesCoursCourant();
  for (const uint32_t N : RelationsDuCours(TableCours.NumeroCourant())) {
    if (!XiAllerA(T, N)) continue;
    const TypeRelationCours R = Relation();
    const int32_t Rang = RangRelationCoursCourante();
    TypeDomaine Union;
    for (const uint32_t P : Pieces)
      if (Rang > 0 && TrouverNiemeRelationCours(P, R.Ressource, static_cast<uint32_t>(Rang)))
        Union = Union | Relation().Semaines;
    if (Union == R.Semaines) continue;
    SignalerDefaut(GD_RelationCoursInvalide, CD_Cours, true);
    if (PeutCorriger()) CorrigerSemainesRelation(GD_RelationCoursInvalide, N, Union);
  }
}

// 8.4. The rows of a simple course or a piece lie within its weeks (a floating piece's: its
// parent's) and, unless it is floating, meet its placed weeks: kind 20 on a piece, 19 otherwise. A
// repair removes a row with no week left and narrows the others; a piece's parent then takes its
// rows from its pieces again.
void TesterSemainesRelations() {
  void* T = TableRelationsCours.Magasin();
  if (!T) return;
  const bool Piece = C().GenreCours == GC_Piece;
  const uint32_t Genre = Piece ? GD_DomaineRelationFilsInvalide : GD_DomaineRelationInvalide;
  const TypeDomaine Semaines = Piece && C().Flottant ? DomaineCoursParent() : C().Semaines;
  const TypeDomaine Placees = C().SemainesPlacees;
  const bool Flottant = C().Flottant != 0;
  std::vector<std::pair<uint32_t, TypeDomaine>> AMettreAJour;  // empty weeks: removed
  {
    TRetourPosition Retour(TableRelationsCours);
    for (const uint32_t N : RelationsDuCours(TableCours.NumeroCourant())) {
      if (!XiAllerA(T, N)) continue;
      const TypeDomaine Gardees = Relation().Semaines & Semaines;
      const bool Retiree = Gardees.EstVide() || (!Flottant && (Gardees & Placees).EstVide());
      if (!Retiree && Gardees == Relation().Semaines) continue;
      SignalerDefaut(Genre, CD_Cours, true);
      AMettreAJour.emplace_back(N, Retiree ? TypeDomaine{} : Gardees);
    }
  }
  if (AMettreAJour.empty() || !PeutCorriger()) return;
  CorrigerRelationsFamille(Genre, [&] {
    for (const auto& [N, Gardees] : AMettreAJour) {
      if (!XiAllerA(T, N)) continue;
      if (Gardees.EstVide())
        RetirerRessourceDuCours(false);
      else
        ModifierPresenceRessourceCours(Gardees);
    }
  });
}

void TesterRelationsDuCours() {
  TesterDoublonsRelations();
  if (C().GenreCours != GC_Simple) TesterGroupesFamille();
  if (C().GenreCours == GC_Parent)
    TesterRelationsParent();
  else
    TesterSemainesRelations();
}

// ---- 7.3 to 7.6. The weeks of a split family ------------------------------------------------------
//
// The parent's weeks, placed weeks, count and week modes follow from its pieces', and each piece's
// from its parent's. In the verify-only modes each test reads the rows as they stand.

// What the pieces of a parent hold between them, gathered piece by piece.
struct TypeCumulPieces {
  TypeDomaine Semaines;        // of all the pieces
  TypeDomaine Placees;         // placed weeks of all the pieces
  TypeDomaine PlaceesPosees;   // placed weeks of the placed pieces
  bool Chevauchement = false;  // the last piece's placed weeks met those of the pieces before it
  int32_t NombrePosees = 0;    // weeks of the placed pieces
  int32_t NombreAPoser = 0;    // weeks the other pieces still want
  bool Flottant = false;       // a piece is floating and its two week sets agree with that
};

// The fields of a course row that the family tests read and change.
constexpr uint16_t ChampsCoursFamille = CC_GenreCours | CC_Etat | CC_Place | CC_Semaines | CC_SemainesPlacees |
                                        CC_NombreSemaines | CC_Flottant | CC_ModeSemaines;

// The course rows of a split family and their relation rows, read before an operation that rewrites
// them on its own (a deletion, a break-up), so that what it changed can be listed: each course row
// gone with its fields, each field changed, and the relation rows as `TReleveRelations` lists them.
class TReleveFamille {
 public:
  explicit TReleveFamille(const std::vector<uint32_t>& Cours) : FRelations(Cours) {
    TRetourPosition Retour(TableCours);
    for (const uint32_t N : Cours) FCours.Ajouter(N);
  }
  void Lister(uint32_t Genre) const {
    FCours.Lister(Genre, ChampsCoursFamille, ChampsCoursFamille);
    FRelations.Lister(Genre);
  }

 private:
  TReleveRelations FRelations;
  TReleveCours FCours;
};

// 7.3. A piece (current) after the test of its own weeks, added into the accumulator. A piece of a
// family that is not floating and that has no placed week takes its weeks as placed weeks, as a
// simple course does, rather than lose them below.
void CumulerPiece(TypeCumulPieces& A, bool ParentFlottant) {
  TesterSemainesHorsAnnee();
  if (!ParentFlottant && !C().Flottant && C().SemainesPlacees.EstVide() && !C().Semaines.EstVide())
    Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", C().Semaines, GD_DomaineCoursInvalide);
  A.Chevauchement = !(C().SemainesPlacees & A.Placees).EstVide();
  A.Semaines = A.Semaines | C().Semaines;
  A.Placees = A.Placees | C().SemainesPlacees;
  if (EstPlace(C())) {
    Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Nombre(C().SemainesPlacees),
             GD_NombreSeancesInvalide);
    A.PlaceesPosees = A.PlaceesPosees | C().SemainesPlacees;
    A.NombrePosees += std::max(C().NombreSemaines, 0);
  } else {
    // A count below 1 (a damaged row) is mended as a count of 0 is.
    if (C().NombreSemaines < 1)
      Corriger(&TypeCours::NombreSemaines, "NombreSemaines", int32_t{1}, GD_NombreSeancesInvalide);
    A.NombreAPoser += std::max(C().NombreSemaines, 0);
  }
  const bool Flottant = C().Flottant != 0;
  if ((!(C().SemainesPlacees == C().Semaines)) == Flottant) A.Flottant = A.Flottant || Flottant;
}

// 7.4. The parent (current) from its pieces; Reste and Total: the weeks the unplaced pieces still
// want and the weeks of the whole family. The unplaced pieces never want fewer than none, however
// many weeks the placed ones hold.
void TesterSemainesParent(const TypeCumulPieces& A, int32_t& Reste, int32_t& Total) {
  bool Fractionne = Nombre(A.PlaceesPosees) < A.NombrePosees || A.Chevauchement;
  Reste = A.NombreAPoser;
  if (A.NombrePosees + Reste > 999) Reste = std::max(999 - A.NombrePosees, 0);
  Total = A.NombrePosees + Reste;
  if (!Fractionne) Fractionne = Nombre(A.Semaines) < Total;
  if (Fractionne) Corriger(&TypeCours::ModeSemaines, "ModeSemaines", uint8_t{2}, GD_FractionnementInvalide);
  const bool Flottant = A.Flottant || C().Flottant != 0 || C().ModeSemaines == 2;
  Corriger(&TypeCours::Flottant, "Flottant", static_cast<uint8_t>(Flottant), GD_MobiliteInvalide);
  Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", A.Placees, GD_DomaineCoursInvalide);
  if (C().Flottant) {
    Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Total, GD_NombreSeancesInvalide);
    Corriger(&TypeCours::Semaines, "Semaines", A.Semaines, GD_DomainePotentielInvalide);
  } else {
    Corriger(&TypeCours::Semaines, "Semaines", A.Placees, GD_DomainePotentielInvalide);
    Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Nombre(C().SemainesPlacees),
             GD_NombreSeancesInvalide);
  }
}

// 7.5. A piece (current) from its parent P as 7.4 left it; Reste: the weeks still to give out to the
// unplaced pieces of a floating family. True when the piece is to be deleted (kind 13): in a repair,
// an unplaced piece of a floating family once the others want every week, and a piece left with no
// week to hold; never when Gardee (the family's last piece).
bool TesterSemainesPiece(const TypeCours& P, const TypeCumulPieces& A, int32_t& Reste, bool Gardee) {
  const auto Supprimee = [Gardee] {
    if (Gardee || !GEtat.Reparer || !PeutCorriger()) return false;
    SignalerDefaut(GD_NombreSeancesInvalide, CD_Cours, true);
    return true;
  };
  Corriger(&TypeCours::ModeSemaines, "ModeSemaines", P.ModeSemaines, GD_FractionnementInvalide);
  Corriger(&TypeCours::Flottant, "Flottant", P.Flottant, GD_MobiliteInvalide);
  const bool Place = EstPlace(C());
  const TypeDomaine Semaines = !P.Flottant ? C().SemainesPlacees
                               : P.ModeSemaines == 2
                                   ? A.Semaines
                                   : (A.Semaines - A.Placees) | (Place ? C().SemainesPlacees : TypeDomaine{});
  Corriger(&TypeCours::Semaines, "Semaines", Semaines, GD_DomainePotentielInvalide);
  int32_t Voulu = 0;
  if (P.Flottant && !Place) {
    if (Reste <= 0 && Supprimee()) return true;
    Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", TypeDomaine{}, GD_DomaineCoursInvalide);
    if (C().NombreSemaines <= Reste) {
      Voulu = C().NombreSemaines;
      Reste -= std::max(Voulu, 0);
    } else {
      // The last weeks go to this piece; none is left for the pieces after it.
      Voulu = Reste;
      Reste = 0;
    }
  } else {
    Voulu = Nombre(C().SemainesPlacees);
  }
  if (Voulu > 0) {
    Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Voulu, GD_NombreSeancesInvalide);
    return false;
  }
  // A piece left with no week to hold.
  if (Supprimee()) return true;
  SignalerDefaut(GD_NombreSeancesInvalide, CD_Cours, true);
  if (C().NombreSemaines != Voulu &&
      CorrigerCours(GD_NombreSeancesInvalide, "NombreSemaines", Texte(C().NombreSemaines), Texte(Voulu))) {
    C().NombreSemaines = Voulu;
    EcrireCoursCourant();
  }
  return false;
}

// 7.6. The parent (current) once more: its count and placed weeks from what its pieces hold now.
void TesterSemainesParentApres(int32_t Total, const std::vector<uint32_t>& Pieces) {
  if (C().Flottant) {
    TypeDomaine Posees;
    const uint32_t Parent = TableCours.NumeroCourant();
    for (const uint32_t K : Pieces)
      if (XiAllerA(TableCours.Magasin(), K) && EstPlace(C())) Posees = Posees | C().SemainesPlacees;
    XiAllerA(TableCours.Magasin(), Parent);
    Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Total, GD_NombreSeancesInvalide);
    Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", Posees, GD_DomaineCoursInvalide);
  } else {
    Corriger(&TypeCours::NombreSemaines, "NombreSemaines", Nombre(C().SemainesPlacees),
             GD_NombreSeancesInvalide);
    Corriger(&TypeCours::SemainesPlacees, "SemainesPlacees", C().Semaines, GD_DomaineCoursInvalide);
  }
}

// 7.3 to 7.6 on the parent (current). A piece a repair deletes goes with its rows, listed; the last
// piece of a family is never deleted, so that the course itself is not lost; and a family left with
// one piece is broken up, as a parent with fewer than two pieces is, the course that remains then
// tested as the simple course it is.
void TesterSemainesFamille() {
  void* T = TableCours.Magasin();
  const uint32_t Parent = TableCours.NumeroCourant();
  // The pieces a repair of the split rows keeps: a verify-only run leaves the wrong rows in place.
  std::vector<uint32_t> Pieces;
  for (const uint32_t K : PiecesCoursCourant())
    if (K != Parent && EstCoursDeGenre(K, GC_Piece) &&
        std::find(Pieces.begin(), Pieces.end(), K) == Pieces.end())
      Pieces.push_back(K);
  const bool ParentFlottant = C().Flottant != 0;
  TypeCumulPieces A;
  for (const uint32_t K : Pieces)
    if (XiAllerA(T, K)) CumulerPiece(A, ParentFlottant);
  if (!XiAllerA(T, Parent)) return;
  int32_t Reste = 0, Total = 0;
  TesterSemainesParent(A, Reste, Total);
  const TypeCours P = C();
  std::vector<uint32_t> Gardees;
  for (size_t i = 0; i < Pieces.size(); ++i) {
    if (!XiAllerA(T, Pieces[i])) continue;
    if (!TesterSemainesPiece(P, A, Reste, Gardees.empty() && i + 1 == Pieces.size())) {
      Gardees.push_back(Pieces[i]);
      continue;
    }
    std::vector<uint32_t> Famille{Parent};
    Famille.insert(Famille.end(), Pieces.begin(), Pieces.end());
    const TReleveFamille Releve(Famille);
    SupprimerCoursCourant(true, EtatsImposeEtTjsPose, false);
    Releve.Lister(GD_NombreSeancesInvalide);
    if (XiAllerA(T, Pieces[i])) Gardees.push_back(Pieces[i]);
  }
  if (!XiAllerA(T, Parent)) return;
  const bool Supprimees = Gardees.size() < Pieces.size();
  if (Supprimees && Gardees.size() < 2 && C().GenreCours == GC_Parent) {
    SignalerDefaut(GD_CompactageInvalide, CD_Cours, true);
    std::vector<uint32_t> Famille{Parent};
    Famille.insert(Famille.end(), Gardees.begin(), Gardees.end());
    const TReleveFamille Releve(Famille);
    CompacterCoursCourant(false, false);
    Releve.Lister(GD_CompactageInvalide);
    if (!XiAllerA(T, Parent)) return;
    if (C().GenreCours == GC_Simple) {
      TesterSemainesHorsAnnee();
      TesterSemainesCoursSimple();
      return;
    }
  }
  // The parent's state follows the pieces it keeps.
  if (Supprimees) {
    TesterPlaceEtatParent();
    if (!XiAllerA(T, Parent)) return;
  }
  TesterSemainesParentApres(Total, Gardees);
}

void TesterCours(uint32_t Cours) {
  void* T = TableCours.Magasin();
  if (!XiAllerA(T, Cours)) return;  // deleted by an earlier correction
  const bool Casser = TesterNombrePieces();
  TesterRangeesParente();
  if (Casser) CasserFractionnementMonoPiece();
  if (!TesterCoursSansSemaine()) return;
  TesterDuree();
  TesterProtection();
  if (C().GenreCours == GC_Parent) {
    TesterProtectionPieces();
    TesterPlaceEtatParent();
    if (XiAllerA(T, Cours)) TesterSemainesFamille();
    XiAllerA(T, Cours);
  } else {
    TesterPlaceEtat();
    TesterSemainesHorsAnnee();
    if (C().GenreCours == GC_Simple) TesterSemainesCoursSimple();
  }
  if (XiAllerA(T, Cours)) TesterRelationsDuCours();
  XiAllerA(T, Cours);
  TesterCompactabilite();
}

// ---- The tests ----------------------------------------------------------------------------------

// 1. The courses' defect sets (in the store only).
void EffacerDefautsCours() {
  void* T = TableCours.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : TableCours.Tous())
    if (XiAllerA(T, N) && LireDefauts(C().DefautsVerification) != 0) {
      EcrireDefauts(C().DefautsVerification, 0);
      XiModifier(T);
    }
}

// 2. Family assignments, of the families of kinds 0 to 6 (the others keep theirs by their own
// rules): one to a subject that does not exist, or of a teacher, a class or a room to a family of
// another kind, is deleted; then the second of two assignments of one entity to one family (adjacent
// in the order of the first key). Mended in a repair only, with no defect signalled; the verify-only
// modes list the rows found.
bool GenreDeFamille(uint32_t Famille, uint8_t& Genre) {
  if (!TableFamilles.Existe() || Famille == 0) return false;
  TRetourPosition Retour(TableFamilles);
  if (!XiAllerA(TableFamilles.Magasin(), Famille)) return false;
  Genre = TableFamilles.Ligne().Genre;
  return true;
}

bool AffectationValide(const TypeRelationFamille& R, uint8_t GenreFamille) {
  if (GenreFamille == GenreFamilleMatieres) {
    if (!TableMatieres.Existe() || R.Element == 0) return false;
    TRetourPosition Retour(TableMatieres);
    return XiAllerA(TableMatieres.Magasin(), R.Element);
  }
  if (CodeTableEntitesDeGenre(GenreFamille) != CT_RES) return true;
  if (!TableRessources.Existe() || R.Element == 0) return false;
  TRetourPosition Retour(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), R.Element)) return false;
  switch (TableRessources.Ligne().Genre) {
    case GR_Professeur:
      return GenreFamille == 1;
    case GR_Classe:
      return GenreFamille == 2;
    case GR_Salle:
      return GenreFamille == 4;
    default:
      return true;
  }
}

std::string ChampsAffectation(const TypeRelationFamille& R) {
  std::string Famille;
  if (TableFamilles.Existe()) {
    TRetourPosition Retour(TableFamilles);
    if (XiAllerA(TableFamilles.Magasin(), R.Famille))
      Famille = std::string(VueChaineCourte(TableFamilles.Ligne().Nom));
  }
  return "Element " + Texte(R.Element) + ", Famille " + Texte(R.Famille) + " \"" + Famille +
         "\", SousFamille " + Texte(R.SousFamille);
}

void TesterAffectationsFamilles() {
  void* T = TableRelationsFamilles.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRelationsFamilles);
  std::vector<uint32_t> ASupprimer;
  std::vector<uint32_t> Invalides;
  for (const uint32_t N : TableRelationsFamilles.Tous()) {
    if (!XiAllerA(T, N)) continue;
    const TypeRelationFamille R = TableRelationsFamilles.Ligne();
    uint8_t Genre = 0;
    if (GenreDeFamille(R.Famille, Genre) && Genre < 7 && !AffectationValide(R, Genre)) Invalides.push_back(N);
  }
  ASupprimer = Invalides;
  // The duplicates among the rows kept: the walk passes over the invalid ones.
  const size_t Nombre = static_cast<size_t>(std::max(TableRelationsFamilles.NombreLignes(), 0));
  bool Precedente = false;
  uint32_t Element = 0, Famille = 0;
  size_t Vues = 0;
  for (bool Ok = XiAllerAuPremier(T, IndexElementRFM); Ok && Vues < Nombre;
       Ok = XiAllerAuSuivant(T, IndexElementRFM)) {
    ++Vues;
    const uint32_t N = XiNumeroCourant(T);
    if (std::find(Invalides.begin(), Invalides.end(), N) != Invalides.end()) continue;
    const TypeRelationFamille& R = TableRelationsFamilles.Ligne();
    if (Precedente && R.Element == Element && R.Famille == Famille) ASupprimer.push_back(N);
    Precedente = true;
    Element = R.Element;
    Famille = R.Famille;
  }
  for (const uint32_t N : ASupprimer) {
    if (!XiAllerA(T, N)) continue;
    const TypeRelationFamille R = TableRelationsFamilles.Ligne();
    const bool Faite = PeutCorriger();
    Noter({-1, NomTable(CT_RFM), R.Ident, "", "", ChampsAffectation(R), "", true, Faite});
    if (Faite && XiAllerA(T, N)) SupprimerRelationFamilleCourante();
  }
}

// 3. Unavailabilities of resources and of courses: an end past the grid's last place is brought to
// it, a start past the end to the end, the weeks to weeks 1 to 52. Mended in a repair only, with no
// defect signalled; the verify-only modes list the rows found.
void TesterIndisponibilites(TTableUnite<TypeIndisponibilite>& Table, int32_t CodeTable) {
  void* T = Table.Magasin();
  if (!T || NombrePlaces <= 0) return;
  TRetourPosition Retour(Table);
  const uint32_t Derniere = static_cast<uint32_t>(NombrePlaces - 1);
  for (const uint32_t N : Table.Tous()) {
    if (!XiAllerA(T, N)) continue;
    const TypeIndisponibilite Avant = Table.Ligne();
    TypeIndisponibilite Apres = Avant;
    Apres.PlaceFin = std::min(Apres.PlaceFin, Derniere);
    Apres.PlaceDebut = std::min(Apres.PlaceDebut, Apres.PlaceFin);
    Apres.Domaine = Apres.Domaine & DomaineToutesSemaines;
    const auto Champs = [](const TypeIndisponibilite& I) {
      return Texte(I.PlaceDebut) + "-" + Texte(I.PlaceFin) + " (" + Texte(I.Domaine) + ")";
    };
    if (Apres.PlaceDebut == Avant.PlaceDebut && Apres.PlaceFin == Avant.PlaceFin &&
        Apres.Domaine == Avant.Domaine)
      continue;
    const bool Faite = PeutCorriger();
    Noter({-1, NomTable(CodeTable), Avant.Ident, "", "Places", Champs(Avant), Champs(Apres), false, Faite});
    if (!Faite || !XiAllerA(T, N)) continue;
    Table.Ligne() = Apres;
    Table.Modifier(static_cast<uint32_t>(Apres.Ident));
  }
}

}  // namespace

namespace verification_interne {

// The courses in the order of the first key, taken before any is corrected.
std::vector<uint32_t> CoursDansLOrdre() {
  std::vector<uint32_t> Cours;
  void* T = TableCours.Magasin();
  if (!T) return Cours;
  const size_t Nombre = static_cast<size_t>(std::max(TableCours.NombreLignes(), 0));
  for (bool Ok = XiAllerAuPremier(T, IndexEtatCours); Ok && Cours.size() < Nombre;
       Ok = XiAllerAuSuivant(T, IndexEtatCours))
    Cours.push_back(XiNumeroCourant(T));
  return Cours;
}

}  // namespace verification_interne

namespace {

// 4. Every course through the course test; mode 2 stops after the first course found defective.
void TesterTousLesCours() {
  ReleverRangeesParente();
  for (const uint32_t N : CoursDansLOrdre()) {
    TesterCours(N);
    if (!GEtat.Continuer && DefautTrouve()) return;
  }
}

// The records of Table in the order of its index Index, taken before any row is corrected.
template <class L>
std::vector<uint32_t> LignesDansLOrdre(TTableUnite<L>& Table, int32_t Index) {
  std::vector<uint32_t> Lignes;
  void* T = Table.Magasin();
  if (!T) return Lignes;
  TRetourPosition Retour(Table);
  const size_t Nombre = static_cast<size_t>(std::max(Table.NombreLignes(), 0));
  for (bool Ok = XiAllerAuPremier(T, Index); Ok && Lignes.size() < Nombre; Ok = XiAllerAuSuivant(T, Index))
    Lignes.push_back(XiNumeroCourant(T));
  return Lignes;
}

// Whether record N is a row of Table; the position kept. One byte of it is read in place: loading the
// row and going back would copy two whole rows for each row of the walk below.
template <class L>
bool EstLigne(TTableUnite<L>& Table, uint32_t N) {
  uint8_t Octet = 0;
  return Table.Existe() && N != 0 && XiLireChamp(Table.Magasin(), N, Table.Magasin(), 1, &Octet);
}

// 5. A course-resource row whose course or resource is gone (kind 28, on the run only) is removed,
// with its pieces' rows of the same rank when its course is a parent. The verify-only modes end the
// walk at the run's first defect.
void TesterRelationsCoursOrphelines() {
  void* T = TableRelationsCours.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRelationsCours);
  TRetourPosition RetourCours(TableCours);
  for (const uint32_t N : LignesDansLOrdre(TableRelationsCours, IndexRessourceRelationCours)) {
    if (!GEtat.Reparer && DefautTrouve()) return;
    if (!XiAllerA(T, N)) continue;
    const TypeRelationCours R = Relation();
    const bool AvecCours = EstLigne(TableCours, R.Cours);
    if (AvecCours && EstLigne(TableRessources, R.Ressource)) continue;
    SignalerDefaut(GD_RelationCoursInvalide, CD_Autre, true);
    if (!PeutCorriger()) continue;
    std::vector<uint32_t> Famille{R.Cours};
    if (AvecCours && XiAllerA(TableCours.Magasin(), R.Cours) && C().GenreCours == GC_Parent)
      for (const uint32_t P : PiecesCoursCourant()) Famille.push_back(P);
    if (!AvecCours) {
      NoterRelation(GD_RelationCoursInvalide, R, nullptr);
      if (XiAllerA(T, N)) RetirerRessourceDuCours(true);
      continue;
    }
    const TReleveRelations Releve(Famille);
    if (XiAllerA(T, N)) RetirerRessourceDuCours(true);
    Releve.Lister(GD_RelationCoursInvalide);
  }
}

std::string ChampsRelationRessources(const TypeRelationRessources& R) {
  return "Ressource1 " + Texte(IdentRessource(R.Ressource1)) + " (" + Texte(R.Genre1) + "), Ressource2 " +
         Texte(IdentRessource(R.Ressource2)) + " (" + Texte(R.Genre2) + ")";
}

// Whether a relation between resources suits the kinds of its two ends: a teacher only with itself, a
// group with itself, classes and parts, a class with itself and parts, a part with parts, a room
// with rooms. Kinds above 5 are the resource test's.
bool RelationRessourcesValide(const TypeRelationRessources& R) {
  switch (R.Genre1) {
    case GR_Professeur:
      return R.Genre2 == GR_Professeur && R.Ressource2 == R.Ressource1;
    case GR_Groupe:
      return R.Genre2 >= GR_Groupe && R.Genre2 <= GR_Partie2 &&
             (R.Genre2 != GR_Groupe || R.Ressource2 == R.Ressource1);
    case GR_Classe:
      return R.Genre2 >= GR_Classe && R.Genre2 <= GR_Partie2 &&
             (R.Genre2 != GR_Classe || R.Ressource2 == R.Ressource1);
    case GR_Partie:
    case GR_Partie2:
      return R.Genre2 == GR_Partie || R.Genre2 == GR_Partie2;
    case GR_Salle:
      return R.Genre2 == GR_Salle;
    default:
      return true;
  }
}

// Signals Genre on resource record Ressource (the run's set and counts only when it is gone).
void SignalerSurRessource(uint32_t Genre, uint32_t Ressource) {
  TRetourPosition Retour(TableRessources);
  if (!TableRessources.Existe() || Ressource == 0 || !XiAllerA(TableRessources.Magasin(), Ressource)) {
    GEtat.Defauts |= BitDefaut(Genre);
    Compter(GEtat.NombreDefautsRessources);
    return;
  }
  SignalerDefaut(Genre, CD_Ressource, true);
}

// 6. Each relation between resources whose kinds do not go together (kind 22, on its first resource)
// is deleted.
void TesterRelationsRessources() {
  void* T = TableRelationsRessources.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRelationsRessources);
  for (const uint32_t N : LignesDansLOrdre(TableRelationsRessources, IndexPaireRelation)) {
    if (!XiAllerA(T, N)) continue;
    const TypeRelationRessources R = TableRelationsRessources.Ligne();
    if (RelationRessourcesValide(R)) continue;
    SignalerSurRessource(GD_RelationRessourceInvalide, R.Ressource1);
    if (!PeutCorriger() || !XiAllerA(T, N)) continue;
    Noter({GD_RelationRessourceInvalide, NomTable(CT_RLR), R.Ident, NomRessource(R.Ressource1), "",
           ChampsRelationRessources(R), "", true, true});
    SupprimerRelationRessources();
  }
}

// ---- 7. The resources -----------------------------------------------------------------------------

TypeRessource& R() {
  return TableRessources.Ligne();
}

std::string ChampsRessource(const TypeRessource& L) {
  return "Genre " + Texte(L.Genre) + ", Code \"" + std::string(VueChaineCourte(L.Code)) + "\", Nom \"" +
         std::string(VueChaineCourte(L.Nom)) + "\", Partition " + Texte(L.IdentPartition);
}

// A field of the current resource corrected: listed, then written through; False when the write was
// refused (the row is read again as it stands).
bool CorrigerRessource(uint32_t Genre, const char* Champ, const std::string& Avant,
                       const std::string& Apres) {
  const uint32_t N = TableRessources.NumeroCourant();
  const TypeRessource Ancienne = R();
  if (TableRessources.Modifier(static_cast<uint32_t>(Ancienne.Ident))) {
    Noter({static_cast<int32_t>(Genre), NomTable(CT_RES), Ancienne.Ident,
           std::string(VueChaineCourte(R().Nom)), Champ, Avant, Apres, false, true});
    return true;
  }
  XiAllerA(TableRessources.Magasin(), N);
  return false;
}

// The current resource deleted with everything that goes with it, listed; the table is on no row
// after it.
void SupprimerRessourceCourante(uint32_t Genre) {
  const TypeRessource Ancienne = R();
  if (SupprimerRessource())
    Noter({static_cast<int32_t>(Genre), NomTable(CT_RES), Ancienne.Ident,
           std::string(VueChaineCourte(Ancienne.Nom)), "", ChampsRessource(Ancienne), "", true, true});
}

// Whether another resource of kind Genre than record Sauf bears the name Nom; the position kept.
bool NomPris(uint8_t Genre, std::string_view Nom, uint32_t Sauf) {
  TRetourPosition Retour(TableRessources);
  for (const uint32_t N : TableRessources.LignesSi(
           [&](const TypeRessource& L) { return L.Genre == Genre && VueChaineCourte(L.Nom) == Nom; }))
    if (N != Sauf) return true;
  return false;
}

// Nom when no other resource of kind Genre than record Sauf bears it, else its first 26 characters
// followed by "_" and the first number from 2 to 999 that makes a free name; "" when none is free.
std::string NomLibre(uint8_t Genre, const std::string& Nom, uint32_t Sauf) {
  if (!NomPris(Genre, Nom, Sauf)) return Nom;
  for (int Numero = 2; Numero <= 999; ++Numero)
    if (const std::string Autre = Nom.substr(0, 26) + "_" + std::to_string(Numero);
        !NomPris(Genre, Autre, Sauf))
      return Autre;
  return {};
}

// Whether the current resource is a group with no member and no course.
bool GroupeSansRienCourant() {
  if (R().Genre != GR_Groupe) return false;
  const uint32_t N = TableRessources.NumeroCourant();
  TRetourPosition Retour(TableRelationsRessources);
  const bool SansRelation = TableRelationsRessources
                                .LignesSi([N](const TypeRelationRessources& L) {
                                  return (L.Ressource1 == N) != (L.Ressource2 == N);
                                })
                                .empty();
  TRetourPosition RetourCours(TableRelationsCours);
  const bool SansCours =
      TableRelationsCours.LignesSi([N](const TypeRelationCours& L) { return L.Ressource == N; }).empty();
  return SansRelation && SansCours;
}

inline constexpr std::string_view NomRecuperation =
    "##R\xE9"
    "cup\xE9"
    "ration\xA7\xA7";

// 7. An empty name: the first resource of its kind with no code either is its kind's blank one; any
// further such resource is deleted (kind 26). With a code, the code becomes the name ("##Récupération§§"
// when another of its kind bears it, numbered when that is taken too), but a group with no member and
// no course is deleted. False when the resource is gone.
bool TesterNomVide() {
  if (R().Nom[0] != 0 || RessourceCouranteEstVierge()) return true;
  SignalerDefaut(GD_NomRessourceVide, CD_Ressource, true);
  // A verify-only run tests no further a resource that a repair deletes, so that it finds what a
  // repair mends.
  if (!PeutCorriger()) return R().Code[0] != 0 && !GroupeSansRienCourant();
  if (R().Code[0] == 0 || GroupeSansRienCourant()) {
    SupprimerRessourceCourante(GD_NomRessourceVide);
    return false;
  }
  const uint32_t N = TableRessources.NumeroCourant();
  std::string Nom(VueChaineCourte(R().Code));
  Nom = Nom.substr(0, LongueurNomRessource);
  if (NomPris(R().Genre, Nom, N)) Nom = NomLibre(R().Genre, std::string(NomRecuperation), N);
  if (Nom.empty()) return true;  // every name tried is taken: left as it is, signalled
  EcrireChaineCourte(R().Nom, Nom);
  CorrigerRessource(GD_NomRessourceVide, "Nom", "", Nom);
  return true;
}

// 7. A teacher, group, class or room belongs to no partition (kind 25).
void TesterNumeroPartition() {
  const uint8_t G = R().Genre;
  if (EstPartie(G) || R().IdentPartition == 0) return;
  SignalerDefaut(GD_NumeroPartitionInvalide, CD_Ressource, true);
  if (!PeutCorriger()) return;
  const std::string Avant = Texte(R().IdentPartition);
  R().IdentPartition = 0;
  CorrigerRessource(GD_NumeroPartitionInvalide, "Partition", Avant, "0");
}

// 7. A class other than its kind's blank one has its unnamed partition (kind 31).
void TesterPartitionSansNom() {
  if (R().Genre != GR_Classe || RessourceCouranteEstVierge()) return;
  const uint32_t N = TableRessources.NumeroCourant();
  {
    TRetourPosition Retour(TablePartitions);
    if (TrouverPartitionDeClasse(N, "")) return;
  }
  SignalerDefaut(GD_PartitionSansNom, CD_Ressource, true);
  if (!PeutCorriger()) return;
  TRetourPosition Retour(TablePartitions);
  if (CreerPartition("", N))
    Noter({GD_PartitionSansNom, NomTable(CT_PRT), TablePartitions.Ligne().Ident,
           std::string(VueChaineCourte(R().Nom)), "Ajout", "", "Partition sans nom", false, true});
  XiAllerA(TableRessources.Magasin(), N);
}

// 7. A named resource is related to itself (kind 22).
void TesterRelationAvecSoi() {
  if (R().Nom[0] == 0) return;
  const uint32_t N = TableRessources.NumeroCourant();
  {
    TRetourPosition Retour(TableRelationsRessources);
    if (TrouverRelationRessources(N, N)) return;
  }
  SignalerDefaut(GD_RelationRessourceInvalide, CD_Ressource, true);
  if (!PeutCorriger()) return;
  TRetourPosition Retour(TableRelationsRessources);
  if (CreerRelationRessources(N, N))
    Noter({GD_RelationRessourceInvalide, NomTable(CT_RLR), TableRelationsRessources.Ligne().Ident,
           std::string(VueChaineCourte(R().Nom)), "Ajout", "",
           ChampsRelationRessources(TableRelationsRessources.Ligne()), false, true});
  XiAllerA(TableRessources.Magasin(), N);
}

// The relations from a class to resource record N of kind Genre, in record-number order (the order of
// a walk of the table): found by the index of pairs read from their second end, so that a test of each
// part reads its own rows, not the whole table. The position kept.
std::vector<uint32_t> RelationsDesClassesVers(uint8_t Genre, uint32_t N) {
  TRetourPosition Retour(TableRelationsRessources);
  TypeRelationRessources& L = TableRelationsRessources.Ligne();
  L = TypeRelationRessources{};
  L.Genre2 = Genre;
  L.Ressource2 = N;
  L.Genre1 = GR_Classe;
  std::vector<uint32_t> Lignes =
      TableRelationsRessources.Collecter(IndexPaireInverseRelation, [&](const TypeRelationRessources& X) {
        return X.Genre2 == Genre && X.Ressource2 == N && X.Genre1 == GR_Classe;
      });
  std::sort(Lignes.begin(), Lignes.end());
  return Lignes;
}

// 7. A named part whose class is a named class: every relation from a class to the part comes from
// that class (kind 22 for each other one; deleted), and the class's own relation to it exists (kind
// 22; created).
void TesterClasseDePartie() {
  if (!EstPartie(R().Genre) || R().Nom[0] == 0) return;
  const uint32_t N = TableRessources.NumeroCourant();
  const uint32_t Classe = RessourceDeRattachement();
  if (Classe == 0 || Classe == N || GenreDeRessource(Classe) != GR_Classe || NomRessource(Classe).empty())
    return;
  TRetourPosition Retour(TableRelationsRessources);
  void* T = TableRelationsRessources.Magasin();
  for (const uint32_t L : RelationsDesClassesVers(R().Genre, N)) {
    if (!XiAllerA(T, L) || TableRelationsRessources.Ligne().Ressource1 == Classe) continue;
    const TypeRelationRessources Avant = TableRelationsRessources.Ligne();
    XiAllerA(TableRessources.Magasin(), N);
    SignalerDefaut(GD_RelationRessourceInvalide, CD_Ressource, true);
    if (!PeutCorriger() || !XiAllerA(T, L)) continue;
    Noter({GD_RelationRessourceInvalide, NomTable(CT_RLR), Avant.Ident, NomRessource(N), "",
           ChampsRelationRessources(Avant), "", true, true});
    SupprimerRelationRessources();
  }
  XiAllerA(TableRessources.Magasin(), N);
  if (TrouverRelationRessources(Classe, N)) return;
  XiAllerA(TableRessources.Magasin(), N);
  SignalerDefaut(GD_RelationRessourceInvalide, CD_Ressource, true);
  if (PeutCorriger() && CreerRelationRessources(Classe, N))
    Noter({GD_RelationRessourceInvalide, NomTable(CT_RLR), TableRelationsRessources.Ligne().Ident,
           NomRessource(N), "Ajout", "", ChampsRelationRessources(TableRelationsRessources.Ligne()), false,
           true});
  XiAllerA(TableRessources.Magasin(), N);
}

// The current resource written through once Changer has changed it, under its own name or, when its
// key is then taken, under its first 26 characters followed by "_" and the first number from 2 to 999
// that is free; listed as the change of Champ from Avant to Apres, and of the name when renamed (its
// relations' copies of the name refreshed). False when no name is free: the row read again as it
// stands.
template <class F>
bool EcrireSousUnNomLibre(uint32_t Genre, const char* Champ, const std::string& Avant,
                          const std::string& Apres, F&& Changer) {
  void* T = TableRessources.Magasin();
  const uint32_t N = TableRessources.NumeroCourant();
  const TypeRessource Ancienne = R();
  const std::string Nom(VueChaineCourte(Ancienne.Nom));
  for (int Numero = 1; Numero <= 999; ++Numero) {
    if (!XiAllerA(T, N)) return false;
    Changer(R());
    const std::string Essai = Numero == 1 ? Nom : Nom.substr(0, 26) + "_" + std::to_string(Numero);
    EcrireChaineCourte(R().Nom, Essai);
    R().Ident = Ancienne.Ident;
    if (!TableRessources.Modifier(static_cast<uint32_t>(Ancienne.Ident))) continue;
    Noter({static_cast<int32_t>(Genre), NomTable(CT_RES), Ancienne.Ident, Essai, Champ, Avant, Apres, false,
           true});
    if (Numero != 1) {
      Noter({static_cast<int32_t>(Genre), NomTable(CT_RES), Ancienne.Ident, Essai, "Nom", Nom, Essai, false,
             true});
      ModifierNomsRelationsRessources(N);
      XiAllerA(T, N);
    }
    return true;
  }
  XiAllerA(T, N);
  return false;
}

// 7. A first name belongs to teachers alone (kind 27): another resource's is cleared; when its key is
// then taken, it takes a free numbered name, and with none free it stays as it is, signalled.
void TesterPrenomHorsProfesseur() {
  if (R().Genre == GR_Professeur || R().Prenom[0] == 0) return;
  SignalerDefaut(GD_ReserveAuxProfesseurs, CD_Ressource, true);
  if (!PeutCorriger()) return;
  const std::string Avant(VueChaineCourte(R().Prenom));
  EcrireSousUnNomLibre(GD_ReserveAuxProfesseurs, "Prenom", Avant, "",
                       [](TypeRessource& L) { L.Prenom[0] = 0; });
}

std::string ChampsAccesLimite(const TypeAccesLimiteRessource& A) {
  return "Ressource " + Texte(IdentRessource(A.Ressource)) + ", Mode " + Texte(A.Mode) + ", Code \"" +
         std::string(VueChaineCourte(A.Code)) + "\"";
}

// 7. A room with no owner is open to everybody (kind 15): its protection flag is cleared, and each
// grant of access to it is deleted. The grants are taken before the first is looked at, so that a
// verify-only run, which leaves them, signals each once.
void TesterProtectionSalle() {
  if (R().Genre != GR_Salle || R().Proprietaire[0] != 0) return;
  const uint32_t N = TableRessources.NumeroCourant();
  if (R().Protection != 0) {
    SignalerDefaut(GD_ProtectionInvalide, CD_Ressource, true);
    if (PeutCorriger()) {
      const std::string Avant = Texte(R().Protection);
      R().Protection = 0;
      CorrigerRessource(GD_ProtectionInvalide, "Protection", Avant, "0");
    }
  }
  void* T = TableAccesRestreints.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableAccesRestreints);
  for (const uint32_t L :
       TableAccesRestreints.LignesSi([N](const TypeAccesLimiteRessource& A) { return A.Ressource == N; })) {
    if (!XiAllerA(T, L)) continue;
    const TypeAccesLimiteRessource Avant = TableAccesRestreints.Ligne();
    XiAllerA(TableRessources.Magasin(), N);
    SignalerDefaut(GD_ProtectionInvalide, CD_Ressource, true);
    if (!PeutCorriger() || !XiAllerA(T, L)) continue;
    if (SupprimerAccesLimite())
      Noter({GD_ProtectionInvalide, NomTable(CT_RRU), Avant.Ident, NomRessource(N), "",
             ChampsAccesLimite(Avant), "", true, true});
  }
  XiAllerA(TableRessources.Magasin(), N);
}

// The class named "##Récupération§§" (0 when it cannot be made): created, with no code and in no
// partition, when no class bears that name, its creation listed. The resources' position kept.
uint32_t ClasseRecuperation() {
  TRetourPosition Retour(TableRessources);
  for (const uint32_t N : TableRessources.LignesSi([](const TypeRessource& L) {
         return L.Genre == GR_Classe && VueChaineCourte(L.Nom) == NomRecuperation;
       }))
    return N;
  if (!CreerRessource(GR_Classe, "", NomRecuperation, false, 0, "")) return 0;
  Noter({GD_RelationRessourceInvalide, NomTable(CT_RES), R().Ident, std::string(NomRecuperation), "Ajout", "",
         ChampsRessource(R()), false, true});
  return TableRessources.NumeroCourant();
}

// The relations between resource records A and B deleted both ways, as one command (0x80140302), each
// listed under Genre.
void SupprimerRelationsEntre(uint32_t Genre, uint32_t A, uint32_t B) {
  EmpilerCommande(CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES);
  TRetourPosition Retour(TableRelationsRessources);
  for (const auto& [X, Y] : {std::pair{A, B}, std::pair{B, A}}) {
    if (!TrouverRelationRessources(X, Y)) continue;
    const TypeRelationRessources Avant = TableRelationsRessources.Ligne();
    if (SupprimerRelationRessources())
      Noter({static_cast<int32_t>(Genre), NomTable(CT_RLR), Avant.Ident, NomRessource(A), "",
             ChampsRelationRessources(Avant), "", true, true});
  }
  DepilerCommande();
}

// 7. A named part belongs to a named class (kind 22). A repair deletes its relations with what it
// belongs to instead (the blank class, another resource), then puts it in the unnamed partition of the
// class "##Récupération§§" (created once), under a free numbered name when its own is taken there,
// related to that class. A part that cannot be placed so stays as it is, signalled.
void TesterPartieSansClasse() {
  if (!EstPartie(R().Genre) || R().Nom[0] == 0) return;
  const uint32_t N = TableRessources.NumeroCourant();
  const uint32_t Rattachement = RessourceDeRattachement();
  if (Rattachement != 0 && Rattachement != N && GenreDeRessource(Rattachement) == GR_Classe &&
      !NomRessource(Rattachement).empty())
    return;
  SignalerDefaut(GD_RelationRessourceInvalide, CD_Ressource, true);
  if (!PeutCorriger()) return;
  if (Rattachement != 0 && Rattachement != N)
    SupprimerRelationsEntre(GD_RelationRessourceInvalide, N, Rattachement);
  const uint32_t Classe = ClasseRecuperation();
  int32_t Partition = 0;
  if (Classe != 0) {
    TRetourPosition Retour(TablePartitions);
    if (TrouverPartitionDeClasse(Classe, "") || CreerPartition("", Classe))
      Partition = TablePartitions.Ligne().Numero;
  }
  if (Partition == 0 || !XiAllerA(TableRessources.Magasin(), N)) {
    XiAllerA(TableRessources.Magasin(), N);
    return;
  }
  const std::string Avant = Texte(R().IdentPartition);
  if (!EcrireSousUnNomLibre(GD_RelationRessourceInvalide, "Partition", Avant, Texte(Partition),
                            [Partition](TypeRessource& L) { L.IdentPartition = Partition; }))
    return;
  TRetourPosition Retour(TableRelationsRessources);
  if (!TrouverRelationRessources(Classe, N) && CreerRelationRessources(Classe, N))
    Noter({GD_RelationRessourceInvalide, NomTable(CT_RLR), TableRelationsRessources.Ligne().Ident,
           NomRessource(N), "Ajout", "", ChampsRelationRessources(TableRelationsRessources.Ligne()), false,
           true});
  XiAllerA(TableRessources.Magasin(), N);
}

// 7. Every resource in the order of the first key.
void TesterRessources() {
  void* T = TableRessources.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRessources);
  for (const uint32_t N : LignesDansLOrdre(TableRessources, IndexUniqueRessource)) {
    if (!XiAllerA(T, N)) continue;
    if (R().Genre >= NombreGenresRessources) {
      SignalerDefaut(GD_GenreInvalide, CD_Ressource, true);
      if (PeutCorriger()) SupprimerRessourceCourante(GD_GenreInvalide);
      continue;
    }
    if (!TesterNomVide() || !XiAllerA(T, N)) continue;
    TesterNumeroPartition();
    TesterPartitionSansNom();
    TesterPrenomHorsProfesseur();
    TesterProtectionSalle();
    TesterRelationAvecSoi();
    if (XiAllerA(T, N)) TesterPartieSansClasse();
    if (XiAllerA(T, N)) TesterClasseDePartie();
  }
}

// ---- 8 to 10. Links between parts, relations between subjects, the tables' own row checks --------

// Whether a link between resource records A and B may stand: not a class with one of its own parts,
// and two ends of one class, unless the students are managed and the two share one.
bool LienPartiesValide(uint32_t A, uint32_t B) {
  const uint32_t DeA = RessourceDeRattachementDe(A), DeB = RessourceDeRattachementDe(B);
  if (DeA == 0 || DeB == 0) return false;
  if ((GenreDeRessource(A) == GR_Classe && DeB == A && B != A) ||
      (GenreDeRessource(B) == GR_Classe && DeA == B && A != B))
    return false;
  if (DeA == DeB) return true;
  std::set<uint32_t> ElevesA, ElevesB;
  return GestionParEleves && PartiesOntElevesEnCommun(A, B, ElevesA, ElevesB);
}

std::string ChampsLien(const TypeLienPartie& L) {
  return "Ressource1 " + Texte(IdentRessource(L.Ressource1)) + ", Ressource2 " +
         Texte(IdentRessource(L.Ressource2)) + ", Obligatoire " + Texte(L.Obligatoire);
}

// 8. Each link between parts that may not stand (kind 33, on its first end). A link is stored both
// ways: the pair is signalled once, on the row met first, and a repair deletes both rows (0x802f0302).
void TesterLiensParties() {
  void* T = TableLiensPartie.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableLiensPartie);
  std::set<std::pair<uint32_t, uint32_t>> Signales;
  for (const uint32_t N : LignesDansLOrdre(TableLiensPartie, IndexPaireLien)) {
    if (!XiAllerA(T, N)) continue;
    const TypeLienPartie L = TableLiensPartie.Ligne();
    if (Signales.count({L.Ressource2, L.Ressource1}) != 0 || LienPartiesValide(L.Ressource1, L.Ressource2))
      continue;
    Signales.insert({L.Ressource1, L.Ressource2});
    SignalerSurRessource(GD_LienPartiesInvalide, L.Ressource1);
    if (!PeutCorriger()) continue;
    std::vector<TypeLienPartie> Rangees{L};
    if (TrouverLienPartie(L.Ressource2, L.Ressource1, false)) Rangees.push_back(TableLiensPartie.Ligne());
    if (!SupprimerLienPartie(L.Ressource1, L.Ressource2, true)) continue;
    for (const TypeLienPartie& Gone : Rangees)
      if (TableLiensPartie.ChercherIdent(IndexIdentLien, 0, Gone.Ident) == 0)
        Noter({GD_LienPartiesInvalide, NomTable(CT_LPP), Gone.Ident, NomRessource(L.Ressource1), "",
               ChampsLien(Gone), "", true, true});
  }
}

// 9. A relation between subjects naming a subject that is gone is deleted, with no defect signalled;
// the verify-only modes list the rows found.
void TesterRelationsMatieres() {
  void* T = TableRelationsMatieres.Magasin();
  if (!T) return;
  TRetourPosition Retour(TableRelationsMatieres);
  for (const uint32_t N : TableRelationsMatieres.Tous()) {
    if (!XiAllerA(T, N)) continue;
    const TypeRelationMatieres L = TableRelationsMatieres.Ligne();
    if (EstLigne(TableMatieres, L.Matiere1) && EstLigne(TableMatieres, L.Matiere2)) continue;
    const bool Faite = PeutCorriger();
    Noter({-1, NomTable(CT_RLM), L.Ident, "", "",
           "Matiere1 " + Texte(L.Matiere1) + ", Matiere2 " + Texte(L.Matiere2), "", true, Faite});
    if (Faite && XiAllerA(T, N)) TableRelationsMatieres.SupprimerLigne(CM_SUPPRIMER_RELATION_MATIERES);
  }
}

std::string ChampsApportMatiere(const TypeApportMatiere& A) {
  return "Matiere " + Texte(A.Matiere) + ", Typologie " + Texte(A.Typologie) + ", Genre " + Texte(A.Genre) +
         ", Element " + Texte(A.Element) + ", Valeur " + Texte(A.Valeur);
}

std::string ChampsRelationCursusModule(const TypeRelationCursusModule& R) {
  return "Cursus " + Texte(R.Cursus) + ", Module " + Texte(R.Module);
}

std::string ChampsRelationApportPeriode(const TypeRelationApportPeriode& R) {
  return "Ressource " + Texte(IdentRessource(R.Ressource)) + ", Apport " + Texte(R.Apport) + ", Calendrier " +
         Texte(R.Calendrier) + ", Valeur " + Texte(R.Valeur) + ", Coche " + Texte(R.Coche);
}

// 10. Each row of Table through its own check (Fautive, with the repair flag), with no defect
// signalled: a row found is listed, as deleted or as its fields before and after, and mended by a
// repair only; mode 2 ends the walk at the first.
template <class L>
void TesterLignes(TTableUnite<L>& Table, int32_t CodeTable, bool (*Fautive)(bool Reparer),
                  std::string (*Champs)(const L&)) {
  void* T = Table.Magasin();
  if (!T) return;
  TRetourPosition Retour(Table);
  for (const uint32_t N : Table.Tous()) {
    if (!XiAllerA(T, N)) continue;
    const L Avant = Table.Ligne();
    if (!Fautive(false)) continue;
    const bool Faite = PeutCorriger();
    if (Faite && XiAllerA(T, N)) Fautive(true);
    const bool Reste = XiAllerA(T, N) && Table.Ligne().Ident == Avant.Ident;
    if (!Faite || !Reste)
      Noter({-1, NomTable(CodeTable), Avant.Ident, "", "", Champs(Avant), "", true, Faite});
    else
      Noter({-1, NomTable(CodeTable), Avant.Ident, "", "Ligne", Champs(Avant), Champs(Table.Ligne()), false,
             true});
    if (!GEtat.Continuer) return;
  }
}

void TesterLignesTables() {
  TesterLignes(
      TableRelationsApportPeriode, CT_RAP,
      [](bool Reparer) { return !TVerificateurRelationApportPeriode::VerifierCourante(Reparer); },
      ChampsRelationApportPeriode);
  TesterLignes(TableRelationsCursusModule, CT_RCM, VerifierRelationCursusModuleCourante,
               ChampsRelationCursusModule);
  TesterLignes(TableApportsMatiere, CT_PAM, VerifierApportMatiereCourant, ChampsApportMatiere);
}

// Between the groups of tests from the fourth on, a run that stops at the first defect ends.
bool Arreter() {
  return !GEtat.Continuer && DefautTrouve();
}

void ExecuterTests() {
  EffacerDefautsCours();
  TesterAffectationsFamilles();
  TesterIndisponibilites(TableIndisponibilitesRessources, CT_IRS);
  TesterIndisponibilites(TableIndisponibilitesICR, CT_ICR);
  TesterTousLesCours();
  if (Arreter()) return;
  TesterRelationsCoursOrphelines();
  if (Arreter()) return;
  TesterRelationsRessources();
  if (Arreter()) return;
  TesterRessources();
  if (Arreter()) return;
  TesterLiensParties();
  if (Arreter()) return;
  TesterRelationsMatieres();
  if (Arreter()) return;
  TesterLignesTables();
  if (Arreter()) return;
  TesterSuperpositions();
}

// Suspends the courses' stamping for a repair, and puts back the run's flags whatever happens.
class TExecution {
 public:
  explicit TExecution(bool Reparer) : FReparer(Reparer) {
    EmpilerCommande(CodeVerifierBase);
    GEtat.EnCours = true;
    VerificationBaseEnCours = true;
    if (FReparer) SuspendreMarquageCours(false);
  }
  ~TExecution() {
    if (FReparer) SuspendreMarquageCours(true);
    VerificationBaseEnCours = false;
    GEtat.EnCours = false;
    GEtat.Liste = nullptr;
    DepilerCommande();
  }
  TExecution(const TExecution&) = delete;
  TExecution& operator=(const TExecution&) = delete;

 private:
  bool FReparer;
};

// The list as the answer carries it: the identifiers of the courses that still exist.
std::vector<uint8_t> ListeEnReferences(const std::vector<uint32_t>& Idents) {
  TypeEnsembleTrie Ensemble;
  EnsembleInitialiser(Ensemble);
  for (const uint32_t I : Idents)
    if (const uint32_t N = ChercherCours(I)) EnsembleAjouter(N, Ensemble);
  std::vector<uint8_t> Octets = EcrireEnsembleReferences(Ensemble, TableCours.Magasin());
  EnsembleLiberer(Ensemble);
  return Octets;
}

}  // namespace

const TypeEtatVerification& EtatVerification() {
  return GEtat;
}

void SignalerDefaut(uint32_t Genre, TypeCibleDefaut Cible, bool Compte) {
  GEtat.Defauts |= BitDefaut(Genre);
  switch (Cible) {
    case CD_Cours:
      if (TableCours.NumeroCourant() != 0) {
        EcrireDefauts(C().DefautsVerification, LireDefauts(C().DefautsVerification) | BitDefaut(Genre));
        XiModifier(TableCours.Magasin());
        if (GEtat.Continuer && GEtat.Liste && Compte && !ExcluDeLaListe(Genre, C().Flottant != 0)) {
          const uint32_t Parent = C().GenreCours == GC_Piece ? CoursParent() : TableCours.NumeroCourant();
          Lister(static_cast<uint32_t>(IdentCours(Parent)));
        }
      }
      Compter(GEtat.NombreDefautsCours);
      break;
    case CD_Ressource:
      if (TableRessources.NumeroCourant() != 0) {
        TypeRessource& R = TableRessources.Ligne();
        EcrireDefauts(R.DefautsVerification, LireDefauts(R.DefautsVerification) | BitDefaut(Genre));
        XiModifier(TableRessources.Magasin());
      }
      Compter(GEtat.NombreDefautsRessources);
      break;
    case CD_Autre:
      Compter(GEtat.NombreDefautsAutres);
      break;
  }
}

bool VerifierBase(uint8_t Mode, bool AvecPatience, std::vector<uint32_t>* Liste) {
  if (Mode > 2 || GEtat.EnCours) return false;
  GEtat.Reparer = Mode == 0;
  GEtat.Continuer = Mode != 2;
  GEtat.Defauts = 0;
  GEtat.NombreDefautsCours = GEtat.NombreDefautsRessources = GEtat.NombreDefautsAutres = 0;
  GEtat.Copie.clear();
  GEtat.SansReparation.clear();
  GEtat.Corrections.clear();
  GCopiePreparee = false;
  if (Liste) Liste->clear();
  std::vector<uint8_t> Reponse;
  bool Trouve = false;
  {
    TExecution Execution(GEtat.Reparer);
    GEtat.Liste = Liste;
    if (AvecPatience)
      AppelerCrochetPatience(TraduireCle("SupTestsVerificationEnCours"), ExecuterTests);
    else
      ExecuterTests();
    Trouve = DefautTrouve();
    const TypeDateHeure Maintenant_ = Maintenant();
    if (!Trouve || GEtat.Reparer) BlocVerification.DateDerniereVerification = Maintenant_;
    if (Trouve && GEtat.Reparer) {
      BlocVerification.DateDerniereReparation = Maintenant_;
      BlocVerification.NombreDefautsCours = GEtat.NombreDefautsCours;
      BlocVerification.NombreDefautsRessources = GEtat.NombreDefautsRessources;
      NombreDefautsAutres = GEtat.NombreDefautsAutres;
      MarquerBaseModifiee();
    }
    if (std::any_of(GEtat.Corrections.begin(), GEtat.Corrections.end(),
                    [](const TypeCorrectionVerification& K) { return K.Faite; }))
      EcrireJournalErreurs(TexteCorrectionsVerification());
    if (Liste) Reponse = ListeEnReferences(*Liste);
    RepondreRequete(CodeVerifierBase, Trouve ? 1 : 0, Reponse, false);
  }
  return Trouve;
}

const std::vector<TypeCorrectionVerification>& CorrectionsVerification() {
  return GEtat.Corrections;
}

std::string NomCopieReparation() {
  if (NomBaseCourante.empty()) return {};
  const std::string Radical = BaseSansExtension() + "_reparation";
  for (int Numero = 1; Numero <= 9999; ++Numero) {
    const std::string Nom = Numero == 1 ? Radical : Radical + "_" + std::to_string(Numero);
    if (!UnFichierExiste(Nom)) return Nom + ExtensionBase;
  }
  return {};
}

std::string TexteCorrectionsVerification() {
  std::string Bloc = "Corrections de la base \"" + NomBaseCourt() + "\" le " + DateEtHeure(Maintenant()) +
                     (GEtat.Copie.empty() ? std::string(", sans copie de r\xE9paration")
                                          : ", fichiers d'origine copi\xE9s dans \"" + GEtat.Copie + "\"") +
                     " :\r\n";
  for (const TypeCorrectionVerification& K : GEtat.Corrections) {
    if (!K.Faite) continue;
    const std::string Genre = K.Genre >= 0 && static_cast<uint32_t>(K.Genre) < NombreGenresDefauts
                                  ? std::string(NomsDefautsVerification[static_cast<size_t>(K.Genre)])
                                  : std::string();
    Bloc += "\t" + Genre + "\t" + K.Table + "\t" + std::to_string(K.Ident) + "\t" + K.Nom + "\t";
    Bloc += K.Suppression ? "supprim\xE9 : " + K.Avant : K.Champ + " : " + K.Avant + " -> " + K.Apres;
    Bloc += "\r\n";
  }
  return Bloc;
}

std::string TexteRapportReparation() {
  const TypeDateHeure Instant = Maintenant();
  const std::string Base = std::filesystem::path(NomBaseCourante).stem().string();
  std::string Ligne = "R\xE9paration de la base \"" + Base + "\" (v." +
                      FormaterVersion(VersionBaseCourante, 4, false, GP_Serveur, true) + ") par " +
                      FormaterVersion(VersionProgramme(), 4, true, GP_Serveur, true) +
                      " effectu\xE9"
                      "e le " +
                      FormaterDateHeure("ddddd", Instant) + " \xE0 " + FormaterDateHeure("tt", Instant) +
                      " :";
  std::string Texte = Ligne + "\r\n" + std::string(Ligne.size(), '-') + "\r\n";
  for (uint32_t Genre = 0; Genre < NombreGenresDefauts; ++Genre)
    if (GEtat.Defauts & BitDefaut(Genre)) Texte += "\t" + std::string(NomsDefautsVerification[Genre]);
  return Texte + "\r\n";
}

void RapportReparation() {
  TCommandeEmpilee Commande(CodeRapportReparation);
  EcrireJournalErreurs(TexteRapportReparation());
}

// ---- Family 0x26 ----------------------------------------------------------------------------------

namespace {

// A repair changes courses and resources of every kind: it needs every right to modify them.
bool PeutReparer() {
  IDroitsRequete& D = DroitsRequete();
  return D.PeutModifierCours() && D.PeutSupprimerCours() && D.PeutModifierProf() && D.PeutModifierDiplome() &&
         D.PeutModifierTD() && D.PeutModifierSalle();
}

}  // namespace

bool TCommandesVerificationBase::ExecuterCommandeVerificationBase(uint32_t Requete, uint32_t, uint32_t Taille,
                                                                  const void* Parametre) {
  switch (Requete) {
    case CodeVerifierBase: {
      // Both bytes are read before anything runs: a short request is refused with no trace of a run.
      TLecteurRequete Lecteur(Parametre, Taille);
      const uint8_t Mode = Lecteur.Octet();
      std::vector<uint32_t>* Destination = Lecteur.Octet() != 0 ? &ListeDefautsCours : nullptr;
      if (Mode > 2 || GEtat.EnCours) return false;
      if (Mode == 0 && !PeutReparer()) {
        TCommandeEmpilee Commande(CodeVerifierBase);
        RepondreRequete(CodeVerifierBase, 0, {}, false);
        return false;
      }
      return VerifierBase(Mode, false, Destination);
    }
    case CodeRapportReparation:
      RapportReparation();
      return true;
    default:
      return false;
  }
}

namespace {
TCommandesVerificationBase GCommandes;
ICommandesVerificationBase* GCommandesAvant = nullptr;
}  // namespace

void InitialiserUniteVerificationBase() {
  GEtat = {};
  GCommandesAvant = EnregistrerCommandesVerificationBase(&GCommandes);
}

void FinaliserUniteVerificationBase() {
  EnregistrerCommandesVerificationBase(GCommandesAvant);
  GCommandesAvant = nullptr;
  GEtat = {};
}

#include "base/VerificationBase.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/ConsoleBase.h"
#include "base/JournalErreurs.h"
#include "base/VersionProgramme.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Memoire.h"
#include "runtime/VxStream.h"
#include "runtime/Xi.h"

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

// ---- The course test --------------------------------------------------------------------------

TypeCours& C() {
  return TableCours.Ligne();
}

// A correction of the current course, written through (the stamping is suspended for the run).
void EcrireCoursCourant() {
  TableCours.Modifier(static_cast<uint32_t>(C().Ident));
}

bool EstPlace(const TypeCours& K) {
  return EstEtatPlace(K.Etat);
}

// 4. Duration.
void TesterDuree() {
  if (C().Duree > 0 && C().Duree <= NombrePlacesParJour) return;
  SignalerDefaut(GD_DureeInvalide, CD_Cours, true);
  if (!GEtat.Reparer) return;
  C().Duree = C().Duree <= 0 ? NombrePasParHeure : NombrePlacesParJour;
  EcrireCoursCourant();
}

// 5. Protection of a course that is not a piece.
void TesterProtection() {
  if (C().GenreCours == GC_Piece || C().Proprietaire[0] != 0 || C().ModeAcces == 0) return;
  SignalerDefaut(GD_ProtectionInvalide, CD_Cours, true);
  if (!GEtat.Reparer) return;
  C().ModeAcces = 0;
  EcrireCoursCourant();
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
  if (!GEtat.Reparer) return;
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
    if (GEtat.Reparer) {
      C().Place = PlaceNonPlacee;
      EcrireCoursCourant();
    }
  }
  if (C().Etat != Fusion) {
    SignalerDefaut(GD_EtatPereInvalide, CD_Cours, true);
    if (GEtat.Reparer) {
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
void Corriger(T TypeCours::*Champ, const T& Valeur, uint32_t Genre) {
  if (C().*Champ == Valeur) return;
  SignalerDefaut(Genre, CD_Cours, true);
  if (!GEtat.Reparer) return;
  C().*Champ = Valeur;
  EcrireCoursCourant();
}

// 7.1. The weeks of a simple course or a piece lie in weeks 1 to 52 and hold its placed weeks.
void TesterSemainesHorsAnnee() {
  Corriger(&TypeCours::SemainesPlacees, C().SemainesPlacees & DomaineToutesSemaines, GD_DomaineCoursInvalide);
  Corriger(&TypeCours::Semaines, C().Semaines & DomaineToutesSemaines, GD_DomainePotentielInvalide);
  Corriger(&TypeCours::Semaines, C().Semaines | C().SemainesPlacees, GD_DomainePotentielInvalide);
}

// 7.2. The weeks, the number of weeks and the week modes of a simple course agree. In the
// verify-only modes each test reads the row as it stands, uncorrected.
void TesterSemainesCoursSimple() {
  if (C().ModeSemaines != 2 && Nombre(C().Semaines) < C().NombreSemaines)
    Corriger(&TypeCours::NombreSemaines, Nombre(C().Semaines), GD_NombreSeancesInvalide);
  if (C().ModeSemaines == 2 && !C().Flottant) {
    if (Nombre(C().SemainesPlacees) == C().NombreSemaines)
      Corriger(&TypeCours::ModeSemaines, uint8_t{1}, GD_FractionnementInvalide);
    else
      Corriger(&TypeCours::Flottant, uint8_t{1}, GD_MobiliteInvalide);
  }
  if (C().Flottant) {
    if (EstPlace(C())) {
      Corriger(&TypeCours::NombreSemaines, Nombre(C().SemainesPlacees), GD_NombreSeancesInvalide);
    } else {
      Corriger(&TypeCours::SemainesPlacees, TypeDomaine{}, GD_DomaineCoursInvalide);
      Corriger(&TypeCours::NombreSemaines, std::clamp(C().NombreSemaines, 1, 999), GD_NombreSeancesInvalide);
    }
    return;
  }
  if (!C().SemainesPlacees.EstVide() || C().Semaines.EstVide())
    Corriger(&TypeCours::Semaines, C().SemainesPlacees, GD_DomainePotentielInvalide);
  else
    Corriger(&TypeCours::SemainesPlacees, C().Semaines, GD_DomaineCoursInvalide);
  Corriger(&TypeCours::NombreSemaines, Nombre(C().SemainesPlacees), GD_NombreSeancesInvalide);
}

void TesterCours(uint32_t Cours) {
  void* T = TableCours.Magasin();
  if (!XiAllerA(T, Cours)) return;  // deleted by an earlier correction
  TesterDuree();
  TesterProtection();
  if (C().GenreCours == GC_Parent) {
    TesterPlaceEtatParent();
    XiAllerA(T, Cours);
  } else {
    TesterPlaceEtat();
    TesterSemainesHorsAnnee();
    if (C().GenreCours == GC_Simple) TesterSemainesCoursSimple();
  }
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

// 4. Every course through the course test; mode 2 stops after the first course found defective.
void TesterTousLesCours() {
  for (const uint32_t N : CoursDansLOrdre()) {
    TesterCours(N);
    if (!GEtat.Continuer && DefautTrouve()) return;
  }
}

void ExecuterTests() {
  EffacerDefautsCours();
  TesterTousLesCours();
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
    if (Liste) Reponse = ListeEnReferences(*Liste);
    RepondreRequete(CodeVerifierBase, Trouve ? 1 : 0, Reponse, false);
  }
  return Trouve;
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
      TLecteurRequete Lecteur(Parametre, Taille);
      uint8_t Mode = 0;
      std::vector<uint32_t> Liste;
      std::vector<uint32_t>* Destination = &ListeDefautsCours;
      if (Lecteur.Taille() != 0) {
        Mode = Lecteur.Octet();
        Destination = Lecteur.Octet() != 0 ? &Liste : nullptr;
      }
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

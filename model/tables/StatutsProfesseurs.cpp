#include "model/tables/StatutsProfesseurs.h"

#include <algorithm>
#include <cmath>

#include "model/tables/ChampsDisque.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeStatutProfesseur> TableStatutsProfesseurs(CT_STP);

namespace {

uint8_t GTampon[TailleLigneStatutProfesseur];

TypeStatutProfesseur& Courant() { return TableStatutsProfesseurs.Ligne(); }
void* Magasin() { return TableStatutsProfesseurs.Magasin(); }

bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeStatutProfesseur& S = Courant();
  S = TypeStatutProfesseur{};
  S.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(S.Nom, Tampon + DecalageStatutNom, LongueurNomStatut);
  S.Quotite = LireLE<int32_t>(Tampon + DecalageStatutQuotite);
  S.T1 = LireLE<int32_t>(Tampon + DecalageStatutT1);
  S.ForfaitT2 = LireLE<int32_t>(Tampon + DecalageStatutForfaitT2);
  S.T3 = LireLE<int32_t>(Tampon + DecalageStatutT3);
  S.ParDefaut = Tampon[DecalageStatutParDefaut];
  S.QuotiteHebdo = LireLE<int32_t>(Tampon + DecalageStatutQuotiteHebdo);
  S.MaxT1Semaine = LireLE<int32_t>(Tampon + DecalageStatutMaxT1Semaine);
  S.MaxT1Cycle = LireLE<int32_t>(Tampon + DecalageStatutMaxT1Cycle);
  S.DomaineApplication = LireDomaineSemaines(Tampon + DecalageStatutDomaine);
  if (S.DomaineApplication.EstVide()) S.DomaineApplication = DomaineStatutNeuf;
  return true;
}

// A status of a base older than 5.0.3 (48 bytes, then 68 whose last bytes are not read): no flat T2
// allowance, weekly quota nor T1 maxima yet; the new row's values stand for them.
bool ConvertirLectureAncienne(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeStatutProfesseur& S = Courant();
  S = TypeStatutProfesseur{};
  S.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(S.Nom, Tampon + DecalageStatutNom, LongueurNomStatut);
  S.Quotite = LireLE<int32_t>(Tampon + 32);
  S.T1 = LireLE<int32_t>(Tampon + 36);
  S.T3 = LireLE<int32_t>(Tampon + 40);
  S.ParDefaut = Tampon[44];
  S.QuotiteHebdo = QuotiteHebdoStatutNeuf;
  S.DomaineApplication = DomaineStatutNeuf;
  return true;
}
constexpr TTableUniteBase::TypeDispositionAncienne Anciennes[] = {{{3, 1, 6}, 48, ConvertirLectureAncienne},
                                                                  {{5, 0, 3}, 68, ConvertirLectureAncienne}};

bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeStatutProfesseur& S = Courant();
  CopierChaineCourte(Tampon + DecalageStatutNom, S.Nom, LongueurNomStatut);
  EcrireLE<int32_t>(Tampon + DecalageStatutQuotite, S.Quotite);
  EcrireLE<int32_t>(Tampon + DecalageStatutT1, S.T1);
  EcrireLE<int32_t>(Tampon + DecalageStatutForfaitT2, S.ForfaitT2);
  EcrireLE<int32_t>(Tampon + DecalageStatutT3, S.T3);
  Tampon[DecalageStatutParDefaut] = S.ParDefaut;
  EcrireLE<int32_t>(Tampon + DecalageStatutQuotiteHebdo, S.QuotiteHebdo);
  EcrireLE<int32_t>(Tampon + DecalageStatutMaxT1Semaine, S.MaxT1Semaine);
  EcrireLE<int32_t>(Tampon + DecalageStatutMaxT1Cycle, S.MaxT1Cycle);
  std::copy(std::begin(S.DomaineApplication.Octets), std::end(S.DomaineApplication.Octets),
            Tampon + DecalageStatutDomaine);
  S.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The walk of ChercherStatutProfesseurProche.
struct TypeRechercheProche {
  double Rapport;
  double Ecart;  // the distance to beat
  uint32_t Trouve = 0;
};

bool ComparerAuProche(void* Argument) {
  auto& R = *static_cast<TypeRechercheProche*>(Argument);
  const double Ecart = std::fabs(RapportStatutProfesseur() * 10000 - R.Rapport);
  if (Ecart < R.Ecart) {
    R.Ecart = Ecart;
    R.Trouve = TableStatutsProfesseurs.NumeroCourant();
  }
  return Ecart == 0;
}

}  // namespace

void LibererTableStatutsProfesseurs() { TableStatutsProfesseurs.Liberer(); }

void CreerTableStatutsProfesseurs() {
  if (!TableStatutsProfesseurs.Creer(3)) return;
  TableStatutsProfesseurs.DefinirIndex(IndexIdentStatut, false, offsetof(TypeStatutProfesseur, Ident), 4,
                                       ComparerEntier);
  TableStatutsProfesseurs.DefinirIndex(IndexNomStatut, true, offsetof(TypeStatutProfesseur, Nom),
                                       LongueurNomStatut + 1, ComparerChainesCourtes);
  TableStatutsProfesseurs.DefinirIndex(IndexDefautStatut, false, offsetof(TypeStatutProfesseur, ParDefaut), 1,
                                       ComparerOctet);
}

void EmpilerStatutProfesseurCourant() { TableStatutsProfesseurs.Empiler(); }
void DepilerStatutProfesseurCourant() { TableStatutsProfesseurs.Depiler(); }

bool TrouverStatutProfesseur(uint32_t Ident) {
  return TableStatutsProfesseurs.TrouverIdent(IndexIdentStatut, offsetof(TypeStatutProfesseur, Ident), Ident);
}

bool TrouverStatutProfesseurParDefaut() {
  if (!TableStatutsProfesseurs.Existe()) return false;
  Courant().ParDefaut = 1;
  XiChercher(Magasin(), IndexDefautStatut);
  return XiResultat == XiCleEgale;
}

bool EstNomStatutProfesseurParDefaut(std::string_view Nom) {
  return std::any_of(std::begin(StatutsParDefaut), std::end(StatutsParDefaut),
                     [&](const TypeStatutParDefaut& S) { return S.Nom == Nom; });
}

int64_t ResteStatutProfesseur() {
  if (!TableStatutsProfesseurs.Existe()) return 0;
  const TypeStatutProfesseur& S = Courant();
  return int64_t{S.Quotite} - S.T1 - S.T3 - S.ForfaitT2;
}

double RapportStatutProfesseur() {
  if (!TableStatutsProfesseurs.Existe() || Courant().T1 <= 0) return 0;
  return static_cast<double>(ResteStatutProfesseur()) / Courant().T1;
}

int64_t ArrondirSelonStatutProfesseur(int32_t Valeur) {
  // The default rounding mode rounds halves to even. Figures from a file may make the product leave
  // the integers: it is held at their bounds.
  constexpr double Borne = 9.2e18;
  return static_cast<int64_t>(std::clamp(std::nearbyint(Valeur * RapportStatutProfesseur()), -Borne, Borne));
}

uint32_t ChercherStatutProfesseurProche(double Rapport) {
  TypeRechercheProche R{Rapport, Rapport};
  TableStatutsProfesseurs.Parcourir(ComparerAuProche, &R);
  return R.Trouve;
}

bool TrouverStatutProfesseurProche(double Rapport) {
  const uint32_t Numero = ChercherStatutProfesseurProche(Rapport == 0 ? RapportStatutDeReference : Rapport);
  return Numero != 0 && XiAllerA(Magasin(), Numero);
}

bool CreerStatutProfesseur(std::string_view Nom, int32_t Quotite, int32_t T1, int32_t T3) {
  return TableStatutsProfesseurs.CreerLigne(CM_CREER_STATUT_PROFESSEUR, [&](TypeStatutProfesseur& S) {
    EcrireChaineCourte(S.Nom, LongueurNomStatut, Nom);
    S.Quotite = Quotite;
    S.T1 = T1;
    S.T3 = T3;
    S.QuotiteHebdo = QuotiteHebdoStatutNeuf;
    S.DomaineApplication = DomaineStatutNeuf;
  });
}

bool ModifierDefautStatutProfesseur(uint8_t ParDefaut) {
  if (TableStatutsProfesseurs.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR);
  Courant().ParDefaut = ParDefaut;
  const bool Succes = TableStatutsProfesseurs.Modifier(static_cast<uint32_t>(Courant().Ident));
  DepilerCommande();
  return Succes;
}

void DefinirStatutProfesseurParDefaut(uint32_t Enregistrement) {
  if (Enregistrement == 0 || !TableStatutsProfesseurs.Existe()) return;
  EmpilerStatutProfesseurCourant();
  if (XiAllerA(Magasin(), Enregistrement)) {
    if (TrouverStatutProfesseurParDefaut()) ModifierDefautStatutProfesseur(0);
    if (XiAllerA(Magasin(), Enregistrement)) ModifierDefautStatutProfesseur(1);
  }
  DepilerStatutProfesseurCourant();
}

void CreerStatutsProfesseurParDefaut() {
  EmpilerCommande(CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT);
  for (const TypeStatutParDefaut& S : StatutsParDefaut) CreerStatutProfesseur(S.Nom, S.Quotite, S.T1, S.T3);
  EmpilerStatutProfesseurCourant();
  const bool DefautPresent = TrouverStatutProfesseurParDefaut();
  DepilerStatutProfesseurCourant();
  if (!DefautPresent) DefinirStatutProfesseurParDefaut(ChercherStatutProfesseurProche(RapportStatutDeReference));
  DepilerCommande();
}

bool CompleterStatutsProfesseursApresLecture() {
  return CompleterTableApresLecture(CreerStatutsProfesseurParDefaut);
}

void InscrireStatutsProfesseurs() {
  TableStatutsProfesseurs.Inscrire(".STP", GTampon, TailleLigneStatutProfesseur, ConvertirLecture, ConvertirEcriture,
                                   CompleterStatutsProfesseursApresLecture, TrouverStatutProfesseur, Anciennes);
}

void InitialiserUniteStatutsProfesseurs() {
  TracerModule("Initialisation du module StatutsProfesseurs.");
  TableStatutsProfesseurs.Demarrer();
}

void FinaliserUniteStatutsProfesseurs() {
  TracerModule("Finalisation du module StatutsProfesseurs.");
  TableStatutsProfesseurs.Arreter();
}

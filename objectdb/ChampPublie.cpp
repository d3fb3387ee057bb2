/*
 * Builds and traces the descriptors from which tables make their champs. The property's
 * description lives in TProprietePubliee, and this class adds the reference settings and the owned
 * access path. The constructor that takes a path and SetInfosAcces both keep the description's
 * stored flag in step with the path, while InitialiserDepuisInfo starts again from the class's own
 * property table with no path.
 */
#include "objectdb/ChampPublie.h"

#include "runtime/Unites.h"

namespace {
// A Boolean as the numeric text of the trace.
std::string_view BooleenNumerique(bool Valeur) { return Valeur ? "-1" : "0"; }
}  // namespace

TChampPublie::TChampPublie(const TClasse* ClasseProprietaire, std::string_view Libelle, std::string_view NomDuType,
                           TTypeKind Type, const TClasse* Classe, bool Stockee)
    : TProprietePubliee(ClasseProprietaire, Libelle, NomDuType, Type, Classe, Stockee) {}

// The base is initialised before the members, so the test of InfosAcces sees the path before it is
// moved into FInfosAcces. With Stockee true and a path given, the description receives false.
TChampPublie::TChampPublie(const TClasse* ClasseProprietaire, std::string_view Libelle, std::string_view NomDuType,
                           TTypeKind Type, const TClasse* Classe, bool Stockee, bool ReferenceIndexee,
                           bool ReferenceNulle, TypeRegleSuppressionReference RegleSuppressionReference,
                           std::unique_ptr<TInfosAcces> InfosAcces)
    : TProprietePubliee(ClasseProprietaire, Libelle, NomDuType, Type, Classe, Stockee && !InfosAcces),
      FReferenceIndexee(ReferenceIndexee),
      FReferenceNulle(ReferenceNulle),
      FRegleSuppressionReference(RegleSuppressionReference),
      FInfosAcces(std::move(InfosAcces)) {}

TChampPublie::~TChampPublie() = default;

void TChampPublie::SetInfosAcces(std::unique_ptr<TInfosAcces> Valeur) {
  if (Valeur == FInfosAcces) return;
  FInfosAcces = std::move(Valeur);
  // Initialiser is run again with the descriptor's own values; only the last argument, the stored
  // flag, is forced to false.
  Initialiser(ClasseProprietaire(), Libelle(), NomDuType(), Type(), GetClasse(), false);
}

void TChampPublie::InitialiserDepuisInfo(const TClasse* ClasseProprietaire, const TypeInfoPropriete& Info) {
  TProprietePubliee::InitialiserDepuisInfo(ClasseProprietaire, Info);
  // These values differ from those of a newly constructed descriptor, which has False, False and
  // RSR_Suppression, so they must be set each time a description is read from the class.
  FReferenceIndexee = true;
  FReferenceNulle = true;
  FRegleSuppressionReference = RSR_ValeurParDefaut;
  FInfosAcces.reset();
}

std::string TChampPublie::TracerProprietes(TCustomTraceur* Traceur) const {
  if (!GetTracable()) return {};
  if (!Traceur) Traceur = TraceurParDefaut();
  std::string Texte = TProprietePubliee::TracerProprietes(Traceur);
  Texte += Traceur->TracerValeur("ReferenceIndexee", BooleenNumerique(FReferenceIndexee));
  Texte += Traceur->TracerValeur("ReferenceNulle", BooleenNumerique(FReferenceNulle));
  Texte += Traceur->TracerValeur("RegleSuppressionReference",
                                 TChaineType::TexteRegleSuppression(FRegleSuppressionReference));
  // This line appears only for a computed champ, so the number of lines in the trace varies.
  if (FInfosAcces) Texte += Traceur->TracerValeur("InfosAcces", FInfosAcces->Decrire());
  return Texte;
}

void InitialiserUniteChampPublie() {
  TracerModule("Initialisation du module ChampPublie.");
  EnregistrerClasseSerialisable<TChampPublie>();
}

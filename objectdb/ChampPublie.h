// Published champs: the descriptors from which a table makes its champs.
//
// An article class declares its champs by its published properties (containers/
// ProprietesPubliees.h). Each has a descriptor, TChampPublie: the property's description plus the
// settings of a reference champ and, for a computed champ, its access path, which the descriptor
// owns. The referential keeps one list of descriptors per article class
// (objectdb/ListeChampsPublies.h); a table makes one champ per descriptor. Only the property's
// description is saved: the four champ settings are not.
#pragma once

#include <memory>

#include "containers/ProprietesPubliees.h"
#include "objectdb/InfosAcces.h"
#include "objectdb/TypeDBNoyau.h"

class TChampPublie : public TProprietePubliee {
  KY_CLASSE(TChampPublie, TProprietePubliee)
 public:
  // An empty descriptor (the factory's, read back): the four settings at their zero value.
  TChampPublie() = default;
  // The description only; the four settings at their zero value.
  TChampPublie(const TClasse* ClasseProprietaire, std::string_view Libelle, std::string_view NomDuType,
               TTypeKind Type, const TClasse* Classe, bool Stockee);
  // The description and the four settings; the descriptor owns InfosAcces and, when it is set, is
  // not stored.
  TChampPublie(const TClasse* ClasseProprietaire, std::string_view Libelle, std::string_view NomDuType,
               TTypeKind Type, const TClasse* Classe, bool Stockee, bool ReferenceIndexee, bool ReferenceNulle,
               TypeRegleSuppressionReference RegleSuppressionReference, std::unique_ptr<TInfosAcces> InfosAcces);
  ~TChampPublie() override;

  // A reference champ keeps a back-reference index.
  bool ReferenceIndexee() const { return FReferenceIndexee; }
  // A reference champ accepts the null reference.
  bool ReferenceNulle() const { return FReferenceNulle; }
  // What deleting a designated article does to this champ.
  TypeRegleSuppressionReference RegleSuppressionReference() const { return FRegleSuppressionReference; }
  // The access path of a computed champ; null for a stored champ.
  const TInfosAcces* InfosAcces() const { return FInfosAcces.get(); }

  // The three settings of a reference champ, for an article class that declares its own
  // (TOperationsClasseArticle::ListeChampsPublies).
  void SetReglesReference(bool ReferenceIndexee, bool ReferenceNulle, TypeRegleSuppressionReference Regle) {
    FReferenceIndexee = ReferenceIndexee;
    FReferenceNulle = ReferenceNulle;
    FRegleSuppressionReference = Regle;
  }

  bool EstCalcule() const { return FInfosAcces != nullptr; }
  // Replaces the access path (the former one is freed) and marks the champ not stored; nothing when
  // Valeur is the current path.
  void SetInfosAcces(std::unique_ptr<TInfosAcces> Valeur);

  // The description's lines, then "ReferenceIndexee" and "ReferenceNulle" ("-1" for True, "0" for
  // False), "RegleSuppressionReference" (the rule's name) and, for a computed champ, "InfosAcces"
  // with the path's short description (empty). Nothing while not traceable.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;

 protected:
  // The description read from the class's table, then ReferenceIndexee and ReferenceNulle True,
  // RSR_ValeurParDefaut and no path.
  void InitialiserDepuisInfo(const TClasse* ClasseProprietaire, const TypeInfoPropriete& Info) override;

 private:
  bool FReferenceIndexee = false;
  bool FReferenceNulle = false;
  TypeRegleSuppressionReference FRegleSuppressionReference = RSR_Suppression;
  std::unique_ptr<TInfosAcces> FInfosAcces;
};

// Registers TChampPublie by class name.
void InitialiserUniteChampPublie();

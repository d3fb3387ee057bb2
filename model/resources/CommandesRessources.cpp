#include "model/resources/CommandesRessources.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Ensembles.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsRessources.h"

namespace {

TypeRessource& Courante() {
  return TableRessources.Ligne();
}

constexpr std::string_view ProprietaireParDefaut = "SPR";

// The right to modify resources of kind Genre; a group needs none.
bool DroitDuGenre(uint8_t Genre) {
  IDroitsRequete& Droits = DroitsRequete();
  if (Genre == GR_Professeur) return Droits.PeutModifierProf();
  if (Genre == GR_Classe) return Droits.PeutModifierDiplome();
  if (EstPartie(Genre)) return Droits.PeutModifierTD();
  if (Genre == GR_Salle) return Droits.PeutModifierSalle();
  return true;
}

struct TypeChampTexte {
  uint32_t Code;
  size_t Decalage;
  uint32_t Largeur;
  bool Professeur;    // teachers only
  bool RefusVrai;     // refused: True
  bool InchangeVrai;  // unchanged: True without writing
};
constexpr TypeChampTexte ChampsTextes[] = {
    {CM_MODIFIER_NOM_RESSOURCE, offsetof(TypeRessource, Nom), LongueurNomRessource, false, false, true},
    {CM_MODIFIER_CODE_RESSOURCE, offsetof(TypeRessource, Code), LongueurCodeRessource, false, false, true},
    {CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, offsetof(TypeRessource, MotDePasse), LongueurMotDePasseRessource, true,
     false, false},
    {CM_MODIFIER_PRENOM_RESSOURCE, offsetof(TypeRessource, Prenom), LongueurPrenomRessource, true, true, true},
    {CM_MODIFIER_EMAIL_RESSOURCE, offsetof(TypeRessource, Email), LongueurEmailRessource, true, false, false},
    {CM_MODIFIER_NOMJF_RESSOURCE, offsetof(TypeRessource, NomJeuneFille), LongueurNomJeuneFilleRessource, true, false,
     false},
    {CM_MODIFIER_ADRESSE1_RESSOURCE, offsetof(TypeRessource, Adresse1), LongueurAdresseRessource, true, false, false},
    {CM_MODIFIER_ADRESSE2_RESSOURCE, offsetof(TypeRessource, Adresse2), LongueurAdresseRessource, true, false, false},
    {CM_MODIFIER_CODEPOSTAL_RESSOURCE, offsetof(TypeRessource, CodePostal), LongueurCodePostalRessource, true, false,
     false},
    {CM_MODIFIER_TELPORTABLE_RESSOURCE, offsetof(TypeRessource, TelPortable), LongueurTelephoneRessource, true, false,
     false},
    {CM_MODIFIER_TELFIXE_RESSOURCE, offsetof(TypeRessource, TelFixe), LongueurTelephoneRessource, true, false, false},
};

struct TypeChampValeur {
  uint32_t Code;
  size_t Decalage;
  bool Octet;
  bool Professeur;  // teachers only
};
constexpr TypeChampValeur ChampsValeurs[] = {
    {CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, offsetof(TypeRessource, MaxHeuresJour), false, false},
    {CM_MODIFIER_MAXHEURESHEBDO_RESSOURCE, offsetof(TypeRessource, MaxHeuresHebdo), false, false},
    {CM_MODIFIER_HORS_ENSEIGNEMENT_RESSOURCE, offsetof(TypeRessource, HorsEnseignement), true, false},
    {CM_MODIFIER_NOMBRE_MOIS_RESSOURCE, offsetof(TypeRessource, NombreMois), false, true},
    {CM_MODIFIER_MODE_CALCUL_HS_RESSOURCE, offsetof(TypeRessource, ModeCalculHS), true, true},
    {CM_MODIFIER_QUOTITE_MENSUELLE_RESSOURCE, offsetof(TypeRessource, QuotiteMensuelle), false, true},
    {CM_MODIFIER_QUOTITE_T1MAX_HEBDO_RESSOURCE, offsetof(TypeRessource, QuotiteT1MaxHebdo), false, true},
    {CM_MODIFIER_QUOTITE_T1MAX_CYCLE_RESSOURCE, offsetof(TypeRessource, QuotiteT1MaxCycle), false, true},
};

template <class C, size_t N>
const C* ChampDe(const C (&Champs)[N], uint32_t Code) {
  for (const C& Champ : Champs)
    if (Champ.Code == Code) return &Champ;
  return nullptr;
}
uint8_t* Adresse(TypeRessource& R, size_t Decalage) {
  return reinterpret_cast<uint8_t*>(&R) + Decalage;
}

// The kind and the right of a field on the current resource.
bool Admis(bool Professeur) {
  if (TableRessources.NumeroCourant() == 0) return false;
  const uint8_t Genre = Courante().Genre;
  return (!Professeur || Genre == GR_Professeur) && DroitDuGenre(Genre);
}

// A set form: nothing (True) for an empty set; otherwise pushes Code, runs Changer on the current row
// of each member whose kind's right the user has (the others skipped), answers status True with an
// empty set and pops. Answers whether the last member treated was modified.
template <class F>
bool ChangerEnsemble(CodeCommandeModification Code, const std::vector<uint32_t>& Ressources, F&& Changer) {
  if (Ressources.empty()) return true;
  EmpilerCommande(Code);
  bool Dernier = false;
  SurChaqueLigne(TableRessources, Ressources, [&](uint32_t) {
    if (DroitDuGenre(Courante().Genre)) Dernier = TableRessources.ModifierLigne(Code, Changer);
    return Dernier;
  });
  RepondreEnsemble(Code, {});
  DepilerCommande();
  return Dernier;
}

}  // namespace

bool ModifierTexteRessource(uint32_t Code, std::string_view Texte) {
  const TypeChampTexte* C = ChampDe(ChampsTextes, Code);
  if (!C || TableRessources.NumeroCourant() == 0) return false;
  if (!Admis(C->Professeur)) return C->RefusVrai;
  const std::string_view Valeur = Texte.substr(0, C->Largeur);
  if (C->InchangeVrai && VueChaineCourte(Adresse(Courante(), C->Decalage), C->Largeur) == Valeur) return true;
  const bool Modifiee = TableRessources.ModifierLigne(static_cast<CodeCommandeModification>(Code), [&](TypeRessource& R) {
    EcrireChaineCourte(Adresse(R, C->Decalage), C->Largeur, Valeur);
  });
  if (Modifiee && (Code == CM_MODIFIER_NOM_RESSOURCE || Code == CM_MODIFIER_CODE_RESSOURCE))
    ModifierNomsRelationsRessources(TableRessources.NumeroCourant());
  return Modifiee;
}

bool ModifierValeurRessource(uint32_t Code, int32_t Valeur) {
  const TypeChampValeur* C = ChampDe(ChampsValeurs, Code);
  if (!C || !Admis(C->Professeur)) return false;
  return TableRessources.ModifierLigne(static_cast<CodeCommandeModification>(Code), [&](TypeRessource& R) {
    if (C->Octet)
      *Adresse(R, C->Decalage) = static_cast<uint8_t>(Valeur);
    else
      std::memcpy(Adresse(R, C->Decalage), &Valeur, sizeof Valeur);
  });
}

bool ModifierEffectifSaisiRessource(int32_t Effectif) {
  if (!Admis(false)) return false;
  if (Courante().EffectifSaisi == Effectif) return true;
  if (Courante().Genre == GR_Salle && RessourceCouranteInaccessible()) return false;
  const bool Modifiee = TableRessources.ModifierLigne(CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE,
                                                     [Effectif](TypeRessource& R) { R.EffectifSaisi = Effectif; });
  const uint8_t Genre = Courante().Genre;
  if (Modifiee && (Genre == GR_Classe || EstPartie(Genre))) RecalculerEffectifsGroupesDe(TableRessources.NumeroCourant());
  return Modifiee;
}

bool ModifierProprietaireRessource(std::string_view Proprietaire) {
  if (!Admis(false)) return false;
  return TableRessources.ModifierLigne(CM_MODIFIER_PROPRIETAIRE_RESSOURCE, [Proprietaire](TypeRessource& R) {
    EcrireChaineCourte(R.Proprietaire, Proprietaire.empty() ? ProprietaireParDefaut : Proprietaire);
  });
}

bool ModifierProtectionRessource(uint8_t Protection, std::string_view Proprietaire) {
  if (!Admis(false) || Courante().Genre != GR_Salle) return false;
  return TableRessources.ModifierLigne(CM_MODIFIER_PROTECTION_RESSOURCE, [&](TypeRessource& R) {
    R.Protection = Protection;
    if (!Proprietaire.empty())
      EcrireChaineCourte(R.Proprietaire, Proprietaire);
    else if (R.Proprietaire[0] == 0)
      EcrireChaineCourte(R.Proprietaire, ProprietaireParDefaut);
  });
}

bool ExecuterCommandeRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const auto SurLaRessource = [Valeur](auto&& Operation) {
    return TableRessources.AppliquerDIdent(TrouverRessource, Valeur, Operation);
  };
  const auto LireRessources = [&Lecteur] { return EnregistrementsEnsemble(Lecteur.Ensemble(), RessourceDIdent); };
  const auto Code = static_cast<CodeCommandeModification>(Requete);
  if (const TypeChampTexte* C = ChampDe(ChampsTextes, Requete)) {
    const std::string Texte = Lecteur.ChaineCourte(C->Largeur);
    return SurLaRessource([&] { return ModifierTexteRessource(Requete, Texte); });
  }
  if (const TypeChampValeur* C = ChampDe(ChampsValeurs, Requete)) {
    const int32_t V = C->Octet ? Lecteur.Octet() : Lecteur.Entier();
    return SurLaRessource([&] { return ModifierValeurRessource(Requete, V); });
  }
  switch (Requete) {
    case CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE: {
      const int32_t Effectif = Lecteur.Entier();
      return SurLaRessource([&] { return ModifierEffectifSaisiRessource(Effectif); });
    }
    case CM_MODIFIER_DATE_RESSOURCE: {
      const std::span<const uint8_t> Date = Lecteur.Bloc(sizeof(TypeRessource::Date));
      return SurLaRessource([&] {
        return Admis(true) && TableRessources.ModifierLigne(Code, [&](TypeRessource& R) {
                 std::memcpy(R.Date, Date.data(), sizeof R.Date);
               });
      });
    }
    case CM_MODIFIER_PROPRIETAIRE_RESSOURCE: {
      const std::string Proprietaire = Lecteur.ChaineCourte(LongueurProprietaireRessource);
      return SurLaRessource([&] { return ModifierProprietaireRessource(Proprietaire); });
    }
    case CM_MODIFIER_PROTECTION_RESSOURCE: {
      const uint8_t Protection = Lecteur.Octet();
      const std::string Proprietaire = Lecteur.ChaineCourte(LongueurProprietaireRessource);
      return SurLaRessource([&] { return ModifierProtectionRessource(Protection, Proprietaire); });
    }
    case CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES:
    case CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES:
    case CM_MODIFIER_EFFECTIF_DU_TABLEAU_RESSOURCES: {
      const int32_t V = Lecteur.Entier();
      return ChangerEnsemble(Code, LireRessources(), [Code, V](TypeRessource& R) {
        (Code == CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES   ? R.MaxHeuresJour
         : Code == CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES ? R.MaxHeuresHebdo
                                                         : R.EffectifSaisi) = V;
      });
    }
    case CM_MODIFIER_PROPRIO_DU_TABLEAU_RESSOURCE: {
      // The code as given, empty too.
      const std::string Proprietaire = Lecteur.ChaineCourteEntiere(LongueurProprietaireRessource, true);
      return ChangerEnsemble(Code, LireRessources(),
                             [&](TypeRessource& R) { EcrireChaineCourte(R.Proprietaire, Proprietaire); });
    }
    case CM_EFFACER_IDENTIFIANT_TABLEAU_RESSOURCE:
      return ChangerEnsemble(Code, LireRessources(), [](TypeRessource& R) { R.Identifiant[0] = 0; });
    default:
      return false;
  }
}

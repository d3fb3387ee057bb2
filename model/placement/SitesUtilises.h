// The sites a course uses while it is placed, who uses them, and the journeys that touch them.
//
// The site rules (model/placement/ContraintesSites.h) ask, for the course being placed and for each
// other course of a resource, which sites it is on in which weeks, through which room and relation,
// and which journeys lead from those sites to others. These small objects answer that; they are made
// for one computation and freed by it: a set owns its used sites, a used site with users owns their
// list, the journeys own their entries.
//
// A site row 0 stands for a missing site: the sets count it as the default site (`SiteParDefaut`).
//
// Main thread only, within one computation.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "containers/Associations.h"
#include "runtime/Domaine.h"
#include "runtime/Objet.h"

class TSites;
class TListeUsedSite;

// ---- Used sites -------------------------------------------------------------------------------------

// A site row and the weeks it is used on.
class TUsedSite : public TObjetInterfacable {
  KY_CLASSE_FABRIQUE(TUsedSite, TObjetInterfacable, nullptr)
 public:
  TUsedSite(uint32_t Site, const TypeDomaineHebdomadaire& Semaines) : FSite(Site), FSemaines(Semaines) {}

  uint32_t Site() const { return FSite; }
  const TypeDomaineHebdomadaire& Semaines() const { return FSemaines; }

  // Weeks := weeks ∪ Semaines; Relation and Ressource name the user (a room and its relation with the
  // course), which only the variant with users keeps.
  virtual void AjouterSemaines(const TypeDomaineHebdomadaire& Semaines, uint32_t Relation, uint32_t Ressource);
  virtual int32_t NombreUtilisateurs() const { return 0; }
  // The room and its relation through which the site is used; 0 when not told.
  virtual uint32_t Ressource() const { return 0; }
  virtual uint32_t Relation() const { return 0; }
  // The next user entry after Position (start with -1): False with Position -1 and no entry at the end.
  virtual bool UtilisateurSuivant(int32_t& Position, const TUsedSite*& Entree) const;

  // The weeks cut to Semaines (the users' too).
  virtual void Restreindre(const TypeDomaineHebdomadaire& Semaines) { FSemaines = FSemaines & Semaines; }

 protected:
  uint32_t FSite;
  TypeDomaineHebdomadaire FSemaines;
};

// A used site with the one room and relation through which it is used.
class TUsedSiteAvecUtilisateur : public TUsedSite {
  KY_CLASSE_FABRIQUE(TUsedSiteAvecUtilisateur, TUsedSite, nullptr)
 public:
  TUsedSiteAvecUtilisateur(uint32_t Site, const TypeDomaineHebdomadaire& Semaines, uint32_t Relation,
                           uint32_t Ressource)
      : TUsedSite(Site, Semaines), FRelation(Relation), FRessource(Ressource) {}
  uint32_t Ressource() const override { return FRessource; }
  uint32_t Relation() const override { return FRelation; }

 private:
  uint32_t FRelation;
  uint32_t FRessource;
};

// A list of used sites, owning them or not.
class TListeUsedSite {
 public:
  explicit TListeUsedSite(bool Proprietaire) : FProprietaire(Proprietaire) {}
  ~TListeUsedSite();
  TListeUsedSite(const TListeUsedSite&) = delete;
  TListeUsedSite& operator=(const TListeUsedSite&) = delete;

  // Adds the entry (taken over when the list owns its entries).
  void Ajouter(TUsedSite* Entree) { FEntrees.push_back(Entree); }
  int32_t Nombre() const { return static_cast<int32_t>(FEntrees.size()); }
  TUsedSite* Element(int32_t i) const { return FEntrees[static_cast<size_t>(i)]; }
  // The next non-empty entry after Position (start with -1); False with Position -1 at the end.
  bool Suivant(int32_t& Position, const TUsedSite*& Entree) const;

 private:
  bool FProprietaire;
  std::vector<TUsedSite*> FEntrees;
};

// A used site that remembers every room and relation through which it is used.
class TUsedSiteAvecUtilisateurs : public TUsedSite {
  KY_CLASSE_FABRIQUE(TUsedSiteAvecUtilisateurs, TUsedSite, nullptr)
 public:
  using TUsedSite::TUsedSite;
  // The weeks, and one more user entry of those weeks (none for weeks left empty).
  void AjouterSemaines(const TypeDomaineHebdomadaire& Semaines, uint32_t Relation, uint32_t Ressource) override;
  int32_t NombreUtilisateurs() const override { return FUtilisateurs ? FUtilisateurs->Nombre() : 0; }
  bool UtilisateurSuivant(int32_t& Position, const TUsedSite*& Entree) const override;
  void Restreindre(const TypeDomaineHebdomadaire& Semaines) override;

 private:
  std::unique_ptr<TListeUsedSite> FUtilisateurs;  // made with the first user
};

// ---- Sets of used sites -----------------------------------------------------------------------------

using TypeActionUsedSite = void (*)(const TUsedSite& Site, void* Argument);

// The sites used over a set of weeks, one entry per site row, in site-row order.
class TUsedSites : public TObjetInterfacable {
  KY_CLASSE_FABRIQUE(TUsedSites, TObjetInterfacable, nullptr)
 public:
  TUsedSites(const TSites& Sites, const TypeDomaineHebdomadaire& Semaines);
  ~TUsedSites() override = default;

  // Adds the site and weeks of another used site (with its users for the variant with users), cut to
  // Filtre and to the set's weeks.
  virtual void AjouterUsedSite(const TUsedSite& Site, const TypeDomaineHebdomadaire& Filtre = DomaineTout());
  // Adds site row Site (0: the default site) on Semaines cut to the set's weeks, used through Relation
  // and Ressource; nothing when no week is left.
  virtual void AjouterSite(uint32_t Site, const TypeDomaineHebdomadaire& Semaines, uint32_t Relation,
                           uint32_t Ressource);
  // An empty set of the same class over the same facade, on Semaines.
  virtual std::unique_ptr<TUsedSites> Nouveau(const TypeDomaineHebdomadaire& Semaines) const;

  // The other's weeks and entries added to this set, which is answered.
  TUsedSites& Fusionner(const TUsedSites& Autre);
  // A new set of the same class holding both.
  std::unique_ptr<TUsedSites> FusionnerCopie(const TUsedSites& Autre) const;

  const TSites& Sites() const { return *FSites; }
  uint32_t SiteParDefaut() const { return FSiteParDefaut; }
  const TypeDomaineHebdomadaire& Semaines() const { return FSemaines; }
  int32_t Nombre() const { return FSitesUtilises.NombrePaires(); }
  // The entry of site row Site (0: the default site), null when none.
  const TUsedSite* Chercher(uint32_t Site) const;
  // The entry at Position, 0 to Nombre() - 1, in site-row order.
  const TUsedSite& Element(int32_t Position) const;
  // Its entries, in a list that does not own them.
  std::unique_ptr<TListeUsedSite> Liste() const;
  void Parcourir(TypeActionUsedSite Action, void* Argument) const;
  TypeDomaineHebdomadaire UnionSemaines() const;
  // Each site's weeks cut to Semaines, the sites left without weeks dropped; the set's weeks become
  // the union of the sites'.
  void Restreindre(const TypeDomaineHebdomadaire& Semaines);
  // A new set holding Autre and, for each site of this one, its weeks outside Autre's union.
  std::unique_ptr<TUsedSites> Retirer(const TUsedSites& Autre) const;
  // Resultat := a new set of the same class holding, for each pair of distinct sites whose weeks meet
  // within Semaines, the second one on the shared weeks; its weeks the union of the shared weeks.
  // True when it is not empty.
  bool SitesEnConflit(const TypeDomaineHebdomadaire& Semaines, std::unique_ptr<TUsedSites>& Resultat) const;
  // Ok := no two sites share a week. True only when at most one site is used.
  bool Verifier(bool& Ok) const;

  static constexpr TypeDomaineHebdomadaire DomaineTout() {
    return TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin, TypeDomaineHebdomadaire::SemaineMax);
  }

 protected:
  // The entry of site row Site, made when missing (no weeks yet).
  TUsedSite& Entree(uint32_t Site);
  virtual TUsedSite* NouvelleEntree(uint32_t Site, const TypeDomaineHebdomadaire& Semaines, uint32_t Relation,
                                    uint32_t Ressource) const;
  uint32_t SiteReel(uint32_t Site) const { return Site == 0 ? FSiteParDefaut : Site; }

  const TSites* FSites;
  uint32_t FSiteParDefaut;
  TypeDomaineHebdomadaire FSemaines;
  TAssociationCardinalObjet FSitesUtilises{true};  // site row to its `TUsedSite`, owned
};

// The set whose entries remember their users.
class TUsedSitesAvecUtilisateurs : public TUsedSites {
  KY_CLASSE_FABRIQUE(TUsedSitesAvecUtilisateurs, TUsedSites, nullptr)
 public:
  using TUsedSites::TUsedSites;
  // Copies every user entry of Site (or the plain site when it has none).
  void AjouterUsedSite(const TUsedSite& Site, const TypeDomaineHebdomadaire& Filtre = DomaineTout()) override;
  std::unique_ptr<TUsedSites> Nouveau(const TypeDomaineHebdomadaire& Semaines) const override;

 protected:
  TUsedSite* NouvelleEntree(uint32_t Site, const TypeDomaineHebdomadaire& Semaines, uint32_t Relation,
                            uint32_t Ressource) const override;
};

// ---- Journeys ---------------------------------------------------------------------------------------

// A journey between a used site and another site, with its code (model/placement/Sites.h).
class TUsedTrajetSite : public TObjetInterfacable {
  KY_CLASSE_FABRIQUE(TUsedTrajetSite, TObjetInterfacable, nullptr)
 public:
  TUsedTrajetSite(uint32_t Site1, uint32_t Site2, int32_t Code) : FSite1(Site1), FSite2(Site2), FCode(Code) {}
  uint32_t Site1() const { return FSite1; }
  uint32_t Site2() const { return FSite2; }
  int32_t Code() const { return FCode; }

  virtual bool EstInterdit() const { return false; }
  // Its time in places of the grid; 0 here.
  virtual int32_t DureeEnPlaces() const { return 0; }
  // What the journey forbids: in days or in weeks; False with 0 and 0 here.
  virtual bool Regle(int32_t& Jours, int32_t& Semaines) const;

 private:
  uint32_t FSite1, FSite2;
  int32_t FCode;
};

// A journey of code 0 or more: its minutes as places, code × steps per hour div 60, at most a day.
class TUsedTrajetSiteDuree : public TUsedTrajetSite {
  KY_CLASSE_FABRIQUE(TUsedTrajetSiteDuree, TUsedTrajetSite, nullptr)
 public:
  using TUsedTrajetSite::TUsedTrajetSite;
  int32_t DureeEnPlaces() const override;
};

// A journey of negative code: forbidden; -n gives n days, the three lowest codes 1, 2 and 4 weeks.
class TUsedTrajetSiteInterdit : public TUsedTrajetSite {
  KY_CLASSE_FABRIQUE(TUsedTrajetSiteInterdit, TUsedTrajetSite, nullptr)
 public:
  using TUsedTrajetSite::TUsedTrajetSite;
  bool EstInterdit() const override { return true; }
  bool Regle(int32_t& Jours, int32_t& Semaines) const override;
};

// The kinds and directions of the journeys kept.
inline constexpr int32_t TrajetDuree = 0, TrajetInterdit = 1;
inline constexpr int32_t TrajetArrivant = 0, TrajetPartant = 1;

// The journeys that leave (direction 1) or reach (direction 0) the sites of a set, by kind, keyed by
// (used site, other site); and the week margins the forbidden ones ask for on each side.
class TUsedTrajetsSites : public TObjetInterfacable {
  KY_CLASSE_FABRIQUE(TUsedTrajetsSites, TObjetInterfacable, nullptr)
 public:
  // Filled at once through `TSites::RemplirTrajets`.
  TUsedTrajetsSites(const TSites& Sites, const TUsedSites& Utilises);

  // Stores a journey found by `RemplirTrajets`: Site is the used site, Autre the other one.
  void Ajouter(int32_t Sens, uint32_t Site, uint32_t Autre, int32_t Code);

  const TUsedTrajetSite* Trajet(int32_t Genre, int32_t Sens, uint32_t Site, uint32_t Autre) const;
  int32_t NombreTrajets(int32_t Genre) const;
  int32_t Marge(int32_t Sens) const { return FMarges[static_cast<size_t>(Sens & 1)]; }
  // Resultat := Semaines, each run widened by the margin of direction 0 before it and of direction 1
  // after it, within weeks 1 to 52; unchanged when both margins are 0 or Semaines is empty or whole.
  void ElargirSemaines(const TypeDomaineHebdomadaire& Semaines, TypeDomaineHebdomadaire& Resultat) const;

  const TUsedSites& Utilises() const { return *FUtilises; }

 private:
  using TypeCle = std::pair<uint32_t, uint32_t>;
  const TUsedSites* FUtilises;
  std::array<std::map<TypeCle, std::unique_ptr<TUsedTrajetSite>>, 4> FTrajets;  // [kind × 2 + direction]
  std::array<int32_t, 4> FNombres{};
  std::array<int32_t, 2> FMarges{};
};

/*
 * Implements a base as a name, a flag and a state, while its tables are known only to the
 * referential: listing, visiting, copying and destroying them are calls to TReferentiel that pass
 * the base itself. CreerTable asks ClasseTable for the table class, has the table built against
 * this base and passes it through AdopterTable, which lets go of the smart pointer. TableDeClasse
 * and NombreTables both read the list that TablesDeClasse obtains.
 */
#include "objectdb/Base.h"

#include <stdexcept>

#include "objectdb/Article.h"
#include "objectdb/CustomTable.h"
#include "objectdb/Referentiel.h"
#include "objectdb/Table.h"
#include "runtime/Unites.h"

TBase::TBase(std::string Nom, bool Indicateur) : FIndicateur(Indicateur), FNom(std::move(Nom)) {}

TBase::~TBase() {
  // The state changes before the tables are freed, so code that reads Etat during the removal
  // already sees EI_Detruite.
  FEtat = EI_Detruite;
  TReferentiel::SupprimerBase(this);
}

const TClasse* TBase::ClasseTable(const TClasse&) const { return &ClasseDe<TTable>(); }

TTable* TBase::CreerTable(const TClasse& ClasseArticle) {
  const TClasse* Classe = ClasseTable(ClasseArticle);
  if (!Classe) throw std::logic_error(std::string(NomClasse()) + ".CreerTable : pas de classe de table");
  return static_cast<TTable*>(AdopterTable(TTable::Creer(*Classe, ClasseArticle, this, true, TTable::CapaciteParDefaut)));
}

void TBase::OperationSansNom() {}

void TBase::Ecrire(IFormatter& Formatter, const TClasse*) {
  Formatter.EcrireChaine(FNom);
  Formatter.EcrireBooleen(FIndicateur);
}

void TBase::Lire(IFormatter& Formatter, const TClasse*) {
  // Both values are read into locals before either member changes, so a stream that ends after the
  // name leaves the base as it was.
  std::string Nom = TMethodesLectureFlux::LireChaine(Formatter);
  const bool Indicateur = TMethodesLectureFlux::LireBooleen(Formatter);
  FNom = std::move(Nom);
  FIndicateur = Indicateur;
}

void TBase::Assigner(const TBase& Source, bool SansTables) {
  // The tables are copied first: if that throws, the name and the flag still have their former
  // values.
  if (!SansTables) TReferentiel::CopierBase(const_cast<TBase*>(&Source), this);
  FNom = Source.FNom;
  FIndicateur = Source.FIndicateur;
}

void TBase::CreerArticlesParDefaut() {
  TCreerArticlesParDefaut Creer;
  Traiter(Creer);
}

int32_t TCreerArticlesParDefaut::Traiter(TObjetInterfacable* Instance) {
  // An instance that is not a TTable is skipped, and answering 0 lets the visit go on to the next
  // one.
  if (auto* Table = dynamic_cast<TTable*>(Instance)) Table->CreerArticlesParDefaut();
  return 0;
}

std::string TBase::TracerProprietes(TCustomTraceur*) const { return {}; }

std::string TBase::TracerContenu(bool, TCustomTraceur*) const { return {}; }

std::string TBase::Tracer(bool Complet, TCustomTraceur* Traceur) const {
  if (!GetTracable()) return {};
  if (!Complet) return Decrire();
  TTracerInstance Tracer(true, false, Traceur);
  Traiter(Tracer);
  return {};
}

std::string TBase::Decrire() const {
  if (!GetTracable()) return {};
  return std::string(NomClasse()) + " contenant " + std::to_string(NombreTables()) + " tables(s)";
}

std::unique_ptr<TListeObjetsInterfacable> TBase::TablesDeClasse(const TClasse& ClasseArticle) const {
  return TReferentiel::TablesDeClasse(ClasseArticle, const_cast<TBase*>(this));
}

TCustomTable* TBase::TableDeClasse(const TClasse& ClasseArticle) const {
  const std::unique_ptr<TListeObjetsInterfacable> Tables = TablesDeClasse(ClasseArticle);
  // Two matches, for instance a table of the class and one of a descendant, give null just as no
  // match does.
  return Tables->Nombre() == 1 ? static_cast<TCustomTable*>(Tables->Element(0)) : nullptr;
}

int32_t TBase::NombreTables() const { return TablesDeClasse(ClasseDe<TArticle>())->Nombre(); }

int32_t TBase::Traiter(TCustomTraiterInstance& Traitement) const {
  return TReferentiel::Traiter(Traitement, const_cast<TBase*>(this));
}

TCustomTable* TBase::AdopterTable(std::unique_ptr<TCustomTable> Table) {
  if (!Table) return nullptr;
  // The check comes before the release, while the smart pointer can still free the table during
  // the throw.
  if (Table->Base() != this) throw std::logic_error("TBase.AdopterTable : table d'une autre base");
  return Table.release();
}

void InitialiserUniteBase() {
  TracerModule("Initialisation du module Base.");
  EnregistrerClasseSerialisable<TBase>();
}

/*
 * Keeps the table of civilities and an in-memory table of disciplines. Registration hands the
 * store its row converters, post-load routine and find routine, so loaded rows pass through the
 * table's single working record, which also serves as search key. Client requests enter by the
 * dispatcher, which positions the table by identifier and then runs an operation on the current
 * row. Operations therefore depend on a shared current position, and helpers that move it put it
 * back. Deletion first hands the teachers over through a routine installed from outside.
 */
#include "model/tables/Civilites.h"

#include <memory>
#include <utility>

#include "model/resources/ParcoursRessources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/VerificateurNetXi.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeCivilite> TableCivilites(CT_CIV);
void* TableDisciplines = nullptr;

namespace {

// The civilities' verifier: every row is sound.
class TVerificateurCivilites : public TVerificateurNetXi {
  KY_CLASSE_FABRIQUE(TVerificateurCivilites, TVerificateurNetXi, nullptr)
 public:
  using TVerificateurNetXi::TVerificateurNetXi;
  bool VerifierArticle(TErreur*&) override { return true; }
};

// One disk row, handed over at registration as the buffer the two converters read from and write
// to.
uint8_t GTamponCivilites[TailleLigneCivilite];
std::unique_ptr<TVerificateurCivilites> GVerificateurCivilites;
TypeReporterReferences GReporterProfesseursCivilites = nullptr;

// The default labels of the current language, after the empty one.
std::string LibelleParDefaut(std::string_view Cle) {
  // The cut must match the one made when a label is stored, since protection compares the two
  // texts exactly: a text "Madame" becomes "Madam" on both sides.
  std::string Texte = TraduireCle(Cle);
  if (Texte.size() > LongueurLibelleCivilite) Texte.resize(LongueurLibelleCivilite);
  return Texte;
}

TypeCivilite& CiviliteCourante() { return TableCivilites.Ligne(); }

// Fills the working record from a disk row. It is reset first so that nothing of the preceding row
// remains, and the length byte is clamped: a row claiming 9 characters yields 5. A deletion has
// nothing to convert.
bool ConvertirLectureCivilites(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  CiviliteCourante() = TypeCivilite{};
  CiviliteCourante().Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(CiviliteCourante().Libelle, Tampon, LongueurLibelleCivilite);
  return true;
}

// Besides filling the disk row, this stores the slot identifier in the working record. The
// identifier is not part of the 6 bytes on disk, so memory takes it from the slot here and at
// reading.
bool ConvertirEcritureCivilites(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  CopierChaineCourte(Tampon, CiviliteCourante().Libelle, LongueurLibelleCivilite);
  CiviliteCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

// The record of the civility with the empty label, 0 when no row has it (then the teachers get no
// civility rather than the first label in index order); the current row stays current.
uint32_t ChercherCiviliteVide() {
  // The search key is the working record itself, so blanking it to look for the empty label
  // overwrites the current row's image. This guard restores the position on every return.
  TRetourPosition Retour(TableCivilites);
  CiviliteCourante() = TypeCivilite{};
  XiChercher(TableCivilites.Magasin(), IndexLibelleCivilite);
  return XiResultat == XiCleEgale ? TableCivilites.NumeroCourant() : 0;
}

// Adapts the signature for the registration and the dispatcher. An identifier above 0x7FFFFFFF
// turns negative here and is refused as not found.
bool TrouverCiviliteNumero(uint32_t Ident) { return TrouverCivilite(static_cast<int32_t>(Ident)); }

}  // namespace

void LibererTableCivilites() { TableCivilites.Liberer(); }

void CreerTableCivilites() {
  if (!TableCivilites.Creer(2)) return;
  // The key spans the length byte and the 5 characters, 6 bytes in all. The zeros kept after a
  // short text make equal labels equal over the whole field.
  TableCivilites.DefinirIndex(IndexLibelleCivilite, true, offsetof(TypeCivilite, Libelle),
                              LongueurLibelleCivilite + 1, ComparerChainesCourtes);
  TableCivilites.DefinirIndex(IndexIdentCivilite, false, offsetof(TypeCivilite, Ident), 4, ComparerEntier);
}

void EmpilerCiviliteCourante() { TableCivilites.Empiler(); }
void DepilerCiviliteCourante() { TableCivilites.Depiler(); }

bool TrouverCivilite(int32_t Ident) {
  if (Ident <= 0 || !TableCivilites.Existe()) return false;
  // The default rows are also known by their record numbers, which no identifier (a multiple of 6)
  // can be.
  if (Ident > 5)
    return TableCivilites.TrouverIdent(IndexIdentCivilite, offsetof(TypeCivilite, Ident), static_cast<uint32_t>(Ident));
  // Noted before the move so that a missing record leaves the former row current.
  const uint32_t Avant = TableCivilites.NumeroCourant();
  if (XiAllerA(TableCivilites.Magasin(), static_cast<uint32_t>(Ident))) return true;
  XiAllerA(TableCivilites.Magasin(), Avant);
  return false;
}

std::string LibelleCivilite(uint32_t Enregistrement) {
  if (!TableCivilites.Existe() || Enregistrement == 0) return {};
  EmpilerCiviliteCourante();
  std::string Libelle;
  // The text is copied into a string before the pop, because the view points into the working
  // record, which the pop gives back to the former row.
  if (XiAllerA(TableCivilites.Magasin(), Enregistrement))
    Libelle = std::string(VueChaineCourte(CiviliteCourante().Libelle, LongueurLibelleCivilite));
  DepilerCiviliteCourante();
  return Libelle;
}

bool CiviliteCouranteProtegee() {
  if (TableCivilites.NumeroCourant() == 0) return false;
  const std::string Libelle(VueChaineCourte(CiviliteCourante().Libelle, LongueurLibelleCivilite));
  if (Libelle.empty()) return true;
  // The comparison is exact although the index ignores case: with a default "Mme", a row labelled
  // "mme" is not protected, yet it blocks the creation of "Mme".
  for (const std::string_view Cle : ClesCivilitesParDefaut)
    if (Libelle == LibelleParDefaut(Cle)) return true;
  return false;
}

bool CreerCivilite(std::string_view Libelle) {
  return TableCivilites.CreerLigne(CM_CREER_CIVILITE, [&](TypeCivilite& C) {
    EcrireChaineCourte(C.Libelle, LongueurLibelleCivilite, Libelle);
  });
}

void CreerCivilitesParDefaut() {
  EmpilerCommande(CM_CREER_CIVILITES_PAR_DEFAUT);
  // The empty civility comes first, so in a new table it precedes the translated ones. Results are
  // ignored: a label already present is refused and the following ones are still tried.
  CreerCivilite("");
  for (const std::string_view Cle : ClesCivilitesParDefaut) CreerCivilite(LibelleParDefaut(Cle));
  DepilerCommande();
}

// Ligne must give 6 readable bytes; its length byte is clamped like that of a row from a file.
bool ModifierCivilite(const uint8_t* Ligne) {
  return TableCivilites.ModifierLigne(CM_MODIFIER_CIVILITE, [Ligne](TypeCivilite& C) {
    CopierChaineCourte(C.Libelle, Ligne, LongueurLibelleCivilite);
  });
}

bool ModifierNomCivilite(std::string_view Libelle) {
  return TableCivilites.ModifierLigne(CM_MODIFIER_NOM_CIVILITE, [Libelle](TypeCivilite& C) {
    EcrireChaineCourte(C.Libelle, LongueurLibelleCivilite, Libelle);
  });
}

// Compares record numbers, not identifiers, in the resources' civility field.
bool CiviliteNommee(uint32_t Enregistrement) { return RessourceNommant(&TypeRessource::Civilite, Enregistrement); }

bool SupprimerCiviliteCourante() {
  const uint32_t Supprimee = TableCivilites.NumeroCourant();
  if (Supprimee == 0 || CiviliteCouranteProtegee()) return false;
  EmpilerCommande(CM_SUPPRIMER_CIVILITE);
  // The references move first, and a failure there skips the deletion, so no teacher is left
  // naming a deleted record. The row is deleted by its noted number, whatever row is current by
  // then. The replacement can't be the deleted row, since an empty label is protected and was
  // refused above.
  const bool Succes =
      ReporterReferences(GReporterProfesseursCivilites, CiviliteNommee, Supprimee, ChercherCiviliteVide()) &&
      TableCivilites.SupprimerEnregistrement(Supprimee);
  DepilerCommande();
  return Succes;
}

void SupprimerToutesCivilites() {
  EmpilerCommande(CM_SUPPRIMER_TOUTES_CIVILITES);
  // A walk ends at the first action answering True, which a successful deletion does; the wrapper
  // keeps it going through the remaining rows.
  TableCivilites.Parcourir(SansArreter<SupprimerCiviliteCourante>, nullptr);
  DepilerCommande();
}

TypeReporterReferences DefinirReportCiviliteProfesseurs(TypeReporterReferences Reporter) {
  return std::exchange(GReporterProfesseursCivilites, Reporter);
}

bool ExecuterCommandeCivilites(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_CIVILITES_PAR_DEFAUT:
      CreerCivilitesParDefaut();
      return true;
    case CM_CREER_CIVILITE:
      return CreerCivilite(Lecteur.ChaineCourte(LongueurLibelleCivilite));
    case CM_MODIFIER_CIVILITE: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneCivilite).data();
      // Valeur names the row as the find routine understands it, so 1 to 5 reach rows by record
      // number here too.
      return TableCivilites.AppliquerDIdent(TrouverCiviliteNumero, Valeur, [Ligne] { return ModifierCivilite(Ligne); });
    }
    case CM_MODIFIER_NOM_CIVILITE: {
      const std::string Libelle = Lecteur.ChaineCourte(LongueurLibelleCivilite);
      return TableCivilites.AppliquerDIdent(TrouverCiviliteNumero, Valeur,
                                            [&Libelle] { return ModifierNomCivilite(Libelle); });
    }
    case CM_SUPPRIMER_CIVILITE:
      return TableCivilites.AppliquerDIdent(TrouverCiviliteNumero, Valeur, SupprimerCiviliteCourante);
    case CM_SUPPRIMER_TOUTES_CIVILITES:
      SupprimerToutesCivilites();
      return true;
    default:
      return false;
  }
}

bool CompleterCivilitesApresLecture() { return CompleterTableApresLecture(CreerCivilitesParDefaut); }

void InscrireCivilites() {
  const int32_t Numero = TableCivilites.Inscrire(".CIV", GTamponCivilites, TailleLigneCivilite,
                                                 ConvertirLectureCivilites, ConvertirEcritureCivilites,
                                                 CompleterCivilitesApresLecture, TrouverCiviliteNumero);
  // The verifier is attached by the number the registration answers, so the table has to be
  // registered first.
  RemplacerVerificateur(GVerificateurCivilites, Numero);
}

void LibererTableDisciplines() { XiLiberer(TableDisciplines); }

void CreerTableDisciplines() {
  LibererTableDisciplines();
  XiCreer(TableDisciplines, 0, static_cast<int32_t>(sizeof(TypeDiscipline)), 2);
  if (!TableDisciplines) return;
  // The store pointer is also the address of its working record, and key parts are given as
  // addresses inside it. They hold only for this store, so the indexes are defined again after
  // each creation.
  auto* Ligne = static_cast<uint8_t*>(TableDisciplines);
  XiDefinirIndex(TableDisciplines, IndexCodeDiscipline, 1, true);
  XiDefinirPartieCle(TableDisciplines, IndexCodeDiscipline, 1, Ligne + offsetof(TypeDiscipline, Code),
                     LongueurChampDiscipline + 1, ComparerChainesCourtes);
  XiDefinirIndex(TableDisciplines, IndexIdentDiscipline, 1, false);
  XiDefinirPartieCle(TableDisciplines, IndexIdentDiscipline, 1, Ligne + offsetof(TypeDiscipline, Ident), 4,
                     ComparerEntier);
}

void InitialiserUniteCivilites() {
  TracerModule("Initialisation du module Civilites.");
  TableCivilites.Demarrer();
  TableDisciplines = nullptr;
}

void FinaliserUniteCivilites() {
  TracerModule("Finalisation du module Civilites.");
  // The verifier goes before the table it checks is stopped.
  GVerificateurCivilites.reset();
  LibererTableDisciplines();
  TableCivilites.Arreter();
}

/*
 * Carries out client commands on students, on their memberships in classes and parts, and on the
 * links between resources. Three dispatchers read the request's fields in their fixed order, turn
 * identifiers into record numbers and hand over to the operations. Many of those operations act on
 * a table's current row, so the caller must place the table first, and position guards bring it
 * back after a walk or a search. Commands on a set push their code, run an operation for the rows,
 * answer with a set of identifiers where there is one to give, and pop the code. A last pair of
 * functions installs and removes the handlers that move students from a deleted country, place or
 * admission mode to its replacement.
 */
#include "model/resources/CommandesEleves.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <utility>

#include "model/resources/CommandesRessources.h"
#include "model/resources/Eleves.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Ensembles.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"
#include "platform/Casse.h"
#include "runtime/Octets.h"

namespace {

// Used when ModifierChaineEleve puts an owner code in capitals.
constexpr char LocaleCodes[] = "fr";
// The kind of the students' table among the entities of the families.
constexpr uint8_t GenreEntiteEleve = 3;


// Requests name rows by identifier while the operations take record numbers, so sets are
// translated as soon as they are read.
std::vector<uint32_t> LireEleves(TLecteurRequete& Lecteur) {
  return EnregistrementsEnsemble(Lecteur.Ensemble(), ChercherEleve);
}
std::vector<uint32_t> LireRessources(TLecteurRequete& Lecteur) {
  return EnregistrementsEnsemble(Lecteur.Ensemble(), RessourceDIdent);
}
// The signed form is what the answer sets are made of.
int32_t IdentEleve(uint32_t N) {
  return static_cast<int32_t>(LigneEleve(N));
}

// The string field of the students' row for a code, with its width.
struct TypeChampChaine {
  uint32_t Code;
  // A function rather than a member pointer: the fields are arrays of different sizes, whose
  // member pointers have different types and could not share one table column.
  uint8_t* (*Champ)(TypeEleve&);
  uint32_t Largeur;
};
// Instantiated once per field; the array decays to a pointer to its first byte, which loses its
// size, hence the width kept beside it in the table.
template <auto Membre>
uint8_t* ChampDe(TypeEleve& E) {
  return E.*Membre;
}
// ExecuterCommandeEleves looks here before its switch, so a further plain string field needs one
// row here and no case of its own. The identifier is absent because it has its own duplicate test
// in ModifierIdentifiantEleve.
constexpr TypeChampChaine ChampsChaines[] = {
    {CM_MODIFIER_NOM_ELEVE, ChampDe<&TypeEleve::Nom>, LongueurNomEleve},
    {CM_MODIFIER_PRENOM_ELEVE, ChampDe<&TypeEleve::Prenom>, LongueurNomEleve},
    {CM_MODIFIER_NOMJF_ELEVE, ChampDe<&TypeEleve::NomJeuneFille>, LongueurNomEleve},
    {CM_MODIFIER_NUMERONATIONAL_ELEVE, ChampDe<&TypeEleve::NumeroNational>, LongueurNumeroNationalEleve},
    {CM_MODIFIER_EMAIL_ELEVE, ChampDe<&TypeEleve::Email>, LongueurEmailEleve},
    {CM_MODIFIER_CURSUS_ELEVE, ChampDe<&TypeEleve::Cursus>, LongueurCursusEleve},
    {CM_MODIFIER_ADRESSE1_ELEVE, ChampDe<&TypeEleve::Adresse1>, LongueurAdresseEleve},
    {CM_MODIFIER_ADRESSE2_ELEVE, ChampDe<&TypeEleve::Adresse2>, LongueurAdresseEleve},
    {CM_MODIFIER_CODEPOSTAL_ELEVE, ChampDe<&TypeEleve::CodePostal>, LongueurCodePostalEleve},
    {CM_MODIFIER_FIXE_ELEVE, ChampDe<&TypeEleve::Fixe>, LongueurTelephoneEleve},
    {CM_MODIFIER_PORTABLE_ELEVE, ChampDe<&TypeEleve::Portable>, LongueurTelephoneEleve},
    {CM_MODIFIER_PROPRIETAIRE_ELEVE, ChampDe<&TypeEleve::Proprietaire>, LongueurProprietaireEleve},
};
// Null means the code is not a plain string field, which the dispatcher takes as a sign to try the
// next table.
const TypeChampChaine* ChampChaine(uint32_t Code) {
  for (const TypeChampChaine& C : ChampsChaines)
    if (C.Code == Code) return &C;
  return nullptr;
}

// The reference field of the students' row for a code, with the test that a record is a row of its
// table.
struct TypeChampReference {
  uint32_t Code;
  uint32_t TypeEleve::*Champ;
  // Gives 0 for a record that is not a row, which is how ModifierReferenceEleve refuses it.
  int32_t (*Ident)(uint32_t);
  uint32_t (*Chercher)(uint32_t);
};
// Birth place and town are two fields over the same table of places, so deleting a place has to
// treat both, as ReporterLieu does.
const TypeChampReference ChampsReferences[] = {
    {CM_MODIFIER_LIEU_ELEVE, &TypeEleve::LieuNaissance, IdentLieu, ChercherLieu},
    {CM_MODIFIER_VILLE_ELEVE, &TypeEleve::Ville, IdentLieu, ChercherLieu},
    {CM_MODIFIER_PAYS_ELEVE, &TypeEleve::Pays, IdentPays, ChercherPays},
    {CM_MODIFIER_MODALITEADMISSION_ELEVE, &TypeEleve::ModaliteAdmission, IdentModaliteAdmission,
     ChercherModaliteAdmission},
};
const TypeChampReference* ChampReference(uint32_t Code) {
  for (const TypeChampReference& C : ChampsReferences)
    if (C.Code == Code) return &C;
  return nullptr;
}

// The change shape on the current student under the right to modify students.
template <class F>
bool ModifierEleve(uint32_t Code, F&& Changer) {
  // Works on whichever student is current: callers place TableEleves first, through an identifier,
  // a walk or SurChaqueEleve.
  if (!DroitsRequete().PeutModifierEleve()) return false;
  return TableEleves.ModifierLigne(static_cast<CodeCommandeModification>(Code), std::forward<F>(Changer));
}

// The operation receives the record number, and may also count on that student being current:
// several callers ignore the number and go straight to ModifierEleve.
template <class F>
bool SurChaqueEleve(const std::vector<uint32_t>& Eleves, F&& Operation) {
  return SurChaqueLigne(TableEleves, Eleves, std::forward<F>(Operation));
}

// The students whose field Champ holds record Supprimee take Remplacante, each through its field
// operation (a nested command, written through).
void ReporterChampEleves(uint32_t Code, uint32_t TypeEleve::*Champ, uint32_t Supprimee, uint32_t Remplacante) {
  // Record 0 stands for no reference; without this test every student with an empty field would
  // match and be given the replacement.
  if (!TableEleves.Existe() || Supprimee == 0) return;
  TRetourPosition Retour(TableEleves);
  // The change goes to the current student, so each row is made current before its field is
  // compared. With Supprimee 5 and Remplacante 8, a student holding 5 is asked to take 8 and one
  // holding 6 is left alone; Remplacante 0 empties the field.
  for (const uint32_t N : TableEleves.Tous())
    if (XiAllerA(TableEleves.Magasin(), N) && EleveCourant().*Champ == Supprimee)
      ModifierReferenceEleve(Code, Remplacante);
}
void ReporterPays(uint32_t Supprimee, uint32_t Remplacante) {
  ReporterChampEleves(CM_MODIFIER_PAYS_ELEVE, &TypeEleve::Pays, Supprimee, Remplacante);
}
void ReporterModalite(uint32_t Supprimee, uint32_t Remplacante) {
  ReporterChampEleves(CM_MODIFIER_MODALITEADMISSION_ELEVE, &TypeEleve::ModaliteAdmission, Supprimee, Remplacante);
}
void ReporterLieu(uint32_t Supprimee, uint32_t Remplacante) {
  // The teachers lose it first; one refused keeps it, so the students keep theirs: the place stays.
  RetirerLieuDesProfesseurs(Supprimee);
  // Looks for a resource whose town is still the deleted place, after the teachers were asked to
  // give it up. One is enough to leave both student fields untouched.
  if (RessourceNommant(&TypeRessource::Ville, Supprimee)) return;
  ReporterChampEleves(CM_MODIFIER_LIEU_ELEVE, &TypeEleve::LieuNaissance, Supprimee, Remplacante);
  ReporterChampEleves(CM_MODIFIER_VILLE_ELEVE, &TypeEleve::Ville, Supprimee, Remplacante);
}
// The handlers in force before InstallerReportsEleves, kept so that RetirerReportsEleves can put
// them back.
TypeReporterReferences GPaysAvant = nullptr, GLieuAvant = nullptr, GModaliteAvant = nullptr;

// The resource record of an identifier read from the request, 0 when none.
uint32_t LireRessource(TLecteurRequete& Lecteur) {
  return RessourceDIdent(Lecteur.Cardinal());
}

// Without base parameters the answer is no, so links between classes are then left as they are.
bool LienSelonAutresClasses() {
  return ParametresBase && ParametresBase->LienSelonAutresClasses();
}

// The links of resource record A to classes that share students with it become mandatory.
void RendreObligatoiresVersClasses(uint32_t A) {
  // Linked resources of other kinds are skipped: links between parts of one class are treated by
  // RendreLiensObligatoiresDeClasseCourante.
  for (const uint32_t B : PartiesLieesDe(A)) {
    if (GenreDeRessource(B) != GR_Classe) continue;
    // Fresh sets for each pair, so that the students of one pair cannot mix with those of the
    // next.
    std::set<uint32_t> EA, EB;
    uint8_t Obligatoire = 0;
    if (LienPartieExiste(A, B, Obligatoire) && PartiesOntElevesEnCommun(A, B, EA, EB))
      ModifierObligatoireLienPartie(A, B, 1);
  }
}

}  // namespace

// ---- Students --------------------------------------------------------------------------------------

bool ModifierChaineEleve(uint32_t Code, std::string_view Texte) {
  // A code outside ChampsChaines is refused before any right is looked at or any row touched.
  const TypeChampChaine* C = ChampChaine(Code);
  if (!C) return false;
  // The cut is counted in bytes and comes before the change of case. With a width of 10, a text of
  // 14 bytes keeps its first 10; a shorter one is kept whole.
  std::string Valeur(Texte.substr(0, C->Largeur));
  // Only the owner code changes case. The command that sets the owner on a set of students does
  // not pass here and keeps the case it was given.
  if (Code == CM_MODIFIER_PROPRIETAIRE_ELEVE) Valeur = plateforme::Majuscules1252Locale(Valeur, LocaleCodes);
  return ModifierEleve(Code, [&](TypeEleve& E) { EcrireChaineCourte(C->Champ(E), C->Largeur, Valeur); });
}

bool ModifierDateEleve(double Date) {
  return ModifierEleve(CM_MODIFIER_DATE_ELEVE, [Date](TypeEleve& E) { E.DateNaissance = Date; });
}

bool ModifierReferenceEleve(uint32_t Code, uint32_t Enregistrement) {
  const TypeChampReference* C = ChampReference(Code);
  // Record 0 is accepted and empties the reference; any other must be a row of the field's own
  // table, so that a student never takes a reference to a missing row from here.
  if (!C || (Enregistrement != 0 && C->Ident(Enregistrement) == 0)) return false;
  return ModifierEleve(Code, [&](TypeEleve& E) { E.*C->Champ = Enregistrement; });
}

bool ModifierOctetEleve(uint32_t Code, uint8_t Valeur) {
  // The choice below has two outcomes and would take any other code for the repeat flag, so other
  // codes are turned away first.
  if (Code != CM_MODIFIER_SEXE_ELEVE && Code != CM_MODIFIER_REDOUBLANT_ELEVE) return false;
  return ModifierEleve(Code, [&](TypeEleve& E) { (Code == CM_MODIFIER_SEXE_ELEVE ? E.Sexe : E.Redoublant) = Valeur; });
}

bool ModifierIdentifiantEleve(std::string_view Identifiant) {
  // Tested before the search, so that a caller without the right is refused in the same way
  // whether or not the identifier is taken.
  if (!DroitsRequete().PeutModifierEleve() || TableEleves.NumeroCourant() == 0) return false;
  // Cut before the search, so that the text compared is the text that will be stored. Otherwise
  // two long identifiers with the same beginning could pass the test and end up equal.
  const std::string Texte(Identifiant.substr(0, LongueurIdentifiantEleve));
  // An empty identifier skips the duplicate test: any number of students may have none.
  if (!Texte.empty()) {
    // The search fills the working record: the position's return reloads the row.
    TRetourPosition Retour(TableEleves);
    if (TrouverEleveParIdentifiant(Texte)) return false;
  }
  // Reached after the guard's block has closed, so the student to change is current again.
  return ModifierEleve(CM_MODIFIER_IDENTIFIANT_ELEVE,
                       [&](TypeEleve& E) { EcrireChaineCourte(E.Identifiant, LongueurIdentifiantEleve, Texte); });
}

bool SupprimerEleveCourant(uint8_t Inutilise) {
  if (!DroitsRequete().PeutSupprimerEleve()) return false;
  // The number is kept because the steps below need it whatever they do to the current position.
  const uint32_t Eleve = TableEleves.NumeroCourant();
  if (Eleve == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_ELEVE);
  // Memberships and family relations go before the row itself; in the other order they would for a
  // time name a student that no longer exists.
  SupprimerAppartenancesDeEleve(Eleve, 0, Inutilise);
  SupprimerRelationsFamilleDeEntite(Eleve, GenreEntiteEleve);
  const bool Succes = TableEleves.SupprimerEnregistrement(Eleve);
  DepilerCommande();
  return Succes;
}

bool SupprimerTousLesEleves(uint8_t Inutilise) {
  if (!DroitsRequete().PeutSupprimerEleve()) return false;
  // Pushed before the walk, so that the single deletions are nested in this one command.
  EmpilerCommande(CM_SUPPRIMER_TOUS_LES_ELEVES);
  {
    TRetourPosition Retour(TableEleves);
    // The result of each deletion is not looked at: the command goes on to the defaults and
    // returns true even if a student was refused.
    for (const uint32_t N : TableEleves.Tous())
      if (XiAllerA(TableEleves.Magasin(), N)) SupprimerEleveCourant(Inutilise);
  }
  // Done once the guard has closed, so the position it restores does not override the one the
  // default creation leaves.
  CreerElevesParDefaut();
  DepilerCommande();
  return true;
}

// An empty set succeeds even without the right to delete. Otherwise the answer lists only the
// students whose deletion succeeded, so the client can tell which ones remain.
bool SupprimerElevesDuTableau(const std::vector<uint32_t>& Eleves) {
  if (Eleves.empty()) return true;
  if (!DroitsRequete().PeutSupprimerEleve()) return false;
  std::vector<int32_t> Supprimes;
  EmpilerCommande(CM_SUPPRIMER_ELEVES_DU_TABLEAU);
  SurChaqueEleve(Eleves, [&](uint32_t N) {
    // Noted before the deletion, which frees the identifier.
    const int32_t Ident = IdentEleve(N);
    if (!SupprimerEleveCourant(0)) return false;
    Supprimes.push_back(Ident);
    return true;
  });
  RepondreEnsemble(CM_SUPPRIMER_ELEVES_DU_TABLEAU, Supprimes);
  DepilerCommande();
  // Answered already.
  return false;
}

// ---- Memberships -----------------------------------------------------------------------------------

bool AjouterElevesARessource(const std::vector<uint32_t>& Eleves, uint32_t X) {
  // The answer names all the students given, whatever AjouterEleveARessource said of each one; the
  // return value carries the outcome of the run.
  if (Eleves.empty()) return true;
  EmpilerCommande(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES);
  const bool Dernier = SurChaqueEleve(Eleves, [X](uint32_t E) { return AjouterEleveARessource(E, X); });
  RepondreEnsemble(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, IdentsEnsemble(Eleves, IdentEleve));
  DepilerCommande();
  return Dernier;
}

// Classe 0 takes the students out of their class instead of putting them in one. Unlike
// AjouterElevesARessource, the answer names only the students that changed, and the result is true
// even when none did.
bool ModifierClasseElevesTableau(uint32_t Classe, const std::vector<uint32_t>& Eleves) {
  if (Eleves.empty()) return true;
  std::vector<uint32_t> Changes;
  EmpilerCommande(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES);
  SurChaqueEleve(Eleves, [&](uint32_t E) {
    const bool Change = Classe != 0 ? AjouterEleveARessource(E, Classe)
                                    : SupprimerAppartenancesDeEleve(E, GR_Classe, 0);
    if (Change) Changes.push_back(E);
    return Change;
  });
  RepondreEnsemble(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, IdentsEnsemble(Changes, IdentEleve));
  DepilerCommande();
  return true;
}

void SupprimerElevesDeRessource(const std::vector<uint32_t>& Eleves, uint32_t Ressource, uint8_t Premier) {
  if (Eleves.empty()) return;
  const uint8_t Genre = GenreDeRessource(Ressource);
  // Membership rows are looked for by kind, and only classes and parts are handled here; another
  // kind, or a resource that has none, ends the call before a command is opened.
  if (Genre != GR_Classe && !EstPartie(Genre)) return;
  EmpilerCommande(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE);
  // Both tables are guarded because the removals work on current rows and callers run this for
  // several resources in turn.
  TRetourPosition RetourAppartenances(TableRelationsRessourceEleve);
  TRetourPosition RetourRessources(TableRessources);
  // A student who is not a member gives row 0 and is passed over, so a set may mix members and
  // others.
  for (const uint32_t E : Eleves)
    if (const uint32_t N = AppartenanceDe(Genre, Ressource, E);
        N != 0 && XiAllerA(TableRelationsRessourceEleve.Magasin(), N))
      SupprimerRelationRessourceEleveCourante(Premier, 0);
  DepilerCommande();
}

// ---- Links between parts ---------------------------------------------------------------------------

void RendreLiensObligatoiresDeClasseCourante() {
  // Needs a class as the current resource; RendreLiensObligatoires places it there before each
  // call.
  const uint32_t Classe = TableRessources.NumeroCourant();
  if (Classe == 0) return;
  std::vector<uint32_t> Parties;
  ParcourirPartiesDeClasse(Classe, NoterRessourceCourante, &Parties);
  // With the records in ascending order and j starting after i, each pair is looked at once with
  // the lower record first. Parts 7, 3 and 5 become 3, 5, 7 and give the pairs (3, 5), (3, 7) and
  // (5, 7).
  std::sort(Parties.begin(), Parties.end());
  for (size_t i = 0; i < Parties.size(); ++i)
    for (size_t j = i + 1; j < Parties.size(); ++j) {
      std::set<uint32_t> EA, EB;
      uint8_t Obligatoire = 0;
      // A link becomes mandatory only if it exists already and the two parts share a student; no
      // link is created here.
      if (LienPartieExiste(Parties[i], Parties[j], Obligatoire) &&
          PartiesOntElevesEnCommun(Parties[i], Parties[j], EA, EB))
        ModifierObligatoireLienPartie(Parties[i], Parties[j], 1);
    }
  if (LienSelonAutresClasses()) RendreObligatoiresVersClasses(Classe);
}

void RendreLiensObligatoiresEntreClasses() {
  if (!LienSelonAutresClasses() || !TableLiensPartie.Existe()) return;
  // The pairs are noted first and changed after the walk, so the changes cannot disturb the table
  // being walked or the current row it reads.
  std::vector<std::pair<uint32_t, uint32_t>> Paires;
  {
    TRetourPosition Retour(TableLiensPartie);
    for (const uint32_t N : TableLiensPartie.Tous())
      if (XiAllerA(TableLiensPartie.Magasin(), N) && LienEntreClassesDifferentes(nullptr))
        Paires.emplace_back(TableLiensPartie.Ligne().Ressource1, TableLiensPartie.Ligne().Ressource2);
  }
  for (const auto& [A, B] : Paires) {
    std::set<uint32_t> EA, EB;
    if (PartiesOntElevesEnCommun(A, B, EA, EB)) ModifierObligatoireLienPartie(A, B, 1);
  }
}

void RendreLiensObligatoires() {
  EmpilerCommande(CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES);
  {
    TRetourPosition RetourEleves(TableEleves);
    // The classes are collected before any is treated, because the treatment moves the current
    // resource that the walk depends on.
    std::vector<uint32_t> Classes;
    ParcourirRessourcesDeGenre(GR_Classe, NoterRessourceCourante, &Classes);
    TRetourPosition RetourRessources(TableRessources);
    for (const uint32_t C : Classes) {
      // The move comes first in the test: the row's flag is read only once the table stands on
      // that class. Classes whose links do not follow the students are left out.
      if (!XiAllerA(TableRessources.Magasin(), C) || TableRessources.Ligne().LiensSelonEleves == 0) continue;
      if (NombreElevesDeClasseCourante() > 0) RendreLiensObligatoiresDeClasseCourante();
    }
    // Runs once after all the classes and goes through the links themselves, without looking at
    // the LiensSelonEleves flag tested above.
    RendreLiensObligatoiresEntreClasses();
  }
  DepilerCommande();
}

// Has the form of a walk's callback: Argument points to the record number of the other resource,
// and null links nothing. It returns false whether or not the link was made.
bool LierAvecRessourceCourante(void* Argument) {
  if (Argument) CreerLienPartie(TableRessources.NumeroCourant(), *static_cast<const uint32_t*>(Argument), 0);
  return false;
}

// ---- Dispatchers ------------------------------------------------------------------------------------

bool ExecuterCommandeEleves(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // For commands on one student, Valeur is the student's identifier; the operation runs with that
  // student current. Commands on a set take their students from the parameter block instead.
  const auto SurLEleve = [Valeur](auto&& Operation) {
    return TableEleves.AppliquerDIdent(TrouverEleve, Valeur, Operation);
  };
  if (const TypeChampChaine* C = ChampChaine(Requete)) {
    const std::string Texte = Lecteur.ChaineCourte(C->Largeur);
    return SurLEleve([&] { return ModifierChaineEleve(Requete, Texte); });
  }
  if (const TypeChampReference* C = ChampReference(Requete)) {
    // The request carries an identifier and the field stores a record number. A lookup that gives
    // 0 empties the field, since ModifierReferenceEleve accepts 0.
    const uint32_t Enregistrement = C->Chercher(Lecteur.Cardinal());
    return SurLEleve([&] { return ModifierReferenceEleve(Requete, Enregistrement); });
  }
  switch (Requete) {
    case CM_CREER_ELEVES_PAR_DEFAUT:
      CreerElevesParDefaut();
      return true;
    case CM_CREER_ELEVE: {
      const std::string Nom = Lecteur.ChaineCourteEntiere(LongueurNomEleve, true);
      const std::string Prenom = Lecteur.ChaineCourteEntiere(LongueurNomEleve, true);
      // Four bytes lie between the first name and the date; they must be passed over or the date
      // would be read from the wrong place.
      Lecteur.Bloc(4);
      const double Date = Lecteur.DateHeure();
      return CreerEleve(Nom, Prenom, Date);
    }
    case CM_MODIFIER_DATE_ELEVE: {
      const double Date = Lecteur.DateHeure();
      return SurLEleve([Date] { return ModifierDateEleve(Date); });
    }
    case CM_MODIFIER_SEXE_ELEVE:
    case CM_MODIFIER_REDOUBLANT_ELEVE: {
      const uint8_t Octet = Lecteur.Octet();
      return SurLEleve([&] { return ModifierOctetEleve(Requete, Octet); });
    }
    case CM_MODIFIER_IDENTIFIANT_ELEVE: {
      const std::string Texte = Lecteur.ChaineCourte(LongueurIdentifiantEleve);
      return SurLEleve([&] { return ModifierIdentifiantEleve(Texte); });
    }
    case CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE: {
      // The code precedes the set in the block, so it is read first even though an empty set makes
      // it useless.
      const std::string Code = Lecteur.ChaineCourteEntiere(LongueurProprietaireEleve, true);
      const std::vector<uint32_t> Eleves = LireEleves(Lecteur);
      if (Eleves.empty()) return true;
      if (!DroitsRequete().PeutModifierEleve()) return false;
      // The code as given: no case rule here.
      EmpilerCommande(CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE);
      const bool Dernier = SurChaqueEleve(Eleves, [&](uint32_t) {
        return ModifierEleve(CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE, [&](TypeEleve& E) {
          EcrireChaineCourte(E.Proprietaire, LongueurProprietaireEleve, Code);
        });
      });
      // The answer carries an empty set: it does not say which students were changed.
      RepondreEnsemble(CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE, {});
      DepilerCommande();
      return Dernier;
    }
    case CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE: {
      const std::vector<uint32_t> Eleves = LireEleves(Lecteur);
      if (Eleves.empty()) return true;
      if (!DroitsRequete().PeutModifierEleve()) return false;
      EmpilerCommande(CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE);
      const bool Dernier = SurChaqueEleve(Eleves, [](uint32_t) {
        // A zero first byte is enough to make the string empty. No duplicate search is needed, as
        // empty identifiers may repeat.
        return ModifierEleve(CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE, [](TypeEleve& E) { E.Identifiant[0] = 0; });
      });
      RepondreEnsemble(CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE, {});
      DepilerCommande();
      return Dernier;
    }
    case CM_SUPPRIMER_ELEVE: {
      const uint8_t Inutilise = Lecteur.Octet();
      return SurLEleve([Inutilise] { return SupprimerEleveCourant(Inutilise); });
    }
    case CM_SUPPRIMER_TOUS_LES_ELEVES:
      return SupprimerTousLesEleves(Lecteur.Octet());
    case CM_SUPPRIMER_ELEVES_DU_TABLEAU:
      return SupprimerElevesDuTableau(LireEleves(Lecteur));
    default:
      return false;
  }
}

bool ExecuterCommandeRelationsRessourceEleve(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                             const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATIONSRESSOURCEELEVE_PAR_DEFAUT:
      CreerRelationsRessourceEleveParDefaut();
      return true;
    case CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES: {
      const uint32_t X = LireRessource(Lecteur);
      // Four bytes separate the resource from the set here; CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU
      // has no such gap.
      Lecteur.Bloc(4);
      const std::vector<uint32_t> Eleves = LireEleves(Lecteur);
      return X != 0 && AjouterElevesARessource(Eleves, X);
    }
    case CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES: {
      const uint32_t IdentClasse = Lecteur.Cardinal();
      const std::vector<uint32_t> Eleves = LireEleves(Lecteur);
      const uint32_t Classe = IdentClasse == 0 ? 0 : RessourceDIdent(IdentClasse);
      // Separates "no class" from "unknown class", which both end as record 0. Identifier 0 goes
      // on and takes the students out of their class; an identifier that matches no resource stops
      // here, so a wrong one does not empty anyone's class.
      if (IdentClasse != 0 && Classe == 0) return false;
      return ModifierClasseElevesTableau(Classe, Eleves);
    }
    case CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU: {
      const uint32_t X = LireRessource(Lecteur);
      const std::vector<uint32_t> Eleves = LireEleves(Lecteur);
      if (X == 0) return false;
      EmpilerCommande(CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU);
      SurChaqueEleve(Eleves, [X](uint32_t E) { return AjouterEleveARessource(E, X); });
      RepondreEnsemble(CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU, {});
      DepilerCommande();
      // The answer has been sent by this point, and false is returned whatever the additions gave.
      return false;
    }
    case CM_SUPPRIMER_RELATIONRESSOURCEELEVE: {
      const uint8_t Premier = Lecteur.Octet();
      const uint8_t SupprimerLiens = Lecteur.Octet();
      return TableRelationsRessourceEleve.AppliquerDIdent(TrouverRelationRessourceEleve, Valeur, [&] {
        return SupprimerRelationRessourceEleveCourante(Premier, SupprimerLiens);
      });
    }
    case CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE: {
      const uint8_t Premier = Lecteur.Octet();
      const uint8_t SupprimerLiens = Lecteur.Octet();
      EmpilerCommande(CM_SUPPRIMER_TOUS_LES_RELATIONSRESSOURCEELEVE);
      {
        // The inner block gives the position back before the default rows are created.
        TRetourPosition Retour(TableRelationsRessourceEleve);
        for (const uint32_t N : TableRelationsRessourceEleve.Tous())
          if (XiAllerA(TableRelationsRessourceEleve.Magasin(), N))
            SupprimerRelationRessourceEleveCourante(Premier, SupprimerLiens);
      }
      CreerRelationsRessourceEleveParDefaut();
      DepilerCommande();
      return true;
    }
    case CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE: {
      const uint8_t Premier = Lecteur.Octet();
      // One byte and three passed over put the resource identifier at offset 4.
      Lecteur.Bloc(3);
      const uint32_t Ressource = LireRessource(Lecteur);
      const std::vector<int32_t> Ensemble = Lecteur.Ensemble();
      if (Ressource == 0) return false;
      const std::vector<uint32_t> Eleves = EnregistrementsEnsemble(Ensemble, ChercherEleve);
      if (Eleves.empty()) return true;
      EmpilerCommande(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE);
      // Pushes the same code again inside this command, which is why each of the two functions
      // pops its own.
      SupprimerElevesDeRessource(Eleves, Ressource, Premier);
      // Names every student found from the request, including those who were not members of the
      // resource.
      RepondreEnsemble(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE, IdentsEnsemble(Eleves, IdentEleve));
      DepilerCommande();
      return false;
    }
    case CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES: {
      const uint8_t Drapeau = Lecteur.Octet();
      // Each set comes with its length in bytes, which must be the set's own.
      const std::vector<uint32_t> Eleves = EnregistrementsEnsemble(LireEnsembleBorne(Lecteur), ChercherEleve);
      const std::vector<uint32_t> Ressources = EnregistrementsEnsemble(LireEnsembleBorne(Lecteur), RessourceDIdent);
      if (Eleves.empty() || Ressources.empty()) return true;
      EmpilerCommande(CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES);
      // One pass per resource over the same students; resources that are neither classes nor parts
      // are skipped inside the call.
      for (const uint32_t R : Ressources) SupprimerElevesDeRessource(Eleves, R, 0);
      std::vector<uint8_t> Reponse{Drapeau};
      // The answer is laid out as the flag byte received, the set of students, then an empty set.
      for (const std::vector<int32_t>& E : {IdentsEnsemble(Eleves, IdentEleve), std::vector<int32_t>{}}) {
        const std::vector<uint8_t> Octets = OctetsEnsemble(E, true);
        Reponse.insert(Reponse.end(), Octets.begin(), Octets.end());
      }
      RepondreRequete(CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES, 1, Reponse, false);
      DepilerCommande();
      return true;
    }
    default:
      return false;
  }
}

bool ExecuterCommandeLiensPartie(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // The 12-byte pair: A, B, a byte.
  struct TypePaire {
    uint32_t A, B;
    uint8_t Octet;
  };
  const auto LirePaire = [&Lecteur] {
    // Each read moves the reader forward, so these statements follow the layout of the block. A
    // resource that is not found becomes 0, which the callers test before using the pair.
    TypePaire P;
    P.A = LireRessource(Lecteur);
    P.B = LireRessource(Lecteur);
    P.Octet = Lecteur.Octet();
    return P;
  };
  switch (Requete) {
    case CM_CREER_LIENS_PARTIE_PAR_DEFAUT:
      CreerLiensPartieParDefaut();
      return true;
    case CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES: {
      const TypePaire P = LirePaire();
      return P.A != 0 && P.B != 0 && CreerLienPartie(P.A, P.B, P.Octet);
    }
    case CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU: {
      const std::vector<uint32_t> Ressources = LireRessources(Lecteur);
      const uint32_t A = RessourceDIdent(Valeur);
      if (A == 0) return false;
      EmpilerCommande(CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU);
      // Dernier holds the result of the last link tried, Nombre how many were made. For three
      // resources giving true, true, false, the answer has status 0 with a count of 2, and the
      // function returns false. An empty set answers status 0 with a count of 0.
      bool Dernier = false;
      int32_t Nombre = 0;
      for (const uint32_t B : Ressources)
        if ((Dernier = CreerLienPartie(A, B, 0))) ++Nombre;
      uint8_t Compte[4];
      // The count travels as four bytes, lowest first, whatever the byte order of the machine.
      EcrireLE<int32_t>(Compte, Nombre);
      RepondreRequete(CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU, Dernier ? 1 : 0, Compte, false);
      DepilerCommande();
      return Dernier;
    }
    case CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE: {
      const TypePaire P = LirePaire();
      return P.A != 0 && P.B != 0 && ModifierObligatoireLienPartie(P.A, P.B, P.Octet);
    }
    case CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES: {
      const TypePaire P = LirePaire();
      return P.A != 0 && P.B != 0 && SupprimerLienPartie(P.A, P.B, P.Octet != 0);
    }
    case CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE:
      // The result is false whether or not the resource was found.
      if (const uint32_t A = RessourceDIdent(Valeur); A != 0) SupprimerLiensPartieDeRessource(A);
      return false;
    case CM_SUPPRIMER_LIENS_PARTIES_ENTRE_RESSOURCE_ET_TABLEAU: {
      // The flag comes directly before the set, with no bytes to pass over, and applies to every
      // link of the set.
      const bool Toujours = Lecteur.Octet() != 0;
      const std::vector<uint32_t> Ressources = LireRessources(Lecteur);
      const uint32_t A = RessourceDIdent(Valeur);
      if (A == 0) return false;
      EmpilerCommande(CM_SUPPRIMER_LIENS_PARTIES_ENTRE_RESSOURCE_ET_TABLEAU);
      for (const uint32_t B : Ressources) SupprimerLienPartie(A, B, Toujours);
      DepilerCommande();
      return true;
    }
    case CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES:
      RendreLiensObligatoires();
      return true;
    case CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS: {
      EmpilerCommande(CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS);
      if (TableLiensPartie.Existe()) {
        TRetourPosition Retour(TableLiensPartie);
        // The new value is handed over by address and must outlive the loop; 0 makes a link
        // optional, where the opposite command passes 1.
        uint8_t Facultatif = 0;
        for (const uint32_t N : TableLiensPartie.Tous())
          if (XiAllerA(TableLiensPartie.Magasin(), N)) ModifierObligatoireLienCourant(&Facultatif);
      }
      DepilerCommande();
      return true;
    }
    default:
      // `CM_SUPPRIMER_TOUS_LIENS_PARTIE` among them: a name without operation.
      return false;
  }
}

// Each call returns the handler it replaces, which is kept for the removal. Installing twice
// without removing would overwrite the kept handlers with the ones from this code.
void InstallerReportsEleves() {
  GPaysAvant = DefinirReportPaysEleves(ReporterPays);
  GLieuAvant = DefinirReportLieu(ReporterLieu);
  GModaliteAvant = DefinirReportModaliteEleves(ReporterModalite);
}

void RetirerReportsEleves() {
  // The exchange hands back the earlier handler and clears the variable in one step, so nothing
  // stale is kept after the removal.
  DefinirReportPaysEleves(std::exchange(GPaysAvant, nullptr));
  DefinirReportLieu(std::exchange(GLieuAvant, nullptr));
  DefinirReportModaliteEleves(std::exchange(GModaliteAvant, nullptr));
}

/*
 * Writes the base as nineteen dBase files and installs them as one set. EcrireTablesQuivel saves
 * the tables' positions, reads the ranks and the first hour, then has each exporter write into a
 * staging folder whose files are finally renamed into place. An exporter supplies its fields and a
 * row routine; ExporterParcours drives the walks of an index and ExporterLignes the files with a
 * known number of rows. Rows refer to one another by rank in an index, partitions by their own
 * number, so no table may change during the writing. CoursExportes and DateExportQuivel must be
 * set before the call.
 */
#include "base/ExportQuivel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/DBase.h"
#include "base/VersionProgramme.h"
#include "model/resources/Cours.h"
#include "model/resources/Eleves.h"
#include "model/resources/Matieres.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Civilites.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "platform/FluxFichier.h"
#include "runtime/Unites.h"

// Only read here, by ExporterConstantes for the field IMPDATE.
TypeDateHeure DateExportQuivel = 0;
// Minutes from midnight to the first place of a day, set by EcrireTablesQuivel and added by
// MinutesDePlace. A first label of 8 h 30 gives 8 * 60 + 30 = 510.
int32_t DebutPremiereHeure = 0;
// Numbers of the courses to write, kept sorted for the search in CoursExporte. When it is empty,
// the course file and the course relation file both come out with no rows.
TypeEnsembleTrie CoursExportes;

namespace {

// ---- Fields -----------------------------------------------------------------------------------------

struct TypeChampQuivel {
  std::string Nom;
  TypeChampDBase Genre;
  // One byte, so a field is at most 255 characters wide, the width VERPROD uses.
  uint8_t Longueur;
};
using TypeChampsQuivel = std::vector<TypeChampQuivel>;

TypeChampQuivel Car(std::string Nom, uint8_t Longueur) { return {std::move(Nom), CD_Caractere, Longueur}; }
TypeChampQuivel Num(std::string Nom, uint8_t Longueur) { return {std::move(Nom), CD_Numerique, Longueur}; }
// A dBase date is eight characters, year, month and day, hence the fixed width.
TypeChampQuivel Dat(std::string Nom) { return {std::move(Nom), CD_Date, 8}; }

// Every numeric field has 0 decimals.
void Nombre(TypeFichierDBase& F, const char* Nom, double Valeur) { EcrireNombreDBase(F, Nom, Valeur); }
void Texte(TypeFichierDBase& F, const char* Nom, std::string_view Valeur) { EcrireChaineDBase(F, Nom, Valeur); }
// The unsigned form of a 32-bit value (-1 is 4294967295).
double NonSigne(int32_t Valeur) { return static_cast<uint32_t>(Valeur); }
// A signed byte as stored.
double OctetSigne(uint8_t Octet) { return static_cast<int8_t>(Octet); }

// ---- Rows of other tables ---------------------------------------------------------------------------

// The ranks of the records in the indexes the files name rows by, read once for the writing (which
// changes no table): each a vector by record number, 0 where the walk met no such record.
std::map<std::pair<void*, int32_t>, std::vector<uint32_t>> GRangs;

// Walks the index once and notes, under each record number, its place in the walk. Records met in
// the order 7, 3, 9 give Rangs[7] = 1, Rangs[3] = 2 and Rangs[9] = 3. The table's position is
// pushed before the walk and popped after it.
void RetenirRangs(void* Table, int32_t Index) {
  if (!Table) return;
  std::vector<uint32_t>& Rangs = GRangs[{Table, Index}];
  XiEmpiler(Table);
  uint32_t Position = 0;
  for (bool Trouve = XiAllerAuPremier(Table, Index); Trouve; Trouve = XiAllerAuSuivant(Table, Index)) {
    const uint32_t N = XiNumeroCourant(Table);
    if (N == 0) break;
    // Record numbers do not follow the index order, so the vector grows to the highest one met so
    // far; the numbers in between read 0 until the walk reaches them.
    if (N >= Rangs.size()) Rangs.resize(N + 1, 0);
    Rangs[N] = ++Position;
  }
  XiDepiler(Table);
}

// The rank (from 1) of record N in index Index of Table; 0 when N is no record.
uint32_t Rang(void* Table, uint32_t N, int32_t Index) {
  if (!Table || !N) return 0;
  // The vectors are a shortcut, not a condition. A pair that was not walked, a number past the end
  // of the vector or a 0 in it falls back to a search of the index. Civilities and disciplines go
  // that way, since EcrireTablesQuivel walks neither.
  const auto Rangs = GRangs.find({Table, Index});
  if (Rangs != GRangs.end() && N < Rangs->second.size() && Rangs->second[N] != 0) return Rangs->second[N];
  return XiPositionEnregistrement(Table, N, Index);
}
template <class R>
uint32_t Rang(TTableUnite<R>& Table, uint32_t N, int32_t Index) {
  return Rang(Table.Magasin(), N, Index);
}

// Row N of a table into Ligne, the table's current row kept; False when N is no record.
template <class R>
bool LireLigne(TTableUnite<R>& Table, uint32_t N, R& Ligne) {
  if (!Table.Existe() || N == 0) return false;
  // Puts the table back on its former row at the end of the scope, so the row must be copied into
  // Ligne before that. On False Ligne is left untouched; a caller that reads it regardless must
  // clear it first.
  TRetourPosition Retour(Table);
  if (!XiAllerA(Table.Magasin(), N)) return false;
  Ligne = Table.Ligne();
  return true;
}

// Keeps a store's current record for its life (the export's walks leave every table where it was,
// whatever stops them).
class TRetourXi {
 public:
  explicit TRetourXi(void* Table) : FTable(Table), FNumero(Table ? XiNumeroCourant(Table) : 0) {}
  ~TRetourXi() {
    if (FTable) XiAllerA(FTable, FNumero);
  }
  // A copy would move the table back a second time, when the copy is destroyed.
  TRetourXi(const TRetourXi&) = delete;
  TRetourXi& operator=(const TRetourXi&) = delete;

 private:
  void* FTable;
  uint32_t FNumero;
};

// ---- One file ---------------------------------------------------------------------------------------

// Writes file Nom of folder Dossier with those fields and routines; False when the writer failed
// (its reason in the trace). The descriptor is freed on every path.
bool EcrireFichierQuivel(const std::string& Dossier, const char* Nom, const TypeChampsQuivel& Champs,
                         const TypeRoutineDBase& Avant, const TypeRemplissageDBase& Remplir) {
  TypeFichierDBase Fichier;
  try {
    InitialiserFichierDBase(Dossier + "/" + Nom, Fichier);
    for (const TypeChampQuivel& C : Champs) AjouterChampDBase(C.Nom, C.Genre, C.Longueur, 0, Fichier);
    EcrireFichierDBase(Fichier, Avant, Remplir, nullptr);
  } catch (const EDBError& Erreur) {
    TracerTables(std::string("Export Quivel : ") + Erreur.what());
    LibererFichierDBase(Fichier);
    return false;
  }
  LibererFichierDBase(Fichier);
  return true;
}

// A walk of index Index of a store: from the row Premier positions on (the first of the index when
// empty), every row while DansLeParcours holds, those Retenue accepts written by Ligne. Ligne must
// leave the walked table on its row.
struct TypeParcoursQuivel {
  void* Table = nullptr;
  int32_t Index = 1;
  // Places the table on the first row wanted and answers whether there is one; False gives a file
  // with its fields and no rows.
  std::function<bool()> Premier;
  // Asked of the current row; the first False ends the file, whatever rows follow. Empty, the walk
  // runs to the end of the index.
  std::function<bool()> DansLeParcours;
  // A row refused here is passed over and the walk goes on, unlike DansLeParcours. Empty, no row
  // is refused.
  std::function<bool()> Retenue;
  std::function<void(TypeFichierDBase&)> Ligne;
};

// Turns the walk into the writer's two callbacks. The first places the table; the second passes
// over refused rows, writes one row, moves to the next and answers false, or answers true once the
// walk is over. Between calls, Courant tells whether the table stands on a row still to be
// examined.
bool ExporterParcours(const std::string& Dossier, const char* Nom, const TypeChampsQuivel& Champs,
                      const TypeParcoursQuivel& P) {
  TRetourXi Retour(P.Table);
  bool Courant = false;
  int32_t Vus = 0;
  // The next row of the index; the count keeps a walk from going round.
  const auto Suivant = [&] {
    // Vus counts the rows left behind. With 3 records the first two calls may move on (1 < 3, 2 <
    // 3) and the third stops (3 < 3) without asking the index, so at most 3 rows are visited even
    // if the index led back to its start.
    return ++Vus < XiNombreEnregistrements(P.Table) && XiAllerAuSuivant(P.Table, P.Index) &&
           XiNumeroCourant(P.Table) != 0;
  };
  return EcrireFichierQuivel(
      Dossier, Nom, Champs,
      [&](TypeFichierDBase&) {
        Vus = 0;
        Courant = P.Table && (P.Premier ? P.Premier() : XiAllerAuPremier(P.Table, P.Index)) &&
                  XiNumeroCourant(P.Table) != 0;
      },
      [&](TypeFichierDBase& F) {
        while (Courant && P.Retenue && !P.Retenue()) Courant = Suivant();
        // Comes after the refused rows have been passed over, so the limit is checked on the row
        // about to be written. Courant must be tested first: without a current row there is
        // nothing for DansLeParcours to read.
        if (!Courant || (P.DansLeParcours && !P.DansLeParcours())) return true;
        P.Ligne(F);
        // Moves on only after Ligne, which reads the table's current row.
        Courant = Suivant();
        return false;
      });
}

// A file of Nombre rows, row i (from 0) written by Ligne.
bool ExporterLignes(const std::string& Dossier, const char* Nom, const TypeChampsQuivel& Champs, int32_t Nombre,
                    const std::function<void(TypeFichierDBase&, int32_t)>& Ligne) {
  int32_t Compteur = 0;
  return EcrireFichierQuivel(
      Dossier, Nom, Champs, [&](TypeFichierDBase&) { Compteur = 0; },
      [&](TypeFichierDBase& F) {
        // Rows are numbered 0 to Nombre - 1; a Nombre of 0 or less gives a file with its fields
        // only.
        if (Compteur >= Nombre) return true;
        Ligne(F, Compteur++);
        return false;
      });
}

// ---- The nineteen exporters -------------------------------------------------------------------------

bool ExporterMatieres(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TableMatieres.Magasin();
  P.Index = IndexLibelleMatiere;
  P.Ligne = [](TypeFichierDBase& F) {
    const TypeMatiere& M = TableMatieres.Ligne();
    // The course files give MATIERE as a rank in this same index, so the number leads back to this
    // row. Walking another index here would break those references.
    Nombre(F, "IDENT", XiPositionDansIndex(TableMatieres.Magasin(), IndexLibelleMatiere));
    Texte(F, "CODE", VueChaineCourte(M.Code));
    Texte(F, "LIBELLE", VueChaineCourte(M.Libelle));
    Texte(F, "LIBLONG", VueChaineCourte(M.NomComplet));
    Nombre(F, "MH", PlacesEnMinutes(M.MaxHeuresJour));
    Nombre(F, "MHHEBDO", PlacesEnMinutes(M.MaxHeuresHebdo));
    Nombre(F, "COULEUR", M.Couleur);
  };
  return ExporterParcours(Dossier, Nom,
                          {Num("IDENT", 6), Car("CODE", 16), Car("LIBELLE", 30), Car("LIBLONG", 65), Num("MH", 10),
                           Num("MHHEBDO", 10), Num("COULEUR", 10)},
                          P);
}

bool ExporterCivilites(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TableCivilites.Magasin();
  P.Index = IndexLibelleCivilite;
  P.Ligne = [](TypeFichierDBase& F) {
    // ExporterProfesseurs writes CIVILITE as a rank in this index, so the two must stay the same.
    Nombre(F, "IDENT", XiPositionDansIndex(TableCivilites.Magasin(), IndexLibelleCivilite));
    Texte(F, "NOM", VueChaineCourte(TableCivilites.Ligne().Libelle));
  };
  return ExporterParcours(Dossier, Nom, {Num("IDENT", 6), Car("NOM", 5)}, P);
}

// The disciplines' store exists with every table and holds no row: the file has its fields only.
bool ExporterDisciplines(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TableDisciplines;
  P.Index = IndexCodeDiscipline;
  P.Ligne = [](TypeFichierDBase& F) {
    // This table has no typed wrapper: the store's pointer is itself the address of the current
    // row, hence the cast.
    const auto& D = *static_cast<const TypeDiscipline*>(TableDisciplines);
    Nombre(F, "IDENT", XiPositionDansIndex(TableDisciplines, IndexCodeDiscipline));
    Texte(F, "CODE", VueChaineCourte(D.Code));
    Texte(F, "LIBELLE", VueChaineCourte(D.Libelle));
  };
  return ExporterParcours(Dossier, Nom, {Num("IDENT", 6), Car("CODE", 19), Car("LIBELLE", 19)}, P);
}

bool ExporterPonderations(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TablePonderations.Magasin();
  P.Index = IndexValeurPonderation;
  P.Ligne = [](TypeFichierDBase& F) {
    Nombre(F, "IDENT", XiPositionDansIndex(TablePonderations.Magasin(), IndexValeurPonderation));
    // From 1/36000 to 1/1000 of an hour.
    Nombre(F, "VALEUR", TablePonderations.Ligne().Valeur / 36u);
  };
  return ExporterParcours(Dossier, Nom, {Num("IDENT", 6), Num("VALEUR", 4)}, P);
}

// The resources of kinds Premier to Dernier: index 1 from the first resource of kind Premier (the
// search key of the kind, partition 0 and empty texts) to the first of another kind. IDENT is the
// rank in index 1.
bool ExporterRessources(const std::string& Dossier, const char* Nom, TypeChampsQuivel Champs, uint8_t Premier,
                        uint8_t Dernier, const std::function<void(TypeFichierDBase&, const TypeRessource&)>& Ligne) {
  TypeParcoursQuivel P;
  P.Table = TableRessources.Magasin();
  P.Index = IndexUniqueRessource;
  P.Premier = [Premier] {
    // The current row serves as the search key, so it is cleared first. Texts or a partition left
    // from the former row would start the search in the middle of the kind.
    TableRessources.Ligne() = TypeRessource{};
    TableRessources.Ligne().Genre = Premier;
    // An answer of 0 means there is no place to start from, and the file gets no rows.
    const uint32_t Position = XiChercher(TableRessources.Magasin(), IndexUniqueRessource);
    return Position >= 1 && XiPositionner(TableRessources.Magasin(), IndexUniqueRessource, Position);
  };
  // The index groups the resources by kind, so the first one outside the range ends the walk. It
  // also covers a base without the kind asked for: if the search lands on a later kind, nothing is
  // written.
  P.DansLeParcours = [Premier, Dernier] {
    const uint8_t Genre = TableRessources.Ligne().Genre;
    return Genre >= Premier && Genre <= Dernier;
  };
  // Ligne is captured by reference, which holds because ExporterParcours has finished with P
  // before this function returns.
  P.Ligne = [&Ligne](TypeFichierDBase& F) {
    // The rank counts resources of all kinds, so an IDENT is not repeated between the five
    // resource files and need not start at 1. After 40 resources of earlier kinds, the first one
    // written is 41.
    Nombre(F, "IDENT", XiPositionDansIndex(TableRessources.Magasin(), IndexUniqueRessource));
    Ligne(F, TableRessources.Ligne());
  };
  Champs.insert(Champs.begin(), Num("IDENT", 6));
  return ExporterParcours(Dossier, Nom, Champs, P);
}

bool ExporterProfesseurs(const std::string& Dossier, const char* Nom) {
  return ExporterRessources(
      Dossier, Nom,
      {Num("CIVILITE", 6), Car("NOM", 30), Car("PRENOM", 30), Num("QUOTITE", 6), Num("MH", 10), Car("STATUT", 12),
       Car("INFOSPROF", 10), Num("NBOCCUR", 5)},
      GR_Professeur, GR_Professeur, [](TypeFichierDBase& F, const TypeRessource& R) {
        // 0 when the teacher's civility leads to no record.
        Nombre(F, "CIVILITE", Rang(TableCivilites, R.Civilite, IndexLibelleCivilite));
        Texte(F, "NOM", VueChaineCourte(R.Nom));
        Texte(F, "PRENOM", VueChaineCourte(R.Prenom));
        Nombre(F, "QUOTITE", R.QuotiteService);
        Nombre(F, "MH", PlacesEnMinutes(R.MaxHeuresJour));
        TypeStatutProfesseur Statut{};
        // STATUT stays blank when the teacher's status number leads to no row.
        if (LireLigne(TableStatutsProfesseurs, R.Statut, Statut)) Texte(F, "STATUT", VueChaineCourte(Statut.Nom));
        // INFOSPROF stays blank: a teacher's row holds no information text.
        Nombre(F, "NBOCCUR", 1);
      });
}

bool ExporterGroupes(const std::string& Dossier, const char* Nom) {
  return ExporterRessources(Dossier, Nom, {Car("NOM", 30), Num("EFFECTIF", 4)}, GR_Groupe, GR_Groupe,
                            [](TypeFichierDBase& F, const TypeRessource& R) {
                              Texte(F, "NOM", VueChaineCourte(R.Nom));
                              // Takes the resource from the table's current row and not from R, so
                              // nothing may move the resource table before this call.
                              Nombre(F, "EFFECTIF", EffectifRessourceCourante());
                            });
}

bool ExporterClasses(const std::string& Dossier, const char* Nom) {
  return ExporterRessources(Dossier, Nom,
                            {Car("NOM", 30), Num("EFFECTIF", 3), Num("NIVEAUCP", 2), Num("PPRINCIP1", 6),
                             Num("PPRINCIP2", 6), Num("MH", 10)},
                            GR_Classe, GR_Classe, [](TypeFichierDBase& F, const TypeRessource& R) {
                              Texte(F, "NOM", VueChaineCourte(R.Nom));
                              Nombre(F, "EFFECTIF", EffectifRessourceCourante());
                              Nombre(F, "NIVEAUCP", 0);
                              // 0 is also what Rang gives when there is no record, so the field
                              // names no teacher.
                              Nombre(F, "PPRINCIP1", 0);
                              Nombre(F, "PPRINCIP2", 0);
                              Nombre(F, "MH", PlacesEnMinutes(R.MaxHeuresJour));
                            });
}

bool ExporterPartitions(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TablePartitions.Magasin();
  P.Index = IndexClassePartition;
  P.Ligne = [](TypeFichierDBase& F) {
    const TypePartition& Partition = TablePartitions.Ligne();
    // The partition's own number, which its parts name.
    Nombre(F, "IDENT", Partition.Numero);
    Texte(F, "NOM", VueChaineCourte(Partition.Nom));
    Nombre(F, "CLASSE", Rang(TableRessources, Partition.Classe, IndexUniqueRessource));
  };
  return ExporterParcours(Dossier, Nom, {Num("IDENT", 6), Car("NOM", 30), Num("CLASSE", 6)}, P);
}

bool ExporterParties(const std::string& Dossier, const char* Nom) {
  // Both kinds of parts go into one file, since the walk accepts the kinds from GR_Partie to
  // GR_Partie2.
  return ExporterRessources(Dossier, Nom, {Car("NOM", 30), Num("EFFECTIF", 3), Num("PARTITION", 6)}, GR_Partie,
                            GR_Partie2, [](TypeFichierDBase& F, const TypeRessource& R) {
                              Texte(F, "NOM", VueChaineCourte(R.Nom));
                              Nombre(F, "EFFECTIF", EffectifRessourceCourante());
                              Nombre(F, "PARTITION", R.IdentPartition);
                            });
}

bool ExporterSalles(const std::string& Dossier, const char* Nom) {
  return ExporterRessources(Dossier, Nom, {Car("NOM", 30), Num("CAPACITE", 3), Num("NBOCCUR", 5)}, GR_Salle, GR_Salle,
                            [](TypeFichierDBase& F, const TypeRessource& R) {
                              Texte(F, "NOM", VueChaineCourte(R.Nom));
                              Nombre(F, "CAPACITE", EffectifRessourceCourante());
                              Nombre(F, "NBOCCUR", R.NombreSalles);
                            });
}

bool ExporterRelationsRessources(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TableRelationsRessources.Magasin();
  P.Index = IndexPaireRelation;
  P.Ligne = [](TypeFichierDBase& F) {
    const TypeRelationRessources& R = TableRelationsRessources.Ligne();
    Nombre(F, "IDENT", XiPositionDansIndex(TableRelationsRessources.Magasin(), IndexPaireRelation));
    Nombre(F, "RESSOURCE1", Rang(TableRessources, R.Ressource1, IndexUniqueRessource));
    Texte(F, "GENRE1", NomGenreRessource(R.Genre1));
    Nombre(F, "RESSOURCE2", Rang(TableRessources, R.Ressource2, IndexUniqueRessource));
    Texte(F, "GENRE2", NomGenreRessource(R.Genre2));
    TypeRessource Seconde{};
    // Read from the second resource alone; 0 when that resource has no row. LireLigne leaves the
    // resource table where it was.
    Nombre(F, "PARTITION", LireLigne(TableRessources, R.Ressource2, Seconde) ? Seconde.IdentPartition : 0);
  };
  return ExporterParcours(Dossier, Nom,
                          {Num("IDENT", 6), Num("RESSOURCE1", 6), Car("GENRE1", 15), Num("RESSOURCE2", 6),
                           Car("GENRE2", 15), Num("PARTITION", 6)},
                          P);
}

// Used by the course file and the course relation file alike, so that no relation names a course
// left out of the export. Number 0 is refused before the search; Position is required by the
// search and not used afterwards.
bool CoursExporte(uint32_t Cours) {
  int32_t Position = 0;
  return Cours != 0 && EnsembleChercher(Cours, CoursExportes, Position);
}

// "D_1" and on: a course's week fields, named once for every row.
const std::vector<std::string> NomsSemaines = [] {
  std::vector<std::string> Noms;
  for (int Semaine = TypeDomaineHebdomadaire::SemaineMin; Semaine <= TypeDomaineHebdomadaire::SemaineMax;
       ++Semaine)
    Noms.push_back("D_" + std::to_string(Semaine));
  return Noms;
}();

bool ExporterCours(const std::string& Dossier, const char* Nom) {
  TypeChampsQuivel Champs = {Num("IDENT", 6),      Car("STATUT", 20),     Car("ETAT", 10),      Num("PLACEMN", 10),
                             Num("DUREEMN", 10),   Num("PLACE", 10),      Num("DUREE", 10),     Car("PERIODE", 15),
                             Num("MATIERE", 6),    Num("DISCIPLINE", 6),  Car("MODEREPART", 15), Car("PARENTE", 15),
                             Num("COURSPERE", 6),  Num("PONDERAT", 6)};
  // These bounds must stay those of NomsSemaines: the row routine fills the week fields by the
  // names held there, and a name not declared here would match no field.
  for (int Semaine = TypeDomaineHebdomadaire::SemaineMin; Semaine <= TypeDomaineHebdomadaire::SemaineMax; ++Semaine)
    Champs.push_back(Num("D_" + std::to_string(Semaine), 1));
  TypeParcoursQuivel P;
  P.Table = TableCours.Magasin();
  P.Index = IndexEtatCours;
  P.Retenue = [] { return CoursExporte(TableCours.NumeroCourant()); };
  P.Ligne = [](TypeFichierDBase& F) {
    const TypeCours& C = TableCours.Ligne();
    // The rank counts the courses left out as well, so IDENT can have gaps: of three courses with
    // only the first and third exported, the numbers are 1 and 3. The relation file computes COURS
    // in the same index and therefore agrees.
    const uint32_t RangCours = XiPositionDansIndex(TableCours.Magasin(), IndexEtatCours);
    Nombre(F, "IDENT", RangCours);
    Texte(F, "STATUT", "Enseignement");
    // A state beyond the table of names leaves ETAT blank instead of reading past its end.
    if (C.Etat < NombreEtatsCours) Texte(F, "ETAT", NomsEtatsCours[C.Etat]);
    // A place outside the grid gives -1 in MinutesDePlace, written as 4294967295, which exactly
    // fills the field's ten digits.
    Nombre(F, "PLACEMN", NonSigne(MinutesDePlace(C.Place)));
    Nombre(F, "DUREEMN", NonSigne(PlacesEnMinutes(C.Duree)));
    Nombre(F, "PLACE", C.Place);
    Nombre(F, "DUREE", C.Duree);
    Texte(F, "PERIODE", "SemaineAB");
    Nombre(F, "MATIERE", Rang(TableMatieres, C.Matiere, IndexLibelleMatiere));
    Nombre(F, "DISCIPLINE", Rang(TableDisciplines, static_cast<uint32_t>(C.Discipline), IndexCodeDiscipline));
    Nombre(F, "COURSPERE", RangCours);
    Nombre(F, "PONDERAT", Rang(TablePonderations, C.Ponderation, IndexValeurPonderation));
    // The names start at place 0 of the vector and the weeks at SemaineMin, hence the subtraction.
    for (int Semaine = TypeDomaineHebdomadaire::SemaineMin; Semaine <= TypeDomaineHebdomadaire::SemaineMax; ++Semaine)
      EcrireNombreDBase(F, NomsSemaines[static_cast<size_t>(Semaine - TypeDomaineHebdomadaire::SemaineMin)],
                        C.Semaines.Contient(Semaine) ? 1 : 0);
  };
  return ExporterParcours(Dossier, Nom, Champs, P);
}

bool ExporterRelationsCours(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TableRelationsCours.Magasin();
  P.Index = IndexRessourceRelationCours;
  // A relation is kept when its course is exported and still has a row. The row routine relies on
  // this: it reads the course again without testing the answer.
  P.Retenue = [] {
    const uint32_t Cours = TableRelationsCours.Ligne().Cours;
    TypeCours Ligne{};
    return CoursExporte(Cours) && LireLigne(TableCours, Cours, Ligne);
  };
  P.Ligne = [](TypeFichierDBase& F) {
    const TypeRelationCours& R = TableRelationsCours.Ligne();
    TypeCours C{};
    LireLigne(TableCours, R.Cours, C);
    Nombre(F, "IDENT", XiPositionDansIndex(TableRelationsCours.Magasin(), IndexRessourceRelationCours));
    Nombre(F, "RESSOURCE", Rang(TableRessources, R.Ressource, IndexUniqueRessource));
    Texte(F, "GENRE", NomGenreRessource(R.GenreRessource));
    Nombre(F, "COURS", Rang(TableCours, R.Cours, IndexEtatCours));
    Nombre(F, "MATIERE", Rang(TableMatieres, C.Matiere, IndexLibelleMatiere));
    // ALTERNANCE and OBLIGAT are left blank.
    Nombre(F, "PONDERAT", Rang(TablePonderations, C.Ponderation, IndexValeurPonderation));
  };
  return ExporterParcours(Dossier, Nom,
                          {Num("IDENT", 6), Num("RESSOURCE", 6), Car("GENRE", 15), Num("COURS", 6),
                           Car("NOMGROUPE", 16), Num("MATIERE", 6), Num("ALTERNANCE", 6), Num("PONDERAT", 6),
                           Num("OBLIGAT", 1)},
                          P);
}

bool ExporterJoursFeries(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TableJoursFeries.Magasin();
  P.Index = IndexIdentJourFerie;
  P.Ligne = [](TypeFichierDBase& F) {
    Nombre(F, "IDENT", XiPositionDansIndex(TableJoursFeries.Magasin(), IndexIdentJourFerie));
    EcrireDateDBase(F, "DEBUT", TableJoursFeries.Ligne().Debut);
    EcrireDateDBase(F, "FIN", TableJoursFeries.Ligne().Fin);
  };
  return ExporterParcours(Dossier, Nom, {Num("IDENT", 6), Dat("DEBUT"), Dat("FIN")}, P);
}

// Both the field names and the order of the days: entry Jour - 1 goes with bit Jour of the working
// days.
constexpr const char* NomsJours[7] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};

bool ExporterConstantes(const std::string& Dossier, const char* Nom) {
  TypeChampsQuivel Champs = {Dat("PREMDATE"), Dat("DERDATE")};
  for (const char* Jour : NomsJours) Champs.push_back(Num(Jour, 1));
  Champs.insert(Champs.end(), {Num("DEBPENSION", 2), Num("FINPENSION", 2), Num("PLACEPARJ", 6), Num("PLACEPARH", 6),
                               Num("DEBMNPENSI", 5), Num("FINMNPENSI", 5), Car("VERPROD", 255), Num("VERVERS", 4),
                               Num("VERSOUS", 4), Num("VERREAL", 4), Num("VERSSRE", 4), Dat("IMPDATE")});
  return ExporterLignes(Dossier, Nom, Champs, 1, [](TypeFichierDBase& F, int32_t) {
    const TypeDateHeure Premiere = ParametresBase->PremiereDate();
    EcrireDateDBase(F, "PREMDATE", Premiere);
    // The file's own last date, a day before the base's.
    EcrireDateDBase(F, "DERDATE", Premiere + 363);
    // Bit 0 is not read; Monday is bit 1 and Sunday bit 7. A mask of 62, bits 1 to 5, writes 1
    // from LUNDI to VENDREDI and 0 for the other two.
    for (int Jour = 1; Jour <= 7; ++Jour) Nombre(F, NomsJours[Jour - 1], (ParametresBase->JoursOuvres() >> Jour) & 1);
    Nombre(F, "DEBPENSION", DebutDemiPension);
    Nombre(F, "FINPENSION", FinDemiPension);
    Nombre(F, "PLACEPARJ", NombrePlacesParJour);
    Nombre(F, "PLACEPARH", NombrePasParHeure);
    Nombre(F, "DEBMNPENSI", NonSigne(MinutesDePlace(DebutDemiPension)));
    Nombre(F, "FINMNPENSI", NonSigne(MinutesDePlace(FinDemiPension)));
    const TypeVersion Version = VersionProgramme();
    Texte(F, "VERPROD", Version.Texte);
    Nombre(F, "VERVERS", Version.Majeur);
    Nombre(F, "VERSOUS", Version.Mineur);
    Nombre(F, "VERREAL", Version.Release);
    Nombre(F, "VERSSRE", Version.Build);
    EcrireDateDBase(F, "IMPDATE", DateExportQuivel);
  });
}

bool ExporterLibellesHeures(const std::string& Dossier, const char* Nom) {
  const TypeChampsQuivel Champs = {Car("STRHEURDEB", 6), Dat("HEUREDEB"),   Num("ECRANDEB", 1), Num("IMPRDEB", 1),
                                   Car("STRHEURFIN", 6), Dat("HEUREFIN"),   Num("ECRANFIN", 1), Num("IMPRFIN", 1),
                                   Car("NOMSEQ", 6),     Num("ECRANSEQ", 1), Num("IMPRSEQ", 1),  Num("AFFICHSEQ", 1)};
  return ExporterLignes(Dossier, Nom, Champs, NombrePlacesParJour, [](TypeFichierDBase& F, int32_t Place) {
    // A place beyond the labels still gets its row, with the hour fields left unwritten, so the
    // file has one row for each place of the day.
    if (LibellesHeures && Place < NombreLibellesHeures) {
      const TypeLibelleHeure& Debut = (*LibellesHeures)[0][static_cast<size_t>(Place)];
      const TypeLibelleHeure& Fin = (*LibellesHeures)[1][static_cast<size_t>(Place)];
      Texte(F, "STRHEURDEB", Debut.Horaire);
      Nombre(F, "ECRANDEB", OctetSigne(Debut.VisibleEcran.Octet()));
      Nombre(F, "IMPRDEB", OctetSigne(Debut.VisibleImpression.Octet()));
      Texte(F, "STRHEURFIN", Fin.Horaire);
      Nombre(F, "ECRANFIN", OctetSigne(Fin.VisibleEcran.Octet()));
      Nombre(F, "IMPRFIN", OctetSigne(Fin.VisibleImpression.Octet()));
    }
    // The rows count places while the names count hours. With 10 hours and 40 places, rows 0 to 9
    // receive 1 to 10 and the other 30 a space.
    Texte(F, "NOMSEQ", Place < NombreHeuresParJour ? std::to_string(Place + 1) : std::string(" "));
    Nombre(F, "ECRANSEQ", 0);
    Nombre(F, "IMPRSEQ", 0);
    Nombre(F, "AFFICHSEQ", 0);
  });
}

bool ExporterLieux(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TableLieux.Magasin();
  P.Index = IndexNomLieu;
  P.Ligne = [](TypeFichierDBase& F) {
    const TypeLieu& L = TableLieux.Ligne();
    Nombre(F, "NDEP", 0);
    TypePays Pays{};
    // A town whose country leads to no row is still written, with PAYS blank.
    if (LireLigne(TablePays, L.Pays, Pays)) Texte(F, "PAYS", VueChaineCourte(Pays.Nom));
    Texte(F, "LIBELLE", VueChaineCourte(L.Nom));
  };
  return ExporterParcours(Dossier, Nom, {Num("NDEP", 6), Car("PAYS", 30), Car("LIBELLE", 30)}, P);
}

bool ExporterPays(const std::string& Dossier, const char* Nom) {
  TypeParcoursQuivel P;
  P.Table = TablePays.Magasin();
  P.Index = IndexNomPays;
  P.Ligne = [](TypeFichierDBase& F) {
    const TypePays& Pays = TablePays.Ligne();
    Texte(F, "CODE", VueChaineCourte(Pays.Code));
    Texte(F, "NOM", VueChaineCourte(Pays.Nom));
    Texte(F, "NAT", VueChaineCourte(Pays.Nationalite));
  };
  return ExporterParcours(Dossier, Nom, {Car("CODE", 3), Car("NOM", 30), Car("NAT", 30)}, P);
}

// Gives both the number of IG fields declared and the limit in the row routine, so that no row
// fills a field that was not declared.
constexpr size_t NombreGroupesEleve = 10;

// ICLASSE: the student's class memberships (index 4 from the key kind 2 and the student); each one
// whose class exists writes its rank, so that the last one wins.
void EcrireClasseEleve(TypeFichierDBase& F, uint32_t Eleve) {
  if (!TableRelationsRessourceEleve.Existe()) return;
  void* T = TableRelationsRessourceEleve.Magasin();
  TRetourPosition Retour(TableRelationsRessourceEleve);
  // A reference to the table's own row: it is first filled as the search key, then shows each row
  // that XiPositionner reaches. Retour puts the table back afterwards.
  TypeRelationRessourceEleve& Ligne = TableRelationsRessourceEleve.Ligne();
  Ligne = TypeRelationRessourceEleve{};
  Ligne.Genre = GR_Classe;
  Ligne.Eleve = Eleve;
  // The order of the tests matters: kind and student are read only once the table stands on the
  // new position. The walk ends at the first row of another kind or student, or at the end of the
  // index.
  for (uint32_t Position = XiChercher(T, IndexGenreEleve);
       Position >= 1 && XiPositionner(T, IndexGenreEleve, Position) && Ligne.Genre == GR_Classe && Ligne.Eleve == Eleve;
       ++Position)
    if (RessourceExiste(Ligne.Ressource))
      Nombre(F, "ICLASSE", Rang(TableRessources, Ligne.Ressource, IndexUniqueRessource));
}

bool ExporterEleves(const std::string& Dossier, const char* Nom) {
  TypeChampsQuivel Champs = {Num("IDENT", 6), Car("NOM", 25),  Car("PRENOM", 25), Car("NNA", 16),
                             Dat("DATEN"),    Car("LIEUN", 30), Car("NAT", 30),    Num("SEXE", 1),
                             Num("RED", 1),   Car("MAIL", 60), Num("ICLASSE", 6)};
  for (size_t n = 1; n <= NombreGroupesEleve; ++n) Champs.push_back(Num("IG" + std::to_string(n), 6));
  TypeParcoursQuivel P;
  P.Table = TableEleves.Magasin();
  P.Index = IndexNomPrenomDateEleve;
  P.Ligne = [](TypeFichierDBase& F) {
    const TypeEleve& E = TableEleves.Ligne();
    // Kept because the class and the groups are looked up by the student's number and not from the
    // row.
    const uint32_t Eleve = TableEleves.NumeroCourant();
    Nombre(F, "IDENT", XiPositionDansIndex(TableEleves.Magasin(), IndexNomPrenomDateEleve));
    Texte(F, "NOM", VueChaineCourte(E.Nom));
    Texte(F, "PRENOM", VueChaineCourte(E.Prenom));
    Texte(F, "NNA", VueChaineCourte(E.NumeroNational));
    EcrireDateDBase(F, "DATEN", E.DateNaissance);
    TypeLieu Lieu{};
    if (LireLigne(TableLieux, E.LieuNaissance, Lieu)) Texte(F, "LIEUN", VueChaineCourte(Lieu.Nom));
    // The country's name, not its nationality.
    TypePays Pays{};
    if (LireLigne(TablePays, E.Pays, Pays)) Texte(F, "NAT", VueChaineCourte(Pays.Nom));
    Nombre(F, "SEXE", OctetSigne(E.Sexe));
    Nombre(F, "RED", OctetSigne(E.Redoublant));
    Texte(F, "MAIL", VueChaineCourte(E.Email));
    EcrireClasseEleve(F, Eleve);
    // The set drops duplicates and sorts by group number, so the lowest ten numbers are kept: a
    // student in 12 groups loses the two highest.
    std::set<uint32_t> Groupes;
    AjouterGroupesDeEleve(Eleve, Groupes);
    size_t n = 0;
    for (auto G = Groupes.begin(); G != Groupes.end() && n < NombreGroupesEleve; ++G) {
      // Counted before the existence test, so a group without a resource uses up its field and
      // leaves it blank. Groups 4, 8 and 9, with 8 gone, fill IG1 and IG3.
      ++n;
      if (RessourceExiste(*G)) Nombre(F, ("IG" + std::to_string(n)).c_str(), Rang(TableRessources, *G, IndexUniqueRessource));
    }
  };
  return ExporterParcours(Dossier, Nom, Champs, P);
}

using TypeExportateur = bool (*)(const std::string& Dossier, const char* Nom);
// The exporter at place i writes the file named at place i of FichiersQuivel, so an addition must
// go to the same place in both lists.
constexpr TypeExportateur Exportateurs[] = {
    ExporterMatieres,       ExporterCivilites,   ExporterDisciplines,         ExporterPonderations,
    ExporterProfesseurs,    ExporterGroupes,     ExporterClasses,             ExporterPartitions,
    ExporterParties,        ExporterSalles,      ExporterRelationsRessources, ExporterCours,
    ExporterRelationsCours, ExporterJoursFeries, ExporterConstantes,          ExporterLibellesHeures,
    ExporterLieux,          ExporterPays,        ExporterEleves};
// Checks the number of entries only; the matching order is up to whoever edits the lists.
static_assert(std::size(Exportateurs) == FichiersQuivel.size());

// ---- The set put in place ---------------------------------------------------------------------------

std::string Chemin(const std::string& Dossier, const char* Nom) { return Dossier + "/" + Nom; }

// Moves the nineteen files of Preparation into Dossier, each previous file becoming its ".BAK". When
// a move fails, those made are undone (a previous file comes back from its ".BAK"). False, with Motif.
bool MettreEnPlace(const std::string& Preparation, const std::string& Dossier, std::string& Motif) {
  // This first pass changes nothing: a folder or special file bearing one of the names stops the
  // export before any file has moved. A missing name is accepted, and so is a symbolic link, since
  // lstat looks at the link itself.
  for (const char* Nom : FichiersQuivel) {
    struct stat Etat;
    const std::string Final = Chemin(Dossier, Nom);
    if (::lstat(Final.c_str(), &Etat) == 0 && !S_ISREG(Etat.st_mode) && !S_ISLNK(Etat.st_mode)) {
      Motif = Final + " n'est pas un fichier";
      return false;
    }
  }
  // Entry i tells what became of the former file i; the undoing below finds the file name by the
  // same number.
  std::vector<TypeCopieBak> Copies;
  for (const char* Nom : FichiersQuivel) {
    const std::string Final = Chemin(Dossier, Nom);
    // Must come before the rename, which would otherwise replace the former file before it was
    // kept.
    Copies.push_back(GarderCopieBakDBase(Final));
    if (::rename(Chemin(Preparation, Nom).c_str(), Final.c_str()) == 0) continue;
    Motif = Final + " : " + plateforme::TexteErreurSysteme(errno);
    // The file that failed was never installed. Its predecessor needs to come back only if it was
    // moved away; otherwise it has not left its place.
    if (Copies.back() == TypeCopieBak::Deplacee) ::rename(NomFichierBakDBase(Final).c_str(), Final.c_str());
    // Drops the failed file, so that the loop below undoes only the files installed before it: a
    // failure at the third file undoes the first two.
    Copies.pop_back();
    for (size_t i = 0; i < Copies.size(); ++i) {
      const std::string Place = Chemin(Dossier, FichiersQuivel[i]);
      // With no former file the new one is deleted; otherwise the ".BAK" is renamed over it, which
      // restores and removes in one step.
      if (Copies[i] == TypeCopieBak::Aucune)
        ::unlink(Place.c_str());
      else
        ::rename(NomFichierBakDBase(Place).c_str(), Place.c_str());
    }
    plateforme::SynchroniserDossierDe(Final);
    return false;
  }
  // The set is already in place, so a folder that cannot be synchronised is only traced and the
  // answer stays True.
  if (!plateforme::SynchroniserDossierDe(Chemin(Dossier, FichiersQuivel[0])))
    TracerTables("Export Quivel : le dossier " + Dossier + " n'a pas pu \xEAtre synchronis\xE9.");
  return true;
}

// Runs the writing into a staging folder, then puts the set in place; the staging folder is removed on
// every path.
bool EcrireEtMettreEnPlace(const std::string& Dossier) {
  // The staging folder lies inside the export folder because rename cannot cross from one file
  // system to another. mkdtemp writes the final name over the six X, so Modele cannot be const.
  std::string Modele = Chemin(Dossier, ".quivel-XXXXXX");
  if (!::mkdtemp(Modele.data())) {
    TracerTables("Export Quivel : " + Modele + " : " + plateforme::TexteErreurSysteme(errno));
    return false;
  }
  const std::string Preparation = Modele;
  struct TSuppression {
    // Holds a reference, so Preparation has to be declared before Suppression and outlive it.
    const std::string& Dossier;
    ~TSuppression() {
      std::error_code Erreur;
      std::filesystem::remove_all(Dossier, Erreur);
    }
  } Suppression{Preparation};
  // The first exporter that fails ends the export while the files are still in staging, so the set
  // already in the folder is untouched.
  for (size_t i = 0; i < FichiersQuivel.size(); ++i)
    if (!Exportateurs[i](Preparation, FichiersQuivel[i])) return false;
  std::string Motif;
  if (MettreEnPlace(Preparation, Dossier, Motif)) return true;
  TracerTables("Export Quivel : " + Motif);
  return false;
}

}  // namespace

int32_t PlacesEnMinutes(int32_t N) {
  // -1 is converted to 0 instead of a negative duration.
  if (N == -1) return 0;
  // With 4 steps per hour a step is 15 minutes, and 6 places make 90. Without a valid number of
  // steps the answer is 0, which also avoids a division by zero.
  const int32_t MinutesParPas = NombrePasParHeure > 0 ? 60 / NombrePasParHeure : 0;
  // Multiplied as unsigned, because an overflow then wraps round, where a signed one would be
  // undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(N) * static_cast<uint32_t>(MinutesParPas));
}

int32_t MinutesDePlace(int32_t P) {
  // As unsigned, a negative place becomes a very large number, so one comparison refuses both
  // ends. The second test protects the modulo below from a zero.
  if (static_cast<uint32_t>(P) >= static_cast<uint32_t>(NombrePlaces) || NombrePlacesParJour <= 0) return -1;
  const int32_t MinutesParPas = NombrePasParHeure > 0 ? 60 / NombrePasParHeure : 0;
  // Minutes from midnight of the first day. With 40 places a day, 15 minutes each and a first hour
  // at 480, place 45 on day 2 gives 5 * 15 + 1440 + 480 = 1995, the second day at 9 h 15.
  return P % NombrePlacesParJour * MinutesParPas + (ParametresBase->JourDePlace(P) - 1) * 1440 + DebutPremiereHeure;
}

std::string_view NomGenreRessource(uint8_t Genre) {
  // The top bit is masked off, so a kind has the same name with or without it.
  switch (Genre & 0x7F) {
    case GR_Professeur: return "Professeur";
    case GR_Groupe: return "Groupe";
    case GR_Classe: return "Classe";
    case GR_Partie:
    case GR_Partie2: return "PartieDivision";
    case GR_Salle: return "Salle";
    default: return "???";
  }
}

void EcrireTablesQuivel(TypeParametreEcritureDBase& Parametre) {
  // Undone by Depilement on every way out of the function, the return for a refused folder
  // included.
  EmpilerToutesTables();
  struct TDepilement {
    ~TDepilement() {
      // The ranks are keyed by the store's address and describe the tables as they stood in this
      // call; kept longer, they could answer for tables changed since.
      GRangs.clear();
      DepilerToutesTables();
    }
  } Depilement;
  // The indexes whose ranks the rows give for each reference, instead of a search of each.
  RetenirRangs(TableRessources.Magasin(), IndexUniqueRessource);
  RetenirRangs(TableCours.Magasin(), IndexEtatCours);
  RetenirRangs(TableMatieres.Magasin(), IndexLibelleMatiere);
  RetenirRangs(TablePonderations.Magasin(), IndexValeurPonderation);
  // Without hour labels both stay 0 and the day starts at midnight. The offset must be ready
  // before the exporters run, since MinutesDePlace adds it to each place.
  int32_t Heures = 0, Minutes = 0;
  if (LibellesHeures) LireHeureLibelle((*LibellesHeures)[0][0].Horaire, Heures, Minutes);
  DebutPremiereHeure = Heures * 60 + Minutes;
  // A trimmed copy, as Chemin adds its own separator; the root folder "/" keeps its single
  // character.
  std::string Dossier = Parametre.Dossier;
  while (Dossier.size() > 1 && Dossier.back() == '/') Dossier.pop_back();
  // Only an absolute folder: a relative one would follow the server's working folder.
  if (Dossier.empty() || Dossier[0] != '/') {
    TracerTables("Export Quivel : dossier d'export absent ou relatif (" + Dossier + ").");
    Parametre.Reussi = false;
    return;
  }
  Parametre.Reussi = true;
  Parametre.Reussi = EcrireEtMettreEnPlace(Dossier);
}

void InitialiserUniteExportQuivel() {
  TracerModule("Initialisation du module ExportQuivel.");
  // Has to run before the set is filled or searched; the unit's end releases it.
  EnsembleInitialiser(CoursExportes);
}

void FinaliserUniteExportQuivel() {
  TracerModule("Finalisation du module ExportQuivel.");
  EnsembleLiberer(CoursExportes);
}

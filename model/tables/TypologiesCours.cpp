/*
 * Keeps the table of course typologies, each with a name, a colour, a duration and a structure:
 * storage, conversion to and from file rows, edits and client commands. Work goes through one
 * working record, the table's current row, which searches and moves overwrite; lookups that must
 * not disturb the caller save and restore the position. Rows are known in two ways: clients and
 * files use Ident, while courses refer to the record number. The default row "Aucun" ties the
 * edits together, giving new typologies their duration and taking over the courses of deleted
 * ones. ExecuterCommandeTypologiesCours turns requests into these calls.
 */
#include "model/tables/TypologiesCours.h"

#include <algorithm>
#include <string>
#include <utility>

#include "model/resources/Cours.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Collation.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// With constinit the object is initialised at compile time, so code that runs during static
// initialisation can't meet it half built.
constinit TTableUnite<TypeTypologieCours> TableTypologiesCours(CT_TYP);

namespace {

// Room for one row in file layout, handed to the table by InscrireTypologiesCours. There is a
// single buffer, so one row is converted at a time.
uint8_t GTamponTypologiesCours[TailleLigneTypologieCours];
// Moves courses from one typology to another when a row is deleted. Null until
// DefinirReportTypologieCours installs a routine.
TypeReporterReferences GReporterCoursTypologiesCours = nullptr;

// A reference to the working record, not a copy: its contents change as soon as the table moves,
// so values needed later must be read out first.
TypeTypologieCours& TypologieCoursCourante() { return TableTypologiesCours.Ligne(); }

// Turns a file row into the working record. Ident comes from the argument, as the row bytes read
// here don't supply it.
bool ConvertirLectureTypologiesCours(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion brings no row to convert, so the working record is left as it is.
  if (Operation == OperationSuppression) return true;
  // Clears the fields first, so nothing of the previously current row can survive in the new one.
  TypologieCoursCourante() = TypeTypologieCours{};
  TypologieCoursCourante().Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(TypologieCoursCourante().Nom, Tampon + DecalageTypologieNom, LongueurNomTypologie);
  TypologieCoursCourante().Couleur = LireLE<uint32_t>(Tampon + DecalageTypologieCouleur);
  TypologieCoursCourante().Duree = LireLE<int32_t>(Tampon + DecalageTypologieDuree);
  TypologieCoursCourante().Structure = Tampon[DecalageTypologieStructure];
  return true;
}

// The rows of bases older than 4.0.99: 14 bytes (the name only) before 2.0.12, then 20 (name and
// colour). Their typologies were of one hour and of the course structure.
bool ConvertirLectureAncienneTypologiesCours(const uint8_t* Tampon, uint32_t Ident, int32_t Operation,
                                             bool AvecCouleur) {
  if (Operation == OperationSuppression) return true;
  TypeTypologieCours& T = TypologieCoursCourante();
  T = TypeTypologieCours{};
  T.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(T.Nom, Tampon + DecalageTypologieNom, LongueurNomTypologie);
  if (AvecCouleur) {
    T.Couleur = LireLE<uint32_t>(Tampon + DecalageTypologieCouleur);
  } else {
    // The shortest rows hold no colour, so the default one is used. In this layout alone, an empty
    // name (length byte 0) becomes "Cours".
    T.Couleur = CouleurTypologieParDefaut;
    if (T.Nom[0] == 0) EcrireChaineCourte(T.Nom, LongueurNomTypologie, "Cours");
  }
  T.Duree = NombrePasParHeure;
  T.Structure = 1;
  return true;
}
// Adapter to the signature the table expects; it fixes AvecCouleur to false for the rows that hold
// just a name.
bool ConvertirLecture14(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return ConvertirLectureAncienneTypologiesCours(Tampon, Ident, Operation, false);
}
bool ConvertirLecture20(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return ConvertirLectureAncienneTypologiesCours(Tampon, Ident, Operation, true);
}
// Each entry gives the version at which a layout ended, its row size and its converter. A base of
// version 3.0.0 is past 2.0.12 but older than 4.0.99, so its rows are 20 bytes; from 4.0.99 the
// current layout applies.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesTypologiesCours[] = {
    {{2, 0, 12}, 14, ConvertirLecture14}, {{4, 0, 99}, 20, ConvertirLecture20}};

// The mirror of ConvertirLectureTypologiesCours: same offsets, same little-endian numbers. A field
// added to one must be added to the other.
bool ConvertirEcritureTypologiesCours(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  CopierChaineCourte(Tampon + DecalageTypologieNom, TypologieCoursCourante().Nom, LongueurNomTypologie);
  EcrireLE<uint32_t>(Tampon + DecalageTypologieCouleur, TypologieCoursCourante().Couleur);
  EcrireLE<int32_t>(Tampon + DecalageTypologieDuree, TypologieCoursCourante().Duree);
  Tampon[DecalageTypologieStructure] = TypologieCoursCourante().Structure;
  // Ident is not put in the buffer; it is noted in the working record so that memory carries the
  // identity the row is written under.
  TypologieCoursCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

// Positions the table on the row named Nom by the name index (which ignores case); True on a hit.
bool TrouverNom(std::string_view Nom) {
  // The search key is written into the working record itself, so the current row's name is lost,
  // even on a miss. ChercherTypologieCoursNommee saves the position around this call for that
  // reason.
  EcrireChaineCourte(TypologieCoursCourante().Nom, LongueurNomTypologie, Nom);
  XiChercher(TableTypologiesCours.Magasin(), IndexNomTypologie);
  // The search can also end beside the key, on a neighbouring row; an equal key alone counts as
  // found.
  return XiResultat == XiCleEgale;
}

// Two texts in the user's locale, case ignored, as the name index compares them.
int ComparerSansCasse(std::string_view A, std::string_view B) {
  return plateforme::ComparerChaines1252(reinterpret_cast<const uint8_t*>(A.data()), A.size(),
                                         reinterpret_cast<const uint8_t*>(B.data()), B.size());
}

// Some subject contribution uses the current typology.
bool TypologieCouranteUtilisee() {
  // The callback answers true at once, so a single contribution settles the question.
  return ParcourirApportsTypologieCourante([](void*) { return true; }, nullptr);
}

// Some course names typology record Typologie.
bool TypologieNommeeParUnCours(uint32_t Typologie) {
  // Record 0 stands for no typology, so courses that have none must not count as users of a row.
  if (!TableCours.Existe() || Typologie == 0) return false;
  // Declared before the walk because the loop moves the course table's current row, and it can
  // leave by the early return.
  TRetourPosition Retour(TableCours);
  void* T = TableCours.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0))
    if (TableCours.Ligne().Typologie == Typologie) return true;
  return false;
}

}  // namespace

void LibererTableTypologiesCours() { TableTypologiesCours.Liberer(); }

void CreerTableTypologiesCours() {
  // The 2 is the number of indexes defined below and must change with them. If the store isn't
  // made, no index is defined.
  if (!TableTypologiesCours.Creer(2)) return;
  // The key is one byte longer than the longest name, because a short string starts with its
  // length byte.
  TableTypologiesCours.DefinirIndex(IndexNomTypologie, true, offsetof(TypeTypologieCours, Nom),
                                    LongueurNomTypologie + 1, ComparerChainesCourtes);
  TableTypologiesCours.DefinirIndex(IndexIdentTypologie, false, offsetof(TypeTypologieCours, Ident), 4,
                                    ComparerEntier);
}

void EmpilerTypologieCoursCourante() { TableTypologiesCours.Empiler(); }
void DepilerTypologieCoursCourante() { TableTypologiesCours.Depiler(); }

// Makes the row with this Ident current. Don't pass a record number here: those go to XiAllerA, as
// in StructureTypologieCours.
bool TrouverTypologieCours(uint32_t Ident) {
  return TableTypologiesCours.TrouverIdent(IndexIdentTypologie, offsetof(TypeTypologieCours, Ident), Ident);
}

// Returns a record number, or 0 when the table doesn't exist or no row has the name. The caller's
// current row is unchanged.
uint32_t ChercherTypologieCoursNommee(std::string_view Nom) {
  if (!TableTypologiesCours.Existe()) return 0;
  EmpilerTypologieCoursCourante();
  // The number has to be read before the position is restored, since NumeroCourant would then give
  // the caller's row.
  const uint32_t Numero = TrouverNom(Nom) ? TableTypologiesCours.NumeroCourant() : 0;
  DepilerTypologieCoursCourante();
  return Numero;
}

// Looked up by name at each call and not remembered, so it returns 0 once that row has been
// renamed.
uint32_t TypologieCoursParDefaut() { return ChercherTypologieCoursNommee(TypologiesParDefaut[0].Nom); }

// Answers 1, the course structure, whenever the typology can't be read: no table, record 0, or a
// record that can't be reached.
uint8_t StructureTypologieCours(uint32_t Typologie) {
  if (!TableTypologiesCours.Existe() || Typologie == 0) return 1;
  EmpilerTypologieCoursCourante();
  const uint8_t Structure =
      XiAllerA(TableTypologiesCours.Magasin(), Typologie) ? TypologieCoursCourante().Structure : 1;
  DepilerTypologieCoursCourante();
  return Structure;
}

// An exact comparison, case included, unlike the name index: a name that differs from a default by
// case alone is not a default here, though TrouverNom would match it.
bool EstNomTypologieParDefaut(std::string_view Nom) {
  return std::any_of(std::begin(TypologiesParDefaut), std::end(TypologiesParDefaut),
                     [&](const TypeTypologieParDefaut& T) { return T.Nom == Nom; });
}

bool CreerTypologieCours(std::string_view Nom, uint8_t Structure) {
  // Cut before the tests below, so they judge the name that will really be stored.
  if (Nom.size() > LongueurNomTypologie) Nom = Nom.substr(0, LongueurNomTypologie);
  if (Nom.empty()) return false;
  // The displayed name of the default typology may only be the first rows' (the defaults).
  if (TableTypologiesCours.NombreLignes() >= 2 &&
      ComparerSansCasse(Nom, TraduireCle("SupAffTypologieCoursParDefaut")) == 0)
    return false;
  // A new name lasts as long as "Aucun", read before the working record is cleared.
  const bool NomParDefaut = EstNomTypologieParDefaut(Nom);
  // A default name skips the lookup: its duration is fixed at one hour, and "Aucun" may not exist
  // yet while the defaults are being made.
  const uint32_t Aucun = NomParDefaut ? 0 : TypologieCoursParDefaut();
  // Stays 0 when "Aucun" can't be found, and the new typology then starts with a duration of 0.
  int32_t DureeAucun = 0;
  if (Aucun != 0) {
    EmpilerTypologieCoursCourante();
    if (XiAllerA(TableTypologiesCours.Magasin(), Aucun)) DureeAucun = TypologieCoursCourante().Duree;
    DepilerTypologieCoursCourante();
  }
  return TableTypologiesCours.CreerLigne(CM_CREER_TYPOLOGIE_COURS, [&](TypeTypologieCours& T) {
    T.Couleur = CouleurTypologieParDefaut;
    // If "Aucun" has been set to two hours, a new typology gets 2 * NombrePasParHeure, while a
    // default one still gets NombrePasParHeure. The value is copied, so later changes to "Aucun"
    // don't follow.
    T.Duree = NomParDefaut ? NombrePasParHeure : DureeAucun;
    EcrireChaineCourte(T.Nom, LongueurNomTypologie, Nom);
    T.Structure = Structure;
  });
}

void CreerTypologiesCoursParDefaut() {
  EmpilerCommande(CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT);
  // Results are ignored on purpose of the loop: one refused default doesn't prevent the next from
  // being tried.
  for (const TypeTypologieParDefaut& T : TypologiesParDefaut) CreerTypologieCours(T.Nom, T.Structure);
  DepilerCommande();
}

// Replaces the editable fields of the current row from a row in file layout. Ident is left alone,
// so the row keeps its identity.
bool ModifierTypologieCours(const uint8_t* Ligne) {
  return TableTypologiesCours.ModifierLigne(CM_MODIFIER_TYPOLOGIE_COURS, [Ligne](TypeTypologieCours& T) {
    CopierChaineCourte(T.Nom, Ligne + DecalageTypologieNom, LongueurNomTypologie);
    T.Couleur = LireLE<uint32_t>(Ligne + DecalageTypologieCouleur);
    T.Duree = LireLE<int32_t>(Ligne + DecalageTypologieDuree);
    T.Structure = Ligne[DecalageTypologieStructure];
  });
}

// Renaming "Aucun" has wide effects: TypologieCoursParDefaut then returns 0, so
// SupprimerTypologieCours refuses every row and new typologies no longer inherit a duration.
bool ModifierNomTypologieCours(std::string_view Nom) {
  return TableTypologiesCours.ModifierLigne(CM_MODIFIER_NOM_TYPOLOGIE_COURS, [Nom](TypeTypologieCours& T) {
    EcrireChaineCourte(T.Nom, LongueurNomTypologie, Nom);
  });
}

bool ModifierDureeTypologieCours(int32_t Duree) {
  return TableTypologiesCours.ModifierLigne(CM_MODIFIER_DUREE_TYPOLOGIE_COURS,
                                            [Duree](TypeTypologieCours& T) { T.Duree = Duree; });
}

// Structure 0 is refused while a subject contribution uses the typology. Any other real change
// first deletes the period relations of those contributions, then stores the new value.
bool ModifierStructureTypologieCours(uint8_t Structure) {
  if (TableTypologiesCours.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS);
  bool Succes = false;
  if (Structure != 0 || !TypologieCouranteUtilisee()) {
    // Noted before the walk, so the right row can be made current again afterwards.
    const uint32_t Typologie = TableTypologiesCours.NumeroCourant();
    // Setting the structure it already has deletes no relations.
    if (Structure != TypologieCoursCourante().Structure)
      ParcourirApportsTypologieCourante(SupprimerRelationsApportPeriodeDeApportCourant, nullptr);
    // The walks leave the typology current, but another unit's operation may have moved it.
    if (XiAllerA(TableTypologiesCours.Magasin(), Typologie)) {
      TypologieCoursCourante().Structure = Structure;
      Succes = TableTypologiesCours.Modifier(static_cast<uint32_t>(TypologieCoursCourante().Ident));
    }
  }
  // Reached on refusal as well, so the command opened above is always closed.
  DepilerCommande();
  return Succes;
}

// Deletes the current row if it isn't a default, no contribution uses it and its courses can go to
// "Aucun". The checks come before the command is opened, so a refusal there leaves no command
// behind.
bool SupprimerTypologieCours() {
  const uint32_t Supprimee = TableTypologiesCours.NumeroCourant();
  if (Supprimee == 0 || EstNomTypologieParDefaut(VueChaineCourte(TypologieCoursCourante().Nom))) return false;
  // The courses go to "Aucun": without it (renamed), or when it is this row, nothing can take them.
  // The contributions would name a freed record, which the next typology created would take.
  const uint32_t Aucun = TypologieCoursParDefaut();
  if (Aucun == 0 || Aucun == Supprimee || TypologieCouranteUtilisee()) return false;
  EmpilerCommande(CM_SUPPRIMER_TYPOLOGIE_COURS);
  bool Succes = false;
  // The courses move first and the record goes after; if the move fails, the row stays, so no
  // course is left naming a deleted record.
  if (ReporterReferences(GReporterCoursTypologiesCours, TypologieNommeeParUnCours, Supprimee, Aucun))
    Succes = TableTypologiesCours.SupprimerEnregistrement(Supprimee);
  DepilerCommande();
  return Succes;
}

void SupprimerToutesTypologiesCours() {
  EmpilerCommande(CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS);
  // Rows that SupprimerTypologieCours refuses remain, among them the defaults and those a
  // contribution uses.
  TableTypologiesCours.Parcourir(SansArreter<SupprimerTypologieCours>, nullptr);
  DepilerCommande();
}

// Returns the routine it replaces, so a caller can put the former one back.
TypeReporterReferences DefinirReportTypologieCours(TypeReporterReferences Reporter) {
  return std::exchange(GReporterCoursTypologiesCours, Reporter);
}

bool ExecuterCommandeTypologiesCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                     const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // For commands on an existing row, Valeur is its Ident: the row is found first, then the
  // operation runs on it as the current row.
  const auto SurLaLigne = [Valeur](auto&& Operation) {
    return TableTypologiesCours.AppliquerDIdent(TrouverTypologieCours, Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT:
      CreerTypologiesCoursParDefaut();
      return true;
    case CM_CREER_TYPOLOGIE_COURS: {
      // A row in the in-memory order: the name at 8, the structure at 28.
      Lecteur.Bloc(offsetof(TypeTypologieCours, Nom));
      const std::string Nom = Lecteur.ChaineCourteEntiere(LongueurNomTypologie, true);
      // Skips from the end of the name to the structure: 28 - 8 = 20 bytes, less the length byte
      // and the LongueurNomTypologie characters already read.
      Lecteur.Bloc(offsetof(TypeTypologieCours, Structure) - offsetof(TypeTypologieCours, Nom) -
                   LongueurNomTypologie - 1);
      const uint8_t Structure = Lecteur.Octet();
      return CreerTypologieCours(Nom, Structure);
    }
    case CM_MODIFIER_TYPOLOGIE_COURS: {
      // The pointer is used after this statement, so Bloc has to return a view of bytes that
      // outlive it, not a buffer of its own.
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneTypologieCours).data();
      return SurLaLigne([Ligne] { return ModifierTypologieCours(Ligne); });
    }
    case CM_MODIFIER_NOM_TYPOLOGIE_COURS: {
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomTypologie);
      return SurLaLigne([&Nom] { return ModifierNomTypologieCours(Nom); });
    }
    case CM_MODIFIER_DUREE_TYPOLOGIE_COURS: {
      const int32_t Duree = Lecteur.Entier();
      return SurLaLigne([Duree] { return ModifierDureeTypologieCours(Duree); });
    }
    case CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS: {
      const uint8_t Structure = Lecteur.Octet();
      return SurLaLigne([Structure] { return ModifierStructureTypologieCours(Structure); });
    }
    case CM_SUPPRIMER_TYPOLOGIE_COURS:
      // A default row stays without an error, as in the other tables; a row that something still
      // needs answers False.
      return SurLaLigne([] {
        return EstNomTypologieParDefaut(VueChaineCourte(TypologieCoursCourante().Nom)) ||
               SupprimerTypologieCours();
      });
    case CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS:
      SupprimerToutesTypologiesCours();
      return true;
    default:
      return false;
  }
}

// Runs after the file is read and passes the default creation on, to be used where the table needs
// completing.
bool CompleterTypologiesCoursApresLecture() { return CompleterTableApresLecture(CreerTypologiesCoursParDefaut); }

// Gives the table all it needs for its file: row buffer, both converters, the step after reading,
// the search by Ident and the older layouts. EnregistrerTablesBase calls it through the CT_TYP
// slot.
void InscrireTypologiesCours() {
  TableTypologiesCours.Inscrire(".TYP", GTamponTypologiesCours, TailleLigneTypologieCours,
                                ConvertirLectureTypologiesCours, ConvertirEcritureTypologiesCours,
                                CompleterTypologiesCoursApresLecture, TrouverTypologieCours,
                                AnciennesTypologiesCours);
}

void InitialiserUniteTypologiesCours() {
  TracerModule("Initialisation du module TypologiesCours.");
  TableTypologiesCours.Demarrer();
}

void FinaliserUniteTypologiesCours() {
  TracerModule("Finalisation du module TypologiesCours.");
  TableTypologiesCours.Arreter();
}

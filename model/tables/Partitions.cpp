/*
 * Keeps the partitions of classes in a memory table, converts their rows to and from disk, and
 * carries out the requests that create, change, copy or delete them. A partition goes by three
 * numbers: its record number in the store, the `Ident` used on disk and in requests, and the
 * `Numero` that its parts, which are resource records, hold in `IdentPartition`. Requests enter
 * through `ExecuterCommandePartitions`, which finds the row by `Ident`; the operations then act on
 * the current partition. The working record is shared by searches, insertions and moves, so values
 * needed later are taken out of it beforehand.
 */
#include "model/tables/Partitions.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/resources/CreationRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// Initialised at compile time, so it does not depend on the order in which other global objects
// are built.
constinit TTableUnite<TypePartition> TablePartitions(CT_PRT);

namespace {

uint8_t GTamponPartitions[TailleLignePartition];

TypePartition& PartitionCourante() {
  // A reference to the table's single working record: a search or a move to another row changes
  // what it shows.
  return TablePartitions.Ligne();
}
uint32_t& CompteurTablePartitions() {
  // The highest `Numero` handed out or read so far; creation takes the next one.
  return CompteursTables[CompteurPartitions];
}

// The offsets of a partition row by base version; Numero absent (0) before 3.0.0, where each row
// is given a new number.
struct TypeDispositionPartition {
  uint32_t Nom, LongueurNom, Numero, Classe, Couleur;
};
// Names start with a length byte, so 15 characters fill bytes 0 to 15. The class then comes at 16
// and the colour at 20 without a number, or at 20 and 24 when the number takes 16 to 19.
constexpr TypeDispositionPartition Disposition24{0, 15, 0, 16, 20}, Disposition28{0, 15, 16, 20, 24},
    DispositionActuelle{DecalagePartitionNom, LongueurNomPartition, DecalagePartitionNumero, DecalagePartitionClasse,
                        DecalagePartitionCouleur};

// Serves all the layouts, with offsets from `L`. A deletion has nothing to read and succeeds at
// once.
bool LirePartition(const uint8_t* Tampon, uint32_t Ident, int32_t Operation, const TypeDispositionPartition& L) {
  if (Operation == OperationSuppression) return true;
  // Looked up before the working record is filled: the resources are another store.
  EmpilerRessourceCourante();
  // The disk row names its class by `Ident`, while memory holds the record number, so the
  // resources must be loaded before the partitions.
  const bool ClasseTrouvee = TrouverRessource(LireLE<uint32_t>(Tampon + L.Classe));
  // Taken before the resources' current row is put back, since the number would then be that of
  // another resource.
  const uint32_t Classe = ClasseTrouvee ? TableRessources.NumeroCourant() : 0;
  DepilerRessourceCourante();
  // A row whose class is unknown is refused, with the working record left untouched.
  if (!ClasseTrouvee) return false;
  TypePartition& P = PartitionCourante();
  P = TypePartition{};
  P.Ident = static_cast<int32_t>(Ident);
  EcrireChaineCourte(P.Nom, VueChaineCourte(Tampon + L.Nom, L.LongueurNom));
  P.Classe = Classe;
  P.Couleur = LireLE<int32_t>(Tampon + L.Couleur);
  // Offset 0 can mean "no number" because the name occupies that place. With the counter at 7, the
  // row gets 8.
  if (L.Numero == 0) {
    P.Numero = static_cast<int32_t>(++CompteurTablePartitions());
  } else {
    P.Numero = LireLE<int32_t>(Tampon + L.Numero);
    // Keeps the counter at or above each number read: at 5, a row numbered 9 raises it to 9 and
    // the next creation takes 10. A repeated number would tie the parts of one partition to
    // another. Negative numbers are kept out because -1 cast to unsigned would become 4294967295.
    if (P.Numero > 0 && CompteurTablePartitions() < static_cast<uint32_t>(P.Numero))
      CompteurTablePartitions() = static_cast<uint32_t>(P.Numero);
  }
  return true;
}
bool ConvertirLecturePartitions(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LirePartition(Tampon, Ident, Operation, DispositionActuelle);
}
bool ConvertirLecture24(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LirePartition(Tampon, Ident, Operation, Disposition24);
}
bool ConvertirLecture28(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LirePartition(Tampon, Ident, Operation, Disposition28);
}
// The row sizes follow from the offsets: the colour is the last field, so 20 or 24 plus its 4
// bytes.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesPartitions[] = {
    {{3, 0, 0}, 24, ConvertirLecture24}, {{4, 0, 8}, 28, ConvertirLecture28}};

// The reverse of the reading: the class leaves as its `Ident`, since record numbers have no
// meaning outside the store. The row in memory also takes the `Ident` it is written under.
bool ConvertirEcriturePartitions(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypePartition& P = PartitionCourante();
  PoserChaineCourte(Tampon + DecalagePartitionNom, P.Nom);
  EcrireLE<int32_t>(Tampon + DecalagePartitionNumero, P.Numero);
  EcrireLE<int32_t>(Tampon + DecalagePartitionClasse, IdentRessource(P.Classe));
  EcrireLE<int32_t>(Tampon + DecalagePartitionCouleur, P.Couleur);
  P.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The records of the parts of partition Numero: the first family's by name, then the second's.
std::vector<uint32_t> PartiesDe(int32_t Numero) {
  std::vector<uint32_t> Parties;
  // Partition number 0 is no partition, and resources carrying 0 must not be taken for its parts.
  if (!TableRessources.Existe() || Numero == 0) return Parties;
  void* T = TableRessources.Magasin();
  TypeRessource& R = TableRessources.Ligne();
  EmpilerRessourceCourante();
  for (const uint8_t Genre : {GR_Partie, GR_Partie2}) {
    // With the other key fields at zero, the search lands at the start of this kind and partition.
    R = TypeRessource{};
    R.Genre = Genre;
    R.IdentPartition = Numero;
    const uint32_t Debut = XiChercher(T, IndexUniqueRessource);
    // Goes through index positions, not record numbers, until the kind or the partition changes. A
    // `Debut` of 0 means nothing to read.
    for (uint32_t P = Debut; P >= 1 && XiPositionner(T, IndexUniqueRessource, P); ++P) {
      if (R.Genre != Genre || R.IdentPartition != Numero) break;
      // Only record numbers are returned, so callers may delete or change parts while they go
      // through the list.
      Parties.push_back(XiNumeroCourant(T));
    }
  }
  DepilerRessourceCourante();
  return Parties;
}

// The answer of a creation: its status and the new row's `Ident` (not its first field, `Numero`).
void RepondreCreationPartition(bool Succes, CodeCommandeModification Code = CM_CREER_PARTITION) {
  // The new partition must still be current here. A failure sends status 0 with four zero bytes.
  std::array<uint8_t, 4> Ident{};
  if (Succes) EcrireLE<int32_t>(Ident.data(), PartitionCourante().Ident);
  RepondreRequete(Code, Succes ? 1 : 0, Ident, false);
}

// The name of the copy at attempt N (from 2) of a partition named Nom: the number behind it, written
// over its end when the whole would pass 30 characters.
std::string NomDeCopiePartition(std::string_view Nom, int N) {
  const std::string Numero = std::to_string(N);
  // A name of 5 characters at attempt 2 simply gains a "2". One of 30 keeps its first 29, and from
  // attempt 10 its first 28.
  if (Nom.size() + Numero.size() <= LongueurNomPartition) return std::string(Nom) + Numero;
  // The test keeps the unsigned subtraction from wrapping round.
  const size_t Garde = Numero.size() < LongueurNomPartition ? LongueurNomPartition - Numero.size() : 0;
  return std::string(Nom.substr(0, Garde)) + Numero.substr(0, LongueurNomPartition - Garde);
}

bool CompleterPartitionsApresLecture() {
  const bool Interrompre = CompleterTableApresLecture(CreerPartitionsParDefaut);
  // Comes after the completion, so that rows added by it are checked too. The answer remains that
  // of the completion.
  SupprimerPartitionsOrphelines();
  return Interrompre;
}

}  // namespace

std::vector<uint32_t> PartitionsDeClasse(uint32_t Classe) {
  if (!TablePartitions.Existe()) return {};
  EmpilerPartitionCourante();
  PartitionCourante() = TypePartition{};
  // The name stays empty, so the search begins at the class's first name. The record numbers come
  // out in name order, which `AlternerCouleursPartitions` relies on.
  PartitionCourante().Classe = Classe;
  std::vector<uint32_t> Partitions = TablePartitions.Collecter(
      IndexClassePartition, [Classe](const TypePartition& P) { return P.Classe == Classe; });
  DepilerPartitionCourante();
  return Partitions;
}

void LibererTablePartitions() {
  TablePartitions.Liberer();
}

void CreerTablePartitions() {
  // Room for the three indexes defined below; when `Creer` answers False, none is defined.
  if (!TablePartitions.Creer(3)) return;
  void* T = TablePartitions.Magasin();
  // Class and name together are unique, so one class cannot hold two partitions of the same name,
  // though two classes can. `DupliquerPartition` counts on this refusal to try another name.
  XiDefinirIndex(T, IndexClassePartition, 2, true);
  // Key parts are tied to addresses inside the working record, which is why a search starts by
  // filling `PartitionCourante()`.
  XiDefinirPartieCle(T, IndexClassePartition, 1, &PartitionCourante().Classe, 4, ComparerCardinal);
  // One byte more than the name, for its length.
  XiDefinirPartieCle(T, IndexClassePartition, 2, PartitionCourante().Nom, LongueurNomPartition + 1,
                     ComparerChainesCourtes);
  TablePartitions.DefinirIndex(IndexIdentPartition, false, offsetof(TypePartition, Ident), 4, ComparerEntier);
  TablePartitions.DefinirIndex(IndexNumeroPartition, false, offsetof(TypePartition, Numero), 4, ComparerEntier);
}

void EmpilerPartitionCourante() {
  TablePartitions.Empiler();
}
void DepilerPartitionCourante() {
  TablePartitions.Depiler();
}

bool TrouverPartitionParLigne(uint32_t Ident) {
  return TablePartitions.TrouverIdent(IndexIdentPartition, offsetof(TypePartition, Ident), Ident);
}

bool TrouverPartition(int32_t Numero) {
  // To be used with the number a part carries, not with the `Ident` of a request: the two are
  // separate series.
  return TablePartitions.TrouverIdent(IndexNumeroPartition, offsetof(TypePartition, Numero),
                                      static_cast<uint32_t>(Numero));
}

bool TrouverPartitionDeRessource(uint32_t Ressource) {
  if (!TableRessources.Existe()) return false;
  EmpilerRessourceCourante();
  const bool Partie = XiAllerA(TableRessources.Magasin(), Ressource) && EstPartie(TableRessources.Ligne().Genre);
  // The kind and the number are both read before the resources' current row comes back. A resource
  // that is no part ends the search without touching the current partition.
  const int32_t Numero = Partie ? TableRessources.Ligne().IdentPartition : 0;
  DepilerRessourceCourante();
  return Partie && TrouverPartition(Numero);
}

bool TrouverPartitionDeClasse(uint32_t Classe, std::string_view Nom) {
  if (!TablePartitions.Existe()) return false;
  // Filling the key overwrites the working record. On success the partition found becomes current;
  // on failure the move to `Avant` reloads the earlier row.
  const uint32_t Avant = TablePartitions.NumeroCourant();
  PartitionCourante() = TypePartition{};
  PartitionCourante().Classe = Classe;
  EcrireChaineCourte(PartitionCourante().Nom, Nom);
  XiChercher(TablePartitions.Magasin(), IndexClassePartition);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TablePartitions.Magasin(), Avant);
  return false;
}

bool ParcourirPartitions(TypeRoutineXi Action, void* Argument) {
  return TablePartitions.Parcourir(Action, Argument);
}

bool ParcourirPartiesPartition(TypeRoutineXi Action, void* Argument) {
  if (!TablePartitions.Existe() || TablePartitions.NumeroCourant() == 0) return false;
  // The list is complete before the first call, so `Action` may delete parts; one that has gone is
  // skipped by the failed move. Both current rows return even when the walk stops early.
  const std::vector<uint32_t> Parties = PartiesDe(PartitionCourante().Numero);
  EmpilerPartitionCourante();
  EmpilerRessourceCourante();
  bool Arrete = false;
  for (size_t i = 0; i < Parties.size() && !Arrete; ++i)
    if (XiAllerA(TableRessources.Magasin(), Parties[i])) Arrete = Action(Argument);
  DepilerRessourceCourante();
  DepilerPartitionCourante();
  return Arrete;
}

void AlternerCouleursPartitions(bool ChangeesSeulement) {
  // Works on the class that is current in the resources table, so callers must put it there; on
  // another resource it does nothing.
  if (!TablePartitions.Existe() || !TableRessources.Existe() || TableRessources.NumeroCourant() == 0 ||
      TableRessources.Ligne().Genre != GR_Classe)
    return;
  std::vector<uint32_t> Ordre = PartitionsDeClasse(TableRessources.NumeroCourant());
  // The unnamed partition sorts first by name; it is coloured last.
  EmpilerPartitionCourante();
  // Names "", "P", "Q" are handled as "P", "Q", "".
  if (!Ordre.empty() && XiAllerA(TablePartitions.Magasin(), Ordre.front()) && PartitionCourante().Nom[0] == 0)
    std::rotate(Ordre.begin(), Ordre.begin() + 1, Ordre.end());
  int32_t Precedente = 0;
  for (const uint32_t Numero : Ordre) {
    if (!XiAllerA(TablePartitions.Magasin(), Numero)) continue;
    TypePartition& P = PartitionCourante();
    const int32_t Avant = P.Couleur;
    if (P.Nom[0] == 0) {
      P.Couleur = CouleurPartitionSans;
      // Unlike named partitions, the unnamed one has a fixed colour and takes no part in the
      // alternation.
      Precedente = 0;
    } else if (!PartiesDe(P.Numero).empty()) {
      // A partition without parts keeps its colour and does not advance the alternation. For P, Q,
      // R and S with R empty, P gets A, Q gets B, R stays as it was and S gets A.
      P.Couleur = Precedente == CouleurPartitionA ? CouleurPartitionB : CouleurPartitionA;
      Precedente = P.Couleur;
    }
    // When `ChangeesSeulement` is False, rows whose colour stayed the same are saved as well.
    if (!ChangeesSeulement || P.Couleur != Avant) TablePartitions.Modifier(static_cast<uint32_t>(P.Ident));
  }
  DepilerPartitionCourante();
}

void SupprimerPartitionsOrphelines() {
  if (!TablePartitions.Existe()) return;
  void* T = TablePartitions.Magasin();
  // Listed first and deleted afterwards: a deletion during the scan would disturb the positions
  // being counted.
  std::vector<uint32_t> Orphelines;
  EmpilerPartitionCourante();
  const auto Nombre = static_cast<uint32_t>(XiNombreEnregistrements(T));
  for (uint32_t P = 1; P <= Nombre; ++P)
    if (XiPositionner(T, 0, P) && !RessourceExiste(PartitionCourante().Classe))
      Orphelines.push_back(XiNumeroCourant(T));
  // Deletes the table row directly. `SupprimerPartition` would also look for parts and recolour a
  // class.
  for (const uint32_t Numero : Orphelines)
    if (XiAllerA(T, Numero)) TablePartitions.Supprimer(static_cast<uint32_t>(PartitionCourante().Ident));
  DepilerPartitionCourante();
}

bool CreerPartition(std::string_view Nom, uint32_t Classe) {
  EmpilerCommande(CM_CREER_PARTITION);
  bool Acceptable = false, Succes = false;
  if (TablePartitions.Existe() && TableRessources.Existe()) {
    EmpilerRessourceCourante();
    // The move makes the class current, which the recolouring below needs as well.
    Acceptable = XiAllerA(TableRessources.Magasin(), Classe) && TableRessources.Ligne().Genre == GR_Classe &&
                 !RessourceCouranteEstVierge();
    if (Acceptable) {
      TypePartition& P = PartitionCourante();
      P = TypePartition{};
      // A trial number, committed only once the row is in. With the counter at 12 the row carries
      // 13, and a refused insertion leaves 12.
      P.Numero = static_cast<int32_t>(CompteurTablePartitions() + 1);
      EcrireChaineCourte(P.Nom, Nom);
      P.Classe = Classe;
      Succes = TablePartitions.Inserer();
      if (Succes) {
        CompteurTablePartitions() = static_cast<uint32_t>(P.Numero);
        const uint32_t Nouvelle = TablePartitions.NumeroCourant();
        AlternerCouleursPartitions();
        // `DupliquerPartition` and the answer below both read the current partition, so it must be
        // the new row, with its colour as just saved.
        XiAllerA(TablePartitions.Magasin(), Nouvelle);
      }
      RepondreCreationPartition(Succes);
    }
    DepilerRessourceCourante();
  }
  DepilerCommande();
  return Succes;
}

void CreerPartitionsParDefaut() {
  EmpilerCommande(CM_CREER_PARTITIONS_PAR_DEFAUT);
  DepilerCommande();
}

bool DupliquerPartition(uint32_t Classe) {
  if (!TablePartitions.Existe() || TablePartitions.NumeroCourant() == 0 || !TableRessources.Existe())
    return false;
  {
    // The target class is checked before the command is stacked, and the resources' current row is
    // restored either way.
    TRetourPosition Retour(TableRessources);
    if (!XiAllerA(TableRessources.Magasin(), Classe) || TableRessources.Ligne().Genre != GR_Classe ||
        RessourceCouranteEstVierge())
      return false;
  }
  TCommandeEmpilee Commande(CM_DUPLIQUER_PARTITION);
  // The source's record, parts and name are taken now because the creation replaces the working
  // record. When the target is the source's own class, the list also cannot pick up the new parts.
  const uint32_t Source = TablePartitions.NumeroCourant();
  const std::vector<uint32_t> Parties = PartiesDe(PartitionCourante().Numero);
  const std::string Nom(VueChaineCourte(PartitionCourante().Nom));
  bool Cree = CreerPartition(Nom, Classe);
  // Each failed name is one the class holds: no more attempts than rows.
  for (int N = 2; !Cree && !Nom.empty() && N <= TablePartitions.NombreLignes() + 1; ++N) {
    XiAllerA(TablePartitions.Magasin(), Source);
    Cree = CreerPartition(NomDeCopiePartition(Nom, N), Classe);
  }
  // Without a new row, the parts go to the partition of that name which the class already holds,
  // as when both are unnamed. The search makes it current, so `Copie` is right in either case.
  if (!Cree && !TrouverPartitionDeClasse(Classe, Nom)) return false;
  const uint32_t Copie = TablePartitions.NumeroCourant();
  for (const uint32_t Partie : Parties) {
    DupliquerRessourceDeLigne(Partie, Copie);
    // Each duplication thus starts from the copy, whatever the one before did to the current row.
    XiAllerA(TablePartitions.Magasin(), Copie);
  }
  XiAllerA(TablePartitions.Magasin(), Copie);
  MarquerBaseModifiee();
  RepondreCreationPartition(true, CM_DUPLIQUER_PARTITION);
  return true;
}

bool SupprimerPartition() {
  if (!TablePartitions.Existe() || TablePartitions.NumeroCourant() == 0) return false;
  TCommandeEmpilee Commande(CM_SUPPRIMER_PARTITION);
  const uint32_t Partition = TablePartitions.NumeroCourant();
  {
    TRetourPosition Retour(TableRessources);
    // The list is built once, before the loop, so deleting parts does not disturb it.
    // `SupprimerRessource` acts on the current resource, hence the move.
    for (const uint32_t Partie : PartiesDe(PartitionCourante().Numero))
      if (XiAllerA(TableRessources.Magasin(), Partie)) SupprimerRessource();
  }
  // Parts and relations go first, while the partition they name still exists.
  SupprimerRelationsPartitionNommant(Partition, 0);
  // The deletions above may have moved the current row; without this return, another partition
  // could be the one deleted.
  if (!XiAllerA(TablePartitions.Magasin(), Partition)) return false;
  const bool Supprimee = TablePartitions.Supprimer(static_cast<uint32_t>(PartitionCourante().Ident));
  // Closes the gap left in the alternation: with B gone from A, B, A, the two that remain become A
  // and B.
  AlternerCouleursPartitions();
  return Supprimee;
}

void SupprimerToutesPartitions() {
  if (!TablePartitions.Existe()) return;
  TCommandeEmpilee Commande(CM_SUPPRIMER_TOUTES_PARTITIONS);
  TRetourPosition Retour(TablePartitions);
  // Goes through a list of record numbers made in advance. Each partition takes its parts and
  // relations with it, and a row already gone is skipped.
  for (const uint32_t N : TablePartitions.Tous())
    if (XiAllerA(TablePartitions.Magasin(), N)) SupprimerPartition();
}

bool ModifierPartition(std::span<const uint8_t, TailleLignePartition> Ligne) {
  if (!TablePartitions.Existe() || TablePartitions.NumeroCourant() == 0) return false;
  // The line has the disk layout, so its class is an `Ident` to translate; 0 means no such
  // resource.
  const uint32_t Classe = RessourceDIdent(LireLE<uint32_t>(Ligne.data() + DecalagePartitionClasse));
  if (Classe == 0 || GenreDeRessource(Classe) != GR_Classe) return false;
  // `Numero` and `Ident` in the line are not applied: parts find their partition by `Numero`, and
  // a new one would cut them off.
  return TablePartitions.ModifierLigne(CM_MODIFIER_PARTITION, [&](TypePartition& P) {
    EcrireChaineCourte(P.Nom, VueChaineCourte(Ligne.data() + DecalagePartitionNom, LongueurNomPartition));
    P.Classe = Classe;
    P.Couleur = LireLE<int32_t>(Ligne.data() + DecalagePartitionCouleur);
  });
}

bool ModifierNomPartition(std::string_view Nom) {
  return TablePartitions.ModifierLigne(CM_MODIFIER_NOM_PARTITION,
                                       [Nom](TypePartition& P) { EcrireChaineCourte(P.Nom, Nom); });
}

bool ExecuterCommandePartitions(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  // `Valeur` is the partition's `Ident`. The operation runs on the row found, which is how
  // functions that take no partition know their target.
  const auto SurLaPartition = [Valeur](auto&& Operation) {
    return TablePartitions.AppliquerDIdent(TrouverPartitionParLigne, Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_PARTITIONS_PAR_DEFAUT:
      CreerPartitionsParDefaut();
      return true;
    case CM_CREER_PARTITION: {
      const std::string Nom = Lecteur.ChaineCourteEntiere(LongueurNomPartition, true);
      // Passes the filler behind the name's 31 bytes, one of them its length, so that the next
      // read falls on the class's `Ident`.
      Lecteur.Bloc(DecalagePartitionNumero - LongueurNomPartition - 1);
      return CreerPartition(Nom, RessourceDIdent(Lecteur.Cardinal()));
    }
    case CM_MODIFIER_PARTITION: {
      const std::span<const uint8_t> Ligne = Lecteur.Bloc(TailleLignePartition);
      return SurLaPartition([&] { return ModifierPartition(Ligne.first<TailleLignePartition>()); });
    }
    case CM_DUPLIQUER_PARTITION: {
      const uint32_t Classe = RessourceDIdent(Lecteur.Cardinal());
      return SurLaPartition([Classe] { return DupliquerPartition(Classe); });
    }
    case CM_SUPPRIMER_PARTITION:
      return SurLaPartition(SupprimerPartition);
    case CM_SUPPRIMER_TOUTES_PARTITIONS:
      SupprimerToutesPartitions();
      return true;
    case CM_MODIFIER_NOM_PARTITION: {
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomPartition);
      return SurLaPartition([&] { return ModifierNomPartition(Nom); });
    }
    default:
      return false;
  }
}

// Hands the shared table code what is specific to partitions: row size, conversions both ways,
// completion after reading and search by `Ident`. The older layouts go with them, so earlier bases
// are read by their own converters.
void InscrirePartitions() {
  TypeInscriptionTable I;
  I.Tampon = GTamponPartitions;
  I.TailleLigne = TailleLignePartition;
  I.Extension = ".PRT";
  I.ConvertirLecture = ConvertirLecturePartitions;
  I.ConvertirEcriture = ConvertirEcriturePartitions;
  I.CompleterApresLecture = CompleterPartitionsApresLecture;
  I.Trouver = TrouverPartitionParLigne;
  // `Ident` is the second field: a merge matches and renumbers it, never `Numero`.
  I.DecalageIdent = offsetof(TypePartition, Ident);
  TablePartitions.Inscrire(std::move(I), AnciennesPartitions);
}

void InitialiserUnitePartitions() {
  TracerModule("Initialisation du module Partitions.");
  TablePartitions.Demarrer();
}

void FinaliserUnitePartitions() {
  TracerModule("Finalisation du module Partitions.");
  TablePartitions.Arreter();
}

/*
 * Creates, duplicates and deletes resources and decodes the requests that ask for it. A request
 * names things by Ident; the dispatcher turns these into record numbers, makes the right row
 * current and calls a function that works on the current resource. That current row is the state
 * shared by nearly all the code here, so positions are saved, restored or set again around calls
 * that may move them. Duplication creates the new row first, then copies into it the dependent
 * rows and fields of the source. Deletion goes the other way, clearing the dependent rows before
 * the resource row itself, and the bulk deletions collect record numbers first and then reuse the
 * single deletion.
 */
#include "model/resources/CreationRessources.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/resources/GroupesSalles.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Ensembles.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/Libelles.h"
#include "model/tables/Partitions.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"

namespace {

// Teachers, classes, parts and rooms have a right of their own; a resource of another kind is
// allowed without asking for one.
bool PeutSupprimer(uint8_t Genre) {
  IDroitsRequete& Droits = DroitsRequete();
  if (Genre == GR_Professeur) return Droits.PeutSupprimerProf();
  if (Genre == GR_Classe) return Droits.PeutSupprimerDiplome();
  if (EstPartie(Genre)) return Droits.PeutSupprimerTD();
  if (Genre == GR_Salle) return Droits.PeutSupprimerSalle();
  return true;
}

// Same split by kind as PeutSupprimer, asked of the creation rights. A kind given its own right
// belongs in both functions, or it falls through to true in one of them.
bool PeutCreerGenre(uint8_t Genre) {
  IDroitsRequete& Droits = DroitsRequete();
  if (Genre == GR_Professeur) return Droits.PeutCreerProf();
  if (Genre == GR_Classe) return Droits.PeutCreerDiplome();
  if (EstPartie(Genre)) return Droits.PeutCreerTD();
  if (Genre == GR_Salle) return Droits.PeutCreerSalle();
  return true;
}

// The kind of entity the family assignments give a resource of kind Genre.
uint8_t GenreEntiteFamille(uint8_t Genre) {
  // Classes, parts and the remaining kinds share 2. The deletion passes this value together with
  // the record number, so it must be the one the assignments were stored under.
  if (Genre == GR_Professeur) return 1;
  if (Genre == GR_Salle) return 4;
  return 2;
}

// The name of the copy at attempt N (from 1) of a source named Nom, with Prefixe in front when it fits.
std::string NomDeCopie(std::string_view Nom, const std::string& Prefixe, int N) {
  // An unnamed source gives an empty name at any attempt, which makes the second attempt equal the
  // first and ends the loop in DupliquerRessource.
  if (Nom.empty()) return {};
  const std::string Suffixe = N < 2 ? std::string{} : " (" + std::to_string(N) + ")";
  // The comparison admits a result of exactly LongueurNomRessource characters. Were that limit 10,
  // "Laboratory" without prefix at attempt 2 would need 14, so the last four letters give way to
  // the suffix: "Labora (2)".
  if (Prefixe.size() + Nom.size() + Suffixe.size() < LongueurNomRessource + 1)
    return Prefixe + std::string(Nom) + Suffixe;
  // The suffix written over the end of the name, without the prefix.
  const std::string_view Garde = Nom.substr(0, Nom.size() > Suffixe.size() ? Nom.size() - Suffixe.size() : 0);
  // A name no longer than the suffix is dropped whole and the suffix stands alone, cut to the
  // limit. At attempt 1 the suffix is empty, so a name whose prefix does not fit comes back
  // unchanged.
  return std::string(Garde) + Suffixe.substr(0, LongueurNomRessource - Garde.size());
}

// The contribution-period rows of resource record Source, copied for resource record Copie.
void CopierRelationsApportPeriode(uint32_t Source, uint32_t Copie) {
  if (!TableRelationsApportPeriode.Existe()) return;
  std::vector<TypeRelationApportPeriode> Lignes;
  {
    // The matching rows are held by value before any is created, because the second loop fills new
    // rows and cannot count on a source row still being current.
    TRetourPosition Retour(TableRelationsApportPeriode);
    for (const uint32_t N : TableRelationsApportPeriode.Tous())
      if (XiAllerA(TableRelationsApportPeriode.Magasin(), N) &&
          TableRelationsApportPeriode.Ligne().Ressource == Source)
        Lignes.push_back(TableRelationsApportPeriode.Ligne());
  }
  TRetourPosition Retour(TableRelationsApportPeriode);
  for (const TypeRelationApportPeriode& L : Lignes)
    TableRelationsApportPeriode.CreerLigne(CM_CREER_RELATION_APPORT_PERIODE,
                                           [&](TypeRelationApportPeriode& R) {
                                             // Only the owner changes; the other four fields are
                                             // carried over from the source row.
                                             R.Ressource = Copie;
                                             R.Apport = L.Apport;
                                             R.Calendrier = L.Calendrier;
                                             R.Valeur = L.Valeur;
                                             R.Coche = L.Coche;
                                           });
}

// The fields the copy takes from its source S.
void CopierChamps(const TypeRessource& S, TypeRessource& R) {
  R.MaxHeuresHebdo = S.MaxHeuresHebdo;
  R.MaxHeuresJour = S.MaxHeuresJour;
  R.HorsEnseignement = S.HorsEnseignement;
  // Kind, code, names and partition were already given by CreerRessource; what is left depends on
  // the kind.
  switch (S.Genre) {
    case GR_Professeur:
      R.Civilite = S.Civilite;
      R.Statut = S.Statut;
      R.QuotiteService = S.QuotiteService;
      R.QuotiteT1 = S.QuotiteT1;
      R.QuotiteT1MaxHebdo = S.QuotiteT1MaxHebdo;
      R.QuotiteT1MaxCycle = S.QuotiteT1MaxCycle;
      R.QuotiteT2 = S.QuotiteT2;
      R.QuotiteT3 = S.QuotiteT3;
      R.QuotiteMensuelle = S.QuotiteMensuelle;
      break;
    case GR_Salle:
      R.NombreSalles = S.NombreSalles;
      R.Protection = S.Protection;
      R.Site = S.Site;
      break;
    // Classes and parts arrive here, and so does a resource of any kind without a case above.
    default:
      R.Calendrier = S.Calendrier;
      R.Cursus = S.Cursus;
      R.LiensSelonEleves = S.LiensSelonEleves;
      break;
  }
}

// Deletes the rows of Table that Garder admits, each by Supprimer with the row current.
template <class T, class G>
void SupprimerLignesSi(TTableUnite<T>& Table, G&& Garder, bool (*Supprimer)()) {
  if (!Table.Existe()) return;
  // The record numbers are gathered before the first deletion, so the search does not run over a
  // table that is losing rows. A row that has gone by its turn is skipped.
  const std::vector<uint32_t> Lignes = Table.LignesSi(std::forward<G>(Garder));
  TRetourPosition Retour(Table);
  for (const uint32_t N : Lignes)
    if (XiAllerA(Table.Magasin(), N)) Supprimer();
}

// Adapter to the callback form that ParcourirElevesDeRessourceCourante takes. The context pointer
// is unused and the result of the removal is not passed on.
bool SupprimerAppartenanceCourante(void*) {
  SupprimerRelationRessourceEleveCourante(0, 1);
  return false;
}

// Same kind of adapter for the walk over courses, acting on the course the walk has made current.
bool RetirerDuCoursCourant(void*) {
  RetirerRessourceDuCours(false);
  return false;
}

// The steps of the deletion that remove the current resource R (record Ressource, kind Genre) from the
// other tables; R is current again after each.
void RetirerDesAutresTables(uint32_t Ressource, uint8_t Genre) {
  void* T = TableRessources.Magasin();
  // Must come while the room is still current, since both the count and the call work on the
  // current resource.
  if (Genre == GR_Salle && RessourceCourante().NombreSalles > 1) DissocierSallesDuGroupeDeSalles();
  if (Genre == GR_Classe && TablePartitions.Existe()) {
    TRetourPosition RetourPartition(TablePartitions);
    // SupprimerPartition needs the partition and its class current together. The class is
    // positioned again at each turn because the previous deletion may have moved off it.
    for (const uint32_t Partition : PartitionsDeClasse(Ressource))
      if (XiAllerA(TablePartitions.Magasin(), Partition) && XiAllerA(T, Ressource)) SupprimerPartition();
    XiAllerA(T, Ressource);
  }
  // The walk starts from the current resource, which the partition block above has just restored
  // for a class.
  if (Genre == GR_Classe || EstPartie(Genre)) {
    ParcourirElevesDeRessourceCourante(Genre, SupprimerAppartenanceCourante, nullptr);
    XiAllerA(T, Ressource);
  }
  // From here to the quotas the calls are given the record number, so the current resource is not
  // set again between them.
  SupprimerRelationsApportPeriodeDeRessource(Ressource);
  SupprimerAccesLimitesElement(Ressource);
  SupprimerRelationsRessourcesDeRessource(Ressource, false);
  SupprimerLiensPartieDeRessource(Ressource);
  SupprimerLibelleClasse(Ressource);
  SupprimerLibelleSalle(Ressource);
  SupprimerIndisponibilitesElement(Ressource, CT_IRS);
  // Assignments are looked up by record number and entity kind together: room record 12 is sought
  // as (12, 4), a part of record 12 as (12, 2).
  SupprimerRelationsFamilleDeEntite(Ressource, GenreEntiteFamille(Genre));
  SupprimerApportsMatiereElement(Ressource, GA_Ressource);
  // The subjects the resource teaches name it too.
  SupprimerLignesSi(
      TableRelationsRessourceMatiere,
      [Ressource](const TypeRelationRessourceMatiere& R) { return R.Ressource == Ressource; },
      SupprimerRelationRessourceMatiereCourante);
  if (Genre == GR_Professeur) SupprimerQuotitesRessource(Ressource);
  // The course walk relies on the current resource again, and the calls above may have left
  // another row there.
  XiAllerA(T, Ressource);
  ParcourirCoursDeRessource(RetirerDuCoursCourant, nullptr, true, true, false, TypeDomaineHebdomadaire{});
  SupprimerRelationsPartitionNommant(0, Ressource);
  XiAllerA(T, Ressource);
}

}  // namespace

bool DupliquerRessource(uint32_t Partition) {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return false;
  // Held by value: CreerRessource makes the new row current, while the source's fields are still
  // needed afterwards for CopierChamps.
  const TypeRessource Source = RessourceCourante();
  const uint32_t Enregistrement = TableRessources.NumeroCourant();
  // The failures that another name would not mend end it at once.
  const bool SansNom = Source.Nom[0] == 0 && Source.Code[0] == 0;
  // A part that has a name or a code must be given a partition to go into. One with neither goes
  // on without.
  if (!PeutCreerGenre(Source.Genre) || (EstPartie(Source.Genre) && Partition == 0 && !SansNom)) return false;
  // Only checks that the partition exists. The partitions' position is put back at the end of the
  // block, and a refusal here comes before the command is pushed.
  if (Partition != 0) {
    TRetourPosition Retour(TablePartitions);
    if (!TablePartitions.Existe() || !XiAllerA(TablePartitions.Magasin(), Partition)) return false;
  }
  TCommandeEmpilee Commande(CM_DUPLIQUER_RESSOURCE);
  const std::string Prefixe =
      Source.Genre == GR_Classe ? TraduireCle("SupConstCopieDe") + " " : std::string{};
  // The view points into the local copy Source, not into the table's working record, so it stays
  // valid while the loop moves between rows.
  const std::string_view Nom = VueChaineCourte(Source.Nom);
  bool Cree = false;
  std::string Precedent;
  // Each failed name is one another resource holds: no more attempts than rows.
  const int Essais = TableRessources.NombreLignes() + 1;
  // For a room "Labo" when "Labo" and "Labo (2)" are taken, the attempts are "Labo", "Labo (2)"
  // and then "Labo (3)", which is created. A class differs only by the prefix tried in front.
  for (int N = 1; !Cree && N <= Essais; ++N) {
    const std::string Essai = NomDeCopie(Nom, Prefixe, N);
    // A name the suffix no longer changes would fail the same way for ever.
    if (N > 1 && Essai == Precedent) break;
    Precedent = Essai;
    Cree = CreerRessource(Source.Genre, VueChaineCourte(Source.Code), Essai, true, Partition,
                          VueChaineCourte(Source.Prenom));
  }
  if (!Cree) {
    // The failed attempts may have moved the position, so the source is made current again for the
    // caller.
    XiAllerA(TableRessources.Magasin(), Enregistrement);
    return false;
  }
  // After a successful creation the new resource is the current one; its number is noted before
  // the copying steps can move away from it.
  const uint32_t Copie = TableRessources.NumeroCourant();
  CopierIndisponibilites(CT_IRS, Enregistrement, Copie);
  CopierRelationsApportPeriode(Enregistrement, Copie);
  // ModifierLigne writes to the current row. Without this step the source's fields could land in
  // another resource.
  XiAllerA(TableRessources.Magasin(), Copie);
  TableRessources.ModifierLigne(CM_DUPLIQUER_RESSOURCE, [&](TypeRessource& R) { CopierChamps(Source, R); });
  if (Source.Genre == GR_Classe && TablePartitions.Existe()) {
    TRetourPosition Retour(TablePartitions);
    // The partitions are listed for the source record, and each is made current so that
    // DupliquerPartition can copy it into the new class.
    for (const uint32_t P : PartitionsDeClasse(Enregistrement))
      if (XiAllerA(TablePartitions.Magasin(), P)) DupliquerPartition(Copie);
  }
  // Copying partitions can move the current resource. The answer below describes the current row,
  // so the copy must be back in place first.
  XiAllerA(TableRessources.Magasin(), Copie);
  MarquerBaseModifiee();
  TableRessources.RepondreCreation(CM_DUPLIQUER_RESSOURCE, true);
  return true;
}

bool DupliquerRessourceDeLigne(uint32_t Ressource, uint32_t Partition) {
  if (!TableRessources.Existe()) return false;
  // A failed DupliquerRessource leaves the source current, not the caller's row, so that row is
  // noted here. 0 means there was none to return to. After a success the copy stays current.
  const uint32_t Avant = TableRessources.NumeroCourant();
  if (XiAllerA(TableRessources.Magasin(), Ressource) && DupliquerRessource(Partition)) return true;
  if (Avant != 0) XiAllerA(TableRessources.Magasin(), Avant);
  return false;
}

bool SupprimerRessource() {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return false;
  const uint8_t Genre = RessourceCourante().Genre;
  // Both refusals come before any table is touched, so a refused deletion leaves no half-removed
  // resource.
  if (RessourceCouranteEstVierge() || !PeutSupprimer(Genre)) return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  TCommandeEmpilee Commande(CM_SUPPRIMER_RESSOURCE);
  // The class of a part is asked for while the part and its links still exist; after the cascade
  // there would be nothing left to find it from.
  const uint32_t Rattachement = EstPartie(Genre) ? RessourceDeRattachement() : 0;
  RetirerDesAutresTables(Ressource, Genre);
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return false;
  const bool Supprimee = TableRessources.Supprimer(static_cast<uint32_t>(RessourceCourante().Ident));
  // The class is recoloured only once the part's row is really gone. The comparison with Ressource
  // avoids positioning on the row just deleted.
  if (Supprimee && Rattachement != 0 && Rattachement != Ressource &&
      XiAllerA(TableRessources.Magasin(), Rattachement)) {
    AlternerCouleursPartitions();
  }
  return Supprimee;
}

void SupprimerTableauRessources(const std::vector<uint32_t>& Relations) {
  TCommandeEmpilee Commande(CM_SUPPRIMER_TABLEAU_RESSOURCES);
  // Deleting a resource also removes its relations, so a later relation of the list might no
  // longer lead anywhere. All are therefore resolved to resources first. A resource named by two
  // relations is listed twice and skipped the second time, as its row is gone.
  std::vector<uint32_t> Ressources;
  {
    TRetourPosition Retour(TableRelationsRessources), RetourRessource(TableRessources);
    for (const uint32_t Relation : Relations)
      if (TrouverRessourceDeRelation(Relation)) Ressources.push_back(TableRessources.NumeroCourant());
  }
  TRetourPosition Retour(TableRessources);
  for (const uint32_t R : Ressources)
    if (XiAllerA(TableRessources.Magasin(), R)) SupprimerRessource();
}

void SupprimerToutesRessources() {
  if (!TableRessources.Existe()) return;
  TCommandeEmpilee Commande(CM_SUPPRIMER_TOUTES_RESSOURCES);
  // A row that SupprimerRessource refuses, being blank or of a kind the user may not delete, stays
  // and does not stop the loop.
  TRetourPosition Retour(TableRessources);
  // Noted first: a class takes its parts with it.
  for (const uint32_t R : TableRessources.Tous())
    if (XiAllerA(TableRessources.Magasin(), R)) SupprimerRessource();
}

bool ExecuterCommandeCreationRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre, bool& Traitee) {
  // Set first and withdrawn only by the default case, so false with Traitee true means a known
  // command that failed, and false with Traitee false a code not served here.
  Traitee = true;
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RESSOURCES_PAR_DEFAUT:
      CreerRessourcesParDefaut();
      return true;
    case CM_CREER_RESSOURCE: {
      // Reading advances through the request, so these statements follow the order of its fields.
      // Reading inside the argument list of CreerRessource would leave that order to the compiler.
      const uint8_t Genre = Lecteur.Octet();
      const std::string Nom = Lecteur.ChaineCourteEntiere(LongueurNomRessource, true);
      const std::string Prenom = Lecteur.ChaineCourteEntiere(LongueurPrenomRessource, true);
      const std::string Code = Lecteur.ChaineCourteEntiere(LongueurCodeRessource, true);
      const int32_t IdentPartition = Lecteur.Entier();
      const int32_t Effectif = Lecteur.Entier();
      const bool Liens = Lecteur.Octet() != 0;
      uint32_t Partition = 0;
      // The Ident is signed here: 0 or a negative value means no partition, while a positive one
      // that is not found fails the request instead of creating the resource outside it.
      if (IdentPartition > 0) {
        Partition = TablePartitions.ChercherIdent(IndexIdentPartition, offsetof(TypePartition, Ident),
                                                  static_cast<uint32_t>(IdentPartition));
        if (Partition == 0) return false;
      }
      return CreerRessource(Genre, Code, Nom, Liens, Partition, Prenom, Effectif);
    }
    case CM_DUPLIQUER_RESSOURCE: {
      const uint32_t IdentPartition = Lecteur.Cardinal();
      uint32_t Partition = 0;
      // Read as unsigned, so here only 0 means no partition.
      if (IdentPartition != 0) {
        Partition = TablePartitions.ChercherIdent(IndexIdentPartition, offsetof(TypePartition, Ident),
                                                  IdentPartition);
        if (Partition == 0) return false;
      }
      const uint32_t Source = RessourceDIdent(Valeur);
      if (Source == 0) return false;
      // DupliquerRessource works on the current row. The move is made only after both Idents have
      // been resolved, so an unknown one leaves the position alone.
      XiAllerA(TableRessources.Magasin(), Source);
      return DupliquerRessource(Partition);
    }
    case CM_SUPPRIMER_RESSOURCE:
      return TableRessources.AppliquerDIdent(TrouverRessource, Valeur, SupprimerRessource);
    case CM_SUPPRIMER_TABLEAU_RESSOURCES: {
      // The request carries a set of relation Idents, while SupprimerTableauRessources expects
      // record numbers; the function given here converts one into the other.
      const std::vector<uint32_t> Relations = EnregistrementsEnsemble(Lecteur.Ensemble(), [](uint32_t Ident) {
        return TableRelationsRessources.ChercherIdent(IndexIdentRelation,
                                                      offsetof(TypeRelationRessources, Ident), Ident);
      });
      SupprimerTableauRessources(Relations);
      return true;
    }
    case CM_SUPPRIMER_TOUTES_RESSOURCES:
      SupprimerToutesRessources();
      return true;
    default:
      Traitee = false;
      return false;
  }
}

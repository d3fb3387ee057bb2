#include "base/MiseAJourBase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "base/ConsoleBase.h"
#include "base/JournalModifications.h"
#include "model/placement/ServicePlacement.h"
#include "model/resources/ApportsAnciens.h"
#include "model/resources/Charges.h"
#include "model/resources/CommandesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/ValeursPlaces.h"
#include "model/tables/Voisinage.h"
#include "platform/Dossiers.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"

namespace {

// The verification of the base (family 0x26) and the report of its repair.
constexpr CodeCommandeModification CodeVerifierBase = 0x80260000, CodeRapportReparation = 0x80260400;
// The kind of family assignments that parts lose after every load (the resources' kind).
constexpr uint8_t GenreFamillesRessources = 2;

std::vector<int32_t> GExecutees;
// Set while step 8's suspension of the courses' stamping is held, so that it is given back once.
bool GMarquageSuspendu = false;

void TracerMiseAJour(const std::string& Texte) {
  TracerTables("Mise \xE0 jour de la base : " + Texte);
}

// The data of a request, little-endian, as a client would send it.
class TRequete {
 public:
  TRequete& Entier(int32_t Valeur) {
    const size_t n = FOctets.size();
    FOctets.resize(n + 4);
    EcrireLE<int32_t>(FOctets.data() + n, Valeur);
    return *this;
  }
  TRequete& Octet(uint8_t Valeur) {
    FOctets.push_back(Valeur);
    return *this;
  }
  TRequete& Zeros(size_t Nombre) {
    FOctets.resize(FOctets.size() + Nombre, 0);
    return *this;
  }
  // A set of one row identifier.
  TRequete& Un(int32_t Ident) { return Entier(1).Entier(Ident); }
  bool Executer(uint32_t Code, uint32_t Valeur = 0) const {
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(FOctets.size()), FOctets.data());
  }

 private:
  std::vector<uint8_t> FOctets;
};

// The resources of kind Genre (its blank resource left out), as records.
std::vector<uint32_t> RessourcesDeGenre(uint8_t Genre) {
  std::vector<uint32_t> Ressources;
  if (!TableRessources.Existe()) return Ressources;
  ParcourirRessourcesDeGenre(
      Genre,
      [](void* Liste) {
        static_cast<std::vector<uint32_t>*>(Liste)->push_back(TableRessources.NumeroCourant());
        return false;
      },
      &Ressources);
  return Ressources;
}
std::vector<uint32_t> Parties() {
  std::vector<uint32_t> P = RessourcesDeGenre(GR_Partie);
  const std::vector<uint32_t> P2 = RessourcesDeGenre(GR_Partie2);
  P.insert(P.end(), P2.begin(), P2.end());
  return P;
}
// Action with the resources table on each resource of Ressources, the position put back.
template <class F>
void SurChaqueRessource(const std::vector<uint32_t>& Ressources, F&& Action) {
  TRetourPosition Retour(TableRessources);
  for (const uint32_t R : Ressources)
    if (XiAllerA(TableRessources.Magasin(), R)) Action(R);
}

// ---- The steps -------------------------------------------------------------------------------------

// 2. A family assignment that names no entity.
void SupprimerRelationsFamilleSansEntite() {
  if (!TableRelationsFamilles.Existe()) return;
  TRetourPosition Retour(TableRelationsFamilles);
  for (const uint32_t N :
       TableRelationsFamilles.LignesSi([](const TypeRelationFamille& L) { return L.Element == 0; }))
    if (XiAllerA(TableRelationsFamilles.Magasin(), N)) SupprimerRelationFamilleCourante();
}

// 3. Bases before links between parts related parts of the two families; such a pair means nothing now.
void SupprimerRelationsEntreFamillesDeParties() {
  if (!TableRelationsRessources.Existe()) return;
  TRetourPosition Retour(TableRelationsRessources);
  for (const uint32_t N : TableRelationsRessources.LignesSi([](const TypeRelationRessources& L) {
         return (L.Genre1 == GR_Partie && L.Genre2 == GR_Partie2) ||
                (L.Genre1 == GR_Partie2 && L.Genre2 == GR_Partie);
       }))
    if (XiAllerA(TableRelationsRessources.Magasin(), N)) SupprimerRelationRessources();
}

// 4.
void CreerQuotitesDesProfesseurs() {
  ExecuterCommandeModification(CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS, 0, 0, nullptr);
}

// 5. A part's unavailabilities are its class's business; the first room's are kept.
void SupprimerIndisponibilitesDesParties() {
  SurChaqueRessource(Parties(), [](uint32_t) {
    // Identifier, table, kind of removal, padding, places, weeks, kind: only the first two count.
    TRequete()
        .Entier(TableRessources.Ligne().Ident)
        .Octet(CT_IRS)
        .Zeros(1 + 2 + 4 + 4 + 7 + 1)
        .Executer(CM_SUPPRIMER_INDISPONIBILITES_ELEMENT);
  });
}

// 6.
void RecalculerGroupesEtServices() {
  SurChaqueRessource(RessourcesDeGenre(GR_Groupe), [](uint32_t) { RecalculerEffectifGroupe(); });
  ReequilibrerServicesProfesseurs();
}

// 7. The readers refuse such rows, but a row left by an older converter would otherwise be written
// into the converted base; the next save rewrites the files without them.
void SupprimerIndisponibilitesSansElement() {
  if (!ConversionEnCours) {
    TracerMiseAJour("pas de conversion, rien \xE0 retirer des indisponibilit\xE9s.");
    return;
  }
  for (TTableUnite<TypeIndisponibilite>* Table :
       {&TableIndisponibilitesRessources, &TableIndisponibilitesICR}) {
    if (!Table->Existe()) continue;
    TRetourPosition Retour(*Table);
    for (const uint32_t N : Table->LignesSi([](const TypeIndisponibilite& I) { return I.Element == 0; }))
      if (XiAllerA(Table->Magasin(), N) && XiSupprimer(Table->Magasin())) MarquerBaseModifiee();
  }
}

// 8. Whether the current course, off the grid, can take Place again on its placed weeks: a place the
// grid holds for its duration, where the values per place computed without evaluation leave every
// placed week free. Public holidays do not count: a course placed across one keeps its place.
bool PlaceReprise(int32_t Place) {
  const TypeCours& C = TableCours.Ligne();
  const int32_t Duree = std::max(C.Duree, 1);
  if (Place < 0 || Place >= NombrePlaces || NombrePlacesParJour <= 0 ||
      Place % NombrePlacesParJour + Duree > NombrePlacesParJour)
    return false;
  const TypeDomaineHebdomadaire Semaines = C.SemainesPlacees & DomaineToutesSemaines;
  if (Semaines.EstVide()) return false;
  const uint32_t Cours = TableCours.NumeroCourant();
  CalculerValeursPlacesCoursCourant(false, false, false, true, Semaines);
  if (!XiAllerA(TableCours.Magasin(), Cours) || !ValPlaces || ValPlaces->Mode() != 2 ||
      Place >= ValPlaces->NombrePlaces())
    return false;
  return (ValPlaces->CelluleValeurs(Place).Occupe & Semaines).EstVide();
}

// 8. See the header.
void MettreAJourCoursEtSuspendre() {
  if (!GMarquageSuspendu) {
    SuspendreMarquageCours(false);
    GMarquageSuspendu = true;
  }
  MettreAJourCoursCharges();
}

// 9. Older bases kept splits that the current model compacts; their resources' modified weeks are
// reset unless the publication already exists.
void CompacterCoursEtDomaines() {
  if (TableCours.Existe()) {
    std::vector<int32_t> Parents;
    {
      TRetourPosition Retour(TableCours);
      for (const uint32_t N :
           TableCours.LignesSi([](const TypeCours& C) { return C.GenreCours == GC_Parent; }))
        if (XiAllerA(TableCours.Magasin(), N)) Parents.push_back(TableCours.Ligne().Ident);
    }
    for (const int32_t Parent : Parents) TRequete().Un(Parent).Executer(CM_COMPACTER_LISTE_COURS);
  }
  std::string Page = ParametresBase ? ParametresBase->FichierRacineHTML().NomFichier : std::string();
  std::replace(Page.begin(), Page.end(), '\\', '/');
  if (Page.empty() || !plateforme::FichierExiste(Page)) ReinitialiserDomainesModifies();
}

// 10. A relation between two parts of the first family was how older bases linked them.
void ConvertirRelationsEntreParties() {
  if (!TableRelationsRessources.Existe()) return;
  TRetourPosition Retour(TableRelationsRessources);
  for (const uint32_t N : TableRelationsRessources.LignesSi([](const TypeRelationRessources& L) {
         return L.Genre1 == GR_Partie && L.Genre2 == GR_Partie && L.Ressource1 != L.Ressource2;
       })) {
    if (!XiAllerA(TableRelationsRessources.Magasin(), N)) continue;
    const uint32_t A = TableRelationsRessources.Ligne().Ressource1,
                   B = TableRelationsRessources.Ligne().Ressource2;
    uint8_t Obligatoire = 0;
    if (!LienPartieExiste(A, B, Obligatoire) && !CreerLienPartie(A, B, 1))
      TracerMiseAJour("le lien entre les parties " + std::to_string(A) + " et " + std::to_string(B) +
             " est refus\xE9.");
    if (XiAllerA(TableRelationsRessources.Magasin(), N)) SupprimerRelationRessources();
  }
}

// 13. The verification answers True when it found defects, which it lists in `ListeDefautsCours`.
void VerifierBaseAncienne() {
  if (!CommandesVerificationBaseDisponibles()) {
    TracerMiseAJour(
        "aucune v\xE9rification de la base n'est disponible, la base n'est pas v\xE9rifi\xE9"
        "e.");
    return;
  }
  ListeDefautsCours.clear();
  // Mode 0 (verify and repair), the courses listed.
  const uint8_t Demande[] = {0, 1};
  if (ExecuterCommandeModification(CodeVerifierBase, 0, sizeof(Demande), Demande))
    ExecuterCommandeModification(CodeRapportReparation, 0, 0, nullptr);
  ReparationNecessaire = !ListeDefautsCours.empty();
}

// 14.
void ReprendreMarquageCours() {
  if (!GMarquageSuspendu) return;
  GMarquageSuspendu = false;
  SuspendreMarquageCours(true);
}

// 15. The rooms' gate is the step's; the classes and parts have an older one.
constexpr TypePorteVersion PorteLibellesClasses{2, 0, 9, 0, 3};
void CreerLibellesVidesAnciens() {
  if (PorteOuverte(PorteLibellesClasses, VersionBaseCourante)) CreerLibellesVidesClasses();
  CreerLibellesVidesSalles();
}

// 17.
void RemettreAZeroEffectifsCours() {
  if (!RemiseAZeroEffectifsCours || !TableCours.Existe()) return;
  std::vector<int32_t> Cours;
  {
    TRetourPosition Retour(TableCours);
    for (const uint32_t N : TableCours.LignesSi([](const TypeCours& C) { return C.Effectif != 0; }))
      if (XiAllerA(TableCours.Magasin(), N)) Cours.push_back(TableCours.Ligne().Ident);
  }
  for (const int32_t C : Cours) TRequete().Entier(0).Un(C).Executer(0x80190217);
}

// 18.
void DefinirPonderationParDefaut() {
  PonderationCoursParDefaut = TablePonderations.Existe() ? ChercherPonderationParDefaut() : 0;
  DernierPasHeure = NombrePasParHeure - 1;
}

// 20. Older bases counted the teachers' contributions by the year.
void RendreApportProfesseurAnnuel() {
  SetApportProfesseurAnnuel(true);
}

// 21.
void AlternerCouleursDesClasses() {
  SurChaqueRessource(RessourcesDeGenre(GR_Classe), [](uint32_t) { AlternerCouleursPartitions(true); });
}

// 22.
void ProgrammerClotureAutomatique() {
  if (ParametresBase && ParametresBase->ClotureAutomatique())
    ConsoleBase().ProgrammerClotureAuto();
  else
    TracerMiseAJour("pas de cl\xF4ture automatique.");
}

// 23. The journal of the day opened and its daily timer armed.
void ArmerJournalModifications() {
  if (ConserverTrace)
    JournalModifications().ArreterJournal();
  else
    TracerMiseAJour("pas de journal des modifications \xE0 conserver.");
}

// 24. A part takes its class's assignments when it is made; its own are not kept.
void SupprimerFamillesDesParties() {
  const std::vector<uint32_t> P = Parties();
  for (const uint32_t Partie : P) SupprimerRelationsFamilleDeEntite(Partie, GenreFamillesRessources);
}

constexpr TypePorteVersion Toujours{};
constexpr TypePorteVersion Avant(uint32_t Majeur, uint32_t Mineur, uint32_t Release) {
  return {Majeur, Mineur, Release, 0, 3};
}

constexpr TypeEtapeMiseAJour Etapes[] = {
    {1,
     "lignes par d\xE9"
     "faut des tables",
     Toujours, CreerStructuresParDefaut},
    {2, "rattachements \xE0 des familles sans entit\xE9", Toujours, SupprimerRelationsFamilleSansEntite},
    {3, "relations entre parties de familles diff\xE9rentes", Avant(2, 0, 9),
     SupprimerRelationsEntreFamillesDeParties},
    {4, "quotit\xE9s des professeurs", Avant(2, 0, 96), CreerQuotitesDesProfesseurs},
    {5, "indisponibilit\xE9s des parties", Toujours, SupprimerIndisponibilitesDesParties},
    {6, "effectifs des groupes et services des professeurs", Toujours, RecalculerGroupesEtServices},
    {7, "indisponibilit\xE9s sans \xE9l\xE9ment", Toujours, SupprimerIndisponibilitesSansElement},
    {8,
     "\xE9tats, places et dur\xE9"
     "es des cours",
     Toujours, MettreAJourCoursEtSuspendre},
    {9, "compactage des cours fractionn\xE9s", Avant(3, 1, 0), CompacterCoursEtDomaines},
    {10, "relations entre parties en liens", Avant(4, 0, 99), ConvertirRelationsEntreParties},
    {11, "apports mati\xE8re des ressources et des cursus en modules", Avant(5, 0, 1),
     ConvertirApportsAnciens},
    {12, "activation des modules et des cursus", Avant(5, 0, 6), ActiverModulesEtCursusAnciens},
    {13, "v\xE9rification de la base", Avant(5, 0, 6), VerifierBaseAncienne},
    {14, "marquage des cours", Toujours, ReprendreMarquageCours},
    {15, "libell\xE9s vides des classes et des salles", Avant(3, 0, 99), CreerLibellesVidesAnciens},
    {16, "jours f\xE9ri\xE9s contigus", Avant(2, 0, 14), FusionnerJoursFeries},
    {17, "effectifs des cours", Avant(4, 0, 3), RemettreAZeroEffectifsCours},
    {18,
     "pond\xE9ration par d\xE9"
     "faut",
     Toujours, DefinirPonderationParDefaut},
    {19, "partitions sans classe", Toujours, SupprimerPartitionsOrphelines},
    {20, "apport annuel des professeurs", {3, 0, 10, 1, 4}, RendreApportProfesseurAnnuel},
    {21, "couleurs des partitions", Toujours, AlternerCouleursDesClasses},
    {22, "cl\xF4ture automatique", Toujours, ProgrammerClotureAutomatique},
    {23, "journal des modifications", Toujours, ArmerJournalModifications},
    {24, "familles des parties", Toujours, SupprimerFamillesDesParties},
    {25, "charges des ressources", Toujours, CalculerChargesRessources},
};

constexpr bool EtapesNumeroteesEnOrdre() {
  for (size_t i = 0; i < std::size(Etapes); ++i)
    if (Etapes[i].Numero != static_cast<int32_t>(i + 1)) return false;
  return true;
}
static_assert(std::size(Etapes) == 25 && EtapesNumeroteesEnOrdre(), "the steps are 1 to 25, in order");

}  // namespace

bool PorteOuverte(const TypePorteVersion& Porte, const TypeVersion& Version) {
  return Porte.Parties <= 0 ||
         VersionAnterieureA(Version, Porte.Majeur, Porte.Mineur, Porte.Release, Porte.Build, Porte.Parties);
}

std::span<const TypeEtapeMiseAJour> EtapesMiseAJour() {
  return Etapes;
}

const std::vector<int32_t>& EtapesExecutees() {
  return GExecutees;
}

void MettreAJourBaseChargee() {
  const double Debut = MesuresChargement ? InstantMesure() : 0;
  // Whatever a step throws, the courses' stamping is not left suspended for the rest of the session.
  struct TReprise {
    ~TReprise() { ReprendreMarquageCours(); }
  } Reprise;
  GExecutees.clear();
  for (const TypeEtapeMiseAJour& Etape : EtapesMiseAJour()) {
    if (!PorteOuverte(Etape.Porte, VersionBaseCourante)) continue;
    TracerMiseAJour(std::string(Etape.Nom) + ".");
    GExecutees.push_back(Etape.Numero);
    Etape.Executer();
  }
  if (MesuresChargement) MesuresChargement->MisesAJour += InstantMesure() - Debut;
}

void MettreAJourCoursCharges() {
  if (!TableCours.Existe()) return;
  TRetourPosition Retour(TableCours);
  const std::vector<uint32_t> Tous = TableCours.Tous();
  // The converted placed courses, as they were read: all of them off the grid before any is checked,
  // so that each is checked only against those already put back.
  struct TypeConverti {
    uint32_t Numero;
    uint8_t Etat;
    std::array<uint8_t, sizeof(TypeCours)> Lu;
  };
  std::vector<TypeConverti> Convertis;
  if (ConversionEnCours)
    for (const uint32_t N : Tous) {
      if (!XiAllerA(TableCours.Magasin(), N)) continue;
      TypeCours& C = TableCours.Ligne();
      if (!EstEtatPlace(C.Etat) || C.Duree == 0) continue;
      TypeConverti& V = Convertis.emplace_back(TypeConverti{N, C.Etat, {}});
      std::memcpy(V.Lu.data(), &C, sizeof C);
      // The reader has moved the place into the grid as a proposal; one it left in place is one too.
      if (C.Place != PlaceNonPlacee) C.PlaceProposee = C.Place;
      C.Place = PlaceNonPlacee;
      C.Etat = EC_APoser;
      XiModifier(TableCours.Magasin());
    }
  for (const TypeConverti& V : Convertis) {
    if (!XiAllerA(TableCours.Magasin(), V.Numero)) continue;
    TypeCours& C = TableCours.Ligne();
    if (C.GenreCours == GC_Parent) {
      C.Etat = V.Etat;  // its pieces carry the places
    } else if (PlaceReprise(C.PlaceProposee)) {
      C.Etat = V.Etat;
      C.Place = C.PlaceProposee;
    } else {
      C.Etat = EC_Echec;
    }
    CalculerVerrouCoursCourant();
    if (std::memcmp(V.Lu.data(), &C, sizeof C) == 0)
      XiModifier(TableCours.Magasin());  // back as it was read: stored, nothing to write
    else
      TableCours.Modifier(static_cast<uint32_t>(C.Ident));
  }
  for (const uint32_t N : Tous) {
    if (!XiAllerA(TableCours.Magasin(), N)) continue;
    TypeCours& C = TableCours.Ligne();
    if (C.Duree != 0) continue;
    uint8_t Avant[sizeof(TypeCours)];
    std::memcpy(Avant, &C, sizeof Avant);
    C.Duree = NombrePlacesParJour;
    C.Etat = EC_Echec;
    C.Place = PlaceNonPlacee;
    if (std::memcmp(Avant, &C, sizeof Avant) == 0) continue;
    CalculerVerrouCoursCourant();
    TableCours.Modifier(static_cast<uint32_t>(C.Ident));
  }
}

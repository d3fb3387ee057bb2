#include "tools/generateur/GenerateurBase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/OuvertureBase.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Cours.h"
#include "model/resources/Eleves.h"
#include "model/resources/Matieres.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ToutesTables.h"
#include "tools/generateur/EndommagerBase.h"

namespace generateur {

namespace {

// Names in Windows-1252, the system's own text.
constexpr std::array<std::string_view, 48> NomsFamille = {
    "Martin",   "Bernard",  "Dubois",   "Thomas",    "Robert",   "Richard",  "Petit",    "Durand",
    "Leroy",    "Moreau",   "Simon",    "Laurent",   "Lef\xE8vre", "Michel", "Garcia",   "David",
    "Bertrand", "Roux",     "Vincent",  "Fournier",  "Morel",    "Girard",   "Andr\xE9", "Mercier",
    "Dupont",   "Lambert",  "Bonnet",   "Fran\xE7ois", "Martinez", "Legrand", "Garnier",  "Faure",
    "Rousseau", "Blanc",    "Guerin",   "Muller",    "Henry",    "Roussel",  "Nicolas",  "Perrin",
    "Morin",    "Mathieu",  "Cl\xE9ment", "Gauthier", "Dumont",  "Lopez",    "Fontaine", "Chevalier"};
constexpr std::array<std::string_view, 40> Prenoms = {
    "Louis",   "Gabriel", "L\xE9o",    "Rapha\xEBl", "Arthur",  "Jules",   "Adam",    "Hugo",
    "Lucas",   "Nathan",  "Paul",     "Tom",       "Th\xE9o", "Ethan",   "Sacha",   "Noah",
    "Mathis",  "Victor",  "Ma\xEBl",  "Antoine",   "Jade",    "Louise",  "Emma",    "Alice",
    "Ambre",   "Lina",    "Rose",     "Chlo\xE9",  "Mia",     "L\xE9" "a",  "Anna",    "Julia",
    "In\xE8s", "Zo\xE9",  "Manon",    "Camille",   "Sarah",   "Clara",   "Lucie",   "Margaux"};
// Subjects with their short codes; the realistic base gives each one per level.
struct TypeMatiereType {
  std::string_view Code, Libelle;
};
constexpr std::array<TypeMatiereType, 20> MatieresTypes = {{
    {"FRANC", "Fran\xE7" "ais"},
    {"MATHS", "Math\xE9matiques"},
    {"HG", "Histoire-g\xE9ographie"},
    {"ANG", "Anglais"},
    {"ALL", "Allemand"},
    {"ESP", "Espagnol"},
    {"SVT", "Sciences de la vie et de la Terre"},
    {"PC", "Physique-chimie"},
    {"TECH", "Technologie"},
    {"EPS", "\xC9" "ducation physique et sportive"},
    {"AP", "Arts plastiques"},
    {"MUS", "\xC9" "ducation musicale"},
    {"EMC", "Enseignement moral et civique"},
    {"LAT", "Latin"},
    {"SES", "Sciences \xE9" "conomiques et sociales"},
    {"PHILO", "Philosophie"},
    {"NSI", "Num\xE9rique et sciences informatiques"},
    {"SNT", "Sciences num\xE9riques et technologie"},
    {"GREC", "Grec ancien"},
    {"DOC", "Documentation"},
}};
constexpr std::array<std::string_view, 7> Niveaux = {"6e", "5e", "4e", "3e", "2nde", "1re", "Tle"};
constexpr std::array<std::string_view, 3> Langues = {"Anglais", "Allemand", "Espagnol"};
constexpr std::array<std::string_view, 10> GroupesTypes = {
    "Latin", "Chorale", "Section europ\xE9" "enne", "Option th\xE9\xE2tre", "Soutien", "Atelier sciences",
    "Association sportive", "Grec", "Option cin\xE9ma", "Accompagnement"};
// The rooms' kinds in the order they are made: (name prefix, code prefix, share of the rooms in 80ths).
struct TypeSalleType {
  std::string_view Nom, Code;
  int32_t Part;
};
constexpr std::array<TypeSalleType, 6> SallesTypes = {{{"Salle", "S", 56},
                                                       {"Laboratoire", "LAB", 10},
                                                       {"Salle informatique", "INF", 6},
                                                       {"Gymnase", "GYM", 4},
                                                       {"Salle de musique", "MUS", 2},
                                                       {"CDI", "CDI", 2}}};

// A sequence of 64-bit values from a seed alone (splitmix64): the same on every machine and library.
class TAleatoire {
 public:
  explicit TAleatoire(uint64_t Graine) : FEtat(Graine) {}
  uint64_t Suivant() {
    uint64_t Z = (FEtat += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  // A value in [0, N).
  int32_t Entier(int32_t N) { return N <= 0 ? 0 : static_cast<int32_t>(Suivant() % static_cast<uint64_t>(N)); }

 private:
  uint64_t FEtat;
};

template <size_t N>
std::string_view Choisir(TAleatoire& Aleatoire, const std::array<std::string_view, N>& Liste) {
  return Liste[static_cast<size_t>(Aleatoire.Entier(static_cast<int32_t>(N)))];
}

// The rights of the server's own account for the fill, the former provider given back after.
class TDroitsGeneration {
 public:
  TDroitsGeneration() : FAvant(EnregistrerDroitsRequete(&FDroits)) {}
  ~TDroitsGeneration() { EnregistrerDroitsRequete(FAvant); }
  TDroitsGeneration(const TDroitsGeneration&) = delete;
  TDroitsGeneration& operator=(const TDroitsGeneration&) = delete;

 private:
  TDroitsServeur FDroits;
  IDroitsRequete* FAvant;
};

// No sync of the rows written through during the fill, the former policy given back after: the
// save that follows writes every file whole and syncs it. Write-through itself stays on, since rows
// name students and resources by the identifier their slot gives them.
class TSansSynchronisation {
 public:
  TSansSynchronisation() : FAvant(DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune)) {}
  ~TSansSynchronisation() { DefinirSynchronisationEcritures(FAvant); }
  TSansSynchronisation(const TSansSynchronisation&) = delete;
  TSansSynchronisation& operator=(const TSansSynchronisation&) = delete;

 private:
  TypeSynchronisationEcritures FAvant;
};

// No stamp on the courses of the fill, stamping given back after: a stamp holds the time of the
// fill, and the same seed writes the same files.
class TSansMarquageCours {
 public:
  TSansMarquageCours() { SuspendreMarquageCours(false); }
  ~TSansMarquageCours() { SuspendreMarquageCours(true); }
  TSansMarquageCours(const TSansMarquageCours&) = delete;
  TSansMarquageCours& operator=(const TSansMarquageCours&) = delete;
};

// The weeks of bits Bits, bit n for week n.
TypeDomaineHebdomadaire DomaineSemaines(uint64_t Bits) {
  TypeDomaineHebdomadaire Domaine{};
  for (int S = TypeDomaineHebdomadaire::SemaineMin; S <= TypeDomaineHebdomadaire::SemaineMax; ++S)
    if (Bits & (uint64_t{1} << S)) Domaine = Domaine | TypeDomaineHebdomadaire::Semaines(S, S);
  return Domaine;
}
constexpr uint64_t SemainesDe(int32_t Premiere, int32_t Derniere) {
  uint64_t Bits = 0;
  for (int32_t S = Premiere; S <= Derniere; ++S) Bits |= uint64_t{1} << S;
  return Bits;
}
constexpr uint64_t ToutesSemaines = SemainesDe(1, 52), PremierSemestre = SemainesDe(1, 26),
                   SecondSemestre = SemainesDe(27, 52);
constexpr uint64_t SemainesImpaires = [] {
  uint64_t Bits = 0;
  for (int32_t S = 1; S <= 52; S += 2) Bits |= uint64_t{1} << S;
  return Bits;
}();
constexpr uint64_t SemainesPaires = ToutesSemaines & ~SemainesImpaires;

// The grid as the simple placement of the fill sees it: per key and place, the weeks taken. A key is
// a resource's record, or a partition's marker (a part of it is taught at that place), so that the
// parts of one partition may be taught together and never with a part of another partition of
// their class, nor with their class.
class TOccupation {
 public:
  using TypeCle = uint64_t;
  static TypeCle Ressource(uint32_t Ressource) { return Ressource; }
  static TypeCle Partition(uint32_t Partition) { return (uint64_t{1} << 32) | Partition; }
  // Taken where no course may be: a public holiday.
  static constexpr TypeCle Tous = uint64_t{2} << 32;

  bool Libre(const std::vector<TypeCle>& Cles, int32_t Place, int32_t Duree, uint64_t Semaines) const {
    for (const TypeCle Cle : Cles) {
      const auto I = FPlaces.find(Cle);
      if (I == FPlaces.end()) continue;
      for (int32_t P = Place; P < Place + Duree; ++P)
        if (I->second[static_cast<size_t>(P)] & Semaines) return false;
    }
    return true;
  }
  void Prendre(const std::vector<TypeCle>& Cles, int32_t Place, int32_t Duree, uint64_t Semaines) {
    for (const TypeCle Cle : Cles) {
      std::vector<uint64_t>& Places = FPlaces[Cle];
      Places.resize(static_cast<size_t>(NombrePlaces));
      for (int32_t P = Place; P < Place + Duree; ++P) Places[static_cast<size_t>(P)] |= Semaines;
    }
  }

 private:
  std::unordered_map<TypeCle, std::vector<uint64_t>> FPlaces;
};

// Who attends a lesson: its resource (a class, a part or a group), the rows a course of it holds
// besides (a group's classes, which carry the placement's constraints), the classes whose subject
// days it counts on, the keys that must be free, the keys the lesson takes.
struct TypePublic {
  uint32_t Ressource = 0;
  std::vector<uint32_t> Membres, Classes;
  std::vector<TOccupation::TypeCle> Verifiees, Prises;
};

// A class with its partitions, each with its parts, for the publics of its lessons.
struct TypeClasseGeneree {
  uint32_t Classe = 0;
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> Partitions;

  // The whole class: it and every part of it.
  TypePublic Entiere() const {
    TypePublic P;
    P.Ressource = Classe;
    P.Classes = {Classe};
    AjouterCles(P.Verifiees);
    P.Prises = P.Verifiees;
    return P;
  }
  // Part Rang of partition Partition: free of its class and of the other partitions' parts.
  TypePublic Partie(size_t Partition, size_t Rang) const {
    TypePublic P;
    P.Ressource = Partitions[Partition].second[Rang];
    P.Classes = {Classe};
    P.Verifiees = {TOccupation::Ressource(P.Ressource)};
    for (size_t Autre = 0; Autre < Partitions.size(); ++Autre)
      if (Autre != Partition) P.Verifiees.push_back(TOccupation::Partition(Partitions[Autre].first));
    P.Prises = {TOccupation::Ressource(P.Ressource), TOccupation::Partition(Partitions[Partition].first)};
    return P;
  }
  void AjouterCles(std::vector<TOccupation::TypeCle>& Cles) const {
    Cles.push_back(TOccupation::Ressource(Classe));
    for (const auto& [Partition, Parties] : Partitions)
      for (const uint32_t Partie : Parties) Cles.push_back(TOccupation::Ressource(Partie));
  }
};

// A group: it and the whole of each of its classes, whose rows its courses hold.
TypePublic PublicGroupe(uint32_t Groupe, const std::vector<const TypeClasseGeneree*>& Classes) {
  TypePublic P;
  P.Ressource = Groupe;
  P.Verifiees = {TOccupation::Ressource(Groupe)};
  for (const TypeClasseGeneree* C : Classes) {
    C->AjouterCles(P.Verifiees);
    P.Membres.push_back(C->Classe);
    P.Classes.push_back(C->Classe);
  }
  P.Prises = P.Verifiees;
  return P;
}

// A lesson to make: one course, or a course split into one piece per element of Pieces (its weeks).
struct TypeSeance {
  uint32_t Matiere = 1;
  int32_t Duree = 1;  // places
  std::vector<uint32_t> Professeurs;
  TypePublic Public;
  const std::vector<uint32_t>* Salles = nullptr;  // one of them is taken
  std::vector<uint64_t> Pieces = {ToutesSemaines};
  // When not empty: the teachers drawn again, up to eight times, where none is found free.
  const std::vector<uint32_t>* Remplacants = nullptr;
  // A floating course (simple only): it may take any week, and takes as many as its one piece holds.
  bool Flottant = false;
};

// The fill of one base; each routine answers the record it made, 0 (the reason noted) when refused.
class TRemplissage {
 public:
  TRemplissage(const TypeOptionsGenerateur& Options, std::string& Erreur)
      : FAleatoire(Options.Graine), FErreur(Erreur), FPlacementInitial(Options.PlacementInitial) {}

  uint32_t Ressource(uint8_t Genre, std::string_view Code, std::string_view Nom, uint32_t Partition = 0,
                     std::string_view Prenom = {}) {
    if (!CreerRessource(Genre, Code, Nom, true, Partition, Prenom)) return Refus("resource", Nom);
    return TableRessources.NumeroCourant();
  }
  uint32_t Partition(std::string_view Nom, uint32_t Classe) {
    if (!CreerPartition(Nom, Classe)) return Refus("partition", Nom);
    return TablePartitions.NumeroCourant();
  }
  // Room record Salle stands for Nombre rooms, written through.
  bool NombreSalles(uint32_t Salle, int32_t Nombre) {
    TRetourPosition Retour(TableRessources);
    if (!XiAllerA(TableRessources.Magasin(), Salle)) return Refus("room count", std::to_string(Salle)) != 0;
    TableRessources.Ligne().NombreSalles = Nombre;
    return TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident)) ||
           Refus("room count", std::to_string(Salle)) != 0;
  }
  bool Relation(uint32_t A, uint32_t B) {
    return CreerRelationRessources(A, B) || Refus("relation between resources", std::to_string(A)) != 0;
  }
  bool Appartenance(uint32_t Ressource, uint32_t Eleve) {
    return CreerRelationRessourceEleve(Ressource, Eleve) ||
           Refus("membership", "student " + std::to_string(Eleve) + " in resource " + std::to_string(Ressource) +
                                   (TableRelationsRessourceEleve.Existe() ? "" : ", no table") +
                                   (RessourceExiste(Ressource) ? "" : ", no resource") +
                                   (EleveExiste(Eleve) ? "" : ", no student")) != 0;
  }
  // A subject; with a daily maximum MaxJour (places), which the first fit then keeps per class.
  uint32_t Matiere(std::string_view Code, std::string_view Libelle, int32_t MaxJour = 0) {
    if (!CreerMatiere(Code, Libelle)) return Refus("subject", Code);
    const uint32_t Matiere = TableMatieres.NumeroCourant();
    if (MaxJour > 0) {
      if (!ModifierValeurMatiere(CM_MODIFIER_MAXHEURESJOUR_MATIERE, MaxJour))
        return Refus("daily maximum", Code);
      FMaxJourMatieres[Matiere] = MaxJour;
    }
    return Matiere;
  }
  bool Calendrier(std::string_view Nom) { return CreerCalendrier(Nom, 0) || Refus("calendar", Nom) != 0; }
  // A student of names drawn from the lists, born between 2008 and 2015; another birth date on the
  // rare draw that repeats names and date.
  uint32_t Eleve() {
    const std::string_view Nom = Choisir(FAleatoire, NomsFamille), Prenom = Choisir(FAleatoire, Prenoms);
    for (int32_t Essai = 0; Essai < 8; ++Essai) {
      const double Naissance = 39448.0 + FAleatoire.Entier(8 * 365);  // from 1 January 2008
      if (CreerEleve(Nom, Prenom, Naissance)) return TableEleves.NumeroCourant();
    }
    return Refus("student", Nom);
  }
  // Makes the lesson's courses and their resources, placed at the first place, from a drawn one,
  // where its teachers, its public and one of its rooms are free on its weeks; a part left unplaced
  // when there is none. A split lesson makes its parent first (unplaced, its state the pieces'),
  // then its pieces, each linked to the parent; the parent holds each resource over its pieces' weeks.
  bool Seance(const TypeSeance& S) {
    const bool Fractionnee = S.Pieces.size() > 1;
    struct TypePiece {
      int32_t Place = -1;
      uint32_t Salle = 0;
      uint64_t Semaines = 0;
    };
    std::vector<TypePiece> Pieces;
    uint64_t Union = 0;
    // The pieces keep the first piece's room, so that the parent holds one row per resource.
    // The teachers drawn for the first piece teach the others. No two pieces share a place: pieces
    // that differ in nothing would be one course, which the compaction (and the verification) merge.
    std::vector<uint32_t> SalleDesPieces;
    std::vector<int32_t> PlacesPrises;
    TypeSeance L = S;
    for (const uint64_t Semaines : S.Pieces) {
      TypePiece P;
      P.Semaines = Semaines;
      Placer(L, P.Semaines, P.Place, P.Salle, PlacesPrises);
      if (P.Place >= 0) PlacesPrises.push_back(P.Place);
      if (Pieces.empty() && P.Salle) SalleDesPieces = {P.Salle}, L.Salles = &SalleDesPieces;
      L.Remplacants = nullptr;
      Pieces.push_back(P);
      Union |= Semaines;
    }
    if (!Fractionnee) {
      const uint32_t Cours = NouveauCours(GC_Simple, L, Pieces[0].Place, Union, 0);
      return Cours && Ressources(Cours, L, {Pieces[0].Salle}, L.Flottant ? ToutesSemaines : Union);
    }
    // A split parent is never placed itself: no place, and the state that prevails among its
    // pieces', as a split made by the placement leaves it.
    TypeEtatCours Etat = EC_NonPlacable;
    for (const TypePiece& P : Pieces) Etat = StatutCoursPrioritaire(P.Place >= 0 ? EC_Pose : EC_APoser, Etat);
    const uint32_t Parent = NouveauCours(GC_Parent, L, -1, Union, 1, Etat);
    if (!Parent) return false;
    for (const TypePiece& P : Pieces) {
      const uint32_t Piece = NouveauCours(GC_Piece, L, P.Place, P.Semaines, 1);
      if (!Piece || !CreerRelationParenteCours(Parent, Piece) || !Ressources(Piece, L, {P.Salle}, P.Semaines))
        return Refus("piece of a course", std::to_string(Parent)) != 0;
    }
    return Ressources(Parent, L, {Pieces[0].Salle}, Union);
  }
  // An unavailability of kind Genre of the resource on the places Debut to Fin over Semaines; the
  // first fit keeps clear of an imperative one.
  bool Indisponibilite(uint32_t Ressource, int32_t Debut, int32_t Fin, uint8_t Genre, uint64_t Semaines) {
    if (!SaisirIndisponibilite(Ressource, CT_IRS, static_cast<uint32_t>(Debut), Genre,
                               DomaineSemaines(Semaines), static_cast<uint32_t>(Fin)))
      return Refus("unavailability of a resource", std::to_string(Ressource)) != 0;
    if (Genre == 1)
      FOccupation.Prendre({TOccupation::Ressource(Ressource)}, Debut, Fin - Debut + 1, Semaines);
    return true;
  }
  // Day Jour (0 the grid's first day) of week Semaine becomes a public holiday, kept clear by the
  // first fit.
  bool JourFerie(int32_t Semaine, int32_t Jour) {
    if (!ParametresBase || !AjouterJourFerie(ParametresBase->PremiereDate() + 7.0 * (Semaine - 1) + Jour))
      return Refus("public holiday", std::to_string(Semaine)) != 0;
    FOccupation.Prendre({TOccupation::Tous}, Jour * NombrePlacesParJour, NombrePlacesParJour,
                        uint64_t{1} << Semaine);
    return true;
  }
  int32_t NonPlaces() const { return FNonPlaces; }
  TAleatoire& Aleatoire() { return FAleatoire; }
  bool EnErreur() const { return !FErreur.empty(); }

 private:
  uint32_t Refus(std::string_view Quoi, std::string_view Nom) {
    if (FErreur.empty()) FErreur = "the " + std::string(Quoi) + " \"" + std::string(Nom) + "\" was refused";
    return 0;
  }
  // Place and Salle of the first fit of S on Semaines (a place of Exclues never), its teachers drawn
  // again while none is found when S has replacements; Place -1 (and the room drawn) when none.
  void Placer(TypeSeance& S, uint64_t Semaines, int32_t& Place, uint32_t& Salle,
              const std::vector<int32_t>& Exclues = {}) {
    const int32_t Essais = S.Remplacants && !S.Remplacants->empty() ? 8 : 0;
    Place = -1, Salle = 0;
    for (int32_t Essai = 0;
         FPlacementInitial && EssayerPlace(S, Semaines, Place, Salle, Exclues) < 0 && Essai < Essais;
         ++Essai)
      for (uint32_t& P : S.Professeurs) {
        // Another teacher, not one the lesson has already.
        const uint32_t Autre = (*S.Remplacants)[static_cast<size_t>(
            FAleatoire.Entier(static_cast<int32_t>(S.Remplacants->size())))];
        if (std::find(S.Professeurs.begin(), S.Professeurs.end(), Autre) == S.Professeurs.end()) P = Autre;
      }
    if (Place >= 0) return;
    // Left to be placed, with the room it would take.
    ++FNonPlaces;
    if (S.Salles && !S.Salles->empty())
      Salle = (*S.Salles)[static_cast<size_t>(FAleatoire.Entier(static_cast<int32_t>(S.Salles->size())))];
  }
  // One try of Placer with the lesson's teachers; answers Place.
  int32_t EssayerPlace(const TypeSeance& S, uint64_t Semaines, int32_t& Place, uint32_t& Salle,
                       const std::vector<int32_t>& Exclues) {
    Place = -1, Salle = 0;
    std::vector<TOccupation::TypeCle> Verifiees = S.Public.Verifiees, Prises = S.Public.Prises;
    Verifiees.push_back(TOccupation::Tous);
    for (const uint32_t P : S.Professeurs) {
      Verifiees.push_back(TOccupation::Ressource(P));
      Prises.push_back(TOccupation::Ressource(P));
    }
    const int32_t Pas = NombrePasParHeure, Heures = NombrePlaces / Pas;
    const int32_t Debut = FAleatoire.Entier(Heures);
    const int32_t NombreSalles = S.Salles ? static_cast<int32_t>(S.Salles->size()) : 0;
    const int32_t PremiereSalle = FAleatoire.Entier(NombreSalles);
    for (int32_t H = 0; H < Heures && Place < 0; ++H) {
      const int32_t P = (Debut + H) % Heures * Pas;
      if (P % NombrePlacesParJour + S.Duree > NombrePlacesParJour ||
          std::find(Exclues.begin(), Exclues.end(), P) != Exclues.end() ||
          !FOccupation.Libre(Verifiees, P, S.Duree, Semaines) ||
          !JourMatiereLibre(S, P / NombrePlacesParJour, Semaines))
        continue;
      for (int32_t I = 0; I < NombreSalles && Salle == 0; ++I) {
        const uint32_t Candidate = (*S.Salles)[static_cast<size_t>((PremiereSalle + I) % NombreSalles)];
        if (FOccupation.Libre({TOccupation::Ressource(Candidate)}, P, S.Duree, Semaines)) Salle = Candidate;
      }
      if (NombreSalles == 0 || Salle != 0) Place = P;
    }
    if (Place < 0) return Place;
    if (Salle) Prises.push_back(TOccupation::Ressource(Salle));
    FOccupation.Prendre(Prises, Place, S.Duree, Semaines);
    PrendreJourMatiere(S, Place / NombrePlacesParJour, Semaines);
    return Place;
  }
  // The places of a subject with a daily maximum taught to a class (itself, a part of it or a group
  // holding it) on one day, per week: the placement counts the courses of the class and of its parts
  // together, so the first fit keeps the sum within the maximum on every week.
  static uint64_t CleJourMatiere(uint32_t Classe, uint32_t Matiere) {
    return (uint64_t{Classe} << 32) | Matiere;
  }
  static size_t Case(int32_t Jour, int32_t Semaine) {
    return static_cast<size_t>(Jour) * 64 + static_cast<size_t>(Semaine);
  }
  bool JourMatiereLibre(const TypeSeance& S, int32_t Jour, uint64_t Semaines) const {
    const auto M = FMaxJourMatieres.find(S.Matiere);
    if (M == FMaxJourMatieres.end()) return true;
    for (const uint32_t Classe : S.Public.Classes) {
      const auto I = FJoursMatieres.find(CleJourMatiere(Classe, S.Matiere));
      if (I == FJoursMatieres.end()) continue;
      for (uint64_t Reste = Semaines; Reste != 0; Reste &= Reste - 1)
        if (I->second[Case(Jour, std::countr_zero(Reste))] + S.Duree > M->second) return false;
    }
    return true;
  }
  void PrendreJourMatiere(const TypeSeance& S, int32_t Jour, uint64_t Semaines) {
    if (!FMaxJourMatieres.count(S.Matiere)) return;
    for (const uint32_t Classe : S.Public.Classes) {
      std::vector<int32_t>& Jours = FJoursMatieres[CleJourMatiere(Classe, S.Matiere)];
      Jours.resize(Case(NombreJours, 0));
      for (uint64_t Reste = Semaines; Reste != 0; Reste &= Reste - 1)
        Jours[Case(Jour, std::countr_zero(Reste))] += S.Duree;
    }
  }
  // A course of the lesson over Semaines, placed at Place (unplaced when -1, in state Etat); its record.
  uint32_t NouveauCours(uint8_t Genre, const TypeSeance& S, int32_t Place, uint64_t Semaines,
                        uint8_t ModeSemaines, TypeEtatCours Etat = EC_APoser) {
    InitialiserCours();
    TypeCours& C = TableCours.Ligne();
    C.GenreCours = Genre;
    C.Matiere = S.Matiere;
    C.Duree = S.Duree;
    C.ModeSemaines = ModeSemaines;
    // Weeks that are not floating: placed weeks follow the weeks, placed or not.
    C.Semaines = C.SemainesPlacees = DomaineSemaines(Semaines);
    C.NombreSemaines = TMethodesDomaine::NombreSemaines(C.Semaines);
    // A floating course may take any week; its placed weeks are those the fit took, none while it is
    // not placed.
    if (S.Flottant && Genre == GC_Simple) {
      C.Flottant = 1;
      C.Semaines = DomaineSemaines(ToutesSemaines);
      if (Place < 0) C.SemainesPlacees = DomaineSemaines(0);
    }
    C.Etat = Etat;
    if (Place >= 0) C.Etat = EC_Pose, C.Place = Place;
    if (!InsererCoursCourant()) return Refus("course", std::to_string(S.Matiere));
    return TableCours.NumeroCourant();
  }
  // The course's teachers, public and rooms over Semaines.
  bool Ressources(uint32_t Cours, const TypeSeance& S, const std::vector<uint32_t>& Salles, uint64_t Semaines) {
    std::vector<uint32_t> Toutes = S.Professeurs;
    Toutes.push_back(S.Public.Ressource);
    Toutes.insert(Toutes.end(), S.Public.Membres.begin(), S.Public.Membres.end());
    for (const uint32_t Salle : Salles)
      if (Salle) Toutes.push_back(Salle);
    for (const uint32_t R : Toutes)
      if (!AjouterRessourceAuCours(Cours, R, DomaineSemaines(Semaines)))
        return Refus("resource of a course", std::to_string(R)) != 0;
    return true;
  }

  TAleatoire FAleatoire;
  std::string& FErreur;
  TOccupation FOccupation;
  std::unordered_map<uint32_t, int32_t> FMaxJourMatieres;             // subject -> places
  std::unordered_map<uint64_t, std::vector<int32_t>> FJoursMatieres;  // (class, subject) -> per day and week
  int32_t FNonPlaces = 0;
  bool FPlacementInitial = true;
};

std::string Numerote(std::string_view Prefixe, int32_t N, int32_t Chiffres = 3) {
  std::string Nombre = std::to_string(N);
  if (static_cast<int32_t>(Nombre.size()) < Chiffres) Nombre.insert(0, static_cast<size_t>(Chiffres) - Nombre.size(), '0');
  return std::string(Prefixe) + Nombre;
}

// The n-th class's name: the levels in turn, letters A to J, a cycle number past 70 classes.
std::string NomClasse(int32_t N) {
  const int32_t Niveau = N % static_cast<int32_t>(Niveaux.size()), Rang = N / static_cast<int32_t>(Niveaux.size());
  std::string Nom = std::string(Niveaux[static_cast<size_t>(Niveau)]) + " " + static_cast<char>('A' + Rang % 10);
  if (Rang >= 10) Nom += std::to_string(Rang / 10 + 1);
  return Nom;
}

// The unit base's lessons: a course split into two semesters, one of two places, a pair of half-group
// courses on alternate weeks that may share their teacher, room and place, a co-taught group course.
bool RemplirUnite(TRemplissage& R) {
  std::array<uint32_t, 5> Matieres{};
  size_t M = 0;
  for (const auto& T : {MatieresTypes[0], MatieresTypes[1], MatieresTypes[2], MatieresTypes[3], MatieresTypes[9]})
    if (!(Matieres[M++] = R.Matiere(T.Code, T.Libelle))) return false;
  if (!R.Calendrier("Annuel") || !R.Calendrier("Semestres")) return false;
  std::array<uint32_t, 3> Professeurs{};
  for (size_t P = 0; P < Professeurs.size(); ++P)
    if (!(Professeurs[P] = R.Ressource(GR_Professeur, Numerote("PR", static_cast<int32_t>(P) + 1), NomsFamille[P], 0,
                                       Prenoms[P])))
      return false;
  std::array<TypeClasseGeneree, 2> Classes{};
  for (size_t C = 0; C < Classes.size(); ++C) {
    const std::string Nom = NomClasse(static_cast<int32_t>(C) * static_cast<int32_t>(Niveaux.size()));
    if (!(Classes[C].Classe = R.Ressource(GR_Classe, Nom, Nom))) return false;
    const uint32_t Partition = R.Partition("Demi-groupes", Classes[C].Classe);
    if (!Partition) return false;
    Classes[C].Partitions.push_back({Partition, {}});
    for (size_t P = 0; P < 2; ++P) {
      const uint32_t Partie = R.Ressource(GR_Partie, Nom + (P ? " G2" : " G1"), P ? "Groupe 2" : "Groupe 1", Partition);
      if (!Partie) return false;
      Classes[C].Partitions[0].second.push_back(Partie);
    }
  }
  const uint32_t Groupe = R.Ressource(GR_Groupe, "LATIN", "Latin");
  if (!Groupe || !R.Relation(Groupe, Classes[0].Classe) || !R.Relation(Groupe, Classes[1].Classe)) return false;
  std::vector<uint32_t> Salles;
  for (int32_t S = 0; S < 3; ++S) {
    Salles.push_back(R.Ressource(GR_Salle, Numerote("S", 101 + S), "Salle " + std::to_string(101 + S)));
    if (!Salles.back()) return false;
  }
  const uint32_t GroupeSalles = R.Ressource(GR_Salle, "ETAGE1", "Premier \xE9tage");
  if (!GroupeSalles) return false;
  for (const uint32_t S : Salles)
    if (!R.Relation(GroupeSalles, S)) return false;
  for (int32_t E = 0; E < 10; ++E) {
    const uint32_t Eleve = R.Eleve();
    const size_t C = static_cast<size_t>(E % 2), P = static_cast<size_t>(E / 2 % 2);
    if (!Eleve || !R.Appartenance(Classes[C].Classe, Eleve) ||
        !R.Appartenance(Classes[C].Partitions[0].second[P], Eleve))
      return false;
  }
  const std::vector<uint32_t> Salle101 = {Salles[0]};
  const std::array<TypeSeance, 8> Seances = {{
      {Matieres[0], 1, {Professeurs[0]}, Classes[0].Entiere(), &Salles, {PremierSemestre, SecondSemestre}},
      {Matieres[1], 1, {Professeurs[1]}, Classes[0].Entiere(), &Salles},
      {Matieres[4], 2, {Professeurs[2]}, Classes[1].Entiere(), &Salles},
      {Matieres[2], 1, {Professeurs[0]}, Classes[1].Entiere(), &Salles},
      {Matieres[3], 1, {Professeurs[1]}, Classes[0].Partie(0, 0), &Salle101, {SemainesImpaires}},
      {Matieres[3], 1, {Professeurs[1]}, Classes[0].Partie(0, 1), &Salle101, {SemainesPaires}},
      {Matieres[1], 1, {Professeurs[2]}, Classes[1].Partie(0, 0), &Salles},
      {Matieres[2], 1, {Professeurs[0], Professeurs[2]}, PublicGroupe(Groupe, {&Classes[0], &Classes[1]}), &Salles},
  }};
  for (const TypeSeance& S : Seances)
    if (!R.Seance(S)) return false;
  return true;
}

// A realistic lesson: its subject's kind (an index of MatieresTypes), who attends, its room kind (an
// index of SallesTypes), its hours.
enum class TypePublicSeance : uint8_t { PS_Classe, PS_Moitie, PS_Langue, PS_Groupe };
struct TypeSeanceType {
  size_t Matiere;
  TypePublicSeance Public;
  size_t Salle;
  int32_t Heures;
};
constexpr std::array<TypeSeanceType, 20> SeancesTypes = {{
    {0, TypePublicSeance::PS_Classe, 0, 1},  {1, TypePublicSeance::PS_Classe, 0, 1},
    {2, TypePublicSeance::PS_Classe, 0, 1},  {3, TypePublicSeance::PS_Langue, 0, 1},
    {6, TypePublicSeance::PS_Moitie, 1, 1},  {7, TypePublicSeance::PS_Moitie, 1, 1},
    {9, TypePublicSeance::PS_Classe, 3, 1},  {0, TypePublicSeance::PS_Classe, 0, 1},
    {1, TypePublicSeance::PS_Classe, 0, 2},  {8, TypePublicSeance::PS_Moitie, 2, 1},
    {10, TypePublicSeance::PS_Classe, 0, 1}, {11, TypePublicSeance::PS_Classe, 0, 1},
    {12, TypePublicSeance::PS_Classe, 0, 1}, {3, TypePublicSeance::PS_Langue, 0, 1},
    {1, TypePublicSeance::PS_Moitie, 0, 1},  {0, TypePublicSeance::PS_Moitie, 0, 1},
    {13, TypePublicSeance::PS_Groupe, 0, 1}, {2, TypePublicSeance::PS_Classe, 0, 1},
    {6, TypePublicSeance::PS_Classe, 0, 1},  {3, TypePublicSeance::PS_Langue, 0, 1},
}};

// The realistic base's courses: per 3,000, 100 lessons split into two semesters (300 courses) and
// 2,700 simple courses of which 1,000 co-taught, one in nine on alternate weeks; 10,360 resource
// rows (a teacher or two, the public and a room per course, and the three classes of each of the
// 120 group courses).
bool RemplirCoursRealistes(TRemplissage& R, const TypeComptesBase& N, const std::vector<uint32_t>& Matieres,
                           const std::vector<uint32_t>& Professeurs, const std::vector<TypeClasseGeneree>& Classes,
                           const std::vector<TypePublic>& Groupes,
                           const std::array<std::vector<uint32_t>, SallesTypes.size()>& Salles) {
  const int32_t Fractionnees = N.CoursFractionnes, Simples = N.Cours - 3 * N.CoursFractionnes;
  const int32_t NombreClasses = static_cast<int32_t>(Classes.size());
  auto Tirer = [&](const std::vector<uint32_t>& Liste) {
    return Liste[static_cast<size_t>(R.Aleatoire().Entier(static_cast<int32_t>(Liste.size())))];
  };
  for (int32_t I = 0; I < Fractionnees + Simples; ++I) {
    const bool Fractionnee = I < Fractionnees;
    const int32_t J = Fractionnee ? I : I - Fractionnees;
    const int32_t C = J % NombreClasses;
    const TypeClasseGeneree& Classe = Classes[static_cast<size_t>(C)];
    const TypeSeanceType& T = Fractionnee ? SeancesTypes[static_cast<size_t>(J) % 3]
                                          : SeancesTypes[static_cast<size_t>(J / NombreClasses) % SeancesTypes.size()];
    TypeSeance S;
    size_t Matiere = T.Matiere;
    switch (T.Public) {
      case TypePublicSeance::PS_Classe: S.Public = Classe.Entiere(); break;
      case TypePublicSeance::PS_Moitie: S.Public = Classe.Partie(0, static_cast<size_t>(J) % 2); break;
      case TypePublicSeance::PS_Langue:
        S.Public = Classe.Partie(1, static_cast<size_t>(J) % 3);
        Matiere += static_cast<size_t>(J) % 3;  // English, German, Spanish
        break;
      case TypePublicSeance::PS_Groupe: S.Public = Groupes[static_cast<size_t>(J) % Groupes.size()]; break;
    }
    S.Matiere = Matieres[(Matiere + MatieresTypes.size() * static_cast<size_t>(C % 7)) % Matieres.size()];
    S.Duree = T.Heures * NombrePasParHeure;
    S.Salles = &Salles[T.Salle];
    S.Remplacants = &Professeurs;
    S.Professeurs = {Tirer(Professeurs)};
    if (!Fractionnee && J % 27 < 10) {
      S.Professeurs.push_back(Tirer(Professeurs));
      while (S.Professeurs[1] == S.Professeurs[0]) S.Professeurs[1] = Tirer(Professeurs);
    }
    if (Fractionnee)
      S.Pieces = {PremierSemestre, SecondSemestre};
    else if (J % 9 == 4)
      S.Pieces = {J % 2 ? SemainesImpaires : SemainesPaires};
    if (!R.Seance(S)) return false;
  }
  return true;
}

// At most three hours of a subject a day for a class; without a maximum of its own a subject related
// to itself would allow one course a day. Two hours leave a two-hour course no day once the subject's
// single hours are spread over the week, as the placement spreads them.
constexpr int32_t MaxHeuresJourRealiste = 3;

bool RemplirRealiste(TRemplissage& R, int32_t Echelle) {
  const TypeComptesBase N = ComptesPrevus({TypeTailleBase::TB_Realiste, Echelle, 0});
  // Subjects: each kind per level, numbered past the seventh level.
  std::vector<uint32_t> Matieres;
  for (int32_t M = 0; M < N.Matieres; ++M) {
    const TypeMatiereType& T = MatieresTypes[static_cast<size_t>(M) % MatieresTypes.size()];
    const int32_t Rang = M / static_cast<int32_t>(MatieresTypes.size());
    const std::string Niveau = std::string(Niveaux[static_cast<size_t>(Rang) % Niveaux.size()]) +
                               (Rang >= static_cast<int32_t>(Niveaux.size()) ? std::to_string(Rang) : "");
    Matieres.push_back(R.Matiere(std::string(T.Code) + Niveau, std::string(T.Libelle) + " " + Niveau,
                                 MaxHeuresJourRealiste * NombrePasParHeure));
    if (!Matieres.back()) return false;
  }
  if (!R.Calendrier("Annuel") || !R.Calendrier("Semestre 1") || !R.Calendrier("Semestre 2")) return false;
  std::vector<uint32_t> Professeurs;
  for (int32_t P = 0; P < N.Professeurs; ++P) {
    Professeurs.push_back(R.Ressource(GR_Professeur, Numerote("PR", P + 1, 4), Choisir(R.Aleatoire(), NomsFamille), 0,
                                      Choisir(R.Aleatoire(), Prenoms)));
    if (!Professeurs.back()) return false;
  }
  // Classes, each with a partition in two halves and one in three languages: five parts.
  std::vector<uint32_t> Classes;
  std::vector<std::array<uint32_t, 5>> Parties;
  std::vector<TypeClasseGeneree> ClassesGenerees;
  for (int32_t C = 0; C < N.Classes; ++C) {
    const std::string Nom = NomClasse(C);
    const uint32_t Classe = R.Ressource(GR_Classe, Nom, Nom);
    const uint32_t Moities = Classe ? R.Partition("Demi-groupes", Classe) : 0;
    const uint32_t LV = Moities ? R.Partition("Langues vivantes", Classe) : 0;
    if (!LV) return false;
    std::array<uint32_t, 5> P{};
    for (size_t I = 0; I < 2; ++I)
      if (!(P[I] = R.Ressource(GR_Partie, Nom + (I ? " G2" : " G1"), I ? "Groupe 2" : "Groupe 1", Moities)))
        return false;
    for (size_t I = 0; I < Langues.size(); ++I)
      if (!(P[2 + I] = R.Ressource(GR_Partie, Nom + " " + std::string(Langues[I].substr(0, 3)), Langues[I], LV)))
        return false;
    Classes.push_back(Classe);
    Parties.push_back(P);
    ClassesGenerees.push_back({Classe, {{Moities, {P[0], P[1]}}, {LV, {P[2], P[3], P[4]}}}});
  }
  // Groups of three classes of a level.
  std::vector<TypePublic> Groupes;
  for (int32_t G = 0; G < N.Groupes; ++G) {
    const std::string Nom = std::string(GroupesTypes[static_cast<size_t>(G) % GroupesTypes.size()]) + " " +
                            std::string(Niveaux[static_cast<size_t>(G) % Niveaux.size()]) +
                            (G >= 10 ? " " + std::to_string(G / 10 + 1) : "");
    const uint32_t Groupe = R.Ressource(GR_Groupe, Numerote("GR", G + 1), Nom);
    if (!Groupe) return false;
    std::vector<const TypeClasseGeneree*> DuGroupe;
    for (int32_t K = 0; K < 3; ++K) {
      const size_t C = static_cast<size_t>(G + K * static_cast<int32_t>(Niveaux.size())) % Classes.size();
      if (!R.Relation(Groupe, Classes[C])) return false;
      DuGroupe.push_back(&ClassesGenerees[C]);
    }
    Groupes.push_back(PublicGroupe(Groupe, DuGroupe));
  }
  // Rooms by kind, then one room group holding the laboratories.
  std::array<std::vector<uint32_t>, SallesTypes.size()> Salles;
  const std::vector<uint32_t>& Laboratoires = Salles[1];
  int32_t Faites = 0;
  for (size_t T = 0; T < SallesTypes.size(); ++T) {
    const int32_t Nombre = T + 1 == SallesTypes.size() ? N.Salles - Faites : N.Salles * SallesTypes[T].Part / 80;
    for (int32_t S = 0; S < Nombre; ++S, ++Faites) {
      const int32_t Numero = T == 0 ? 100 * (1 + S / 20) + 1 + S % 20 : S + 1;
      const uint32_t Salle = R.Ressource(GR_Salle, Numerote(SallesTypes[T].Code, Numero),
                                         std::string(SallesTypes[T].Nom) + " " + std::to_string(Numero));
      if (!Salle) return false;
      Salles[T].push_back(Salle);
    }
  }
  // A group stands for as many rooms as it holds laboratories (when it holds two or more), so that the
  // rules of room groups apply to the base.
  for (int32_t G = 0; G < N.GroupesSalles; ++G) {
    const uint32_t Groupe = R.Ressource(GR_Salle, Numerote("LABOS", G + 1, 2), "P\xF4le sciences " + std::to_string(G + 1));
    if (!Groupe) return false;
    int32_t Tenues = 0;
    for (size_t L = static_cast<size_t>(G); L < Laboratoires.size(); L += static_cast<size_t>(N.GroupesSalles)) {
      if (!R.Relation(Groupe, Laboratoires[L])) return false;
      ++Tenues;
    }
    if (Tenues >= 2 && !R.NombreSalles(Groupe, Tenues)) return false;
  }
  // Students: a class, one of its halves and one of its languages.
  for (int32_t E = 0; E < N.Eleves; ++E) {
    const uint32_t Eleve = R.Eleve();
    const size_t C = static_cast<size_t>(E) % Classes.size();
    if (!Eleve || !R.Appartenance(Classes[C], Eleve) ||
        !R.Appartenance(Parties[C][static_cast<size_t>(R.Aleatoire().Entier(2))], Eleve) ||
        !R.Appartenance(Parties[C][2 + static_cast<size_t>(R.Aleatoire().Entier(3))], Eleve))
      return false;
  }
  if (!RemplirCoursRealistes(R, N, Matieres, Professeurs, ClassesGenerees, Groupes, Salles)) return false;
  return SetNomEtablissementSPR("Coll\xE8ge et lyc\xE9" "e Jean Moulin");
}

// The random base (its counts drawn by `ComptesPrevus`): subjects, teachers, classes of two halves,
// rooms with a group of two, unavailabilities, a holiday, locked weeks, then the courses: first the
// split one, then simple ones of a drawn teacher, public, length and weeks.
bool RemplirAleatoire(TRemplissage& R, const TypeOptionsGenerateur& Options) {
  const TypeComptesBase N = ComptesPrevus(Options);
  TAleatoire& A = R.Aleatoire();
  std::vector<uint32_t> Matieres;
  for (int32_t M = 0; M < N.Matieres; ++M) {
    const TypeMatiereType& T = MatieresTypes[static_cast<size_t>(M)];
    Matieres.push_back(R.Matiere(T.Code, T.Libelle));
    if (!Matieres.back()) return false;
  }
  if (!R.Calendrier("Annuel")) return false;
  std::vector<uint32_t> Professeurs;
  for (int32_t P = 0; P < N.Professeurs; ++P) {
    Professeurs.push_back(
        R.Ressource(GR_Professeur, Numerote("PR", P + 1), Choisir(A, NomsFamille), 0, Choisir(A, Prenoms)));
    if (!Professeurs.back()) return false;
  }
  std::vector<TypeClasseGeneree> Classes(static_cast<size_t>(N.Classes));
  for (int32_t C = 0; C < N.Classes; ++C) {
    TypeClasseGeneree& Classe = Classes[static_cast<size_t>(C)];
    const std::string Nom = NomClasse(C);
    if (!(Classe.Classe = R.Ressource(GR_Classe, Nom, Nom))) return false;
    const uint32_t Partition = R.Partition("Demi-groupes", Classe.Classe);
    if (!Partition) return false;
    Classe.Partitions.push_back({Partition, {}});
    for (int32_t P = 0; P < 2; ++P) {
      const uint32_t Partie =
          R.Ressource(GR_Partie, Nom + (P ? " G2" : " G1"), P ? "Groupe 2" : "Groupe 1", Partition);
      if (!Partie) return false;
      Classe.Partitions[0].second.push_back(Partie);
    }
  }
  std::vector<uint32_t> Salles;
  for (int32_t S = 0; S < N.Salles; ++S) {
    Salles.push_back(R.Ressource(GR_Salle, Numerote("S", 101 + S), "Salle " + std::to_string(101 + S)));
    if (!Salles.back()) return false;
  }
  const uint32_t GroupeSalles = R.Ressource(GR_Salle, "ETAGE1", "Premier \xE9tage");
  if (!GroupeSalles || !R.Relation(GroupeSalles, Salles[0]) || !R.Relation(GroupeSalles, Salles[1]))
    return false;
  // Per teacher, an imperative range and a weighted one, on drawn days and weeks; one room closed.
  const std::array<uint64_t, 4> SemainesTirees = {ToutesSemaines, PremierSemestre, SecondSemestre,
                                                  SemainesImpaires};
  auto Plage = [&](uint32_t Ressource, uint8_t Genre) {
    const int32_t Debut = A.Entier(NombreJours) * NombrePlacesParJour + A.Entier(NombrePlacesParJour - 1);
    const int32_t Fin = Debut + A.Entier(2);
    return R.Indisponibilite(Ressource, Debut, Fin, Genre, SemainesTirees[static_cast<size_t>(A.Entier(4))]);
  };
  for (const uint32_t P : Professeurs)
    if (!Plage(P, 1) || !Plage(P, 0)) return false;
  if (!Plage(Salles[2], 1)) return false;
  if (!R.JourFerie(2 + A.Entier(50), A.Entier(NombreJours))) return false;
  ParametresBase->SetDomaineVerrouillage(DomaineSemaines(SemainesDe(1, 1 + A.Entier(3))));
  // The split course, then the simple ones.
  TypeSeance Fractionnee{Matieres[0],          1,       {Professeurs[0]},
                         Classes[0].Entiere(), &Salles, {PremierSemestre, SecondSemestre}};
  if (!R.Seance(Fractionnee)) return false;
  for (int32_t I = 0; I < N.Cours - 3 * N.CoursFractionnes; ++I) {
    TypeSeance S;
    S.Matiere = Matieres[static_cast<size_t>(A.Entier(N.Matieres))];
    S.Duree = 1 + A.Entier(3);
    S.Professeurs = {Professeurs[static_cast<size_t>(A.Entier(N.Professeurs))]};
    const TypeClasseGeneree& Classe = Classes[static_cast<size_t>(A.Entier(N.Classes))];
    const int32_t Public = A.Entier(3);
    S.Public = Public == 2 ? Classe.Entiere() : Classe.Partie(0, static_cast<size_t>(Public));
    S.Salles = &Salles;
    switch (A.Entier(6)) {
      case 0:
        S.Pieces = {SemainesImpaires};
        break;
      case 1:
        S.Pieces = {SemainesPaires};
        break;
      case 2:
        S.Flottant = true, S.Pieces = {SemainesTirees[1 + static_cast<size_t>(A.Entier(3))]};
        break;
      default:
        break;
    }
    if (!R.Seance(S)) return false;
  }
  return true;
}

}  // namespace

TypeComptesBase ComptesPrevus(const TypeOptionsGenerateur& Options) {
  TypeComptesBase N;
  switch (Options.Taille) {
    case TypeTailleBase::TB_Vide:
      N.Jours = 6, N.HeuresParJour = 8, N.PasParHeure = 1;
      break;
    case TypeTailleBase::TB_Unite:
      N = {3, 1, 2, 4, 3, 1, 5, 2, 10, 20, 6, 8, 1, 10, 1, 33};
      break;
    case TypeTailleBase::TB_Aleatoire: {
      // A sequence of its own, so that the counts are known before the fill draws anything.
      TAleatoire A(Options.Graine ^ 0xA5A5A5A5A5A5A5A5ull);
      const int32_t Professeurs = 3 + A.Entier(6), Classes = 2 + A.Entier(3), Salles = 3 + A.Entier(4);
      const int32_t Cours = 20 + A.Entier(41);
      // Each course holds a teacher, its public and a room.
      N = {Professeurs, 0, Classes, 2 * Classes, Salles, 1, 5, 1, 0, 0, 5, 8, 1, Cours, 1, 3 * Cours};
      break;
    }
    case TypeTailleBase::TB_Realiste: {
      const int32_t E = Options.Echelle;
      N = {150 * E,  20 * E,   60 * E, 300 * E, 80 * E, 1 * E,    200 * E, 3,
           2500 * E, 7500 * E, 6,      12,      4,      3000 * E, 100 * E, 10360 * E};
      break;
    }
  }
  return N;
}

bool PreparerGrille(const TypeOptionsGenerateur& Options) {
  const TypeComptesBase N = ComptesPrevus(Options);
  if (ParametresBase) ParametresBase->SetJoursOuvres(TJoursOuvres::JoursParDefaut);
  return DefinirDimensionsGrille(N.Jours, N.HeuresParJour, N.PasParHeure);
}

bool RemplirBase(const TypeOptionsGenerateur& Options, std::string& Erreur) {
  Erreur.clear();
  if (Options.Echelle < 1 || Options.Echelle > 100) {
    Erreur = "the scale is 1 to 100";
    return false;
  }
  TDroitsGeneration Droits;
  TSansSynchronisation SansSynchronisation;
  TSansMarquageCours SansMarquage;
  TRemplissage Remplissage(Options, Erreur);
  switch (Options.Taille) {
    case TypeTailleBase::TB_Vide:
      return true;
    case TypeTailleBase::TB_Unite:
      return RemplirUnite(Remplissage);
    case TypeTailleBase::TB_Realiste:
      return RemplirRealiste(Remplissage, Options.Echelle) || (Erreur.empty() && (Erreur = "a row was refused", false));
    case TypeTailleBase::TB_Aleatoire:
      return RemplirAleatoire(Remplissage, Options) ||
             (Erreur.empty() && (Erreur = "a row was refused", false));
  }
  return false;
}

bool EcrireBaseGeneree(const std::string& Chemin, const TypeOptionsGenerateur& Options, std::string& Erreur) {
  Erreur.clear();
  FermerBase();
  if (!PreparerGrille(Options)) {
    Erreur = "the grid was refused";
    return false;
  }
  const std::string Base = ChangerExtension(Chemin, ExtensionBase);
  // The files to delete are those of the registered tables.
  EnregistrerTablesBase();
  if (std::filesystem::exists(Base) && !SupprimerFichiersBase(Base)) {
    Erreur = "the base " + Base + " is held by another server";
    return false;
  }
  if (!CreerNouvelleBase(Base)) {
    Erreur = "the base " + Base + " could not be created";
    return false;
  }
  bool Faite = RemplirBase(Options, Erreur);
  if (Faite && !Options.Defauts.empty()) Faite = EndommagerBase(Options.Defauts, Erreur);
  if (Faite && !SauverBase(true)) {
    Erreur = "the base " + Base + " could not be saved";
    Faite = false;
  }
  FermerBase();
  return Faite;
}

}  // namespace generateur

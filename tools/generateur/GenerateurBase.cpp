#include "tools/generateur/GenerateurBase.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/OuvertureBase.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Eleves.h"
#include "model/resources/Matieres.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ToutesTables.h"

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

// The fill of one base; each routine answers the record it made, 0 (the reason noted) when refused.
class TRemplissage {
 public:
  TRemplissage(const TypeOptionsGenerateur& Options, std::string& Erreur)
      : FAleatoire(Options.Graine), FErreur(Erreur) {}

  uint32_t Ressource(uint8_t Genre, std::string_view Code, std::string_view Nom, uint32_t Partition = 0,
                     std::string_view Prenom = {}) {
    if (!CreerRessource(Genre, Code, Nom, true, Partition, Prenom)) return Refus("resource", Nom);
    return TableRessources.NumeroCourant();
  }
  uint32_t Partition(std::string_view Nom, uint32_t Classe) {
    if (!CreerPartition(Nom, Classe)) return Refus("partition", Nom);
    return TablePartitions.NumeroCourant();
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
  bool Matiere(std::string_view Code, std::string_view Libelle) {
    return CreerMatiere(Code, Libelle) || Refus("subject", Code) != 0;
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
  TAleatoire& Aleatoire() { return FAleatoire; }
  bool EnErreur() const { return !FErreur.empty(); }

 private:
  uint32_t Refus(std::string_view Quoi, std::string_view Nom) {
    if (FErreur.empty()) FErreur = "the " + std::string(Quoi) + " \"" + std::string(Nom) + "\" was refused";
    return 0;
  }
  TAleatoire FAleatoire;
  std::string& FErreur;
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

bool RemplirUnite(TRemplissage& R) {
  for (const auto& M : {MatieresTypes[0], MatieresTypes[1], MatieresTypes[2], MatieresTypes[3], MatieresTypes[9]})
    if (!R.Matiere(M.Code, M.Libelle)) return false;
  if (!R.Calendrier("Annuel") || !R.Calendrier("Semestres")) return false;
  for (int32_t P = 0; P < 3; ++P)
    if (!R.Ressource(GR_Professeur, Numerote("PR", P + 1), NomsFamille[static_cast<size_t>(P)], 0,
                     Prenoms[static_cast<size_t>(P)]))
      return false;
  std::array<uint32_t, 2> Classes{};
  std::array<std::array<uint32_t, 2>, 2> Parties{};
  for (size_t C = 0; C < Classes.size(); ++C) {
    const std::string Nom = NomClasse(static_cast<int32_t>(C) * static_cast<int32_t>(Niveaux.size()));
    if (!(Classes[C] = R.Ressource(GR_Classe, Nom, Nom))) return false;
    const uint32_t Partition = R.Partition("Demi-groupes", Classes[C]);
    if (!Partition) return false;
    for (size_t P = 0; P < 2; ++P)
      if (!(Parties[C][P] = R.Ressource(GR_Partie, Nom + (P ? " G2" : " G1"), P ? "Groupe 2" : "Groupe 1", Partition)))
        return false;
  }
  const uint32_t Groupe = R.Ressource(GR_Groupe, "LATIN", "Latin");
  if (!Groupe || !R.Relation(Groupe, Classes[0]) || !R.Relation(Groupe, Classes[1])) return false;
  std::array<uint32_t, 3> Salles{};
  for (size_t S = 0; S < Salles.size(); ++S)
    if (!(Salles[S] = R.Ressource(GR_Salle, Numerote("S", 101 + static_cast<int32_t>(S)),
                                  "Salle " + std::to_string(101 + S))))
      return false;
  const uint32_t GroupeSalles = R.Ressource(GR_Salle, "ETAGE1", "Premier \xE9tage");
  if (!GroupeSalles) return false;
  for (const uint32_t S : Salles)
    if (!R.Relation(GroupeSalles, S)) return false;
  for (int32_t E = 0; E < 10; ++E) {
    const uint32_t Eleve = R.Eleve();
    const size_t C = static_cast<size_t>(E % 2), P = static_cast<size_t>(E / 2 % 2);
    if (!Eleve || !R.Appartenance(Classes[C], Eleve) || !R.Appartenance(Parties[C][P], Eleve)) return false;
  }
  return true;
}

bool RemplirRealiste(TRemplissage& R, int32_t Echelle) {
  const TypeComptesBase N = ComptesPrevus({TypeTailleBase::TB_Realiste, Echelle, 0});
  // Subjects: each kind per level, numbered past the seventh level.
  for (int32_t M = 0; M < N.Matieres; ++M) {
    const TypeMatiereType& T = MatieresTypes[static_cast<size_t>(M) % MatieresTypes.size()];
    const int32_t Rang = M / static_cast<int32_t>(MatieresTypes.size());
    const std::string Niveau = std::string(Niveaux[static_cast<size_t>(Rang) % Niveaux.size()]) +
                               (Rang >= static_cast<int32_t>(Niveaux.size()) ? std::to_string(Rang) : "");
    if (!R.Matiere(std::string(T.Code) + Niveau, std::string(T.Libelle) + " " + Niveau)) return false;
  }
  if (!R.Calendrier("Annuel") || !R.Calendrier("Semestre 1") || !R.Calendrier("Semestre 2")) return false;
  for (int32_t P = 0; P < N.Professeurs; ++P)
    if (!R.Ressource(GR_Professeur, Numerote("PR", P + 1, 4), Choisir(R.Aleatoire(), NomsFamille), 0,
                     Choisir(R.Aleatoire(), Prenoms)))
      return false;
  // Classes, each with a partition in two halves and one in three languages: five parts.
  std::vector<uint32_t> Classes;
  std::vector<std::array<uint32_t, 5>> Parties;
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
  }
  // Groups of three classes of a level.
  for (int32_t G = 0; G < N.Groupes; ++G) {
    const std::string Nom = std::string(GroupesTypes[static_cast<size_t>(G) % GroupesTypes.size()]) + " " +
                            std::string(Niveaux[static_cast<size_t>(G) % Niveaux.size()]) +
                            (G >= 10 ? " " + std::to_string(G / 10 + 1) : "");
    const uint32_t Groupe = R.Ressource(GR_Groupe, Numerote("GR", G + 1), Nom);
    if (!Groupe) return false;
    for (int32_t K = 0; K < 3; ++K) {
      const size_t C = static_cast<size_t>(G + K * static_cast<int32_t>(Niveaux.size())) % Classes.size();
      if (!R.Relation(Groupe, Classes[C])) return false;
    }
  }
  // Rooms by kind, then one room group holding the laboratories.
  std::vector<uint32_t> Laboratoires;
  int32_t Faites = 0;
  for (size_t T = 0; T < SallesTypes.size(); ++T) {
    const int32_t Nombre = T + 1 == SallesTypes.size() ? N.Salles - Faites : N.Salles * SallesTypes[T].Part / 80;
    for (int32_t S = 0; S < Nombre; ++S, ++Faites) {
      const int32_t Numero = T == 0 ? 100 * (1 + S / 20) + 1 + S % 20 : S + 1;
      const uint32_t Salle = R.Ressource(GR_Salle, Numerote(SallesTypes[T].Code, Numero),
                                         std::string(SallesTypes[T].Nom) + " " + std::to_string(Numero));
      if (!Salle) return false;
      if (T == 1) Laboratoires.push_back(Salle);
    }
  }
  for (int32_t G = 0; G < N.GroupesSalles; ++G) {
    const uint32_t Groupe = R.Ressource(GR_Salle, Numerote("LABOS", G + 1, 2), "P\xF4le sciences " + std::to_string(G + 1));
    if (!Groupe) return false;
    for (size_t L = static_cast<size_t>(G); L < Laboratoires.size(); L += static_cast<size_t>(N.GroupesSalles))
      if (!R.Relation(Groupe, Laboratoires[L])) return false;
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
  return SetNomEtablissementSPR("Coll\xE8ge et lyc\xE9" "e Jean Moulin");
}

}  // namespace

TypeComptesBase ComptesPrevus(const TypeOptionsGenerateur& Options) {
  TypeComptesBase N;
  switch (Options.Taille) {
    case TypeTailleBase::TB_Vide:
      N.Jours = 6, N.HeuresParJour = 8, N.PasParHeure = 1;
      break;
    case TypeTailleBase::TB_Unite:
      N = {3, 1, 2, 4, 3, 1, 5, 2, 10, 20, 6, 8, 1};
      break;
    case TypeTailleBase::TB_Realiste: {
      const int32_t E = Options.Echelle;
      N = {150 * E, 20 * E, 60 * E, 300 * E, 80 * E, 1 * E, 200 * E, 3, 2500 * E, 7500 * E, 6, 12, 4};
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
  TRemplissage Remplissage(Options, Erreur);
  switch (Options.Taille) {
    case TypeTailleBase::TB_Vide:
      return true;
    case TypeTailleBase::TB_Unite:
      return RemplirUnite(Remplissage);
    case TypeTailleBase::TB_Realiste:
      return RemplirRealiste(Remplissage, Options.Echelle) || (Erreur.empty() && (Erreur = "a row was refused", false));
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
  if (Faite && !SauverBase(true)) {
    Erreur = "the base " + Base + " could not be saved";
    Faite = false;
  }
  FermerBase();
  return Faite;
}

}  // namespace generateur

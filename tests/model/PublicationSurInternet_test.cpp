#include "model/tables/PublicationSurInternet.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/CommandesModification.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/PublicationParDefaut.h"
#include "model/tables/ToutesTables.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Octets.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_publication_sur_internet {

using namespace essai_tables;

namespace {

const std::string DossierLangues = KY_DOSSIER_LANGUES;

// A language module of two texts, the introduction's one given.
std::string ModuleIntroduction(const std::string& Introduction) {
  return "<?xml version=\"1.0\"?>\n<chaines>\n"
         "<chaine cle=\"EcrParametreInternetPublicationTexteIntroductif\">" +
         Introduction +
         "</chaine>\n"
         "<chaine cle=\"SupPublicationSurInternetEspaceEnseignant\">Profs</chaine>\n"
         "</chaines>\n";
}

using TypeChemin = std::initializer_list<std::pair<const char*, int32_t>>;

// A row of the disk layout, from `Parent` on when SansNumero (the creation request).
std::vector<uint8_t> Ligne(int32_t Numero, int32_t Parent, const std::string& Nom, int32_t Indice,
                           const std::string& Valeur, uint8_t Genre, bool SansNumero = false) {
  std::vector<uint8_t> R(TailleLigneNoeud, 0);
  EcrireLE<int32_t>(R.data() + DecalageDisqueNumero, Numero);
  EcrireLE<int32_t>(R.data() + DecalageDisqueParent, Parent);
  R[DecalageDisqueNom] = static_cast<uint8_t>(Nom.size());
  std::copy(Nom.begin(), Nom.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(Nom.size(), LongueurNomNoeud)),
            R.begin() + DecalageDisqueNom + 1);
  EcrireLE<int32_t>(R.data() + DecalageDisqueIndice, Indice);
  R[DecalageDisqueValeur] = static_cast<uint8_t>(Valeur.size());
  std::copy(Valeur.begin(), Valeur.end(), R.begin() + DecalageDisqueValeur + 1);
  R[DecalageDisqueGenre] = Genre;
  R[DecalageDisquePublie] = 1;
  if (SansNumero) R.erase(R.begin(), R.begin() + 4);
  return R;
}

std::vector<uint8_t> LE32(int32_t V) {
  std::vector<uint8_t> R(4);
  EcrireLE<int32_t>(R.data(), V);
  return R;
}

std::vector<uint8_t> Chaine(const std::string& Texte) {
  std::vector<uint8_t> R(Texte.size() + 1, static_cast<uint8_t>(Texte.size()));
  std::copy(Texte.begin(), Texte.end(), R.begin() + 1);
  return R;
}

class TEssaiPublication : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FFicheAvant = EnregistrerFicheGlobales(&Fiche);
    FEtablissementAvant = NomEtablissementSPR;
    NomEtablissementSPR.clear();
    std::filesystem::remove(Fichier(".PSI"));
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    LibererToutesTables();
    NomEtablissementSPR = FEtablissementAvant;
    EnregistrerServeurDonnees(FServeurAvant);
    EnregistrerFicheGlobales(FFicheAvant);
    TEssaiTables::TearDown();
  }

  // Opens the base as a load does (the defaults run after ".PSI" is read); what the load sent and
  // marked is kept until the next Ouvrir.
  void Ouvrir() {
    CreerToutesTables();
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    Fiche.Marques = 0;
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
  }

  // The node at the end of a path of (name, index) from the root; nullopt when one is missing.
  static std::optional<TypeNoeudPublication> Noeud(TypeChemin Chemin) {
    int32_t Parent = 0;
    std::optional<TypeNoeudPublication> Trouve;
    for (const auto& [Nom, Indice] : Chemin) {
      if (!TrouverNoeudParPlace(Parent, Nom, Indice)) return std::nullopt;
      Trouve = TablePublicationSurInternet.Ligne();
      Parent = Trouve->Numero;
    }
    return Trouve;
  }
  static std::string Valeur(TypeChemin Chemin) {
    const auto N = Noeud(Chemin);
    return N ? ValeurNoeud(*N) : "<absent>";
  }
  static uint32_t IdentDe(TypeChemin Chemin) { return static_cast<uint32_t>(Noeud(Chemin).value().Ident); }
  static int32_t NumeroDe(TypeChemin Chemin) { return Noeud(Chemin).value().Numero; }

  // The row changes sent for the publication table.
  size_t OrdresPublication() const {
    size_t Nombre = 0;
    for (const TypeOrdre& O : Serveur.Ordres) Nombre += O.Table == NumerosFichiersTables[CT_PSI];
    return Nombre;
  }

  static bool Executer(uint32_t Code, uint32_t Valeur, const std::vector<uint8_t>& Donnees = {}) {
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()),
                                        Donnees.empty() ? nullptr : Donnees.data());
  }

  TServeurEssai Serveur;
  TFicheEssai Fiche;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
  std::string FEtablissementAvant;
};

// An empty file gets the whole tree, a second load finds it whole and neither writes, sends nor
// marks anything. The numbers start past 20000: a node numbered high is seen like any other.
TEST_F(TEssaiPublication, UnFichierVideRecoitLArbreEtUnSecondChargementNeChangeRien) {
  CompteursTables[CompteurPublication] = 24999;
  Ouvrir();
  const int32_t Noeuds = TablePublicationSurInternet.NombreLignes();
  EXPECT_EQ(Noeuds, static_cast<int32_t>(ArbrePublicationParDefaut().size()));
  EXPECT_EQ(OrdresPublication(), static_cast<size_t>(Noeuds));
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_EQ(NumeroDe({{"Divers", 0}}), 25000);
  EXPECT_EQ(CompteursTables[CompteurPublication], static_cast<uint32_t>(24999 + Noeuds));

  // A few nodes of each shape of the tree.
  const std::string Annee(52, '1');
  const struct {
    TypeChemin Chemin;
    const char* Attendu;
  } Cas[] = {
      {{{"Divers", 0}, {"NomEtablissement", 0}}, "VELTORIA"},
      {{{"PageAccueil", 0}, {"EnteteCouleurFond", 0}}, "#CC9933"},
      {{{"PageAccueil", 0}, {"AccesEspace", 2}, {"BoutonAccesEspaceCouleur", 0}}, "#339966"},
      {{{"Espace", 0}, {"Onglet", 5}, {"MotDePasse", 0}}, ""},
      {{{"Espace", 2}, {"NumeroGenreRessource", 0}}, "<absent>"},
      {{{"Espace", 4}, {"Onglet", 4}, {"Position", 0}}, "3"},
      {{{"PlanningGeneral", 0}, {"PeriodeConsultation", 0}}, Annee.c_str()},
      {{{"Ressource", 2}, {"Recherche", 0}}, "<absent>"},
      {{{"Ressource", 1}, {"RechercheSecondaire", 1}, {"NumeroGenreRecherche", 0}}, "1"},
      {{{"Ressource", 3}, {"Affichage", 0}, {"Genre", 3}, {"Autre", 0}}, "<absent>"},
      {{{"Ressource", 3}, {"Affichage", 2}, {"Genre", 3}, {"Autre", 0}}, "vrai"},
      {{{"Ressource", 0}, {"Affichage", 1}, {"Genre", 10}, {"Position", 0}}, "6"},
      {{{"OngletGeneral", 5}, {"NumeroGenreRessource", 0}}, "3"},
      {{{"TraductionGenerale", 0}, {"NonPlace", 0}}, "SupConstNon_plac\xE9" "3"},
      {{{"TraductionGenerale", 0}, {"ListeDeJoursC", 6}}, "SupConstDim.4"},
      {{{"FicheCours", 0}, {"Enseigant", 0}}, "EcrParametreInternetPublicationEnseignant"},
  };
  for (const auto& C : Cas) {
    std::string Chemin;
    for (const auto& [Nom, Indice] : C.Chemin) Chemin += std::string("/") + Nom + "[" + std::to_string(Indice) + "]";
    EXPECT_EQ(Valeur(C.Chemin), C.Attendu) << Chemin;
  }
  const auto Cachee = Noeud({{"Ressource", 0}, {"Affichage", 1}});
  ASSERT_TRUE(Cachee);
  EXPECT_FALSE(Cachee->Publie);
  EXPECT_EQ(Cachee->Genre, GN_Groupe);

  const std::string Image = LireFichierEssai(Fichier(".PSI"));
  Ouvrir();
  EXPECT_EQ(TablePublicationSurInternet.NombreLignes(), Noeuds);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(Fiche.Marques, 0);
  EXPECT_EQ(LireFichierEssai(Fichier(".PSI")), Image);
  EXPECT_EQ(CompteursTables[CompteurPublication], static_cast<uint32_t>(24999 + Noeuds));
}

// A value a user set stays through the loads; a value the defaults set follows the language of
// the next load; the establishment's name follows the general parameters.
TEST_F(TEssaiPublication, LaValeurDUnUtilisateurResteEtLesDefautsSuiventLaLangue) {
  const TypeChemin Introduction = {{"PageAccueil", 0}, {"TexteIntroductif", 0}};
  const TypeChemin NomEspace = {{"PageAccueil", 0}, {"AccesEspace", 0}, {"NomEspace", 0}};
  {
    TModuleLangueEssai Langue(ModuleIntroduction("Bonjour"));
    Ouvrir();
  }
  EXPECT_EQ(Valeur(Introduction), "Bonjour");
  EXPECT_EQ(Valeur(NomEspace), "Profs");
  EXPECT_TRUE(Executer(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, IdentDe(NomEspace), Chaine("Enseignants")));
  EXPECT_TRUE(Noeud(NomEspace)->ModifieParUtilisateur);
  EXPECT_EQ(ValeurParDefautNoeud(*Noeud(NomEspace)), "Profs");

  NomEtablissementSPR = "Lyc\xE9" "e Jean Moulin";
  {
    TModuleLangueEssai Langue(ModuleIntroduction("Salut"));
    Ouvrir();
  }
  EXPECT_EQ(Valeur(Introduction), "Salut");
  EXPECT_EQ(ValeurParDefautNoeud(*Noeud(Introduction)), "Salut");
  EXPECT_EQ(Valeur(NomEspace), "Enseignants");
  EXPECT_EQ(Valeur({{"Divers", 0}, {"NomEtablissement", 0}}), "Lyc\xE9" "e Jean Moulin");
}

// What the defaults remove: a node of another kind at a node's place (its default comes back at
// the next pass), a node outside the tree; a deleted group's children wait for the next pass.
TEST_F(TEssaiPublication, LesDefautsRetirentCeQuiNEstPasDeLArbre) {
  Ouvrir();
  const int32_t Noeuds = TablePublicationSurInternet.NombreLignes();
  const TypeChemin Hauteur = {{"PageAccueil", 0}, {"EnteteHauteurFixe", 0}};
  const int32_t Accueil = NumeroDe({{"PageAccueil", 0}});
  const int32_t NumeroHauteur = NumeroDe(Hauteur);
  ASSERT_TRUE(Executer(CM_MODIFIER_PUBLICATIONSURINTERNET, static_cast<uint32_t>(NumeroHauteur),
                       Ligne(0, Accueil, "EnteteHauteurFixe", 0, "haut", GN_Texte)));
  EXPECT_EQ(Valeur(Hauteur), "haut");
  // A group turned into a text: its children are not defined at the root meanwhile.
  ASSERT_TRUE(Executer(CM_MODIFIER_PUBLICATIONSURINTERNET, static_cast<uint32_t>(NumeroDe({{"Espace", 4}})),
                       Ligne(0, 0, "Espace", 4, "texte", GN_Texte)));
  ASSERT_TRUE(Executer(CM_CREER_PUBLICATIONSURINTERNET, 0, Ligne(0, 0, "Etranger", 0, "x", GN_Texte, true)));
  const int32_t Planning = NumeroDe({{"PlanningGeneral", 0}});
  ASSERT_TRUE(Executer(CM_SUPPRIMER_PUBLICATIONSURINTERNET, IdentDe({{"PlanningGeneral", 0}})));
  EXPECT_EQ(TablePublicationSurInternet.NombreLignes(), Noeuds);  // one more, one less
  EXPECT_TRUE(TrouverNoeudParPlace(Planning, "PeriodeConsultation", 0));  // the children stay

  Ouvrir();
  EXPECT_EQ(Valeur(Hauteur), "<absent>");
  EXPECT_EQ(Valeur({{"Espace", 4}}), "<absent>");
  EXPECT_EQ(Valeur({{"Onglet", 2}}), "<absent>");
  EXPECT_EQ(Valeur({{"NumeroGenreEspace", 0}}), "<absent>");
  EXPECT_EQ(Valeur({{"Etranger", 0}}), "<absent>");
  EXPECT_FALSE(TrouverNoeudParPlace(Planning, "PeriodeConsultation", 0));
  EXPECT_EQ(Valeur({{"PlanningGeneral", 0}, {"ConserverNumerosCalendaires", 0}}), "vrai");
  const int32_t SousEspace4 = 1 + 2 + 4 * 3;  // its values, its four tabs and theirs
  EXPECT_EQ(TablePublicationSurInternet.NombreLignes(), Noeuds - 1 - 1 - SousEspace4);

  Ouvrir();
  EXPECT_EQ(Valeur(Hauteur), "150");
  EXPECT_EQ(Valeur({{"Espace", 4}, {"Onglet", 5}, {"Position", 0}}), "2");
  EXPECT_NE(NumeroDe(Hauteur), NumeroHauteur);
  EXPECT_EQ(TablePublicationSurInternet.NombreLignes(), Noeuds);
}

// A whole-row change keeps the node's numbers and takes the rest; a parent that names no node, the
// node itself or one below it is refused, changing nothing.
TEST_F(TEssaiPublication, UnChangementDeParentQuiFeraitUneBoucleEstRefuse) {
  Ouvrir();
  const int32_t Accueil = NumeroDe({{"PageAccueil", 0}});
  const int32_t Acces = NumeroDe({{"PageAccueil", 0}, {"AccesEspace", 1}});
  const int32_t Divers = NumeroDe({{"Divers", 0}});
  for (const int32_t Parent : {Accueil, Acces, 999999}) {
    EXPECT_FALSE(Executer(CM_MODIFIER_PUBLICATIONSURINTERNET, static_cast<uint32_t>(Accueil),
                          Ligne(0, Parent, "PageAccueil", 0, "", GN_Groupe)))
        << Parent;
  }
  EXPECT_EQ(Noeud({{"PageAccueil", 0}})->Parent, 0);
  EXPECT_EQ(OrdresPublication(), static_cast<size_t>(TablePublicationSurInternet.NombreLignes()));

  const uint32_t Ident = IdentDe({{"PageAccueil", 0}});
  EXPECT_TRUE(Executer(CM_MODIFIER_PUBLICATIONSURINTERNET, static_cast<uint32_t>(Accueil),
                       Ligne(777, Divers, "Accueil", 4, "", GN_Groupe)));
  const auto Deplace = Noeud({{"Divers", 0}, {"Accueil", 4}});
  ASSERT_TRUE(Deplace);
  EXPECT_EQ(Deplace->Numero, Accueil);
  EXPECT_EQ(static_cast<uint32_t>(Deplace->Ident), Ident);
  // Its children came along.
  EXPECT_EQ(Valeur({{"Divers", 0}, {"Accueil", 4}, {"AccesEspace", 1}, {"NumeroGenreEspace", 0}}), "1");
}

// The requests: a creation reads its whole row or answers False; its answer is the new number; a
// duplicate is refused and its number taken back; names are cut to 30 characters; the row is
// stored at the layout's offsets. Unknown nodes and codes answer False.
TEST_F(TEssaiPublication, LesRequetes) {
  CreationBaseEnCours = true;  // no defaults: an empty table
  Ouvrir();
  const int32_t n = NumerosFichiersTables[CT_PSI];
  const std::vector<uint8_t> Creation = Ligne(0, 0, "Racine", 2, "valeur", GN_Texte, true);
  ASSERT_EQ(Creation.size(), TailleCreationNoeud);
  EXPECT_FALSE(Executer(CM_CREER_PUBLICATIONSURINTERNET, 0, {Creation.begin(), Creation.end() - 1}));
  EXPECT_EQ(TablePublicationSurInternet.NombreLignes(), 0);

  EXPECT_TRUE(Executer(CM_CREER_PUBLICATIONSURINTERNET, 0, Creation));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(1));
  EXPECT_FALSE(Executer(CM_CREER_PUBLICATIONSURINTERNET, 0, Creation));
  EXPECT_EQ(CompteursTables[CompteurPublication], 1u);
  EXPECT_EQ(Serveur.Reponses.back().Statut, 0);

  const std::string Long(40, 'n');
  std::vector<uint8_t> Tronquee = Ligne(0, 1, Long, 0, "v", GN_Entier, true);
  EXPECT_TRUE(Executer(CM_CREER_PUBLICATIONSURINTERNET, 0, Tronquee));
  const auto Enfant = Noeud({{"Racine", 2}, {std::string(30, 'n').c_str(), 0}});
  ASSERT_TRUE(Enfant);
  EXPECT_EQ(Enfant->Numero, 2);
  EXPECT_EQ(Enfant->Genre, GN_Entier);
  EXPECT_TRUE(Enfant->Publie);
  EXPECT_FALSE(Enfant->ModifieParUtilisateur);
  ASSERT_EQ(Serveur.Ordres.size(), 2u);
  // The row as the file and the clients get it; `ValeurParDefaut` is the created value.
  std::vector<uint8_t> Attendu = Ligne(2, 1, std::string(30, 'n'), 0, "v", GN_Entier);
  Attendu[DecalageDisqueValeurParDefaut] = 1;
  Attendu[DecalageDisqueValeurParDefaut + 1] = 'v';
  EXPECT_EQ(Serveur.Ordres[1].Ligne, Attendu);
  EXPECT_EQ(Serveur.Ordres[1].Table, n);

  const uint32_t Ident = static_cast<uint32_t>(Enfant->Ident);
  EXPECT_FALSE(Executer(CM_MODIFIER_PUBLICATIONSURINTERNET, 2, {Tronquee.begin(), Tronquee.end()}));  // 556 bytes
  EXPECT_FALSE(Executer(CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET, 999, Chaine("x")));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_PUBLICATIONSURINTERNET, 999));
  EXPECT_FALSE(Executer(0x802D0400, Ident));
  EXPECT_TRUE(Executer(CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET, Ident, {0}));
  EXPECT_FALSE(Noeud({{"Racine", 2}, {std::string(30, 'n').c_str(), 0}})->Publie);
  // A sibling holds index 0 under the same name: refused.
  EXPECT_TRUE(Executer(CM_CREER_PUBLICATIONSURINTERNET, 0, Ligne(0, 1, Long, 1, "w", GN_Entier, true)));
  EXPECT_FALSE(Executer(CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET, Ident, LE32(1)));
  EXPECT_TRUE(Executer(CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET, Ident, LE32(5)));

  // Read back from the file as it was written; the counter rises to the largest number read, so
  // that no number is given twice.
  CompteursTables[CompteurPublication] = 0;
  EcritureImmediate = true;
  CreationBaseEnCours = false;
  CreerToutesTables();
  CreationBaseEnCours = true;
  LireTablesInscrites();
  const auto Relu = Noeud({{"Racine", 2}, {std::string(30, 'n').c_str(), 5}});
  ASSERT_TRUE(Relu);
  EXPECT_EQ(ValeurNoeud(*Relu), "v");
  EXPECT_EQ(ValeurParDefautNoeud(*Relu), "v");
  EXPECT_EQ(Relu->Numero, 2);
  EXPECT_EQ(CompteursTables[CompteurPublication], 3u);
}

// Each typed definer stores its value's text under its kind; a group answers its number, found
// again by an empty name; a definer run again on a node of its kind does not create another.
TEST_F(TEssaiPublication, LesDefinisseursTypes) {
  CreationBaseEnCours = true;
  Ouvrir();
  const int32_t Groupe = DefinirGroupe(0, "Essai", 1, true);
  ASSERT_NE(Groupe, 0);
  EXPECT_EQ(TrouverNoeud(Groupe, "", 0), Groupe);
  EXPECT_EQ(TrouverNoeud(0, "Essai", 1), Groupe);
  EXPECT_EQ(TrouverNoeud(0, "Essai", 2), 0);
  DefinirEntier(Groupe, "Entier", 0, -5, true);
  DefinirBooleen(Groupe, "Booleen", 0, false, true);
  DefinirTexte(Groupe, "Texte", 0, "abc", false);
  DefinirCouleur(Groupe, "Couleur", 0, 153, true);
  TypeDomaineHebdomadaire Semaines;
  Semaines.Inclure(1);
  Semaines.Inclure(52);
  DefinirSemaines(Groupe, "Semaines", 0, Semaines, true);
  DefinirCle(Groupe, "Cle", 0, "UneCle", true);
  EXPECT_EQ(TrouverNoeud(0, "Entier", 0), 0);  // not a group
  const struct {
    const char* Nom;
    uint8_t Genre;
    std::string Attendu;
  } Cas[] = {
      {"Entier", GN_Entier, "-5"},
      {"Booleen", GN_Booleen, "faux"},
      {"Texte", GN_Texte, "abc"},
      {"Couleur", GN_Couleur, "#990000"},
      {"Semaines", GN_Semaines, "1" + std::string(50, '0') + "1"},
      {"Cle", GN_Cle, "UneCle"},
  };
  for (const auto& C : Cas) {
    const auto N = Noeud({{"Essai", 1}, {C.Nom, 0}});
    ASSERT_TRUE(N) << C.Nom;
    EXPECT_EQ(N->Genre, C.Genre) << C.Nom;
    EXPECT_EQ(ValeurNoeud(*N), C.Attendu) << C.Nom;
  }
  EXPECT_FALSE(Noeud({{"Essai", 1}, {"Texte", 0}})->Publie);
  const int32_t Lignes = TablePublicationSurInternet.NombreLignes();
  DefinirTexte(Groupe, "Texte", 0, "abd", true);
  EXPECT_EQ(TablePublicationSurInternet.NombreLignes(), Lignes);
  EXPECT_EQ(Valeur({{"Essai", 1}, {"Texte", 0}}), "abd");
  EXPECT_TRUE(Noeud({{"Essai", 1}, {"Texte", 0}})->Publie);
}

TEST(PublicationSurInternet, NomsEtCouleurs) {
  const struct {
    const char* Nom;
    int32_t Indice;
    const char* Attendu;
  } Pages[] = {
      {"PageAccueil", 0, "PageAccueil"}, {"Espace", 0, "EspaceEnseignants"}, {"Espace", 2, "EspaceInvites"},
      {"Espace", 3, ""},                 {"PlanningGeneral", 0, "Plannings"}, {"Ressource", 1, "Diplomes"},
      {"Ressource", 3, "Salles"},        {"Ressource", -1, ""},               {"Inconnu", 0, ""},
  };
  for (const auto& P : Pages) EXPECT_EQ(NomPage(P.Nom, P.Indice), P.Attendu) << P.Nom << " " << P.Indice;

  const struct {
    uint32_t Couleur;
    const char* Attendu;
  } Couleurs[] = {{153, "#990000"}, {0xFFFFFF, "#FFFFFF"}, {0x3399CC, "#CC9933"}, {0, "#000000"}, {0xFF00000F, "#0F0000"}};
  for (const auto& C : Couleurs) EXPECT_EQ(TMethodesConversionGraphique::CouleurVersHTML(C.Couleur), C.Attendu) << C.Couleur;

  TEnvironnement Environnement;
  Environnement.Definir("KY_DONNEES", "/srv/ky");
  const struct {
    const char* Base;
    const char* Attendu;
  } Fichiers[] = {
      {"/bases/Lycee 2.SMP", "/srv/ky/Dossier_HTML/Lycee 2/index.htm"},
      {"C:\\Bases\\Lycee 2 .SMP", "/srv/ky/Dossier_HTML/Lycee 2/index.htm"},
      {"Base", "/srv/ky/Dossier_HTML/Base/index.htm"},
  };
  for (const auto& F : Fichiers) EXPECT_EQ(NomFichierHTMLParDefaut(F.Base), F.Attendu) << F.Base;
}

// With the project's French module, every interface key of the defaults has a text: the keys a
// node stores for the reader to translate, and those whose text the defaults store.
TEST(PublicationSurInternet, LeModuleFrancaisDonneUnTexteAChaqueCleDesDefauts) {
  TModuleLangueEssai Langue;
  ASSERT_TRUE(Langue.Installer("fr.chaines", LireFichierEssai(DossierLangues + "fr.chaines")));
  size_t Cles = 0;
  for (const TypeNoeudParDefaut& N : ArbrePublicationParDefaut()) {
    if (N.Genre != GN_Cle && N.Source != SD_TexteDeCle) continue;
    ++Cles;
    EXPECT_FALSE(TraduireCle(N.Valeur).empty()) << N.Nom << " " << N.Valeur;
  }
  EXPECT_GT(Cles, 0u);
}

}  // namespace

// A counter at the top of the range (a base's file may hold a number there): the nodes past it take
// the smallest free numbers, never negative ones, and the tree is whole and stays so.
TEST_F(TEssaiPublication, UnCompteurEnHautDeLaPlageDonneLesNumerosLibres) {
  CompteursTables[CompteurPublication] = 0x7FFFFFF0u;
  Ouvrir();
  const int32_t Noeuds = TablePublicationSurInternet.NombreLignes();
  EXPECT_EQ(Noeuds, static_cast<int32_t>(ArbrePublicationParDefaut().size()));
  EXPECT_EQ(NumeroDe({{"Divers", 0}}), 0x7FFFFFF1);
  EXPECT_EQ(CompteursTables[CompteurPublication], 0x7FFFFFFFu);
  int32_t PlusPetit = 0x7FFFFFFF;
  ParcourirNoeuds(
      [](void* Argument) {
        auto& Minimum = *static_cast<int32_t*>(Argument);
        Minimum = std::min(Minimum, TablePublicationSurInternet.Ligne().Numero);
        return false;  // on to the next
      },
      &PlusPetit);
  EXPECT_EQ(PlusPetit, 1);

  Ouvrir();
  EXPECT_EQ(TablePublicationSurInternet.NombreLignes(), Noeuds);
  EXPECT_TRUE(Serveur.Ordres.empty());
}

namespace {

// Every node of the store by its path of (name, index) from the root: kind, values and flags.
std::map<std::string, std::string> ArbreParChemins() {
  std::map<int32_t, TypeNoeudPublication> ParNumero;
  ParcourirNoeuds(
      [](void* Argument) {
        const TypeNoeudPublication& N = TablePublicationSurInternet.Ligne();
        static_cast<std::map<int32_t, TypeNoeudPublication>*>(Argument)->emplace(N.Numero, N);
        return false;  // on to the next
      },
      &ParNumero);
  std::map<std::string, std::string> Arbre;
  for (const auto& [Numero, N] : ParNumero) {
    std::string Chemin;
    for (const TypeNoeudPublication* A = &N; A != nullptr;) {
      Chemin = "/" + NomNoeud(*A) + "[" + std::to_string(A->Indice) + "]" + Chemin;
      const auto Parent = ParNumero.find(A->Parent);
      A = A->Parent == 0 || Parent == ParNumero.end() ? nullptr : &Parent->second;
    }
    if (N.Parent != 0 && !ParNumero.contains(N.Parent)) Chemin = "?" + Chemin;
    Arbre[Chemin] = std::to_string(N.Genre) + " " + ValeurNoeud(N) + " | " + ValeurParDefautNoeud(N) + " " +
                    std::to_string(N.Publie) + std::to_string(N.ModifieParUtilisateur);
  }
  return Arbre;
}

}  // namespace

// The defaults build on an empty table what they bring a table holding other nodes to, wherever the
// counter stands (below the top of the range, reaching it midway, at it): the same paths, kinds,
// values and flags, every number positive and distinct, the stray node gone.
TEST_F(TEssaiPublication, LArbreSurUneTableVideEstCeluiDesDefautsSurUneTableHabitee) {
  Ouvrir();
  const int32_t Noeuds = TablePublicationSurInternet.NombreLignes();
  for (const uint32_t Compteur : {0u, 0x7FFFFF00u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(Compteur);
    CreerTablePublicationSurInternet();
    CompteursTables[CompteurPublication] = Compteur;
    CreerPublicationParDefaut();
    ASSERT_EQ(TablePublicationSurInternet.NombreLignes(), Noeuds);
    const auto SurTableVide = ArbreParChemins();
    EXPECT_EQ(SurTableVide.size(), static_cast<size_t>(Noeuds));
    EXPECT_EQ(SurTableVide.count("/Divers[0]/NomEtablissement[0]"), 1u);
    std::set<int32_t> Numeros;
    ParcourirNoeuds(
        [](void* Argument) {
          static_cast<std::set<int32_t>*>(Argument)->insert(TablePublicationSurInternet.Ligne().Numero);
          return false;  // on to the next
        },
        &Numeros);
    EXPECT_EQ(Numeros.size(), static_cast<size_t>(Noeuds));
    EXPECT_GT(*Numeros.begin(), 0);

    CreerTablePublicationSurInternet();
    CompteursTables[CompteurPublication] = Compteur;
    ASSERT_TRUE(CreerNoeud(0, "Etranger", 0, "x", GN_Texte, true, false));
    CreerPublicationParDefaut();
    EXPECT_EQ(ArbreParChemins(), SurTableVide);
    EXPECT_EQ(ProfondeurCommandes(), 0u);
  }
}

}  // namespace essai_publication_sur_internet

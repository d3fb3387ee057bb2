#include "base/RemodelageQuivel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "base/ExportQuivel.h"
#include "model/resources/CompositionGroupes.h"
#include "model/resources/Cours.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Xi.h"

std::set<uint32_t> RelationsTemporaires;

namespace {

TypeIncidentExportQuivel GIncident = nullptr;
// The preparation raised the course treatment level, which the restoration lowers once.
bool GTraitementOuvert = false;
// The last "_GR_" number tried by the preparation running: the names below it are taken.
int32_t GDernierNumeroGroupe = 0;
constexpr int32_t NumeroGroupeMaximal = 99999;
// The groups by their components while the preparation gives the courses theirs: it alone makes
// groups meanwhile, and tells them.
std::unique_ptr<TGroupesParComposantes> GGroupes;

void Incident(TypePhaseExportQuivel Phase) {
  if (GIncident) GIncident(Phase);
}

bool AjouterCoursPlace(void* Argument) {
  if (EstEtatPlace(TableCours.Ligne().Etat))
    static_cast<std::vector<uint32_t>*>(Argument)->push_back(TableCours.NumeroCourant());
  return false;
}

bool AjouterRessourceCourante(void* Argument) {
  auto& Ensemble = *static_cast<std::vector<uint32_t>*>(Argument);
  Ensemble.push_back(TableRessources.NumeroCourant());
  return false;
}

// Whether the date of the export falls after the course's teaching: its last week's last working day.
bool CoursTermine(const TypeCours& C) {
  const int32_t Semaine = TMethodesDomaine::DerniereSemaine(C.Semaines);
  const TypeDateHeure Fin =
      TJourKY::DateJourSemaine(ParametresBase->DernierJourOuvre(), Semaine, ParametresBase->PremiereDate());
  return std::floor(DateExportQuivel) > std::floor(Fin);
}

// Splits the current course until it holds one week; the table is left on the one-week piece that
// keeps its first week (or on the course when it was not split).
void FractionnerParSemaine() {
  int32_t Nombre = TMethodesDomaine::NombreSemaines(TableCours.Ligne().Semaines);
  while (Nombre > 1) {
    TypeDomaineHebdomadaire Domaine = TableCours.Ligne().Semaines;
    Domaine.Exclure(TMethodesDomaine::DerniereSemaine(Domaine));
    TypeResultatFractionnement Resultat{};
    FractionnerCoursCourantSurDomaine(Domaine, TMethodesDomaine::NombreSemaines(Domaine), Resultat);
    const int32_t Reste = TMethodesDomaine::NombreSemaines(TableCours.Ligne().Semaines);
    if (Reste >= Nombre) {
      // A split that gives nothing away would be asked again for ever: the course goes as it is.
      TracerTables("Export Quivel : le cours " + std::to_string(IdentCours(TableCours.NumeroCourant())) +
                   " n'a pas pu \xEAtre fractionn\xE9 (" + std::to_string(Nombre) + " semaines).");
      return;
    }
    Nombre = Reste;
  }
}

// Names compare without case, as the resources' key does.
std::string EnMinuscules(std::string_view Nom) {
  std::string Minuscules(Nom);
  for (char& c : Minuscules) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Minuscules;
}

// The names of the groups, read on the first name found taken by the preparation running, then kept
// up to date with the groups it makes: a walk of every group for each name tried would make the
// search of a free name quadratic.
std::optional<std::set<std::string>> GNomsGroupes;

// A resource of kind 1 bears that name already.
bool NomGroupePris(std::string_view Nom) {
  // Outside a preparation nothing keeps them up to date: read for this name only.
  std::optional<std::set<std::string>> Seuls;
  std::optional<std::set<std::string>>& Noms = GGroupes ? GNomsGroupes : Seuls;
  if (!Noms) {
    Noms.emplace();
    EmpilerRessourceCourante();
    if (PositionnerPremiereRessourceDeGenre(GR_Groupe)) {
      void* T = TableRessources.Magasin();
      do Noms->insert(EnMinuscules(VueChaineCourte(TableRessources.Ligne().Nom)));
      while (XiAllerAuSuivant(T, IndexUniqueRessource) && TableRessources.Ligne().Genre == GR_Groupe);
    }
    DepilerRessourceCourante();
  }
  return Noms->count(EnMinuscules(Nom)) > 0;
}

// A new group "_GR_nnnnn" of the first free number, its members Membres; its record, 0 when none
// could be made. The current resource is the new group.
uint32_t CreerGroupeTemporaire(const std::vector<uint32_t>& Membres, TypeListeGroupesQuivel& Compositions) {
  while (GDernierNumeroGroupe < NumeroGroupeMaximal) {
    char Nom[16];
    std::snprintf(Nom, sizeof Nom, "_GR_%.5d", ++GDernierNumeroGroupe);
    if (CreerRessource(GR_Groupe, "", Nom, false, 0, "")) {
      const uint32_t Groupe = TableRessources.NumeroCourant();
      auto Composition = std::make_unique<TGroupeEtComposition>();
      Composition->Nom = VueChaineCourte(TableRessources.Ligne().Nom);
      if (GNomsGroupes) GNomsGroupes->insert(EnMinuscules(Composition->Nom));
      for (const uint32_t Membre : Membres) {
        AjouterComposanteAuGroupe(Membre, Groupe);
        Composition->Composantes.Ajouter(Membre);
      }
      Compositions.push_back(std::move(Composition));
      if (GGroupes) GGroupes->Ajouter(Groupe);
      return Groupe;
    }
    if (!NomGroupePris(Nom)) {
      TracerTables(std::string("Export Quivel : le groupe ") + Nom + " n'a pas pu \xEAtre cr\xE9\xE9.");
      --GDernierNumeroGroupe;
      return 0;
    }
  }
  TracerTables("Export Quivel : plus de nom de groupe libre.");
  return 0;
}

}  // namespace

TypeIncidentExportQuivel DefinirIncidentExportQuivel(TypeIncidentExportQuivel Incident) {
  return std::exchange(GIncident, Incident);
}

void RegrouperComposantesCours(TypeListeGroupesQuivel& Compositions) {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (Cours == 0) return;
  std::vector<uint32_t> Classes, Parties;
  ParcourirRessourcesDuCoursDeGenre(GR_Classe, AjouterRessourceCourante, &Classes, true, {});
  ParcourirRessourcesDuCoursDeGenre(GR_Partie, AjouterRessourceCourante, &Parties, true, {});
  ParcourirRessourcesDuCoursDeGenre(GR_Partie2, AjouterRessourceCourante, &Parties, true, {});
  std::sort(Classes.begin(), Classes.end());
  Classes.erase(std::unique(Classes.begin(), Classes.end()), Classes.end());
  if (Parties.empty() && Classes.size() <= 1) return;
  std::vector<uint32_t> Membres = Classes;
  Membres.insert(Membres.end(), Parties.begin(), Parties.end());
  std::sort(Membres.begin(), Membres.end());
  Membres.erase(std::unique(Membres.begin(), Membres.end()), Membres.end());

  EmpilerRessourceCourante();
  uint32_t Groupe = GGroupes ? GGroupes->Trouver(Membres) : TrouverGroupeDeComposantes(Membres, 0);
  if (Groupe == 0) Groupe = CreerGroupeTemporaire(Membres, Compositions);
  DepilerRessourceCourante();
  if (Groupe == 0) return;
  // A row the course had already is the base's own: only the rows added here are taken away again.
  EmpilerRelationCoursCourante();
  if (!TrouverNiemeRelationCours(Cours, Groupe, 1) &&
      AjouterRessourceAuCours(Cours, Groupe, TableCours.Ligne().Semaines))
    RelationsTemporaires.insert(TableRelationsCours.NumeroCourant());
  DepilerRelationCoursCourante();
}

void PreparerExportQuivel(TypeListeGroupesQuivel& Compositions) {
  EntrerTraitementCours();
  GTraitementOuvert = true;
  GDernierNumeroGroupe = 0;
  GNomsGroupes.reset();
  EnsembleVider(CoursExportes);
  RelationsTemporaires.clear();
  EmpilerCoursCourant();
  struct TDepilement {
    ~TDepilement() { DepilerCoursCourant(); }
  } Depilement;

  std::vector<uint32_t> Retenus;
  void* T = TableCours.Magasin();
  for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0)) {
    const TypeCours& C = TableCours.Ligne();
    if (C.GenreCours != GC_Parent && EstEtatPlace(C.Etat) && !CoursTermine(C))
      Retenus.push_back(TableCours.NumeroCourant());
  }

  // Gathered, then put into the set at once: one insertion at a time would move and grow it for each.
  std::vector<uint32_t> Exportes;
  for (const uint32_t Cours : Retenus) {
    if (!XiAllerA(T, Cours)) continue;
    FractionnerParSemaine();
    if (TableCours.Ligne().GenreCours == GC_Simple) {
      Exportes.push_back(TableCours.NumeroCourant());
    } else if (TrouverCoursParent()) {
      ParcourirCoursEtFils(AjouterCoursPlace, &Exportes, false);
    }
  }
  std::sort(Exportes.begin(), Exportes.end());
  Exportes.erase(std::unique(Exportes.begin(), Exportes.end()), Exportes.end());
  const TypeEnsembleTrie Vue{static_cast<int32_t>(Exportes.size()), static_cast<int32_t>(Exportes.size()),
                             Exportes.data()};
  EnsembleUnir(Vue, CoursExportes);

  GGroupes = std::make_unique<TGroupesParComposantes>();
  struct TFinGroupes {
    ~TFinGroupes() {
      GGroupes.reset();
      GNomsGroupes.reset();
    }
  } FinGroupes;
  for (const uint32_t Cours : Exportes)
    if (XiAllerA(T, Cours)) RegrouperComposantesCours(Compositions);
  Incident(TypePhaseExportQuivel::PE_Preparation);
}

void RestaurerApresExportQuivel() {
  // Whatever stops it, the restoration leaves no set behind nor the treatment level raised.
  struct TFin {
    ~TFin() {
      RelationsTemporaires.clear();
      EnsembleVider(CoursExportes);
      if (std::exchange(GTraitementOuvert, false)) SortirTraitementCours();
    }
  } Fin;
  void* R = TableRelationsCours.Magasin();
  XiEmpiler(R);
  for (const uint32_t Relation : RelationsTemporaires)
    if (XiAllerA(R, Relation)) XiSupprimer(R);
  XiDepiler(R);
  RelationsTemporaires.clear();
  if (std::exchange(GTraitementOuvert, false)) SortirTraitementCours();
  Incident(TypePhaseExportQuivel::PE_Restauration);
  if (CoursExportes.Nombre > 0) CompacterCours(CoursExportes);
}

void ExporterVersQuivel(const std::string& Dossier, TypeListeGroupesQuivel& Compositions, TypeDateHeure DateExport) {
  const TypeDateHeure Premiere = ParametresBase->PremiereDate();
  DateExportQuivel = DateExport;
  if (std::floor(DateExport) > ParametresBase->DerniereDate() || DateExport < Premiere) DateExportQuivel = Premiere;
  TypeParametreEcritureDBase Ecriture{Dossier, false};
  std::exception_ptr Erreur;
  try {
    AppelerCrochetPatienceParametre("Pr\xE9paration de l'export ...", PreparerExportQuivel, Compositions);
    AppelerCrochetPatience("Export vers Quivel en cours ...", [&Ecriture] {
      EcrireTablesQuivel(Ecriture);
      Incident(TypePhaseExportQuivel::PE_Ecriture);
    });
    if (!Ecriture.Reussi) {
      TypeDemandeMessage Demande;
      Demande.Texte = TraduireCle("SupDBaseErreurEcriture");
      Demande.Genre = TypeGenreMessage::GM_Standard;
      Demande.Boutons = BoutonOk;
      AfficherMessage(Demande);
    }
  } catch (...) {
    Erreur = std::current_exception();
  }
  if (!Erreur) {
    AppelerCrochetPatience("Restauration en cours ...", RestaurerApresExportQuivel);
    return;
  }
  try {
    AppelerCrochetPatience("Restauration en cours ...", RestaurerApresExportQuivel);
  } catch (...) {
    // Its own failure would only follow from the first one, which is the one told.
  }
  std::rethrow_exception(Erreur);
}

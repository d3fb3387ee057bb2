#include "model/resources/Ressources.h"

#include <cstring>

#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Civilites.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRessource> TableRessources(CT_RES);
bool VerificationBaseEnCours = false;

namespace {

namespace D = disque_ressource;

uint8_t GTampon[TailleLigneRessource];
TypeAjouterRessource GAjouterAMettreAJour = nullptr;
TypeSiteNomme GControleSiteAvant = nullptr;

// The statuses' nearest to this ratio stands for a status the file lost.
constexpr double RapportStatutParDefaut = 4887;

TypeRessource& Courante() {
  return TableRessources.Ligne();
}
uint32_t& Compteur() {
  return CompteursTables[CompteurRessources];
}

// The record of the row that Trouver finds for Ident in the table of Unite, 0 when none; its position
// kept.
template <class F>
uint32_t Chercher(TTableUniteBase& Unite, F&& Trouver, uint32_t Ident) {
  if (!Unite.Existe()) return 0;
  Unite.Empiler();
  const uint32_t Numero = Trouver(Ident) ? Unite.NumeroCourant() : 0;
  Unite.Depiler();
  return Numero;
}

// A reference of the file that names no row was replaced: a base being read is then modified.
void Remplacee() {
  if (LectureTablesEnCours) MarquerBaseModifiee();
}

bool ConvertirLecture(const uint8_t* T, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRessource& R = Courante();
  R = TypeRessource{};
  R.Ident = static_cast<int32_t>(Ident);
  R.Genre = T[D::Genre];
  CopierChaineCourte(R.Identifiant, T + D::Identifiant);
  CopierChaineCourte(R.Nom, T + D::Nom);
  CopierChaineCourte(R.Code, T + D::Code);
  CopierChaineCourte(R.Prenom, T + D::Prenom);
  CopierChaineCourte(R.Proprietaire, T + D::Proprietaire);
  R.IdentPartition = LireLE<int32_t>(T + D::IdentPartition);
  R.EffectifSaisi = LireLE<int32_t>(T + D::EffectifSaisi);
  R.EffectifCalcule = LireLE<int32_t>(T + D::EffectifCalcule);
  if (R.Genre == GR_Partie) R.HorsEnseignement = T[D::HorsEnseignement];
  R.MaxHeuresJour = LireLE<int32_t>(T + D::MaxHeuresJour);
  R.MaxHeuresHebdo = LireLE<int32_t>(T + D::MaxHeuresHebdo);
  R.DomaineModifie = LireDomaineSemaines(T + D::DomaineModifie);
  R.Numero = LireLE<uint32_t>(T + D::Numero);
  if (Compteur() < R.Numero) Compteur() = R.Numero;
  const uint32_t A = LireLE<uint32_t>(T + D::ChampA), B = LireLE<uint32_t>(T + D::ChampB),
                 C = LireLE<uint32_t>(T + D::ChampC);
  switch (R.Genre) {
    case GR_Professeur: {
      R.QuotiteService = static_cast<int32_t>(A);
      R.QuotiteT1 = static_cast<int32_t>(B);
      R.QuotiteT1MaxHebdo = static_cast<int32_t>(C);
      R.QuotiteT1MaxCycle = LireLE<int32_t>(T + D::QuotiteT1MaxCycle);
      R.QuotiteT2 = LireLE<int32_t>(T + D::QuotiteT2);
      R.QuotiteT3 = LireLE<int32_t>(T + D::QuotiteT3);
      R.NombreMois = LireLE<int32_t>(T + D::NombreMois);
      R.QuotiteMensuelle = LireLE<int32_t>(T + D::QuotiteMensuelle);
      R.ModeCalculHS = T[D::ModeCalculHS];
      const uint32_t Civilite = LireLE<uint32_t>(T + D::Civilite);
      if (Civilite != 0 && R.Nom[0] != 0) {
        R.Civilite = Chercher(TableCivilites, [](uint32_t I) { return TrouverCivilite(static_cast<int32_t>(I)); },
                              Civilite);
        if (R.Civilite == 0) Remplacee();
      }
      R.Statut = Chercher(TableStatutsProfesseurs, TrouverStatutProfesseur, LireLE<uint32_t>(T + D::Statut));
      if (R.Statut == 0) {
        R.Statut = ChercherStatutProfesseurProche(RapportStatutParDefaut);
        Remplacee();
      }
      CopierChaineCourte(R.MotDePasse, T + D::MotDePasse);
      CopierChaineCourte(R.Email, T + D::Email);
      CopierChaineCourte(R.NomJeuneFille, T + D::NomJeuneFille);
      CopierChaineCourte(R.Adresse1, T + D::Adresse1);
      CopierChaineCourte(R.Adresse2, T + D::Adresse2);
      CopierChaineCourte(R.CodePostal, T + D::CodePostal);
      if (const uint32_t Ville = LireLE<uint32_t>(T + D::Ville); Ville != 0) R.Ville = ChercherLieu(Ville);
      CopierChaineCourte(R.TelFixe, T + D::TelFixe);
      CopierChaineCourte(R.TelPortable, T + D::TelPortable);
      std::memcpy(R.Date, T + D::Date, sizeof R.Date);
      break;
    }
    case GR_Salle: {
      R.NombreSalles = static_cast<int32_t>(A);
      R.Protection = static_cast<uint8_t>(B);
      if (!InstanceSites().SiteOuDefaut(static_cast<int32_t>(C), R.Site, R.Genre) && C != 0) Remplacee();
      break;
    }
    default: {  // groups, classes, parts
      if (A != 0) {
        R.Calendrier = Chercher(TableCalendriers, TrouverCalendrier, A);
        if (R.Calendrier == 0) {
          R.Calendrier = 1;
          Remplacee();
        }
      }
      if (B != 0) {
        R.Cursus = Chercher(TableCursus, TrouverCursus, B);
        if (R.Cursus == 0) Remplacee();
      }
      R.LiensSelonEleves = static_cast<uint8_t>(C);
      break;
    }
  }
  return true;
}

bool ConvertirEcriture(void*, uint8_t* T, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRessource& R = Courante();
  PoserChaineCourte(T + D::Identifiant, R.Identifiant);
  PoserChaineCourte(T + D::Nom, R.Nom);
  PoserChaineCourte(T + D::Code, R.Code);
  // Every kind: the unique index holds the first name, so the file must keep it.
  PoserChaineCourte(T + D::Prenom, R.Prenom);
  PoserChaineCourte(T + D::Proprietaire, R.Proprietaire);
  EcrireLE<int32_t>(T + D::IdentPartition, R.IdentPartition);
  EcrireLE<int32_t>(T + D::EffectifSaisi, R.EffectifSaisi);
  EcrireLE<int32_t>(T + D::EffectifCalcule, R.EffectifCalcule);
  if (R.Genre == GR_Partie) T[D::HorsEnseignement] = R.HorsEnseignement;
  EcrireLE<int32_t>(T + D::MaxHeuresJour, R.MaxHeuresJour);
  EcrireLE<int32_t>(T + D::MaxHeuresHebdo, R.MaxHeuresHebdo);
  std::memcpy(T + D::DomaineModifie, R.DomaineModifie.Octets, sizeof R.DomaineModifie.Octets);
  EcrireLE<uint32_t>(T + D::Numero, R.Numero);
  T[D::Genre] = R.Genre;
  switch (R.Genre) {
    case GR_Professeur: {
      EcrireLE<int32_t>(T + D::ChampA, R.QuotiteService);
      EcrireLE<int32_t>(T + D::ChampB, R.QuotiteT1);
      EcrireLE<int32_t>(T + D::ChampC, R.QuotiteT1MaxHebdo);
      EcrireLE<int32_t>(T + D::QuotiteT1MaxCycle, R.QuotiteT1MaxCycle);
      EcrireLE<int32_t>(T + D::QuotiteT2, R.QuotiteT2);
      EcrireLE<int32_t>(T + D::QuotiteT3, R.QuotiteT3);
      EcrireLE<int32_t>(T + D::NombreMois, R.NombreMois);
      EcrireLE<int32_t>(T + D::QuotiteMensuelle, R.QuotiteMensuelle);
      T[D::ModeCalculHS] = R.ModeCalculHS;
      if (R.Civilite != 0 && R.Nom[0] != 0)
        EcrireLE<int32_t>(T + D::Civilite, TableCivilites.IdentDe(R.Civilite, offsetof(TypeCivilite, Ident)));
      EcrireLE<int32_t>(T + D::Statut, TableStatutsProfesseurs.IdentDe(R.Statut, offsetof(TypeStatutProfesseur, Ident)));
      PoserChaineCourte(T + D::MotDePasse, R.MotDePasse);
      PoserChaineCourte(T + D::Email, R.Email);
      PoserChaineCourte(T + D::NomJeuneFille, R.NomJeuneFille);
      PoserChaineCourte(T + D::Adresse1, R.Adresse1);
      PoserChaineCourte(T + D::Adresse2, R.Adresse2);
      PoserChaineCourte(T + D::CodePostal, R.CodePostal);
      EcrireLE<int32_t>(T + D::Ville, R.Ville != 0 ? IdentLieu(R.Ville) : 0);
      PoserChaineCourte(T + D::TelFixe, R.TelFixe);
      PoserChaineCourte(T + D::TelPortable, R.TelPortable);
      std::memcpy(T + D::Date, R.Date, sizeof R.Date);
      break;
    }
    case GR_Salle:
      EcrireLE<int32_t>(T + D::ChampA, R.NombreSalles);
      T[D::ChampB] = R.Protection;
      EcrireLE<int32_t>(T + D::ChampC, InstanceSites().IdentSite(R.Site));
      break;
    default:
      EcrireLE<int32_t>(T + D::ChampA, TableCalendriers.IdentDe(R.Calendrier, offsetof(TypeCalendrier, Ident)));
      EcrireLE<int32_t>(T + D::ChampB, TableCursus.IdentDe(R.Cursus, offsetof(TypeCursus, Ident)));
      T[D::ChampC] = R.LiensSelonEleves;
      break;
  }
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

void AjouterAMettreAJour(const uint8_t*, void*, uint32_t, int32_t) {
  if (GAjouterAMettreAJour) GAjouterAMettreAJour();
}

// Whether a room still names site row Site.
bool SiteNommeParUneSalle(uint32_t Site) {
  if (!TableRessources.Existe() || Site == 0) return false;
  void* T = TableRessources.Magasin();
  EmpilerRessourceCourante();
  bool Nomme = false;
  for (bool Ok = XiAllerAuPremier(T, 0); Ok && !Nomme; Ok = XiAllerAuSuivant(T, 0))
    Nomme = Courante().Genre == GR_Salle && Courante().Site == Site;
  DepilerRessourceCourante();
  return Nomme;
}

// The rights of creating a resource of kind Genre (groups need none).
bool PeutCreer(uint8_t Genre) {
  IDroitsRequete& Droits = DroitsRequete();
  switch (Genre) {
    case GR_Professeur:
      return Droits.PeutCreerProf();
    case GR_Classe:
      return Droits.PeutCreerDiplome();
    case GR_Partie:
    case GR_Partie2:
      return Droits.PeutCreerTD();
    case GR_Salle:
      return Droits.PeutCreerSalle();
    default:
      return true;
  }
}

// What an ordinary new resource (current) receives at once from the tables of this layer: a class its
// default partition, every resource its self relation, a part the relation from its class. The labels,
// quotas, unavailabilities, links and family assignments come with their own units.
void CompleterNouvelleRessource(uint32_t Ressource, uint32_t Classe) {
  const uint8_t Genre = Courante().Genre;
  if (Genre == GR_Professeur) CreerQuotitesProfesseur(Ressource);
  if (Genre == GR_Classe || EstPartie(Genre)) AffecterLibelleClasse(Ressource, "");
  if (Genre == GR_Salle) AffecterLibelleSalle(Ressource, "");
  if (Genre == GR_Classe) CreerPartition("", Ressource);
  CreerRelationRessources(Ressource, Ressource);
  if (EstPartie(Genre) && Classe != 0) {
    CreerRelationRessources(Classe, Ressource);
    if (XiAllerA(TableRessources.Magasin(), Classe)) AlternerCouleursPartitions();
    if (XiAllerA(TableRessources.Magasin(), Ressource)) HeriterFamillesDeClasse();
  }
}

}  // namespace

void LibererTableRessources() {
  TableRessources.Liberer();
}

void CreerTableRessources() {
  if (!TableRessources.Creer(14)) return;
  void* T = TableRessources.Magasin();
  TypeRessource& R = Courante();
  constexpr int32_t Nom = LongueurNomRessource + 1, Prenom = LongueurPrenomRessource + 1,
                    Code = LongueurCodeRessource + 1, Identifiant = LongueurIdentifiantRessource + 1;
  struct TypePartie {
    void* Champ;
    int32_t Taille;
    TypeComparaisonXi Comparer;
  };
  const TypePartie Genre{&R.Genre, 1, ComparerOctet}, Partition{&R.IdentPartition, 4, ComparerEntier},
      PartitionNonSignee{&R.IdentPartition, 4, ComparerCardinal}, NomR{R.Nom, Nom, ComparerChainesCourtes},
      PrenomR{R.Prenom, Prenom, ComparerChainesCourtes}, CodeR{R.Code, Code, ComparerChainesCourtes},
      IdentR{&R.Ident, 4, ComparerEntier}, EmailR{R.Email, LongueurEmailRessource + 1, ComparerChainesCourtes},
      NumeroR{&R.Numero, 4, ComparerCardinal}, IdentifiantR{R.Identifiant, Identifiant, ComparerChainesCourtes};
  const auto Definir = [&](int32_t Index, bool Unique, std::initializer_list<TypePartie> Parties) {
    XiDefinirIndex(T, Index, static_cast<int32_t>(Parties.size()), Unique);
    int32_t i = 0;
    for (const TypePartie& P : Parties) XiDefinirPartieCle(T, Index, ++i, P.Champ, P.Taille, P.Comparer);
  };
  Definir(IndexUniqueRessource, true, {Genre, Partition, NomR, PrenomR, CodeR});
  Definir(IndexCodeRessource, false, {Genre, Partition, CodeR, NomR});
  Definir(IndexIdentRessource, false, {IdentR});
  Definir(IndexPrenomRessource, false, {Genre, PrenomR, NomR});
  Definir(IndexEmailRessource, false, {Genre, EmailR});
  Definir(IndexNumeroRessource, true, {NumeroR});
  Definir(IndexNomRessource, false, {NomR});
  Definir(IndexPartitionRessource, false, {PartitionNonSignee, NomR});
  Definir(IndexGenreNomRessource, false, {Genre, NomR});
  Definir(IndexGenreIdentRessource, false, {Genre, IdentR});
  Definir(IndexGenreRessource, false, {Genre});
  Definir(IndexGenreCodeRessource, false, {Genre, CodeR});
  Definir(IndexIdentifiantRessource, false, {IdentifiantR});
  Definir(IndexGenreIdentifiantRessource, false, {Genre, IdentifiantR});
}

void EmpilerRessourceCourante() {
  TableRessources.Empiler();
}
void DepilerRessourceCourante() {
  TableRessources.Depiler();
}

bool TrouverRessource(uint32_t Ident) {
  return TableRessources.TrouverIdent(IndexIdentRessource, offsetof(TypeRessource, Ident), Ident);
}

bool TrouverRessourceDeGenre(uint32_t Ident, uint8_t Genre) {
  if (!TableRessources.Existe()) return false;
  const uint32_t Avant = TableRessources.NumeroCourant();
  Courante().Genre = Genre;
  Courante().Ident = static_cast<int32_t>(Ident);
  XiChercher(TableRessources.Magasin(), IndexGenreIdentRessource);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableRessources.Magasin(), Avant);
  return false;
}

uint32_t ChercherRessource(uint32_t Ident, uint8_t Genre) {
  if (Genre != GR_Professeur && Genre != GR_Classe && !EstPartie(Genre)) return 0;
  return Chercher(TableRessources, [Genre](uint32_t I) { return TrouverRessourceDeGenre(I, Genre); }, Ident);
}

int32_t IdentRessource(uint32_t Enregistrement) {
  return TableRessources.IdentDe(Enregistrement, offsetof(TypeRessource, Ident));
}

uint32_t RessourceDIdent(uint32_t Ident) {
  return TableRessources.ChercherIdent(IndexIdentRessource, offsetof(TypeRessource, Ident), Ident);
}

bool PositionnerPremiereRessourceDeGenre(uint8_t Genre) {
  if (!TableRessources.Existe()) return false;
  Courante() = TypeRessource{};
  Courante().Genre = Genre;
  XiChercher(TableRessources.Magasin(), IndexGenreNomRessource);
  return XiNumeroCourant(TableRessources.Magasin()) != 0 && Courante().Genre == Genre;
}

uint8_t GenreDeRessource(uint32_t Enregistrement) {
  if (!TableRessources.Existe() || Enregistrement == 0) return 0;
  EmpilerRessourceCourante();
  const uint8_t Genre = XiAllerA(TableRessources.Magasin(), Enregistrement) ? Courante().Genre : 0;
  DepilerRessourceCourante();
  return Genre;
}

bool RessourceExiste(uint32_t Enregistrement) {
  if (!TableRessources.Existe() || Enregistrement == 0) return false;
  EmpilerRessourceCourante();
  const bool Existe = XiAllerA(TableRessources.Magasin(), Enregistrement);
  DepilerRessourceCourante();
  return Existe;
}

bool RessourceCouranteEstVierge() {
  if (TableRessources.NumeroCourant() == 0) return false;
  const TypeRessource& R = Courante();
  if (R.Genre >= NombreGenresRessources || R.Code[0] != 0 || R.Nom[0] != 0) return false;
  if (!VerificationBaseEnCours) return true;
  const uint32_t Numero = TableRessources.NumeroCourant();
  EmpilerRessourceCourante();
  const bool Premiere = PositionnerPremiereRessourceDeGenre(R.Genre) && TableRessources.NumeroCourant() == Numero;
  DepilerRessourceCourante();
  return Premiere;
}

void InitialiserRessourceCourante(uint8_t Genre) {
  if (!TableRessources.Existe()) return;
  TypeRessource& R = Courante();
  R = TypeRessource{};
  R.Genre = Genre;
  R.DomaineModifie = TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin,
                                                       TypeDomaineHebdomadaire::SemaineMax);
  EcrireChaineCourte(R.Proprietaire, DroitsRequete().CodeUtilisateurCourant());
  switch (Genre) {
    case GR_Professeur:
      if (TableStatutsProfesseurs.Existe()) {
        EmpilerStatutProfesseurCourant();
        if (TrouverStatutProfesseurParDefaut()) {
          const TypeStatutProfesseur& S = TableStatutsProfesseurs.Ligne();
          R.Statut = TableStatutsProfesseurs.NumeroCourant();
          R.QuotiteService = S.Quotite;
          R.QuotiteT1 = S.T1;
          R.QuotiteT2 = static_cast<int32_t>(ArrondirSelonStatutProfesseur(S.T1));
          R.QuotiteT3 = R.QuotiteService - R.QuotiteT1 - R.QuotiteT2;
          R.QuotiteT1MaxHebdo = S.MaxT1Semaine;
          R.QuotiteT1MaxCycle = S.MaxT1Cycle;
        }
        DepilerStatutProfesseurCourant();
      }
      R.NombreMois = NbMoisProfesseurParDefaut;
      break;
    case GR_Classe:
      R.Calendrier = 1;
      R.EffectifSaisi = EffectifClasseParDefaut;
      R.LiensSelonEleves = 1;
      break;
    case GR_Salle:
      R.NombreSalles = 1;
      R.EffectifSaisi = EffectifSalleParDefaut;
      R.Site = InstanceSites().SiteParDefaut(GR_Classe);
      break;
    default:
      break;
  }
}

TypeAjouterRessource DefinirAjoutRessourceAMettreAJour(TypeAjouterRessource Ajouter) {
  const TypeAjouterRessource Avant = GAjouterAMettreAJour;
  GAjouterAMettreAJour = Ajouter;
  return Avant;
}

bool CreerRessource(uint8_t Genre, std::string_view Code, std::string_view Nom, bool Liens, uint32_t Partition,
                    std::string_view Prenom) {
  if (Genre >= NombreGenresRessources || !PeutCreer(Genre)) return false;
  if (EstPartie(Genre) && Partition == 0 && !(Code.empty() && Nom.empty())) return false;
  EmpilerCommande(CM_CREER_RESSOURCE);
  EmpilerPartitionCourante();
  bool Succes = false;
  const bool PartitionTrouvee = Partition == 0 || (TablePartitions.Existe() &&
                                                   XiAllerA(TablePartitions.Magasin(), Partition));
  if (TableRessources.Existe() && PartitionTrouvee) {
    // A part takes the calendar of its partition's class; the parts name their partition by number.
    uint32_t Calendrier = 1, Classe = 0;
    int32_t NumeroPartition = 0;
    if (EstPartie(Genre) && Partition != 0) {
      Classe = TablePartitions.Ligne().Classe;
      NumeroPartition = TablePartitions.Ligne().Numero;
      EmpilerRessourceCourante();
      if (XiAllerA(TableRessources.Magasin(), Classe)) Calendrier = Courante().Calendrier;
      DepilerRessourceCourante();
    }
    InitialiserRessourceCourante(Genre);
    TypeRessource& R = Courante();
    EcrireChaineCourte(R.Code, Code);
    EcrireChaineCourte(R.Nom, Nom);
    EcrireChaineCourte(R.Prenom, Prenom);
    if (Genre == GR_Classe || EstPartie(Genre)) R.Calendrier = Calendrier;
    if (Genre == GR_Professeur) EcrireChaineCourte(R.MotDePasse, VueChaineCourte(R.Nom));
    R.IdentPartition = NumeroPartition;
    R.Numero = Compteur() + 1;
    Succes = TableRessources.Inserer();
    if (Succes) {
      Compteur() = R.Numero;
      if (!RessourceCouranteEstVierge()) {
        const uint32_t Ressource = TableRessources.NumeroCourant();
        EmpilerRessourceCourante();
        CompleterNouvelleRessource(Ressource, Classe);
        DepilerRessourceCourante();
      }
    }
  }
  (void)Liens;  // the optional links between parts come with the links' unit
  TableRessources.RepondreCreation(CM_CREER_RESSOURCE, Succes);
  DepilerPartitionCourante();
  DepilerCommande();
  return Succes;
}

void CreerRessourcesParDefaut() {
  EmpilerCommande(CM_CREER_RESSOURCES_PAR_DEFAUT);
  for (uint8_t Genre = 0; Genre < NombreGenresRessources; ++Genre) CreerRessource(Genre, "", "", true, 0, "");
  DepilerCommande();
}

bool CompleterRessourcesApresLecture() {
  return CompleterTableApresLecture(CreerRessourcesParDefaut);
}

void InscrireRessources() {
  TypeInscriptionTable I;
  I.Tampon = GTampon;
  I.TailleLigne = TailleLigneRessource;
  I.Extension = ".RES";
  I.ConvertirLecture = ConvertirLecture;
  I.ConvertirEcriture = ConvertirEcriture;
  I.CompleterApresLecture = CompleterRessourcesApresLecture;
  I.TraiterLigneLue = AjouterAMettreAJour;
  I.Trouver = TrouverRessource;
  TableRessources.Inscrire(std::move(I));
}

void InitialiserUniteRessources() {
  TracerModule("Initialisation du module Ressources.");
  TableRessources.Demarrer();
  GControleSiteAvant = DefinirControleSiteNomme(NS_Ressources, SiteNommeParUneSalle);
}

void FinaliserUniteRessources() {
  TracerModule("Finalisation du module Ressources.");
  DefinirControleSiteNomme(NS_Ressources, GControleSiteAvant);
  GControleSiteAvant = nullptr;
  TableRessources.Arreter();
}

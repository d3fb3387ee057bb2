#include "base/EnteteBase.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "model/placement/Sites.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

namespace {

// ---- Writing ----------------------------------------------------------------------------------------

class TEcrivain {
 public:
  std::vector<uint8_t> Octets;

  void Octet(uint8_t Valeur) { Octets.push_back(Valeur); }
  template <class T>
  void Entier(T Valeur) {
    uint8_t B[sizeof(T)];
    EcrireLE<T>(B, Valeur);
    Octets.insert(Octets.end(), B, B + sizeof B);
  }
  void Date(TypeDateHeure Valeur) {
    uint8_t B[8];
    EcrireDoubleLE(B, Valeur);
    Octets.insert(Octets.end(), B, B + 8);
  }
  void Chaine(std::string_view Texte) {
    if (Texte.size() > static_cast<size_t>(LongueurMaximaleChaineEntete)) Texte = Texte.substr(0, LongueurMaximaleChaineEntete);
    Entier<int32_t>(static_cast<int32_t>(Texte.size()));
    Octets.insert(Octets.end(), Texte.begin(), Texte.end());
  }
  // A length byte, then Place bytes, those past the text zero.
  void ChaineCourte(std::string_view Texte, size_t Place) {
    if (Texte.size() > Place) Texte = Texte.substr(0, Place);
    Octet(static_cast<uint8_t>(Texte.size()));
    Octets.insert(Octets.end(), Texte.begin(), Texte.end());
    Octets.insert(Octets.end(), Place - Texte.size(), 0);
  }
  void Brut(std::span<const uint8_t> Bloc) { Octets.insert(Octets.end(), Bloc.begin(), Bloc.end()); }
};

std::string SansEspaces(std::string_view Texte) {
  const size_t Debut = Texte.find_first_not_of(' ');
  if (Debut == std::string_view::npos) return {};
  return std::string(Texte.substr(Debut, Texte.find_last_not_of(' ') - Debut + 1));
}

// ---- Reading ----------------------------------------------------------------------------------------

// A header value that no reader may take: the field and its offset.
class ERefus : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TLecteur {
 public:
  explicit TLecteur(std::span<const uint8_t> Octets) : FOctets(Octets) {}

  size_t Position() const { return FPosition; }
  void Champ(const char* Nom) { FChamp = Nom; }
  [[noreturn]] void Refuser(const std::string& Pourquoi) const {
    throw ERefus("champ " + std::string(FChamp) + " \xE0 l'octet " + std::to_string(FPosition) + " : " + Pourquoi);
  }
  const uint8_t* Prendre(size_t Taille) {
    if (FOctets.size() - FPosition < Taille) Refuser("le fichier s'arr\xEAte avant");
    const uint8_t* P = FOctets.data() + FPosition;
    FPosition += Taille;
    return P;
  }
  uint8_t Octet() { return *Prendre(1); }
  template <class T>
  T Entier() {
    return LireLE<T>(Prendre(sizeof(T)));
  }
  TypeDateHeure Date() {
    const TypeDateHeure Valeur = LireDoubleLE(Prendre(8));
    if (!std::isfinite(Valeur)) {
      FPosition -= 8;
      Refuser("date qui n'est pas un nombre fini");
    }
    return Valeur;
  }
  std::string Chaine() {
    const int32_t Longueur = LireLE<int32_t>(Prendre(4));
    if (Longueur < 0 || Longueur > LongueurMaximaleChaineEntete ||
        static_cast<size_t>(Longueur) > FOctets.size() - FPosition) {
      FPosition -= 4;
      Refuser("longueur de texte " + std::to_string(Longueur));
    }
    const uint8_t* P = Prendre(static_cast<size_t>(Longueur));
    return std::string(reinterpret_cast<const char*>(P), static_cast<size_t>(Longueur));
  }
  std::string ChaineCourte(size_t Place) {
    const uint8_t* P = Prendre(Place + 1);
    if (P[0] > Place) {
      FPosition -= Place + 1;
      Refuser("longueur de texte " + std::to_string(P[0]));
    }
    return std::string(reinterpret_cast<const char*>(P + 1), P[0]);
  }

 private:
  std::span<const uint8_t> FOctets;
  size_t FPosition = 0;
  const char* FChamp = "";
};

int32_t Mot(const uint8_t* Bloc, size_t Decalage) { return LireLE<int16_t>(Bloc + Decalage); }
uint8_t OctetDuMot(const uint8_t* Bloc, size_t Decalage) { return Bloc[Decalage]; }

// The grid's rules (model/tables/DimensionsGrille.h), said of the header's words.
void VerifierGrille(TLecteur& L, const TypeEnteteBase& E) {
  if (E.NombreHeuresParJour <= 0) L.Refuser("heures par jour " + std::to_string(E.NombreHeuresParJour));
  const int32_t Pas = E.NombrePlacesParJour / E.NombreHeuresParJour;
  if (Pas != 1 && Pas != 2 && Pas != 4 && Pas != 6) L.Refuser("pas par heure " + std::to_string(Pas));
  if (E.NombrePlacesParJour != Pas * E.NombreHeuresParJour || E.NombrePlacesParJour > NombreMaximalPlacesParJour)
    L.Refuser("places par jour " + std::to_string(E.NombrePlacesParJour));
  if (E.NombreJours < 1 || E.NombreJours > 7) L.Refuser("jours " + std::to_string(E.NombreJours));
  if ((E.JoursOuvres & 0xFE) == 0) L.Refuser("aucun jour ouvr\xE9");
}

void LireBlocFixe(TLecteur& L, TypeDecodageEntete& R) {
  TypeEnteteBase& E = R.Entete;
  L.Champ("bloc fixe");
  const uint8_t* B = L.Prendre(TailleBlocFixe);
  E.Version.Majeur = LireLE<uint16_t>(B + DecalageMajeur);
  E.Version.Mineur = LireLE<uint16_t>(B + DecalageMineur);
  E.Version.Release = LireLE<uint16_t>(B + DecalageRelease);
  E.Version.Build = LireLE<uint16_t>(B + DecalageBuild);
  E.NombrePlacesParJour = Mot(B, DecalagePlacesParJour);
  E.NombreJours = Mot(B, DecalageJours);
  E.NombreHeuresParJour = Mot(B, DecalageHeuresParJour);
  E.JoursOuvres = static_cast<uint8_t>(OctetDuMot(B, DecalageJoursOuvres) & 0xFE);
  E.PlaceDemiJournee = Mot(B, DecalagePlaceDemiJournee);
  E.EspacementMinimumClasse = Mot(B, DecalageEspacementClasse);
  E.EspacementMinimumProfesseur = Mot(B, DecalageEspacementProfesseur);
  E.ApportProfesseurAnnuel = Mot(B, DecalageApportAnnuel) == 1;
  E.NbMoisProfesseurParDefaut = Mot(B, DecalageNbMois);
  E.ActivationDemiPension = OctetDuMot(B, DecalageActivationDemiPension);
  E.DebutDemiPension = Mot(B, DecalageDebutDemiPension);
  E.FinDemiPension = Mot(B, DecalageFinDemiPension);
  E.DureeServiceDemiPension = Mot(B, DecalageDureeServiceDemiPension);
  E.RemiseAZeroEffectifsCours = static_cast<uint8_t>(OctetDuMot(B, DecalageRemiseAZero) ^ 1);
  E.PreferenceDemiJournee = Mot(B, DecalagePreferenceDemiJournee);
  E.ReserveParametres = OctetDuMot(B, DecalageReserveParametres);
  E.GestionParEleves = Mot(B, DecalageGestionParEleves);
  E.GestionEffectif = Mot(B, DecalageGestionEffectif);
}

void LireChamps(TLecteur& L, TypeEnteteBase& E) {
  L.Champ("grille");
  VerifierGrille(L, E);
  if (E.PlaceDemiJournee > E.NombrePlacesParJour) E.PlaceDemiJournee = E.NombrePlacesParJour / 2;
  L.Champ("ApportProfesseurParDefaut");
  E.ApportProfesseurParDefaut = L.Entier<int32_t>();
  L.Champ("heures suppl\xE9mentaires");
  E.SeuilHSSProfesseur = L.Entier<int32_t>();
  E.MaxHSSProfesseur = L.Entier<int32_t>();
  E.SeuilHSAProfesseur = L.Entier<int32_t>();
  E.MaxHSAProfesseur = L.Entier<int32_t>();
  E.CycleT1Professeur = L.Entier<int32_t>();
  E.T3MinHSProfesseur = L.Entier<int32_t>();
  L.Champ("PremiereDate");
  E.PremiereDate = L.Date();
  L.Champ("DomaineVerrouillage");
  std::memcpy(E.DomaineVerrouillage.Octets, L.Prendre(7), 7);
  L.Champ("BlocVerification");
  E.DateDerniereVerification = L.Date();
  E.DateDerniereReparation = L.Date();
  E.NombreDefautsCours = L.Entier<int16_t>();
  E.NombreDefautsRessources = L.Entier<int16_t>();
  L.Champ("LibellesHeures");
  for (auto& Serie : E.Libelles) Serie.assign(static_cast<size_t>(E.NombrePlacesParJour), {});
  for (size_t p = 0; p < static_cast<size_t>(E.NombrePlacesParJour); ++p)
    for (auto& Serie : E.Libelles) {
      TypeLibelleEntete& Libelle = Serie[p];
      Libelle.Texte = L.ChaineCourte(LongueurMaximaleLibelle);
      if (!Libelle.Texte.empty() && Libelle.Texte[0] == ' ') Libelle.Texte[0] = '0';
      Libelle.Ecran = static_cast<int8_t>(L.Octet());
      Libelle.Impression = static_cast<int8_t>(L.Octet());
    }
  L.Champ("CompteursTables");
  for (uint32_t& C : E.Compteurs) C = L.Entier<uint32_t>();
  L.Champ("GenresRessourcesDemiPension");
  E.GenresRessourcesDemiPension = L.Octet();
  L.Champ("FichierHTML");
  E.FichierHTML = SansEspaces(L.Chaine());
  L.Champ("DomaineModifieRessAutorise");
  E.DomaineModifieRessAutorise = L.Octet();
  L.Champ("NomEtablissement");
  E.NomEtablissement = L.ChaineCourte(255);
  L.Champ("ParametresSauvegarde");
  E.Sauvegarde.Active = L.Octet() != 0;
  E.Sauvegarde.FrequenceHeures = L.Entier<int32_t>();
  if (E.Sauvegarde.FrequenceHeures == 0) E.Sauvegarde.FrequenceHeures = 1;
  E.Sauvegarde.Repertoire = SansEspaces(L.Chaine());
  E.Sauvegarde.ProchaineSauvegarde = L.Date();
  L.Champ("ParametresArchivage");
  E.Archivage.Active = L.Octet() != 0;
  E.Archivage.Heure = L.Date();
  E.Archivage.NombreArchives = L.Entier<int32_t>();
  E.Archivage.Repertoire = SansEspaces(L.Chaine());
  E.Archivage.ProchainArchivage = L.Date();
  L.Champ("journal");
  E.ClotureAutomatique = L.Octet();
  E.ConserverTrace = L.Octet();
  E.JoursConservationJournal = L.Entier<int32_t>();
  L.Champ("ParametresSites");
  std::memcpy(E.Sites.data(), L.Prendre(E.Sites.size()), E.Sites.size());
  L.Champ("r\xE9serv\xE9");
  L.Octet();
  L.Chaine();
  L.Prendre(4 + 8);
  L.Champ("LienSelonAutresClasses");
  E.LienSelonAutresClasses = L.Octet();
  L.Champ("ParametresExportAutoQuivel");
  E.Export.Dossier = L.Chaine();
  E.Export.Actif = TypeBooleen::DepuisOctet(L.Octet());
  E.Export.Mode = L.Octet();
  E.Export.Heure = L.Date();
  E.Export.NombreHeures = L.Entier<int32_t>();
  L.Champ("ActivationModulesEtCursus");
  E.ActivationModulesEtCursus = L.Octet();
}

}  // namespace

std::vector<uint8_t> EncoderEnteteBase(const TypeEnteteBase& E) {
  TEcrivain W;
  W.Octets.assign(TailleBlocFixe, 0);
  uint8_t* B = W.Octets.data();
  auto Poser = [B](size_t Decalage, int32_t Valeur) { EcrireLE<uint16_t>(B + Decalage, static_cast<uint16_t>(Valeur)); };
  Poser(DecalageMajeur, MajeurEntete);
  Poser(DecalageMineur, MineurEntete);
  Poser(DecalageRelease, ReleaseEntete);
  Poser(DecalagePlacesParJour, E.NombrePlacesParJour);
  Poser(DecalageJours, E.NombreJours);
  Poser(DecalageHeuresParJour, E.NombreHeuresParJour);
  Poser(DecalageJoursOuvres, E.JoursOuvres);
  Poser(DecalagePlaceDemiJournee, E.PlaceDemiJournee);
  Poser(DecalageEspacementClasse, E.EspacementMinimumClasse);
  Poser(DecalageEspacementProfesseur, E.EspacementMinimumProfesseur);
  Poser(DecalageBuild, BuildEntete);
  Poser(DecalageApportAnnuel, E.ApportProfesseurAnnuel ? 1 : 0);
  Poser(DecalageNbMois, E.NbMoisProfesseurParDefaut);
  Poser(DecalageActivationDemiPension, E.ActivationDemiPension);
  Poser(DecalageDebutDemiPension, E.DebutDemiPension);
  Poser(DecalageFinDemiPension, E.FinDemiPension);
  Poser(DecalageDureeServiceDemiPension, E.DureeServiceDemiPension);
  // Stored inverted, so that the word's 0 is the default a reset on.
  Poser(DecalageRemiseAZero, (E.RemiseAZeroEffectifsCours ^ 1) & 0xFF);
  Poser(DecalagePreferenceDemiJournee, E.PreferenceDemiJournee);
  Poser(DecalageReserveParametres, E.ReserveParametres);
  Poser(DecalageGestionParEleves, E.GestionParEleves);
  Poser(DecalageGestionEffectif, E.GestionEffectif);
  W.Entier<int32_t>(E.ApportProfesseurParDefaut);
  W.Entier<int32_t>(E.SeuilHSSProfesseur);
  W.Entier<int32_t>(E.MaxHSSProfesseur);
  W.Entier<int32_t>(E.SeuilHSAProfesseur);
  W.Entier<int32_t>(E.MaxHSAProfesseur);
  W.Entier<int32_t>(E.CycleT1Professeur);
  W.Entier<int32_t>(E.T3MinHSProfesseur);
  W.Date(E.PremiereDate);
  W.Brut(E.DomaineVerrouillage.Octets);
  W.Date(E.DateDerniereVerification);
  W.Date(E.DateDerniereReparation);
  W.Entier<int16_t>(E.NombreDefautsCours);
  W.Entier<int16_t>(E.NombreDefautsRessources);
  for (size_t p = 0; p < static_cast<size_t>(std::max(E.NombrePlacesParJour, 0)); ++p)
    for (const auto& Serie : E.Libelles) {
      const TypeLibelleEntete Libelle = p < Serie.size() ? Serie[p] : TypeLibelleEntete{};
      W.ChaineCourte(Libelle.Texte, LongueurMaximaleLibelle);
      W.Octet(static_cast<uint8_t>(Libelle.Ecran));
      W.Octet(static_cast<uint8_t>(Libelle.Impression));
    }
  for (const uint32_t C : E.Compteurs) W.Entier<uint32_t>(C);
  W.Octet(E.GenresRessourcesDemiPension);
  W.Chaine(E.FichierHTML);
  W.Octet(E.DomaineModifieRessAutorise);
  W.ChaineCourte(E.NomEtablissement, 255);
  W.Octet(E.Sauvegarde.Active ? 1 : 0);
  W.Entier<int32_t>(E.Sauvegarde.FrequenceHeures);
  W.Chaine(SansEspaces(E.Sauvegarde.Repertoire));
  W.Date(E.Sauvegarde.ProchaineSauvegarde);
  W.Octet(E.Archivage.Active ? 1 : 0);
  W.Date(E.Archivage.Heure);
  W.Entier<int32_t>(E.Archivage.NombreArchives);
  W.Chaine(SansEspaces(E.Archivage.Repertoire));
  W.Date(E.Archivage.ProchainArchivage);
  W.Octet(E.ClotureAutomatique);
  W.Octet(E.ConserverTrace);
  W.Entier<int32_t>(E.JoursConservationJournal);
  W.Brut(E.Sites);
  W.Octets.insert(W.Octets.end(), 1 + 4 + 4 + 8, 0);
  W.Octet(E.LienSelonAutresClasses);
  W.Chaine(E.Export.Dossier);
  W.Octet(E.Export.Actif.Octet());
  W.Octet(E.Export.Mode);
  W.Date(E.Export.Heure);
  W.Entier<int32_t>(E.Export.NombreHeures);
  W.Octet(E.ActivationModulesEtCursus);
  W.Brut(MarqueFinEntete);
  return std::move(W.Octets);
}

TypeDecodageEntete DecoderEnteteBase(std::span<const uint8_t> Octets) {
  TypeDecodageEntete R;
  if (Octets.empty()) {
    R.Motif = MotifEnteteVide;
    R.Raison = "fichier vide";
    return R;
  }
  TLecteur L(Octets);
  try {
    LireBlocFixe(L, R);
    const TypeVersionEntete& Lue = R.Entete.Version;
    const TypeVersion V{"", Lue.Majeur, Lue.Mineur, Lue.Release, Lue.Build};
    if (V.Majeur == 1) {
      R.Motif = MotifPremiereGeneration;
      R.Raison = "base de premi\xE8re g\xE9n\xE9ration";
      return R;
    }
    const TypeVersion Courante{"", MajeurEntete, MineurEntete, ReleaseEntete, 0};
    if (VersionPlusAncienne(Courante, V, 3)) {
      R.Motif = MotifVersionRecente;
      R.Raison = "version plus r\xE9" "cente que celle du serveur";
      return R;
    }
    if (VersionPlusAncienne(V, Courante, 3)) {
      R.Motif = MotifEnteteInvalide;
      R.Raison = "version " + std::to_string(V.Majeur) + "." + std::to_string(V.Mineur) + "." +
                 std::to_string(V.Release) + " : disposition ancienne non lue";
      return R;
    }
    LireChamps(L, R.Entete);
  } catch (const ERefus& Refus) {
    R.Motif = MotifEnteteInvalide;
    R.Raison = Refus.what();
  }
  return R;
}

namespace {

// The last header read or applied: the values whose owner this server does not hold yet (the
// verification block among them) are written back as they were read.
TypeEnteteBase GDernierEntete;
// The bytes last written to, or read from, the header of the base GNomDerniereImage.
std::vector<uint8_t> GDerniereImage;
std::string GNomDerniereImage;

void RetenirImage(std::vector<uint8_t> Octets) {
  GDerniereImage = std::move(Octets);
  GNomDerniereImage = NomBaseCourante;
}

// Applies a header read, without a broadcast: no data server is told while the values change.
void AppliquerEntete(const TypeEnteteBase& E) {
  IServeurDonnees* const Serveur = EnregistrerServeurDonnees(nullptr);
  struct TRetour {
    IServeurDonnees* Serveur;
    ~TRetour() { EnregistrerServeurDonnees(Serveur); }
  } Retour{Serveur};
  GDernierEntete = E;
  InitialiserParametresGeneraux();
  VersionBaseCourante.Majeur = E.Version.Majeur;
  VersionBaseCourante.Mineur = E.Version.Mineur;
  VersionBaseCourante.Release = E.Version.Release;
  VersionBaseCourante.Build = E.Version.Build;
  BaseAConvertir = false;
  DefinirDimensionsGrille(E.NombreJours, E.NombreHeuresParJour, E.NombrePlacesParJour / E.NombreHeuresParJour);
  // The general parameters are plain globals: set as read, no command, no cascade.
  auto Booleen = [](int32_t Mot) { return TypeBooleen::DepuisOctet(static_cast<uint8_t>(Mot)); };
  PlaceDemiJournee = E.PlaceDemiJournee;
  EspacementMinimumClasse = E.EspacementMinimumClasse;
  EspacementMinimumProfesseur = E.EspacementMinimumProfesseur;
  ApportProfesseurAnnuel = E.ApportProfesseurAnnuel;
  NbMoisProfesseurParDefaut = E.NbMoisProfesseurParDefaut;
  InitialiserDemiPension(false);
  ActivationDemiPension = TypeBooleen::DepuisOctet(E.ActivationDemiPension);
  DebutDemiPension = E.DebutDemiPension;
  FinDemiPension = E.FinDemiPension;
  DureeServiceDemiPension = E.DureeServiceDemiPension;
  InitialiserDemiPension(true);
  RemiseAZeroEffectifsCours = TypeBooleen::DepuisOctet(E.RemiseAZeroEffectifsCours);
  DepartagerParDemiJournee = Booleen(E.PreferenceDemiJournee);
  OctetReserveParametresGeneraux = E.ReserveParametres;
  GestionParEleves = Booleen(E.GestionParEleves);
  GestionEffectif = Booleen(E.GestionEffectif);
  ApportProfesseurParDefaut = E.ApportProfesseurParDefaut;
  SeuilHSSProfesseur = E.SeuilHSSProfesseur;
  MaxHSSProfesseur = E.MaxHSSProfesseur;
  SeuilHSAProfesseur = E.SeuilHSAProfesseur;
  MaxHSAProfesseur = E.MaxHSAProfesseur;
  CycleT1Professeur = E.CycleT1Professeur;
  T3MinHSProfesseur = E.T3MinHSProfesseur;
  if (LibellesHeures)
    for (size_t Serie = 0; Serie < E.Libelles.size(); ++Serie)
      for (size_t p = 0; p < E.Libelles[Serie].size() && p < static_cast<size_t>(NombreLibellesHeures); ++p) {
        const TypeLibelleEntete& Lu = E.Libelles[Serie][p];
        (*LibellesHeures)[Serie][p] = {Lu.Texte, TypeBooleen::DepuisOctet(static_cast<uint8_t>(Lu.Ecran)),
                                       TypeBooleen::DepuisOctet(static_cast<uint8_t>(Lu.Impression))};
      }
  GenresRessourcesDemiPension = E.GenresRessourcesDemiPension;
  MarquageSemainesModifiees = TypeBooleen::DepuisOctet(E.DomaineModifieRessAutorise);
  NomEtablissementSPR = E.NomEtablissement;
  ConserverTrace = TypeBooleen::DepuisOctet(E.ConserverTrace);
  JoursConservationJournal = E.JoursConservationJournal;
  CompteursTables = E.Compteurs;
  ParametresSauvegarde = E.Sauvegarde;
  ParametresArchivage = E.Archivage;
  TFluxMemoire Sites(E.Sites.data(), E.Sites.size());
  InstanceSites().LireParametres(Sites);
  if (ParametresBase) {
    TParametresBase& P = *ParametresBase;
    P.JoursOuvresBase().SetJours(E.JoursOuvres);
    P.SetPremiereDate(E.PremiereDate);
    P.SetDomaineVerrouillage(E.DomaineVerrouillage);
    P.SetClotureAutomatique(TypeBooleen::DepuisOctet(E.ClotureAutomatique));
    P.SetLienSelonAutresClasses(TypeBooleen::DepuisOctet(E.LienSelonAutresClasses));
    P.SetActivationModulesEtCursus(TypeBooleen::DepuisOctet(E.ActivationModulesEtCursus));
    P.SetParametresExportAutoQuivel(E.Export);
    // An empty name leaves the default one.
    if (!E.FichierHTML.empty()) P.FichierRacineHTML().NomFichier = E.FichierHTML;
    P.SetModifie(false);
  }
}

}  // namespace

TypeEnteteBase EnteteDepuisGlobales() {
  TypeEnteteBase E = GDernierEntete;
  E.Version = {MajeurEntete, MineurEntete, ReleaseEntete, BuildEntete};
  E.NombrePlacesParJour = NombrePlacesParJour;
  E.NombreJours = NombreJours;
  E.NombreHeuresParJour = NombreHeuresParJour;
  E.PlaceDemiJournee = PlaceDemiJournee;
  E.EspacementMinimumClasse = EspacementMinimumClasse;
  E.EspacementMinimumProfesseur = EspacementMinimumProfesseur;
  E.ApportProfesseurAnnuel = ApportProfesseurAnnuel.Octet() == 1;
  E.NbMoisProfesseurParDefaut = NbMoisProfesseurParDefaut;
  E.ActivationDemiPension = ActivationDemiPension.Octet();
  E.DebutDemiPension = DebutDemiPension;
  E.FinDemiPension = FinDemiPension;
  E.DureeServiceDemiPension = DureeServiceDemiPension;
  E.RemiseAZeroEffectifsCours = RemiseAZeroEffectifsCours.Octet();
  E.PreferenceDemiJournee = DepartagerParDemiJournee.Octet();
  E.ReserveParametres = OctetReserveParametresGeneraux;
  E.GestionParEleves = GestionParEleves.Octet();
  E.GestionEffectif = GestionEffectif.Octet();
  E.ApportProfesseurParDefaut = ApportProfesseurParDefaut;
  E.SeuilHSSProfesseur = SeuilHSSProfesseur;
  E.MaxHSSProfesseur = MaxHSSProfesseur;
  E.SeuilHSAProfesseur = SeuilHSAProfesseur;
  E.MaxHSAProfesseur = MaxHSAProfesseur;
  E.CycleT1Professeur = CycleT1Professeur;
  E.T3MinHSProfesseur = T3MinHSProfesseur;
  for (size_t Serie = 0; Serie < E.Libelles.size(); ++Serie) {
    E.Libelles[Serie].assign(static_cast<size_t>(NombrePlacesParJour), {});
    if (!LibellesHeures) continue;
    for (size_t p = 0; p < E.Libelles[Serie].size() && p < static_cast<size_t>(NombreLibellesHeures); ++p) {
      const TypeLibelleHeure& L = (*LibellesHeures)[Serie][p];
      E.Libelles[Serie][p] = {L.Horaire.substr(0, LongueurMaximaleLibelle), static_cast<int8_t>(L.VisibleEcran.Octet()),
                              static_cast<int8_t>(L.VisibleImpression.Octet())};
    }
  }
  E.GenresRessourcesDemiPension = GenresRessourcesDemiPension;
  E.DomaineModifieRessAutorise = MarquageSemainesModifiees.Octet();
  E.NomEtablissement = NomEtablissementSPR;
  E.ConserverTrace = ConserverTrace.Octet();
  E.JoursConservationJournal = JoursConservationJournal;
  E.Compteurs = CompteursTables;
  E.Sauvegarde = ParametresSauvegarde;
  E.Archivage = ParametresArchivage;
  TFluxMemoire Sites;
  InstanceSites().EcrireParametres(Sites);
  std::memcpy(E.Sites.data(), Sites.Memoire(), E.Sites.size());
  if (ParametresBase) {
    TParametresBase& P = *ParametresBase;
    E.JoursOuvres = P.JoursOuvres();
    E.PremiereDate = P.PremiereDate();
    E.DomaineVerrouillage = P.DomaineVerrouillage();
    E.ClotureAutomatique = P.ClotureAutomatique().Octet();
    E.LienSelonAutresClasses = P.LienSelonAutresClasses().Octet();
    E.ActivationModulesEtCursus = P.ActivationModulesEtCursus().Octet();
    E.Export = P.ParametresExportAutoQuivel();
    E.FichierHTML = P.FichierRacineHTML().NomFichier;
  }
  return E;
}

void EcrireEnteteBase(TFlux& Flux) {
  std::vector<uint8_t> Octets = EncoderEnteteBase(EnteteDepuisGlobales());
  if (Flux.Ecrire(Octets.data(), Octets.size()) != Octets.size())
    throw EErreurEcritureFlux("Erreur d'\xE9" "criture du flux");
  RetenirImage(std::move(Octets));
  VersionBaseCourante.Majeur = MajeurEntete;
  VersionBaseCourante.Mineur = MineurEntete;
  VersionBaseCourante.Release = ReleaseEntete;
}

void LireEnteteBase(TFlux& Flux) {
  if (BaseChargee) return;
  std::vector<uint8_t> Octets;
  Flux.SetPosition(0);
  const int64_t Taille = Flux.Taille();
  // Nothing real is that big: a header is a few kilobytes.
  if (Taille > 16 * 1024 * 1024) {
    ChargementInterrompu = true;
    MotifEchecLecture = MotifEnteteInvalide;
    TracerTables("En-t\xEAte " + NomBaseCourante + " refus\xE9 : " + std::to_string(Taille) + " octets.");
    return;
  }
  Octets.resize(static_cast<size_t>(Taille > 0 ? Taille : 0));
  Octets.resize(Flux.Lire(Octets.data(), Octets.size()));
  const TypeDecodageEntete Lu = DecoderEnteteBase(Octets);
  if (Lu.Motif != 0) {
    ChargementInterrompu = true;
    MotifEchecLecture = Lu.Motif;
    TracerTables("En-t\xEAte " + NomBaseCourante + " refus\xE9 (motif " + std::to_string(Lu.Motif) + ") : " + Lu.Raison +
                 ".");
    if (Lu.Motif == MotifEnteteVide) {
      TypeDemandeMessage Demande;
      Demande.Texte = TraduireCle("SupPrefeLectureImpossibleFichierSMPVide");
      Demande.Titre = TraduireCle("SupPrefeErreur");
      Demande.Genre = TypeGenreMessage::GM_Erreur;
      Demande.Boutons = BoutonOk;
      Demande.ReponseParDefaut = ReponseOk;
      AfficherMessage(Demande);
    }
    return;
  }
  AppliquerEntete(Lu.Entete);
  RetenirImage(std::move(Octets));
}

void EcrireEnteteApresRequete() {
  if (ProfondeurOuverture < 1 || !EcritureImmediate || !CrochetEcritureEntete) return;
  if (GNomDerniereImage == NomBaseCourante && EncoderEnteteBase(EnteteDepuisGlobales()) == GDerniereImage) return;
  EcrirePreferences();
}

void InitialiserUniteEnteteBase() {
  TracerModule("Initialisation du module EnteteBase.");
  CrochetEcritureEntete = EcrireEnteteBase;
  CrochetLectureEntete = LireEnteteBase;
  GDernierEntete = TypeEnteteBase{};
  GDerniereImage.clear();
  GNomDerniereImage.clear();
}

void FinaliserUniteEnteteBase() {
  TracerModule("Finalisation du module EnteteBase.");
  CrochetEcritureEntete = nullptr;
  CrochetLectureEntete = nullptr;
  GDerniereImage.clear();
}

#include "server/ParametresServeur.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/Sauvegardes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/ParametresBase.h"
#include "network/VxClient.h"
#include "network/VxServeur.h"
#include "platform/Reglages.h"
#include "runtime/DateHeure.h"
#include "runtime/Registre.h"

namespace {

using plateforme::TypeNiveauReglages;

// Works under the root plus "\Connexion", the root put back on every exit.
class TSousCleConnexion {
 public:
  explicit TSousCleConnexion(TRegistre& Registre) : FRegistre(Registre), FRacine(Registre.Racine()) {
    Registre.SetRacine(FRacine + "\\Connexion");
  }
  ~TSousCleConnexion() { FRegistre.SetRacine(FRacine); }
  TSousCleConnexion(const TSousCleConnexion&) = delete;
  TSousCleConnexion& operator=(const TSousCleConnexion&) = delete;

 private:
  TRegistre& FRegistre;
  std::string FRacine;
};

bool EstNombre(std::string_view Texte, int32_t& Nombre) {
  const char* Fin = Texte.data() + Texte.size();
  auto [Ptr, Erreur] = std::from_chars(Texte.data(), Fin, Nombre);
  return !Texte.empty() && Erreur == std::errc() && Ptr == Fin;
}

std::string FormaterDateSauvegarde(TypeDateHeure Date) {
  int Annee, Mois, Jour, Heure, Minute, Seconde, Ms;
  DecoderDate(Date, Annee, Mois, Jour);
  DecoderHeure(Date, Heure, Minute, Seconde, Ms);
  char Texte[32];
  std::snprintf(Texte, sizeof Texte, "%02d/%02d/%04d %02d:%02d:%02d", Jour, Mois, Annee, Heure, Minute, Seconde);
  return Texte;
}

struct TypeDateLue {
  int Jour = 0, Mois = 0, Annee = 0, Heure = 0, Minute = 0, Seconde = 0;
};

// A stamp "dd/MM/yyyy hh:mm:ss", or its date alone, that names an existing instant.
bool LireDateSauvegarde(std::string_view Texte, TypeDateLue& D) {
  const std::string Copie(Texte);
  char Reste = 0;
  const int Lus = std::sscanf(Copie.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &D.Jour, &D.Mois, &D.Annee, &D.Heure,
                              &D.Minute, &D.Seconde, &Reste);
  TypeDateHeure Date = 0;
  if ((Lus != 3 && Lus != 6) || !EssayerEncoderDate(D.Annee, D.Mois, D.Jour, Date)) return false;
  return D.Heure >= 0 && D.Heure <= 23 && D.Minute >= 0 && D.Minute <= 59 && D.Seconde >= 0 && D.Seconde <= 59;
}

// The instant one second after D, counted in whole seconds so that 23:59:59 turns to the next day.
TypeDateHeure SecondeSuivante(const TypeDateLue& D) {
  const double Secondes = std::round(EncoderDate(D.Annee, D.Mois, D.Jour) * 86400.0) + D.Heure * 3600 +
                          D.Minute * 60 + D.Seconde + 1;
  return Secondes / 86400.0;
}

// The older port value, read then (on the next write) deleted: read as a number with the current
// port as default when that is a number; then the current value, read as text.
std::string LirePort(TRegistre& Registre, std::string_view Ancien, std::string_view Nom, std::string Port,
                     int32_t Ordre) {
  int32_t Nombre = 0;
  if (EstNombre(Port, Nombre)) Port = std::to_string(Registre.LireEntier(Ancien, Nombre, Ordre));
  return Registre.LireChaine(Nom, Port, Ordre);
}

void SupprimerValeur(TypeNiveauReglages Niveau, const std::string& Cle, std::string_view Nom) {
  plateforme::ModifierReglages(Niveau, [&](plateforme::TContenuReglages& Contenu) {
    Contenu.SupprimerValeur(Cle, Nom);
  });
}

}  // namespace

long long ValeurDateSauvegarde(std::string_view Texte) {
  TypeDateLue D;
  if (!LireDateSauvegarde(Texte, D)) return 0;
  return ((static_cast<long long>(D.Annee) * 100 + D.Mois) * 100 + D.Jour) * 1000000LL + D.Heure * 10000 +
         D.Minute * 100 + D.Seconde;
}

std::string LireDossierExportQuivel(TRegistre& Registre) { return Registre.LireChaine(NomDossierExportQuivel, "", 0); }

bool AppliquerDossierExportQuivel(std::string Dossier) {
  if (Dossier.empty() || !ParametresBase) return true;
  if (Dossier.front() != '/') return false;
  if (Dossier.back() != '/') Dossier += '/';
  TParametresExportAutoQuivel Export = ParametresBase->ParametresExportAutoQuivel();
  if (Export.Dossier == Dossier) return true;
  Export.Dossier = Dossier;
  ParametresBase->SetParametresExportAutoQuivel(Export);
  EcrirePreferences();
  return true;
}

void LireParametresRegistre(TVxServeur& ServeurDonnees, TVxClient& ClientControleur, bool& RechercheUdp,
                            TRegistre& Registre) {
  ServeurDonnees.ReinitialiserPorts();
  ClientControleur.ReinitialiserPorts();
  TSousCleConnexion SousCle(Registre);

  const long long DateUtilisateur =
      ValeurDateSauvegarde(Registre.LireChaineUtilisateur(NomDerniereSauvegarde, DerniereSauvegardeParDefaut));
  const long long DateMachine =
      ValeurDateSauvegarde(Registre.LireChaineMachine(NomDerniereSauvegarde, DerniereSauvegardeParDefaut));
  // Order 0 reads the user level first: it wins where it holds the value.
  const int32_t Ordre = DateUtilisateur > DateMachine ? 0 : 1;

  ServeurDonnees.SetPortUdpServeur(Registre.LireChaine(NomPortUdpServeur, ServeurDonnees.PortUdpServeur(), Ordre));
  ClientControleur.SetPortUdpServeur(
      LirePort(Registre, "Port UDP Envoi", "Port UDP Controleur", ClientControleur.PortUdpServeur(), Ordre));
  ClientControleur.SetPortTcpServeur(
      LirePort(Registre, "Port TCP Envoi", "Port TCP Controleur", ClientControleur.PortTcpServeur(), Ordre));
  RechercheUdp = Registre.LireEntier("Activer Recherche UDP", 1, Ordre) != 0;
  ClientControleur.SetAdresseIpServeur(
      Registre.LireChaine("Parametres Ip Fixe", ClientControleur.AdresseIpServeur(), Ordre));
  const bool Charger = (ServeurDonnees.Options & BitOption(ChargementBase)) != 0;
  if (Registre.LireEntier("Charger base", Charger ? 1 : 0, Ordre) != 0)
    ServeurDonnees.Options |= BitOption(ChargementBase);
  else
    ServeurDonnees.Options &= static_cast<TypeOptions>(~BitOption(ChargementBase));
  ServeurDonnees.SetNomBase(Registre.LireChaine("Derni\xE8re base", ServeurDonnees.NomBase(), Ordre));
}

void EcrireParametresRegistre(TVxServeur& ServeurDonnees, TVxClient& ClientControleur, bool RechercheUdp,
                              TRegistre& Registre) {
  TSousCleConnexion SousCle(Registre);
  const std::string Cle = Registre.Racine();
  Registre.EcrireChaine(NomDerniereSauvegarde, FormaterDateSauvegarde(MaintenantBoucle()));
  for (const auto Niveau : {TypeNiveauReglages::Utilisateur, TypeNiveauReglages::Machine}) {
    SupprimerValeur(Niveau, Cle, "Port UDP Envoi");
    SupprimerValeur(Niveau, Cle, "Port TCP Envoi");
  }
  Registre.EcrireChaine("Port UDP Controleur", ClientControleur.PortUdpServeur());
  Registre.EcrireEntier("Activer Recherche UDP", RechercheUdp ? 1 : 0);
  Registre.EcrireChaine("Parametres Ip Fixe", ClientControleur.AdresseIpServeur());
  Registre.EcrireChaine("Port TCP Controleur", ClientControleur.PortTcpServeur());
  Registre.EcrireEntier("Charger base", (ServeurDonnees.Options & BitOption(ChargementBase)) != 0 ? 1 : 0);
  Registre.EcrireChaine("Derni\xE8re base", ServeurDonnees.NomBase());
}

std::string EcrireParametresLigneDeCommande(TRegistre& Registre, std::string_view Adresse, const std::string* Port,
                                            const bool* RechercheUdp) {
  if (Adresse.empty() && !RechercheUdp) return {};
  TSousCleConnexion SousCle(Registre);
  // Each write clears the flag of the one before: the first failure is kept.
  std::string Erreur;
  const auto Noter = [&] {
    if (Erreur.empty() && Registre.ErreurRegistre()) Erreur = Registre.MessageErreur();
  };
  if (!Adresse.empty()) {
    Registre.EcrireChaineUtilisateur("Parametres Ip Fixe", Adresse);
    Noter();
    if (Port) Registre.EcrireChaineUtilisateur("Port TCP Controleur", *Port);
    Noter();
  }
  if (RechercheUdp) Registre.EcrireEntierUtilisateur("Activer Recherche UDP", *RechercheUdp ? 1 : 0);
  Noter();
  // Stamped now, as the console's own write would be, so that the user level wins. Stamps count
  // whole seconds and only a strictly later level wins: a server stopped within this second left
  // its settings in the machine level stamped alike (a clock set back, stamped later), which would
  // hand this run the former controller. The stamp goes one second past the machine level's.
  TypeDateHeure Date = MaintenantBoucle();
  TypeDateLue Machine;
  if (LireDateSauvegarde(Registre.LireChaineMachine(NomDerniereSauvegarde, ""), Machine))
    Date = std::max(Date, SecondeSuivante(Machine));
  Registre.EcrireChaineUtilisateur(NomDerniereSauvegarde, FormaterDateSauvegarde(Date));
  Noter();
  return Erreur;
}

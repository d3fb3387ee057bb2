/*
 * Turns a locale into an installed language module: "Config.lng" gives the file name, the file is
 * refreshed by download when an address is configured, then loaded, offered to the notifiables and
 * installed. TChangementDeLangue only forwards to TImplChangementDeLangue, which works on the
 * global list and the cached text of "Config.lng". TListeNotifiables runs the change in two
 * phases, prepare then apply, around the installation. TModuleDeRessources owns the module's
 * handle until the installation hands it over. The first call of ModuleRessourcesProgramme starts
 * the whole chain for locale 0.
 */
#include "objectdb/localisation/ChangementDeLangue.h"

#include <strings.h>

#include <atomic>
#include <fstream>
#include <mutex>

#include "platform/Emplacements.h"
#include "platform/FluxFichier.h"
#include "platform/Locales.h"
#include "platform/http/Http.h"
#include "runtime/TraceSimple.h"
#include "runtime/Unites.h"

// Lives only while it holds a notifiable: the methods that create it through ObtenirListe call
// LibererListeSiVide before they return.
std::unique_ptr<TListeNotifiables> ListeNotifiables;
std::string ContenuConfigLng;
// Tells "not read yet" from "read and found empty", which ContenuConfigLng alone cannot do.
bool ConfigLngLu = false;

namespace {

constexpr std::string_view NomConfigLng = "Config.lng";
// 1,048,576 bytes; a file of exactly this size is still read, one byte more and it counts as
// empty.
constexpr size_t TailleMaximaleConfigLng = 1u << 20;
constexpr std::string_view AgentUtilisateur = "Module de traduction Veltoria";
constexpr std::string_view MarqueurMiseAJour = "CheminMiseAJour=";

// Guards ReglagesMiseAJour and TraceLangue. It is held just long enough to copy or exchange them,
// never during a download or a call of the trace.
std::mutex VerrouReglages;
TypeReglagesMiseAJourModule ReglagesMiseAJour;
TypeTraceLangue TraceLangue;

std::atomic<bool> LangueChoisie = false;

// Copies the trace function under the lock and calls it after releasing it, so a trace that itself
// calls DefinirTraceLangue does not block on this non-recursive mutex. Without a function set, a
// server trace is opened for this one message.
void Tracer(std::string_view Message) {
  TypeTraceLangue Trace;
  {
    std::lock_guard Garde(VerrouReglages);
    Trace = TraceLangue;
  }
  if (Trace) {
    Trace(Message);
    return;
  }
  TTraceSimple Serveur("ChangementDeLangue", CheminTraceServeur(), true, 0, false);
  Serveur.Ecrire(Message);
}

// An HTML page, such as a server's error page, where a module was expected.
bool CommenceParDoctype(std::string_view Donnees) {
  constexpr std::string_view Doctype = "<!DOCTYPE";
  // The size is tested first because the view need not end with a zero byte. Case is ignored, so
  // "<!doctype html>" matches, but a page starting with a space or a byte order mark does not.
  return Donnees.size() >= Doctype.size() && strncasecmp(Donnees.data(), Doctype.data(), Doctype.size()) == 0;
}

// The reason to refuse a downloaded module, or empty when it may replace the file.
std::string MotifRefus(const plateforme::TypeReponseHttp& Reponse) {
  using plateforme::TypeResultatHttp;
  // The transfer's own result comes first; only Recu goes on to the checks of status, length and
  // content. The first check that fails gives the reason traced.
  switch (Reponse.Resultat) {
    case TypeResultatHttp::Recu: break;
    // The literal is cut after \xE9 because a hexadecimal escape takes every hex digit that
    // follows, and the next letter, "e", is one.
    case TypeResultatHttp::UrlRefusee: return "URL refus\xE9" "e (http ou https seulement)";
    case TypeResultatHttp::TropGrand: return "plus de " + std::to_string(TailleMaximaleModule) + " octets";
    case TypeResultatHttp::EchecTransfert: return "\xE9" "chec du transfert : " + Reponse.Erreur;
  }
  if (Reponse.Statut != 200) return "statut " + std::to_string(Reponse.Statut);
  // Must precede the conversion to unsigned below, where -1 would become a huge length and give a
  // misleading reason.
  if (Reponse.LongueurAnnoncee < 0) return "longueur non annonc\xE9" "e";
  // Catches a truncated transfer: 5000 bytes announced and 4200 received is refused, with both
  // numbers in the reason.
  if (static_cast<uint64_t>(Reponse.LongueurAnnoncee) != Reponse.Donnees.size())
    return "longueur annonc\xE9" "e " + std::to_string(Reponse.LongueurAnnoncee) + ", re\xE7" "u " +
           std::to_string(Reponse.Donnees.size());
  if (Reponse.Donnees.size() < 9) return "moins de 9 octets";
  if (CommenceParDoctype(Reponse.Donnees)) return "page HTML";
  if (!EstTexteModuleValide(Reponse.Donnees)) return "pas un texte UTF-8";
  return {};
}

}  // namespace

// --- Config.lng ----------------------------------------------------------------------------------

bool ChercherModuleConfigLng(std::string_view Texte, std::string_view Langue, std::string_view Pays,
                             std::string& Valeur) {
  // "fr" and "FR" give "fr-FR". For an unknown locale both parts are empty, which leaves "Defaut"
  // as the useful match.
  const std::string LanguePays = std::string(Langue) + "-" + std::string(Pays);
  size_t Debut = 0;
  while (Debut < Texte.size()) {
    size_t Fin = Texte.find('\n', Debut);
    // Taken before Fin is replaced: a last line without LF makes this the end of the text, which
    // stops the loop.
    const size_t Suivante = Fin == std::string_view::npos ? Texte.size() : Fin + 1;
    if (Fin == std::string_view::npos) Fin = Texte.size();
    std::string_view Ligne = Texte.substr(Debut, Fin - Debut);
    // Without this, a CR LF file would give a file name ending in a carriage return.
    if (!Ligne.empty() && Ligne.back() == '\r') Ligne.remove_suffix(1);
    const size_t Egal = Ligne.find('=');
    if (Egal != std::string_view::npos) {
      const std::string_view Nom = Ligne.substr(0, Egal);
      // The order of the lines decides, not how precise the name is: for fr-FR, "fr=a.lng"
      // followed by "fr-FR=b.lng" gives a.lng.
      if (Nom == LanguePays || Nom == Langue || Nom == "Defaut") {
        Valeur = Ligne.substr(Egal + 1);
        return true;
      }
    }
    Debut = Suivante;
  }
  return false;
}

std::string ChercherCheminMiseAJour(std::string_view Texte) {
  // The leading LF ties the marker to the start of a line, so the same words further along a line
  // are not taken.
  const size_t Position = Texte.find("\n" + std::string(MarqueurMiseAJour));
  if (Position == std::string_view::npos) return {};
  // The 1 skips the LF that was part of the search.
  const size_t Debut = Position + 1 + MarqueurMiseAJour.size();
  const size_t Fin = Texte.find_first_of("\r\n", Debut);
  return std::string(Texte.substr(Debut, Fin == std::string_view::npos ? std::string_view::npos : Fin - Debut));
}

// --- TChangementDeLangue -------------------------------------------------------------------------

bool TChangementDeLangue::AjouterNotifiable(INotifiable* Notifiable) {
  return TImplChangementDeLangue::AjouterNotifiable(Notifiable);
}

bool TChangementDeLangue::RetirerNotifiable(INotifiable* Notifiable) {
  return TImplChangementDeLangue::RetirerNotifiable(Notifiable);
}

bool TChangementDeLangue::ChangerLangue(int32_t Locale) { return TImplChangementDeLangue::ChangerLangue(Locale); }

// --- TImplChangementDeLangue ---------------------------------------------------------------------

TListeNotifiables& TImplChangementDeLangue::ObtenirListe() {
  if (!ListeNotifiables) ListeNotifiables = std::make_unique<TListeNotifiables>();
  return *ListeNotifiables;
}

// Called after each use of the list, so that a refused addition or a removal leaves no empty list
// behind.
void TImplChangementDeLangue::LibererListeSiVide() {
  if (ListeNotifiables && ListeNotifiables->EstVide()) ListeNotifiables.reset();
}

std::string TImplChangementDeLangue::DossierExecutable() { return plateforme::RepertoireLangues(); }

const std::string& TImplChangementDeLangue::LireConfigLng() {
  if (!ConfigLngLu) {
    // Set before the file is opened, so a missing or unreadable file is remembered too and not
    // tried again until the unit is finalised.
    ConfigLngLu = true;
    std::ifstream Flux(DossierExecutable() + std::string(NomConfigLng), std::ios::binary);
    if (Flux) {
      Flux.seekg(0, std::ios::end);
      const std::streamoff Taille = Flux.tellg();
      // A failed tellg gives -1, which the first test rejects before the conversion to unsigned.
      if (Taille > 0 && static_cast<uint64_t>(Taille) <= TailleMaximaleConfigLng) {
        std::string Texte(static_cast<size_t>(Taille), '\0');
        Flux.seekg(0, std::ios::beg);
        Flux.read(Texte.data(), Taille);
        // A short read leaves the text empty rather than keeping half a file.
        if (Flux.gcount() == Taille) ContenuConfigLng = std::move(Texte);
      }
    }
  }
  return ContenuConfigLng;
}

std::string TImplChangementDeLangue::InfoLocale(int32_t Locale, TypeElementLocale Element) {
  std::string Langue;
  std::string Pays;
  if (!plateforme::LangueEtPaysLocale(static_cast<uint32_t>(Locale), Langue, Pays)) return {};
  return Element == TypeElementLocale::Langue ? Langue : Pays;
}

std::string TImplChangementDeLangue::FichierModuleLangue(int32_t Locale) {
  const std::string& Texte = LireConfigLng();
  if (Texte.empty()) return {};
  std::string Valeur;
  if (!ChercherModuleConfigLng(Texte, InfoLocale(Locale, TypeElementLocale::Langue),
                               InfoLocale(Locale, TypeElementLocale::Pays), Valeur))
    return {};
  return DossierExecutable() + Valeur;
}

std::string TImplChangementDeLangue::CheminMiseAJour() { return ChercherCheminMiseAJour(LireConfigLng()); }

bool TImplChangementDeLangue::AjouterNotifiable(INotifiable* Notifiable) {
  const bool Ajoute = ObtenirListe().Ajouter(Notifiable);
  LibererListeSiVide();
  return Ajoute;
}

bool TImplChangementDeLangue::RetirerNotifiable(INotifiable* Notifiable) {
  const bool Retire = ObtenirListe().Retirer(Notifiable);
  LibererListeSiVide();
  return Retire;
}

// Works with no notifiable registered as well: the list is created empty, both of its loops do
// nothing, and the module is still installed.
bool TImplChangementDeLangue::ChangerModule(const std::string& Fichier) {
  const std::string Chemin = CheminMiseAJour();
  const bool Change = ObtenirListe().ChangerModule(Fichier, Chemin);
  LibererListeSiVide();
  return Change;
}

bool TImplChangementDeLangue::ChangerLangue(int32_t Locale) {
  const std::string Fichier = FichierModuleLangue(Locale);
  if (Fichier.empty()) return false;
  return ChangerModule(Fichier);
}

// --- TListeNotifiables ---------------------------------------------------------------------------

TListeNotifiables::TListeNotifiables()
    : Notifiables(TMethodesIInterface::CreerTableau(32, true, false)) {
  Notifiables->SetAvecDoublons(false);
}

TListeNotifiables::~TListeNotifiables() = default;

bool TListeNotifiables::EstVide() const { return Notifiables->GetNombreElements() == 0; }

bool TListeNotifiables::Ajouter(INotifiable* Notifiable) { return Notifiables->Ajouter(Notifiable) >= 0; }

bool TListeNotifiables::Retirer(INotifiable* Notifiable) { return Notifiables->RetirerValeur(Notifiable); }

// Until Installer runs, Module owns the handle, so each early return unloads the file through its
// destructor and leaves the installed module in place.
bool TListeNotifiables::ChangerModule(const std::string& Fichier, const std::string& CheminMiseAJour) {
  TModuleDeRessources Module(Fichier);
  // Must come before ObtenirHandle, which loads the file: in the other order the old content would
  // be used. The result is ignored because a failed update still leaves a file to try.
  if (!CheminMiseAJour.empty()) Module.MettreAJour(CheminMiseAJour);
  const TypeHandleModule Handle = Module.ObtenirHandle(false);
  if (Handle == 0) return false;
  const int32_t Nombre = Notifiables->GetNombreElements();
  for (int32_t i = 0; i < Nombre; ++i) {
    auto* Notifiable = Interroger<INotifiable>(Notifiables->GetElement(i));
    // A refusal stops here, before anything is installed; a notifiable that had already prepared
    // gets no AppliquerChangement.
    if (Notifiable && !Notifiable->PreparerChangement(Handle)) return false;
  }
  // Before the second loop, so that a notifiable applying the change already finds the new module
  // installed. Handle remains usable because Module gives it up without unloading it.
  Module.Installer();
  for (int32_t i = 0; i < Nombre; ++i) {
    if (auto* Notifiable = Interroger<INotifiable>(Notifiables->GetElement(i)))
      Notifiable->AppliquerChangement(Handle);
  }
  return true;
}

// --- TModuleDeRessources -------------------------------------------------------------------------

TModuleDeRessources::TModuleDeRessources(std::string Fichier) : Fichier(std::move(Fichier)) {}

TModuleDeRessources::~TModuleDeRessources() {
  if (Handle != 0) DechargerModuleRessources(Handle);
}

// A failed load leaves Handle at 0, so the next call tries the file again.
TypeHandleModule TModuleDeRessources::ObtenirHandle(bool Ceder) {
  if (Handle == 0) Handle = ChargerModuleRessources(Fichier);
  const TypeHandleModule Resultat = Handle;
  if (Ceder) Handle = 0;
  return Resultat;
}

void TModuleDeRessources::Installer() {
  // The program is the one entry of the list of loaded modules.
  const TypeHandleModule Remplace = ModuleRessourcesInstalle();
  if (Remplace != 0) DechargerModuleRessources(Remplace);
  // Ceding the handle keeps the destructor from unloading the module just installed. The module
  // should be loaded beforehand, as ChangerModule ensures, since a failed load here would install
  // 0.
  DefinirModuleRessourcesInstalle(ObtenirHandle(true));
}

bool TModuleDeRessources::MettreAJour(const std::string& CheminMiseAJour) {
  // Only the part after the last "/" is appended: "/langues/fr.lng" adds "fr.lng". No separator is
  // inserted, so the prefix must bring its own.
  const size_t Separateur = Fichier.find_last_of('/');
  const std::string Url =
      CheminMiseAJour + (Separateur == std::string::npos ? Fichier : Fichier.substr(Separateur + 1));
  TypeReglagesMiseAJourModule Reglages;
  {
    // The settings are copied so that the lock is not held during the download, which may last
    // DelaiTotalMs.
    std::lock_guard Garde(VerrouReglages);
    Reglages = ReglagesMiseAJour;
  }
  plateforme::TypeOptionsHttp Options;
  Options.AgentUtilisateur = AgentUtilisateur;
  Options.DelaiConnexionMs = Reglages.DelaiConnexionMs;
  Options.DelaiTotalMs = Reglages.DelaiTotalMs;
  Options.TailleMaximale = TailleMaximaleModule;
  const plateforme::TypeReponseHttp Reponse = plateforme::TelechargerHttp(Url, Options);
  // Shared by the three outcomes below, so a refusal also shows the status and the number of bytes
  // received.
  const std::string Entete = "Mise \xE0 jour du module de langue " + Url + " (statut " +
                             std::to_string(Reponse.Statut) + ", " + std::to_string(Reponse.Donnees.size()) +
                             " octets) : ";
  const std::string Motif = MotifRefus(Reponse);
  if (!Motif.empty()) {
    Tracer(Entete + "refus\xE9" "e, " + Motif + ".");
    return false;
  }
  std::string MotifEcriture;
  // Reached only when MotifRefus found no objection. The mode is octal: the owner may write,
  // everyone may read.
  if (!plateforme::RemplacerFichier(Fichier, Reponse.Donnees, 0644, MotifEcriture)) {
    Tracer(Entete + "\xE9" "criture impossible, " + MotifEcriture + ".");
    return false;
  }
  Tracer(Entete + "module remplac\xE9" ".");
  return true;
}

// --- The program's resource module ---------------------------------------------------------------

TypeHandleModule ModuleRessourcesProgramme() {
  // The first lookup of the program's resources chooses the language; a notifiable asking for
  // them meanwhile gets the module as it stands.
  if (!LangueChoisie.exchange(true)) TChangementDeLangue::ChangerLangue(0);
  // Read after the attempt whatever its outcome: when the change failed, this is the module
  // installed before, if there was one. The flag stays set, so a failure is not retried on each
  // lookup.
  return ModuleRessourcesInstalle();
}

// Resets only the flag; the installed module stays until another replaces it.
void OublierChoixLangue() { LangueChoisie = false; }

// Answering the old settings lets a caller put them back afterwards.
TypeReglagesMiseAJourModule DefinirReglagesMiseAJourModule(const TypeReglagesMiseAJourModule& Reglages) {
  std::lock_guard Garde(VerrouReglages);
  return std::exchange(ReglagesMiseAJour, Reglages);
}

TypeTraceLangue DefinirTraceLangue(TypeTraceLangue Trace) {
  std::lock_guard Garde(VerrouReglages);
  return std::exchange(TraceLangue, std::move(Trace));
}

void InitialiserUniteChangementDeLangue() {
  TracerModule("Initialisation du module ChangementDeLangue.");
  EnregistrerInterface<INotifiable>();
}

void FinaliserUniteChangementDeLangue() {
  TracerModule("Finalisation du module ChangementDeLangue.");
  // Text and flag are reset together: with the flag left set, a new run would take the empty text
  // for the file's content.
  ContenuConfigLng.clear();
  ConfigLngLu = false;
  OublierChoixLangue();
}

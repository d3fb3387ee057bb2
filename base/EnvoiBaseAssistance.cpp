/*
 * Prepares and mails a copy of a base to the support service. `EnvoyerBaseAssistance` runs the
 * whole path: it fills the form with defaults, lets the dialogue complete it, checks it again,
 * saves the base if it is the open one, zips it and hands the result to `EnvoiBaseAssistance`.
 * Sending is asynchronous: a true return means only that it started, and the outcome arrives
 * through a callback that shows a message and then calls the caller's own. Mails in progress are
 * owned by the shared list `GEnvois`, which keeps each one alive until its connection has closed.
 */
#include "base/EnvoiBaseAssistance.h"

#include <list>
#include <memory>
#include <utility>

#include "base/CourrierHTML.h"
#include "base/DialoguesCourrier.h"
#include "base/OuvertureBase.h"
#include "base/VersionProgramme.h"
#include "base/ZipBase.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "platform/Dossiers.h"
#include "platform/Emplacements.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Registre.h"
#include "runtime/Unites.h"
#include "runtime/VxFile.h"

namespace {

constexpr size_t LongueurNumeroClient = 5;
constexpr size_t LongueurTelephoneAffiche = 12;
constexpr char DossierAssistanceParDefaut[] = "assistance";

// The mails on their way, each freed once its connection is closed; the unit's end abandons them.
std::list<std::unique_ptr<TCourrierHTML>> GEnvois;

// With no character other than a space or a tab the search gives npos, so an empty text counts as
// blank too.
bool Vide(std::string_view Texte) {
  return Texte.find_first_not_of(" \t") == std::string_view::npos;
}

// A line of the body: the key's text, the typed value escaped, then Suite when given.
std::string Ligne(std::string_view Cle, const std::string& Valeur, const std::string& Suite = {}) {
  return TraduireCle(Cle) + " " + TexteEnHtml(Valeur) + (Suite.empty() ? "" : " " + Suite) + "<br>";
}

// The text is built from the recipient's address, four fixed lines and, after a blank line, the
// reason when there is one.
void AnnoncerEchec(const TypeInfosEnvoiBase& Infos, const std::string& Raison) {
  std::string Texte = TraduireCle("EcrAffEnvoiBaseAssistanceEmailPasEnvoyeA") + " " + Infos.EmailDestinataire;
  for (const char* Cle : {CLE("EcrAffEnvoiBaseAssistanceEmailPasEnvoyeLigne1"),
                          CLE("EcrAffEnvoiBaseAssistanceEmailPasEnvoyeLigne2"),
                          CLE("EcrAffEnvoiBaseAssistanceEmailPasEnvoyeLigne3"),
                          CLE("EcrAffEnvoiBaseAssistanceEmailPasEnvoyeLigne4")})
    Texte += "\n" + TraduireCle(Cle);
  if (!Raison.empty()) Texte += "\n\n" + Raison;
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Titre = TraduireCle("EcrAffEnvoiBaseAssistanceEnvoiImpossible");
  Demande.Genre = TypeGenreMessage::GM_Avertissement;
  AfficherMessage(Demande);
}

void AnnoncerReussite() {
  TypeDemandeMessage Demande;
  Demande.Texte = TraduireCle("EcrAffEnvoiBaseAssistanceVotreBaseDeDonnees");
  Demande.Titre = TraduireCle("EcrAffEnvoiBaseAssistanceEnvoireussi");
  AfficherMessage(Demande);
}

std::string NomSeul(const std::string& Chemin) {
  const size_t Barre = Chemin.find_last_of('/');
  return Barre == std::string::npos ? Chemin : Chemin.substr(Barre + 1);
}

}  // namespace

// Removes the space character only: "01 02 03" becomes "010203", while tabs, dots or dashes stay.
std::string TelephoneSansEspaces(std::string_view Texte) {
  std::string R;
  for (const char c : Texte)
    if (c != ' ') R += c;
  return R;
}

// Pads on the right to 12 characters: a number of 10 digits gains two spaces, and one of 12 or
// more is returned as it is. An empty text would become 12 spaces, which the last line turns back
// into an empty one.
std::string TelephoneAffiche(std::string_view Texte) {
  std::string R(Texte);
  if (R.size() < LongueurTelephoneAffiche) R.append(LongueurTelephoneAffiche - R.size(), ' ');
  return R == std::string(LongueurTelephoneAffiche, ' ') ? std::string() : R;
}

// Starts from a blank record, so nothing of an earlier request survives. The base and the school's
// name are filled in only when a base is loaded and its file exists; otherwise `FichierBase` stays
// empty, which `VerifierInfosEnvoiBase` reports as `VEB_BaseAbsente` unless the dialogue supplies
// one.
void InitialiserInfosEnvoiBase(TypeInfosEnvoiBase& Infos) {
  Infos = {};
  TRegistre Reglages(CheminReglagesAssistance);
  Infos.NumeroClient =
      Reglages.LireChaineMachine("NumeroClient", NumeroClientAucun).substr(0, LongueurNumeroClient);
  // A stored but empty value gets the same marker as a missing one, because
  // `CorpsEnvoiBaseAssistance` compares with that marker to leave out the client line.
  if (Infos.NumeroClient.empty()) Infos.NumeroClient = NumeroClientAucun;
  Infos.EditionLUXO = Reglages.LireEntierMachine("EditionLUXO", 0) == 1;
  if (BaseChargee && plateforme::FichierExiste(NomBaseCourante)) {
    Infos.FichierBase = NomBaseCourante;
    Infos.NomEtablissement = NomEtablissementSPR;
  }
  RemplirVersion(Infos.Version);
  Infos.LigneDirecte = true;
  Infos.EmailDestinataire = TraduireCle("SupEnvoiBaseAssitanceEmailSAV");
}

// Returns the first thing missing, in the order of the tests, so a record with several gaps
// reports one at a time.
uint8_t VerifierInfosEnvoiBase(const TypeInfosEnvoiBase& Infos) {
  if (Infos.FichierBase.empty() || !plateforme::FichierExiste(Infos.FichierBase)) return VEB_BaseAbsente;
  // Stays true if the description has no line at all or only blank ones; a single line with text
  // is enough to make it false.
  bool DescriptionVide = true;
  for (const std::string& L : Infos.Description) DescriptionVide = DescriptionVide && Vide(L);
  if (DescriptionVide) return VEB_DescriptionVide;
  if (Infos.NomEtablissement.empty()) return VEB_EtablissementVide;
  if (Infos.NomExpediteur.empty()) return VEB_ExpediteurVide;
  if (Infos.Telephone.empty()) return VEB_TelephoneVide;
  if (Infos.EmailDestinataire.empty()) return VEB_DestinataireVide;
  return VEB_Complet;
}

std::string RepertoireEnvoiBaseAssistance() {
  std::string Dossier = TraduireCle("EcrAffEnvoiBaseAssitanceRepertoire");
  // The default must come before the calls to `front` and `back`, which are undefined on an empty
  // string. A relative folder is then put under the state folder: "assistance" gives
  // `RepertoireEtat()` + "assistance/".
  if (Dossier.empty()) Dossier = DossierAssistanceParDefaut;
  if (Dossier.front() != '/') Dossier = plateforme::RepertoireEtat() + Dossier;
  if (Dossier.back() != '/') Dossier += '/';
  return Dossier;
}

// `Fichier` goes in as the base's path and comes out as the archive's, even on failure, so that
// the caller can name the archive in its message. With "/t" and "/x/ecole.SMP" it becomes
// "/t/ecole.zip".
bool CompacterBaseAEnvoyer(const std::string& RepertoireTravail, std::string& Fichier, bool BaseCourante) {
  std::string Nom = NomSeul(Fichier);
  // The extension is cut from the bare name, so a dot in a folder's name cannot shorten the path.
  if (const size_t Point = Nom.find_last_of('.'); Point != std::string::npos) Nom.resize(Point);
  std::string Archive = RepertoireTravail;
  if (!Archive.empty() && Archive.back() != '/') Archive += '/';
  Archive += Nom + ".zip";
  // An archive left by an earlier sending is deleted first, so that it is not taken for the new
  // one by the existence test at the end.
  plateforme::SupprimerFichier(Archive);
  const bool Fait = ExecuterZip(Fichier, Archive, OperationCompactage, BaseCourante);
  Fichier = Archive;
  return Fait && plateforme::FichierExiste(Archive);
}

std::vector<std::string> CorpsEnvoiBaseAssistance(const TypeInfosEnvoiBase& Infos) {
  std::vector<std::string> Corps;
  if (!Infos.Contact.empty()) Corps.push_back(Ligne(CLE("SupEnvoiBaseAssistanceNomContact"), Infos.Contact));
  if (Infos.NumeroClient != NumeroClientAucun)
    Corps.push_back(Ligne(CLE("SupEnvoiBaseAssistanceClient"), Infos.NumeroClient));
  Corps.push_back(TraduireCle("SupEnvoiBaseAssistanceVersion") + " " +
                  TexteEnHtml(FormaterVersion(Infos.Version, 4, true, GP_Serveur, true)) +
                  (Infos.EditionLUXO ? TraduireCle("SupEnvoiBaseAssistanceLUXO") : std::string()) + "<br>");
  Corps.push_back(Ligne(CLE("SupEnvoiBaseAssistanceNomEtablissement"), Infos.NomEtablissement));
  // The literal is split because a hexadecimal escape takes every hex digit that follows: the "d"
  // would otherwise be read as part of it.
  Corps.push_back(Ligne(CLE("SupEnvoiBaseAssistanceNomExp\xE9" "diteur"), Infos.NomExpediteur));
  const char* Poste = Infos.LigneDirecte ? CLE("SupEnvoiBaseAssistanceDirect") : CLE("SupEnvoiBaseAssistanceStandard");
  Corps.push_back(Ligne(CLE("SupEnvoiBaseAssistanceT\xE9l\xE9phone"), Infos.Telephone, TraduireCle(Poste)));
  Corps.push_back("<br>");
  Corps.push_back("<br>");
  Corps.push_back(TraduireCle("SupEnvoiBaseAssistanceDescription") + "<br>");
  Corps.push_back("<br>");
  // Each line is escaped before its break is added, so typed markup shows as text and the line
  // breaks are kept.
  for (const std::string& L : Infos.Description) Corps.push_back(TexteEnHtml(L) + "<br>");
  return Corps;
}

bool EnvoiBaseAssistance(const TypeInfosEnvoiBase& Infos, TypeRappelEnvoiBase SurFin, std::string& Erreur) {
  auto Courrier = std::make_unique<TCourrierHTML>();
  TCourrierHTML* C = Courrier.get();
  if (!C->Connecter()) {
    Erreur = C->MessageErreur;
    return false;
  }
  C->Destinataire = Infos.EmailDestinataire;
  C->Sujet = TraduireCle("SupEnvoiBaseAssistanceEnvoiAutomatique");
  C->Corps = CorpsEnvoiBaseAssistance(Infos);
  C->PiecesJointes = {Infos.FichierZip};
  // The callback holds the raw pointer `C`. It stays valid when the mail moves into `GEnvois`,
  // since only the ownership changes hands, not the object's address.
  const bool Lance = C->Envoyer([C, SurFin = std::move(SurFin)](bool Envoye, const std::string& Message) {
    // The connection closes off the loop; the mail is freed once it is closed.
    C->Deconnecter(
        [C] { GEnvois.remove_if([C](const std::unique_ptr<TCourrierHTML>& E) { return E.get() == C; }); });
    if (SurFin) SurFin(Envoye, Message);
  });
  // On this path the mail never enters the list, and the local pointer frees it on return, so the
  // error text is copied out first.
  if (!Lance) {
    Erreur = C->MessageErreur;
    return false;
  }
  GEnvois.push_back(std::move(Courrier));
  return true;
}

bool EnvoyerBaseAssistance(std::function<void(bool Envoye)> SurFin) {
  TypeInfosEnvoiBase Infos;
  InitialiserInfosEnvoiBase(Infos);
  const std::string Repertoire = RepertoireEnvoiBaseAssistance();
  // A failure here is only announced; the archive step below decides whether the sending can go
  // on.
  if (!plateforme::CreerDossiers(Repertoire)) AfficherErreur(TraduireCle("EcrMenusPbEcritureSurC"));
  IDialoguesCourrier* Dialogue = DialoguesCourrier();
  if (!Dialogue) {
    TracerTables(
        "Envoi d'une base \xE0 l'assistance : aucune fen\xEAtre de saisie.");
    return false;
  }
  // The record is checked again after the dialogue, and an incomplete one ends the request as a
  // cancellation does, without calling `SurFin`.
  if (!Dialogue->SaisirEnvoiBaseAssistance(Infos, Repertoire) || VerifierInfosEnvoiBase(Infos) != VEB_Complet)
    return false;
  Infos.Telephone = TelephoneSansEspaces(Infos.Telephone);
  const bool BaseCourante = BaseChargee && TFile::CheminComplet(Infos.FichierBase) == NomBaseCourante;
  // Must come before the compaction, which works from the file on disk.
  if (BaseCourante) SauverBase(true);
  // Works on a copy because `CompacterBaseAEnvoyer` overwrites its argument, while the trace below
  // still needs the base's own path.
  std::string Fichier = Infos.FichierBase;
  if (!CompacterBaseAEnvoyer(Repertoire, Fichier, BaseCourante)) {
    // Without its archive the mail would tell the support service nothing.
    TracerTables("Envoi de " + Infos.FichierBase + " \xE0 l'assistance : l'archive " + Fichier +
                 " n'a pas pu \xEAtre faite.");
    AfficherErreur(FormaterTexte(TraduireCle("EcrAffEnvoiBaseAssistanceArchiveImpossible"), {Fichier}),
                   TraduireCle("EcrAffEnvoiBaseAssistanceEnvoiImpossible"));
    return false;
  }
  Infos.FichierZip = Fichier;
  std::string Erreur;
  const bool Lance = EnvoiBaseAssistance(
      Infos,
      [Infos, SurFin](bool Envoye, const std::string& Message) {
        if (Envoye)
          AnnoncerReussite();
        else
          AnnoncerEchec(Infos, Message);
        if (SurFin) SurFin(Envoye);
      },
      Erreur);
  if (!Lance) AnnoncerEchec(Infos, Erreur);
  return Lance;
}

size_t NombreEnvoisBaseAssistance() {
  return GEnvois.size();
}

void InitialiserUniteEnvoiBaseAssistance() {
  TracerModule("Initialisation du module EnvoiBaseAssistance.");
}

void FinaliserUniteEnvoiBaseAssistance() {
  TracerModule("Finalisation du module EnvoiBaseAssistance.");
  GEnvois.clear();
}

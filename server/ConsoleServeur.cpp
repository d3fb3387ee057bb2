/*
 * Answers the base's lifecycle by forwarding each request to the main form, to the data server
 * reached through that form, or to the globals' sheet. The object holds just the two references,
 * so its answers reflect their state at the time of the call. The journal's timer lives in the
 * sheet: the constructor gives it its routine, `ProgrammerTimerJournal` arms it, and
 * `FermerJournalModifications` stops it along with the journal.
 */
#include "server/ConsoleServeur.h"

#include "base/JournalModifications.h"
#include "base/OuvertureBase.h"
#include "network/VxServeurDonnees.h"
#include "runtime/Registre.h"
#include "runtime/Xi.h"
#include "server/FicheGlobales.h"
#include "server/FormServeurPrincipal.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"

TConsoleServeur::TConsoleServeur(TFormServeurPrincipalNouveau& Form, TFicheGlobales& Fiche)
    : FForm(Form), FFiche(Fiche) {
  // The lambda captures nothing, so the routine left in the sheet doesn't depend on this console's
  // lifetime.
  FFiche.SetSurTimerJournal([] { JournalModifications().ArreterJournal(); });
}

void TConsoleServeur::RetrouverUtilisateurCourant() {
  TrouverUtilisateurParCode(CodeUtilisateurCourant.Texte());
}

void TConsoleServeur::EnregistrerBaseDuProfil(const std::string& NomBase) {
  // Written now, the base given for this run would reach the controller after the planning's own
  // and come back in its broadcast, from which later writes of the profile start.
  if (FForm.OuvertureBaseImposee) return;
  // The lookup below moves the table's current record, so the position is pushed here and must be
  // popped on every path, including when no profile is found.
  XiEmpiler(TableProfilsServeurs);
  if (NumeroProfilCourant != 0 && TrouverProfilServeurParNumero(NumeroProfilCourant)) {
    // The file name is changed on a copy, which is what gets sent; the record in the table isn't
    // edited here.
    TypeProfilServeur Profil = *TableProfilsServeurs;
    Profil.SetFichierBase(NomBase);
    EnregistrerProfilServeurDistant(Profil);
  }
  XiDepiler(TableProfilsServeurs);
}

std::string TConsoleServeur::NomBaseServeur() {
  return FForm.ServeurDonnees().NomBase();
}

void TConsoleServeur::DefinirBaseServeur(const std::string& NomBase, bool Active) {
  FForm.ServeurDonnees().SetNomBase(NomBase);
  FForm.ServeurDonnees().SetBaseChargee(Active);
}

bool TConsoleServeur::ServeurActif() {
  return FForm.ServeurDonnees().Actif();
}

bool TConsoleServeur::ModeExclusif() {
  return FForm.ServeurDonnees().ModeExclusif();
}

void TConsoleServeur::DefinirFichierTyx(bool Charge, const std::string& NomFichier, const std::string& Repertoire) {
  FFiche.FichierTyx.SetRepertoire(Repertoire);
  FFiche.FichierTyx.SetNomFichier(NomFichier);
  FFiche.FichierTyx.SetCharge(Charge);
}

bool TConsoleServeur::BaseAEnregistrer() {
  return FFiche.BaseAEnregistrer();
}

void TConsoleServeur::MarquerBaseNonModifiee() {
  FFiche.MarquerBaseNonModifiee();
}

void TConsoleServeur::MemoriserBaseRecente(const std::string& Chemin) {
  MemoriserBase(Chemin);
}

void TConsoleServeur::RafraichirMenusBasesRecentes() {
  FForm.Affichage().RafraichirMenusBasesRecentes();
}

void TConsoleServeur::ProgrammerSauvegarde() {
  FForm.ProgrammerSauvegarde();
}

void TConsoleServeur::ProgrammerArchivage() {
  FForm.ProgrammerArchivage();
}

void TConsoleServeur::ProgrammerClotureAuto() {
  FFiche.ProgrammerClotureAuto();
}

bool TConsoleServeur::CommandeEnregistrer() {
  return SauverBase(false);
}

void TConsoleServeur::FermerJournalModifications() {
  JournalModifications().FermerJournal();
  FFiche.TimerJournal().Arreter();
}

void TConsoleServeur::ProgrammerTimerJournal(uint32_t Millisecondes) {
  // Stopping first makes a new delay replace the pending one, and a delay of 0 simply leaves the
  // timer stopped.
  FFiche.TimerJournal().Arreter();
  if (Millisecondes != 0) FFiche.TimerJournal().Demarrer(Millisecondes, false);
}

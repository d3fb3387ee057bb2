// The client/server security parameters: how hard the server defends itself against hostile peers.
//
// A security level (1 to 4) sets the black list's scores and delays and the presence limiter's
// limits; two options and address ranges of several kinds complete it. All of it is one line of
// text kept in "serveur.txt" in the server's state folder (platform/Emplacements.h):
//
//   version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;
//   IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdressePrivilegiee:;
//   IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseClient;
//
// (one line in the file). Items end with ";" and are read up to the first empty one; words other than
// "IP", "BOOLEAN" and "NiveauSecurite" are ignored.
//
// A text is applied whole or not at all: `Appliquer` reads and checks every item first, and on the
// first fault raises the conversion error naming the item, with nothing changed (text, file, lists,
// level); a text holding a line end is refused the same way, since the file keeps one line. Only
// then is the file replaced at once (a temporary file renamed over it) and the new lists and level
// put in force. A text whose first item is not "version 1.0" is left aside: it changes nothing,
// raises nothing, and the fact is traced.
//
// One object exists, `ParametreSecuriteClientServeur`, made when its unit starts. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "network/BlackListageClientServeur.h"
#include "network/LimitationDemandeDePresence.h"

class TTraceSimple;

enum TypeNiveauSecurite : int32_t {
  NS_Desactive = 1,
  NS_Faible = 2,
  NS_Moyen = 3,
  NS_Eleve = 4,
};

class TClassParametreSecuriteClientServeur {
 public:
  // Level 3, GererParInterdiction 1, FiltrageDesApplications 0, Texte := TexteParDefaut; nothing
  // attached, nothing written.
  TClassParametreSecuriteClientServeur();
  TClassParametreSecuriteClientServeur(const TClassParametreSecuriteClientServeur&) = delete;
  TClassParametreSecuriteClientServeur& operator=(const TClassParametreSecuriteClientServeur&) = delete;

  TClassBlackListageClientServeur* BlackListage = nullptr;          // driven, not owned
  TClassLimitationDemandeDePresence* LimitationPresence = nullptr;  // driven, not owned
  std::string Texte;                                                // the parameters in force
  std::string NomFichier = "serveur.txt";                           // in the state folder
  std::string DossierJournal = "journaux";                          // of the connection journal
  std::string SousDossierJournal = "connexions_relais";
  uint8_t GererParInterdiction = 1;
  uint8_t FiltrageDesApplications = 0;
  int32_t NiveauSecurite = NS_Moyen;
  // Where a text left aside is reported; none when null. Not owned.
  TTraceSimple* Trace = nullptr;

  // Keeps both (either may be null), loads the ranges of the text in force into the black list and
  // applies the level to each.
  void Attacher(TClassBlackListageClientServeur* BlackListage, TClassLimitationDemandeDePresence* Limitation);
  // Reads the first line of the file into the text when the file exists, then applies the text in
  // every case. Lets the error of `Appliquer` out, and raises the stream error when the file cannot
  // be read or its first line exceeds LongueurMaximaleTexte.
  void Charger();
  // Applies a parameters text (see the top of this file). Raises EErreurConversion naming the first
  // faulty item, or EErreurFluxFichier when the file cannot be replaced; in both cases nothing has
  // changed. False when the text was left aside for its version; True when applied.
  bool Appliquer(const std::string& NouveauTexte);

  // "version 1.0;NiveauSecurite:<level>;" then TexteOptions.
  std::string TexteParDefaut() const;
  // "BOOLEAN:GererParInterdiction:<0|1>;BOOLEAN:FiltrageDesApplications:<0|1>;".
  std::string TexteOptions() const;

  // The level's settings into the black list (options first) and into the limiter, when attached.
  void AppliquerNiveauBlackListage();
  void AppliquerNiveauLimitationPresence();

  // The reports of the control panel: the limiter's saturation moments and the black list's
  // connected addresses and identified workstations; empty when not attached.
  std::string TexteDatesSaturation() const;
  std::string TexteIPPostesConnectes() const;
  std::string TextePostesConnectesIdentifies() const;

  // The kind a key name stands for; AdresseErreur for a name that is not one.
  static TypeGenreAdresseSecurite GenreAdresseDepuisNom(std::string_view Nom);

  // Appends a snapshot to the day's connection journal (users/JournalConnexions.h) in the state
  // folder; raises EErreurFluxFichier when a folder or the file cannot be created or written.
  void EcrireJournalConnexions() const;
  // Period of the journal, in milliseconds: 600000 at level 4, 1800000 otherwise.
  int32_t IntervalleJournalConnexions() const;
  // The journal is kept at levels 2, 3 and 4.
  bool JournalConnexionsActif() const;

  // Path of the parameters file: the state folder + NomFichier.
  std::string CheminFichier() const;

  // Longest parameters text read from the file.
  static constexpr size_t LongueurMaximaleTexte = 1 << 20;
};

// The one object, between the start and the end of its unit.
extern TClassParametreSecuriteClientServeur* ParametreSecuriteClientServeur;

void InitialiserUniteParametreSecuriteClientServeur();
void FinaliserUniteParametreSecuriteClientServeur();

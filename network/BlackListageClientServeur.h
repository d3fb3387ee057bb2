// Admission of peers by their IPv4 address: address lists and a black list with penalty scores.
//
// Two mechanisms decide together. The address lists are ranges of ten kinds loaded from the security
// parameters (users/ParametreSecuriteClientServeur.h): privileged addresses always get in, forbidden
// ones never, and the process kinds a peer announces can be held to their own ranges. The black list
// scores each address by category of fault ("Connexion", "Identification", "Authentification",
// "EchangeDonnées"): past a threshold the address is refused for a while, and its score falls back
// to a lower value when the refusal ends.
//
// Ages run on the monotonic clock of network/Horloge.h and are whole time stamps, so a row stamped
// just before midnight ages like any other; the time of day shown by the reports is the wall time
// of the row's last change. A range holds every address between its bounds compared as whole 32-bit
// values. Addresses are dotted texts at the interface; a text that is not four decimal numbers below
// 256 is never admitted and never scored.
//
// One object is owned by the data server's session component and shared with its TCP server.
// Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/DateHeure.h"

// The kinds of the address ranges, with the values of the security parameters' text.
enum TypeGenreAdresseSecurite : uint8_t {
  AdresseErreur = 0,  // a kind name that is not known
  AdresseAucune = 1,
  AdresseControlee = 2,
  AdressePrivilegiee = 3,
  AdresseInderdite = 4,
  AdresseServeur = 5,
  AdresseServeurHttp = 6,
  AdresseRelais = 7,
  AdresseServiceWeb = 8,
  AdresseClient = 9,
};
inline constexpr int NombreGenresAdresseSecurite = 10;

// An IPv4 address as one number, first octet in the high byte: whole addresses order as numbers.
using TypeAdresseIp = uint32_t;

// Splits a dotted text into an address. True only for four decimal numbers below 256, each of at
// least one digit, separated by exactly three dots; Adresse is untouched otherwise.
bool DecouperAdresseIp(std::string_view Texte, TypeAdresseIp& Adresse);
bool EstAdresseIpValide(std::string_view Texte);
// The dotted text of an address ("10.0.0.1").
std::string TexteAdresseIp(TypeAdresseIp Adresse);

class TClassBlackListageClientServeur {
 public:
  // The settings below at their creation values and every table empty.
  TClassBlackListageClientServeur();
  TClassBlackListageClientServeur(const TClassBlackListageClientServeur&) = delete;
  TClassBlackListageClientServeur& operator=(const TClassBlackListageClientServeur&) = delete;

  // Settings, set by the security level. Created with the values of the middle level (3), so that
  // a black list used before any level is applied does not refuse an address on its first report.
  bool GererParInterdiction = true;         // True: all but the forbidden; False: privileged, controlled
  bool FiltrageDesApplications = false;     // hold announced process kinds to their ranges
  bool Desactive = false;                   // nothing is black-listed; every report resets the score
  uint32_t Limite = 1000;                   // most score rows kept
  uint32_t SeuilIp = 300;                   // score at which an address is black-listed
  uint32_t ScoreApresBlacklistageIp = 200;  // score given back when a black-listing ends
  TypeDateHeure DureeBlacklistageIp;        // how long an address stays refused (59 s)
  TypeDateHeure DureeBlacklistageNom;       // the refusal duration told to a refused peer (59 s)
  TypeDateHeure DureePurge;                 // age after which a score row is forgotten (31 min)
  std::string Separateur = ";";             // separator of the text reports

  // Inserts the category, or changes it when the name is known. Names are kept to 200 bytes.
  void DefinirCategorie(std::string_view Nom, uint8_t Octet1, uint8_t Octet2, int32_t Penalite,
                        int32_t Bonus);
  // Scores the address with the category's penalty (Penaliser) or bonus; an unknown category or an
  // invalid address does nothing.
  void Signaler(std::string_view Categorie, std::string_view AdresseIp, bool Penaliser);
  // Adds (Penaliser) or removes Points from the address's score, creating its row when missing;
  // the score stays within 0 .. 2^32 - 1. A privileged address, or any address while Desactive, has
  // its score reset instead. A black-listed row is left as it is until its black-listing ends.
  // Each black-listing writes one warning to the operator log: the address, its score and count.
  void Noter(TypeAdresseIp Adresse, bool Penaliser, int32_t Points);

  // Whether a peer at this address may talk to the server (the lists first, then the black list).
  bool AdresseAutorisee(std::string_view AdresseIp);
  // Whether the address may announce a process of this kind; always True without
  // FiltrageDesApplications.
  bool AdresseAutoriseePourGenre(std::string_view AdresseIp, TypeGenreAdresseSecurite Genre);
  bool AdresseServeurAutorisee(std::string_view AdresseIp) {
    return AdresseAutoriseePourGenre(AdresseIp, AdresseServeur);
  }
  bool AdresseServeurHttpAutorisee(std::string_view AdresseIp) {
    return AdresseAutoriseePourGenre(AdresseIp, AdresseServeurHttp);
  }
  bool AdresseRelaisAutorisee(std::string_view AdresseIp) {
    return AdresseAutoriseePourGenre(AdresseIp, AdresseRelais);
  }
  bool AdresseServiceWebAutorisee(std::string_view AdresseIp) {
    return AdresseAutoriseePourGenre(AdresseIp, AdresseServiceWeb);
  }
  bool AdresseClientAutorisee(std::string_view AdresseIp) {
    return AdresseAutoriseePourGenre(AdresseIp, AdresseClient);
  }

  // Whether the address lies in a range of the kind. Kinds 2 and 4 follow GererParInterdiction:
  // the one it does not use holds every address.
  bool DansListe(TypeAdresseIp Adresse, TypeGenreAdresseSecurite Genre) const;
  // Adds the range between two dotted addresses (in either order) to the kind; False, and nothing
  // added, when either text is not a valid address.
  bool AjouterPlage(std::string_view De, std::string_view A, TypeGenreAdresseSecurite Genre);
  // Links kind Y to kind X: with FiltrageDesApplications, an address in X's list may not announce a
  // process of kind Y when Y is AdresseClient.
  void AjouterLien(TypeGenreAdresseSecurite GenreX, TypeGenreAdresseSecurite GenreY);
  // Drops every range and link; the scores stay.
  void ViderListes();

  // Whether the address is black-listed now. Forgets the oldest score row when it is older than
  // DureePurge, and ends the address's black-listing when DureeBlacklistageIp has passed (its score
  // then becomes ScoreApresBlacklistageIp).
  bool EstBlackListee(TypeAdresseIp Adresse);

  // Reports, rows oldest first. Texte: per address its state, address, time, suspicions, score,
  // each followed by Separateur.
  void TexteAdresses(std::string& Texte) const;
  void HtmlAdresses(std::string& Texte) const;
  // Identified workstations: the system records no identification, so the text is empty and the
  // table has its heading row only.
  void TextePostes(std::string& Texte) const;
  void HtmlPostes(std::string& Texte) const;

  // What the tables hold, for the control panel and the tests.
  struct TypeCategorie {
    int32_t Penalite = 0;
    int32_t Bonus = 0;
    uint8_t Octet1 = 0;  // stored, never read
    uint8_t Octet2 = 0;
  };
  struct TypeScoreAdresse {
    TypeAdresseIp Adresse = 0;
    bool Blackliste = false;
    uint32_t Score = 0;
    int32_t NbSuspicions = 0;
    int64_t Instant = 0;      // monotonic milliseconds of the last change: ages
    TypeDateHeure Heure = 0;  // wall date and time of the last change: reports
  };
  struct TypePlage {
    TypeAdresseIp De;
    TypeAdresseIp A;
    TypeGenreAdresseSecurite Genre;
  };
  const TypeCategorie* Categorie(std::string_view Nom) const;
  // The address's row, null when it has none.
  const TypeScoreAdresse* Score(TypeAdresseIp Adresse) const;
  size_t NombreScores() const { return FScores.size(); }
  const std::vector<TypePlage>& Plages() const { return FPlages; }
  const std::vector<std::pair<TypeGenreAdresseSecurite, TypeGenreAdresseSecurite>>& Liens() const {
    return FLiens;
  }

 private:
  using TypeListeScores = std::list<TypeScoreAdresse>;

  bool DansPlages(TypeAdresseIp Adresse, TypeGenreAdresseSecurite Genre) const;
  // Stamps the row now and moves it last: rows stay in the order of their last change.
  void Horodater(TypeListeScores::iterator Ligne);
  void Oublier(TypeListeScores::iterator Ligne);
  static int64_t Millisecondes(TypeDateHeure Duree);

  std::map<std::string, TypeCategorie, std::less<>> FCategories;
  TypeListeScores FScores;  // oldest change first
  std::unordered_map<TypeAdresseIp, TypeListeScores::iterator> FScoresParAdresse;
  std::vector<TypePlage> FPlages;
  std::vector<std::pair<TypeGenreAdresseSecurite, TypeGenreAdresseSecurite>> FLiens;  // (X, Y)
};

void InitialiserUniteBlackListageClientServeur();
void FinaliserUniteBlackListageClientServeur();

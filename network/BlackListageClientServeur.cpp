/*
 * Decides whether a peer's IPv4 address is admitted, from address ranges and from a penalty score
 * held per address. Faults enter through Signaler, which turns a category name and a dotted text
 * into points for Noter; admission questions go through AdresseAutorisee, which tries the ranges
 * before EstBlackListee. Score rows sit in a list ordered by last change, with a map from address
 * to list iterator, and the two must change together. Asking whether an address is black-listed
 * also does the upkeep: it can drop an old row or end a refusal that has run out.
 */
#include "network/BlackListageClientServeur.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "network/Horloge.h"
#include "runtime/JournalOperateur.h"
#include "runtime/Unites.h"

namespace {

// Longest category name kept, as the category table stored it.
constexpr size_t LongueurNomCategorie = 200;

}  // namespace

bool DecouperAdresseIp(std::string_view Texte, TypeAdresseIp& Adresse) {
  TypeAdresseIp Resultat = 0;
  size_t i = 0;
  for (int Octet = 0; Octet < 4; ++Octet) {
    if (Octet > 0) {
      if (i >= Texte.size() || Texte[i] != '.') return false;
      ++i;
    }
    const size_t Debut = i;
    uint32_t Valeur = 0;
    // Leading zeros are digits like any other; the value is checked as it grows.
    while (i < Texte.size() && Texte[i] >= '0' && Texte[i] <= '9') {
      // Valeur is at most 255 before this line, so it reaches at most 2559 and cannot overflow
      // however long the text is. "256" grows as 2, 25, 256 and stops there.
      Valeur = Valeur * 10 + static_cast<uint32_t>(Texte[i] - '0');
      if (Valeur > 255) return false;
      ++i;
    }
    // No digit was read, as between the dots of "1..2.3".
    if (i == Debut) return false;
    Resultat = (Resultat << 8) | Valeur;
  }
  // Anything after the fourth number, even a space or a dot, refuses the text.
  if (i != Texte.size()) return false;
  Adresse = Resultat;
  return true;
}

bool EstAdresseIpValide(std::string_view Texte) {
  // Left unset on purpose: the value is discarded, and DecouperAdresseIp writes it only on
  // success.
  TypeAdresseIp Adresse;
  return DecouperAdresseIp(Texte, Adresse);
}

std::string TexteAdresseIp(TypeAdresseIp Adresse) {
  return std::to_string(Adresse >> 24) + '.' + std::to_string((Adresse >> 16) & 0xFF) + '.' +
         std::to_string((Adresse >> 8) & 0xFF) + '.' + std::to_string(Adresse & 0xFF);
}

TClassBlackListageClientServeur::TClassBlackListageClientServeur()
    : DureeBlacklistageIp(EncoderHeure(0, 0, 59, 0)),
      DureeBlacklistageNom(EncoderHeure(0, 0, 59, 0)),
      DureePurge(EncoderHeure(0, 31, 0, 0)) {}

// Durations are fractions of a day, so 59 s is 59/86400 and comes back as 59000 ms. Rounding
// matters because such a fraction is rarely exact in binary, and truncation could lose a
// millisecond.
int64_t TClassBlackListageClientServeur::Millisecondes(TypeDateHeure Duree) {
  const double Valeur = Duree * 86400000.0;
  if (!(Valeur > 0)) return 0;  // negative or NaN
  // The bound lies just under 2^63, so llround never receives a value, infinity included, that an
  // int64_t cannot hold.
  if (Valeur >= 9.0e18) return std::numeric_limits<int64_t>::max();
  return std::llround(Valeur);
}

void TClassBlackListageClientServeur::DefinirCategorie(std::string_view Nom, uint8_t Octet1, uint8_t Octet2,
                                                       int32_t Penalite, int32_t Bonus) {
  // The name is cut exactly as Categorie cuts it; otherwise a long name could be stored but never
  // found. Two names with the same first 200 bytes are one category.
  TypeCategorie& Categorie = FCategories[std::string(Nom.substr(0, LongueurNomCategorie))];
  Categorie = {Penalite, Bonus, Octet1, Octet2};
}

const TClassBlackListageClientServeur::TypeCategorie* TClassBlackListageClientServeur::Categorie(
    std::string_view Nom) const {
  const auto Trouvee = FCategories.find(Nom.substr(0, LongueurNomCategorie));
  return Trouvee == FCategories.end() ? nullptr : &Trouvee->second;
}

void TClassBlackListageClientServeur::Signaler(std::string_view NomCategorie, std::string_view AdresseIp,
                                               bool Penaliser) {
  const TypeCategorie* Trouvee = Categorie(NomCategorie);
  TypeAdresseIp Adresse;
  if (!Trouvee || !DecouperAdresseIp(AdresseIp, Adresse)) return;
  Noter(Adresse, Penaliser, Penaliser ? Trouvee->Penalite : Trouvee->Bonus);
}

const TClassBlackListageClientServeur::TypeScoreAdresse* TClassBlackListageClientServeur::Score(
    TypeAdresseIp Adresse) const {
  const auto Trouve = FScoresParAdresse.find(Adresse);
  return Trouve == FScoresParAdresse.end() ? nullptr : &*Trouve->second;
}

void TClassBlackListageClientServeur::Horodater(TypeListeScores::iterator Ligne) {
  IHorlogeReseau& Horloge = HorlogeReseau();
  Ligne->Instant = Horloge.MillisecondesMonotones();
  Ligne->Heure = Horloge.DateHeureCourante();
  // splice relinks the node without copying it, so the iterator kept in FScoresParAdresse stays
  // valid. Both the purge and the size limit rely on the front row being the oldest.
  FScores.splice(FScores.end(), FScores, Ligne);
}

void TClassBlackListageClientServeur::Oublier(TypeListeScores::iterator Ligne) {
  // The map entry goes first because its key is read from the row, which the next line destroys.
  FScoresParAdresse.erase(Ligne->Adresse);
  FScores.erase(Ligne);
}

// Finds or creates the row, then resets it, scores it or leaves it alone. With SeuilIp at 300, two
// penalties of 150 give 150, then 300, and the second one black-lists the address. A row already
// black-listed is not stamped again, so further reports do not prolong the refusal. A bonus on a
// new row leaves its score at 0.
void TClassBlackListageClientServeur::Noter(TypeAdresseIp Adresse, bool Penaliser, int32_t Points) {
  auto Trouve = FScoresParAdresse.find(Adresse);
  const bool Nouvelle = Trouve == FScoresParAdresse.end();
  TypeListeScores::iterator Ligne;
  if (Nouvelle) {
    FScores.push_back(TypeScoreAdresse{});
    Ligne = std::prev(FScores.end());
    Ligne->Adresse = Adresse;
    FScoresParAdresse.emplace(Adresse, Ligne);
  } else {
    Ligne = Trouve->second;
  }

  // The reset clears the score and the state but keeps NbSuspicions.
  if (Desactive || DansListe(Adresse, AdressePrivilegiee)) {
    Ligne->Score = 0;
    Ligne->Blackliste = false;
    Horodater(Ligne);
  } else if (Nouvelle || !Ligne->Blackliste) {
    // Scores are unsigned: the arithmetic saturates at both ends instead of wrapping.
    int64_t Score = Nouvelle ? 0 : Ligne->Score;
    if (Penaliser)
      Score += Points;
    else if (!Nouvelle)
      Score -= Points;
    // The 64-bit sum of a 32-bit score and 32-bit points cannot overflow before it is clamped: a
    // score of 100 less a bonus of 150 is -50, stored as 0.
    Ligne->Score = static_cast<uint32_t>(std::clamp<int64_t>(Score, 0, std::numeric_limits<uint32_t>::max()));
    if (Ligne->Score >= SeuilIp) {
      Ligne->Blackliste = true;
      // Counts black-listings, not reports.
      ++Ligne->NbSuspicions;
      // The operator sees who is put aside and why, never what the peer sent.
      EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement,
                             "Adresse IP " + TexteAdresseIp(Adresse) + " en black-liste (score " +
                                 std::to_string(Ligne->Score) + ", suspicions " +
                                 std::to_string(Ligne->NbSuspicions) + ")");
    }
    // For a row just black-listed, this stamp is the start of the refusal that EstBlackListee
    // measures.
    Horodater(Ligne);
  }

  // Only a new row can make the list longer. It has just been stamped and is last, so the rows
  // unchanged for longest go first. The loop also catches up when Limite has been lowered since
  // the last insertion.
  if (Nouvelle)
    while (FScores.size() > Limite) Oublier(FScores.begin());
}

bool TClassBlackListageClientServeur::DansPlages(TypeAdresseIp Adresse,
                                                 TypeGenreAdresseSecurite Genre) const {
  for (const TypePlage& Plage : FPlages)
    if (Plage.Genre == Genre && Plage.De <= Adresse && Adresse <= Plage.A) return true;
  return false;
}

bool TClassBlackListageClientServeur::DansListe(TypeAdresseIp Adresse, TypeGenreAdresseSecurite Genre) const {
  if (Genre == AdresseControlee && GererParInterdiction) return true;
  if (Genre == AdresseInderdite && !GererParInterdiction) return true;
  return DansPlages(Adresse, Genre);
}

bool TClassBlackListageClientServeur::AdresseAutorisee(std::string_view AdresseIp) {
  TypeAdresseIp Adresse;
  if (!DecouperAdresseIp(AdresseIp, Adresse)) return false;
  // A privileged address returns before EstBlackListee, so its score is not consulted.
  if (DansListe(Adresse, AdressePrivilegiee)) return true;
  if (GererParInterdiction) return !DansListe(Adresse, AdresseInderdite) && !EstBlackListee(Adresse);
  return DansListe(Adresse, AdresseControlee) && !EstBlackListee(Adresse);
}

bool TClassBlackListageClientServeur::AdresseAutoriseePourGenre(std::string_view AdresseIp,
                                                                TypeGenreAdresseSecurite Genre) {
  if (!FiltrageDesApplications) return true;
  TypeAdresseIp Adresse;
  if (!DecouperAdresseIp(AdresseIp, Adresse)) return false;
  // The first two kinds need a range of their own: with none loaded, no address may announce them.
  // AdresseClient works the other way round, admitted unless a linked list holds the address.
  switch (Genre) {
    case AdresseServeurHttp:
    case AdresseServiceWeb:
      return DansListe(Adresse, Genre);
    case AdresseClient:
      // DansListe answers True for the kind GererParInterdiction leaves unused, so a link from
      // that kind to AdresseClient refuses every client.
      for (const auto& [GenreX, GenreY] : FLiens)
        if (GenreY == AdresseClient && DansListe(Adresse, GenreX)) return false;
      return true;
    default:
      return true;
  }
}

bool TClassBlackListageClientServeur::AjouterPlage(std::string_view De, std::string_view A,
                                                   TypeGenreAdresseSecurite Genre) {
  TypeAdresseIp Bas;
  TypeAdresseIp Haut;
  if (!DecouperAdresseIp(De, Bas) || !DecouperAdresseIp(A, Haut)) return false;
  // DansPlages needs De <= A; a range stored reversed would match nothing.
  if (Bas > Haut) std::swap(Bas, Haut);
  FPlages.push_back({Bas, Haut, Genre});
  return true;
}

void TClassBlackListageClientServeur::AjouterLien(TypeGenreAdresseSecurite GenreX,
                                                  TypeGenreAdresseSecurite GenreY) {
  FLiens.emplace_back(GenreX, GenreY);
}

// Until ranges are added again, GererParInterdiction decides what empty lists mean: when True,
// valid addresses pass unless black-listed; when False, none passes.
void TClassBlackListageClientServeur::ViderListes() {
  FPlages.clear();
  FLiens.clear();
}

bool TClassBlackListageClientServeur::EstBlackListee(TypeAdresseIp Adresse) {
  if (Desactive) return false;
  const int64_t Maintenant = HorlogeReseau().MillisecondesMonotones();
  // The front row is the oldest, so testing it alone is enough; at most one row goes per call.
  // This runs before the lookup because it may remove the very row being asked about.
  if (!FScores.empty() && Maintenant - FScores.front().Instant > Millisecondes(DureePurge))
    Oublier(FScores.begin());
  const auto Trouve = FScoresParAdresse.find(Adresse);
  if (Trouve == FScoresParAdresse.end() || !Trouve->second->Blackliste) return false;
  const TypeListeScores::iterator Ligne = Trouve->second;
  // An age equal to the duration still refuses: with 59 s, 59000 ms is refused and 59001 ms ends
  // it.
  if (Maintenant - Ligne->Instant <= Millisecondes(DureeBlacklistageIp)) return true;
  Ligne->Blackliste = false;
  // With the creation values the score restarts at 200, so 100 more points black-list the address
  // again instead of 300.
  Ligne->Score = ScoreApresBlacklistageIp;
  Horodater(Ligne);
  return false;
}

// The last field also ends with Separateur and no line break parts the rows, so a reader must
// count five fields per address.
void TClassBlackListageClientServeur::TexteAdresses(std::string& Texte) const {
  Texte.clear();
  for (const TypeScoreAdresse& Ligne : FScores) {
    Texte += Ligne.Blackliste ? "En Black-Liste" : "No Black-Liste";
    Texte += Separateur;
    Texte += TexteAdresseIp(Ligne.Adresse);
    Texte += Separateur;
    Texte += FormaterDateHeure("tt", Ligne.Heure);
    Texte += Separateur;
    Texte += std::to_string(Ligne.NbSuspicions);
    Texte += Separateur;
    Texte += std::to_string(Ligne.Score);
    Texte += Separateur;
  }
}

void TClassBlackListageClientServeur::HtmlAdresses(std::string& Texte) const {
  Texte =
      "<TABLE cellspacing=\"0\" cellpadding=\"0\">"
      "<TR align=center>"
      "<TD class=titre width=74px>Heure</TD>"
      "<TD class=titre width=100px>IP</TD>"
      "<TD class=titre width=34px>Etat</TD>"
      "<TD class=titreborddroit width=48px>Nb. sus.</TD>"
      "</TR>";
  for (const TypeScoreAdresse& Ligne : FScores) {
    Texte += "<TR><TD class=contenubordgauche>";
    Texte += FormaterDateHeure("tt", Ligne.Heure);
    Texte += "</TD><TD class=contenu>";
    Texte += TexteAdresseIp(Ligne.Adresse);
    // Each fragment closes the cell before it and opens the next, so both branches must begin with
    // the closing tag of the address cell.
    Texte += Ligne.Blackliste ? "</TD><TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S"
                              : "</TD><TD class=contenu>&nbsp;";
    Texte += "</TD><TD align=\"center\" class=contenuborddroit>";
    Texte += std::to_string(Ligne.NbSuspicions);
    Texte += "</TD></TR>";
  }
  Texte += "</TABLE>";
}

void TClassBlackListageClientServeur::TextePostes(std::string& Texte) const {
  // The caller's string may still hold an earlier report.
  Texte.clear();
}

void TClassBlackListageClientServeur::HtmlPostes(std::string& Texte) const {
  Texte =
      "<TABLE cellspacing=\"0\" cellpadding=\"0\">"
      "<TR>"
      "<TD class=titre width=74px>Heure</TD>"
      "<TD class=titre width=120px>identification</TD>"
      "<TD class=titre width=100px>Der.IP</TD>"
      "<TD class=titre width=45px>Nb IP</TD>"
      "<TD class=titre width=33px>Etat</TD>"
      "<TD class=titreborddroit width=47px>Nb. sus.</TD>"
      "</TR>"
      "</TABLE>";
}

// The unit has no global state to set up or release; both functions just leave a trace.
void InitialiserUniteBlackListageClientServeur() {
  TracerModule("Initialisation du module BlackListageClientServeur.");
}

void FinaliserUniteBlackListageClientServeur() {
  TracerModule("Finalisation du module BlackListageClientServeur.");
}

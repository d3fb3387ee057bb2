/*
 * Reads, checks, stores and puts in force the security settings held in one line of text. The text
 * is first parsed into a plain structure, so a faulty item raises before the file or the object
 * changes; then the file is replaced, then the fields, and last the attached black list and
 * presence limiter. Level and options live in the object and are pushed to the two attached
 * objects, each of which may be missing. Attaching later replays the text in force, so loading and
 * attaching can come in either order. The same object also composes the connection reports and
 * writes the journal.
 */
#include "users/ParametreSecuriteClientServeur.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "network/Horloge.h"
#include "platform/Descripteur.h"
#include "platform/Emplacements.h"
#include "platform/FichierPropre.h"
#include "platform/FluxFichier.h"
#include "runtime/ErreurConversion.h"
#include "runtime/Flux.h"
#include "runtime/TraceSimple.h"
#include "runtime/Unites.h"
#include "runtime/VxDirectory.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"
#include "users/JournalConnexions.h"

TClassParametreSecuriteClientServeur* ParametreSecuriteClientServeur = nullptr;

namespace {

// Owns the object; the global pointer above only refers to it and is set and cleared with it.
std::unique_ptr<TClassParametreSecuriteClientServeur> ParametreUnique;

constexpr std::string_view Version = "version 1.0";

// Indexed by the numeric value of the kind, so the order here must follow the enumeration. Names
// are compared letter for letter with those in a text, so changing a spelling makes a text that
// carries the former one be refused.
constexpr std::string_view NomsGenres[NombreGenresAdresseSecurite] = {
    "",
    "ParametreSecuriteClientServeur_Aucune",
    "ParametreSecuriteClientServeur_AdresseControlee",
    "ParametreSecuriteClientServeur_AdressePrivilegiee",
    "ParametreSecuriteClientServeur_AdresseInderdite",
    "ParametreSecuriteClientServeur_AdresseServeur",
    "ParametreSecuriteClientServeur_AdresseServeurHttp",
    "ParametreSecuriteClientServeur_AdresseRelais",
    "ParametreSecuriteClientServeur_AdresseServiceWeb",
    "ParametreSecuriteClientServeur_AdresseClient",
};

// The text up to the first separator; Reste keeps what follows it. Without a separator the whole
// text is the item and nothing is left.
std::string_view Couper(std::string_view& Reste, char Separateur) {
  // With "a:b:c" the item is "a" and "b:c" is left; cutting an exhausted text gives an empty item,
  // which is how a missing field shows itself. Both results are views into the caller's text,
  // which must outlive them.
  const size_t Position = Reste.find(Separateur);
  const std::string_view Item = Reste.substr(0, Position);
  Reste = Position == std::string_view::npos ? std::string_view() : Reste.substr(Position + 1);
  return Item;
}

// A whole text of decimal digits (a leading "-" allowed) that fits in 64 bits.
std::optional<int64_t> Entier(std::string_view Texte) {
  int64_t Valeur;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Valeur);
  // The end must be reached as well: for "3x" the conversion succeeds with 3 but stops before "x",
  // and the text is refused. A number too large for 64 bits comes back as an error.
  if (Texte.empty() || Erreur != std::errc() || Fin != Texte.data() + Texte.size()) return std::nullopt;
  return Valeur;
}

[[noreturn]] void Refuser(std::string_view Item, std::string_view Raison) {
  // The item comes from a file: its length in the message is bounded.
  constexpr size_t Longueur = 200;
  std::string Cite(Item.substr(0, Longueur));
  if (Item.size() > Longueur) Cite += "...";
  throw EErreurConversion(
      "Param\xE8"
      "tres de s\xE9"
      "curit\xE9 : l'\xE9"
      "l\xE9"
      "ment \"" +
      Cite + "\" " + std::string(Raison) + ".");
}

// What a parameters text asks for, read and checked before anything changes.
struct TypeParametresLus {
  // An empty optional means that the text does not mention the setting, and Appliquer then keeps
  // the value in force. When a setting is repeated, the last item wins.
  std::optional<int32_t> Niveau;
  std::optional<uint8_t> GererParInterdiction;
  std::optional<uint8_t> FiltrageDesApplications;
  struct TypePlageLue {
    std::string De;
    std::string A;
    TypeGenreAdresseSecurite Genre;
  };
  // Unlike the settings above, ranges and links are not merged with earlier ones: a text without
  // any leaves the black list's lists empty.
  std::vector<TypePlageLue> Plages;
  std::vector<std::pair<TypeGenreAdresseSecurite, TypeGenreAdresseSecurite>> Liens;
};

TypeGenreAdresseSecurite GenreConnu(std::string_view Item, std::string_view Nom) {
  const TypeGenreAdresseSecurite Genre = TClassParametreSecuriteClientServeur::GenreAdresseDepuisNom(Nom);
  // The whole item is passed along only for the message, so that the reader of the error can find
  // the place in the text.
  if (Genre == AdresseErreur)
    Refuser(Item, "nomme un genre d'adresse inconnu (\"" + std::string(Nom.substr(0, 64)) + "\")");
  return Genre;
}

void LireAdresse(std::string_view Item, std::string_view Reste, TypeParametresLus& Lus) {
  const std::string_view De = Couper(Reste, ':');
  const std::string_view A = Couper(Reste, ':');
  const std::string_view Genre = Couper(Reste, ':');
  const std::string_view SecondGenre = Couper(Reste, ':');
  // Two empty addresses mark a link between two kinds, and both names must then be known. In a
  // range the second kind is not looked at.
  if (De.empty() && A.empty()) {
    Lus.Liens.emplace_back(GenreConnu(Item, Genre), GenreConnu(Item, SecondGenre));
    return;
  }
  if (!EstAdresseIpValide(De) || !EstAdresseIpValide(A))
    Refuser(Item, "ne tient pas deux adresses IP valides");
  Lus.Plages.push_back({std::string(De), std::string(A), GenreConnu(Item, Genre)});
}

void LireOption(std::string_view Item, std::string_view Reste, TypeParametresLus& Lus) {
  const std::string_view Nom = Couper(Reste, ':');
  // Points to the field the name selects, so that the value is checked once for both options. An
  // unknown name returns before its value is looked at, which keeps a text with a foreign option
  // acceptable.
  std::optional<uint8_t>* Option = nullptr;
  if (Nom == "GererParInterdiction")
    Option = &Lus.GererParInterdiction;
  else if (Nom == "FiltrageDesApplications")
    Option = &Lus.FiltrageDesApplications;
  else
    return;  // an option this system does not know
  // All that follows the name must be the number: "1" is accepted, "1:0" is not.
  const std::optional<int64_t> Valeur = Entier(Reste);
  if (!Valeur || (*Valeur != 0 && *Valeur != 1)) Refuser(Item, "ne donne pas la valeur 0 ou 1");
  *Option = static_cast<uint8_t>(*Valeur);
}

// Reads the items after the version, up to the first empty one.
TypeParametresLus Lire(std::string_view Reste) {
  TypeParametresLus Lus;
  for (;;) {
    // An empty item comes either from the end of the text or from two separators in a row, and
    // whatever follows it is not read. A last item without its ";" still counts.
    const std::string_view Item = Couper(Reste, ';');
    if (Item.empty()) break;
    // Cut in a copy of the view, so that Item stays whole for the error messages.
    std::string_view Suite = Item;
    const std::string_view Mot = Couper(Suite, ':');
    if (Mot == "IP") {
      LireAdresse(Item, Suite, Lus);
    } else if (Mot == "BOOLEAN") {
      LireOption(Item, Suite, Lus);
    } else if (Mot == "NiveauSecurite") {
      const std::optional<int64_t> Niveau = Entier(Suite);
      // Checked on 64 bits before the narrowing below, so a huge number cannot wrap round into the
      // range 1 to 4.
      if (!Niveau || *Niveau < NS_Desactive || *Niveau > NS_Eleve)
        Refuser(Item, "ne donne pas un niveau de 1 \xE0 4");
      Lus.Niveau = static_cast<int32_t>(*Niveau);
    }
  }
  return Lus;
}

void ChargerListes(TClassBlackListageClientServeur& BlackListage, const TypeParametresLus& Lus) {
  // Emptied first, so that the lists hold what this text asks for and nothing from the one before.
  BlackListage.ViderListes();
  for (const auto& Plage : Lus.Plages) BlackListage.AjouterPlage(Plage.De, Plage.A, Plage.Genre);
  for (const auto& [GenreX, GenreY] : Lus.Liens) BlackListage.AjouterLien(GenreX, GenreY);
}

// The first line of the file, without its line end; std::nullopt when there is no file. The file
// rules who is barred and who is privileged: it is read only when no other account could have put
// it there or changed it (plateforme::RefusFichierReglages), never through a link.
std::optional<std::string> LirePremiereLigne(const std::string& Chemin) {
  plateforme::TypeEchecFichierPropre Echec;
  const plateforme::TDescripteur Fichier{plateforme::OuvrirFichierPropre(Chemin, O_RDONLY, 0, Echec)};
  if (Fichier.Fd < 0) {
    // Only a file that does not exist counts as absent. Other failures to open raise, so that a
    // file that is there but cannot be opened is not mistaken for a first start and replaced by
    // the current settings.
    if (Echec.Refus == plateforme::TypeRefusFichierPropre::RFP_Systeme && Echec.Code == ENOENT) return std::nullopt;
    throw EErreurFluxFichier("Impossible de lire \"" + Chemin + "\" : " + plateforme::TexteEchecFichierPropre(Chemin, Echec));
  }
  struct stat Etat {};
  // The state is taken from the open descriptor, not from the path, so the check concerns the very
  // file that is read below even if the path is given to another file meanwhile.
  if (::fstat(Fichier.Fd, &Etat) != 0) throw EErreurFluxFichier("Impossible de lire \"" + Chemin + "\".");
  if (const std::string Refus = plateforme::RefusFichierReglages(Chemin, Etat); !Refus.empty())
    throw EErreurFluxFichier("Param\xE8tres de s\xE9" "curit\xE9 refus\xE9s : " + Refus);
  std::string Ligne;
  char Tampon[4096];
  for (;;) {
    const ssize_t n = ::read(Fichier.Fd, Tampon, sizeof Tampon);
    // A signal can interrupt the read before any byte arrives; that is no failure, and the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EErreurFluxFichier("Impossible de lire \"" + Chemin + "\".");
    const std::string_view Lu(Tampon, static_cast<size_t>(n));
    const size_t Fin = Lu.find('\n');
    // When there is no line end in the block, Fin is npos, the largest size, and the minimum is
    // the whole block. Testing before the append keeps a file without line ends from filling
    // memory: a line of 1048576 bytes passes, one byte more raises.
    if (Ligne.size() + std::min(Fin, Lu.size()) > TClassParametreSecuriteClientServeur::LongueurMaximaleTexte)
      throw EErreurFluxFichier("La premi\xE8re ligne de \"" + Chemin + "\" est trop longue.");
    Ligne.append(Lu.substr(0, Fin));
    // Stops at the end of the file or at the first line end; bytes after it are dropped.
    if (n == 0 || Fin != std::string_view::npos) break;
  }
  // Appliquer ends the line with CR LF and refuses a text that holds a CR, so the one left before
  // the line feed has to go.
  if (!Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
  return Ligne;
}

}  // namespace

TClassParametreSecuriteClientServeur::TClassParametreSecuriteClientServeur() {
  // In the body: the text is made from the level and the options, declared after it.
  Texte = TexteParDefaut();
}

std::string TClassParametreSecuriteClientServeur::CheminFichier() const {
  // Plain concatenation: no separator is put between folder and name here.
  return plateforme::RepertoireEtat() + NomFichier;
}

std::string TClassParametreSecuriteClientServeur::TexteOptions() const {
  // std::to_string turns the one-byte options into the digits 0 or 1; added to the string directly
  // they would be taken as characters.
  return "BOOLEAN:GererParInterdiction:" + std::to_string(GererParInterdiction) +
         ";BOOLEAN:FiltrageDesApplications:" + std::to_string(FiltrageDesApplications) + ";";
}

std::string TClassParametreSecuriteClientServeur::TexteParDefaut() const {
  // Made from the fields as they are at the call. For a new object it gives "version
  // 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;".
  return std::string(Version) + ";NiveauSecurite:" + std::to_string(NiveauSecurite) + ";" + TexteOptions();
}

TypeGenreAdresseSecurite TClassParametreSecuriteClientServeur::GenreAdresseDepuisNom(std::string_view Nom) {
  // The comparison is exact, case included. A name that matches no entry scanned gives
  // AdresseErreur, which GenreConnu turns into a refusal of the whole text.
  for (int Genre = AdresseAucune; Genre < NombreGenresAdresseSecurite; ++Genre)
    if (Nom == NomsGenres[Genre]) return static_cast<TypeGenreAdresseSecurite>(Genre);
  return AdresseErreur;
}

void TClassParametreSecuriteClientServeur::Attacher(TClassBlackListageClientServeur* NouvelleBlackListage,
                                                    TClassLimitationDemandeDePresence* Limitation) {
  BlackListage = NouvelleBlackListage;
  LimitationPresence = Limitation;
  // The ranges of the text in force, should it have been applied before the black list was given.
  std::string_view Reste = Texte;
  // Couper also removes the version item, so that Lire starts at the first real one. With a null
  // black list nothing is parsed, and the ranges wait in Texte for a later call.
  if (BlackListage && Couper(Reste, ';') == Version) ChargerListes(*BlackListage, Lire(Reste));
  AppliquerNiveauBlackListage();
  AppliquerNiveauLimitationPresence();
}

void TClassParametreSecuriteClientServeur::Charger() {
  const std::string Chemin = CheminFichier();
  const std::optional<std::string> Ligne = LirePremiereLigne(Chemin);
  // Without a file the text in force is applied, which writes it out and so creates the file. A
  // file with an empty first line is another case: the empty text has no version and is left
  // aside, with the file untouched.
  Appliquer(Ligne ? *Ligne : Texte);
}

bool TClassParametreSecuriteClientServeur::Appliquer(const std::string& NouveauTexte) {
  std::string_view Reste = NouveauTexte;
  const std::string_view Premier = Couper(Reste, ';');
  // Tested before anything else is parsed, so faulty items in a text of another version raise
  // nothing.
  if (Premier != Version) {
    if (Trace)
      Trace->Tracer(
          "Param\xE8"
          "tres de s\xE9"
          "curit\xE9 laiss\xE9"
          "s de c\xF4"
          "t\xE9 : leur version \"" +
              std::string(Premier.substr(0, 64)) + "\" n'est pas \"" + std::string(Version) + "\".",
          1);
    return false;
  }
  // The file holds one line: a text that would break it would not be read back as applied.
  if (NouveauTexte.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    Refuser(NouveauTexte, "tient une fin de ligne");
  // The last step that can refuse the text. The result holds its own copies of the addresses, not
  // views.
  const TypeParametresLus Lus = Lire(Reste);

  const std::string Chemin = CheminFichier();
  std::string Motif;
  TDirectory::Creer(TPath::ExtraireRepertoire(Chemin));
  // The file is replaced before any field changes: if this fails, the object and the black list
  // still agree with the text in force. Mode 0644 lets other accounts read the file but not write
  // it.
  if (!plateforme::RemplacerFichier(Chemin, NouveauTexte + "\r\n", 0644, Motif))
    throw EErreurFluxFichier(
        "Impossible d'\xE9"
        "crire les param\xE8"
        "tres de s\xE9"
        "curit\xE9 : " +
        Motif);

  // When Charger found no file, NouveauTexte is Texte itself, and the assignment changes nothing.
  Texte = NouveauTexte;
  if (Lus.GererParInterdiction) GererParInterdiction = *Lus.GererParInterdiction;
  if (Lus.FiltrageDesApplications) FiltrageDesApplications = *Lus.FiltrageDesApplications;
  if (Lus.Niveau) NiveauSecurite = *Lus.Niveau;
  if (BlackListage) ChargerListes(*BlackListage, Lus);
  // Must follow the assignments above, since both calls read the level, and this one the options,
  // from the fields.
  AppliquerNiveauBlackListage();
  AppliquerNiveauLimitationPresence();
  return true;
}

void TClassParametreSecuriteClientServeur::AppliquerNiveauBlackListage() {
  if (!BlackListage) return;
  TClassBlackListageClientServeur& Liste = *BlackListage;
  // The options are copied before the level is looked at, so they reach the black list at level 1
  // too.
  Liste.GererParInterdiction = GererParInterdiction != 0;
  Liste.FiltrageDesApplications = FiltrageDesApplications != 0;
  // Level 1 sets only the switch and a purge delay of 59 minutes. Thresholds and categories keep
  // their former values until a higher level rewrites them.
  if (NiveauSecurite == NS_Desactive) {
    Liste.Desactive = true;
    Liste.DureePurge = EncoderHeure(0, 59, 0, 0);
    return;
  }
  struct TypeColonne {
    int Purge;  // minutes
    uint32_t Seuil;
    uint32_t ScoreApres;
    int Blacklistage;  // seconds
    uint32_t Limite;
    int32_t d;  // penalty of "Connexion", bonus of "Authentification"
  };
  static constexpr TypeColonne Colonnes[] = {
      {31, 500, 300, 59, 1000, 1},  // NS_Faible
      {31, 300, 200, 59, 1000, 1},  // NS_Moyen
      {11, 300, 200, 300, 500, 2},  // NS_Eleve
  };
  // NiveauSecurite is a public field, so a value set from outside may lie beyond the table; the
  // black list then keeps its former scores and delays.
  if (NiveauSecurite < NS_Faible || NiveauSecurite > NS_Eleve) return;
  // The table starts at level 2: level 3 takes index 1, which means a purge after 31 minutes, a
  // threshold of 300 and a blacklisting of 59 seconds.
  const TypeColonne& Colonne = Colonnes[NiveauSecurite - NS_Faible];
  Liste.Desactive = false;
  Liste.DureePurge = EncoderHeure(0, Colonne.Purge, 0, 0);
  Liste.SeuilIp = Colonne.Seuil;
  Liste.ScoreApresBlacklistageIp = Colonne.ScoreApres;
  // Split into minutes and seconds: 300 gives 5 minutes 0 seconds, 59 gives 0 minutes 59 seconds.
  Liste.DureeBlacklistageIp = EncoderHeure(0, Colonne.Blacklistage / 60, Colonne.Blacklistage % 60, 0);
  Liste.DureeBlacklistageNom = Liste.DureeBlacklistageIp;
  Liste.Limite = Colonne.Limite;
  // Among the four categories only "Connexion" and "Authentification" vary with the level, both
  // through d: 1 at levels 2 and 3, 2 at level 4.
  Liste.DefinirCategorie("Connexion", 0, 1, Colonne.d, 0);
  Liste.DefinirCategorie("Identification", 0, 1, 100, 0);
  Liste.DefinirCategorie("Authentification", 0, 1, 100, Colonne.d);
  Liste.DefinirCategorie(
      "EchangeDonn\xE9"
      "es",
      0, 1, 500, 0);
}

void TClassParametreSecuriteClientServeur::AppliquerNiveauLimitationPresence() {
  if (!LimitationPresence) return;
  struct TypeColonne {
    uint32_t MaxDemandes;
    uint32_t Refus;  // seconds
  };
  // Here level 1 has a row of its own, so the index is the level minus 1: level 3 gives 100
  // requests a second and a refusal of 20 seconds.
  static constexpr TypeColonne Colonnes[] = {{1000, 0}, {200, 5}, {100, 20}, {50, 30}};
  if (NiveauSecurite < NS_Desactive || NiveauSecurite > NS_Eleve) return;
  LimitationPresence->MaxDemandesParSeconde = Colonnes[NiveauSecurite - NS_Desactive].MaxDemandes;
  LimitationPresence->DureeSaturation = Colonnes[NiveauSecurite - NS_Desactive].Refus;
}

std::string TClassParametreSecuriteClientServeur::TexteDatesSaturation() const {
  std::string Resultat;
  if (LimitationPresence) LimitationPresence->TexteSaturations(Resultat);
  return Resultat;
}

std::string TClassParametreSecuriteClientServeur::TexteIPPostesConnectes() const {
  std::string Resultat;
  if (BlackListage) BlackListage->TexteAdresses(Resultat);
  return Resultat;
}

std::string TClassParametreSecuriteClientServeur::TextePostesConnectesIdentifies() const {
  std::string Resultat;
  if (BlackListage) BlackListage->TextePostes(Resultat);
  return Resultat;
}

void TClassParametreSecuriteClientServeur::EcrireJournalConnexions() const {
  const std::string Dossier =
      TPath::Combiner(TPath::Combiner(plateforme::RepertoireEtat(), DossierJournal), SousDossierJournal);
  // The clock is read once, so that the file's day and the time shown in the snapshot cannot fall
  // on either side of midnight.
  const TypeDateHeure Maintenant = HorlogeReseau().DateHeureCourante();
  AjouterAuJournalConnexions(Dossier, Maintenant,
                             InstantaneJournalConnexions(Maintenant, LimitationPresence, BlackListage));
}

int32_t TClassParametreSecuriteClientServeur::IntervalleJournalConnexions() const {
  // 10 minutes at level 4, 30 otherwise. Level 1 gets a period too, so the caller has to ask
  // JournalConnexionsActif whether to write at all.
  return NiveauSecurite == NS_Eleve ? 600000 : 1800000;
}

bool TClassParametreSecuriteClientServeur::JournalConnexionsActif() const {
  return NiveauSecurite >= NS_Faible && NiveauSecurite <= NS_Eleve;
}

void InitialiserUniteParametreSecuriteClientServeur() {
  TracerModule("Initialisation du module ParametreSecuriteClientServeur.");
  // The new object has its default settings; the file is read only when Charger is called.
  ParametreUnique = std::make_unique<TClassParametreSecuriteClientServeur>();
  ParametreSecuriteClientServeur = ParametreUnique.get();
}

void FinaliserUniteParametreSecuriteClientServeur() {
  TracerModule("Finalisation du module ParametreSecuriteClientServeur.");
  // Cleared before the object is destroyed, so the global pointer does not refer to a dead object.
  ParametreSecuriteClientServeur = nullptr;
  ParametreUnique.reset();
}

/*
 * Sends a mail with an HTML body and file attachments over SMTP, without blocking the caller for
 * the exchange. The free functions turn windows-1252 text into header and body forms that fit in
 * short ASCII lines. Connecter reads the settings, fills the sender and builds the transport;
 * Envoyer calls it when needed, checks the fields, opens the attachments, assembles the MIME text
 * in pieces and hands them to the transport. Refusals found on the way return False with the
 * reason in MessageErreur, while the result of the exchange itself comes later through the SurFin
 * routine. Deconnecter ends the connection, and the next Envoyer reads the settings again.
 */
#include "base/CourrierHTML.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "model/tables/FichiersBase.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/EntiteHtml.h"
#include "objectdb/localisation/FragmentHtml.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "platform/Cryptographie.h"
#include "platform/FluxFichier.h"
#include "platform/http/EnvoiSmtp.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"

namespace {

constexpr std::string_view Crlf = "\r\n";
// Texts are sent byte for byte under this name, so they must already be in this code page. The
// length of the name also counts in LongueurMotEncode: the 19 is 17 characters of opening and 2 of
// closing.
constexpr char Jeu[] = "windows-1252";
constexpr size_t LongueurSujet = 100;
// A quoted-printable line: 76 characters at most, the soft break's "=" included.
constexpr size_t LongueurLigneQP = 76;
// The text of an encoded word: 75 characters less "=?windows-1252?Q?" and "?=".
constexpr size_t LongueurMotEncode = 75 - 19;
// A display name longer than this goes as encoded words, which fold, so no header line grows long.
constexpr size_t LongueurPhraseSimple = 200;

const char Hexa[] = "0123456789ABCDEF";

// Marque is '=' for quoted-printable and encoded words, '%' for RFC 2231: byte 0xE9 gives "=E9" or
// "%E9". The unsigned parameter keeps the shift within the table for bytes above 0x7F.
void AjouterHexa(std::string& R, unsigned char c, char Marque) {
  R += Marque;
  R += Hexa[c >> 4];
  R += Hexa[c & 15];
}

// True for an empty text. Tab and DEL count as not printable, so a text holding them takes the
// encoded form.
bool AsciiImprimable(std::string_view Texte) {
  for (const unsigned char c : Texte)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// No CR, LF or NUL: a header's text stays within its header.
bool TexteEnteteSur(std::string_view Texte) {
  return Texte.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// An address stays one address in a header and in the SMTP commands.
bool AdresseSure(std::string_view Adresse) {
  // The angle brackets are refused because AdresseEntete puts its own around the address. Spaces
  // pass, as callers trim the ends with SansBlancs.
  for (const unsigned char c : Adresse)
    if (c < 0x20 || c == 0x7F || c == '<' || c == '>') return false;
  return true;
}

std::string_view SansBlancs(std::string_view Texte) {
  while (!Texte.empty() && (Texte.front() == ' ' || Texte.front() == '\t')) Texte.remove_prefix(1);
  while (!Texte.empty() && (Texte.back() == ' ' || Texte.back() == '\t')) Texte.remove_suffix(1);
  return Texte;
}

// The text after the first at sign, trimmed.
std::string Domaine(std::string_view Adresse) {
  const size_t Arobase = Adresse.find('@');
  return Arobase == std::string_view::npos ? std::string()
                                           : std::string(SansBlancs(Adresse.substr(Arobase + 1)));
}

// RFC 2047 encoded words ("Q" encoding), folded between words; the first one shorter by Decalage,
// the characters its line holds before it.
std::string MotsEncodes(std::string_view Texte, size_t Decalage = 0) {
  std::string R, Mot;
  // A subject gives 9 for "Subject: ", so its first word holds 56 - 9 = 47 characters and the line
  // comes to 9 + 19 + 47 = 75. The reduction stops at half a word, so a token of at most 3
  // characters always fits in an empty word.
  size_t Place = LongueurMotEncode - std::min(Decalage, LongueurMotEncode / 2);
  auto Finir = [&] {
    if (!R.empty()) R += "\r\n ";
    R += "=?";
    R += Jeu;
    R += "?Q?" + Mot + "?=";
    Mot.clear();
    Place = LongueurMotEncode;
  };
  for (const unsigned char c : Texte) {
    std::string Jeton;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '!' || c == '*' ||
        c == '+' || c == '-' || c == '/')
      Jeton = static_cast<char>(c);
    else if (c == ' ')
      Jeton = "_";
    else
      AjouterHexa(Jeton, c, '=');
    // The test is on the whole token, so an escape such as "=E9" is never split between two words,
    // each of which must decode alone.
    if (Mot.size() + Jeton.size() > Place) Finir();
    Mot += Jeton;
  }
  // R is still empty here with an empty Mot only when the text is empty: one empty word is then
  // written rather than nothing.
  if (!Mot.empty() || R.empty()) Finir();
  return R;
}

// A display name: a quoted string when plain ASCII, else encoded words.
std::string Phrase(std::string_view Nom) {
  if (!AsciiImprimable(Nom) || Nom.size() > LongueurPhraseSimple) return MotsEncodes(Nom);
  std::string R = "\"";
  for (const char c : Nom) {
    // A quote or a backslash would end or alter the quoted string, so each gets a backslash before
    // it.
    if (c == '"' || c == '\\') R += '\\';
    R += c;
  }
  return R + "\"";
}

std::string AdresseEntete(std::string_view Nom, std::string_view Adresse) {
  const std::string Entre = "<" + std::string(SansBlancs(Adresse)) + ">";
  return Nom.empty() ? Entre : Phrase(Nom) + " " + Entre;
}

std::string EnteteSujet(std::string_view Texte) {
  // The cut comes before the encoding, so it counts characters of the text and cannot fall inside
  // an escape. In the worst case, 100 accented letters take 15 in the first word and 18 in each
  // following one, so 6 words.
  Texte = Texte.substr(0, LongueurSujet);
  return AsciiImprimable(Texte) ? std::string(Texte)
                                : MotsEncodes(Texte, std::string_view("Subject: ").size());
}

// One line (without its break) in quoted-printable, soft breaks keeping each line to 76 characters.
void LigneQP(std::string_view Ligne, std::string& R) {
  size_t Longueur = 0;
  for (size_t i = 0; i < Ligne.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Ligne[i]);
    const bool Derniere = i + 1 == Ligne.size();
    std::string Jeton;
    // A space or tab at the end of the line is written "=20" or "=09", since mail relays may strip
    // trailing blanks. The equals sign is escaped because it opens every escape.
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !Derniere))
      Jeton = static_cast<char>(c);
    else
      AjouterHexa(Jeton, c, '=');
    // The last character may take the 76th column, any other leaves it to the soft break.
    if (Longueur + Jeton.size() > (Derniere ? LongueurLigneQP : LongueurLigneQP - 1)) {
      R += "=\r\n";
      Longueur = 0;
    }
    R += Jeton;
    Longueur += Jeton.size();
  }
}

// The body's lines as one quoted-printable text: a line holding a line break (CR LF, CR or LF) is
// cut there, the break dropped; lines are kept whole otherwise.
std::string CorpsQP(const std::vector<std::string>& Lignes) {
  std::string R;
  bool Premiere = true;
  for (const std::string& Ligne : Lignes) {
    size_t Debut = 0;
    for (;;) {
      const size_t Saut = Ligne.find_first_of("\r\n", Debut);
      // The break goes before each line but the first, so the text ends without one and the caller
      // adds it. An empty string in Lignes still gives an empty line.
      if (!Premiere) R += Crlf;
      Premiere = false;
      LigneQP(
          std::string_view(Ligne).substr(Debut, Saut == std::string::npos ? std::string::npos : Saut - Debut),
          R);
      if (Saut == std::string::npos) break;
      // CR LF counts as one break, so "a\r\nb" gives two lines and not three. A string that ends
      // with a break gives an empty line after it.
      Debut = Saut + (Ligne.compare(Saut, 2, "\r\n") == 0 ? 2 : 1);
    }
  }
  return R;
}

// The text has two characters per byte asked: 16 bytes give 32 characters.
std::string Hexadecimal(size_t Octets) {
  std::string Aleatoire(Octets, '\0');
  plateforme::OctetsAleatoires(Aleatoire.data(), Aleatoire.size());
  std::string R;
  for (const unsigned char c : Aleatoire) {
    R += Hexa[c >> 4];
    R += Hexa[c & 15];
  }
  return R;
}

// Now as RFC 5322 writes it, in English whatever the locale.
std::string DateCourrier() {
  static const char* const Jours[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const Mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t Maintenant = std::time(nullptr);
  std::tm T{};
  localtime_r(&Maintenant, &T);
  // tm_gmtoff is in seconds east of UTC. The sign is printed apart and the rest computed on the
  // absolute value: -12600 seconds gives -210 minutes, then "-0330".
  const long Decalage = T.tm_gmtoff / 60;
  char Texte[64];
  std::snprintf(Texte, sizeof Texte, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", Jours[T.tm_wday],
                T.tm_mday, Mois[T.tm_mon], T.tm_year + 1900, T.tm_hour, T.tm_min, T.tm_sec,
                Decalage < 0 ? '-' : '+', std::labs(Decalage) / 60, std::labs(Decalage) % 60);
  return Texte;
}

// A parameter of a MIME header: quoted when plain ASCII, else RFC 2231 in the code page.
std::string ParametreMime(std::string_view Nom, std::string_view Valeur) {
  // A quote or a backslash sends the value to the extended form, so the quoted form needs no
  // escaping. Control characters go there too: a CR in a file name becomes "%0D" and cannot end
  // the header line.
  if (AsciiImprimable(Valeur) && Valeur.find_first_of("\"\\") == std::string_view::npos)
    return std::string(Nom) + "=\"" + std::string(Valeur) + "\"";
  std::string R = std::string(Nom) + "*=" + Jeu + "''";
  for (const unsigned char c : Valeur) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
        std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos)
      R += static_cast<char>(c);
    else
      AjouterHexa(R, c, '%');
  }
  return R;
}

// Only the last component of the path is sent, so the recipient does not see the local folders.
// The text ends with the blank line that closes the part's headers, the file's base64 text coming
// right after.
std::string EntetePieceJointe(const std::string& Chemin) {
  const size_t Barre = Chemin.find_last_of('/');
  const std::string Nom = Barre == std::string::npos ? Chemin : Chemin.substr(Barre + 1);
  const bool Zip =
      Nom.size() >= 4 && NomsEgauxSansCasse(std::string_view(Nom).substr(Nom.size() - 4), ".zip");
  return std::string("Content-Type: ") + (Zip ? "application/zip" : "application/octet-stream") + "; " +
         ParametreMime("name", Nom) +
         "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " +
         ParametreMime("filename", Nom) + "\r\n\r\n";
}

// The port of the settings: a number, or a service name of the system ("smtp", "submission").
bool LirePort(const std::string& Texte, uint16_t& Port) {
  unsigned Nombre = 0;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Nombre);
  // The whole text must be digits to count as a number: "0" and "70000" are refused at once, while
  // "25x" or a number too large for an unsigned goes on to the service lookup.
  if (Erreur == std::errc() && Fin == Texte.data() + Texte.size()) {
    if (Nombre < 1 || Nombre > 65535) return false;
    Port = static_cast<uint16_t>(Nombre);
    return true;
  }
  servent Service{};
  servent* Trouve = nullptr;
  char Tampon[1024];
  if (getservbyname_r(Texte.c_str(), "tcp", &Service, Tampon, sizeof Tampon, &Trouve) != 0 || !Trouve)
    return false;
  // The system gives the port in network byte order.
  Port = ntohs(static_cast<uint16_t>(Trouve->s_port));
  return true;
}

// Results without a case of their own take the general failure text. A refused encryption has two
// texts, as an account makes encryption compulsory (see ClairAutorise in Connecter).
std::string TexteResultat(plateforme::TypeResultatSmtp Resultat, bool AvecCompte, const std::string& Detail) {
  using plateforme::TypeResultatSmtp;
  const char* Cle = CLE("CourrierEchec");
  switch (Resultat) {
    case TypeResultatSmtp::ConnexionImpossible:
      Cle = CLE("CourrierConnexionImpossible");
      break;
    case TypeResultatSmtp::ChiffrementImpossible:
      Cle = AvecCompte ? CLE("CourrierChiffrementRequis") : CLE("CourrierChiffrementImpossible");
      break;
    case TypeResultatSmtp::AuthentificationRefusee:
      Cle = CLE("CourrierAuthentificationRefusee");
      break;
    default:
      break;
  }
  return FormaterTexte(TraduireCle(Cle), {Detail});
}

}  // namespace

// The characters that mean something in HTML become decimal references, "<" giving "&#60;", so the
// text shows as typed, in an attribute value as well.
std::string TexteEnHtml(std::string_view Texte) {
  std::u16string Unicode;
  ConvertirVersUnicode(Texte, 1252, Unicode);
  std::u16string Echappe;
  for (const char16_t c : Unicode) {
    if (c == u'&' || c == u'<' || c == u'>' || c == u'"')
      for (const char a : "&#" + std::to_string(static_cast<int>(c)) + ";")
        Echappe += static_cast<char16_t>(a);
    else
      Echappe += c;
  }
  return EncoderHtml(TableEntitesHtml401(), Echappe, 1252);
}

TCourrierHTML::TCourrierHTML() = default;
TCourrierHTML::~TCourrierHTML() = default;

bool TCourrierHTML::EnvoiEnCours() const {
  return FEnvoi && FEnvoi->EnCours();
}

// Returns False in every case, so a caller can refuse, keep the reason and leave in one statement.
bool TCourrierHTML::Refuser(const std::string& Raison) {
  MessageErreur = Raison;
  // A hexadecimal escape takes every hex digit that follows it, so the text after "\xE0" or "\xE9"
  // must not go on with a digit or a letter from a to f.
  TracerTables("Courrier \xE0 " + Destinataire + " refus\xE9 : " + Raison);
  return false;
}

bool TCourrierHTML::Connecter() {
  // Cleared first, so that any refusal below leaves the mail unconnected and the next Envoyer
  // tries again. Once it is True, FEnvoi is set: Envoyer relies on this.
  FConnecte = false;
  if (!ObtenirParametresInternet(FInfos, false, false))
    return Refuser(TraduireCle("CourrierParametresIncomplets"));
  plateforme::TypeParametresSmtp Parametres;
  if (!plateforme::TEnvoiSmtp::NomServeurValide(FInfos.ServeurSMTP))
    return Refuser(FormaterTexte(TraduireCle("CourrierServeurInvalide"), {FInfos.ServeurSMTP}));
  if (!LirePort(FInfos.PortSMTP, Parametres.Port))
    return Refuser(FormaterTexte(TraduireCle("CourrierPortInvalide"), {FInfos.PortSMTP}));
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  if (!Boucle) return Refuser(TraduireCle("CourrierEnvoiImpossible"));
  Parametres.Serveur = FInfos.ServeurSMTP;
  // Envoyer repeats this condition for AvecCompte, which picks the error text; the two must stay
  // alike.
  if (FInfos.AuthentificationSMTP && !FInfos.CompteSMTP.empty()) {
    Parametres.Compte = FInfos.CompteSMTP;
    Parametres.MotDePasse = FInfos.MotDePasseSMTP;
  }
  Parametres.FichierCertificats = FichierCertificatsSMTP();
  // Clear text is allowed only without an account, whatever CourrierEnClairAutorise answers, so a
  // password never goes with that permission.
  Parametres.ClairAutorise = Parametres.Compte.empty() && CourrierEnClairAutorise(FInfos.ServeurSMTP);
  // The sender comes from the settings at each connection, replacing any value set before.
  Expediteur = FInfos.Email;
  NomExpediteur = FInfos.Nom;
  // A QUIT still running on a former connection is cut short.
  try {
    FEnvoi = std::make_unique<plateforme::TEnvoiSmtp>(*Boucle, std::move(Parametres));
  } catch (const std::runtime_error&) {
    // After a throw the assignment did not take place and FEnvoi still holds the former transport,
    // which must not be used with the new settings.
    FEnvoi.reset();
    return Refuser(TraduireCle("CourrierEnvoiImpossible"));
  }
  FConnecte = true;
  return true;
}

// True means only that the sending has started; SurFin gets the result. A refusal before the
// hand-over to FEnvoi returns False without calling SurFin.
bool TCourrierHTML::Envoyer(TypeRappelEnvoi SurFin) {
  MessageErreur.clear();
  if (!FConnecte && !Connecter()) return false;
  if (FEnvoi->EnCours()) return Refuser(TraduireCle("CourrierEnvoiEnCours"));
  // A sender of the maker's own domain is asked before mailing outside it.
  const std::string Interne = DomaineInterne();
  // This test must come after Connecter, which fills Expediteur. Without an internal domain no
  // question is asked.
  if (!Interne.empty() && NomsEgauxSansCasse(Domaine(Expediteur), Interne) &&
      !NomsEgauxSansCasse(Domaine(Destinataire), Interne)) {
    TypeDemandeMessage Demande;
    Demande.Titre = TraduireCle("CourrierMessageInterneTitre");
    Demande.Texte =
        TraduireCle("CourrierMessageInterneTexte") + " " + NomDestinataire + " \"" + Destinataire + "\".";
    Demande.Genre = TypeGenreMessage::GM_Confirmation;
    Demande.Boutons = BoutonOk | BoutonAnnuler;
    Demande.ReponseParDefaut = ReponseAnnuler;
    if (AfficherMessage(Demande) != ReponseOk) return Refuser(TraduireCle("CourrierEnvoiAnnule"));
  }
  if (SansBlancs(Destinataire).empty()) return Refuser(TraduireCle("CourrierSansDestinataire"));
  // These texts go into the headers and the SMTP commands as they are, so one bad field refuses
  // the mail before a file is opened.
  for (const std::string* Adresse : {&Expediteur, &Destinataire, &Copie, &CopieCachee, &FInfos.Reponse})
    if (!AdresseSure(*Adresse)) return Refuser(TraduireCle("CourrierEnteteInvalide"));
  for (const std::string* Texte : {&NomExpediteur, &NomDestinataire, &NomCopie, &Sujet})
    if (!TexteEnteteSur(*Texte)) return Refuser(TraduireCle("CourrierEnteteInvalide"));

  plateforme::TypeMessageSmtp Message;
  Message.Expediteur = std::string(SansBlancs(Expediteur));
  // The envelope is the only place where CopieCachee appears: no header names it, so the other
  // recipients do not see it. Empty copies are left out.
  for (const std::string* Adresse : {&Destinataire, &Copie, &CopieCachee})
    if (!SansBlancs(*Adresse).empty()) Message.Destinataires.emplace_back(SansBlancs(*Adresse));
  // The files are opened now: one that cannot be read refuses the mail before any exchange, and
  // the worker sends what was there at this moment.
  std::vector<std::unique_ptr<plateforme::TDescripteur>> Fichiers;
  for (const std::string& Chemin : PiecesJointes) {
    auto Fichier = std::make_unique<plateforme::TDescripteur>();
    Fichier->Fd = ::open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fichier->Fd < 0)
      return Refuser(FormaterTexte(TraduireCle("CourrierPieceJointeIllisible"),
                                   {Chemin, plateforme::TexteErreurSysteme(errno)}));
    Fichiers.push_back(std::move(Fichier));
  }

  const std::string De = AdresseEntete(NomExpediteur, Expediteur);
  std::string Texte = "Date: " + DateCourrier() + "\r\nFrom: " + De + "\r\nSender: " + De + "\r\n";
  if (!SansBlancs(FInfos.Reponse).empty())
    Texte += "Reply-To: <" + std::string(SansBlancs(FInfos.Reponse)) + ">\r\n";
  Texte += "To: " + AdresseEntete(NomDestinataire, Destinataire) + "\r\n";
  if (!SansBlancs(Copie).empty()) Texte += "Cc: " + AdresseEntete(NomCopie, Copie) + "\r\n";
  // The Message-ID needs a domain after its at sign; "invalid" is a reserved top-level name that
  // belongs to no real host.
  const std::string DomaineMessage = Domaine(Expediteur).empty() ? "kyserveur.invalid" : Domaine(Expediteur);
  Texte += "Subject: " + EnteteSujet(Sujet) + "\r\nMessage-ID: <" + Hexadecimal(16) + "@" + DomaineMessage +
           ">\r\nMIME-Version: 1.0\r\n";
  // Without attachments these two headers end the mail's own headers; with them, they open the
  // first part. The final line break puts the boundary that may follow at the start of a line.
  const std::string PartieHtml = std::string("Content-Type: text/html; charset=") + Jeu +
                                 "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + CorpsQP(Corps) +
                                 "\r\n";
  if (Fichiers.empty()) {
    Message.Morceaux.push_back({Texte + PartieHtml, nullptr});
  } else {
    // The "=_" cannot occur in the parts: quoted-printable follows "=" with hex digits or a line
    // break, and base64 has no underscore.
    const std::string Limite = "=_ky_" + Hexadecimal(12);
    Texte +=
        "Content-Type: multipart/mixed; boundary=\"" + Limite + "\"\r\n\r\n--" + Limite + "\r\n" + PartieHtml;
    for (size_t i = 0; i < Fichiers.size(); ++i) {
      Texte += "--" + Limite + "\r\n" + EntetePieceJointe(PiecesJointes[i]);
      // A piece is a text, then the file that follows it. The exchange empties Texte, so the next
      // piece starts at its own boundary: with two files, the first piece holds the headers, the
      // body and the first file's headers, the second only a boundary and the second file's
      // headers.
      Message.Morceaux.push_back({std::exchange(Texte, {}), std::move(Fichiers[i])});
    }
    Message.Morceaux.push_back({"--" + Limite + "--\r\n", nullptr});
  }

  const bool AvecCompte = FInfos.AuthentificationSMTP && !FInfos.CompteSMTP.empty();
  // Copied, like AvecCompte, because the mail's fields may change before the routine runs. The
  // routine also holds this, so the mail must outlive the sending.
  const std::string Pour = Destinataire;
  const bool Lance = FEnvoi->Envoyer(
      std::move(Message), [this, SurFin, AvecCompte, Pour](const plateforme::TypeIssueSmtp& Issue) {
        const bool Envoye = Issue.Resultat == plateforme::TypeResultatSmtp::Envoye;
        MessageErreur = Envoye ? std::string() : TexteResultat(Issue.Resultat, AvecCompte, Issue.Erreur);
        TracerTables(Envoye ? "Courrier envoy\xE9 \xE0 " + Pour
                            : "Courrier \xE0 " + Pour + " non envoy\xE9 : " + MessageErreur);
        // Last: the routine may free this mail.
        const std::string Erreur = MessageErreur;
        if (SurFin) SurFin(Envoye, Erreur);
      });
  if (!Lance) return Refuser(TraduireCle("CourrierEnvoiImpossible"));
  return true;
}

// FEnvoi is kept so that the QUIT can run to its end; only FConnecte falls, which makes the next
// Envoyer build a new transport. Without a transport, SurFin is handed to the loop rather than
// called from inside this method.
void TCourrierHTML::Deconnecter(std::function<void()> SurFin) {
  FConnecte = false;
  if (FEnvoi) {
    FEnvoi->Deconnecter(std::move(SurFin));
  } else if (SurFin) {
    if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante()) Boucle->Differer(std::move(SurFin));
  }
}

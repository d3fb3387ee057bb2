/*
 * Moves mail and proxy settings between the settings store and one in-memory record, recoding the
 * password on the way, and answers small questions about the mail transport.
 * `ObtenirParametresInternet` drives the main path: `Initialiser` takes the environment's proxy
 * and the stored values and fills the gaps, the window may edit the result, and
 * `EcrireRegistreVelto` puts it back. Reading must come before writing on the same object, because
 * the write compares the password with the one the read remembered. The functions at the end read
 * their setting afresh at each call and share no state with that object.
 */
#include "base/ParametresInternet.h"

#include <cstdlib>

#include "base/DialoguesCourrier.h"
#include "runtime/Protocole.h"
#include "runtime/Registre.h"

namespace {

// These texts are the keys of values already stored: changing one makes the saved setting read as
// absent, with no error.
constexpr char NomServeurSMTP[] = "SMTP";
constexpr char NomPortSMTP[] = "PortSMTP";
constexpr char NomEmail[] = "Email";
constexpr char NomNom[] = "Name";
constexpr char NomReponse[] = "ReplyTo";
constexpr char NomServeurProxy[] = "ServeurProxy";
constexpr char NomPortProxy[] = "PortProxy";
constexpr char NomUtiliserProxy[] = "UtiliserProxy";
constexpr char NomAuthentification[] = "UtiliserAuthentificationSMTP";
constexpr char NomCompteSMTP[] = "CompteSMTP";
constexpr char NomMotDePasseSMTP[] = "MotDePasseSMTP";
constexpr char NomDomaineInterne[] = "DomaineInterne";
constexpr char NomCertificatsSMTP[] = "CertificatsSMTP";
constexpr char PortSMTPParDefaut[] = "25";
constexpr char PortProxyParDefaut[] = "80";

// Gives 0 to 15, or -1 as the mark of a bad digit. Lower-case letters are refused too, since
// `CoderMotDePasseSMTP` writes upper case only.
int ValeurHexadecimale(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void Completer(std::string& Valeur, const std::string& Repli) {
  if (Valeur.empty()) Valeur = Repli;
}

}  // namespace

std::string CoderMotDePasseSMTP(std::string_view Clair) {
  static constexpr char Chiffres[] = "0123456789ABCDEF";
  const std::string Code = TMotDePasse(Clair).Code();
  std::string Stocke;
  Stocke.reserve(Code.size() * 2);
  // The byte is taken as unsigned: a signed one above 127 would shift to a negative index into
  // Chiffres. A byte of value 92 gives 5 and 12, written "5C".
  for (const unsigned char c : Code) {
    Stocke += Chiffres[c >> 4];
    Stocke += Chiffres[c & 15];
  }
  return Stocke;
}

std::string DecoderMotDePasseSMTP(std::string_view Stocke) {
  // Tested before the loop, which reads two characters at a time and would otherwise run past the
  // end on the last one.
  if (Stocke.size() % 2 != 0) return {};
  std::string Code;
  Code.reserve(Stocke.size() / 2);
  for (size_t i = 0; i < Stocke.size(); i += 2) {
    const int Fort = ValeurHexadecimale(Stocke[i]);
    const int Faible = ValeurHexadecimale(Stocke[i + 1]);
    // One bad digit drops the whole password, so that a half-decoded one is never returned.
    if (Fort < 0 || Faible < 0) return {};
    Code += static_cast<char>(Fort * 16 + Faible);
  }
  return TMotDePasse().Decoder(Code);
}

// The cuts depend on their order. The path goes before the search for "@", so an "@" in the path
// is not taken for the end of the credentials; the credentials go before the search for ":", so
// the colon between user and password is not taken for the port's. "u:p@hote:3128/x" becomes
// "u:p@hote:3128", then "hote:3128", then "hote" and "3128".
void DecouperProxy(std::string_view Valeur, std::string& Hote, std::string& Port) {
  if (const size_t Schema = Valeur.find("://"); Schema != std::string_view::npos)
    Valeur.remove_prefix(Schema + 3);
  if (const size_t Chemin = Valeur.find('/'); Chemin != std::string_view::npos)
    Valeur = Valeur.substr(0, Chemin);
  // Searched from the right, so that a password holding an "@" is removed whole.
  if (const size_t Identite = Valeur.rfind('@'); Identite != std::string_view::npos)
    Valeur.remove_prefix(Identite + 1);
  if (const size_t DeuxPoints = Valeur.find(':'); DeuxPoints != std::string_view::npos) {
    Hote = Valeur.substr(0, DeuxPoints);
    Port = Valeur.substr(DeuxPoints + 1);
  } else {
    Hote = Valeur;
    // An empty host keeps an empty port, so that no lone "80" is offered as a fallback by
    // `Initialiser`.
    Port = Hote.empty() ? "" : PortProxyParDefaut;
  }
}

void TParametresInternet::LireRegistreVelto() {
  Infos = {};
  TRegistre R(CheminReglagesInternet);
  Infos.ServeurSMTP = R.LireChaineUtilisateur(NomServeurSMTP, "");
  Infos.PortSMTP = R.LireChaineUtilisateur(NomPortSMTP, "");
  Infos.Email = R.LireChaineUtilisateur(NomEmail, "");
  Infos.Nom = R.LireChaineUtilisateur(NomNom, "");
  Infos.Reponse = R.LireChaineUtilisateur(NomReponse, "");
  Infos.ServeurProxy = R.LireChaineUtilisateur(NomServeurProxy, "");
  Infos.PortProxy = R.LireChaineUtilisateur(NomPortProxy, "");
  Infos.UtiliserProxy = R.LireEntierUtilisateur(NomUtiliserProxy, 0) == 1;
  Infos.AuthentificationSMTP = R.LireEntierUtilisateur(NomAuthentification, 0) == 1;
  Infos.CompteSMTP = R.LireChaineUtilisateur(NomCompteSMTP, "");
  // Both the stored form and its clear text are kept: `EcrireRegistreVelto` needs the second to
  // see whether the password changed and the first to write it back as it was.
  FMotDePasseStocke = R.LireChaineUtilisateur(NomMotDePasseSMTP, "");
  Infos.MotDePasseSMTP = DecoderMotDePasseSMTP(FMotDePasseStocke);
  FMotDePasseLu = Infos.MotDePasseSMTP;
  // A form that does not read as a password (kept in clear, say) is never written back.
  if (FMotDePasseLu.empty()) FMotDePasseStocke.clear();
}

void TParametresInternet::EcrireRegistreVelto() const {
  TRegistre R(CheminReglagesInternet);
  R.EcrireChaineUtilisateur(NomServeurSMTP, Infos.ServeurSMTP);
  R.EcrireChaineUtilisateur(NomPortSMTP, Infos.PortSMTP);
  R.EcrireChaineUtilisateur(NomEmail, Infos.Email);
  R.EcrireChaineUtilisateur(NomNom, Infos.Nom);
  R.EcrireChaineUtilisateur(NomReponse, Infos.Reponse);
  R.EcrireChaineUtilisateur(NomServeurProxy, Infos.ServeurProxy);
  R.EcrireChaineUtilisateur(NomPortProxy, Infos.PortProxy);
  R.EcrireEntierUtilisateur(NomUtiliserProxy, Infos.UtiliserProxy ? 1 : 0);
  R.EcrireEntierUtilisateur(NomAuthentification, Infos.AuthentificationSMTP ? 1 : 0);
  R.EcrireChaineUtilisateur(NomCompteSMTP, Infos.CompteSMTP);
  // An empty remembered password counts as changed, because no stored form goes with it; the
  // current password is then coded anew.
  const bool Inchange = !FMotDePasseLu.empty() && Infos.MotDePasseSMTP == FMotDePasseLu;
  R.EcrireChaineUtilisateur(NomMotDePasseSMTP,
                            Inchange ? FMotDePasseStocke : CoderMotDePasseSMTP(Infos.MotDePasseSMTP));
}

void TParametresInternet::LireRegistreWindows(TypeInfosInternet& Parametres) {
  Parametres = {};
  const char* Proxy = std::getenv("all_proxy");
  // A variable set but empty counts as unset, so "http_proxy" still gets its turn.
  if (!Proxy || !*Proxy) Proxy = std::getenv("http_proxy");
  if (Proxy) DecouperProxy(Proxy, Parametres.ServeurProxy, Parametres.PortProxy);
}

bool TParametresInternet::InfosInternetNonVide() const {
  return !Infos.ServeurSMTP.empty() && !Infos.PortSMTP.empty() && !Infos.Nom.empty();
}

// The store is read before the gaps are filled, since `LireRegistreVelto` clears Infos. A proxy
// taken from the environment leaves UtiliserProxy as stored: it is proposed, not switched on.
void TParametresInternet::Initialiser() {
  TypeInfosInternet Repli;
  LireRegistreWindows(Repli);
  LireRegistreVelto();
  Completer(Infos.ServeurSMTP, Repli.ServeurSMTP);
  Completer(Infos.Email, Repli.Email);
  Completer(Infos.Nom, Repli.Nom);
  Completer(Infos.Reponse, Repli.Reponse);
  Completer(Infos.ServeurProxy, Repli.ServeurProxy);
  Completer(Infos.PortProxy, Repli.PortProxy);
  Completer(Infos.PortSMTP, PortSMTPParDefaut);
}

// Infos is filled even when the answer is False, so the caller must test the result before using
// it. Completeness is judged after the window, on the values as edited.
bool ObtenirParametresInternet(TypeInfosInternet& Infos, bool Forcer, bool SansDialogue) {
  TParametresInternet Parametres;
  Parametres.Initialiser();
  if (!SansDialogue && (Forcer || !Parametres.InfosInternetNonVide())) {
    if (IDialoguesCourrier* Fenetre = DialoguesCourrier()) {
      Fenetre->EditerParametresInternet(Parametres);
      // Written without looking at completeness: partly filled settings are kept and shown again
      // next time.
      Parametres.EcrireRegistreVelto();
    }
  }
  Infos = Parametres.Infos;
  return Parametres.InfosInternetNonVide();
}

// The last argument picks the level looked at first: 1 the machine's, 0 the user's as in
// `FichierCertificatsSMTP`.
std::string DomaineInterne() {
  return TRegistre(CheminReglagesInternet).LireChaine(NomDomaineInterne, "", 1);
}

std::string FichierCertificatsSMTP() {
  return TRegistre(CheminReglagesInternet).LireChaine(NomCertificatsSMTP, "", 0);
}

bool CourrierEnClairAutorise(std::string_view Serveur) {
  // The prefix "127." alone would let a host name such as "127.relais" pass as local; requiring
  // digits and dots only rules it out. The comparison is exact, so "LOCALHOST" is not local.
  const bool Local = Serveur == "localhost" || Serveur == "::1" || Serveur == "[::1]" ||
                     (Serveur.substr(0, 4) == "127." && Serveur.find_first_not_of("0123456789.") == std::string_view::npos);
  // The setting is read only for a local server, and its default 0 means refusal. The use of an
  // account is not examined here.
  return Local && TRegistre(CheminReglagesInternet).LireEntier(NomReglageCourrierEnClairLocal, 0, 1) == 1;
}

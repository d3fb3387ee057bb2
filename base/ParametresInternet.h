// The e-mail settings of the account running the server: the outgoing SMTP server and its port, the
// sender's name and address, a reply-to address, an optional SMTP account with its password, and a
// proxy.
//
// They live at the user level of the settings store under "Software\Veltoria\Internet", under the
// value names the system always used; the two Booleans as integers (1: True, anything else False),
// the password coded by `TMotDePasse` and written as upper-case hexadecimal, so that it is never
// stored in clear. Where a value is empty, the settings window starts from a fallback: the system
// has no default mail account here, and the proxy comes from the environment ("all_proxy", else
// "http_proxy"), as the desktop's proxy did. The proxy is kept for the windows; no mail uses it.
//
// How it fails: a value that cannot be read reads as empty (texts) or 0 (integers); a stored
// password that is not hexadecimal text reads as an empty password; write failures are not told.
#pragma once

#include <string>
#include <string_view>

inline constexpr char CheminReglagesInternet[] = "Software\\Veltoria\\Internet";

// The settings as one record.
struct TypeInfosInternet {
  std::string ServeurSMTP;            // "SMTP"
  std::string PortSMTP;               // "PortSMTP", as text
  std::string Email;                  // "Email": the sender's address
  std::string Nom;                    // "Name": the sender's display name
  std::string Reponse;                // "ReplyTo"
  std::string ServeurProxy;           // "ServeurProxy"
  std::string PortProxy;              // "PortProxy"
  bool UtiliserProxy = false;         // "UtiliserProxy"
  bool AuthentificationSMTP = false;  // "UtiliserAuthentificationSMTP"
  std::string CompteSMTP;             // "CompteSMTP"
  std::string MotDePasseSMTP;         // "MotDePasseSMTP", stored coded; in clear here
};

// The settings the console's window edits, with their store.
class TParametresInternet {
 public:
  TypeInfosInternet Infos;

  // Clears Infos and reads every value from the program's key.
  void LireRegistreVelto();
  // Writes every value of Infos to the program's key (the password coded). A password unchanged since
  // LireRegistreVelto writes back the stored form it was read from: coding it again would cut one
  // longer than the coding keeps (written by hand or by an older version).
  void EcrireRegistreVelto() const;
  // Clears Parametres and fills it with the fallbacks: no mail account; the proxy of the
  // environment, split by `DecouperProxy`.
  static void LireRegistreWindows(TypeInfosInternet& Parametres);
  // True when the server, its port and the sender's name are all given (the address is not needed).
  bool InfosInternetNonVide() const;
  // What the settings window starts with: the program's values, each empty one of server, address,
  // name, reply-to, proxy host and proxy port taking its fallback, and an empty port "25".
  void Initialiser();

 private:
  // The stored form of the password last read and its clear text, when it read as one.
  std::string FMotDePasseStocke;
  std::string FMotDePasseLu;
};

// The stored form of a password: its `TMotDePasse` code, two upper-case hexadecimal digits per
// character.
std::string CoderMotDePasseSMTP(std::string_view Clair);
// The password of a stored form; empty when the form is not of even length or holds anything but
// 0-9 and A-F.
std::string DecoderMotDePasseSMTP(std::string_view Stocke);

// A proxy's host and port from a text "host:port" or "host" (port "80" then, when the host is not
// empty). A proxy URL of the environment loses its scheme, its credentials and its path first, so
// that no proxy password is ever stored.
void DecouperProxy(std::string_view Valeur, std::string& Hote, std::string& Port);

// The settings for a mail (the window's starting values); the settings window is shown first, through
// the console's `IDialoguesCourrier`, when SansDialogue is False and Forcer is True or the settings
// are incomplete, and its values are then written, confirmed or not. True when the settings are
// complete. Without a window (none registered, or nobody to answer) incomplete settings answer False.
bool ObtenirParametresInternet(TypeInfosInternet& Infos, bool Forcer, bool SansDialogue);

// The maker's own mail domain, whose senders are asked before they mail outside it: the setting
// "DomaineInterne" (machine level first); empty, no question.
std::string DomaineInterne();
// A CA file for a private SMTP server's certificate: the setting "CertificatsSMTP" (user level
// first); empty, the system's authorities.
std::string FichierCertificatsSMTP();
// Mail goes over TLS only, unless the setting "CourrierEnClairLocal" (machine level first) is 1 and
// the SMTP server is a relay of this machine ("localhost", 127.0.0.0/8, "::1") and no account is
// used: then a relay offering no TLS gets it in clear. True when that is allowed for Serveur.
bool CourrierEnClairAutorise(std::string_view Serveur);
inline constexpr char NomReglageCourrierEnClairLocal[] = "CourrierEnClairLocal";

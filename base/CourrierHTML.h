// One HTML mail with its recipients and attached files, sent through the SMTP server of the e-mail
// settings (base/ParametresInternet.h) without ever holding the server's loop.
//
// `Envoyer` answers at once: False when the mail is refused before any exchange (the internal-domain
// question answered Cancel, incomplete settings, a transfer running, a header text holding a line
// break, an attached file that cannot be opened), else True, and the outcome comes later, on the
// loop, to the routine it was given (plateforme::TEnvoiSmtp runs the exchange on a worker thread).
// Several mails may follow one another on one connection; `Deconnecter` ends it.
//
// The message is Windows-1252 and says so; its HTML part goes quoted-printable (lines under 1,000
// octets, the text intact), its attached files base64; the words of a header outside ASCII are
// encoded (RFC 2047). No text of a header may hold a line break: a CR or LF there would make a
// header, or an SMTP command, of its own. The password of the settings never reaches a trace nor
// `MessageErreur`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/ParametresInternet.h"

namespace plateforme {
class TEnvoiSmtp;
}

class TCourrierHTML {
 public:
  // The outcome of a mail: sent, or not with the reason (also left in `MessageErreur`).
  using TypeRappelEnvoi = std::function<void(bool Envoye, const std::string& MessageErreur)>;

  TCourrierHTML();
  // Ends a running exchange at once; its routine is not called.
  ~TCourrierHTML();
  TCourrierHTML(const TCourrierHTML&) = delete;
  TCourrierHTML& operator=(const TCourrierHTML&) = delete;

  std::string Expediteur;  // the sender's address
  std::string NomExpediteur;
  std::string Destinataire;  // the recipient's address
  std::string NomDestinataire;
  std::string Copie;  // a copy's address (optional)
  std::string NomCopie;
  std::string CopieCachee;                 // an address added to the recipients only (optional)
  std::string Sujet;                       // cut to 100 characters
  std::string MessageErreur;               // the text of the last failure
  std::vector<std::string> PiecesJointes;  // paths of files to attach
  std::vector<std::string> Corps;          // the lines of the HTML body

  // Takes the e-mail settings (the settings window may be shown when they are incomplete) and
  // prepares the connection: `Expediteur` and `NomExpediteur` become the settings' address and name.
  // False, with `MessageErreur`, when the settings are incomplete or unusable.
  bool Connecter();
  // Starts the sending of this mail (see above); SurFin gets the outcome on the loop.
  bool Envoyer(TypeRappelEnvoi SurFin);
  // Ends the connection (its QUIT off the loop); SurFin runs on the loop once it is closed.
  void Deconnecter(std::function<void()> SurFin = {});
  // A mail or the QUIT is on its way.
  bool EnvoiEnCours() const;

 private:
  bool Refuser(const std::string& Raison);

  TypeInfosInternet FInfos;
  bool FConnecte = false;
  std::unique_ptr<plateforme::TEnvoiSmtp> FEnvoi;
};

// Texte (Windows-1252) as HTML text: markup characters and those outside the code page written as
// character references, so that a typed text never becomes markup.
std::string TexteEnHtml(std::string_view Texte);

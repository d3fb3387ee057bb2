// Mail handed to an SMTP server over libcurl, off the event loop.
//
// An SMTP exchange waits on a distant server at every step (greeting, each answer, the data), up to
// its time-out each time, and the server's loop must serve its clients meanwhile. So each transfer
// runs on a worker thread, on its own copy of the message, and tells its end through an eventfd that
// the loop watches: the outcome is handed to the caller's routine on the loop, never on the worker.
// One transfer runs at a time per object; the connection stays open between the transfers of one
// object (libcurl keeps it in the easy handle) until `Deconnecter`, whose QUIT is sent off the loop
// too.
//
// The exchange is never weaker than the server allows, and never carries the password in clear:
// port 465 speaks TLS from the first byte; any other port upgrades with STARTTLS when the server
// offers it, and must upgrade when an account is given (a server without STARTTLS then fails the
// transfer before any AUTH). Certificates are verified, against the system's authorities or a CA
// file of the settings. Each step is bounded by the time-out (connection, every answer, and the data
// moving). libcurl's verbose output stays off, so the password reaches no output.
//
// How it fails: the outcome names the kind of failure and carries libcurl's text (never the
// password). Destroying the object ends a running transfer at once (its sockets are shut down, so
// no wait lasts) and its routine is not called; the process's stop thus never waits on a server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Boucle.h"
#include "platform/Descripteur.h"

namespace plateforme {

struct TypeParametresSmtp {
  std::string Serveur;
  uint16_t Port = 25;
  // Empty: no authentication.
  std::string Compte;
  std::string MotDePasse;
  // A CA file for a private server's certificate; empty: the system's authorities.
  std::string FichierCertificats;
  // Every mail goes over TLS (STARTTLS required, or SMTPS on 465): a machine in the path could
  // otherwise strip the offer and read it. Without an account, True lets it go in clear to a server
  // that offers no TLS; the caller allows it only for a relay of this machine, by setting.
  bool ClairAutorise = false;
  // The bound of each step, in seconds.
  int32_t DelaiSecondes = 15;
};

// One piece of a message: bytes sent as they are, then, when a file is given, the open file's bytes
// in base64 (lines of 76 characters, each ended by CR LF).
struct TypeMorceauSmtp {
  std::string Texte;
  std::unique_ptr<TDescripteur> Fichier;  // owned, closed once sent
};

struct TypeMessageSmtp {
  std::string Expediteur;                  // the envelope's sender; empty: the null sender "<>"
  std::vector<std::string> Destinataires;  // the envelope's recipients
  std::vector<TypeMorceauSmtp> Morceaux;   // the message itself, CR LF lines (libcurl doubles leading dots)
};

enum class TypeResultatSmtp {
  Envoye,
  ConnexionImpossible,      // the server could not be reached, or did not greet in time
  ChiffrementImpossible,    // no TLS where it was required (STARTTLS missing, or the handshake failed)
  AuthentificationRefusee,  // the account or its password were refused
  Echec,                    // a refusal of the sender, a recipient or the data; a time-out; a lost
                            // connection; a file that could not be read; an abandon
};

struct TypeIssueSmtp {
  TypeResultatSmtp Resultat = TypeResultatSmtp::Echec;
  std::string Erreur;  // libcurl's text, empty when sent
};

class TEnvoiSmtp {
 public:
  using TypeRappelIssue = std::function<void(const TypeIssueSmtp& Issue)>;

  // Transfers on Boucle (which must outlive the object) with those settings. Throws
  // std::runtime_error when the eventfd cannot be made.
  TEnvoiSmtp(IBoucle& Boucle, TypeParametresSmtp Parametres);
  // Ends a running transfer or QUIT at once; SurFin routines are not called.
  ~TEnvoiSmtp();
  TEnvoiSmtp(const TEnvoiSmtp&) = delete;
  TEnvoiSmtp& operator=(const TEnvoiSmtp&) = delete;

  // A server name that can only name a host: letters, digits, ".", "-" and "_", or an IPv6 address
  // (in brackets or not). Any other name fails a transfer before anything is sent.
  static bool NomServeurValide(std::string_view Serveur);

  // A transfer or the QUIT is running.
  bool EnCours() const { return FTache != TypeTache::Aucune; }

  // Starts the transfer of Message on a worker thread; SurFin gets the outcome on the loop. False,
  // nothing started, when a transfer or the QUIT is running or the thread cannot be made.
  bool Envoyer(TypeMessageSmtp Message, TypeRappelIssue SurFin);
  // Ends the connection kept (QUIT) on a worker thread, after the running transfer if any; SurFin
  // runs on the loop once it is closed (at once when no connection is open).
  void Deconnecter(std::function<void()> SurFin = {});

 private:
  enum class TypeTache { Aucune, Transfert, Fermeture };
  struct TInterne;

  void Lancer(TypeTache Tache);
  void Fin();
  void LancerFermeture();

  IBoucle& FBoucle;
  TypeTache FTache = TypeTache::Aucune;
  bool FFermerApres = false;
  TypeRappelIssue FSurFin;
  std::function<void()> FSurFermeture;
  std::unique_ptr<TInterne> F;
  std::unique_ptr<IVeille> FVeille;
};

}  // namespace plateforme

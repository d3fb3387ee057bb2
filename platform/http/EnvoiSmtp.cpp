/*
 * Sends mail through one libcurl handle on a worker thread and hands each outcome back on the
 * loop. Envoyer stores the message and starts the worker, whose Transferer readies a handle when
 * there is none and runs the transfer, libcurl pulling bytes through Lire and Remplir. The
 * worker's last act is writing the eventfd; Fin then joins it on the loop before touching the
 * outcome. FTache belongs to the loop thread and keeps a transfer and a QUIT from overlapping. The
 * abandon flag and the socket set let the destructor cut the worker short.
 */
#include "platform/http/EnvoiSmtp.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/http/Curl.h"

namespace plateforme {

namespace {

// Bytes of a file per base64 line: 57 bytes make 76 characters.
constexpr size_t OctetsParLigne = 57;
constexpr size_t LignesParLecture = 64;

std::string TexteErreurCurl(CURLcode Code, const char* Tampon) {
  return Tampon[0] ? std::string(Tampon) : std::string(curl_easy_strerror(Code));
}

TypeResultatSmtp Classer(CURLcode Code) {
  switch (Code) {
    case CURLE_OK:
      return TypeResultatSmtp::Envoye;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return TypeResultatSmtp::ConnexionImpossible;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return TypeResultatSmtp::ChiffrementImpossible;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return TypeResultatSmtp::AuthentificationRefusee;
    default:
      return TypeResultatSmtp::Echec;
  }
}

}  // namespace

// What the worker thread touches. The loop thread reads the outcome only after joining it.
struct TEnvoiSmtp::TInterne {
  TypeParametresSmtp Parametres;
  TDescripteur Signal;
  std::thread Fil;
  CURL* Curl = nullptr;
  char TamponErreur[CURL_ERROR_SIZE] = {};

  // The sockets libcurl holds open, so that an abandon can shut them down from the loop thread:
  // every wait of the worker on them then ends at once.
  std::mutex MutexSockets;
  std::set<curl_socket_t> Sockets;
  std::atomic<bool> Abandon{false};

  // The transfer: its message, where the reading stands, its outcome.
  TypeMessageSmtp Message;
  size_t Morceau = 0;
  std::string Tampon;
  size_t Position = 0;
  std::string ErreurLecture;
  TypeIssueSmtp Issue;

  // The flag changes under the lock OuvrirSocket takes, so a socket is either in the set and shut
  // down here, or refused at its opening. The descriptors stay open for libcurl to close.
  void Abandonner() {
    std::lock_guard<std::mutex> Verrou(MutexSockets);
    Abandon = true;
    for (const curl_socket_t S : Sockets) ::shutdown(S, SHUT_RDWR);
  }
  void Signaler() const {
    const uint64_t Un = 1;
    [[maybe_unused]] const ssize_t n = ::write(Signal.Fd, &Un, sizeof Un);
  }

  bool Preparer();
  void Transferer();
  void Executer();
  bool Remplir();

  static curl_socket_t OuvrirSocket(void* Contexte, curlsocktype, curl_sockaddr* Adresse) {
    auto& I = *static_cast<TInterne*>(Contexte);
    std::lock_guard<std::mutex> Verrou(I.MutexSockets);
    if (I.Abandon) return CURL_SOCKET_BAD;
    const int S = ::socket(Adresse->family, Adresse->socktype | SOCK_CLOEXEC, Adresse->protocol);
    if (S >= 0) I.Sockets.insert(S);
    return S;
  }
  // Out of the set before the close, under the lock: the system may reuse the number at once, and
  // Abandonner would then shut down a stranger's socket.
  static int FermerSocket(void* Contexte, curl_socket_t S) {
    auto& I = *static_cast<TInterne*>(Contexte);
    std::lock_guard<std::mutex> Verrou(I.MutexSockets);
    I.Sockets.erase(S);
    return ::close(S);
  }
  // A non-zero answer makes libcurl give up, which covers an abandon while no socket is open, such
  // as during name resolution.
  static int Progression(void* Contexte, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TInterne*>(Contexte)->Abandon ? 1 : 0;
  }
  static size_t Lire(char* Destination, size_t Taille, size_t Nombre, void* Contexte) {
    auto& I = *static_cast<TInterne*>(Contexte);
    // To libcurl 0 bytes is the message's end, so an empty Tampon is refilled first. An unreadable
    // file aborts instead: ending there would deliver a truncated mail as whole.
    while (I.Position == I.Tampon.size())
      if (!I.Remplir()) return I.ErreurLecture.empty() ? 0 : CURL_READFUNC_ABORT;
    const size_t n = std::min(Taille * Nombre, I.Tampon.size() - I.Position);
    std::memcpy(Destination, I.Tampon.data() + I.Position, n);
    I.Position += n;
    return n;
  }
};

// The name is pasted into a URL, so characters that would change where the host begins or ends,
// such as "/", "@" or "?", are refused: "mail-1.lan" and "[::1]" pass, "a/b" does not.
bool TEnvoiSmtp::NomServeurValide(std::string_view Serveur) {
  if (Serveur.empty() || Serveur.size() > 253) return false;
  std::string_view Nom = Serveur;
  if (Nom.front() == '[') {
    if (Nom.size() < 3 || Nom.back() != ']') return false;
    Nom = Nom.substr(1, Nom.size() - 2);
  }
  const bool Ipv6 = Nom.find(':') != std::string_view::npos;
  for (const char c : Nom) {
    const bool Chiffre = c >= '0' && c <= '9';
    const bool Lettre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (Ipv6 ? !(Chiffre || Lettre || c == ':' || c == '.')
             : !(Chiffre || Lettre || c == '.' || c == '-' || c == '_'))
      return false;
  }
  return Nom.front() != '-' && Nom.front() != '.';
}

// The options of the handle, set once: they hold for every transfer of the connection.
bool TEnvoiSmtp::TInterne::Preparer() {
  InitialiserCurl();
  Curl = curl_easy_init();
  if (!Curl) return false;
  const TypeParametresSmtp& P = Parametres;
  std::string Hote = P.Serveur;
  if (Hote.find(':') != std::string::npos && Hote.front() != '[') Hote = "[" + Hote + "]";
  const std::string Url = (P.Port == 465 ? "smtps://" : "smtp://") + Hote + ":" + std::to_string(P.Port);
  const long Delai = P.DelaiSecondes;
  curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, TamponErreur);
  curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
  curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(Curl, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
  // The proxy settings are kept for the windows, never used: a mail goes straight to its server.
  curl_easy_setopt(Curl, CURLOPT_PROXY, "");
  curl_easy_setopt(Curl, CURLOPT_NOPROXY, "*");
  // TLS or nothing: an account's password never crosses in clear, and a mail only to a relay allowed.
  curl_easy_setopt(Curl, CURLOPT_USE_SSL,
                   P.Compte.empty() && P.ClairAutorise ? static_cast<long>(CURLUSESSL_TRY)
                                                       : static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!P.FichierCertificats.empty()) curl_easy_setopt(Curl, CURLOPT_CAINFO, P.FichierCertificats.c_str());
  if (!P.Compte.empty()) {
    curl_easy_setopt(Curl, CURLOPT_USERNAME, P.Compte.c_str());
    curl_easy_setopt(Curl, CURLOPT_PASSWORD, P.MotDePasse.c_str());
  }
  curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, Delai);
  curl_easy_setopt(Curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, Delai);
  // Under 1 byte per second for Delai seconds ends the transfer. No option bounds its total time,
  // so a large mail may outlast Delai while it keeps moving.
  curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, Delai);
  curl_easy_setopt(Curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(Curl, CURLOPT_READFUNCTION, &TInterne::Lire);
  // libcurl keeps these raw pointers, so this object must stay at its address until the handle is
  // cleaned up, which itself closes sockets through FermerSocket.
  curl_easy_setopt(Curl, CURLOPT_READDATA, this);
  curl_easy_setopt(Curl, CURLOPT_OPENSOCKETFUNCTION, &TInterne::OuvrirSocket);
  curl_easy_setopt(Curl, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETFUNCTION, &TInterne::FermerSocket);
  curl_easy_setopt(Curl, CURLOPT_CLOSESOCKETDATA, this);
  curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, &TInterne::Progression);
  curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, this);
  return true;
}

// Runs on the worker thread.
void TEnvoiSmtp::TInterne::Transferer() {
  Issue = {};
  // Checked before Preparer, so that a bad name never reaches a URL. A handle already made is used
  // again, with its open connection.
  if (!NomServeurValide(Parametres.Serveur)) {
    Issue = {TypeResultatSmtp::ConnexionImpossible, "invalid server name"};
  } else if (!Curl && !Preparer()) {
    Issue = {TypeResultatSmtp::Echec, "curl_easy_init failed"};
  } else {
    Executer();
  }
  // The files close here, on every path.
  Message = {};
  // The password never leaves in a text, even should a server echo it.
  const std::string& Secret = Parametres.MotDePasse;
  // An empty password would match at every position and the loop would never end.
  if (!Secret.empty())
    for (size_t i = Issue.Erreur.find(Secret); i != std::string::npos; i = Issue.Erreur.find(Secret, i))
      Issue.Erreur.replace(i, Secret.size(), "****");
}

void TEnvoiSmtp::TInterne::Executer() {
  curl_slist* Destinataires = nullptr;
  for (const std::string& D : Message.Destinataires) {
    curl_slist* Suite = curl_slist_append(Destinataires, D.c_str());
    if (!Suite) break;
    Destinataires = Suite;
  }
  Morceau = 0;
  Tampon.clear();
  Position = 0;
  ErreurLecture.clear();
  TamponErreur[0] = 0;
  curl_easy_setopt(Curl, CURLOPT_MAIL_FROM, Message.Expediteur.c_str());
  curl_easy_setopt(Curl, CURLOPT_MAIL_RCPT, Destinataires);
  const CURLcode Code = curl_easy_perform(Curl);
  // libcurl keeps the list's pointer, not a copy: the list must outlive the transfer and be
  // detached before it is freed.
  curl_easy_setopt(Curl, CURLOPT_MAIL_RCPT, nullptr);
  curl_slist_free_all(Destinataires);
  if (Code == CURLE_OK) {
    Issue.Resultat = TypeResultatSmtp::Envoye;
  } else {
    // An abandon surfaces as whatever code the shut socket caused, so Classer is passed over. A
    // file's error wins over libcurl's text, which would only tell of an aborted callback.
    Issue.Resultat = Abandon ? TypeResultatSmtp::Echec : Classer(Code);
    Issue.Erreur = !ErreurLecture.empty() ? ErreurLecture : TexteErreurCurl(Code, TamponErreur);
  }
}

// The next bytes of the message into Tampon; False at its end, or with ErreurLecture when a file
// cannot be read.
bool TEnvoiSmtp::TInterne::Remplir() {
  Tampon.clear();
  Position = 0;
  while (Morceau < Message.Morceaux.size()) {
    TypeMorceauSmtp& M = Message.Morceaux[Morceau];
    if (!M.Texte.empty()) {
      // Swapping with the cleared Tampon moves the text without a copy and leaves Texte empty, so
      // the next call goes on to this piece's file.
      Tampon.swap(M.Texte);
      return true;
    }
    if (!M.Fichier) {
      ++Morceau;
      continue;
    }
    unsigned char Brut[OctetsParLigne * LignesParLecture];
    size_t Lus = 0;
    // Fills the whole block despite short reads: only the file's end may leave a line under 57
    // bytes, so "=" padding cannot fall in the middle. A last block of 100 bytes makes lines of 57
    // and 43, thus 76 and 60 characters.
    while (Lus < sizeof Brut) {
      const ssize_t n = ::read(M.Fichier->Fd, Brut + Lus, sizeof Brut - Lus);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ErreurLecture = std::string("attached file unreadable: ") + std::strerror(errno);
        return false;
      }
      if (n == 0) break;
      Lus += static_cast<size_t>(n);
    }
    if (Lus == 0) {
      M.Fichier.reset();
      ++Morceau;
      continue;
    }
    // 76 characters plus the NUL that EVP_EncodeBlock writes and leaves out of its count.
    unsigned char Ligne[4 * OctetsParLigne / 3 + 1];
    for (size_t Debut = 0; Debut < Lus; Debut += OctetsParLigne) {
      const int n =
          EVP_EncodeBlock(Ligne, Brut + Debut, static_cast<int>(std::min(OctetsParLigne, Lus - Debut)));
      Tampon.append(reinterpret_cast<const char*>(Ligne), static_cast<size_t>(n));
      Tampon += "\r\n";
    }
    return true;
  }
  return false;
}

TEnvoiSmtp::TEnvoiSmtp(IBoucle& Boucle, TypeParametresSmtp Parametres) : FBoucle(Boucle), F(new TInterne) {
  F->Parametres = std::move(Parametres);
  F->Signal.Fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (F->Signal.Fd < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
  FVeille = FBoucle.Veiller(F->Signal.Fd, TypeSensVeille::Lecture, [this] {
    uint64_t Valeur = 0;
    if (::read(F->Signal.Fd, &Valeur, sizeof Valeur) == static_cast<ssize_t>(sizeof Valeur)) Fin();
  });
}

TEnvoiSmtp::~TEnvoiSmtp() {
  // The order matters: the abandon makes the join short, the join leaves the handle to this thread
  // alone, and the watch goes before its descriptor closes with F.
  F->Abandonner();
  if (F->Fil.joinable()) F->Fil.join();
  FVeille.reset();
  // Its sockets are shut down: the QUIT fails at once instead of waiting on the server.
  if (F->Curl) curl_easy_cleanup(F->Curl);
}

// Needs the previous thread joined, since assigning over a joinable one ends the program. A
// failure to start shows only as FTache back at Aucune, which the callers test.
void TEnvoiSmtp::Lancer(TypeTache Tache) {
  FTache = Tache;
  TInterne* I = F.get();
  try {
    F->Fil = std::thread([I, Tache] {
      if (Tache == TypeTache::Transfert) {
        I->Transferer();
      } else {
        // The QUIT may wait on the server, hence the worker. The null then makes the next transfer
        // prepare a new handle and stops the destructor from cleaning up twice.
        curl_easy_cleanup(I->Curl);
        I->Curl = nullptr;
      }
      I->Signaler();
    });
  } catch (const std::system_error&) {
    FTache = TypeTache::Aucune;
  }
}

bool TEnvoiSmtp::Envoyer(TypeMessageSmtp Message, TypeRappelIssue SurFin) {
  if (FTache != TypeTache::Aucune) return false;
  F->Message = std::move(Message);
  FSurFin = std::move(SurFin);
  Lancer(TypeTache::Transfert);
  if (FTache == TypeTache::Aucune) {
    F->Message = {};
    FSurFin = nullptr;
    return false;
  }
  return true;
}

// During a transfer the request is only noted and Fin starts the closing; during a QUIT the
// routine joins those already waiting, run in the order asked.
void TEnvoiSmtp::Deconnecter(std::function<void()> SurFin) {
  if (SurFin) {
    // A QUIT asked twice ends once for both.
    FSurFermeture = [Avant = std::move(FSurFermeture), Apres = std::move(SurFin)] {
      if (Avant) Avant();
      Apres();
    };
  }
  if (FTache == TypeTache::Transfert) {
    FFermerApres = true;
    return;
  }
  if (FTache == TypeTache::Fermeture) return;
  LancerFermeture();
}

void TEnvoiSmtp::LancerFermeture() {
  if (F->Curl) Lancer(TypeTache::Fermeture);
  if (FTache == TypeTache::Aucune) {
    // Nothing to close (or no thread to close it on: the destructor will).
    if (FSurFermeture) FBoucle.Differer(std::exchange(FSurFermeture, nullptr));
  }
}

// On the loop, once the worker has signalled its end.
void TEnvoiSmtp::Fin() {
  if (F->Fil.joinable()) F->Fil.join();
  // Cleared before the routines run, so that they can start another task.
  const TypeTache Tache = std::exchange(FTache, TypeTache::Aucune);
  if (Tache == TypeTache::Transfert) {
    // Routine and outcome are taken into locals, as the routine may call Envoyer again or free the
    // object.
    TypeRappelIssue Rappel = std::exchange(FSurFin, nullptr);
    const TypeIssueSmtp Issue = std::exchange(F->Issue, {});
    if (std::exchange(FFermerApres, false)) LancerFermeture();
    // Last: the routine may free this object.
    if (Rappel) Rappel(Issue);
  } else if (Tache == TypeTache::Fermeture) {
    std::function<void()> Rappel = std::exchange(FSurFermeture, nullptr);
    if (Rappel) Rappel();
  }
}

}  // namespace plateforme

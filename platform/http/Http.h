// Downloads over HTTP and HTTPS, on libcurl.
//
// Used at start-up to fetch an updated language module, so a download is bounded in every way the
// caller cannot check afterwards: time to connect, time of the whole transfer, and size (the
// transfer stops as soon as the limit is passed, nothing more is kept). The connection is direct:
// proxy settings of the environment are ignored. Only http and https URLs are followed, and
// redirections are not. Nothing received is interpreted here: the caller checks the status, the
// announced length and the bytes before using them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plateforme {

enum class TypeResultatHttp {
  Recu,            // a whole answer arrived (whatever its status)
  UrlRefusee,      // not an http or https URL
  TropGrand,       // the answer passed TailleMaximale; its bytes are dropped
  EchecTransfert,  // no answer, or an interrupted one (connection, timeout, TLS)
};

struct TypeOptionsHttp {
  std::string AgentUtilisateur;
  int64_t DelaiConnexionMs = 10000;
  int64_t DelaiTotalMs = 60000;
  size_t TailleMaximale = 16u << 20;
};

struct TypeReponseHttp {
  TypeResultatHttp Resultat = TypeResultatHttp::EchecTransfert;
  long Statut = 0;                // the HTTP status, 0 when none arrived
  int64_t LongueurAnnoncee = -1;  // Content-Length, -1 when the answer gave none
  std::string Donnees;            // the body, when Recu
  std::string Erreur;             // libcurl's reason, when not Recu
};

// GET of Url with Options. Never throws for a network fault: the outcome says what happened.
TypeReponseHttp TelechargerHttp(const std::string& Url, const TypeOptionsHttp& Options);

}  // namespace plateforme

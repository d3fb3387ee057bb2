/*
 * Makes one GET per call with a fresh libcurl handle and turns its end into a single outcome.
 * TelechargerHttp refuses other schemes before touching libcurl, then Recevoir gathers the body
 * piece by piece in the answer under the size limit; whatever the failure, the partial body is
 * dropped before returning.
 */
#include "platform/http/Http.h"

#include <curl/curl.h>
#include <strings.h>

#include <memory>

#include "platform/http/Curl.h"

namespace plateforme {

namespace {

struct TypeReception {
  std::string* Donnees;
  size_t TailleMaximale;
  bool Depassee = false;
};

size_t Recevoir(char* Octets, size_t Taille, size_t Nombre, void* Contexte) {
  auto& Reception = *static_cast<TypeReception*>(Contexte);
  const size_t Longueur = Taille * Nombre;
  // The bytes held never exceed the limit, so the subtraction cannot wrap, where adding could
  // overflow: with a limit of 100 and 90 held, 10 more pass and 11 do not.
  if (Longueur > Reception.TailleMaximale - Reception.Donnees->size()) {
    Reception.Depassee = true;
    return 0;  // stops the transfer
  }
  Reception.Donnees->append(Octets, Longueur);
  return Longueur;
}

bool EstUrlHttp(const std::string& Url) {
  return strncasecmp(Url.c_str(), "http://", 7) == 0 || strncasecmp(Url.c_str(), "https://", 8) == 0;
}

struct TypeLibererCurl {
  void operator()(CURL* Curl) const { curl_easy_cleanup(Curl); }
};

}  // namespace

TypeReponseHttp TelechargerHttp(const std::string& Url, const TypeOptionsHttp& Options) {
  TypeReponseHttp Reponse;
  if (!EstUrlHttp(Url)) {
    Reponse.Resultat = TypeResultatHttp::UrlRefusee;
    Reponse.Erreur = "not an http or https URL";
    return Reponse;
  }
  InitialiserCurl();
  std::unique_ptr<CURL, TypeLibererCurl> Curl(curl_easy_init());
  if (!Curl) {
    Reponse.Erreur = "curl_easy_init failed";
    return Reponse;
  }
  TypeReception Reception{&Reponse.Donnees, Options.TailleMaximale};
  char Erreur[CURL_ERROR_SIZE] = {};
  CURL* C = Curl.get();
  curl_easy_setopt(C, CURLOPT_ERRORBUFFER, Erreur);
  curl_easy_setopt(C, CURLOPT_URL, Url.c_str());
  curl_easy_setopt(C, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirection thus comes back as an ordinary answer, its 3xx status left to the caller.
  curl_easy_setopt(C, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(C, CURLOPT_PROXY, "");
  curl_easy_setopt(C, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(C, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(C, CURLOPT_USERAGENT, Options.AgentUtilisateur.c_str());
  curl_easy_setopt(C, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Options.DelaiConnexionMs));
  curl_easy_setopt(C, CURLOPT_TIMEOUT_MS, static_cast<long>(Options.DelaiTotalMs));
  // Stops early when the announced length is too large; Recevoir counts the bytes when none is
  // announced.
  curl_easy_setopt(C, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Options.TailleMaximale));
  curl_easy_setopt(C, CURLOPT_WRITEFUNCTION, Recevoir);
  curl_easy_setopt(C, CURLOPT_WRITEDATA, &Reception);
  const CURLcode Code = curl_easy_perform(C);
  curl_easy_getinfo(C, CURLINFO_RESPONSE_CODE, &Reponse.Statut);
  curl_off_t Longueur = -1;
  if (curl_easy_getinfo(C, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Longueur) == CURLE_OK)
    Reponse.LongueurAnnoncee = Longueur;
  // Tested before Code: a refusal by Recevoir reaches here only as a general write error.
  if (Reception.Depassee || Code == CURLE_FILESIZE_EXCEEDED) {
    Reponse.Resultat = TypeResultatHttp::TropGrand;
    Reponse.Erreur = "answer larger than " + std::to_string(Options.TailleMaximale) + " bytes";
  } else if (Code != CURLE_OK) {
    Reponse.Resultat = TypeResultatHttp::EchecTransfert;
    Reponse.Erreur = Erreur[0] ? std::string(Erreur) : std::string(curl_easy_strerror(Code));
  } else {
    // A 404 counts as received too: no option makes libcurl fail on a status.
    Reponse.Resultat = TypeResultatHttp::Recu;
    return Reponse;
  }
  Reponse.Donnees.clear();
  return Reponse;
}

}  // namespace plateforme

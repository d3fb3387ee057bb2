/*
 * Runs libcurl's global initialisation once, however many threads ask for it together.
 */
#include "platform/http/Curl.h"

#include <curl/curl.h>

#include <mutex>

namespace plateforme {

void InitialiserCurl() {
  static std::once_flag Initialisee;
  std::call_once(Initialisee, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace plateforme

#include "objectdb/localisation/Traduction.h"

std::string TraduireCle(std::string_view Cle, int32_t /*CodePage*/) {
  // The dictionary answers here once it is loaded; until then a key is its own text.
  return std::string(Cle);
}

/*
 * Sends each key through one replaceable function pointer; the previous pointer is answered so
 * callers can put it back.
 */
#include "network/TraductionReseau.h"

namespace {
TypeTraducteurReseau GTraducteur = nullptr;
}  // namespace

std::string TraduireCleReseau(std::string_view Cle) {
  return GTraducteur ? GTraducteur(Cle) : std::string(Cle);
}

TypeTraducteurReseau DefinirTraducteurReseau(TypeTraducteurReseau Traducteur) {
  TypeTraducteurReseau Precedent = GTraducteur;
  GTraducteur = Traducteur;
  return Precedent;
}

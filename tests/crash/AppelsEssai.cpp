// A program that runs one routine of the project that changes files, for the tests that record its
// calls (Rejeu_test.cpp) and replay the states a power cut may leave:
//   appels_essai dossiers <path>   plateforme::CreerDossiers
#include <string>

#include "platform/Dossiers.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "dossiers") return plateforme::CreerDossiers(argv[2]) ? 0 : 1;
  return 2;
}

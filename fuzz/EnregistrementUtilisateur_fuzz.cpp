// Arbitrary bytes read as the users-base records a client or the controller sends: the plain user
// record (first byte 0), the coded user record (1) or the coded group record (2). A record read
// whole is applied to the tables as a received row, then written back; a bad record may only end in
// EErreurLectureFlux. Any crash, leak, undefined behaviour or large allocation is a finding.
#include <cstddef>
#include <cstdint>

#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "network/UnitesNetwork.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"
#include "users/BaseUtilisateurs.h"
#include "users/SerialisationUtilisateurs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesNetwork()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille == 0) return 0;
  TFluxMemoire Flux(Donnees + 1, Taille - 1);
  try {
    switch (Donnees[0] % 3) {
      case 0: {
        TFormatterUtilisateur Lecteur(&Flux);
        TSerializationTypeUtilisateur E;
        E.Lire(Lecteur);
        RecevoirUtilisateur(E.Ligne());
        TFormatterUtilisateur Ecrivain;
        E.Ecrire(Ecrivain);
        break;
      }
      case 1: {
        TBinaryFormatter Lecteur(&Flux);
        TSerializationTypeUtilisateurCrypte E;
        E.Lire(Lecteur);
        TypeUtilisateur Ligne;
        DecoderUtilisateur(E, Ligne);
        RecevoirUtilisateur(Ligne);
        TBinaryFormatter Ecrivain;
        E.Ecrire(Ecrivain);
        break;
      }
      default: {
        TFormatterGroupeUtilisateursCrypte Lecteur(&Flux);
        TSerializationTypeGroupeUtilisateursCrypte E;
        E.Lire(Lecteur);
        TypeGroupeUtilisateurs Ligne;
        DecoderGroupeUtilisateurs(E, Ligne);
        RecevoirGroupeUtilisateurs(Ligne);
        TFormatterGroupeUtilisateursCrypte Ecrivain;
        E.Ecrire(Ecrivain);
      }
    }
  } catch (const EErreurLectureFlux&) {
  }
  // The tables stay small from one input to the next.
  SupprimerUtilisateurs(false);
  SupprimerGroupesUtilisateurs();
  return 0;
}

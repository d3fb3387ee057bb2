#include "base/VerificationBase.h"

TypeBlocVerification BlocVerification;
int16_t NombreDefautsAutres = 0;

void ReinitialiserBlocVerification() {
  BlocVerification = {};
  NombreDefautsAutres = 0;
}

// A service that counts its steps, for the tests of the loops that tick services.
#pragma once

#include "runtime/Services.h"

class TServiceCompteur : public TServiceVelto {
 public:
  TServiceCompteur() : TServiceVelto("Compteur", 0) {}
  int Pas = 0;

 protected:
  TErreur* ExecuterService() override {
    ++Pas;
    return nullptr;
  }
};

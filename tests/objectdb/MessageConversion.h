// The message of the conversion error a call raises, for tests that compare the system's texts.
#pragma once

#include <string>

#include "runtime/ErreurConversion.h"

// The message of the EErreurConversion that Appel raises; empty when it raises none.
template <class F>
std::string MessageConversion(F&& Appel) {
  try {
    Appel();
  } catch (const EErreurConversion& E) {
    return E.what();
  }
  return {};
}

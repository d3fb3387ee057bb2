// The system's one conversion error: raised to the caller when a text or a value cannot become
// what was asked (a hexadecimal form, a time of day, a text in a code page). Callers that can
// check first (`EstHexa`, the range of a minute) do, so that it stays exceptional.
#pragma once

#include <stdexcept>

// A text or value that cannot be converted to what was asked; the message says which.
class EErreurConversion : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

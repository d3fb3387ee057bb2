// Translation of message keys into the texts of the user's language.
//
// Every text a person reads is looked up by its key (marked with `CLE("...")` where it is kept as
// data). Until the dictionary answers, a key stands for its own text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text of Cle in the code page CodePage (0: the program's own), or Cle itself when the
// dictionary has no text for it.
std::string TraduireCle(std::string_view Cle, int32_t CodePage = 0);

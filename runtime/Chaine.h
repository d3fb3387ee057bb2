// String helpers of the timetable model's fixed-width texts (journal columns, listings).
#pragma once

#include <string>
#include <string_view>

// String routines, as class routines.
class TMethodesChaine {
 public:
  // Texte followed by spaces up to Longueur bytes; unchanged when already that long or longer.
  static std::string Completer(std::string_view Texte, int Longueur);
};

// A small file read whole within a bound, for the readers of files that a link, a device, a FIFO or
// a huge file must not fool (secrets, marks left beside a base).
//
// The file is opened without following a link and without waiting on a FIFO, then checked to be a
// regular file, shown to the caller's own check of its state, and measured against the bound before
// a byte is allocated or read: the size checked is the one the open file announced. Every caller
// words its own messages, so the routine answers a named outcome instead of a text.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace plateforme {

// How a bounded read ended.
enum class TypeLectureBornee : uint8_t {
  LB_Lu,            // Contenu holds the file's bytes
  LB_NonOuvert,     // it cannot be opened (a link is not followed): errno says why
  LB_PasUnFichier,  // it is not a regular file, or its state cannot be read
  LB_Refuse,        // the caller's check refused its state
  LB_TropGrand,     // its announced size is above the bound
  LB_Modifie,       // exact read only: it gave fewer or more bytes than it announced
};

// Reads the file Chemin whole into Contenu, which changes only when the answer is LB_Lu. Accepter,
// when given, sees the open file's state after the regular-file check and before the size check.
// An exact read refuses a file whose bytes are not exactly its announced size (one byte more is
// asked for, so a file that grew meanwhile is seen); otherwise the bytes read up to the announced
// size are the content, fewer when the file shrank or a read failed.
TypeLectureBornee LireFichierBorne(const std::string& Chemin, size_t TailleMaximum, bool Exacte, std::string& Contenu,
                                   const std::function<bool(const struct stat&)>& Accepter = {});

}  // namespace plateforme

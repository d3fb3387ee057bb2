// The ICU side of platform/Collation, for the platform units that build on the same collator
// (platform/CleTri). Nothing above platform/ includes it: ICU stays at the edge.
#pragma once

#include <unicode/ucol.h>

namespace plateforme {

// A collator of Locale at strength Force, punctuation not ignorable, no case level, no numeric
// order: the system's string order at that strength. Null when ICU cannot open one.
UCollator* OuvrirCollateurIcu(const char* Locale, UCollationStrength Force);

}  // namespace plateforme

/*
 * Compiles the string and wide-string arrays once for the whole program and supplies the element
 * methods that need the platform collation or the complete array classes. The three storages are
 * instantiated over the same element methods, so ordering and tracing do not depend on the storage
 * chosen. The initialisation function then registers the six public classes.
 */
#include "containers/ArrayOfChaines.h"

#include "platform/Collation.h"
#include "runtime/Unites.h"

// Each line pairs with an extern template declaration in the header, which stops other units from
// instantiating the class themselves; a pair broken here can leave them with unresolved symbols at
// link time.
template class _CUSTOM_ARRAY_CLASS_<TMethodesString>;
template class _ARRAY_CLASS_<TMethodesString>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesWideString>;
template class _ARRAY_CLASS_<TMethodesWideString>;
template class _PAGED_ARRAY_CLASS_<TMethodesString>;
template class _FIXED_ARRAY_CLASS_<TMethodesString>;
template class _PAGED_ARRAY_CLASS_<TMethodesWideString>;
template class _FIXED_ARRAY_CLASS_<TMethodesWideString>;

// Passes explicit lengths, since a zero byte may stand inside a string and cannot mark its end.
// The result must fit in an int8_t: 256 would narrow to 0 and read as equal.
int8_t TMethodesString::Comparer(const std::string& A, const std::string& B, TypeParametreComparaison,
                                 int32_t) {
  return static_cast<int8_t>(
      plateforme::ComparerChaines1252(reinterpret_cast<const uint8_t*>(A.data()), A.size(),
                                      reinterpret_cast<const uint8_t*>(B.data()), B.size()));
}

std::unique_ptr<TArrayOfString> TMethodesString::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                              bool LibererElements) {
  return std::make_unique<TArrayOfString>(ElementsParPage, Dynamique, LibererElements);
}

int8_t TMethodesWideString::Comparer(const std::u16string& A, const std::u16string& B,
                                     TypeParametreComparaison, int32_t) {
  return static_cast<int8_t>(plateforme::ComparerChainesUtf16(A.data(), A.size(), B.data(), B.size()));
}

// Loses characters outside Windows-1252, so it serves for text only; Ecrire sends the UTF-16 value
// itself.
std::string TMethodesWideString::EnChaine(const std::u16string& Valeur) {
  return plateforme::Utf16VersWindows1252(Valeur);
}

std::unique_ptr<TArrayOfWideString> TMethodesWideString::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                      bool LibererElements) {
  return std::make_unique<TArrayOfWideString>(ElementsParPage, Dynamique, LibererElements);
}

void InitialiserUniteArrayOfChaines() {
  TracerModule("Initialisation du module ArrayOfChaines.");
  EnregistrerClasseSerialisable<TArrayOfString>();
  EnregistrerClasseSerialisable<TArrayOfWideString>();
  EnregistrerClasseSerialisable<TPagedArrayOfString>();
  EnregistrerClasseSerialisable<TFixedArrayOfString>();
  EnregistrerClasseSerialisable<TPagedArrayOfWideString>();
  EnregistrerClasseSerialisable<TFixedArrayOfWideString>();
}

void FinaliserUniteArrayOfChaines() {
  TracerModule("Finalisation du module ArrayOfChaines.");
}

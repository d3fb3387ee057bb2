/*
 * Both directions go through UTF-16 and name the same code page constant, so changing the page in
 * one function alone would stop text from surviving a round trip.
 */
#include "ui/TexteQt.h"

#include "platform/PagesDeCode.h"

QString VersQString(std::string_view Texte) {
  std::u16string Unicode;
  plateforme::VersUtf16(Texte, plateforme::PageDeCodeWindows1252, Unicode);
  return QString::fromStdU16String(Unicode);
}

std::string DepuisQString(const QString& Texte) {
  std::string Octets;
  plateforme::DepuisUtf16(Texte.toStdU16String(), plateforme::PageDeCodeWindows1252, Octets);
  return Octets;
}

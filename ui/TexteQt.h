// Text between the system (Windows-1252 bytes) and Qt (UTF-16). Every text shown in a window comes
// through VersQString, every text typed by a person leaves through DepuisQString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Windows-1252 bytes to a QString (every byte has a character).
QString VersQString(std::string_view Texte);
// A QString to Windows-1252 bytes; a character the page lacks becomes its best fit, else "?".
std::string DepuisQString(const QString& Texte);

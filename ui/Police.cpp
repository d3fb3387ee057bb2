#include "ui/Police.h"

#include <QGuiApplication>

#include "ui/TexteQt.h"

QString FamilleQt(std::string_view Famille) {
  for (std::string_view Substituee : {"Arial", "System", "MS Sans Serif"})
    if (Famille == Substituee) return QStringLiteral("Liberation Sans");
  return VersQString(Famille);
}

QFont PoliceKy::VersQFont() const {
  QFont Police(FamilleQt(Famille));
  Police.setPixelSize(Pixels > 0 ? Pixels : 1);
  Police.setBold(Gras);
  // As the application's font renders (the tests turn hinting off there).
  Police.setHintingPreference(QGuiApplication::font().hintingPreference());
  return Police;
}

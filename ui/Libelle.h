// A label: plain text always. Its texts come from language modules and from peers, so a text that
// looks like markup ("<b>", "<img src=...>") is shown as it stands, never interpreted.
#pragma once

#include <QLabel>
#include <string>
#include <string_view>

class TLibelle : public QLabel {
 public:
  explicit TLibelle(QWidget* Parent = nullptr);
  // Windows-1252 text, shown as it stands.
  void DefinirTexte(std::string_view Texte);
  std::string Texte() const;
};

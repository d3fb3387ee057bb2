// The about box: the program's name and version, and the maker's contact lines, two of which open
// the maker's web site and a mail to its support service.
//
// The contact texts come from the language modules, which are downloaded: the web link opens only
// as an http or https address (a text without a scheme taken as http), the mail link only for a
// plain address (no "?", "&", blank or control character), so that a module cannot have a click run
// another scheme or fill a mail's headers.
#pragma once

#include <QObject>
#include <string>

#include "ui/Fiche.h"

class QLabel;
class QPushButton;

class TAboutBox : public TFiche {
 public:
  explicit TAboutBox(QWidget* Proprietaire = nullptr);

  QLabel* Image;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Commentaires;
  QLabel* LabelSociete;
  QLabel* LabelBPost;
  QLabel* LabelVille;
  QLabel* LabelTelephone;
  QLabel* LabelFax;
  QLabel* LabelFax2;
  QLabel* Label1;
  QLabel* LabelWeb;
  QLabel* Label2;
  QLabel* LabelEMail;
  QPushButton* OkButton;

  // The maker's name and postal box after the postal box's text: an empty one hides its label and
  // the name takes its line.
  void DisposerAdresse();
  // What a click on each link opens: the address handed to the opener, empty when refused.
  std::string AdresseWeb() const;
  std::string AdresseEMail() const;

 protected:
  void FormCreate() override;
  void FormKeyDown(QKeyEvent& Evenement) override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;
};

// Shows the about box modal.
void AfficherAPropos();

// Opens an address with the desktop's handler (QDesktopServices). Replaceable, for tests; answers the
// previous opener. Null: the desktop's.
using TypeOuvreurLien = void (*)(const std::string& Adresse);
TypeOuvreurLien DefinirOuvreurLien(TypeOuvreurLien Ouvreur);

// The address a web link's text opens: itself with an http or https scheme, "http://" before it
// without a scheme; empty for any other scheme or a text that is no address.
std::string AdresseLienWeb(const std::string& Texte);
// "mailto:" and the text for a plain address; empty otherwise.
std::string AdresseLienEMail(const std::string& Texte);

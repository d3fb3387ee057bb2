// The two menus of the main window: `MenuDebut`, shown while no base is loaded, and `MenuCharge`,
// shown while one is. Both are made once, with every caption from its key; the state of the server
// then changes only which items are visible or enabled and the link item's caption, never the
// items themselves. The recent-bases sub-menus are the one part rebuilt, when their number changes
// or a base was opened or saved.
//
// The commands behind the items are base/OuvertureBase.h's, through the console's file dialogs
// (server/console/FicheGlobalesConsole.h); each answers when the person cancels a dialog.
// Main thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/console/CommandesServiceConsole.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TFormServeurPrincipalNouveau;

// The controller link as its menu item tells it.
enum class TypeEtatLienMenu : uint8_t {
  LM_Connecte,   // its TCP side is active
  LM_Recherche,  // only its search runs
  LM_Arrete,
};

// What the menus' state depends on.
struct TypeSituationMenus {
  bool PlanningServi = false;
  bool ServeurActif = false;
  bool ModeExclusif = false;
  bool ModeService = false;
  TypeEtatLienMenu Lien = TypeEtatLienMenu::LM_Arrete;
  // As last read: at the window's creation and after each service command.
  TypeEtatServicesMenus Services;
};

struct TypeEtatItemMenu {
  bool Visible = true;
  bool Enabled = true;
  bool operator==(const TypeEtatItemMenu&) const = default;
};

// The state of every item that the server's state rules, by the item's name (menus included), and
// the key of the link items' caption. The service items are visible where a service manager answers,
// the install item enabled while the service is not installed, the remove item while it is, the
// remove-all item while a service of the product named "KY" exists; the systemd unit item is
// offered in their place. Restore and archive follow the other base items of their menu, verify and
// send-to-support are always offered; the merge, the import and the automatic export settings are
// hidden in every case.
struct TypeEtatMenus {
  std::map<std::string, TypeEtatItemMenu, std::less<>> Items;
  std::string CleLien;
};
TypeEtatMenus EtatMenus(const TypeSituationMenus& Situation);
// The key of the link's caption: "...ArreterConnection", "...ArreterRechercheControleur" or
// "...RelancerConnection".
const char* CleLienControleur(TypeEtatLienMenu Lien);

// The entries of a recent-bases sub-menu (hidden, tagged 1 to `NombreBasesRecentes`, each calling
// Ouvrir with its tag and the path its caption shows), a separator when any, and the settings item
// ("ReouvertureBasesParametrage...") that shows the number's window modally and then calls Rebatir. The
// previous items of Items are freed first (at most 22, stopping at the first absent one).
void CreerMenuBasesRecentes(std::vector<QAction*>& Items, QMenu& Parent,
                            const std::function<void(int32_t Tag, const std::string& Chemin)>& Ouvrir,
                            const std::function<void()>& Rebatir);
// Captions (`AfficherBasesRecentes`) on the first entries, shown, each keeping its path; the other
// entries hidden and emptied.
void AfficherEntreesBasesRecentes(const std::vector<QAction*>& Items,
                                  const std::vector<std::string>& Legendes);

// The commands, each answering whether it did its work.
// Grid confirmed, then the new base's path asked and the base created.
bool CommandeNouvelleBase();
// The open dialog, then the base opened for the planning served.
bool CommandeOuvrirBase(TFormServeurPrincipalNouveau& Form);
// Opens Chemin for the planning when it is a regular file.
bool CommandeBaseRecente(TFormServeurPrincipalNouveau& Form, const std::string& Chemin);
// The open dialog; with the grid confirmed, the base read anew in that grid and saved under the
// name asked. `ConversionEnCours` is set meanwhile and cleared on every way out.
bool CommandeConvertirBase();
bool CommandeEnregistrerSous();
bool CommandeCopieBase();

class TMenusServeurPrincipal {
 public:
  // Both menus made as children of Barre, `MenuDebut` shown.
  explicit TMenusServeurPrincipal(QWidget& Barre);

  QMenuBar* MenuDebut;
  QMenuBar* MenuCharge;
  QMenu* RechargerBaseDebut;
  QMenu* RechargerBase;
  std::vector<QAction*> BasesRecentesDebut;
  std::vector<QAction*> BasesRecentes;

  // The item (or the menu's action) of that name, null when none.
  QAction* Item(std::string_view Nom) const;
  // Each item's click: Routine (replacing any before).
  void Brancher(std::string_view Nom, std::function<void()> Routine);
  // `MenuCharge` while a base is loaded, else `MenuDebut`.
  void DefinirCharge(bool Charge);
  bool Charge() const { return FCharge; }
  // Visibility, enabling and the link's caption from Situation; nothing else changes.
  void Appliquer(const TypeSituationMenus& Situation);
  // Both recent-bases sub-menus made again and filled; entries opened through Ouvrir.
  void RafraichirMenusBasesRecentes(
      const std::function<void(int32_t Tag, const std::string& Chemin)>& Ouvrir);

 private:
  std::map<std::string, QAction*, std::less<>> FItems;
  bool FCharge = false;
};

/*
 * Builds the main window's two menu bars from constant tables and then only changes the state of
 * what was built. RemplirBarre turns each row into an action and records it by name in one map
 * shared by both bars, through which Brancher attaches clicks and Appliquer carries over the state
 * that EtatMenus computes from the server's situation. The recent-bases entries live outside that
 * map, in vectors that RafraichirMenusBasesRecentes empties and refills. The commands at the end
 * are free functions that chain dialogs and base operations, stopping at the first cancel or
 * failure.
 */
#include "server/console/MenusServeurPrincipal.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <span>

#include "base/BasesRecentes.h"
#include "base/OuvertureBase.h"
#include "model/tables/FichiersTables.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Registre.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/FicheGlobalesConsole.h"
#include "server/console/FicheNombreBases.h"
#include "server/console/FicheParametresAutorisations.h"
#include "ui/TexteQt.h"

namespace {

// The sub-menus hold the entries, a separator and the settings item.
constexpr size_t ItemsBasesRecentesMaximum = 22;
// 20 entries, one separator and the settings item make the 22 of ItemsBasesRecentesMaximum. Raise
// both together: the clean-up loop stops at 22, and items past it would stay in the menu after a
// rebuild.
constexpr int32_t EntreesMaximum = 20;

// One line of a menu: an item, a sub-menu or a separator (no key).
struct TypeLigneMenu {
  // Object name and key in the shared map. It must differ between the two tables as well as within
  // one, since a repeated name would replace the earlier action in the map and leave it out of
  // reach of Item.
  const char* Nom;
  // Null is tested before the other fields, so a separator row needs nothing but its name.
  const char* Cle;
  // Its shortcut with Ctrl, none when Qt::Key_unknown.
  Qt::Key Raccourci = Qt::Key_unknown;
  // RemplirBarre returns the sub-menu of the last row marked so. Each table marks exactly one, and
  // the recent-bases code dereferences that pointer without a test.
  bool SousMenu = false;
  // Cle is the caption itself, not a key.
  bool Litteral = false;
};

// Rows appear in the menu in this order. Names end in Debut or 2 where the other table has the
// same command, to keep the map's keys apart.
const TypeLigneMenu FichierDebut[] = {
    {"NouvelleBaseDebut", "SupConstNouvelle_base2"},
    {"ChargerBaseDebut", "KyServeurPrincipalNouveauOuvrirBase", Qt::Key_O},
    {"RechargerBaseDebut", "SupConstR\xE9ouvrir_une_base4", Qt::Key_unknown, true},
    {"RechercherBase2", "KyServeurPrincipalNouveauRechercherBase"},
    {"ConvertirUneBaseDebut", "KyServeurPrincipalNouveauConvertirBase"},
    {"CmdRecupererBaseDebut", "EcrMenusRecupererBaseCompactee"},
    {"CmdArchiverCompacterDebut", "EcrMenusArchiverCompacterBase"},
    {"SeparateurServicesDebut", nullptr},
    {"CmdModifierMotDePasseDebut", "SupConstModifier_le_mot_de_passe5"},
    {"CmdActiverRechercheControleur2", "KYserveurPrincipalNouveauRelancerConnection"},
    {"QuitterDebut", "SupConstQuitter", Qt::Key_Q},
};

// A hexadecimal escape swallows every hexadecimal digit after it, so a caption where \xE9 comes
// before an e is cut into two literals. Before an o or an r, no cut is needed.
const TypeLigneMenu FileMenu[] = {
    {"CmdNouvelleBase", "SupConstNouvelle_base2"},
    {"CmdChargerBase", "KyServeurPrincipalNouveauOuvrirBase", Qt::Key_O},
    {"RechargerBase", "SupConstR\xE9ouvrir_une_base4", Qt::Key_unknown, true},
    {"RechercherBase", "KyServeurPrincipalNouveauRechercherBase"},
    {"CmdConvertirunebase", "KyServeurPrincipalNouveauConvertirBase"},
    {"CmdFusionnerAvec", "KyServeurPrincipalNouveauFusionnerBase"},
    {"CmdVerifierBase", "SupConstV\xE9rifier_la_base4"},
    {"CmdCreerRaccourci", "EcrMenusCreerRaccourci"},
    {"CmdChargerUneBaseEdT", "KyServeurPrincipalNouveauImporterBaseTYX"},
    {"ExportAutoQuivel", "EcrMenusExporterAutoVersQuivel"},
    {"CmdEnregistrer", "SupConstEnregistrer1", Qt::Key_E},
    {"CmdEnregistrerSous", "KyServeurPrincipalNouveauEnregistrerSous"},
    {"CmdCreerCopieBase",
     "SupConstCr\xE9"
     "er_une_copie_de_la_base7"},
    {"CmdRecupererBase", "EcrMenusRecupererBaseCompactee"},
    {"CmdArchiverCompacter", "EcrMenusArchiverCompacterBase"},
    {"SeparateurServices", nullptr},
    {"CmdEnregistrerLeService", "Cr\xE9" "er le service NT associ\xE9", Qt::Key_unknown, false, true},
    {"CmdDesEnregistrerLeService", "Supprimer le service NT associ\xE9", Qt::Key_unknown, false, true},
    {"CmdDesEnregistrerLesServices", "Supprimer tous les services NT CORVALA", Qt::Key_unknown, false, true},
    {"CmdUniteSystemd", "KyServeurPrincipalNouveauUniteSystemd"},
    {"CmdModifierMotDePasse", "SupConstModifier_le_mot_de_passe5"},
    {"CmdActiverRechercheControleur", "KYserveurPrincipalNouveauRelancerConnection"},
    {"CmdQuitter", "SupConstQuitter", Qt::Key_Q},
};

QString Texte(const char* Cle) {
  return VersQString(TraduireCle(Cle));
}

// Fills one menu bar: the file menu, web, assistance, about, protocol trace.
QMenu* RemplirBarre(QMenuBar& Barre, const char* NomFichier, std::span<const TypeLigneMenu> Lignes,
                    const char* Suffixe1, const char* NomAPropos, const char* NomSuivi,
                    std::map<std::string, QAction*, std::less<>>& Items) {
  // The name is copied into both the action and the map, so callers may pass the c_str() of a
  // temporary string.
  const auto Noter = [&Items](QAction* Action, const char* Nom) {
    Action->setObjectName(Nom);
    Items[Nom] = Action;
    return Action;
  };
  QMenu* Fichier = Barre.addMenu(Texte("SupConstFichier1"));
  Fichier->setObjectName(NomFichier);
  // A menu is recorded through its menuAction, the action that shows, hides or greys its title in
  // the bar. Appliquer can then treat menus and plain items alike.
  Noter(Fichier->menuAction(), NomFichier);
  QMenu* SousMenu = nullptr;
  for (const TypeLigneMenu& L : Lignes) {
    // Separators are recorded too, which lets EtatMenus hide SeparateurServices.
    if (!L.Cle) {
      Noter(Fichier->addSeparator(), L.Nom);
    } else if (L.SousMenu) {
      SousMenu = Fichier->addMenu(Texte(L.Cle));
      SousMenu->setObjectName(L.Nom);
      Noter(SousMenu->menuAction(), L.Nom);
    } else {
      QAction* Action = Noter(Fichier->addAction(L.Litteral ? VersQString(L.Cle) : Texte(L.Cle)), L.Nom);
      if (L.Raccourci != Qt::Key_unknown) Action->setShortcut(QKeySequence(Qt::CTRL | L.Raccourci));
    }
  }
  // The suffix "Debut" gives MenuWebDebut and an empty one gives MenuWeb. EtatMenus spells out
  // both forms, so a change to this naming must be made there as well.
  const std::string Web = std::string("MenuWeb") + Suffixe1;
  const std::string Assistance = std::string("MenuAssistance") + Suffixe1;
  QMenu* MenuWeb = Barre.addMenu(Texte("EcrMenusWeb"));
  MenuWeb->setObjectName(Web.c_str());
  Noter(MenuWeb->menuAction(), Web.c_str());
  Noter(MenuWeb->addAction(Texte("EcrMenusMessagerieElectronique")),
        (std::string("CmdMessagerieElectronique") + Suffixe1).c_str());
  QMenu* MenuAssistance = Barre.addMenu(Texte("EcrMenusAssistance"));
  MenuAssistance->setObjectName(Assistance.c_str());
  Noter(MenuAssistance->menuAction(), Assistance.c_str());
  Noter(MenuAssistance->addAction(Texte("EcrMenusEnvoyerBaseAssistance")),
        (std::string("CmdEnvoiBaseAssistance") + Suffixe1).c_str());
  Noter(Barre.addAction(Texte("SupConstA_propos_...6")), NomAPropos);
  // Starts hidden, and EtatMenus has no entry for it, so Appliquer never brings it back: showing
  // it is left to whoever asks for the item by name.
  Noter(Barre.addAction(Texte("KyServeurPrincipalNouveauSuiviConnexions")), NomSuivi)->setVisible(false);
  return SousMenu;
}

}  // namespace

const char* CleLienControleur(TypeEtatLienMenu Lien) {
  switch (Lien) {
    case TypeEtatLienMenu::LM_Connecte:
      return "KYserveurPrincipalNouveauArreterConnection";
    case TypeEtatLienMenu::LM_Recherche:
      return "KYserveurPrincipalNouveauArreterRechercheControleur";
    case TypeEtatLienMenu::LM_Arrete:
      // Leaves the switch to share the final return, which also covers a value outside the
      // enumeration. Without a default label, a compiler can warn about an enumerator added later.
      break;
  }
  return "KYserveurPrincipalNouveauRelancerConnection";
}

// Depends on its argument alone and touches no widget, so it can be checked without a window. An
// item it doesn't name, such as CmdQuitter, keeps the state it was built with.
TypeEtatMenus EtatMenus(const TypeSituationMenus& S) {
  TypeEtatMenus Etat;
  auto& I = Etat.Items;
  const TypeEtatItemMenu Cache{false, false};
  // A link that is still searching doesn't count: the password items and the assistance menus stay
  // greyed until the state is LM_Connecte.
  const bool LienTcp = S.Lien == TypeEtatLienMenu::LM_Connecte;
  // The menu shown while no base is loaded: its base items while a planning is served.
  for (const char* Nom : {"NouvelleBaseDebut", "ChargerBaseDebut", "RechargerBaseDebut", "RechercherBase2",
                          "ConvertirUneBaseDebut", "CmdRecupererBaseDebut", "CmdArchiverCompacterDebut"})
    I[Nom] = {S.PlanningServi, S.PlanningServi};
  // The loaded base's items: gone in exclusive mode, greyed while clients are served.
  const bool Visibles = !S.ModeExclusif;
  const TypeEtatItemMenu Base{Visibles, Visibles && !S.ServeurActif};
  for (const char* Nom : {"CmdNouvelleBase", "CmdChargerBase", "RechargerBase", "RechercherBase",
                          "CmdConvertirunebase", "CmdEnregistrer", "CmdEnregistrerSous", "CmdRecupererBase",
                          "CmdArchiverCompacter"})
    I[Nom] = Base;
  // Unlike the items sharing Base, the copy stays enabled while clients are served.
  I["CmdCreerCopieBase"] = {Visibles, Visibles};
  I["SeparateurServices"] = {Visibles, true};
  // Kept hidden here: their commands are not offered by this console.
  for (const char* Nom : {"CmdFusionnerAvec", "CmdChargerUneBaseEdT", "ExportAutoQuivel"}) I[Nom] = Cache;
  I["CmdVerifierBase"] = {true, true};
  for (const char* Nom : {"CmdEnvoiBaseAssistance", "CmdEnvoiBaseAssistanceDebut"}) I[Nom] = {true, true};
  // Greyed in service mode rather than hidden.
  I["CmdCreerRaccourci"] = {true, !S.ModeService};
  // The service items where a service manager answers; the planning's systemd unit in their place.
  const TypeEtatServicesMenus& Sv = S.Services;
  // EtatService 0 enables the install item and any other value the remove item, so the two are
  // never enabled together. Without a service manager both are hidden and disabled, whatever
  // EtatService holds.
  I["CmdEnregistrerLeService"] = {Sv.Disponible, Sv.Disponible && Sv.EtatService == 0};
  I["CmdDesEnregistrerLeService"] = {Sv.Disponible, Sv.Disponible && Sv.EtatService != 0};
  I["CmdDesEnregistrerLesServices"] = {Sv.Disponible, Sv.Disponible && Sv.ServicesKY};
  I["CmdUniteSystemd"] = {!Sv.Disponible, !Sv.Disponible};
  for (const char* Nom : {"CmdModifierMotDePasse", "CmdModifierMotDePasseDebut"}) I[Nom] = {true, LienTcp};
  for (const char* Nom :
       {"MenuWeb", "MenuWebDebut", "CmdMessagerieElectronique", "CmdMessagerieElectroniqueDebut"})
    I[Nom] = {true, true};
  // The send items above are enabled in every situation, but this menu holds them, so the person
  // reaches them only while a planning is served and the link is connected.
  for (const char* Nom : {"MenuAssistance", "MenuAssistanceDebut"}) I[Nom] = {S.PlanningServi, LienTcp};
  Etat.CleLien = CleLienControleur(S.Lien);
  return Etat;
}

// With three recent bases, Items ends as three entries, the separator and the settings item, five
// in all. Parent owns the actions; Items only points to them.
void CreerMenuBasesRecentes(std::vector<QAction*>& Items, QMenu& Parent,
                            const std::function<void(int32_t Tag, const std::string& Chemin)>& Ouvrir,
                            const std::function<void()>& Rebatir) {
  // Out of the menu at once, freed at the next loop turn: the settings item that asked for this
  // is still sending its click.
  for (size_t i = 0; i < std::min(Items.size(), ItemsBasesRecentesMaximum) && Items[i]; ++i) {
    Parent.removeAction(Items[i]);
    Items[i]->deleteLater();
  }
  // The old pointers are forgotten now, before the deferred deletion leaves them dangling.
  Items.clear();
  // The settings may have been edited by hand: never more entries than the menus hold.
  const int32_t Nombre = std::clamp(NombreBasesRecentes, 0, EntreesMaximum);
  for (int32_t Tag = 1; Tag <= Nombre; ++Tag) {
    QAction* Entree = Parent.addAction(QString());
    Entree->setObjectName(QStringLiteral("BaseRecente%1").arg(Tag));
    // This property is also how AfficherEntreesBasesRecentes tells an entry from the separator and
    // the settings item, which have none.
    Entree->setProperty("Tag", Tag);
    // Hidden until AfficherEntreesBasesRecentes gives it a caption, so no blank line shows when
    // there are fewer bases than entries.
    Entree->setVisible(false);
    // The path is read from the entry at the click, so new captions need no new connection. Ouvrir
    // is copied into the connection, because the reference received here may be gone by then.
    QObject::connect(Entree, &QAction::triggered, Entree, [Entree, Ouvrir] {
      if (Ouvrir) Ouvrir(Entree->property("Tag").toInt(), DepuisQString(Entree->data().toString()));
    });
    Items.push_back(Entree);
  }
  if (Nombre > 0) Items.push_back(Parent.addSeparator());
  QAction* Parametrage = Parent.addAction(VersQString(TraduireCle("ReouvertureBasesParametrage") + "..."));
  Parametrage->setObjectName("ParametrageBasesRecentes");
  QObject::connect(Parametrage, &QAction::triggered, Parametrage,
                   [Rebatir] { ParametrerNombreBasesRecentes(Rebatir); });
  Items.push_back(Parametrage);
}

void AfficherEntreesBasesRecentes(const std::vector<QAction*>& Items,
                                  const std::vector<std::string>& Legendes) {
  // Counts entries only, so that captions and entries stay paired. With five entries and two
  // captions, the first two are shown and the other three emptied and hidden; captions beyond the
  // last entry are dropped.
  size_t p = 0;
  for (QAction* Entree : Items) {
    if (!Entree->property("Tag").isValid()) continue;
    if (p < Legendes.size()) {
      const std::string& Legende = Legendes[p];
      // The path is what follows the first colon and two spaces: in "1:  /b/x" the mark is at 1
      // and the path starts at 4. A caption without the mark gets an empty path, which
      // CommandeBaseRecente refuses.
      const size_t Debut = Legende.find(":  ");
      Entree->setText(VersQString(Legende));
      Entree->setData(VersQString(Debut == std::string::npos ? std::string() : Legende.substr(Debut + 3)));
      Entree->setVisible(true);
    } else {
      Entree->setText(QString());
      Entree->setData(QString());
      Entree->setVisible(false);
    }
    ++p;
  }
}

TMenusServeurPrincipal::TMenusServeurPrincipal(QWidget& Barre) {
  MenuDebut = new QMenuBar(&Barre);
  MenuDebut->setObjectName("MenuDebut");
  // Where the desktop has a global menu bar, Qt would otherwise move the menu out of the window,
  // away from the widget that DefinirCharge shows and hides.
  MenuDebut->setNativeMenuBar(false);
  MenuCharge = new QMenuBar(&Barre);
  MenuCharge->setObjectName("MenuCharge");
  MenuCharge->setNativeMenuBar(false);
  RechargerBaseDebut = RemplirBarre(*MenuDebut, "FichierDebut", FichierDebut, "Debut", "AproposDebut",
                                    "CmdAfficherSuiviConnectionsDebut", FItems);
  RechargerBase =
      RemplirBarre(*MenuCharge, "FileMenu", FileMenu, "", "Apropos1", "CmdAfficherSuiviConnections", FItems);
  // These four names must stay in the tables: operator[] would insert a null action for a missing
  // one, and the call would go through it.
  FItems["CmdRecupererBaseDebut"]->setProperty("Tag", 1);
  FItems["CmdRecupererBase"]->setProperty("Tag", 1);
  FItems["CmdArchiverCompacterDebut"]->setProperty("Tag", 0);
  FItems["CmdArchiverCompacter"]->setProperty("Tag", 0);
  // Comes last because it needs both bars to exist.
  DefinirCharge(false);
}

QAction* TMenusServeurPrincipal::Item(std::string_view Nom) const {
  const auto Trouve = FItems.find(Nom);
  return Trouve == FItems.end() ? nullptr : Trouve->second;
}

void TMenusServeurPrincipal::Brancher(std::string_view Nom, std::function<void()> Routine) {
  QAction* Action = Item(Nom);
  if (!Action) return;
  // Null receiver and slot drop every connection of this signal, including any made outside
  // Brancher.
  QObject::disconnect(Action, &QAction::triggered, nullptr, nullptr);
  // Routine must hold a target: it is called without a test, and an empty std::function throws.
  QObject::connect(Action, &QAction::triggered, Action, [Routine = std::move(Routine)] { Routine(); });
}

void TMenusServeurPrincipal::DefinirCharge(bool Charge) {
  FCharge = Charge;
  MenuDebut->setVisible(!Charge);
  MenuCharge->setVisible(Charge);
}

void TMenusServeurPrincipal::Appliquer(const TypeSituationMenus& Situation) {
  const TypeEtatMenus Etat = EtatMenus(Situation);
  for (const auto& [Nom, E] : Etat.Items) {
    // A name that matches no action is skipped, and only differing states are written, so this can
    // be called often.
    if (QAction* Action = Item(Nom)) {
      if (Action->isVisible() != E.Visible) Action->setVisible(E.Visible);
      if (Action->isEnabled() != E.Enabled) Action->setEnabled(E.Enabled);
    }
  }
  const QString Lien = VersQString(TraduireCle(Etat.CleLien));
  for (const char* Nom : {"CmdActiverRechercheControleur", "CmdActiverRechercheControleur2"})
    if (QAction* Action = Item(Nom); Action && Action->text() != Lien) Action->setText(Lien);
}

void TMenusServeurPrincipal::RafraichirMenusBasesRecentes(
    const std::function<void(int32_t Tag, const std::string& Chemin)>& Ouvrir) {
  // The settings item keeps this closure and calls it after its dialog, which rebuilds both
  // sub-menus with the same Ouvrir. It holds this, so the object must outlive the menu's clicks.
  const auto Rebatir = [this, Ouvrir] { RafraichirMenusBasesRecentes(Ouvrir); };
  CreerMenuBasesRecentes(BasesRecentesDebut, *RechargerBaseDebut, Ouvrir, Rebatir);
  CreerMenuBasesRecentes(BasesRecentes, *RechargerBase, Ouvrir, Rebatir);
  // Read once, after both sub-menus are rebuilt, so that the two show the same list.
  const std::vector<std::string> Legendes = AfficherBasesRecentes();
  AfficherEntreesBasesRecentes(BasesRecentesDebut, Legendes);
  AfficherEntreesBasesRecentes(BasesRecentes, Legendes);
}

// ---- the commands -----------------------------------------------------------------------------------

bool CommandeNouvelleBase() {
  // The grid comes first: a cancel here ends the command before any path is asked.
  if (!ParametrerGrilleHoraire()) return false;
  TFicheGlobalesConsole* Fiche = FicheGlobalesConsole();
  const std::string Cible = Fiche ? Fiche->DemanderNouvelleBase() : std::string();
  return !Cible.empty() && CreerNouvelleBase(Cible);
}

bool CommandeOuvrirBase(TFormServeurPrincipalNouveau& Form) {
  TFicheGlobalesConsole* Fiche = FicheGlobalesConsole();
  // A missing dialog object and a cancelled dialog both end as an empty name, and the command
  // answers false. The other file commands use the same convention.
  const std::string Fichier = Fiche ? Fiche->DemanderOuvrirBase() : std::string();
  return !Fichier.empty() && Form.OuvrirBase(Fichier);
}

bool CommandeBaseRecente(TFormServeurPrincipalNouveau& Form, const std::string& Chemin) {
  // A folder or a device under a base's name is no base: only a regular file is opened.
  std::error_code Erreur;
  // The overload taking an error code answers false for a missing or unreadable path instead of
  // throwing. Links are followed, so a link to a regular file is accepted.
  if (Chemin.empty() || !std::filesystem::is_regular_file(Chemin, Erreur)) return false;
  return Form.OuvrirBase(Chemin);
}

bool CommandeConvertirBase() {
  TFicheGlobalesConsole* Fiche = FicheGlobalesConsole();
  const std::string Fichier = Fiche ? Fiche->DemanderOuvrirBase() : std::string();
  if (Fichier.empty()) return false;
  // Left set, the flag would keep the general parameters of the next new base.
  struct TFinConversion {
    ~TFinConversion() { ConversionEnCours = false; }
  } Fin;
  // Set only once a file is chosen; from here the destructor of Fin clears it on each return and
  // on an exception.
  ConversionEnCours = true;
  // The order matters: the base is read in the grid just confirmed, and a cancelled grid skips the
  // reading.
  if (!ParametrerGrilleHoraire() || !RelireBase(Fichier)) return false;
  // Fiche needs no new test, since a null one would have left Fichier empty and returned above. A
  // cancel here answers false, though the base has already been read anew.
  const std::string Cible = Fiche->DemanderEnregistrerSous();
  return !Cible.empty() && EnregistrerBaseSous(Cible);
}

bool CommandeEnregistrerSous() {
  TFicheGlobalesConsole* Fiche = FicheGlobalesConsole();
  const std::string Cible = Fiche ? Fiche->DemanderEnregistrerSous() : std::string();
  return !Cible.empty() && EnregistrerBaseSous(Cible);
}

bool CommandeCopieBase() {
  TFicheGlobalesConsole* Fiche = FicheGlobalesConsole();
  const std::string Cible = Fiche ? Fiche->DemanderCopie() : std::string();
  return !Cible.empty() && CreerCopieBase(Cible);
}

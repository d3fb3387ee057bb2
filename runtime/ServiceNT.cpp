/*
 * Answers requests about installed services through one registered manager, and writes the same
 * service identity out as a systemd unit. The manager operations share the pointer Gestionnaire,
 * null until DefinirGestionnaireServices sets it; while it is null they answer false, 0 or an
 * empty list. Listing filters a fresh snapshot, and bulk removal starts from that listing, removes
 * service after service and reports the state read afterwards. The unit text is built only once
 * its inputs pass the checks, with values escaped to suit the directive they land in.
 */
#include "runtime/ServiceNT.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <cstdio>

#include "runtime/ApplicationVelto.h"
#include "runtime/Formatage.h"

namespace {

bool ContientControle(std::string_view Texte) {
  // The cast keeps accented bytes out of the match: where char is signed, 0xE9 would compare as
  // -23 and pass for a control character.
  for (const char c : Texte)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// A unit's specifiers start with "%": a "%" meant as itself is written twice.
std::string DoublerPourcent(std::string_view Texte) {
  std::string Resultat;
  for (const char c : Texte) {
    if (c == '%') Resultat += '%';
    Resultat += c;
  }
  return Resultat;
}

// Held but not owned: whoever registers a manager keeps it alive until another, or null, replaces
// it.
IGestionnaireServices* Gestionnaire = nullptr;

std::string Minuscules(std::string_view Texte) {
  std::string Resultat(Texte);
  // Setting bit 0x20 turns "A" (0x41) into "a" (0x61). The range test matters, since "[" (0x5B)
  // would otherwise become "{". Bytes above 0x7F stay as they are.
  for (char& c : Resultat)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  return Resultat;
}

}  // namespace

IGestionnaireServices* DefinirGestionnaireServices(IGestionnaireServices* Nouveau) {
  return std::exchange(Gestionnaire, Nouveau);
}

void TListeServices::Enumerer() {
  // Replaces the whole snapshot, so pointers obtained earlier from Element no longer hold.
  FServices = Gestionnaire ? Gestionnaire->Enumerer() : std::vector<TypeServiceInstalle>{};
}

bool TServiceControlManager::AdvapiDisponible() {
  return Gestionnaire != nullptr;
}

bool TServiceControlManager::Installer(const TServiceNTVelto& Service) {
  return Gestionnaire && !Service.ModeService && Gestionnaire->Creer(Service);
}

bool TServiceControlManager::SupprimerService(std::string_view Nom) {
  return Gestionnaire && Gestionnaire->Supprimer(Nom);
}

int32_t TServiceControlManager::EtatService(std::string_view Nom) {
  if (!Gestionnaire) return 0;
  const int32_t Etat = Gestionnaire->Etat(Nom);
  // A value outside 1..7 is folded into 0, which EstInstalle then reads as not installed.
  return Etat >= 1 && Etat <= 7 ? Etat : 0;
}

bool TServiceControlManager::ListerServices(std::vector<std::string>& Noms, std::vector<std::string>& Libelles,
                                            std::string_view FiltreProgramme, std::string_view NomPartiel) {
  TListeServices Liste;
  Liste.Enumerer();
  const std::string Filtre = Minuscules(FiltreProgramme);
  bool Ajoute = false;
  // Entries count from 1, and Element answers null outside 1..Nombre, so these bounds are what
  // allow the dereference.
  for (int32_t n = 1; n <= Liste.Nombre(); ++n) {
    const TypeServiceInstalle& S = *Liste.Element(n);
    if (!S.Libelle.starts_with("Velto -")) continue;
    // This match respects case, unlike the command line filter below.
    if (!NomPartiel.empty() && S.Libelle.find(NomPartiel) == std::string::npos) continue;
    if (!Filtre.empty()) {
      const std::string Ligne = Minuscules(S.LigneCommande);
      // Both sides are in lower case here. The filter "/opt/ky" accepts "/opt/ky --daemon" and
      // "\"/opt/ky\" --daemon"; the quoted form must match up to its closing quote, the bare one
      // is a plain prefix.
      if (!Ligne.starts_with(Filtre) && !Ligne.starts_with("\"" + Filtre + "\"")) continue;
    }
    Noms.push_back(S.Nom);
    Libelles.push_back(S.Libelle);
    Ajoute = true;
  }
  return Ajoute;
}

std::string TServiceControlManager::TexteEtatSuppression(int32_t Etat, std::string_view Libelle) {
  // Indexed directly by the state, so the order must follow the values 0 to 7. Accents are single
  // Latin-1 bytes.
  static const char* const Modeles[] = {
      "Le service %s a \xE9t\xE9 supprim\xE9, il n'est plus enregistr\xE9 comme service NT ...",
      ("Le service %s est arr\xEAt\xE9, vous devez fermer le gestionnaire des services Windows et recommencer "
       "l'op\xE9ration ou red\xE9marrer Windows."),
      "Le service %s est en cours de d\xE9marrage ...",
      "Le service %s est en cours d'arr\xEAt ...",
      "Le service %s est lanc\xE9 ...",
      "Le service %s est en cours de red\xE9marrage ...",
      "Le service %s va \xEAtre suspendu ...",
      "Le service %s est suspendu ...",
  };
  // A state the manager should never give reads as one that cannot be read.
  const size_t i = Etat >= 0 && Etat <= 7 ? static_cast<size_t>(Etat) : 0;
  return FormaterTexte(Modeles[i], {Libelle});
}

bool TServiceControlManager::SupprimerServices(std::string_view NomPartiel) {
  std::vector<std::string> Noms, Libelles;
  // The names are gathered before the first removal, so the loop does not depend on what the
  // manager lists while services disappear.
  if (!Gestionnaire || !ListerServices(Noms, Libelles, "", NomPartiel)) return false;
  std::string Texte;
  for (size_t i = 0; i < Noms.size(); ++i) {
    Gestionnaire->Supprimer(Noms[i]);
    Gestionnaire->AttendreSuppression();
    if (!Texte.empty()) Texte += "\n";
    // The answer of Supprimer is not used: the state read after the pause chooses the sentence.
    // Noms and Libelles are filled in pairs, so one index serves both.
    Texte += TexteEtatSuppression(EtatService(Noms[i]), Libelles[i]);
  }
  if (InstanceApplication) InstanceApplication->AfficherMessageApplication("", Texte);
  return false;
}

bool ArgumentsModeService(std::span<const std::string> Arguments) {
  for (const std::string& Argument : Arguments) {
    if (Argument == "--daemon") return true;
    if (Argument.size() == 4 && (Argument[0] == '-' || Argument[0] == '/')) {
      std::string Reste = Argument.substr(1);
      // No range test is needed: only "S" and "s" give "s" with this bit set, and likewise for the
      // other two letters. "/SvC" becomes "svc".
      for (char& c : Reste) c = static_cast<char>(c | 0x20);
      if (Reste == "svc") return true;
    }
  }
  return false;
}

std::string ComposerIdentifiantsService(std::string_view Login, std::string_view MotDePasse) {
  // The length in front lets both login and password contain blanks: "admin" and "x 1" give "5
  // adminx 1".
  return std::to_string(Login.size()) + " " + std::string(Login) + std::string(MotDePasse);
}

TypeIdentifiantsService LireIdentifiantsService(std::string_view Texte) {
  TypeIdentifiantsService Resultat;
  const size_t Blanc = Texte.find(' ');
  // Without a blank there is no length to read, and both fields stay empty.
  if (Blanc == std::string_view::npos) return Resultat;
  size_t Longueur = 0;
  const std::string_view Chiffres = Texte.substr(0, Blanc);
  const auto [Fin, Erreur] = std::from_chars(Chiffres.data(), Chiffres.data() + Chiffres.size(), Longueur);
  // The whole prefix must be a number. "5a" stops at the "a" and counts as 0, as do an empty
  // prefix and an overflowing one; the rest then goes to the password.
  if (Erreur != std::errc() || Fin != Chiffres.data() + Chiffres.size()) Longueur = 0;
  const std::string_view Reste = Texte.substr(Blanc + 1);
  // Keeps the second substr in range, which would throw past the end. For "5 adminx 1" the rest is
  // 8 long and splits into "admin" and "x 1"; for a length of 99 all 8 go to the login and the
  // password is empty.
  Longueur = std::min(Longueur, Reste.size());
  Resultat.Login = std::string(Reste.substr(0, Longueur));
  Resultat.MotDePasse = std::string(Reste.substr(Longueur, 255));
  return Resultat;
}

std::string ArgumentUnite(std::string_view Texte) {
  std::string Resultat = "\"";
  // One pass over the source, so an added backslash is not escaped again. systemd would otherwise
  // expand "%" as a specifier and "$" as a variable: 5%$ becomes "5%%$$".
  for (const char c : Texte) {
    switch (c) {
      case '"': Resultat += "\\\""; break;
      case '\\': Resultat += "\\\\"; break;
      case '%': Resultat += "%%"; break;
      case '$': Resultat += "$$"; break;
      default: Resultat += c;
    }
  }
  return Resultat + "\"";
}

std::string NomFichierUnite(const TServiceNTVelto& Service) {
  // A unit name holds letters, digits and ":-_.\"; anything else is written "\xhh", as
  // systemd-escape does.
  std::string Nom;
  for (const char c : Service.Nom) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == ':' || c == '-' ||
        c == '_' || c == '.') {
      // Names that differ only in the case of ASCII letters therefore share one file name.
      Nom += static_cast<char>(u >= 'A' && u <= 'Z' ? u | 0x20 : u);
    } else {
      // Four characters and the final null. A backslash takes this path too, as "\x5c", and so do
      // "/" and the blank: "Velto 1" gives "velto\x201.service". The unsigned byte keeps the
      // result at two digits.
      char Hexa[5];
      std::snprintf(Hexa, sizeof Hexa, "\\x%02x", u);
      Nom += Hexa;
    }
  }
  return Nom + ".service";
}

std::optional<std::string> ComposerUniteSystemd(const TServiceNTVelto& Service, const TypeUniteSystemd& Unite,
                                                std::string& Erreur) {
  // A line feed in a value would end its line, and what follows would be read as another
  // directive. The service name is not tested because NomFichierUnite writes such bytes as "\xhh".
  if (ContientControle(Unite.Profil) || ContientControle(Service.Libelle) || ContientControle(Service.Description) ||
      ContientControle(Unite.Programme) || ContientControle(Unite.Identifiants) || ContientControle(Unite.Controleur)) {
    Erreur = "a control character cannot be written in a unit";
    return std::nullopt;
  }
  if (Unite.Programme.empty() || Unite.Programme[0] != '/' || Unite.Identifiants.empty() ||
      Unite.Identifiants[0] != '/') {
    Erreur = "the program and the credentials file need absolute paths";
    return std::nullopt;
  }
  // One unit a planning, or the template whose instance names it.
  const bool Modele = Unite.Profil.empty();
  // A line ending with a backslash would continue on the next one.
  std::string Libelle = Service.Libelle;
  while (!Libelle.empty() && Libelle.back() == '\\') Libelle.pop_back();
  std::string Texte = "# " + (Modele ? std::string(NomFichierModeleUnite) : NomFichierUnite(Service)) + "\n";
  Texte += "[Unit]\n";
  // "%I" is added after the doubling, so systemd still replaces it with the instance name while a
  // "%" of the display name stays literal.
  Texte += "Description=" + DoublerPourcent(Libelle) + (Modele ? " %I" : "") + "\n";
  Texte += "After=network-online.target\nWants=network-online.target\n\n";
  // With Type=notify, systemd counts the service as started only once the program reports that it
  // is ready.
  Texte += "[Service]\nType=notify\n";
  // The controller is named, never searched: a service must reach the same one at every start.
  const std::string Controleur = Modele ? "\"${" + std::string(VariableControleurUnite) + "}\""
                                        : ArgumentUnite(Unite.Controleur.empty() ? ControleurUniteParDefaut
                                                                                  : Unite.Controleur);
  // A template's "%I" and "${...}" bypass ArgumentUnite, which would double their "%" and "$" and
  // turn them into plain text.
  Texte += "ExecStart=" + ArgumentUnite(Unite.Programme) + " --daemon --profil " +
           (Modele ? std::string("\"%I\"") : ArgumentUnite(Unite.Profil)) + " --controleur " + Controleur +
           " --recherche-udp 0\n";
  if (Modele) {
    // Order of strength: a value in the environment file replaces this default. The "-" before the
    // path lets the file be absent. "$" has no special meaning in Environment=, so only "%" is
    // doubled.
    Texte += "Environment=" + std::string(VariableControleurUnite) + "=" +
             DoublerPourcent(Unite.Controleur.empty() ? ControleurUniteParDefaut : Unite.Controleur) + "\n";
    Texte += "EnvironmentFile=-" + std::string(FichierEnvironnementUnite) + "\n";
  }
  // The settings, the state and the bases in the state folder, the traces in the logs folder: the
  // only places this unit can write.
  Texte += "Environment=KY_REGLAGES=%S/kyserveur KY_ETAT=%S/kyserveur KY_TRACES=%L/kyserveur\n";
  // systemd itself reads the file and hands the service a copy, so the account kyserveur needs no
  // right to the original.
  Texte += "LoadCredential=" + std::string(NomIdentifiantsService) + ":" + DoublerPourcent(Unite.Identifiants) + "\n";
  // A wrong command line, refused credentials or a configuration it cannot serve with will not mend
  // by starting again; a controller not reached in time may.
  Texte += "Restart=on-failure\nRestartSec=10\nRestartPreventExitStatus=64 77 78\n";
  Texte += "User=kyserveur\nGroup=kyserveur\nUMask=0077\n";
  // ProtectSystem=strict makes the file system read-only for the service; these directives create
  // the two folders and keep them writable.
  Texte += "StateDirectory=kyserveur\nStateDirectoryMode=0700\nLogsDirectory=kyserveur\nLogsDirectoryMode=0700\n";
  Texte += "ConfigurationDirectory=kyserveur\nConfigurationDirectoryMode=0700\n";
  Texte += "LimitNOFILE=65536\n";
  // What a network daemon that only writes its own folders needs of the system, and no more.
  Texte +=
      "ProtectSystem=strict\nProtectHome=yes\nPrivateTmp=yes\nPrivateDevices=yes\nNoNewPrivileges=yes\n"
      "CapabilityBoundingSet=\nAmbientCapabilities=\n"
      "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX\nRestrictNamespaces=yes\nRestrictRealtime=yes\n"
      "RestrictSUIDSGID=yes\nLockPersonality=yes\nMemoryDenyWriteExecute=yes\n"
      "ProtectKernelTunables=yes\nProtectKernelModules=yes\nProtectKernelLogs=yes\nProtectControlGroups=yes\n"
      "ProtectClock=yes\nProtectHostname=yes\nProtectProc=invisible\nRemoveIPC=yes\n"
      "SystemCallArchitectures=native\nSystemCallFilter=@system-service\nSystemCallFilter=~@privileged\n"
      "PrivateMounts=yes\n"
      "DevicePolicy=closed\n\n";
  // Without this section the unit could be started by hand but not enabled at boot.
  Texte += "[Install]\nWantedBy=multi-user.target\n";
  return Texte;
}

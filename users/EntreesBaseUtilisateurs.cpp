/*
 * Sends changes of the users base to the controller over the link held in ClientBaseUtilisateur,
 * prepares server profile records and ports, and writes desktop launchers. The remote operations
 * fetch the link again at each call and answer false without one; creations share CreerDistant,
 * which also moves the local table to the new row. Deletions and the profile preparation read the
 * current row of a table, so the caller must position it first. For a launcher,
 * CreerRaccourciProfilServeur resolves the profile's name and CreerRaccourci cleans the file name,
 * quotes each argument, then escapes the values it was given.
 */
#include "users/EntreesBaseUtilisateurs.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "network/VxClient.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/PagesDeCode.h"
#include "platform/Processus.h"
#include "platform/Sockets.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Xi.h"

TClientBaseUtilisateur ClientBaseUtilisateur;

TVxClient* TClientBaseUtilisateur::ClientConnecte() const { return Client && Client->TcpActif() ? Client : nullptr; }

namespace {

// Runs Action with the table's current row saved and restored.
template <class T, class F>
auto AvecPositionSauvee(T* Table, F&& Action) {
  // A null table is accepted: Action then runs with nothing saved. The result is held in a
  // variable so the row is restored before it is returned.
  if (Table) XiEmpiler(Table);
  auto Resultat = Action();
  if (Table) XiDepiler(Table);
  return Resultat;
}

// When set, it replaces the folders derived from the environment for both places.
std::optional<std::string> DossierRaccourcisEssai;

// A creation through the connected link, waited for; on success the table is positioned on the
// number the controller gave back.
template <class FEnvoi>
bool CreerDistant(FEnvoi&& Envoi, bool (*Positionner)(int32_t)) {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  int32_t Numero = 0;
  if (!Lien || !Envoi(*Lien, Numero)) return false;
  // The answer of Positionner is ignored: true means the controller accepted the creation, not
  // that the local row was found.
  Positionner(Numero);
  return true;
}

// Converts through UTF-16. If either step fails, the original bytes come back unchanged, so a
// caller always gets a text.
std::string EnUtf8(std::string_view Texte1252) {
  std::u16string Utf16;
  std::string Utf8;
  using plateforme::TypeResultatPageDeCode;
  if (plateforme::VersUtf16(Texte1252, 1252, Utf16).Resultat != TypeResultatPageDeCode::Reussi ||
      plateforme::DepuisUtf16(Utf16, plateforme::PageDeCodeUtf8, Utf8).Resultat != TypeResultatPageDeCode::Reussi)
    return std::string(Texte1252);
  return Utf8;
}

// A file name from a text of the controller: no folder separator, no control character, not "."
// or "..".
std::string NomFichierSur(std::string_view Nom) {
  std::string Resultat;
  for (char C : Nom) {
    const auto O = static_cast<unsigned char>(C);
    Resultat += (C == '/' || C == '\\' || O < 0x20 || O == 0x7F) ? '_' : C;
  }
  // These three names would designate a folder or nothing at all, so a prefix makes them ordinary
  // names: ".." becomes "_..", and an empty name becomes "_".
  if (Resultat.empty() || Resultat == "." || Resultat == "..") Resultat = "_" + Resultat;
  return Resultat;
}

// A desktop entry's string value: the value escapes, control characters dropped.
std::string EchapperValeur(std::string_view Texte) {
  // A raw line break in a value would end it and start another key in the entry, so breaks are
  // written as two characters. ValeurEntreeBureau undoes these escapes.
  std::string R;
  for (char C : Texte) {
    switch (C) {
      case '\\': R += "\\\\"; break;
      case '\n': R += "\\n"; break;
      case '\t': R += "\\t"; break;
      case '\r': R += "\\r"; break;
      default:
        if (static_cast<unsigned char>(C) >= 0x20 && C != 0x7F) R += C;
    }
  }
  return R;
}

}  // namespace

// --- Remote operations -----------------------------------------------------------------------------

bool CreerUtilisateurDistant(std::string_view Code) {
  // The cut is made on bytes, one per character in Windows-1252; a shorter or empty code passes as
  // it is.
  return CreerDistant([&](TVxClient& L, int32_t& N) { return L.CreerUtilisateur(0, Code.substr(0, 3), true, N); },
                      &TrouverUtilisateur);
}

bool DemanderCreationUtilisateur(std::string_view Code) { return CreerUtilisateurDistant(Code); }

bool EnregistrerUtilisateurDistant(const TypeUtilisateur& Utilisateur) {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  return Lien && Lien->ModifierUtilisateur(0, Utilisateur, true);
}

bool SupprimerUtilisateurDistant() {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  // The row to delete is known only by the number of the table's current row, read here at the
  // time of the call.
  return Lien && TableUtilisateurs && Lien->SupprimerUtilisateur(0, TableUtilisateurs->Numero, true);
}

bool CreerGroupeUtilisateursDistant(std::string_view Nom) {
  return CreerDistant([&](TVxClient& L, int32_t& N) { return L.CreerProfilUtil(0, Nom.substr(0, 32), true, N); },
                      &TrouverGroupeUtilisateurs);
}

bool EnregistrerGroupeUtilisateursDistant(const TypeGroupeUtilisateurs& Groupe) {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  return Lien && Lien->ModifierProfilUtil(0, Groupe, true);
}

bool SupprimerGroupeUtilisateursDistant() {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  return Lien && TableGroupesUtilisateurs && Lien->SupprimerProfilUtil(0, TableGroupesUtilisateurs->Numero(), true);
}

bool CreerProfilServeurDistant(const TypeProfilServeur& Profil) {
  return CreerDistant([&](TVxClient& L, int32_t& N) { return L.CreerProfilSrv(0, Profil, true, N); },
                      &TrouverProfilServeurParNumero);
}

bool EnregistrerProfilServeurDistant(const TypeProfilServeur& Profil) {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  if (!Lien) return false;
  // The caller's record is const and stays as given; only the copy is adjusted and sent. The
  // profiles table must stand on the profile being saved, because the preparation takes the number
  // and the preserved fields from that row.
  TypeProfilServeur Prepare = Profil;
  PreparerProfilServeur(Prepare);
  return Lien->ModifierProfilSrv(0, Prepare, true);
}

bool SupprimerProfilServeurDistant() {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  return Lien && TableProfilsServeurs && Lien->SupprimerProfilSrv(0, TableProfilsServeurs->Numero(), true);
}

bool CreerAffectationDistante(const TypeAffectationUtilisateur& Affectation) {
  return CreerDistant([&](TVxClient& L, int32_t& N) { return L.CreerAffectationUtil(0, Affectation, true, N); },
                      &TrouverAffectationParNumero);
}

bool ModifierAffectationDistante(const TypeAffectationUtilisateur& Affectation) {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  return Lien && Lien->ModifierAffectationUtil(0, Affectation, true);
}

bool SupprimerAffectationDistante() {
  TVxClient* Lien = ClientBaseUtilisateur.ClientConnecte();
  return Lien && TableAffectationsUtilisateurs &&
         Lien->SupprimerAffectationUtil(0, TableAffectationsUtilisateurs->Numero(), true);
}

bool AffecterUtilisateur(int32_t NumeroUtilisateur, int32_t NumeroGroupe, int32_t NumeroProfil) {
  std::optional<TypeAffectationUtilisateur> Existante;
  ParcourirAffectations([&] {
    if (TableAffectationsUtilisateurs->Profil() != NumeroProfil ||
        TableAffectationsUtilisateurs->Utilisateur() != NumeroUtilisateur)
      return false;
    // The whole row is copied, so the later steps do not depend on where the table stands after
    // the walk.
    Existante = *TableAffectationsUtilisateurs;
    return true;
  });
  // A creation leaves the table on the new assignment through CreerDistant, so the sending is
  // wrapped to give the caller its row back.
  return AvecPositionSauvee(TableAffectationsUtilisateurs, [&] {
    if (Existante) {
      if (Existante->Groupe() == NumeroGroupe) return true;
      // Starting from the existing row keeps its number and other fields; only the group differs
      // in what is sent.
      TypeAffectationUtilisateur Copie = *Existante;
      Copie.SetGroupe(NumeroGroupe);
      return ModifierAffectationDistante(Copie);
    }
    TypeAffectationUtilisateur Nouvelle{};
    Nouvelle.SetProfil(NumeroProfil);
    Nouvelle.SetGroupe(NumeroGroupe);
    Nouvelle.SetUtilisateur(NumeroUtilisateur);
    Nouvelle.SetRecu(1);
    return CreerAffectationDistante(Nouvelle);
  });
}

bool VerifierMotDePasseUtilisateur(std::string_view Code, std::string_view MotDePasse,
                                   TypeResultatReponseLogin& Resultat) {
  // The starting value makes a check that leaves the status untouched read as an unknown code.
  TypeStatutMotDePasse Statut = SMP_CodeInconnu;
  const bool Ok = VerifierMotDePasseUtilisateur(Code, MotDePasse, false, Statut);
  // The finer statuses shrink to three login answers: whatever is neither accepted nor an unknown
  // code becomes MotDePasseIncorrect.
  Resultat = Statut == SMP_Accepte ? LoginOk : Statut == SMP_CodeInconnu ? LoginInconnu : MotDePasseIncorrect;
  return Ok;
}

// --- Server profiles -------------------------------------------------------------------------------

namespace {

// A port text as a number: its leading digits (0 when none), unless it names a TCP service.
uint32_t NombrePort(const std::string& Texte) {
  uint32_t Valeur = 0;
  size_t i = 0;
  for (; i < Texte.size() && Texte[i] >= '0' && Texte[i] <= '9'; ++i) {
    Valeur = Valeur * 10 + static_cast<uint32_t>(Texte[i] - '0');
    // Stopping past 0xFFFFFF keeps the next multiplication by ten within 32 bits. The value
    // returned can therefore exceed 65535, and callers must allow for that.
    if (Valeur > 0xFFFFFF) break;
  }
  // A service name is looked up only when the text has no leading digit: "8080x" gives 8080, while
  // "http" goes to the lookup and gives 0 if it is not found.
  if (i == 0 && !Texte.empty())
    if (const auto Service = plateforme::PortDeTexte(Texte, "tcp")) return *Service;
  return Valeur;
}

}  // namespace

uint16_t TrouverPortLibre(uint16_t PortParDefaut) {
  if (!TableProfilsServeurs) return PortParDefaut;
  std::vector<std::string> Ports;
  XiEmpiler(TableProfilsServeurs);
  XiParcourir(
      TableProfilsServeurs, 1,
      [](void* Argument) {
        static_cast<std::vector<std::string>*>(Argument)->push_back(TableProfilsServeurs->Port());
        return false;
      },
      &Ports, nullptr, nullptr, true);
  XiDepiler(TableProfilsServeurs);
  if (Ports.empty()) return PortParDefaut;
  // Both bounds start at the ends of the dynamic port range, 49152 to 65535. With only 8080 in
  // use, Plus stays at 49152 and the answer is 49153; with 50000 and 50010 it is 50011.
  uint32_t Plus = 49152, Moins = 65535;
  for (const std::string& Port : Ports) {
    const uint32_t Valeur = NombrePort(Port);
    Plus = std::max(Plus, Valeur);
    Moins = std::min(Moins, Valeur);
  }
  if (Plus < 65535) return static_cast<uint16_t>(Plus + 1);
  // Reached when the top of the range is taken: with 50000 and 65535 in use, the answer is 49999.
  if (Moins > 49152) return static_cast<uint16_t>(Moins - 1);
  // Both ends are now taken, so the gaps are searched upward from the smallest port: with 49152
  // and 65535 in use, the first free one is 49153. The 32-bit counter can pass 65535, which lets
  // the loop end.
  for (uint32_t Port = Moins; Port <= 65535; ++Port)
    if (std::find(Ports.begin(), Ports.end(), std::to_string(Port)) == Ports.end()) return static_cast<uint16_t>(Port);
  return 0;
}

void PreparerProfilServeur(TypeProfilServeur& Profil) {
  if (!TableProfilsServeurs) return;
  const TypeProfilServeur& Courant = *TableProfilsServeurs;
  // The work is done on a copy and assigned back at the end; without a profiles table the record
  // is left as received.
  TypeProfilServeur Prepare = Profil;
  Prepare.SetNumero(Courant.Numero());
  // The number and this 72-byte block come from the current row whatever the caller put there.
  std::copy_n(Courant.Octets + TypeProfilServeur::PosReserve, 72, Prepare.Octets + TypeProfilServeur::PosReserve);
  // While the row is loaded, its host name and address override the caller's, so an edit cannot
  // change them.
  if (Courant.Charge()) {
    Prepare.SetNomHote(Courant.NomHote());
    std::copy_n(Courant.AdresseHote().data(), plateforme::TailleAdresseSocketOctets, Prepare.AdresseHote().data());
  }
  // In the same way, a published row keeps its port, name and base file.
  if (Courant.Publie()) {
    Prepare.SetPort(Courant.Port());
    Prepare.SetNom(Courant.Nom());
    Prepare.SetFichierBase(Courant.FichierBase());
  }
  if (!Courant.Charge()) Prepare.Octets[TypeProfilServeur::PosDrapeau377] = Courant.Octets[TypeProfilServeur::PosDrapeau377];
  // This test comes last because it must see the values after the overrides above: a record
  // without a base file, or not loaded, is never sent as published.
  if (Prepare.FichierBase().empty() || !Prepare.Charge()) Prepare.SetPublie(false);
  Profil = Prepare;
}

bool ProfilServeurSurCePoste() {
  if (!TableProfilsServeurs) return false;
  const TypeProfilServeur& Profil = *TableProfilsServeurs;
  const std::string NomMachine = plateforme::NomMachine();
  const auto Hote = plateforme::LireAdresseSocket(Profil.AdresseHote());
  for (uint32_t Adresse : plateforme::AdressesIpLocales()) {
    // An empty host name ties the profile to no machine, so it matches at the first local address.
    // Otherwise both the machine name and one local address must match; the same name with another
    // computer's address is not enough.
    if (Profil.NomHote().empty()) return true;
    if (Profil.NomHote() == NomMachine && Hote && Hote->Adresse == Adresse) return true;
  }
  return false;
}

// --- Shortcuts -------------------------------------------------------------------------------------

void DefinirDossierRaccourcis(std::string Dossier) {
  if (Dossier.empty())
    DossierRaccourcisEssai.reset();
  else
    DossierRaccourcisEssai = std::move(Dossier);
}

std::string DossierEmplacementRaccourci(uint8_t Emplacement) {
  // The other places have no folder; CreerRaccourci takes the empty answer as nothing to make.
  if (Emplacement != ER_Bureau && Emplacement != ER_Menu) return {};
  if (DossierRaccourcisEssai) return *DossierRaccourcisEssai + (Emplacement == ER_Bureau ? "/Bureau" : "/applications");
  const char* Maison = std::getenv("HOME");
  if (Emplacement == ER_Bureau) {
    // A variable that is set but empty counts as unset, and the folder under HOME is used instead.
    if (const char* Bureau = std::getenv("XDG_DESKTOP_DIR"); Bureau && *Bureau) return Bureau;
    return Maison && *Maison ? std::string(Maison) + "/Desktop" : std::string();
  }
  if (const char* Donnees = std::getenv("XDG_DATA_HOME"); Donnees && *Donnees) return std::string(Donnees) + "/applications";
  return Maison && *Maison ? std::string(Maison) + "/.local/share/applications" : std::string();
}

std::string ArgumentExecBureau(std::string_view Argument) {
  // Inside double quotes the Exec key reserves ", `, $ and \ (each then backslash-escaped); a
  // literal % is written %%.
  std::string R = "\"";
  for (char C : Argument) {
    // The argument a"b% becomes "a\"b%%". CreerRaccourci then passes the whole command line
    // through EchapperValeur, which doubles the backslash; a reader undoes the two layers in the
    // opposite order.
    if (C == '"' || C == '`' || C == '$' || C == '\\') R += '\\';
    if (C == '%') R += '%';
    R += C;
  }
  return R + "\"";
}

std::string ValeurEntreeBureau(std::string_view Texte) {
  std::string R;
  for (size_t i = 0; i < Texte.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (Texte[i] != '\\' || i + 1 == Texte.size()) {
      R += Texte[i];
      continue;
    }
    // Both characters are consumed together, so two backslashes followed by n give one backslash
    // and the letter n, not a line break.
    const char Suivant = Texte[++i];
    switch (Suivant) {
      case 's': R += ' '; break;
      case 'n': R += '\n'; break;
      case 't': R += '\t'; break;
      case 'r': R += '\r'; break;
      case '\\': R += '\\'; break;
      // An unknown escape keeps its backslash, so nothing of the text is lost.
      default: R += '\\'; R += Suivant;
    }
  }
  return R;
}

int CreerRaccourci(std::string_view Nom, std::string_view Cible, const std::vector<std::string>& Arguments,
                   std::string_view SousDossier, uint8_t Emplacement, std::string_view DossierTravail,
                   std::string_view Description, std::string_view Icone) {
  namespace fs = std::filesystem;
  try {
    const std::string Dossier = DossierEmplacementRaccourci(Emplacement);
    if (Dossier.empty()) return RaccourciCree;
    fs::path Chemin(Dossier);
    if (!SousDossier.empty()) Chemin /= NomFichierSur(SousDossier);
    // The name is cleaned while each character is still one byte, then converted, and the
    // extension is added last.
    Chemin /= EnUtf8(NomFichierSur(Nom)) + ".desktop";
    std::error_code Erreur;
    if (fs::exists(Chemin, Erreur)) return RaccourciExistant;
    // A failure here is not tested: opening the file below then fails and gives the error answer.
    fs::create_directories(Chemin.parent_path(), Erreur);
    std::string Contenu = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    Contenu += "Name=" + EchapperValeur(EnUtf8(Nom)) + "\n";
    if (!Description.empty()) Contenu += "Comment=" + EchapperValeur(EnUtf8(Description)) + "\n";
    // Each argument stays one word, whatever it holds.
    std::string Exec = ArgumentExecBureau(std::string(Cible));
    for (const std::string& Argument : Arguments) Exec += " " + ArgumentExecBureau(EnUtf8(Argument));
    Contenu += "Exec=" + EchapperValeur(Exec) + "\n";
    if (!DossierTravail.empty()) Contenu += "Path=" + EchapperValeur(std::string(DossierTravail)) + "\n";
    if (!Icone.empty()) Contenu += "Icon=" + EchapperValeur(std::string(Icone)) + "\n";
    Contenu += "Terminal=false\n";
    // Made exclusively: a file that appeared meanwhile is not overwritten.
    std::FILE* Fichier = std::fopen(Chemin.c_str(), "wx");
    if (!Fichier) return fs::exists(Chemin, Erreur) ? RaccourciExistant : RaccourciErreur;
    const bool Ecrit = std::fwrite(Contenu.data(), 1, Contenu.size(), Fichier) == Contenu.size();
    // Buffered bytes may reach the disk only at closing, so its result counts as much as the
    // write's. A partial file is removed, or the next attempt would find it and answer
    // RaccourciExistant.
    if (std::fclose(Fichier) != 0 || !Ecrit) {
      fs::remove(Chemin, Erreur);
      return RaccourciErreur;
    }
    // Some desktops start a launcher only when its file is executable. A refusal is ignored, as
    // the launcher is already written.
    fs::permissions(Chemin, fs::perms::owner_exec, fs::perm_options::add, Erreur);
    return RaccourciCree;
  } catch (...) {
    return RaccourciErreur;
  }
}

void CreerRaccourciProfilServeur(int32_t NumeroProfil) {
  if (!TableProfilsServeurs) return;
  // The lookup moves the table's current row, so the row is saved first and restored on both ways
  // out. The name is copied before the restore, since Nom() reads the current row.
  XiEmpiler(TableProfilsServeurs);
  if (!TrouverProfilServeurParNumero(NumeroProfil)) {
    XiDepiler(TableProfilsServeurs);
    return;
  }
  const std::string NomProfil = TableProfilsServeurs->Nom();
  XiDepiler(TableProfilsServeurs);
  const std::string Nom = FormaterTexte(TraduireCle("ProfilServeurKyServeurPrincipalFormatNomRaccourci"), {NomProfil});
  const std::string Description =
      FormaterTexte(TraduireCle("ProfilServeurKyServeurPrincipalFormatDescriptionRaccourci"), {NomProfil});
  const int Resultat = CreerRaccourci(Nom, plateforme::CheminExecutable(), {"--console", NomProfil}, "",
                                      ER_Bureau, "", Description, "");
  // Indexed by the result of CreerRaccourci, so the order must follow the constants: 0 created, 1
  // error, 2 already there.
  static const char* const Cles[] = {CLE("ProfilServeurListeSimpleProfilsServeurRaccourciOK"),
                                     CLE("ProfilServeurListeSimpleProfilsServeurErreurSystemRaccourci"),
                                     CLE("ProfilServeurListeSimpleProfilsServeurErreurDoublonRaccourci")};
  TypeDemandeMessage Demande;
  Demande.Texte = TraduireCle(Cles[Resultat]);
  Demande.Genre = TypeGenreMessage::GM_Information;
  AfficherMessage(Demande);
}

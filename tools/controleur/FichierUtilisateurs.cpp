/*
 * Turns the four users-base tables into a tab-separated text and back. Loading empties the tables,
 * splits the text into lines and fields, and hands each row line to the reader its first field
 * names, which checks it and adds one row. Saving walks the same tables and writes profiles,
 * groups, users, then assignments, in forms those readers accept. The tables are shared global
 * state, so a load replaces whatever they held, and a failed load leaves them empty. A separate
 * function takes a lock that the caller holds.
 */
#include "tools/controleur/FichierUtilisateurs.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "base/TexteConsole.h"
#include "platform/FichierPrive.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Protocole.h"
#include "runtime/Xi.h"
#include "users/BaseUtilisateurs.h"

// The lock is taken on a neighbouring file, "base.txt.verrou" for "base.txt", so rewriting the
// users file does not touch it. The caller owns Verrou and must keep it as long as it needs the
// lock.
bool VerrouillerFichierUtilisateurs(const std::string& Chemin, plateforme::TFichierVerrou& Verrou,
                                    std::string& Erreur) {
  if (Verrou.Prendre(Chemin + ".verrou", true)) return true;
  Erreur = Verrou.Raison();
  return false;
}

namespace {

// A users file of a few thousand users stays far below this.
constexpr size_t TailleMaximumFichier = 64u * 1024 * 1024;

// The result has at least one field, even for an empty text, which is why callers may read element
// 0 unchecked. Empty fields are kept: "a", two tabs, "b" gives three. The views point into Ligne's
// text, which must outlive them.
std::vector<std::string_view> Decouper(std::string_view Ligne, char Separateur) {
  std::vector<std::string_view> Champs;
  size_t Debut = 0;
  for (;;) {
    const size_t Fin = Ligne.find(Separateur, Debut);
    Champs.push_back(Ligne.substr(Debut, Fin == std::string_view::npos ? std::string_view::npos : Fin - Debut));
    if (Fin == std::string_view::npos) return Champs;
    Debut = Fin + 1;
  }
}

// The whole text must be the number: an empty field, a leading space or plus sign, trailing
// characters or a value beyond 32 bits fail. A minus sign passes, so callers check the range
// themselves.
bool LireEntier(std::string_view Texte, int32_t& Valeur) {
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Valeur);
  return Erreur == std::errc() && Fin == Texte.data() + Texte.size();
}

std::string Hexa(const uint8_t* Octets, size_t Taille) {
  static const char Chiffres[] = "0123456789ABCDEF";
  std::string Texte;
  Texte.reserve(2 * Taille);
  for (size_t i = 0; i < Taille; ++i) {
    Texte += Chiffres[Octets[i] >> 4];
    Texte += Chiffres[Octets[i] & 0x0F];
  }
  return Texte;
}

int ValeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two digits make a byte: "A7" gives 10 << 4 | 7 = 167. An empty text succeeds with no bytes, so
// callers needing a fixed size compare it. After a refusal Octets may hold the bytes decoded so
// far.
bool LireHexa(std::string_view Texte, std::string& Octets) {
  if (Texte.size() % 2 != 0) return false;
  Octets.clear();
  for (size_t i = 0; i < Texte.size(); i += 2) {
    const int Haut = ValeurHexa(Texte[i]), Bas = ValeurHexa(Texte[i + 1]);
    if (Haut < 0 || Bas < 0) return false;
    Octets += static_cast<char>(Haut << 4 | Bas);
  }
  return true;
}

// A text field: the separators and line breaks cannot be written, so they become spaces.
std::string Champ(std::string Texte) {
  for (char& c : Texte)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return Texte;
}

bool LireProfil(const std::vector<std::string_view>& C) {
  TypeProfilServeur Profil;
  // Two fields are the form the save writes, the whole record in hexadecimal. Four to six are a
  // readable form: number, name, port, then optionally base file and host name, over an
  // initialised record.
  if (C.size() == 2) {
    std::string Octets;
    if (!LireHexa(C[1], Octets) || Octets.size() != TypeProfilServeur::Taille) return false;
    std::memcpy(Profil.Octets, Octets.data(), TypeProfilServeur::Taille);
  } else if (C.size() >= 4 && C.size() <= 6) {
    int32_t Numero = 0;
    if (!LireEntier(C[1], Numero) || Numero <= 0) return false;
    InitialiserProfilServeur(Profil);
    Profil.SetNumero(Numero);
    Profil.SetNom(C[2]);
    Profil.SetPort(C[3]);
    if (C.size() >= 5) Profil.SetFichierBase(C[4]);
    if (C.size() == 6) Profil.SetNomHote(C[5]);
  } else {
    return false;
  }
  // The hexadecimal form brings its number inside the record, so it is checked only here.
  return Profil.Numero() > 0 && AjouterProfilServeur(Profil);
}

bool LireGroupe(const std::vector<std::string_view>& C) {
  int32_t Numero = 0, Genre = 0;
  if ((C.size() != 4 && C.size() != 5) || !LireEntier(C[1], Numero) || Numero <= 0 || !LireEntier(C[2], Genre) ||
      Genre < 0 || Genre > GenreGroupeMaximal)
    return false;
  // The initialised current row serves as the template: a four-field line keeps its rights, a
  // fifth field replaces them.
  InitialiserGroupeUtilisateurs();
  TypeGroupeUtilisateurs Groupe = *TableGroupesUtilisateurs;
  Groupe.SetNumero(Numero);
  Groupe.SetGenre(static_cast<uint8_t>(Genre));
  Groupe.SetNom(C[3]);
  if (C.size() == 5) {
    std::string Octets;
    if (!LireHexa(C[4], Octets) || Octets.size() != sizeof(TypeEnsembleDroits)) return false;
    TypeEnsembleDroits Droits;
    std::memcpy(Droits.Octets, Octets.data(), sizeof Droits.Octets);
    Groupe.SetDroits(Droits);
  }
  return AjouterGroupeUtilisateurs(Groupe);
}

bool LireUtilisateur(const std::vector<std::string_view>& C) {
  int32_t Numero = 0, Administrateur = 0, Modifiable = 0;
  std::string Code;
  // An empty coded password is accepted, since its hexadecimal text may be empty. The code must be
  // 1 to 3 bytes long.
  if ((C.size() != 8 && C.size() != 9) || !LireEntier(C[1], Numero) || Numero <= 0 ||
      !LireEntier(C[4], Administrateur) || !LireEntier(C[5], Modifiable) || !LireHexa(C[6], Code) || C[2].empty() ||
      C[2].size() > 3)
    return false;
  TMotDePasse MotDePasse;
  MotDePasse.SetCode(Code);
  TypeUtilisateur Ligne{};
  Ligne.Numero = Numero;
  Ligne.Code.Definir(C[2]);
  Ligne.Login.Definir(C[3]);
  Ligne.Administrateur = Administrateur != 0;
  Ligne.MotDePasseModifiable = Modifiable != 0;
  Ligne.MotDePasse = &MotDePasse;
  Ligne.Nom.Definir(C[7]);
  if (C.size() == 9) Ligne.TexteLibre.Definir(C[8]);
  Ligne.Recu = 1;
  return AjouterUtilisateur(Ligne);
}

// The four numbers are the assignment's own, then its profile, group and user, all above zero.
bool LireAffectation(const std::vector<std::string_view>& C) {
  int32_t Valeurs[4] = {};
  if (C.size() != 5) return false;
  for (int i = 0; i < 4; ++i)
    if (!LireEntier(C[static_cast<size_t>(i) + 1], Valeurs[i]) || Valeurs[i] <= 0) return false;
  TypeAffectationUtilisateur Affectation{};
  Affectation.SetNumero(Valeurs[0]);
  Affectation.SetProfil(Valeurs[1]);
  Affectation.SetGroupe(Valeurs[2]);
  Affectation.SetUtilisateur(Valeurs[3]);
  Affectation.SetRecu(1);
  return AjouterAffectationUtilisateur(Affectation);
}

// Runs in the reverse of the file's order: assignments go first because they refer to the other
// three by number.
void ViderTables() {
  SupprimerAffectationsUtilisateurs();
  SupprimerUtilisateurs(false);
  SupprimerGroupesUtilisateurs();
  SupprimerProfilsServeurs();
}

}  // namespace

// Adds to the tables without emptying them, and stops at the first bad line with the earlier rows
// still in place; the caller clears them.
bool LireTexteFichierUtilisateurs(std::string_view Texte, std::string& Erreur) {
  int Numero = 0;
  for (std::string_view Ligne : Decouper(Texte, '\n')) {
    // Blank and comment lines count too, so the number reported matches a text editor's.
    ++Numero;
    if (!Ligne.empty() && Ligne.back() == '\r') Ligne.remove_suffix(1);
    if (Ligne.empty() || Ligne[0] == '#') continue;
    const std::vector<std::string_view> C = Decouper(Ligne, '\t');
    bool Ok = false;
    if (C[0] == "profil")
      Ok = LireProfil(C);
    else if (C[0] == "groupe")
      Ok = LireGroupe(C);
    else if (C[0] == "utilisateur")
      Ok = LireUtilisateur(C);
    else if (C[0] == "affectation")
      Ok = LireAffectation(C);
    // An unknown first word also ends here. The message quotes at most 20 bytes of the first
    // field, not the fields after it, where a user's coded password stands.
    if (!Ok) {
      Erreur = TexteConsole(CLE("KycontroleurLigneInvalide"), {Numero, std::string(C[0].substr(0, 20))});
      return false;
    }
  }
  return true;
}

bool ChargerFichierUtilisateurs(const std::string& Chemin, std::string& Erreur) {
  ViderTables();
  std::string Contenu;
  plateforme::TypeErreurFichierPrive Refus;
  if (!plateforme::LireFichierPrive(Chemin, TailleMaximumFichier, Contenu, Refus)) {
    Erreur = VersConsole(TexteErreurFichierPrive(Refus, CLE("FichierDesUtilisateurs"), Chemin));
    return false;
  }
  if (LireTexteFichierUtilisateurs(Contenu, Erreur)) return true;
  // Erreur still holds the line's message when the arguments are built, so the new text wraps it
  // with the path.
  Erreur = TexteConsole(CLE("KycontroleurFichierIllisible"), {Chemin, Erreur});
  ViderTables();
  return false;
}

std::string TexteFichierUtilisateurs() {
  std::string Texte = "# kycontroleur users file: profiles, groups, users (coded passwords), assignments\n";
  if (TableProfilsServeurs)
    XiParcourir(
        TableProfilsServeurs, 2,
        [](void* Argument) {
          *static_cast<std::string*>(Argument) +=
              "profil\t" + Hexa(TableProfilsServeurs->Octets, TypeProfilServeur::Taille) + "\n";
          return false;
        },
        &Texte, nullptr, nullptr, true);
  ParcourirGroupesUtilisateurs([&] {
    const TypeGroupeUtilisateurs& G = *TableGroupesUtilisateurs;
    const TypeEnsembleDroits Droits = G.Droits();
    Texte += "groupe\t" + std::to_string(G.Numero()) + "\t" + std::to_string(G.Genre()) + "\t" + Champ(G.Nom()) +
             "\t" + Hexa(Droits.Octets, sizeof Droits.Octets) + "\n";
    return false;
  });
  ParcourirUtilisateurs([&] {
    const TypeUtilisateur& U = *TableUtilisateurs;
    // A user without a password gets an empty field, which keeps the line at nine fields.
    const std::string Code = U.MotDePasse ? U.MotDePasse->Code() : std::string();
    Texte += "utilisateur\t" + std::to_string(U.Numero) + "\t" + Champ(U.Code.Texte()) + "\t" + Champ(U.Login.Texte()) +
             "\t" + std::to_string(U.Administrateur != 0) + "\t" + std::to_string(U.MotDePasseModifiable != 0) + "\t" +
             Hexa(reinterpret_cast<const uint8_t*>(Code.data()), Code.size()) + "\t" + Champ(U.Nom.Texte()) + "\t" +
             Champ(U.TexteLibre.Texte()) + "\n";
    return false;
  });
  ParcourirAffectations([&] {
    const TypeAffectationUtilisateur& A = *TableAffectationsUtilisateurs;
    Texte += "affectation\t" + std::to_string(A.Numero()) + "\t" + std::to_string(A.Profil()) + "\t" +
             std::to_string(A.Groupe()) + "\t" + std::to_string(A.Utilisateur()) + "\n";
    return false;
  });
  return Texte;
}

bool EnregistrerFichierUtilisateurs(const std::string& Chemin, std::string& Erreur) {
  plateforme::TypeErreurFichierPrive Refus;
  if (plateforme::EcrireFichierPrive(Chemin, TexteFichierUtilisateurs(), Refus)) return true;
  Erreur = VersConsole(TexteErreurFichierPrive(Refus, CLE("FichierDesUtilisateurs"), Chemin));
  return false;
}

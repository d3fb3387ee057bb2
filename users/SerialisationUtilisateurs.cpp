/*
 * Writes and reads user and group records field by field through a formatter, and converts between
 * the working records and their coded forms. The order of the fields is the format: each Lire must
 * mirror its Ecrire, as nothing in the stream names a field. A short read or write raises, and a
 * record being read is built in local variables and copied to the target only at the end, so a
 * failure leaves the target unchanged. The last function uses the plain form to prepare what is
 * sent out about one user, with and without the password.
 */
#include "users/SerialisationUtilisateurs.h"

#include <cstring>

#include "runtime/Flux.h"
#include "runtime/Xi.h"

namespace {

constexpr char TexteErreurLecture[] = "Erreur de lecture du flux";
constexpr char TexteErreurEcriture[] = "Erreur d'\xE9" "criture dans le flux";

[[noreturn]] void ErreurLecture() { throw EErreurLectureFlux(TexteErreurLecture); }

int32_t LireEntierStrict(IFormatter& F) {
  int32_t V = 0;
  // The formatter returns the number of bytes it handled; anything but 4 means that the stream
  // ended early, and the value must not be used.
  if (F.LireEntier(V) != 4) ErreurLecture();
  return V;
}

uint8_t LireOctetStrict(IFormatter& F) {
  uint8_t V = 0;
  if (F.LireOctet(V) != 1) ErreurLecture();
  return V;
}

// An Int32 length then the bytes; the length is checked against what remains before anything is
// allocated, and the text is cut to Maximum characters.
std::string LireTexte(IFormatter& F, int32_t Maximum) {
  const int32_t Longueur = LireEntierStrict(F);
  if (Longueur < 0 || Longueur > F.Restant()) ErreurLecture();
  std::string Texte(static_cast<size_t>(Longueur), '\0');
  if (Longueur > 0 && F.LireBloc(Texte.data(), Longueur) != Longueur) ErreurLecture();
  // Cut only after the full length has been consumed, so that the next field starts at the right
  // place: of a 40-byte name read with a maximum of 32, all 40 bytes leave the stream and 32 are
  // kept.
  if (Texte.size() > static_cast<size_t>(Maximum)) Texte.resize(static_cast<size_t>(Maximum));
  return Texte;
}

void EcrireTexte(IFormatter& F, const std::string& Texte) {
  if (F.EcrireEntier(static_cast<int32_t>(Texte.size())) != 4) throw EErreurEcritureFlux(TexteErreurEcriture);
  // An empty text is its zero length alone, with no block after it; LireTexte skips the block in
  // the same case.
  if (!Texte.empty() && F.EcrireBloc(Texte.data(), static_cast<int32_t>(Texte.size())) !=
                            static_cast<int32_t>(Texte.size()))
    throw EErreurEcritureFlux(TexteErreurEcriture);
}

void EcrireEntierStrict(IFormatter& F, int32_t V) {
  if (F.EcrireEntier(V) != 4) throw EErreurEcritureFlux(TexteErreurEcriture);
}

void EcrireOctetStrict(IFormatter& F, uint8_t V) {
  if (F.EcrireOctet(V) != 1) throw EErreurEcritureFlux(TexteErreurEcriture);
}

// Holders are read into fresh ones, so that a short record leaves the target as it was.
void LireHolder(IFormatter& F, TCustomCodage& Holder) { Holder.Lire(F, nullptr); }

}  // namespace

// ---- Plain user record ----------------------------------------------------------------------------

TSerializationTypeUtilisateur::TSerializationTypeUtilisateur() {
  std::memset(static_cast<void*>(&FLigne), 0, sizeof(FLigne));
  FLigne.Recu = 1;
  // The record refers to the password holder inside this object, so FLigne must be pointed back to
  // it whenever it is overwritten as a whole.
  FLigne.MotDePasse = &FMotDePasse;
}

TSerializationTypeUtilisateur::TSerializationTypeUtilisateur(const TypeUtilisateur& Ligne) : FLigne(Ligne) {
  // The code is copied into this object's own holder, so the record no longer depends on the
  // source's password. A source without one gives an empty code.
  FMotDePasse.SetCode(Ligne.MotDePasse ? Ligne.MotDePasse->Code() : std::string());
  FLigne.MotDePasse = &FMotDePasse;
}

void TSerializationTypeUtilisateur::Ecrire(IFormatter& F) const {
  // Recu is not written; Lire sets it to 1 itself.
  EcrireEntierStrict(F, FLigne.Numero);
  EcrireTexte(F, FLigne.Nom.Texte());
  EcrireTexte(F, FLigne.Code.Texte());
  EcrireTexte(F, FLigne.Login.Texte());
  // The cast is there because this method is const while the holder's Ecrire is called on a
  // non-const object.
  const_cast<TMotDePasse&>(FMotDePasse).Ecrire(F, nullptr);
  EcrireOctetStrict(F, FLigne.MotDePasseModifiable);
  EcrireTexte(F, FLigne.TexteLibre.Texte());
  EcrireOctetStrict(F, FLigne.Administrateur);
}

void TSerializationTypeUtilisateur::Lire(IFormatter& F) {
  TypeUtilisateur Ligne;
  std::memset(static_cast<void*>(&Ligne), 0, sizeof(Ligne));
  Ligne.Numero = LireEntierStrict(F);
  // The limits 32, 3, 30 and 20 bound the name, code, login and free text taken from the stream,
  // whatever lengths it announces.
  Ligne.Nom.Definir(LireTexte(F, 32));
  Ligne.Code.Definir(LireTexte(F, 3));
  Ligne.Login.Definir(LireTexte(F, 30));
  TMotDePasse MotDePasse;
  LireHolder(F, MotDePasse);
  Ligne.MotDePasseModifiable = LireOctetStrict(F);
  Ligne.TexteLibre.Definir(LireTexte(F, 20));
  Ligne.Administrateur = LireOctetStrict(F);
  Ligne.Recu = 1;
  // Read whole: only now is the record changed.
  FLigne = Ligne;
  FMotDePasse.SetCode(MotDePasse.Code());
  // The assignment of the whole record replaced the pointer with the null one of the local record.
  FLigne.MotDePasse = &FMotDePasse;
}

// ---- Coded user record ----------------------------------------------------------------------------

void TSerializationTypeUtilisateurCrypte::Ecrire(IFormatter& F) {
  EcrireEntierStrict(F, Numero);
  // The holders write their own form; only the free text goes out through EcrireTexte, as in the
  // plain record.
  Nom.Ecrire(F, nullptr);
  Code.Ecrire(F, nullptr);
  Login.Ecrire(F, nullptr);
  MotDePasse.Ecrire(F, nullptr);
  EcrireOctetStrict(F, MotDePasseModifiable);
  EcrireTexte(F, TexteLibre);
  EcrireOctetStrict(F, Administrateur);
}

void TSerializationTypeUtilisateurCrypte::Lire(IFormatter& F) {
  const int32_t LuNumero = LireEntierStrict(F);
  // Fresh holders take the stream's data, so an error in a later field leaves this object's
  // holders as they were.
  TLogin LuNom, LuCode, LuLogin;
  TMotDePasse LuMotDePasse;
  LireHolder(F, LuNom);
  LireHolder(F, LuCode);
  LireHolder(F, LuLogin);
  LireHolder(F, LuMotDePasse);
  const uint8_t LuModifiable = LireOctetStrict(F);
  std::string LuTexte = LireTexte(F, 20);
  const uint8_t LuAdministrateur = LireOctetStrict(F);
  Numero = LuNumero;
  // The coded form is passed from holder to holder, with no need to go through the plain text.
  Nom.SetCode(LuNom.Code());
  Code.SetCode(LuCode.Code());
  Login.SetCode(LuLogin.Code());
  MotDePasse.SetCode(LuMotDePasse.Code());
  MotDePasseModifiable = LuModifiable;
  TexteLibre = std::move(LuTexte);
  Administrateur = LuAdministrateur;
}

// ---- Coded group record ---------------------------------------------------------------------------

void TSerializationTypeGroupeUtilisateursCrypte::Ecrire(IFormatter& F) {
  EcrireEntierStrict(F, Numero);
  Nom.Ecrire(F, nullptr);
  if (F.EcrireMot(Genre) != 2) throw EErreurEcritureFlux(TexteErreurEcriture);
  // One byte for each right from 0 to 255, 1 when held; byte 0 stays 0. The block has a fixed
  // size, so Lire needs no length before it.
  uint8_t Octets[256] = {};
  for (int i = 1; i < 256; ++i) Octets[i] = Droits.Contient(i) ? 1 : 0;
  if (F.EcrireBloc(Octets, 256) != 256) throw EErreurEcritureFlux(TexteErreurEcriture);
}

void TSerializationTypeGroupeUtilisateursCrypte::Lire(IFormatter& F) {
  const int32_t LuNumero = LireEntierStrict(F);
  TLogin LuNom;
  LireHolder(F, LuNom);
  uint16_t LuGenre = 0;
  if (F.LireMot(LuGenre) != 2) ErreurLecture();
  // Refused here because DecoderGroupeUtilisateurs later narrows the kind to one byte.
  if (LuGenre > GenreGroupeMaximal) throw EErreurLectureFlux(TexteErreurLecture);
  uint8_t Octets[256];
  if (F.Restant() < 256 || F.LireBloc(Octets, 256) != 256) ErreurLecture();
  // Only a byte equal to 1 grants its right; any other value counts as not held.
  TypeEnsembleDroits LuDroits;
  // Right 0 does not exist: its byte is ignored.
  for (int i = 1; i < 256; ++i)
    if (Octets[i] == 1) LuDroits.Ajouter(i);
  Numero = LuNumero;
  Nom.SetCode(LuNom.Code());
  Genre = LuGenre;
  Droits = LuDroits;
}

// ---- Conversions ----------------------------------------------------------------------------------

void CoderUtilisateur(const TypeUtilisateur& Ligne, TSerializationTypeUtilisateurCrypte& E) {
  E.Numero = Ligne.Numero;
  E.Nom.SetTexte(Ligne.Nom.Texte());
  E.Code.SetTexte(Ligne.Code.Texte());
  E.Login.SetTexte(Ligne.Login.Texte());
  // The password is already held in coded form and is carried over as it is, while name, code and
  // login are coded here from their text. A null password gives an empty code.
  E.MotDePasse.SetCode(Ligne.MotDePasse ? Ligne.MotDePasse->Code() : std::string());
  E.MotDePasseModifiable = Ligne.MotDePasseModifiable;
  E.TexteLibre = Ligne.TexteLibre.Texte();
  E.Administrateur = Ligne.Administrateur;
}

void DecoderUtilisateur(TSerializationTypeUtilisateurCrypte& E, TypeUtilisateur& Ligne) {
  std::memset(static_cast<void*>(&Ligne), 0, sizeof(Ligne));
  Ligne.Numero = E.Numero;
  Ligne.Nom.Definir(E.Nom.GetTexte());
  Ligne.Code.Definir(E.Code.GetTexte());
  Ligne.Login.Definir(E.Login.GetTexte());
  // The record borrows E's password holder instead of copying it, so E must live as long as the
  // record's password is used.
  Ligne.MotDePasse = &E.MotDePasse;
  Ligne.MotDePasseModifiable = E.MotDePasseModifiable;
  Ligne.TexteLibre.Definir(E.TexteLibre);
  Ligne.Administrateur = E.Administrateur;
  Ligne.Recu = 1;
}

void CoderGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne, TSerializationTypeGroupeUtilisateursCrypte& E) {
  E.Numero = Ligne.Numero();
  E.Nom.SetTexte(Ligne.Nom());
  E.Genre = Ligne.Genre();
  E.Droits = Ligne.Droits();
}

void DecoderGroupeUtilisateurs(const TSerializationTypeGroupeUtilisateursCrypte& E, TypeGroupeUtilisateurs& Ligne) {
  std::memset(Ligne.Octets, 0, TypeGroupeUtilisateurs::Taille);
  Ligne.SetNumero(E.Numero);
  Ligne.SetNom(E.Nom.GetTexte());
  Ligne.SetGenre(static_cast<uint8_t>(E.Genre));
  // Right 0 is removed from a copy, since E is const and keeps its set as read.
  TypeEnsembleDroits Droits = E.Droits;
  Droits.Retirer(0);
  Ligne.SetDroits(Droits);
  Ligne.SetRecu(1);
}

std::string TexteTraceUtilisateur(const TypeUtilisateur& Ligne) {
  // The password and its coded form never reach a trace.
  return std::to_string(Ligne.Numero) + " " + Ligne.Code.Texte() + " \"" + Ligne.Nom.Texte() + "\" " +
         Ligne.Login.Texte() + " mot de passe ******** modifiable " +
         std::to_string(Ligne.MotDePasseModifiable) + " administrateur " + std::to_string(Ligne.Administrateur) +
         " recu " + std::to_string(Ligne.Recu) + " \"" + Ligne.TexteLibre.Texte() + "\"";
}

bool FormesDiffusionUtilisateur(int32_t Numero, std::vector<uint8_t>& Complet, std::vector<uint8_t>& Masque,
                                std::string& Code) {
  // Without a table, as with an unknown number, the three results are left untouched.
  if (!TableUtilisateurs) return false;
  // Paired with XiDepiler below, which runs whether or not the user is found.
  XiEmpiler(TableUtilisateurs);
  const bool Trouve = TrouverUtilisateur(Numero);
  if (Trouve) {
    TSerializationTypeUtilisateur AvecMotDePasse(*TableUtilisateurs);
    Complet = FormeSerialisee<TFormatterUtilisateur>(AvecMotDePasse);
    // The password is taken out of a copy so that the table's own record keeps it. With a null
    // password the constructor stores an empty code, so Masque has the same fields as Complet but
    // no password.
    TypeUtilisateur Copie = *TableUtilisateurs;
    Copie.MotDePasse = nullptr;
    TSerializationTypeUtilisateur SansMotDePasse(Copie);
    Masque = FormeSerialisee<TFormatterUtilisateur>(SansMotDePasse);
    // Read before XiDepiler, while the table still holds the user that was found.
    Code = TableUtilisateurs->Code.Texte();
  }
  XiDepiler(TableUtilisateurs);
  return Trouve;
}

/*
 * Turns values and whole objects into bytes on a stream and back, through a formatter that holds a
 * pointer to that stream. Fixed-width values go through one pair of templates and then one pair of
 * raw transfers, which hold the strict or lax decision for them; the sized formatter makes the
 * same decision itself for its size prefixes. Object writing and reading sit above this: they
 * handle the two names, find classes in the name registry, then hand control to the object or to a
 * format instance, which calls back into the same formatter for its fields. That recursion shares
 * the stream position and, when reading, a depth counter.
 */
#include "runtime/Serialisation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "runtime/Octets.h"
#include "runtime/Unites.h"

namespace {

constexpr const char* TexteErreurLecture = "Erreur de lecture du flux";
// The literal is split because a hex escape takes every hex digit that follows: "\xE9" directly
// before "criture" would swallow the c as part of the number.
constexpr const char* TexteErreurEcriture =
    "Erreur d'\xE9"
    "criture dans le flux";
// Stands for two things depending on its place: as the first name it means a null object, as the
// second it means that no format class was used. A class registered under this name could
// therefore never be read back.
constexpr std::string_view Nil = "NIL";

// A name read from a stream, fit for a message: at most 64 bytes, controls replaced by '?'.
std::string NomLisible(std::string_view Nom) {
  std::string Texte(Nom.substr(0, 64));
  // The cast matters where char is signed: a byte such as 0xE9 would be negative, compare below
  // 0x20 and be replaced, although it is an accented letter and not a control.
  for (char& c : Texte)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return Texte;
}

// Being [[noreturn]] lets LireObjet use a pointer straight after its null check. An unregistered
// TFoo gives: Erreur de lecture du flux : classe inconnue "TFoo".
[[noreturn]] void ErreurClasse(const char* Raison, std::string_view Nom) {
  throw EErreurLectureFlux(std::string(TexteErreurLecture) + " : " + Raison + " \"" + NomLisible(Nom) + "\"");
}

// Counts one level of objects being read for as long as it lives.
class TNiveauLecture {
 public:
  // Tests before it increments. A constructor that throws gets no destructor call, so the counter
  // must still be unchanged at that point. With a limit of 256, the 256th level raises the counter
  // from 255 to 256 and the 257th throws.
  explicit TNiveauLecture(int32_t& Profondeur) : FProfondeur(Profondeur) {
    if (FProfondeur >= TCustomFormatter::ProfondeurObjetsMax)
      throw EErreurLectureFlux(std::string(TexteErreurLecture) +
                               " : objets imbriqu\xE9s trop profond\xE9ment");
    ++FProfondeur;
  }
  // A copy would run the destructor twice for one increment and leave the counter too low.
  TNiveauLecture(const TNiveauLecture&) = delete;
  TNiveauLecture& operator=(const TNiveauLecture&) = delete;
  // Runs during unwinding too, so a read that fails deep inside nested objects still brings the
  // formatter's counter back to where it was.
  ~TNiveauLecture() { --FProfondeur; }

 private:
  int32_t& FProfondeur;
};

}  // namespace

// The cast is tried while Instance still owns the object, so an object that is not a format is
// destroyed on the way out. Ownership moves only once the cast has succeeded.
std::unique_ptr<TCustomFormatSerialisation> InstanceFormat(const TClasse& Classe) {
  std::unique_ptr<TObjetInterfacable> Instance = Classe.Creer();
  if (auto* Format = dynamic_cast<TCustomFormatSerialisation*>(Instance.get())) {
    Instance.release();
    return std::unique_ptr<TCustomFormatSerialisation>(Format);
  }
  return nullptr;
}

// --- TCustomSerializable -------------------------------------------------------------------------

void TCustomSerializable::Ecrire(IFormatter&, const TClasse*) {}

void TCustomSerializable::Lire(IFormatter&, const TClasse*) {}

// --- TCustomFormatter ----------------------------------------------------------------------------

TCustomFormatter::TCustomFormatter(TFlux* Flux) : FFlux(Flux) {
  if (!FFlux) {
    // FFluxPossede does the owning and FFlux the work, so the other methods use FFlux without
    // caring who owns the stream.
    FFluxPossede = std::make_unique<TFluxMemoire>();
    FFlux = FFluxPossede.get();
  }
}

// Frees only the stream held by FFluxPossede; one passed in by the caller is left alone.
TCustomFormatter::~TCustomFormatter() = default;

const uint8_t* TCustomFormatter::Memoire() const {
  const auto* Memoire = dynamic_cast<const TFluxMemoire*>(FFlux);
  return Memoire ? Memoire->Memoire() : nullptr;
}

void TCustomFormatter::ErreurLecture() {
  throw EErreurLectureFlux(TexteErreurLecture);
}

void TCustomFormatter::ErreurEcriture() {
  throw EErreurEcritureFlux(TexteErreurEcriture);
}

void TCustomFormatter::EcrireObjet(TObjetInterfacable* Objet, const TClasse* Fabrique) {
  if (!Objet) {
    EcrireChaine(Nil);
    return;
  }
  ISerialisable* Serialisable = Interroger<ISerialisable>(Objet);
  if (!Serialisable) return;
  // Checked before anything is written, so this error leaves the stream as it was.
  if (!Objet->ClasseExacte())
    throw std::logic_error(
        "EcrireObjet : la classe de l'objet n'a pas d\xE9"
        "clar\xE9 son descripteur (elle se lirait " +
        std::string(Objet->NomClasse()) + ")");
  // The format instance is made ahead of the first EcrireChaine: a Fabrique that is not a format
  // throws before a class name without its contents reaches the stream.
  std::unique_ptr<TCustomFormatSerialisation> Format;
  if (Fabrique) {
    Format = InstanceFormat(*Fabrique);
    if (!Format)
      throw std::logic_error("EcrireObjet : " + std::string(Fabrique->Nom()) + " n'est pas un format");
  }
  // So that what this program writes, it can read back.
  const TClasse& Classe = Objet->Classe();
  if (!TGestionnaireNomsDeClasse::Chercher(Classe.Nom())) TGestionnaireNomsDeClasse::Enregistrer(Classe);
  if (Fabrique && !TGestionnaireNomsDeClasse::Chercher(Fabrique->Nom()))
    TGestionnaireNomsDeClasse::Enregistrer(*Fabrique);

  EcrireChaine(Classe.Nom());
  if (Format) {
    EcrireChaine(Fabrique->Nom());
    Format->Ecrire(Objet, *this);
  } else {
    EcrireChaine(Nil);
    // Null tells the object that no format class is in use, which matches the "NIL" just written
    // and the null that LireObjet gives to Lire.
    Serialisable->Ecrire(*this, nullptr);
  }
}

// Follows EcrireObjet step by step: first name, second name, then the contents. Since the contents
// carry no length, Lire must consume exactly what Ecrire produced, or the next read starts at the
// wrong byte.
std::unique_ptr<TObjetInterfacable> TCustomFormatter::LireObjet() {
  std::string Nom;
  if (LireChaine(Nom) < 0) ErreurLecture();
  if (Nom == Nil) return nullptr;
  const TClasse* Classe = TGestionnaireNomsDeClasse::Chercher(Nom);
  if (!Classe) ErreurClasse("classe inconnue", Nom);
  std::string NomFormat;
  if (LireChaine(NomFormat) < 0) ErreurLecture();

  // Taken after the early return for "NIL", so null objects use up no level. It lives until the
  // function returns and so covers every nested LireObjet made by the format or by Lire.
  TNiveauLecture Niveau(FProfondeur);
  if (NomFormat != Nil) {
    const TClasse* ClasseFormat = TGestionnaireNomsDeClasse::Chercher(NomFormat);
    if (!ClasseFormat) ErreurClasse("format inconnu", NomFormat);
    std::unique_ptr<TCustomFormatSerialisation> Format = InstanceFormat(*ClasseFormat);
    if (!Format) ErreurClasse("ce n'est pas un format :", NomFormat);
    return Format->LireNouvelObjet(*Classe, *this);
  }
  std::unique_ptr<TObjetInterfacable> Objet = Classe->Creer();
  if (!Objet) ErreurClasse("classe non instanciable", Nom);
  ISerialisable* Serialisable = Interroger<ISerialisable>(Objet.get());
  if (!Serialisable) ErreurClasse("classe non s\xE9rialisable", Nom);
  // Objet already owns the new instance, so an exception thrown halfway through the fields frees
  // it.
  Serialisable->Lire(*this, nullptr);
  return Objet;
}

// --- TBinaryFormatter ----------------------------------------------------------------------------

int32_t TBinaryFormatter::EcrireBrut(const void* Tampon, int32_t Taille) {
  // A zero or negative size never reaches the stream. In strict mode a negative one still raises,
  // since 0 bytes moved differs from Taille; in lax mode it answers 0.
  const size_t Demande = Taille > 0 ? static_cast<size_t>(Taille) : 0;
  const int32_t Ecrits = Demande ? static_cast<int32_t>(FFlux->Ecrire(Tampon, Demande)) : 0;
  if (Strict() && Ecrits != Taille) ErreurEcriture();
  return Ecrits;
}

int32_t TBinaryFormatter::LireBrut(void* Tampon, int32_t Taille) {
  const size_t Demande = Taille > 0 ? static_cast<size_t>(Taille) : 0;
  const int32_t Lus = Demande ? static_cast<int32_t>(FFlux->Lire(Tampon, Demande)) : 0;
  if (Strict() && Lus != Taille) ErreurLecture();
  return Lus;
}

// The type T alone sets the width on the stream, so callers must pass exactly the type that the
// format calls for. The 16-bit value 0x1234 goes out as 34 12.
template <class T>
int32_t TBinaryFormatter::EcrireValeur(T Valeur) {
  uint8_t Octets[sizeof(T)];
  EcrireLE<T>(Octets, Valeur);
  return EcrireBrut(Octets, sizeof(T));
}

// A short read leaves the missing high bytes at zero.
template <class T>
int32_t TBinaryFormatter::LireValeur(T& Valeur) {
  // Zeroed first because a lax short read fills only the front. An Int32 with just the bytes 34 12
  // left gives 0x1234 and answers 2.
  uint8_t Octets[sizeof(T)] = {};
  const int32_t Lus = LireBrut(Octets, sizeof(T));
  Valeur = LireLE<T>(Octets);
  return Lus;
}

int32_t TBinaryFormatter::EcrireBloc(const void* Tampon, int32_t Taille) {
  return EcrireBrut(Tampon, Taille);
}

int32_t TBinaryFormatter::LireBloc(void* Tampon, int32_t Taille) {
  return LireBrut(Tampon, Taille);
}

int32_t TBinaryFormatter::EcrireBooleen(TypeBooleen Valeur) {
  return EcrireValeur<uint8_t>(Valeur.Octet());
}

int32_t TBinaryFormatter::LireBooleen(TypeBooleen& Valeur) {
  uint8_t Octet = 0;
  const int32_t Lus = LireValeur(Octet);
  Valeur = TypeBooleen::DepuisOctet(Octet);
  return Lus;
}

int32_t TBinaryFormatter::EcrireCaractere(char Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireCaractere(char& Valeur) {
  return LireValeur(Valeur);
}
int32_t TBinaryFormatter::EcrireShortInt(int8_t Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireShortInt(int8_t& Valeur) {
  return LireValeur(Valeur);
}
int32_t TBinaryFormatter::EcrireSmallInt(int16_t Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireSmallInt(int16_t& Valeur) {
  return LireValeur(Valeur);
}
int32_t TBinaryFormatter::EcrireEntier(int32_t Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireEntier(int32_t& Valeur) {
  return LireValeur(Valeur);
}
int32_t TBinaryFormatter::EcrireInt64(int64_t Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireInt64(int64_t& Valeur) {
  return LireValeur(Valeur);
}
int32_t TBinaryFormatter::EcrireOctet(uint8_t Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireOctet(uint8_t& Valeur) {
  return LireValeur(Valeur);
}
int32_t TBinaryFormatter::EcrireMot(uint16_t Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireMot(uint16_t& Valeur) {
  return LireValeur(Valeur);
}
int32_t TBinaryFormatter::EcrireCardinal(uint32_t Valeur) {
  return EcrireValeur(Valeur);
}
int32_t TBinaryFormatter::LireCardinal(uint32_t& Valeur) {
  return LireValeur(Valeur);
}

int32_t TBinaryFormatter::EcrireDouble(double Valeur) {
  // Going through the 64-bit pattern gives doubles the same little-endian order as integers: 1.0
  // is written as 00 00 00 00 00 00 F0 3F.
  return EcrireValeur(std::bit_cast<uint64_t>(Valeur));
}

int32_t TBinaryFormatter::LireDouble(double& Valeur) {
  uint64_t Bits = 0;
  const int32_t Lus = LireValeur(Bits);
  Valeur = std::bit_cast<double>(Bits);
  return Lus;
}

int32_t TBinaryFormatter::EcrireEtendu(long double Valeur) {
  uint8_t Octets[10];
  EtenduVersOctets(Valeur, Octets);
  return EcrireBrut(Octets, sizeof Octets);
}

int32_t TBinaryFormatter::LireEtendu(long double& Valeur) {
  uint8_t Octets[10] = {};
  const int32_t Lus = LireBrut(Octets, sizeof Octets);
  Valeur = OctetsVersEtendu(Octets);
  return Lus;
}

int32_t TBinaryFormatter::EcrireChaine(std::string_view Valeur) {
  if (Valeur.size() > INT32_MAX) ErreurEcriture();
  const int32_t Longueur = static_cast<int32_t>(Valeur.size());
  // Reached with a short count only in lax mode, as strict mode has already raised inside
  // EcrireBrut. "NIL" becomes 03 00 00 00 4E 49 4C and answers 3, the prefix not being counted.
  if (EcrireEntier(Longueur) != 4) return -1;
  return Longueur > 0 ? EcrireBrut(Valeur.data(), Longueur) : 0;
}

int32_t TBinaryFormatter::LireChaine(std::string& Valeur) {
  Valeur.clear();
  int32_t Longueur = 0;
  if (LireEntier(Longueur) != 4) return -1;
  // A stored negative length is answered as it stands, so -1 can mean either an unread prefix or a
  // stored -1. Callers such as LireObjet treat any negative answer as an error.
  if (Longueur <= 0) return Longueur;
  // The length comes from a file or a peer: never allocate beyond what the stream holds.
  const int64_t Reste = Restant();
  // With a stored length of 100 and 7 bytes left, strict mode raises while lax mode reads 7 and
  // answers 7.
  if (Longueur > Reste) {
    if (Strict()) ErreurLecture();
    Longueur = static_cast<int32_t>(Reste);
  }
  Valeur.resize(static_cast<size_t>(Longueur));
  const int32_t Lus = LireBrut(Valeur.data(), Longueur);
  // Cuts the string to what really arrived, so no zero padding from the resize above is left in
  // the text.
  Valeur.resize(static_cast<size_t>(std::max(Lus, 0)));
  return Lus;
}

int32_t TBinaryFormatter::EcrireChaineUnicode(std::u16string_view Valeur) {
  // Half of INT32_MAX, because the byte count 2 * Nombre is passed and answered as an Int32.
  if (Valeur.size() > INT32_MAX / 2) ErreurEcriture();
  const int32_t Nombre = static_cast<int32_t>(Valeur.size());
  if (EcrireEntier(Nombre) != 4) return -1;
  if (Nombre == 0) return 0;
  std::vector<uint8_t> Octets(2 * static_cast<size_t>(Nombre));
  for (size_t i = 0; i < Valeur.size(); ++i) EcrireLE<uint16_t>(&Octets[2 * i], Valeur[i]);
  return EcrireBrut(Octets.data(), 2 * Nombre);
}

int32_t TBinaryFormatter::LireChaineUnicode(std::u16string& Valeur) {
  Valeur.clear();
  int32_t Nombre = 0;
  if (LireEntier(Nombre) != 4) return -1;
  if (Nombre <= 0) return Nombre;
  // Doubled in 64 bits: a stored count above 1073741823 would overflow an Int32 before it could be
  // compared with what remains.
  int64_t Octets = 2 * static_cast<int64_t>(Nombre);
  const int64_t Reste = Restant();
  if (Octets > Reste) {
    if (Strict()) ErreurLecture();
    Octets = Reste;
  }
  std::vector<uint8_t> Tampon(static_cast<size_t>(Octets));
  const int32_t Lus = LireBrut(Tampon.data(), static_cast<int32_t>(Octets));
  // A unit cut in two by the end of the stream keeps its low byte.
  Valeur.resize((static_cast<size_t>(std::max(Lus, 0)) + 1) / 2);
  // Units are rebuilt from byte pairs, whatever the machine's byte order. With Lus = 5 there are 3
  // units; for the last one, index 5 is not below 5, so its high byte is taken as 0.
  for (size_t i = 0; i < Valeur.size(); ++i)
    Valeur[i] = static_cast<char16_t>(Tampon[2 * i] |
                                      (2 * i + 1 < static_cast<size_t>(Lus) ? Tampon[2 * i + 1] << 8 : 0));
  return Lus;
}

int32_t TBinaryFormatter::EcrireFlux(TFlux& Source) {
  const int64_t Taille = Source.Taille();
  if (Taille <= 0) return 0;
  if (Taille > INT32_MAX) ErreurEcriture();
  const int64_t Copies = FFlux->CopierDe(Source, 0);
  if (Strict() && Copies != Taille) ErreurEcriture();
  return static_cast<int32_t>(Taille);
}

int32_t TBinaryFormatter::LireFlux(TFlux& Destination) {
  const int64_t Taille = FFlux->Taille();
  const int64_t Copies = Taille > 0 ? Destination.CopierDe(*FFlux, 0) : 0;
  if (Strict() && Copies != Taille) ErreurLecture();
  return static_cast<int32_t>(std::min<int64_t>(Taille, INT32_MAX));
}

// --- TBinaryFormatterWithSize --------------------------------------------------------------------

int32_t TBinaryFormatterWithSize::EcrireBloc(const void* Tampon, int32_t Taille) {
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, Taille);
  // The sign test comes first, so a negative size puts no prefix on the stream.
  if (Taille < 0 || FFlux->Ecrire(Octets, 4) != 4) {
    if (Strict()) ErreurEcriture();
    return -1;
  }
  return EcrireBrut(Tampon, Taille);
}

int32_t TBinaryFormatterWithSize::LireBloc(void* Tampon, int32_t Taille) {
  uint8_t Octets[4];
  if (Taille < 0 || FFlux->Lire(Octets, 4) != 4) {
    if (Strict()) ErreurLecture();
    return -1;
  }
  const int32_t Stocke = LireLE<int32_t>(Octets);
  if (Stocke < 0) {
    if (Strict()) ErreurLecture();
    FFlux->Positionner(0, OF_Fin);
    return -1;
  }
  // The usual case, where both sides agree on the size; LireBrut then applies the strict rule to a
  // short read.
  if (Stocke == Taille) return LireBrut(Tampon, Taille);

  // Only what the stream holds is asked of it: a stored size is never trusted for a read.
  const int32_t Pris = std::min(Taille, Stocke);
  const int32_t Lus = static_cast<int32_t>(
      FFlux->Lire(Tampon, static_cast<size_t>(std::min<int64_t>(Pris, std::max<int64_t>(Restant(), 0)))));
  if (Lus < Pris) {
    if (Strict()) ErreurLecture();
    return Lus;
  }
  if (Stocke - Pris > Restant()) {
    // The block's tail runs past the end of the stream: its size cannot be right.
    if (Strict()) ErreurLecture();
    FFlux->Positionner(0, OF_Fin);
    return -1;
  }
  // The skip comes before the strict error, so even when the sizes differ the stream ends up just
  // after the block.
  FFlux->Positionner(Stocke - Pris, OF_Courante);
  if (Strict()) ErreurLecture();
  return Stocke;
}

int32_t TBinaryFormatterWithSize::EcrireFlux(TFlux& Source) {
  const int64_t Taille = std::max<int64_t>(Source.Taille(), 0);
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, static_cast<int32_t>(Taille));
  if (Taille > INT32_MAX || FFlux->Ecrire(Octets, 4) != 4) {
    if (Strict()) ErreurEcriture();
    return -1;
  }
  // The zero size is already written by now, so an empty Source still takes 4 bytes and LireFlux
  // finds its prefix.
  if (Taille == 0) return 0;
  const int64_t Copies = FFlux->CopierDe(Source, 0);
  if (Strict() && Copies != Taille) ErreurEcriture();
  return static_cast<int32_t>(Copies);
}

int32_t TBinaryFormatterWithSize::LireFlux(TFlux& Destination) {
  uint8_t Octets[4];
  if (FFlux->Lire(Octets, 4) != 4) {
    if (Strict()) ErreurLecture();
    return -1;
  }
  const int32_t Taille = LireLE<int32_t>(Octets);
  // The size comes from a file or a peer: refuse it before copying anything.
  if (Taille < 0 || Taille > Restant()) ErreurLecture();
  // The Taille > 0 test is needed because a count of 0 asks CopierDe for the whole source from its
  // start, as the EcrireFlux methods do; an empty embedded stream would otherwise copy everything.
  if (Taille > 0 && Destination.CopierDe(*FFlux, Taille) != Taille) ErreurLecture();
  return Taille;
}

// --- extended reals ------------------------------------------------------------------------------

void EtenduVersOctets(long double Valeur, uint8_t* Octets) {
  // Uses signbit because a comparison with 0 would miss negative zero, which is stored with only
  // its sign bit set.
  const bool Negatif = std::signbit(Valeur);
  uint64_t Mantisse = 0;
  uint32_t Exposant = 0;
  // Every NaN is written with this one mantissa, so its payload is lost and only its sign is kept.
  if (std::isnan(Valeur)) {
    Exposant = 0x7FFF;
    Mantisse = 0xC000000000000000u;
  } else if (std::isinf(Valeur)) {
    Exposant = 0x7FFF;
    Mantisse = 0x8000000000000000u;
  } else if (Valeur != 0) {
    int e = 0;
    const long double m = std::frexp(std::fabs(Valeur), &e);  // |Valeur| = m x 2^e, 0.5 <= m < 1
    // As m lies in [0.5, 1), the product lies in [2^63, 2^64): it fits 64 bits and its top bit,
    // the explicit integer bit, is set.
    Mantisse = static_cast<uint64_t>(std::ldexp(m, 64));
    int32_t Biaise = e - 1 + 16383;
    if (Biaise >= 0x7FFF) {
      Exposant = 0x7FFF;
      Mantisse = 0x8000000000000000u;
    } else if (Biaise <= 0) {
      // Subnormal: the exponent field is 0 and stands for 1 - 16383.
      const int Decalage = 1 - Biaise;
      // Shifting a 64-bit value by 64 or more is undefined in C++, hence the test; such tiny
      // values become zero. Smaller shifts drop the low bits without rounding.
      Mantisse = Decalage >= 64 ? 0 : Mantisse >> Decalage;
      Exposant = 0;
    } else {
      Exposant = static_cast<uint32_t>(Biaise);
    }
  }
  EcrireLE<uint64_t>(Octets, Mantisse);
  EcrireLE<uint16_t>(Octets + 8, static_cast<uint16_t>(Exposant | (Negatif ? 0x8000u : 0u)));
}

long double OctetsVersEtendu(const uint8_t* Octets) {
  const uint64_t Mantisse = LireLE<uint64_t>(Octets);
  const uint16_t SigneExposant = LireLE<uint16_t>(Octets + 8);
  const bool Negatif = (SigneExposant & 0x8000) != 0;
  const int Exposant = SigneExposant & 0x7FFF;
  long double Valeur;
  // The shift drops the integer bit, so only the fraction decides: zero means infinity, anything
  // else NaN. In the other branch the mantissa is taken as a whole number, hence the extra -63;
  // 0xA000000000000000 with exponent 0x4000 is scaled by 2^-62 and gives 2.5.
  if (Exposant == 0x7FFF)
    Valeur = (Mantisse << 1) == 0 ? HUGE_VALL : std::nanl("");
  else
    Valeur = std::ldexp(static_cast<long double>(Mantisse), (Exposant == 0 ? 1 : Exposant) - 16383 - 63);
  return Negatif ? -Valeur : Valeur;
}

void InitialiserUniteSerialisation() {
  TracerModule("Initialisation du module Serialisation.");
  EnregistrerInterface<ISerialisable>();
  EnregistrerInterface<IFormatter>();
  EnregistrerInterface<IFormatSerialisation>();
}

// Only traces; the interface registrations made at initialisation are not undone here.
void FinaliserUniteSerialisation() {
  TracerModule("Finalisation du module Serialisation.");
}

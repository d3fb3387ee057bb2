// Kinds of processes met on the network, and holders that keep a short text (a login, a password)
// only in coded form.
//
// A code is always LongueurMaximale + 4 characters: a prefix of 4 characters drawn from the time of
// coding, then the clear text, a character 0 and filler, cut to length and XORed (`TEncryption`)
// under the prefix. Two codings of one text at different times differ; decoding needs no key.
// The key only shapes the prefix; the built-in keys are the settings "Cle Codage" and "Cle Login"
// (runtime/Chiffrement.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/Comparable.h"
#include "runtime/DateHeure.h"
#include "runtime/Serialisation.h"

// The kind of a process met on the network.
enum TypeGenreProcess : uint8_t {
  GP_Inconnu,
  GP_Controleur,
  GP_Serveur,
  GP_Client,
  GP_ServeurHttp,
  GP_Relais,
  GP_ServiceWeb,
};

// The code of Texte made at the time Horodatage with a key of at least 4 characters, for holders of
// LongueurMaximale characters.
std::string CoderTexte(std::string_view Texte, std::string_view Cle, int32_t LongueurMaximale,
                       TypeDateHeure Horodatage);
// The clear text of a code: from its 5th character up to the first character 0, or to the end.
// Empty for an empty code.
std::string DecoderTexte(std::string_view Code);

// A short text held only in coded form; at most 12 characters, default key "0697". Serialisable
// (the code's length as a Cardinal, then, when not 0, the code as a block) and comparable by clear
// text. Its class and its descendants' are registered by name when the unit starts.
class TCustomCodage : public TCustomSerializable, public IComparable {
  KY_CLASSE(TCustomCodage, TCustomSerializable)
 public:
  // An empty code (an empty text).
  TCustomCodage() = default;
  // The code of Texte, made now with the default key.
  explicit TCustomCodage(std::string_view Texte) { SetTexte(Texte); }

  // The longest clear text kept; longer texts are cut.
  virtual int32_t LongueurMaximale() const { return 12; }
  // The key used when none is given: the setting "Cle Codage", "0697" by default.
  virtual std::string CleParDefaut() const;
  // The code of Texte made now; an empty key, or one shorter than 4 characters, is the default key.
  virtual std::string Coder(std::string_view Texte, std::string_view Cle) const;
  // The clear text of a code (`DecoderTexte`).
  virtual std::string Decoder(std::string_view Code) const { return DecoderTexte(Code); }

  // Code := the code of Texte made now with the default key.
  void SetTexte(std::string_view Texte) { FCode = Coder(Texte, {}); }
  std::string GetTexte() const { return Decoder(FCode); }
  const std::string& Code() const { return FCode; }
  // Stores the code when it differs from the one held.
  void SetCode(std::string_view Code) {
    if (Code != FCode) FCode = Code;
  }

  // The code's length (Cardinal), then, when it is not 0, its characters as a block.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Reads what Ecrire wrote. A length beyond what remains of the stream, or a block that does not
  // hold it, raises EErreurLectureFlux before anything is allocated or kept: the code is unchanged.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

  // The sign of the comparison of the two clear texts in the collation locale with case
  // significant. Autre not a coded holder (or null): the order of the references, null first.
  int8_t CompareTo(const TObjetInterfacable* Autre, TypeParametreComparaison Parametre) const override;

  // N + 2 characters: the N + 1 bytes at the start of a fixed-size field, then a character 0.
  // Throws std::invalid_argument when the field holds fewer than N + 1 bytes or N is negative.
  static std::string ChaineDepuisTampon(std::span<const uint8_t> Champ, int32_t N);

 private:
  std::string FCode;
};

// A coded password: as `TCustomCodage`.
class TMotDePasse : public TCustomCodage {
  KY_CLASSE(TMotDePasse, TCustomCodage)
 public:
  TMotDePasse() = default;
  explicit TMotDePasse(std::string_view Texte) { SetTexte(Texte); }
};

// A coded login: at most 32 characters, default key "0386" (the setting "Cle Login").
class TLogin : public TCustomCodage {
  KY_CLASSE(TLogin, TCustomCodage)
 public:
  TLogin() = default;
  explicit TLogin(std::string_view Texte) { SetTexte(Texte); }
  int32_t LongueurMaximale() const override { return 32; }
  std::string CleParDefaut() const override;
};

// Registers the coded holders' classes by name, so that they are read from streams before one was
// written.
void InitialiserUniteProtocole();
void FinaliserUniteProtocole();

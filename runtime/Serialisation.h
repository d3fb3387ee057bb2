// Binary serialisation: values and objects written to and read from streams through a formatter.
//
// This is the form of every object, value and embedded file exchanged with clients and the
// controller, and of the base image sent to clients, so it is byte-exact and has no header, type tag
// or alignment: little-endian fixed-width values back to back, strings as an Int32 length and the
// bytes, wide strings as an Int32 count and the UTF-16 units. The reader calls the same operations in
// the same order as the writer. `TBinaryFormatterWithSize` also puts an Int32 size before every block
// and embedded stream, so that a reader asking for less skips the rest.
//
// An object is written as its class name, then "NIL" and its own fields (`ISerialisable::Ecrire`),
// or the name of a format class (`TCustomFormatSerialisation`) and what that format writes; a null
// object is the string "NIL". Reading recreates the object through the class-name registry: with
// "NIL" as the format, the class's factory (its virtual constructor) makes it in its zero state —
// classes whose usual constructor has effects (registering with a collector, for instance) declare a
// factory without them (`KY_CLASSE_FABRIQUE`) — and its `Lire` restores every field.
//
// Whatever is read comes from a file or a peer. Every length and size read is checked against what
// remains of the stream before anything is allocated or copied; the nesting of objects read is
// bounded; a class name that is not registered, or names a class that cannot be read, stops the read
// with EErreurLectureFlux. A lax formatter (the default) reports short transfers through the counts
// it returns; a strict one raises EErreurLectureFlux with "Erreur de lecture du flux" for a short
// read, EErreurEcritureFlux with "Erreur d'écriture dans le flux" for a short write. A value too long
// for its stream form raises EErreurEcritureFlux, strict or not.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Booleen.h"
#include "runtime/Classes.h"
#include "runtime/Flux.h"
#include "runtime/Objet.h"

class IFormatter;

// The serialisable interface.
class ISerialisable : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{F891A438-1D4D-4C8A-AE52-642A95678D76}");

  // Writes the object's own fields. Parametre, a format class or null, is handed down unchanged to
  // the objects it writes (a tree writes its children with it).
  virtual void Ecrire(IFormatter& Formatter, const TClasse* Parametre) = 0;
  // Reads what Ecrire wrote; must restore every field that the class's constructor would set.
  virtual void Lire(IFormatter& Formatter, const TClasse* Parametre) = 0;

 protected:
  ~ISerialisable() = default;
};

// The formatter interface: one pair of operations per value type, and whole objects. Every value
// operation answers the bytes written or read (of text, for strings), or -1 where it says so.
class IFormatter : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{C69B3581-A8CD-40B4-A22A-2E1B4DFB30B3}");

  // The stream's position, size, and bytes from the position to the end. A reader checks a count
  // it read against Restant before it allocates for it.
  virtual int64_t GetPosition() = 0;
  virtual void SetPosition(int64_t Position) = 0;
  virtual int64_t Taille() = 0;
  virtual int64_t Restant() = 0;

  // Writes Objet in the object form: "NIL" for null; nothing for an object that is not
  // serialisable; else its class name, then "NIL" and its Ecrire(Formatter, null), or, with a
  // format class Fabrique, that class's name and what its Ecrire writes. Throws std::logic_error for
  // an object whose class did not declare its run-time class (it would read back as its parent) and
  // for a Fabrique that is not an instantiable format class.
  virtual void EcrireObjet(TObjetInterfacable* Objet, const TClasse* Fabrique = nullptr) = 0;
  // Reads an object written by EcrireObjet: null for "NIL", else a new object owned by the caller.
  // Throws EErreurLectureFlux when the stream ends, a class is not registered, cannot be read (not
  // serialisable, not instantiable, not a format class) or objects nest too deeply.
  virtual std::unique_ptr<TObjetInterfacable> LireObjet() = 0;

  // A raw block; the sized formatter puts its Int32 size first.
  virtual int32_t EcrireBloc(const void* Tampon, int32_t Taille) = 0;
  virtual int32_t LireBloc(void* Tampon, int32_t Taille) = 0;
  // One byte, the byte as held: a value read and written back keeps its byte.
  virtual int32_t EcrireBooleen(TypeBooleen Valeur) = 0;
  virtual int32_t LireBooleen(TypeBooleen& Valeur) = 0;
  virtual int32_t EcrireCaractere(char Valeur) = 0;
  virtual int32_t LireCaractere(char& Valeur) = 0;
  virtual int32_t EcrireShortInt(int8_t Valeur) = 0;
  virtual int32_t LireShortInt(int8_t& Valeur) = 0;
  virtual int32_t EcrireSmallInt(int16_t Valeur) = 0;
  virtual int32_t LireSmallInt(int16_t& Valeur) = 0;
  virtual int32_t EcrireEntier(int32_t Valeur) = 0;
  virtual int32_t LireEntier(int32_t& Valeur) = 0;
  virtual int32_t EcrireInt64(int64_t Valeur) = 0;
  virtual int32_t LireInt64(int64_t& Valeur) = 0;
  virtual int32_t EcrireOctet(uint8_t Valeur) = 0;
  virtual int32_t LireOctet(uint8_t& Valeur) = 0;
  virtual int32_t EcrireMot(uint16_t Valeur) = 0;
  virtual int32_t LireMot(uint16_t& Valeur) = 0;
  virtual int32_t EcrireCardinal(uint32_t Valeur) = 0;
  virtual int32_t LireCardinal(uint32_t& Valeur) = 0;
  // IEEE 754 double, 8 bytes (reals, dates and durations all travel as this).
  virtual int32_t EcrireDouble(double Valeur) = 0;
  virtual int32_t LireDouble(double& Valeur) = 0;
  // 80-bit extended real, 10 bytes: 64-bit mantissa with its integer bit, 15-bit exponent, sign.
  virtual int32_t EcrireEtendu(long double Valeur) = 0;
  virtual int32_t LireEtendu(long double& Valeur) = 0;
  // Int32 length n, then the n bytes. Reading: n <= 0 gives the empty string and answers n.
  virtual int32_t EcrireChaine(std::string_view Valeur) = 0;
  virtual int32_t LireChaine(std::string& Valeur) = 0;
  // Int32 count n of UTF-16 units, then the 2n bytes; answers bytes of text.
  virtual int32_t EcrireChaineUnicode(std::u16string_view Valeur) = 0;
  virtual int32_t LireChaineUnicode(std::u16string& Valeur) = 0;
  // A whole stream (see the formatters for its two forms).
  virtual int32_t EcrireFlux(TFlux& Source) = 0;
  virtual int32_t LireFlux(TFlux& Destination) = 0;

 protected:
  ~IFormatter() = default;
};

// The format interface: what a format class implements (no operation of its own).
class IFormatSerialisation : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{47EAA48A-A1F3-4B50-9C73-988CEA865FCE}");

 protected:
  ~IFormatSerialisation() = default;
};

// A format class: writes and reads objects in its own way, in place of their Ecrire and Lire. It is
// named in the stream and used through its class; the formatter makes a throw-away instance (its
// factory) to call it, so a format keeps no state.
class TCustomFormatSerialisation : public TObjetInterfacable, public IFormatSerialisation {
  KY_CLASSE(TCustomFormatSerialisation, TObjetInterfacable)
 public:
  // Writes Objet's fields.
  virtual void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) = 0;
  // Reads fields into an existing object.
  virtual void Lire(TObjetInterfacable* Objet, IFormatter& Formatter) = 0;
  // Creates an object of Classe and reads its fields; the caller owns it.
  virtual std::unique_ptr<TObjetInterfacable> LireNouvelObjet(const TClasse& Classe,
                                                              IFormatter& Formatter) = 0;
};

// A throw-away instance of a format class, through which its operations are called; null when
// Classe is not an instantiable format class.
std::unique_ptr<TCustomFormatSerialisation> InstanceFormat(const TClasse& Classe);

// The base of serialisable objects: writes and reads nothing. A class is found by name once one of
// its objects has been written, or once its unit registered it (EnregistrerClasseSerialisable).
class TCustomSerializable : public TObjetInterfacable, public ISerialisable {
  KY_CLASSE(TCustomSerializable, TObjetInterfacable)
 public:
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;
};

// Registers T in the class-name registry so that its objects can be read before one was written.
// Units call it at their initialisation for the classes they may read.
template <class T>
void EnregistrerClasseSerialisable() {
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<T>());
}

// The formatter over one stream; the value operations are its descendants'. A formatter lives for
// one sequence of writes or reads; its stream's position is shared with whoever else uses it.
class TCustomFormatter : public TObjetInterfacable, public IFormatter {
  KY_CLASSE(TCustomFormatter, TObjetInterfacable)
 public:
  // Objects nested deeper than this in a stream being read stop the read.
  static constexpr int32_t ProfondeurObjetsMax = 256;

  // A formatter over Flux, which must outlive it; a null Flux gives an in-memory stream that the
  // formatter owns. Lax.
  explicit TCustomFormatter(TFlux* Flux = nullptr);
  ~TCustomFormatter() override;

  int64_t GetPosition() override { return FFlux->Position(); }
  void SetPosition(int64_t Position) override { FFlux->SetPosition(Position); }
  int64_t Taille() override { return FFlux->Taille(); }
  int64_t Restant() override { return FFlux->Restant(); }
  void EcrireObjet(TObjetInterfacable* Objet, const TClasse* Fabrique = nullptr) override;
  std::unique_ptr<TObjetInterfacable> LireObjet() override;

  TFlux& Flux() { return *FFlux; }
  bool PossedeFlux() const { return FFluxPossede != nullptr; }
  // The stream's bytes when it is an in-memory stream, else null.
  const uint8_t* Memoire() const;
  bool Strict() const { return FStrict; }
  void SetStrict(bool Valeur) { FStrict = Valeur; }

 protected:
  [[noreturn]] static void ErreurLecture();
  [[noreturn]] static void ErreurEcriture();

  TFlux* FFlux;

 private:
  // The in-memory stream made when none was given; null otherwise.
  std::unique_ptr<TFlux> FFluxPossede;
  bool FStrict = false;
  int32_t FProfondeur = 0;
};

// Values back to back, with no size before blocks and streams.
class TBinaryFormatter : public TCustomFormatter {
  KY_CLASSE(TBinaryFormatter, TCustomFormatter)
 public:
  using TCustomFormatter::TCustomFormatter;

  // Taille bytes as they are.
  int32_t EcrireBloc(const void* Tampon, int32_t Taille) override;
  int32_t LireBloc(void* Tampon, int32_t Taille) override;
  int32_t EcrireBooleen(TypeBooleen Valeur) override;
  int32_t LireBooleen(TypeBooleen& Valeur) override;
  int32_t EcrireCaractere(char Valeur) override;
  int32_t LireCaractere(char& Valeur) override;
  int32_t EcrireShortInt(int8_t Valeur) override;
  int32_t LireShortInt(int8_t& Valeur) override;
  int32_t EcrireSmallInt(int16_t Valeur) override;
  int32_t LireSmallInt(int16_t& Valeur) override;
  int32_t EcrireEntier(int32_t Valeur) override;
  int32_t LireEntier(int32_t& Valeur) override;
  int32_t EcrireInt64(int64_t Valeur) override;
  int32_t LireInt64(int64_t& Valeur) override;
  int32_t EcrireOctet(uint8_t Valeur) override;
  int32_t LireOctet(uint8_t& Valeur) override;
  int32_t EcrireMot(uint16_t Valeur) override;
  int32_t LireMot(uint16_t& Valeur) override;
  int32_t EcrireCardinal(uint32_t Valeur) override;
  int32_t LireCardinal(uint32_t& Valeur) override;
  int32_t EcrireDouble(double Valeur) override;
  int32_t LireDouble(double& Valeur) override;
  int32_t EcrireEtendu(long double Valeur) override;
  int32_t LireEtendu(long double& Valeur) override;
  // Answers the bytes of text transferred, or -1 when the 4 bytes of the length could not be. A
  // length beyond the end of the stream reads what remains and answers that shorter count (strict:
  // raises); nothing is allocated beyond what the stream holds.
  int32_t EcrireChaine(std::string_view Valeur) override;
  int32_t LireChaine(std::string& Valeur) override;
  int32_t EcrireChaineUnicode(std::u16string_view Valeur) override;
  int32_t LireChaineUnicode(std::u16string& Valeur) override;
  // The whole of Source, from its start whatever its position; answers its size (strict: raises
  // when fewer bytes were copied). Nothing is written for an empty Source.
  int32_t EcrireFlux(TFlux& Source) override;
  // The whole of this formatter's stream, from its start whatever was read before, into
  // Destination; answers the size (strict: raises when fewer bytes were copied). This form has no
  // size: an embedded stream can only be read back as a stream of its own.
  int32_t LireFlux(TFlux& Destination) override;

  // Taille bytes with no prefix; answers the count the stream moved (strict: raises when short).
  int32_t EcrireBrut(const void* Tampon, int32_t Taille);
  int32_t LireBrut(void* Tampon, int32_t Taille);

 private:
  template <class T>
  int32_t EcrireValeur(T Valeur);
  template <class T>
  int32_t LireValeur(T& Valeur);
};

// As TBinaryFormatter, with an Int32 size before every block and embedded stream.
class TBinaryFormatterWithSize : public TBinaryFormatter {
  KY_CLASSE(TBinaryFormatterWithSize, TBinaryFormatter)
 public:
  using TBinaryFormatter::TBinaryFormatter;

  // Int32 Taille, then the bytes; answers Taille, or -1 when the size could not be written
  // (strict: raises).
  int32_t EcrireBloc(const void* Tampon, int32_t Taille) override;
  // Reads the stored size S, then min(Taille, S) bytes, and skips the S - Taille bytes not taken.
  // Answers the bytes read when fewer than min(Taille, S) came (the stream ended early), else S.
  // Raises when strict and S differs from Taille or the stream ended early. A size that cannot be
  // read or is negative, or bytes to skip that run past the end of the stream, are a read error: -1
  // (strict: raises), the stream left at its end.
  int32_t LireBloc(void* Tampon, int32_t Taille) override;
  // Int32 size of Source, then its whole content from its start; answers the bytes copied, or -1
  // when the size could not be written. A Source of 2 GiB or more cannot be written: -1 (strict:
  // raises).
  int32_t EcrireFlux(TFlux& Source) override;
  // Reads the Int32 size, then copies exactly that many bytes from the position into Destination;
  // answers the size, or -1 when it could not be read. A negative size, or one beyond the end of
  // the stream, raises whatever Strict says, before anything is copied.
  int32_t LireFlux(TFlux& Destination) override;
};

// The 10-byte extended form of a real (little-endian mantissa, then sign and exponent), and back.
// Values outside the range of long double read back as infinities.
void EtenduVersOctets(long double Valeur, uint8_t* Octets);
long double OctetsVersEtendu(const uint8_t* Octets);

void InitialiserUniteSerialisation();
void FinaliserUniteSerialisation();

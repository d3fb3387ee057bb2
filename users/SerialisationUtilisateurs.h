// The record forms of users and groups on the wire.
//
// The plain user record travels between this server and its clients (users change orders); the
// coded user and group records are exchanged with the controller, whose holders (`TLogin`,
// `TMotDePasse`) keep names, codes, logins and passwords only in coded form: the users base stores,
// copies and sends their coded bytes as they are.
//
// Every record read comes from a peer. Each reader is strict: every length is checked against what
// remains of the stream before anything is allocated, texts are cut to their fields, a group kind
// above 3 is refused, and a bad record raises EErreurLectureFlux ("Erreur de lecture du flux") with
// the record object unchanged, so no table changes. Records are written and read through the binary
// formatter (no size before blocks); the formatters below are that formatter, strict.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "runtime/Flux.h"
#include "runtime/Protocole.h"
#include "runtime/Serialisation.h"
#include "users/BaseUtilisateurs.h"

// The strict binary formatter of plain user records.
class TFormatterUtilisateur : public TBinaryFormatter {
  KY_CLASSE(TFormatterUtilisateur, TBinaryFormatter)
 public:
  explicit TFormatterUtilisateur(TFlux* Flux = nullptr) : TBinaryFormatter(Flux) { SetStrict(true); }
};

// The strict binary formatter of coded group records.
class TFormatterGroupeUtilisateursCrypte : public TBinaryFormatter {
  KY_CLASSE(TFormatterGroupeUtilisateursCrypte, TBinaryFormatter)
 public:
  explicit TFormatterGroupeUtilisateursCrypte(TFlux* Flux = nullptr) : TBinaryFormatter(Flux) {
    SetStrict(true);
  }
};

// The plain user record: Int32 number; name, code, login as Int32 length and bytes; the password
// holder (Int32 length, then its code); password modifiable (byte); free text; administrator (byte).
// The received mark is not carried (read as 1).
class TSerializationTypeUtilisateur {
 public:
  TSerializationTypeUtilisateur();
  // A copy of Ligne, its holder's code included.
  explicit TSerializationTypeUtilisateur(const TypeUtilisateur& Ligne);
  TSerializationTypeUtilisateur(const TSerializationTypeUtilisateur&) = delete;
  TSerializationTypeUtilisateur& operator=(const TSerializationTypeUtilisateur&) = delete;

  // The row; its holder is this record's own, valid while the record lives.
  const TypeUtilisateur& Ligne() const { return FLigne; }

  void Ecrire(IFormatter& Formatter) const;
  // Reads a whole record; texts are cut to 32, 3, 30 and 20 characters. On error nothing changes.
  void Lire(IFormatter& Formatter);

 private:
  TypeUtilisateur FLigne;
  TMotDePasse FMotDePasse;
};

// The coded user record: Int32 number; name, code and login as `TLogin` holders; the `TMotDePasse`
// holder; password modifiable (byte); free text (Int32 length and bytes); administrator (byte).
class TSerializationTypeUtilisateurCrypte {
 public:
  int32_t Numero = 0;
  TLogin Nom;
  TLogin Code;
  TLogin Login;
  TMotDePasse MotDePasse;
  uint8_t MotDePasseModifiable = 0;
  std::string TexteLibre;
  uint8_t Administrateur = 0;

  void Ecrire(IFormatter& Formatter);
  // Reads a whole record; on error nothing changes.
  void Lire(IFormatter& Formatter);
};

// The coded group record: Int32 number; the name as a `TLogin` holder; the kind as a 2-byte value
// (0 to 3); 256 bytes of rights, byte i 1 when right i is held (byte 0 written 0, ignored on reading).
class TSerializationTypeGroupeUtilisateursCrypte {
 public:
  int32_t Numero = 0;
  TLogin Nom;
  uint16_t Genre = GGU_Modification;
  TypeEnsembleDroits Droits;

  void Ecrire(IFormatter& Formatter);
  // Reads a whole record; a kind above 3 is refused; on error nothing changes.
  void Lire(IFormatter& Formatter);
};

// Row to coded record: name, code and login coded afresh; the password holder takes the row's code
// as it is.
void CoderUtilisateur(const TypeUtilisateur& Ligne, TSerializationTypeUtilisateurCrypte& Enregistrement);
// Coded record to row, texts decoded and cut to their fields, received mark set. Ligne.MotDePasse
// points to the record's own holder (the table gives an added row a fresh one).
void DecoderUtilisateur(TSerializationTypeUtilisateurCrypte& Enregistrement, TypeUtilisateur& Ligne);
void CoderGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne,
                             TSerializationTypeGroupeUtilisateursCrypte& Enregistrement);
// Name cut to 32 characters, received mark set, the rest of the row zero.
void DecoderGroupeUtilisateurs(const TSerializationTypeGroupeUtilisateursCrypte& Enregistrement,
                               TypeGroupeUtilisateurs& Ligne);

// The bytes of a record as a formatter of that class writes it into its own memory stream.
template <class TFormatterEcrit, class TEnregistrement>
std::vector<uint8_t> FormeSerialisee(TEnregistrement& Enregistrement) {
  TFormatterEcrit Formatter;
  Enregistrement.Ecrire(Formatter);
  return static_cast<const TFluxMemoire&>(Formatter.Flux()).Octets();
}

// Reads a whole record of a peer with a strict formatter of that class; False (the record as it
// was) when the bytes do not hold one.
template <class TFormatter, class TEnregistrement>
bool LireEnregistrement(std::span<const uint8_t> Octets, TEnregistrement& Enregistrement) {
  try {
    TFluxMemoire Flux(Octets.data(), Octets.size());
    TFormatter Formatter(&Flux);
    Formatter.SetStrict(true);
    Enregistrement.Lire(Formatter);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A user row as a trace shows it: its fields, the password masked.
std::string TexteTraceUtilisateur(const TypeUtilisateur& Ligne);

// User Numero serialised for a broadcast of its change: whole (its password included) and without
// its password, and its code. False, nothing filled, when there is no such user; the users table's
// position is kept.
bool FormesDiffusionUtilisateur(int32_t Numero, std::vector<uint8_t>& Complet, std::vector<uint8_t>& Masque,
                                std::string& Code);

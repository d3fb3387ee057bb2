/*
 * Checks the serialised forms of users and user groups: the exact bytes written, the round trip
 * through the coded records, the refusal of cut or invalid data, and the absence of the password
 * from the trace text. Ecrit turns a record into bytes and Lu fills a record from bytes, so a test
 * can compare, alter or shorten the form in between. The formatter is a template parameter because
 * the coded group record is exercised under two of them.
 */
#include "users/SerialisationUtilisateurs.h"

#include <gtest/gtest.h>

#include "runtime/Flux.h"
#include "tests/runtime/FormeOctets.h"
#include "tests/users/BaseUtilisateursEssai.h"

namespace {

using SerialisationUtilisateurs = BaseUtilisateursEssai;

template <class TFormatter, class TEnregistrement>
Octets Ecrit(TEnregistrement& E) {
  // F is built without a stream, so its own must be a TFluxMemoire for the static_cast below to be
  // valid. The bytes are returned by value and outlive F.
  TFormatter F;
  E.Ecrire(F);
  return static_cast<const TFluxMemoire&>(F.Flux()).Octets();
}

template <class TFormatter, class TEnregistrement>
void Lu(const Octets& Donnees, TEnregistrement& E) {
  // Flux is declared before F so that it is destroyed after the formatter that holds its address.
  TFluxMemoire Flux(Donnees.data(), Donnees.size());
  TFormatter F(&Flux);
  E.Lire(F);
}

TEST_F(SerialisationUtilisateurs, FormeSimpleOctetParOctet) {
  TypeUtilisateur U = Utilisateur(7, "ABC", "alice", 1, "pw");
  TSerializationTypeUtilisateur E(U);
  // The order of the fields is part of the form: number, name, code, login, password code, a byte,
  // free text, a byte. The fixture derives the name from the code, "ABC" giving "Nom ABC".
  const Octets Attendu = Int32(7) + Ch("Nom ABC") + Ch("ABC") + Ch("alice") + Ch(U.MotDePasse->Code()) +
                         Octets{1} + Ch("libre") + Octets{1};
  EXPECT_EQ(Ecrit<TFormatterUtilisateur>(E), Attendu);

  // Texts longer than their fields are cut when read.
  const Octets Long = Int32(8) + Ch(std::string(40, 'n')) + Ch("ABCD") + Ch(std::string(31, 'l')) + Int32(0) +
                      Octets{0} + Ch(std::string(25, 't')) + Octets{0};
  TSerializationTypeUtilisateur L;
  Lu<TFormatterUtilisateur>(Long, L);
  EXPECT_EQ(L.Ligne().Numero, 8);
  // The limits show in the lengths: 40 characters are cut to 32 here, then "ABCD" to 3, 31 to 30
  // and 25 to 20.
  EXPECT_EQ(L.Ligne().Nom.Texte(), std::string(32, 'n'));
  EXPECT_EQ(L.Ligne().Code.Texte(), "ABC");
  EXPECT_EQ(L.Ligne().Login.Texte(), std::string(30, 'l'));
  EXPECT_EQ(L.Ligne().TexteLibre.Texte(), std::string(20, 't'));
  // Both single bytes of the record are 0, so this 1 is set by the reading and not taken from the
  // stream.
  EXPECT_EQ(L.Ligne().Recu, 1);
}

TEST_F(SerialisationUtilisateurs, UtilisateurCodeAllerRetour) {
  const TypeUtilisateur U = Utilisateur(12, "XYZ", "bob", 1, "motdepasse");
  TSerializationTypeUtilisateurCrypte E;
  CoderUtilisateur(U, E);
  EXPECT_EQ(E.MotDePasse.Code(), U.MotDePasse->Code());  // the password's code travels as it is
  const Octets Forme = Ecrit<TBinaryFormatter>(E);
  TSerializationTypeUtilisateurCrypte R;
  Lu<TBinaryFormatter>(Forme, R);
  TypeUtilisateur D;
  DecoderUtilisateur(R, D);
  EXPECT_EQ(D.Numero, 12);
  EXPECT_EQ(D.Nom.Texte(), "Nom XYZ");
  EXPECT_EQ(D.Code.Texte(), "XYZ");
  EXPECT_EQ(D.Login.Texte(), "bob");
  EXPECT_EQ(D.MotDePasse->GetTexte(), "motdepasse");
  EXPECT_EQ(D.TexteLibre.Texte(), "libre");
  EXPECT_EQ(D.Administrateur, 1);
  EXPECT_EQ(D.Recu, 1);
  ASSERT_TRUE(RecevoirUtilisateur(D));
  ASSERT_TRUE(TrouverUtilisateurParCode("XYZ"));
  // The received row must have a password object of its own, not the one D still holds.
  EXPECT_NE(TableUtilisateurs->MotDePasse, D.MotDePasse);
}

TEST_F(SerialisationUtilisateurs, GroupeCodeAllerRetourEtOctetZeroIgnore) {
  const TypeGroupeUtilisateurs G = Groupe(3, "Profs", GGU_ModificationRestreinte, {1, 24, 255});
  TSerializationTypeGroupeUtilisateursCrypte E;
  CoderGroupeUtilisateurs(G, E);
  Octets Forme = Ecrit<TFormatterGroupeUtilisateursCrypte>(E);
  ASSERT_GE(Forme.size(), 256u + 2u);
  // The form ends with 256 bytes, one for each right number, just after the 2 bytes of the kind.
  // Right 24 is thus the byte at Droits + 24.
  const size_t Droits = Forme.size() - 256;
  EXPECT_EQ(Forme[Droits - 2], 2);  // the kind, 2 bytes little-endian
  EXPECT_EQ(Forme[Droits - 1], 0);
  EXPECT_EQ(Forme[Droits + 0], 0);
  EXPECT_EQ(Forme[Droits + 24], 1);
  Forme[Droits + 0] = 1;  // byte 0 grants nothing
  Forme[Droits + 5] = 2;  // only a byte equal to 1 grants its right
  TSerializationTypeGroupeUtilisateursCrypte R;
  Lu<TFormatterGroupeUtilisateursCrypte>(Forme, R);
  TypeGroupeUtilisateurs D;
  DecoderGroupeUtilisateurs(R, D);
  EXPECT_EQ(D.Numero(), 3);
  EXPECT_EQ(D.Nom(), "Profs");
  EXPECT_EQ(D.Genre(), GGU_ModificationRestreinte);
  // The two bytes altered above must add nothing: the set is still the one given to Groupe.
  TypeEnsembleDroits Attendu;
  Attendu.Ajouter(1);
  Attendu.Ajouter(24);
  Attendu.Ajouter(255);
  EXPECT_EQ(D.Droits(), Attendu);
  EXPECT_EQ(D.Recu(), 1);
}

TEST_F(SerialisationUtilisateurs, EnregistrementTronqueOuInvalideNeChangeRien) {
  TSerializationTypeUtilisateurCrypte U;
  CoderUtilisateur(Utilisateur(12, "XYZ", "bob"), U);
  const Octets FormeU = Ecrit<TBinaryFormatter>(U);
  TSerializationTypeGroupeUtilisateursCrypte G;
  CoderGroupeUtilisateurs(Groupe(3, "Profs", GGU_Consultation, {100}), G);
  const Octets FormeG = Ecrit<TBinaryFormatter>(G);

  // Tries every proper prefix, from no byte at all to one byte short of the whole record.
  for (size_t Longueur = 0; Longueur < FormeU.size(); ++Longueur) {
    TSerializationTypeUtilisateurCrypte R;
    // A value that a fresh record would not have: finding 99 afterwards shows that the failed read
    // neither stored 12 nor reset the field.
    R.Numero = 99;
    EXPECT_THROW(Lu<TBinaryFormatter>(Octets(FormeU.begin(), FormeU.begin() + Longueur), R), EErreurLectureFlux)
        << Longueur;
    EXPECT_EQ(R.Numero, 99);
    EXPECT_TRUE(R.Nom.Code().empty());
  }
  for (size_t Longueur = 0; Longueur < FormeG.size(); ++Longueur) {
    TSerializationTypeGroupeUtilisateursCrypte R;
    EXPECT_THROW(Lu<TBinaryFormatter>(Octets(FormeG.begin(), FormeG.begin() + Longueur), R), EErreurLectureFlux)
        << Longueur;
    EXPECT_EQ(R.Numero, 0);
  }
  // A kind above 3 and a text length beyond the record are refused.
  Octets Genre = FormeG;
  // The low byte of the kind lies 256 + 2 bytes before the end.
  Genre[FormeG.size() - 258] = 4;
  TSerializationTypeGroupeUtilisateursCrypte R;
  EXPECT_THROW(Lu<TBinaryFormatter>(Genre, R), EErreurLectureFlux);
  TSerializationTypeUtilisateur P;
  // The length announces far more than the three bytes that follow. The next case, 0xFFFFFFFF, is
  // -1 as a signed 32-bit number and has no byte after it.
  EXPECT_THROW(Lu<TFormatterUtilisateur>(Int32(1) + Int32(0x7FFFFFFF) + Brut("abc"), P), EErreurLectureFlux);
  EXPECT_THROW(Lu<TFormatterUtilisateur>(Int32(1) + Int32(0xFFFFFFFF), P), EErreurLectureFlux);
  // The number 1 came before the bad length and was readable, yet it must not reach the row.
  EXPECT_EQ(P.Ligne().Numero, 0);
}

TEST_F(SerialisationUtilisateurs, LaTraceMasqueLeMotDePasse) {
  const TypeUtilisateur U = Utilisateur(1, "ABC", "alice", 0, "TresSecret");
  const std::string Trace = TexteTraceUtilisateur(U);
  // Finding the login proves that the trace does describe the user, so the two absences checked
  // next mean something.
  EXPECT_NE(Trace.find("alice"), std::string::npos);
  EXPECT_EQ(Trace.find("TresSecret"), std::string::npos);
  EXPECT_EQ(Trace.find(U.MotDePasse->Code()), std::string::npos);
}

}  // namespace

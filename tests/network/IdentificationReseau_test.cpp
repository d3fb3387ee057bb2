/*
 * Exercises network identifiers, from the raw GUID up to objects found again through one. The
 * first tests take the bare value: its 16 stored bytes, its order and its random creation. The
 * others run on the EssaiReseau fixture and work through the static registry of
 * TGestionnaireIdentificationReseau, which maps an identifier to a live object and writes the
 * identifier into that object. Declarations then carry a class name and an identifier to another
 * copy, and references carry an identifier that the reader looks up in the registry. The
 * registered objects are locals of the tests, so nothing read from a stream may take ownership of
 * them.
 */
#include "network/IdentificationReseau.h"

#include <gtest/gtest.h>

#include <array>

#include "network/FormatsReseau.h"
#include "tests/network/OrdresEssai.h"
#include "tests/runtime/FormeOctets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_identification_reseau {

namespace {

using IdentificationReseau = EssaiReseau;

// The array type fixes the length at 16 bytes, which the bare pointer handed on cannot express.
TypeGUID DepuisOctets(std::array<uint8_t, 16> Octets) {
  return IdentifiantDepuisOctets(Octets.data());
}

// Writes Objet in the form chosen by the class Format. A formatter built without a stream writes
// to a memory stream, which the downcast relies on; the bytes are returned by value because that
// stream ends with the function.
Octets ObjetEcritAvec(TObjetInterfacable* Objet, const TClasse* Format) {
  TBinaryFormatter Formatter;
  Formatter.EcrireObjet(Objet, Format);
  return static_cast<const TFluxMemoire&>(Formatter.Flux()).Octets();
}

// Adds nothing to its base but a class name of its own, so a reference refused for it can be
// refused on its class alone.
class TAutreIdentifie : public TObjetIdentifie {
  KY_CLASSE(TAutreIdentifie, TObjetIdentifie)
};

TEST(Identifiants, OctetsStockes) {
  const TypeGUID G = TypeGUID::Depuis("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // The first three fields are stored little-endian and the last eight bytes in reading order:
  // 00112233 becomes 33 22 11 00, 4455 becomes 55 44, while 8899AABB... stays as written.
  const std::array<uint8_t, 16> Attendus = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ(OctetsIdentifiant(G), Attendus);
  EXPECT_EQ(IdentifiantDepuisOctets(Attendus.data()), G);
  EXPECT_TRUE(IdentifiantNul(TypeGUID{}));
  EXPECT_FALSE(IdentifiantNul(G));
}

// Two signed little-endian 64-bit halves, the first deciding.
TEST(Identifiants, Ordre) {
  struct Cas {
    const char* Nom;
    std::array<uint8_t, 16> A, B;
    int Attendu;
  };
  // Bytes left out of an initialiser are zero. Byte 7 is the top byte of the first half and byte
  // 15 that of the second, so 0x80 or 0xFF there makes that half negative and places it below
  // zero. {0xFF, 0} is 255 and {0, 1} is 256, the reverse of what a byte by byte comparison would
  // answer.
  const Cas Table[] = {
      {"egaux", {1, 2, 3}, {1, 2, 3}, 0},
      {"premier octet", {1}, {2}, -1},
      {"petit-boutiste: 255 < 256", {0xFF, 0}, {0, 1}, -1},
      {"signe de la premiere moitie", {0, 0, 0, 0, 0, 0, 0, 0x80}, {0}, -1},
      {"la premiere moitie decide", {2, 0, 0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0, 0xFF}, -1},
      {"la seconde departage", {5, 0, 0, 0, 0, 0, 0, 0, 2}, {5, 0, 0, 0, 0, 0, 0, 0, 1}, 1},
      {"signe de la seconde moitie", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}, {0}, -1},
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(ComparerIdentifiants(DepuisOctets(C.A), DepuisOctets(C.B)), C.Attendu) << C.Nom;
    // Swapping the operands must negate the result, which also holds the function to exactly -1, 0
    // or 1 for these cases.
    EXPECT_EQ(ComparerIdentifiants(DepuisOctets(C.B), DepuisOctets(C.A)), -C.Attendu) << C.Nom;
  }
}

TEST(Identifiants, NouveauxAleatoiresVersion4) {
  const TypeGUID A = NouvelIdentifiant();
  const TypeGUID B = NouvelIdentifiant();
  EXPECT_NE(A, B);
  for (const TypeGUID& G : {A, B}) {
    // The version is the top four bits of D3, so a value such as 0x4A31 gives 4. The variant is
    // the top two bits of D4[0], which must be 10: the byte then lies between 0x80 and 0xBF.
    EXPECT_EQ(G.D3 >> 12, 4) << "version";
    EXPECT_EQ(G.D4[0] & 0xC0, 0x80) << "variant";
  }
}

TEST_F(IdentificationReseau, InscrireUnIdentifiantNulDonneUnNouveauGUID) {
  TObjetIdentifie Objet;
  TGestionnaireIdentificationReseau::Inscrire(&Objet);
  EXPECT_FALSE(IdentifiantNul(Objet.Identifiant));
  EXPECT_EQ(Objet.Identifiant.D3 >> 12, 4);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(Objet.Identifiant), &Objet);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(NouvelIdentifiant()), nullptr);

  // An object that carries no identifier is ignored by Inscrire: the count stays at 1, and taking
  // it out answers false instead of failing.
  TOrdreInterdit NonIdentifiable;
  TGestionnaireIdentificationReseau::Inscrire(&NonIdentifiable);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Nombre(), 1);
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Desinscrire(&NonIdentifiable));
  EXPECT_TRUE(TGestionnaireIdentificationReseau::Desinscrire(&Objet));
  // Taking an object out also clears the identifier inside it, so registering it again would give
  // it a new one.
  EXPECT_TRUE(IdentifiantNul(Objet.Identifiant));
  EXPECT_EQ(TGestionnaireIdentificationReseau::Nombre(), 0);
}

// An object replaced under its identifier no longer speaks for it: taking it out leaves the one
// that replaced it.
TEST_F(IdentificationReseau, DesinscrireUnObjetRemplaceLaisseLeRegistre) {
  TObjetIdentifie Premier, Second;
  TGestionnaireIdentificationReseau::Inscrire(&Premier);
  // An identifier that is already set is kept by Inscrire, and the last object registered under it
  // wins. The copy must come before the call, or Second would receive an identifier of its own.
  Second.Identifiant = Premier.Identifiant;
  TGestionnaireIdentificationReseau::Inscrire(&Second);
  const TypeGUID G = Second.Identifiant;
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(G), &Second);

  // The answer tells whether an entry left the registry, not whether the object changed: Premier
  // gets false here and still loses its identifier.
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Desinscrire(&Premier));
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(G), &Second);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Nombre(), 1);
  EXPECT_TRUE(IdentifiantNul(Premier.Identifiant));
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Desinscrire(&Premier)) << "no identifier left";
  EXPECT_TRUE(TGestionnaireIdentificationReseau::Desinscrire(&Second));
}

// An identifier set by hand does not amount to a registration. The call answers false and leaves
// the identifier in place, unlike the replaced object of the previous test, which loses its own.
TEST_F(IdentificationReseau, SansRegistreDesinscrireNeCreeRien) {
  TObjetIdentifie Objet;
  Objet.Identifiant = NouvelIdentifiant();
  EXPECT_FALSE(TGestionnaireIdentificationReseau::Desinscrire(&Objet));
  EXPECT_EQ(TGestionnaireIdentificationReseau::Nombre(), 0);
  EXPECT_FALSE(IdentifiantNul(Objet.Identifiant));
}

TEST_F(IdentificationReseau, DeclarationsAllerRetourEtApplication) {
  TObjetIdentifie Objet;
  Objet.Identifiant = TypeGUID::Depuis("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  TDeclarationObjetsReseau Declarations;
  Declarations.Declarer(Objet);
  const Octets G = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                    0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  // The form is the class name, NIL where a format name would stand, the declared class name, then
  // the 16 identifier bytes without a length. Objet is not registered here: declaring needs just
  // its class and its identifier.
  EXPECT_EQ(ObjetEcrit(Declarations.Declaration(0)),
            Ch("TInfoDeclarationObjetReseau") + Ch("NIL") + Ch("TObjetIdentifie") + G);

  std::unique_ptr<TObjetInterfacable> Lu =
      ObjetLu<TBinaryFormatterWithSize>(ObjetEcrit<TBinaryFormatterWithSize>(&Declarations));
  auto* Copie = dynamic_cast<TDeclarationObjetsReseau*>(Lu.get());
  ASSERT_NE(Copie, nullptr);
  ASSERT_EQ(Copie->Nombre(), 1);
  auto* Info = dynamic_cast<TInfoDeclarationObjetReseau*>(Copie->Declaration(0));
  ASSERT_NE(Info, nullptr);
  EXPECT_EQ(Info->NomClasse(), "TObjetIdentifie");
  EXPECT_EQ(Info->Identifiant(), Objet.Identifiant);

  // Applied to another copy: it takes the declared identifier and leaves its own.
  TObjetIdentifie Autre;
  // Registered first so that Appliquer has an old entry to remove; without it the lookup of Ancien
  // below would prove nothing.
  TGestionnaireIdentificationReseau::Inscrire(&Autre);
  const TypeGUID Ancien = Autre.Identifiant;
  Info->Appliquer(&Autre);
  EXPECT_EQ(Autre.Identifiant, Objet.Identifiant);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(Objet.Identifiant), &Autre);
  EXPECT_EQ(TGestionnaireIdentificationReseau::Trouver(Ancien), nullptr);
  EXPECT_TRUE(TGestionnaireIdentificationReseau::Desinscrire(&Autre));
}

// A set of declarations read from a peer holds declarations and nothing else.
TEST_F(IdentificationReseau, DeclarationsHostiles) {
  // The last argument decides ownership: Etranger holds heap objects and frees them, while
  // NonPossede points at locals and must not. In both, a valid declaration comes first, so a
  // reader that checked just the first element would let the wrong one through.
  TArrayOfTObject Etranger(16, true, true);
  Etranger.Ajouter(new TInfoDeclarationObjetReseau());
  Etranger.Ajouter(new TErreur(SansRamasseMiettes));
  TArrayOfTObject NonPossede(16, true, false);
  TInfoDeclarationObjetReseau Declaration;
  NonPossede.Ajouter(&Declaration);
  NonPossede.Ajouter(&Etranger);
  // A list of properties is an array of objects too, holding its elements its own way.
  TListeProprietesPubliees Liste(&ClasseDe<TErreur>(), nullptr);
  Liste.Ajouter(&Declaration);
  for (TObjetInterfacable* Contenu :
       {static_cast<TObjetInterfacable*>(&Etranger), static_cast<TObjetInterfacable*>(&NonPossede),
        static_cast<TObjetInterfacable*>(&Declaration), static_cast<TObjetInterfacable*>(&Liste)}) {
    // The set is put together by hand, its name and NIL followed by the object standing where its
    // array belongs, because the class itself offers no way here to hold such content.
    const Octets Forme = Ch("TDeclarationObjetsReseau") + Ch("NIL") + ObjetEcrit(Contenu);
    EXPECT_THROW(ObjetLu(Forme), EErreurLectureFlux);
  }
  // Declarations held unowned by the array read become the set's own.
  TArrayOfTObject Leger(16, true, false);
  Leger.Ajouter(&Declaration);
  std::unique_ptr<TObjetInterfacable> Lu =
      ObjetLu(Ch("TDeclarationObjetsReseau") + Ch("NIL") + ObjetEcrit(&Leger));
  ASSERT_NE(Lu, nullptr);
  EXPECT_EQ(static_cast<TDeclarationObjetsReseau*>(Lu.get())->Nombre(), 1);
  EXPECT_EQ(Collectes(), 0);
}

// A reference read where the reader would own the object gives null and frees nothing; read as a
// network object parameter it gives the registered object, with the content read into it.
TEST_F(IdentificationReseau, ObjetParReference) {
  TObjetIdentifie Objet;
  Objet.Contenu = "nouveau";
  TGestionnaireIdentificationReseau::Inscrire(&Objet);
  EXPECT_EQ(ObjetLu(ObjetEcritAvec(&Objet, &ClasseDe<TFSObjetParReference>())), nullptr);
  EXPECT_EQ(ObjetLu(ObjetEcritAvec(&Objet, &ClasseDe<TFSContenuObjet>())), nullptr);

  TOrdreObjet Envoye;
  // The request captures the content "nouveau", then the live object is changed to "ancien".
  // Finding "nouveau" after the read therefore shows that the content came from the stream into
  // the registered object.
  Envoye.Cible()->SetValeur(&Objet);
  const std::vector<uint8_t> Requete = EcrireRequeteOrdre(Envoye);
  Objet.Contenu = "ancien";
  TFluxMemoire Flux(Requete.data(), Requete.size());
  TBinaryFormatter Lecteur(&Flux);
  Lecteur.SetStrict(true);
  std::unique_ptr<TObjetInterfacable> Recu =
      TFSModeRequete().LireNouvelObjet(ClasseDe<TOrdreObjet>(), Lecteur);
  auto* Ordre = dynamic_cast<TOrdreObjet*>(Recu.get());
  ASSERT_NE(Ordre, nullptr);
  EXPECT_EQ(Ordre->Cible()->GetValeur(), &Objet);
  EXPECT_EQ(Objet.Contenu, "nouveau");
  EXPECT_EQ(Collectes(), 0) << "the registered object stays its owner's";

  // Unknown here: null, and the stream stays in step (the content went to a throw-away object).
  EXPECT_TRUE(TGestionnaireIdentificationReseau::Desinscrire(&Objet));
  // The same bytes are read again. They still hold the old identifier although Objet has lost its
  // own, so the lookup finds nothing.
  Flux.SetPosition(0);
  Recu = TFSModeRequete().LireNouvelObjet(ClasseDe<TOrdreObjet>(), Lecteur);
  EXPECT_EQ(static_cast<TOrdreObjet*>(Recu.get())->Cible()->GetValeur(), nullptr);
  EXPECT_EQ(Flux.Restant(), 0);
}

// Registered under the identifier but of another class than the stream names: not found.
TEST_F(IdentificationReseau, UneReferenceNeChangePasDeClasse) {
  // The class must be known by name to the reader; otherwise the null expected in the second row
  // could come from an unknown class and not from the mismatch.
  EnregistrerClasseSerialisable<TAutreIdentifie>();
  TObjetIdentifie Objet;
  TGestionnaireIdentificationReseau::Inscrire(&Objet);
  TAutreIdentifie Derive;
  TGestionnaireIdentificationReseau::Inscrire(&Derive);
  struct Cas {
    const char* Classe;
    TObjetIdentifie* Registre;
    TObjetInterfacable* Attendu;
  };
  // The registered object may be of the named class or derived from it: Derive answers to the name
  // of its base, but Objet does not answer to the name of the derived class.
  const Cas Table[] = {
      {"TObjetIdentifie", &Objet, &Objet},
      {"TAutreIdentifie", &Objet, nullptr},
      {"TObjetIdentifie", &Derive, &Derive},
  };
  for (const Cas& C : Table) {
    const std::array<uint8_t, 16> G = OctetsIdentifiant(C.Registre->Identifiant);
    // Written by hand because the second and third rows name another class than the object's own.
    const Octets Forme = Ch(C.Classe) + Ch("TFSObjetParReference") + Octets(G.begin(), G.end());
    TFluxMemoire Flux(Forme.data(), Forme.size());
    TBinaryFormatter Lecteur(&Flux);
    EXPECT_EQ(TMethodesParametreObjetReseau::Lire(Lecteur, nullptr), C.Attendu) << C.Classe;
  }
  EXPECT_EQ(Collectes(), 0);
}

}  // namespace

}  // namespace essai_identification_reseau

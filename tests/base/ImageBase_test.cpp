#include "base/ImageBase.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Ponderations.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/base/BaseOuverteEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_image_base {

using namespace essai_base;

namespace {

class TEssaiImage : public TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  }

  static std::vector<uint8_t> Image() {
    TFluxMemoire Flux;
    EXPECT_TRUE(EcrireImageBase(Flux, NomBaseCourante));
    return Flux.Octets();
  }
  // What a client sends back: the image without its leading name.
  static std::vector<uint8_t> SansNom(const std::vector<uint8_t>& Image) {
    return {Image.begin() + TailleNomImageBase, Image.end()};
  }
  static bool Charger(const std::vector<uint8_t>& Octets) {
    TFluxMemoire Flux(Octets.data(), Octets.size());
    return ChargerBaseDepuisStream(Flux);
  }
  // The served base as memory holds it: the header's bytes and, per table, each row's identifier
  // and disk image.
  struct TypeEtat {
    std::vector<uint8_t> Entete;
    std::map<std::string, std::map<uint32_t, std::vector<uint8_t>>> Tables;
    bool operator==(const TypeEtat&) const = default;
  };
  static TypeEtat Etat() {
    TypeEtat E;
    E.Entete = EncoderEnteteBase(EnteteDepuisGlobales());
    for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
      DescripteurFichierTable& D = *DescripteurTable(n);
      if (EstInscriptionReservee(D) || !D.Table || !*D.Table) continue;
      auto& Lignes = E.Tables[D.Extension];
      void* Table = *D.Table;
      for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) {
        uint32_t Ident = 0;
        std::memcpy(&Ident, static_cast<const uint8_t*>(Table) + D.DecalageIdent, sizeof Ident);
        std::vector<uint8_t> Ligne(D.TailleLigne, 0);
        D.ConvertirEcriture(Table, Ligne.data(), Ident, OperationModification);
        Lignes[Ident] = Ligne;
      }
    }
    return E;
  }
  // The offset of table Numero's embedded stream in a received base.
  static size_t DecalageTable(const std::vector<uint8_t>& Recue, int32_t Numero) {
    size_t Decalage = 0;
    for (int32_t n = 0; n < Numero; ++n) Decalage += 4 + LireLE<uint32_t>(Recue.data() + Decalage);
    return Decalage;
  }
};

TEST_F(TEssaiImage, LImageTientLeNomLEnteteEtChaqueFichierTelQuelSurLeDisque) {
  const std::vector<uint8_t> Octets = Image();
  const std::string Entete = LireFichierEssai(NomBaseCourante);
  size_t Attendu = TailleNomImageBase + 4 + Entete.size();
  std::vector<std::string> Fichiers;
  for (int32_t n = 1; n <= NombreCodesTables; ++n) {
    const std::string Nom = Fichier(DescripteurTable(n)->Extension);
    Fichiers.push_back(fs::exists(Nom) ? LireFichierEssai(Nom) : std::string());
    Attendu += 4 + Fichiers.back().size();
  }
  ASSERT_EQ(Octets.size(), Attendu);
  EXPECT_EQ(Octets[0], NomBaseCourante.size());
  EXPECT_EQ(std::string(Octets.begin() + 1, Octets.begin() + 1 + Octets[0]), NomBaseCourante);
  const std::vector<uint8_t> Recue = SansNom(Octets);
  EXPECT_EQ(std::string(Recue.begin() + 4, Recue.begin() + 4 + static_cast<long>(Entete.size())), Entete);
  for (int32_t n = 1; n <= NombreCodesTables; ++n) {
    const size_t Decalage = DecalageTable(Recue, n);
    const std::string& Fichier = Fichiers[static_cast<size_t>(n - 1)];
    ASSERT_EQ(LireLE<uint32_t>(Recue.data() + Decalage), Fichier.size()) << n;
    EXPECT_EQ(std::string(Recue.begin() + static_cast<long>(Decalage) + 4,
                          Recue.begin() + static_cast<long>(Decalage + 4 + Fichier.size())),
              Fichier)
        << n;
  }
  // The console's event gives the same bytes; a kind it does not know writes nothing.
  std::vector<uint8_t> Stream;
  EXPECT_TRUE(ServeurDonneesSurPreparerStream(Stream, "ABC", GenreStreamImageBase));
  EXPECT_EQ(Stream, Octets);
  Stream.clear();
  EXPECT_TRUE(ServeurDonneesSurPreparerStream(Stream, "ABC", 7));
  EXPECT_TRUE(Stream.empty());
}

// The image as clients receive it is the image compressed, made once and kept: the next client gets
// the same bytes, and a row written through since gives a new image that holds it.
TEST_F(TEssaiImage, LImageCompresseeEstGardeeJusquAuChangementSuivant) {
  const auto Inflate = [](const std::vector<uint8_t>& Compresse) {
    std::vector<uint8_t> Clair(Image().size());
    uLongf Taille = static_cast<uLongf>(Clair.size());
    EXPECT_EQ(uncompress(Clair.data(), &Taille, Compresse.data(), static_cast<uLong>(Compresse.size())), Z_OK);
    Clair.resize(Taille);
    return Clair;
  };
  std::vector<uint8_t> Premiere, Seconde;
  ASSERT_TRUE(ServeurDonneesSurPreparerStreamCompresse(Premiere, GenreStreamImageBase));
  EXPECT_EQ(Inflate(Premiere), Image());
  ASSERT_TRUE(ImageBaseCompressee(NomBaseCourante, NiveauCompressionImage, Seconde));
  EXPECT_EQ(Seconde, Premiere);
  // Another level is made anew; the kind of one file is left to the clear stream.
  std::vector<uint8_t> Autre;
  ASSERT_TRUE(ImageBaseCompressee(NomBaseCourante, 1, Autre));
  EXPECT_EQ(Inflate(Autre), Image());
  EXPECT_FALSE(ServeurDonneesSurPreparerStreamCompresse(Autre, GenreStreamFichierBase));

  ASSERT_TRUE(CreerPonderation(4242));
  std::vector<uint8_t> Apres;
  ASSERT_TRUE(ImageBaseCompressee(NomBaseCourante, NiveauCompressionImage, Apres));
  EXPECT_NE(Apres, Premiere);
  EXPECT_EQ(Inflate(Apres), Image());
  OublierImageBaseCompressee();
}

// Any change of the base's files makes the kept image anew, not only a row written through: the
// header rewritten with a changed setting, and a table file written by another program (which this
// process's count of writes does not see, but the file's print does).
TEST_F(TEssaiImage, LImageGardeeEstRefaiteApresToutChangementDesFichiers) {
  const auto Inflate = [](const std::vector<uint8_t>& Compresse, size_t Taille) {
    std::vector<uint8_t> Clair(Taille);
    uLongf Longueur = static_cast<uLongf>(Clair.size());
    EXPECT_EQ(uncompress(Clair.data(), &Longueur, Compresse.data(), static_cast<uLong>(Compresse.size())), Z_OK);
    Clair.resize(Longueur);
    return Clair;
  };
  const int32_t Espacement = EspacementMinimumClasse;
  struct TRetour {
    int32_t Valeur;
    ~TRetour() { EspacementMinimumClasse = Valeur; }
  } Retour{Espacement};
  struct Cas {
    const char* Nom;
    std::function<void()> Changer;
  };
  const Cas Table[] = {
      {"en-tete", [&] {
         EspacementMinimumClasse = Espacement + 3;
         ASSERT_TRUE(EcrirePreferences());
       }},
      {"fichier de table ecrit ailleurs", [&] {
         const std::string Chemin = ChangerExtension(NomBaseCourante, ".PON");
         std::fstream Fichier(Chemin, std::ios::in | std::ios::out | std::ios::binary);
         ASSERT_TRUE(Fichier.is_open());
         char Octet = 0;
         Fichier.read(&Octet, 1);
         Fichier.seekp(0);
         Octet = static_cast<char>(Octet ^ 0x5A);
         Fichier.write(&Octet, 1);
       }},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    std::vector<uint8_t> Avant, Gardee, Apres;
    ASSERT_TRUE(ImageBaseCompressee(NomBaseCourante, NiveauCompressionImage, Avant));
    ASSERT_TRUE(ImageBaseCompressee(NomBaseCourante, NiveauCompressionImage, Gardee));
    EXPECT_EQ(Gardee, Avant);
    C.Changer();
    const std::vector<uint8_t> Clair = Image();
    ASSERT_TRUE(ImageBaseCompressee(NomBaseCourante, NiveauCompressionImage, Apres));
    EXPECT_NE(Apres, Avant);
    EXPECT_EQ(Inflate(Apres, Clair.size()), Clair);
  }
  OublierImageBaseCompressee();
}

// A base sent, changed here, then received back is the base sent, header and rows, as its files
// read give them; the event saves it.
// A row written through but still waiting for its file (a full disk): the files lack an answered
// change, so no image is given until the row is in them.
TEST_F(TEssaiImage, PasDImageTantQuUneLigneAttendSonFichier) {
  const bool Ecriture = EcritureImmediate;
  EcritureImmediate = true;
  const int32_t n = NumerosFichiersTables[CT_SIT];
  DescripteurFichierTable& D = *DescripteurTable(n);
  const std::string Fichier = ChangerExtension(NomBaseCourante, D.Extension);
  const std::string Vrai = LireFichierEssai(Fichier);
  // The write-through keeps the files it wrote open: the full disk is met by a file opened anew.
  FermerFichiersEcritures();
  fs::remove(Fichier);
  fs::create_symlink("/dev/full", Fichier);
  void* Table = *D.Table;
  ASSERT_TRUE(XiAllerAuPremier(Table, 0));
  uint32_t Ident = 0;
  std::memcpy(&Ident, static_cast<const uint8_t*>(Table) + D.DecalageIdent, sizeof Ident);
  EcrireModificationLigne(OperationModification, n, Ident);
  ASSERT_EQ(EcrituresEnAttente(), 1);

  TFluxMemoire Flux;
  EXPECT_FALSE(EcrireImageBase(Flux, NomBaseCourante));
  EXPECT_EQ(Flux.Taille(), 0);
  std::vector<uint8_t> Stream;
  EXPECT_FALSE(ServeurDonneesSurPreparerStream(Stream, "", GenreStreamImageBase));

  // The disk has room again: the row goes in at the next sync point, and the image is given.
  fs::remove(Fichier);
  EcrireFichierEssai(Fichier, Vrai);
  SynchroniserEcritures();
  ASSERT_EQ(EcrituresEnAttente(), 0);
  EXPECT_FALSE(Image().empty());
  EXPECT_TRUE(ServeurDonneesSurPreparerStream(Stream, "", GenreStreamImageBase));
  EcritureImmediate = Ecriture;
}

TEST_F(TEssaiImage, UneBaseRecueRemplaceLaBaseServieEtEstEnregistree) {
  // The rows as a load completes them (a new base's rows lack what a load derives).
  ASSERT_TRUE(SauverBase(false));
  FermerBase();
  ASSERT_TRUE(LireLaBase(Dossier / "Lycee"));
  ASSERT_TRUE(SauverBase(false));
  const TypeEtat Envoye = Etat();
  std::vector<uint8_t> Recue = SansNom(Image());
  SetHoraireLibelleHeure(0, 0, "Z");
  void* Ponderations = *DescripteurTable(NumerosFichiersTables[CT_PON])->Table;
  ASSERT_TRUE(XiAllerAuPremier(Ponderations, 0));
  XiSupprimer(Ponderations);
  ASSERT_NE(Etat(), Envoye);
  const int32_t Enregistrees = Console.Enregistrees;
  EXPECT_TRUE(ServeurDonneesLireStream(Recue, "ABC", GenreStreamImageBase));
  EXPECT_TRUE(Etat() == Envoye);
  EXPECT_TRUE(BaseChargee);
  EXPECT_EQ(Console.Enregistrees, Enregistrees + 1);
  // What was saved reads back the same.
  FermerBase();
  ASSERT_TRUE(LireLaBase(Dossier / "Lycee"));
  EXPECT_TRUE(Etat().Tables == Envoye.Tables);
}

// An image as a client receives it, written as a base of its own, opens with the rows sent; its files
// are those of the base sent, and a table file of a former base of that name is gone when the image
// has none. An image not whole writes no file.
TEST_F(TEssaiImage, UneImageEcriteEnBaseSOuvreAvecLesLignesEnvoyees) {
  ASSERT_TRUE(SauverBase(false));
  FermerBase();
  ASSERT_TRUE(LireLaBase(Dossier / "Lycee"));
  const TypeEtat Envoye = Etat();
  const std::vector<uint8_t> Octets = Image();
  std::string Raison;
  const std::function<void(std::vector<uint8_t>&)> Abimees[] = {
      [](std::vector<uint8_t>& O) { O.pop_back(); },
      [](std::vector<uint8_t>& O) { O.push_back(0); },
      [](std::vector<uint8_t>& O) { O.resize(TailleNomImageBase); },
      [](std::vector<uint8_t>& O) { EcrireLE<int32_t>(O.data() + TailleNomImageBase, -1); },
  };
  for (const auto& Abimer : Abimees) {
    std::vector<uint8_t> Abimee = Octets;
    Abimer(Abimee);
    EXPECT_FALSE(EcrireBaseDepuisImage(Abimee, Dossier / "Abimee", Raison));
    EXPECT_NE(Raison.find("not a whole base"), std::string::npos) << Raison;
  }
  EXPECT_FALSE(fs::exists(Dossier / "Abimee.SMP"));
  for (const char* Extension : ExtensionsTables) EXPECT_FALSE(fs::exists(Dossier / ("Abimee" + std::string(Extension))));

  for (const char* Extension : ExtensionsTables) EcrireFichierEssai(Dossier / ("Copie" + std::string(Extension)), "ancien");
  ASSERT_TRUE(EcrireBaseDepuisImage(Octets, Dossier / "Copie", Raison)) << Raison;
  EXPECT_EQ(LireFichierEssai(Dossier / "Copie.SMP"), LireFichierEssai(Dossier / "Lycee.SMP"));
  for (const char* Extension : ExtensionsTables) {
    const fs::path Source = Dossier / ("Lycee" + std::string(Extension)), Copie = Dossier / ("Copie" + std::string(Extension));
    EXPECT_EQ(fs::exists(Copie), fs::exists(Source)) << Extension;
    if (fs::exists(Source)) {
      EXPECT_EQ(LireFichierEssai(Copie), LireFichierEssai(Source)) << Extension;
    }
  }
  FermerBase();
  ASSERT_TRUE(LireLaBase(Dossier / "Copie")) << Boite.Dernier();
  EXPECT_TRUE(Etat().Tables == Envoye.Tables);
}

// Slot 0 holds no row, and an all-0xFF slot is a free one: the rows around it keep their slots.
TEST_F(TEssaiImage, UnEmplacementLibreNeDonnePasDeLigne) {
  std::vector<uint8_t> Recue = SansNom(Image());
  const int32_t Numero = NumerosFichiersTables[CT_PON];
  const uint32_t S = DescripteurTable(Numero)->TailleLigne;
  const size_t Decalage = DecalageTable(Recue, Numero);
  ASSERT_GE(LireLE<uint32_t>(Recue.data() + Decalage), 5 * S) << "four rows needed";
  std::memset(Recue.data() + Decalage + 4 + 3 * S, 0xFF, S);
  ASSERT_TRUE(Charger(Recue));
  const TypeEtat Charge = Etat();
  const auto& Lignes = Charge.Tables.at(".PON");
  EXPECT_EQ(Lignes.count(S), 1u);
  EXPECT_EQ(Lignes.count(2 * S), 1u);
  EXPECT_EQ(Lignes.count(3 * S), 0u);
  EXPECT_EQ(Lignes.count(4 * S), 1u);
}

// A cut stream, a size out of the stream, a refused header and another version are refused before
// anything changes.
TEST_F(TEssaiImage, UneBaseRecueInvalideLaisseLaBaseServieIntacte) {
  const std::vector<uint8_t> Recue = SansNom(Image());
  SetHoraireLibelleHeure(0, 0, "Z");  // the served base differs from the one received
  const TypeEtat Servi = Etat();
  const auto Entier = [](std::vector<uint8_t>& Octets, size_t Decalage, int32_t Valeur) {
    EcrireLE<int32_t>(Octets.data() + Decalage, Valeur);
  };
  const auto Mot = [](std::vector<uint8_t>& Octets, size_t Decalage, int16_t Valeur) {
    EcrireLE<int16_t>(Octets.data() + 4 + Decalage, Valeur);
  };
  struct Cas {
    const char* Nom;
    std::function<void(std::vector<uint8_t>&)> Abimer;
  } const Tous[] = {
      {"cut", [](std::vector<uint8_t>& O) { O.pop_back(); }},
      {"empty", [](std::vector<uint8_t>& O) { O.clear(); }},
      {"negative size", [&](std::vector<uint8_t>& O) { Entier(O, DecalageTable(O, 5), -1); }},
      {"size beyond", [&](std::vector<uint8_t>& O) { Entier(O, 0, 0x7FFFFFFF); }},
      {"grid of 0 hours", [&](std::vector<uint8_t>& O) { Mot(O, DecalageHeuresParJour, 0); }},
      {"older version", [&](std::vector<uint8_t>& O) { Mot(O, DecalageRelease, 5); }},
      {"newer version", [&](std::vector<uint8_t>& O) { Mot(O, DecalageMajeur, 6); }},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    std::vector<uint8_t> Abimee = Recue;
    C.Abimer(Abimee);
    EXPECT_FALSE(Charger(Abimee));
    EXPECT_TRUE(Etat() == Servi);
    EXPECT_TRUE(BaseChargee);
  }
}

TEST_F(TEssaiImage, UnFichierEnvoyeOuRecuParSonCode) {
  // Sending: a missing file is an empty embedded stream; a file is sent whole.
  TFluxMemoire Envoi;
  ASSERT_TRUE(EcrireFichierBase(Envoi, NomBaseCourante, "XYZ"));
  EXPECT_EQ(Envoi.Octets(), (std::vector<uint8_t>{0, 0, 0, 0}));
  EcrireFichierEssai(Fichier(".ABC"), std::string(100, 'a'));
  std::vector<uint8_t> Stream;
  ASSERT_TRUE(ServeurDonneesSurPreparerStream(Stream, "ABC", GenreStreamFichierBase));
  ASSERT_EQ(Stream.size(), 104u);
  EXPECT_EQ(LireLE<uint32_t>(Stream.data()), 100u);

  // Receiving replaces the file whole, whatever its size before.
  Console.NomServeur = NomBaseCourante;
  std::vector<uint8_t> Recu = {3, 0, 0, 0, 'x', 'y', 'z'};
  EXPECT_TRUE(ServeurDonneesLireStream(Recu, "ABC", GenreStreamFichierBase));
  EXPECT_EQ(LireFichierEssai(Fichier(".ABC")), "xyz");
  // The header, a table file and the log are never replaced; nor is a name out of the code's form.
  const std::string Ressources = LireFichierEssai(Fichier(".RES"));
  for (const char* Code : {"RES", "res", "SMP", "LOG", "PON", "", "ABCD", "../", "A.B", "A/"}) {
    SCOPED_TRACE(Code);
    TFluxMemoire Flux(Recu.data(), Recu.size());
    EXPECT_FALSE(LireFichierBase(Flux, NomBaseCourante, Code));
  }
  EXPECT_EQ(LireFichierEssai(Fichier(".RES")), Ressources);
  EXPECT_FALSE(fs::exists(Fichier(".")));
  // A cut stream leaves the file as it was.
  TFluxMemoire Coupe(Recu.data(), Recu.size() - 1);
  EXPECT_FALSE(LireFichierBase(Coupe, NomBaseCourante, "ABC"));
  EXPECT_EQ(LireFichierEssai(Fichier(".ABC")), "xyz");
}

}  // namespace

}  // namespace essai_image_base

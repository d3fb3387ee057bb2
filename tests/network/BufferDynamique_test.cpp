#include "network/BufferDynamique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Its own namespace: the units of this program are compiled in batches.
namespace essai_buffer_dynamique {

namespace {

std::string Lire(TBufferDynamique& Tampon, size_t Taille) {
  std::string Octets(Taille, '\0');
  if (!Tampon.Lire(Octets.data(), Taille)) return "<refus>";
  return Octets;
}

// Three blocks "abcd", "efg", "hijkl".
class TroisBlocs : public testing::Test {
 protected:
  TroisBlocs() {
    for (const char* Bloc : {"abcd", "efg", "hijkl"}) Tampon.Ajouter(Bloc, std::char_traits<char>::length(Bloc));
  }
  TBufferDynamique Tampon;
};

TEST(BufferDynamique, NeufEstVide) {
  TBufferDynamique Tampon;
  EXPECT_TRUE(Tampon.EstVide());
  EXPECT_EQ(Tampon.Taille(), 0u);
  EXPECT_TRUE(Tampon.Ajouter("", 0));
  EXPECT_EQ(Tampon.NombreBlocs(), 0u);
  EXPECT_EQ(Lire(Tampon, 1), "<refus>");
  Tampon.Revenir();  // no mark: nothing happens
  EXPECT_TRUE(Tampon.EstVide());
}

TEST_F(TroisBlocs, LectureExacteVideUnOctetDePlusRefuse) {
  EXPECT_EQ(Tampon.Taille(), 12u);
  EXPECT_EQ(Lire(Tampon, 13), "<refus>");
  EXPECT_EQ(Tampon.Taille(), 12u);  // the read position did not move
  EXPECT_EQ(Lire(Tampon, 2), "ab");
  EXPECT_EQ(Lire(Tampon, 11), "<refus>");
  EXPECT_EQ(Lire(Tampon, 10), "cdefghijkl");
  EXPECT_TRUE(Tampon.EstVide());
  EXPECT_EQ(Tampon.Taille(), 0u);
}

TEST_F(TroisBlocs, MarqueLectureSurTroisBlocsPuisRetour) {
  EXPECT_EQ(Lire(Tampon, 1), "a");
  Tampon.Marquer();
  EXPECT_EQ(Lire(Tampon, 10), "bcdefghijk");
  Tampon.Revenir();
  EXPECT_EQ(Tampon.Taille(), 11u);
  EXPECT_EQ(Lire(Tampon, 10), "bcdefghijk");
  // Bytes appended after the reader reached the end are read after a roll back too.
  Tampon.Marquer();
  EXPECT_EQ(Lire(Tampon, 1), "l");
  EXPECT_TRUE(Tampon.EstVide());
  Tampon.Ajouter("mn", 2);
  EXPECT_EQ(Lire(Tampon, 1), "m");
  Tampon.Revenir();
  EXPECT_EQ(Lire(Tampon, 3), "lmn");
}

TEST_F(TroisBlocs, ValiderNeLibereQueLesBlocsLusEntiers) {
  Tampon.Marquer();
  EXPECT_EQ(Lire(Tampon, 8), "abcdefgh");  // the third block partly read
  Tampon.Valider();
  EXPECT_EQ(Tampon.NombreBlocs(), 1u);
  Tampon.Revenir();  // the mark went with the commit
  EXPECT_EQ(Lire(Tampon, 4), "ijkl");
  Tampon.Marquer();
  Tampon.Valider();
  EXPECT_EQ(Tampon.NombreBlocs(), 0u);
  // The chain starts again cleanly.
  Tampon.Ajouter("xy", 2);
  EXPECT_EQ(Lire(Tampon, 2), "xy");
}

TEST_F(TroisBlocs, ViderRendLeTamponNeuf) {
  Tampon.Marquer();
  Lire(Tampon, 5);
  Tampon.Vider();
  EXPECT_TRUE(Tampon.EstVide());
  EXPECT_EQ(Tampon.NombreBlocs(), 0u);
  Tampon.Revenir();
  EXPECT_TRUE(Tampon.EstVide());
}

// A socket that takes at most a given number of bytes per send, and receives from a script.
class TCanalFactice final : public ICanalOctets {
 public:
  size_t OctetsEnAttente() override { return Attente; }
  int64_t Recevoir(uint8_t* Destination, size_t Taille) override {
    if (ResultatReception < 0) return ResultatReception;
    const size_t n = std::min({Taille, static_cast<size_t>(ResultatReception), AEnvoyer.size()});
    std::copy_n(AEnvoyer.begin(), n, Destination);
    return static_cast<int64_t>(n);
  }
  int64_t Envoyer(const uint8_t* Source, size_t Taille) override {
    Tailles.push_back(Taille);
    if (Accepte < 0) return Accepte;
    const size_t n = std::min(Taille, static_cast<size_t>(Accepte));
    Envoye.append(reinterpret_cast<const char*>(Source), n);
    Accepte -= static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
  }

  size_t Attente = 0;
  int64_t ResultatReception = 0;
  std::string AEnvoyer;
  int64_t Accepte = 1 << 30;
  std::string Envoye;
  std::vector<size_t> Tailles;
};

std::string Motif(size_t Taille) {
  std::string Octets(Taille, '\0');
  for (size_t i = 0; i < Taille; ++i) Octets[i] = static_cast<char>('a' + i % 26);
  return Octets;
}

// The blocks are gathered into slices of TailleTrancheEnvoi: small blocks (frames) go together in
// one send, a larger queue in as many full slices as it fills.
TEST(BufferDynamique, EnvoiParTranchesQuiRassemblentLesBlocs) {
  constexpr size_t T = TBufferDynamique::TailleTrancheEnvoi;
  TBufferDynamique Tampon;
  const std::string Donnees = Motif(2 * T + 500);
  Tampon.Ajouter(Donnees.data(), 1000);
  Tampon.Ajouter(Donnees.data() + 1000, 1500);
  Tampon.Ajouter(Donnees.data() + 2500, Donnees.size() - 2500);
  TCanalFactice Canal;
  EXPECT_TRUE(Tampon.EnvoyerVers(Canal));
  EXPECT_EQ(Canal.Tailles, (std::vector<size_t>{T, T, 500}));
  EXPECT_EQ(Canal.Envoye, Donnees);
  EXPECT_TRUE(Tampon.EstVide());
  EXPECT_EQ(Tampon.NombreBlocs(), 0u);
}

TEST(BufferDynamique, EnvoiPartielConsommeExactementLesOctetsPris) {
  const std::string Donnees = Motif(1500);
  const struct {
    int64_t Accepte;
    size_t Reste;
  } Cas[] = {
      {700, 800},   // 700 of the slice: the other 800 stay first
      {0, 1500},    // the socket is full: nothing consumed
      {-1, 1500},   // an error: nothing consumed
      {1500, 0},    // all of it in one slice
  };
  for (const auto& C : Cas) {
    TBufferDynamique Tampon;
    Tampon.Ajouter(Donnees.data(), Donnees.size());
    TCanalFactice Canal;
    Canal.Accepte = C.Accepte;
    EXPECT_TRUE(Tampon.EnvoyerVers(Canal));
    EXPECT_EQ(Tampon.Taille(), C.Reste) << C.Accepte;
    EXPECT_EQ(Lire(Tampon, C.Reste), Donnees.substr(Donnees.size() - C.Reste)) << C.Accepte;
  }
}

TEST(BufferDynamique, ReceptionAjouteCeQuiEstRecu) {
  TBufferDynamique Tampon;
  TCanalFactice Canal;
  Canal.AEnvoyer = "bonjour";
  // Nothing waiting; an error; fewer bytes than announced; all of them.
  EXPECT_TRUE(Tampon.RecevoirDe(Canal));
  EXPECT_TRUE(Tampon.EstVide());
  Canal.Attente = 7;
  Canal.ResultatReception = -1;
  EXPECT_TRUE(Tampon.RecevoirDe(Canal));
  EXPECT_TRUE(Tampon.EstVide());
  EXPECT_EQ(Tampon.NombreBlocs(), 0u);
  Canal.ResultatReception = 3;
  EXPECT_TRUE(Tampon.RecevoirDe(Canal));
  EXPECT_EQ(Tampon.Taille(), 3u);
  Canal.ResultatReception = 100;
  EXPECT_TRUE(Tampon.RecevoirDe(Canal));
  EXPECT_EQ(Lire(Tampon, 10), "bonbonjour");
}

// The unread size is kept as blocks come and go rather than counted at each call: through any
// run of appends, reads, marks, roll-backs, commits and emptyings it must match a plain copy of the
// unread bytes, and the bytes read must be that copy's.
TEST(BufferDynamique, TailleSuitChaqueOperation) {
  TBufferDynamique Tampon;
  std::string Modele, Marque;  // the unread bytes; the unread bytes at the mark, when one is set
  bool Marquee = false;
  uint32_t Alea = 0xC0FFEE;
  const auto Tirer = [&](uint32_t Borne) {
    Alea ^= Alea << 13, Alea ^= Alea >> 17, Alea ^= Alea << 5;
    return Alea % Borne;
  };
  char Suivant = 'a';
  for (int Pas = 0; Pas < 5000; ++Pas) {
    switch (Tirer(6)) {
      case 0:
      case 1: {
        std::string Bloc(Tirer(40), '\0');
        for (char& C : Bloc) C = Suivant = Suivant == 'z' ? 'a' : static_cast<char>(Suivant + 1);
        Tampon.Ajouter(Bloc.data(), Bloc.size());
        Modele += Bloc;
        if (Marquee) Marque += Bloc;
        break;
      }
      case 2: {
        const size_t n = Tirer(60);
        if (n > Modele.size()) {
          EXPECT_EQ(Lire(Tampon, n), "<refus>") << Pas;
        } else {
          EXPECT_EQ(Lire(Tampon, n), Modele.substr(0, n)) << Pas;
          Modele.erase(0, n);
        }
        break;
      }
      case 3:
        Tampon.Marquer();
        Marque = Modele;
        Marquee = true;
        break;
      case 4:
        Tampon.Revenir();
        if (Marquee) Modele = Marque;
        Marquee = false;
        break;
      case 5:
        if (Tirer(10) == 0) {
          Tampon.Vider();
          Modele.clear();
        } else {
          Tampon.Valider();
        }
        Marquee = false;
        break;
    }
    ASSERT_EQ(Tampon.Taille(), Modele.size()) << Pas;
    ASSERT_EQ(Tampon.EstVide(), Modele.empty()) << Pas;
  }
}

}  // namespace

}  // namespace essai_buffer_dynamique

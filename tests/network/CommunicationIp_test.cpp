#include "network/CommunicationIp.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "network/BlackListageClientServeur.h"
#include "network/TraceProtocole.h"
#include "runtime/Octets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_communication_ip {

namespace {

using Octets = std::vector<uint8_t>;

// A component whose sends are kept, so that the tests build frames through the real routines.
class TCommunicationEssai final : public TCommunicationIp {
 public:
  std::vector<Octets> Trames;
  std::vector<uint32_t> Avant;

 protected:
  void EnvoyerTrame(const TypeAdresseConnexion&, std::vector<uint8_t>& Trame) override { Trames.push_back(Trame); }
  void AvantTraitementMessage(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t Code) override {
    Avant.push_back(Code);
  }
};

struct TypeRecu {
  uint32_t Code;
  TypeAdresseConnexion Adresse;
  Octets Donnees;
};

Octets Deflate(const Octets& Message, int Niveau = 9) {
  uLongf Taille = compressBound(static_cast<uLong>(Message.size()));
  Octets Sortie(Taille);
  EXPECT_EQ(compress2(Sortie.data(), &Taille, Message.data(), static_cast<uLong>(Message.size()), Niveau), Z_OK);
  Sortie.resize(Taille);
  return Sortie;
}

// [1, mode, length] + body.
Octets Trame(uint8_t Mode, const Octets& Corps, int64_t Longueur = -1) {
  Octets T(6);
  T[0] = 1;
  T[1] = Mode;
  EcrireLE<int32_t>(T.data() + 2, static_cast<int32_t>(Longueur < 0 ? static_cast<int64_t>(Corps.size()) : Longueur));
  T.insert(T.end(), Corps.begin(), Corps.end());
  return T;
}

// A message header announcing Annonce payload bytes, followed by Donnees.
Octets MessageBrut(uint32_t Code, uint32_t Annonce, const Octets& Donnees) {
  Octets M(15);
  M[0] = 1;
  EcrireLE<uint32_t>(M.data() + 2, Code);
  EcrireLE<uint32_t>(M.data() + 11, Annonce);
  M.insert(M.end(), Donnees.begin(), Donnees.end());
  return M;
}

constexpr uint32_t CodeEssai = 0x12345;
constexpr char IpPair[] = "10.1.2.3";

class Trames : public testing::Test {
 protected:
  Trames() {
    Liste.DefinirCategorie(CategorieEchangeDonnees, 0, 1, 500, 0);
    Liste.SeuilIp = 1u << 30;  // faults are counted, the peer is never refused here
    Com.DefinirBlackListage(&Liste);
    Com.EnregistrerMessage(CodeEssai, "CM_ESSAI", Gestionnaire(), -1, 0);
    Socket = AdresseSocketIPv4(0x0A010203, 49300);
    Cle.Mode = ModeConnexionChiffre;
    Cle.Clef = "00112233445566778899AABBCCDDEEFF";
  }
  ~Trames() override {
    ViderTraceProtocole();
    for (auto& Ligne : TraceAvant) AjouterLigneTraceProtocole(Ligne);
  }

  TCommunicationIp::TypeTraitementMessage Gestionnaire(bool Resultat = true) {
    return [this, Resultat](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion& Adresse, uint32_t Code,
                            const uint8_t* Donnees, size_t Taille) {
      Recus.push_back({Code, Adresse, Octets(Donnees, Donnees + Taille)});
      return Resultat;
    };
  }

  // The clear frame of a message sent through the component.
  Octets TrameMessage(uint32_t Code, const Octets& Donnees, TypeAdresseConnexion Adresse = {7, 2}) {
    Com.Trames.clear();
    EXPECT_TRUE(Com.EnvoyerMessageReseau(Adresse, Code, 0, Donnees.data(), Donnees.size()));
    return Com.Trames.at(0);
  }
  Octets Chiffree(Octets Claire, const TypeInfosConnexion& Infos) {
    const TTrameEnvoyee Envoi = Com.ChiffrerTrame(Claire, Infos);
    return Octets(Envoi.Octets().begin(), Envoi.Octets().end());
  }

  void Recevoir(const Octets& Flux) { Tampon.Ajouter(Flux.data(), Flux.size()); }
  void Traiter(const TypeInfosConnexion& Infos = {}, uint32_t Maximum = TailleMaxMessage) {
    Com.TraiterTampon(Tampon, Socket, Infos, Maximum);
  }
  // Data-exchange faults scored against the peer.
  int32_t Fautes() {
    TypeAdresseIp Ip = 0;
    DecouperAdresseIp(IpPair, Ip);
    const auto* Score = Liste.Score(Ip);
    return Score ? static_cast<int32_t>(Score->Score / 500) : 0;  // one category, 500 a fault
  }

  std::deque<TypeLigneTraceProtocole> TraceAvant = LignesTraceProtocole();
  TClassBlackListageClientServeur Liste;
  TCommunicationEssai Com;
  TBufferDynamique Tampon;
  TypeOctetsAdresseSocket Socket;
  TypeInfosConnexion Cle;
  std::vector<TypeRecu> Recus;
};

TEST(EnregistrementsConnexion, AdresseEtInfosOctetPourOctet) {
  uint8_t Adresse[TailleAdresseConnexion];
  EcrireAdresseConnexion({-2, 5}, Adresse);
  EXPECT_EQ(Octets(Adresse, Adresse + 5), (Octets{0xFE, 0xFF, 0xFF, 0xFF, 5}));
  EXPECT_EQ(LireAdresseConnexion(Adresse), (TypeAdresseConnexion{-2, 5}));

  uint8_t Infos[TailleInfosConnexion];
  std::fill(std::begin(Infos), std::end(Infos), 0xEE);
  EcrireInfosConnexion({2, "AB"}, Infos);
  Octets Attendu(68, 0);
  Attendu[0] = 2;
  Attendu[1] = 2;
  Attendu[2] = 'A';
  Attendu[3] = 'B';
  EXPECT_EQ(Octets(Infos, Infos + 68), Attendu);
  EXPECT_EQ(LireInfosConnexion(Infos), (TypeInfosConnexion{2, "AB"}));
  // A key is kept to 66 bytes, and a length byte read from elsewhere never reaches past them.
  EcrireInfosConnexion({1, std::string(70, 'k')}, Infos);
  EXPECT_EQ(Infos[1], 66);
  Infos[1] = 200;
  EXPECT_EQ(LireInfosConnexion(Infos).Clef, std::string(66, 'k'));
}

TEST_F(Trames, EnteteDeMessageEtTrameClaire) {
  const Octets T = TrameMessage(0x40001, {9, 8, 7}, {-3, 2});
  EXPECT_EQ(T[0], 1);
  EXPECT_EQ(T[1], 1);
  EXPECT_EQ(static_cast<size_t>(LireLE<int32_t>(T.data() + 2)), T.size() - 6);
  // One whole zlib stream; a message this small is stored (header 0x78 0x01).
  EXPECT_EQ(T[6], 0x78);
  EXPECT_EQ(T[7], 0x01);
  std::vector<uint8_t> Message;
  ASSERT_TRUE(InflaterBorne(T.data() + 6, T.size() - 6, 1000, Message));
  EXPECT_EQ(Message, (Octets{1, 0, 0x01, 0, 4, 0, 0xFD, 0xFF, 0xFF, 0xFF, 2, 3, 0, 0, 0, 9, 8, 7}));
  // The protocol byte given is written; 0 writes 1.
  Com.Trames.clear();
  Com.EnvoyerMessageVide({1, 2}, CodeEssai, 7);
  ASSERT_TRUE(InflaterBorne(Com.Trames[0].data() + 6, Com.Trames[0].size() - 6, 1000, Message));
  EXPECT_EQ(Message.size(), 15u);
  EXPECT_EQ(Message[0], 7);
}

// The bound is the output's: a stream inflating to it is whole, one byte more is refused, and so are
// a corrupt and a cut stream. Each stream comes after the others on the same thread, small after
// large: only its own bytes come out, and none of the one before can be reached back to.
TEST(InflaterBorne, BorneDeSortieEtFluxAbimes) {
  Octets Grand(100000);
  for (size_t i = 0; i < Grand.size(); ++i) Grand[i] = static_cast<uint8_t>(i * 7 % 251);
  const Octets Petit{1, 2, 3};
  Octets Corrompu = Deflate(Grand);
  Corrompu[Corrompu.size() / 2] ^= 0x55;
  Octets Coupe = Deflate(Grand);
  Coupe.resize(Coupe.size() - 10);
  struct Cas {
    const char* Nom;
    Octets Flux;
    size_t Limite;
    std::optional<Octets> Attendu;
  } const Tous[] = {
      {"at the bound", Deflate(Grand), Grand.size(), Grand},
      {"small after large", Deflate(Petit), 1000, Petit},
      {"one byte past the bound", Deflate(Grand), Grand.size() - 1, std::nullopt},
      {"zeros far past the bound", Deflate(Octets(1 << 20, 0)), 4096, std::nullopt},
      {"small again", Deflate(Petit), 3, Petit},
      // A match of 3 bytes at distance 1 as the stream's first symbol (fixed codes): it reaches into
      // the message before, which is not this stream's.
      {"a match reaching before the stream", {0x78, 0x01, 0x03, 0x02, 0x00, 0, 0, 0, 0}, 1000, std::nullopt},
      {"empty", Deflate({}), 1000, Octets{}},
      {"corrupt", Corrompu, 1 << 20, std::nullopt},
      {"cut", Coupe, 1 << 20, std::nullopt},
      {"no stream", {}, 1000, std::nullopt},
  };
  for (const Cas& C : Tous) {
    Octets Sortie{9, 9};
    EXPECT_EQ(InflaterBorne(C.Flux.data(), C.Flux.size(), C.Limite, Sortie), C.Attendu.has_value()) << C.Nom;
    EXPECT_EQ(Sortie, C.Attendu.value_or(Octets{})) << C.Nom;
  }
}

// The deflate state is kept from frame to frame: each body must still be the very bytes a fresh
// compression at the frames' level makes, whatever size came before (a small message after a large
// one, a stream that does not compress after one that does); a small message is stored as zlib's
// level 0 stores it, and so is one said compressed already, whatever its size.
TEST(ConstructionTrames, CorpsIdentiquesAUneCompressionNeuve) {
  uint32_t Alea = 0x1234567;
  const auto Message = [&](size_t Taille, bool Compressible) {
    Octets M(Taille);
    for (auto& Octet : M) {
      Alea ^= Alea << 13, Alea ^= Alea >> 17, Alea ^= Alea << 5;
      Octet = static_cast<uint8_t>(Compressible ? Alea % 4 : Alea);
    }
    return M;
  };
  struct Cas {
    size_t Taille;
    bool Compressible, Stocker;
  };
  for (const Cas& C : {Cas{15, true, false}, Cas{300000, false, false}, Cas{15, false, false},
                       Cas{70000, true, false}, Cas{0, true, false}, Cas{4000, false, false},
                       Cas{TCommunicationIp::TailleMinCompression - 1, true, false},
                       Cas{TCommunicationIp::TailleMinCompression, true, false}, Cas{4000, true, true},
                       Cas{30000, false, true}}) {
    const Octets M = Message(C.Taille, C.Compressible);
    Octets Trame;
    ASSERT_TRUE(TCommunicationIp::ConstruireTrame(M.data(), M.size(), Trame, C.Stocker)) << C.Taille;
    const bool Stocke = C.Stocker || C.Taille < TCommunicationIp::TailleMinCompression;
    uLongf TailleAttendue = compressBound(static_cast<uLong>(M.size()));
    Octets Attendu(TailleAttendue);
    ASSERT_EQ(compress2(Attendu.data(), &TailleAttendue, M.data(), static_cast<uLong>(M.size()),
                        Stocke ? 0 : TCommunicationIp::NiveauCompressionTrames),
              Z_OK);
    Attendu.resize(TailleAttendue);
    EXPECT_EQ(Octets(Trame.begin() + 6, Trame.end()), Attendu) << C.Taille;
    EXPECT_EQ(static_cast<size_t>(LireLE<int32_t>(Trame.data() + 2)), Attendu.size()) << C.Taille;
  }
  // Stored blocks hold at most 65535 bytes: a larger message takes several, which inflate back.
  const Octets Grand = Message(200000, false);
  Octets Trame, Inflate;
  ASSERT_TRUE(TCommunicationIp::ConstruireTrame(Grand.data(), Grand.size(), Trame, true));
  ASSERT_TRUE(InflaterBorne(Trame.data() + 6, Trame.size() - 6, Grand.size(), Inflate));
  EXPECT_EQ(Inflate, Grand);
}

// A stream inflated in pieces, each as it comes (the blocks of a transfer), gives what it gives
// whole, whatever the cuts; it refuses what it refuses whole: past the limit, corrupt; bytes after
// its end are not read, and a stream cut short is not ended.
TEST(InflateurBorne, EnMorceauxCommeEntier) {
  Octets Clair(300000);
  uint32_t Alea = 7;
  for (auto& O : Clair) O = static_cast<uint8_t>((Alea = Alea * 1103515245u + 12345u) >> 28);
  uLongf Taille = compressBound(static_cast<uLong>(Clair.size()));
  Octets Compresse(Taille);
  ASSERT_EQ(compress2(Compresse.data(), &Taille, Clair.data(), static_cast<uLong>(Clair.size()), 6), Z_OK);
  Compresse.resize(Taille);
  for (const size_t Morceau : {size_t{1}, size_t{7}, size_t{4096}, Compresse.size()}) {
    TInflateurBorne Inflateur(Clair.size());
    for (size_t Debut = 0; Debut < Compresse.size(); Debut += Morceau) {
      EXPECT_FALSE(Inflateur.Fini());
      ASSERT_TRUE(Inflateur.Ajouter(Compresse.data() + Debut, std::min(Morceau, Compresse.size() - Debut))) << Morceau;
    }
    ASSERT_TRUE(Inflateur.Fini()) << Morceau;
    EXPECT_EQ(Inflateur.Sortie(), Clair) << Morceau;
    const uint8_t Apres[3] = {1, 2, 3};
    EXPECT_TRUE(Inflateur.Ajouter(Apres, sizeof Apres));
    EXPECT_EQ(Inflateur.Sortie(), Clair);
  }
  TInflateurBorne Court(Clair.size() - 1);
  EXPECT_FALSE(Court.Ajouter(Compresse.data(), Compresse.size()));
  EXPECT_FALSE(Court.Ajouter(Compresse.data(), 1)) << "refused for good";
  Octets Abime = Compresse;
  Abime[Abime.size() / 2] ^= 0xFF;
  TInflateurBorne Corrompu(Clair.size());
  EXPECT_FALSE(Corrompu.Ajouter(Abime.data(), Abime.size()) && Corrompu.Fini());
  TInflateurBorne Coupe(Clair.size());
  EXPECT_TRUE(Coupe.Ajouter(Compresse.data(), Compresse.size() - 10));
  EXPECT_FALSE(Coupe.Fini());
  Octets Sortie;
  EXPECT_FALSE(InflaterBorne(Compresse.data(), Compresse.size() - 10, Clair.size(), Sortie));
  EXPECT_TRUE(Sortie.empty());
}

// The room planned after the first piece (a base's image, megabytes, its pages advised huge) holds
// the whole output without moving it; a plan too small lets the output grow past it, whole all the same.
TEST(InflateurBorne, LaPlacePrevueGardeLaSortieEnPlace) {
  Octets Clair(5 << 20);
  for (size_t i = 0; i < Clair.size(); ++i) Clair[i] = static_cast<uint8_t>(i * 7 / 4096);
  uLongf Taille = compressBound(static_cast<uLong>(Clair.size()));
  Octets Compresse(Taille);
  ASSERT_EQ(compress2(Compresse.data(), &Taille, Clair.data(), static_cast<uLong>(Clair.size()), 6), Z_OK);
  Compresse.resize(Taille);
  for (const size_t Prevu : {Clair.size() + 4096, Clair.size() / 3}) {
    TInflateurBorne Inflateur(Clair.size());
    ASSERT_TRUE(Inflateur.Ajouter(Compresse.data(), 512));
    Inflateur.Prevoir(Prevu);
    const uint8_t* Debut = Inflateur.Sortie().data();
    for (size_t Lu = 512; Lu < Compresse.size(); Lu += 4096)
      ASSERT_TRUE(Inflateur.Ajouter(Compresse.data() + Lu, std::min<size_t>(4096, Compresse.size() - Lu)))
          << Prevu;
    ASSERT_TRUE(Inflateur.Fini()) << Prevu;
    EXPECT_TRUE(Inflateur.Sortie() == Clair) << Prevu;
    if (Prevu > Clair.size()) {
      EXPECT_EQ(Inflateur.Sortie().data(), Debut);
    }
  }
}

TEST_F(Trames, MessageVideDeuxTramesDUneLectureUneTrameEnTroisLectures) {
  const Octets Vide = TrameMessage(CodeEssai, {});
  const Octets Pleine = TrameMessage(CodeEssai, {1, 2, 3});
  Octets Deux = Vide;
  Deux.insert(Deux.end(), Pleine.begin(), Pleine.end());
  Recevoir(Deux);
  Traiter();
  ASSERT_EQ(Recus.size(), 2u);
  EXPECT_TRUE(Recus[0].Donnees.empty());
  EXPECT_EQ(Recus[1].Donnees, (Octets{1, 2, 3}));
  EXPECT_EQ(Recus[1].Adresse, (TypeAdresseConnexion{7, 2}));
  EXPECT_TRUE(Tampon.EstVide());

  Recus.clear();
  Recevoir(Octets(Pleine.begin(), Pleine.begin() + 1));
  Traiter();
  Recevoir(Octets(Pleine.begin() + 1, Pleine.begin() + 9));
  Traiter();
  EXPECT_TRUE(Recus.empty());
  Recevoir(Octets(Pleine.begin() + 9, Pleine.end()));
  Traiter();
  EXPECT_EQ(Recus.size(), 1u);
  EXPECT_EQ(Fautes(), 0);
}

TEST_F(Trames, LongueursAnnonceesAuxBornes) {
  // 0xA00000 announced: a frame to wait for, not a fault.
  Recevoir(Trame(1, {0x78, 0xDA}, 0xA00000));
  Traiter();
  EXPECT_EQ(Fautes(), 0);
  EXPECT_EQ(Tampon.Taille(), 8u);
  Tampon.Vider();
  const struct {
    const char* Cas;
    Octets Flux;
  } Fautives[] = {
      {"0xA00001 bytes", Trame(1, {0x78}, 0xA00001)},
      {"negative length", Trame(1, {0x78}, -1)},
      {"enciphered, 0xA00001 bytes", Trame(2, {0x78}, 0xA00001)},
      {"first byte 2", {2, 1, 0, 0, 0, 0}},
      {"first byte 2 alone", {2}},
      {"mode 3", {1, 3}},
      {"corrupt zlib stream", Trame(1, {0x78, 0xDA, 1, 2, 3, 4, 5})},
      {"zlib stream cut short", [] {
         Octets Z = Deflate(MessageBrut(CodeEssai, 100, Octets(100, 'x')));
         Z.resize(Z.size() - 3);
         return Trame(1, Z);
       }()},
      {"a message shorter than its header", Trame(1, Deflate(Octets(14, 0)))},
      {"a header announcing more than it holds", Trame(1, Deflate(MessageBrut(CodeEssai, 100, Octets(10, 'x'))))},
      {"an inflate bomb", Trame(1, Deflate(MessageBrut(CodeEssai, 0, Octets(TailleMaxMessage + 1, 0))))},
  };
  int Attendues = 0;
  for (const auto& C : Fautives) {
    Recevoir(C.Flux);
    Recevoir(TrameMessage(CodeEssai, {1}));  // a good frame after it is emptied with the rest
    Recus.clear();
    Traiter();
    EXPECT_EQ(Fautes(), ++Attendues) << C.Cas;
    EXPECT_TRUE(Tampon.EstVide()) << C.Cas;
    EXPECT_TRUE(Recus.empty()) << C.Cas;
  }
}

TEST_F(Trames, DixMioDeDonneesPassent) {
  const Octets Limite = TrameMessage(CodeEssai, Octets(TailleMaxMessage, 0));
  Recevoir(Limite);
  Traiter();
  ASSERT_EQ(Recus.size(), 1u);
  EXPECT_EQ(Recus[0].Donnees.size(), TailleMaxMessage);
  EXPECT_EQ(Fautes(), 0);
}

TEST_F(Trames, PlusGrandCorpsAccepteParConnexion) {
  const Octets T = TrameMessage(CodeEssai, Octets(50, 'a'));
  const uint32_t Corps = static_cast<uint32_t>(T.size() - 6);
  Recevoir(T);
  Traiter({}, Corps);
  EXPECT_EQ(Recus.size(), 1u);
  Recevoir(T);
  Traiter({}, Corps - 1);
  EXPECT_EQ(Recus.size(), 1u);
  EXPECT_EQ(Fautes(), 1);
  EXPECT_TRUE(Tampon.EstVide());
}

TEST_F(Trames, TramesChiffrees) {
  const Octets Claire = TrameMessage(CodeEssai, {4, 5, 6});
  // A clear setting sends the clear frame itself.
  EXPECT_EQ(Chiffree(Claire, {}), Claire);
  const Octets C = Chiffree(Claire, Cle);
  EXPECT_EQ(C[1], 2);
  EXPECT_EQ(static_cast<size_t>(LireLE<int32_t>(C.data() + 2)), C.size() - 6);
  EXPECT_EQ(C.size() - 6, TClassCryptageClientServeur::TailleCorps(Claire.size()));

  TypeInfosConnexion AutreCle = Cle;
  AutreCle.Clef = "FFEEDDCCBBAA99887766554433221100";
  // Wrong key (its digest does not match): skipped without a score, the next frame processed.
  // A clear frame on the keyed connection: dropped likewise.
  Recevoir(Chiffree(Claire, AutreCle));
  Recevoir(Claire);
  Recevoir(C);
  Traiter(Cle);
  ASSERT_EQ(Recus.size(), 1u);
  EXPECT_EQ(Recus[0].Donnees, (Octets{4, 5, 6}));
  EXPECT_EQ(Fautes(), 0);

  // An enciphered frame on a clear connection: dropped, the clear one after it dispatched.
  Recus.clear();
  Recevoir(C);
  Recevoir(Claire);
  Traiter();
  EXPECT_EQ(Recus.size(), 1u);
  EXPECT_EQ(Fautes(), 0);
}

TEST_F(Trames, CorpsChiffresMalFormesSontDesFautes) {
  const Octets C = Chiffree(TrameMessage(CodeEssai, {4, 5, 6}), Cle);
  const auto Modifiee = [&](size_t Position, uint32_t Valeur) {
    Octets M = C;
    EcrireLE<uint32_t>(M.data() + Position, Valeur);
    return M;
  };
  const struct {
    const char* Cas;
    Octets Flux;
  } Cas[] = {
      {"T differs from the length received", Modifiee(6 + 16, static_cast<uint32_t>(C.size() - 6 + 16))},
      {"P beyond the body", Modifiee(6 + 20, 0xFFFFFFF0)},
      {"body of 39 bytes", Trame(2, Octets(39, 0))},
      {"body not whole blocks", [&] {
         Octets Corps(C.begin() + 6, C.end() - 1);
         EcrireLE<uint32_t>(Corps.data() + 16, static_cast<uint32_t>(Corps.size()));
         return Trame(2, Corps);
       }()},
  };
  int Attendues = 0;
  for (const auto& K : Cas) {
    Recevoir(K.Flux);
    Traiter(Cle);
    EXPECT_EQ(Fautes(), ++Attendues) << K.Cas;
    EXPECT_TRUE(Tampon.EstVide()) << K.Cas;
  }
  EXPECT_TRUE(Recus.empty());
}

TEST_F(Trames, ClaireDansUneChiffreeDoitEtreSaine) {
  // A body deciphered under the right key that is not a clear frame is a fault too.
  const struct {
    const char* Cas;
    Octets Claire;
  } Cas[] = {
      {"shorter than a frame header", {1, 1, 0}},
      {"enciphered again", Trame(2, Octets(40, 0))},
      {"length past the plaintext", Trame(1, {1, 2}, 3)},
  };
  int Attendues = 0;
  for (const auto& K : Cas) {
    Recevoir(Chiffree(K.Claire, Cle));
    Traiter(Cle);
    EXPECT_EQ(Fautes(), ++Attendues) << K.Cas;
  }
}

TEST_F(Trames, UnGestionnaireQuiRepondFauxLaisseLaSuite) {
  Com.EnregistrerMessage(CM_DECONNEXION, "CM_DECONNEXION", Gestionnaire(false), 16, 16);
  Recevoir(TrameMessage(CM_DECONNEXION, Octets(16, 0)));
  const Octets Suite = TrameMessage(CodeEssai, {1});
  Recevoir(Suite);
  Traiter();
  EXPECT_EQ(Recus.size(), 1u);
  EXPECT_EQ(Tampon.Taille(), Suite.size());
  Traiter();
  EXPECT_EQ(Recus.size(), 2u);
}

// --- Registry

TEST_F(Trames, TaillesHorsBornesCodesInconnusEtCodeZero) {
  Com.EnregistrerMessage(CM_DECONNEXION, "CM_DECONNEXION", Gestionnaire(), 16, 16);
  const struct {
    uint32_t Code;
    size_t Taille;
    bool Traite;
    bool Faute;
  } Cas[] = {
      {CM_DECONNEXION, 15, false, true},
      {CM_DECONNEXION, 17, false, true},
      {CM_DECONNEXION, 16, true, false},
      {0x77777, 0, false, true},  // not registered
      {0, 1, false, true},        // code 0 with a payload
      {0, 0, false, false},       // code 0 alone: nothing
  };
  int Attendues = 0;
  for (const auto& C : Cas) {
    const size_t Avant = Recus.size();
    const Octets Donnees(C.Taille, 0);
    EXPECT_TRUE(Com.Dispatcher(Socket, {1, 2}, C.Code, Donnees.data(), Donnees.size()));
    EXPECT_EQ(Recus.size() - Avant, C.Traite ? 1u : 0u) << C.Code << "/" << C.Taille;
    if (C.Faute) ++Attendues;
    EXPECT_EQ(Fautes(), Attendues) << C.Code << "/" << C.Taille;
  }
  EXPECT_EQ(Com.Avant.size(), std::size(Cas));
}

TEST_F(Trames, BornesEtNomsEnregistres) {
  const std::string Long(60, 'N');
  Com.EnregistrerMessage(1, Long, nullptr, -1, 4);
  Com.EnregistrerMessage(2, "B", nullptr, int64_t{TailleMaxMessage} + 1, -1);
  Com.EnregistrerMessage(3, "C", nullptr, 12, 12);
  EXPECT_TRUE(Com.MessageEnregistre(1));
  EXPECT_FALSE(Com.MessageEnregistre(4));
  EXPECT_EQ(Com.Message(1)->Nom, std::string(50, 'N'));
  EXPECT_EQ(Com.Message(1)->TailleMax, TailleMaxMessage);
  EXPECT_EQ(Com.Message(1)->TailleMin, 4u);
  EXPECT_EQ(Com.Message(2)->TailleMax, TailleMaxMessage);
  EXPECT_EQ(Com.Message(2)->TailleMin, TailleMaxMessage);
  EXPECT_EQ(Com.Message(3)->TailleMin, 12u);
  // The -1 maximum takes 10 MiB and still refuses below the minimum.
  Com.EnregistrerMessage(0x55, "M", Gestionnaire(), -1, 4);
  const Octets Grand(TailleMaxMessage, 0);
  Com.Dispatcher(Socket, {}, 0x55, Grand.data(), Grand.size());
  Com.Dispatcher(Socket, {}, 0x55, Grand.data(), 3);
  EXPECT_EQ(Recus.size(), 1u);
  EXPECT_EQ(Fautes(), 1);
}

TEST_F(Trames, ExceptionDuGestionnaireDonneFaux) {
  Com.EnregistrerMessage(0x56, "X", [](auto&&...) -> bool { throw std::runtime_error("panne"); }, 0, 0);
  EXPECT_FALSE(Com.Dispatcher(Socket, {}, 0x56, nullptr, 0));
}

TEST_F(Trames, TraceDesMessagesTraites) {
  ViderTraceProtocole();
  Com.EnregistrerMessage(CM_DECONNEXION, "CM_DECONNEXION", Gestionnaire(), 16, 16);
  const Octets Seize(16, 0);
  for (int32_t i = 1; i <= 2001; ++i) Com.Dispatcher(Socket, {i, 2}, CodeEssai, nullptr, 0);
  Com.Dispatcher(Socket, {9999, 2}, CM_DECONNEXION, Seize.data(), 15);  // refused: not traced
  const auto& Lignes = LignesTraceProtocole();
  ASSERT_EQ(Lignes.size(), 2000u);
  EXPECT_EQ(Lignes.front().IdentConnexion, 2);
  EXPECT_EQ(Lignes.back().IdentConnexion, 2001);
  EXPECT_EQ(Lignes.back().Nom, "CM_ESSAI");
  EXPECT_EQ(Lignes.back().Code, CodeEssai);
  EXPECT_EQ(Lignes.back().AdresseSocket, Socket);
  EXPECT_FALSE(Lignes.back().Emission);
  Com.Dispatcher(Socket, {42, 2}, CM_DECONNEXION, Seize.data(), 16);
  EXPECT_EQ(LignesTraceProtocole().back().Nom, "CM_DECONNEXION");
  EXPECT_EQ(LignesTraceProtocole().front().IdentConnexion, 3);
}

TEST_F(Trames, FenetreDeTraceParSesCrochets) {
  struct TAffichage final : IAffichageTraceProtocole {
    std::string Journal;
    void Afficher() override { Journal += "A"; }
    void Fermer() override { Journal += "F"; }
    void Rafraichir() override { Journal += "R"; }
  } Affichage;
  AfficherTraceProtocole();  // nothing installed: nothing happens
  IAffichageTraceProtocole* Avant = DefinirAffichageTraceProtocole(&Affichage);
  AfficherTraceProtocole();
  Com.Dispatcher(Socket, {}, CodeEssai, nullptr, 0);
  Com.Dispatcher(Socket, {}, 0x999, nullptr, 0);  // not traced: no refresh
  FermerTraceProtocole();
  DefinirAffichageTraceProtocole(Avant);
  EXPECT_EQ(Affichage.Journal, "ARF");
}

}  // namespace

}  // namespace essai_communication_ip

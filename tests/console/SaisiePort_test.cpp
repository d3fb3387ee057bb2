// The port entry: the class of a typed port, what each class tells and keeps, and the entry itself
// over a rectangle and over a list cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>

#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "runtime/Formatage.h"
#include "server/console/SaisiePort.h"
#include "tests/console/EssaiConsole.h"
#include "ui/ListeTyx.h"
#include "ui/Saisies.h"

namespace {

// Builds the expected text from the same translated key and formatting as the box, so the tests do
// not depend on the language.
std::string Message(const char* Cle, const TypeArgumentFormat& Argument) {
  return FormaterTexte(TraduireCle(Cle), {Argument});
}

// Runs Action on the field once the entry's loop turns.
void Pendant(std::function<void(TChampsSaisie&)> Action) {
  // Must be queued before the entry is opened, since the entry keeps control until it is validated
  // or cancelled. The action is moved into the closure because this function has returned by the
  // time it runs.
  plateforme::BoucleCourante()->Differer([Action = std::move(Action)] {
    TChampsSaisie* Champ = ChampsSaisieSimple();
    ASSERT_NE(Champ, nullptr);
    Action(*Champ);
  });
}

}  // namespace

TEST(SaisiePort, ClasseCeQuiEstDitEtCeQuiEstGarde) {
  // Ports 1 and 49151 are accepted with a warning, 49300 and 65535 without one, while 0, -1 and
  // 65536 are refused. A service name is kept as typed and not replaced by its number. 4294967297
  // is 2^32 + 1: cut to 32 bits it would pass for port 1.
  const struct {
    const char* Texte;
    int32_t Protocole;
    bool Accepte;
    std::string Garde;     // the caller's text once accepted
    std::string Averti;    // the one box shown, empty for none
  } Cas[] = {
      {"49300", ProtocolePortTcp, true, "49300", ""},
      {"65535", ProtocolePortTcp, true, "65535", ""},
      {"8080", ProtocolePortTcp, true, "8080", Message("VclSaisiePortFormatPortReserve", 8080)},
      {"1", ProtocolePortUdp, true, "1", Message("VclSaisiePortFormatPortReserve", 1)},
      {"49151", ProtocolePortTcp, true, "49151", Message("VclSaisiePortFormatPortReserve", 49151)},
      {" 49 300 ", ProtocolePortTcp, true, "49300", ""},
      {"0", ProtocolePortTcp, false, "", Message("VclSaisiePortFormatPortInvalide", 0)},
      {"65536", ProtocolePortTcp, false, "", Message("VclSaisiePortFormatPortInvalide", 65536)},
      {"70000", ProtocolePortTcp, false, "", Message("VclSaisiePortFormatPortInvalide", 70000)},
      {"-1", ProtocolePortTcp, false, "", Message("VclSaisiePortFormatPortInvalide", -1)},
      // Beyond 32 bits a number stays a number: never looked up as a service, never kept.
      {"99999999999", ProtocolePortTcp, false, "", Message("VclSaisiePortFormatPortInvalide", int64_t{99999999999})},
      {"4294967297", ProtocolePortTcp, false, "", Message("VclSaisiePortFormatPortInvalide", int64_t{4294967297})},
      {"http", ProtocolePortTcp, true, "http", Message("VclSaisiePortFormatPortReserve", 80)},
      {"inconnu", ProtocolePortTcp, true, "inconnu", Message("VclSaisiePortFormatServiceNonTrouve", "inconnu")},
      // tftp is a UDP service only in the system's services database.
      {"tftp", ProtocolePortUdp, true, "tftp", Message("VclSaisiePortFormatPortReserve", 69)},
      {"tftp", ProtocolePortTcp, true, "tftp", Message("VclSaisiePortFormatServiceNonTrouve", "tftp")},
      // A service followed by digits is a name, not a number.
      {"80http", ProtocolePortTcp, true, "80http", Message("VclSaisiePortFormatServiceNonTrouve", "80http")},
  };
  for (const auto& C : Cas) {
    // A new recorder for each row, so Textes holds only the box that this row raised.
    TBoitesEssaiConsole Boites(ReponseOk);
    std::string Texte = C.Texte;
    EXPECT_EQ(AccepterPortSaisi(Texte, C.Protocole), C.Accepte) << C.Texte;
    // A refused row has no expected text; that the caller's text survives a refusal is checked in
    // the rectangle test.
    if (C.Accepte) {
      EXPECT_EQ(Texte, C.Garde) << C.Texte;
    }
    EXPECT_EQ(Boites.Textes, C.Averti.empty() ? std::vector<std::string>{} : std::vector<std::string>{C.Averti})
        << C.Texte;
  }
}

TEST(SaisiePort, LesClassesEtLePortDonne) {
  // A null or empty protocol name still finds ssh. A text with no digit, such as \"-\" or nothing
  // at all, counts as an unknown service and leaves Port alone. Numbers too long for 64 bits stop
  // at the nearest limit, which keeps them invalid instead of wrapping round to a possible port.
  const struct {
    const char* Texte;
    const char* Nom;
    int32_t Numero;
    int32_t Classe;
    int64_t Port;  // -7: left as it was
  } Cas[] = {
      {"+443", "tcp", 6, ClassePortReserve, 443},
      {"ssh", "tcp", 6, ClassePortReserve, 22},
      {"ssh", nullptr, 0, ClassePortReserve, 22},
      {"ssh", "", 0, ClassePortReserve, 22},
      {"inconnu", "udp", 17, ClassePortServiceInconnu, -7},
      {"", "tcp", 6, ClassePortServiceInconnu, -7},
      {"-", "tcp", 6, ClassePortServiceInconnu, -7},
      {"123456789012345678901234567890", "tcp", 6, ClassePortInvalide, INT64_MAX},
      {"-123456789012345678901234567890", "tcp", 6, ClassePortInvalide, INT64_MIN},
  };
  for (const auto& C : Cas) {
    // Set again for each row to a value no case produces, so that an untouched Port can be told
    // from a written one.
    int64_t Port = -7;
    EXPECT_EQ(ClasserPort(C.Texte, C.Nom, C.Numero, Port), C.Classe) << C.Texte;
    EXPECT_EQ(Port, C.Port) << C.Texte;
  }
  EXPECT_STREQ(NomProtocolePort(ProtocolePortUdp), "udp");
  EXPECT_EQ(NumeroProtocolePort(ProtocolePortUdp), 17);
  EXPECT_STREQ(NomProtocolePort(ProtocolePortTcp), "tcp");
  EXPECT_EQ(NumeroProtocolePort(ProtocolePortTcp), 6);
  // A protocol that is neither TCP nor UDP gives no name and the number 0.
  EXPECT_EQ(NomProtocolePort(2), nullptr);
  EXPECT_EQ(NumeroProtocolePort(2), 0);
}

class SaisiePortEntree : public testing::Test {
 protected:
  // The entry takes its keys through the focus, so the window has to be active before a test opens
  // a field in it.
  void SetUp() override {
    Fenetre.resize(300, 140);
    Fenetre.show();
    QApplication::setActiveWindow(&Fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenetre));
  }
  QWidget Fenetre;
};

// Three entries run in turn on the same text and the same recorder, so each one starts from what
// the previous one left: \"50000\" after the first, and one recorded box after the second.
TEST_F(SaisiePortEntree, DansUnRectangleAuPlusTrenteCaracteresEtLeRefusGardeLeTexte) {
  TBoitesEssaiConsole Boites(ReponseOk);
  std::string Texte = "49300";
  bool Resultat = false;
  Pendant([](TChampsSaisie& Champ) {
    EXPECT_EQ(Champ.maxLength(), 30);
    Champ.clear();
    // The blanks are removed before the text is kept, so \" 50 000 \" gives \"50000\".
    QTest::keyClicks(&Champ, " 50 000 ");
    QTest::keyClick(&Champ, Qt::Key_Return);
  });
  SaisirPortRectangle(Texte, ProtocolePortTcp, Fenetre, 0, Resultat, QRect(10, 10, 120, 22));
  EXPECT_TRUE(Resultat);
  EXPECT_EQ(Texte, "50000");
  EXPECT_TRUE(Boites.Textes.empty());

  Pendant([](TChampsSaisie& Champ) {
    Champ.clear();
    QTest::keyClicks(&Champ, "70000");
    QTest::keyClick(&Champ, Qt::Key_Return);
  });
  SaisirPortRectangle(Texte, ProtocolePortTcp, Fenetre, 1, Resultat, QRect(10, 10, 120, 22));
  // Resultat was true after the first entry, so false here shows that a refusal writes it.
  EXPECT_FALSE(Resultat);
  EXPECT_EQ(Texte, "50000");
  EXPECT_EQ(Boites.Textes, std::vector<std::string>{Message("VclSaisiePortFormatPortInvalide", 70000)});

  // Cancelled: nothing told, nothing changed.
  Pendant([](TChampsSaisie& Champ) {
    // The text in the field has changed by then, but Escape drops it before it is classed: no
    // second box appears.
    QTest::keyClicks(&Champ, "1");
    QTest::keyClick(&Champ, Qt::Key_Escape);
  });
  SaisirPortRectangle(Texte, ProtocolePortTcp, Fenetre, 0, Resultat, QRect(10, 10, 120, 22));
  EXPECT_FALSE(Resultat);
  EXPECT_EQ(Texte, "50000");
  EXPECT_EQ(Boites.Textes.size(), 1u);
}

namespace {

class TListePort final : public TTyxDrawList {
 public:
  using TTyxDrawList::TTyxDrawList;
};

}  // namespace

TEST_F(SaisiePortEntree, DansUneCelluleDeLaListe) {
  TBoitesEssaiConsole Boites(ReponseOk);
  // The window owns the list and destroys it at the end of the test.
  auto* Liste = new TListePort(&Fenetre);
  Liste->setGeometry(0, 0, 300, 120);
  Liste->SetColCount(3);
  Liste->ChargerLignes(3, 0, 0);
  Liste->show();
  std::string Texte = "http";
  bool Resultat = false;
  QRect Ou;
  Pendant([&Ou](TChampsSaisie& Champ) {
    // Noted while the field is in use, to be compared with the cell once the entry is over.
    Ou = Champ.geometry();
    // Validated without typing: the caller's \"http\" is what gets classed, so port 80 raises the
    // reserved port warning.
    QTest::keyClick(&Champ, Qt::Key_Return);
  });
  SaisirPortCellule(Texte, ProtocolePortTcp, *Liste, 0, Resultat, TypeCellule{1, 2}, 2);
  EXPECT_TRUE(Resultat);
  EXPECT_EQ(Texte, "http");
  EXPECT_EQ(Boites.Textes, std::vector<std::string>{Message("VclSaisiePortFormatPortReserve", 80)});
  // With the cell {1, 2} and a last argument of 2, the field must open over column 2 of row 2.
  // Only its top left corner is compared, not its size.
  const QRect Cellule = Liste->RectangleCellule(2, 2);
  EXPECT_EQ(Ou.left(), Cellule.left());
  EXPECT_EQ(Ou.top(), Cellule.top());
}

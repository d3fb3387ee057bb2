/*
 * Judges pictures against stored PNG files and lets a test act while a modal window blocks its
 * caller. A widget is grabbed into an image, a copy is captured if wanted, and then the image
 * either becomes the reference or is compared with the one loaded from disk. The comparison leaves
 * files behind only when it fails. The environment is read again at each call, so no setting is
 * kept between comparisons.
 */
#include "tests/tools/CheminsEssai.h"
#include "tests/ui/EssaiUi.h"

#include <QApplication>
#include <QPixmap>
#include <cstdlib>
#include <string>

namespace {

QString Chemin(const std::filesystem::path& Dossier, std::string_view Nom, std::string_view Suffixe = {}) {
  return QString::fromStdString((Dossier / (std::string(Nom) + std::string(Suffixe) + ".png")).string());
}

bool DiffereDe(QRgb A, QRgb B) {
  // The bound is strict: 10 against 42 counts as equal, 10 against 43 as different.
  constexpr int Seuil = 32;
  return std::abs(qRed(A) - qRed(B)) > Seuil || std::abs(qGreen(A) - qGreen(B)) > Seuil ||
         std::abs(qBlue(A) - qBlue(B)) > Seuil || std::abs(qAlpha(A) - qAlpha(B)) > Seuil;
}

}  // namespace

std::filesystem::path DossierObtenus() { return KY_DOSSIER_OBTENUS; }

void Capturer(const QImage& Image, std::string_view Nom) {
  const char* Dossier = std::getenv("KY_CAPTURES");
  if (!Dossier || !*Dossier) return;
  std::filesystem::create_directories(Dossier);
  Image.save(Chemin(Dossier, Nom));
}

testing::AssertionResult ComparerImages(const QImage& Obtenue, const QImage& Reference, std::string_view Nom) {
  const QImage A = Obtenue.convertToFormat(QImage::Format_ARGB32);
  const QImage B = Reference.convertToFormat(QImage::Format_ARGB32);
  QImage Difference(A.size(), QImage::Format_ARGB32);
  int64_t Differents = 0;
  // Sizes are compared first because the loop reads B at A's coordinates, which must exist there.
  const bool MemeTaille = A.size() == B.size();
  if (MemeTaille)
    for (int Y = 0; Y < A.height(); ++Y)
      for (int X = 0; X < A.width(); ++X) {
        const bool Differe = DiffereDe(A.pixel(X, Y), B.pixel(X, Y));
        Differents += Differe;
        // The grey is squeezed into 64 to 191, so the picture stays legible but faint beside the
        // red.
        const int Gris = qGray(A.pixel(X, Y)) / 2 + 64;
        Difference.setPixel(X, Y, Differe ? qRgb(255, 0, 0) : qRgb(Gris, Gris, Gris));
      }
  // Counting in 64 bits and multiplying instead of dividing keeps the limit exact: of 200 by 200,
  // 40000 pixels, 200 may differ (200000 <= 200000) and 201 may not.
  const int64_t Pixels = int64_t{A.width()} * A.height();
  // At most 0.5 %: Differents / Pixels <= 5 / 1000.
  if (MemeTaille && Differents * 1000 <= Pixels * 5) return testing::AssertionSuccess();
  std::filesystem::create_directories(DossierObtenus());
  const QString Obtenu = Chemin(DossierObtenus(), Nom), Ecarts = Chemin(DossierObtenus(), Nom, "-difference");
  A.save(Obtenu);
  if (MemeTaille) Difference.save(Ecarts);
  auto Echec = testing::AssertionFailure() << "\"" << Nom << "\" ";
  if (!MemeTaille)
    Echec << "is " << A.width() << "x" << A.height() << ", its reference " << B.width() << "x" << B.height();
  else
    Echec << "differs in " << Differents << " of " << Pixels << " pixels (at most 0.5 % may)";
  Echec << "; obtained: " << Obtenu.toStdString();
  if (MemeTaille) Echec << ", difference: " << Ecarts.toStdString();
  return Echec;
}

testing::AssertionResult ComparerAvecReference(const QImage& Obtenue, std::string_view Nom) {
  // Captured before the branches below, so the picture is there even when the reference is missing
  // or being rewritten.
  Capturer(Obtenue, Nom);
  const std::filesystem::path References = KY_DOSSIER_REFERENCES;
  if (const char* Ecrire = std::getenv("KY_ECRIRE_REFERENCES"); Ecrire && std::string_view(Ecrire) == "1") {
    Obtenue.convertToFormat(QImage::Format_ARGB32).save(Chemin(References, Nom));
    return testing::AssertionSuccess();
  }
  QImage Reference;
  if (!Reference.load(Chemin(References, Nom)))
    return testing::AssertionFailure() << "no reference " << Chemin(References, Nom).toStdString()
                                       << " (make golden writes it)";
  return ComparerImages(Obtenue, Reference, Nom);
}

testing::AssertionResult ComparerAvecReference(QWidget& Widget, std::string_view Nom) {
  return ComparerAvecReference(Widget.grab().toImage(), Nom);
}

std::unique_ptr<plateforme::IMinuterie> PendantLaBoucle(std::function<void()> Action) {
  struct TEtat {
    std::function<void()> Action;
    plateforme::IMinuterie* Minuterie = nullptr;
  };
  // The callback shares this state, which points back to the timer without owning it; an owning
  // pointer would make a cycle that frees neither.
  auto Etat = std::make_shared<TEtat>();
  Etat->Action = std::move(Action);
  auto Minuterie = plateforme::BoucleCourante()->CreerMinuterie([Etat] {
    if (!QApplication::activeModalWidget() || !Etat->Action) return;
    // Stopped and emptied before the action runs: the action may turn the loop itself, and a tick
    // arriving then must not run it twice.
    Etat->Minuterie->Arreter();
    std::exchange(Etat->Action, nullptr)();
  });
  Etat->Minuterie = Minuterie.get();
  Minuterie->Demarrer(1, true);
  return Minuterie;
}

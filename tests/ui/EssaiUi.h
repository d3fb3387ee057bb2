// What the ui tests share: the comparison of a picture with its reference, the captures for people,
// and an action run once a modal window shows.
//
// A reference is tests/ui/golden/<name>.png, made on the machine CI runs on (`make golden`). Font
// rasterisation may differ a little between FreeType builds, so the comparison is tolerant only
// that far: a pixel differs when one of its channels (alpha too) differs by more than 32, and at
// most 0.5 % of the pixels may differ; sizes must be equal. A failure writes the image obtained and
// a difference image (differing pixels red, the rest grey) into the build folder and names them.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/Boucle.h"

// Where a failed comparison writes its two images.
std::filesystem::path DossierObtenus();

// Compares with the reference called Nom under the rule above. With KY_ECRIRE_REFERENCES=1 in the
// environment, writes the reference instead; with KY_CAPTURES set to a folder, also writes the image
// there as <Nom>.png.
testing::AssertionResult ComparerAvecReference(const QImage& Obtenue, std::string_view Nom);
testing::AssertionResult ComparerAvecReference(QWidget& Widget, std::string_view Nom);
// The comparison itself, against a given reference (for the tests of the rule).
testing::AssertionResult ComparerImages(const QImage& Obtenue, const QImage& Reference, std::string_view Nom);

// Writes Image as <KY_CAPTURES>/<Nom>.png when KY_CAPTURES is set.
void Capturer(const QImage& Image, std::string_view Nom);

// Runs Action once, at the first turn of the loop at which a modal window shows. Keep the handle
// while it may run.
std::unique_ptr<plateforme::IMinuterie> PendantLaBoucle(std::function<void()> Action);

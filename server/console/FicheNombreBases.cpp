/*
 * Lets the user choose how many recent bases are remembered, from 1 to 20.
 * ParametrerNombreBasesRecentes creates the form, shows it modal and destroys it. FormShow selects
 * the entry matching the shared NombreBasesRecentes, and BtnValiderClick writes the choice back,
 * saves it and has the display refreshed.
 */
#include "server/console/FicheNombreBases.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "base/ConsoleBase.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Registre.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"

namespace {
constexpr int32_t NombreMaximum = 20;
}  // namespace

TFicheNombreBases::TFicheNombreBases() {
  setObjectName("FicheNombreBases");
  setFixedSize(330, 150);
  Panel = new TTyxPanel(this);
  Panel->setObjectName("Panel");
  Panel->setGeometry(8, 8, 314, 94);
  LabelNombreBases = new QLabel(Panel);
  LabelNombreBases->setObjectName("LabelNombreBases");
  LabelNombreBases->setTextFormat(Qt::PlainText);
  LabelNombreBases->setGeometry(12, 14, 200, 22);
  ComboNombreBases = new QComboBox(Panel);
  ComboNombreBases->setObjectName("ComboNombreBases");
  ComboNombreBases->setGeometry(220, 12, 70, 24);
  LabelAfficherMenuRouvrir = new QLabel(Panel);
  LabelAfficherMenuRouvrir->setObjectName("LabelAfficherMenuRouvrir");
  LabelAfficherMenuRouvrir->setTextFormat(Qt::PlainText);
  LabelAfficherMenuRouvrir->setGeometry(12, 50, 290, 22);
  BtnValider = new QPushButton(this);
  BtnValider->setObjectName("BtnValider");
  BtnValider->setGeometry(92, 112, 110, 28);
  BtnAnnuler = new QPushButton(this);
  DefinirBoutonAnnuler(BtnAnnuler);
  BtnAnnuler->setObjectName("BtnAnnuler");
  BtnAnnuler->setGeometry(212, 112, 110, 28);
}

void TFicheNombreBases::FormCreate() {
  DefinirTitre(TraduireCle("ReouvertureBasesParametrage"));
  LabelNombreBases->setText(VersQString(TraduireCle("ReouvertureBasesNBPrecedentesBases")));
  LabelAfficherMenuRouvrir->setText(VersQString(TraduireCle("ReouvertureBasesAfficherMenuRouvrir")));
  BtnValider->setText(VersQString(TraduireCle("ReouvertureBasesValider")));
  BtnAnnuler->setText(VersQString(TraduireCle("ReouvertureBasesAnnuler")));
  QObject::connect(ComboNombreBases, &QComboBox::currentIndexChanged, this,
                   [this] { ComboNombreBasesChange(); });
  QObject::connect(BtnValider, &QPushButton::clicked, this, [this] { BtnValiderClick(); });
  QObject::connect(BtnAnnuler, &QPushButton::clicked, this, [this] { DefinirModalResult(mrCancel); });
}

void TFicheNombreBases::FormShow() {
  // Clearing and filling the combo emit currentIndexChanged; blocked, they do not run the handler
  // on a half-filled list. The buttons are therefore updated by hand at the end.
  const QSignalBlocker Bloqueur(ComboNombreBases);
  ComboNombreBases->clear();
  for (int32_t N = 1; N <= NombreMaximum; ++N) ComboNombreBases->addItem(QString::number(N));
  // A number outside the choices (settings edited by hand) selects the nearest one.
  ComboNombreBases->setCurrentIndex(std::clamp(NombreBasesRecentes, 1, NombreMaximum) - 1);
  MettreAJourBoutons();
}

int32_t TFicheNombreBases::Selection() const {
  // With no entry selected the index is -1 and the result 0, which BtnValiderClick refuses.
  return ComboNombreBases->currentIndex() + 1;
}

void TFicheNombreBases::MettreAJourBoutons() {
  if (Selection() == NombreBasesRecentes) {
    BtnValider->setEnabled(false);
    BtnAnnuler->setFocus();
  } else {
    // Enabled before it is given the focus, since a disabled widget does not take it.
    BtnValider->setEnabled(true);
    BtnAnnuler->setText(VersQString(TraduireCle("ReouvertureBasesAnnuler")));
    BtnValider->setFocus();
  }
}

void TFicheNombreBases::ComboNombreBasesChange() {
  MettreAJourBoutons();
}

void TFicheNombreBases::BtnValiderClick() {
  if (Selection() < 1) return;
  // The shared number is set first because the save and the refresh take no argument.
  NombreBasesRecentes = Selection();
  EcrireNombreBasesMemorisees();
  // A callback given by the caller replaces the default menu refresh; the two never run together.
  if (SurValider)
    SurValider();
  else
    ConsoleBase().RafraichirMenusBasesRecentes();
  DefinirModalResult(mrOk);
}

void ParametrerNombreBasesRecentes(std::function<void()> SurValider) {
  auto* Fiche = TFiche::Creer<TFicheNombreBases>();
  // Set before MontrerModal, as the validation that calls it happens inside the modal loop.
  Fiche->SurValider = std::move(SurValider);
  Fiche->MontrerModal();
  Fiche->Detruire();
}

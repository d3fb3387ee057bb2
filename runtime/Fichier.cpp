/*
 * Keeps a document's folder, name and flags. Each setter compares, stores, then notifies, so
 * setting an equal value again from a listener ends there.
 */
#include "runtime/Fichier.h"

#include "runtime/VxPath.h"

namespace {

// One final separator dropped, except from a root.
std::string RepertoireNormalise(std::string_view Repertoire) {
  const size_t Taille = Repertoire.size();
  // A lone character or a drive root such as "C:\" is kept whole; "C:\Docs\" becomes "C:\Docs".
  const bool Racine = Taille == 1 || (Taille == 3 && Repertoire[1] == ':');
  if (Taille > 0 && !Racine && TPath::EstSeparateur(Repertoire.back())) Repertoire.remove_suffix(1);
  return std::string(Repertoire);
}

}  // namespace

void TFichier::SetCharge(bool Valeur) {
  if (Valeur == FCharge) return;
  FCharge = Valeur;
  Notifier(FSurCharge);
  // Runs after SurCharge, whose listener therefore still sees the modified flag as it was before
  // unloading.
  if (!Valeur) SetModifie(false);
}

void TFichier::SetModifie(bool Valeur) {
  if (Valeur == FModifie) return;
  FModifie = Valeur;
  Notifier(FSurModifie);
}

void TFichier::SetActive(bool Valeur) {
  if (Valeur == FActive) return;
  FActive = Valeur;
  Notifier(FSurActivation);
}

void TFichier::SetRepertoire(std::string_view Repertoire) {
  std::string Normalise = RepertoireNormalise(Repertoire);
  if (Normalise == FRepertoire) return;
  FRepertoire = std::move(Normalise);
  Notifier(FSurNomFichier);
}

void TFichier::SetNomFichier(std::string_view NomFichier) {
  if (NomFichier == FNomFichier) return;
  FNomFichier = NomFichier;
  Notifier(FSurNomFichier);
}

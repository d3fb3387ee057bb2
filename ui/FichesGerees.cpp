/*
 * Keeps two lists of entries, the managed variables and the queue of forms waiting to be freed,
 * and empties the queue once a form is off the call stack. LibererGeree moves a variable from the
 * first list to the second; LibererFichesDifferees then destroys what it can. Each entry remembers
 * the form and the variable's content as they were at listing, so a variable since given another
 * form is not cleared by mistake.
 */
#include "ui/FichesGerees.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

struct TEntree {
  fiches_gerees::TypeReference Reference;
  // The form the entry stands for, as the variable held it, and whether it still lives.
  const QObject* Brute;
  // Kept beside Brute because converting a derived pointer to QObject* may shift the address; this
  // one compares directly with what the variable holds.
  const void* Valeur;
  QPointer<TFiche> Fiche;
};

std::vector<TEntree> GGerees;
std::vector<TEntree> GFileDifferees;

void Oublier(QObject* Objet);

TEntree NouvelleEntree(const fiches_gerees::TypeReference& Reference) {
  TFiche* Fiche = Reference.Fiche();
  // A form deleted another way leaves the lists before its address can be reused.
  if (Fiche) QObject::connect(Fiche, &QObject::destroyed, [](QObject* Objet) { Oublier(Objet); });
  return {Reference, Fiche, Reference.Valeur(Reference.Adresse), Fiche};
}

// Called from the destroyed signal, when the form's derived parts are already gone, so it compares
// raw addresses and never calls the form. Running twice for one form does no harm: the second pass
// finds no entry.
void Oublier(QObject* Objet) {
  for (std::vector<TEntree>* Liste : {&GGerees, &GFileDifferees}) {
    for (const TEntree& E : *Liste)
      if (E.Brute == Objet && E.Reference.Valeur(E.Reference.Adresse) == E.Valeur)
        E.Reference.Vider(E.Reference.Adresse);
    std::erase_if(*Liste, [Objet](const TEntree& E) { return E.Brute == Objet; });
    if (Liste->empty()) Liste->shrink_to_fit();
  }
}

auto ParAdresse(void* Adresse) {
  return [Adresse](const TEntree& E) { return E.Reference.Adresse == Adresse; };
}

}  // namespace

namespace fiches_gerees {

void AjouterGeree(const TypeReference& Reference) {
  // Made again into the same variable: listed once.
  std::erase_if(GGerees, ParAdresse(Reference.Adresse));
  GGerees.push_back(NouvelleEntree(Reference));
}

bool LibererGeree(void* Adresse) {
  const auto Position = std::find_if(GGerees.begin(), GGerees.end(), ParAdresse(Adresse));
  if (Position == GGerees.end()) return false;
  // Copied first, since erasing the entry invalidates Position.
  const TypeReference Reference = Position->Reference;
  GGerees.erase(Position);
  if (GGerees.empty()) GGerees.shrink_to_fit();
  Differer(Reference);
  return true;
}

int32_t Differer(const TypeReference& Reference) {
  if (!Reference.Fiche() || std::any_of(GFileDifferees.begin(), GFileDifferees.end(), ParAdresse(Reference.Adresse))) return 0;
  GFileDifferees.push_back(NouvelleEntree(Reference));
  return 1;
}

bool Annuler(const TypeReference& Reference) {
  if (!Reference.Fiche()) return false;
  const auto Position = std::find_if(GFileDifferees.begin(), GFileDifferees.end(), ParAdresse(Reference.Adresse));
  if (Position == GFileDifferees.end()) return false;
  GFileDifferees.erase(Position);
  if (GFileDifferees.empty()) GFileDifferees.shrink_to_fit();
  return true;
}

}  // namespace fiches_gerees

void LibererFichesDifferees() {
  // One form at a time, the scan begun again after each: freeing one may change the lists.
  for (;;) {
    // Searched from the back, for the last queued. An entry whose form is already gone is taken
    // too, simply to drop it.
    auto Position = std::find_if(GFileDifferees.rbegin(), GFileDifferees.rend(),
                                 [](const TEntree& E) { return !E.Fiche || !E.Fiche->EnAppel(); });
    if (Position == GFileDifferees.rend()) break;
    // The entry is copied and removed before Detruire, because FormDestroy and the destroyed
    // signal may both change the queue.
    const TEntree Entree = *Position;
    GFileDifferees.erase(std::next(Position).base());
    if (TFiche* Fiche = Entree.Fiche.data()) {
      if (Entree.Reference.Fiche() == Fiche) Entree.Reference.Vider(Entree.Reference.Adresse);
      Fiche->Detruire();
    }
  }
  if (GFileDifferees.empty()) GFileDifferees.shrink_to_fit();
}

bool FermerAutresFiches(QWidget* Sauf) {
  if (!Sauf) Sauf = FichePrincipale();
  std::vector<QPointer<TFiche>> Fiches;
  for (QWidget* Fenetre : QApplication::topLevelWidgets())
    if (auto* Fiche = dynamic_cast<TFiche*>(Fenetre)) Fiches.emplace_back(Fiche);
  bool Concernee = false;
  for (const QPointer<TFiche>& Fiche : Fiches) {
    if (!Fiche || Fiche == Sauf || Fiche->objectName() == "FicheProfile") continue;
    if (!Fiche->isVisible() && Fiche->objectName() != "AttenteReponseServeur") continue;
    Concernee = true;
    // A modal form is not hidden here: its wait sees the mrCancel just set, and MontrerModal hides
    // it itself.
    const bool Modale = Fiche->isVisible() && Fiche->windowModality() != Qt::NonModal;
    Fiche->DefinirModalResult(mrCancel);
    if (!Modale) Fiche->hide();
  }
  return Concernee;
}

int NombreFichesGerees() {
  return static_cast<int>(GGerees.size());
}
int NombreFichesDifferees() {
  return static_cast<int>(GFileDifferees.size());
}

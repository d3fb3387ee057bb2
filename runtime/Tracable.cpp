/*
 * Builds indented trace text and sends each line two ways: into the tracer's stream and back to
 * the caller, who joins the pieces. TracerBlocClasse drives an object's trace, calling its
 * property and content operations one level deeper; nested objects come back through the same
 * function, so the tracer's depth is the state they share. The other line-producing methods end in
 * TracerLigne, which numbers, dates and indents, then stores through Ajouter before notifying the
 * callback.
 */
#include "runtime/Tracable.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "runtime/DateHeure.h"
#include "runtime/Unites.h"

namespace {

// Created on first use, freed by TTraceurParDefaut::Finaliser.
std::unique_ptr<TCustomTraceur> Defaut;

// Restores a tracer's depth when a trace ends, by return or by exception.
class TNiveauRestaure {
 public:
  explicit TNiveauRestaure(TCustomTraceur& Traceur) : FTraceur(Traceur), FNiveau(Traceur.Niveau()) {}
  TNiveauRestaure(const TNiveauRestaure&) = delete;
  TNiveauRestaure& operator=(const TNiveauRestaure&) = delete;
  ~TNiveauRestaure() { FTraceur.SetNiveau(FNiveau); }

 private:
  TCustomTraceur& FTraceur;
  int32_t FNiveau;
};

}  // namespace

// --- TCustomTraceur ------------------------------------------------------------------------------

TCustomTraceur::TCustomTraceur(const std::string& NomFichier) {
  if (NomFichier.empty())
    FFlux = std::make_unique<TFluxMemoire>();
  else
    FFlux = std::make_unique<TFluxDisque>(NomFichier, plateforme::ModeCreation);
}

std::string TCustomTraceur::OuvrirBloc(std::string_view, std::string_view Nom) {
  return TracerLigne(Nom);
}

std::string TCustomTraceur::TracerLigne(std::string_view Ligne) {
  std::string Texte;
  // Leaving before the counter moves keeps the line numbers free of gaps.
  if (!FActif || Ligne.empty()) return Texte;
  ++FCompteur;
  if (FAvecNumero) {
    char Numero[24];
    std::snprintf(Numero, sizeof Numero, "[ %5d ] ", FCompteur);
    Texte += Numero;
  }
  if (FAvecDate) {
    Texte += FormaterDateHeure("dd/mm/yy hh:nn:ss", Maintenant());
    Texte += " | ";
  }
  Texte.append(static_cast<size_t>(FNiveau) * static_cast<size_t>(FIndentation), ' ');
  Texte += Ligne;
  Texte += "\r\n";
  Ajouter(Texte);
  if (FSurTrace) FSurTrace(*this, Texte);
  return Texte;
}

std::string TCustomTraceur::TracerFormat(const char* Format, ...) {
  va_list Arguments;
  va_start(Arguments, Format);
  va_list Copie;
  va_copy(Copie, Arguments);
  // The first pass only measures the text. It works on a copy because vsnprintf consumes its
  // argument list, and the second pass needs the arguments from the start.
  const int Longueur = std::vsnprintf(nullptr, 0, Format, Copie);
  va_end(Copie);
  std::string Ligne;
  // A formatting error (negative length) or an empty result leaves Ligne empty, and TracerLigne
  // then produces nothing.
  if (Longueur > 0) {
    std::vector<char> Tampon(static_cast<size_t>(Longueur) + 1);
    std::vsnprintf(Tampon.data(), Tampon.size(), Format, Arguments);
    Ligne.assign(Tampon.data(), static_cast<size_t>(Longueur));
  }
  va_end(Arguments);
  return TracerLigne(Ligne);
}

std::string TCustomTraceur::FermerBloc(std::string_view) {
  return {};
}

std::string TCustomTraceur::TracerValeur(std::string_view Libelle, std::string_view Valeur) {
  std::string Ligne(Libelle);
  Ligne += " = ";
  Ligne += Valeur;
  return TracerLigne(Ligne);
}

void TCustomTraceur::Ajouter(const std::string& Texte) {
  auto* Memoire = dynamic_cast<TFluxMemoire*>(FFlux.get());
  if (Memoire && FTailleMemoireMax > 0) {
    const size_t Taille = static_cast<size_t>(Memoire->Taille());
    if (Taille + Texte.size() > FTailleMemoireMax) {
      // Drop the oldest whole lines, keeping at most half of the bound.
      const uint8_t* Octets = Memoire->Memoire();
      // With a bound of 100, 90 bytes held and 20 arriving, the cut starts at 90 - 50 = 40, then
      // moves forward just past the next line feed, so at most 50 old bytes stay and the text
      // still begins on a whole line. If no line feed follows, everything held is dropped. When no
      // more than half the bound is held, the cut is 0 and nothing goes.
      size_t Coupure = Taille - std::min(Taille, FTailleMemoireMax / 2);
      while (Coupure > 0 && Coupure < Taille && Octets[Coupure - 1] != '\n') ++Coupure;
      Memoire->RetirerDebut(Coupure);
      Memoire->Positionner(0, OF_Fin);
    }
    // A single line longer than the bound keeps its beginning only.
    Memoire->Ecrire(Texte.data(), std::min(Texte.size(), FTailleMemoireMax));
    return;
  }
  FFlux->Ecrire(Texte.data(), Texte.size());
}

// --- default tracer ------------------------------------------------------------------------------

void TTraceurParDefaut::Finaliser() {
  Defaut.reset();
}

TCustomTraceur* TraceurParDefaut() {
  if (!Defaut) {
    Defaut = std::make_unique<TCustomTraceur>();
    // Registration goes with creation, so a tracer created again after Finaliser is registered
    // again too.
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TTraceurParDefaut>());
  }
  return Defaut.get();
}

// --- traceable objects ---------------------------------------------------------------------------

std::string TracerBlocClasse(std::string_view NomClasse, const ITracable& Objet, bool Complet,
                             TCustomTraceur* Traceur) {
  std::string Texte;
  if (!Objet.GetTracable()) return Texte;
  if (!Traceur) Traceur = TraceurParDefaut();
  // The null tracer must be resolved first: this guard needs a real one, and the nested calls then
  // all receive the same tracer. The depth is saved before the increment, so it is the block's
  // opening depth that comes back.
  TNiveauRestaure Restauration(*Traceur);
  Texte = Traceur->OuvrirBloc(BaliseClasse, NomClasse);
  Traceur->SetNiveau(Traceur->Niveau() + 1);
  Texte += Objet.TracerProprietes(Traceur);
  Texte += Objet.TracerContenu(Complet, Traceur);
  // Lowered by hand before the guard runs, so that a FermerBloc override writes its closing line
  // at the depth of the opening one.
  Traceur->SetNiveau(Traceur->Niveau() - 1);
  Texte += Traceur->FermerBloc(BaliseClasse);
  return Texte;
}

std::string TCustomTracable::TracerObjet(const TObjetInterfacable* Instance, bool Complet,
                                         TCustomTraceur* Traceur) {
  const ITracable* Tracable = Interroger<const ITracable>(Instance);
  return Tracable ? Tracable->Tracer(Complet, Traceur) : std::string();
}

std::string OptionsEnTexte(std::span<const std::string_view> Noms, uint64_t Membres) {
  std::string Texte = "[";
  const size_t Nombre = std::min<size_t>(Noms.size(), 64);
  // The bound is tested before the shift because the search for a run's end may ask for bit 64,
  // and shifting a 64-bit value that far is undefined.
  auto Membre = [&](size_t i) { return i < Nombre && (Membres >> i & 1) != 0; };
  bool Premier = true;
  for (size_t i = 0; i < Nombre; ++i) {
    if (!Membre(i)) continue;
    // Extends the run while the next bit is set. With names A to E and Membres 23 (bits 0, 1, 2
    // and 4), the runs are A..C and E, giving "[A..C,E]".
    size_t Dernier = i;
    while (Membre(Dernier + 1)) ++Dernier;
    if (!Premier) Texte += ',';
    Premier = false;
    Texte += Noms[i];
    if (Dernier > i) {
      Texte += "..";
      Texte += Noms[Dernier];
    }
    // Resumes after the run, so its inner members are not listed again.
    i = Dernier;
  }
  Texte += ']';
  return Texte;
}

void InitialiserUniteTracable() {
  TracerModule("Initialisation du module Tracable.");
  EnregistrerInterface<ITracable>();
}

void FinaliserUniteTracable() {
  TracerModule("Finalisation du module Tracable.");
}

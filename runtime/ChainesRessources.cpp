/*
 * Numbers the program's fixed texts, writes them out as DRC string-table data and answers each
 * one's text on request. Unit start routines hand their strings to EnregistrerChainesRessources,
 * and the registry keeps pointers to them and writes the identifier into the string itself, so a
 * string must stay alive until Vider has run. TexteDRC then reads symbols, identifiers and texts
 * back through those pointers. Loading takes a separate path: ChargerChaineRessource asks the
 * installed loader, if there is one, and never consults the registry.
 */
#include "runtime/ChainesRessources.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "runtime/Unites.h"

namespace {

std::atomic<IChargeurChainesRessources*> Chargeur{nullptr};

// The text of a string-table line: backslash, double quote and the two line-break characters are
// escaped, everything else stands for itself.
void AjouterTexteEchappe(std::string& Sortie, std::string_view Texte) {
  for (const char c : Texte) {
    switch (c) {
      case '\\': Sortie += "\\\\"; break;
      case '"': Sortie += "\\\""; break;
      case '\r': Sortie += "\\r"; break;
      case '\n': Sortie += "\\n"; break;
      default: Sortie += c;
    }
  }
}

}  // namespace

TRegistreChainesRessources::~TRegistreChainesRessources() { Vider(); }

void TRegistreChainesRessources::Enregistrer(std::span<TypeChaineRessource* const> Chaines) {
  size_t Nouvelles = 0;
  for (const TypeChaineRessource* Chaine : Chaines) {
    if (Chaine->Identifiant == 0) {
      ++Nouvelles;
      continue;
    }
    // An identifier minus the first one is the string's rank: 64786 gives rank 2. The string
    // belongs here only if FChaines holds this very pointer at that rank. This pass changes
    // nothing, so a throw leaves the registry as it was.
    const int64_t Rang = int64_t{Chaine->Identifiant} - PremierIdentifiantChaineRessource;
    if (Rang < 0 || Rang >= static_cast<int64_t>(FChaines.size()) || FChaines[static_cast<size_t>(Rang)] != Chaine)
      throw std::logic_error("La cha\xEEne de ressource " + std::string(Chaine->Symbole) +
                             " est d\xE9j\xE0 enregistr\xE9" "e ailleurs.");
  }
  const size_t Capacite = DernierIdentifiantChaineRessource - PremierIdentifiantChaineRessource + 1;
  // Capacite is 65535 - 64784 + 1 = 752. FChaines never grows past it, so the unsigned subtraction
  // cannot wrap.
  if (Nouvelles > Capacite - FChaines.size())
    throw std::length_error("Plus de " + std::to_string(Capacite) +
                            " cha\xEEnes de ressource : les identifiants sont \xE9puis\xE9s.");
  for (TypeChaineRessource* Chaine : Chaines) {
    // Also skips a string listed twice in the same call, since its first occurrence has just
    // received an identifier.
    if (Chaine->Identifiant != 0) continue;
    Chaine->Identifiant = PremierIdentifiantChaineRessource + static_cast<int32_t>(FChaines.size());
    FChaines.push_back(Chaine);
  }
  FNombre.store(FChaines.size(), std::memory_order_release);
}

void TRegistreChainesRessources::Vider() {
  for (TypeChaineRessource* Chaine : FChaines) Chaine->Identifiant = 0;
  FChaines.clear();
  // Raised before the count drops, so a reader that sees the 0 stored below also sees the new
  // generation.
  FGeneration.fetch_add(1, std::memory_order_acq_rel);
  FNombre.store(0, std::memory_order_release);
}

std::string TRegistreChainesRessources::TexteDRC(size_t Debut, size_t Fin) const {
  Fin = std::min(Fin, FChaines.size());
  // Cut after Fin, so that Fin - Debut cannot wrap: ranks 5 to 3 give an empty table, not a huge
  // one.
  Debut = std::min(Debut, Fin);
  const std::span<const TypeChaineRessource* const> Chaines(FChaines.data() + Debut, Fin - Debut);
  std::string Texte;
  for (const TypeChaineRessource* Chaine : Chaines) {
    char Identifiant[16];
    std::snprintf(Identifiant, sizeof Identifiant, "%05d", static_cast<int>(Chaine->Identifiant));
    Texte += "#define ";
    Texte += Chaine->Symbole;
    Texte += ' ';
    Texte += Identifiant;
    Texte += "\r\n";
  }
  Texte += "STRINGTABLE\r\nBEGIN\r\n";
  for (const TypeChaineRessource* Chaine : Chaines) {
    Texte += '\t';
    Texte += Chaine->Symbole;
    Texte += ",\t\"";
    AjouterTexteEchappe(Texte, Chaine->Texte);
    Texte += "\"\r\n";
  }
  Texte += "END\r\n";
  return Texte;
}

TRegistreChainesRessources& RegistreChainesRessources() {
  static TRegistreChainesRessources Registre;
  return Registre;
}

void EnregistrerChainesRessources(std::span<TypeChaineRessource* const> Chaines) {
  RegistreChainesRessources().Enregistrer(Chaines);
}

std::string TexteDRC() { return RegistreChainesRessources().TexteDRC(); }

void EnregistrerChargeurChainesRessources(IChargeurChainesRessources* Nouveau) { Chargeur.store(Nouveau); }

IChargeurChainesRessources* ChargeurChainesRessources() { return Chargeur.load(); }

std::string ChargerChaineRessource(const TypeChaineRessource& Chaine) {
  // The pointer is read once, so a loader removed by another thread between the test and the call
  // cannot turn it null.
  if (IChargeurChainesRessources* C = Chargeur.load()) return C->ChargerChaineRessource(Chaine);
  return std::string(Chaine.Texte);
}

void InitialiserUniteChainesRessources() { TracerModule("Initialisation du module ChainesRessources."); }

void FinaliserUniteChainesRessources() {
  TracerModule("Finalisation du module ChainesRessources.");
  RegistreChainesRessources().Vider();
}

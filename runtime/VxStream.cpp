/*
 * Turns sets of record numbers into buffers of identifiers and back, and moves these buffers and
 * sized blocks through streams. Writing positions the table on each record and copies its first
 * four bytes; reading asks the registered ITablesFichiers for each identifier and collects the
 * number the table then stands on. Both move the table, so TSauvegardeTable brackets them. A
 * registry must be registered before a non-empty set is read into a table.
 */
#include "runtime/VxStream.h"

#include <cstring>
#include <stdexcept>

#include "runtime/Octets.h"
#include "runtime/Serialisation.h"
#include "runtime/Unites.h"
#include "runtime/Xi.h"

namespace {

// Not owned, and shared by all callers.
ITablesFichiers* RegistreTables = nullptr;

// Saves a table's current record and its working record's bytes for the length of a conversion,
// and puts both back at its end, whatever the conversion positioned on.
class TSauvegardeTable {
 public:
  explicit TSauvegardeTable(void* Table)
      : FTable(Table),
        FTravail(static_cast<const uint8_t*>(Table),
                 static_cast<const uint8_t*>(Table) + XiTailleEnregistrement(Table)) {
    XiEmpiler(FTable);
  }
  ~TSauvegardeTable() {
    // The order matters: XiDepiler reloads the saved record over the working record, or zero-fills
    // it when there was none. The saved bytes go back afterwards, so edits not yet stored survive.
    XiDepiler(FTable);
    std::memcpy(FTable, FTravail.data(), FTravail.size());
  }
  // A copy would pop the table's saved number a second time.
  TSauvegardeTable(const TSauvegardeTable&) = delete;
  TSauvegardeTable& operator=(const TSauvegardeTable&) = delete;

 private:
  void* FTable;
  std::vector<uint8_t> FTravail;
};

// Checks the buffer's count and calls Ajouter with the number of each record found, in buffer order.
// Answers the address after the values, or null when the count cannot be right.
template <class TAjout>
const uint8_t* ConvertirIdentifiants(const uint8_t* Tampon, size_t Longueur, void* Table, int32_t CodeTable,
                                     TAjout Ajouter) {
  if (Tampon == nullptr || Longueur < 4) return nullptr;
  const int32_t Nombre = LireLE<int32_t>(Tampon);
  // Dividing the length avoids overflow in the count: with 14 bytes, (14 - 4) / 4 allows 2 values,
  // so a count of 3 is refused.
  if (Nombre < 0 || static_cast<size_t>(Nombre) > (Longueur - 4) / 4) return nullptr;
  const uint8_t* Valeurs = Tampon + 4;
  const uint8_t* Fin = Valeurs + 4 * static_cast<size_t>(Nombre);
  // Comes before the registry test, so a null table or an empty set needs no registry.
  if (Table == nullptr || Nombre == 0) return Fin;
  if (RegistreTables == nullptr)
    throw std::logic_error("LireEnsembleReferences : aucun registre des tables de la base");

  TSauvegardeTable Sauvegarde(Table);
  for (const uint8_t* Lecture = Valeurs; Lecture < Fin; Lecture += 4)
    if (RegistreTables->ChercherParIdentifiant(CodeTable, LireLE<uint32_t>(Lecture)))
      Ajouter(XiNumeroCourant(Table));
  return Fin;
}

}  // namespace

void EnregistrerTablesFichiers(ITablesFichiers* Tables) {
  RegistreTables = Tables;
}

ITablesFichiers* TablesFichiers() {
  return RegistreTables;
}

std::vector<uint8_t> EcrireEnsembleReferences(const TypeEnsembleTrie& Ensemble, void* Table) {
  // Four zero bytes hold the place of the count, known only once missing records have been
  // skipped.
  std::vector<uint8_t> Tampon(4);
  if (Table == nullptr) return Tampon;
  Tampon.reserve(4 * (static_cast<size_t>(Ensemble.Nombre) + 1));
  {
    // The inner block ends the save, putting the table back before the count is written.
    TSauvegardeTable Sauvegarde(Table);
    for (int32_t i = 0; i < Ensemble.Nombre; ++i) {
      if (!XiAllerA(Table, Ensemble.Elements[i])) continue;
      // Table is the address of the working record, which XiAllerA has just filled; the identifier
      // is its first field.
      const uint8_t* Identifiant = static_cast<const uint8_t*>(Table);
      Tampon.insert(Tampon.end(), Identifiant, Identifiant + 4);
    }
  }
  // Two records kept make 12 bytes, and 12 / 4 - 1 gives 2.
  EcrireLE<int32_t>(Tampon.data(), static_cast<int32_t>(Tampon.size() / 4 - 1));
  return Tampon;
}

const uint8_t* LireEnsembleReferences(const uint8_t* Tampon, size_t Longueur, void* Table, int32_t CodeTable,
                                      TypeEnsembleTrie& Ensemble) {
  // Done before any check, so a refused buffer leaves the set empty.
  EnsembleInitialiser(Ensemble);
  return ConvertirIdentifiants(Tampon, Longueur, Table, CodeTable,
                               [&](uint32_t Numero) { EnsembleAjouter(Numero, Ensemble); });
}

const uint8_t* LireListeReferences(const uint8_t* Tampon, size_t Longueur, void* Table, int32_t CodeTable,
                                   std::vector<uint32_t>& Numeros) {
  Numeros.clear();
  return ConvertirIdentifiants(Tampon, Longueur, Table, CodeTable,
                               [&](uint32_t Numero) { Numeros.push_back(Numero); });
}

bool TVxStream::EcrireBloc(TFlux& Flux, const void* Tampon, int32_t Taille) {
  TBinaryFormatterWithSize Formatter(&Flux);
  // A negative size is refused without calling the formatter's write.
  return Taille >= 0 && Formatter.EcrireBloc(Tampon, Taille) == Taille;
}

bool TVxStream::LireBloc(TFlux& Flux, void* Tampon, int32_t Taille) {
  TBinaryFormatterWithSize Formatter(&Flux);
  return Taille >= 0 && Formatter.LireBloc(Tampon, Taille) == Taille;
}

bool TVxStream::EcrireReferences(TFlux& Flux, const TypeEnsembleTrie& Ensemble, void* Table) {
  const std::vector<uint8_t> Tampon = EcrireEnsembleReferences(Ensemble, Table);
  return Flux.Ecrire(Tampon.data(), Tampon.size()) == Tampon.size();
}

bool TVxStream::LireReferences(TFlux& Flux, void* Table, int32_t CodeTable, TypeEnsembleTrie& Ensemble) {
  // Kept so that a failed read can put the stream back before the count.
  const int64_t Debut = Flux.Position();
  uint8_t Compte[4] = {};
  bool Lu = Flux.Lire(Compte, 4) == 4;
  const int32_t Nombre = LireLE<int32_t>(Compte);
  // The count comes from a file or a peer: checked against what the stream holds before reading.
  Lu = Lu && Nombre >= 0 && 4 * static_cast<int64_t>(Nombre) <= Flux.Restant();
  std::vector<uint8_t> Tampon;
  if (Lu) {
    // The count goes back in front of the values, the form LireEnsembleReferences expects.
    Tampon.resize(4 * (static_cast<size_t>(Nombre) + 1));
    std::memcpy(Tampon.data(), Compte, 4);
    Lu = Flux.Lire(Tampon.data() + 4, Tampon.size() - 4) == Tampon.size() - 4;
  }
  if (!Lu) {
    EnsembleInitialiser(Ensemble);
    Flux.SetPosition(Debut);
    return false;
  }
  // The buffer was sized from the checked count, so the count test passes again here. Identifiers
  // with no record are dropped without making the answer False.
  return LireEnsembleReferences(Tampon.data(), Tampon.size(), Table, CodeTable, Ensemble) != nullptr;
}

void InitialiserUniteVxStream() {
  TracerModule("Initialisation du module VxStream.");
}

void FinaliserUniteVxStream() {
  TracerModule("Finalisation du module VxStream.");
}

#include "model/tables/AnnulationRequete.h"

#include <array>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "runtime/Xi.h"

namespace {

// One change of a record, in order: its table, its kind, its number, and where its bytes before
// lie in GAvant (modification, deletion).
struct TypeChangement {
  void* Table;
  TypeChangementXi Genre;
  uint32_t Numero;
  size_t Debut;
};

bool GOuverte = false;
bool GIrreversible = false;
std::vector<TypeChangement> GChangements;
std::vector<uint8_t> GAvant;
// The tables' stable-number counters as the request found them: the numbers it gave go back too.
std::array<uint32_t, NombreCodesTables> GCompteurs{};
TypeSurChangementXi GSurChangementAvant = nullptr;
// The last table found among the base's: most changes of a request come in runs on one table.
void* GDerniereTable = nullptr;

bool TableDeLaBase(void* Table) {
  if (Table == GDerniereTable) return true;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable* D = DescripteurTable(n);
    if (D->Table && *D->Table == Table) {
      GDerniereTable = Table;
      return true;
    }
  }
  return false;
}

void SurChangement(void* Table, TypeChangementXi Genre, uint32_t Numero, const void* Avant) {
  if (GSurChangementAvant) GSurChangementAvant(Table, Genre, Numero, Avant);
  if (!GOuverte || !TableDeLaBase(Table)) return;
  if (Genre == TypeChangementXi::CX_Liberation) {
    // Its records are gone with it: nothing of the request can be put back there.
    GIrreversible = true;
    if (GDerniereTable == Table) GDerniereTable = nullptr;
    return;
  }
  if (GIrreversible) return;
  const size_t Debut = GAvant.size();
  if (Avant) {
    const auto* Octets = static_cast<const uint8_t*>(Avant);
    GAvant.insert(GAvant.end(), Octets, Octets + XiTailleEnregistrement(Table));
  }
  GChangements.push_back({Table, Genre, Numero, Debut});
}

// Changes each time the changes so far are kept or dropped: a point taken before cannot be gone back to.
uint64_t GEpoque = 0;

void Oublier() {
  ++GEpoque;
  GChangements.clear();
  GAvant.clear();
  GIrreversible = false;
  GCompteurs = CompteursTables;
}

// Puts every change back, the last first; each step lands on a state the table had, so no unique
// key clashes and the indexes follow through the engine. False when the engine refused one.
bool Defaire(size_t Depuis = 0) {
  std::unordered_set<void*> Tables;
  for (size_t i = Depuis; i < GChangements.size(); ++i)
    if (Tables.insert(GChangements[i].Table).second) XiEmpiler(GChangements[i].Table);
  bool Reussi = true;
  for (size_t i = GChangements.size(); i-- > Depuis;) {
    const TypeChangement& C = GChangements[i];
    const size_t Taille = static_cast<size_t>(XiTailleEnregistrement(C.Table));
    switch (C.Genre) {
      case TypeChangementXi::CX_Insertion:
        Reussi = XiAllerA(C.Table, C.Numero) && XiSupprimer(C.Table) && Reussi;
        break;
      case TypeChangementXi::CX_Modification:
        if (!XiAllerA(C.Table, C.Numero)) {
          Reussi = false;
          break;
        }
        std::memcpy(C.Table, GAvant.data() + C.Debut, Taille);
        Reussi = XiModifier(C.Table) && Reussi;
        break;
      case TypeChangementXi::CX_Suppression:
        std::memcpy(C.Table, GAvant.data() + C.Debut, Taille);
        Reussi = XiInsererSous(C.Table, C.Numero) && Reussi;
        break;
      case TypeChangementXi::CX_Liberation:
        break;
    }
  }
  for (void* Table : Tables) XiDepiler(Table);
  if (Depuis < GChangements.size()) {
    GAvant.resize(GChangements[Depuis].Debut);
    GChangements.resize(Depuis);
  }
  return Reussi;
}

}  // namespace

TRequeteAnnulable::TRequeteAnnulable() {
  if (GOuverte) return;
  FActive = GOuverte = true;
  Oublier();
  GDerniereTable = nullptr;
  GSurChangementAvant = XiDefinirSurChangement(SurChangement);
  OuvrirEcrituresAnnulables();
  RetenirDiffusions(true);
}

TRequeteAnnulable::~TRequeteAnnulable() {
  if (FActive) Valider();
}

void TRequeteAnnulable::Valider() {
  if (!FActive) return;
  FActive = GOuverte = false;
  XiDefinirSurChangement(GSurChangementAvant);
  GSurChangementAvant = nullptr;
  Oublier();
  RetenirDiffusions(false);
  ValiderEcrituresAnnulables(true);
  // The sync points the request held back: its rows are durable before what it tells leaves.
  if (ProfondeurCommandes() == 0) PointSynchronisation();
  EnvoyerDiffusionsRetenues();
}

bool TRequeteAnnulable::Annuler() {
  if (!FActive) return false;
  if (GIrreversible || EcrituresIrreversibles()) {
    TracerTables("Requ\xEAte interrompue : ses modifications ne peuvent \xEAtre d\xE9" "faites (table remplac\xE9" "e "
                 "ou lignes d\xE9j\xE0 \xE9" "crites) ; elles sont gard\xE9" "es.");
    Valider();
    return false;
  }
  FActive = GOuverte = false;
  XiDefinirSurChangement(GSurChangementAvant);
  GSurChangementAvant = nullptr;
  const bool Reussi = Defaire();
  CompteursTables = GCompteurs;
  if (!Reussi) TracerTables("Requ\xEAte interrompue : un enregistrement n'a pu \xEAtre remis comme avant.");
  Oublier();
  RetenirDiffusions(false);
  OublierDiffusionsRetenues();
  AnnulerEcrituresAnnulables();
  // The parameter changes told behind the rows dropped.
  EnvoyerDiffusionsRetenues();
  if (ProfondeurCommandes() == 0) PointSynchronisation();
  return Reussi;
}

TPointReprise::TPointReprise()
    : FEpoque(GEpoque),
      FChangements(GChangements.size()),
      FCompteurs(CompteursTables),
      FEcritures(MarqueEcritures()),
      FDiffusions(DiffusionsRetenues()) {}

bool TPointReprise::Revenir() {
  if (!GOuverte || GIrreversible || FEpoque != GEpoque || FChangements > GChangements.size()) return false;
  // The rows first: when they cannot go back, neither does memory, and the request goes on as it is.
  if (!RevenirEcrituresA(FEcritures)) return false;
  XiDefinirSurChangement(GSurChangementAvant);
  const bool Reussi = Defaire(FChangements);
  XiDefinirSurChangement(SurChangement);
  CompteursTables = FCompteurs;
  OublierDiffusionsRetenuesDepuis(FDiffusions);
  if (!Reussi) TracerTables("Requ\xEAte : un enregistrement n'a pu \xEAtre remis comme avant.");
  return Reussi;
}

bool RequeteAnnulableEnCours() { return GOuverte; }

void ValiderRequeteEnCours() {
  if (!GOuverte) return;
  Oublier();
  ValiderEcrituresAnnulables(false);
}

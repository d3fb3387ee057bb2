#include "model/tables/TablesUnite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "model/tables/AnnulationRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Ensembles.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"

void TTableUniteBase::Demarrer() {
  FTable = nullptr;
  FPositions = std::make_unique<std::vector<uint32_t>>();
}

void TTableUniteBase::Arreter() {
  Liberer();
  FPositions.reset();
}

void TTableUniteBase::Liberer() {
  XiLiberer(FTable);
}

void TTableUniteBase::Empiler() {
  if (FTable && FPositions) FPositions->push_back(XiNumeroCourant(FTable));
}

void TTableUniteBase::Depiler() {
  if (!FTable || !FPositions || FPositions->empty()) return;
  const uint32_t Numero = FPositions->back();
  FPositions->pop_back();
  XiAllerA(FTable, Numero);
}

bool TTableUniteBase::Parcourir(TypeRoutineXi Action, void* Argument) {
  if (!FTable) return false;
  TPositionSauvee Sauvee(*this);
  // The engine's walk goes over the rows present at its start and skips those an action deleted.
  return XiParcourir(FTable, 0, Action, Argument, nullptr, nullptr, false);
}

bool TTableUniteBase::TrouverIdent(int32_t Index, uint32_t DecalageIdent, uint32_t Ident) {
  if (!FTable) return false;
  const uint32_t Avant = XiNumeroCourant(FTable);
  // During a load the rows read are known by slot: the converters' references (a course's subject,
  // weightings, typology) go to their record without a search.
  if (uint32_t Lu = 0; NumeroLuDIdent(Numero(), DecalageIdent, Ident, Lu)) {
    if (Lu != 0 && XiAllerA(FTable, Lu)) return true;
    XiAllerA(FTable, Avant);
    if (Ident != 0) NoterReferenceManquante(Numero());
    return false;
  }
  EcrireLE<uint32_t>(static_cast<uint8_t*>(FTable) + DecalageIdent, Ident);
  XiChercher(FTable, Index);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(FTable, Avant);
  // A load converter that refuses its row after this names a row the base lacks.
  if (Ident != 0) NoterReferenceManquante(Numero());
  return false;
}

uint32_t TTableUniteBase::ChercherIdent(int32_t Index, uint32_t DecalageIdent, uint32_t Ident) {
  // During a load the rows read are known by slot: no search, and the store ends as a search leaves it
  // (back on the current row, reloaded).
  if (uint32_t Lu = 0; FTable && NumeroLuDIdent(Numero(), DecalageIdent, Ident, Lu)) {
    XiAllerA(FTable, XiNumeroCourant(FTable));
    if (Lu == 0 && Ident != 0) NoterReferenceManquante(Numero());
    return Lu;
  }
  TPositionSauvee Sauvee(*this);
  return TrouverIdent(Index, DecalageIdent, Ident) ? XiNumeroCourant(FTable) : 0;
}

int32_t TTableUniteBase::IdentDe(uint32_t Enregistrement, uint32_t DecalageIdent) {
  if (!FTable || Enregistrement == 0) return 0;
  TPositionSauvee Sauvee(*this);
  return XiAllerA(FTable, Enregistrement) ? LireLE<int32_t>(static_cast<const uint8_t*>(FTable) + DecalageIdent) : 0;
}

bool TTableUniteBase::ImageDisqueLibre(int32_t Operation) {
  DescripteurFichierTable* D = DescripteurTable(Numero());
  if (!D || EstInscriptionReservee(*D) || !D->ConvertirEcriture || !D->Tampon) return false;
  // The save converter stamps the identifier it is given: the row's own, so that nothing changes.
  const uint32_t Ident = LireLE<uint32_t>(static_cast<const uint8_t*>(FTable) + D->DecalageIdent);
  std::memset(D->Tampon, 0, D->TailleLigne);
  D->ConvertirEcriture(FTable, D->Tampon, Ident, Operation);
  return std::all_of(D->Tampon, D->Tampon + D->TailleLigne, [](uint8_t Octet) { return Octet == 0xFF; });
}

bool TTableUniteBase::Inserer() {
  // A refused insert leaves the rows as the load read them: the default rows a post-load routine
  // tries again are refused as duplicates, and the tables read after it keep finding references
  // by slot.
  if (!FTable || ImageDisqueLibre(OperationInsertion) || !XiInserer(FTable)) return false;
  OublierNumerosLus(Numero());
  EcrireModificationLigne(OperationInsertion, Numero(), 0);
  MarquerBaseModifiee();
  return true;
}

bool TTableUniteBase::Modifier(uint32_t Ident) {
  OublierNumerosLus(Numero());
  if (!FTable) return false;
  if (ImageDisqueLibre(OperationModification) || !XiModifier(FTable)) {
    XiAllerA(FTable, XiNumeroCourant(FTable));
    return false;
  }
  EcrireModificationLigne(OperationModification, Numero(), Ident);
  MarquerBaseModifiee();
  return true;
}

bool TTableUniteBase::Supprimer(uint32_t Ident) {
  OublierNumerosLus(Numero());
  if (!FTable || XiNumeroCourant(FTable) == 0) return false;
  EcrireModificationLigne(OperationSuppression, Numero(), Ident);
  if (!XiSupprimer(FTable)) return false;
  MarquerBaseModifiee();
  return true;
}

void TTableUniteBase::RepondreCreation(CodeCommandeModification Code, bool Succes) const {
  std::array<uint8_t, 4> Ident{};
  if (Succes && FTable) std::memcpy(Ident.data(), FTable, Ident.size());
  RepondreRequete(Code, Succes ? 1 : 0, Ident, false);
}

int32_t TTableUniteBase::Inscrire(TypeInscriptionTable Inscription) {
  Inscription.Table = &FTable;
  const int32_t Numero = InscrireTable(Inscription);
  NumerosFichiersTables[static_cast<size_t>(FCodeTable)] = Numero;
  return Numero;
}

int32_t TTableUniteBase::Inscrire(const char* Extension, uint8_t* Tampon, uint32_t TailleLigne,
                                  TypeConvertirLecture Lire, TypeConvertirEcriture Ecrire,
                                  TypeCompleterApresLecture Completer, TypeTrouver Trouver) {
  return Inscrire(Extension, Tampon, TailleLigne, Lire, Ecrire, Completer, Trouver,
                  std::span<const TypeDispositionAncienne>());
}

int32_t TTableUniteBase::Inscrire(const char* Extension, uint8_t* Tampon, uint32_t TailleLigne,
                                  TypeConvertirLecture Lire, TypeConvertirEcriture Ecrire,
                                  TypeCompleterApresLecture Completer, TypeTrouver Trouver,
                                  std::span<const TypeDispositionAncienne> Anciennes) {
  TypeInscriptionTable I;
  I.Tampon = Tampon;
  I.TailleLigne = TailleLigne;
  I.Extension = Extension;
  I.ConvertirLecture = Lire;
  I.ConvertirEcriture = Ecrire;
  I.CompleterApresLecture = Completer;
  I.Trouver = Trouver;
  return Inscrire(std::move(I), Anciennes);
}

int32_t TTableUniteBase::Inscrire(TypeInscriptionTable Inscription, std::span<const TypeDispositionAncienne> Anciennes,
                                  size_t* Choisie) {
  std::vector<TypeBorneVersion> Bornes;
  Bornes.reserve(Anciennes.size());
  for (const TypeDispositionAncienne& A : Anciennes) Bornes.push_back(A.Borne);
  const size_t Position = ChoisirDisposition(Bornes);
  if (Position < Anciennes.size()) {
    Inscription.TailleLigne = Anciennes[Position].TailleLigne;
    Inscription.ConvertirLecture = Anciennes[Position].ConvertirLecture;
  }
  if (Choisie) *Choisie = Position;
  return Inscrire(std::move(Inscription));
}

bool CompleterTableApresLecture(void (*CreerParDefaut)()) {
  if (!FusionEnCours) CreerParDefaut();
  return false;
}

bool ReporterReferences(TypeReporterReferences Reporter, bool (*Nommee)(uint32_t), uint32_t Supprimee,
                        uint32_t Remplacante) {
  if (!Nommee(Supprimee)) return true;
  if (!Reporter) return false;
  // The deletion is refused when some row keeps naming the record: the rows moved go back, so that a
  // refused request changes nothing.
  TPointReprise Avant;
  Reporter(Supprimee, Remplacante);
  if (!Nommee(Supprimee)) return true;
  Avant.Revenir();
  return false;
}

std::vector<int32_t> SupprimerEnsemble(TTableUniteBase& Table, CodeCommandeModification Code, TypeTrouver Trouver,
                                       const std::vector<int32_t>& Idents, bool (*Supprimer)()) {
  std::vector<int32_t> Absents;
  if (Idents.empty()) return Absents;
  EmpilerCommande(Code);
  for (const int32_t Ident : Idents)
    if (!Table.AppliquerDIdent(Trouver, static_cast<uint32_t>(Ident), [Supprimer] {
          Supprimer();
          return true;
        }))
      Absents.push_back(Ident);
  RepondreEnsemble(Code, Absents);
  DepilerCommande();
  return Absents;
}

void RepondreEnsemble(CodeCommandeModification Code, const std::vector<int32_t>& Idents) {
  RepondreRequete(Code, 1, OctetsEnsemble(Idents), false);
}

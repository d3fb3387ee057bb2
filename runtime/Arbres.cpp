/*
 * Keeps an owning tree in step with its parent pointers, streams it, and hands parentless
 * temporary nodes to the collector. A link is stored twice, in the parent's FEnfants and in the
 * child's FParent, so attaching and detaching change both. They do so through the virtual
 * SetParent, which is how a TArbreTemporaire learns that it has gained or lost a parent. Reading
 * rebuilds a subtree with the same AjouterEnfant that callers use, and TErreur puts its message in
 * front of that tree form.
 */
#include "runtime/Arbres.h"

#include <typeinfo>

#include "runtime/RamasseMiettes.h"
#include "runtime/Unites.h"
#include "runtime/Visiteurs.h"

namespace {

// The least a child takes in a stream: a null object, the string "NIL".
constexpr int64_t TailleMinimaleEnfant = 4 + 3;

}  // namespace

// --- TArbre --------------------------------------------------------------------------------------

TArbre::~TArbre() {
  // The parent's list owns this node, so it must drop the pointer or it would free the node a
  // second time.
  if (FParent) FParent->FEnfants.Extraire(this);
  // The children are freed with the list: they must not look for themselves in it.
  for (int32_t i = 0; i < FEnfants.Nombre(); ++i) Enfant(i)->FParent = nullptr;
}

// Lire expects this same order: the count, then the children.
void TArbre::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  Formatter.EcrireEntier(NombreEnfants());
  for (int32_t i = 0; i < NombreEnfants(); ++i) Formatter.EcrireObjet(Enfant(i), Parametre);
}

void TArbre::Lire(IFormatter& Formatter, const TClasse*) {
  // FParent is cleared directly, not through SetParent, which would hand dying temporary nodes to
  // the collector. Without this step each child's destructor would call Extraire on the list that
  // is being emptied.
  for (int32_t i = 0; i < FEnfants.Nombre(); ++i) Enfant(i)->FParent = nullptr;
  FEnfants.Vider();
  int32_t Nombre = 0;
  const int32_t Lus = Formatter.LireEntier(Nombre);
  // Checked before the loop so that a corrupt count builds nothing. With 20 bytes left the limit
  // is 20 / 7 = 2, so a count of 3 is refused.
  if (Lus != 4 || Nombre < 0 || Nombre > Formatter.Restant() / TailleMinimaleEnfant)
    throw EErreurLectureFlux("Erreur de lecture du flux : nombre d'enfants invalide (" +
                             std::to_string(Nombre) + ")");
  for (int32_t i = 0; i < Nombre; ++i) {
    // The unique_ptr frees an object of the wrong class when the cast throws; children attached
    // before it stay in the tree.
    std::unique_ptr<TObjetInterfacable> Objet = Formatter.LireObjet();
    if (!Objet) continue;
    auto* Noeud = dynamic_cast<TArbre*>(Objet.get());
    if (!Noeud) throw std::bad_cast();
    Objet.release();
    AjouterEnfant(Noeud);
  }
}

// Sets only the pointer; the caller must update the children's list itself.
void TArbre::SetParent(TArbre* Parent) {
  FParent = Parent;
}

// With R holding A and A holding B, B->AjouterEnfant(A) detaches B, appends it to R, takes A out
// of R and puts A under B, giving R, B, A.
int32_t TArbre::AjouterEnfant(TArbre* Enfant) {
  if (!Enfant || Enfant == this || Enfant->FParent == this) return -1;
  if (Enfant->ContientNoeud(this)) {
    // Enfant is an ancestor: this node takes its place, so that no cycle arises.
    if (FParent) FParent->RetirerEnfant(this);
    if (Enfant->FParent) Enfant->FParent->AjouterEnfant(this);
  }
  // Detaching hands a temporary node to the collector for a moment; SetParent just below takes it
  // out again.
  if (Enfant->FParent) Enfant->FParent->RetirerEnfant(Enfant);
  Enfant->SetParent(this);
  return FEnfants.Ajouter(Enfant);
}

bool TArbre::RetirerEnfant(TArbre* Noeud) {
  if (!Noeud || !ContientNoeud(Noeud)) return false;
  // The parent may be a deeper node than this one, since the whole subtree is accepted. A root
  // passed to itself changes nothing and still answers true.
  if (TArbre* Parent = Noeud->FParent) {
    Parent->FEnfants.Extraire(Noeud);
    Noeud->SetParent(nullptr);
  }
  return true;
}

int32_t TArbre::AttacherA(TArbre* Parent) {
  return Parent ? Parent->AjouterEnfant(this) : -1;
}

int32_t TArbre::PourChaqueEnfant(TCustomTraiterInstance& Visiteur) {
  for (int32_t i = 0; i < NombreEnfants(); ++i)
    if (const int32_t Resultat = Visiteur.Traiter(Enfant(i))) return Resultat;
  return 0;
}

// Climbs from Noeud to its root, so the cost is the depth and not the size of the subtree. It ends
// because the tree has no cycle; a null Noeud gives false.
bool TArbre::ContientNoeud(const TArbre* Noeud) const {
  for (const TArbre* Ancetre = Noeud; Ancetre; Ancetre = Ancetre->FParent)
    if (Ancetre == this) return true;
  return false;
}

std::string TArbre::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  std::string Texte;
  for (int32_t i = 0; i < NombreEnfants(); ++i) Texte += Enfant(i)->Tracer(Complet, Traceur);
  return Texte;
}

std::string TArbre::Decrire() const {
  return Tracer(false, nullptr);
}

// --- TArbreTemporaire ----------------------------------------------------------------------------

TArbreTemporaire::TArbreTemporaire() {
  EnregistrerTemporaire();
}

// A node freed by its owner while registered would otherwise leave the collector with a dangling
// pointer.
TArbreTemporaire::~TArbreTemporaire() {
  DesenregistrerTemporaire();
}

// The base class calls this from AjouterEnfant and RetirerEnfant, so registration follows
// attachment without further calls.
void TArbreTemporaire::SetParent(TArbre* Parent) {
  if (Parent)
    DesenregistrerTemporaire();
  else
    EnregistrerTemporaire();
  TArbre::SetParent(Parent);
}

void TArbreTemporaire::EnregistrerTemporaire() {
  TRamasseMiettes::Enregistrer(this);
}

void TArbreTemporaire::DesenregistrerTemporaire() {
  TRamasseMiettes::Desenregistrer(this);
}

bool TArbreTemporaire::EstTemporaire() const {
  return TRamasseMiettes::EstEnregistre(this);
}

// --- TErreur -------------------------------------------------------------------------------------

TErreur::TErreur(std::string_view Message) : FMessage(Message.empty() ? "Erreur globale" : Message) {}

void TErreur::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  Formatter.EcrireChaine(FMessage);
  TArbreTemporaire::Ecrire(Formatter, Parametre);
}

// Must read in the order of Ecrire, message first.
void TErreur::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  Formatter.LireChaine(FMessage);
  TArbreTemporaire::Lire(Formatter, Parametre);
}

// Traceur is used directly, so it must not be null here.
std::string TErreur::TracerProprietes(TCustomTraceur* Traceur) const {
  return TArbreTemporaire::TracerProprietes(Traceur) + Traceur->TracerValeur("Message", FMessage);
}

void InitialiserUniteArbres() {
  TracerModule("Initialisation du module Arbres.");
  EnregistrerInterface<ITemporaire>();
  EnregistrerClasseSerialisable<TArbre>();
  EnregistrerClasseSerialisable<TArbreTemporaire>();
  EnregistrerClasseSerialisable<TErreur>();
}

void FinaliserUniteArbres() {
  TracerModule("Finalisation du module Arbres.");
}

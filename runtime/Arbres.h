// Trees and error trees.
//
// Operations report failures by returning error trees: a `TErreur` carries a message and holds the
// errors that caused it as children, so that an operation over many elements gathers every
// element's failure under one node. Errors cross the network inside answers (they are serialisable)
// and describe themselves (they are traceable).
//
// A node owns its children; a node always has at most one parent and a tree never holds a cycle:
// attaching a node moves it out of its former tree, and attaching an ancestor under its descendant
// first lifts the descendant into the ancestor's place. Freeing a node frees its subtree and takes it
// out of its parent's children.
//
// A `TArbreTemporaire` is handed to the collector of temporary objects whenever it has no parent, so
// an error that nobody attaches or keeps is freed at the next turn of the message loop: attaching it
// takes it out of the collector, detaching it hands it back. Whoever keeps a root error takes it out
// (`DesenregistrerTemporaire`) and then owns it. Nodes read from a stream are built by their class's
// factory, which does not hand them to the collector: their reader owns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Objet.h"
#include "runtime/Serialisation.h"
#include "runtime/Tracable.h"

class TCustomTraiterInstance;

// A serialisable, traceable tree node. Main thread only.
class TArbre : public TCustomSerializable, public _TDELEGUE_TRACABLE_<TArbre> {
  KY_CLASSE(TArbre, TCustomSerializable)
 public:
  TArbre() = default;
  // Takes the node out of its parent's children, then frees its subtree.
  ~TArbre() override;

  // Int32 number of children, then each child in the object form, with Parametre as its format.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Frees the children, reads the count and that many objects, each attached by AjouterEnfant. A
  // count below 0 or beyond what the stream can hold raises EErreurLectureFlux; a child that is not
  // a tree node raises std::bad_cast; a null child is skipped.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

  virtual void SetParent(TArbre* Parent);
  // Attaches Enfant as the last child and answers its position; -1, and nothing changed, when
  // Enfant is null, this node itself, or already a child of this node. When Enfant is an ancestor of
  // this node, this node first leaves its parent for Enfant's parent (or becomes a root).
  virtual int32_t AjouterEnfant(TArbre* Enfant);
  // When Noeud is this node or lies in its subtree: takes it out of its parent's children (without
  // freeing it) and it becomes a root. Answers whether Noeud lay in the subtree.
  virtual bool RetirerEnfant(TArbre* Noeud);

  // Parent->AjouterEnfant(this); -1 when Parent is null.
  int32_t AttacherA(TArbre* Parent);
  // Visiteur's Traiter on each direct child in order, until one answers other than 0; answers that
  // value, or 0.
  int32_t PourChaqueEnfant(TCustomTraiterInstance& Visiteur);
  // True when Noeud is this node or lies anywhere in its subtree.
  bool ContientNoeud(const TArbre* Noeud) const;

  TArbre* Parent() const { return FParent; }
  int32_t NombreEnfants() const { return FEnfants.Nombre(); }
  // The child at a position below NombreEnfants().
  TArbre* Enfant(int32_t Position) const { return static_cast<TArbre*>(FEnfants.Element(Position)); }

  // The Tracer text of each child in order.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;
  // Tracer(False, default tracer).
  std::string Decrire() const override;

 private:
  TListeObjetsInterfacable FEnfants{true};
  TArbre* FParent = nullptr;
};

// The temporary-object interface: objects that the collector of temporary objects may free.
class ITemporaire : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{397ECA05-205C-468F-B884-4B81E979DA40}");

  // Hands the object to the collector, which frees it at the next turn of the message loop.
  virtual void EnregistrerTemporaire() = 0;
  // Takes it out of the collector: whoever holds it now frees it.
  virtual void DesenregistrerTemporaire() = 0;
  // True while the collector holds it.
  virtual bool EstTemporaire() const = 0;

 protected:
  ~ITemporaire() = default;
};

// Tag of the constructors that factories use to build an object read from a stream: it is not handed
// to the collector, its reader owns it.
struct TypeSansRamasseMiettes {
  explicit TypeSansRamasseMiettes() = default;
};
inline constexpr TypeSansRamasseMiettes SansRamasseMiettes{};

// The factory of a class T built by `T(SansRamasseMiettes)`, for KY_CLASSE_FABRIQUE.
template <class T>
TObjetInterfacable* FabriqueSansRamasseMiettes() {
  return new T(SansRamasseMiettes);
}

// A tree node held by the collector while it has no parent.
class TArbreTemporaire : public TArbre, public ITemporaire {
  KY_CLASSE_FABRIQUE(TArbreTemporaire, TArbre, &FabriqueSansRamasseMiettes<TArbreTemporaire>)
 public:
  // A root handed to the collector.
  TArbreTemporaire();
  // A root that is not.
  explicit TArbreTemporaire(TypeSansRamasseMiettes) {}
  // Leaves the collector.
  ~TArbreTemporaire() override;

  // Hands the node to the collector when Parent is null, takes it out otherwise; then sets Parent.
  void SetParent(TArbre* Parent) override;

  void EnregistrerTemporaire() override;
  void DesenregistrerTemporaire() override;
  bool EstTemporaire() const override;
};

// An error: a message and the errors that caused it.
class TErreur : public TArbreTemporaire {
  KY_CLASSE_FABRIQUE(TErreur, TArbreTemporaire, &FabriqueSansRamasseMiettes<TErreur>)
 public:
  // A root error handed to the collector; an empty message gives "Erreur globale".
  explicit TErreur(std::string_view Message = {});
  // An error with an empty message, not handed to the collector (read from a stream).
  explicit TErreur(TypeSansRamasseMiettes) : TArbreTemporaire(SansRamasseMiettes) {}

  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string Message) { FMessage = std::move(Message); }

  // The message as a string, then the tree.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;
  // The line "Message = " and the message.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;

 private:
  std::string FMessage;
};

void InitialiserUniteArbres();
void FinaliserUniteArbres();

// Network orders: commands sent from one client/server component to another as serialisable
// objects.
//
// The sender fills the order's published parameters and writes it in request mode; the receiver
// recreates it from its class name (only an allowed class, see OrdresAutorises.h), executes it with a
// behaviour and writes it back in answer mode with its error tree; the sender reads the answer into
// the same order. Which parameters travel in which mode, and with which format class, each parameter
// knows (`TParametrePublieReseau::ChoisirModes`): by default every parameter travels in request mode
// only, plainly; an order class changes that in its CreerListeParametres.
//
// Request mode: for each parameter of the list, in the order of the class's published properties,
// those that travel in request mode, each written by its typed value's own serialisation (the
// value's name, index and collectable flag, then the value) with the mode's format class as the
// value's format. Answer mode: likewise for answer mode, then the error tree as an object (nil
// when none). The class name travels beside these bytes, in the message.
//
// Behaviours (`TComportementCS` and descendants) are used through their class: `Traiter` makes a
// throw-away instance and asks it to execute the order. Errors are trees (`TErreur`): a tree an
// order keeps (its error tree) belongs to the order; any other tree returned is a new root held by
// the collector of temporary objects.
#pragma once

#include <cstdint>
#include <memory>

#include "containers/Associations.h"
#include "network/InterfacesReseau.h"
#include "network/Serialisable.h"
#include "runtime/Arbres.h"
#include "runtime/ChainesRessources.h"

struct ComparaisonsClasseClasse {
  static int ComparerCles(const TClasse* A, const TClasse* B) { return ComparerAdresses(A, B); }
  static int ComparerValeurs(const TClasse* A, const TClasse* B) { return ComparerAdresses(A, B); }
};

extern template class _TEMPLATE_ASSOC<const TClasse*, const TClasse*, ComparaisonsClasseClasse>;

// Classes to classes, unique keys. The null value is the root class, so that null is a value like
// any other (a mode without format class).
class TAssociationClasseClasse
    : public _TEMPLATE_ASSOC<const TClasse*, const TClasse*, ComparaisonsClasseClasse> {
  KY_CLASSE(TAssociationClasseClasse, TObjetInterfacable)
 public:
  TAssociationClasseClasse() : _TEMPLATE_ASSOC(&ClasseDe<TObjetInterfacable>(), true, false, false) {}
  // True when Cle is present; Valeur is then its value.
  bool Chercher(const TClasse* Cle, const TClasse*& Valeur) const;
};

// The modes a parameter travels in.
enum TypeModeParametre : uint8_t { MP_Requete = 1, MP_Reponse = 2, MP_RequeteEtReponse = 3 };

// A published parameter of a network order: its modes map a mode (the class TFSModeRequete or
// TFSModeReponse, or null for the plain form) to the format class of its value in that mode.
class TParametrePublieReseau : public TParametrePublie,
                               public ISerialisationRequete,
                               public ISerialisationReponse,
                               public IObjetParReference,
                               public IContenuObjet {
  KY_CLASSE(TParametrePublieReseau, TParametrePublie)
 public:
  // Only the plain form (key null, no format class).
  TParametrePublieReseau();
  ~TParametrePublieReseau() override;

  // MP_Requete: request mode with Format, not answer mode; MP_Reponse the reverse; both: both
  // modes with Format. The plain form stays.
  void ChoisirModes(TypeModeParametre Mode, const TClasse* Format);
  // True when the parameter travels in the mode (a key); Format is then its format class.
  bool Voyage(const TClasse* Mode, const TClasse*& Format) const;

  // The TParametrePublie form, only when Parametre is one of the keys.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

  // The value with the request mode's format, when the parameter travels in request mode.
  void EcrireRequete(IFormatter& Formatter) override;
  void LireRequete(IFormatter& Formatter) override;
  // Likewise for answer mode.
  void EcrireReponse(IFormatter& Formatter) override;
  void LireReponse(IFormatter& Formatter) override;
  // The value with the format TFSObjetParReference.
  void EcrireReference(IFormatter& Formatter) override;
  void LireReference(IFormatter& Formatter) override;
  // The value plainly.
  void EcrireContenu(IFormatter& Formatter) override;
  void LireContenu(IFormatter& Formatter) override;

 private:
  void EcrireValeur(IFormatter& Formatter, const TClasse* Mode);
  void LireValeur(IFormatter& Formatter, const TClasse* Mode);

  std::unique_ptr<TAssociationClasseClasse> FModes;
};

// The TParametrePublieReseau of every published property of an order's class.
class TListeParametresPubliesReseau : public TListeParametresPublies {
  KY_CLASSE(TListeParametresPubliesReseau, TListeParametresPublies)
 public:
  TListeParametresPubliesReseau() = default;
  explicit TListeParametresPubliesReseau(const TClasse* Classe);

  TParametrePublieReseau* ParametreReseau(int32_t Position) const;
  // Every parameter's request-mode (answer-mode) write or read, in list order.
  void EcrireRequete(IFormatter& Formatter) const;
  void LireRequete(IFormatter& Formatter) const;
  void EcrireReponse(IFormatter& Formatter) const;
  void LireReponse(IFormatter& Formatter) const;

 private:
  template <class I>
  void PourChaqueParametre(void (I::*Operation)(IFormatter&), IFormatter& Formatter) const;
};

// The base of every network order: published parameters, an error tree and the interlocutors the
// default behaviour gives it to.
class TOrdreReseau : public TSerializable,
                     public IExecutableLocal,
                     public ITraitementParDefaut,
                     public ISerialisationReponse,
                     public ISerialisationRequete {
  KY_CLASSE(TOrdreReseau, TSerializable)
 public:
  TOrdreReseau();
  ~TOrdreReseau() override;

  // With a format class (TFSModeRequete, TFSModeReponse...), what that format writes; without, the
  // TSerializable form, whose values read back go into the order's own list (with its modes).
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

  // What the order does where it is executed; answers a new root error or null.
  virtual TErreur* Executer() = 0;
  // The parameters of request mode.
  void EcrireRequete(IFormatter& Formatter) override;
  // Reads them (the list is built first when missing); the order becomes collectable (flag only:
  // an order read belongs to its reader).
  void LireRequete(IFormatter& Formatter) override;
  // The parameters of answer mode, then the error tree as an object.
  void EcrireReponse(IFormatter& Formatter) override;
  // Reads them; the tree read replaces (and frees) the order's error tree. EErreurLectureFlux when
  // the object read in place of the tree is not an error.
  void LireReponse(IFormatter& Formatter) override;

  // Comportement->Executer(*this); null means TComportementOrdreParDefaut. Throws std::logic_error
  // when Comportement is not an instantiable behaviour class.
  TErreur* Traiter(const TClasse* Comportement = nullptr);
  // Gives the order to each interlocutor in turn; each error is attached, in order, as a child of
  // one new error "TOrdreReseau.TraiterParDefaut" made at the first. Answers that tree or null.
  TErreur* TraiterParDefaut() override;
  // The order's error tree := Executer(). Answers it.
  TErreur* ExecuterLocalement(TObjetInterfacable& Ordre) override;

  // The error tree, owned by the order; null on success.
  TErreur* Erreur() const { return FErreur.get(); }
  // Replaces the error tree (the old one is freed); a root error leaves the collector for the order.
  void SetErreur(TErreur* Erreur);

  // The interlocutors, not owned; each must outlive its place in the list.
  void AjouterInterlocuteur(TObjetInterfacable* Interlocuteur);
  void RetirerInterlocuteur(TObjetInterfacable* Interlocuteur);
  int32_t NombreInterlocuteurs() const { return FInterlocuteurs.Nombre(); }

  TListeParametresPubliesReseau& ListeParametresReseau();

 protected:
  // A TListeParametresPubliesReseau of the class's properties, each in request mode without format.
  std::unique_ptr<TListeParametresPublies> CreerListeParametres() override;

 private:
  std::unique_ptr<TErreur> FErreur;
  TListeObjetsInterfacable FInterlocuteurs{false};
};

// A behaviour: how an order is executed. Used through its class.
class TComportementCS : public TObjetInterfacable {
  KY_CLASSE(TComportementCS, TObjetInterfacable)
 public:
  // Here: the error of a behaviour the order does not implement.
  virtual TErreur* Executer(TObjetInterfacable& Ordre);

 protected:
  // A new error "Le comportement client serveur <behaviour> n'est pas implémenté par la classe
  // <order>".
  TErreur* NonImplemente(const TObjetInterfacable& Ordre) const;
};

// Executes the order here, when it implements IExecutableLocal.
class TComportementLocal : public TComportementCS {
  KY_CLASSE(TComportementLocal, TComportementCS)
 public:
  TErreur* Executer(TObjetInterfacable& Ordre) override;
};

// Gives the order to its interlocutors, when it implements ITraitementParDefaut.
class TComportementOrdreParDefaut : public TComportementCS {
  KY_CLASSE(TComportementOrdreParDefaut, TComportementCS)
 public:
  TErreur* Executer(TObjetInterfacable& Ordre) override;
};

// "Le comportement client serveur %s n'est pas implémenté par la classe %s" (behaviour, order).
extern TypeChaineRessource OrdreReseau_RS_ComportementNonImplemente_SS;

// Registers TListeParametresPubliesReseau by class name and the unit's resource string.
void InitialiserUniteOrdreReseau();
void FinaliserUniteOrdreReseau();

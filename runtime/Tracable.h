// Tracing of objects: any object of the model describes itself as indented text, for diagnostics.
//
// A tracer (`TCustomTraceur`) formats lines (indentation by depth, optional number and timestamp),
// appends each to its stream and hands it back to the caller, who concatenates the lines of one
// trace. A traceable object (`ITracable`) produces its own lines: a block named after its class, one
// line "Libelle = Valeur" per property one level deeper, then the blocks of the objects it holds.
// With the default settings an object holding one other traces as
//
//   TNoeud\r\n
//     Nom = racine\r\n
//     TNoeud\r\n
//       Nom = feuille\r\n
//
// Classes of the object model's main line derive from `TCustomTracable`. A class that already has
// another base (a serialisable tree, an array) becomes traceable by also deriving from
// `_TDELEGUE_TRACABLE_<Itself>`, which holds the `Tracable` flag and the class block, and overrides
// the operations it needs: the object is then itself traceable, and `Interroger<ITracable>` finds it.
//
// Traces are built on demand only. The in-memory tracer (the default one among them) keeps a bounded
// amount of its most recent text, so a long-running server that traces now and then does not grow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/Classes.h"
#include "runtime/Flux.h"
#include "runtime/Objet.h"

// Block tags: an object, an array element, a typed value.
inline constexpr std::string_view BaliseClasse = "classe";
inline constexpr std::string_view BaliseElement = "Element";
inline constexpr std::string_view BaliseParametre = "Parametre";

// Formats trace lines and appends them to its stream. Main thread only.
class TCustomTraceur : public TObjetInterfacable {
  KY_CLASSE(TCustomTraceur, TObjetInterfacable)
 public:
  // What an in-memory tracer keeps at most, by default.
  static constexpr size_t TailleMemoireParDefaut = 1024 * 1024;

  // Called with the tracer and each finished line.
  using TypeSurTrace = std::function<void(TCustomTraceur& Emetteur, const std::string& Ligne)>;

  // A tracer writing to the file NomFichier, created or emptied (throws EErreurFluxFichier when it
  // cannot be); an empty name gives an in-memory stream.
  explicit TCustomTraceur(const std::string& NomFichier = "");

  // The line Nom; Balise is not used by this tracer.
  virtual std::string OuvrirBloc(std::string_view Balise, std::string_view Nom);
  // The formatted line: nothing (and nothing counted or written) when inactive or Ligne is empty;
  // else the number "[ %5d ] " when AvecNumero, the time "dd/mm/yy hh:nn:ss | " when AvecDate,
  // Niveau x Indentation spaces, Ligne, CR LF. The line is written to the stream, then handed to
  // SurTrace.
  virtual std::string TracerLigne(std::string_view Ligne);
  // The line made by printf-style formatting.
  virtual std::string TracerFormat(const char* Format, ...) __attribute__((format(printf, 2, 3)));
  // Nothing.
  virtual std::string FermerBloc(std::string_view Balise);
  // The line Libelle + " = " + Valeur.
  virtual std::string TracerValeur(std::string_view Libelle, std::string_view Valeur);

  bool Actif() const { return FActif; }
  void SetActif(bool Valeur) { FActif = Valeur; }
  int32_t Niveau() const { return FNiveau; }
  // Sets the depth; a negative value gives 0.
  void SetNiveau(int32_t Niveau) { FNiveau = Niveau < 0 ? 0 : Niveau; }
  int32_t Indentation() const { return FIndentation; }
  void SetIndentation(int32_t Valeur) { FIndentation = Valeur < 0 ? 0 : Valeur; }
  // Lines produced so far.
  int32_t Compteur() const { return FCompteur; }
  bool AvecNumero() const { return FAvecNumero; }
  void SetAvecNumero(bool Valeur) { FAvecNumero = Valeur; }
  bool AvecDate() const { return FAvecDate; }
  void SetAvecDate(bool Valeur) { FAvecDate = Valeur; }
  void SetSurTrace(TypeSurTrace SurTrace) { FSurTrace = std::move(SurTrace); }
  TFlux& Flux() { return *FFlux; }
  // The bytes an in-memory stream keeps at most: past it, the oldest lines are dropped until half
  // of it is left. 0 lifts the bound. Without effect on a file.
  size_t TailleMemoireMax() const { return FTailleMemoireMax; }
  void SetTailleMemoireMax(size_t Taille) { FTailleMemoireMax = Taille; }

 private:
  void Ajouter(const std::string& Texte);

  bool FActif = true;
  int32_t FNiveau = 0;
  int32_t FIndentation = 2;
  std::unique_ptr<TFlux> FFlux;
  int32_t FCompteur = 0;
  bool FAvecNumero = false;
  bool FAvecDate = false;
  TypeSurTrace FSurTrace;
  size_t FTailleMemoireMax = TailleMemoireParDefaut;
};

// Owns the default tracer; never instantiated.
class TTraceurParDefaut : public TClasseFinalisable {
  KY_CLASSE(TTraceurParDefaut, TClasseFinalisable)
 public:
  // Frees the default tracer; the next use creates a new one.
  static void Finaliser();
};

// The default tracer, an in-memory one created on first use and freed with the finalisable classes.
// Used by every trace given a null tracer.
TCustomTraceur* TraceurParDefaut();

// The traceable interface. The trace operations hand the tracer (null: the default one) down to the
// objects they trace; Complet is handed down too and otherwise unused here.
class ITracable : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{454F9B8B-6D59-4B4D-A0D5-0B40AFB5F880}");

  // While False, Tracer gives the empty text.
  virtual bool GetTracable() const = 0;
  virtual void SetTracable(bool Valeur) = 0;
  // The lines of the object's own properties (TracerValeur), at the tracer's current depth.
  virtual std::string TracerProprietes(TCustomTraceur* Traceur) const = 0;
  // The blocks of the objects it holds, each one's Tracer in order.
  virtual std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const = 0;
  // The class block: its name, then properties and content one level deeper (TracerBlocClasse).
  virtual std::string Tracer(bool Complet, TCustomTraceur* Traceur) const = 0;
  // A description of the object; empty unless the class describes itself.
  virtual std::string Decrire() const = 0;

 protected:
  ~ITracable() = default;
};

// The class block of an object named NomClasse: empty when the object is not traceable; else, with
// the tracer (null: the default one), OuvrirBloc("classe", NomClasse), then the object's properties
// and content one level deeper, then FermerBloc("classe"). The tracer's depth is restored even when
// an exception leaves the trace.
std::string TracerBlocClasse(std::string_view NomClasse, const ITracable& Objet, bool Complet,
                             TCustomTraceur* Traceur);

// The traceable interface for a class Proprietaire that has a base of its own: Proprietaire derives
// from it (as well as from its own base) and overrides what it traces. Proprietaire must be a
// TObjetInterfacable, whose class name opens the block.
template <class Proprietaire>
class _TDELEGUE_TRACABLE_ : public virtual ITracable {
 public:
  bool GetTracable() const override { return FTracable; }
  void SetTracable(bool Valeur) override { FTracable = Valeur; }
  // Nothing.
  std::string TracerProprietes(TCustomTraceur*) const override { return {}; }
  // Nothing.
  std::string TracerContenu(bool, TCustomTraceur*) const override { return {}; }
  std::string Tracer(bool Complet, TCustomTraceur* Traceur) const override {
    return TracerBlocClasse(static_cast<const Proprietaire&>(*this).NomClasse(), *this, Complet, Traceur);
  }
  // Nothing; classes that describe themselves answer Tracer(False, null) when traceable.
  std::string Decrire() const override { return {}; }

 protected:
  ~_TDELEGUE_TRACABLE_() = default;

 private:
  bool FTracable = true;
};

// The base of the traceable classes of the object model's main line.
class TCustomTracable : public TObjetInterfacable, public _TDELEGUE_TRACABLE_<TCustomTracable> {
  KY_CLASSE(TCustomTracable, TObjetInterfacable)
 public:
  // Instance's Tracer(Complet, Traceur) when it is traceable; the empty text otherwise (null too).
  static std::string TracerObjet(const TObjetInterfacable* Instance, bool Complet, TCustomTraceur* Traceur);
};

// An option set's text: "[", the runs of consecutive members, "]". Bit i of Membres stands for
// Noms[i] (at most 64 names); a run of one is its name, a longer run "first..last"; runs are
// separated by ",". The empty set gives "[]".
std::string OptionsEnTexte(std::span<const std::string_view> Noms, uint64_t Membres);

// "True" or "False", as Booleans are traced.
inline std::string_view BooleenEnTexte(bool Valeur) {
  return Valeur ? "True" : "False";
}

void InitialiserUniteTracable();
void FinaliserUniteTracable();

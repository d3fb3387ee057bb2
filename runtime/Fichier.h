// The file component: the folder, name and state flags of one document file of the application (the
// global form holds one per kind of document), each change told to whoever listens.
//
// The component opens nothing: it is what the windows show and what the code that loads and saves
// the document keeps up to date. Its events fire after the new value is stored and only on a real
// change, so a listener may read the component and change it again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// One document file. Main thread only; not copyable (listeners receive its address).
class TFichier {
 public:
  // A notification: the component that changed.
  using TypeNotification = std::function<void(TFichier* Emetteur)>;

  // No folder, an empty name, every flag False.
  TFichier() = default;
  TFichier(const TFichier&) = delete;
  TFichier& operator=(const TFichier&) = delete;
  // Fires nothing.
  ~TFichier() = default;

  // Consulted only: kept, never notified.
  bool Consulte() const { return FConsulte; }
  void SetConsulte(bool Valeur) { FConsulte = Valeur; }
  // Loaded. On a change: stored, SurCharge; a document unloaded is no longer modified
  // (SetModifie(False), which fires SurModifie when it was).
  bool Charge() const { return FCharge; }
  void SetCharge(bool Valeur);
  // Modified. On a change: stored, SurModifie.
  bool Modifie() const { return FModifie; }
  void SetModifie(bool Valeur);
  // Active. On a change: stored, SurActivation.
  bool Active() const { return FActive; }
  void SetActive(bool Valeur);
  // The folder, without a final separator except in a root ("/", "C:\").
  const std::string& Repertoire() const { return FRepertoire; }
  // Normalises Repertoire (one final "/" or "\" dropped, except from "/", "\", a drive root such as
  // "C:\" or "C:/", and an empty text); when that differs from the stored folder: stored,
  // SurNomFichier. Folders written on Windows keep their "\" and are accepted as they are.
  void SetRepertoire(std::string_view Repertoire);
  // The file name. On a change: stored, SurNomFichier.
  const std::string& NomFichier() const { return FNomFichier; }
  void SetNomFichier(std::string_view NomFichier);

  void SetSurCharge(TypeNotification Evenement) { FSurCharge = std::move(Evenement); }
  void SetSurModifie(TypeNotification Evenement) { FSurModifie = std::move(Evenement); }
  void SetSurActivation(TypeNotification Evenement) { FSurActivation = std::move(Evenement); }
  void SetSurNomFichier(TypeNotification Evenement) { FSurNomFichier = std::move(Evenement); }

 private:
  void Notifier(const TypeNotification& Evenement) {
    if (Evenement) Evenement(this);
  }

  std::string FRepertoire;
  std::string FNomFichier;
  bool FConsulte = false;
  bool FModifie = false;
  bool FActive = false;
  bool FCharge = false;
  TypeNotification FSurCharge;
  TypeNotification FSurModifie;
  TypeNotification FSurActivation;
  TypeNotification FSurNomFichier;
};

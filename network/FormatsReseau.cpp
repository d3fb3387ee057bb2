/*
 * Routes the writing and reading of an object to whichever network interface it implements, looked
 * up at run time. A missing interface means nothing is written or read, so both ends have to
 * support the same ones for the stream to stay in step. The reference formats read into a
 * temporary object merely to learn an identifier, then look for the real object in
 * TGestionnaireIdentificationReseau and check its class.
 */
#include "network/FormatsReseau.h"

#include "containers/CustomArray.h"
#include "network/IdentificationReseau.h"
#include "network/InterfacesReseau.h"
#include "runtime/Unites.h"

namespace {

std::unique_ptr<TObjetInterfacable> CreerInstance(const TClasse& Classe) {
  // A factory that yields nothing ends the read here with an error, so LireNouvelObjet goes on to
  // Lire with a real object.
  std::unique_ptr<TObjetInterfacable> Objet = Classe.Creer();
  if (!Objet) TMethodesLectureFlux::Refuser("classe non instanciable \"" + std::string(Classe.Nom()) + "\"");
  return Objet;
}

}  // namespace

std::unique_ptr<TObjetInterfacable> TFSReseau::LireNouvelObjet(const TClasse& Classe, IFormatter& Formatter) {
  std::unique_ptr<TObjetInterfacable> Objet = CreerInstance(Classe);
  // Lire is virtual, so this one body serves each mode. If it throws, the unique_ptr frees the
  // half-read object.
  Lire(Objet.get(), Formatter);
  return Objet;
}

// --- modes ----------------------------------------------------------------------------------------

void TFSModeRequete::Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<ISerialisationRequete>(Objet)) Interface->EcrireRequete(Formatter);
}

void TFSModeRequete::Lire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<ISerialisationRequete>(Objet)) Interface->LireRequete(Formatter);
}

void TFSModeReponse::Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<ISerialisationReponse>(Objet)) Interface->EcrireReponse(Formatter);
}

void TFSModeReponse::Lire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<ISerialisationReponse>(Objet)) Interface->LireReponse(Formatter);
}

void TFSDeclarationObjet::Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<IDeclarationObjets>(Objet)) Interface->EcrireDeclarations(Formatter);
}

void TFSDeclarationObjet::Lire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<IDeclarationObjets>(Objet)) Interface->LireDeclarations(Formatter);
}

// --- references -----------------------------------------------------------------------------------

void TFSObjetParReference::Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<IObjetParReference>(Objet)) Interface->EcrireReference(Formatter);
}

void TFSObjetParReference::Lire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  if (auto* Interface = Interroger<IObjetParReference>(Objet)) Interface->LireReference(Formatter);
}

std::unique_ptr<TObjetInterfacable> TFSObjetParReference::LireNouvelObjet(const TClasse& Classe,
                                                                          IFormatter& Formatter) {
  // Resoudre is virtual too, so for TFSContenuObjet the content is consumed along with the
  // reference. Its result is dropped because a unique_ptr to it would free an object that the
  // registry still points to.
  Resoudre(Classe, Formatter);
  return nullptr;
}

TypeGUID TFSObjetParReference::LireIdentifiant(const TClasse& Classe, IFormatter& Formatter,
                                               std::unique_ptr<TObjetInterfacable>& Lu) {
  // Creer is called directly rather than through CreerInstance: a class that cannot make an object
  // ends in a zero identifier, not in an error.
  Lu = Classe.Creer();
  // The qualified name bypasses virtual dispatch. A plain Lire on a TFSContenuObjet would also
  // read the content into the temporary, before the object meant to receive it is known.
  TFSObjetParReference::Lire(Lu.get(), Formatter);
  const auto* Identifiable = Interroger<IIdentifiableReseau>(Lu.get());
  return Identifiable ? Identifiable->GetIdentifiantReseau() : TypeGUID{};
}

namespace {

// The registered object of that identifier when it is a Classe.
TObjetInterfacable* TrouverDeClasse(const TypeGUID& Identifiant, const TClasse& Classe) {
  if (IdentifiantNul(Identifiant)) return nullptr;
  TObjetInterfacable* Objet = TGestionnaireIdentificationReseau::Trouver(Identifiant);
  // The identifier comes from the stream and may lead to an object of an unrelated class, which is
  // treated as not found. Descendants of Classe are accepted.
  return Objet && Objet->Classe().HeriteDe(Classe) ? Objet : nullptr;
}

}  // namespace

TObjetInterfacable* TFSObjetParReference::Resoudre(const TClasse& Classe, IFormatter& Formatter) {
  std::unique_ptr<TObjetInterfacable> Lu;
  return TrouverDeClasse(LireIdentifiant(Classe, Formatter, Lu), Classe);
}

void TFSContenuObjet::Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  // The reference has to come first: Resoudre needs the identifier to choose the object that
  // receives the content.
  TFSObjetParReference::Ecrire(Objet, Formatter);
  if (auto* Interface = Interroger<IContenuObjet>(Objet)) Interface->EcrireContenu(Formatter);
}

void TFSContenuObjet::Lire(TObjetInterfacable* Objet, IFormatter& Formatter) {
  // Both parts go into Objet itself with no registry lookup, unlike Resoudre.
  TFSObjetParReference::Lire(Objet, Formatter);
  if (auto* Interface = Interroger<IContenuObjet>(Objet)) Interface->LireContenu(Formatter);
}

TObjetInterfacable* TFSContenuObjet::Resoudre(const TClasse& Classe, IFormatter& Formatter) {
  std::unique_ptr<TObjetInterfacable> Lu;
  TObjetInterfacable* Trouve = TrouverDeClasse(LireIdentifiant(Classe, Formatter, Lu), Classe);
  TObjetInterfacable* Cible = Trouve ? Trouve : Lu.get();
  if (auto* Interface = Interroger<IContenuObjet>(Cible)) Interface->LireContenu(Formatter);
  // Answers Trouve and not Cible, since the temporary in Lu is freed on return.
  return Trouve;
}

// --- unit ----------------------------------------------------------------------------------------

void InitialiserUniteFormatsReseau() {
  TracerModule("Initialisation du module FormatsReseau.");
  // TFSObjetParReference is registered by InitialiserUniteIdentificationReseau, so both
  // initialisers are needed for all the formats to be known by name.
  EnregistrerClasseSerialisable<TFSModeRequete>();
  EnregistrerClasseSerialisable<TFSModeReponse>();
  EnregistrerClasseSerialisable<TFSDeclarationObjet>();
  EnregistrerClasseSerialisable<TFSContenuObjet>();
}

void FinaliserUniteFormatsReseau() {
  TracerModule("Finalisation du module FormatsReseau.");
}

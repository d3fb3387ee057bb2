/*
 * Carries an order's parameters and errors between peers and runs the order. Each network
 * parameter holds a table from mode (request or answer) to format; the list walks its parameters
 * by position, and a value travels only in the modes its table holds. Traiter creates a behaviour
 * from its class: the local one reaches Executer through ExecuterLocalement, the default one
 * offers the order to its interlocutors and gathers their errors. An error kept by the order
 * belongs to it until another tree takes it.
 */
#include "network/OrdreReseau.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "containers/CustomArray.h"
#include "network/FormatsReseau.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"

template class _TEMPLATE_ASSOC<const TClasse*, const TClasse*, ComparaisonsClasseClasse>;

TypeChaineRessource OrdreReseau_RS_ComportementNonImplemente_SS{
    "OrdreReseau_RS_ComportementNonImplemente_SS",
    "Le comportement client serveur %s n'est pas impl\xE9"
    "ment\xE9 par la classe %s"};

namespace {

const TClasse* ModeRequete() {
  return &ClasseDe<TFSModeRequete>();
}
const TClasse* ModeReponse() {
  return &ClasseDe<TFSModeReponse>();
}

}  // namespace

// --- TAssociationClasseClasse --------------------------------------------------------------------

bool TAssociationClasseClasse::Chercher(const TClasse* Cle, const TClasse*& Valeur) const {
  // A key can be associated with null, so only the result tells whether it is present; Valeur is
  // left alone when it is not.
  int32_t Position;
  if (!RechercherCle(Cle, Position)) return false;
  Valeur = ValeurA(Position);
  return true;
}

// --- TParametrePublieReseau ----------------------------------------------------------------------

TParametrePublieReseau::TParametrePublieReseau() : FModes(std::make_unique<TAssociationClasseClasse>()) {
  // The null mode stands for the plain form, and ChoisirModes never removes it. Without this
  // entry, Ecrire and Lire called with null would skip the parameter.
  FModes->Associer(nullptr, nullptr);
}

TParametrePublieReseau::~TParametrePublieReseau() = default;

// Format applies to each chosen mode, null meaning the value's plain form. Choosing a single mode
// drops the other: after MP_RequeteEtReponse, MP_Reponse removes the request entry.
void TParametrePublieReseau::ChoisirModes(TypeModeParametre Mode, const TClasse* Format) {
  switch (Mode) {
    case MP_Requete:
      FModes->Associer(ModeRequete(), Format);
      FModes->SupprimerCle(ModeReponse());
      break;
    case MP_Reponse:
      FModes->Associer(ModeReponse(), Format);
      FModes->SupprimerCle(ModeRequete());
      break;
    case MP_RequeteEtReponse:
      FModes->Associer(ModeRequete(), Format);
      FModes->Associer(ModeReponse(), Format);
      break;
  }
}

bool TParametrePublieReseau::Voyage(const TClasse* Mode, const TClasse*& Format) const {
  return FModes->Chercher(Mode, Format);
}

// The table only decides whether the parameter is written; the mode itself, not the format found,
// goes on to the base class. EcrireValeur instead writes the value alone, in the format found.
void TParametrePublieReseau::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  const TClasse* Format;
  if (Voyage(Parametre, Format)) TParametrePublie::Ecrire(Formatter, Parametre);
}

void TParametrePublieReseau::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  const TClasse* Format;
  if (Voyage(Parametre, Format)) TParametrePublie::Lire(Formatter, Parametre);
}

// A missing value or a mode absent from the table writes nothing, not even a marker, so LireValeur
// must meet the same conditions for the next value to be read from the right place.
void TParametrePublieReseau::EcrireValeur(IFormatter& Formatter, const TClasse* Mode) {
  const TClasse* Format;
  if (Valeur() && Voyage(Mode, Format)) Valeur()->Ecrire(Formatter, Format);
}

void TParametrePublieReseau::LireValeur(IFormatter& Formatter, const TClasse* Mode) {
  const TClasse* Format;
  if (Valeur() && Voyage(Mode, Format)) Valeur()->Lire(Formatter, Format);
}

void TParametrePublieReseau::EcrireRequete(IFormatter& Formatter) {
  EcrireValeur(Formatter, ModeRequete());
}
void TParametrePublieReseau::LireRequete(IFormatter& Formatter) {
  LireValeur(Formatter, ModeRequete());
}
void TParametrePublieReseau::EcrireReponse(IFormatter& Formatter) {
  EcrireValeur(Formatter, ModeReponse());
}
void TParametrePublieReseau::LireReponse(IFormatter& Formatter) {
  LireValeur(Formatter, ModeReponse());
}

// References and contents bypass the table: they go out whatever the modes, through
// TFSObjetParReference here and in plain form in EcrireContenu.
void TParametrePublieReseau::EcrireReference(IFormatter& Formatter) {
  if (Valeur()) Valeur()->Ecrire(Formatter, &ClasseDe<TFSObjetParReference>());
}

void TParametrePublieReseau::LireReference(IFormatter& Formatter) {
  if (Valeur()) Valeur()->Lire(Formatter, &ClasseDe<TFSObjetParReference>());
}

void TParametrePublieReseau::EcrireContenu(IFormatter& Formatter) {
  if (Valeur()) Valeur()->Ecrire(Formatter, nullptr);
}

void TParametrePublieReseau::LireContenu(IFormatter& Formatter) {
  if (Valeur()) Valeur()->Lire(Formatter, nullptr);
}

// --- TListeParametresPubliesReseau ---------------------------------------------------------------

TListeParametresPubliesReseau::TListeParametresPubliesReseau(const TClasse* Classe)
    : TListeParametresPublies(Classe, &ClasseDe<TParametrePublieReseau>()) {}

TParametrePublieReseau* TListeParametresPubliesReseau::ParametreReseau(int32_t Position) const {
  return dynamic_cast<TParametrePublieReseau*>(Propriete(Position));
}

template <class I>
void TListeParametresPubliesReseau::PourChaqueParametre(void (I::*Operation)(IFormatter&),
                                                        IFormatter& Formatter) const {
  for (int32_t Position = 0; Position < GetNombreElements(); ++Position)
    if (TParametrePublieReseau* Parametre = ParametreReseau(Position)) (Parametre->*Operation)(Formatter);
}

void TListeParametresPubliesReseau::EcrireRequete(IFormatter& Formatter) const {
  PourChaqueParametre(&ISerialisationRequete::EcrireRequete, Formatter);
}
void TListeParametresPubliesReseau::LireRequete(IFormatter& Formatter) const {
  PourChaqueParametre(&ISerialisationRequete::LireRequete, Formatter);
}
void TListeParametresPubliesReseau::EcrireReponse(IFormatter& Formatter) const {
  PourChaqueParametre(&ISerialisationReponse::EcrireReponse, Formatter);
}
void TListeParametresPubliesReseau::LireReponse(IFormatter& Formatter) const {
  PourChaqueParametre(&ISerialisationReponse::LireReponse, Formatter);
}

// --- TOrdreReseau --------------------------------------------------------------------------------

TOrdreReseau::TOrdreReseau() = default;
TOrdreReseau::~TOrdreReseau() = default;

std::unique_ptr<TListeParametresPublies> TOrdreReseau::CreerListeParametres() {
  auto Liste = std::make_unique<TListeParametresPubliesReseau>(&Classe());
  // Parameters start as request only, in plain form; until other modes are chosen, the answer
  // carries just the error.
  for (int32_t Position = 0; Position < Liste->GetNombreElements(); ++Position)
    if (TParametrePublieReseau* Parametre = Liste->ParametreReseau(Position))
      Parametre->ChoisirModes(MP_Requete, nullptr);
  return Liste;
}

TListeParametresPubliesReseau& TOrdreReseau::ListeParametresReseau() {
  TListeParametresPublies& Liste = ListeParametres();
  if (auto* Reseau = dynamic_cast<TListeParametresPubliesReseau*>(&Liste)) return *Reseau;
  // A list read back in the plain form may be of another kind: the order's own replaces it.
  RemplacerListeParametres(CreerListeParametres());
  return dynamic_cast<TListeParametresPubliesReseau&>(ListeParametres());
}

// Null asks for the plain saved form; otherwise Parametre is the class of a format, whose
// temporary instance writes the order.
void TOrdreReseau::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  if (!Parametre) return TSerializable::Ecrire(Formatter, Parametre);
  std::unique_ptr<TCustomFormatSerialisation> Format = InstanceFormat(*Parametre);
  if (!Format)
    throw std::logic_error("TOrdreReseau.Ecrire : " + std::string(Parametre->Nom()) + " n'est pas un format");
  Format->Ecrire(this, Formatter);
}

void TOrdreReseau::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  if (!Parametre) {
    TSerializable::Lire(Formatter, Parametre);
    // The saved form does not carry the modes: the order's own list takes the values read.
    std::unique_ptr<TListeParametresPublies> Propre = CreerListeParametres();
    // Lue refers to the current list, so the replacement below has to wait until the values are
    // copied.
    const TListeParametresPublies& Lue = ListeParametres();
    for (int32_t Position = 0; Position < Propre->GetNombreElements(); ++Position) {
      TParametrePublie* Cible = Propre->ParametrePublie(Position);
      // Matching is by label, not position, so a saved list in another order still gives its
      // values. A parameter with no match, or whose value is of another class, keeps what the
      // fresh list gave it.
      const TParametrePublie* Source = Cible ? Lue.Chercher(Cible->Libelle()) : nullptr;
      if (!Source || !Source->Valeur() || !Cible->Valeur()) continue;
      if (&Source->Valeur()->Classe() == &Cible->Valeur()->Classe())
        Cible->Valeur()->Assigner(*Source->Valeur());
    }
    RemplacerListeParametres(std::move(Propre));
    return;
  }
  std::unique_ptr<TCustomFormatSerialisation> Format = InstanceFormat(*Parametre);
  if (!Format) TMethodesLectureFlux::Refuser("format non instanciable");
  Format->Lire(this, Formatter);
}

void TOrdreReseau::EcrireRequete(IFormatter& Formatter) {
  ListeParametresReseau().EcrireRequete(Formatter);
}

void TOrdreReseau::LireRequete(IFormatter& Formatter) {
  ListeParametresReseau().LireRequete(Formatter);
  SetCollectable(true);
}

void TOrdreReseau::EcrireReponse(IFormatter& Formatter) {
  ListeParametresReseau().EcrireReponse(Formatter);
  // The error comes after the parameters, where LireReponse reads it; the call is made even
  // without an error because the reader expects an object there each time.
  Formatter.EcrireObjet(FErreur.get());
}

void TOrdreReseau::LireReponse(IFormatter& Formatter) {
  ListeParametresReseau().LireReponse(Formatter);
  FErreur = LireObjetDe<TErreur>(Formatter, "arbre d'erreurs attendu");
}

void TOrdreReseau::SetErreur(TErreur* Erreur) {
  // Without this return, reset would free the very error it goes on holding.
  if (Erreur == FErreur.get()) return;
  if (Erreur) {
    // The order owns it now: out of the collector, out of any tree.
    if (Erreur->Parent()) Erreur->Parent()->RetirerEnfant(Erreur);
    Erreur->DesenregistrerTemporaire();
  }
  FErreur.reset(Erreur);
}

// The argument is unused: the order runs itself. The result still belongs to the order, so whoever
// keeps it must first take it out, as TraiterParDefaut does.
TErreur* TOrdreReseau::ExecuterLocalement(TObjetInterfacable&) {
  SetErreur(Executer());
  return FErreur.get();
}

TErreur* TOrdreReseau::Traiter(const TClasse* Comportement) {
  if (!Comportement) Comportement = &ClasseDe<TComportementOrdreParDefaut>();
  // The inheritance test comes first so that an unrelated class is not instantiated. The behaviour
  // lives only for this call.
  std::unique_ptr<TObjetInterfacable> Instance =
      Comportement->HeriteDe(ClasseDe<TComportementCS>()) ? Comportement->Creer() : nullptr;
  auto* Executant = dynamic_cast<TComportementCS*>(Instance.get());
  if (!Executant)
    throw std::logic_error("TOrdreReseau.Traiter : " + std::string(Comportement->Nom()) +
                           " n'est pas un comportement");
  return Executant->Executer(*this);
}

// Asks the interlocutors in list order. An error returned may be the one the order holds, when a
// handler ran it locally; the order must let go of it before it joins the tree, or it would have
// two owners. Three interlocutors with two errors give one root with two children; without errors
// the result is null, since the root is created at the first one.
TErreur* TOrdreReseau::TraiterParDefaut() {
  TErreur* Arbre = nullptr;
  for (int32_t Position = 0; Position < FInterlocuteurs.Nombre(); ++Position) {
    IInterlocuteur* Interlocuteur = Interroger<IInterlocuteur>(FInterlocuteurs.Element(Position));
    if (!Interlocuteur) continue;
    TErreur* Erreur = Interlocuteur->DonnerOrdre(*this);
    if (!Erreur) continue;
    // The order's own tree moves into the new one.
    if (Erreur == FErreur.get()) FErreur.release();
    if (!Arbre) Arbre = new TErreur("TOrdreReseau.TraiterParDefaut");
    Arbre->AjouterEnfant(Erreur);
  }
  return Arbre;
}

void TOrdreReseau::AjouterInterlocuteur(TObjetInterfacable* Interlocuteur) {
  if (Interlocuteur) FInterlocuteurs.Ajouter(Interlocuteur);
}

void TOrdreReseau::RetirerInterlocuteur(TObjetInterfacable* Interlocuteur) {
  FInterlocuteurs.Extraire(Interlocuteur);
}

// --- behaviours ----------------------------------------------------------------------------------

TErreur* TComportementCS::NonImplemente(const TObjetInterfacable& Ordre) const {
  return new TErreur(FormaterTexte(ChargerChaineRessource(OrdreReseau_RS_ComportementNonImplemente_SS),
                                   {NomClasse(), Ordre.NomClasse()}));
}

TErreur* TComportementCS::Executer(TObjetInterfacable& Ordre) {
  return NonImplemente(Ordre);
}

// The order is passed to its own method because ExecuterLocalement takes the object to run:
// TOrdreReseau ignores it, TInterlocuteurReseau uses it.
TErreur* TComportementLocal::Executer(TObjetInterfacable& Ordre) {
  if (auto* Executable = Interroger<IExecutableLocal>(&Ordre)) return Executable->ExecuterLocalement(Ordre);
  return NonImplemente(Ordre);
}

// Traiter without a behaviour comes through here, back to the order's own TraiterParDefaut.
TErreur* TComportementOrdreParDefaut::Executer(TObjetInterfacable& Ordre) {
  if (auto* Traitement = Interroger<ITraitementParDefaut>(&Ordre)) return Traitement->TraiterParDefaut();
  return NonImplemente(Ordre);
}

// --- unit ----------------------------------------------------------------------------------------

void InitialiserUniteOrdreReseau() {
  TracerModule("Initialisation du module OrdreReseau.");
  static TypeChaineRessource* const Chaines[] = {&OrdreReseau_RS_ComportementNonImplemente_SS};
  EnregistrerChainesRessources(Chaines);
  EnregistrerClasseSerialisable<TListeParametresPubliesReseau>();
}

// Only traces: the registrations made at initialisation are not withdrawn here.
void FinaliserUniteOrdreReseau() {
  TracerModule("Finalisation du module OrdreReseau.");
}

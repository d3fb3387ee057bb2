/*
 * Keeps a map from class name to the order classes a peer may have executed here, and turns orders
 * to bytes and back in request and answer mode. A received order passes through the name lookup, a
 * strict read, local execution and a write in answer mode; a failure in the first two steps ends
 * it with an empty answer. On the sending side, an answer goes through a temporary order before it
 * touches the sender's own. Both directions share the same pair of helpers, which differ only by
 * the format class passed as mode.
 */
#include "network/OrdresAutorises.h"

#include <map>
#include <stdexcept>
#include <string>

#include "network/FormatsReseau.h"
#include "runtime/Unites.h"

namespace {

// Name to class; ordered by name, byte for byte.
std::map<std::string, const TClasse*, std::less<>>& OrdresAutorises() {
  // Allocated once and not deleted, so the map stays usable even from destructors of static
  // objects. The transparent comparator lets a lookup take a string_view without building a
  // string.
  static auto* Liste = new std::map<std::string, const TClasse*, std::less<>>;
  return *Liste;
}

// A strict formatter over a copy of the bytes.
class TLecteurPair {
 public:
  explicit TLecteurPair(std::span<const uint8_t> Donnees)
      : FFlux(Donnees.data(), Donnees.size()), FFormatter(&FFlux) {
    FFormatter.SetStrict(true);
  }
  TBinaryFormatter& Formatter() { return FFormatter; }

 private:
  // Declared before the formatter, which is constructed with its address: members are built in
  // this order and destroyed in reverse.
  TFluxMemoire FFlux;
  TBinaryFormatter FFormatter;
};

std::vector<uint8_t> EcrireEnMode(TOrdreReseau& Ordre, const TClasse& Mode) {
  TFluxMemoire Flux;
  TBinaryFormatter Formatter(&Flux);
  Formatter.SetStrict(true);
  Ordre.Ecrire(Formatter, &Mode);
  return Flux.Octets();
}

// A new order of Classe read from the bytes in the mode; null when they are not one.
std::unique_ptr<TOrdreReseau> LireEnMode(const TClasse& Classe, const TClasse& Mode,
                                         std::span<const uint8_t> Donnees, std::string& Raison) {
  try {
    TLecteurPair Lecteur(Donnees);
    std::unique_ptr<TCustomFormatSerialisation> Format = InstanceFormat(Mode);
    std::unique_ptr<TObjetInterfacable> Objet = Format->LireNouvelObjet(Classe, Lecteur.Formatter());
    auto* Ordre = dynamic_cast<TOrdreReseau*>(Objet.get());
    // Raison stays empty on this path, so a caller has no detail to report.
    if (!Ordre) return nullptr;
    // Released only after the cast has succeeded; until then Objet still frees whatever was read.
    Objet.release();
    return std::unique_ptr<TOrdreReseau>(Ordre);
  } catch (const std::bad_cast&) {
    // std::bad_cast derives from std::exception, so its handler has to come first for this text to
    // be used.
    Raison = "Erreur de lecture du flux : objet d'une autre classe";
  } catch (const std::exception& Erreur) {
    // Whatever a peer's bytes make fail stays a failed read.
    Raison = Erreur.what();
  }
  return nullptr;
}

}  // namespace

void EnregistrerOrdreAutorise(const TClasse& Classe) {
  if (!Classe.HeriteDe(ClasseDe<TOrdreReseau>()) || !Classe.Instanciable())
    throw std::logic_error("EnregistrerOrdreAutorise : " + std::string(Classe.Nom()) +
                           " n'est pas un ordre r\xE9seau instanciable");
  // Counted in bytes: a name of 40 is admitted, one of 41 throws.
  if (Classe.Nom().size() > LongueurNomOrdreMax)
    throw std::logic_error("EnregistrerOrdreAutorise : nom d'ordre trop long : " + std::string(Classe.Nom()));
  // The key is a copy of the name, but the class is kept by address and must outlive its entry. A
  // second class of the same name replaces the first.
  OrdresAutorises()[std::string(Classe.Nom())] = &Classe;
}

void RetirerOrdreAutorise(const TClasse& Classe) {
  auto& Liste = OrdresAutorises();
  const auto Trouve = Liste.find(Classe.Nom());
  // The address is compared as well as the name: if B has replaced A under the same name, removing
  // A leaves B admitted.
  if (Trouve != Liste.end() && Trouve->second == &Classe) Liste.erase(Trouve);
}

const TClasse* ChercherOrdreAutorise(std::string_view Nom) {
  const auto& Liste = OrdresAutorises();
  const auto Trouve = Liste.find(Nom);
  return Trouve == Liste.end() ? nullptr : Trouve->second;
}

int32_t NombreOrdresAutorises() {
  return static_cast<int32_t>(OrdresAutorises().size());
}

std::vector<uint8_t> EcrireRequeteOrdre(TOrdreReseau& Ordre) {
  return EcrireEnMode(Ordre, ClasseDe<TFSModeRequete>());
}

std::vector<uint8_t> EcrireReponseOrdre(TOrdreReseau& Ordre) {
  return EcrireEnMode(Ordre, ClasseDe<TFSModeReponse>());
}

TypeResultatOrdreRecu ExecuterOrdreRecu(std::string_view NomClasse, std::span<const uint8_t> Donnees,
                                        std::vector<uint8_t>& Reponse) {
  // Cleared before any check, so a refused order cannot leave the caller with bytes of an earlier
  // answer.
  Reponse.clear();
  const TClasse* Classe = ChercherOrdreAutorise(NomClasse);
  if (!Classe) return ORR_NonAutorise;
  std::string Raison;
  std::unique_ptr<TOrdreReseau> Ordre = LireEnMode(*Classe, ClasseDe<TFSModeRequete>(), Donnees, Raison);
  if (!Ordre) return ORR_Illisible;
  try {
    // The returned error is not needed here, since the answer is written from the error tree the
    // order itself holds.
    Ordre->Traiter(&ClasseDe<TComportementLocal>());
  } catch (const std::exception& Erreur) {
    // The order takes ownership of this error, so the sender receives the exception's text like an
    // ordinary failure.
    Ordre->SetErreur(new TErreur(Erreur.what()));
  }
  Reponse = EcrireReponseOrdre(*Ordre);
  return ORR_Execute;
}

TErreur* LireReponseOrdre(TOrdreReseau& Ordre, std::string_view NomClasse, std::span<const uint8_t> Donnees) {
  std::string Raison;
  // A wrong name or empty data skips the read altogether; the error returned below then has no
  // child.
  if (NomClasse == Ordre.NomClasse() && !Donnees.empty()) {
    std::unique_ptr<TOrdreReseau> Lu =
        LireEnMode(Ordre.Classe(), ClasseDe<TFSModeReponse>(), Donnees, Raison);
    if (Lu) {
      // Passed through answer mode again, so that only what that mode carries reaches the order.
      const std::vector<uint8_t> Octets = EcrireReponseOrdre(*Lu);
      TLecteurPair Lecteur(Octets);
      Ordre.Lire(Lecteur.Formatter(), &ClasseDe<TFSModeReponse>());
      return Ordre.Erreur();
    }
  }
  auto* Erreur = new TErreur(TexteReponseOrdreAbsente);
  // The read error's text becomes a child, so the root text is the same whatever the cause.
  if (!Raison.empty()) (new TErreur(Raison))->AttacherA(Erreur);
  return Erreur;
}

void InitialiserUniteOrdresAutorises() {
  TracerModule("Initialisation du module OrdresAutorises.");
  OrdresAutorises().clear();
}

void FinaliserUniteOrdresAutorises() {
  OrdresAutorises().clear();
  TracerModule("Finalisation du module OrdresAutorises.");
}

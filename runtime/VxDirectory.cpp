/*
 * Empties and removes folders by recursion over open folders, turning system failures into error
 * trees. Vider opens the top folder and ViderOuvert deletes what it lists; a sub-folder goes to
 * SupprimerDans, which empties it through ViderOuvert and then removes it. A failure stops the
 * loop at its level and is handed up, while each enclosing sub-folder still tries its own removal
 * and adds that failure to the same root.
 */
#include "runtime/VxDirectory.h"

#include <cerrno>
#include <vector>

#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "runtime/Arbres.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"
#include "runtime/VxPath.h"

TypeChaineRessource RS_fioI{"VxDirectory_RS_fioI",
                            "Impossible de supprimer le fichier \"%0:s/%1:s\" (ATTR=%2:x) : %3:s."};
TypeChaineRessource RS_fioIm{"VxDirectory_RS_fioIm", "Impossible de supprimer le dossier \"%s\" : %s."};

namespace {

TErreur* EchecFichier(const std::string& Dossier, const std::string& Nom, uint32_t Attributs, int Code) {
  // The message puts the separator in: a folder that ends with one gives it up ("/" becomes "").
  std::string_view SansSeparateur = Dossier;
  if (!SansSeparateur.empty() && SansSeparateur.back() == '/') SansSeparateur.remove_suffix(1);
  return new TErreur(FormaterTexte(ChargerChaineRessource(RS_fioI),
                                   {SansSeparateur, Nom, Attributs, plateforme::TexteErreurSysteme(Code)}));
}

TErreur* EchecDossier(const std::string& Dossier, int Code) {
  return new TErreur(FormaterTexte(ChargerChaineRessource(RS_fioIm), {Dossier, plateforme::TexteErreurSysteme(Code)}));
}

// The failure to remove a folder becomes the answer, or goes under the failure to empty it.
void AjouterEchecRetrait(TErreur*& Echec, TErreur* Retrait) {
  if (Echec)
    Echec->AjouterEnfant(Retrait);
  else
    Echec = Retrait;
}

TErreur* SupprimerDans(plateforme::TDossierOuvert& Parent, const std::string& Nom, const std::string& Chemin);

// Chemin serves only the messages: the deletions go through the open folder and bare names.
TErreur* ViderOuvert(plateforme::TDossierOuvert& Dossier, const std::string& Chemin) {
  // The listing is complete before the first deletion, so the loop does not depend on a folder
  // that is changing under it.
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  if (!Dossier.Lister(Entrees)) return EchecDossier(Chemin, Dossier.Erreur());
  for (const auto& Entree : Entrees) {
    if (Entree.Dossier) {
      if (TErreur* Echec = SupprimerDans(Dossier, Entree.Nom, TPath::Combiner(Chemin, Entree.Nom)))
        return Echec;
    } else if (!Dossier.SupprimerFichier(Entree.Nom)) {
      return EchecFichier(Chemin, Entree.Nom, Entree.Mode, Dossier.Erreur());
    }
  }
  return nullptr;
}

// Deletes the sub-folder Nom of Parent with its content.
TErreur* SupprimerDans(plateforme::TDossierOuvert& Parent, const std::string& Nom,
                       const std::string& Chemin) {
  TErreur* Echec = nullptr;
  plateforme::TDossierOuvert Sous;
  if (Sous.OuvrirDans(Parent, Nom))
    Echec = ViderOuvert(Sous, Chemin);
  else
    Echec = EchecDossier(Chemin, Sous.Erreur());
  // Tried even after a failure above. A folder left half emptied then fails here too, and that
  // second failure goes under the first. If the removal succeeds, an earlier Echec is still
  // returned.
  if (!Parent.SupprimerDossierVide(Nom)) AjouterEchecRetrait(Echec, EchecDossier(Chemin, Parent.Erreur()));
  return Echec;
}

// Without its final separators, so that a symbolic link named by the path is not resolved.
std::string SansSeparateurFinal(std::string Chemin) {
  while (Chemin.size() > 1 && TPath::EstSeparateur(Chemin.back())) Chemin.pop_back();
  // "/a/b//" gives "/a/b", while "/" keeps its only character.
  return Chemin;
}

}  // namespace

bool TDirectory::Creer(const std::string& Chemin) {
  return plateforme::CreerDossiers(Chemin);
}

bool TDirectory::Existe(const std::string& Chemin) {
  return plateforme::DossierExiste(Chemin);
}

TErreur* TDirectory::Vider(const std::string& Chemin) {
  plateforme::TDossierOuvert Dossier;
  if (!Dossier.Ouvrir(Chemin)) return EchecDossier(Chemin, Dossier.Erreur());
  return ViderOuvert(Dossier, Chemin);
}

TErreur* TDirectory::Supprimer(const std::string& Chemin, bool AvecContenu) {
  TErreur* Echec = AvecContenu ? Vider(Chemin) : nullptr;
  if (!plateforme::SupprimerDossierVide(SansSeparateurFinal(Chemin))) {
    // Copied at once, because building the error makes calls that may change errno.
    const int Code = errno;
    AjouterEchecRetrait(Echec, EchecDossier(Chemin, Code));
  }
  return Echec;
}

void InitialiserUniteVxDirectory() {
  TracerModule("Initialisation du module VxDirectory.");
  // Static, so the array stays valid after this routine returns.
  static TypeChaineRessource* const Chaines[] = {&RS_fioI, &RS_fioIm};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteVxDirectory() {
  TracerModule("Finalisation du module VxDirectory.");
}

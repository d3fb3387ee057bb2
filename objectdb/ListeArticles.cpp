/*
 * Keeps references to articles and walks them with a treatment, dropping along the way those whose
 * article no longer exists. A temporary list is registered with TRamasseMiettes when built and
 * leaves it when destroyed. References are not updated when an article goes: a dead one stays
 * until a walk meets it.
 */
#include "objectdb/ListeArticles.h"

#include <vector>

#include "objectdb/Article.h"
#include "objectdb/Table.h"
#include "objectdb/TraiterArticle.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Unites.h"

TListeArticles::TListeArticles(bool Temporaire, int32_t ElementsParPage, bool Dynamique)
    : TArrayOfReferenceArticle(ElementsParPage, Dynamique, false) {
  if (Temporaire) EnregistrerTemporaire();
}

TListeArticles::~TListeArticles() {
  // Done for every list, temporary or not, so that the registry keeps no pointer to a destroyed
  // one.
  DesenregistrerTemporaire();
  FEtat = EI_Detruite;
}

std::unique_ptr<TListeArticles> TListeArticles::CreerCopie(const TListeArticles& Source, bool Temporaire) {
  auto Copie = std::make_unique<TListeArticles>(Temporaire, ElementsParPageParDefaut, true);
  Copie->CopierDepuis(Source, 0);
  return Copie;
}

void TListeArticles::CopierDepuis(const TListeArticles& Source, int32_t Depuis) {
  if (Depuis < 0) Depuis = 0;
  // Read first: Source may be this list.
  std::vector<TypeReferenceArticle> References;
  for (int32_t Position = Depuis; Position < Source.GetNombreElements(); ++Position)
    References.push_back(Source.GetElement(Position));
  // Reached only after the references are gathered; a start past the end of Source therefore
  // leaves this list empty.
  Vider();
  if (References.empty()) return;
  SetNombreTotalElements(static_cast<int32_t>(References.size()));
  for (const TypeReferenceArticle& Reference : References) Ajouter(Reference);
}

void TListeArticles::AjouterArticle(const TArticle* Article) {
  if (Article && Article->EstValide()) Ajouter(Article->GetReference());
}

uint8_t TListeArticles::Traiter(TCustomTraiterArticle& Traitement, int32_t Depuis) {
  int32_t Position = Depuis < 0 ? 0 : Depuis;
  while (Position < GetNombreElements()) {
    const TypeReferenceArticle Reference = GetElement(Position);
    const auto* Table = dynamic_cast<const TTable*>(Reference.Table);
    if (!Table || !Table->ArticleExiste(Reference.IndiceArticle)) {
      // Position stays put, because the next element slides into it: with [a, gone, b], removing 1
      // brings b to 1.
      Supprimer(Position, false);
      continue;
    }
    Traitement.SetIndiceDansListe(Position);
    Traitement.SetReference(Reference);
    const uint8_t Reponse = Traitement.Traiter(*this);
    // The treatment may have deleted its own article, so existence is tested again; the table
    // itself must survive the call.
    if (Table->ArticleExiste(Reference.IndiceArticle))
      ++Position;
    else
      Supprimer(Position, false);
    // Tested after the removal, so that a treatment that stops the walk still leaves no dead
    // reference at its position.
    if (Reponse != 0) return Reponse;
  }
  return 0;
}

void TListeArticles::EnregistrerTemporaire() { TRamasseMiettes::Enregistrer(this); }

void TListeArticles::DesenregistrerTemporaire() { TRamasseMiettes::Desenregistrer(this); }

bool TListeArticles::EstTemporaire() const { return TRamasseMiettes::EstEnregistre(this); }

void InitialiserUniteListeArticles() { TracerModule("Initialisation du module ListeArticles."); }

// Inline keys of the record engine's indexes: bytes that order, compared with memcmp, as an index's
// compare routines order the records (see runtime/XiInterne.h).
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/CleTri.h"
#include "runtime/XiInterne.h"

namespace {

enum class TypeFormeCle { Vide, Cardinal, CardinalDecroissant, Entier, Octet, OctetDecroissant, Octets, Cardinaux, Chaine, Aucune };

TypeFormeCle Forme(const TypePartieCleXi& Partie) {
  const TypeComparaisonXi C = Partie.Comparer;
  // Names and numbers first: every search encodes its key.
  if (C == ComparerChainesCourtes) return TypeFormeCle::Chaine;
  if (C == ComparerCardinal) return TypeFormeCle::Cardinal;
  if (C == ComparerCardinalDecroissant) return TypeFormeCle::CardinalDecroissant;
  if (C == ComparerEntier) return TypeFormeCle::Entier;
  if (C == ComparerOctet) return TypeFormeCle::Octet;
  if (C == ComparerOctetDecroissant) return TypeFormeCle::OctetDecroissant;
  if (C == ComparerOctets) return TypeFormeCle::Octets;
  if (C == ComparerTableauCardinaux) return TypeFormeCle::Cardinaux;
  // An undefined part compares every record equal: it adds nothing to the key.
  if (C == XiComparerPartieVide) return TypeFormeCle::Vide;
  return TypeFormeCle::Aucune;
}

// Sort-key bytes kept for a string part. A key without accents takes one byte a character and two
// more (platform/CleTri.h), an accent two: a field's characters plus three, up to what holds the
// names of a base whole. A longer key is cut and compared by its record only where its first bytes
// tie; every byte more costs each entry of the index memory and each move of entries time.
constexpr int32_t OctetsChaineMaximum = 20;

uint32_t LireCardinal(const uint8_t* Octets) {
  uint32_t Valeur;
  std::memcpy(&Valeur, Octets, 4);
  return Valeur;
}

}  // namespace

int32_t XiLargeurCle(const TypeIndexXi& Index) {
  int32_t Largeur = 0;
  bool Premiere = true;
  for (int32_t p = 0; p < Index.NombreParties; ++p) {
    const TypePartieCleXi& Partie = Index.Parties[p];
    switch (Forme(Partie)) {
      case TypeFormeCle::Cardinal:
      case TypeFormeCle::CardinalDecroissant:
      case TypeFormeCle::Entier: Largeur += 4; break;
      case TypeFormeCle::Octet:
      case TypeFormeCle::OctetDecroissant: Largeur += 1; break;
      case TypeFormeCle::Octets: Largeur += std::max(Partie.Taille, 0); break;
      case TypeFormeCle::Cardinaux: Largeur += std::max(Partie.Taille, 0) / 4 * 4; break;
      case TypeFormeCle::Chaine: Largeur += std::min(std::max(Partie.Taille - 1, 0) + 3, OctetsChaineMaximum); break;
      case TypeFormeCle::Vide: continue;
      case TypeFormeCle::Aucune:
        if (Premiere) return 0;
        p = Index.NombreParties;
        continue;
    }
    Premiere = false;
  }
  if (Largeur == 0) return 0;
  // The flag byte, rounded so that the keys of a block stay aligned on 4 bytes.
  return std::min((Largeur + 1 + 3) / 4 * 4, XiLargeurCleMaximale);
}

bool XiTriableEnBloc(const TypeIndexXi& Index) {
  if (Index.LargeurCle == 0) return false;
  for (int32_t p = 0; p < Index.NombreParties; ++p) {
    const TypeComparaisonXi C = Index.Parties[p].Comparer;
    if (Forme(Index.Parties[p]) == TypeFormeCle::Aucune && C != ComparerReels && C != ComparerReelsDecroissant)
      return false;
  }
  return true;
}

bool XiClesEnLigneSeules(const TypeIndexXi& Index) {
  if (Index.LargeurCle == 0) return false;
  for (int32_t p = 0; p < Index.NombreParties; ++p)
    if (Forme(Index.Parties[p]) == TypeFormeCle::Aucune) return false;
  return true;
}

int32_t XiPremierePartieHorsCle(const TypeIndexXi& Index) {
  for (int32_t p = 0; p < Index.NombreParties; ++p)
    if (Forme(Index.Parties[p]) == TypeFormeCle::Aucune) return p;
  return -1;
}

int32_t XiPartiesEntieres(const TypeIndexXi& Index, const uint8_t* Cle) {
  const size_t Place = Index.LargeurCle > 0 ? static_cast<size_t>(Index.LargeurCle) - 1 : 0;
  size_t n = 0;
  for (int32_t p = 0; p < Index.NombreParties; ++p) {
    const TypePartieCleXi& Partie = Index.Parties[p];
    size_t Largeur = 0;
    switch (Forme(Partie)) {
      case TypeFormeCle::Vide: continue;
      case TypeFormeCle::Cardinal:
      case TypeFormeCle::CardinalDecroissant:
      case TypeFormeCle::Entier: Largeur = 4; break;
      case TypeFormeCle::Octet:
      case TypeFormeCle::OctetDecroissant: Largeur = 1; break;
      case TypeFormeCle::Octets: Largeur = static_cast<size_t>(std::max(Partie.Taille, 0)); break;
      case TypeFormeCle::Cardinaux: Largeur = static_cast<size_t>(std::max(Partie.Taille, 0)) / 4 * 4; break;
      case TypeFormeCle::Chaine: {
        // Whole only when its ending zero is there: the encoder writes none after the last part.
        if (p + 1 >= Index.NombreParties || n >= Place || !plateforme::CleDeTriSansZero()) return p;
        const void* Fin = std::memchr(Cle + n, 0, Place - n);
        if (Fin == nullptr) return p;
        n = static_cast<size_t>(static_cast<const uint8_t*>(Fin) - Cle) + 1;
        continue;
      }
      case TypeFormeCle::Aucune: return p;
    }
    if (Largeur > Place - n) return p;
    n += Largeur;
  }
  return Index.NombreParties;
}

namespace {

// An index on one number, the commonest of all (a record's identifier).
bool CleDUnCardinal(const TypeIndexXi& Index) {
  return Index.LargeurCle == 8 && Index.NombreParties == 1 && Index.Parties[0].Comparer == ComparerCardinal;
}

// Its key: the four bytes big-endian, three zeros and the flag, written as one word.
void EncoderCardinal(const TypeIndexXi& Index, const uint8_t* Enregistrement, uint8_t* Cle) {
  static_assert(std::endian::native == std::endian::little);
  const uint64_t Mot = uint64_t{__builtin_bswap32(LireCardinal(Enregistrement + Index.Parties[0].Place))} |
                       uint64_t{1} << 56;
  std::memcpy(Cle, &Mot, sizeof Mot);
}

// The characters of a short string field that ComparerChainesCourtes reads: a length byte beyond
// the field is cut to it.
size_t CaracteresChaine(const uint8_t* Champ, int32_t Taille) {
  return std::min<size_t>(Champ[0], Taille > 1 ? static_cast<size_t>(Taille - 1) : 0);
}

// The sort key of string part p (field Champ) into Cle, at most Taille bytes; its whole length.
struct TChaineCalculee {
  size_t operator()(int32_t, const TypePartieCleXi& Partie, const uint8_t* Champ, uint8_t* Cle, size_t Taille) const {
    return plateforme::CleDeTri1252(Champ + 1, CaracteresChaine(Champ, Partie.Taille), Cle, Taille);
  }
};

// The key of any index, the form of part p answered by FormeDe(p), the sort key of a string part by
// Chaine.
template <typename FForme, typename FChaine = TChaineCalculee>
void EncoderParParties(const TypeIndexXi& Index, FForme FormeDe, const uint8_t* Enregistrement, uint8_t* Cle,
                       FChaine Chaine = {}) {
  const size_t Place = static_cast<size_t>(Index.LargeurCle) - 1;
  std::memset(Cle, 0, Place + 1);
  size_t n = 0;
  bool Complete = true;
  // Appends bytes; False when they do not all fit.
  auto Ajouter = [&](const uint8_t* Octets, size_t Nombre) {
    // A number's four bytes and a byte, the commonest, copied without a call.
    if (Nombre == 4 && Place - n >= 4) {
      std::memcpy(Cle + n, Octets, 4);
      n += 4;
      return true;
    }
    if (Nombre == 1 && Place > n) {
      Cle[n++] = Octets[0];
      return true;
    }
    const size_t Copies = std::min(Nombre, Place - n);
    std::memcpy(Cle + n, Octets, Copies);
    n += Copies;
    return Copies == Nombre;
  };
  auto AjouterCardinal = [&](uint32_t Valeur) {
    const uint8_t Octets[4] = {static_cast<uint8_t>(Valeur >> 24), static_cast<uint8_t>(Valeur >> 16),
                               static_cast<uint8_t>(Valeur >> 8), static_cast<uint8_t>(Valeur)};
    return Ajouter(Octets, 4);
  };
  for (int32_t p = 0; p < Index.NombreParties && Complete; ++p) {
    const TypePartieCleXi& Partie = Index.Parties[p];
    const uint8_t* Champ = Enregistrement + Partie.Place;
    switch (FormeDe(p)) {
      case TypeFormeCle::Vide: break;
      case TypeFormeCle::Cardinal: Complete = AjouterCardinal(LireCardinal(Champ)); break;
      case TypeFormeCle::CardinalDecroissant: Complete = AjouterCardinal(~LireCardinal(Champ)); break;
      case TypeFormeCle::Entier: Complete = AjouterCardinal(LireCardinal(Champ) ^ 0x80000000u); break;
      case TypeFormeCle::Octet: Complete = Ajouter(Champ, 1); break;
      case TypeFormeCle::OctetDecroissant: {
        const uint8_t Inverse = static_cast<uint8_t>(~Champ[0]);
        Complete = Ajouter(&Inverse, 1);
        break;
      }
      case TypeFormeCle::Octets: Complete = Ajouter(Champ, static_cast<size_t>(std::max(Partie.Taille, 0))); break;
      case TypeFormeCle::Cardinaux:
        for (int32_t i = 0; i + 4 <= Partie.Taille && Complete; i += 4) Complete = AjouterCardinal(LireCardinal(Champ + i));
        break;
      case TypeFormeCle::Chaine: {
        const size_t Longueur = Chaine(p, Partie, Champ, Cle + n, Place - n);
        Complete = Longueur <= Place - n;
        n = std::min(n + Longueur, Place);
        // A zero ends the string's key, so that a shorter string sorts first whatever follows.
        if (Complete && p + 1 < Index.NombreParties) {
          const uint8_t Fin = 0;
          Complete = Ajouter(&Fin, 1);
        }
        break;
      }
      case TypeFormeCle::Aucune: Complete = false; break;
    }
  }
  Cle[Place] = Complete ? 1 : 0;
}

}  // namespace

void XiEncoderCle(const TypeIndexXi& Index, const uint8_t* Enregistrement, uint8_t* Cle) {
  if (CleDUnCardinal(Index)) {
    EncoderCardinal(Index, Enregistrement, Cle);
    return;
  }
  EncoderParParties(Index, [&](int32_t p) { return Forme(Index.Parties[p]); }, Enregistrement, Cle);
}

void XiEncoderCles(const TypeIndexXi& Index, const uint8_t* const* Enregistrements, size_t Nombre, uint8_t* Cles) {
  const auto W = static_cast<size_t>(Index.LargeurCle);
  if (CleDUnCardinal(Index)) {
    for (size_t k = 0; k < Nombre; ++k) EncoderCardinal(Index, Enregistrements[k], Cles + k * W);
    return;
  }
  // The forms of the parts worked out once for all the records.
  std::vector<TypeFormeCle> Formes(static_cast<size_t>(std::max(Index.NombreParties, 0)));
  for (int32_t p = 0; p < Index.NombreParties; ++p) Formes[static_cast<size_t>(p)] = Forme(Index.Parties[p]);
  const auto FormeDe = [&Formes](int32_t p) { return Formes[static_cast<size_t>(p)]; };
  for (size_t k = 0; k < Nombre; ++k) EncoderParParties(Index, FormeDe, Enregistrements[k], Cles + k * W);
}

void XiEncoderClesChaine(int32_t Place, int32_t Taille, const uint8_t* const* Enregistrements, size_t Nombre,
                         uint8_t* Octets) {
  for (size_t k = 0; k < Nombre; ++k) {
    uint8_t* Case = Octets + k * XiPasCleChaine;
    const uint8_t* Champ = Enregistrements[k] + Place;
    std::memset(Case + 1, 0, XiPasCleChaine - 1);
    const size_t Longueur = plateforme::CleDeTri1252(Champ + 1, CaracteresChaine(Champ, Taille), Case + 1, XiPasCleChaine - 1);
    Case[0] = static_cast<uint8_t>(std::min<size_t>(Longueur, 255));
  }
}

void XiEncoderClesAvec(const TypeIndexXi& Index, const uint8_t* const* Enregistrements, size_t Nombre, uint8_t* Cles,
                       const std::vector<TypeClesChaineXi>& Chaines) {
  const auto W = static_cast<size_t>(Index.LargeurCle);
  std::vector<TypeFormeCle> Formes(static_cast<size_t>(std::max(Index.NombreParties, 0)));
  const auto Partagees = std::make_unique<const uint8_t*[]>(Formes.size() + 1);  // null: computed
  for (int32_t p = 0; p < Index.NombreParties; ++p) {
    Formes[static_cast<size_t>(p)] = Forme(Index.Parties[p]);
    for (const TypeClesChaineXi& C : Chaines)
      if (Formes[static_cast<size_t>(p)] == TypeFormeCle::Chaine && C.Place == Index.Parties[p].Place &&
          C.Taille == Index.Parties[p].Taille)
        Partagees[static_cast<size_t>(p)] = C.Octets;
  }
  const auto FormeDe = [&Formes](int32_t p) { return Formes[static_cast<size_t>(p)]; };
  for (size_t k = 0; k < Nombre; ++k) {
    // The room of an inline key (at most XiLargeurCleMaximale − 1 bytes) never passes what is kept.
    const auto Chaine = [&Partagees, k](int32_t p, const TypePartieCleXi& Partie, const uint8_t* Champ, uint8_t* Cle,
                                        size_t Taille) -> size_t {
      const uint8_t* Gardee = Partagees[static_cast<size_t>(p)];
      if (Gardee == nullptr) return TChaineCalculee{}(p, Partie, Champ, Cle, Taille);
      const uint8_t* Case = Gardee + k * XiPasCleChaine;
      std::memcpy(Cle, Case + 1, std::min<size_t>({Case[0], Taille, XiPasCleChaine - 1}));
      return Case[0];
    };
    EncoderParParties(Index, FormeDe, Enregistrements[k], Cles + k * W, Chaine);
  }
}

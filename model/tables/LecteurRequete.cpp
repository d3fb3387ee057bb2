/*
 * Decodes a request's bytes into typed values, from the first byte to the last. Each reading
 * method gets its bytes from `Prendre`, the one place where the position moves, and then converts
 * or checks them. The position never passes the size, so `Restant` cannot wrap. A value refused
 * after its bytes were taken leaves the position past them; the reader is meant to be dropped once
 * it has thrown.
 */
#include "model/tables/LecteurRequete.h"

#include <algorithm>
#include <cstring>

#include "model/tables/ChampsDisque.h"
#include "runtime/DateHeure.h"
#include "runtime/Octets.h"

TLecteurRequete::TLecteurRequete(const void* Parametre, uint32_t Taille)
    : FDonnees(static_cast<const uint8_t*>(Parametre)), FTaille(Parametre ? Taille : 0) {}

const uint8_t* TLecteurRequete::Prendre(uint32_t N, const char* Quoi) {
  // N is compared with what is left, not FPosition + N with the size: at position 4, N =
  // 0xFFFFFFFE would wrap the 32-bit sum to 2 and pass.
  if (N > Restant())
    throw EErreurRequete(std::string(Quoi) + " : " + std::to_string(N) + " octet(s) lus \xE0 la position " +
                         std::to_string(FPosition) + " d'une requ\xEAte de " + std::to_string(FTaille));
  const uint8_t* Debut = FDonnees + FPosition;
  FPosition += N;
  return Debut;
}

uint8_t TLecteurRequete::Octet() { return *Prendre(1, "Octet"); }

TypeBooleen TLecteurRequete::Booleen() { return TypeBooleen::DepuisOctet(*Prendre(1, "Booleen")); }

int32_t TLecteurRequete::Entier() { return LireLE<int32_t>(Prendre(4, "Entier")); }

uint32_t TLecteurRequete::Cardinal() { return LireLE<uint32_t>(Prendre(4, "Cardinal")); }

double TLecteurRequete::DateHeure() {
  const double Valeur = LireDoubleLE(Prendre(8, "DateHeure"));
  // The 8 bytes are already passed here, hence the − 8 in the message.
  if (!EstDateCalendrier(Valeur))
    throw EErreurRequete("DateHeure : " + std::to_string(Valeur) + " n'est pas une date, \xE0 la position " +
                         std::to_string(FPosition - 8));
  return Valeur;
}

std::span<const uint8_t> TLecteurRequete::Bloc(uint32_t N) { return {Prendre(N, "Bloc"), N}; }

std::span<const uint8_t> TLecteurRequete::Reste() {
  const uint32_t N = Restant();
  return {N ? Prendre(N, "Reste") : nullptr, N};
}

std::string TLecteurRequete::ChaineCourte(uint32_t Largeur) {
  const uint32_t Longueur = std::min<uint32_t>(*Prendre(1, "ChaineCourte"), Largeur);
  // Checked before the field is taken, so Longueur cannot exceed Present below. With Largeur 10, a
  // length of 3 and 5 bytes left, 5 bytes are passed and 3 returned.
  if (Longueur > Restant())
    throw EErreurRequete("ChaineCourte : " + std::to_string(Longueur) + " caract\xE8res annonc\xE9s pour " +
                         std::to_string(Restant()) + " octet(s) restants");
  const uint32_t Present = std::min(Largeur, Restant());
  if (Present == 0) return {};
  const uint8_t* Champ = Prendre(Present, "ChaineCourte");
  return std::string(reinterpret_cast<const char*>(Champ), Longueur);
}

std::string TLecteurRequete::ChaineCourteEntiere(uint32_t Largeur, bool ChampComplet) {
  const uint32_t Longueur = std::min<uint32_t>(*Prendre(1, "ChaineCourteEntiere"), Largeur);
  // Unlike `ChaineCourte`, a truncated field throws here: with ChampComplet and Largeur 73, 74
  // bytes are consumed, length byte included, even for an empty text.
  const uint8_t* Champ = Prendre(ChampComplet ? Largeur : Longueur, "ChaineCourteEntiere");
  return std::string(reinterpret_cast<const char*>(Champ), Longueur);
}

TypeDomaineHebdomadaire TLecteurRequete::DomaineBrut() {
  TypeDomaineHebdomadaire Domaine;
  std::memcpy(Domaine.Octets, Prendre(sizeof(Domaine.Octets), "Domaine"), sizeof(Domaine.Octets));
  return Domaine;
}

TypeDomaineHebdomadaire TLecteurRequete::Domaine() {
  return LireDomaineSemaines(Prendre(sizeof(TypeDomaineHebdomadaire::Octets), "Domaine"));
}

std::vector<int32_t> TLecteurRequete::Ensemble() {
  const int32_t Nombre = Entier();
  if (Nombre < 0)
    throw EErreurRequete("Ensemble : nombre n\xE9gatif (" + std::to_string(Nombre) + ") \xE0 la position " +
                         std::to_string(FPosition - 4));
  // The product is made in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // pass. Once checked, the cast below loses nothing.
  if (static_cast<uint64_t>(Nombre) * 4 > Restant())
    throw EErreurRequete("Ensemble : " + std::to_string(Nombre) + " valeurs annonc\xE9" "es pour " +
                         std::to_string(Restant()) + " octet(s) restants");
  const uint8_t* Valeurs = Prendre(static_cast<uint32_t>(Nombre) * 4, "Ensemble");
  std::vector<int32_t> Ensemble(static_cast<size_t>(Nombre));
  for (int32_t i = 0; i < Nombre; ++i) Ensemble[i] = LireLE<int32_t>(Valeurs + 4 * i);
  return Ensemble;
}

// A writer of base headers in the layout of any stored version, so that every reader gate is pinned
// by a header of its own. It is written from the layout tables alone and shares no code or constant
// with the reader under test: offsets, sizes and gates are spelled out here again.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace entetes_anciennes {

struct TypeVersionAncienne {
  uint16_t Majeur = 0, Mineur = 0, Release = 0;
  bool AuMoins(uint16_t A, uint16_t B, uint16_t C) const {
    if (Majeur != A) return Majeur > A;
    if (Mineur != B) return Mineur > B;
    return Release >= C;
  }
  std::string Texte() const {
    return std::to_string(Majeur) + "." + std::to_string(Mineur) + "." + std::to_string(Release);
  }
};

// The values written. Every header of the fixtures holds these, each where its version stores it.
struct TypeValeursAnciennes {
  int16_t Places = 20, Jours = 5, Heures = 10;
  int16_t PlaceDemiJournee = 9, EspacementClasse = 2, EspacementProfesseur = 3, Build = 7;
  uint16_t ApportAncien = 1500;          // in the word at +12 before 2.0.86
  uint16_t ApportAncienNonSigne = 40000;  // there from 2.0.86 to 2.0.90
  uint8_t JoursAnciens = 0x3F;           // 3.0.0 to 4.0.98: bit d - 1 for day d
  uint8_t JoursActuels = 0x3E;           // from 4.0.99: bit d for day d
  int16_t ApportAnnuel = 0, NbMois = 10;
  int16_t ActivationDemiPension = 1, DebutDemiPension = 7, FinDemiPension = 11, DureeDemiPension = 2;
  int16_t RemiseInverse = 1, PreferenceDemiJournee = 0, Reserve = 0x5A, GestionParEleves = 1, GestionEffectif = 0;
  int32_t Apport = 1800, SeuilHSS = 3600, MaxHSS = 310, SeuilHSA = 143600, MaxHSA = 13100;
  int32_t StatutA = 111, StatutB = 222, CycleT1 = 4, T3Min = 18500;
  double PremiereDate = 45537;
  double DateVerrouillage = 45537 + 7 * 4 + 3;  // 2.0.77 to 2.0.92: weeks 1 to 4 locked
  uint8_t Domaine[7] = {0, 0x0C, 0, 0, 0, 0, 0};  // weeks 10 and 11
  double DateVerification = 45600.5, DateReparation = 45601.25;
  int16_t DefautsCours = 4, DefautsRessources = 2;
  // The labels of place p: series 0 then series 1; place 1's start begins with a space.
  std::vector<std::pair<std::string, std::string>> Libelles;
  uint8_t GenresDemiPension = 13;
  std::string FichierHTML = " page.htm ";
  uint8_t DomaineModifie = 0;
  std::string NomEtablissement = "Lyc\xE9" "e du Parc";
  uint8_t SauvegardeActive = 1;
  int32_t Frequence = 0;
  std::string DossierSauvegarde = " /s ";
  double ProchaineSauvegarde = 45602.75;
  uint8_t ArchivageActif = 1;
  double HeureArchivage = 0.25;
  int32_t NombreArchives = 9;
  std::string DossierArchives = "/a";
  double ProchainArchivage = 45603.25;
  uint8_t Cloture = 1, Trace = 1;
  int32_t JoursJournal = 9;
  uint8_t Sites[36] = {2};
  uint8_t Lien = 1;
  std::string DossierExport = "/exp";
  uint8_t ExportActif = 1, ExportMode = 2;
  double ExportHeure = 0.5;
  int32_t ExportHeures = 6;
  uint8_t ActivationModules = 1;

  TypeValeursAnciennes() {
    // Half-hour places from 08h00.
    auto Texte = [](int Demies) {
      const int Heures = 8 + Demies / 2;
      return (Heures < 10 ? "0" : "") + std::to_string(Heures) + (Demies % 2 ? "h30" : "h00");
    };
    for (int p = 0; p < Places; ++p) Libelles.emplace_back(Texte(p), Texte(p + 1));
    Libelles[1].first = " 8h30";
  }
};

// The number of 4-byte counters a version stores (0 before 3.0.0).
inline int NombreCompteursAnciens(const TypeVersionAncienne& V) {
  if (!V.AuMoins(3, 0, 0)) return 0;
  if (!V.AuMoins(3, 1, 7)) return 25;
  if (!V.AuMoins(3, 1, 99)) return 29;
  if (!V.AuMoins(4, 0, 6)) return 35;
  if (!V.AuMoins(4, 0, 99)) return 36;
  return 42;
}
// The value written in counter entry e of the stored block.
inline uint32_t CompteurAncien(int e) { return 5000u + static_cast<uint32_t>(e); }

class TEcrivainAncien {
 public:
  std::vector<uint8_t> O;
  void Octet(uint8_t v) { O.push_back(v); }
  void Mot(uint16_t v) {
    Octet(static_cast<uint8_t>(v));
    Octet(static_cast<uint8_t>(v >> 8));
  }
  void Long(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) Octet(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Reel(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) Octet(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Remplir(size_t n, uint8_t v) { O.insert(O.end(), n, v); }
  void Texte(const std::string& t) {
    Long(static_cast<int32_t>(t.size()));
    O.insert(O.end(), t.begin(), t.end());
  }
  void TexteCourt(const std::string& t, size_t n) {
    Octet(static_cast<uint8_t>(t.size()));
    O.insert(O.end(), t.begin(), t.end());
    Remplir(n - t.size(), 0);
  }
  void PoserMot(size_t Decalage, uint16_t v) {
    O[Decalage] = static_cast<uint8_t>(v);
    O[Decalage + 1] = static_cast<uint8_t>(v >> 8);
  }
};

// The header of version V holding S, as that version wrote it (the end marker of the current
// version included from 4.0.99 on; it is never read).
inline std::vector<uint8_t> EcrireEnteteAncien(const TypeVersionAncienne& V, const TypeValeursAnciennes& S = {}) {
  TEcrivainAncien W;
  W.Remplir(64, 0);
  W.PoserMot(0, V.Majeur);
  W.PoserMot(2, V.Mineur);
  W.PoserMot(4, V.Release);
  W.PoserMot(6, static_cast<uint16_t>(S.Places));
  W.PoserMot(8, static_cast<uint16_t>(S.Jours));
  W.PoserMot(10, static_cast<uint16_t>(S.Heures));
  if (!V.AuMoins(2, 0, 86))
    W.PoserMot(12, S.ApportAncien);
  else if (!V.AuMoins(2, 0, 91))
    W.PoserMot(12, S.ApportAncienNonSigne);
  else if (V.AuMoins(4, 0, 99))
    W.PoserMot(12, S.JoursActuels);
  else if (V.AuMoins(3, 0, 0))
    W.PoserMot(12, S.JoursAnciens);
  W.PoserMot(14, static_cast<uint16_t>(S.PlaceDemiJournee));
  W.PoserMot(18, static_cast<uint16_t>(S.EspacementClasse));
  if (V.AuMoins(3, 0, 5)) W.PoserMot(20, static_cast<uint16_t>(S.EspacementProfesseur));
  if (V.AuMoins(3, 1, 1)) W.PoserMot(22, static_cast<uint16_t>(S.Build));
  if (V.AuMoins(2, 0, 86)) W.PoserMot(28, static_cast<uint16_t>(S.ApportAnnuel));
  if (V.AuMoins(2, 0, 104)) W.PoserMot(32, static_cast<uint16_t>(S.NbMois));
  if (V.AuMoins(3, 0, 0)) {
    W.PoserMot(34, static_cast<uint16_t>(S.ActivationDemiPension));
    W.PoserMot(36, static_cast<uint16_t>(S.DebutDemiPension));
    W.PoserMot(38, static_cast<uint16_t>(S.FinDemiPension));
    W.PoserMot(40, static_cast<uint16_t>(S.DureeDemiPension));
    W.PoserMot(42, static_cast<uint16_t>(S.RemiseInverse));
    W.PoserMot(44, static_cast<uint16_t>(S.PreferenceDemiJournee));
    W.PoserMot(46, static_cast<uint16_t>(S.Reserve));
  }
  if (V.AuMoins(3, 1, 99)) W.PoserMot(48, static_cast<uint16_t>(S.GestionParEleves));
  if (V.AuMoins(4, 0, 3)) W.PoserMot(50, static_cast<uint16_t>(S.GestionEffectif));
  // The Int32 fields after the block.
  if (V.AuMoins(2, 0, 91)) W.Long(S.Apport);
  if (!V.AuMoins(3, 1, 6)) W.Long(-77);  // read and ignored
  if (V.AuMoins(2, 0, 94)) W.Long(S.SeuilHSS);
  if (V.AuMoins(2, 0, 96)) {
    W.Long(S.MaxHSS);
    W.Long(S.SeuilHSA);
    W.Long(S.MaxHSA);
  }
  if (V.AuMoins(2, 0, 108) && !V.AuMoins(3, 1, 6)) W.Long(S.StatutA);
  if (!V.AuMoins(3, 1, 6)) W.Long(S.StatutB);
  if (V.AuMoins(2, 0, 96)) W.Long(S.CycleT1);
  if (V.AuMoins(2, 0, 98)) W.Long(S.T3Min);
  if (!V.AuMoins(3, 0, 0)) W.Remplir(172, 0xAB);
  W.Reel(S.PremiereDate);
  if (V.AuMoins(2, 0, 93))
    W.O.insert(W.O.end(), S.Domaine, S.Domaine + 7);
  else if (V.AuMoins(2, 0, 77))
    W.Reel(S.DateVerrouillage);
  if (V.AuMoins(3, 1, 0) && !V.AuMoins(4, 0, 99)) W.Remplir(7, 0xCD);
  if (!V.AuMoins(4, 0, 99)) W.Remplir(14, 0xCE);
  if (V.AuMoins(3, 1, 1)) {
    W.Reel(S.DateVerification);
    W.Reel(S.DateReparation);
    W.Mot(static_cast<uint16_t>(S.DefautsCours));
    W.Mot(static_cast<uint16_t>(S.DefautsRessources));
  }
  for (size_t p = 0; p < S.Libelles.size(); ++p) {
    const bool Drapeaux = V.AuMoins(3, 0, 0);
    W.TexteCourt(S.Libelles[p].first, 6);
    if (Drapeaux) {
      W.Octet(p % 2 == 0);  // start: on screen on whole hours
      W.Octet(0);
    }
    W.TexteCourt(S.Libelles[p].second, 6);
    if (Drapeaux) {
      W.Octet(0);
      W.Octet(p % 2 == 1);  // end: in print on whole hours
    }
  }
  for (int e = 0; e < NombreCompteursAnciens(V); ++e) W.Long(static_cast<int32_t>(CompteurAncien(e)));
  if (V.AuMoins(3, 0, 5)) W.Octet(S.GenresDemiPension);
  if (V.AuMoins(3, 0, 7)) W.Texte(S.FichierHTML);
  if (V.AuMoins(4, 0, 12)) W.Octet(S.DomaineModifie);
  if (V.AuMoins(3, 0, 13)) W.TexteCourt(S.NomEtablissement, 255);
  if (V.AuMoins(3, 0, 31)) {
    W.Octet(S.SauvegardeActive);
    W.Long(S.Frequence);
    W.Texte(S.DossierSauvegarde);
    W.Reel(S.ProchaineSauvegarde);
    W.Octet(S.ArchivageActif);
    W.Reel(S.HeureArchivage);
    W.Long(S.NombreArchives);
    W.Texte(S.DossierArchives);
    W.Reel(S.ProchainArchivage);
  }
  if (V.AuMoins(3, 1, 2) && !V.AuMoins(3, 1, 99)) {
    for (const size_t n : {7, 1, 1, 1, 256, 1, 256, 256, 256, 7, 1, 1}) W.Remplir(n, 0xD1);
    for (const int32_t n : {3, 0, 5, 1}) {
      W.Long(n);
      W.Remplir(static_cast<size_t>(n), 0xD2);
    }
    for (const size_t n : {1, 1, 1, 256}) W.Remplir(n, 0xD3);
    if (V.AuMoins(3, 1, 4)) {
      for (const size_t n : {7, 7, 1, 1, 1}) W.Remplir(n, 0xD4);
      for (int i = 0; i < 4; ++i) W.Long(-1);
    }
    if (V.AuMoins(3, 1, 6)) {
      W.Long(2);
      W.Remplir(2, 0xD5);
      W.Remplir(2, 0xD6);
    }
    W.Long(2);  // two records of 8 bytes
    W.Long(8);
    W.Remplir(16, 0xD7);
  }
  if (V.AuMoins(4, 0, 5)) {
    W.Octet(S.Cloture);
    W.Octet(S.Trace);
    W.Long(S.JoursJournal);
  }
  if (V.AuMoins(4, 0, 7) && !V.AuMoins(4, 0, 99)) W.Octet(0xEF);
  if (V.AuMoins(4, 0, 99)) {
    W.O.insert(W.O.end(), S.Sites, S.Sites + 36);
    W.Octet(0);
    W.Long(0);
    W.Remplir(12, 0);
    W.Octet(S.Lien);
  }
  if (V.AuMoins(5, 0, 4)) {
    W.Texte(S.DossierExport);
    W.Octet(S.ExportActif);
    W.Octet(S.ExportMode);
    W.Reel(S.ExportHeure);
    W.Long(S.ExportHeures);
  }
  if (V.AuMoins(5, 0, 6)) W.Octet(S.ActivationModules);
  if (V.AuMoins(4, 0, 99)) {
    W.Long(4);
    for (const uint8_t c : {uint8_t{3}, uint8_t{'F'}, uint8_t{'I'}, uint8_t{'N'}}) W.Octet(c);
  }
  return W.O;
}

// The versions whose layouts differ from the one before them.
inline const std::vector<TypeVersionAncienne>& VersionsAnciennes() {
  static const std::vector<TypeVersionAncienne> Toutes = {
      {2, 0, 50},  {2, 0, 77},  {2, 0, 86},  {2, 0, 91},  {2, 0, 93}, {2, 0, 94}, {2, 0, 96},  {2, 0, 98},
      {2, 0, 104}, {2, 0, 108}, {3, 0, 0},   {3, 0, 5},   {3, 0, 7},  {3, 0, 13}, {3, 0, 31},  {3, 1, 0},
      {3, 1, 1},   {3, 1, 2},   {3, 1, 4},   {3, 1, 6},   {3, 1, 7},  {3, 1, 99}, {4, 0, 3},   {4, 0, 5},
      {4, 0, 6},   {4, 0, 7},   {4, 0, 12},  {4, 0, 98},  {4, 0, 99}, {5, 0, 4},  {5, 0, 5},   {5, 0, 6}};
  return Toutes;
}

}  // namespace entetes_anciennes

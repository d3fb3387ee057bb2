/*
 * Turns the header of a base into bytes and back, and moves it between those bytes and the
 * program's globals. A read goes from the stream to a decoder whose gates follow the stored
 * version, then to the check of the table files, and reaches the globals when both accept. A write
 * gathers the globals into a header, encodes it in the present layout and sends it in one piece.
 * The last header applied fills in values whose owner is missing, and the last image of bytes
 * tells whether a rewrite is needed. The unit's initialisation must run first, since it installs
 * both hooks.
 */
#include "base/EnteteBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "base/VerificationBase.h"
#include "model/placement/Sites.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

namespace {

// ---- Writing ----------------------------------------------------------------------------------------

class TEcrivain {
 public:
  // Grows at its end; the encoder presizes it with the fixed block, fills that by offset, then
  // appends the fields that follow.
  std::vector<uint8_t> Octets;

  void Octet(uint8_t Valeur) { Octets.push_back(Valeur); }
  // Callers name T themselves, as in Entier<int16_t>, so the stored width does not change when the
  // type of a field does.
  template <class T>
  void Entier(T Valeur) {
    uint8_t B[sizeof(T)];
    EcrireLE<T>(B, Valeur);
    Octets.insert(Octets.end(), B, B + sizeof B);
  }
  void Date(TypeDateHeure Valeur) {
    uint8_t B[8];
    EcrireDoubleLE(B, Valeur);
    Octets.insert(Octets.end(), B, B + 8);
  }
  // Cut to the limit that TLecteur::Chaine enforces, so a text that is too long is shortened here
  // instead of making the header unreadable later.
  void Chaine(std::string_view Texte) {
    if (Texte.size() > static_cast<size_t>(LongueurMaximaleChaineEntete)) Texte = Texte.substr(0, LongueurMaximaleChaineEntete);
    Entier<int32_t>(static_cast<int32_t>(Texte.size()));
    Octets.insert(Octets.end(), Texte.begin(), Texte.end());
  }
  // A length byte, then Place bytes, those past the text zero.
  void ChaineCourte(std::string_view Texte, size_t Place) {
    // Place must not exceed 255, because the length is one byte. With Place 255 the field takes
    // 256 bytes whatever the text, and the fields after it do not move.
    if (Texte.size() > Place) Texte = Texte.substr(0, Place);
    Octet(static_cast<uint8_t>(Texte.size()));
    Octets.insert(Octets.end(), Texte.begin(), Texte.end());
    Octets.insert(Octets.end(), Place - Texte.size(), 0);
  }
  void Brut(std::span<const uint8_t> Bloc) { Octets.insert(Octets.end(), Bloc.begin(), Bloc.end()); }
};

// Strips spaces at both ends, not tabs or other blanks: "  a b " has its first character at 2 and
// its last at 4, which gives the 3 characters "a b".
std::string SansEspaces(std::string_view Texte) {
  const size_t Debut = Texte.find_first_not_of(' ');
  // A text that is empty or all spaces has no first character, and substr would throw on npos.
  if (Debut == std::string_view::npos) return {};
  return std::string(Texte.substr(Debut, Texte.find_last_not_of(' ') - Debut + 1));
}

// ---- Reading ----------------------------------------------------------------------------------------

// A header value that no reader may take: the field and its offset.
class ERefus : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A cursor over bytes it does not own. FPosition never passes the end, which keeps the
// subtractions of sizes below from wrapping around. A reader that meets a bad value throws ERefus
// with the current field name and offset, so callers need no test after each read.
class TLecteur {
 public:
  explicit TLecteur(std::span<const uint8_t> Octets) : FOctets(Octets) {}

  size_t Position() const { return FPosition; }
  // The pointer is kept, not the text, so pass a literal or something that outlives the reader.
  void Champ(const char* Nom) { FChamp = Nom; }
  // The offset reported is the cursor's. Readers that have already taken the value move back
  // before calling this, so that the message points at the start of the value.
  [[noreturn]] void Refuser(const std::string& Pourquoi) const {
    throw ERefus("champ " + std::string(FChamp) + " \xE0 l'octet " + std::to_string(FPosition) + " : " + Pourquoi);
  }
  const uint8_t* Prendre(size_t Taille) {
    // Compares with what is left instead of adding Taille to the position, which could overflow.
    // On refusal the cursor has not moved.
    if (FOctets.size() - FPosition < Taille) Refuser("le fichier s'arr\xEAte avant");
    const uint8_t* P = FOctets.data() + FPosition;
    FPosition += Taille;
    return P;
  }
  uint8_t Octet() { return *Prendre(1); }
  size_t Reste() const { return FOctets.size() - FPosition; }
  // Stops at the start of the bytes when asked to go back further than was read.
  void Reculer(size_t Taille) { FPosition -= std::min(Taille, FPosition); }
  template <class T>
  T Entier() {
    return LireLE<T>(Prendre(sizeof(T)));
  }
  // Every reader of a date counts its days: one outside years 1 to 9999 would be clamped there,
  // silently another date.
  TypeDateHeure Date() {
    const TypeDateHeure Valeur = LireDoubleLE(Prendre(8));
    if (!std::isfinite(Valeur)) {
      // Back to the first byte of the date, for the offset in the message.
      FPosition -= 8;
      Refuser("date qui n'est pas un nombre fini");
    }
    if (!EstDateCalendrier(Valeur)) {
      FPosition -= 8;
      Refuser("date hors des ann\xE9" "es 1 \xE0 9999 (" + std::to_string(Valeur) + ")");
    }
    return Valeur;
  }
  std::string Chaine() {
    const int32_t Longueur = LireLE<int32_t>(Prendre(4));
    // The sign is tested first, so the cast to size_t that follows sees only lengths of zero or
    // more. The limit on the remaining bytes refuses a truncated text before anything is allocated
    // for it.
    if (Longueur < 0 || Longueur > LongueurMaximaleChaineEntete ||
        static_cast<size_t>(Longueur) > FOctets.size() - FPosition) {
      FPosition -= 4;
      Refuser("longueur de texte " + std::to_string(Longueur));
    }
    const uint8_t* P = Prendre(static_cast<size_t>(Longueur));
    return std::string(reinterpret_cast<const char*>(P), static_cast<size_t>(Longueur));
  }
  std::string ChaineCourte(size_t Place) {
    // Takes the length byte and the whole place at once, so the next field is found at the same
    // distance for a short text as for a full one.
    const uint8_t* P = Prendre(Place + 1);
    // With a place of 5, a length byte of 9 is refused; with a place of 255 a byte cannot exceed
    // it.
    if (P[0] > Place) {
      FPosition -= Place + 1;
      Refuser("longueur de texte " + std::to_string(P[0]));
    }
    return std::string(reinterpret_cast<const char*>(P + 1), P[0]);
  }

 private:
  std::span<const uint8_t> FOctets;
  size_t FPosition = 0;
  const char* FChamp = "";
};

// Signed: the bytes FF FF give -1, not 65535.
int32_t Mot(const uint8_t* Bloc, size_t Decalage) { return LireLE<int16_t>(Bloc + Decalage); }
// The low byte of a little-endian word; the high byte is ignored.
uint8_t OctetDuMot(const uint8_t* Bloc, size_t Decalage) { return Bloc[Decalage]; }

// The stored version as one ordered key: three 16-bit words.
constexpr uint64_t Cle(uint64_t Majeur, uint64_t Mineur, uint64_t Release) {
  // Comparing keys compares major, then minor, then release: 3.1.99 is below 4.0.3 although its
  // release is larger. Each part must fit in 16 bits, or it would spill into its neighbour.
  return Majeur << 32 | Mineur << 16 | Release;
}

// The defaults of the values an older base lacks (those of the general parameters' owners).
constexpr int32_t SeuilHSSDefaut = 3500, MaxHSSDefaut = 300, SeuilHSADefaut = 143500, MaxHSADefaut = 13000,
                  CycleT1Defaut = 3, T3MinHSDefaut = 18450, NbMoisDefaut = 12, JoursJournalDefaut = 5;
// 126 sets bits 1 to 6, which are days 1 to 6 in the form where day d is bit d.
constexpr uint8_t JoursOuvresDefaut = 126, GenresDemiPensionDefaut = 29;

// The sizes of the blocks of older layouts that no reader uses any more.
constexpr size_t TailleBlocAncienAvant300 = 172, TailleBlocAncienDomaines = 7, TailleBlocAncienAvant4099 = 14,
                 TailleEnregistrementListeAncienne = 8;

// The grid's rules (model/tables/DimensionsGrille.h), said of the header's words.
void VerifierGrille(TLecteur& L, const TypeEnteteBase& E) {
  // Tested first, because the next line divides by it. Later divisions by the hours or the steps
  // rely on this function having accepted the grid.
  if (E.NombreHeuresParJour <= 0) L.Refuser("heures par jour " + std::to_string(E.NombreHeuresParJour));
  const int32_t Pas = E.NombrePlacesParJour / E.NombreHeuresParJour;
  // Also catches a count of places that is zero, negative or smaller than the hours, since the
  // quotient is then zero or less.
  if (Pas != 1 && Pas != 2 && Pas != 4 && Pas != 6) L.Refuser("pas par heure " + std::to_string(Pas));
  // The division dropped a remainder: 50 places over 12 hours give 4 steps, but 4 times 12 is 48,
  // so the grid is refused.
  if (E.NombrePlacesParJour != Pas * E.NombreHeuresParJour || E.NombrePlacesParJour > NombreMaximalPlacesParJour)
    L.Refuser("places par jour " + std::to_string(E.NombrePlacesParJour));
  if (E.NombreJours < 1 || E.NombreJours > 7) L.Refuser("jours " + std::to_string(E.NombreJours));
  // Bit 0 is no day, so a byte holding that bit alone counts as having no working day.
  if ((E.JoursOuvres & 0xFE) == 0) L.Refuser("aucun jour ouvr\xE9");
}

// Reads a header: the gates of each field follow the version stored in its fixed block.
class TDecodeur {
 public:
  // In this list R is the parameter. The member E is a reference to R.Entete, so fields read
  // before a refusal stay in the result; callers must look at Motif before using them.
  TDecodeur(std::span<const uint8_t> Octets, const TypeContexteEntete& Contexte, TypeDecodageEntete& R)
      : L(Octets), FContexte(Contexte), R(R), E(R.Entete) {}

  // False when the version refuses the header (R says why); throws ERefus for a value no reader takes.
  bool Lire() {
    L.Champ("bloc fixe");
    // Taken whole, before the version is known. B stays valid while the cursor moves on, because
    // the bytes belong to the caller; the grid and the parameters are picked from it by offset.
    const uint8_t* B = L.Prendre(TailleBlocFixe);
    E.Version.Majeur = LireLE<uint16_t>(B + DecalageMajeur);
    E.Version.Mineur = LireLE<uint16_t>(B + DecalageMineur);
    E.Version.Release = LireLE<uint16_t>(B + DecalageRelease);
    FVersion = Cle(E.Version.Majeur, E.Version.Mineur, E.Version.Release);
    if (E.Version.Majeur == 1) {
      R.Motif = MotifPremiereGeneration;
      R.Raison = "base de premi\xE8re g\xE9n\xE9ration";
      return false;
    }
    // The gates describe layouts up to the present one, so a newer header cannot be followed. An
    // equal version passes.
    if (FVersion > Cle(MajeurEntete, MineurEntete, ReleaseEntete)) {
      R.Motif = MotifVersionRecente;
      R.Raison = "version plus r\xE9" "cente que celle du serveur";
      return false;
    }
    R.BaseAConvertir = FVersion < Cle(MajeurEntete, MineurEntete, ReleaseEntete);
    // The build is not part of the key: it neither refuses a base nor marks it for conversion.
    E.Version.Build = Depuis(3, 1, 1) ? LireLE<uint16_t>(B + DecalageBuild) : 0;
    // These calls follow the order of the stream, each starting where the one before stopped. The
    // grid also has to come first because rescaling places and reading the labels use the stored
    // places and steps it sets.
    LireGrille(B);
    LireParametres(B);
    LireChampsFixes();
    LireLibelles();
    LireCompteurs();
    LireChampsVariables();
    return true;
  }

 private:
  bool Depuis(uint64_t Majeur, uint64_t Mineur, uint64_t Release) const {
    return FVersion >= Cle(Majeur, Mineur, Release);
  }

  // Steps 5 and 8: the grid, as stored or kept from the running one.
  void LireGrille(const uint8_t* B) {
    E.NombrePlacesParJour = Mot(B, DecalagePlacesParJour);
    E.NombreJours = Mot(B, DecalageJours);
    E.NombreHeuresParJour = Mot(B, DecalageHeuresParJour);
    // Days 1 to 5 are stored as 0x1F by a base of 3.0.0 to 4.0.98, and shifted to 0x3E here; from
    // 4.0.99 the byte is already 0x3E and only bit 0 is cleared.
    const uint8_t Stocke = OctetDuMot(B, DecalageJoursOuvres);
    // Day d was bit d - 1 before 4.0.99; before 3.0.0 the byte held something else.
    E.JoursOuvres = Depuis(4, 0, 99)  ? static_cast<uint8_t>(Stocke & 0xFE)
                    : Depuis(3, 0, 0) ? static_cast<uint8_t>(Stocke << 1)
                                      : JoursOuvresDefaut;
    E.PlaceDemiJournee = Mot(B, DecalagePlaceDemiJournee);
    L.Champ("grille");
    // Checked as stored, before the steps per hour are derived by division and before a conversion
    // replaces the grid.
    VerifierGrille(L, E);
    // The labels are stored for this number of places, whichever grid the header ends up with.
    R.PlacesParJourStockees = E.NombrePlacesParJour;
    R.PasParHeureStockes = E.NombrePlacesParJour / E.NombreHeuresParJour;
    // In a conversion the running grid replaces the one read, but JoursOuvres stays that of the
    // base.
    if (FContexte.Conversion) {
      E.NombreJours = FContexte.NombreJours;
      E.NombreHeuresParJour = FContexte.NombreHeuresParJour;
      E.NombrePlacesParJour = FContexte.NombreHeuresParJour * FContexte.NombrePasParHeure;
      // The running grid goes through the same rules; the field name tells the two refusals apart.
      L.Champ("grille courante");
      VerifierGrille(L, E);
      // Place 24 at 4 steps per hour becomes 24 * 2 / 4 = 12 at 2 steps per hour.
      E.PlaceDemiJournee = E.PlaceDemiJournee * FContexte.NombrePasParHeure / R.PasParHeureStockes;
    }
    // A limit past the end of the day falls back to the middle: 60 in a day of 48 places becomes
    // 24. A limit equal to the number of places is kept.
    if (E.PlaceDemiJournee > E.NombrePlacesParJour) E.PlaceDemiJournee = E.NombrePlacesParJour / 2;
  }

  // A stored place of the day into the running grid's steps, kept inside the day.
  int32_t Reechelonner(int32_t Place) const {
    // Multiplied before dividing, or 2 / 4 would round to 0: place 33 at 4 steps becomes 33 * 2 /
    // 4 = 16 at 2 steps. In a running day of 12 places it is then brought back to 11. The checked
    // grid has at least one place, so the bounds are in order.
    return std::clamp(Place * FContexte.NombrePasParHeure / R.PasParHeureStockes, 0, E.NombrePlacesParJour - 1);
  }

  // Steps 5 and 6: the general parameters of the fixed block and fields 2 to 6.
  void LireParametres(const uint8_t* B) {
    // Values of the fixed block are read by offset in any order, while those taken from L must
    // keep their sequence. A value the stored version lacks gets its default here or keeps the one
    // of the structure.
    E.EspacementMinimumClasse = Mot(B, DecalageEspacementClasse);
    E.EspacementMinimumProfesseur = Depuis(3, 0, 5) ? Mot(B, DecalageEspacementProfesseur) : 0;
    E.GestionParEleves = Depuis(3, 1, 99) ? Mot(B, DecalageGestionParEleves) : 0;
    E.GestionEffectif = Depuis(4, 0, 3) ? Mot(B, DecalageGestionEffectif) : 1;
    // A stored value other than 1 means false; a base too old to hold the value counts as true.
    E.ApportProfesseurAnnuel = Depuis(2, 0, 86) ? Mot(B, DecalageApportAnnuel) == 1 : true;
    // This value moved twice. Before 2.0.86 it is the signed word at DecalageJoursOuvres, from
    // there to 2.0.90 the same word unsigned, and from 2.0.91 an Int32 after the fixed block. The
    // bytes FF FF therefore mean -1 in the first case and 65535 in the second. It is also why the
    // working days of such bases take a default.
    if (!Depuis(2, 0, 86))
      E.ApportProfesseurParDefaut = Mot(B, DecalageJoursOuvres);
    else if (!Depuis(2, 0, 91))
      E.ApportProfesseurParDefaut = LireLE<uint16_t>(B + DecalageJoursOuvres);
    if (Depuis(3, 0, 0)) {
      E.ActivationDemiPension = OctetDuMot(B, DecalageActivationDemiPension);
      E.DebutDemiPension = Mot(B, DecalageDebutDemiPension);
      E.FinDemiPension = Mot(B, DecalageFinDemiPension);
      E.DureeServiceDemiPension = Mot(B, DecalageDureeServiceDemiPension);
      // Stored inverted: 0 in the file becomes 1 here, and 1 becomes 0.
      E.RemiseAZeroEffectifsCours = static_cast<uint8_t>(OctetDuMot(B, DecalageRemiseAZero) ^ 1);
      E.PreferenceDemiJournee = Mot(B, DecalagePreferenceDemiJournee);
      E.ReserveParametres = OctetDuMot(B, DecalageReserveParametres);
      // These values count places of the stored grid, so they follow the change of step like
      // PlaceDemiJournee. All three, the duration included, are kept below the number of places in
      // the day.
      if (FContexte.Conversion) {
        E.DebutDemiPension = Reechelonner(E.DebutDemiPension);
        E.FinDemiPension = Reechelonner(E.FinDemiPension);
        E.DureeServiceDemiPension = Reechelonner(E.DureeServiceDemiPension);
      }
    } else {
      E.RemiseAZeroEffectifsCours = 1;
      E.PreferenceDemiJournee = 1;
    }
    E.NbMoisProfesseurParDefaut = Depuis(2, 0, 104) ? Mot(B, DecalageNbMois) : NbMoisDefaut;
    L.Champ("ApportProfesseurParDefaut");
    if (Depuis(2, 0, 91)) E.ApportProfesseurParDefaut = L.Entier<int32_t>();
    // Older layouts have one more Int32 here; it is dropped, but must be consumed for the next
    // fields to line up.
    if (!Depuis(3, 1, 6)) L.Entier<int32_t>();
    L.Champ("heures suppl\xE9mentaires");
    // The threshold appeared two releases before the three values after it, hence separate gates:
    // a base of 2.0.95 reads this one and takes the defaults for the others.
    E.SeuilHSSProfesseur = Depuis(2, 0, 94) ? L.Entier<int32_t>() : SeuilHSSDefaut;
    if (Depuis(2, 0, 96)) {
      E.MaxHSSProfesseur = L.Entier<int32_t>();
      E.SeuilHSAProfesseur = L.Entier<int32_t>();
      E.MaxHSAProfesseur = L.Entier<int32_t>();
    } else {
      E.MaxHSSProfesseur = MaxHSSDefaut;
      E.SeuilHSAProfesseur = SeuilHSADefaut;
      E.MaxHSAProfesseur = MaxHSADefaut;
    }
    // These two values have no field in the header and go to the result instead. The first exists
    // from 2.0.108 only, the second in every layout before 3.1.6.
    if (!Depuis(3, 1, 6)) {
      L.Champ("statuts");
      if (Depuis(2, 0, 108)) R.ValeursStatuts[0] = L.Entier<int32_t>();
      R.ValeursStatuts[1] = L.Entier<int32_t>();
    }
    L.Champ("heures suppl\xE9mentaires");
    E.CycleT1Professeur = Depuis(2, 0, 96) ? L.Entier<int32_t>() : CycleT1Defaut;
    E.T3MinHSProfesseur = Depuis(2, 0, 98) ? L.Entier<int32_t>() : T3MinHSDefaut;
  }

  // Steps 9 and 10: the first date, the locked weeks, the verification block.
  void LireChampsFixes() {
    L.Champ("bloc ancien");
    if (!Depuis(3, 0, 0)) L.Prendre(TailleBlocAncienAvant300);
    L.Champ("PremiereDate");
    // Has to be known before the locked weeks, which some layouts store as a date counted from
    // this one.
    E.PremiereDate = L.Date();
    L.Champ("DomaineVerrouillage");
    if (Depuis(2, 0, 93)) {
      std::memcpy(E.DomaineVerrouillage.Octets, L.Prendre(7), 7);
    } else if (Depuis(2, 0, 77)) {
      // The weeks before the date of locking.
      const double Semaines = std::floor((L.Date() - E.PremiereDate) / 7);
      // A locking date 21 days after the first date gives 3, so weeks 1 to 3. The clamp comes
      // before the cast to int: a date before the first one gives 0, and a very distant one stops
      // at the last week.
      E.DomaineVerrouillage = TypeDomaineHebdomadaire::Semaines(
          1, static_cast<int>(std::clamp(Semaines, 0.0, double(TypeDomaineHebdomadaire::SemaineMax))));
    }
    L.Champ("bloc ancien");
    // This skip and the next are independent: a base of 3.1.0 drops 7 then 14 bytes, one of 3.0.5
    // only the 14.
    if (Depuis(3, 1, 0) && !Depuis(4, 0, 99)) L.Prendre(TailleBlocAncienDomaines);
    if (!Depuis(4, 0, 99)) L.Prendre(TailleBlocAncienAvant4099);
    if (Depuis(3, 1, 1)) {
      L.Champ("BlocVerification");
      E.DateDerniereVerification = L.Date();
      E.DateDerniereReparation = L.Date();
      E.NombreDefautsCours = L.Entier<int16_t>();
      E.NombreDefautsRessources = L.Entier<int16_t>();
    }
  }

  // Step 11: one day of labels, 9 bytes each (7 before 3.0.0, flags then set by rule).
  void LireLibelles() {
    L.Champ("LibellesHeures");
    // The loop must consume as many labels as the base was written with, even when the running
    // grid has another size; otherwise the counters would be read from the wrong offset.
    const size_t Places = static_cast<size_t>(R.PlacesParJourStockees);
    const int32_t Pas = R.PasParHeureStockes;
    std::array<std::vector<TypeLibelleEntete>, 2> Lus;
    for (auto& Serie : Lus) Serie.assign(Places, {});
    for (size_t p = 0; p < Places; ++p)
      for (size_t s = 0; s < 2; ++s) {
        // Both series of a place are stored side by side: place 0 of series 0, place 0 of series
        // 1, then place 1. Series 0 holds the time at which a place starts, series 1 the time at
        // which it ends.
        TypeLibelleEntete& Libelle = Lus[s][p];
        Libelle.Texte = L.ChaineCourte(LongueurMaximaleLibelle);
        // A padded hour such as " 8h00" becomes "08h00".
        if (!Libelle.Texte.empty() && Libelle.Texte[0] == ' ') Libelle.Texte[0] = '0';
        if (Depuis(3, 0, 0)) {
          Libelle.Ecran = static_cast<int8_t>(L.Octet());
          Libelle.Impression = static_cast<int8_t>(L.Octet());
        } else {
          // At 4 steps per hour this shows the starts of places 0, 4, 8 and so on, and a single
          // end, that of the last place of the day.
          const bool Visible = s == 0 ? static_cast<int32_t>(p) % Pas == 0 : p + 1 == Places;
          Libelle.Ecran = Libelle.Impression = Visible ? 1 : 0;
        }
      }
    if (!FContexte.Conversion) {
      E.Libelles = std::move(Lus);
      return;
    }
    const size_t Courantes = static_cast<size_t>(E.NombrePlacesParJour);
    // Sized to the running day, so places that the stored labels do not reach keep empty ones.
    for (auto& Serie : E.Libelles) Serie.assign(Courantes, {});
    const int32_t PasCourant = FContexte.NombrePasParHeure;
    // With equal steps a place has the same number in both grids; only the length of the day may
    // differ, and the shorter one sets how many labels are copied.
    if (Pas == PasCourant) {
      for (size_t s = 0; s < 2; ++s)
        for (size_t p = 0; p < Places && p < Courantes; ++p) E.Libelles[s][p] = Lus[s][p];
    } else {
      // Only hours and half-hours mean the same in both grids.
      for (size_t p = 0; p < Places; ++p) {
        const int32_t Pl = static_cast<int32_t>(p);
        // At 4 steps per hour the even places pass, at 6 the multiples of 3. At 1 step each place
        // is an hour and the first test already settles it, so Pas / 2, then zero, is not used as
        // a divisor.
        if (Pl % Pas != 0 && (Pas % 2 != 0 || Pl % (Pas / 2) != 0)) continue;
        // From 4 steps to 2, place 6 becomes 3.
        const size_t q = static_cast<size_t>(Pl * PasCourant / Pas);
        if (q >= Courantes) continue;
        E.Libelles[0][q] = Lus[0][p];
        // The start of a place is the end of the one before it, so the text goes there too. Only
        // the text is copied; the two flags stay at their defaults.
        if (q > 0) E.Libelles[1][q - 1].Texte = Lus[0][p].Texte;
      }
    }
    // The end of the last stored hour, and after it the day continued from that time.
    const std::string& Fin = Lus[1][Places - 1].Texte;
    // Without a closing time there is nothing to continue the day from.
    if (Fin.empty()) return;
    // A stored day of 40 places at 4 steps ends at 40 * 2 / 4 - 1 = 19 in a grid of 2 steps, so
    // place 20 is the first to be continued. The stored places are a multiple of Pas and at least
    // one hour, so the division is exact and the result is not below zero.
    const size_t Derniere = static_cast<size_t>(R.PlacesParJourStockees * PasCourant / Pas) - 1;
    if (Derniere < Courantes) E.Libelles[1][Derniere].Texte = Fin;
    // Only noted here; AppliquerEntete writes the labels from that place on, once those read are
    // in the globals. A running day no longer than the stored one needs none.
    if (Derniere + 1 < Courantes) {
      R.PlaceLibellesProlonges = static_cast<int32_t>(Derniere + 1);
      R.LibelleProlonge = Fin;
    }
  }

  // Step 12: the counters, from the blocks of older layouts slot by slot.
  void LireCompteurs() {
    L.Champ("CompteursTables");
    // Slots that an older block does not mention must read as zero.
    E.Compteurs.fill(0);
    // Entry of the old block -> slot; -1: read and dropped.
    static constexpr int8_t Bloc100[25] = {0,  1,  2,  3,  -1, 8,  9,  10, 11, 12, 13, 14, 17,
                                           18, 19, 20, 26, 25, 27, 28, 29, 30, 32, 33, 35};
    // The names give the size in bytes: 29 entries of 4 bytes make 116. The position in the array
    // is the order in the file, the value is the slot in Compteurs, and the slots need not be
    // increasing.
    static constexpr int8_t Bloc116[29] = {0,  1,  2,  3,  -1, 8,  9,  10, 11, 12, 13, 14, 17, 18, 19,
                                           20, -1, 26, 23, 24, 25, 27, 28, 29, 30, 32, 33, 34, 35};
    static constexpr int8_t Bloc140[35] = {0,  1,  2,  3,  5,  6,  7,  -1, 8,  9,  10, 11,
                                           12, 13, 14, 17, 18, 19, 20, 22, 23, 24, 25, 26,
                                           27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38};
    // The same correspondence as Bloc140 with one more entry, for slot 4.
    static constexpr int8_t Bloc144[36] = {0,  1,  2,  3,  4,  5,  6,  7,  -1, 8,  9,  10,
                                           11, 12, 13, 14, 17, 18, 19, 20, 22, 23, 24, 25,
                                           26, 27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38};
    std::span<const int8_t> Correspondance;
    // No counters in these layouts, so nothing is consumed; a count of 0 also turns off the check
    // of the table files.
    if (!Depuis(3, 0, 0)) {
      R.NombreTablesComptees = 0;
      return;
    }
    // The gates go upwards and the first that holds wins: 3.1.50 is past 3.1.7 but before 3.1.99
    // and takes Bloc116.
    if (!Depuis(3, 1, 7)) {
      Correspondance = Bloc100;
      R.NombreTablesComptees = 24;
    } else if (!Depuis(3, 1, 99)) {
      Correspondance = Bloc116;
      R.NombreTablesComptees = 28;
    } else if (!Depuis(4, 0, 6)) {
      Correspondance = Bloc140;
      R.NombreTablesComptees = 34;
    } else if (!Depuis(4, 0, 99)) {
      Correspondance = Bloc144;
      R.NombreTablesComptees = 35;
    } else {
      // The present layout stores one counter per slot, in slot order, and needs no
      // correspondence.
      for (uint32_t& C : E.Compteurs) C = L.Entier<uint32_t>();
      R.NombreTablesComptees = NombreCodesTables;
      return;
    }
    for (const int8_t Case : Correspondance) {
      // Read even when the entry is dropped, to keep the following ones aligned.
      const uint32_t Valeur = L.Entier<uint32_t>();
      if (Case >= 0) E.Compteurs[static_cast<size_t>(Case)] = Valeur;
    }
  }

  // A block of an older layout held as an Int32 size then that many bytes.
  void PasserBlocDimensionne() {
    const int32_t Taille = L.Entier<int32_t>();
    // A negative size would turn into a huge one in the cast below.
    if (Taille < 0 || Taille > LongueurMaximaleChaineEntete) Refuser4("taille de bloc", Taille);
    L.Prendre(static_cast<size_t>(Taille));
  }
  [[noreturn]] void Refuser4(const char* Quoi, int64_t Valeur) {
    // The value was a 4-byte integer just read, so this puts the offset of the message on it. Call
    // it straight after such a read.
    L.Reculer(4);
    L.Refuser(std::string(Quoi) + " " + std::to_string(Valeur));
  }

  // The two blocks of 3.1.2 to 3.1.98 after the backup settings, read and dropped.
  void PasserBlocsObsoletes() {
    L.Champ("blocs anciens");
    // These sizes add up to 1044 bytes. Nothing is kept, but each must stay exact, since the next
    // sized block is found by its position alone.
    static constexpr size_t Fixes[] = {7, 1, 1, 1, 256, 1, 256, 256, 256, 7, 1, 1};
    for (const size_t Taille : Fixes) L.Prendre(Taille);
    for (int i = 0; i < 4; ++i) PasserBlocDimensionne();
    L.Prendre(1 + 1 + 1 + 256);
    // 33 bytes that only bases from 3.1.4 have.
    if (Depuis(3, 1, 4)) L.Prendre(7 + 7 + 1 + 1 + 1 + 4 * 4);
    if (Depuis(3, 1, 6)) {
      PasserBlocDimensionne();
      L.Prendre(2);
    }
    L.Champ("liste ancienne");
    const int32_t Nombre = L.Entier<int32_t>();
    if (Nombre < 0) Refuser4("nombre", Nombre);
    const int32_t Taille = L.Entier<int32_t>();
    if (Taille < 0) Refuser4("taille", Taille);
    const uint64_t Reste = L.Reste();
    // Both factors are non-negative 32-bit values, so their products fit in 64 bits. The list has
    // to fit in what remains both with the stored record size and with the 8 bytes per record that
    // are actually skipped.
    if (static_cast<uint64_t>(Nombre) * static_cast<uint64_t>(Taille) > Reste ||
        static_cast<uint64_t>(Nombre) * TailleEnregistrementListeAncienne > Reste)
      Refuser4("taille", Taille);
    // 10 records skip 80 bytes, whatever record size was stored.
    L.Prendre(static_cast<size_t>(Nombre) * TailleEnregistrementListeAncienne);
  }

  // Step 14: fields 12 to 24 by their gates.
  void LireChampsVariables() {
    // The order of the reads is the order of the file. A gate that is moved or changed shifts each
    // field after it for the versions concerned.
    L.Champ("GenresRessourcesDemiPension");
    E.GenresRessourcesDemiPension = Depuis(3, 0, 5) ? L.Octet() : GenresDemiPensionDefaut;
    L.Champ("FichierHTML");
    if (Depuis(3, 0, 7)) E.FichierHTML = SansEspaces(L.Chaine());
    L.Champ("DomaineModifieRessAutorise");
    E.DomaineModifieRessAutorise = Depuis(4, 0, 12) ? L.Octet() : 1;
    L.Champ("NomEtablissement");
    if (Depuis(3, 0, 13)) E.NomEtablissement = L.ChaineCourte(255);
    if (Depuis(3, 0, 31)) {
      L.Champ("ParametresSauvegarde");
      E.Sauvegarde.Active = L.Octet() != 0;
      E.Sauvegarde.FrequenceHeures = L.Entier<int32_t>();
      E.Sauvegarde.Repertoire = SansEspaces(L.Chaine());
      E.Sauvegarde.ProchaineSauvegarde = L.Date();
      L.Champ("ParametresArchivage");
      E.Archivage.Active = L.Octet() != 0;
      E.Archivage.Heure = L.Date();
      E.Archivage.NombreArchives = L.Entier<int32_t>();
      E.Archivage.Repertoire = SansEspaces(L.Chaine());
      E.Archivage.ProchainArchivage = L.Date();
    } else {
      // Tells AppliquerEntete to set default folders instead of copying the empty settings of this
      // header.
      R.SauvegardeAbsente = true;
    }
    // Stands outside the gate on purpose of both cases: a stored 0 and settings that were absent
    // both end up at 1 or more unless another value was read.
    if (E.Sauvegarde.FrequenceHeures == 0) E.Sauvegarde.FrequenceHeures = 1;
    if (Depuis(3, 1, 2) && !Depuis(3, 1, 99)) PasserBlocsObsoletes();
    L.Champ("journal");
    if (Depuis(4, 0, 5)) {
      E.ClotureAutomatique = L.Octet();
      E.ConserverTrace = L.Octet();
      E.JoursConservationJournal = L.Entier<int32_t>();
    } else {
      E.JoursConservationJournal = JoursJournalDefaut;
    }
    // A byte that existed only from 4.0.7 to 4.0.98, consumed and ignored.
    if (Depuis(4, 0, 7) && !Depuis(4, 0, 99)) L.Octet();
    if (Depuis(4, 0, 99)) {
      L.Champ("ParametresSites");
      // Kept as raw bytes; the sites decode them themselves when the header is applied.
      std::memcpy(E.Sites.data(), L.Prendre(E.Sites.size()), E.Sites.size());
      L.Champ("r\xE9serv\xE9");
      // A byte, a text with its length, then 12 bytes, none of them kept. The encoder writes zeros
      // for them.
      L.Octet();
      L.Chaine();
      L.Prendre(4 + 8);
      L.Champ("LienSelonAutresClasses");
      E.LienSelonAutresClasses = L.Octet();
    } else {
      R.SitesAbsents = true;
    }
    if (Depuis(5, 0, 4)) {
      L.Champ("ParametresExportAutoQuivel");
      E.Export.Dossier = L.Chaine();
      E.Export.Actif = TypeBooleen::DepuisOctet(L.Octet());
      E.Export.Mode = L.Octet();
      E.Export.Heure = L.Date();
      E.Export.NombreHeures = L.Entier<int32_t>();
    }
    L.Champ("ActivationModulesEtCursus");
    // The last field. Decoding stops here and does not look at the bytes that follow, the end mark
    // among them.
    if (Depuis(5, 0, 6)) E.ActivationModulesEtCursus = L.Octet();
  }

  TLecteur L;
  const TypeContexteEntete& FContexte;
  TypeDecodageEntete& R;
  // Another name for R.Entete, not a copy.
  TypeEnteteBase& E;
  uint64_t FVersion = 0;
};

}  // namespace

// Always writes the present layout and its version; E.Version is not used. The sequence must stay
// that of TDecodeur with the gates of the present version open, and a field added here needs a
// gated read at the same place there.
std::vector<uint8_t> EncoderEnteteBase(const TypeEnteteBase& E) {
  TEcrivain W;
  W.Octets.assign(TailleBlocFixe, 0);
  // Valid only until the vector grows: each Poser has to come before the first append, which may
  // move the bytes.
  uint8_t* B = W.Octets.data();
  // Keeps the low 16 bits: -1 is stored as FF FF and comes back as -1 through Mot, while a value
  // outside the range of a word would come back changed.
  auto Poser = [B](size_t Decalage, int32_t Valeur) { EcrireLE<uint16_t>(B + Decalage, static_cast<uint16_t>(Valeur)); };
  Poser(DecalageMajeur, MajeurEntete);
  Poser(DecalageMineur, MineurEntete);
  Poser(DecalageRelease, ReleaseEntete);
  Poser(DecalagePlacesParJour, E.NombrePlacesParJour);
  Poser(DecalageJours, E.NombreJours);
  Poser(DecalageHeuresParJour, E.NombreHeuresParJour);
  Poser(DecalageJoursOuvres, E.JoursOuvres);
  Poser(DecalagePlaceDemiJournee, E.PlaceDemiJournee);
  Poser(DecalageEspacementClasse, E.EspacementMinimumClasse);
  Poser(DecalageEspacementProfesseur, E.EspacementMinimumProfesseur);
  Poser(DecalageBuild, BuildEntete);
  Poser(DecalageApportAnnuel, E.ApportProfesseurAnnuel ? 1 : 0);
  Poser(DecalageNbMois, E.NbMoisProfesseurParDefaut);
  Poser(DecalageActivationDemiPension, E.ActivationDemiPension);
  Poser(DecalageDebutDemiPension, E.DebutDemiPension);
  Poser(DecalageFinDemiPension, E.FinDemiPension);
  Poser(DecalageDureeServiceDemiPension, E.DureeServiceDemiPension);
  // The flag (stored inverted) only drives the upgrade of a base older than 4.0.3 once read: a header
  // of this version always holds 0 there, which reads back as the default, reset on.
  Poser(DecalageRemiseAZero, 0);
  Poser(DecalagePreferenceDemiJournee, E.PreferenceDemiJournee);
  Poser(DecalageReserveParametres, E.ReserveParametres);
  Poser(DecalageGestionParEleves, E.GestionParEleves);
  Poser(DecalageGestionEffectif, E.GestionEffectif);
  W.Entier<int32_t>(E.ApportProfesseurParDefaut);
  W.Entier<int32_t>(E.SeuilHSSProfesseur);
  W.Entier<int32_t>(E.MaxHSSProfesseur);
  W.Entier<int32_t>(E.SeuilHSAProfesseur);
  W.Entier<int32_t>(E.MaxHSAProfesseur);
  W.Entier<int32_t>(E.CycleT1Professeur);
  W.Entier<int32_t>(E.T3MinHSProfesseur);
  W.Date(E.PremiereDate);
  W.Brut(E.DomaineVerrouillage.Octets);
  W.Date(E.DateDerniereVerification);
  W.Date(E.DateDerniereReparation);
  W.Entier<int16_t>(E.NombreDefautsCours);
  W.Entier<int16_t>(E.NombreDefautsRessources);
  // The count comes from the grid, not from the series, because the decoder expects as many labels
  // as the fixed block announces. A negative count writes none.
  for (size_t p = 0; p < static_cast<size_t>(std::max(E.NombrePlacesParJour, 0)); ++p)
    for (const auto& Serie : E.Libelles) {
      // A series shorter than the day is completed with empty labels.
      const TypeLibelleEntete Libelle = p < Serie.size() ? Serie[p] : TypeLibelleEntete{};
      W.ChaineCourte(Libelle.Texte, LongueurMaximaleLibelle);
      W.Octet(static_cast<uint8_t>(Libelle.Ecran));
      W.Octet(static_cast<uint8_t>(Libelle.Impression));
    }
  for (const uint32_t C : E.Compteurs) W.Entier<uint32_t>(C);
  W.Octet(E.GenresRessourcesDemiPension);
  W.Chaine(E.FichierHTML);
  W.Octet(E.DomaineModifieRessAutorise);
  W.ChaineCourte(E.NomEtablissement, 255);
  W.Octet(E.Sauvegarde.Active ? 1 : 0);
  W.Entier<int32_t>(E.Sauvegarde.FrequenceHeures);
  W.Chaine(SansEspaces(E.Sauvegarde.Repertoire));
  W.Date(E.Sauvegarde.ProchaineSauvegarde);
  W.Octet(E.Archivage.Active ? 1 : 0);
  W.Date(E.Archivage.Heure);
  W.Entier<int32_t>(E.Archivage.NombreArchives);
  W.Chaine(SansEspaces(E.Archivage.Repertoire));
  W.Date(E.Archivage.ProchainArchivage);
  W.Octet(E.ClotureAutomatique);
  W.Octet(E.ConserverTrace);
  W.Entier<int32_t>(E.JoursConservationJournal);
  W.Brut(E.Sites);
  // 17 zero bytes for the reserved fields: one byte, a text of length 0 on 4 bytes, then 4 and 8
  // bytes.
  W.Octets.insert(W.Octets.end(), 1 + 4 + 4 + 8, 0);
  W.Octet(E.LienSelonAutresClasses);
  W.Chaine(E.Export.Dossier);
  W.Octet(E.Export.Actif.Octet());
  W.Octet(E.Export.Mode);
  W.Date(E.Export.Heure);
  W.Entier<int32_t>(E.Export.NombreHeures);
  W.Octet(E.ActivationModulesEtCursus);
  W.Brut(MarqueFinEntete);
  // Octets is a member of W, not a local variable, so without the move the return would copy it.
  return std::move(W.Octets);
}

// A refusal comes back in Motif and Raison, not as an exception; Motif 0 means that the header was
// read. Touches no global, the running grid being passed in Contexte.
TypeDecodageEntete DecoderEnteteBase(std::span<const uint8_t> Octets, const TypeContexteEntete& Contexte) {
  TypeDecodageEntete R;
  if (Octets.empty()) {
    R.Motif = MotifEnteteVide;
    R.Raison = "fichier vide";
    return R;
  }
  try {
    // The answer of Lire can be ignored: when it is false, Motif is already set.
    TDecodeur(Octets, Contexte, R).Lire();
  } catch (const ERefus& Refus) {
    R.Motif = MotifEnteteInvalide;
    R.Raison = Refus.what();
  }
  return R;
}

namespace {

// The last header read or applied: the values whose owner is missing (the base parameters outside
// a running program) are written back as they were read.
TypeEnteteBase GDernierEntete;
// The bytes last written to, or read from, the header of the base GNomDerniereImage.
std::vector<uint8_t> GDerniereImage;
// Says which base the image belongs to, so that the bytes of one base are not compared with the
// header of another.
std::string GNomDerniereImage;

void RetenirImage(std::vector<uint8_t> Octets) {
  GDerniereImage = std::move(Octets);
  GNomDerniereImage = NomBaseCourante;
}

// Applies a header read, without a broadcast: no data server is told while the values change.
// Conversion: read into the running grid, which stays.
void AppliquerEntete(const TypeDecodageEntete& Lu, bool Conversion) {
  const TypeEnteteBase& E = Lu.Entete;
  // Null stands in while the values change; the destructor of Retour registers the server again on
  // every way out, an exception included.
  IServeurDonnees* const Serveur = EnregistrerServeurDonnees(nullptr);
  struct TRetour {
    IServeurDonnees* Serveur;
    ~TRetour() { EnregistrerServeurDonnees(Serveur); }
  } Retour{Serveur};
  GDernierEntete = E;
  // Before the assignments below, which replace the initial values with those read.
  InitialiserParametresGeneraux();
  VersionBaseCourante.Majeur = E.Version.Majeur;
  VersionBaseCourante.Mineur = E.Version.Mineur;
  VersionBaseCourante.Release = E.Version.Release;
  VersionBaseCourante.Build = E.Version.Build;
  BaseAConvertir = Lu.BaseAConvertir;
  // The grid comes before the places and labels below, which are counted in it.
  if (!Conversion)
    DefinirDimensionsGrille(E.NombreJours, E.NombreHeuresParJour, E.NombrePlacesParJour / E.NombreHeuresParJour);
  // These remember the grid the base was written with, even when the running one is kept.
  NombrePlacesParJourStocke = Lu.PlacesParJourStockees;
  NombrePasParHeureStocke = Lu.PasParHeureStockes;
  ValeursStatutsEnteteAncien = Lu.ValeursStatuts;
  BlocVerification = {E.DateDerniereVerification, E.DateDerniereReparation, E.NombreDefautsCours,
                      E.NombreDefautsRessources};
  // The general parameters are plain globals: set as read, no command, no cascade.
  auto Booleen = [](int32_t Mot) { return TypeBooleen::DepuisOctet(static_cast<uint8_t>(Mot)); };
  PlaceDemiJournee = E.PlaceDemiJournee;
  EspacementMinimumClasse = E.EspacementMinimumClasse;
  EspacementMinimumProfesseur = E.EspacementMinimumProfesseur;
  ApportProfesseurAnnuel = E.ApportProfesseurAnnuel;
  NbMoisProfesseurParDefaut = E.NbMoisProfesseurParDefaut;
  InitialiserDemiPension(false);
  ActivationDemiPension = TypeBooleen::DepuisOctet(E.ActivationDemiPension);
  DebutDemiPension = E.DebutDemiPension;
  FinDemiPension = E.FinDemiPension;
  DureeServiceDemiPension = E.DureeServiceDemiPension;
  InitialiserDemiPension(true);
  RemiseAZeroEffectifsCours = TypeBooleen::DepuisOctet(E.RemiseAZeroEffectifsCours);
  DepartagerParDemiJournee = Booleen(E.PreferenceDemiJournee);
  OctetReserveParametresGeneraux = E.ReserveParametres;
  GestionParEleves = Booleen(E.GestionParEleves);
  GestionEffectif = Booleen(E.GestionEffectif);
  ApportProfesseurParDefaut = E.ApportProfesseurParDefaut;
  SeuilHSSProfesseur = E.SeuilHSSProfesseur;
  MaxHSSProfesseur = E.MaxHSSProfesseur;
  SeuilHSAProfesseur = E.SeuilHSAProfesseur;
  MaxHSAProfesseur = E.MaxHSAProfesseur;
  CycleT1Professeur = E.CycleT1Professeur;
  T3MinHSProfesseur = E.T3MinHSProfesseur;
  // Skipped while the table of labels does not exist. Otherwise both limits hold: the labels read
  // and the size of the table.
  if (LibellesHeures)
    for (size_t Serie = 0; Serie < E.Libelles.size(); ++Serie)
      for (size_t p = 0; p < E.Libelles[Serie].size() && p < static_cast<size_t>(NombreLibellesHeures); ++p) {
        const TypeLibelleEntete& Libelle = E.Libelles[Serie][p];
        (*LibellesHeures)[Serie][p] = {Libelle.Texte, TypeBooleen::DepuisOctet(static_cast<uint8_t>(Libelle.Ecran)),
                                       TypeBooleen::DepuisOctet(static_cast<uint8_t>(Libelle.Impression))};
      }
  // A negative place means no continuation. It comes after the copy above, which would overwrite
  // the continued labels with the empty ones of the header.
  if (Lu.PlaceLibellesProlonges >= 0) DefinirLibellesHeures(Lu.PlaceLibellesProlonges, 0, false, false, Lu.LibelleProlonge);
  GenresRessourcesDemiPension = E.GenresRessourcesDemiPension;
  MarquageSemainesModifiees = TypeBooleen::DepuisOctet(E.DomaineModifieRessAutorise);
  NomEtablissementSPR = E.NomEtablissement;
  ConserverTrace = TypeBooleen::DepuisOctet(E.ConserverTrace);
  JoursConservationJournal = E.JoursConservationJournal;
  CompteursTables = E.Compteurs;
  if (Lu.SauvegardeAbsente) {
    DossiersSauvegardeParDefaut();
  } else {
    ParametresSauvegarde = E.Sauvegarde;
    ParametresArchivage = E.Archivage;
  }
  if (Lu.SitesAbsents) {
    InstanceSites().Reinitialiser();
  } else {
    // Hands the raw block kept by the decoder to the sites as a stream in memory.
    TFluxMemoire Sites(E.Sites.data(), E.Sites.size());
    InstanceSites().LireParametres(Sites);
  }
  // A base read into the running grid keeps its own working days aside: its places are mapped
  // through them.
  if (Conversion && JoursOuvres) JoursOuvres->SetJours(E.JoursOuvres);
  // Without this object its values remain in GDernierEntete alone, where EnteteDepuisGlobales
  // finds them again.
  if (ParametresBase) {
    TParametresBase& P = *ParametresBase;
    if (!Conversion) P.JoursOuvresBase().SetJours(E.JoursOuvres);
    P.SetPremiereDate(E.PremiereDate);
    P.SetDomaineVerrouillage(E.DomaineVerrouillage);
    P.SetClotureAutomatique(TypeBooleen::DepuisOctet(E.ClotureAutomatique));
    P.SetLienSelonAutresClasses(TypeBooleen::DepuisOctet(E.LienSelonAutresClasses));
    P.SetActivationModulesEtCursus(TypeBooleen::DepuisOctet(E.ActivationModulesEtCursus));
    P.SetParametresExportAutoQuivel(E.Export);
    // An empty name leaves the default one.
    if (!E.FichierHTML.empty()) P.FichierRacineHTML().NomFichier = E.FichierHTML;
    // Last, so that loading the values does not leave the parameters marked as changed.
    P.SetModifie(false);
  }
}

// The table files of the base as its counters number them: True when all are there, or when the
// operator chose to go on without those missing (a daemon does not: a base that lost tables is not
// served). A new base being created is not asked about.
bool TablesPresentesOuAcceptees(const TypeDecodageEntete& Lu) {
  // The count is 0 for bases before 3.0.0, which hold no counters to compare with.
  if (Lu.NombreTablesComptees <= 0 || CreationBaseEnCours) return true;
  // The registrations pick their layouts from the version: the one read, for their time.
  struct TRetour {
    // Saved when the object is built; the destructor frees the registered tables first, then puts
    // the version and the conversion flag back.
    TypeVersion Version = VersionBaseCourante;
    bool Convertir = BaseAConvertir;
    ~TRetour() {
      LibererTablesInscrites();
      VersionBaseCourante = Version;
      BaseAConvertir = Convertir;
    }
  };
  // Optional so that it can be ended early, before the operator is asked; if something throws
  // before that, its destructor still restores everything.
  std::optional<TRetour> Retour(std::in_place);
  VersionBaseCourante.Majeur = Lu.Entete.Version.Majeur;
  VersionBaseCourante.Mineur = Lu.Entete.Version.Mineur;
  VersionBaseCourante.Release = Lu.Entete.Version.Release;
  VersionBaseCourante.Build = Lu.Entete.Version.Build;
  BaseAConvertir = Lu.BaseAConvertir;
  int32_t Presents = 0;
  std::string Manquants;
  // Must follow the change of version above, since the registrations depend on it.
  EnregistrerTablesBase();
  for (int32_t Numero = 1; Numero <= NombreCodesTables; ++Numero) {
    const DescripteurFichierTable* Descripteur = DescripteurTable(Numero);
    // Not every number has a table registered for it.
    if (!Descripteur) continue;
    bool Existe = false;
    try {
      FichierTableExistant(*Descripteur, Existe);
    } catch (const std::runtime_error&) {
      Existe = true;  // two files differing in case: there, and the load will say which
    }
    // A table this server does not hold yet is never written by it: its absence loses nothing.
    if (Existe || EstInscriptionReservee(*Descripteur))
      ++Presents;
    else
      Manquants += " " + Descripteur->Extension;
  }
  // From here on the version globals are again those from before the check, whatever the answer
  // will be.
  Retour.reset();
  // With 35 tables counted and 33 found, 2 are missing and the question is asked. Finding more
  // than were counted is accepted.
  const int32_t Manque = Lu.NombreTablesComptees - Presents;
  if (Manque <= 0) return true;
  TypeDemandeMessage Demande;
  Demande.Texte = FormaterTexte(TraduireCle("SupPrefeLectureImpossibleFichiersManquants"), {Manque});
  Demande.Titre = TraduireCle("SupPrefeBaseIncomplete");
  Demande.Genre = TypeGenreMessage::GM_Confirmation;
  Demande.Boutons = BoutonOui | BoutonNon;
  // Going on takes an explicit yes; any other answer refuses the base.
  Demande.ReponseParDefaut = ReponseNon;
  Demande.TexteSansPersonne =
      FormaterTexte(TraduireCle(CLE("SupPrefeFichiersManquantsSansPersonne")), {Manque});
  if (AfficherMessage(Demande) == ReponseOui) {
    TracerTables("En-t\xEAte " + NomBaseCourante + " : " + std::to_string(Manque) +
                 " fichier(s) de tables manquant(s), lecture poursuivie :" + Manquants + ".");
    return true;
  }
  // Sets the state of a failed load itself, so LireEnteteBase has only to return; no value of the
  // header has been applied.
  ChargementInterrompu = true;
  MotifEchecLecture = MotifBaseIncomplete;
  TracerTables("En-t\xEAte " + NomBaseCourante + " refus\xE9 (motif " + std::to_string(MotifBaseIncomplete) + ") : " +
               std::to_string(Manque) + " fichier(s) de tables manquant(s) :" + Manquants + ".");
  return false;
}

}  // namespace

TypeEnteteBase EnteteDepuisGlobales() {
  // Starts from the last header so that a value whose owner does not exist now is written back as
  // read. What the globals hold replaces it below.
  TypeEnteteBase E = GDernierEntete;
  // The version to be written, not the one of the base that was read.
  E.Version = {MajeurEntete, MineurEntete, ReleaseEntete, BuildEntete};
  E.NombrePlacesParJour = NombrePlacesParJour;
  E.NombreJours = NombreJours;
  E.NombreHeuresParJour = NombreHeuresParJour;
  E.PlaceDemiJournee = PlaceDemiJournee;
  E.EspacementMinimumClasse = EspacementMinimumClasse;
  E.EspacementMinimumProfesseur = EspacementMinimumProfesseur;
  E.ApportProfesseurAnnuel = ApportProfesseurAnnuel.Octet() == 1;
  E.NbMoisProfesseurParDefaut = NbMoisProfesseurParDefaut;
  E.ActivationDemiPension = ActivationDemiPension.Octet();
  E.DebutDemiPension = DebutDemiPension;
  E.FinDemiPension = FinDemiPension;
  E.DureeServiceDemiPension = DureeServiceDemiPension;
  E.RemiseAZeroEffectifsCours = RemiseAZeroEffectifsCours.Octet();
  E.PreferenceDemiJournee = DepartagerParDemiJournee.Octet();
  E.ReserveParametres = OctetReserveParametresGeneraux;
  E.GestionParEleves = GestionParEleves.Octet();
  E.GestionEffectif = GestionEffectif.Octet();
  E.ApportProfesseurParDefaut = ApportProfesseurParDefaut;
  E.SeuilHSSProfesseur = SeuilHSSProfesseur;
  E.MaxHSSProfesseur = MaxHSSProfesseur;
  E.SeuilHSAProfesseur = SeuilHSAProfesseur;
  E.MaxHSAProfesseur = MaxHSAProfesseur;
  E.CycleT1Professeur = CycleT1Professeur;
  E.T3MinHSProfesseur = T3MinHSProfesseur;
  for (size_t Serie = 0; Serie < E.Libelles.size(); ++Serie) {
    // Sized to the running day even without a table of labels, in which case they are all empty.
    E.Libelles[Serie].assign(static_cast<size_t>(NombrePlacesParJour), {});
    if (!LibellesHeures) continue;
    for (size_t p = 0; p < E.Libelles[Serie].size() && p < static_cast<size_t>(NombreLibellesHeures); ++p) {
      const TypeLibelleHeure& L = (*LibellesHeures)[Serie][p];
      E.Libelles[Serie][p] = {L.Horaire.substr(0, LongueurMaximaleLibelle), static_cast<int8_t>(L.VisibleEcran.Octet()),
                              static_cast<int8_t>(L.VisibleImpression.Octet())};
    }
  }
  E.GenresRessourcesDemiPension = GenresRessourcesDemiPension;
  E.DomaineModifieRessAutorise = MarquageSemainesModifiees.Octet();
  E.NomEtablissement = NomEtablissementSPR;
  E.ConserverTrace = ConserverTrace.Octet();
  E.JoursConservationJournal = JoursConservationJournal;
  E.Compteurs = CompteursTables;
  E.DateDerniereVerification = BlocVerification.DateDerniereVerification;
  E.DateDerniereReparation = BlocVerification.DateDerniereReparation;
  E.NombreDefautsCours = BlocVerification.NombreDefautsCours;
  E.NombreDefautsRessources = BlocVerification.NombreDefautsRessources;
  E.Sauvegarde = ParametresSauvegarde;
  E.Archivage = ParametresArchivage;
  TFluxMemoire Sites;
  InstanceSites().EcrireParametres(Sites);
  // Exactly E.Sites.size() bytes are copied, so what EcrireParametres writes has to fill that
  // block.
  std::memcpy(E.Sites.data(), Sites.Memoire(), E.Sites.size());
  if (ParametresBase) {
    TParametresBase& P = *ParametresBase;
    E.JoursOuvres = P.JoursOuvres();
    E.PremiereDate = P.PremiereDate();
    E.DomaineVerrouillage = P.DomaineVerrouillage();
    E.ClotureAutomatique = P.ClotureAutomatique().Octet();
    E.LienSelonAutresClasses = P.LienSelonAutresClasses().Octet();
    E.ActivationModulesEtCursus = P.ActivationModulesEtCursus().Octet();
    E.Export = P.ParametresExportAutoQuivel();
    E.FichierHTML = P.FichierRacineHTML().NomFichier;
  }
  return E;
}

void EcrireEnteteBase(TFlux& Flux) {
  // Encoded in full before the first byte goes out, so the stream receives the header in a single
  // write.
  std::vector<uint8_t> Octets = EncoderEnteteBase(EnteteDepuisGlobales());
  // A short write throws before the image and the version are updated, so both still describe the
  // previous header.
  if (Flux.Ecrire(Octets.data(), Octets.size()) != Octets.size())
    throw EErreurEcritureFlux("Erreur d'\xE9" "criture du flux");
  RetenirImage(std::move(Octets));
  // What is on disk now has the present layout, even when the base was read from an older one.
  VersionBaseCourante.Majeur = MajeurEntete;
  VersionBaseCourante.Mineur = MineurEntete;
  VersionBaseCourante.Release = ReleaseEntete;
}

namespace {
std::string GRaisonRefus;
}  // namespace

// Cleared at each read and set when the header itself is refused; a refusal for missing tables
// leaves it empty and is told by MotifEchecLecture.
const std::string& RaisonRefusEntete() { return GRaisonRefus; }

void LireEnteteBase(TFlux& Flux) {
  // A base already loaded keeps its values; reading its header again would replace them.
  if (BaseChargee) return;
  GRaisonRefus.clear();
  std::vector<uint8_t> Octets;
  Flux.SetPosition(0);
  const int64_t Taille = Flux.Taille();
  // Nothing real is that big: a header is a few kilobytes.
  if (Taille > 16 * 1024 * 1024) {
    ChargementInterrompu = true;
    MotifEchecLecture = MotifEnteteInvalide;
    GRaisonRefus = std::to_string(Taille) + " octets";
    TracerTables("En-t\xEAte " + NomBaseCourante + " refus\xE9 : " + GRaisonRefus + ".");
    return;
  }
  // A negative size counts as an empty file, which the decoder refuses with its own reason.
  Octets.resize(static_cast<size_t>(Taille > 0 ? Taille : 0));
  // Shrunk to what was really read: a short read is then refused as truncated instead of being
  // decoded from trailing zeros.
  Octets.resize(Flux.Lire(Octets.data(), Octets.size()));
  TypeContexteEntete Contexte;
  // The running grid is always filled in, but the decoder uses it only when Conversion is set.
  Contexte.Conversion = ConversionEnCours;
  Contexte.NombreJours = NombreJours;
  Contexte.NombreHeuresParJour = NombreHeuresParJour;
  Contexte.NombrePasParHeure = NombrePasParHeure;
  TypeDecodageEntete Lu = DecoderEnteteBase(Octets, Contexte);
  // The table files are looked at only for a header that was decoded, since their expected number
  // comes from it.
  if (Lu.Motif == 0 && !TablesPresentesOuAcceptees(Lu)) return;
  if (Lu.Motif != 0) {
    ChargementInterrompu = true;
    MotifEchecLecture = Lu.Motif;
    GRaisonRefus = Lu.Raison;
    TracerTables("En-t\xEAte " + NomBaseCourante + " refus\xE9 (motif " + std::to_string(Lu.Motif) + ") : " + Lu.Raison +
                 ".");
    // Only an empty file opens a message for the operator; the other refusals are left to the
    // trace and to RaisonRefusEntete.
    if (Lu.Motif == MotifEnteteVide) {
      TypeDemandeMessage Demande;
      Demande.Texte = TraduireCle("SupPrefeLectureImpossibleFichierSMPVide");
      Demande.Titre = TraduireCle("SupPrefeErreur");
      Demande.Genre = TypeGenreMessage::GM_Erreur;
      Demande.Boutons = BoutonOk;
      Demande.ReponseParDefaut = ReponseOk;
      AfficherMessage(Demande);
    }
    return;
  }
  AppliquerEntete(Lu, Contexte.Conversion);
  // The bytes as they were in the file. Those of an older version differ from a fresh encoding at
  // least by the version words, so EcrireEnteteApresRequete will see the header as changed.
  RetenirImage(std::move(Octets));
}

void EcrireEnteteApresRequete() {
  // Does nothing without an open base, with deferred writing, or once the unit's hook has been
  // removed.
  if (ProfondeurOuverture < 1 || !EcritureImmediate || !CrochetEcritureEntete) return;
  // Encodes the globals and compares bytes, so a change of any encoded field is noticed without a
  // flag to maintain. The name is tested first: the image of another base proves nothing about
  // this one.
  if (GNomDerniereImage == NomBaseCourante && EncoderEnteteBase(EnteteDepuisGlobales()) == GDerniereImage) return;
  EcrirePreferences();
}

void InitialiserUniteEnteteBase() {
  TracerModule("Initialisation du module EnteteBase.");
  // Until these are set, the code that goes through the hooks has no header to write or read.
  CrochetEcritureEntete = EcrireEnteteBase;
  CrochetLectureEntete = LireEnteteBase;
  // Forgets the previous header and image, so no value of an earlier run is carried into a new
  // base.
  GDernierEntete = TypeEnteteBase{};
  GDerniereImage.clear();
  GNomDerniereImage.clear();
}

void FinaliserUniteEnteteBase() {
  TracerModule("Finalisation du module EnteteBase.");
  // A null write hook also makes EcrireEnteteApresRequete return at once.
  CrochetEcritureEntete = nullptr;
  CrochetLectureEntete = nullptr;
  GDerniereImage.clear();
}

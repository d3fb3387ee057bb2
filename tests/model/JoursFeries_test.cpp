/*
 * Runs the public-holiday commands against an opened base and checks the table, the file and the
 * orders sent to clients after them. Commands go through Executer with dates packed as bytes. The
 * stored intervals are then read back through the index on their first day and compared with the
 * expected ones, and VerifierFichier compares the file with the same table. Two further tests skip
 * the commands in part or whole: one writes a file by hand to check loading and merging of old
 * layouts, the other checks the day and week counts. Tables, version and parameters are global, so
 * a case must open or create its tables before using them and release them afterwards.
 */
#include "model/tables/JoursFeries.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "runtime/DateHeure.h"
#include "runtime/Octets.h"
#include "tests/model/BaseOuverteEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_jours_feries {

using namespace essai_tables;

namespace {

using TypeIntervalles = std::vector<std::pair<double, double>>;

// Both the row size and the step between identifiers: an identifier is the row's byte offset in
// the file, so the first row is S and the second 2 * S.
constexpr uint32_t S = TailleLigneJourFerie;
const double NaN = std::nan("");
const double Infini = std::numeric_limits<double>::infinity();

// Dates are day counts: adding 1 gives the next day, and a fraction such as 0.9 is an hour within
// the same day.
double D(int Annee, int Mois, int Jour) { return EncoderDate(Annee, Mois, Jour); }

class TEssaiJoursFeries : public TEssaiBaseOuverte {
 protected:
  // The store's intervals in the order of their days.
  static TypeIntervalles Intervalles() {
    // The size bound stops the walk once as many rows are collected as the table counts, so a
    // damaged index order cannot make it run on. The walk moves the table's current row and does
    // not put it back.
    TypeIntervalles R;
    void* T = TableJoursFeries.Magasin();
    for (bool Ok = XiAllerAuPremier(T, IndexDebutJourFerie); Ok && R.size() < static_cast<size_t>(TableJoursFeries.NombreLignes());
         Ok = XiAllerAuSuivant(T, IndexDebutJourFerie))
      R.emplace_back(TableJoursFeries.Ligne().Debut, TableJoursFeries.Ligne().Fin);
    return R;
  }
  // Checks that the file holds exactly the store's rows, each in the slot its identifier names.
  void VerifierFichier() const {
    const std::string Octets = LireFichierEssai(Fichier(".JRF"));
    const auto* F = reinterpret_cast<const uint8_t*>(Octets.data());
    ASSERT_EQ(Octets.size() % S, 0u);
    size_t Vivantes = 0;
    // Counting starts at S because slot 0 holds no row. A free slot is filled with 0xFF; read as a
    // double those eight bytes are a NaN, which no accepted first day can equal, so testing the
    // start of the slot is enough.
    for (size_t k = S; k < Octets.size(); k += S) Vivantes += LireLE<uint64_t>(F + k) != ~uint64_t{0};
    EXPECT_EQ(Vivantes, static_cast<size_t>(TableJoursFeries.NombreLignes()));
    void* T = TableJoursFeries.Magasin();
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
      const TypeJourFerie& J = TableJoursFeries.Ligne();
      const size_t k = static_cast<uint32_t>(J.Ident);
      // Guards the two reads below: the offset must fall on a slot boundary, past slot 0, with the
      // whole slot inside the file.
      ASSERT_TRUE(k % S == 0 && k >= S && k + S <= Octets.size()) << k;
      EXPECT_EQ(LireDoubleLE(F + k), J.Debut);
      EXPECT_EQ(LireDoubleLE(F + k + 8), J.Fin);
      if (XiNumeroCourant(T) == static_cast<uint32_t>(TableJoursFeries.NombreLignes())) break;
    }
  }
  // Identifier of the interval whose first day is exactly Debut, or 0 when there is none; 0 cannot
  // be confused with a row, since identifiers start at S. The current row is pushed before its
  // buffer is overwritten with the search key, and both the search result and the identifier must
  // be read before the pop.
  static uint32_t IdentDe(double Debut) {
    EmpilerJourFerieCourant();
    TableJoursFeries.Ligne().Debut = Debut;
    XiChercher(TableJoursFeries.Magasin(), IndexDebutJourFerie);
    const uint32_t Ident = XiResultat == XiCleEgale ? static_cast<uint32_t>(TableJoursFeries.Ligne().Ident) : 0;
    DepilerJourFerieCourant();
    return Ident;
  }
};

// One command to run: its code, its packed dates and the result Executer must return.
struct TypeEtape {
  uint32_t Code;
  std::vector<uint8_t> Donnees;
  bool Resultat;
};
TypeEtape Ajouter(double Jour, bool R = true) { return {CM_AJOUTER_UN_JOUR_FERIE, Dates({Jour}), R}; }
TypeEtape AjouterPlage(double A, double B, bool R = true) { return {CM_AJOUTER_JOURS_FERIES, Dates({A, B}), R}; }
TypeEtape Retirer(double Jour, bool R = true) { return {CM_SUPPRIMER_UN_JOUR_FERIE, Dates({Jour}), R}; }
TypeEtape RetirerPlage(double A, double B, bool R = true) { return {CM_SUPPRIMER_JOURS_FERIES, Dates({A, B}), R}; }
// Unlike the other range commands, the dates F to L given here are the part to keep; whatever lies
// outside them is removed.
TypeEtape Limiter(double F, double L, bool R = true) { return {CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, Dates({F, L}), R}; }

}  // namespace

// Stored intervals must stay maximal: neither overlapping nor touching. Adding the 24th, then the
// 26th, then the 25th leaves one row, 24 to 26, and adding the 25th again is refused because it is
// already held.
TEST_F(TEssaiJoursFeries, LesCommandesGardentDesIntervallesMaximaux) {
  struct Cas {
    const char* Nom;
    std::vector<TypeEtape> Etapes;
    TypeIntervalles Attendu;
  };
  // The 366-day limit counts both ends. An end 366 days after the start makes 367 days and is
  // refused; 365.5 is cut to 365, which makes exactly 366 and passes. A reversed range succeeds
  // without changing anything, whereas NaN, infinite or out-of-calendar dates fail.
  const Cas Tous[] = {
      {"24, 26 puis 25 decembre",
       {Ajouter(D(2026, 12, 24)), Ajouter(D(2026, 12, 26)), Ajouter(D(2026, 12, 25)), Ajouter(D(2026, 12, 25), false)},
       {{D(2026, 12, 24), D(2026, 12, 26)}}},
      {"1 a 3 mai avec le 4 deja ferie",
       {Ajouter(D(2027, 5, 4)), AjouterPlage(D(2027, 5, 1), D(2027, 5, 3))},
       {{D(2027, 5, 1), D(2027, 5, 4)}}},
      {"une heure du jour compte pour le jour", {Ajouter(D(2026, 12, 24) + 0.9)}, {{D(2026, 12, 24), D(2026, 12, 24)}}},
      {"retirer le 25 decembre",
       {AjouterPlage(D(2026, 12, 24), D(2026, 12, 26)), Retirer(D(2026, 12, 25)), Retirer(D(2026, 12, 25), false)},
       {{D(2026, 12, 24), D(2026, 12, 24)}, {D(2026, 12, 26), D(2026, 12, 26)}}},
      {"retirer les bords et un jour seul",
       {AjouterPlage(D(2026, 11, 1), D(2026, 11, 5)), Retirer(D(2026, 11, 1)), Retirer(D(2026, 11, 5)),
        Retirer(D(2026, 11, 3) + 0.75), Retirer(D(2026, 11, 2)), Retirer(D(2026, 11, 9), false)},
       {{D(2026, 11, 4), D(2026, 11, 4)}}},
      {"retirer une plage au milieu",
       {AjouterPlage(D(2026, 11, 1), D(2026, 11, 10)), RetirerPlage(D(2026, 11, 3), D(2026, 11, 5))},
       {{D(2026, 11, 1), D(2026, 11, 2)}, {D(2026, 11, 6), D(2026, 11, 10)}}},
      {"limiter a l'annee du 1er septembre au 30 juin",
       {AjouterPlage(D(2026, 7, 6), D(2026, 7, 10)), AjouterPlage(D(2026, 8, 28), D(2026, 9, 3)),
        AjouterPlage(D(2026, 12, 19), D(2027, 1, 3)), AjouterPlage(D(2027, 6, 28), D(2027, 7, 5)),
        AjouterPlage(D(2027, 7, 14), D(2027, 7, 15)), Limiter(D(2026, 9, 1), D(2027, 6, 30))},
       {{D(2026, 9, 1), D(2026, 9, 3)}, {D(2026, 12, 19), D(2027, 1, 3)}, {D(2027, 6, 28), D(2027, 6, 30)}}},
      {"limiter a des dates avec une heure : les jours comptent",
       {AjouterPlage(D(2026, 8, 28), D(2026, 9, 3)), AjouterPlage(D(2027, 6, 28), D(2027, 7, 5)),
        Limiter(D(2026, 9, 1) + 0.7, D(2027, 6, 30) + 0.2)},
       {{D(2026, 9, 1), D(2026, 9, 3)}, {D(2027, 6, 28), D(2027, 6, 30)}}},
      {"tout supprimer",
       {AjouterPlage(D(2026, 11, 1), D(2026, 11, 3)), Ajouter(D(2026, 11, 11)), {CM_SUPPRIMER_TOUS_JOURS_FERIES, {}, true}},
       {}},
      {"lignes par defaut : aucune", {{CM_CREER_JOURS_FERIES_PAR_DEFAUT, {}, true}}, {}},
      {"une plage vide ne fait rien", {AjouterPlage(D(2026, 11, 3), D(2026, 11, 1))}, {}},
      {"366 jours au plus par requete",
       {AjouterPlage(D(2027, 1, 1), D(2027, 1, 1) + 366, false), AjouterPlage(D(2027, 1, 1), D(2027, 1, 1) + 365.5),
        RetirerPlage(D(2026, 12, 31), D(2026, 12, 31) + 366, false)},
       {{D(2027, 1, 1), D(2027, 1, 1) + 365}}},
      {"dates hors du calendrier refusees",
       {Ajouter(NaN, false), Ajouter(Infini, false), Ajouter(1e10, false), Ajouter(-7e5, false),
        AjouterPlage(D(2027, 1, 1), NaN, false), Retirer(-Infini, false), Limiter(NaN, D(2027, 1, 1), false),
        Limiter(D(2027, 1, 1), Infini, false)},
       {}},
      {"donnees trop courtes et code inconnu",
       {{CM_AJOUTER_UN_JOUR_FERIE, {0, 0, 0, 0}, false}, {CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, Dates({1}), false},
        {0x80090200, Dates({D(2027, 1, 1)}), false}},
       {}},
  };
  // Each case works on its own opened base, so rows left by one cannot alter the next.
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    Ouvrir();
    for (size_t i = 0; i < C.Etapes.size(); ++i) {
      // The second argument is a row identifier, used when deleting by identifier; these commands
      // work from their dates, so it stays 0.
      EXPECT_EQ(Executer(C.Etapes[i].Code, 0, C.Etapes[i].Donnees), C.Etapes[i].Resultat) << "etape " << i;
      // A refused command must also leave no command level open, hence the check after each step
      // and not only at the end.
      EXPECT_EQ(ProfondeurCommandes(), 0u);
    }
    EXPECT_EQ(Intervalles(), C.Attendu);
    VerifierFichier();
    EXPECT_TRUE(Serveur.Reponses.empty());  // no operation answers with data
    FermerFichiersBase(true);
  }
}

// Each changed row reaches the file and the clients in the order of the changes, the merge included.
TEST_F(TEssaiJoursFeries, LaFusionEcritSesLignesDansLOrdre) {
  Ouvrir();
  const int32_t n = NumerosFichiersTables[CT_JRF];
  ASSERT_EQ(n, CT_JRF + 1);
  const double J24 = D(2026, 12, 24), J25 = J24 + 1, J26 = J24 + 2;
  ASSERT_TRUE(Executer(CM_AJOUTER_UN_JOUR_FERIE, 0, Dates({J24})));
  ASSERT_TRUE(Executer(CM_AJOUTER_UN_JOUR_FERIE, 0, Dates({J26})));
  ASSERT_TRUE(Executer(CM_AJOUTER_UN_JOUR_FERIE, 0, Dates({J25})));
  // A deletion is sent as a whole slot of 0xFF, the pattern VerifierFichier takes for a free slot.
  const std::vector<uint8_t> Libre(S, 0xFF);
  // Adding the 25th touches both rows. The later row, 2 * S, is first extended back to 25-26; the
  // earlier one, S, then touches it, grows to 24-26, and 2 * S is deleted. The surviving row is
  // widened before the other goes.
  EXPECT_EQ(Serveur.Ordres, (std::vector<TypeOrdre>{{OperationInsertion, n, S, Dates({J24, J24})},
                                                    {OperationInsertion, n, 2 * S, Dates({J26, J26})},
                                                    {OperationModification, n, 2 * S, Dates({J25, J26})},
                                                    {OperationModification, n, S, Dates({J24, J26})},
                                                    {OperationSuppression, n, 2 * S, Libre}}));
  // Five marks match the five orders, but only three commands finished: the merge belongs to the
  // command that added the 25th.
  EXPECT_EQ(Fiche.Marques, 5);
  EXPECT_EQ(GCommandesTerminees, 3);
}

TEST_F(TEssaiJoursFeries, SupprimerUnIntervalleParSonIdent) {
  Ouvrir();
  ASSERT_TRUE(Executer(CM_AJOUTER_JOURS_FERIES, 0, Dates({D(2026, 11, 1), D(2026, 11, 3)})));
  ASSERT_TRUE(Executer(CM_AJOUTER_UN_JOUR_FERIE, 0, Dates({D(2026, 11, 11)})));
  const uint32_t Ident = IdentDe(D(2026, 11, 1));
  ASSERT_NE(Ident, 0u);
  // Makes the other interval current, so that the check after the deletion shows the command
  // restores the caller's position.
  ASSERT_TRUE(TrouverJourFerie(IdentDe(D(2026, 11, 11))));
  const uint32_t Courant = TableJoursFeries.NumeroCourant();
  EXPECT_TRUE(Executer(CM_SUPPRIMER_JOUR_FERIE, Ident));
  EXPECT_EQ(TableJoursFeries.NumeroCourant(), Courant);  // the current row stays
  // The identifier now names a free slot, and 0 names no row at all: both are refused.
  EXPECT_FALSE(Executer(CM_SUPPRIMER_JOUR_FERIE, Ident));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_JOUR_FERIE, 0));
  EXPECT_EQ(Intervalles(), (TypeIntervalles{{D(2026, 11, 11), D(2026, 11, 11)}}));
  VerifierFichier();
}

// Before 2.0.14 a row held one day; the upgrade merges consecutive ones. Rows that are no calendar
// interval are refused in either layout.
TEST_F(TEssaiJoursFeries, LesAnciennesBasesEtLesLignesInvalides) {
  struct Cas {
    const char* Nom;
    uint32_t Release;  // of version 2.0.x
    // The number of dates in the first row sets the row size of the whole file: one date for
    // 2.0.13, two for 2.0.14.
    std::vector<std::vector<double>> Lignes;
    TypeIntervalles Lus, Fusionnes;
  };
  const double N1 = D(2026, 11, 1);
  // A single-day row is read with its end equal to its start. In the second case, N1 + 5 to N1 + 4
  // ends before it starts and is refused, as are the rows with NaN or 1e10; the remaining N1 to N1
  // + 2 and N1 + 3 touch, so they merge into N1 to N1 + 3.
  const Cas Tous[] = {
      {"jours seuls d'une base 2.0.13",
       13,
       {{N1}, {N1 + 1}, {N1 + 2}, {N1 + 9}, {NaN}, {Infini}},
       {{N1, N1}, {N1 + 1, N1 + 1}, {N1 + 2, N1 + 2}, {N1 + 9, N1 + 9}},
       {{N1, N1 + 2}, {N1 + 9, N1 + 9}}},
      {"intervalles d'une base 2.0.14",
       14,
       {{N1, N1 + 2}, {N1 + 5, N1 + 4}, {NaN, N1 + 20}, {N1 + 3, N1 + 3}, {N1 + 30, 1e10}},
       {{N1, N1 + 2}, {N1 + 3, N1 + 3}},
       {{N1, N1 + 3}}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    BaseAConvertir = true;
    // Must be set before the tables are read, since the version decides which row layout the load
    // expects.
    VersionBaseCourante = TypeVersion{"", 2, 0, C.Release, 0};
    const size_t Taille = C.Lignes[0].size() * 8;
    // Fills slot 0, so that the first row lands at offset Taille.
    std::string Octets(Taille, '\xFF');
    for (const auto& L : C.Lignes) {
      std::vector<uint8_t> Ligne = Dates({L[0]});
      if (L.size() > 1) Ligne = Dates({L[0], L[1]});
      Octets.append(Ligne.begin(), Ligne.end());
    }
    EcrireFichierEssai(Fichier(".JRF"), Octets);
    CreerToutesTables();
    LireTablesInscrites();
    // Loading alone keeps touching rows apart; only FusionnerJoursFeries below joins them.
    EXPECT_EQ(Intervalles(), C.Lus);
    EcritureImmediate = false;  // as while a base is converted
    FusionnerJoursFeries();
    EcritureImmediate = true;
    EXPECT_EQ(Intervalles(), C.Fusionnes);
    LibererToutesTables();
  }
}

TEST_F(TEssaiJoursFeries, JoursFeriesDesSemainesEtDesJours) {
  const double Lundi = D(2026, 8, 31);  // week 1
  TParametresEssai Parametres(Lundi);   // Monday to Saturday
  Ouvrir();
  EXPECT_FALSE(EstJourFerie(Lundi));
  ASSERT_TRUE(Executer(CM_AJOUTER_JOURS_FERIES, 0, Dates({D(2026, 10, 19), D(2026, 10, 30)})));  // weeks 8, 9
  ASSERT_TRUE(Executer(CM_AJOUTER_UN_JOUR_FERIE, 0, Dates({D(2026, 11, 11)})));                 // week 11
  ASSERT_TRUE(Executer(CM_AJOUTER_JOURS_FERIES, 0, Dates({D(2026, 12, 21), D(2027, 1, 1)})));   // weeks 17, 18

  struct CasJour {
    double Date;
    bool Ferie;
  };
  // Both ends of an interval are included, Sunday 25 October counts although it is not a working
  // day, and NaN is simply no holiday.
  for (const CasJour& C : {CasJour{D(2026, 10, 18), false}, {D(2026, 10, 19), true}, {D(2026, 10, 25), true},
                           {D(2026, 10, 30), true}, {D(2026, 10, 31), false}, {D(2026, 11, 11), true},
                           {D(2026, 11, 12), false}, {D(2027, 1, 1), true}, {D(2027, 1, 2), false}, {NaN, false}})
    EXPECT_EQ(EstJourFerie(C.Date), C.Ferie) << C.Date;

  const TypeDomaineHebdomadaire Annee = TypeDomaineHebdomadaire::Semaines(1, 52);
  TypeDomaineHebdomadaire Domaine;
  DomaineJoursFeries(3, Annee, Domaine, Lundi);  // Wednesdays
  TypeDomaineHebdomadaire Attendu;
  for (int n : {8, 9, 11, 17, 18}) Attendu.Inclure(n);
  EXPECT_EQ(Domaine, Attendu);
  // Domaine still holds the previous weeks, so this also shows the result replaces them. Starting
  // from Lundi + 2, a Wednesday, gives the same week numbers as starting from the Monday.
  DomaineJoursFeries(3, TypeDomaineHebdomadaire::Semaines(1, 10), Domaine, Lundi + 2);
  EXPECT_EQ(Domaine, TypeDomaineHebdomadaire::Semaines(8, 9));

  // Bit d of the mask stands for day d, Monday being 1. In 0b01110110 bit 3 is clear, so
  // Wednesdays count for nothing, and day 8 gives 0 whatever the mask.
  EXPECT_EQ(CompterJoursFeriesDuJour(3, Annee, TJoursOuvres::JoursParDefaut, Lundi), 5);
  EXPECT_EQ(CompterJoursFeriesDuJour(7, Annee, 0xFE, Lundi + 4), 2);  // Sundays 25 October and 27 December
  EXPECT_EQ(CompterJoursFeriesDuJour(3, Annee, 0b01110110, Lundi), 0);  // Wednesday not active
  EXPECT_EQ(CompterJoursFeriesDuJour(8, Annee, 0xFF, Lundi), 0);

  struct CasOuvres {
    const char* Nom;
    TypeDomaineHebdomadaire Domaine;
    double Fin;
    int32_t Nombre;
  };
  // 19 to 30 October is 12 days less Sunday the 25th, so 11; 11 November adds 1; 21 December to 1
  // January is 12 days less Sunday the 27th, so 11. Weeks 9 to 17 keep 26 to 30 October (5), 11
  // November (1) and 21 to 26 December (6).
  const CasOuvres Ouvres[] = {
      {"toute l'annee, dimanches exclus", Annee, Lundi + 364, 11 + 1 + 11},
      {"jusqu'au 1er decembre", Annee, D(2026, 12, 1), 11 + 1},
      // The week of 26 October starts inside the Toussaint holidays: its days count.
      {"semaines 9 a 17", TypeDomaineHebdomadaire::Semaines(9, 17), Lundi + 364, 5 + 1 + 6},
      {"semaine 10 seule", TypeDomaineHebdomadaire::Semaines(10, 10), Lundi + 364, 0},
      {"domaine vide", TypeDomaineHebdomadaire{}, Lundi + 364, 0},
  };
  for (const CasOuvres& C : Ouvres) EXPECT_EQ(CompterJoursFeriesOuvres(C.Domaine, Lundi, C.Fin), C.Nombre) << C.Nom;
  Parametres.Parametres.SetJoursOuvres(0b00111110);  // Monday to Friday
  // Without Saturdays, 24 October and 26 December drop out, taking each long holiday from 11 to
  // 10.
  EXPECT_EQ(CompterJoursFeriesOuvres(Annee, Lundi, Lundi + 364), 10 + 1 + 10);
  ReinitialiserDimensionsGrille();
}

}  // namespace essai_jours_feries

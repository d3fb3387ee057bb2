// The settings kept in globals (general parameters, half-board, hour labels, placement options) and the
// grid's dimensions, put back as found when the object goes; and a language module whose hour mark is
// "h", for the tests that read or write hour labels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresGeneraux.h"
#include "tests/model/BaseOuverteEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"

namespace essai_tables {

// The text is UTF-8 with its byte order mark, whereas the criteria test expects the accented
// letter as the single byte E9 once loaded. The literal is cut after \xA9 because the "e" that
// follows is a hexadecimal digit and would be read as part of the escape.
inline const std::string ModuleHeures =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"SupConstH\">h</chaine>\n"
    "<chaine cle=\"SupBouclFavoriserDHLibres\">Favoriser les demi-journ\xC3\xA9"
    "es libres</chaine>\n"
    "</chaines>\n";

// The constructor takes the copy and the destructor writes it back, so the settings return even
// when a test stops at a failed assertion. Values are matched by position: index 10 is
// PlaceDemiJournee in both lists. A setting added to one list must be added at the same place in
// the other, and the array's size raised.
class TParametresGlobauxSauves {
 public:
  TParametresGlobauxSauves()
      : FEntiers{ApportProfesseurParDefaut,
                 NbMoisProfesseurParDefaut,
                 T3MinHSProfesseur,
                 CycleT1Professeur,
                 SeuilHSSProfesseur,
                 MaxHSSProfesseur,
                 SeuilHSAProfesseur,
                 MaxHSAProfesseur,
                 EffectifClasseParDefaut,
                 EffectifSalleParDefaut,
                 PlaceDemiJournee,
                 EspacementMinimumClasse,
                 EspacementMinimumProfesseur,
                 JoursConservationJournal,
                 DebutDemiPension,
                 FinDemiPension,
                 DureeServiceDemiPension},
        FBooleens{ApportProfesseurAnnuel,    DepartagerParDemiJournee, MarquageSemainesModifiees,
                  GestionParEleves,          GestionEffectif,          ConserverTrace,
                  RemiseAZeroEffectifsCours, ActivationDemiPension},
        FOctets{OctetReserveParametresGeneraux, GenresRessourcesDemiPension},
        FNom(NomEtablissementSPR),
        FLibelles(*LibellesHeures),
        FOptions(OptionsPlacement),
        FGrille{NombreJours, NombreHeuresParJour, NombrePasParHeure} {}
  // The globals are assigned directly, not through their setters, so that restoring them starts no
  // command and sends no broadcast.
  ~TParametresGlobauxSauves() {
    int32_t* Entiers[] = {&ApportProfesseurParDefaut,
                          &NbMoisProfesseurParDefaut,
                          &T3MinHSProfesseur,
                          &CycleT1Professeur,
                          &SeuilHSSProfesseur,
                          &MaxHSSProfesseur,
                          &SeuilHSAProfesseur,
                          &MaxHSAProfesseur,
                          &EffectifClasseParDefaut,
                          &EffectifSalleParDefaut,
                          &PlaceDemiJournee,
                          &EspacementMinimumClasse,
                          &EspacementMinimumProfesseur,
                          &JoursConservationJournal,
                          &DebutDemiPension,
                          &FinDemiPension,
                          &DureeServiceDemiPension};
    TypeBooleen* Booleens[] = {&ApportProfesseurAnnuel,    &DepartagerParDemiJournee,
                               &MarquageSemainesModifiees, &GestionParEleves,
                               &GestionEffectif,           &ConserverTrace,
                               &RemiseAZeroEffectifsCours, &ActivationDemiPension};
    for (size_t i = 0; i < FEntiers.size(); ++i) *Entiers[i] = FEntiers[i];
    for (size_t i = 0; i < FBooleens.size(); ++i) *Booleens[i] = FBooleens[i];
    OctetReserveParametresGeneraux = FOctets[0];
    GenresRessourcesDemiPension = FOctets[1];
    NomEtablissementSPR = FNom;
    *LibellesHeures = FLibelles;
    OptionsPlacement = FOptions;
    DefinirDimensionsGrille(FGrille[0], FGrille[1], FGrille[2]);
  }
  // A copy would restore the same globals a second time when it is destroyed, possibly over newer
  // values.
  TParametresGlobauxSauves(const TParametresGlobauxSauves&) = delete;
  TParametresGlobauxSauves& operator=(const TParametresGlobauxSauves&) = delete;

 private:
  // The size must equal the number of initialisers: with a larger one the extra elements would be
  // zero and the restoring loop would run past its list of pointers.
  std::array<int32_t, 17> FEntiers;
  std::array<TypeBooleen, 8> FBooleens;
  std::array<uint8_t, 2> FOctets;
  std::string FNom;
  // The labels themselves are copied, not the pointer, so LibellesHeures must already point to a
  // table when the object is built.
  TypeLibellesHeures FLibelles;
  std::array<int32_t, NombreOptionsPlacement> FOptions;
  std::array<int32_t, 3> FGrille;
};

// An open base (its header writes counted, its broadcasts recorded) with the settings put back at the end.
class TEssaiParametresGlobaux : public TEssaiBaseOuverte {
 protected:
  // The base class prepares its state before the base is opened. A fixture derived from this one
  // calls this SetUp first, then adds its own preparation.
  void SetUp() override {
    TEssaiBaseOuverte::SetUp();
    Ouvrir();
  }

  // As a member, it is built before SetUp runs and destroyed after TearDown, so the copy precedes
  // what Ouvrir and the test change.
  TParametresGlobauxSauves Sauves;
};

}  // namespace essai_tables

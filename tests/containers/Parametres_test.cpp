#include "containers/Parametres.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "runtime/RamasseMiettes.h"
#include "runtime/Serialisation.h"
#include "tests/containers/OutilsTableaux.h"
#include "tests/runtime/EssaiServices.h"
#include "tests/runtime/FormeOctets.h"

namespace {

Octets Int64(uint64_t Valeur) {
  return Int32(static_cast<uint32_t>(Valeur)) + Int32(static_cast<uint32_t>(Valeur >> 32));
}

Octets Double(double Valeur) {
  uint64_t Bits;
  std::memcpy(&Bits, &Valeur, sizeof Bits);
  return Int64(Bits);
}

// The object form of a typed value: class name, "NIL", Nom, Indice, Collectable, then the value.
Octets Forme(std::string_view Classe, std::string_view Nom, int32_t Indice, bool Collectable,
             const Octets& Valeur) {
  return Ch(Classe) + Ch("NIL") + Ch(Nom) + Int32(static_cast<uint32_t>(Indice)) + Octets{Collectable} + Valeur;
}

// --- the type-name registry ----------------------------------------------------------------------

TEST(Parametres, RegistreDesNomsDeType) {
  const std::pair<const char*, const TClasse*> Table[] = {
      {"INTEGER", &ClasseDe<TParametreInteger>()},
      {"LONGINT", &ClasseDe<TParametreInteger>()},
      {"TOBJECT", &ClasseDe<TParametreObject>()},
      {"BOOLEAN", &ClasseDe<TParametreBooleen>()},
      {"CARDINAL", &ClasseDe<TParametreCardinal>()},
      {"LONGCARD", &ClasseDe<TParametreCardinal>()},
      {"UINT32", &ClasseDe<TParametreCardinal>()},
      {"DOUBLE", &ClasseDe<TParametreDouble>()},
      {"TYPEDUREESTOCKEE", &ClasseDe<TParametreDuree>()},
      {"INT64", &ClasseDe<TParametreInt64>()},
      {"REAL", &ClasseDe<TParametreReal>()},
      {"SINGLE", &ClasseDe<TParametreSingle>()},
      {"STRING", &ClasseDe<TParametreString>()},
      {"TDATETIME", &ClasseDe<TParametreTDateTime>()},
      {"WIDESTRING", &ClasseDe<TParametreWideString>()},
      // No folding at lookup; no type name for the interface value; unknown names.
      {"LongInt", nullptr},
      {"Double", nullptr},
      {"INTERFACE", nullptr},
      {"TYPEREFERENCEARTICLE", nullptr},
      {"", nullptr},
      {"INCONNU", nullptr},
  };
  for (const auto& [Nom, Classe] : Table) EXPECT_EQ(TrouverClasseParametre(Nom), Classe) << Nom;

  // What the registry gives can be made and is a typed value of that class.
  std::unique_ptr<TObjetInterfacable> Cree = TrouverClasseParametre("UINT32")->Creer();
  ASSERT_NE(dynamic_cast<TParametreCardinal*>(Cree.get()), nullptr);
  EXPECT_FALSE(dynamic_cast<TCustomParametre&>(*Cree).EstTemporaire());

  // Keys are upper-cased ASCII letters only; a later registration of a key replaces the earlier.
  EnregistrerTypeParametre<TParametreString>("cha\xEEne");
  EXPECT_EQ(TrouverClasseParametre("CHA\xEENE"), &ClasseDe<TParametreString>());
  EnregistrerTypeParametre<TParametreInt64>("Cha\xEEne");
  EXPECT_EQ(TrouverClasseParametre("CHA\xEENE"), &ClasseDe<TParametreInt64>());

  for (const char* Nom : {"TParametreInteger", "TParametreInterface", "TParametreWideString"})
    EXPECT_NE(TGestionnaireNomsDeClasse::Chercher(Nom), nullptr) << Nom;
}

// --- saved forms -----------------------------------------------------------------------------------

// One value of each type: the object, the bytes of its value, and whether a value read back equals
// it.
struct CasForme {
  std::function<std::unique_ptr<TCustomParametre>()> Creer;
  std::string Classe;
  Octets Valeur;
};

template <class T>
std::function<std::unique_ptr<TCustomParametre>()> Valeur(typename T::TypeValeur V) {
  return [V] {
    auto P = std::make_unique<T>("nom", false);
    P->SetValeur(V);
    P->SetIndice(-2);
    return P;
  };
}

std::vector<CasForme> CasDeForme() {
  return {
      {Valeur<TParametreInteger>(-5), "TParametreInteger", Int32(0xFFFFFFFB)},
      {Valeur<TParametreCardinal>(0xFFFFFFFF), "TParametreCardinal", Int32(0xFFFFFFFF)},
      {Valeur<TParametreBooleen>(true), "TParametreBooleen", Octets{1}},
      // A Boolean keeps the byte it holds: read 02, written 02.
      {Valeur<TParametreBooleen>(TypeBooleen::DepuisOctet(2)), "TParametreBooleen", Octets{2}},
      {Valeur<TParametreDouble>(-1.5), "TParametreDouble", Double(-1.5)},
      {Valeur<TParametreReal>(1e-300), "TParametreReal", Double(1e-300)},
      {Valeur<TParametreSingle>(0.1f), "TParametreSingle", Double(static_cast<double>(0.1f))},
      {Valeur<TParametreTDateTime>(45000.5), "TParametreTDateTime", Double(45000.5)},
      {Valeur<TParametreDuree>({1.5, nullptr}), "TParametreDuree", Double(1.5)},
      {Valeur<TParametreInt64>(-9000000000), "TParametreInt64", Int64(static_cast<uint64_t>(-9000000000))},
      {Valeur<TParametreString>(std::string("a\0b", 3)), "TParametreString", Ch(std::string_view("a\0b", 3))},
      {Valeur<TParametreWideString>(u"\u00e9\u20ac"), "TParametreWideString", Int32(2) + Octets{0xE9, 0, 0xAC, 0x20}},
      {Valeur<TParametreInterface>(nullptr), "TParametreInterface", {}},
      {Valeur<TParametreObject>(nullptr), "TParametreObject", Ch("NIL")},
  };
}

TEST(Parametres, FormesSauvees) {
  for (const CasForme& C : CasDeForme()) {
    std::unique_ptr<TCustomParametre> P = C.Creer();
    EXPECT_EQ(ObjetEcrit(P.get()), Forme(C.Classe, "nom", -2, false, C.Valeur)) << C.Classe;
  }
}

// Every typed value written and read back by class name, through both formatters, gives the same
// name, index and value; nothing is left in the stream.
TEST(Parametres, AllerRetourParLesFormateurs) {
  for (bool AvecTaille : {false, true}) {
    for (const CasForme& C : CasDeForme()) {
      std::unique_ptr<TCustomParametre> P = C.Creer();
      const Octets Ecrit = AvecTaille ? ObjetEcrit<TBinaryFormatterWithSize>(P.get()) : ObjetEcrit(P.get());
      std::unique_ptr<TObjetInterfacable> Lu =
          AvecTaille ? ObjetLu<TBinaryFormatterWithSize>(Ecrit) : ObjetLu(Ecrit);
      auto* Relu = dynamic_cast<TCustomParametre*>(Lu.get());
      ASSERT_NE(Relu, nullptr) << C.Classe;
      EXPECT_EQ(Relu->NomClasse(), C.Classe);
      EXPECT_EQ(Relu->GetNom(), "nom");
      EXPECT_EQ(Relu->GetIndice(), -2);
      EXPECT_FALSE(Relu->EstTemporaire());
      EXPECT_EQ(ObjetEcrit(Relu), ObjetEcrit(P.get())) << C.Classe;
    }
  }
  // Values that only a comparison shows: NaN, the extremes, a duration's reserved reference.
  TParametreDouble NaN("n");
  NaN.SetValeur(std::numeric_limits<double>::quiet_NaN());
  auto LuNaN = ObjetLu(ObjetEcrit(&NaN));
  EXPECT_TRUE(std::isnan(dynamic_cast<TParametreDouble&>(*LuNaN).GetValeur()));
  TParametreSingle Grand;
  Grand.SetValeur(std::numeric_limits<float>::max());
  EXPECT_EQ(dynamic_cast<TParametreSingle&>(*ObjetLu(ObjetEcrit(&Grand))).GetValeur(),
            std::numeric_limits<float>::max());
  int Reserve = 0;
  TParametreDuree Duree;
  Duree.SetValeur({2.25, &Reserve});
  auto LueDuree = ObjetLu(ObjetEcrit(&Duree));
  EXPECT_EQ(dynamic_cast<TParametreDuree&>(*LueDuree).GetValeur().Jours, 2.25);
  EXPECT_EQ(dynamic_cast<TParametreDuree&>(*LueDuree).GetValeur().Reserve, nullptr);
}

// A short stream, or a string running past its end, is refused and the value keeps what it held.
TEST(Parametres, FluxTronqueRefuse) {
  const auto LireDans = [](TCustomParametre& P, const Octets& Donnees) {
    TFluxMemoire Flux(Donnees.data(), Donnees.size());
    TBinaryFormatter F(&Flux);
    P.Lire(F, nullptr);
  };
  const Octets Valide = Ch("abc") + Int32(4) + Octets{0} + Ch("valeur");
  for (size_t Longueur = 0; Longueur < Valide.size(); ++Longueur) {
    TParametreString P("garde");
    P.SetValeur("intacte");
    P.SetIndice(9);
    EXPECT_THROW(LireDans(P, Octets(Valide.begin(), Valide.begin() + Longueur)), EErreurLectureFlux) << Longueur;
    EXPECT_EQ(P.GetNom(), "garde");
    EXPECT_EQ(P.GetIndice(), 9);
    EXPECT_EQ(P.GetValeur(), "intacte");
  }
  TParametreString P;
  EXPECT_THROW(LireDans(P, Ch("abc") + Int32(4) + Octets{0} + Int32(1000) + Brut("v")), EErreurLectureFlux);
  LireDans(P, Valide);
  EXPECT_EQ(P.GetNom(), "abc");
  EXPECT_EQ(P.GetIndice(), 4);
  EXPECT_EQ(P.GetValeur(), "valeur");
}

// --- traces --------------------------------------------------------------------------------------

// The whole trace of a typed value of class T holding V, with a tracer of its own.
template <class T>
std::string TraceDe(typename T::TypeValeur V) {
  T P;
  P.SetValeur(V);
  TCustomTraceur Traceur;
  std::string Texte = P.Tracer(true, &Traceur);
  EXPECT_EQ(Traceur.Niveau(), 0);
  return Texte;
}

TEST(Parametres, Traces) {
  TArrayOfInteger Tableau(4);
  Tableau.Ajouter(3);
  const std::pair<std::string, std::string> Table[] = {
      {TraceDe<TParametreInteger>(-5), "TParametreInteger\r\n  INTEGER\r\n    Valeur = -5\r\n"},
      {TraceDe<TParametreCardinal>(4294967295u), "TParametreCardinal\r\n  CARDINAL\r\n    Valeur = 4294967295\r\n"},
      {TraceDe<TParametreBooleen>(true), "TParametreBooleen\r\n  BOOLEAN\r\n    Valeur = True\r\n"},
      {TraceDe<TParametreDouble>(-1.5), "TParametreDouble\r\n  Double\r\n    Valeur = -1,5\r\n"},
      {TraceDe<TParametreReal>(1e-6), "TParametreReal\r\n  Real\r\n    Valeur = 1E-6\r\n"},
      {TraceDe<TParametreSingle>(0.1f), "TParametreSingle\r\n  Single\r\n    Valeur = 0,100000001490116\r\n"},
      {TraceDe<TParametreTDateTime>(45000.5),
       "TParametreTDateTime\r\n  TDateTime\r\n    Valeur = 15/03/2023 12:00:00\r\n"},
      {TraceDe<TParametreDuree>(TypeDureeStockee{1.5, nullptr}),
       "TParametreDuree\r\n  Duree\r\n    Valeur = 1.5 soit 1 jour 12 heures\r\n"},
      {TraceDe<TParametreInt64>(int64_t{-9000000000}), "TParametreInt64\r\n  Int64\r\n    Valeur = -9000000000\r\n"},
      {TraceDe<TParametreString>(std::string("abc")), "TParametreString\r\n  STRING\r\n    Valeur = abc\r\n"},
      {TraceDe<TParametreWideString>(std::u16string(u"\u00e9\u0101")),
       "TParametreWideString\r\n  WideString\r\n    Valeur = \xE9?\r\n"},
      {TraceDe<TParametreInterface>(nullptr), "TParametreInterface\r\n  Interface\r\n"},
      {TraceDe<TParametreObject>(nullptr), "TParametreObject\r\n  TObject\r\n"},
      {TraceDe<TParametreObject>(&Tableau),
       "TParametreObject\r\n  TObject\r\n    TArrayOfInteger\r\n      LibererElements = False\r\n"
       "      Dynamique = False\r\n      AvecDoublons = True\r\n      ToujoursTrie = False\r\n"
       "      TriInverse = False\r\n      ElementsParPage = 4\r\n      NombreTotalElements = 4\r\n"
       "      NombreElements = 1\r\n      INTEGER\r\n        Valeur = 3\r\n"},
  };
  for (const auto& [Texte, Attendu] : Table) EXPECT_EQ(Texte, Attendu);

  TParametreInteger P;
  EXPECT_EQ(P.Decrire().rfind("TParametreInteger\r\n  INTEGER\r\n", 0), 0u);
  EXPECT_EQ(Interroger<ITracable>(static_cast<TObjetInterfacable*>(&P)), static_cast<ITracable*>(&P));
  P.SetTracable(false);
  EXPECT_EQ(P.Decrire(), "");
  EXPECT_EQ(P.TracerProprietes(nullptr), "");
}

// --- copies --------------------------------------------------------------------------------------

TEST(Parametres, AssignerCopieNomEtValeur) {
  TParametreString Source("source");
  Source.SetValeur("texte");
  Source.SetIndice(4);
  TParametreString Copie("copie");
  Copie.SetIndice(7);
  Copie.Assigner(Source);
  EXPECT_EQ(Copie.GetNom(), "source");
  EXPECT_EQ(Copie.GetValeur(), "texte");
  EXPECT_EQ(Copie.GetIndice(), 7);
  EXPECT_FALSE(Copie.GetCollectable());

  // Another class is refused, nothing copied; so is a value of the same type under another class.
  TParametreInteger Entier("entier");
  EXPECT_THROW(Copie.Assigner(Entier), std::bad_cast);
  EXPECT_EQ(Copie.GetNom(), "source");
  TParametreReal Reel;
  TParametreDouble Double;
  EXPECT_THROW(Reel.Assigner(Double), std::bad_cast);

  TParametreDuree Duree;
  int Reserve = 0;
  TParametreDuree AvecReserve;
  AvecReserve.SetValeur({3.0, &Reserve});
  Duree.Assigner(AvecReserve);
  EXPECT_EQ(Duree.GetValeur().Reserve, &Reserve) << "the whole record";
}

// An array copy hands each copied cell's index to the typed value given as its parameter.
TEST(Parametres, IndiceDeLaCopieDeTableau) {
  TArrayOfCardinal Source(8);
  Source.SetCellule(1, 2);
  Source.SetCellule(2, 6);
  std::vector<int32_t> Vus;
  class TTemoin : public TParametreInteger {
   public:
    explicit TTemoin(std::vector<int32_t>& V) : Vus(V) {}
    void SetIndice(int32_t Indice) override {
      TParametreInteger::SetIndice(Indice);
      Vus.push_back(Indice);
    }
    std::vector<int32_t>& Vus;
  } Parametre(Vus);
  TFixedArrayOfCardinal Copie;
  Copie.Assigner(Source, &Parametre);
  EXPECT_EQ(Vus, (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(Parametre.GetIndice(), 6);
}

// --- the collector -------------------------------------------------------------------------------

class ParametresCollectables : public TEssaiSansServices {
 protected:
  // A cardinal value that records its destruction.
  class TTemoin : public TParametreCardinal {
   public:
    TTemoin(bool& Detruit, bool Collectable) : TParametreCardinal("temoin", Collectable), FDetruit(Detruit) {}
    ~TTemoin() override { FDetruit = true; }

   private:
    bool& FDetruit;
  };
  static void Tour() { TServicesApplication::ExecuterTousServices(); }
};

TEST_F(ParametresCollectables, LibereAuTourSuivantSaufSiLibereAvant) {
  bool Abandonne = false;
  bool LibereAvant = false;
  bool NonCollectable = false;
  auto* Temporaire = new TTemoin(Abandonne, true);
  auto* Libere = new TTemoin(LibereAvant, true);
  TTemoin Garde(NonCollectable, false);
  EXPECT_TRUE(Temporaire->EstTemporaire());
  EXPECT_TRUE(Temporaire->GetCollectable());
  EXPECT_FALSE(Garde.EstTemporaire());
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 2);
  delete Libere;
  EXPECT_TRUE(LibereAvant);
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 1) << "left the collector";
  Tour();
  EXPECT_TRUE(Abandonne);
  EXPECT_FALSE(NonCollectable);
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 0);

  // Taken out, it lives on; handed back, it goes at the next turn.
  bool Repris = false;
  auto* Sorti = new TTemoin(Repris, true);
  Sorti->DesenregistrerTemporaire();
  Tour();
  EXPECT_FALSE(Repris);
  Sorti->EnregistrerTemporaire();
  Tour();
  EXPECT_TRUE(Repris);
}

// A value read back belongs to its reader, whatever its Collectable flag: an owning array read with
// collectable values frees each once, the collector never. The object read into a TParametreObject,
// which does not own it, goes to the collector with the objects it holds without owning them.
TEST_F(ParametresCollectables, LusCollectables) {
  TParametreCardinal Source("c", false);
  Source.SetValeur(8);
  Octets Donnees = ObjetEcrit(&Source);
  Donnees[Donnees.size() - 5] = 1;  // Collectable
  std::unique_ptr<TObjetInterfacable> Lu = ObjetLu(Donnees);
  auto* Relu = dynamic_cast<TParametreCardinal*>(Lu.get());
  ASSERT_NE(Relu, nullptr);
  EXPECT_TRUE(Relu->GetCollectable());
  EXPECT_FALSE(Relu->EstTemporaire());

  TArrayOfTObject Possesseur(4, false, true);
  Possesseur.Ajouter(new TParametreCardinal("a", false));
  Possesseur.Ajouter(new TParametreString("b", false));
  Octets Tableau = ObjetEcrit(&Possesseur);
  std::unique_ptr<TObjetInterfacable> TableauLu = ObjetLu(Tableau);
  ASSERT_EQ(dynamic_cast<TArrayOfTObject&>(*TableauLu).GetNombreElements(), 2);
  Tour();
  TableauLu.reset();  // frees its values once (ASan)

  TArrayOfTObject NonPossesseur;  // hands what it reads to its reader
  TArrayOfInteger Feuille;
  Feuille.Ajouter(5);
  NonPossesseur.Ajouter(&Feuille);
  NonPossesseur.Ajouter(&Source);
  TParametreObject Objet("o");
  Objet.SetValeur(&NonPossesseur);
  std::unique_ptr<TObjetInterfacable> LuObjet = ObjetLu(ObjetEcrit(&Objet));
  auto* Valeur = dynamic_cast<TArrayOfTObject*>(dynamic_cast<TParametreObject&>(*LuObjet).GetValeur());
  ASSERT_NE(Valeur, nullptr);
  ASSERT_EQ(Valeur->GetNombreElements(), 2);
  EXPECT_EQ(Elements(dynamic_cast<TArrayOfInteger&>(*Valeur->GetElement(0))), (std::vector<int32_t>{5}));
  EXPECT_TRUE(TRamasseMiettes::EstEnregistre(Valeur));
  EXPECT_TRUE(TRamasseMiettes::EstEnregistre(Valeur->GetElement(1)));
  LuObjet.reset();
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 3) << "not owned by the typed value";
  Tour();
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 0);

  // Below an array that owns its objects, what an inner array holds unowned goes too (ASan).
  TArrayOfTObject Externe(4, false, true);
  auto* Interne = new TArrayOfTObject();
  Externe.Ajouter(Interne);
  Interne->Ajouter(&Feuille);
  Objet.SetValeur(&Externe);
  LuObjet = ObjetLu(ObjetEcrit(&Objet));
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 2) << "the outer array and the leaf";
  LuObjet.reset();
  Tour();
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 0);
}

}  // namespace

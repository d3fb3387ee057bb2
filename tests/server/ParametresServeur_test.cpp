/*
 * Checks how connection settings travel between a two-level store, user and machine, and the
 * network client and data server. Tests plant values in the store, load them into the components
 * and compare the getters, or write the components out and inspect each level. Each level carries
 * a last-save stamp, and for a value held by both the later stamp decides. Stamps come from a fake
 * clock, so the expected times are exact. The last test covers the automatic export's folder,
 * which is looked up by level and then applied to the open base.
 */
#include "server/ParametresServeur.h"

#include <gtest/gtest.h>

#include "network/VxClient.h"
#include "model/tables/ParametresBase.h"
#include "network/VxServeurDonnees.h"
#include "platform/BoucleFactice.h"
#include "platform/Reglages.h"
#include "runtime/DateHeure.h"
#include "runtime/Registre.h"
#include "server/ApplicationServeur.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

using plateforme::TypeNiveauReglages;
using plateforme::TypeValeurReglage;

// The key Poser and Present address directly; it must stay the one the functions under test use,
// or planted values would go unseen.
constexpr char Connexion[] = "SOFTWARE\\Veltoria\\Corvala\\Serveur\\Connexion";

// The two network components on a fake loop, the settings in a store of the test's own.
class ParametresServeur : public TEssaiAvecReglages {
 protected:
  // Installs the fake loop for the whole process and keeps the previous one for TearDown. The
  // clock starts at 10:30:00, the time the expected stamps below are built on.
  void SetUp() override {
    BoucleAvant = plateforme::DefinirBoucle(&Boucle);
    Boucle.DefinirDateHeure(EncoderDate(2026, 12, 13) + EncoderHeure(10, 30, 0, 0));
  }
  // The fake loop is a member and dies with the fixture, so the earlier one must be back in place
  // before that.
  void TearDown() override { plateforme::DefinirBoucle(BoucleAvant); }
  // A failed ASSERT returns from this helper only: the calling test is marked failed but carries
  // on.
  static void Poser(TypeNiveauReglages Niveau, const std::string& Nom, const TypeValeurReglage& Valeur) {
    ASSERT_EQ(plateforme::EcrireValeurReglage(Niveau, Connexion, Nom, Valeur), plateforme::TypeResultatReglage::Reussi);
  }
  // False for any result other than Reussi, so a failed read counts as an absent value.
  static bool Present(TypeNiveauReglages Niveau, const std::string& Nom) {
    TypeValeurReglage Valeur;
    return plateforme::LireValeurReglage(Niveau, Connexion, Nom, Valeur) == plateforme::TypeResultatReglage::Reussi;
  }
  void Lire() { LireParametresRegistre(Serveur, Client, Recherche, Registre); }

  // Declared before the server and the client, which are built on it: members are destroyed in
  // reverse order, so the loop outlives both.
  plateforme::TBoucleFactice Boucle;
  TVxServeurDonnees Serveur{Boucle};
  TVxClient Client{Boucle};
  TRegistre Registre{CleRegistreServeur};
  // Starts false so that the default of true in DefautsSansReglages can only come from the
  // reading.
  bool Recherche = false;
  plateforme::IBoucle* BoucleAvant = nullptr;
};

TEST_F(ParametresServeur, DefautsSansReglages) {
  Client.SetAdresseIpServeur("127.0.0.1");
  Lire();
  EXPECT_TRUE(Recherche);
  EXPECT_EQ(Client.PortUdpServeur(), "49200");
  EXPECT_EQ(Client.PortTcpServeur(), "49300");
  EXPECT_EQ(Client.AdresseIpServeur(), "127.0.0.1");
  EXPECT_EQ(Serveur.Options & BitOption(ChargementBase), 0);
  EXPECT_EQ(Serveur.NomBase(), "");
  EXPECT_EQ(Registre.Racine(), CleRegistreServeur) << "the root is put back";
}

// The data server's presence port: its own default unless a setting written by hand moves it; the
// server never writes it.
TEST_F(ParametresServeur, LePortDePresenceDuServeurSeDeplaceParUnReglage) {
  Serveur.PortUdpInitial = "49100";
  Lire();
  EXPECT_EQ(Serveur.PortUdpServeur(), "49100");
  Poser(TypeNiveauReglages::Machine, NomPortUdpServeur, TypeValeurReglage::Chaine("49111"));
  Lire();
  EXPECT_EQ(Serveur.PortUdpServeur(), "49111");
  EcrireParametresRegistre(Serveur, Client, Recherche, Registre);
  // Looks at the user level alone, because the machine level still holds the value planted above.
  EXPECT_FALSE(Present(TypeNiveauReglages::Utilisateur, NomPortUdpServeur));
}

TEST_F(ParametresServeur, LeNiveauLePlusRecentGagneValeurParValeur) {
  struct Cas {
    const char* Utilisateur;
    const char* Machine;
    bool UtilisateurGagne;
  };
  // The first row needs a comparison of dates, not of text, where "31/05" would sort after
  // "01/06". Equal stamps go to the machine level, an unreadable stamp loses to a readable one,
  // and a date without a time is still readable.
  for (const Cas& C : {Cas{"01/06/2020 10:00:00", "31/05/2020 23:59:59", true},
                       Cas{"01/06/2020 10:00:00", "01/06/2020 10:00:01", false},
                       Cas{"01/06/2020 10:00:00", "01/06/2020 10:00:00", false},
                       Cas{"pas une date", "01/01/2001 00:00:00", false},
                       Cas{"01/01/2001", "n'importe quoi", true}}) {
    SCOPED_TRACE(std::string(C.Utilisateur) + " / " + C.Machine);
    Poser(TypeNiveauReglages::Utilisateur, NomDerniereSauvegarde, TypeValeurReglage::Chaine(C.Utilisateur));
    Poser(TypeNiveauReglages::Machine, NomDerniereSauvegarde, TypeValeurReglage::Chaine(C.Machine));
    Poser(TypeNiveauReglages::Utilisateur, "Parametres Ip Fixe", TypeValeurReglage::Chaine("10.0.0.1"));
    Poser(TypeNiveauReglages::Machine, "Parametres Ip Fixe", TypeValeurReglage::Chaine("10.0.0.2"));
    // Only the machine level holds the port, only the user level the base: each comes from where it is.
    Poser(TypeNiveauReglages::Machine, "Port TCP Controleur", TypeValeurReglage::Chaine("50000"));
    Poser(TypeNiveauReglages::Utilisateur, "Derni\xE8re base", TypeValeurReglage::Chaine("/srv/b.SMP"));
    Lire();
    EXPECT_EQ(Client.AdresseIpServeur(), C.UtilisateurGagne ? "10.0.0.1" : "10.0.0.2");
    // Expected in every row, whichever level wins: the stamps only settle values present at both
    // levels.
    EXPECT_EQ(Client.PortTcpServeur(), "50000");
    EXPECT_EQ(Serveur.NomBase(), "/srv/b.SMP");
  }
}

TEST_F(ParametresServeur, LesAnciensPortsSontLusPuisSupprimes) {
  for (const auto Niveau : {TypeNiveauReglages::Utilisateur, TypeNiveauReglages::Machine}) {
    // Planted as integers, yet the client must give them back as text: 41000 becomes "41000".
    Poser(Niveau, "Port UDP Envoi", TypeValeurReglage::Entier(41000));
    Poser(Niveau, "Port TCP Envoi", TypeValeurReglage::Entier(42000));
  }
  Lire();
  EXPECT_EQ(Client.PortUdpServeur(), "41000");
  EXPECT_EQ(Client.PortTcpServeur(), "42000");

  Serveur.Options |= BitOption(ChargementBase);
  // The literal is split because "e" is a hexadecimal digit and would otherwise be taken into the
  // \xE9 escape.
  Serveur.SetNomBase("/srv/Lyc\xE9" "e.SMP");
  Recherche = false;
  EcrireParametresRegistre(Serveur, Client, Recherche, Registre);
  // One write must clean both levels: the old names go and the new one appears in each.
  for (const auto Niveau : {TypeNiveauReglages::Utilisateur, TypeNiveauReglages::Machine}) {
    EXPECT_FALSE(Present(Niveau, "Port UDP Envoi"));
    EXPECT_FALSE(Present(Niveau, "Port TCP Envoi"));
    EXPECT_TRUE(Present(Niveau, "Port TCP Controleur"));
  }
  TypeValeurReglage Date;
  ASSERT_EQ(plateforme::LireValeurReglage(TypeNiveauReglages::Machine, Connexion, NomDerniereSauvegarde, Date),
            plateforme::TypeResultatReglage::Reussi);
  EXPECT_EQ(Date, TypeValeurReglage::Chaine("13/12/2026 10:30:00"));

  // Read back into fresh components: the same settings.
  TVxServeurDonnees Autre(Boucle);
  TVxClient AutreClient(Boucle);
  // Starts as the opposite of the saved value, so the false expected below proves it was read.
  bool AutreRecherche = true;
  LireParametresRegistre(Autre, AutreClient, AutreRecherche, Registre);
  EXPECT_FALSE(AutreRecherche);
  EXPECT_EQ(AutreClient.PortUdpServeur(), "41000");
  EXPECT_EQ(AutreClient.PortTcpServeur(), "42000");
  EXPECT_NE(Autre.Options & BitOption(ChargementBase), 0);
  EXPECT_EQ(Autre.NomBase(), "/srv/Lyc\xE9" "e.SMP");
}

TEST_F(ParametresServeur, LaLigneDeCommandeEstEcriteAuNiveauUtilisateur) {
  Client.SetAdresseIpServeur("127.0.0.1");
  Client.SetPortTcpServeur("49300");
  EcrireParametresRegistre(Serveur, Client, true, Registre);
  // Moves the clock past the first write, so the command line's stamp is later without any
  // adjustment; the next test covers the clashes.
  Boucle.Avancer(2000);
  const std::string Port = "50100";
  const bool Udp = false;
  EcrireParametresLigneDeCommande(Registre, "192.0.2.7", &Port, &Udp);
  TypeValeurReglage Machine;
  plateforme::LireValeurReglage(TypeNiveauReglages::Machine, Connexion, "Parametres Ip Fixe", Machine);
  EXPECT_EQ(Machine, TypeValeurReglage::Chaine("127.0.0.1")) << "the machine level is left as it was";
  Lire();
  EXPECT_EQ(Client.AdresseIpServeur(), "192.0.2.7");
  EXPECT_EQ(Client.PortTcpServeur(), "50100");
  EXPECT_FALSE(Recherche);
}

// A server stopped within the same second as the next one starts, or a clock set back, leaves the
// machine level stamped not earlier than now: the command line's controller wins all the same, its
// stamp one second past the machine level's (across midnight too).
TEST_F(ParametresServeur, LaLigneDeCommandeGagneSurUnNiveauMachineDuMemeInstant) {
  struct Cas {
    const char* Machine;  // null: written by the stopping server at this very instant
    const char* Attendu;  // the user level's stamp
  };
  // With the clock at 10:30:00, a machine stamp of 10:30:00 gives 10:30:01 and one of 11:00:00
  // gives 11:00:01. One of 10:29:59 is already past, so the current time serves, as it does for an
  // unreadable stamp.
  for (const Cas& C :
       {Cas{nullptr, "13/12/2026 10:30:01"}, Cas{"13/12/2026 11:00:00", "13/12/2026 11:00:01"},
        Cas{"31/12/2026 23:59:59", "01/01/2027 00:00:00"}, Cas{"13/12/2026 10:29:59", "13/12/2026 10:30:00"},
        Cas{"pas une date", "13/12/2026 10:30:00"}}) {
    SCOPED_TRACE(C.Machine ? C.Machine : "same instant");
    Client.SetAdresseIpServeur("127.0.0.1");
    Client.SetPortTcpServeur("49300");
    // Rewrites both levels on each pass, so the stamp a previous row left at the user level does
    // not carry over.
    EcrireParametresRegistre(Serveur, Client, true, Registre);
    // Replaces the stamp alone; the values just written at the machine level stay and compete with
    // the command line's.
    if (C.Machine)
      Poser(TypeNiveauReglages::Machine, NomDerniereSauvegarde, TypeValeurReglage::Chaine(C.Machine));
    const std::string Port = "50100";
    const bool Udp = false;
    EcrireParametresLigneDeCommande(Registre, "192.0.2.7", &Port, &Udp);
    TypeValeurReglage Date;
    plateforme::LireValeurReglage(TypeNiveauReglages::Utilisateur, Connexion, NomDerniereSauvegarde, Date);
    EXPECT_EQ(Date, TypeValeurReglage::Chaine(C.Attendu));
    Lire();
    EXPECT_EQ(Client.AdresseIpServeur(), "192.0.2.7");
    EXPECT_EQ(Client.PortTcpServeur(), "50100");
    EXPECT_FALSE(Recherche);
  }
}

}  // namespace

// The automatic export's folder set with no console: read from either level (the user's first), put
// in force with a trailing "/" on the open base; a relative folder changes nothing.
TEST_F(ParametresServeur, LeDossierDExportVientDesReglages) {
  ASSERT_NE(ParametresBase, nullptr);
  // The base's settings are shared beyond this test, so they are copied here and put back on the
  // last line. The checks between are EXPECTs, which let a failing test still reach it.
  const TParametresExportAutoQuivel Avant = ParametresBase->ParametresExportAutoQuivel();
  TRegistre Racine(CleRegistreServeur);
  EXPECT_EQ(LireDossierExportQuivel(Racine), "");
  Racine.EcrireChaineMachine(NomDossierExportQuivel, "/srv/machine");
  EXPECT_EQ(LireDossierExportQuivel(Racine), "/srv/machine");
  Racine.EcrireChaineUtilisateur(NomDossierExportQuivel, "/srv/quivel");
  const std::string Dossier = LireDossierExportQuivel(Racine);
  EXPECT_EQ(Dossier, "/srv/quivel");

  EXPECT_TRUE(AppliquerDossierExportQuivel(Dossier));
  EXPECT_EQ(ParametresBase->ParametresExportAutoQuivel().Dossier, "/srv/quivel/");
  // Only the folder differs from the saved copy, so equality shows that no other field moved.
  TParametresExportAutoQuivel Attendu = Avant;
  Attendu.Dossier = "/srv/quivel/";
  EXPECT_EQ(ParametresBase->ParametresExportAutoQuivel(), Attendu) << "the other settings are the base's";
  EXPECT_FALSE(AppliquerDossierExportQuivel("export/quivel"));
  // An empty folder is accepted but changes nothing, unlike a relative one, which returns false.
  EXPECT_TRUE(AppliquerDossierExportQuivel(""));
  EXPECT_EQ(ParametresBase->ParametresExportAutoQuivel().Dossier, "/srv/quivel/");
  ParametresBase->SetParametresExportAutoQuivel(Avant);
}

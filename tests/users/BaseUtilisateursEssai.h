// A users base emptied before and after each test, and small makers of rows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/Protocole.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"

// Empties the four tables around each test and resets the current user code and profile number, so
// that no state passes to the next test. The makers only build rows; adding them to the base is
// left to the test.
class BaseUtilisateursEssai : public testing::Test {
 protected:
  void SetUp() override { Vider(); }
  void TearDown() override {
    Vider();
    CodeUtilisateurCourant.Definir("");
    NumeroProfilCourant = 0;
  }

  static void Vider() {
    // Assignments go first, as their rows refer to the numbers of the other three tables. False
    // removes the supervisor as well.
    SupprimerAffectationsUtilisateurs();
    SupprimerProfilsServeurs();
    SupprimerGroupesUtilisateurs();
    SupprimerUtilisateurs(false);
  }

  // A user row whose holder belongs to the fixture.
  TypeUtilisateur Utilisateur(int32_t Numero, const std::string& Code, const std::string& Login,
                              uint8_t Administrateur = 0, const std::string& MotDePasse = "secret") {
    TypeUtilisateur U{};
    U.Numero = Numero;
    U.Nom.Definir("Nom " + Code);
    U.Code.Definir(Code);
    U.Login.Definir(Login);
    // The row carries a bare pointer. Each holder is allocated on its own, so its address stays
    // good when the vector grows, but a row must not be used after the fixture is gone.
    FMotsDePasse.push_back(std::make_unique<TMotDePasse>(MotDePasse));
    U.MotDePasse = FMotsDePasse.back().get();
    U.MotDePasseModifiable = 1;
    U.TexteLibre.Definir("libre");
    U.Administrateur = Administrateur;
    U.Recu = 1;
    return U;
  }

  static TypeGroupeUtilisateurs Groupe(int32_t Numero, const std::string& Nom, uint8_t Genre,
                                       std::initializer_list<int> Droits = {}) {
    TypeGroupeUtilisateurs G{};
    G.SetNumero(Numero);
    G.SetNom(Nom);
    G.SetGenre(Genre);
    TypeEnsembleDroits E;
    for (int D : Droits) E.Ajouter(D);
    G.SetDroits(E);
    G.SetRecu(1);
    return G;
  }

  static TypeProfilServeur Profil(int32_t Numero, const std::string& Nom, const std::string& Port) {
    TypeProfilServeur P;
    // Zeroing is not enough here: a default profile has some bytes set to 1.
    InitialiserProfilServeur(P);
    P.SetNumero(Numero);
    P.SetNom(Nom);
    P.SetPort(Port);
    return P;
  }

  static TypeAffectationUtilisateur Affectation(int32_t Numero, int32_t Profil, int32_t Groupe,
                                                int32_t Utilisateur) {
    TypeAffectationUtilisateur A{};
    A.SetNumero(Numero);
    A.SetProfil(Profil);
    A.SetGroupe(Groupe);
    A.SetUtilisateur(Utilisateur);
    A.SetRecu(1);
    return A;
  }

 private:
  std::vector<std::unique_ptr<TMotDePasse>> FMotsDePasse;
};

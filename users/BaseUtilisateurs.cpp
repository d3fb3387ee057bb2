/*
 * Keeps four indexed tables (users, groups, server profiles and the assignments that link them)
 * and answers questions about who administers or may use a profile. Each global table pointer
 * doubles as the working record: a search writes its key there, and an insert or update stores
 * what it holds. Most answers therefore depend on the current row, and code that moves a table
 * while a caller still needs its row saves the position first. Successful additions, changes and
 * single deletions are announced to registered handlers. The unit must be initialised before use,
 * since the tables and translated group names are set up there.
 */
#include "users/BaseUtilisateurs.h"

#include <algorithm>
#include <memory>

#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Protocole.h"
#include "runtime/Xi.h"
#include "users/DroitsUtilisateur.h"

// Fields written through these pointers change the working record only; XiInserer or XiModifier
// then stores them in the table. Functions that take no row argument act on whichever row is
// current here.
TypeUtilisateur* TableUtilisateurs = nullptr;
TypeGroupeUtilisateurs* TableGroupesUtilisateurs = nullptr;
TypeProfilServeur* TableProfilsServeurs = nullptr;
TypeAffectationUtilisateur* TableAffectationsUtilisateurs = nullptr;

// Filled with translated names when the unit starts and cleared when it stops. The administration
// name is also a search key: it is how the supervisor's group is found.
std::string NomGroupeAdministration;
std::string NomGroupeModification;
std::string NomGroupeConsultation;

namespace {

template <typename TLigne>
class TListeNotifieurs {
 public:
  // Duplicates are kept, so a handler added twice is called twice for each change and needs two
  // removals.
  void Ajouter(TypeNotifierChangement<TLigne> N) { FEntrees.push_back(N); }
  // Takes out the first equal entry only; removing a handler that was not added does nothing.
  void Retirer(TypeNotifierChangement<TLigne> N) {
    const auto It = std::find(FEntrees.begin(), FEntrees.end(), N);
    if (It != FEntrees.end()) FEntrees.erase(It);
  }
  // A copy is walked, so that a handler may add or remove handlers.
  void Notifier(TypeGenreModif Genre, int32_t Numero, const TLigne* Ligne) const {
    // Because the copy is fixed at the start, a handler removed during the walk is still called
    // this time, and one added during it first hears of the next change.
    const auto Copie = FEntrees;
    for (const auto& N : Copie)
      if (N.Routine) N.Routine(N.Objet, Genre, Numero, Ligne);
  }
  void Vider() { FEntrees.clear(); }

 private:
  std::vector<TypeNotifierChangement<TLigne>> FEntrees;
};

TListeNotifieurs<TypeUtilisateur> NotifieursUtilisateurs;
TListeNotifieurs<TypeGroupeUtilisateurs> NotifieursGroupes;
TListeNotifieurs<TypeProfilServeur> NotifieursProfils;
TListeNotifieurs<TypeAffectationUtilisateur> NotifieursAffectations;

// Saves a table's current row and restores it when the scope ends.
template <typename T>
class TPositionSauvee {
 public:
  // Positions are kept as a stack, so saves on one table must end in reverse order; using this
  // class for local variables guarantees that.
  explicit TPositionSauvee(T* Table) : FTable(Table) { XiEmpiler(FTable); }
  ~TPositionSauvee() {
    if (FTable) XiDepiler(FTable);
  }
  // A copied object would restore the same saved position twice, so copying is ruled out.
  TPositionSauvee(const TPositionSauvee&) = delete;
  TPositionSauvee& operator=(const TPositionSauvee&) = delete;

 private:
  T* FTable;
};

// Positions on the row whose key I equals what the working record holds.
template <typename T>
bool ChercherEgal(T* Table, int32_t I) {
  // The caller fills the key fields of the working record first. XiResultat is shared by all
  // searches, so it is read straight after XiChercher, before another search can replace it.
  if (!Table) return false;
  XiChercher(Table, I);
  return XiResultat == XiCleEgale;
}

// The key part is given as the field's address inside the working record and N + 1 bytes, one more
// than the text capacity, to take in the length byte. A 32-character field thus gives a key of 33
// bytes.
template <typename T, int N>
void DefinirChaine(T* Table, int32_t I, int32_t P, const TypeChaineCourte<N>& Champ) {
  XiDefinirPartieCle(Table, I, P, &Champ, N + 1, ComparerChainesCourtes);
}

// Walks in row-number order; the next row's number is taken before Action runs, so that Action may
// delete the row it visits.
template <typename T>
bool Parcourir(T* Table, const TypeActionParcours& Action) {
  // Returns true only when Action returned true and so stopped the walk; an empty table, a missing
  // table and a complete walk all give false. The caller's current row is restored in each case
  // where there was a table.
  if (!Table) return false;
  TPositionSauvee<T> Sauvee(Table);
  if (!XiAllerAuPremier(Table, 0)) return false;
  uint32_t Numero = XiNumeroCourant(Table);
  while (Numero != 0 && XiAllerA(Table, Numero)) {
    // After the last row the engine comes back to the first: a smaller number ends the walk.
    uint32_t Suivant = 0;
    // With rows 3, 5 and 9, the walk at 3 notes 5; at 9 the engine wraps to 3, which is not
    // greater than 9, so Suivant stays 0 and the loop ends. A single row wraps to itself and ends
    // the same way.
    if (XiAllerAuSuivant(Table, 0) && XiNumeroCourant(Table) > Numero) Suivant = XiNumeroCourant(Table);
    // Looking ahead moved the table, so it must return to Numero before Action reads or changes
    // the current row.
    if (XiAllerA(Table, Numero) && Action()) return true;
    Numero = Suivant;
  }
  return false;
}

bool CodeEgal(const TypeCodeUtilisateur& Code, const char* Valeur) {
  const TypeCodeUtilisateur& C = Code;
  TypeCodeUtilisateur V;
  V.Definir(Valeur);
  // The literal is first put into the same short-string type as the code, then compared with the
  // comparer that index 2 uses, so this test and a search by code agree on equality.
  return ComparerChainesCourtes(C.Octets, V.Octets, sizeof(V.Octets)) == 0;
}


// The byte rows' deletion of the current row, notified.
template <typename T>
bool SupprimerLigneCourante(T* Table, const TListeNotifieurs<T>& Notifieurs) {
  // Returns false without notifying when there is no current row. The number is read before the
  // deletion because handlers receive only that number, with a null row, once the record is gone.
  if (!Table || XiNumeroCourant(Table) == 0) return false;
  const int32_t Numero = Table->Numero();
  if (!XiSupprimer(Table)) return false;
  Notifieurs.Notifier(GM_Suppression, Numero, nullptr);
  return true;
}

// Clears every row's received mark.
template <typename T>
void DemarquerLignes(T* Table) {
  // Rows are stored directly with XiModifier, so handlers hear nothing of this bookkeeping change.
  // The lambda returns false to keep the walk going over the whole table.
  Parcourir(Table, [Table] {
    Table->SetRecu(0);
    XiModifier(Table);
    return false;
  });
}

// Deletes every row through Supprimer.
template <typename T>
void SupprimerLignes(T* Table, bool (*Supprimer)()) {
  // Supprimer acts on the current row, which Parcourir has just selected, and a failed deletion
  // does not stop the walk.
  Parcourir(Table, [=] {
    Supprimer();
    return false;
  });
}

// Deletes the rows whose received mark is clear through Supprimer.
template <typename T>
void SupprimerLignesNonMarquees(T* Table, bool (*Supprimer)()) {
  Parcourir(Table, [=] {
    if (Table->Recu() == 0) Supprimer();
    return false;
  });
}

}  // namespace

// Folds case by Windows-1252 byte values, independent of the locale. Bytes without an uppercase
// partner in that page stay as they are, and the length never changes.
std::string Majuscules1252(std::string_view Texte) {
  std::string R(Texte);
  for (char& C : R) {
    // Char may be signed, so without this cast the comparisons with values above 0x7F would fail
    // for accented letters.
    const auto O = static_cast<uint8_t>(C);
    // Upper and lower case lie 0x20 apart in both ranges: 0xE9 (é) becomes 0xC9 (É). 0xF7 is the
    // division sign, not a letter, and subtracting 0x20 would turn it into the multiplication sign
    // at 0xD7. The letters tested below lie outside this pattern: 0x9A becomes 0x8A, and 0xFF (ÿ)
    // becomes 0x9F.
    if ((O >= 'a' && O <= 'z') || (O >= 0xE0 && O <= 0xFE && O != 0xF7))
      C = static_cast<char>(O - 0x20);
    else if (O == 0x9A || O == 0x9C || O == 0x9E)
      C = static_cast<char>(O - 0x10);
    else if (O == 0xFF)
      C = static_cast<char>(0x9F);
  }
  return R;
}

// ---- Notifiers ------------------------------------------------------------------------------------

void AjouterNotifieurUtilisateurs(TypeNotifierChangementUtilisateurs N) { NotifieursUtilisateurs.Ajouter(N); }
void RetirerNotifieurUtilisateurs(TypeNotifierChangementUtilisateurs N) { NotifieursUtilisateurs.Retirer(N); }
void AjouterNotifieurGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs N) { NotifieursGroupes.Ajouter(N); }
void RetirerNotifieurGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs N) { NotifieursGroupes.Retirer(N); }
void AjouterNotifieurProfilsServeurs(TypeNotifierChangementProfilsServeurs N) { NotifieursProfils.Ajouter(N); }
void RetirerNotifieurProfilsServeurs(TypeNotifierChangementProfilsServeurs N) { NotifieursProfils.Retirer(N); }
void AjouterNotifieurAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs N) {
  NotifieursAffectations.Ajouter(N);
}
void RetirerNotifieurAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs N) {
  NotifieursAffectations.Retirer(N);
}

// ---- Users ----------------------------------------------------------------------------------------

void CreerTableUtilisateurs() {
  // Creating an existing table again does nothing, so its rows are kept.
  if (TableUtilisateurs) return;
  XiCreer(TableUtilisateurs, 0, 5);
  TypeUtilisateur* T = TableUtilisateurs;
  // Index numbers are repeated as plain values in the searches: number is 1, code is 2 and login
  // is 5. Renumbering here requires the same change in the Trouver functions, and the last
  // argument of XiCreer must follow the number of indexes.
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, &T->Numero, 4, ComparerCardinal);
  XiDefinirIndex(T, 2, 1, true);
  DefinirChaine(T, 2, 1, T->Code);
  XiDefinirIndex(T, 3, 1, false);
  DefinirChaine(T, 3, 1, T->Nom);
  XiDefinirIndex(T, 4, 1, false);
  DefinirChaine(T, 4, 1, T->TexteLibre);
  XiDefinirIndex(T, 5, 1, true);
  DefinirChaine(T, 5, 1, T->Login);
}

void LibererTableUtilisateurs() {
  if (!TableUtilisateurs) return;
  // Each row owns its password object on the heap, so rows are removed one by one and their
  // passwords freed, instead of releasing the table at once. No handler is told. Taking the first
  // row again each time avoids stepping from a deleted one.
  while (XiAllerAuPremier(TableUtilisateurs, 0)) {
    // The pointer must be taken before XiSupprimer, as the working record may no longer describe
    // this row afterwards.
    TMotDePasse* MotDePasse = TableUtilisateurs->MotDePasse;
    XiSupprimer(TableUtilisateurs);
    delete MotDePasse;
  }
  XiLiberer(TableUtilisateurs);
}

void InitialiserUtilisateur() {
  if (!TableUtilisateurs) return;
  // Clears the password pointer along with everything else, so the prepared record owns no
  // password. Nothing is stored in the table yet.
  std::memset(static_cast<void*>(TableUtilisateurs), 0, sizeof(TypeUtilisateur));
  TableUtilisateurs->Administrateur = 1;
  TableUtilisateurs->Recu = 1;
}

bool AjouterUtilisateur(const TypeUtilisateur& Ligne) {
  if (!TableUtilisateurs) return false;
  // The new row gets a password object of its own, holding a copy of the code. Sharing the
  // caller's pointer would lead to the object being freed twice.
  auto MotDePasse = std::make_unique<TMotDePasse>();
  if (Ligne.MotDePasse) MotDePasse->SetCode(Ligne.MotDePasse->Code());
  *TableUtilisateurs = Ligne;
  TableUtilisateurs->MotDePasse = MotDePasse.get();
  if (!XiInserer(TableUtilisateurs)) {
    // The unique_ptr frees the new object on return, so the working record must not go on pointing
    // to it.
    TableUtilisateurs->MotDePasse = nullptr;
    return false;
  }
  // From here the stored row owns the password object; SupprimerUtilisateurCourant or
  // LibererTableUtilisateurs frees it.
  MotDePasse.release();
  // Handlers get a copy because they may move the table to another row while they run. The copy
  // still carries the row's password pointer, which handlers must not free.
  const TypeUtilisateur Copie = *TableUtilisateurs;
  NotifieursUtilisateurs.Notifier(GM_Creation, Copie.Numero, &Copie);
  return true;
}

bool ModifierUtilisateur(const TypeUtilisateur& Ligne) {
  if (!TableUtilisateurs) return false;
  // The caller's current row comes back on return, including after a failure. The group, profile
  // and assignment versions do not do this: they leave the changed row current.
  TPositionSauvee<TypeUtilisateur> Sauvee(TableUtilisateurs);
  if (!TrouverUtilisateur(Ligne.Numero)) return false;
  TypeUtilisateur& T = *TableUtilisateurs;
  // The password object is changed in place, outside the table's record, so a refused update
  // cannot undo it. The old code is kept for that purpose.
  const std::string AncienCode = T.MotDePasse ? T.MotDePasse->Code() : std::string();
  T.Nom = Ligne.Nom;
  T.Code = Ligne.Code;
  T.Login = Ligne.Login;
  T.MotDePasseModifiable = Ligne.MotDePasseModifiable;
  T.TexteLibre = Ligne.TexteLibre;
  T.Recu = Ligne.Recu;
  // The working row now holds the new values, which the administration checks read.
  const bool Administrateur = Ligne.Administrateur != 0 || CodeEgal(T.Code, CodeSuperviseur) ||
                              EstSuperviseur() || EstAdministrateurDUnProfilServeur();
  // The flag is raised for the supervisor and for a user who is in an administration group on some
  // profile, whatever the incoming row says. An incoming 0 for such a user is stored as 1, in line
  // with the condition AffectationAdmise sets on administration groups.
  TableUtilisateurs->Administrateur = Administrateur ? 1 : 0;
  std::unique_ptr<TMotDePasse> Nouveau;
  if (!TableUtilisateurs->MotDePasse) {
    Nouveau = std::make_unique<TMotDePasse>();
    TableUtilisateurs->MotDePasse = Nouveau.get();
  }
  // An existing object is reused, so the row's pointer stays the same and only the code changes.
  // An incoming row without a password object sets an empty code.
  TMotDePasse* Holder = TableUtilisateurs->MotDePasse;
  Holder->SetCode(Ligne.MotDePasse ? Ligne.MotDePasse->Code() : std::string());
  if (!XiModifier(TableUtilisateurs)) {
    // The row is unchanged: so must its password be.
    Holder->SetCode(AncienCode);
    return false;
  }
  // Hands a newly made object over to the stored row; when the row already had one, Nouveau is
  // empty and this does nothing.
  Nouveau.release();
  const TypeUtilisateur Copie = *TableUtilisateurs;
  NotifieursUtilisateurs.Notifier(GM_Modification, Copie.Numero, &Copie);
  return true;
}

bool SupprimerUtilisateurCourant() {
  // Does the work of SupprimerLigneCourante, but also frees the password, and only once the row
  // has really gone: after a refused deletion the row still owns it.
  if (!TableUtilisateurs || XiNumeroCourant(TableUtilisateurs) == 0) return false;
  const int32_t Numero = TableUtilisateurs->Numero;
  TMotDePasse* MotDePasse = TableUtilisateurs->MotDePasse;
  if (!XiSupprimer(TableUtilisateurs)) return false;
  delete MotDePasse;
  NotifieursUtilisateurs.Notifier(GM_Suppression, Numero, nullptr);
  return true;
}

void SupprimerUtilisateurs(bool GarderSuperviseur) {
  ParcourirUtilisateurs([GarderSuperviseur] {
    // With GarderSuperviseur true only the supervisor's row is left; with false the table is
    // emptied. Each deletion is notified separately.
    if (!(GarderSuperviseur && EstSuperviseur())) SupprimerUtilisateurCourant();
    return false;
  });
}

void DemarquerUtilisateurs() {
  ParcourirUtilisateurs([] {
    TableUtilisateurs->Recu = 0;
    XiModifier(TableUtilisateurs);
    return false;
  });
}

void SupprimerUtilisateursNonMarques() {
  ParcourirUtilisateurs([] {
    // The supervisor gets no exception here, unlike in SupprimerUtilisateurs: that row stays only
    // if its mark was set.
    if (TableUtilisateurs->Recu == 0) SupprimerUtilisateurCourant();
    return false;
  });
}

bool TrouverUtilisateur(int32_t Numero) {
  if (!TableUtilisateurs) return false;
  // Searching overwrites the working record's key field and moves the table, so a caller that
  // still needs its current user must save the position first. The other Trouver functions work
  // the same way.
  TableUtilisateurs->Numero = Numero;
  return ChercherEgal(TableUtilisateurs, 1);
}

bool TrouverUtilisateurParCode(std::string_view Code) {
  if (!TableUtilisateurs) return false;
  TableUtilisateurs->Code.Definir(Code);
  return ChercherEgal(TableUtilisateurs, 2);
}

bool TrouverUtilisateurParLogin(std::string_view Login) {
  if (!TableUtilisateurs) return false;
  TableUtilisateurs->Login.Definir(Login);
  return ChercherEgal(TableUtilisateurs, 5);
}

bool ParcourirUtilisateurs(const TypeActionParcours& Action) { return Parcourir(TableUtilisateurs, Action); }

// These three tests look at whichever user is current, which need not be the person logged in, and
// answer false when the table does not exist.
bool EstSuperviseur() { return TableUtilisateurs && CodeEgal(TableUtilisateurs->Code, CodeSuperviseur); }
bool EstInvite() { return TableUtilisateurs && CodeEgal(TableUtilisateurs->Code, CodeInvite); }
bool EstAdministrateur() { return TableUtilisateurs && TableUtilisateurs->Administrateur != 0; }

bool LoginEstAdministrateur(std::string_view Login) {
  // Leaves the found user current, so the caller's own position is lost.
  if (!TrouverUtilisateurParLogin(Login)) return false;
  return TableUtilisateurs->Administrateur != 0;
}

bool EstUtilisateurAdministration(int32_t NumeroProfil) {
  // The supervisor and the guest are settled by their codes before any table is searched, so
  // neither needs an assignment.
  if (EstSuperviseur()) return true;
  if (EstInvite()) return false;
  if (!TableGroupesUtilisateurs) return false;
  // The search below moves both tables to the matching rows; saving them keeps this question free
  // of side effects for the caller.
  TPositionSauvee<TypeGroupeUtilisateurs> Groupes(TableGroupesUtilisateurs);
  TPositionSauvee<TypeAffectationUtilisateur> Affectations(TableAffectationsUtilisateurs);
  return TrouverGroupeUtilisateurCourantSurProfil(NumeroProfil) &&
         TableGroupesUtilisateurs->Genre() == GGU_Administration;
}

bool EstAdministrateurProfilServeurCourant() {
  if (!TableProfilsServeurs) return false;
  return EstUtilisateurAdministration(TableProfilsServeurs->Numero());
}

bool EstAffecteAuProfilServeur(int32_t NumeroProfil) {
  // Here the guest counts as assigned to every profile, whereas EstUtilisateurAdministration
  // refuses the guest. Any kind of group is enough for other users.
  if (EstSuperviseur() || EstInvite()) return true;
  if (!TableGroupesUtilisateurs) return false;
  TPositionSauvee<TypeGroupeUtilisateurs> Groupes(TableGroupesUtilisateurs);
  TPositionSauvee<TypeAffectationUtilisateur> Affectations(TableAffectationsUtilisateurs);
  return TrouverGroupeUtilisateurCourantSurProfil(NumeroProfil);
}

bool EstAdministrateurDUnProfilServeur() {
  if (EstSuperviseur()) return true;
  if (!TableProfilsServeurs) return false;
  TPositionSauvee<TypeProfilServeur> Sauvee(TableProfilsServeurs);
  // The profile table can be walked while each profile is tested, because the test moves only
  // groups and assignments.
  for (bool Encore = XiAllerAuPremier(TableProfilsServeurs, 1); Encore;) {
    if (EstUtilisateurAdministration(TableProfilsServeurs->Numero())) return true;
    const uint32_t Position = XiPositionDansIndex(TableProfilsServeurs, 1);
    // The engine goes back to the first row after the last, so the position in the index decides
    // the end: with 3 profiles, the walk stops at position 3 and does not start over.
    if (Position >= static_cast<uint32_t>(XiNombreEnregistrements(TableProfilsServeurs))) break;
    Encore = XiAllerAuSuivant(TableProfilsServeurs, 1);
  }
  return false;
}

bool EstAffecteAUnProfilServeur() {
  if (EstSuperviseur()) return true;
  if (!TableUtilisateurs || !TableAffectationsUtilisateurs) return false;
  TPositionSauvee<TypeAffectationUtilisateur> Sauvee(TableAffectationsUtilisateurs);
  // The key is written after the position is saved, so it cannot linger in the caller's working
  // record. Index 4 holds the user number alone, so one assignment on any profile is enough.
  TableAffectationsUtilisateurs->SetUtilisateur(TableUtilisateurs->Numero);
  return ChercherEgal(TableAffectationsUtilisateurs, 4);
}

bool VerifierMotDePasseUtilisateur(std::string_view Code, std::string_view MotDePasse, bool MarqueurAccepte,
                                   TypeStatutMotDePasse& Statut) {
  // Only the first three characters of Code count: "ABCD" looks for "ABC". On success the found
  // user stays current, even if the password then turns out wrong.
  if (!TrouverUtilisateurParCode(Code.substr(0, 3))) {
    Statut = SMP_CodeInconnu;
    return false;
  }
  const std::string Stocke = TableUtilisateurs->MotDePasse ? TableUtilisateurs->MotDePasse->GetTexte() : "";
  const bool SansMotDePasse = Stocke == MarqueurSansMotDePasse;
  // When the caller accepts the marker, a user stored without a password is let through whatever
  // was typed.
  if (SansMotDePasse && MarqueurAccepte) {
    Statut = SMP_Accepte;
    return true;
  }
  // When the marker is not accepted, the same user must give an empty password. Otherwise both
  // sides are put in capitals, so "Été" and "ÉTÉ" match.
  const std::string Attendu = SansMotDePasse ? std::string() : Majuscules1252(Stocke);
  Statut = Majuscules1252(MotDePasse) == Attendu ? SMP_Accepte : SMP_MotDePasseFaux;
  return Statut == SMP_Accepte;
}

bool EstMotDePasseVide(const TMotDePasse& MotDePasse) {
  return MotDePasse.GetTexte() == MarqueurSansMotDePasse;
}

// ---- Groups ---------------------------------------------------------------------------------------

void CreerTableGroupesUtilisateurs() {
  if (TableGroupesUtilisateurs) return;
  XiCreer(TableGroupesUtilisateurs, 0, 3);
  TypeGroupeUtilisateurs* T = TableGroupesUtilisateurs;
  // Searches use index 1 for the name and 3 for the number, unlike users, whose number is index 1.
  // The 33-byte key is a length byte and 32 characters.
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, T->Octets + TypeGroupeUtilisateurs::PosNom, 33, ComparerChainesCourtes);
  XiDefinirIndex(T, 2, 1, false);
  XiDefinirPartieCle(T, 2, 1, T->Octets + TypeGroupeUtilisateurs::PosGenre, 1, ComparerOctet);
  XiDefinirIndex(T, 3, 1, true);
  XiDefinirPartieCle(T, 3, 1, T->Octets + TypeGroupeUtilisateurs::PosNumero, 4, ComparerCardinal);
}

void LibererTableGroupesUtilisateurs() { XiLiberer(TableGroupesUtilisateurs); }

void InitialiserGroupeUtilisateurs() {
  if (!TableGroupesUtilisateurs) return;
  std::memset(TableGroupesUtilisateurs->Octets, 0, TypeGroupeUtilisateurs::Taille);
  // Prepares a modification group holding every right from 1 to 255; number 0 is left out. The
  // received mark is set, so if stored unchanged the row is not taken for an outdated one.
  TableGroupesUtilisateurs->SetGenre(GGU_Modification);
  TypeEnsembleDroits Tous;
  Tous.AjouterIntervalle(1, 255);
  TableGroupesUtilisateurs->SetDroits(Tous);
  TableGroupesUtilisateurs->SetRecu(1);
}

bool AjouterGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne) {
  if (!TableGroupesUtilisateurs) return false;
  *TableGroupesUtilisateurs = Ligne;
  if (!XiInserer(TableGroupesUtilisateurs)) return false;
  const TypeGroupeUtilisateurs Copie = *TableGroupesUtilisateurs;
  NotifieursGroupes.Notifier(GM_Creation, Copie.Numero(), &Copie);
  return true;
}

bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne) {
  // The number identifies the row and is not changed. Fields are copied one by one, so bytes of
  // the stored row outside these four are kept.
  if (!TrouverGroupeUtilisateurs(Ligne.Numero())) return false;
  TypeGroupeUtilisateurs& T = *TableGroupesUtilisateurs;
  T.SetNom(Ligne.Nom());
  T.SetGenre(Ligne.Genre());
  T.SetDroits(Ligne.Droits());
  T.SetRecu(Ligne.Recu());
  if (!XiModifier(TableGroupesUtilisateurs)) return false;
  const TypeGroupeUtilisateurs Copie = T;
  NotifieursGroupes.Notifier(GM_Modification, Copie.Numero(), &Copie);
  return true;
}

bool SupprimerGroupeUtilisateursCourant() {
  // The number of a deleted group may still appear in assignments, as nothing here removes them;
  // GroupeUtilisateursNonAffecte lets the caller check first.
  return SupprimerLigneCourante(TableGroupesUtilisateurs, NotifieursGroupes);
}
void SupprimerGroupesUtilisateurs() {
  SupprimerLignes(TableGroupesUtilisateurs, SupprimerGroupeUtilisateursCourant);
}
void DemarquerGroupesUtilisateurs() { DemarquerLignes(TableGroupesUtilisateurs); }
void SupprimerGroupesUtilisateursNonMarques() {
  SupprimerLignesNonMarquees(TableGroupesUtilisateurs, SupprimerGroupeUtilisateursCourant);
}

bool TrouverGroupeUtilisateurs(int32_t Numero) {
  if (!TableGroupesUtilisateurs) return false;
  TableGroupesUtilisateurs->SetNumero(Numero);
  return ChercherEgal(TableGroupesUtilisateurs, 3);
}

bool TrouverGroupeUtilisateursParNom(std::string_view Nom) {
  if (!TableGroupesUtilisateurs) return false;
  TableGroupesUtilisateurs->SetNom(Nom);
  return ChercherEgal(TableGroupesUtilisateurs, 1);
}

bool ParcourirGroupesUtilisateurs(const TypeActionParcours& Action) {
  return Parcourir(TableGroupesUtilisateurs, Action);
}

bool EstGroupeAdministration() {
  return TableGroupesUtilisateurs && TableGroupesUtilisateurs->Genre() == GGU_Administration;
}

bool GroupeUtilisateursNonAffecte() {
  // Without one of the tables no assignment can be found, so the answer is true, not an error.
  if (!TableGroupesUtilisateurs || !TableAffectationsUtilisateurs) return true;
  TPositionSauvee<TypeAffectationUtilisateur> Sauvee(TableAffectationsUtilisateurs);
  TableAffectationsUtilisateurs->SetGroupe(TableGroupesUtilisateurs->Numero());
  return !ChercherEgal(TableAffectationsUtilisateurs, 3);
}

// ---- Server profiles ------------------------------------------------------------------------------

void CreerTableProfilsServeurs() {
  if (TableProfilsServeurs) return;
  XiCreer(TableProfilsServeurs, 0, 4);
  TypeProfilServeur* T = TableProfilsServeurs;
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, T->Octets + TypeProfilServeur::PosNom, 33, ComparerChainesCourtes);
  XiDefinirIndex(T, 2, 1, true);
  XiDefinirPartieCle(T, 2, 1, T->Octets + TypeProfilServeur::PosNumero, 4, ComparerCardinal);
  XiDefinirIndex(T, 3, 1, true);
  XiDefinirPartieCle(T, 3, 1, T->Octets + TypeProfilServeur::PosPort, 31, ComparerChainesCourtes);
  // A two-part key: rows are ordered by the first byte, and the second decides only between
  // equals. Both descend, so (1, 5) comes before (1, 2), and (0, 9) comes last.
  XiDefinirIndex(T, 4, 2, false);
  XiDefinirPartieCle(T, 4, 1, T->Octets + TypeProfilServeur::PosPublie, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, 4, 2, T->Octets + TypeProfilServeur::PosCharge, 1, ComparerOctetDecroissant);
}

void LibererTableProfilsServeurs() {
  if (!TableProfilsServeurs) return;
  while (XiAllerAuPremier(TableProfilsServeurs, 0)) XiSupprimer(TableProfilsServeurs);
  XiLiberer(TableProfilsServeurs);
}

void InitialiserProfilServeur(TypeProfilServeur& Profil) {
  // Fills the record passed in, not the table's working record as the other Initialiser functions
  // do, so the current profile is untouched.
  std::memset(Profil.Octets, 0, TypeProfilServeur::Taille);
  Profil.Octets[TypeProfilServeur::PosDrapeau374] = 1;
  Profil.Octets[TypeProfilServeur::PosDrapeau375] = 1;
  Profil.Octets[TypeProfilServeur::PosDrapeau632] = 1;
}

bool AjouterProfilServeur(const TypeProfilServeur& Profil) {
  if (!TableProfilsServeurs) return false;
  *TableProfilsServeurs = Profil;
  if (!XiInserer(TableProfilsServeurs)) return false;
  const TypeProfilServeur Copie = *TableProfilsServeurs;
  NotifieursProfils.Notifier(GM_Creation, Copie.Numero(), &Copie);
  return true;
}

bool ModifierProfilServeur(const TypeProfilServeur& Profil) {
  // The search must succeed first, so that the update falls on the stored profile. After it the
  // whole record is replaced, unlike groups and assignments, which are copied field by field.
  if (!TrouverProfilServeurParNumero(Profil.Numero())) return false;
  *TableProfilsServeurs = Profil;
  if (!XiModifier(TableProfilsServeurs)) return false;
  const TypeProfilServeur Copie = *TableProfilsServeurs;
  NotifieursProfils.Notifier(GM_Modification, Copie.Numero(), &Copie);
  return true;
}

bool SupprimerProfilServeurCourant() { return SupprimerLigneCourante(TableProfilsServeurs, NotifieursProfils); }
void SupprimerProfilsServeurs() { SupprimerLignes(TableProfilsServeurs, SupprimerProfilServeurCourant); }

bool TrouverProfilServeurParNom(std::string_view Nom) {
  if (!TableProfilsServeurs) return false;
  TableProfilsServeurs->SetNom(Nom);
  return ChercherEgal(TableProfilsServeurs, 1);
}

bool TrouverProfilServeurParNumero(int32_t Numero) {
  if (!TableProfilsServeurs) return false;
  TableProfilsServeurs->SetNumero(Numero);
  return ChercherEgal(TableProfilsServeurs, 2);
}

bool AttribuerHoteProfilServeur(TypeProfilServeur& Profil, const plateforme::TypeAdresseSocket& Adresse) {
  plateforme::TypeAdresseSocket Hote = Adresse;
  if ((Hote.Adresse >> 24) == 127) {
    for (uint32_t Locale : plateforme::AdressesIpLocales())
      if ((Locale >> 24) != 127) {
        Hote.Adresse = Locale;
        break;
      }
  }
  uint8_t Nouveau[plateforme::TailleAdresseSocketOctets];
  plateforme::EcrireAdresseSocket(Hote, std::span<uint8_t, plateforme::TailleAdresseSocketOctets>(Nouveau));
  // This is a view into Profil, not a copy, so the std::copy below writes straight to the profile.
  // Storing it in the table is left to the caller.
  const auto Actuel = Profil.AdresseHote();
  // Family, port and IPv4 address all zero: no host yet.
  const bool SansHote = std::all_of(Actuel.begin(), Actuel.begin() + 8, [](uint8_t O) { return O == 0; });
  // Bytes 4 to 7 hold the IPv4 address, after two bytes of family and two of port. The port is not
  // compared, so the same host on a new port is accepted and its port updated.
  const bool MemeAdresse = std::equal(Actuel.begin() + 4, Actuel.begin() + 8, Nouveau + 4);
  // A profile that already belongs to another address is left unchanged, and false reports it.
  if (!SansHote && !MemeAdresse) return false;
  std::copy(Nouveau, Nouveau + plateforme::TailleAdresseSocketOctets, Actuel.begin());
  return true;
}

// ---- Assignments ----------------------------------------------------------------------------------

void CreerTableAffectationsUtilisateurs() {
  if (TableAffectationsUtilisateurs) return;
  XiCreer(TableAffectationsUtilisateurs, 0, 4);
  TypeAffectationUtilisateur* T = TableAffectationsUtilisateurs;
  using A = TypeAffectationUtilisateur;
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, T->Octets + A::PosNumero, 4, ComparerCardinal);
  // Index 2 joins profile and user, the pair that finds a user's group on a profile. Indexes 3 and
  // 4 serve the searches by group alone and by user alone.
  XiDefinirIndex(T, 2, 2, true);
  XiDefinirPartieCle(T, 2, 1, T->Octets + A::PosProfil, 4, ComparerCardinal);
  XiDefinirPartieCle(T, 2, 2, T->Octets + A::PosUtilisateur, 4, ComparerCardinal);
  XiDefinirIndex(T, 3, 1, false);
  XiDefinirPartieCle(T, 3, 1, T->Octets + A::PosGroupe, 4, ComparerCardinal);
  XiDefinirIndex(T, 4, 1, false);
  XiDefinirPartieCle(T, 4, 1, T->Octets + A::PosUtilisateur, 4, ComparerCardinal);
}

void LibererTableAffectationsUtilisateurs() { XiLiberer(TableAffectationsUtilisateurs); }

void InitialiserAffectationUtilisateur() {
  if (!TableAffectationsUtilisateurs) return;
  std::memset(TableAffectationsUtilisateurs->Octets, 0, TypeAffectationUtilisateur::Taille);
  TableAffectationsUtilisateurs->SetRecu(1);
}

namespace {

// The group and the user must exist, and an administration group needs a potential administrator.
bool AffectationAdmise(const TypeAffectationUtilisateur& Ligne) {
  if (!TableGroupesUtilisateurs || !TableUtilisateurs) return false;
  // Both tables are moved by the checks and restored on return, so callers keep their current
  // group and user.
  TPositionSauvee<TypeGroupeUtilisateurs> G(TableGroupesUtilisateurs);
  TPositionSauvee<TypeUtilisateur> U(TableUtilisateurs);
  if (!TrouverGroupeUtilisateurs(Ligne.Groupe()) || !TrouverUtilisateur(Ligne.Utilisateur())) return false;
  // For an ordinary group the user's flag does not matter; for an administration group it must be
  // non-zero. As both rows must already exist, users and groups have to be received before their
  // assignments.
  return TableGroupesUtilisateurs->Genre() != GGU_Administration || TableUtilisateurs->Administrateur != 0;
}

}  // namespace

bool AjouterAffectationUtilisateur(const TypeAffectationUtilisateur& Ligne) {
  if (!TableAffectationsUtilisateurs || !AffectationAdmise(Ligne)) return false;
  // The record is rebuilt from zero and its received mark set to 1, whatever Ligne.Recu holds;
  // ModifierAffectationUtilisateur copies the mark from Ligne instead.
  InitialiserAffectationUtilisateur();
  TypeAffectationUtilisateur& T = *TableAffectationsUtilisateurs;
  T.SetNumero(Ligne.Numero());
  T.SetProfil(Ligne.Profil());
  T.SetGroupe(Ligne.Groupe());
  T.SetUtilisateur(Ligne.Utilisateur());
  if (!XiInserer(TableAffectationsUtilisateurs)) return false;
  const TypeAffectationUtilisateur Copie = T;
  NotifieursAffectations.Notifier(GM_Creation, Copie.Numero(), &Copie);
  return true;
}

bool ModifierAffectationUtilisateur(const TypeAffectationUtilisateur& Ligne) {
  if (!TableAffectationsUtilisateurs || !AffectationAdmise(Ligne)) return false;
  // This comes after AffectationAdmise, so a refused change leaves the assignment table where it
  // was.
  if (!TrouverAffectationParNumero(Ligne.Numero())) return false;
  TypeAffectationUtilisateur& T = *TableAffectationsUtilisateurs;
  T.SetProfil(Ligne.Profil());
  T.SetGroupe(Ligne.Groupe());
  T.SetUtilisateur(Ligne.Utilisateur());
  T.SetRecu(Ligne.Recu());
  if (!XiModifier(TableAffectationsUtilisateurs)) return false;
  const TypeAffectationUtilisateur Copie = T;
  NotifieursAffectations.Notifier(GM_Modification, Copie.Numero(), &Copie);
  return true;
}

bool SupprimerAffectationUtilisateurCourante() {
  return SupprimerLigneCourante(TableAffectationsUtilisateurs, NotifieursAffectations);
}
void SupprimerAffectationsUtilisateurs() {
  SupprimerLignes(TableAffectationsUtilisateurs, SupprimerAffectationUtilisateurCourante);
}
void DemarquerAffectationsUtilisateurs() { DemarquerLignes(TableAffectationsUtilisateurs); }
void SupprimerAffectationsUtilisateursNonMarquees() {
  SupprimerLignesNonMarquees(TableAffectationsUtilisateurs, SupprimerAffectationUtilisateurCourante);
}

bool TrouverAffectationParNumero(int32_t Numero) {
  if (!TableAffectationsUtilisateurs) return false;
  TableAffectationsUtilisateurs->SetNumero(Numero);
  return ChercherEgal(TableAffectationsUtilisateurs, 1);
}

bool TrouverGroupeUtilisateurSurProfil(int32_t NumeroUtilisateur, int32_t NumeroProfil) {
  if (!TableUtilisateurs) return false;
  // Only the user's position is restored. The group and assignment tables stay on the rows found,
  // which is how the caller gets the result.
  TPositionSauvee<TypeUtilisateur> Sauvee(TableUtilisateurs);
  if (!TrouverUtilisateur(NumeroUtilisateur)) return false;
  return TrouverGroupeUtilisateurCourantSurProfil(NumeroProfil);
}

bool TrouverGroupeUtilisateurCourantSurProfil(int32_t NumeroProfil) {
  if (!TableUtilisateurs || !TableGroupesUtilisateurs) return false;
  // The supervisor needs no assignment and gets the administration group on every profile. This
  // depends on a group whose name equals the translated NomGroupeAdministration.
  if (EstSuperviseur()) return TrouverGroupeUtilisateursParNom(NomGroupeAdministration);
  if (!TableAffectationsUtilisateurs) return false;
  // Both parts of index 2 must be set before the search. On success the group found becomes
  // current, and callers such as EstUtilisateurAdministration read its kind from there.
  TableAffectationsUtilisateurs->SetProfil(NumeroProfil);
  TableAffectationsUtilisateurs->SetUtilisateur(TableUtilisateurs->Numero);
  if (!ChercherEgal(TableAffectationsUtilisateurs, 2)) return false;
  return TrouverGroupeUtilisateurs(TableAffectationsUtilisateurs->Groupe());
}

bool ParcourirAffectations(const TypeActionParcours& Action) {
  return Parcourir(TableAffectationsUtilisateurs, Action);
}

// ---- Full reception -------------------------------------------------------------------------------

void CommencerReceptionComplete() {
  // Starts a mark-and-sweep exchange: clear all marks, receive the rows, then call
  // TerminerReceptionComplete. With users 1, 2 and 3 stored and rows 1 and 3 received marked, user
  // 2 is deleted at the end. Profiles take no part.
  DemarquerUtilisateurs();
  DemarquerGroupesUtilisateurs();
  DemarquerAffectationsUtilisateurs();
}

void TerminerReceptionComplete() {
  // Call this only after the whole set has arrived, or rows not yet received are deleted. Each
  // table is swept by its own marks; deleting a user or group does not by itself remove its
  // assignments.
  SupprimerUtilisateursNonMarques();
  SupprimerGroupesUtilisateursNonMarques();
  SupprimerAffectationsUtilisateursNonMarquees();
}

bool RecevoirUtilisateur(const TypeUtilisateur& Ligne) {
  bool Connu = false;
  {
    // The inner scope restores the current user before the row is changed or added. The number
    // alone decides which: a known number updates its row, with the received mark taken from
    // Ligne.
    TPositionSauvee<TypeUtilisateur> Sauvee(TableUtilisateurs);
    Connu = TrouverUtilisateur(Ligne.Numero);
  }
  return Connu ? ModifierUtilisateur(Ligne) : AjouterUtilisateur(Ligne);
}

bool RecevoirGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne) {
  bool Connu = false;
  {
    TPositionSauvee<TypeGroupeUtilisateurs> Sauvee(TableGroupesUtilisateurs);
    Connu = TrouverGroupeUtilisateurs(Ligne.Numero());
  }
  return Connu ? ModifierGroupeUtilisateurs(Ligne) : AjouterGroupeUtilisateurs(Ligne);
}

bool RecevoirProfilServeur(std::span<const uint8_t> Enregistrement) {
  // The record is copied as raw bytes, so its length must be exactly that of the structure; a
  // shorter or longer one is refused before any table is touched.
  if (Enregistrement.size() != TypeProfilServeur::Taille) return false;
  TypeProfilServeur Profil;
  std::memcpy(Profil.Octets, Enregistrement.data(), TypeProfilServeur::Taille);
  bool Connu = false;
  {
    TPositionSauvee<TypeProfilServeur> Sauvee(TableProfilsServeurs);
    Connu = TrouverProfilServeurParNumero(Profil.Numero());
  }
  return Connu ? ModifierProfilServeur(Profil) : AjouterProfilServeur(Profil);
}

bool RecevoirAffectationUtilisateur(std::span<const uint8_t> Enregistrement) {
  if (Enregistrement.size() != TypeAffectationUtilisateur::Taille) return false;
  TypeAffectationUtilisateur Ligne;
  std::memcpy(Ligne.Octets, Enregistrement.data(), TypeAffectationUtilisateur::Taille);
  bool Connu = false;
  {
    TPositionSauvee<TypeAffectationUtilisateur> Sauvee(TableAffectationsUtilisateurs);
    Connu = TrouverAffectationParNumero(Ligne.Numero());
  }
  // Either path can still refuse the row through AffectationAdmise, for example when its group is
  // unknown, and the result is then false.
  return Connu ? ModifierAffectationUtilisateur(Ligne) : AjouterAffectationUtilisateur(Ligne);
}

// ---- Unit -----------------------------------------------------------------------------------------

void InitialiserUniteBaseUtilisateurs() {
  CreerTableUtilisateurs();
  CreerTableGroupesUtilisateurs();
  CreerTableProfilsServeurs();
  CreerTableAffectationsUtilisateurs();
  CodeUtilisateurCourant.Definir("");
  // Names are translated once, at start, so a later change of language does not reach them until
  // the unit is started again.
  NomGroupeAdministration = TraduireCle(CLE("GroupeUtilisateursAdministration"));
  NomGroupeModification = TraduireCle(CLE("GroupeUtilisateursModification"));
  NomGroupeConsultation = TraduireCle(CLE("GroupeUtilisateursConsultation"));
}

void FinaliserUniteBaseUtilisateurs() {
  // Tables are released in the reverse order of their creation. Handlers are still registered at
  // this point but are not called, because these functions do not notify.
  LibererTableAffectationsUtilisateurs();
  LibererTableProfilsServeurs();
  LibererTableGroupesUtilisateurs();
  LibererTableUtilisateurs();
  NomGroupeAdministration.clear();
  NomGroupeModification.clear();
  NomGroupeConsultation.clear();
  // Emptying the lists keeps a later start of the unit from calling handlers whose objects may be
  // gone.
  NotifieursUtilisateurs.Vider();
  NotifieursGroupes.Vider();
  NotifieursProfils.Vider();
  NotifieursAffectations.Vider();
}

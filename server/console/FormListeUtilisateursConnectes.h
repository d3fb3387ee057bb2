// The connected-users panel: one row per record of the data server's client table, shown inside the
// base panel, from which the administrator disconnects a logged-in user (the list's deletion).
//
// The rows are copies of the records taken at each refresh, never pointers into the table: a client
// may leave while the list is drawn or while the question is open. The texts a peer gave (its host
// name, its code) and the user's name are cut to their fields and shown as plain text. While shown,
// the list follows the data server: a connection, a login or a departure redraws it. The question
// pumps the loop, so the client is found again by its connection number (numbers are never reused)
// before it is disconnected; one gone meanwhile is left alone.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/CommunicationTcpServeur.h"
#include "runtime/DateHeure.h"
#include "ui/Fiche.h"

class QLabel;
class TDispositionAlignee;
class TTyxCustomPanel;
class TTyxPanel;
class TTyxStringList;

// What a row shows of a client record.
struct TypeConnexionAffichee {
  int32_t Numero = 0;         // the connection number
  std::string NomHote;        // as announced, cut to its 40 bytes
  std::string AdresseEtPort;  // "a.b.c.d:port" of the peer's socket
  uint16_t Port = 0;
  bool Identifiee = false;       // logged in (a state below DemandeModif)
  uint8_t Statut = NonAutorise;  // a TypeStatutConnection
  std::string Code;              // cut to 3
  bool Utilisateur = false;      // the code is a user of the users base
  std::string NomUtilisateur;    // cut to 32
  TypeDateHeure HeureConnexion = 0;
};

// The row of a record; the user is looked up by code, the users table's row restored.
TypeConnexionAffichee ConnexionAffichee(const TypeClient& Client);
// Every record of the table in table order, its current record restored.
std::vector<TypeConnexionAffichee> ConnexionsServeur(TCommunicationTcpServeur& Serveur);

// The text of a TypeStatutConnection value; any value beyond them reads as not allowed.
std::string TexteStatutConnexion(uint8_t Statut);
// The time from Debut to Maintenant: "n jours hh:mm:ss" for 2 days or more, "1 jour hh:mm:ss", or
// "hh:mm:ss" alone; a Maintenant before Debut reads as no time.
std::string TexteDureeConnexion(TypeDateHeure Debut, TypeDateHeure Maintenant);
// The picture of the first column: "CLIENT_HTTP" for the guest code, else "CLIENT_NORMAL".
const char* NomImageConnexion(const TypeConnexionAffichee& Connexion);
// The text of column 2 to 7 of a row (column 1 is its picture's name).
std::string TexteCelluleConnexion(const TypeConnexionAffichee& Connexion, int Colonne,
                                  TypeDateHeure Maintenant);
// Whether the administrator may disconnect it: logged in for modification or consultation, its code a
// user's.
bool ConnexionDeconnectable(const TypeConnexionAffichee& Connexion);

class TFormListeUtilisateursConnectes : public TFiche {
 public:
  TFormListeUtilisateursConnectes();
  ~TFormListeUtilisateursConnectes() override;

  TTyxPanel* PanelPrincipal;
  QLabel* LabelTitre;
  TTyxStringList* ListeConnexions;

  const std::vector<TypeConnexionAffichee>& Connexions() const { return FConnexions; }
  // Shows these rows at that time (the gallery's fixed table); the selection follows the numbers.
  void MontrerConnexions(std::vector<TypeConnexionAffichee> Connexions, TypeDateHeure Maintenant);
  // The rows of the data server's table now; none without a data server.
  void Rafraichir();
  // The grid row of a connection, -1 when not listed.
  int LigneConnexion(int32_t Numero) const;
  // The connection of a grid row, null outside the rows.
  const TypeConnexionAffichee* ConnexionDeLigne(int Ligne) const;
  // The text of a cell: named column "1" to "7" and grid row.
  std::string TexteCellule(int ColonneNommee, int Ligne) const;

  // ---- handlers
  void PanelPrincipalPostResize();
  bool ListeConnexionsRequeteSuppression(int Ligne);
  // The first selected row's user, after the question; nothing when it cannot be disconnected.
  void DeconnecterSelection();

  void RendrePanneau();

 protected:
  void FormCreate() override;
  void resizeEvent(QResizeEvent* Evenement) override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;

 private:
  void CreerColonnes();

  TDispositionAlignee* FDisposition;
  std::vector<TypeConnexionAffichee> FConnexions;
  TypeDateHeure FMaintenant = 0;
};

// The panel's form while its panel is lent, else null.
TFormListeUtilisateursConnectes* FormListeUtilisateursConnectes();
bool UtilisateursConnectesAffiches();
// Makes the form, fills the list and lends its panel to Hote; nothing when shown already. From then
// on the data server's changes of clients redraw it.
void AfficherUtilisateursConnectes(TTyxCustomPanel& Hote);
// Takes the panel back and queues the form for release; the data server's event is put back.
void MasquerUtilisateursConnectes();
// Redraws the list from the client table while it is shown.
void RafraichirUtilisateursConnectes();

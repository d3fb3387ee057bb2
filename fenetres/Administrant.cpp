/*
 * Records who administers and whether that user is the supervisor, putting the users table's row
 * aside during the lookup.
 */
#include "fenetres/Administrant.h"

#include "runtime/Xi.h"
#include "users/BaseUtilisateurs.h"

int32_t UtilisateurAdministrant = 0;
bool AdministrantEstSuperviseur = false;

void DefinirAdministrant(int32_t NumeroUtilisateur) {
  UtilisateurAdministrant = NumeroUtilisateur;
  AdministrantEstSuperviseur = false;
  // Without a users table the supervisor flag stays false.
  if (!TableUtilisateurs) return;
  XiEmpiler(TableUtilisateurs);
  AdministrantEstSuperviseur = TrouverUtilisateur(NumeroUtilisateur) && EstSuperviseur();
  XiDepiler(TableUtilisateurs);
}

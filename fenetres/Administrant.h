// Who administers the users base while its window is open: the pages of that window base their
// permissions on it (a non-supervisor administrator may not touch what other plannings use).
// Main thread only.
#pragma once

#include <cstdint>

// The number of the user who opened the administration, 0 when none.
extern int32_t UtilisateurAdministrant;
// That user exists and is the supervisor "SPR".
extern bool AdministrantEstSuperviseur;

// Sets both; the users table's current row is restored.
void DefinirAdministrant(int32_t NumeroUtilisateur);

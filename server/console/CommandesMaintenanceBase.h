// The main window's maintenance commands of a base: verify (and repair), archive and compact,
// restore a compacted base, send the base to the support service.
//
// Each runs from a menu item, on the main thread, and answers whether it did its work. Nothing
// happens while an in-place entry is open. Archive, restore and send need the support service's
// working folder (`RepertoireEnvoiBaseAssistance`): when it cannot be made the person is told and
// nothing else happens. The sending leaves the mail on its way and gives the console back; a second
// sending while one is on its way is refused with a message.
#pragma once

#include <cstdint>

class TFormServeurPrincipalNouveau;

// The open base verified behind the wait window; defects found: asked whether to repair, and on Yes
// repaired, saved, and the person told where the copy of the base before the repair is kept and
// that the error log lists every change. No defect: told so.
bool CommandeVerifierBase();

// Tag 0: a base compacted into an archive; tag 1: an archive restored, and the base restored opened
// for the planning served.
bool CommandeArchiverCompacter(TFormServeurPrincipalNouveau& Form, int32_t Tag);

// The administrator's confirmation (from the start menu, MenuDebut: only that of the planning
// served; else that of the planning served, or of an administrator when none is served), then the
// sending of a base to the support service.
bool CommandeEnvoiBaseAssistance(TFormServeurPrincipalNouveau& Form, bool MenuDebut);

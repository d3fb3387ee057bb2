// The recent bases offered for reopening: which remembered entries can be opened, and the list
// rewritten without those that cannot.
//
// Linux has no drive letters. An entry whose folder is missing (a share or a medium not mounted)
// stays listed, as an entry on an absent drive always did; an entry whose folder exists but whose
// file does not is dropped; an entry on a removable device (the block device's "removable" flag in
// sysfs, or its parent's for a partition) is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// False when the path lies on a removable device; otherwise whether the file exists.
bool BaseAccessible(std::string_view Chemin);

// The captions of the entries shown, numbered from 1 without gaps ("1:  path"; with 10 or more
// entries shown, " 1:  path" below 10 so that the numbers align), from the `NombreBasesRecentes`
// remembered entries. When an entry was dropped, the list is rewritten: the shown paths as entries
// 1 onwards, " " in the slots freed.
std::vector<std::string> AfficherBasesRecentes();

// Where sysfs is read ("/sys" unless set; tests point it at a folder of their own). Empty: "/sys".
void DefinirRacineSysfs(std::string Racine);

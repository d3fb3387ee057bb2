// What the running process knows of itself, read from Linux rather than from a Windows module handle.
#pragma once

#include <string>

namespace plateforme {

// Absolute path of the running executable (the target of /proc/self/exe); empty when Linux cannot
// tell it.
std::string CheminExecutable();

// Folder of the running executable with its final separator ("./" when Linux cannot tell the path),
// worked out on the first call and kept.
const std::string& RepertoireExecutable();

}  // namespace plateforme

// What the running process knows of itself, read from Linux rather than from a Windows module handle.
#pragma once

#include <string>

namespace plateforme {

// Absolute path of the running executable (the target of /proc/self/exe); empty when Linux cannot
// tell it.
std::string CheminExecutable();

}  // namespace plateforme

// What the units of this library share about libcurl itself.
#pragma once

namespace plateforme {

// libcurl's global state, made once for the process before any handle (thread-safe).
void InitialiserCurl();

}  // namespace plateforme

// Startup: runs every unit's initialiser in the documented order.
#pragma once

namespace zel::Startup {
// Initialises every unit up to, not including, the main program.
void initialise_units();
// The whole start-up: every unit, then the main program (which does not return).
[[noreturn]] void run();
}  // namespace zel::Startup

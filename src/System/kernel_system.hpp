// Kernel_system: binds the user names of the system builtins, and the system functions that
// are not dispatched builtins ('exit, 'sleep, 'parse, '?).
#pragma once

#include "Common/valeur.hpp"

namespace zel::Kernel_system {

// Binds the 25 system names (all impure), between its two start-up texts.
void entry();

// 'exit: ends the process with the int's status, 2 for any other value; output is flushed,
// descriptors are left as they are.
[[noreturn]] zel_value exit_zel(const zel_value& v);
// 'sleep: suspends the interpreter for an int's number of seconds (an interrupt ends it).
zel_value sleep_zel(const zel_value& v);
// 'parse: reads and executes every sentence of the value's written text, as the top level does.
zel_value parse_zel(const zel_value& v);
// '?: prints the value on standard output and returns it.
zel_value print_zel(const zel_value& v);

}  // namespace zel::Kernel_system

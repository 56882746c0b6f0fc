// Input_output: the table of named input/output descriptors.
#include "System/input_output.hpp"

#include "Common/channel.hpp"

namespace zel::Input_output {

void entry() {
  Channel::out().write("(* registering file descriptors...");
  Channel::out().write(" done *)\n");
}

void close_all() { Channel::flush_all(); }

}  // namespace zel::Input_output

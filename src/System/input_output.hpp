// Input_output: the table of named input/output descriptors.
#pragma once

namespace zel::Input_output {

void entry();
// Closes every open file and process descriptor, one line per descriptor on standard output.
void close_all();

}  // namespace zel::Input_output

// Ledit: the line editor's interface to the top level. Reads plainly from standard input
// until the terminal editor is built.
#pragma once

#include <string>

namespace zel::Ledit {

void entry();
// The next character of the input; throws End_of_file at its end.
char input_char();
extern std::string prompt;
void set_edit();
void unset_edit();
void set_max_len(int n);

}  // namespace zel::Ledit

// Ledit: the line editor's interface to the top level (plain reading of standard input).
#include "Syntax/ledit.hpp"

#include "Common/channel.hpp"
#include "Common/global.hpp"

namespace zel::Ledit {

std::string prompt;
static int max_len = 132;

void entry() {}

char input_char() {
  int c = Channel::in().get_char();
  if (c < 0) throw End_of_file();
  return static_cast<char>(c);
}

void set_edit() {}
void unset_edit() {}
void set_max_len(int n) { max_len = n; }

}  // namespace zel::Ledit

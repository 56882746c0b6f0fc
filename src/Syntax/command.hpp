// Command: the parsed form of one sentence, which the top level executes.
#pragma once

#include <string>
#include <vector>

#include "Common/type_descriptor.hpp"
#include "Vm/terme.hpp"

namespace zel::Parser {

enum class command_tag : uint8_t {
  Cquit, Cnothing, Chelp, Clegal, Clist, Cversion, Cpositionprinter, Cgc, Cexp,
  Ctypedecls, Ctype, Ccompil, Cset, Cclear, Ceval, Ctrace, Cuntrace, Cinclude, Coutput
};

// Which fields are meaningful depends on the tag:
//   Ctypedecls: types; Ctype: listing (1 types, 2 collections, 3 records);
//   Ccompil: text, name, t; Cset: name (the parameter), t (not evaluated); Cclear: name;
//   Ceval: t; Ctrace, Cuntrace: names (last written first); Cinclude: text (the file name);
//   Coutput: output.
struct command {
  command_tag tag = command_tag::Cnothing;
  std::vector<type_descriptor*> types;
  int listing = 0;
  std::string text;
  std::string name;
  term t;
  std::vector<std::string> names;
  bool output = false;
};

}  // namespace zel::Parser

// type_descriptor: the record that describes one type of the language.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Common/valeur.hpp"

namespace zel {

struct type_descriptor {
  int uid = 0;
  std::string name;                        // with its leading quote: "'seq"
  zel_value predicate;                     // funct: value -> bool value
  std::vector<type_descriptor*> fathers;   // the type and its ancestors, ascending uid
  std::vector<type_descriptor*> sons;      // all descendants, most recent first
  bool concrete = false;
  bool leibniz = false;
  zel_value empty;                         // the empty collection of the type
  std::function<zel_value(const std::vector<zel_value>&)> make;  // builder from (pos, value) pairs
  zel_value pospred;                       // funct: position predicate
  zel_value xxxify;                        // funct: the converter bound as NAMEify
};

}  // namespace zel

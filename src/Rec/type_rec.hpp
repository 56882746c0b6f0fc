// Type_rec: the record types; here the two-step declaration of record types that the
// desugaring of a declaration group drives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Common/type.hpp"
#include "Common/type_descriptor.hpp"
#include "Vm/terme.hpp"

namespace zel {

// One component of a record type expression: a named record type, or an explicit field list
// (last written first; each fieldspec carries its field name).
struct record_type_item {
  std::optional<std::string> ref;
  std::vector<fieldspec> fields;
};

namespace Type_rec {

// A provisional record type of that name, so that the types of one group may refer to each
// other.
type_descriptor* create_dummy_record(const std::string& name);
// Completes a declared type: resolves the group's names, merges the items, binds the predicate.
type_descriptor* update_new_rec_node(const Type::type_pairs& pairs, type_descriptor* d,
                                     const std::string& name,
                                     const std::vector<record_type_item>& items);
// Every name the item mentions is a type, a quoted type or one of the names.
bool check_unknown_names_record_type_specification(const std::vector<std::string>& names,
                                                   const record_type_item& item);
// The names of the named components, last written first.
std::vector<std::string> get_all_dependances(const std::vector<record_type_item>& items);

}  // namespace Type_rec
}  // namespace zel

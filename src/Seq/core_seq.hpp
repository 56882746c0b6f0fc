// Core_seq: the store of sequences, an array of values.
#pragma once

#include <vector>

#include "Common/valeur.hpp"

namespace zel {

struct seq_content : Payload {
  std::vector<zel_value> a;
  seq_content() = default;
  explicit seq_content(std::vector<zel_value> v) : a(std::move(v)) {}
  void struct_hash(Hash::Hasher& h) const override;
  int struct_compare(const Payload& other) const override;
  bool struct_equal(const Payload& other) const override;
};

namespace Core_seq {
// The type descriptor given to sequences built without a declared type.
extern type_descriptor* seq_type;
zel_value make_seq(std::vector<zel_value> elems, type_descriptor* t = nullptr);
const std::vector<zel_value>& elements(const zel_value& v);
}  // namespace Core_seq

}  // namespace zel

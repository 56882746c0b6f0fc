// Core_seq: the store of sequences, an array of values.
#include "Seq/core_seq.hpp"

#include "Libs/hash.hpp"

namespace zel {

// Laid out as an array: a block of tag 0 whose fields are the elements.
void seq_content::struct_hash(Hash::Hasher& h) const {
  if (!h.enter()) return;
  h.mix_block(0);
  for (auto it = a.rbegin(); it != a.rend(); ++it) struct_hash_visit(h, *it);
}

int seq_content::struct_compare(const Payload& other) const {
  const auto& b = static_cast<const seq_content&>(other).a;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i)
    if (int c = zel::struct_compare(a[i], b[i])) return c;
  return 0;
}

bool seq_content::struct_equal(const Payload& other) const {
  const auto& b = static_cast<const seq_content&>(other).a;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Valeur::struct_equal(a[i], b[i])) return false;
  return true;
}

namespace Core_seq {
type_descriptor* seq_type = nullptr;

zel_value make_seq(std::vector<zel_value> elems, type_descriptor* t) {
  return Valeur::mk_collection(Kind::Seq, make_ref<seq_content>(std::move(elems)), t ? t : seq_type);
}

const std::vector<zel_value>& elements(const zel_value& v) {
  return static_cast<const seq_content&>(*Valeur::to_seq(v)).a;
}
}  // namespace Core_seq

}  // namespace zel

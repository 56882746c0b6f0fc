// Core_gbf: group-based field definitions and positions; here the services the front end
// calls while it reads a program (generator expressions, position literals).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/valeur.hpp"

namespace zel {

enum class gbf_op : uint8_t { Plus, Minus };
enum class gbf_sign : uint8_t { Plus, Minus };

struct gbf_expr_node;
using gbf_expr = std::shared_ptr<const gbf_expr_node>;

// A linear expression over generators, as the grammar builds it. By tag:
//   Zero: nothing; Multiple: n, left; Operation: op, left, right; Equality: left, right;
//   Generator: sign, name.
struct gbf_expr_node {
  enum class Tag : uint8_t { Zero, Multiple, Operation, Equality, Generator };
  Tag tag = Tag::Zero;
  int32_t n = 0;
  gbf_op op = gbf_op::Plus;
  gbf_sign sign = gbf_sign::Plus;
  std::string name;
  gbf_expr left, right;
};

// The presentation of a declared group: generators and relations, both in written order.
struct gbf_presentation {
  std::vector<std::string> generators;
  std::vector<gbf_expr> relations;
};

struct gbf_def;  // one declared group (the kind's own record)

namespace Core_gbf {

gbf_expr zero();
gbf_expr multiple(int32_t n, gbf_expr e);
gbf_expr operation(gbf_op op, gbf_expr l, gbf_expr r);
gbf_expr equality(gbf_expr l, gbf_expr r);
gbf_expr generator(gbf_sign s, std::string name);

// The posgbf value of a generator term (with its sign); errors when the term is no generator
// or no group declares the name.
zel_value posgbf_from_genid(const gbf_expr& genid);
// The normalised posgbf value of an expression over the generators of one group.
zel_value gbf_pos_from_gbf_expr(const gbf_expr& e);
// The registered definition of a group type name.
const gbf_def& find_gbf_def(const std::string& name);
// The posgbf value with these coordinates, taken as written (not normalised).
zel_value posgbf_of_coordinates(const gbf_def& def, const std::vector<int32_t>& coords);

}  // namespace Core_gbf
}  // namespace zel

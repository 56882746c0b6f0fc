// Services fallback: stand-ins for the services of the kinds and engines the front end calls
// before those are built. Each is weak, so the kind's own definition replaces it at link time;
// the plain data constructors work, every other service fails with a clean language error.
#include "AChain/core_achain.hpp"
#include "Common/global.hpp"
#include "Gbf/core_gbf.hpp"
#include "Gbf/type_gbf.hpp"
#include "Graph/Del/type_del.hpp"
#include "Graph/Graph/core_graph.hpp"
#include "Graph/Prox/type_prox.hpp"
#include "PTopo/patch.hpp"
#include "Qmf/stub_gmap_ml.hpp"
#include "Qmf/type_qmf.hpp"
#include "Rec/core_rec.hpp"
#include "Rec/type_rec.hpp"
#include "Topo/transformation.hpp"

// Lets the front end link and run before the kinds and engines behind it are built. Calls for
// which no real engine is linked end in not_yet, which raises Global::Erreur, while the Core_gbf
// constructors build expression trees through node and get_all_dependances computes a real result.
// A strong definition takes over one function at a time, but only under exactly the same
// signature: a changed parameter type makes a different symbol and leaves the fallback in use.
#define ZEL_WEAK __attribute__((weak))

namespace zel {

namespace {
// The noreturn mark lets the fallbacks that return a value end on this call without a return
// statement. If it ever returned, they would run off their end, which is undefined behaviour.
[[noreturn]] void not_yet(const char* operation) {
  throw Global::Erreur(std::string("not implemented yet: ") + operation);
}
}  // namespace

namespace Transformation {
ZEL_WEAK Ref<Fn> transform(const std::vector<parsed_rule>&) { not_yet("Transformation.transform"); }
ZEL_WEAK Ref<Fn> transform2(int, int, const std::vector<parsed_rule>&) {
  not_yet("Transformation.transform2");
}
}  // namespace Transformation

namespace Patch {
ZEL_WEAK ordered_patch_pattern reordonne(const parsed_patch_pattern&) { not_yet("Patch.reordonne"); }
ZEL_WEAK Ref<Fn> patch(const std::vector<parsed_patch_rule>&) { not_yet("Patch.patch"); }
}  // namespace Patch

namespace Core_gbf {
namespace {
// Freezes a filled-in node behind a shared pointer to const. Subtrees can then be shared between
// expressions without copying, and no holder can change one under another.
gbf_expr node(gbf_expr_node n) { return std::make_shared<const gbf_expr_node>(std::move(n)); }
}  // namespace
// Sets no field at all, so the defaults declared by gbf_expr_node decide what this node means.
// Changing the default tag there changes what zero() builds.
ZEL_WEAK gbf_expr zero() { return node({}); }
// Records the factor without simplifying: multiple(0, e) still yields a Multiple node with n = 0
// and e as its left child, not zero().
ZEL_WEAK gbf_expr multiple(int32_t n, gbf_expr e) {
  gbf_expr_node x;
  x.tag = gbf_expr_node::Tag::Multiple;
  x.n = n;
  x.left = std::move(e);
  return node(std::move(x));
}
// Both operands are kept in the order given, which matters for an operator that does not commute.
ZEL_WEAK gbf_expr operation(gbf_op op, gbf_expr l, gbf_expr r) {
  gbf_expr_node x;
  x.tag = gbf_expr_node::Tag::Operation;
  x.op = op;
  x.left = std::move(l);
  x.right = std::move(r);
  return node(std::move(x));
}
// Uses the same left and right fields as an Operation and leaves op at its default, so a reader of
// the tree must test the tag before looking at op.
ZEL_WEAK gbf_expr equality(gbf_expr l, gbf_expr r) {
  gbf_expr_node x;
  x.tag = gbf_expr_node::Tag::Equality;
  x.left = std::move(l);
  x.right = std::move(r);
  return node(std::move(x));
}
// A leaf: sign and name are filled in, and neither child is set.
ZEL_WEAK gbf_expr generator(gbf_sign s, std::string name) {
  gbf_expr_node x;
  x.tag = gbf_expr_node::Tag::Generator;
  x.sign = s;
  x.name = std::move(name);
  return node(std::move(x));
}
ZEL_WEAK zel_value posgbf_from_genid(const gbf_expr&) { not_yet("Core_gbf.posgbf_from_genid"); }
ZEL_WEAK zel_value gbf_pos_from_gbf_expr(const gbf_expr&) { not_yet("Core_gbf.gbf_pos_from_gbf_expr"); }
ZEL_WEAK const gbf_def& find_gbf_def(const std::string&) { not_yet("Core_gbf.find_gbf_def"); }
ZEL_WEAK zel_value posgbf_of_coordinates(const gbf_def&, const std::vector<int32_t>&) {
  not_yet("Core_gbf.posgbf_of_coordinates");
}
}  // namespace Core_gbf

namespace Type_gbf {
ZEL_WEAK type_descriptor* create_new_gbf(const std::string&, const gbf_presentation&) {
  not_yet("Type_gbf.create_new_gbf");
}
}  // namespace Type_gbf

namespace Core_graph {
ZEL_WEAK Ref<Payload> process(const std::vector<graph_vertex_spec>&) { not_yet("Core_graph.process"); }
}  // namespace Core_graph

namespace Type_del {
ZEL_WEAK type_descriptor* create_new_del(const std::string&, int, const zel_value&, bool) {
  not_yet("Type_del.create_new_del");
}
}  // namespace Type_del

namespace Type_prox {
ZEL_WEAK type_descriptor* create_new_prox(const std::string&, const zel_value&) {
  not_yet("Type_prox.create_new_prox");
}
}  // namespace Type_prox

namespace Core_achain {
ZEL_WEAK Ref<Payload> find_acell(int32_t) { not_yet("Core_achain.find_acell"); }
}  // namespace Core_achain

namespace Stub_gmap_ml {
ZEL_WEAK Ref<Payload> ml_create_gmap() { not_yet("Stub_gmap_ml.ml_create_gmap"); }
}  // namespace Stub_gmap_ml

namespace Type_qmf {
ZEL_WEAK type_descriptor* create_new_qmf(const std::string&, const Ref<Payload>&) {
  not_yet("Type_qmf.create_new_qmf");
}
}  // namespace Type_qmf

namespace Core_rec {
ZEL_WEAK Ref<Payload> empty() { not_yet("Core_rec.empty"); }
ZEL_WEAK Ref<Payload> add(const zel_value&, const zel_value&, const Ref<Payload>&) {
  not_yet("Core_rec.add");
}
}  // namespace Core_rec

namespace Type_rec {
ZEL_WEAK type_descriptor* create_dummy_record(const std::string&) {
  not_yet("Type_rec.create_dummy_record");
}
ZEL_WEAK type_descriptor* update_new_rec_node(const Type::type_pairs&, type_descriptor*,
                                              const std::string&,
                                              const std::vector<record_type_item>&) {
  not_yet("Type_rec.update_new_rec_node");
}
// Raises an error rather than answering true or false, so a caller cannot take the fallback for a
// real check.
ZEL_WEAK bool check_unknown_names_record_type_specification(const std::vector<std::string>&,
                                                            const record_type_item&) {
  not_yet("Type_rec.check_unknown_names_record_type_specification");
}
// Collects the names that items refer to, skipping items without a reference. Each name goes in at
// the front, so the result is in reverse order: references a, none, b give {b, a}. Duplicates are
// kept, and an empty list gives an empty result.
ZEL_WEAK std::vector<std::string> get_all_dependances(const std::vector<record_type_item>& items) {
  std::vector<std::string> names;
  for (const record_type_item& item : items)
    if (item.ref) names.insert(names.begin(), *item.ref);
  return names;
}
}  // namespace Type_rec

}  // namespace zel

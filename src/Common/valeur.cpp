// Valeur: the value type of the language, kind tests and accessors, shared constants,
// curried function values and the common error path.
#include "Common/valeur.hpp"

#include <cmath>
#include <cstring>

#include "Common/channel.hpp"
#include "Common/type_descriptor.hpp"
#include "Libs/hash.hpp"

namespace zel {

// The default adds nothing, so payloads that do not override it hash by what struct_hash_visit
// mixes around them; values of one kind may then collide, and struct_compare tells them apart.
void Payload::struct_hash(Hash::Hasher&) const {}
int Payload::struct_compare(const Payload& other) const {
  // Opaque payloads without a view of their own: identity order.
  if (this == &other) return 0;
  // Address order stays stable while both payloads live, but it can differ from one run to the
  // next.
  return this < &other ? -1 : 1;
}
bool Payload::struct_equal(const Payload& other) const { return this == &other; }

// Generic route for functions without a fast path: the first result must itself be a funct, else
// to_funct raises the type error. The temporary it came from lives until the end of the full
// expression, which keeps the intermediate closure alive during the second call.
zel_value Fn::apply2(const zel_value& a, const zel_value& b) {
  return Valeur::to_funct(apply(a))->apply(b);
}

namespace Valeur {

// Empty handles until entry() fills them. mk_bool copies v_false and v_true, so a bool made
// earlier would be an empty handle, on which kind() must not be called.
zel_value v_false, v_true, v_zero, v_one, v_undef;
zel_value current_error_handler;
Ref<Fn> top_level;

namespace {
std::string prsvalue_initial(const zel_value&) { return "dummy_forward_prsvalue"; }
// Null until entry() runs; the lookup and registration functions below dereference it without a
// test.
Hash::Table<std::string, type_descriptor*>* type_table = nullptr;

// Indexed by kind number, so the order must follow the Kind enum: Kind::Seq is 13 and
// kind_names[13] is "seq".
const char* const kind_names[kind_count] = {
    "undef", "int", "bint", "bool", "float", "string", "symbol", "posgbf",
    "acell", "gmap", "ncell", "funct", "rec", "seq", "ring", "set",
    "bag", "gab", "gbf", "grf", "del", "prox", "achain", "qmf"};
}  // namespace

std::string (*prsvalue_hook)(const zel_value&) = prsvalue_initial;

// Puts the unit back in its starting state and may run again. Handlers, top level and printer
// installed earlier are lost, so the printing layer has to set prsvalue_hook after this call.
void entry() {
  Global::register_version("$RCSfile: valeur.cpp,v $", "$Revision: 1.15 $",
                           "$Date: 2006-04-23 05:22:18 $");
  // Deleting null is harmless on the first call. On a later one the old bindings go, and
  // references obtained from type_name_table() become invalid.
  delete type_table;
  type_table = new Hash::Table<std::string, type_descriptor*>(37);
  v_false = zel_value(new BoolCell(false));
  v_true = zel_value(new BoolCell(true));
  v_zero = zel_value::of_int(0);
  v_one = zel_value::of_int(1);
  v_undef = zel_value(new UndefCell(""));
  // The explicit return type is needed: the body has no return statement, so the lambda would
  // otherwise deduce void and not fit Fn1::apply.
  current_error_handler = fun_1([](const zel_value&) -> zel_value {
    Channel::err().write("pre-init current_error_handler");
    Global::exit_process(1);
  });
  top_level = Ref<Fn>();
  prsvalue_hook = prsvalue_initial;
}

zel_value mk_undef(std::string reason) {
  // Undefs without a reason share one cell, which same_object then recognises at once. The second
  // test covers calls made before v_undef is set.
  if (reason.empty() && !v_undef.empty()) return v_undef;
  return zel_value(new UndefCell(std::move(reason)));
}
zel_value mk_bint(mpz_class v) { return zel_value(new BintCell(std::move(v))); }
zel_value mk_float(double d) { return zel_value(new FloatCell(d)); }
zel_value mk_string(std::string s) { return zel_value(new TextCell(Kind::String, std::move(s))); }
zel_value mk_symbol(std::string s) { return zel_value(new TextCell(Kind::Symbol, std::move(s))); }
zel_value mk_opaque(Kind k, Ref<Payload> p) { return zel_value(new OpaqueCell(k, std::move(p))); }
zel_value mk_collection(Kind k, Ref<Payload> content, type_descriptor* ctype) {
  return zel_value(new collection_payload(k, std::move(content), ctype));
}

const char* kind_name(Kind k) { return kind_names[kind_number(k)]; }
std::string constructor_string(const zel_value& v) { return kind_name(v.kind()); }

// Unlike error_protocol, this writes and throws whatever silent_error and abort_on_error say, and
// never consults the current error handler.
void error_bad_type(const char* kind, const zel_value& v) {
  std::string text = std::string("Error: expect a ") + kind + " and got :\n\t" + value_text(v) + "\n";
  Channel::err().write(text);
  throw Global::Erreur(text);
}

// Checked cell access for the accessors.
template <class C>
static const C& cell_of(const zel_value& v, Kind k, const char* name) {
  // The kind test has to come before cell(): an immediate int has no cell, and the static_cast is
  // valid only for the matching kind. v must not be an empty handle, since kind() would read
  // through null.
  if (v.kind() != k) error_bad_type(name, v);
  // The reference points into the cell, so it is valid only while some handle keeps that cell
  // alive.
  return *static_cast<const C*>(v.cell());
}

const std::string& to_undef(const zel_value& v) {
  return cell_of<UndefCell>(v, Kind::Undef, "undef").reason;
}
const mpz_class& to_bint(const zel_value& v) { return cell_of<BintCell>(v, Kind::Bint, "bint").v; }
bool to_bool(const zel_value& v) { return cell_of<BoolCell>(v, Kind::Bool, "bool").b; }
double to_float(const zel_value& v) { return cell_of<FloatCell>(v, Kind::Float, "float").d; }
const std::string& to_string(const zel_value& v) {
  return cell_of<TextCell>(v, Kind::String, "string").s;
}
const std::string& to_symbol(const zel_value& v) {
  return cell_of<TextCell>(v, Kind::Symbol, "symbol").s;
}
// Returns a borrowed pointer without taking a reference; the caller must keep v, or another handle
// on the function, alive while using it.
Fn* to_funct(const zel_value& v) {
  if (v.kind() != Kind::Funct) error_bad_type("funct", v);
  return static_cast<Fn*>(v.cell());
}

#define ZEL_OPAQUE_ACCESSOR(fn, K, name) \
  const Ref<Payload>& fn(const zel_value& v) { return cell_of<OpaqueCell>(v, Kind::K, name).p; }
ZEL_OPAQUE_ACCESSOR(to_posgbf, Posgbf, "posgbf")
ZEL_OPAQUE_ACCESSOR(to_acell, Acell, "acell")
ZEL_OPAQUE_ACCESSOR(to_gmap, Gmap, "gmap")
ZEL_OPAQUE_ACCESSOR(to_ncell, Ncell, "ncell")
#undef ZEL_OPAQUE_ACCESSOR

#define ZEL_COLL_ACCESSOR(fn, K, name)                                            \
  const Ref<Payload>& fn(const zel_value& v) {                                    \
    return cell_of<collection_payload>(v, Kind::K, name).content;                 \
  }
ZEL_COLL_ACCESSOR(to_rec, Rec, "rec")
ZEL_COLL_ACCESSOR(to_seq, Seq, "seq")
ZEL_COLL_ACCESSOR(to_ring, Ring, "ring")
ZEL_COLL_ACCESSOR(to_set, Set, "set")
ZEL_COLL_ACCESSOR(to_bag, Bag, "bag")
ZEL_COLL_ACCESSOR(to_gab, Gab, "gab")
ZEL_COLL_ACCESSOR(to_gbf, Gbf, "gbf")
ZEL_COLL_ACCESSOR(to_grf, Grf, "grf")
ZEL_COLL_ACCESSOR(to_del, Del, "del")
ZEL_COLL_ACCESSOR(to_prox, Prox, "prox")
ZEL_COLL_ACCESSOR(to_achain, Achain, "achain")
ZEL_COLL_ACCESSOR(to_qmf, Qmf, "qmf")
#undef ZEL_COLL_ACCESSOR

type_descriptor* collection_type(const zel_value& v) {
  if (!is_collection(v)) {
    std::string msg = sprintf_string(
        "Error: internal: collection_type: value of type %s is not a collection",
        constructor_string(v).c_str());
    Channel::err().write(msg + "\n");
    throw Global::Erreur(msg);
  }
  // May be null: mk_collection accepts a collection without a descriptor, hence the test that
  // follows.
  type_descriptor* t = static_cast<const collection_payload*>(v.cell())->ctype;
  // A kind whose type unit is not built yet has no descriptor: a clean error, never a crash.
  if (!t)
    throw Global::Erreur("Error: internal: collection_type: no type is registered yet for the kind " +
                         constructor_string(v));
  return t;
}

// Retypes without copying: the new cell shares the store of v, and v keeps its old type. Nothing
// here checks that t suits the kind, so that choice rests with the caller.
zel_value change_type(type_descriptor* t, const zel_value& v) {
  if (!is_collection(v)) {
    std::string msg = "Error: collection " + t->name + ": cannot be subtyped (change_type)\n";
    Channel::err().write(msg + "\n");
    throw Global::Erreur(msg);
  }
  auto* c = static_cast<const collection_payload*>(v.cell());
  return mk_collection(v.kind(), c->content, t);
}

type_descriptor* find_type_from_name(const std::string& name) { return type_table->find(name); }
void register_type_name(const std::string& name, type_descriptor* t) { type_table->add(name, t); }
void unregister_type_name(const std::string& name) { type_table->remove(name); }
Hash::Table<std::string, type_descriptor*>& type_name_table() { return *type_table; }

int compare_type(const type_descriptor* a, const type_descriptor* b) {
  return a->uid < b->uid ? -1 : (a->uid > b->uid ? 1 : 0);
}
// Negation is enough because compare_type yields only -1, 0 or 1. For uids 3 and 7 compare_type
// gives -1 and this gives 1, so sorting with it puts the highest uid first.
int compare_type2(const type_descriptor* a, const type_descriptor* b) { return -compare_type(a, b); }

bool struct_equal(const zel_value& a, const zel_value& b) {
  // Identity settles more than speed: a function compared with itself is equal instead of
  // throwing, and a NaN cell equals itself although two separate NaN cells do not.
  if (a.same_object(b)) return true;
  // No conversion between kinds: int 1 and float 1.0 are unequal. Past this line both cells have
  // the same layout, which the casts below rely on.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Int:
      return a.int_payload() == b.int_payload();
    case Kind::Undef:
      return to_undef(a) == to_undef(b);
    case Kind::Bint:
      return to_bint(a) == to_bint(b);
    case Kind::Bool:
      return to_bool(a) == to_bool(b);
    case Kind::Float:
      return to_float(a) == to_float(b);
    case Kind::String:
    case Kind::Symbol:
      return static_cast<const TextCell*>(a.cell())->s == static_cast<const TextCell*>(b.cell())->s;
    case Kind::Posgbf:
    case Kind::Acell:
    case Kind::Gmap:
    case Kind::Ncell: {
      const auto& pa = static_cast<const OpaqueCell*>(a.cell())->p;
      const auto& pb = static_cast<const OpaqueCell*>(b.cell())->p;
      return pa.get() == pb.get() || pa->struct_equal(*pb);
    }
    case Kind::Funct:
      throw FunctionalValue();
    default: {
      auto* ca = static_cast<const collection_payload*>(a.cell());
      auto* cb = static_cast<const collection_payload*>(b.cell());
      // The stores are compared before the types, so FunctionalValue can be thrown even for two
      // collections whose types differ.
      bool content = ca->content.get() == cb->content.get() || ca->content->struct_equal(*cb->content);
      // Equal stores under different descriptors, as after change_type, are unequal.
      return content && ca->ctype == cb->ctype;
    }
  }
}

// The answer is a bool value, or an undef when distinct functions are met; other exceptions pass
// through.
zel_value pequal(const zel_value& a, const zel_value& b) {
  try {
    return mk_bool(struct_equal(a, b));
  } catch (const FunctionalValue&) {
    return mk_undef("funct comparaison 'equal: functional value'");
  }
}

// Not simply the negation of pequal: when functions cannot be compared, both return the same
// undef.
zel_value pnotequal(const zel_value& a, const zel_value& b) {
  try {
    return mk_bool(!struct_equal(a, b));
  } catch (const FunctionalValue&) {
    return mk_undef("funct comparaison 'equal: functional value'");
  }
}

// Ties two undefs whatever their reasons, whereas struct_compare orders them by reason.
zel_value _compareZelVal_undef_undef(const std::string&, const std::string&) { return v_zero; }
zel_value _compareZelVal_funct_funct(Fn*, Fn*) { return v_one; }

// Goes through apply twice, never apply2. The local g owns the intermediate closure while its raw
// pointer is in use.
zel_value app_2(Fn* f, const zel_value& a, const zel_value& b) {
  zel_value g = f->apply(a);
  if (!is_funct(g)) throw Global::Erreur("function of two arguments is required");
  return static_cast<Fn*>(g.cell())->apply(b);
}

// With a function from fun_3, the first apply gives an Fn2 holding a, the second a closure holding
// a and b, and the last one runs the body.
zel_value app_3(Fn* f, const zel_value& a, const zel_value& b, const zel_value& c) {
  zel_value g = app_2(f, a, b);
  if (!is_funct(g)) throw Global::Erreur("function of three arguments is required");
  return static_cast<Fn*>(g.cell())->apply(c);
}

zel_value error_protocol(const std::function<void(Channel&)>& show, const std::string& raised,
                         const std::string& handed) {
  // silent_error only suppresses the display; the throw or the handler call below still happens.
  // Flushing first keeps earlier output ahead of the message.
  if (!Global::silent_error) {
    Channel::flush_all();
    show(Channel::err());
  }
  if (Global::abort_on_error) throw Global::Erreur(raised);
  // The handler's result stands in for the value of the failed operation, so callers must expect
  // to get control back with an arbitrary value.
  return to_funct(current_error_handler)->apply(mk_string(handed));
}

// Can return normally, so callers should pass its result on. For "bad index" the display reads
// "Error: bad index", while the exception and the handler get the bare "bad index".
zel_value raise_error(const std::string& msg) {
  return error_protocol([&](Channel& err) { err.printf("Error: %s\n", msg.c_str()); }, msg, msg);
}

// Throws whatever abort_on_error says; a string value becomes the message, and other kinds get the
// fixed text.
zel_value abort_evaluation(const zel_value& v) {
  if (is_string(v)) throw Global::Erreur(to_string(v));
  throw Global::Erreur("User aborted evaluation");
}

zel_value set_top_level(const zel_value& v) {
  // Held before top_level is overwritten, so the old function survives to be returned.
  Ref<Fn> previous = top_level;
  if (is_funct(v)) {
    top_level = Ref<Fn>(static_cast<Fn*>(v.cell()));
  } else {
    // A non-function is not ignored: it clears the user top level, and the old one is still
    // returned.
    top_level = Ref<Fn>();
    Channel::err().write(
        "\nError: parameter top_level expects a function\nThe top_level is now set to the default "
        "top_level\n");
  }
  if (previous) return zel_value(previous.get());
  return mk_undef("default top level");
}

}  // namespace Valeur

// --- Structural view ----------------------------------------------------------------------------
// A value is laid out as a constructor whose tag is its kind number and whose one field is the
// payload; collections carry the record (content, type descriptor).
void struct_hash_visit(Hash::Hasher& h, const zel_value& v) {
  using namespace Valeur;
  if (!h.enter()) return;
  // Mixing the kind first separates values with the same payload, such as the string and the
  // symbol of one text.
  h.mix_block(static_cast<uint32_t>(v.kind_no()));
  switch (v.kind()) {
    case Kind::Int:
      struct_hash_visit(h, static_cast<int32_t>(v.int_payload()));
      break;
    case Kind::Undef:
      struct_hash_visit(h, to_undef(v));
      break;
    case Kind::Bint:
      // Takes the low 32 bits of the absolute value, so 5, -5 and 2^32 + 5 hash alike; equality
      // tells them apart.
      if (h.enter()) h.mix_opaque(static_cast<uint32_t>(mpz_get_ui(to_bint(v).get_mpz_t())));
      break;
    case Kind::Bool:
      struct_hash_visit(h, static_cast<int32_t>(to_bool(v)));
      break;
    case Kind::Float:
      struct_hash_visit(h, to_float(v));
      break;
    case Kind::String:
    case Kind::Symbol:
      struct_hash_visit(h, static_cast<const TextCell*>(v.cell())->s);
      break;
    case Kind::Posgbf:
    case Kind::Acell:
    case Kind::Gmap:
    case Kind::Ncell:
      static_cast<const OpaqueCell*>(v.cell())->p->struct_hash(h);
      break;
    case Kind::Funct:
      // Functions all hash alike, and comparing two distinct ones afterwards throws
      // FunctionalValue.
      if (h.enter()) h.mix_block(247);  // a closure: its code is not looked at
      break;
    default: {
      auto* c = static_cast<const collection_payload*>(v.cell());
      if (!h.enter()) break;
      h.mix_block(0);
      // Last field first: the type descriptor (by its uid), then the store.
      struct_hash_visit(h, static_cast<int32_t>(c->ctype ? c->ctype->uid : 0));
      c->content->struct_hash(h);
      break;
    }
  }
}

int struct_compare(const zel_value& a, const zel_value& b) {
  using namespace Valeur;
  // Also lets a function compare with itself as 0 instead of throwing.
  if (a.same_object(b)) return 0;
  // Kinds sort by number before any content is looked at: every int (1) precedes every string (5).
  if (a.kind() != b.kind()) return a.kind_no() < b.kind_no() ? -1 : 1;
  switch (a.kind()) {
    case Kind::Int:
      return a.int_payload() < b.int_payload() ? -1 : (a.int_payload() > b.int_payload() ? 1 : 0);
    case Kind::Undef:
      return struct_compare(to_undef(a), to_undef(b));
    case Kind::Bint: {
      // GMP promises only the sign of cmp, so the result is normalised to -1, 0 or 1.
      int c = cmp(to_bint(a), to_bint(b));
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Bool:
      return static_cast<int>(to_bool(a)) - static_cast<int>(to_bool(b));
    case Kind::Float:
      return struct_compare(to_float(a), to_float(b));
    case Kind::String:
    case Kind::Symbol:
      return struct_compare(static_cast<const TextCell*>(a.cell())->s,
                            static_cast<const TextCell*>(b.cell())->s);
    case Kind::Posgbf:
    case Kind::Acell:
    case Kind::Gmap:
    case Kind::Ncell:
      return static_cast<const OpaqueCell*>(a.cell())->p->struct_compare(
          *static_cast<const OpaqueCell*>(b.cell())->p);
    case Kind::Funct:
      throw FunctionalValue();
    default: {
      auto* ca = static_cast<const collection_payload*>(a.cell());
      auto* cb = static_cast<const collection_payload*>(b.cell());
      // A shared store counts as equal without a visit, which leaves the decision to the types.
      int c = ca->content.get() == cb->content.get() ? 0 : ca->content->struct_compare(*cb->content);
      if (c != 0) return c;
      // The type only breaks ties between equal stores: uids 12 and 15 give -1. A missing
      // descriptor counts as uid 0, as in struct_hash_visit.
      int ua = ca->ctype ? ca->ctype->uid : 0, ub = cb->ctype ? cb->ctype->uid : 0;
      return ua < ub ? -1 : (ua > ub ? 1 : 0);
    }
  }
}

}  // namespace zel

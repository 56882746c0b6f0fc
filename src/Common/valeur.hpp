// Valeur: the value type of the language, kind tests and accessors, shared constants,
// curried function values and the common error path.
//
// A `zel_value` is one machine word: either an immediate 31-bit int (low bit set) or a pointer to
// an immutable, reference-counted cell whose first field is the kind. Cells are never changed
// after construction; a different kind, payload or type descriptor means a new value.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/global.hpp"
#include "Common/rc.hpp"

namespace zel {

namespace Hash {
class Hasher;
template <class K, class D>
class Table;
}
class Channel;

// The 24 kinds, in their fixed order (the number is the kind's number).
enum class Kind : uint8_t {
  Undef, Int, Bint, Bool, Float, String, Symbol, Posgbf, Acell, Gmap, Ncell, Funct,
  Rec, Seq, Ring, Set, Bag, Gab, Gbf, Grf, Del, Prox, Achain, Qmf
};
constexpr int kind_count = 24;
constexpr int kind_number(Kind k) { return static_cast<int>(k); }

struct type_descriptor;
class zel_value;

struct Cell : RcObj {
  Kind kind;
  explicit Cell(Kind k) : kind(k) {}
};

// Payload of the cellular and field scalars and of every collection store. Kinds give their
// structural view (for the program's hash tables and the structural equality) by overriding.
struct Payload : RcObj {
  virtual void struct_hash(Hash::Hasher& h) const;
  // Negative, zero or positive; only called on two payloads of the same kind.
  virtual int struct_compare(const Payload& other) const;
  // Structural equality; throws `FunctionalValue` when it meets a host function.
  virtual bool struct_equal(const Payload& other) const;
};

// Raised by the structural comparisons when they meet two distinct host functions.
struct FunctionalValue : std::exception {
  const char* what() const noexcept override { return "functional value"; }
};

class zel_value {
 public:
  zel_value() = default;  // an empty handle: only a placeholder, never a language value
  explicit zel_value(Cell* c) : bits_(reinterpret_cast<uintptr_t>(c)) {
    if (c) rc_inc(c);
  }
  zel_value(const zel_value& o) : bits_(o.bits_) {
    if (o.is_ptr()) rc_inc(o.cell());
  }
  zel_value(zel_value&& o) noexcept : bits_(o.bits_) { o.bits_ = 0; }
  ~zel_value() {
    if (is_ptr()) rc_dec(cell());
  }
  zel_value& operator=(const zel_value& o) {
    if (o.is_ptr()) rc_inc(o.cell());
    if (is_ptr()) rc_dec(cell());
    bits_ = o.bits_;
    return *this;
  }
  zel_value& operator=(zel_value&& o) noexcept {
    std::swap(bits_, o.bits_);
    return *this;
  }

  static zel_value of_int(int32_t n) {
    zel_value v;
    v.bits_ = (static_cast<uintptr_t>(static_cast<intptr_t>(n)) << 1) | 1u;
    return v;
  }

  bool empty() const { return bits_ == 0; }
  Kind kind() const { return (bits_ & 1u) ? Kind::Int : cell()->kind; }
  int kind_no() const { return kind_number(kind()); }
  bool is_immediate() const { return bits_ & 1u; }
  int32_t int_payload() const { return static_cast<int32_t>(static_cast<intptr_t>(bits_) >> 1); }
  Cell* cell() const { return reinterpret_cast<Cell*>(bits_); }
  bool same_object(const zel_value& o) const { return bits_ == o.bits_; }
  uintptr_t raw() const { return bits_; }

 private:
  bool is_ptr() const { return bits_ != 0 && !(bits_ & 1u); }
  uintptr_t bits_ = 0;
};

// --- Cells of the scalar kinds ---------------------------------------------------------------
struct UndefCell : Cell {
  std::string reason;
  explicit UndefCell(std::string r) : Cell(Kind::Undef), reason(std::move(r)) {}
};
struct BintCell : Cell {
  mpz_class v;
  explicit BintCell(mpz_class x) : Cell(Kind::Bint), v(std::move(x)) {}
};
struct BoolCell : Cell {
  bool b;
  explicit BoolCell(bool x) : Cell(Kind::Bool), b(x) {}
};
struct FloatCell : Cell {
  double d;
  explicit FloatCell(double x) : Cell(Kind::Float), d(x) {}
};
// Strings and symbols (a symbol holds its name).
struct TextCell : Cell {
  std::string s;
  TextCell(Kind k, std::string x) : Cell(k), s(std::move(x)) {}
};
// posgbf, acell, gmap and ncell: a payload owned by the kind's unit.
struct OpaqueCell : Cell {
  Ref<Payload> p;
  OpaqueCell(Kind k, Ref<Payload> x) : Cell(k), p(std::move(x)) {}
};
// A host function from value to value; the funct value is the function object itself.
struct Fn : Cell {
  Fn() : Cell(Kind::Funct) {}
  virtual zel_value apply(const zel_value& x) = 0;
  // True for curried functions of two arguments whose first application only records the
  // argument: callers may then call apply2 and skip the intermediate closure (fast path).
  virtual bool is_binary() const { return false; }
  virtual zel_value apply2(const zel_value& a, const zel_value& b);
};
// Collections: the kind's store and the type descriptor of the collection's type.
struct collection_payload : Cell {
  Ref<Payload> content;
  type_descriptor* ctype;
  collection_payload(Kind k, Ref<Payload> c, type_descriptor* t)
      : Cell(k), content(std::move(c)), ctype(t) {}
};

namespace Valeur {

struct ZELExn : std::exception {
  std::string symbol;
  zel_value value;
  ZELExn(std::string s, zel_value v) : symbol(std::move(s)), value(std::move(v)) {}
  const char* what() const noexcept override { return "ZELExn"; }
};
struct BreakTransformation : std::exception {
  zel_value value;
  explicit BreakTransformation(zel_value v) : value(std::move(v)) {}
  const char* what() const noexcept override { return "BreakTransformation"; }
};

void entry();

// --- Shared constants -------------------------------------------------------------------------
extern zel_value v_false, v_true, v_zero, v_one, v_undef;

// --- Constructors -----------------------------------------------------------------------------
// Wraps a 64-bit result into the 31-bit int range.
inline int32_t wrap31(int64_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(n) << 1) >> 1;
}
inline zel_value mk_int(int64_t n) { return zel_value::of_int(wrap31(n)); }
inline zel_value mk_bool(bool b) { return b ? v_true : v_false; }
zel_value mk_undef(std::string reason);
zel_value mk_bint(mpz_class v);
zel_value mk_float(double d);
zel_value mk_string(std::string s);
zel_value mk_symbol(std::string s);
zel_value mk_opaque(Kind k, Ref<Payload> p);
zel_value mk_collection(Kind k, Ref<Payload> content, type_descriptor* ctype);
inline zel_value mk_funct(Fn* f) { return zel_value(f); }

// --- Kind names and tests ---------------------------------------------------------------------
const char* kind_name(Kind k);
std::string constructor_string(const zel_value& v);
inline bool is_collection(const zel_value& v) { return v.kind_no() >= kind_number(Kind::Rec); }
inline bool true_coll(const zel_value& v) {
  return is_collection(v) && v.kind() != Kind::Rec && v.kind() != Kind::Gab;
}
inline bool is_same_kind(const zel_value& a, const zel_value& b) { return a.kind() == b.kind(); }
inline bool is_same_coll_kind(const zel_value& a, const zel_value& b) {
  return is_collection(a) && a.kind() == b.kind();
}
#define ZEL_KIND_TEST(name, K) \
  inline bool name(const zel_value& v) { return v.kind() == Kind::K; }
ZEL_KIND_TEST(is_undef, Undef)
ZEL_KIND_TEST(is_int, Int)
ZEL_KIND_TEST(is_bint, Bint)
ZEL_KIND_TEST(is_bool, Bool)
ZEL_KIND_TEST(is_float, Float)
ZEL_KIND_TEST(is_string, String)
ZEL_KIND_TEST(is_symbol, Symbol)
ZEL_KIND_TEST(is_posgbf, Posgbf)
ZEL_KIND_TEST(is_acell, Acell)
ZEL_KIND_TEST(is_gmap, Gmap)
ZEL_KIND_TEST(is_ncell, Ncell)
ZEL_KIND_TEST(is_funct, Funct)
ZEL_KIND_TEST(is_rec, Rec)
ZEL_KIND_TEST(is_seq, Seq)
ZEL_KIND_TEST(is_ring, Ring)
ZEL_KIND_TEST(is_set, Set)
ZEL_KIND_TEST(is_bag, Bag)
ZEL_KIND_TEST(is_gab, Gab)
ZEL_KIND_TEST(is_gbf, Gbf)
ZEL_KIND_TEST(is_grf, Grf)
ZEL_KIND_TEST(is_del, Del)
ZEL_KIND_TEST(is_prox, Prox)
ZEL_KIND_TEST(is_achain, Achain)
ZEL_KIND_TEST(is_qmf, Qmf)
#undef ZEL_KIND_TEST

// --- Accessors (the only source of the type error) ----------------------------------------------
[[noreturn]] void error_bad_type(const char* kind, const zel_value& v);

inline int32_t to_int(const zel_value& v) {
  if (!v.is_immediate()) error_bad_type("int", v);
  return v.int_payload();
}
const std::string& to_undef(const zel_value& v);
const mpz_class& to_bint(const zel_value& v);
bool to_bool(const zel_value& v);
double to_float(const zel_value& v);
const std::string& to_string(const zel_value& v);
const std::string& to_symbol(const zel_value& v);
Fn* to_funct(const zel_value& v);
// Scalar payloads of the cellular and field kinds, and the stores of the collections.
const Ref<Payload>& to_posgbf(const zel_value& v);
const Ref<Payload>& to_acell(const zel_value& v);
const Ref<Payload>& to_gmap(const zel_value& v);
const Ref<Payload>& to_ncell(const zel_value& v);
const Ref<Payload>& to_rec(const zel_value& v);
const Ref<Payload>& to_seq(const zel_value& v);
const Ref<Payload>& to_ring(const zel_value& v);
const Ref<Payload>& to_set(const zel_value& v);
const Ref<Payload>& to_bag(const zel_value& v);
const Ref<Payload>& to_gab(const zel_value& v);
const Ref<Payload>& to_gbf(const zel_value& v);
const Ref<Payload>& to_grf(const zel_value& v);
const Ref<Payload>& to_del(const zel_value& v);
const Ref<Payload>& to_prox(const zel_value& v);
const Ref<Payload>& to_achain(const zel_value& v);
const Ref<Payload>& to_qmf(const zel_value& v);

// --- Collection payload -----------------------------------------------------------------------
type_descriptor* collection_type(const zel_value& v);
zel_value change_type(type_descriptor* t, const zel_value& v);

// --- Type descriptors -------------------------------------------------------------------------
type_descriptor* find_type_from_name(const std::string& name);  // Not_found when absent
void register_type_name(const std::string& name, type_descriptor* t);
// Drops the newest binding of a name (a declaration that failed half-way).
void unregister_type_name(const std::string& name);
// The type-name table itself, for the type layer's listing and lookups.
Hash::Table<std::string, type_descriptor*>& type_name_table();
int compare_type(const type_descriptor* a, const type_descriptor* b);
int compare_type2(const type_descriptor* a, const type_descriptor* b);

// --- Equality ---------------------------------------------------------------------------------
// Structural equality; throws FunctionalValue on two distinct host functions.
bool struct_equal(const zel_value& a, const zel_value& b);
zel_value pequal(const zel_value& a, const zel_value& b);
zel_value pnotequal(const zel_value& a, const zel_value& b);
zel_value _compareZelVal_undef_undef(const std::string&, const std::string&);
zel_value _compareZelVal_funct_funct(Fn*, Fn*);

// --- Function values --------------------------------------------------------------------------
template <class F>
struct Fn1 final : Fn {
  F f;
  explicit Fn1(F x) : f(std::move(x)) {}
  zel_value apply(const zel_value& x) override { return f(x); }
};
template <class F>
zel_value fun_1(F f) {
  return zel_value(new Fn1<F>(std::move(f)));
}
template <class F>
zel_value fun_0(F f) {
  return fun_1([f = std::move(f)](const zel_value&) { return f(); });
}
template <class F>
struct Fn2 final : Fn {
  F f;
  explicit Fn2(F x) : f(std::move(x)) {}
  zel_value apply(const zel_value& a) override {
    return fun_1([f = f, a](const zel_value& b) { return f(a, b); });
  }
  bool is_binary() const override { return true; }
  zel_value apply2(const zel_value& a, const zel_value& b) override { return f(a, b); }
};
template <class F>
zel_value fun_2(F f) {
  return zel_value(new Fn2<F>(std::move(f)));
}
template <class F>
zel_value fun_3(F f) {
  return fun_1([f = std::move(f)](const zel_value& a) {
    return fun_2([f, a](const zel_value& b, const zel_value& c) { return f(a, b, c); });
  });
}
template <class F>
zel_value fun_4(F f) {
  return fun_1([f = std::move(f)](const zel_value& a) {
    return fun_3([f, a](const zel_value& b, const zel_value& c, const zel_value& d) {
      return f(a, b, c, d);
    });
  });
}
template <class F>
zel_value fun_5(F f) {
  return fun_1([f = std::move(f)](const zel_value& a) {
    return fun_4([f, a](const zel_value& b, const zel_value& c, const zel_value& d,
                        const zel_value& e) { return f(a, b, c, d, e); });
  });
}
template <class F>
zel_value fun_6(F f) {
  return fun_1([f = std::move(f)](const zel_value& a) {
    return fun_5([f, a](const zel_value& b, const zel_value& c, const zel_value& d,
                        const zel_value& e, const zel_value& g) { return f(a, b, c, d, e, g); });
  });
}
zel_value app_2(Fn* f, const zel_value& a, const zel_value& b);
zel_value app_3(Fn* f, const zel_value& a, const zel_value& b, const zel_value& c);

// --- Errors and the user top level ------------------------------------------------------------
extern zel_value current_error_handler;
extern Ref<Fn> top_level;
// Shows a value inside error messages; the printing layer installs the real printer.
extern std::string (*prsvalue_hook)(const zel_value&);
inline std::string value_text(const zel_value& v) { return prsvalue_hook(v); }

zel_value raise_error(const std::string& msg);
// The error protocol shared by every error path: unless silent_error, flush every output
// channel and let `show` write the message on standard error; under abort_on_error raise
// Global::Erreur `raised`; otherwise return the current error handler's result for `handed`.
zel_value error_protocol(const std::function<void(Channel&)>& show, const std::string& raised,
                         const std::string& handed);
[[noreturn]] zel_value abort_evaluation(const zel_value& v);
zel_value set_top_level(const zel_value& v);

}  // namespace Valeur

// Structural view of values for the program's hash tables.
void struct_hash_visit(Hash::Hasher& h, const zel_value& v);
int struct_compare(const zel_value& a, const zel_value& b);

}  // namespace zel

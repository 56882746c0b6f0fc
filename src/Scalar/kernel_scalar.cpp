// Kernel_scalar: binds the user names of the scalar builtins, the operators, the combinators,
// the numeric constants and the random-number builtins.
#include "Scalar/kernel_scalar.hpp"

#include <cfloat>
#include <limits>
#include <string>

#include "Common/global.hpp"
#include "Common/kernel_collection.hpp"
#include "Common/valeur.hpp"
#include "Vm/auxfct.hpp"
#include "Vm/kombinator.hpp"
#include "dispatch.hpp"
#include "dispatch_sig.hpp"

namespace zel::Kernel_scalar {

namespace {

// Ties quoted user names to values when entry runs, marking each binding pure or impure. The
// values come in four forms: builtin_value for dispatched builtins, fun_1 or fun_2 around a plain
// C++ function, combinators that already exist as values, and constants built on the spot, the
// float ones through this small wrapper. Each group of bindings must stay between its own
// open_line and close_line.
zel_value flt(double d) { return Valeur::mk_float(d); }

}  // namespace

void entry() {
  using namespace Dispatch;
  using Kernel_collection::builtin_value;
  using Kernel_collection::impure;
  using Kernel_collection::pure;
  Global::register_version("$RCSfile: kernel_scalar.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2006-04-24 10:00:00 $");
  Kernel_collection::open_line("SCALAR");
  pure("'string2undef", builtin_value(__string2undef));
  pure("'undef2string", builtin_value(__undef2string));
  pure("'val2bool", builtin_value(__val2bool));
  pure("'not", Valeur::fun_1(Auxfct::not_val));
  // The bounds of the 31-bit int: 1073741823 is 2^30 - 1 and -1073741824 is -2^30. They must equal
  // max_int and min_int in scalar.cpp, which decide when a conversion no longer fits an int.
  pure("'max_int", Valeur::mk_int(1073741823));
  pure("'min_int", Valeur::mk_int(-1073741824));
  pure("'zero_bint", Valeur::mk_bint(0));
  pure("'unit_bint", Valeur::mk_bint(1));
  pure("'string_length", builtin_value(__stringlength));
  pure("'string_get", builtin_value(__stringget));
  impure("'string_make", builtin_value(__stringmake));
  pure("'string_sub", builtin_value(__stringsub));
  pure("'string_index", builtin_value(__stringindex));
  pure("'string_rindex", builtin_value(__stringrindex));
  pure("'string_index_from", builtin_value(__stringindexfrom));
  pure("'string_rindex_from", builtin_value(__stringrindexfrom));
  pure("'string_contains", builtin_value(__stringcontains));
  pure("'string_contains_from", builtin_value(__stringcontainsfrom));
  pure("'string_rcontains_from", builtin_value(__stringrcontainsfrom));
  // Impure because the result depends on a counter that each call advances: two calls with the
  // same prefix give different symbols, so one result cannot stand for both.
  impure("'gensym", builtin_value(__gensym));
  pure("'split", builtin_value(__split));
  pure("'I", Kombinator::I_comb);
  pure("'K", Kombinator::K_comb);
  pure("'B", Kombinator::B_comb);
  pure("'C", Kombinator::C_comb);
  pure("'S", Kombinator::S_comb);
  pure("'S4", Kombinator::S4_comb);
  pure("'IF", Kombinator::IF_comb);
  pure("'S4_S", Kombinator::S4_S_comb);
  pure("'B_K", Kombinator::B_K_comb);
  // The operator spelling and the word spelling are separate bindings of the same builtin, so a
  // change to one line needs the same change to its twin.
  pure("'+", builtin_value(__add));
  pure("'add", builtin_value(__add));
  pure("'-", builtin_value(__sub));
  pure("'sub", builtin_value(__sub));
  pure("'*", builtin_value(__mult));
  pure("'mult", builtin_value(__mult));
  pure("'/", builtin_value(__div));
  pure("'div", builtin_value(__div));
  pure("'**", builtin_value(__pow));
  pure("'pow", builtin_value(__pow));
  pure("'==", Valeur::fun_2(Dispatch_sig::equalZelVal));
  pure("'equal", Valeur::fun_2(Dispatch_sig::equalZelVal));
  pure("'!=", Valeur::fun_2(Dispatch_sig::notequalZelVal));
  pure("'notequal", Valeur::fun_2(Dispatch_sig::notequalZelVal));
  // '=== and '!=== use pequal and pnotequal from Valeur, a different test from the equalZelVal
  // behind '==, so the two families of names are not interchangeable.
  pure("'===", Valeur::fun_2(Valeur::pequal));
  pure("'pequal", Valeur::fun_2(Valeur::pequal));
  pure("'!===", Valeur::fun_2(Valeur::pnotequal));
  pure("'notpequal", Valeur::fun_2(Valeur::pnotequal));
  pure("'compare", builtin_value(__compareZelVal));
  pure("'<", builtin_value(__lt));
  pure("'lt", builtin_value(__lt));
  pure("'<=", builtin_value(__leq));
  pure("'leq", builtin_value(__leq));
  pure("'>", builtin_value(__gt));
  pure("'gt", builtin_value(__gt));
  pure("'>=", builtin_value(__geq));
  pure("'geq", builtin_value(__geq));
  // Not another name for 'pow: for the ints 3 and 40, 'pow gives the exact bint, while 'power
  // wraps in 31 bits and stays an int.
  pure("'power", builtin_value(__power));
  pure("'atan2", builtin_value(__atan2));
  pure("'mod", builtin_value(__modulo));
  pure("'max", builtin_value(__maximum));
  pure("'min", builtin_value(__minimum));
  pure("'exp", builtin_value(__exp));
  pure("'acos", builtin_value(__acos));
  pure("'asin", builtin_value(__asin));
  pure("'atan", builtin_value(__atan));
  pure("'cos", builtin_value(__cos));
  pure("'sin", builtin_value(__sin));
  pure("'tan", builtin_value(__tan));
  pure("'cosh", builtin_value(__cosh));
  pure("'sinh", builtin_value(__sinh));
  pure("'tanh", builtin_value(__tanh));
  pure("'log", builtin_value(__log));
  pure("'log10", builtin_value(__log10));
  pure("'sqrt", builtin_value(__sqrt));
  pure("'ceil", builtin_value(__ceil));
  pure("'floor", builtin_value(__floor));
  pure("'abs", builtin_value(__abs));
  pure("'intof", builtin_value(__intof));
  pure("'int_of", builtin_value(__intof));
  pure("'bintof", builtin_value(__bintof));
  pure("'bint_of", builtin_value(__bintof));
  pure("'floatof", builtin_value(__floatof));
  pure("'float_of", builtin_value(__floatof));
  pure("'what_float", builtin_value(__whatfloat));
  pure("'succ", builtin_value(__succ));
  pure("'nCp", builtin_value(__cnp));
  pure("'nAp", builtin_value(__anp));
  pure("'infinity", flt(std::numeric_limits<double>::infinity()));
  pure("'neg_infinity", flt(-std::numeric_limits<double>::infinity()));
  pure("'nan", flt(std::numeric_limits<double>::quiet_NaN()));
  pure("'max_float", flt(DBL_MAX));
  // DBL_MIN is the smallest positive normal double, about 2.2e-308, not the most negative one;
  // that is the negation of 'max_float.
  pure("'min_float", flt(DBL_MIN));
  // The gap between 1.0 and the next larger double, 2^-52.
  pure("'epsilon_float", flt(DBL_EPSILON));
  pure("'E", flt(2.718281828459045));
  // The base-2 logarithm of e, that is 1 / 'LN2; 'LOG10E is likewise 1 / 'LN10.
  pure("'LOG2E", flt(1.4426950408889634));
  pure("'LOG10E", flt(0.4342944819032518));
  pure("'LN2", flt(0.6931471805599453));
  pure("'LN10", flt(2.302585092994046));
  pure("'PI", flt(3.141592653589793));
  pure("'PI_2", flt(1.5707963267948966));
  pure("'PI_4", flt(0.7853981633974483));
  // A quotient, 1 / pi. In the same way 'PI_2 is pi / 2, 'PI_4 is pi / 4 and '2_PI is 2 / pi
  // (0.6366), not 2 times pi.
  pure("'1_PI", flt(0.3183098861837907));
  pure("'2_PI", flt(0.6366197723675814));
  pure("'2_SQRT_PI", flt(1.1283791670955126));
  pure("'SQRT2", flt(1.4142135623730951));
  pure("'SQRT1_2", flt(0.7071067811865476));
  // From here to the end of the group the names are impure: a draw advances generator state and
  // seeding changes it, so such calls cannot be merged or reordered.
  impure("'rng_name", builtin_value(__rngname));
  impure("'rng_defaultseed", builtin_value(__rngdefaultseed));
  impure("'rng_setseed", builtin_value(__rngsetseed));
  impure("'rng_min", builtin_value(__rngmin));
  impure("'rng_max", builtin_value(__rngmax));
  impure("'rng_get", builtin_value(__rngget));
  impure("'rng_uniform", builtin_value(__rnguniform));
  impure("'rng_uniformpos", builtin_value(__rnguniformpos));
  impure("'rng_uniformint", builtin_value(__rnguniformint));
  impure("'random", builtin_value(__random));
  Kernel_collection::close_line();

  // These work on a handle: 'qrngmake returns an int index, which the other five take as their
  // argument.
  Kernel_collection::open_line("QUASI RANDOM values");
  impure("'qrngmake", builtin_value(__qrngmake));
  impure("'qrnginit", builtin_value(__qrnginit));
  impure("'qrngget", builtin_value(__qrngget));
  impure("'qrngsample", builtin_value(__qrngsample));
  impure("'qrngname", builtin_value(__qrngname));
  impure("'qrngdimension", builtin_value(__qrngdimension));
  Kernel_collection::close_line();
}

}  // namespace zel::Kernel_scalar

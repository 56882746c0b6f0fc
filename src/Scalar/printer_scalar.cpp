// Printer_scalar: the printing builtins of the eight scalar kinds.
#include "Scalar/printer_scalar.hpp"

#include <cstdio>

#include "Common/global.hpp"
#include "Vm/environnement.hpp"

namespace zel::Printer_scalar {

// Turns each of the eight scalar kinds into text and appends it to a formatter or to a plain
// string buffer. One text function per kind decides the wording, and the ZEL_SCALAR_PRINTERS macro
// wraps it in four builtins, so formatted and unformatted output use the same text. The two forms
// with layout arguments ignore them and forward to the two simpler forms.
void entry() {
  Global::register_version("$RCSfile: printer_scalar.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2004-07-19 16:32:05 $");
}

// An empty reason gives "<undef>" without a colon; the reason "nan" gives "<undef: nan>".
std::string text_of_undef(const std::string& reason) {
  return reason.empty() ? "<undef>" : "<undef: " + reason + ">";
}
std::string text_of_int(int32_t n) { return std::to_string(n); }
std::string text_of_bint(const mpz_class& n) { return n.get_str(10); }
std::string text_of_bool(bool b) { return b ? "true" : "false"; }
// C's "%f": no exponent, so a large float has all its integer digits (up to 309 of them).
std::string text_of_float(double d) {
  char small[64];
  // snprintf returns the length the full text needs, without the terminator, even when it was cut.
  // 1.5 gives "1.500000" and k = 8; 1e60 needs 61 digits, the point and 6 decimals, so k = 68 and
  // the second pass below is taken.
  int k = std::snprintf(small, sizeof small, "%f", d);
  if (k >= 0 && static_cast<size_t>(k) < sizeof small) return std::string(small, k);
  // One byte more than k, for the terminator that snprintf writes; the resize below takes it off
  // the string's length.
  std::string big(static_cast<size_t>(k) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%f", d);
  big.resize(static_cast<size_t>(k));
  return big;
}
std::string text_of_funct(Fn* f) { return Environnement::name_of_funct(f); }

namespace {
// Identity functions, so that strings and symbols fit the macro's text parameter T; returning a
// reference avoids a copy.
inline const std::string& text_of_string(const std::string& s) { return s; }
inline const std::string& text_of_symbol(const std::string& s) { return s; }
}  // namespace

// The four builtins of one kind: payload type P, text function T.
#define ZEL_SCALAR_PRINTERS(K, P, T)                                                          \
  zel_value _pfbval_outBufferF_##K(Format::Formatter& ff, P x) {                             \
    ff.print_string(T(x));                                                                    \
    return Valeur::v_undef;                                                                   \
  }                                                                                           \
  zel_value _uprbval_outBuffer_##K(std::string& buf, P x) {                                  \
    buf += T(x);                                                                              \
    return Valeur::v_undef;                                                                   \
  }                                                                                           \
  zel_value _pobval1_outBufferF_int_string_string_string_funct_##K(                          \
      Format::Formatter& ff, int32_t, const std::string&, const std::string&,                 \
      const std::string&, Fn*, P x) {                                                         \
    return _pfbval_outBufferF_##K(ff, x);                                                     \
  }                                                                                           \
  zel_value _upobval1_outBuffer_string_string_string_funct_##K(                              \
      std::string& buf, const std::string&, const std::string&, const std::string&, Fn*, P x) { \
    return _uprbval_outBuffer_##K(buf, x);                                                    \
  }

// K is pasted into the function names and P is the payload parameter, so both must match the
// declarations in the header; a mismatch would define a different function and leave the declared
// one undefined.
ZEL_SCALAR_PRINTERS(undef, const std::string&, text_of_undef)
ZEL_SCALAR_PRINTERS(int, int32_t, text_of_int)
ZEL_SCALAR_PRINTERS(bint, const mpz_class&, text_of_bint)
ZEL_SCALAR_PRINTERS(bool, bool, text_of_bool)
ZEL_SCALAR_PRINTERS(float, double, text_of_float)
ZEL_SCALAR_PRINTERS(string, const std::string&, text_of_string)
ZEL_SCALAR_PRINTERS(symbol, const std::string&, text_of_symbol)
ZEL_SCALAR_PRINTERS(funct, Fn*, text_of_funct)

#undef ZEL_SCALAR_PRINTERS

}  // namespace zel::Printer_scalar

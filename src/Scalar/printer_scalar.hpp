// Printer_scalar: the printing builtins (pfbval, uprbval, pobval1, upobval1) of the eight
// scalar kinds. Every form prints a scalar the same way and returns the plain undef value.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <string>

#include "Common/format.hpp"
#include "Common/valeur.hpp"

namespace zel::Printer_scalar {

void entry();

// The printed text of each scalar kind, shared by the four builtins.
std::string text_of_undef(const std::string& reason);
std::string text_of_int(int32_t n);
std::string text_of_bint(const mpz_class& n);
std::string text_of_bool(bool b);
std::string text_of_float(double d);
std::string text_of_funct(Fn* f);

// pfbval: 'outBufferF x K.
zel_value _pfbval_outBufferF_undef(Format::Formatter& ff, const std::string& reason);
zel_value _pfbval_outBufferF_int(Format::Formatter& ff, int32_t n);
zel_value _pfbval_outBufferF_bint(Format::Formatter& ff, const mpz_class& n);
zel_value _pfbval_outBufferF_bool(Format::Formatter& ff, bool b);
zel_value _pfbval_outBufferF_float(Format::Formatter& ff, double d);
zel_value _pfbval_outBufferF_string(Format::Formatter& ff, const std::string& s);
zel_value _pfbval_outBufferF_symbol(Format::Formatter& ff, const std::string& s);
zel_value _pfbval_outBufferF_funct(Format::Formatter& ff, Fn* f);

// uprbval: 'outBuffer x K.
zel_value _uprbval_outBuffer_undef(std::string& buf, const std::string& reason);
zel_value _uprbval_outBuffer_int(std::string& buf, int32_t n);
zel_value _uprbval_outBuffer_bint(std::string& buf, const mpz_class& n);
zel_value _uprbval_outBuffer_bool(std::string& buf, bool b);
zel_value _uprbval_outBuffer_float(std::string& buf, double d);
zel_value _uprbval_outBuffer_string(std::string& buf, const std::string& s);
zel_value _uprbval_outBuffer_symbol(std::string& buf, const std::string& s);
zel_value _uprbval_outBuffer_funct(std::string& buf, Fn* f);

// pobval1: 'outBufferF x int x string x string x string x funct x K; the layout arguments
// (indentation, opening, separator, closing, element printer) serve collections only.
zel_value _pobval1_outBufferF_int_string_string_string_funct_undef(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, const std::string& reason);
zel_value _pobval1_outBufferF_int_string_string_string_funct_int(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, int32_t n);
zel_value _pobval1_outBufferF_int_string_string_string_funct_bint(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, const mpz_class& n);
zel_value _pobval1_outBufferF_int_string_string_string_funct_bool(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, bool b);
zel_value _pobval1_outBufferF_int_string_string_string_funct_float(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, double d);
zel_value _pobval1_outBufferF_int_string_string_string_funct_string(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, const std::string& s);
zel_value _pobval1_outBufferF_int_string_string_string_funct_symbol(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, const std::string& s);
zel_value _pobval1_outBufferF_int_string_string_string_funct_funct(
    Format::Formatter& ff, int32_t, const std::string&, const std::string&, const std::string&,
    Fn*, Fn* f);

// upobval1: 'outBuffer x string x string x string x funct x K; the layout arguments serve
// collections only.
zel_value _upobval1_outBuffer_string_string_string_funct_undef(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*,
    const std::string& reason);
zel_value _upobval1_outBuffer_string_string_string_funct_int(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*, int32_t n);
zel_value _upobval1_outBuffer_string_string_string_funct_bint(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*,
    const mpz_class& n);
zel_value _upobval1_outBuffer_string_string_string_funct_bool(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*, bool b);
zel_value _upobval1_outBuffer_string_string_string_funct_float(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*, double d);
zel_value _upobval1_outBuffer_string_string_string_funct_string(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*,
    const std::string& s);
zel_value _upobval1_outBuffer_string_string_string_funct_symbol(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*,
    const std::string& s);
zel_value _upobval1_outBuffer_string_string_string_funct_funct(
    std::string& buf, const std::string&, const std::string&, const std::string&, Fn*, Fn* f);

}  // namespace zel::Printer_scalar

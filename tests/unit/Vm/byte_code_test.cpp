// Tests of the combinator code check, equality and text.
#include "Vm/byte_code.hpp"

#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;
using namespace Byte_code;

combinator_code N(const char* x) { return mk_name(x); }
combinator_code A(const combinator_code& f, const combinator_code& a) { return mk_app(f, a); }
const combinator_code& Cm(code_tag t) { return comb(t); }

TEST(Byte_code, CheckEqualityAndText) {
  ensure_vm();
  int vs = Environnement::index_var("vs");
  // A conditional needs a test and two branches, and an assignment exactly one value.
  // string_of_code does not throw on wrong counts but puts the error and the operands into the
  // text.
  combinator_code bad_if = mk_cupl(op_if(), 0, {mk_value(mk_int(1))});
  EXPECT_EQ(string_of_code(bad_if), "\nERROR: Cupl syntax: [1]\n\n");
  EXPECT_EQ(string_of_code(mk_cupl(op_set(vs), 2, {Cm(code_tag::I), Cm(code_tag::K)})),
            "\nERROR: Cupl syntax: [I/K]\n\n");
  EXPECT_EQ(string_of_code(mk_cupl(op_set(vs), 0, {mk_value(mk_int(3))})), "vs<0> := 3");
  // The number in angle brackets is the count of arguments still awaited before the operation
  // runs.
  EXPECT_EQ(string_of_code(mk_cupl(op_var(vs), 2, {})), "vs<2>");
  EXPECT_EQ(string_of_code(A(Cm(code_tag::S4), mk_abs("x", mk_param("x")))), "(S4 (x)[#x])");

  // Finished code may hold no parameter and no abstraction, at whatever depth: here one sits in an
  // application and one in a step of a sequence.
  EXPECT_FALSE(check_byte_code(A(N("f"), mk_param("x"))));
  EXPECT_FALSE(check_byte_code(mk_cupl(op_fby(), 0, {N("f"), mk_abs("x", N("f"))})));
  EXPECT_TRUE(check_byte_code(mk_cupl(op_fby(), 0, {N("f"), A(Cm(code_tag::K), N("g"))})));

  zel_value one = mk_int(1);
  EXPECT_TRUE(equal_code(A(N("f"), mk_value(one)), A(N("f"), mk_value(one))));
  EXPECT_FALSE(equal_code(A(N("f"), mk_value(one)), A(N("g"), mk_value(one))));
  // The awaited count and the operation take part in equality, not just the slot.
  EXPECT_FALSE(equal_code(mk_cupl(op_var(vs), 1, {}), mk_cupl(op_var(vs), 2, {})));
  EXPECT_FALSE(equal_code(mk_cupl(op_var(vs), 1, {}), mk_cupl(op_set(vs), 1, {})));

  // error_c prints to standard output, not to the error output.
  auto cap = test::capture([&] { error_c(A(N("f"), mk_param("x"))); });
  EXPECT_EQ(cap.out, "\nError: (f #x)\n");
}

}  // namespace
}  // namespace zel

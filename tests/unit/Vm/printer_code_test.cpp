// Tests of the text of combinator code.
#include "Vm/printer_code.hpp"

#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;
using namespace Byte_code;
using Printer_code::string_of_code;

// Compares the text of each kind of code with a table. Malformed operator nodes belong to it too,
// since their error message comes back as the text instead of being raised.
TEST(Printer_code, Codes) {
  ensure_vm();
  // The returned slot is what op_var and op_set take, so the expected texts also check that a slot
  // is turned back into its name, pc_y.
  const int y = bind_impure("pc_y", mk_int(0));
  const combinator_code I = comb(code_tag::I), K = comb(code_tag::K), one = mk_value(mk_int(1)),
                        f = mk_name("f");
  struct Case {
    combinator_code c;
    const char* text;
  };
  const Case cases[] = {
      {I, "I"},
      {K, "K"},
      {comb(code_tag::B), "B"},
      {comb(code_tag::C), "C"},
      {comb(code_tag::S), "S"},
      {comb(code_tag::S4), "S4"},
      {mk_app(mk_app(comb(code_tag::S), I), K), "((S I) K)"},
      {mk_abs("x", mk_param("x")), "(x)[#x]"},
      {f, "f"},
      {one, "1"},
      {mk_cupl(op_var(y), 2, {}), "pc_y<2>"},
      {mk_cupl(op_var(y), 1, {one, f}), "pc_y<1>@(1, f)"},
      {mk_cupl(op_set(y), 0, {one}), "pc_y<0> := 1"},
      {mk_cupl(op_if(), 1, {I, K, f}), "IF<1> I Then K Else f Fi"},
      {mk_cupl(op_fby(), 0, {I, K, f}), "FBY<0> I ; K ; f YBF"},
      {mk_cupl(op_if(), 1, {I, K}), "\nERROR: Cupl syntax: [I/K]\n\n"},
      {mk_cupl(op_set(y), 0, {}), "\nERROR: Cupl syntax: []\n\n"},
      // The identity function.
      {Compile::traduit(Abs({"x"}, Id("x"))), "I"},
  };
  for (const Case& c : cases) EXPECT_EQ(string_of_code(c.c), c.text);
}

TEST(Printer_code, TheFormsAndTheErrorReport) {
  ensure_vm();
  const combinator_code c = mk_app(comb(code_tag::K), mk_value(mk_int(7)));
  // Starts non-empty so that the result "#(K 7)" proves prbcode appends to the buffer.
  std::string buf = "#";
  Printer_code::prbcode(buf, c);
  EXPECT_EQ(buf, "#(K 7)");
  EXPECT_EQ(Valeur::to_string(Printer_code::prscode(c)), "(K 7)");
  combinator_code back;
  auto cap = test::capture([&] {
    back = Printer_code::prcode(c);
    Printer_code::prfcode2(Channel::err(), c);
    Printer_code::error_c(comb(code_tag::I));
  });
  // Compares addresses: prcode must hand back the very node it printed.
  EXPECT_EQ(back.get(), c.get());
  EXPECT_EQ(cap.out, "(K 7)\nError: I\n");
  EXPECT_EQ(cap.err, "(K 7)");
}

}  // namespace
}  // namespace zel

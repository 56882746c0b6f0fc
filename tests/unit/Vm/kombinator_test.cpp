// Tests of the combinator values and the truth test.
#include "Vm/kombinator.hpp"

#include "vm_test_support.hpp"

namespace zel {
namespace {

using namespace vmtest;
using namespace Kombinator;

// Records the order in which test functions are applied.
std::string trail;

zel_value logged(const char* tag, int (*f)(int)) {
  return Valeur::fun_1([tag, f](const zel_value& x) {
    trail += tag;
    return mk_int(f(to_int(x)));
  });
}

TEST(Kombinator, Combinators) {
  ensure_vm();
  zel_value inc = logged("i", [](int x) { return x + 1; });
  zel_value dbl = logged("d", [](int x) { return 2 * x; });
  zel_value sub = int_fn2([](int a, int b) { return a - b; });
  zel_value pos = Valeur::fun_1([](const zel_value& x) { return Valeur::mk_bool(to_int(x) > 0); });
  // p x y is a function: z -> 100 x + 10 y + z.
  zel_value p3 = Valeur::fun_2([](const zel_value& x, const zel_value& y) {
    int base = 100 * to_int(x) + 10 * to_int(y);
    return Valeur::fun_1([base](const zel_value& z) { return mk_int(base + to_int(z)); });
  });
  zel_value addxy = int_fn2([](int a, int b) { return a + b; });
  struct Case {
    const char* what;
    zel_value comb;
    std::vector<zel_value> args;
    int result;
    const char* order;
  };
  const Case cases[] = {
      {"I", I_comb, {mk_int(5)}, 5, ""},
      {"K", K_comb, {mk_int(1), dbl}, 1, ""},
      {"B", B_comb, {inc, dbl, mk_int(3)}, 7, "di"},
      {"C", C_comb, {sub, mk_int(1), mk_int(5)}, 4, ""},
      {"S", S_comb, {addxy, dbl, mk_int(3)}, 9, "d"},
      {"S4", S4_comb, {addxy, inc, dbl, mk_int(3)}, 10, "id"},
      {"IF then", IF_comb, {pos, inc, dbl, mk_int(3)}, 4, "i"},
      {"IF else", IF_comb, {pos, inc, dbl, mk_int(-3)}, -6, "d"},
      {"S4_S", S4_S_comb, {p3, addxy, mk_int(1), mk_int(2)}, 123, ""},
      {"B_K", B_K_comb, {inc, mk_int(4), mk_int(99)}, 5, "i"},
  };
  for (const auto& c : cases) {
    trail.clear();
    EXPECT_EQ(to_int(call(c.comb, c.args)), c.result) << c.what;
    EXPECT_EQ(trail, c.order) << c.what;
  }
  EXPECT_EQ(of_tag(code_tag::S4).raw(), S4_comb.raw());
  EXPECT_EQ(of_tag(code_tag::I).raw(), I_comb.raw());
}

TEST(Kombinator, ArgumentsToApplyAreConvertedOnArrival) {
  ensure_vm();
  zel_value inc = Valeur::fun_1([](const zel_value& x) { return mk_int(to_int(x) + 1); });
  struct Case {
    const char* what;
    zel_value comb;
    std::vector<zel_value> args;  // the last one is not a function and fails at once
  };
  const Case cases[] = {
      {"B p", B_comb, {mk_int(3)}},       {"B q", B_comb, {inc, mk_int(3)}},
      {"C p", C_comb, {mk_int(3)}},       {"S q", S_comb, {inc, mk_int(3)}},
      {"S4 r", S4_comb, {inc, inc, mk_int(3)}}, {"IF b", IF_comb, {inc, inc, mk_int(3)}},
      {"S4_S p", S4_S_comb, {mk_int(3)}}, {"B_K p", B_K_comb, {mk_int(3)}},
  };
  for (const auto& c : cases) {
    std::string msg;
    auto cap = test::capture([&] { msg = error_of([&] { call(c.comb, c.args); }); });
    EXPECT_EQ(msg.rfind("Error: expect a funct and got :", 0), 0u) << c.what << ": " << msg;
  }
  // The result of p x in C must be a function when it is applied.
  std::string msg;
  test::capture([&] { msg = error_of([&] { call(C_comb, {inc, mk_int(1), mk_int(2)}); }); });
  EXPECT_EQ(msg.rfind("Error: expect a funct and got :", 0), 0u);
  // Arguments that are not applied may be anything.
  EXPECT_EQ(to_int(call(C_comb, {Valeur::fun_2([](const zel_value& a, const zel_value& b) {
                                   return mk_int(to_int(a) * to_int(b));
                                 }),
                                 mk_int(6), mk_int(7)})),
            42);
}

TEST(Kombinator, Truth) {
  ensure_vm();
  EXPECT_TRUE(truth(Valeur::v_true));
  EXPECT_FALSE(truth(Valeur::v_false));
  EXPECT_TRUE(truth(mk_int(5)));
  EXPECT_FALSE(truth(mk_int(0)));
  // A kind without a truth row: the dispatch failure, as a language error.
  params_guard g;
  Global::silent_error = true;
  zel_value graph = Valeur::mk_collection(Kind::Grf, make_ref<Payload>(), nullptr);
  EXPECT_EQ(error_of([&] { truth(graph); }),
            "Error: dispatch function val2bool, case: grf: not defined.");
  // With the error handler in charge, its answer is not the bool true: false.
  Global::abort_on_error = false;
  Valeur::current_error_handler = Valeur::fun_1([](const zel_value&) { return mk_int(1); });
  EXPECT_FALSE(truth(graph));
}

}  // namespace
}  // namespace zel

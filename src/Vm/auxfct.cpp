// Auxfct: truth, assertions, the 'while loop, equivalence classes, the float power and the
// arbitrary-precision counting functions.
//
// The factorial memo holds n! for every n asked of `fact_big_int`, and only those: the
// binomials are computed by products, never from factorials, so that counting over large
// numbers does not fill the table with every smaller factorial.
#include "Vm/auxfct.hpp"

#include <cmath>

#include "Common/bignum.hpp"
#include "Common/channel.hpp"
#include "Libs/hash.hpp"
#include "dispatch_sig.hpp"

namespace zel::Auxfct {

namespace {
Hash::Table<long, mpz_class>* fact_memo = nullptr;
zel_value empty_while;
zel_value dummy_arg;

const char* const non_boolean = "Error: internal: bool_from_val: got a non boolean value !!!";

// p as a host integer, or the language error of the counting functions.
long to_host_int(const mpz_class& p) {
  if (!p.fits_slong_p())
    throw Global::Erreur("AUXFCT: could not convert " + p.get_str(10) + " to int");
  return p.get_si();
}

// Refuses a result of more bits than the big-integer facade allows (the library would abort
// the process); `log2_bound` is an upper bound of the result's binary logarithm.
void check_size(double log2_bound) {
  if (log2_bound > static_cast<double>(Bignum::max_result_bits))
    throw Global::Erreur("AUXFCT: result too large");
}

// Upper bound of log2 C(n, k) for 0 < k <= n: k log2(e n / k).
double log2_binomial_bound(const mpz_class& n, unsigned long k) {
  double kd = static_cast<double>(k);
  return kd * (static_cast<double>(mpz_sizeinbase(n.get_mpz_t(), 2)) - std::log2(kd) + 1.5);
}
}  // namespace

void entry() {
  delete fact_memo;
  fact_memo = new Hash::Table<long, mpz_class>(50000);
  empty_while = Valeur::mk_undef("empty while");
  dummy_arg = Valeur::mk_undef("dummy arg for frozen expression in while");
}

bool bool_from_val(const zel_value& v) {
  zel_value r = Dispatch_sig::val2bool(v);
  if (Valeur::is_bool(r)) return Valeur::to_bool(r);
  Channel::err().write(std::string(non_boolean) + "\ngot:\t" + Valeur::value_text(v) +
                       "\n\tcompute:\t" + Valeur::value_text(r) + "\n");
  throw Failure(non_boolean);
}

zel_value not_val(const zel_value& v) {
  zel_value r = Dispatch_sig::val2bool(v);
  return Valeur::is_bool(r) && Valeur::to_bool(r) ? Valeur::v_false : Valeur::v_true;
}

zel_value assertion(const zel_value& e, const zel_value& v) {
  if (bool_from_val(v)) return v;
  Channel& out = Channel::out();
  out.write("\n\n" + std::string(60, '#') + "\nAssertion failed:\n\t" + Valeur::value_text(e) +
            "\n\t= " + Valeur::value_text(v) + "\n\n");
  out.flush();
  throw Global::ZelAssertionFailed();
}

zel_value _whilezel_funct_funct(Fn* cond, Fn* body) {
  zel_value result = empty_while;
  while (bool_from_val(cond->apply(dummy_arg))) {
    Global::poll_interrupt();
    result = body->apply(dummy_arg);
  }
  return result;
}

zel_value _test_bool_bool(bool a, bool b) { return Valeur::mk_bool(a == b ? !a : b); }

void update_equivalence(Fn* f, const zel_value& x, std::vector<equivalence_class>& classes) {
  for (equivalence_class& c : classes) {
    if (bool_from_val(Valeur::app_2(f, c.representative, x))) {
      c.members.push_front(x);
      return;
    }
  }
  classes.push_back({x, {x}});
}

double puissance(double a, double b) {
  double e = std::log(a) * b;  // rounded to double before the exponential
  return std::exp(e);
}

mpz_class fact_big_int(const mpz_class& n) {
  long k = to_host_int(n);
  if (const mpz_class* known = fact_memo->find_ptr(k)) return *known;
  mpz_class r = 1;
  if (k > 1) {
    check_size(static_cast<double>(k) * std::log2(static_cast<double>(k)));
    mpz_fac_ui(r.get_mpz_t(), static_cast<unsigned long>(k));
  }
  fact_memo->add(k, r);
  return r;
}

mpz_class good_cnp_big_int(const mpz_class& n, const mpz_class& p) {
  if (sgn(p) < 0 || p > n) return 0;
  mpz_class q = n - p;
  long k = to_host_int(q < p ? q : p);  // the smaller of p and n - p: the fewer factors
  if (k > 0) check_size(log2_binomial_bound(n, static_cast<unsigned long>(k)));
  mpz_class r;
  mpz_bin_ui(r.get_mpz_t(), n.get_mpz_t(), static_cast<unsigned long>(k));
  return r;
}

mpz_class good_anp_big_int(const mpz_class& n, const mpz_class& p) {
  if (sgn(p) < 0 || p > n) return 0;
  long k = to_host_int(p);
  // n! / (n - p)! = C(n, p) * p!
  mpz_class c = good_cnp_big_int(n, p), f;
  if (k > 1) check_size(static_cast<double>(k) * std::log2(static_cast<double>(k)));
  mpz_fac_ui(f.get_mpz_t(), static_cast<unsigned long>(k));
  return c * f;
}

mpz_class cnp_big_int(const mpz_class& n, const mpz_class& p) {
  long k = to_host_int(p);
  if (k <= 0) return 1;
  // n (n-1) ... (n-k+1) / k!: 0 when 0 <= n < k; for a negative n, up to its sign, the
  // binomial of |n| + k - 1 and k. The library computes both.
  if (sgn(n) >= 0) {
    if (n < k) return 0;
    mpz_class rest = n - k;
    unsigned long fewer = rest < k ? rest.get_ui() : static_cast<unsigned long>(k);
    if (fewer > 0) check_size(log2_binomial_bound(n, fewer));
  } else {
    check_size(log2_binomial_bound(mpz_class(abs(n) + k), static_cast<unsigned long>(k)));
  }
  mpz_class r;
  mpz_bin_ui(r.get_mpz_t(), n.get_mpz_t(), static_cast<unsigned long>(k));
  return r;
}

int memo_size() { return fact_memo ? fact_memo->size() : 0; }

}  // namespace zel::Auxfct

// Gsl_random: the random-value layer over GSL.
#include "Libs/gsl_random.hpp"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_qrng.h>
#include <gsl/gsl_rng.h>

#include <cctype>
#include <type_traits>

#include "Common/channel.hpp"
#include "Common/rc.hpp"
#include "Libs/hash.hpp"

namespace zel::Gsl_random {

namespace {

// Wraps GSL's random generators so that errors reported to its C handler surface as C++
// exceptions. entry installs the handler, then builds the shared pseudo-random generator and an
// empty table of quasi-random ones; drawing numbers and make depend on both being there. make
// stores a new generator under the next index, and init, get, sample, name and dimension find it
// again through entry_at. A call wrapped in checked starts with a cleared error record and throws
// whatever the handler recorded meanwhile.
struct QrngEntry : RcObj {
  gsl_qrng* q;
  std::vector<double> point;
  QrngEntry(gsl_qrng* g, int dim) : q(g), point(static_cast<size_t>(dim), 0.0) {}
  // The entry owns q, so the generator is freed together with its point buffer.
  ~QrngEntry() override { gsl_qrng_free(q); }
};

gsl_rng* shared = nullptr;
Hash::Table<int, Ref<QrngEntry>>* table = nullptr;
int next_index = 0;

// GSL calls its handler from C code, which must not be unwound through; the handler records
// the error and every call of this layer raises it once GSL has returned.
bool has_pending = false;
int pending_errno = 0;
std::string pending_reason;

void on_gsl_error(const char* reason, const char* /*file*/, int /*line*/, int gsl_errno) {
  if (has_pending) return;  // the first error of a call is the one reported
  has_pending = true;
  pending_errno = gsl_errno;
  pending_reason = reason ? reason : "";
}

void raise_pending() {
  if (!has_pending) return;
  // Cleared before the throw, so a later raise_pending does not report the same error again.
  has_pending = false;
  throw Gsl_error(pending_errno, pending_reason);
}

// Runs one GSL call and raises the error it reported, if any.
template <class F>
auto checked(F f) {
  // Drops an error left by a GSL call made outside checked, which would otherwise be blamed on
  // this one.
  has_pending = false;
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    raise_pending();
  } else {
    // The result is held back until the error check, so a null pointer from a failed allocation
    // never reaches the caller.
    auto r = f();
    raise_pending();
    return r;
  }
}

gsl_rng* generator() {
  if (!shared) throw Failure("internal error: Gsl_random used before its initialisation");
  return shared;
}

QrngEntry& entry_at(int i) {
  // Before entry has run there is no table, and the index counts as unknown.
  const Ref<QrngEntry>* e = table ? table->find_ptr(i) : nullptr;
  if (!e) throw Not_found();
  return **e;
}

}  // namespace

Gsl_error::Gsl_error(int err, std::string why)
    : Global::Erreur("GSL error " + std::to_string(err) + " (" + gsl_strerror(err) + "): " + why),
      gsl_errno(err),
      reason(std::move(why)) {}

void entry() {
  Global::register_version("$RCSfile: gsl_random.cpp,v $", "$Revision: 1.1 $",
                           "$Date: 2005-03-07 17:24:52 $");
  Channel::out().write("(* loading and initialisation of GSL funs into user space ... ");
  Channel::out().flush();
  // Must precede the GSL calls below, since GSL's default handler aborts the program.
  gsl_set_error_handler(&on_gsl_error);
  try {
    checked([] { gsl_rng_env_setup(); });  // reads GSL_RNG_TYPE and GSL_RNG_SEED
  } catch (const Gsl_error& e) {
    // An unknown GSL_RNG_TYPE (GSL has listed the known ones): GSL's default type instead.
    Channel::err().write("Warning: " + e.msg + "; the default generator is used\n");
    gsl_rng_default = gsl_rng_mt19937;
  }
  if (shared) gsl_rng_free(shared);
  shared = checked([] { return gsl_rng_alloc(gsl_rng_default); });
  delete table;
  table = new Hash::Table<int, Ref<QrngEntry>>(11);
  // Numbering restarts with the new table, so indices from before a repeated entry call no longer
  // name their old generators.
  next_index = 0;
  Channel::out().write("done *)\n");
}

std::string rng_name() { return gsl_rng_name(generator()); }
unsigned long rng_default_seed() { return gsl_rng_default_seed; }
void rng_set_default_seed(unsigned long s) { gsl_rng_default_seed = s; }
void rng_seed(unsigned long s) {
  gsl_rng* r = generator();
  checked([&] { gsl_rng_set(r, s); });
}
unsigned long rng_min() { return gsl_rng_min(generator()); }
unsigned long rng_max() { return gsl_rng_max(generator()); }
unsigned long rng_get() {
  gsl_rng* r = generator();
  return checked([&] { return gsl_rng_get(r); });
}
double rng_uniform() {
  gsl_rng* r = generator();
  return checked([&] { return gsl_rng_uniform(r); });
}
double rng_uniformpos() {
  gsl_rng* r = generator();
  return checked([&] { return gsl_rng_uniform_pos(r); });
}
unsigned long rng_uniform_int(unsigned long n) {
  gsl_rng* r = generator();
  return checked([&] { return gsl_rng_uniform_int(r, n); });
}

int make(const std::string& name, int dim) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const gsl_qrng_type* type;
  // The dimension is tested before its cast to unsigned, so zero and negative values end in
  // Not_found. For example, "sobol" with 13 is accepted, while "niederreiter2" with 13 is not.
  if (upper == "NIEDERREITER2" && dim >= 1 && dim <= 12)
    type = gsl_qrng_niederreiter_2;
  else if (upper == "SOBOL" && dim >= 1 && dim <= 40)
    type = gsl_qrng_sobol;
  else
    throw Not_found();
  gsl_qrng* q = checked([&] { return gsl_qrng_alloc(type, static_cast<unsigned>(dim)); });
  if (!table) throw Failure("internal error: Gsl_random used before its initialisation");
  const int index = next_index++;
  table->add(index, make_ref<QrngEntry>(q, dim));
  return index;
}

void init(int i) {
  QrngEntry& e = entry_at(i);
  checked([&] { gsl_qrng_init(e.q); });
}

const std::vector<double>& get(int i) {
  QrngEntry& e = entry_at(i);
  checked([&] { return gsl_qrng_get(e.q, e.point.data()); });
  return e.point;
}

std::vector<double> sample(int i) {
  QrngEntry& e = entry_at(i);
  std::vector<double> p(e.point.size(), 0.0);
  // Advances the same sequence as get but leaves the entry's buffer alone: after one get on a
  // fresh entry, sample yields the second point.
  checked([&] { return gsl_qrng_get(e.q, p.data()); });
  return p;
}

std::string name(int i) { return gsl_qrng_name(entry_at(i).q); }
int dimension(int i) { return static_cast<int>(entry_at(i).point.size()); }

}  // namespace zel::Gsl_random

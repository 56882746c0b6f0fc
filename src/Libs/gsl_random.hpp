// Gsl_random: the random-value layer over GSL: one shared pseudo-random generator and a table
// of quasi-random generators designated by small integer indices.
//
// Quasi-random entries are numbered 0, 1, 2, ... in order of creation and never removed; each
// owns a point buffer of `dimension` doubles that every `get` of that entry overwrites.
#pragma once

#include <string>
#include <vector>

#include "Common/global.hpp"

namespace zel::Gsl_random {

// A GSL error met inside this layer (GSL's error number and reason travel with it).
struct Gsl_error : Global::Erreur {
  int gsl_errno;
  std::string reason;
  Gsl_error(int err, std::string why);
};

// Prints the start-up line, installs the error handler, makes the shared generator from GSL's
// environment set-up and an empty quasi-random table.
void entry();

// The shared generator.
std::string rng_name();
unsigned long rng_default_seed();
// Stores s into GSL's default seed (for generators GSL makes afterwards).
void rng_set_default_seed(unsigned long s);
// Re-seeds the shared generator with s.
void rng_seed(unsigned long s);
unsigned long rng_min();
unsigned long rng_max();
unsigned long rng_get();
double rng_uniform();
double rng_uniformpos();
// An integer in 0..n-1; n must be in 1..rng_max()-rng_min() (else Gsl_error).
unsigned long rng_uniform_int(unsigned long n);

// Quasi-random generators: an unknown name, a dimension out of range or an unknown index raise
// Not_found.
int make(const std::string& name, int dim);
void init(int i);
// Writes the next point into the entry's buffer and returns that buffer.
const std::vector<double>& get(int i);
// The next point, in a new array.
std::vector<double> sample(int i);
std::string name(int i);
int dimension(int i);

}  // namespace zel::Gsl_random

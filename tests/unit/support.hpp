// Shared set-up of the unit tests: the start-up of every unit and stream capture.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Syntax/startup.hpp"

namespace zel::test {

// Runs every unit's initialiser once per test process.
inline void init_units() {
  static bool done = false;
  if (!done) {
    done = true;
    testing::internal::CaptureStdout();
    Startup::initialise_units();
    Channel::out().flush();
    testing::internal::GetCapturedStdout();
  }
}

struct Captured {
  std::string out, err;
};

// Runs f with standard output and standard error captured.
template <class F>
Captured capture(F f) {
  Channel::flush_all();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  Channel::flush_all();
  std::fflush(stdout);
  std::fflush(stderr);
  Captured c;
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}

// The message of the language error f raises ("" when it raises none).
template <class F>
std::string error_of(F f) {
  try {
    f();
  } catch (const Global::Erreur& e) {
    return e.msg;
  }
  return "";
}

}  // namespace zel::test

// Tests of the digest table of the version listing.
#include "Syntax/checksum.hpp"

#include <gtest/gtest.h>

#include "../support.hpp"
#include "Common/global.hpp"

namespace zel {
namespace {

TEST(Checksum, EveryRegisteredFileHasADigest) {
  test::init_units();
  for (const auto& e : Global::version_table()) {
    std::string d = Checksum::lookup(e.file);
    EXPECT_EQ(d.size(), 32u) << e.file;
    // npos means that no character fell outside the set, so an upper-case digit would fail too.
    EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos) << e.file;
  }
}

TEST(Checksum, UnknownFileIsAnInternalFailure) {
  test::init_units();
  auto c = test::capture([] {
    try {
      Checksum::lookup("no_such_file.cpp");
      // Reached only if lookup returns instead of throwing.
      ADD_FAILURE();
    } catch (const Failure& f) {
      EXPECT_EQ(f.text, "CHECKSUM");
    }
  });
  // The message goes to the error stream in addition to the exception, which is caught inside the
  // lambda so that the capture can finish.
  EXPECT_EQ(c.err, "Checksum finding error on no_such_file.cpp\n");
}

}  // namespace
}  // namespace zel

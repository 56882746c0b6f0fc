// Tests of the temporary-file primitive.
#include "System/stub_unix.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/global.hpp"

namespace zel {
namespace {

// Both calls get the same template while the first file still exists, so the second must choose
// another name. Only the last six characters may change.
TEST(StubUnix, MakesDistinctOpenFilesFromTheTemplate) {
  std::string templ = testing::TempDir() + "/tempXXXXXX";
  auto [a, fd_a] = Stub_unix::unix_mkstemp(templ);
  auto [b, fd_b] = Stub_unix::unix_mkstemp(templ);
  EXPECT_EQ(a.size(), templ.size());
  EXPECT_EQ(a.substr(0, templ.size() - 6), templ.substr(0, templ.size() - 6));
  EXPECT_EQ(a.find("XXXXXX"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_EQ(write(fd_a, "x", 1), 1);
  struct stat st;
  // Writing through the descriptor and finding the byte through the path shows that both lead to
  // the same file.
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1);
  close(fd_a);
  close(fd_b);
  unlink(a.c_str());
  unlink(b.c_str());
}

TEST(StubUnix, FailuresAreHostFailures) {
  // The failures are a template without the six X, a missing directory and an embedded NUL. The
  // length 13 (2 + 1 + 10) keeps the characters after the NUL, which would otherwise be cut off.
  for (std::string templ : {testing::TempDir() + "/noXs", std::string("/nonexistent-dir/tempXXXXXX"),
                            testing::TempDir() + std::string("/a\0tempXXXXXX", 13)}) {
    SCOPED_TRACE(templ);
    try {
      Stub_unix::unix_mkstemp(templ);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.text, "stub_unix : mkstemp error on mkstemp call");
    }
  }
}

}  // namespace
}  // namespace zel

// Tests of starting programs directly: what is reported when a program cannot be started.
#include "System/process.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include "Common/global.hpp"

namespace zel {
namespace {

TEST(Process, ProgramsThatCannotStartAreReported) {
  std::string text = testing::TempDir() + "/zel_not_a_program";
  std::ofstream(text) << "data\n";
  // Mode 0644 has no execute bit at all, which makes the start fail even for root.
  chmod(text.c_str(), 0644);
  struct Case {
    std::vector<std::string> argv;
    const char* message;
  } cases[] = {
      {{"/nonexistent/program"}, "No such file or directory"},
      {{text}, "Permission denied"},
      {{}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      // An empty argv must be reported like a missing program. ADD_FAILURE does not leave the
      // test, so the remaining cases and the removal of the file still run.
      Process::spawn(c.argv, -1, -1, true);
      ADD_FAILURE() << "started";
    } catch (const Sys_error& e) {
      EXPECT_EQ(e.text, c.message);
    }
  }
  std::remove(text.c_str());
}

TEST(Process, WaitGivesTheExitStatus) {
  pid_t pid = Process::spawn({"/bin/sh", "-c", "exit 5"}, -1, -1, false);
  // This is the raw wait status, so WIFEXITED has to hold before WEXITSTATUS means anything.
  int status = Process::wait(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

}  // namespace
}  // namespace zel

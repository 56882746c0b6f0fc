// Process: starting programs directly (no shell in between) and waiting for them.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/channel.hpp"

namespace zel::Process {

// Runs argv[0] with the arguments argv, without a shell, so that blanks or shell characters in
// the path or the arguments are never interpreted. `child_stdin` and `child_stdout` become the
// child's standard input and output (-1: inherited). With `script_fallback`, a file the system
// does not execute as a program (no interpreter line) is run as a script by /bin/sh. Every
// output channel is flushed first. Throws Sys_error with the system's message when the
// program cannot be started (the child has then already been waited for).
pid_t spawn(const std::vector<std::string>& argv, int child_stdin, int child_stdout,
            bool script_fallback);

// Waits for the child and returns its wait status (interrupted waits are resumed). With
// `report_stop`, a child that stops also ends the wait, with a stopped status.
int wait(pid_t pid, bool report_stop = false);

// A channel on a pipe to the standard input (Out) or from the standard output (In) of the
// program at `path`, run as `spawn` does with the script fallback.
std::shared_ptr<Channel> open_pipe(const std::string& path, Channel::Direction dir);

// While alive, a write on a pipe whose reader has gone fails with EPIPE instead of ending the
// process. Programs started meanwhile still get the default behaviour.
class BrokenPipeScope {
 public:
  BrokenPipeScope();
  ~BrokenPipeScope();
  BrokenPipeScope(const BrokenPipeScope&) = delete;
  BrokenPipeScope& operator=(const BrokenPipeScope&) = delete;

 private:
  struct sigaction saved_;
};

}  // namespace zel::Process

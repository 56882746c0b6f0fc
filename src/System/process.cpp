// Process: starting programs directly (no shell in between) and waiting for them.
#include "System/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Common/global.hpp"

namespace zel::Process {

namespace {

void close_quietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Reads the errno a failed child reported through its close-on-exec pipe; 0 when the pipe
// closed empty, that is when the exec succeeded.
int child_exec_error(int fd) {
  int err = 0;
  ssize_t got;
  do {
    got = ::read(fd, &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof err) ? err : 0;
}

void on_sigpipe(int) {}

}  // namespace

pid_t spawn(const std::vector<std::string>& argv, int child_stdin, int child_stdout,
            bool script_fallback) {
  if (argv.empty() || argv[0].empty()) throw Sys_error(std::strerror(ENOENT));
  // Everything the child needs is built before the fork: it only calls async-signal-safe
  // functions.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string script = argv[0][0] == '/' ? argv[0] : "./" + argv[0];  // never read as an option
  char sh_name[] = "sh";
  char* sh_args[] = {sh_name, script.data(), nullptr};

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw Sys_error(std::strerror(errno));
  Channel::flush_all();
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close_quietly(report[0]);
    close_quietly(report[1]);
    throw Sys_error(std::strerror(e));
  }
  if (pid == 0) {
    // dup2 clears close-on-exec on the copy; a descriptor already in place keeps its own.
    if (child_stdin == STDIN_FILENO) fcntl(STDIN_FILENO, F_SETFD, 0);
    else if (child_stdin >= 0) dup2(child_stdin, STDIN_FILENO);
    if (child_stdout == STDOUT_FILENO) fcntl(STDOUT_FILENO, F_SETFD, 0);
    else if (child_stdout >= 0) dup2(child_stdout, STDOUT_FILENO);
    execv(args[0], args.data());
    int e = errno;
    if (e == ENOEXEC && script_fallback) {
      execv("/bin/sh", sh_args);
      e = errno;
    }
    ssize_t ignored = ::write(report[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  close_quietly(report[1]);
  int e = child_exec_error(report[0]);
  close_quietly(report[0]);
  if (e != 0) {
    wait(pid);
    throw Sys_error(std::strerror(e));
  }
  return pid;
}

int wait(pid_t pid, bool report_stop) {
  int status = 0;
  while (waitpid(pid, &status, report_stop ? WUNTRACED : 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

std::shared_ptr<Channel> open_pipe(const std::string& path, Channel::Direction dir) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw Sys_error(std::strerror(errno));
  bool in = dir == Channel::Direction::In;
  int mine = in ? fds[0] : fds[1], theirs = in ? fds[1] : fds[0];
  pid_t pid;
  try {
    pid = spawn({path}, in ? -1 : theirs, in ? theirs : -1, true);
  } catch (...) {
    close_quietly(mine);
    close_quietly(theirs);
    throw;
  }
  close_quietly(theirs);
  FILE* f = fdopen(mine, in ? "r" : "w");
  if (!f) {
    int e = errno;
    close_quietly(mine);
    wait(pid);
    throw Sys_error(std::strerror(e));
  }
  return Channel::adopt(f, dir, Channel::Origin::Process, pid);
}

BrokenPipeScope::BrokenPipeScope() {
  // A handler rather than SIG_IGN: an ignored signal would stay ignored in started programs.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_sigpipe;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &sa, &saved_);
}

BrokenPipeScope::~BrokenPipeScope() { sigaction(SIGPIPE, &saved_, nullptr); }

}  // namespace zel::Process

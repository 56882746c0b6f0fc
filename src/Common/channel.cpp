// Channel: one abstraction for the standard streams, files and process pipes.
#include "Common/channel.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Common/global.hpp"

namespace zel {

namespace {
// Holds plain pointers and owns nothing, so a channel must remove itself before it dies. Being a
// local static, the list exists by the time the first channel registers.
std::vector<Channel*>& registry() {
  static std::vector<Channel*> r;
  return r;
}
}  // namespace

Channel::Channel(FILE* f, Direction dir, Origin origin, pid_t pid)
    : file_(f), dir_(dir), origin_(origin), pid_(pid) {
  if (dir_ == Direction::Out) registry().push_back(this);
}

Channel::~Channel() {
  // Standard streams are left open here; for a process channel this close blocks until waitpid
  // returns, and the status is dropped.
  if (origin_ != Origin::Standard && file_) close();
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Channel& Channel::out() {
  // Created on first call and never deleted, so the reference stays valid; flush_all reaches
  // stdout only once this has run.
  static Channel* c = new Channel(stdout, Direction::Out, Origin::Standard, -1);
  return *c;
}
Channel& Channel::err() {
  static Channel* c = new Channel(stderr, Direction::Out, Origin::Standard, -1);
  return *c;
}
Channel& Channel::in() {
  static Channel* c = new Channel(stdin, Direction::In, Origin::Standard, -1);
  return *c;
}

std::shared_ptr<Channel> Channel::adopt(FILE* f, Direction dir, Origin origin, pid_t pid) {
  return std::shared_ptr<Channel>(new Channel(f, dir, origin, pid));
}

std::shared_ptr<Channel> Channel::open_file(const std::string& path, Direction dir, bool append) {
  const char* mode = dir == Direction::In ? "re" : (append ? "ae" : "we");  // close on exec
  FILE* f = std::fopen(path.c_str(), mode);
  if (!f) throw Sys_error(path + ": " + std::strerror(errno));
  return adopt(f, dir, Origin::File);
}

void Channel::write(std::string_view s) {
  if (file_) std::fwrite(s.data(), 1, s.size(), file_);
}
void Channel::put(char c) {
  if (file_) std::fputc(c, file_);
}
void Channel::printf(const char* fmt, ...) {
  if (!file_) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(file_, fmt, ap);
  va_end(ap);
}
void Channel::flush() {
  // The direction test matters because fflush on an input stream is undefined in standard C.
  if (file_ && dir_ == Direction::Out) std::fflush(file_);
}

int Channel::get_char() { return file_ ? std::fgetc(file_) : -1; }

bool Channel::get_line(std::string& line) {
  line.clear();
  if (!file_) return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(file_)) != EOF) {
    // Tells an empty line from end of input: "a\n\nb" yields "a", "", "b", then false.
    any = true;
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return any;
}

int Channel::close() {
  if (!file_) return 0;
  if (origin_ == Origin::Standard) {
    flush();
    return 0;
  }
  // Closing comes before waiting: a child reading from the pipe needs end of input to finish, and
  // waiting first could block forever.
  std::fclose(file_);
  file_ = nullptr;
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  int status = 0;
  if (origin_ == Origin::Process && pid_ > 0) {
    // Retries only when a signal interrupts the wait; on another error status stays 0.
    while (waitpid(pid_, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
  }
  return status;
}

void Channel::flush_all() {
  for (Channel* c : registry()) c->flush();
}

std::string vsprintf_string(const char* fmt, va_list ap) {
  // Measuring consumes a va_list, so the first pass uses a copy. For "%d" with 42 it returns 2,
  // and the second pass gets room for 3 bytes including the terminator.
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap2);
  va_end(ap2);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), n + 1, fmt, ap);
  return s;
}

std::string sprintf_string(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vsprintf_string(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace zel

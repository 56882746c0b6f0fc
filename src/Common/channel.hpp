// Channel: one abstraction for the standard streams, files and process pipes.
//
// Every open output channel is in the flush registry, so "flush every output channel" reaches
// them all; a channel leaves the registry when it is closed.
#pragma once

#include <sys/types.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class Channel {
 public:
  enum class Direction { In, Out };
  enum class Origin { Standard, File, Process };

  static Channel& out();
  static Channel& err();
  static Channel& in();

  // Opens a file; throws Sys_error with the system's message when that fails.
  static std::shared_ptr<Channel> open_file(const std::string& path, Direction dir, bool append = false);
  // A channel over an already open stream (taken over: closed with the channel).
  static std::shared_ptr<Channel> adopt(FILE* f, Direction dir, Origin origin, pid_t pid = -1);

  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void write(std::string_view s);
  void put(char c);
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void flush();

  // Reading: -1 at end of input.
  int get_char();
  // A line without its newline; false at end of input (nothing read).
  bool get_line(std::string& line);

  // Closes the channel. For a process, waits for it and returns its wait status; else 0.
  int close();
  bool is_open() const { return file_ != nullptr; }
  Direction direction() const { return dir_; }
  Origin origin() const { return origin_; }
  FILE* file() const { return file_; }
  pid_t pid() const { return pid_; }

  static void flush_all();

 private:
  Channel(FILE* f, Direction dir, Origin origin, pid_t pid);
  FILE* file_;
  Direction dir_;
  Origin origin_;
  pid_t pid_;
};

// Formats like printf into a string.
std::string sprintf_string(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vsprintf_string(const char* fmt, va_list ap);

}  // namespace zel

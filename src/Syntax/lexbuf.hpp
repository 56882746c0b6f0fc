// LexBuf: a character buffer for the lexer over one of three sources (a refill function,
// a channel, a string).
//
// Once a source reports its end (a refill of 0 characters), the buffer stays at its end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zel {

class Channel;

class LexBuf {
 public:
  // Fills at most n characters into buf and returns how many; 0 means the end.
  using Refill = std::function<size_t(char* buf, size_t n)>;
  static constexpr size_t request_size = 1024;

  static std::unique_ptr<LexBuf> from_function(Refill refill);
  static std::unique_ptr<LexBuf> from_channel(Channel& ch);
  static std::unique_ptr<LexBuf> from_string(std::string text);

  // The next character, or -1 at the end of the input.
  int next_char() {
    if (pos_ < buf_.size()) return static_cast<unsigned char>(buf_[pos_++]);
    return refill_and_next();
  }
  // The character next_char() would return, without consuming it.
  int peek_char() {
    int c = next_char();
    if (c >= 0) --pos_;
    return c;
  }
  bool at_end() const { return eof_ && pos_ >= buf_.size(); }
  // Position of the next character from the start of the input.
  size_t offset() const { return consumed_ + pos_; }
  // A number no other buffer of the run has (buffers may reuse an address).
  uint64_t id() const { return id_; }

 private:
  explicit LexBuf(Refill r) : refill_(std::move(r)), id_(++last_id_) {}
  static inline uint64_t last_id_ = 0;
  int refill_and_next();
  Refill refill_;
  std::string buf_;
  size_t pos_ = 0;
  size_t consumed_ = 0;
  bool eof_ = false;
  uint64_t id_;
};

}  // namespace zel

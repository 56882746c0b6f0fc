// LexBuf: a character buffer for the lexer over a refill function, a channel or a string.
#include "Syntax/lexbuf.hpp"

#include "Common/channel.hpp"

namespace zel {

// Feeds the lexer from three sources through one buffer: a channel is wrapped as a refill
// function, while a string is stored whole. refill_and_next takes over when the buffer is used up.
std::unique_ptr<LexBuf> LexBuf::from_function(Refill refill) {
  return std::unique_ptr<LexBuf>(new LexBuf(std::move(refill)));
}

std::unique_ptr<LexBuf> LexBuf::from_channel(Channel& ch) {
  return from_function([&ch](char* buf, size_t n) -> size_t {
    size_t i = 0;
    while (i < n) {
      int c = ch.get_char();
      if (c < 0) break;
      buf[i++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    return i;
  });
}

std::unique_ptr<LexBuf> LexBuf::from_string(std::string text) {
  auto lb = std::unique_ptr<LexBuf>(new LexBuf(nullptr));
  lb->buf_ = std::move(text);
  // Rules out a refill; the text is still served from buf_.
  lb->eof_ = true;
  return lb;
}

int LexBuf::refill_and_next() {
  if (eof_ || !refill_) {
    eof_ = true;
    return -1;
  }
  // Added before the old contents are overwritten, so offset() keeps counting from the start.
  consumed_ += buf_.size();
  buf_.assign(request_size, '\0');
  pos_ = 0;
  size_t n = refill_(buf_.data(), request_size);
  buf_.resize(n);
  if (n == 0) {
    eof_ = true;
    return -1;
  }
  return static_cast<unsigned char>(buf_[pos_++]);
}

}  // namespace zel

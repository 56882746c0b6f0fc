// Format: the box/break pretty-printer behind every formatted print.
//
// A `Formatter` lays text out in nested boxes with break hints, on a margin (78 by default)
// and with a maximum indentation (68 by default). Box kinds:
//   H    no line breaks;
//   V    every break hint breaks;
//   HV   everything on one line when the whole box fits, else every hint breaks;
//   HOV  packing: a hint breaks only when the next item does not fit on the line;
//   B    structural packing: as HOV, and a hint also breaks when breaking brings the line
//        back to a smaller indentation than the current line's.
// A box's indentation is relative to the column where it opens. Material printed outside any
// box lives in an outermost HOV box. Each formatter owns all of its state, so formatters may
// be used while another one is in the middle of a print.
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zel {

class Channel;

namespace Format {

enum class Box { H, V, HV, HOV, B };

class Formatter {
 public:
  // Writes into a buffer of its own (see `contents` and `take`).
  Formatter();
  // Appends to `out`, which must outlive the formatter.
  explicit Formatter(std::string& out);
  // Writes on `out`; flushing the formatter flushes the channel.
  explicit Formatter(Channel& out);
  // Outputs pending material (as `flush`), so nothing queued is lost.
  ~Formatter();
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  // Settings. Changing one first flushes pending material, then restarts at column 0.
  // A margin below 1 and a maximum indentation below 2 or not below the margin are ignored;
  // a margin smaller than the maximum indentation also lowers the latter.
  void set_margin(int n);
  int margin() const { return static_cast<int>(margin_); }
  void set_max_indent(int n);
  int max_indent() const { return static_cast<int>(max_indent_); }

  void open_box(Box kind, int indent);
  void open_box(int indent = 0) { open_box(Box::B, indent); }
  void open_hbox() { open_box(Box::H, 0); }
  void open_vbox(int indent = 0) { open_box(Box::V, indent); }
  void open_hvbox(int indent = 0) { open_box(Box::HV, indent); }
  void open_hovbox(int indent = 0) { open_box(Box::HOV, indent); }
  // Closes the innermost box; ignored when no box is open.
  void close_box();

  void print_string(std::string_view s) { print_as(static_cast<int>(s.size()), s); }
  // Prints `s` as if it were `width` columns wide.
  void print_as(int width, std::string_view s);
  void print_char(char c) { print_as(1, std::string_view(&c, 1)); }
  void print_int(long long n);

  // A break hint: `nspaces` blanks when it does not break, else a new line indented by the
  // enclosing box's indentation plus `offset`.
  void print_break(int nspaces, int offset);
  void print_space() { print_break(1, 0); }
  void print_cut() { print_break(0, 0); }
  // Breaks the line here, whatever the box.
  void force_newline();
  // Closes every box, outputs everything pending, then a newline.
  void print_newline();
  // Closes every box and outputs everything pending, without a newline.
  void flush();

  // The text written so far into the formatter's string (empty for a channel).
  const std::string& contents() const { return *str_; }
  // Takes that text out, leaving the string empty.
  std::string take();

 private:
  enum class Kind : uint8_t { H, V, HV, HOV, B, Fits };
  enum class Tok : uint8_t { Text, Break, Begin, End, Newline };

  // One queued item. `size` is its width once known (for a break: its blanks plus the
  // material up to the next hint or close of its box; for a box: all its material); until
  // then it is minus the right total at the time it was queued. `length` is what it adds
  // to the totals.
  struct Token {
    int64_t size;
    int64_t length;
    Tok tok;
    Kind kind;  // Begin
    int a = 0;  // Break: blanks; Begin: indentation
    int b = 0;  // Break: offset
    std::string text;
  };
  // A hint or box whose size is still open: the right total after it was queued, its
  // sequence number (-1 for the bottom marker) and whether it is a break.
  struct ScanElem {
    int64_t left_total;
    int64_t seq;
    bool is_break;
  };
  // An open box being printed: its kind (Fits when it was known to fit on the line) and
  // `width`, the space left at its opening minus its indentation.
  struct FormatElem {
    Kind kind;
    int64_t width;
  };

  void enqueue(Token t);
  void enqueue_advance(Token t);
  void scan_push(bool is_break, Token t);
  void set_size(bool for_break);
  void init_scan_stack();
  void advance_left();
  void format_token(const Token& t, int64_t size);
  void break_new_line(int64_t offset, int64_t width);
  void break_same_line(int64_t width);
  void force_break_line();
  void open_box_gen(int indent, Kind kind);
  void flush_queue(bool newline);
  void rinit();
  void set_min_space_left(int64_t n);

  void out_string(std::string_view s);
  void out_newline();
  void out_blanks(int64_t n);

  std::string own_;
  std::string* str_;
  Channel* chan_ = nullptr;

  int64_t margin_ = 78;
  int64_t min_space_left_ = 10;
  int64_t max_indent_ = 68;
  int64_t space_left_ = 78;
  int64_t current_indent_ = 0;
  bool is_new_line_ = true;
  int64_t left_total_ = 1;  // total length of the material already printed
  int64_t right_total_ = 1;  // total length of the material already queued
  int depth_ = 0;  // open boxes, the outermost one included

  std::deque<Token> queue_;
  int64_t front_seq_ = 0;  // sequence number of queue_.front()
  std::vector<ScanElem> scan_stack_;
  std::vector<FormatElem> format_stack_;
};

// Arguments of `fprintf`: numbers, characters, strings, and printers bound to their argument.
template <class F, class T>
struct Printed {
  const F& printer;
  const T& value;
};

// `%a` takes `printed(f, x)`, which calls f(formatter, x). It refers to f and x: build it
// in the call's argument list.
template <class F, class T>
Printed<F, T> printed(const F& f, const T& x) {
  return {f, x};
}

class Arg {
 public:
  enum class Kind : uint8_t { Int, Char, Double, String, Printer };

  template <std::integral T>
  Arg(T v) : kind_(std::is_same_v<T, char> ? Kind::Char : Kind::Int),
             unsigned_(std::is_unsigned_v<T>), wide_(sizeof(T) > sizeof(int)) {
    if constexpr (std::is_unsigned_v<T>)
      u_ = v;
    else
      i_ = v;
  }
  Arg(double v) : kind_(Kind::Double), d_(v) {}
  Arg(const char* s) : kind_(Kind::String), s_(s ? s : "") {}
  Arg(const std::string& s) : kind_(Kind::String), s_(s) {}
  Arg(std::string_view s) : kind_(Kind::String), s_(s) {}
  template <class F, class T>
  Arg(const Printed<F, T>& p)
      : kind_(Kind::Printer), f_(&p.printer), x_(&p.value), call_(&call<F, T>) {}

  Kind kind() const { return kind_; }
  bool is_unsigned() const { return unsigned_; }
  bool wide() const { return wide_; }
  long long as_signed() const { return unsigned_ ? static_cast<long long>(u_) : i_; }
  unsigned long long as_unsigned() const {
    return unsigned_ ? u_ : static_cast<unsigned long long>(i_);
  }
  double as_double() const { return d_; }
  std::string_view as_string() const { return s_; }
  void print(Formatter& ff) const { call_(ff, f_, x_); }

 private:
  template <class F, class T>
  static void call(Formatter& ff, const void* f, const void* x) {
    std::invoke(*static_cast<const F*>(f), ff, *static_cast<const T*>(x));
  }

  Kind kind_;
  bool unsigned_ = false;
  bool wide_ = false;
  long long i_ = 0;
  unsigned long long u_ = 0;
  double d_ = 0;
  std::string_view s_;
  const void* f_ = nullptr;
  const void* x_ = nullptr;
  void (*call_)(Formatter&, const void*, const void*) = nullptr;
};

// Prints `args` on `ff` as directed by `fmt`. Directives:
//   @[  opens a box: "@[<h>", "@[<v N>", "@[<hv N>", "@[<hov N>", "@[<b N>", "@[<N>" (a B box),
//       plain "@[" is a B box of indentation 0; N may be left out (0);
//   @]  closes a box;  "@ " a space hint (break 1 0);  "@," a cut hint (break 0 0);
//   @;  a break hint, "@;<n m>" (or "@;<n>", offset 0), plain "@;" is break 1 0;
//   "@\n" forces a newline;  "@." print_newline;  "@?" flush;  "@@" a literal @;
//   any other @ is a literal @.
// Conversions: %d %i %u %x %X %o %c %s %f %F %e %E %g %G %% with C's flags, width (or *) and
// precision (length modifiers are accepted and ignored); %a takes `printed(f, x)`.
// Other text is printed as it is. A malformed format or an argument of the wrong kind
// throws `Invalid_argument`.
void vfprintf(Formatter& ff, std::string_view fmt, std::span<const Arg> args);

template <class... Args>
void fprintf(Formatter& ff, std::string_view fmt, const Args&... args) {
  const Arg argv[] = {Arg(args)..., Arg(0)};
  vfprintf(ff, fmt, std::span<const Arg>(argv, sizeof...(Args)));
}

// The same on a fresh formatter, flushed, whose text is returned.
template <class... Args>
std::string asprintf(std::string_view fmt, const Args&... args) {
  Formatter ff;
  fprintf(ff, fmt, args...);
  ff.flush();
  return ff.take();
}

}  // namespace Format
}  // namespace zel

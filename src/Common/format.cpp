// Format: the box/break pretty-printer behind every formatted print.
//
// The scanning algorithm. Items enter a queue with the totals `right_total_` (length of
// everything queued) and `left_total_` (length of everything printed). A text's size is known
// at once; a break's or a box's size is only known when the next hint of its box, or the close
// of the box, is queued: the scan stack holds those still open, the most recent on top, with
// at most one break above each box. The front of the queue is printed as soon as its size is
// known, or as soon as the pending material (right_total_ - left_total_) no longer fits in the
// space left on the line, in which case its size is taken as "infinity" (it cannot fit).
// A scan-stack entry whose item lies before material already printed is obsolete: the whole
// stack is then reset, since everything under it is older still.
#include "Common/format.hpp"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "Common/channel.hpp"
#include "Common/global.hpp"

namespace zel::Format {

namespace {
constexpr int64_t infinity = 1000000010;

int64_t limit(int64_t n) { return n < infinity ? n : infinity - 1; }
}  // namespace

Formatter::Formatter() : str_(&own_) { rinit(); }
Formatter::Formatter(std::string& out) : str_(&out) { rinit(); }
Formatter::Formatter(Channel& out) : str_(&own_), chan_(&out) { rinit(); }

Formatter::~Formatter() {
  try {
    flush();
  } catch (...) {
  }
}

std::string Formatter::take() {
  std::string s = std::move(*str_);
  str_->clear();
  return s;
}

// ---- output ----

void Formatter::out_string(std::string_view s) {
  if (chan_)
    chan_->write(s);
  else
    str_->append(s);
}

void Formatter::out_newline() { out_string("\n"); }

void Formatter::out_blanks(int64_t n) {
  static constexpr std::string_view blanks = "                                ";
  while (n > 0) {
    int64_t k = std::min<int64_t>(n, blanks.size());
    out_string(blanks.substr(0, static_cast<size_t>(k)));
    n -= k;
  }
}

// ---- the queue and the scan stack ----

void Formatter::enqueue(Token t) {
  right_total_ += t.length;
  queue_.push_back(std::move(t));
}

void Formatter::enqueue_advance(Token t) {
  enqueue(std::move(t));
  advance_left();
}

void Formatter::init_scan_stack() {
  scan_stack_.clear();
  scan_stack_.push_back({-1, -1, false});
}

// Queues a break or a box opening whose size is open; a break first closes the size of the
// previous break of its box.
void Formatter::scan_push(bool is_break, Token t) {
  int64_t seq = front_seq_ + static_cast<int64_t>(queue_.size());
  enqueue(std::move(t));
  if (is_break) set_size(true);
  scan_stack_.push_back({right_total_, seq, is_break});
}

// Fixes the size of the top of the scan stack when it is a break (for_break) or a box opening
// (!for_break). The item may already have been printed with an infinite size; then only the
// entry goes.
void Formatter::set_size(bool for_break) {
  assert(!scan_stack_.empty());
  const ScanElem top = scan_stack_.back();
  if (top.left_total < left_total_) {
    init_scan_stack();
    return;
  }
  if (top.is_break != for_break) return;
  if (top.seq >= front_seq_) {
    Token& t = queue_[static_cast<size_t>(top.seq - front_seq_)];
    t.size = right_total_ + t.size;
  }
  scan_stack_.pop_back();
}

// Prints the front of the queue while its size is known or the pending material overflows.
void Formatter::advance_left() {
  while (!queue_.empty()) {
    const Token& front = queue_.front();
    int64_t pending = right_total_ - left_total_;
    if (front.size < 0 && pending < space_left_) return;
    Token t = std::move(queue_.front());
    queue_.pop_front();
    ++front_seq_;
    format_token(t, t.size >= 0 ? t.size : infinity);
    left_total_ += t.length;
  }
}

// ---- line breaking ----

// A new line indented at the box's indentation plus `offset`, never beyond max_indent_.
void Formatter::break_new_line(int64_t offset, int64_t width) {
  out_newline();
  is_new_line_ = true;
  int64_t indent = margin_ - width + offset;
  current_indent_ = std::min(max_indent_, indent);
  space_left_ = margin_ - current_indent_;
  out_blanks(current_indent_);
}

void Formatter::break_same_line(int64_t width) {
  space_left_ -= width;
  out_blanks(width);
}

// Before a box opens beyond max_indent_: back to the enclosing box's indentation, if the
// line is already past it and that box may break.
void Formatter::force_break_line() {
  if (format_stack_.empty()) {
    out_newline();
    return;
  }
  const FormatElem& top = format_stack_.back();
  if (top.width > space_left_ && top.kind != Kind::Fits && top.kind != Kind::H)
    break_new_line(0, top.width);
}

void Formatter::format_token(const Token& t, int64_t size) {
  switch (t.tok) {
    case Tok::Text:
      space_left_ -= size;
      out_string(t.text);
      is_new_line_ = false;
      break;

    case Tok::Begin: {
      int64_t insertion_point = margin_ - space_left_;
      if (insertion_point > max_indent_) force_break_line();
      int64_t width = space_left_ - t.a;
      Kind kind = t.kind == Kind::V ? Kind::V : (size > space_left_ ? t.kind : Kind::Fits);
      format_stack_.push_back({kind, width});
      break;
    }

    case Tok::End:
      if (!format_stack_.empty()) format_stack_.pop_back();
      break;

    case Tok::Newline:
      if (format_stack_.empty())
        out_newline();
      else
        break_new_line(0, format_stack_.back().width);
      break;

    case Tok::Break: {
      if (format_stack_.empty()) break;
      const FormatElem top = format_stack_.back();
      switch (top.kind) {
        case Kind::HOV:
          if (size > space_left_)
            break_new_line(t.b, top.width);
          else
            break_same_line(t.a);
          break;
        case Kind::B:
          // Just broken here: stay. Otherwise break when the next item does not fit, or
          // when breaking leads to a smaller indentation than the current line's.
          if (is_new_line_)
            break_same_line(t.a);
          else if (size > space_left_)
            break_new_line(t.b, top.width);
          else if (current_indent_ > margin_ - top.width + t.b)
            break_new_line(t.b, top.width);
          else
            break_same_line(t.a);
          break;
        case Kind::HV:
        case Kind::V:
          break_new_line(t.b, top.width);
          break;
        case Kind::Fits:
        case Kind::H:
          break_same_line(t.a);
          break;
      }
      break;
    }
  }
}

// ---- boxes, hints and text ----

void Formatter::open_box_gen(int indent, Kind kind) {
  ++depth_;
  Token t{-right_total_, 0, Tok::Begin, kind, indent, 0, {}};
  scan_push(false, std::move(t));
}

void Formatter::open_box(Box kind, int indent) {
  static constexpr Kind kinds[] = {Kind::H, Kind::V, Kind::HV, Kind::HOV, Kind::B};
  open_box_gen(indent, kinds[static_cast<int>(kind)]);
}

void Formatter::close_box() {
  if (depth_ <= 1) return;
  enqueue(Token{0, 0, Tok::End, Kind::H, 0, 0, {}});
  set_size(true);
  set_size(false);
  --depth_;
}

void Formatter::print_as(int width, std::string_view s) {
  int64_t w = std::max(width, 0);
  enqueue_advance(Token{w, w, Tok::Text, Kind::H, 0, 0, std::string(s)});
}

void Formatter::print_int(long long n) { print_string(std::to_string(n)); }

void Formatter::print_break(int nspaces, int offset) {
  scan_push(true, Token{-right_total_, nspaces, Tok::Break, Kind::H, nspaces, offset, {}});
}

void Formatter::force_newline() { enqueue_advance(Token{0, 0, Tok::Newline, Kind::H, 0, 0, {}}); }

// ---- flushing and settings ----

// Back to the initial state: empty queue, line start, only the outermost HOV box open.
void Formatter::rinit() {
  queue_.clear();
  front_seq_ = 0;
  left_total_ = 1;
  right_total_ = 1;
  init_scan_stack();
  format_stack_.clear();
  current_indent_ = 0;
  depth_ = 0;
  space_left_ = margin_;
  open_box_gen(0, Kind::HOV);
}

void Formatter::flush_queue(bool newline) {
  while (depth_ > 1) close_box();
  right_total_ = infinity;
  advance_left();
  if (newline) out_newline();
  rinit();
}

void Formatter::print_newline() {
  flush_queue(true);
  if (chan_) chan_->flush();
}

void Formatter::flush() {
  flush_queue(false);
  if (chan_) chan_->flush();
}

void Formatter::set_min_space_left(int64_t n) {
  if (n < 1) return;
  min_space_left_ = limit(n);
  max_indent_ = margin_ - min_space_left_;
}

void Formatter::set_margin(int n) {
  if (n < 1) return;
  flush();
  margin_ = limit(n);
  // Keep the maximum indentation if it still fits, else keep the minimum space left if
  // possible, else half the margin.
  int64_t m = max_indent_ <= margin_
                  ? max_indent_
                  : std::max({margin_ - min_space_left_, margin_ / 2, int64_t{1}});
  if (m > 1) set_min_space_left(margin_ - m);
  rinit();
}

void Formatter::set_max_indent(int n) {
  if (n <= 1 || n >= margin_) return;
  flush();
  set_min_space_left(margin_ - n);
  rinit();
}

// ---- fprintf ----

namespace {

[[noreturn]] void bad_format(std::string_view fmt, const char* why) {
  throw Invalid_argument("Format.fprintf: " + std::string(why) + " in \"" + std::string(fmt) + "\"");
}

struct Reader {
  std::string_view fmt;
  std::span<const Arg> args;
  size_t i = 0;      // position in fmt
  size_t next = 0;   // next argument

  const Arg& arg() {
    if (next >= args.size()) bad_format(fmt, "too few arguments");
    return args[next++];
  }
  bool at(char c) const { return i < fmt.size() && fmt[i] == c; }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses "[-]digits" at r.i; false (r.i unchanged) when there is none.
bool parse_int(Reader& r, int& out) {
  size_t j = r.i;
  bool neg = false;
  if (j < r.fmt.size() && r.fmt[j] == '-') {
    neg = true;
    ++j;
  }
  if (j >= r.fmt.size() || !is_digit(r.fmt[j])) return false;
  long long v = 0;
  while (j < r.fmt.size() && is_digit(r.fmt[j])) {
    v = std::min<long long>(v * 10 + (r.fmt[j] - '0'), infinity);
    ++j;
  }
  out = static_cast<int>(neg ? -v : v);
  r.i = j;
  return true;
}

void skip_spaces(Reader& r) {
  while (r.at(' ') || r.at('\t')) ++r.i;
}

// After "@[": the optional "<kind N>" box description.
void open_box_directive(Formatter& ff, Reader& r) {
  if (!r.at('<')) {
    ff.open_box(Box::B, 0);
    return;
  }
  size_t close = r.fmt.find('>', r.i);
  if (close == std::string_view::npos) bad_format(r.fmt, "invalid box description");
  ++r.i;
  skip_spaces(r);
  size_t w = r.i;
  while (r.i < close && r.fmt[r.i] >= 'a' && r.fmt[r.i] <= 'z') ++r.i;
  std::string_view word = r.fmt.substr(w, r.i - w);
  skip_spaces(r);
  int indent = 0;
  parse_int(r, indent);
  skip_spaces(r);
  if (r.i != close) bad_format(r.fmt, "invalid box description");
  r.i = close + 1;
  Box kind;
  if (word.empty() || word == "b")
    kind = Box::B;
  else if (word == "h")
    kind = Box::H;
  else if (word == "v")
    kind = Box::V;
  else if (word == "hv")
    kind = Box::HV;
  else if (word == "hov")
    kind = Box::HOV;
  else
    bad_format(r.fmt, "invalid box description");
  ff.open_box(kind, indent);
}

// After "@;": the optional "<n m>" or "<n>"; anything else is left as text.
void break_directive(Formatter& ff, Reader& r) {
  size_t start = r.i;
  int n = 1, m = 0;
  if (r.at('<')) {
    ++r.i;
    skip_spaces(r);
    int a, b = 0;
    if (parse_int(r, a)) {
      skip_spaces(r);
      bool ok = parse_int(r, b) || r.at('>');
      skip_spaces(r);
      if (ok && r.at('>')) {
        ++r.i;
        ff.print_break(a, b);
        return;
      }
    }
  }
  r.i = start;
  ff.print_break(n, m);
}

// Pads `s` to `width` blanks, on the left unless `left`.
void print_padded(Formatter& ff, std::string_view s, int width, bool left) {
  if (width <= static_cast<int>(s.size())) {
    ff.print_string(s);
    return;
  }
  std::string t(static_cast<size_t>(width) - s.size(), ' ');
  if (left)
    t.insert(0, s);
  else
    t.append(s);
  ff.print_string(t);
}

// One conversion, r.i just after '%'.
void conversion(Formatter& ff, Reader& r) {
  std::string spec = "%";
  bool left = false;
  while (r.i < r.fmt.size() && std::string_view("-+ #0").find(r.fmt[r.i]) != std::string_view::npos) {
    if (r.fmt[r.i] == '-') left = true;
    spec += r.fmt[r.i++];
  }
  int width = -1, precision = -1;
  if (r.at('*')) {
    ++r.i;
    const Arg& a = r.arg();
    if (a.kind() != Arg::Kind::Int && a.kind() != Arg::Kind::Char) bad_format(r.fmt, "* needs an integer");
    long long w = a.as_signed();
    if (w < 0) {
      left = true;
      spec += '-';
      w = -w;
    }
    width = static_cast<int>(std::min<long long>(w, infinity));
  } else if (r.i < r.fmt.size() && is_digit(r.fmt[r.i])) {
    parse_int(r, width);
  }
  if (width >= 0) spec += std::to_string(width);
  if (r.at('.')) {
    ++r.i;
    precision = 0;
    if (r.at('*')) {
      ++r.i;
      const Arg& a = r.arg();
      if (a.kind() != Arg::Kind::Int && a.kind() != Arg::Kind::Char) bad_format(r.fmt, "* needs an integer");
      precision = a.as_signed() < 0 ? -1 : static_cast<int>(std::min<long long>(a.as_signed(), infinity));
    } else if (r.i < r.fmt.size() && is_digit(r.fmt[r.i])) {
      parse_int(r, precision);
    }
    if (precision >= 0) spec += "." + std::to_string(precision);
  }
  while (r.i < r.fmt.size() && std::string_view("hlqLjzt").find(r.fmt[r.i]) != std::string_view::npos) ++r.i;
  if (r.i >= r.fmt.size()) bad_format(r.fmt, "incomplete conversion");
  char c = r.fmt[r.i++];
  char buf[512];
  switch (c) {
    case '%':
      ff.print_char('%');
      return;
    case 'a': {
      const Arg& a = r.arg();
      if (a.kind() != Arg::Kind::Printer) bad_format(r.fmt, "%a needs a printer");
      a.print(ff);
      return;
    }
    case 's': {
      const Arg& a = r.arg();
      if (a.kind() != Arg::Kind::String) bad_format(r.fmt, "%s needs a string");
      std::string_view s = a.as_string();
      if (precision >= 0 && static_cast<size_t>(precision) < s.size()) s = s.substr(0, precision);
      print_padded(ff, s, width, left);
      return;
    }
    case 'c': {
      const Arg& a = r.arg();
      if (a.kind() != Arg::Kind::Char && a.kind() != Arg::Kind::Int) bad_format(r.fmt, "%c needs a character");
      char ch = static_cast<char>(a.as_signed());
      print_padded(ff, std::string_view(&ch, 1), width, left);
      return;
    }
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
      const Arg& a = r.arg();
      if (a.kind() != Arg::Kind::Int && a.kind() != Arg::Kind::Char) bad_format(r.fmt, "integer conversion needs an integer");
      // A signed conversion of an unsigned argument shows its value.
      if ((c == 'd' || c == 'i') && a.is_unsigned()) c = 'u';
      bool is_signed = c == 'd' || c == 'i';
      std::string f = spec + (a.wide() ? "ll" : "") + c;
      std::string text;
      auto run = [&](auto v) {
        int k = std::snprintf(buf, sizeof buf, f.c_str(), v);
        if (k >= static_cast<int>(sizeof buf)) {
          text.resize(static_cast<size_t>(k) + 1);
          std::snprintf(text.data(), text.size(), f.c_str(), v);
          text.resize(static_cast<size_t>(k));
        } else {
          text.assign(buf, static_cast<size_t>(std::max(k, 0)));
        }
      };
      if (a.wide()) {
        if (is_signed)
          run(a.as_signed());
        else
          run(a.as_unsigned());
      } else {
        if (is_signed)
          run(static_cast<int>(a.as_signed()));
        else
          run(static_cast<unsigned>(a.as_unsigned()));
      }
      ff.print_string(text);
      return;
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
      const Arg& a = r.arg();
      if (a.kind() != Arg::Kind::Double) bad_format(r.fmt, "float conversion needs a float");
      std::string f = spec + c;
      int k = std::snprintf(buf, sizeof buf, f.c_str(), a.as_double());
      if (k >= static_cast<int>(sizeof buf)) {
        std::string text(static_cast<size_t>(k) + 1, '\0');
        std::snprintf(text.data(), text.size(), f.c_str(), a.as_double());
        text.resize(static_cast<size_t>(k));
        ff.print_string(text);
      } else {
        ff.print_string(std::string_view(buf, static_cast<size_t>(std::max(k, 0))));
      }
      return;
    }
    default:
      bad_format(r.fmt, "unknown conversion");
  }
}

}  // namespace

void vfprintf(Formatter& ff, std::string_view fmt, std::span<const Arg> args) {
  Reader r{fmt, args};
  std::string lit;  // literal text not yet printed
  auto flush_lit = [&] {
    if (!lit.empty()) {
      ff.print_string(lit);
      lit.clear();
    }
  };
  while (r.i < fmt.size()) {
    char c = fmt[r.i++];
    if (c == '%') {
      flush_lit();
      conversion(ff, r);
      continue;
    }
    if (c != '@' || r.i >= fmt.size()) {
      lit += c;
      continue;
    }
    char d = fmt[r.i];
    switch (d) {
      case '@':
        lit += '@';
        ++r.i;
        continue;
      case '[': case ']': case ' ': case ',': case ';': case '\n': case '.': case '?':
        break;
      default:  // not a directive: a plain @
        lit += '@';
        continue;
    }
    ++r.i;
    flush_lit();
    switch (d) {
      case '[': open_box_directive(ff, r); break;
      case ']': ff.close_box(); break;
      case ' ': ff.print_space(); break;
      case ',': ff.print_cut(); break;
      case ';': break_directive(ff, r); break;
      case '\n': ff.force_newline(); break;
      case '.': ff.print_newline(); break;
      case '?': ff.flush(); break;
    }
  }
  flush_lit();
  if (r.next != args.size()) bad_format(fmt, "too many arguments");
}

}  // namespace zel::Format

// Lexer: the main rule (a longest-match automaton over the lexeme classes) and the inner rules
// for command words, comments and string literals.
//
// The main rule runs every lexeme class at once as one automaton, one byte at a time (made
// deterministic as far as the input needs it): it remembers the longest prefix some class accepts (on equal length, the class that
// comes first), reads a further byte only while some class can still go on, and gives the
// bytes read past the accepted prefix back to the input. Those bytes wait in a pushback store
// kept per lexer buffer until the next token of that buffer is read.
#include "Syntax/lexer.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <unordered_set>
#include <vector>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Common/valeur.hpp"
#include "Syntax/keywords.hpp"

namespace zel::Lexer {

namespace {

// --- Lexer state ------------------------------------------------------------------------------

int depth = 0;  // nesting of the block comment being read
bool done_entry = false;

char unix_escape(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'b':
      return '\b';
    default:
      return c;
  }
}
char macos_escape(char c) {
  switch (c) {
    case 'n':
      return '\r';
    case 'r':
      return '\n';
    default:
      return unix_escape(c);
  }
}

escape_function escape = unix_escape;

// --- Input with pushback ----------------------------------------------------------------------

// Bytes read ahead from a buffer and given back. `offset` is the buffer's offset when they were
// stored: a buffer found at another offset has been read by someone else or is a new buffer at
// the same address, and the stale bytes are dropped.
struct Held {
  const LexBuf* buf;
  size_t offset;
  std::string bytes;
  size_t pos;  // bytes before pos are already read
};
std::vector<Held>& held() {
  static std::vector<Held> h;
  return h;
}

// The bytes of one buffer as one token call sees them: the held bytes first, then the buffer.
class Input {
 public:
  explicit Input(LexBuf& lb) : lb_(lb) {
    auto& h = held();
    for (size_t i = 0; i < h.size(); ++i) {
      if (h[i].buf != &lb) continue;
      if (h[i].offset == lb.offset()) {
        back_ = std::move(h[i].bytes);
        pos_ = h[i].pos;
      }
      h.erase(h.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // Whatever was given back and not read again waits for the next call on the same buffer.
  ~Input() {
    if (pos_ >= back_.size()) return;
    if (pos_ > 4096 && pos_ > back_.size() / 2) {  // drop the read prefix now and then
      back_.erase(0, pos_);
      pos_ = 0;
    }
    held().push_back({&lb_, lb_.offset(), std::move(back_), pos_});
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  int peek() {
    return pos_ < back_.size() ? static_cast<unsigned char>(back_[pos_]) : lb_.peek_char();
  }
  int get() {
    return pos_ < back_.size() ? static_cast<unsigned char>(back_[pos_++]) : lb_.next_char();
  }
  // Gives back bytes just read: they are read again next, in the same order.
  void unget(std::string_view bytes) {
    if (bytes.empty()) return;
    // Fast path: the bytes were all read from the held bytes, which still hold them.
    if (bytes.size() <= pos_ && back_.compare(pos_ - bytes.size(), bytes.size(), bytes) == 0) {
      pos_ -= bytes.size();
      return;
    }
    back_ = std::string(bytes) + back_.substr(pos_);
    pos_ = 0;
  }
  // Position of the next byte from the start of the buffer's input.
  size_t position() const { return lb_.offset() - (back_.size() - pos_); }
  uint64_t buffer_id() const { return lb_.id(); }

 private:
  LexBuf& lb_;
  std::string back_;
  size_t pos_ = 0;
};

// --- Byte classes -----------------------------------------------------------------------------

using ByteSet = std::bitset<256>;

ByteSet bytes_of(std::string_view s) {
  ByteSet r;
  for (unsigned char c : s) r.set(c);
  return r;
}
ByteSet range(unsigned char lo, unsigned char hi) {
  ByteSet r;
  for (unsigned c = lo; c <= hi; ++c) r.set(c);
  return r;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// --- The automaton ----------------------------------------------------------------------------

// A Thompson automaton: every state has epsilon edges and at most one edge on a set of bytes;
// the fragment of each lexeme class ends in a state accepting for that class's rule number,
// and a lower number wins a tie. The sets of states met while lexing are the states of the
// deterministic automaton, made on first use; every such set is epsilon-closed.
class Automaton {
 public:
  struct Frag {
    int in, out;
  };

  Automaton() { add_state(); }  // state 0: the start, with an edge to every rule

  Frag bytes(const ByteSet& s) {
    int a = add_state(), b = add_state();
    states_[a].on = static_cast<int>(sets_.size());
    states_[a].to = b;
    sets_.push_back(s);
    return {a, b};
  }
  Frag lit(std::string_view s) {
    Frag f = bytes(bytes_of(s.substr(0, 1)));
    for (size_t i = 1; i < s.size(); ++i) f = seq(f, bytes(bytes_of(s.substr(i, 1))));
    return f;
  }
  Frag seq(Frag a, Frag b) {
    eps(a.out, b.in);
    return {a.in, b.out};
  }
  template <class... F>
  Frag seq(Frag a, Frag b, F... rest) {
    return seq(seq(a, b), rest...);
  }
  Frag alt(Frag a, Frag b) {
    int s = add_state(), e = add_state();
    eps(s, a.in), eps(s, b.in), eps(a.out, e), eps(b.out, e);
    return {s, e};
  }
  Frag star(Frag a) {
    int s = add_state(), e = add_state();
    eps(s, a.in), eps(s, e), eps(a.out, a.in), eps(a.out, e);
    return {s, e};
  }
  Frag plus(Frag a) {
    int e = add_state();
    eps(a.out, a.in), eps(a.out, e);
    return {a.in, e};
  }
  Frag opt(Frag a) {
    int s = add_state(), e = add_state();
    eps(s, a.in), eps(s, e), eps(a.out, e);
    return {s, e};
  }
  void accept(Frag f, int rule) {
    states_[f.out].accept = rule;
    eps(0, f.in);
  }

  struct Match {
    int rule = -1;     // -1: no class accepts a prefix
    std::string text;  // the accepted lexeme, consumed from the input
  };

  // Reads the longest lexeme at the input's position; bytes read beyond it are given back.
  // With no match nothing is consumed.
  Match longest(Input& in) {
    Match m;
    std::string text;
    size_t best = 0;
    size_t start = in.position();
    Dead& dead = dead_states(in.buffer_id(), start);
    std::vector<int> seen;  // seen[i]: the state after i bytes
    int d = start_state();
    for (;;) {
      seen.push_back(d);
      if (int r = dstates_[d].accept; r >= 0) {
        m.rule = r;
        best = text.size();
      }
      if (!dstates_[d].can_go_on) break;
      if (dead.pairs.count(dead_key(d, start + text.size()))) break;  // known: no match beyond
      int c = in.peek();
      if (c < 0) break;
      int nd = next_state(d, static_cast<unsigned char>(c));
      if (nd < 0) break;
      in.get();
      text += static_cast<char>(c);
      d = nd;
    }
    // From every state met at or after the accepted end, no longer match is reachable: a later
    // token starting inside this text stops there at once (linear time over long runs).
    for (size_t i = best; i < seen.size(); ++i) {
      dead.pairs.insert(dead_key(seen[i], start + i));
      if (start + i > dead.max_position) dead.max_position = start + i;
    }
    in.unget(std::string_view(text).substr(best));
    text.resize(best);
    m.text = std::move(text);
    return m;
  }

 private:
  // (state, position) pairs of one buffer from which the automaton reaches no accepting state.
  struct Dead {
    uint64_t buffer = 0;
    size_t max_position = 0;
    std::unordered_set<uint64_t> pairs;
  };
  Dead dead_;
  static uint64_t dead_key(int state, size_t position) {
    return (static_cast<uint64_t>(position) << 20) ^ static_cast<uint64_t>(state);
  }
  // The pairs of the buffer, forgotten when another buffer is read or the input has moved past
  // every recorded position.
  Dead& dead_states(uint64_t buffer, size_t start) {
    if (dead_.buffer != buffer || start > dead_.max_position) {
      dead_.pairs.clear();
      dead_.buffer = buffer;
      dead_.max_position = start;
    }
    return dead_;
  }

  struct State {
    std::vector<int> eps;
    int on = -1;  // index of the byte set of the state's edge, or -1
    int to = -1;
    int accept = -1;
  };

  // A set of automaton states met while lexing, with its transitions as they are needed
  // (the deterministic automaton, built lazily).
  static constexpr int unknown = -2, dead = -1;
  struct DState {
    std::vector<int> set;  // sorted
    int accept;            // the lowest rule number accepting here, or -1
    bool can_go_on;        // some state of the set has a byte edge
    std::array<int, 256> next;
  };

  int add_state() {
    states_.emplace_back();
    mark_.push_back(0);
    return static_cast<int>(states_.size()) - 1;
  }
  void eps(int from, int to) { states_[from].eps.push_back(to); }

  int start_state() {
    if (start_ < 0) {
      std::vector<int> set{0};
      close(set);
      start_ = dstate_of(std::move(set));
    }
    return start_;
  }
  int next_state(int d, unsigned char c) {
    int n = dstates_[d].next[c];
    if (n != unknown) return n;
    std::vector<int> set;
    for (int s : dstates_[d].set)
      if (states_[s].on >= 0 && sets_[states_[s].on].test(c)) set.push_back(states_[s].to);
    close(set);
    n = set.empty() ? dead : dstate_of(std::move(set));
    dstates_[d].next[c] = n;
    return n;
  }
  int dstate_of(std::vector<int> set) {
    std::sort(set.begin(), set.end());
    if (auto it = dindex_.find(set); it != dindex_.end()) return it->second;
    DState ds{set, -1, false, {}};
    ds.next.fill(unknown);
    for (int s : set) {
      if (states_[s].accept >= 0 && (ds.accept < 0 || states_[s].accept < ds.accept))
        ds.accept = states_[s].accept;
      if (states_[s].on >= 0) ds.can_go_on = true;
    }
    int id = static_cast<int>(dstates_.size());
    dstates_.push_back(std::move(ds));
    dindex_.emplace(std::move(set), id);
    return id;
  }

  // Adds to `set` every state reachable from it by epsilon edges.
  void close(std::vector<int>& set) {
    ++generation_;
    std::vector<int> todo(set.begin(), set.end());
    set.clear();
    while (!todo.empty()) {
      int s = todo.back();
      todo.pop_back();
      if (mark_[s] == generation_) continue;
      mark_[s] = generation_;
      set.push_back(s);
      for (int t : states_[s].eps) todo.push_back(t);
    }
  }

  std::vector<State> states_;
  std::vector<ByteSet> sets_;
  std::vector<unsigned> mark_;
  unsigned generation_ = 0;
  std::vector<DState> dstates_;
  std::map<std::vector<int>, int> dindex_;
  int start_ = -1;
};

// What the main rule does with a lexeme of a class.
enum class Action : uint8_t {
  Fixed,  // the rule's kind, no value
  Text,   // the rule's kind, the lexeme as its text
  Undef,  // UNDEF with the text between "<undef:" and ">"
  BlockComment,
  LineComment,
  Blank,
  Acell,
  IntDec,
  IntHex,
  IntOct,
  IntBin,
  Real,
  String,
  BadCharLiteral,  // "'", backslash, a byte, "'"
  Command,         // "!": the command rule
  Identifier,      // a keyword or ID
};

struct Rule {
  Action action;
  token_kind kind;
};

// The operator and punctuation lexemes not taken by an earlier class.
constexpr std::pair<const char*, token_kind> operators[] = {
    {"=", token_kind::EQUAL},       {":=", token_kind::UPDATE},  {"==", token_kind::EQ},
    {"===", token_kind::EQ3},       {"<>", token_kind::NEQ},     {"~=", token_kind::NEQ},
    {"!=", token_kind::NEQ},        {"=!=", token_kind::NEQ},    {"<", token_kind::LT},
    {"<=", token_kind::LE},         {">", token_kind::GT},       {">=", token_kind::GE},
    {"<<", token_kind::INF2},       {"<<<", token_kind::INF3},   {"<|", token_kind::LTB},
    {"|>", token_kind::GTB},        {"+", token_kind::PLUS},     {"++", token_kind::DPLUS},
    {"-", token_kind::MINUS},       {"*", token_kind::TIME},     {"**", token_kind::DTIME},
    {"/", token_kind::DIV},         {"%", token_kind::MOD},      {"::", token_kind::CONS},
    {"&", token_kind::AND},         {"|", token_kind::PIPE},     {"||", token_kind::PIPEPIPE},
    {"~", token_kind::NOT},         {"^", token_kind::HAT},      {"#", token_kind::SHARP},
    {"@", token_kind::AT},          {"(", token_kind::LPARENT},  {")", token_kind::RPARENT},
    {"[", token_kind::LCROCHET},    {"]", token_kind::RCROCHET}, {"{", token_kind::LBRACKET},
    {"}", token_kind::RBRACKET},    {":", token_kind::COLUMN},   {";", token_kind::SEMI_COLUMN},
    {";;", token_kind::TERMINATOR}, {",", token_kind::COMMA},    {".", token_kind::DOT},
    {"_", token_kind::UNDERSCORE},  {"\\", token_kind::LAMBDA},  {"!!", token_kind::ASSERTION_MARK},
    {">>", token_kind::SUP2},       {">>>", token_kind::SUP3},   {",,", token_kind::COMMA2},
    {",,,", token_kind::COMMA3},    {"@=", token_kind::ATEQUAL},
};

// The lexeme classes of the main rule, in priority order, and their automaton.
struct Lexicon {
  Automaton nfa;
  std::vector<Rule> rules;

  void add(Automaton::Frag f, Action a, token_kind k = token_kind::TERMINATOR) {
    nfa.accept(f, static_cast<int>(rules.size()));
    rules.push_back({a, k});
  }

  Lexicon() {
    const ByteSet digit = range('0', '9');
    const ByteSet letter = range('A', 'Z') | range('a', 'z');
    const ByteSet ident_first = letter | bytes_of("'?");
    const ByteSet ident_rest = letter | digit | bytes_of("_'?!");
    const ByteSet symbol = bytes_of("!#$%&()*+:?@^|\xA4\xB0");
    const ByteSet arrow_body = bytes_of("-=_");

    Automaton& n = nfa;
    auto any_of = [&](const ByteSet& s) { return n.bytes(s); };
    auto lit = [&](std::string_view s) { return n.lit(s); };
    // A letter, "'" or "?" and any number of letters, digits, "_", "'", "?", "!"; or "_" and
    // one or more of those.
    auto identifier = [&] {
      return n.alt(n.seq(any_of(ident_first), n.star(any_of(ident_rest))),
                   n.seq(lit("_"), n.plus(any_of(ident_rest))));
    };
    using K = token_kind;

    // Lattice arrows, comment openers, blanks.
    add(lit("\\/"), Action::Fixed, K::DOWNARROW);
    add(lit("/\\"), Action::Fixed, K::UPARROW);
    add(n.alt(lit("(*"), lit("/*")), Action::BlockComment);
    add(n.alt(lit("\\\\"), lit("//")), Action::LineComment);
    add(n.plus(any_of(bytes_of(" \t"))), Action::Blank);
    add(n.plus(any_of(bytes_of("\n\r"))), Action::Blank);
    // Lower-case "begin" and "end", undefined values, generators and quoted names, cells.
    add(lit("begin"), Action::Fixed, K::BEGIN);
    add(lit("end"), Action::Fixed, K::END);
    add(lit("<undef>"), Action::Undef);
    add(n.seq(lit("<undef:"), n.plus(any_of(~bytes_of("\n>"))), lit(">")), Action::Undef);
    add(n.seq(lit("|"), identifier(), lit(">")), Action::Text, K::GENID);
    add(n.seq(lit("<"), identifier(), lit("|")), Action::Text, K::GENID_INV);
    add(n.seq(lit("'"), identifier()), Action::Text, K::QID);
    add(n.seq(lit("`"), identifier()), Action::Text, K::BQID);
    add(n.seq(lit("<"), identifier(), lit(">")), Action::Text, K::GENDIR);
    add(n.seq(lit("/"), n.plus(any_of(digit)), lit("/")), Action::Acell);
    add(lit("{|"), Action::Fixed, K::LENUMER);
    add(lit("|}"), Action::Fixed, K::RENUMER);
    // Numbers: digits alone are an integer, a float needs a point or an exponent.
    add(n.plus(any_of(digit)), Action::IntDec);
    add(n.seq(lit("0"), any_of(bytes_of("xX")), n.plus(any_of(digit | bytes_of("abcdefABCDEF")))),
        Action::IntHex);
    add(n.seq(lit("0"), any_of(bytes_of("oO")), n.plus(any_of(range('0', '7')))), Action::IntOct);
    add(n.seq(lit("0"), any_of(bytes_of("bB")), n.plus(any_of(bytes_of("01")))), Action::IntBin);
    add(n.seq(n.plus(any_of(digit)), n.opt(n.seq(lit("."), n.star(any_of(digit)))),
              n.opt(n.seq(any_of(bytes_of("eE")), n.opt(any_of(bytes_of("+-"))),
                          n.plus(any_of(digit))))),
        Action::Real);
    // String and character literals.
    add(lit("\""), Action::String);
    add(n.seq(lit("'"), lit("\\"), any_of(~ByteSet()), lit("'")), Action::BadCharLiteral);
    // Rule arrows, named arrows, arrow brackets.
    add(lit("=>"), Action::Fixed, K::ARROW);
    add(lit("+=>"), Action::Fixed, K::PLUS_ARROW);
    add(lit("->"), Action::Fixed, K::ABSTRACT_ARROW);
    add(lit("+->"), Action::Fixed, K::PLUS_ABSTRACT_ARROW);
    add(n.seq(n.plus(any_of(symbol)), n.plus(any_of(arrow_body)), n.plus(lit(">"))), Action::Text,
        K::IDENT_ARROW);
    add(n.seq(n.star(any_of(symbol)), n.plus(any_of(arrow_body)), identifier(),
              n.plus(any_of(arrow_body)), n.plus(lit(">"))),
        Action::Text, K::IDENT_ARROW);
    add(n.seq(n.plus(any_of(arrow_body)), lit("{")), Action::Fixed, K::ARROW_BEGIN);
    add(n.seq(lit("}"), n.star(any_of(arrow_body)), n.plus(lit(">"))), Action::Fixed, K::ARROW_END);
    // Operators and punctuation, the command mark, identifiers and keywords.
    for (const auto& [lexeme, kind] : operators) add(lit(lexeme), Action::Fixed, kind);
    add(lit("!"), Action::Command);
    add(identifier(), Action::Identifier);
  }
};

Lexicon& lexicon() {
  static Lexicon l;
  return l;
}

// --- Values of the lexemes --------------------------------------------------------------------

// The digits as an int of 31 bits: up to `limit`, wrapped; above it the literal is refused.
int32_t int_literal(std::string_view digits, unsigned base, int64_t limit,
                    std::string_view lexeme) {
  int64_t v = 0;
  for (char c : digits) {
    unsigned d =
        is_digit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    v = v * base + d;
    if (v > limit)
      throw Global::Erreur("Error: integer literal out of range: " + std::string(lexeme));
  }
  return Valeur::wrap31(v);
}
constexpr int64_t decimal_limit = 1073741824;   // gives the smallest int
constexpr int64_t unsigned_limit = 2147483647;  // hexadecimal, octal, binary

token_t plain(token_kind k) {
  token_t t;
  t.kind = k;
  return t;
}
token_t with_text(token_kind k, std::string text) {
  token_t t;
  t.kind = k;
  t.text = std::move(text);
  return t;
}
token_t with_int(token_kind k, int32_t v) {
  token_t t;
  t.kind = k;
  t.int_value = v;
  return t;
}

// --- Inner rules ------------------------------------------------------------------------------

// Inside a line comment: every byte up to and including the next newline.
void ignore_until_eol(Input& in) {
  for (;;) {
    int c = in.get();
    if (c < 0) throw Eof();
    if (c == '\n') return;
  }
}

// Inside a block comment, until the depth is back at 0. The depth never stays above 0 once
// the rule is left, whatever ends it.
void parse_comment(Input& in) {
  try {
    while (depth > 0) {
      int c = in.get();
      if (c < 0) throw Eof();
      if ((c == '(' || c == '/') && in.peek() == '*') {
        in.get();
        ++depth;
      } else if (c == '*' && (in.peek() == ')' || in.peek() == '/')) {
        in.get();
        --depth;
      }
    }
  } catch (...) {
    depth = 0;
    throw;
  }
}

// Inside a string literal, after its opening quote: the stored text. A decimal escape above
// 255 reads on to the literal's end, so that none of its remainder is taken for program text,
// and then fails.
std::string string(Input& in) {
  std::string buf;
  buf.reserve(256);
  bool bad_escape = false;
  for (;;) {
    int c = in.get();
    if (c < 0) throw Global::Erreur(bad_escape ? "Illegal escape char" : "Unterminated string");
    if (c == '"') {
      if (bad_escape) throw Global::Erreur("Illegal escape char");
      return buf;
    }
    if (c != '\\') {
      buf += static_cast<char>(c);
      continue;
    }
    int d = in.peek();
    if (d == '\n' || d == '\r') {  // line continuation
      in.get();
      if (d == '\r' && in.peek() == '\n') in.get();
      while (in.peek() == ' ' || in.peek() == '\t') in.get();
    } else if (d == '"' || d == '\\' || d == 'b' || d == 'n' || d == 'r' || d == 't') {
      in.get();
      buf += escape(static_cast<char>(d));
    } else if (is_digit(d)) {
      std::string digits(1, static_cast<char>(in.get()));
      while (digits.size() < 3 && is_digit(in.peek())) digits += static_cast<char>(in.get());
      if (digits.size() < 3) {  // no escape: the backslash and the digits are plain bytes
        buf += '\\';
        buf += digits;
        continue;
      }
      int code = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
      if (code > 255)
        bad_escape = true;
      else
        buf += static_cast<char>(code);
    } else {
      buf += '\\';
    }
  }
}

// After "!": the command word's token, or nothing when the word is unknown or missing (the
// main rule then goes on).
std::optional<token_t> commande(Input& in) {
  for (;;) {
    int c = in.peek();
    if (c < 0) throw Eof();  // "!" and only spaces up to the end of the input
    if (c == ' ') {
      in.get();
      continue;
    }
    if (is_letter(c)) {
      std::string word;
      while (is_letter(in.peek())) word += static_cast<char>(in.get());
      if (const token_kind* k = Keyword::command_table().find_ptr(Keyword::lower(word)))
        return plain(*k);
      Channel::out().write("\nNon existing command.\n\n");
      Channel::out().flush();
      return std::nullopt;
    }
    in.get();
    Channel::out().write("\nUnrecognized command\n\n");
    Channel::out().flush();
    // The rest of the line is skipped; after a newline there is none left.
    if (c != '\n') ignore_until_eol(in);
    return std::nullopt;
  }
}

// The main rule.
token_t main_rule(Input& in) {
  Lexicon& lx = lexicon();
  for (;;) {
    Automaton::Match m = lx.nfa.longest(in);
    if (m.rule < 0) {
      if (in.get() < 0) throw Eof();
      throw Unknown_character();  // the byte is consumed
    }
    const Rule& r = lx.rules[static_cast<size_t>(m.rule)];
    const std::string& s = m.text;
    switch (r.action) {
      case Action::Fixed:
        return plain(r.kind);
      case Action::Text:
        return with_text(r.kind, s);
      case Action::Undef:
        return with_text(token_kind::UNDEF,
                         s == "<undef>" ? std::string() : s.substr(7, s.size() - 8));
      case Action::BlockComment:
        ++depth;
        parse_comment(in);
        continue;
      case Action::LineComment:
        ignore_until_eol(in);
        continue;
      case Action::Blank:
        continue;
      case Action::Acell:
        return with_int(token_kind::ACELL, int_literal(std::string_view(s).substr(1, s.size() - 2),
                                                       10, decimal_limit, s));
      case Action::IntDec:
        return with_int(token_kind::INT, int_literal(s, 10, decimal_limit, s));
      case Action::IntHex:
        return with_int(token_kind::INT,
                        int_literal(std::string_view(s).substr(2), 16, unsigned_limit, s));
      case Action::IntOct:
        return with_int(token_kind::INT,
                        int_literal(std::string_view(s).substr(2), 8, unsigned_limit, s));
      case Action::IntBin:
        return with_int(token_kind::INT,
                        int_literal(std::string_view(s).substr(2), 2, unsigned_limit, s));
      case Action::Real: {
        token_t t = plain(token_kind::REAL);
        t.float_value = std::strtod(s.c_str(), nullptr);
        return t;
      }
      case Action::String:
        return with_text(token_kind::STRING, string(in));
      case Action::BadCharLiteral:
        throw Global::Erreur("Illegal escape char");
      case Action::Command:
        if (std::optional<token_t> t = commande(in)) return std::move(*t);
        continue;
      case Action::Identifier: {
        if (const token_kind* k = Keyword::keyword_table().find_ptr(Keyword::lower(s)))
          return plain(*k);  // "nil" is UNDEF with the empty text
        return with_text(token_kind::ID, s);
      }
    }
  }
}

constexpr std::string_view kind_names[] = {
#define ZEL_LEXER_NAME_ENTRY(name) #name,
    ZEL_LEXER_TOKEN_KINDS(ZEL_LEXER_NAME_ENTRY)
#undef ZEL_LEXER_NAME_ENTRY
};
static_assert(std::size(kind_names) == token_kind_count);

bool carries_text(token_kind k) {
  switch (k) {
    case token_kind::STRING:
    case token_kind::ID:
    case token_kind::QID:
    case token_kind::BQID:
    case token_kind::GENID:
    case token_kind::GENID_INV:
    case token_kind::GENDIR:
    case token_kind::UNDEF:
    case token_kind::IDENT_ARROW:
      return true;
    default:
      return false;
  }
}

std::string escaped(std::string_view s) {
  std::string r;
  for (unsigned char c : s) {
    switch (c) {
      case '\\':
        r += "\\\\";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\t':
        r += "\\t";
        break;
      case '\r':
        r += "\\r";
        break;
      default:
        if (c >= 0x20 && c < 0x7F)
          r += static_cast<char>(c);
        else
          r += sprintf_string("\\x%02X", c);
    }
  }
  return r;
}

}  // namespace

token_t token(LexBuf& lexbuf) {
  Input in(lexbuf);
  return main_rule(in);
}

std::string_view kind_name(token_kind k) { return kind_names[static_cast<size_t>(k)]; }

std::string to_string(const token_t& t) {
  std::string r(kind_name(t.kind));
  if (t.kind == token_kind::INT || t.kind == token_kind::ACELL) {
    r += "(" + std::to_string(t.int_value) + ")";
  } else if (t.kind == token_kind::REAL) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, t.float_value);
    r += "(" + std::string(buf, res.ptr) + ")";
  } else if (carries_text(t.kind)) {
    r += "(" + escaped(t.text) + ")";
  }
  return r;
}

escape_function escape_for_system(std::string_view system_type) {
  if (system_type == "Unix" || system_type == "Cygwin" || system_type == "Win32")
    return unix_escape;
  if (system_type == "MacOS") return macos_escape;
  throw Global::Erreur("unknown system type");
}

std::string_view host_system_type() {
#if defined(__CYGWIN__)
  return "Cygwin";
#elif defined(_WIN32)
  return "Win32";
#elif defined(__unix__) || defined(__APPLE__)
  return "Unix";
#else
  return "";
#endif
}

void entry() {
  Global::register_version("$RCSfile: lexer.cpp,v $", "$Revision: 1.7 $",
                           "$Date: 2007-09-17 15:43:04 $");
  depth = 0;
  escape = escape_for_system(host_system_type());
  lexicon();  // the automaton is built at start-up, not at the first token
  done_entry = true;
}

bool initialised() { return done_entry; }

int comment_depth() { return depth; }

}  // namespace zel::Lexer

// gendispatch: reads the builtin table and writes the dispatch units, the forward slots, the
// declarations of every implementation and their "not implemented yet" fallbacks.
//
// Usage: gendispatch TABLE OUTDIR
//
// The choice of a signature is compiled into a tree of `switch` statements on the kinds of the
// arguments, position by position: at each position the signatures that name a kind there are
// tried first (one case per kind), and only when none of them fits do the signatures with `any`
// (or a host type) at that position get their turn. That is exactly "first fitting signature,
// kinds before any at the first position where two signatures differ". The same tree, with
// signature numbers at its leaves, is written into the data table that the tests read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- Kinds and position types ---------------------------------------------------------------

const std::vector<std::string> kind_names = {
    "undef", "int",  "bint", "bool", "float", "string", "symbol", "posgbf",
    "acell", "gmap", "ncell", "funct", "rec",  "seq",   "ring",   "set",
    "bag",   "gab",  "gbf",  "grf",  "del",  "prox",  "achain", "qmf"};
// The enumerator of each kind in `zel::Kind`.
const std::vector<std::string> kind_enums = {
    "Undef", "Int",  "Bint", "Bool", "Float", "String", "Symbol", "Posgbf",
    "Acell", "Gmap", "Ncell", "Funct", "Rec",  "Seq",   "Ring",   "Set",
    "Bag",   "Gab",  "Gbf",  "Grf",  "Del",  "Prox",  "Achain", "Qmf"};
constexpr int kind_count = 24;
constexpr int first_collection = 12;

// The builtin unit of each kind ("K's unit") and its printer unit.
const std::vector<std::string> kind_units = {
    "Scalar", "Scalar", "Scalar", "Scalar", "Scalar", "Scalar", "Scalar", "Gbf",
    "Achain", "Qmf",    "Qmf",    "Scalar", "Rec",    "Seq",    "Ring",   "Mset",
    "Bag",    "Gab",    "Gbf",    "Graph",  "Del",    "Prox",   "Achain", "Qmf"};
const std::vector<std::string> printer_units = {
    "Printer_scalar", "Printer_scalar", "Printer_scalar", "Printer_scalar",
    "Printer_scalar", "Printer_scalar", "Printer_scalar", "Printer_gbf",
    "Printer_achain", "Printer_qmf",    "Printer_qmf",    "Printer_scalar",
    "Printer_rec",    "Printer_seq",    "Printer_ring",   "Printer_set",
    "Printer_bag",    "Printer_gab",    "Printer_gbf",    "Printer_graph",
    "Printer_del",    "Printer_prox",   "Printer_achain", "Printer_qmf"};

const std::vector<std::string> host_types = {"'outBuffer", "'outBufferF", "'bool", "'intlist"};

enum class PosKind { Kind, Any, Host };

struct Pos {
  PosKind pk = PosKind::Any;
  int kind = -1;     // for PosKind::Kind
  std::string host;  // for PosKind::Host, with its quote
  std::string text() const {
    if (pk == PosKind::Kind) return kind_names[kind];
    if (pk == PosKind::Host) return host;
    return "any";
  }
  // The position's part of an implementation name.
  std::string ident() const {
    if (pk == PosKind::Host) return host.substr(1);
    return text();
  }
};

struct Sig {
  std::vector<Pos> pos;
  std::string unit;  // "none": no implementation
  int line = 0;
};

struct Builtin {
  std::string name;
  int arity = 0;
  bool total = false;
  int line = 0;
  std::vector<Sig> sigs;
  std::vector<std::string> host;  // per position: the host type, or "" for a value position

  std::string impl_name(const Sig& s) const {
    std::string r = "_" + name;
    for (const Pos& p : s.pos) r += "_" + p.ident();
    return r;
  }
  bool has_host() const {
    for (const auto& h : host)
      if (!h.empty()) return true;
    return false;
  }
};

[[noreturn]] void fail(int line, const std::string& msg) {
  std::cerr << "gendispatch: builtins table line " << line << ": " << msg << "\n";
  std::exit(1);
}
[[noreturn]] void fail(const std::string& msg) {
  std::cerr << "gendispatch: " << msg << "\n";
  std::exit(1);
}

int kind_of_name(const std::string& s) {
  for (int k = 0; k < kind_count; ++k)
    if (kind_names[k] == s) return k;
  return -1;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, const std::string& sep) {
  std::vector<std::string> r;
  size_t start = 0;
  for (;;) {
    size_t i = s.find(sep, start);
    if (i == std::string::npos) {
      r.push_back(s.substr(start));
      return r;
    }
    r.push_back(s.substr(start, i - start));
    start = i + sep.size();
  }
}

// --- Reading the table ----------------------------------------------------------------------

// A signature text: positions separated by "×" or "*"; `K` stands for `k` when k >= 0.
Sig parse_sig(const std::string& text, int k, int line) {
  std::string t = text;
  for (size_t i; (i = t.find("\xC3\x97")) != std::string::npos;) t.replace(i, 2, "*");
  Sig s;
  s.line = line;
  for (const std::string& raw : split(t, "*")) {
    std::string w = trim(raw);
    Pos p;
    if (w == "K") {
      if (k < 0) fail(line, "K outside an `each` or `printer` group");
      p.pk = PosKind::Kind;
      p.kind = k;
    } else if (w == "any") {
      p.pk = PosKind::Any;
    } else if (!w.empty() && w[0] == '\'') {
      if (std::find(host_types.begin(), host_types.end(), w) == host_types.end())
        fail(line, "unknown host type " + w);
      p.pk = PosKind::Host;
      p.host = w;
    } else {
      p.kind = kind_of_name(w);
      if (p.kind < 0) fail(line, "unknown position type '" + w + "'");
      p.pk = PosKind::Kind;
    }
    s.pos.push_back(p);
  }
  return s;
}

// A kind list: names, `collections`, `kinds`, then optionally `but` and names to remove.
std::vector<int> parse_kind_list(const std::string& text, int line) {
  std::string t = text;
  std::string but;
  size_t b = t.find(" but ");
  if (b != std::string::npos) {
    but = t.substr(b + 5);
    t = t.substr(0, b);
  }
  auto words = [&](const std::string& s) {
    std::vector<int> r;
    for (const std::string& raw : split(s, ",")) {
      std::string w = trim(raw);
      if (w == "collections") {
        for (int k = first_collection; k < kind_count; ++k) r.push_back(k);
      } else if (w == "kinds") {
        for (int k = 0; k < kind_count; ++k) r.push_back(k);
      } else {
        int k = kind_of_name(w);
        if (k < 0) fail(line, "unknown kind '" + w + "' in a kind list");
        r.push_back(k);
      }
    }
    return r;
  };
  std::vector<int> ks = words(t);
  if (!but.empty()) {
    std::vector<int> out = words(but);
    std::vector<int> kept;
    for (int k : ks)
      if (std::find(out.begin(), out.end(), k) == out.end()) kept.push_back(k);
    ks = kept;
  }
  return ks;
}

std::vector<Builtin> read_table(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot open " + path);
  std::vector<Builtin> bs;
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (line[0] != ' ' && line[0] != '\t') {
      std::istringstream is(t);
      Builtin b;
      std::string mark;
      b.line = lineno;
      if (!(is >> b.name >> b.arity)) fail(lineno, "a row needs a name and an arity");
      if (is >> mark) {
        if (mark != "total") fail(lineno, "unknown mark " + mark);
        b.total = true;
      }
      if (b.arity < 1 || b.arity > 7) fail(lineno, "arity out of range");
      bs.push_back(b);
      continue;
    }
    if (bs.empty()) fail(lineno, "signature line before any row");
    Builtin& b = bs.back();
    size_t colon = t.find(':');
    if (colon == std::string::npos) fail(lineno, "signature line without a colon");
    std::string head = trim(t.substr(0, colon));
    std::string body = trim(t.substr(colon + 1));
    std::vector<std::string> sigtexts = split(body, ",");
    bool each = head.rfind("each K in ", 0) == 0;
    bool printer = head.rfind("printer K in ", 0) == 0;
    if (each || printer) {
      std::vector<int> ks = parse_kind_list(head.substr(each ? 10 : 13), lineno);
      for (int k : ks)
        for (const std::string& st : sigtexts) {
          Sig s = parse_sig(st, k, lineno);
          s.unit = each ? kind_units[k] : printer_units[k];
          b.sigs.push_back(s);
        }
    } else {
      if (head.find(' ') != std::string::npos) fail(lineno, "bad unit name '" + head + "'");
      for (const std::string& st : sigtexts) {
        Sig s = parse_sig(st, -1, lineno);
        s.unit = head;
        b.sigs.push_back(s);
      }
    }
  }
  return bs;
}

// Structural checks: arity of each signature, one host type per host position, no two
// signatures alike, names unique.
void check_builtin(Builtin& b) {
  if (b.sigs.empty()) fail(b.line, b.name + ": no signature");
  b.host.assign(b.arity, "");
  for (size_t i = 0; i < b.sigs.size(); ++i) {
    const Sig& s = b.sigs[i];
    if (static_cast<int>(s.pos.size()) != b.arity)
      fail(s.line, b.name + ": a signature has " + std::to_string(s.pos.size()) +
                       " positions, the arity is " + std::to_string(b.arity));
    for (size_t j = 0; j < i; ++j)
      if (b.impl_name(b.sigs[j]) == b.impl_name(s)) fail(s.line, b.name + ": signature twice");
  }
  for (int p = 0; p < b.arity; ++p) {
    bool is_host = b.sigs[0].pos[p].pk == PosKind::Host;
    for (const Sig& s : b.sigs) {
      bool h = s.pos[p].pk == PosKind::Host;
      if (h != is_host || (h && s.pos[p].host != b.sigs[0].pos[p].host))
        fail(s.line, b.name + ": position " + std::to_string(p + 1) +
                         " mixes a host type with other position types");
    }
    if (is_host) b.host[p] = b.sigs[0].pos[p].host;
  }
}

// --- C++ types and expressions --------------------------------------------------------------

std::string host_cpp_type(const std::string& h) {
  if (h == "'outBuffer") return "std::string&";
  if (h == "'outBufferF") return "Format::Formatter&";
  if (h == "'bool") return "bool";
  return "const std::vector<int>&";  // 'intlist
}

// Parameter type of an implementation at one position.
std::string impl_param_type(const Pos& p) {
  if (p.pk == PosKind::Host) return host_cpp_type(p.host);
  if (p.pk == PosKind::Any) return "const zel_value&";
  switch (p.kind) {
    case 0: case 5: case 6: return "const std::string&";
    case 1: return "int32_t";
    case 2: return "const mpz_class&";
    case 3: return "bool";
    case 4: return "double";
    case 7: case 8: case 9: case 10: return "const Ref<Payload>&";
    case 11: return "Fn*";
    default: return "const collection_payload&";
  }
}

// The payload of argument `a`, whose kind is known to be k.
std::string payload_expr(int k, const std::string& a) {
  switch (k) {
    case 0: return "static_cast<const UndefCell*>(" + a + ".cell())->reason";
    case 1: return a + ".int_payload()";
    case 2: return "static_cast<const BintCell*>(" + a + ".cell())->v";
    case 3: return "static_cast<const BoolCell*>(" + a + ".cell())->b";
    case 4: return "static_cast<const FloatCell*>(" + a + ".cell())->d";
    case 5: case 6: return "static_cast<const TextCell*>(" + a + ".cell())->s";
    case 7: case 8: case 9: case 10: return "static_cast<const OpaqueCell*>(" + a + ".cell())->p";
    case 11: return "static_cast<Fn*>(" + a + ".cell())";
    default: return "*static_cast<const collection_payload*>(" + a + ".cell())";
  }
}

std::string arg(int i) { return "a" + std::to_string(i + 1); }

// Parameter list of a dispatch function or forward function of b.
std::string dispatch_params(const Builtin& b, bool named = true) {
  std::string r;
  for (int i = 0; i < b.arity; ++i) {
    if (i) r += ", ";
    r += b.host[i].empty() ? "const zel_value&" : host_cpp_type(b.host[i]);
    if (named) r += " " + arg(i);
  }
  return r;
}
std::string dispatch_args(const Builtin& b) {
  std::string r;
  for (int i = 0; i < b.arity; ++i) r += (i ? ", " : "") + arg(i);
  return r;
}

std::string join_texts(const Sig& s, const std::string& sep) {
  std::string r;
  for (size_t i = 0; i < s.pos.size(); ++i) r += (i ? sep : "") + s.pos[i].text();
  return r;
}

// Signatures that the dispatch functions expand in place instead of calling a unit: the kind
// predicates, the placeholder, and the non-string left-hand sides of the writing builtins.
std::string inline_leaf(const Builtin& b, const Sig& s) {
  bool predicate = b.arity == 1 && b.name.size() > 9 &&
                   b.name.compare(b.name.size() - 9, 9, "Predicate") == 0;
  if (predicate) return s.pos[0].pk == PosKind::Kind ? "return Valeur::v_true;" : "return Valeur::v_false;";
  if (s.unit == "none") return "return a1;";
  if (b.name == "out" && s.pos[0].pk == PosKind::Any) return "return out_not_string(a1);";
  if (b.name == "forceout" && s.pos[0].pk == PosKind::Any) return "return forceout_not_string();";
  return "";
}

bool has_impl(const Builtin& b, const Sig& s) { return inline_leaf(b, s).empty(); }

// --- The decision tree ----------------------------------------------------------------------

struct Emitter {
  std::ostringstream& o;
  const Builtin& b;
  std::function<std::string(int pos)> kind_expr;    // the kind tested at a position
  std::function<std::string(int sig)> leaf;         // the statement of a chosen signature

  void line(int depth, const std::string& s) { o << std::string(2 * depth, ' ') << s << "\n"; }

  // Emits the choice among `sigs` (table order kept) from position `pos` on; returns true when
  // control can leave the emitted code without a choice.
  bool gen(const std::vector<int>& sigs, int pos, int depth) {
    if (pos == b.arity) {
      if (sigs.size() != 1) fail(b.line, b.name + ": two signatures fit the same arguments");
      line(depth, leaf(sigs[0]));
      return false;
    }
    if (!b.host[pos].empty()) return gen(sigs, pos + 1, depth);
    std::vector<std::vector<int>> by_kind(kind_count);
    std::vector<int> anys;
    for (int i : sigs) {
      const Pos& p = b.sigs[i].pos[pos];
      if (p.pk == PosKind::Kind) by_kind[p.kind].push_back(i);
      else anys.push_back(i);
    }
    int covered = 0;
    bool any_case_falls = false;
    bool has_switch = false;
    for (int k = 0; k < kind_count; ++k) has_switch |= !by_kind[k].empty();
    if (has_switch) {
      line(depth, "switch (" + kind_expr(pos) + ") {");
      for (int k = 0; k < kind_count; ++k) {
        if (by_kind[k].empty()) continue;
        ++covered;
        // When every kind has a case, the last one is the default: the switch is exhaustive.
        if (covered == kind_count)
          line(depth + 1, "default: {  // " + kind_names[k]);
        else
          line(depth + 1, "case Kind::" + kind_enums[k] + ": {");
        bool f = gen(by_kind[k], pos + 1, depth + 2);
        if (f) line(depth + 2, "break;");
        any_case_falls |= f;
        line(depth + 1, "}");
      }
      if (covered < kind_count) line(depth + 1, "default: break;");
      line(depth, "}");
    }
    bool switch_falls = !has_switch || covered < kind_count || any_case_falls;
    if (!switch_falls) return false;
    if (anys.empty()) return true;
    return gen(anys, pos + 1, depth);
  }
};

// --- Output ---------------------------------------------------------------------------------

std::string outdir;
bool write_failed = false;

// Writes a file only when its contents change, so that dependants are not rebuilt for nothing.
void emit_file(const std::string& name, const std::string& text) {
  std::string path = outdir + "/" + name;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return;
    }
  }
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) write_failed = true;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) write_failed = true;
}

const char* banner = "// Generated by gendispatch from src/Gendispatch/builtins.tbl: do not edit.\n";

struct Impl {
  std::string unit, name, params, kinds;
  std::string builtin;
};

// Every implementation the dispatch functions call, units in order of first use.
std::vector<Impl> collect_impls(const std::vector<Builtin>& bs) {
  std::vector<Impl> r;
  for (const Builtin& b : bs)
    for (const Sig& s : b.sigs) {
      if (!has_impl(b, s)) continue;
      Impl im;
      im.unit = s.unit;
      im.name = b.impl_name(s);
      for (size_t i = 0; i < s.pos.size(); ++i) im.params += (i ? ", " : "") + impl_param_type(s.pos[i]);
      im.kinds = join_texts(s, " * ");
      im.builtin = b.name;
      r.push_back(im);
    }
  return r;
}

std::string gen_decls(const std::vector<Builtin>& bs) {
  std::ostringstream o;
  o << "// Dispatch_decls: the implementations of every builtin signature, as the dispatch calls them.\n"
    << banner << "#pragma once\n\n#include <gmpxx.h>\n\n#include <cstdint>\n#include <string>\n"
    << "#include <vector>\n\n#include \"Common/valeur.hpp\"\n\n"
    << "namespace zel::Format {\nclass Formatter;\n}\n\n";
  std::vector<Impl> impls = collect_impls(bs);
  std::vector<std::string> units;
  for (const Impl& im : impls)
    if (std::find(units.begin(), units.end(), im.unit) == units.end()) units.push_back(im.unit);
  std::sort(units.begin(), units.end());
  for (const std::string& u : units) {
    o << "namespace zel::" << u << " {\n";
    for (const Impl& im : impls)
      if (im.unit == u) o << "zel_value " << im.name << "(" << im.params << ");\n";
    o << "}  // namespace zel::" << u << "\n\n";
  }
  return o.str();
}

std::string gen_fallbacks(const std::vector<Builtin>& bs) {
  std::ostringstream o;
  o << "// Dispatch fallbacks: weak stand-ins for implementations that no unit defines yet.\n"
    << banner
    << "// A unit's own definition replaces each of them at link time.\n"
    << "#include \"dispatch_decls.hpp\"\n\n#include <string>\n\n"
    << "#include \"Common/global.hpp\"\n\n"
    << "namespace zel {\n\n"
    << "namespace {\n"
    << "[[noreturn, gnu::cold]] void not_implemented(const char* builtin, const char* kinds) {\n"
    << "  throw Global::Erreur(std::string(\"Error: builtin \") + builtin + \" (case: \" + kinds +\n"
    << "                       \") is not implemented yet\");\n"
    << "}\n}  // namespace\n\n";
  for (const Impl& im : collect_impls(bs)) {
    o << "__attribute__((weak)) zel_value " << im.unit << "::" << im.name << "(" << im.params
      << ") {\n  not_implemented(\"" << im.builtin << "\", \"" << im.kinds << "\");\n}\n";
  }
  o << "\n}  // namespace zel\n";
  return o.str();
}

std::string gen_sig_hpp(const std::vector<Builtin>& bs) {
  std::ostringstream o;
  o << "// Dispatch_sig: the forward slots of the builtins, their forward functions and the value\n"
    << "// order. Every slot holds a stub that throws until the dispatch unit fills it.\n"
    << banner << "#pragma once\n\n#include <cstdint>\n#include <string>\n#include <vector>\n\n"
    << "#include \"Common/valeur.hpp\"\n\n"
    << "namespace zel::Format {\nclass Formatter;\n}\n\n"
    << "namespace zel::Dispatch_sig {\n\n"
    << "constexpr int forward_slot_count = " << bs.size() - 1 << ";\n\n";
  for (const Builtin& b : bs) {
    if (b.name == "dummyDispatchFct") continue;
    o << "// " << b.name << "\n"
      << "using " << b.name << "_fn = zel_value (*)(" << dispatch_params(b, false) << ");\n"
      << "extern " << b.name << "_fn slot_" << b.name << ";\n"
      << "inline zel_value " << b.name << "(" << dispatch_params(b) << ") { return slot_" << b.name
      << "(" << dispatch_args(b) << "); }\n";
    if (!b.has_host()) o << "zel_value fun_" << b.name << "();\n";
  }
  o << "\n// --- Value order ---------------------------------------------------------------------\n"
    << "[[noreturn]] void not_an_integer(const char* who);\n\n"
    << "// Negative, zero or positive: the order of the builtin compareZelVal.\n"
    << "inline int compare_zel_value(const zel_value& a, const zel_value& b) {\n"
    << "  zel_value r = slot_compareZelVal(a, b);\n"
    << "  if (!r.is_immediate()) not_an_integer(\"compare_zel_value\");\n"
    << "  return r.int_payload();\n}\n"
    << "inline bool equal_zel_value(const zel_value& a, const zel_value& b) {\n"
    << "  zel_value r = slot_compareZelVal(a, b);\n"
    << "  if (!r.is_immediate()) not_an_integer(\"equal_zel_value\");\n"
    << "  return r.int_payload() == 0;\n}\n"
    << "inline bool notequal_zel_value(const zel_value& a, const zel_value& b) {\n"
    << "  return !equal_zel_value(a, b);\n}\n"
    << "// The shared bool values of the value layer.\n"
    << "inline zel_value equalZelVal(const zel_value& a, const zel_value& b) {\n"
    << "  return equal_zel_value(a, b) ? Valeur::v_true : Valeur::v_false;\n}\n"
    << "inline zel_value notequalZelVal(const zel_value& a, const zel_value& b) {\n"
    << "  return equal_zel_value(a, b) ? Valeur::v_false : Valeur::v_true;\n}\n\n"
    << "// Puts every slot back to its stub.\nvoid entry();\n\n"
    << "}  // namespace zel::Dispatch_sig\n";
  return o.str();
}

std::string gen_sig_cpp(const std::vector<Builtin>& bs) {
  std::ostringstream o;
  o << "// Dispatch_sig: the forward slots of the builtins, their stubs and forward function values.\n"
    << banner << "#include \"dispatch_sig.hpp\"\n\n#include \"Common/global.hpp\"\n\n"
    << "namespace zel::Dispatch_sig {\n\nnamespace {\n"
    << "[[noreturn, gnu::cold]] void stub_failure(const char* name) {\n"
    << "  throw Failure(std::string(\"internal error: forward dispatch stub \") + name);\n}\n\n";
  for (const Builtin& b : bs) {
    if (b.name == "dummyDispatchFct") continue;
    o << "zel_value stub_" << b.name << "(" << dispatch_params(b, false) << ") { stub_failure(\""
      << b.name << "\"); }\n";
  }
  o << "}  // namespace\n\n"
    << "void not_an_integer(const char* who) {\n"
    << "  throw Failure(std::string(\"internal error: \") + who +\n"
    << "                \": compareZelVal does not return an integer !\");\n}\n\n"
    << "// Slots: constant-initialised to the stubs.\n";
  for (const Builtin& b : bs) {
    if (b.name == "dummyDispatchFct") continue;
    o << b.name << "_fn slot_" << b.name << " = &stub_" << b.name << ";\n";
  }
  o << "\nvoid entry() {\n";
  for (const Builtin& b : bs) {
    if (b.name == "dummyDispatchFct") continue;
    o << "  slot_" << b.name << " = &stub_" << b.name << ";\n";
  }
  o << "}\n\n"
    << "// Forward function values: curried, reading the slot when the last argument arrives; an\n"
    << "// unfilled slot fails at the first argument, as its stub would.\n";
  for (const Builtin& b : bs) {
    if (b.name == "dummyDispatchFct" || b.has_host()) continue;
    o << "zel_value fun_" << b.name << "() {\n";
    int n = b.arity;
    for (int i = 0; i < n; ++i) {
      std::string captures;
      for (int j = 0; j < i; ++j) captures += (j ? ", " : "") + arg(j);
      std::string ind(2 * (i + 1), ' ');
      o << ind << "return Valeur::fun_1([" << captures << "](const zel_value& " << arg(i)
        << ") -> zel_value {\n";
      if (i == 0 && n > 1)
        o << ind << "  if (slot_" << b.name << " == &stub_" << b.name << ") stub_failure(\"" << b.name
          << "\");\n";
    }
    o << std::string(2 * (n + 1), ' ') << "return slot_" << b.name << "(" << dispatch_args(b) << ");\n";
    for (int i = n - 1; i >= 0; --i) o << std::string(2 * (i + 1), ' ') << "});\n";
    o << "}\n";
  }
  o << "\n}  // namespace zel::Dispatch_sig\n";
  return o.str();
}

std::string gen_dispatch_hpp(const std::vector<Builtin>& bs) {
  std::ostringstream o;
  o << "// Dispatch: one dispatch function per builtin, choosing the implementation from the kinds\n"
    << "// of the arguments.\n"
    << banner << "#pragma once\n\n#include <string>\n#include <vector>\n\n#include \"Common/valeur.hpp\"\n\n"
    << "namespace zel::Format {\nclass Formatter;\n}\n\n"
    << "namespace zel::Dispatch {\n\n";
  for (const Builtin& b : bs) o << "zel_value __" << b.name << "(" << dispatch_params(b) << ");\n";
  o << "\n// Fills every forward slot with its dispatch function and says so on standard output.\n"
    << "void entry();\n\n}  // namespace zel::Dispatch\n";
  return o.str();
}

std::string gen_dispatch_cpp(const std::vector<Builtin>& bs) {
  std::ostringstream o;
  o << "// Dispatch: the dispatch functions of the builtins, their failure path and the initialiser\n"
    << "// that fills the forward slots.\n"
    << banner << "#include \"dispatch.hpp\"\n\n#include <initializer_list>\n#include <string>\n\n"
    << "#include \"Common/channel.hpp\"\n#include \"Common/global.hpp\"\n"
    << "#include \"dispatch_decls.hpp\"\n#include \"dispatch_sig.hpp\"\n"
    << "#include \"Common/printer.hpp\"\n\n"
    << "namespace zel::Dispatch {\n\nnamespace {\n\n"
    << "// One argument as the failure path names it: a host type's name, or a value.\n"
    << "struct FailArg {\n  const char* host;\n  const zel_value* value;\n};\n\n"
    << "// Arguments that fit no signature: report the builtin and the kinds, then follow the error\n"
    << "// policy (raise, or return what the current error handler returns).\n"
    << "[[gnu::cold, gnu::noinline]] zel_value dispatch_failure(const char* name,\n"
    << "                                                      std::initializer_list<FailArg> args) {\n"
    << "  std::string msg = std::string(\"Error: dispatch function \") + name + \", case: \";\n"
    << "  bool first = true;\n"
    << "  for (const FailArg& a : args) {\n"
    << "    if (!first) msg += \" * \";\n"
    << "    first = false;\n"
    << "    msg += a.host ? std::string(a.host) : Valeur::constructor_string(*a.value);\n"
    << "  }\n"
    << "  msg += \": not defined.\";\n"
    << "  auto show = [&](Channel& err) {\n"
    << "    err.printf(\"%s\\n\", msg.c_str());\n"
    << "    for (const FailArg& a : args) {\n"
    << "      if (a.host) continue;\n"
    << "      err.write(\"\\targument: \");\n"
    << "      Printer::pffvalue2(err, *a.value);\n"
    << "      err.write(\"\\n\");\n"
    << "    }\n"
    << "  };\n"
    << "  return Valeur::error_protocol(show, msg, std::string(\"dispatch function \") + name + \" failed\");\n"
    << "}\n\n"
    << "// '<< with a left-hand side that is not a string: its own message, always raised.\n"
    << "[[gnu::cold, gnu::noinline]] zel_value out_not_string(const zel_value& lhs) {\n"
    << "  const char* msg = \"Error: << takes a string at left-hand side\";\n"
    << "  Channel& err = Channel::err();\n"
    << "  err.printf(\"%s\\n\", msg);\n"
    << "  err.write(\"got:\\t\");\n"
    << "  Printer::pffvalue2(err, lhs);\n"
    << "  err.write(\"\\n\");\n"
    << "  throw Global::Erreur(msg);\n"
    << "}\n\n"
    << "// '<<< with a left-hand side that is not a string: raised without a word.\n"
    << "[[gnu::cold, gnu::noinline]] zel_value forceout_not_string() {\n"
    << "  throw Global::Erreur(\"<<< : only possible with a string as left-hand side\");\n"
    << "}\n\n"
    << "}  // namespace\n\n";
  for (const Builtin& b : bs) {
    o << "zel_value __" << b.name << "(" << dispatch_params(b) << ") {\n";
    Emitter e{o, b,
              [](int pos) { return arg(pos) + ".kind()"; },
              [&b](int si) {
                const Sig& s = b.sigs[si];
                std::string in = inline_leaf(b, s);
                if (!in.empty()) return in;
                std::string r = "return " + s.unit + "::" + b.impl_name(s) + "(";
                for (int i = 0; i < b.arity; ++i) {
                  if (i) r += ", ";
                  r += s.pos[i].pk == PosKind::Kind ? payload_expr(s.pos[i].kind, arg(i)) : arg(i);
                }
                return r + ");";
              }};
    std::vector<int> all;
    for (size_t i = 0; i < b.sigs.size(); ++i) all.push_back(static_cast<int>(i));
    bool falls = e.gen(all, 0, 1);
    if (falls != !b.total)
      fail(b.line, b.name + (b.total ? ": marked total, but some arguments fit no signature"
                                     : ": not marked total, but every argument list fits"));
    if (falls) {
      std::string fa;
      for (int i = 0; i < b.arity; ++i) {
        if (i) fa += ", ";
        fa += b.host[i].empty() ? "{nullptr, &" + arg(i) + "}" : "{\"" + b.host[i] + "\", nullptr}";
      }
      o << "  return dispatch_failure(\"" << b.name << "\", {" << fa << "});\n";
    }
    o << "}\n\n";
  }
  o << "void entry() {\n";
  for (const Builtin& b : bs) {
    if (b.name == "dummyDispatchFct") continue;
    o << "  Dispatch_sig::slot_" << b.name << " = &__" << b.name << ";\n";
  }
  o << "  Channel& out = Channel::out();\n"
    << "  out.write(\"(* dispatch functions initialized *)\\n\");\n"
    << "  out.flush();\n}\n\n}  // namespace zel::Dispatch\n";
  return o.str();
}

std::string gen_table_hpp() {
  std::ostringstream o;
  o << "// Dispatch_table: the builtin table as data, and the signature choice of every dispatch\n"
    << "// function as a function of argument kinds (for checks and listings).\n"
    << banner << "#pragma once\n\n#include \"Common/valeur.hpp\"\n\nnamespace zel::Dispatch_table {\n\n"
    << "struct Signature {\n"
    << "  const char* unit;        // implementing unit, \"none\" for no implementation\n"
    << "  const char* impl;        // implementation name, \"\" when expanded in place\n"
    << "  const char* const* pos;  // position types: kind names, \"any\", host types\n"
    << "};\n\n"
    << "struct Builtin {\n"
    << "  const char* name;\n  int arity;\n  bool total;\n"
    << "  int slot;  // forward slot number, -1 for the placeholder\n"
    << "  const Signature* sigs;\n  int sig_count;\n"
    << "  zel_value (*fun)();  // the forward function value; null with host positions\n};\n\n"
    << "// The dispatch unit's order: the placeholder first, then the builtins in canonical order.\n"
    << "extern const Builtin builtins[];\nextern const int builtin_count;\n\n"
    << "// The signature (index into builtins[b].sigs) that the dispatch function of builtin b takes\n"
    << "// for arguments of the given kind numbers (host positions are not read), -1 for none.\n"
    << "int choose(int b, const int* kinds);\n\n}  // namespace zel::Dispatch_table\n";
  return o.str();
}

std::string gen_table_cpp(const std::vector<Builtin>& bs) {
  std::ostringstream o;
  o << "// Dispatch_table: the builtin table as data and the signature choice.\n"
    << banner << "#include \"dispatch_table.hpp\"\n\n#include \"dispatch_sig.hpp\"\n\n"
    << "namespace zel::Dispatch_table {\n\nnamespace {\n";
  for (size_t bi = 0; bi < bs.size(); ++bi) {
    const Builtin& b = bs[bi];
    for (size_t si = 0; si < b.sigs.size(); ++si) {
      o << "const char* const p" << bi << "_" << si << "[] = {";
      for (int i = 0; i < b.arity; ++i) o << (i ? ", " : "") << "\"" << b.sigs[si].pos[i].text() << "\"";
      o << "};\n";
    }
    o << "const Signature s" << bi << "[] = {\n";
    for (size_t si = 0; si < b.sigs.size(); ++si) {
      const Sig& s = b.sigs[si];
      o << "    {\"" << s.unit << "\", \"" << (has_impl(b, s) ? b.impl_name(s) : "") << "\", p" << bi
        << "_" << si << "},\n";
    }
    o << "};\n";
  }
  o << "}  // namespace\n\nconst Builtin builtins[] = {\n";
  int slot = 0;
  for (size_t bi = 0; bi < bs.size(); ++bi) {
    const Builtin& b = bs[bi];
    int sl = b.name == "dummyDispatchFct" ? -1 : slot++;
    std::string fun = sl < 0 || b.has_host() ? "nullptr" : "&Dispatch_sig::fun_" + b.name;
    o << "    {\"" << b.name << "\", " << b.arity << ", " << (b.total ? "true" : "false") << ", " << sl
      << ", s" << bi << ", " << b.sigs.size() << ", " << fun << "},\n";
  }
  o << "};\nconst int builtin_count = " << bs.size() << ";\n\n";
  for (size_t bi = 0; bi < bs.size(); ++bi) {
    const Builtin& b = bs[bi];
    o << "static int choose_" << bi << "(const int* kinds) {\n";
    Emitter e{o, b,
              [](int pos) { return "static_cast<Kind>(kinds[" + std::to_string(pos) + "])"; },
              [](int si) { return "return " + std::to_string(si) + ";"; }};
    std::vector<int> all;
    for (size_t i = 0; i < b.sigs.size(); ++i) all.push_back(static_cast<int>(i));
    bool reads = false;
    for (const Sig& s : b.sigs)
      for (const Pos& p : s.pos) reads |= p.pk == PosKind::Kind;
    if (!reads) o << "  (void)kinds;\n";
    if (e.gen(all, 0, 1)) o << "  return -1;\n";
    o << "}\n";
  }
  o << "\nint choose(int b, const int* kinds) {\n  switch (b) {\n";
  for (size_t bi = 0; bi < bs.size(); ++bi)
    o << "    case " << bi << ": return choose_" << bi << "(kinds);\n";
  o << "    default: return -1;\n  }\n}\n\n}  // namespace zel::Dispatch_table\n";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: gendispatch TABLE OUTDIR");
  outdir = argv[2];
  std::vector<Builtin> bs = read_table(argv[1]);
  for (Builtin& b : bs) check_builtin(b);

  // Canonical order: ASCII order of the internal names; the placeholder leads the dispatch table.
  std::sort(bs.begin(), bs.end(), [](const Builtin& a, const Builtin& b) { return a.name < b.name; });
  for (size_t i = 1; i < bs.size(); ++i)
    if (bs[i].name == bs[i - 1].name) fail(bs[i].line, "builtin " + bs[i].name + " twice");
  auto dummy = std::find_if(bs.begin(), bs.end(), [](const Builtin& b) { return b.name == "dummyDispatchFct"; });
  if (dummy == bs.end()) fail("the table has no dummyDispatchFct");
  std::rotate(bs.begin(), dummy, dummy + 1);

  // The counts of the table: 243 builtins besides the placeholder, by arity, and 194 of them
  // with a failure path.
  std::map<int, int> by_arity;
  int partial = 0;
  for (size_t i = 1; i < bs.size(); ++i) {
    by_arity[bs[i].arity]++;
    if (!bs[i].total) ++partial;
  }
  const std::map<int, int> expected = {{1, 113}, {2, 93}, {3, 27}, {4, 4}, {6, 4}, {7, 2}};
  if (bs.size() - 1 != 243) fail("the table has " + std::to_string(bs.size() - 1) + " builtins, not 243");
  if (by_arity != expected) {
    std::string got;
    for (auto& [a, n] : by_arity) got += " " + std::to_string(a) + ":" + std::to_string(n);
    fail("arity counts differ from 1:113 2:93 3:27 4:4 6:4 7:2; got" + got);
  }
  if (partial != 194) fail(std::to_string(partial) + " builtins can fail, not 194");

  emit_file("dispatch_decls.hpp", gen_decls(bs));
  emit_file("dispatch_fallbacks.cpp", gen_fallbacks(bs));
  emit_file("dispatch_sig.hpp", gen_sig_hpp(bs));
  emit_file("dispatch_sig.cpp", gen_sig_cpp(bs));
  emit_file("dispatch.hpp", gen_dispatch_hpp(bs));
  emit_file("dispatch.cpp", gen_dispatch_cpp(bs));
  emit_file("dispatch_table.hpp", gen_table_hpp());
  emit_file("dispatch_table.cpp", gen_table_cpp(bs));
  if (write_failed) fail("cannot write into " + outdir);
  return 0;
}

// Tests of the printing layer: the destinations and styles of one value, the delimited forms,
// the value-to-text hook, function conversion with its error protocol, and reentrancy.
#include "Common/printer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support.hpp"
#include "dispatch_sig.hpp"

namespace zel {
namespace {

using Valeur::mk_float;
using Valeur::mk_int;
using Valeur::mk_string;
using Valeur::to_string;

// Sets the error parameters and the error handler for one test, and restores them.
struct ErrorPolicy {
  // These initializers run before the constructor body changes the globals, so they hold the
  // settings in force before the test.
  bool abort_saved = Global::abort_on_error, silent_saved = Global::silent_error;
  zel_value handler_saved = Valeur::current_error_handler;
  // An empty handler, the default, leaves the current one in place; the two flags are set in
  // either case.
  ErrorPolicy(bool abort, bool silent, zel_value handler = zel_value()) {
    Global::abort_on_error = abort;
    Global::silent_error = silent;
    if (!handler.empty()) Valeur::current_error_handler = handler;
  }
  // Runs on an early exit or an exception too, so a failing test does not hand its policy to the
  // next one.
  ~ErrorPolicy() {
    Global::abort_on_error = abort_saved;
    Global::silent_error = silent_saved;
    Valeur::current_error_handler = handler_saved;
  }
};

TEST(Printer, OneValueInEveryDestination) {
  test::init_units();
  zel_value v = mk_float(1.5);
  EXPECT_EQ(to_string(Printer::pfsvalue(mk_int(3))), "3");
  EXPECT_EQ(to_string(Printer::pfsvalue(mk_int(-12))), "-12");  // nothing left of the last one
  EXPECT_EQ(to_string(Printer::uprsvalue(v)), "1.500000");
  EXPECT_EQ(Printer::prsvalue2(Valeur::mk_undef("why")), "<undef: why>");
  EXPECT_EQ(Printer::uprstring(Valeur::mk_symbol("`a")), "`a");
  std::string buf = "x=";
  // Appends to the buffer: the "x=" already there must survive.
  Printer::uprbval2(buf, mk_int(4));
  EXPECT_EQ(buf, "x=4");
  {
    Format::Formatter ff;
    Printer::pfbvalue2(ff, mk_string("s"));
    Printer::pfbvalue2(ff, mk_int(5));
    // Flushed before its contents are read, so that text still pending in the formatter is
    // counted.
    ff.flush();
    EXPECT_EQ(ff.contents(), "s5");
  }
  // Declared outside the lambda so that the results can be checked once the streams are released.
  zel_value r1, r2, r3, r4;
  test::Captured c = test::capture([&] {
    r1 = Printer::pfvalue(v);
    r2 = Printer::uprvalue(mk_int(7));
    Printer::pfvalue2(mk_string("|"));
    Printer::uprvalue2(mk_string("|"));
    r3 = Printer::pffvalue(Channel::err(), mk_int(8));
    Printer::pffvalue2(Channel::err(), mk_string(";"));
    r4 = Printer::uprfvalue(Channel::err(), Valeur::v_true);
    Printer::uprfvalue2(Channel::err(), Valeur::v_undef);
  });
  // 1.500000 and 7 come from the first two calls, then one bar from each of the next two; none of
  // these forms adds a newline.
  EXPECT_EQ(c.out, "1.5000007||");
  EXPECT_EQ(c.err, "8;true<undef>");
  // The argument itself comes back, not an equal copy.
  EXPECT_TRUE(r1.same_object(v));
  EXPECT_EQ(Valeur::to_int(r2), 7);
  EXPECT_EQ(Valeur::to_int(r3), 8);
  EXPECT_TRUE(r4.same_object(Valeur::v_true));
}

TEST(Printer, HookGivesUnformattedTextToTheValueLayer) {
  test::init_units();
  // The value layer obtains this text through the printer's hook; 0.25 appears with six decimals,
  // as in the unformatted style.
  EXPECT_EQ(Valeur::value_text(mk_float(0.25)), "0.250000");
  std::string raised;
  test::Captured c = test::capture([&] {
    try {
      Valeur::to_int(mk_string("abc"));
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  // The message embeds the offending value as plain text, so abc appears without quotes, on its
  // own line after a tab.
  EXPECT_EQ(raised, "Error: expect a int and got :\n\tabc\n");
}

// A scalar given to the delimited forms prints as itself; the formatted and unformatted
// forms end with a newline; the string and channel forms return what the text says.
TEST(Printer, DelimitedFormsOfAScalar) {
  test::init_units();
  // The identity as element function, so 3 reads the same whether or not a printer applies it.
  zel_value id = Valeur::fun_1([](const zel_value& x) { return x; });
  // The opening text carries its own quotes. With a scalar neither these nor the brackets may show
  // up in the output.
  zel_value open = mk_string("\"[\""), sep = mk_string(", "), close = mk_string("]");
  zel_value coll = mk_int(3);
  EXPECT_EQ(to_string(Printer::posvalue(open, sep, close, id, coll)), "3\n");
  EXPECT_EQ(to_string(Printer::uposvalue(open, sep, close, id, coll)), "3\n");
  std::string buf = "<";
  // This form adds "3" without a newline and the next adds "3\n", so the buffer goes from "<" to
  // "<3" to "<33\n".
  Printer::upobval2(buf, open, sep, close, id, coll);
  Printer::upobval(buf, open, sep, close, id, coll);
  EXPECT_EQ(buf, "<33\n");
  std::string fbuf;
  zel_value r = Printer::pobval(fbuf, open, sep, close, id, coll);
  EXPECT_EQ(fbuf, "3\n");
  // Unlike the string form, the buffer form returns the builtin's result, which is undef for a
  // scalar.
  EXPECT_TRUE(r.same_object(Valeur::v_undef));
  zel_value r1, r2, r3, r4;
  test::Captured c = test::capture([&] {
    r1 = Printer::povalue(open, sep, close, id, coll);
    r2 = Printer::upovalue(open, sep, close, id, coll);
    Printer::povalue2(open, sep, close, id, mk_int(4));
    Printer::upovalue2(open, sep, close, id, mk_int(5));
    r3 = Printer::pofvalue(Channel::err(), open, sep, close, id, mk_int(6));
    r4 = Printer::upofvalue(Channel::err(), open, sep, close, id, mk_int(7));
  });
  // Here the forms ending in 2 write a newline as well: 4 and 5 each stand on their own line.
  EXPECT_EQ(c.out, "3\n3\n4\n5\n");
  EXPECT_EQ(c.err, "6\n7\n");
  EXPECT_EQ(Valeur::to_int(r1), 3);
  EXPECT_EQ(Valeur::to_int(r2), 3);
  EXPECT_EQ(Valeur::to_int(r3), 6);
  EXPECT_EQ(Valeur::to_int(r4), 7);
}

TEST(Printer, PfOfAFunctionIsItsHostFunction) {
  test::init_units();
  zel_value f = Valeur::fun_1([](const zel_value& x) { return x; });
  test::Captured c = test::capture([&] {
    Ref<Fn> g = Printer::pf("apply", f);
    // Pointer equality: the function inside the value is handed over without a wrapper.
    EXPECT_EQ(g.get(), Valeur::to_funct(f));
  });
  EXPECT_EQ(c.err, "");
}

// Applying 3 as a function, under each error policy.
TEST(Printer, PfOfANonFunctionRunsTheErrorProtocol) {
  test::init_units();
  // Built from the context given to pf and the printed value: "apply" and 3 give this text.
  const std::string msg = "Error: apply: expect a function, got\n\t3\n";
  // Raised when the handler's result is no function; it starts with the bare context and has no
  // newline at the end.
  const std::string irrecoverable =
      "apply\n(irrecoverable error: the error handler does not return a function)";
  zel_value id = Valeur::fun_1([](const zel_value& x) { return x; });
  // Doubles as a flag: it stays empty as long as no handler has been called.
  zel_value got;  // what the handler received
  zel_value returns_id = Valeur::fun_1([&](const zel_value& m) {
    got = m;
    return id;
  });
  zel_value returns_int = Valeur::fun_1([&](const zel_value& m) {
    got = m;
    return mk_int(0);
  });
  // The fields err and raised are the expected standard error text and exception message; an empty
  // raised means that pf must return normally.
  struct Case {
    const char* what;
    bool abort, silent;
    zel_value handler;
    std::string err, raised;
    bool handler_called;
  };
  // Aborting raises the message without consulting the handler. Silence suppresses the printed
  // text but not the exception's. With aborting off the handler decides: a function becomes the
  // result of pf, whereas an int leads to the irrecoverable error, whose text is raised but not
  // printed.
  const Case cases[] = {
      {"abort_on_error", true, false, returns_id, msg, msg, false},
      {"abort_on_error, silent", true, true, returns_id, "", msg, false},
      {"handler returns a function", false, false, returns_id, msg, "", true},
      {"handler returns a function, silent", false, true, returns_id, "", "", true},
      {"handler returns an int", false, false, returns_int, msg, irrecoverable, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Lives for one iteration, so the globals are restored before the next case sets its own.
    ErrorPolicy policy(k.abort, k.silent, k.handler);
    // Cleared per case; a value left by an earlier handler call would make this one look called.
    got = zel_value();
    std::string raised;
    Ref<Fn> g;
    test::Captured c = test::capture([&] {
      // Caught inside the captured function, so the streams can still be compared after an error.
      try {
        g = Printer::pf("apply", mk_int(3));
      } catch (const Global::Erreur& e) {
        raised = e.msg;
      }
    });
    EXPECT_EQ(c.err, k.err);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(raised, k.raised);
    EXPECT_EQ(!got.empty(), k.handler_called);
    if (k.handler_called) {
      EXPECT_EQ(to_string(got), msg);
    }
    // Without an exception, pf must give the function supplied by the handler in place of the 3.
    if (k.raised.empty()) {
      EXPECT_EQ(g.get(), Valeur::to_funct(id));
    }
  }
}

// erreur_pf alone returns whatever the handler returns.
TEST(Printer, ErreurPfReturnsTheHandlersResult) {
  test::init_units();
  // The handler gives an int, which pf would reject as irrecoverable. That check belongs to pf, so
  // erreur_pf passes 42 through.
  ErrorPolicy policy(false, true, Valeur::fun_1([](const zel_value&) { return mk_int(42); }));
  EXPECT_EQ(Valeur::to_int(Printer::erreur_pf("ctx", mk_float(2.0))), 42);
}

// Replaces a forward slot for one test.
template <class F>
struct SlotSwap {
  // A reference to the live slot: code that calls through it sees the replacement until this
  // object is destroyed.
  F& slot;
  F saved;
  // The old function is copied in the initializer list, before the body overwrites the slot.
  SlotSwap(F& s, F f) : slot(s), saved(s) { slot = f; }
  ~SlotSwap() { slot = saved; }
};

// What the collection printers were given, and the values printed on the way.
struct Seen {
  // Set to -1 by the unformatted recorder, which is given no indentation.
  int indent;
  std::string open, sep, close;
};
// Kept at file level because the replacement functions below are plain functions and capture
// nothing.
Seen seen;
std::vector<std::string> printed_log;
// The printers found in the slots before a swap. Replacements call these directly; going through
// the slot would lead back into the replacement itself.
Dispatch_sig::pfbval_fn real_pfbval;
Dispatch_sig::uprbval_fn real_uprbval;

// Stands in for the formatted collection builtin. It notes the delimiters, ignores the element
// function and the collection, and returns 99 so that a caller can show whether the result is
// passed on.
zel_value recording_pobval1(Format::Formatter& ff, const zel_value& indent, const zel_value& o,
                            const zel_value& s, const zel_value& c, const zel_value&,
                            const zel_value&) {
  seen = {Valeur::to_int(indent), to_string(o), to_string(s), to_string(c)};
  ff.print_string("coll");
  return mk_int(99);
}
// The unformatted counterpart writes the same "coll", so the two paths are told apart by the
// indentation it records.
zel_value recording_upobval1(std::string& buf, const zel_value& o, const zel_value& s,
                             const zel_value& c, const zel_value&, const zel_value&) {
  seen = {-1, to_string(o), to_string(s), to_string(c)};
  buf += "coll";
  return Valeur::v_undef;
}
// Renders the value into a separate string for the log, then lets the real printer write to the
// formatter, so the output is unchanged by logging.
zel_value logging_pfbval(Format::Formatter& ff, const zel_value& v) {
  std::string text;
  real_uprbval(text, v);
  printed_log.push_back("f:" + text);
  return real_pfbval(ff, v);
}
// One rendering serves both the log and the buffer.
zel_value logging_uprbval(std::string& buf, const zel_value& v) {
  std::string text;
  real_uprbval(text, v);
  printed_log.push_back("u:" + text);
  buf += text;
  return Valeur::v_undef;
}

// The delimiters reach the collection printer as texts: each printed in the operation's
// style, opening then closing then separator, one pair of surrounding quotes removed; the
// opening's length is the box indentation.
TEST(Printer, DelimitersArePrintedThenUnquoted) {
  test::init_units();
  // Read before any swap, since the logging printers installed further down depend on them.
  real_pfbval = Dispatch_sig::slot_pfbval;
  real_uprbval = Dispatch_sig::slot_uprbval;
  SlotSwap<Dispatch_sig::pobval1_fn> s1(Dispatch_sig::slot_pobval1, recording_pobval1);
  SlotSwap<Dispatch_sig::upobval1_fn> s2(Dispatch_sig::slot_upobval1, recording_upobval1);
  zel_value id = Valeur::fun_1([](const zel_value& x) { return x; });
  struct Case {
    zel_value open, sep, close;
    std::string open_f, sep_f, close_f;  // formatted
    std::string open_u, sep_u, close_u;  // unformatted
  };
  // The second row has an opening quote without a closing one, which stays, a lone quote, which
  // stays, and a bare pair, which becomes empty. The third shows that delimiters need not be
  // strings: an int, a float and an undef are printed like other values.
  const Case cases[] = {
      {mk_string("\"[\""), mk_string(", "), mk_string("]"), "[", ", ", "]", "[", ", ", "]"},
      {mk_string("\"{"), mk_string("\""), mk_string("\"\""), "\"{", "\"", "", "\"{", "\"", ""},
      {mk_int(3), mk_float(0.5), Valeur::mk_undef(""), "3", "0.500000", "<undef>", "3",
       "0.500000", "<undef>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.open_f);
    // The int 0 stands where a collection is expected; the recorder ignores it.
    zel_value r = Printer::posvalue(k.open, k.sep, k.close, id, mk_int(0));
    EXPECT_EQ(to_string(r), "coll\n");
    // The length is taken after unquoting: the five characters of the first row's source literal
    // end up as "[", an indentation of 1, and "\"{" gives 2.
    EXPECT_EQ(seen.indent, static_cast<int>(k.open_f.size()));
    EXPECT_EQ(seen.open, k.open_f);
    EXPECT_EQ(seen.sep, k.sep_f);
    EXPECT_EQ(seen.close, k.close_f);
    r = Printer::uposvalue(k.open, k.sep, k.close, id, mk_int(0));
    EXPECT_EQ(to_string(r), "coll\n");
    // Also proves that the unformatted builtin ran, since the formatted call just before left a
    // length of at least 1 here.
    EXPECT_EQ(seen.indent, -1);
    EXPECT_EQ(seen.open, k.open_u);
    EXPECT_EQ(seen.sep, k.sep_u);
    EXPECT_EQ(seen.close, k.close_u);
  }
  std::string buf;
  EXPECT_EQ(Valeur::to_int(Printer::pobval(buf, mk_string("("), mk_string(","), mk_string(")"),
                                           id, mk_int(0))),
            99);  // the builtin's result
  EXPECT_EQ(buf, "coll\n");
  {
    // The collection recorders are still installed and print no elements, so the log receives the
    // delimiters and nothing else.
    SlotSwap<Dispatch_sig::pfbval_fn> s3(Dispatch_sig::slot_pfbval, logging_pfbval);
    SlotSwap<Dispatch_sig::uprbval_fn> s4(Dispatch_sig::slot_uprbval, logging_uprbval);
    printed_log.clear();
    Format::Formatter ff;
    Printer::pobval2(ff, mk_string("("), mk_string(","), mk_string(")"), id, mk_int(0));
    std::string ub;
    Printer::upobval2(ub, mk_string("<"), mk_string(";"), mk_string(">"), id, mk_int(0));
    // Within each style the separator comes last although it is the second argument; the formatted
    // call ran first, hence its three entries lead.
    const std::vector<std::string> order = {"f:(", "f:)", "f:,", "u:<", "u:>", "u:;"};
    EXPECT_EQ(printed_log, order);
    ff.flush();
    EXPECT_EQ(ff.contents(), "coll");  // no newline from the formatter forms
    EXPECT_EQ(ub, "coll");
  }
}

// A value printer that prints other values through the printing layer while it runs.
zel_value nesting_pfbval(Format::Formatter& ff, const zel_value& v) {
  // Other values, including the ints printed below, fall through to the real printer, which ends
  // the recursion.
  if (!Valeur::is_string(v) || to_string(v) != "nest") return real_pfbval(ff, v);
  ff.print_string("a");
  ff.print_string(to_string(Printer::pfsvalue(mk_int(1))));
  // Goes to standard output, not to the formatter being filled, so the 2 must stay out of the
  // outer text.
  Printer::pfvalue(mk_int(2));
  // Crosses into the unformatted style while a formatted print is under way.
  ff.print_string(Printer::uprstring(mk_int(3)));
  ff.print_string("b");
  return Valeur::v_undef;
}
// The same nesting in the unformatted style: 1 and 3 join the buffer, 2 goes to standard output.
zel_value nesting_uprbval(std::string& buf, const zel_value& v) {
  if (!Valeur::is_string(v) || to_string(v) != "nest") return real_uprbval(buf, v);
  buf += "a";
  buf += to_string(Printer::uprsvalue(mk_int(1)));
  Printer::uprvalue(mk_int(2));
  buf += Printer::prsvalue2(mk_int(3));
  buf += "b";
  return Valeur::v_undef;
}
// Leaves text in the formatter before raising, to show what becomes of half a print.
zel_value failing_pfbval(Format::Formatter& ff, const zel_value&) {
  ff.print_string("partial");
  throw Global::Erreur("boom");
}

TEST(Printer, NestedPrintsKeepBothTexts) {
  test::init_units();
  // The nesting printers call these, so both must be set before the swaps.
  real_pfbval = Dispatch_sig::slot_pfbval;
  real_uprbval = Dispatch_sig::slot_uprbval;
  SlotSwap<Dispatch_sig::pfbval_fn> s1(Dispatch_sig::slot_pfbval, nesting_pfbval);
  SlotSwap<Dispatch_sig::uprbval_fn> s2(Dispatch_sig::slot_uprbval, nesting_uprbval);
  zel_value nest = mk_string("nest");
  std::string f, u;
  test::Captured c = test::capture([&] {
    f = to_string(Printer::pfsvalue(nest));
    u = to_string(Printer::uprsvalue(nest));
    Printer::pffvalue2(Channel::err(), nest);
    Printer::uprfvalue2(Channel::err(), nest);
  });
  // The outer "a" and "b" surround the nested 1 and 3; an inner print that cleared shared storage
  // would lose the "a".
  EXPECT_EQ(f, "a13b");
  EXPECT_EQ(u, "a13b");
  // One 2 from each of the four outer prints, two in each style.
  EXPECT_EQ(c.out, "2222");
  EXPECT_EQ(c.err, "a13ba13b");
}

// A print that fails half-way writes nothing, and the next print is whole.
TEST(Printer, FailedPrintWritesNothing) {
  test::init_units();
  std::string raised;
  test::Captured c = test::capture([&] {
    // Scoped to the captured function, so the real printer is back for the last check of this
    // test.
    SlotSwap<Dispatch_sig::pfbval_fn> s(Dispatch_sig::slot_pfbval, failing_pfbval);
    try {
      Printer::pfvalue(mk_int(1));
    } catch (const Global::Erreur& e) {
      raised = e.msg;
    }
  });
  EXPECT_EQ(raised, "boom");
  EXPECT_EQ(c.out, "");
  // A remnant of the failed print would show up before the 5.
  EXPECT_EQ(to_string(Printer::pfsvalue(mk_int(5))), "5");
}

}  // namespace
}  // namespace zel

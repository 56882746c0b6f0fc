// Tests of the box/break pretty-printer: layouts, directives, conversions and reentrancy.
#include "Common/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Common/channel.hpp"
#include "Common/global.hpp"

namespace zel::Format {
namespace {

// Lays `fmt` out at `margin` (and `max_indent` when not 0), then flushes.
std::string lay(int margin, int max_indent, const std::string& fmt) {
  Formatter f;
  f.set_margin(margin);
  if (max_indent) f.set_max_indent(max_indent);
  fprintf(f, fmt);
  f.flush();
  return f.take();
}

std::string rep(char c, int n) { return std::string(n, c); }

struct LayoutCase {
  const char* name;
  int margin;
  int max_indent;  // 0: what the margin implies (10 at margin 20, 20 at margin 30)
  std::string fmt;
  std::string expected;
};

// Margin 20 unless stated. A break's size runs to the next hint of its box (that hint's
// blanks included) or to the close of the box; a box's size is its whole content. Sizes
// become known lazily: once the material waiting to be printed reaches the space left on
// the line, the oldest items whose size is still open are printed as if infinitely wide.
const LayoutCase layout_cases[] = {
    {"h box never breaks", 20, 0, "@[<h>aaaa@ bbbb@ cccc@ dddd@ eeee@]@.",
     "aaaa bbbb cccc dddd eeee\n"},
    {"v box breaks every hint, offsets add to its indentation", 20, 0,
     "@[<v 4>a@ b@;<1 3>c@;<1 -2>d@]@.", "a\n    b\n       c\n  d\n"},
    {"v box breaks even when it fits", 20, 0, "@[<v>a@,b@]@.", "a\nb\n"},
    {"hv box that fits", 20, 0, "@[<hv 2>aaaa@ bbbb@ cccc@]@.", "aaaa bbbb cccc\n"},
    {"hv box that does not fit", 20, 0, "@[<hv 2>aaaa@ bbbb@ cccc@ dddd@ eeee@]@.",
     "aaaa\n  bbbb\n  cccc\n  dddd\n  eeee\n"},
    // "cccc" is kept on line 1 with exactly 6 columns left: the hint's size is 6 (its blank,
    // "cccc" and the next blank), and a size equal to the space left fits.
    {"hov box packs", 20, 0, "@[<hov 2>aaaa@ bbbb@ cccc@ dddd@ eeee@ ffff@ gggg@]@.",
     "aaaa bbbb cccc dddd\n  eeee ffff gggg\n"},
    // The hint before "bbbb" has size 8: its blank, "bbbb" and the 3 blanks of the next hint;
    // only 7 columns are left after the x's, so it breaks.
    {"hint size includes the next hint's blanks", 20, 0,
     "@[<hov>" + rep('x', 13) + "@ bbbb@;<3 0>cc@]@.", rep('x', 13) + "\nbbbb   cc\n"},
    {"hov hint that does not break prints its blanks", 20, 0, "@[<hov>a@;<3 5>b@,c@]@.",
     "a   bc\n"},
    // At margin 10, "bbbbb" brings the pending material to 10 columns before the box is
    // closed: the hint's size is still open, so it counts as infinite and breaks. At 11 the
    // box closes first with a known size of 10, which fits.
    {"hov at the margin: pending material reaching the margin breaks", 10, 0,
     "@[<hov>aaaa@ bbbbb@]@.", "aaaa\nbbbbb\n"},
    {"hov at the margin: one column more fits", 11, 0, "@[<hov>aaaa@ bbbbb@]@.",
     "aaaa bbbbb\n"},
    // The box ends with a hint, so its size (10) is known before the line fills: it fits
    // exactly, trailing blank included.
    {"hv box known to fill the line exactly fits", 10, 0, "@[<hv>aaaa@ bbbb@ @]@.",
     "aaaa bbbb \n"},
    {"hv box of 77 columns fits at margin 78", 78, 0,
     "@[<hv 2>" + rep('a', 25) + "@ " + rep('b', 25) + "@ " + rep('c', 25) + "@]@.",
     rep('a', 25) + " " + rep('b', 25) + " " + rep('c', 25) + "\n"},
    {"hv box of 78 columns breaks at margin 78", 78, 0,
     "@[<hv 2>" + rep('a', 26) + "@ " + rep('b', 25) + "@ " + rep('c', 25) + "@]@.",
     rep('a', 26) + "\n  " + rep('b', 25) + "\n  " + rep('c', 25) + "\n"},
    // The inner hov box closes before "ffff" breaks its line at column 5; the outer hint
    // would fit after "ffff", but breaking it returns to indentation 2 < 5, so a b box
    // breaks where a hov box does not.
    {"b box breaks back to a smaller indentation", 30, 0,
     "@[<b 2>xx @[<hov 2>aaaa@ bbbb@ cccc@ dddd@ eeee@ ffff@]@ gg@]@.",
     "xx aaaa bbbb cccc dddd eeee\n     ffff\n  gg\n"},
    {"hov box keeps the same line there", 30, 0,
     "@[<hov 2>xx @[<hov 2>aaaa@ bbbb@ cccc@ dddd@ eeee@ ffff@]@ gg@]@.",
     "xx aaaa bbbb cccc dddd eeee\n     ffff gg\n"},
    // Right after a line break a b box's hint never breaks again; a hov box's does, leaving a
    // line of indentation alone.
    {"b box hint just after a newline stays", 20, 0,
     "@[<b 2>aaaa@\n@ " + rep('b', 20) + "@]@.", "aaaa\n   " + rep('b', 20) + "\n"},
    {"hov box hint just after a newline breaks", 20, 0,
     "@[<hov 2>aaaa@\n@ " + rep('b', 20) + "@]@.", "aaaa\n  \n  " + rep('b', 20) + "\n"},
    // Sizes ignore forced newlines: this box "fits" in 18 columns, so its hints stay blanks.
    {"forced newline in an hv box that fits", 20, 0, "@[<hv 2>aaaa@ bbbb@\ncccc@ dddd@]@.",
     "aaaa bbbb\n  cccc dddd\n"},
    {"forced newline in an hv box that does not fit", 20, 0,
     "@[<hv 2>aaaa@ bbbb@\ncccc@ dddd@ eeee@]@.", "aaaa\n  bbbb\n  cccc\n  dddd\n  eeee\n"},
    {"forced newline in a hov box", 20, 0, "@[<hov 3>aa@ bb@\ncc@ dd@]@.", "aa bb\n   cc dd\n"},
    {"item longer than the margin overflows", 20, 0,
     "@[<hov 2>aa@ " + rep('b', 25) + "@ cc@]@.", "aa\n  " + rep('b', 25) + "\n  cc\n"},
    {"inner boxes fit though the outer one does not", 20, 0,
     "@[<hv 1>(@[<hv 1>aaaa@ bbbb@]@ @[<hv 1>cccc@ dddd@]@ @[<hv 1>eeee@ ffff@])@]@.",
     "(aaaa bbbb\n cccc dddd\n eeee ffff)\n"},
    {"b box whose inner box fits", 20, 0, "@[@[<hov 3>aaaa@ bbbb@ cccc@ dddd@]@ ee@]@.",
     "aaaa bbbb cccc dddd\nee\n"},
    // The inner box would open at column 12, beyond the maximum indentation (10 at margin
    // 20): the enclosing box breaks first. With a maximum of 15 it opens in place.
    {"box opened beyond the maximum indentation breaks first", 20, 0,
     "@[<hov 2>aaaaaaaaaaaa@[<hov>bb@ cc@ dd@ ee@]@]@.", "aaaaaaaaaaaa\n  bb cc dd ee\n"},
    {"same box within the maximum indentation", 20, 15,
     "@[<hov 2>aaaaaaaaaaaa@[<hov>bb@ cc@ dd@ ee@]@]@.", "aaaaaaaaaaaabb cc\n            dd ee\n"},
    // The rule only applies when the enclosing box may break: here it fits.
    {"box beyond the maximum indentation in a box that fits", 20, 0,
     "@[<hov 2>aaaaaaaaaaaa @[<hov>bb@ cc@]@]@.", "aaaaaaaaaaaa bb cc\n"},
    {"indentation is capped at the maximum", 20, 0, "@[<v 12>a@ b@]@.", "a\n" + rep(' ', 10) + "b\n"},
    {"spaced box description", 20, 0, "@[< v 3 >a@ b@]@.", "a\n   b\n"},
    {"compact box description", 20, 0, "@[<hov2>aaaaaaaaaa@ bbbbbbbbbb@]@.",
     "aaaaaaaaaa\n  bbbbbbbbbb\n"},
    {"plain @[ is a b box of indentation 0", 20, 0, "@[aaaaaaaaaa@ bbbbbbbbbb@]@.",
     "aaaaaaaaaa\nbbbbbbbbbb\n"},
    {"@[<N> is a b box of indentation N", 20, 0, "@[<3>aaaaaaaaaa@ bbbbbbbbbb@]@.",
     "aaaaaaaaaa\n   bbbbbbbbbb\n"},
    // Outside any box: the outermost hov box. Its last hint before a flush has no known size
    // yet, so it breaks.
    {"hints outside any box", 20, 0, "a@ b@ c@.", "a b\nc\n"},
    // A flush restarts the formatter at column 0 whatever was printed before, so "y" is not
    // indented under "x".
    {"flush restarts at column 0", 78, 0, "abc@?@[<v>x@,y@]@.", "abcx\ny\n"},
};

TEST(FormatLayout, Cases) {
  for (const auto& c : layout_cases) EXPECT_EQ(lay(c.margin, c.max_indent, c.fmt), c.expected) << c.name;
}

// A sequence printer's layout at the default margin: the hov box's hints pack 15 items per
// line; the text after the box's close is not part of any hint's size, so it overflows the
// margin (the second line is 80 columns).
TEST(FormatLayout, PackedSequenceAtDefaultMargin) {
  Formatter f;
  f.print_string("(");
  f.open_hovbox();
  for (int i = 100; i < 130; ++i) {
    f.print_int(i);
    if (i < 129) {
      f.print_string(",");
      f.print_space();
    }
  }
  f.close_box();
  f.print_string("):'seq");
  f.print_newline();
  EXPECT_EQ(f.contents(),
            "(100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,\n"
            " 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129):'seq\n");
}

TEST(FormatLayout, PrintAsUsesTheGivenWidth) {
  auto run = [](bool as) {
    Formatter f;
    f.set_margin(11);
    f.open_hovbox();
    f.print_string("aaaa");
    f.print_space();
    if (as)
      f.print_as(5, "0123456789");
    else
      f.print_string("0123456789");
    f.print_newline();
    return f.take();
  };
  EXPECT_EQ(run(true), "aaaa 0123456789\n");
  EXPECT_EQ(run(false), "aaaa\n0123456789\n");
}

TEST(FormatLayout, PrintNewlineClosesBoxesAndRestarts) {
  Formatter f;
  f.open_vbox(2);
  f.print_string("a");
  f.print_space();
  f.open_hovbox(5);
  f.print_string("b");
  f.print_newline();
  f.close_box();  // nothing left open: ignored
  f.print_string("c");
  f.open_hvbox();
  f.print_string("e");
  f.print_space();
  f.print_string("f");
  f.flush();
  EXPECT_EQ(f.contents(), "a\n  b\nce f");
}

TEST(FormatLayout, SettingsFollowTheMargin) {
  Formatter f;
  EXPECT_EQ(f.margin(), 78);
  EXPECT_EQ(f.max_indent(), 68);
  f.set_margin(100);  // the maximum indentation still fits: kept
  EXPECT_EQ(f.max_indent(), 68);
  f.set_margin(30);  // 68 > 30: margin minus the minimum space left (now 32) or half the margin
  EXPECT_EQ(f.margin(), 30);
  EXPECT_EQ(f.max_indent(), 15);
  f.set_max_indent(30);  // not below the margin: ignored
  f.set_max_indent(1);
  f.set_margin(0);
  EXPECT_EQ(f.margin(), 30);
  EXPECT_EQ(f.max_indent(), 15);
  f.set_max_indent(25);
  EXPECT_EQ(f.max_indent(), 25);
}

TEST(FormatLayout, PendingMaterialIsNeverLost) {
  std::string s;
  {
    Formatter f(s);
    fprintf(f, "@[<hov>a@ b");
    f.set_margin(20);  // flushes first
    EXPECT_EQ(s, "a b");
    fprintf(f, "@[<v>c@ d");
  }  // destroyed with a box open: flushed too
  EXPECT_EQ(s, "a bc\nd");
}

// ---- fprintf ----

TEST(FormatPrintf, DirectivesMatchTheDirectCalls) {
  auto printer = [](Formatter& f, const std::vector<int>& v) {
    f.open_hovbox(1);
    f.print_string("[");
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) {
        f.print_string(";");
        f.print_space();
      }
      f.print_int(v[i]);
    }
    f.print_string("]");
    f.close_box();
  };
  std::vector<int> v{10, 20, 30, 40};
  Formatter a, b;
  a.set_margin(12);
  b.set_margin(12);
  fprintf(a, "@[<hv 2>%s@ %d@;<2 3>%c@,x@]@\n@[<h>y@;z@]@?@[<b 1>@@p@ %a@]@.q@[<v>r@,s@]@.",
          "abcdef", 42, 'c', printed(printer, v));
  b.open_hvbox(2);
  b.print_string("abcdef");
  b.print_space();
  b.print_string("42");
  b.print_break(2, 3);
  b.print_char('c');
  b.print_cut();
  b.print_string("x");
  b.close_box();
  b.force_newline();
  b.open_hbox();
  b.print_string("y");
  b.print_break(1, 0);
  b.print_string("z");
  b.close_box();
  b.flush();
  b.open_box(1);
  b.print_string("@p");
  b.print_space();
  printer(b, v);
  b.close_box();
  b.print_newline();
  b.print_string("q");
  b.open_vbox(0);
  b.print_string("r");
  b.print_cut();
  b.print_string("s");
  b.close_box();
  b.print_newline();
  EXPECT_EQ(a.contents(), b.contents());
  EXPECT_EQ(a.contents(), "abcdef\n  42\n     c\n  x\ny z@p\n [10; 20;\n  30; 40]\nqr\n s\n");
}

TEST(FormatPrintf, Conversions) {
  EXPECT_EQ(asprintf("%d|%5d|%-5d|%05d|%+d|%i", 42, 42, 42, 42, 42, -7), "42|   42|42   |00042|+42|-7");
  EXPECT_EQ(asprintf("%x|%X|%#o|%u|%x", 255, 255, 8, 7u, -1), "ff|FF|010|7|ffffffff");
  EXPECT_EQ(asprintf("%ld|%lld|%zu|%d", 1L << 40, -(1LL << 40), size_t{5}, 4000000000u),
            "1099511627776|-1099511627776|5|4000000000");
  EXPECT_EQ(asprintf("%f|%.2f|%e|%g|%8.3g|%f|%F", 1.5, 3.14159, 1234.5, 0.0001, 2.0 / 3,
                     -INFINITY, NAN),
            "1.500000|3.14|1.234500e+03|0.0001|   0.667|-inf|NAN");
  EXPECT_EQ(asprintf("%s|%5s|%-5s|%.2s|%s", "ab", std::string("ab"), "ab", "abc",
                     std::string("a\0b", 3)),
            std::string("ab|   ab|ab   |ab|a\0b", 21));
  EXPECT_EQ(asprintf("%c%c|%3c|%-2c|", 'x', 'y', 'z', 'w'), "xy|  z|w |");
  EXPECT_EQ(asprintf("%*d|%-*d|%*d|%.*f", 4, 7, 3, 8, -3, 9, 1, 2.25), "   7|8  |9  |2.2");
  EXPECT_EQ(asprintf("100%% @@ a@b c@"), "100% @ a@b c@");
  EXPECT_EQ(asprintf("@[<h>a@;<2 3>b@;<4>c@;d@;<x>e@]"), "a  b    c d <x>e");
}

TEST(FormatPrintf, MalformedFormatsThrow) {
  auto pr = [](Formatter& f, int x) { f.print_int(x); };
  EXPECT_THROW(asprintf("@[<foo>a"), Invalid_argument);
  EXPECT_THROW(asprintf("@[<v 2"), Invalid_argument);
  EXPECT_THROW(asprintf("@[<v x>"), Invalid_argument);
  EXPECT_THROW(asprintf("%d"), Invalid_argument);
  EXPECT_THROW(asprintf("%d", "x"), Invalid_argument);
  EXPECT_THROW(asprintf("%s", 1), Invalid_argument);
  EXPECT_THROW(asprintf("%f", 1), Invalid_argument);
  EXPECT_THROW(asprintf("%a", 1), Invalid_argument);
  EXPECT_THROW(asprintf("%q", 1), Invalid_argument);
  EXPECT_THROW(asprintf("%5"), Invalid_argument);
  EXPECT_THROW(asprintf("%d", 1, 2), Invalid_argument);
  EXPECT_EQ(asprintf("<%a>", printed(pr, 5)), "<5>");
}

// A printer that itself formats on fresh formatters while the outer one holds pending
// material, and two formatters used in turn: none disturbs the other.
TEST(FormatPrintf, Reentrant) {
  auto cell = [](Formatter& f, int x) {
    std::string inner = asprintf("@[<hv 1>{%d,@ %d}@]", x, x * x);
    f.print_string(inner);
  };
  std::string out1, out2;
  Formatter f1(out1), f2(out2);
  f1.set_margin(20);
  f2.set_margin(20);
  fprintf(f1, "@[<hov 2>cells:");
  for (int i = 1; i <= 5; ++i) {
    fprintf(f1, "@ %a", printed(cell, i));
    if (i == 3) fprintf(f2, "@[<v 1>other@ %a@]", printed(cell, 9));
  }
  // "cells: {1, 1} {2, 4}" would fill the 20 columns exactly: the pending material reaches
  // the margin before the hint's size is known, so it breaks.
  EXPECT_EQ(out1, "cells: {1, 1}\n  {2, 4} {3, 9}\n  {4, 16}");  // " {5, 25}" still pending
  EXPECT_EQ(out2, "");
  fprintf(f1, "@]@.");
  f2.print_newline();
  EXPECT_EQ(out1, "cells: {1, 1}\n  {2, 4} {3, 9}\n  {4, 16} {5, 25}\n");
  EXPECT_EQ(out2, "other\n {9, 81}\n");
}

TEST(FormatPrintf, WritesOnAChannel) {
  auto ch = Channel::adopt(std::tmpfile(), Channel::Direction::Out, Channel::Origin::File);
  {
    Formatter f(*ch);
    f.set_margin(10);
    fprintf(f, "@[<hv 2>%s@ %s@]@.", "aaaa", "bbbbbb");
    EXPECT_EQ(f.contents(), "");
  }
  std::rewind(ch->file());
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, ch->file());
  EXPECT_EQ(std::string(buf, n), "aaaa\n  bbbbbb\n");
}

}  // namespace
}  // namespace zel::Format

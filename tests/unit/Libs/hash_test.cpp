// Tests of Hash: structural hash and compare, growth, visiting order, walks and table order.
#include "Libs/hash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>

namespace zel::Hash {
namespace {

using IntTable = Table<int, int>;

// Keys in visiting order.
template <class K, class D>
std::vector<K> keys(const Table<K, D>& t) {
  std::vector<K> r;
  t.iter([&](const K& k, const D&) { r.push_back(k); });
  return r;
}
template <class K, class D>
std::vector<std::pair<K, D>> bindings(const Table<K, D>& t) {
  std::vector<std::pair<K, D>> r;
  t.iter([&](const K& k, const D& d) { r.emplace_back(k, d); });
  return r;
}
IntTable table_of(int buckets, std::initializer_list<int> ks) {
  IntTable t(buckets);
  for (int k : ks) t.add(k, k * 10);
  return t;
}
int cmp_int(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// --- Structural hash ---------------------------------------------------------------------

TEST(HashFunction, DocumentedNumbers) {
  EXPECT_EQ(hash("abc"), 36978);
  EXPECT_EQ(hash(std::string("abc")), 36978);
  EXPECT_EQ(hash(std::string_view("abc")), 36978);
  EXPECT_EQ(hash(5), 5);
  EXPECT_EQ(hash(std::pair{1, 2}), 131199);
  EXPECT_EQ(hash(std::tuple{1, 2}), 131199);
  EXPECT_EQ(hash(std::vector<int>{1, 2}), 131199);
  EXPECT_EQ(hash(std::optional<int>()), 0);
  EXPECT_EQ(hash(std::optional<int>(7)), 7);  // block of tag 0, then the field
  EXPECT_EQ(hash(-1), 0x3FFFFFFF);            // low 30 bits, never negative
  EXPECT_EQ(hash(std::string()), 0);
}

// The int and string fast paths give what the general visit gives.
TEST(HashFunction, FastPathsMatchGeneralVisit) {
  for (int n : {0, 5, -1, 65599, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    Hasher h;
    struct_hash_visit(h, static_cast<long>(n));
    EXPECT_EQ(hash(n), static_cast<int>(h.result())) << n;
  }
  for (std::string s : {"", "a", "\xA7name", "\xff\x80 long string of some length"}) {
    Hasher h;
    struct_hash_visit(h, std::string_view(s));
    EXPECT_EQ(hash(s), static_cast<int>(h.result())) << s;
  }
  EXPECT_EQ(hash('\xA7'), 0xA7);  // a character is its code
}

// A block and ten more parts count; an eleventh field (visited last, so the first two of
// twelve) is beyond the meaningful budget.
TEST(HashFunction, MeaningfulBudget) {
  std::vector<int> v(12, 3);
  int base = hash(v);
  for (size_t i = 0; i < v.size(); ++i) {
    std::vector<int> w = v;
    w[i] = 4;
    if (i < 2)
      EXPECT_EQ(hash(w), base) << i;
    else
      EXPECT_NE(hash(w), base) << i;
  }
}

// A part that mixes nothing (a handle without a hash of its own) still counts for the budget
// of 100 parts in all.
struct Opaque {};
void struct_hash_visit(Hasher& h, const Opaque&) { (void)h.enter(); }

TEST(HashFunction, AllPartsBudget) {
  // Parts: the pair, the vector, its n elements, then the int (visited last).
  auto with = [](int n, int x) { return hash(std::pair{x, std::vector<Opaque>(n)}); };
  EXPECT_NE(with(97, 5), with(97, 6));  // the int is part 100
  EXPECT_EQ(with(98, 5), with(98, 6));  // the int would be part 101
}

TEST(HashFunction, FloatBytesLeastSignificantFirst) {
  uint32_t h = 0;
  uint64_t bits = std::bit_cast<uint64_t>(1.5);
  for (int i = 0; i < 8; ++i) h = h * 19u + ((bits >> (8 * i)) & 0xFF);
  EXPECT_EQ(hash(1.5), static_cast<int>(h & 0x3FFFFFFF));
  // Keys the compare calls equal hash alike.
  EXPECT_EQ(hash(0.0), hash(-0.0));
  EXPECT_EQ(hash(std::numeric_limits<double>::quiet_NaN()), hash(-std::nan("1")));
}

// --- Structural compare -------------------------------------------------------------------

TEST(HashCompare, StructuralOrder) {
  EXPECT_LT(struct_compare(std::string("z"), std::string("\xA7")), 0);  // bytes unsigned
  EXPECT_LT(struct_compare(std::string("ab"), std::string("abc")), 0);  // prefix first
  EXPECT_EQ(struct_compare(std::string("ab"), std::string("ab")), 0);
  EXPECT_GT(struct_compare(-1, -2), 0);
  EXPECT_LT(struct_compare('a', '\xA7'), 0);  // characters by code
  EXPECT_LT(struct_compare(std::vector<int>{9}, std::vector<int>{1, 1}), 0);  // count first
  EXPECT_GT(struct_compare(std::vector<int>{1, 2}, std::vector<int>{1, 1}), 0);
  EXPECT_LT(struct_compare(std::pair{1, 9}, std::pair{2, 0}), 0);  // first field first
  EXPECT_GT(struct_compare(std::tuple{1, std::string("b")}, std::tuple{1, std::string("a")}), 0);
  EXPECT_LT(struct_compare(std::optional<int>(), std::optional<int>(-5)), 0);
  EXPECT_EQ(struct_compare(std::optional<int>(), std::optional<int>()), 0);
  double nan = std::numeric_limits<double>::quiet_NaN();
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(struct_compare(nan, nan), 0);
  EXPECT_LT(struct_compare(nan, -inf), 0);
  EXPECT_GT(struct_compare(-inf, nan), 0);
  EXPECT_EQ(struct_compare(0.0, -0.0), 0);
}

// --- Growth and the visiting order ------------------------------------------------------

TEST(HashTable, CreateClampsAndGrowsAt2nPlus1) {
  EXPECT_EQ(IntTable(5000000).bucket_count(), max_bucket_count);
  EXPECT_EQ(IntTable(37).bucket_count(), 37);
  for (int n : {0, -1}) {
    IntTable t = create<int, int>(n);
    EXPECT_EQ(t.bucket_count(), 1);
    std::vector<int> seen;
    for (int k = 1; k <= 15; ++k) {
      t.add(k, k);
      seen.push_back(t.bucket_count());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7, 15})) << n;
    EXPECT_EQ(t.size(), 15);
    t.clear();
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.bucket_count(), 15);
    EXPECT_TRUE(keys(t).empty());
  }
}

TEST(HashTable, SharedBucketNewestFirst) {
  IntTable t = table_of(3, {1, 4});
  EXPECT_EQ(keys(t), (std::vector<int>{4, 1}));
  EXPECT_EQ(t.max_collision(), 2);
  EXPECT_EQ(IntTable(3).max_collision(), 0);
}

// Rehash: old buckets ascending, each oldest first, pushed in front; so within a new bucket a
// higher old bucket stands in front and one old bucket keeps its order. The same order results
// whether the cells are relinked, copied (shared with a copy) or both within one bucket.
TEST(HashTable, ResizeOrder) {
  // 3 buckets: [0] [4 7] [5 2 14]; the 7th binding (10, bucket 1) makes it 7 buckets.
  const std::vector<int> after = {14, 7, 0, 2, 10, 4, 5};
  for (bool share : {false, true}) {
    IntTable t = table_of(3, {0, 7, 14, 2, 4, 5});
    std::optional<IntTable> c;
    if (share) c.emplace(t.copy());
    t.add(10, 100);
    EXPECT_EQ(t.bucket_count(), 7);
    EXPECT_EQ(keys(t), after) << share;
    EXPECT_EQ(t.find(7), 70);
    if (c) {
      EXPECT_EQ(c->bucket_count(), 3);
      EXPECT_EQ(keys(*c), (std::vector<int>{0, 4, 7, 5, 2, 14}));
    }
  }
  // Growing while a walk holds the array leaves what the walk sees intact.
  IntTable t = table_of(3, {0, 7, 14, 2, 4, 5});
  std::vector<int> seen;
  t.iter([&](int k, int) {
    seen.push_back(k);
    if (k == 0) t.add(10, 100);
  });
  // The new binding went into the walked array before it was replaced by the grown one.
  EXPECT_EQ(seen, (std::vector<int>{0, 10, 4, 7, 5, 2, 14}));
  EXPECT_EQ(keys(t), after);
}

TEST(HashTable, SameKeyTwice) {
  IntTable t(7);
  t.add(3, 1);
  t.add(3, 2);
  EXPECT_EQ(t.size(), 2);
  EXPECT_EQ(t.find(3), 2);
  EXPECT_EQ(t.find_all(3), (std::vector<int>{2, 1}));
  EXPECT_EQ(bindings(t), (std::vector<std::pair<int, int>>{{3, 2}, {3, 1}}));
  t.remove(3);
  EXPECT_EQ(t.size(), 1);
  EXPECT_EQ(t.find(3), 1);
  t.remove(3);
  t.remove(3);  // absent: no effect
  EXPECT_EQ(t.size(), 0);
  EXPECT_FALSE(t.mem(3));
  EXPECT_THROW(t.find(3), Not_found);
  EXPECT_TRUE(t.find_all(3).empty());
}

TEST(HashTable, RemoveBehindOtherCells) {
  IntTable t = table_of(3, {1, 4, 7});  // bucket 1: 7 4 1
  t.remove(1);
  EXPECT_EQ(keys(t), (std::vector<int>{7, 4}));
  IntTable c = t.copy();
  t.remove(4);  // prefix shared with the copy: rebuilt
  EXPECT_EQ(keys(t), (std::vector<int>{7}));
  EXPECT_EQ(keys(c), (std::vector<int>{7, 4}));
}

TEST(HashTable, ReplaceKeepsCountPositionAndKey) {
  IntTable t = table_of(3, {1, 4, 7, 2});
  const std::vector<int> order = keys(t);
  t.replace(4, -4);
  EXPECT_EQ(t.size(), 4);
  EXPECT_EQ(keys(t), order);
  EXPECT_EQ(t.find(4), -4);
  t.replace(5, 50);  // absent: added in front of its bucket
  EXPECT_EQ(t.size(), 5);
  EXPECT_EQ(keys(t), (std::vector<int>{7, 4, 1, 5, 2}));
  // Only the newest of two bindings changes.
  t.add(2, 21);
  t.replace(2, 22);
  EXPECT_EQ(t.find_all(2), (std::vector<int>{22, 20}));
  // The stored key object stays: 0.0 and -0.0 are one key.
  Table<double, int> f(3);
  f.add(0.0, 1);
  f.replace(-0.0, 2);
  EXPECT_EQ(f.size(), 1);
  EXPECT_EQ(f.find(0.0), 2);
  EXPECT_FALSE(std::signbit(f.hd().first));
}

TEST(HashTable, StructuredKeys) {
  Table<std::pair<std::string, int>, int> t(1);
  for (int i = 0; i < 40; ++i) t.add({"k" + std::to_string(i % 10), i / 10}, i);
  EXPECT_EQ(t.size(), 40);
  EXPECT_EQ(t.find({"k3", 2}), 23);
  EXPECT_FALSE(t.mem({"k3", 4}));
  Table<std::vector<std::string>, int> v(5);
  v.add({"a", "b"}, 1);
  EXPECT_EQ(v.find({"a", "b"}), 1);
  EXPECT_FALSE(v.mem({"a"}));
}

// --- Positional access and conversions ---------------------------------------------------

TEST(HashTable, NthHdLastTl) {
  IntTable one = table_of(3, {8});
  EXPECT_EQ(one.nth(0), std::pair(8, 80));
  EXPECT_THROW(one.nth(1), Not_found);
  try {
    one.nth(-1);
    FAIL();
  } catch (const Failure& e) {
    EXPECT_EQ(e.text, "internal error on nth in core_hashtbl");
  }
  IntTable empty(3);
  EXPECT_THROW(empty.hd(), Not_found);
  EXPECT_THROW(empty.tl(), Not_found);
  EXPECT_THROW(empty.last(), Failure);

  IntTable t = table_of(3, {1, 4, 2, 5});  // visiting order 4 1 5 2
  EXPECT_EQ(t.hd().first, 4);
  EXPECT_EQ(t.nth(2).first, 5);
  EXPECT_EQ(t.last().first, 2);
  IntTable rest = t.tl();
  EXPECT_EQ(keys(rest), (std::vector<int>{1, 5, 2}));
  EXPECT_EQ(rest.size(), 3);
  EXPECT_EQ(keys(t), (std::vector<int>{4, 1, 5, 2}));
  // tl drops exactly the front binding, not an older one of the same key.
  IntTable dup = table_of(3, {4, 4});
  EXPECT_EQ(bindings(dup.tl()), (std::vector<std::pair<int, int>>{{4, 40}}));
}

TEST(HashTable, ListsAndArrays) {
  std::list<std::string> words = {"b", "a", "b"};
  auto t = from_list([](const std::string& s) { return s; },
                     [](const std::string& s) { return static_cast<int>(s.size()); }, words);
  EXPECT_EQ(t.bucket_count(), 3);
  EXPECT_EQ(t.size(), 3);
  auto empty = from_array([](int x) { return x; }, [](int x) { return x; }, std::vector<int>{});
  EXPECT_EQ(empty.bucket_count(), 1);

  IntTable u = table_of(3, {1, 4, 2});  // visiting order 4 1 2
  std::vector<std::pair<int, int>> rev = {{2, 20}, {1, 10}, {4, 40}};
  EXPECT_EQ(u.to_list(), rev);
  EXPECT_EQ(u.to_array(), rev);
  auto v = from_array([](int x) { return x; }, [](int x) { return -x; }, std::vector<int>{1, 4, 2});
  EXPECT_EQ(keys(v), (std::vector<int>{4, 1, 2}));
}

TEST(HashTable, FoldAndQuantifiers) {
  IntTable t = table_of(3, {1, 4, 2});
  EXPECT_EQ(t.fold([](int k, int, std::string acc) { return acc + std::to_string(k); },
                   std::string()),
            "412");
  int calls = 0;
  EXPECT_FALSE(t.forall([&](int k, int) { return ++calls, k != 1; }));
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_TRUE(t.exists([&](int k, int) { return ++calls, k == 1; }));
  EXPECT_EQ(calls, 2);
  IntTable empty(1);
  EXPECT_TRUE(empty.forall([](int, int) { return false; }));
  EXPECT_FALSE(empty.exists([](int, int) { return true; }));
}

// --- Walks ----------------------------------------------------------------------------

TEST(HashWalk, IterFromWrapsAndRecordsBucket) {
  IntTable t = table_of(5, {0, 1, 2, 3, 4});
  struct Case {
    int from;
    std::vector<int> order;
  };
  for (const Case& c : {Case{2, {2, 3, 4, 0, 1}}, Case{0, {0, 1, 2, 3, 4}},
                        Case{7, {2, 3, 4, 0, 1}},  // stale index, reduced modulo 5
                        Case{-3, {2, 3, 4, 0, 1}}}) {
    std::vector<int> seen, cells;
    EXPECT_FALSE(t.iter_from(c.from, [&](int k, int) {
      seen.push_back(k);
      cells.push_back(last_iter_index());
    }));
    EXPECT_EQ(seen, c.order) << c.from;
    EXPECT_EQ(cells, c.order) << c.from;
    EXPECT_EQ(last_iter_index(), c.order.back());
  }
  // The cell names every bucket, empty ones included.
  IntTable sparse = table_of(5, {2});
  sparse.iter_from(3, [](int, int) {});
  EXPECT_EQ(last_iter_index(), 2);
  sparse.iter_from(0, [](int, int) {});
  EXPECT_EQ(last_iter_index(), 4);
}

TEST(HashWalk, StoppingLeavesTheCellAtTheStop) {
  IntTable t = table_of(5, {0, 1, 2, 3, 4});
  EXPECT_THROW(t.iter_from(2, [](int k, int) {
    if (k == 4) throw Global::BreakLoop();
  }),
               Global::BreakLoop);
  EXPECT_EQ(last_iter_index(), 4);
  int calls = 0;
  EXPECT_TRUE(t.iter_from(1, [&](int k, int) { return ++calls, k == 3 ? Step::Stop : Step::Continue; }));
  EXPECT_EQ(last_iter_index(), 3);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_TRUE(t.iter([&](int, int) { return ++calls, Step::Stop; }));
  EXPECT_EQ(calls, 1);
}

class HashRandomWalk : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Global::match_random; }
  void TearDown() override { Global::match_random = saved_; }
  int saved_ = 0;
};

TEST_F(HashRandomWalk, VisitsEveryBindingOnceFromSomeStart) {
  IntTable t(3);
  for (int k = 0; k < 20; ++k) t.add(k * 7, k);
  const std::vector<int> order = keys(t);
  auto walk = [&] {
    std::vector<int> r;
    t.iter_from_random_key([&](int k, int) { r.push_back(k); });
    return r;
  };
  Global::match_random = 0;
  EXPECT_EQ(walk(), order);
  Global::match_random = 1;
  std::srand(12345);
  for (int round = 0; round < 20; ++round) {
    std::vector<int> seen = walk();
    ASSERT_EQ(seen.size(), order.size());
    size_t s = 0;
    while (order[s] != seen[0]) ++s;
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], order[(s + i) % order.size()]);
  }
  IntTable empty(4);
  int calls = 0;
  empty.iter_from_random_key([&](int, int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// Updates made by the walking function never disturb the cells being walked.
TEST(HashWalk, UpdatesDuringAWalk) {
  IntTable t = table_of(3, {1, 4, 7, 2, 5});
  std::vector<int> seen;
  t.iter([&](int k, int) {
    seen.push_back(k);
    t.remove(k);
    t.replace(k + 3, 0);
  });
  EXPECT_EQ(seen.size(), 5u);
  for (int k : {1, 4, 7, 2, 5}) EXPECT_NE(std::find(seen.begin(), seen.end(), k), seen.end());
  // Growth in the middle of a walk: every call added one binding.
  IntTable g = table_of(1, {1, 2});
  int calls = 0;
  g.iter([&](int k, int) {
    if (++calls < 50) g.add(k + 100, 0);
  });
  EXPECT_EQ(g.size(), 2 + std::min(calls, 49));
}

// --- Copies and table order ------------------------------------------------------------

TEST(HashTable, CopiesAreIndependent) {
  IntTable src = table_of(3, {1, 4, 2});
  IntTable cp = src.copy();
  src.add(7, 70);
  src.replace(4, -1);
  src.remove(2);
  EXPECT_EQ(bindings(cp), (std::vector<std::pair<int, int>>{{4, 40}, {1, 10}, {2, 20}}));
  EXPECT_EQ(cp.size(), 3);
  IntTable back = cp.copy();
  cp.add(10, 0);
  cp.replace(1, -10);
  cp.remove(4);
  EXPECT_EQ(bindings(src), (std::vector<std::pair<int, int>>{{7, 70}, {4, -1}, {1, 10}}));
  EXPECT_EQ(bindings(back), (std::vector<std::pair<int, int>>{{4, 40}, {1, 10}, {2, 20}}));
  IntTable assigned(1);
  assigned = src;
  src.clear();
  EXPECT_EQ(assigned.size(), 3);
}

TEST(HashCompare, TableOrder) {
  IntTable a = table_of(3, {1, 2, 3, 4});
  IntTable b = table_of(11, {4, 3, 2, 1});
  EXPECT_EQ(compare(cmp_int, a, b), 0);
  IntTable small = table_of(3, {100, 200, 300});
  EXPECT_LT(compare(cmp_int, small, a), 0);
  EXPECT_GT(compare(cmp_int, a, small), 0);
  EXPECT_EQ(compare(cmp_int, IntTable(1), IntTable(9)), 0);
  b.replace(3, 31);
  EXPECT_LT(compare(cmp_int, a, b), 0);  // (3,30) before (3,31)
  EXPECT_GT(compare2([](int x, int y) { return cmp_int(y, x); }, cmp_int, b, a), 0);
  // Duplicate keys are ordered by data.
  IntTable d1(3), d2(5);
  d1.add(1, 2);
  d1.add(1, 1);
  d2.add(1, 1);
  d2.add(1, 2);
  EXPECT_EQ(compare(cmp_int, d1, d2), 0);
}

TEST(HashTable, EntryRegistersVersion) {
  entry();
  EXPECT_EQ(last_iter_index(), -1);
  auto v = Global::version_table();
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.back().file, "hash.cpp");
  EXPECT_EQ(v.back().revision, "1.5");
  EXPECT_EQ(v.back().date, "2005-11-29 18:49:03");
}

}  // namespace
}  // namespace zel::Hash

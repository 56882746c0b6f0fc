// Hash: the program's own generic hash table, with structural keys and a fixed visiting order.
//
// A table is a binding count and an array of buckets. A bucket is an immutable singly linked
// list of reference-counted cells (key, data, next), the newest binding first; a binding lives
// in bucket `hash(key) % bucket_count`. Lists are never changed where someone else can see
// them: insertion conses in front, removal and replacement rebuild the prefix up to the cell
// concerned and share the rest, so copying the bucket array yields an independent table.
// (A cell reachable only through uniquely owned cells may be updated in place: nobody can
// tell.) Several bindings of one key may coexist; the newest is the visible one, all are
// counted and visited. The count never exceeds twice the bucket count once `add` returns,
// unless the array is already at its largest length.
//
// Every walk visits the buckets in ascending order and each bucket front to back. A walk holds
// the bucket array and the head of the bucket it is in, so the function it calls may update
// the table: the cells it is walking stay alive and unchanged.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Common/global.hpp"
#include "Common/rc.hpp"

namespace zel::Hash {

// The budgeted accumulator of the structural hash. One visit of a value is
// `if (!h.enter()) return;` followed by exactly one `mix_*` call; after `mix_block` the
// fields are visited last first, each as a visit of its own.
class Hasher {
 public:
  // Counts one part; false when a budget is spent and the part contributes nothing.
  bool enter() {
    --all_parts_;
    return meaningful_ >= 0 && all_parts_ >= 0;
  }
  // Every later `enter` will fail: a visitor of many fields may stop early.
  bool spent() const { return meaningful_ < 0 || all_parts_ <= 0; }

  void mix_int(int32_t n) {
    --meaningful_;
    h_ = h_ * 65599u + static_cast<uint32_t>(n);
  }
  void mix_string(std::string_view bytes) {
    --meaningful_;
    h_ = mix_bytes(h_, bytes);
  }
  void mix_float(double x) {
    --meaningful_;
    mix_double_bytes(x);
  }
  void mix_float_array(const double* xs, size_t n) {
    --meaningful_;
    for (size_t i = 0; i < n; ++i) mix_double_bytes(xs[i]);
  }
  // A handle that carries its own hash.
  void mix_opaque(uint32_t own_hash) {
    --meaningful_;
    h_ = h_ * 65599u + own_hash;
  }
  void mix_block(uint32_t tag) {
    --meaningful_;
    h_ = h_ * 19u + tag;
  }
  uint32_t result() const { return h_ & 0x3FFFFFFFu; }

  static uint32_t mix_bytes(uint32_t h, std::string_view bytes) {
    for (unsigned char b : bytes) h = h * 19u + b;
    return h;
  }

 private:
  // Zeros of both signs and all NaNs hash alike, as they are the same key for the compare.
  void mix_double_bytes(double x) {
    if (x == 0.0) x = 0.0;
    if (x != x) x = std::numeric_limits<double>::quiet_NaN();
    uint64_t bits = std::bit_cast<uint64_t>(x);
    for (int i = 0; i < 8; ++i) h_ = h_ * 19u + static_cast<uint32_t>((bits >> (8 * i)) & 0xFF);
  }

  uint32_t h_ = 0;
  int meaningful_ = 10;
  int all_parts_ = 100;
};

}  // namespace zel::Hash

// Structural view of host types. These live in `zel` so that the overloads for the language's
// own values (declared with `zel_value`) are found by argument-dependent lookup from the
// templates below. Integers (booleans and characters included) are integers, `double` is a
// float, strings are strings; pairs, tuples, vectors and present optionals are structured
// values of tag 0 whose fields are their components in order; an absent optional is the
// integer 0.
namespace zel {

// A character is its code 0..255; other integers are themselves.
template <std::integral T>
constexpr int64_t struct_int_of(T x) {
  if constexpr (std::is_same_v<T, char>)
    return static_cast<unsigned char>(x);
  else
    return static_cast<int64_t>(x);
}

template <std::integral T>
void struct_hash_visit(Hash::Hasher& h, const T& x) {
  if (!h.enter()) return;
  h.mix_int(static_cast<int32_t>(static_cast<uint32_t>(struct_int_of(x))));
}
inline void struct_hash_visit(Hash::Hasher& h, double x) {
  if (!h.enter()) return;
  h.mix_float(x);
}
inline void struct_hash_visit(Hash::Hasher& h, std::string_view s) {
  if (!h.enter()) return;
  h.mix_string(s);
}
inline void struct_hash_visit(Hash::Hasher& h, const std::string& s) {
  struct_hash_visit(h, std::string_view(s));
}
inline void struct_hash_visit(Hash::Hasher& h, const char* s) {
  struct_hash_visit(h, std::string_view(s));
}
template <class A, class B>
void struct_hash_visit(Hash::Hasher& h, const std::pair<A, B>& p);
template <class... T>
void struct_hash_visit(Hash::Hasher& h, const std::tuple<T...>& t);
template <class T>
void struct_hash_visit(Hash::Hasher& h, const std::vector<T>& v);
template <class T>
void struct_hash_visit(Hash::Hasher& h, const std::optional<T>& o);

template <std::integral T>
int struct_compare(const T& a, const T& b) {
  int64_t x = struct_int_of(a), y = struct_int_of(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
// Numerically; NaN equals itself and stands below every other float.
inline int struct_compare(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == b) return 0;
  bool na = a != a, nb = b != b;
  if (na && nb) return 0;
  return na ? -1 : 1;
}
// Byte by byte, unsigned, a proper prefix first.
inline int struct_compare(std::string_view a, std::string_view b) {
  int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
inline int struct_compare(const std::string& a, const std::string& b) {
  return struct_compare(std::string_view(a), std::string_view(b));
}
inline int struct_compare(const char* a, const char* b) {
  return struct_compare(std::string_view(a), std::string_view(b));
}
template <class A, class B>
int struct_compare(const std::pair<A, B>& a, const std::pair<A, B>& b);
template <class... T>
int struct_compare(const std::tuple<T...>& a, const std::tuple<T...>& b);
template <class T>
int struct_compare(const std::vector<T>& a, const std::vector<T>& b);
template <class T>
int struct_compare(const std::optional<T>& a, const std::optional<T>& b);

template <class A, class B>
void struct_hash_visit(Hash::Hasher& h, const std::pair<A, B>& p) {
  if (!h.enter()) return;
  h.mix_block(0);
  struct_hash_visit(h, p.second);
  struct_hash_visit(h, p.first);
}
template <class... T>
void struct_hash_visit(Hash::Hasher& h, const std::tuple<T...>& t) {
  if (!h.enter()) return;
  h.mix_block(0);
  constexpr size_t n = sizeof...(T);
  [&]<size_t... I>(std::index_sequence<I...>) {
    (struct_hash_visit(h, std::get<n - 1 - I>(t)), ...);  // last field first
  }(std::make_index_sequence<n>{});
}
template <class T>
void struct_hash_visit(Hash::Hasher& h, const std::vector<T>& v) {
  if (!h.enter()) return;
  h.mix_block(0);
  for (size_t i = v.size(); i-- > 0 && !h.spent();) struct_hash_visit(h, v[i]);
}
template <class T>
void struct_hash_visit(Hash::Hasher& h, const std::optional<T>& o) {
  if (!h.enter()) return;
  if (!o) {
    h.mix_int(0);
    return;
  }
  h.mix_block(0);
  struct_hash_visit(h, *o);
}

template <class A, class B>
int struct_compare(const std::pair<A, B>& a, const std::pair<A, B>& b) {
  if (int c = struct_compare(a.first, b.first)) return c;
  return struct_compare(a.second, b.second);
}
template <class... T>
int struct_compare(const std::tuple<T...>& a, const std::tuple<T...>& b) {
  int c = 0;
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((c = struct_compare(std::get<I>(a), std::get<I>(b))) || ...);  // first difference wins
  }(std::index_sequence_for<T...>{});
  return c;
}
// Same tag: the field count first, then the fields from the first.
template <class T>
int struct_compare(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i)
    if (int c = struct_compare(a[i], b[i])) return c;
  return 0;
}
// The integer 0 (absent) stands before any structured value.
template <class T>
int struct_compare(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return struct_compare(*a, *b);
}

}  // namespace zel

namespace zel::Hash {

constexpr int max_bucket_count = 4194303;

namespace detail {
// The last-bucket cell, shared by all tables: the bucket `iter_from` is visiting.
extern int last_bucket;
}  // namespace detail

// The content of the last-bucket cell (-1 until the first `iter_from`).
inline int last_iter_index() { return detail::last_bucket; }

// The structural hash, in 0..2^30-1.
template <class T>
int hash(const T& key) {
  if constexpr (std::is_same_v<T, int>) {
    // Fast path: int keys.
    return static_cast<int>(static_cast<uint32_t>(key) & 0x3FFFFFFFu);
  } else if constexpr (std::is_same_v<T, std::string>) {
    // Fast path: string keys.
    return static_cast<int>(Hasher::mix_bytes(0, key) & 0x3FFFFFFFu);
  } else {
    Hasher h;
    struct_hash_visit(h, key);
    return static_cast<int>(h.result());
  }
}

// Structural key equality.
template <class T>
bool same_key(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::string>)
    return a == b;  // fast path: int and string keys
  else
    return struct_compare(a, b) == 0;
}

// What a walking function may return to end the walk without throwing.
enum class Step { Continue, Stop };

namespace detail {
// Stable merge sort with a three-way comparison (no strict weak order is assumed).
template <class T, class Cmp>
void merge_sort(std::vector<T>& v, Cmp cmp) {
  std::vector<T> tmp(v.size());
  for (size_t width = 1; width < v.size(); width *= 2) {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
      size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = cmp(v[j], v[i]) < 0 ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    v.swap(tmp);
  }
}
}  // namespace detail

template <class K, class D>
class Table {
  struct Node {
    Node* next;  // counted reference, or null at the end of the bucket
    mutable uint32_t rc = 1;
    K key;
    D data;
    template <class KK, class DD>
    Node(KK&& k, DD&& d, Node* owned_next)
        : next(owned_next), key(std::forward<KK>(k)), data(std::forward<DD>(d)) {}
  };

  static void retain(const Node* p) {
    if (p) ++p->rc;
  }
  // Iterative, so that a long bucket (one key added many times) does not deepen the stack.
  static void release(Node* p) {
    while (p && --p->rc == 0) {
      Node* n = p->next;
      delete p;
      p = n;
    }
  }
  // A new cell in front of `owned_next`, whose reference it takes over.
  template <class KK, class DD>
  static Node* cons(KK&& k, DD&& d, Node* owned_next) {
    try {
      return new Node(std::forward<KK>(k), std::forward<DD>(d), owned_next);
    } catch (...) {
      release(owned_next);
      throw;
    }
  }

  // A counted reference to a bucket's first cell.
  class Bucket {
   public:
    Bucket() = default;
    Bucket(const Bucket& o) : p_(o.p_) { retain(p_); }
    Bucket& operator=(const Bucket& o) {
      retain(o.p_);
      release(p_);
      p_ = o.p_;
      return *this;
    }
    ~Bucket() { release(p_); }
    Node* get() const { return p_; }
    // Takes over a counted reference; drops the old one.
    void reset(Node* owned) {
      Node* old = p_;
      p_ = owned;
      release(old);
    }
    // Gives up the reference without dropping it.
    Node* take() { return std::exchange(p_, nullptr); }

   private:
    Node* p_ = nullptr;
  };

  struct Array : RcObj {
    std::vector<Bucket> slots;
    explicit Array(size_t n) : slots(n) {}
  };

 public:
  using key_type = K;
  using data_type = D;

  // max(1, min(n, max_bucket_count)) buckets.
  explicit Table(int n = 1) : arr_(make_ref<Array>(clamp_size(n))) {}
  // A copy shares the cells and owns a new bucket array.
  Table(const Table& o) : arr_(make_ref<Array>(*o.arr_)), count_(o.count_) {}
  Table& operator=(const Table& o) {
    if (this != &o) {
      arr_ = make_ref<Array>(*o.arr_);
      count_ = o.count_;
    }
    return *this;
  }
  // A moved-from table may only be assigned to or destroyed.
  Table(Table&&) noexcept = default;
  Table& operator=(Table&&) noexcept = default;

  int size() const { return count_; }
  int bucket_count() const { return static_cast<int>(arr_->slots.size()); }

  void clear() {
    for (Bucket& b : arr_->slots) b.reset(nullptr);
    count_ = 0;
  }
  Table copy() const { return *this; }

  // Inserts in front of the key's bucket, hiding an earlier binding of the key; grows the
  // array when the count exceeds twice the bucket count.
  void add(K key, D data) {
    Bucket& b = arr_->slots[index_of(key)];
    b.reset(cons(std::move(key), std::move(data), b.take()));
    if (++count_ > 2 * bucket_count()) resize();
  }

  // Removes the newest binding of the key; no effect when absent.
  void remove(const K& key) {
    Bucket& b = arr_->slots[index_of(key)];
    size_t depth = 0;
    bool exclusive = true;  // every cell before the target is reachable only from here
    Node* prev = nullptr;
    Node* target = b.get();
    for (; target; prev = target, target = target->next, ++depth) {
      if (same_key(target->key, key)) break;
      if (target->rc != 1) exclusive = false;
    }
    if (!target) return;
    Node* rest = target->next;
    retain(rest);
    if (exclusive) {
      if (prev) {
        prev->next = rest;
        release(target);
      } else {
        b.reset(rest);
      }
    } else {
      b.reset(rebuild_prefix(b.get(), depth, rest));
    }
    --count_;
  }

  // The data of the newest binding; `Not_found` when absent.
  D find(const K& key) const {
    if (const D* d = find_ptr(key)) return *d;
    throw Not_found();
  }
  // The newest binding's data, or null; valid until the table is next updated.
  const D* find_ptr(const K& key) const {
    for (const Node* p = arr_->slots[index_of(key)].get(); p; p = p->next)
      if (same_key(p->key, key)) return &p->data;
    return nullptr;
  }
  std::vector<D> find_all(const K& key) const {
    std::vector<D> r;
    for (const Node* p = arr_->slots[index_of(key)].get(); p; p = p->next)
      if (same_key(p->key, key)) r.push_back(p->data);
    return r;
  }
  bool mem(const K& key) const { return find_ptr(key) != nullptr; }

  // The newest binding takes the data, keeping its place and its key object; else as `add`.
  void replace(const K& key, D data) {
    Bucket& b = arr_->slots[index_of(key)];
    size_t depth = 0;
    bool exclusive = true;  // the target and every cell before it are reachable only from here
    Node* target = b.get();
    for (; target; target = target->next, ++depth) {
      if (target->rc != 1) exclusive = false;
      if (same_key(target->key, key)) break;
    }
    if (!target) {
      add(key, std::move(data));
      return;
    }
    if (exclusive) {
      target->data = std::move(data);
      return;
    }
    Node* rest = target->next;
    retain(rest);
    Node* fresh = cons(target->key, std::move(data), rest);
    b.reset(rebuild_prefix(b.get(), depth, fresh));
  }

  int max_collision() const {
    int best = 0;
    for (const Bucket& b : arr_->slots) {
      int n = 0;
      for (const Node* p = b.get(); p; p = p->next) ++n;
      best = std::max(best, n);
    }
    return best;
  }

  // f(key, data) on every binding in visiting order. f returns void, or a `Step` to be able to
  // stop; any exception of f ends the walk too. True when f stopped it.
  template <class F>
  bool iter(F f) const {
    return walk([&](const Node* p) { return call(f, p->key, p->data); });
  }

  template <class F, class A>
  A fold(F f, A init) const {
    walk([&](const Node* p) {
      init = f(p->key, p->data, std::move(init));
      return false;
    });
    return init;
  }

  // Buckets i, i+1, ..., last, then 0, ..., i-1, the last-bucket cell naming each before it is
  // visited. A stale index (from a walk over a table that has since grown) is reduced modulo
  // the bucket count. True when f stopped the walk.
  template <class F>
  bool iter_from(int i, F f) const {
    Ref<Array> a = arr_;
    int n = static_cast<int>(a->slots.size());
    i %= n;
    if (i < 0) i += n;
    for (int k = 0; k < n; ++k) {
      int j = i + k < n ? i + k : i + k - n;
      detail::last_bucket = j;
      Bucket head = a->slots[j];
      for (const Node* p = head.get(); p; p = p->next)
        if (call(f, p->key, p->data)) return true;
    }
    return false;
  }

  // Once on every binding, from the binding at 1-based position max(1, crandom(count)) to the
  // end, then from the start up to the first binding whose key is the start key.
  template <class F>
  bool iter_from_random_key(F f) const {
    if (count_ == 0) return false;
    int counter = Global::crandom(count_);
    Ref<Array> a = arr_;
    std::optional<K> start;
    for (const Bucket& slot : a->slots) {
      Bucket head = slot;
      for (const Node* p = head.get(); p; p = p->next) {
        if (!start) {
          if (--counter > 0) continue;
          start.emplace(p->key);
        }
        if (call(f, p->key, p->data)) return true;
      }
    }
    if (!start) return false;
    for (const Bucket& slot : a->slots) {
      Bucket head = slot;
      for (const Node* p = head.get(); p; p = p->next) {
        if (same_key(p->key, *start)) return false;
        if (call(f, p->key, p->data)) return true;
      }
    }
    return false;
  }

  // The binding at 0-based position n in visiting order.
  std::pair<K, D> nth(int n) const {
    if (n >= count_) throw Not_found();
    if (n >= 0) {
      const Node* found = nullptr;
      int c = 0;
      walk([&](const Node* p) {
        if (c++ != n) return false;
        found = p;
        return true;
      });
      if (found) return {found->key, found->data};
    }
    throw Failure("internal error on nth in core_hashtbl");
  }
  std::pair<K, D> hd() const { return nth(0); }
  std::pair<K, D> last() const { return nth(count_ - 1); }

  // A copy without the first binding in visiting order (the front of its bucket).
  Table tl() const {
    for (size_t i = 0; i < arr_->slots.size(); ++i) {
      const Node* front = arr_->slots[i].get();
      if (!front) continue;
      Table t(*this);
      retain(front->next);
      t.arr_->slots[i].reset(front->next);
      --t.count_;
      return t;
    }
    throw Not_found();
  }

  // The (key, data) pairs, the last visited first.
  std::vector<std::pair<K, D>> to_list() const {
    std::vector<std::pair<K, D>> r;
    r.reserve(count_);
    walk([&](const Node* p) {
      r.emplace_back(p->key, p->data);
      return false;
    });
    std::reverse(r.begin(), r.end());
    return r;
  }
  std::vector<std::pair<K, D>> to_array() const { return to_list(); }

  template <class P>
  bool forall(P p) const {
    return !walk([&](const Node* n) { return !p(n->key, n->data); });
  }
  template <class P>
  bool exists(P p) const {
    return walk([&](const Node* n) { return static_cast<bool>(p(n->key, n->data)); });
  }

  template <class KC, class DC, class K2, class D2>
  friend int compare2(KC kcmp, DC dcmp, const Table<K2, D2>& t1, const Table<K2, D2>& t2);

 private:
  // The cells in visiting order; `keep` holds what keeps them alive.
  std::vector<const Node*> cells(std::vector<Bucket>& keep) const {
    std::vector<const Node*> r;
    r.reserve(count_);
    for (const Bucket& b : arr_->slots) {
      if (!b.get()) continue;
      keep.push_back(b);
      for (const Node* p = b.get(); p; p = p->next) r.push_back(p);
    }
    return r;
  }

  static size_t clamp_size(int n) { return static_cast<size_t>(std::clamp(n, 1, max_bucket_count)); }

  size_t index_of(const K& key) const {
    return static_cast<size_t>(Hash::hash(key)) % arr_->slots.size();
  }

  template <class F>
  static bool call(F& f, const K& k, const D& d) {
    using R = std::invoke_result_t<F&, const K&, const D&>;
    static_assert(std::is_void_v<R> || std::is_same_v<R, Step>,
                  "a walking function returns void or Step");
    if constexpr (std::is_same_v<R, Step>)
      return f(k, d) == Step::Stop;
    else {
      f(k, d);
      return false;
    }
  }

  // visit(cell) over every cell in visiting order until it answers true; true if it did.
  template <class V>
  bool walk(V&& visit) const {
    Ref<Array> a = arr_;
    for (const Bucket& slot : a->slots) {
      if (!slot.get()) continue;
      Bucket head = slot;
      for (const Node* p = head.get(); p; p = p->next)
        if (visit(p)) return true;
    }
    return false;
  }

  // Copies of the first `depth` cells of a bucket, in front of `owned_rest`.
  static Node* rebuild_prefix(const Node* head, size_t depth, Node* owned_rest) {
    std::vector<const Node*> prefix;
    prefix.reserve(depth);
    for (const Node* p = head; prefix.size() < depth; p = p->next) prefix.push_back(p);
    Node* r = owned_rest;
    for (size_t i = depth; i-- > 0;) r = cons(prefix[i]->key, prefix[i]->data, r);
    return r;
  }

  void resize();

  Ref<Array> arr_;
  int count_ = 0;
};

// Grows to min(2n+1, max_bucket_count) buckets. Old buckets are taken in ascending order, each
// from its oldest cell to its newest, every cell pushed in front of its new bucket. Cells that
// nobody else can reach (no copy shares them, no walk holds the array) are relinked; the
// others are copied, which leaves the old lists intact for their other holders.
template <class K, class D>
void Table<K, D>::resize() {
  size_t old_n = arr_->slots.size();
  size_t new_n = std::min(2 * old_n + 1, static_cast<size_t>(max_bucket_count));
  if (new_n == old_n) return;
  Ref<Array> fresh = make_ref<Array>(new_n);
  bool array_owned = arr_->rc == 1;
  std::vector<Node*> chain;
  for (Bucket& slot : arr_->slots) {
    // Phase 1: the bucket front to back, and the length of its uniquely owned prefix.
    chain.clear();
    for (Node* p = slot.get(); p; p = p->next) chain.push_back(p);
    size_t owned = 0;
    if (array_owned)
      while (owned < chain.size() && chain[owned]->rc == 1) ++owned;
    // Phase 2: oldest first, copies of the shared cells (only these copy keys and data).
    size_t i = chain.size();
    for (; i > owned; --i) {
      Node* c = chain[i - 1];
      Bucket& dst = fresh->slots[static_cast<size_t>(Hash::hash(c->key)) % new_n];
      dst.reset(cons(c->key, c->data, dst.take()));
    }
    if (owned == 0) continue;
    // Phase 3: detach the owned prefix and relink it, oldest first; the reference its last
    // cell held on the shared rest is dropped.
    Node* shared_rest = chain[owned - 1]->next;
    slot.take();
    for (; i > 0; --i) {
      Node* c = chain[i - 1];
      Bucket& dst = fresh->slots[static_cast<size_t>(Hash::hash(c->key)) % new_n];
      c->next = dst.take();
      dst.reset(c);
    }
    release(shared_rest);
  }
  arr_ = std::move(fresh);
}

template <class K, class D>
Table<K, D> create(int n) {
  return Table<K, D>(n);
}

// One bucket per element (at least one), then `add`(keyf(x), dataf(x)) in sequence order.
template <class KF, class DF, class C>
auto from_list(KF keyf, DF dataf, const C& list) {
  using E = decltype(*std::begin(list));
  using K = std::decay_t<std::invoke_result_t<KF&, E>>;
  using D = std::decay_t<std::invoke_result_t<DF&, E>>;
  size_t n = std::size(list);
  Table<K, D> t(static_cast<int>(std::min(n, static_cast<size_t>(max_bucket_count))));
  for (const auto& x : list) t.add(keyf(x), dataf(x));
  return t;
}
template <class KF, class DF, class C>
auto from_array(KF keyf, DF dataf, const C& array) {
  return from_list(std::move(keyf), std::move(dataf), array);
}

// Fewer bindings first; otherwise both binding sequences sorted by (kcmp, then dcmp) and
// compared position by position with the same order.
template <class KC, class DC, class K, class D>
int compare2(KC kcmp, DC dcmp, const Table<K, D>& t1, const Table<K, D>& t2) {
  if (t1.size() != t2.size()) return t1.size() < t2.size() ? -1 : 1;
  if (t1.size() == 0) return 0;
  using Bucket = typename Table<K, D>::Bucket;
  std::vector<Bucket> keep;  // holds every cell, whatever the comparisons do to the tables
  auto a = t1.cells(keep), b = t2.cells(keep);
  auto order = [&](const auto* x, const auto* y) {
    int c = kcmp(x->key, y->key);
    return c != 0 ? c : dcmp(x->data, y->data);
  };
  detail::merge_sort(a, order);
  detail::merge_sort(b, order);
  for (size_t i = 0; i < a.size(); ++i)
    if (int c = order(a[i], b[i])) return c;
  return 0;
}
template <class DC, class K, class D>
int compare(DC dcmp, const Table<K, D>& t1, const Table<K, D>& t2) {
  return compare2([](const K& x, const K& y) { return struct_compare(x, y); }, std::move(dcmp),
                  t1, t2);
}

// Registers the unit's revision.
void entry();

}  // namespace zel::Hash

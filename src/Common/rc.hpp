// Intrusive reference counting: the ownership model of every value cell and payload.
//
// Counts are plain (non-atomic) integers: values are only touched by the interpreter thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace zel {

// Small objects (cells, closures) come from size-class free lists: the evaluator makes and drops
// one or two of them per application. Sanitizer builds use the plain allocator.
namespace Pool {
#if defined(__SANITIZE_ADDRESS__)
void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;
#else
struct FreeBlock {
  FreeBlock* next;
};
constexpr std::size_t granule = 16;
constexpr std::size_t classes = 8;  // blocks of 16 to 128 bytes
extern FreeBlock* free_lists[classes];
void* allocate_slow(std::size_t size);
void release_large(void* p) noexcept;

inline void* allocate(std::size_t size) {
  std::size_t k = (size + granule - 1) / granule - 1;
  if (size != 0 && k < classes && free_lists[k]) {
    FreeBlock* b = free_lists[k];
    free_lists[k] = b->next;
    return b;
  }
  return allocate_slow(size);
}
inline void release(void* p, std::size_t size) noexcept {
  std::size_t k = (size + granule - 1) / granule - 1;
  if (!p) return;
  if (size == 0 || k >= classes) return release_large(p);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = free_lists[k];
  free_lists[k] = b;
}
#endif
}  // namespace Pool

struct RcObj {
  static void* operator new(std::size_t size) { return Pool::allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { Pool::release(p, size); }
  mutable uint32_t rc = 0;
  RcObj() = default;
  RcObj(const RcObj&) : rc(0) {}
  RcObj& operator=(const RcObj&) { return *this; }
  virtual ~RcObj() = default;
};

inline void rc_inc(const RcObj* p) { ++p->rc; }
inline void rc_dec(const RcObj* p) {
  if (--p->rc == 0) delete p;
}

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) {  // NOLINT: implicit from a fresh object
    if (p_) rc_inc(p_);
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) rc_inc(p_);
  }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  Ref(const Ref<U>& o) : p_(o.get()) {
    if (p_) rc_inc(p_);
  }
  ~Ref() {
    if (p_) rc_dec(p_);
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const Ref& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> make_ref(A&&... a) {
  return Ref<T>(new T(std::forward<A>(a)...));
}

}  // namespace zel

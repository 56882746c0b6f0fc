// Size-class free lists for the small reference-counted objects.
//
// Invariant: a block on the free list of class k was allocated with size class k and is not
// referenced by anyone; blocks are never returned to the system (values live for the run).
#include "Common/rc.hpp"

#include <cstdlib>
#include <new>

namespace zel::Pool {

#if defined(__SANITIZE_ADDRESS__)
void* allocate(std::size_t size) { return ::operator new(size); }
void release(void* p, std::size_t) noexcept { ::operator delete(p); }
#else
FreeBlock* free_lists[classes] = {};

namespace {
constexpr std::size_t chunk_blocks = 256;

// Carves a fresh chunk into blocks of class k.
void refill(std::size_t k) {
  std::size_t block = (k + 1) * granule;
  char* chunk = static_cast<char*>(std::malloc(block * chunk_blocks));
  if (!chunk) throw std::bad_alloc();
  for (std::size_t i = 0; i < chunk_blocks; ++i) {
    auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
    b->next = free_lists[k];
    free_lists[k] = b;
  }
}
}  // namespace

void* allocate_slow(std::size_t size) {
  std::size_t k = (size + granule - 1) / granule - 1;
  if (size == 0 || k >= classes) return ::operator new(size);
  refill(k);
  return allocate(size);
}

void release_large(void* p) noexcept { ::operator delete(p); }
#endif

}  // namespace zel::Pool

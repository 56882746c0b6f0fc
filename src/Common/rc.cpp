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
namespace {
constexpr std::size_t granule = 16;
constexpr std::size_t classes = 8;  // up to 128 bytes
constexpr std::size_t chunk_blocks = 256;

struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* free_lists[classes] = {};

std::size_t class_of(std::size_t size) { return (size + granule - 1) / granule - 1; }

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

void* allocate(std::size_t size) {
  if (size == 0 || size > granule * classes) return ::operator new(size);
  std::size_t k = class_of(size);
  if (!free_lists[k]) refill(k);
  FreeBlock* b = free_lists[k];
  free_lists[k] = b->next;
  return b;
}

void release(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == 0 || size > granule * classes) {
    ::operator delete(p);
    return;
  }
  std::size_t k = class_of(size);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = free_lists[k];
  free_lists[k] = b;
}
#endif

}  // namespace zel::Pool

#include "Heap.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {
std::size_t count = 0;
std::size_t bytes = 0;
}  // namespace

std::size_t Heap::allocations() { return count; }
std::size_t Heap::liveBytes() { return bytes; }

// A sanitizer replaces each form on its own, so those that would forward to another are replaced here too.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
  void* const block = std::malloc(size);
  ++count;
  bytes += malloc_usable_size(block);
  return block;
}

void* operator new(std::size_t size) {
  void* const block = operator new(size, std::nothrow);
  return block ? block : throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  bytes -= malloc_usable_size(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

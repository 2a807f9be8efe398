// What a program that links Heap.cpp has taken from `operator new`. For one thread only.
#pragma once

#include <cstddef>

namespace Heap {

std::size_t allocations();
std::size_t liveBytes();

template <class Action>
std::size_t allocationsOf(Action action) {
  std::size_t const before = allocations();
  action();
  return allocations() - before;
}

}  // namespace Heap

// Random numbers that a seed fixes on every compiler and word size, which the standard distributions are not.
// Draw one per statement: the order in which arguments are evaluated differs between compilers too.
#pragma once

#include <Kiv/Numbers.h>

#include <initializer_list>
#include <iterator>

namespace Support {

/// SplitMix64.
class Random {
 public:
  explicit Random(Kiv::U64 seed) : state_(seed) {}

  Kiv::U64 next() {
    Kiv::U64 x = state_ += 0x9e3779b97f4a7c15;
    x = (x ^ x >> 30) * 0xbf58476d1ce4e5b9;
    x = (x ^ x >> 27) * 0x94d049bb133111eb;
    return x ^ x >> 31;
  }

  std::size_t below(std::size_t limit) { return std::size_t(next() % limit); }
  bool oneIn(std::size_t count) { return below(count) == 0; }

  /// `items` must not be empty.
  template <class Range>
  auto& pick(Range& items) {
    return items[below(std::size(items))];
  }

  template <class T>
  T oneOf(std::initializer_list<T> items) {
    return items.begin()[below(items.size())];
  }

 private:
  Kiv::U64 state_;
};

}  // namespace Support

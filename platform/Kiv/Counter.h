// Counters that are atomic only in a process that asks for it, and the allocation statistics kept in them.
#pragma once

#include <Kiv/Numbers.h>

#include <atomic>

#pragma GCC visibility push(default)
namespace Kiv {

struct VFPtrInterface {
  /// Makes handles and strings safe to share between threads. Set it before the second thread starts.
  /// The state of an entity still belongs to one thread at a time.
  static bool enableThreadSafePointers;
};

template <class Word>
class Counter {
 public:
  constexpr explicit Counter(Word initial = 0) : word_(initial) {}

  Word get() const { return word_.load(std::memory_order_relaxed); }

  /// Returns the new value. Arithmetic wraps, so a negated amount subtracts.
  Word add(Word amount) {
    if (VFPtrInterface::enableThreadSafePointers) [[unlikely]] {
      return word_.fetch_add(amount, std::memory_order_acq_rel) + amount;
    }
    Word const sum = get() + amount;
    word_.store(sum, std::memory_order_relaxed);
    return sum;
  }
  Word increment() { return add(1); }
  Word decrement() { return add(~Word{0}); }

 private:
  std::atomic<Word> word_;
};

/// How many objects of one class, or one family of classes, were made and destroyed.
class AllocTrackTypeInfo {
 public:
  void trackAllocation() { allocations_.increment(); }
  void trackDeallocation() { deallocations_.increment(); }

  std::size_t allocations() const { return allocations_.get(); }
  std::size_t live() const { return allocations_.get() - deallocations_.get(); }

 private:
  Counter<std::size_t> allocations_;
  Counter<std::size_t> deallocations_;
};

}  // namespace Kiv
#pragma GCC visibility pop

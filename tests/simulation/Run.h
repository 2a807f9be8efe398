// What all parts of one simulated run share.
#pragma once

#include <support/RandomChanges.h>

#include <functional>
#include <ostream>

namespace Simulation {

using Kiv::Entity;
using Kiv::Ptr;

/// What a hook throws on purpose. It is the only error that a run may see.
struct HookFailure : std::runtime_error {
  HookFailure() : runtime_error("a hook fails") {}
};

class Run {
 public:
  /// With `story`, each step is told there.
  Run(Kiv::U64 seed, std::ostream* story) : random(seed), changes(random), story_(story) {}

  Support::Random random;
  Support::RandomChanges changes;

  /// While it is set, a hook may call this to poll or disturb a connection in the middle of a change.
  std::function<void()> interfere;

  bool isTold() const { return story_; }

  template <class... Pieces>
  void tell(Pieces const&... pieces) const {
    if (story_) (*story_ << ... << pieces) << std::endl;
  }

  /// Noted rather than thrown, since the library catches what is thrown through it. The first one counts.
  void fail(std::string const& reason) {
    tell("FAILED: ", reason);
    if (failure_.empty()) failure_ = reason;
  }
  std::string const& failure() const { return failure_; }

 private:
  std::ostream* story_;
  std::string failure_;
};

}  // namespace Simulation

#include <Kiv/Exception.h>

namespace Kiv {

namespace {
thread_local Expect const* innermostScope = nullptr;
}

Expect::Expect(unsigned id) : id_(id), outer_(std::exchange(innermostScope, this)) {}

Expect::~Expect() { innermostScope = outer_; }

bool Expect::isExpected(unsigned id) {
  for (Expect const* scope = innermostScope; scope; scope = scope->outer_) {
    if (scope->id_ == id) return true;
  }
  return false;
}

void throwRangeException(std::string const& message) { throw RangeException(message); }

void throwInternalException(std::string const& message) { throw InternalException(message); }

void throwNullValidPtr() { throwRangeException("null ValidPtr"); }

}  // namespace Kiv

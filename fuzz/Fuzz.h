// What the fuzz targets share. An exception that a target lets escape is a finding, like any other crash.
#pragma once

#include <Kiv/Exception.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace Fuzz {

inline void require(bool holds, char const* promise) {
  if (holds) return;
  std::cerr << "broken promise: " << promise << std::endl;
  std::abort();
}

/// Runs an action that the library may refuse, but only with an `Error`.
template <class Error = Kiv::Exception>
void mayRefuse(auto action) {
  try {
    action();
  } catch (Error const&) {
  }
}

}  // namespace Fuzz

// The name of a VRF: a string of at most 100 bytes.
#pragma once

#include <Kiv/Exception.h>
#include <Kiv/String.h>

#pragma GCC visibility push(default)
namespace L3 {

class VrfName : public Kiv::String {
 public:
  static constexpr std::size_t maxLength = 100;
  static Kiv::KivType const _kivType;

  VrfName() = default;
  VrfName(char const* name) : VrfName(Kiv::String(name)) {}
  VrfName(Kiv::String name) : String(std::move(name)) { kivCheck(); }

  /// Raises `Kiv::RangeException` if it is too long, as a name assigned through its base may be.
  void kivCheck() const {
    if (bytes() > maxLength) Kiv::throwRangeException("VrfName::bytes > VrfName::maxLength not allowed");
  }
};

}  // namespace L3
#pragma GCC visibility pop

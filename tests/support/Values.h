// Takes values through their encoding and their text form, and shows what went wrong on the way.
#pragma once

#include <Kiv/Text.h>
#include <L3/VrfName.h>
#include <Wirl/IpGenPrefix.h>
#include <support/Wire.h>

#include <sstream>

namespace Support {

/// The value that `bytes` encode; raises if they hold anything more.
template <class T>
T decoded(std::string_view bytes) {
  // A block of the exact size, so that the sanitizer sees a read past the end.
  std::vector<char> record(bytes.begin(), bytes.end());
  Kiv::NboAttrLog::In in(record);
  T value = in.next<T>();
  if (in.remaining() != 0) throw std::length_error("bytes left over");
  return value;
}

/// What a character stream shows of a value.
template <class T>
std::string displayed(T const& value) {
  std::ostringstream stream;
  stream << value;
  return stream.str();
}

/// The message of the `Error` that `action` raises, or the empty text if it raises none.
template <class Error = Kiv::RangeException>
std::string refusal(auto action) {
  try {
    action();
  } catch (Error const& error) {
    return error.what();
  }
  return {};
}

/// Values that only an assignment through a base class can make, and that no receiver takes: a prefix with a bit
/// set behind its mask, as "10.0.0.1/8", and a VRF name over its limit.
inline Wirl::IpGenPrefix forgedPrefix(char const* addressWithMask) {
  Wirl::IpGenPrefix prefix;
  static_cast<Wirl::IpGenPrefixBase&>(prefix) = Wirl::IpGenAddrWithMask(addressWithMask);
  return prefix;
}

inline L3::VrfName forgedVrfName(std::size_t bytes) {
  L3::VrfName name;
  static_cast<Kiv::String&>(name) = std::string(bytes, 'v');
  return name;
}

/// Why `text` is not the text form of a `T`, or the empty text if it is.
template <class T>
std::string parseError(Kiv::String const& text) {
  return refusal([&] { Kiv::strepToValue<T>(text); });
}

}  // namespace Support

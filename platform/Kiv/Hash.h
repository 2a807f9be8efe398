// The hash functions of the key types. They fix the order in which hashed collections are walked and sent.
#pragma once

#include <Kiv/Numbers.h>

#include <type_traits>

#pragma GCC visibility push(default)
namespace Kiv {

/// Paul Hsieh's hash of a byte range.
U32 paulHsiehHash(char const* bytes, int length);

constexpr U32 bitReverse(U32 x) {
  x = (x & 0x55555555) << 1 | (x >> 1 & 0x55555555);
  x = (x & 0x33333333) << 2 | (x >> 2 & 0x33333333);
  x = (x & 0x0f0f0f0f) << 4 | (x >> 4 & 0x0f0f0f0f);
  return __builtin_bswap32(x);
}

/// Thomas Wang's 32-bit integer hash.
constexpr U32 wangHash(U32 x) {
  x = x * 32767 - 1;
  x ^= x >> 12;
  x *= 5;
  x ^= x >> 4;
  x *= 2057;
  return x ^ x >> 16;
}

/// Bob Jenkins's one-at-a-time hash of a number's bytes, least significant first.
constexpr U32 oneAtATimeHash(U32 number) {
  U32 x = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    x += number >> shift & 0xff;
    x += x << 10;
    x ^= x >> 6;
  }
  x += x << 3;
  x ^= x >> 11;
  return x + (x << 15);
}

/// A number or an enumerator is its own hash; any other value has a `hash()` or none.
template <class T>
requires requires(T value) { value.hash(); }
U32 hashOf(T const& value) { return value.hash(); }

template <class T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) U32 hashOf(T value) { return static_cast<U32>(value); }

}  // namespace Kiv
#pragma GCC visibility pop

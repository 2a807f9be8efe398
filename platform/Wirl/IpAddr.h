// IPv4 and IPv6 addresses, ordered as numbers. A text that is no address of the family, the empty one included,
// raises `Kiv::RangeException`.
//
//   Wirl::IpAddr routerId("10.0.0.1");
#pragma once

#include <Kiv/Hash.h>
#include <Kiv/NboAttrLog/Out.h>
#include <Wirl/QuotedText.h>

#include <array>

#pragma GCC visibility push(default)
namespace Wirl {

class IpAddr {
 public:
  static Kiv::KivType const _kivType;

  IpAddr() = default;

  /// The first octet is the most significant: 10.0.0.1 is 0x0a000001.
  constexpr explicit IpAddr(Kiv::U32 value) : value_(value) {}
  explicit IpAddr(Kiv::String const& text) { stringValueIs(text); }
  IpAddr(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : value_(__builtin_bswap32(in->nextU32())) {}

  Kiv::U32 value() const { return value_; }
  Kiv::String stringValue() const;
  void stringValueIs(Kiv::String const& text);
  Kiv::U32 hash() const { return Kiv::wangHash(value_); }
  auto operator<=>(IpAddr const&) const = default;

 private:
  Kiv::U32 value_ = 0;
};

/// On the attribute log the address is a number with its bytes reversed.
inline Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, IpAddr address) {
  return out << __builtin_bswap32(address.value());
}

class Ip6Addr {
 public:
  using Bytes = std::array<Kiv::U8, 16>;

  static Kiv::KivType const _kivType;

  Ip6Addr() = default;
  explicit Ip6Addr(Bytes const& bytes) : bytes_(bytes) {}
  explicit Ip6Addr(Kiv::String const& text) { stringValueIs(text); }
  Ip6Addr(Kiv::NboAttrLog::In* in, Kiv::StreamBogon);

  Bytes const& bytes() const { return bytes_; }

  /// The first eight bytes as a number.
  Kiv::U64 upperHalf() const { return Kiv::NboAttrLog::load<Kiv::U64>(view().data()); }

  Kiv::String stringValue() const;
  void stringValueIs(Kiv::String const& text);
  Kiv::U32 hash() const { return Kiv::paulHsiehHash(view().data(), sizeof bytes_); }
  auto operator<=>(Ip6Addr const&) const = default;

  friend Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, Ip6Addr const& address) {
    return out.putBytes(address.view());
  }

 private:
  std::string_view view() const { return {reinterpret_cast<char const*>(bytes_.data()), bytes_.size()}; }

  Bytes bytes_{};
};

}  // namespace Wirl
#pragma GCC visibility pop

// An IPv4 or IPv6 address with a mask length, or neither, which is what the empty text makes. They are ordered
// by family, then address, then length. A text without a length has the longest.
//
//   Wirl::IpGenPrefix network("10.1.0.0/16");
//   Wirl::IpGenAddrWithMask host("2001:db8::1/64");
#pragma once

#include <Wirl/IpAddr.h>

#pragma GCC visibility push(default)
namespace Wirl {

enum class AddressFamily : Kiv::U8 { none = 0, ipv4 = 1, ipv6 = 2 };

class IpGenPrefixBase {
 public:
  AddressFamily af() const { return family_; }
  Kiv::U8 len() const { return length_; }

  /// Zero unless the value is of that family.
  IpAddr v4Addr() const;
  Ip6Addr v6Addr() const { return family_ == AddressFamily::ipv6 ? address_ : Ip6Addr(); }

  Kiv::String stringValue() const;
  Kiv::U32 hash() const;
  Kiv::U64 kivRank() const { return Kiv::U64(family_) << 56 | address_.upperHalf() >> 8; }
  auto operator<=>(IpGenPrefixBase const&) const = default;

  friend Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, IpGenPrefixBase const& value) {
    return out << value.family_ << value.address_ << value.length_;
  }

 protected:
  IpGenPrefixBase() = default;
  explicit IpGenPrefixBase(Kiv::String const& text);
  explicit IpGenPrefixBase(Kiv::NboAttrLog::In& in);

  /// Raises `Kiv::RangeException` if the address has a bit set behind the first `bits`.
  void requireZeroBehind(unsigned bits) const;

 private:
  void check() const;

  AddressFamily family_ = AddressFamily::none;
  Ip6Addr address_;  ///< An IPv4 address takes the first four bytes.
  Kiv::U8 length_ = 0;
};

/// A network: no bit of the address is set behind the mask.
class IpGenPrefix : public IpGenPrefixBase {
 public:
  static Kiv::KivType const _kivType;

  IpGenPrefix() = default;
  explicit IpGenPrefix(Kiv::String const& text) : IpGenPrefixBase(text) { kivCheck(); }
  IpGenPrefix(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : IpGenPrefixBase(*in) { kivCheck(); }

  /// Raises `Kiv::RangeException` if a bit is set behind the mask, as it may be in a prefix assigned through its
  /// base. All else that the constructors check, the base's own constructors check too.
  void kivCheck() const { requireZeroBehind(len()); }
};

/// An address together with the mask of its network.
class IpGenAddrWithMask : public IpGenPrefixBase {
 public:
  static Kiv::KivType const _kivType;

  IpGenAddrWithMask() = default;
  explicit IpGenAddrWithMask(Kiv::String const& text) : IpGenPrefixBase(text) {}
  IpGenAddrWithMask(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : IpGenPrefixBase(*in) {}
};

}  // namespace Wirl
#pragma GCC visibility pop

/*
 * Parses, checks, prints and hashes an address of either family with its mask length. Both
 * constructors that take input end in check, which bounds the length and refuses bits beyond the
 * family's width. The shared sixteen bytes let one bit test serve both families, and v4Addr takes
 * the IPv4 number back out of the upper half.
 */
#include <Kiv/Describe.h>
#include <Wirl/IpGenPrefix.h>

namespace Wirl {

namespace {

unsigned addressBits(AddressFamily family) {
  switch (family) {
    case AddressFamily::none: return 0;
    case AddressFamily::ipv4: return 32;
    case AddressFamily::ipv6: return 128;
  }
  // Reached when the family byte read from the attribute log matches no enumerator.
  Kiv::throwRangeException("unknown address family");
}

Ip6Addr inFirstBytes(IpAddr address) {
  Ip6Addr::Bytes bytes{};
  Kiv::NboAttrLog::store(reinterpret_cast<char*>(bytes.data()), address.value());
  return Ip6Addr(bytes);
}

}  // namespace

constinit Kiv::KivType const IpGenPrefix::_kivType = Kiv::describeValue<IpGenPrefix>("Wirl::IpGenPrefix");
constinit Kiv::KivType const IpGenAddrWithMask::_kivType =
    Kiv::describeValue<IpGenAddrWithMask>("Wirl::IpGenAddrWithMask");

IpGenPrefixBase::IpGenPrefixBase(Kiv::String const& text) {
  if (text.empty()) return;
  std::size_t const slash = text.view().find('/');
  std::string_view const address = text.view().substr(0, slash);
  family_ = address.find(':') == address.npos ? AddressFamily::ipv4 : AddressFamily::ipv6;
  address_ = family_ == AddressFamily::ipv4 ? inFirstBytes(IpAddr(address)) : Ip6Addr(address);
  length_ = slash == address.npos ? Kiv::U8(addressBits(family_))
                                  : Kiv::strepToValue<Kiv::U8>(text.view().substr(slash + 1));
  check();
}

IpGenPrefixBase::IpGenPrefixBase(Kiv::NboAttrLog::In& in)
    : family_(AddressFamily(in.nextU8())), address_(in.next<Ip6Addr>()), length_(in.nextU8()) {
  check();
}

void IpGenPrefixBase::check() const {
  if (length_ > addressBits(family_)) Kiv::throwRangeException("the mask is longer than the address");
  // For IPv4 this keeps the last twelve bytes zero. They take part in comparison but not in the
  // text, so two values could otherwise print alike and yet differ.
  requireZeroBehind(addressBits(family_));
}

void IpGenPrefixBase::requireZeroBehind(unsigned bits) const {
  for (unsigned i = bits / 8; i < address_.bytes().size(); ++i) {
    // With 20 bits the loop starts at byte 2, where 0xff >> 4 leaves 0x0f to be zero, and later
    // bytes are tested whole. With 128 bits it does not run.
    unsigned const behind = i == bits / 8 ? 0xffu >> bits % 8 : 0xffu;
    if (address_.bytes()[i] & behind) Kiv::throwRangeException("the address has bits set behind its mask");
  }
}

IpAddr IpGenPrefixBase::v4Addr() const {
  return IpAddr(family_ == AddressFamily::ipv4 ? Kiv::U32(address_.upperHalf() >> 32) : 0);
}

Kiv::String IpGenPrefixBase::stringValue() const {
  if (family_ == AddressFamily::none) return {};
  Kiv::String const address = family_ == AddressFamily::ipv4 ? v4Addr().stringValue() : address_.stringValue();
  return address.stdString() + '/' + std::to_string(length_);
}

Kiv::U32 IpGenPrefixBase::hash() const {
  if (family_ == AddressFamily::none) return 0;
  return Kiv::wangHash((family_ == AddressFamily::ipv4 ? v4Addr().value() : address_.hash()) ^ length_);
}

}  // namespace Wirl

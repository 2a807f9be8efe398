/*
 * Turns addresses into text and back through inet_pton and inet_ntop, with one pair of templates
 * for both families. The IPv4 functions convert around those calls, because the C library works in
 * network order and value_ is in host order; the IPv6 bytes are already kept in network order.
 */
#include <Kiv/Describe.h>
#include <Wirl/IpAddr.h>
#include <arpa/inet.h>

namespace Wirl {

namespace {

// Raw must be as large as what inet_pton writes for the family: 4 bytes for AF_INET, 16 for
// AF_INET6.
template <class Raw>
Raw parse(int family, Kiv::String const& text) {
  Raw raw{};
  // inet_pton would stop at a NUL and accept what stands before it.
  if (text.view().find('\0') != std::string_view::npos || inet_pton(family, text.charPtr(), &raw) != 1) {
    Kiv::throwRangeException(family == AF_INET ? "not an IPv4 address" : "not an IPv6 address");
  }
  return raw;
}

template <class Raw>
Kiv::String print(int family, Raw const& raw) {
  char text[INET6_ADDRSTRLEN];
  return inet_ntop(family, &raw, text, sizeof text);
}

}  // namespace

constinit Kiv::KivType const IpAddr::_kivType = Kiv::describeValue<IpAddr>("Wirl::IpAddr");
constinit Kiv::KivType const Ip6Addr::_kivType = Kiv::describeValue<Ip6Addr>("Wirl::Ip6Addr");

Kiv::String IpAddr::stringValue() const { return print(AF_INET, htonl(value_)); }

void IpAddr::stringValueIs(Kiv::String const& text) { value_ = ntohl(parse<Kiv::U32>(AF_INET, text)); }

Ip6Addr::Ip6Addr(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) {
  std::memcpy(bytes_.data(), in->nextBytes(bytes_.size()).data(), bytes_.size());
}

Kiv::String Ip6Addr::stringValue() const { return print(AF_INET6, bytes_); }

void Ip6Addr::stringValueIs(Kiv::String const& text) { bytes_ = parse<Bytes>(AF_INET6, text); }

}  // namespace Wirl

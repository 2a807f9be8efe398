/*
 * Converts keys from and to text, and orders and hashes them. Text is tried as an address first,
 * and what fails becomes a group name. Display, hash and order switch on the type and read just
 * the fields that belong to it; the rank packs the start of that order into one number.
 */
#include <BgpCommon/values/PeerConfigKey.h>
#include <Scheme/DescribeRecord.h>

namespace Routing::Bgp {

namespace {

/// Turns the type's number so that `peerGroup` is the least and the types below it are the greatest.
U32 placeOf(PeerType type) { return U32(type) - U32(peerGroup); }

Kiv::String scoped(Wirl::Ip6Addr const& address, Kiv::String const& interface) {
  return address.stringValue().stdString() + '%' + interface.stdString();
}

/// Sets the key from the text of an address, or raises before it has changed anything.
void parseAddress(PeerConfigKey& key, std::string_view text) {
  // Tested first, as link-local text has colons too. Both parts are parsed before the address and
  // type are written, so in "fe80::1%Ethernet1" a bad interface leaves the key as it was.
  if (std::size_t const percent = text.find('%'); percent != text.npos) {
    Wirl::Ip6Addr const address(text.substr(0, percent));
    key.llIntf = Wirl::stringToQuvIntf(text.substr(percent + 1));
    key.v6Addr = address;
    key.type = peerIpv6Ll;
  } else if (text.find(':') != text.npos) {
    key.v6Addr.stringValueIs(text);
    key.type = peerIpv6;
  } else {
    // Plain words come here too: "spines" is no IPv4 address, so this raises and stringValueIs()
    // makes it a group.
    key.v4Addr.stringValueIs(text);
    key.type = peerIpv4;
  }
}

}  // namespace

KIV_DEFINE_RECORD(Routing::Bgp, PeerConfigKey);

PeerConfigKey PeerConfigKey::fromText(Kiv::String const& text) {
  PeerConfigKey key;
  key.stringValueIs(text);
  return key;
}

Kiv::String PeerConfigKey::stringValue() const {
  switch (type) {
    case peerUnknown: return "unknown";
    case peerIpv4: return v4Addr.stringValue();
    case peerIpv6: return v6Addr.stringValue();
    case peerIpv6Ll: return scoped(v6Addr, llIntf.shortName());
    case peerGroup: return group;
  }
  return {};
}

Kiv::String PeerConfigKey::gatedRepr() const {
  return type == peerIpv6Ll ? scoped(v6Addr, Wirl::quvIntfToKernelIntf(llIntf.stringValue())) : stringValue();
}

void PeerConfigKey::stringValueIs(Kiv::String text) {
  try {
    parseAddress(*this, text.view());
  } catch (Kiv::RangeException const&) {
    type = peerGroup;
    group = std::move(text);
  }
}

U32 PeerConfigKey::hash() const {
  switch (type) {
    case peerIpv4: return v4Addr.hash();
    case peerIpv6: return v6Addr.hash();
    case peerIpv6Ll: return scoped(v6Addr, llIntf.stringValue()).hash();
    case peerGroup: return group.hash();
    default: return 0;
  }
}

std::weak_ordering PeerConfigKey::operator<=>(PeerConfigKey const& other) const {
  if (type != other.type) return placeOf(type) <=> placeOf(other.type);
  switch (type) {
    case peerIpv4: return v4Addr <=> other.v4Addr;
    case peerIpv6: return v6Addr <=> other.v6Addr;
    case peerIpv6Ll: return std::tie(v6Addr, llIntf) <=> std::tie(other.v6Addr, other.llIntf);
    case peerGroup: return group <=> other.group;
    // Two unknown keys are equivalent whatever their fields hold, though == may tell them apart.
    default: return std::weak_ordering::equivalent;
  }
}

// Agrees with <=> but leaves ties for it to settle: every group ranks 0, and IPv6 addresses with
// the same first 32 bits rank alike.
U64 PeerConfigKey::kivRank() const {
  U64 const leadingBits = type == peerIpv4                         ? v4Addr.value()
                          : type == peerIpv6 || type == peerIpv6Ll ? v6Addr.upperHalf() >> 32
                                                                   : 0;
  // Widened before the shift, which a 32-bit number could not take. With peerIpv4 as 1 and
  // peerGroup as 4, the place wraps to 0xfffffffd and fills the upper half.
  return U64(placeOf(type)) << 32 | leadingBits;
}

}  // namespace Routing::Bgp

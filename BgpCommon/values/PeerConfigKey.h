// The key of a neighbor or a peer group.
//
//   config->neighborConfigIs(PeerConfigKey::fromText("10.0.0.1"));
//   config->neighborConfigIs(PeerConfigKey::fromText("fe80::1%Ethernet1"));
//   config->neighborConfigIs(PeerConfigKey::fromText("spines"));
#pragma once

#include <BgpCommon/values/Enums.h>
#include <Scheme/Record.h>
#include <Wirl/IntfId.h>
#include <Wirl/IpAddr.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// `type` says which of the other fields identify the peer. Order, hash and display look only at those, but
/// equality looks at all five.
struct PeerConfigKey {
  KIV_RECORD(PeerConfigKey);
  KIV_ARG(2, type, Routing::Bgp::PeerType);
  KIV_FIELD(3, group, Kiv::String);
  KIV_FIELD(4, v4Addr, Wirl::IpAddr);
  KIV_FIELD(5, v6Addr, Wirl::Ip6Addr);
  KIV_FIELD(6, llIntf, Wirl::IntfId);  ///< The interface of a link-local peer.
  KIV_DERIVED(7, hash);
  KIV_FUNCTION(8, toStrep);
  KIV_PROPERTY(9, stringValue);
  KIV_FUNCTION(10, gatedRepr);

  explicit PeerConfigKey(PeerType peerType) : type(peerType) {}

  /// A fresh key, given the text by `stringValueIs`.
  static PeerConfigKey fromText(Kiv::String const& text);

  /// The address, with "%" and the interface's short name if link-local; the group's name; or "unknown".
  Kiv::String stringValue() const;
  Kiv::String toStrep() const { return stringValue(); }

  /// The same with the kernel's name for the interface.
  Kiv::String gatedRepr() const;

  /// Any text that is no address names a peer group. The fields of other types keep what they held, so the result
  /// need not equal a fresh key.
  void stringValueIs(Kiv::String text);

  U32 hash() const;

  /// Peer groups, then types without a name, then the unknown peer, IPv4, IPv6 and link-local peers.
  std::weak_ordering operator<=>(PeerConfigKey const& other) const;
  U64 kivRank() const;
};
KIV_RECORD_FUNCTIONS(PeerConfigKey);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

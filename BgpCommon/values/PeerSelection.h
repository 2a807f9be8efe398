// The records that pick out peers: those to accept without being configured, and those to reset.
#pragma once

#include <BgpCommon/values/PeerConfigKey.h>
#include <Wirl/AutonomousSystem.h>
#include <Wirl/IpGenPrefix.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// The peers that a listen range accepts from a prefix: those of one AS, or those that pass a filter.
struct PeerSpecifier {
  KIV_RECORD(PeerSpecifier);
  KIV_ARG(2, prefix, Wirl::IpGenPrefix);
  KIV_FIELD(3, hasAsn, bool, true);
  KIV_FIELD(4, asn, Wirl::AutonomousSystem);
  KIV_FIELD(5, peerFilter, Kiv::String);
  KIV_CONSTANT(6, peerFilterDefault, Kiv::String);

  explicit PeerSpecifier(Wirl::IpGenPrefix const& prefix_) : prefix(prefix_) {}
};
KIV_RECORD_FUNCTIONS(PeerSpecifier);

/// A request to reset the session or the statistics of one peer, or of all.
struct PeerClearRequest {
  KIV_RECORD(PeerClearRequest);
  KIV_ARG(2, peer, Routing::Bgp::PeerConfigKey);
  KIV_ARG(3, allPeers, bool);
  KIV_ARG(4, soft, bool);
  KIV_ARG(5, direction, Routing::Bgp::PeerClearSoftDirection);
  KIV_ARG(6, transportBasedClear, bool);
  KIV_ARG(7, errorStats, bool);
  KIV_ARG(8, counters, bool);

  PeerClearRequest(PeerConfigKey peer_, bool allPeers_, bool soft_, PeerClearSoftDirection direction_,
                   bool transportBasedClear_, bool errorStats_, bool counters_)
      : peer(std::move(peer_)),
        allPeers(allPeers_),
        soft(soft_),
        direction(direction_),
        transportBasedClear(transportBasedClear_),
        errorStats(errorStats_),
        counters(counters_) {}
};
KIV_RECORD_FUNCTIONS(PeerClearRequest);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

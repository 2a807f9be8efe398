// The BGP configuration of one VRF, named after it. Config.def lists its attributes.
//
//   auto config = Routing::Bgp::configFactory("default");
//   config->asNumberIs(64512);
//   config->networkListIs(Network(Wirl::IpGenPrefix("10.1.0.0/16")));
//
// A dying `Config` tells its reactors of each child that it lets go, and of nothing else.
#pragma once

#include <BgpCommon/instance/ListenRange.h>
#include <BgpCommon/peer/PeerConfig.h>
#include <BgpCommon/values/RouteSettings.h>
#include <Evpn/EncapType.h>
#include <Ip/TristateBool.h>
#include <Routing/AfiSafi.h>
#include <Routing/EncapType.h>
#include <limits>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

class Config : public Kiv::NamedEntity {
  static constexpr U32 notConfiguredNumber = std::numeric_limits<U32>::max();
  static constexpr double notConfiguredTime = std::numeric_limits<double>::infinity();

 public:
  /// Starts with a `defaultPeerConfig` of the unknown key.
  explicit Config(Kiv::Name name);

  /// The clean-up that `cleanupCollAttrsIs(true)` runs; called at any other time it does nothing. It empties the
  /// collections one member at a time, each with its notification. It leaves `networkListAfV4Multicast` alone, and
  /// the default peer and the single values too.
  void collAttrsDelAll();

#define KIV_ENTITY Config
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/instance/Config.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<Config> configFactory(Kiv::Name name);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

// The configuration of one neighbor or peer group. Its `Config` makes it; PeerConfig.def lists its attributes.
//
//   auto neighbor = config->neighborConfigIs(PeerConfigKey::fromText("10.0.0.1"));
//   neighbor->asNumberIs(64512);
//   neighbor->asNumberPresentIs(true);
//
// A presence flag says that a value was configured rather than left at its default. It is an attribute of its own:
// writing the value does not set it.
#pragma once

#include <BgpCommon/values/BgpMd5Password.h>
#include <BgpCommon/values/PeerConfigKey.h>
#include <BgpCommon/values/PeerSettings.h>
#include <Scheme/Entity.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

class PeerConfig : public Kiv::Entity {
 public:
  explicit PeerConfig(PeerConfigKey const& key);

  PeerConfigKey const& kivKey() const { return key_; }

#define KIV_ENTITY PeerConfig
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/peer/PeerConfig.def>
#include <Scheme/Members.inc>
};

}  // namespace Routing::Bgp
#pragma GCC visibility pop

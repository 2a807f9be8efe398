// The root of a router's BGP configuration.
//
//   auto configs = Routing::Bgp::vrfConfigDirFactory("bgp");
//   configs->vrfConfigIs("default")->asNumberIs(64512);
#pragma once

#include <BgpCommon/instance/Config.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// One `Config` per VRF name.
class VrfConfigDir : public Kiv::NamedEntity {
 public:
  explicit VrfConfigDir(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY VrfConfigDir
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/dirs/VrfConfigDir.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<VrfConfigDir> vrfConfigDirFactory(Kiv::Name name);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

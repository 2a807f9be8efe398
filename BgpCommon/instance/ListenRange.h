// The prefixes from which peers are accepted into one peer group without being configured. Its `Config` makes it.
//
//   config->listenRangeIs("servers")->prefixListIs(prefix, PeerSpecifier(prefix));
#pragma once

#include <BgpCommon/values/PeerSelection.h>
#include <Scheme/Entity.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

class ListenRange : public Kiv::Entity {
 public:
  explicit ListenRange(Kiv::String peergroupName) : peergroupName_(std::move(peergroupName)) {}

  Kiv::String const& kivKey() const { return peergroupName_; }

#define KIV_ENTITY ListenRange
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/instance/ListenRange.def>
#include <Scheme/Members.inc>
};

}  // namespace Routing::Bgp
#pragma GCC visibility pop

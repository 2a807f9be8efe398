// The stream adapter of a neighbor or peer group.
#pragma once

#include <BgpCommon/peer/PeerConfig.h>
#include <Scheme/Adapter.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

#define KIV_ENTITY PeerConfig
#define KIV_TABLE <BgpCommon/peer/PeerConfig.def>
#include <Scheme/Stream.inc>

}  // namespace Routing::Bgp
#pragma GCC visibility pop

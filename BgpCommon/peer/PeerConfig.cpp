/*
 * Describes a neighbor or peer group to the type system, and stores the key it is made with.
 */
#include <BgpCommon/peer/PeerConfig.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

#define KIV_ENTITY Routing::Bgp::PeerConfig
#define KIV_TABLE <BgpCommon/peer/PeerConfig.def>
#include <Scheme/Descriptor.inc>

PeerConfig::PeerConfig(PeerConfigKey const& key) : key_(key) {}

}  // namespace Routing::Bgp

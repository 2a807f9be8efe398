/*
 * Defines the type descriptions of the model's enumerations, one line for each that Enums.h
 * declares.
 */
#include <BgpCommon/values/Enums.h>
#include <Kiv/DescribeEnum.h>

namespace Routing::Bgp {

// PeerConfigKey sorts by these numbers, counted from peerGroup, so reordering the enumerators
// changes the order of keys.
KIV_DEFINE_ENUM(Routing::Bgp, PeerType);
KIV_DEFINE_ENUM(Routing::Bgp, AddPathAppType);
KIV_DEFINE_ENUM(Routing::Bgp, ReflectorClient);
KIV_DEFINE_ENUM(Routing::Bgp, ArtificialStall);
KIV_DEFINE_ENUM(Routing::Bgp, ArtificialSockFault);
KIV_DEFINE_ENUM(Routing::Bgp, RedistInternalState);
KIV_DEFINE_ENUM(Routing::Bgp, PeerAFState);
KIV_DEFINE_ENUM(Routing::Bgp, SoftReconfigInboundState);
KIV_DEFINE_ENUM(Routing::Bgp, MetricOutState);
KIV_DEFINE_ENUM(Routing::Bgp, ReflectedRouteAttrState);
KIV_DEFINE_ENUM(Routing::Bgp, SendCommunityLinkBandwidthState);
KIV_DEFINE_ENUM(Routing::Bgp, ExtendedNextHopCapability);
KIV_DEFINE_ENUM(Routing::Bgp, LinkBandwidthGenerationState);
KIV_DEFINE_ENUM(Routing::Bgp, PolicyActionType);
KIV_DEFINE_ENUM(Routing::Bgp, PeerClearSoftDirection);
KIV_DEFINE_ENUM(Routing::Bgp, TtlSecAclSeqNumLimit);

}  // namespace Routing::Bgp

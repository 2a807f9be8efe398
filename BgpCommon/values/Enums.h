// The enumerations of the BGP model. Their enumerators can be named without the enumeration, as `peerIpv4`.
#pragma once

#include <Kiv/Enum.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

using Kiv::S32;
using Kiv::U32;
using Kiv::U64;
using Kiv::U8;

/// Which fields of a `PeerConfigKey` identify the peer.
KIV_ENUM(PeerType, peerUnknown, peerIpv4, peerIpv6, peerIpv6Ll, peerGroup);
using enum PeerType;

/// What the additional paths sent to a peer are meant for.
KIV_ENUM(AddPathAppType, appAny, appBackup, appEcmp);
using enum AddPathAppType;

KIV_ENUM(ReflectorClient, notReflector, reflector, reflectorMeshed);
using enum ReflectorClient;

/// Faults that a test may inject into a session.
KIV_ENUM(ArtificialStall, notStalled, stallWriteBlock, stallWriteFail);
using enum ArtificialStall;
KIV_ENUM(ArtificialSockFault, noFault, greedyRecvEstablishedFault);
using enum ArtificialSockFault;

/// Whether routes learnt by internal BGP are redistributed.
KIV_ENUM(RedistInternalState, notConfigured, enableRedistInt, disableRedistInt);
using enum RedistInternalState;

/// Whether an address family is activated for a peer.
KIV_ENUM(PeerAFState, afDefault, afInactive, afActive);
using enum PeerAFState;

/// Which received routes are kept, so that a new inbound policy needs no reset.
KIV_ENUM(SoftReconfigInboundState, sciNormal, sciAll, sciNone);
using enum SoftReconfigInboundState;

KIV_ENUM(MetricOutState, metricNotConfigured, metricOutSet, metricOutNone);
using enum MetricOutState;

/// Whether a reflected route keeps its attributes.
KIV_ENUM(ReflectedRouteAttrState, notPreserved, preservedExceptRouteMap, alwaysPreserved);
using enum ReflectedRouteAttrState;

KIV_ENUM(SendCommunityLinkBandwidthState, sendCommunityLinkBandwidthNotConfigured,
         sendCommunityLinkBandwidthAdditive, sendCommunityLinkBandwidthAdditiveRef,
         sendCommunityLinkBandwidthDivideEqual, sendCommunityLinkBandwidthDivideRatio);
using enum SendCommunityLinkBandwidthState;

/// Whether IPv4 routes may have IPv6 next hops.
KIV_ENUM(ExtendedNextHopCapability, isDisabled, isEnabled, isEnabledWithOriginate);
using enum ExtendedNextHopCapability;

KIV_ENUM(LinkBandwidthGenerationState, linkBandwidthNotConfigured, linkBandwidthProcessing,
         linkBandwidthDefaultGeneration, linkBandwidthAutoGeneration);
using enum LinkBandwidthGenerationState;

/// What happens to routes while a policy that is named does not exist.
KIV_ENUM(PolicyActionType, policyActionUnspecified, policyActionPermit, policyActionDeny, policyActionDenyBoth);
using enum PolicyActionType;

KIV_ENUM(PeerClearSoftDirection, peerClearSoftBoth, peerClearSoftIn, peerClearSoftOut);
using enum PeerClearSoftDirection;

/// The sequence numbers of a TTL-security access list. These two stay scoped, or they would hide `std::begin`
/// and `std::end`.
KIV_ENUM(TtlSecAclSeqNumLimit, begin = 1, end = 10239);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

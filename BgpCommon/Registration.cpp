/*
 * Registers the model's types with the type system while the library is being loaded. The one
 * function runs at constructor priority 201, and as lower numbers run first, it comes before the
 * units at 202 and 203.
 */
#include <BgpCommon/LoadOrder.h>
#include <BgpCommon/Bgp>

namespace Routing::Bgp {

namespace {

BGP_MODEL_UNIT void registerTypes() {
  // Nothing collects the types by itself: one that is missing from this list is not registered
  // here.
  Kiv::registerTypes<
      AddPathSendConfig, TtlSecAclName, RedistInternalState, PeerType, ListenRange, LinkBandwidthGenerationState,
      AddPathAppType, LocalPref, PeerConfigKey, PeerConfig, PeerAFState, TtlSecurityConfigBacklog, BgpMd5Password,
      AggregateAddress, ExtendedNextHopCapability, Network, MED, ClearRequestDir, ArtificialSockFault,
      RemovePrivateAs, TtlSecAclSeqNum, LocalAs, TtlSecurityKey, TtlSecurityConfig, PolicyActionType,
      DefaultMaintenanceInitiatorRmap, ReflectorClient, MetricOutState, ArtificialStall, RoutePreferenceOrNone,
      FibSync, ClearResponseDir, DefaultMaintenanceReceiverRmap, VrfConfigDir, Redistribute, VrfClearRequestDir,
      TtlSecAclSeqNumLimit, SoftReconfigInboundState, PeerClearSoftDirection, SendCommunityLinkBandwidthState,
      Config, MaxRoutesConfig, PeerClearRequest, PeerSpecifier, ReflectedRouteAttrState>();
}

}  // namespace

}  // namespace Routing::Bgp

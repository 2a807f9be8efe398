// The route maps that drain a router for maintenance, and the values they apply.
#pragma once

#include <BgpCommon/values/Enums.h>
#include <Scheme/Record.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// The well-known community 65535:0 (RFC 8326).
inline constexpr U64 gracefulShutdownCommunity = 0xffff0000;

/// On the router that goes into maintenance.
struct DefaultMaintenanceInitiatorRmap {
  KIV_RECORD(DefaultMaintenanceInitiatorRmap);
  KIV_CONSTANT(2, name, Kiv::String, ".MAINTENANCE-INITIATOR");
  KIV_CONSTANT(3, communityListName, Kiv::String, ".GSHUT-COM");
  KIV_CONSTANT(4, community, U64, gracefulShutdownCommunity);
  KIV_CONSTANT(5, localPref, U32, 0);
};
KIV_RECORD_FUNCTIONS(DefaultMaintenanceInitiatorRmap);

/// On its peers.
struct DefaultMaintenanceReceiverRmap {
  KIV_RECORD(DefaultMaintenanceReceiverRmap);
  KIV_CONSTANT(2, name, Kiv::String, ".MAINTENANCE-RECEIVER");
  KIV_CONSTANT(3, communityListName, Kiv::String, ".GSHUT-COM");
  KIV_CONSTANT(4, community, U64, gracefulShutdownCommunity);
  KIV_CONSTANT(5, localPref, U32, 0);
};
KIV_RECORD_FUNCTIONS(DefaultMaintenanceReceiverRmap);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

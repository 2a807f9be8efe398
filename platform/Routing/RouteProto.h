// Where a route comes from.
#pragma once

#include <Kiv/Enum.h>

#pragma GCC visibility push(default)
namespace Routing {

KIV_ENUM(RouteProto, unknown, connected, staticRoute, ospf, ospf3, isis, rip, bgp, aggregate);

}  // namespace Routing
#pragma GCC visibility pop

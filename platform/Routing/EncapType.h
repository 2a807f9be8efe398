// How VPN traffic is carried.
#pragma once

#include <Kiv/Enum.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

KIV_ENUM(EncapType, none, vxlan, mpls);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

// How EVPN traffic is carried.
#pragma once

#include <Kiv/Enum.h>

#pragma GCC visibility push(default)
namespace Evpn {

KIV_ENUM(EncapType, none, vxlan, mpls);

}  // namespace Evpn
#pragma GCC visibility pop

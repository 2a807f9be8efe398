// The address family that an access list filters.
#pragma once

#include <Kiv/Enum.h>

#pragma GCC visibility push(default)
namespace Acl {

KIV_ENUM(AclType, ip, ipv6, mac);

}  // namespace Acl
#pragma GCC visibility pop

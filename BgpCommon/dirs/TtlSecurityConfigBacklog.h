// The TTL-security rules that have yet to be applied to the access lists.
#pragma once

#include <BgpCommon/values/TtlSecurity.h>
#include <Scheme/Entity.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

class TtlSecurityConfigBacklog : public Kiv::Entity {
#define KIV_ENTITY TtlSecurityConfigBacklog
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCommon/dirs/TtlSecurityConfigBacklog.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<TtlSecurityConfigBacklog> ttlSecurityConfigBacklogFactory();

}  // namespace Routing::Bgp
#pragma GCC visibility pop

/*
 * Describes the backlog to the type system from its table and defines its factory.
 */
#include <BgpCommon/dirs/TtlSecurityConfigBacklog.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

#define KIV_ENTITY Routing::Bgp::TtlSecurityConfigBacklog
#define KIV_TABLE <BgpCommon/dirs/TtlSecurityConfigBacklog.def>
#define KIV_FACTORY ttlSecurityConfigBacklogFactory
#include <Scheme/Descriptor.inc>

// Takes no name, as the backlog is a plain entity.
Kiv::Ptr<TtlSecurityConfigBacklog> ttlSecurityConfigBacklogFactory() {
  return Kiv::allocate<TtlSecurityConfigBacklog>();
}

}  // namespace Routing::Bgp

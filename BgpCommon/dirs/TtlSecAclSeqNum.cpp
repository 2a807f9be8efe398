/*
 * Describes the counters to the type system, naming no factory, as callers allocate them directly.
 */
#include <BgpCommon/dirs/TtlSecAclSeqNum.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

#define KIV_ENTITY Routing::Bgp::TtlSecAclSeqNum
#define KIV_TABLE <BgpCommon/dirs/TtlSecAclSeqNum.def>
#include <Scheme/Descriptor.inc>

}  // namespace Routing::Bgp

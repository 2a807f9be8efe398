/*
 * Describes listen ranges to the type system from the table that also declares their members.
 */
#include <BgpCommon/instance/ListenRange.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

#define KIV_ENTITY Routing::Bgp::ListenRange
#define KIV_TABLE <BgpCommon/instance/ListenRange.def>
#include <Scheme/Descriptor.inc>

}  // namespace Routing::Bgp

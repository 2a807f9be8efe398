/*
 * Defines the out-of-line parts of the two records that select peers.
 */
#include <BgpCommon/values/PeerSelection.h>
#include <Scheme/DescribeRecord.h>

namespace Routing::Bgp {

KIV_DEFINE_RECORD(Routing::Bgp, PeerSpecifier);
KIV_DEFINE_RECORD(Routing::Bgp, PeerClearRequest);

}  // namespace Routing::Bgp

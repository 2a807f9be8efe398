/*
 * Defines the out-of-line parts of the two route map records, whose fields are all constants.
 */
#include <BgpCommon/values/Maintenance.h>
#include <Scheme/DescribeRecord.h>

namespace Routing::Bgp {

KIV_DEFINE_RECORD(Routing::Bgp, DefaultMaintenanceInitiatorRmap);
KIV_DEFINE_RECORD(Routing::Bgp, DefaultMaintenanceReceiverRmap);

}  // namespace Routing::Bgp

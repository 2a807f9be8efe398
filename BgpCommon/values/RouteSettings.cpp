/*
 * Describes the records for originated routes and for their installation, and writes out the text
 * forms of Network, Redistribute and AggregateAddress.
 */
#include <BgpCommon/values/Display.h>
#include <BgpCommon/values/RouteSettings.h>
#include <Scheme/DescribeRecord.h>

namespace Routing::Bgp {

KIV_DEFINE_RECORD(Routing::Bgp, FibSync);
KIV_DEFINE_RECORD(Routing::Bgp, RoutePreferenceOrNone);
KIV_DEFINE_RECORD(Routing::Bgp, Network);
KIV_DEFINE_RECORD(Routing::Bgp, Redistribute);
KIV_DEFINE_RECORD(Routing::Bgp, AggregateAddress);

Kiv::String Network::toStrep() const {
  return joined(network, "; routeMap=", routeMap, "; restricted=", yesOrNo(restricted));
}

// The text leaves out routeType, so two records that differ only there read the same.
Kiv::String Redistribute::toStrep() const {
  return joined(proto, "; routeMap=", routeMap, "; metricType=", unsigned(metricType),
                "; isisLevel=", unsigned(isisLevel));
}

Kiv::String AggregateAddress::toStrep() const {
  return joined(address, ";summaryOnly=", yesOrNo(summaryOnly), "; asSet=", yesOrNo(asSet), "; matchMap=", matchMap,
                ";attrMap=", attrMap, "; advertiseOnly=", yesOrNo(advertiseOnly));
}

}  // namespace Routing::Bgp

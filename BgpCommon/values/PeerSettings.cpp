/*
 * Describes the neighbor settings records to the type system, with the text form of
 * RemovePrivateAs and the ordering of AddPathSendConfig written out by hand.
 */
#include <BgpCommon/values/Display.h>
#include <BgpCommon/values/PeerSettings.h>
#include <Scheme/DescribeRecord.h>

namespace Routing::Bgp {

KIV_DEFINE_RECORD(Routing::Bgp, LocalPref);
KIV_DEFINE_RECORD(Routing::Bgp, MED);
KIV_DEFINE_RECORD(Routing::Bgp, LocalAs);
KIV_DEFINE_RECORD(Routing::Bgp, RemovePrivateAs);
KIV_DEFINE_RECORD(Routing::Bgp, MaxRoutesConfig);
KIV_DEFINE_RECORD(Routing::Bgp, AddPathSendConfig);

Kiv::String RemovePrivateAs::toStrep() const {
  return joined("removePrivateAs=", yesOrNo(removePrivateAs), "; always=", yesOrNo(always),
                "; replaceAs=", yesOrNo(replaceAs));
}

std::strong_ordering AddPathSendConfig::operator<=>(AddPathSendConfig const& other) const {
  // A differing app decides alone: app 1 with pathLimit 9 sorts before app 2 with pathLimit 3.
  if (app != other.app) return S32(app) <=> S32(other.app);
  return std::tie(enable, pathLimit, matchMap) <=> std::tie(other.enable, other.pathLimit, other.matchMap);
}

}  // namespace Routing::Bgp

/*
 * Describes the TTL security records, and builds the key's text form and the access list names.
 */
#include <BgpCommon/values/Display.h>
#include <BgpCommon/values/TtlSecurity.h>
#include <Scheme/DescribeRecord.h>

namespace Routing::Bgp {

KIV_DEFINE_RECORD(Routing::Bgp, TtlSecurityKey);
KIV_DEFINE_RECORD(Routing::Bgp, TtlSecurityConfig);
KIV_DEFINE_RECORD(Routing::Bgp, TtlSecAclName);

Kiv::String TtlSecurityKey::stringValue() const {
  return intf == intfDefault() ? addr.stringValue() : joined(addr, '%', intf.shortName());
}

Kiv::String TtlSecAclName::getName(Acl::AclType aclType, L3::VrfName vrfName) {
  // This check has to come first, because the choice below would name any type other than ip
  // "ipv6".
  if (aclType != Acl::AclType::ip && aclType != Acl::AclType::ipv6) {
    Kiv::throwRangeException("TtlSecAclName::getName: aclType is neither ip nor ipv6");
  }
  // For ip and a VRF that prints as "default" this gives "$$bgp-ttlSec-ip-vrf-default$$".
  return joined(namePrefix(), aclType == Acl::AclType::ip ? "ip" : "ipv6", "-vrf-", vrfName, nameSuffix());
}

}  // namespace Routing::Bgp

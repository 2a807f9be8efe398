// The records of TTL security (RFC 5082), which is enforced by access lists.
#pragma once

#include <Acl/AclType.h>
#include <BgpCommon/values/Enums.h>
#include <L3/VrfName.h>
#include <Scheme/Record.h>
#include <Wirl/IntfId.h>
#include <Wirl/IpGenPrefix.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// The peer, or the listen range, that a rule is for.
struct TtlSecurityKey {
  KIV_RECORD(TtlSecurityKey);
  KIV_ARG(2, addr, Wirl::IpGenAddrWithMask);
  KIV_ARG(3, isDynamic, bool);
  KIV_CONSTANT(4, intfDefault, Wirl::IntfId);
  KIV_FIELD(5, intf, Wirl::IntfId);
  KIV_DERIVED(6, hash);
  KIV_FUNCTION(7, stringValue);

  TtlSecurityKey(Wirl::IpGenAddrWithMask const& addr_, bool isDynamic_) : addr(addr_), isDynamic(isDynamic_) {}
  U32 hash() const { return addr.hash() ^ intf.hash() ^ U32(isDynamic); }

  /// The address, with "%" and the interface's short name if there is one.
  Kiv::String stringValue() const;

  /// By address, then interface; `isDynamic` takes no part.
  std::weak_ordering operator<=>(TtlSecurityKey const& other) const {
    return addr == other.addr ? intf <=> other.intf : addr <=> other.addr;
  }
};
KIV_RECORD_FUNCTIONS(TtlSecurityKey);

/// A rule to add to the access list, or to take out of it. It is ordered and hashed by its address alone.
struct TtlSecurityConfig {
  KIV_RECORD(TtlSecurityConfig);
  KIV_ARG(2, addr, Wirl::IpGenAddrWithMask);
  KIV_ARG(3, ttl, U32);
  KIV_ARG(4, noTtl, bool);
  KIV_DERIVED(5, hash);
  KIV_ARG(6, add, bool);
  KIV_ARG(7, dynamic, bool);

  TtlSecurityConfig(Wirl::IpGenAddrWithMask const& addr_, U32 ttl_, bool noTtl_, bool add_, bool dynamic_)
      : addr(addr_), ttl(ttl_), noTtl(noTtl_), add(add_), dynamic(dynamic_) {}
  U32 hash() const { return addr.hash(); }
  std::weak_ordering operator<=>(TtlSecurityConfig const& other) const { return addr <=> other.addr; }
};
KIV_RECORD_FUNCTIONS(TtlSecurityConfig);

/// The names of the access lists, of which there is one per address family and VRF.
struct TtlSecAclName {
  KIV_RECORD(TtlSecAclName);
  KIV_CONSTANT(2, namePrefix, Kiv::String, "$$bgp-ttlSec-");
  KIV_CONSTANT(3, nameSuffix, Kiv::String, "$$");
  KIV_FUNCTION(4, getName, R::getNameArgs);
  KIV_CONSTANT(5, serviceName, Kiv::String, "bgp");

  /// Raises `Kiv::RangeException` for a type of access list other than the two IP families.
  static Kiv::String getName(Acl::AclType aclType, L3::VrfName vrfName);
  static constexpr Kiv::KivArg getNameArgs[] = {{"aclType", "Acl::AclType"}, {"vrfName", "L3::VrfName"}, {}};
};
KIV_RECORD_FUNCTIONS(TtlSecAclName);

}  // namespace Routing::Bgp
#pragma GCC visibility pop

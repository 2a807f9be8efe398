/*
 * Checks how the TTL security keys and rules compare, hash and display, and how the access list
 * name is built. For both types the order is coarser than equality, so the tests set == beside <=>
 * on the same pair. The name is obtained directly and through a generic call, which can also carry
 * types outside the IP families.
 */
#include <gmock/gmock.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using Wirl::IpGenAddrWithMask;

TtlSecurityKey key(char const* address, bool isDynamic, char const* interface = "") {
  TtlSecurityKey result(IpGenAddrWithMask(address), isDynamic);
  result.intf = Wirl::IntfId(interface);
  return result;
}

TEST(TtlSecurityValues, AKeyOrdersByAddressThenInterfaceAndShowsBoth) {
  // The smaller key is the dynamic one in both comparisons, so an order that looked at the flag
  // before address or interface would fail.
  EXPECT_LT(key("fe80::1", true, "Et1"), key("fe80::1", false, "Et2"));
  EXPECT_LT(key("fe80::1", true, "Et2"), key("fe80::2", false, "Et1"));
  EXPECT_EQ(key("fe80::1", true, "Ethernet1").stringValue(), "fe80::1/128%Et1");
  EXPECT_EQ(key("10.0.0.0/8", true).stringValue(), "10.0.0.0/8");
}

TEST(TtlSecurityValues, KeysThatDifferOnlyInBeingDynamicAreUnorderedYetDistinct) {
  auto const fixed = key("10.0.0.1", false, "Et1");
  auto const dynamic = key("10.0.0.1", true, "Et1");
  EXPECT_NE(fixed, dynamic);
  EXPECT_EQ(fixed <=> dynamic, std::weak_ordering::equivalent);
  EXPECT_EQ(fixed.hash(), fixed.addr.hash() ^ fixed.intf.hash());
  // The flag enters the hash as its lowest bit, so two keys that differ only in it cannot collide.
  EXPECT_EQ(dynamic.hash(), fixed.hash() ^ 1);

  // Their hashes always differ, so no hashed collection would show the tie being broken.
  EXPECT_LT(Kiv::compareKeys(fixed, dynamic), 0);
  EXPECT_GT(Kiv::compareKeys(dynamic, fixed), 0);
}

TEST(TtlSecurityValues, ARuleIsOrderedAndHashedByItsAddressAlone) {
  IpGenAddrWithMask const address("10.0.0.1/32");
  TtlSecurityConfig const rule(address, 254, true, true, true);
  TtlSecurityConfig const other(address, 1, false, false, false);
  EXPECT_NE(rule, other);
  EXPECT_EQ(rule <=> other, std::weak_ordering::equivalent);
  EXPECT_EQ(rule.hash(), address.hash());
  // The greater rule has the smaller ttl and no flag set, so only the address can decide.
  EXPECT_LT(rule, TtlSecurityConfig(IpGenAddrWithMask("10.0.0.2/32"), 1, false, false, false));
}

TEST(TtlSecurityValues, OnlyTheIpFamiliesHaveAnAccessListName) {
  EXPECT_EQ(TtlSecAclName::getName(Acl::AclType::ip, ""), "$$bgp-ttlSec-ip-vrf-$$");

  auto const call = [](Acl::AclType type) {
    return Kiv::generic(TtlSecAclName())->call("getName", {Kiv::generic(type), Kiv::generic(L3::VrfName("red"))});
  };
  EXPECT_EQ(call(Acl::AclType::ipv6)->as<Kiv::String>(), "$$bgp-ttlSec-ipv6-vrf-red$$");
  EXPECT_THROW(call(Acl::AclType::mac), Kiv::RangeException);
  // A number without a name gets as far as the function and is refused there like mac, as a range
  // error and not a type error.
  EXPECT_THROW(call(Acl::AclType(77)), Kiv::RangeException);
}

}  // namespace

/*
 * Tests a pair of sequence counters, one for peers that goes up and one for listen ranges that
 * goes down, and the map from a peer's address to its number. The first test uses the typed
 * methods; the second drives the same kind of object through its reflected attributes and checks
 * what reflection refuses.
 */
#include <gmock/gmock.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using Kiv::generic;

TEST(AclSequenceNumbers, CountTowardsEachOtherFromTheLimitsAndWrapUnchecked) {
  auto const numbers = Kiv::allocate<TtlSecAclSeqNum>(Acl::AclType::ip);
  // The new value is returned: 1 + 2 = 3 here, and 10239 - 9 = 10230 below.
  EXPECT_EQ(numbers->nextSeqForPeerInc(2), 3u);
  EXPECT_EQ(numbers->nextSeqForListenRangeDec(9), 10230u);

  numbers->nextSeqForListenRangeIs(1);
  EXPECT_EQ(numbers->nextSeqForListenRangeDec(2), 0xffffffffu);
  // 3 + 0xffffffff wraps to 2, just as 1 - 2 wrapped to 0xffffffff above.
  numbers->nextSeqForPeerInc(0xffffffff);
  EXPECT_EQ(numbers->nextSeqForPeer(), 2u);
}

TEST(AclSequenceNumbers, AreReflectedAlthoughTheyAreNoEntity) {
  auto const numbers = Kiv::allocate<TtlSecAclSeqNum>(Acl::AclType::ip);
  Kiv::Generic const object = generic(numbers);
  TtlSecurityKey const key(Wirl::IpGenAddrWithMask("10.0.0.1/32"), false);
  object->attributeIs("nextSeqForPeer", generic(5u));
  object->attributeIs("peerAddrToSeqNumMap", generic(key), generic(3u));
  object->attributeIs("peerAddrToSeqNumMap", generic(key), generic(4u));
  EXPECT_EQ(numbers->nextSeqForPeer(), 5u);
  EXPECT_EQ(object->iterator("peerAddrToSeqNumMap").key()->as<TtlSecurityKey>(), key);
  EXPECT_EQ(numbers->peerAddrToSeqNumMapDel(key), 4u);
  // Removing a key that is already gone yields 0 and does not raise.
  EXPECT_EQ(object->attributeDel("peerAddrToSeqNumMap", generic(key))->as<U32>(), 0u);

  EXPECT_THROW(object->attributeIs("aclType", generic(Acl::AclType::ip)), Kiv::OpNotSupportedException);
  EXPECT_THROW(object->attribute("fullName"), Kiv::RangeException);
  EXPECT_THROW(Kiv::newInstance("Routing::Bgp::TtlSecAclSeqNum", {generic(Acl::AclType::ip)}),
               Kiv::OpNotSupportedException);
}

}  // namespace

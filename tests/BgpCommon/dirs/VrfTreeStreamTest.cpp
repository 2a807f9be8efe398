/*
 * Links two VRF directories through an in-memory pair and checks that the receiving tree comes to
 * equal the published one, for state from before the link and for later changes. The second test
 * holds back a write on either side in turn, to show which end sends its state again once its
 * output is switched back on.
 */
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Listener.h>
#include <support/Wire.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;

TEST(VrfTreeStream, ReplicatesWhatWasBuiltBeforeAndAfterTheMount) {
  auto const source = vrfConfigDirFactory("bgp");
  auto const replica = vrfConfigDirFactory("bgp");
  source->vrfConfigIs("red")->neighborConfigIs(PeerConfigKey::fromText("10.0.0.1"))->descriptionIs("before");
  ASSERT_NE(firstDifference(source, replica), "");

  Kiv::NboAttrLog::MemoryPair link;
  link.a->publish(source);
  link.b->receive(replica);
  link.settle();
  EXPECT_TRUE(link.b->isSynced(replica));
  EXPECT_EQ(firstDifference(source, replica), "");

  // Attached after the first sync, so "red" is heard for its removal and not for its arrival.
  Listener listener(replica);
  source->vrfConfigIs("blue")->listenRangeIs("servers")->prefixListIs(Wirl::IpGenPrefix("10.0.0.0/8"), {});
  source->vrfConfigDel("red");
  link.settle();
  EXPECT_EQ(firstDifference(source, replica), "");
  EXPECT_THAT(listener.heard(), testing::ElementsAre("vrfConfig['blue']", "vrfConfig['red']"));
}

TEST(VrfTreeStream, OnlyThePublisherResendsEvenAChildThatTheReplicaMade) {
  auto const source = vrfConfigDirFactory("bgp");
  auto const replica = vrfConfigDirFactory("bgp");
  Kiv::NboAttrLog::MemoryPair link;
  link.a->publish(source, Access::writable);
  link.b->receive(replica, Access::writable);
  link.settle();
  replica->vrfConfigIs("red");
  link.settle();

  // Makes a change that is not sent when it happens. Switching the output on again is then the one
  // occasion for the end to send it, if it resends at all.
  auto const writeWithoutOutput = [&](auto const& root, auto const& end, U32 maxPaths) {
    auto const adapter = root->vrfConfig("red")->kivNboAttrLogSa(end->out());
    adapter->flagIs(Kiv::Kiv_BitSet::outputEnabled, false);
    root->vrfConfig("red")->maxPathsIs(maxPaths);
    adapter->flagIs(Kiv::Kiv_BitSet::outputEnabled, true);
    link.settle();
  };
  writeWithoutOutput(source, link.a, 7);
  EXPECT_EQ(replica->vrfConfig("red")->maxPaths(), 7u);
  writeWithoutOutput(replica, link.b, 8);
  // The replica's 8 stays local and the source keeps its 7, so the two trees differ from here on.
  EXPECT_EQ(source->vrfConfig("red")->maxPaths(), 7u);
}

}  // namespace

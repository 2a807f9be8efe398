/*
 * Checks how an adapter resends a whole collection when the wire has room for only part of it at a
 * time. The fixture fills a directory, discards what that sent and starts a resend with doThis().
 * The tests then alternate between step(), which lets one member through, and rest(), which lifts
 * the limit, and compare the lines that come out. In between they change members, flags or the
 * resend state, to show that the walk keeps its place and that changes behind it are sent after
 * its end.
 */
#include <gmock/gmock.h>
#include <support/Directories.h>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::Kiv_BitSet;
using Kiv::NboAttrLog::FlowOut;
using Kiv::NboAttrLog::Out;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// A directory of four members, all of which are owed. The empty key is one of them.
struct CollectionResend : testing::Test, Published<ClearResponseDir> {
  CollectionResend() {
    for (char const* const key : {"", "a", "b", "c"}) dir->bgpPeerClearResponseIs(key, true);
    // The walk follows the collection's own order, so expectations index into this list instead of
    // relying on the order of insertion.
    keys = keysInOrder(dir->bgpPeerClearResponse());
    wire.sent();
    adapter->doThis();
  }

  /// With this much room a pass starts, and is told to stop after its first member.
  Lines step() {
    wire.roomIs(Out::flowOutRoom);
    Lines const lines = told(wire);
    // Closing the wire again makes whatever the test changes next wait for a later step.
    wire.roomIs(0);
    return lines;
  }

  Lines rest() {
    wire.roomIs(std::nullopt);
    return told(wire);
  }

  std::string set(std::size_t index) const { return '+' + keys.at(index); }
  Lines whole() const { return {"begin", set(0), set(1), set(2), set(3), "end"}; }

  Lines keys;
};

TEST_F(CollectionResend, PausesAfterEachMemberAndEndsWithTheLast) {
  EXPECT_THAT(step(), ElementsAre("begin", set(0)));
  EXPECT_THAT(step(), ElementsAre(set(1)));
  EXPECT_THAT(step(), ElementsAre(set(2)));
  EXPECT_THAT(step(), ElementsAre(set(3), "end"));
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(CollectionResend, StaysAtAMemberThatWasHeldBack) {
  ASSERT_EQ(keys[0], "") << "the bookmark should look like none";
  wire.roomIs(0);
  // Without room a pass returns the attribute it is stuck at. Repeating it must neither skip the
  // first member nor lose the begin marker.
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(adapter->handleAttrFlowOut(membersId), membersId);
  EXPECT_EQ(rest(), whole());
}

TEST_F(CollectionResend, GoesOnBehindARemovedBookmarkAndThenDrainsWhatTheWalkDidNotSend) {
  step();
  // Member 0 is already sent, so its new value is owed until the walk is over. Member 1 is removed
  // before its turn, and member 3 is still ahead, so the walk itself carries its new value.
  dir->bgpPeerClearResponseIs(keys[0], false);
  dir->bgpPeerClearResponseDel(keys[1]);
  dir->bgpPeerClearResponseIs(keys[3], false);
  EXPECT_THAT(step(), ElementsAre(set(2)));
  EXPECT_THAT(step(), ElementsAre(set(3), "end"));
  EXPECT_THAT(step(), ElementsAre(set(0)));
  EXPECT_THAT(step(), ElementsAre('-' + keys[1]));
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(CollectionResend, IsAbortedOnceAndBegunAnewWhenAnotherTakesItsPlace) {
  step();
  adapter->doThis();
  adapter->doThis();
  Lines expected = whole();
  // The peer has already seen a begin, so that one is aborted before the new one. The second
  // doThis() finds nothing sent since and adds no further abort.
  expected.insert(expected.begin(), "abort");
  EXPECT_EQ(rest(), expected);
}

TEST_F(CollectionResend, StartsAfreshWhenItsBookmarkIsFreed) {
  step();
  // Freeing the state forgets the place as well: the resend starts over at begin, and here no
  // abort comes first.
  adapter->freeResyncState(adapter->flowOut());
  EXPECT_EQ(rest(), whole());
}

TEST_F(CollectionResend, OnlyDrainsWhenToldToSkipTheWalk) {
  step();
  dir->bgpPeerClearResponseDel(keys[2]);
  adapter->flowOut()->kivDataBitsIs(FlowOut::skipWalk);
  // Members 1 and 3 are not sent, but the open begin still gets its end. The removal of member 2
  // is owed separately and follows it.
  EXPECT_THAT(rest(), ElementsAre("end", '-' + keys[2]));
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(CollectionResend, KeepsItsPlaceWhileItMayNotWrite) {
  step();
  wire.roomIs(std::nullopt);
  for (auto const bit : {Kiv_BitSet::suppressed, Kiv_BitSet::outputBlocked, Kiv_BitSet::readOnly}) {
    adapter->flagIs(bit, true);
    // Polling with unlimited room must send nothing while the flag is set, and must not move the
    // bookmark.
    wire.end->poll();
    EXPECT_FALSE(wire.end->wantsWrite()) << "the owner's loop would spin on " << bit;
    EXPECT_THAT(told(wire), IsEmpty());
    adapter->flagIs(bit, false);
    EXPECT_TRUE(wire.end->wantsWrite());
  }
  // Each() alone would accept an empty list, so the other matcher demands at least one message.
  // How often it is repeated is left open.
  EXPECT_THAT(wire.errors,
              testing::AllOf(testing::Not(IsEmpty()), testing::Each("bgpPeerClearResponse of /dir is read-only")));
  EXPECT_THAT(rest(), ElementsAre(set(1), set(2), set(3), "end"));
}

TEST_F(CollectionResend, WaitsForTheEndOfThePeersResend) {
  wire.deliverMarker(id, membersId, Marker::begin);
  EXPECT_THAT(told(wire), IsEmpty());
  // An abort ends the peer's resend just as an end would, and lets the waiting one go out whole.
  wire.deliverMarker(id, membersId, Marker::abort);
  EXPECT_EQ(told(wire), whole());
}

TEST_F(CollectionResend, WithoutAStateHasNoPassAndNoMarkers) {
  rest();
  // The finished resend has dropped its state, so a pass has nothing to do and returns 0.
  // Serializing the collection directly then sends the four members without markers.
  EXPECT_EQ(adapter->handleAttrFlowOut(membersId), 0);
  adapter->kivInstantiateSerialize();
  EXPECT_THAT(told(wire), IsEmpty());
  EXPECT_TRUE(adapter->kivHandleBgpPeerClearResponseSerializeColl());
  EXPECT_THAT(told(wire), ElementsAre(set(0), set(1), set(2), set(3)));
}

TEST_F(CollectionResend, StartsAtOrBelowItsAttributeOnly) {
  for (Kiv::AttributeId const start : {0, membersId, membersId + 1, -1}) {
    EXPECT_EQ(adapter->flowOutIs(start)->hasDirtyAttributes(), start == 0 || start == membersId) << start;
  }
  wire.roomIs(0);
  EXPECT_EQ(adapter->handleAttrFlowOut(membersId + 1), 0);
  // A pass looks for work from the given attribute upwards: from one below it finds the members,
  // from one above it finds nothing.
  EXPECT_EQ(adapter->handleAttrFlowOut(membersId - 1), membersId);
  EXPECT_THAT(told(wire), IsEmpty());
}

TEST_F(CollectionResend, ReportsARecordThatFitsNoFrameOnceAndSendsTheOthers) {
  // The key alone is as long as the largest frame, so no record containing it can fit.
  Kiv::String const huge = std::string(Kiv::NboAttrLog::maxFrameBytes, 'x');
  dir->bgpPeerClearResponseIs(huge, true);
  EXPECT_EQ(rest(), whole());
  // Taking the errors out leaves the list empty, so the later checks see new ones only.
  EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr("attribute 258 exceeds")));
  // Outside a resend the failure reaches the caller as an exception instead of the wire's error
  // list.
  EXPECT_THROW(dir->bgpPeerClearResponseIs(huge, false), Kiv::AttrLogRecordException);

  // The peer never got it, so its removal has nothing to say, with room or without.
  wire.roomIs(0);
  dir->bgpPeerClearResponseDelAll();
  // Four removals are expected for five deleted members, as the oversized one was never sent.
  EXPECT_EQ(rest().size(), keys.size());
  EXPECT_THAT(wire.errors, IsEmpty());
  EXPECT_FALSE(adapter->flowOut());
  dir->bgpPeerClearResponseIs("d", true);
  EXPECT_THROW(dir->bgpPeerClearResponseIs(huge, true), Kiv::AttrLogRecordException);
  EXPECT_THAT(rest(), ElementsAre("+d"));
  EXPECT_NO_THROW(dir->bgpPeerClearResponseDelAll());
  EXPECT_THAT(rest(), ElementsAre("-d"));
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(CollectionResend, TakesTurnsWithThatOfAnotherEntity) {
  auto const other = clearResponseDirFactory("other");
  other->bgpPeerClearResponseIs("other", true);
  wire.roomIs(0);
  wire.end->publish(other);
  EXPECT_THAT(told(wire), ElementsAre("orphan", "resyncing"));
  EXPECT_THAT(step(), ElementsAre("begin", set(0)));
  // One member per pass lets the other entity have its turn before the first one has finished. The
  // first then resumes at member 1 without another begin.
  EXPECT_THAT(step(), ElementsAre("begin", "+other", "end"));
  EXPECT_THAT(rest(), ElementsAre(set(1), set(2), set(3), "end", "synced"));
}

}  // namespace

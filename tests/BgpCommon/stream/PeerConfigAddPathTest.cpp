// The add-path maps of a PeerConfig on the stream. They iterate as appAny, appEcmp, appBackup.
#include <support/Listener.h>

#include "PublishedPeer.h"

namespace {

using namespace Routing::Bgp;
using namespace Support;
using namespace testing;

// Equal arguments give equal elements, so a test can state what it expects by building the element
// again. The default limit of 2 differs from the 4, 5, 7 and 9 with which the tests mark a changed
// element.
AddPathSendConfig element(AddPathAppType app, U32 pathLimit = 2) {
  AddPathSendConfig config(app);
  config.enable = true;
  config.pathLimit = pathLimit;
  config.matchMap = "best";
  return config;
}

/// An outline in which an element or a removal also shows its key.
std::vector<std::string> keyed(std::vector<Record> records) {
  auto lines = outline(records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Markers keep the line that `outline` made, such as "begin 546", as there is no key to read
    // from them.
    if (records[i].id() == Kiv::NboAttrLog::LogAttr::transactionMarker) continue;
    // The body of an element starts with its key with or without a leading key, and that of a
    // removal is just the key. The names stand by numeric value, 0 any, 1 backup, 2 ecmp, which is
    // not the order of iteration. Another value makes at() throw.
    lines[i] += std::array{" any", " backup", " ecmp"}.at(Kiv::NboAttrLog::In(records[i].body).nextU32());
  }
  return lines;
}

/// The parameter says whether the connection is external.
class PeerAddPathRecord : public PublishedPeer, public WithParamInterface<bool> {
 protected:
  PeerAddPathRecord() : PublishedPeer({.external = GetParam()}) {}

  // The leading key is an argument of its own so that a test can let it disagree with the
  // element's key. An internal connection ignores it.
  static std::string body(AddPathAppType leadingKey, AddPathAppType app, U32 pathLimit) {
    return (GetParam() ? encoded(leadingKey) : "") + encoded(app, true, pathLimit, Kiv::String("best"));
  }
};
INSTANTIATE_TEST_SUITE_P(Connection, PeerAddPathRecord, Bool(),
                         [](auto const& external) { return external.param ? "External" : "Internal"; });

TEST_P(PeerAddPathRecord, ElementHasALeadingKeyOnlyWhenExternalAndARemovalAlways) {
  peer->apSendEvpnIs(element(appEcmp, 4));
  peer->apSendEvpnDel(appEcmp);
  // On an external connection ecmp stands twice in the element's record, on an internal one once.
  // The removal is the same for both.
  EXPECT_THAT(wire.sent(),
              ElementsAre(record(apSendEvpn, body(appEcmp, appEcmp, 4)), record(-apSendEvpn, encoded(appEcmp))));
}

TEST_P(PeerAddPathRecord, ElementIsStoredUnderItsOwnKeyAndNotSentBack) {
  Listener listener(peer);
  // On an external connection the leading key says backup and the element says ecmp; the element's
  // own key decides where it is stored.
  deliver(apSendEvpn, body(appBackup, appEcmp, 4));
  EXPECT_EQ(peer->apSendEvpn(appEcmp), element(appEcmp, 4));
  // Nothing is stored under backup, so this removal changes nothing. The listener hears two
  // events: the element, and the removal of ecmp.
  deliver(-apSendEvpn, encoded(appBackup));
  deliver(-apSendEvpn, encoded(appEcmp));
  EXPECT_FALSE(peer->apSendEvpnHas(appEcmp));
  EXPECT_THAT(listener.heard(), SizeIs(2));
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_P(PeerAddPathRecord, RecordHandedInIsAnsweredWithThePresentStateOfItsKey) {
  peer->apSendIs(element(appEcmp, 4));
  // Drops the record of the change above, so that only the answers are left to compare.
  wire.sent();
  // The sign of the record does not decide the answer. The removal is answered with an element
  // because ecmp is present, and the element for backup with a removal because backup is absent.
  // The limit of 9 is not stored.
  ask(-apSend, encoded(appEcmp));
  ask(apSend, body(appEcmp, appBackup, 9));
  EXPECT_THAT(wire.sent(),
              ElementsAre(record(apSend, body(appEcmp, appEcmp, 4)), record(-apSend, encoded(appBackup))));
}

/// `apSend` holds all three keys, and the output has no room.
class PeerAddPathStream : public PublishedPeer {
 protected:
  PeerAddPathStream() {
    for (AddPathAppType const app : {appAny, appBackup, appEcmp}) peer->apSendIs(element(app));
    sentSoFar();
  }

  /// Leaves nothing owed but the walk of `apSend`.
  void oweWalk() {
    // A state that starts past the last attribute owes nothing, so the bit cleared below is the
    // whole debt. That bit says that the map is in sync, which is why false makes its walk due.
    adapter->demuxer()->createFlowOut(*adapter, Adapter::FlowOut::pastLastAttribute);
    adapter->flowOut()->kivDirtyBitSet0().kivApSendHasSyncedIs(false);
  }

  // Asks for the keys in the map's order, so the result can be compared with ElementsAre.
  std::vector<AddPathAppType> keys() const {
    std::vector<AddPathAppType> present;
    for (AddPathAppType const app : {appAny, appEcmp, appBackup}) {
      if (peer->apSendHas(app)) present.push_back(app);
    }
    return present;
  }
};

TEST_F(PeerAddPathStream, HeldBackKeysGoOutOnceInMapOrderAsTheyThenStand) {
  peer->apSendEvpnIs(element(appAny));
  // Keys are marked, not changes. backup is changed and then removed and ends as one removal; ecmp
  // is removed and then set and ends as one element with limit 7.
  peer->apSendIs(element(appBackup, 5));
  peer->apSendDel(appBackup);
  peer->apSendDel(appEcmp);
  peer->apSendIs(element(appEcmp, 7));
  // The room goes to ecmp, which comes before backup in the map. The pass returns `apSend` because
  // backup is still owed there.
  EXPECT_EQ(pass(0, roomForOne), apSend);
  EXPECT_THAT(sentSoFar(), ElementsAre(record(apSend, encoded(element(appEcmp, 7)))));
  EXPECT_THAT(keyed(sentInTheEnd()), ElementsAre("-546 backup", "550 any"));
}

TEST_F(PeerAddPathStream, PausedWalkGoesOnWithoutASecondBeginAndSeesChangesOnBothSidesOfItsBookmark) {
  oweWalk();
  EXPECT_THAT(keyed(sentWith(roomForOne)), ElementsAre("begin 546", "546 any"));
  // The walk has sent any. Now any changes behind it, ecmp, the next key, goes away, and backup
  // changes ahead of it. So backup goes out once, within the walk, while any and ecmp are owed as
  // single keys after the end marker.
  peer->apSendIs(element(appAny, 5));
  peer->apSendDel(appEcmp);
  peer->apSendIs(element(appBackup, 5));
  EXPECT_EQ(pass(apSend, roomForOne), apSend);
  EXPECT_THAT(keyed(sentSoFar()), ElementsAre("546 backup", "end 546"));
  EXPECT_THAT(keyed(sentInTheEnd()), ElementsAre("546 any", "-546 ecmp"));
}

TEST_F(PeerAddPathStream, BookmarkOnKeyZeroBelongsToItsMapAlone) {
  // Both maps hold any, whose key is 0. If a bookmark were known by its key alone, the walk of 546
  // would seem to have begun already and would lose its begin marker.
  peer->apSendEvpnIs(element(appAny));
  oweWalk();
  adapter->flowOut()->kivDirtyBitSet0().kivApSendEvpnHasSyncedIs(false);
  // No room for the first member, so the walk pauses at it.
  EXPECT_EQ(pass(apSendEvpn, 0), apSendEvpn);
  EXPECT_THAT(keyed(sentInTheEnd()), ElementsAre("begin 550", "550 any", "end 550", "begin 546", "546 any",
                                                 "546 ecmp", "546 backup", "end 546"));
}

TEST_F(PeerAddPathStream, WalkWhoseBookmarkIsFreedBeginsAgain) {
  oweWalk();
  sentWith(roomForOne);
  // Freeing drops the bookmark but leaves the walk due. With no place to go on from, the next pass
  // repeats the begin marker and the first member.
  adapter->freeResyncState(adapter->flowOut());
  EXPECT_THAT(keyed(sentWith(roomForOne)), ElementsAre("begin 546", "546 any"));
}

TEST_F(PeerAddPathStream, SkipWalkBitLeavesOnlyTheEndMarkerAndTheDirtyKeys) {
  oweWalk();
  // The bit leaves out the begin marker and the members. The removal of ecmp has a mark apart from
  // the walk, so it still goes out, after the end marker.
  adapter->flowOut()->kivDataBitsIs(Adapter::FlowOut::skipWalk);
  peer->apSendDel(appEcmp);
  EXPECT_THAT(keyed(sentInTheEnd()), ElementsAre("end 546", "-546 ecmp"));
}

TEST_F(PeerAddPathStream, WithoutFlowOutStateTheWholeMapGoesOutWithoutMarkers) {
  wire.roomIs(std::nullopt);
  EXPECT_TRUE(adapter->kivHandleApSendSerializeColl());
  EXPECT_THAT(keyed(wire.sent()), ElementsAre("546 any", "546 ecmp", "546 backup"));
}

TEST_F(PeerAddPathStream, CalledOnItsOwnWhileTheStateServesAnotherAttributeItSaysDoneOnlyWhenItIs) {
  // Points the state at weight, so the call cannot rely on it standing at `apSend`. The state is
  // used before the call, so something must be owed each time.
  auto const callOnItsOwn = [&](std::optional<std::size_t> room) {
    adapter->flowOut()->attrIdIs(weight);
    wire.roomIs(room);
    bool const done = adapter->kivHandleApSendSerializeColl();
    EXPECT_EQ(done, !adapter->flowOut() || !adapter->flowOut()->hasDirtyAttributes());
    return done;
  };
  oweWalk();
  EXPECT_FALSE(callOnItsOwn(0));
  EXPECT_TRUE(callOnItsOwn(std::nullopt));
  EXPECT_THAT(keyed(sentSoFar()), ElementsAre("begin 546", "546 any", "546 ecmp", "546 backup", "end 546"));

  // In sync, with a key held back.
  peer->apSendDel(appEcmp);
  EXPECT_TRUE(callOnItsOwn(std::nullopt));
  EXPECT_THAT(keyed(sentSoFar()), ElementsAre("-546 ecmp"));
}

TEST_F(PeerAddPathStream, WithoutRoomOrOutputItSaysDoneOnlyWhenNothingIsOwed) {
  // With neither a state nor room the map cannot go out, so the call says not done and leaves the
  // three members owed.
  ASSERT_FALSE(adapter->flowOut());
  EXPECT_FALSE(adapter->kivHandleApSendSerializeColl());
  EXPECT_THAT(keyed(sentInTheEnd()), ElementsAre("546 any", "546 ecmp", "546 backup"));

  // With output disabled the result follows the debt alone: true while there is no state, false
  // once a walk is due.
  adapter->flagIs(Flags::outputEnabled, false);
  EXPECT_TRUE(adapter->kivHandleApSendSerializeColl());
  oweWalk();
  EXPECT_FALSE(adapter->kivHandleApSendSerializeColl());
  EXPECT_THAT(sentInTheEnd(), IsEmpty());
}

TEST_F(PeerAddPathStream, EndMarkerSilentlyRemovesWhatItsMapDidNotGetAgain) {
  wire.roomIs(std::nullopt);
  peer->apSendEvpnIs(element(appAny));
  wire.sent();
  // Begin marks the three members as unconfirmed, and an element that arrives takes the mark off
  // its key.
  deliver(apSend, Marker::begin);
  // An unchanged element confirms its member as well.
  deliver(apSend, encoded(element(appEcmp)));
  // The end of another map leaves the marks of `apSend` alone.
  deliver(apSendEvpn, Marker::end);
  EXPECT_THAT(keys(), SizeIs(3));

  deliver(apSend, Marker::end);
  EXPECT_THAT(keys(), ElementsAre(appEcmp));
  EXPECT_TRUE(peer->apSendEvpnHas(appAny));
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(PeerAddPathStream, AbortAndUnknownMarkersRemoveNothingAndKeepTheMarks) {
  deliver(apSend, Marker::begin);
  // An unknown marker leaves the map bound, whereas the abort below unbinds it.
  deliver(apSend, Marker(7));
  EXPECT_TRUE(adapter->handlingFlowInFor(apSend));
  deliver(apSend, Marker::abort);
  EXPECT_FALSE(adapter->handlingFlowInFor(apSend));
  EXPECT_THAT(keys(), SizeIs(3));

  // No second begin has come, but the marks of the first are still there, so this end removes the
  // three members.
  deliver(apSend, Marker::end);
  EXPECT_THAT(keys(), IsEmpty());
  EXPECT_THAT(sentInTheEnd(), IsEmpty());
}

TEST_F(PeerAddPathStream, StringsBetweenAMapsMarkersLeaveItBoundUntilItsEnd) {
  deliver(apSend, Marker::begin);
  deliver(apSendEvpn, Marker::begin);
  deliver(description, encoded(0u, false, Kiv::String("te")));
  EXPECT_TRUE(adapter->handlingFlowInFor(description));
  deliver(description, encoded(2u, true, Kiv::String("xt")));
  deliver(description, encoded(0u, true, Kiv::String("whole")));
  // The string before it was complete, so there is no open transfer that offset 9 could continue.
  deliver(description, encoded(9u, true, Kiv::String("stray")));
  EXPECT_THAT(errors(), ElementsAre("a chunk does not continue its string"));
  EXPECT_EQ(peer->description(), "whole");
  EXPECT_FALSE(adapter->handlingFlowInFor(description));
  EXPECT_TRUE(adapter->handlingFlowInFor(apSend));

  // As a hook would, during the rest of the resend.
  peer->apSendDel(appEcmp);
  deliver(apSend, Marker::end);
  EXPECT_FALSE(adapter->handlingFlowInFor(apSend));
  EXPECT_THAT(keys(), IsEmpty());
  EXPECT_THAT(sentInTheEnd(), IsEmpty());
}

TEST_F(PeerAddPathStream, ASyncModeBindsTheFirstMapUntilThePeersOwnBeginNamesTheOneItResends) {
  using SyncMode = Adapter::SyncMode;
  // This mode names no map, so the first one is bound for the time being. That binding gives way
  // to a begin marker, while one made by a begin marker does not give way to the next.
  deliver(Kiv::NboAttrLog::LogAttr::syncMode, encoded(SyncMode::resyncing));
  EXPECT_TRUE(adapter->handlingFlowInFor(apSend));

  deliver(apSendEvpn, Marker::begin);
  EXPECT_FALSE(adapter->handlingFlowInFor(apSend));
  EXPECT_TRUE(adapter->handlingFlowInFor(apSendEvpn));
  // As a hook would, during the rest of the resend.
  peer->apSendEvpnIs(element(appBackup, 7));
  EXPECT_THAT(wire.sent(), IsEmpty());

  // Of two begins of its own that overlap, the first holds.
  deliver(apSend, Marker::begin);
  EXPECT_TRUE(adapter->handlingFlowInFor(apSendEvpn));
  EXPECT_FALSE(adapter->handlingFlowInFor(apSend));
  deliver(apSendEvpn, Marker::end);
  deliver(Kiv::NboAttrLog::LogAttr::syncMode, encoded(SyncMode::synced));
  EXPECT_FALSE(adapter->handlingFlowInFor(apSend));
  EXPECT_FALSE(adapter->handlingFlowInFor(apSendEvpn));
  EXPECT_THAT(errors(), IsEmpty());
}

TEST_F(PeerAddPathStream, HookThatThrowsNeitherLosesAResentMemberNorStopsTheSweep) {
  Listener const failing(peer, [](auto const&) { throw std::runtime_error("hook"); });
  deliver(apSend, Marker::begin);
  // The limit of 9 makes this a change, so the hook runs and throws. The element is stored and
  // confirmed all the same.
  deliver(apSend, encoded(element(appEcmp, 9)));
  deliver(apSend, Marker::end);
  // One error comes from the element and one from the end marker. The sweep removes both any and
  // backup, and their two exceptions surface as a single error.
  EXPECT_THAT(errors(), ElementsAre("hook", "hook"));
  EXPECT_THAT(keys(), ElementsAre(appEcmp));
  EXPECT_FALSE(adapter->handlingFlowInFor(apSend));
}

TEST_F(PeerAddPathStream, OnlyThePeersSyncModesMarkAndSweepAllMaps) {
  using SyncMode = Adapter::SyncMode;
  peer->apSendVpnV6Is(element(appAny));
  sentInTheEnd();
  // Set on this end, the mode marks no members, so synced finds nothing to remove.
  adapter->syncModeIs(SyncMode::resyncing);
  adapter->syncModeIs(SyncMode::synced);
  EXPECT_THAT(keys(), SizeIs(3));

  // Delivered by the peer, the two modes work as begin and end for the maps together. Only backup
  // is resent, so any and ecmp go from `apSend` and any goes from `apSendVpnV6`.
  deliver(Kiv::NboAttrLog::LogAttr::syncMode, encoded(SyncMode::resyncing));
  deliver(apSend, encoded(element(appBackup)));
  deliver(Kiv::NboAttrLog::LogAttr::syncMode, encoded(SyncMode::synced));
  EXPECT_THAT(keys(), ElementsAre(appBackup));
  EXPECT_FALSE(peer->apSendVpnV6Has(appAny));
  EXPECT_THAT(sentInTheEnd(), IsEmpty());
}

}  // namespace

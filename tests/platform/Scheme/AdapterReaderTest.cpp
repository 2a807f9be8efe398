// Reading and sweeping a collection of values.
#include <gmock/gmock.h>
#include <support/Directories.h>
#include <support/Listener.h>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::Kiv_BitSet;
using SyncMode = Kiv::StreamAdapter::SyncMode;
using testing::ElementsAre;
using testing::IsEmpty;

// Every test starts with a, b and c set to true through the peer's records, so whatever a test
// finds on the wire was caused by its own steps.
struct ElementReader : testing::Test, Received<ClearResponseDir> {
  ElementReader() {
    for (char const* const key : {"a", "b", "c"}) set(key, true);
  }

  Keys keys() const { return keysOf(dir->bgpPeerClearResponse()); }
};

using ElementSweep = ElementReader;

TEST_F(ElementReader, EchoesNothingButSendsWhatAHookDoes) {
  // The hook deletes "request" on whatever it hears. While that key is absent the deletion sends
  // no record, which is why the wire is still empty after the first four records.
  Listener const consumer(dir, [&](auto const&) { dir->bgpPeerClearResponseDel("request"); });
  set("a", false);
  set("b", true);
  remove("c");
  remove("absent");
  EXPECT_THAT(told(wire), IsEmpty());
  // False is a stored value and not an absence: "a" reads false here, yet it is still among the
  // keys below.
  EXPECT_FALSE(dir->bgpPeerClearResponse("a"));

  set("request", true);
  EXPECT_THAT(told(wire), ElementsAre("-request"));
  EXPECT_EQ(keys(), (Keys{"a", "b"}));
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ElementReader, AnswersARecordThatIsHandedIn) {
  // With this flag the adapter refuses the peer's changes and answers each with its own state:
  // "-new" because the directory has no such member, "+a" because it still has that one.
  adapter->flagIs(Kiv_BitSet::remoteReadOnly, true);
  std::string addition = encoded(Kiv::String("new"), true);
  std::string removal = encoded(Kiv::String("a"));
  adapter->handleAttrDeserialization(membersId, {}, 0, Kiv::allocate<Kiv::NboAttrLog::In>(addition));
  // A negative attribute id marks a removal, so this record carries the key alone, without a
  // value.
  adapter->handleAttrDeserialization(-membersId, {}, 0, Kiv::allocate<Kiv::NboAttrLog::In>(removal));
  EXPECT_THAT(told(wire), ElementsAre("-new", "+a"));
  EXPECT_EQ(keys(), (Keys{"a", "b", "c"}));
}

TEST_F(ElementReader, ChangesNothingForARecordThatItCannotApply) {
  // Setting the flag by hand makes the adapter look busy, so the removal of "a" is reported as an
  // error and dropped.
  adapter->flagIs(Kiv_BitSet::active, true);
  remove("a");
  adapter->flagIs(Kiv_BitSet::active, false);
  wire.deliver({id, membersId}, encoded(Kiv::String("without a value")));
  // The record for attribute 130 is ignored without an error, so only two errors are expected and
  // the name stays "dir".
  wire.deliver({id, 130}, encoded(Kiv::String("another name")));
  EXPECT_THAT(wire.errors, ElementsAre("entity reactor is already active", "the record is truncated"));
  EXPECT_EQ(keys(), (Keys{"a", "b", "c"}));
  EXPECT_EQ(dir->name(), "dir");

  // A local change still goes out, so the failed records have not left the adapter muted.
  dir->bgpPeerClearResponseDel("a");
  EXPECT_THAT(told(wire), ElementsAre("-a"));
}

TEST_F(ElementSweep, RemovesExactlyWhatWasNotSentAgain) {
  Listener listener(dir);
  marker(Marker::begin);
  set("a", true);
  set("b", false);
  set("d", true);
  marker(Marker::end);
  // "a" came again with the same value and is not heard. "b" changed and "d" is new, while "c" is
  // heard last because only the end marker removes it.
  EXPECT_THAT(listener.heard(),
              ElementsAre("bgpPeerClearResponse['b']", "bgpPeerClearResponse['d']", "bgpPeerClearResponse['c']"));
  EXPECT_EQ(keys(), (Keys{"a", "b", "d"}));
  EXPECT_THAT(told(wire), IsEmpty());
}

TEST_F(ElementSweep, MutesLocalChangesFromBeginToAbortAndKeepsTheMarks) {
  marker(Marker::begin);
  // This end belongs to another attribute, so it must not finish the sweep.
  wire.deliverMarker(id, membersId + 1, Marker::end);
  dir->bgpPeerClearResponseIs("muted", true);
  marker(Marker::abort);
  dir->bgpPeerClearResponseIs("heard", true);
  EXPECT_THAT(told(wire), ElementsAre("+heard"));
  EXPECT_EQ(keys().size(), 5u);

  // The abort left a, b and c marked, so this end removes them without a new begin. The two
  // members added locally were never marked and stay.
  marker(Marker::end);
  EXPECT_EQ(keys(), (Keys{"muted", "heard"}));
}

TEST_F(ElementSweep, OpensNoFlowWhileSuppressed) {
  adapter->flagIs(Kiv_BitSet::suppressed, true);
  marker(Marker::begin);
  EXPECT_FALSE(adapter->handlingFlowInFor(membersId));
  marker(Marker::end);
  // Suppression stops the flow from opening but not the sweep: nothing was sent again, so all
  // three members go.
  EXPECT_THAT(keys(), IsEmpty());
}

TEST_F(ElementSweep, CopesWithHooksThatRemoveAndRestoreMembers) {
  marker(Marker::begin);
  {
    Listener const consumer(dir, [&](auto const&) { dir->bgpPeerClearResponseDel("consumed"); });
    set("consumed", true);
  }
  // The first removal has the hook replace all three, so the sweep must leave the new ones alone.
  bool reacted = false;
  Listener const restorer(dir, [&](auto const&) {
    // The exchange returns the old value, so just the first call goes on. The deletions and
    // insertions below notify this same hook, which would otherwise call itself again and again.
    if (std::exchange(reacted, true)) return;
    dir->bgpPeerClearResponseDelAll();
    for (char const* const key : {"a", "b", "c"}) dir->bgpPeerClearResponseIs(key, false);
  });
  marker(Marker::end);
  EXPECT_EQ(keys(), (Keys{"a", "b", "c"}));
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ElementSweep, IsFinishedAlthoughEveryHookThrows) {
  {
    int count = 0;
    Listener const thrower(dir, [&](auto const&) { throw std::runtime_error(std::to_string(++count)); });
    marker(Marker::begin);
    set("b", false);
    marker(Marker::end);
  }
  // The change to "b" raises "1". The end removes both a and c although their hooks throw, but
  // adds just one more error.
  EXPECT_THAT(wire.errors, ElementsAre("1", "2"));
  EXPECT_EQ(keys(), Keys{"b"});
  dir->bgpPeerClearResponseDel("b");
  EXPECT_THAT(told(wire), ElementsAre("-b"));
}

TEST_F(ElementSweep, FollowsThePeersSyncModeButNotALocalOne) {
  // A mode set locally starts no sweep, so all three members survive the change back to synced.
  adapter->syncModeIs(SyncMode::resyncing);
  adapter->syncModeIs(SyncMode::synced);
  EXPECT_EQ(keys().size(), 3u);

  // Coming from the peer, the same two modes act as begin and end: "b" is sent between them and
  // stays, a and c are removed.
  wire.deliver({id, Kiv::NboAttrLog::LogAttr::syncMode}, encoded(SyncMode::resyncing));
  EXPECT_FALSE(wire.end->isSynced(dir));
  set("b", true);
  wire.deliver({id, Kiv::NboAttrLog::LogAttr::syncMode}, encoded(SyncMode::synced));
  EXPECT_TRUE(wire.end->isSynced(dir));
  EXPECT_EQ(keys(), Keys{"b"});
  EXPECT_THAT(told(wire), IsEmpty());
}

}  // namespace

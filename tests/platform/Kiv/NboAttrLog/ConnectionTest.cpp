/*
 * Tests connections that replicate entity trees between two ends. Most tests use `LogConnection`:
 * one end of a `MemoryPair` publishes `source`, the other receives into `replica`, and bytes move
 * when an end is polled or the link settles. The trees are then compared and the errors of both
 * ends checked. Tests of malformed or forbidden input deliver single records through a `Wire`
 * instead. Together they cover syncing, writes from both sides, access rights, orphans, failing
 * hooks, broken frames and loss of the peer.
 */
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Directories.h>
#include <support/Listener.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Kiv::NboAttrLog;
using namespace Routing::Bgp;
using namespace Support;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

PeerClearRequest const request = clearRequestFor("10.0.0.1");

/// A source with one request, a replica, and a link that collects the errors of both ends.
class LogConnection : public testing::Test {
 protected:
  LogConnection() { source->clearRequestDirIs("red")->bgpPeerClearRequestIs("1", request); }

  // `granted` is what the publishing end lets its peer do, `assumed` what the receiving end
  // believes it may do. They are separate so that a test can make them disagree. Each call builds
  // a new pair, so calling it again is a reconnection with the same trees.
  void connect(Access granted = Access::readOnly, Access assumed = Access::readOnly) {
    link = MemoryPair();
    for (auto const& end : {link.a, link.b}) {
      end->errorHandlerIs([this](std::exception const& error, std::string const& context) {
        errors.push_back(context + ": " + error.what());
      });
    }
    link.a->publish(source, granted);
    link.b->receive(replica, assumed);
  }

  void expectInStep() {
    link.settle();
    EXPECT_EQ(firstDifference(source, replica), "");
    EXPECT_THAT(errors, IsEmpty());
  }

  Kiv::Ptr<VrfClearRequestDir> source = vrfClearRequestDirFactory("clear");
  Kiv::Ptr<VrfClearRequestDir> replica = vrfClearRequestDirFactory("clear");
  Lines errors;
  MemoryPair link;
};

TEST_F(LogConnection, IsSyncedOnlyWhenTheWholeTreeHasArrivedEvenByteByByte) {
  connect();
  // One byte per read splits each length, header and body at every possible point.
  link.aToB->readLimitIs(1);
  link.a->poll();
  while (!link.b->isSynced(replica)) ASSERT_TRUE(link.b->poll());
  // Compared without settling first: the tree has to be complete at the very moment `isSynced`
  // turns true.
  EXPECT_EQ(firstDifference(source, replica), "");
  EXPECT_EQ(link.bToA->contents(), "");
}

TEST_F(LogConnection, IsNotSyncedWhileAChildOwesSomething) {
  connect();
  // Leaves too little room for the whole tree: `red` gets across, but what it contains is still
  // owed.
  link.a->out()->roomIs(Out::flowOutRoom);
  link.settle();
  ASSERT_TRUE(replica->clearRequestDir("red"));
  // Being synced covers the children too, so the root must not claim it while `red` is incomplete.
  EXPECT_FALSE(link.a->isSynced(source));
  EXPECT_FALSE(link.b->isSynced(replica));

  link.a->out()->roomIs(std::nullopt);
  EXPECT_TRUE(link.a->wantsWrite());
  expectInStep();
  EXPECT_TRUE(link.a->isSynced(source));
  EXPECT_TRUE(link.b->isSynced(replica));
  EXPECT_FALSE(link.a->wantsWrite());
}

TEST_F(LogConnection, DeliversNothingFromInsideAWriter) {
  connect(Access::writable, Access::writable);
  link.settle();
  replica->clearRequestDirIs("blue");
  // Puts `blue` on its way to the source, whose end is not polled yet.
  link.b->poll();
  source->clearRequestDirIs("green");
  // The record for `blue` may already wait at this end, but storing `green` must not read it.
  // Otherwise a plain setter could change other entities under its caller.
  EXPECT_FALSE(source->clearRequestDir("blue"));
  EXPECT_FALSE(replica->clearRequestDir("green"));
  expectInStep();
}

TEST_F(LogConnection, KeepsApartTheEntitiesThatBothEndsAnnounce) {
  // Has the same name as `source` but another type, and travels the opposite way over the same
  // link.
  auto const answers = clearResponseDirFactory("clear");
  auto const answersReplica = clearResponseDirFactory("clear");
  connect(Access::writable, Access::writable);
  link.b->publish(answers);
  link.a->receive(answersReplica);
  link.settle();

  // Both ends now announce a new entity before hearing of the other's, so their ids must not
  // clash. The writes further down then go to the entity that the other end created.
  replica->clearRequestDirIs("blue")->bgpPeerClearRequestIs("2", request);
  source->clearRequestDirIs("green")->bgpPeerClearRequestIs("3", request);
  answers->bgpPeerClearResponseIs("1", true);
  link.settle();
  source->clearRequestDir("blue")->bgpPeerClearRequestIs("4", request);
  replica->clearRequestDir("green")->bgpPeerClearRequestDel("3");
  expectInStep();
  EXPECT_EQ(keysOf(replica->clearRequestDir("blue")->bgpPeerClearRequest()), (Keys{"2", "4"}));
  EXPECT_TRUE(source->clearRequestDir("green")->bgpPeerClearRequest().empty());
  EXPECT_TRUE(answersReplica->bgpPeerClearResponse("1"));
}

TEST_F(LogConnection, BringsAStaleReplicaUpToDateInPlace) {
  source->clearRequestDirIs("blue");
  source->clearRequestDir("red")->bgpPeerClearRequestIs("2", request);
  connect();
  link.settle();
  auto const red = replica->clearRequestDir("red");

  // The changes that follow are made while no link exists, so the replica can learn of them only
  // from the next sync.
  link.a->close();
  source->clearRequestDirDel("blue");
  source->clearRequestDir("red")->bgpPeerClearRequestDel("2");
  // Attached after the first sync, so these listeners hear only what the second one changes.
  Listener ofDirectory(replica);
  Listener ofRed(red);
  connect();
  expectInStep();
  // The handle from before must still be the replica's entity: a resync updates it and does not
  // build a new one.
  EXPECT_EQ(replica->clearRequestDir("red"), red);
  // Just the two removals are reported. `red` and request "1" are sent again but have not changed,
  // so no hook runs for them.
  EXPECT_THAT(ofDirectory.heard(), ElementsAre("clearRequestDir['blue']"));
  EXPECT_THAT(ofRed.heard(), ElementsAre("bgpPeerClearRequest['2']"));
}

TEST_F(LogConnection, PassesOnWhatAReadOnlyReplicaReceives) {
  auto const third = vrfClearRequestDirFactory("clear");
  MemoryPair const onward;
  // The replica is read-only for its own users, but what it receives must still go on to the third
  // tree.
  onward.a->publish(replica);
  onward.b->receive(third);
  connect();
  expectInStep();
  // Deletes and recreates `red` under the same name before anything is sent, so the receivers must
  // end with the new entity and not keep request "1".
  source->clearRequestDirDel("red");
  source->clearRequestDirIs("red")->bgpPeerClearRequestIs("2", request);
  expectInStep();
  onward.settle();
  EXPECT_EQ(firstDifference(source, third), "");
}

TEST_F(LogConnection, RefusesToSendFromAReadOnlyReplicaAfterTheStore) {
  // The source would accept writes, so the refusals below come from the replica's own end.
  connect(Access::writable, Access::readOnly);
  link.settle();
  auto const red = replica->clearRequestDir("red");
  EXPECT_EQ(raised<Kiv::ReadOnlyException>([&] { red->bgpPeerClearRequestDel("1"); }),
            "bgpPeerClearRequest of /clear/red is read-only");
  EXPECT_EQ(raised<Kiv::ReadOnlyException>([&] { replica->clearRequestDirIs("blue"); }),
            "clearRequestDir of /clear is read-only");
  // The exception comes after the local store: the deletion and `blue` have both taken effect
  // here, though nothing is queued for the peer. A caller that catches it has a replica that
  // differs from its source.
  EXPECT_TRUE(red->bgpPeerClearRequest().empty());
  EXPECT_TRUE(replica->clearRequestDir("blue"));
  EXPECT_FALSE(link.b->wantsWrite());
}

TEST(LogConnectionAccess, RefusesEveryKindOfWriteFromAReadOnlyPeer) {
  auto const dir = vrfClearRequestDirFactory("clear");
  auto const red = dir->clearRequestDirIs("red");
  red->bgpPeerClearRequestIs("1", request);
  Wire wire({.peerName = "tool"});
  wire.end->publish(dir, Access::readOnly);
  // Takes away what publishing wrote, so that `told` at the end sees only the deletions made after
  // the refused writes.
  wire.sent();

  using SyncMode = Kiv::StreamAdapter::SyncMode;
  // Covers insertion, deletion (a negative attribute), transaction markers, sync modes and a
  // deletion inside an envelope. Each must be refused before it has any effect, whichever entity
  // it names.
  std::pair<Kiv::AttributeId, std::string> const writes[] = {
      {membersId, encoded(Kiv::String("1"), wire.newId())},
      {-membersId, encoded(Kiv::String("1"))},
      {-membersId, encoded(Kiv::String("red"))},
      {LogAttr::transactionMarker, encoded(membersId, Marker::begin, 0u)},
      {LogAttr::transactionMarker, encoded(membersId, Marker::end, 0u)},
      {LogAttr::syncMode, encoded(SyncMode::resyncing)},
      {LogAttr::syncMode, encoded(SyncMode::synced)},
      {-LogAttr::envelope, encoded(Kiv::U16(8), Kiv::U16(0), -membersId, Kiv::String("red"))},
  };
  for (Kiv::Ptr<Kiv::Entity> const& target : std::initializer_list<Kiv::Ptr<Kiv::Entity>>{dir, red}) {
    for (auto const& [attribute, body] : writes) wire.deliver({wire.idOf(target), attribute}, body);
    // Empties the list for the next target and expects exactly one error for each write.
    EXPECT_EQ(std::exchange(wire.errors, {}),
              Lines(std::size(writes),
                    "write-update from readonly proxy: " + target->fullName().stdString() + " peerName: tool"));
  }
  EXPECT_EQ(keysOf(dir->clearRequestDir()), Keys{"red"});
  EXPECT_EQ(keysOf(red->bgpPeerClearRequest()), Keys{"1"});

  // The refused records must not have upset the sender: real deletions still go out, each once.
  red->bgpPeerClearRequestDel("1");
  dir->clearRequestDirDel("red");
  EXPECT_THAT(told(wire), ElementsAre("-1", "-red"));
}

TEST_F(LogConnection, MatchesOrphansByTypeAndArgumentsAndHandsOutTheRestWhileEmpty) {
  auto const otherName = vrfClearRequestDirFactory("other");
  auto const otherType = clearResponseDirFactory("clear");
  otherName->clearRequestDirIs("blue");
  otherType->bgpPeerClearResponseIs("1", true);
  // `source` finds `replica` by type and name. The other two roots match it in only one of these
  // and wait as orphans, since no one has asked for them yet.
  connect();
  link.a->publish(otherName);
  link.a->publish(otherType);

  std::vector<Kiv::Ptr<Kiv::Entity>> handed;
  link.b->receiveAny([&](Kiv::Ptr<Kiv::Entity> const& fresh) {
    // The entity is handed over before its contents are filled in, so the taker can attach hooks
    // and miss nothing.
    EXPECT_THAT(fresh->children(), IsEmpty());
    handed.push_back(fresh);
  });
  expectInStep();
  // Publishing the same root again must not hand out a second entity, hence still two below.
  link.a->publish(otherName);
  expectInStep();
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(firstDifference(otherName, handed[0]), "");
  EXPECT_EQ(firstDifference(otherType, handed[1]), "");
  EXPECT_THROW(Kiv::dynamicCast<ClearResponseDir>(handed[1])->bgpPeerClearResponseDel("1"), Kiv::ReadOnlyException);
}

TEST_F(LogConnection, ReportsAnOrphanThatNobodyWantsOnceAndDropsItsRecords) {
  auto const unwanted = clearResponseDirFactory("answers");
  // Gives the orphan a record of its own, which must be dropped without a second error.
  unwanted->bgpPeerClearResponseIs("1", true);
  connect();
  link.a->publish(unwanted);
  link.settle();
  EXPECT_THAT(errors, ElementsAre(HasSubstr("ClearResponseDir /answers, for which there is no replica")));
  EXPECT_EQ(firstDifference(source, replica), "");
}

TEST(LogConnectionOrphan, IsRefusedWhenMalformed) {
  auto const orphan = [](char const* type, Kiv::EntityId id) {
    using Kiv::U8;
    // A well-formed body has three sections, each led by its number: type, name and id. The cases
    // below spoil one thing each. `substr(1)` cuts off the first section number, and `substr(0,
    // 10)` ends in the middle of the body.
    return encoded(U8(1), TypeId{type}, U8(3), Kiv::String("dir"), U8(4), id);
  };
  char const* const known = ClearResponseDir::_kivType.name;
  std::pair<std::string, char const*> const cases[] = {
      {orphan("Unheard::Of", Kiv::EntityId::of(2)), "no known entity type"},
      {orphan(PeerClearRequest::_kivType.name, Kiv::EntityId::of(2)), "no known entity type"},
      {orphan(known, Kiv::EntityId::of(0)), "never assigned"},
      {orphan(known, Kiv::EntityId::of(3)), "never assigned"},
      {orphan(known, Kiv::EntityId::of(2)).substr(1), "lacks a section"},
      {orphan(known, Kiv::EntityId::of(2)).substr(0, 10), "truncated"},
  };
  for (auto const& [body, message] : cases) {
    Wire wire;
    wire.end->receiveAny([](auto const&) { ADD_FAILURE(); });
    wire.deliver({orphanEntityId, LogAttr::orphan}, body);
    EXPECT_THAT(wire.errors, ElementsAre(HasSubstr(message)));
    // A bad orphan costs only its own record, unlike a bad frame length, which closes the
    // connection.
    EXPECT_TRUE(wire.end->isOpen());
  }
}

TEST_F(LogConnection, ReportsAFailedRecordWithItsPlaceAndReadsTheNext) {
  connect();
  link.settle();
  // Throws when the deletion reaches the replica, so that the record fails inside a hook and not
  // in the decoder.
  Listener const thrower(replica->clearRequestDir("red"), [](auto const&) { throw std::runtime_error("no"); });
  source->clearRequestDir("red")->bgpPeerClearRequestDel("1");
  source->clearRequestDirIs("blue");
  link.settle();
  EXPECT_THAT(errors, ElementsAre("receiving bgpPeerClearRequest of /clear/red: no"));
  // The deletion was stored although its hook threw, and `blue`, sent after it, arrived as well.
  EXPECT_EQ(firstDifference(source, replica), "");
}

TEST_F(LogConnection, WithoutAHandlerFinishesTheRoundAndThrowsTheFirstError) {
  connect();
  link.settle();
  link.b->errorHandlerIs({});
  // Throws the text of the change, so that the message tells which of the failures was raised.
  Listener const thrower(replica, [](std::string const& change) { throw std::runtime_error(change); });
  source->clearRequestDirIs("blue");
  source->clearRequestDirIs("green")->bgpPeerClearRequestIs("2", request);
  link.a->poll();
  // Both `blue` and `green` fail in this one round, and the earlier is thrown once the round is
  // over.
  EXPECT_EQ(raised<std::runtime_error>([&] { link.b->poll(); }), "clearRequestDir['blue']");
  EXPECT_EQ(firstDifference(source, replica), "");
  EXPECT_NO_THROW(link.b->poll());
}

TEST_F(LogConnection, ClosesOnAnImpossibleFrameLength) {
  // The shortest valid frame is a bare header, so one byte less is impossible, as is one more than
  // the maximum. After such a length the start of the next frame is unknown, and the link cannot
  // go on.
  for (Kiv::U32 const length : {Kiv::U32(headerBytes - 1), Kiv::U32(maxFrameBytes + 1), 0xffffffffu}) {
    connect();
    // Sends the whole tree ahead of the bad length. It must still be applied, as the comparison at
    // the end shows.
    link.a->poll();
    link.aToB->inject(encoded(length));
    link.settle();
    EXPECT_THAT(std::exchange(errors, {}),
                ElementsAre("framing: a frame claims " + std::to_string(length) + " bytes"));
    EXPECT_FALSE(link.b->isOpen());
    EXPECT_EQ(firstDifference(source, replica), "");
  }
}

TEST_F(LogConnection, AppliesWhatALostPeerHadSentAndThenFreesItsAdapters) {
  std::size_t const adaptersBefore = Kiv::StreamAdapter::kivAllocTrackTypeInfo_.live();
  connect();
  link.a->poll();
  // Closed before the other end has read anything, so the tree is still in transit.
  link.a->close();
  link.settle();
  EXPECT_FALSE(link.b->isOpen());
  expectInStep();
  // `link.b` itself still exists here: the adapters go when the peer is lost, not when the
  // connection is destroyed.
  EXPECT_EQ(Kiv::StreamAdapter::kivAllocTrackTypeInfo_.live(), adaptersBefore);

  // The replica was read-only while connected. With its adapter gone it is an ordinary entity that
  // can be written.
  EXPECT_NO_THROW(replica->clearRequestDirDel("red"));
  EXPECT_THROW(link.b->publish(replica), Kiv::InternalException);
  EXPECT_THROW(link.b->receive(replica), Kiv::InternalException);
}

TEST_F(LogConnection, MayBePolledClosedAndDroppedByAHookThatItRuns) {
  source->clearRequestDirIs("blue");
  connect();
  // The hook clears `link.b`, so the outer call needs a pointer of its own.
  Connection* const receiver = link.b.get();
  Listener listener(replica, [&](auto const&) {
    // A poll from inside a running one must do nothing and say so, or records would be handled out
    // of order.
    EXPECT_FALSE(receiver->poll());
    receiver->close();
    // Drops the fixture's handle while `poll` is still running, so the connection must keep itself
    // alive until that call returns.
    link.b = nullptr;
  });
  link.a->poll();
  receiver->poll();
  // Two directories were sent, but closing in the first hook keeps the second from being applied.
  EXPECT_EQ(listener.heard().size(), 1u);
  EXPECT_THAT(errors, IsEmpty());
}

TEST(LogConnectionFrames, CarryARecordOfTheLargestSizeAndSkipWhatIsNotRead) {
  Received<ClearResponseDir> replica;
  std::string body = encoded(Kiv::String("padded"), true);
  // Pads the body to the largest size that fits a frame. The reader takes its key and value and
  // must ignore the rest.
  body.resize(maxFrameBytes - headerBytes, '\xff');
  replica.wire.deliver({replica.id, membersId}, body);
  replica.wire.deliver({replica.id, 999}, "an attribute of a newer peer");
  replica.wire.deliver({replica.wire.newId(), membersId}, encoded(Kiv::String("of an unknown entity"), true));
  // Arrives correctly only if the reader skipped the unknown attribute and the unknown entity by
  // exactly their length.
  replica.set("next", true);
  EXPECT_EQ(keysOf(replica.dir->bgpPeerClearResponse()), (Keys{"padded", "next"}));
  EXPECT_THAT(replica.wire.errors, IsEmpty());
}

}  // namespace

// The strings of a PeerConfig, which travel in chunks.
#include <support/Listener.h>

#include "PublishedPeer.h"

namespace {

using namespace Routing::Bgp;
using namespace Support;
using namespace testing;

// The most bytes that one chunk holds. A text of exactly 32000 bytes is still a single record.
constexpr std::size_t chunkBytes = 32000;
// The room that a string needs to start outside a pass. With one byte less it has to wait.
constexpr std::size_t roomToStart = 49152;
constexpr bool last = true;
constexpr bool more = false;

// The offset counts the bytes of the string that come before this chunk, which lets the reader
// tell a continuation from a gap or an overlap.
std::string chunk(U32 offset, bool isLast, std::string_view bytes) {
  return encoded(offset, isLast, Kiv::String(bytes));
}

/// A text of three chunks, each of another letter.
Kiv::String longText(char first) {
  // For 'a' this is 32000 times a, 32000 times b and one c, 64001 bytes in all. The chunks start
  // at 0, 32000 and 64000, and the letter tells them apart.
  return std::string(chunkBytes, first) + std::string(chunkBytes, char(first + 1)) + char(first + 2);
}

/// An outline in which a chunk also shows its offset and first letter, and a full stop if it is the last.
std::vector<std::string> chunks(std::vector<Record> records) {
  auto lines = outline(records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // 347 is `routeMapIn` and 410 is `description`. Other records, among them the markers of these
    // two, are not in chunk form and keep their line.
    if (records[i].id() != 347 && records[i].id() != 410) continue;
    auto const [offset, isLast, bytes] = Kiv::NboAttrLog::In(records[i].body).nextChunk();
    // A first chunk reads "410 0 a" and a last one "410 64000 c.". An empty text shows no letter,
    // since substr(0, 1) of an empty view is empty.
    lines[i] += ' ' + std::to_string(offset) + ' ' + std::string(bytes.substr(0, 1)) + (isLast ? "." : "");
  }
  return lines;
}

using PeerStringWriter = PublishedPeer;
using PeerStringReader = PublishedPeer;

TEST_F(PeerStringWriter, StringOfUpToOneChunkIsOneRecordAtOnce) {
  // The explicit length keeps the zero byte inside the first text. The empty text needs a record
  // too, as the reader stores a string only with its last chunk.
  for (std::string const& text : {std::string("a\0b", 3), std::string(), std::string(chunkBytes, 'x')}) {
    wire.roomIs(roomToStart);
    peer->descriptionIs(text);
    EXPECT_FALSE(adapter->flowOut());
    EXPECT_THAT(sentSoFar(), ElementsAre(record(description, chunk(0, last, text))));
  }
}

TEST_F(PeerStringWriter, StringWaitsForMoreRoomOutsideAPassThanInside) {
  wire.roomIs(roomToStart - 1);
  EXPECT_FALSE(adapter->kivHandleDescriptionSerialize());
  EXPECT_EQ(pass(description, roomForOne - 1), description);
  EXPECT_THAT(sentSoFar(), IsEmpty());
  EXPECT_THAT(sentWith(roomForOne), ElementsAre(record(description, chunk(0, last, ""))));
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(PeerStringWriter, OnlyTheFirstChunkGoesOutAtOnceAndPassesSendTheRest) {
  peer->descriptionIs(longText('a'));
  // The change itself sends one chunk, and the flow-out state keeps the place for the passes.
  // After the last chunk nothing is owed and the state is gone.
  EXPECT_THAT(chunks(sentSoFar()), ElementsAre("410 0 a"));
  EXPECT_THAT(chunks(sentWith(roomForOne)), ElementsAre("410 32000 b"));
  EXPECT_THAT(chunks(sentWith(roomForOne)), ElementsAre("410 64000 c."));
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(PeerStringWriter, OtherStringsWaitForAPausedOneWhileValuesGoBetweenItsChunks) {
  peer->descriptionIs(longText('a'));
  // A reader drops a half received string when another one starts, so `routeMapIn` has to wait. A
  // weight record does not disturb the transfer and goes out at once.
  peer->routeMapInIs("x");
  peer->weightIs(1);
  EXPECT_THAT(chunks(sentSoFar()), ElementsAre("410 0 a", "441"));

  // Wherever a pass starts, the paused string is where the next one has to.
  EXPECT_EQ(pass(routeMapIn, 0), description);
  EXPECT_EQ(pass(peerGroupKey, std::nullopt), description);
  // Freeing drops the progress of the attribute at which the state stands. Pointed at
  // `routeMapIn`, it leaves `description` its place, so the text goes on at 32000, ahead of 347
  // with its lower id.
  adapter->flowOut()->attrIdIs(routeMapIn);
  adapter->freeResyncState(adapter->flowOut());
  EXPECT_THAT(chunks(sentInTheEnd()), ElementsAre("410 32000 b", "410 64000 c.", "347 0 x."));
}

TEST_F(PeerStringWriter, StringChangedWhileHalfSentIsAbortedOnceAndSentWhole) {
  peer->descriptionIs(longText('a'));
  // One chunk of the old text is out, so this change makes an abort due. The next change finds it
  // due already and only replaces the text.
  peer->descriptionIs("passing");
  peer->descriptionIs(longText('x'));
  EXPECT_THAT(chunks(sentInTheEnd()),
              ElementsAre("410 0 a", "abort 410", "410 0 x", "410 32000 y", "410 64000 z."));
}

TEST_F(PeerStringWriter, StringChangedBeforeItsFirstChunkNeedsNoAbort) {
  wire.roomIs(0);
  // Without room no part of "old" has left, so there is nothing for an abort to take back.
  peer->descriptionIs("old");
  peer->descriptionIs("new");
  EXPECT_THAT(chunks(sentInTheEnd()), ElementsAre("410 0 n."));
}

TEST_F(PeerStringWriter, QueuedTextNeverOutlivesAChangeThatIsNotSentItself) {
  peer->descriptionIs(longText('a'));
  wire.roomIs(0);
  // A received value is not sent back as a rule. Here a chunk of the old text is out and the rest
  // is owed, so the transfer is aborted and the string goes out as it now stands.
  deliver(description, chunk(0, last, "theirs"));
  EXPECT_THAT(chunks(sentInTheEnd()), ElementsAre("410 0 a", "abort 410", "410 0 t."));

  peer->descriptionIs("old");
  adapter->flagIs(Flags::suppressed, true);
  // This change sends nothing itself, but the string is still owed from "old" and must go out with
  // the newer text.
  peer->descriptionIs("new");
  adapter->flagIs(Flags::suppressed, false);
  EXPECT_THAT(chunks(sentInTheEnd()), ElementsAre("410 0 n."));
}

TEST_F(PeerStringWriter, FreedOrResentStringStartsAfresh) {
  peer->descriptionIs(longText('a'));
  // The state stands at `description`, so its place is lost and the text starts again at 0. The
  // reader needs no abort, because a first chunk makes it start afresh.
  adapter->freeResyncState(adapter->flowOut());
  EXPECT_THAT(chunks(sentWith(roomForOne)), ElementsAre("410 0 a", "410 0 a"));

  adapter->doThis();
  auto const resent = chunks(sentInTheEnd());
  EXPECT_EQ(resent.at(0), "abort 410");
  // A full resend contains the other attributes as well, so only the presence of the three chunks
  // is checked.
  EXPECT_THAT(resent, IsSupersetOf({"410 0 a", "410 32000 b", "410 64000 c."}));
}

TEST_F(PeerStringWriter, TwoEndsThatStartTheSameStringDoNotWaitForEachOther) {
  Kiv::NboAttrLog::MemoryPair link;
  auto const source = newPeer();
  auto const replica = newPeer();
  link.a->publish(source, Access::writable);
  link.b->receive(replica, Access::writable);
  link.settle();

  source->descriptionIs(longText('a'));
  replica->descriptionIs(longText('x'));
  source->routeMapInIs("behind it");
  // Each end now has the string half sent and may have the other's half received. If each held
  // back its rest until the other was done, `routeMapIn` would stay stuck behind them. Which text
  // wins is left open.
  for (auto const& end : {link.a, link.b}) end->out()->roomIs(0);
  link.settle();
  for (auto const& end : {link.a, link.b}) end->out()->roomIs(std::nullopt);
  link.settle();
  EXPECT_EQ(replica->routeMapIn(), "behind it");
}

TEST_F(PeerStringReader, StringIsStoredOnceWithItsLastChunkAndNotSentBack) {
  Listener listener(peer);
  deliver(description, chunk(0, more, "ab"));
  // Neither a value nor the abort of another string touches the open transfer, so the next chunk
  // still continues at 2.
  deliver(weight, encoded(7u));
  deliver(routeMapIn, Marker::abort);
  deliver(description, chunk(2, more, "cd"));
  EXPECT_THAT(listener.heard(), ElementsAre("weight"));

  deliver(description, chunk(4, last, "e"));
  EXPECT_THAT(listener.heard(), ElementsAre("description"));
  EXPECT_EQ(peer->description(), "abcde");
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(PeerStringReader, FirstChunkStartsAfresh) {
  for (int const unfinished : {description, routeMapIn}) {
    // Resets the value, so the second round cannot succeed on the text stored by the first.
    peer->descriptionIs("");
    deliver(unfinished, chunk(0, more, "stale"));
    deliver(description, chunk(0, more, "ab"));
    deliver(description, chunk(2, last, "c"));
    EXPECT_EQ(peer->description(), "abc");
    EXPECT_EQ(peer->routeMapIn(), "");
  }
}

TEST_F(PeerStringReader, InterruptedStringIsDroppedAndCannotBeContinued) {
  struct Case {
    char const* name;
    std::function<void()> interrupt;
    std::size_t errors;
  };
  // Two bytes have arrived when a case runs, so only offset 2 would continue them. The truncated
  // chunk announces 0xffffffff bytes and brings none. The empty `routeMapIn` drops the transfer
  // but equals the present value, so the listener hears nothing.
  Case const cases[] = {
      {"gap", [&] { deliver(description, chunk(3, last, "x")); }, 1},
      {"overlap", [&] { deliver(description, chunk(1, last, "x")); }, 1},
      {"truncated chunk", [&] { deliver(description, encoded(2u, last, 0xffffffffu)); }, 1},
      {"rest of another string", [&] { deliver(routeMapIn, chunk(2, last, "x")); }, 1},
      {"another string", [&] { deliver(routeMapIn, chunk(0, last, "")); }, 0},
      {"abort", [&] { deliver(description, Marker::abort); }, 0},
      {"end", [&] { deliver(description, Marker::end); }, 0},
  };
  Listener listener(peer);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    deliver(description, chunk(0, more, "ab"));
    c.interrupt();
    EXPECT_THAT(errors(), SizeIs(c.errors));
    EXPECT_FALSE(adapter->handlingFlowInFor(description));

    // Before the interruption this chunk would have fitted. Its refusal shows that the first two
    // bytes are gone.
    deliver(description, chunk(2, last, "c"));
    EXPECT_THAT(errors(), ElementsAre("a chunk does not continue its string"));
    EXPECT_THAT(listener.heard(), IsEmpty());
  }
}

TEST_F(PeerStringReader, StringGoesOnAcrossTheMarkersOfAMapThatIsBoundMeanwhile) {
  deliver(description, chunk(0, more, "ab"));
  deliver(apSend, Marker::begin);
  EXPECT_TRUE(adapter->handlingFlowInFor(apSend));
  EXPECT_TRUE(adapter->handlingFlowInFor(description));
  deliver(apSend, Marker::end);
  EXPECT_FALSE(adapter->handlingFlowInFor(apSend));

  deliver(description, chunk(2, last, "c"));
  EXPECT_EQ(peer->description(), "abc");
  EXPECT_FALSE(adapter->handlingFlowInFor(description));
}

TEST_F(PeerStringReader, HookThatThrowsLeavesNoTransferBehind) {
  {
    Listener const failing(peer, [](auto const&) { throw std::runtime_error("hook"); });
    deliver(description, chunk(0, more, "ab"));
    deliver(description, chunk(2, last, "c"));
  }
  EXPECT_THAT(errors(), ElementsAre("hook"));
  // The stored text has three bytes, so offset 3 would continue it if the transfer were still
  // open.
  deliver(description, chunk(3, last, "d"));
  EXPECT_THAT(errors(), SizeIs(1));
  EXPECT_EQ(peer->description(), "abc");
}

TEST_F(PeerStringReader, OwnChangeIsDroppedOnlyBetweenTheFirstChunkAndTheLast) {
  deliver(description, chunk(0, more, "ab"));
  // The rest of the incoming text is about to replace this change, so it is not sent. `routeMapIn`
  // is not being received and goes out at once.
  peer->descriptionIs("dropped");
  peer->routeMapInIs("other");
  EXPECT_THAT(chunks(wire.sent()), ElementsAre("347 0 o."));

  // When the last chunk's hooks run, the transfer no longer holds back changes, so what a hook
  // sets is sent like any change of this end.
  Listener const correcting(peer, [&](auto const&) { peer->descriptionIs("hook's"); });
  deliver(description, chunk(2, last, "c"));
  EXPECT_THAT(chunks(wire.sent()), ElementsAre("410 0 h."));
}

TEST_F(PeerStringReader, ParentHearsOfEveryStringRecordWhetherAppliedOrAnswered) {
  struct Parent : Kiv::PtrInterface {
    void kivRecordArrivedIs(bool arrived) override { heard += arrived; }
    int heard = 0;
  };
  auto const parent = Kiv::allocate<Parent>();
  peer = newPeer();
  peer->kivNboAttrLogSaIs({}, 1, wire.end->out(), parent.get())->doAssignEntityId();
  adapter = wire.adapter(peer);

  deliver(weight, encoded(7u));
  deliver(password, encoded(Kiv::String("secret")));
  deliver(description, chunk(0, more, "ab"));
  deliver(description, chunk(2, last, "c"));
  // These are the two chunks of `description`. The weight and the password are single values and
  // do not count.
  EXPECT_EQ(parent->heard, 2);

  // The chunk of a record that is only answered is not read, so it need not be there.
  ask(description, "");
  EXPECT_EQ(parent->heard, 3);
  EXPECT_THAT(wire.sent(), ElementsAre(record(description, chunk(0, last, "abc"))));
  // `parent` is local and goes before the fixture's members, so the end is closed while it still
  // exists.
  wire.end->close();
}

}  // namespace

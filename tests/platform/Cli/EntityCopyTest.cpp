/*
 * Checks the copying of one entity's attributes onto another of the same type, and the queue that
 * a session handler keeps. copy() runs a fresh EntityCopy and returns true when something in the
 * destination had to change; firstDifference and a Listener on the destination confirm what was
 * written. Children are copied in depth, references are shared, and a filter can hold back
 * attributes by name. The queue matters to copying too, since its numbering has to travel with its
 * members.
 */
#include <BgpCopy/ListenRangeCopyHandler.h>
#include <Cli/EntityCopyHandler.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Listener.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Cli::Session::AttributeFilter;
using Handler = Cli::Session::EntityCopyGlobalSessionHandler;
using testing::ElementsAre;
using testing::IsEmpty;

PeerConfigKey const peer = PeerConfigKey::fromText("10.0.0.1");

bool copy(Kiv::Ptr<Kiv::Entity> const& dest, Kiv::Ptr<Kiv::Entity const> const& src,
          Kiv::Ptr<AttributeFilter const> const& filter = nullptr) {
  return Kiv::allocate<Cli::Session::EntityCopy>()->doCopyEntityAttrs(dest, src, "/bgp", filter);
}

TEST(EntityCopy, WritesExactlyWhatDiffersAtAnyDepth) {
  auto const dest = configFactory("red"), src = configFactory("red");
  Network network(Wirl::IpGenPrefix("10.0.0.0/8"));
  // The cases build on one another, since src and dest keep their state from row to row. heard
  // lists what the destination itself announces: a change inside an existing child, such as its
  // description or weight, is copied but leaves the list empty.
  struct {
    std::function<void()> change;
    std::vector<std::string> heard;
  } const cases[] = {
      {[&] { src->maxPathsIs(4); }, {"maxPaths"}},
      {[&] { src->holdTimeIs(std::numeric_limits<double>::quiet_NaN()); }, {"holdTime"}},
      {[&] { src->holdTimeIs(9); }, {"holdTime"}},
      {[&] { src->confedPeerIs(7, false); }, {"confedPeer[7]"}},
      {[&] { src->confedPeerIs(7, true); }, {"confedPeer[7]"}},
      {[&] { src->confedPeerDel(7), src->confedPeerIs(8, true); }, {"confedPeer[7]", "confedPeer[8]"}},
      {[&] { src->networkListIs(network); }, {"networkList['10.0.0.0/8']"}},
      {[&] { network.routeMap = "map", src->networkListIs(network); }, {"networkList['10.0.0.0/8']"}},
      {[&] { src->neighborConfigIs(peer); }, {"neighborConfig[10.0.0.1]"}},
      {[&] { src->neighborConfig(peer)->descriptionIs("spine"); }, {}},
      {[&] { src->neighborConfigDel(peer); }, {"neighborConfig[10.0.0.1]"}},
      {[&] { src->defaultPeerConfig()->weightIs(7); }, {}},
      {[&] { src->defaultPeerConfigIs(peer); }, {"defaultPeerConfig"}},
      {[&] { src->defaultPeerConfigDel(); }, {"defaultPeerConfig"}},
      {[&] { src->defaultPeerConfigIs(peer)->weightIs(8); }, {"defaultPeerConfig"}},
  };
  Listener listener(dest);
  for (auto const& [change, heard] : cases) {
    change();
    SCOPED_TRACE(firstDifference(src, dest));
    EXPECT_TRUE(copy(dest, src));
    EXPECT_EQ(firstDifference(src, dest), "");
    EXPECT_EQ(listener.heard(), heard);
    // A second copy must find nothing to do. For the NaN hold time this needs a comparison that
    // takes two NaNs as equal, because a plain == would call them different.
    EXPECT_FALSE(copy(dest, src));
    EXPECT_THAT(listener.heard(), IsEmpty());
  }
  EXPECT_FALSE(copy(src, src));
}

TEST(EntityCopy, ChildrenAreCopiesAndNamesStay) {
  auto const dest = vrfConfigDirFactory("running"), src = vrfConfigDirFactory("session");
  src->vrfConfigIs("red")->neighborConfigIs(peer)->weightIs(7);

  EXPECT_TRUE(copy(dest, src));
  // The source changes after the copy and the destination keeps 7, so the neighbor is an object of
  // its own.
  src->vrfConfig("red")->neighborConfig(peer)->weightIs(8);
  auto const neighbor = dest->vrfConfig("red")->neighborConfig(peer);
  EXPECT_EQ(neighbor->weight(), 7u);
  EXPECT_EQ(neighbor->fullName(), "/running/red/neighborConfig[10.0.0.1]");
}

TEST(EntityCopy, TheFilterHoldsBackOnlyMarkedAttributesOfTheTopEntity) {
  auto const dest = configFactory("red"), src = configFactory("red");
  auto const filter = Kiv::allocate<AttributeFilter>();
  filter->attributeNameIs("asNumber", true);
  filter->attributeNameIs("listenRange", true);
  filter->attributeNameIs("maxPaths", false);
  src->asNumberIs(1);
  dest->listenRangeIs("kept");
  // asNumber and listenRange both differ but are marked true, so nothing is written. An entry of
  // false, as for maxPaths, holds nothing back.
  EXPECT_FALSE(copy(dest, src, filter));

  src->maxPathsIs(4);
  // The filter does not reach into children: asNumber is marked, yet the default peer's own
  // asNumber, 2, is copied.
  src->defaultPeerConfig()->asNumberIs(2);
  Listener listener(dest);
  EXPECT_TRUE(copy(dest, src, filter));
  EXPECT_THAT(listener.heard(), ElementsAre("maxPaths"));
  EXPECT_EQ(dest->defaultPeerConfig()->asNumber(), 2u);
}

TEST(EntityCopy, SharesReferencesAndRemakesAChildWhoseOtherArgumentsDiffer) {
  auto const dest = Kiv::allocate<Handler>(), src = Kiv::allocate<Handler>();
  auto const status = Kiv::allocate<Cli::Session::Status>();
  src->sessionStatusIs(status);
  dest->handlerTableIs(Kiv::allocate<Cli::Session::EntityCopyCustomHandlerTable>());
  // Index 0 gets the same arguments on both sides; index 1 differs in its first one, status in src
  // and null in dest. The copy leaves the object at 0 in place and makes the one at 1 anew.
  for (auto const& handler : {dest, src}) handler->postAttributeCopyEnq(status, nullptr, "/same", "a");
  src->postAttributeCopyEnq(status, nullptr, "/other", "a");
  dest->postAttributeCopyEnq(nullptr, nullptr, "/other", "a");
  auto const unchanged = dest->postAttributeCopy(0);

  EXPECT_TRUE(copy(dest, src));
  EXPECT_EQ(dest->sessionStatus(), status);
  EXPECT_FALSE(dest->handlerTable());
  EXPECT_EQ(dest->postAttributeCopy(0), unchanged);
  EXPECT_EQ(dest->postAttributeCopy(1)->dest(), status);
  EXPECT_FALSE(copy(dest, src));
}

// The queue's numbering is replicated but has no row; a copy that lost it would hand out its indices again.
TEST(EntityCopy, ACopyOfAHandlerGoesOnNumberingWhereItsSourceStands) {
  auto const enqueue = [](Kiv::Ptr<Handler> const& handler) {
    return handler->postAttributeCopyEnq(nullptr, nullptr, "/bgp", "a")->index();
  };
  auto const src = listenRangeCopyHandlerDirFactory("copy"), dest = listenRangeCopyHandlerDirFactory("copy");
  auto const source = src->copyHandlerIs();
  // Two rounds use up indices 0 and 1 and leave the queue empty, so of the queue just the
  // numbering is left to copy.
  for (int i = 0; i < 2; ++i) enqueue(source), source->postAttributeCopyDeq();

  EXPECT_TRUE(copy(dest, src));
  auto const replica = dest->copyHandler();
  EXPECT_EQ(firstDifference(src, dest), "");
  EXPECT_FALSE(copy(dest, src));
  EXPECT_FALSE(copy(replica, source));

  auto const filter = Kiv::allocate<AttributeFilter>();
  filter->attributeNameIs("postAttributeCopyMetadata", true);
  // A third round takes index 2. With the metadata marked the copy sees no difference; without the
  // filter it brings the numbering along, and both handlers give out 3 next.
  enqueue(source), source->postAttributeCopyDeq();
  EXPECT_FALSE(copy(replica, source, filter));
  EXPECT_TRUE(copy(replica, source));
  EXPECT_EQ(enqueue(replica), 3u);
  EXPECT_EQ(enqueue(source), 3u);
}

TEST(EntityCopy, RefusesAMissingEntityOrOneOfAnotherType) {
  auto const config = configFactory("red");
  EXPECT_THROW(copy(nullptr, config), Kiv::RangeException);
  EXPECT_THROW(copy(config, nullptr), Kiv::RangeException);
  EXPECT_THAT([&] { copy(config, vrfConfigDirFactory("bgp")); },
              testing::ThrowsMessage<Kiv::TypeException>(testing::HasSubstr("/bgp")));
}

TEST(PostAttributeCopyQueue, ComesOutInOrderAndNeverReusesAnIndex) {
  auto const handler = Kiv::allocate<Handler>();
  auto const enqueue = [&] { return handler->postAttributeCopyEnq(nullptr, nullptr, "/bgp", "a")->index(); };

  EXPECT_EQ(enqueue(), 0u);
  EXPECT_EQ(handler->postAttributeCopyDeq()->index(), 0u);
  EXPECT_FALSE(handler->postAttributeCopyDeq());
  // Index 0 is free again but not reused. The member placed at 5 then moves the numbering on, so 6
  // follows and 2 to 4 stay unused.
  EXPECT_EQ(enqueue(), 1u);
  handler->postAttributeCopyIs(5, nullptr, nullptr, "/placed", "a");
  EXPECT_EQ(enqueue(), 6u);
  for (Kiv::U32 const index : {1, 5, 6}) EXPECT_EQ(handler->postAttributeCopyDeq()->index(), index);
}

TEST(PostAttributeCopyQueue, NothingIsEnqueuedInFrontOnceTheLastIndexIsTaken) {
  // The largest 32-bit value: one more would wrap to 0 and put a new member in front of the
  // others.
  Kiv::U32 const last = 0xFFFFFFFF;
  struct {
    // The nextIndex set at the start; enqueued lists the indices still handed out before the queue
    // is full. With last - 1 placed there is one left, last; with last itself placed there is
    // none, even when the numbering stands at 0 or 7.
    Kiv::U32 numbering;
    std::vector<Kiv::U32> placed;
    std::vector<Kiv::U32> enqueued;
  } const cases[] = {
      {0, {last}, {}}, {7, {3, last}, {}}, {last, {3, last}, {}}, {0, {3, last - 1}, {last}}, {last, {}, {last}},
  };
  for (auto const& [numbering, placed, enqueued] : cases) {
    SCOPED_TRACE(testing::PrintToString(placed));
    auto const handler = Kiv::allocate<Handler>();
    Handler::PostAttributeCopyMetadata metadata;
    metadata.nextIndex = numbering;
    handler->postAttributeCopyMetadataIs(metadata);
    for (Kiv::U32 const index : placed) handler->postAttributeCopyIs(index, nullptr, nullptr, "/placed", "a");
    auto const enqueue = [&] { return handler->postAttributeCopyEnq(nullptr, nullptr, "/bgp", "b")->index(); };
    auto const indices = [&] {
      std::vector<Kiv::U32> all;
      for (auto const& [index, member] : handler->postAttributeCopy()) all.push_back(index);
      return all;
    };
    for (Kiv::U32 const index : enqueued) EXPECT_EQ(enqueue(), index);

    auto const members = indices();
    // Taken before the failing call: an enqueue that throws must leave members, numbering and
    // listeners untouched.
    metadata = handler->postAttributeCopyMetadata();
    Listener listener(handler);
    EXPECT_THAT(enqueue, testing::ThrowsMessage<Kiv::RangeException>(testing::HasSubstr("no index is left")));
    EXPECT_EQ(indices(), members);
    EXPECT_EQ(handler->postAttributeCopyMetadata(), metadata);
    EXPECT_THAT(listener.heard(), IsEmpty());

    // Once its member has left, the last index may be taken again: it is still behind all others.
    handler->postAttributeCopyDel(last);
    // last was a member in all five cases, so removing it and enqueuing once leaves the size
    // unchanged.
    Kiv::U32 const index = enqueue();
    EXPECT_EQ(indices().back(), index);
    EXPECT_EQ(indices().size(), members.size());
  }
}

}  // namespace

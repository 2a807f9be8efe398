// What allocates, and what comes back. A program of its own, since it replaces `operator new`.
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Fill.h>
#include <support/Listener.h>

#include <Kiv/NboAttrLog/StreamAdapter.h>
#include <BgpCommon/Bgp>

#include "Heap.h"

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Heap::allocationsOf;
using Kiv::NboAttrLog::Access;
using Kiv::NboAttrLog::MemoryPair;

// A config with one neighbor, replicated and settled before the test body starts, so that the
// tests measure only what later changes cost. Members go in reverse order, so the link is dropped
// before the entities it connects.
struct ReplicatedMemory : testing::Test {
  ReplicatedMemory() {
    link.a->publish(source);
    link.b->receive(replica);
    link.settle();
  }

  PeerConfigKey const key = PeerConfigKey::fromText("10.0.0.1");
  Kiv::Ptr<Config> const source = configFactory("default");
  Kiv::Ptr<Config> const replica = configFactory("default");
  // Needs the key and the source, which are declared above it. As it exists before the constructor
  // publishes the source, it reaches the replica with the first transfer.
  Kiv::Ptr<PeerConfig> const neighbor = source->neighborConfigIs(key);
  MemoryPair link;
};

// The first count covers the entity with the storage for all its attributes. The second shows that
// setting an empty string, deleting from an empty collection and iterating over it take nothing
// from the heap; the loop body would run only if the collection had a member.
TEST(Memory, AnEntityIsOneBlockWhateverEmptyStringsAndCollectionsItHas) {
  Kiv::Ptr<PeerConfig> peer;
  EXPECT_EQ(allocationsOf([&] { peer = Kiv::allocate<PeerConfig>(PeerConfigKey(peerIpv4)); }), 1u);
  EXPECT_EQ(allocationsOf([&] {
              peer->descriptionIs("");
              peer->apSendDel(AddPathAppType());
              peer->apSendDelAll();
              for (auto it = peer->apSend().begin(); it; ++it) ADD_FAILURE();
            }),
            0u);
}

TEST(Memory, ASetterAndItsNotificationAllocateNothing) {
  struct Watcher : PeerConfig::NotifieeConst {
    void onWeight() override { ++heard; }
    void onDescription() override { ++heard; }
    int heard = 0;
  };
  auto const peer = Kiv::allocate<PeerConfig>(PeerConfigKey(peerIpv4));
  auto const watcher = Kiv::allocate<Watcher>();
  watcher->observe(peer);
  // Made outside the measured action, so the zero below shows that the setter shares the text
  // rather than copying it. A short text could hide a copy, since std::string keeps short ones
  // inside itself.
  Kiv::String const description = "a text that is too long to fit inside a std::string";

  EXPECT_EQ(allocationsOf([&] {
              peer->weightIs(7);
              peer->descriptionIs(description);
            }),
            0u);
  // Shows that both notifications really ran while the allocations were counted.
  EXPECT_EQ(watcher->heard, 2);
}

TEST_F(ReplicatedMemory, AChangeInTheSteadyStateAllocatesOnlyTheReceiversStrings) {
  Network network(Wirl::IpGenPrefix("10.1.0.0/16"));
  auto const changeValues = [&](U32 number) {
    neighbor->weightIs(number);
    neighbor->holdTimeIs(number);
    source->routerIdIs(Wirl::IpAddr(number));
    // Flipped each time so that the network differs from the one already stored, and there is a
    // change to send.
    network.restricted = !network.restricted;
    source->networkListIs(network);
    link.settle();
  };
  // The first round may allocate, for instance for the new member of the network list. The
  // measured rounds start at 1, so each number differs from the one before.
  changeValues(0);
  EXPECT_EQ(allocationsOf([&] {
              for (U32 number = 1; number <= 10'000; ++number) changeValues(number);
            }),
            0u);

  Kiv::String const description = "a text that is too long to fit inside a std::string";
  // The sender shares the existing string, so the one allocation is the string that the receiver
  // makes from the bytes.
  EXPECT_EQ(allocationsOf([&] {
              neighbor->descriptionIs(description);
              link.settle();
            }),
            1u);
  EXPECT_EQ(firstDifference(source, replica), "");
}

// Only the sending end is polled during the changes, so the pipe fills and the output stalls. From
// then on neither the live bytes nor the bytes written may grow with the number of changes. Once
// the receiver reads again, it should hear of each changed attribute once, with its last value.
TEST_F(ReplicatedMemory, AStalledReceiverCostsNothingPerChangeAndThenGetsOnlyTheLatestValues) {
  Wirl::IpGenPrefix const prefix("10.1.0.0/16");
  PeerConfigKey const transient = PeerConfigKey::fromText("10.0.0.2");
  constexpr U32 changesPerRound = 8;
  U32 round = 0;
  auto const change = [&](U32 changes) {
    // Each round makes eight changes, so 50'000 changes are 6250 rounds and 1'000'000 are 125'000.
    for (U32 const last = round + changes / changesPerRound; round != last;) {
      // The offset keeps the text at seven digits in all 131'250 rounds, so its length cannot
      // alter the live bytes.
      std::string const text = std::to_string(1'000'000 + ++round);
      Network network(prefix);
      network.routeMap = text;
      neighbor->weightIs(round);
      neighbor->descriptionIs(text);
      source->routerIdIs(Wirl::IpAddr(round));
      source->networkListIs(network);
      // Deleted and set again, as the neighbor below is made and deleted again: each pair ends in
      // the state it began with.
      source->routeTargetImportDel(1);
      source->routeTargetImportIs(1, true);
      source->neighborConfigIs(transient);
      source->neighborConfigDel(transient);
      link.a->poll();
    }
  };

  // Enough to fill the pipe and the output.
  change(50'000);
  std::size_t const bytesWhenFull = Heap::liveBytes();
  U64 const writtenWhenFull = link.a->out()->bytesWritten();
  change(1'000'000);
  // The allocator may round the same requests differently.
  EXPECT_LE(Heap::liveBytes(), bytesWhenFull + 256);
  // Equal counts prove that the output was already full before the long run, so the memory was
  // compared during a real stall.
  EXPECT_EQ(link.a->out()->bytesWritten(), writtenWhenFull);

  // What was on its way at the stall is read first, while the sender is kept from writing more.
  link.a->out()->roomIs(0);
  link.settle();
  // The listeners are attached only after the old bytes have been read, so they hear just what
  // follows the stall.
  Listener ofConfig(replica);
  Listener ofNeighbor(replica->neighborConfig(key));
  link.a->out()->roomIs(std::nullopt);
  link.settle();
  using testing::Contains;
  using testing::StartsWith;
  // The config may report other attributes too, such as the route target that was set again,
  // whereas the neighbor must report exactly its two.
  EXPECT_THAT(ofConfig.heard(),
              testing::AllOf(Contains("routerId").Times(1), Contains(StartsWith("networkList[")).Times(1)));
  EXPECT_THAT(ofNeighbor.heard(), testing::UnorderedElementsAre("weight", "description"));
  EXPECT_LT(link.a->out()->bytesWritten() - writtenWhenFull, 512u);
  EXPECT_EQ(firstDifference(source, replica), "");
}

/// The live objects of each family.
std::vector<std::size_t> census() {
  std::vector<std::size_t> live = {Kiv::PtrInterface::kivAllocTrackTypeInfo_.live(),
                                   Kiv::PtrInterface::NotifieeConst::kivAllocTrackTypeInfo_.live(),
                                   Kiv::String::kivAllocTrackTypeInfo_.live(),
                                   Kiv::GenericIf::kivAllocTrackTypeInfo_.live(),
                                   Kiv::StreamAdapter::kivAllocTrackTypeInfo_.live(),
                                   Kiv::NboAttrLog::FlowOut::kivAllocTrackTypeInfo_.live()};
  for (Kiv::KivType const* const type : streamedTypes()) {
    // The root is made only to reach the counter of its class. It is gone at the end of this
    // statement, before live() is read, so it does not count itself.
    Kiv::AllocTrackTypeInfo const& ofType = newRoot(*type)->kivAllocTrackTypeInfo();
    live.push_back(ofType.live());
  }
  return live;
}

TEST(Memory, AllComesBackOnceAReplicatedTreeAndItsConnectionsAreDropped) {
  // The helpers build their tables on first use, and keep them.
  for (Kiv::KivType const* const type : streamedTypes()) {
    // Both variants are filled here because both are used below; a table first built inside the
    // measured part would look like a leak.
    for (unsigned const variant : {0, 1}) fill(newRoot(*type), variant);
  }

  for (Kiv::KivType const* const type : streamedTypes()) {
    SCOPED_TRACE(type->name);
    // The link and the entities are dropped in both orders, since each side has to let go of the
    // other whichever goes first.
    for (bool const connectionsFirst : {false, true}) {
      // This vector lies on the heap itself, so it is made before the live bytes are read and is
      // part of both byte counts.
      std::vector<std::size_t> const before = census();
      std::size_t const bytesBefore = Heap::liveBytes();
      {
        Kiv::Ptr<Kiv::Entity> source = newRoot(*type);
        Kiv::Ptr<Kiv::Entity> replica = newRoot(*type);
        std::optional<MemoryPair> link(std::in_place);
        link->a->publish(source, Access::writable);
        link->b->receive(replica, Access::writable);
        fill(source, 0);
        link->settle();
        // Both ends still owe something when they go.
        for (auto const& end : {link->a, link->b}) end->out()->roomIs(0);
        // The second variant is filled in on both roots while neither end has room, so changes are
        // pending in both directions when everything is dropped.
        for (auto const& root : {source, replica}) fill(root, 1);
        // Guards against a census that would notice nothing, with which the final comparison would
        // pass for no reason.
        ASSERT_NE(census(), before);
        if (connectionsFirst) link.reset();
        // If the link was not reset above, it still exists here and goes only at the end of the
        // block.
        source = replica = nullptr;
      }
      EXPECT_EQ(Heap::liveBytes(), bytesBefore);
      EXPECT_EQ(census(), before);
    }
  }
}

}  // namespace

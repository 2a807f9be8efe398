// Whole configurations, from one end of a connection to the other.
#include <gmock/gmock.h>
#include <poll.h>
#include <support/Compare.h>
#include <support/Listener.h>
#include <support/Wire.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BgpCommon/Bgp>
#include <csignal>
#include <functional>
#include <map>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::NboAttrLog::Connection;
using Kiv::NboAttrLog::MemoryPair;
using testing::ElementsAre;

// Both sides are built from the same few keys, so an entry removed and made again gets the key it
// had before. Only stalePrefix is meant for the replica alone.
Wirl::IpGenPrefix const prefix("10.1.0.0/16");
Wirl::IpGenPrefix const stalePrefix("10.9.0.0/16");
auto const neighbor = PeerConfigKey::fromText("10.0.0.1");
auto const group = PeerConfigKey::fromText("spines");

/// Gives the VRF something of every kind of attribute.
void configure(Config& vrf) {
  vrf.asNumberIs(64512);
  vrf.routerIdIs(Wirl::IpAddr("1.2.3.4"));
  // Long on purpose: 100,000 bytes still fit a frame, whose limit is 1,048,576 bytes, but they
  // make the record far larger than its neighbors.
  vrf.routeInstallMapV6UniIs(std::string(100'000, 'r'));
  vrf.confedPeerIs(64513, false);
  vrf.networkListIs(Network(prefix));
  vrf.aggregateListIs(AggregateAddress(prefix));
  vrf.redistributeConfigIs(Redistribute(Routing::RouteProto::ospf));
  vrf.apSendIs(AddPathSendConfig(appEcmp));
  vrf.routeTargetExportIs(0, true);
  // An empty route map name still makes an entry, so the key {1, 1} has to arrive although its
  // value is empty.
  vrf.routeMapImportIs({1, 1}, "");
  vrf.defaultPeerConfig()->weightIs(5);
  // The neighbor names its peer group before the next line creates that group. The group is only a
  // key here, so the order does not matter.
  vrf.neighborConfigIs(neighbor)->peerGroupKeyIs(group);
  vrf.neighborConfigIs(group)->passwordIs(BgpMd5Password("secret"));
  vrf.listenRangeIs("spines")->prefixListIs(prefix, PeerSpecifier(prefix));
}

// The two directories overlap in part. "missing" exists only at the source and must be created,
// "surplus" only at the replica and must go, and the other three exist on both sides with
// different contents. Comparing the trees at the end covers all of these, and the listeners show
// that "red" and its neighbor were changed rather than replaced.
TEST(ConfigTree, AStaleReplicaIsMendedInPlaceAndHearsOnlyOfWhatDiffers) {
  for (bool const external : {false, true}) {
    SCOPED_TRACE(external ? "external" : "internal");
    auto const source = vrfConfigDirFactory("bgp");
    auto const replica = vrfConfigDirFactory("bgp");
    configure(*source->vrfConfigIs("red"));
    configure(*source->vrfConfigIs("missing"));
    // A new VRF already has a default peer, so its absence has to be made by a removal. The
    // replica's VRF of this name has one with weight 5, which the transfer must take away.
    source->vrfConfigIs("withoutDefaultPeer")->defaultPeerConfigDel();
    source->vrfConfigIs("otherDefaultPeer")->defaultPeerConfigIs(group)->weightIs(6);

    for (char const* name : {"red", "withoutDefaultPeer", "otherDefaultPeer", "surplus"}) {
      configure(*replica->vrfConfigIs(name));
    }
    auto const red = replica->vrfConfig("red");
    auto const peer = red->neighborConfig(neighbor);
    // From here "red" drifts from the source in its own values, in its collections and inside its
    // children. What is left untouched, such as the router id, must cause no notification later.
    red->asNumberIs(1);
    red->listenRangeIs("surplus");
    red->neighborConfigDel(group);
    red->routeTargetExportIs(7, true);
    red->defaultPeerConfig()->descriptionIs("stale");
    red->listenRange("spines")->prefixListIs(stalePrefix, PeerSpecifier(stalePrefix));
    peer->weightIs(9);

    // The listeners are attached after the replica was made stale, so they hear only what the
    // transfer changes. They sit on the objects that exist now; if the transfer made "red" or the
    // neighbor anew, they would miss the changes expected below.
    Listener ofRed(red);
    Listener ofPeer(peer);
    MemoryPair link({.external = external});
    link.a->publish(source);
    link.b->receive(replica);
    link.settle();
    EXPECT_EQ(firstDifference(source, replica), "");
    // The order is that of the attribute ids: listenRange is 261, asNumber 262, neighborConfig 286
    // and routeTargetExport 486. The stale description of the default peer and the stale prefix of
    // "spines" are missing from the list because those changes belong to the children, not to the
    // VRF.
    EXPECT_THAT(ofRed.heard(), ElementsAre("listenRange['surplus']", "asNumber", "neighborConfig[spines]",
                                           "routeTargetExport[7]"));
    EXPECT_THAT(ofPeer.heard(), ElementsAre("weight"));
  }
}

TEST(ConfigTree, ChildrenMadeAnewWithoutRoomKeepNothingOfTheirFormerSelves) {
  auto const source = vrfConfigDirFactory("bgp");
  auto const replica = vrfConfigDirFactory("bgp");
  auto const red = source->vrfConfigIs("red");
  configure(*red);
  configure(*source->vrfConfigIs("blue"));
  MemoryPair link;
  link.a->publish(source);
  link.b->receive(replica);
  link.settle();
  auto const formerChildren = replica->vrfConfig("red")->children();
  // The four are the default peer, the neighbor, the group and the listen range. The check guards
  // the loop at the end, which would pass without testing anything if the list were empty.
  ASSERT_EQ(formerChildren.size(), 4u);

  // With no room nothing can leave, so each removal below is still owed when its successor is made
  // under the same key. The sender must not merge the two into "unchanged", or the replica would
  // keep the old child with its old values.
  link.a->out()->roomIs(0);
  source->vrfConfigDel("blue");
  source->vrfConfigIs("blue");
  red->cleanupCollAttrsIs(true);
  red->defaultPeerConfigDel();
  // This is the key that the default peer of a new VRF has, so the key alone does not show that
  // the child is another one.
  red->defaultPeerConfigIs(PeerConfigKey(peerUnknown));
  // The former neighbor had a peer group and no weight of 3. If the replica reused it, the peer
  // group would survive and show up as a difference.
  red->neighborConfigIs(neighbor)->weightIs(3);
  red->listenRangeIs("spines");
  link.a->out()->roomIs({});
  link.settle();

  EXPECT_EQ(firstDifference(source, replica), "");
  // Equal contents would not prove that the children were replaced. A former child without a
  // parent has really been taken out of the replica's tree.
  for (auto const& child : formerChildren) EXPECT_FALSE(child->parent()) << child->fullName();
}

// Runs each of the six cases with four ways of adding and three ways of removing, 72 runs in all.
// Each run adds the oversized child, checks that the rest arrived, removes the child and finally
// adds it again.
TEST(ConfigTree, AChildThatFitsNoFrameIsReportedOnceAndAllElseArrives) {
  // 2 << 20 is 2,097,152 bytes, twice the frame limit of 1,048,576, so a record that carries this
  // key can never be sent, however much room there is.
  std::string const huge(2 << 20, 'x');
  auto const hugeKey = PeerConfigKey::fromText(huge);
  // The cases are handed only a VRF. The parent lets the "vrfConfig" case add a sibling of it to
  // the directory.
  auto const dirOf = [](Config& vrf) { return Kiv::dynamicCast<VrfConfigDir>(vrf.parent()); };
  struct Oversize {
    char const* name;
    std::function<void(Config&)> add;
    // The number of errors that one call of add must cause: one for each oversized child, hence 2
    // where both collections get one.
    std::size_t refusals;
    std::function<void(Config&)> remove;
    // Adjusts the expected tree where refusing the child also changes what the replica holds. Most
    // cases leave the rest alone, so it does nothing unless given.
    std::function<void(Config&)> onTheReplica = [](Config&) {};
  };
  Oversize const cases[] = {
      {"listenRange", [&](Config& vrf) { vrf.listenRangeIs(huge); }, 1,
       [&](Config& vrf) { vrf.listenRangeDel(huge); }},
      {"neighborConfig", [&](Config& vrf) { vrf.neighborConfigIs(hugeKey); }, 1,
       [&](Config& vrf) { vrf.neighborConfigDel(hugeKey); }},
      {"neighborConfig, all removed", [&](Config& vrf) { vrf.neighborConfigIs(hugeKey); }, 1,
       [](Config& vrf) { vrf.neighborConfigDelAll(); }},
      // The replica's own must not stay in its place.
      {"defaultPeerConfig", [&](Config& vrf) { vrf.defaultPeerConfigIs(hugeKey); }, 1,
       [](Config& vrf) { vrf.defaultPeerConfigDel(); }, [](Config& vrf) { vrf.defaultPeerConfigDel(); }},
      {"vrfConfig", [&](Config& vrf) { dirOf(vrf)->vrfConfigIs(huge); }, 1,
       [&](Config& vrf) { dirOf(vrf)->vrfConfigDel(huge); }},
      {"both collections, cleaned up",
       [&](Config& vrf) {
         vrf.listenRangeIs(huge);
         vrf.neighborConfigIs(hugeKey);
       },
       2, [](Config& vrf) { vrf.cleanupCollAttrsIs(true); }},
  };
  // For firstTransfer and resend the child is there before the link exists; for the other two it
  // is added to a running link.
  enum When { firstTransfer, resend, addedWithRoom, addedWithoutRoom };
  enum Removal { removedWithRoom, removedWithoutRoom, removedInAResync };
  for (Oversize const& oversize : cases) {
    for (When const when : {firstTransfer, resend, addedWithRoom, addedWithoutRoom}) {
      for (Removal const removal : {removedWithRoom, removedWithoutRoom, removedInAResync}) {
        SCOPED_TRACE(std::string(oversize.name) + ", case " + std::to_string(when) + ", removal " +
                     std::to_string(removal));
        auto const source = vrfConfigDirFactory("bgp");
        auto const replica = vrfConfigDirFactory("bgp");
        auto const red = source->vrfConfigIs("red");
        if (when == firstTransfer || when == resend) oversize.add(*red);
        if (when == firstTransfer) configure(*red);
        Support::ReportingPair link(source, replica);
        auto& errors = link.errors;
        auto const adapter = red->kivNboAttrLogSa(link.a->out());
        // Both adapters are needed, since an oversized VRF is announced by the directory and the
        // other children by "red".
        auto const adapters = {source->kivNboAttrLogSa(link.a->out()), adapter};
        // Makes the change while output is disabled on both adapters, so it is not sent as a
        // change. Enabling output again sends the whole state, and with it comes a new attempt at
        // the oversized child.
        auto const resendAfter = [&](auto change) {
          for (auto const& each : adapters) each->flagIs(Kiv::Kiv_BitSet::outputEnabled, false);
          change();
          for (auto const& each : adapters) each->flagIs(Kiv::Kiv_BitSet::outputEnabled, true);
        };
        if (when == resend) {
          // Constructing the link already ran the first transfer, so the refusal is there before
          // any settling. The errors are cleared so that the count below covers the resend alone.
          EXPECT_EQ(errors.size(), oversize.refusals);
          errors.clear();
          resendAfter([&] { configure(*red); });
        } else if (when == addedWithRoom || when == addedWithoutRoom) {
          if (when == addedWithoutRoom) link.a->out()->roomIs(0);
          // A child that does not fit is reported to the owner of the connection and not raised to
          // the setter, even if there is room.
          EXPECT_NO_THROW(oversize.add(*red));
          configure(*red);
          link.a->out()->roomIs({});
        }
        // The second round would reveal a refusal that is reported again on each pass, because the
        // count below must stay exact.
        link.settle();
        link.settle();

        // The expected tree is built on its own, without the oversized child. The source cannot
        // serve for the comparison, since it still holds that child.
        auto const expected = vrfConfigDirFactory("bgp");
        configure(*expected->vrfConfigIs("red"));
        oversize.onTheReplica(*expected->vrfConfig("red"));
        EXPECT_EQ(firstDifference(expected, replica), "");
        EXPECT_EQ(errors.size(), oversize.refusals);
        EXPECT_THAT(errors, testing::Each(testing::HasSubstr(" exceeds 1048576 bytes")));
        // Nothing may stay owed for the refused child. Otherwise the adapter would try it forever
        // and the connection would keep asking to write.
        for (auto const& each : adapters) EXPECT_FALSE(each->flowOut());
        EXPECT_FALSE(link.a->wantsWrite());

        // What the peer never got leaves quietly, and does not stop a removal of all part way.
        if (removal != removedWithRoom) link.a->out()->roomIs(0);
        // Here the resend starts with no room, so the removal meets a transfer that is still under
        // way.
        if (removal == removedInAResync) resendAfter([] {});
        EXPECT_NO_THROW(oversize.remove(*red));
        link.a->out()->roomIs({});
        link.settle();
        // The same removal is applied to the expected tree. Deleting the huge key changes nothing
        // there, but removing all neighbors or cleaning up also takes the ordinary children.
        oversize.remove(*expected->vrfConfig("red"));
        EXPECT_EQ(firstDifference(expected, replica), "");
        EXPECT_EQ(firstDifference(source, replica), "");
        EXPECT_EQ(errors.size(), oversize.refusals);

        // Made again, it is told of again.
        EXPECT_NO_THROW(oversize.add(*red));
        link.settle();
        EXPECT_EQ(firstDifference(expected, replica), "");
        // The first count plus one more round: 2 for a single child, 4 for the case with two. A
        // refusal remembered past the removal would leave the count at its old value.
        EXPECT_EQ(errors.size(), 2 * oversize.refusals);
        for (auto const& each : adapters) EXPECT_FALSE(each->flowOut());
        EXPECT_FALSE(link.a->wantsWrite());
      }
    }
  }
}

Network network(std::string routeMap) {
  Network network(prefix);
  network.routeMap = std::move(routeMap);
  return network;
}

/// A network whose route map is this long fits no frame.
std::string const hugeRouteMap(2 << 20, 'm');

/// VRF red of a published directory, holding a network whose route map is "rm".
struct PublishedNetwork {
  /// As a local change; one that fits no frame and is raised is kept among the errors.
  void set(Network const& value) {
    // With room the setter itself can raise. Catching it here puts raised and reported errors into
    // one list, so a test can count both together.
    try {
      red->networkListIs(value);
    } catch (std::exception const& error) {
      link.errors.push_back(std::string("raised: ") + error.what());
    }
  }

  /// The route map of the replica's network, or "none".
  std::string held() const {
    auto const replicaRed = replica->vrfConfig("red");
    return replicaRed->networkListHas(prefix) ? replicaRed->networkList(prefix).routeMap.stdString() : "none";
  }

  // The order of the members matters, as they are initialized from top to bottom: the network must
  // be in the source before the link runs its first transfer.
  Kiv::Ptr<VrfConfigDir> const source = vrfConfigDirFactory("bgp"), replica = vrfConfigDirFactory("bgp");
  Kiv::Ptr<Config> const red = [this] {
    auto const vrf = source->vrfConfigIs("red");
    vrf->networkListIs(network("rm"));
    return vrf;
  }();
  Support::ReportingPair link{source, replica};
};

// With room the setter tries to send at once, without room a later pass does. Both ways must leave
// the replica in the same state, whether or not the old member was removed first.
TEST(ConfigTree, AMemberReplacedByOneThatFitsNoFrameEndsTheSameWithRoomOrWithout) {
  enum When { withRoom, withoutRoom };
  std::map<When, std::string> ends;
  for (bool const removedFirst : {true, false}) {
    for (When const when : {withRoom, withoutRoom}) {
      SCOPED_TRACE(std::string(removedFirst ? "removed first" : "replaced") +
                   (when == withRoom ? ", room" : ", no room"));
      PublishedNetwork published;
      auto& link = published.link;
      ASSERT_EQ(published.held(), "rm");

      if (when == withoutRoom) link.a->out()->roomIs(0);
      // Without room this removal is still owed when the oversized network takes its place, so the
      // replica must lose "rm" although the new value cannot be sent.
      if (removedFirst) published.red->networkListDel(prefix);
      published.set(network(hugeRouteMap));
      link.a->out()->roomIs(std::nullopt);
      link.settle();
      link.settle();
      ends[when] = published.held();
      // The replica must not hold a member that the source removed or replaced.
      EXPECT_NE(ends[when], "rm") << testing::PrintToString(link.errors);
    }
    // Both entries were written in this round of the outer loop, so each round compares its own
    // two results.
    EXPECT_EQ(ends[withRoom], ends[withoutRoom]);
  }
}

TEST(ConfigTree, AWritableReplicasChildrenTravelBack) {
  auto const source = vrfConfigDirFactory("bgp");
  auto const replica = vrfConfigDirFactory("bgp");
  configure(*source->vrfConfigIs("red"));
  MemoryPair link;
  link.a->publish(source, Access::writable);
  link.b->receive(replica, Access::writable);
  link.settle();

  // Changes are now made at the replica, so each of them has to reach the source: a removal of
  // children, a new default peer and a whole new VRF.
  replica->vrfConfig("red")->cleanupCollAttrsIs(true);
  replica->vrfConfig("red")->defaultPeerConfigIs(group)->weightIs(8);
  configure(*replica->vrfConfigIs("blue"));
  link.settle();
  EXPECT_FALSE(source->vrfConfig("red")->neighborConfigHas(neighbor));
  EXPECT_EQ(source->vrfConfig("red")->defaultPeerConfig()->weight(), 8u);
  // The replica comes first because it is the side that was changed, and the source has to match
  // it.
  EXPECT_EQ(firstDifference(replica, source), "");
}

/// Polls until the peer is gone or `done`.
void serve(Connection& link, int socket, auto done) {
  while (link.isOpen() && !done()) {
    // POLLOUT is requested only while there is something to write. A socket that can take data is
    // ready at once, so asking for it always would turn the wait without timeout into a busy loop.
    pollfd ready{socket, short(link.wantsWrite() ? POLLIN | POLLOUT : POLLIN), 0};
    ::poll(&ready, 1, -1);
    link.poll();
  }
}

/// Publishes `source` to a new process that runs `receiver(link, socket)` and exits with its result. Calls
/// `watch(link)` before each poll. Returns the closed connection and the status of the process.
std::pair<Kiv::Ptr<Connection>, int> publishToProcess(Kiv::Ptr<VrfConfigDir> const& source, auto receiver,
                                                      auto watch) {
  int sockets[2];
  // If socketpair fails, fork is not called and process is -1, the same value as for a failed
  // fork. One check covers both, and errno still belongs to the call that failed.
  pid_t const process = socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) == 0 ? fork() : -1;
  if (process < 0) throw std::system_error(errno, std::generic_category());
  // Each process keeps one end: the child index 1, the parent index 0. If the parent kept the
  // child's end open, it would not see the connection close when the child dies.
  close(sockets[process == 0 ? 0 : 1]);
  // The child leaves through _exit, which skips the exit handlers and static destructors that it
  // inherited from the test runner.
  if (process == 0) {
    // An exception must not unwind into the test runner's copy.
    [&]() noexcept { _exit(receiver(*Connection::overDescriptor(sockets[1]), sockets[1])); }();
  }

  auto const link = Connection::overDescriptor(sockets[0]);
  link->publish(source);
  // The comma calls watch and then yields false, so only the closing of the connection ends the
  // loop.
  serve(*link, sockets[0], [&] { return watch(*link), false; });
  int status = -1;
  // Reaps the child and yields the raw wait status, which is 0 only for a normal exit with code 0.
  waitpid(process, &status, 0);
  return {link, status};
}

TEST(ConfigTree, TheSenderOutlivesAReceiverKilledInTheMiddleOfAResend) {
  auto const source = vrfConfigDirFactory("bgp");
  auto const red = source->vrfConfigIs("red");
  configure(*red);
  // Several times what the output and the socket hold together.
  for (U64 target = 0; target < 100'000; ++target) red->routeTargetImportIs(target, true);
  // Counts the live stream adapters and paused outputs in the whole process. Comparing it before
  // and after shows whether the lost connection left any behind.
  auto const held = [] {
    return std::pair(Kiv::StreamAdapter::kivAllocTrackTypeInfo_.live(),
                     Kiv::NboAttrLog::FlowOut::kivAllocTrackTypeInfo_.live());
  };
  auto const heldBefore = held();

  auto const dieAtTheThousandthTarget = [](Connection& link, int socket) {
    auto const replica = vrfConfigDirFactory("bgp");
    // The listener is attached before anything is received, so it relies on the transfer filling
    // this "red" in place. SIGKILL cannot be handled, so the receiver ends without closing the
    // connection in an orderly way.
    Listener const killer(replica->vrfConfigIs("red"), [](std::string const& change) {
      if (change == "routeTargetImport[1000]") std::raise(SIGKILL);
    });
    link.receive(replica);
    serve(link, socket, [&] { return link.isSynced(replica); });
    return 0;
  };
  Kiv::AttributeId pausedAtTheEnd = 0;
  auto const [lost, death] = publishToProcess(source, dieAtTheThousandthTarget, [&](Connection& link) {
    auto const adapter = red->kivNboAttrLogSa(link.out());
    // Overwritten before each poll, so what remains is the state before the last one. The adapter
    // may not exist yet or may have nothing paused, and both count as 0.
    pausedAtTheEnd = adapter && adapter->flowOut() ? adapter->flowOut()->bookmark.owner() : 0;
  });
  EXPECT_TRUE(WIFSIGNALED(death) && WTERMSIG(death) == SIGKILL) << death;
  // 485 is the id of routeTargetImport, which proves that the receiver died while the sender was
  // paused inside that collection.
  EXPECT_EQ(pausedAtTheEnd, 485);
  EXPECT_FALSE(lost->isOpen());
  // The connection object is still held by lost, so the adapters must be released when the
  // connection closes, not when it is destroyed.
  EXPECT_EQ(held(), heldBefore);
  EXPECT_TRUE(red->notifieeList().empty());

  // No connection exists at this point, so only the full transfer to the next receiver can carry
  // the change.
  red->neighborConfig(neighbor)->descriptionIs("changed while nobody listened");
  // The forked process has its own copy of the source, so it can compare the trees directly and
  // needs to return only a yes or no.
  auto const compareWithTheInheritedSource = [&](Connection& link, int socket) {
    auto const replica = vrfConfigDirFactory("bgp");
    link.receive(replica);
    serve(link, socket, [&] { return link.isSynced(replica); });
    std::string const difference = firstDifference(source, replica);
    // The text goes to stderr because the process ends by _exit, which does not flush buffered
    // output.
    std::fputs(difference.c_str(), stderr);
    return difference.empty() ? 0 : 1;
  };
  EXPECT_EQ(publishToProcess(source, compareWithTheInheritedSource, [](Connection&) {}).second, 0);
}

// A change that the setter makes while an older change of the same member is still owed, and that fits no frame, is
// told once: raised to the setter, or reported to the connection's owner by the pass, but not both.
TEST(ConfigTree, AMemberThatFitsNoFrameIsToldOnceThoughAnOlderChangeOfItIsOwed) {
  PublishedNetwork published;
  auto& link = published.link;
  link.a->out()->roomIs(0);
  published.red->networkListIs(network("owed"));
  // The room is back but nothing has settled yet, so the change to "owed" is still waiting when
  // the oversized one is made.
  link.a->out()->roomIs(std::nullopt);
  published.set(network(hugeRouteMap));
  link.settle();
  link.settle();
  EXPECT_EQ(link.errors.size(), 1u) << testing::PrintToString(link.errors);
  // Neither "rm" nor "owed" may remain: the source holds neither of them any more, and its present
  // value cannot be sent.
  EXPECT_EQ(published.held(), "none");
}

// A change that fits no frame is not undone: the source keeps it and its reactors have heard it, whether the
// setter raised the error or a later pass reported it. The peer keeps its old single value, and loses the member
// that it held under that key.
TEST(ConfigTree, AChangeThatFitsNoFrameStaysAtTheSourceWhileThePeerKeepsItsOldValueOrLosesTheMember) {
  std::string const huge(2 << 20, 'g');
  for (bool const room : {true, false}) {
    SCOPED_TRACE(room ? "room" : "no room");
    auto const source = vrfConfigDirFactory("bgp"), replica = vrfConfigDirFactory("bgp");
    auto const red = source->vrfConfigIs("red");
    red->routeMapImportIs({1, 1}, "small");
    red->neighborConfigIs(neighbor)->peerGroupKeyIs(group);
    ReportingPair link{source, replica};
    // The listeners start after the small values were set, so each must hear exactly one change,
    // the oversized one.
    Listener vrfListener(red), neighborListener(red->neighborConfig(neighbor));
    PeerConfigKey hugeGroup(peerGroup);
    hugeGroup.group = huge;

    std::vector<std::string> raised;
    auto const change = [&](auto set) {
      try {
        set();
      } catch (Kiv::AttrLogRecordException const& error) {
        raised.push_back(error.what());
      }
    };
    if (!room) link.a->out()->roomIs(0);
    change([&] { red->routeMapImportIs({1, 1}, huge); });
    change([&] { red->neighborConfig(neighbor)->peerGroupKeyIs(hugeGroup); });
    link.a->out()->roomIs(std::nullopt);
    link.settle();
    link.settle();

    // The two errors move from one list to the other: with room both are raised and none is
    // reported, without room none is raised and both are reported.
    EXPECT_EQ(raised.size(), room ? 2u : 0u);
    EXPECT_EQ(link.errors.size(), room ? 0u : 2u) << testing::PrintToString(link.errors);
    EXPECT_EQ(red->routeMapImport({1, 1}), huge);
    EXPECT_EQ(red->neighborConfig(neighbor)->peerGroupKey(), hugeGroup);
    EXPECT_THAT(vrfListener.heard(), ElementsAre("routeMapImport[1/1]"));
    EXPECT_THAT(neighborListener.heard(), ElementsAre("peerGroupKey"));
    auto const replicaRed = replica->vrfConfig("red");
    // The two kinds end differently. The entry of the collection is gone from the replica, while
    // the single value still is "spines", the last one that could be sent.
    EXPECT_FALSE(replicaRed->routeMapImportHas({1, 1}));
    EXPECT_EQ(replicaRed->neighborConfig(neighbor)->peerGroupKey(), group);
  }
}

}  // namespace

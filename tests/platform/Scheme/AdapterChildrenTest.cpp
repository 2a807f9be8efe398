/*
 * Drives the adapters that carry a parent's children over a log connection, from both sides. The
 * writer tests change a published directory and compare the records on the wire; the reader tests
 * deliver records made by hand and look at the directory, the answers and the errors. Other tests
 * link a source to a replica through memory and compare the two trees, or check that a child
 * leaves the connection with its parent's hold on it. An announcement binds a child to an entity
 * id, and the child's own records mean nothing to the peer before that.
 */
#include <BgpCopy/ListenRangeCopyHandler.h>
#include <BgpGroup/BgpGroup.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Directories.h>
#include <support/Listener.h>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::EntityId;
using Kiv::Kiv_BitSet;
using Kiv::U16;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr Kiv::AttributeId envelope = Kiv::NboAttrLog::LogAttr::envelope;
// One value serves for each clear request, so the tests tell entries apart by their keys.
PeerClearRequest const request = clearRequestFor("10.0.0.1");

// Publishes a directory on a wire. In the lines that `told` returns, "+" marks an announced child
// or a set entry, "-" a removal, and "begin" and "end" enclose a resend.
struct ChildWriter : testing::Test, Published<VrfClearRequestDir> {
  // Passes the child but not its parent, so the callee has to find the parent, and the parent's
  // adapter, from the child.
  void attachByName(char const* attribute, Kiv::Ptr<Kiv::Entity> const& child) const {
    VrfClearRequestDir::_kivType.childAttrLogIs(&VrfClearRequestDir::_kivType, attribute, child, wire.end->out());
  }
};

TEST_F(ChildWriter, SendsAllOfAChildThatWasFilledBeforeItsAnnouncement) {
  // This adds the child without telling anyone, so the entry below is in place before the parent's
  // adapter hears of the child.
  auto const red = dir->newClearRequestDir("red");
  red->bgpPeerClearRequestIs("1", request);
  dir->clearRequestDirNotify("red");
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "+1", "end"));

  // This one's change has even been written, but under an id that the peer did not know yet.
  auto const blue = dir->newClearRequestDir("blue");
  blue->kivNboAttrLogSaIs({}, 1, wire.end->out(), nullptr);
  blue->bgpPeerClearRequestIs("2", request);
  // Takes the early record off the wire, so that the comparison below covers only what the
  // announcement brings.
  wire.sent();
  dir->clearRequestDirNotify("blue");
  EXPECT_THAT(told(wire), ElementsAre("+blue", "begin", "+2", "end"));
}

TEST(ChildAnnouncement, IsRepeatedUnderTheSameIdAndBringsAResendOnlyOnAnExternalConnection) {
  for (bool const external : {false, true}) {
    auto const dir = vrfClearRequestDirFactory("dir");
    auto const red = dir->clearRequestDirIs("red");
    Wire wire({.external = external});
    wire.end->publish(dir);
    wire.sent();
    EntityId const id = wire.idOf(red);
    dir->clearRequestDirNotify("red");
    // The child has no entries, so its resend is an empty pair of markers.
    EXPECT_EQ(told(wire), external ? (Lines{"+red", "begin", "end"}) : Lines{"+red"});
    EXPECT_EQ(wire.idOf(red), id);
  }
}

TEST_F(ChildWriter, HandsDownItsFlags) {
  adapter->flagIs(Kiv_BitSet::remoteReadOnly, true);
  adapter->flagIs(Kiv_BitSet::deferToFlowOut, true);
  auto const red = dir->clearRequestDirIs("red");
  wire.sent();
  // A new child takes over the flags that its parent's adapter has at that moment.
  EXPECT_EQ(wire.adapter(red)->flags(), adapter->flags());

  adapter->flagIs(Kiv_BitSet::deferToFlowOut, false);
  // A later change of the parent's flags reaches a child already there only when it is announced
  // again, as here.
  adapter->kivInstantiateSerialize();
  EXPECT_THAT(told(wire), ElementsAre("+red"));
  EXPECT_EQ(wire.adapter(red)->flags(), adapter->flags());
}

TEST_F(ChildWriter, KeepsNoRemovedChildAlive) {
  std::size_t const before = ClearRequestDir::kivAllocTrackTypeInfo_.live();
  // The children take this over, so their adapters no longer hold them weakly. The live count can
  // return to its old value only if removal takes those adapters away.
  adapter->flagIs(Kiv_BitSet::weakReference, false);
  dir->clearRequestDirIs("red");
  attachByName("clearRequestDir", dir->newClearRequestDir("blue"));
  dir->clearRequestDirDelAll();
  EXPECT_EQ(ClearRequestDir::kivAllocTrackTypeInfo_.live(), before);
  // The order in which the collection is cleared is not part of the test.
  EXPECT_THAT(told(wire), testing::UnorderedElementsAre("+red", "+blue", "-red", "-blue"));
}

TEST_F(ChildWriter, AttachesByAttributeNameOnlyAChildOfItsOwn) {
  auto const red = dir->newClearRequestDir("red");
  // Each call up to the next check is ignored without a record: an attribute that holds no
  // children, an unknown one, no child, a child without a parent, and one whose parent is not on
  // this connection.
  attachByName("name", red);
  attachByName("unknown", red);
  attachByName("clearRequestDir", nullptr);
  attachByName("clearRequestDir", clearRequestDirFactory("no parent"));
  auto const unmounted = vrfClearRequestDirFactory("unmounted");
  attachByName("clearRequestDir", unmounted->clearRequestDirIs("blue"));
  EXPECT_THAT(told(wire), IsEmpty());
  // The same child is accepted under the right attribute, so the refused calls left nothing behind
  // that stands in its way.
  attachByName("clearRequestDir", red);
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "end"));
}

// Only an announcement that the stream writes of its own accord is told to the connection's owner.
TEST_F(ChildWriter, RaisesToWhoeverAsksForAnAnnouncementThatFitsNoFrame) {
  // The name alone fills a frame, so a record that also carries an id cannot fit.
  Kiv::Name const huge = std::string(Kiv::NboAttrLog::maxFrameBytes, 'x');
  auto const child = dir->newClearRequestDir(huge);
  EXPECT_THROW(attachByName("clearRequestDir", child), Kiv::AttrLogRecordException);
  EXPECT_THROW(adapter->clearRequestDirNboAttrLogAdapterIs({}, child, 1, wire.end->out(), nullptr),
               Kiv::AttrLogRecordException);
  // The failed announcement must leave no adapter on the child, or its later changes would go out
  // under an id the peer never learned.
  EXPECT_FALSE(child->kivNboAttrLogSa(wire.end->out()));
  EXPECT_THAT(told(wire), IsEmpty());
  // The caller got the exception, so the owner of the connection is not told a second time.
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ChildWriter, LetsAChildWaitForAnEntityIdAndTheEndMarkerForTheChild) {
  // Without a free id the child cannot be announced, and its entry has to wait with it.
  adapter->demuxer()->entityIdsLeftIs(0);
  dir->clearRequestDirIs("red")->bgpPeerClearRequestIs("1", request);
  EXPECT_THAT(told(wire), IsEmpty());
  adapter->demuxer()->entityIdsLeftIs(1);
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "+1", "end"));

  dir->clearRequestDirDel("red");
  dir->clearRequestDirIs("blue");
  // Starts a resend of the directory. The begin marker goes out, but the end marker must wait for
  // blue: the peer would take blue for removed if the end came first.
  adapter->doThis();
  EXPECT_THAT(told(wire), ElementsAre("-red", "begin"));
  // Only a new id can help now, so the connection must not ask to be polled for writing.
  EXPECT_FALSE(wire.end->wantsWrite());
  adapter->demuxer()->entityIdsLeftIs(1);
  // The first end closes the directory's resend; the pair after it is blue's own, which is empty.
  EXPECT_THAT(told(wire), ElementsAre("+blue", "end", "begin", "end"));
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ChildWriter, GivesUpAnAnnouncementThatKeepsFailingAndTellsTheOwnerOnce) {
  Kiv::Name const huge = std::string(Kiv::NboAttrLog::maxFrameBytes, 'x');
  auto const child = dir->newClearRequestDir(huge);
  // The child gets its adapter ahead of the announcement, so the failure has an existing adapter
  // to take down and not only a new one.
  auto const childAdapter = child->kivNboAttrLogSaIs({}, 1, wire.end->out(), nullptr);
  EXPECT_NO_THROW(dir->clearRequestDirNotify(huge));
  // Giving up clears all three traces: the mark on the adapter, the adapter on the child, and the
  // key among those still to send. A key left there would be tried again without end.
  EXPECT_FALSE(childAdapter->flags().has(Kiv_BitSet::announcing));
  EXPECT_FALSE(child->kivNboAttrLogSa(wire.end->out()));
  ASSERT_TRUE(adapter->flowOut());
  EXPECT_FALSE(adapter->flowOut()->kivIsClearRequestDirDirtyDel(huge));
  // A state that takes the place of this one is told as well.
  adapter->demuxer()->createFlowOut(*adapter, VrfClearRequestDir::KivNboAttrLogSa::FlowOut::pastLastAttribute);

  // The child is off the connection by now, so this change writes nothing.
  child->bgpPeerClearRequestIs("unheard", request);
  dir->clearRequestDirIs("red");
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "end"));
  // One entry, although the announcement failed and the state that noted it was replaced in
  // between.
  EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr("attribute 258 exceeds")));
  EXPECT_FALSE(adapter->flowOut());
  EXPECT_FALSE(wire.end->wantsWrite());

  // A resend meets it again, and tells of it then.
  dir->clearRequestDirNotify(huge);
  // The resend walks the whole collection, so it sends red once more and fails once more on the
  // huge name. The second pair of markers belongs to red.
  adapter->doThis();
  EXPECT_THAT(told(wire), ElementsAre("begin", "+red", "end", "begin", "end"));
  EXPECT_THAT(wire.errors, ElementsAre(HasSubstr("attribute 258 exceeds")));
}

TEST_F(ChildWriter, AnnouncesEveryOtherChildAtOnceAroundOneThatFitsNoFrame) {
  Kiv::Name const huge = std::string(Kiv::NboAttrLog::maxFrameBytes, 'x');
  for (Kiv::Name const& name : {Kiv::Name("a"), huge, Kiv::Name("b"), Kiv::Name("c")})
    dir->newClearRequestDir(name);
  EXPECT_NO_THROW(adapter->kivInstantiateSerialize());
  Lines announced = told(wire);
  // Only the announcements matter here, so the markers of the resends are dropped before
  // comparing.
  std::erase_if(announced, [](std::string const& line) { return line == "begin" || line == "end"; });
  EXPECT_THAT(announced, testing::UnorderedElementsAre("+a", "+b", "+c"));
  EXPECT_THAT(wire.errors, ElementsAre(HasSubstr("attribute 258 exceeds")));
  EXPECT_FALSE(adapter->flowOut());
}

TEST(ChildRemoval, OfAChildThatNeverReachedThePeerSendsRaisesAndReportsNothing) {
  Kiv::Name const huge = std::string(Kiv::NboAttrLog::maxFrameBytes, 'x');
  enum Removal { one, all };
  enum When { withRoom, withoutRoom, inAResync };
  struct Case {
    Removal removal;
    When when;
    Lines told;
  };
  // Removing one child sends nothing, since the peer never knew it. Removing all still sends
  // "-red", which the peer has. In a resync the begin marker waits for room, so the resend covers
  // what is left after the removal: red in the first group, nothing in the second.
  Case const cases[] = {
      {one, withRoom, {}},
      {one, withoutRoom, {}},
      {one, inAResync, {"begin", "+red", "end", "begin", "end"}},
      {all, withRoom, {"-red"}},
      {all, withoutRoom, {"-red"}},
      {all, inAResync, {"begin", "end", "-red"}},
  };
  for (auto const& [removal, when, expected] : cases) {
    SCOPED_TRACE(std::to_string(removal) + ", " + std::to_string(when));
    Published<VrfClearRequestDir> published;
    auto& [dir, wire, adapter, id] = published;
    auto const child = dir->clearRequestDirIs(huge);
    dir->clearRequestDirIs("red");
    EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "end"));
    EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr("attribute 258 exceeds")));

    // A change to it before its removal stays as quiet.
    child->bgpPeerClearRequestIs("unheard", request);
    // With no room nothing can be written, so the removal meets a stream that is still waiting.
    if (when != withRoom) wire.roomIs(0);
    if (when == inAResync) adapter->doThis();
    // Removing one child returns it and removing all does not, so the cast gives both branches the
    // type void.
    EXPECT_NO_THROW(removal == one ? void(dir->clearRequestDirDel(huge)) : dir->clearRequestDirDelAll());
    wire.roomIs(std::nullopt);
    EXPECT_EQ(told(wire), expected);
    EXPECT_THAT(wire.errors, IsEmpty());
    EXPECT_EQ(keysOf(dir->clearRequestDir()), removal == one ? Keys{"red"} : Keys{});
    EXPECT_FALSE(adapter->flowOut());

    // A new child under the same name is tried and reported afresh, so the old failure is not
    // remembered against the key.
    dir->clearRequestDirIs(huge);
    EXPECT_THAT(told(wire), IsEmpty());
    EXPECT_THAT(wire.errors, ElementsAre(HasSubstr("attribute 258 exceeds")));
  }
}

TEST(ChildReplacement, UnderBackPressureLeavesNothingOfTheOldChild) {
  auto const source = vrfClearRequestDirFactory("dir");
  auto const replica = vrfClearRequestDirFactory("dir");
  source->clearRequestDirIs("red")->bgpPeerClearRequestIs("old", request);
  Kiv::NboAttrLog::MemoryPair const link;
  link.a->publish(source);
  link.b->receive(replica);
  link.settle();
  auto const oldReplica = replica->clearRequestDir("red");

  // Holds back the output, so that the removal and the new child under the same key are both
  // pending when it flows again.
  link.a->out()->roomIs(0);
  auto const removed = source->clearRequestDirDel("red");
  source->clearRequestDirIs("red")->bgpPeerClearRequestIs("new", request);
  link.a->out()->roomIs(std::nullopt);
  link.settle();
  // The old child is still held here. Its change must not reach the replica, where the key now
  // belongs to its successor.
  removed->bgpPeerClearRequestIs("late", request);
  link.settle();
  // A new object is needed: if the replica had kept its child, the entry "old" would have stayed
  // in it.
  EXPECT_NE(replica->clearRequestDir("red"), oldReplica);
  EXPECT_EQ(firstDifference(source, replica), "");
}

/// Whether the entity, or any below it, is on the connection of `out`.
bool isOn(Kiv::Entity const& entity, Kiv::Ptr<Kiv::NboAttrLog::Out> const& out) {
  // The children are asked even when the entity itself is off the connection, since each entity
  // has an adapter of its own.
  return entity.kivNboAttrLogSa(out) ||
         std::ranges::any_of(entity.children(), [&](auto const& child) { return isOn(*child, out); });
}

/// A kind of child under a kind of root, and one way for it to leave.
struct Departure {
  std::string name;
  std::function<Kiv::Ptr<Kiv::Entity>()> makeRoot;
  // Called on the source only; the replica gets its child over the link.
  std::function<void(Kiv::Entity&)> add;
  std::function<Kiv::Ptr<Kiv::Entity>(Kiv::Entity&)> child;
  std::function<void(Kiv::Entity&)> remove;
};

// Wraps functions on a concrete root type into ones on the base type, so that departures of
// different roots fit in one list.
template <class Root>
Departure departure(std::string name, auto makeRoot, auto add, auto child, auto remove) {
  // The cast holds because a departure's functions are only called on roots that its own
  // `makeRoot` built, or on their replicas built the same way.
  auto const typed = [](Kiv::Entity& root) -> Root& { return static_cast<Root&>(root); };
  return {std::move(name), [=] { return Kiv::Ptr<Kiv::Entity>(makeRoot()); },
          [=](Kiv::Entity& root) { add(typed(root)); },
          [=](Kiv::Entity& root) { return Kiv::Ptr<Kiv::Entity>(child(typed(root))); },
          [=](Kiv::Entity& root) { remove(typed(root)); }};
}

// A child still held after it left its parent is off the connection at once, on both ends, so that dropping it
// later touches neither; all below it leave with it.
TEST(ChildDeparture, TakesAHeldChildOffTheConnectionOnBothEndsWhicheverWayItLeaves) {
  auto const neighbor = PeerConfigKey::fromText("10.0.0.1");
  auto const group = PeerConfigKey::fromText("spines");
  auto const aConfig = [] { return configFactory("red"); };
  auto const withNeighbor = [=](Config& config) { config.neighborConfigIs(neighbor)->weightIs(3); };
  auto const theNeighbor = [=](Config& config) { return config.neighborConfig(neighbor); };
  auto const withDefaultPeer = [=](Config& config) { config.defaultPeerConfigIs(group)->weightIs(3); };
  auto const theDefaultPeer = [](Config& config) { return config.defaultPeerConfig(); };
  std::vector<Departure> const departures = {
      departure<VrfClearRequestDir>(
          "clearRequestDir", [] { return vrfClearRequestDirFactory("dir"); },
          [](auto& dir) { dir.clearRequestDirIs("red")->bgpPeerClearRequestIs("1", request); },
          [](auto& dir) { return dir.clearRequestDir("red"); }, [](auto& dir) { dir.clearRequestDirDel("red"); }),
      departure<Config>("neighborConfigDel", aConfig, withNeighbor, theNeighbor,
                        [=](auto& config) { config.neighborConfigDel(neighbor); }),
      departure<Config>("neighborConfigDelAll", aConfig, withNeighbor, theNeighbor,
                        [](auto& config) { config.neighborConfigDelAll(); }),
      departure<Config>("cleanupCollAttrs", aConfig, withNeighbor, theNeighbor,
                        [](auto& config) { config.cleanupCollAttrsIs(true); }),
      departure<Config>(
          "listenRangeDel", aConfig, [](auto& config) { config.listenRangeIs("spines"); },
          [](auto& config) { return config.listenRange("spines"); },
          [](auto& config) { config.listenRangeDel("spines"); }),
      departure<Config>("defaultPeerConfigDel", aConfig, withDefaultPeer, theDefaultPeer,
                        [](auto& config) { config.defaultPeerConfigDel(); }),
      departure<Config>("defaultPeerConfig replaced", aConfig, withDefaultPeer, theDefaultPeer,
                        [=](auto& config) { config.defaultPeerConfigIs(neighbor); }),
      departure<VrfConfigDir>(
          "vrfConfigDel", [] { return vrfConfigDirFactory("bgp"); },
          [=](auto& dir) { withNeighbor(*dir.vrfConfigIs("red")); }, [](auto& dir) { return dir.vrfConfig("red"); },
          [](auto& dir) { dir.vrfConfigDel("red"); }),
      departure<BgpGroup::ConfigDir>(
          "configDel", [] { return BgpGroup::configDirFactory("groups"); },
          [=](auto& dir) { dir.configIs("g1")->neighborIs(neighbor, true); },
          [](auto& dir) { return dir.config("g1"); }, [](auto& dir) { dir.configDel("g1"); }),
      departure<ListenRangeCopyHandlerDir>(
          "copyHandlerDel", [] { return listenRangeCopyHandlerDirFactory("copy"); },
          [](auto& dir) { dir.copyHandlerIs()->filteredAttributeIs(); },
          [](auto& dir) { return dir.copyHandler(); }, [](auto& dir) { dir.copyHandlerDel(); }),
      departure<ListenRangeCopyHandler>(
          "postAttributeCopyDeq", [] { return listenRangeCopyHandlerFactory(); },
          [](auto& handler) { handler.postAttributeCopyEnq(nullptr, nullptr, "/bgp", "asNumber"); },
          [](auto& handler) { return handler.postAttributeCopy().begin().member(); },
          [](auto& handler) { handler.postAttributeCopyDeq(); }),
  };
  // Without room, the removal and the new child wait together and may be merged. With room, the
  // removal can be written before the child is made again.
  enum Way { removed, removedWithoutRoom, madeAgainWithoutRoom, madeAgain };
  for (Departure const& d : departures) {
    for (Way const way : {removed, removedWithoutRoom, madeAgainWithoutRoom, madeAgain}) {
      SCOPED_TRACE(d.name + " in the way " + std::to_string(way));
      auto const source = d.makeRoot(), replica = d.makeRoot();
      d.add(*source);
      Kiv::NboAttrLog::MemoryPair const link;
      link.a->publish(source);
      link.b->receive(replica, Access::writable);
      link.settle();
      // These handles keep both children alive, so neither can be off the connection merely
      // because it was destroyed.
      Kiv::Ptr<Kiv::Entity> const sent = d.child(*source), got = d.child(*replica);
      ASSERT_TRUE(sent && got);
      ASSERT_TRUE(sent->kivNboAttrLogSa(link.a->out()) && got->kivNboAttrLogSa(link.b->out()));

      if (way != removed && way != madeAgain) link.a->out()->roomIs(0);
      d.remove(*source);
      // Checked before anything is settled: the child must be off as soon as the call returns,
      // even while the removal itself cannot be written.
      EXPECT_FALSE(isOn(*sent, link.a->out()));
      if (way == madeAgain || way == madeAgainWithoutRoom) d.add(*source);
      link.a->out()->roomIs(std::nullopt);
      link.settle();
      EXPECT_FALSE(isOn(*got, link.b->out()));
      // The replica has either no child or a new one, but never the old object under a new
      // announcement.
      EXPECT_NE(d.child(*replica), got);
      EXPECT_EQ(firstDifference(source, replica), "");
    }
  }
}

// Receives into a directory from records that the tests write by hand, with the writer's ids under
// their control.
struct ChildReader : testing::Test, Received<VrfClearRequestDir> {
  // Takes a fresh id on each call, so announcing a name twice stands for a replaced child and not
  // for a repetition.
  EntityId announce(Kiv::String const& name) {
    EntityId const child = wire.newId();
    set(name, child);
    return child;
  }

  // The directory's children and a child's entries use the same attribute id, so the entity id
  // alone decides where the record goes.
  void post(EntityId child, Kiv::String const& key) { wire.deliver({child, membersId}, encoded(key, request)); }
  Keys names() const { return keysOf(dir->clearRequestDir()); }
  // Throws if there is no child of that name.
  Keys requestsOf(Kiv::Name const& name) const {
    return keysOf(Kiv::valid(dir->clearRequestDir(name)).bgpPeerClearRequest());
  }
};

using ChildSweep = ChildReader;
using ChildEnvelope = ChildReader;

TEST_F(ChildReader, KeepsAChildOfTheSameIdAndReplacesOneOfAnotherWithoutAnEcho) {
  Listener listener(dir);
  EntityId const first = announce("red");
  post(first, "1");
  set("red", first);
  // The second announcement repeated the id, so it changed nothing and no one was notified.
  EXPECT_EQ(listener.heard().size(), 1u);
  EXPECT_EQ(requestsOf("red"), Keys{"1"});

  EntityId const second = announce("red");
  // The id of the replaced child leads nowhere now, so this entry is dropped without an error.
  post(first, "2");
  post(second, "3");
  EXPECT_EQ(listener.heard().size(), 2u);
  EXPECT_EQ(requestsOf("red"), Keys{"3"});
  remove("red");
  EXPECT_THAT(names(), IsEmpty());
  // Changes that come from the peer are not sent back to it.
  EXPECT_THAT(told(wire), IsEmpty());
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ChildReader, AnswersAnAnnouncementThatIsHandedInWithoutReplacingTheChild) {
  post(announce("red"), "1");
  // The record is handed straight to the adapter and not delivered. The answer is the directory's
  // own state for the key: an announcement for red, which is here, and a removal for the one that
  // is not.
  for (Kiv::String const name : {"red", "absent"}) {
    std::string record = encoded(name, wire.newId());
    adapter->handleAttrDeserialization(membersId, {}, 0, Kiv::allocate<Kiv::NboAttrLog::In>(record));
  }
  EXPECT_THAT(told(wire), ElementsAre("+red", "-absent"));
  EXPECT_EQ(requestsOf("red"), Keys{"1"});
}

TEST_F(ChildReader, BindsOnlyTheAnnouncedChild) {
  // The hook adds a child while red is still being taken in. That child must not receive red's id,
  // and it is a local change, so it does go out to the peer.
  Listener const maker(dir, [&](auto const&) { dir->clearRequestDirIs("the hook's"); });
  post(announce("red"), "1");
  EXPECT_THAT(told(wire), ElementsAre("+the hook's", "begin", "end"));

  // A writer that finds the adapter still active must not take the id either.
  Listener const meddler(dir, [&](std::string const& change) {
    // Reacts to blue alone, so that adding a child below does not call this hook into another
    // round.
    if (change != "clearRequestDir['blue']") return;
    adapter->flagIs(Kiv_BitSet::active, true);
    dir->clearRequestDirIs("the meddler's");
  });
  post(announce("blue"), "2");
  EXPECT_EQ(requestsOf("red"), Keys{"1"});
  EXPECT_EQ(requestsOf("blue"), Keys{"2"});
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ChildReader, ReplacesAndBindsAChildAlthoughEveryHookThrows) {
  post(announce("red"), "old");
  int count = 0;
  Listener const thrower(dir, [&](auto const&) { throw std::runtime_error(std::to_string(++count)); });
  post(announce("red"), "new");
  // The message carries the count, which shows that the first exception is the one the owner gets,
  // and that it gets one only.
  EXPECT_THAT(wire.errors, ElementsAre("1"));
  EXPECT_EQ(requestsOf("red"), Keys{"new"});
  EXPECT_THAT(told(wire), IsEmpty());
}

TEST_F(ChildReader, PassesAnIdFromAChildThatWasRemovedHereToItsSuccessor) {
  EntityId const red = announce("red");
  // Removes the child here while the peer still uses its id. The announcement that follows stands
  // for one the peer sent before it heard of the removal.
  auto const removed = dir->clearRequestDirDel("red");
  set("red", red);
  post(red, "1");
  // The old child is still held but has lost the id, so its change goes neither to the peer nor to
  // its successor.
  removed->bgpPeerClearRequestIs("2", request);
  EXPECT_EQ(requestsOf("red"), Keys{"1"});
  EXPECT_THAT(told(wire), ElementsAre("-red"));
}

TEST_F(ChildReader, RefusesAnIdThatAnEntityInPlaceHoldsAndChangesNothing) {
  EntityId const red = announce("red");
  EntityId const blue = announce("blue");
  post(red, "1");
  post(blue, "2");
  auto const other = vrfClearRequestDirFactory("other");
  EntityId const otherId = wire.mount(other);
  // A child of the other root, so ids are also tried that belong to no one in this directory.
  EntityId const cousin = wire.newId();
  wire.deliver({otherId, membersId}, encoded(Kiv::String("cousin"), cousin));
  Listener listener(dir);

  // A sibling, another root, and a child of that root; under the key of a child that is here and of one that is
  // not.
  for (EntityId const taken : {blue, otherId, cousin}) {
    for (Kiv::String const name : {"red", "green"}) {
      set(name, taken);
      EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr("an id that another entity holds")))
          << name << " under " << taken.number();
    }
  }
  // A root, under any of them.
  for (EntityId const taken : {red, otherId, cousin}) {
    auto const late = vrfClearRequestDirFactory("late");
    wire.mount(late, Access::writable, taken);
    EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr("an id that another entity holds")))
        << "root under " << taken.number();
    // The refused root is not left half mounted.
    EXPECT_FALSE(late->kivNboAttrLogSa(wire.end->out()));
  }
  EXPECT_THAT(listener.heard(), IsEmpty());
  // The three ids still lead to the entities that held them before the refusals.
  post(red, "3");
  post(blue, "4");
  wire.deliver({cousin, membersId}, encoded(Kiv::String("5"), request));
  EXPECT_EQ(names(), (Keys{"red", "blue"}));
  EXPECT_EQ(requestsOf("red"), (Keys{"1", "3"}));
  EXPECT_EQ(requestsOf("blue"), (Keys{"2", "4"}));
  EXPECT_EQ(keysOf(Kiv::valid(other->clearRequestDir("cousin")).bgpPeerClearRequest()), Keys{"5"});
  EXPECT_THAT(told(wire), IsEmpty());
}

TEST(ChildArrival, IsToldToTheMountsParentWhichMayThrow) {
  // The parent stands before the directory and the wire, which refer to it, so it outlives them.
  struct Parent : Kiv::PtrInterface {
    void kivRecordArrivedIs(bool) override { throw std::runtime_error("told"); }
  } parent;
  auto const dir = vrfClearRequestDirFactory("dir");
  Wire wire;
  dir->kivNboAttrLogSaIs({}, 1, wire.end->out(), &parent);
  EntityId const id = wire.mount(dir);
  wire.deliver({id, membersId}, encoded(Kiv::String("red"), wire.newId()));
  // The exception ends up with the owner of the connection, and the child it was told of stays in
  // place.
  EXPECT_THAT(wire.errors, ElementsAre("told"));
  ASSERT_TRUE(dir->clearRequestDir("red"));
  // The child's adapter takes over the parent given at the mount, and not the directory.
  EXPECT_EQ(wire.adapter(dir->clearRequestDir("red"))->parent(), &parent);
}

TEST_F(ChildSweep, SilencesEachChildUntilItIsAnnouncedAgainAndRemovesTheOthers) {
  EntityId const red = announce("red");
  announce("stale");
  // The peer never announced this one, so the sweep has to remove it just like the stale child.
  dir->newClearRequestDir("never bound");
  auto const kept = dir->clearRequestDir("red");

  marker(Marker::begin);
  // After the begin marker it is open whether the peer still has this child, so its local changes
  // are not sent until it is announced again.
  kept->bgpPeerClearRequestIs("silenced", request);
  set("red", red);
  kept->bgpPeerClearRequestIs("heard", request);
  announce("new");
  // What has not been announced since the begin marker goes now. Red keeps its object and its id.
  marker(Marker::end);
  EXPECT_EQ(names(), (Keys{"red", "new"}));
  EXPECT_EQ(dir->clearRequestDir("red"), kept);
  EXPECT_THAT(told(wire), ElementsAre("+heard"));
}

TEST_F(ChildSweep, EndsAlthoughAHookPutsEachChildBack) {
  announce("red");
  announce("blue");
  // The limit ends a sweep that would keep removing what the hook puts back; such a sweep would
  // then fail on the count below.
  int restorationsLeft = 100;
  Listener restorer(dir, [&](auto const&) {
    if (--restorationsLeft < 0) return;
    dir->clearRequestDirIs("red");
    dir->clearRequestDirIs("blue");
  });
  marker(Marker::begin);
  marker(Marker::end);
  // Two removals and two restorations: each child is removed once, and the sweep does not come
  // back for what the hook added.
  EXPECT_EQ(restorer.heard().size(), 4u);
  EXPECT_EQ(names(), (Keys{"red", "blue"}));
}

TEST_F(ChildEnvelope, StandsForTheFirstCollectionOfChildrenThatItLists) {
  // Filler with a striking value, so that a reader which took it for part of the key or the id
  // would fail.
  Kiv::U32 const spare = 0xdeadbeef;
  Kiv::U8 const padding = 0xff;
  EntityId const red = wire.newId();
  EntityId const blue = wire.newId();
  // A key end of 0 says nothing about where the key ends, so the child's id is read right behind
  // the key.
  wire.deliver({id, envelope}, encoded(U16(8), U16(0), membersId, spare, Kiv::String("red"), red));
  // The list ends at 16, after 4 bytes of offsets and three ids of 4 bytes. The spare word leads
  // to 20, the key with its 4 length bytes to 28 and the padding to 29, where the second offset
  // points, so the child's id is read from there. The 300 is passed over, since it names no
  // collection of children.
  wire.deliver({id, envelope},
               encoded(U16(16), U16(29), 300, membersId, -membersId, spare, Kiv::String("blue"), padding, blue));
  post(red, "1");
  post(blue, "2");
  EXPECT_EQ(requestsOf("red"), Keys{"1"});
  EXPECT_EQ(requestsOf("blue"), Keys{"2"});

  // A negative id in the list makes this a removal, which has no spare word before its key.
  wire.deliver({id, envelope}, encoded(U16(8), U16(0), -membersId, Kiv::String("red")));
  // This lists no collection of children, so blue stays although its name is in the record.
  wire.deliver({id, -envelope}, encoded(U16(8), U16(0), -300, Kiv::String("blue")));
  EXPECT_EQ(names(), Keys{"blue"});
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ChildEnvelope, WithABadOffsetRaisesAndChangesNothing) {
  // The list ends at 8, the key at 19 and the record at 27.
  struct Case {
    U16 listEnd, keyEnd;
    char const* message;
  };
  // For a list end, 3 lies inside the two offsets, 28 behind the record and 6 within the id at 4
  // to 8; 24 leaves 3 bytes, too few for the spare word. For a key end, 7 lies before the end of
  // the list, 18 cuts off the last letter of "red" and 20 leaves 7 of the 8 bytes of the child's
  // id.
  Case const cases[] = {
      {3, 0, "outside its record"}, {28, 0, "outside its record"}, {8, 28, "outside its record"},
      {8, 7, "outside its record"}, {6, 0, "inside an id"},        {8, 18, "inside its key"},
      {8, 20, "truncated"},         {24, 0, "truncated"},
  };
  for (auto const& [listEnd, keyEnd, message] : cases) {
    wire.deliver({id, envelope}, encoded(listEnd, keyEnd, membersId, 0u, Kiv::String("red"), EntityId::of(100)));
    EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr(message))) << listEnd << ", " << keyEnd;
    EXPECT_THAT(names(), IsEmpty());
  }
}

}  // namespace

namespace {

// A connection whose root an entity is keeps it when the entity leaves its parent, and so it does when an entity
// above it leaves: the root is still published, and its changes still go out. (On the directory's own connection
// the receiver refuses the root's orphan record, since the child holds its id there; only the sender is checked.)
TEST(ChildDeparture, LeavesARootBelowTheDepartingChildOnItsOwnConnection) {
  auto const key = PeerConfigKey::fromText("10.0.0.1");
  for (bool const sameConnection : {false, true}) {
    SCOPED_TRACE(sameConnection ? "root on the directory's connection" : "root on a connection of its own");
    auto const dir = vrfConfigDirFactory("bgp"), dirReplica = vrfConfigDirFactory("bgp");
    auto const neighbor = dir->vrfConfigIs("red")->neighborConfigIs(key);
    auto const neighborReplica = Kiv::allocate<PeerConfig>(key);
    Kiv::NboAttrLog::MemoryPair const ofDir, ofNeighbor;
    Kiv::NboAttrLog::MemoryPair const& rootLink = sameConnection ? ofDir : ofNeighbor;
    ofDir.a->publish(dir);
    ofDir.b->receive(dirReplica);
    rootLink.a->publish(neighbor);
    rootLink.b->receive(neighborReplica);
    // The receiver's refusal is expected here and must not disturb the test.
    if (sameConnection) ofDir.b->errorHandlerIs([](std::exception const&, std::string const&) {});
    ofDir.settle();
    ofNeighbor.settle();
    ASSERT_TRUE(rootLink.a->isSynced(neighbor));

    // The handle keeps the removed configuration alive, and the neighbor below it in its place.
    auto const config = dir->vrfConfigDel("red");
    // The bytes written so far, taken before the change. The link is not settled until after the
    // comparison, so growth shows that the sender wrote something.
    auto const sentBefore = rootLink.aToB->contents().size();
    neighbor->weightIs(11);
    EXPECT_TRUE(neighbor->kivNboAttrLogSa(rootLink.a->out()));
    EXPECT_TRUE(rootLink.a->isSynced(neighbor));
    rootLink.a->poll();
    EXPECT_GT(rootLink.aToB->contents().size(), sentBefore);
    ofDir.settle();
    ofNeighbor.settle();
    // On the shared connection the replica of the root was refused, so its weight is looked at
    // only on a link of its own.
    if (!sameConnection) {
      EXPECT_EQ(neighborReplica->weight(), 11u);
    }
    EXPECT_EQ(dirReplica->vrfConfig().size(), 0u);
  }
}

// A parent on two connections hands its child to both, and the child leaves both; a connection of the child's own
// keeps it.
TEST(ChildDeparture, LeavesEveryConnectionOfItsParentAndKeepsItsOwn) {
  auto const dir = vrfConfigDirFactory("bgp");
  auto const config = dir->vrfConfigIs("red");
  config->neighborConfigIs(PeerConfigKey::fromText("10.0.0.1"));
  auto const configReplica = configFactory("red");
  Kiv::NboAttrLog::MemoryPair const first, second, own;
  // The directory is published twice, so its child gets one adapter for each of the two
  // connections.
  for (auto const* link : {&first, &second}) {
    link->a->publish(dir);
    link->b->receive(vrfConfigDirFactory("bgp"));
  }
  own.a->publish(config);
  own.b->receive(configReplica);
  for (auto const* link : {&first, &second, &own}) link->settle();
  ASSERT_TRUE(config->kivNboAttrLogSa(first.a->out()) && config->kivNboAttrLogSa(second.a->out()));

  dir->vrfConfigDel("red");
  EXPECT_FALSE(isOn(*config, first.a->out()));
  EXPECT_FALSE(isOn(*config, second.a->out()));
  // A change after the removal, to show that the child's own connection still carries new entries
  // and not only what was sent before.
  config->neighborConfigIs(PeerConfigKey::fromText("10.0.0.2"));
  own.settle();
  EXPECT_TRUE(own.a->isSynced(config));
  EXPECT_EQ(firstDifference(config, configReplica), "");
}

}  // namespace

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
PeerClearRequest const request = clearRequestFor("10.0.0.1");

struct ChildWriter : testing::Test, Published<VrfClearRequestDir> {
  void attachByName(char const* attribute, Kiv::Ptr<Kiv::Entity> const& child) const {
    VrfClearRequestDir::_kivType.childAttrLogIs(&VrfClearRequestDir::_kivType, attribute, child, wire.end->out());
  }
};

TEST_F(ChildWriter, SendsAllOfAChildThatWasFilledBeforeItsAnnouncement) {
  auto const red = dir->newClearRequestDir("red");
  red->bgpPeerClearRequestIs("1", request);
  dir->clearRequestDirNotify("red");
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "+1", "end"));

  // This one's change has even been written, but under an id that the peer did not know yet.
  auto const blue = dir->newClearRequestDir("blue");
  blue->kivNboAttrLogSaIs({}, 1, wire.end->out(), nullptr);
  blue->bgpPeerClearRequestIs("2", request);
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
    EXPECT_EQ(told(wire), external ? (Lines{"+red", "begin", "end"}) : Lines{"+red"});
    EXPECT_EQ(wire.idOf(red), id);
  }
}

TEST_F(ChildWriter, HandsDownItsFlags) {
  adapter->flagIs(Kiv_BitSet::remoteReadOnly, true);
  adapter->flagIs(Kiv_BitSet::deferToFlowOut, true);
  auto const red = dir->clearRequestDirIs("red");
  wire.sent();
  EXPECT_EQ(wire.adapter(red)->flags(), adapter->flags());

  adapter->flagIs(Kiv_BitSet::deferToFlowOut, false);
  adapter->kivInstantiateSerialize();
  EXPECT_THAT(told(wire), ElementsAre("+red"));
  EXPECT_EQ(wire.adapter(red)->flags(), adapter->flags());
}

TEST_F(ChildWriter, KeepsNoRemovedChildAlive) {
  std::size_t const before = ClearRequestDir::kivAllocTrackTypeInfo_.live();
  adapter->flagIs(Kiv_BitSet::weakReference, false);
  dir->clearRequestDirIs("red");
  attachByName("clearRequestDir", dir->newClearRequestDir("blue"));
  dir->clearRequestDirDelAll();
  EXPECT_EQ(ClearRequestDir::kivAllocTrackTypeInfo_.live(), before);
  EXPECT_THAT(told(wire), testing::UnorderedElementsAre("+red", "+blue", "-red", "-blue"));
}

TEST_F(ChildWriter, AttachesByAttributeNameOnlyAChildOfItsOwn) {
  auto const red = dir->newClearRequestDir("red");
  attachByName("name", red);
  attachByName("unknown", red);
  attachByName("clearRequestDir", nullptr);
  attachByName("clearRequestDir", clearRequestDirFactory("no parent"));
  auto const unmounted = vrfClearRequestDirFactory("unmounted");
  attachByName("clearRequestDir", unmounted->clearRequestDirIs("blue"));
  EXPECT_THAT(told(wire), IsEmpty());
  attachByName("clearRequestDir", red);
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "end"));
}

TEST_F(ChildWriter, LetsAChildWaitForAnEntityIdAndTheEndMarkerForTheChild) {
  adapter->demuxer()->entityIdsLeftIs(0);
  dir->clearRequestDirIs("red")->bgpPeerClearRequestIs("1", request);
  EXPECT_THAT(told(wire), IsEmpty());
  adapter->demuxer()->entityIdsLeftIs(1);
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "+1", "end"));

  dir->clearRequestDirDel("red");
  dir->clearRequestDirIs("blue");
  adapter->doThis();
  EXPECT_THAT(told(wire), ElementsAre("-red", "begin"));
  EXPECT_FALSE(wire.end->wantsWrite());
  adapter->demuxer()->entityIdsLeftIs(1);
  EXPECT_THAT(told(wire), ElementsAre("+blue", "end", "begin", "end"));
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ChildWriter, GivesUpAnAnnouncementThatKeepsFailingAndTellsTheOwnerOnce) {
  Kiv::Name const huge = std::string(Kiv::NboAttrLog::maxFrameBytes, 'x');
  auto const child = dir->newClearRequestDir(huge);
  auto const childAdapter = child->kivNboAttrLogSaIs({}, 1, wire.end->out(), nullptr);
  EXPECT_NO_THROW(dir->clearRequestDirNotify(huge));
  EXPECT_FALSE(childAdapter->flags().has(Kiv_BitSet::announcing));
  EXPECT_FALSE(child->kivNboAttrLogSa(wire.end->out()));
  ASSERT_TRUE(adapter->flowOut());
  EXPECT_FALSE(adapter->flowOut()->kivIsClearRequestDirDirtyDel(huge));
  // A state that takes the place of this one is told as well.
  adapter->demuxer()->createFlowOut(*adapter, VrfClearRequestDir::KivNboAttrLogSa::FlowOut::pastLastAttribute);

  child->bgpPeerClearRequestIs("unheard", request);
  dir->clearRequestDirIs("red");
  EXPECT_THAT(told(wire), ElementsAre("+red", "begin", "end"));
  EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr("attribute 258 exceeds")));
  EXPECT_FALSE(adapter->flowOut());
  EXPECT_FALSE(wire.end->wantsWrite());

  // A resend meets it again, and tells of it then.
  dir->clearRequestDirNotify(huge);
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
    if (when != withRoom) wire.roomIs(0);
    if (when == inAResync) adapter->doThis();
    EXPECT_NO_THROW(removal == one ? void(dir->clearRequestDirDel(huge)) : dir->clearRequestDirDelAll());
    wire.roomIs(std::nullopt);
    EXPECT_EQ(told(wire), expected);
    EXPECT_THAT(wire.errors, IsEmpty());
    EXPECT_EQ(keysOf(dir->clearRequestDir()), removal == one ? Keys{"red"} : Keys{});
    EXPECT_FALSE(adapter->flowOut());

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

  link.a->out()->roomIs(0);
  auto const removed = source->clearRequestDirDel("red");
  source->clearRequestDirIs("red")->bgpPeerClearRequestIs("new", request);
  link.a->out()->roomIs(std::nullopt);
  link.settle();
  removed->bgpPeerClearRequestIs("late", request);
  link.settle();
  EXPECT_NE(replica->clearRequestDir("red"), oldReplica);
  EXPECT_EQ(firstDifference(source, replica), "");
}

struct ChildReader : testing::Test, Received<VrfClearRequestDir> {
  EntityId announce(Kiv::String const& name) {
    EntityId const child = wire.newId();
    set(name, child);
    return child;
  }

  void post(EntityId child, Kiv::String const& key) { wire.deliver({child, membersId}, encoded(key, request)); }
  Keys names() const { return keysOf(dir->clearRequestDir()); }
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
  EXPECT_EQ(listener.heard().size(), 1u);
  EXPECT_EQ(requestsOf("red"), Keys{"1"});

  EntityId const second = announce("red");
  post(first, "2");
  post(second, "3");
  EXPECT_EQ(listener.heard().size(), 2u);
  EXPECT_EQ(requestsOf("red"), Keys{"3"});
  remove("red");
  EXPECT_THAT(names(), IsEmpty());
  EXPECT_THAT(told(wire), IsEmpty());
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(ChildReader, AnswersAnAnnouncementThatIsHandedInWithoutReplacingTheChild) {
  post(announce("red"), "1");
  for (Kiv::String const name : {"red", "absent"}) {
    std::string record = encoded(name, wire.newId());
    adapter->handleAttrDeserialization(membersId, {}, 0, Kiv::allocate<Kiv::NboAttrLog::In>(record));
  }
  EXPECT_THAT(told(wire), ElementsAre("+red", "-absent"));
  EXPECT_EQ(requestsOf("red"), Keys{"1"});
}

TEST_F(ChildReader, BindsOnlyTheAnnouncedChild) {
  Listener const maker(dir, [&](auto const&) { dir->clearRequestDirIs("the hook's"); });
  post(announce("red"), "1");
  EXPECT_THAT(told(wire), ElementsAre("+the hook's", "begin", "end"));

  // A writer that finds the adapter still active must not take the id either.
  Listener const meddler(dir, [&](std::string const& change) {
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
  EXPECT_THAT(wire.errors, ElementsAre("1"));
  EXPECT_EQ(requestsOf("red"), Keys{"new"});
  EXPECT_THAT(told(wire), IsEmpty());
}

TEST_F(ChildReader, PassesAnIdFromAChildThatWasRemovedHereToItsSuccessor) {
  EntityId const red = announce("red");
  auto const removed = dir->clearRequestDirDel("red");
  set("red", red);
  post(red, "1");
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
    EXPECT_FALSE(late->kivNboAttrLogSa(wire.end->out()));
  }
  EXPECT_THAT(listener.heard(), IsEmpty());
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
  struct Parent : Kiv::PtrInterface {
    void kivRecordArrivedIs(bool) override { throw std::runtime_error("told"); }
  } parent;
  auto const dir = vrfClearRequestDirFactory("dir");
  Wire wire;
  dir->kivNboAttrLogSaIs({}, 1, wire.end->out(), &parent);
  EntityId const id = wire.mount(dir);
  wire.deliver({id, membersId}, encoded(Kiv::String("red"), wire.newId()));
  EXPECT_THAT(wire.errors, ElementsAre("told"));
  ASSERT_TRUE(dir->clearRequestDir("red"));
  EXPECT_EQ(wire.adapter(dir->clearRequestDir("red"))->parent(), &parent);
}

TEST_F(ChildSweep, SilencesEachChildUntilItIsAnnouncedAgainAndRemovesTheOthers) {
  EntityId const red = announce("red");
  announce("stale");
  dir->newClearRequestDir("never bound");
  auto const kept = dir->clearRequestDir("red");

  marker(Marker::begin);
  kept->bgpPeerClearRequestIs("silenced", request);
  set("red", red);
  kept->bgpPeerClearRequestIs("heard", request);
  announce("new");
  marker(Marker::end);
  EXPECT_EQ(names(), (Keys{"red", "new"}));
  EXPECT_EQ(dir->clearRequestDir("red"), kept);
  EXPECT_THAT(told(wire), ElementsAre("+heard"));
}

TEST_F(ChildSweep, EndsAlthoughAHookPutsEachChildBack) {
  announce("red");
  announce("blue");
  int restorationsLeft = 100;
  Listener restorer(dir, [&](auto const&) {
    if (--restorationsLeft < 0) return;
    dir->clearRequestDirIs("red");
    dir->clearRequestDirIs("blue");
  });
  marker(Marker::begin);
  marker(Marker::end);
  EXPECT_EQ(restorer.heard().size(), 4u);
  EXPECT_EQ(names(), (Keys{"red", "blue"}));
}

TEST_F(ChildEnvelope, StandsForTheFirstCollectionOfChildrenThatItLists) {
  Kiv::U32 const spare = 0xdeadbeef;
  Kiv::U8 const padding = 0xff;
  EntityId const red = wire.newId();
  EntityId const blue = wire.newId();
  wire.deliver({id, envelope}, encoded(U16(8), U16(0), membersId, spare, Kiv::String("red"), red));
  wire.deliver({id, envelope},
               encoded(U16(16), U16(29), 300, membersId, -membersId, spare, Kiv::String("blue"), padding, blue));
  post(red, "1");
  post(blue, "2");
  EXPECT_EQ(requestsOf("red"), Keys{"1"});
  EXPECT_EQ(requestsOf("blue"), Keys{"2"});

  wire.deliver({id, envelope}, encoded(U16(8), U16(0), -membersId, Kiv::String("red")));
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

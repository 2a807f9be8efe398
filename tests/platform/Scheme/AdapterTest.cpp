// The life cycle of an adapter.
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Directories.h>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::Kiv_BitSet;
using testing::ElementsAre;
using testing::IsEmpty;

struct AdapterLife : testing::Test, Published<ClearResponseDir> {};

TEST_F(AdapterLife, IsOnePerOutput) {
  // Asking again for the same output returns the adapter that exists, while a null output is
  // refused with an exception.
  EXPECT_EQ(dir->kivNboAttrLogSaIs({}, 1, wire.end->out(), nullptr), adapter);
  EXPECT_EQ(raised<Kiv::RangeException>([&] { dir->kivNboAttrLogSaIs({}, 1, nullptr, nullptr); }), "null ValidPtr");

  Wire second;
  second.end->publish(dir);
  second.sent();
  dir->bgpPeerClearResponseIs("both", true);
  // Deleting hands back the adapter of this output, and a second attempt finds none. The adapter
  // of the second wire is untouched and goes on sending.
  EXPECT_EQ(dir->kivNboAttrLogSaDel(wire.end->out()), adapter);
  EXPECT_FALSE(dir->kivNboAttrLogSaDel(wire.end->out()));
  dir->bgpPeerClearResponseIs("second", true);
  EXPECT_THAT(told(wire), ElementsAre("+both"));
  EXPECT_THAT(told(second), ElementsAre("+both", "+second"));
}

TEST(AdapterHold, KeepsItsEntityAliveUnlessWeak) {
  Kiv::AllocTrackTypeInfo const& entities = ClearResponseDir::kivAllocTrackTypeInfo_;
  std::size_t const before = entities.live();
  Wire wire;
  // Nothing but the adapter refers to this directory once the statement ends. A weak reference
  // does not hold it, so the live count falls back at once.
  clearResponseDirFactory("weak")->kivNboAttrLogSaIs({Kiv_BitSet::weakReference}, 1, wire.end->out(), nullptr);
  EXPECT_EQ(entities.live(), before);
  clearResponseDirFactory("strong")->kivNboAttrLogSaIs({}, 1, wire.end->out(), nullptr);
  // The strong adapter is now the directory's only holder, so it lives until closing the
  // connection lets go of it.
  EXPECT_EQ(entities.live(), before + 1);
  wire.end->close();
  EXPECT_EQ(entities.live(), before);
}

TEST_F(AdapterLife, ClonesItsAccessButNotItsTransfers) {
  wire.roomIs(0);
  dir->bgpPeerClearResponseIs("owed", true);
  adapter->flagIs(Kiv_BitSet::remoteReadOnly, true);
  adapter->flagIs(Kiv_BitSet::outputEnabled, false);

  auto const clone = adapter->cloneSa();
  // The whole word is compared, so a stray flag would fail too. remoteReadOnly is carried over,
  // whereas outputEnabled is on in the clone although it was switched off in the original.
  EXPECT_EQ(clone->flags().word, Kiv_BitSet::remoteReadOnly | Kiv_BitSet::weakReference |
                                     Kiv_BitSet::noFlowOutState | Kiv_BitSet::outputEnabled);
  wire.roomIs(std::nullopt);
  dir->bgpPeerClearResponseIs("new", true);
  // "owed" stays behind with the original, whose output is disabled, so the single record is the
  // clone's, under an entity id of its own.
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{clone->entityId(), membersId}, encoded(Kiv::String("new"), true)}));
  EXPECT_NE(clone->entityId(), adapter->entityId());
}

TEST_F(AdapterLife, HearsNothingWhileSwitchedOffOrAZombie) {
  adapter->hasNotificationActiveIs(false);
  // A change made while notifications are off is not made up for later: "off" and "zombie" are
  // missing from the lines below.
  dir->bgpPeerClearResponseIs("off", true);
  adapter->hasNotificationActiveIs(true);
  dir->bgpPeerClearResponseIs("on", true);

  adapter->kivDoZombieReactors(true);
  EXPECT_TRUE(adapter->kivMarkedForDeletion());
  EXPECT_FALSE(adapter->hasNotificationActive());
  dir->bgpPeerClearResponseIs("zombie", true);
  // Reviving the reactors also restores notifications, without a separate call to
  // hasNotificationActiveIs().
  adapter->kivDoZombieReactors(false);
  dir->bgpPeerClearResponseIs("revived", true);
  EXPECT_THAT(told(wire), ElementsAre("+on", "+revived"));
}

TEST(AdapterReactor, DoesNothingOnceItsAdapterHasDied) {
  Wire wire;
  auto const dir = clearResponseDirFactory("dir");
  wire.end->publish(dir);
  wire.sent();
  using Reactor = ClearResponseDir::NotifieeConst;
  auto adapter = wire.adapter(dir);
  // Its own reactor, as anyone may find it, and one made for it that keeps listening to the entity.
  Kiv::Ptr<Reactor> const own =
      static_cast<Reactor*>(dir->notifieeList().findStreamReactor([](auto const&) { return true; }));
  Kiv::Ptr<Reactor> const made = static_cast<Reactor*>(
      ClearResponseDir::KivNboAttrLogSa::KivNboAttrLogSaAdapter_::KivNboAttrLogSaAdapter_Is(*adapter).get());
  // A reactor made by hand listens to nothing until it is given a notifier.
  made->notifierIs(dir);
  ASSERT_EQ(own->kivReactor(), adapter.get());
  ASSERT_EQ(made->kivReactor(), adapter.get());

  dir->kivNboAttrLogSaDel(wire.end->out());
  // The directory has let go of the adapter above, and this drops the test's own pointer. Both
  // reactors are still held here, so they outlive it and must have their back pointers cleared.
  adapter = nullptr;
  EXPECT_EQ(own->kivReactor(), nullptr);
  EXPECT_EQ(made->kivReactor(), nullptr);
  // The handlers are called directly as well, since a reactor that merely stopped listening would
  // pass the change below without its null adapter being put to the test.
  for (Reactor* const reactor : {own.get(), made.get()}) {
    reactor->onBgpPeerClearResponse("direct");
    reactor->onNotificationException();
  }
  dir->bgpPeerClearResponseIs("changed", true);
  EXPECT_FALSE(dir->kivNboAttrLogSa(wire.end->out()));
  EXPECT_THAT(wire.sent(), IsEmpty());
  EXPECT_THAT(wire.errors, IsEmpty());

  // Pointed at a new adapter, it works for that one, until that dies too.
  auto next = dir->kivNboAttrLogSaIs({}, 1, wire.end->out(), nullptr);
  wire.sent();
  static_cast<ClearResponseDir::KivNboAttrLogSa::KivNboAttrLogSaAdapter_&>(*made).kivReactorAdapterIs(next.get());
  made->onBgpPeerClearResponse("changed");
  EXPECT_THAT(told(wire), testing::Contains("+changed"));
  dir->kivNboAttrLogSaDel(wire.end->out());
  next = nullptr;
  EXPECT_EQ(made->kivReactor(), nullptr);
}

TEST(AdapterRemount, TakesTheWholeTreeOffTheOldOutput) {
  auto const dir = vrfConfigDirFactory("bgp");
  auto const range = dir->vrfConfigIs("red")->listenRangeIs("servers");
  Wire old;
  old.end->publish(dir);
  old.sent();
  // With no room the new child stays owed to the old output, so the move happens while something
  // is still waiting to be sent.
  old.roomIs(0);
  dir->vrfConfigIs("owed");

  Kiv::NboAttrLog::MemoryPair const link;
  old.adapter(dir)->doRemountSelf(link.a->out());
  // Room returns only after the move. Had the debt stayed with the old output, it would be written
  // now.
  old.roomIs(std::nullopt);
  // The changes touch a grandchild, a child and a child created after the move, so an adapter left
  // behind at any of these levels would show up on the old wire.
  range->prefixListIs(Wirl::IpGenPrefix("10.0.0.0/8"), {});
  dir->vrfConfig("red")->asNumberIs(64512);
  dir->vrfConfigIs("blue")->asNumberIs(64513);
  EXPECT_THAT(old.sent(), IsEmpty());

  auto const replica = vrfConfigDirFactory("bgp");
  link.a->publish(dir);
  link.b->receive(replica);
  // Both ends must have exchanged everything before the trees are compared. An empty difference
  // then shows that the new output received the full state, including what the old one was owed.
  link.settle();
  EXPECT_EQ(firstDifference(dir, replica), "");
}

/// Every entry point of an adapter that lacks its entity or its output.
void expectInert(VrfClearRequestDir::KivNboAttrLogSa& adapter, Wire& wire) {
  Kiv::Name const key = "red";
  std::string record = encoded(key);
  adapter.onClearRequestDir(key);
  adapter.kivHandleClearRequestDirSerializeSing(key, clearRequestDirFactory(key));
  adapter.kivHandleClearRequestDirSerializeColl();
  adapter.kivInstantiateSerialize();
  adapter.doThis();
  adapter.freeResyncState(nullptr);
  adapter.handleAttrTransaction(membersId, Marker::end, 0);
  adapter.handleAttrDeserialization(-membersId, {}, 0, nullptr);
  // This asks for the removal of "red", which matters to a caller whose directory still has such a
  // child.
  adapter.handleAttrDeserialization(-membersId, {}, 0, Kiv::allocate<Kiv::NboAttrLog::In>(record));
  EXPECT_EQ(adapter.handleAttrFlowOut(membersId), 0);
  EXPECT_EQ(raised<Kiv::RangeException>([&] { adapter.cloneSa(); }), "null ValidPtr");
  EXPECT_EQ(raised<Kiv::RangeException>([&] { adapter.doSerializeOrphan(); }), "null ValidPtr");
  EXPECT_FALSE(adapter.flowOut());
  EXPECT_FALSE(adapter.flags().has(Kiv_BitSet::announcing | Kiv_BitSet::active));
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST(AdapterRemains, DoNothingOnceTheEntityHasDied) {
  for (bool const zombie : {false, true}) {
    Wire wire;
    auto dir = vrfClearRequestDirFactory("dir");
    // The reference has to be weak, or the adapter would keep the directory alive past the reset
    // below.
    dir->kivNboAttrLogSaIs({Kiv_BitSet::weakReference}, 1, wire.end->out(), nullptr);
    auto const adapter = wire.adapter(dir);
    wire.roomIs(0);
    dir->clearRequestDirIs("owed");
    // Makes sure that a transfer is pending, so that the death of the entity has something to
    // clean up.
    ASSERT_TRUE(adapter->flowOut());
    adapter->kivDoZombieReactors(zombie);

    dir = nullptr;
    wire.roomIs(std::nullopt);
    EXPECT_FALSE(adapter->notifier());
    // The test's pointer is the last one, so neither the connection nor a reactor still holds the
    // adapter.
    EXPECT_EQ(adapter->references(), 1u);
    expectInert(*adapter, wire);
  }
}

TEST(AdapterRemains, DoNothingOnceTheConnectionHasClosed) {
  Published<VrfClearRequestDir> source;
  auto const red = source.dir->clearRequestDirIs("red");
  source.wire.sent();
  source.wire.end->close();
  // Asks for a child's adapter on the output that has closed, which must put nothing on the wire
  // either.
  VrfClearRequestDir::_kivType.childAttrLogIs(&VrfClearRequestDir::_kivType, "clearRequestDir", red,
                                              source.wire.end->out());
  expectInert(*source.adapter, source.wire);
  // The same child is still there, so the removal record that expectInert() handed in was not
  // applied.
  EXPECT_EQ(source.dir->clearRequestDir("red"), red);
}

}  // namespace

/*
 * Checks the attribute records that peer groups and their directories exchange with a peer. The
 * Wire tests change an entity and read what went out through sent(), or push records in through
 * deliver() and look at the entity; the last tests join a source to a replica, let the link settle
 * and compare the two. Ids 259 and 260 belong to the base type, 386 and 388 to the group itself.
 * Room on the wire is taken away and given back to see what a sender remembers meanwhile.
 */
#include <BgpGroup/Streams.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Listener.h>
#include <support/Wire.h>

namespace {

using namespace Support;
using Group::GroupOrigin;
using Group::GroupType;
using Kiv::String;
using Kiv::NboAttrLog::PayloadSection;
using Kiv::NboAttrLog::TypeId;
using Routing::Bgp::PeerConfigKey;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

PeerConfigKey peer(char const* text) { return PeerConfigKey::fromText(text); }

/// Publishes the entity, gets its first transfer out of the way, and returns the id in its records.
Kiv::EntityId published(Wire& wire, Kiv::Ptr<Kiv::Entity> const& entity) {
  wire.end->publish(entity);
  // The result is dropped on purpose: taking the records here leaves later sent() calls with just
  // the changes a test makes.
  wire.sent();
  return wire.idOf(entity).mirrored();
}

TEST(PeerGroupStream, AnOrphanNamesItsBaseTypeAndSendsTheBasesAttributesFirst) {
  Wire wire;
  auto const group = BgpGroup::statusFactory("g1");
  group->neighborIs(peer("10.0.0.1"), true);
  wire.end->publish(group);

  auto const records = wire.sent();
  // The base's 259 and 260 precede the group's own 386 and 388. A collection goes out between
  // begin and end, so the one neighbor is the single 388 in the middle.
  EXPECT_THAT(outline(records),
              ElementsAre("136", "135", "259", "260", "386", "begin 388", "388", "end 388", "135"));
  // Without a parent the group has to say what it is: the derived type's name, then the base's,
  // the constructor argument and the id that its later records use.
  std::string const body =
      encoded(PayloadSection::types, TypeId{"BgpGroup::Status"}, TypeId{"Group::Status"},
              PayloadSection::constructorArgs, String("g1"), PayloadSection::entityId, wire.idOf(group).mirrored());
  EXPECT_EQ(records.at(0), (Record{{{1, 0}, 136, 1, 0, 0, 0}, body}));
}

TEST(PeerGroupStream, EachChangeIsOneRecord) {
  Wire wire;
  auto const group = BgpGroup::configFactory("g1");
  Kiv::EntityId const id = published(wire, group);

  group->originIs(GroupOrigin::builtIn);
  group->vrfNameIs("red");
  group->neighborIs(peer("10.0.0.1"), false);
  group->neighborDel(peer("10.0.0.1"));
  // A removal uses the negated id, -388, and carries the key without a value. The records keep the
  // order of the calls.
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{id, 259, 1, 0, 0, 0}, encoded(GroupOrigin::builtIn)},
                                       Record{{id, 386, 1, 0, 0, 0}, encoded(String("red"))},
                                       Record{{id, 388, 1, 0, 0, 0}, encoded(peer("10.0.0.1"), false)},
                                       Record{{id, -388, 1, 0, 0, 0}, encoded(peer("10.0.0.1"))}));
}

TEST(PeerGroupStream, Id259IsTheOriginOfAConfigButTheTypeOfAStatus) {
  Wire wire;
  auto const config = BgpGroup::configFactory("g1");
  auto const status = BgpGroup::statusFactory("g1");
  // The type decides what an id means: the same 1 under 259 becomes a config's origin but a
  // status's group type, and a status takes its origin from 260.
  wire.deliver({wire.mount(config), 259}, encoded(1u));
  wire.deliver({wire.mount(status), 259}, encoded(1u));
  wire.deliver({wire.idOf(status), 260}, encoded(2u));

  EXPECT_EQ(config->origin(), GroupOrigin(1));
  EXPECT_EQ(status->groupType(), GroupType(1));
  EXPECT_EQ(status->origin(), GroupOrigin(2));
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST(PeerGroupStream, RecordsThatAGroupCannotTakeChangeNothing) {
  Wire wire;
  auto const group = BgpGroup::configFactory("g1");
  Kiv::EntityId const id = wire.mount(group);
  Listener listener(group);

  wire.deliver({id, 258}, encoded(Group::GroupKey(7, "other")));
  wire.deliver({id, 387}, encoded(String("other")));
  wire.deliver({id, 144}, encoded(Kiv::U16(8), Kiv::U16(0), 388, 0u, peer("10.0.0.1"), true));
  EXPECT_THAT(wire.errors, IsEmpty());
  // The limit is inclusive: 101 bytes are refused with an error, while the 100 bytes below are
  // taken.
  wire.deliver({id, 386}, encoded(String(std::string(101, 'v'))));
  EXPECT_THAT(wire.errors, ElementsAre("VrfName::bytes > VrfName::maxLength not allowed"));
  EXPECT_THAT(listener.heard(), IsEmpty());

  wire.deliver({id, 386}, encoded(String(std::string(100, 'v'))));
  EXPECT_EQ(group->vrfName().bytes(), 100u);
}

TEST(PeerGroupStream, EachLevelHasItsOwnDirtyBits) {
  // The bit of a value is set while it is owed, that of a collection once it is not.
  struct {
    Kiv::AttributeId start;
    // Start 259 leaves 259 (bit 2) and 260 (bit 4) owed on the base's level and 386 (bit 1) on the
    // group's own. Start 260 drops the 2, and 386 drops the 4 as well.
    unsigned long base, own;
    bool owesAnything;
  } const cases[] = {{259, 2 | 4, 1, true}, {260, 4, 1, true}, {386, 0, 1, true},
                     {387, 0, 0, true},     {388, 0, 0, true}, {389, 0, 2, false}};
  for (auto const& expected : cases) {
    SCOPED_TRACE(expected.start);
    auto const state = Kiv::allocate<BgpGroup::Status::KivNboAttrLogSa::FlowOut>(expected.start);
    EXPECT_EQ(state->kivDirtyBitSet0().kivBitSet().to_ulong(), expected.base);
    EXPECT_EQ(state->kivDirtyBitSet1().kivBitSet().to_ulong(), expected.own);
    // Zero on both levels does not mean finished: from 387 or 388 the collection is still owed
    // because its bit, 2, is clear. Start 389 sets that bit, and then nothing is owed.
    EXPECT_EQ(state->hasDirtyAttributes(), expected.owesAnything);
  }
}

TEST(PeerGroupStream, ChangesWithoutRoomAreMarkedOnTheirLevelAndFollowWithTheirLatestState) {
  Wire wire;
  auto const group = BgpGroup::configFactory("g1");
  Kiv::EntityId const id = published(wire, group);

  wire.roomIs(0);
  group->neighborIs(peer("10.0.0.1"), true);
  group->neighborDel(peer("10.0.0.1"));
  group->originIs(GroupOrigin::configured);
  auto const state = wire.adapter(group)->flowOut();
  // The base's 2 is the changed origin. The group's own 2 says that the collection as a whole has
  // been sent, so the removed neighbor does not show in these bits; vrfName then adds 1 and makes
  // it 3.
  EXPECT_EQ(state->kivDirtyBitSet0().kivBitSet().to_ulong(), 2u);
  EXPECT_EQ(state->kivDirtyBitSet1().kivBitSet().to_ulong(), 2u);
  group->vrfNameIs("red");
  group->vrfNameIs("blue");
  EXPECT_EQ(state->kivDirtyBitSet1().kivBitSet().to_ulong(), 3u);
  EXPECT_THAT(wire.sent(), IsEmpty());

  wire.roomIs(std::nullopt);
  // Two values of vrfName shrink to the latest, and a neighbor added and removed meanwhile leaves
  // just its removal. The order is that of the ids: the neighbor changed first but comes last.
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{id, 259}, encoded(GroupOrigin::configured)},
                                       Record{{id, 386}, encoded(String("blue"))},
                                       Record{{id, -388}, encoded(peer("10.0.0.1"))}));
}

TEST(PeerGroupStream, APassCrossesFromTheBasesAttributesToTheGroupsOwn) {
  constexpr std::size_t oneRecord = Kiv::NboAttrLog::Out::flowOutRoom, plenty = 2 * oneRecord;
  struct {
    Kiv::AttributeId start;
    std::size_t room;
    // The id from which a later pass goes on, or 0 when the pass has ended. A config has no 260,
    // so a pass from 259 with room for one record stops at 386, the first id of the derived level.
    Kiv::AttributeId next;
    std::vector<std::string> sent;
  } const cases[] = {
      {259, oneRecord, 386, {"259"}}, {260, 0, 386, {}},    {385, plenty, 0, {"386", "begin 388", "end 388"}},
      {386, oneRecord, 388, {"386"}}, {387, plenty, 0, {}}, {388, plenty, 0, {"begin 388", "end 388"}},
      {389, plenty, 0, {}},
  };
  for (auto const& expected : cases) {
    SCOPED_TRACE(expected.start);
    Wire wire;
    auto const group = BgpGroup::configFactory("g1");
    published(wire, group);
    wire.adapter(group)->doThis();

    wire.roomIs(expected.room);
    EXPECT_EQ(wire.adapter(group)->handleAttrFlowOut(expected.start), expected.next);
    wire.roomIs(0);
    EXPECT_EQ(outline(wire.sent()), expected.sent);
  }
}

TEST(PeerGroupStream, ADirectoryAnnouncesAGroupByNameAndItsStateFollows) {
  Wire wire;
  auto const dir = BgpGroup::configDirFactory("groups");
  Kiv::EntityId const id = published(wire, dir);

  auto const group = dir->configIs("g1");
  auto const records = wire.sent();
  // No 136 record with type names is needed here: the directory's 258 gives the name and the id,
  // and the group's attributes follow.
  EXPECT_THAT(outline(records), ElementsAre("258", "259", "386", "begin 388", "end 388"));
  EXPECT_EQ(records.at(0), (Record{{id, 258, 1, 0, 151, 0}, encoded(String("g1"), wire.idOf(group).mirrored())}));

  dir->configDel("g1");
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{id, -258, 1, 0, 0, 0}, encoded(String("g1"))}));
}

TEST(PeerGroupStream, AGroupMadeAgainUnderBackPressureKeepsNothingOfTheOldOne) {
  auto const source = BgpGroup::statusDirFactory("groups");
  auto const replica = BgpGroup::statusDirFactory("groups");
  source->statusIs("g1")->neighborIs(peer("10.0.0.1"), true);
  Kiv::NboAttrLog::MemoryPair link;
  link.a->publish(source);
  link.b->receive(replica);
  link.settle();
  auto const old = replica->status("g1");

  link.a->out()->roomIs(0);
  source->statusDel("g1");
  source->statusIs("g1")->groupTypeIs(GroupType::peers);
  link.a->out()->roomIs(std::nullopt);
  link.settle();
  EXPECT_EQ(firstDifference(source, replica), "");
  EXPECT_FALSE(old->parent());
}

TEST(PeerGroupStream, AGroupWhoseNameFitsNoFrameIsReportedOnceAndTheOthersArrive) {
  // 2 << 20 is 2,097,152 bytes, too long for the 258 record that has to carry the name.
  std::string const huge(2 << 20, 'x');
  for (bool const room : {true, false}) {
    SCOPED_TRACE(room ? "removed with room" : "removed without room");
    auto const source = BgpGroup::configDirFactory("groups");
    auto const replica = BgpGroup::configDirFactory("groups");
    auto const expected = BgpGroup::configDirFactory("groups");
    source->configIs(huge);
    for (char const* name : {"g1", "g2", "g3", "g4", "g5", "g6"}) {
      for (auto const& dir : {source, expected}) dir->configIs(name)->vrfNameIs("red");
    }
    Support::ReportingPair link(source, replica);
    auto& errors = link.errors;
    link.settle();
    EXPECT_EQ(firstDifference(expected, replica), "");
    EXPECT_THAT(std::exchange(errors, {}), ElementsAre(HasSubstr("attribute 258 exceeds")));
    EXPECT_FALSE(link.a->wantsWrite());

    // Its removal has nothing to tell the peer, and a group made again under that name is reported again.
    Kiv::U64 const written = link.a->out()->bytesWritten();
    if (!room) link.a->out()->roomIs(0);
    EXPECT_NO_THROW(source->configDel(huge));
    link.a->out()->roomIs(std::nullopt);
    link.settle();
    // An unchanged byte count shows that the peer, which was not told of the group, gets no
    // removal for it either.
    EXPECT_EQ(link.a->out()->bytesWritten(), written);
    EXPECT_THAT(errors, IsEmpty());
    source->configIs(huge);
    link.settle();
    EXPECT_EQ(firstDifference(expected, replica), "");
    EXPECT_THAT(errors, ElementsAre(HasSubstr("attribute 258 exceeds")));
  }
}

TEST(PeerGroupStream, AStaleReplicaIsBroughtUpToDateInPlace) {
  auto const source = BgpGroup::configDirFactory("groups");
  auto const replica = BgpGroup::configDirFactory("groups");
  for (auto const& dir : {source, replica}) dir->configIs("kept")->neighborIs(peer("10.0.0.1"), true);
  source->configIs("added")->vrfNameIs("red");
  replica->configIs("gone");
  auto const kept = replica->config("kept");
  kept->originIs(GroupOrigin::builtIn);
  kept->neighborIs(peer("10.0.0.2"), true);
  Listener ofDir(replica), ofGroup(kept);

  Kiv::NboAttrLog::MemoryPair link;
  link.a->publish(source);
  link.b->receive(replica);
  link.settle();
  EXPECT_EQ(firstDifference(source, replica), "");
  EXPECT_THAT(ofDir.heard(), UnorderedElementsAre("config['added']", "config['gone']"));
  EXPECT_THAT(ofGroup.heard(), ElementsAre("origin", "neighbor[10.0.0.2]"));

  EXPECT_THAT([&] { kept->vrfNameIs("red"); },
              testing::ThrowsMessage<Kiv::ReadOnlyException>(HasSubstr("vrfName")));
}

}  // namespace

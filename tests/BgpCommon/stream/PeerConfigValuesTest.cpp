// The single values of a PeerConfig on the stream, its dirty bits and the pass over them.
#include <support/Compare.h>
#include <support/Listener.h>

#include <climits>

#include "PublishedPeer.h"

namespace {

using namespace Routing::Bgp;
using namespace Support;
using namespace std::string_literals;
using namespace testing;

using PeerValueStream = PublishedPeer;
using PeerPass = PublishedPeer;

TEST_F(PeerValueStream, FirstTransferAnnouncesTheKeyAndSendsEachStreamedAttributeOnceInOrder) {
  using Section = Kiv::NboAttrLog::PayloadSection;
  // The announcement carries the type's name, the key as constructor argument and the entity id.
  // The key therefore travels here and not as an attribute record.
  std::string const announcement =
      encoded(Section::types, Section::typeId, Kiv::String("Routing::Bgp::PeerConfig"), Section::constructorArgs,
              peer->key(), Section::entityId, adapter->entityId());
  EXPECT_EQ(firstTransfer.at(0), (Record{{{1, 0}, 136, 1, 0, 0, 0}, announcement}));

  std::vector<Kiv::AttributeId> ids;
  for (Record const& sent : firstTransfer) {
    // Attribute ids lie above 255, which leaves out the announcement and the maps' markers.
    if (sent.id() > 255) ids.push_back(sent.id());
  }
  // That makes 245. The seven maps are empty and show only as markers; with them the streamed
  // attributes number 252, which is also the last dirty bit in the tests below.
  ASSERT_EQ(ids.size(), 217u + 28u);
  EXPECT_EQ(ids.front(), asNumber);
  EXPECT_EQ(ids.back(), peerGroupKey);
  // Looks for a neighbour that is equal or lower. Finding none proves both the rising order and
  // that no id comes twice.
  EXPECT_EQ(std::ranges::adjacent_find(ids, std::greater_equal()), ids.end());
  EXPECT_THAT(outline(firstTransfer), Contains(StartsWith("begin")).Times(7));
  EXPECT_THAT(outline(firstTransfer), Contains(StartsWith("end")).Times(7));
}

TEST_F(PeerValueStream, EachValueTypeHasItsHeaderAndBytesAndIsReadBack) {
  // One change and the single record expected of it. Bool, U8 and U32 values have a `variableSize`
  // of 0 and their size in bytes as `fixedSize`. The other types have 1 and 0, even `asNumber`
  // with its four bytes.
  struct Case {
    std::function<void(PeerConfig&)> change;
    Kiv::AttributeId id;
    U8 variableSize;
    U32 fixedSize;
    std::string body;
  };
  Wirl::IntfId const loopback("Loopback0");
  PeerConfigKey const spines = PeerConfigKey::fromText("spines");
  Case const cases[] = {
      {[](auto& p) { p.asNumberPresentIs(true); }, 260, 0, 1, "\1"},
      {[](auto& p) { p.ebgpMultiHopIs(200); }, 401, 0, 1, "\xc8"},
      {[](auto& p) { p.weightIs(0x01020304); }, weight, 0, 4, "\1\2\3\4"},
      {[](auto& p) { p.asNumberIs(0xfa56ea01); }, asNumber, 1, 0, "\xfa\x56\xea\1"},
      {[](auto& p) { p.afV4UniIs(afActive); }, 263, 1, 0, "\0\0\0\2"s},
      {[](auto& p) { p.rrClientIs(ReflectorClient(99)); }, 432, 1, 0, "\0\0\0\x63"s},
      {[](auto& p) { p.importLocalPrefIs(7); }, 306, 1, 0, "\0\0\0\7"s},
      {[](auto& p) { p.holdTimeIs(1.5); }, 320, 1, 0, "\x3f\xf8\0\0\0\0\0\0"s},
      {[](auto& p) { p.linkBwDefIs(1.5f); }, 508, 1, 0, "\x3f\xc0\0\0"s},
      {[](auto& p) { p.localIp4AddrIs(Wirl::IpAddr("1.2.3.4")); }, 341, 1, 0, "\4\3\2\1"},
      {[](auto& p) { p.localIp6AddrIs(Wirl::Ip6Addr("102::3")); }, 335, 1, 0, "\1\2" + std::string(13, 0) + "\3"},
      {[&](auto& p) { p.updateSrcIntfIs(loopback); }, 395, 1, 0, encoded(loopback)},
      {[](auto& p) {
         p.localAsIs({5, true});
       },
       315, 1, 0, "\0\0\0\5\1"s},
      {[](auto& p) {
         p.removePrivateAsIs({true, true, false});
       },
       416, 1, 0, "\1\1\0"s},
      // The attributes that are derived from it add no records.
      {[](auto& p) {
         p.maxRoutesConfigIs({1, 2, 3, true});
       },
       286, 1, 0, encoded(1u, 2u, 3u, true)},
      {[](auto& p) { p.passwordIs(BgpMd5Password("pw")); }, password, 1, 0, "\0\0\0\2pw"s},
      {[&](auto& p) { p.peerGroupKeyIs(spines); }, peerGroupKey, 1, 0, encoded(spines)},
  };

  // The replica has a wire of its own. The test carries each body across under the replica's
  // entity id, and an echo would show on that wire.
  Wire other;
  auto const replica = newPeer();
  Kiv::EntityId const replicaId = other.mount(replica);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    c.change(*peer);
    EXPECT_THAT(wire.sent(), ElementsAre(Record{{adapter->entityId(), c.id, c.variableSize, c.fixedSize}, c.body}));
    other.deliver({replicaId, c.id}, c.body);
    // Compares the peers after each step, so the changes add up and a difference is reported with
    // the case that caused it.
    EXPECT_EQ(firstDifference(peer, replica), "");
  }
  EXPECT_THAT(other.sent(), IsEmpty());
}

TEST_F(PeerValueStream, HeldBackChangesGoOutOnceWithTheirLastValueInIdOrder) {
  wire.roomIs(0);
  peer->weightIs(1);
  // The first change that finds no room creates the state, which then stands at that attribute.
  EXPECT_EQ(adapter->flowOut()->attrId(), weight);
  peer->weightIs(2);
  peer->asNumberIs(3);
  EXPECT_THAT(sentSoFar(), IsEmpty());

  // `asNumber` was changed last but has the lower id, so it goes first. The two changes of weight
  // share one mark and give one record with the value 2.
  auto const sent = sentInTheEnd();
  ASSERT_THAT(outline(sent), ElementsAre("259", "441"));
  EXPECT_EQ(sent[1].body, encoded(2u));
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(PeerValueStream, ValueThatFindsRoomOvertakesWhatIsOwedAndIsNotSentAgain) {
  wire.roomIs(0);
  peer->asNumberIs(1);
  peer->weightIs(1);
  wire.roomIs(Kiv::NboAttrLog::Out::recordRoom);
  // There is room again but no pass has run, so this change is sent directly. That also settles
  // the mark of the first weight, and only 259 is left for the pass.
  peer->weightIs(2);
  EXPECT_THAT(outline(sentInTheEnd()), ElementsAre("441", "259"));
}

TEST_F(PeerValueStream, DeferringHoldsBackValuesAndElementsButNotAString) {
  adapter->flagIs(Flags::deferToFlowOut, true);
  // The string goes out at once despite the flag. The value and the element wait for the pass,
  // which orders them by id, 441 before 546, although the element was set first.
  peer->descriptionIs("now");
  peer->apSendIs(AddPathSendConfig(appAny));
  peer->weightIs(1);
  EXPECT_THAT(outline(sentSoFar()), ElementsAre("410"));
  EXPECT_THAT(outline(sentInTheEnd()), ElementsAre("441", "546"));
}

TEST_F(PeerValueStream, ReadOnlyErrorNamesTheAttributeOfEachKindAndComesAfterTheStore) {
  auto const refused = [](std::string const& name) {
    return ThrowsMessage<Kiv::ReadOnlyException>(StartsWith(name + " of "));
  };
  adapter->flagIs(Flags::readOnly, true);
  EXPECT_THAT([&] { peer->weightIs(7); }, refused("weight"));
  EXPECT_THAT([&] { peer->descriptionIs("text"); }, refused("description"));
  EXPECT_THAT([&] { peer->apSendEvpnIs(AddPathSendConfig(appAny)); }, refused("apSendEvpn"));
  // Changes nothing, but is refused as well, because it would send the map.
  EXPECT_THAT([&] { adapter->kivHandleApSendVpnV6SerializeColl(); }, refused("apSendVpnV6"));
  // The exception does not undo the change: the setter stores the 7 before it reports.
  EXPECT_EQ(peer->weight(), 7u);
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(PeerValueStream, AppliedValueIsNotSentBackButAHooksCorrectionOfItIs) {
  // For 7 the hook sets what is already there, which is no change. For 500 it sets 100, which the
  // sender does not know yet, so that one record goes out.
  Listener const limiter(peer, [&](auto const&) { peer->weightIs(std::min(peer->weight(), 100u)); });
  deliver(weight, encoded(7u));
  EXPECT_EQ(peer->weight(), 7u);
  EXPECT_THAT(wire.sent(), IsEmpty());

  deliver(weight, encoded(500u));
  EXPECT_THAT(wire.sent(), ElementsAre(Field(&Record::body, encoded(100u))));
}

TEST_F(PeerValueStream, RecordHandedInIsAnsweredWithThePresentValue) {
  peer->weightIs(7);
  auto const present = wire.sent();
  ask(weight, encoded(8u));
  EXPECT_EQ(peer->weight(), 7u);
  EXPECT_EQ(wire.sent(), present);

  // The body of a value is read even if it is only to be answered. A password of 81 bytes
  // therefore raises, and no answer goes out.
  EXPECT_THAT([&] { ask(password, encoded(Kiv::String(std::string(81, 'x')))); }, Throws<Kiv::RangeException>());
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(PeerValueStream, PasswordOverEightyBytesIsRefused) {
  Kiv::String const longest(std::string(80, 'x'));
  deliver(password, encoded(longest));
  // 80 bytes are still accepted. The 81 raise while the record is read, so the earlier password
  // stays.
  deliver(password, encoded(Kiv::String(std::string(81, 'y'))));
  EXPECT_THAT(errors(), ElementsAre("BgpMd5Password::bytes > 80 not allowed"));
  EXPECT_EQ(peer->password().value(), longest);
}

TEST_F(PeerValueStream, RecordCutAnywhereRaisesAndChangesNothing) {
  // The order matters for the last two: the removal can only be heard if the element before it has
  // stored ecmp.
  std::pair<Kiv::AttributeId, std::string> const records[] = {
      {weight, encoded(7u)},
      {286, encoded(MaxRoutesConfig(1, 2, 3, true))},
      {password, encoded(Kiv::String("secret"))},
      {peerGroupKey, encoded(PeerConfigKey::fromText("spines"))},
      {description, encoded(0u, true, Kiv::String("text"))},
      {apSend, encoded(appEcmp, true, 4u, Kiv::String("map"))},
      {-apSend, encoded(appEcmp)},
  };
  Listener listener(peer);
  for (auto const& [id, body] : records) {
    SCOPED_TRACE(id);
    // Cuts the body at each length from zero to one byte short, which gives one error per length.
    // The weight has four bytes and so gives four errors.
    for (std::size_t size = 0; size < body.size(); ++size) deliver(id, body.substr(0, size));
    EXPECT_THAT(errors(), SizeIs(body.size()));
    EXPECT_THAT(listener.heard(), IsEmpty());
    // The flag is down again although reading ended in an exception.
    EXPECT_FALSE(adapter->flags().has(Flags::active));

    deliver(id, body);
    EXPECT_THAT(listener.heard(), SizeIs(1));
  }
}

TEST_F(PeerValueStream, IdsThatAreNotStreamedAreNeitherReadNorReplayed) {
  AddPathAppType const key = appAny;
  Listener listener(peer);
  // The key, a constant, two derived values, removals of what has no members, and ids of no attribute.
  for (int const id : {258, 261, 289, 291, -weight, -description, 653, 144, 0, INT_MAX, INT_MIN}) {
    deliver(id, encoded(PeerConfigKey::fromText("spines")));
    ask(id, encoded(PeerConfigKey::fromText("spines")));
    adapter->doNotification(id, &key);
  }
  EXPECT_THAT(listener.heard(), IsEmpty());
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(PeerValueStream, ReplaySendsThePresentStateWhateverTheSignOfAMapsId) {
  peer->apSendIs(AddPathSendConfig(appEcmp));
  wire.sent();
  AddPathAppType const present = appEcmp;
  AddPathAppType const absent = appBackup;
  adapter->doNotification(weight, nullptr);
  adapter->doNotification(description, nullptr);
  // For a map the key decides, not the sign: ecmp is present and gives 546, backup is absent and
  // gives -546. The last call has no key to look up and adds no record.
  adapter->doNotification(-apSend, &present);
  adapter->doNotification(apSend, &absent);
  adapter->doNotification(apSend, nullptr);
  EXPECT_THAT(outline(wire.sent()), ElementsAre("441", "410", "546", "-546"));
}

using FlowOut = PeerConfig::KivNboAttrLogSa::FlowOut;

/// The bits that differ from those of a state that owes nothing, in which only the maps' are set.
std::vector<int> owedBits(FlowOut& state) {
  auto bits = state.kivDirtyBitSet0().kivBitSet();
  // The seven map bits say in sync, so they are set when nothing is owed, the reverse of the
  // others. Flipping them in this copy makes a set bit mean owed throughout and leaves the state
  // as it was.
  for (int const hasSynced : {179, 180, 181, 182, 183, 232, 233}) bits.flip(hasSynced);
  std::vector<int> owed;
  for (int bit = 0; bit < int(bits.size()); ++bit) {
    if (bits[bit]) owed.push_back(bit);
  }
  return owed;
}

TEST(PeerDirtyBits, NewStateOwesTheAttributesFromItsStartIdComparedUnsigned) {
  // An id that is not streamed counts as the next one that is, so 261 gives bit 3, that of 263.
  // Taken as unsigned, -1 is above the streamed ids and like 653 gives 253, one past the last bit,
  // so nothing is owed.
  std::pair<Kiv::AttributeId, int> const firstBitByStart[] = {
      {0, 1},     {259, 1},   {260, 2},   {261, 3},       {546, 179},
      {547, 180}, {652, 252}, {653, 253}, {INT_MAX, 253}, {-1, 253},
  };
  for (auto const& [start, firstBit] : firstBitByStart) {
    std::vector<int> expected;
    for (int bit = firstBit; bit <= 252; ++bit) expected.push_back(bit);
    auto const state = Kiv::allocate<FlowOut>(start);
    EXPECT_EQ(owedBits(*state), expected) << start;
    EXPECT_EQ(state->hasDirtyAttributes(), !expected.empty()) << start;
  }
}

TEST(PeerDirtyBits, BitIsTheRankAmongTheStreamedAttributes) {
  // A start of INT_MAX leaves nothing owed, so the bits found at the end are those changed here.
  auto const state = Kiv::allocate<FlowOut>(INT_MAX);
  auto const bits = state->kivDirtyBitSet0();
  bits.kivIsAsNumberDirtyIs(true);
  bits.kivIsAfV4MulticastPresentDirtyIs(true);
  bits.kivIsRouteMapInDirtyIs(true);
  bits.kivIsWeightDirtyIs(true);
  // For a map, false is what makes the attribute owed, here as bit 232.
  bits.kivApSendVpnV4HasSyncedIs(false);
  bits.kivIsPeerGroupKeyDirtyIs(true);
  // Takes back the mark set above, so weight is missing from the expected bits.
  bits.kivIsWeightDirtyIs(false);
  EXPECT_THAT(owedBits(*state), ElementsAre(1, 11, 53, 232, 252));
}

TEST(PeerDirtyBits, EachMapHasItsOwnKeysAndAKeyIsOwedWhateverItsFlag) {
  auto const state = Kiv::allocate<FlowOut>(INT_MAX);
  state->kivIsApSendDirtyIs(appEcmp, true);
  state->kivIsApSendEvpnDirtyIs(appEcmp, true);
  // Sets the flag to false but leaves the key in place, and a key in place is a debt.
  state->kivIsApSendEvpnDirtyIs(appEcmp, false);
  EXPECT_FALSE(state->kivIsApSendDirtyDel(appAny));
  EXPECT_TRUE(state->kivIsApSendDirtyDel(appEcmp));
  EXPECT_TRUE(state->hasDirtyAttributes());
  // The return value is the flag the key had, not whether it was there. So this returns false, and
  // yet it removes the last key and with it the debt.
  EXPECT_FALSE(state->kivIsApSendEvpnDirtyDel(appEcmp));
  EXPECT_FALSE(state->hasDirtyAttributes());
}

TEST_F(PeerPass, StartsAtAStreamedIdOrBeforeTheFirstAndReturnsTheNextWhenRoomRunsOut) {
  struct Case {
    Kiv::AttributeId start;
    std::size_t room;
    Kiv::AttributeId next;
    Lines sent;
  };
  // Room is asked for before an attribute is entered, except for the start itself. With one byte
  // too little, 258 stops before 259, but 259 as the start is sent. From 260 with no room nothing
  // goes out, yet the pass moves on and stops at 263. An id between streamed ones, such as 261,
  // ends the pass at once with 0, which is also the result after the last attribute.
  Case const cases[] = {
      {0, roomForOne, 260, {"259"}},
      {-1, roomForOne, 260, {"259"}},
      {258, roomForOne - 1, 259, {}},
      {259, roomForOne - 1, 260, {"259"}},
      {260, roomForOne, 263, {"260"}},
      {260, 0, 263, {}},
      {261, roomForOne, 0, {}},
      {routeMapIn, roomForOne, 348, {"347"}},
      {apSendEvpn, roomForOne, 552, {"begin 550", "end 550"}},
      {peerGroupKey, roomForOne, 0, {"652"}},
      {653, roomForOne, 0, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(Message() << "from " << c.start << " with room for " << c.room);
    // Makes the whole peer owed again, so a case does not depend on what the one before it sent.
    adapter->doThis();
    EXPECT_EQ(pass(c.start, c.room), c.next);
    EXPECT_EQ(outline(sentSoFar()), c.sent);
  }
}

TEST_F(PeerPass, AsksWhetherAnythingIsLeftOnlyAfterAFinishedStringOrMap) {
  wire.roomIs(0);
  peer->weightIs(1);
  // Nothing else is owed, but after a value the pass does not check that. It runs out of room at
  // the next streamed id and returns 443.
  EXPECT_EQ(pass(0, roomForOne), 443);
  peer->descriptionIs("text");
  // After the finished string the pass finds no debt left and returns 0, with the same room.
  EXPECT_EQ(pass(0, roomForOne), 0);
  peer->apSendIs(AddPathSendConfig(appAny));
  EXPECT_EQ(pass(0, roomForOne), 0);
  EXPECT_THAT(outline(sentSoFar()), ElementsAre("441", "410", "546"));
}

TEST_F(PeerPass, GoesOnPastWhatIsBeingReceivedAndSendsItAfterwards) {
  wire.roomIs(0);
  peer->apSendIs(AddPathSendConfig(appAny));
  peer->bmpActivateIs(!peer->bmpActivate());
  deliver(apSend, Marker::begin);
  // The room is checked before the pass finds that the map is being received, so without room it
  // still stops at the map.
  EXPECT_EQ(pass(apSend, 0), apSend);
  // With room the pass skips the bound map and returns 0, although the key any is still owed.
  EXPECT_EQ(pass(apSend, std::nullopt), 0);
  EXPECT_THAT(outline(sentInTheEnd()), ElementsAre("649"));

  // Abort ends the binding, and the mark that was kept lets the held back element go out.
  deliver(apSend, Marker::abort);
  EXPECT_THAT(outline(sentInTheEnd()), ElementsAre("546"));
}

TEST_F(PeerPass, WithoutOutputKeepsEveryMark) {
  wire.roomIs(0);
  peer->weightIs(1);
  peer->descriptionIs("text");
  peer->apSendIs(AddPathSendConfig(appAny));
  adapter->flagIs(Flags::outputBlocked, true);
  // Here 0 does not mean that nothing is owed. The blocked pass sends nothing and leaves the three
  // marks, which go out in id order once the flag is cleared.
  EXPECT_EQ(pass(0, std::nullopt), 0);
  EXPECT_THAT(sentSoFar(), IsEmpty());

  adapter->flagIs(Flags::outputBlocked, false);
  EXPECT_THAT(outline(sentInTheEnd()), ElementsAre("410", "441", "546"));
}

}  // namespace

// What a replica of a `Config` makes of the records that it gets.
#include <BgpCommon/stream/ConfigStream.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Listener.h>
#include <support/Wire.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::Kiv_BitSet;
using SyncMode = Kiv::StreamAdapter::SyncMode;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

Wirl::IpGenPrefix const prefix("10.1.0.0/16");
Wirl::IpGenPrefix const otherPrefix("10.2.0.0/16");
auto const neighbor = PeerConfigKey::fromText("10.0.0.1");
auto const group = PeerConfigKey::fromText("spines");
PeerConfigKey const unknownPeer(peerUnknown);

/// The head of an envelope: where its list of ids ends, and where the key behind it does.
std::string offsets(std::size_t listEnd, std::size_t keyEnd) {
  // Both are 16-bit offsets from the start of the body, these 4 bytes included. A list of one id
  // therefore ends at 4 + 4 = 8. A key end of 0 is used where the entity id follows the key
  // directly.
  return encoded(Kiv::U16(listEnd), Kiv::U16(keyEnd));
}

class ConfigReader : public testing::Test {
 protected:
  // A test that provokes errors must take them out of the wire with `std::exchange`, or it fails
  // here.
  void TearDown() override { EXPECT_THAT(wire.errors, IsEmpty()); }

  void deliver(Kiv::AttributeId attribute, std::string const& body = {}) { wire.deliver({id, attribute}, body); }

  // Sends the record of a child under an id not yet used on this wire, and returns that id so that
  // later records can address the child or repeat the announcement.
  Kiv::EntityId announce(Kiv::AttributeId attribute, auto const& key) {
    Kiv::EntityId const childId = wire.newId();
    deliver(attribute, encoded(key, childId));
    return childId;
  }

  bool isSilenced(Kiv::Ptr<Kiv::Entity const> const& child) const {
    // The flag sits on the child's adapter for this wire. It marks a child that a resend has not
    // named again so far.
    return Kiv::valid(child->kivNboAttrLogSa(wire.end->out())).flags().has(Kiv_BitSet::silenced);
  }

  Kiv::Ptr<Config> const replica = configFactory("red");
  Wire wire;
  // Members are initialized in the order of their declaration, so this has to stay behind the
  // replica and the wire that it uses.
  Kiv::EntityId const id = wire.mount(replica);
  Listener listener{replica};
};

// On an external connection a member of a keyed collection comes after a key of its own, which a peer of another
// kind may fill as it likes: the member goes under the key that it holds, and the connection goes on.
TEST_F(ConfigReader, AnExternalMembersLeadingKeyIsSetAsideForTheOneItHolds) {
  Wire external({.external = true});
  Kiv::EntityId const replicaId = external.mount(replica);
  Network network(prefix);
  network.routeMap = "changed";
  AggregateAddress aggregate(prefix);
  aggregate.asSet = true;
  Redistribute redistribute(Routing::RouteProto::ospf);
  redistribute.routeMap = "changed";
  AddPathSendConfig addPath(appEcmp);
  addPath.pathLimit = 4;
  replica->networkListIs(Network(prefix));
  replica->aggregateListIs(AggregateAddress(prefix));
  replica->redistributeConfigIs(Redistribute(Routing::RouteProto::ospf));
  // Drops what the local setup put on the wire and into the listener, so the checks at the end see
  // just the effect of the delivered records.
  external.sent();
  listener.heard();

  // Each a change of a member that is there, led by the key of one that is not, and a new member led by the
  // key of one that is there.
  external.deliver({replicaId, 288}, encoded(otherPrefix, network));
  external.deliver({replicaId, 288}, encoded(prefix, Network(otherPrefix)));
  external.deliver({replicaId, 291}, encoded(otherPrefix, aggregate));
  external.deliver({replicaId, 292}, encoded(Routing::RouteProto::isis, redistribute));
  external.deliver({replicaId, 292}, encoded(Routing::RouteProto::ospf, Redistribute(Routing::RouteProto::bgp)));
  external.deliver({replicaId, 436}, encoded(appBackup, addPath));
  EXPECT_THAT(external.errors, IsEmpty());
  EXPECT_EQ(replica->networkList(prefix), network);
  EXPECT_EQ(replica->networkList(otherPrefix), Network(otherPrefix));
  EXPECT_EQ(replica->aggregateList(prefix), aggregate);
  // The leading key must not leave a member of its own behind.
  EXPECT_FALSE(replica->aggregateListHas(otherPrefix));
  EXPECT_EQ(replica->redistributeConfig(Routing::RouteProto::ospf), redistribute);
  EXPECT_TRUE(replica->redistributeConfigHas(Routing::RouteProto::bgp));
  EXPECT_FALSE(replica->redistributeConfigHas(Routing::RouteProto::isis));
  EXPECT_EQ(replica->apSend(appEcmp), addPath);
  EXPECT_FALSE(replica->apSendHas(appBackup));
  // One notice for each of the six records, whether it changed a member or added one.
  EXPECT_THAT(listener.heard(), SizeIs(6));
  EXPECT_THAT(external.sent(), IsEmpty());
}

TEST_F(ConfigReader, TheConstructorsDefaultPeerIsBoundInPlace) {
  auto const original = replica->defaultPeerConfig();
  // A new config already has a default peer under the unknown key. The first announcement gives
  // that child its id, and the repetition with the same id and key changes nothing.
  Kiv::EntityId const childId = announce(285, unknownPeer);
  deliver(285, encoded(unknownPeer, childId));

  EXPECT_EQ(replica->defaultPeerConfig(), original);
  EXPECT_EQ(wire.idOf(original), childId);
  EXPECT_THAT(listener.heard(), IsEmpty());
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(ConfigReader, TheDefaultPeerIsReplacedForANewIdOrKeyAndRemovedByAClearRecord) {
  announce(285, unknownPeer);
  auto const first = replica->defaultPeerConfig();

  // The key is the same but the id is new, so the old child is removed before its successor is
  // made. That gives two notices, where the change of key further down gives one.
  Kiv::EntityId const secondId = announce(285, unknownPeer);
  EXPECT_NE(replica->defaultPeerConfig(), first);
  EXPECT_EQ(wire.idOf(replica->defaultPeerConfig()), secondId);
  EXPECT_THAT(listener.heard(), ElementsAre("defaultPeerConfig", "defaultPeerConfig"));

  // Under another key the new child is made first, so there is never a moment without one.
  Kiv::EntityId const thirdId = announce(285, group);
  EXPECT_EQ(replica->defaultPeerConfig()->key(), group);
  EXPECT_EQ(wire.idOf(replica->defaultPeerConfig()), thirdId);
  EXPECT_THAT(listener.heard(), ElementsAre("defaultPeerConfig"));

  // There is at most one default peer, so its removal needs no key and the body is empty.
  deliver(-285);
  EXPECT_FALSE(replica->defaultPeerConfig());
  EXPECT_THAT(wire.sent(), IsEmpty());
}

// A child announced under a new id is one that the peer made anew. Neither that one's predecessor nor a child that
// the peer removed is the peer's to change any more, although the application still holds it.
TEST_F(ConfigReader, ARecordUnderTheIdOfAChildThatThePeerRemovedOrMadeAnewReachesNothing) {
  struct Case {
    Kiv::AttributeId attribute;
    char const* way;
    std::function<void()> removal;
  };
  std::vector<Case> const cases = {
      {286, "made anew", [&] { announce(286, neighbor); }},
      {285, "made anew", [&] { announce(285, neighbor); }},
      {286, "removed", [&] { deliver(-286, encoded(neighbor)); }},
      {285, "removed", [&] { deliver(-285); }},
      {286, "left out of a resend",
       [&] {
         wire.deliverMarker(id, 286, Marker::begin);
         // Nothing was announced between begin and end, so the end sweeps the neighbor away.
         wire.deliverMarker(id, 286, Marker::end);
       }},
      {286, "left out of a resync",
       [&] {
         deliver(135, encoded(SyncMode::resyncing));
         // The same omission, but for the whole entity: the change to synced removes what was not
         // named since the resync began.
         deliver(135, encoded(SyncMode::synced));
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.attribute) + ' ' + c.way);
    // Looks the child up anew at each call: it finds the successor where the child was made anew,
    // and null where it was removed.
    auto const child = [&] {
      return c.attribute == 286 ? replica->neighborConfig(neighbor) : replica->defaultPeerConfig();
    };
    Kiv::EntityId const oldId = announce(c.attribute, neighbor);
    auto const old = child();
    Listener heardByOld(old);
    c.removal();
    ASSERT_NE(child(), old);

    // A late record under the old id must change neither the old child nor its successor. It
    // raises no error either, since `TearDown` would find it.
    wire.deliver({oldId, 441}, encoded(6u));
    EXPECT_EQ(old->weight(), 0u);
    if (child()) {
      EXPECT_EQ(child()->weight(), 0u);
    }
    EXPECT_THAT(heardByOld.heard(), IsEmpty());
    // The old child has lost its adapter for this connection, although `old` keeps the child
    // itself alive.
    EXPECT_FALSE(old->kivNboAttrLogSa(wire.end->out()));

    // The id is free for the next announcement.
    deliver(286, encoded(group, oldId));
    wire.deliver({oldId, 441}, encoded(7u));
    EXPECT_EQ(Kiv::valid(replica->neighborConfig(group)).weight(), 7u);
    // Takes the group away again, so that the next case can announce it afresh under another id.
    deliver(-286, encoded(group));
  }
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(ConfigReader, AReplacedDefaultPeerIsMadeAnewThoughAHookThrowsAtTheRemoval) {
  announce(285, unknownPeer);
  // Throws just while there is no default peer, the gap that a new id under an unchanged key opens
  // between removal and successor.
  Listener thrower(replica, [&](std::string const&) {
    if (!replica->defaultPeerConfig()) throw std::runtime_error("no default peer");
  });
  Kiv::EntityId const childId = announce(285, unknownPeer);

  // The hook's error is reported, yet it must not stop the second half of the replacement: the
  // successor is in place under the announced id.
  EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre("no default peer"));
  ASSERT_TRUE(replica->defaultPeerConfig());
  EXPECT_EQ(wire.idOf(replica->defaultPeerConfig()), childId);
}

TEST_F(ConfigReader, TheDefaultPeerIsMarkedButNeverSwept) {
  Kiv::EntityId const childId = announce(285, unknownPeer);
  auto const peer = replica->defaultPeerConfig();
  wire.deliverMarker(id, 285, Marker::begin);
  wire.deliverMarker(id, 285, Marker::end);
  // The end marker would remove a neighbor that was not named again. The default peer stays and
  // keeps the mark that the begin gave it.
  EXPECT_EQ(replica->defaultPeerConfig(), peer);
  EXPECT_TRUE(isSilenced(peer));

  // Announcing the peer again under the id it already has lifts the mark.
  deliver(285, encoded(unknownPeer, childId));
  EXPECT_FALSE(isSilenced(peer));
}

TEST_F(ConfigReader, ASyncModeMarksAndThenSweepsEveryCollectionInIdOrder) {
  announce(261, Kiv::String("spines"));
  announce(285, unknownPeer);
  announce(286, neighbor);
  Kiv::EntityId const groupId = announce(286, group);
  deliver(288, encoded(Network(prefix)));
  deliver(464, encoded(AddPathSendConfig(appEcmp)));
  deliver(485, encoded(U64(1), true));
  deliver(485, encoded(U64(2), false));
  deliver(510, encoded(AfiSafi(2, 1), Kiv::String("out")));
  // Drops the notices of the filling, so that the next ones come from the resync alone.
  listener.heard();

  deliver(135, encoded(SyncMode::resyncing));
  EXPECT_TRUE(isSilenced(replica->defaultPeerConfig()));
  // This group and the import target 2 are named again and so survive the sweep. Their values are
  // unchanged, so no notice is due.
  deliver(286, encoded(group, groupId));
  deliver(485, encoded(U64(2), false));
  EXPECT_THAT(listener.heard(), IsEmpty());

  // The first removal clears `active`; the collections behind it are swept all the same.
  deliver(135, encoded(SyncMode::synced));
  // What was not named again goes in the order of the ids: 261, 286, 288, 464, 485, 510. The
  // default peer at 285 was not named either, but is exempt.
  EXPECT_THAT(listener.heard(),
              ElementsAre("listenRange['spines']", "neighborConfig[10.0.0.1]", HasSubstr("networkList["),
                          HasSubstr("apSendVpnV6["), "routeTargetImport[1]", HasSubstr("routeMapExportAfV6[")));
  EXPECT_TRUE(replica->defaultPeerConfig());
  EXPECT_THAT(wire.sent(), IsEmpty());
}

// The sync mode binds the first collection until the peer's own begin names one: a begin that names no collection
// leaves the binding as it is.
TEST_F(ConfigReader, OnlyTheBeginOfACollectionTakesOverWhatASyncModeBound) {
  auto const adapter = replica->kivNboAttrLogSa(wire.end->out());
  for (Kiv::AttributeId const other : {512, 9999, 262}) {
    SCOPED_TRACE(other);
    deliver(135, encoded(SyncMode::resyncing));
    // 261 is the lowest of the collection ids, and the resync binds it before a begin marker has
    // arrived.
    EXPECT_TRUE(adapter->handlingFlowInFor(261));
    wire.deliverMarker(id, other, Marker::begin);
    wire.deliverMarker(id, 288, Marker::begin);
    // The begin for 288 moves the binding there. If 261 stayed bound, two collections would count
    // as being received at once.
    EXPECT_FALSE(adapter->handlingFlowInFor(261));
    EXPECT_TRUE(adapter->handlingFlowInFor(288));
    // As a hook would, during the rest of the resend.
    replica->networkListIs(Network(prefix));
    // While its collection is being received, a local change to it is not sent to the peer.
    EXPECT_THAT(wire.sent(), IsEmpty());
    wire.deliverMarker(id, 288, Marker::end);
    wire.deliverMarker(id, other, Marker::end);
    deliver(135, encoded(SyncMode::synced));
    EXPECT_FALSE(adapter->handlingFlowInFor(288));
    listener.heard();
  }
}

TEST_F(ConfigReader, TheTransactionPassCovers45IdsAndRunsOnlyWhileActive) {
  struct Recorder : Config::KivNboAttrLogSa {
    Recorder(Kiv::Ptr<Config> const& config, Kiv::Ptr<Out> const& out)
        : KivNboAttrLogSa({}, config, 1, out, nullptr) {}
    // Replaces the handler that would mark or sweep, so a pass leaves nothing but the list of ids
    // it went through.
    void handleAttrTransaction(Kiv::AttributeId attribute, Marker, unsigned) override { ids.push_back(attribute); }
    std::vector<Kiv::AttributeId> ids;
  };
  // The replica already has an adapter on the fixture's wire, so the recorder is given the output
  // of another one.
  Wire other;
  auto const recorder = Kiv::allocate<Recorder>(replica, other.end->out());
  recorder->syncModeIs(SyncMode::resyncing);
  // The mode changed, but the adapter is not active yet, so no pass took place.
  EXPECT_THAT(recorder->ids, IsEmpty());

  std::vector<Kiv::AttributeId> expected;
  // The ranges hold 1 + 11 + 5 + 2 + 26 = 45 ids.
  for (auto const& [first, last] : {std::pair{261, 261}, {285, 295}, {436, 440}, {463, 464}, {485, 510}}) {
    for (Kiv::AttributeId attribute = first; attribute <= last; ++attribute) expected.push_back(attribute);
  }
  recorder->flagIs(Kiv_BitSet::active, true);
  recorder->syncModeIs(SyncMode::synced);
  EXPECT_EQ(recorder->ids, expected);
}

TEST_F(ConfigReader, AnEnvelopeStandsForTheFirstChildAttributeThatItLists) {
  // Ids before and behind the chosen one, and bytes between the key and the entity id.
  Kiv::EntityId const neighborId = wire.newId();
  std::string const key = encoded(neighbor);
  // The head takes 4 bytes and the three ids reach offset 16. The word 0 fills the bytes up to 20,
  // where the key begins, and the key end is set 3 bytes late to skip the padding. 287 is no child
  // attribute, so 286 is chosen, and 261 behind it is ignored.
  deliver(144, offsets(16, 20 + key.size() + 3) + encoded(287, 286, 261, 0u) + key + "pad" + encoded(neighborId));
  ASSERT_TRUE(replica->neighborConfigHas(neighbor));
  EXPECT_EQ(wire.idOf(replica->neighborConfig(neighbor)), neighborId);

  // The chosen id's sign, not the envelope's, says whether a word follows the list.
  deliver(-144, offsets(8, 0) + encoded(261, 0u, Kiv::String("spines"), wire.newId()));
  deliver(144, offsets(8, 0) + encoded(-261, Kiv::String("spines")));
  deliver(144, offsets(8, 0) + encoded(285, 0u, group, wire.newId()));
  deliver(-144, offsets(8, 0) + encoded(-285));
  EXPECT_THAT(listener.heard(), ElementsAre("neighborConfig[10.0.0.1]", "listenRange['spines']",
                                            "listenRange['spines']", "defaultPeerConfig", "defaultPeerConfig"));

  // Neither 287 nor 258 stands for a child, so the envelope is passed over without a change and
  // without an error.
  deliver(144, offsets(12, 0) + encoded(287, 258, 0u, 64513u, true));
  EXPECT_THAT(listener.heard(), IsEmpty()) << "only children travel in envelopes";
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(ConfigReader, ABadRecordRaisesAndChangesNothingAndTheNextOneApplies) {
  // Well formed in itself, so in the envelope cases that use it the offsets are what is wrong.
  std::string const child = encoded(neighbor, wire.newId());
  struct Case {
    Kiv::AttributeId id;
    std::string body;
    char const* error;
  };
  // Raised for each follow-up record, since a limit equal to the stored one would be no change and
  // would not be heard.
  U32 limit = 0;
  // The list cannot end behind the body (0xffff), inside the head (2) or in the middle of an id
  // (6). The key begins at 4 + 4 + 4 = 12, so it cannot end behind the body, before its own start
  // (4) or one byte into itself (13).
  for (Case const& c : std::vector<Case>{
           {328, encoded(101), "Config::ucmpTriggerFecThreshold < -1 or > 100 not allowed"},
           {331, encoded(-2), "Config::ucmpClearFecThreshold < -1 or > 100 not allowed"},
           {144, offsets(0xffff, 0) + encoded(286, 0u) + child, "envelope"},
           {144, offsets(2, 0) + encoded(286, 0u) + child, "envelope"},
           {144, offsets(6, 0) + encoded(286, 0u) + child, "envelope"},
           {144, offsets(8, 0xffff) + encoded(286, 0u) + child, "envelope"},
           {144, offsets(8, 4) + encoded(286, 0u) + child, "envelope"},
           {144, offsets(8, 13) + encoded(286, 0u) + child, "envelope"},
           {-144, offsets(0xffff, 0) + encoded(-285), "envelope"},
           {285, encoded(group, id), "its parent's id"},
           {286, encoded(neighbor, Kiv::EntityId()), "never assigned"},
       }) {
    SCOPED_TRACE(testing::PrintToString(Record{{id, c.id}, c.body}));
    deliver(c.id, c.body);
    EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr(c.error)));
    deliver(258, encoded(++limit));
    EXPECT_THAT(listener.heard(), ElementsAre("listenLimit"));
  }
  // Takes back the one change that was meant to happen; what is left must equal a fresh config.
  replica->listenLimitIs(Config::listenLimitInvalid());
  EXPECT_EQ(firstDifference(configFactory("red"), replica), "");
}

// The publisher's clean-up arrives as its removals. Run again here, it would send them back from a writable
// replica, and stop a read-only one at its first refused change.
TEST_F(ConfigReader, ACleanUpTriggeredByThePeerIsRefusedOnEitherMountAndChangesNothing) {
  for (Access const access : {Access::readOnly, Access::writable}) {
    SCOPED_TRACE(access == Access::readOnly ? "read-only" : "writable");
    auto const config = configFactory("default");
    Wire peer;
    Kiv::EntityId const configId = peer.mount(config, access);
    auto const send = [&](Kiv::AttributeId attribute, std::string const& body) {
      peer.deliver({configId, attribute}, body);
    };
    send(286, encoded(neighbor, peer.newId()));
    send(261, encoded(Kiv::String("spines"), peer.newId()));
    send(288, encoded(Network(prefix)));
    send(485, encoded(U64(1), true));
    // Attached after the filling, so it stays silent unless the clean-up record changes something.
    Listener heard(config);

    send(454, encoded(true));
    // The error names the attribute and the entity, and it is the same on both mounts, so the
    // refusal does not depend on the access.
    EXPECT_THAT(std::exchange(peer.errors, {}),
                ElementsAre(HasSubstr("cleanupCollAttrs of " + config->fullName().stdString())));
    EXPECT_TRUE(config->neighborConfigHas(neighbor));
    EXPECT_TRUE(config->listenRangeHas("spines"));
    EXPECT_TRUE(config->networkListHas(prefix));
    EXPECT_TRUE(config->routeTargetImportHas(1));
    EXPECT_FALSE(config->cleanupCollAttrs());

    // Clearing a flag that is already clear is accepted and changes nothing.
    send(454, encoded(false));
    EXPECT_THAT(peer.errors, IsEmpty());
    EXPECT_THAT(heard.heard(), IsEmpty());
    EXPECT_THAT(peer.sent(), IsEmpty());
  }
}

TEST_F(ConfigReader, ARecordCutShortAtAnyByteRaisesAndChangesNothing) {
  Redistribute ospf(Routing::RouteProto::ospf);
  ospf.routeMap = "in";
  for (auto const& [attribute, body] : std::vector<std::pair<Kiv::AttributeId, std::string>>{
           {265, encoded(FibSync(true, 9))},
           {276, encoded(30.0)},
           {292, encoded(ospf)},
           {505, encoded(AfiSafi(1, 1), Kiv::String("in"))},
           {-505, encoded(AfiSafi(1, 1))},
           {285, encoded(group, wire.newId())},
           {286, encoded(neighbor, wire.newId())},
           {-286, encoded(neighbor)},
           {144, offsets(8, 0) + encoded(261, 0u, Kiv::String("spines"), wire.newId())},
       }) {
    SCOPED_TRACE(attribute);
    // The cuts run from an empty body to one byte short of the whole, so there must be as many
    // errors as the body has bytes.
    for (std::size_t size = 0; size < body.size(); ++size) deliver(attribute, body.substr(0, size));
    EXPECT_EQ(std::exchange(wire.errors, {}).size(), body.size());
    EXPECT_THAT(listener.heard(), IsEmpty());
    // The complete record must still apply afterwards: an id read from a cut-off announcement may
    // not count as taken.
    deliver(attribute, body);
    EXPECT_EQ(listener.heard().size(), 1u);
  }
}

TEST(ConfigUnderADir, AChildRemovedHereAndAnnouncedAgainPassesTheIdsBelowIt) {
  // The peer has not heard of the removal, so it announces the VRF under its id again, and its neighbor too.
  auto const dir = vrfConfigDirFactory("bgp");
  Wire wire;
  Kiv::EntityId const dirId = wire.mount(dir);
  Kiv::EntityId const vrfId = wire.newId();
  Kiv::EntityId const peerId = wire.newId();
  // Sends the same two ids at each call, as a peer does that still believes its VRF to be there.
  auto const announce = [&] {
    wire.deliver({dirId, 258}, encoded(Kiv::String("red"), vrfId));
    wire.deliver({vrfId, 286}, encoded(neighbor, peerId));
  };
  announce();
  // Removed locally, but kept alive by this handle together with the neighbor below it, which was
  // bound to `peerId` until now.
  auto const removed = dir->vrfConfigDel("red");
  announce();
  // The id must now lead to the neighbor in the new VRF. Were it still tied to the old one, the
  // number would turn up in `removed`.
  wire.deliver({peerId, 259}, encoded(Wirl::AutonomousSystem(64512)));
  EXPECT_THAT(wire.errors, IsEmpty());
  EXPECT_EQ(Kiv::valid(Kiv::valid(dir->vrfConfig("red")).neighborConfig(neighbor)).asNumber(), 64512u);
  EXPECT_EQ(Kiv::valid(removed->neighborConfig(neighbor)).asNumber(), 0u);
}

}  // namespace

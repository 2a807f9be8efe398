// What a `Config` sends.
#include <BgpCommon/stream/ConfigStream.h>
#include <gmock/gmock.h>
#include <support/Listener.h>
#include <support/Wire.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using testing::ElementsAre;
using testing::IsEmpty;

Wirl::IpGenPrefix const prefix("10.1.0.0/16");
auto const neighbor = PeerConfigKey::fromText("10.0.0.1");
auto const group = PeerConfigKey::fromText("spines");

/// A `Config` whose first transfer is over.
struct Published {
  // Publishing creates the adapter, so it can be looked up only afterwards. Reading the wire in
  // between discards the first transfer, so a test sees only what its own changes send.
  explicit Published(bool external = false) : wire({.external = external}) {
    wire.end->publish(config);
    wire.sent();
    adapter = wire.adapter(config);
  }

  /// The records of the `Config` itself, without those of its children.
  std::vector<Record> sentByConfig() {
    auto records = wire.sent();
    // Children send their records over the same wire, and the entity id in the header tells them
    // apart from those of the config.
    std::erase_if(records, [&](Record const& record) { return record.header.entityId != adapter->entityId(); });
    return records;
  }

  // The record by which a parent introduces a child: the key, followed by the mirrored form of the
  // child's entity id. The child must already have an id on this wire.
  Record announcement(Kiv::AttributeId id, auto const& key, Kiv::Ptr<Kiv::Entity const> const& child) const {
    return {{adapter->entityId(), id, 1, 0, 151, 0}, encoded(key, wire.idOf(child).mirrored())};
  }

  // The config is declared before the wire and the adapter, so it is destroyed after both of them.
  Kiv::Ptr<Config> const config = configFactory("red");
  Wire wire;
  Kiv::Ptr<Config::KivNboAttrLogSa> adapter;
};

// Inheriting from Published lets the tests use config, wire and adapter directly. A test that
// needs an external connection makes a Published of its own.
struct ConfigWriter : testing::Test, Published {};

TEST_F(ConfigWriter, SendsEachKindOfSingleValueUnderItsOwnHeader) {
  config->listenLimitIs(7);
  config->asNumberIs(64512);
  config->fibSyncIs({true, 9});
  config->shutdownIs(true);
  config->routerIdIs(Wirl::IpAddr("1.2.3.4"));
  config->internalDistanceIs({20, true});
  config->ucmpTriggerFecThresholdIs(-1);
  config->missingPolicyActionInIs(PolicyActionType(77));

  Kiv::EntityId const id = adapter->entityId();
  // The headers come in two forms. listenLimit, shutdown and ucmpTriggerFecThreshold have 0
  // followed by the size of the body, 4, 1 and 4 bytes. The others have 1 followed by 0, even
  // asNumber, whose body is that of a plain unsigned. The body "\24\1" is octal: 20 for the
  // distance, then 1 for true.
  EXPECT_THAT(wire.sent(),
              ElementsAre(Record{{id, 258, 0, 4}, encoded(7u)}, Record{{id, 262, 1, 0}, encoded(64512u)},
                          Record{{id, 265, 1, 0}, encoded(true, 9u)}, Record{{id, 270, 0, 1}, "\1"},
                          Record{{id, 282, 1, 0}, encoded(config->routerId())}, Record{{id, 302, 1, 0}, "\24\1"},
                          Record{{id, 328, 0, 4}, encoded(-1)}, Record{{id, 521, 1, 0}, encoded(77)}));
}

TEST_F(ConfigWriter, AValueThatCarriesItsKeyGetsALeadingKeyOnlyOnAnExternalConnection) {
  Network const network(prefix);
  AggregateAddress const aggregate(prefix);
  Redistribute const ospf(Routing::RouteProto::ospf);
  AddPathSendConfig const ecmp(appEcmp);
  AfiSafi const family(1, 128);
  U64 const target = 0x0002'fc00'0000'0001;

  for (bool const external : {false, true}) {
    SCOPED_TRACE(external ? "external" : "internal");
    Published source(external);
    source.config->networkListIs(network);
    source.config->aggregateListIs(aggregate);
    source.config->redistributeConfigIs(ospf);
    source.config->apSendIs(ecmp);
    source.config->confedPeerIs(64513, false);
    source.config->routeTargetImportIs(target, true);
    source.config->routeMapImportIs(family, "");
    source.config->networkListDel(prefix);
    source.config->apSendDel(appEcmp);

    auto const record = [&](Kiv::AttributeId id, std::string const& body) {
      return Record{{source.adapter->entityId(), id, 1, 0}, body};
    };
    // The key that an external connection puts before a value although the value contains it. On
    // an internal connection this is empty.
    auto const leading = [&](auto const& key) { return external ? encoded(key) : ""; };
    // The first four values contain their key, so an external connection sends it twice, as in
    // prefix followed by network. The next three are pairs of key and value and look the same on
    // both connections. A removal has the negated id and the key once, so -288 carries just the
    // prefix.
    EXPECT_THAT(source.wire.sent(),
                ElementsAre(record(288, leading(prefix) + encoded(network)),
                            record(291, leading(prefix) + encoded(aggregate)),
                            record(292, leading(ospf.proto) + encoded(ospf)),
                            record(436, leading(appEcmp) + encoded(ecmp)), record(287, encoded(64513u, false)),
                            record(485, encoded(target, true)), record(505, encoded(family, Kiv::String())),
                            record(-288, encoded(prefix)), record(-436, encoded(appEcmp))));
  }
}

TEST_F(ConfigWriter, ARouteMapNameGoesWholeEvenIfItExceedsTheRoom) {
  Kiv::String const name(std::string(200'000, 'm'));
  // Room decides whether a record may start, not how long it may be: 1,000 bytes are enough to let
  // the 200,000 byte name go in one record, and nothing stays owed.
  wire.roomIs(1000);
  config->routeMapExportIs({1, 1}, name);
  EXPECT_FALSE(adapter->flowOut());
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{adapter->entityId(), 508}, encoded(AfiSafi(1, 1), name)}));
}

TEST_F(ConfigWriter, TheDefaultPeerIsAnnouncedWithItsKeyAndClearedByAnEmptyRecord) {
  config->defaultPeerConfigDel();
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{adapter->entityId(), -285, 0, 0, 0, 0}, ""}));

  auto const peer = config->defaultPeerConfigIs(group);
  EXPECT_THAT(sentByConfig(), ElementsAre(announcement(285, group, peer)));
  Kiv::EntityId const peerId = wire.idOf(peer);

  // A replacement needs no clear record before it.
  auto const successor = config->defaultPeerConfigIs(neighbor);
  EXPECT_THAT(sentByConfig(), ElementsAre(announcement(285, neighbor, successor)));
  // The successor has an entity id of its own, so its records cannot be mistaken for those of the
  // peer that it replaced.
  EXPECT_NE(wire.idOf(successor), peerId);
}

TEST_F(ConfigWriter, WithoutRoomTheDefaultPeerIsOneDirtyBitAndOnlyItsLastStateIsSent) {
  wire.roomIs(0);
  config->defaultPeerConfigIs(group);
  config->defaultPeerConfigDel();
  auto const last = config->defaultPeerConfigIs(neighbor);
  EXPECT_THAT(wire.sent(), IsEmpty());
  ASSERT_TRUE(adapter->flowOut());
  // The next pass is to resume at 285, the id of the default peer.
  EXPECT_EQ(adapter->flowOut()->attrId(), 285);
  EXPECT_TRUE(adapter->flowOut()->kivDirtyBitSet0().kivBitSet()[13]);

  wire.roomIs({});
  auto const records = sentByConfig();
  // Of the three changes only the last is visible. Neither the announcement of the group nor the
  // clear record is sent late.
  EXPECT_THAT(records, ElementsAre(announcement(285, neighbor, last)));
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(ConfigWriter, APassStopsAtEachChildThatWaitsForAnEntityId) {
  // A child cannot be announced without an entity id, so none of the three below can go although
  // there is room.
  adapter->demuxer()->entityIdsLeftIs(0);
  config->neighborConfigIs(neighbor);
  config->defaultPeerConfigIs(group);
  config->listenRangeIs("spines");

  // The pass follows the attribute ids and not the order of creation. It stops at 261 first, and
  // each id that is granted lets one child go and moves the stop to 285 and then to 286.
  for (Kiv::AttributeId const waiting : {261, 285, 286}) {
    EXPECT_EQ(adapter->handleAttrFlowOut(258), waiting);
    EXPECT_THAT(wire.sent(), IsEmpty());
    adapter->demuxer()->entityIdsLeftIs(1);
    EXPECT_THAT(outline(sentByConfig()), ElementsAre(std::to_string(waiting)));
  }
  EXPECT_FALSE(adapter->flowOut());
}

TEST_F(ConfigWriter, APassSaysWhereToGoOn) {
  // Enough room for a record to start, but used up once that record is written, so a pass gets one
  // record out.
  constexpr std::size_t oneRecord = Kiv::NboAttrLog::Out::flowOutRoom;
  // Two targets in 485 make its walk pause after the first one. The single target in 486 lets that
  // walk finish with its end marker just as the room runs out.
  config->routeTargetImportIs(0, true);
  config->routeTargetImportIs(1, true);
  config->routeTargetExportIs(0, true);
  wire.sent();

  struct Case {
    char const* what;
    // The id at which the pass is told to begin. The result it must return is in next, where 0
    // means that there is nowhere to go on.
    Kiv::AttributeId start;
    std::size_t room;
    Kiv::AttributeId next;
    std::vector<std::string> sent;
  };
  for (Case const& c : std::vector<Case>{
           {"from the base's ids, without room", 0, 0, 258, {}},
           {"from a constant", 259, oneRecord, 0, {}},
           {"from a function", 453, oneRecord, 0, {}},
           {"past a value that went", 262, oneRecord, 263, {"262"}},
           {"past a value that stays owed", 262, 0, 263, {}},
           {"past the default peer", 285, 0, 286, {}},
           {"at a walk that paused", 485, oneRecord, 485, {"begin 485", "485"}},
           {"past a walk that ended as the room did", 486, oneRecord, 487, {"begin 486", "486", "end 486"}},
           {"the last attribute", 531, oneRecord, 0, {"531"}},
       }) {
    SCOPED_TRACE(c.what);
    // Makes the attributes owed again, so no case depends on what the one before it has sent.
    adapter->doThis();
    wire.roomIs(c.room);
    EXPECT_EQ(adapter->handleAttrFlowOut(c.start), c.next);
    // Reading the wire could let the connection send more. Without room it yields only what the
    // one call above has written; the rest is let out and dropped afterwards.
    wire.roomIs(0);
    EXPECT_EQ(outline(wire.sent()), c.sent);
    wire.roomIs({});
    wire.sent();
  }
}

TEST_F(ConfigWriter, APassWithRoomGoesOnPastACollectionThatHasToWait) {
  // An open transaction of the peer on 510 keeps the config from sending that collection itself.
  adapter->handleAttrTransaction(510, Marker::begin, 0);
  adapter->doThis();
  // The pass starts at the blocked collection and still returns 0: it does not stop there, but
  // goes on to the last attribute, 531.
  EXPECT_EQ(adapter->handleAttrFlowOut(510), 0);
  wire.roomIs(0);
  EXPECT_THAT(outline(wire.sent()), ElementsAre("512", "514", "516", "517", "521", "524", "527", "529", "531"));

  // Ending the transaction must be enough to release the collection, which then goes out between
  // its own begin and end markers.
  adapter->handleAttrTransaction(510, Marker::abort, 0);
  wire.roomIs({});
  EXPECT_THAT(outline(sentByConfig()), testing::IsSupersetOf({"begin 510", "end 510"}));
}

TEST_F(ConfigWriter, ARecordThatIsHandedInIsAnsweredWithThePresentState) {
  Network restricted(prefix);
  // Makes the config's network differ from the plain one handed in below, so the answer shows
  // whose value was sent.
  restricted.restricted = true;
  config->networkListIs(restricted);
  wire.sent();
  auto const answerTo = [&](Kiv::AttributeId id, std::string body) {
    adapter->handleAttrDeserialization(id, {}, unsigned(body.size()), Kiv::allocate<Kiv::NboAttrLog::In>(body));
    return wire.sent();
  };

  Record const network{{adapter->entityId(), 288}, encoded(restricted)};
  // A value and a removal get the same answer, because the config does not apply either of them
  // but sends what it holds.
  EXPECT_THAT(answerTo(288, encoded(Network(prefix))), ElementsAre(network));
  EXPECT_THAT(answerTo(-288, encoded(prefix)), ElementsAre(network));
  Record const defaultPeer = announcement(285, PeerConfigKey(peerUnknown), config->defaultPeerConfig());
  // The peer offered the key "spines", and the answer still names the present default peer with
  // its own key.
  EXPECT_THAT(answerTo(285, encoded(group)), ElementsAre(defaultPeer));
  EXPECT_THAT(answerTo(-285, ""), ElementsAre(defaultPeer));
}

TEST_F(ConfigWriter, InstantiatingAnnouncesTheChildrenAndNothingElse) {
  config->asNumberIs(64512);
  config->networkListIs(Network(prefix));
  auto const peer = config->neighborConfigIs(neighbor);
  auto const range = config->listenRangeIs("spines");
  wire.sent();

  adapter->kivInstantiateSerialize();
  // The AS number and the network are set but not sent. The children come in the order of their
  // ids, 261, 285 and 286, although the neighbor was made first.
  EXPECT_THAT(wire.sent(), ElementsAre(announcement(261, Kiv::String("spines"), range),
                                       announcement(285, PeerConfigKey(peerUnknown), config->defaultPeerConfig()),
                                       announcement(286, neighbor, peer)));
}

TEST_F(ConfigWriter, ARemountTakesAllThreeKindsOfChildOffTheOldConnection) {
  auto const peer = config->neighborConfigIs(neighbor);
  auto const range = config->listenRangeIs("spines");
  wire.sent();

  Wire other;
  // Moves only the adapters: nothing is announced on the new connection until
  // kivInstantiateSerialize is called further down.
  adapter->doRemountSelf(other.end->out());
  // One change for each kind of child. The old wire must stay silent because the children have
  // left it, and the new one because they are not announced there yet.
  peer->weightIs(1);
  range->prefixListIs(prefix, PeerSpecifier(prefix));
  config->defaultPeerConfig()->weightIs(2);
  EXPECT_THAT(wire.sent(), IsEmpty());
  EXPECT_THAT(other.sent(), IsEmpty());

  adapter->kivInstantiateSerialize();
  EXPECT_THAT(outline(other.sent()), testing::IsSupersetOf({"261", "285", "286"}));
  EXPECT_TRUE(peer->kivNboAttrLogSa(other.end->out()));
}

TEST_F(ConfigWriter, ACleanUpTravelsAsItsRemovalsAndAFalseFlag) {
  config->networkListIs(Network(prefix));
  config->neighborConfigIs(neighbor);
  wire.sent();

  config->cleanupCollAttrsIs(true);
  Kiv::EntityId const id = adapter->entityId();
  // The removals are ordinary records under the negated ids. The flag comes last and is sent as
  // false although it was set to true, so the receiver gets the results of the clean-up and not
  // the order to do one.
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{id, -286}, encoded(neighbor)}, Record{{id, -288}, encoded(prefix)},
                                       Record{{id, 454, 0, 1}, encoded(false)}));
}

TEST_F(ConfigWriter, TheCleanUpFlagIsFalseEvenInAResendThatAHookRunsDuringTheCleanUp) {
  config->neighborConfigIs(neighbor);
  wire.sent();
  // Makes 454 owed before the clean-up starts, so that reading the wire inside the hook runs a
  // resend that includes the flag.
  adapter->doThis();

  std::vector<Record> during;
  Listener poller(config, [&](std::string const& change) {
    if (!change.starts_with("neighborConfig")) return;
    // Proves that the hook runs while the flag still reads true locally; otherwise the false on
    // the wire would show nothing.
    EXPECT_TRUE(Kiv::generic(config)->attribute("cleanupCollAttrs")->as<bool>());
    during = sentByConfig();
  });
  config->cleanupCollAttrsIs(true);
  std::erase_if(during, [](Record const& record) { return record.id() != 454; });
  // Exactly one record for the flag is expected, and it must say false.
  EXPECT_THAT(during, ElementsAre(testing::Field(&Record::body, encoded(false))));
}

}  // namespace

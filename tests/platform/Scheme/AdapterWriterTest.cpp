/*
 * Tests what a change to an entity sends over its connection, and what a replica mounted read-only
 * does when it is changed locally. The publishing tests change a ClearResponseDir and read its
 * adapter's output, narrowing or lifting the wire's room to make keys wait as marks or go out. The
 * replica tests either deliver records by hand through a Wire or join two sides with a
 * ReportingPair, which has to be settled before its results are read. Nearly all of them then
 * compare four things: the exception raised, the value stored, what was sent back and the errors
 * reported.
 */
#include <BgpCopy/ListenRangeCopyHandler.h>
#include <BgpGroup/BgpGroup.h>
#include <gmock/gmock.h>
#include <support/Directories.h>
#include <support/Listener.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::Kiv_BitSet;
using Kiv::NboAttrLog::Out;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// Being a Published itself, the fixture gives its tests dir, wire and adapter as plain members,
// fresh for each test.
struct ElementWriter : testing::Test, Published<ClearResponseDir> {};

// Runs each case twice, without and with a flow-out state made beforehand, because a mark needs
// such a state and has to create it when there is none.
TEST(ElementGate, SendsMarksOrDropsAChange) {
  // A sent change leaves bytes in the output, a marked one leaves its key in the flow-out state,
  // and a dropped one leaves neither.
  enum Fate { sent, marked, dropped };
  struct Case {
    char const* name;
    // These bits are XORed into the flags of a fresh adapter, so a bit that starts set is cleared:
    // outputEnabled here turns the output off, while silenced turns silencing on.
    Kiv::U32 flipped;
    // The dropped cases have room 0, where a change that got past the flags would be marked. This
    // shows that the flags are decided before the room is looked at.
    std::size_t room;
    Fate fate;
    // A change uses up the active flag, as the case "active" expects. Suppression is decided
    // earlier and leaves the flag set, hence the one case with true.
    bool staysActive = false;
  };
  Case const cases[] = {
      {"just enough room", 0, Out::recordRoom, sent},
      {"no room", 0, Out::recordRoom - 1, marked},
      {"deferred", Kiv_BitSet::deferToFlowOut, Out::capacity, marked},
      {"deferred, in a pass", Kiv_BitSet::deferToFlowOut | Kiv_BitSet::handlingScheduledFlowOut, Out::capacity,
       sent},
      {"silenced", Kiv_BitSet::silenced, 0, dropped},
      {"blocked, which comes before read-only", Kiv_BitSet::outputBlocked | Kiv_BitSet::readOnly, 0, dropped},
      {"not enabled", Kiv_BitSet::outputEnabled, 0, dropped},
      {"active", Kiv_BitSet::active | Kiv_BitSet::readOnly, 0, dropped},
      {"suppressed", Kiv_BitSet::suppressed, 0, dropped},
      {"suppressed and active", Kiv_BitSet::suppressed | Kiv_BitSet::active, 0, dropped, true},
  };
  for (Case const& c : cases) {
    for (bool const withState : {false, true}) {
      SCOPED_TRACE(c.name + std::string(withState ? ", with a flow-out state" : ""));
      Published<ClearResponseDir> source;
      auto const& adapter = source.adapter;
      // The state is made before the flags are flipped, so that the XOR starts from the word that
      // the adapter has with its state in place.
      if (withState) adapter->demuxer()->createFlowOut(*adapter, Kiv::NboAttrLog::FlowOut::pastLastAttribute);
      adapter->flagsIs({adapter->flags().word ^ c.flipped});
      source.wire.roomIs(c.room);

      // No case expects an exception, not even the two with readOnly set: being blocked or active
      // ends the handling before the read-only check could raise one.
      source.dir->bgpPeerClearResponseIs("key", true);
      EXPECT_EQ(!source.wire.end->out()->unsent().empty(), c.fate == sent);
      // Without a state flowOut() is null, so it is tested before the key is looked up.
      EXPECT_EQ(adapter->flowOut() && adapter->flowOut()->kivIsBgpPeerClearResponseDirtyDel("key"),
                c.fate == marked);
      // The flag survives only if no state was made beforehand and the change made none. With "no
      // room" and no prior state, the mark creates the state and the flag goes.
      EXPECT_EQ(adapter->flags().has(Kiv_BitSet::noFlowOutState), !withState && c.fate != marked);
      EXPECT_EQ(adapter->flags().has(Kiv_BitSet::active), c.staysActive);
    }
  }
}

// A mark records the key and not the value, so four changes of "changed" become one record with
// the last value, false, read when there is room again.
TEST_F(ElementWriter, SendsOnlyTheLatestStateOfAMarkedKey) {
  dir->bgpPeerClearResponseIs("removed", true);
  // Takes the first record off the wire, so that the peer already knows "removed" and the later
  // checks see just what follows.
  wire.sent();
  wire.roomIs(0);
  dir->bgpPeerClearResponseDel("removed");
  for (bool const value : {true, false, true, false}) dir->bgpPeerClearResponseIs("changed", value);
  EXPECT_THAT(wire.sent(), IsEmpty());

  wire.roomIs(std::nullopt);
  Kiv::EntityId const own = adapter->entityId();
  // A negative attribute id stands for a removal and carries the key alone. The order of the two
  // marked keys is left open.
  EXPECT_THAT(wire.sent(),
              testing::UnorderedElementsAre(Record{{own, -membersId}, encoded(Kiv::String("removed"))},
                                            Record{{own, membersId}, encoded(Kiv::String("changed"), false)}));
  // With the last mark sent the flow-out state is given up again, which the flag shows.
  EXPECT_TRUE(adapter->flags().has(Kiv_BitSet::noFlowOutState));
}

// A change that finds room goes out at once, ahead of the keys that wait, and must take its own
// mark away. Otherwise "b" would be told a second time after "-b".
TEST_F(ElementWriter, UnmarksAKeyThatOvertakesTheOthers) {
  wire.roomIs(0);
  dir->bgpPeerClearResponseIs("a", true);
  dir->bgpPeerClearResponseIs("b", true);
  // Lifting the limit does not by itself send the marks. They go out when the wire is read, which
  // is why the removal of "b" can still come before "+a".
  wire.roomIs(std::nullopt);
  dir->bgpPeerClearResponseDel("b");
  EXPECT_THAT(told(wire), ElementsAre("-b", "+a"));
}

// A change made while the output is off is dropped and leaves no mark, so turning the output on
// has to send the whole content between begin and end.
TEST_F(ElementWriter, MakesUpForATimeWithoutOutputByAResend) {
  adapter->flagIs(Kiv_BitSet::outputEnabled, false);
  dir->bgpPeerClearResponseIs("missed", true);
  EXPECT_THAT(told(wire), IsEmpty());
  adapter->flagIs(Kiv_BitSet::outputEnabled, true);
  EXPECT_THAT(told(wire), ElementsAre("begin", "+missed", "end"));

  // The same switch on the receiving side sends nothing, since a replica has no content of its own
  // to resend.
  Received<ClearResponseDir> replica;
  replica.adapter->flagIs(Kiv_BitSet::outputEnabled, false);
  replica.adapter->flagIs(Kiv_BitSet::outputEnabled, true);
  EXPECT_THAT(told(replica.wire), IsEmpty());
}

// Of the twelve calls two are answered: membersId and its negative, both with the key. The
// directory lacks "absent", so the answer is a removal whichever sign was asked for.
TEST_F(ElementWriter, AnswersANotificationOnlyForItsOwnAttributeAndWithAKey) {
  Kiv::String const key = "absent";
  // INT32_MIN has no positive counterpart in 32 bits, which makes it the edge case for code that
  // accepts an id of either sign.
  for (Kiv::AttributeId const attribute : {membersId, -membersId, 130, 259, 0, INT32_MIN}) {
    adapter->doNotification(attribute, &key);
    adapter->doNotification(attribute, nullptr);
  }
  EXPECT_THAT(told(wire), ElementsAre("-absent", "-absent"));
}

/// Replicas that the test has mounted read-only, of the entities that have every kind of row between them. The
/// peer has announced a neighbor and a default peer, which have adapters of their own.
struct ReadOnlyReplicas {
  // The entities are mounted first, because the records are addressed by the ids that mounting
  // gives them.
  ReadOnlyReplicas() {
    for (Kiv::Ptr<Kiv::Entity> const& replica :
         std::initializer_list<Kiv::Ptr<Kiv::Entity>>{config, group, handler}) {
      wire.mount(replica, Access::readOnly);
    }
    wire.deliver({wire.idOf(config), 286}, encoded(neighbor, wire.newId()));
    wire.deliver({wire.idOf(config), 285}, encoded(PeerConfigKey(peerUnknown), wire.newId()));
    // The value true matters: a later local change to false is then a real overwrite and not a
    // repetition.
    wire.deliver({wire.idOf(group), 388}, encoded(neighbor, true));
  }

  // The replicas hold neighbor from the start and lack other, so the cases use the first to
  // overwrite or remove a row and the second to insert one.
  static inline PeerConfigKey const neighbor = PeerConfigKey::fromText("10.0.0.1");
  static inline PeerConfigKey const other = PeerConfigKey::fromText("10.0.0.2");

  Wire wire;
  Kiv::Ptr<Config> const config = configFactory("red");
  Kiv::Ptr<BgpGroup::Config> const group = BgpGroup::configFactory("g1");
  Kiv::Ptr<ListenRangeCopyHandler> const handler = listenRangeCopyHandlerFactory();
};

// Held back by a transfer from the peer, a local change would still be stored, and the transfer would not undo it.
TEST(ReadOnlyReplica, RefusesALocalChangeOfEveryKindOfRowWhileItReceivesAsOutside) {
  using R = ReadOnlyReplicas;
  using Owner = Kiv::Ptr<Kiv::Entity> (*)(R&);
  // One local change together with the row it touches. For the weight cases the change is in a
  // child, while the transfer is still that of the parent's row.
  struct Case {
    char const* name;  ///< The attribute named in the error.
    Owner owner;
    Kiv::AttributeId transferred;  ///< The row of the owner whose transfer holds the change back.
    std::function<void(R&)> change;
    // Tells whether the local change is in place after the exception, since a refusal here reports
    // the change and does not roll it back.
    std::function<bool(R&)> stored;
  };
  Owner const config = [](R& r) -> Kiv::Ptr<Kiv::Entity> { return r.config; };
  Owner const group = [](R& r) -> Kiv::Ptr<Kiv::Entity> { return r.group; };
  Owner const handler = [](R& r) -> Kiv::Ptr<Kiv::Entity> { return r.handler; };
  Wirl::IpGenPrefix const prefix("10.1.0.0/16");
  Case const cases[] = {
      {"vrfName", group, 386, [](R& r) { r.group->vrfNameIs("blue"); },
       [](R& r) { return r.group->vrfName() == "blue"; }},
      {"listenLimit", config, 258, [](R& r) { r.config->listenLimitIs(9); },
       [](R& r) { return r.config->listenLimit() == 9; }},
      {"routeInstallMap", config, 512, [](R& r) { r.config->routeInstallMapIs("map"); },
       [](R& r) { return r.config->routeInstallMap() == "map"; }},
      {"neighbor", group, 388, [](R& r) { r.group->neighborIs(R::neighbor, false); },
       [](R& r) { return r.group->neighborHas(R::neighbor) && !r.group->neighbor(R::neighbor); }},
      {"neighbor", group, 388, [](R& r) { r.group->neighborIs(R::other, true); },
       [](R& r) { return r.group->neighbor(R::other); }},
      {"neighbor", group, 388, [](R& r) { r.group->neighborDel(R::neighbor); },
       [](R& r) { return !r.group->neighborHas(R::neighbor); }},
      {"routeTargetImport", config, 485, [](R& r) { r.config->routeTargetImportIs(1, true); },
       [](R& r) { return r.config->routeTargetImport(1); }},
      {"networkList", config, 288, [&](R& r) { r.config->networkListIs(Network(prefix)); },
       [&](R& r) { return r.config->networkListHas(prefix); }},
      {"listenRange", config, 261, [](R& r) { r.config->listenRangeIs("spines"); },
       [](R& r) { return r.config->listenRangeHas("spines"); }},
      {"neighborConfig", config, 286, [](R& r) { r.config->neighborConfigIs(R::other); },
       [](R& r) { return r.config->neighborConfigHas(R::other); }},
      {"neighborConfig", config, 286, [](R& r) { r.config->neighborConfigDel(R::neighbor); },
       [](R& r) { return !r.config->neighborConfigHas(R::neighbor); }},
      {"defaultPeerConfig", config, 285, [](R& r) { r.config->defaultPeerConfigIs(R::other); },
       [](R& r) { return r.config->defaultPeerConfig()->key() == R::other; }},
      {"postAttributeCopy", handler, 391,
       [](R& r) { r.handler->postAttributeCopyIs(7, r.config, r.group, "/", "a"); },
       [](R& r) { return r.handler->postAttributeCopyHas(7); }},
      // In the adapters of children that the resend has yet to confirm.
      {"weight", config, 286, [](R& r) { r.config->neighborConfig(R::neighbor)->weightIs(7); },
       [](R& r) { return r.config->neighborConfig(R::neighbor)->weight() == 7; }},
      {"weight", config, 285, [](R& r) { r.config->defaultPeerConfig()->weightIs(7); },
       [](R& r) { return r.config->defaultPeerConfig()->weight() == 7; }},
  };

  using SyncMode = Kiv::StreamAdapter::SyncMode;
  // Puts the owner into a receiving state before the change and takes it out again afterwards.
  struct Transfer {
    char const* name;
    void (*begin)(Wire&, Kiv::EntityId, Kiv::AttributeId);
    void (*end)(Wire&, Kiv::EntityId, Kiv::AttributeId);
  };
  // Sync mode covers the entity as a whole, while the markers cover just the row passed in. The
  // first entry does nothing and serves as the baseline.
  Transfer const transfers[] = {
      {"outside a transfer", [](Wire&, Kiv::EntityId, Kiv::AttributeId) {},
       [](Wire&, Kiv::EntityId, Kiv::AttributeId) {}},
      {"in sync mode 2",
       [](Wire& wire, Kiv::EntityId id, Kiv::AttributeId) {
         wire.deliver({id, Kiv::NboAttrLog::LogAttr::syncMode}, encoded(SyncMode::resyncing));
       },
       [](Wire& wire, Kiv::EntityId id, Kiv::AttributeId) {
         wire.deliver({id, Kiv::NboAttrLog::LogAttr::syncMode}, encoded(SyncMode::synced));
       }},
      {"between begin and end",
       [](Wire& wire, Kiv::EntityId id, Kiv::AttributeId row) { wire.deliverMarker(id, row, Marker::begin); },
       [](Wire& wire, Kiv::EntityId id, Kiv::AttributeId row) { wire.deliverMarker(id, row, Marker::end); }},
  };

  for (Transfer const& transfer : transfers) {
    for (Case const& c : cases) {
      SCOPED_TRACE(c.name + (", " + std::to_string(c.transferred) + ", ") + transfer.name);
      // New replicas for each of the 45 combinations, because the refused change stays stored and
      // would spoil the next case.
      R replicas;
      Kiv::EntityId const id = replicas.wire.idOf(c.owner(replicas));
      transfer.begin(replicas.wire, id, c.transferred);
      EXPECT_THAT(raised<Kiv::ReadOnlyException>([&] { c.change(replicas); }),
                  StartsWith(c.name + std::string(" of ")));
      EXPECT_TRUE(c.stored(replicas));
      // The transfer is ended before the wire is read, so that anything the adapter had kept back
      // until then would show up as sent or as an error.
      transfer.end(replicas.wire, id, c.transferred);
      EXPECT_THAT(replicas.wire.sent(), IsEmpty());
      EXPECT_THAT(replicas.wire.errors, IsEmpty());
    }
  }
}

// Chunks carry an index, a flag for the last one and a piece of text. The local value set between
// chunk 0 "a" and chunk 1 "b" is stored for a while, but does not get into the pieces: the last
// chunk replaces "local" with "ab".
TEST(ReadOnlyReplica, RefusesALocalChangeOfAStringWhoseChunksAreArriving) {
  ReadOnlyReplicas replicas;
  Kiv::EntityId const id = replicas.wire.idOf(replicas.config);
  replicas.wire.deliver({id, 512}, encoded(0u, false, Kiv::String("a")));
  EXPECT_THAT(raised<Kiv::ReadOnlyException>([&] { replicas.config->routeInstallMapIs("local"); }),
              StartsWith("routeInstallMap of "));
  EXPECT_EQ(replicas.config->routeInstallMap(), "local");
  replicas.wire.deliver({id, 512}, encoded(1u, true, Kiv::String("b")));
  EXPECT_EQ(replicas.config->routeInstallMap(), "ab");
  EXPECT_THAT(replicas.wire.sent(), IsEmpty());
  EXPECT_THAT(replicas.wire.errors, IsEmpty());
}

// The record's own change is the peer's, and goes nowhere. A hook's change in answer to it is a local one.
TEST(ReadOnlyReplica, TellsAHookThatChangesItWhileARecordIsAppliedAndAppliesTheRecord) {
  PeerConfigKey const heard = PeerConfigKey::fromText("10.0.0.1");
  PeerConfigKey const added = PeerConfigKey::fromText("10.0.0.9");
  for (bool const inTransfer : {false, true}) {
    SCOPED_TRACE(inTransfer ? "between begin and end" : "outside a transfer");
    Wire wire;
    auto const group = BgpGroup::configFactory("g1");
    Kiv::EntityId const id = wire.mount(group, Access::readOnly);
    Listener const hook(group, [&](std::string const& change) {
      if (change == "neighbor[10.0.0.1]") group->neighborIs(added, true);
    });
    if (inTransfer) wire.deliverMarker(id, 388, Marker::begin);
    wire.deliver({id, 388}, encoded(heard, true));
    // The refusal is raised inside the hook, with no local caller to catch it, so the delivery
    // reports it as an error. The exchange empties the list, and the check at the end then covers
    // just what came later.
    EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(StartsWith("neighbor of ")));
    EXPECT_TRUE(group->neighbor(heard));
    EXPECT_TRUE(group->neighbor(added));
    if (inTransfer) wire.deliverMarker(id, 388, Marker::end);
    EXPECT_THAT(wire.sent(), IsEmpty());
    EXPECT_THAT(wire.errors, IsEmpty());
  }
}

// A value that no receiver takes is refused as such before the replica's own refusal, and so is not stored.
TEST(ReadOnlyReplica, RefusesAValueThatNoReceiverTakesAndStoresNothing) {
  ReadOnlyReplicas replicas;
  // Attached after the constructor has delivered its records, so anything heard would come from
  // the two refused values.
  Listener configListener(replicas.config), groupListener(replicas.group);
  EXPECT_EQ(refusal([&] { replicas.config->networkListIs(Network(forgedPrefix("10.0.0.1/8"))); }),
            "the address has bits set behind its mask");
  EXPECT_EQ(refusal([&] { replicas.group->vrfNameIs(forgedVrfName(101)); }),
            "VrfName::bytes > VrfName::maxLength not allowed");
  EXPECT_EQ(replicas.config->networkList().size(), 0u);
  EXPECT_EQ(replicas.group->vrfName(), "default");
  EXPECT_THAT(configListener.heard(), IsEmpty());
  EXPECT_THAT(groupListener.heard(), IsEmpty());
  EXPECT_THAT(replicas.wire.sent(), IsEmpty());
  EXPECT_THAT(replicas.wire.errors, IsEmpty());
}

// An enqueue changes the numbering and then the queue. On a read-only replica both are stored, in a transfer as
// outside one, and the refusal names the queue, which the caller changed.
TEST(ReadOnlyReplica, AnEnqueueStoresItsMemberBeforeItRefuses) {
  for (bool const inTransfer : {false, true}) {
    SCOPED_TRACE(inTransfer ? "in sync mode 2" : "outside a transfer");
    ReadOnlyReplicas replicas;
    if (inTransfer) {
      replicas.wire.deliver({replicas.wire.idOf(replicas.handler), Kiv::NboAttrLog::LogAttr::syncMode},
                            encoded(Kiv::StreamAdapter::SyncMode::resyncing));
    }
    // The " of " after the name tells the queue from its numbering, whose name begins with the
    // same letters.
    EXPECT_THAT(raised<Kiv::ReadOnlyException>(
                    [&] { replicas.handler->postAttributeCopyEnq(replicas.config, replicas.group, "/", "a"); }),
                StartsWith("postAttributeCopy of "));
    EXPECT_TRUE(replicas.handler->postAttributeCopyHas(0));
    // The first member took index 0, so the next one is 1: both parts of the enqueue were stored
    // although it raised.
    EXPECT_EQ(replicas.handler->postAttributeCopyMetadata().nextIndex, 1u);
    EXPECT_THAT(replicas.wire.sent(), IsEmpty());
    EXPECT_THAT(replicas.wire.errors, IsEmpty());
  }
}

// A hook that fails stops a removal of all at its member, on a read-only replica as on any other entity: the
// replica's refusal, which the visit raises first, must not let the walk go past it.
TEST(ReadOnlyReplica, AHookThatFailsStopsARemovalOfAllAtItsMember) {
  PeerConfigKey const first = PeerConfigKey::fromText("10.0.0.1");
  PeerConfigKey const second = PeerConfigKey::fromText("10.0.0.2");
  for (bool const readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "unpublished");
    Wire wire;
    auto const group = BgpGroup::configFactory("g1");
    if (readOnly) {
      // The replica gets its two members from the peer, as a local insertion would itself be
      // refused.
      Kiv::EntityId const id = wire.mount(group, Access::readOnly);
      wire.deliver({id, 388}, encoded(first, true));
      wire.deliver({id, 388}, encoded(second, true));
    } else {
      group->neighborIs(first, true);
      group->neighborIs(second, true);
    }
    // Made after the members are in place, so that it fails on the removal and not on the
    // insertion.
    Listener const hook(group, [&](std::string const& change) {
      if (change == "neighbor[10.0.0.1]") throw std::runtime_error("the hook failed");
    });
    // Catches the common base class, since a read-only replica may raise its refusal where the
    // unpublished entity raises the hook's error. The text is used just to explain a failure.
    std::string const error = raised<std::exception>([&] { group->neighborDelAll(); });
    EXPECT_TRUE(group->neighborHas(second)) << error;
  }
}

// A child that a read-only replica makes itself is stored, yet stays off the connection: nothing of it is refused,
// sent or reported. The publisher's child of the same key binds it, live, in a resend or on a new connection, and
// it then takes the publisher's values. A resend or a new connection removes it if the publisher holds none under
// that key; in place of a default peer the publisher's own then comes.
TEST(ReadOnlyReplica, KeepsAChildThatItMadeItselfOffTheConnectionUntilThePublisherAnnouncesOneOfItsKey) {
  using Child = Kiv::Ptr<Kiv::Entity>;
  auto const key = PeerConfigKey::fromText("10.0.0.9");
  Wirl::IpGenPrefix const publishers("10.1.0.0/16"), local("10.2.0.0/16"), later("10.3.0.0/16");
  // What the loop below needs to treat the three kinds of child alike.
  struct Kind {
    char const* name;
    // On the replica make raises after storing the child, so its result is lost there and find has
    // to fetch it.
    std::function<Child(Config&)> make, find;
    std::function<void(Kiv::Entity&, bool toPublishers)> change;  ///< To the publisher's value or to a local one.
    std::function<bool(Kiv::Entity const&)> holdsPublishers;
  };
  auto const peer = [](Kiv::Entity const& child) -> PeerConfig const& {
    return static_cast<PeerConfig const&>(child);
  };
  auto const range = [](Kiv::Entity const& child) -> ListenRange const& {
    return static_cast<ListenRange const&>(child);
  };
  // A local change also gives the peer a description, which the publisher's child lacks.
  auto const weight = [](Kiv::Entity& child, bool toPublishers) {
    auto& peer = static_cast<PeerConfig&>(child);
    // The remainder makes a local change differ from the present weight: 0 gives 9, 9 gives 10 and
    // 3 gives 10. An equal value would be no change, and nothing could be refused.
    peer.weightIs(toPublishers ? 3 : 9 + peer.weight() % 2);
    if (!toPublishers) peer.descriptionIs("local " + std::to_string(peer.weight()));
  };
  // The empty description shows that binding also clears what was set locally and not merely
  // overwrites the weight.
  auto const holdsPublishersWeight = [peer](Kiv::Entity const& child) {
    return peer(child).weight() == 3 && peer(child).description().empty();
  };
  Kind const kinds[] = {
      {"neighborConfig", [&](Config& vrf) -> Child { return vrf.neighborConfigIs(key); },
       [&](Config& vrf) -> Child { return vrf.neighborConfig(key); }, weight, holdsPublishersWeight},
      {"listenRange", [&](Config& vrf) -> Child { return vrf.listenRangeIs("local"); },
       [&](Config& vrf) -> Child { return vrf.listenRange("local"); },
       [&](Kiv::Entity& child, bool toPublishers) {
         auto& listenRange = static_cast<ListenRange&>(child);
         listenRange.prefixListIs(toPublishers ? publishers : listenRange.prefixListHas(local) ? later : local, {});
       },
       [&](Kiv::Entity const& child) {
         return range(child).prefixList().size() == 1 && range(child).prefixListHas(publishers);
       }},
      {"defaultPeerConfig", [&](Config& vrf) -> Child { return vrf.defaultPeerConfigIs(key); },
       [&](Config& vrf) -> Child {
         // A default peer of another key may be in place, so presence alone does not show that
         // this is the child in question.
         auto const present = vrf.defaultPeerConfig();
         return present && present->key() == key ? present : nullptr;
       },
       weight, holdsPublishersWeight},
  };
  enum class Way { live, resend, reconnection };

  for (Kind const& kind : kinds) {
    for (Way const way : {Way::live, Way::resend, Way::reconnection}) {
      for (bool const publisherHoldsIt : {true, false}) {
        // Indexed by the value of Way, so the order must match that of the enumerators.
        char const* const ways[] = {", live", ", resend", ", new connection"};
        SCOPED_TRACE(std::string(kind.name) + ways[int(way)] +
                     (publisherHoldsIt ? ", the publisher holds the key" : ", the publisher does not"));
        auto const source = configFactory("red"), replica = configFactory("red");
        auto link = std::make_unique<ReportingPair>(source, replica);
        // Captures the pointer by reference and so looks at the new link once the old one has been
        // replaced.
        auto const sentBack = [&] { return link->bToA->contents().size(); };
        // A child is on the connection if it has an adapter for this link's output.
        auto const onTheConnection = [&](Child const& child) {
          return bool(child->kivNboAttrLogSa(link->b->out()));
        };

        EXPECT_THAT(raised<Kiv::ReadOnlyException>([&] { kind.make(*replica); }), StartsWith(kind.name));
        Child const child = kind.find(*replica);
        ASSERT_TRUE(child);
        EXPECT_FALSE(onTheConnection(child));
        EXPECT_EQ(raised<Kiv::ReadOnlyException>([&] { kind.change(*child, false); }), "nothing raised");
        link->settle();
        // Created after the local child, so that it hears just what the publisher's side causes.
        Listener replicaListener(replica);

        auto const publish = [&] {
          if (publisherHoldsIt) kind.change(*kind.make(*source), true);
        };
        if (way == Way::live) {
          publish();
        } else if (way == Way::resend) {
          auto const adapter = source->kivNboAttrLogSa(link->a->out());
          // With the output off the new child is not told live, which leaves the resend as its
          // only way across.
          adapter->flagIs(Kiv_BitSet::outputEnabled, false);
          publish();
          adapter->flagIs(Kiv_BitSet::outputEnabled, true);
        } else {
          // The publisher changes its entity before it is mounted on the new link, so the child
          // arrives as part of the first content.
          link->a->close();
          link = std::make_unique<ReportingPair>();
          publish();
          link->a->publish(source);
          link->b->receive(replica);
        }
        link->settle();

        if (publisherHoldsIt) {
          // The same object is bound rather than replaced, so handles that local code holds stay
          // valid.
          EXPECT_EQ(kind.find(*replica), child);
          EXPECT_TRUE(onTheConnection(child));
          EXPECT_TRUE(kind.holdsPublishers(*child));
          // Being bound ends the freedom to change it. For a peer weightIs raises first, so the
          // description is not reached.
          EXPECT_THAT(raised<Kiv::ReadOnlyException>([&] { kind.change(*child, false); }),
                      StartsWith(kind.name == std::string("listenRange") ? "prefixList" : "weight"));
        } else if (way == Way::live) {
          // A live publisher without the key sends nothing about it, so the child stays as it was,
          // unbound and free to change.
          EXPECT_EQ(kind.find(*replica), child);
          EXPECT_FALSE(onTheConnection(child));
          EXPECT_EQ(raised<Kiv::ReadOnlyException>([&] { kind.change(*child, false); }), "nothing raised");
        } else {
          EXPECT_FALSE(kind.find(*replica));
          EXPECT_FALSE(child->parent());
          // One notification is enough for a default peer too: the local one gives way to the
          // publisher's in a single change.
          EXPECT_THAT(replicaListener.heard(), ElementsAre(StartsWith(kind.name)));
          EXPECT_TRUE(replica->defaultPeerConfig());
        }
        // Settles once more, so that anything the last local change had put on the connection
        // would have arrived.
        link->settle();
        EXPECT_EQ(sentBack(), 0u);
        EXPECT_THAT(link->errors, IsEmpty());
      }
    }
  }
}

// A single child that a read-only replica makes itself takes the place of the one that it had from the publisher,
// whose later changes then reach neither, and it goes when the publisher removes its own.
TEST(ReadOnlyReplica, ASingleChildThatItMadeItselfHoldsThePlaceOfThePublishersUntilThePublisherActsOnIt) {
  auto const source = configFactory("red"), replica = configFactory("red");
  ReportingPair link(source, replica);
  // Keeps a handle on the displaced child, to check later that it no longer follows the publisher.
  auto const publishers = replica->defaultPeerConfig();
  EXPECT_THAT(
      raised<Kiv::ReadOnlyException>([&] { replica->defaultPeerConfigIs(PeerConfigKey::fromText("10.0.0.9")); }),
      StartsWith("defaultPeerConfig"));
  auto const own = replica->defaultPeerConfig();
  EXPECT_NE(own, publishers);

  source->defaultPeerConfig()->weightIs(4);
  link.settle();
  // The weight 4 reaches neither child: one was never bound and the other has lost its place.
  EXPECT_EQ(own->weight(), PeerConfig::weightDefault());
  EXPECT_EQ(publishers->weight(), PeerConfig::weightDefault());

  // The removal names the place and not a particular child, so it takes away the replica's own
  // one.
  source->defaultPeerConfigDel();
  link.settle();
  EXPECT_FALSE(replica->defaultPeerConfig());
  EXPECT_FALSE(own->parent());
  EXPECT_EQ(link.bToA->contents().size(), 0u);
  EXPECT_THAT(link.errors, IsEmpty());
}

}  // namespace

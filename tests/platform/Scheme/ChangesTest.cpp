/*
 * Tests what a local change to a Config does to its value, its children and its listeners, with no
 * connection involved. The fixture's Listener records the name and key of each notified change,
 * and further listeners act as hooks that inspect, change, throw or let go in the middle of one.
 * Members made with the "new" methods are set silently, so tests use these to prepare a state
 * without filling the record. The later tests fix the order in which a collection is emptied and
 * how long children and the entity itself live.
 */
#include <gmock/gmock.h>
#include <support/Listener.h>

#include <BgpCommon/Bgp>
#include <cmath>

namespace {

using namespace Routing::Bgp;
using Support::Listener;
using testing::ElementsAre;
using testing::IsEmpty;

class EntityChanges : public testing::Test {
 protected:
  // Fills the collection without a notification, so heard() later shows just the changes under
  // test.
  void importTargets(std::initializer_list<Kiv::U64> targets) {
    for (Kiv::U64 const target : targets) config->newRouteTargetImport(target, true);
  }

  PeerConfigKey const key = PeerConfigKey::fromText("10.0.0.1");
  Kiv::Ptr<Config> config = configFactory("red");
  // Declared after config, from which it is initialized.
  Listener listener{config};
};

// A change is noticed by comparing with ==. NaN differs even from itself, so setting it twice
// notifies twice, while -0.0 equals 0.0, so nothing is stored and the sign bit stays clear.
TEST_F(EntityChanges, NanAlwaysNotifiesAndASignedZeroNever) {
  config->holdTimeIs(NAN);
  config->holdTimeIs(NAN);
  config->ucmpDeviationIs(-0.0);
  EXPECT_THAT(listener.heard(), ElementsAre("holdTime", "holdTime"));
  EXPECT_FALSE(std::signbit(config->ucmpDeviation()));
}

// Presence does not depend on the value: the first false inserts the key and notifies, the second
// finds it unchanged. Three calls thus give two notifications.
TEST_F(EntityChanges, AMemberHoldingTheDefaultValueIsPresent) {
  config->confedPeerIs(7, false);
  config->confedPeerIs(7, false);
  config->routeMapImportIs(AfiSafi(1, 128), "");
  EXPECT_TRUE(config->confedPeerHas(7));
  EXPECT_TRUE(config->routeMapImportHas(AfiSafi(1, 128)));
  EXPECT_EQ(listener.heard().size(), 2u);
}

TEST_F(EntityChanges, AMissingKeyGivesTheDefaultValueAndChangesNothing) {
  // The value returned for a missing key is the default one, whose own key is appAny and not the
  // key asked for.
  EXPECT_EQ(config->apSend(appEcmp), AddPathSendConfig(appAny));
  EXPECT_EQ(config->apSendDel(appEcmp), AddPathSendConfig(appAny));
  EXPECT_FALSE(config->neighborConfig(key));
  EXPECT_FALSE(config->neighborConfigDel(key));
  config->apSendDelAll();
  EXPECT_TRUE(config->apSend().empty());
  EXPECT_THAT(listener.heard(), IsEmpty());
}

// The stamp changes when a member is removed but not when one is overwritten, and a handle on the
// member sees the new value in place.
TEST_F(EntityChanges, OverwritingKeepsTheMemberAndTheStamp) {
  AddPathSendConfig value(appEcmp);
  auto const member = config->newApSend(value);
  U32 const stamp = config->apSend().stamp();
  value.matchMap = "best";
  config->apSendIs(value);
  EXPECT_EQ(member->value(), value);
  EXPECT_EQ(config->apSend().stamp(), stamp);

  EXPECT_EQ(config->apSendDel(appEcmp), value);
  EXPECT_NE(config->apSend().stamp(), stamp);
  EXPECT_THAT(listener.heard(), ElementsAre("apSend[appEcmp]", "apSend[appEcmp]"));
}

TEST_F(EntityChanges, OnlyTheKeyedHookIsCalledAndItSeesTheNewState) {
  struct Hooks : Config::Notifiee {
    void onConfedPeer(Wirl::AutonomousSystem as) override { calls += notifier()->confedPeerHas(as) ? '+' : '-'; }
    void onConfedPeer() override { calls += '?'; }
    void onConfedPeerkivImmediate() override { calls += '?'; }
    std::string calls;
  } hooks;
  hooks.observe(config);
  config->confedPeerIs(7, true);
  // Notifies about a key that is absent, so the hook adds "-" without any change. The calls give
  // "+" for setting 7, "-" for 8 and "-" for the removal of 7.
  config->confedPeerNotify(8);
  config->confedPeerDelAll();
  EXPECT_EQ(hooks.calls, "+--");
}

TEST_F(EntityChanges, NewReplacesAMemberInSilenceAndDetachesADisplacedChild) {
  config->newConfedPeer(7, false);
  config->newConfedPeer(7, true);
  EXPECT_EQ(config->confedPeer().size(), 1u);
  EXPECT_TRUE(config->confedPeer(7));

  auto const oldNeighbor = config->newNeighborConfig(key), neighbor = config->newNeighborConfig(key);
  auto const oldRange = config->newListenRange("servers"), range = config->newListenRange("servers");
  // The range comes first although it was made last: the children stand in the order of their
  // attributes, 261, 285 and 286.
  EXPECT_THAT(config->children(), ElementsAre(range, config->defaultPeerConfig(), neighbor));
  EXPECT_EQ(neighbor->parent(), config);
  EXPECT_FALSE(oldNeighbor->parent());
  EXPECT_FALSE(oldRange->parent());
  EXPECT_THAT(listener.heard(), IsEmpty());
}

TEST_F(EntityChanges, AChildIsInPlaceOrDetachedBeforeAnybodyHearsOfIt) {
  Kiv::Ptr<PeerConfig> child;
  std::vector<bool> attached;
  // Takes the child at the first notification and keeps it, because at the removal it can no
  // longer be looked up. By then its parent is gone, while its attribute id is still 286.
  Listener const inspector(config, [&](auto const&) {
    if (!child) child = config->neighborConfig(key);
    attached.push_back(child->parent() == config);
    EXPECT_EQ(child->parentAttrId(), 286);
  });
  config->neighborConfigIs(key)->weightIs(5);
  // Asking again for a key that is there returns the same child and notifies nobody, hence two
  // entries in attached and not three.
  EXPECT_EQ(config->neighborConfigIs(key), child);
  EXPECT_EQ(config->neighborConfigDel(key), child);
  EXPECT_THAT(attached, ElementsAre(true, false));
  EXPECT_EQ(config->newNeighborConfig(key)->weight(), 0u) << "a removed child never comes back";
}

TEST_F(EntityChanges, AChildThatAHookRemovesAtOnceIsStillReturned) {
  // The removal notifies this hook again, but then the key is missing and the second removal
  // changes nothing, which ends the recursion.
  Listener const remover(config, [&](auto const&) { config->listenRangeDel("servers"); });
  auto const range = config->listenRangeIs("servers");
  EXPECT_EQ(range->peergroupName(), "servers");
  EXPECT_FALSE(range->parent());
}

TEST_F(EntityChanges, AnIteratorRemovesOnlyAMemberThatIsStillInThisCollection) {
  importTargets({1, 2, 3});
  config->newRouteTargetExport(1, true);
  auto it = config->routeTargetImport().begin();
  // Both collections hold key 1, so this shows that the iterator is matched by collection and not
  // by key.
  EXPECT_FALSE(config->routeTargetExportDel(it));
  EXPECT_TRUE(config->routeTargetImportDel(it));
  EXPECT_FALSE(config->routeTargetImportDel(it));
  EXPECT_EQ(it.key(), 1u);

  // The iterator can still step on from its removed member, here from 1 to 2. Removing 2 by key
  // then makes the iterator's own removal fail, and 3 is left.
  config->routeTargetImportDel((++it).key());
  EXPECT_FALSE(config->routeTargetImportDel(it));
  EXPECT_FALSE(config->routeTargetImportDel(config->routeTargetImport().from(4)));
  EXPECT_THAT(listener.heard(), ElementsAre("routeTargetImport[1]", "routeTargetImport[2]"));
  EXPECT_EQ(config->routeTargetImport().size(), 1u);
}

// The walk goes upwards from the member just removed. After 20 it meets the added 40, while 10 and
// the new 20 lie behind it and stay. 30 is removed by the hook itself.
TEST_F(EntityChanges, EmptyingTakesWhatAHookAddsAheadAndLeavesWhatItAddsBehind) {
  importTargets({20, 30, 50});
  Listener const meddler(config, [&](std::string const& change) {
    if (change != "routeTargetImport[20]") return;
    importTargets({10, 20, 40});
    config->routeTargetImportDel(30);
  });
  config->routeTargetImportDelAll();
  EXPECT_THAT(listener.heard(), ElementsAre("routeTargetImport[20]", "routeTargetImport[30]",
                                            "routeTargetImport[40]", "routeTargetImport[50]"));
  EXPECT_TRUE(config->routeTargetImportHas(10));
  EXPECT_TRUE(config->routeTargetImportHas(20));
}

// The member is taken out before its hook is called, so 1 is gone despite the exception and 2 is
// untouched.
TEST_F(EntityChanges, EmptyingStopsAtAHookThatThrows) {
  importTargets({1, 2});
  Listener const thrower(config, [](auto const&) { throw std::domain_error("hook"); });
  EXPECT_THROW(config->routeTargetImportDelAll(), std::domain_error);
  EXPECT_FALSE(config->routeTargetImportHas(1));
  EXPECT_TRUE(config->routeTargetImportHas(2));
}

TEST_F(EntityChanges, ClearedChildrenDieOnceAllAreToldAndTheLastFirstEvenWhenAHookThrows) {
  struct Mourner : PeerConfig::Notifiee {
    Mourner(std::vector<std::string>& events, Kiv::Ptr<PeerConfig> const& neighbor) : events(events) {
      // A counted reference would keep the child alive and onZeroReferences would not be called,
      // so it is made weak before observing.
      isWeakReferenceIs(true);
      observe(neighbor);
    }
    void onZeroReferences() override { events.push_back("dies " + notifier()->key().stringValue().stdString()); }
    std::vector<std::string>& events;
  };
  for (bool const throws : {false, true}) {
    std::vector<std::string> events;
    std::vector<std::unique_ptr<Mourner>> mourners;
    for (char const* const address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
      mourners.push_back(
          std::make_unique<Mourner>(events, config->neighborConfigIs(PeerConfigKey::fromText(address))));
    }
    Listener const teller(config, [&](std::string const& change) {
      events.push_back("told " + change);
      if (throws && change == "neighborConfig[10.0.0.2]") throw std::domain_error("hook");
    });
    try {
      // The emptying holds the removed children until its walk ends, also by an exception, and
      // then releases them from the last to the first.
      config->neighborConfigDelAll();
    } catch (std::domain_error const&) {
    }
    // The hook that throws stops the emptying, so 10.0.0.3 stays.
    std::vector<std::string> const expected =
        throws ? std::vector<std::string>{"told neighborConfig[10.0.0.1]", "told neighborConfig[10.0.0.2]",
                                          "dies 10.0.0.2", "dies 10.0.0.1"}
               : std::vector<std::string>{"told neighborConfig[10.0.0.1]",
                                          "told neighborConfig[10.0.0.2]",
                                          "told neighborConfig[10.0.0.3]",
                                          "dies 10.0.0.3",
                                          "dies 10.0.0.2",
                                          "dies 10.0.0.1"};
    EXPECT_EQ(events, expected) << (throws ? "with a hook that throws" : "");
    config->neighborConfigDelAll();
  }
}

TEST_F(EntityChanges, EveryKindOfChangeSurvivesAHookThatDropsTheLastHandle) {
  std::function<void(Config&)> const changes[] = {
      [](Config& c) { c.routeInstallMapIs("map"); },
      [](Config& c) { c.routeTargetImportIs(3, true); },
      [](Config& c) { EXPECT_TRUE(c.routeTargetImportDel(1)); },
      [](Config& c) { c.routeTargetImportDelAll(); },
      [](Config& c) { c.cleanupCollAttrsIs(true); },
      [&](Config& c) { EXPECT_FALSE(c.neighborConfigIs(key)->parent()); },
      [&](Config& c) { EXPECT_FALSE(c.defaultPeerConfigIs(key)->parent()); },
      [](Config& c) { EXPECT_TRUE(c.defaultPeerConfigDel()); },
  };
  for (auto const& change : changes) {
    // Counted before the doomed entity exists, so the same number afterwards means that it was
    // destroyed.
    std::size_t const live = Config::kivAllocTrackTypeInfo_.live();
    config = configFactory("doomed");
    importTargets({1, 2});
    // Holds the entity until the first notification, then lets go from within the hook. The lambda
    // may refer to lastHolder itself because it runs after the construction is complete.
    Listener lastHolder(config, [&](auto const&) { lastHolder.notifierIs(nullptr); });
    Config& entity = *config;
    config = nullptr;
    // With the last outside handle gone in mid-change, the change has to keep the entity alive
    // until it has finished.
    change(entity);
    EXPECT_EQ(Config::kivAllocTrackTypeInfo_.live(), live);
  }
}

}  // namespace

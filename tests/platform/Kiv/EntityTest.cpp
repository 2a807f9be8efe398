/*
 * Tests how an entity dies and how entities form a tree. The `DyingEntity` tests drop the last
 * handle to a `Config` with four children while a weak `Witness` records each hook it gets and may
 * react by reading, throwing, keeping a handle or adding a child. The fixture then compares the
 * counts of live entities with those from before. The `EntityTree` tests cover path names, lookup
 * by path and the refusal of parent cycles.
 */
#include <gmock/gmock.h>

#include <BgpCommon/Bgp>
#include <functional>

namespace {

using namespace Routing::Bgp;
using testing::ElementsAre;

PeerConfigKey peer(char const* text) { return PeerConfigKey::fromText(text); }

/// A weak reactor that hears a `Config` die.
struct Witness : Config::Notifiee {
  explicit Witness(Kiv::Ptr<Config> const& config) {
    observe(config);
    // Without this the witness itself would hold a reference, and dropping `config` would not
    // start the teardown.
    isWeakReferenceIs(true);
  }

  void onZeroReferences() override { note("zero"); }
  void onListenRange(Kiv::String name) override { note("range " + name.stdString()); }
  void onDefaultPeerConfig() override { note("default"); }
  void onNeighborConfig(PeerConfigKey const& key) override { note(key.stringValue().stdString()); }
  // Leaves a bare number in `heard`, so the exact lists expected below also show that no such call
  // came during the teardown.
  void kivOnAttribute(Kiv::AttributeId id, void const*) override { note(std::to_string(id)); }

  void note(std::string const& event) {
    // Recorded before the reaction runs, so that a reaction can look at `heard.back()` and an
    // event whose reaction throws still counts.
    heard.push_back(event);
    if (reaction) reaction();
  }

  std::vector<std::string> heard;
  std::function<void()> reaction;
};

class DyingEntity : public testing::Test {
 protected:
  // The neighbors are added in descending order but announced in ascending order. The
  // confederation peer is no child, and its removal must stay unannounced. With the default peer
  // config the entity has four children.
  DyingEntity() {
    config->neighborConfigIs(peer("10.0.0.2"));
    config->neighborConfigIs(peer("10.0.0.1"));
    config->listenRangeIs("servers");
    config->confedPeerIs(1, true);
  }

  // Runs while the member `config` still exists, so a test must have cleared it by then, or its
  // entities are counted as left over.
  ~DyingEntity() override { EXPECT_EQ(liveEntities(), liveBefore) << "the teardown must be complete"; }

  static std::size_t liveEntities() {
    return Config::kivAllocTrackTypeInfo_.live() + PeerConfig::kivAllocTrackTypeInfo_.live() +
           ListenRange::kivAllocTrackTypeInfo_.live();
  }

  // Must stay declared before `config`: members are initialized in this order, and the count has
  // to be taken before the entities exist.
  std::size_t const liveBefore = liveEntities();
  Kiv::Ptr<Config> config = configFactory("red");
};

TEST_F(DyingEntity, AnnouncesItsChildrenAndNothingElseWhileHooksCanStillReadIt) {
  Witness witness(config);
  std::vector<std::size_t> childrenLeft;
  witness.reaction = [&] { childrenLeft.push_back(witness.notifier()->children().size()); };
  config = nullptr;
  EXPECT_THAT(witness.heard, ElementsAre("zero", "range servers", "default", "10.0.0.1", "10.0.0.2"));
  // All four children are there at "zero". After that each child has already left when its hook
  // runs, so the last one sees none.
  EXPECT_THAT(childrenLeft, ElementsAre(4, 3, 2, 1, 0));
}

TEST_F(DyingEntity, SwallowsExceptionsAndFinishes) {
  Witness thrower(config), witness(config);
  thrower.reaction = [] { throw std::domain_error("hook"); };
  config = nullptr;
  // The thrower must not cost the other witness any of the five events, nor lose any itself.
  EXPECT_EQ(witness.heard.size(), 5u);
  EXPECT_EQ(thrower.heard, witness.heard);
}

TEST_F(DyingEntity, LivesOnWholeIfAHookKeepsAHandle) {
  Witness witness(config);
  Kiv::Ptr<Config> rescued;
  // Takes a new handle from inside the hook, when the count has already fallen to zero. This must
  // call off the teardown before a child is lost.
  witness.reaction = [&] { rescued = witness.notifier(); };
  config = nullptr;
  ASSERT_TRUE(rescued);
  EXPECT_EQ(rescued->children().size(), 4u);

  // Also replaces the rescuing reaction, so that the entity can die for good below.
  witness.reaction = [] { throw std::domain_error("hook"); };
  // The rescued entity is an ordinary one again: an exception from a hook reaches the caller
  // instead of being swallowed as in a teardown.
  EXPECT_THROW(rescued->shutdownIs(true), std::domain_error);
  rescued = nullptr;
}

TEST_F(DyingEntity, LeavesNoParentLinkInAChildThatAHookAddsTooLate) {
  Witness witness(config);
  Kiv::Ptr<ListenRange> late;
  witness.reaction = [&] {
    if (witness.heard.back() == "10.0.0.2") late = witness.notifier()->listenRangeIs("late");
  };
  config = nullptr;
  ASSERT_TRUE(late);
  // The child outlives the config through `late`, so a parent link left in it would dangle.
  EXPECT_FALSE(late->parent());
}

TEST(EntityTree, NamesEachEntityByItsPathAndFindsItAgain) {
  auto const root = vrfConfigDirFactory("bgp");
  auto const config = root->vrfConfigIs("red");
  auto const neighbor = config->neighborConfigIs(peer("10.0.0.1"));
  auto const range = config->listenRangeIs("servers");

  EXPECT_EQ(neighbor->name(), "");
  EXPECT_EQ(neighbor->parentAttrName(), "neighborConfig");
  // The neighbor's own name is empty, so the path uses the parent's attribute and the key. `red`
  // sits in the directory under its plain name.
  EXPECT_EQ(neighbor->fullName(), "/bgp/red/neighborConfig[10.0.0.1]");
  EXPECT_EQ(range->fullName(), "/bgp/red/listenRange[servers]");
  EXPECT_EQ(root->entity("red")->entity("listenRange[servers]"), range);
  EXPECT_FALSE(root->entity("blue"));

  root->vrfConfigDel("red");
  // The handles keep the removed subtree alive. Its path now begins at `red`, which has lost its
  // parent.
  EXPECT_EQ(neighbor->fullName(), "/red/neighborConfig[10.0.0.1]");
}

TEST(EntityTree, RefusesACycleOfParents) {
  auto const root = vrfConfigDirFactory("bgp");
  EXPECT_THROW(root->parentIs(root), Kiv::RangeException);
  // The default peer config is a grandchild of the root, so looking at the direct parent alone
  // would miss this cycle.
  EXPECT_THROW(root->parentIs(root->vrfConfigIs("red")->defaultPeerConfig()), Kiv::RangeException);
  EXPECT_FALSE(root->parent());
}

}  // namespace

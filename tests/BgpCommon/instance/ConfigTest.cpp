/*
 * Tests the configuration entity of a VRF: its initial values, the checks in its setters, the
 * ownership of its default peer, and the clean-up that empties its collections. The fixture holds
 * one object twice, as a typed pointer and as a generic handle, so that tests can walk the
 * attribute table instead of naming attributes. Listeners record changes as text, and reading them
 * out empties the record, so the place of a `heard` call decides which changes an expectation
 * covers.
 */
#include <gmock/gmock.h>
#include <support/Listener.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using Support::Listener;
using testing::ElementsAre;
using testing::IsEmpty;

class ConfigEntity : public testing::Test {
 protected:
  /// Gives every collection one member, and returns their names in the order of their ids.
  std::vector<std::string> fillCollections() {
    // Yields a default key or value for a type that is known just at run time.
    auto const defaultOf = [](Kiv::KivType const* type) { return type->fromPointer(type, nullptr, false); };
    std::vector<std::string> names;
    for (Kiv::KivAttr const& attr : Config::_kivType.rows()) {
      if (!attr.isCollection() || !attr.isStreamed()) continue;
      if (attr.instantiates()) {
        // A member that is an entity is made by its owner from the key, so there is no value to
        // pass.
        object->childIs(attr, {defaultOf(attr.keyType)});
      } else {
        object->attributeIs(attr, defaultOf(attr.keyType), defaultOf(attr.valueType));
      }
      names.push_back(attr.name);
    }
    return names;
  }

  Kiv::Ptr<Config> config = configFactory("red");
  Kiv::Generic object = Kiv::generic(config);
};

TEST_F(ConfigEntity, StartsWithEachValueNotConfiguredOrElseAtItsDefault) {
  std::vector<std::string> exceptions;
  for (Kiv::KivAttr const& attr : Config::_kivType.rows()) {
    std::string const name = attr.name;
    // `Invalid` is looked up first: a value that has both constants is expected to start as not
    // configured, and `Default` counts where there is no `Invalid`.
    Kiv::KivAttr const* constant = Config::_kivType.attr(name + "Invalid");
    if (!constant) constant = Config::_kivType.attr(name + "Default");
    if (attr.valueType == Kiv::typeOf<Ip::TristateBool>()) {
      EXPECT_EQ(object->attribute(attr)->as<Ip::TristateBool>(), Ip::TristateBool::unset) << name;
    } else if (constant && constant->valueType == attr.valueType &&
               !object->attribute(attr)->equals(*object->attribute(*constant))) {
      // Reached when the value differs from the constant chosen above. If that was `Default`, this
      // check fails; if it was `Invalid`, the value must be at its default and is listed as an
      // exception.
      EXPECT_TRUE(object->attribute(attr)->equals(*object->attribute(name + "Default"))) << name;
      exceptions.push_back(name);
    }
  }
  EXPECT_THAT(exceptions,
              ElementsAre("ucmpTriggerFecThreshold", "ucmpClearFecThreshold", "asPathMultiPathRelaxMatch"));
  EXPECT_EQ(config->localDistance(), RoutePreferenceOrNone(Config::localDistanceDefault(), false));
}

TEST_F(ConfigEntity, TheFecThresholdsAreEachAPercentageOrMinusOne) {
  Listener listener(config);
  for (std::string const name : {"ucmpTriggerFecThreshold", "ucmpClearFecThreshold"}) {
    // 100 is set last, so it is the value that the refused settings below must leave in place.
    for (int const percent : {-1, 0, 100}) object->attributeIs(name, Kiv::generic(percent));
    for (int const percent : {-2, 101, std::numeric_limits<int>::max()}) {
      EXPECT_THAT([&] { object->attributeIs(name, Kiv::generic(percent)); },
                  testing::ThrowsMessage<Kiv::RangeException>("Config::" + name + " < -1 or > 100 not allowed"));
    }
    EXPECT_EQ(object->attribute(name)->as<int>(), 100);
    // Three notices for three accepted values; the refused ones add none. Reading them also
    // empties the listener for the second name.
    EXPECT_THAT(listener.heard(), ElementsAre(name, name, name));
  }
}

TEST_F(ConfigEntity, TheDefaultPeerIsReplacedOnlyForAnotherKey) {
  auto const first = config->defaultPeerConfig();
  Listener listener(config);
  // A new config already has a default peer under the unknown key, so asking for that key returns
  // the same child and tells no listener.
  EXPECT_EQ(config->defaultPeerConfigIs(PeerConfigKey(peerUnknown)), first);
  EXPECT_THAT(listener.heard(), IsEmpty());

  auto const second = config->defaultPeerConfigIs(PeerConfigKey(peerGroup));
  // The replaced child loses its parent at once, although `first` still keeps it alive.
  EXPECT_FALSE(first->parent());
  EXPECT_EQ(second->parent(), config);
  EXPECT_EQ(second->parentAttrId(), 285);

  EXPECT_EQ(config->defaultPeerConfigDel(), second);
  // A second removal returns null and gives no notice: the two heard below belong to the
  // replacement and the first removal.
  EXPECT_FALSE(config->defaultPeerConfigDel());
  EXPECT_FALSE(second->parent());
  EXPECT_THAT(listener.heard(), ElementsAre("defaultPeerConfig", "defaultPeerConfig"));
}

TEST_F(ConfigEntity, ADefaultPeerThatWasNeverStoredLosesItsParentWhenThatDies) {
  // The child gets its parent here without becoming the stored default peer.
  auto const stray = config->newDefaultPeerConfig(PeerConfigKey(peerGroup));
  EXPECT_NE(config->defaultPeerConfig(), stray);
  EXPECT_EQ(stray->parent(), config);
  // The generic handle refers to the same entity, so both must be dropped before it can die.
  object = nullptr;
  config = nullptr;
  EXPECT_FALSE(stray->parent());
}

TEST_F(ConfigEntity, TheCleanUpEmptiesAllCollectionsButOneInItsOwnOrder) {
  // The order of the ids, but for these.
  std::vector<std::string> expected = fillCollections();
  auto const moveBefore = [&](char const* name, char const* successor) {
    std::erase(expected, name);
    expected.insert(std::ranges::find(expected, successor), name);
  };
  // By id, `listenRange` (261) would come before `neighborConfig` (286); the clean-up empties them
  // the other way round.
  moveBefore("neighborConfig", "listenRange");
  moveBefore("confedPeer", "apSend");
  moveBefore("routeTargetImportV6", "routeTargetExportV4");
  // This collection is filled but left alone by the clean-up, as its size of 1 confirms below. The
  // change of the flag itself is expected at the very end.
  std::erase(expected, "networkListAfV4Multicast");
  expected.push_back("cleanupCollAttrs");

  config->maxPathsIs(4);
  std::vector<std::string> heard;
  Listener const listener(config, [&](std::string const& change) {
    heard.push_back(change.substr(0, change.find('[')));
    // The flag reads true during the removals and false by the time its own change is told.
    // Setting it again from within a removal must not start a nested clean-up, which would spoil
    // the order in `heard`.
    EXPECT_EQ(config->cleanupCollAttrs(), change != "cleanupCollAttrs");
    if (config->cleanupCollAttrs()) config->cleanupCollAttrsIs(true);
  });
  config->cleanupCollAttrsIs(true);
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(config->networkListAfV4Multicast().size(), 1u);
  // The default peer is a single child and no member of a collection, so it stays, as does a plain
  // value such as `maxPaths`.
  EXPECT_THAT(config->children(), ElementsAre(config->defaultPeerConfig()));
  EXPECT_EQ(config->maxPaths(), 4u);
}

TEST_F(ConfigEntity, OnlySettingTheFlagStartsTheCleanUp) {
  fillCollections();
  Listener listener(config);
  config->cleanupCollAttrsIs(false);
  // Calling the emptying method by its name removes nothing while the flag is clear.
  object->call("collAttrsDelAll");
  EXPECT_THAT(listener.heard(), IsEmpty());
}

TEST_F(ConfigEntity, ACleanUpThatAHookBrokeOffCanBeStartedAgain) {
  fillCollections();
  {
    // Throws at the first change it hears, so collections later in the order are still full. The
    // block ends the listener's life before the second attempt.
    Listener const thrower(config, [](auto const&) { throw std::domain_error("hook"); });
    EXPECT_THROW(config->cleanupCollAttrsIs(true), std::domain_error);
  }
  // The flag has to fall back when the clean-up fails: setting it while it is still true would
  // start nothing.
  EXPECT_FALSE(config->cleanupCollAttrs());
  EXPECT_FALSE(config->routeMapExportAfV6().empty());
  config->cleanupCollAttrsIs(true);
  EXPECT_TRUE(config->routeMapExportAfV6().empty());
}

TEST_F(ConfigEntity, AListenRangeFilesASpecifierUnderTheGivenPrefixAndNotItsOwn) {
  auto const range = config->listenRangeIs("servers");
  Wirl::IpGenPrefix const given("10.0.0.0/8"), own("192.0.2.0/24");
  range->prefixListIs(given, PeerSpecifier(own));
  EXPECT_EQ(range->prefixList(given).prefix, own);
  EXPECT_FALSE(range->prefixListHas(own));
  // Reading a key that is absent yields a default specifier, whose `hasAsn` is true, so a caller
  // must ask `prefixListHas` to tell whether there is a member.
  EXPECT_TRUE(range->prefixList(own).hasAsn);
}

/// Whether a stored member of a collection can be given another value without its owner's setter.
template <class Member, class Value>
concept ChangeableInPlace = requires(Member& member, Value const& value) {
  member.valueIs(value);
};

// A prefix with a bit behind its mask is refused by every receiver, so every setter refuses it too: as a key, as
// a record's field, typed and generic, adding or replacing, storing with notice or without. A stored member cannot
// be changed past the setters.
TEST_F(ConfigEntity, AMemberThatNoReceiverTakesIsRefusedAndChangesNothing) {
  Wirl::IpGenPrefix const good("10.0.0.0/8"), forged = Support::forgedPrefix("10.0.0.1/8");
  auto const range = config->listenRangeIs("servers");
  range->prefixListIs(good, PeerSpecifier(good));
  static_assert(!ChangeableInPlace<ListenRange::KivPrefixList, PeerSpecifier>);
  static_assert(!ChangeableInPlace<Config::KivNetworkList, Network>);
  Kiv::Generic const rangeObject = Kiv::generic(range);
  auto const replica = configFactory("red");
  // Linked before the attempts, so that a bad value which got out in spite of the exception would
  // show as an error or a difference at the replica.
  Support::ReportingPair link(config, replica);
  Listener listener(config), rangeListener(range);
  // The first eight try the lists of the config, the last six the two prefixes of a listen range:
  // the key and the one inside the specifier.
  std::vector<std::function<void()>> const sets = {
      [&] { config->networkListIs(Network(forged)); },
      [&] { config->newNetworkList(Network(forged)); },
      [&] { config->networkListAfV4LabeledUniIs(Network(forged)); },
      [&] { config->networkListAfV4MulticastIs(Network(forged)); },
      [&] { config->aggregateListIs(AggregateAddress(forged)); },
      [&] { config->newAggregateList(AggregateAddress(forged)); },
      [&] { object->attributeIs("networkList", Kiv::generic(Network(forged))); },
      [&] { object->attributeIs("aggregateList", Kiv::generic(forged), Kiv::generic(AggregateAddress(forged))); },
      [&] { range->prefixListIs(forged, PeerSpecifier(good)); },
      [&] { range->prefixListIs(good, PeerSpecifier(forged)); },
      [&] { range->newPrefixList(forged, PeerSpecifier(good)); },
      [&] { range->newPrefixList(good, PeerSpecifier(forged)); },
      [&] { rangeObject->attributeIs("prefixList", Kiv::generic(forged), Kiv::generic(PeerSpecifier(good))); },
      [&] { rangeObject->attributeIs("prefixList", Kiv::generic(good), Kiv::generic(PeerSpecifier(forged))); },
  };
  for (std::size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(Support::refusal(sets[i]), "the address has bits set behind its mask") << i;
  }
  link.settle();
  EXPECT_THAT(link.errors, IsEmpty());
  EXPECT_THAT(listener.heard(), IsEmpty());
  EXPECT_THAT(rangeListener.heard(), IsEmpty());
  for (auto const& vrf : {config, replica}) {
    // Sizes cannot cancel each other out, so a sum of 0 means that all four lists are empty.
    EXPECT_EQ(vrf->networkList().size() + vrf->networkListAfV4LabeledUni().size() +
                  vrf->networkListAfV4Multicast().size() + vrf->aggregateList().size(),
              0u);
    ASSERT_TRUE(vrf->listenRange("servers"));
    EXPECT_EQ(vrf->listenRange("servers")->prefixList().size(), 1u);
    // The specifier stored before the attempts must survive on both sides, so a refused
    // replacement may not remove the old member first.
    EXPECT_EQ(vrf->listenRange("servers")->prefixList(good), PeerSpecifier(good));
  }
}

}  // namespace

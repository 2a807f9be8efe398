/*
 * Checks that entities can be used through their run-time type descriptions alone. Attributes are
 * read, written, walked and created through Generic handles, by row or by name, and the outcome is
 * compared with the typed accessors and with what a Listener heard. The first two tests go through
 * the rows of the types that modelEntities builds, while the later ones pin single rules on a few
 * entities of their own. The EntityRelay tests turn to the way changes reach generic notifiees. In
 * each test a listener has to be attached before the change that it should hear.
 */
#include <gmock/gmock.h>
#include <support/Listener.h>
#include <support/RandomValues.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>
#include <memory>

namespace {

using namespace Routing::Bgp;
using Kiv::AttributeOp;
using Kiv::Generic;
using Kiv::generic;
using Support::Listener;
using Support::randomValue;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// One entity of each type.
std::vector<Kiv::Ptr<Kiv::Entity>> modelEntities() {
  // This config serves as parent of the first two entries and is not itself returned; the Config
  // under test is the separate one named "a".
  auto const config = configFactory("red");
  return {config->neighborConfigIs(PeerConfigKey(peerIpv4)),
          config->listenRangeIs("servers"),
          configFactory("a"),
          vrfConfigDirFactory("a"),
          vrfClearRequestDirFactory("a"),
          clearRequestDirFactory("a"),
          clearResponseDirFactory("a"),
          ttlSecurityConfigBacklogFactory()};
}

// Per row, one listener sees four kinds of write: the initial value, refused values, the accepted
// value and that value again. Only the accepted one may be announced, hence exactly one name per
// row. The listener outlives the row, so heard() has to start afresh after each call.
TEST(EntityReflection, EveryValueIsStoredAndAnnouncedOnceUnderItsOwnName) {
  int rows = 0;
  for (auto const& entity : modelEntities()) {
    Generic const object = generic(entity);
    Listener listener(entity);
    for (Kiv::KivAttr const& attr : object->type()->rows()) {
      // The flags are compared for equality, so a row that carries a further flag beside value is
      // left out as well.
      if (attr.flags != Kiv::AttrFlags::value || attr.name == std::string_view("cleanupCollAttrs")) continue;
      SCOPED_TRACE(attr.name);
      Support::Random random = Support::randomOf(attr);
      Generic const initial = object->attribute(attr);
      // Storing the value already held has to be silent; an announcement here would show up below
      // as a second name.
      object->attributeIs(attr, initial);
      // A setter that checks a range refuses some values, and a refused one changes nothing.
      auto const takes = [&](Generic const& value) {
        try {
          object->attributeIs(attr, value);
          return true;
        } catch (Kiv::RangeException const& error) {
          // Only a message with this ending counts as an ordinary refusal. Another RangeException
          // travels on and fails the test.
          if (!std::string_view(error.what()).ends_with("not allowed")) throw;
          EXPECT_TRUE(object->attribute(attr)->equals(*initial));
          return false;
        }
      };
      // Starting from the initial value makes the first condition true, so that at least one value
      // is drawn.
      Generic value = initial;
      // NaN equals nothing, not even itself.
      for (int draws = 0; value->equals(*initial) || !value->equals(*value) || !takes(value); ++draws) {
        // The bound is tested before each draw, so 100 draws are made before the row is given up.
        ASSERT_LT(draws, 100) << "no value drawn is taken";
        value = randomValue(random, *attr.valueType);
      }
      // takes() has already stored this value in the last loop test, so this write is a repeat and
      // must not be announced.
      object->attributeIs(attr, value);
      // The read goes by name where the write went by row, which checks that both lead to the same
      // attribute.
      EXPECT_TRUE(object->attribute(attr.name)->equals(*value));
      EXPECT_THAT(listener.heard(), ElementsAre(attr.name));
      ++rows;
    }
  }
  // Guards the filter above: a row that dropped out would otherwise go untested without a failure.
  // The sum is 349 and has to follow when a value attribute is added to one of these types or
  // removed.
  EXPECT_EQ(rows, 245 + 104);
}

// Takes one member through its whole life in each streamed collection: created, counted, read,
// walked, deleted and deleted once more. The stamp of the collection must differ after the
// insertion.
TEST(EntityReflection, EveryCollectionTakesGivesAndAnnouncesAMember) {
  int rows = 0;
  for (auto const& entity : modelEntities()) {
    Generic const object = generic(entity);
    Listener listener(entity);
    for (Kiv::KivAttr const& attr : object->type()->rows()) {
      if (!attr.isCollection() || !attr.isStreamed()) continue;
      SCOPED_TRACE(attr.name);
      Support::Random random = Support::randomOf(attr);
      auto const stamp = [&] { return object->operate({&attr, AttributeOp::stamp})->as<U32>(); };
      U32 const firstStamp = stamp();
      Generic const key = randomValue(random, *attr.keyType);
      // There are three ways to a member. A collection of entities creates its child from the key,
      // a record that contains its key is drawn around that key, since another key would be
      // refused, and elsewhere key and value are independent.
      Generic const value = attr.instantiates() ? object->childIs(attr, {key})
                            : attr.keyField     ? Support::randomRecord(random, *attr.valueType, key)
                                                : randomValue(random, *attr.valueType);
      // childIs has already put the child into the collection, so only plain members still need
      // storing.
      if (!attr.instantiates()) object->attributeIs(attr, key, value);

      EXPECT_NE(stamp(), firstStamp);
      EXPECT_EQ(object->attributeCount(attr), 1u);
      EXPECT_TRUE(object->attributeHas(attr, key));
      EXPECT_TRUE(object->attribute(attr, key)->equals(*value));
      // The iterator is taken before the deletion on purpose: it must still give the key and value
      // of the member it stands on after that member has gone.
      auto it = object->iterator(attr);
      EXPECT_TRUE(object->attributeDel(attr, key)->equals(*value));
      EXPECT_TRUE(it.key()->equals(*key));
      EXPECT_TRUE(it.value()->equals(*value));
      EXPECT_FALSE(object->attributeHas(attr, key));
      // Deleting an absent member gives an empty handle for entities, yet a value for the other
      // collections.
      EXPECT_EQ(bool(object->attributeDel(attr, key)), !attr.instantiates());

      // The text of the key differs with each draw, so only the name and the opening bracket are
      // compared. Two entries are due, for the insertion and the first deletion; the second
      // deletion must stay silent.
      auto const keyedChange = StartsWith(attr.name + std::string("["));
      EXPECT_THAT(listener.heard(), ElementsAre(keyedChange, keyedChange));
      ++rows;
    }
  }
  EXPECT_EQ(rows, 7 + 44 + 6);
}

// The operations are passed without key or value, so an unsupported one must be recognised before
// the arguments are looked at; otherwise a TypeException would come instead.
TEST(EntityReflection, EachKindOfAttributeRefusesTheOperationsThatItLacks) {
  auto const config = configFactory("red");
  Generic const instance = generic(config), neighbor = generic(config->defaultPeerConfig());
  struct {
    Generic object;
    char const* name;
    // One digit for each operation number that the attribute supports: "01" for maxPaths means
    // that 2 to 12 must all throw.
    std::string_view offered;
  } const cases[] = {
      {instance, "maxPaths", "01"},
      {instance, "maxPathsDefault", "0"},
      {instance, "confedPeer", "012345"},
      {instance, "neighborConfig", "012345"},
      {instance, "defaultPeerConfig", "012"},
      {instance, "collAttrsDelAll", "8"},
      {instance, "name", "0"},
      {neighbor, "key", "0"},
      {neighbor, "maxRoutes", "0"},
      {neighbor, "maxRoutesPresent", "01"},
  };
  for (auto const& [object, name, offered] : cases) {
    for (U32 kind = 0; kind <= 12; ++kind) {
      // Kinds 10 to 12 become the characters after '9', which no list contains, so they are
      // expected to be refused everywhere.
      if (offered.find(char('0' + kind)) != offered.npos) continue;
      EXPECT_THROW(object->operate({object->type()->attr(name), kind}), Kiv::OpNotSupportedException)
          << name << ' ' << kind;
    }
  }
}

// The exception type tells the mistakes apart: RangeException for an unknown name or a value out
// of range, TypeException for a missing argument, one of the wrong type or a row of another type,
// and OpNotSupportedException for an operation that the attribute lacks.
TEST(EntityReflection, AMistakenCallIsRefusedAndChangesNothing) {
  auto const config = configFactory("red");
  Generic const object = generic(config);
  Listener listener(config);
  EXPECT_THROW(object->attribute("noSuchThing"), Kiv::RangeException);
  // Config has an asNumber too, but this row belongs to PeerConfig, so a matching name is not
  // enough.
  EXPECT_THROW(object->attribute(*PeerConfig::_kivType.attr("asNumber")), Kiv::TypeException);
  EXPECT_THROW(object->attributeIs("maxPaths", generic(1.0)), Kiv::TypeException);
  EXPECT_THROW(object->attributeIs("maxPaths", {}), Kiv::TypeException);
  EXPECT_THROW(object->attributeIs("routeTargetImport", generic(1u), generic(true)), Kiv::TypeException);
  EXPECT_THROW(object->attribute("routeTargetImport"), Kiv::TypeException);
  EXPECT_THROW(object->childIs("neighborConfig"), Kiv::TypeException);
  EXPECT_THROW(object->childIs("neighborConfig", {generic(Kiv::String("10.0.0.1"))}), Kiv::TypeException);
  EXPECT_THROW(object->call("collAttrsDelAll", {generic(true)}), Kiv::TypeException);
  EXPECT_THROW(object->childIs("maxPaths"), Kiv::OpNotSupportedException);
  EXPECT_THROW(object->attributeIs("defaultPeerConfig", {}), Kiv::OpNotSupportedException);
  EXPECT_THROW(object->iterator("defaultPeerConfig"), Kiv::OpNotSupportedException);
  // 101 passes the type check and fails only on its range, hence the different exception.
  EXPECT_THROW(object->attributeIs("ucmpClearFecThreshold", generic(101)), Kiv::RangeException);
  EXPECT_THAT(listener.heard(), IsEmpty());
}

// The messages are compared in full, so their wording is fixed here. They also show that numbers
// are not converted: a U32 of 1 is no key for a U64 collection, although its value would fit.
TEST(EntityReflection, ARefusalNamesTheOperationAndTheAttribute) {
  auto const config = configFactory("red");
  Generic const object = generic(config);
  Kiv::KivAttr const& constant = *object->type()->attr("maxPathsDefault");
  struct {
    std::function<void()> call;
    std::string message;
  } const cases[] = {
      {[&] { object->attributeIs(constant, generic(1u)); }, "operation set is not supported on maxPathsDefault"},
      {[&] {
         object->operate({&constant, AttributeOp::count});
       },
       "operation count is not supported on maxPathsDefault"},
      {[&] {
         // This kind has no name in the expected text and is reported by its number.
         object->operate({&constant, 7});
       },
       "operation 7 is not supported on maxPathsDefault"},
      {[&] { object->attributeIs("maxPaths", generic(1.0)); }, "the value of maxPaths: double is no U32"},
      {[&] { object->attributeIs("maxPaths", {}); }, "the value of maxPaths: a value of U32 is missing"},
      {[&] { object->attribute("routeTargetImport", generic(1u)); }, "the key of routeTargetImport: U32 is no U64"},
      {[&] { object->childIs("listenRange", {generic(1.0)}); },
       "argument peergroupName of listenRange: double is no Kiv::String"},
  };
  for (auto const& [call, message] : cases) {
    EXPECT_EQ(Support::refusal<Kiv::Exception>(call), message);
  }
}

// A key given beside such a member must have the right type and equal the key inside it. Without a
// separate key, the member's own one is used.
TEST(EntityReflection, AMemberThatHoldsItsKeyIsStoredOnlyWithThatKeyOrNone) {
  auto const config = configFactory("red");
  Generic const object = generic(config);
  Listener listener(config);
  Network const network(Wirl::IpGenPrefix("10.0.0.0/8")), other(Wirl::IpGenPrefix("192.168.0.0/16"));
  EXPECT_THROW(object->attributeIs("networkList", generic(true), generic(network)), Kiv::TypeException);
  EXPECT_THAT(
      Support::refusal([&] { object->attributeIs("networkList", generic(other.network), generic(network)); }),
      HasSubstr("differs from the member's own network"));
  // The same rule for another collection: the key is appEcmp, but the record was made for
  // appBackup.
  EXPECT_THROW(object->attributeIs("apSend", generic(appEcmp), generic(AddPathSendConfig(appBackup))),
               Kiv::RangeException);
  EXPECT_EQ(object->attributeCount("networkList"), 0u);
  EXPECT_EQ(object->attributeCount("apSend"), 0u);
  EXPECT_THAT(listener.heard(), IsEmpty());

  object->attributeIs("networkList", generic(network.network), generic(network));
  // No key is passed here; the entry must appear under other.network.
  object->attributeIs("networkList", generic(other));
  EXPECT_TRUE(config->networkListHas(network.network));
  EXPECT_TRUE(config->networkListHas(other.network));
  EXPECT_THAT(listener.heard(), ElementsAre(StartsWith("networkList["), StartsWith("networkList[")));
}

TEST(EntityReflection, OnlyAnEntityThatNothingHoldsTakesAnotherParentByName) {
  auto const a = configFactory("a"), b = configFactory("b");
  auto const key = PeerConfigKey::fromText("10.0.0.1");
  // These handles keep the neighbor alive after its deletion from a, so that it can be given a new
  // parent below.
  Kiv::Ptr<Kiv::Entity> const neighbor = a->neighborConfigIs(key), fallback = a->defaultPeerConfig();
  for (auto const& child : {neighbor, fallback}) {
    SCOPED_TRACE(child->fullName().stdString());
    Generic const object = generic(child);
    Kiv::Name const before = child->fullName();
    EXPECT_THAT(Support::refusal([&] { object->attributeIs("parent", generic(b)); }), HasSubstr("is held by"));
    EXPECT_THROW(object->attributeIs("parent", {}), Kiv::RangeException);
    // Naming the present parent again is accepted even for a held child and changes nothing.
    object->attributeIs("parent", generic(a));
    EXPECT_EQ(child->parent(), a);
    EXPECT_EQ(child->fullName(), before);
  }

  a->neighborConfigDel(key);
  // Setting the parent changes the name, which now begins with /b, but does not enter the neighbor
  // into b's collection.
  generic(neighbor)->attributeIs("parent", generic(b));
  EXPECT_EQ(neighbor->fullName(), "/b/neighborConfig[10.0.0.1]");
  EXPECT_FALSE(b->neighborConfigHas(key));
}

TEST(EntityReflection, BuildsATreeByNamesAlone) {
  Generic const root = Kiv::newInstance("Routing::Bgp::VrfConfigDir", {generic(Kiv::Name("bgp"))});
  Generic const config = root->childIs("vrfConfig", {generic(Kiv::Name("red"))});
  Generic const fallback = config->childIs("defaultPeerConfig", {generic(PeerConfigKey::fromText("all"))});
  EXPECT_EQ(fallback->type(), &PeerConfig::_kivType);
  EXPECT_EQ(config->attribute("name")->as<Kiv::Name>(), "red");
  // The directory's child is named without its collection, unlike a neighbor, whose full name
  // includes neighborConfig and the key in brackets.
  EXPECT_EQ(config->attribute("fullName")->as<Kiv::Name>(), "/bgp/red");
  EXPECT_EQ(fallback->attribute("parentAttrName")->as<Kiv::String>(), "defaultPeerConfig");
  EXPECT_TRUE(fallback->attribute("parent")->equals(*config));
  // The entity collection finds the same child by a String, where vrfConfig was given a Name.
  EXPECT_TRUE(root->attribute("entity", generic(Kiv::String("red")))->equals(*config));

  EXPECT_TRUE(config->attributeDel("defaultPeerConfig")->equals(*fallback));
  EXPECT_FALSE(config->attribute("defaultPeerConfig"));
  EXPECT_FALSE(fallback->attribute("parent"));
  // Once deleted, the child is held by nothing and accepts a parent of a quite different type.
  fallback->attributeIs("parent", root);
  EXPECT_TRUE(fallback->attribute("parent")->equals(*root));

  // Config fails for want of its argument. PeerConfig is given a fitting one and is still refused,
  // because it cannot be created by type name on its own.
  EXPECT_THROW(Kiv::newInstance("Routing::Bgp::Config"), Kiv::TypeException);
  EXPECT_THROW(Kiv::newInstance("Routing::Bgp::PeerConfig", {generic(PeerConfigKey())}),
               Kiv::OpNotSupportedException);
}

TEST(EntityReflection, AKeyedWalkStartsAtExactlyThatMemberOrNowhere) {
  auto const config = configFactory("red");
  for (Kiv::U64 const target : {10, 20, 30, 40}) config->routeTargetImportIs(target, true);
  Generic const object = generic(config);
  // 15 lies between two members; the walk must not slide on to 20.
  EXPECT_FALSE(object->iterator("routeTargetImport", generic(15ull)));

  std::vector<Kiv::U64> walked;
  for (auto it = object->iterator("routeTargetImport", generic(20ull)); it; ++it) {
    walked.push_back(it.key()->as<Kiv::U64>());
    // Removes both the member under the iterator and the one after it. The step from 20 must
    // therefore land on 40, and in the second round both deletions find nothing.
    config->routeTargetImportDel(20);
    config->routeTargetImportDel(30);
  }
  EXPECT_THAT(walked, ElementsAre(20, 40));
}

TEST(EntityReflection, AWalkStaysAtItsEndAndHasNothingToReadThere) {
  auto const root = vrfConfigDirFactory("bgp");
  root->vrfConfigIs("red");
  for (char const* name : {"vrfConfig", "entity"}) {
    auto it = generic(root)->iterator(name);
    EXPECT_EQ(it.key()->as<Kiv::String>(), "red");
    ++it;
    // The first step has already passed the only member; a further one must leave the iterator at
    // its end.
    ++it;
    EXPECT_FALSE(it);
    EXPECT_THROW(it.key(), Kiv::RangeException);
    EXPECT_THROW(it.value(), Kiv::RangeException);
  }
}

TEST(EntityReflection, TheRawEntriesLeaveForeignAttributesAlone) {
  auto const config = configFactory("red");
  Kiv::KivType const& type = Config::_kivType;
  bool notHandled = false;
  AttributeOp const op{type.attr("fullName"), AttributeOp::get};
  // The type finds a row for fullName, but this entry does not serve it. It says so through
  // notHandled and an empty result instead of throwing.
  EXPECT_FALSE(type.genericIfAttributeOp(config.get(), false, op, nullptr, nullptr, &notHandled));
  EXPECT_TRUE(notHandled);

  // Shared by all three calls, so it also shows that a call without an iterator leaves the table
  // pointer unwritten.
  Kiv::IteratorVTable const* table = nullptr;
  for (char const* name : {"entity", "maxPaths", "defaultPeerConfig"}) {
    EXPECT_EQ(type.genericIfIterator(config.get(), type.attr(name), &table), nullptr);
  }
  EXPECT_EQ(table, nullptr);
}

TEST(EntityRelay, ForwardsIdsAndKeysOnceItsHolderHasBoundIt) {
  // Declared before the relays, so that it is destroyed after them; they are given its bare
  // address.
  struct Raw : Kiv::GenericNotifiee {
    void onRawAttribute(Kiv::AttributeId id) override { heard.push_back(std::to_string(id)); }
    void onRawAttribute(Kiv::AttributeId id, void const* key) override {
      // The cast holds only because the one keyed change in this test is in listenRange, whose key
      // is a String.
      heard.push_back(std::to_string(id) + ' ' + static_cast<Kiv::String const*>(key)->stdString());
    }
    std::vector<std::string> heard;
  } raw;
  auto const config = configFactory("red");
  auto const relay = Config::_kivType.genericIfNotifiee(&raw);
  auto const relayToNobody = Config::_kivType.genericIfNotifiee(nullptr);
  relay->notifierIs(config);
  // The relay knows its notifier but is not yet registered, so this change must not arrive.
  config->shutdownIs(true);

  relay->isRegisteredNotifieeIs(true);
  relayToNobody->observe(config);
  config->asNumberIs(1);
  config->listenRangeIs("servers");
  auto const hooks = Kiv::dynamicCast<Config::NotifieeConst>(relay);
  // The two direct calls account for a single entry, "287", in the expected list.
  hooks->onConfedPeerkivImmediate();
  hooks->onConfedPeer();
  EXPECT_THAT(raw.heard, ElementsAre("262", "261 servers", "287"));
}

// Both listeners are attached when shutdown is announced, and the first one visited destroys the
// second, whose callback must then never run.
TEST(EntityRelay, AGenericNotifieeMayBeDestroyedOrMovedOnDuringAVisit) {
  auto const config = configFactory("red");
  std::unique_ptr<Listener> doomed;
  Listener mover(config, [&](auto const&) {
    doomed.reset();
    // Moving comes before the maxPaths change, so that change is not heard, while the later weight
    // change of the default peer is.
    mover.notifierIs(config->defaultPeerConfig());
    config->maxPathsIs(2);
  });
  doomed = std::make_unique<Listener>(config, [](auto const&) { ADD_FAILURE(); });
  config->shutdownIs(true);
  // The local handle must be the only one left: neither the moved listener nor the finished visit
  // may still hold the config.
  EXPECT_EQ(config->references(), 1u);
  config->defaultPeerConfig()->weightIs(1);
  EXPECT_THAT(mover.heard(), ElementsAre("shutdown", "weight"));
}

}  // namespace

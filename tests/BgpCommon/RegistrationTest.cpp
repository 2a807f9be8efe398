/*
 * Checks the type registry as a whole, mostly by walking every node that it lists. The tests cover
 * the order of the library's own types, whether references between descriptors lead to registered
 * types, whether lookups return the very row they started from, and which ways of making an object
 * a descriptor offers.
 */
#include <gmock/gmock.h>

#include <BgpCommon/Bgp>

namespace {

using Kiv::KivType;

/// The library's types, which follow those of the platform.
std::span<KivType const* const> ownTypes() {
  // If the first type were not registered, find would give the end and the span would be empty,
  // which the size check in the first test catches.
  auto const all = Kiv::typeNodes();
  return {std::ranges::find(all, &Routing::Bgp::AddPathSendConfig::_kivType), all.end()};
}

TEST(Registration, TheModelComesFirstThenThePeerGroupsThenTheCopyHandler) {
  auto const types = ownTypes();
  // Has to stop the test on failure, since the indices below would run past a shorter span.
  ASSERT_EQ(types.size(), 51u);
  EXPECT_STREQ(types[44]->name, "Routing::Bgp::ReflectedRouteAttrState");
  EXPECT_STREQ(types[45]->name, "BgpGroup::Status");
  EXPECT_STREQ(types[49]->name, "Routing::Bgp::ListenRangeCopyHandlerDir");
}

// An argument names its type by a text, which no compiler checks.
TEST(Registration, EveryTypeThatADescriptorRefersToIsRegistered) {
  auto const expectKnown = [](KivType const* type) {
    // Null passes, as for a type without a base. Comparing addresses also catches a second
    // descriptor under the same name.
    EXPECT_TRUE(!type || Kiv::typeNode(type->name) == type) << type->name;
  };
  auto const expectKnownArgs = [](Kiv::KivArg const* arg) {
    for (; arg && arg->name; ++arg) EXPECT_TRUE(Kiv::typeNode(arg->type)) << arg->type;
  };
  for (KivType const* type : Kiv::typeNodes()) {
    SCOPED_TRACE(type->name);
    expectKnown(type->base);
    expectKnownArgs(type->ctorArgs);
    for (auto const& row : type->rows()) {
      expectKnown(row.valueType);
      expectKnown(row.keyType);
      expectKnownArgs(row.args);
      EXPECT_TRUE(!row.keyField || row.valueType->attr(row.keyField)) << row.name;
    }
  }
}

TEST(Registration, EveryRowIsFoundByItsNameAndByItsId) {
  for (KivType const* type : Kiv::typeNodes()) {
    for (auto const& row : type->rows()) {
      // Of two rows in a type that shared a name or an id, at least one would fail here.
      EXPECT_TRUE(row.owner == type && type->attr(row.name) == &row && type->attr(row.id) == &row)
          << type->name << ' ' << row.name;
    }
  }
}

TEST(Registration, AnEntityIsMadeOnlyInTheWaysThatItsKindAllows) {
  auto const entries = [](char const* name) {
    KivType const& type = *Kiv::typeNode(name);
    return std::string(type.newEntityForDir ? "dir " : "") + (type.genericIfFromCtorArgs ? "args " : "") +
           (type.newEntityForAttrLog ? "log" : "");
  };
  EXPECT_EQ(entries("Routing::Bgp::Config"), "dir args log");
  EXPECT_EQ(entries("BgpGroup::Config"), "args log");
  EXPECT_EQ(entries("Routing::Bgp::PeerConfig"), "log");
  EXPECT_EQ(entries("Routing::Bgp::TtlSecAclSeqNum"), "");
}

}  // namespace

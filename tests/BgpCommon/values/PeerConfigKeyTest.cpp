/*
 * Pins down how a text becomes a peer key, and which type, display, hash and order follow from it.
 * key() parses into a fresh object, while reused() parses twice into the same one, which leaves
 * fields of the first text behind. neighborsAfterAdding() shows how a real collection sorts such
 * keys. Between them they separate three relations: equality sees stale fields, order and hash
 * ignore them, and the collection still has to keep unequal keys apart.
 */
#include <gmock/gmock.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;

PeerConfigKey key(Kiv::String const& text) { return PeerConfigKey::fromText(text); }

/// The key that results from giving one key each text in turn.
PeerConfigKey reused(Kiv::String const& first, Kiv::String const& second) {
  PeerConfigKey result = key(first);
  // Setting a new text switches the type and the field that goes with it, but does not clear the
  // field that the first text filled.
  result.stringValueIs(second);
  return result;
}

// Returns the keys in the collection's own order, whatever the order in which they were added.
std::vector<PeerConfigKey> neighborsAfterAdding(std::vector<PeerConfigKey> const& keys) {
  auto const config = configFactory("default");
  for (auto const& each : keys) config->neighborConfigIs(each);
  std::vector<PeerConfigKey> walked;
  for (auto const& [each, neighbor] : config->neighborConfig()) walked.push_back(each);
  return walked;
}

TEST(PeerKey, ATextDecidesTheTypeTheDisplayAndTheHash) {
  // For a link-local peer the three forms differ: the display shortens the interface to Et1, the
  // gated form says eth1, and the hash is taken over the long name. Et1 and Ethernet1 therefore
  // hash alike.
  struct {
    char const* text;
    PeerType type;
    char const* display;
    char const* gated;
    U32 hash;
  } const cases[] = {
      {"10.0.0.1", peerIpv4, "10.0.0.1", "10.0.0.1", Wirl::IpAddr("10.0.0.1").hash()},
      {"2001:DB8:0::1", peerIpv6, "2001:db8::1", "2001:db8::1", Wirl::Ip6Addr("2001:db8::1").hash()},
      {"fe80::1%Ethernet1", peerIpv6Ll, "fe80::1%Et1", "fe80::1%eth1", Kiv::String("fe80::1%Ethernet1").hash()},
      {"fe80::1%Et1", peerIpv6Ll, "fe80::1%Et1", "fe80::1%eth1", Kiv::String("fe80::1%Ethernet1").hash()},
      {"spines", peerGroup, "spines", "spines", Kiv::String("spines").hash()},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(key(c.text).type, c.type);
    EXPECT_EQ(key(c.text).stringValue(), c.display);
    EXPECT_EQ(key(c.text).gatedRepr(), c.gated);
    EXPECT_EQ(key(c.text).hash(), c.hash);
  }
}

TEST(PeerKey, WhatIsAlmostAnAddressNamesAGroupAndLeavesNoOtherTrace) {
  for (char const* text : {"", "10.0.0", "10.0.0.1%Et1", "1::2::3", "fe80::1%", "fe80::1%Wire1", "%Et1"}) {
    PeerConfigKey expected(peerGroup);
    expected.group = text;
    EXPECT_EQ(key(text), expected);
  }
}

TEST(PeerKey, AKeyWithoutAPeerStillDisplaysAndHashes) {
  EXPECT_EQ(PeerConfigKey().stringValue(), "unknown");
  EXPECT_EQ(PeerConfigKey().hash(), 0u);

  // A type number without a name passes through the decoder unchanged, so display and hash must
  // cope with it.
  auto const unnamed = decoded<PeerConfigKey>(encoded(PeerConfigKey(PeerType(9))));
  EXPECT_EQ(unnamed.type, PeerType(9));
  EXPECT_EQ(unnamed.gatedRepr(), "");
  EXPECT_EQ(unnamed.hash(), 0u);
}

TEST(PeerKey, EveryTypeHasItsPlaceInTheOrderAndInACollection) {
  std::vector const ascending = {key("leaves"),
                                 key("spines"),
                                 PeerConfigKey(PeerType(5)),
                                 PeerConfigKey(PeerType(0xffffffff)),
                                 PeerConfigKey(),
                                 key("9.0.0.1"),
                                 key("10.0.0.1"),
                                 key("255.0.0.0"),
                                 key("::1"),
                                 key("::2"),
                                 key("ff00::"),
                                 key("fe80::1%Et2"),
                                 key("fe80::1%Et10"),
                                 key("fe80::2%Et1")};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(ascending[i] <=> ascending[j], i <=> j) << i << ' ' << j;
    }
  }
  // The keys go in backwards, so insertion order cannot produce the expected result by chance.
  EXPECT_EQ(neighborsAfterAdding({ascending.rbegin(), ascending.rend()}), ascending);
}

TEST(PeerKey, AStaleFieldCountsForEqualityAlone) {
  auto const fresh = key("::1");
  auto const stale = reused("10.0.0.1", "::1");
  EXPECT_EQ(stale.v4Addr, Wirl::IpAddr("10.0.0.1"));
  EXPECT_NE(stale, fresh);
  EXPECT_EQ(stale <=> fresh, std::weak_ordering::equivalent);
  EXPECT_EQ(stale.hash(), fresh.hash());
  EXPECT_EQ(stale.stringValue(), fresh.stringValue());
}

TEST(PeerKey, ACollectionKeepsKeysThatAreUnequalButUnordered) {
  // The first four keys are equivalent under <=>, so the collection needs a further rule to
  // separate them. The stale group outranks the stale v4Addr: the key left with spines comes after
  // the one left with 10.0.0.2.
  std::vector const ascending = {key("::1"), reused("10.0.0.1", "::1"), reused("10.0.0.2", "::1"),
                                 reused("spines", "::1"), key("::2")};
  EXPECT_EQ(neighborsAfterAdding(ascending), ascending);
  EXPECT_EQ(neighborsAfterAdding({ascending.rbegin(), ascending.rend()}), ascending);
}

}  // namespace

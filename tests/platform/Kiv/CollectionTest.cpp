/*
 * Tests the Kiv collections by what a caller can observe: lookups, sizes and the order of a walk.
 * The first test drives a bare hash map and a `std::map` with the same random steps and compares
 * them after each one. The later tests reach collections through the attributes of real entities,
 * where `keysOf` turns a walk into a vector that can be compared with an expected order. Hashed
 * collections are expected in the order of their bit-reversed hashes, ordered ones by ascending
 * key.
 */
#include <gmock/gmock.h>

#include <BgpCommon/Bgp>
#include <map>
#include <random>

namespace {

using namespace Routing::Bgp;
using testing::ElementsAre;

template <class Map>
auto keysOf(Map const& map) {
  std::vector<typename Map::Key> keys;
  for (auto const& [key, value] : map) keys.push_back(key);
  return keys;
}

/// Has only four hashes, so that most comparisons go past the rank.
struct CollidingKey {
  U32 number;

  U32 hash() const { return number % 4; }
  auto operator<=>(CollidingKey const&) const = default;
};

TEST(Collection, AgreesWithAModelWhileItChangesUnderAnIterator) {
  using Entry = Kiv::Entry<CollidingKey, int>;
  // Gives the model the order in which the map is walked: reversed hash first, then the number
  // among colliding keys. Key 2 has hash 2 and key 5 has hash 1; reversed, hash 1 has the highest
  // bit set, so 2 comes before 5.
  auto const place = [](CollidingKey key) { return std::pair(Kiv::bitReverse(key.hash()), key.number); };
  Kiv::HashMap<Entry, CollidingKey, int> map;
  std::map<std::pair<U32, U32>, int> model;
  // The fixed seed makes each run take the same steps, so a failure can be repeated.
  std::mt19937 random(1);

  auto it = map.begin();
  for (int step = 0; step < 20000; ++step) {
    // Often the iterator's own key, which is then removed or replaced under it.
    CollidingKey const key = it && random() % 4 == 0 ? it.key() : CollidingKey{U32(random() % 60)};
    ASSERT_EQ(map.find(key) != nullptr, model.contains(place(key)));
    switch (random() % 3) {
      case 0:
        // The key may already be present. The model overwrites its value, so the insertion must
        // replace the entry and leave the size alone.
        map.insert(*Kiv::allocate<Entry>(key, step));
        model[place(key)] = step;
        break;
      case 1:
        // The member may be the entry on which `it` stands, which must not disturb the iterator.
        if (Entry* const member = map.find(key)) map.erase(*member);
        model.erase(place(key));
        break;
      default:
        // A live iterator is expected to go to the first place after its key, whether or not that
        // key is still in the map. `upper_bound` gives this even for an erased key. A finished
        // iterator starts again at the first place not before `key`.
        auto const expected = it ? model.upper_bound(place(it.key())) : model.lower_bound(place(key));
        it = it ? ++it : map.from(key);
        ASSERT_EQ(bool(it), expected != model.end());
        // This leaves only the switch, so the sizes are still compared. The finished iterator is
        // restarted by a later step of this kind.
        if (!it) break;
        ASSERT_EQ(place(it.key()), expected->first);
        ASSERT_EQ(it.value(), expected->second);
    }
    ASSERT_EQ(map.size(), model.size());
  }
}

TEST(Collection, AHashedOneIsWalkedByBitReversedHash) {
  auto const numbers = Kiv::allocate<TtlSecAclSeqNum>(Acl::AclType::ip);
  for (U32 number = 0; number < 8; ++number) numbers->availableSeqForPeerIs(number, true);
  // Three bits are enough to tell these keys apart: 1 is 001, which reversed is 100, so it comes
  // fifth, while 4 is 100 and reversed 001, so it comes second.
  EXPECT_THAT(keysOf(numbers->availableSeqForPeer()), ElementsAre(0, 4, 2, 6, 1, 5, 3, 7));
}

TEST(Collection, AnOrderedOneIsWalkedByAscendingKey) {
  auto const config = configFactory("red");
  auto const expectOrder = [](auto const& ascending, auto const& map, auto insert) {
    // Inserts from the highest key down, so that a collection which merely kept the order of
    // insertion would fail.
    std::for_each(ascending.rbegin(), ascending.rend(), insert);
    EXPECT_EQ(keysOf(map), ascending);
  };

  // The values straddle the 32-bit and the sign boundary: a comparison of the low halves would put
  // 1 << 32 level with 0, and a signed one would put 1 << 63 first.
  std::vector<Kiv::U64> const targets = {0, 0xffffffff, 1ull << 32, 1ull << 63, ~0ull};
  expectOrder(targets, config->routeTargetImport(), [&](auto key) { config->routeTargetImportIs(key, true); });

  // Neighbours in these lists often share their leading bits, and so their rank.
  std::vector<Wirl::IpGenPrefix> prefixes;
  // The address decides before the length, so 2001:db8::1/128 precedes 2001:db8:0:1::/64. With
  // equal addresses the shorter prefix comes first.
  for (char const* text : {"", "10.0.0.0/8", "10.0.0.0/24", "192.0.2.0/24", "::/0", "2001:db8::/64",
                           "2001:db8::1/128", "2001:db8:0:1::/64", "ff00::/8"}) {
    prefixes.emplace_back(text);
  }
  expectOrder(prefixes, config->networkList(), [&](auto key) { config->networkListIs(Network(key)); });

  std::vector<PeerConfigKey> peers;
  for (char const* text : {"leaves", "spines", "9.0.0.1", "10.0.0.1", "200.0.0.1", "2001:db8::1", "2001:db8::2",
                           "ff00::1", "fe80::1%Ethernet1", "fe80::1%Ethernet2"}) {
    peers.push_back(PeerConfigKey::fromText(text));
  }
  expectOrder(peers, config->neighborConfig(), [&](auto key) { config->neighborConfigIs(key); });
}

TEST(Collection, UnequalKeysThatTheirOrderCannotTellApartAreAllFound) {
  auto const config = configFactory("red");
  std::vector<Kiv::Ptr<PeerConfig>> neighbors;
  for (char const* leftover : {"d", "", "f", "b", "a", "e", "c"}) {
    auto key = PeerConfigKey::fromText("10.0.0.1");
    // The keys now differ in a field that their order ignores but equality does not. A lookup that
    // stopped at the first key of equal order would return the wrong neighbor for most of them.
    key.group = leftover;
    neighbors.push_back(config->neighborConfigIs(key));
  }
  EXPECT_EQ(config->neighborConfig().size(), neighbors.size());
  for (auto const& neighbor : neighbors) EXPECT_EQ(config->neighborConfig(neighbor->key()), neighbor);
}

TEST(Collection, AnIteratorOutlivesItsCollection) {
  auto config = configFactory("red");
  config->routeTargetImportIs(1, true);
  config->routeTargetImportIs(2, true);
  auto it = config->routeTargetImport().begin();
  config = nullptr;
  // The iterator still yields its entry after the last handle to the config is gone, so it must
  // keep that entry alive by itself.
  EXPECT_EQ(*it, std::pair(1ull, true));
  // Key 2 was stored too, but the walk ends here instead of going on into a collection that no
  // longer exists.
  EXPECT_FALSE(++it);
}

}  // namespace

// What is particular to the stream of each small entity: its records, and the name in its errors.
#include <BgpCommon/stream/ConfigStream.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Directories.h>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::String;
using Kiv::U8;
using testing::ElementsAre;
using testing::StartsWith;

/// An entity with one collection, and what its stream should say of one member.
struct Sample {
  // The first stream is expected to hold nothing between the collection's begin and end markers,
  // so the collection must start empty.
  Kiv::Ptr<Kiv::Entity> entity;
  std::string type;
  // The encoded bytes that stand between the type name and the entity's id in the first record;
  // empty for an entity without a name.
  std::string constructorArgs;
  char const* attribute;
  // Records that add a member carry this id, and a removal carries its negative, such as -258 for
  // 258.
  Kiv::AttributeId id;
  // Already encoded, as is the value, so both can be compared with the bytes of a record directly.
  std::string key;
  std::string value;  ///< Empty for a child, whose id stands there.
};

// Checks one entity over two connections: a bare wire, whose records are compared byte for byte,
// and a linked pair, which must build an equal replica. `add` and `remove` have to act on the
// member that `sample` describes, and `add` runs a second time at the end, against a read-only
// mount.
void expectStream(Sample const& sample, std::function<void()> const& add, std::function<void()> const& remove) {
  // The published entity is expected under id 2 on a fresh wire, and the first child added to it
  // under id 4.
  constexpr auto own = Kiv::EntityId::of(2);
  bool const isChild = sample.value.empty();
  Wire wire;
  wire.end->publish(sample.entity);
  // `sent` hands out what has gathered since the last call, so taking the opening records here
  // keeps them out of the later comparisons.
  std::vector<Record> const first = wire.sent();
  EXPECT_THAT(outline(first), ElementsAre("136", "135", "begin " + std::to_string(sample.id),
                                          "end " + std::to_string(sample.id), "135"));
  EXPECT_EQ(first.at(0), (Record{{{1, 0}, 136, 1, 0, 0, 0},
                                 encoded(U8(1), U8(0), String("Routing::Bgp::" + sample.type), U8(3)) +
                                     sample.constructorArgs + encoded(U8(4), own)}));
  add();
  // A child's record holds its key and its new id, a plain one its key and value. Comparing just
  // the first record leaves room for whatever a new child streams after it.
  EXPECT_EQ(wire.sent().at(0), (Record{{own, sample.id, 1, 0, isChild ? 151u : 0u, 0},
                                       sample.key + (isChild ? encoded(Kiv::EntityId::of(4)) : sample.value)}));

  // This link is opened after the member was added, so the member reaches the replica with the
  // initial state, and its removal as a later change.
  Kiv::Ptr<Kiv::Entity> replica;
  Kiv::NboAttrLog::MemoryPair const link;
  link.a->publish(sample.entity);
  link.b->receiveAny([&](auto const& fresh) { replica = fresh; });
  link.settle();
  ASSERT_TRUE(replica);
  EXPECT_EQ(firstDifference(sample.entity, replica), "");

  remove();
  // A removal names the key alone, for a child as well as for a value.
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{own, -sample.id, 1, 0, 0, 0}, sample.key}));
  link.settle();
  EXPECT_EQ(firstDifference(sample.entity, replica), "");

  // This comes last because from here on `add` throws.
  sample.entity->kivNboAttrLogSa(wire.end->out())->flagIs(Kiv::Kiv_BitSet::readOnly, true);
  EXPECT_THAT(raised<Kiv::ReadOnlyException>(add), StartsWith(sample.attribute + std::string(" of ")));
}

std::string const dirName = encoded(String("dir"));
std::string const key = encoded(String("key"));

TEST(DirectoryRecords, OfClearResponses) {
  auto const dir = clearResponseDirFactory("dir");
  expectStream(
      {dir, "ClearResponseDir", dirName, "bgpPeerClearResponse", 258, key, encoded(false)},
      [&] { dir->bgpPeerClearResponseIs("key", false); }, [&] { dir->bgpPeerClearResponseDel("key"); });
}

TEST(DirectoryRecords, OfClearRequests) {
  auto const dir = clearRequestDirFactory("dir");
  PeerClearRequest const request = clearRequestFor("fe80::1%Ethernet1");
  expectStream(
      {dir, "ClearRequestDir", dirName, "bgpPeerClearRequest", 258, key,
       encoded(request.peer, false, true, 2u, false, true, false)},
      [&] { dir->bgpPeerClearRequestIs("key", request); }, [&] { dir->bgpPeerClearRequestDel("key"); });
}

TEST(DirectoryRecords, OfTheRequestDirectoriesPerVrf) {
  auto const dir = vrfClearRequestDirFactory("dir");
  expectStream(
      {dir, "VrfClearRequestDir", dirName, "clearRequestDir", 258, key, ""}, [&] { dir->clearRequestDirIs("key"); },
      [&] { dir->clearRequestDirDel("key"); });
}

TEST(DirectoryRecords, OfTheConfigurationsPerVrf) {
  auto const dir = vrfConfigDirFactory("dir");
  expectStream(
      {dir, "VrfConfigDir", dirName, "vrfConfig", 258, key, ""}, [&] { dir->vrfConfigIs("key"); },
      [&] { dir->vrfConfigDel("key"); });
}

TEST(DirectoryRecords, OfAListenRangeWhoseKeyAndValueHaveDifferentPrefixes) {
  auto const range = Kiv::allocate<ListenRange>("servers");
  // An IPv4 key over an IPv6 specifier shows up a stream that takes one prefix for the other; with
  // equal prefixes the bytes would be the same.
  Wirl::IpGenPrefix const prefix("10.0.0.0/8");
  PeerSpecifier peers(Wirl::IpGenPrefix("2001:db8::/32"));
  peers.asn = 64512;
  peers.peerFilter = "filter";
  expectStream(
      {range, "ListenRange", encoded(String("servers")), "prefixList", 259, encoded(prefix),
       encoded(peers.prefix, true, 64512u, String("filter"))},
      [&] { range->prefixListIs(prefix, peers); }, [&] { range->prefixListDel(prefix); });
}

TEST(DirectoryRecords, OfTheBacklogWhichHasNoName) {
  auto const backlog = ttlSecurityConfigBacklogFactory();
  TtlSecurityKey peer(Wirl::IpGenAddrWithMask("fe80::1/128"), true);
  peer.intf = Wirl::IntfId("Ethernet1");
  TtlSecurityConfig const rule(Wirl::IpGenAddrWithMask("10.0.0.1/24"), 254, false, true, false);
  expectStream(
      {backlog, "TtlSecurityConfigBacklog", "", "backlog", 258, encoded(peer.addr, true, peer.intf),
       encoded(rule.addr, 254u, false, true, false)},
      [&] { backlog->backlogIs(peer, rule); }, [&] { backlog->backlogDel(peer); });
}

}  // namespace

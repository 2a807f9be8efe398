/*
 * Checks how directories treat their members: what is heard as a directory dies, whether members
 * lose their parent, how a rename from a backup bears on later removal, how entities are made from
 * a name, and how the backlog tells keys apart. The tests on dying directories share a helper that
 * reads changes through the type's descriptor, so it serves unrelated directory types.
 */
#include <gmock/gmock.h>
#include <support/Listener.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using testing::UnorderedElementsAre;

/// Drops the last handle to an entity, and returns the changes that a weak reactor hears meanwhile.
std::vector<std::string> heardAtDeath(Kiv::Ptr<Kiv::Entity> entity) {
  struct Keys : Kiv::GenericNotifiee {
    void onRawAttribute(Kiv::AttributeId id, void const* key) override {
      // The key arrives without a static type, so the attribute's row supplies the function that
      // prints it. Text keys come out in quotes, hence 'red' in the expectations.
      heard.push_back(type->attr(id)->keyType->valueOps->text(key).stdString());
    }
    Kiv::KivType const* type = nullptr;
    std::vector<std::string> heard;
  } keys;
  keys.type = entity->fwkType();
  auto const relay = keys.type->genericIfNotifiee(&keys);
  // The relay must not keep the entity alive, or dropping the handle below would not end it.
  relay->isWeakReferenceIs(true);
  relay->observe(entity);
  // Callers have to move their handle in. If another one were left, the entity would survive and
  // the next check would fail.
  entity = nullptr;
  EXPECT_EQ(relay->kivNotifierEntity(), nullptr);
  return keys.heard;
}

TEST(Directories, ThoseOfVrfsAnnounceAndDetachEachMemberAsTheyDie) {
  auto configs = vrfConfigDirFactory("bgp");
  auto const config = configs->vrfConfigIs("red");
  config->listenRangeIs("servers");
  configs->vrfConfigIs("blue");
  EXPECT_THAT(heardAtDeath(std::move(configs)), UnorderedElementsAre("'red'", "'blue'"));
  // The test's own handle keeps the member alive past its directory: it has lost its parent but
  // still holds its listen range.
  EXPECT_FALSE(config->parent());
  EXPECT_TRUE(config->listenRangeHas("servers"));

  auto requests = vrfClearRequestDirFactory("clear");
  requests->clearRequestDirIs("red");
  EXPECT_THAT(heardAtDeath(std::move(requests)), UnorderedElementsAre("'red'"));
}

TEST(Directories, ThoseOfValuesDieInSilence) {
  auto requests = clearRequestDirFactory("red");
  // Each directory gets one entry first, so that the silence cannot come from its being empty.
  requests->bgpPeerClearRequestIs("1", {});
  auto responses = clearResponseDirFactory("red");
  responses->bgpPeerClearResponseIs("1", true);
  auto backlog = ttlSecurityConfigBacklogFactory();
  backlog->backlogIs({}, {});
  EXPECT_THAT(heardAtDeath(std::move(requests)), testing::IsEmpty());
  EXPECT_THAT(heardAtDeath(std::move(responses)), testing::IsEmpty());
  EXPECT_THAT(heardAtDeath(std::move(backlog)), testing::IsEmpty());
}

TEST(Directories, AMemberRenamedFromABackupIsStillDetached) {
  auto const configs = vrfConfigDirFactory("bgp");
  std::vector<Kiv::Ptr<Config>> members;
  for (char const* name : {"a", "b", "c", "d", "e"}) members.push_back(configs->vrfConfigIs(name));
  Support::Listener listener(members[0]);
  members[0]->nameIsFromBackup("z");
  // This takes the name of members[2], so two members are called "c" when all are removed below.
  members[1]->nameIsFromBackup("c");
  EXPECT_EQ(members[0]->fullName(), "/bgp/z");
  EXPECT_THAT(listener.heard(), testing::IsEmpty());

  // Two members no longer bear the names they were entered under, and the removal must still reach
  // them. The vector keeps all five alive so that each can be asked for its parent afterwards.
  configs->vrfConfigDelAll();
  EXPECT_TRUE(configs->vrfConfig().empty());
  for (auto const& member : members) EXPECT_FALSE(member->parent());
}

TEST(Directories, OnlyANamedTypeIsMadeForADirectoryEntry) {
  for (Kiv::KivType const* type : {&Config::_kivType, &VrfConfigDir::_kivType, &VrfClearRequestDir::_kivType,
                                   &ClearRequestDir::_kivType, &ClearResponseDir::_kivType}) {
    auto const entity = type->newEntityForDir("red", nullptr);
    EXPECT_EQ(entity->fwkType(), type);
    EXPECT_EQ(entity->name(), "red");
    // The second way to make the same type: by its registered name, with the entity's name as the
    // only constructor argument.
    EXPECT_EQ(Kiv::newInstance(type->name, {Kiv::generic(Kiv::Name("red"))})->type(), type);
  }
  // The backlog's factory takes no name, so there is no entry function for a directory, but an
  // instance can still be made without arguments.
  EXPECT_FALSE(TtlSecurityConfigBacklog::_kivType.newEntityForDir);
  EXPECT_TRUE(Kiv::newInstance("Routing::Bgp::TtlSecurityConfigBacklog"));
}

TEST(Directories, TheBacklogKeepsKeysApartThatDifferInAnyField) {
  TtlSecurityKey const plain(Wirl::IpGenAddrWithMask("fe80::1/128"), false), dynamic(plain.addr, true);
  TtlSecurityKey scoped = plain;
  // The interface is taken from a parsed key, where it follows the percent sign. It is the only
  // field in which this key differs from plain.
  scoped.intf = PeerConfigKey::fromText("fe80::1%Ethernet1").llIntf;
  auto const backlog = ttlSecurityConfigBacklogFactory();
  U32 ttl = 0;
  // The ttl marks each entry: plain gets 1, dynamic 2 and scoped 3. If two keys were taken for
  // one, the later write would replace the earlier ttl.
  for (auto const& key : {plain, dynamic, scoped}) backlog->backlogIs(key, {key.addr, ++ttl, false, true, false});
  EXPECT_EQ(backlog->backlog(plain).ttl, 1u);
  EXPECT_EQ(backlog->backlog(dynamic).ttl, 2u);

  // Rules of one address sort alike, but are different values.
  backlog->backlogIs(scoped, {scoped.addr, 9, false, true, false});
  // The two rules written under this key differ only in their ttl, 3 and then 9. Getting 9 back
  // shows that the second write was not dropped as equal to the first.
  EXPECT_EQ(backlog->backlogDel(scoped).ttl, 9u);
}

}  // namespace

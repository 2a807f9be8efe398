/*
 * Checks peer groups within one process: what a fresh group holds, which calls notify and how a
 * directory owns its groups. Setters are called directly or by attribute name through the generic
 * interface, and a Listener or a reactor records what is heard. Listener's heard() hands over its
 * list and starts afresh, so a test can check one step after another. The directory tests follow
 * the parent link as groups are made, replaced and removed, and as the directory itself dies.
 */
#include <BgpGroup/BgpGroup.h>
#include <gmock/gmock.h>
#include <support/Listener.h>
#include <support/Values.h>

namespace {

using Kiv::generic;
using Routing::Bgp::PeerConfigKey;
using Support::Listener;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

PeerConfigKey peer(char const* text) { return PeerConfigKey::fromText(text); }

TEST(PeerGroup, StartsInTheDefaultVrfWithAKeyMadeFromItsName) {
  for (char const* type : {"BgpGroup::Config", "BgpGroup::Status"}) {
    Kiv::Generic const group = Kiv::newInstance(type, {generic(Kiv::String("spines"))});
    EXPECT_EQ(group->attribute("key")->as<Group::GroupKey>(), Group::GroupKey(0, "spines"));
    EXPECT_EQ(group->attribute("groupName")->as<Kiv::String>(), "spines");
    EXPECT_EQ(group->attribute("vrfName")->as<L3::VrfName>(), "default");
    EXPECT_EQ(group->attribute("name")->as<Kiv::Name>(), "");
    EXPECT_THROW(group->attributeIs("groupName", generic(Kiv::String("x"))), Kiv::OpNotSupportedException);
  }
}

TEST(PeerGroup, NotifiesOnlyOfRealChangesAndKeepsANeighborThatIsFalse) {
  auto const group = BgpGroup::configFactory("spines");
  Listener listener(group);

  group->vrfNameIs("default");
  EXPECT_FALSE(group->neighborDel(peer("10.0.0.1")));
  EXPECT_THAT(listener.heard(), IsEmpty());

  // Four calls cause two notifications: the first false adds the member, the second is equal, true
  // changes it and the last is equal again. A neighbor that is false is still a member.
  for (bool const value : {false, false, true, true}) group->neighborIs(peer("10.0.0.1"), value);
  group->vrfNameIs("red");
  EXPECT_TRUE(group->neighborDel(peer("10.0.0.1")));
  EXPECT_THAT(listener.heard(),
              ElementsAre("neighbor[10.0.0.1]", "neighbor[10.0.0.1]", "vrfName", "neighbor[10.0.0.1]"));
}

template <class Group>
void expectAVrfNameOverItsLimitRefused(Kiv::Ptr<Group> const& group, Kiv::Ptr<Group> const& replica) {
  group->vrfNameIs("red");
  Support::ReportingPair link(group, replica);
  Listener listener(group);
  auto const message = "VrfName::bytes > VrfName::maxLength not allowed";
  // The name has 101 bytes, one over the limit, and the setter has to refuse it whether called
  // directly or by attribute name.
  EXPECT_EQ(Support::refusal([&] { group->vrfNameIs(Support::forgedVrfName(101)); }), message);
  EXPECT_EQ(Support::refusal([&] { generic(group)->attributeIs("vrfName", generic(Support::forgedVrfName(101))); }),
            message);
  // Settling before the checks gives a refused value the chance to reach the replica, which must
  // still hold red.
  link.settle();
  EXPECT_THAT(listener.heard(), IsEmpty());
  EXPECT_THAT(link.errors, IsEmpty());
  EXPECT_EQ(group->vrfName(), "red");
  EXPECT_EQ(replica->vrfName(), "red");

  group->vrfNameIs(Support::forgedVrfName(100));
  link.settle();
  EXPECT_EQ(replica->vrfName(), Support::forgedVrfName(100));
}

TEST(PeerGroup, AVrfNameOverItsLimitIsRefusedAndChangesNothing) {
  expectAVrfNameOverItsLimitRefused(BgpGroup::configFactory("spines"), BgpGroup::configFactory("spines"));
  expectAVrfNameOverItsLimitRefused(BgpGroup::statusFactory("spines"), BgpGroup::statusFactory("spines"));
}

TEST(PeerGroup, NewNeighborReplacesTheMemberSilently) {
  auto const group = BgpGroup::statusFactory("spines");
  group->neighborIs(peer("10.0.0.1"), true);
  Listener listener(group);

  // Unlike neighborIs, which would notify of true turning into false, this stores the new value
  // over the old one without telling listeners.
  group->newNeighbor(peer("10.0.0.1"), false);
  EXPECT_EQ(group->neighbor().size(), 1u);
  EXPECT_FALSE(group->neighbor(peer("10.0.0.1")));
  EXPECT_THAT(listener.heard(), IsEmpty());
}

// Records two kinds of callback in one list, so that their order can be checked. An attribute
// whose own hook is overridden is heard there alone: a status's origin appears by name and not
// also as 260, while the others arrive at kivOnAttribute by id.
template <class Base>
struct OriginWatcher : Base {
  void onOrigin() override { heard.push_back("origin"); }
  void kivOnAttribute(Kiv::AttributeId id, void const*) override { heard.push_back(std::to_string(id)); }
  std::vector<std::string> heard;
};

TEST(PeerGroup, AReactorOfTheBaseTypeHearsOnlyTheBasesAttributes) {
  auto const group = BgpGroup::statusFactory("spines");
  OriginWatcher<Group::Status::NotifieeConst> ofBase;
  OriginWatcher<BgpGroup::Status::NotifieeConst> ofGroup;
  ofBase.observe(group);
  ofGroup.observe(group);

  group->vrfNameIs("red");
  group->originIs(Group::GroupOrigin::configured);
  group->neighborIs(peer("10.0.0.1"), true);
  group->groupTypeIs(Group::GroupType::peers);
  // ofBase observes a BgpGroup::Status yet hears neither 386 nor 388, which belong to the derived
  // type; 259 is the groupType.
  EXPECT_THAT(ofBase.heard, ElementsAre("origin", "259"));
  EXPECT_THAT(ofGroup.heard, ElementsAre("386", "origin", "388", "259"));

  // Its notifier() would otherwise hand out a base as the derived type.
  ofGroup.notifierIs(Kiv::allocate<Group::Status>(Group::GroupKey(1, "other")));
  EXPECT_FALSE(ofGroup.notifier());
}

TEST(PeerGroup, TheGenericInterfaceLeavesInheritedAttributesToTheBase) {
  auto const config = BgpGroup::configFactory("spines");
  auto const status = BgpGroup::statusFactory("spines");
  Listener ofConfig(config), ofStatus(status);

  generic(config)->attributeIs("origin", generic(Group::GroupOrigin::builtIn));
  generic(status)->attributeIs("origin", generic(Group::GroupOrigin::builtIn));
  generic(status)->attributeIs("groupType", generic(Group::GroupType::peers));
  EXPECT_EQ(config->origin(), Group::GroupOrigin::builtIn);
  EXPECT_EQ(status->origin(), Group::GroupOrigin::builtIn);
  EXPECT_EQ(status->groupType(), Group::GroupType::peers);
  EXPECT_THAT(ofConfig.heard(), ElementsAre("origin"));
  EXPECT_THAT(ofStatus.heard(), ElementsAre("origin", "groupType"));

  Kiv::KivType const& type = BgpGroup::Config::_kivType;
  bool notHandled = false;
  // Asked directly, the derived type's accessor turns origin down and sets notHandled, which marks
  // the attribute as one for the base type to handle.
  EXPECT_FALSE(type.genericIfAttributeOp(config.get(), false, {type.attr("origin"), Kiv::AttributeOp::get}, nullptr,
                                         nullptr, &notHandled));
  EXPECT_TRUE(notHandled);
}

TEST(PeerGroupDir, MakesEachGroupOnceAndDetachesItOnRemoval) {
  auto const dir = BgpGroup::configDirFactory("groups");
  Listener listener(dir);

  auto const group = dir->configIs("spines");
  // configIs and the generic childIs give the same group, so the listener hears of one creation.
  // Removing the unknown leaves is silent.
  EXPECT_EQ(generic(dir)->childIs("config", {generic(Kiv::String("spines"))})->as<Kiv::Ptr<BgpGroup::Config>>(),
            group);
  EXPECT_EQ(group->fullName(), "/groups/config[spines]");
  EXPECT_FALSE(dir->configDel("leaves"));
  EXPECT_THAT(listener.heard(), ElementsAre("config['spines']"));

  EXPECT_EQ(dir->configDel("spines"), group);
  EXPECT_FALSE(group->parent());
  EXPECT_THAT(listener.heard(), ElementsAre("config['spines']"));
}

TEST(PeerGroupDir, ANewGroupSilentlyDisplacesTheOneOfItsName) {
  auto const dir = BgpGroup::statusDirFactory("groups");
  auto const old = dir->statusIs("spines");
  Listener listener(dir);

  // newStatus makes a fresh group even though the name is taken. Whoever still holds the old one
  // keeps a group without a parent.
  auto const fresh = dir->newStatus("spines");
  EXPECT_NE(fresh, old);
  EXPECT_EQ(dir->status("spines"), fresh);
  EXPECT_EQ(dir->status().size(), 1u);
  EXPECT_EQ(fresh->parent(), dir);
  EXPECT_FALSE(old->parent());
  EXPECT_THAT(listener.heard(), IsEmpty());
}

TEST(PeerGroupDir, TellsOfEachGroupAsItDiesWhileAGroupDiesSilently) {
  auto dir = BgpGroup::configDirFactory("groups");
  auto const survivor = dir->configIs("spines");
  dir->configIs("leaves")->neighborIs(peer("10.0.0.1"), true);

  struct : BgpGroup::ConfigDir::NotifieeConst {
    void onConfig(Kiv::String name) override { heard.push_back(name.stdString()); }
    std::vector<std::string> heard;
  } ofDir;
  OriginWatcher<BgpGroup::Config::NotifieeConst> ofGroup;
  // A reactor with a strong reference would keep the directory alive, and dropping dir below would
  // not destroy it.
  ofDir.isWeakReferenceIs(true);
  ofDir.observe(dir);
  ofGroup.isWeakReferenceIs(true);
  ofGroup.observe(dir->config("leaves"));

  dir = nullptr;
  // The dying directory reports both names, even that of spines, which survives through the test's
  // own pointer and merely loses its parent. leaves dies without calling its reactor, whose
  // notifier becomes null.
  EXPECT_THAT(ofDir.heard, UnorderedElementsAre("spines", "leaves"));
  EXPECT_THAT(ofGroup.heard, IsEmpty());
  EXPECT_FALSE(ofGroup.notifier());
  EXPECT_FALSE(survivor->parent());
}

}  // namespace

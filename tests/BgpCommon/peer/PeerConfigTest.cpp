/*
 * Tests the configuration entity of a single peer without a connection: its defaults, the views of
 * its route limits, the length check of its password and how it tells a group from a member.
 * Values are set through typed methods and through the generic handle, and a listener shows under
 * which attribute a change is reported, or that a refused one is not reported at all.
 */
#include <gmock/gmock.h>
#include <support/Listener.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;

Kiv::Ptr<PeerConfig> newPeer(char const* text) { return Kiv::allocate<PeerConfig>(PeerConfigKey::fromText(text)); }

TEST(PeerConfigEntity, StartsWithEachValueAtItsDefaultAndEachFlagClear) {
  Kiv::Generic const peer = Kiv::generic(newPeer("10.0.0.1"));
  int values = 0;
  for (Kiv::KivAttr const& attr : peer->type()->rows()) {
    std::string const name = attr.name;
    // Flags are told by the end of their name and sorted out first, so they do not count as values
    // even if they have a `Default` constant.
    if (name.ends_with("Present")) {
      EXPECT_FALSE(peer->attribute(attr)->as<bool>()) << name;
    } else if (attr.isSettable() && peer->type()->attr(name + "Default")) {
      EXPECT_TRUE(peer->attribute(attr)->equals(*peer->attribute(name + "Default"))) << name;
      ++values;
    }
  }
  // Without the count, the loop would still pass if it found no `Default` constants and compared
  // nothing. The number has to follow when a settable attribute with a default is added or
  // removed.
  EXPECT_EQ(values, 131);
}

TEST(PeerConfigEntity, TheRouteLimitsAreViewsOfOneValueAndItsFlag) {
  auto const peer = newPeer("10.0.0.1");
  Support::Listener listener(peer);
  peer->maxRoutesConfigIs(MaxRoutesConfig(1, 2, 3, true));
  EXPECT_EQ(peer->maxRoutes(), 1u);
  EXPECT_EQ(peer->maxRoutesThreshold(), 2u);
  EXPECT_EQ(peer->maxRoutesRestart(), 3u);
  EXPECT_TRUE(peer->maxRoutesWarningOnly());
  // Storing the limits does not mark them as present; the flag is set on its own.
  EXPECT_FALSE(peer->maxRoutesPresent());

  Kiv::generic(peer)->attributeIs("maxRoutesPresent", Kiv::generic(true));
  EXPECT_TRUE(peer->maxRoutesPresent());
  // The flag was written as `maxRoutesPresent` but is reported as `maxRoutesConfigPresent`, the
  // attribute behind that view.
  EXPECT_THAT(listener.heard(), testing::ElementsAre("maxRoutesConfig", "maxRoutesConfigPresent"));
}

TEST(PeerConfigEntity, APasswordOverItsLimitIsRefusedAndChangesNothing) {
  auto const peer = newPeer("10.0.0.1");
  peer->passwordIs(BgpMd5Password("secret"));
  Support::Listener listener(peer);
  Kiv::Generic const object = Kiv::generic(peer);
  auto const& type = BgpMd5Password::_kivType;
  // One byte over the limit of 80.
  std::string const tooLong(81, 'p');
  // Only a cast can get past the checks of the type's own constructors.
  BgpMd5Password forged;
  static_cast<Kiv::String&>(forged) = tooLong;

  auto const message = "BgpMd5Password::bytes > 80 not allowed";
  EXPECT_EQ(Support::refusal([&] { peer->passwordIs(forged); }), message);
  EXPECT_EQ(Support::refusal([&] { object->attributeIs("password", Kiv::generic(forged)); }), message);
  // Here the text must first become a password, so the refusal may come from the conversion before
  // the setter is reached; the message is the same.
  EXPECT_EQ(Support::refusal([&] {
              object->attributeIs("password", type.fromText(&type, Kiv::valueToStrep(Kiv::String(tooLong)), false));
            }),
            message);
  EXPECT_EQ(peer->password(), BgpMd5Password("secret"));
  EXPECT_THAT(listener.heard(), testing::IsEmpty());
}

TEST(PeerConfigEntity, TellsAGroupFromAMemberOfOne) {
  auto const group = newPeer("spines"), peer = newPeer("10.0.0.1");
  EXPECT_TRUE(group->isPeerGroup());
  EXPECT_FALSE(group->isPeerGroupPeer());
  // Being a group follows from the peer's own key, being a member from the group key that is set
  // here.
  peer->peerGroupKeyIs(group->key());
  EXPECT_FALSE(peer->isPeerGroup());
  EXPECT_TRUE(peer->isPeerGroupPeer());

  PeerConfigKey almostUnknown(peerUnknown);
  almostUnknown.group = "spines";
  peer->peerGroupKeyIs(almostUnknown);
  EXPECT_TRUE(peer->isPeerGroupPeer()) << "all fields of the key count";
}

}  // namespace

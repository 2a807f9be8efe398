// Built with optimisation, unlike the other tests: only an inlined setter sees the x87's extra digits.
#include <BgpCommon/peer/PeerConfig.h>
#include <gmock/gmock.h>
#include <support/Listener.h>

namespace {

using namespace Routing::Bgp;

TEST(Rounding, AComputedNumberThatRoundsToTheStoredOneIsNoChange) {
  auto const peer = Kiv::allocate<PeerConfig>(PeerConfigKey(peerIpv4));
  Support::Listener listener(peer);
  double const volatile seconds = 10;
  float const volatile bandwidth = 10;
  for (int i = 0; i < 2; ++i) {
    peer->keepaliveTimeIs(seconds / 3);
    peer->linkBwDefIs(bandwidth / 3);
  }
  EXPECT_THAT(listener.heard(), testing::ElementsAre("keepaliveTime", "linkBwDef"));
}

}  // namespace

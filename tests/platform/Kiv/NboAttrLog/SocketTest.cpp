/*
 * Runs two log connections over the ends of one Unix socket pair and checks what happens when a
 * peer stalls, closes or stops reading. The fixture publishes one directory on the first end,
 * receives its twin on the second and polls both until neither has work, so its tests start from a
 * settled pair. The last test needs no fixture and checks which descriptors are refused.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Listener.h>
#include <sys/socket.h>
#include <unistd.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Kiv::NboAttrLog;
using namespace Routing::Bgp;
using namespace Support;

class LogSocket : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    sender = Connection::overDescriptor(sockets[0]);
    receiver = Connection::overDescriptor(sockets[1]);
    sender->publish(source, Access::writable);
    receiver->receive(replica, Access::writable);
    settle();
  }

  // The receiver is polled only when the sender had nothing to do, and the loop ends once both
  // report that in the same round.
  void settle() const {
    while (sender->poll() || receiver->poll()) continue;
  }

  // The directories are declared before the connections, so they are destroyed after them.
  Kiv::Ptr<ClearResponseDir> source = clearResponseDirFactory("answers");
  Kiv::Ptr<ClearResponseDir> replica = clearResponseDirFactory("answers");
  int sockets[2] = {};
  Kiv::Ptr<Connection> sender;
  Kiv::Ptr<Connection> receiver;
};

TEST_F(LogSocket, NeitherBlocksNorPilesUpBehindAPeerThatStalls) {
  constexpr std::size_t changes = 100'000;
  for (std::size_t i = 0; i < changes; ++i) {
    // Each pass over the 1000 keys flips their values: key 7 is set to false at i = 7 and to true
    // at i = 1007, so these are real changes.
    source->bgpPeerClearResponseIs(std::to_string(i % 1000), i / 1000 % 2);
    if (i % 100 == 0) sender->poll();
  }
  source->bgpPeerClearResponseDel("7");
  EXPECT_TRUE(sender->wantsWrite());
  EXPECT_LE(sender->out()->unsent().size(), Out::capacity);

  Listener listener(replica);
  settle();
  EXPECT_EQ(firstDifference(source, replica), "");
  // The replica hears of fewer than half the changes, so it is brought to the final state and not
  // led through each step.
  EXPECT_LT(listener.heard().size(), changes / 2);
}

TEST_F(LogSocket, ReadsAPeersLastWordsAlthoughWritingToItFails) {
  // More than one round reads.
  for (int i = 0; i < 2500; ++i) source->bgpPeerClearResponseIs(std::to_string(i), true);
  sender->poll();
  ASSERT_FALSE(sender->wantsWrite());
  sender->close();

  // With SIGPIPE, this write would end the process.
  replica->bgpPeerClearResponseIs("0", false);
  settle();
  EXPECT_FALSE(receiver->isOpen());
  EXPECT_EQ(firstDifference(source, replica), "");
  // The connection has closed the descriptor that it was given, so asking for its flags fails.
  EXPECT_EQ(fcntl(sockets[1], F_GETFD), -1);
}

TEST_F(LogSocket, ClosesWhenThePeerOnlyStopsReading) {
  ASSERT_EQ(shutdown(sockets[1], SHUT_RD), 0);
  source->bgpPeerClearResponseIs("1", true);
  // The bound makes a sender that never notices fail the test instead of hanging it.
  for (int round = 0; round < 3 && sender->wantsWrite(); ++round) sender->poll();
  EXPECT_FALSE(sender->isOpen());
}

TEST(LogDescriptor, MustBeOpenBothWays) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  for (int const end : ends) {
    EXPECT_THROW(Connection::overDescriptor(end), Kiv::RangeException);
    // The close succeeds only if the refusal left the descriptor open, so after a throw it still
    // belongs to the caller.
    EXPECT_EQ(close(end), 0);
  }
  EXPECT_THROW(Connection::overDescriptor(-1), Kiv::RangeException);
}

}  // namespace

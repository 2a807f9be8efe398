/*
 * Exchanges clear requests over an attribute log connection, first between two processes and then
 * within one. The tool publishes a writable directory of requests and receives the answers; the
 * agent answers each request and removes it, and the removal travels back. Both processes drive
 * their link through serve, and the agent's count of served requests comes back as its exit
 * status.
 */
#include <gmock/gmock.h>
#include <poll.h>
#include <support/Directories.h>
#include <support/Listener.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::NboAttrLog::Connection;

PeerClearRequest const ofKnownPeer = clearRequestFor("10.0.0.1");

/// Polls until `done`. Returns false if the peer leaves or falls silent first.
bool serve(Connection& link, int socket, std::function<bool()> const& done) {
  constexpr int patienceMs = 60'000;
  while (!done()) {
    // POLLOUT is asked for only while output waits. A socket is writable most of the time, so poll
    // would otherwise return at once and the loop would spin.
    pollfd ready{socket, short(link.wantsWrite() ? POLLIN | POLLOUT : POLLIN), 0};
    if (!link.isOpen() || poll(&ready, 1, patienceMs) == 0) return false;
    link.poll();
  }
  return true;
}

struct Answerer : ClearRequestDir::Notifiee {
  void onBgpPeerClearRequest(Kiv::String key) override {
    // A notice may concern a key that is already gone, such as one removed below. Without this
    // check it would be answered and counted again.
    if (!notifier()->bgpPeerClearRequestHas(key)) return;
    // The argument is evaluated before the call, so the request is taken out first and its removed
    // value decides the answer.
    answers->bgpPeerClearResponseIs(key, notifier()->bgpPeerClearRequestDel(key) == ofKnownPeer);
    ++served;
  }

  Kiv::Ptr<ClearResponseDir> answers = clearResponseDirFactory("answers");
  int served = 0;
};

/// Returns how many requests it has served by the time the tool leaves.
int runAgent(int socket) noexcept {
  auto const requests = vrfClearRequestDirFactory("requests");
  auto const link = Connection::overDescriptor(socket);
  link->receive(requests, Access::writable);
  if (!serve(*link, socket, [&] { return link->isSynced(requests); })) return 0;

  // A removal during the first transfer would not travel back, so the answers also tell the tool when to post.
  Answerer answerer;
  answerer.observe(requests->clearRequestDir("default"));
  link->publish(answerer.answers);
  // The condition never holds, so this returns only when the link closes or stays silent for a
  // minute.
  serve(*link, socket, [] { return false; });
  return answerer.served;
}

void runTool(int socket) {
  auto const requests = vrfClearRequestDirFactory("requests");
  auto const vrf = requests->clearRequestDirIs("default");
  auto const answers = clearResponseDirFactory("answers");
  auto const link = Connection::overDescriptor(socket);
  link->publish(requests, Access::writable);
  link->receive(answers);
  ASSERT_TRUE(serve(*link, socket, [&] { return link->isSynced(answers); }));

  vrf->bgpPeerClearRequestIs("known", ofKnownPeer);
  vrf->bgpPeerClearRequestIs("unknown", clearRequestFor("10.0.0.2"));
  // The removals and the answers are changes to two directories, so the tool waits for both before
  // it reads the answers.
  ASSERT_TRUE(serve(*link, socket, [&] {
    return vrf->bgpPeerClearRequest().empty() && answers->bgpPeerClearResponse().size() == 2;
  }));
  EXPECT_TRUE(answers->bgpPeerClearResponse("known"));
  EXPECT_FALSE(answers->bgpPeerClearResponse("unknown"));
}

TEST(ClearAcrossProcesses, ARequestIsSeenAnsweredAndRemovedByTheOtherProcess) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  pid_t const agent = fork();
  ASSERT_GE(agent, 0);
  // The child keeps sockets[1] and the parent sockets[0]. If the child held a copy of the parent's
  // end, it would not see the connection close when the tool leaves.
  close(sockets[agent == 0 ? 0 : 1]);
  // _exit ends the child without running the exit handlers or flushing the buffers it inherited
  // from the test runner.
  if (agent == 0) _exit(runAgent(sockets[1]));
  // A failed ASSERT in runTool returns only from that function, so the child is still waited for
  // below.
  runTool(sockets[0]);

  int status = 0;
  ASSERT_EQ(waitpid(agent, &status, 0), agent);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(ClearRequest, PostedIntoANewDirectoryIsServedOnce) {
  auto const requests = vrfClearRequestDirFactory("requests"), replica = vrfClearRequestDirFactory("requests");
  Kiv::NboAttrLog::MemoryPair link;
  link.a->publish(requests, Access::writable);
  link.b->receive(replica, Access::writable);
  link.settle();

  Answerer answerer;
  // The replica has no "red" until the link settles, so the answerer can be attached only from
  // within a notice.
  Listener const opener(replica, [&](auto const&) { answerer.observe(replica->clearRequestDir("red")); });
  requests->clearRequestDirIs("red")->bgpPeerClearRequestIs("known", ofKnownPeer);
  link.settle();
  EXPECT_EQ(answerer.served, 1);
}

}  // namespace

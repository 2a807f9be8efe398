// Two processes and a socket. A configuration tool fills in a VRF; a routing agent hears each change. Then the
// agent stalls, the tool goes on without blocking, and the agent catches up with the latest values.
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Cli/EntityCopy.h>
#include <BgpCommon/Bgp>
#include <csignal>
#include <iostream>
#include <map>

using namespace Routing::Bgp;
using Kiv::NboAttrLog::Connection;

namespace {

auto const uplink = PeerConfigKey::fromText("10.0.0.1");
constexpr U32 lastWeight = 1'000'000;

void configure(VrfConfigDir& configs) {
  auto const vrf = configs.vrfConfigIs("default");
  vrf->asNumberIs(64512);
  vrf->routerIdIs(Wirl::IpAddr("192.0.2.1"));
  vrf->networkListIs(Network(Wirl::IpGenPrefix("10.1.0.0/16")));

  auto const spines = vrf->neighborConfigIs(PeerConfigKey::fromText("spines"));
  spines->asNumberIs(64600);
  spines->passwordIs(BgpMd5Password("not for your eyes"));
  vrf->neighborConfigIs(uplink)->peerGroupKeyIs(spines->key());
  vrf->neighborConfigIs(PeerConfigKey::fromText("fe80::1%Ethernet1"))->descriptionIs("rack 7");

  Wirl::IpGenPrefix const servers("172.16.0.0/24");
  vrf->listenRangeIs("spines")->prefixListIs(servers, PeerSpecifier(servers));
}

/// The agent's ears: prints each change of an entity and of all that comes to lie below it.
class Printer : public Kiv::GenericNotifiee {
 public:
  explicit Printer(Kiv::Ptr<Kiv::Entity> const& entity) : entity_(entity) { notifierIs(entity); }

  static inline bool quiet = false;
  static inline unsigned changesHeard = 0;

 private:
  void onAttribute(Kiv::KivAttr const& attr, Kiv::Generic const& key) override {
    ++changesHeard;
    Kiv::Generic const value = Kiv::generic(entity_)->attribute(attr, key);
    if (attr.instantiates()) {
      std::string const place = attr.name + (key ? key->strRep().stdString() : "");
      children_[place] = value ? std::make_unique<Printer>(value->as<Kiv::Ptr<Kiv::Entity>>()) : nullptr;
      if (value) std::cout << "agent: new " << value->as<Kiv::Ptr<Kiv::Entity>>()->fullName() << '\n';
    } else if (!quiet) {
      std::cout << "agent:   " << entity_->fullName() << ' ' << attr.name << " = " << readable(*value) << '\n';
    }
  }

  static Kiv::String readable(Kiv::GenericIf const& value) {
    if (value.type() == &BgpMd5Password::_kivType) return "********";
    return value.type()->attr("toStrep") ? value.call("toStrep")->as<Kiv::String>() : value.strRep();
  }

  Kiv::Ptr<Kiv::Entity> entity_;
  std::map<std::string, std::unique_ptr<Printer>> children_;
};

/// The owner's loop: waits for the socket and polls the connection, until `done` or the peer leaves.
void serve(Connection& link, int socket, auto done) {
  while (link.isOpen() && !done()) {
    pollfd ready{socket, short(link.wantsWrite() ? POLLIN | POLLOUT : POLLIN), 0};
    poll(&ready, 1, -1);
    link.poll();
  }
}

int runAgent(int socket) {
  auto const replica = vrfConfigDirFactory("bgp");
  Printer const printer(replica);
  auto const link = Connection::overDescriptor(socket);
  link->receive(replica);
  serve(*link, socket, [&] { return link->isSynced(replica); });

  std::cout << "agent: in sync; stalling" << std::endl;
  std::raise(SIGSTOP);
  Printer::quiet = true;
  Printer::changesHeard = 0;
  serve(*link, socket, [] { return false; });
  std::cout << "agent: caught up after " << Printer::changesHeard << " changes\n";

  // A copy that finds nothing to write shows that the replica equals what the tool ended with.
  auto const expected = vrfConfigDirFactory("bgp");
  configure(*expected);
  expected->vrfConfig("default")->neighborConfig(uplink)->weightIs(lastWeight);
  bool const differs =
      Kiv::allocate<Cli::Session::EntityCopy>()->doCopyEntityAttrs(expected, replica, "/bgp", nullptr);
  std::cout << (differs ? "agent: the two sides DIFFER" : "agent: the two sides are equal") << std::endl;
  return differs;
}

int runTool(int socket, pid_t agent) {
  auto const configs = vrfConfigDirFactory("bgp");
  auto const link = Connection::overDescriptor(socket);
  link->publish(configs);
  configure(*configs);
  auto const allSent = [&] { return link->isSynced(configs) && !link->wantsWrite(); };
  serve(*link, socket, allSent);

  int status = 0;
  waitpid(agent, &status, WUNTRACED);
  auto const neighbor = configs->vrfConfig("default")->neighborConfig(uplink);
  for (U32 weight = 1; weight <= lastWeight; ++weight) {
    neighbor->weightIs(weight);
    if (weight % 1000 == 0) link->poll();
  }
  std::cout << "tool:  made " << lastWeight << " changes while the agent stood still" << std::endl;

  kill(agent, SIGCONT);
  serve(*link, socket, allSent);
  link->close();
  return waitpid(agent, &status, 0) == agent && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main() {
  int sockets[2];
  pid_t const agent = socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) == 0 ? fork() : -1;
  if (agent < 0) {
    std::perror("demo");
    return 1;
  }
  close(sockets[agent == 0 ? 0 : 1]);
  return agent == 0 ? runAgent(sockets[1]) : runTool(sockets[0], agent);
}

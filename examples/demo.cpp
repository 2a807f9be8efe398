// Two processes and a socket. A configuration tool fills in a VRF; a routing agent hears each change. Then the
// agent stalls, the tool goes on without blocking, and the agent catches up with the latest values.
//
// A second socket, `cue`, only stages the stall and the final comparison. Every wait ends when the other side dies.
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BgpCommon/Bgp>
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
  vrf->networkListIs(Network(Wirl::IpGenPrefix("2001:db8::/32")));
  vrf->defaultPeerConfig()->descriptionIs("not described");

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
  explicit Printer(Kiv::Ptr<Kiv::Entity> const& entity) : entity_(entity) {
    notifierIs(entity);
    // A new `Config` comes with its default peer.
    for (auto const& child : entity->children()) follow(child->parentAttrName().stdString(), child);
  }

  static inline bool quiet = false;
  static inline unsigned changesHeard = 0;

 private:
  void onAttribute(Kiv::KivAttr const& attr, Kiv::Generic const& key) override {
    ++changesHeard;
    Kiv::Generic const value = Kiv::generic(entity_)->attribute(attr, key);
    if (attr.instantiates()) {
      follow(attr.name + (key ? key->strRep().stdString() : ""),
             value ? value->as<Kiv::Ptr<Kiv::Entity>>() : nullptr);
    } else if (!quiet) {
      std::cout << "agent:   " << entity_->fullName() << ' ' << attr.name << " = " << readable(*value) << '\n';
    }
  }

  void follow(std::string const& place, Kiv::Ptr<Kiv::Entity> const& child) {
    std::cout << "agent: " << (child ? "new " + child->fullName().stdString() : "removed " + place) << '\n';
    children_[place] = child ? std::make_unique<Printer>(child) : nullptr;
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

/// Sums up every replicated attribute of an entity and of all below it.
std::size_t digest(Kiv::Generic const& entity) {
  std::string text;
  for (Kiv::KivAttr const& attr : entity->type()->rows()) {
    auto const add = [&](Kiv::Generic const& value) {
      if (value) text += attr.instantiates() ? std::to_string(digest(value)) : value->strRep().stdString();
    };
    if (!attr.isStreamed()) continue;
    text += attr.name;
    if (!attr.isCollection()) {
      add(entity->attribute(attr));
      continue;
    }
    for (auto it = entity->iterator(attr); it; ++it) {
      text += it.key()->strRep().view();
      add(it.value());
    }
  }
  return std::hash<std::string>()(text);
}

int runAgent(int socket, int cue) {
  auto const replica = vrfConfigDirFactory("bgp");
  Printer const printer(replica);
  auto const link = Connection::overDescriptor(socket);
  link->receive(replica);
  serve(*link, socket, [&] { return link->isSynced(replica); });

  std::cout << "agent: stalling" << std::endl;
  shutdown(cue, SHUT_WR);
  std::size_t toolsDigest = 0;
  if (recv(cue, &toolsDigest, sizeof toolsDigest, MSG_WAITALL) != sizeof toolsDigest) return 1;

  Printer::quiet = true;
  Printer::changesHeard = 0;
  serve(*link, socket, [] { return false; });
  bool const equal = digest(Kiv::generic(replica)) == toolsDigest;
  std::cout << "agent: caught up after " << Printer::changesHeard << " changes; the two sides "
            << (equal ? "are equal" : "DIFFER") << std::endl;
  return equal ? 0 : 1;
}

int runTool(int socket, int cue, pid_t agent) {
  auto const configs = vrfConfigDirFactory("bgp");
  auto const link = Connection::overDescriptor(socket);
  link->publish(configs);
  configure(*configs);
  auto const allSent = [&] { return link->isSynced(configs) && !link->wantsWrite(); };
  serve(*link, socket, allSent);

  char nothing = 0;
  recv(cue, &nothing, 1, 0);  // Returns once the agent stalls.
  auto const neighbor = configs->vrfConfig("default")->neighborConfig(uplink);
  for (U32 weight = 1; weight <= lastWeight; ++weight) {
    neighbor->weightIs(weight);
    if (weight % 1000 == 0) link->poll();
  }
  std::cout << "tool:  made " << lastWeight << " changes while the agent stood still" << std::endl;

  std::size_t const ownDigest = digest(Kiv::generic(configs));
  send(cue, &ownDigest, sizeof ownDigest, MSG_NOSIGNAL);
  serve(*link, socket, allSent);
  link->close();
  int status = 0;
  return waitpid(agent, &status, 0) == agent && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main() {
  int sockets[2];
  int cues[2];
  bool const paired =
      socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) == 0 && socketpair(AF_UNIX, SOCK_STREAM, 0, cues) == 0;
  pid_t const agent = paired ? fork() : -1;
  if (agent < 0) {
    std::perror("demo");
    return 1;
  }
  int const own = agent == 0;
  close(sockets[1 - own]);
  close(cues[1 - own]);
  return agent == 0 ? runAgent(sockets[own], cues[own]) : runTool(sockets[own], cues[own], agent);
}

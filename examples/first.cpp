/*
 * Publishes a configuration over an in-memory link and watches a change made to the original
 * arrive in a replica.
 */
#include <BgpCommon/Bgp>
#include <iostream>

using namespace Routing::Bgp;

struct Watcher : PeerConfig::Notifiee {
  void onAsNumber() override {
    std::cout << notifier()->fullName() << " is in AS " << notifier()->asNumber() << '\n';
  }
};

// The first settle brings the neighbor into the replica before the watcher looks it up; the second
// carries the AS number across.
int main() {
  auto const key = PeerConfigKey::fromText("10.0.0.1");
  auto const config = configFactory("default");
  auto const neighbor = config->neighborConfigIs(key);

  auto const replica = configFactory("default");
  Kiv::NboAttrLog::MemoryPair link;  // Between processes: Connection::overDescriptor(socket).
  link.a->publish(config);
  link.b->receive(replica);
  link.settle();

  Watcher watcher;
  watcher.observe(replica->neighborConfig(key));
  neighbor->asNumberIs(64512);
  link.settle();  // Prints "/default/neighborConfig[10.0.0.1] is in AS 64512".
}

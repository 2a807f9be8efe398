// Shows that two builds of the library agree on the wire.
//
//   interop COMMAND...   publishes an entity of every type to COMMAND, over a socket that is its standard input
//   interop              receives them there, and compares them with those that it has made itself
#include <Kiv/NboAttrLog/Connection.h>
#include <poll.h>
#include <support/Compare.h>
#include <support/Fill.h>
#include <support/RandomChanges.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <iostream>

namespace {

using namespace Support;
using Kiv::NboAttrLog::Connection;
using Roots = std::vector<Kiv::Ptr<Kiv::Entity>>;

/// The first variant travels in the first transfer, and the others as changes.
constexpr unsigned variants = 4;
constexpr unsigned wordBits = sizeof(void*) * CHAR_BIT;

Roots newRoots() {
  Roots roots;
  for (Kiv::KivType const* const type : streamedTypes()) roots.push_back(newRoot(*type));
  return roots;
}

/// Gives each string of the entity itself a text of several chunks, which `fill` never makes.
void lengthen(Kiv::Ptr<Kiv::Entity> const& root) {
  for (Kiv::KivAttr const& attr : root->fwkType()->rows()) {
    if (!attr.isStreamed() || attr.isCollection() || attr.valueType != Kiv::typeOf<Kiv::String>()) continue;
    Random random(attr.id);
    Change{.entity = root, .attr = &attr, .value = Kiv::generic(randomLongString(random))}.apply();
  }
}

void serve(Connection& link, int socket, auto done) {
  while (link.isOpen() && !done()) {
    pollfd ready{socket, short(link.wantsWrite() ? POLLIN | POLLOUT : POLLIN), 0};
    if (poll(&ready, 1, 60'000) <= 0) throw std::runtime_error("the peer is silent");
    link.poll();
  }
}

void publish(int socket) {
  Roots const roots = newRoots();
  auto const link = Connection::overDescriptor(socket);
  for (unsigned variant = 0; variant < variants; ++variant) {
    for (auto const& root : roots) {
      fill(root, variant);
      if (variant + 1 == variants) lengthen(root);
      if (variant == 0) link->publish(root);
    }
    serve(*link, socket, [&] { return !link->wantsWrite(); });
  }
  std::cout << "a " << wordBits << "-bit sender has published " << roots.size() << " trees" << std::endl;
}

bool receive(int socket) {
  Roots const replicas = newRoots();
  auto const link = Connection::overDescriptor(socket);
  for (auto const& replica : replicas) link->receive(replica);
  serve(*link, socket, [] { return false; });

  bool agree = true;
  for (auto const& replica : replicas) {
    auto const expected = newRoot(*replica->fwkType());
    for (unsigned variant = 0; variant < variants; ++variant) {
      fill(expected, variant);
      if (variant + 1 == variants) lengthen(expected);
    }
    if (std::string const difference = firstDifference(expected, replica); !difference.empty()) {
      std::cout << replica->fwkType()->name << difference << '\n';
      agree = false;
    }
  }
  std::cout << "a " << wordBits << "-bit receiver " << (agree ? "agrees" : "DISAGREES") << std::endl;
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return !receive(STDIN_FILENO);

  int sockets[2];
  pid_t const receiver = socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) == 0 ? fork() : -1;
  if (receiver == 0 && dup2(sockets[1], STDIN_FILENO) >= 0) execvp(argv[1], &argv[1]);
  if (receiver <= 0) {
    std::perror(argv[1]);
    return 1;
  }
  close(sockets[1]);
  publish(sockets[0]);
  int status = 0;
  return waitpid(receiver, &status, 0) == receiver && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

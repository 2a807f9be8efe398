#include <Kiv/NboAttrLog/MemoryPair.h>

#include <algorithm>

namespace Kiv::NboAttrLog {

namespace {

class MemoryTransport final : public Transport {
 public:
  MemoryTransport(Ptr<MemoryPipe> incoming, Ptr<MemoryPipe> outgoing)
      : incoming_(std::move(incoming)), outgoing_(std::move(outgoing)) {}
  ~MemoryTransport() override {
    incoming_->close();
    outgoing_->close();
  }

  std::optional<std::size_t> read(std::span<char> into) override { return incoming_->read(into); }
  std::optional<std::size_t> write(std::string_view bytes) override { return outgoing_->write(bytes); }

 private:
  Ptr<MemoryPipe> incoming_;
  Ptr<MemoryPipe> outgoing_;
};

}  // namespace

std::optional<std::size_t> MemoryPipe::read(std::span<char> into) {
  if (contents().empty()) return closed_ ? std::nullopt : std::optional<std::size_t>(0);
  std::size_t const moved = contents().copy(into.data(), std::min(into.size(), readLimit_));
  consumed_ += moved;
  if (consumed_ >= contents().size()) bytes_.erase(0, std::exchange(consumed_, 0));
  return moved;
}

std::optional<std::size_t> MemoryPipe::write(std::string_view bytes) {
  if (closed_) return std::nullopt;
  std::string_view const accepted = bytes.substr(0, capacity - std::min(capacity, contents().size()));
  inject(accepted);
  return accepted.size();
}

MemoryPair::MemoryPair(ConnectionOptions const& options)
    : aToB(allocate<MemoryPipe>()),
      bToA(allocate<MemoryPipe>()),
      a(allocate<Connection>(std::make_unique<MemoryTransport>(bToA, aToB), options)),
      b(allocate<Connection>(std::make_unique<MemoryTransport>(aToB, bToA), options)) {}

void MemoryPair::settle() const {
  for (bool moved = true; moved;) {
    moved = a->poll();
    moved |= b->poll();
  }
}

}  // namespace Kiv::NboAttrLog

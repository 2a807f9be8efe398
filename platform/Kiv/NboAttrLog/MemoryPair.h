// Two connections joined in memory, for tests and for replicas inside one process.
//
//   MemoryPair link;
//   link.a->publish(source);
//   link.b->receive(replica);
//   link.settle();
//
// `link.a->out()->roomIs(0)` applies back-pressure, and `link.aToB->readLimitIs(3)` tears records apart.
#pragma once

#include <Kiv/NboAttrLog/Connection.h>

#include <limits>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

/// One direction. Like a socket it holds a limited number of bytes.
class MemoryPipe : public PtrInterface {
 public:
  static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t capacity = 64 * 1024;

  /// The most that one read returns.
  void readLimitIs(std::size_t bytes) { readLimit_ = bytes; }

  /// The bytes on their way.
  std::string_view contents() const { return std::string_view(bytes_).substr(consumed_); }

  /// Adds bytes as if the sender had written them, whatever the capacity.
  void inject(std::string_view bytes) { bytes_ += bytes; }

  /// As a non-blocking socket does: the bytes moved, 0 when there is nothing to move now, and no value once the
  /// pipe is closed (for a read, once it is also empty). A write takes only what fits into `capacity`.
  std::optional<std::size_t> read(std::span<char> into);
  std::optional<std::size_t> write(std::string_view bytes);

  /// Writes fail from now on, and reads once the contents are gone.
  void close() { closed_ = true; }

 private:
  std::string bytes_;
  std::size_t consumed_ = 0;
  std::size_t readLimit_ = unlimited;
  bool closed_ = false;
};

struct MemoryPair {
  explicit MemoryPair(ConnectionOptions const& options = {});

  /// Polls both ends until nothing moves any more.
  void settle() const;

  Ptr<MemoryPipe> aToB;
  Ptr<MemoryPipe> bToA;
  Ptr<Connection> a;
  Ptr<Connection> b;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

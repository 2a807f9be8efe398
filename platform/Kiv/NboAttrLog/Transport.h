// The bytes under a connection. Nothing here blocks.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

/// Destroying it tells the peer that the stream has ended.
class Transport {
 public:
  virtual ~Transport() = default;

  /// Both return how many bytes moved, which may be 0, or nothing once the peer is gone.
  virtual std::optional<std::size_t> read(std::span<char> into) = 0;
  virtual std::optional<std::size_t> write(std::string_view bytes) = 0;
};

/// Takes over a stream descriptor, usually a socket, and makes it non-blocking.
std::unique_ptr<Transport> descriptorTransport(int descriptor);

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

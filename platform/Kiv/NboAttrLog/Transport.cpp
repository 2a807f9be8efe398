/*
 * Moves bytes over a descriptor that it owns and closes. The factory checks and prepares the
 * descriptor, and `outcome` then turns each system call's result into a byte count or the end of
 * the stream.
 */
#include <Kiv/Exception.h>
#include <Kiv/NboAttrLog/Transport.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Kiv::NboAttrLog {

namespace {

class DescriptorTransport final : public Transport {
 public:
  explicit DescriptorTransport(int descriptor) : descriptor_(descriptor) {}
  ~DescriptorTransport() override { ::close(descriptor_); }

  std::optional<std::size_t> read(std::span<char> into) override {
    ssize_t const moved = ::read(descriptor_, into.data(), into.size());
    // For a read, 0 means the end of the stream, so `into` must not be empty: that would also give
    // 0.
    return moved == 0 ? std::nullopt : outcome(moved);
  }

  std::optional<std::size_t> write(std::string_view bytes) override {
    ssize_t moved = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Only sockets and pipes raise SIGPIPE, and a pipe that can also be read never lacks a reader.
    if (moved < 0 && errno == ENOTSOCK) moved = ::write(descriptor_, bytes.data(), bytes.size());
    return outcome(moved);
  }

 private:
  static std::optional<std::size_t> outcome(ssize_t moved) {
    if (moved >= 0) return std::size_t(moved);
    // Nothing moved, but the stream still stands, so the caller may try again later.
    if (errno == EAGAIN || errno == EINTR) return 0;
    return std::nullopt;
  }

  int descriptor_;
};

}  // namespace

std::unique_ptr<Transport> descriptorTransport(int descriptor) {
  int const flags = ::fcntl(descriptor, F_GETFL);
  // On a throw the descriptor stays open and remains the caller's.
  if (flags < 0 || (flags & O_ACCMODE) != O_RDWR || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
    throwRangeException("descriptor " + std::to_string(descriptor) + " is not open for reading and writing");
  }
  return std::make_unique<DescriptorTransport>(descriptor);
}

}  // namespace Kiv::NboAttrLog

// Writes records into the buffer from which a connection sends.
//
//   out.nextHeaderIs({entityId, attributeId});
//   out << TransactToken::begin << key << value << TransactToken::commit;
//
// A record counts only once it is committed. Room is advice to the writers: one that goes ahead regardless
// still gets its whole record out.
#pragma once

#include <Kiv/NboAttrLog/In.h>

#include <optional>
#include <vector>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

enum class TransactToken { begin = 1, commit = 3 };

struct TypeId {
  std::string_view name;
};

/// A string that is being sent in chunks, and how much of it has gone.
struct ChunkIterator {
  String text;
  std::size_t offset = 0;

  bool started() const { return offset != 0; }
  bool finished() const { return offset == text.bytes(); }
};

class Out : public PtrInterface {
 public:
  /// The room of an empty output.
  static constexpr std::size_t capacity = 128 * 1024;

  /// The room that a pass needs to go on. A chunk record fits into it.
  static constexpr std::size_t flowOutRoom = 32768;

  /// The room that one record of ordinary size needs.
  static constexpr std::size_t recordRoom = 512;

  /// Null outside a connection, and once that is closed.
  Demuxer* demuxer() const { return demuxer_; }
  void demuxerIs(Demuxer* demuxer) { demuxer_ = demuxer; }

  /// The input of the same connection.
  Ptr<In> const& reverseLog() const { return reverseLog_; }
  void reverseLogIs(Ptr<In> in) { reverseLog_ = std::move(in); }

  String const& peerName() const { return peerName_; }
  void peerNameIs(String name) { peerName_ = std::move(name); }

  std::size_t writableBytes() const {
    U64 const limit = fixedLimit_.value_or(bytesSent() + capacity);
    return limit > bytesWritten_ ? std::size_t(limit - bytesWritten_) : 0;
  }
  bool hasSufficientBuffer() const { return writableBytes() >= recordRoom; }

  /// Grants exactly this much room from now on, which sending does not win back. Nothing ends that.
  void roomIs(std::optional<std::size_t> bytes) {
    fixedLimit_ = bytes ? std::optional(bytesWritten_ + *bytes) : std::nullopt;
  }

  /// Starts a record, dropping one that was left unfinished.
  void nextHeaderIs(MsgHeader const& header) {
    end_ = committed_;
    char* at = append(frameLengthBytes + headerBytes) + frameLengthBytes;
    at = store(store(at, header.entityId.low), header.entityId.high);
    at = store(store(at, U32(header.attributeId)), header.variableSize);
    store(store(store(at, header.fixedSize), header.auxiliary), header.reserved);
  }

  void currentPayloadSectionIs(PayloadSection section) { put(U8(section)); }

  /// Raises `AttrLogRecordException`, and drops the record, if it exceeds `maxFrameBytes`.
  void commit() {
    std::size_t const bytes = end_ - committed_;
    if (bytes - frameLengthBytes > maxFrameBytes) refuseRecord();
    store(&buffer_[committed_], U32(bytes - frameLengthBytes));
    committed_ = end_;
    bytesWritten_ += bytes;
  }

  template <class Unsigned>
  Out& put(Unsigned number) {
    store(append(sizeof number), number);
    return *this;
  }
  Out& putBytes(std::string_view bytes) {
    bytes.copy(append(bytes.size()), bytes.size());
    return *this;
  }

  /// The committed bytes that have yet to be sent.
  std::string_view unsent() const { return {buffer_.data() + sent_, committed_ - sent_}; }
  void markSent(std::size_t bytes);

  /// All bytes ever committed.
  U64 bytesWritten() const { return bytesWritten_; }

 private:
  U64 bytesSent() const { return bytesWritten_ - (committed_ - sent_); }

  char* append(std::size_t bytes) {
    if (bytes > buffer_.size() - end_) [[unlikely]]
      makeSpace(bytes);
    return buffer_.data() + std::exchange(end_, end_ + bytes);
  }
  void makeSpace(std::size_t bytes);
  [[noreturn]] void refuseRecord();

  std::vector<char> buffer_;
  std::size_t sent_ = 0;
  std::size_t committed_ = 0;
  std::size_t end_ = 0;
  U64 bytesWritten_ = 0;
  std::optional<U64> fixedLimit_;
  Demuxer* demuxer_ = nullptr;
  Ptr<In> reverseLog_;
  String peerName_;
};

inline Out& operator<<(Out& out, TransactToken token) {
  if (token == TransactToken::commit) out.commit();
  return out;
}

template <class T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T> Out& operator<<(Out& out, T value) {
  if constexpr (std::is_same_v<T, double>) {
    return out.put(std::bit_cast<U64>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    return out.put(std::bit_cast<U32>(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return out.put(U8(value));
  } else {
    return out.put(static_cast<std::make_unsigned_t<T>>(value));
  }
}

inline Out& operator<<(Out& out, String const& text) { return out.put(U32(text.bytes())).putBytes(text.view()); }

inline Out& operator<<(Out& out, EntityId id) { return out.put(id.low).put(id.high); }

Out& operator<<(Out& out, TypeId type);

/// Writes the next chunk and moves on.
Out& operator<<(Out& out, ChunkIterator& rest);

template <class T>
Out& operator<<(Ptr<Out> const& out, T&& item) {
  return valid(out) << std::forward<T>(item);
}

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

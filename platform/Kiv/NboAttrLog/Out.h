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

  /// Names the other end in the errors that its records cause.
  String const& peerName() const { return peerName_; }
  void peerNameIs(String name) { peerName_ = std::move(name); }

  std::size_t writableBytes() const { return room_ > 0 ? std::size_t(room_) : 0; }
  bool hasSufficientBuffer() const { return room_ >= Room{recordRoom}; }

  /// Grants exactly this much room from now on, which sending does not win back. `std::nullopt` ends that.
  void roomIs(std::optional<std::size_t> bytes) {
    roomIsFixed_ = bytes.has_value();
    room_ = bytes ? Room(*bytes) : Room{capacity} - Room(unsent().size());
  }

  /// Starts a record, dropping one that was left unfinished.
  void nextHeaderIs(MsgHeader const& header) {
    end_ = committed_;
    store(append(frameLengthBytes + headerBytes) + frameLengthBytes, header);
  }

  /// Of the record that is being written.
  MsgHeader currentHeader() const;

  void currentPayloadSectionIs(PayloadSection section) { put(U8(section)); }

  /// Raises `AttrLogRecordException`, and drops the record, if it exceeds `maxFrameBytes`.
  void commit() {
    auto const bytes = std::size_t(end_ - committed_);
    if (bytes - frameLengthBytes > maxFrameBytes) refuseRecord();
    room_ -= Room(bytes);
    store(std::exchange(committed_, end_), U32(bytes - frameLengthBytes));
  }

  /// Appends an unsigned number or an entity id.
  template <class Plain>
  Out& put(Plain item) {
    store(append(sizeof item), item);
    return *this;
  }
  Out& putBytes(std::string_view bytes) {
    bytes.copy(append(bytes.size()), bytes.size());
    return *this;
  }

  /// The committed bytes that have yet to be sent.
  std::string_view unsent() const { return {sent_, committed_}; }
  void markSent(std::size_t bytes);

  /// All bytes ever committed.
  U64 bytesWritten() const { return bytesSent_ + unsent().size(); }

 private:
  /// Negative after a record that did not fit.
  using Room = long long;

  char* append(std::size_t bytes) {
    if (bytes > std::size_t(limit_ - end_)) [[unlikely]]
      makeSpace(bytes);
    return std::exchange(end_, end_ + bytes);
  }
  void makeSpace(std::size_t bytes);
  [[noreturn]] void refuseRecord();

  std::vector<char> buffer_;

  // Places in the buffer, in this order.
  char* sent_ = nullptr;
  char* committed_ = nullptr;
  char* end_ = nullptr;
  char* limit_ = nullptr;

  Room room_ = capacity;
  bool roomIsFixed_ = false;
  U64 bytesSent_ = 0;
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

inline Out& operator<<(Out& out, EntityId id) { return out.put(id); }

Out& operator<<(Out& out, TypeId type);

/// Writes the next chunk and moves on.
Out& operator<<(Out& out, ChunkIterator& rest);

template <class T>
Out& operator<<(Ptr<Out> const& out, T&& item) {
  return valid(out) << std::forward<T>(item);
}

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

// Reads the items of one record. Every read is bounded by the record and raises `AttrLogRecordException`
// rather than pass its end.
#pragma once

#include <Kiv/NboAttrLog/Record.h>
#include <Kiv/Ptr.h>
#include <Kiv/String.h>

#include <span>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

class Demuxer;

/// One piece of a long string.
struct Chunk {
  U32 offset;
  bool last;
  std::string_view bytes;
};

class In : public PtrInterface {
 public:
  In() = default;
  explicit In(std::span<char> record) { recordIs(record); }

  /// Starts on the next record, whose bytes must stay where they are meanwhile.
  void recordIs(std::span<char> record) {
    begin_ = position_ = record.data();
    end_ = begin_ + record.size();
  }

  /// Resolves references to entities; null outside a connection.
  Demuxer* demuxer() const { return demuxer_; }
  void demuxerIs(Demuxer* demuxer) { demuxer_ = demuxer; }

  std::size_t remaining() const { return std::size_t(end_ - position_); }
  std::size_t position() const { return std::size_t(position_ - begin_); }
  void positionIs(std::size_t offset) {
    if (offset > std::size_t(end_ - begin_)) throwTruncated();
    position_ = begin_ + offset;
  }

  std::string_view nextBytes(std::size_t count) {
    if (count > remaining()) throwTruncated();
    return {std::exchange(position_, position_ + count), count};
  }

  bool nextbool() { return nextU8() != 0; }
  U8 nextU8() { return nextNumber<U8>(); }
  U16 nextU16() { return nextNumber<U16>(); }
  U32 nextU32() { return nextNumber<U32>(); }
  U64 nextU64() { return nextNumber<U64>(); }
  S32 nextS32() { return S32(nextU32()); }
  float nextF32() { return std::bit_cast<float>(nextU32()); }
  double nextF64() { return std::bit_cast<double>(nextU64()); }
  double nextSeconds() { return nextF64(); }
  String nextString() { return nextBytes(nextU32()); }
  EntityId nextEntityId() { return loadEntityId(nextBytes(sizeof(EntityId)).data()); }
  Chunk nextChunk() { return {nextU32(), nextbool(), nextBytes(nextU32())}; }

  MsgHeader nextHeader() { return loadHeader(nextBytes(headerBytes).data()); }

  /// Replaces, in the record, the entity id that was read last.
  void overwriteEntityId(EntityId id) { store(position_ - sizeof id, id); }

  /// Reads a value of any type.
  template <class T>
  T next() {
    if constexpr (std::is_same_v<T, double>) {
      return nextF64();
    } else if constexpr (std::is_same_v<T, float>) {
      return nextF32();
    } else if constexpr (std::is_same_v<T, bool>) {
      return nextbool();
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      // As wide as the writer puts it: an enumeration goes at the width of its underlying type.
      return T(nextNumber<std::make_unsigned_t<T>>());
    } else if constexpr (std::is_constructible_v<T, In*, StreamBogon>) {
      return T(this, StreamBogon());
    } else {
      return T(nextString());
    }
  }

 private:
  template <class Unsigned>
  Unsigned nextNumber() {
    return load<Unsigned>(nextBytes(sizeof(Unsigned)).data());
  }

  [[noreturn]] static void throwTruncated();

  char* begin_ = nullptr;
  char* position_ = nullptr;
  char* end_ = nullptr;
  Demuxer* demuxer_ = nullptr;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

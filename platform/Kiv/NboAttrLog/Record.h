// What the two directions of the attribute log share: the header of a record, and its limits.
// docs/wire-format.md gives the bytes.
#pragma once

#include <Kiv/Numbers.h>

#include <bit>
#include <cstring>

namespace Kiv {

/// Selects the constructor that reads a value from the attribute log.
struct StreamBogon {};

/// Names an entity on one connection. Each end numbers the entities that it announces, with even numbers,
/// and knows its peer's by the odd number next to theirs; so the two never collide and need no handshake.
struct EntityId {
  U32 low = 0;
  U32 high = 0;

  static constexpr EntityId of(U64 number) { return {U32(number), U32(number >> 32)}; }
  constexpr U64 number() const { return U64(high) << 32 | low; }

  constexpr bool isPeers() const { return low & 1; }

  /// What the other end of the connection calls the same entity.
  constexpr EntityId mirrored() const { return {low ^ 1, high}; }

  constexpr explicit operator bool() const { return number() != 0; }
  bool operator==(EntityId const&) const = default;
};

namespace NboAttrLog {

struct MsgHeader {
  EntityId entityId;
  AttributeId attributeId = 0;
  U8 variableSize = 1;  ///< 0 when `fixedSize` says all there is to say about the body's size.
  U32 fixedSize = 0;
  U32 auxiliary = 0;
  U8 reserved = 0;

  bool operator==(MsgHeader const&) const = default;
};

/// The attribute ids of the log's own records.
namespace LogAttr {
enum : AttributeId { syncMode = 135, orphan = 136, transactionMarker = 137, envelope = 144 };
}

/// An orphan record comes from no entity that the peer knows.
inline constexpr EntityId orphanEntityId = {1, 0};

/// The `auxiliary` word of a record that announces a child.
inline constexpr U32 childAnnouncement = 151;

/// The sections of an orphan record. Each type id inside the first has `typeId` before it.
enum class PayloadSection : U8 { typeId = 0, types = 1, constructorArgs = 3, entityId = 4 };

inline constexpr std::size_t frameLengthBytes = 4;
inline constexpr std::size_t headerBytes = 22;

/// The most that a header and a body may take together. Long strings travel in chunks and have no limit.
inline constexpr std::size_t maxFrameBytes = 1 << 20;

/// Between host and network byte order, in either direction.
template <class Unsigned>
constexpr Unsigned networkOrder(Unsigned x) {
  if constexpr (std::endian::native == std::endian::big || sizeof x == 1) {
    return x;
  } else if constexpr (sizeof x == 2) {
    return __builtin_bswap16(x);
  } else if constexpr (sizeof x == 4) {
    return __builtin_bswap32(x);
  } else {
    return __builtin_bswap64(x);
  }
}

template <class Unsigned>
Unsigned load(char const* from) {
  Unsigned x;
  std::memcpy(&x, from, sizeof x);
  return networkOrder(x);
}

/// Returns the place behind the number.
template <class Unsigned>
char* store(char* to, Unsigned x) {
  x = networkOrder(x);
  std::memcpy(to, &x, sizeof x);
  return to + sizeof x;
}

/// The low word goes first.
inline EntityId loadEntityId(char const* from) { return EntityId::of(std::rotl(load<U64>(from), 32)); }
inline char* store(char* to, EntityId id) { return store(to, std::rotl(id.number(), 32)); }

inline MsgHeader loadHeader(char const* from) {
  return {loadEntityId(from),   S32(load<U32>(from + 8)), load<U8>(from + 12),
          load<U32>(from + 13), load<U32>(from + 17),     load<U8>(from + 21)};
}

inline void store(char* to, MsgHeader const& header) {
  to = store(store(store(to, header.entityId), U32(header.attributeId)), header.variableSize);
  store(store(store(to, header.fixedSize), header.auxiliary), header.reserved);
}

}  // namespace NboAttrLog
}  // namespace Kiv

// Lets a test play the peer of a connection, record by record.
//
//   Wire wire;
//   wire.end->publish(entity);
//   wire.sent();                                        // the first transfer
//   entity->weightIs(7);
//   EXPECT_EQ(wire.sent().at(0).body, encoded(7u));
//   wire.deliver({wire.idOf(entity), 441}, encoded(8u));
#pragma once

#include <Kiv/NboAttrLog/Demuxer.h>
#include <Kiv/NboAttrLog/MemoryPair.h>

#include <string>
#include <vector>

namespace Support {

using Kiv::NboAttrLog::Access;
using Kiv::NboAttrLog::MsgHeader;
using Marker = Kiv::StreamAdapter::AttrTransactionType;

struct Record {
  MsgHeader header;
  std::string body;

  Kiv::AttributeId id() const { return header.attributeId; }
  bool operator==(Record const&) const = default;
};

std::ostream& operator<<(std::ostream& stream, Record const& record);

/// The items as they stand in a record's body.
template <class... Items>
std::string encoded(Items const&... items) {
  namespace Log = Kiv::NboAttrLog;
  auto const out = Kiv::allocate<Log::Out>();
  out->nextHeaderIs({});
  (*out << ... << items) << Log::TransactToken::commit;
  return std::string(out->unsent().substr(Log::frameLengthBytes + Log::headerBytes));
}

/// The bytes of a record on the wire, and back. `bytes` must hold whole frames.
std::string framed(Record const& record);
std::vector<Record> unframed(std::string_view bytes);

/// One line per record, without its entity: "441" for an attribute, "begin 546" for a marker.
std::vector<std::string> outline(std::vector<Record> const& records);

/// Two connected ends in memory, of which the first keeps what it reports to its owner.
struct ReportingPair : Kiv::NboAttrLog::MemoryPair {
  ReportingPair();
  /// Publishes `source` on the first end, receives it into `replica` on the second, and settles.
  ReportingPair(Kiv::Ptr<Kiv::Entity> const& source, Kiv::Ptr<Kiv::Entity> const& replica);
  std::vector<std::string> errors;
};

class Wire {
 public:
  explicit Wire(Kiv::NboAttrLog::ConnectionOptions const& options = {});

  /// The connection under test. Its errors are collected in `errors`.
  Kiv::Ptr<Kiv::NboAttrLog::Connection> end;
  std::vector<std::string> errors;

  /// Polls until the connection has no more to say, and returns what it has sent since the last call.
  std::vector<Record> sent();

  /// Has the connection read a record.
  void deliver(MsgHeader const& header, std::string const& body = {});
  void deliverMarker(Kiv::EntityId entity, Kiv::AttributeId id, Marker type);

  /// Announces `replica` as a publisher would, under `id` or a new one, but sends none of its state. Returns its
  /// id.
  Kiv::EntityId mount(Kiv::Ptr<Kiv::Entity> const& replica, Access access = Access::writable,
                      Kiv::EntityId id = {});

  /// An id for the next entity that the test announces.
  Kiv::EntityId newId() { return Kiv::EntityId::of(lastId_ += 2); }

  /// The id under which the test addresses an entity that is on the connection.
  Kiv::EntityId idOf(Kiv::Ptr<Kiv::Entity const> const& entity) const;

  /// The entity's adapter, as its own class; that needs the header with the entity's stream.
  template <class Entity>
  auto adapter(Kiv::Ptr<Entity> const& entity) const {
    return Kiv::dynamicCast<typename Entity::KivNboAttrLogSa>(entity->kivNboAttrLogSa(end->out()));
  }

  void roomIs(std::optional<std::size_t> bytes) { end->out()->roomIs(bytes); }

 private:
  Kiv::NboAttrLog::MemoryPair pair_;
  Kiv::U64 lastId_ = 0;
};

}  // namespace Support

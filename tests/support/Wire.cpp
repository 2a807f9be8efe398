/*
 * Converts log records to framed bytes and back, and uses this to act as the peer of a real
 * connection over a pair of pipes in memory. What the connection writes is drained from one pipe
 * and split into records; what the test wants it to read is framed and put into the other, and the
 * connection is then polled until it has taken it. Errors that the connection reports are kept as
 * texts for the test to compare.
 */
#include <support/Wire.h>

#include <array>
#include <ostream>

namespace Support {

namespace Log = Kiv::NboAttrLog;

std::ostream& operator<<(std::ostream& stream, Record const& record) {
  MsgHeader const& header = record.header;
  // The plus sign prints the size as a number, where a one-byte type could print as a character.
  return stream << "{entity " << header.entityId.number() << ", " << header.attributeId << ", "
                << +header.variableSize << ", " << header.fixedSize << ", " << header.auxiliary << ", "
                << Kiv::valueToStrep(Kiv::String(record.body.substr(0, 80))) << '}';
}

std::string framed(Record const& record) {
  auto const out = Kiv::allocate<Log::Out>();
  out->nextHeaderIs(record.header);
  out->putBytes(record.body).commit();
  return std::string(out->unsent());
}

std::vector<Record> unframed(std::string_view bytes) {
  std::string copy(bytes);
  Log::In in(copy);
  std::vector<Record> records;
  while (in.remaining() != 0) {
    std::size_t const length = in.nextU32();
    // The length counts the header and the body but not its own four bytes, so the header's size
    // is taken off to get the body's.
    records.push_back({in.nextHeader(), std::string(in.nextBytes(length - Log::headerBytes))});
  }
  return records;
}

std::vector<std::string> outline(std::vector<Record> const& records) {
  std::vector<std::string> lines;
  for (Record record : records) {
    if (record.id() != Log::LogAttr::transactionMarker) {
      lines.push_back(std::to_string(record.id()));
      continue;
    }
    Log::In in(record.body);
    std::string const id = std::to_string(in.nextS32());
    // A marker's body starts with the attribute's id and then one byte for the type: 0 begins, 1
    // aborts, 2 ends. Any other byte makes at() raise.
    lines.push_back(std::array{"begin ", "abort ", "end "}.at(in.nextU8()) + id);
  }
  return lines;
}

ReportingPair::ReportingPair() {
  // The handler keeps the address of this object, which therefore must not move while the
  // connection can still report.
  a->errorHandlerIs([this](std::exception const& error, std::string const&) { errors.push_back(error.what()); });
}

ReportingPair::ReportingPair(Kiv::Ptr<Kiv::Entity> const& source, Kiv::Ptr<Kiv::Entity> const& replica)
    : ReportingPair() {
  a->publish(source);
  b->receive(replica);
  settle();
}

Wire::Wire(Log::ConnectionOptions const& options) : pair_(options) {
  end = pair_.a;
  end->errorHandlerIs([this](std::exception const& error, std::string const&) { errors.push_back(error.what()); });
}

std::vector<Record> Wire::sent() {
  std::string bytes;
  for (bool moved = true; moved;) {
    // Emptying the pipe can make room for more output, so the loop ends only after a round in
    // which the poll did nothing and the pipe was empty.
    moved = end->poll() || !pair_.aToB->contents().empty();
    std::string piece(pair_.aToB->contents().size(), '\0');
    pair_.aToB->read(piece);
    bytes += piece;
  }
  return unframed(bytes);
}

void Wire::deliver(MsgHeader const& header, std::string const& body) {
  // The loop also ends when the connection closes, as it would otherwise wait forever for bytes
  // that nobody reads.
  pair_.bToA->inject(framed({header, body}));
  while (end->isOpen() && !pair_.bToA->contents().empty()) end->poll();
}

void Wire::deliverMarker(Kiv::EntityId entity, Kiv::AttributeId id, Marker type) {
  deliver({entity, Log::LogAttr::transactionMarker}, encoded(id, type, 0u));
}

Kiv::EntityId Wire::mount(Kiv::Ptr<Kiv::Entity> const& replica, Access access, Kiv::EntityId id) {
  // A publisher's own orphan record, with the id that ends it replaced.
  Wire publisher;
  publisher.roomIs(0);
  publisher.end->publish(replica);
  Record orphan = publisher.sent().at(0);
  if (!id) id = newId();
  // The id is the last item of the body, so overwriting the final bytes leaves the rest of the
  // announcement as the publisher wrote it.
  orphan.body.replace(orphan.body.size() - sizeof id, sizeof id, encoded(id));

  // The replica has to be waiting before the record that announces its source arrives.
  end->receive(replica, access);
  deliver(orphan.header, orphan.body);
  return id;
}

Kiv::EntityId Wire::idOf(Kiv::Ptr<Kiv::Entity const> const& entity) const {
  // The adapter knows the id as its own end sees it; mirroring gives the form that the peer puts
  // into a header.
  return Kiv::valid(entity->kivNboAttrLogSa(end->out())).entityId().mirrored();
}

}  // namespace Support

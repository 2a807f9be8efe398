// The reader. A record is decoded in full before anything changes, so a bad one changes nothing.
#include <Scheme/Adapter.h>

#include <algorithm>

namespace Kiv::Scheme {

namespace LogAttr = NboAttrLog::LogAttr;

namespace {

/// The row that a record of `id` is about. Only members and children have removal records.
inline Row const* rowOfRecord(Table const& table, AttributeId id) {
  if (id >= 0) return table.streamedRow(id);
  Row const* const row = table.streamedRow(AttributeId(0u - U32(id)));
  return row && (row->isCollection() || row->kind == Kind::child) ? row : nullptr;
}

// Kept out of line, so that the reader of every value stays small.
[[noreturn, gnu::cold, gnu::noinline]] void refuseTrigger(Row const& row, Entity const& entity) {
  throw AttrLogRecordException(std::string(row.attr.name) + " of " + entity.fullName().stdString() +
                               " arrived as true; a trigger travels only as false");
}

}  // namespace

void Adapter::handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned size,
                                        Ptr<In> const& in) {
  if (!kivNotifierEntity() || !demuxer()) return;
  In* const source = in ? in.get() : nboAttrLogOut()->reverseLog().get();
  if (!source) return;

  Handle const keepAlive(this);
  Reading record{*source, !in};
  if (record.applying && flags_.has(Kiv_BitSet::active)) throwInternalException("entity reactor is already active");
  ScopeExit const applied([&] {
    if (record.applying) flags_.isActiveIs(false);
  });
  if (record.applying) {
    flags_.isActiveIs(true);
    checkPeerMayWrite(id);
  }

  if (id == LogAttr::envelope || id == -LogAttr::envelope) id = openEnvelope(id, record);
  Row const* const row = rowOfRecord(table_, id);
  if (id == LogAttr::syncMode) return handleAttrDeserializationSyncMode(record.in);
  if (!row) return doBaseKivNboAttrLogSaMsg(id, options, size, in);
  if (id < 0) return readRemoval(*row, record);
  if (row->kind == Kind::value) return readValue(*row, record);
  if (row->kind == Kind::text) return readText(*row, record);
  if (row->kind == Kind::values) return readElement(*row, record);
  readChild(*row, record);
}

/// An envelope lists the attributes that its record may stand for. Returns the first that holds children of
/// this entity, or else the envelope's own id.
AttributeId Adapter::openEnvelope(AttributeId id, Reading& record) const {
  if (std::ranges::none_of(table_.rows, &Row::holdsChildren)) return id;
  In& in = record.in;
  std::size_t const start = in.position();
  std::size_t const size = in.remaining();
  std::size_t const listEnd = in.nextU16();
  std::size_t const keyEnd = in.nextU16();
  if (listEnd > size || keyEnd > size || listEnd < in.position() - start || (keyEnd != 0 && keyEnd < listEnd)) {
    throw AttrLogRecordException("an envelope's offsets lie outside its record");
  }
  if (keyEnd != 0) record.keyEnd = start + keyEnd;

  while (in.position() < start + listEnd) {
    AttributeId const listed = in.nextS32();
    if (in.position() > start + listEnd) throw AttrLogRecordException("an envelope's list ends inside an id");
    if (Row const* const row = rowOfRecord(table_, listed); row && row->holdsChildren()) {
      id = listed;
      in.positionIs(start + listEnd);
    }
  }
  // A word that means nothing here.
  if (id > 0) in.nextU32();
  return id;
}

// Inlined, since a transfer spends much of its time here.
[[gnu::always_inline]] inline void Adapter::readValue(Row const& row, Reading const& record) {
  KivType const& type = *row.attr.valueType;
  Value const value(type, record.in);
  if (type.valueOps->check) type.valueOps->check(type, value.raw());
  // The peer's setter has already had its effects sent as records of their own. Brought about again here, they
  // would go back to a publisher, or stop at a read-only replica's first refused change.
  if (row.trigger && record.applying && *static_cast<bool const*>(value.raw())) {
    refuseTrigger(row, *kivNotifierEntity());
  }
  if (type.isObject()) tellParent();
  record.applying ? store(row, nullptr, value.raw()) : writePresentState(row, nullptr);
}

void Adapter::readText(Row const& row, Reading const& record) {
  tellParent();
  if (!record.applying) return writePresentState(row, nullptr);
  if (auto const text = flowIn_.readChunk(row.id(), record.in)) store(row, nullptr, &*text);
}

void Adapter::readElement(Row const& row, Reading const& record) {
  std::optional<Value> leadingKey;
  if (!row.keyInValue || demuxer()->usesExternalConnection()) leadingKey.emplace(*row.attr.keyType, record.in);
  Value const value(*row.attr.valueType, record.in);
  void const* const key = row.keyInValue ? row.keyInValue(value.raw()) : leadingKey->raw();
  if (!record.applying) return writePresentState(row, key);

  // Confirmed first, so that neither a hook's removal nor its exception can come between.
  Member const* const member = row.collection(kivNotifierEntity()).find(*row.members, key);
  if (member) member->kivMarkedForDeletionIs(false);
  store(row, key, value.raw());
}

void Adapter::readRemoval(Row const& row, Reading const& record) {
  std::optional<Value> key;
  if (row.isCollection()) key.emplace(*row.attr.keyType, record.in);
  void const* const rawKey = key ? key->raw() : nullptr;
  record.applying ? row.remove(kivNotifierEntity(), rawKey) : writePresentState(row, rawKey);
}

/// The parent object, which hears of some records first, may have let the entity go.
void Adapter::store(Row const& row, void const* key, void const* value) const {
  if (Entity* const entity = kivNotifierEntity()) row.set(entity, key, value);
}

void Adapter::tellParent() const {
  if (parent()) parent()->kivRecordArrivedIs(true);
}

}  // namespace Kiv::Scheme

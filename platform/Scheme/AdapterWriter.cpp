// The writers: whether a change goes out now, is marked for later or is not sent at all, and its record.
#include <Scheme/Adapter.h>

namespace Kiv::Scheme {

using NboAttrLog::ChunkIterator;
using NboAttrLog::TransactToken;

namespace {

/// The room that a string needs to start outside a pass.
constexpr std::size_t immediateChunkRoom = 49152;

constexpr bool triggerAtRest = false;

}  // namespace

void Adapter::doNotification(AttributeId id, void const* key) {
  Row const* const row = table_.streamedRow(id < 0 ? AttributeId(0u - U32(id)) : id);
  if (row && (row->isCollection() ? key != nullptr : id > 0)) writePresentState(*row, key);
}

void Adapter::writePresentState(Row const& row, void const* key) {
  if (!kivNotifierEntity()) return;
  if (row.kind == Kind::value) {
    writeValue(row);
  } else if (row.kind == Kind::text) {
    serializeText(row);
  } else {
    write(row, key, contentOf(row, key));
  }
}

void const* Adapter::contentOf(Row const& row, void const* key) const {
  if (row.holdsChildren()) return childOf(row, key);
  Member const* const member = row.collection(kivNotifierEntity()).find(*row.members, key);
  return member ? contentOf(row, *member) : nullptr;
}

void const* Adapter::contentOf(Row const& row, Member const& member) {
  return row.kind == Kind::children ? &static_cast<Entity const&>(member) : row.members->value(member);
}

/// A muted writer leaves even the `active` flag alone.
bool Adapter::muted(Row const& row) const { return flags_.has(Kiv_BitSet::suppressed) || receiving(row); }

/// A change made while the peer sends the attribute is not sent back.
bool Adapter::receiving(Row const& row) const {
  return !flags_.has(Kiv_BitSet::active) && handlingFlowInFor(row.id());
}

/// A local change to a read-only replica raises once it is stored, also while a transfer from the peer holds it
/// back (of the attribute itself, or the resend that has silenced this child): the caller must hear that it went
/// nowhere, whatever the transfer then makes of it.
/// Neither a change that a record brings about nor one made while the output is blocked or not enabled raises.
void Adapter::refuseIfReadOnly(Row const& row) {
  if (!flags_.has(Kiv_BitSet::readOnly) || !flags_.has(Kiv_BitSet::outputEnabled) ||
      flags_.has(Kiv_BitSet::outputBlocked | Kiv_BitSet::active) || !demuxer() || !kivNotifierEntity()) {
    return;
  }
  if (!convertedToWritable(false)) doThrowReadOnly(row.attr.name);
}

bool Adapter::takeOutput(Row const& row) {
  if (!hasOutput() || !kivNotifierEntity()) return false;
  refuseIfReadOnly(row);
  return true;
}

inline bool Adapter::mayWriteNow(Row const& row) {
  bool const room = nboAttrLogOut()->hasSufficientBuffer();
  if (!state()) {
    return flags_.has(Kiv_BitSet::handlingScheduledFlowOut) || (room && !flags_.has(Kiv_BitSet::deferToFlowOut));
  }
  return row.isCollection() ? prepareImmediateTransmission(row.id(), false) && room
                            : prepareImmediateTransmission(row.id(), !room);
}

[[gnu::noinline]] void Adapter::markDirty(Row const& row, void const* key) {
  if (!state()) {
    demuxer()->createFlowOut(*this, DirtyState::pastLastAttribute);
    state()->attrIdIs(row.id());
  }
  row.isCollection() ? state()->dirtyKeyIs(row, key) : state()->owesIs(row, true);
}

void Adapter::oweAgain(AttributeId id) {
  Row const* const row = table_.streamedRow(id);
  if (!row || !kivNotifierEntity() || !demuxer()) return;
  // Only what went out with its reference goes again. A child that has no adapter here never went: it is owed
  // already, or fits no frame and was reported once.
  auto const wentOut = [&](Entity const* child) { return child && child->kivNboAttrLogSa(nboAttrLogOut()); };
  if (!row->isCollection()) {
    if (row->kind != Kind::child || wentOut(childOf(*row, nullptr))) markDirty(*row, nullptr);
    return;
  }
  for (Cursor it = row->collection(kivNotifierEntity()).first(*row->members); it; it.advance()) {
    if (row->kind != Kind::children || wentOut(static_cast<Entity const*>(it.member())))
      markDirty(*row, it.rawKey());
  }
}

/// Has `send` write the record if it may go now, and marks it otherwise. Returns whether it went.
inline bool Adapter::sendOrMark(Row const& row, void const* key, auto send) {
  if (flags_.has(Kiv_BitSet::suppressed)) return false;
  refuseIfReadOnly(row);
  if (receiving(row)) return false;
  // Only the first change of an apply is the record's own. Any further one is a hook's, and must be sent.
  ScopeExit const ownChangeSeen([this] { flags_.isActiveIs(false); });
  if (!hasOutput() || !kivNotifierEntity()) return false;
  if (!mayWriteNow(row)) {
    markDirty(row, key);
    return false;
  }
  // What went is owed no more, and nor is a record that fits no frame once its setter is told: it is told once.
  auto const owedNoMore = [&] {
    if (state() && row.isCollection()) state()->dirtyKeyDel(row, key);
    if (state() && !row.isCollection()) state()->owesIs(row, false);
  };
  try {
    if (!send()) return false;
  } catch (AttrLogRecordException const&) {
    owedNoMore();
    throw;
  }
  owedNoMore();
  return true;
}

/// `plainSize` is given for a record whose body has that fixed size. `refused` runs when the record fits no frame.
inline bool Adapter::writeRecord(AttributeId id, std::optional<U32> plainSize, auto writeBody, auto refused) try {
  Out& out = *nboAttrLogOut();
  out.nextHeaderIs({doAssignEntityId(), id, !plainSize, plainSize.value_or(0)});
  writeBody(out << TransactToken::begin);
  out << TransactToken::commit;
  return true;
} catch (AttrLogRecordException const&) {
  // A removal names no more than its key, whose own record never fitted either: the peer has nothing to remove.
  if (id < 0) return true;
  refused();
  if (!state() || !flags_.has(Kiv_BitSet::handlingScheduledFlowOut)) throw;
  // It will never fit a frame, and if it stayed owed it would hold up all that comes behind it.
  state()->refuse();
  return true;
}

// Flattened, since a resend spends most of its time here.
[[gnu::flatten]] void Adapter::writeValue(Row const& row) {
  sendOrMark(row, nullptr, [&] {
    // A hook may poll while a trigger is true. The peer gets the effects, and must not bring them about again.
    void const* const value = row.trigger ? &triggerAtRest : row.field(kivNotifierEntity());
    ValueOps const& ops = *row.attr.valueType->valueOps;
    return writeRecord(
        row.id(), ops.plainSize != 0 ? std::optional<U32>(ops.plainSize) : std::nullopt,
        [&](Out& out) { ops.encode(out, value); }, [] {});
  });
}

bool Adapter::write(Row const& row, void const* key, void const* content) {
  auto* const child = row.holdsChildren() ? static_cast<Entity*>(const_cast<void*>(content)) : nullptr;
  if (child && flags_.has(Kiv_BitSet::active) && !muted(row)) bindAnnouncedChild(row, key, *child);

  return sendOrMark(row, key, [&] {
    if (child) return announceChild(row, key, *child);
    if (row.kind == Kind::child) return writeRemoval(row, nullptr);
    return writeRecord(
        content ? row.id() : -row.id(), std::nullopt,
        [&](Out& out) {
          if (!content || !row.keyInValue || demuxer()->usesExternalConnection())
            row.attr.keyType->valueOps->encode(out, key);
          if (content) row.attr.valueType->valueOps->encode(out, content);
        },
        // The peer may hold an older member under the key, which must not outlast the one that replaced it.
        [&] { writeRemoval(row, key); });
  });
}

[[gnu::noinline]] bool Adapter::writeRemoval(Row const& row, void const* key) {
  bool const ofChild = row.kind == Kind::child;
  auto const body = [&](Out& out) {
    if (!ofChild) row.attr.keyType->valueOps->encode(out, key);
  };
  return writeRecord(-row.id(), ofChild ? std::optional<U32>(0) : std::nullopt, body, [] {});
}

bool Adapter::serializeText(Row const& row) {
  bool const inPass = flags_.has(Kiv_BitSet::handlingScheduledFlowOut);
  // What is queued of the old value must not be taken for the new one, even if this change is not sent itself.
  if (state() && !inPass) state()->abortTransfer(row.id());
  // A paused string does not wait for an incoming one, or two ends that have both begun would wait for ever.
  bool const paused = state() && state()->valueIter.owner() == row.id();
  if (flags_.has(Kiv_BitSet::suppressed)) return false;
  refuseIfReadOnly(row);
  if (!paused && receiving(row)) return false;
  ScopeExit const ownChangeSeen([this] { flags_.isActiveIs(false); });
  if (!hasOutput() || !kivNotifierEntity()) return true;

  bool const resuming = state();
  if (resuming && (!inPass || state()->valueIter.heldByOtherThan(row.id()))) {
    markDirty(row, nullptr);
    return false;
  }

  auto const queued = resuming ? state()->valueIter.dequeue(row.id()) : nullptr;
  ChunkIterator rest =
      queued ? *queued : ChunkIterator{*static_cast<String const*>(row.field(kivNotifierEntity()))};
  Out& out = *nboAttrLogOut();
  do {
    if (resuming ? !continueFlowOut() : rest.started() || out.writableBytes() < immediateChunkRoom) {
      markDirty(row, nullptr);
      state()->valueIter.enqueue(row.id(), std::move(rest));
      return false;
    }
    out.nextHeaderIs({doAssignEntityId(), row.id()});
    out << TransactToken::begin << rest << TransactToken::commit;
  } while (!rest.finished());
  return true;
}

}  // namespace Kiv::Scheme

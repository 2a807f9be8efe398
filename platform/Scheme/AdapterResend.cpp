// Passes over what a flow-out state owes. No hook runs during one, so the entity stands still.
#include <Scheme/Adapter.h>

namespace Kiv::Scheme {

namespace {

bool mustRetry(DirtyState const& state) { return state.kivDataBits() & DirtyState::retry; }

AttributeId pausedAttribute(DirtyState const& state) {
  return state.valueIter.owner() != 0 ? state.valueIter.owner() : state.bookmark.owner();
}

/// Where a pass from `start` begins, if anywhere. A start among the ids of a base type that is none of its
/// attributes leaves that base nothing to send.
Row const* firstRowFrom(Table const& table, AttributeId start) {
  if (Row const* const exact = table.streamedRow(start)) return exact;
  for (std::size_t position = 0; position < table.streamed.size(); ++position) {
    Row const& row = table.atPosition(position);
    bool const opensLevel = position == 0 || (!row.inherited && table.atPosition(position - 1).inherited);
    if (row.id() > start) return opensLevel ? &row : nullptr;
  }
  return nullptr;
}

}  // namespace

AttributeId Adapter::handleAttrFlowOut(AttributeId start) {
  Ptr<DirtyState> const owed = state();
  FlagAnchor const inPass(*this, Kiv_BitSet::handlingScheduledFlowOut, bool(owed));
  if (!owed || !kivNotifierEntity()) return 0;

  owed->kivDataBitsIs(owed->kivDataBits() & ~DirtyState::retry);
  for (AttributeId const id : owed->takePendingAborts()) sendTransactionMarker(id, AttrTransactionType::abort);

  AttributeId next = 0;
  if (Row const* const first = firstRowFrom(table_, start)) {
    next = first->id() == start || continueFlowOut() ? runPass(*owed, first->position) : first->id();
  }
  // A paused transfer goes on before any other begins, since the receiver follows one at a time.
  return pausedAttribute(*owed) != 0 ? pausedAttribute(*owed) : next;
}

AttributeId Adapter::runPass(DirtyState& state, std::size_t position) {
  for (;;) {
    Row const& row = table_.atPosition(position);
    state.attrIdIs(row.id());
    bool const finished = resend(state, row);
    if (mustRetry(state)) return row.id();
    if (++position == table_.streamed.size()) return finished ? 0 : row.id();
    if (!finished && (state.valueIter.owner() == row.id() || state.bookmark.owner() == row.id())) return row.id();
    if (continueFlowOut()) continue;

    if (!finished) return row.id();
    bool const single = row.kind == Kind::value || row.kind == Kind::child;
    return single || state.hasDirtyAttributes() ? table_.atPosition(position).id() : 0;
  }
}

/// Returns false for a string or a collection that is left unfinished.
inline bool Adapter::resend(DirtyState& state, Row const& row) {
  if (row.kind == Kind::value || row.kind == Kind::child) {
    if (state.owes(row)) writePresentState(row, nullptr);
    return true;
  }
  if (row.isCollection()) return serializeCollection(row);
  if (!state.owes(row) && state.valueIter.owner() != row.id()) return true;
  bool const couldWrite = hasOutput();
  bool const finished = serializeText(row);
  if (couldWrite) state.owesIs(row, !finished);
  return finished;
}

bool Adapter::serializeCollection(Row const& row) {
  if (muted(row)) return false;
  // Without output only what is owed is left: the changes made meanwhile are not even marked.
  if (!takeOutput(row)) return !state() || (!state()->owes(row) && !state()->firstDirtyKey(row));

  Ptr<DirtyState> const owed = state();
  if (!owed) {
    // A member that cannot go now is marked, and the rest still go.
    bool allWent = true;
    for (Cursor it = row.collection(kivNotifierEntity()).first(*row.members); it; it.advance()) {
      allWent = write(row, it.rawKey(), contentOf(row, *it.member())) && allWent;
    }
    return allWent;
  }
  if (owed->owes(row) && !(owed->kivDataBits() & DirtyState::skipWalk) && !walk(*owed, row)) return false;
  // Called on its own, while the state serves another attribute, it finishes all the same: whatever it returns
  // must be true of the collection.
  endWalk(*owed, row);
  return drain(*owed, row);
}

/// Returns whether the step may go on to the dirty keys.
bool Adapter::walk(DirtyState& state, Row const& row) {
  if (state.bookmark.heldByOtherThan(row.id())) return false;
  Collection const& collection = row.collection(kivNotifierEntity());
  auto const bookmark = state.bookmark.dequeue(row.id());
  if (!bookmark) sendTransactionMarker(row.id(), AttrTransactionType::begin);

  Cursor it = bookmark ? collection.from(*row.members, bookmark->raw()) : collection.first(*row.members);
  auto const pause = [&] { state.bookmark.enqueue(row.id(), Value(*row.attr.keyType, it.rawKey())); };
  while (it) {
    bool written = false;
    try {
      written = write(row, it.rawKey(), contentOf(row, *it.member())) && !mustRetry(state);
    } catch (...) {
      pause();
      throw;
    }
    // The end marker sweeps whatever the walk did not confirm, so a held-back member must stop the walk.
    if (written) it.advance();
    if (written && continueFlowOut()) continue;
    if (it) {
      pause();
      return false;
    }
    endWalk(state, row);
    return !state.firstDirtyKey(row);
  }
  return true;
}

void Adapter::endWalk(DirtyState& state, Row const& row) {
  if (!state.owes(row)) return;
  // Left over if the skip-walk bit has cut the walk short.
  state.bookmark.dequeue(row.id());
  sendTransactionMarker(row.id(), AttrTransactionType::end);
  state.owesIs(row, false);
}

bool Adapter::drain(DirtyState& state, Row const& row) {
  while (Value const* const first = state.firstDirtyKey(row)) {
    if (!continueFlowOut()) return false;
    // A copy, since the writer takes the mark away.
    Value const key = *first;
    if (!write(row, key.raw(), contentOf(row, key.raw())) || mustRetry(state)) return false;
  }
  return true;
}

void Adapter::freeResyncState(Ptr<NboAttrLog::FlowOut> const& flowOut) {
  if (!flowOut) return;
  flowOut->bookmark.dequeue(flowOut->attrId());
  flowOut->valueIter.dequeue(flowOut->attrId());
}

}  // namespace Kiv::Scheme

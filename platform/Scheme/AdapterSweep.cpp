// The receiving side of a resend: mark at the begin marker, sweep at the end marker. A value is marked on its
// member, a child by silencing its adapter.
#include <Scheme/Adapter.h>

namespace Kiv::Scheme {

void Adapter::handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned) {
  Handle const keepAlive(this);
  Ptr<Entity> const entity = kivNotifierEntity();
  if (!entity || !demuxer()) return;
  Row const* const row = table_.streamedRow(id);

  if (type == AttrTransactionType::begin) {
    // A single child never gets a marker of its own, so one may not hold the place of the collection that follows.
    bool const binds = !row || row->kind != Kind::child;
    if (binds && !flags_.has(Kiv_BitSet::suppressed)) bindResend(id, row && row->isCollection());
    if (row) markMembers(*row);
  } else if (type == AttrTransactionType::end || type == AttrTransactionType::abort) {
    ScopeExit const over([&] { flowIn_.end(id); });
    if (type == AttrTransactionType::end && row && row->isCollection()) sweepMembers(*row);
  }
}

void Adapter::syncModeIs(SyncMode mode) {
  StreamAdapter::syncModeIs(mode);
  runTransactionPass();
}

/// A sync mode stands for a begin on every collection at once, and binds the first. The peer's own begin on a
/// collection then names the one that it resends, and takes the binding over; of two of its own that overlap, the
/// first holds it.
void Adapter::bindResend(AttributeId id, bool ofCollection) {
  if (inTransactionPass_) {
    if (flowIn_.collection() == 0) standInBinding_ = id;
    return flowIn_.begin(id);
  }
  if (!ofCollection) return flowIn_.begin(id);
  flowIn_.begin(id, standInBinding_ != 0 && flowIn_.collection() == standInBinding_);
  standInBinding_ = 0;
}

/// A sync mode that comes from the peer stands for a marker on every collection and child.
void Adapter::runTransactionPass() {
  // Tested once, since a sweep clears the flag.
  if (!demuxer() || !flags_.has(Kiv_BitSet::active)) return;
  Handle const keepAlive(this);
  auto const type = syncMode() == SyncMode::resyncing ? AttrTransactionType::begin : AttrTransactionType::end;
  bool const nested = std::exchange(inTransactionPass_, true);
  ScopeExit const over([&] { inTransactionPass_ = nested; });
  FirstError error;
  for (Row const& row : table_.rows) {
    if (row.isCollection() || row.holdsChildren()) error.attempt([&] { handleAttrTransaction(row.id(), type, 0); });
  }
  error.rethrow();
}

void Adapter::markMembers(Row const& row) {
  for (Ptr<Entity> const& child : childrenOf(row)) {
    if (auto const adapter = child->kivNboAttrLogSa(nboAttrLogOut())) adapter->flagIs(Kiv_BitSet::silenced, true);
  }
  if (row.kind != Kind::values) return;
  for (Cursor it = row.collection(kivNotifierEntity()).first(*row.members); it; it.advance()) {
    it.member()->kivMarkedForDeletionIs(true);
  }
}

bool Adapter::isUnconfirmed(Row const& row, Member const& member) const {
  if (row.kind == Kind::values) return member.kivMarkedForDeletion();
  auto const adapter = static_cast<Entity const&>(member).kivNboAttrLogSa(nboAttrLogOut());
  return !adapter || adapter->flags().has(Kiv_BitSet::silenced);
}

void Adapter::sweepMembers(Row const& row) {
  Entity* const entity = kivNotifierEntity();
  // Chosen before any hook runs, so that a hook which puts a member back cannot keep the sweep going.
  std::vector<Ptr<Member>> unconfirmed;
  for (Cursor it = row.collection(entity).first(*row.members); it; it.advance()) {
    if (isUnconfirmed(row, *it.member())) unconfirmed.push_back(it.member());
  }

  FirstError error;
  for (Ptr<Member>& next : unconfirmed) {
    Ptr<Member> const member = std::move(next);
    if (!member->isInCollection()) continue;
    flags_.isActiveIs(true);
    error.attempt([&] { row.remove(entity, row.members->key(*member)); });
    flags_.isActiveIs(false);
  }
  error.rethrow();
}

}  // namespace Kiv::Scheme

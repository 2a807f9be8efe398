/*
 * Ties one entity to one connection and keeps the two in step while that tie is made, moved and
 * cut. Construction and remounting join the demultiplexer behind the output, and `release` leaves
 * it. In between, ids are bound through it, and the flow-out states it creates come back through
 * `installFlowOut`. Off a connection, `demuxer()` is null and nothing is sent.
 */
#include <Kiv/NboAttrLog/Demuxer.h>
#include <Kiv/NboAttrLog/StreamAdapter.h>

namespace Kiv {

using NboAttrLog::TransactToken;
namespace LogAttr = NboAttrLog::LogAttr;

StreamAdapter::StreamAdapter(Kiv_BitSet flags, Ptr<Out> const& out, PtrInterface* parent)
    : flags_{flags.word | Kiv_BitSet::noFlowOutState | Kiv_BitSet::outputEnabled}, out_(out), parent_(parent) {
  // The derived part does not exist yet, so a virtual call made on the adapter from `adopt` would
  // not reach it.
  if (demuxer()) demuxer()->adopt(*this);
}

StreamAdapter::~StreamAdapter() {
  releaseReactorLinks();
  // Only a derived constructor that throws leaves the adapter on its connection.
  if (mounted_.is_linked()) demuxer()->release(*this);
}

void StreamAdapter::releaseReactorLinks() {
  // Each `next_` is left stale, which does no harm: `detach` stops at a null adapter, and `attach`
  // overwrites it.
  for (StreamAdapterLink* link = std::exchange(reactorLinks_, nullptr); link; link = link->next_) {
    link->adapter_ = nullptr;
  }
}

void StreamAdapterLink::attach(StreamAdapter* adapter) {
  adapter_ = adapter;
  next_ = adapter ? std::exchange(adapter->reactorLinks_, this) : nullptr;
}

void StreamAdapterLink::detach() {
  if (!adapter_) return;
  // `place` is the pointer that leads to this link, so the first link needs no case of its own.
  // The loop needs no end test, since a link with an adapter is in that adapter's list.
  StreamAdapterLink** place = &adapter_->reactorLinks_;
  while (*place != this) place = &(*place)->next_;
  *place = next_;
  adapter_ = nullptr;
}

void StreamAdapter::flagsIs(Kiv_BitSet flags) {
  flags.set(Kiv_BitSet::noFlowOutState, !flowOut_);
  bool const wasEnabled = std::exchange(flags_, flags).has(Kiv_BitSet::outputEnabled);
  if (publishing_ && !wasEnabled && flags.has(Kiv_BitSet::outputEnabled)) doThis();
  // Tested after `doThis`, which may have brought a new state.
  if (flowOut_) demuxer()->schedule(*this);
}

void StreamAdapter::flagIs(Kiv_BitSet::Bit bit, bool on) {
  Kiv_BitSet flags = flags_;
  flags.set(bit, on);
  flagsIs(flags);
}

void StreamAdapter::markAnnounced() {
  // The mark is set even off a connection; only the first call goes on to the early references.
  if (std::exchange(isAnnounced_, true) || !demuxer()) return;
  demuxer()->earlyReferencesDue_ = !demuxer()->earlyReferences_.empty();
}

EntityId StreamAdapter::assignNewEntityId() {
  if (!demuxer()) throw EntityIdUnavailableException();
  demuxer()->bind(*this, demuxer()->newEntityId());
  return entityId_;
}

void StreamAdapter::doEntityIdIs(EntityId id) {
  if (!demuxer()) return;
  demuxer()->bind(*this, id);
  markAnnounced();
}

void StreamAdapter::sendSyncMode(SyncMode mode) {
  // The mode changes here even when there is no peer to tell.
  syncModeIs(mode);
  if (!demuxer()) return;
  out_->nextHeaderIs({doAssignEntityId(), LogAttr::syncMode});
  *out_ << TransactToken::begin << mode << TransactToken::commit;
}

void StreamAdapter::sendTransactionMarker(AttributeId id, AttrTransactionType type, unsigned n) {
  if (!demuxer()) return;
  out_->nextHeaderIs({doAssignEntityId(), LogAttr::transactionMarker});
  *out_ << TransactToken::begin << id << type << n << TransactToken::commit;
}

void StreamAdapter::doThis() {
  if (demuxer()) demuxer()->createFlowOut(*this, NboAttrLog::FlowOut::fromFirstAttribute);
}

void StreamAdapter::doRemountSelf(Ptr<Out> const& out) {
  // Leaving the demultiplexer may drop the last other handle to this adapter.
  Handle const keepAlive(this);
  // `out` may refer to `out_` itself, which leaving the connection empties.
  Ptr<Out> const target = out;
  if (demuxer()) demuxer()->release(*this);
  flowIn_ = {};
  syncMode_ = SyncMode::unsynced;
  publishing_ = isAnnounced_ = isMountRoot_ = false;
  flags_.set(Kiv_BitSet::silenced, false);
  out_ = target;
  if (demuxer()) demuxer()->adopt(*this);
}

void StreamAdapter::installFlowOut(Ptr<NboAttrLog::FlowOut> flowOut) {
  flowOut_ = std::move(flowOut);
  flags_.set(Kiv_BitSet::noFlowOutState, !flowOut_);
  // Unlinking does nothing if the adapter is not queued.
  if (!flowOut_) queued_.unlink();
}

void StreamAdapter::refuseUnlessExempt(AttributeId id) {
  if (readOnlyRemoteOk(id) || convertedToWritable(false)) return;
  Entity const* const entity = kivNotifierEntity();
  throwInternalException("write-update from readonly proxy: " + (entity ? entity->fullName().stdString() : "") +
                         " peerName: " + (out_ ? out_->peerName().stdString() : ""));
}

void StreamAdapter::doThrowReadOnly(char const* attrName) const {
  throw ReadOnlyException(std::string(attrName) + " of " + kivNotifierEntity()->fullName().stdString() +
                          " is read-only");
}

}  // namespace Kiv

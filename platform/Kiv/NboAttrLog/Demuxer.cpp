/*
 * Keeps the adapters of one connection: which are mounted, which entity id each one holds, and
 * which still owe values to the peer. `adopt` and `release` frame an adapter's stay, `bind` and
 * `unbind` its hold on an id. Values still owed are described by a `FlowOut`; `resumeFlowOuts`
 * runs those in turns, moving adapters between `runnable_` and `waiting_`. References to entities
 * not yet announced are noted, and their attributes are owed again later.
 */
#include <Kiv/NboAttrLog/Demuxer.h>

namespace Kiv::NboAttrLog {

Demuxer::Demuxer(Ptr<In> in, Ptr<Out> out, bool external)
    : in_(std::move(in)), out_(std::move(out)), external_(external) {
  in_->demuxerIs(this);
  out_->demuxerIs(this);
  out_->reverseLogIs(in_);
}

// The adapters leave while `in_` and `out_` still know the demuxer. Each unmounting has to take
// its adapter off `mounted_`, or the loop would not end.
void Demuxer::close() {
  while (!mounted_.empty()) mounted_.front().StreamAdapter::doRemountSelf(nullptr);
  in_->demuxerIs(nullptr);
  out_->demuxerIs(nullptr);
  out_->reverseLogIs(nullptr);
}

void Demuxer::adopt(StreamAdapter& adapter) {
  adapter.referencesInc();
  mounted_.push_back(adapter);
}

void Demuxer::release(StreamAdapter& adapter) {
  unbind(adapter);
  adapter.installFlowOut(nullptr);
  adapter.mounted_.unlink();
  // Comes last, since it may destroy the adapter.
  adapter.referencesDec();
}

EntityId Demuxer::newEntityId() {
  if (entityIdsLeft_ == 0) throw EntityIdUnavailableException();
  --entityIdsLeft_;
  return EntityId::of(lastEntityId_ += 2);
}

void Demuxer::bind(StreamAdapter& adapter, EntityId id) {
  if (adapter.entityId_ == id) return;
  unbind(adapter);
  // An entity that holds the id but is no longer in place gives it up to the new one. A removed child has left
  // already.
  if (StreamAdapter* const former = find(id)) former->StreamAdapter::doRemountSelf(nullptr);
  // The index works on bucket storage from outside, so it moves to the doubled array before the
  // old one is freed at the end of this block: 8 entries in 8 buckets grow to 16.
  if (byEntityId_.size() == buckets_.size()) {
    std::vector<IdIndex::bucket_type> more(2 * buckets_.size());
    byEntityId_.rehash({more.data(), more.size()});
    buckets_.swap(more);
  }
  // The index takes its key from this field, so it is set before the insert, and `unbind` clears
  // it only after the erase.
  adapter.entityId_ = id;
  byEntityId_.insert(adapter);
}

void Demuxer::unbind(StreamAdapter& adapter) {
  if (U64 const id = adapter.entityId_.number()) {
    byEntityId_.erase(id);
    earlyReferences_.erase(earlyReferences_.lower_bound({id, 0}),
                           earlyReferences_.upper_bound({id, FlowOut::pastLastAttribute}));
  }
  adapter.entityId_ = {};
  if (lastAddressed_ == &adapter) lastAddressed_ = nullptr;
}

StreamAdapter* Demuxer::find(EntityId id) {
  auto const found = byEntityId_.find(id.number());
  return found == byEntityId_.end() ? nullptr : &*found;
}

EntityId Demuxer::nextAnnouncedId(In& in) const {
  EntityId const id = in.nextEntityId().mirrored();
  bool const reserved = id.number() <= orphanEntityId.number();
  // An own id above the last one handed out is refused; one of the peer's numbering has no such
  // bound here.
  if (reserved || (!id.isPeers() && id.number() > lastEntityId_)) {
    throw AttrLogRecordException("an entity is announced under an id that was never assigned");
  }
  return id;
}

bool Demuxer::checkEphemeralEntityDeletion(Entity const* existing, EntityId id, bool raise) const {
  Ptr<StreamAdapter> const bound = existing ? existing->kivNboAttrLogSa(out_) : nullptr;
  if (!bound || !bound->entityId() || bound->entityId() == id) return false;
  if (raise) throw NameInUseException();
  return true;
}

void Demuxer::refuseAnnouncedId() {
  throw AttrLogRecordException("an entity is announced under an id that another entity holds");
}

/// Up from a removed entity there is no parent, and up from one below it whose id has passed on, no adapter.
bool Demuxer::isInPlace(Entity const& entity) const {
  for (Ptr<Entity const> step = &entity; step; step = step->parent()) {
    Ptr<StreamAdapter> const adapter = step->kivNboAttrLogSa(out_);
    if (!adapter) return false;
    if (adapter->isMountRoot()) return true;
  }
  return false;
}

// An empty id goes out for a target not yet announced. The attribute being written is then noted,
// for `resendEarlyReferences` to owe it again.
EntityId Demuxer::referenceTo(Entity const& target) {
  Ptr<StreamAdapter> const adapter = target.kivNboAttrLogSa(out_);
  if (adapter && adapter->isAnnounced()) return adapter->entityId();
  MsgHeader const record = out_->currentHeader();
  std::pair<U64, AttributeId> const reference{record.entityId.number(), record.attributeId};
  // One that an earlier record left stays, whatever becomes of this one.
  if (earlyReferences_.insert(reference).second) lastEarlyReference_ = {out_->bytesWritten(), reference};
  return {};
}

void Demuxer::recordRefused() {
  // An unchanged byte count means that the refused record is the one that left the note.
  if (lastEarlyReference_.recordStart != out_->bytesWritten()) return;
  earlyReferences_.erase(lastEarlyReference_.reference);
  lastEarlyReference_.recordStart = ~U64(0);
}

void Demuxer::resendEarlyReferences() {
  if (!std::exchange(earlyReferencesDue_, false)) return;
  // Taken out of the member first, so that notes made meanwhile collect in the new set and do not
  // disturb this walk.
  for (auto const& [entityId, attributeId] : std::exchange(earlyReferences_, {})) {
    if (StreamAdapter* const referrer = find(EntityId::of(entityId))) referrer->oweAgain(attributeId);
  }
}

Entity* Demuxer::referencedEntity(EntityId wireId) {
  StreamAdapter const* const target = adapter(wireId);
  if (!target) ++unresolvedReferences_;
  return target ? target->kivNotifierEntity() : nullptr;
}

void Demuxer::dispatchMarker(StreamAdapter& target) {
  AttributeId const id = in_->nextS32();
  auto const type = StreamAdapter::AttrTransactionType(in_->nextU8());
  U32 const n = in_->nextU32();
  // A begin and an end with nothing between them empty a collection, so markers are writes too.
  target.checkPeerMayWrite(id);
  target.handleAttrTransaction(id, type, n);
}

void Demuxer::createFlowOut(StreamAdapter& adapter, AttributeId start) {
  Ptr<FlowOut> const state = adapter.flowOutIs(start);
  valid(state).awaitsResend_ = start == FlowOut::fromFirstAttribute;
  if (Ptr<FlowOut> const& old = adapter.flowOut_) {
    old->abortTransfer(old->bookmark.owner());
    old->abortTransfer(old->valueIter.owner());
    state->pendingAborts_ = old->takePendingAborts();
    // A resend of everything meets what it refused again, and reports it then.
    if (start != FlowOut::fromFirstAttribute) state->refusals_ = old->takeRefusals();
  }
  adapter.installFlowOut(state);
  schedule(adapter);
}

void Demuxer::schedule(StreamAdapter& adapter) {
  // An adapter has one link for both queues, so it leaves its present one before it joins the end
  // of `runnable_`.
  adapter.queued_.unlink();
  runnable_.push_back(adapter);
}

void Demuxer::resumeFlowOuts(ErrorSink const& report) {
  resendEarlyReferences();
  runnable_.splice(runnable_.end(), waiting_);
  while (!runnable_.empty() && out_->writableBytes() >= Out::flowOutRoom) {
    Ptr<StreamAdapter> const adapter = &runnable_.front();
    runnable_.pop_front();
    // Waiting is the default: an adapter whose pass throws or gets nowhere stays here until the
    // next call.
    waiting_.push_back(*adapter);
    if (!adapter->hasOutput()) continue;
    // Held here because `runPass` may uninstall the state, whose refusals are still to be
    // reported.
    Ptr<FlowOut> const state = adapter->flowOut_;
    auto const context = [&] { return "sending " + adapter->kivNotifierEntity()->fullName().stdString(); };
    try {
      if (runPass(*adapter)) schedule(*adapter);
    } catch (...) {
      report(context());
    }
    for (std::exception_ptr const& refused : state->takeRefusals()) {
      try {
        std::rethrow_exception(refused);
      } catch (...) {
        report(context());
      }
    }
  }
}

/// Returns whether another pass is worth running at once.
bool Demuxer::runPass(StreamAdapter& adapter) {
  Ptr<FlowOut> const state = adapter.flowOut_;
  state->awaitsResend_ = false;
  U64 const writtenBefore = out_->bytesWritten();
  // Reset before the pass, so that after an exception the next one starts from the first
  // attribute.
  AttributeId const start = std::exchange(state->resumeAt_, FlowOut::fromFirstAttribute);
  AttributeId const next = adapter.handleAttrFlowOut(start);
  if (!state->hasDirtyAttributes()) {
    adapter.installFlowOut(nullptr);
    return false;
  }
  // Nothing written from the middle, say from attribute 5, is worth one more pass from the first;
  // nothing written from the first means waiting.
  if (out_->bytesWritten() == writtenBefore) return start != FlowOut::fromFirstAttribute;
  state->resumeAt_ = next;
  return true;
}

}  // namespace Kiv::NboAttrLog

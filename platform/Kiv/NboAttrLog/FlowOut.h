// What a stream adapter still owes its peer. It exists from the first change that could not be sent, or the
// start of a resend, until nothing is owed. This base keeps the places where long transfers were paused; a
// derived class keeps which attributes and keys are dirty.
#pragma once

#include <Kiv/NboAttrLog/Out.h>
#include <Kiv/Value.h>

#include <memory>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

/// The rest of one paused transfer. Only the attribute that filled a slot can take its content out.
template <class Content>
class Slot {
 public:
  /// 0 while the slot is empty.
  AttributeId owner() const { return owner_; }
  bool heldByOtherThan(AttributeId id) const { return owner_ != 0 && owner_ != id; }

  void enqueue(AttributeId id, Content content) {
    if (owner_ != 0) throwInternalException("the flow-out slot is in use");
    content_ = std::make_unique<Content>(std::move(content));
    owner_ = id;
  }

  /// Null unless `id` holds the slot.
  std::unique_ptr<Content> dequeue(AttributeId id) {
    if (owner_ != id) return nullptr;
    owner_ = 0;
    return std::move(content_);
  }

 private:
  AttributeId owner_ = 0;
  std::unique_ptr<Content> content_;
};

class FlowOut : public PtrInterface {
 public:
  enum DataBit : U8 {
    skipWalk = 0x4,  ///< Collections only drain their dirty keys.
    retry = 0x10,    ///< The last write has to be made again, so the pass stops at it.
  };

  /// A state that starts here owes everything.
  static constexpr AttributeId fromFirstAttribute = 0;

  /// A state that starts here owes only what is marked afterwards.
  static constexpr AttributeId pastLastAttribute = 0x7fffffff;

  KIV_TRACK_ALLOCATIONS

  virtual bool hasDirtyAttributes() const { return !pendingAborts_.empty(); }

  /// Whether all is owed, and no pass has begun to send it.
  bool awaitsResend() const { return awaitsResend_; }

  /// The attribute that was served last.
  AttributeId attrId() const { return attrId_; }
  void attrIdIs(AttributeId id) { attrId_ = id; }

  U8 kivDataBits() const { return dataBits_; }
  void kivDataBitsIs(U8 bits) { dataBits_ = bits; }

  /// The key at which a paused walk goes on.
  Slot<Value> bookmark;

  /// The unsent rest of a string.
  Slot<ChunkIterator> valueIter;

  /// Call inside a handler: keeps why a record was left out. The connection's owner hears of each after the next
  /// pass.
  void refuse() { refusals_.push_back(std::current_exception()); }
  std::vector<std::exception_ptr> takeRefusals() { return std::exchange(refusals_, {}); }

  /// Gives up the paused transfer of `id`. If the peer has seen its beginning, it is owed an abort marker.
  void abortTransfer(AttributeId id);

  /// Hands out the attributes that are owed an abort marker, which then no longer are.
  std::vector<AttributeId> takePendingAborts() { return std::exchange(pendingAborts_, {}); }
  void pendingAbortIs(AttributeId id) { pendingAborts_.push_back(id); }

 protected:
  FlowOut() = default;

 private:
  friend class Demuxer;

  AttributeId attrId_ = 0;
  AttributeId resumeAt_ = fromFirstAttribute;
  U8 dataBits_ = 0;
  bool awaitsResend_ = false;
  std::vector<AttributeId> pendingAborts_;
  std::vector<std::exception_ptr> refusals_;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

// The link between one entity and one connection: the attribute log's side of it. This base holds the flags,
// the entity id and the transfers under way, and answers a writer's questions about flow control. What an
// entity's attributes are, and how they are written and read, is a derived class's knowledge.
#pragma once

#include <Kiv/Entity.h>
#include <Kiv/NboAttrLog/FlowIn.h>
#include <Kiv/NboAttrLog/FlowOut.h>

#include <boost/intrusive/list_hook.hpp>
#include <boost/intrusive/unordered_set_hook.hpp>

#pragma GCC visibility push(default)
namespace Kiv {

class StreamAdapterLink;

class StreamAdapter : public PtrInterface {
 public:
  using In = NboAttrLog::In;
  using Out = NboAttrLog::Out;
  using Demuxer = NboAttrLog::Demuxer;

  enum class SyncMode : U32 {
    unsynced = 0,
    synced = 1,     ///< All that the publisher held when it announced the entity has been sent.
    resyncing = 2,  ///< It is on its way.
  };

  enum class AttrTransactionType : U8 { begin = 0, abort = 1, end = 2 };

  /// What the reader hands on to the base with a record that is not its own.
  struct DeserializationOptions {};

  KIV_TRACK_ALLOCATIONS

  /// The bits that pass from a parent's adapter to a child's.
  static constexpr U32 inheritedFlagsMask() { return 0xfdffc3cf; }

  Kiv_BitSet flags() const { return flags_; }

  /// `noFlowOutState` cannot be changed. Setting `outputEnabled` again has a publishing end resend, since
  /// the changes made meanwhile were not even marked.
  void flagsIs(Kiv_BitSet flags);
  void flagIs(Kiv_BitSet::Bit bit, bool on);

  /// Empty once the adapter is off its connection.
  Ptr<Out> const& nboAttrLogOut() const { return out_; }
  Demuxer* demuxer() const { return out_ ? out_->demuxer() : nullptr; }
  PtrInterface* parent() const { return parent_; }

  /// Whether the flags and the connection let the adapter write.
  bool hasOutput() const {
    return flags_.has(Kiv_BitSet::outputEnabled) &&
           !flags_.has(Kiv_BitSet::silenced | Kiv_BitSet::outputBlocked | Kiv_BitSet::active) && demuxer();
  }

  /// Null until either end announces the entity, or this one writes a record for it.
  EntityId entityId() const { return entityId_; }

  /// Whether an announcement, by either end, has tied that id to the entity.
  bool isAnnounced() const { return isAnnounced_; }
  void markAnnounced();

  /// Whether the entity was announced in an orphan record, by either end, rather than as someone's child.
  bool isMountRoot() const { return isMountRoot_; }
  void markMountRoot() { isMountRoot_ = true; }

  /// Takes a new id unless it has one; raises `EntityIdUnavailableException` when there is none left.
  EntityId doAssignEntityId() { return entityId_ ? entityId_ : assignNewEntityId(); }

  /// Takes the id under which the peer announced the entity, as this end knows it.
  void doEntityIdIs(EntityId id);

  Ptr<NboAttrLog::FlowOut> const& flowOut() const { return flowOut_; }
  bool handlingFlowInFor(AttributeId id) const { return flowIn_.isBoundTo(id); }

  SyncMode syncMode() const { return syncMode_; }
  virtual void syncModeIs(SyncMode mode) { syncMode_ = mode; }

  /// Sets the mode here and at the peer.
  void sendSyncMode(SyncMode mode);
  void sendTransactionMarker(AttributeId id, AttrTransactionType type, unsigned n = 0);

  /// Schedules a resend of the whole entity, in place of anything still owed.
  void doThis();

  /// This end is about to announce the entity for the first time, so all of it is owed.
  virtual void kivOnInit() { doThis(); }

  /// Leaves the connection, with all that was owed, and joins that of `out`, if any, unannounced.
  virtual void doRemountSelf(Ptr<Out> const& out);

  /// Asked before a write is refused as read-only. A mount keeps the access it was given, so both refuse.
  virtual bool convertedToWritable(bool) { return false; }
  virtual bool readOnlyRemoteOk(AttributeId) { return false; }

  /// Raises `InternalException` unless the peer may change the attribute.
  void checkPeerMayWrite(AttributeId id) {
    if (flags_.has(Kiv_BitSet::remoteReadOnly)) refuseUnlessExempt(id);
  }

  /// The entity's reactor has failed to send a change; whoever made the change gets the exception.
  virtual void onNotificationException() {}

  /// The entity is dying or dead.
  virtual void onZeroReferences() { StreamAdapter::doRemountSelf(nullptr); }

  virtual Entity* kivNotifierEntity() const = 0;
  virtual void isWeakReferenceIs(bool weak) = 0;

  /// A zombie hears nothing from its entity until it is revived.
  virtual void kivDoZombieReactors(bool zombie) = 0;

  /// A second adapter for the same entity and connection, not yet announced.
  virtual Ptr<StreamAdapter> cloneSa() = 0;

  /// Announces the entity without a parent, and schedules its resend.
  virtual void doSerializeOrphan() = 0;

  /// Announces the entity's children now, as far as there is room.
  virtual void kivInstantiateSerialize() = 0;

  /// Sends the present state of an attribute, or of the member under `key`.
  virtual void doNotification(AttributeId id, void const* key) = 0;

  /// Marks an attribute, or each member of a collection, for the next pass.
  virtual void oweAgain(AttributeId id) = 0;

  /// A new flow-out state that owes the attributes from `start` on. The demultiplexer installs it.
  virtual Ptr<NboAttrLog::FlowOut> flowOutIs(AttributeId start) = 0;

  /// One pass over what is owed, from `start`. Returns where to go on, or 0 at the end.
  virtual AttributeId handleAttrFlowOut(AttributeId start) = 0;

  /// Drops the paused transfer of the state's current attribute, which then starts afresh.
  virtual void freeResyncState(Ptr<NboAttrLog::FlowOut> const& flowOut) = 0;

  /// Applies the record that the connection is reading. One handed in as `in` is answered instead, with the
  /// present state of its attribute.
  virtual void handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned size,
                                         Ptr<In> const& in) = 0;

  virtual void handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned n) = 0;

 protected:
  /// Sets `noFlowOutState` and `outputEnabled`, and joins the connection of `out`.
  StreamAdapter(Kiv_BitSet flags, Ptr<Out> const& out, PtrInterface* parent);
  ~StreamAdapter() override;

  bool continueFlowOut() const { return out_ && out_->writableBytes() >= Out::flowOutRoom; }

  /// Whether a change may overtake what the flow-out state owes. It waits for a resend that has yet to begin, which
  /// carries it anyway: a request that arrived before that and in it would be served twice.
  bool prepareImmediateTransmission(AttributeId, bool noRoom) const {
    return !noRoom && (flags_.has(Kiv_BitSet::handlingScheduledFlowOut) ||
                       (!flags_.has(Kiv_BitSet::deferToFlowOut) && !flowOut_->awaitsResend()));
  }

  [[noreturn]] void doThrowReadOnly(char const* attrName) const;

  /// Clears the links of the reactors that work for this adapter, before any part of it is gone.
  void releaseReactorLinks();

  /// Keeps the connection from holding a removed child alive.
  static void doFixChildFlags(StreamAdapter& child) { child.isWeakReferenceIs(true); }

  /// The end that announces a mount's root publishes all of the mount, whichever end has made a child.
  void becomePublisher() { publishing_ = true; }
  void shareRoleWith(StreamAdapter& child) const { child.publishing_ = publishing_; }

  void handleAttrDeserializationSyncMode(In& in) { syncModeIs(SyncMode(in.nextU32())); }

  /// A record of an attribute that this end does not know, perhaps from a newer peer, is skipped.
  virtual void doBaseKivNboAttrLogSaMsg(AttributeId, DeserializationOptions, unsigned, Ptr<In> const&) {}

  /// Sets a flag for a scope, and then gives it back its former value.
  class FlagAnchor {
   public:
    FlagAnchor(StreamAdapter& adapter, Kiv_BitSet::Bit bit, bool on = true)
        : flags_(adapter.flags_), bit_(bit), before_(flags_.has(bit)) {
      flags_.set(bit, on);
    }
    ~FlagAnchor() { flags_.set(bit_, before_); }
    FlagAnchor(FlagAnchor const&) = delete;
    FlagAnchor& operator=(FlagAnchor const&) = delete;

   private:
    Kiv_BitSet& flags_;
    Kiv_BitSet::Bit bit_;
    bool before_;
  };

  Kiv_BitSet flags_;
  NboAttrLog::FlowIn flowIn_;

 private:
  friend class NboAttrLog::Demuxer;
  friend class StreamAdapterLink;

  using Link = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  using IndexLink = boost::intrusive::unordered_set_member_hook<>;

  EntityId assignNewEntityId();
  void refuseUnlessExempt(AttributeId id);
  void installFlowOut(Ptr<NboAttrLog::FlowOut> flowOut);

  Ptr<Out> out_;
  EntityId entityId_;
  IndexLink indexed_;  ///< In the demultiplexer's index, while there is an id.
  Ptr<NboAttrLog::FlowOut> flowOut_;
  PtrInterface* parent_;
  SyncMode syncMode_ = SyncMode::unsynced;
  bool publishing_ = false;
  bool isAnnounced_ = false;
  bool isMountRoot_ = false;
  Link mounted_;  ///< In the demultiplexer's list of the adapters it owns.
  Link queued_;   ///< In its queue, while there is a flow-out state.
  StreamAdapterLink* reactorLinks_ = nullptr;
};

/// What a stream reactor knows of its adapter. A caller may hold the reactor longer than the adapter lives, so the
/// adapter's death clears the link, and the reactor then does nothing.
class StreamAdapterLink {
 public:
  explicit StreamAdapterLink(StreamAdapter& adapter) { attach(&adapter); }
  ~StreamAdapterLink() { detach(); }
  StreamAdapterLink(StreamAdapterLink const&) = delete;
  StreamAdapterLink& operator=(StreamAdapterLink const&) = delete;

  /// Null once the adapter is dead.
  StreamAdapter* get() const { return adapter_; }

  /// Works for another adapter from now on, or for none.
  void reset(StreamAdapter* adapter) {
    if (adapter == adapter_) return;
    detach();
    attach(adapter);
  }

 private:
  friend class StreamAdapter;

  void attach(StreamAdapter* adapter);
  void detach();

  StreamAdapter* adapter_ = nullptr;
  StreamAdapterLink* next_ = nullptr;  ///< The adapter's next reactor; there is seldom more than one.
};

}  // namespace Kiv
#pragma GCC visibility pop

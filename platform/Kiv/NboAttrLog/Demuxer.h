// The adapters of one connection: it owns them, hands each incoming record to the right one, and gives those
// that owe something their turns at the output.
#pragma once

#include <Kiv/NboAttrLog/StreamAdapter.h>

#include <boost/intrusive/list.hpp>
#include <boost/intrusive/unordered_set.hpp>
#include <functional>
#include <set>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

class Demuxer {
 public:
  /// Called inside a handler for an exception that must not stop the work on other records or adapters.
  using ErrorSink = std::function<void(std::string const& context)>;

  /// Attaches itself to the two logs.
  Demuxer(Ptr<In> in, Ptr<Out> out, bool external);
  ~Demuxer() { close(); }
  Demuxer(Demuxer const&) = delete;
  Demuxer& operator=(Demuxer const&) = delete;

  /// Takes every adapter off the connection, for good.
  void close();

  /// On an external connection every element has a leading key. Both ends must agree on it.
  bool usesExternalConnection() const { return external_; }

  /// The adapter that a record from the peer means by `wireId`, or null.
  StreamAdapter* adapter(EntityId wireId) {
    if (!lastAddressed_ || lastAddressed_->entityId_ != wireId.mirrored()) lastAddressed_ = find(wireId.mirrored());
    return lastAddressed_;
  }

  /// Hands the record that the input is at, its header read, to its adapter. One for an unknown id is dropped:
  /// its entity has died here while the record was on its way.
  void dispatch(MsgHeader const& header) {
    StreamAdapter* const target = adapter(header.entityId);
    if (!target) return;
    if (header.attributeId == LogAttr::transactionMarker) return dispatchMarker(*target);
    target->handleAttrDeserialization(header.attributeId, {}, unsigned(in_->remaining()), noInput_);
  }

  /// Gives the adapter a state that owes the attributes from `start` on, and a place in the queue. The
  /// transfers of a state that it replaces are aborted.
  void createFlowOut(StreamAdapter& adapter, AttributeId start);

  /// Runs passes, adapter by adapter in turn, while the output has room.
  void resumeFlowOuts(ErrorSink const& report);

  /// Whether a pass could write now. One that wrote nothing waits until `resumeFlowOuts` is called again.
  bool hasRunnableFlowOuts() const { return !runnable_.empty() || earlyReferencesDue_; }
  bool owesNothing() const { return !hasRunnableFlowOuts() && waiting_.empty(); }

  /// Reads the id under which the peer announces an entity, and gives it as this end knows it.
  EntityId nextAnnouncedId(In& in) const;

  /// Whether `existing` came under another id than `id`, so that the peer has deleted it and made a new
  /// child of the same key. With `raise`, that is reported by `NameInUseException`.
  bool checkEphemeralEntityDeletion(Entity const* existing, EntityId id, bool raise) const;

  /// Raises `AttrLogRecordException` when another entity than `present` holds `id` and is still in place: it lies
  /// below a root that the connection publishes or receives. The id of one that has died, or was removed here with
  /// or without the entities below it, may pass to the one announced.
  /// `present` gives that entity; it is asked only when the id is held, since most announcements bring a new one.
  template <class Present>
  void checkAnnouncedIdIsFree(EntityId id, Present present) {
    StreamAdapter const* const holder = find(id);
    Entity const* const held = holder ? holder->kivNotifierEntity() : nullptr;
    if (held && held != present() && isInPlace(*held)) refuseAnnouncedId();
  }

  /// What the record being written calls `target`. That is the null id until the target is announced, and then the
  /// record's attribute is sent again.
  EntityId referenceTo(Entity const& target);

  /// The record being written fits no frame, so none of its references went out to be sent again.
  void recordRefused();

  /// The entity that a reference in a record means. Null, and counted, when it is not on this connection.
  Entity* referencedEntity(EntityId wireId);
  U32 unresolvedReferences() const { return unresolvedReferences_; }

  /// How many more entities this end may announce. Beyond that, children wait until the number is raised.
  void entityIdsLeftIs(U64 count) { entityIdsLeft_ = count; }

 private:
  friend class Kiv::StreamAdapter;

  template <StreamAdapter::Link StreamAdapter::*link>
  using AdapterList =
      boost::intrusive::list<StreamAdapter, boost::intrusive::member_hook<StreamAdapter, StreamAdapter::Link, link>,
                             boost::intrusive::constant_time_size<false>>;

  struct IdOf {
    using type = U64;
    U64 operator()(StreamAdapter const& adapter) const { return adapter.entityId_.number(); }
  };

  /// Each end counts up in steps of two, so half the number fills the buckets evenly.
  struct HalfOf {
    std::size_t operator()(U64 number) const { return std::size_t(number >> 1); }
  };

  /// Chained through the adapters themselves, so that a lookup touches nothing but a bucket and its target.
  using IdIndex = boost::intrusive::unordered_set<
      StreamAdapter,
      boost::intrusive::member_hook<StreamAdapter, StreamAdapter::IndexLink, &StreamAdapter::indexed_>,
      boost::intrusive::key_of_value<IdOf>, boost::intrusive::hash<HalfOf>,
      boost::intrusive::power_2_buckets<true>>;

  static constexpr std::size_t firstBucketCount = 16;

  StreamAdapter* find(EntityId id);
  bool isInPlace(Entity const& entity) const;
  [[noreturn]] static void refuseAnnouncedId();
  void adopt(StreamAdapter& adapter);
  void release(StreamAdapter& adapter);
  void bind(StreamAdapter& adapter, EntityId id);
  void unbind(StreamAdapter& adapter);
  EntityId newEntityId();
  void schedule(StreamAdapter& adapter);
  bool runPass(StreamAdapter& adapter);
  void resendEarlyReferences();
  void dispatchMarker(StreamAdapter& adapter);

  Ptr<In> in_;
  Ptr<In> const noInput_;  ///< Has a reader apply its record, rather than answer it.
  Ptr<Out> out_;
  bool external_;
  AdapterList<&StreamAdapter::mounted_> mounted_;  ///< Holds a reference to each.
  AdapterList<&StreamAdapter::queued_> runnable_;
  AdapterList<&StreamAdapter::queued_> waiting_;
  std::vector<IdIndex::bucket_type> buckets_{firstBucketCount};
  IdIndex byEntityId_{{buckets_.data(), buckets_.size()}};
  StreamAdapter* lastAddressed_ = nullptr;  ///< An entity's records mostly come in runs.
  U64 lastEntityId_ = 0;
  U64 entityIdsLeft_ = U64(1) << 62;
  U32 unresolvedReferences_ = 0;

  /// The entity ids and attributes that went out with a reference to an entity that was not announced, and whether
  /// any entity has been since.
  std::set<std::pair<U64, AttributeId>> earlyReferences_;
  bool earlyReferencesDue_ = false;
  /// The last of them that a record added, and where on the output that record begins.
  struct {
    U64 recordStart = ~U64(0);
    std::pair<U64, AttributeId> reference;
  } lastEarlyReference_;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

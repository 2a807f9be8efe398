// The adapters of one connection: it owns them, hands each incoming record to the right one, and gives those
// that owe something their turns at the output.
#pragma once

#include <Kiv/NboAttrLog/StreamAdapter.h>

#include <boost/intrusive/list.hpp>
#include <functional>
#include <unordered_map>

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
  StreamAdapter* adapter(EntityId wireId);

  /// Hands the record that the input is at, its header read, to its adapter. One for an unknown id is dropped:
  /// its entity has died here while the record was on its way.
  void dispatch(MsgHeader const& header);

  /// Gives the adapter a state that owes the attributes from `start` on, and a place in the queue. The
  /// transfers of a state that it replaces are aborted.
  void createFlowOut(StreamAdapter& adapter, AttributeId start);

  /// Runs passes, adapter by adapter in turn, while the output has room.
  void resumeFlowOuts(ErrorSink const& report);

  /// Whether a pass could write now. One that wrote nothing waits until `resumeFlowOuts` is called again.
  bool hasRunnableFlowOuts() const { return !runnable_.empty(); }
  bool owesNothing() const { return runnable_.empty() && waiting_.empty(); }

  /// Reads the id under which the peer announces an entity, and gives it as this end knows it.
  EntityId nextAnnouncedId(In& in) const;

  /// Whether `existing` came under another id than `id`, so that the peer has deleted it and made a new
  /// child of the same key. With `raise`, that is reported by `NameInUseException`.
  bool checkEphemeralEntityDeletion(Entity const* existing, EntityId id, bool raise) const;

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

  void adopt(StreamAdapter& adapter);
  void release(StreamAdapter& adapter);
  void bind(StreamAdapter& adapter, EntityId id);
  void unbind(StreamAdapter& adapter);
  EntityId newEntityId();
  void schedule(StreamAdapter& adapter);
  bool runPass(StreamAdapter& adapter);
  void dispatchMarker(StreamAdapter& adapter);

  Ptr<In> in_;
  Ptr<Out> out_;
  bool external_;
  AdapterList<&StreamAdapter::mounted_> mounted_;  ///< Holds a reference to each.
  AdapterList<&StreamAdapter::queued_> runnable_;
  AdapterList<&StreamAdapter::queued_> waiting_;
  std::unordered_map<U64, StreamAdapter*> byEntityId_;
  StreamAdapter* lastAddressed_ = nullptr;  ///< An entity's records mostly come in runs.
  U64 lastEntityId_ = 0;
  U64 entityIdsLeft_ = U64(1) << 62;
  U32 unresolvedReferences_ = 0;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop

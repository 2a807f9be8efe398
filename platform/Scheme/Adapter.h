// The stream engine: the adapter of any entity, compiled once and driven by the entity's table.
//
// A change reaches a writer, which sends the attribute's present state at once or, without room, marks it in the
// flow-out state. Passes later send what is marked, in id order, and pause inside long strings and collections.
// A resent collection stands between a begin and an end marker; the receiver marks its members at the first and
// removes at the second those that were not sent again. The reader applies a record through the entity's own
// setter, with the `active` flag set so that the writer does not send it back.
//
// Stream.inc gives each entity a class derived from this one, with a name for each attribute's operations.
#pragma once

#include <Kiv/NboAttrLog/Demuxer.h>
#include <Scheme/DirtyState.h>

#pragma GCC visibility push(default)
namespace Kiv::Scheme {

class ConstructorArgs;

class Adapter : public StreamAdapter {
 public:
  /// The descriptor entry: attaches `child` to the adapter that its parent has on `out`, and announces it.
  static void childAttrLogIs(KivType const* type, char const* attrName, Ptr<PtrInterface> const& child,
                             Ptr<Out> const& out);

  /// Serves another entity of the same type from now on, or none.
  void notifierIs(Ptr<PtrInterface const> const& entity);
  Entity* kivNotifierEntity() const final { return reactor_->kivNotifierEntity(); }

  bool isWeakReference() const { return weak_; }
  void isWeakReferenceIs(bool weak) override;
  void hasNotificationActiveIs(bool active) override;
  void kivDoZombieReactors(bool zombie) override;
  void doRemountSelf(Ptr<Out> const& out) override;
  void doSerializeOrphan() override;
  void kivInstantiateSerialize() override;

  void doNotification(AttributeId id, void const* key) override;
  void oweAgain(AttributeId id) override;
  AttributeId handleAttrFlowOut(AttributeId start) override;
  void freeResyncState(Ptr<NboAttrLog::FlowOut> const& flowOut) override;

  void handleAttrDeserialization(AttributeId id, DeserializationOptions options, unsigned size,
                                 Ptr<In> const& in) override;
  void handleAttrTransaction(AttributeId id, AttrTransactionType type, unsigned n) override;
  void syncModeIs(SyncMode mode) override;

 protected:
  using ReactorFactory = Ptr<NotifieeConst> (*)(StreamAdapter& adapter);

  Adapter(Table const& table, ReactorFactory newReactor, Kiv_BitSet flags, Ptr<PtrInterface const> const& entity,
          Ptr<Out> const& out, PtrInterface* parent);
  ~Adapter() override;

  Row const& row(AttributeId id) const { return *table_.row(id); }

  /// Raises "null ValidPtr" without an entity or a connection.
  void requireMounted() const;

  /// The writer of a member or a child. `content` is the raw value, or the child as an `Entity`; null
  /// means removed. Returns whether the record went out.
  bool write(Row const& row, void const* key, void const* content);

  /// These two return whether nothing of the attribute is left to send.
  bool serializeText(Row const& row);
  bool serializeCollection(Row const& row);

  /// Finds or makes the child's adapter on this output, and announces it.
  Ptr<StreamAdapter> attachChild(Row const& row, Kiv_BitSet flags, Entity& child, unsigned n, PtrInterface* parent);

 private:
  /// The child that the record being applied announces.
  struct Announcement {
    Row const& row;
    void const* key;
    EntityId id;
    In& in;
  };

  /// The record that is being read.
  struct Reading {
    In& in;
    bool applying;
    std::size_t keyEnd = 0;  ///< Where an envelope says that the entity id stands; 0 if right behind the key.
  };

  DirtyState* state() const { return static_cast<DirtyState*>(flowOut().get()); }

  // AdapterWriter.cpp
  bool muted(Row const& row) const;
  bool receiving(Row const& row) const;
  void refuseIfReadOnly(Row const& row);
  bool takeOutput(Row const& row);
  bool mayWriteNow(Row const& row);
  void markDirty(Row const& row, void const* key);
  void const* contentOf(Row const& row, void const* key) const;
  static void const* contentOf(Row const& row, Member const& member);
  void writePresentState(Row const& row, void const* key);
  void writeValue(Row const& row);
  bool sendOrMark(Row const& row, void const* key, auto send);
  bool writeRecord(AttributeId id, std::optional<U32> plainSize, auto writeBody, auto refused);
  /// Of the member under `key`, or of the single child.
  bool writeRemoval(Row const& row, void const* key);

  // AdapterResend.cpp
  AttributeId runPass(DirtyState& state, std::size_t position);
  bool resend(DirtyState& state, Row const& row);
  bool walk(DirtyState& state, Row const& row);
  void endWalk(DirtyState& state, Row const& row);
  bool drain(DirtyState& state, Row const& row);

  // AdapterChildren.cpp
  Kiv_BitSet childFlags() const;
  Entity* childOf(Row const& row, void const* key) const;
  std::vector<Ptr<Entity>> childrenOf(Row const& row) const;
  bool announceChild(Row const& row, void const* key, Entity& child);
  void bindAnnouncedChild(Row const& row, void const* key, Entity& child);
  void readChild(Row const& row, Reading const& record);
  void applyChild(Announcement const& announced, ConstructorArgs const& args, Entity& entity);
  bool isSuperseded(Announcement const& announced, ConstructorArgs const& args) const;

  // AdapterReader.cpp
  AttributeId openEnvelope(AttributeId id, Reading& record) const;
  void readValue(Row const& row, Reading const& record);
  void readText(Row const& row, Reading const& record);
  void readElement(Row const& row, Reading const& record);
  void readRemoval(Row const& row, Reading const& record);
  void store(Row const& row, void const* key, void const* value) const;
  void tellParent() const;

  // AdapterSweep.cpp
  void runTransactionPass();
  void bindResend(AttributeId id, bool ofCollection);
  void markMembers(Row const& row);
  void sweepMembers(Row const& row);
  bool isUnconfirmed(Row const& row, Member const& member) const;

  Table const& table_;
  Ptr<NotifieeConst> reactor_;
  Ptr<Entity> heldEntity_;  ///< Empty in a weak adapter.
  Announcement const* announced_ = nullptr;
  bool weak_;
  bool inTransactionPass_ = false;
  AttributeId standInBinding_ = 0;  ///< The collection that a sync mode bound, until the peer's marker names one.
};

/// The reactor through which an adapter hears of its entity's changes. The adapter owns it, and unbinds it
/// before it goes. One that is held past the adapter's death does nothing.
template <class Reactor>
class StreamReactor final : public Reactor {
 public:
  explicit StreamReactor(StreamAdapter& adapter) : adapter_(adapter) {
    this->feedsStream_ = true;
    this->isWeakReferenceIs(true);
    this->isRegisteredNotifieeIs(true);
  }

  static Ptr<PtrInterface::NotifieeConst> KivNboAttrLogSaAdapter_Is(StreamAdapter& adapter) {
    return allocate<StreamReactor>(adapter);
  }

  PtrInterface* kivReactor() const override { return adapter_.get(); }
  void kivReactorAdapterIs(StreamAdapter* adapter) { adapter_.reset(adapter); }

  void onNotificationException() override {
    if (StreamAdapter* const adapter = adapter_.get()) adapter->onNotificationException();
  }

  void onZeroReferences() override {
    StreamAdapter* const adapter = adapter_.get();
    if (!adapter) return this->hasNotificationActiveIs(false);
    Handle const keepAlive(adapter);
    adapter->onZeroReferences();
    adapter->hasNotificationActiveIs(false);
  }

 private:
  void kivOnAttribute(AttributeId id, void const* key) override {
    if (StreamAdapter* const adapter = adapter_.get()) adapter->doNotification(id, key);
  }

  void kivOnUnbound() override {
    if (StreamAdapter* const adapter = adapter_.get()) adapter->onZeroReferences();
  }

  StreamAdapterLink adapter_;
};

/// The classes that an entity's adapter and flow-out state derive from: those of its base entity, if it has any.
template <class Base>
struct StreamBases {
  using Adapter = typename Base::KivNboAttrLogSa;
  using FlowOut = typename Adapter::FlowOut;
};

template <class Base>
requires std::is_same_v<typename Base::KivNboAttrLogSa, StreamAdapter>
struct StreamBases<Base> {
  using Adapter = Scheme::Adapter;
  using FlowOut = DirtyState;
};

}  // namespace Kiv::Scheme
#pragma GCC visibility pop

/// Defines what Stream.inc and Members.inc only declare, inside the entity's namespace.
#define KIV_DEFINE_STREAM(Class)                                                                                 \
  Class::KivNboAttrLogSa::KivNboAttrLogSa(Kiv::Kiv_BitSet flags, Kiv::Ptr<Class> const& entity, unsigned,        \
                                          Kiv::Ptr<Out> const& out, Kiv::PtrInterface* parent)                   \
      : KivNboAttrLogSa(kivTable, KivNboAttrLogSaAdapter_::KivNboAttrLogSaAdapter_Is, flags, entity, out,        \
                        parent) {}                                                                               \
  Kiv::Ptr<Kiv::StreamAdapter> Class::kivNewNboAttrLogSa(                                                        \
      Kiv::Kiv_BitSet flags, unsigned n, Kiv::Ptr<Kiv::NboAttrLog::Out> const& out, Kiv::PtrInterface* parent) { \
    return KivNboAttrLogSa::KivNboAttrLogSaIs(flags, this, n, out, parent);                                      \
  }                                                                                                              \
  static_assert(std::is_base_of_v<Kiv::Scheme::Adapter, Class::KivNboAttrLogSa>)

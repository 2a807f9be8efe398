// The base of all entities: objects with attributes, a place under a parent, reactors and streams.
// An entity is made by `allocate` or a factory and lives as long as a handle to it does.
#pragma once

#include <Kiv/Collection.h>
#include <Kiv/Notifiee.h>
#include <Kiv/Type.h>

#include <vector>

#pragma GCC visibility push(default)
namespace Kiv {

class StreamAdapter;

class Entity : public Member {
 public:
  using KivNboAttrLogSa = StreamAdapter;

  static KivType const _kivType;
  KivType const* fwkType() const override { return &_kivType; }

  /// Empty for an entity that is known by its key.
  virtual Name name() const { return {}; }

  /// Replaces the name, if the entity has one, and tells nobody.
  virtual void nameIsFromBackup(Name) noexcept {}

  /// The path from the topmost parent, as in "/bgp/default/neighborConfig[10.0.0.1]".
  Name fullName() const;

  /// Empty once the entity was removed, or its parent has died.
  Ptr<Entity> parent() const { return parent_ ? parent_->entity : nullptr; }

  /// Raises `RangeException` for a parent that is this entity or lies below it.
  void parentIs(Ptr<Entity> const& parent);

  /// The parent's attribute that holds, or held, this entity.
  AttributeId parentAttrId() const { return parentAttrId_; }
  void parentAttrIdIs(AttributeId id) { parentAttrId_ = id; }
  String parentAttrName() const;

  /// All children, in the order of their attributes.
  std::vector<Ptr<Entity>> children() const;

  /// The child whose full name ends in "/" and `childName`, or none.
  Ptr<Entity> entity(String const& childName) const;

  /// What the last step of `fullName` calls this entity.
  String relativeName() const;

  NotifieeList& notifieeList() const { return reactors_; }

  /// Has the reactors hear of a change. While the entity is dying, their exceptions are dropped.
  void kivNotify(U8 depth, NotifieeList::Visitor visitor, void const* argument) const;

  virtual bool kivHasAttrLogInterface() const { return false; }

  /// The entity's stream adapter on `out`, made if there is none. The connection owns it.
  /// `parent` must outlive the adapter; it hears `kivRecordArrivedIs`. `n` goes on to the adapter's constructor,
  /// which has no use for it.
  Ptr<StreamAdapter> kivNboAttrLogSaIs(Kiv_BitSet flags, unsigned n, Ptr<NboAttrLog::Out> const& out,
                                       PtrInterface* parent);
  Ptr<StreamAdapter> kivNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) const;

  /// Takes the adapter on `out` off its connection, with those of the children, and returns it.
  Ptr<StreamAdapter> kivNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const& out);

  /// Takes the entity, and those below it, off each connection that it reached through its parent; a connection
  /// whose root it is keeps it. A child does this as it leaves its parent, on the thread that removes it, so that
  /// the last handle may then go on any thread.
  void kivNboAttrLogSaDelAsChild();

  /// Tells the reactors that the last handle has gone.
  void zeroReferencesIs(bool);

 protected:
  Entity() = default;
  ~Entity() override;

  virtual Ptr<StreamAdapter> kivNewNboAttrLogSa(Kiv_BitSet flags, unsigned n, Ptr<NboAttrLog::Out> const& out,
                                                PtrInterface* parent);

  /// Runs as the entity dies, while it is still whole, so that hooks may look at it.
  virtual void kivRemoveChildren() {}

  void maybeDelete() const override;

 private:
  /// What children know of their parent; it outlives the parent and then reads null.
  struct Anchor : PtrInterface {
    explicit Anchor(Entity* target) : entity(target) {}
    Entity* entity;
  };

  mutable NotifieeList reactors_;
  Ptr<Anchor> parent_;
  Ptr<Anchor> anchor_;
  AttributeId parentAttrId_ = 0;
  bool dying_ = false;
};

/// An entity that is made from a name, which is also its key in a directory.
class NamedEntity : public Entity {
 public:
  Name name() const override { return name_; }
  void nameIsFromBackup(Name name) noexcept override { name_ = std::move(name); }
  Name const& kivKey() const { return name_; }

 protected:
  explicit NamedEntity(Name name) : name_(std::move(name)) {}

 private:
  Name name_;
};

/// Writes the entity's type and full name.
std::ostream& operator<<(std::ostream& stream, Entity const* entity);

}  // namespace Kiv
#pragma GCC visibility pop

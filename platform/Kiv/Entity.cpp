/*
 * Carries out what all entities share: their end, the notification of reactors, their place below
 * a parent, and the search for their stream adapters. A child refers to its parent through the
 * parent's anchor, which is cleared when the parent ends, so it does not keep the parent alive.
 * Names are built by climbing through the parents, and children are found by going through the
 * attribute rows of the type. Stream adapters are found among the reactors, by their connection.
 */
#include <Kiv/Entity.h>
#include <Kiv/GenericIf.h>
#include <Kiv/NboAttrLog/StreamAdapter.h>

#include <ostream>

namespace Kiv {

namespace {

/// A key's display form if it has one, else its text form without quotes.
std::string displayed(GenericIf const& key) {
  if (key.type()->isA(*typeOf<String>())) return key.as<String>().stdString();
  if (key.type()->attr("toStrep")) return key.call("toStrep")->as<String>().stdString();
  return key.strRep().stdString();
}

}  // namespace

Entity::~Entity() {
  // Only a constructor that throws gets here with either still set.
  reactors_.deleteAll();
  if (anchor_) anchor_->entity = nullptr;
}

void Entity::maybeDelete() const {
  auto& self = const_cast<Entity&>(*this);
  // Notifying takes and drops a handle, which brings the count back to zero; the pin keeps that
  // from starting a second deletion.
  pinnedIs(true);
  // From here on `kivNotify` swallows what a reactor throws, so that the deletion is not cut
  // short.
  self.dying_ = true;
  self.zeroReferencesIs(true);
  // The children stay if a reactor has taken a handle. The count is tested again below, because
  // removing children can also leave one.
  if (references() == 0) self.kivRemoveChildren();
  if (references() != 0) {
    // A hook has kept a handle.
    self.dying_ = false;
    // Lets the next drop to zero start over.
    pinnedIs(false);
    return;
  }
  reactors_.deleteAll();
  // Children that still hold the anchor have no parent from now on.
  if (anchor_) anchor_->entity = nullptr;
  PtrInterface::maybeDelete();
}

void Entity::zeroReferencesIs(bool) {
  kivNotify(
      NotifieeConst::kivDepth, [](NotifieeConst& reactor, void const*) { reactor.onZeroReferences(); }, nullptr);
}

void Entity::kivNotify(U8 depth, NotifieeList::Visitor visitor, void const* argument) const {
  // A reactor may drop the last other handle while the list is being visited.
  Handle const keepAlive(this);
  try {
    reactors_.doVisit(depth, visitor, argument);
  } catch (...) {
    if (!dying_) throw;
  }
}

// The walk starts at the new parent itself, so an entity cannot become its own parent either, and
// it ends before anything is changed. The anchor is made for the first child and shared by later
// ones. Null detaches the entity.
void Entity::parentIs(Ptr<Entity> const& newParent) {
  for (Ptr<Entity> above = newParent; above; above = above->parent()) {
    if (above.get() == this) throwRangeException("an entity cannot be its own ancestor");
  }
  if (newParent && !newParent->anchor_) newParent->anchor_ = allocate<Anchor>(newParent.get());
  parent_ = newParent ? newParent->anchor_ : nullptr;
}

String Entity::parentAttrName() const {
  Ptr<Entity> const holder = parent();
  KivAttr const* const attr = holder ? holder->fwkType()->attr(parentAttrId_) : nullptr;
  return attr ? attr->name : "";
}

// Without a name of its own, an entity goes by the parent's attribute and its first constructor
// argument: in `port`, with an `index` of 7, it is `port[7]`. An argument called `name` adds
// nothing.
String Entity::relativeName() const {
  if (!name().empty()) return name();
  std::string step = parentAttrName().stdString();
  if (KivArg const* const key = fwkType()->ctorArgs; key && key->name != std::string_view("name")) {
    step += '[' + displayed(*generic(Ptr<Entity const>(this))->attribute(key->name)) + ']';
  }
  return step;
}

// An entity `a` without a parent gives `/a`, and its child `b` gives `/a/b`.
Name Entity::fullName() const {
  Ptr<Entity> const holder = parent();
  return (holder ? holder->fullName().stdString() : "") + '/' + relativeName().stdString();
}

std::vector<Ptr<Entity>> Entity::children() const {
  std::vector<Ptr<Entity>> found;
  Generic const self = generic(Ptr<Entity const>(this));
  for (KivAttr const& attr : fwkType()->rows()) {
    // Attributes that only refer to entities are passed over, so the result holds what this entity
    // owns.
    if (!attr.instantiates()) continue;
    if (attr.isCollection()) {
      for (auto it = self->iterator(attr); it; ++it) found.push_back(it.value()->as<Ptr<Entity>>());
    } else if (Generic const child = self->attribute(attr)) {
      found.push_back(child->as<Ptr<Entity>>());
    }
  }
  return found;
}

// Builds the relative name of one child after another, so the cost grows with their number. The
// first match wins.
Ptr<Entity> Entity::entity(String const& childName) const {
  for (Ptr<Entity> const& child : children()) {
    if (child->relativeName() == childName) return child;
  }
  return nullptr;
}

Ptr<StreamAdapter> Entity::kivNboAttrLogSa(Ptr<NboAttrLog::Out const> const& out) const {
  auto const adapterOf = [](NotifieeConst const& reactor) {
    return static_cast<StreamAdapter*>(reactor.kivReactor());
  };
  NotifieeConst const* const found = reactors_.findStreamReactor([&](NotifieeConst const& reactor) {
    // Without the test of `out`, null would match an adapter that has left its connection.
    return out && adapterOf(reactor) && adapterOf(reactor)->nboAttrLogOut() == out;
  });
  return found ? adapterOf(*found) : nullptr;
}

// Keeps to one adapter per connection: if there is one, the flags, `n` and `parent` have no
// effect.
Ptr<StreamAdapter> Entity::kivNboAttrLogSaIs(Kiv_BitSet flags, unsigned n, Ptr<NboAttrLog::Out> const& out,
                                             PtrInterface* parent) {
  valid(out);
  if (Ptr<StreamAdapter> existing = kivNboAttrLogSa(out)) return existing;
  return kivNewNboAttrLogSa(flags, n, out, parent);
}

// Types that can be streamed override this.
Ptr<StreamAdapter> Entity::kivNewNboAttrLogSa(Kiv_BitSet, unsigned, Ptr<NboAttrLog::Out> const&, PtrInterface*) {
  throwInternalException(std::string(fwkType()->name) + " cannot be streamed");
}

Ptr<StreamAdapter> Entity::kivNboAttrLogSaDel(Ptr<NboAttrLog::Out const> const& out) {
  // The handle keeps the adapter alive through the unmounting and on to the caller.
  Ptr<StreamAdapter> adapter = kivNboAttrLogSa(out);
  if (adapter) adapter->doRemountSelf(nullptr);
  return adapter;
}

void Entity::kivNboAttrLogSaDelAsChild() {
  auto const adapterOf = [](NotifieeConst const& reactor) {
    return static_cast<StreamAdapter*>(reactor.kivReactor());
  };
  // Each one found leaves its connection, and so is not found again.
  while (NotifieeConst const* const found = reactors_.findStreamReactor([&](NotifieeConst const& reactor) {
    StreamAdapter const* const adapter = adapterOf(reactor);
    // Mount roots stay mounted; only adapters mounted below another one are taken off.
    return adapter && adapter->demuxer() && !adapter->isMountRoot();
  })) {
    Ptr<StreamAdapter> const adapter = adapterOf(*found);
    adapter->doRemountSelf(nullptr);
  }
}

std::ostream& operator<<(std::ostream& stream, Entity const* entity) {
  // The text operation expects the address of a handle, not of an entity. Null prints as `None`.
  Ptr<Entity const> const handle = entity;
  return stream << Entity::_kivType.valueOps->text(&handle);
}

}  // namespace Kiv

#include <Kiv/Describe.h>
#include <Kiv/EntityType.h>

#include <algorithm>

namespace Kiv {

namespace {

constexpr auto attrs = entityAttrs(&Entity::_kivType);

Generic operateOnChildren(Entity& self, bool flag, AttributeOp const& op, void const* name) {
  switch (op.kind) {
    case AttributeOp::get: return generic(self.entity(rawAs<String>(name)), flag);
    case AttributeOp::has: return generic(bool(self.entity(rawAs<String>(name))));
    case AttributeOp::count: return generic(U32(self.children().size()));
  }
  GenericIfImpl::throwOpNotSupportedException(op);
}

/// Whether the entity lies in its parent's collection or single-child slot, which makes it that parent's child.
bool isHeld(Entity const& entity) {
  if (entity.isInCollection()) return true;
  Ptr<Entity> const holder = entity.parent();
  KivAttr const* const attr = holder ? holder->fwkType()->attr(entity.parentAttrId()) : nullptr;
  if (!attr || !attr->instantiates() || attr->isCollection()) return false;
  Generic const child = generic(holder)->attribute(*attr);
  return child && child->as<Ptr<Entity>>().get() == &entity;
}

/// Only an entity that nothing holds may be given another parent by name; its holder would keep it otherwise.
void setParent(Entity& self, Ptr<Entity> const& newParent) {
  if (newParent != self.parent() && isHeld(self)) {
    throwRangeException(self.fullName().stdString() + " is held by " + self.parentAttrName().stdString() +
                        " of its parent; remove it there before it gets another parent");
  }
  self.parentIs(newParent);
}

Generic attributeOp(void* object, bool flag, AttributeOp const& op, void* key, void* value, bool* notHandled) {
  auto& self = *static_cast<Entity*>(object);
  if (!op.attr || !Entity::_kivType.attr(op.attr->id)) {
    *notHandled = true;
    return nullptr;
  }
  if (op.attr->id == EntityAttr::entity) return operateOnChildren(self, flag, op, key);
  if (op.attr->id == EntityAttr::parent && op.kind == AttributeOp::set) {
    setParent(self, dynamicCast<Entity>(rawAs<Handle>(value)));
    return nullptr;
  }
  if (op.kind != AttributeOp::get) GenericIfImpl::throwOpNotSupportedException(op);
  switch (op.attr->id) {
    case EntityAttr::name: return generic(self.name());
    case EntityAttr::fullName: return generic(self.fullName());
    case EntityAttr::parent: return generic(self.parent(), flag);
    default: return generic(self.parentAttrName());
  }
}

/// A walk over `entity` goes through the children as they were at its start, kept last to first.
using Remaining = std::vector<Ptr<Entity>>;

Remaining& remaining(GenericIterator const& it) { return *static_cast<Remaining*>(it.state); }

Ptr<Entity> const& current(GenericIterator const& it) {
  if (remaining(it).empty()) throwRangeException("the iterator is at its end");
  return remaining(it).back();
}

void advance(GenericIterator const& it) {
  if (!remaining(it).empty()) remaining(it).pop_back();
}

constexpr IteratorVTable childIteration = {
    .iterObj = [](GenericIterator const& it) { return generic(current(it), it.flag); },
    .iterKey = [](GenericIterator const& it) { return generic(current(it)->relativeName()); },
    .iterNonnull = [](GenericIterator const& it) { return !remaining(it).empty(); },
    .iterInc = advance,
    .iterDel = [](GenericIterator const& it) { delete static_cast<Remaining*>(it.state); },
};

void* iteratorKey(void* object, KivAttr const* attr, void* name, IteratorVTable const** table) {
  if (attr->id != EntityAttr::entity) return nullptr;
  Remaining children = static_cast<Entity*>(object)->children();
  std::reverse(children.begin(), children.end());
  while (name && !children.empty() && children.back()->relativeName() != rawAs<String>(name)) children.pop_back();
  *table = &childIteration;
  return new Remaining(std::move(children));
}

}  // namespace

constinit KivType const Entity::_kivType = [] {
  KivType type = describeObject<Entity>("Kiv::Entity", &PtrInterface::_kivType);
  type.attrs = attrs.data();
  type.attrCount = attrs.size();
  type.flags = TypeFlags::entity;
  type.genericIfAttributeOp = attributeOp;
  type.genericIfIteratorKey = iteratorKey;
  type.genericIfIterator = [](void* object, KivAttr const* attr, IteratorVTable const** table) {
    return iteratorKey(object, attr, nullptr, table);
  };
  return type;
}();

}  // namespace Kiv

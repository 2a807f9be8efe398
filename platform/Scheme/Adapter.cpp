// The life cycle of an adapter.
#include <Scheme/Adapter.h>
#include <Scheme/ConstructorArgs.h>

namespace Kiv::Scheme {

using NboAttrLog::PayloadSection;
using NboAttrLog::TransactToken;

// Ties an adapter to one entity and one output, and takes it through binding, pausing, remounting
// and announcement. The constructor needs the reactor and `weak_` in place before `notifierIs`,
// which uses both. From then on the reactor follows the entity, while `heldEntity_` decides
// whether the adapter also keeps it alive.
Adapter::Adapter(Table const& table, ReactorFactory newReactor, Kiv_BitSet flags,
                 Ptr<PtrInterface const> const& entity, Ptr<Out> const& out, PtrInterface* parent)
    : StreamAdapter(flags, out, parent),
      table_(table),
      reactor_(newReactor(*this)),
      weak_(flags.has(Kiv_BitSet::weakReference)) {
  notifierIs(entity);
  runTransactionPass();
}

Adapter::~Adapter() {
  releaseReactorLinks();
  reactor_->notifierIs(nullptr);
}

// Applying the unchanged `weak_` again makes `heldEntity_` follow the switch; otherwise a strong
// adapter would go on holding the former entity.
void Adapter::notifierIs(Ptr<PtrInterface const> const& entity) {
  reactor_->notifierIs(entity);
  isWeakReferenceIs(weak_);
}

void Adapter::isWeakReferenceIs(bool weak) {
  // Letting go may be the death of the entity, which takes the adapter off its connection.
  Handle const keepAlive(this);
  weak_ = weak;
  heldEntity_ = weak ? nullptr : kivNotifierEntity();
}

void Adapter::hasNotificationActiveIs(bool active) {
  if (active == hasNotificationActive()) return;
  StreamAdapter::hasNotificationActiveIs(active);
  reactor_->hasNotificationActiveIs(active);
}

void Adapter::kivDoZombieReactors(bool zombie) {
  if (zombie == kivMarkedForDeletion()) return;
  if (kivNotifierEntity()) {
    // Revival switches only the reactor on again.
    if (zombie) hasNotificationActiveIs(false);
    // Also needed for a second deletion: after a revival the adapter itself is still inactive, so
    // the call above returns early and only this one stops the reactor.
    reactor_->hasNotificationActiveIs(!zombie);
  }
  reactor_->kivMarkedForDeletionIs(zombie);
  kivMarkedForDeletionIs(zombie);
}

void Adapter::requireMounted() const {
  if (!kivNotifierEntity() || !demuxer()) throwNullValidPtr();
}

// Only this adapter moves to `out`. Adapters below it are unmounted, level by level, except mount
// roots.
void Adapter::doRemountSelf(Ptr<Out> const& out) {
  Handle const keepAlive(this);
  // Kept because the children's adapters are looked up by the output they were attached to, which
  // the base call replaces.
  Ptr<Out> const former = nboAttrLogOut();
  StreamAdapter::doRemountSelf(out);
  for (Row const& row : table_.rows) {
    for (Ptr<Entity> const& child : childrenOf(row)) {
      Ptr<StreamAdapter> const below = child->kivNboAttrLogSa(former);
      if (below && !below->isMountRoot()) below->doRemountSelf(nullptr);
    }
  }
}

void Adapter::doSerializeOrphan() {
  requireMounted();
  Out& out = *nboAttrLogOut();
  // Taken before the first write, so that failing to get an id leaves no record begun.
  EntityId const id = doAssignEntityId();
  {
    FlagAnchor const announcing(*this, Kiv_BitSet::announcing);
    out.nextHeaderIs({NboAttrLog::orphanEntityId, NboAttrLog::LogAttr::orphan});
    out << TransactToken::begin;
    out.currentPayloadSectionIs(PayloadSection::types);
    // Runs from the most derived type up to, but not including, `Entity`.
    for (KivType const* type = table_.type; type != &Entity::_kivType; type = type->base) {
      out << NboAttrLog::TypeId{type->name};
    }
    out.currentPayloadSectionIs(PayloadSection::constructorArgs);
    ConstructorArgs::write(table_, kivNotifierEntity(), out);
    out.currentPayloadSectionIs(PayloadSection::entityId);
    out << id << TransactToken::commit;
  }
  // Reached only after the commit, so an exception while writing leaves the entity unannounced.
  markAnnounced();
  markMountRoot();
  becomePublisher();
  doThis();
}

void Adapter::kivInstantiateSerialize() {
  for (Row const& row : table_.rows) {
    if (row.kind == Kind::children) serializeCollection(row);
    if (row.kind == Kind::child) writePresentState(row, nullptr);
  }
}

}  // namespace Kiv::Scheme

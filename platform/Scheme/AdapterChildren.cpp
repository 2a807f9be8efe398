// Child entities on the stream. The parent's adapter only announces a child, by its constructor arguments and
// an entity id; the child's own adapter on the same output then sends its attributes under that id.
#include <Scheme/Adapter.h>
#include <Scheme/ConstructorArgs.h>

namespace Kiv::Scheme {

using NboAttrLog::TransactToken;

namespace {
constexpr int attachmentTries = 3;
}

Kiv_BitSet Adapter::childFlags() const { return flags_ & inheritedFlagsMask() & Kiv_BitSet::notificationBitMask(); }

Entity* Adapter::childOf(Row const& row, void const* key) const {
  Entity const* const entity = kivNotifierEntity();
  if (row.kind == Kind::children) return static_cast<Entity*>(row.collection(entity).find(*row.members, key));
  return static_cast<Entity*>(static_cast<Handle const*>(row.field(entity))->object());
}

std::vector<Ptr<Entity>> Adapter::childrenOf(Row const& row) const {
  std::vector<Ptr<Entity>> children;
  if (!kivNotifierEntity()) return children;
  if (row.kind == Kind::child && childOf(row, nullptr)) children.push_back(childOf(row, nullptr));
  if (row.kind != Kind::children) return children;
  for (Cursor it = row.collection(kivNotifierEntity()).first(*row.members); it; it.advance()) {
    children.push_back(static_cast<Entity*>(it.member()));
  }
  return children;
}

void Adapter::childAttrLogIs(KivType const* type, char const* attrName, Ptr<PtrInterface> const& object,
                             Ptr<Out> const& out) {
  KivAttr const* const attr = type->attr(std::string_view(attrName));
  Ptr<Entity> const child = dynamicCast<Entity>(object);
  if (!attr || !attr->instantiates() || !child || !child->fwkType()->isA(*attr->valueType)) return;
  Ptr<Entity> const parent = child->parent();
  if (!parent || !parent->fwkType()->isA(*type)) return;
  Ptr<Adapter> const adapter = dynamicCast<Adapter>(parent->kivNboAttrLogSa(out));
  if (!adapter || !adapter->demuxer()) return;
  Row const& row = adapter->row(attr->id);
  doFixChildFlags(*adapter->attachChild(row, adapter->childFlags(), *child, 1, adapter->parent()));
}

Ptr<StreamAdapter> Adapter::attachChild(Row const& row, Kiv_BitSet flags, Entity& child, unsigned n,
                                        PtrInterface* parent) {
  requireMounted();
  Ptr<Out> const& out = nboAttrLogOut();
  Ptr<StreamAdapter> const adapter = child.kivNboAttrLogSaIs(flags, n, out, parent);
  constexpr U32 handedDown = Kiv_BitSet::notificationBitMask();
  adapter->flagsIs({(adapter->flags().word & ~handedDown) | (flags.word & handedDown)});
  shareRoleWith(*adapter);

  // An id alone does not tell: the first change takes one, although the peer then drops its record.
  bool const isNew = !adapter->isAnnounced();
  try {
    if (isNew) adapter->kivOnInit();
    FlagAnchor const announcing(*adapter, Kiv_BitSet::announcing);
    EntityId const childId = adapter->doAssignEntityId();
    out->nextHeaderIs(
        {.entityId = doAssignEntityId(), .attributeId = row.id(), .auxiliary = NboAttrLog::childAnnouncement});
    *out << TransactToken::begin;
    ConstructorArgs::write(*row.childTable, &child, *out);
    *out << childId << TransactToken::commit;
    adapter->markAnnounced();
  } catch (...) {
    // Its records would go to an id that the peer has never heard of.
    if (isNew) adapter->doRemountSelf(nullptr);
    throw;
  }
  return adapter;
}

/// Returns false when the child has to wait for an entity id. A child whose announcement fits no frame is left out.
bool Adapter::announceChild(Row const& row, void const* key, Entity& child) {
  Ptr<StreamAdapter> adapter;
  for (int triesLeft = attachmentTries; !adapter;) {
    try {
      Expect const scope(Expect::failedAttachment);
      adapter = attachChild(row, childFlags(), child, 1, parent());
    } catch (EntityIdUnavailableException const&) {
      markDirty(row, key);
      state()->kivDataBitsIs(state()->kivDataBits() | DirtyState::retry);
      return false;
    } catch (AttrLogRecordException const&) {
      if (--triesLeft > 0) continue;
      // It will never fit a frame, and a child that stayed owed would hold up all that comes behind it. So it stays
      // unannounced, and the connection's owner hears of it once. What the peer may still hold under that key, a
      // single child or a member whose removal was marked together with this announcement, goes rather than stays.
      if (!state()) demuxer()->createFlowOut(*this, DirtyState::pastLastAttribute);
      state()->refuse();
      writeRemoval(row, key);
      return true;
    }
  }
  doFixChildFlags(*adapter);
  if (syncMode() == SyncMode::resyncing || flags_.has(Kiv_BitSet::handlingScheduledFlowOut) ||
      demuxer()->usesExternalConnection()) {
    adapter->doThis();
  }
  return true;
}

void Adapter::readChild(Row const& row, Reading const& record) {
  // Hooks run between the steps, and may drop the entity or the connection.
  Ptr<Entity> const entity = kivNotifierEntity();
  Handle const keepInput(&record.in);
  U32 const unresolvedBefore = demuxer()->unresolvedReferences();
  ConstructorArgs const args(*row.childTable, record.in);
  for (Argument const& argument : row.childTable->constructorArgs) {
    if (argument.type->isObject()) tellParent();
  }
  if (record.keyEnd != 0) {
    if (record.keyEnd < record.in.position()) throw AttrLogRecordException("an envelope ends inside its key");
    record.in.positionIs(record.keyEnd);
  }
  // The child cannot be made from an entity that this end does not have.
  if (!demuxer() || demuxer()->unresolvedReferences() != unresolvedBefore) return;

  void const* const key = row.isCollection() ? args.raw()[0] : nullptr;
  if (!record.applying) return writePresentState(row, key);

  Announcement const announced{row, key, demuxer()->nextAnnouncedId(record.in), record.in};
  if (announced.id == entityId()) throw AttrLogRecordException("a child is announced under its parent's id");
  // Before anything is replaced, so that a refused announcement changes nothing.
  demuxer()->checkAnnouncedIdIsFree(announced.id,
                                    [&] { return kivNotifierEntity() ? childOf(row, key) : nullptr; });
  announced_ = &announced;
  ScopeExit const done([this] { announced_ = nullptr; });
  applyChild(announced, args, *entity);
}

/// The writer binds the child as soon as it hears of it, before any other hook can change it.
void Adapter::applyChild(Announcement const& announced, ConstructorArgs const& args, Entity& entity) {
  Row const& row = announced.row;
  FirstError error;
  auto const asThePeer = [&](auto change) {
    flags_.isActiveIs(true);
    error.attempt(change);
  };
  auto const instantiate = [&] { row.call(&entity, args.raw(), false); };
  // Nobody is notified of a child that is there already, and then `active` is still set.
  auto const childWasThere = [&] { return flags_.has(Kiv_BitSet::active); };

  if (row.kind == Kind::child) asThePeer(instantiate);
  if (childWasThere() && isSuperseded(announced, args)) {
    asThePeer([&] { row.remove(&entity, announced.key); });
    asThePeer(instantiate);
  } else if (row.kind == Kind::children) {
    asThePeer(instantiate);
  }
  if (childWasThere()) writePresentState(row, announced.key);

  if (row.kind == Kind::children && kivNotifierEntity()) {
    if (Entity const* const child = childOf(row, announced.key)) child->kivMarkedForDeletionIs(false);
  }
  error.attempt([this] { tellParent(); });
  error.rethrow();
}

/// Whether the child that holds the announced key here is not the one that the peer means.
bool Adapter::isSuperseded(Announcement const& announced, ConstructorArgs const& args) const {
  if (!demuxer() || !kivNotifierEntity()) return false;
  Entity const* const present = childOf(announced.row, announced.key);
  if (present && !args.match(present)) return true;
  try {
    Expect const scope(Expect::nameInUse);
    return demuxer()->checkEphemeralEntityDeletion(present, announced.id, announced.row.isCollection());
  } catch (NameInUseException const&) {
    return true;
  }
}

void Adapter::bindAnnouncedChild(Row const& row, void const* key, Entity& child) {
  if (!announced_ || &announced_->row != &row || !demuxer()) return;
  if (row.isCollection() && row.members->compare(key, announced_->key) != 0) return;

  Ptr<StreamAdapter> const adapter = child.kivNboAttrLogSaIs(childFlags(), 1, nboAttrLogOut(), parent());
  doFixChildFlags(*adapter);
  shareRoleWith(*adapter);
  adapter->doEntityIdIs(announced_->id);
  if (!entityId().isPeers()) announced_->in.overwriteEntityId(entityId());
  adapter->flagIs(Kiv_BitSet::silenced, false);
}

}  // namespace Kiv::Scheme

/*
 * Runs one end of a replication link in rounds. `poll` reads bytes, cuts them into frames and
 * gives each to the demuxer, or to `applyOrphan` when it announces a root entity; then owed values
 * are written into `out_`, and `flush` passes that buffer to the transport. The mount lists keep
 * the root entities alive until `close`. Errors in a record go through `report`, which calls the
 * handler or keeps the error for the end of the round.
 */
#include <Kiv/GenericIf.h>
#include <Kiv/NboAttrLog/Connection.h>
#include <Kiv/NboAttrLog/Demuxer.h>

#include <algorithm>
#include <cstdlib>

namespace Kiv::NboAttrLog {

namespace {

using SyncMode = StreamAdapter::SyncMode;

constexpr std::size_t readBytes = 64 * 1024;

Kiv_BitSet mountFlags(Access access, Kiv_BitSet::Bit ifReadOnly) {
  Kiv_BitSet flags{Kiv_BitSet::weakReference};
  flags.set(ifReadOnly, access == Access::readOnly);
  return flags;
}

void needSection(In& in, PayloadSection section) {
  if (in.nextU8() != U8(section)) throw AttrLogRecordException("an orphan record lacks a section");
}

/// Reads the entity's own type, and steps over those of its bases.
KivType const& nextOrphanType(In& in) {
  needSection(in, PayloadSection::types);
  needSection(in, PayloadSection::typeId);
  KivType const* const type = typeNode(in.nextString().view());
  if (!type || !type->newEntityForAttrLog) throw AttrLogRecordException("an orphan is of no known entity type");
  while (in.nextU8() == U8(PayloadSection::typeId)) in.nextString();
  // The loop has consumed the tag of the section behind the types; it goes back for the caller's
  // next `needSection`.
  in.positionIs(in.position() - 1);
  return *type;
}

// Compares the types, then the attributes named by the constructor arguments. A missing value
// equals only another missing one, and without such arguments the same type is enough.
bool madeAlike(Ptr<Entity> const& a, Ptr<Entity> const& b) {
  if (a->fwkType() != b->fwkType()) return false;
  for (KivArg const* arg = a->fwkType()->ctorArgs; arg && arg->name; ++arg) {
    Generic const ofA = generic(a)->attribute(arg->name);
    Generic const ofB = generic(b)->attribute(arg->name);
    if (ofA && ofB ? !ofA->equals(*ofB) : ofA != ofB) return false;
  }
  return true;
}

}  // namespace

Ptr<Connection> Connection::overDescriptor(int descriptor, ConnectionOptions const& options) {
  return allocate<Connection>(descriptorTransport(descriptor), options);
}

Connection::Connection(std::unique_ptr<Transport> transport, ConnectionOptions const& options)
    : transport_(std::move(transport)),
      in_(allocate<In>()),
      out_(allocate<Out>()),
      demuxer_(std::make_unique<Demuxer>(in_, out_, options.external)) {
  out_->peerNameIs(options.peerName);
}

Connection::~Connection() { close(); }

void Connection::close() {
  // Goes first, so that `isOpen()` is already false for code that runs while the adapters are
  // unmounted.
  transport_.reset();
  demuxer_->close();
  // Moved out first: an entity that dies here runs hooks, which may come back to this connection.
  auto const mounts = std::make_tuple(std::move(published_), std::move(syncing_), std::move(received_));
}

void Connection::requireOpen() const {
  if (!isOpen()) throwInternalException("the connection is closed");
}

void Connection::publish(Ptr<Entity> const& entity, Access access) {
  requireOpen();
  Kiv_BitSet const flags = mountFlags(access, Kiv_BitSet::remoteReadOnly);
  Ptr<StreamAdapter> const adapter = valid(entity).kivNboAttrLogSaIs(flags, 1, out_, nullptr);
  adapter->flagIs(Kiv_BitSet::remoteReadOnly, access == Access::readOnly);
  adapter->doSerializeOrphan();
  adapter->sendSyncMode(SyncMode::resyncing);
  for (auto* const list : {&published_, &syncing_}) {
    // A repeated publish adds no second entry, but an entity that was synced before goes back to
    // `syncing_`.
    if (std::ranges::find(*list, entity) == list->end()) list->push_back(entity);
  }
}

void Connection::receive(Ptr<Entity> const& replica, Access access) {
  requireOpen();
  // The entry stays after a match, so a second announcement finds the same replica; with two
  // alike, the first one given wins.
  received_.push_back({&valid(replica), access});
}

void Connection::receiveAny(EntityHandler handler, Access access) {
  entityHandler_ = std::move(handler);
  entityHandlerAccess_ = access;
}

bool Connection::isSynced(Ptr<Entity const> const& entity) const {
  Ptr<StreamAdapter> const adapter = valid(entity).kivNboAttrLogSa(out_);
  return adapter && adapter->syncMode() == SyncMode::synced;
}

bool Connection::wantsWrite() const {
  return isOpen() && (!out_->unsent().empty() || demuxer_->hasRunnableFlowOuts());
}

bool Connection::poll() {
  if (polling_ || !isOpen()) return false;
  // An error handler or hook may drop the last outside reference. Declared ahead of `done`, this
  // handle is released after `polling_` has been reset.
  Handle const keepAlive(this);
  polling_ = true;
  ScopeExit const done([this] { polling_ = false; });

  bool moved = readAndApply();
  if (!demuxer_->owesNothing()) demuxer_->resumeFlowOuts([this](auto const& context) { report(context); });
  // Asked again, since the pass above may just have paid the last debt. The synced marks follow
  // all owed values and can still leave in this round.
  if (demuxer_->owesNothing()) sendSyncedMounts();
  if (isOpen()) moved |= flush();
  unhandled_.rethrow();
  return moved;
}

bool Connection::readAndApply() {
  // The buffer grows with the bytes that have come, not with the length that a frame claims.
  if (input_.size() < inputBytes_ + readBytes) input_.resize(inputBytes_ + readBytes);
  auto const received = transport_->read({&input_[inputBytes_], readBytes});
  // No result ends the connection at once. Zero bytes ends it only after a failed write, once the
  // peer's remaining input has been read.
  if (!received || (*received == 0 && peerStoppedReading_)) close();
  if (received.value_or(0) == 0) return false;

  inputBytes_ += *received;
  std::size_t const used = applyFrames({input_.data(), inputBytes_});
  inputBytes_ -= used;
  // Moves the incomplete frame to the front, where the next read adds to it: of 100 bytes with 60
  // used, the last 40 move to index 0.
  if (used != 0 && inputBytes_ != 0) std::memmove(input_.data(), &input_[used], inputBytes_);
  return true;
}

/// Returns how many bytes the complete frames took.
std::size_t Connection::applyFrames(std::span<char> bytes) {
  std::span<char> rest = bytes;
  while (isOpen() && rest.size() >= frameLengthBytes) {
    std::size_t const length = load<U32>(rest.data());
    // Past a wrong length the start of the next frame cannot be found, so this ends the connection
    // rather than one record.
    if (length < headerBytes || length > maxFrameBytes) {
      close();
      try {
        throw AttrLogRecordException("a frame claims " + std::to_string(length) + " bytes");
      } catch (...) {
        report("framing");
      }
      break;
    }
    if (rest.size() < frameLengthBytes + length) break;
    applyFrame(rest.subspan(frameLengthBytes, length));
    rest = rest.subspan(frameLengthBytes + length);
  }
  // `in_` lets go of the input buffer before its bytes move or its storage grows.
  in_->recordIs({});
  return bytes.size() - rest.size();
}

inline void Connection::applyFrame(std::span<char> frame) {
  in_->recordIs(frame);
  MsgHeader const header = in_->nextHeader();
  try {
    if (header.attributeId == LogAttr::orphan && header.entityId == orphanEntityId) {
      applyOrphan();
    } else {
      demuxer_->dispatch(header);
    }
  } catch (...) {
    reportRecord(loadHeader(frame.data()));
  }
}

void Connection::reportRecord(MsgHeader const& header) {
  StreamAdapter const* const adapter = demuxer_->adapter(header.entityId);
  Entity const* const entity = adapter ? adapter->kivNotifierEntity() : nullptr;
  // A removal carries the negated id.
  auto const id = AttributeId(std::abs(std::int64_t(header.attributeId)));
  KivAttr const* const attr = entity ? entity->fwkType()->attr(id) : nullptr;
  report("receiving " + (attr ? attr->name : "attribute " + std::to_string(header.attributeId)) +
         (entity ? " of " + entity->fullName().stdString() : ""));
}

void Connection::applyOrphan() {
  KivType const& type = nextOrphanType(*in_);
  needSection(*in_, PayloadSection::constructorArgs);
  // Built even when a replica is known, since `madeAlike` compares whole entities; after a match
  // it is dropped.
  Ptr<Entity> const fresh = type.newEntityForAttrLog(in_, {}, 1);
  needSection(*in_, PayloadSection::entityId);
  EntityId const id = demuxer_->nextAnnouncedId(*in_);

  auto const known = std::ranges::find_if(received_, [&](Mount const& m) { return madeAlike(m.root, fresh); });
  bool const isNew = known == received_.end();
  if (isNew && !entityHandler_) {
    throwRangeException(std::string("the peer publishes a ") + type.name + ' ' + fresh->fullName().stdString() +
                        ", for which there is no replica");
  }
  demuxer_->checkAnnouncedIdIsFree(id, [&] { return isNew ? nullptr : known->root.get(); });
  // A copy, as code that runs during the mounting may add to `received_` and move its elements.
  Mount const mount = isNew ? received_.emplace_back(Mount{fresh, entityHandlerAccess_}) : *known;
  Kiv_BitSet const flags = mountFlags(mount.access, Kiv_BitSet::readOnly);
  Ptr<StreamAdapter> const adapter = mount.root->kivNboAttrLogSaIs(flags, 1, out_, nullptr);
  adapter->markMountRoot();
  adapter->doEntityIdIs(id);
  // Comes last, when the replica is mounted under its id, and from a copy, since the handler may
  // call `receiveAny`.
  if (isNew) EntityHandler{entityHandler_}(fresh);
}

void Connection::sendSyncedMounts() {
  for (Ptr<Entity> const& root : syncing_) {
    if (Ptr<StreamAdapter> const adapter = root->kivNboAttrLogSa(out_)) adapter->sendSyncMode(SyncMode::synced);
  }
  syncing_.clear();
}

bool Connection::flush() {
  if (out_->unsent().empty()) return false;
  auto const sent = transport_->write(out_->unsent());
  // What the peer sent before it left is still to be read, so the connection ends only after that.
  if (!sent) peerStoppedReading_ = true;
  out_->markSent(sent.value_or(0));
  return sent != 0u;
}

// Must be called from a `catch` block, as it rethrows the current exception to learn its type.
// Without a handler, or if the handler throws, the error goes to `unhandled_` for `poll` to throw.
void Connection::report(std::string const& context) {
  unhandled_.attempt([&] {
    try {
      throw;
    } catch (std::exception const& error) {
      if (!errorHandler_) throw;
      // A copy, since the handler may replace itself.
      ErrorHandler{errorHandler_}(error, context);
    }
  });
}

}  // namespace Kiv::NboAttrLog

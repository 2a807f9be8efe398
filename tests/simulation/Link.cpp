/*
 * Runs the connection between a publishing and a receiving site in a randomised simulation. Small
 * random steps starve an end of room, reads or entity ids, switch adapters' output or deferral, or
 * close an end, and report to the run what they do. reconnect replaces the pair of connections,
 * and heal takes the shortages away again so that polling through exchange can finish the work.
 * verify then compares both sites. exchange, noteIdentities, receiverIsSilentIs and verify use the
 * pair unchecked, so reconnect or heal has to come first.
 */
#include <simulation/Link.h>
#include <support/Compare.h>

#include <algorithm>

namespace Simulation {

namespace {

using Kiv::Kiv_BitSet;
using Kiv::NboAttrLog::MemoryPipe;
using Kiv::NboAttrLog::Out;

// 2^40, large enough to count as no shortage; heal sets both ends back to it.
constexpr Kiv::U64 plentyOfIds = Kiv::U64(1) << 40;

}  // namespace

Link::Link(Run& run, Site& publisher, Site& receiver, Access access)
    : run_(run), publisher_(publisher), receiver_(receiver), access_(access) {}

// Favours the publisher's end, a. The result is null without a pair and also when the drawn end is
// closed, as the other is not tried instead; callers then skip their step.
Link::Connection* Link::randomEnd() {
  if (!pair_) return nullptr;
  Connection* const end = run_.random.oneIn(3) ? pair_->b.get() : pair_->a.get();
  return end->isOpen() ? end : nullptr;
}

// The entity is drawn from the end's own site and may have no adapter for this output, so callers
// check for null.
Ptr<Kiv::StreamAdapter> Link::randomAdapter(Connection const& end) {
  return run_.changes.entityIn(siteOf(end).root())->kivNboAttrLogSa(end.out());
}

std::string Link::nameOf(Connection const& end) const {
  return siteOf(end).name() + " towards " + (&siteOf(end) == &publisher_ ? receiver_ : publisher_).name();
}

void Link::roomIs(Connection& end, std::optional<std::size_t> bytes) {
  run_.tell(nameOf(end), ": room ", bytes ? std::to_string(*bytes) : "as usual");
  end.out()->roomIs(bytes);
}

void Link::poll() {
  if (!pair_) return;
  Connection& end = run_.random.oneIn(2) ? *pair_->a : *pair_->b;
  run_.tell(nameOf(end), ": poll");
  end.poll();
}

void Link::limitRoom() {
  Connection* const end = randomEnd();
  if (!end) return;
  // Now and then the limit is lifted, so that a run does not stay short of room until the next
  // heal.
  if (run_.random.oneIn(5)) return roomIs(*end, std::nullopt);
  // Just above each threshold, so that the room runs out in the middle of things.
  std::size_t const threshold =
      run_.random.oneOf<std::size_t>({0, 0, Out::recordRoom, Out::flowOutRoom, 49152, 2 * Out::flowOutRoom});
  roomIs(*end, threshold + run_.random.below(200));
}

// Allows slightly more than flowOutRoom and polls at once, so that output advances in small
// portions.
void Link::trickle() {
  Connection* const end = randomEnd();
  if (!end) return;
  std::size_t const most = run_.random.oneOf<std::size_t>({1, 100, 500, 4000, 20000});
  roomIs(*end, Out::flowOutRoom + run_.random.below(most));
  run_.tell(nameOf(*end), ": poll");
  end->poll();
}

void Link::limitReads() {
  Connection* const end = randomEnd();
  if (!end) return;
  std::size_t const bytes = run_.random.oneOf<std::size_t>({3, 29, 100, 1000, 20000, MemoryPipe::capacity});
  run_.tell(nameOf(*end), ": the peer reads ", bytes, " bytes at a time");
  (end == pair_->a.get() ? pair_->aToB : pair_->bToA)->readLimitIs(bytes);
}

void Link::limitEntityIds() {
  Connection* const end = randomEnd();
  if (!end) return;
  // Plenty is listed twice among the five choices, so that an end which ran out often recovers.
  Kiv::U64 const count = run_.random.oneOf<Kiv::U64>({0, 1, 2, plentyOfIds, plentyOfIds});
  run_.tell(nameOf(*end), ": ", count, " entity ids left");
  end->out()->demuxer()->entityIdsLeftIs(count);
}

void Link::toggleDeferral() {
  Connection* const end = randomEnd();
  Ptr<Kiv::StreamAdapter> const adapter = end ? randomAdapter(*end) : nullptr;
  if (!adapter) return;
  bool const defers = !adapter->flags().has(Kiv_BitSet::deferToFlowOut);
  run_.tell(nameOf(*end), ": ", adapter->kivNotifierEntity()->fullName(), defers ? " defers" : " no longer defers");
  adapter->flagIs(Kiv_BitSet::deferToFlowOut, defers);
}

void Link::toggleOutput() {
  // The list is filled only while a pair exists and reconnect empties it before dropping the pair,
  // so a non-empty list guarantees that pair_ can be used here.
  if (!withoutOutput_.empty() && !run_.random.oneIn(3)) {
    run_.tell(nameOf(*pair_->a), ": the output that went off last is on");
    withoutOutput_.back()->flagIs(Kiv_BitSet::outputEnabled, true);
    withoutOutput_.pop_back();
  } else if (Ptr<Kiv::StreamAdapter> const adapter = pair_ ? randomAdapter(*pair_->a) : nullptr) {
    run_.tell(nameOf(*pair_->a), ": output off for ", adapter->kivNotifierEntity()->fullName());
    adapter->flagIs(Kiv_BitSet::outputEnabled, false);
    withoutOutput_.push_back(adapter);
  }
}

void Link::republish() {
  if (!pair_ || !pair_->a->isOpen()) return;
  run_.tell(nameOf(*pair_->a), ": published again");
  pair_->a->publish(publisher_.root(), access_);
}

void Link::cut() {
  Connection* const end = randomEnd();
  if (!end) return;
  run_.tell(nameOf(*end), ": closed");
  end->close();
}

void Link::reconnect() {
  // The listed adapters belong to the connection that is about to go, so they must not be switched
  // on later.
  withoutOutput_.clear();
  pair_.reset();
  if (!run_.random.oneIn(3)) {
    // On its own, the receiver goes astray.
    receiver_.mayWriteAll();
    for (std::size_t count = run_.random.below(20); count != 0; --count) receiver_.change();
  }
  // Needed on both paths, and before the new pair exists: from here on the receiver should change
  // only through the connection.
  receiver_.mayWriteNothing();

  bool const external = run_.random.oneIn(2);
  run_.tell(receiver_.name(), " connects to ", publisher_.name(), external ? ", external" : ", internal");
  pair_.emplace(Kiv::NboAttrLog::ConnectionOptions{.external = external});
  // Marks b's output before anything is published or received, so that whatever it writes from now
  // on counts as an echo in verify.
  receiverIsSilentIs(true);
  for (Connection* const end : {pair_->a.get(), pair_->b.get()}) {
    end->errorHandlerIs([this, end](std::exception const& error, std::string const& context) {
      // A HookFailure is tolerated; any other error that reaches the handler fails the run.
      if (!dynamic_cast<HookFailure const*>(&error)) run_.fail(nameOf(*end) + ", " + context + ": " + error.what());
    });
  }
  // Comes before the first publish, so that the initial transfer may run short of room too.
  if (run_.random.oneIn(2)) limitRoom();
  for (Ptr<Entity> const& target : publisher_.targets()) pair_->a->publish(target);
  for (Ptr<Entity> const& target : receiver_.targets()) pair_->b->receive(target);
  pair_->a->publish(publisher_.root(), access_);
  pair_->b->receive(receiver_.root(), access_);
}

void Link::heal() {
  // Has to come first: reconnect may itself limit the room, which the loop below then undoes.
  if (!pair_ || !pair_->a->isOpen() || !pair_->b->isOpen()) reconnect();
  for (auto const& adapter : std::exchange(withoutOutput_, {})) adapter->flagIs(Kiv_BitSet::outputEnabled, true);
  for (Connection* const end : {pair_->a.get(), pair_->b.get()}) {
    end->out()->roomIs(std::nullopt);
    end->out()->demuxer()->entityIdsLeftIs(plentyOfIds);
  }
  pair_->aToB->readLimitIs(MemoryPipe::unlimited);
  pair_->bToA->readLimitIs(MemoryPipe::unlimited);
}

bool Link::exchange() {
  bool const moved = pair_->a->poll();
  // b's poll stands on the left of the || so that it runs even when a has already moved something.
  return pair_->b->poll() || moved;
}

// Walks the receiver's tree with a stack of its own and records the entity id of each adapter that
// belongs to b's output. verify later uses these pairs to detect an adapter that has taken on
// another id.
void Link::noteIdentities() {
  for (std::vector<Ptr<Entity>> left = {receiver_.root()}; !left.empty();) {
    Ptr<Entity> const entity = std::move(left.back());
    left.pop_back();
    std::ranges::copy(entity->children(), std::back_inserter(left));
    if (auto const adapter = entity->kivNboAttrLogSa(pair_->b->out())) {
      identities_.emplace_back(adapter, adapter->entityId());
    }
  }
}

// Remembers how many bytes b has written so far; verify fails if the count has changed since.
// Passing false drops the check.
void Link::receiverIsSilentIs(bool silent) {
  silentAt_ = silent ? std::optional(pair_->b->out()->bytesWritten()) : std::nullopt;
}

void Link::verify() const {
  std::string const difference = Support::firstDifference(publisher_.root(), receiver_.root());
  if (!difference.empty()) run_.fail(receiver_.name() + " differs from " + publisher_.name() + " at " + difference);
  if (silentAt_ && silentAt_ != pair_->b->out()->bytesWritten()) run_.fail(nameOf(*pair_->b) + " has echoed");
  for (auto const& [adapter, id] : identities_) {
    // An adapter may have lost its id or kept it. A different id means that the old entity was
    // reused where a new one was due.
    if (!adapter->entityId() || adapter->entityId() == id) continue;
    run_.fail(receiver_.name() + " has kept the old " + adapter->kivNotifierEntity()->fullName().stdString());
  }
  for (Connection const* const end : {pair_->a.get(), pair_->b.get()}) {
    // Ends the check at once, since owing nothing and being synced are only asked of an open end.
    if (!end->isOpen()) return run_.fail(nameOf(*end) + " has closed");
    if (!end->out()->demuxer()->owesNothing()) run_.fail(nameOf(*end) + " still owes something");
    if (!end->isSynced(siteOf(*end).root())) run_.fail(nameOf(*end) + " is not synced");
  }
}

}  // namespace Simulation

#include <simulation/Link.h>
#include <simulation/Simulation.h>

#include <deque>
#include <set>

namespace Simulation {

namespace {

/// Far more than the largest tree takes; beyond it, the ends are talking in circles.
constexpr int mostExchanges = 2000;

struct Fault {
  void (Link::*happen)();
  std::size_t weight;
  bool causesResend = false;
};

constexpr Fault faults[] = {
    {&Link::poll, 12},
    {&Link::trickle, 8},
    {&Link::limitRoom, 3},
    {&Link::limitReads, 1},
    {&Link::limitEntityIds, 1},
    {&Link::toggleDeferral, 1},
    {&Link::toggleOutput, 2, true},
    {&Link::republish, 1, true},
    {&Link::cut, 1, true},
    {&Link::reconnect, 1, true},
};

Kiv::KivType const& randomRootType(Support::Random& random) {
  static auto const types = Support::modelEntityTypes();
  // Every other run goes to the types with the most to get wrong.
  if (random.oneIn(2)) return *random.pick(types);
  return *Kiv::typeNode(random.oneOf({"Routing::Bgp::VrfConfigDir", "Routing::Bgp::Config"}));
}

class World {
 public:
  explicit World(Run& run);
  void play();

 private:
  void playRound(bool shared);
  void shareAttributes();
  std::vector<Fault const*> chooseFaults(bool shared);
  void drain();

  Run& run_;
  Support::Random& random_;
  bool writable_;
  std::deque<Site> sites_;  ///< The first is the source.
  std::deque<Link> links_;
};

World::World(Run& run) : run_(run), random_(run.random), writable_(random_.oneIn(2)) {
  Kiv::KivType const& type = randomRootType(random_);
  Kiv::U64 const rootSeed = random_.next();
  run_.tell("the root is a ", type.name, writable_ ? ", writable" : ", read-only");
  sites_.emplace_back(run_, "A", Support::randomEntity(rootSeed, type));
  for (int replicas = random_.oneOf({1, 1, 2, 2, 3}); replicas != 0; --replicas) {
    Site& publisher = random_.pick(sites_);
    std::string const name(1, char('A' + sites_.size()));
    Site& receiver = sites_.emplace_back(run_, name, Support::randomEntity(rootSeed, type));
    links_.emplace_back(run_, publisher, receiver, writable_ ? Link::Access::writable : Link::Access::readOnly);
  }
}

void World::play() {
  sites_.front().mayWriteAll();
  for (std::size_t count = random_.below(40); count != 0; --count) sites_.front().change();
  for (Link& link : links_) link.reconnect();

  playRound(false);
  for (std::size_t rounds = random_.below(4); rounds != 0 && run_.failure().empty(); --rounds) {
    playRound(writable_ && random_.oneIn(2));
  }
}

/// In a shared round every site writes; in any other only the source does.
void World::playRound(bool shared) {
  run_.tell(shared ? "-- all write" : "-- the source writes");
  for (Site& site : sites_) site.mayWriteNothing();
  shared ? shareAttributes() : sites_.front().mayWriteAll();
  for (Link& link : links_) {
    link.receiverIsSilentIs(!shared);
    // Not always: it keeps adapters alive, which could hide a use of a freed one.
    if (random_.oneIn(2)) link.noteIdentities();
  }

  std::vector<Fault const*> const lots = chooseFaults(shared);
  auto const disturb = [&](bool inHook) {
    Link& link = random_.pick(links_);
    auto const happen = random_.pick(lots)->happen;
    // A replica that goes astray while it applies a record would be a second writer.
    if (!inHook || happen != &Link::reconnect) (link.*happen)();
  };
  run_.interfere = [&] { disturb(true); };

  std::size_t const hookOdds = random_.oneOf<std::size_t>({5, 20, 1000});
  for (std::size_t steps = 1 + random_.below(random_.oneOf<std::size_t>({20, 100, 300})); steps != 0; --steps) {
    if (random_.oneIn(hookOdds)) random_.pick(sites_).addHook();
    random_.oneIn(2) ? disturb(false) : (shared ? random_.pick(sites_) : sites_.front()).change();
  }
  run_.interfere = nullptr;
  drain();
  for (Link const& link : links_) link.verify();
}

/// Gives each attribute one writer at a time. Most keep theirs for the round. The others are requests: their owner
/// writes them once, and from then on only the hooks of the next site do, in answer.
void World::shareAttributes() {
  Kiv::U64 const salt = random_.next();
  std::size_t const count = sites_.size();
  for (std::size_t index = 0; index < count; ++index) {
    sites_[index].mayWrite(
        [=, posted = std::set<Kiv::AttributeId>()](Kiv::KivAttr const& attr, Site::Cause cause) mutable {
          Support::Random ofAttr(salt + Kiv::U64(attr.id));
          std::size_t const owner = ofAttr.below(count);
          bool const isRequest = !attr.instantiates() && ofAttr.oneIn(4);
          if (owner == index) return !isRequest || posted.insert(attr.id).second;
          return isRequest && cause == Site::Cause::answer && index == (owner + 1) % count;
        });
  }
}

/// Each fault as often as its weight. Some are left out, since a resend also repairs what another fault has lost.
std::vector<Fault const*> World::chooseFaults(bool shared) {
  std::vector<Fault const*> lots = {&faults[0]};
  for (Fault const& fault : faults) {
    bool const leftOut = fault.causesResend ? shared || random_.oneIn(2) : random_.oneIn(4);
    if (!leftOut) lots.insert(lots.end(), fault.weight, &fault);
  }
  return lots;
}

void World::drain() {
  run_.tell("-- heal and drain");
  for (Link& link : links_) link.heal();
  for (int exchanges = 0; exchanges < mostExchanges; ++exchanges) {
    bool moved = false;
    for (Link& link : links_) moved |= link.exchange();
    if (!moved) return;
  }
  run_.fail("the connections never come to rest");
}

/// How many objects are alive, of every class that is counted.
std::size_t liveObjects() {
  static auto const statistics = [] {
    std::vector<Kiv::AllocTrackTypeInfo const*> all = {
        &Kiv::PtrInterface::kivAllocTrackTypeInfo_,  &Entity::NotifieeConst::kivAllocTrackTypeInfo_,
        &Kiv::String::kivAllocTrackTypeInfo_,        &Kiv::GenericIf::kivAllocTrackTypeInfo_,
        &Kiv::StreamAdapter::kivAllocTrackTypeInfo_, &Kiv::NboAttrLog::FlowOut::kivAllocTrackTypeInfo_};
    for (Kiv::KivType const* const type : Kiv::typeNodes()) {
      if (type->newEntityForAttrLog) all.push_back(&Support::randomEntity(0, *type)->kivAllocTrackTypeInfo());
    }
    return all;
  }();
  std::size_t count = 0;
  for (auto const* const ofClass : statistics) count += ofClass->live();
  return count;
}

}  // namespace

std::string simulate(Kiv::U64 seed, std::ostream* story) {
  std::size_t const before = liveObjects();
  Run run(seed, story);
  try {
    World(run).play();
  } catch (std::exception const& error) {
    run.fail(std::string("unexpected error: ") + error.what());
  }
  if (liveObjects() != before) run.fail(std::to_string(liveObjects() - before) + " objects are left over");
  return run.failure();
}

}  // namespace Simulation

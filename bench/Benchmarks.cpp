// What a change, a neighbor and a transfer cost, on a VRF of IPv4 neighbors with twelve attributes set in each.
// Every benchmark checks what it has timed.
#include <Cli/EntityCopy.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <BgpCommon/Bgp>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Routing::Bgp;
using benchmark::State;
using Kiv::AttributeOp;
using Kiv::NboAttrLog::MemoryPair;

constexpr U32 neighbors = 10'000;

// Aborts the whole run, so that no figures are reported for work that was not done.
void expect(bool holds, char const* what) {
  if (holds) return;
  std::cerr << "the benchmark is wrong: expected that " << what << '\n';
  std::abort();
}

/// With the allocator's own overhead.
double heapBytes() {
  auto const heap = mallinfo2();
  // Blocks that malloc obtains through mmap are not part of uordblks, so hblkhd is added.
  return double(heap.uordblks + heap.hblkhd);
}

PeerConfigKey keyOf(U32 index) {
  PeerConfigKey key(peerIpv4);
  key.v4Addr = Wirl::IpAddr(0x0a000001 + index);
  return key;
}

Kiv::Ptr<Config> filledConfig(U32 count) {
  auto config = configFactory("default");
  for (U32 i = 0; i < count; ++i) {
    auto const neighbor = config->neighborConfigIs(keyOf(i));
    // From index 1024 on, the number is above 65535 and no longer fits in two bytes.
    neighbor->asNumberIs(64512 + i);
    neighbor->holdTimeIs(90);
    neighbor->keepaliveTimeIs(30);
    neighbor->weightIs(100);
    neighbor->maxAcceptedRoutesIs(12000);
    neighbor->outDelayIs(30);
    neighbor->ebgpMultiHopIs(2);
    neighbor->remotePortIs(179);
    neighbor->asNumberPresentIs(true);
    neighbor->nextHopSelfIs(true);
    neighbor->descriptionIs("uplink-peer");
    neighbor->routeMapInIs("policy-in");
  }
  return config;
}

/// A copy that finds nothing to write.
bool equal(Kiv::Ptr<Config> const& source, Kiv::Ptr<Config> const& replica) {
  // The comparison is itself a copy: where the two differ, it writes to the replica. It therefore
  // belongs after the timed work, as a last check.
  return !Kiv::allocate<Cli::Session::EntityCopy>()->doCopyEntityAttrs(replica, source, "", nullptr);
}

void reportPerNeighbor(State& state) {
  using benchmark::Counter;
  // The value is multiplied by the iterations, divided by the time and then inverted, which leaves
  // seconds per neighbor. With 10,000 neighbors and 5 ms per iteration it shows 500 ns.
  state.counters["per_neighbor"] = {double(state.range(0)), Counter::kIsIterationInvariantRate | Counter::kInvert};
}

void setOneReactor(State& state) {
  struct Counting : PeerConfig::Notifiee {
    void onWeight() override { ++calls; }
    benchmark::IterationCount calls = 0;
  };
  auto const neighbor = filledConfig(1)->neighborConfig(keyOf(0));
  auto const reactor = Kiv::allocate<Counting>();
  reactor->observe(neighbor);
  U32 weight = neighbor->weight();
  // The weight rises on each pass, so each call is a real change and the reactor's count can be
  // held against the iterations.
  for (auto _ : state) neighbor->weightIs(++weight);
  expect(reactor->calls == state.iterations(), "the reactor heard every change");
}
BENCHMARK(setOneReactor);

void genericSet(State& state) {
  auto const neighbor = filledConfig(1)->neighborConfig(keyOf(0));
  // The type and the attribute are looked up by name before the loop, so only the operation itself
  // is timed.
  Kiv::KivType const* const type = Kiv::typeNode("Routing::Bgp::PeerConfig");
  AttributeOp const op{type->attr("weight"), AttributeOp::set};
  bool notHandled = false;
  U32 weight = neighbor->weight();
  // The new value is passed by address; the prefix increment yields the variable itself, so its
  // address can be taken.
  for (auto _ : state) type->genericIfAttributeOp(neighbor.get(), false, op, nullptr, &++weight, &notHandled);
  expect(neighbor->weight() == weight, "the last value was stored");
}
BENCHMARK(genericSet);

void genericGet(State& state) {
  auto const neighbor = filledConfig(1)->neighborConfig(keyOf(0));
  Kiv::KivType const* const type = Kiv::typeNode("Routing::Bgp::PeerConfig");
  AttributeOp const op{type->attr("weight"), AttributeOp::get};
  bool notHandled = false;
  auto const get = [&] {
    return type->genericIfAttributeOp(neighbor.get(), false, op, nullptr, nullptr, &notHandled);
  };
  // DoNotOptimize keeps the compiler from dropping a read whose result is not used.
  for (auto _ : state) benchmark::DoNotOptimize(get());
  expect(get()->as<U32>() == neighbor->weight(), "the stored value was read");
}
BENCHMARK(genericGet);

void create(State& state) {
  auto const count = U32(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    double const heapBefore = heapBytes();
    state.ResumeTiming();
    auto config = filledConfig(count);
    state.PauseTiming();
    // Assigned anew in each iteration, so the figure reported is that of the last one, not a sum.
    state.counters["heap_per_neighbor"] = (heapBytes() - heapBefore) / count;
    expect(config->neighborConfig().size() == count, "all neighbors were made");
    // The configuration is released while the clock is stopped, so that only building it is timed.
    config = nullptr;
    state.ResumeTiming();
  }
  reportPerNeighbor(state);
}
BENCHMARK(create)->ArgName("neighbors")->Arg(neighbors)->Arg(10 * neighbors);

/// Sets, writes, delivers and applies. The sender has its neighbors at hand; the receiver finds them by entity id.
void oneChange(State& state) {
  auto const source = filledConfig(neighbors);
  auto const replica = configFactory("default");
  MemoryPair const link;
  link.a->publish(source);
  link.b->receive(replica);
  // The first full transfer is finished here, so the loop times single changes only.
  link.settle();

  std::vector<Kiv::Ptr<PeerConfig>> all;
  for (auto const& [key, neighbor] : source->neighborConfig()) all.push_back(neighbor);
  U32 const stride = state.range(0) ? 7919 : 0;  // A prime, so that it reaches every neighbor.
  U32 weight = all[0]->weight();
  U32 index = 0;
  for (auto _ : state) {
    // With stride 7919 the index runs 7919, 5838, 3757 and so on, and meets all 10,000 neighbors
    // before it repeats. With stride 0 it stays at the first neighbor.
    index = (index + stride) % neighbors;
    all[index]->weightIs(++weight);
    // The sender has to be polled first, so that the receiver finds the change in the same pass.
    link.a->poll();
    link.b->poll();
  }
  expect(equal(source, replica), "every change has arrived");
}
BENCHMARK(oneChange)->ArgName("scattered")->Arg(0)->Arg(1);

/// When `paused`, the sender has room for only 4 KiB of records at a time.
void fullTransfer(State& state) {
  auto const source = filledConfig(U32(state.range(0)));
  bool const paused = state.range(1);
  for (auto _ : state) {
    {
      auto const replica = configFactory("default");
      MemoryPair const link;
      link.a->publish(source);
      link.b->receive(replica);
      while (!link.b->isSynced(replica)) {
        // The room is granted afresh on each turn; the transfer is thus cut into many short
        // stretches, and the loop goes on until the replica is in sync.
        if (paused) link.a->out()->roomIs(Kiv::NboAttrLog::Out::flowOutRoom + 4096);
        link.a->poll();
        link.b->poll();
      }
      // The clock stops before the inner block ends and starts again after it, so tearing down the
      // replica and the link is not timed, while setting them up is.
      state.PauseTiming();
      state.counters["wire_per_neighbor"] = double(link.a->out()->bytesWritten()) / double(state.range(0));
      expect(equal(source, replica), "the replica is complete");
    }
    state.ResumeTiming();
  }
  reportPerNeighbor(state);
}
// The product makes four runs: 10,000 and 100,000 neighbors, each unpaused and paused.
BENCHMARK(fullTransfer)->ArgNames({"neighbors", "paused"})->ArgsProduct({{neighbors, 10 * neighbors}, {0, 1}});

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, or page faults would outweigh the work that is being timed.
  expect(mallopt(M_TRIM_THRESHOLD, 1 << 30) && mallopt(M_MMAP_THRESHOLD, 32 << 20), "the heap can be tuned");
  // Initialize removes the flags it knows from argv. Whatever is left is reported as unrecognized
  // and ends the program with 1 before anything is timed.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
}

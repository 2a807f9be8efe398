// A program of its own, since the switch holds for the whole process. scripts/check-threads runs it under
// ThreadSanitizer; without that it notices only counts that went wrong.
#include <Kiv/NboAttrLog/MemoryPair.h>
#include <Qor/PathTrie.h>
#include <gtest/gtest.h>

#include <BgpCommon/Bgp>
#include <condition_variable>
#include <deque>
#include <latch>
#include <mutex>
#include <thread>

namespace {

using Qor::PathTrie;

/// Another thread, which holds what it is handed until the next comes, and so lets each go there, outside its lock:
/// inside, the lock would order the release after all that the handing thread did.
template <class Held>
class Holder {
 public:
  void hand(Held held) {
    {
      std::lock_guard const lock(mutex_);
      handed_.push_back(std::move(held));
    }
    handedOver_.notify_one();
  }

  /// Lets the last go, and waits for the thread to end.
  void finish() {
    {
      std::lock_guard const lock(mutex_);
      over_ = true;
    }
    handedOver_.notify_one();
    thread_.join();
  }

 private:
  void run() {
    Held held;
    for (;;) {
      std::unique_lock lock(mutex_);
      handedOver_.wait(lock, [&] { return over_ || !handed_.empty(); });
      if (handed_.empty()) return;
      Held next = std::move(handed_.front());
      handed_.pop_front();
      lock.unlock();
      held = std::move(next);
    }
  }

  std::mutex mutex_;
  std::condition_variable handedOver_;
  std::deque<Held> handed_;
  bool over_ = false;
  std::jthread thread_{[this] { run(); }};  ///< Last, so that it starts once all else is there.
};

TEST(ThreadSafePointers, LetThreadsShareHandlesAndStringsAndAnyOfThemDropTheLast) {
  Kiv::VFPtrInterface::enableThreadSafePointers = true;
  std::size_t const stringsBefore = Kiv::String::kivAllocTrackTypeInfo_.live();
  constexpr int threadCount = 4;

  for (int round = 0; round < 20; ++round) {
    Kiv::String text = "/bgp/default";
    auto shared = Kiv::allocate<PathTrie>("shared");
    shared->pathIs(text, true);

    std::latch start(threadCount + 1);
    std::vector<std::jthread> threads;
    for (int i = 0; i < threadCount; ++i) {
      threads.emplace_back([&start, text, shared] {
        start.arrive_and_wait();
        for (int copies = 0; copies < 500; ++copies) {
          Kiv::Ptr<PathTrie const> const handle = shared;
          auto const own = Kiv::allocate<PathTrie>(handle->name());
          for (auto it = handle->path().begin(); it; ++it) own->pathIs(it.key(), true);
          own->pathIs("own", true);
          EXPECT_TRUE(own->path(text));
        }
      });
    }
    text = {};
    shared = nullptr;
    start.count_down();
  }
  EXPECT_EQ(PathTrie::kivAllocTrackTypeInfo_.live(), 0u);
  EXPECT_EQ(Kiv::String::kivAllocTrackTypeInfo_.live(), stringsBefore);
}

// The owner hands each neighbor to another thread and then removes it, while it goes on with the connection. That
// thread lets each one go only once the owner is at the next, so it holds the last handle.
TEST(ThreadSafePointers, LetAnotherThreadDropTheLastHandleOfAChildThatLeftAPublishedParent) {
  using Routing::Bgp::PeerConfig;
  using Routing::Bgp::PeerConfigKey;
  Kiv::VFPtrInterface::enableThreadSafePointers = true;
  std::size_t const peersBefore = PeerConfig::kivAllocTrackTypeInfo_.live();
  {
    auto const source = Routing::Bgp::configFactory("red"), replica = Routing::Bgp::configFactory("red");
    Kiv::NboAttrLog::MemoryPair const link;
    link.a->publish(source);
    link.b->receive(replica);
    link.settle();

    Holder<Kiv::Ptr<PeerConfig>> holder;
    for (int i = 0; i < 400; ++i) {
      PeerConfigKey const key =
          PeerConfigKey::fromText("10.0." + std::to_string(i / 200) + '.' + std::to_string(i % 200));
      Kiv::Ptr<PeerConfig> neighbor = source->neighborConfigIs(key);
      neighbor->weightIs(Kiv::U32(i));
      link.a->poll();
      holder.hand(std::move(neighbor));
      source->neighborConfigDel(key);
      link.b->poll();
      link.a->poll();
    }
    holder.finish();
    link.settle();
    EXPECT_EQ(replica->neighborConfig().size(), 0u);
  }
  EXPECT_EQ(PeerConfig::kivAllocTrackTypeInfo_.live(), peersBefore);
}

// Configs of a published directory, with neighbors below them, leave while the output is full (the directory owes
// their keys, each config and neighbor owes its own changes), on both ends, and another thread holds the last
// handles of the source's and of the replica's removed configs and neighbors.
TEST(ThreadSafePointers, LetAnotherThreadDropTheLastHandlesOfChildrenThatLeftWhileOwingChanges) {
  using namespace Routing::Bgp;
  Kiv::VFPtrInterface::enableThreadSafePointers = true;
  std::size_t const peersBefore = PeerConfig::kivAllocTrackTypeInfo_.live();
  std::size_t const configsBefore = Config::kivAllocTrackTypeInfo_.live();
  {
    auto const source = vrfConfigDirFactory("bgp"), replica = vrfConfigDirFactory("bgp");
    Kiv::NboAttrLog::MemoryPair const link;
    link.a->publish(source, Kiv::NboAttrLog::Access::writable);
    link.b->receive(replica, Kiv::NboAttrLog::Access::writable);
    link.settle();

    Holder<std::vector<Kiv::Ptr<Kiv::Entity>>> holder;
    for (int i = 0; i < 150; ++i) {
      Kiv::Name const name = "vrf" + std::to_string(i);
      auto const config = source->vrfConfigIs(name);
      for (int n = 0; n < 3; ++n)
        config->neighborConfigIs(PeerConfigKey::fromText("10.1." + std::to_string(i) + '.' + std::to_string(n)));
      link.settle();
      auto const replicaConfig = replica->vrfConfig(name);
      std::vector<Kiv::Ptr<Kiv::Entity>> both{config, replicaConfig};
      for (auto const& [key, neighbor] : replicaConfig->neighborConfig()) both.push_back(neighbor);
      link.a->out()->roomIs(0);
      for (auto const& [key, neighbor] : config->neighborConfig()) {
        neighbor->weightIs(Kiv::U32(i + 1));
        neighbor->routeMapInIs(std::string(1000, 'r'));
        both.push_back(neighbor);
      }
      config->neighborConfigIs(PeerConfigKey::fromText("10.2.0." + std::to_string(i % 200)));
      config->ucmpClearFecThresholdIs(i % 100);
      holder.hand(std::move(both));
      if (i % 2) {
        source->vrfConfigDel(name);
      } else {
        config->neighborConfigDelAll();
        source->vrfConfigDel(name);
      }
      link.a->out()->roomIs(std::nullopt);
      link.a->poll();
      link.b->poll();
      link.a->poll();
    }
    holder.finish();
    link.settle();
    EXPECT_EQ(replica->vrfConfig().size(), 0u);
  }
  EXPECT_EQ(PeerConfig::kivAllocTrackTypeInfo_.live(), peersBefore);
  EXPECT_EQ(Config::kivAllocTrackTypeInfo_.live(), configsBefore);
}

}  // namespace

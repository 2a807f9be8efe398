// A program of its own, since the switch holds for the whole process. scripts/check-threads runs it under
// ThreadSanitizer; without that it notices only counts that went wrong.
#include <Qor/PathTrie.h>
#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

using Qor::PathTrie;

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

}  // namespace

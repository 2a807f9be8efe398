/*
 * Checks the life of counted objects through a probe that can run a function in its constructor
 * and in its destructor. The tests take, move and drop handles, then compare the count, the number
 * of live probes and what the probe saw on its way. The last test shares one object and one string
 * among threads, which needs a global switch turned on first.
 */
#include <Kiv/Ptr.h>
#include <Kiv/String.h>
#include <gmock/gmock.h>
#include <support/Values.h>

#include <functional>
#include <thread>

namespace {

using namespace Kiv;

struct Probe : PtrInterface {
  KIV_TRACK_ALLOCATIONS

  explicit Probe(std::function<void(Probe*)> const& atBirth = {}) {
    if (atBirth) atBirth(this);
  }
  ~Probe() override {
    // Runs while the members are still alive, so the function can use the whole probe.
    if (atDeath) atDeath(this);
  }

  static std::size_t live() { return kivAllocTrackTypeInfo_.live(); }

  std::function<void(Probe*)> atDeath;
  Ptr<Probe> next;
};

TEST(Handles, AnObjectDiesWithItsLastHandle) {
  auto first = allocate<Probe>();
  Ptr<PtrInterface const> second = first;
  EXPECT_EQ(first->references(), 2u);

  auto third = std::move(first);
  second = nullptr;
  auto const& alias = third;
  // The alias makes this a self-assignment, which must not drop the last count on the way.
  third = alias;
  EXPECT_EQ(third->references(), 1u);
  EXPECT_EQ(Probe::live(), 1u);

  third = nullptr;
  EXPECT_EQ(Probe::live(), 0u);
}

TEST(Handles, AHandleTakenDuringConstructionOrDestructionDeletesNothing) {
  int visits = 0;
  // The temporary handle raises the count and lowers it again. If that deleted the probe, it would
  // die inside its own constructor or be destroyed twice.
  auto const takeHandle = [&](Probe* self) { visits += bool(Ptr<Probe>(self)); };
  allocate<Probe>(takeHandle)->atDeath = takeHandle;
  EXPECT_EQ(visits, 2);
  EXPECT_EQ(Probe::live(), 0u);
}

TEST(Handles, AnObjectOnTheStackOutlivesItsHandles) {
  // Declared before the probe, whose destructor writes to it at the end of the test.
  bool dead = false;
  Probe probe;
  probe.atDeath = [&](Probe*) { dead = true; };
  EXPECT_EQ(Ptr<Probe>(&probe)->references(), 1u);
  EXPECT_FALSE(dead);
}

TEST(Handles, AssignmentReleasesTheOldObjectLast) {
  auto head = allocate<Probe>();
  head->next = allocate<Probe>();
  Probe const* const successor = head->next.get();
  Probe const* seenByTheDying = nullptr;
  head->atDeath = [&](Probe*) { seenByTheDying = head.get(); };

  // The right side lives inside the object that this assignment releases, so the new pointer must
  // be taken and stored before the old object goes.
  head = head->next;
  EXPECT_EQ(seenByTheDying, successor);
  EXPECT_EQ(Probe::live(), 1u);
}

TEST(Handles, TheFlagsOfTheCountWordLeaveTheCountAlone) {
  auto probe = allocate<Probe>();
  EXPECT_TRUE(probe->hasNotificationActive());
  probe->kivMarkedForDeletionIs(true);
  // Setting a flag twice would spoil the count if the flag were added to the word and not set in
  // it.
  probe->kivMarkedForDeletionIs(true);
  probe->hasNotificationActiveIs(false);
  probe->hasNotificationActiveIs(false);
  EXPECT_TRUE(probe->kivMarkedForDeletion());
  EXPECT_FALSE(probe->hasNotificationActive());
  EXPECT_EQ(probe->references(), 1u);

  probe = nullptr;
  EXPECT_EQ(Probe::live(), 0u);
}

TEST(Handles, AConstructorThatThrowsIsNotCounted) {
  std::size_t const before = Probe::kivAllocTrackTypeInfo_.allocations();
  // The exception leaves the constructor body, so there is no finished object to count.
  EXPECT_THROW(allocate<Probe>([](Probe*) { throwRangeException("no"); }), RangeException);
  EXPECT_EQ(Probe::kivAllocTrackTypeInfo_.allocations(), before);
}

TEST(Handles, AnEmptyHandleIsNotValid) {
  EXPECT_EQ(Support::refusal([] { valid(Ptr<Probe>()); }), "null ValidPtr");
}

TEST(Handles, ThreadsMayShareHandlesAndStringsOnceThatIsSwitchedOn) {
  VFPtrInterface::enableThreadSafePointers = true;
  // Declared before the probe, so the switch goes back only after the last handle is gone.
  ScopeExit const restore([] { VFPtrInterface::enableThreadSafePointers = false; });
  auto const probe = allocate<Probe>();
  std::size_t const strings = String::kivAllocTrackTypeInfo_.live();
  {
    String const text = "shared";
    auto const copyOften = [&] {
      // The three threads together make and drop 300,000 copies of the pair, so a lost update
      // would show in the counts below.
      for (int i = 0; i < 100; ++i) std::vector const copies(1000, std::pair(probe, text));
    };
    // Destroying the array joins the threads, before the text and the lambda they use go and
    // before the counts are read.
    std::jthread const threads[] = {std::jthread(copyOften), std::jthread(copyOften), std::jthread(copyOften)};
  }
  EXPECT_EQ(probe->references(), 1u);
  EXPECT_EQ(String::kivAllocTrackTypeInfo_.live(), strings);
}

}  // namespace

/*
 * Tests two helpers for errors: `Expect`, a scope that marks kinds of exceptions as expected on
 * the current thread, and `FirstError`, which runs steps to the end and keeps the earliest failure
 * for later.
 */
#include <Kiv/Exception.h>
#include <gmock/gmock.h>
#include <support/Values.h>

#include <thread>

namespace {

using namespace Kiv;

TEST(Errors, AreExpectedOnlyInsideAScopeOfTheirKindOnTheirThread) {
  {
    Expect const outer(Expect::nameInUse);
    {
      Expect const inner(Expect::failedAttachment);
      // The inner scope adds its kind to that of the outer one and does not replace it.
      EXPECT_TRUE(NameInUseException().wasExpected());
      EXPECT_TRUE(EntityIdUnavailableException().wasExpected());
      EXPECT_FALSE(RangeException("").wasExpected());
      // Joined at once, so the other thread does its check while both scopes are still open here.
      std::thread([] { EXPECT_FALSE(NameInUseException().wasExpected()); }).join();
    }
    EXPECT_TRUE(NameInUseException().wasExpected());
    EXPECT_FALSE(EntityIdUnavailableException().wasExpected());
  }
  EXPECT_FALSE(NameInUseException().wasExpected());
}

TEST(Errors, FirstErrorRunsEveryStepAndRaisesTheEarliestOnce) {
  FirstError error;
  bool finished = false;
  error.attempt([] { throwRangeException("first"); });
  error.attempt([] { throwInternalException("second"); });
  error.attempt([&] { finished = true; });
  EXPECT_TRUE(finished);
  EXPECT_EQ(Support::refusal([&] { error.rethrow(); }), "first");
  // The first `rethrow` used up the error, so a second call does nothing.
  EXPECT_NO_THROW(error.rethrow());
}

}  // namespace

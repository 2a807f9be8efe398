#include <gmock/gmock.h>

#include <BgpCommon/Bgp>
#include <functional>
#include <memory>

namespace {

using namespace Routing::Bgp;

/// Notes its hooks in a shared log: its letter for a change, with "!" after a throw and "0" for the last handle.
struct Probe : Config::Notifiee {
  Probe(std::string& sharedLog, char ownLetter) : log(sharedLog), letter(ownLetter) {}

  void onMaxPaths() override {
    log += letter;
    // The reaction may destroy this reactor.
    if (auto const reaction = std::exchange(once, {})) reaction();
  }
  void onNotificationException() override { log += {letter, '!'}; }
  void onZeroReferences() override { log += {letter, '0'}; }

  std::string& log;
  char letter;
  std::function<void()> once;
};

class Reactors : public testing::Test {
 protected:
  Kiv::Ptr<Probe> attach(char letter) {
    auto probe = Kiv::allocate<Probe>(log, letter);
    probe->observe(config);
    return probe;
  }

  /// Makes a change, and returns what was logged since the last one.
  std::string change() {
    config->maxPathsIs(config->maxPaths() + 1);
    return std::exchange(log, {});
  }

  std::string log;
  Kiv::Ptr<Config> config = configFactory("red");
};

TEST_F(Reactors, HearOnlyWhileBoundRegisteredAndActive) {
  Probe a(log, 'a');
  a.notifierIs(config);
  EXPECT_EQ(change(), "");
  a.isRegisteredNotifieeIs(true);
  a.isRegisteredNotifieeIs(true);
  EXPECT_EQ(change(), "a");

  a.hasNotificationActiveIs(false);
  a.hasNotificationActiveIs(false);
  EXPECT_FALSE(a.isRegisteredNotifiee());
  EXPECT_EQ(change(), "");
  a.hasNotificationActiveIs(true);
  EXPECT_EQ(change(), "a");

  a.isRegisteredNotifieeIs(false);
  a.hasNotificationActiveIs(false);
  a.hasNotificationActiveIs(true);
  EXPECT_EQ(change(), "") << "switching on gives back only a registration that switching off took";
}

TEST_F(Reactors, SwitchingOnGivesBackOnlyARegistrationThatNothingHasChangedSinceSwitchingOff) {
  // Steps: o observes red, b binds to red, m moves to blue, x unbinds, r registers, u unregisters,
  // - switches off, + switches on.
  struct Case {
    char const* steps;
    char const* hears;  ///< Which of red and blue it hears of afterwards.
    bool registered;
  };
  Case const cases[] = {
      {"o-", "", false},         // switched off, it is not registered
      {"o-+", "red", true},      // and switching on gives the registration back
      {"o-+-+", "red", true},    // as often as it is switched
      {"o-u+", "", false},       // unless it was unregistered while off
      {"o-u+-+", "", false},     // which then stands through later switching
      {"o-+u-+", "", false},     // as does one made while on
      {"o-r", "", true},         // registered while off, it still hears nothing
      {"o-r+", "red", true},     // until it is switched on
      {"o-ur+", "red", true},    // the last choice made while off counts
      {"o-ru+", "", false},      // whichever it is
      {"bu-+", "", false},       // switching on gives back no registration that was not there
      {"bu-r+", "red", true},    // but a registration made while off stands
      {"bu-ru+", "", false},     // whichever it is
      {"-o+", "red", true},      // as does observing while off
      {"o-m+", "blue", true},    // the registration comes back on the current notifier
      {"o-mu+", "", false},      // unless it was unregistered there
      {"o-x+", "", true},        // or on none
      {"o-xb+", "red", true},    // until it is bound again
      {"o-xu+b", "", false},     // unless it was unregistered while unbound
      {"bu-m+", "", false},      // a move while off registers nothing
      {"bu-mr+", "blue", true},  // and a registration after it stands
  };
  auto const blue = configFactory("blue");
  for (auto const& [steps, hears, registered] : cases) {
    SCOPED_TRACE(steps);
    Probe a(log, 'a');
    for (char const* step = steps; *step; ++step) {
      switch (*step) {
        case 'o': a.observe(config); break;
        case 'b': a.notifierIs(config); break;
        case 'm': a.notifierIs(blue); break;
        case 'x': a.notifierIs(nullptr); break;
        case 'r': a.isRegisteredNotifieeIs(true); break;
        case 'u': a.isRegisteredNotifieeIs(false); break;
        case '-': a.hasNotificationActiveIs(false); break;
        case '+': a.hasNotificationActiveIs(true); break;
      }
    }
    std::string heard;
    if (!change().empty()) heard += "red";
    blue->maxPathsIs(blue->maxPaths() + 1);
    if (!std::exchange(log, {}).empty()) heard += "blue";
    EXPECT_EQ(heard, hears);
    EXPECT_EQ(a.isRegisteredNotifiee(), registered);
  }
}

TEST_F(Reactors, RunInTheOrderOfRegistration) {
  Probe a(log, 'a');
  a.notifierIs(config);
  auto const b = attach('b'), c = attach('c');
  a.isRegisteredNotifieeIs(true);
  b->notifierIs(config);
  EXPECT_EQ(change(), "bca");
}

TEST_F(Reactors, ThoseOfStreamsRunFirst) {
  struct Feeder : Probe {
    Feeder(std::string& sharedLog, char ownLetter) : Probe(sharedLog, ownLetter) { feedsStream_ = true; }
  } s(log, 's'), t(log, 't');
  auto const a = attach('a');
  s.observe(config);
  auto const b = attach('b');
  t.observe(config);
  EXPECT_EQ(change(), "stab");
}

TEST_F(Reactors, MoveWithTheirNotifierAndAreUnboundByAnotherType) {
  auto const a = attach('a');
  auto const other = configFactory("blue");
  a->notifierIs(other);
  EXPECT_EQ(change(), "");
  EXPECT_EQ(config->references(), 1u);
  other->maxPathsIs(2);
  EXPECT_EQ(log, "a");

  a->notifierIs(other->defaultPeerConfig());
  EXPECT_FALSE(a->notifier());
  EXPECT_EQ(other->references(), 1u);
  EXPECT_TRUE(other->notifieeList().empty());
}

TEST_F(Reactors, AHookMayChangeTheEntityAgain) {
  auto const a = attach('a'), b = attach('b'), c = attach('c');
  b->once = [&] {
    EXPECT_EQ(config->maxPaths(), 7u);
    config->maxPathsIs(8);
  };
  config->maxPathsIs(7);
  EXPECT_EQ(log, "ababcc");
  EXPECT_EQ(config->maxPaths(), 8u);
}

TEST_F(Reactors, OneThatLeavesDuringAVisitIsSkipped) {
  std::function<void(Kiv::Ptr<Probe>&)> const waysToLeave[] = {
      [](auto& probe) { probe = nullptr; },
      [](auto& probe) { probe->notifierIs(nullptr); },
      [](auto& probe) { probe->isRegisteredNotifieeIs(false); },
      [](auto& probe) { probe->hasNotificationActiveIs(false); },
  };
  // Every set of four reactors, sent away by each of the four.
  for (auto const& leave : waysToLeave) {
    for (int sender = 0; sender < 4; ++sender) {
      for (unsigned leavers = 0; leavers < 16; ++leavers) {
        Kiv::Ptr<Probe> probes[] = {attach('a'), attach('b'), attach('c'), attach('d')};
        std::string now, later;
        for (int i = 0; i < 4; ++i) {
          bool const stays = !(leavers >> i & 1);
          if (stays || i <= sender) now += probes[i]->letter;
          if (stays) later += probes[i]->letter;
        }
        probes[sender]->once = [&] {
          for (int i = 0; i < 4; ++i) {
            if (leavers >> i & 1) leave(probes[i]);
          }
        };
        ASSERT_EQ(change(), now);
        ASSERT_EQ(change(), later);
      }
    }
  }
}

TEST_F(Reactors, OneThatLeavesDuringAnInnerVisitIsSkippedByTheOuterToo) {
  auto a = attach('a'), b = attach('b'), c = attach('c');
  a->once = [&] {
    c->once = [&] { b = nullptr; };
    config->maxPathsIs(50);
  };
  EXPECT_EQ(change(), "aabcc");
}

TEST_F(Reactors, OneThatJoinsDuringAVisitHearsOnlyLaterChanges) {
  Kiv::Ptr<Probe> a = attach('a'), b = attach('b'), c = attach('c'), d;
  a->once = [&] {
    d = attach('d');
    c = nullptr;
  };
  EXPECT_EQ(change(), "ab");
  EXPECT_EQ(change(), "abd");
}

TEST_F(Reactors, AThrowingHookDoesNotKeepTheChangeFromTheOthers) {
  auto const a = attach('a'), b = attach('b'), c = attach('c');
  a->once = [] { throw std::domain_error("first"); };
  b->once = [] { throw std::range_error("second"); };
  EXPECT_THROW(config->maxPathsIs(7), std::domain_error);
  EXPECT_EQ(std::exchange(log, {}), "aa!bb!c");
  EXPECT_EQ(config->maxPaths(), 7u);
  EXPECT_EQ(change(), "abc");
}

TEST_F(Reactors, OneWithAnOwnerIsToldOfItsExceptionUnlessItsHookDestroyedIt) {
  auto const a = std::make_unique<Probe>(log, 'a');
  auto b = std::make_unique<Probe>(log, 'b');
  a->observe(config);
  b->observe(config);
  auto const c = attach('c');
  a->once = [] { throw std::domain_error("hook"); };
  b->once = [&] {
    b.reset();
    throw std::domain_error("hook");
  };
  EXPECT_THROW(config->maxPathsIs(7), std::domain_error);
  EXPECT_EQ(log, "aa!bc");
}

TEST_F(Reactors, TheEntityOutlivesTheVisitInWhichItsLastHandleGoes) {
  auto const a = attach('a'), b = attach('b');
  a->isWeakReferenceIs(true);
  b->isWeakReferenceIs(true);
  a->once = [&] { config = nullptr; };
  config->maxPathsIs(7);
  EXPECT_EQ(log, "aba0b0");
}

TEST_F(Reactors, OnlyAStrongOneKeepsItsEntityAlive) {
  auto const a = attach('a');
  a->isWeakReferenceIs(true);
  a->isWeakReferenceIs(true);
  EXPECT_EQ(config->references(), 1u);
  a->isWeakReferenceIs(false);
  config = nullptr;
  EXPECT_EQ(a->notifier()->name(), "red");

  a->isWeakReferenceIs(true);
  EXPECT_EQ(log, "a0");
  EXPECT_FALSE(a->notifier());
}

TEST_F(Reactors, AWeakOneIsUnboundByItsEntitysDeathWhetherItListensOrNot) {
  auto const listening = attach('a'), unregistered = attach('b'), inactive = attach('c');
  unregistered->isRegisteredNotifieeIs(false);
  inactive->hasNotificationActiveIs(false);
  for (auto const& probe : {listening, unregistered, inactive}) probe->isWeakReferenceIs(true);
  config = configFactory("blue");
  EXPECT_EQ(std::exchange(log, {}), "a0");

  inactive->hasNotificationActiveIs(true);
  for (auto const& probe : {listening, unregistered, inactive}) {
    ASSERT_EQ(probe->kivNotifierEntity(), nullptr);
    probe->observe(config);
  }
  EXPECT_EQ(config->references(), 1u);
  EXPECT_EQ(change(), "abc");
}

TEST_F(Reactors, OneDestroyedWhileMarkedForDeletionLeavesTheList) {
  attach('a')->kivMarkedForDeletionIs(true);
  ASSERT_TRUE(config->notifieeList().empty());
  EXPECT_EQ(change(), "");
}

}  // namespace

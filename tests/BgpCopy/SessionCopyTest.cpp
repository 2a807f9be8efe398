/*
 * Tests handleEntity(), which brings the dest config in line with src and returns whether it
 * changed anything, the AS number aside. The fixture initializes the handler, whose filter then
 * keeps the listen ranges from the copier, so that the handler's own merge deals with them. That
 * merge removes what src lacks before it adds or rewrites the rest. The trace tests send trace
 * lines and listener marks to one stream, which shows whether each change is announced before it
 * is made.
 */
#include <BgpCopy/ListenRangeCopyHandler.h>
#include <Kiv/Trace.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Listener.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using testing::ElementsAre;
using testing::IsEmpty;
using Prefix = Wirl::IpGenPrefix;

// The defaults leave an AS that is set and an empty peer filter. With hasAsn false the number is
// still stored.
PeerSpecifier specifier(char const* prefix, Kiv::U32 asn, char const* filter = "", bool hasAsn = true) {
  PeerSpecifier made{Prefix(prefix)};
  made.hasAsn = hasAsn;
  made.asn = asn;
  made.peerFilter = filter;
  return made;
}

// Stores the specifier under its own prefix. Calling it again with the same range name adds to
// that range.
void accept(Config& config, char const* range, PeerSpecifier const& peers) {
  config.listenRangeIs(range)->prefixListIs(peers.prefix, peers);
}

struct SessionCopy : testing::Test {
  // Marks listenRange in the filter. Without this the copier would handle the ranges itself, by
  // other rules.
  SessionCopy() { handler->initialize(); }

  bool copy() { return handler->handleEntity(copier, dest, src, "/bgp"); }

  // Not const, unlike the other members, because some tests replace the handler or drop it during
  // a copy.
  Kiv::Ptr<ListenRangeCopyHandler> handler = listenRangeCopyHandlerFactory();
  Kiv::Ptr<Cli::Session::EntityCopy> const copier = Kiv::allocate<Cli::Session::EntityCopy>();
  Kiv::Ptr<Config> const dest = configFactory("red");
  Kiv::Ptr<Config> const src = configFactory("red");
};

TEST_F(SessionCopy, WritesTheAsNumberThenTheRestThenTheListenRanges) {
  src->listenLimitIs(10);
  src->asNumberIs(64512);
  src->maxPathsIs(4);
  accept(*src, "added", specifier("10.0.0.0/8", 1));
  accept(*dest, "gone", specifier("10.0.0.0/8", 1));
  Listener listener(dest);

  EXPECT_TRUE(copy());
  EXPECT_EQ(firstDifference(src, dest), "");
  // The limit was set before the AS number in src, yet the AS number is written first. The surplus
  // range goes before the new one comes.
  EXPECT_THAT(listener.heard(),
              ElementsAre("asNumber", "listenLimit", "maxPaths", "listenRange['gone']", "listenRange['added']"));
}

TEST_F(SessionCopy, EachKindOfDifferenceIsMendedAndReportedOnce) {
  struct {
    char const* what;
    std::function<void()> change;
  } const cases[] = {
      {"another attribute", [&] { src->maxPathsIs(4); }},
      {"an empty range", [&] { src->listenRangeIs("a"); }},
      {"a prefix", [&] { accept(*src, "a", specifier("10.0.0.0/8", 1)); }},
      {"the AS", [&] { accept(*src, "a", specifier("10.0.0.0/8", 2)); }},
      {"the filter", [&] { accept(*src, "a", specifier("10.0.0.0/8", 2, "f")); }},
      {"hasAsn", [&] { accept(*src, "a", specifier("10.0.0.0/8", 2, "f", false)); }},
      {"a prefix with default settings", [&] { accept(*src, "a", specifier("11.0.0.0/8", 0)); }},
      {"a default specifier", [&] { src->listenRange("a")->prefixListIs(Prefix("12.0.0.0/8"), {}); }},
      {"removed prefixes", [&] { src->listenRange("a")->prefixListDelAll(); }},
      {"a removed range", [&] { src->listenRangeDel("a"); }},
  };
  // The cases share both configs and build on one another, so their order matters: "the AS" alters
  // the entry that "a prefix" made. An entry with default settings must be copied too, though its
  // settings equal those assumed for a prefix that dest does not have.
  for (auto const& [what, change] : cases) {
    SCOPED_TRACE(what);
    change();
    EXPECT_TRUE(copy());
    EXPECT_EQ(firstDifference(src, dest), "");

    // Listeners join after the first copy, so they show that a second one finds nothing to write.
    Listener ofConfig(dest), ofRange(dest->listenRange("a"));
    EXPECT_FALSE(copy());
    EXPECT_THAT(ofConfig.heard(), IsEmpty());
    EXPECT_THAT(ofRange.heard(), IsEmpty());
  }
}

TEST_F(SessionCopy, NeitherTheAsNumberNorASpecifiersOwnPrefixCountsAsAChange) {
  src->asNumberIs(64512);
  Prefix const key("10.0.0.0/8");
  src->listenRangeIs("a")->prefixListIs(key, specifier("1.0.0.0/8", 1));
  dest->listenRangeIs("a")->prefixListIs(key, specifier("2.0.0.0/8", 1));

  EXPECT_FALSE(copy());
  EXPECT_EQ(dest->asNumber(), 64512u);
  EXPECT_EQ(dest->listenRange("a")->prefixList(key).prefix, Prefix("2.0.0.0/8"));

  // Without the filter, the copier gets to the ranges first.
  handler = listenRangeCopyHandlerFactory();
  EXPECT_TRUE(copy());
  EXPECT_EQ(firstDifference(src, dest), "");
}

TEST_F(SessionCopy, RefusesAnythingButACopierAndTwoConfigsBeforeAnyChange) {
  src->asNumberIs(64512);
  // A directory is an entity but no Config, and it is refused with the same message as null.
  auto const other = vrfConfigDirFactory("bgp");
  auto const raises = testing::ThrowsMessage<Kiv::RangeException>("null ValidPtr");

  EXPECT_THAT([&] { handler->handleEntity(nullptr, dest, src, ""); }, raises);
  EXPECT_THAT([&] { handler->handleEntity(copier, nullptr, src, ""); }, raises);
  EXPECT_THAT([&] { handler->handleEntity(copier, dest, nullptr, ""); }, raises);
  EXPECT_THAT([&] { handler->handleEntity(copier, other, src, ""); }, raises);
  EXPECT_THAT([&] { handler->handleEntity(copier, dest, other, ""); }, raises);
  // The AS number is what a copy writes first, so its being 0 shows that all the checks came
  // earlier.
  EXPECT_EQ(dest->asNumber(), 0u);
}

TEST_F(SessionCopy, SurvivesAHookThatAddsARangeAndDropsTheHandler) {
  accept(*src, "a", specifier("10.0.0.0/8", 1));
  Listener listener(dest, [&](std::string const& change) {
    // Drops the fixture's reference while handleEntity() is still running on that handler, right
    // at its first write.
    if (change == "asNumber") handler = nullptr;
    // Adds a range to dest in the middle of the merge. Removals are over by then, so the new range
    // stays although src does not have it.
    if (change == "listenRange['a']") accept(*dest, "the hook's", specifier("11.0.0.0/8", 1));
  });
  src->asNumberIs(64512);

  EXPECT_TRUE(copy());
  EXPECT_EQ(dest->listenRange("a")->prefixList().size(), 1u);
  EXPECT_EQ(dest->listenRange("the hook's")->prefixList().size(), 1u);
}

TEST_F(SessionCopy, AHooksExceptionEndsTheCopyWhereItStands) {
  src->maxPathsIs(4);
  accept(*src, "a", specifier("10.0.0.0/8", 1));
  Listener listener(dest, [](std::string const& change) {
    if (change == "listenRange['a']") throw std::logic_error("refused");
  });

  EXPECT_THROW(copy(), std::logic_error);
  EXPECT_EQ(dest->maxPaths(), 4u);
  // The hook throws when the range is added, before its prefixes are written. Nothing is rolled
  // back: maxPaths stays copied and the range stays empty.
  EXPECT_EQ(dest->listenRange("a")->prefixList().size(), 0u);
  // The range now exists and is not added again, so the hook stays quiet and the second copy
  // completes the work.
  EXPECT_TRUE(copy());
  EXPECT_EQ(firstDifference(src, dest), "");
}

struct SessionCopyTrace : SessionCopy {
  // The base's constructor has already run, so its initialize() call leaves no trace in the
  // output.
  SessionCopyTrace() { Kiv::Tracing::streamIs(&output); }
  ~SessionCopyTrace() override {
    // The stream is global state and points at a member of this fixture, so it is unset before
    // that member is destroyed. The level is reset as well, or later tests would trace.
    Kiv::Tracing::streamIs(nullptr);
    Kiv::Tracing::levelIs("Bgp", 8, false);
  }

  std::ostringstream output;
};

TEST_F(SessionCopyTrace, EachChangeIsAnnouncedBeforeItIsMade) {
  accept(*dest, "gone", specifier("9.0.0.0/8", 1));
  accept(*src, "added", specifier("11.0.0.0/8", 0, "f", false));
  Kiv::Tracing::levelIs("Bgp", 8, true);
  // A new handler, since the fixture's own is initialized already and the test wants to see that
  // step traced.
  handler = listenRangeCopyHandlerFactory();
  auto const mark = [&](std::string const&) { output << "changed\n"; };
  Listener ofConfig(dest, mark), ofHandler(handler, mark);

  handler->initialize();
  copy();
  // Specifiers are printed as hasAsn/asn//filter, and 1/0// stands for a prefix that dest did not
  // have. No mark follows the last line, because the config and the handler are watched but not
  // the range.
  EXPECT_EQ(output.str(),
            "Bgp 8 BgpCopy:98 initialize: "
            "BgpCopy:98:ListenRangeCopyHandler::initialize Routing::Bgp::ListenRangeCopyHandler('/') \n"
            "changed\n"
            "Bgp 8 BgpCopy:22 handleEntity: "
            "BgpCopy:22:ListenRangeCopyHandler::handleEntity Routing::Bgp::ListenRangeCopyHandler('/') \n"
            "Bgp 8 BgpCopy:43 handleEntity: deleting listenRange: gone\n"
            "changed\n"
            "Bgp 8 BgpCopy:63 handleEntity: adding listenRange: added\n"
            "changed\n"
            "Bgp 8 BgpCopy:86 handleEntity: Changing peer spec for prefix:11.0.0.0/8 prev: 1/0// new: 0/0//f\n");
}

TEST_F(SessionCopyTrace, PrefixesAreRemovedAndThenWrittenInAscendingOrder) {
  // Added in descending order, so the ascending order in the trace cannot simply come from
  // insertion.
  for (char const* prefix : {"13.0.0.0/8", "12.0.0.0/8", "11.0.0.0/8", "10.0.0.0/8"}) {
    accept(*dest, "a", specifier(prefix, 1, "old"));
  }
  accept(*src, "a", specifier("10.0.0.0/8", 4200000000, "new"));
  accept(*src, "a", specifier("13.0.0.0/8", 1, "old"));
  Kiv::Tracing::levelIs("Bgp", 8, true);
  Listener listener(dest->listenRange("a"), [&](std::string const&) { output << "changed\n"; });

  copy();
  EXPECT_THAT(output.str(),
              testing::EndsWith(") \n"
                                "Bgp 8 BgpCopy:51 handleEntity: deleting listenRange prefix:11.0.0.0/8\n"
                                "changed\n"
                                "Bgp 8 BgpCopy:51 handleEntity: deleting listenRange prefix:12.0.0.0/8\n"
                                "changed\n"
                                "Bgp 8 BgpCopy:86 handleEntity: Changing peer spec for prefix:10.0.0.0/8"
                                " prev: 1/1//old new: 1/4200000000//new\n"
                                "changed\n"));
}

TEST_F(SessionCopyTrace, NoNameOrFilterCanForgeALine) {
  accept(*dest, "old\r\n", specifier("9.0.0.0/8", 1));
  // The name holds a line break followed by text that looks like a trace line. Control characters
  // are written as \x and two hex digits, so it all stays on one line.
  accept(*src, "gone\nBgp 8 BgpCopy:63 handleEntity: adding listenRange: forged",
         specifier("10.0.0.0/8", 1, "f\x1b[1A"));
  auto const dir = listenRangeCopyHandlerDirFactory("dir\n");
  handler = dir->copyHandlerIs();
  handler->initialize();
  Kiv::Tracing::levelIs("Bgp", 8, true);

  copy();
  EXPECT_EQ(output.str(),
            "Bgp 8 BgpCopy:22 handleEntity: BgpCopy:22:ListenRangeCopyHandler::handleEntity "
            "Routing::Bgp::ListenRangeCopyHandler('/dir\\x0a/copyHandler') \n"
            "Bgp 8 BgpCopy:43 handleEntity: deleting listenRange: old\\x0d\\x0a\n"
            "Bgp 8 BgpCopy:63 handleEntity: adding listenRange: "
            "gone\\x0aBgp 8 BgpCopy:63 handleEntity: adding listenRange: forged\n"
            "Bgp 8 BgpCopy:86 handleEntity: Changing peer spec for prefix:10.0.0.0/8 prev: 1/0// new: 1/1//"
            "f\\x1b[1A\n");
}

// Counts how often it is written to a stream. The count is held by reference, so copies made on
// the way add to the same number.
struct CountsFormatting {
  int& count;
  friend std::ostream& operator<<(std::ostream& stream, CountsFormatting piece) { return stream << ++piece.count; }
};

TEST_F(SessionCopyTrace, NothingIsFormattedUnlessFacilityLevelAndStreamAreAllSet) {
  int formatted = 0;
  // Tells whether the trace call formatted its argument, and sets the count back for the next try.
  auto const traces = [&] {
    Kiv::TraceHandle("Bgp").trace(8, {"file", 1, "function"}, CountsFormatting{formatted});
    return std::exchange(formatted, 0) != 0;
  };
  EXPECT_FALSE(traces());
  // Levels are switched on one by one: neither 7 nor 9 turns on 8, and another facility's 8 does
  // not count.
  for (auto const& [facility, level] : {std::pair{"Bgp", 7u}, {"Bgp", 9u}, {"Other", 8u}}) {
    Kiv::Tracing::levelIs(facility, level, true);
    EXPECT_FALSE(traces()) << facility << level;
    Kiv::Tracing::levelIs(facility, level, false);
  }
  Kiv::Tracing::levelIs("Bgp", 8, true);
  EXPECT_TRUE(traces());
  Kiv::Tracing::levelIs("Bgp", 8, false);
  EXPECT_FALSE(traces());
  Kiv::Tracing::levelIs("Bgp", 8, true);
  // The level is still on here, so the absent stream alone prevents the formatting.
  Kiv::Tracing::streamIs(nullptr);
  EXPECT_FALSE(traces());
}

}  // namespace

#include <gmock/gmock.h>
#include <support/Directories.h>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::Kiv_BitSet;
using Kiv::NboAttrLog::Out;
using testing::ElementsAre;
using testing::IsEmpty;

struct ElementWriter : testing::Test, Published<ClearResponseDir> {};

TEST(ElementGate, SendsMarksOrDropsAChange) {
  enum Fate { sent, marked, dropped };
  struct Case {
    char const* name;
    Kiv::U32 flipped;
    std::size_t room;
    Fate fate;
    bool staysActive = false;
  };
  Case const cases[] = {
      {"just enough room", 0, Out::recordRoom, sent},
      {"no room", 0, Out::recordRoom - 1, marked},
      {"deferred", Kiv_BitSet::deferToFlowOut, Out::capacity, marked},
      {"deferred, in a pass", Kiv_BitSet::deferToFlowOut | Kiv_BitSet::handlingScheduledFlowOut, Out::capacity,
       sent},
      {"silenced", Kiv_BitSet::silenced, 0, dropped},
      {"blocked, which comes before read-only", Kiv_BitSet::outputBlocked | Kiv_BitSet::readOnly, 0, dropped},
      {"not enabled", Kiv_BitSet::outputEnabled, 0, dropped},
      {"active", Kiv_BitSet::active | Kiv_BitSet::readOnly, 0, dropped},
      {"suppressed", Kiv_BitSet::suppressed, 0, dropped},
      {"suppressed and active", Kiv_BitSet::suppressed | Kiv_BitSet::active, 0, dropped, true},
  };
  for (Case const& c : cases) {
    for (bool const withState : {false, true}) {
      SCOPED_TRACE(c.name + std::string(withState ? ", with a flow-out state" : ""));
      Published<ClearResponseDir> source;
      auto const& adapter = source.adapter;
      if (withState) adapter->demuxer()->createFlowOut(*adapter, Kiv::NboAttrLog::FlowOut::pastLastAttribute);
      adapter->flagsIs({adapter->flags().word ^ c.flipped});
      source.wire.roomIs(c.room);

      source.dir->bgpPeerClearResponseIs("key", true);
      EXPECT_EQ(!source.wire.end->out()->unsent().empty(), c.fate == sent);
      EXPECT_EQ(adapter->flowOut() && adapter->flowOut()->kivIsBgpPeerClearResponseDirtyDel("key"),
                c.fate == marked);
      EXPECT_EQ(adapter->flags().has(Kiv_BitSet::noFlowOutState), !withState && c.fate != marked);
      EXPECT_EQ(adapter->flags().has(Kiv_BitSet::active), c.staysActive);
    }
  }
}

TEST_F(ElementWriter, SendsOnlyTheLatestStateOfAMarkedKey) {
  dir->bgpPeerClearResponseIs("removed", true);
  wire.sent();
  wire.roomIs(0);
  dir->bgpPeerClearResponseDel("removed");
  for (bool const value : {true, false, true, false}) dir->bgpPeerClearResponseIs("changed", value);
  EXPECT_THAT(wire.sent(), IsEmpty());

  wire.roomIs(std::nullopt);
  Kiv::EntityId const own = adapter->entityId();
  EXPECT_THAT(wire.sent(),
              testing::UnorderedElementsAre(Record{{own, -membersId}, encoded(Kiv::String("removed"))},
                                            Record{{own, membersId}, encoded(Kiv::String("changed"), false)}));
  EXPECT_TRUE(adapter->flags().has(Kiv_BitSet::noFlowOutState));
}

TEST_F(ElementWriter, UnmarksAKeyThatOvertakesTheOthers) {
  wire.roomIs(0);
  dir->bgpPeerClearResponseIs("a", true);
  dir->bgpPeerClearResponseIs("b", true);
  wire.roomIs(std::nullopt);
  dir->bgpPeerClearResponseDel("b");
  EXPECT_THAT(told(wire), ElementsAre("-b", "+a"));
}

TEST_F(ElementWriter, MakesUpForATimeWithoutOutputByAResend) {
  adapter->flagIs(Kiv_BitSet::outputEnabled, false);
  dir->bgpPeerClearResponseIs("missed", true);
  EXPECT_THAT(told(wire), IsEmpty());
  adapter->flagIs(Kiv_BitSet::outputEnabled, true);
  EXPECT_THAT(told(wire), ElementsAre("begin", "+missed", "end"));

  Received<ClearResponseDir> replica;
  replica.adapter->flagIs(Kiv_BitSet::outputEnabled, false);
  replica.adapter->flagIs(Kiv_BitSet::outputEnabled, true);
  EXPECT_THAT(told(replica.wire), IsEmpty());
}

TEST_F(ElementWriter, AnswersANotificationOnlyForItsOwnAttributeAndWithAKey) {
  Kiv::String const key = "absent";
  for (Kiv::AttributeId const attribute : {membersId, -membersId, 130, 259, 0, INT32_MIN}) {
    adapter->doNotification(attribute, &key);
    adapter->doNotification(attribute, nullptr);
  }
  EXPECT_THAT(told(wire), ElementsAre("-absent", "-absent"));
}

}  // namespace

/*
 * Checks the copy handler, its directory and its filter against the attribute stream, in both
 * directions. Most tests use one Wire: an entity is published to see which records go out, or
 * mounted and fed hand-made records through deliver(), and wire.sent() hands over what has
 * gathered since the last call. The later tests join two ends by a link, call settle() and compare
 * source and replica. Ids appear as plain numbers: 386 to 391 belong to the base handler, 514 is
 * the filter, 258 is a directory's handler or a filter's names, and a negative id removes.
 */
#include <BgpCopy/Streams.h>
#include <gmock/gmock.h>
#include <support/Compare.h>
#include <support/Listener.h>
#include <support/Wire.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::EntityId;
using Kiv::String;
using Kiv::U16;
using Kiv::NboAttrLog::PayloadSection;
using Kiv::NboAttrLog::TypeId;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Gtest builds a new fixture for each test, so each starts with an unused wire and a handler that
// has no parent. Nothing is published or mounted yet; the test picks the direction.
struct CopyHandlerStream : testing::Test {
  /// Gets the first transfer out of the way, and returns the id in the entity's records.
  EntityId published(Kiv::Ptr<Kiv::Entity> const& entity) {
    wire.end->publish(entity);
    // Drained here so that a test can find its own first record at sent().at(0).
    wire.sent();
    return sentId(entity);
  }

  // Records that go out carry an id in its mirrored form, while delivered ones use the id from
  // idOf(), mount() or newId() as it is. Mixing the two up makes a comparison fail.
  EntityId sentId(Kiv::Ptr<Kiv::Entity const> const& entity) const { return wire.idOf(entity).mirrored(); }

  // Body of a 391 record: the index is the key, then come the two references, the path, the
  // attribute name and the member's own id. A null reference is written as a default EntityId,
  // hence the {} in many calls.
  std::string queueMember(Kiv::U32 index, EntityId dest, EntityId src, EntityId member) const {
    return encoded(index, dest, src, String("/bgp"), String("asNumber"), member);
  }

  // Declared before the handler, and therefore destroyed after it.
  Wire wire;
  Kiv::Ptr<ListenRangeCopyHandler> const handler = listenRangeCopyHandlerFactory();
};

TEST_F(CopyHandlerStream, AnOrphanNamesBothBasesAndSendsTheirAttributesFirst) {
  wire.end->publish(handler);
  auto const records = wire.sent();
  // Nothing is set, so the single children 387 and 514 go out as removals, which tell a peer to
  // drop one it may still hold. The empty queue is framed by a begin and an end with no member
  // between them. The base's 386 to 391 come before the derived type's 514.
  EXPECT_THAT(outline(records),
              ElementsAre("136", "135", "386", "-387", "388", "389", "390", "begin 391", "end 391", "-514", "135"));
  // Types are listed from the most derived to the root. Nothing stands between the constructorArgs
  // and entityId marks, because the factory took no argument.
  EXPECT_EQ(records.at(0).body, encoded(PayloadSection::types, TypeId{"Routing::Bgp::ListenRangeCopyHandler"},
                                        TypeId{"Cli::Session::EntityCopyGlobalSessionHandler"},
                                        TypeId{"Cli::Session::EntityCopyHandler"}, PayloadSection::constructorArgs,
                                        PayloadSection::entityId, sentId(handler)));
}

// The directory has one handler and the handler one filter, so an announcement holds only the new
// child's id, and a removal has an empty body. Compare 391, where an index must come first.
TEST_F(CopyHandlerStream, TheHandlerAndItsFilterAreAnnouncedAndClearedWithoutAKey) {
  auto const dir = listenRangeCopyHandlerDirFactory("copy");
  EntityId const dirId = published(dir);

  auto const child = dir->copyHandlerIs();
  EntityId const childId = sentId(child);
  EXPECT_EQ(wire.sent().at(0), (Record{{dirId, 258, 1, 0, 151, 0}, encoded(childId)}));
  auto const filter = child->filteredAttributeIs();
  EXPECT_EQ(wire.sent().at(0), (Record{{childId, 514, 1, 0, 151, 0}, encoded(sentId(filter))}));

  // The filter goes while its handler is still attached, so the handler's -514 is sent before the
  // directory's -258.
  child->filteredAttributeDel();
  dir->copyHandlerDel();
  EXPECT_THAT(wire.sent(),
              ElementsAre(Record{{childId, -514, 0, 0, 0, 0}, ""}, Record{{dirId, -258, 0, 0, 0, 0}, ""}));
}

TEST_F(CopyHandlerStream, EachChangeOfABaseAttributeIsOneRecord) {
  auto const status = Kiv::allocate<Cli::Session::Status>();
  auto const config = configFactory("red");
  // Status and config are published too, so that a reference to them can be sent as an id that the
  // wire knows.
  EntityId const statusId = published(status), configId = published(config), id = published(handler);

  // With room on the wire, the two changes are not merged: the reference and its clearing give one
  // 386 record each.
  handler->sessionStatusIs(status);
  handler->sessionStatusIs(nullptr);
  // One enqueue sends two records: first the numbering (390), then the member at index 0 (391).
  // The dequeue sends only -391. The expected 390 body is read after the dequeue and still
  // matches, since dequeuing leaves the numbering alone.
  EntityId const memberId = sentId(handler->postAttributeCopyEnq(config, nullptr, "/bgp", "asNumber"));
  handler->postAttributeCopyDeq();
  EXPECT_THAT(wire.sent(), ElementsAre(Record{{id, 386}, encoded(statusId)}, Record{{id, 386}, encoded(EntityId())},
                                       Record{{id, 390}, encoded(handler->postAttributeCopyMetadata())},
                                       Record{{id, 391, 1, 0, 151, 0}, queueMember(0, configId, {}, memberId)},
                                       Record{{id, -391}, encoded(0u)}));

  // Unlike the filter, this single child has a key: its name precedes its id in the body.
  auto const copied = handler->copiedIs("done");
  EXPECT_EQ(wire.sent().at(0), (Record{{id, 387, 1, 0, 151, 0}, encoded(String("done"), sentId(copied))}));
}

TEST_F(CopyHandlerStream, ReplayAnswersARemovalIdOnlyForTheQueue) {
  published(handler);
  Kiv::U32 const index = 7;
  // Each id is replayed with a pointer to index 7, which the queue does not hold. 387 and 514 find
  // no child and come out as removals, and 390 is sent as it stands. Both 391 and -391 come out as
  // -391, but -387, -390 and -514 send nothing, and neither do 258, 259 and 515.
  for (Kiv::AttributeId const id : {258, 259, 387, -387, 390, -390, 391, -391, 514, -514, 515}) {
    wire.adapter(handler)->doNotification(id, &index);
  }
  EXPECT_THAT(outline(wire.sent()), ElementsAre("-387", "390", "-391", "-391", "-514"));
}

TEST_F(CopyHandlerStream, TheFilterHasTheFirstBitOfTheThirdLevelAndIsResentLast) {
  published(handler);
  // Without room, changes are kept as dirty bits instead of becoming records, which lets the test
  // look at the bits.
  wire.roomIs(0);
  handler->copiedIs("done");
  handler->copiedDel();
  auto const state = wire.adapter(handler)->flowOut();
  // Making and dropping `copied` concerns the second level only, so the third level's set is still
  // empty.
  EXPECT_EQ(state->kivDirtyBitSet2().kivBitSet().to_ulong(), 0u);
  handler->initialize();
  handler->filteredAttributeDel();
  EXPECT_EQ(state->kivDirtyBitSet2().kivBitSet().to_ulong(), 1u);
  // The result is the attribute at which the pass had to stop. Starting at 392 skips the whole
  // base level, the pending 387 included, so the pass first stops at 514, for which there is no
  // room.
  EXPECT_EQ(wire.adapter(handler)->handleAttrFlowOut(392), 514);

  wire.roomIs(std::nullopt);
  // A start at 515 lies behind the filter, so there is nothing to stop at and the result is 0.
  EXPECT_EQ(wire.adapter(handler)->handleAttrFlowOut(515), 0);
  // Each child was made and dropped while nothing could leave, so only its final absence is sent,
  // the base level first.
  EXPECT_THAT(outline(wire.sent()), ElementsAre("-387", "-514"));

  using DirState = ListenRangeCopyHandlerDir::KivNboAttrLogSa::FlowOut;
  // In the directory's state, 258 is the second bit of its level, hence the value 2. A state that
  // starts at 259 has nothing to send.
  EXPECT_EQ(Kiv::allocate<DirState>(258)->kivDirtyBitSet0().kivBitSet().to_ulong(), 2u);
  EXPECT_FALSE(Kiv::allocate<DirState>(259)->hasDirtyAttributes());
}

TEST_F(CopyHandlerStream, AFilterWithoutAnEntityIdHoldsThePassUntilThereIsOne) {
  published(handler);
  // An announcement must carry the child's id. With no ids left the filter cannot be announced, so
  // the pass stays at 514 and sends nothing.
  wire.end->out()->demuxer()->entityIdsLeftIs(0);
  handler->initialize();
  EXPECT_EQ(wire.adapter(handler)->handleAttrFlowOut(514), 514);
  EXPECT_THAT(wire.sent(), IsEmpty());

  // A single id is enough. The announcement comes first, because the filter's own records, its one
  // name between begin and end, are addressed by that id.
  wire.end->out()->demuxer()->entityIdsLeftIs(1);
  EXPECT_THAT(outline(wire.sent()), ElementsAre("514", "begin 258", "258", "end 258"));
}

TEST_F(CopyHandlerStream, AnAnnouncedFilterIsBoundInPlaceUnlessItCameUnderAnotherId) {
  // Made before the mount, so the peer's first announcement meets a filter that is already there.
  auto const stale = handler->filteredAttributeIs();
  EntityId const id = wire.mount(handler), first = wire.newId(), second = wire.newId();
  Listener listener(handler);

  // The existing filter takes on the announced id instead of being replaced. Neither the markers
  // nor a repeat under the same id change anything, so the listener hears nothing.
  wire.deliver({id, 514}, encoded(first));
  wire.deliverMarker(id, 514, Marker::begin);
  wire.deliverMarker(id, 514, Marker::end);
  wire.deliver({id, 514}, encoded(first));
  EXPECT_EQ(wire.idOf(stale), first);
  EXPECT_THAT(listener.heard(), IsEmpty());

  // Another id means another entity on the peer's side, so the old filter is dropped and a new one
  // made. The listener hears of both steps.
  wire.deliver({id, 514}, encoded(second));
  EXPECT_NE(handler->filteredAttribute(), stale);
  EXPECT_EQ(wire.idOf(handler->filteredAttribute()), second);
  EXPECT_THAT(listener.heard(), ElementsAre("filteredAttribute", "filteredAttribute"));

  wire.deliver({id, -514});
  EXPECT_FALSE(handler->filteredAttribute());
  // What the peer itself announced or removed is not echoed to it.
  EXPECT_THAT(wire.sent(), IsEmpty());
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(CopyHandlerStream, TheFilterIsReplacedAndKeepsItsIdThoughAHookMakesAnotherChildAndThrows) {
  EntityId const id = wire.mount(handler), second = wire.newId();
  wire.deliver({id, 514}, encoded(wire.newId()));
  // Attached after the first announcement, so the hook runs only for the replacement. It makes a
  // sibling child in the middle of that change and then throws.
  Listener listener(handler, [&](std::string const& change) {
    if (change != "filteredAttribute") return;
    handler->copiedIs("the hook's");
    throw std::logic_error("refused");
  });

  wire.deliver({id, 514}, encoded(second));
  // This record is addressed to the filter by its new id. The name arrives only if that id was
  // bound in spite of the exception.
  wire.deliver({second, 258}, encoded(String("listenRange"), true));
  // The exception does not leave deliver(); it is collected in the wire's errors.
  EXPECT_THAT(wire.errors, ElementsAre("refused"));
  EXPECT_TRUE(Kiv::valid(handler->filteredAttribute()).attributeName("listenRange"));
  // The hook's child is a local change and must go out, although it was made while a record from
  // the peer was being handled.
  EXPECT_EQ(wire.sent().at(0),
            (Record{{id.mirrored(), 387, 1, 0, 151, 0}, encoded(String("the hook's"), sentId(handler->copied()))}));
}

TEST_F(CopyHandlerStream, ChildrenOfEveryLevelAreAttachedByNameAndLeaveWithTheHandler) {
  auto const filter = handler->filteredAttributeIs();
  auto const copied = handler->copiedIs("done");
  published(handler);

  Kiv::KivType const* const type = handler->fwkType();
  // Each child is attached under its attribute's name and announced in the order of the calls. The
  // third call offers the filter under the name `copied`, where it does not fit, and adds no
  // record.
  type->childAttrLogIs(type, "filteredAttribute", filter, wire.end->out());
  type->childAttrLogIs(type, "copied", copied, wire.end->out());
  type->childAttrLogIs(type, "copied", filter, wire.end->out());
  EXPECT_THAT(outline(wire.sent()), ElementsAre("514", "387"));

  // Taking the handler off the connection takes both children along, so their later changes send
  // nothing.
  handler->kivNboAttrLogSaDel(wire.end->out());
  filter->attributeNameIs("listenRange", true);
  copied->pathIs("/bgp", true);
  EXPECT_THAT(wire.sent(), IsEmpty());
}

TEST_F(CopyHandlerStream, AnEnvelopeStandsForTheFirstChildAttributeInItsList) {
  EntityId const id = wire.mount(handler), filter = wire.newId(), copied = wire.newId();
  Listener listener(handler);

  // The first number is the byte length of the id list with its closing 0, the second the offset
  // of the entity id in the body. Here an offset of 200 and then a list length of 200 run past the
  // end, and an offset of 13 falls inside the key, which starts at 12. Each is refused and binds
  // nothing.
  wire.deliver({id, 144}, encoded(U16(16), U16(200), 600, 514, 387, 0u, filter));
  wire.deliver({id, 144}, encoded(U16(200), U16(0), 514, 0u, filter));
  wire.deliver({id, 144}, encoded(U16(8), U16(13), 387, 0u, String("done"), copied));
  EXPECT_THAT(std::exchange(wire.errors, {}),
              testing::AllOf(testing::SizeIs(3), testing::Each(HasSubstr("envelope"))));
  // 386 is a reference and not a child, so this envelope causes neither an error nor a
  // notification.
  wire.deliver({id, 144}, encoded(U16(8), U16(0), 386, 0u, EntityId()));
  EXPECT_THAT(listener.heard(), IsEmpty());

  // Between the key, of which the filter has none, and the entity id lie bytes to skip.
  wire.deliver({id, 144}, encoded(U16(16), U16(24), 389, 514, 387, 0u, 99u, filter));
  EXPECT_EQ(wire.idOf(handler->filteredAttribute()), filter);
  // Four bytes of head and eight of list end at 12, the key "done" takes eight more and the value
  // to skip four, which puts the id at 24.
  wire.deliver({id, 144}, encoded(U16(8), U16(24), 387, 0u, String("done"), 99u, copied));
  EXPECT_EQ(wire.idOf(handler->copied()), copied);
  wire.deliver({id, -144}, encoded(U16(8), U16(0), -514));
  EXPECT_THAT(listener.heard(), ElementsAre("filteredAttribute", "copied", "filteredAttribute"));
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(CopyHandlerStream, AReferenceMustBeToAKnownEntityOfTheRightType) {
  auto const status = Kiv::allocate<Cli::Session::Status>();
  EntityId const id = wire.mount(handler), statusId = wire.mount(status), unknown = wire.newId();

  wire.deliver({id, 386}, encoded(statusId));
  EXPECT_EQ(handler->sessionStatus(), status);
  // A known entity of the wrong type is an error that names the expected type, and the reference
  // stays null.
  wire.deliver({id, 388}, encoded(statusId));
  EXPECT_FALSE(handler->handlerTable());
  EXPECT_THAT(std::exchange(wire.errors, {}), ElementsAre(HasSubstr("EntityCopyCustomHandlerTable")));

  // An unknown target, as either end, is no error: the member is just not made. Only index 3, with
  // one known and one null reference, gets into the queue.
  wire.deliver({id, 391}, queueMember(1, unknown, statusId, wire.newId()));
  wire.deliver({id, 391}, queueMember(2, statusId, unknown, wire.newId()));
  wire.deliver({id, 391}, queueMember(3, statusId, {}, wire.newId()));
  ASSERT_EQ(handler->postAttributeCopy().size(), 1u);
  EXPECT_EQ(handler->postAttributeCopy(3)->dest(), status);
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(CopyHandlerStream, AReferenceArrivesOnceItsTargetHas) {
  auto const status = Kiv::allocate<Cli::Session::Status>();
  auto const configs = vrfConfigDirFactory("bgp"), configsCopy = vrfConfigDirFactory("bgp");
  auto const replica = listenRangeCopyHandlerFactory();
  handler->sessionStatusIs(status);
  handler->postAttributeCopyEnq(configs->vrfConfigIs("red"), nullptr, "/bgp", "asNumber");

  Kiv::NboAttrLog::MemoryPair link;
  link.b->receive(replica);
  link.b->receive(configsCopy);
  // Accepts entities for which no replica was named, here the status, and does nothing more with
  // them.
  link.b->receiveAny([](auto const&) {});
  // Published before the directory that holds its queued target, so the member has to wait for
  // that target.
  link.a->publish(handler);
  link.a->publish(configs);
  link.settle();
  EXPECT_EQ(replica->postAttributeCopy(0)->dest(), configsCopy->vrfConfig("red"));
  EXPECT_FALSE(replica->sessionStatus());
  // The reference to the unpublished status does not keep the sender busy: there is nothing to
  // write until the status is announced.
  EXPECT_FALSE(link.a->wantsWrite());

  link.a->publish(status);
  link.settle();
  EXPECT_TRUE(replica->sessionStatus());
}

// A cycle of handles would never be freed, and the end of a long chain of them would overflow the stack.
TEST_F(CopyHandlerStream, AQueuedCopyCannotReferToAQueuedCopyOrToWhatHoldsOne) {
  auto const dir = listenRangeCopyHandlerDirFactory("copy");
  EntityId const id = wire.mount(handler), dirId = wire.mount(dir), first = wire.newId();
  wire.deliver({id, 391}, queueMember(0, wire.mount(vrfConfigDirFactory("bgp")), {}, first));

  // The handler itself, its queued member and a directory, each tried as both ends, give the six
  // errors. The rule goes by type: this directory does not even hold this handler.
  for (EntityId const target : {id, first, dirId}) {
    wire.deliver({id, 391}, queueMember(1, target, {}, wire.newId()));
    wire.deliver({id, 391}, queueMember(1, {}, target, wire.newId()));
  }
  EXPECT_EQ(handler->postAttributeCopy().size(), 1u);
  EXPECT_THAT(wire.errors, testing::AllOf(testing::SizeIs(6), testing::Each(HasSubstr("cannot be referred to"))));
}

TEST_F(CopyHandlerStream, APeersLastIndexLeavesNoRoomBehindIt) {
  Kiv::U32 const last = 0xFFFFFFFF;
  EntityId const id = wire.mount(handler);
  auto const enqueue = [&] { return handler->postAttributeCopyEnq(nullptr, nullptr, "/bgp", "asNumber"); };
  wire.deliver({id, 391}, queueMember(last, {}, {}, wire.newId()));
  // No index follows 0xFFFFFFFF. Enqueuing throws instead of wrapping round to 0, where it could
  // meet an existing member, and leaves the queue as it was.
  EXPECT_THROW(enqueue(), Kiv::RangeException);
  EXPECT_EQ(handler->postAttributeCopy().size(), 1u);

  Cli::Session::PostAttributeCopyMetadata numbering;
  numbering.nextIndex = last;
  wire.deliver({id, -391}, encoded(last));
  wire.deliver({id, 390}, encoded(numbering));
  // The last index can still be given out once. The numbering cannot move past it and stays as the
  // peer sent it, so this enqueue sends 391 without the usual 390.
  EXPECT_EQ(enqueue()->index(), last);
  EXPECT_THROW(enqueue(), Kiv::RangeException);
  EXPECT_THAT(outline(wire.sent()), ElementsAre("391"));
  EXPECT_EQ(handler->postAttributeCopyMetadata(), numbering);
  EXPECT_THAT(wire.errors, IsEmpty());
}

TEST_F(CopyHandlerStream, TheParentObjectHearsOfEachReferenceStringAndChild) {
  struct : Kiv::PtrInterface {
    void kivRecordArrivedIs(bool) override { ++calls; }
    int calls = 0;
  } parent;
  // Has to precede the mount, so that the connection knows the parent object before the first
  // record arrives.
  handler->kivNboAttrLogSaIs({}, 1, wire.end->out(), &parent);
  EntityId const id = wire.mount(handler);

  struct {
    Kiv::AttributeId id;
    std::string body;
    int calls;
  } const cases[] = {
      {386, encoded(EntityId()), 1},
      {387, encoded(String("done"), wire.newId()), 1},
      {-387, "", 0},
      {390, encoded(Cli::Session::PostAttributeCopyMetadata()), 0},
      {391, queueMember(0, {}, {}, wire.newId()), 3},
      {391, queueMember(1, wire.newId(), {}, wire.newId()), 2},
      {-391, encoded(0u), 0},
      {514, encoded(wire.newId()), 1},
  };
  for (auto const& record : cases) {
    wire.deliver({id, record.id}, record.body);
    // The exchange resets the counter, so each case counts only its own record. A member with null
    // references gives 3 calls, one whose dest is unknown gives 2, and removals and the numbering
    // give none.
    EXPECT_EQ(std::exchange(parent.calls, 0), record.calls) << record.id;
  }
  EXPECT_THAT(wire.errors, IsEmpty());
  // The wire outlives the local parent object that it was given, so the connection is ended before
  // that object goes.
  wire.end->close();
}

/// What comes before the peer's resend: nothing, its sync mode, or a marker that names a single child.
enum class LeadIn { none, resyncing, childMarker };

constexpr LeadIn leadIns[] = {LeadIn::none, LeadIn::resyncing, LeadIn::childMarker};

// `child` matters only for the marker lead-in; with LeadIn::none nothing is delivered at all.
void open(Wire& wire, EntityId id, LeadIn leadIn, Kiv::AttributeId child) {
  using SyncMode = Kiv::StreamAdapter::SyncMode;
  if (leadIn == LeadIn::resyncing)
    wire.deliver({id, Kiv::NboAttrLog::LogAttr::syncMode}, encoded(SyncMode::resyncing));
  if (leadIn == LeadIn::childMarker) wire.deliverMarker(id, child, Marker::begin);
}

/// Both handler types have the single child `copied` (387) before their queue (391).
std::pair<char const*, Kiv::Ptr<Cli::Session::EntityCopyGlobalSessionHandler> (*)()> const handlerTypes[] = {
    {"ListenRangeCopyHandler",
     [] { return Kiv::Ptr<Cli::Session::EntityCopyGlobalSessionHandler>(listenRangeCopyHandlerFactory()); }},
    {"EntityCopyGlobalSessionHandler",
     [] { return Kiv::allocate<Cli::Session::EntityCopyGlobalSessionHandler>(); }},
};

TEST(CopyHandlerResend, TheQueuesBeginBindsItWhateverCameBeforeSoThatAHooksChangeIsNotSentBack) {
  for (auto const& [type, make] : handlerTypes) {
    for (Access const access : {Access::writable, Access::readOnly}) {
      for (LeadIn const leadIn : leadIns) {
        SCOPED_TRACE(testing::Message()
                     << type << ", read-only " << (access == Access::readOnly) << ", lead-in " << int(leadIn));
        Wire wire;
        auto const handler = make();
        // A member that only this end has, which gives the hook something to delete.
        handler->postAttributeCopyIs(1, nullptr, nullptr, "/local", "a");
        EntityId const id = wire.mount(handler, access);
        auto const adapter = handler->kivNboAttrLogSa(wire.end->out());
        open(wire, id, leadIn, 387);
        wire.deliverMarker(id, 391, Marker::begin);
        EXPECT_TRUE(adapter->handlingFlowInFor(391));

        // On a read-only mount a local change raises an exception, so only the flow-in state is
        // checked there.
        if (access == Access::writable) {
          // Fires when the peer's member 0 arrives, between begin and end. Deleting member 1 there
          // must take effect locally and yet send no -391, because the queue is bound until its
          // end marker.
          Listener const hook(handler, [&](std::string const& change) {
            if (change == "postAttributeCopy[0]") handler->postAttributeCopyDel(1);
          });
          wire.deliver({id, 391}, encoded(0u, EntityId(), EntityId(), String("/peer"), String("a"), wire.newId()));
          EXPECT_FALSE(handler->postAttributeCopy(1));
          EXPECT_THAT(wire.sent(), IsEmpty());
        }
        wire.deliverMarker(id, 391, Marker::end);
        EXPECT_FALSE(adapter->handlingFlowInFor(391));
        EXPECT_THAT(wire.errors, IsEmpty());
      }
    }
  }
}

/// What a local change of a single child does on a mount: the records it sends, or the error it raises.
std::vector<std::string> outcome(Wire& wire, auto change) {
  try {
    change();
  } catch (Kiv::ReadOnlyException const& error) {
    // A refusal becomes an ordinary value, so runs on both kinds of mount can be compared alike.
    // Another exception would still fail the test.
    return {error.what()};
  }
  return outline(wire.sent());
}

// No marker of this end ever names a single child, so neither a resend nor the peer's marker mutes its changes.
TEST(CopyHandlerResend, ASingleChildThatComesFirstChangesDuringAResendAsAtAnyOtherTime) {
  struct Case {
    char const* type;
    Kiv::AttributeId child;
    /// Mounts an entity, and gives its id and its change.
    std::function<std::pair<EntityId, std::function<void()>>(Wire&, Access)> mounted;
  };
  std::vector<Case> cases;
  for (auto const& handlerType : handlerTypes) {
    // The change captures the handler by value, which keeps it alive after `mounted` has returned.
    cases.push_back({handlerType.first, 387, [make = handlerType.second](Wire& wire, Access access) {
                       auto const handler = make();
                       return std::pair{wire.mount(handler, access),
                                        std::function<void()>([handler] { handler->copiedIs("local"); })};
                     }});
  }
  cases.push_back(
      {"ListenRangeCopyHandlerDir", 258, [](Wire& wire, Access access) {
         auto const dir = listenRangeCopyHandlerDirFactory("copy");
         return std::pair{wire.mount(dir, access), std::function<void()>([dir] { dir->copyHandlerIs(); })};
       }});

  for (Case const& c : cases) {
    for (Access const access : {Access::writable, Access::readOnly}) {
      // Holds the result of the run without a lead-in, which the other two are compared with.
      // LeadIn::none must therefore stay first in leadIns.
      std::vector<std::string> outside;
      for (LeadIn const leadIn : leadIns) {
        SCOPED_TRACE(testing::Message()
                     << c.type << ", read-only " << (access == Access::readOnly) << ", lead-in " << int(leadIn));
        Wire wire;
        auto const [id, change] = c.mounted(wire, access);
        open(wire, id, leadIn, c.child);
        auto const seen = outcome(wire, change);
        if (leadIn == LeadIn::none) {
          ASSERT_THAT(seen, testing::Not(IsEmpty()));
          EXPECT_THAT(seen.front(), access == Access::writable
                                        ? testing::Matcher<std::string>(std::to_string(c.child))
                                        : HasSubstr("is read-only"));
          outside = seen;
        }
        EXPECT_EQ(seen, outside);
        EXPECT_THAT(wire.errors, IsEmpty());
      }
    }
  }
}

TEST(CopyHandlerReplica, FollowsOnEveryLevelFromAStaleStateAndThroughBackPressure) {
  auto const source = listenRangeCopyHandlerDirFactory("copy"), replica = listenRangeCopyHandlerDirFactory("copy");
  auto const status = Kiv::allocate<Cli::Session::Status>(), statusReplica = Kiv::allocate<Cli::Session::Status>();
  auto const handler = source->copyHandlerIs(), follower = replica->copyHandlerIs();
  handler->initialize();
  handler->sessionStatusIs(status);
  handler->copiedIs("new")->pathIs("/bgp", true);
  handler->externalDestIs(std::string(100'000, 'x'));
  handler->postAttributeCopyEnq(status, nullptr, "/new", "a");
  // Leftovers that the source does not have: another name in the filter, another `copied` and
  // queue members 0 to 2. Following the source means removing these, not just adding to them.
  follower->filteredAttributeIs()->attributeNameIs("stale", true);
  follower->copiedIs("stale");
  for (int i = 0; i < 3; ++i) follower->postAttributeCopyEnq(nullptr, nullptr, "/stale", "a");

  Kiv::NboAttrLog::MemoryPair link;
  link.a->publish(source);
  link.a->publish(status);
  link.b->receive(replica);
  link.b->receive(statusReplica);
  link.settle();
  EXPECT_EQ(firstDifference(source, replica), "");
  // A reference is translated to the replica's own counterpart and does not point at the source's
  // status.
  EXPECT_EQ(follower->sessionStatus(), statusReplica);
  EXPECT_EQ(follower->postAttributeCopy(0)->dest(), statusReplica);
  // Three enqueues had brought the follower's numbering to 3; the source's value of 1 replaces it.
  EXPECT_EQ(follower->postAttributeCopyMetadata().nextIndex, 1u);

  // From here on the changes pile up, and each child is replaced under the same name or index. The
  // replica must not take the new one for the old and keep its content: the new filter has no
  // names, and the new `copied` no paths.
  link.a->out()->roomIs(0);
  handler->filteredAttributeDel();
  handler->filteredAttributeIs();
  handler->copiedDel();
  handler->copiedIs("new");
  handler->postAttributeCopyDeq();
  // Filling index 0 by hand does not move the numbering, which stays at 1. The next enqueue
  // therefore takes 1 and leaves 2.
  handler->postAttributeCopyIs(0, nullptr, status, "/again", "b");
  handler->postAttributeCopyEnq(nullptr, nullptr, "/next", "c");
  link.a->out()->roomIs(std::nullopt);
  link.settle();
  EXPECT_EQ(firstDifference(source, replica), "");
  EXPECT_EQ(follower->postAttributeCopyMetadata().nextIndex, 2u);
}

TEST(CopyHandlerReplica, KeepsNoOlderChildInThePlaceOfOneThatFitsNoFrame) {
  // 2 << 20 is 2,097,152 characters, more than a frame takes.
  std::string const huge(2 << 20, 'p');
  // `add` puts in a small child, `replace` swaps it for one that is too large, and `holdsTheOld`
  // looks for any child in that place on the replica.
  struct Child {
    char const* name;
    std::function<void(ListenRangeCopyHandler&)> add, replace;
    std::function<bool(ListenRangeCopyHandler const&)> holdsTheOld;
    Kiv::AttributeId id;
  };
  Child const children[] = {
      // Its key is small, but a constructor argument is not.
      {"queued copy", [](auto& handler) { handler.postAttributeCopyIs(5, nullptr, nullptr, "/small", "a"); },
       [&](auto& handler) {
         handler.postAttributeCopyDel(5);
         handler.postAttributeCopyIs(5, nullptr, nullptr, huge, "a");
       },
       [](auto const& handler) { return bool(handler.postAttributeCopy(5)); }, 391},
      {"copied", [](auto& handler) { handler.copiedIs("/small"); }, [&](auto& handler) { handler.copiedIs(huge); },
       [](auto const& handler) { return bool(handler.copied()); }, 387},
  };
  enum When { withRoom, withoutRoom, inAResync };
  for (Child const& child : children) {
    for (When const when : {withRoom, withoutRoom, inAResync}) {
      SCOPED_TRACE(std::string(child.name) + ", case " + std::to_string(when));
      auto const source = listenRangeCopyHandlerFactory(), replica = listenRangeCopyHandlerFactory();
      child.add(*source);
      // A neighbour that must survive: refusing one child may not cost the rest of the queue.
      source->postAttributeCopyIs(6, nullptr, nullptr, "/kept", "a");
      Support::ReportingPair link(source, replica);
      auto& errors = link.errors;
      // The old child must have reached the replica first, or its absence later would prove
      // nothing.
      ASSERT_TRUE(child.holdsTheOld(*replica));

      // Closing the room makes the replacement wait; doThis() then starts a resend that cannot get
      // out, so the change falls in the middle of it.
      if (when != withRoom) link.a->out()->roomIs(0);
      if (when == inAResync) source->kivNboAttrLogSa(link.a->out())->doThis();
      child.replace(*source);
      link.a->out()->roomIs(std::nullopt);
      link.settle();
      // The new child cannot be sent, but the removal of the old one still must be. Otherwise the
      // replica would go on showing a child that the source has dropped.
      EXPECT_FALSE(child.holdsTheOld(*replica));
      EXPECT_TRUE(replica->postAttributeCopy(6));
      EXPECT_THAT(errors, ElementsAre(HasSubstr("attribute " + std::to_string(child.id) + " exceeds")));
      // The refused child is given up after its one report and does not stay pending.
      EXPECT_FALSE(link.a->wantsWrite());
    }
  }
}

// A queued copy that fits no frame is reported once, though it or another member names an entity that the peer
// lacks, which has the queue sent again each time any entity is announced.
TEST(CopyHandlerReplica, ReportsAQueuedCopyThatFitsNoFrameOnceThoughAReferenceWaitsForAnEntityThePeerLacks) {
  std::string const huge(2 << 20, 'p');
  struct Case {
    bool refusedNamesIt;
    bool anotherWaits;
  } const cases[] = {{true, false}, {false, true}, {true, true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "the refused one names it " << c.refusedNamesIt << ", another waits "
                                    << c.anotherWaits);
    auto const source = listenRangeCopyHandlerFactory(), replica = listenRangeCopyHandlerFactory();
    Support::ReportingPair link(source, replica);
    // On no connection, so the peer does not know it.
    auto const elsewhere = vrfConfigDirFactory("elsewhere")->vrfConfigIs("red");
    if (c.anotherWaits) source->postAttributeCopyIs(4, elsewhere, nullptr, "/waits", "a");
    source->postAttributeCopyIs(5, c.refusedNamesIt ? elsewhere : nullptr, nullptr, huge, "a");
    // Each new member is itself an announced entity, so each round can have the queue sent again
    // while a reference waits. That gives the refused member at 5 three chances to be reported
    // twice.
    for (Kiv::U32 index = 6; index < 9; ++index) {
      source->postAttributeCopyIs(index, nullptr, nullptr, "/kept", "a");
      link.settle();
    }
    EXPECT_TRUE(replica->postAttributeCopy(8));
    EXPECT_FALSE(replica->postAttributeCopy(5));
    EXPECT_THAT(link.errors, ElementsAre(HasSubstr("attribute 391 exceeds")));
  }
}

}  // namespace

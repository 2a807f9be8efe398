/*
 * Tests the copy handler and its directory without a connection: how children are made, named,
 * refused and dropped, and which observer hears of what. changeEveryAttribute() touches the
 * attributes one by one while observers note the ids they hear, so the expected lists show both
 * the scope and the order of notifications. Several tests repeat a call through the generic
 * interface, which finds types, children and methods by name. Listener::heard() empties its list,
 * so each check covers only what came since the one before.
 */
#include <BgpCopy/ListenRangeCopyHandler.h>
#include <gmock/gmock.h>
#include <support/Listener.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using Cli::Session::EntityCopyGlobalSessionHandler;
using Kiv::generic;
using Support::Listener;
using testing::ElementsAre;
using testing::IsEmpty;

// Runs in ascending order of ids, which the expected lists rely on: 386 to 389 with one call each,
// then the enqueue, which changes both 390 and 391, and last 514.
void changeEveryAttribute(ListenRangeCopyHandler& handler) {
  handler.sessionStatusIs(Kiv::allocate<Cli::Session::Status>());
  handler.copiedIs("done");
  handler.handlerTableIs(Kiv::allocate<Cli::Session::EntityCopyCustomHandlerTable>());
  handler.externalDestIs("elsewhere");
  handler.postAttributeCopyEnq(nullptr, nullptr, "/bgp", "asNumber");
  handler.filteredAttributeIs();
}

// Base picks the level that is observed. The override keeps the id and ignores the value, so the
// same watcher serves each type.
template <class Base>
struct IdWatcher : Base {
  void kivOnAttribute(Kiv::AttributeId id, void const*) override { heard.push_back(id); }
  std::vector<Kiv::AttributeId> heard;
};

TEST(CopyHandler, InitializeMakesTheFilterOnceAndMarksOnlyTheListenRanges) {
  auto const dir = listenRangeCopyHandlerDirFactory("copy");
  auto const handler = dir->copyHandlerIs();
  EXPECT_EQ(dir->copyHandlerIs(), handler);
  EXPECT_FALSE(handler->filteredAttribute());
  Listener listener(handler);

  handler->initialize();
  auto const filter = handler->filteredAttribute();
  // Unmarks the name, so that the second initialize() has something to restore. It must do so on
  // the same filter, without making another.
  filter->attributeNameIs("listenRange", false);
  generic(handler)->call("initialize");
  EXPECT_EQ(handler->filteredAttribute(), filter);
  EXPECT_EQ(filter->fullName(), "/copy/copyHandler/filteredAttribute");
  EXPECT_TRUE(filter->attributeName("listenRange"));
  EXPECT_EQ(filter->attributeName().size(), 1u);
  EXPECT_THAT(listener.heard(), ElementsAre("filteredAttribute"));

  // The removal returns the filter, and null when there is none left. The local pointer keeps the
  // removed filter alive, but it no longer has a parent.
  EXPECT_EQ(handler->filteredAttributeDel(), filter);
  EXPECT_FALSE(handler->filteredAttributeDel());
  EXPECT_FALSE(filter->parent());
  EXPECT_THAT(listener.heard(), ElementsAre("filteredAttribute"));
}

TEST(CopyHandler, ANewChildHasItsParentButIsNotStored) {
  auto const dir = listenRangeCopyHandlerDirFactory("copy");
  Listener listener(dir);
  // The `new` form sets the parent, which is why the full name already works, but neither stores
  // the child nor notifies anyone. Storing is left to the `Is` form.
  auto const handler = dir->newCopyHandler();

  EXPECT_EQ(handler->newFilteredAttribute()->fullName(), "/copy/copyHandler/filteredAttribute");
  EXPECT_FALSE(dir->copyHandler());
  EXPECT_FALSE(handler->filteredAttribute());
  EXPECT_THAT(listener.heard(), IsEmpty());
}

TEST(CopyHandler, EachReactorHearsOfTheLevelsThatItsTypeHas) {
  auto const handler = listenRangeCopyHandlerFactory();
  IdWatcher<Cli::Session::EntityCopyHandler::NotifieeConst> first;
  IdWatcher<EntityCopyGlobalSessionHandler::NotifieeConst> second;
  IdWatcher<ListenRangeCopyHandler::NotifieeConst> third;
  first.observe(handler);
  second.observe(handler);
  third.observe(handler);

  changeEveryAttribute(*handler);
  // The root level has none of these attributes. The second has 386 to 391, and only the third
  // adds the filter's 514.
  EXPECT_THAT(first.heard, IsEmpty());
  EXPECT_THAT(second.heard, ElementsAre(386, 387, 388, 389, 390, 391));
  EXPECT_THAT(third.heard, ElementsAre(386, 387, 388, 389, 390, 391, 514));
}

TEST(CopyHandler, AGenericObserverHearsOnlyOfAttributesThatTheDescriptorLists) {
  struct : Kiv::GenericNotifiee {
    void onRawAttribute(Kiv::AttributeId id) override { heard.push_back(id); }
    void onRawAttribute(Kiv::AttributeId id, void const*) override { heard.push_back(id); }
    std::vector<Kiv::AttributeId> heard;
  } observer;
  auto const handler = listenRangeCopyHandlerFactory();
  observer.notifierIs(handler);

  changeEveryAttribute(*handler);
  // 390 is left out although the enqueue changed it: the descriptor's rows below do not list it,
  // and the generic observer goes by those.
  EXPECT_THAT(observer.heard, ElementsAre(386, 387, 388, 389, 391, 514));

  std::vector<Kiv::AttributeId> listed;
  for (Kiv::KivAttr const& attr : handler->fwkType()->rows()) listed.push_back(attr.id);
  EXPECT_THAT(listed, ElementsAre(130, 141, 138, 139, 143, 259, 386, 387, 388, 389, 391, 258, 514, 515));
}

TEST(CopyHandler, ADyingDirectoryAndHandlerTellOfTheirChildrenOwnLevelFirst) {
  auto dir = listenRangeCopyHandlerDirFactory("copy");
  changeEveryAttribute(*dir->copyHandlerIs());
  IdWatcher<ListenRangeCopyHandlerDir::NotifieeConst> ofDir;
  IdWatcher<ListenRangeCopyHandler::NotifieeConst> ofHandler;
  // Weak and set before observe(), so that the watchers do not keep alive the very objects whose
  // end they are to witness.
  ofDir.isWeakReferenceIs(true);
  ofDir.observe(dir);
  ofHandler.isWeakReferenceIs(true);
  ofHandler.observe(dir->copyHandler());

  dir = nullptr;
  EXPECT_THAT(ofDir.heard, ElementsAre(258));
  // Only children are told of: the handler's own filter first, then the base's `copied` and queue.
  // The references 386 and 388 and the string 389 are silent.
  EXPECT_THAT(ofHandler.heard, ElementsAre(514, 387, 391));
}

TEST(CopyHandler, AQueuedCopyRefusesAReferenceThatNoAnnouncementMayCarry) {
  auto const dir = listenRangeCopyHandlerDirFactory("copy");
  auto const handler = dir->copyHandlerIs();
  auto const queued = handler->postAttributeCopyEnq(configFactory("red"), nullptr, "/bgp", "asNumber");
  Listener listener(handler);
  Kiv::Generic const object = generic(handler);
  Kiv::Ptr<Kiv::Entity> const none;

  // Four targets that hold queued copies, are one or can lead to one. The last is a handler
  // unrelated to this one, so the type alone decides.
  for (Kiv::Ptr<Kiv::Entity> const& target :
       {Kiv::Ptr<Kiv::Entity>(handler), Kiv::Ptr<Kiv::Entity>(queued), Kiv::Ptr<Kiv::Entity>(dir),
        Kiv::Ptr<Kiv::Entity>(Kiv::allocate<EntityCopyGlobalSessionHandler>())}) {
    std::string const message =
        std::string("a ") + target->fwkType()->name + " cannot be referred to in an announcement";
    // Each target is tried as dest and as src, and each time through three ways in: by index, by
    // enqueue and by name. All must refuse with the same message.
    for (auto const& ends : {std::pair(target, none), std::pair(none, target)}) {
      auto const& dest = ends.first;
      auto const& src = ends.second;
      EXPECT_EQ(Support::refusal([&] { handler->postAttributeCopyIs(1, dest, src, "/bgp", "a"); }), message);
      EXPECT_EQ(Support::refusal([&] { handler->postAttributeCopyEnq(dest, src, "/bgp", "a"); }), message);
      Kiv::GenericArgs const args = {generic(1u), generic(dest), generic(src), generic(Kiv::String("/bgp")),
                                     generic(Kiv::Name("a"))};
      EXPECT_EQ(Support::refusal([&] { object->childIs("postAttributeCopy", args); }), message);
    }
  }
  EXPECT_EQ(handler->postAttributeCopy().size(), 1u);
  // Still 1 after the refused enqueues, which must not use up an index.
  EXPECT_EQ(handler->postAttributeCopyMetadata().nextIndex, 1u);
  EXPECT_THAT(listener.heard(), IsEmpty());

  // The base's own queue holds the same line.
  auto const base = Kiv::allocate<EntityCopyGlobalSessionHandler>();
  EXPECT_THROW(base->postAttributeCopyIs(0, base, base, "/bgp", "a"), Kiv::RangeException);
  EXPECT_TRUE(base->postAttributeCopy().empty());
}

TEST(CopyHandler, IsMadeAndCalledByName) {
  Kiv::Generic const dir =
      Kiv::newInstance("Routing::Bgp::ListenRangeCopyHandlerDir", {generic(Kiv::Name("copy"))});
  Kiv::Generic const handler = dir->childIs("copyHandler");
  Kiv::Generic const copier = generic(Kiv::allocate<Cli::Session::EntityCopy>());
  auto const dest = configFactory("red"), src = configFactory("red");
  src->listenRangeIs("servers");
  // Only the handler's own merge can copy the range then, not that of its base.
  handler->call("initialize");

  Kiv::GenericArgs const args = {copier, generic(dest), generic(src), generic(Kiv::String("/bgp"))};
  // The result tells whether anything was changed, so the same call on the now equal configs gives
  // false.
  EXPECT_TRUE(handler->call("handleEntity", args)->as<bool>());
  EXPECT_TRUE(dest->listenRangeHas("servers"));
  EXPECT_FALSE(handler->call("handleEntity", args)->as<bool>());

  Kiv::Generic const target = handler->call("resolveEntityPtr", {copier, generic(src)});
  EXPECT_EQ(target->as<Kiv::Ptr<Cli::Session::PtrTarget>>()->entity, src);
  // Methods and attributes are separate by name: a method cannot be read as an attribute, nor an
  // attribute called.
  EXPECT_THROW(handler->attribute("initialize"), Kiv::OpNotSupportedException);
  EXPECT_THROW(handler->call("filteredAttribute"), Kiv::OpNotSupportedException);
}

}  // namespace

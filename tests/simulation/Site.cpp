/*
 * Makes one site's random changes and passes each through the rights that the site holds at the
 * time. Steps of the run and reactions of hooks meet in `applyIfAllowed`, which asks `mayWrite`,
 * applies the change and notes a new child. Applying may set off hooks, whose `react` can apply
 * further changes inside the first. Under owned rights, `known_` limits changes to entities that
 * were there when the rights were given or that this site has made since.
 */
#include <Cli/EntityCopyHandler.h>
#include <simulation/Site.h>

#include <algorithm>

namespace Simulation {

using Support::Change;

class Site::Hook : public Kiv::GenericNotifiee {
 public:
  Hook(Site& site, Ptr<Entity> const& watched) : entity(watched), site_(site) { notifierIs(watched); }

  void detach() {
    notifierIs(nullptr);
    entity = nullptr;
  }

  /// Held even after its removal from the tree, and then still changed.
  Ptr<Entity> entity;

 private:
  void onAttribute(Kiv::KivAttr const& attr, Kiv::Generic const& key) override {
    if (reactionsLeft_ == 0) return;
    // Spent before the reaction runs, so that changes which the reaction sets off draw on the same
    // budget and the nesting ends.
    --reactionsLeft_;
    site_.react(*this, attr, key);
  }

  Site& site_;
  int reactionsLeft_ = 12;
};

/// Remembers an entity without keeping it alive.
class Site::Known : public Entity::NotifieeConst {
 public:
  Known(Ptr<Entity> const& entity, bool here) : madeHere(here) {
    isWeakReferenceIs(true);
    notifierIs(entity);
  }

  bool const madeHere;
};

Site::Site(Run& run, std::string name, Ptr<Entity> root)
    : run_(run),
      name_(std::move(name)),
      targets_{Kiv::allocate<Cli::Session::Status>(), Kiv::allocate<Cli::Session::EntityCopyCustomHandlerTable>()},
      root_(std::move(root)) {}

Site::~Site() {
  for (auto const& hook : hooks_) hook->detach();
}

void Site::mayWrite(Ownership owns) {
  rights_ = Rights::owned;
  owns_ = std::move(owns);
  // A child that this site made in an earlier round loses its `madeHere` here and falls under
  // `owns_` again.
  known_.clear();
  know(root_, false);
}

void Site::know(Ptr<Entity> const& entity, bool madeHere) {
  if (!find(*entity)) known_.push_back(Kiv::allocate<Known>(entity, madeHere));
  for (Ptr<Entity> const& child : entity->children()) know(child, madeHere);
}

Site::Known const* Site::find(Entity const& entity) const {
  auto const found =
      std::ranges::find(known_, &entity, [](auto const& known) { return known->kivNotifierEntity(); });
  return found == known_.end() ? nullptr : found->get();
}

// Asks `owns_` last, since asking can have an effect: the function from `shareAttributes` lets the
// owner of a request write it once, and counts the question as that write.
bool Site::mayWrite(Change const& change, Cause cause) const {
  if (!change.attr || rights_ != Rights::owned) return change.attr && rights_ == Rights::all;
  Known const* const known = find(*change.entity);
  if (!known) return false;
  // The clean-up writes collections that other sites own.
  return known->madeHere ||
         (change.attr->name != std::string_view("cleanupCollAttrs") && owns_(*change.attr, cause));
}

void Site::applyIfAllowed(Change const& change, Cause cause) {
  if (!mayWrite(change, cause)) return;
  if (run_.isTold()) run_.tell(name_, cause == Cause::own ? ": " : "'s hook: ", change.text());
  Kiv::ScopeExit const noteNewChild([&] {
    if (rights_ != Rights::owned || !change.attr->instantiates()) return;
    Kiv::Generic const child = Kiv::generic(change.entity)->attribute(*change.attr, change.key);
    if (child && !find(*child->as<Ptr<Entity>>())) know(child->as<Ptr<Entity>>(), true);
  });
  // A hook may throw through this call when the child already exists, so the child is noted on
  // scope exit and not after the call.
  change.apply();
}

void Site::change() {
  // The entity of a detached hook is null, and then the change starts from the root.
  Ptr<Entity> const hooked = !hooks_.empty() && run_.random.oneIn(4) ? run_.random.pick(hooks_)->entity : nullptr;
  try {
    applyIfAllowed(run_.changes.next(run_.changes.entityIn(hooked ? hooked : root_), targets_), Cause::own);
  } catch (HookFailure const&) {
  }
}

void Site::addHook() {
  Ptr<Entity> const entity = run_.changes.entityIn(root_);
  run_.tell(name_, " hooks ", entity->fullName());
  hooks_.push_back(std::make_unique<Hook>(*this, entity));
}

void Site::react(Hook& hook, Kiv::KivAttr const& attr, Kiv::Generic const& key) {
  // A copy, because a nested reaction may detach this hook and clear its `entity`.
  Ptr<Entity> const entity = hook.entity;
  switch (run_.random.below(10)) {
    case 0:
    case 1: run_.tell(name_, "'s hook throws at ", attr.name); throw HookFailure();
    // The draw may hit the running hook itself. Erasing it from `hooks_` would destroy it in the
    // middle of its callback.
    case 2: return run_.random.pick(hooks_)->detach();
    case 3: return applyIfAllowed(run_.changes.next(entity, targets_), Cause::hook);
    case 4: return applyIfAllowed(run_.changes.next(run_.changes.entityIn(root_), targets_), Cause::hook);
    case 5: return applyIfAllowed(run_.changes.next(entity, attr, targets_), Cause::answer);
    case 6:
      if (attr.isCollection() || attr.instantiates()) applyIfAllowed({entity, &attr, true, key}, Cause::answer);
      return;
    case 7:
    case 8:
      if (run_.interfere) run_.interfere();
  }
}

}  // namespace Simulation

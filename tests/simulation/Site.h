// One process of the simulation: its copy of the tree, the hooks on it, and what it may write at present.
#pragma once

#include <simulation/Run.h>

#include <functional>
#include <memory>

namespace Simulation {

class Site {
 public:
  /// An answer is a hook's change to the very attribute that it hears of.
  enum class Cause { own, hook, answer };

  /// Asked once before each change: whether the attribute is this site's to write now.
  using Ownership = std::function<bool(Kiv::KivAttr const&, Cause)>;

  Site(Run& run, std::string name, Ptr<Entity> root);
  ~Site();

  std::string const& name() const { return name_; }
  Ptr<Entity> const& root() const { return root_; }

  /// What the tree's references point to.
  Support::Targets targets() const { return targets_; }

  void mayWriteAll() { rights_ = Rights::all; }
  void mayWriteNothing() { rights_ = Rights::none; }

  /// The attributes it owns, of the entities that it has now; and all of those that it goes on to make itself.
  /// An entity that arrives later is out of bounds, since more of it may be on its way.
  void mayWrite(Ownership owns);

  /// Makes a random change if it may. Its hooks' failures end here.
  void change();

  /// Puts a hook on a random entity. It changes, removes, detaches, interferes or throws, a limited number of
  /// times.
  void addHook();

 private:
  class Hook;
  class Known;
  enum class Rights { none, owned, all };

  bool mayWrite(Support::Change const& change, Cause cause) const;
  void applyIfAllowed(Support::Change const& change, Cause cause);
  void know(Ptr<Entity> const& entity, bool madeHere);
  Known const* find(Entity const& entity) const;
  void react(Hook& hook, Kiv::KivAttr const& attr, Kiv::Generic const& key);

  Run& run_;
  std::string name_;
  std::vector<Ptr<Entity>> targets_;
  Ptr<Entity> root_;
  Rights rights_ = Rights::none;
  Ownership owns_;
  std::vector<Ptr<Known>> known_;
  std::vector<std::unique_ptr<Hook>> hooks_;
};

}  // namespace Simulation

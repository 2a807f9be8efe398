// Random changes to the streamed attributes of any entity, chosen through its descriptor.
//
//   Random random(seed);
//   RandomChanges changes(random);
//   for (int i = 0; i < 100; ++i) changes.next(changes.entityIn(root)).apply();
//
// Faults show where changes meet. So each `RandomChanges` keeps to a few attributes of each type and a few keys of
// each collection, and it takes many seeds to cover them all.
#pragma once

#include <support/RandomValues.h>

#include <map>
#include <string>

namespace Support {

struct Change {
  Kiv::Ptr<Kiv::Entity> entity;
  Kiv::KivAttr const* attr = nullptr;  ///< Null if the entity has nothing to change.
  bool removes = false;
  Kiv::Generic key = {};
  Kiv::Generic value = {};
  Kiv::GenericArgs childArgs = {};

  /// Makes the change, unless the setter refuses the value as out of range.
  void apply() const;

  std::string text() const;
};

class RandomChanges {
 public:
  explicit RandomChanges(Random& random);

  /// `root`, or an entity below it.
  Kiv::Ptr<Kiv::Entity> entityIn(Kiv::Ptr<Kiv::Entity> const& root);

  Change next(Kiv::Ptr<Kiv::Entity> const& entity, Targets targets = {});
  Change next(Kiv::Ptr<Kiv::Entity> const& entity, Kiv::KivAttr const& attr, Targets targets = {});

 private:
  using Attrs = std::vector<Kiv::KivAttr const*>;

  /// The attributes in use, by kind, so that the rare kinds get their share.
  std::vector<Attrs> const& focusOf(Kiv::KivType const& type);
  Kiv::Generic nextKey(Kiv::KivAttr const& attr);
  Kiv::Generic nextValue(Change const& change, Targets targets);

  Random& random_;
  std::size_t attrsPerKind_;
  std::size_t keysPerCollection_;
  std::size_t longStringOdds_;
  Kiv::U64 firstKeySeed_;
  std::map<Kiv::KivType const*, std::vector<Attrs>> focus_;
};

}  // namespace Support

// Fills whole trees of any type. A variant gives the same result in every process and build.
#pragma once

#include <support/RandomValues.h>

#include <limits>

namespace Support {

/// The registered types whose entities can be published, those of the platform included.
std::vector<Kiv::KivType const*> const& streamedTypes();

/// A new entity. Those of one type are made alike, so one can be the replica of another.
inline Kiv::Ptr<Kiv::Entity> newRoot(Kiv::KivType const& type) { return randomEntity(0, type); }

/// Sets the streamed attributes of the entity and of all below it; of an entity with more than `about`, only some.
/// From one variant to the next, a collection loses a member, has one changed and gains one.
void fill(Kiv::Ptr<Kiv::Entity> const& entity, unsigned variant,
          unsigned about = std::numeric_limits<unsigned>::max());

}  // namespace Support

// Random values and entities of any type, made through its descriptor.
#pragma once

#include <Kiv/Entity.h>
#include <Kiv/GenericIf.h>
#include <support/Random.h>

#include <span>
#include <vector>

namespace Support {

/// The entities that a reference may point to.
using Targets = std::span<Kiv::Ptr<Kiv::Entity> const>;

/// The generator of one attribute's draws, which a row added elsewhere leaves alone. `variant` starts another.
inline Random randomOf(Kiv::KivAttr const& attr, Kiv::U32 variant = 0) {
  return Random(Kiv::U64(Kiv::U32(attr.id)) << 32 | variant);
}

/// A valid value, with short strings. For an object type, one of `targets` or nothing.
Kiv::Generic randomValue(Random& random, Kiv::KivType const& type, Targets targets = {});

/// Values for a constructor's list of arguments, which may be null.
Kiv::GenericArgs randomArgs(Random& random, Kiv::KivArg const* list, Targets targets = {});

/// A record whose first constructor argument is `key`, if that is given.
Kiv::Generic randomRecord(Random& random, Kiv::KivType const& type, Kiv::Generic const& key = {});

/// A string of two to four chunks, in which no chunk equals another.
Kiv::String randomLongString(Random& random);

/// A new entity, also of a type that has no factory. The same seed gives the same constructor arguments.
Kiv::Ptr<Kiv::Entity> randomEntity(Kiv::U64 seed, Kiv::KivType const& type);

/// The entity types of the BGP model, without those of the platform.
std::vector<Kiv::KivType const*> modelEntityTypes();

}  // namespace Support

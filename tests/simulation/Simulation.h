// The real replication code under seeded faults. A run joins a source and up to three replicas into a tree of
// connections. In each of a few rounds it changes the entities at random while the connections suffer, then heals
// and drains them; every replica must then equal the source.
#pragma once

#include <Kiv/Numbers.h>

#include <iosfwd>
#include <string>

namespace Simulation {

/// Returns what went wrong first, or nothing. With `story`, each step is told there.
std::string simulate(Kiv::U64 seed, std::ostream* story);

}  // namespace Simulation

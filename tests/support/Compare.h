// Compares two entities, and all below them, through their descriptors.
#pragma once

#include <Kiv/Entity.h>

#include <string>

namespace Support {

/// The first streamed attribute in which they differ, with both values; empty if there is none.
std::string firstDifference(Kiv::Ptr<Kiv::Entity const> const& source, Kiv::Ptr<Kiv::Entity const> const& replica);

}  // namespace Support

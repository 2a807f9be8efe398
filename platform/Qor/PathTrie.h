// A named set of entity paths, such as those that a copier has dealt with.
#pragma once

#include <Scheme/Entity.h>

#pragma GCC visibility push(default)
namespace Qor {

class PathTrie : public Kiv::NamedEntity {
 public:
  explicit PathTrie(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY PathTrie
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Qor/PathTrie.def>
#include <Scheme/Members.inc>
};

}  // namespace Qor
#pragma GCC visibility pop

// The copier of a configuration session: makes one entity equal to another of its type, knowing neither.
//
//   bool changed = Kiv::allocate<EntityCopy>()->doCopyEntityAttrs(running, session, "/bgp", nullptr);
#pragma once

#include <Scheme/Entity.h>

#pragma GCC visibility push(default)
namespace Cli::Session {

/// The attributes that a copy leaves alone: those whose name is marked true.
class AttributeFilter : public Kiv::Entity {
#define KIV_ENTITY AttributeFilter
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <Cli/AttributeFilter.def>
#include <Scheme/Members.inc>
};

/// Stateless: one copier serves any number of copies.
class EntityCopy : public Kiv::PtrInterface {
 public:
  static Kiv::KivType const _kivType;
  Kiv::KivType const* fwkType() const override { return &_kivType; }

  /// Copies every replicated attribute, and all below it, and removes what `src` lacks; that includes the
  /// numbering of a handler's queue, which has no row. Only what differs is written, through the ordinary
  /// setters. The filter, which may be empty, is about `dest`'s own attributes. Returns whether anything changed.
  /// When a setter or a hook throws, what was copied before stays.
  bool doCopyEntityAttrs(Kiv::Ptr<Kiv::Entity> const& dest, Kiv::Ptr<Kiv::Entity const> const& src,
                         Kiv::String const& path, Kiv::Ptr<AttributeFilter const> const& filter) const;
};

}  // namespace Cli::Session
#pragma GCC visibility pop

/*
 * Makes one entity equal to another of the same type by walking the type's attribute rows.
 * copyAttributes hands each streamed, unfiltered row to copyAttribute, which passes single values
 * or collection members to copyValue or copyChild; copyChild calls copyAttributes again for the
 * level below. Values are compared before they are written, and each step reports whether it
 * changed something, which adds up to the result of doCopyEntityAttrs.
 */
#include <Cli/EntityCopy.h>
#include <Cli/EntityCopyHandler.h>
#include <Scheme/DescribeEntity.h>

namespace Cli::Session {

namespace {

using Kiv::Generic;
using Kiv::GenericIf;
using Kiv::KivAttr;

/// NaN is not equal to itself, but copying one over another changes nothing.
bool same(Generic const& a, Generic const& b) {
  if (!a || !b) return !a && !b;
  return a->equals(*b) || (!a->equals(*a) && !b->equals(*b));
}

// Reads the arguments back from the child, relying on its having an attribute under each
// argument's name.
Kiv::GenericArgs constructorArgsOf(GenericIf const& child, KivAttr const& attr) {
  Kiv::GenericArgs args;
  for (Kiv::KivArg const* arg = attr.args; arg && arg->name; ++arg) args.push_back(child.attribute(arg->name));
  return args;
}

bool copyAttributes(GenericIf const& dest, GenericIf const& src, AttributeFilter const* filter);

/// `key` is empty for a single child.
bool copyChild(GenericIf const& dest, KivAttr const& attr, Generic const& key, Generic const& original) {
  Generic const present = dest.attribute(attr, key);
  if (!original) return bool(dest.attributeDel(attr, key));

  Kiv::GenericArgs const args = constructorArgsOf(*original, attr);
  // A child whose constructor arguments differ is not adjusted but replaced, and a keyed one is
  // deleted first.
  bool const reusable = present && std::ranges::equal(args, constructorArgsOf(*present, attr), same);
  if (present && !reusable && key) dest.attributeDel(attr, key);
  Generic const child = reusable ? present : dest.childIs(attr, args);
  // The copy stands on the left because || would otherwise skip it for a new child. The filter is
  // not passed down, as it concerns the top entity alone.
  return copyAttributes(*child, *original, nullptr) || !reusable;
}

/// `key` is empty for a single value.
bool copyValue(GenericIf const& dest, KivAttr const& attr, Generic const& key, Generic const& original) {
  // A missing key counts as different even if reading it gives a value equal to the original.
  if ((!key || dest.attributeHas(attr, key)) && same(dest.attribute(attr, key), original)) return false;
  dest.attributeIs(attr, key, original);
  return true;
}

bool copyAttribute(GenericIf const& dest, GenericIf const& src, KivAttr const& attr) {
  auto const copy = attr.instantiates() ? copyChild : copyValue;
  if (!attr.isCollection()) return copy(dest, attr, nullptr, src.attribute(attr));

  bool changed = false;
  // Members that the source lacks go first. With keys 1, 2, 3 here and 2, 4 there, this loop
  // deletes 1 and 3, and the next compares 2 and adds 4.
  for (auto it = dest.iterator(attr); it; ++it) {
    if (src.attributeHas(attr, it.key())) continue;
    dest.attributeDel(attr, it.key());
    changed = true;
  }
  // The |= still calls copy once changed is true, where a short-circuiting || would stop at the
  // first difference.
  for (auto it = src.iterator(attr); it; ++it) changed |= copy(dest, attr, it.key(), it.value());
  return changed;
}

/// The numbering of a handler's queue is replicated but has no row, so the walk over the rows misses it.
bool copyQueueNumbering(GenericIf const& dest, GenericIf const& src, AttributeFilter const* filter) {
  using Handler = EntityCopyGlobalSessionHandler;
  if (!dest.type()->isA(Handler::_kivType) || !src.type()->isA(Handler::_kivType)) return false;
  if (filter && filter->attributeName("postAttributeCopyMetadata")) return false;
  auto const to = dest.as<Kiv::Ptr<Handler>>();
  Handler::PostAttributeCopyMetadata const numbering =
      src.as<Kiv::Ptr<Handler const>>()->postAttributeCopyMetadata();
  if (to->postAttributeCopyMetadata() == numbering) return false;
  to->postAttributeCopyMetadataIs(numbering);
  return true;
}

bool copyAttributes(GenericIf const& dest, GenericIf const& src, AttributeFilter const* filter) {
  bool changed = copyQueueNumbering(dest, src, filter);
  for (KivAttr const& attr : dest.type()->rows()) {
    if (attr.isStreamed() && !(filter && filter->attributeName(attr.name)))
      changed |= copyAttribute(dest, src, attr);
  }
  return changed;
}

}  // namespace

#define KIV_ENTITY Cli::Session::AttributeFilter
#define KIV_TABLE <Cli/AttributeFilter.def>
#include <Scheme/Descriptor.inc>

constinit Kiv::KivType const EntityCopy::_kivType =
    Kiv::describeObject<EntityCopy>("Cli::Session::EntityCopy", &PtrInterface::_kivType);

bool EntityCopy::doCopyEntityAttrs(Kiv::Ptr<Kiv::Entity> const& dest, Kiv::Ptr<Kiv::Entity const> const& src,
                                   Kiv::String const& path, Kiv::Ptr<AttributeFilter const> const& filter) const {
  // The walk uses the rows of dest to read src, so both must have the same type.
  if (Kiv::valid(dest).fwkType() != Kiv::valid(src).fwkType()) {
    throw Kiv::TypeException("the two entities at " + path.stdString() + " are of different types");
  }
  // Held here, since a hook may take the filter away from its owner.
  Kiv::Ptr<AttributeFilter const> const held = filter;
  return copyAttributes(*Kiv::generic(dest), *Kiv::generic(src), held.get());
}

}  // namespace Cli::Session

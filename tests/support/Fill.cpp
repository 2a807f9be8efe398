/*
 * Fills a tree with values drawn from seeded generators, guided by the descriptor of each type.
 * `fill` goes through the rows, and `fillMember` sets a value or makes a child and calls `fill` on
 * it. `keyOf` gives the same key for the same member number, so one variant can find what another
 * has left.
 */
#include <support/Fill.h>
#include <support/RandomChanges.h>

namespace Support {

namespace {

using Kiv::Generic;
using Kiv::KivAttr;

Generic keyOf(KivAttr const& attr, unsigned member) {
  Random random(member);
  return attr.isCollection() ? randomValue(random, *attr.keyType) : nullptr;
}

void fillMember(Kiv::Ptr<Kiv::Entity> const& entity, KivAttr const& attr, Generic const& key, unsigned variant,
                unsigned about) {
  Random random = randomOf(attr, variant);
  if (attr.instantiates()) {
    Kiv::GenericArgs args = randomArgs(random, attr.args);
    if (key) args.at(0) = key;
    return fill(Kiv::generic(entity)->childIs(attr, args)->as<Kiv::Ptr<Kiv::Entity>>(), variant, about);
  }
  Kiv::KivType const& type = *attr.valueType;
  Generic const value = attr.keyField ? randomRecord(random, type, key) : randomValue(random, type);
  Change{.entity = entity, .attr = &attr, .key = key, .value = value}.apply();
}

}  // namespace

std::vector<Kiv::KivType const*> const& streamedTypes() {
  static auto const types = [] {
    std::vector<Kiv::KivType const*> found;
    for (Kiv::KivType const* const type : Kiv::typeNodes()) {
      if (type->newEntityForAttrLog) found.push_back(type);
    }
    return found;
  }();
  return types;
}

void fill(Kiv::Ptr<Kiv::Entity> const& entity, unsigned variant, unsigned about) {
  // `about` must not be 0. With 50 attributes and an `about` of 20 the stride is 3, so about a
  // third of the values are set; children are made regardless.
  unsigned const stride = 1 + entity->fwkType()->attrCount / about;
  for (KivAttr const& attr : entity->fwkType()->rows()) {
    if (!attr.isStreamed() || (!attr.instantiates() && (unsigned(attr.id) + variant) % stride != 0)) continue;
    // It would empty the collections again.
    if (attr.name == std::string_view("cleanupCollAttrs")) continue;

    if (attr.isCollection()) {
      // With a stride of 1, variant 0 sets members 1 and 2; variant 1 then deletes 1, sets 2 again
      // and adds 3.
      Kiv::generic(entity)->attributeDel(attr, keyOf(attr, variant));
      fillMember(entity, attr, keyOf(attr, variant + 1), variant, about);
    }
    fillMember(entity, attr, keyOf(attr, variant + 2), variant, about);
  }
}

}  // namespace Support

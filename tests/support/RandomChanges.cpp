/*
 * Picks an attribute, then a key and a value that fit it, and applies the result through the
 * entity's generic interface. The choice of attributes per type is drawn once and cached, so
 * repeated calls on entities of one type keep hitting the same few. Removing, making a child and
 * setting a value share one Change; choosing, applying and printing it test for removal first,
 * then for a child, and treat the rest as a value. A Change without an attribute does nothing when
 * applied.
 */
#include <Cli/EntityCopyHandler.h>
#include <support/RandomChanges.h>

#include <algorithm>

namespace Support {

namespace {

using Kiv::Generic;
using Kiv::KivAttr;

enum Kind { single, text, values, children, kindCount };

// The order of the tests decides the overlaps: a collection of children counts as children and a
// collection of strings as values, so text means a single string.
Kind kindOf(KivAttr const& attr) {
  if (attr.instantiates()) return children;
  if (attr.isCollection()) return values;
  return attr.valueType == Kiv::typeOf<Kiv::String>() ? text : single;
}

std::string brief(Generic const& value) {
  if (!value) return "None";
  std::string const whole = value->strRep().stdString();
  return whole.size() < 1000 ? whole : whole.substr(0, 4) + "... (" + std::to_string(whole.size()) + ')';
}

/// The metadata of a handler's queue is streamed but has no row, so it moves with the queue.
void moveQueueMetadata(Change const& change) {
  auto const handler = Kiv::dynamicCast<Cli::Session::EntityCopyGlobalSessionHandler>(change.entity);
  if (!handler || change.attr->flags != Kiv::AttrFlags::childQueue) return;
  Cli::Session::PostAttributeCopyMetadata metadata;
  metadata.nextIndex = change.key->as<Kiv::U32>();
  handler->postAttributeCopyMetadataIs(metadata);
}

}  // namespace

void Change::apply() const {
  if (!attr) return;
  moveQueueMetadata(*this);
  Generic const object = Kiv::generic(entity);
  try {
    if (removes) {
      object->attributeDel(*attr, key);
    } else if (attr->instantiates()) {
      // The key is not passed on its own here, since it is already the first of childArgs.
      object->childIs(*attr, childArgs);
    } else {
      object->attributeIs(*attr, key, value);
    }
  } catch (Kiv::RangeException const& error) {
    if (!std::string_view(error.what()).ends_with("not allowed")) throw;
  }
}

std::string Change::text() const {
  std::string line = entity->fullName().stdString();
  if (!attr) return line + " stays";
  line = line + ' ' + attr->name + (key ? '[' + brief(key) + ']' : "");
  if (removes) return line + " is removed";
  if (!attr->instantiates()) return line + " = " + brief(value);
  return line + " is made" + (key || childArgs.empty() ? "" : " from " + brief(childArgs[0]));
}

// The members draw from the generator in the order of their declaration, so reordering or adding
// one changes what an existing seed produces.
RandomChanges::RandomChanges(Random& random)
    : random_(random),
      attrsPerKind_(random.oneOf<std::size_t>({1, 2, 2, 3, 5, 40})),
      keysPerCollection_(random.oneOf<std::size_t>({1, 2, 3, 4, 6, 12})),
      longStringOdds_(random.oneOf<std::size_t>({2, 4, 50})),
      firstKeySeed_(random.next()) {}

Kiv::Ptr<Kiv::Entity> RandomChanges::entityIn(Kiv::Ptr<Kiv::Entity> const& root) {
  if (random_.oneIn(3)) return root;
  auto const below = root->children();
  return below.empty() ? root : entityIn(random_.pick(below));
}

Change RandomChanges::next(Kiv::Ptr<Kiv::Entity> const& entity, Targets targets) {
  std::vector<Attrs> const& kinds = focusOf(*entity->fwkType());
  // Drawing the kind first gives a lone child attribute the same chance as forty single values
  // together.
  return kinds.empty() ? Change{entity} : next(entity, *random_.pick(random_.pick(kinds)), targets);
}

Change RandomChanges::next(Kiv::Ptr<Kiv::Entity> const& entity, KivAttr const& attr, Targets targets) {
  Change change{entity, &attr};
  if (attr.isCollection()) change.key = nextKey(attr);
  change.removes = (attr.isCollection() || attr.instantiates()) && random_.oneIn(3);
  if (change.removes) return change;
  if (attr.instantiates()) {
    change.childArgs = randomArgs(random_, attr.args, targets);
    if (!change.childArgs.empty()) change.childArgs[0] = change.key ? change.key : nextKey(attr);
  } else {
    change.value = nextValue(change, targets);
  }
  return change;
}

std::vector<RandomChanges::Attrs> const& RandomChanges::focusOf(Kiv::KivType const& type) {
  // References into a std::map survive later insertions, so the returned list stays valid while
  // other types are added.
  auto const [place, isNew] = focus_.try_emplace(&type, kindCount);
  std::vector<Attrs>& kinds = place->second;
  if (!isNew) return kinds;

  for (KivAttr const& attr : type.rows()) {
    if (attr.isStreamed()) kinds[kindOf(attr)].push_back(&attr);
  }
  for (Attrs& attrs : kinds) {
    while (attrs.size() > attrsPerKind_) {
      std::swap(random_.pick(attrs), attrs.back());
      attrs.pop_back();
    }
  }
  // An empty kind would leave the second pick nothing to choose from. After this the index of a
  // list no longer tells its Kind.
  std::erase(kinds, Attrs());
  return kinds;
}

/// The key of a member, or of a single child that is made from one.
Generic RandomChanges::nextKey(KivAttr const& attr) {
  // A fresh generator with one of a few seeds gives the same key again and again: with
  // keysPerCollection_ at 3, a collection sees at most three keys, so removals and repeated
  // settings meet existing members.
  Random ofKey(firstKeySeed_ + random_.below(keysPerCollection_));
  return randomValue(ofKey, attr.keyType ? *attr.keyType : *Kiv::typeNode(attr.args->type));
}

Generic RandomChanges::nextValue(Change const& change, Targets targets) {
  KivAttr const& attr = *change.attr;
  // The record holds its own key, which has to agree with the key it is stored under.
  if (attr.keyField) return randomRecord(random_, *attr.valueType, change.key);
  if (kindOf(attr) == text && random_.oneIn(longStringOdds_)) return Kiv::generic(randomLongString(random_));
  return randomValue(random_, *attr.valueType, targets);
}

}  // namespace Support

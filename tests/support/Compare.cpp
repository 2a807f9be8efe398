/*
 * Walks two trees in step through their descriptors and returns the first difference, or an empty
 * string. `compareEntities` hands each row to `compareCollections` or `compareValues`, and the
 * latter calls `compareEntities` again for a child, so the walk goes depth first. The source is
 * passed as `a` and the replica as `b` all the way down, which the messages depend on.
 */
#include <Cli/EntityCopyHandler.h>
#include <Kiv/GenericIf.h>
#include <support/Compare.h>

namespace Support {

namespace {

using Kiv::Generic;

/// The text form tells every two values apart but NaNs, and two references to entities of the same path.
std::string textOf(Generic const& value) { return value ? value->strRep().stdString() : "nothing"; }

std::string compareEntities(Generic const& a, Generic const& b, std::string const& path);

std::string compareValues(Kiv::KivAttr const& attr, Generic const& a, Generic const& b, std::string const& path) {
  // Only a child that the attribute instantiates is entered. A mere reference is compared as a
  // value, so the walk does not follow it.
  if (a && b && attr.instantiates()) return compareEntities(a, b, path);
  // A NaN does not equal itself, so values that are unequal still match if their texts do. Two
  // nulls match as "nothing".
  if ((a && b && a->equals(*b)) || textOf(a) == textOf(b)) return {};
  return path + ": " + textOf(a).substr(0, 200) + " against " + textOf(b).substr(0, 200);
}

std::string compareCollections(Kiv::KivAttr const& attr, Generic const& a, Generic const& b,
                               std::string const& path) {
  // This pass finds keys that only `b` has; the next finds those that only `a` has, and compares
  // the values of the rest.
  for (auto it = b->iterator(attr); it; ++it) {
    if (!a->attributeHas(attr, it.key())) return path + '[' + textOf(it.key()) + "]: only in the replica";
  }
  for (auto it = a->iterator(attr); it; ++it) {
    Generic const key = it.key();
    std::string const place = path + '[' + textOf(key) + ']';
    if (!b->attributeHas(attr, key)) return place + ": only in the source";
    if (auto found = compareValues(attr, it.value(), b->attribute(attr, key), place); !found.empty()) return found;
  }
  return {};
}

/// The one streamed attribute that has no row in its descriptor.
std::string compareQueueMetadata(Generic const& a, Generic const& b, std::string const& path) {
  using Handler = Cli::Session::EntityCopyGlobalSessionHandler;
  // The caller has found the types equal, so a check of `a` also covers the cast of `b`.
  if (!a->type()->isA(Handler::_kivType)) return {};
  auto const metadata = [](Generic const& of) { return of->as<Kiv::Ptr<Handler>>()->postAttributeCopyMetadata(); };
  return metadata(a) == metadata(b) ? "" : path + "/postAttributeCopyMetadata differs";
}

std::string compareEntities(Generic const& a, Generic const& b, std::string const& path) {
  // Comes first because the rows of `a`'s type are used to read `b` as well.
  if (a->type() != b->type()) return path + ": the types differ";
  for (Kiv::KivAttr const& attr : a->type()->rows()) {
    if (!attr.isStreamed() && attr.flags != Kiv::AttrFlags::constructorArgument) continue;
    std::string const place = path + '/' + attr.name;
    std::string found = attr.isCollection() ? compareCollections(attr, a, b, place)
                                            : compareValues(attr, a->attribute(attr), b->attribute(attr), place);
    if (!found.empty()) return found;
  }
  return compareQueueMetadata(a, b, path);
}

}  // namespace

std::string firstDifference(Kiv::Ptr<Kiv::Entity const> const& source, Kiv::Ptr<Kiv::Entity const> const& replica) {
  return compareEntities(Kiv::generic(source), Kiv::generic(replica), "");
}

}  // namespace Support

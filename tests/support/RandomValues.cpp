/*
 * Makes values from what a type's descriptor offers: a reference for an object type, a number for
 * an enumeration, constructor arguments and fields for a record, and otherwise a sample text that
 * the type can parse. Records come back to the general function for each argument and field, so
 * nested types need no code of their own. An entity is built by encoding random constructor
 * arguments as the body of a log record and letting the type decode it.
 */
#include <Kiv/NboAttrLog/Out.h>
#include <support/RandomValues.h>

#include <map>

namespace Support {

namespace {

using Kiv::Generic;
using Kiv::KivType;

/// A type without fields takes its values from those of these that it can parse.
constexpr std::string_view samples[] = {"True",
                                        "False",
                                        "0",
                                        "1",
                                        "7",
                                        "100",
                                        "255",
                                        "-1",
                                        "65536",
                                        "4294967295",
                                        "18446744073709551615",  //
                                        "0.5",
                                        "-2.25",
                                        "inf",
                                        "nan",
                                        "1/1",
                                        "1/128",
                                        "2/1",
                                        "25/70",  //
                                        "''",
                                        "'red'",
                                        "'blue'",
                                        "'default'",
                                        "'Ethernet1'",
                                        "'Loopback0'",
                                        "'Vlan4094'",  //
                                        "'0.0.0.0'",
                                        "'10.0.0.1'",
                                        "'192.0.2.255'",
                                        "'10.0.0.0/8'",
                                        "'10.1.0.0/16'",
                                        "'10.1.2.3/24'",  //
                                        "'::'",
                                        "'fe80::1'",
                                        "'2001:db8::1'",
                                        "'2001:db8::/32'"};

std::vector<std::string_view> const& samplesOf(KivType const& type) {
  static std::map<KivType const*, std::vector<std::string_view>> known;
  std::vector<std::string_view>& accepted = known[&type];
  if (!accepted.empty()) return accepted;
  for (std::string_view const text : samples) {
    try {
      // The result is dropped, as only the exception matters: a RangeException means that the type
      // does not take this text, and anything else goes on to the caller.
      type.fromText(&type, text, false);
      accepted.push_back(text);
    } catch (Kiv::RangeException const&) {
    }
  }
  // With a single sample each draw would give the same value, and a change of the attribute could
  // never show.
  if (accepted.size() < 2) throw std::logic_error(std::string("too few samples for ") + type.name);
  return accepted;
}

Generic randomEnumerator(Random& random, KivType const& type) {
  auto const rows = type.rows();
  // One draw in eight takes any 32-bit number, which may match no row; the others take the id of a
  // row. Both go through the decimal text, as in "3".
  auto const number = Kiv::U32(random.oneIn(8) ? random.next() : random.pick(rows).id);
  return type.fromText(&type, std::to_string(number), false);
}

Generic randomReference(Random& random, KivType const& type, Targets targets) {
  if (targets.empty()) return nullptr;
  Kiv::Ptr<Kiv::Entity> const& target = random.pick(targets);
  // A target of another type gives null and is not drawn again. If one of four targets fits, about
  // three draws in four are null.
  return target->fwkType()->isA(type) ? Kiv::generic(target) : nullptr;
}

}  // namespace

Generic randomValue(Random& random, KivType const& type, Targets targets) {
  if (type.isObject()) return randomReference(random, type, targets);
  if (type.flags == Kiv::TypeFlags::enumeration) return randomEnumerator(random, type);
  // The targets are not handed on, so a reference inside a record is null.
  if (type.genericIfFromCtorArgs) return randomRecord(random, type);
  return type.fromText(&type, random.pick(samplesOf(type)), false);
}

Kiv::GenericArgs randomArgs(Random& random, Kiv::KivArg const* list, Targets targets) {
  Kiv::GenericArgs args;
  // The list has no length; an entry without a name ends it.
  for (; list && list->name; ++list) args.push_back(randomValue(random, *Kiv::typeNode(list->type), targets));
  return args;
}

Generic randomRecord(Random& random, KivType const& type, Generic const& key) {
  Kiv::GenericArgs args = randomArgs(random, type.ctorArgs);
  // The first argument is drawn even when the key replaces it, so a given key does not shift the
  // later draws. With a key, a type without constructor arguments raises std::out_of_range here.
  if (key) args.at(0) = key;
  Generic const record = type.genericIfFromCtorArgs(&type, args, false);
  for (Kiv::KivAttr const& attr : type.rows()) {
    // Fields that are skipped keep what the constructor gave them. Rows that are no plain fields
    // cost no draw, because the flags are tested first.
    if (attr.flags != Kiv::AttrFlags::field || random.oneIn(3)) continue;
    record->attributeIs(attr, randomValue(random, *attr.valueType));
  }
  return record;
}

Kiv::String randomLongString(Random& random) {
  // Around the size of a chunk and its double, and well beyond.
  std::string text(random.oneOf<std::size_t>({32001, 40000, 63999, 64000, 64001, 100000}), '.');
  // A random letter every 4000 characters makes it unlikely that two long stretches match, so a
  // lost or swapped piece shows. A text of 64001 characters gets 17 letters, the last at 64000.
  for (std::size_t at = 0; at < text.size(); at += 4000) text[at] = char('a' + random.below(26));
  return text;
}

Kiv::Ptr<Kiv::Entity> randomEntity(Kiv::U64 seed, KivType const& type) {
  namespace Log = Kiv::NboAttrLog;
  Random random(seed);
  auto const out = Kiv::allocate<Log::Out>();
  out->nextHeaderIs({});
  for (Generic const& arg : randomArgs(random, type.ctorArgs)) {
    // Without targets an argument of an object type is null and cannot tell its type, so it is
    // encoded as a plain entity reference.
    KivType const& argType = arg ? *arg->type() : Kiv::Entity::_kivType;
    argType.valueOps->encode(*out, Kiv::GenericIfImpl::unwrap(arg, argType));
  }
  out->commit();
  // The decoder expects the arguments alone, so the frame length and the header are cut off. The
  // named string keeps the bytes alive while the entity is made from them.
  std::string body(out->unsent().substr(Log::frameLengthBytes + Log::headerBytes));
  return type.newEntityForAttrLog(Kiv::allocate<Log::In>(std::span(body)), {}, 1);
}

std::vector<KivType const*> modelEntityTypes() {
  std::vector<KivType const*> types;
  for (KivType const* const type : Kiv::typeNodes()) {
    // A type without this function cannot be built by randomEntity, and so is left out.
    if (type->newEntityForAttrLog && std::string_view(type->name).find("Bgp") != std::string_view::npos) {
      types.push_back(type);
    }
  }
  return types;
}

}  // namespace Support

/*
 * Drives the value records of the BGP model through their runtime descriptions: by type name,
 * attribute name and operation number instead of C++ members. The first three tests loop over
 * records(), so a newly registered record is covered without being listed, and they take their
 * inputs from defaultOf() for a blank value and sampleOf() for a field that differs from it. ask()
 * puts a yes-or-no operation to a whole value. The remaining tests pick single types to pin down
 * error texts, argument checks and fixed attribute values.
 */
#include <gmock/gmock.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>
#include <set>

namespace {

using namespace Routing::Bgp;
using Kiv::AttributeOp;
using Kiv::Generic;
using Kiv::generic;
using Kiv::KivAttr;
using Kiv::KivType;
using Kiv::String;
using Support::refusal;

constexpr std::string_view model = "Routing::Bgp::";

// A type of the model's namespace without a handler for generic operations drops out, since the
// tests would have nothing to call on it.
std::vector<KivType const*> records() {
  std::vector<KivType const*> types;
  std::ranges::copy_if(Kiv::typeNodes(), std::back_inserter(types), [](KivType const* type) {
    return std::string_view(type->name).starts_with(model) && !type->isObject() && type->genericIfAttributeOp;
  });
  return types;
}

// The null pointer leaves the type nothing to copy from, so it supplies a value of its own.
Generic defaultOf(KivType const* type) { return type->fromPointer(type, nullptr, false); }

/// A value of a field's type that is not that type's default.
Generic sampleOf(KivType const* type) {
  // The text form of a key spells out all its fields, so none of the short texts below would parse
  // as one.
  if (type == Kiv::typeOf<PeerConfigKey>()) return generic(PeerConfigKey::fromText("spines"));
  // The first text that the type accepts wins. A U32, for example, refuses True and becomes 2.
  for (char const* text : {"True", "2", "'Ethernet1'", "'10.0.0.1'", "'::1'"}) {
    Generic value;
    if (refusal([&] { value = type->fromText(type, text, false); }).empty()) return value;
  }
  // A field of a new type that takes none of the texts stops the test with its name, instead of
  // being tested with its default.
  throw std::logic_error(std::string("no sample of ") + type->name);
}

// The null row makes the operation concern the value as a whole. The second operand travels as an
// untyped pointer, so it must have the same type as the first; without one, null is passed.
bool ask(Generic const& value, U32 kind, Generic const& other = {}) {
  return value->operate({nullptr, kind}, other ? other->voidPtrIs(other->type()) : nullptr)->as<bool>();
}

TEST(GenericRecords, EachConstructorArgumentReachesItsOwnFieldAndNoOther) {
  // An empty list would let the loops over records() pass without testing anything, so the count
  // is pinned. It has to follow the model when a record is added or removed.
  ASSERT_EQ(records().size(), 20u);
  for (KivType const* type : records()) {
    Generic const blank = defaultOf(type);
    Kiv::GenericArgs defaults;
    // The argument table ends at an entry without a name, and the pointer to it may itself be
    // null.
    for (auto* arg = type->ctorArgs; arg && arg->name; ++arg) defaults.push_back(blank->attribute(arg->name));
    EXPECT_TRUE(ask(Kiv::newInstance(type->name, defaults), AttributeOp::isDefault)) << type->name;

    for (std::size_t i = 0; i < defaults.size(); ++i) {
      SCOPED_TRACE(std::string(type->name) + ' ' + type->ctorArgs[i].name);
      Kiv::GenericArgs args = defaults;
      // One argument at a time leaves its default, and then all fields are read back. With i at 1,
      // FibSync is made from its default enable and a batchSize of 2, so a value that landed in
      // the wrong field would show.
      args[i] = sampleOf(args[i]->type());
      Generic const made = Kiv::newInstance(type->name, args);
      EXPECT_FALSE(ask(made, AttributeOp::isDefault));
      for (std::size_t j = 0; j < args.size(); ++j) {
        EXPECT_EQ(made->attribute(type->ctorArgs[j].name)->strRep(), args[j]->strRep());
      }
    }
  }
}

TEST(GenericRecords, ARowAcceptsExactlyTheOperationsThatItsFlagsPromise) {
  for (KivType const* type : records()) {
    for (KivAttr const& row : type->rows()) {
      SCOPED_TRACE(std::string(type->name) + ' ' + row.name);
      Generic const value = defaultOf(type);
      for (U32 kind = 0; kind <= 12; ++kind) {
        // A function row offers call alone; an attribute row offers get, and set only if it is
        // settable. The offered kinds are skipped here because the lines after the loop exercise
        // them by name.
        bool const offered = row.isFunction()
                                 ? kind == AttributeOp::call
                                 : kind == AttributeOp::get || (kind == AttributeOp::set && row.isSettable());
        if (offered) continue;
        EXPECT_THROW(value->operate({&row, kind}), Kiv::OpNotSupportedException) << kind;
      }
      // A function that takes arguments cannot be called blindly, so its result type is not
      // checked here.
      if (row.args) continue;
      Generic const result = row.isFunction() ? value->call(row.name) : value->attribute(row.name);
      EXPECT_EQ(result->type(), row.valueType);
      if (!row.isSettable()) continue;

      // One field, `hasAsn`, starts out as the sample.
      Generic const sample = sampleOf(row.valueType);
      // In that case the default of the field's type serves as the change: hasAsn goes from True
      // to False.
      Generic const changed = sample->equals(*result) ? defaultOf(row.valueType) : sample;
      value->attributeIs(row.name, changed);
      EXPECT_EQ(value->attribute(row.name)->strRep(), changed->strRep());
      // The changed value must now differ from a fresh default, which shows that equality takes
      // this field into account.
      EXPECT_FALSE(ask(value, AttributeOp::equals, defaultOf(type)));
    }
  }
}

TEST(GenericRecords, OnlySomeAreOrderedOrHashed) {
  std::set<std::string_view> ordered;
  std::set<std::string_view> hashed;
  for (KivType const* type : records()) {
    Generic const value = defaultOf(type);
    auto const name = std::string_view(type->name).substr(model.size());
    // No strict order puts a value before itself, so one call both finds out whether the type
    // supports less and checks the answer.
    auto const compare = [&] { EXPECT_FALSE(ask(value, AttributeOp::less, value)) << name; };
    if (refusal<Kiv::OpNotSupportedException>(compare).empty()) ordered.insert(name);
    if (refusal<Kiv::UnhashableException>([&] { value->hash(); }).empty()) hashed.insert(name);
    EXPECT_THROW(ask(value, AttributeOp::get), Kiv::OpNotSupportedException) << name;
  }
  // The sets iterate in byte order, so the names listed here must be kept in that order too.
  EXPECT_THAT(ordered, testing::ElementsAre("AddPathSendConfig", "BgpMd5Password", "LocalPref", "MED",
                                            "PeerConfigKey", "TtlSecurityConfig", "TtlSecurityKey"));
  EXPECT_THAT(hashed, testing::ElementsAre("BgpMd5Password", "PeerConfigKey", "RoutePreferenceOrNone",
                                           "TtlSecurityConfig", "TtlSecurityKey"));

  // Compared as signed numbers, 0xffffffff would be -1 and come first.
  EXPECT_TRUE(ask(generic(LocalPref(1)), AttributeOp::less, generic(LocalPref(0xffffffff))));
  EXPECT_EQ(generic(RoutePreferenceOrNone(5, true))->hash(), 5u);
}

TEST(GenericRecords, AForeignRowIsLeftUnhandled) {
  BgpMd5Password password;
  // The ids include a negative and a very large one, so a handler that used the id as an index
  // unchecked would go astray. It has to report through the flag and not by throwing.
  for (Kiv::AttributeId const id : {-4, 2, 5, 1 << 30}) {
    KivAttr const row = {.name = "foreign", .id = id};
    bool notHandled = false;
    EXPECT_FALSE(BgpMd5Password::_kivType.genericIfAttributeOp(&password, false, {&row, AttributeOp::get}, nullptr,
                                                               nullptr, &notHandled));
    EXPECT_TRUE(notHandled) << id;
  }
}

TEST(GenericRecords, ArgumentsAreCheckedInNumberAndType) {
  auto const error = [](Kiv::GenericArgs const& args) {
    return refusal<Kiv::TypeException>([&] { Kiv::newInstance("Routing::Bgp::FibSync", args); });
  };
  EXPECT_EQ(error({generic(true)}), "argument batchSize is missing");
  EXPECT_EQ(error({generic(true), generic(1u), generic(1u)}), "too many arguments");
  // The literal 1 is an S32, and it is refused although its value would fit a U32.
  EXPECT_EQ(error({generic(true), generic(1)}), "argument batchSize: S32 is no U32");
  EXPECT_EQ(error({generic(true), nullptr}), "argument batchSize: a value of U32 is missing");
}

TEST(GenericRecords, APasswordIsAStringThatKeepsItsLimit) {
  Generic const tooLong = generic(String(std::string(81, 'p')));
  Generic const password = generic(BgpMd5Password("secret"));
  auto const message = "BgpMd5Password::bytes > 80 not allowed";
  EXPECT_EQ(refusal([&] { Kiv::newInstance("Routing::Bgp::BgpMd5Password", {tooLong}); }), message);
  EXPECT_EQ(refusal([&] { password->attributeIs("value", tooLong); }), message);
  // The refused assignment must leave the old password in place, so the length is checked before
  // anything is overwritten.
  EXPECT_EQ(password->as<String>(), "secret");
}

TEST(GenericRecords, TheMaintenanceRouteMapsAreReachedByName) {
  Generic const initiator = Kiv::newInstance("Routing::Bgp::DefaultMaintenanceInitiatorRmap");
  Generic const receiver = Kiv::newInstance("Routing::Bgp::DefaultMaintenanceReceiverRmap");
  EXPECT_EQ(initiator->attribute("name")->as<String>(), ".MAINTENANCE-INITIATOR");
  EXPECT_EQ(receiver->attribute("name")->as<String>(), ".MAINTENANCE-RECEIVER");
  // The number exceeds the range of a signed 32-bit integer, so a signed step on the way would
  // change it.
  EXPECT_EQ(receiver->attribute("community")->as<U64>(), 4294901760u);
}

}  // namespace

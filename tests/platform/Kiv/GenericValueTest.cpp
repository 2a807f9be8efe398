/*
 * Tests the registry of type descriptors and the generic values built on it. A `Generic` carries a
 * value with its type, and can be read back, compared, hashed and printed without knowing that
 * type at compile time. The last test walks the whole registry, so a newly registered value type
 * is covered without a change here.
 */
#include <Kiv/GenericIf.h>
#include <L3/VrfName.h>
#include <gmock/gmock.h>
#include <support/Values.h>

namespace {

using namespace Kiv;
using Support::refusal;

TEST(Registry, KeepsTheFirstDescriptorOfANameAndKnowsNoOthers) {
  // Static, so that the descriptor whose address is handed to the registry does not go away with
  // the test.
  static KivType const impostor = {.name = "U32"};
  std::size_t const types = typeNodes().size();
  typeNodeIs(&impostor);
  EXPECT_EQ(typeNode("U32"), typeOf<U32>());
  EXPECT_EQ(typeNodes().size(), types);
  // A prefix of a registered name is not enough for a match.
  EXPECT_EQ(typeNode("U3"), nullptr);
  EXPECT_EQ(refusal([] { newInstance("U3"); }), "no type is named U3");
}

TEST(GenericValues, HoldACopyUntilTheLastHandleGoes) {
  auto const live = [] { return GenericIf::kivAllocTrackTypeInfo_.live() + String::kivAllocTrackTypeInfo_.live(); };
  std::size_t const before = live();
  {
    Generic const value = generic(String("uplink"));
    // One allocation is the generic and the other its string. The temporary is gone by now, so the
    // value does not depend on it.
    EXPECT_EQ(live(), before + 2);
    EXPECT_EQ(value->as<String>(), "uplink");
    EXPECT_EQ(value->strRep(), "'uplink'");
    EXPECT_EQ(value->hash(), String("uplink").hash());
  }
  EXPECT_EQ(live(), before);
}

TEST(GenericValues, PassForTheirOwnTypeAndItsBaseOnly) {
  EXPECT_EQ(generic(L3::VrfName("red"))->as<String>(), "red");
  EXPECT_EQ(refusal<TypeException>([] { generic(String("red"))->as<L3::VrfName>(); }),
            "Kiv::String is no L3::VrfName");
  // The value would fit, but reading never converts between numeric types.
  EXPECT_THROW(generic(U8{1})->as<U32>(), TypeException);

  EXPECT_TRUE(generic(1u)->equals(*generic(1u)));
  EXPECT_FALSE(generic(1u)->equals(*generic(2u)));
  // The right side holds an `int` and the left a `U32`, so they differ although both are 1.
  EXPECT_FALSE(generic(1u)->equals(*generic(1)));
}

TEST(GenericValues, EveryRegisteredValueTypeReadsBackTheTextOfItsDefault) {
  for (KivType const* type : typeNodes()) {
    if (type->isObject()) continue;
    SCOPED_TRACE(type->name);
    // The null pointer asks for the default value of the type.
    Generic const value = type->fromPointer(type, nullptr, false);
    Generic const parsed = type->fromText(type, value->strRep(), true);
    EXPECT_EQ(parsed->type(), type);
    // The flag comes from the argument of `fromText`, not from the text: `value` was made with
    // false.
    EXPECT_TRUE(parsed->flag());
    EXPECT_TRUE(parsed->equals(*value));
    // One trailing space must be refused, so each type's parser has to account for the whole text.
    EXPECT_THROW(type->fromText(type, value->strRep().stdString() + " ", false), RangeException);
  }
}

}  // namespace

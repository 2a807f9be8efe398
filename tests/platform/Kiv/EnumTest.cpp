/*
 * Declares a small enumeration through the Kiv macros and tests what they generate: the table of
 * rows, the parser, the checked `ColourInstance`, and the text and log encodings. Names must match
 * whole and exactly. A number without a name is refused by `ColourInstance` but passes through
 * text and encoding unchanged.
 */
#include <Kiv/DescribeEnum.h>
#include <gmock/gmock.h>
#include <support/Values.h>

namespace Paint {
// `red` is a prefix of `redder`, which tests the parser for the longest name. The jump to 400
// makes `ultraviolet` 401, so a row's number cannot be its index.
KIV_ENUM(Colour, red, redder, deep_blue = 400, ultraviolet);
KIV_DEFINE_ENUM(Paint, Colour);
}  // namespace Paint

namespace {

using namespace Paint;
using namespace Support;

TEST(Enumerations, TheRowsAgreeWithTheCompilersNumbers) {
  std::vector<std::pair<std::string, Colour>> rows;
  for (auto const& row : _kivType_Colour.rows()) rows.emplace_back(row.name, Colour(row.id));
  using enum Colour;
  using testing::Pair;
  EXPECT_THAT(rows, testing::ElementsAre(Pair("red", red), Pair("redder", redder), Pair("deep_blue", deep_blue),
                                         Pair("ultraviolet", ultraviolet)));
}

TEST(Enumerations, TheParserTakesAWholeNameAndNoMore) {
  for (auto const& row : _kivType_Colour.rows()) {
    // The tail stands for the text that may follow a value inside a larger one. Stopping at `red`
    // in "redder})" would leave "der})" instead.
    Kiv::String const text = displayed(Colour(row.id)) + "})";
    Kiv::TextIterator it = text.begin();
    EXPECT_EQ(Kiv::parseValue<Colour>(it, text.end()), Colour(row.id));
    EXPECT_STREQ(it, "})");
  }
  for (char const* text : {"", "re", "redd", "Red", "-1"}) {
    EXPECT_EQ(parseError<Colour>(text), "Paint::Colour has no enumerator of that name") << text;
  }
}

TEST(Enumerations, InstanceAcceptsOnlyEnumerators) {
  EXPECT_EQ(ColourInstance(401), Colour::ultraviolet);
  EXPECT_EQ(ColourInstance("redder"), Colour::redder);
  EXPECT_EQ(refusal([] { ColourInstance(2); }), "Paint::Colour has no enumerator 2");
  // 1 is the number of `redder`, but as text it is no name and is refused.
  EXPECT_THROW(ColourInstance("1"), Kiv::RangeException);
}

TEST(Enumerations, ANumberWithoutANameSurvivesTextAndEncoding) {
  // This is 4294967294, which would read as -2 if it were taken as signed on the way.
  auto const future = Colour(0xfffffffe);
  EXPECT_EQ(valueToStrep(future), "4294967294");
  EXPECT_EQ(Kiv::strepToValue<Colour>("4294967294"), future);
  EXPECT_EQ(decoded<Colour>(encoded(future)), future);
}

}  // namespace

/*
 * Checks the text form of values in both directions: what is written, what is read back, and what
 * is refused with which reason. One helper does the round trip for a value and its expected text;
 * the tests after it give the parser broken, secret or cut-off text.
 */
#include <Kiv/Text.h>
#include <gmock/gmock.h>
#include <support/Values.h>

#include <limits>

namespace {

using namespace Kiv;
using Support::parseError;
using testing::HasSubstr;
using testing::Not;

/// Also requires the parser to stop right behind the value.
template <class T>
void expectText(T const& value, std::string const& text) {
  EXPECT_EQ(valueToStrep(value), text);
  // The text goes on behind the value, so a parser that reads too far is caught.
  String const followed = text + ", 'next'";
  TextIterator it = followed.begin();
  EXPECT_EQ(parseValue<T>(it, followed.end()), value) << text;
  EXPECT_STREQ(it, ", 'next'");
}

TEST(TextForm, BuiltinsRoundTripAtTheirLimits) {
  expectText(true, "True");
  expectText(false, "False");
  expectText<U8>(255, "255");
  expectText<U32>(0xffffffff, "4294967295");
  expectText(std::numeric_limits<S32>::min(), "-2147483648");
  expectText(std::numeric_limits<U64>::max(), "18446744073709551615");
  // The shortest text that reads back as the same float; written as a double, the value would need
  // many more digits.
  expectText<float>(0.1f, "0.1");
  expectText<double>(0.30000000000000004, "0.30000000000000004");
  expectText(std::numeric_limits<double>::lowest(), "-1.7976931348623157e+308");
  expectText(std::numeric_limits<double>::denorm_min(), "5e-324");
  expectText(std::numeric_limits<double>::infinity(), "inf");
  expectText<String>("", "''");
  expectText<String>("it's\n\\", R"('it\'s\x0a\\')");
}

TEST(TextForm, AStringOfEveryByteRoundTrips) {
  std::string bytes;
  // The 'a' is itself a hex digit. An escape such as \x0a is thus followed by another digit and
  // must stop after two.
  for (int byte = 0; byte < 256; ++byte) bytes += {char(byte), 'a'};
  EXPECT_EQ(strepToValue<String>(valueToStrep(String(bytes))), bytes);
}

TEST(TextForm, MalformedTextIsRefusedWithAReason) {
  EXPECT_EQ(parseError<bool>("true"), "expected True or False");
  EXPECT_EQ(parseError<U8>("256"), "number out of range");
  EXPECT_EQ(parseError<U32>("4294967296"), "number out of range");
  EXPECT_EQ(parseError<double>("1e999"), "number out of range");
  // The number is read up to offset 2, and what is refused is the "x" behind it.
  EXPECT_EQ(parseError<U32>("12x"), "text left over at offset 2");
  for (char const* text : {"", "-1", "+1", " 1", "x"})
    EXPECT_EQ(parseError<U32>(text), "expected a number") << text;
  for (char const* text : {R"('\n')", R"('\x4')", R"('\x-1')", R"('\xg0')"}) {
    EXPECT_EQ(parseError<String>(text), "bad escape in a string") << text;
  }
}

TEST(TextForm, AnErrorNeverQuotesTheText) {
  // These fail in different places: no opening quote, no closing quote, a bad escape, and text
  // left over after an empty string.
  for (char const* text : {"secret", "'secret", R"('\secret')", "''secret"}) {
    EXPECT_THAT(parseError<String>(text), testing::AllOf(Not(""), Not(HasSubstr("secret"))));
  }
}

TEST(TextForm, AParserDoesNotLookBehindTheEndItWasGiven) {
  std::string_view const text = R"('a\'\x41')";
  for (std::size_t length = 0; length < text.size(); ++length) {
    TextIterator it = text.data();
    // The bytes behind the given end would complete the string, so a parser that looked there
    // would succeed. At length 4 the text ends in an escaped quote, which must not count as the
    // closing one.
    EXPECT_THROW(parseValue<String>(it, text.data() + length), RangeException) << length;
    EXPECT_LE(it, text.data() + length);
  }
}

}  // namespace
